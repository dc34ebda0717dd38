#pragma once
// The owner of every module file that is not a Bible text: dictionaries,
// commentaries, books, media collections and reading plans. Made once at
// start-up (after the user-data manager, before the volume manager), it
// opens every ".ovm" file the file registry knows and keeps the modules
// sorted by abbreviation; the views then find them by id, kind and path.
// Reading plans marked as templates are kept apart, and files that could not
// be opened are remembered with their errors.
//
// Three side files: "module.cache.dat" in the cache folder keeps, per module
// file, the "_cache." config values that modules derive from their content,
// valid while the file's time stamp and size are unchanged (read at
// creation, written at destruction; UTF-16LE with its mark, CR LF, one
// "[full path]" section per module); "module.list" in the user's folder names
// the modules and templates of the previous run, so the new ones can be
// shown; "known.modules.list" in the cache folder lists the modules as comma
// text when the setting [general] known.modules.list asks for it. Errors
// while writing the cache files are ignored: they only cost time at the
// next start. A "module.list" that cannot be written is reported (the old
// one stays); one that is empty or damaged names no module as new.
//
// Paths are compared as Linux compares them: case-sensitively. Module ids
// and abbreviations follow the rules of each lookup below. Progress and the
// reports of modules that need a newer program go through the start-up
// services (store/StartupServices.h). GUI thread only.

#include "store/ModuleFormat.h"
#include "store/TModule.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class TReadingPlan;

// "Book", "Dictionary", "Commentary", "Media", "Reading Plan", "Virtual",
// "Unknown" for Any: the names of the kinds where the language has none.
QString ModuleKindName(TModuleKind kind);

// A module matches a kind when it is of that kind or the kind is Any.
bool ModuleMatchesKind(const TModule& module, TModuleKind kind);

// A dictionary or one of its descendants (books, media, Strong's and
// in-memory dictionaries, reading plans).
bool IsDictionaryClass(const TModule& module);

// The module object for a file of config "type" 1 to 5 over the open
// connection and the config rows read from it; ERangeError for any other
// type. A dictionary whose config "strong" is "1" and whose topics have the
// column "strong_orig_word" is a Strong's dictionary.
std::unique_ptr<TModule> CreateModuleObject(int type, TSqlConnection connection, TModuleConfig config,
                                            const QString& path);

// A module file that could not be opened.
struct TFailedModule {
    QString Path;
    QString Error;
};

class TModuleManager {
public:
    // Reads "module.cache.dat" (a file that cannot be read leaves the cache
    // empty) and scans the module folders (LoadModules).
    TModuleManager();
    // Writes "module.cache.dat" for the modules of Modules, then frees them.
    ~TModuleManager();
    TModuleManager(const TModuleManager&) = delete;
    TModuleManager& operator=(const TModuleManager&) = delete;

    // Opens every ".ovm" file the registry knows, in its order: cached
    // values of an unchanged file go first into its config; a file that
    // needs a newer program is reported and left out, a file without a
    // module type (side tables) is left out silently, a file that raises is
    // remembered in FailedModules; an outdated word index of a dictionary
    // is built anew. Templates go to Templates, the rest to Modules, which
    // is then sorted by abbreviation.
    void LoadModules();

    int GetCount() const { return int(FModules.size()); }
    TModule* GetModule(int index) const;
    // The modules in their order (by abbreviation, ASCII letter case
    // ignored).
    TModules Modules() const;
    // What tells the module from another loaded module of the same caption
    // (letter case ignored): its file's name, or its whole path when asked
    // for or when such a module's file has that name too. Empty when no
    // other module has its caption.
    QString NamesakeHint(const TModule& module, bool wholePath = false) const;
    // The caption with the namesake hint after it in brackets, when there
    // is one.
    QString DistinctCaption(const TModule& module, const QString& caption, bool wholePath = false) const;
    // Reading plans whose config "template" is "1".
    TModules Templates() const;
    const std::vector<TFailedModule>& FailedModules() const { return FFailed; }
    // The failed paths joined by "|", the form of the setting that keeps the
    // report the user has already seen.
    QString FailedModulePathsText() const;

    // In order, the first that has it: an in-memory dictionary of that id
    // (case ignored) and kind, when includeMemory is set; the first module
    // loaded with that id (case ignored), whatever its kind; the first module
    // whose id without its extension is the id (case ignored) and whose
    // kind matches. nullptr when none.
    TModule* FindModule(const QString& id, TModuleKind kind, bool includeMemory) const;
    TModule* FindModuleByFileName(const QString& path) const;
    // With ids empty, every module of the kind; otherwise the modules found
    // for the listed ids, in their order (ids no module has are dropped).
    // With separator "," the ids are comma text (double quotes enclose an
    // id); with another separator each piece loses its surrounding quotes.
    TModules GetModulesByIdList(const QString& ids, TModuleKind kind, QChar separator) const;
    // Commentaries and modules that follow the Bible verse through their
    // verse links.
    TModules GetVerseSyncModules() const;
    // [section] dbv.strongs.dct (default "[strong]"; an empty section is
    // "general") when a module has that id; else the first Strong's
    // dictionary whose word index finds both "g1" and "h1", which is then
    // written to [general] dbv.strongs.dct; else the first Strong's
    // dictionary; else nullptr.
    TModule* GetDefaultStrongDictionary(const QString& section);
    // [section] dbv.morph.dct when a module has that id, else the first
    // morphology dictionary; nothing is written.
    TModule* GetDefaultMorphDictionary(const QString& section) const;

    // A module made while the program runs joins Modules (sorted again); its
    // id is indexed unless a module of that id is there already.
    TModule* AddModule(std::unique_ptr<TModule> module);
    // Opens the module file made while the program runs (a notes module, a
    // new dictionary) as the scan would and adds it. Raises when the file
    // cannot be opened or is no module of a known kind.
    TModule* AddModuleFile(const QString& path);
    // Takes the module out of Modules and hands it to the caller; nullptr,
    // with nothing changed, when it is not in Modules. Its id then finds the
    // next module of that id, if any.
    std::unique_ptr<TModule> RemoveModule(TModule* module);
    bool ContainsModule(const TModule* module) const;
    // Frees the module (which closes its file) and moves the file to the
    // desktop's trash; false when it could not be moved (or there is no
    // trash). The lists are not touched: take the module out first.
    static bool DeleteModuleFile(std::unique_ptr<TModule> module);
    // The abbreviation when no module has exactly it, else "abbreviation n"
    // with the smallest n from 1 that no module has.
    QString MakeUniqueAbbreviation(const QString& abbreviation) const;

    // In-memory dictionaries register themselves while they live; their
    // makers own them.
    void AddMemoryModule(TModule* module);
    void RemoveMemoryModule(TModule* module);
    const TModules& MemoryModules() const { return FMemoryModules; }

    // Writes "module.list": the ids of Modules, then of Templates; a
    // failure keeps the old file and is shown in a message box.
    void SaveModuleList() const;
    // The modules, or templates, whose ids "module.list" does not name;
    // nothing without that file (a first start) or with one that is empty
    // or damaged (a last line without its end, a NUL).
    TModules GetNewModules() const;
    TModules GetNewTemplates() const;

    static QString CacheFileName();
    static QString ModuleListFileName();
    static QString KnownModulesFileName();

private:
    // One cached section: the lines (name, value) in their order.
    using TCacheLines = std::vector<std::pair<QString, QString>>;

    void ReadCache();
    void WriteCache() const;
    void LoadModule(const QString& path);
    void SortModules();
    void IndexModule(TModule* module);
    void WriteKnownModulesList() const;
    TModules GetModulesNotInModuleList(const TModules& modules) const;

    std::vector<std::unique_ptr<TModule>> FModules;
    // Case-folded id → the first module of Modules loaded with that id.
    QHash<QString, TModule*> FModuleIndex;
    // The modules of Modules in the order they came.
    TModules FLoadOrder;
    std::vector<std::unique_ptr<TModule>> FTemplates;
    TModules FMemoryModules;
    std::vector<TFailedModule> FFailed;
    // The content of "module.cache.dat": full path → its lines.
    QHash<QString, TCacheLines> FCache;
};

// The program's module manager: made at start-up, freed at exit; none
// before and after.
TModuleManager* ModuleManager();
TModuleManager& CreateModuleManager();
void FreeModuleManager();

// The caption as the program's module manager tells it apart
// (`TModuleManager::DistinctCaption`); the caption itself without one.
QString DistinctModuleCaption(const TModule& module, const QString& caption, bool wholePath = false);
