#include "modules/download/ModuleInstaller.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/program/PendingInstalls.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/ovNTSecurity.h"
#include "foundation/sql/ovSQLite3.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "store/TFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

QString InstallerText(const char* key, const QStringList& arguments = {}) {
    return FormatMessage(GetMessageText(key), arguments);
}

QString ExtensionOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix.toLower();
}

// The listed entry of that path, compared without regard to case; empty
// when none.
QString FindListedItem(const QStringList& items, const QString& path) {
    for (const QString& item : items)
        if (item.compare(path, Qt::CaseInsensitive) == 0)
            return item;
    return QString();
}

} // namespace

TModuleInstaller::TModuleInstaller(IInstallQuestions& questions)
    : FQuestions(questions), FInstallLocation(GetCommonDataFolder()) {}

TModuleInstaller::~TModuleInstaller() = default;

void TModuleInstaller::SetInstallLocation(const QString& folder) {
    FInstallLocation = folder.endsWith(u'/') ? folder : folder + u'/';
}

int TModuleInstaller::CheckedCount() const {
    return int(std::count_if(FEntries.begin(), FEntries.end(), [](const TInstallEntry& e) { return e.Checked; }));
}

void TModuleInstaller::Clear() { FEntries.clear(); }

int32_t TModuleInstaller::ArchivePasswordPrompt(const QString& sender, QString& password) {
    const auto cached = FPasswords.find(sender);
    if (cached != FPasswords.end() && !cached->second.isEmpty()) {
        password = cached->second;
        return ARCHIVE_S_OK;
    }
    QString typed;
    if (!FQuestions.AskPassword(typed))
        return ARCHIVE_E_ABORT;
    FPasswords[sender] = typed;
    password = typed;
    return ARCHIVE_S_OK;
}

TArchiveProgressCallback TModuleInstaller::ProgressCallback() {
    return [this](bool total, int64_t bytes) {
        FQuestions.Progress(total, bytes);
        return ARCHIVE_S_OK;
    };
}

void TModuleInstaller::ExamineFiles(const QStringList& paths) {
    const TArchivePasswordCallback password = [this](const QString& sender, QString& pw) {
        return ArchivePasswordPrompt(sender, pw);
    };
    bool emptyArchiveShown = false;
    bool moreEmptyArchives = false;
    for (const QString& path : paths) {
        const QString full = QFileInfo(path).absoluteFilePath();
        if (TFileManager::IsModuleFile(full)) {
            if (TFileManager::GetKnownFiles().IndexOf(full) >= 0) {
                FQuestions.Message(InstallerText("rc_instmod_inuse", {path}), MB_OK);
                continue;
            }
            const bool listed = std::any_of(FEntries.begin(), FEntries.end(), [&](const TInstallEntry& e) {
                return e.Caption.compare(full, Qt::CaseInsensitive) == 0;
            });
            if (!listed)
                FEntries.push_back({full, nullptr, true});
            continue;
        }
        QStringList items;
        TArchiveFormat format = TArchiveFormat::None;
        try {
            format = ListArchiveItems(full, items, password);
        } catch (const std::exception& e) {
            // The archive library itself failed: the examination ends here.
            FQuestions.Message(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
            break;
        }
        if (!IsArchiveFormatSet(format)) {
            FQuestions.Message(InstallerText("rc_instmod_unknowntype", {path}), MB_OK);
            continue;
        }
        QStringList fonts;
        for (const QString& item : items)
            if (TFileManager::IsFontFileExt(ExtensionOf(item)))
                fonts.append(item);
        int added = 0;
        for (const QString& item : items) {
            auto info = std::make_unique<TExtractInfo>();
            info->ArchiveFile = full;
            info->ItemPath = item;
            info->TargetName = item;
            info->FormatId = format;
            if (TFileManager::IsModuleFile(item)) {
                info->FontItems = fonts;
                if (TFileManager::IsBibleFileExt(ExtensionOf(item))) {
                    info->PreIdxItem = FindListedItem(items, item + QStringLiteral(".pre.idx"));
                    info->PreIdx3Item = FindListedItem(items, item + QStringLiteral(".pre.idx3"));
                }
                FEntries.push_back({item, std::move(info), true});
                ++added;
            } else if (TFileManager::IsSpellDictFileExt(ExtensionOf(item)) && item.endsWith(QLatin1String(".dic"))) {
                const QString aff = FindListedItem(items, item.left(item.size() - 4) + QStringLiteral(".aff"));
                if (aff.isEmpty()) {
                    FQuestions.Message(InstallerText("rc_instmod_noaffspellfile", {path}), MB_OK);
                    continue;
                }
                info->AffItem = aff;
                FEntries.push_back({FormatMessage(QStringLiteral("Spelling diciontary (%s)"), {item}), std::move(info), true});
                ++added;
            }
        }
        if (added == 0) {
            if (!emptyArchiveShown)
                FQuestions.Message(InstallerText("rc_instmod_nomodsinarch", {path}), MB_OK);
            else
                moreEmptyArchives = true;
            emptyArchiveShown = true;
        }
    }
    if (moreEmptyArchives)
        FQuestions.Message(InstallerText("rc_instmod_nomodsinarch_more"), MB_OK);
}

QString TModuleInstaller::InstallTargetFor(const QString& fileName, const QString& source) {
    const QString known = TFileManager::FindFileByName(fileName);
    if (!known.isEmpty() && !GlobalUtils::IsFolderReadOnly(known))
        return known;
    const QString extension = ExtensionOf(fileName);
    QString folder = QStringLiteral("Books");
    bool create = true;
    if (TFileManager::IsBibleFileExt(extension)) {
        folder = QStringLiteral("Bibles");
    } else if (TFileManager::IsSpellDictFileExt(extension)) {
        folder = QStringLiteral("Spelling");
    } else {
        // The kind folders of commentaries and reading plans are used only
        // where the user has them.
        create = false;
        try {
            if (QFileInfo(source).isFile()) {
                const TSqlConnection db = sql_open(source);
                const int type = sql_query_int(db.get(), "SELECT value FROM config WHERE name = 'type'", 0);
                create = true;
                if (type == 2 && QFileInfo(FInstallLocation + QStringLiteral("Commentaries")).isDir())
                    folder = QStringLiteral("Commentaries");
                else if (type == 5 && QFileInfo(FInstallLocation + QStringLiteral("Reading Plans")).isDir())
                    folder = QStringLiteral("Reading Plans");
            }
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Module kind of ") + source + QStringLiteral(" not read"));
        }
    }
    if (create)
        QDir().mkpath(FInstallLocation + folder);
    return FInstallLocation + folder + u'/' + fileName;
}

bool TModuleInstaller::IsInsideInstallLocation(const QString& path) const {
    return IsResolvedPathInside(path, FInstallLocation);
}

void TModuleInstaller::ExtractCompanions(const TExtractInfo& info, const QString& tempFolder) {
    // Prebuilt indexes and fonts are a help, not the module: failures are
    // ignored.
    try {
        for (const QString& index : {info.PreIdxItem, info.PreIdx3Item})
            if (!index.isEmpty())
                ExtractArchiveItem(info.ArchiveFile, info.FormatId, index, {}, {}, false, GetCacheFolder());
        for (const QString& font : info.FontItems) {
            if (!ExtractArchiveItem(info.ArchiveFile, info.FormatId, font, {}, {}, true, tempFolder))
                continue;
            const QString extracted = tempFolder + font;
            QFile file(extracted);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray data = file.readAll();
                file.close();
                TFileManager::InstallFont(QFileInfo(font).fileName(), data.toStdString(), true);
            }
            QFile::remove(extracted);
        }
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Companions of ") + info.ItemPath + QStringLiteral(" not extracted"));
    }
}

bool TModuleInstaller::ExtractEntry(const TExtractInfo& info, const QString& tempFolder, QString& source) {
    const TArchivePasswordCallback password = [this](const QString& sender, QString& pw) {
        return ArchivePasswordPrompt(sender, pw);
    };
    source = tempFolder + info.ItemPath;
    for (;;) {
        if (ExtractArchiveItem(info.ArchiveFile, info.FormatId, info.ItemPath, password, ProgressCallback(), true,
                               tempFolder))
            break;
        // Something was written: most likely a wrong password.
        if (!QFileInfo::exists(source))
            return false;
        QFile::remove(source);
        FPasswords.erase(info.ArchiveFile);
        if (FQuestions.Message(InstallerText("rc_instmod_extractretry", {info.ItemPath}), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
            return false;
    }
    ExtractCompanions(info, tempFolder);
    if (!info.AffItem.isEmpty())
        return ExtractArchiveItem(info.ArchiveFile, info.FormatId, info.AffItem, {}, {}, true, tempFolder);
    return true;
}

TModuleInstaller::TEntryResult TModuleInstaller::InstallEntry(const TInstallEntry& entry, QString& deferredTarget,
                                                              QString& deferredSource) {
    const TExtractInfo* info = entry.Extract.get();
    QString source;
    QString target;
    QString tempFolder;
    if (!info) {
        source = entry.Caption;
        target = InstallTargetFor(QFileInfo(source).fileName(), source);
    } else {
        tempFolder = MakeInstallTempFolder();
        if (tempFolder.isEmpty()) {
            FQuestions.Message(InstallerText("rc_instmod_tmpdirfail"), MB_OK);
            return TEntryResult::Failed;
        }
        FQuestions.ShowExtracting(InstallerText("rc_instmod_extracting", {info->TargetName}));
        bool extracted = false;
        try {
            extracted = ExtractEntry(*info, tempFolder, source);
        } catch (...) {
            FQuestions.ShowExtracting(QString());
            RemoveInstallTempFolder(tempFolder);
            throw;
        }
        FQuestions.ShowExtracting(QString());
        if (extracted) {
            target = info->TargetName.contains(u'/')
                         ? GlobalUtils::CombinePathOverlap(FInstallLocation, info->TargetName, u'/')
                         : InstallTargetFor(info->TargetName, source);
            // An archive decides names, never places outside the modules.
            extracted = IsSafeArchivePath(info->TargetName) && IsInsideInstallLocation(target);
        }
        if (!extracted) {
            RemoveInstallTempFolder(tempFolder);
            FQuestions.Message(InstallerText("rc_instmod_extractfail", {info->ItemPath}), MB_OK | MB_ICONERROR);
            return TEntryResult::Failed;
        }
    }
    if (QFileInfo(target).isRelative())
        target = GlobalUtils::CombinePathOverlap(FInstallLocation, target, u'/');
    QDir().mkpath(QFileInfo(target).path());

    TEntryResult result = TEntryResult::Failed;
    if (QFileInfo::exists(target)) {
        int answer = IDYES;
        if (!FReplaceAll && !TFileManager::IsSpellDictFileExt(ExtensionOf(target))) {
            QString question = GetMessageText("rc_instmod_targetexists");
            if (!TFileManager::IsBibleFileExt(ExtensionOf(target)))
                question += GetMessageText("rc_instmod_targetexists_warning");
            answer = FQuestions.Message(FormatMessage(question, {target}), MB_YESNOYESTOALL | MB_ICONQUESTION);
        }
        if (answer == IDYESTOALL)
            FReplaceAll = true;
        if (answer == IDYES || answer == IDYESTOALL) {
            if (!info) {
                // The queue takes files from staging folders only: the
                // chosen file is copied into one first.
                tempFolder = MakeInstallTempFolder();
                const QString staged = tempFolder + QFileInfo(source).fileName();
                if (tempFolder.isEmpty() || !QFile::copy(source, staged)) {
                    RemoveInstallTempFolder(tempFolder);
                    FQuestions.Message(InstallerText("rc_instmod_copyfailed", {QFileInfo(target).fileName()}), MB_OK);
                    return TEntryResult::Failed;
                }
                source = staged;
            }
            deferredTarget = target;
            deferredSource = source;
            result = TEntryResult::Deferred;
        }
    } else {
        const bool placed = info ? QFile::rename(source, target) : QFile::copy(source, target);
        if (placed) {
            GrantEveryoneAccess(target);
            result = TEntryResult::Installed;
        } else {
            FQuestions.Message(InstallerText("rc_instmod_copyfailed", {QFileInfo(target).fileName()}), MB_OK);
        }
    }
    if (info && !info->AffItem.isEmpty() && result != TEntryResult::Failed) {
        const QString affSource = tempFolder + info->AffItem;
        const QString affTarget = QFileInfo(target).path() + u'/' + QFileInfo(info->AffItem).fileName();
        QFile::remove(affTarget);
        if (QFile::rename(affSource, affTarget))
            GrantEveryoneAccess(affTarget);
        else
            FQuestions.Message(InstallerText("rc_instmod_copyfailednfp", {QFileInfo(affTarget).fileName()}), MB_OK);
    }
    if (result != TEntryResult::Deferred && !tempFolder.isEmpty())
        RemoveInstallTempFolder(tempFolder);
    return result;
}

TModuleInstaller::TRunResult TModuleInstaller::InstallSelected(bool replaceAll) {
    FReplaceAll = replaceAll;
    TRunResult run;
    const QString queueFile = PendingInstallsFileName();
    TTntStringList queue;
    if (QFileInfo::exists(queueFile)) {
        try {
            queue.LoadFromFile(queueFile);
        } catch (const std::exception&) {
            DebugLogCaught(queueFile + QStringLiteral(" not read"));
        }
    }
    for (const TInstallEntry& entry : FEntries) {
        if (!entry.Checked)
            continue;
        QString target;
        QString source;
        TEntryResult result = TEntryResult::Failed;
        try {
            result = InstallEntry(entry, target, source);
        } catch (const std::exception& e) {
            // One broken archive fails its own entry, not the run.
            DebugLogCaught(QString::fromUtf8(e.what()));
            FQuestions.Message(
                InstallerText("rc_instmod_extractfail", {entry.Extract ? entry.Extract->ItemPath : entry.Caption}),
                MB_OK | MB_ICONERROR);
        }
        if (result == TEntryResult::Failed)
            continue;
        ++run.Installed;
        if (result == TEntryResult::Deferred) {
            queue.Add(target + u'=' + source);
            run.Deferred = true;
        }
    }
    try {
        QDir().mkpath(QFileInfo(queueFile).path());
        queue.SaveToFile(queueFile, TTntTextEncoding::Utf16LE);
    } catch (const std::exception&) {
        DebugLogCaught(queueFile + QStringLiteral(" not written"));
    }
    return run;
}
