/*
 * Drives the main reader form with fake views to check how views are numbered, docked, restored,
 * linked, activated and closed. The fixture registers factories for the fake kinds and builds the
 * form on first use over an in-memory settings store, so a test can write sections first and then
 * let RestoreViews or the New... methods read them. Results are read back from the view lists, the
 * panels, the settings sections and the counters the fakes keep. Dropping the form inside a test
 * keeps the settings for the next form.
 */
#include "foundation/base/ovExceptions.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "platform/docking/MultiDock.h"
#include "shell/api/ShellViews.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/uMainReaderForm.h"
#include "tests/shell/ShellFakes.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace ShellFakes;

// The fake views keep a probe value in their settings section, so that a
// test sees which section a view was loaded from and what it saved.
class TFormBibleView : public TProbeBibleView {
public:
    // Throws before the base class reads anything, so a failing view keeps its initial probe
    // value. The section name goes into the message because the report test looks for it there to
    // tell which view failed.
    void LoadState(TTntCustomIniFile& ini, const QString& section) override {
        if (ini.ReadBool(section, u"fail"_s, false))
            throw Exception(QStringLiteral("cannot load ") + section);
        TProbeBibleView::LoadState(ini, section);
    }
    bool LinkingOn() const override { return true; }
    void SetSyncEnabled(bool enabled) override { SyncEnabled = enabled; }
    void SetSyncChecked(bool checked) override { SyncChecked = checked; }
    void SetActive(bool active) override { OwnActive = active; }
    bool AskToSave() override { return MayClose; }

    bool SyncEnabled = false;
    bool SyncChecked = false;
    bool OwnActive = false;
    bool MayClose = true;
};

class TFormBookView : public TProbeBookView {
public:
    // QMainWindow makes itself a separate window even when it has a parent; the Qt::Widget flags
    // turn it back into an embedded child. As a child of the view it is deleted with the view,
    // along with a toolbar still inside it.
    TFormBookView() : Top(new QMainWindow(this)) { Top->setWindowFlags(Qt::Widget); }
    void SetViewNumber(int number) override { Number = number; }
    void LoadSettings(TTntCustomIniFile& ini, const QString& section) override {
        ++Loads;
        TProbeBookView::LoadSettings(ini, section);
    }
    QMainWindow* TopDock() override { return Top; }
    int Number = 0;
    int Loads = 0;
    QMainWindow* Top;
};

class TFormSearchView : public TProbeSearchView {
public:
    void LoadSettings(TTntCustomIniFile& ini, const QString& section) override {
        ++Loads;
        TProbeSearchView::LoadSettings(ini, section);
    }
    int Loads = 0;
};

class TFormBookSearchView : public TProbeBookSearchView {
public:
    void StartSearch() override { ++Searches; }
    int Searches = 0;
};

// The cast is unchecked and holds only because the fixture's factories make the Bible views
// TFormBibleView objects; with another class registered it would be undefined behaviour. A null
// pointer stays null.
TFormBibleView* Bible(IBibleView* view) {
    return static_cast<TFormBibleView*>(view);
}

class MainReaderForm : public ::testing::Test {
protected:
    void SetUp() override { FSettings = std::make_unique<TTntMemIniFile>(QString()); }
    // The form goes first, while the settings it was built on and the registered factories still
    // exist.
    void TearDown() override { FForm.reset(); }

    // Builds the form at the first call, not in SetUp, so that tests can fill the settings or swap
    // the factories beforehand. After FForm.reset() the next call makes a fresh form on the same
    // settings; pointers to the old form's views must not be used any more.
    TMainReaderForm& Form() {
        if (!FForm) {
            FForm = NewForm(*FSettings);
            FForm->show();
        }
        return *FForm;
    }

    static QString DockOf(IShellView* view) {
        TMultiDock* dock = PanelOf(view)->CurrentDock();
        return dock ? dock->objectName() : QStringLiteral("floating");
    }

    void Section(const QString& name, std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [key, value] : values)
            FSettings->WriteString(name, QString::fromUtf8(key), QString::fromUtf8(value));
    }

    // Declared first and therefore destroyed last, so the factory hook outlasts both the form and
    // the settings.
    TScopedHook<TViewFactories> FViews{RegisterViewFactories,
                                       Factories(Factory<TFormBibleView>(), Factory<TFormBookView>(),
                                                 Factory<TFormSearchView>(), Factory<TFormBookSearchView>())};
    std::unique_ptr<TTntMemIniFile> FSettings;
    std::unique_ptr<TMainReaderForm> FForm;
};

TEST_F(MainReaderForm, NewViewsTakeTheLowestFreeNumberAndRestoredOnesKeepTheirs) {
    Section(u"tlbx._book_view_dock_1"_s, {{"Visible", "1"}});
    Section(u"tlbx._book_view_dock_3"_s, {{"Visible", "1"}});
    // The saved numbers are 1 and 3, which leaves 2 as the gap and 4 as the number after it. Only
    // dock sections were written: they are enough for a view to be made.
    Form().Views().RestoreViews();
    ASSERT_EQ(Form().Views().BookViews().size(), 2);
    EXPECT_EQ(Form().Views().BookViews()[1]->Frame()->objectName(), u"_book_view_3"_s);
    EXPECT_EQ(static_cast<TFormBookView*>(Form().Views().BookViews()[1])->Number, 3);

    IBookView* second = Form().Views().NewBookView(QString(), true);
    EXPECT_EQ(second->Frame()->objectName(), u"_book_view_2"_s);
    EXPECT_EQ(PanelOf(second)->objectName(), u"_book_view_dock_2"_s);
    EXPECT_EQ(PanelOf(second)->Caption(), u"Book view [2]"_s);
    EXPECT_EQ(Form().Views().NewBookView(QString(), true)->Frame()->objectName(), u"_book_view_4"_s);

    IBibleSearchView* search = Form().Views().NewSearchView(QString(), true);
    EXPECT_EQ(PanelOf(search)->Caption(), u"Bible Search view [1]"_s);
    EXPECT_EQ(PanelOf(Form().Views().NewBibleView(QString(), true))->Caption(), u"Bible view"_s);
    EXPECT_EQ(Form().Views().NewBibleView(QString(), true)->Frame()->toolTip(), u"Bible view [2]"_s);
}

// Of the six sections one view results: "x" and the empty ending are no numbers, 0 and -2 lie
// below the first number in use, 1, and "04" reads as 4, the number that "4" stands for already.
TEST_F(MainReaderForm, DamagedOrTakenViewNumbersAreSkippedWhenRestoring) {
    for (const QString& section : {u"tlbx._bible_view_dock_x"_s, u"tlbx._bible_view_dock_0"_s,
                                   u"tlbx._bible_view_dock_-2"_s, u"tlbx._bible_view_dock_"_s,
                                   u"tlbx._bible_view_dock_4"_s, u"tlbx._bible_view_dock_04"_s})
        Section(section, {{"Visible", "1"}});
    EXPECT_NO_THROW(Form().Views().RestoreViews());
    ASSERT_EQ(Form().Views().BibleViews().size(), 1);
    EXPECT_EQ(Form().Views().BibleViews()[0]->Frame()->objectName(), u"_bible_view_4"_s);
    EXPECT_TRUE(FSettings->SectionExists(u"tlbx._bible_view_dock_x"_s)) << "a skipped section stays";

    // A damaged name asked for directly is not skipped but fails, and the failure must leave the
    // list of views as it was.
    EXPECT_THROW(Form().Views().NewBibleView(u"_bible_view_dock_x"_s, false), EConvertError);
    EXPECT_EQ(Form().Views().BibleViews().size(), 1);
}

TEST_F(MainReaderForm, NewPanelsArePlacedByTheDockCounts) {
    // The order follows from the counts at the bottom and on the right. After the main dock is
    // taken, 0 and 0 gives bottom, 1 and 0 bottom, 2 and 0 right, 2 and 1 bottom, 3 and 1 right, 3
    // and 2 bottom again.
    const QStringList bible = {u"mdckMain"_s, u"mdckBottom"_s, u"mdckBottom"_s, u"mdckRight"_s, u"mdckBottom"_s, u"mdckRight"_s,
                               u"mdckBottom"_s};
    for (int i = 0; i < bible.size(); ++i)
        EXPECT_EQ(DockOf(Form().Views().NewBibleView(QString(), false)), bible[i]) << "Bible view " << i + 1;
    // Half the main panel's width, but at most 300: a main panel 500 wide gives 250, one 800 wide
    // gives 300.
    EXPECT_EQ(Form().Docks().mdckRight->Panel(0)->DockedWidth(), std::min(Form().Docks().pnlBibleMain->width() / 2, 300))
        << "the first panel on the right";

    FForm.reset(); // the search rule weighs the left column against the right one
    // At equal counts the left column is taken, otherwise the right one catches up: 0 and 0 gives
    // left, 1 and 0 right, 1 and 1 left, 2 and 1 right. The book search view then finds 2 and 2
    // and goes left.
    const QStringList search = {u"mdckLeft"_s, u"mdckRight"_s, u"mdckLeft"_s, u"mdckRight"_s};
    for (int i = 0; i < search.size(); ++i)
        EXPECT_EQ(DockOf(Form().Views().NewSearchView(QString(), false)), search[i]) << "search view " << i + 1;
    EXPECT_EQ(DockOf(Form().Views().NewBookSearchView(QString(), false)), u"mdckLeft"_s);

    Form().Views().NewBibleView(QString(), false);
    Form().Views().SetRestoring(true);
    EXPECT_EQ(DockOf(Form().Views().NewBibleView(QString(), false)), u"mdckMain"_s) << "while a layout is applied";
    Form().Views().SetRestoring(false);
    EXPECT_EQ(DockOf(Form().Views().NewBookView(QString(), false, nullptr, Form().Docks().mdckTop)), u"mdckTop"_s) << "a given dock";
    EXPECT_EQ(DockOf(Form().Views().NewBookView(QString(), false)), u"mdckBottom"_s);
}

TEST_F(MainReaderForm, AClosedBibleViewIsTheTemplateOfTheNextNewOneOnce) {
    auto* first = Bible(Form().Views().NewBibleView(QString(), true));
    // Set only in the view, not in the settings, so the second view can match it only if the first
    // view's present state is passed on.
    first->Value = u"one"_s;
    auto* second = Bible(Form().Views().NewBibleView(QString(), true));
    EXPECT_EQ(second->Value, u"one"_s) << "no template: the active view's settings";
    EXPECT_EQ(Form().Views().ActiveBibleView(), second);

    second->Value = u"two"_s;
    // Moved to a dock that the counts would not choose for a second Bible view, so that only the
    // dock template can explain where the third view lands.
    PanelOf(second)->DockTo(Form().Docks().mdckRight);
    // Closing turns the view's state into a template: view and dock settings go to two separate
    // sections, and the section under the view's own name is removed.
    Close(second);
    EXPECT_TRUE(FSettings->SectionExists(u"tlbx.bibleview.template"_s));
    EXPECT_TRUE(FSettings->SectionExists(u"tlbx.bibleview_dock.template"_s));
    EXPECT_FALSE(FSettings->SectionExists(u"tlbx._bible_view_2"_s)) << "the closed view's section is erased";

    auto* third = Bible(Form().Views().NewBibleView(QString(), true));
    EXPECT_EQ(third->Value, u"two"_s);
    EXPECT_EQ(DockOf(third), u"mdckRight"_s) << "docked as the closed view was";
    EXPECT_FALSE(FSettings->SectionExists(u"tlbx.bibleview.template"_s)) << "used once";
    EXPECT_FALSE(FSettings->SectionExists(u"tlbx.bibleview_dock.template"_s));
    // Links between views are saved by id, so a view made from copied settings needs an id of its
    // own, or a saved link could mean either of two views.
    EXPECT_NE(third->Id(), first->Id());

    third->Value = u"three"_s;
    EXPECT_EQ(Bible(Form().Views().NewBibleView(QString(), true))->Value, u"three"_s);

    // Restoring suppresses the template, so a view that a layout removes does not shape the next
    // new one.
    Form().Views().SetRestoring(true);
    Close(third);
    EXPECT_FALSE(FSettings->SectionExists(u"tlbx.bibleview.template"_s)) << "a layout leaves no template";
}

TEST_F(MainReaderForm, SearchViewsUseTemplatesOnlyWhenBothSectionsExist) {
    // Only the view half of the pair is written, not the dock half; half a pair must be neither
    // used nor erased.
    Section(u"tlbx.searchview.template"_s, {{"probe", "kept"}});
    auto* alone = static_cast<TFormSearchView*>(Form().Views().NewSearchView(QString(), true));
    EXPECT_TRUE(alone->Value.isEmpty()) << "its own, empty section";
    EXPECT_EQ(alone->Loads, 1);
    EXPECT_EQ(DockOf(alone), u"mdckLeft"_s);
    EXPECT_TRUE(FSettings->SectionExists(u"tlbx.searchview.template"_s)) << "the template stays";

    alone->Value = u"closed"_s;
    Close(alone);
    auto* next = static_cast<TFormSearchView*>(Form().Views().NewSearchView(QString(), true));
    EXPECT_EQ(next->Value, u"closed"_s);
    EXPECT_FALSE(FSettings->SectionExists(u"tlbx.searchview.template"_s));

    auto* bookSearch = static_cast<TFormBookSearchView*>(Form().Views().NewBookSearchView(QString(), true));
    EXPECT_EQ(bookSearch->Section, u"tlbx._book_search_view_1"_s);
    bookSearch->Value = u"words"_s;
    Close(bookSearch);
    EXPECT_EQ(FSettings->ReadString(u"tlbx.booksearchview.template"_s, u"probe"_s, u""_s), u"words"_s);
    EXPECT_EQ(static_cast<TFormBookSearchView*>(Form().Views().NewBookSearchView(QString(), true))->Value, u"words"_s);
}

TEST_F(MainReaderForm, RestoringCreatesTheSavedViewsKindByKind) {
    Section(u"tlbx._bible_view_dock_2"_s, {{"Visible", "1"}});
    // Id 100 links to 200, which is view 7, and to 999, which no saved view has and which is
    // dropped. View 7 comes after view 2 in the list, so links can be resolved only once both
    // views exist.
    Section(u"tlbx._bible_view_2"_s, {{"dbv.id", "100"}, {"dbv.linked.views.ids", "200,999"}, {"probe", "two"}});
    Section(u"tlbx._bible_view_dock_5"_s, {{"Visible", "0"}});
    Section(u"tlbx._bible_view_5"_s, {{"probe", "hidden"}});
    Section(u"tlbx._bible_view_dock_7"_s, {{"Visible", "1"}});
    Section(u"tlbx._bible_view_7"_s, {{"dbv.id", "200"}, {"dbv.linked.views.ids", "100,100"}});
    Section(u"tlbx._search_view_dock_3"_s, {{"Visible", "0"}});
    Section(u"tlbx._book_search_view_dock_1"_s, {{"Visible", "1"}});
    Section(u"tlbx._book_search_view_1"_s, {{"probe", "words"}});
    Section(u"tlbx._book_view_dock_6"_s, {{"Visible", "1"}});
    Section(u"tlbx._book_view_6"_s, {{"probe", "later"}});
    Form().Views().RestoreViews();

    ASSERT_EQ(Form().Views().BibleViews().size(), 2) << "a hidden Bible view is not made";
    TFormBibleView* two = Bible(Form().Views().BibleViews()[0]);
    TFormBibleView* seven = Bible(Form().Views().BibleViews()[1]);
    EXPECT_EQ(two->Value, u"two"_s);
    EXPECT_EQ(two->LinkedViews(), QList<IBibleView*>{seven});
    EXPECT_EQ(seven->LinkedViews(), QList<IBibleView*>{two}) << "linked once";
    EXPECT_TRUE(two->SyncEnabled);
    EXPECT_TRUE(FSettings->SectionExists(u"tlbx._bible_view_5"_s));

    ASSERT_EQ(Form().Views().SearchViews().size(), 1) << "search views whatever their Visible";
    EXPECT_EQ(Form().Views().SearchViews()[0]->Frame()->objectName(), u"_search_view_3"_s);
    ASSERT_EQ(Form().Views().BookSearchViews().size(), 1);
    EXPECT_EQ(static_cast<TFormBookSearchView*>(Form().Views().BookSearchViews()[0])->Value, u"words"_s);
    ASSERT_EQ(Form().Views().BookViews().size(), 1);
    EXPECT_EQ(static_cast<TFormBookView*>(Form().Views().BookViews()[0])->Loads, 0) << "book views load when shown";
}

TEST_F(MainReaderForm, OldSearchPanelSettingMakesOneSearchView) {
    // The old section stands for one search view and is erased once it has been converted, so a
    // further restore does not find it again.
    Section(u"tlbx.dckPnlSearch"_s, {{"Visible", "1"}});
    Form().Views().RestoreViews();
    EXPECT_EQ(Form().Views().SearchViews().size(), 1);
    EXPECT_FALSE(FSettings->SectionExists(u"tlbx.dckPnlSearch"_s));
}

TEST_F(MainReaderForm, AViewThatFailsToLoadIsReportedAndTheOthersGoOn) {
    QStringList reports;
    // The handler captures the local list by reference, so it has to be unregistered before the
    // test returns. That is done ahead of the first ASSERT, which would leave the function early.
    CrashReporter::RegisterExceptionHandler([&](TCrashReport& report, bool& handled) {
        reports << report.Text();
        handled = true;
    });
    Section(u"tlbx._bible_view_dock_1"_s, {{"Visible", "1"}});
    Section(u"tlbx._bible_view_1"_s, {{"fail", "1"}});
    Section(u"tlbx._bible_view_dock_2"_s, {{"Visible", "1"}});
    Section(u"tlbx._bible_view_2"_s, {{"probe", "fine"}});
    EXPECT_NO_THROW(Form().Views().RestoreViews());
    CrashReporter::UnregisterExceptionHandlers();
    ASSERT_EQ(Form().Views().BibleViews().size(), 2);
    EXPECT_EQ(Bible(Form().Views().BibleViews()[1])->Value, u"fine"_s);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(u"tlbx._bible_view_1"_s));
}

TEST_F(MainReaderForm, ClosingTheActiveBibleViewActivatesTheNextOne) {
    // For Bible views the first one left in the list takes over: closing index 1 of three
    // activates index 0, and closing index 0 of two activates old index 1, which has moved up to
    // 0. With none left the window title falls back to the program's name.
    struct Case {
        const char* what;
        int count;
        int closed;    // index of the closed, active view
        int expected;  // index (before closing) of the new active view; -1 none
    };
    const Case cases[] = {
        {"the second of three", 3, 1, 0},
        {"the first of a pair", 2, 0, 1},
        {"the only one", 1, 0, -1},
    };
    for (const Case& c : cases) {
        FForm.reset();
        QList<IBibleView*> views;
        for (int i = 0; i < c.count; ++i)
            views << Form().Views().NewBibleView(QString(), true);
        Form().setWindowTitle(u"Genesis 1"_s);
        PanelOf(views[c.closed])->SetActive(true);
        ASSERT_EQ(Form().Views().ActiveBibleView(), views[c.closed]) << c.what;
        Close(views[c.closed]);
        EXPECT_EQ(Form().Views().BibleViews().size(), c.count - 1) << c.what;
        if (c.expected < 0) {
            EXPECT_EQ(Form().Views().ActiveBibleView(), nullptr) << c.what;
            EXPECT_EQ(Form().windowTitle(), u"Orvanto"_s) << c.what;
        } else {
            EXPECT_EQ(Form().Views().ActiveBibleView(), views[c.expected]) << c.what;
            EXPECT_TRUE(Bible(views[c.expected])->OwnActive) << c.what;
            EXPECT_TRUE(PanelOf(views[c.expected])->Active()) << c.what;
        }
    }
}

TEST_F(MainReaderForm, ClosingABookViewActivatesTheOneAtItsPlace) {
    // For book views the place counts, not the front of the list: closing index 1 of three lets
    // old index 2 move into its place and become active. Nothing follows the last one, so there
    // index 1 is taken.
    struct Case {
        const char* what;
        int closed;
        int expected; // index before closing
    };
    const Case cases[] = {{"the middle one: the one after it", 1, 2}, {"the last: the one before", 2, 1}};
    for (const Case& c : cases) {
        FForm.reset();
        QList<IBookView*> views;
        for (int i = 0; i < 3; ++i)
            views << Form().Views().NewBookView(QString(), true);
        Close(views[c.closed]);
        EXPECT_EQ(Form().Views().ActiveBookView(), views[c.expected]) << c.what;
        EXPECT_TRUE(PanelOf(views[c.expected])->Active()) << c.what;
    }
}

TEST_F(MainReaderForm, ClosingALinkedViewUnlinksItEverywhere) {
    auto* a = Bible(Form().Views().NewBibleView(QString(), true));
    auto* b = Bible(Form().Views().NewBibleView(QString(), true));
    auto* c = Bible(Form().Views().NewBibleView(QString(), true));
    // Links run one way: c links to a, yet a's list is empty once b is gone. The sync mark follows
    // the view's own list, so a loses it while c, which still has a, keeps it.
    a->AddLinkedView(b);
    c->AddLinkedView(b);
    c->AddLinkedView(a);
    EXPECT_TRUE(a->SyncEnabled);
    Close(b);
    EXPECT_TRUE(a->LinkedViews().isEmpty());
    EXPECT_EQ(c->LinkedViews(), QList<IBibleView*>{a});
    EXPECT_FALSE(a->SyncChecked);
    EXPECT_TRUE(c->SyncChecked);
    Close(a);
    EXPECT_FALSE(c->SyncEnabled) << "one view left";
}

TEST_F(MainReaderForm, AVerseListThatRefusesKeepsTheView) {
    auto* view = Bible(Form().Views().NewBibleView(QString(), true));
    view->MayClose = false;
    Close(view);
    EXPECT_EQ(Form().Views().BibleViews().size(), 1);
    EXPECT_TRUE(PanelOf(view)->Shown());
}

TEST_F(MainReaderForm, ActivationStaysWithinAKind) {
    IBibleView* bible1 = Form().Views().NewBibleView(QString(), true);
    IBibleView* bible2 = Form().Views().NewBibleView(QString(), true);
    IBookView* book = Form().Views().NewBookView(QString(), true);
    IBibleSearchView* search = Form().Views().NewSearchView(QString(), true);

    Form().Views().ActivateViewByName(Form().Views().BibleViews(), u"_bible_view_1"_s);
    EXPECT_TRUE(PanelOf(bible1)->Active());
    EXPECT_FALSE(PanelOf(bible2)->Active());
    EXPECT_TRUE(PanelOf(book)->Active());
    EXPECT_TRUE(PanelOf(search)->Active());
    EXPECT_EQ(Form().Views().ActiveBibleView(), bible1);
    EXPECT_EQ(Form().Views().ActiveBookView(), book);

    // Cleared by hand to make the fallback visible: the flag comes back only if the call with the
    // unknown name reaches the first view.
    Bible(bible1)->OwnActive = false;
    Form().Views().ActivateViewByName(Form().Views().BibleViews(), u"_bible_view_9"_s);
    EXPECT_TRUE(Bible(bible1)->OwnActive) << "no such name: the first view's own Active";
    EXPECT_NO_THROW(Form().Views().ActivateViewByName(Form().Views().BookViews(), u"_book_view_9"_s));
}

TEST_F(MainReaderForm, ActiveBookViewSwapsAndCarriesTheFormattingToolbar) {
    // The Bible bar stands visible at the bottom, the book bar hidden at the top. The different
    // areas matter: a swap that only exchanged visibility would leave the book bar at the top, and
    // the check for the bottom area would fail.
    auto* bibleBar = new QToolBar(&Form());
    auto* bookBar = new QToolBar(&Form());
    Form().addToolBar(Qt::BottomToolBarArea, bibleBar);
    Form().addToolBar(Qt::TopToolBarArea, bookBar);
    bibleBar->show();
    bookBar->hide();
    Form().tlbxFmt = bibleBar;
    Form().tlbxFormat = bookBar;

    auto* first = static_cast<TFormBookView*>(Form().Views().NewBookView(QString(), true));
    EXPECT_FALSE(bookBar->isHidden()) << "the book view's toolbar shows";
    EXPECT_TRUE(bibleBar->isHidden());
    EXPECT_EQ(Form().toolBarArea(bookBar), Qt::BottomToolBarArea) << "where the Bible one stood";
    EXPECT_FALSE(TMainReaderForm::ToolbarSwapping());

    // A floating view takes the toolbar into its own top dock ...
    TTbxDockablePanelEx* panel = PanelOf(first);
    panel->SetFloating(true);
    panel->SetActive(true);
    EXPECT_EQ(bookBar->parentWidget(), first->Top);
    EXPECT_FALSE(bookBar->isMovable());
    // ... and gives it back when it is docked again and active.
    panel->SetFloating(false);
    panel->SetActive(true);
    EXPECT_EQ(bookBar->parentWidget(), &Form());
    EXPECT_EQ(Form().toolBarArea(bookBar), Qt::BottomToolBarArea);

    // Closing the floating view that holds it gives it back too.
    panel->SetFloating(true);
    panel->SetActive(true);
    ASSERT_EQ(bookBar->parentWidget(), first->Top);
    Close(first);
    // Qt deletes children with their parent, and Top is a child of the view. The bar has to be
    // back in the form before the view is destroyed, or the form's tlbxFormat would point to a
    // deleted toolbar.
    EXPECT_EQ(bookBar->parentWidget(), &Form());
}

TEST_F(MainReaderForm, BookSearchCommandSearchesOrMakesAView) {
    Form().Actions().Action("actBookSearch")->trigger();
    ASSERT_EQ(Form().Views().BookSearchViews().size(), 1);
    auto* view = static_cast<TFormBookSearchView*>(Form().Views().BookSearchViews()[0]);
    EXPECT_EQ(view->Searches, 0);
    Form().Actions().Action("actBookSearch")->trigger();
    EXPECT_EQ(view->Searches, 1);
    EXPECT_EQ(Form().Views().BookSearchViews().size(), 1);
}

TEST_F(MainReaderForm, ViewMenuChecksShownSearchPanels) {
    // The check marks are brought up to date when the menu opens, so mnuViewPopup has to run again
    // after each change before they are read.
    Form().Views().mnuViewPopup();
    EXPECT_FALSE(Form().Actions().Action("mnuViewSearch")->isChecked());
    IBibleSearchView* search = Form().Views().NewSearchView(QString(), true);
    Form().Views().mnuViewPopup();
    EXPECT_TRUE(Form().Actions().Action("mnuViewSearch")->isChecked());
    EXPECT_FALSE(Form().Actions().Action("mnuViewBookSearch")->isChecked());
    // The view still exists and only its panel is hidden: the mark follows what is shown, not what
    // is open.
    PanelOf(search)->setVisible(false);
    Form().Views().mnuViewPopup();
    EXPECT_FALSE(Form().Actions().Action("mnuViewSearch")->isChecked());
}

TEST_F(MainReaderForm, WithoutAFactoryNoViewIsMade) {
    // Replaces the fixture's factories before the first Form() call. Without a factory the result
    // is null, and no empty panel may stay behind in the form.
    RegisterViewFactories(TViewFactories());
    EXPECT_EQ(Form().Views().NewBookView(QString(), true), nullptr);
    EXPECT_EQ(Form().Views().NewBibleView(QString(), true), nullptr);
    EXPECT_TRUE(Form().findChildren<TTbxDockablePanelEx*>().isEmpty());
}

TEST_F(MainReaderForm, PanelsTakeTheirKindsColourAndGroup) {
    struct Case {
        IShellView* view;
        int group;
        TColor color;
        TTitleColor title;
    };
    // Written before the search view is made. Its caption colour then becomes clNone while its
    // title colour stays green, so the setting reaches only one of the two.
    FSettings->WriteBool(u"general"_s, u"use.dock.colors.search"_s, false);
    const Case cases[] = {
        {Form().Views().NewBibleView(QString(), true), 2, RGB(186, 224, 237), TTitleColor::tcBlue},
        {Form().Views().NewBookView(QString(), true), 3, RGB(230, 123, 50), TTitleColor::tcOrange},
        {Form().Views().NewSearchView(QString(), true), 1, clNone, TTitleColor::tcGreen},
        {Form().Views().NewBookSearchView(QString(), true), 4, RGB(168, 87, 118), TTitleColor::tcPurple},
    };
    for (const Case& c : cases) {
        TTbxDockablePanelEx* panel = PanelOf(c.view);
        EXPECT_EQ(panel->GroupIndex(), c.group);
        EXPECT_EQ(panel->CaptionColor(), c.color) << c.group;
        EXPECT_EQ(panel->TitleColor(), c.title);
        EXPECT_TRUE(panel->HasMaximizeHandler());
    }
}

} // namespace
