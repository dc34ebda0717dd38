#include "store/TVolumeManager.h"

#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/lang/ovMessages.h"
#include "store/StartupServices.h"
#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBibleModule.h"
#include "store/TFileManager.h"
#include "store/TVolume.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

namespace {

const QLatin1String General("general");
const QLatin1String SeparatorMark("__SEPARATOR__");

// The exception's class as a program's message names it.
QString ClassNameOf(const std::exception& e) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    const QString text = QString::fromLatin1(status == 0 && name ? name : typeid(e).name());
    std::free(name);
    return text;
}

QString MessageOf(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

bool Contains(const TVolumes& volumes, const TVolume* volume) {
    return std::find(volumes.begin(), volumes.end(), volume) != volumes.end();
}

std::unique_ptr<TVolumeManager>& Instance() {
    static std::unique_ptr<TVolumeManager> instance;
    return instance;
}

} // namespace

TVolumeManager::TVolumeManager() {
    QStringList files;
    TFileManager::GetBibleFiles(files);
    DebugLog(QStringLiteral("VolumeManager: TFileManager.GetBibleModules"));
    IStartupServices* services = GetStartupServices();
    while (files.isEmpty()) {
        QString folder;
        if (AppMessageBox(GetMessageText("rc_msg_no_bible_found"), MB_YESNO | MB_ICONINFORMATION) == IDYES && services)
            folder = services->BrowseForFolder(GetMessageText("rc_msg_bible_files_path"));
        if (folder.isEmpty()) {
            FTerminated = true;
            if (services)
                services->TerminateApplication();
            return;
        }
        if (TTntMemIniFileEx* ini = GetConfigIni())
            ini->WriteString(General, QStringLiteral("volume.root.paths"), folder);
        TFileManager::AddFolder(folder);
        TFileManager::GetBibleFiles(files);
    }
    DebugLog(QStringLiteral("VolumeManager: SearchForTexts"));
    SetNoBibleFound(false);
    DebugLog(QStringLiteral("VolumeManager: Start adding texts"));
    OpenVolumes(files);
}

TVolumeManager::~TVolumeManager() = default;

void TVolumeManager::OpenVolumes(const QStringList& files) {
    IStartupServices* services = GetStartupServices();
    const int step = 100 / int(files.size());
    for (const QString& path : files) {
        if (services)
            services->AddProgress(step);
        try {
            auto module = std::make_unique<TBibleModule>(path, true);
            if (module->IndexRebuilt() && services)
                services->SetStatusText(GetMessageText("rc_splash_build_index") + QStringLiteral(" \"") +
                                        QFileInfo(path).fileName() + u'"');
            QCoreApplication::processEvents();
            const QString name = QFileInfo(path).completeBaseName();
            FOwned.push_back(std::make_unique<TVolume>(std::move(module), TVolume::SettingsValues(name)));
            DebugLog(QStringLiteral("VolumeManager: Added: ") + name);
        } catch (const std::exception& e) {
            AppMessageBox(FormatMessage(GetMessageText("rc_error_opening_bible_file"),
                                        {path, MessageOf(e) + QStringLiteral(" (") + ClassNameOf(e) + u')'}),
                          MB_OK | MB_ICONERROR);
        }
    }

    for (auto it = FOwned.begin(); it != FOwned.end();) {
        if ((*it)->RequiresNewer()) {
            AppMessageBox(FormatMessage(GetMessageText("rc_msg_requires_newer_ver"), {(*it)->GetFileName()}),
                          MB_OK | MB_ICONWARNING);
            it = FOwned.erase(it);
        } else {
            ++it;
        }
    }

    for (const auto& volume : FOwned)
        FVolumes.push_back(volume.get());
    if (!FVolumes.empty() &&
        std::none_of(FVolumes.begin(), FVolumes.end(), [](const TVolume* v) { return v->Visible(); }))
        FVolumes.front()->SetVisible(true);
    SortVolumes();

    if (FVolumes.empty())
        AppMessageBox(GetMessageText("rc_msg_no_valid_bibles"), MB_OK | MB_ICONERROR);
}

// --- Lookups ----------------------------------------------------------------

TVolume* TVolumeManager::FindByName(const QString& name) const {
    QString wanted = name;
    for (const char* extension : {".ont", ".ot", ".nt"}) {
        if (wanted.endsWith(QLatin1String(extension))) {
            wanted.chop(qsizetype(std::strlen(extension)));
            break;
        }
    }
    for (TVolume* volume : FVolumes)
        if (volume->Name().compare(wanted, Qt::CaseInsensitive) == 0)
            return volume;
    return nullptr;
}

TVolume* TVolumeManager::FindByPath(const QString& path) const {
    for (TVolume* volume : FVolumes)
        if (volume->GetFileName() == path)
            return volume;
    return nullptr;
}

TVolume* TVolumeManager::FindById(const QString& id) const {
    for (TVolume* volume : FVolumes)
        if (volume->Id() == id)
            return volume;
    return nullptr;
}

bool TVolumeManager::IsVisible(const TVolume* volume) const {
    return volume && Contains(FVisible, volume);
}

TBHeadings* TVolumeManager::FindHeadingsTable(const QString& displayName) const {
    for (TVolume* volume : FVolumes)
        if (volume->GetHeadings() && volume->GetHeadings()->Description() == displayName)
            return volume->GetHeadings();
    return nullptr;
}

TBParas* TVolumeManager::FindParagraphsTable(const QString& displayName) const {
    for (TVolume* volume : FVolumes)
        if (volume->GetParagraphs() && volume->GetParagraphs()->Description() == displayName)
            return volume->GetParagraphs();
    return nullptr;
}

// --- Order and default ------------------------------------------------------

void TVolumeManager::SortVolumes() {
    TVolumes sorted = FVolumes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TVolume* a, const TVolume* b) {
        return a->ShortTitle().compare(b->ShortTitle(), Qt::CaseInsensitive) < 0;
    });
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i]->Order() == TBibleProperties::NoOrder)
            sorted[i]->SetOrder(1000000 + int(i));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TVolume* a, const TVolume* b) { return a->Order() < b->Order(); });
    FVolumes = sorted;
    FVisible.clear();
    for (TVolume* volume : FVolumes)
        if (volume->Visible())
            FVisible.push_back(volume);
    FDefault = FindByName(ConfigReadString(QStringLiteral("vol.default"), QString(), QString()));
    if (!FDefault && !FVisible.empty())
        FDefault = FVisible.front();
}

void TVolumeManager::SetDefaultVolume(TVolume* volume) {
    if (!volume || volume == FDefault)
        return;
    if (TTntMemIniFileEx* ini = GetConfigIni())
        ini->WriteString(General, QStringLiteral("vol.default"), volume->Name());
    FDefault = volume;
}

TVolumes TVolumeManager::GetVisibleByTitle() const {
    return SortByTitle(FVisible);
}

void TVolumeManager::ReloadVolume(TVolume* volume) {
    if (!IsVisible(volume))
        return;
    const QString path = volume->GetFileName();
    auto fresh = std::make_unique<TVolume>(std::make_unique<TBibleModule>(path, true),
                                           TVolume::SettingsValues(volume->Name()));
    TVolume* replacement = fresh.get();
    std::replace(FVolumes.begin(), FVolumes.end(), volume, replacement);
    std::replace(FVisible.begin(), FVisible.end(), volume, replacement);
    if (FDefault == volume)
        FDefault = replacement;
    for (auto& owned : FOwned)
        if (owned.get() == volume)
            owned = std::move(fresh);
}

// --- Volume-list texts ------------------------------------------------------

QString TVolumeManager::VolumesToText(const TVolumes& volumes) {
    if (volumes.empty())
        return SeparatorMark;
    const QString candidates = QStringLiteral(",|;~#%*/_=+-@`!");
    QChar separator = u'/'; // no file name holds it
    for (const QChar c : candidates) {
        if (std::none_of(volumes.begin(), volumes.end(), [c](const TVolume* v) { return v->Name().contains(c); })) {
            separator = c;
            break;
        }
    }
    QString text = SeparatorMark;
    for (const TVolume* volume : volumes)
        text += separator + volume->Name();
    return text;
}

void TVolumeManager::ParseVolumeList(const QString& text, QChar separator, TVolumes& volumes,
                                     TVolume* fallback) const {
    volumes.clear();
    if (text.contains(SeparatorMark) && text.size() > SeparatorMark.size())
        separator = text[SeparatorMark.size()];
    TTntStringList pieces;
    GlobalUtils::SplitStringW(text, separator.unicode(), pieces);
    for (int i = 0; i < pieces.Count(); ++i) {
        if (pieces[i] == SeparatorMark)
            continue;
        if (TVolume* volume = FindByName(pieces[i]))
            volumes.push_back(volume);
        else if (fallback)
            volumes.push_back(fallback);
    }
}

void TVolumeManager::MergeVolumeLists(const QString& first, const QString& second, TVolumes& volumes) const {
    TVolumes a, b;
    ParseVolumeList(first, u',', a);
    ParseVolumeList(second, u',', b);
    volumes.clear();
    for (TVolume* volume : b)
        if (Contains(a, volume))
            volumes.push_back(volume);
    for (TVolume* volume : a)
        if (!Contains(volumes, volume))
            volumes.push_back(volume);
}

TVolumes TVolumeManager::RemoveDuplicates(const TVolumes& volumes) {
    TVolumes result;
    for (TVolume* volume : volumes)
        if (!Contains(result, volume))
            result.push_back(volume);
    return result;
}

TVolumes TVolumeManager::MakeVolumes(TVolume* volume) {
    return volume ? TVolumes{volume} : TVolumes{};
}

TVolumes TVolumeManager::SortByTitle(const TVolumes& volumes) {
    TVolumes sorted = volumes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TVolume* a, const TVolume* b) {
        return QString::localeAwareCompare(a->ShortTitle(), b->ShortTitle()) < 0;
    });
    return sorted;
}

// --- The program's instance -------------------------------------------------

TVolumeManager* VolumeManager() {
    return Instance().get();
}

TVolumeManager& CreateVolumeManager() {
    Instance().reset();
    Instance() = std::make_unique<TVolumeManager>();
    return *Instance();
}

void FreeVolumeManager() {
    Instance().reset();
}
