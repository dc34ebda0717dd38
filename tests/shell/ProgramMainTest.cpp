// The program's start-up sequence run in this process on a program folder of
// its own: the one-shot switches, the debug log's order, the graphical phase
// with and without a Bible, and what the main window's show and close do.

#include "shell/window/ProgramMain.h"

#include "../store/VolumeTestSupport.h"
#include "bibleview/TBibleTree.h"
#include "bibleview/TVerseSelectEdit.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/PendingInstalls.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/CustomColorSet.h"
#include "foundation/ui/SendAssistant.h"
#include "foundation/ui/ovSpTbxFontComboBox.h"
#include "platform/docking/MultiDock.h"
#include "platform/richtext/RVRtfReader.h"
#include "shell/ShellSettings.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/format/BibleFormatting.h"
#include "shell/format/Bookmarks.h"
#include "shell/nav/BibleTreePane.h"
#include "shell/nav/ReaderNav.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/window/Welcome.h"
#include "shell/window/uFrmStartup.h"
#include "store/TModuleManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/ModalAnswer.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A Bible view whose verse list can refuse to close.
class TRefusingBibleView : public ShellFakes::TFakeBibleView {
public:
    // Leaves a mark in the section the window hands over. The closing test reads it back from
    // "tlbx._bible_view_1", which shows both that the view was asked to save and under which
    // section name.
    void SaveState(TTntCustomIniFile& ini, const QString& section) override {
        ini.WriteString(section, u"saved"_s, u"1"_s);
    }
    // The window asks this while it closes. With false, close() returns false and the window stays
    // on the screen with its state not yet written.
    bool AskToSave() override { return MayClose; }
    void ScrollToCurrentVerse() override { ++Scrolls; }
    // Static because the factory makes the views during the run and a test has no instance to set
    // beforehand. The values outlive a test, so SetUp puts them back to true and 0.
    static inline bool MayClose = true;
    static inline int Scrolls = 0;
};

// Study tools whose picture viewer records what it was asked to show and
// answers the state the test gives.
class TPictureStudyTools : public ShellFakes::TFakeStudyTools {
public:
    // The call is noted before the throw, so a test can see the request even when showing fails.
    // Module "maps", topic 5 and picture 2 are recorded as "maps/5/2".
    void RestorePictureViewer(const QString& moduleId, int topicId, int pictureIndex) override {
        Shown << u"%1/%2/%3"_s.arg(moduleId).arg(topicId).arg(pictureIndex);
        if (FailToShow)
            throw Exception(u"no such picture"_s);
    }
    // The three outputs are filled in whatever the result is; the result alone says whether a
    // viewer is open. The picture is fixed at 4, which the picture test expects to find in the
    // settings after the close.
    bool PictureViewerState(QString& moduleId, int& topicId, int& pictureIndex) override {
        moduleId = StateModule;
        topicId = StateTopic;
        pictureIndex = 4;
        return Visible;
    }
    void CreateDailyReading(QWidget*) override { ++DailyReadings; }
    QStringList Shown;
    bool FailToShow = false;
    bool Visible = false;
    QString StateModule;
    int StateTopic = 0;
    int DailyReadings = 0;
};

// Module management that records the file-type calls.
class TFakeManagement : public IModuleManagement {
public:
    TInstallHandOver HandOverInstallRequest(TInstanceServer&) override { return HandOver; }
    void RemoveStalePortableRegistration() override { Calls << u"stale"_s; }
    bool IsModuleFileTypeRegistered() override { return Registered; }
    // Changes the state as well as recording the call, so that a later question about the
    // registration gets the answer a real one would give. UnregisterModuleFileTypes turns it back.
    void RegisterModuleFileTypes(const QString&) override {
        Calls << u"register"_s;
        Registered = true;
    }
    void MarkRegistrationPortable() override { Calls << u"portable"_s; }
    void UnregisterModuleFileTypes() override {
        Calls << u"unregister"_s;
        Registered = false;
    }
    void StartAutoUpdateCheck(QWidget*) override { Calls << u"update"_s; }
    void SignalUpdateCheckStop() override { Calls << u"stop"_s; }
    // What a request to install is answered with. None lets the start go on to its own window; the
    // other two values end it before that.
    TInstallHandOver HandOver = TInstallHandOver::None;
    bool Registered = false;
    QStringList Calls;
};

// The fakes are members, so they are hooked in before SetUp and stay in place until TearDown has
// finished. Whatever the base class closes there still finds them.
class ProgramMainTest : public VolumeFixture {
protected:
    // The base class goes first, as the files below are written into the program folder it
    // provides. A test that needs other settings overwrites config.ini as a whole, which is why
    // those tests repeat debug=1.
    void SetUp() override {
        VolumeFixture::SetUp();
        TRefusingBibleView::MayClose = true;
        TRefusingBibleView::Scrolls = 0;
        // The portable program folder, a whole Bible and debug mode.
        Write(Program(u"compact"_s), "");
        bible = WriteBible(u"test.ont"_s, BibleText(WholeBibleLines));
        Write(Program(u"config.ini"_s), "[general]\ndebug=1\n");
    }
    void TearDown() override {
        // The start-up makes the program folder the current one.
        QDir::setCurrent(workingFolder);
        // The debug log is removed so that its lines cannot be taken for those of a later test;
        // RunStarted removes it once more before it begins.
        QFile::remove(DebugLogFileName());
        VolumeFixture::TearDown();
    }

    // Starts the foundation with the switches and runs the sequence; the
    // loop is the test's.
    int Run(const QStringList& switches, const std::function<void(TMainReaderForm&)>& loop = {}) {
        // Start reads config.ini, so a test must write its settings before it calls Run. The
        // result is the status ProgramMain returns. To prepare something between the two steps,
        // call Start and then RunStarted.
        Start(switches);
        return RunStarted(switches, loop);
    }
    // The same once the foundation has started.
    int RunStarted(const QStringList& switches, const std::function<void(TMainReaderForm&)>& loop = {}) {
        // The foundation's own notice of debug mode.
        boxes.clear();
        // The first entry stands for the program's own path, as in a real command line, and the
        // switches follow it.
        GlobalUtils::SetCommandLine(QStringList{Program(u"orvanto"_s)} + switches);
        // The old file goes before the log is reset and debug mode is turned on, so LogLines finds
        // the lines of this run alone.
        QFile::remove(DebugLogFileName());
        ResetDebugLog();
        SetDebugMode(true);
        TProgramMainHooks hooks;
        // This hook is called while the splash window would still be up, so it is the moment to
        // look for it. With no splash among the top-level windows, splashShown keeps its false.
        hooks.CreateDataModules = [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* splash = qobject_cast<TfrmStartup*>(widget))
                    splashShown = splash->isVisible();
        };
        // Takes the place of the event loop: the test's callback gets the finished main window,
        // and no events are handled unless the callback asks for it. The hook gives 0, so a status
        // of 1 from Run comes from ProgramMain itself. The count tells whether the sequence got
        // this far.
        hooks.RunLoop = [&](TMainReaderForm& form) {
            ++loops;
            if (loop)
                loop(form);
            return 0;
        };
        return ProgramMain(hooks);
    }

    // The texts of the debug log's lines.
    static QStringList LogLines() {
        // The log is UTF-16, two bytes to a unit, so the length in units is half the length in
        // bytes: 200 bytes give 100 units.
        const std::string bytes = ReadFileBytes(DebugLogFileName());
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                                                qsizetype(bytes.size() / 2));
        QStringList lines;
        // Lines start with a time stamp that ends in "ms] ". Cutting after those four characters
        // leaves a text that can be compared, as the times differ from run to run.
        for (const QString& line : text.split(u"\r\n"_s, Qt::SkipEmptyParts))
            lines << line.mid(line.indexOf(u"ms] "_s) + 4);
        return lines;
    }

    // Asks the settings object in memory, not the file on the disk, so a value can be checked
    // inside the callback right after the window has set it.
    QString Setting(const QString& key, const QString& section = u"general"_s) {
        return GetConfigIni()->ReadString(section, key, u"<none>"_s);
    }
    // The text stored for a setting, "<none>" when there is none.
    template <typename T>
    QString Setting(const Config::TSetting<T>& setting) {
        // Reads the stored text and not the typed value, so the tests can compare exactly what was
        // written and can tell a missing entry from a default.
        return Setting(setting.Key(), setting.Section());
    }

    // Call it before Run, because the Bible views are made while the main window is being built.
    // Without it the window comes up with no view, since the fixture starts with an empty set of
    // factories.
    static void RegisterTestBibleView() {
        RegisterViewFactories(ShellFakes::Factories(ShellFakes::Factory<TRefusingBibleView>()));
    }

    // Declared ahead of the hooks that hold their addresses. Members are destroyed in reverse
    // order, so the hooks are gone before the objects they point to.
    TFakeManagement management;
    TPictureStudyTools tools;
    QString bible;
    int loops = 0;
    bool splashShown = false;

private:
    // None of the program's own views unless a test registers one.
    TScopedHook<TViewFactories> views{RegisterViewFactories, {}};
    TScopedHook<IModuleManagement*> managementHook{SetModuleManagement, &management};
    TScopedHook<IStudyTools*> toolsHook{SetStudyTools, &tools};
    // Taken when the fixture is constructed, before a start can change the current folder, so that
    // TearDown knows where to go back to.
    QString workingFolder = QDir::currentPath();
};

// The cases put the switch first and last, in capitals, and beside switches that would do work of
// their own. In each of them "-exit" wins.
TEST_F(ProgramMainTest, ExitEndsAtOnceWhateverElseIsGiven) {
    const QStringList cases[] = {
        {u"-exit"_s},
        {u"-EXIT"_s, u"-minimized"_s},
        {u"-index"_s, u"Bibles/test.ont"_s, u"-exit"_s},
        {u"-exit"_s, u"-install"_s, u"Bibles/test.ont"_s},
    };
    for (const QStringList& switches : cases) {
        SCOPED_TRACE(switches.join(u' ').toStdString());
        management.HandOver = TInstallHandOver::HandedOver;
        EXPECT_EQ(Run(switches), 0);
        EXPECT_EQ(loops, 0);
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        // A single line means that the sequence stopped before "Basic initialization", the next
        // step of a normal start.
        EXPECT_EQ(LogLines(), QStringList{u"All units initialized"_s});
        // The third case also asks for an index. The prepared file must not be there, or the index
        // was written before the exit was noticed.
        EXPECT_FALSE(QFile::exists(bible + u".pre.idx"_s));
        // Clears what this run left in the process, so that the next case starts as a new program
        // would.
        ResetGlobals();
    }
}

// "-install" handed to the program that owns the settings, or owned by one
// that does not answer: the start ends before its window and leaves the
// settings file to that program (what it read may be older than what the
// owner saved since). Not taken by anybody: the start goes on and opens its
// own window.
TEST_F(ProgramMainTest, InstallHandedOverOrNotAnsweredEndsTheProgram) {
    // One row for each answer to the request. The last but one column says whether later changes
    // to the settings may still reach the file.
    const struct {
        const char* name;
        TInstallHandOver handOver;
        int status;
        int loops;
        bool saved;
        const char* box; // the start of the box's text; none when null
    } cases[] = {
        {"handed over", TInstallHandOver::HandedOver, 0, 0, false, nullptr},
        {"the owner does not answer", TInstallHandOver::NotAnswered, 1, 0, false,
         "Orvanto is already running with the settings ["},
        {"nobody to hand it to", TInstallHandOver::None, 0, 1, true, nullptr},
    };
    const QString config = Program(u"config.ini"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The globals of the case before go first and the file is written after that, so each case
        // begins with the same two lines on the disk.
        ResetGlobals();
        Write(config, "[general]\ndebug=1\n");
        management.HandOver = c.handOver;
        // The counter adds up over the runs of one test, so it is set to 0 before the value of
        // this case is compared.
        loops = 0;
        EXPECT_EQ(Run({u"-install"_s, bible}), c.status);
        EXPECT_EQ(loops, c.loops);
        // The debug mode's notice aside.
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes)
            if (!box.text.startsWith(u"Running in debug mode"_s))
                texts << box.text;
        if (c.box) {
            ASSERT_EQ(texts.size(), 1) << texts.join(u'\n').toStdString();
            EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8(c.box))) << texts[0].toStdString();
            EXPECT_TRUE(texts[0].contains(u'[' + config + u']')) << "the settings named";
            EXPECT_TRUE(texts[0].contains(u'[' + bible + u']')) << "the file named";
        } else {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();
        }
        // The file is read after the run, and then two values are set by hand. Only what
        // FinalizeGlobals writes can change it now, so a difference means that this program still
        // owns the settings, and equality that it has let them go.
        const std::string before = Read(config);
        GetConfigIni()->WriteString(u"general"_s, u"probe"_s, u"1"_s);
        GetConfigIni()->WriteString(u"general"_s, u"main.shown"_s, u"1"_s);
        FinalizeGlobals();
        EXPECT_EQ(Read(config) != before, c.saved) << "the settings file written";
    }
}

TEST_F(ProgramMainTest, IndexWritesPreparedFiles) {
    struct Case {
        QStringList extra;
        QString output; // empty: none expected
        QString box;
    };
    const QString out = Root(u"out/prepared.idx"_s);
    QDir().mkpath(Root(u"out"_s));
    // With no output name the index goes beside the Bible as its name plus ".pre.idx"; a name
    // given as the third argument replaces that. "-silent" changes nothing about the file and
    // takes away the closing message.
    const Case cases[] = {
        {{}, bible + u".pre.idx"_s, u"Wrote index file(s): "_s + bible + u".pre.idx"_s},
        {{out}, out, u"Wrote index file(s): "_s + out},
        {{out, u"-silent"_s}, out, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.join(u' ').toStdString());
        // Leftovers would make the size check pass without any work done, the more so as the
        // second and third cases write to the same name. The companion name with a 3 at its end is
        // cleared too.
        QFile::remove(c.output);
        QFile::remove(c.output + u'3');
        boxes.clear();
        EXPECT_EQ(Run(QStringList{u"-index"_s, bible} + c.extra), 0);
        EXPECT_EQ(loops, 0);
        // QFileInfo gives size 0 for a file that does not exist, so this one check covers both a
        // missing and an empty result.
        EXPECT_TRUE(QFileInfo(c.output).size() > 0);
        // Has to stop the test when it fails: front() on an empty list is undefined.
        ASSERT_EQ(boxes.size(), c.box.isEmpty() ? 0u : 1u);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(boxes.front().text, c.box);
        }
        ResetGlobals();
    }
}

// "-silent" holds back the message of success but not that of an error. The status is 0 all the
// same, so a caller cannot learn of the missing file from it.
TEST_F(ProgramMainTest, IndexOfAMissingFileIsReportedEvenWhenSilent) {
    const QString missing = Program(u"Bibles/none.ont"_s);
    EXPECT_EQ(Run({u"-index"_s, missing, u"-silent"_s}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, u"File does not exist: "_s + missing);
    EXPECT_FALSE(QFile::exists(missing + u".pre.idx"_s));
    EXPECT_EQ(loops, 0);
}

// The second run uses a name that is not there. It must set the result to an empty string, and as
// the variable still holds "mywelcome.ini" from the first run, a value left unchanged would be
// noticed.
TEST_F(ProgramMainTest, WelcomeFileFoundBesideTheProgramKeepsItsBareName) {
    Write(Program(u"mywelcome.ini"_s), "[x]\n");
    QString seen;
    EXPECT_EQ(Run({u"-welcome"_s, u"mywelcome.ini"_s}, [&](TMainReaderForm&) { seen = WelcomeFilePath(); }), 0);
    EXPECT_EQ(seen, u"mywelcome.ini"_s);
    ResetGlobals();
    EXPECT_EQ(Run({u"-welcome"_s, u"missing.ini"_s}, [&](TMainReaderForm&) { seen = WelcomeFilePath(); }), 0);
    EXPECT_EQ(seen, QString());
}

// What an installation killed in the middle left in the cache (its staging
// folder with a partial copy) goes at the next start; a replacement the
// queue still waits to put in place stays.
TEST_F(ProgramMainTest, AStartRemovesWhatAKilledInstallationLeft) {
    // The staging folder and the queue file are asked for by name below, and both belong to a
    // started foundation. Hence Start here and RunStarted later instead of Run.
    Start();
    const QString abandoned = InstallStagingFolder() + u"ovinstmod_1_2/"_s;
    const QString queued = InstallStagingFolder() + u"ovinstmod_3_4/"_s;
    Write(abandoned + u"Books/a.ovm.tmp.4242.1"_s, "part of a copy");
    Write(queued + u"x.ovm"_s, "new");
    // Its target cannot be reached yet: the line waits for another start.
    TTntStringList queue;
    // A queue line has the form target=source. The source lies in the second staging folder, and
    // this mention in the queue is what separates that folder from the abandoned one.
    queue.Add(Program(u"Not yet/x.ovm="_s) + queued + u"x.ovm"_s);
    queue.SaveToFile(PendingInstallsFileName(), TTntTextEncoding::Utf16LE);
    EXPECT_EQ(RunStarted({}), 0);
    // The folder itself must be gone, not just the partial copy in its "Books" subfolder.
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_EQ(Read(queued + u"x.ovm"_s), "new");
}

TEST_F(ProgramMainTest, GraphicalStartLogsItsStepsInOrder) {
    bool rtfDefault = false;
    EXPECT_EQ(Run({}, [&](TMainReaderForm&) { rtfDefault = TRVRtfReader::DefaultFontSize() == 20; }), 0);
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(splashShown);
    EXPECT_TRUE(rtfDefault);
    // A list of milestones, not the whole log: other lines may stand between them, but these must
    // come in this order.
    const QStringList expected = {
        u"All units initialized"_s, u"Basic initialization"_s, u"Created splash"_s, u"Displayed splash"_s,
        u"Before loading fonts..."_s, u"Loaded fonts, reading data..."_s, u"About to read data"_s,
        u"UserDataManager created"_s, u"ModuleManager created"_s, u"VolumeManager created"_s,
        u"Starting creation of dataMod"_s, u"Created dataMod"_s, u"Main form create start"_s,
        u"Initialized Bible tree"_s, u"Create DP for Bible tree"_s, u"Created Bible views"_s,
        u"Re-linked Bible views"_s, u"Created search views"_s, u"Created book search view"_s,
        u"Created book views"_s, u"Finished creation of main form"_s, u"Created mainform"_s, u"Create tips2 form"_s, u"Created CM form"_s,
        u"MainForm.Show begin"_s, u"MainForm.Show end"_s,
    };
    const QStringList lines = LogLines();
    qsizetype at = 0;
    for (const QString& line : expected) {
        // The search starts behind the last line found. After a hit at 3 the next search begins at
        // 4, so a line that came too early counts as missing. On a miss the position stays, and
        // the remaining lines are still checked from there.
        const qsizetype found = lines.indexOf(line, at);
        EXPECT_GE(found, at) << "missing or out of order: " << line.toStdString();
        if (found >= 0)
            at = found + 1;
    }
}

// How long the tip on the screen stays (ms): the timer of the window that
// shows it; 0 when none shows.
int ShownTipDuration() {
    // Checked first because Qt may keep the tip's window for some time after hiding it.
    if (!QToolTip::isVisible())
        return 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "qtooltip_label"_L1 && window->isVisible()) {
            // The window can have more than one timer running, a short one for its fading among
            // them. The longest is taken as the one that ends the tip.
            int longest = 0;
            for (const QAbstractEventDispatcher::TimerInfo& timer :
                 QAbstractEventDispatcher::instance()->registeredTimers(window))
                longest = std::max(longest, int(timer.interval));
            return longest;
        }
    return 0;
}

// Asks the widget for its tip at the point as the pointer's rest does.
void AskTip(QWidget* widget, QPoint at) {
    // The event carries the point twice, in the widget's own coordinates and on the screen.
    // sendEvent delivers it before it returns, so the tip can be checked right after the call.
    QHelpEvent tip(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &tip);
}

TEST_F(ProgramMainTest, HintsStayHalfAMinute) {
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        // The duration is looked at after the tip was asked for. Qt's own default is -1, which
        // makes the time depend on the length of the text, so 30000 shows that the program has set
        // it.
        QWidget* box = form.Nav().txtVRef;
        AskTip(box, QPoint(2, 2));
        EXPECT_EQ(box->toolTipDuration(), 30000);

        // Every tip the program shows, whoever shows it.
        QMenu menu;
        // Qt menus do not show the tips of their actions unless this is turned on.
        menu.setToolTipsVisible(true);
        QAction* item = menu.addAction(u"Item"_s);
        item->setToolTip(u"A menu item's tip"_s);
        QStandardItemModel model;
        auto* cell = new QStandardItem(u"Cell"_s);
        cell->setToolTip(u"A cell's tip"_s);
        model.appendRow(cell);
        // Declared after the model, so the view is destroyed first and does not outlive what it
        // displays.
        QTreeView view;
        view.setModel(&model);
        // Four ways in which a tip can come up: from a widget, from the program's own call, from a
        // menu and from an item view. They run in this order, and each one has a text of its own.
        const std::pair<const char*, std::function<void()>> cases[] = {
            {"a widget's own",
             [&] {
                 form.Nav().stBarMain->setToolTip(u"A label's tip"_s);
                 AskTip(form.Nav().stBarMain, QPoint(2, 2));
             }},
            {"the program's own",
             [&] {
                 // The reference box names a verse that does not exist.
                 form.Nav().txtVRef->setText(u"Nowhere 99:99"_s);
                 // Sends the signal that the Enter key would cause, so no focus or real key event
                 // is needed.
                 Q_EMIT form.Nav().txtVRef->returnPressed();
             }},
            {"a menu item's",
             [&] {
                 // popup() returns at once, while exec() would wait for the user. The menu has to
                 // be open because actionGeometry needs its layout.
                 menu.popup(QPoint(10, 10));
                 AskTip(&menu, menu.actionGeometry(item).center());
             }},
            {"an item view's cell",
             [&] {
                 view.show();
                 AskTip(view.viewport(), view.visualRect(model.index(0, 0)).center());
             }},
        };
        for (const auto& [name, ask] : cases) {
            // The tip of the case before may still be visible. Only a changed text proves that
            // this case brought up a tip of its own.
            const QString before = QToolTip::text();
            ask();
            EXPECT_TRUE(QToolTip::isVisible()) << name;
            EXPECT_NE(QToolTip::text(), before) << name;
            EXPECT_EQ(ShownTipDuration(), 30000) << name;
        }
        // An open popup menu takes the mouse and the keys, and a tip would stay for half a minute.
        // Both are put away before the window goes on to its end.
        menu.hide();
        QToolTip::hideText();
    }), 0);
    EXPECT_EQ(loops, 1);
}

TEST_F(ProgramMainTest, MinimizedStartShowsNoSplashAndAMinimizedWindow) {
    bool minimized = false;
    // The window's state is read inside the callback, while the program is still running.
    // StartMinimized() below reports the switch and can be asked after the run too.
    EXPECT_EQ(Run({u"-minimized"_s}, [&](TMainReaderForm& form) { minimized = form.isMinimized(); }), 0);
    EXPECT_EQ(loops, 1);
    EXPECT_FALSE(splashShown);
    EXPECT_TRUE(minimized);
    EXPECT_TRUE(StartMinimized());
}

TEST_F(ProgramMainTest, WithoutABibleNoWindowIsMade) {
    QFile::remove(bible);
    // The status 1 together with a loop count of 0 says that the start gave up by itself before
    // there was a window to run.
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(loops, 0);
    EXPECT_FALSE(HasBibles());
    // The store asked for a folder; the answer was no.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(MainReaderForm(), nullptr);
}

TEST_F(ProgramMainTest, BiblesThatCannotBeReadMakeNoWindow) {
    // As many lines as a Bible, none of them text: refused when first opened.
    std::string garbage;
    for (int line = 0; line < WholeBibleLines; ++line)
        garbage += "\x01\xff\xfe\n";
    // The good Bible of the fixture has to go, or the start would simply show that one, as the
    // second half of this test does.
    QFile::remove(bible);
    WriteBible(u"bad.ont"_s, garbage);
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(loops, 0);
    ASSERT_FALSE(boxes.empty());
    // The last box is the one to look at, since others may have come before it.
    EXPECT_TRUE(boxes.back().text.startsWith(u"No valid Bible modules found."_s)) << boxes.back().text.toStdString();
    ResetGlobals();
    // Beside a good one, the good one is shown.
    WriteBible(u"test.ont"_s, BibleText(WholeBibleLines));
    QString shown;
    // "bad.ont" is still in the folder for this run. The start must pass over it and make "test"
    // the default volume.
    EXPECT_EQ(Run({}, [&](TMainReaderForm&) { shown = VolumeManager()->DefaultVolume()->Name(); }), 0);
    EXPECT_EQ(shown, u"test"_s);
}

TEST_F(ProgramMainTest, TheWindowHasItsMenusToolbarsReferenceBoxTreeAndStatusBar) {
    RegisterTestBibleView();
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        // A Qt main window makes an empty menu bar when it is asked for one it does not have.
        // Comparing with the form's own bar shows that this one was really installed.
        EXPECT_EQ(form.menuBar(), form.tlbxMainMenu);
        EXPECT_FALSE(form.tlbxMainMenu->actions().isEmpty());
        for (const char* name : {"tlbxApp", "tlbxVerseRef", "tlbxFmt", "tlbxFormat", "tlbxBkm"})
            EXPECT_NE(form.findChild<QToolBar*>(QLatin1String(name)), nullptr) << name;
        EXPECT_EQ(form.Nav().txtVRef->placeholderText(), u"Verse reference (F4)"_s);
        // A failed ASSERT leaves only this callback. ProgramMain then goes on and ends the run in
        // its usual way, so nothing has to be cleaned up here.
        ASSERT_NE(form.BibleTree().BibleTreePanel, nullptr);
        EXPECT_EQ(form.BibleTree().BibleTreePanel->objectName(), u"_dck_panel_bible_tree"_s);
        EXPECT_EQ(form.BibleTree().BibleTreePanel->CurrentDock(), form.Docks().mdckLeft);
        // The whole Bible: Genesis to Revelation.
        ASSERT_NE(form.BibleTree().fmBibleTree, nullptr);
        EXPECT_EQ(form.BibleTree().fmBibleTree->TreeMode(), TfmBibleTree::tmWholeBible);
        // One row at the top level for each of the 66 books. The reference below, "Gen. 1:1", is
        // where a first start without a stored place begins.
        EXPECT_EQ(form.BibleTree().fmBibleTree->Tree().model()->rowCount(), 66);
        EXPECT_EQ(form.BibleTree().fmBibleTree->Volume(), VolumeManager()->DefaultVolume()) << "a view without a Bible";
        EXPECT_EQ(form.Nav().stBarCurVerse->text(), u"Gen. 1:1"_s);
        // A first start opens a Bible view in the main dock.
        ASSERT_EQ(form.Views().BibleViews().size(), 1);
        EXPECT_EQ(TViewHost::PanelOf(form.Views().BibleViews().front()->Frame())->CurrentDock(), form.Docks().mdckMain);
        EXPECT_EQ(Setting(u"main.shown"_s), u"1"_s);
        // The actions are found by number: 3 gives "actBkm3", while 10 is out of range and raises
        // an error instead of returning null.
        EXPECT_THROW(form.Bookmarks().GetBookmarkAction(10), ERangeError);
        EXPECT_EQ(form.Bookmarks().GetBookmarkAction(3)->objectName(), u"actBkm3"_s);
    }), 0);
}

TEST_F(ProgramMainTest, ClosingWritesTheStateAndTheModuleList) {
    RegisterTestBibleView();
    // Removed beforehand, so that finding the file after the run proves that this run has written
    // it.
    QFile::remove(TModuleManager::ModuleListFileName());
    bool closed = false;
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        closed = form.close();
        EXPECT_EQ(Setting(ShellSettings::kFirstRun), u"0"_s);
        // Only the presence of the value is checked, because where the window ends up is decided
        // by the window system.
        EXPECT_NE(Setting(u"pos.Left"_s), u"<none>"_s);
        EXPECT_EQ(Setting(ShellSettings::kDockCaptions), u"1"_s);
        // The active view is stored by its object name. The same name behind "tlbx." is the
        // section that holds the view's own state.
        EXPECT_EQ(Setting(ShellSettings::kActiveBibleView), u"_bible_view_1"_s);
        EXPECT_EQ(Setting(u"saved"_s, u"tlbx._bible_view_1"_s), u"1"_s);
        // Toolbars and panels side by side.
        EXPECT_EQ(Setting(u"Visible"_s, u"tlbx.tlbxVerseRef"_s), u"1"_s);
        EXPECT_EQ(Setting(u"Visible"_s, u"tlbx._dck_panel_bible_tree"_s), u"1"_s);
        // The fake tools report a closed viewer unless a test says otherwise, and that is stored
        // as "0", not left out.
        EXPECT_EQ(Setting(ShellSettings::kGraphicsViewer), u"0"_s);
    }), 0);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(QFile::exists(TModuleManager::ModuleListFileName()));
    EXPECT_TRUE(management.Calls.contains(u"stop"_s));
}

TEST_F(ProgramMainTest, ARefusingVerseListKeepsTheWindowOpen) {
    RegisterTestBibleView();
    TRefusingBibleView::MayClose = false;
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(form.isVisible());
        // The first-run mark is part of what closing writes. Its absence shows that the refusal
        // was heard before any of that was saved.
        EXPECT_EQ(Setting(ShellSettings::kFirstRun), u"<none>"_s);
        // The view now agrees and the same window is closed again, which shows that a refused
        // attempt does not block a later one.
        TRefusingBibleView::MayClose = true;
        EXPECT_TRUE(form.close());
    }), 0);
}

TEST_F(ProgramMainTest, RunCounterCountsRunsOfTwoSecondsOrMore) {
    struct Case {
        uint32_t shownFor;
        bool overrideDelay;
        QString expected;
    };
    // The limit itself counts as a full run: 1999 ms leave the counter at 4, 2000 ms make it 5.
    // With the override on, even 10 ms are enough.
    for (const Case& c : {Case{1999, false, u"4"_s}, Case{2000, false, u"5"_s}, Case{10, true, u"5"_s}}) {
        SCOPED_TRACE(c.shownFor);
        Write(Program(u"config.ini"_s), "[general]\ndebug=1\ninfo.run.times=4\ninfo.override.delay=" +
                                            std::to_string(c.overrideDelay) + "\n");
        uint32_t now = 0xFFFFF000; // the count wraps meanwhile
        // The clock is a variable of the test, taken by reference. Adding to it inside the
        // callback lets the time pass at once, with no real waiting.
        SetTickCountSource([&] { return now; });
        EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
            // Added when the window is already shown and before it is closed, so the time between
            // the two is exactly the value of the case.
            now += c.shownFor;
            form.close();
            EXPECT_EQ(Setting(ShellSettings::kInfoRunTimes), c.expected);
        }), 0);
        ResetGlobals();
    }
}

TEST_F(ProgramMainTest, ASecondInstanceIsNonUniqueAndLeavesTheFileTypesAlone) {
    EXPECT_EQ(Run({}, [&](TMainReaderForm& first) {
        // Portable, not registered: the first registers and marks.
        EXPECT_EQ(first.InstanceMark(), u"delete-on-exit"_s);
        // The order counts: an old registration is cleared before the new one is made, and the
        // mark follows once there is something to mark. Only the first three calls are compared,
        // as others may come after them.
        EXPECT_EQ(management.Calls.mid(0, 3), (QStringList{u"stale"_s, u"register"_s, u"portable"_s}));
        // Emptied so that the checks that follow speak of the second window alone.
        management.Calls.clear();
        // Made by hand on the same settings while the first is still open, which is how a second
        // instance looks to the program. It is built but not shown.
        TMainReaderForm second(*GetConfigIni());
        second.Build();
        EXPECT_EQ(second.InstanceMark(), u"non-unique"_s);
        EXPECT_FALSE(management.Calls.contains(u"register"_s));
        EXPECT_FALSE(management.Calls.contains(u"stale"_s));
        // The first window made the registration, so closing it takes the registration away, even
        // though the second still exists.
        first.close();
        // The first removes its registration at close.
        EXPECT_TRUE(management.Calls.contains(u"unregister"_s));
        EXPECT_FALSE(management.Registered);
    }), 0);
}

TEST_F(ProgramMainTest, FormattingColoursAndFontBoxSettingsComeBackAtClose) {
    // Stored values are read into the palettes, commands and lists; the
    // book view's colours and the font box's settings are written back.
    Write(Program(u"config.ini"_s), "[general]\ndebug=1\nfmt.backclr=123\nfmt.udottedclr=9\n"
                                    "fmt.bkv.backcolor.recent=1,2,x,3\nfmt.bkv.forecolor.selected=77\n"
                                    "recent.fonts=Serif,\"Sans Mono\"\nfonts.combo.popup.width=300\n");
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        // A stored colour must arrive in two places, the palette and the command that applies it,
        // or the button would use another colour than the palette shows.
        EXPECT_EQ(form.BibleFormatting().clrPalBackColor->Color(), 123);
        EXPECT_EQ(form.Actions().Action("cmdFmtBackColor")->data().toInt(), 123);
        // Nothing is stored for this colour, so the value is the built-in one. The same goes for
        // the 65535 of the book view's background below.
        EXPECT_EQ(form.BibleFormatting().clrPalForeColor->Color(), 255);
        EXPECT_EQ(form.Actions().Action("cmdFmtUnderlineDotted")->data().toInt(), 9);
        EXPECT_EQ(form.Actions().Action("actFmtToggle")->data().toInt(), 0);
        // The stored list was "1,2,x,3". The entry that is not a number is dropped and the others
        // keep their order; the close then writes the list without it, as "1,2,3".
        EXPECT_EQ(form.BkvBackColorRecent, (QList<TColor>{1, 2, 3}));
        EXPECT_TRUE(form.BkvForeColorRecent.isEmpty());
        EXPECT_EQ(form.Actions().Action("cmdFmtBackColorBKV")->data().toInt(), 65535);
        // The font box waits for its toolbar.
        EXPECT_EQ(form.cmbFonts, nullptr);
        // Changed in memory alone. The "5,6" found after the close shows that the list is written
        // from this field and not copied from what was read.
        form.BkvForeColorRecent = {5, 6};
        form.close();
        EXPECT_EQ(Setting(ShellSettings::kBkvBackColorRecent), u"1,2,3"_s);
        EXPECT_EQ(Setting(ShellSettings::kBkvForeColorRecent), u"5,6"_s);
        EXPECT_EQ(Setting(ShellSettings::kBkvBackColorSelected), u"65535"_s);
        EXPECT_EQ(Setting(ShellSettings::kBkvForeColorSelected), u"77"_s);
        // The font box was never made in this run, so its stored settings stay as they were, and a
        // height that was not stored is not invented.
        EXPECT_EQ(Setting(ShellSettings::kRecentFonts), u"Serif,\"Sans Mono\""_s);
        EXPECT_EQ(Setting(ShellSettings::kFontsPopupWidth), u"300"_s);
        EXPECT_EQ(Setting(ShellSettings::kFontsPopupHeight), u"<none>"_s);
    }), 0);
    // The settings file is kept, so the second run reads what the first one wrote.
    ResetGlobals();
    // Shown, the box takes them and gives back what it holds then.
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        // Showing the toolbar is what makes the font box, so the pointer is valid only from here
        // on.
        form.tlbxFormat->show();
        ASSERT_NE(form.cmbFonts, nullptr);
        EXPECT_EQ(form.tlbxFormat->widgetForAction(form.Actions().Action("cmdFmtBackColorBKV")) != nullptr, true);
        // Read from Serif,"Sans Mono". The quotes keep the name with the space together, which
        // gives two fonts and not three.
        EXPECT_EQ(form.cmbFonts->RecentCount(), 2);
        EXPECT_EQ(form.cmbFonts->PopupWidth(), 300);
        // No height was stored, so the box uses one of its own, and only a lower limit can be
        // expected. The value set next is the one to be found in the settings.
        EXPECT_GE(form.cmbFonts->PopupHeight(), 20);
        form.cmbFonts->SetPopupHeight(444);
        form.close();
        EXPECT_EQ(Setting(ShellSettings::kFontsPopupWidth), u"300"_s);
        EXPECT_EQ(Setting(ShellSettings::kFontsPopupHeight), u"444"_s);
        EXPECT_EQ(Setting(ShellSettings::kRecentFonts), u"Serif,\"Sans Mono\""_s);
    }), 0);
}

TEST_F(ProgramMainTest, PictureViewerComesBackWhenItWasOpen) {
    struct Case {
        std::string settings;
        QStringList shown;
    };
    // The stored picture number counts from 1 and the viewer's from 0: 3 is asked for as 2, and a
    // missing number becomes 0. The last three cases show nothing, because the viewer was closed,
    // the topic is 0 or there is no module.
    const Case cases[] = {
        {"graphics.viewer=1\ngraphics.viewer.modid=maps\ngraphics.viewer.tid=5\ngraphics.viewer.gridx=3\n",
         {u"maps/5/2"_s}},
        {"graphics.viewer=1\ngraphics.viewer.modid=maps\ngraphics.viewer.tid=5\n", {u"maps/5/0"_s}},
        {"graphics.viewer=0\ngraphics.viewer.modid=maps\ngraphics.viewer.tid=5\n", {}},
        {"graphics.viewer=1\ngraphics.viewer.modid=maps\ngraphics.viewer.tid=0\n", {}},
        {"graphics.viewer=1\ngraphics.viewer.tid=5\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        tools.Shown.clear();
        Write(Program(u"config.ini"_s), "[general]\ndebug=1\n" + c.settings);
        EXPECT_EQ(Run({}), 0);
        EXPECT_EQ(tools.Shown, c.shown);
        // The daily reading is made once in each run, whether a picture comes back or not. The
        // count is set to 0 for the next case.
        EXPECT_EQ(tools.DailyReadings, 1);
        tools.DailyReadings = 0;
        ResetGlobals();
    }
    // A picture that is gone does not stop the show.
    tools.FailToShow = true;
    Write(Program(u"config.ini"_s),
          "[general]\ndebug=1\ngraphics.viewer=1\ngraphics.viewer.modid=maps\ngraphics.viewer.tid=5\n");
    // RestorePictureViewer throws in this run. Getting into the callback with a visible window
    // shows that the error was caught on the way.
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        EXPECT_TRUE(form.isVisible());
        // The viewer still shows a picture at close: its place is kept.
        tools.Visible = true;
        // Differs from the stored "maps" and 5, so the values found after the close must have come
        // from the viewer and not from the old settings.
        tools.StateModule = u"atlas"_s;
        tools.StateTopic = 7;
        form.close();
        EXPECT_EQ(Setting(ShellSettings::kGraphicsViewer), u"1"_s);
        EXPECT_EQ(Setting(ShellSettings::kGraphicsViewerModule), u"atlas"_s);
        EXPECT_EQ(Setting(ShellSettings::kGraphicsViewerTopic), u"7"_s);
        EXPECT_EQ(Setting(ShellSettings::kGraphicsViewerPicture), u"4"_s);
    }), 0);
}

TEST_F(ProgramMainTest, SelectingALanguageTranslatesTheWindowAndTheTree) {
    // The English file beside a Greek one that renames the exit command.
    const QString english = Program(u"english.lng"_s);
    // The English texts are built into the program as a Qt resource. A file copied from there is
    // read-only, so it is made writable next.
    ASSERT_TRUE(QFile::copy(u":/default_lng"_s, english));
    QFile::setPermissions(english, QFile::ReadOwner | QFile::WriteOwner);
    Write(Program(u"greek.lng"_s), "[_main_]\nname='Greek'\n[Messages]\nrc_rva_use_language=''\n"
                                   "rc_rvam_act_Bold='Entona'\n[TMainReaderForm]\nactExit.Caption='Exodos'\n");
    Write(Program(u"config.ini"_s), "[general]\ndebug=1\nlang=english\n");
    RegisterTestBibleView();
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        // Counts how often the window asks for its bookmarks to be refreshed. One change of
        // language must lead to exactly one such call.
        int refreshed = 0;
        form.OnRefreshBookmarks = [&] { ++refreshed; };
        // A menu made by hand stands in for the window's own language menu. An item's object name
        // is the name of the language file without its extension: "greek" for greek.lng.
        QMenu languages;
        QAction* englishItem = languages.addAction(u"English"_s);
        englishItem->setObjectName(u"english"_s);
        QAction* greekItem = languages.addAction(u"Greek"_s);
        greekItem->setObjectName(u"greek"_s);
        for (QAction* item : languages.actions())
            item->setCheckable(true);
        englishItem->setChecked(true);

        EXPECT_EQ(form.Actions().Action("actExit")->text(), u"E&xit"_s);
        // Selecting does several things in one call: it moves the check mark, stores the choice,
        // and puts the new texts into the commands, the editor's messages and the tree.
        form.SelectLanguage(greekItem);
        EXPECT_TRUE(greekItem->isChecked());
        EXPECT_FALSE(englishItem->isChecked());
        EXPECT_EQ(Setting(u"lang"_s), u"greek"_s);
        EXPECT_EQ(form.Actions().Action("actExit")->text(), u"Exodos"_s);
        EXPECT_EQ(form.Actions().Action("rvActionFontBold")->text(), u"Entona"_s) << "the editor's own messages";
        // The tree's numerals follow the language too, and go back when English is chosen again.
        EXPECT_TRUE(form.BibleTree().fmBibleTree->ShowGreekNumerals());
        EXPECT_EQ(refreshed, 1);

        // The way back matters as well: a text that Greek replaced must get its English form
        // again, though the window was not built anew.
        form.SelectLanguage(englishItem);
        EXPECT_FALSE(greekItem->isChecked());
        EXPECT_EQ(Setting(u"lang"_s), u"english"_s);
        EXPECT_EQ(form.Actions().Action("actExit")->text(), u"E&xit"_s);
        EXPECT_EQ(form.Actions().Action("rvActionFontBold")->text(), u"&Bold"_s);
        EXPECT_FALSE(form.BibleTree().fmBibleTree->ShowGreekNumerals());
        // A null cursor means that whatever wait cursor was set during the change has been taken
        // back.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }), 0);
    ResetGlobals();
    // Started in Greek, the window is built translated.
    Write(Program(u"config.ini"_s), "[general]\ndebug=1\nlang=greek\n");
    QString exitText;
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) { exitText = form.Actions().Action("actExit")->text(); }), 0);
    EXPECT_EQ(exitText, u"Exodos"_s);
}

// Run once from a normal and once from a maximized window, since both states must survive being
// minimized.
TEST_F(ProgramMainTest, MinimisingSavesThePlacementItHadBefore) {
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized);
        EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
            form.setWindowState(Qt::WindowNoState);
            form.setGeometry(110, 120, 700, 500);
            if (maximized)
                form.setWindowState(Qt::WindowMaximized);
            // Moves and changes of state may reach the window through events. They are handled
            // first, so that the position and size read next are the ones really in force.
            QApplication::processEvents();
            const QPoint pos = form.pos();
            const QSize size = form.size();
            // Empties the section, so the values found below can only have been written by the
            // minimising itself.
            GetConfigIni()->EraseSection(u"general"_s);
            // The flag is added to the state and does not replace it, so a maximized window stays
            // maximized underneath. The state stored is that one, "2" or "0", and not the
            // minimized one.
            form.setWindowState(form.windowState() | Qt::WindowMinimized);
            QApplication::processEvents();
            EXPECT_EQ(Setting(u"pos.ws"_s), maximized ? u"2"_s : u"0"_s);
            EXPECT_EQ(Setting(u"pos.Left"_s), QString::number(pos.x()));
            EXPECT_EQ(Setting(u"pos.Top"_s), QString::number(pos.y()));
            EXPECT_EQ(Setting(u"pos.Width"_s), QString::number(size.width()));
            EXPECT_EQ(Setting(u"pos.Height"_s), QString::number(size.height()));
        }), 0);
        ResetGlobals();
    }
}

TEST_F(ProgramMainTest, TrayIconActsOnTheDoubleClickOnly) {
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        // Brings the window into a known state first, so that the checks do not depend on how the
        // start has shown it.
        form.showNormal();
        Q_EMIT form.trayIcon->activated(QSystemTrayIcon::Trigger);
        EXPECT_FALSE(form.isMinimized());
        // The double click works as a switch: it minimizes a window that is open and brings back
        // one that is minimized or hidden.
        Q_EMIT form.trayIcon->activated(QSystemTrayIcon::DoubleClick);
        EXPECT_TRUE(form.isMinimized());
        form.hide(); // as in the tray
        Q_EMIT form.trayIcon->activated(QSystemTrayIcon::DoubleClick);
        EXPECT_FALSE(form.isMinimized());
        EXPECT_TRUE(form.isVisible());
    }), 0);
}

TEST_F(ProgramMainTest, ShowAndBuildCallThePartsFilledElsewhere) {
    RegisterTestBibleView();
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        // Each Bible view brought its verse into view at the first show.
        EXPECT_EQ(TRefusingBibleView::Scrolls, form.Views().BibleViews().size());
        QStringList calls;
        // The run's own window is complete by the time the callback sees it. A second one is made
        // here so that its hooks can be set between the constructor and Build, which already calls
        // two of them.
        TMainReaderForm second(*GetConfigIni());
        second.OnRefreshBookmarks = [&] { calls << u"bookmarks"_s; };
        second.OnRegisterHotKeys = [&] { calls << u"hot keys"_s; };
        second.Welcome().OnFirstRun = [&] { calls << u"first run"_s; };
        second.Build();
        EXPECT_EQ(calls, (QStringList{u"bookmarks"_s, u"hot keys"_s}));
        // The first-run call is put off until events are handled, so it comes when the window is
        // already on the screen. That is why the count is still 2 directly after show().
        second.show();
        EXPECT_EQ(calls.size(), 2) << "the first run comes after the show's events";
        QApplication::processEvents();
        EXPECT_EQ(calls.back(), u"first run"_s);

        // Status tips are the window's hints.
        QString hint;
        second.OnAppHint = [&](const QString& text) { hint = text; };
        QStatusTipEvent tip(u"Go to the verse"_s);
        // Sent to the reference box, not to the window. Qt passes a status tip from a widget up to
        // its parents, and so it arrives at the window, which hands the text to the hook.
        QApplication::sendEvent(second.Nav().txtVRef, &tip);
        EXPECT_EQ(hint, u"Go to the verse"_s);

        second.OnUnregisterHotKeys = [&] { calls << u"released"_s; };
        second.close();
    }), 0);
}

TEST_F(ProgramMainTest, TheShortcutHookSeesEachKeyOnceBeforeTheActions) {
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        form.show();
        form.activateWindow();
        // Shortcuts work only in the active window, and becoming active takes some time. If it
        // does not happen, the key checks below would mean nothing, so the callback ends here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.Nav().txtVRef->setFocus();
        auto* focusRef = form.findChild<QAction*>(u"actFocusVerseRef"_s);
        ASSERT_NE(focusRef, nullptr);
        int focused = 0;
        // Counts the action itself, independently of the focus, which is in the reference box from
        // the start and so could not show whether the action ran.
        QObject::connect(focusRef, &QAction::triggered, [&] { ++focused; });
        QList<int> seen;
        bool take = true;
        // The hook's answer decides about the key: true uses it up, false lets it go on to the
        // actions and the focused widget.
        form.OnAppShortCut = [&](QKeyEvent& key) {
            seen << key.key();
            return take;
        };
        // Taken: neither the action nor the edit gets the key.
        QTest::keyClick(form.Nav().txtVRef, Qt::Key_F4);
        QTest::keyClick(form.Nav().txtVRef, Qt::Key_A);
        EXPECT_EQ(focused, 0);
        EXPECT_EQ(form.Nav().txtVRef->text(), QString());
        // Qt can offer one key press more than once, first as a possible shortcut and then as a
        // key. The list has each key a single time, so the hook is not called twice for it.
        EXPECT_EQ(seen, (QList<int>{Qt::Key_F4, Qt::Key_A}));
        // Passed on: both act as usual.
        take = false;
        QTest::keyClick(form.Nav().txtVRef, Qt::Key_F4);
        QTest::keyClick(form.Nav().txtVRef, Qt::Key_A);
        EXPECT_EQ(focused, 1);
        EXPECT_EQ(form.Nav().txtVRef->text(), u"a"_s);
        // Two keys that were taken and two that were passed on: the hook sees them in either case.
        EXPECT_EQ(seen.size(), 4);
    }), 0);
}

} // namespace

namespace {

// The program's start-up runs before any window can show a box: what it
// told (debug mode here) shows through the program's handler once the
// graphical start has installed it, before the main window.
TEST_F(ProgramMainTest, WhatTheFoundationsStartToldShowsBeforeTheWindow) {
    {
        // With no handler the notice has nowhere to go and is kept. The handler comes back at the
        // end of this block, before the sequence runs.
        const TScopedHook<TMessageBoxHandler> none(SetMessageBoxHandler, nullptr);
        Start();
    }
    // Nothing has been shown yet, so the clearing at the beginning of RunStarted cannot take the
    // notice away. It arrives during the run.
    EXPECT_TRUE(boxes.empty());
    bool shownBeforeWindow = false;
    // The boxes are looked at when the loop begins. Looked at after the run, they could not tell
    // whether the notice came before or after the window.
    EXPECT_EQ(RunStarted({}, [&](TMainReaderForm&) { shownBeforeWindow = !boxes.empty(); }), 0);
    EXPECT_TRUE(shownBeforeWindow);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, u"Running in debug mode. Speed is extremely low. Debug info is written in "
                             u"ov.debug.log (%1)"_s.arg(QFileInfo(DebugLogFileName()).absolutePath()));
}

// Yes on the question after an error opens the program's own assistant;
// what the user writes there and the address reach the report in
// errors.log, and the address the settings.
TEST_F(ProgramMainTest, AnErrorsDescriptionReachesTheReportAndTheAddressTheSettings) {
    Write(Program(u"config.ini"_s),
          "[general]\nver.3=1\nauto.send.bug.report=1\nauto.send.bug.report.details=1\n");
    Start();
    ResetCrashReportHandler();
    InstallOnScreenServices();
    // A main window closed by an earlier test asked the application to
    // exit with no loop running, which would end the boxes' loops at once:
    // a loop of its own takes that request.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // Returns through the request left over from before or through the timer, whichever is first,
    // so it cannot hang. After that the loops of the boxes run normally.
    QCoreApplication::exec();
    QStringList seen;
    {
        // Answers the modal windows as they open, since the call below does not return until they
        // are closed. Two kinds are known, the question and the assistant; for others the function
        // gives false and leaves them alone.
        const TModalAnswer answering(
            [&](QWidget& modal) {
                if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                    seen << u"question"_s;
                    box->button(QMessageBox::Yes)->click();
                } else if (auto* assistant = qobject_cast<TfrmSendAssistant*>(&modal)) {
                    seen << assistant->windowTitle();
                    assistant->findChild<QPlainTextEdit*>(u"DescriptionEdit"_s)
                        ->setPlainText(u"I was printing"_s);
                    assistant->findChild<QLineEdit*>(u"EmailEdit"_s)->setText(u"me@example.org"_s);
                    // Closes the assistant as if the user had confirmed it. Both fields must be
                    // filled in before this.
                    assistant->accept();
                } else {
                    return false;
                }
                return true;
            },
            0);
        EXPECT_TRUE(CrashReporter::ReportException(u"Access violation"_s));
    }
    // Takes the assistant away again, so that it does not open in a later test of the same
    // process.
    SetSendAssistantFactory({});
    // The exact list shows that the question came first, that the assistant followed it, and that
    // neither was opened twice.
    EXPECT_EQ(seen, (QStringList{u"question"_s, u"Please, provide some error information"_s}));
    EXPECT_EQ(Setting(ProgramSettings::kContactEmail), u"me@example.org"_s);
    // The report is read from the cache folder as UTF-8. The description and the address must
    // stand in it together, each under its own label, and the error's text on a line that ends
    // with it.
    const QString report = QString::fromUtf8(Read(GetCacheFolder() + u"errors.log"_s));
    EXPECT_TRUE(report.contains(u"Access violation\n"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Description:\nI was printing\nE-mail: me@example.org\n"_s)) << report.toStdString();
}

} // namespace
