#include "foundation/base/TObjectBucketListEx.h"
#include "foundation/base/ovDateTime.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/KeyStore.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/text/TextUtils.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QString ReadValue(const QString& file, const QString& section, const QString& key) {
    return TTntMemIniFile(file).ReadString(section, key, QStringLiteral("<none>"));
}

using Settings = ProgramFixture;

// A save interrupted after the old file was moved aside: the next start
// takes the moved copy, whatever the file holds.
TEST_F(Settings, LeftoverBackupWinsAtStart) {
    Write(Program(QStringLiteral("compact")), "");
    Write(Program(QStringLiteral("config.ini")), "[general]\r\nver.3=1\r\nlang=gre");
    Write(Program(QStringLiteral("config.ini.$$$")), "[general]\r\nver.3=1\r\nlang=greek\r\n");
    Start();
    EXPECT_EQ(Config::Read(ProgramSettings::kLanguage), QStringLiteral("greek"));
    EXPECT_FALSE(FirstRun());
    EXPECT_FALSE(QFileInfo::exists(Program(QStringLiteral("config.ini.$$$"))));
    EXPECT_EQ(
        ReadValue(Program(QStringLiteral("config.ini")), QStringLiteral("general"), QStringLiteral("lang")),
        QStringLiteral("greek"));
}

// A settings file without the first-run marker takes the template's
// missing sections and keys; values it has stay.
TEST_F(Settings, FirstRunMergesTemplateDefaultsKeepingValues) {
    Write(Program(QStringLiteral("compact")), "");
    Write(Program(QStringLiteral("Templates/config.ini")),
          "[general]\r\nlang=english\r\ndebug=0\r\n[BTL.custom]\r\norder=9\r\n");
    Write(Program(QStringLiteral("config.ini")), "[general]\r\nlang=greek\r\n");
    Start();
    EXPECT_TRUE(FirstRun());
    EXPECT_TRUE(ConfigExisted());
    const QString file = Program(QStringLiteral("config.ini"));
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"general", "lang", "greek"},
        {"general", "debug", "0"},
        {"general", "ver.3", "1"},
        {"BTL.custom", "order", "9"},
    };
    for (const auto& e : expected) {
        const QString section = QString::fromLatin1(e.section), key = QString::fromLatin1(e.key);
        EXPECT_EQ(GetConfigIni()->ReadString(section, key, QString()), QString::fromLatin1(e.value)) << e.key;
        EXPECT_EQ(ReadValue(file, section, key), QString::fromLatin1(e.value)) << e.key;
    }

    Restart();
    EXPECT_FALSE(FirstRun());
}

// An installed copy's first run: the shipped templates (here from the
// system's data folders) are copied into the user's folder without
// replacing the user's files, and the settings take the template's values.
TEST_F(Settings, InstalledFirstRunCopiesShippedTemplates) {
    const QString shipped = Root(QStringLiteral("share/Orvanto/Templates/"));
    Write(shipped + QStringLiteral("config.ini"), "[general]\r\nlang=english\r\n");
    Write(shipped + QStringLiteral("welcome.ini"), "shipped");
    Write(shipped + QStringLiteral("notes.txt"), "shipped");
    const QString user = Root(QStringLiteral("config/Orvanto/"));
    Write(user + QStringLiteral("welcome.ini"), "mine");
    Start();
    EXPECT_FALSE(IsPortable());
    EXPECT_EQ(GetTemplatesFolder(), shipped);
    EXPECT_TRUE(FirstRun());
    EXPECT_FALSE(ConfigExisted());
    EXPECT_EQ(Read(user + QStringLiteral("welcome.ini")), "mine");
    EXPECT_EQ(Read(user + QStringLiteral("notes.txt")), "shipped");
    EXPECT_EQ(
        ReadValue(user + QStringLiteral("config.ini"), QStringLiteral("general"), QStringLiteral("lang")),
        QStringLiteral("english"));
    EXPECT_EQ(
        ReadValue(user + QStringLiteral("config.ini"), QStringLiteral("general"), QStringLiteral("ver.3")),
        QStringLiteral("1"));
}

// The exit save waits for a main window that was built to be shown; a start
// that ends before the window (console commands, no Bible) saves what it
// changed.
TEST_F(Settings, ExitSaveUnlessExitOrAWindowNeverShown) {
    const struct {
        const char* name;
        const char* switchText;
        bool windowBuilt;
        const char* mainShown; // none: not in the file
        bool bibleFound;
        bool saved;
    } cases[] = {
        {"normal end", "", true, "1", true, true},
        {"-exit", "-exit", true, "1", true, false},
        {"-EXIT", "-EXIT", true, "1", true, false},
        {"window never shown", "", true, "0", true, false},
        {"window never shown, first start", "", true, nullptr, true, false},
        {"no Bible found", "", false, "1", false, true},
        {"no Bible on a first start", "", false, nullptr, false, true},
        {"ended early by a console command", "", false, "0", true, true},
        {"-exit without a window", "-exit", false, nullptr, false, false},
    };
    Write(Program(QStringLiteral("compact")), "");
    int run = 0;
    for (const auto& c : cases) {
        ResetGlobals();
        Start(*c.switchText ? QStringList{QString::fromLatin1(c.switchText)} : QStringList{});
        const QString probe = QString::number(++run);
        GetConfigIni()->WriteString(QStringLiteral("general"), QStringLiteral("probe"), probe);
        if (c.mainShown)
            GetConfigIni()->WriteString(QStringLiteral("general"), QStringLiteral("main.shown"),
                                        QString::fromLatin1(c.mainShown));
        else
            GetConfigIni()->DeleteKey(QStringLiteral("general"), QStringLiteral("main.shown"));
        SetMainWindowBuilt(c.windowBuilt);
        SetNoBibleFound(!c.bibleFound);
        FinalizeGlobals();
        EXPECT_EQ(GetConfigIni(), nullptr);
        const QString onDisk = ReadValue(Program(QStringLiteral("config.ini")), QStringLiteral("general"),
                                         QStringLiteral("probe"));
        EXPECT_EQ(onDisk == probe, c.saved) << c.name;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Settings, PortableAndInstalledFolders) {
    const QString data = Root(QStringLiteral("data/Orvanto/"));
    const struct {
        const char* name;
        bool marker;
        const char* switchText;
        bool portable;
    } cases[] = {
        {"marker file", true, "", true},
        {"switch", false, "-Compact", true},
        {"installed", false, "", false},
    };
    for (const auto& c : cases) {
        ResetGlobals();
        QFile::remove(Program(QStringLiteral("compact")));
        if (c.marker)
            Write(Program(QStringLiteral("compact")), "");
        Start(*c.switchText ? QStringList{QString::fromLatin1(c.switchText)} : QStringList{});
        EXPECT_EQ(IsPortable(), c.portable) << c.name;
        const QString base = c.portable ? Program() : data;
        const QString user = c.portable ? Program() : Root(QStringLiteral("config/Orvanto/"));
        EXPECT_EQ(GetProgramFolder(), Program()) << c.name;
        EXPECT_EQ(GetUserDataFolder(), user) << c.name;
        EXPECT_EQ(GetCommonDataFolder(), base) << c.name;
        EXPECT_EQ(GetCacheFolder(), base + QStringLiteral("Cache/")) << c.name;
        EXPECT_TRUE(QFileInfo(GetCacheFolder()).isDir()) << c.name;
        EXPECT_EQ(GetBackgroundsFolder(), base + QStringLiteral("Backgrounds/")) << c.name;
        EXPECT_EQ(GetTemplatesFolder(), base + QStringLiteral("Templates/")) << c.name;
        EXPECT_EQ(GetConfigIni()->FileName(), user + QStringLiteral("config.ini")) << c.name;
        EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("config.ini"))) << c.name;
        EXPECT_EQ(IsInstalledCopy(), !c.portable) << c.name;
    }
}

// The user's folder: the roaming one ($XDG_CONFIG_HOME) unless only the
// local one ($XDG_STATE_HOME) exists.
TEST_F(Settings, UserFolderPrefersRoaming) {
    const QString roaming = Root(QStringLiteral("config/Orvanto/"));
    const QString local = Root(QStringLiteral("state/Orvanto/"));
    QDir().mkpath(local);
    Start();
    EXPECT_EQ(GetUserDataFolder(), local);

    QDir().mkpath(roaming);
    Restart();
    EXPECT_EQ(GetUserDataFolder(), roaming);
}

TEST_F(Settings, ReadOnlyProgramFolderRunsInstalled) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    Write(Program(QStringLiteral("compact")), "");
    QFile::setPermissions(Program(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Start();
    QFile::setPermissions(Program(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(IsPortable());
}

TEST_F(Settings, InstalledCopyOfAPortableOneComesFromTheKeyStore) {
    Write(Program(QStringLiteral("compact")), "");
    Start();
    EXPECT_FALSE(IsInstalledCopy());
    // The machine's store (a package's record) ...
    Write(Root(QStringLiteral("etc/Orvanto/registry.ini")), "[Software\\Orvanto]\r\nDir=/opt/orvanto\r\n");
    EXPECT_TRUE(IsInstalledCopy());
    QFile::remove(Root(QStringLiteral("etc/Orvanto/registry.ini")));
    // ... or the user's.
    const QString key = QStringLiteral("Software\\Orvanto");
    ASSERT_TRUE(
        KeyStore::WriteString(TRegistryRoot::CurrentUser, key, QStringLiteral("Dir"), QStringLiteral("/x")));
    EXPECT_TRUE(IsInstalledCopy());
    ASSERT_TRUE(KeyStore::WriteString(TRegistryRoot::CurrentUser, key, QStringLiteral("Dir"), QString()));
    EXPECT_FALSE(IsInstalledCopy());
    EXPECT_FALSE(
        KeyStore::WriteString(TRegistryRoot::LocalMachine, key, QStringLiteral("Dir"), QStringLiteral("/x")));
}

// The save replaces the file in place: the permissions the user gave it
// stay, and no copy is left behind.
TEST(SettingsObject, SaveKeepsTheFilesPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    WriteFileAtomically(path, "[general]\r\nx=1\r\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    TTntMemIniFileEx ini(path);
    ini.WriteString(QStringLiteral("general"), QStringLiteral("x"), QStringLiteral("2"));
    ini.UpdateFile();
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFile::Permissions());
    EXPECT_EQ(TTntMemIniFile(path).ReadString(QStringLiteral("general"), QStringLiteral("x"), QString()),
              QStringLiteral("2"));
    EXPECT_FALSE(QFileInfo::exists(TTntMemIniFileEx::BackupFileName(path)));
}

// A file that cannot be written (here: larger than the process may write,
// as on a full disk) leaves the previous file whole, leaves nothing beside
// it and names its path and the reason. A small file is held in a buffer
// until the end of the save: its failure shows only there.
TEST_F(Settings, UnwritableConfigKeepsTheOldFileAndReportsThePath) {
    const struct {
        const char* name;
        int valueSize;
    } cases[] = {{"large", 100000}, {"small, failing at the end", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        boxes.clear();
        sleeps.clear();
        Write(Program(QStringLiteral("compact")), "");
        Write(Program(QStringLiteral("config.ini")), "[general]\r\nver.3=1\r\nmain.shown=1\r\n");
        Start();
        SetNoBibleFound(false);
        const QString path = GetConfigIni()->FileName();
        const std::string before = Read(path);
        GetConfigIni()->WriteString(QStringLiteral("general"), QStringLiteral("big"), QString(c.valueSize, u'x'));

        std::string error;
        {
            const FileSizeLimit small(512);
            try {
                GetConfigIni()->UpdateFile();
            } catch (const EFileError& e) {
                error = e.what();
            }
            FinalizeGlobals();
        }

        EXPECT_NE(error.find(QFile::encodeName(path).toStdString()), std::string::npos) << error;
        EXPECT_EQ(Read(path), before);
        // Neither the temporary file nor the copy of the old file is left.
        EXPECT_EQ(QDir(Program()).entryList({QStringLiteral("config.ini.tmp*"), QStringLiteral("config.ini.$$$")},
                                            QDir::Files | QDir::Hidden),
                  QStringList());
        // The exit save tried nine times, then said so.
        EXPECT_EQ(sleeps.size(), 9u);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(
            boxes[0].text.startsWith(QStringLiteral("Failed to update the configuration file (config.ini): ")));
        EXPECT_TRUE(boxes[0].text.contains(path)) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
            << boxes[0].text.toStdString();
        // An error, shown as the module list's failed save is.
        EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
    }
}

// The first run's save of a settings file that cannot be written is not
// silent: the message names the file, and the run goes on.
TEST_F(Settings, FailedFirstRunSaveIsReportedWithThePath) {
    Write(Program(QStringLiteral("compact")), "");
    const QString path = Program(QStringLiteral("config.ini"));
    // No "ver.3": a first run, whose save is larger than the process may write.
    Write(path, "[general]\r\nbig=" + std::string(100000, 'x') + "\r\n");
    {
        const FileSizeLimit small(4096);
        Start();
    }

    ASSERT_NE(GetConfigIni(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(
        boxes[0].text.startsWith(QStringLiteral("Failed to update the configuration file (config.ini): ")));
    EXPECT_TRUE(boxes[0].text.contains(path)) << boxes[0].text.toStdString();
}

// A settings file that cannot be opened (a folder in its place) is tried
// eleven times before the start-up gives up with a message.
TEST_F(Settings, UnreadableConfigIsRetriedThenFailsTheStart) {
    Write(Program(QStringLiteral("compact")), "");
    QDir().mkpath(Program(QStringLiteral("config.ini")));
    EXPECT_THROW(Start(), EFOpenError);
    EXPECT_EQ(sleeps, std::vector<int>(10, 100));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Failed to read ini file: \"") +
                                         Program(QStringLiteral("config.ini")) + QStringLiteral("\":\r\n")))
        << boxes[0].text.toStdString();
}

// A settings file that shows what a cut or a broken write leaves (a NUL,
// bytes not valid in its encoding, a last line that cannot be whole) is
// copied aside as it was before the defaults and the saves replace it, and
// the start-up has the words to tell the user, once. What a person's editor
// leaves is read without a word: no line end after the last line, blanks
// after it, sections without keys.
TEST_F(Settings, DamagedSettingsAreKeptAndValidOnesRead) {
    Write(Program(QStringLiteral("compact")), "");
    Write(Program(QStringLiteral("Templates/config.ini")), "[general]\r\nprobe=template\r\n");
    const QString file = Program(QStringLiteral("config.ini"));
    const QString copy = file + QStringLiteral(".damaged");
    const auto utf16 = [](const char16_t* text) {
        return "\xFF\xFE" + GlobalUtils::WideToRawBytes(QString::fromUtf16(text));
    };
    const struct {
        const char* name;
        std::string bytes;
        bool kept;
        bool firstRun;
        const char16_t* probe; // [general] "probe" as read; none: not asked
    } cases[] = {
        // Damaged.
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true, true, u"template"},
        {"zeros of a cut write", std::string(4096, '\0'), true, true, u"template"},
        {"UTF-16 without its mark", std::string("[\0g\0e\0n\0]\0\r\0\n\0v\0=\0\x31\0", 20), true, true,
         nullptr},
        {"cut short by a NUL", std::string("[general]\r\nver.3=1\r\n\0[BTL.x]\r\norder=9\r\n", 40), true,
         false, nullptr},
        {"NULs after the text", std::string("[general]\r\nver.3=1\r\nprobe=a\r\n\0\0\0", 32), true, false,
         u"a"},
        {"cut in the middle of a key", "[general]\r\nver.3=1\r\n[BTL.x]\r\nord", true, false, nullptr},
        {"cut in the name of a section", "[general]\r\nver.3=1\r\nprobe=b\r\n[BTL.x", true, false, u"b"},
        {"UTF-16 cut in a character", utf16(u"[general]\r\nver.3=1\r\nprobe=c\r\n") + "x", true, false, u"c"},
        {"UTF-8 cut in a character", "\xEF\xBB\xBF[general]\r\nver.3=1\r\nprobe=caf\xC3", true, false,
         nullptr},
        // Valid.
        {"no line end after the last line", "[general]\r\nver.3=1\r\nprobe=last", false, false, u"last"},
        {"blanks after the last line end", "[general]\r\nver.3=1\r\nprobe=d\r\n \t\r\n\r\n  ", false, false,
         u"d"},
        {"only [general]", "[general]", false, true, u"template"},
        {"only [general] and its line end", "[general]\r\n", false, true, u"template"},
        {"sections without keys", "[general]\r\nver.3=1\r\nprobe=e\r\n[empty]\r\n[other]", false, false,
         u"e"},
        {"a comment last", "[general]\r\nver.3=1\r\nprobe=f\r\n; edited by hand", false, false, u"f"},
        {"UTF-16 without a final line end", utf16(u"[general]\r\nver.3=1\r\nprobe=\u00FCber"), false, false,
         u"\u00FCber"},
        {"UTF-8 without a mark", "[general]\nver.3=1\nprobe=Caf\xC3\xA9", false, false, u"Caf\u00E9"},
        {"without a general section", "[layout]\r\nname=x\r\n", false, true, u"template"},
        {"no first-run marker", "[general]\r\nlang=greek\r\nprobe=g\r\n", false, true, u"g"},
        {"empty", "", false, true, u"template"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        QFile::remove(copy);
        Write(file, c.bytes);
        Start();
        EXPECT_EQ(FirstRun(), c.firstRun);
        if (c.probe) {
            EXPECT_EQ(
                GetConfigIni()->ReadString(QStringLiteral("general"), QStringLiteral("probe"), QString()),
                QString::fromUtf16(c.probe));
        }
        if (c.kept) {
            EXPECT_EQ(Read(copy), c.bytes);
            EXPECT_EQ(SettingsFileProblem(),
                      FormatMessage(GetMessageText("rc_msg_settings_unread"), {file, copy}));
        } else {
            EXPECT_FALSE(QFileInfo::exists(copy));
            EXPECT_EQ(SettingsFileProblem(), QString());
        }
        // The exit saves the settings whole: the next start tells nothing
        // and keeps no second copy.
        FinalizeGlobals();
        Restart();
        EXPECT_EQ(SettingsFileProblem(), QString());
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".damaged-2")));
        if (c.probe) {
            EXPECT_EQ(
                GetConfigIni()->ReadString(QStringLiteral("general"), QStringLiteral("probe"), QString()),
                QString::fromUtf16(c.probe));
        }
    }
    EXPECT_TRUE(boxes.empty());
}

// Settings written by hand in UTF-8 without a byte-order mark keep every
// character through a run and its exit save.
TEST_F(Settings, Utf8WithoutAMarkIsReadAndSavedUnchanged) {
    Write(Program(QStringLiteral("compact")), "");
    const QString file = Program(QStringLiteral("config.ini"));
    Write(file, "[general]\nver.3=1\nname=Caf\xC3\xA9 \xC3\xBC"
                "ber\nsign=\xE2\x9C\x9D \xF0\x9F\x93\x96\n"
                "[Z\xC3\xBCrich]\nstra\xC3\x9F"
                "e=Gr\xC3\xBC\xC3\x9F"
                "e");
    const struct {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    } values[] = {
        {u"general", u"name", u"Caf\u00E9 \u00FCber"},
        {u"general", u"sign", u"\u271D \U0001F4D6"},
        {u"Z\u00FCrich", u"stra\u00DFe", u"Gr\u00FC\u00DFe"},
    };
    const auto expectValues = [&](TTntCustomIniFile& ini) {
        for (const auto& v : values)
            EXPECT_EQ(ini.ReadString(QString::fromUtf16(v.section), QString::fromUtf16(v.key), QString()),
                      QString::fromUtf16(v.value));
    };
    Start();
    expectValues(*GetConfigIni());
    EXPECT_EQ(SettingsFileProblem(), QString());
    FinalizeGlobals();
    TTntMemIniFile saved(file);
    expectValues(saved);
    Restart();
    expectValues(*GetConfigIni());
    EXPECT_TRUE(boxes.empty());
}

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A save killed in the middle leaves its temporary file beside its target:
// the next start removes those whose process is gone, in the folders the
// program writes and the folders directly in them. One of a running
// process, one changed lately, a link, other names, what lies deeper and
// what lies outside those folders stay.
TEST_F(Settings, StartRemovesTheTemporaryFilesOfEndedSaves) {
    const pid_t gone = EndedProcess(), running = getppid();
    enum TFolder { SettingsFolder, DataFolder, CacheFolder, HomeFolder };
    const struct {
        TFolder folder;
        const char* name; // %1 the process id
        bool running, fresh, link, removed;
    } files[] = {
        {SettingsFolder, "config.ini.tmp.%1.0", false, false, false, true},
        {SettingsFolder, "config.ini.$$$.tmp.%1.1", false, false, false, true},
        {DataFolder, "Bibles/kjv.bbl.ovm.tmp.%1.2", false, false, false, true},
        {CacheFolder, "module.cache.dat.tmp.%1.3", false, false, false, true},
        {SettingsFolder, "module.list.tmp.%1.4", true, false, false, false},
        {SettingsFolder, "customdct.txt.tmp.%1.5", false, true, false, false},
        {SettingsFolder, "linked.tmp.%1.6", false, false, true, false},
        {SettingsFolder, "notes.tmp.%1", false, false, false, false},
        {SettingsFolder, "config.ini.tmp.%1.7.bak", false, false, false, false},
        {SettingsFolder, ".tmp.%1.8", false, false, false, false},
        {DataFolder, "Bibles/Old/kjv.bbl.ovm.tmp.%1.9", false, false, false, false},
        {HomeFolder, "letter.odt.tmp.%1.10", false, false, false, false},
    };
    for (const bool portable : {true, false}) {
        SCOPED_TRACE(portable ? "portable" : "installed");
        ResetGlobals();
        QDir(Root(QStringLiteral("home"))).removeRecursively();
        QFile::remove(Program(QStringLiteral("compact")));
        if (portable)
            Write(Program(QStringLiteral("compact")), "");
        const QString folders[] = {
            portable ? Program() : Root(QStringLiteral("config/Orvanto/")),
            portable ? Program() : Root(QStringLiteral("data/Orvanto/")),
            portable ? Program(QStringLiteral("Cache/")) : Root(QStringLiteral("data/Orvanto/Cache/")),
            Root(QStringLiteral("home/")),
        };
        const QString outside = Root(QStringLiteral("outside.txt"));
        Write(outside, "mine");
        const timespec hourAndMinuteAgo = {std::time(nullptr) - 3660, 0};
        const timespec times[] = {hourAndMinuteAgo, hourAndMinuteAgo};
        std::vector<QString> paths;
        for (const auto& f : files) {
            const QString path =
                folders[f.folder] + QString::fromLatin1(f.name).arg(int(f.running ? running : gone));
            QDir().mkpath(QFileInfo(path).path());
            if (f.link)
                ASSERT_EQ(
                    symlink(QFile::encodeName(outside).constData(), QFile::encodeName(path).constData()), 0);
            else
                Write(path, "cut");
            if (!f.fresh)
                utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
            paths.push_back(path);
        }

        Start();
        for (size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(QFileInfo(paths[i]).exists() || QFileInfo(paths[i]).isSymLink(), !files[i].removed)
                << paths[i].toStdString();
        EXPECT_EQ(Read(outside), "mine");
    }
}

TEST_F(Settings, MergeWithoutTemplateChangesNothing) {
    Write(Root(QStringLiteral("a.ini")), "[general]\r\nx=1\r\n");
    MergeIniDefaults(Root(QStringLiteral("a.ini")), Root(QStringLiteral("missing.ini")));
    EXPECT_EQ(Read(Root(QStringLiteral("a.ini"))), "[general]\r\nx=1\r\n");
}

TEST(SettingsObject, NulCharactersAreWrittenAsU0001) {
    TTntMemIniFileEx ini{QString()};
    const QString nul(QChar(0));
    ini.WriteString(QStringLiteral("se") + nul + QStringLiteral("c"), QStringLiteral("k") + nul,
                    QStringLiteral("a") + nul + QStringLiteral("b"));
    const QString one(QChar(1));
    EXPECT_EQ(ini.ReadString(QStringLiteral("se") + one + QStringLiteral("c"), QStringLiteral("k") + one,
                             QString()),
              QStringLiteral("a") + one + QStringLiteral("b"));
}

TEST(SettingsObject, IsoDatesRoundTrip) {
    TTntMemIniFileEx ini{QString()};
    const TDateTime moment = EncodeDate(2024, 2, 29) + EncodeTime(17, 5, 9, 0);
    const QString s = QStringLiteral("s");
    ini.WriteDateTimeIso(s, QStringLiteral("day"), moment, false);
    ini.WriteDateTimeIso(s, QStringLiteral("moment"), moment, true);
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("day"), QString()), QStringLiteral("2024-02-29"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("moment"), QString()), QStringLiteral("2024-02-29 17:05:09"));
    EXPECT_DOUBLE_EQ(ini.ReadDateTimeIso(s, QStringLiteral("moment"), 0), moment);
    const struct {
        const char* stored;
        const char* name;
    } unreadable[] = {{"", "empty"}, {"2024-02-30", "no such day"}, {"yesterday", "no date"}};
    for (const auto& u : unreadable) {
        ini.WriteString(s, QStringLiteral("bad"), QString::fromLatin1(u.stored));
        EXPECT_DOUBLE_EQ(ini.ReadDateTimeIso(s, QStringLiteral("bad"), 42), 42) << u.name;
    }
}

// Background readers (the spelling loader) and the GUI thread's writes
// share the object.
TEST(SettingsObject, ReadersAndWritersMayShareIt) {
    TTntMemIniFileEx ini{QString()};
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!done)
                ini.ReadBool(QStringLiteral("general"), QStringLiteral("spell.dcts.disabled"), false);
        });
    for (int i = 0; i < 3000; ++i)
        ini.WriteInteger(QStringLiteral("general"), QStringLiteral("k") + QString::number(i % 300), i);
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("general"), QStringLiteral("k299"), 0), 2999);
}

TEST(BookTabLayouts, SeededOnceRespectingDeletionsAndPlans) {
    TTntMemIniFile ini{QString()};
    ini.WriteBool(QStringLiteral("general"), QStringLiteral("BTL.rc_Books.deleted"), true);
    ini.WriteInteger(QStringLiteral("BTL.rc_Dictionaries"), QStringLiteral("order"), 7);
    ini.WriteInteger(QStringLiteral("BTL.rc_All_modules"), QStringLiteral("btl.plan"), 0);
    SeedBookTabLayouts(ini);
    const auto lines = [&](const char* section) {
        TTntStringList values;
        ini.ReadSectionValues(QString::fromLatin1(section), values);
        return values.Text().toStdString();
    };
    EXPECT_EQ(lines("BTL.rc_Books"), "");
    EXPECT_EQ(lines("BTL.rc_Dictionaries"), "order=7\r\n");
    EXPECT_EQ(lines("BTL.rc_All_modules"), "btl.plan=1\r\n");
    EXPECT_EQ(lines("BTL.rc_Maps_and_Graphics"),
              "btl.virtual=1\r\nbtl.order.alpha=1\r\nvisible=1\r\norder=4\r\nbtl.media=1\r\n");
    EXPECT_EQ(lines("BTL.rc_Reading_Plans"),
              "btl.virtual=1\r\nbtl.order.alpha=1\r\nvisible=1\r\norder=5\r\nbtl.plan=1\r\n");
}

TEST(CacheNames, HashOfThePath) {
    const struct {
        const char* text;
        const char* hash;
    } cases[] = {
        {"", "1"},
        {"a", "98"},
        {"ab", "197"},
        {"d2", "151"}, // 101 x 50 / 100 = 50.5 rounds to the even 50
        {"book.patterns", "533862"},
        {"Bibles/kjv.ont", "1100542"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CacheNameHash(QString::fromLatin1(c.text)), QString::fromLatin1(c.hash)) << c.text;
}

using CacheFiles = ProgramFixture;

// A file under the program folder keeps its cache name when the folder
// moves; other files are hashed by their full path.
TEST_F(CacheFiles, NamesFollowTheProgramFolder) {
    Write(Program(QStringLiteral("compact")), "");
    Start();
    const QString inside =
        MakeCacheFileName(Program(QStringLiteral("Bibles/kjv.ont")), QStringLiteral(".idx"));
    EXPECT_EQ(inside, GetCacheFolder() + QStringLiteral("kjv.ont.1100542.idx"));
    const QString outside = MakeCacheFileName(QStringLiteral("/home/u/kjv.ont"), QStringLiteral(".idx"));
    EXPECT_EQ(outside, GetCacheFolder() + QStringLiteral("kjv.ont.2327422.idx"));
    // A folder whose name differs only in case is another folder: its file
    // does not share the cache file of the one in the program folder.
    const QString otherCase = Program().toUpper() + QStringLiteral("Bibles/kjv.ont");
    EXPECT_NE(MakeCacheFileName(otherCase, QStringLiteral(".idx")), inside);

    ResetGlobals();
    QDir().rename(Program(), Root(QStringLiteral("moved")));
    InitGlobals(Root(QStringLiteral("moved/orvanto")), {Root(QStringLiteral("moved/orvanto"))});
    EXPECT_EQ(MakeCacheFileName(Root(QStringLiteral("moved/Bibles/kjv.ont")), QStringLiteral(".idx")),
              Root(QStringLiteral("moved/Cache/kjv.ont.1100542.idx")));
}

TEST_F(CacheFiles, PreparedCopiesAreAdoptedAndDeletionTakesTheSourcesFiles) {
    Write(Program(QStringLiteral("compact")), "");
    Start();
    const QString source = Program(QStringLiteral("kjv.ont"));
    const QString cache = GetCacheFolder();
    Write(cache + QStringLiteral("kjv.ont.pre.idx"), "prepared");
    Write(MakeCacheFileName(source, QStringLiteral(".idx")), "old");
    const QString name = GetCacheFileName(source, QStringLiteral(".idx"));
    EXPECT_EQ(Read(name), "prepared");
    EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("kjv.ont.pre.idx")));

    Write(MakeCacheFileName(source, QStringLiteral(".idx3")), "x");
    Write(cache + QStringLiteral("kjv.ont.pre.idx3"), "x");
    Write(cache + QStringLiteral("web.ont.5.idx"), "x");
    // A kjv.ont of another folder, and a hash that merely begins with ours.
    const QString elsewhere = MakeCacheFileName(Root(QStringLiteral("other/kjv.ont")), QStringLiteral(".idx"));
    const QString longerHash = MakeCacheFileName(source, QString()) + QStringLiteral("0.idx");
    Write(elsewhere, "x");
    Write(longerHash, "x");
    DeleteCacheFilesOf(source);
    // (The start-up's own files, such as the book-pattern cache, stay too.)
    QStringList expected{QStringLiteral("web.ont.5.idx"), QFileInfo(elsewhere).fileName(), QFileInfo(longerHash).fileName()};
    expected.sort();
    EXPECT_EQ(QDir(cache).entryList({QStringLiteral("*.ont.*")}, QDir::Files, QDir::Name), expected);
}

TEST(Folders, ForceFolderNeedsAPath) {
    EXPECT_THROW(ForceFolder(QString()), EFileError);
}

TEST(BucketList, KeysShareBucketsByTheirLow16BitsModN) {
    TObjectBucketListEx list(256);
    EXPECT_EQ(list.BucketCount(), 257);
    EXPECT_EQ(list.BucketFor(5), list.BucketFor(261));
    EXPECT_EQ(list.BucketFor(65536 + 5), 5);
    EXPECT_EQ(list.BucketFor(255), 255);
    TObject a, b;
    list.Add(5, &a);
    list.Add(261, &b);
    EXPECT_THROW(list.Add(261, &a), Exception);
    EXPECT_EQ(list.Data(261), &b);
    EXPECT_EQ(list.Remove(5), &a);
    EXPECT_FALSE(list.Exists(5));
    EXPECT_THROW(list.Data(5), Exception);
    EXPECT_THROW(TObjectBucketListEx(0), ERangeError);
}

} // namespace
