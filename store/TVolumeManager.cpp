/*
 * Finds the Bible files, turns them into volumes and keeps three things in step: the full list in
 * display order, its visible part in the same order, and the default volume. Construction searches
 * for files, asks for a folder while there are none, then opens the files and sorts the result;
 * sorting rebuilds the visible list and the default from the volumes' properties and the settings.
 * Changes to these are announced to subscribed observers once the new state is in place. The
 * lookups, list texts and merges work on shared pointers, so a volume handed out outlives its
 * place in the lists.
 */
#include "store/TVolumeManager.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "store/BibleListing.h"
#include "store/StartupServices.h"
#include "store/StoreSettings.h"
#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBibleModule.h"
#include "store/TFileManager.h"
#include "store/TVolume.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Opens a volume list's text and announces its separator: the character right after the mark is
// the one that divides the names.
const QLatin1String SeparatorMark("__SEPARATOR__");

QString MessageOf(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Compares the pointers, not names or paths: a reloaded volume differs from the one it replaced,
// though both stand for the same file.
bool Contains(const TVolumes& volumes, const TVolumePtr& volume) {
    return std::find(volumes.begin(), volumes.end(), volume) != volumes.end();
}

std::unique_ptr<TVolumeManager>& VolumeManagerInstance() {
    static std::unique_ptr<TVolumeManager> instance;
    return instance;
}

} // namespace

// --- Observers --------------------------------------------------------------

class TVolumeObserverList {
public:
    // Not owned: an observer must stay alive until its subscription is reset or destroyed. The
    // manager holds this list by shared ownership and the subscriptions hold it weakly.
    std::vector<IVolumeObserver*> Observers;
};

TVolumeSubscription::TVolumeSubscription(std::weak_ptr<TVolumeObserverList> list, IVolumeObserver* observer)
    : FList(std::move(list)), FObserver(observer) {}

TVolumeSubscription::~TVolumeSubscription() {
    Reset();
}

// The source is left with an empty list and a null observer, so its destructor unsubscribes
// nothing.
TVolumeSubscription::TVolumeSubscription(TVolumeSubscription&& other) noexcept
    : FList(std::move(other.FList)), FObserver(std::exchange(other.FObserver, nullptr)) {}

TVolumeSubscription& TVolumeSubscription::operator=(TVolumeSubscription&& other) noexcept {
    // Without this check, moving a subscription onto itself would end it in Reset.
    if (this != &other) {
        Reset();
        FList = std::move(other.FList);
        FObserver = std::exchange(other.FObserver, nullptr);
    }
    return *this;
}

void TVolumeSubscription::Reset() {
    // The lock fails once the manager is gone, so a subscription may outlive it. One entry is
    // removed per subscription: an observer subscribed twice stays in the list until both are
    // reset. A second call finds no list and does nothing.
    if (const auto list = FList.lock()) {
        auto& observers = list->Observers;
        const auto it = std::find(observers.begin(), observers.end(), FObserver);
        if (it != observers.end())
            observers.erase(it);
    }
    FList.reset();
    FObserver = nullptr;
}

TVolumeSubscription TVolumeManager::Subscribe(IVolumeObserver& observer) {
    FObservers->Observers.push_back(&observer);
    return TVolumeSubscription(FObservers, &observer);
}

void TVolumeManager::Notify(const TVolumeChange& change) const {
    // Observers may subscribe and unsubscribe while they are told: the ones
    // subscribed when the change was made are told, unless they leave first.
    const std::vector<IVolumeObserver*> told = FObservers->Observers;
    for (IVolumeObserver* observer : told) {
        // Looked up again before the call, because an observer told earlier may have unsubscribed
        // this one and even destroyed it. The pointer is compared here before it is followed.
        const auto& current = FObservers->Observers;
        if (std::find(current.begin(), current.end(), observer) != current.end())
            observer->VolumeChanged(change);
    }
}

// --- Discovery --------------------------------------------------------------

TVolumeManager::TVolumeManager() : FObservers(std::make_shared<TVolumeObserverList>()) {
    QStringList files;
    TFileManager::GetBibleFiles(files);
    DebugLog(QStringLiteral("VolumeManager: TFileManager.GetBibleModules"));
    IStartupServices* services = GetStartupServices();
    // Repeats until a folder yields at least one file, which OpenVolumes relies on. A refusal, a
    // cancelled folder choice or the lack of startup services leaves the folder empty and ends the
    // search, with no volumes and FTerminated set.
    while (files.isEmpty()) {
        QString folder;
        if (services && services->AskForBibleFolder(GetMessageText("rc_msg_no_bible_found")))
            folder = services->BrowseForFolder(GetMessageText("rc_msg_bible_files_path"));
        if (folder.isEmpty()) {
            FTerminated = true;
            if (services)
                services->TerminateApplication();
            return;
        }
        Config::Write(StoreSettings::kVolumeRootPaths, folder);
        TFileManager::AddFolder(folder);
        TFileManager::GetBibleFiles(files);
    }
    DebugLog(QStringLiteral("VolumeManager: SearchForTexts"));
    SetNoBibleFound(false);
    DebugLog(QStringLiteral("VolumeManager: Start adding texts"));
    OpenVolumes(files);
}

TVolumeManager::~TVolumeManager() {
    // A copy, so the loop does not depend on the member while observers run. They are told before
    // any member is destroyed, so the lists can still be read at that point.
    const TVolumes volumes = FVolumes;
    for (const TVolumePtr& volume : volumes)
        Notify({TVolumeChangeKind::Removed, volume, nullptr});
}

void TVolumeManager::OpenVolumes(const QStringList& files) {
    IStartupServices* services = GetStartupServices();
    // Needs a non-empty list, or this divides by zero. The division drops the remainder: 30 files
    // advance by 3 each, 90 in all, and more than 100 files advance by 0.
    const int step = 100 / int(files.size());
    TVolumes opened;
    for (const QString& path : files) {
        if (services)
            services->AddProgress(step);
        // Guards one file at a time: a Bible that fails is reported with its path and reason, and
        // the loop goes on to the next.
        try {
            const QString name = QFileInfo(path).completeBaseName();
            int64_t size = -1;
            int32_t time = -1;
            TFileManager::GetFileInfo(path, size, time);
            const TBibleListing listing = ReadBibleListing(path, size, time);
            if (!listing.Utf16)
                // Opened, and indexed when needed, at its first use.
                opened.push_back(std::make_shared<TVolume>(path, listing, TVolume::SettingsValues(name)));
            else {
                // Its properties can be read only once it is rewritten.
                auto module = std::make_unique<TBibleModule>(path, true);
                // Shown before the volume is made, because its constructor builds the side index
                // when the line index was rebuilt, and that takes another pass over the verses.
                if (module->IndexRebuilt() && services)
                    services->SetStatusText(GetMessageText("rc_splash_build_index") + QStringLiteral(" \"") +
                                            QFileInfo(path).fileName() + u'"');
                opened.push_back(std::make_shared<TVolume>(std::move(module), TVolume::SettingsValues(name)));
            }
            DebugLog(QStringLiteral("VolumeManager: Added: ") + name);
        } catch (const std::exception& e) {
            if (services)
                services->ReportProblem(
                    TStartupProblem::BibleNotOpened,
                    FormatMessage(GetMessageText("rc_error_opening_bible_file"),
                                  {path, MessageOf(e)}));
        }
    }

    for (const TVolumePtr& volume : opened) {
        if (!volume->RequiresNewer())
            FVolumes.push_back(volume);
        else if (services)
            services->ReportProblem(
                TStartupProblem::BibleRequiresNewer,
                FormatMessage(GetMessageText("rc_msg_requires_newer_ver"), {volume->GetFileName()}));
    }

    // Must come before SortVolumes, which collects the visible volumes. The one made visible is
    // the first in file order, as nothing is sorted yet. The emptiness test is needed because
    // none_of is true for an empty list, which has no front.
    if (!FVolumes.empty() &&
        std::none_of(FVolumes.begin(), FVolumes.end(), [](const TVolumePtr& v) { return v->Visible(); }))
        FVolumes.front()->SetVisible(true);
    SortVolumes();

    if (FVolumes.empty() && services)
        services->ReportProblem(TStartupProblem::NoValidBibles, GetMessageText("rc_msg_no_valid_bibles"));
}

// --- Lookups ----------------------------------------------------------------

TVolumePtr TVolumeManager::FindByName(const QString& name) const {
    // The name may carry a Bible file's extension while volume names have none: "kjv.ont" becomes
    // "kjv" and finds a volume named "KJV". The default volume's setting and the volume lists are
    // resolved through here.
    QString wanted = name;
    for (const char* extension : {".ont", ".ot", ".nt"}) {
        if (wanted.endsWith(QLatin1String(extension))) {
            wanted.chop(qsizetype(std::strlen(extension)));
            break;
        }
    }
    for (const TVolumePtr& volume : FVolumes)
        if (volume->Name().compare(wanted, Qt::CaseInsensitive) == 0)
            return volume;
    return nullptr;
}

TVolumePtr TVolumeManager::FindByPath(const QString& path) const {
    for (const TVolumePtr& volume : FVolumes)
        if (volume->GetFileName() == path)
            return volume;
    return nullptr;
}

TVolumePtr TVolumeManager::FindById(const QString& id) const {
    for (const TVolumePtr& volume : FVolumes)
        if (volume->Id() == id)
            return volume;
    return nullptr;
}

bool TVolumeManager::IsVisible(const TVolumePtr& volume) const {
    // Asks the list made by the last sort, not the volume's own flag: after SetVisible the answer
    // changes once SortVolumes has run. Null counts as not visible.
    return volume && Contains(FVisible, volume);
}

namespace {

// A table's display name is its volume's name: only that volume is opened.
// A volume that cannot be opened has no table to give (the open has logged
// why, and its reader is told at its own use).
template <typename T>
std::shared_ptr<T> FindSideTable(const TVolumes& volumes, const QString& displayName, T* (TVolume::*table)() const) {
    for (const TVolumePtr& volume : volumes) {
        // Tested before the table is asked for, since asking opens the text of a volume that was
        // so far just listed.
        if (volume->Name() != displayName)
            continue;
        try {
            if (T* found = (volume.get()->*table)(); found && found->Description() == displayName)
                return std::shared_ptr<T>(volume, found);
        } catch (const EVolumeOpenError&) {
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<TBHeadings> TVolumeManager::FindHeadingsTable(const QString& displayName) const {
    return FindSideTable(FVolumes, displayName, &TVolume::GetHeadings);
}

std::shared_ptr<TBParas> TVolumeManager::FindParagraphsTable(const QString& displayName) const {
    return FindSideTable(FVolumes, displayName, &TVolume::GetParagraphs);
}

// --- Order and default ------------------------------------------------------

void TVolumeManager::SortVolumes() {
    // Volumes without an order get one from their place by title, behind those with smaller
    // numbers. With titles A (none), B (5) and C (none), A gets 1000000 and C 1000002, so the
    // result is B, A, C. Both sorts are stable, so equal orders stay in title order.
    TVolumes sorted = FVolumes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TVolumePtr& a, const TVolumePtr& b) {
        return a->ShortTitle().compare(b->ShortTitle(), Qt::CaseInsensitive) < 0;
    });
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i]->Order() == TBibleProperties::NoOrder)
            sorted[i]->SetOrder(1000000 + int(i));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TVolumePtr& a, const TVolumePtr& b) { return a->Order() < b->Order(); });
    FVolumes = std::move(sorted);
    FVisible.clear();
    for (const TVolumePtr& volume : FVolumes)
        if (volume->Visible())
            FVisible.push_back(volume);
    // The default is read from the settings again at each sort and may be a hidden volume. If the
    // name is missing or unknown, the first visible volume stands in, without being written to the
    // settings; with none visible the default is null.
    FDefault = FindByName(Config::Read(StoreSettings::kDefaultVolume));
    if (!FDefault && !FVisible.empty())
        FDefault = FVisible.front();
    Notify({TVolumeChangeKind::Reordered, nullptr, nullptr});
}

void TVolumeManager::SetDefaultVolume(const TVolumePtr& volume) {
    if (!volume || volume == FDefault)
        return;
    // The setting has to be written too, because the next SortVolumes takes the default from there
    // and would otherwise undo the choice.
    Config::Write(StoreSettings::kDefaultVolume, volume->Name());
    FDefault = volume;
    Notify({TVolumeChangeKind::Reordered, nullptr, nullptr});
}

TVolumes TVolumeManager::GetVisibleByTitle() const {
    return SortByTitle(FVisible);
}

TVolumePtr TVolumeManager::ReloadVolume(const TVolumePtr& volume) {
    // A volume outside the visible list, null included, is handed back unchanged and nobody is
    // told.
    if (!IsVisible(volume))
        return volume;
    const QString path = volume->GetFileName();
    // Made before any list is touched: if the text cannot be opened, the error reaches the caller
    // and the old volume stays in place.
    auto fresh = std::make_shared<TVolume>(std::make_unique<TBibleModule>(path, true),
                                           TVolume::SettingsValues(volume->Name()));
    // The caller's volume may be one of the places replaced.
    const TVolumePtr old = volume;
    // Replaced in place without sorting, so the new volume takes over the old one's position in
    // both lists.
    std::replace(FVolumes.begin(), FVolumes.end(), old, fresh);
    std::replace(FVisible.begin(), FVisible.end(), old, fresh);
    if (FDefault == old)
        FDefault = fresh;
    Notify({TVolumeChangeKind::Reloaded, fresh, old});
    return fresh;
}

// --- Volume-list texts ------------------------------------------------------

QString TVolumeManager::VolumesToText(const TVolumes& volumes) {
    if (volumes.empty())
        return SeparatorMark;
    const QString candidates = QStringLiteral(",|;~#%*/_=+-@`!");
    QChar separator = u'/'; // no file name holds it
    // Takes the first candidate that occurs in no name. KJV and ESV give "__SEPARATOR__,KJV,ESV";
    // if one name held a comma, "|" would be used instead.
    for (const QChar c : candidates) {
        if (std::none_of(volumes.begin(), volumes.end(),
                         [c](const TVolumePtr& v) { return v->Name().contains(c); })) {
            separator = c;
            break;
        }
    }
    QString text = SeparatorMark;
    for (const TVolumePtr& volume : volumes)
        text += separator + volume->Name();
    return text;
}

void TVolumeManager::ParseVolumeList(const QString& text, QChar separator, TVolumes& volumes,
                                     TVolumePtr fallback) const {
    volumes.clear();
    // The text's own separator overrides the caller's, which serves texts without the mark. The
    // mark has 13 characters, so in "__SEPARATOR__|KJV|ESV" the character at index 13 is "|". The
    // mark alone stands for an empty list.
    if (text.contains(SeparatorMark) && text.size() > SeparatorMark.size())
        separator = text[SeparatorMark.size()];
    TTntStringList pieces;
    GlobalUtils::SplitStringW(text, separator.unicode(), pieces);
    for (int i = 0; i < pieces.Count(); ++i) {
        if (pieces[i] == SeparatorMark)
            continue;
        // An unknown name is replaced by the fallback at the same position, or left out when the
        // fallback is null. Repeated names stay repeated.
        if (TVolumePtr volume = FindByName(pieces[i]))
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
    // The second list gives the order, the first decides what belongs. With "A,B,C" and "C,X,A"
    // the result is C, A, B: shared volumes in the second's order, then the rest of the first,
    // while X is dropped.
    for (const TVolumePtr& volume : b)
        if (Contains(a, volume))
            volumes.push_back(volume);
    for (const TVolumePtr& volume : a)
        if (!Contains(volumes, volume))
            volumes.push_back(volume);
}

TVolumes TVolumeManager::RemoveDuplicates(const TVolumes& volumes) {
    TVolumes result;
    // The first occurrence keeps its place and later ones are dropped, so the order is otherwise
    // unchanged.
    for (const TVolumePtr& volume : volumes)
        if (!Contains(result, volume))
            result.push_back(volume);
    return result;
}

TVolumes TVolumeManager::MakeVolumes(const TVolumePtr& volume) {
    return volume ? TVolumes{volume} : TVolumes{};
}

TVolumes TVolumeManager::SortByTitle(const TVolumes& volumes) {
    TVolumes sorted = volumes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TVolumePtr& a, const TVolumePtr& b) {
        // Compares by the rules of the user's locale, unlike SortVolumes, which compares titles
        // ignoring case alone. Volumes with equal titles keep their given order.
        return QString::localeAwareCompare(a->ShortTitle(), b->ShortTitle()) < 0;
    });
    return sorted;
}

// --- The program's instance -------------------------------------------------

TVolumeManager* VolumeManager() {
    // Null before creation and after release, and also while a manager is being built, since the
    // instance is stored once its constructor has returned.
    return VolumeManagerInstance().get();
}

TVolumeManager& CreateVolumeManager() {
    // The old manager goes first, so its observers hear of the removals before the new search
    // begins. If the new constructor throws, the instance stays null.
    VolumeManagerInstance().reset();
    VolumeManagerInstance() = std::make_unique<TVolumeManager>();
    return *VolumeManagerInstance();
}

void FreeVolumeManager() {
    // The stored pointer is cleared before the manager is destroyed, so VolumeManager() already
    // returns null to observers being told of the removals.
    VolumeManagerInstance().reset();
}
