#include "ArchiveTestSupport.h"

#include "tests/support/ProgramFixture.h"

#include "foundation/program/PendingInstalls.h"
#include "foundation/sql/ovSQLite3.h"
#include "foundation/text/TTntStringList.h"
#include "modules/download/ModuleInstaller.h"
#include "store/TFileManager.h"

#include <deque>

using namespace Qt::Literals::StringLiterals;

namespace {

// The installer's questions answered from a script; every text kept.
struct TScriptedQuestions final : IInstallQuestions {
    int Message(const QString& text, int flags) override {
        messages.append(text);
        if (answers.empty())
            return (flags & 0x0F) == MB_OK ? IDOK : IDNO;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool AskPassword(QString& password) override {
        ++passwordsAsked;
        password = typedPassword;
        return !typedPassword.isEmpty();
    }
    QStringList messages;
    std::deque<int> answers;
    QString typedPassword;
    int passwordsAsked = 0;
};

class Installer : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Start();
        location = GetCommonDataFolder();
        installer.SetInstallLocation(location);
    }
    void TearDown() override {
        TFileManager::Finalize();
        ProgramFixture::TearDown();
    }

    // A module file of the given kind ("type" in its config table).
    std::string ModuleBytes(int type, const QString& name = u"module"_s) {
        const QString path = Root(u"made/"_s + name + u".ovm"_s);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        {
            const TSqlConnection db = sql_open(path);
            sql_exec(db.get(), "CREATE TABLE config(name TEXT, value TEXT);");
            sql_exec(db.get(), "INSERT INTO config VALUES('type', '" + std::to_string(type) + "');");
        }
        return Read(path);
    }
    QString Archive(const QString& name, const std::vector<TTestArchiveItem>& items, TTestArchiveKind kind = {"zip"}) {
        const QString path = Root(u"downloads/"_s + name);
        QDir().mkpath(QFileInfo(path).path());
        WriteTestArchive(path, kind, items);
        return path;
    }
    QStringList Captions() {
        QStringList captions;
        for (const TInstallEntry& entry : installer.Entries())
            captions.append(entry.Caption);
        return captions;
    }
    static QStringList Queued() {
        TTntStringList list;
        list.LoadFromFile(PendingInstallsFileName());
        QStringList lines;
        for (int i = 0; i < list.Count(); ++i)
            lines.append(list[i]);
        return lines;
    }
    bool Said(const QString& part) const {
        return std::any_of(questions.messages.begin(), questions.messages.end(),
                           [&](const QString& m) { return m.contains(part); });
    }

    TScriptedQuestions questions;
    TModuleInstaller installer{questions};
    QString location;
};

TEST_F(Installer, ArchiveEntriesGoToTheirKindFolders) {
    const std::string commentary = ModuleBytes(2, u"c"_s);
    const std::string plan = ModuleBytes(5, u"p"_s);
    const std::string book = ModuleBytes(3, u"b"_s);
    const std::vector<TTestArchiveItem> items = {
        {"Bibles/kjv.ont", "verses"}, {"Bibles/kjv.ont.pre.idx", "index"}, {"cmt.ovm", commentary},
        {"plan.ovm", plan},           {"book.ovm", book},                  {"readme.txt", "hello"},
    };
    const struct {
        const char* name;
        bool kindFolders;
        QString commentary, plan;
    } cases[] = {
        {"without the optional folders", false, u"Books/cmt.ovm"_s, u"Books/plan.ovm"_s},
        {"with them", true, u"Commentaries/cmt.ovm"_s, u"Reading Plans/plan.ovm"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(location).removeRecursively();
        QDir(GetCacheFolder()).removeRecursively();
        if (c.kindFolders) {
            QDir().mkpath(location + u"Commentaries"_s);
            QDir().mkpath(location + u"Reading Plans"_s);
        }
        installer.Clear();
        questions.messages.clear();
        installer.ExamineFiles({Archive(u"mods.zip"_s, items)});
        ASSERT_EQ(Captions(), (QStringList{u"Bibles/kjv.ont"_s, u"cmt.ovm"_s, u"plan.ovm"_s, u"book.ovm"_s}));
        EXPECT_EQ(installer.Entries()[0].Extract->PreIdxItem, u"Bibles/kjv.ont.pre.idx"_s);
        const TModuleInstaller::TRunResult run = installer.InstallSelected(false);
        EXPECT_EQ(run.Installed, 4);
        EXPECT_FALSE(run.Deferred);
        EXPECT_TRUE(questions.messages.isEmpty()) << questions.messages.join(u'\n').toStdString();
        EXPECT_EQ(Read(location + u"Bibles/kjv.ont"_s), "verses");
        EXPECT_EQ(Read(GetCacheFolder() + u"kjv.ont.pre.idx"_s), "index");
        EXPECT_EQ(Read(location + c.commentary), commentary);
        EXPECT_EQ(Read(location + c.plan), plan);
        EXPECT_EQ(Read(location + u"Books/book.ovm"_s), book);
        // The queue is written even with nothing deferred; staging is cleaned.
        EXPECT_TRUE(QFileInfo::exists(PendingInstallsFileName()));
        EXPECT_TRUE(Queued().isEmpty());
        EXPECT_TRUE(QDir(InstallStagingFolder()).isEmpty());
    }
}

TEST_F(Installer, SpellingDictionaryNeedsItsAffFile) {
    installer.ExamineFiles({Archive(u"lonely.zip"_s, {{"words.dic", "dic"}})});
    EXPECT_TRUE(installer.Entries().empty());
    EXPECT_TRUE(Said(u"an important (.aff) file is missing"_s));
    EXPECT_TRUE(Said(u"does not seem to contain any modules"_s));

    questions.messages.clear();
    const QString pair = Archive(u"pair.zip"_s, {{"words.dic", "dic"}, {"words.aff", "aff"}});
    installer.ExamineFiles({pair});
    ASSERT_EQ(Captions(), QStringList{u"Spelling diciontary (words.dic)"_s});
    EXPECT_EQ(installer.InstallSelected(false).Installed, 1);
    EXPECT_EQ(Read(location + u"Spelling/words.dic"_s), "dic");
    EXPECT_EQ(Read(location + u"Spelling/words.aff"_s), "aff");

    // A pair already there is replaced without a question: the ".dic" at the
    // next start, the ".aff" at once.
    WriteTestArchive(pair, {"zip"}, {{"words.dic", "dic2"}, {"words.aff", "aff2"}});
    installer.Clear();
    questions.messages.clear();
    installer.ExamineFiles({pair});
    const TModuleInstaller::TRunResult run = installer.InstallSelected(false);
    EXPECT_TRUE(run.Deferred);
    EXPECT_TRUE(questions.messages.isEmpty()) << questions.messages.join(u'\n').toStdString();
    EXPECT_EQ(Read(location + u"Spelling/words.aff"_s), "aff2");
    EXPECT_EQ(Read(location + u"Spelling/words.dic"_s), "dic");
    ProcessPendingModuleInstalls();
    EXPECT_EQ(Read(location + u"Spelling/words.dic"_s), "dic2");
}

TEST_F(Installer, ReplacementsWaitForTheNextStartAndYesToAllAnswersTheRest) {
    // Two installed modules, and a chosen file of the same name as one.
    Write(location + u"Books/a.ovm"_s, "old a");
    Write(location + u"Books/b.ovm"_s, "old b");
    TFileManager::AddKnownFile(location + u"Books/a.ovm"_s);
    TFileManager::AddKnownFile(location + u"Books/b.ovm"_s);
    Write(Root(u"chosen/b.ovm"_s), "new b");
    const QString archive = Archive(u"a.zip"_s, {{"a.ovm", "new a"}});
    installer.ExamineFiles({archive, Root(u"chosen/b.ovm"_s), Root(u"chosen/b.ovm"_s)});
    ASSERT_EQ(Captions(), (QStringList{u"a.ovm"_s, Root(u"chosen/b.ovm"_s)})) << "the same file is listed once";
    questions.answers = {IDYESTOALL};
    const TModuleInstaller::TRunResult run = installer.InstallSelected(false);
    EXPECT_EQ(run.Installed, 2);
    EXPECT_TRUE(run.Deferred);
    ASSERT_EQ(questions.messages.size(), 1) << "Yes to All answered the second question";
    EXPECT_TRUE(questions.messages[0].contains(location + u"Books/a.ovm"_s));
    EXPECT_TRUE(questions.messages[0].contains(u"highlighting"_s));
    EXPECT_EQ(Read(location + u"Books/a.ovm"_s), "old a");
    const QStringList lines = Queued();
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_TRUE(IsInstallTempPath(line.section(u'=', 1))) << "staged: " << line.toStdString();

    // The next start puts both in place; the chosen file stays where it was.
    ProcessPendingModuleInstalls();
    EXPECT_EQ(Read(location + u"Books/a.ovm"_s), "new a");
    EXPECT_EQ(Read(location + u"Books/b.ovm"_s), "new b");
    EXPECT_EQ(Read(Root(u"chosen/b.ovm"_s)), "new b");
    EXPECT_FALSE(QFileInfo::exists(PendingInstallsFileName()));

    // The next run asks again; No leaves the module alone.
    questions.messages.clear();
    questions.answers = {IDNO};
    const TModuleInstaller::TRunResult again = installer.InstallSelected(false);
    EXPECT_EQ(again.Installed, 0);
    EXPECT_EQ(questions.messages.size(), 2);
    EXPECT_TRUE(Queued().isEmpty());
}

TEST_F(Installer, FailedEntryKeepsTheLinesOfTheOnesBefore) {
    Write(location + u"Books/a.ovm"_s, "old a");
    TFileManager::AddKnownFile(location + u"Books/a.ovm"_s);
    const QString first = Archive(u"first.zip"_s, {{"a.ovm", "new a"}});
    const QString second = Archive(u"second.zip"_s, {{"b.ovm", "b"}});
    const QString third = Archive(u"third.zip"_s, {{"c.ovm", "c"}});
    installer.ExamineFiles({first, second, third});
    ASSERT_EQ(installer.Entries().size(), 3u);
    // The second archive breaks after it was listed.
    WriteFileAtomically(second, "no longer an archive");
    questions.answers = {IDYES};
    const TModuleInstaller::TRunResult run = installer.InstallSelected(false);
    EXPECT_EQ(run.Installed, 2);
    EXPECT_TRUE(Said(u"Failed to extract file [b.ovm]"_s));
    ASSERT_EQ(Queued().size(), 1);
    EXPECT_TRUE(Queued()[0].startsWith(location + u"Books/a.ovm="_s));
    EXPECT_EQ(Read(location + u"Books/c.ovm"_s), "c");
}

TEST_F(Installer, ArchivesThatCannotBeInstalledAreReported) {
    Write(Root(u"downloads/setup.exe"_s), std::string(2048, 'Z'));
    const QString evil = Archive(u"evil.tar"_s, {{"../../escape.ovm", "x"}, {"/abs.ovm", "x"}}, {"pax"});
    const QString noModules = Archive(u"none.zip"_s, {{"readme.txt", "x"}});
    const QString noModulesEither = Archive(u"none2.zip"_s, {{"readme.txt", "x"}});
    Write(location + u"Books/known.ovm"_s, "k");
    TFileManager::AddKnownFile(location + u"Books/known.ovm"_s);
    installer.ExamineFiles(
        {Root(u"downloads/setup.exe"_s), noModules, noModulesEither, location + u"Books/known.ovm"_s, evil});
    EXPECT_EQ(questions.messages,
              (QStringList{
                  FormatMessage(GetMessageText("rc_instmod_unknowntype"), {Root(u"downloads/setup.exe"_s)}),
                  FormatMessage(GetMessageText("rc_instmod_nomodsinarch"), {noModules}),
                  FormatMessage(GetMessageText("rc_instmod_inuse"), {location + u"Books/known.ovm"_s}),
                  GetMessageText("rc_instmod_nomodsinarch_more"),
              }));
    // Entries that would leave the install location fail one by one, and
    // nothing is written outside it.
    ASSERT_EQ(installer.Entries().size(), 2u);
    questions.messages.clear();
    EXPECT_EQ(installer.InstallSelected(false).Installed, 0);
    EXPECT_EQ(questions.messages.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(Root(u"escape.ovm"_s)));
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(location + u"../../escape.ovm"_s)));
    EXPECT_FALSE(QFileInfo::exists(u"/abs.ovm"_s));
    EXPECT_TRUE(QDir(InstallStagingFolder()).isEmpty());
}

TEST_F(Installer, PasswordIsAskedOnceAndAWrongOneOffersARetry) {
    const QString archive =
        Archive(u"secret.zip"_s, {{"a.ovm", "alpha"}, {"b.ovm", "beta"}}, {"zip", nullptr, "pw"});
    installer.ExamineFiles({archive});
    ASSERT_EQ(installer.Entries().size(), 2u);
    questions.typedPassword = u"wrong"_s;
    // The retry question: Yes, with the right password typed this time.
    questions.answers = {IDYES};
    struct Retyping final : IInstallQuestions {
        TScriptedQuestions& inner;
        explicit Retyping(TScriptedQuestions& q) : inner(q) {}
        int Message(const QString& text, int flags) override {
            inner.typedPassword = u"pw"_s;
            return inner.Message(text, flags);
        }
        bool AskPassword(QString& password) override { return inner.AskPassword(password); }
    } retyping(questions);
    TModuleInstaller withRetry(retyping);
    withRetry.SetInstallLocation(location);
    withRetry.ExamineFiles({archive});
    EXPECT_EQ(withRetry.InstallSelected(false).Installed, 2);
    EXPECT_EQ(Read(location + u"Books/a.ovm"_s), "alpha");
    EXPECT_EQ(Read(location + u"Books/b.ovm"_s), "beta");
    EXPECT_TRUE(Said(u"Extract of file [a.ovm] failed. Retry?"_s));
    EXPECT_EQ(questions.passwordsAsked, 2) << "the right password is kept for the second entry";

    // Cancelling the password box fails the entry.
    QDir(location).removeRecursively();
    questions.messages.clear();
    questions.typedPassword.clear();
    EXPECT_EQ(installer.InstallSelected(false).Installed, 0);
    EXPECT_TRUE(Said(u"Failed to extract file [a.ovm]"_s));
    EXPECT_FALSE(QFileInfo::exists(location + u"Books/a.ovm"_s));
}

} // namespace

#include "modules/download/uFrmInstallModules.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// The count under the list: one module in the singular.
TEST_F(Installer, WindowCountsModulesFound) {
    const struct {
        std::vector<TTestArchiveItem> entries;
        const char* all;
        const char* oneUnchecked;
    } cases[] = {
        {{{"a.ovm", "a"}},
         "1 module detected, 1 checked for installation",
         "1 module detected, 0 checked for installation"},
        {{{"a.ovm", "a"}, {"b.ovm", "b"}},
         "2 modules detected, 2 checked for installation",
         "2 modules detected, 1 checked for installation"},
    };
    for (const auto& c : cases) {
        TfrmInstallModules window;
        window.ExamineFiles({Archive(u"count.zip"_s, c.entries)});
        EXPECT_EQ(window.lblFiles->text(), QString::fromUtf8(c.all));
        window.lstFiles->item(0)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(window.lblFiles->text(), QString::fromUtf8(c.oneUnchecked));
    }
}

// The window: files handed in before it opens are examined once it shows;
// in auto-install mode they are installed without questions and the
// restart is offered.
TEST_F(Installer, WindowInstallsQueuedFilesByItselfInAutoInstallMode) {
    Write(location + u"Books/a.ovm"_s, "old a");
    TFileManager::AddKnownFile(location + u"Books/a.ovm"_s);
    const QString archive = Archive(u"a.zip"_s, {{"a.ovm", "new a"}, {"b.ovm", "b"}});
    int restarts = 0;
    TfrmInstallModules window;
    window.SetRestart([&] { ++restarts; });
    window.AddFile(archive);
    window.SetAutoInstall();
    EXPECT_EQ(window.Queue(), QStringList{archive}) << "a hidden window waits";
    answer = IDYES;
    window.show();
    for (int i = 0; i < 20 && window.isVisible(); ++i)
        QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(restarts, 1);
    ASSERT_EQ(boxes.size(), 1u) << "no question before the summary";
    EXPECT_TRUE(boxes[0].text.contains(GetMessageText("rc_instmod_instsuccess_more")));
    EXPECT_EQ(Read(location + u"Books/b.ovm"_s), "b");
    EXPECT_EQ(Queued().size(), 1);

    // Shown again, the window starts empty and asks again.
    boxes.clear();
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.lstFiles->count(), 0);
    EXPECT_FALSE(window.cmdInstallSelected->isEnabled());
    window.ExamineFiles({archive});
    EXPECT_EQ(window.lstFiles->count(), 2);
    EXPECT_EQ(window.lblFiles->text(), u"2 modules detected, 2 checked for installation"_s);
    window.lstFiles->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(window.lblFiles->text(), u"2 modules detected, 1 checked for installation"_s);
    answer = IDNO;
    window.cmdInstallSelected->click();
    EXPECT_EQ(boxes.size(), 1u) << "the replacement question, answered No";
    EXPECT_EQ(restarts, 1);
    window.close();
}

} // namespace
