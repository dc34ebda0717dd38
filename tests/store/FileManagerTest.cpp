/*
 * Runs TFileManager against real files in a test volume. Most tests lay out files, start the
 * fixture, write settings and then call Initialize, whose scan fills the static lists that the
 * checks read back, so files and settings have to be in place before that call. What the scan has
 * to tell the user arrives in the fixture's services.reports. The font tests put a fake registrar
 * behind SetFontRegistrar, which records each add and remove in order.
 */
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/PendingInstalls.h"
#include "foundation/system/FontRegistry.h"
#include "foundation/system/XdgFolders.h"
#include "foundation/text/TTntStringList.h"
#include "store/StoreSettings.h"
#include "store/TFileManager.h"
#include "tests/store/VolumeTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Copies the list in its own order, so that one comparison checks content, order and count
// together.
QStringList ListOf(const TTntStringList& list) {
    QStringList items;
    for (int i = 0; i < list.Count(); ++i)
        items.append(list[i]);
    return items;
}

// Makes a folder unwritable for this process while it lives: by its mode,
// or for the superuser by the immutable flag. ok is false where the system
// allows neither.
class ReadOnlyFolder {
public:
    // The path may end in a slash: "Shared/" gives the probe "Shared//probe", which the system
    // reads as "Shared/probe".
    explicit ReadOnlyFolder(const QString& path) : FPath(QFile::encodeName(path)) {
        // Mode bits do not hold back the superuser, so for uid 0 only the immutable flag can make
        // the probe below fail.
        if (geteuid() == 0)
            FImmutable = SetImmutable(true);
        else
            chmod(FPath.constData(), 0555);
        // The outcome is measured by trying to create a file, not taken from chmod or ioctl, since
        // a file system may accept a mode and still not enforce it.
        const QByteArray probe = FPath + "/probe";
        const int fd = open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ok = fd < 0;
        if (fd >= 0) {
            close(fd);
            unlink(probe.constData());
        }
    }
    // Undoes whichever means the constructor used. A folder left immutable could not be emptied
    // even by root, so this has to run before the test's files are removed.
    ~ReadOnlyFolder() {
        if (FImmutable)
            SetImmutable(false);
        else
            chmod(FPath.constData(), 0755);
    }

    // Tests must check this before they rely on the folder, and skip when it is false.
    bool ok = false;

private:
    // Returns false when the folder cannot be opened, the file system has no such flags, or the
    // process may not change them.
    bool SetImmutable(bool on) {
        const int fd = open(FPath.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        // FS_IOC_SETFLAGS replaces the whole set, so the current flags are read first and just the
        // one bit is changed.
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // The short circuit matters: after a failed read, flags does not hold the folder's real
        // state and must not be written back.
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }

    QByteArray FPath;
    // True only when the constructor did set the flag; it tells the destructor which way to go
    // back.
    bool FImmutable = false;
};

using FileManagerTest = VolumeFixture;

TEST_F(FileManagerTest, ScanFindsModulesUnderTheRootsAndSkipsWhatItShould) {
    // Six of these twelve are expected. Left out are both template folders whatever their case,
    // the folders beginning with "-" or ".", and the .aff and .txt files.
    const char* files[] = {
        "Bibles/kjv.ont", "Bibles/Sub/old.OT", "Templates/t.ovm", "templates/t2.ovm", "-old/o.ovm", ".svn/s.ovm",
        "dict/en.dic",    "dict/en.aff",       "fonts/f.ttf",     "notes.txt",        "skin.skn",   "Mods/my.xrefs.ovm",
    };
    for (const char* file : files)
        Write(Program(QString::fromLatin1(file)), "x");
    // More lies beside the program folder, so the scan reaches it only through the extra paths
    // setting below.
    Write(Root(QStringLiteral("More/b.nt")), "x");
    // A link back to its own folder is walked once.
    ASSERT_TRUE(QFile::link(Program(QStringLiteral("Bibles")), Program(QStringLiteral("Bibles/loop"))));
    StartPortable();
    // The value mixes a relative entry, an absolute one with spaces around it, and a folder that
    // does not exist. Entries are trimmed, "Mods" is taken from the program folder, and "Missing"
    // yields no root.
    Config::Write(StoreSettings::kExtraPaths,
                  QStringLiteral("Mods; ") + Root(QStringLiteral("More")) + QStringLiteral(" ;Missing"));
    // Bibles is also inside the program folder, so its files are reachable from two roots and must
    // still be listed once.
    Config::Write(StoreSettings::kVolumeRootPaths, QStringLiteral("Bibles"));
    TFileManager::Initialize();

    // Sorted by code units: ".../More" before ".../program".
    EXPECT_EQ(ListOf(TFileManager::GetKnownFiles()),
              (QStringList{Root(QStringLiteral("More/b.nt")), Program(QStringLiteral("Bibles/Sub/old.OT")),
                           Program(QStringLiteral("Bibles/kjv.ont")), Program(QStringLiteral("Mods/my.xrefs.ovm")),
                           Program(QStringLiteral("dict/en.dic")), Program(QStringLiteral("fonts/f.ttf")),
                           Program(QStringLiteral("skin.skn"))}));
    EXPECT_EQ(ListOf(TFileManager::GetSearchRoots()),
              (QStringList{Root(QStringLiteral("More/")), Program(), Program(QStringLiteral("Bibles/")),
                           Program(QStringLiteral("Mods/"))}));

    QStringList bibles;
    // The extension is matched without regard to case: old.OT counts as a Bible just as kjv.ont
    // and b.nt do.
    TFileManager::GetBibleFiles(bibles);
    EXPECT_EQ(bibles, (QStringList{Root(QStringLiteral("More/b.nt")), Program(QStringLiteral("Bibles/Sub/old.OT")),
                                   Program(QStringLiteral("Bibles/kjv.ont"))}));
    QStringList xrefs;
    // The extension may have two parts, so it is compared with the end of the name and not with
    // what follows the last dot.
    TFileManager::GetFilesByExt(QStringLiteral(".xrefs.ovm"), xrefs);
    EXPECT_EQ(xrefs, QStringList{Program(QStringLiteral("Mods/my.xrefs.ovm"))});
    // The name is matched without regard to case, and the path comes back in the file's own
    // spelling. An unknown name gives an empty string.
    EXPECT_EQ(TFileManager::FindFileByName(QStringLiteral("KJV.ont")), Program(QStringLiteral("Bibles/kjv.ont")));
    EXPECT_EQ(TFileManager::FindFileByName(QStringLiteral("none.ont")), QString());

    // The file need not exist on disk. Adding it twice counts once: seven files from the scan plus
    // one make eight.
    TFileManager::AddKnownFile(Program(QStringLiteral("new.bhls.ovm")));
    TFileManager::AddKnownFile(Program(QStringLiteral("new.bhls.ovm")));
    EXPECT_EQ(TFileManager::GetKnownFiles().Count(), 8);
}

// Both walk the program folder (where the sample Bible lies); beyond it an
// installed copy walks the user's folders, a portable one only when asked to.
TEST_F(FileManagerTest, UserFoldersByMode) {
    const struct {
        const char* name;
        bool portable;
        bool useAll;
        bool found;
    } cases[] = {
        {"installed", false, false, true},
        {"portable", true, false, false},
        {"portable using all modules", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file "compact" makes the copy portable. The case before may have left it, so it is
        // removed, and written again where wanted, before Restart.
        QFile::remove(Program(QStringLiteral("compact")));
        if (c.portable)
            Write(Program(QStringLiteral("compact")), "");
        Restart();
        const QString bible = Xdg::DataHome() + QStringLiteral("Orvanto/Bibles/u.nt");
        Write(bible, "x");
        Write(Program(QStringLiteral("Bibles/p.ont")), "x");
        // A replacement waiting in the installer's staging folder of the
        // cache is no module until the next start puts it in place.
        const QString staged = InstallStagingFolder() + QStringLiteral("ovinstmod_1_1/Bibles/p.ont");
        Write(staged, "x");
        Config::Write(StoreSettings::kUseAllModsInCompactMode, c.useAll);
        TFileManager::Initialize();
        QStringList bibles;
        TFileManager::GetBibleFiles(bibles);
        EXPECT_EQ(bibles.contains(bible), c.found);
        // The staged file has the same name as the program's p.ont, so the whole path is compared
        // and not the file name.
        EXPECT_FALSE(bibles.contains(staged)) << staged.toStdString();
        EXPECT_TRUE(bibles.contains(Program(QStringLiteral("Bibles/p.ont"))));
        EXPECT_EQ(ListOf(TFileManager::GetSearchRoots()).contains(Xdg::DataHome() + QStringLiteral("Orvanto/")),
                  c.found);
    }
}

TEST_F(FileManagerTest, ModulesInReadOnlyFoldersAreDisabled) {
    const QString folder = Root(QStringLiteral("Shared/"));
    QStringList modules;
    // Seven is one more than the six the report names. The numbering keeps them in sorted order,
    // so the list can be compared with the scan's result directly.
    for (int i = 1; i <= 7; ++i) {
        modules.append(folder + QStringLiteral("m%1.ovm").arg(i));
        Write(modules.back(), "x");
    }
    // A Bible in the same folder stays known: of the files here, the folder's state disables only
    // the .ovm modules.
    Write(folder + QStringLiteral("b.nt"), "x");
    // Comes after the writes, since nothing can be created in the folder from here on. As a local
    // it restores the folder on every way out, also on a skip or a failed ASSERT.
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.ok)
        GTEST_SKIP() << "no folder can be made read-only here";
    StartPortable();
    Config::Write(StoreSettings::kModuleRootPaths, folder);
    TFileManager::Initialize();

    EXPECT_EQ(ListOf(TFileManager::GetDisabledFiles()), modules);
    EXPECT_EQ(ListOf(TFileManager::GetKnownFiles()), QStringList{folder + QStringLiteral("b.nt")});
    // The full paths are stored joined by "|"; the second Initialize below finds them there and
    // stays quiet.
    EXPECT_EQ(Config::Read(StoreSettings::kDisabledModules), modules.join(u'|'));
    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_EQ(services.reports[0].problem, TStartupProblem::ModulesDisabled);
    const QString& text = services.reports[0].message;
    // m1 to m6 are named one to a line; m7 is replaced by the message that there are more.
    EXPECT_EQ(text.count(QStringLiteral("  - ")), 6);
    EXPECT_TRUE(text.contains(modules[5] + u'\n'));
    EXPECT_FALSE(text.contains(modules[6]));
    EXPECT_TRUE(text.contains(GetMessageText("rc_dis_mod_morexist")));
    EXPECT_TRUE(text.contains(GetCommonDataFolder().chopped(1)));

    // Known from the last start: no warning.
    TFileManager::Initialize();
    // The modules are still disabled, but the number of reports stays at one.
    EXPECT_EQ(TFileManager::GetDisabledFiles().Count(), 7);
    EXPECT_EQ(services.reports.size(), 1u);
    EXPECT_TRUE(boxes.empty());
}

// Settings that could not be read are told at the scan, the first moment
// the start-up can tell the user, with the copy kept of them.
TEST_F(FileManagerTest, UnreadSettingsAreToldAtTheScan) {
    // The file holds nothing but zero bytes, so no setting can be read from it. It must be there
    // before StartPortable.
    Write(Program(QStringLiteral("config.ini")), std::string(512, '\0'));
    StartPortable();
    TFileManager::Initialize();
    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_EQ(services.reports[0].problem, TStartupProblem::SettingsNotRead);
    // One arg call fills both places of %1, so the path of the kept copy is the settings path with
    // ".damaged" added.
    EXPECT_EQ(services.reports[0].message,
              QStringLiteral(
                  "The settings file %1 could not be read whole; the settings it lacks take their default "
                  "values.\r\nThe file as it was is kept in %1.damaged.")
                  .arg(Program(QStringLiteral("config.ini"))));
}

TEST_F(FileManagerTest, ClearReadOnlyModulesGivesTheOwnerWriteAccess) {
    const QString module = Program(QStringLiteral("m.ovm"));
    Write(module, "x");
    QFile::setPermissions(module, QFileDevice::ReadOwner);
    StartPortable();
    TFileManager::Initialize();
    EXPECT_TRUE(QFile::permissions(module) & QFileDevice::WriteOwner);
    // Index 0 is m.ovm, the one file this test writes. The cached attributes date from before the
    // permission was changed, so they still say read-only while the file on disk is writable.
    const auto* info = dynamic_cast<const TFileInfoCache*>(TFileManager::GetKnownFiles().Objects(0));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->Attributes & TFileInfoCache::faReadOnly); // as the scan found it
    EXPECT_EQ(info->Size(), 1);
}

// Records what the store registers; a file whose name begins with
// "broken" gives no font.
class FakeFontRegistrar : public IFontRegistrar {
public:
    // The id is the number of calls so far, failed ones included, so a broken font leaves a gap in
    // the ids.
    int AddFont(const QString& path) override {
        added.append(path);
        return QFileInfo(path).fileName().startsWith(QLatin1String("broken")) ? -1 : int(added.size());
    }
    void RemoveFont(int id) override { removed.push_back(id); }

    QStringList added;
    std::vector<int> removed;
};

// Font file names come from module files: only bare font file names are
// written, and only into the cache folder.
TEST_F(FileManagerTest, InstalledFontsAreBareFileNames) {
    FakeFontRegistrar fonts;
    // Declared after fonts, so the hook goes out of scope before the fake it points to.
    TScopedHook<IFontRegistrar*> registrar(SetFontRegistrar, &fonts);
    StartPortable();
    // Refused are names with either kind of slash, absolute paths, other extensions, an empty
    // name, and two dots in a row even where they form no path, as in "a..ttf".
    const struct {
        const char* name;
        bool installed;
    } cases[] = {
        {"ok.ttf", true}, {"OK2.TTC", true}, {"../evil.ttf", false}, {"sub/x.ttf", false}, {"/tmp/abs.ttf", false},
        {"..\\x.ttf", false}, {"x.exe", false}, {"..", false}, {"", false}, {"a..ttf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(TFileManager::InstallFont(name, "font", true), c.installed);
        // Asks isFile, not exists: for "" and ".." the joined path is a folder that may well
        // exist.
        EXPECT_EQ(QFileInfo(GetCacheFolder() + name).isFile(), c.installed);
    }
    EXPECT_FALSE(QFileInfo::exists(GetCacheFolder() + QStringLiteral("../evil.ttf")));
    const QStringList installed{GetCacheFolder() + QStringLiteral("ok.ttf"),
                                GetCacheFolder() + QStringLiteral("OK2.TTC")};
    // InstallFont also registers, in call order, so ok.ttf has id 1 and OK2.TTC id 2.
    EXPECT_EQ(fonts.added, installed);
    EXPECT_EQ(TFileManager::GetRegisteredFonts(), installed);
    // Takes the bare name although the registered list holds full paths.
    TFileManager::RemoveFont(QStringLiteral("ok.ttf"));
    EXPECT_EQ(fonts.removed, std::vector<int>{1});
    EXPECT_EQ(TFileManager::GetRegisteredFonts(), QStringList{installed[1]});
    TFileManager::UnregisterFonts();
    // Id 1 is not given back a second time; only what is still registered is removed.
    EXPECT_EQ(fonts.removed, (std::vector<int>{1, 2}));
    EXPECT_TRUE(TFileManager::GetRegisteredFonts().isEmpty());
}

TEST_F(FileManagerTest, KnownFontsRegistered) {
    Write(Program(QStringLiteral("fonts/a.ttf")), "font");
    Write(Program(QStringLiteral("fonts/broken.ttf")), "not a font");
    Write(Program(QStringLiteral("fonts/c.fon")), "font");
    StartPortable();
    TFileManager::Initialize();
    // Without a registrar nothing is registered.
    TFileManager::RegisterKnownFonts();
    EXPECT_TRUE(TFileManager::GetRegisteredFonts().isEmpty());

    FakeFontRegistrar fonts;
    TScopedHook<IFontRegistrar*> registrar(SetFontRegistrar, &fonts);
    TFileManager::RegisterKnownFonts();
    // The registrar is asked about every font found, but one that gives -1 is not kept as
    // registered.
    EXPECT_EQ(fonts.added, (QStringList{Program(QStringLiteral("fonts/a.ttf")),
                                        Program(QStringLiteral("fonts/broken.ttf")),
                                        Program(QStringLiteral("fonts/c.fon"))}));
    EXPECT_EQ(TFileManager::GetRegisteredFonts(),
              (QStringList{Program(QStringLiteral("fonts/a.ttf")), Program(QStringLiteral("fonts/c.fon"))}));
    TFileManager::UnregisterFonts();
    // a.ttf was the first call and c.fon the third; the failed second one has nothing to remove.
    EXPECT_EQ(fonts.removed, (std::vector<int>{1, 3}));
    EXPECT_TRUE(TFileManager::GetRegisteredFonts().isEmpty());
}

} // namespace
