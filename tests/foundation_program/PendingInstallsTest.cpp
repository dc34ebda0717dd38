#include "foundation/program/PendingInstalls.h"

#include "tests/support/ProgramFixture.h"
#include "foundation/text/TTntStringList.h"

#include <QFile>

namespace {

// Warnings of the code under test, kept for the assertions.
QStringList& Warnings() {
    static QStringList warnings;
    return warnings;
}

class PendingInstalls : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Warnings().clear();
        previousLogger =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    Warnings().append(text);
            });
        Start();
        // The staging folder of an installation that runs (this process
        // holds it).
        extraction = MakeInstallTempFolder();
        ASSERT_FALSE(extraction.isEmpty());
    }
    void TearDown() override {
        qInstallMessageHandler(previousLogger);
        RemoveInstallTempFolder(extraction);
        ProgramFixture::TearDown();
    }
    static void Queue(const QStringList& lines) {
        TTntStringList list;
        for (const QString& line : lines)
            list.Add(line);
        list.SaveToFile(PendingInstallsFileName(), TTntTextEncoding::Utf16LE);
    }
    static QStringList Queued() {
        TTntStringList list;
        list.LoadFromFile(PendingInstallsFileName());
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out.append(list[i]);
        return out;
    }

    QString extraction;
    QtMessageHandler previousLogger = nullptr;
};

TEST_F(PendingInstalls, QueueIsCompletedWithinTheAllowedFolders) {
    const QString books = GetCommonDataFolder() + QStringLiteral("Books/");
    const QString moved = books + QStringLiteral("new.ovm");
    Write(moved, "old");
    Write(extraction + QStringLiteral("Books/new.ovm"), "new");
    Write(extraction + QStringLiteral("Books/other.ovm"), "other");
    Write(Root(QStringLiteral("downloads/a.ovm")), "a");
    // A target still in use (here: it cannot be deleted) waits.
    const QString busy = books + QStringLiteral("busy.ovm");
    Write(busy + QStringLiteral("/inside"), "x");
    const QString outside = Root(QStringLiteral("elsewhere/evil.ovm"));
    const QStringList lines = {
        moved + u'=' + extraction + QStringLiteral("Books/new.ovm"),
        outside + u'=' + extraction + QStringLiteral("Books/other.ovm"),
        GetCommonDataFolder() + QStringLiteral("../../evil.ovm=") + extraction +
            QStringLiteral("Books/other.ovm"),
        books + QStringLiteral("a.ovm=") + Root(QStringLiteral("downloads/a.ovm")),
        books + QStringLiteral("gone.ovm=") + extraction + QStringLiteral("Books/gone.ovm"),
        busy + u'=' + extraction + QStringLiteral("Books/other.ovm"),
    };
    Queue(lines);
    ProcessPendingModuleInstalls();

    EXPECT_EQ(Read(moved), "new");
    EXPECT_FALSE(QFileInfo::exists(extraction + QStringLiteral("Books/new.ovm")));
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(books + QStringLiteral("a.ovm")));
    EXPECT_TRUE(QFileInfo::exists(Root(QStringLiteral("downloads/a.ovm"))));
    EXPECT_EQ(Queued(), QStringList{lines[5]});
    ASSERT_EQ(Warnings().size(), 3) << Warnings().join(u'\n').toStdString();
    EXPECT_TRUE(Warnings()[0].contains(outside));
    EXPECT_TRUE(Warnings()[2].contains(Root(QStringLiteral("downloads/a.ovm"))));

    // Once the target can go, the last line completes, the queue goes, and
    // so does the emptied staging folder.
    QDir(busy).removeRecursively();
    ProcessPendingModuleInstalls();
    EXPECT_EQ(Read(busy), "other");
    EXPECT_FALSE(QFileInfo::exists(PendingInstallsFileName()));
    EXPECT_FALSE(QFileInfo::exists(extraction));
}

// Only plain files of a staging folder replace module files: not a folder,
// not a link (to a file outside the program's folders or a linked folder).
TEST_F(PendingInstalls, OnlyPlainStagedFilesReplaceModuleFiles) {
    const QString books = GetCommonDataFolder() + QStringLiteral("Books/");
    Write(Root(QStringLiteral("private/secret.txt")), "secret");
    Write(extraction + QStringLiteral("folder/inside.ovm"), "inside");
    ASSERT_TRUE(
        QFile::link(Root(QStringLiteral("private/secret.txt")), extraction + QStringLiteral("link.ovm")));
    ASSERT_TRUE(QFile::link(Root(QStringLiteral("private")), extraction + QStringLiteral("linked")));
    const struct {
        const char* name;
        QString target, source;
    } cases[] = {
        {"a staging folder", books + QStringLiteral("a.ovm"), extraction + QStringLiteral("folder")},
        {"a link to a file outside", books + QStringLiteral("b.ovm"),
         extraction + QStringLiteral("link.ovm")},
        {"a file through a linked folder", books + QStringLiteral("c.ovm"),
         extraction + QStringLiteral("linked/secret.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Warnings().clear();
        Queue({c.target + u'=' + c.source});
        ProcessPendingModuleInstalls();
        EXPECT_FALSE(QFileInfo::exists(PendingInstallsFileName())) << "the line is dropped";
        EXPECT_EQ(Warnings().size(), 1) << Warnings().join(u'\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.target) || QFileInfo(c.target).isSymLink());
    }
    EXPECT_EQ(Read(Root(QStringLiteral("private/secret.txt"))), "secret");
    EXPECT_EQ(Read(extraction + QStringLiteral("folder/inside.ovm")), "inside");
}

// A module found in the program folder is replaced there.
TEST_F(PendingInstalls, ModulesOfTheProgramFolderAreReplacedWhereTheyLie) {
    const QString installed = Program(QStringLiteral("Modules/nave.ovm"));
    Write(installed, "old");
    Write(extraction + QStringLiteral("nave.ovm"), "new");
    EXPECT_TRUE(IsPendingInstallTarget(installed));
    EXPECT_FALSE(IsPendingInstallTarget(Root(QStringLiteral("elsewhere/nave.ovm"))));
    Queue({installed + u'=' + extraction + QStringLiteral("nave.ovm")});
    ProcessPendingModuleInstalls();
    EXPECT_EQ(Read(installed), "new");
    EXPECT_FALSE(QFileInfo::exists(PendingInstallsFileName()));
}

// The extraction folder goes only when no file is left in it: emptying the
// folder of the first file must not take the second one with it.
TEST_F(PendingInstalls, ExtractionFolderStaysWhileFilesRemainInOtherFolders) {
    const QString books = GetCommonDataFolder() + QStringLiteral("Books/");
    const QString bibles = GetCommonDataFolder() + QStringLiteral("Bibles/");
    QDir().mkpath(books);
    QDir().mkpath(bibles);
    Write(extraction + QStringLiteral("Books/a.ovm"), "a");
    Write(extraction + QStringLiteral("Bibles/deep/b.ont"), "b");
    Queue({books + QStringLiteral("a.ovm=") + extraction + QStringLiteral("Books/a.ovm"),
           bibles + QStringLiteral("b.ont=") + extraction + QStringLiteral("Bibles/deep/b.ont")});
    ProcessPendingModuleInstalls();

    EXPECT_EQ(Read(books + QStringLiteral("a.ovm")), "a");
    EXPECT_EQ(Read(bibles + QStringLiteral("b.ont")), "b");
    EXPECT_FALSE(QFileInfo::exists(PendingInstallsFileName()));
    EXPECT_FALSE(QFileInfo::exists(extraction)) << "deleted once the last file has gone";
}

TEST_F(PendingInstalls, InstallerTemporaryPaths) {
    const QString temp = InstallStagingFolder();
    const struct {
        QString path;
        bool expected;
    } cases[] = {
        {temp + QStringLiteral("ovinstmod_1/Books/a.ovm"), true},
        {temp + QStringLiteral("ovinstmod_1"), true},
        {temp + QStringLiteral("other/a.ovm"), false},
        {temp + QStringLiteral("ovinstmod_1/../../a.ovm"), false},
        {Root(QStringLiteral("ovinstmod_1/a.ovm")), false},
        {Root(QStringLiteral("x")) + temp + QStringLiteral("ovinstmod_1/a.ovm"), false},
        {temp + QStringLiteral("x/ovinstmod_1/a.ovm"), false},
        // The temporary folder, emptied by a logout or a reboot, no longer.
        {GlobalUtils::GetTempFolder() + QStringLiteral("ovinstmod_1/a.ovm"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInstallTempPath(c.path), c.expected) << c.path.toStdString();
}

// What an installation left when it was killed (its staging folder with a
// partial extraction and a partial copy) goes at the next start; a folder
// the queue still takes a file from, one an installation that runs holds
// (here this process; another program's lock counts the same), and what is
// no staging folder stay. With a queue that cannot be read, nothing goes.
TEST_F(PendingInstalls, AbandonedStagingFoldersGoAtTheNextStart) {
    const QString staging = InstallStagingFolder();
    const QString books = GetCommonDataFolder() + QStringLiteral("Books/");
    const QString abandoned = staging + QStringLiteral("ovinstmod_1_2/");
    const QString queued = staging + QStringLiteral("ovinstmod_3_4/");
    const QString busy = books + QStringLiteral("busy.ovm");
    const auto leave = [&] {
        Write(abandoned + QStringLiteral("Books/partial.ovm"), "part");
        Write(abandoned + QStringLiteral("Books/a.ovm.tmp.4242.1"), "part of a copy");
        Write(abandoned + QStringLiteral(".companions/a.ont.pre.idx"), "part");
        Write(queued + QStringLiteral("Books/busy.ovm"), "new");
        // The line stays: its target cannot be deleted yet.
        Write(busy + QStringLiteral("/inside"), "x");
        Queue({busy + u'=' + queued + QStringLiteral("Books/busy.ovm")});
    };
    leave();
    Write(extraction + QStringLiteral("partial.ovm"), "being written");
    Write(staging + QStringLiteral("other/keep.ovm"), "not staged");
    Write(Root(QStringLiteral("outside/keep.ovm")), "outside");
    ASSERT_TRUE(QFile::link(Root(QStringLiteral("outside")), staging + QStringLiteral("ovinstmod_link")));

    ProcessPendingModuleInstalls();
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_EQ(Read(queued + QStringLiteral("Books/busy.ovm")), "new");
    EXPECT_EQ(Read(extraction + QStringLiteral("partial.ovm")), "being written");
    EXPECT_EQ(Read(staging + QStringLiteral("other/keep.ovm")), "not staged");
    EXPECT_TRUE(QFileInfo(staging + QStringLiteral("ovinstmod_link")).isSymLink());
    EXPECT_EQ(Read(Root(QStringLiteral("outside/keep.ovm"))), "outside");

    // An installation lets go of its folders once its lines are queued: the
    // queued one stays, the other goes.
    const QString released = MakeInstallTempFolder();
    Write(released + QStringLiteral("b.ovm"), "b");
    Queue({busy + u'=' + queued + QStringLiteral("Books/busy.ovm"),
           busy + u'=' + released + QStringLiteral("b.ovm")});
    ReleaseInstallTempFolders();
    RemoveAbandonedInstallTempFolders();
    EXPECT_EQ(Read(released + QStringLiteral("b.ovm")), "b");
    EXPECT_FALSE(QFileInfo::exists(extraction));

    // A queue that cannot be read names nothing: nothing goes.
    leave();
    QFile::remove(PendingInstallsFileName());
    QDir().mkpath(PendingInstallsFileName());
    RemoveAbandonedInstallTempFolders();
    EXPECT_EQ(Read(abandoned + QStringLiteral("Books/partial.ovm")), "part");
    QDir(PendingInstallsFileName()).removeRecursively();
}

// Staging folders are fresh each time, the user's alone, and removed whole
// from any path inside them.
TEST_F(PendingInstalls, StagingFoldersArePrivateAndRemovedWhole) {
    const QString first = MakeInstallTempFolder();
    const QString second = MakeInstallTempFolder();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(IsInstallTempPath(first));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& folder : {InstallStagingFolder(), first})
        EXPECT_EQ(QFileInfo(folder).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                        QFileDevice::ExeUser),
                  ownerOnly)
            << folder.toStdString();
    Write(first + QStringLiteral("Bibles/a.ont"), "a");
    RemoveInstallTempFolder(first + QStringLiteral("Bibles/a.ont"));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    RemoveInstallTempFolder(GetCacheFolder());
    EXPECT_TRUE(QFileInfo::exists(second)) << "only a staging folder is removed";
}

} // namespace
