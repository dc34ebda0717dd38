// The main window's message table, the requests of other instances, the
// post-start reports, the update-check result, the module-update page and
// the installed-titles list.

#include "foundation/base/FileIO.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/versification/ovConst.h"
#include "shell/InstanceRequests.h"
#include "shell/MainMessages.h"
#include "shell/PostStartReports.h"
#include "shell/UpdateCheckResult.h"
#include "shell/WebCommands.h"
#include "store/TModuleManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Records the message boxes and answers them from a queue (then No).
class RecordedBoxes {
public:
    RecordedBoxes() {
        FPrevious = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            Texts << request.text;
            Flags << request.flags;
            return Answers.isEmpty() ? IDNO : Answers.takeFirst();
        });
    }
    ~RecordedBoxes() { SetMessageBoxHandler(FPrevious); }
    QStringList Texts;
    QList<int> Flags;
    QList<int> Answers;

private:
    TMessageBoxHandler FPrevious;
};

// --- Message table --------------------------------------------------------------------------------

TEST(MainMessages, PostedMessagesArriveInOrderAndSentOnesAnswer) {
    TMainMessageTable table;
    TMainMessageTable* previous = SetMainMessageTable(&table);
    QList<intptr_t> seen;
    table.SetHandler(WM_OV_POSTSTARTUP, [&](const TMainMessageEvent& m) -> intptr_t {
        seen << m.WParam();
        return 0;
    });
    table.SetHandler(WM_OV_GETVIEWINFOS, [](const TMainMessageEvent& m) -> intptr_t { return m.WParam() + m.LParam(); });
    PostMainMessage(WM_OV_POSTSTARTUP, 1);
    PostMainMessage(WM_OV_POSTSTARTUP, 2);
    EXPECT_TRUE(seen.isEmpty()) << "a posted message waits for the event loop";
    QCoreApplication::sendPostedEvents(&table);
    EXPECT_EQ(seen, (QList<intptr_t>{1, 2}));
    EXPECT_EQ(SendMainMessage(WM_OV_GETVIEWINFOS, 2, 40), 42);
    EXPECT_EQ(SendMainMessage(WM_OV_FIRSTRUN), 0) << "no handler: ignored";

    // A worker thread's send waits for the GUI thread's handler.
    intptr_t fromThread = -1;
    QThread* worker = QThread::create([&] { fromThread = SendMainMessage(WM_OV_GETVIEWINFOS, 5, 5); });
    worker->start();
    while (!worker->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker->wait();
    delete worker;
    EXPECT_EQ(fromThread, 10);
    SetMainMessageTable(previous);
}

TEST(MainMessages, NoMainWindowNumberIsTakenByAnotherWindow) {
    for (const int number : MainWindowMessages())
        for (const int other : OtherWindowsMessages())
            EXPECT_NE(number, other);
}

// --- Requests of other instances ----------------------------------------------------------------------

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

TEST(InstanceRequests, DecodesWhatEachRequestAsks) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Bible ü.ont"_s);
    WriteFileAtomically(file, "x");
    const QString missing = dir.filePath(u"gone.ovm"_s);
    const int john316 = BCVToVerseIndex(MakeBCV(43, 3, 16));
    const int john31 = BCVToVerseIndex(MakeBCV(43, 3, 1));
    QByteArray word = EncodeLookupWordRequest(u"grace"_s);
    QByteArray unterminated(600, 'a'); // no null within the block: 255 units of U+6161

    struct Case {
        const char* name;
        uint32_t kind;
        QByteArray data;
        TInstanceRequest::TKind expected;
        QString text;
        int verse;
    };
    const Case cases[] = {
        {"install: the path", OV_CD_INSTALLFILE, EncodeInstallFileRequest(file), TInstanceRequest::InstallFile, file, 0},
        {"install: a missing file", OV_CD_INSTALLFILE, EncodeInstallFileRequest(missing), TInstanceRequest::None, {}, 0},
        {"install: empty", OV_CD_INSTALLFILE, EncodeInstallFileRequest(QString()), TInstanceRequest::None, {}, 0},
        {"install: under 3 bytes", OV_CD_INSTALLFILE, Bytes({'/', 0}), TInstanceRequest::None, {}, 0},
        {"install: no data", OV_CD_INSTALLFILE, {}, TInstanceRequest::None, {}, 0},
        {"verse: valid, low byte ignored", OV_CD_GOTOVERSE, EncodeGotoVerseRequest(MakeBCV(43, 3, 16) | 7),
         TInstanceRequest::GotoVerse, {}, john316},
        {"verse: a whole chapter", OV_CD_GOTOVERSE, EncodeGotoVerseRequest(MakeBCV(43, 3, 0)),
         TInstanceRequest::GotoVerse, {}, john31},
        {"verse: book 67", OV_CD_GOTOVERSE, EncodeGotoVerseRequest(MakeBCV(67, 1, 1)), TInstanceRequest::None, {}, 0},
        {"verse: chapter 0", OV_CD_GOTOVERSE, EncodeGotoVerseRequest(MakeBCV(43, 0, 1)), TInstanceRequest::None, {}, 0},
        {"verse: beyond the chapter", OV_CD_GOTOVERSE, EncodeGotoVerseRequest(MakeBCV(43, 3, 37)),
         TInstanceRequest::None, {}, 0},
        {"verse: 3 bytes", OV_CD_GOTOVERSE, EncodeGotoVerseRequest(MakeBCV(43, 3, 16)).left(3), TInstanceRequest::None,
         {}, 0},
        {"look-up: the word", OV_CD_LOOKUPWORD, word, TInstanceRequest::LookupWord, u"grace"_s, 0},
        {"look-up: empty", OV_CD_LOOKUPWORD, QByteArray(510, '\0'), TInstanceRequest::LookupWord, {}, 0},
        {"look-up: short, odd byte dropped", OV_CD_LOOKUPWORD, Bytes({'a', 0, 'b', 0, 'c'}),
         TInstanceRequest::LookupWord, u"ab"_s, 0},
        {"look-up: no null, read to 510 bytes", OV_CD_LOOKUPWORD, unterminated, TInstanceRequest::LookupWord,
         QString(255, QChar(0x6161)), 0},
        {"look-up: no data", OV_CD_LOOKUPWORD, {}, TInstanceRequest::LookupWord, {}, 0},
        {"unknown kind", 0x12345678, EncodeInstallFileRequest(file), TInstanceRequest::None, {}, 0},
    };
    for (const Case& c : cases) {
        const TInstanceRequest request = DecodeInstanceRequest(c.kind, c.data);
        EXPECT_EQ(request.Kind, c.expected) << c.name;
        EXPECT_EQ(request.Text, c.text) << c.name;
        EXPECT_EQ(request.VerseIndex, c.verse) << c.name;
    }
}

TEST(InstanceRequests, WireFormsAreLittleEndian) {
    EXPECT_EQ(EncodeInstallFileRequest(u"/ü"_s), Bytes({'/', 0, 0xFC, 0, 0})) << "2n + 1 bytes";
    EXPECT_EQ(EncodeGotoVerseRequest(0x2B031000), Bytes({0x00, 0x10, 0x03, 0x2B}));
    const QByteArray block = EncodeLookupWordRequest(QString(300, u'x'));
    EXPECT_EQ(block.size(), 510);
    EXPECT_EQ(DecodeInstanceRequest(OV_CD_LOOKUPWORD, block).Text, QString(254, u'x'));
}

// --- Post-start reports ------------------------------------------------------------------------------

TEST(PostStartReports, FailedModulesListEachPathAndItsError) {
    const QString text = FailedModulesReportText({{u"/m/a.ovm"_s, u"file is not a database"_s}, {u"/m/b.ovm"_s, {}}});
    EXPECT_TRUE(text.startsWith(GetMessageText("rc_modfail_err") + u'\r')) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\r    - /m/a.ovm (error: file is not a database)\r    - /m/b.ovm\r\r"_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(GetMessageText("rc_modfail_sendbug") + u"\r\r"_s + GetMessageText("rc_modfail_suppress")));
}

TEST(PostStartReports, FailedModulesAreReportedUntilSuppressedForThatList) {
    TTntMemIniFile settings(QString{});
    const std::vector<TFailedModule> failed = {{u"/m/a.ovm"_s, u"bad"_s}, {u"/m/b.ovm"_s, u"worse"_s}};
    RecordedBoxes boxes;
    boxes.Answers = {IDYES};
    ReportFailedModules(failed, settings, nullptr);
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Flags[0], MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(settings.ReadString(u"general"_s, u"failed.modules.paths"_s, {}), u"/m/a.ovm|/m/b.ovm"_s);

    ReportFailedModules(failed, settings, nullptr);
    EXPECT_EQ(boxes.Texts.size(), 1) << "the same failures: suppressed";
    ReportFailedModules({failed[0]}, settings, nullptr);
    EXPECT_EQ(boxes.Texts.size(), 2) << "another set of failures: shown again";
    EXPECT_FALSE(settings.ValueExists(u"general"_s, u"failed.modules.paths"_s)) << "No forgets the suppression";
    ReportFailedModules({}, settings, nullptr);
    EXPECT_EQ(boxes.Texts.size(), 2) << "nothing failed";
}

TEST(PostStartReports, NewModulesListAtMostSixNames) {
    const QString more = GetMessageText("rc_new_mods_list_more");
    const auto captions = [](int n) {
        QStringList list;
        for (int i = 1; i <= n; ++i)
            list << u"Module %1"_s.arg(i);
        return list;
    };
    EXPECT_FALSE(NewModulesReportText(captions(5)).contains(more));
    const QString six = NewModulesReportText(captions(6));
    EXPECT_TRUE(six.contains(u"  - Module 6\r"_s + more + u'\r')) << six.toStdString();
    const QString seven = NewModulesReportText(captions(7));
    EXPECT_TRUE(seven.contains(u"  - Module 6\r"_s + more + u"\r\r"_s + GetMessageText("rc_new_mods_make_sure")));
    EXPECT_FALSE(seven.contains(u"Module 7"_s));
    EXPECT_TRUE(seven.startsWith(GetMessageText("rc_newmods_list") + u"\r  - Module 1\r"_s));
}

// --- Update-check result ------------------------------------------------------------------------------

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        context.Settings = &settings;
        context.ReplyFile = dir.filePath(u"autoupd.dat"_s);
        context.Now = EncodeDate(2026, 12, 13) + 0.5;
        context.RunningVersion = u"1.2.3.4"_s;
        context.IsInstalled = [](const QString& id) { return id == u"kjv"_s; };
        context.OpenUpdatePage = [this] { ++pagesOpened; };
        context.ShowNewTitles = [this](const QString& hint) { hints << hint; };
    }
    void Reply(const std::string& text) { WriteFileAtomically(context.ReplyFile, text); }
    bool ReplyKept() const { return QFile::exists(context.ReplyFile); }
    // A title line dated that many days before now.
    std::string TitleLine(const std::string& id, int daysAgo, const std::string& title) const {
        return id + "=" + DateOf(context.Now - daysAgo).toString(u"yyyy-MM-dd"_s).toStdString() + "|" + title + "\n";
    }
    QString LastCheck(int daysAgo) const { return DateTimeToStr(context.Now - daysAgo); }

    QTemporaryDir dir;
    TTntMemIniFile settings{QString{}};
    TUpdateCheckContext context;
    RecordedBoxes boxes;
    int pagesOpened = 0;
    QStringList hints;
};

TEST_F(UpdateCheck, VersionStepsByWhoAskedAndWhatCame) {
    const QString failed = GetMessageText("rc_autoupdate_checkfailed");
    const QString latestInUse = GetMessageText("rc_autoupdate_msg3");
    const QString newer = GetMessageText("rc_autoupdate_msg9");
    const QString weekly = GetMessageText("rc_autoupdate_msg10");
    struct Case {
        const char* name;
        bool received, asked;
        const char* latest; // nullptr: no reply file
        std::optional<int> lastCheckDaysAgo;
        QList<int> answers;
        QStringList boxes;
        int pages;
        bool replyKept;
    };
    const Case cases[] = {
        {"asked, failed, Yes", false, true, nullptr, 3, {IDYES}, {failed}, 1, false},
        {"asked, failed, No", false, true, nullptr, 3, {IDNO}, {failed}, 0, false},
        {"asked, no reply file", true, true, nullptr, 3, {}, {latestInUse}, 0, false},
        {"first check ever: only its time", true, false, "9.0.0.0", std::nullopt, {}, {}, 0, true},
        {"first check, asked: only its time", true, true, "9.0.0.0", std::nullopt, {}, {}, 0, true},
        {"automatic within the week", true, false, "9.0.0.0", 7, {}, {}, 0, false},
        {"automatic after a week, Yes", true, false, "1.2.10.0", 8, {IDYES}, {newer}, 1, false},
        {"automatic after a week, No", true, false, "1.2.10.0", 8, {IDNO}, {newer, weekly}, 0, false},
        {"asked, newer, No", true, true, "2", 1, {IDNO}, {newer}, 0, false},
        {"asked, same version written otherwise", true, true, "1.2.3.04", 1, {}, {latestInUse}, 0, false},
        {"asked, older version", true, true, "1.2.2.99", 1, {}, {latestInUse}, 0, false},
        {"asked, no version in the reply", true, true, "n/a", 1, {}, {latestInUse}, 0, false},
        {"automatic, older version", true, false, "1.0", 30, {}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(context.ReplyFile);
        settings.Clear();
        boxes.Texts.clear();
        boxes.Answers = c.answers;
        pagesOpened = 0;
        if (c.latest)
            Reply(std::string("[app.update]\nlatest=") + c.latest + "\n");
        context.PreviousCheck = c.lastCheckDaysAgo ? LastCheck(*c.lastCheckDaysAgo) : QString();
        HandleUpdateCheckResult(c.received, c.asked, context);
        EXPECT_EQ(boxes.Texts, c.boxes);
        EXPECT_EQ(pagesOpened, c.pages);
        EXPECT_EQ(ReplyKept(), c.replyKept);
    }
}

TEST_F(UpdateCheck, TheWeeklyRuleReadsTheTimeFromBeforeThisCheck) {
    // The check stored its own time before the result came.
    settings.WriteString(u"general"_s, u"last.check.for.update"_s, LastCheck(0));
    context.PreviousCheck = LastCheck(9);
    Reply("[app.update]\nlatest=1.3\n");
    boxes.Answers = {IDNO};
    HandleUpdateCheckResult(true, false, context);
    EXPECT_EQ(boxes.Texts.value(0), GetMessageText("rc_autoupdate_msg9"));
    // Without the earlier time the settings' value counts.
    context.PreviousCheck.reset();
    boxes.Texts.clear();
    Reply("[app.update]\nlatest=1.3\n");
    HandleUpdateCheckResult(true, false, context);
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

TEST_F(UpdateCheck, NewTitlesNoticeListsRecentTitlesNotInstalled) {
    std::string reply = "[titles.updates]\n";
    reply += TitleLine("kjv", 1, "Installed Bible");
    reply += TitleLine("old", 31, "Too old");
    reply += "nobar=2026-12-01 no bar\n";
    reply += "baddate=someday|Bad date\n";
    for (int i = 1; i <= 12; ++i)
        reply += TitleLine("new" + std::to_string(i), 30, "Title " + std::to_string(i) + " \"&\"");
    Reply(reply);
    context.PreviousCheck = LastCheck(1);
    HandleUpdateCheckResult(true, false, context);
    ASSERT_EQ(hints.size(), 1);
    const QString hint = hints[0];
    EXPECT_TRUE(hint.startsWith(u"The following titles have been added or updated:\r\n  - Title 1 \"&\"\r\n"_s))
        << hint.toStdString();
    EXPECT_TRUE(hint.contains(u"  - Title 10 \"&\"\r\n  - (more exist...)\r\n"_s)) << hint.toStdString();
    EXPECT_FALSE(hint.contains(u"Title 11"_s));
    for (const char* absent : {"Installed", "Too old", "no bar", "Bad date"})
        EXPECT_FALSE(hint.contains(QLatin1String(absent))) << absent;

    // At most once a week after the user looked at the new titles.
    settings.WriteString(u"general"_s, u"new.titles.last.check"_s,
                         DateOf(context.Now - 6).toString(u"yyyy-MM-dd 10:00:00"_s));
    Reply(reply);
    HandleUpdateCheckResult(true, false, context);
    EXPECT_EQ(hints.size(), 1);
    settings.WriteString(u"general"_s, u"new.titles.last.check"_s,
                         DateOf(context.Now - 8).toString(u"yyyy-MM-dd 10:00:00"_s));
    settings.WriteBool(u"general"_s, u"check.for.new.titles"_s, false);
    Reply(reply);
    HandleUpdateCheckResult(true, false, context);
    EXPECT_EQ(hints.size(), 1) << "switched off";
}

TEST(UpdateCheckVersions, ComparedNumberByNumber) {
    EXPECT_TRUE(IsGreaterVersion(u"1.2.10.0"_s, u"1.2.9.9"_s));
    EXPECT_FALSE(IsGreaterVersion(u"1.2.3.04"_s, u"1.2.3.4"_s));
    EXPECT_FALSE(IsGreaterVersion(u"1.2"_s, u"1.2.0.0"_s));
    EXPECT_TRUE(IsGreaterVersion(u"1.0.0.1"_s, u"X.X.X.X"_s));
    EXPECT_FALSE(IsGreaterVersion(u"n/a"_s, u"1.0"_s));
    EXPECT_FALSE(IsGreaterVersion(u"1.2.3.4.5"_s, u"1.0"_s));
    EXPECT_FALSE(IsGreaterVersion(u"-2"_s, u"1.0"_s));
}

// --- Module-update page, web addresses, installed titles -----------------------------------------------

TEST(AutoPostPage, ValuesCannotAddMarkupOrFields) {
    const QByteArray page = BuildAutoPostPage(u"https://example.org/app/updatemodules/index.php"_s,
                                              {{1, u"kjv"_s, u"1.2"_s, u"King \"James\" & <Sons>"_s}},
                                              {{0, u"dict"_s, u"2.10"_s, u"Tom's"_s}},
                                              {{0, u"english"_s, u"3.0"_s, u"English"_s}});
    const QString text = QString::fromUtf8(page);
    EXPECT_TRUE(text.startsWith(u"<html><body onload=\"autopost.submit();\"><form name=autopost method=post "
                                "action=\"https://example.org/app/updatemodules/index.php\"><input type=hidden "
                                "name=\"bible1\" value=\"id=kjv&amp;ver=1.2&amp;title="_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"\r\n<input type=hidden name=\"lngonly\" value=\"1\"></form></body></html>"_s));
    EXPECT_EQ(text.count(u"\r\n"_s), 3);
    EXPECT_FALSE(text.contains(u"\"James"_s));
    EXPECT_FALSE(text.contains(u"<Sons>"_s));
    EXPECT_FALSE(text.contains(u"Tom's"_s));
    // What the browser posts for the field reads back as the title.
    const qsizetype start = text.indexOf(u"value=\""_s) + 7;
    QString value = text.mid(start, text.indexOf(u'"', start) - start);
    value.replace(u"&amp;"_s, u"&"_s);
    const QUrlQuery fields(value);
    EXPECT_EQ(fields.queryItemValue(u"title"_s, QUrl::FullyDecoded), u"King \"James\" & <Sons>"_s);
    EXPECT_EQ(fields.queryItemValue(u"ver"_s), u"1.2"_s);
    EXPECT_TRUE(text.contains(u"name=\"book0\" value=\"id=dict&amp;ver=2.10&amp;title=Tom%27s\""_s))
        << text.toStdString();
}

TEST(ProgramAddresses, OnlyTheServiceAndTheProgramsOwnFilesOpen) {
    QList<QUrl> opened;
    const TProgramUrlOpener previous = SetProgramUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    const QString help = OnlineHelpAddress(u"english"_s, u"1.2.3.4"_s);
    EXPECT_EQ(help, WebServiceBase() + u"/app/onlinehelp/?lang=english&ver=1.2.3.4"_s);
    EXPECT_TRUE(OpenProgramAddress(help));
    EXPECT_FALSE(OpenProgramAddress(u"https://elsewhere.example/app/update/"_s));
    EXPECT_FALSE(OpenProgramAddress(u"file:///etc/passwd"_s));
    EXPECT_FALSE(OpenProgramAddress(QUrl(WebServiceBase()).toString().replace(u"https"_s, u"ftp"_s)));

    QTemporaryDir dir;
    const QString page = dir.filePath(u"autopost.html"_s);
    WriteFileAtomically(page, "<html></html>");
    EXPECT_FALSE(OpenProgramFile(page)) << "not written or found by the program yet";
    AllowOpeningFile(page);
    EXPECT_TRUE(OpenProgramFile(page));
    EXPECT_FALSE(OpenProgramFile(dir.filePath(u"other.html"_s)));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QFileInfo(page).canonicalFilePath()));
    SetProgramUrlOpener(previous);
}

TEST(InstalledTitles, SortedByIdWithPackedVersions) {
    const QList<TInstalledTitle> titles = BuildInstalledTitles(
        {{u"Webster"_s, u"Dictionary"_s, 2, 10}, {QString(), u"No id"_s, 1, 0}, {u"acts"_s, u"Acts"_s, 1, 1}},
        {{QString(), u"Tanakh1917"_s, 1, 2}, {u"KJV"_s, u"King James"_s, 3, 0}, {u"WEBSTER"_s, u"twice"_s, 9, 9},
         {QString(), u"Other"_s, 1, 0}});
    QStringList ids;
    for (const TInstalledTitle& title : titles)
        ids << title.Id;
    EXPECT_EQ(ids, (QStringList{u"acts"_s, u"b206"_s, u"KJV"_s, u"Webster"_s}));
    EXPECT_EQ(titles[3].Version, 131082u) << "2.10";
    EXPECT_EQ(titles[1].Version, 65538u);
}

} // namespace
