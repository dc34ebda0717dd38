/*
 * Finds the program's files on disk and keeps them, with the state of the registered fonts, in one
 * set of lists shared by the whole process. Initialize empties the lists, walks the roots into the
 * known list, restores the owner's write permission on modules, and only then moves the modules in
 * unwritable folders to the disabled list. Lookups read the known list as it stands and do not
 * look at the disk again. Fonts have a registrar id and a count of holders for each path, which
 * InstallFont and RemoveFont keep in step. Operations that need several of these lists take the
 * recursive lock and may call each other while holding it.
 */
#include "store/TFileManager.h"

#include "foundation/base/FileIO.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/PendingInstalls.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/FontRegistry.h"
#include "foundation/system/XdgFolders.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "store/StartupServices.h"
#include "store/StoreSettings.h"
#include "store/TBibleModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

// The extensions the scan takes, with their dot, in lower case.
const QString TakenExtensions[] = {
    QStringLiteral(".ovm"), QStringLiteral(".skn"), QStringLiteral(".dic"), QStringLiteral(".ttf"),
    QStringLiteral(".fon"), QStringLiteral(".ttc"), QStringLiteral(".ont"), QStringLiteral(".ot"),
    QStringLiteral(".nt"),
};

// Sorted, case-sensitive as Linux paths are, duplicates ignored.
void MakePathList(TTntStringList& list, bool ownsObjects) {
    list.Clear();
    // Both the rule for duplicates and the Find calls further down lean on the sorted order, so
    // the list must stay sorted for as long as it is in use.
    list.SetSorted(true);
    list.SetCaseSensitive(true);
    list.SetDuplicates(TDuplicates::dupIgnore);
    list.SetOwnsObjects(ownsObjects);
}

// The state behind all the static methods. The known list owns the TFileInfoCache objects attached
// to its paths, so they go with their entries; the roots and the disabled files are paths alone.
struct Registry {
    Registry() {
        MakePathList(known, true);
        MakePathList(roots, false);
        MakePathList(disabled, false);
    }

    // Guards every list below; recursive because operations call each other.
    std::recursive_mutex lock;
    TTntStringListWin9x known;
    TTntStringListWin9x roots;
    TTntStringListWin9x disabled;
    // The paths UnregisterFonts will take back. A font installed without "remember" has its id in
    // fontIds but does not stand here.
    QStringList registeredFonts;
    std::map<QString, int> fontIds; // every font registered here, by path
    // How many installs hold each font in the cache folder: modules whose
    // fonts have one file name share its registration, which goes with the
    // last of them.
    std::map<QString, int> fontHolders;
};

// Built at the first call, which C++ runs once even when two threads arrive together.
Registry& State() {
    static Registry registry;
    return registry;
}

// The extension of a path's file name with its dot, in lower case; empty
// when the name has no dot.
QString ExtensionOf(const QString& path) {
    // Only the last dot of the file name counts: "/m/Notes.xrefs.OVM" gives ".ovm", and a dot in a
    // folder name is not seen.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// One folder written in different ways must give one root: "/a//b/" and "/a/b" both become
// "/a/b/". The test for the slash keeps "/" itself from being doubled.
QString AsFolder(const QString& path) {
    QString folder = QDir::cleanPath(path);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool IsTakenFile(const QString& path) {
    const QString extension = ExtensionOf(path);
    for (const QString& taken : TakenExtensions)
        if (extension == taken)
            return true;
    return false;
}

bool IsSkippedFolder(const QString& name) {
    return name.compare(QLatin1String("Templates"), Qt::CaseInsensitive) == 0 || name.startsWith(u'-') ||
           name.startsWith(u'.');
}

// The caller takes over the new object; ScanFolder passes it on to the known list.
TFileInfoCache* InfoOf(const QFileInfo& entry) {
    auto* info = new TFileInfoCache;
    info->Time = GetFileDosDateTime(entry, true);
    const uint64_t size = uint64_t(entry.size());
    // The size is split into two halves that TFileInfoCache::Size joins again: 4294967298 bytes
    // are kept as SizeLow 2 and SizeHigh 1.
    info->SizeLow = uint32_t(size & 0xFFFFFFFFu);
    info->SizeHigh = uint32_t(size >> 32);
    // The owner's bit alone comes from the listing; permissions() would ask
    // the system three more times per file.
    if (!entry.permission(QFileDevice::WriteOwner))
        info->Attributes |= TFileInfoCache::faReadOnly;
    return info;
}

// Walks the folder and its sub-folders into the known files. visited holds
// the real paths of the folders walked in this run.
void ScanFolder(const QString& folder, std::set<QString>& visited) {
    const QFileInfo self(folder);
    // The real path serves the visited test alone; files are stored under the path by which they
    // were reached. It is empty for a folder that does not exist. The insert comes last in the
    // condition, so only folders that are really walked are noted, and a link leading back to one
    // of them ends there.
    const QString real = self.canonicalFilePath();
    if (real.isEmpty() || !self.isDir() || !visited.insert(real).second)
        return;
    const QDir dir(folder);
    // Hidden entries are listed too, and System brings in broken links; isFile drops those below,
    // while folders beginning with a dot are dropped by IsSkippedFolder. A hidden file with a
    // taken extension is kept.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!IsSkippedFolder(entry.fileName()))
                ScanFolder(entry.filePath(), visited);
        } else if (entry.isFile() && IsTakenFile(entry.fileName())) {
            // A path already known keeps its first entry. Looking it up first also spares making
            // an info object that the list has no place for.
            int at = 0;
            if (!State().known.Find(entry.filePath(), at))
                State().known.AddObject(entry.filePath(), InfoOf(entry));
        }
    }
}

// The folders walked in a run start with the installer's staging folders:
// files waiting there for the next start are no modules yet.
std::set<QString> StartVisited() {
    std::set<QString> visited;
    const QString staging = QFileInfo(InstallStagingFolder()).canonicalFilePath();
    if (!staging.isEmpty())
        visited.insert(staging);
    return visited;
}

// The folder is noted as a root even when the walk adds nothing, for example because an earlier
// root already contained it.
void AddRoot(const QString& folder, std::set<QString>& visited) {
    if (folder.isEmpty())
        return;
    State().roots.Add(AsFolder(folder));
    ScanFolder(folder, visited);
}

// A ";" list of folders from the settings: a relative item lies in the
// program folder; items naming no folder are skipped. Any error abandons
// the rest of the list.
void ScanPathList(const Config::TString& setting, std::set<QString>& visited) {
    try {
        TTntStringList items;
        GlobalUtils::SplitStringW(Config::Read(setting), u';', items);
        for (int i = 0; i < items.Count(); ++i) {
            // Example: "/data/mods; extra;;" gives "/data/mods" and the folder "extra" under the
            // program folder, and the blank items are passed over.
            const QString item = TrimBlanksW(items[i]);
            if (item.isEmpty())
                continue;
            const QString folder = item.startsWith(u'/') ? item : ProgramFolder() + item;
            if (QFileInfo(folder).isDir())
                AddRoot(folder, visited);
        }
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Folders of ") + setting.Key() + QStringLiteral(" not all scanned"));
    }
}

// One visited set serves all the roots of a run, so a folder lying inside an earlier root is not
// walked a second time, whichever path leads to it.
void ScanAllRoots() {
    std::set<QString> visited = StartVisited();
    const QString program = ProgramFolder();
    // The program folder is walked in any case, but it is named as a search root only in a
    // portable copy.
    if (IsPortable())
        State().roots.Add(AsFolder(program));
    ScanFolder(program, visited);
    // A portable copy leaves the user's folders alone unless the setting asks for them. The
    // folders named in the settings, scanned last, are taken either way.
    if (!IsPortable() || Config::Read(StoreSettings::kUseAllModsInCompactMode)) {
        AddRoot(GetUserDataFolder(), visited);
        const QString roaming = Xdg::ConfigHome(), common = Xdg::DataHome();
        if (!roaming.isEmpty())
            AddRoot(roaming + QLatin1String("Orvanto/"), visited);
        if (!common.isEmpty())
            AddRoot(common + QLatin1String("Orvanto/"), visited);
    }
    for (const Config::TString* setting : {&StoreSettings::kVolumeRootPaths, &StoreSettings::kModuleRootPaths,
                                           &StoreSettings::kUserFilePaths, &StoreSettings::kExtraPaths})
        ScanPathList(*setting, visited);
}

// The known modules in folders that cannot be written become disabled; the
// user hears of the ones not disabled at the previous start.
void DisableReadOnlyModules() {
    Registry& r = State();
    if (r.known.IsEmpty())
        return;
    // Walked backwards, because Delete moves the entries behind i down by one and a forward loop
    // would step over the next file.
    for (int i = r.known.Count() - 1; i >= 0; --i) {
        const QString path = r.known[i];
        if (ExtensionOf(path) == QLatin1String(".ovm") && GlobalUtils::IsFolderReadOnly(path)) {
            r.disabled.Add(path);
            r.known.Delete(i);
        }
    }

    // Read before the Write below replaces the value, as the comparison needs the list of the
    // previous start.
    const QStringList previous =
        Config::Read(StoreSettings::kDisabledModules).split(u'|', Qt::SkipEmptyParts);
    QStringList current;
    bool someNew = false;
    for (int i = 0; i < r.disabled.Count(); ++i) {
        current.append(r.disabled[i]);
        someNew = someNew || !previous.contains(r.disabled[i]);
    }
    // Written even when the list is empty now. A module that became usable is thereby forgotten
    // and will be reported again if it is disabled at a later start.
    Config::Write(StoreSettings::kDisabledModules, current.join(u'|'));
    if (!someNew)
        return;

    constexpr int Listed = 6;
    QString list;
    // One new module is enough for a report, which then names old and new ones alike. With eight
    // disabled modules the text shows the first six and one line saying that there are more.
    for (int i = 0; i < current.size() && i < Listed; ++i)
        list += QStringLiteral("  - ") + current[i] + u'\n';
    if (current.size() > Listed)
        list += GetMessageText("rc_dis_mod_morexist") + u'\n';
    QString folder = GetCommonDataFolder();
    if (folder.endsWith(u'/'))
        folder.chop(1);
    if (IStartupServices* services = GetStartupServices())
        services->ReportProblem(TStartupProblem::ModulesDisabled,
                                FormatMessage(GetMessageText("rc_dis_mod_warn"), {list, folder}));
}

// Registers the font file through the program's font registrar; -1 when it
// gives no font or no registrar is installed.
int RegisterFontFile(const QString& path) {
    IFontRegistrar* registrar = GetFontRegistrar();
    if (!registrar)
        return -1;
    const int id = registrar->AddFont(path);
    // Only an id of 0 or more is kept, so every entry in fontIds is a registration that
    // UnregisterFontFile can hand back.
    if (id >= 0)
        State().fontIds[path] = id;
    return id;
}

void UnregisterFontFile(const QString& path) {
    Registry& r = State();
    const auto it = r.fontIds.find(path);
    if (it == r.fontIds.end())
        return;
    if (IFontRegistrar* registrar = GetFontRegistrar())
        registrar->RemoveFont(it->second);
    // The entry goes even when no registrar is installed any more, so the path counts as
    // unregistered from here on.
    r.fontIds.erase(it);
}

} // namespace

void TFileManager::Initialize() {
    Finalize();
    {
        // The lock covers this block alone; the settings and cache problems below are reported
        // after it is released.
        std::lock_guard guard(State().lock);
        StartStopwatch();
        ScanAllRoots();
        // Must run before DisableReadOnlyModules, which takes entries out of the known list: this
        // step goes through that list and would no longer reach them.
        ClearReadOnlyModules();
        DisableReadOnlyModules();
        ShowStopwatchOnCapsShift(QStringLiteral("LoadKnownFilenames"));
    }
    // Said before the Bibles are opened, whose indexes go to the cache; the
    // settings problem with it, the first moment the user can be told.
    IStartupServices* services = GetStartupServices();
    const QString settingsProblem = SettingsFileProblem();
    if (!settingsProblem.isEmpty() && services)
        services->ReportProblem(TStartupProblem::SettingsNotRead, settingsProblem);
    const QString cacheProblem = CacheFolderProblem();
    if (!cacheProblem.isEmpty() && services)
        services->ReportProblem(TStartupProblem::CacheNotWritable, cacheProblem);
}

// The registrar ids and the holder counts stay as they are, so a module that closes later can
// still give back its font through RemoveFont.
void TFileManager::Finalize() {
    Registry& r = State();
    std::lock_guard guard(r.lock);
    r.known.Clear();
    r.roots.Clear();
    r.disabled.Clear();
    r.registeredFonts.clear();
}

const TTntStringList& TFileManager::GetKnownFiles() {
    return State().known;
}

const TTntStringList& TFileManager::GetSearchRoots() {
    return State().roots;
}

const TTntStringList& TFileManager::GetDisabledFiles() {
    return State().disabled;
}

QStringList TFileManager::GetRegisteredFonts() {
    std::lock_guard guard(State().lock);
    return State().registeredFonts;
}

void TFileManager::GetBibleFiles(QStringList& list) {
    Registry& r = State();
    std::lock_guard guard(r.lock);
    for (int i = 0; i < r.known.Count(); ++i)
        if (IsBibleFileExt(ExtensionOf(r.known[i])))
            list.append(r.known[i]);
}

bool TFileManager::GetFileInfo(const QString& path, int64_t& size, int32_t& localDosTime) {
    Registry& r = State();
    std::lock_guard guard(r.lock);
    int at = 0;
    if (!r.known.Find(path, at))
        return false;
    // A file added by AddKnownFile has no TFileInfoCache. It is answered like an unknown path,
    // with false and both outputs left untouched.
    const auto* info = dynamic_cast<const TFileInfoCache*>(r.known.Objects(at));
    if (!info)
        return false;
    size = info->Size();
    localDosTime = info->Time;
    return true;
}

void TFileManager::GetFilesByExt(const QString& extension, QStringList& list) {
    Registry& r = State();
    std::lock_guard guard(r.lock);
    // The end of the path is compared, not its extension, so ".ovm" also takes the files ending in
    // ".xrefs.ovm". The extension must come in lower case, since only the path's side is
    // converted.
    for (int i = 0; i < r.known.Count(); ++i)
        if (r.known[i].size() >= extension.size() && r.known[i].right(extension.size()).toLower() == extension)
            list.append(r.known[i]);
}

QString TFileManager::FindFileByName(const QString& fileName) {
    Registry& r = State();
    std::lock_guard guard(r.lock);
    // When several folders hold a file of this name, the one whose full path sorts first is
    // answered.
    for (int i = 0; i < r.known.Count(); ++i)
        if (QFileInfo(r.known[i]).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            return r.known[i];
    return QString();
}

// Starts with a fresh visited set, so a folder walked earlier is read again and new files in it
// are found; files already known keep their entry. Nothing is checked here for disabling.
void TFileManager::AddFolder(const QString& folder) {
    std::lock_guard guard(State().lock);
    std::set<QString> visited = StartVisited();
    ScanFolder(folder, visited);
}

void TFileManager::AddKnownFile(const QString& path) {
    std::lock_guard guard(State().lock);
    State().known.Add(path);
}

bool TFileManager::IsBibleFileExt(const QString& extension) {
    const QString e = extension.toLower();
    return e == QLatin1String(".ont") || e == QLatin1String(".ot") || e == QLatin1String(".nt");
}

bool TFileManager::IsFontFileExt(const QString& extension) {
    const QString e = extension.toLower();
    return e == QLatin1String(".ttf") || e == QLatin1String(".ttc") || e == QLatin1String(".fon");
}

bool TFileManager::IsSpellDictFileExt(const QString& extension) {
    const QString e = extension.toLower();
    return e == QLatin1String(".dic") || e == QLatin1String(".aff");
}

bool TFileManager::IsModuleFile(const QString& path) {
    const QString extension = ExtensionOf(path);
    return extension == QLatin1String(".ovm") || IsBibleFileExt(extension);
}

void TFileManager::RegisterKnownFonts() {
    Registry& r = State();
    std::lock_guard guard(r.lock);
    for (const char* extension : {".ttf", ".ttc", ".fon"}) {
        QStringList files;
        // GetFilesByExt takes the lock a second time on this thread, which is why the mutex is
        // recursive.
        GetFilesByExt(QString::fromLatin1(extension), files);
        for (const QString& path : files)
            if (!r.registeredFonts.contains(path) && RegisterFontFile(path) >= 0)
                r.registeredFonts.append(path);
    }
}

void TFileManager::UnregisterFonts() {
    Registry& r = State();
    std::lock_guard guard(r.lock);
    for (const QString& path : r.registeredFonts) {
        UnregisterFontFile(path);
        // With the count gone too, a RemoveFont that a module sends later finds nothing left to
        // undo.
        r.fontHolders.erase(path);
    }
    r.registeredFonts.clear();
}

// "Greek.ttf" passes; "../x.ttf", "a/b.ttf" and "font.exe" do not. The null character is refused
// because a system call would take the name to end there.
bool TFileManager::IsBareFontFileName(const QString& fileName) {
    return !fileName.isEmpty() && !fileName.contains(u'/') && !fileName.contains(u'\\') &&
           !fileName.contains(QChar(u'\0')) && !fileName.contains(QLatin1String("..")) &&
           IsFontFileExt(ExtensionOf(fileName));
}

bool TFileManager::InstallFont(const QString& fileName, const std::string& fontData, bool remember) {
    if (!IsBareFontFileName(fileName)) {
        DebugLog(QStringLiteral("Font file name refused: ") + fileName);
        return false;
    }
    Registry& r = State();
    std::lock_guard guard(r.lock);
    const QString target = GetCacheFolder() + fileName;
    // A file already in the cache folder is used as it is, and the data passed in is then not
    // looked at.
    if (!QFileInfo::exists(target)) {
        try {
            WriteFileAtomically(target, fontData);
        } catch (const Exception& e) {
            DebugLog(e.Message());
            return false;
        }
    }
    // Registered once for each path. When no font comes of it no id is kept, so the next install
    // tries again; this one still counts as a holder and answers true.
    if (!r.fontIds.count(target))
        RegisterFontFile(target);
    ++r.fontHolders[target];
    if (remember && !r.registeredFonts.contains(target))
        r.registeredFonts.append(target);
    return true;
}

void TFileManager::RemoveFont(const QString& fileName) {
    if (!IsBareFontFileName(fileName))
        return;
    Registry& r = State();
    std::lock_guard guard(r.lock);
    const QString path = GetCacheFolder() + fileName;
    const auto holders = r.fontHolders.find(path);
    // Two modules with the same font bring the count to 2. The first RemoveFont lowers it to 1 and
    // stops here; the second reaches 0 and unregisters the font.
    if (holders != r.fontHolders.end() && --holders->second > 0)
        return;
    if (holders != r.fontHolders.end())
        r.fontHolders.erase(holders);
    UnregisterFontFile(path);
    r.registeredFonts.removeAll(path);
}

void TFileManager::ClearReadOnlyModules() {
    Registry& r = State();
    std::lock_guard guard(r.lock);
    for (int i = 0; i < r.known.Count(); ++i) {
        const QFileInfo file(r.known[i]);
        // Another user's file is passed over, since an ordinary user cannot change its mode.
        if (ExtensionOf(r.known[i]) != QLatin1String(".ovm") || !file.exists() || file.ownerId() != getuid())
            continue;
        const QFileDevice::Permissions permissions = file.permissions();
        // The write bit is added to the permissions the file has, so its other bits stay.
        if (!(permissions & QFileDevice::WriteOwner))
            QFile::setPermissions(r.known[i], permissions | QFileDevice::WriteOwner);
    }
}
