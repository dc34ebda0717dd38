// The program's start-up sequence run in this process on a program folder of
// its own: the one-shot switches, the debug log's order, the graphical phase
// with and without a Bible, and what the main window's show and close do.

#include "../store/VolumeTestSupport.h"

#include "bibleview/TBibleTree.h"
#include "bibleview/TVerseSelectEdit.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "platform/docking/MultiDock.h"
#include "platform/richtext/RVRtfReader.h"
#include "shell/ModuleFileTypes.h"
#include "shell/ProgramMain.h"
#include "shell/ShellServices.h"
#include "shell/ShellViews.h"
#include "shell/ovTBXDkPanelsEx.h"
#include "shell/uFrmStartup.h"
#include "shell/uMainReaderForm.h"
#include "store/TModuleManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A Bible view whose verse list can refuse to close.
class TRefusingBibleView : public QWidget, public IBibleView {
public:
    explicit TRefusingBibleView(QWidget* owner) : QWidget(owner) {}
    QWidget* Frame() override { return this; }
    void SetViewNumber(int) override {}
    void LoadState(TTntCustomIniFile&, const QString&) override {}
    void SaveState(TTntCustomIniFile& ini, const QString& section) override {
        ini.WriteString(section, u"saved"_s, u"1"_s);
    }
    QString Id() const override { return {}; }
    void SetId(const QString&) override {}
    QList<IBibleView*> LinkedViews() const override { return {}; }
    void AddLinkedView(IBibleView*) override {}
    void RemoveLinkedView(IBibleView*) override {}
    bool LinkingOn() const override { return false; }
    void SetSyncEnabled(bool) override {}
    void SetSyncChecked(bool) override {}
    void SetActive(bool) override {}
    bool AskToSave() override { return MayClose; }
    static inline bool MayClose = true;
};

// Module management that records the file-type calls.
class TFakeManagement : public IModuleManagement {
public:
    bool HandOverInstallRequest() override { return HandOver; }
    void RemoveStalePortableRegistration() override { Calls << u"stale"_s; }
    bool IsModuleFileTypeRegistered() override { return Registered; }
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
    bool HandOver = false;
    bool Registered = false;
    QStringList Calls;
};

class ProgramMainTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        previousFactories = RegisterViewFactories({});
        previousManagement = SetModuleManagement(&management);
        TRefusingBibleView::MayClose = true;
        // The portable program folder, a whole Bible and debug mode.
        Write(Program(u"compact"_s), "");
        bible = WriteBible(u"test.ont"_s, BibleText(WholeBibleLines));
        Write(Program(u"config.ini"_s), "[general]\ndebug=1\n");
    }
    void TearDown() override {
        SetModuleManagement(previousManagement);
        RegisterViewFactories(previousFactories);
        // The start-up makes the program folder the current one.
        QDir::setCurrent(workingFolder);
        QFile::remove(DebugLogFileName());
        VolumeFixture::TearDown();
    }

    // Starts the foundation with the switches and runs the sequence; the
    // loop is the test's.
    int Run(const QStringList& switches, const std::function<void(TMainReaderForm&)>& loop = {}) {
        Start(switches);
        // The foundation's own notice of debug mode.
        boxes.clear();
        GlobalUtils::SetCommandLine(QStringList{Program(u"orvanto"_s)} + switches);
        QFile::remove(DebugLogFileName());
        ResetDebugLog();
        SetDebugMode(true);
        TProgramMainHooks hooks;
        hooks.CreateDataModules = [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* splash = qobject_cast<TfrmStartup*>(widget))
                    splashShown = splash->isVisible();
        };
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
        const std::string bytes = ReadFileBytes(DebugLogFileName());
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                                                qsizetype(bytes.size() / 2));
        QStringList lines;
        for (const QString& line : text.split(u"\r\n"_s, Qt::SkipEmptyParts))
            lines << line.mid(line.indexOf(u"ms] "_s) + 4);
        return lines;
    }

    QString Setting(const QString& key, const QString& section = u"general"_s) {
        return GetConfigIni()->ReadString(section, key, u"<none>"_s);
    }

    static void RegisterTestBibleView() {
        TViewFactories factories;
        factories.BibleView = [](QWidget* owner) -> IBibleView* { return new TRefusingBibleView(owner); };
        RegisterViewFactories(factories);
    }

    TFakeManagement management;
    QString bible;
    int loops = 0;
    bool splashShown = false;

private:
    TViewFactories previousFactories;
    IModuleManagement* previousManagement = nullptr;
    QString workingFolder = QDir::currentPath();
};

TEST_F(ProgramMainTest, ExitEndsAtOnceWhateverElseIsGiven) {
    const QStringList cases[] = {
        {u"-exit"_s},
        {u"-EXIT"_s, u"-minimized"_s},
        {u"-index"_s, u"Bibles/test.ont"_s, u"-exit"_s},
        {u"-exit"_s, u"-install"_s, u"Bibles/test.ont"_s},
    };
    for (const QStringList& switches : cases) {
        SCOPED_TRACE(switches.join(u' ').toStdString());
        management.HandOver = true;
        EXPECT_EQ(Run(switches), 0);
        EXPECT_EQ(loops, 0);
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        EXPECT_EQ(LogLines(), QStringList{u"All units initialized"_s});
        EXPECT_FALSE(QFile::exists(bible + u".pre.idx"_s));
        ResetGlobals();
    }
}

TEST_F(ProgramMainTest, InstallHandedOverEndsTheProgram) {
    management.HandOver = true;
    EXPECT_EQ(Run({u"-install"_s, bible}), 0);
    EXPECT_EQ(loops, 0);
    management.HandOver = false;
    ResetGlobals();
    // Not taken: the program goes on and opens its own window.
    EXPECT_EQ(Run({u"-install"_s, bible}), 0);
    EXPECT_EQ(loops, 1);
}

TEST_F(ProgramMainTest, IndexWritesPreparedFiles) {
    struct Case {
        QStringList extra;
        QString output; // empty: none expected
        QString box;
    };
    const QString out = Root(u"out/prepared.idx"_s);
    QDir().mkpath(Root(u"out"_s));
    const Case cases[] = {
        {{}, bible + u".pre.idx"_s, u"Wrote index file(s): "_s + bible + u".pre.idx"_s},
        {{out}, out, u"Wrote index file(s): "_s + out},
        {{out, u"-silent"_s}, out, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.join(u' ').toStdString());
        QFile::remove(c.output);
        QFile::remove(c.output + u'3');
        boxes.clear();
        EXPECT_EQ(Run(QStringList{u"-index"_s, bible} + c.extra), 0);
        EXPECT_EQ(loops, 0);
        EXPECT_TRUE(QFileInfo(c.output).size() > 0);
        ASSERT_EQ(boxes.size(), c.box.isEmpty() ? 0u : 1u);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(boxes.front().text, c.box);
        }
        ResetGlobals();
    }
}

TEST_F(ProgramMainTest, IndexOfAMissingFileIsReportedEvenWhenSilent) {
    const QString missing = Program(u"Bibles/none.ont"_s);
    EXPECT_EQ(Run({u"-index"_s, missing, u"-silent"_s}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, u"File does not exist: "_s + missing);
    EXPECT_FALSE(QFile::exists(missing + u".pre.idx"_s));
    EXPECT_EQ(loops, 0);
}

TEST_F(ProgramMainTest, WelcomeFileFoundBesideTheProgramKeepsItsBareName) {
    Write(Program(u"mywelcome.ini"_s), "[x]\n");
    QString seen;
    EXPECT_EQ(Run({u"-welcome"_s, u"mywelcome.ini"_s}, [&](TMainReaderForm&) { seen = WelcomeFilePath(); }), 0);
    EXPECT_EQ(seen, u"mywelcome.ini"_s);
    ResetGlobals();
    EXPECT_EQ(Run({u"-welcome"_s, u"missing.ini"_s}, [&](TMainReaderForm&) { seen = WelcomeFilePath(); }), 0);
    EXPECT_EQ(seen, QString());
}

TEST_F(ProgramMainTest, GraphicalStartLogsItsStepsInOrder) {
    bool rtfDefault = false;
    EXPECT_EQ(Run({}, [&](TMainReaderForm&) { rtfDefault = TRVRtfReader::DefaultFontSize() == 20; }), 0);
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(splashShown);
    EXPECT_TRUE(rtfDefault);
    const QStringList expected = {
        u"All units initialized"_s, u"Basic initialization"_s, u"Created splash"_s, u"Displayed splash"_s,
        u"Before loading fonts..."_s, u"Loaded fonts, reading data..."_s, u"About to read data"_s,
        u"UserDataManager created"_s, u"ModuleManager created"_s, u"VolumeManager created"_s,
        u"Starting creation of dataMod"_s, u"Created dataMod"_s, u"Main form create start"_s,
        u"Finished creation of main form"_s, u"Created mainform"_s, u"Create tips2 form"_s, u"Created CM form"_s,
        u"MainForm.Show begin"_s, u"MainForm.Show end"_s,
    };
    const QStringList lines = LogLines();
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = lines.indexOf(line, at);
        EXPECT_GE(found, at) << "missing or out of order: " << line.toStdString();
        if (found >= 0)
            at = found + 1;
    }
}

TEST_F(ProgramMainTest, MinimizedStartShowsNoSplashAndAMinimizedWindow) {
    bool minimized = false;
    EXPECT_EQ(Run({u"-minimized"_s}, [&](TMainReaderForm& form) { minimized = form.isMinimized(); }), 0);
    EXPECT_EQ(loops, 1);
    EXPECT_FALSE(splashShown);
    EXPECT_TRUE(minimized);
    EXPECT_TRUE(StartMinimized());
}

TEST_F(ProgramMainTest, WithoutABibleNoWindowIsMade) {
    QFile::remove(bible);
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
    QFile::remove(bible);
    WriteBible(u"bad.ont"_s, garbage);
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(loops, 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.startsWith(u"No valid Bible modules found."_s)) << boxes.back().text.toStdString();
    ResetGlobals();
    // Beside a good one, the good one is shown.
    WriteBible(u"test.ont"_s, BibleText(WholeBibleLines));
    QString shown;
    EXPECT_EQ(Run({}, [&](TMainReaderForm&) { shown = VolumeManager()->DefaultVolume()->Name(); }), 0);
    EXPECT_EQ(shown, u"test"_s);
}

TEST_F(ProgramMainTest, TheWindowHasItsMenusToolbarsReferenceBoxTreeAndStatusBar) {
    RegisterTestBibleView();
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        EXPECT_EQ(form.menuBar(), form.tlbxMainMenu);
        EXPECT_FALSE(form.tlbxMainMenu->actions().isEmpty());
        for (const char* name : {"tlbxApp", "tlbxVerseRef", "tlbxFmt", "tlbxFormat", "tlbxBkm"})
            EXPECT_NE(form.findChild<QToolBar*>(QLatin1String(name)), nullptr) << name;
        EXPECT_EQ(form.txtVRef->placeholderText(), u"Verse reference (F4)"_s);
        ASSERT_NE(form.BibleTreePanel, nullptr);
        EXPECT_EQ(form.BibleTreePanel->objectName(), u"_dck_panel_bible_tree"_s);
        EXPECT_EQ(form.BibleTreePanel->CurrentDock(), form.mdckLeft);
        // The whole Bible: Genesis to Revelation.
        ASSERT_NE(form.fmBibleTree, nullptr);
        EXPECT_EQ(form.fmBibleTree->TreeMode(), TfmBibleTree::tmWholeBible);
        EXPECT_EQ(form.fmBibleTree->Tree().model()->rowCount(), 66);
        EXPECT_EQ(form.fmBibleTree->Volume(), VolumeManager()->DefaultVolume()) << "a view without a Bible";
        EXPECT_EQ(form.stBarCurVerse->text(), u"Gen. 1:1"_s);
        // A first start opens a Bible view in the main dock.
        ASSERT_EQ(form.BibleViews().size(), 1);
        EXPECT_EQ(TMainReaderForm::PanelOf(form.BibleViews().front()->Frame())->CurrentDock(), form.mdckMain);
        EXPECT_EQ(Setting(u"main.shown"_s), u"1"_s);
        EXPECT_THROW(form.GetBookmarkAction(10), ERangeError);
        EXPECT_EQ(form.GetBookmarkAction(3)->objectName(), u"actBkm3"_s);
    }), 0);
}

TEST_F(ProgramMainTest, ClosingWritesTheStateAndTheModuleList) {
    RegisterTestBibleView();
    QFile::remove(TModuleManager::ModuleListFileName());
    bool closed = false;
    EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
        closed = form.close();
        EXPECT_EQ(Setting(u"first.run"_s), u"0"_s);
        EXPECT_NE(Setting(u"pos.Left"_s), u"<none>"_s);
        EXPECT_EQ(Setting(u"dbv.dock.captions"_s), u"1"_s);
        EXPECT_EQ(Setting(u"active.bible.view"_s), u"_bible_view_1"_s);
        EXPECT_EQ(Setting(u"saved"_s, u"tlbx._bible_view_1"_s), u"1"_s);
        // Toolbars and panels side by side.
        EXPECT_EQ(Setting(u"Visible"_s, u"tlbx.tlbxVerseRef"_s), u"1"_s);
        EXPECT_EQ(Setting(u"Visible"_s, u"tlbx._dck_panel_bible_tree"_s), u"1"_s);
        EXPECT_EQ(Setting(u"graphics.viewer"_s), u"0"_s);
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
        EXPECT_EQ(Setting(u"first.run"_s), u"<none>"_s);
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
    for (const Case& c : {Case{1999, false, u"4"_s}, Case{2000, false, u"5"_s}, Case{10, true, u"5"_s}}) {
        SCOPED_TRACE(c.shownFor);
        Write(Program(u"config.ini"_s), "[general]\ndebug=1\ninfo.run.times=4\ninfo.override.delay=" +
                                            std::to_string(c.overrideDelay) + "\n");
        uint32_t now = 0xFFFFF000; // the count wraps meanwhile
        SetTickCountSource([&] { return now; });
        EXPECT_EQ(Run({}, [&](TMainReaderForm& form) {
            now += c.shownFor;
            form.close();
            EXPECT_EQ(Setting(u"info.run.times"_s), c.expected);
        }), 0);
        ResetGlobals();
    }
}

TEST_F(ProgramMainTest, ASecondInstanceIsNonUniqueAndLeavesTheFileTypesAlone) {
    EXPECT_EQ(Run({}, [&](TMainReaderForm& first) {
        // Portable, not registered: the first registers and marks.
        EXPECT_EQ(first.InstanceMark(), u"delete-on-exit"_s);
        EXPECT_EQ(management.Calls.mid(0, 3), (QStringList{u"stale"_s, u"register"_s, u"portable"_s}));
        management.Calls.clear();
        TMainReaderForm second(*GetConfigIni());
        second.Build();
        EXPECT_EQ(second.InstanceMark(), u"non-unique"_s);
        EXPECT_FALSE(management.Calls.contains(u"register"_s));
        EXPECT_FALSE(management.Calls.contains(u"stale"_s));
        first.close();
        // The first removes its registration at close.
        EXPECT_TRUE(management.Calls.contains(u"unregister"_s));
        EXPECT_FALSE(management.Registered);
    }), 0);
}

} // namespace
