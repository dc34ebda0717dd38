#include "ArchiveTestSupport.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/PendingInstalls.h"
#include "foundation/sql/ovSQLite3.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "modules/download/DownloadSettings.h"
#include "modules/download/ModuleInstaller.h"
#include "store/ModuleFormat.h"
#include "store/TFileManager.h"
#include "tests/support/ProgramFixture.h"

#include <deque>
#include <optional>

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
        std::optional<QString> typed;
        if (!typedPassword.isEmpty())
            typed = typedPassword;
        if (!passwords.empty()) {
            typed = passwords.front();
            passwords.pop_front();
        }
        password = typed.value_or(QString());
        return typed.has_value();
    }
    void ShowExtracting(const QString& text) override {
        if (!cancelAt.isEmpty() && text.contains(cancelAt))
            cancelled = true;
    }
    bool Progress(bool, int64_t) override { return !cancelled; }
    void LeftOut(const QString& archive) override { leftOut.append(archive); }
    QStringList messages;
    QStringList leftOut;
    // Cancel is pressed once an entry whose caption holds this is extracted.
    QString cancelAt;
    bool cancelled = false;
    std::deque<int> answers;
    // Typed in the password box: the scripted ones in turn (Cancel, or an
    // answer: an empty one is OK with the box empty), then typedPassword
    // (empty: Cancel).
    static constexpr std::nullopt_t Cancel = std::nullopt;
    std::deque<std::optional<QString>> passwords;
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

    // A module file of the given kind ("type" in its config table), made as
    // the program makes one; modules of one kind differ by their names.
    std::string ModuleBytes(int type, const QString& name = u"module"_s) {
        const QString path = Root(u"made/"_s + name + u".ovm"_s);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        TNewModuleInfo info;
        info.Title = name;
        ModuleFormat::CreateModuleFile(*ModuleKindOfFileType(type), path, info);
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
    // The lines of the queue; none without its file.
    static QStringList Queued() {
        TTntStringList list;
        if (QFileInfo::exists(PendingInstallsFileName()))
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
        // Nothing deferred, no queue file; staging is cleaned.
        EXPECT_FALSE(QFileInfo::exists(PendingInstallsFileName()));
        EXPECT_TRUE(QDir(InstallStagingFolder()).isEmpty());
    }
}

// A Bible's indexes and a dictionary's ".aff" are found without regard to
// case; of two that differ only in case, the first listed.
TEST_F(Installer, CompanionsAreFoundWithoutRegardToCase) {
    installer.ExamineFiles({Archive(u"case.zip"_s, {{"Bibles/KJV.ont", "verses"},
                                                    {"bibles/kjv.ont.PRE.IDX", "first"},
                                                    {"Bibles/KJV.ont.pre.idx", "second"},
                                                    {"Bibles/kjv.ONT.pre.idx3", "index3"},
                                                    {"Words.dic", "dic"},
                                                    {"words.AFF", "aff"}})});
    ASSERT_EQ(Captions(), (QStringList{u"Bibles/KJV.ont"_s, u"Spelling diciontary (Words.dic)"_s}));
    EXPECT_EQ(installer.Entries()[0].Extract->PreIdxItem, u"bibles/kjv.ont.PRE.IDX"_s);
    EXPECT_EQ(installer.Entries()[0].Extract->PreIdx3Item, u"Bibles/kjv.ONT.pre.idx3"_s);
    EXPECT_EQ(installer.Entries()[1].Extract->AffItem, u"words.AFF"_s);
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
    const std::string oldA = ModuleBytes(3, u"old a"_s), newA = ModuleBytes(3, u"new a"_s);
    const std::string oldB = ModuleBytes(3, u"old b"_s), newB = ModuleBytes(3, u"new b"_s);
    Write(location + u"Books/a.ovm"_s, oldA);
    Write(location + u"Books/b.ovm"_s, oldB);
    TFileManager::AddKnownFile(location + u"Books/a.ovm"_s);
    TFileManager::AddKnownFile(location + u"Books/b.ovm"_s);
    Write(Root(u"chosen/b.ovm"_s), newB);
    const QString archive = Archive(u"a.zip"_s, {{"a.ovm", newA}});
    installer.ExamineFiles({archive, Root(u"chosen/b.ovm"_s), Root(u"chosen/b.ovm"_s)});
    ASSERT_EQ(Captions(), (QStringList{u"a.ovm"_s, Root(u"chosen/b.ovm"_s)})) << "the same file is listed once";
    questions.answers = {IDYESTOALL};
    const TModuleInstaller::TRunResult run = installer.InstallSelected(false);
    EXPECT_EQ(run.Installed, 2);
    EXPECT_TRUE(run.Deferred);
    ASSERT_EQ(questions.messages.size(), 1) << "Yes to All answered the second question";
    EXPECT_TRUE(questions.messages[0].contains(location + u"Books/a.ovm"_s));
    EXPECT_TRUE(questions.messages[0].contains(u"highlighting"_s));
    EXPECT_EQ(Read(location + u"Books/a.ovm"_s), oldA);
    const QStringList lines = Queued();
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_TRUE(IsInstallTempPath(line.section(u'=', 1))) << "staged: " << line.toStdString();

    // The next start puts both in place; the chosen file stays where it was.
    ProcessPendingModuleInstalls();
    EXPECT_EQ(Read(location + u"Books/a.ovm"_s), newA);
    EXPECT_EQ(Read(location + u"Books/b.ovm"_s), newB);
    EXPECT_EQ(Read(Root(u"chosen/b.ovm"_s)), newB);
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
    Write(location + u"Books/a.ovm"_s, ModuleBytes(3, u"old a"_s));
    TFileManager::AddKnownFile(location + u"Books/a.ovm"_s);
    const std::string c = ModuleBytes(3, u"c"_s);
    const QString first = Archive(u"first.zip"_s, {{"a.ovm", ModuleBytes(3, u"new a"_s)}});
    const QString second = Archive(u"second.zip"_s, {{"b.ovm", ModuleBytes(3, u"b"_s)}});
    const QString third = Archive(u"third.zip"_s, {{"c.ovm", c}});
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
    EXPECT_EQ(Read(location + u"Books/c.ovm"_s), c);
}

TEST_F(Installer, ArchivesThatCannotBeInstalledAreReported) {
    Write(Root(u"downloads/setup.exe"_s), std::string(2048, 'Z'));
    const QString evil = Archive(u"evil.tar"_s,
                                 {{"../../escape.ovm", "x"},
                                  {"/abs.ovm", "x"},
                                  {"~/home.ovm", "x"},
                                  {"lnk", "", AE_IFLNK, Root(u"outside"_s).toStdString()},
                                  {"lnk/in.ovm", "x"}},
                                 {"pax"});
    const QString noModules = Archive(u"none.zip"_s, {{"readme.txt", "x"}});
    const QString noModulesEither = Archive(u"none2.zip"_s, {{"readme.txt", "x"}});
    Write(location + u"Books/known.ovm"_s, "k");
    TFileManager::AddKnownFile(location + u"Books/known.ovm"_s);
    installer.ExamineFiles(
        {Root(u"downloads/setup.exe"_s), noModules, noModulesEither, location + u"Books/known.ovm"_s, evil});
    // Entries whose paths climb out, are absolute or have a "~" folder are
    // not offered: one message says so for the whole examination.
    const QString unsafe =
        QStringList{
            FormatMessage(GetMessageText("rc_instmod_unsafe"), {u"3"_s}),
            FormatMessage(GetMessageText("rc_instmod_unsafe_line"), {u"../../escape.ovm"_s, evil}),
            FormatMessage(GetMessageText("rc_instmod_unsafe_line"), {u"/abs.ovm"_s, evil}),
            FormatMessage(GetMessageText("rc_instmod_unsafe_line"), {u"~/home.ovm"_s, evil}),
        }
            .join(u"\r\n"_s);
    EXPECT_EQ(questions.messages,
              (QStringList{
                  FormatMessage(GetMessageText("rc_instmod_unknowntype"), {Root(u"downloads/setup.exe"_s)}),
                  FormatMessage(GetMessageText("rc_instmod_nomodsinarch"), {noModules}),
                  FormatMessage(GetMessageText("rc_instmod_inuse"), {location + u"Books/known.ovm"_s}),
                  GetMessageText("rc_instmod_nomodsinarch_more"),
                  unsafe,
              }));
    // An entry below a link of the archive fails at installation, and
    // nothing is written outside the install location.
    ASSERT_EQ(Captions(), QStringList{u"lnk/in.ovm"_s});
    questions.messages.clear();
    EXPECT_EQ(installer.InstallSelected(false).Installed, 0);
    EXPECT_EQ(questions.messages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(location + u"~"_s));
    EXPECT_FALSE(QFileInfo::exists(location + u"lnk"_s));
    EXPECT_FALSE(QFileInfo::exists(Root(u"outside"_s)));
    EXPECT_FALSE(QFileInfo::exists(Root(u"escape.ovm"_s)));
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(location + u"../../escape.ovm"_s)));
    EXPECT_FALSE(QFileInfo::exists(u"/abs.ovm"_s));
    EXPECT_TRUE(QDir(InstallStagingFolder()).isEmpty());
}

TEST_F(Installer, PasswordIsAskedOnceAndAWrongOneIsAskedAgain) {
    const std::string alpha = ModuleBytes(3, u"alpha"_s), beta = ModuleBytes(3, u"beta"_s);
    const QString archive =
        Archive(u"secret.zip"_s, {{"a.ovm", alpha}, {"b.ovm", beta}}, {"zip", nullptr, "pw"});
    installer.ExamineFiles({archive});
    ASSERT_EQ(installer.Entries().size(), 2u);
    // Told that it was wrong, then the right password typed.
    questions.passwords = {u"wrong"_s, u"pw"_s};
    EXPECT_EQ(installer.InstallSelected(false).Installed, 2);
    EXPECT_EQ(Read(location + u"Books/a.ovm"_s), alpha);
    EXPECT_EQ(Read(location + u"Books/b.ovm"_s), beta);
    EXPECT_EQ(questions.messages,
              QStringList{FormatMessage(GetMessageText("rc_instmod_wrongpassword"), {archive})});
    EXPECT_EQ(questions.passwordsAsked, 2) << "the right password is kept for the second entry";

    // Cancelling the password box leaves the archive out: neither entry is
    // installed, the box is not shown again for the second, nothing is
    // said (the window forgets the passwords when it opens again).
    QDir(location).removeRecursively();
    questions.messages.clear();
    questions.passwordsAsked = 0;
    installer.ForgetPasswords();
    const TModuleInstaller::TRunResult run = installer.InstallSelected(false);
    EXPECT_EQ(run.Installed, 0);
    EXPECT_EQ(run.LeftOut, QStringList{archive});
    EXPECT_TRUE(questions.messages.isEmpty()) << questions.messages.join(u'\n').toStdString();
    EXPECT_EQ(questions.passwordsAsked, 1);
    EXPECT_FALSE(QFileInfo::exists(location + u"Books/a.ovm"_s));
}

// An installer made with NSIS and an encrypted 7z install their modules
// (through 7-Zip); a wrong password writes nothing.
TEST_F(Installer, NsisInstallersAndEncrypted7zInstallTheirModules) {
    const std::string book = ModuleBytes(3, u"book"_s), secret = ModuleBytes(3, u"secret"_s);
    const QString setup = Root(u"downloads/setup.exe"_s);
    QDir().mkpath(Root(u"downloads"_s));
    if (!MakeNsisInstaller(setup, {{"Program Files/Modules/book.ovm", book}}))
        GTEST_SKIP() << "makensis (Debian's nsis) is not installed: no installer to install from";
    const QString data = Root(u"downloads/data.7z"_s), names = Root(u"downloads/names.7z"_s);
    MakeEncrypted7z(data, {{"secret.ovm", secret}}, u"pw"_s, false);
    MakeEncrypted7z(names, {{"Books/named.ovm", secret}}, u"pw"_s, true);

    // The names of an encrypted 7z need the password: a wrong one is told
    // and asked again, and Cancel then lists nothing.
    questions.passwords = {u"wrong"_s, TScriptedQuestions::Cancel};
    installer.ExamineFiles({names});
    EXPECT_EQ(questions.messages,
              QStringList{FormatMessage(GetMessageText("rc_instmod_wrongpassword"), {names})});
    EXPECT_EQ(questions.passwordsAsked, 2);
    questions.typedPassword = u"pw"_s;
    installer.ExamineFiles({setup, names});
    // An installer's file goes by its name alone.
    EXPECT_EQ(Captions(), (QStringList{u"book.ovm"_s, u"Books/named.ovm"_s}));
    EXPECT_EQ(installer.InstallSelected(false).Installed, 2);
    EXPECT_EQ(Read(location + u"Books/book.ovm"_s), book);
    EXPECT_EQ(Read(location + u"Books/named.ovm"_s), secret);

    // Data encrypted, names not: the password is asked at installation; a
    // wrong one is told and asked again (Cancel here) and nothing is written.
    installer.Clear();
    questions.messages.clear();
    questions.passwords = {u"wrong"_s, TScriptedQuestions::Cancel};
    installer.ExamineFiles({data});
    EXPECT_EQ(Captions(), QStringList{u"secret.ovm"_s});
    EXPECT_EQ(installer.InstallSelected(false).Installed, 0);
    EXPECT_EQ(questions.messages,
              QStringList{FormatMessage(GetMessageText("rc_instmod_wrongpassword"), {data})});
    EXPECT_FALSE(QFileInfo::exists(location + u"Books/secret.ovm"_s));
    EXPECT_TRUE(QDir(InstallStagingFolder()).isEmpty());
    // The right one.
    questions.typedPassword = u"pw"_s;
    EXPECT_EQ(installer.InstallSelected(false).Installed, 1);
    EXPECT_EQ(Read(location + u"Books/secret.ovm"_s), secret);
}

// A WIM image (7-Zip) and an encrypted RAR 5 archive (lsar and unar)
// install their modules; each archive is listed once in a run; a wrong
// password offers the retry and writes nothing.
TEST_F(Installer, WimAndEncryptedRarInstallTheirModules) {
    const std::string a = ModuleBytes(3, u"a"_s), b = ModuleBytes(3, u"b"_s),
                      secret = ModuleBytes(3, u"secret"_s);
    const QString wim = Root(u"downloads/mods.wim"_s);
    QDir().mkpath(Root(u"downloads"_s));
    MakeWim(wim, {{"a.ovm", a}, {"b.ovm", b}});
    const QString rar = Root(u"downloads/secret.rar"_s);
    Write(rar, MakeRar5({{"secret.ovm", secret}}, "pw"));
    // 7-Zip counting its listings.
    const QString count = Root(u"listings"_s);
    const TProgramOnPath counting(Root(u"bin"_s), u"7zz"_s,
                                  "[ \"$1\" = l ] && echo l >> '" + count.toStdString() + "'\nexec " +
                                      QStandardPaths::findExecutable(u"7zz"_s).toStdString() + " \"$@\"\n");
    installer.ExamineFiles({wim, rar});
    EXPECT_EQ(Captions(), (QStringList{u"a.ovm"_s, u"b.ovm"_s, u"secret.ovm"_s}));
    EXPECT_EQ(Read(count), "l\n");

    // The wrong password: told and asked again (Cancel), nothing written.
    questions.passwords = {u"wrong"_s, TScriptedQuestions::Cancel};
    EXPECT_EQ(installer.InstallSelected(false).Installed, 2);
    EXPECT_EQ(Read(count), "l\nl\n") << "one listing for both entries of the image";
    EXPECT_EQ(Read(location + u"Books/a.ovm"_s), a);
    EXPECT_EQ(Read(location + u"Books/b.ovm"_s), b);
    EXPECT_EQ(questions.messages,
              QStringList{FormatMessage(GetMessageText("rc_instmod_wrongpassword"), {rar})});
    EXPECT_FALSE(QFileInfo::exists(location + u"Books/secret.ovm"_s));
    EXPECT_TRUE(FilesBelow(InstallStagingFolder()).isEmpty());

    // The right one.
    QDir(location).removeRecursively();
    installer.Clear();
    questions.typedPassword = u"pw"_s;
    installer.ExamineFiles({rar});
    EXPECT_EQ(installer.InstallSelected(false).Installed, 1);
    EXPECT_EQ(Read(location + u"Books/secret.ovm"_s), secret);
}

// A wrong password, whether the archive's names need it (listing) or only
// its entries (extraction), is told as such and asked for again: the right
// one then installs; Cancel then leaves the archive out without a word
// of fault. Neither leaves anything behind. OK with the box empty is a wrong
// password too, never an unknown file.
TEST_F(Installer, WrongPasswordIsToldAndAskedForAgain) {
    const std::string module = ModuleBytes(3, u"secret"_s);
    QDir().mkpath(Root(u"downloads"_s));
    const QString names7z = Root(u"downloads/names.7z"_s), data7z = Root(u"downloads/data.7z"_s),
                  namesRar = Root(u"downloads/names.rar"_s), dataRar = Root(u"downloads/data.rar"_s);
    MakeEncrypted7z(names7z, {{"secret.ovm", module}}, u"pw"_s, true);
    MakeEncrypted7z(data7z, {{"secret.ovm", module}}, u"pw"_s, false);
    Write(namesRar, MakeRar5({{"secret.ovm", module}}, "pw", true));
    Write(dataRar, MakeRar5({{"secret.ovm", module}}, "pw"));
    const QString zip = Archive(u"data.zip"_s, {{"secret.ovm", module}}, {"zip", nullptr, "pw"});
    const struct {
        const char* name;
        QString archive;
        bool names; // the listing needs the password
    } cases[] = {
        {"7z, names encrypted", names7z, true}, {"rar, names encrypted", namesRar, true},
        {"7z, data encrypted", data7z, false},  {"rar, data encrypted", dataRar, false},
        {"zip", zip, false},
    };
    const struct {
        const char* name;
        std::optional<QString> first;
    } firsts[] = {
        {"a wrong password", u"wrong"_s},
        {"OK with the box empty", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wrong = FormatMessage(GetMessageText("rc_instmod_wrongpassword"), {c.archive});
        for (const auto& first : firsts) {
            SCOPED_TRACE(first.name);
            TScriptedQuestions cancelling;
            cancelling.passwords = {first.first, TScriptedQuestions::Cancel};
            TModuleInstaller cancelled(cancelling);
            cancelled.SetInstallLocation(location);
            cancelled.ExamineFiles({c.archive});
            if (c.names) {
                EXPECT_TRUE(cancelled.Entries().empty());
            } else {
                ASSERT_EQ(cancelled.Entries().size(), 1u);
                EXPECT_EQ(cancelled.InstallSelected(false).Installed, 0);
            }
            EXPECT_EQ(cancelling.messages, QStringList{wrong});
            EXPECT_EQ(cancelling.passwordsAsked, 2);
            EXPECT_FALSE(QFileInfo::exists(location + u"Books/secret.ovm"_s));
            EXPECT_TRUE(FilesBelow(InstallStagingFolder()).isEmpty());

            TScriptedQuestions retyping;
            retyping.passwords = {first.first, u"pw"_s};
            TModuleInstaller retyped(retyping);
            retyped.SetInstallLocation(location);
            retyped.ExamineFiles({c.archive});
            EXPECT_EQ(retyped.InstallSelected(false).Installed, 1);
            EXPECT_EQ(retyping.messages, QStringList{wrong});
            EXPECT_EQ(retyping.passwordsAsked, 2);
            EXPECT_EQ(Read(location + u"Books/secret.ovm"_s), module);
            EXPECT_TRUE(FilesBelow(InstallStagingFolder()).isEmpty());
            QFile::remove(location + u"Books/secret.ovm"_s);
        }
    }
}

// Cancel at the question for the password, on every road (the names
// listed, the data extracted; libarchive, 7-Zip, lsar/unar), is the user's
// choice: no message, the archive left out and said so, nothing of it
// written or staged, and the file beside it examined and installed.
TEST_F(Installer, CancelAtThePasswordLeavesTheArchiveOut) {
    const std::string module = ModuleBytes(3, u"secret"_s), other = ModuleBytes(3, u"other"_s);
    QDir().mkpath(Root(u"downloads"_s));
    const QString names7z = Root(u"downloads/names.7z"_s), data7z = Root(u"downloads/data.7z"_s),
                  namesRar = Root(u"downloads/names.rar"_s), dataRar = Root(u"downloads/data.rar"_s);
    MakeEncrypted7z(names7z, {{"secret.ovm", module}, {"more.ovm", module}}, u"pw"_s, true);
    MakeEncrypted7z(data7z, {{"secret.ovm", module}, {"more.ovm", module}}, u"pw"_s, false);
    Write(namesRar, MakeRar5({{"secret.ovm", module}}, "pw", true));
    Write(dataRar, MakeRar5({{"secret.ovm", module}}, "pw"));
    const QString zip =
        Archive(u"data.zip"_s, {{"secret.ovm", module}, {"more.ovm", module}}, {"zip", nullptr, "pw"});
    const QString plain = Archive(u"other.zip"_s, {{"other.ovm", other}});
    const struct {
        const char* name;
        QString archive;
        bool names; // the listing asks
    } cases[] = {
        {"zip", zip, false},
        {"7z, data encrypted", data7z, false},
        {"7z, names encrypted", names7z, true},
        {"rar, data encrypted", dataRar, false},
        {"rar, names encrypted", namesRar, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedQuestions cancelling;
        cancelling.passwords = {TScriptedQuestions::Cancel};
        TModuleInstaller cancelled(cancelling);
        cancelled.SetInstallLocation(location);
        cancelled.ExamineFiles({c.archive, plain});
        QStringList captions;
        for (const TInstallEntry& entry : cancelled.Entries())
            captions.append(entry.Caption);
        if (c.names) {
            EXPECT_EQ(captions, QStringList{u"other.ovm"_s});
            EXPECT_EQ(cancelling.leftOut, QStringList{c.archive});
        } else {
            EXPECT_TRUE(captions.contains(u"secret.ovm"_s));
            EXPECT_TRUE(cancelling.leftOut.isEmpty());
        }
        const TModuleInstaller::TRunResult run = cancelled.InstallSelected(false);
        EXPECT_FALSE(run.Cancelled);
        EXPECT_EQ(run.Installed, 1);
        EXPECT_EQ(run.LeftOut, c.names ? QStringList() : QStringList{c.archive});
        EXPECT_EQ(cancelling.leftOut, QStringList{c.archive});
        EXPECT_TRUE(cancelling.messages.isEmpty()) << cancelling.messages.join(u'\n').toStdString();
        EXPECT_EQ(cancelling.passwordsAsked, 1) << "once for the archive, not once per entry";
        EXPECT_EQ(Read(location + u"Books/other.ovm"_s), other);
        EXPECT_EQ(FilesBelow(location + u"Books"_s), QStringList{u"other.ovm"_s});
        EXPECT_TRUE(FilesBelow(InstallStagingFolder()).isEmpty());
        QDir(location).removeRecursively();
    }
}

// Without 7-Zip (or unar) the user is told once which program and package
// are missing, at examination and at installation, and never asked to retry.
TEST_F(Installer, MissingProgramIsToldOnceWithoutRetry) {
    QDir().mkpath(Root(u"downloads"_s));
    const QString first = Root(u"downloads/first.wim"_s), second = Root(u"downloads/second.wim"_s);
    MakeWim(first, {{"a.ovm", ModuleBytes(3, u"a"_s)}, {"b.ovm", ModuleBytes(3, u"b"_s)}});
    MakeWim(second, {{"c.ovm", ModuleBytes(3, u"c"_s)}});
    const QString rar = Root(u"downloads/r.rar"_s);
    Write(rar, MakeRar5({{"r.ovm", "r"}}));
    installer.ExamineFiles({first});
    ASSERT_EQ(installer.Entries().size(), 2u);
    const TProgramOnPath none(Root(u"empty"_s), QString(), {}, true);
    const QString sevenZip =
        FormatMessage(GetMessageText("rc_instmod_toolmissing"), {u"7zz"_s, first, u"7zip"_s});
    installer.InstallSelected(false);
    EXPECT_EQ(questions.messages, QStringList{sevenZip});

    questions.messages.clear();
    installer.Clear();
    installer.ExamineFiles({first, second, rar});
    EXPECT_TRUE(installer.Entries().empty());
    EXPECT_EQ(questions.messages,
              (QStringList{sevenZip, FormatMessage(GetMessageText("rc_instmod_toolmissing"),
                                                   {u"lsar"_s, rar, u"unar"_s})}));
}

// The module files below the install location (its cache left out).
QStringList InstalledBelow(const QString& location) {
    QStringList files = FilesBelow(location);
    files.removeIf([](const QString& file) { return file.startsWith(u"Cache/"_s); });
    return files;
}

TEST_F(Installer, EntriesPastTheLimitsAreRefusedWithTheLimitTheyBroke) {
    Config::Write(DownloadSettings::kInstallMaxRatio, 4);
    Config::Write(DownloadSettings::kInstallMaxCompanionMB, 1);
    const std::string module = ModuleBytes(3, u"a"_s);
    const QString bomb = Archive(u"bomb.zip"_s, {{"bomb.ovm", std::string(8 << 20, '\0')}});
    const QString huge = Root(u"downloads/huge.zip"_s);
    WriteFileAtomically(huge, HandMadeZip({{"huge.ovm", module}}, 0xC0000000u));
    const QString fonts =
        Archive(u"fonts.zip"_s, {{"a.ovm", module}, {"Fonts/big.ttf", std::string(2 << 20, 'f')}});
    const struct {
        const char* name;
        QString archive;
        QString message;
    } cases[] = {
        {"zip bomb", bomb,
         FormatMessage(GetMessageText("rc_instmod_limit_ratio"), {u"bomb.ovm"_s, bomb, u"4"_s})},
        {"large declared size", huge,
         FormatMessage(GetMessageText("rc_instmod_limit_size"), {u"huge.ovm"_s, huge, u"2048"_s})},
        {"big font", fonts,
         FormatMessage(GetMessageText("rc_instmod_limit_size"), {u"Fonts/big.ttf"_s, fonts, u"1"_s})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installer.Clear();
        questions.messages.clear();
        installer.ExamineFiles({c.archive});
        ASSERT_EQ(installer.Entries().size(), 1u);
        EXPECT_EQ(installer.InstallSelected(false).Installed, 0);
        EXPECT_EQ(questions.messages, QStringList{c.message});
        EXPECT_TRUE(InstalledBelow(location).isEmpty()) << InstalledBelow(location).join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(GetCacheFolder() + u"big.ttf"_s));
        EXPECT_TRUE(FilesBelow(InstallStagingFolder()).isEmpty());
    }
}

// However many entries break a limit, the run says so once: the first
// few by name with their limits, and how many there were.
TEST_F(Installer, ManyRefusedEntriesAreToldInOneMessage) {
    Config::Write(DownloadSettings::kInstallMaxModuleMB, 1);
    std::vector<TTestArchiveItem> items;
    for (int i = 0; i < 14; ++i)
        items.push_back({"m" + std::to_string(i) + ".ovm", std::string((1 << 20) + 1, '\0')});
    const QString archive = Archive(u"many.zip"_s, items);
    installer.ExamineFiles({archive});
    ASSERT_EQ(installer.Entries().size(), 14u);
    EXPECT_EQ(installer.InstallSelected(false).Installed, 0);
    ASSERT_EQ(questions.messages.size(), 1) << questions.messages.join(u'\n').toStdString();
    const QStringList lines = questions.messages[0].split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 12) << questions.messages[0].toStdString();
    EXPECT_EQ(lines[0], FormatMessage(GetMessageText("rc_instmod_limit_many"), {u"14"_s}));
    EXPECT_EQ(lines[1], FormatMessage(GetMessageText("rc_instmod_limit_size_line"), {u"m0.ovm"_s, archive, u"1"_s}));
    EXPECT_EQ(lines[10], FormatMessage(GetMessageText("rc_instmod_limit_size_line"), {u"m9.ovm"_s, archive, u"1"_s}));
    EXPECT_EQ(lines[11], FormatMessage(GetMessageText("rc_instmod_limit_more"), {u"4"_s}));
    EXPECT_TRUE(InstalledBelow(location).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(PendingInstallsFileName()));
}

// Cancel during the third entry: the module placed by the first goes, the
// replacement staged by the second is not queued, the font brought into
// the cache goes; lines queued by earlier runs stay.
TEST_F(Installer, CancelTakesBackWhatTheRunWrote) {
    const std::string oldC = ModuleBytes(3, u"old c"_s);
    Write(location + u"Books/c.ovm"_s, oldC);
    TFileManager::AddKnownFile(location + u"Books/c.ovm"_s);
    const QString earlier = MakeInstallTempFolder();
    Write(earlier + u"d.ovm"_s, ModuleBytes(3, u"d"_s));
    TTntStringList queue;
    queue.Add(location + u"Books/d.ovm="_s + earlier + u"d.ovm"_s);
    queue.SaveToFile(PendingInstallsFileName(), TTntTextEncoding::Utf16LE);
    const QString archive = Archive(u"run.zip"_s, {{"a.ovm", ModuleBytes(3, u"a"_s)},
                                                   {"c.ovm", ModuleBytes(3, u"new c"_s)},
                                                   {"b.ovm", ModuleBytes(3, u"b"_s)},
                                                   {"f.ttf", "font"}});
    installer.ExamineFiles({archive});
    ASSERT_EQ(Captions(), (QStringList{u"a.ovm"_s, u"c.ovm"_s, u"b.ovm"_s}));
    questions.answers = {IDYES};
    questions.cancelAt = u"[b.ovm]"_s;
    const TModuleInstaller::TRunResult run = installer.InstallSelected(false);
    EXPECT_TRUE(run.Cancelled);
    EXPECT_EQ(run.Installed, 0);
    EXPECT_EQ(questions.messages.size(), 1) << "only the replacement question";
    EXPECT_EQ(InstalledBelow(location), QStringList{u"Books/c.ovm"_s});
    EXPECT_EQ(Read(location + u"Books/c.ovm"_s), oldC);
    EXPECT_FALSE(QFileInfo::exists(GetCacheFolder() + u"f.ttf"_s));
    EXPECT_EQ(Queued(), QStringList{queue[0]});
    EXPECT_EQ(FilesBelow(InstallStagingFolder()),
              QStringList{QDir(InstallStagingFolder()).relativeFilePath(earlier + u"d.ovm"_s)});
}

// An installation run first removes what one that was killed left in the
// staging folders; the replacement an earlier run queued stays queued.
TEST_F(Installer, ARunRemovesWhatAKilledOneLeft) {
    const QString abandoned = InstallStagingFolder() + u"ovinstmod_1_2/"_s;
    Write(abandoned + u"Books/partial.ovm"_s, "part");
    Write(location + u"Books/c.ovm"_s, ModuleBytes(3, u"old c"_s));
    TFileManager::AddKnownFile(location + u"Books/c.ovm"_s);
    const std::string newC = ModuleBytes(3, u"new c"_s);
    installer.ExamineFiles({Archive(u"c.zip"_s, {{"c.ovm", newC}})});
    questions.answers = {IDYES};
    ASSERT_TRUE(installer.InstallSelected(false).Deferred);
    const QStringList queued = Queued();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(abandoned));

    Write(abandoned + u"Books/partial.ovm"_s, "part");
    installer.Clear();
    installer.ExamineFiles({Archive(u"d.zip"_s, {{"d.ovm", ModuleBytes(3, u"d"_s)}})});
    EXPECT_EQ(installer.InstallSelected(false).Installed, 1);
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_EQ(Queued(), queued);
    ProcessPendingModuleInstalls();
    EXPECT_EQ(Read(location + u"Books/c.ovm"_s), newC);
}

// A module file that does not open as a module is refused with its name
// and the reason before anything is placed or replaced.
TEST_F(Installer, BrokenModulesAreRefusedBeforeAnythingIsReplaced) {
    const std::string old = ModuleBytes(3, u"old"_s);
    Write(location + u"Books/m.ovm"_s, old);
    TFileManager::AddKnownFile(location + u"Books/m.ovm"_s);
    const auto database = [&](const char* sql) {
        const QString path = Root(u"made/raw.ovm"_s);
        QFile::remove(path);
        sql_exec(sql_open(path).get(), sql);
        return Read(path);
    };
    const std::string module = ModuleBytes(3, u"new"_s);
    const struct {
        const char* name;
        std::string bytes;
        QString reason;
    } cases[] = {
        {"not a database", std::string(4096, 'x'), u"does not open as a module database"_s},
        {"empty file", std::string(), u"has no table \"config\""_s},
        {"cut off", module.substr(0, module.size() / 2), u"does not open as a module database"_s},
        {"no config table", database("CREATE TABLE topics(id);"), u"has no table \"config\""_s},
        {"no kind", database("CREATE TABLE config(name, value);"), u"does not say what kind"_s},
        {"unknown kind",
         database("CREATE TABLE config(name, value); INSERT INTO config VALUES('type', '7');"),
         u"does not say what kind"_s},
        {"book without topics",
         database("CREATE TABLE config(name, value); INSERT INTO config VALUES('type', '3');"),
         u"has no table \"topics\""_s},
    };
    for (const bool inArchive : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inArchive ? " in an archive" : " chosen"));
            installer.Clear();
            questions.messages.clear();
            questions.answers = {IDYES};
            const QString chosen = Root(u"chosen/m.ovm"_s);
            Write(chosen, c.bytes);
            installer.ExamineFiles({inArchive ? Archive(u"m.zip"_s, {{"m.ovm", c.bytes}}) : chosen});
            ASSERT_EQ(installer.Entries().size(), 1u);
            EXPECT_EQ(installer.InstallSelected(false).Installed, 0);
            ASSERT_EQ(questions.messages.size(), 1);
            EXPECT_TRUE(questions.messages[0].startsWith(u"The module [m.ovm] cannot be installed: the "_s))
                << questions.messages[0].toStdString();
            EXPECT_TRUE(questions.messages[0].contains(c.reason)) << questions.messages[0].toStdString();
            EXPECT_EQ(Read(location + u"Books/m.ovm"_s), old);
            EXPECT_TRUE(Queued().isEmpty());
            EXPECT_TRUE(FilesBelow(InstallStagingFolder()).isEmpty());
        }
    }
}

// A zip of a sample module whose file name an installed module has: the
// installed one is replaced where it lies (here the program folder), after
// the question, at the next start.
TEST_F(Installer, SampleModuleOfATakenNameReplacesTheInstalledOne) {
    const QString sample = QStringLiteral(ORVANTO_PROGRAM_FOLDER "/Modules/nave.ovm");
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "no sample module nave.ovm";
    const QString installed = Program(u"Modules/nave.ovm"_s);
    Write(installed, ModuleBytes(1, u"older nave"_s));
    TFileManager::Initialize();
    ASSERT_EQ(TFileManager::FindFileByName(u"nave.ovm"_s), installed);
    const std::string nave = Read(sample);
    installer.ExamineFiles({Archive(u"nave.zip"_s, {{"nave.ovm", nave}})});
    questions.answers = {IDYES};
    const TModuleInstaller::TRunResult run = installer.InstallSelected(false);
    EXPECT_EQ(run.Installed, 1);
    EXPECT_TRUE(run.Deferred);
    ASSERT_EQ(questions.messages.size(), 1) << questions.messages.join(u'\n').toStdString();
    EXPECT_TRUE(questions.messages[0].startsWith(
        FormatMessage(GetMessageText("rc_instmod_targetexists"), {installed})));
    ASSERT_EQ(Queued().size(), 1);
    EXPECT_TRUE(Queued()[0].startsWith(installed + u'='));
    ProcessPendingModuleInstalls();
    EXPECT_EQ(Read(installed), nave);
    EXPECT_FALSE(QFileInfo::exists(PendingInstallsFileName()));
    EXPECT_TRUE(FilesBelow(InstallStagingFolder()).isEmpty());
}

// The installer's messages break their lines with CR LF: where a lone CR is
// no line break (a terminal, a plain text copy) their sentences ran
// together.
TEST_F(Installer, MessagesBreakTheirLinesEverywhere) {
    for (const char* key :
         {"rc_instmod_extractfail", "rc_instmod_targetexists", "rc_instmod_instsuccess",
          "rc_instmod_instsuccess_more", "rc_instmod_nomodsinarch_more", "rc_instmod_badmodule"}) {
        const QString text = GetMessageText(key);
        EXPECT_TRUE(text.contains(u'\n') && !QString(text).remove(u"\r\n"_s).contains(u'\r')) << key;
    }
    EXPECT_TRUE(
        TerminalText(GetMessageText("rc_instmod_extractfail")).contains(u"from archive.\nInstallation"_s));
}

} // namespace

#include "modules/download/uFrmInstallModules.h"
#include "tests/support/DialogEnds.h"
#include "tests/support/ModalAnswer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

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

// The window, Cancel pressed in the password box while an archive is
// listed or installed: no box, the window stays with its other files, the
// archive is said to be left out and stays listed (checked) to try again,
// and nothing of it is installed.
TEST_F(Installer, WindowStaysWithItsFilesWhenThePasswordIsCancelled) {
    const std::string module = ModuleBytes(3, u"secret"_s), other = ModuleBytes(3, u"other"_s);
    QDir().mkpath(Root(u"downloads"_s));
    const QString names7z = Root(u"downloads/names.7z"_s), data7z = Root(u"downloads/data.7z"_s);
    MakeEncrypted7z(names7z, {{"secret.ovm", module}}, u"pw"_s, true);
    MakeEncrypted7z(data7z, {{"secret.ovm", module}}, u"pw"_s, false);
    const QString zip = Archive(u"data.zip"_s, {{"secret.ovm", module}}, {"zip", nullptr, "pw"});
    const QString plain = Archive(u"other.zip"_s, {{"other.ovm", other}});
    const struct {
        const char* name;
        QString archive;
        bool names;
    } cases[] = {
        {"zip extracted", zip, false},
        {"7z extracted", data7z, false},
        {"7z with encrypted names listed", names7z, true},
    };
    const QString leftOut = FormatMessage(GetMessageText("rc_instmod_nopassword"), {QString()});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        answer = IDNO; // the restart question after the summary
        int asked = 0;
        const TModalAnswer cancel(TModalAnswer::Of<QInputDialog>([&](QInputDialog& dialog) {
                                      ++asked;
                                      dialog.reject();
                                  }),
                                  0);
        TfrmInstallModules window;
        window.SetRestart([] { ADD_FAILURE() << "no restart was asked for"; });
        window.show();
        window.ExamineFiles({c.archive, plain});
        EXPECT_EQ(window.lstFiles->count(), c.names ? 1 : 2);
        if (!c.names)
            window.cmdInstallSelected->click();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(window.isVisible()) << "the window stays";
        EXPECT_TRUE(window.lblLeftOut->isVisible());
        EXPECT_TRUE(window.lblLeftOut->text().contains(c.archive)) << window.lblLeftOut->text().toStdString();
        EXPECT_TRUE(window.lblLeftOut->text().startsWith(leftOut.section(u'[', 0, 0)));
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes)
            texts.append(box.text);
        if (c.names) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();
            window.cmdInstallSelected->click();
            EXPECT_FALSE(window.isVisible()) << "closes after a run that left nothing out";
        } else {
            // The summary of the other file, no error.
            ASSERT_EQ(texts.size(), 1) << texts.join(u'\n').toStdString();
            EXPECT_TRUE(texts[0].contains(FormatMessage(GetMessageText("rc_instmod_instsuccess"), {u"1"_s})));
            ASSERT_EQ(window.lstFiles->count(), 2) << "the list stays";
            EXPECT_EQ(window.lstFiles->item(0)->checkState(), Qt::Checked)
                << "the archive left out, to try again";
            EXPECT_EQ(window.lstFiles->item(1)->checkState(), Qt::Unchecked) << "the one installed";
        }
        EXPECT_EQ(Read(location + u"Books/other.ovm"_s), other);
        EXPECT_FALSE(QFileInfo::exists(location + u"Books/secret.ovm"_s));
        EXPECT_TRUE(FilesBelow(InstallStagingFolder()).isEmpty());
        window.close();
        QDir(location).removeRecursively();
    }
}

// However the window is closed (Close, Esc, its close box), it forgets what
// it listed and the archive passwords typed into it at once, not only when
// it opens again: asked for the same archive, it asks again.
TEST_F(Installer, WindowForgetsItsListAndPasswordsWhicheverWayItCloses) {
    const QString archive = Archive(u"listed.zip"_s, {{"a.ovm", ModuleBytes(3, u"a"_s)}});
    for (const DialogEnds::TEnd& end : DialogEnds::Closing) {
        SCOPED_TRACE(end.Name);
        int asked = 0;
        const TModalAnswer typing(TModalAnswer::Of<QInputDialog>([&](QInputDialog& dialog) {
                                      ++asked;
                                      dialog.setTextValue(u"secret"_s);
                                      dialog.accept();
                                  }),
                                  0);
        TfrmInstallModules window;
        window.show();
        window.ExamineFiles({archive});
        ASSERT_EQ(window.lstFiles->count(), 1);
        QString password;
        window.Installer().ArchivePasswordPrompt(archive, password);
        window.Installer().ArchivePasswordPrompt(archive, password);
        EXPECT_EQ(password, u"secret"_s);
        EXPECT_EQ(asked, 1) << "kept while the window is open";

        DialogEnds::End(window, end.Way, nullptr, window.cmdClose);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.lstFiles->count(), 0);
        EXPECT_TRUE(window.Installer().Entries().empty());
        password.clear();
        window.Installer().ArchivePasswordPrompt(archive, password);
        EXPECT_EQ(asked, 2) << "the password was still held";
    }
}

// The window: files handed in before it opens are examined once it shows;
// in auto-install mode they are installed without questions and the
// restart is offered.
TEST_F(Installer, WindowInstallsQueuedFilesByItselfInAutoInstallMode) {
    Write(location + u"Books/a.ovm"_s, ModuleBytes(3, u"old a"_s));
    TFileManager::AddKnownFile(location + u"Books/a.ovm"_s);
    const std::string b = ModuleBytes(3, u"b"_s);
    const QString archive = Archive(u"a.zip"_s, {{"a.ovm", ModuleBytes(3, u"new a"_s)}, {"b.ovm", b}});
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
    EXPECT_EQ(Read(location + u"Books/b.ovm"_s), b);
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
    // Cancel, shown with the progress bar, stops the run at its next step.
    EXPECT_TRUE(window.Progress(false, 1));
    window.cmdCancelInstall->click();
    EXPECT_FALSE(window.Progress(false, 2));
    window.close();
}

} // namespace

namespace {

// Paint events of the window's widgets.
struct TPaintCounter final : QObject {
    explicit TPaintCounter(QWidget& window) : Window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &Window)
            ++Count;
        return false;
    }
    QWidget& Window;
    int Count = 0;
};

// The window reads the archive: it says so, offers its Cancel and takes no
// other file meanwhile.
bool ShowsTheWait(const TfrmInstallModules& window, const QString& archive) {
    return window.Examining() && window.lblProgress->isVisible() &&
           window.lblProgress->text() == FormatMessage(GetMessageText("rc_instmod_reading"), {archive}) &&
           window.cmdCancelInstall->isVisible() && window.cmdCancelInstall->isEnabled() &&
           !window.cmdBrowse->isEnabled();
}

// A 7-Zip that never answers: the window shows the wait with its Cancel and
// paints meanwhile; Cancel ends the program at once and says nothing; the
// bounded wait ends with the message naming the program and the archive.
TEST_F(Installer, WindowWaitsOnAProgramThatDoesNotAnswer) {
    const QString archive = Root(u"downloads/hangs.bin"_s);
    Write(archive, std::string(4096, 'h'));
    const QString pidFile = Root(u"pid"_s);
    const TProgramOnPath hanging(Root(u"bin"_s), u"7zz"_s,
                                 "echo $$ > '" + pidFile.toStdString() + "'\nexec /bin/sleep 60\n");
    const auto pid = [&] { return QString::fromStdString(Read(pidFile)).trimmed().toLongLong(); };
    TfrmInstallModules window;
    window.show();
    TPaintCounter paints(window);
    qApp->installEventFilter(&paints);
    bool waitShown = false;
    int paintsBefore = 0;
    QElapsedTimer clicked;
    QTimer::singleShot(500, &window, [&] {
        waitShown = ShowsTheWait(window, archive);
        paintsBefore = paints.Count;
        clicked.start();
        window.cmdCancelInstall->click();
    });
    window.ExamineFiles({archive});
    const qint64 afterClick = clicked.elapsed();
    qApp->removeEventFilter(&paints);
    EXPECT_TRUE(waitShown);
    EXPECT_GT(paintsBefore, 0) << "the window painted while 7-Zip was waited on";
    EXPECT_LT(afterClick, 1000);
    EXPECT_TRUE(ProcessEnded(pid()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(window.lblProgress->isVisible());
    EXPECT_TRUE(window.cmdBrowse->isEnabled());

    // The bound on the wait, one second here.
    Config::Write(DownloadSettings::kInstallToolSilence, 1);
    QElapsedTimer clock;
    clock.start();
    window.ExamineFiles({archive});
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              FormatMessage(GetMessageText("rc_instmod_toolsilent"), {u"7zz"_s, u"1"_s, archive}));
    EXPECT_TRUE(ProcessEnded(pid()));
    window.close();
}

// An archive of many entries is read by libarchive with the window's events
// let through: the window paints, shows the wait with its Cancel, and a
// cancel ends the examination at once (the files after it not looked into,
// nothing said); read to its end, its module is listed. The cancel comes at
// the first let-through (the archive is read in a fraction of a second on
// a fast machine), and what was painted then counts.
TEST_F(Installer, WindowLetsEventsThroughWhileItReadsALargeArchive) {
    std::vector<TTestArchiveItem> items;
    for (int i = 0; i < 20000; ++i)
        items.emplace_back(QString::asprintf("empty/%05d.txt", i).toStdString(), std::string());
    items.emplace_back("b.ovm", ModuleBytes(3, u"b"_s));
    const QString large = Archive(u"large.zip"_s, items);
    const QString small = Archive(u"small.zip"_s, {{"c.ovm", ModuleBytes(3, u"c"_s)}});
    TfrmInstallModules window;
    window.show();
    TPaintCounter paints(window);
    qApp->installEventFilter(&paints);
    bool waitShown = false;
    // Cancel at the first let-through: a timer of no interval runs then.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        if (!window.Examining())
            return;
        waitShown = ShowsTheWait(window, large);
        watch.stop();
        window.cmdCancelInstall->click();
    });
    watch.start();
    window.ExamineFiles({large, small});
    watch.stop();
    // No event ran since the examination ended.
    const int paintsWhileReading = paints.Count;
    qApp->removeEventFilter(&paints);
    EXPECT_TRUE(waitShown) << "the wait was shown while the archive was read";
    EXPECT_GT(paintsWhileReading, 0) << "the window painted while the archive was read";
    EXPECT_EQ(window.lstFiles->count(), 0) << "cancelled: nothing listed, the small archive not read";
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(window.Examining());

    window.ExamineFiles({large, small});
    ASSERT_EQ(window.lstFiles->count(), 2);
    EXPECT_EQ(window.lstFiles->item(0)->text(), u"b.ovm"_s);
    EXPECT_EQ(window.lstFiles->item(1)->text(), u"c.ovm"_s);
    window.close();
}

// The reading paces its waits itself: the window lets the events through
// each time it is asked, however soon after the last (a pace of the
// window's own let only every other wait of a reading through).
TEST_F(Installer, WindowLetsTheEventsThroughEachTimeTheReadingWaits) {
    TfrmInstallModules window;
    int delivered = 0;
    for (int i = 1; i <= 3; ++i) {
        QTimer::singleShot(0, &window, [&] { ++delivered; });
        EXPECT_TRUE(window.Waiting());
        EXPECT_EQ(delivered, i);
    }
    window.cmdCancelInstall->click();
    EXPECT_FALSE(window.Waiting()) << "Cancel ends the reading";
}

// Files handed in as the window opens (starts of the program made together
// hand theirs to the one that runs): one waits for the show, the next comes
// before the show's own examination step; the examination of both lets the
// events through, that step among them, and runs to its end.
TEST_F(Installer, FilesHandedInAsTheWindowOpensAreAllExamined) {
    std::vector<TTestArchiveItem> items;
    for (int i = 0; i < 20000; ++i)
        items.emplace_back(QString::asprintf("empty/%05d.txt", i).toStdString(), std::string());
    items.emplace_back("b.ovm", ModuleBytes(3, u"b"_s));
    const QString large = Archive(u"large.zip"_s, items);
    const QString small = Archive(u"small.zip"_s, {{"c.ovm", ModuleBytes(3, u"c"_s)}});
    TfrmInstallModules window;
    window.AddFile(large);
    window.show();
    window.AddFile(small);
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(window.lstFiles->count(), 2) << "the examination was cancelled";
    EXPECT_EQ(window.lstFiles->item(0)->text(), u"b.ovm"_s);
    EXPECT_EQ(window.lstFiles->item(1)->text(), u"c.ovm"_s);
    window.close();
}

} // namespace
