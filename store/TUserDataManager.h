#pragma once
// The one owner of the user's data files: cross-reference sets, heading and
// paragraph-mark files, verse lists, Bible highlighting and saved layouts,
// each opened through its table class. Made first of the stores at
// start-up, it opens every such file the file registry knows, makes the
// files the user is meant to have ("my.lyts.ovm", "my.vsls.ovm",
// "my.bhls.ovm") and runs, once each, the migrations of the previous
// version's data (flags "migrated.ov2.*" of [general]). Once the module
// manager exists it provides the user's personal note modules.
//
// Files that cannot be opened and failed migrations are reported through
// the start-up services (store/StartupServices.h); the operations on sets
// raise their errors to the caller. Views reach the files only through
// here. GUI thread only.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBXrefs;
class TBHeadings;
class TBParas;
class TVerseLists;
class TBibleHL;
class TLayouts;
class TModule;
class TModuleManager;
struct sqlite3;

class TUserDataManager {
public:
    // Loads everything (LoadAll).
    TUserDataManager();
    ~TUserDataManager();
    TUserDataManager(const TUserDataManager&) = delete;
    TUserDataManager& operator=(const TUserDataManager&) = delete;

    void LoadAll();

    // The default personal modules: a commentary "Verse-notes.cmt.ovm" when
    // none of the modules is a commentary of the user's own, a book
    // "Subject-notes.gbk.ovm" when none is a book of the user's own; each new
    // file is made known to the file registry and handed to addModule. Once
    // only ([general] "checked.default.personal.modules"); failures are
    // swallowed.
    void CreateDefaultPersonalModules(const std::vector<TModule*>& modules,
                                      const std::function<void(const QString& path)>& addModule);
    // The same over the module manager's modules; a new file joins them.
    void CreateDefaultPersonalModules(TModuleManager& manager);

    // ---- Cross-reference sets ------------------------------------------

    int GetXrefsCount() const { return int(FXrefs.size()); }
    TBXrefs* GetXrefs(int index) const;
    TBXrefs* FindXrefs(const QString& name) const;
    // The set "xrefs" of the user folder's "my.xrefs.ovm", made when missing,
    // appended to the sets.
    TBXrefs* OpenDefaultXrefs();
    // A new set in the file (made when missing): "xrefs", else "xrefs_1",
    // "xrefs_2", ... the first name the file has no table of. Every set of
    // the file then holds a connection of its own.
    TBXrefs* AddXrefsTable(const QString& description, const QString& path);
    // Drops the set's table and forgets the set; the file goes with its last
    // set.
    void DeleteXrefsTable(TBXrefs* set);
    // Opens every set of the file, sharing one connection. With remember the
    // path is kept in [general] "xrefs.file.paths".
    void AddXrefsFile(const QString& path, bool remember);
    // Forgets the file's sets and its path in the setting; the file stays.
    void RemoveXrefsFile(const QString& path);
    // A cross-reference file with at least one set; never raises.
    static bool IsXrefsFile(const QString& path);
    // The sets of the file, sorted, each once: "xrefs" when that table
    // exists, and the registered sets whose tables exist. A registered name
    // this program would not give raises: the file is refused.
    static std::vector<std::string> ListXrefsTables(sqlite3* db);
    // Adds the set's name to the "|"-joined "dbv.xrefs.overlay.userlist" of
    // the settings section, once.
    static void AddToOverlayList(const TBXrefs& set, const QString& section);

    // ---- Other tables ----------------------------------------------------

    int GetHeadingsCount() const { return int(FHeadings.size()); }
    TBHeadings* GetHeadings(int index) const;
    TBHeadings* FindHeadings(const QString& name) const;
    int GetParagraphsCount() const { return int(FParagraphs.size()); }
    TBParas* GetParagraphs(int index) const;
    TBParas* FindParagraphs(const QString& name) const;
    int GetVerseListsCount() const { return int(FVerseLists.size()); }
    TVerseLists* GetVerseLists(int index) const;
    // A new file "my.vsls.ovm" in the user folder, else "my1.vsls.ovm",
    // "my2.vsls.ovm", ... the first name not taken; appended.
    TVerseLists* CreateVerseListsFile();
    int GetHighlightsCount() const { return int(FHighlights.size()); }
    TBibleHL* GetHighlights(int index) const;
    // The same for "my.bhls.ovm".
    TBibleHL* CreateHighlightsFile();
    // The first layouts file, or none.
    TLayouts* GetLayouts() const;
    // The shipped "default.layouts.ovm", or none.
    TLayouts* DefaultLayouts() const { return FDefaultLayouts.get(); }

private:
    void LoadXrefsFiles();
    // Whether a file is checked for damage before it is used (the files the
    // program writes for the user: store/UserFileRepair.h).
    enum class TDamageCheck { None, Check };
    template <typename T>
    void LoadTables(const QString& extension, const std::string& tableName, const char* failure,
                    std::vector<std::unique_ptr<T>>& list, TDamageCheck check = TDamageCheck::None);
    void MigrateVerseLists();
    void MigrateHighlights();
    void MigrateNotes();
    void ReopenXrefsOf(const QString& path);

    std::vector<std::unique_ptr<TBXrefs>> FXrefs;
    std::vector<std::unique_ptr<TBHeadings>> FHeadings;
    std::vector<std::unique_ptr<TBParas>> FParagraphs;
    std::vector<std::unique_ptr<TVerseLists>> FVerseLists;
    std::vector<std::unique_ptr<TBibleHL>> FHighlights;
    std::vector<std::unique_ptr<TLayouts>> FLayouts;
    std::unique_ptr<TLayouts> FDefaultLayouts;
};

// The program's user-data manager: made at start-up, freed at exit; none
// before and after.
TUserDataManager* UserDataManager();
TUserDataManager& CreateUserDataManager();
void FreeUserDataManager();
