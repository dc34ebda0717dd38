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
#include "foundation/text/TextUtils.h"
#include "modules/download/DownloadSettings.h"
#include "store/ModuleFormat.h"
#include "store/TFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

QString InstallerText(const char* key, const QStringList& arguments = {}) {
    return FormatMessage(GetMessageText(key), arguments);
}

QString ExtensionOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix.toLower();
}

// The entries of a listing by their case-folded paths, the first of each,
// so that looking one up without regard to case costs the same however
// long the listing is.
class TListedItems {
public:
    explicit TListedItems(const QStringList& items) {
        FItems.reserve(items.size());
        // From the end: an insert replaces, so the first of each stays.
        for (auto item = items.crbegin(); item != items.crend(); ++item)
            FItems.insert(item->toCaseFolded(), *item);
    }
    // The listed entry of that path; empty when none.
    QString Find(const QString& path) const { return FItems.value(path.toCaseFolded()); }

private:
    QHash<QString, QString> FItems;
};

} // namespace

TModuleInstaller::TModuleInstaller(IInstallQuestions& questions)
    : FQuestions(questions), FInstallLocation(GetCommonDataFolder()) {}

// A program that ends with the window open (its end's signal, a restart)
// leaves no password behind either.
TModuleInstaller::~TModuleInstaller() { ForgetPasswords(); }

void TModuleInstaller::SetInstallLocation(const QString& folder) {
    FInstallLocation = folder.endsWith(u'/') ? folder : folder + u'/';
}

int TModuleInstaller::CheckedCount() const {
    return int(std::count_if(FEntries.begin(), FEntries.end(), [](const TInstallEntry& e) { return e.Checked; }));
}

void TModuleInstaller::Clear() { FEntries.clear(); }

namespace {

// A password's characters overwritten where this string alone holds them
// (the copies a run handed out have gone with it), then the string emptied.
void Wipe(QString& secret) {
    if (!secret.isEmpty() && secret.isDetached()) {
        volatile char16_t* at = reinterpret_cast<char16_t*>(secret.data());
        for (qsizetype i = 0; i < secret.size(); ++i)
            at[i] = 0;
    }
    secret.clear();
}

} // namespace

void TModuleInstaller::ForgetPasswords() {
    for (auto& entry : FPasswords)
        Wipe(entry.second);
    FPasswords.clear();
}

void TModuleInstaller::ForgetPassword(const QString& archive) {
    const auto found = FPasswords.find(archive);
    if (found == FPasswords.end())
        return;
    Wipe(found->second);
    FPasswords.erase(found);
}

int32_t TModuleInstaller::ArchivePasswordPrompt(const QString& sender, QString& password) {
    const auto cached = FPasswords.find(sender);
    if (cached != FPasswords.end() && !cached->second.isEmpty()) {
        password = cached->second;
        return ARCHIVE_S_OK;
    }
    QString typed;
    ++FPasswordQuestions;
    if (!FQuestions.AskPassword(typed))
        return ARCHIVE_E_ABORT;
    FPasswords[sender] = typed;
    password = typed;
    return ARCHIVE_S_OK;
}

TArchiveProgressCallback TModuleInstaller::ProgressCallback() {
    return [this](bool total, int64_t bytes) {
        return FQuestions.Progress(total, bytes) ? ARCHIVE_S_OK : ARCHIVE_E_ABORT;
    };
}

void TModuleInstaller::ReadLimits() {
    constexpr int64_t MB = 1024 * 1024;
    const int64_t ratio = std::max(0, Config::Read(DownloadSettings::kInstallMaxRatio));
    const int64_t keepFree = std::max(0, Config::Read(DownloadSettings::kInstallKeepFreeMB)) * MB;
    FModuleLimits = {std::max(0, Config::Read(DownloadSettings::kInstallMaxModuleMB)) * MB, ratio, 0,
                     keepFree};
    FCompanionLimits = {std::max(0, Config::Read(DownloadSettings::kInstallMaxCompanionMB)) * MB, ratio, 0,
                        keepFree};
}

void TModuleInstaller::StartSession() {
    FSession = std::make_unique<TArchiveSession>();
    const int seconds = Config::Read(DownloadSettings::kInstallToolSilence);
    // At most a day, so that the milliseconds fit.
    FSession->SilenceMs = (seconds > 0 ? std::min(seconds, 24 * 60 * 60) : DefaultToolSilenceSeconds) * 1000;
    FSession->Waiting = [this] { return FQuestions.Waiting(); };
    FToldMissing.clear();
    FSilentArchives.clear();
}

void TModuleInstaller::TellWrongPassword(const QString& archive) {
    ForgetPassword(QFileInfo(archive).absoluteFilePath());
    FQuestions.Message(InstallerText("rc_instmod_wrongpassword", {archive}), MB_OK | MB_ICONWARNING);
}

void TModuleInstaller::ReportToolError(const EArchiveToolError& error) {
    if (error.Reason == EArchiveToolError::TReason::Missing) {
        if (FToldMissing.contains(error.Package))
            return;
        FToldMissing.append(error.Package);
        FQuestions.Message(
            InstallerText("rc_instmod_toolmissing", {error.Program, error.Archive, error.Package}),
            MB_OK | MB_ICONERROR);
        return;
    }
    if (FSilentArchives.contains(error.Archive))
        return;
    FSilentArchives.append(error.Archive);
    const int seconds = FSession ? FSession->SilenceMs / 1000 : DefaultToolSilenceSeconds;
    FQuestions.Message(
        InstallerText("rc_instmod_toolsilent", {error.Program, QString::number(seconds), error.Archive}),
        MB_OK | MB_ICONERROR);
}

void TModuleInstaller::ExamineFiles(const QStringList& paths) {
    const TArchivePasswordCallback password = [this](const QString& sender, QString& pw) {
        return ArchivePasswordPrompt(sender, pw);
    };
    StartSession();
    bool emptyArchiveShown = false;
    bool moreEmptyArchives = false;
    // Entries left out for their paths: the entry and its archive.
    QList<std::pair<QString, QString>> unsafe;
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
        FQuestions.ShowReading(InstallerText("rc_instmod_reading", {path}));
        try {
            format = ListArchiveItems(full, items, password, FSession.get());
            // A wrong password is said, forgotten and asked for again, until
            // the right one or Cancel in the password box.
            while (FSession->WrongPassword) {
                TellWrongPassword(path);
                const int asked = FPasswordQuestions;
                format = ListArchiveItems(full, items, password, FSession.get());
                if (FPasswordQuestions == asked)
                    break;
            }
        } catch (const EArchiveToolError& e) {
            FQuestions.ShowReading(QString());
            // Told once; the archive is passed over.
            ForgetPassword(full);
            ReportToolError(e);
            continue;
        } catch (const std::exception& e) {
            FQuestions.ShowReading(QString());
            // The archive library itself failed: the examination ends here.
            FQuestions.Message(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
            break;
        }
        FQuestions.ShowReading(QString());
        // Cancel: the files after this one are not looked into.
        if (FSession->Cancelled)
            break;
        // Cancel at the question for its password: the user's choice, the
        // archive is left out and the others go on.
        if (FSession->PasswordRefused) {
            ForgetPassword(full);
            FQuestions.LeftOut(path);
            continue;
        }
        if (!IsArchiveFormatSet(format)) {
            // A password that did not open it is not offered again.
            ForgetPassword(full);
            FQuestions.Message(InstallerText("rc_instmod_unknowntype", {path}), MB_OK);
            continue;
        }
        const TListedItems listed(items);
        QStringList fonts;
        for (const QString& item : items)
            if (TFileManager::IsFontFileExt(ExtensionOf(item)))
                fonts.append(item);
        int added = 0;
        for (const QString& item : items) {
            const bool module = TFileManager::IsModuleFile(item);
            const bool dictionary =
                TFileManager::IsSpellDictFileExt(ExtensionOf(item)) && item.endsWith(QLatin1String(".dic"));
            // A path that climbs out, is absolute or has a "~" folder can
            // never be installed: not offered.
            if ((module || dictionary) && !IsSafeArchivePath(item)) {
                unsafe.append({item, path});
                ++added;
                continue;
            }
            auto info = std::make_unique<TExtractInfo>();
            info->ArchiveFile = full;
            info->ItemPath = item;
            // An installer names its files by where they went on Windows:
            // only the name counts, and the kind folders decide.
            info->TargetName = format == TArchiveFormat::Nsis ? item.section(u'/', -1) : item;
            info->FormatId = format;
            if (module) {
                info->FontItems = fonts;
                if (TFileManager::IsBibleFileExt(ExtensionOf(item))) {
                    info->PreIdxItem = listed.Find(item + QStringLiteral(".pre.idx"));
                    info->PreIdx3Item = listed.Find(item + QStringLiteral(".pre.idx3"));
                }
                const QString caption = info->TargetName;
                FEntries.push_back({caption, std::move(info), true});
                ++added;
            } else if (dictionary) {
                const QString aff = listed.Find(item.left(item.size() - 4) + QStringLiteral(".aff"));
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
    if (!unsafe.isEmpty()) {
        // One message for the examination: the first few and how many.
        constexpr qsizetype Shown = 10;
        QStringList lines{InstallerText("rc_instmod_unsafe", {QString::number(unsafe.size())})};
        for (qsizetype i = 0; i < std::min(Shown, unsafe.size()); ++i)
            lines.append(InstallerText("rc_instmod_unsafe_line", {unsafe[i].first, unsafe[i].second}));
        if (unsafe.size() > Shown)
            lines.append(InstallerText("rc_instmod_limit_more", {QString::number(unsafe.size() - Shown)}));
        FQuestions.Message(lines.join(QStringLiteral("\r\n")), MB_OK | MB_ICONWARNING);
    }
    FSession.reset();
}

QString TModuleInstaller::InstallTargetFor(const QString& fileName, const QString& source) {
    // The installed module is replaced where it lies, when the program may
    // write there and the queue of replacements takes it.
    const QString known = TFileManager::FindFileByName(fileName);
    if (!known.isEmpty() && !GlobalUtils::IsFolderReadOnly(known) && IsPendingInstallTarget(known))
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

namespace {

// Copies the file whole or not at all; false, with the system's words when
// it gives them, when it could not.
bool CopyWhole(const QString& source, const QString& target, QString& reason) {
    try {
        CopyFileIfNeeded(source, target, true);
        return true;
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
        return false;
    }
}

QString WithReason(const QString& message, const QString& reason) {
    return reason.isEmpty() ? message : message + QStringLiteral("\r\n") + reason;
}

// A megabyte count for the messages.
QString Megabytes(int64_t bytes) {
    return QString::number(bytes / (1024 * 1024));
}

} // namespace

QString TModuleInstaller::ModuleFileProblem(const QString& path) {
    try {
        const TSqlConnection db = sql_open(path);
        // Reads every page: a damaged or cut-off file says so here, not at
        // the next start.
        const std::string check = sql_query_string(db.get(), "PRAGMA quick_check(1)", std::string());
        if (check != "ok")
            return FormatMessage(GetMessageText("rc_instmod_badmodule_open"),
                                 {QString::fromStdString(check)});
        if (!sql_table_exists(db.get(), "config"))
            return FormatMessage(GetMessageText("rc_instmod_badmodule_table"), {QStringLiteral("config")});
        int type = 0;
        if (!TryStrToInt(ReadModuleConfig(db.get()).Value("type"), type))
            return GetMessageText("rc_instmod_badmodule_kind");
        std::vector<const char*> tables;
        switch (type) {
        case 1: // dictionary
        case 3: // book
        case 4: // media
            tables = {"topics", "content"};
            break;
        case 2: // commentary
            tables = {"bible_refs", "content"};
            break;
        case 5: // reading plan
            tables = {"sessions", "calendar"};
            break;
        case 10: // side tables, which keep their own tables
        case 11:
        case 12:
        case 13:
            break;
        default:
            return GetMessageText("rc_instmod_badmodule_kind");
        }
        for (const char* table : tables)
            if (!sql_table_exists(db.get(), table))
                return FormatMessage(GetMessageText("rc_instmod_badmodule_table"), {QLatin1String(table)});
    } catch (const std::exception& e) {
        return FormatMessage(GetMessageText("rc_instmod_badmodule_open"), {QString::fromUtf8(e.what())});
    }
    return QString();
}

TExtractResult TModuleInstaller::ExtractItem(const TExtractInfo& info, const QString& item, bool module,
                                             bool keepFolders, const QString& folder, bool askPassword) {
    const TArchivePasswordCallback password = [this](const QString& sender, QString& pw) {
        return ArchivePasswordPrompt(sender, pw);
    };
    TArchiveLimits limits = module ? FModuleLimits : FCompanionLimits;
    int64_t& unpacked = FUnpacked[info.ArchiveFile];
    limits.Unpacked = unpacked;
    const TExtractResult result = ExtractArchiveItem(
        info.ArchiveFile, info.FormatId, item, askPassword ? password : TArchivePasswordCallback(),
        ProgressCallback(), keepFolders, folder, limits, FSession.get());
    unpacked += result.Size;
    // Said once for the whole run (ReportRefusedEntries).
    if (result.OverLimit())
        FRefused.push_back({item, info.ArchiveFile, result.Status, result.Limit});
    return result;
}

bool TModuleInstaller::MoveIntoCache(const QString& extracted, const QString& cached) {
    QFile::remove(cached);
    if (!QFile::rename(extracted, cached))
        return false;
    FRun.CacheFiles.append(cached);
    return true;
}

TModuleInstaller::TEntryResult TModuleInstaller::ExtractCompanions(const TExtractInfo& info,
                                                                   const QString& tempFolder) {
    // Prebuilt indexes and fonts are a help, not the module: damaged ones
    // are passed over. One past a limit, or a cancel, stops the entry.
    const QString companions = tempFolder + QStringLiteral(".companions/");
    const auto extract = [&](const QString& item, bool& stop) {
        const TExtractResult result = ExtractItem(info, item, false, false, companions, false);
        stop = stop || result.OverLimit() || result.Status == TExtractStatus::Cancelled;
        if (result.Status == TExtractStatus::Cancelled)
            return TEntryResult::Cancelled;
        return result ? TEntryResult::Installed : TEntryResult::Failed;
    };
    try {
        bool stop = false;
        for (const QString& index : {info.PreIdxItem, info.PreIdx3Item}) {
            if (index.isEmpty())
                continue;
            const TEntryResult result = extract(index, stop);
            if (stop)
                return result == TEntryResult::Cancelled ? result : TEntryResult::Refused;
            const QString name = QFileInfo(index).fileName();
            if (result == TEntryResult::Installed)
                MoveIntoCache(companions + name, GetCacheFolder() + name);
        }
        for (const QString& font : info.FontItems) {
            const TEntryResult result = extract(font, stop);
            if (stop)
                return result == TEntryResult::Cancelled ? result : TEntryResult::Refused;
            const QString name = QFileInfo(font).fileName();
            if (result != TEntryResult::Installed || !TFileManager::IsBareFontFileName(name))
                continue;
            // Streamed into the cache; a font of that name there is kept.
            const QString cached = GetCacheFolder() + name;
            if (!QFileInfo::exists(cached) && !MoveIntoCache(companions + name, cached))
                continue;
            if (TFileManager::InstallFont(name, std::string(), true))
                FRun.Fonts.append(name);
        }
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Companions of ") + info.ItemPath + QStringLiteral(" not extracted"));
    }
    QDir(companions).removeRecursively();
    return TEntryResult::Installed;
}

TModuleInstaller::TEntryResult TModuleInstaller::ExtractEntry(const TExtractInfo& info,
                                                              const QString& tempFolder, QString& source) {
    source = tempFolder + info.ItemPath;
    for (bool retried = false;; retried = true) {
        const int asked = FPasswordQuestions;
        const TExtractResult result = ExtractItem(info, info.ItemPath, true, true, tempFolder, true);
        if (result)
            break;
        if (result.Status == TExtractStatus::Cancelled)
            return TEntryResult::Cancelled;
        // Cancel at the question for the password: nothing was written.
        if (result.Status == TExtractStatus::NoPassword)
            return TEntryResult::LeftOut;
        // Past a limit: said already, and no retry makes it smaller.
        if (result.OverLimit())
            return TEntryResult::Refused;
        if (result.Status == TExtractStatus::WrongPassword) {
            // Said, forgotten and asked for again (Cancel in the password
            // box leaves the archive out); a password that no question gave (the
            // archive's names needed it) would only fail again.
            if (retried && FPasswordQuestions == asked)
                return TEntryResult::Failed;
            TellWrongPassword(info.ArchiveFile);
            continue;
        }
        // Something was written: perhaps damaged data, a retry may help.
        if (!QFileInfo::exists(source))
            return TEntryResult::Failed;
        QFile::remove(source);
        ForgetPassword(info.ArchiveFile);
        if (FQuestions.Message(InstallerText("rc_instmod_extractretry", {info.ItemPath}), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
            return TEntryResult::Failed;
    }
    const TEntryResult companions = ExtractCompanions(info, tempFolder);
    if (companions != TEntryResult::Installed)
        return companions;
    if (info.AffItem.isEmpty())
        return TEntryResult::Installed;
    const TExtractResult aff = ExtractItem(info, info.AffItem, false, true, tempFolder, false);
    if (aff.Status == TExtractStatus::Cancelled)
        return TEntryResult::Cancelled;
    if (aff.OverLimit())
        return TEntryResult::Refused;
    return aff ? TEntryResult::Installed : TEntryResult::Failed;
}

TModuleInstaller::TEntryResult TModuleInstaller::InstallEntry(const TInstallEntry& entry, QString& deferredTarget,
                                                              QString& deferredSource) {
    const TExtractInfo* info = entry.Extract.get();
    QString source;
    QString target;
    QString tempFolder;
    if (!info) {
        source = entry.Caption;
    } else {
        tempFolder = MakeInstallTempFolder();
        if (tempFolder.isEmpty()) {
            FQuestions.Message(InstallerText("rc_instmod_tmpdirfail"), MB_OK);
            return TEntryResult::Failed;
        }
        FQuestions.ShowExtracting(InstallerText("rc_instmod_extracting", {info->TargetName}));
        TEntryResult extracted = TEntryResult::Failed;
        try {
            extracted = ExtractEntry(*info, tempFolder, source);
        } catch (...) {
            FQuestions.ShowExtracting(QString());
            RemoveInstallTempFolder(tempFolder);
            throw;
        }
        FQuestions.ShowExtracting(QString());
        if (extracted != TEntryResult::Installed) {
            RemoveInstallTempFolder(tempFolder);
            // A limit said what broke it; a cancel needs no word.
            if (extracted == TEntryResult::Failed)
                FQuestions.Message(InstallerText("rc_instmod_extractfail", {info->ItemPath}),
                                   MB_OK | MB_ICONERROR);
            return extracted == TEntryResult::Cancelled || extracted == TEntryResult::LeftOut
                       ? extracted
                       : TEntryResult::Failed;
        }
    }
    // A module that would not open is refused before anything is placed or
    // replaced, rather than failing at the next start.
    if (ExtensionOf(source) == QLatin1String(".ovm")) {
        if (const QString problem = ModuleFileProblem(source); !problem.isEmpty()) {
            RemoveInstallTempFolder(tempFolder);
            const QString name = info ? info->ItemPath : QFileInfo(source).fileName();
            FQuestions.Message(InstallerText("rc_instmod_badmodule", {name, problem}), MB_OK | MB_ICONERROR);
            return TEntryResult::Failed;
        }
    }
    if (!info) {
        target = InstallTargetFor(QFileInfo(source).fileName(), source);
    } else if (info->TargetName.contains(u'/')) {
        target = GlobalUtils::CombinePathOverlap(FInstallLocation, info->TargetName, u'/');
        // An archive decides names, never places outside the modules.
        if (!IsSafeArchivePath(info->TargetName) || !IsInsideInstallLocation(target)) {
            RemoveInstallTempFolder(tempFolder);
            FQuestions.Message(InstallerText("rc_instmod_extractfail", {info->ItemPath}), MB_OK | MB_ICONERROR);
            return TEntryResult::Failed;
        }
    } else {
        target = InstallTargetFor(info->TargetName, source);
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
                QString reason;
                if (tempFolder.isEmpty() || !CopyWhole(source, staged, reason)) {
                    RemoveInstallTempFolder(tempFolder);
                    FQuestions.Message(
                        WithReason(InstallerText("rc_instmod_copyfailed", {QFileInfo(target).fileName()}), reason),
                        MB_OK);
                    return TEntryResult::Failed;
                }
                source = staged;
            }
            deferredTarget = target;
            deferredSource = source;
            FRun.Staged.append(tempFolder);
            result = TEntryResult::Deferred;
        }
    } else {
        // A copy is written whole or not at all, and a failure says why (a
        // full disk).
        QString reason;
        if (info ? QFile::rename(source, target) : CopyWhole(source, target, reason)) {
            GrantEveryoneAccess(target);
            FRun.Placed.append(target);
            result = TEntryResult::Installed;
        } else {
            FQuestions.Message(
                WithReason(InstallerText("rc_instmod_copyfailed", {QFileInfo(target).fileName()}), reason), MB_OK);
        }
    }
    if (info && !info->AffItem.isEmpty() && result != TEntryResult::Failed) {
        const QString affSource = tempFolder + info->AffItem;
        const QString affTarget = QFileInfo(target).path() + u'/' + QFileInfo(info->AffItem).fileName();
        const bool existed = QFileInfo::exists(affTarget);
        QFile::remove(affTarget);
        if (QFile::rename(affSource, affTarget)) {
            GrantEveryoneAccess(affTarget);
            if (!existed)
                FRun.Placed.append(affTarget);
        } else {
            FQuestions.Message(InstallerText("rc_instmod_copyfailednfp", {QFileInfo(affTarget).fileName()}), MB_OK);
        }
    }
    if (result != TEntryResult::Deferred && !tempFolder.isEmpty())
        RemoveInstallTempFolder(tempFolder);
    return result;
}

void TModuleInstaller::UndoRun() {
    for (const QString& file : FRun.Placed)
        QFile::remove(file);
    for (const QString& folder : FRun.Staged)
        RemoveInstallTempFolder(folder);
    for (const QString& name : FRun.Fonts)
        TFileManager::RemoveFont(name);
    for (const QString& file : FRun.CacheFiles)
        QFile::remove(file);
    FRun = {};
}

TModuleInstaller::TRunResult TModuleInstaller::InstallSelected(bool replaceAll) {
    FReplaceAll = replaceAll;
    ReadLimits();
    FUnpacked.clear();
    FRun = {};
    FRefused.clear();
    // What an installation that was killed left behind goes first.
    RemoveAbandonedInstallTempFolders();
    StartSession();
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
    QStringList lines;
    for (const TInstallEntry& entry : FEntries) {
        if (!entry.Checked)
            continue;
        QString target;
        QString source;
        TEntryResult result = TEntryResult::Failed;
        // The program of this archive did not answer: said once already.
        // Its password not given: the user is not asked again in this run.
        if (entry.Extract && (FSilentArchives.contains(entry.Extract->ArchiveFile) ||
                              run.LeftOut.contains(entry.Extract->ArchiveFile)))
            continue;
        try {
            result = InstallEntry(entry, target, source);
        } catch (const EArchiveToolError& e) {
            // Missing or silent: said once, never a retry question.
            ReportToolError(e);
        } catch (const std::exception& e) {
            // One broken archive fails its own entry, not the run.
            DebugLogCaught(QString::fromUtf8(e.what()));
            FQuestions.Message(
                InstallerText("rc_instmod_extractfail", {entry.Extract ? entry.Extract->ItemPath : entry.Caption}),
                MB_OK | MB_ICONERROR);
        }
        if (result == TEntryResult::Cancelled) {
            UndoRun();
            run = {0, false, true, {}};
            lines.clear();
            break;
        }
        if (result == TEntryResult::LeftOut) {
            ForgetPassword(entry.Extract->ArchiveFile);
            run.LeftOut.append(entry.Extract->ArchiveFile);
            FQuestions.LeftOut(entry.Extract->ArchiveFile);
            continue;
        }
        if (result == TEntryResult::Failed)
            continue;
        ++run.Installed;
        if (result == TEntryResult::Deferred) {
            lines.append(target + u'=' + source);
            run.Deferred = true;
        }
    }
    FRun = {};
    for (const QString& line : lines)
        queue.Add(line);
    try {
        // An empty queue is no file at all.
        if (queue.IsEmpty()) {
            QFile::remove(queueFile);
        } else {
            QDir().mkpath(QFileInfo(queueFile).path());
            queue.SaveToFile(queueFile, TTntTextEncoding::Utf16LE);
        }
    } catch (const std::exception& e) {
        DebugLogCaught(queueFile + QStringLiteral(" not written"));
        FQuestions.Message(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
    }
    FSession.reset();
    // The queue now names what the staging folders of the run hold.
    ReleaseInstallTempFolders();
    ReportRefusedEntries();
    return run;
}

void TModuleInstaller::ReportRefusedEntries() {
    const std::vector<TRefusedEntry> refused = std::move(FRefused);
    FRefused.clear();
    if (refused.empty())
        return;
    const auto text = [](const TRefusedEntry& entry, bool whole) {
        const char* key = entry.Status == TExtractStatus::TooLarge        ? "rc_instmod_limit_size"
                          : entry.Status == TExtractStatus::TooCompressed ? "rc_instmod_limit_ratio"
                                                                          : "rc_instmod_limit_space";
        const QString limit = entry.Status == TExtractStatus::TooCompressed ? QString::number(entry.Limit)
                                                                            : Megabytes(entry.Limit);
        return InstallerText(whole ? key : (std::string(key) + "_line").c_str(), {entry.Item, entry.Archive, limit});
    };
    // One entry: its own sentence; more: the first few with their bounds
    // and how many there were, in one message for the whole run.
    if (refused.size() == 1) {
        FQuestions.Message(text(refused.front(), true), MB_OK | MB_ICONERROR);
        return;
    }
    constexpr size_t Shown = 10;
    QStringList lines{InstallerText("rc_instmod_limit_many", {QString::number(refused.size())})};
    for (size_t i = 0; i < std::min(Shown, refused.size()); ++i)
        lines.append(text(refused[i], false));
    if (refused.size() > Shown)
        lines.append(InstallerText("rc_instmod_limit_more", {QString::number(refused.size() - Shown)}));
    FQuestions.Message(lines.join(QStringLiteral("\r\n")), MB_OK | MB_ICONERROR);
}
