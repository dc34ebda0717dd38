/*
 * Finds the module files on the disk, opens them, builds the matching objects and answers lookups
 * by id, path and kind. The constructor reads the cache and then loads the files; the destructor
 * writes the cache from what is loaded. FModules owns the modules in the order of their
 * abbreviations, FLoadOrder lists them as they came, and FModuleIndex leads from an id to the
 * first module that came with it, so a change must keep the three in step. Templates are owned
 * apart, and memory modules are only pointed to. One instance serves the program, from
 * CreateModuleManager to FreeModuleManager.
 */
#include "store/TModuleManager.h"

#include "foundation/base/FileIO.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntHashedStringList.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/VersionsDates.h"
#include "store/StartupServices.h"
#include "store/StoreSettings.h"
#include "store/TBibleModule.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TFileManager.h"
#include "store/TReadingPlan.h"
#include "store/UserFileRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

using SettingsSections::General;
// Marks values a module derived from its file, such as "_cache.embedded.fonts". Only these pass
// between the cache file and a module's config.
const QString CachePrefix = QStringLiteral("_cache.");
// Age and size together stamp a cache section; LoadModule drops the section when either differs
// from the file on the disk.
const QString CacheAgeKey = QStringLiteral("_cache.file.age");
const QString CacheSizeKey = QStringLiteral("_cache.file.size");
// The program version a module without "requires" asks for.
constexpr std::string_view DefaultRequires = "3.0.0.702";

// Holds the program's one manager. The static is made on the first call and stays empty until
// CreateModuleManager fills it.
std::unique_ptr<TModuleManager>& ModuleManagerInstance() {
    static std::unique_ptr<TModuleManager> instance;
    return instance;
}

// Module ids compare without regard to case.
QString IdKey(const QString& id) {
    return id.toCaseFolded();
}

// The id without its extension (the text after a last "." that follows
// every "\", "/" and ":"); none when it has no extension.
std::optional<QString> IdWithoutExtension(const QString& id) {
    // With "notes.ovm" the dot is at 5 and no separator exists (-1), which gives "notes". With
    // "a.b/c" the dot at 1 lies before the "/" at 3, so there is no extension.
    const qsizetype dot = id.lastIndexOf(u'.');
    const qsizetype separator =
        std::max({id.lastIndexOf(u'\\'), id.lastIndexOf(u'/'), id.lastIndexOf(u':')});
    if (dot < 0 || dot < separator)
        return std::nullopt;
    return id.left(dot);
}

// Letter case of ASCII letters ignored, every other character by its code.
int CompareAbbreviations(const QString& a, const QString& b) {
    // Adding 32 turns "A" (65) into "a" (97). Nothing depends on the system's language, so the
    // order of the modules is the same everywhere.
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(a[i].unicode());
        const char16_t y = fold(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first: "AB" and "abc" agree in two
    // characters, and 2 < 3 gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A cached integer; -1 when missing or not a number.
long long CachedNumber(const std::vector<std::pair<QString, QString>>& lines, const QString& key) {
    // The first line with that name decides, even when its value is no number. A file's age or
    // size would have to be -1 to match the result for a missing stamp.
    for (const auto& [name, value] : lines)
        if (SameTextAscii(name, key)) {
            bool ok = false;
            const long long number = value.trimmed().toLongLong(&ok);
            return ok ? number : -1;
        }
    return -1;
}

QString ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

QString YesNo(bool value) {
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace

QString ModuleKindName(TModuleKind kind) {
    // The order must follow the enumerators of TModuleKind, because the kind's number is the
    // index. A number outside 0 to 6 gives "Unknown".
    static const char* const names[] = {"Book",         "Dictionary", "Commentary", "Media",
                                        "Reading Plan", "Virtual",    "Unknown"};
    const int index = int(kind);
    return QLatin1String(index >= 0 && index <= 6 ? names[index] : names[6]);
}

bool ModuleMatchesKind(const TModule& module, TModuleKind kind) {
    return kind == TModuleKind::Any || module.GetModuleKind() == kind;
}

// Asks for the class, not the kind, so objects of classes derived from TDictionary pass as well.
bool IsDictionaryClass(const TModule& module) {
    return dynamic_cast<const TDictionary*>(&module) != nullptr;
}

// Takes over the connection and the config, both of which end up in the new object. The type is
// the number from the file; one that stands for no kind throws ERangeError.
std::unique_ptr<TModule> CreateModuleObject(int type, TSqlConnection connection, TModuleConfig config,
                                            const QString& path) {
    const std::optional<TModuleKind> kind = ModuleKindOfFileType(type);
    if (!kind)
        throw ERangeError(QStringLiteral("No module type: %1").arg(type));
    switch (*kind) {
    case TModuleKind::Dictionary:
        // The flag alone is not enough: without the strong_orig_word column in topics the file is
        // opened as a plain dictionary.
        if (config.Flag("strong") && sql_column_exists(connection.get(), "topics", "strong_orig_word"))
            return std::make_unique<TStrongDictionary>(std::move(connection), std::move(config), path);
        return std::make_unique<TDictionary>(std::move(connection), std::move(config), path);
    case TModuleKind::Commentary:
        return std::make_unique<TCommentary>(std::move(connection), std::move(config), path);
    case TModuleKind::Book:
        return std::make_unique<TBook>(std::move(connection), std::move(config), path);
    case TModuleKind::Media:
        return std::make_unique<TMedia>(std::move(connection), std::move(config), path);
    default:
        return std::make_unique<TReadingPlan>(std::move(connection), std::move(config), path);
    }
}

// ---- Creation and the scan ---------------------------------------------------

TModuleManager::TModuleManager() {
    // The cache comes first, because LoadModule looks into FCache for every file.
    ReadCache();
    LoadModules();
}

TModuleManager::~TModuleManager() {
    // Written at the end, so values that modules derived while the program ran are kept for the
    // next start.
    WriteCache();
}

QString TModuleManager::CacheFileName() {
    return GetCacheFolder() + QStringLiteral("module.cache.dat");
}

QString TModuleManager::ModuleListFileName() {
    return GetUserDataFolder() + QStringLiteral("module.list");
}

QString TModuleManager::KnownModulesFileName() {
    return GetCacheFolder() + QStringLiteral("known.modules.list");
}

// Fills FCache with one entry for each module path, which is the section name. A missing file
// leaves the cache empty, and the modules then derive their values again.
void TModuleManager::ReadCache() {
    FCache.clear();
    const QString fileName = CacheFileName();
    if (!QFileInfo::exists(fileName))
        return;
    try {
        TTntStringList lines;
        lines.LoadFromFile(fileName);
        // The ini object gets no file name; it only parses the lines handed to it.
        TTntMemIniFile ini{QString()};
        ini.SetStrings(lines);
        const TTntHashedStringList& sections = ini.Sections();
        for (int i = 0; i < sections.Count(); ++i) {
            const auto* section = static_cast<const TTntStringList*>(sections.Objects(i));
            TCacheLines values;
            for (int j = 0; section && j < section->Count(); ++j) {
                const QString& line = section->Strings(j);
                // The first "=" divides name and value, so a value may contain more of them:
                // "_cache.a=b=c" gives the name "_cache.a" and the value "b=c".
                const qsizetype eq = line.indexOf(u'=');
                const QString name = eq < 0 ? line : line.left(eq);
                // Only values a module derived from its file: nothing in
                // this file can stand for what the file itself says.
                if (name.startsWith(CachePrefix, Qt::CaseInsensitive))
                    values.emplace_back(name, eq < 0 ? QString() : line.mid(eq + 1));
            }
            // A section named twice: the last counts, as in any INI file.
            FCache.insert(sections.Strings(i), std::move(values));
        }
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Reading the module cache ") + fileName);
        // A cache read halfway is dropped as a whole.
        FCache.clear();
    }
}

// Covers the modules in FModules. Templates and files that failed to load get no section.
void TModuleManager::WriteCache() const {
    TTntStringList lines;
    try {
        for (const auto& module : FModules) {
            const QString& path = module->Path();
            lines.Add(u'[' + path + u']');
            // The stamp is taken now, not at loading, so a file the program itself changed in the
            // meantime still matches at the next start.
            lines.Add(CacheAgeKey + u'=' + QString::number(GetFileDosDateTime(path, true)));
            lines.Add(CacheSizeKey + u'=' + QString::number(GetFileSizeByName(path)));
            for (const auto& [name, value] : module->Config().Lines()) {
                const QString key = UTF8ToWide(name);
                // A config that came from the cache still carries its old stamps. Written again,
                // they would stand as a second pair in the section beside the fresh ones.
                if (key.startsWith(CachePrefix) && !SameTextAscii(key, CacheAgeKey) &&
                    !SameTextAscii(key, CacheSizeKey))
                    lines.Add(key + u'=' + UTF8ToWide(value));
            }
        }
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Collecting the module cache"));
    }
    try {
        lines.SaveToFile(CacheFileName(), TTntTextEncoding::Utf16LE);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Writing the module cache"));
    }
}

void TModuleManager::LoadModules() {
    QStringList files;
    TFileManager::GetFilesByExt(QStringLiteral(".ovm"), files);
    for (const QString& path : files) {
        // A path needs at least one character before ".ovm". The extension is compared in lower
        // case, so "X.OVM" is loaded too.
        if (path.size() < 5 || !path.right(4).toLower().endsWith(QLatin1String(".ovm")))
            continue;
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile())
            continue;
        LoadModule(path);
    }
    // Sorted once after the last file instead of after each one, as LoadModule only appends.
    SortModules();
    try {
        // A failure here is only logged: the list is an extra, and the modules are already loaded.
        WriteKnownModulesList();
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Writing ") + KnownModulesFileName());
    }
}

// Takes one file from the disk to a finished object. It ends in one of four ways: among the
// modules, among the templates, left out without an error entry, or noted in FFailed because
// something threw.
void TModuleManager::LoadModule(const QString& path) {
    std::vector<TModuleConfig::TLine> lines;
    if (const auto cached = FCache.find(path); cached != FCache.end()) {
        // A stamp that is missing reads as -1 and so counts as changed. The file's values are then
        // derived anew.
        if (CachedNumber(*cached, CacheAgeKey) != GetFileDosDateTime(path, true) ||
            CachedNumber(*cached, CacheSizeKey) != GetFileSizeByName(path)) {
            FCache.erase(cached);
        } else {
            for (const auto& [name, value] : *cached)
                lines.emplace_back(WideToUTF8(name), WideToUTF8(value));
        }
    }

    IStartupServices* services = GetStartupServices();
    try {
        TSqlConnection db = sql_open(path);
        TModuleConfig stored = ReadModuleConfig(db.get());
        // The user's own notes are written by the program: checked before
        // anything is.
        if (stored.Flag("user")) {
            // The check takes over the connection and may hand back one to another file, so db
            // and, after a replacement, the config must be taken from its result.
            TCheckedUserFile checked = CheckUserFile(std::move(db), path);
            if (!checked.Connection)
                return; // set aside: nothing in it could be read
            db = std::move(checked.Connection);
            if (checked.Replaced) {
                // Cached values belong to the file that was set aside.
                lines.clear();
                stored = ReadModuleConfig(db.get());
            }
        }
        // The cached lines join the file's own, so a module finds its derived values in the same
        // config as the rest.
        lines.insert(lines.end(), stored.Lines().begin(), stored.Lines().end());
        TModuleConfig config(std::move(lines));

        std::string required = config.Value("requires");
        if (required.empty())
            required = DefaultRequires;
        // Decided before the type is looked at, so a file made for a newer program is reported
        // even when its type is unknown here.
        const bool needsNewer = GlobalUtils::IsNewerThanProgram(required);
        int type = 0;
        // Types 1 to 5 are modules. A missing type, text that is no number, or a number such as 6
        // leaves the file out without an error.
        if (needsNewer || !TryStrToInt(config.Value("type"), type) || type < 1 || type > 5) {
            // Side tables share the extension and say so by their type.
            if (needsNewer && services)
                services->ReportProblem(TStartupProblem::ModuleRequiresNewer,
                                        FormatMessage(GetMessageText("rc_bookview_requiresnewer"), {path}));
            return;
        }

        std::unique_ptr<TModule> module = CreateModuleObject(type, std::move(db), std::move(config), path);
        // A reading plan can pass as a dictionary by its class, so it is excluded by name; its
        // word index is not built here.
        if (IsDictionaryClass(*module) && !dynamic_cast<const TReadingPlan*>(module.get()) &&
            module->WordIndexOutdated()) {
            if (services) {
                // Progress is shown before the work begins, because building the index may take a
                // while. Without startup services the index is built all the same.
                services->AddProgress(2);
                services->SetStatusText(
                    FormatMessage(GetMessageText("rc_bookview_buildwordindex"), {module->Abbreviation()}));
            }
            module->BuildWordIndex();
        }

        // Templates stay out of FModules, the load order and the index, so FindModule does not
        // return them; Templates() does.
        const auto* plan = dynamic_cast<const TReadingPlan*>(module.get());
        if (plan && plan->IsTemplate()) {
            FTemplates.push_back(std::move(module));
        } else {
            // The raw pointer is handed out before the move, after which the local variable is
            // empty.
            IndexModule(module.get());
            FLoadOrder.push_back(module.get());
            FModules.push_back(std::move(module));
        }
    } catch (const std::exception& e) {
        // One file that cannot be opened does not stop the scan. Its path and the error text are
        // kept for the caller to show.
        FFailed.push_back({path, ErrorText(e)});
    }
}

// The first module to come under an id keeps it; a later one with the same id is held but not
// indexed. RemoveModule relies on this when it goes through the load order again.
void TModuleManager::IndexModule(TModule* module) {
    const QString key = IdKey(module->Id());
    if (!FModuleIndex.contains(key))
        FModuleIndex.insert(key, module);
}

// Stable, so modules with equal abbreviations keep the order they had. FLoadOrder is deliberately
// not sorted along with them.
void TModuleManager::SortModules() {
    std::stable_sort(FModules.begin(), FModules.end(), [](const auto& a, const auto& b) {
        return CompareAbbreviations(a->Abbreviation(), b->Abbreviation()) < 0;
    });
}

void TModuleManager::WriteKnownModulesList() const {
    // Written only when the setting asks for it.
    if (!Config::Read(StoreSettings::kKnownModulesList))
        return;
    TTntStringList out;
    out.Add(QStringLiteral("abbrev,title,path,id,user,vermajor,verminor,compressed,contenttype,descr,r2l,author"));
    for (const auto& module : FModules) {
        // Each row must add its values in the order of the twelve names in the heading line.
        TTntStringList row;
        row.Add(module->Abbreviation());
        row.Add(module->Title());
        row.Add(module->Path());
        row.Add(module->Id());
        row.Add(YesNo(module->GetIsUserModule()));
        row.Add(QString::number(module->Config().Integer("version.major", 0)));
        row.Add(QString::number(module->Config().Integer("version.minor", 0)));
        row.Add(YesNo(module->IsCompressed()));
        row.Add(UTF8ToWide(module->ContentType()));
        row.Add(module->Description());
        row.Add(YesNo(module->Config().Flag("r2l")));
        row.Add(module->GetAuthor());
        out.Add(row.CommaText());
    }
    out.SaveToFile(KnownModulesFileName(), TTntTextEncoding::Utf16LE);
}

// ---- Lookups -----------------------------------------------------------------

TModule* TModuleManager::GetModule(int index) const {
    if (index < 0 || index >= GetCount())
        throw ERangeError();
    return FModules[size_t(index)].get();
}

// A snapshot of plain pointers. The manager still owns the modules, so an entry is valid only as
// long as its module lives.
TModules TModuleManager::Modules() const {
    TModules modules;
    modules.reserve(FModules.size());
    for (const auto& module : FModules)
        modules.push_back(module.get());
    return modules;
}

// Gives the text that tells a module from others with the same caption, or nothing when the
// caption is unique. For two modules called "Notes" in n1.ovm and n2.ovm it is the file name; when
// both files are called n.ovm in different folders it is the whole path.
QString TModuleManager::NamesakeHint(const TModule& module, bool wholePath) const {
    const QString caption = module.GetCaption();
    const QString fileName = QFileInfo(module.Path()).fileName();
    bool namesake = false;
    for (const auto& other : FModules) {
        if (other.get() == &module || other->GetCaption().compare(caption, Qt::CaseInsensitive) != 0)
            continue;
        namesake = true;
        // One namesake with an equal file name is enough to need the path. The loop goes on, but
        // the flag is not taken back.
        if (QFileInfo(other->Path()).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            wholePath = true;
    }
    if (!namesake)
        return {};
    return wholePath ? QDir::toNativeSeparators(module.Path()) : fileName;
}

// The caption may be another text than the module's own, which alone decides about the hint:
// "Notes" becomes "Notes (n1.ovm)".
QString TModuleManager::DistinctCaption(const TModule& module, const QString& caption, bool wholePath) const {
    const QString hint = NamesakeHint(module, wholePath);
    return hint.isEmpty() ? caption : caption + QStringLiteral(" (") + hint + u')';
}

TModules TModuleManager::Templates() const {
    TModules templates;
    templates.reserve(FTemplates.size());
    for (const auto& plan : FTemplates)
        templates.push_back(plan.get());
    return templates;
}

QString TModuleManager::FailedModulePathsText() const {
    QStringList paths;
    for (const TFailedModule& failed : FFailed)
        paths.append(failed.Path);
    // "|" cannot occur in a Windows file name, so the paths can be split again.
    return paths.join(u'|');
}

// Looks in three steps: memory modules if asked for, then the index by full id, and last the ids
// without their extension. An exact id therefore wins over a shortened one.
TModule* TModuleManager::FindModule(const QString& id, TModuleKind kind, bool includeMemory) const {
    if (includeMemory)
        for (TModule* module : FMemoryModules)
            if (module->Id().compare(id, Qt::CaseInsensitive) == 0 && ModuleMatchesKind(*module, kind))
                return module;
    if (TModule* module = FModuleIndex.value(IdKey(id)))
        return module;
    // Lets an id given without extension find its module: "abc" matches a module with the id
    // "abc.x". When several match, the first in sorted order is taken.
    for (const auto& module : FModules) {
        const std::optional<QString> stem = IdWithoutExtension(module->Id());
        if (stem && stem->compare(id, Qt::CaseInsensitive) == 0 && ModuleMatchesKind(*module, kind))
            return module.get();
    }
    return nullptr;
}

// Compares exactly, so the path must be spelled as the module holds it.
TModule* TModuleManager::FindModuleByFileName(const QString& path) const {
    for (const auto& module : FModules)
        if (module->Path() == path)
            return module.get();
    return nullptr;
}

// An empty list means every module of the kind, in sorted order. Otherwise the result follows the
// order of the ids; unknown ones are skipped and one named twice appears twice, so a list of
// unknown ids gives nothing rather than everything.
TModules TModuleManager::GetModulesByIdList(const QString& ids, TModuleKind kind, QChar separator) const {
    TModules modules;
    if (ids.isEmpty()) {
        for (const auto& module : FModules)
            if (ModuleMatchesKind(*module, kind))
                modules.push_back(module.get());
        return modules;
    }
    TTntStringList items;
    if (separator == u',')
        items.SetCommaText(ids);
    else
        GlobalUtils::SplitStringW(ids, separator.unicode(), items);
    for (int i = 0; i < items.Count(); ++i)
        if (TModule* module = FindModule(items[i], kind, false))
            modules.push_back(module);
    return modules;
}

TModules TModuleManager::GetVerseSyncModules() const {
    TModules modules;
    for (const auto& module : FModules)
        if (module->IsVerseBound())
            modules.push_back(module.get());
    return modules;
}

// The user's choice for the section comes first. Without one that can be found, the modules are
// searched for a Strong's dictionary, with one that knows both Greek and Hebrew numbers preferred.
TModule* TModuleManager::GetDefaultStrongDictionary(const QString& section) {
    const QString settingsSection = section.isEmpty() ? QString(General) : section;
    const QString chosen = Config::Read(StoreSettings::kViewStrongsDictionary.For(settingsSection));
    if (TModule* module = FindModule(chosen, TModuleKind::Any, false))
        return module;
    TModule* first = nullptr;
    for (const auto& module : FModules) {
        if (!IsDictionaryClass(*module) || !module->IsStrongDictionary())
            continue;
        // Remembered as the fallback, so a dictionary for one language is still better than none.
        if (!first)
            first = module.get();
        try {
            bool partial = false;
            // "g1" and "h1" are the first Greek and Hebrew numbers; a word index that finds both
            // covers the two languages.
            if (module->SearchWordIndex(QStringLiteral("g1"), partial) != 0 &&
                module->SearchWordIndex(QStringLiteral("h1"), partial) != 0) {
                // Saved under the general section, so the search need not be repeated for it. The
                // fallback below is not saved, and a fuller dictionary added later can still win.
                Config::Write(StoreSettings::kViewStrongsDictionary.For(General), module->Id());
                return module.get();
            }
        } catch (const Exception&) {
            // A dictionary that fails the probe is passed over, and the search goes on with the
            // next.
            DebugLogCaught(QStringLiteral("Probing the Strong's dictionary \"") + module->Title() + u'"');
        }
    }
    return first;
}

TModule* TModuleManager::GetDefaultMorphDictionary(const QString& section) const {
    const QString settingsSection = section.isEmpty() ? QString(General) : section;
    const QString chosen = Config::Read(StoreSettings::kViewMorphDictionary.For(settingsSection));
    if (TModule* module = FindModule(chosen, TModuleKind::Any, false))
        return module;
    // Takes the first morphology dictionary in sorted order; unlike the Strong's search, it probes
    // nothing and saves nothing.
    for (const auto& module : FModules)
        if (IsDictionaryClass(*module) && module->IsMorphDictionary())
            return module.get();
    return nullptr;
}

// ---- Changes -----------------------------------------------------------------

TModule* TModuleManager::AddModule(std::unique_ptr<TModule> module) {
    // The pointer is taken before the move. It stays valid through the sort, which moves the
    // owners and not the modules.
    TModule* added = module.get();
    if (!added)
        return nullptr;
    FModules.push_back(std::move(module));
    FLoadOrder.push_back(added);
    SortModules();
    IndexModule(added);
    return added;
}

// Adds a single file while the program runs. Unlike in LoadModule, errors go to the caller as
// exceptions and are not noted in FFailed.
TModule* TModuleManager::AddModuleFile(const QString& path) {
    TSqlConnection db = sql_open(path);
    TModuleConfig config = ReadModuleConfig(db.get());
    int type = 0;
    if (!TryStrToInt(config.Value("type"), type) || type < 1 || type > 5)
        throw EFileError(QStringLiteral("\"%1\" is not a module file").arg(path));
    return AddModule(CreateModuleObject(type, std::move(db), std::move(config), path));
}

// Gives the module back to the caller, who decides whether it is destroyed or its file deleted. A
// module that is not held gives null and changes nothing.
std::unique_ptr<TModule> TModuleManager::RemoveModule(TModule* module) {
    const auto it = std::find_if(FModules.begin(), FModules.end(),
                                 [&](const auto& held) { return held.get() == module; });
    if (it == FModules.end())
        return nullptr;
    std::unique_ptr<TModule> removed = std::move(*it);
    FModules.erase(it);
    // Must come before the index is filled again, or the removed module would be entered once
    // more.
    std::erase(FLoadOrder, module);
    // Index entries are made under the id a module had when it came (it may
    // have been given another since); a twin of its id takes its place.
    for (auto entry = FModuleIndex.begin(); entry != FModuleIndex.end();)
        entry = entry.value() == module ? FModuleIndex.erase(entry) : std::next(entry);
    // Modules already indexed keep their entries, as IndexModule does not overwrite. If two
    // modules came as "Abc" and "abc" and the first goes, the second now gets the key "abc".
    for (TModule* other : FLoadOrder)
        IndexModule(other);
    return removed;
}

// Compares addresses only and does not look into the module, so it can be asked about a pointer
// whose module may be gone.
bool TModuleManager::ContainsModule(const TModule* module) const {
    return std::any_of(FModules.begin(), FModules.end(), [&](const auto& held) { return held.get() == module; });
}

// Takes the module itself, so it must have left the manager through RemoveModule first. The file
// goes to the trash and is not erased for good.
bool TModuleManager::DeleteModuleFile(std::unique_ptr<TModule> module) {
    if (!module)
        return false;
    const QString path = module->Path();
    // Destroying the module closes its database; Windows does not move a file that is still open
    // that way. The path was copied before, since it goes with the module.
    module.reset();
    return QFile::moveToTrash(path);
}

// With "NT" and "NT 1" taken, the result is "NT 2". Letter case counts here, and templates are not
// considered.
QString TModuleManager::MakeUniqueAbbreviation(const QString& abbreviation) const {
    const auto used = [&](const QString& candidate) {
        return std::any_of(FModules.begin(), FModules.end(),
                           [&](const auto& module) { return module->Abbreviation() == candidate; });
    };
    if (!used(abbreviation))
        return abbreviation;
    for (int n = 1;; ++n) {
        const QString candidate = abbreviation + u' ' + QString::number(n);
        if (!used(candidate))
            return candidate;
    }
}

// The manager does not own these modules. Whoever adds one must take it out with
// RemoveMemoryModule before destroying it, or FindModule would follow a dangling pointer.
void TModuleManager::AddMemoryModule(TModule* module) {
    if (module && !ModuleInArray(module, FMemoryModules))
        FMemoryModules.push_back(module);
}

void TModuleManager::RemoveMemoryModule(TModule* module) {
    std::erase(FMemoryModules, module);
}

// ---- Module list -------------------------------------------------------------

void TModuleManager::SaveModuleList() const {
    TTntStringList ids;
    for (const auto& module : FModules)
        ids.Add(module->Id());
    // Templates go into the same list, because GetNewTemplates compares against it as well.
    for (const auto& plan : FTemplates)
        ids.Add(plan->Id());
    try {
        // Replaced whole or not at all.
        ids.SaveToFile(ModuleListFileName(), TTntTextEncoding::Utf16LE);
    } catch (const std::exception& e) {
        // The list as it was stays; the user learns why the new one is not
        // there (a full disk, say).
        DebugLogCaught(QStringLiteral("Writing ") + ModuleListFileName());
        // This one is shown, not just logged, since the user would otherwise meet the same modules
        // as new again.
        ShowMessageBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
    }
}

namespace {

// The list as the program writes it: every line ended. An empty file, a
// last line cut short or a NUL in it is a damaged list.
std::optional<QString> ReadModuleList(const QString& fileName) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Reading ") + fileName);
        return std::nullopt;
    }
    const QString text = DecodeTextFileBytes(bytes, CP_ACP);
    // The bytes are tested apart from the text: a file without bytes is damaged, while one whose
    // bytes decode to no text passes as a list without modules.
    if (bytes.empty() || text.contains(QChar(0)) || (!text.isEmpty() && !text.endsWith(u'\n'))) {
        DebugLog(fileName + QStringLiteral(" is damaged: no module is taken as new"));
        return std::nullopt;
    }
    return text;
}

} // namespace

// Without a list file nothing counts as new, so a first start does not announce every module.
TModules TModuleManager::GetModulesNotInModuleList(const TModules& modules) const {
    const QString fileName = ModuleListFileName();
    if (!QFileInfo::exists(fileName))
        return {};
    // A list that cannot be trusted names nothing: the modules on the disk
    // are what is installed, none of them new.
    const std::optional<QString> text = ReadModuleList(fileName);
    if (!text)
        return {};
    TTntStringList known;
    known.SetText(*text);
    // The case rule is set before the sort, so that the order Find searches in already follows it;
    // ids that differ only in case count as known.
    known.SetCaseSensitive(false);
    known.SetSorted(true);
    TModules fresh;
    for (TModule* module : modules) {
        int index = 0;
        if (!known.Find(module->Id(), index))
            fresh.push_back(module);
    }
    return fresh;
}

// Has to be asked before SaveModuleList, which makes everything loaded a known module.
TModules TModuleManager::GetNewModules() const {
    return GetModulesNotInModuleList(Modules());
}

TModules TModuleManager::GetNewTemplates() const {
    return GetModulesNotInModuleList(Templates());
}

// ---- The program's instance --------------------------------------------------

TModuleManager* ModuleManager() {
    // Null before CreateModuleManager and after FreeModuleManager, so callers outside that span
    // must test it.
    return ModuleManagerInstance().get();
}

// The constructor runs the whole scan, and the instance is set only when it is done; code called
// during the scan still gets null from ModuleManager. Further calls return the existing manager.
TModuleManager& CreateModuleManager() {
    auto& instance = ModuleManagerInstance();
    if (!instance)
        instance = std::make_unique<TModuleManager>();
    return *instance;
}

// Destroys the modules too, so pointers obtained from the manager end here. The cache is written
// on the way.
void FreeModuleManager() {
    ModuleManagerInstance().reset();
}

// Works without a manager as well; the caption then comes back unchanged.
QString DistinctModuleCaption(const TModule& module, const QString& caption, bool wholePath) {
    const TModuleManager* manager = ModuleManager();
    return manager ? manager->DistinctCaption(module, caption, wholePath) : caption;
}
