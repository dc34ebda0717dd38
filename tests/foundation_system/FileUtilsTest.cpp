/*
 * Checks the file, folder, command-line, desktop and message-box helpers by what they return, what
 * they leave on disk and which errors they raise. The file tests work in a temporary folder of
 * their own, and Make fills it through the same atomic writer that one of the tests examines.
 * Write failures are provoked by a size limit that lasts for a scope, by a missing folder or by a
 * plain file where a folder should be, not by withdrawn permissions, which would not stop the
 * superuser. Tests that replace process-wide state, such as the command line, the desktop opener
 * or the message box handler, set it back at their end.
 */
#include "foundation/base/FileIO.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/base/ovExceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "tests/support/FileSizeLimit.h"

#include <cerrno>
#include <functional>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace GlobalUtils;

namespace {

// The temporary folder belongs to one test and goes with the fixture, along with whatever the test
// left in it.
class Files : public ::testing::Test {
protected:
    // Only builds the name; nothing is created.
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Makes the parent folders first, so names such as "src/one.ini" work at once, and replaces a
    // file that is already there. Returns the full path.
    QString Make(const QString& name, const std::string& bytes = "x") const {
        QDir().mkpath(QFileInfo(Path(name)).path());
        WriteFileAtomically(Path(name), bytes);
        return Path(name);
    }
    QTemporaryDir dir;
};

TEST_F(Files, MakeUniqueFileNameCountsUp) {
    // The first %s marks where the suffix goes, the one in the suffix takes the number. The bare
    // name is tried with the mark removed, then "(1)", then "(2)".
    const QString pattern = Path(QStringLiteral("Verse-notes%s.cmt.ovm"));
    const QString suffix = QStringLiteral("(%s)");
    EXPECT_EQ(MakeUniqueFileName(pattern, suffix), Path(QStringLiteral("Verse-notes.cmt.ovm")));
    // Takes the name just proposed, which forces the next call one step further.
    Make(QStringLiteral("Verse-notes.cmt.ovm"));
    EXPECT_EQ(MakeUniqueFileName(pattern, suffix), Path(QStringLiteral("Verse-notes(1).cmt.ovm")));
    Make(QStringLiteral("Verse-notes(1).cmt.ovm"));
    EXPECT_EQ(MakeUniqueFileName(pattern, suffix), Path(QStringLiteral("Verse-notes(2).cmt.ovm")));
}

// The longest run of whole folder names that ends the base and begins the path is kept once:
// "C:\Data\Modules\Bibles" and "Modules\Bibles\kjv.ont" share two names. The backslash case with
// "modules" shows that case is ignored there and the base's spelling stays. A path that is
// absolute by itself, with a drive, a server or a leading slash, replaces the base.
TEST(CombinePathOverlap, JoinsDroppingTheOverlap) {
    const struct {
        const char* base;
        const char* path;
        // Passed in rather than taken from the platform, so both path styles are tested on one
        // system.
        char separator;
        const char* expected;
    } cases[] = {
        {"C:\\Data\\Modules", "Modules\\Bibles\\kjv.ont", '\\', "C:\\Data\\Modules\\Bibles\\kjv.ont"},
        {"C:\\Data", "Modules\\Bibles\\kjv.ont", '\\', "C:\\Data\\Modules\\Bibles\\kjv.ont"},
        {"C:\\Data\\modules\\", "Modules\\Bibles\\kjv.ont", '\\', "C:\\Data\\modules\\Bibles\\kjv.ont"},
        {"C:\\Data\\Modules\\Bibles", "Modules\\Bibles\\kjv.ont", '\\', "C:\\Data\\Modules\\Bibles\\kjv.ont"},
        {"C:\\Data\\", "D:\\x", '\\', "D:\\x"},
        {"C:\\Data", "\\\\server\\share\\x", '\\', "\\\\server\\share\\x"},
        {"C:\\Data", "", '\\', "C:\\Data"},
        {"", "a\\b", '\\', "a\\b"},
        {"/home/u/Modules", "Modules/Bibles/kjv.ont", '/', "/home/u/Modules/Bibles/kjv.ont"},
        {"/home/u/", "Modules/kjv.ont", '/', "/home/u/Modules/kjv.ont"},
        {"/home/u", "/etc/passwd", '/', "/etc/passwd"},
        {"/home/u", "kjv.ont", '/', "/home/u/kjv.ont"},
        // Folder names are compared as text, not as patterns.
        {"/m/Bibles (old)", "Bibles (old)/kjv.ont", '/', "/m/Bibles (old)/kjv.ont"},
        {"/m/aXb", "a.b/kjv.ont", '/', "/m/aXb/a.b/kjv.ont"},
        {"/m/[x", "[x/kjv.ont", '/', "/m/[x/kjv.ont"},
        // Only whole folder names overlap.
        {"/data/MyModules", "Modules/Bibles/kjv.ont", '/', "/data/MyModules/Modules/Bibles/kjv.ont"},
        {"/data/x/MyModules/Bibles", "Modules/Bibles/kjv.ont", '/', "/data/x/MyModules/Bibles/Modules/Bibles/kjv.ont"},
        {"C:\\MyModules", "Modules\\kjv.ont", '\\', "C:\\MyModules\\Modules\\kjv.ont"},
        {"C:Modules", "Modules\\kjv.ont", '\\', "C:Modules\\kjv.ont"},
        {"Modules", "Modules/kjv.ont", '/', "Modules/kjv.ont"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CombinePathOverlap(QString::fromLatin1(c.base), QString::fromLatin1(c.path), QLatin1Char(c.separator)),
                  QString::fromLatin1(c.expected))
            << c.base << " + " << c.path;
}

TEST_F(Files, FolderProbesAreCachedAndLeaveNothingBehind) {
    const QString folder = Path(QStringLiteral("probe/"));
    QDir().mkpath(folder);
    // The file need not exist: the folder part of the name is what is probed.
    EXPECT_FALSE(IsFolderReadOnly(folder + QStringLiteral("file.txt")));
    // The probe has cleaned up whatever it wrote.
    EXPECT_TRUE(IsFolderEmpty(Path(QStringLiteral("probe"))));
    // The folder goes away: the first answer stands for the rest of the run.
    QDir(folder).removeRecursively();
    // Asked now without a file name, yet the earlier answer is found, so the answer is kept by
    // folder and not by the full argument.
    EXPECT_FALSE(IsFolderReadOnly(folder));
    // A name not asked before gets a fresh probe, and a missing folder counts as read-only.
    EXPECT_TRUE(IsFolderReadOnly(Path(QStringLiteral("missing/"))));
    // A folder that is a file can never be written.
    Make(QStringLiteral("plain"));
    EXPECT_TRUE(IsFolderReadOnly(Path(QStringLiteral("plain/x"))));
}

// The reason a folder cannot take files, in the system's words: a missing
// folder is made; a file in its way or a size limit (as on a full disk)
// stops even the superuser.
TEST_F(Files, FolderWriteErrorGivesTheSystemsReason) {
    // None of the three levels exists yet, so the call has to make the whole chain.
    const QString made = Path(QStringLiteral("a/b/Cache/"));
    // An empty text means that the folder can take files.
    EXPECT_EQ(FolderWriteError(made), QString());
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_TRUE(IsFolderEmpty(made));
    Make(QStringLiteral("plain"));
    EXPECT_EQ(FolderWriteError(Path(QStringLiteral("plain/"))), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    // One level deeper, the plain file blocks the making of the folder and not just its use; the
    // reason given is the same.
    EXPECT_EQ(FolderWriteError(Path(QStringLiteral("plain/Cache"))), QString::fromLocal8Bit(std::strerror(ENOTDIR)));

    {
        // Under a limit of 0 a file can still be created but not take a single byte, so a probe
        // that only created one would miss the failure.
        const FileSizeLimit none(0);
        EXPECT_EQ(FolderWriteError(made), QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
    // The failed probe must remove its file as well.
    EXPECT_TRUE(IsFolderEmpty(made));
}

// Every writer replaces its file whole or not at all: a write that fails
// (a full disk; here a size limit) keeps the old bytes, leaves no
// temporary file and names the file and the system's reason. The bytes are
// fewer than any buffer holds, so the failure shows only at the end.
TEST_F(Files, FailedWritesKeepTheOldFile) {
    // 3000 bytes stay below common buffer sizes but exceed the limit of 1024 set below.
    const std::string bytes(3000, 'n');
    // Written before any limit is in force; the copy writer reads from it.
    const QString source = Make(QStringLiteral("source"), bytes);
    const struct {
        const char* name;
        std::function<void(const QString&)> write;
    } writers[] = {
        {"whole file", [&](const QString& file) { WriteFileAtomically(file, bytes); }},
        {"cache file", [&](const QString& file) { WriteCacheFileAtomically(file, bytes); }},
        {"copy", [&](const QString& file) { CopyFileIfNeeded(source, file, true); }},
        {"in pieces",
         [&](const QString& file) {
             TSafeFile out(file);
             // 3000 divides evenly by 100, so thirty writes cover the bytes and none reads past
             // their end.
             for (size_t at = 0; at < bytes.size(); at += 100)
                 out.Write(bytes.data() + at, 100);
             out.Commit();
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        // Written anew for each writer, since the one before has left the new bytes in it.
        const QString target = Make(QStringLiteral("out/target"), "old");
        std::string error;
        {
            // The limit ends with this block, so the checks and the second write below run without
            // it.
            const FileSizeLimit full(1024);
            try {
                w.write(target);
            } catch (const EFCreateError& e) {
                error = e.what();
            }
        }
        // The limit struck while the new bytes were on their way, and the old content must not
        // have been touched.
        EXPECT_EQ(ReadFileBytes(target), "old");
        // Hidden files are listed too, so a leftover temporary file would show even with a leading
        // dot.
        EXPECT_EQ(QDir(Path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("target")});
        // The message carries the name in the file system's encoding, so the path is encoded the
        // same way before the search.
        EXPECT_NE(error.find(QFile::encodeName(target).toStdString()), std::string::npos) << error;
        EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
        // Without the limit the same writer replaces the file, keeping its
        // permissions.
        ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        w.write(target);
        EXPECT_EQ(ReadFileBytes(target), bytes);
        // The owner-only permissions survive: a new file put in place with default permissions
        // would usually be readable by others.
        EXPECT_EQ(QFile::permissions(target) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }
}

// The start-up's sweep knows the writer's temporary files by their names:
// the writer's own name gives its process; near names give none.
TEST_F(Files, TemporaryFilesNameTheirProcess) {
    {
        TSafeFile out(Path(QStringLiteral("config.ini")));
        // Read while the writer is still open, as its temporary file exists only until then.
        const QStringList temporary = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // One entry means that config.ini itself does not appear before the commit.
        ASSERT_EQ(temporary.size(), 1);
        EXPECT_EQ(TemporaryFileProcess(QFile::encodeName(temporary[0]).toStdString()), getpid());
    }
    // A valid name is a non-empty base, ".tmp.", a positive process number, a dot and a closing
    // number. These names break one part at a time: a missing or empty number, zero, a sign, no
    // base, an ending after the number, a process number too large for an int, another marker.
    for (const char* name :
         {"config.ini", "config.ini.tmp.", "config.ini.tmp.12", "config.ini.tmp.12.", "config.ini.tmp..3",
          "config.ini.tmp.0.3", "config.ini.tmp.-12.3", ".tmp.12.3", "config.ini.tmp.12.3.bak",
          "config.ini.tmp.99999999999.3", "config.ini.temp.12.3"})
        EXPECT_EQ(TemporaryFileProcess(name), 0) << name;
    // 12 is the process; the closing 3 is not part of it.
    EXPECT_EQ(TemporaryFileProcess("a.tmp.12.3"), 12);
}

// Control characters from a file's bytes never reach the terminal.
TEST(TerminalText, KeepsLineEndsAndTabsOnly) {
    // A carriage return before a line feed is dropped, not replaced.
    EXPECT_EQ(TerminalText(QStringLiteral("a\r\nb\tc\n")), QStringLiteral("a\nb\tc\n"));
    // Escape, bell, delete, U+009B and a carriage return with no line feed after it become one
    // question mark each, while the letter after them stays. U+009B takes two bytes in UTF-8 but
    // gives one mark, so characters are checked and not bytes.
    EXPECT_EQ(TerminalText(QString::fromUtf8("\x1b[2Jx\x07\x7f\xc2\x9b\r\xc3\xa9")), QString::fromUtf8("?[2Jx????\xc3\xa9"));
}

TEST_F(Files, FolderEmptiness) {
    QDir(dir.path()).mkdir(QStringLiteral("e"));
    EXPECT_TRUE(IsFolderEmpty(Path(QStringLiteral("e"))));
    // A hidden file is enough to make the folder count as filled.
    Make(QStringLiteral("e/.hidden"));
    EXPECT_FALSE(IsFolderEmpty(Path(QStringLiteral("e"))));
    // A missing folder and a plain file both give false, so false does not prove that a folder
    // with entries exists.
    EXPECT_FALSE(IsFolderEmpty(Path(QStringLiteral("none"))));
    EXPECT_FALSE(IsFolderEmpty(Make(QStringLiteral("file"))));
}

TEST_F(Files, SizesAndMasks) {
    Make(QStringLiteral("a.txt"), std::string(1234, 'a'));
    Make(QStringLiteral("noext"), "12");
    QDir(dir.path()).mkdir(QStringLiteral("sub.d"));
    EXPECT_EQ(FileSizeByName(Path(QStringLiteral("a.txt"))), 1234u);
    // This one takes a mask: "a*" finds a.txt.
    EXPECT_EQ(GetFileSize64(Path(QStringLiteral("a*"))), 1234);
    // A missing file and a folder both give 0, the same as an empty file would.
    EXPECT_EQ(FileSizeByName(Path(QStringLiteral("none"))), 0u);
    EXPECT_EQ(FileSizeByName(Path(QStringLiteral("sub.d"))), 0u);
    // "*.*" also matches a name without a dot, and the folder sub.d is left out although its name
    // fits.
    QStringList all = FindFilesByMask(Path(QStringLiteral("*.*")));
    // Sorted so that the test does not depend on the order in which the files are found.
    all.sort();
    EXPECT_EQ(all, (QStringList{Path(QStringLiteral("a.txt")), Path(QStringLiteral("noext"))}));
    EXPECT_EQ(FindFilesByMask(Path(QStringLiteral("noext*.*"))), QStringList{Path(QStringLiteral("noext"))});
    // The mask ignores case, and the result has the spelling found on the disk.
    EXPECT_EQ(FindFilesByMask(Path(QStringLiteral("A.TXT"))), QStringList{Path(QStringLiteral("a.txt"))});
}

TEST_F(Files, CopiesLeaveOrReplaceTargets) {
    const QString source = Make(QStringLiteral("src/one.ini"), "new");
    Make(QStringLiteral("src/two.ini"), "two");
    QDir(dir.path()).mkdir(QStringLiteral("dst"));
    Make(QStringLiteral("dst/one.ini"), "old");
    // With false an existing target is left alone, but it does not stop the run: two.ini is still
    // copied.
    CopyFolderFiles(Path(QStringLiteral("src/*.*")), Path(QStringLiteral("dst")), false);
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("dst/one.ini"))), "old");
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("dst/two.ini"))), "two");
    CopyFileIfNeeded(source, Path(QStringLiteral("dst/one.ini")), true);
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("dst/one.ini"))), "new");
    // A missing target folder is neither made nor reported.
    CopyFolderFiles(Path(QStringLiteral("src/*.*")), Path(QStringLiteral("nowhere")), true);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("nowhere"))));
    // The type of the error tells the side that failed: EFOpenError for the source, EFCreateError
    // for the target.
    EXPECT_THROW(CopyFileIfNeeded(Path(QStringLiteral("missing")), Path(QStringLiteral("dst/m")), true), EFOpenError);
    EXPECT_THROW(CopyFileIfNeeded(source, Path(QStringLiteral("no/dir/x")), true), EFCreateError);
}

TEST_F(Files, ResourcesAreWrittenOutAndFailuresIgnored) {
    SaveResourceToFile(QStringLiteral("default_lng"), Path(QStringLiteral("english.lng")));
    // Only one section heading is looked for, so the other texts of the resource may change
    // freely.
    EXPECT_NE(ReadFileBytes(Path(QStringLiteral("english.lng"))).find("[Messages]"), std::string::npos);
    // An unknown resource must not leave an empty file behind.
    SaveResourceToFile(QStringLiteral("no_such_resource"), Path(QStringLiteral("none")));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("none"))));
    // A target that cannot be written is passed over in silence too, so a caller who needs the
    // file has to check for it.
    EXPECT_NO_THROW(SaveResourceToFile(QStringLiteral("default_lng"), Path(QStringLiteral("no/dir/x"))));
}

TEST_F(Files, ReadOnlyAttribute) {
    const QString path = Make(QStringLiteral("ro"));
    EXPECT_FALSE(IsFileReadOnly(path));
    // Leaves the read permissions and takes the write permission from everyone, the owner
    // included.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_TRUE(IsFileReadOnly(path));
    // A missing file is not read-only, so false does not say that the file exists.
    EXPECT_FALSE(IsFileReadOnly(Path(QStringLiteral("none"))));
}

TEST(TempFolder, IsPrivateToTheUser) {
    const QString folder = GetTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    // Callers can append a file name directly.
    EXPECT_TRUE(folder.endsWith(u'/'));
    EXPECT_EQ(GetTempFolder(), folder);
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    // Octal 077 covers the group's and the others' permissions: a mode of 0700 gives 0 here, while
    // 0755 would give 055.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(CommandLine, ParamIndexIgnoresAsciiCaseOnly) {
    // The first entry is the program, so "-exit" has index 1 and four entries make three
    // parameters.
    SetCommandLine({QStringLiteral("orvanto"), QStringLiteral("-exit"), QStringLiteral("-Compact"),
                    QString::fromUtf16(u"-\u00E9x")});
    EXPECT_EQ(ParamIndex(QStringLiteral("-EXIT")), 1);
    EXPECT_EQ(ParamIndex(QStringLiteral("-compact")), 2);
    // 0 means not found: É and é differ, because only the letters A to Z are folded.
    EXPECT_EQ(ParamIndex(QString::fromUtf16(u"-\u00C9X")), 0);
    EXPECT_EQ(ParamIndex(QStringLiteral("orvanto")), 0); // the program itself is no parameter
    EXPECT_EQ(ParamCount(), 3);
    EXPECT_EQ(ParamStr(2), QStringLiteral("-Compact"));
    // An index past the end gives an empty text, not an error.
    EXPECT_EQ(ParamStr(9), QString());
    // Puts the real arguments back for the tests that run after this one in the same process.
    SetCommandLine(QCoreApplication::arguments());
}

TEST_F(Files, ShowInExplorerOpensFoldersAndSelectsFiles) {
    QList<std::pair<QString, bool>> calls;
    // The recorder takes the place of the real opener, so no window opens. The opener it replaces
    // is returned for the restore below.
    const auto previous = SetDesktopOpener([&](const QString& path, bool select) { calls.append({path, select}); });
    const QString file = Make(QStringLiteral("shown.txt"));
    ShowInExplorer(dir.path());
    ShowInExplorer(file);
    ShowInExplorer(Path(QStringLiteral("missing")));
    // The recorder holds a reference to the local list and must not stay installed after the test.
    SetDesktopOpener(previous);
    // Only the existing file is to be selected; a folder and a missing path are passed on with
    // false.
    const QList<std::pair<QString, bool>> expected{
        {dir.path(), false}, {file, true}, {Path(QStringLiteral("missing")), false}};
    EXPECT_EQ(calls, expected);
}

TEST(Stopwatch, TextSwitchesUnitsAtTenMilliseconds) {
    // 9999 is the last value shown in microseconds; from 10000 on the text gives milliseconds,
    // here 10000 / 1000 = 10.
    EXPECT_EQ(StopwatchText(QStringLiteral("load"), 9999), QStringLiteral("[load]: Timer\r  9999 microsec"));
    EXPECT_EQ(StopwatchText(QStringLiteral("load"), 10000), QStringLiteral("[load]: Timer\r  10 millisecs"));
}

TEST(MessageBoxes, HandlerRecordsAndDefaultAnswersTheDefaultButton) {
    const struct {
        // The flags combine a button set with the position of its default button; with no position
        // given, the first button is the default.
        int flags, expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK}, // beyond the set: the first button
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultMessageBoxAnswer(c.flags), c.expected) << c.flags;
    QStringList texts;
    // Answers IDNO where the default for MB_YESNO would be IDYES, so the result below can only
    // come from this handler.
    const auto previous = SetMessageBoxHandler([&](const TMessageBoxRequest& r) {
        texts << r.text;
        return IDNO;
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Sure?"), MB_YESNO), IDNO);
    // The handler refers to the local text list, so it has to go before the test ends.
    SetMessageBoxHandler(previous);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Sure?")});
}

} // namespace
