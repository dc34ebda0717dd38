// The main window's side of the messages and requests: other instances'
// requests, the status text, the print menu and the titles commands, with
// fake views and a fake module management; and a second program start
// with "-install" that hands its file over and ends.

#include "foundation/base/FileIO.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/versification/ovConst.h"
#include "shell/api/ApiSettings.h"
#include "shell/api/MainMessages.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/nav/ReaderNav.h"
#include "shell/rules/InstanceRequests.h"
#include "shell/rules/ShellRulesSettings.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/window/WebCommands.h"
#include "store/ModuleClock.h"
#include "store/TReadingPlan.h"
#include "tests/shell/ShellFakes.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Records what the main window asks of a Bible view. RefreshView, ApplyColors and ApplyListChange
// write to one common list, so a test can check not only that a call came but also in which order.
class TPrintableBibleView : public ShellFakes::TFakeBibleView {
public:
    void Print() override { ++Prints; }
    void TakeReadingPlanSession(const TReadingPlanSession& session) override {
        Sessions.push_back(session.Sid);
    }
    std::vector<int> Sessions;
    void RefreshView() override { Calls << u"refresh"_s; }
    void ApplyColors() override { Calls << u"colors"_s; }
    void ApplyListChange(TVerseListAction, int, const QString&) override { Calls << u"lists"_s; }
    int Prints = 0;
    QStringList Calls;
};

class TPrintableBookView : public ShellFakes::TFakeBookView {
public:
    void Print() override { ++Prints; }
    void UpdateReadingPlanDay(const TReadingPlanSession& session) override {
        Sessions.push_back(session.Sid);
    }
    int Prints = 0;
    std::vector<int> Sessions;
};

// The daily-reading window as the main window sees it.
class TDailyReadingTools final : public IStudyTools {
public:
    void CreateClipboardMonitor(QWidget*) override {}
    void StartSpellChecker() override {}
    void WaitForSpellDictionaries() override {}
    bool DailyReadingVisible() override { return Visible; }
    void RebuildDailyReadingPage() override { ++Rebuilds; }
    bool Visible = true;
    int Rebuilds = 0;
};

// InstallFile and ShowDownloadWindow record their calls for the tests; the other methods do
// nothing, or answer that no request was handed over and that the file type is registered.
class TRecordingModuleManagement final : public IModuleManagement {
public:
    TInstallHandOver HandOverInstallRequest(TInstanceServer&) override { return TInstallHandOver::None; }
    void RemoveStalePortableRegistration() override {}
    bool IsModuleFileTypeRegistered() override { return true; }
    void RegisterModuleFileTypes(const QString&) override {}
    void MarkRegistrationPortable() override {}
    void UnregisterModuleFileTypes() override {}
    void StartAutoUpdateCheck(QWidget*) override {}
    void SignalUpdateCheckStop() override {}
    void InstallFile(const QString& path, QWidget*) override { Installed << path; }
    void ShowDownloadWindow(QWidget*, const QList<TInstalledTitle>&, TDownloadStartView view) override {
        Views << view;
        // Reads the setting at the moment the window is asked for, which lets the test prove that
        // the check time was written before the opening, not after it.
        LastCheckWhenShown << Config::Read(*Settings, ShellRulesSettings::kNewTitlesLastCheck);
    }
    TTntCustomIniFile* Settings = nullptr;
    QStringList Installed;
    QList<TDownloadStartView> Views;
    QStringList LastCheckWhenShown;
};

class MainWindowMessages : public ::testing::Test {
protected:
    void SetUp() override {
        management.Settings = &settings;
        form = std::make_unique<TMainReaderForm>(settings);
        // The real keyboard must not decide the outcome, so Shift counts as not held.
        form->Views().ShiftHeld = [] { return false; };
        // A child of the form, so it is freed with it. "Ready" is the text that the status test
        // expects back after restoring.
        form->Nav().stBarMain = new QLabel(u"Ready"_s, form.get());
        form->BuildMessageCommands();
        form->resize(900, 600);
        form->show();
    }
    void TearDown() override { form.reset(); }

    // Runs the events waiting now, so that work the form has put off until after a message gets
    // done.
    static void Settle() { QCoreApplication::processEvents(); }

    // Members are destroyed in reverse order: the form, already gone after TearDown, then the
    // hooks, then management and settings. The hook must end before the management object whose
    // address it registered, so keep this order.
    TTntMemIniFile settings{QString{}};
    TRecordingModuleManagement management;
    TScopedHook<TViewFactories> views{RegisterViewFactories,
                                      ShellFakes::Factories(ShellFakes::Factory<TPrintableBibleView>(),
                                                            ShellFakes::Factory<TPrintableBookView>())};
    TScopedHook<IModuleManagement*> managementHook{SetModuleManagement, &management};
    std::unique_ptr<TMainReaderForm> form;
};

TEST_F(MainWindowMessages, RequestsOfOtherInstancesAreCarriedOutAfterTheReply) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"new module.ovm"_s);
    WriteFileAtomically(file, "not yet a module");
    QList<int> verses;
    QStringList words;
    form->GoToReferenceSeam = [&](int verse, bool, const std::shared_ptr<TVolume>&) { verses << verse; };
    form->SyncToWordSeam = [&](const QString& word) { words << word; };

    // An empty byte array means that the request was accepted; no value at all means that it was
    // refused. Accepting only queues the work, which is why the results are looked at after
    // Settle.
    EXPECT_EQ(form->WMCopyData(OV_CD_INSTALLFILE, EncodeInstallFileRequest(file)), QByteArray());
    EXPECT_EQ(form->WMCopyData(OV_CD_GOTOVERSE, EncodeGotoVerseRequest(MakeBCV(1, 1, 2))), QByteArray());
    EXPECT_EQ(form->WMCopyData(OV_CD_LOOKUPWORD, EncodeLookupWordRequest(u"logos"_s)), QByteArray());
    // Two bytes are too short for a verse request, so there is no reply and nothing is queued:
    // verses ends with the one entry of the request before.
    EXPECT_FALSE(form->WMCopyData(OV_CD_GOTOVERSE, QByteArray(2, '\0')).has_value());
    EXPECT_TRUE(management.Installed.isEmpty()) << "not while the other instance waits for the reply";
    Settle();
    EXPECT_EQ(management.Installed, QStringList{file}) << "a file the program does not list goes to the install dialog";
    // Book 1, chapter 1, verse 2 arrives as the running verse number 2.
    EXPECT_EQ(verses, QList<int>{2});
    EXPECT_EQ(words, QStringList{u"logos"_s});
}

// A start without a file asks the window to show itself: it comes back as
// it was before it was minimised or went to the tray (a maximised window
// stays maximised), in front and active, and nothing else is done.
TEST_F(MainWindowMessages, AShowRequestBringsTheWindowBackAsItWas) {
    QList<int> verses;
    form->GoToReferenceSeam = [&](int verse, bool, const std::shared_ptr<TVolume>&) { verses << verse; };
    const struct {
        const char* name;
        Qt::WindowStates before;
        bool tray; // minimised into the tray: the window hidden
    } cases[] = {
        {"minimised", Qt::WindowNoState, false},
        {"minimised from maximised", Qt::WindowMaximized, false},
        {"in the tray", Qt::WindowNoState, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->setWindowState(c.before);
        form->show();
        // Another window takes the activation, or the form might still be active and the request
        // would have nothing to prove. It lives for one pass of the loop.
        QWidget other;
        other.show();
        other.activateWindow();
        // Adds the minimised bit and keeps a maximised one beside it, so the earlier state can be
        // recovered by clearing a single bit. Setting WindowMinimized alone would lose it.
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
        if (c.tray)
            form->hide();
        Settle();
        ASSERT_NE(QApplication::activeWindow(), form.get());

        EXPECT_EQ(form->WMCopyData(OV_CD_SHOWWINDOW, {}), QByteArray());
        // Activation is granted by the window system and arrives as an event, so the test waits
        // for it, up to five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }, 5000));
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->isMinimized());
        EXPECT_EQ(form->isMaximized(), c.before == Qt::WindowMaximized);
    }
    EXPECT_TRUE(management.Installed.isEmpty());
    EXPECT_TRUE(verses.isEmpty());
}

TEST_F(MainWindowMessages, ATickedSessionGoesToEveryViewAndTheDailyPage) {
    TDailyReadingTools tools;
    TScopedHook<IStudyTools*> toolsHook{SetStudyTools, &tools};
    auto* bible = static_cast<TPrintableBibleView*>(form->Views().NewBibleView(QString(), true));
    auto* book = static_cast<TPrintableBookView*>(form->Views().NewBookView(QString(), true));
    ASSERT_TRUE(bible && book);
    TReadingPlanSession session;
    session.Sid = 7;
    session.Done = true;
    // The session travels as a plain pointer in the first parameter. It is a local of the test, so
    // the message has to be handled before SendMainMessage returns; the checks below rely on that
    // and run no events in between.
    SendMainMessage(WM_OV_READINGDONE, reinterpret_cast<intptr_t>(&session), 0);
    EXPECT_EQ(bible->Sessions, std::vector<int>{7});
    EXPECT_EQ(book->Sessions, std::vector<int>{7});
    EXPECT_EQ(tools.Rebuilds, 1);
    // The sending view is not told again.
    SendMainMessage(WM_OV_READINGDONE, reinterpret_cast<intptr_t>(&session),
                    reinterpret_cast<intptr_t>(static_cast<IShellView*>(book)));
    // The sender was passed as the address of its IShellView part, which can differ from the
    // address of the whole object; hence the static_cast ahead of the reinterpret_cast. Book stays
    // at one session while bible reaches two.
    EXPECT_EQ(book->Sessions.size(), 1u);
    EXPECT_EQ(bible->Sessions.size(), 2u);
    tools.Visible = false;
    SendMainMessage(WM_OV_READINGDONE, reinterpret_cast<intptr_t>(&session), 0);
    // The first two messages rebuilt the page once each; with the daily window hidden the third
    // adds nothing, so the count stays at 2.
    EXPECT_EQ(tools.Rebuilds, 2);
}

// The day a plan's session was read is the module clock's, as the plan's
// own dates are, not the system's.
TEST_F(MainWindowMessages, ReadingDoneDayIsModuleClockDay) {
    // Three quarters of a day past midnight is 18:00 on 6 May 2031; only the day may reach the
    // setting.
    const TScopedHook<TModuleClock> clock{SetModuleClock, [] { return EncodeDate(2031, 5, 6) + 0.75; }};
    QTemporaryDir dir;
    const std::unique_ptr<TReadingPlan> plan =
        TReadingPlan::CreateNew(dir.filePath(u"p.rdp.ovm"_s), u"P"_s, u"Plan"_s, QString(), "rvf");
    const Config::TString lastDone = ApiSettings::kPlanLastDone.For(plan->Id());
    TReadingPlanSession session;
    session.Plan = plan.get();
    session.Sid = 1;
    // The same session is sent first with Done off, which must write nothing, so the day found
    // later can come only from the second message.
    session.Done = false;
    SendMainMessage(WM_OV_READINGDONE, reinterpret_cast<intptr_t>(&session), 0);
    EXPECT_EQ(Config::Read(settings, lastDone), QString()) << "not read: no day";
    session.Done = true;
    SendMainMessage(WM_OV_READINGDONE, reinterpret_cast<intptr_t>(&session), 0);
    EXPECT_EQ(Config::Read(settings, lastDone), u"2031-05-06"_s);
}

TEST_F(MainWindowMessages, StatusTextShowsBoldUntilRestored) {
    Utils::ShowStatusText(u"Indexing the module..."_s);
    EXPECT_EQ(form->Nav().stBarMain->text(), u"Indexing the module..."_s);
    EXPECT_TRUE(form->Nav().stBarMain->font().bold());
    SendMainMessage(WM_OV_STATUSTEXT, 2);
    EXPECT_EQ(form->Nav().stBarMain->text(), u"Indexing the module..."_s) << "2 changes nothing";
    Utils::RestoreStatusText();
    Settle();
    EXPECT_EQ(form->Nav().stBarMain->text(), u"Ready"_s);
    EXPECT_FALSE(form->Nav().stBarMain->font().bold());
}

TEST_F(MainWindowMessages, ImportedListsAndFormattingReachEveryBibleView) {
    auto* first = static_cast<TPrintableBibleView*>(form->Views().NewBibleView(QString(), true));
    auto* second = static_cast<TPrintableBibleView*>(form->Views().NewBibleView(QString(), true));
    ASSERT_TRUE(first && second);
    SendMainMessage(WM_OV_REFRESHVERSELISTS);
    EXPECT_EQ(first->Calls, QStringList{u"lists"_s});
    EXPECT_EQ(second->Calls, QStringList{u"lists"_s});
    // Cleared so that the comparisons below see the second message alone. There the order counts
    // as well: a view is refreshed first and gets its colours afterwards.
    first->Calls.clear();
    second->Calls.clear();
    SendMainMessage(WM_OV_REFRESHBIBLEVIEWS);
    EXPECT_EQ(first->Calls, (QStringList{u"refresh"_s, u"colors"_s}));
    EXPECT_EQ(second->Calls, (QStringList{u"refresh"_s, u"colors"_s}));
}

TEST_F(MainWindowMessages, PrintMenuListsBibleViewsThenBookViews) {
    form->cmdPrintPopup();
    QList<QAction*> items = form->cmdPrint->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0]->isSeparator() && items[1]->isSeparator());
    EXPECT_TRUE(form->cmdPrint->isEnabled());

    auto* bible = static_cast<TPrintableBibleView*>(form->Views().NewBibleView(QString(), true));
    auto* book = static_cast<TPrintableBookView*>(form->Views().NewBookView(QString(), true));
    ASSERT_TRUE(bible && book);
    // Opening the menu builds it anew: four entries result, not six, so the two separators from
    // before are gone and the actions have to be fetched again.
    form->cmdPrintPopup();
    items = form->cmdPrint->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), TViewHost::PanelOf(bible)->Caption() + u"..."_s);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), TViewHost::PanelOf(book)->Caption() + u"..."_s);
    EXPECT_TRUE(items[3]->isSeparator());
    // Triggered in reverse order, book view first; one print on each side shows that an entry is
    // tied to its own view.
    items[2]->trigger();
    items[0]->trigger();
    EXPECT_EQ(bible->Prints, 1);
    EXPECT_EQ(book->Prints, 1);
}

TEST_F(MainWindowMessages, TitlesCommandsOpenTheDownloadWindowInTheirView) {
    struct Case {
        const char* name;
        QObject* sender;
        TDownloadStartView view;
        bool stampsCheck;
    };
    const Case cases[] = {
        {"Add Titles...", form->Actions().Action("actAddTitles"), TDownloadStartView::Default, false},
        {"Check updates on modules", form->Actions().Action("cmdCheckForUpdatesOnModules"), TDownloadStartView::NeedUpdate, false},
        {"Check for new titles", form->Actions().Action("cmdCheckNewTitles"), TDownloadStartView::NewTitles, true},
        {"New Titles...", form->cmdNewTitles, TDownloadStartView::NewTitles, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the settings, or the time stamped by the third case would still be there in the
        // fourth and hide a missing stamp.
        settings.Clear();
        management.Views.clear();
        management.LastCheckWhenShown.clear();
        if (auto* action = qobject_cast<QAction*>(c.sender))
            action->trigger();
        else
            static_cast<QToolButton*>(c.sender)->click();
        ASSERT_EQ(management.Views.size(), 1);
        EXPECT_EQ(management.Views[0], c.view);
        // Written before the window opens, with the time.
        EXPECT_EQ(management.LastCheckWhenShown[0].size(), c.stampsCheck ? 19 : 0);
    }
}

TEST_F(MainWindowMessages, AnUpdateCheckThatCannotRunFails) {
    QStringList boxes;
    const TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBoxRequest& request) {
        boxes << request.text;
        // The box has just been added, so the count is 1 for the first one, which is answered Yes.
        // The second, the message that the check failed, gets No.
        return boxes.size() == 1 ? IDYES : IDNO;
    });
    QList<QUrl> opened;
    const TProgramUrlOpener previousOpener = SetProgramUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    form->Actions().Action("actWebUpdate")->trigger();
    // The check ends only when events are processed, so the disabled state can be seen here,
    // before Settle.
    EXPECT_FALSE(form->Actions().Action("actWebUpdate")->isEnabled()) << "while the check runs";
    Settle();
    EXPECT_TRUE(form->Actions().Action("actWebUpdate")->isEnabled());
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], GetMessageText("rc_autoupdate_checkfailed"));
    EXPECT_TRUE(opened.isEmpty()) << "No: the browser stays closed";
    SetProgramUrlOpener(previousOpener);
    SetMessageBoxHandler(previous);
}

#ifdef ORVANTO_PROGRAM
// A second start with "-install" hands its file to the running instance of
// its settings, which gets the path as UTF-16, and ends; the start sees
// another runtime folder than the instance, deeper than a socket's address
// holds.
TEST(SecondInstance, InstallHandsTheFileOverAndEnds) {
    QTemporaryDir dir;
    // The name holds a letter outside ASCII, so a path that lost its encoding on the way would not
    // compare equal at the end.
    const QString file = dir.filePath(u"Bible ü.ont"_s);
    WriteFileAtomically(file, "text");
    // The started program has to arrive at this same instance to find the server, although its
    // runtime folder is another one.
    TInstanceServer server(Utils::ProgramInstance());
    ASSERT_TRUE(server.Listen());
    QList<QPair<uint32_t, QByteArray>> requests;
    server.SetRequestHandler([&](uint32_t kind, const QByteArray& data) -> std::optional<QByteArray> {
        requests.append({kind, data});
        return QByteArray();
    });
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A Unix socket address on Linux has room for 108 bytes of path; this folder's name alone has
    // 112 characters, however short the temporary folder's path is.
    const QString runtime = dir.filePath(u"runtime/"_s + QString(112, u'r'));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // Access is for the owner alone, as is expected of an XDG runtime folder.
    for (const QString& folder : {dir.filePath(u"runtime"_s), runtime})
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(ORVANTO_PROGRAM), {u"-install"_s, file});
    QElapsedTimer clock;
    clock.start();
    // A bound for a fault: the sanitizer build may start slowly beside the
    // whole suite on a busy machine.
    while (second.state() != QProcess::NotRunning && clock.elapsed() < 180000) {
        // The server answers from this thread's event loop while the second program waits for its
        // reply. One long wait for the program's end would block both sides, so short waits
        // alternate with event processing.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        second.waitForFinished(20);
    }
    ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second instance ends";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].first, OV_CD_INSTALLFILE);
    EXPECT_EQ(DecodeInstanceRequest(OV_CD_INSTALLFILE, requests[0].second).Text, file);
}
#endif

} // namespace
