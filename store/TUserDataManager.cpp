/*
 * Owns the user's cross references, headings, paragraphs, verse lists, layouts and highlights as
 * lists of table objects over SQLite files. The constructor opens the files it finds, then brings
 * in the previous version's data where a list is still empty or a notes file is absent; a settings
 * flag, set beforehand, keeps a migration from being repeated. A file that fails to open is
 * reported and skipped, so the others still load. Lookups hand out plain pointers, which end when
 * the table is removed or the manager is freed. The functions at the end make and free the
 * program's single instance.
 */
#include "store/TUserDataManager.h"

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/sql/ovSQLite3.h"
#include "store/ModuleFormat.h"
#include "store/StartupServices.h"
#include "store/StoreSettings.h"
#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"
#include "store/TBibleHL.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TFileManager.h"
#include "store/TLayouts.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"
#include "store/TVerseLists.h"
#include "store/UserFileRepair.h"
#include "store/V2Migration.h"
#include "store/V2NotesMigration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

using SettingsSections::General;

// A local static exists from the first call on, whichever code asks first. It holds null until
// CreateUserDataManager fills it.
std::unique_ptr<TUserDataManager>& UserDataManagerInstance() {
    static std::unique_ptr<TUserDataManager> instance;
    return instance;
}

bool Flag(const Config::TBool& setting) {
    return Config::Read(setting);
}

void SetFlag(const Config::TBool& setting) {
    Config::Write(setting, true);
}

// The empty value is handled apart because splitting an empty text gives one empty item, not an
// empty list.
QStringList SettingList(const Config::TString& setting) {
    const QString value = Config::Read(setting);
    return value.isEmpty() ? QStringList() : value.split(QLatin1Char('|'));
}

// The bar separates the items, so an item must not contain one: it would be read back as two.
void WriteSettingList(const Config::TString& setting, const QStringList& items) {
    Config::Write(setting, items.join(QLatin1Char('|')));
}

// Without startup services the problem is dropped silently.
void Report(TStartupProblem problem, const QString& message) {
    if (IStartupServices* services = GetStartupServices())
        services->ReportProblem(problem, message);
}

// The failure of a migration, then how to run it again.
void ReportMigrationFailure(const QString& message) {
    Report(TStartupProblem::MigrationFailed, message);
    Report(TStartupProblem::MigrationGuide, GetMessageText("rc_v2notes_guide"));
}

void ReportNotOpened(const char* failure, const QString& path, const std::exception& error) {
    Report(TStartupProblem::UserFileNotOpened,
           QString::fromLatin1(failure) + u'"' + path + QStringLiteral("\": ") + QString::fromUtf8(error.what()));
}

bool FileExists(const QString& path) {
    return QFileInfo(path).isFile();
}

// The user folder's "my.<ext>", else "my1.<ext>", "my2.<ext>", ... the first
// name not taken.
QString FreeUserFileName(const QString& extension) {
    const QString folder = GetUserDataFolder();
    QString path = folder + QStringLiteral("my") + extension;
    // The name is only looked up, not reserved: a second call before the file is made gives the
    // same name.
    for (int n = 1; FileExists(path); ++n)
        path = folder + QStringLiteral("my") + QString::number(n) + extension;
    return path;
}

// The list keeps ownership. An index out of range throws ERangeError; it does not give null.
template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& list, int index) {
    if (index < 0 || index >= int(list.size()))
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return list[size_t(index)].get();
}

// The first table of the list whose Name equals the name exactly.
template <typename T>
T* FindTableByName(const QString& name, const std::vector<std::unique_ptr<T>>& list) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& table) { return table->Name() == name; });
    return it == list.end() ? nullptr : it->get();
}

// A new notes module, a commentary or a book, open while it lives.
std::unique_ptr<TModule> CreateNotesModule(TModuleKind kind, const QString& path, const TNewModuleInfo& info) {
    if (kind == TModuleKind::Commentary)
        return TCommentary::CreateNew(path, info.Title, info.Description, info.About, info.ContentType);
    return TBook::CreateNew(path, info);
}

// A note module of the previous version's notes: made in the user folder,
// filled by the migration, kept and made known when it holds any note,
// else deleted again. A failure removes the file and is reported.
struct TNoteMigration {
    const char* fileName;
    TModuleKind kind;
    const char* messages; // "rc_v2notes_<kind>_" + title, descr, about, err
    std::function<bool(sqlite3* db, int& count)> migrate;
};

// The path must not name a file that already exists, because the file is replaced or deleted when
// the migration fails or brings no notes. MigrateNotes tests for it before the call.
void MigrateNotesInto(const TNoteMigration& migration) {
    const QString path = GetUserDataFolder() + QString::fromLatin1(migration.fileName);
    const std::string prefix = migration.messages;
    const QString failure = GetMessageText(prefix + "err");
    try {
        int count = 0;
        // The two results are independent: the count decides whether the file stays, this flag
        // whether a failure is reported. A migration that stops after some notes keeps them and is
        // reported as well.
        bool converted = true;
        {
            TNewModuleInfo info;
            info.Title = GetMessageText(prefix + "title");
            info.Description = GetMessageText(prefix + "descr");
            info.About = GetMessageText(prefix + "about");
            info.ContentType = "rtf";
            // Lives only to the end of this block, so the module is closed before its file is made
            // known or deleted.
            const std::unique_ptr<TModule> notes = CreateNotesModule(migration.kind, path, info);
            // Migrated notes get their search index when the user first asks.
            sql_exec(notes->Connection(), "drop table if exists content_search");
            converted = migration.migrate(notes->Connection(), count);
        }
        if (!converted)
            ReportMigrationFailure(failure);
        if (count > 0)
            TFileManager::AddKnownFile(path);
        else
            QFile::remove(path);
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the module, so it no longer holds the file.
        QFile::remove(path);
        ReportMigrationFailure(failure + u'\r' + QString::fromUtf8(e.what()));
    }
}

} // namespace

TUserDataManager::TUserDataManager() {
    LoadAll();
}

// Defaulted here, where the includes make the table classes complete, as deleting them through
// unique_ptr requires.
TUserDataManager::~TUserDataManager() = default;

// ---- Loading ----------------------------------------------------------------

void TUserDataManager::LoadAll() {
    // The order matters for the migrations: each must follow the loading of its own list, because
    // an empty list is what tells it that the user has no such file yet.
    LoadXrefsFiles();
    LoadTables(QStringLiteral(".hdgs.ovm"), "headings", "Failed to open chapter headings file ", FHeadings);
    LoadTables(QStringLiteral(".prgs.ovm"), "paragraphs", "Failed to open paragraphs (new lines) file ", FParagraphs);
    LoadTables(QStringLiteral(".vsls.ovm"), "verselists", "Failed to open verse lists file ", FVerseLists,
               TDamageCheck::Check);
    LoadTables(QStringLiteral(".lyts.ovm"), "layouts", "Failed to open layouts' file ", FLayouts);
    // GetLayouts returns the first of the list, so one set is always provided, on "my.lyts.ovm"
    // when no layouts file was loaded.
    if (FLayouts.empty())
        FLayouts.push_back(std::make_unique<TLayouts>(GetUserDataFolder() + QStringLiteral("my.lyts.ovm"), nullptr,
                                                      "layouts", true,
                                                      GetMessageText("rc_layouts_user_description")));
    // These layouts are kept outside FLayouts, so GetLayouts does not return them. FDefaultLayouts
    // stays null when the file is not found or fails to open.
    const QString defaults = TFileManager::FindFileByName(QStringLiteral("default.layouts.ovm"));
    if (!defaults.isEmpty()) {
        try {
            FDefaultLayouts = std::make_unique<TLayouts>(defaults, ShareConnection(sql_open(defaults)), "layouts",
                                                         true, QString());
        } catch (const std::exception& e) {
            ReportNotOpened("Failed to open layouts' file ", defaults, e);
        }
    }
    MigrateVerseLists();
    LoadTables(QStringLiteral(".bhls.ovm"), "highlight", "Failed to open bible highlight file ", FHighlights,
               TDamageCheck::Check);
    MigrateHighlights();
    // Must come after the migration, which does nothing once the list holds a file. If the
    // migration made one, it is in the list even when filling it failed, and no second one is
    // made.
    if (FHighlights.empty())
        CreateHighlightsFile();
    MigrateNotes();
}

void TUserDataManager::LoadXrefsFiles() {
    QStringList paths;
    TFileManager::GetFilesByExt(QStringLiteral(".xrefs.ovm"), paths);
    // Files outside the searched folders are known only by these remembered paths. One whose file
    // is gone is passed over but stays in the setting, so it loads again when the file is back.
    for (const QString& path : SettingList(StoreSettings::kXrefsFilePaths))
        if (!paths.contains(path) && FileExists(path))
            paths.append(path);
    for (const QString& path : paths) {
        try {
            // Nothing to remember: the paths come from the search or from the setting itself.
            AddXrefsFile(path, false);
        } catch (const std::exception& e) {
            ReportNotOpened("Failed to open cross references file ", path, e);
        }
    }
}

// Opens one table of a fixed name per file, unlike the cross references, where one file may hold
// several sets. The exception is caught inside the loop, so a failure costs only that file.
template <typename T>
void TUserDataManager::LoadTables(const QString& extension, const std::string& tableName, const char* failure,
                                  std::vector<std::unique_ptr<T>>& list, TDamageCheck check) {
    QStringList paths;
    TFileManager::GetFilesByExt(extension, paths);
    for (const QString& path : paths) {
        try {
            TSqlConnection db = sql_open(path);
            if (check == TDamageCheck::Check) {
                // The check takes over the connection and hands back the one to go on with, or
                // none. It has to run before a table object is built on the connection.
                db = CheckUserFile(std::move(db), path).Connection;
                if (!db)
                    continue; // set aside: nothing in it could be read
            }
            list.push_back(
                std::make_unique<T>(path, ShareConnection(std::move(db)), tableName, true, QString()));
        } catch (const std::exception& e) {
            ReportNotOpened(failure, path, e);
        }
    }
}

void TUserDataManager::MigrateVerseLists() {
    // When a file was loaded the flag is left unset, so the migration can still run at a later
    // start that finds none.
    if (!FVerseLists.empty() || Flag(StoreSettings::kMigratedV2VerseLists))
        return;
    // Set first: a migration that fails is not tried at every start.
    SetFlag(StoreSettings::kMigratedV2VerseLists);
    try {
        // The new file joins FVerseLists at once, so it stays listed and usable even if filling it
        // fails. The list owns the object.
        TVerseLists* lists = CreateVerseListsFile();
        MigrateV2VerseLists(QString(), lists->Connection(), "verselists_master", "verselists");
    } catch (const std::exception& e) {
        ReportMigrationFailure(GetMessageText("rc_v2notes_verselists_err") + QString::fromUtf8(e.what()));
    }
}

void TUserDataManager::MigrateHighlights() {
    // As with the verse lists, a loaded file takes precedence over the old data, and only an
    // actual attempt sets the flag.
    if (!FHighlights.empty() || Flag(StoreSettings::kMigratedV2Highlights))
        return;
    SetFlag(StoreSettings::kMigratedV2Highlights);
    try {
        TBibleHL* highlights = CreateHighlightsFile();
        MigrateV2Highlights(QString(), highlights->Connection(), false, "highlight_master", "highlight");
    } catch (const std::exception& e) {
        ReportMigrationFailure(GetMessageText("rc_v2notes_bhls_err") + QString::fromUtf8(e.what()));
    }
}

void TUserDataManager::MigrateNotes() {
    const QString folder = GetUserDataFolder();
    // Without the old database every migration would make a notes module
    // only to delete it again, empty: the flags are set all the same.
    const bool oldDataExists = FileExists(FindV2UserDatabase());
    // Each block below sets its flag before calling this, so a migration that breaks off is not
    // started again the next time.
    const auto migrateInto = [oldDataExists](const TNoteMigration& migration) {
        if (oldDataExists)
            MigrateNotesInto(migration);
    };
    // Either file name counts as footnotes already present. The flag then stays unset, but the
    // file itself holds the migration back for as long as it exists.
    if (!Flag(StoreSettings::kMigratedV2Footnotes) &&
        !FileExists(folder + QStringLiteral("Foot-notes.cmt.ovm")) &&
        !FileExists(folder + QStringLiteral("My Footnotes.cmt.ovm"))) {
        SetFlag(StoreSettings::kMigratedV2Footnotes);
        migrateInto({"Foot-notes.cmt.ovm", TModuleKind::Commentary, "rc_v2notes_fns_",
                     [](sqlite3* db, int& count) { return MigrateV2Footnotes(QString(), db, count); }});
    }
    // The name is looked for in the user folder itself, not in its subfolders.
    if (!Flag(StoreSettings::kMigratedV2VerseNotes) &&
        !FileExists(folder + QStringLiteral("Verse-notes.cmt.ovm"))) {
        SetFlag(StoreSettings::kMigratedV2VerseNotes);
        migrateInto({"Verse-notes.cmt.ovm", TModuleKind::Commentary, "rc_v2notes_vns_",
                     [](sqlite3* db, int& count) { return MigrateV2VerseNotes(QString(), db, count, true); }});
    }
    if (!Flag(StoreSettings::kMigratedV2SubjectNotes) &&
        !FileExists(folder + QStringLiteral("Subject-notes.gbk.ovm"))) {
        SetFlag(StoreSettings::kMigratedV2SubjectNotes);
        migrateInto({"Subject-notes.gbk.ovm", TModuleKind::Book, "rc_v2notes_sns_",
                     [](sqlite3* db, int& count) { return MigrateV2SubjectNotes(QString(), db, count); }});
    }
}

// ---- Personal modules -------------------------------------------------------

void TUserDataManager::CreateDefaultPersonalModules(const std::vector<TModule*>& modules,
                                                    const std::function<void(const QString& path)>& addModule) {
    // Done once for the settings: a user who later deletes these modules does not get them back at
    // the next start.
    const Config::TBool& checkedKey = StoreSettings::kCheckedDefaultPersonalModules;
    if (Flag(checkedKey))
        return;
    // The two are judged separately, so a user who already has a commentary is given only the
    // book, and the reverse.
    bool hasCommentary = false;
    bool hasBook = false;
    for (const TModule* module : modules) {
        // The list may hold null entries. Modules that are not the user's own do not count.
        if (!module || !module->GetIsUserModule())
            continue;
        hasCommentary = hasCommentary || module->GetModuleKind() == TModuleKind::Commentary;
        // Media collections are books too.
        hasBook = hasBook || dynamic_cast<const TBook*>(module);
        if (hasCommentary && hasBook)
            break;
    }
    const QString user = GetUserDataFolder();
    // Gives the first candidate that is a folder inside the user folder, with a slash added, else
    // the user folder itself. For the commentary, "Commentaries" is therefore preferred to
    // "Books".
    auto folderOf = [&user](const QStringList& candidates) -> QString {
        for (const QString& name : candidates)
            if (QFileInfo(user + name).isDir())
                return user + name + u'/';
        return user;
    };
    auto create = [&addModule](TModuleKind kind, const QString& path, const char* title, const char* description) {
        try {
            TNewModuleInfo info;
            info.Title = GetMessageText(title);
            info.Description = GetMessageText(description);
            info.About = info.Description;
            info.ContentType = "rvf";
            // The returned module is dropped at once, which closes it before its path is passed
            // on.
            CreateNotesModule(kind, path, info);
            TFileManager::AddKnownFile(path);
            // The callback may be empty; the file is then made known but not added to a module
            // list.
            if (addModule)
                addModule(path);
        } catch (const std::exception&) {
            // The user can make a notes module any time; start-up goes on.
        }
    };
    if (!hasCommentary)
        create(TModuleKind::Commentary,
               folderOf({QStringLiteral("Commentaries"), QStringLiteral("Books")}) +
                   QStringLiteral("Verse-notes.cmt.ovm"),
               "rc_mycmt_title", "rc_mycmt_descr");
    if (!hasBook)
        create(TModuleKind::Book, folderOf({QStringLiteral("Books")}) + QStringLiteral("Subject-notes.gbk.ovm"),
               "rc_mybook_title", "rc_mybook_descr");
    // Set even when a module could not be made, so a failure is not repeated at every start.
    SetFlag(checkedKey);
}

void TUserDataManager::CreateDefaultPersonalModules(TModuleManager& manager) {
    // The scan of the module list is finished before the first file is added, so the callback may
    // change that same list.
    CreateDefaultPersonalModules(manager.Modules(), [&manager](const QString& path) { manager.AddModuleFile(path); });
}

// ---- Cross-reference sets ---------------------------------------------------

TBXrefs* TUserDataManager::GetXrefs(int index) const {
    return At(FXrefs, index);
}

TBXrefs* TUserDataManager::FindXrefs(const QString& name) const {
    return FindTableByName(name, FXrefs);
}

// Each call adds another object to FXrefs, which owns it, without checking whether the set is
// already listed.
TBXrefs* TUserDataManager::OpenDefaultXrefs() {
    const QString path = GetUserDataFolder() + QStringLiteral("my.xrefs.ovm");
    TSharedConnection connection;
    if (FileExists(path)) {
        connection = ShareConnection(sql_open(path));
        // A file without the default set is treated as missing: the set
        // is made in it.
        if (!sql_table_exists(connection.get(), "xrefs"))
            connection.reset();
    }
    // Only a newly made set gets the user description; one found in the file is opened with an
    // empty one.
    const QString description = connection ? QString() : GetMessageText("rc_xref_user_description");
    FXrefs.push_back(std::make_unique<TBXrefs>(path, std::move(connection), "xrefs", true, description, true));
    return FXrefs.back().get();
}

TBXrefs* TUserDataManager::AddXrefsTable(const QString& description, const QString& path) {
    // Looks for the first free table name: with "xrefs" and "xrefs_1" in the file, the loop ends
    // at "xrefs_2". Where there is no file yet the name is plain "xrefs".
    std::string name = "xrefs";
    if (FileExists(path)) {
        // This connection serves only the name search and closes with the block, before the new
        // set is made.
        const TSqlConnection db = sql_open(path);
        for (int n = 1; sql_table_exists(db.get(), name); ++n)
            name = "xrefs_" + std::to_string(n);
    }
    FXrefs.push_back(std::make_unique<TBXrefs>(path, nullptr, name, true, description, true));
    TBXrefs* set = FXrefs.back().get();
    // The new set is already in the list, so it is reopened together with the others of the same
    // file.
    ReopenXrefsOf(path);
    return set;
}

void TUserDataManager::DeleteXrefsTable(TBXrefs* set) {
    // The pointer is compared, not followed, until it is found in the list; an unknown one is
    // ignored.
    const auto it = std::find_if(FXrefs.begin(), FXrefs.end(), [set](const auto& item) { return item.get() == set; });
    if (it == FXrefs.end())
        return;
    set->DropTable();
    // The file goes only when no set is left in it, registered or not: a
    // table "xrefs" that the config does not name is a set all the same.
    bool keepFile = true;
    // If the check throws, keepFile stays true: a file whose contents cannot be determined is
    // kept. The check uses the set's own connection, so it has to come before the erase.
    try {
        keepFile = set->HasRegisteredTables() || !ListXrefsTables(set->Connection()).empty();
    } catch (const std::exception&) {
    }
    // Copied first, because the erase destroys the set and with it the path. The erase also ends
    // the set's hold on the connection before the file is removed.
    const QString path = set->Path();
    FXrefs.erase(it);
    if (keepFile)
        ReopenXrefsOf(path);
    else
        QFile::remove(path);
}

// Paths are compared as exact text, so the path must be written just as it was when its sets were
// added.
void TUserDataManager::ReopenXrefsOf(const QString& path) {
    for (const auto& set : FXrefs)
        if (set->Path() == path)
            set->Reopen();
}

std::vector<std::string> TUserDataManager::ListXrefsTables(sqlite3* db) {
    std::vector<std::string> names;
    if (sql_table_exists(db, "xrefs"))
        names.push_back("xrefs");
    if (sql_table_exists(db, "config"))
        for (std::string& name : TBXrefs::RegisteredTables(db))
            names.push_back(std::move(name));
    // "xrefs" may be both found as a table and registered in the config. Since unique drops only
    // neighbours, the names are sorted first; the order is by character, so "xrefs_10" comes
    // before "xrefs_2".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The path's sets must not be in FXrefs yet: they are added without a check and would be listed
// twice.
void TUserDataManager::AddXrefsFile(const QString& path, bool remember) {
    // Opening would make an empty database of a path that names no file.
    if (!FileExists(path))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". No such file").arg(path));
    // The sets of the file share this one connection, which closes when its last holder lets go.
    const TSharedConnection connection = ShareConnection(sql_open(path));
    for (const std::string& name : ListXrefsTables(connection.get()))
        FXrefs.push_back(std::make_unique<TBXrefs>(path, connection, name, true, QString(), true));
    // Reached only after the file was opened and its sets were built, so a path that fails is not
    // remembered. A file without any set is remembered even though it adds nothing to the list.
    if (remember) {
        QStringList paths = SettingList(StoreSettings::kXrefsFilePaths);
        if (!paths.contains(path)) {
            paths.append(path);
            WriteSettingList(StoreSettings::kXrefsFilePaths, paths);
        }
    }
}

// Forgets the file but does not delete it: if the search by extension finds it, its sets are back
// at the next start. Pointers to its sets are invalid after the erase.
void TUserDataManager::RemoveXrefsFile(const QString& path) {
    std::erase_if(FXrefs, [&path](const auto& set) { return set->Path() == path; });
    QStringList paths = SettingList(StoreSettings::kXrefsFilePaths);
    paths.removeAll(path);
    WriteSettingList(StoreSettings::kXrefsFilePaths, paths);
}

bool TUserDataManager::IsXrefsFile(const QString& path) {
    if (!FileExists(path))
        return false;
    try {
        const TSqlConnection db = sql_open(path);
        // Stricter than AddXrefsFile, which also takes a bare "xrefs" table: here the config must
        // give the right type and name at least one set. The table test comes first because the
        // query needs "config"; a missing type row counts as 0.
        return sql_table_exists(db.get(), "config") &&
               sql_query_int(db.get(), "select value from config where name='type'", 0) == SideTableFileType &&
               !TBXrefs::RegisteredTables(db.get()).empty();
    } catch (const std::exception&) {
        // A file that cannot be opened or queried is simply not a cross-reference file; the caller
        // gets no exception.
        return false;
    }
}

void TUserDataManager::AddToOverlayList(const TBXrefs& set, const QString& section) {
    // An empty section stands for the general one, so each section can have a list of its own.
    const Config::TString setting =
        StoreSettings::kViewXrefsOverlayUserList.For(section.isEmpty() ? General : section);
    QStringList items = SettingList(setting);
    // A name is listed once. New names go to the end, so the list keeps the order in which they
    // were added.
    if (items.contains(set.Name()))
        return;
    items.append(set.Name());
    WriteSettingList(setting, items);
}

// ---- Other tables -----------------------------------------------------------

TBHeadings* TUserDataManager::GetHeadings(int index) const {
    return At(FHeadings, index);
}

TBHeadings* TUserDataManager::FindHeadings(const QString& name) const {
    return FindTableByName(name, FHeadings);
}

TBParas* TUserDataManager::GetParagraphs(int index) const {
    return At(FParagraphs, index);
}

TBParas* TUserDataManager::FindParagraphs(const QString& name) const {
    return FindTableByName(name, FParagraphs);
}

TVerseLists* TUserDataManager::GetVerseLists(int index) const {
    return At(FVerseLists, index);
}

TVerseLists* TUserDataManager::CreateVerseListsFile() {
    // The list holds the object by pointer, so the address returned stays good when the vector
    // grows. The free name keeps the new table out of files that already exist.
    FVerseLists.push_back(std::make_unique<TVerseLists>(FreeUserFileName(QStringLiteral(".vsls.ovm")), nullptr,
                                                        "verselists", true,
                                                        GetMessageText("rc_verselists_user_description")));
    return FVerseLists.back().get();
}

TBibleHL* TUserDataManager::GetHighlights(int index) const {
    return At(FHighlights, index);
}

TBibleHL* TUserDataManager::CreateHighlightsFile() {
    // Adds a file even when others are listed: with "my.bhls.ovm" taken, the next is
    // "my1.bhls.ovm".
    FHighlights.push_back(std::make_unique<TBibleHL>(FreeUserFileName(QStringLiteral(".bhls.ovm")), nullptr,
                                                     "highlight", true,
                                                     GetMessageText("rc_biblehl_user_description")));
    return FHighlights.back().get();
}

// Only the first layouts file is used through here; others that were loaded stay in the list
// behind it.
TLayouts* TUserDataManager::GetLayouts() const {
    return FLayouts.empty() ? nullptr : FLayouts.front().get();
}

// ---- The program's instance -------------------------------------------------

TUserDataManager* UserDataManager() {
    // Null before CreateUserDataManager and after FreeUserDataManager. It is null during the
    // constructor too, because the instance is stored only when construction is finished, so code
    // called from there must not rely on it.
    return UserDataManagerInstance().get();
}

TUserDataManager& CreateUserDataManager() {
    // The old manager goes first, so that it releases its files before the new one opens them. If
    // the constructor throws, no instance is left.
    UserDataManagerInstance().reset();
    UserDataManagerInstance() = std::make_unique<TUserDataManager>();
    return *UserDataManagerInstance();
}

// Table pointers taken from the manager earlier are invalid after this.
void FreeUserDataManager() {
    UserDataManagerInstance().reset();
}
