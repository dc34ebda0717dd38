/*
 * Drives the window's layout commands on fake views. A layout is an INI text: it is built from the
 * open views, kept as a row in a layout table, and applied again to replace the views in the
 * window, and the tests compare views, menus and settings before and after. Form() builds the
 * window at its first call, so rows and settings that the menus are to show from the start are put
 * in place before it. Applying or closing is followed by Settle() where a test goes on to look at
 * the views, because widgets are deleted through posted events.
 */
#include "LayoutFakes.h"
#include "bibleview/TBibleTree.h"
#include "foundation/text/TTntStringList.h"
#include "platform/docking/MenuItems.h"
#include "shell/ShellSettings.h"
#include "shell/layouts/LayoutText.h"
#include "shell/layouts/WindowLayouts.h"
#include "shell/nav/BibleTreePane.h"

#include <QAction>
#include <QMenu>
#include <QWidgetAction>

using namespace Qt::Literals::StringLiterals;
using namespace LayoutFakes;

namespace {

// The helpers other than Names go through Form(), so a call to one of them can be what builds the
// window, with its menus filled from the tables as they stand at that moment.
class Layouts : public WindowFixture {
protected:
    // The probe is set on the live view after it is made. It reaches the settings or a layout text
    // only when the view's state is saved, so a probe found in a new view must have travelled
    // through a text.
    TBibleView* NewBible(const QString& probe) {
        auto* view = As<TBibleView>(Form().Views().NewBibleView(QString(), true));
        view->Value = probe;
        return view;
    }
    // Keeps the order of the list, so a comparison checks the numbers and their order at once. The
    // parameter is generic because the four kinds of view come in lists of different element
    // types.
    QStringList Names(const auto& views) {
        QStringList names;
        for (IShellView* view : views)
            names << view->Frame()->objectName();
        return names;
    }
    // The captions of cmdLayout's items between the label and the separator.
    QStringList UserCaptions() {
        QStringList captions;
        // Items are picked by the start of their object name, not by their place. A bold item gets
        // " *" after its text, so one list comparison covers names, order and the last-used mark.
        for (QAction* action : Form().Layouts().cmdLayout->actions())
            if (action->objectName().startsWith(u"__layout__"_s))
                captions << action->text() + (ItemBold(action) ? u" *"_s : QString());
        return captions;
    }
    // Compares the plain caption, so the name is given without the mark that UserCaptions adds.
    // The result is null when no item has the name, so the layout must be in the menu before the
    // item is clicked.
    QAction* UserItem(const QString& name) {
        for (QAction* action : Form().Layouts().cmdLayout->actions())
            if (action->objectName().startsWith(u"__layout__"_s) && action->text() == name)
                return action;
        return nullptr;
    }
    // Saves under a new name the way the edit item does, through its accept handler. The id is
    // read back from the last-used setting, which such a save updates; if the save were refused,
    // the test would fail but run on with the id that stood there before.
    int Save(const QString& name) {
        QString text = name;
        EXPECT_TRUE(Form().Layouts().txtLtSaveAcceptText(Form().Layouts().txtLtSave, text));
        return Config::Read(*settings, ShellSettings::kLastUsedLayoutId);
    }
};

// --- The layout text ----------------------------------------------------------------------------

TEST_F(Layouts, BuildThenApplyRestoresViewsNumbersStatesActiveViewsFloatingAndTreeOptions) {
    // The tree is handed to the pane by hand. Its kind and its format switch are changed to other
    // values before the layout is applied, so the values at the end can only come from the text.
    auto* tree = new TfmBibleTree(&Form());
    Form().BibleTree().fmBibleTree = tree;
    tree->SetBookNameKind(1);
    tree->SetUseCaptionFormat(true);
    tree->SetCaptionFormat(u"%d) %s"_s);

    TBibleView* first = NewBible(u"one"_s);
    NewBible(u"two"_s);
    NewBible(u"three"_s);
    PanelOf(Form().Views().BibleViews()[1])->close(); // numbers 1 and 3 remain
    // Lets the closed view go before the list is indexed again: index 1 is now the view numbered
    // 3, no longer the one numbered 2.
    Settle();
    first->AddLinkedView(Form().Views().BibleViews()[1]);
    Form().Views().ActivateViewByName(Form().Views().BibleViews(), u"_bible_view_3"_s);
    auto* book = As<TBookView>(Form().Views().NewBookView(QString(), true));
    book->Value = u"book"_s;
    As<TBookView>(Form().Views().NewBookView(QString(), true))->Value = u"book two"_s;
    Form().Views().ActivateViewByName(Form().Views().BookViews(), u"_book_view_1"_s);
    As<TSearchView>(Form().Views().NewSearchView(QString(), true))->Value = u"search"_s;
    As<TBookSearchView>(Form().Views().NewBookSearchView(QString(), true))->Value = u"book search"_s;
    // One book view floats and the other stays docked, so the test sees that floating is kept for
    // each panel by itself. The search view uses the separate always-floating state.
    PanelOf(book)->SetFloating(true);
    PanelOf(Form().Views().SearchViews()[0])->SetAlwaysFloating(true);
    Form().Actions().Action("actShowHideDockCaptions")->trigger(); // captions off
    settings->WriteString(u"Global.Search.History"_s, u"item0"_s, u"grace"_s);

    // The snapshot is taken here. What follows changes the window and the settings, and none of it
    // may show after the text is applied.
    const QString text = Form().Layouts().BuildLayoutText();

    // Something else entirely, then the layout back.
    for (IBibleView* view : QList<IBibleView*>(Form().Views().BibleViews()))
        PanelOf(view)->close();
    // The second book view and both search views stay open, so applying must also replace views
    // whose numbers the text asks for again, without leaving two of a kind.
    PanelOf(book)->close();
    Settle();
    NewBible(u"other"_s);
    tree->SetBookNameKind(3);
    tree->SetUseCaptionFormat(false);
    Form().Actions().Action("actShowHideDockCaptions")->trigger();
    // The history is an ordinary settings section and belongs to no view, so it comes back only if
    // the layout text carries it.
    settings->EraseSection(u"Global.Search.History"_s);

    ASSERT_TRUE(Form().Layouts().ApplyLayout(text));
    Settle();

    // The gap stays: the views come back as 1 and 3 and are not renumbered to 1 and 2, which the
    // link and the active view, both pointing at view 3, depend on.
    EXPECT_EQ(Names(Form().Views().BibleViews()), QStringList({u"_bible_view_1"_s, u"_bible_view_3"_s}));
    EXPECT_EQ(As<TBibleView>(Form().Views().BibleViews()[0])->Value, u"one"_s);
    EXPECT_EQ(As<TBibleView>(Form().Views().BibleViews()[1])->Value, u"three"_s);
    EXPECT_EQ(Form().Views().BibleViews()[0]->LinkedViews(), QList<IBibleView*>({Form().Views().BibleViews()[1]}));
    EXPECT_EQ(Form().Views().ActiveBibleView(), Form().Views().BibleViews()[1]);
    EXPECT_EQ(Names(Form().Views().BookViews()), QStringList({u"_book_view_1"_s, u"_book_view_2"_s}));
    EXPECT_EQ(As<TBookView>(Form().Views().BookViews()[0])->Value, u"book"_s);
    EXPECT_EQ(As<TBookView>(Form().Views().BookViews()[1])->Value, u"book two"_s);
    EXPECT_EQ(Form().Views().ActiveBookView(), Form().Views().BookViews()[0]);
    EXPECT_TRUE(PanelOf(Form().Views().BookViews()[0])->Floating());
    EXPECT_FALSE(PanelOf(Form().Views().BookViews()[1])->Floating());
    ASSERT_EQ(Form().Views().SearchViews().size(), 1);
    EXPECT_EQ(As<TSearchView>(Form().Views().SearchViews()[0])->Value, u"search"_s);
    EXPECT_TRUE(PanelOf(Form().Views().SearchViews()[0])->AlwaysFloating());
    ASSERT_EQ(Form().Views().BookSearchViews().size(), 1);
    EXPECT_EQ(As<TBookSearchView>(Form().Views().BookSearchViews()[0])->Value, u"book search"_s);
    EXPECT_FALSE(Form().Actions().Action("actShowHideDockCaptions")->isChecked());
    EXPECT_EQ(tree->BookNameKind(), 1);
    EXPECT_TRUE(tree->UseCaptionFormat());
    EXPECT_EQ(tree->CaptionFormat(), u"%d) %s"_s);
    EXPECT_EQ(settings->ReadString(u"Global.Search.History"_s, u"item0"_s, QString()), u"grace"_s);
    // Both flags must be down again once applying is over, or later changes to the window would
    // still be taken for part of a restore.
    EXPECT_FALSE(Form().Layouts().ApplyingLayout());
    EXPECT_FALSE(Form().Views().Restoring());
}

TEST_F(Layouts, TextsWithoutViewsAreReportedAndChangeNothing) {
    TBibleView* view = NewBible(u"kept"_s);
    // Puts the view's state into the settings, so the test can tell whether a refused text had
    // already erased the old sections before it was found to hold no views.
    view->SaveState(*settings, u"tlbx._bible_view_1"_s);
    // None of these texts has a panel section with "_dock_" and a number for a view. Naming an
    // active view, or giving a view's own state section, is not enough to make one.
    const QList<std::pair<const char*, QString>> cases = {
        {"empty", QString()},
        {"not INI lines", u"garbage\nmore garbage"_s},
        {"no view section", u"[general]\nactive.bible.view=_bible_view_1\n[tlbx._dck_panel_bible_tree]\nVisible=1"_s},
        {"a view's own section only", u"[tlbx._bible_view_1]\nprobe=x"_s},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // Cleared for each case, so the count below means one message for one refused text.
        boxes.clear();
        EXPECT_FALSE(Form().Layouts().ApplyLayout(text));
        Settle();
        ASSERT_EQ(Form().Views().BibleViews().size(), 1);
        EXPECT_EQ(Form().Views().BibleViews()[0], view);
        EXPECT_EQ(settings->ReadString(u"tlbx._bible_view_1"_s, Probe, QString()), u"kept"_s);
        EXPECT_EQ(boxes.size(), 1);
    }
}

TEST_F(Layouts, WhichPanelSectionsMakeViews) {
    // Leaves a state section for a view that the new text does not have. After applying, reading
    // it must fall back to the default "erased".
    NewBible(u"replaced"_s)->SaveState(*settings, u"tlbx._bible_view_1"_s);
    // A Bible or Bible search view needs "Visible"; book and book search
    // views are made whatever it says; a number given twice makes one view.
    const QString text = u"[tlbx._bible_view_dock_2]\nVisible=0\n"
                         "[tlbx._bible_view_dock_4]\nVisible=1\n"
                         "[tlbx._bible_view_dock_04]\nVisible=1\n"
                         "[tlbx._bible_view_dock_x]\nVisible=1\n"
                         "[tlbx._search_view_dock_1]\nVisible=0\n"
                         "[tlbx._book_view_dock_5]\nVisible=0\n"
                         "[tlbx._book_search_view_dock_6]\n"_s;
    ASSERT_TRUE(Form().Layouts().ApplyLayout(text));
    Settle();
    // Of the Bible sections, 2 is hidden, x is no number, and 4 and 04 both read as 4, so one view
    // is left. The search section is hidden, while book view 5 is made despite Visible=0 and book
    // search view 6 without the key.
    EXPECT_EQ(Names(Form().Views().BibleViews()), QStringList({u"_bible_view_4"_s}));
    EXPECT_TRUE(Form().Views().SearchViews().isEmpty());
    EXPECT_EQ(Names(Form().Views().BookViews()), QStringList({u"_book_view_5"_s}));
    EXPECT_EQ(Names(Form().Views().BookSearchViews()), QStringList({u"_book_search_view_6"_s}));
    EXPECT_EQ(settings->ReadString(u"tlbx._bible_view_1"_s, Probe, u"erased"_s), u"erased"_s);
}

TEST_F(Layouts, AViewThatCannotBeClosedLeavesTheWindowAnyway) {
    auto* stubborn = As<TBookView>(Form().Views().NewBookView(QString(), true));
    // Makes CommitEdits throw, so closing this view in the usual way fails in the middle of
    // applying.
    stubborn->FailToClose = true;
    // A QPointer turns null when the panel is deleted, so the end of the panel can be checked
    // without touching freed memory. The view pointer itself is not used after applying.
    const QPointer<TTbxDockablePanelEx> panel = PanelOf(stubborn);
    NewBible(u"b"_s);
    // The text asks for number 3, so the name alone tells the new view from the stubborn one.
    ASSERT_TRUE(Form().Layouts().ApplyLayout(u"[tlbx._book_view_dock_3]\nVisible=1\n"_s));
    Settle();
    EXPECT_EQ(Names(Form().Views().BookViews()), QStringList({u"_book_view_3"_s}));
    EXPECT_TRUE(Form().Views().BibleViews().isEmpty());
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(Form().Views().ActiveBookView(), Form().Views().BookViews()[0]);
}

TEST_F(Layouts, ALayoutSavedMaximisedComesBackMaximisedAndApplyingRestoresFirst) {
    NewBible(u"a"_s);
    TBibleView* second = NewBible(u"b"_s);
    // The fixture's command toggles: with nothing maximised it maximises this panel, and a second
    // call for the same panel would give the window back.
    Form().Views().OnMaximizeView(*PanelOf(second));
    const QString text = Form().Layouts().BuildLayoutText();
    EXPECT_EQ(Form().Views().MaximizedPanel(), PanelOf(second)) << "still maximised after building";
    TTntMemIniFile ini{QString()};
    LayoutText::ToIni(text, ini);
    // The setting holds the name of the panel, with "_dock_" in it, not the name of the view.
    EXPECT_EQ(Config::Read(ini, ShellSettings::kMaximizedPanel), u"_bible_view_dock_2"_s);

    // The second view is still maximised here, so the text is applied over a maximised window. The
    // panel checked afterwards belongs to the new view in second place.
    ASSERT_TRUE(Form().Layouts().ApplyLayout(text));
    Settle();
    ASSERT_EQ(Form().Views().BibleViews().size(), 2);
    EXPECT_EQ(Form().Views().MaximizedPanel(), PanelOf(Form().Views().BibleViews()[1]));
}

// --- Menus ----------------------------------------------------------------------------------------

TEST_F(Layouts, UserItemsSortWithoutCaseAndTheLastUsedOneIsBold) {
    // The rows go in as zeta, Alpha, beta, so neither the order of adding nor the order of ids
    // gives the expected list.
    users->AddLayout(u"zeta"_s, u"[tlbx._bible_view_dock_1]\nVisible=1"_s, false);
    const int alpha = users->AddLayout(u"Alpha"_s, u"[tlbx._bible_view_dock_1]\nVisible=1"_s, false);
    users->AddLayout(u"beta"_s, u"[tlbx._bible_view_dock_1]\nVisible=1"_s, false);
    Config::Write(*settings, ShellSettings::kLastUsedLayoutId, alpha);
    Form();
    EXPECT_EQ(UserCaptions(), QStringList({u"Alpha *"_s, u"beta"_s, u"zeta"_s}));
    // One label at index 0 and three user items at 1 to 3 put the separator at 4.
    EXPECT_EQ(Form().Layouts().cmdLayout->actions()[4]->objectName(), u"sepLtUser"_s);
}

TEST_F(Layouts, PredefinedCaptionsFollowThePositionAndAChoiceIsMarked) {
    Predefined({{u"first"_s, u"[tlbx._bible_view_dock_1]\nVisible=1"_s},
                {u"second"_s, u"[tlbx._bible_view_dock_2]\nVisible=1"_s},
                {u"stored name"_s, u"[tlbx._bible_view_dock_1]\nVisible=1\n[tlbx._bible_view_dock_7]\nVisible=1"_s}});
    users->AddLayout(u"mine"_s, u"[tlbx._bible_view_dock_1]\nVisible=1"_s, false);
    const QList<QAction*> items = Form().Layouts().cmdPredefinedLayouts->actions();
    ASSERT_EQ(items.size(), 3);
    // The row is stored as "stored name", yet the item shows the caption that goes with the third
    // place, with the place number in front.
    EXPECT_EQ(items[2]->text(), u"3. Basic (Bible+Book+Search X2+Tree)"_s);

    Form().Layouts().LayoutItemClick(items[2]);
    Settle();
    EXPECT_EQ(Names(Form().Views().BibleViews()), QStringList({u"_bible_view_1"_s, u"_bible_view_7"_s}));
    EXPECT_TRUE(ItemBold(items[2]));
    EXPECT_TRUE(ItemBold(Form().Layouts().cmdPredefinedLayouts->menuAction()));
    // The ids of both tables start at 1, so the id alone does not say which layout was used last.
    // The second setting tells the tables apart, and the two must be written together.
    EXPECT_EQ(Config::Read(*settings, ShellSettings::kLastUsedLayoutId), 3);
    EXPECT_TRUE(Config::Read(*settings, ShellSettings::kLastUsedLayoutDef));

    Form().Layouts().LayoutItemClick(UserItem(u"mine"_s));
    EXPECT_FALSE(ItemBold(items[2]));
    EXPECT_FALSE(ItemBold(Form().Layouts().cmdPredefinedLayouts->menuAction()));
    EXPECT_EQ(UserCaptions(), QStringList({u"mine *"_s}));
    EXPECT_FALSE(Config::Read(*settings, ShellSettings::kLastUsedLayoutDef, true));

    // The welcome screen's preview applies without marking.
    Form().Layouts().ApplyLayoutById(2, true);
    Settle();
    EXPECT_EQ(Names(Form().Views().BibleViews()), QStringList({u"_bible_view_2"_s}));
    EXPECT_EQ(UserCaptions(), QStringList({u"mine *"_s}));
    // The same call without the preview flag moves the mark to id 2, which is the item at index 1.
    Form().Layouts().ApplyLayoutById(2, false);
    EXPECT_TRUE(ItemBold(items[1]));
}

TEST_F(Layouts, APredefinedLayoutKeepsThePassageBeingReadAUserLayoutItsOwn) {
    Predefined({{u"two"_s, u"[tlbx._bible_view_dock_1]\nVisible=1\n[tlbx._bible_view_dock_2]\nVisible=1"_s}});
    users->AddLayout(u"mine"_s, u"[tlbx._bible_view_dock_1]\nVisible=1"_s, false);
    // The fake views start at verse 0, so this index can be in a new view only if applying put it
    // there.
    const int isaiah6v2 = GlobalUtils::BookChapterVerseToVerseIndex(23, 6, 2);
    TBibleView* reading = NewBible(u"reading"_s);
    reading->Verse = isaiah6v2;
    Form().Views().SetActiveBibleView(reading);

    // value(0) gives null for an empty menu where an index would be out of range.
    Form().Layouts().LayoutItemClick(Form().Layouts().cmdPredefinedLayouts->actions().value(0));
    Settle();
    ASSERT_EQ(Form().Views().BibleViews().size(), 2);
    for (IBibleView* view : Form().Views().BibleViews())
        EXPECT_EQ(view->VerseAbsolute(), isaiah6v2) << view->Frame()->objectName().toStdString();

    Form().Layouts().LayoutItemClick(UserItem(u"mine"_s));
    Settle();
    ASSERT_EQ(Form().Views().BibleViews().size(), 1);
    // The fake does not save its verse, so 0 means that the passage of the replaced view was not
    // carried into the new one.
    EXPECT_EQ(Form().Views().BibleViews()[0]->VerseAbsolute(), 0) << "a layout of the reader's own keeps its passages";
}

TEST_F(Layouts, AfterALayoutNewViewsNumberOnFromItsViews) {
    Predefined({{u"one"_s, u"[tlbx._bible_view_dock_1]\nVisible=1\n[tlbx._book_view_dock_1]\nVisible=1"_s}});
    // Opens five views of each kind, so numbering that went on from before the layout would not
    // give the 2 expected below.
    for (int i = 0; i < 5; ++i) {
        NewBible(u"before"_s);
        Form().Views().NewBookView(QString(), true);
    }
    Form().Layouts().LayoutItemClick(Form().Layouts().cmdPredefinedLayouts->actions().value(0));
    Settle();
    ASSERT_EQ(Names(Form().Views().BibleViews()), QStringList({u"_bible_view_1"_s}));
    NewBible(u"after"_s);
    Form().Views().NewBookView(QString(), true);
    EXPECT_EQ(Names(Form().Views().BibleViews()), QStringList({u"_bible_view_1"_s, u"_bible_view_2"_s}));
    EXPECT_EQ(Names(Form().Views().BookViews()), QStringList({u"_book_view_1"_s, u"_book_view_2"_s}));
}

TEST_F(Layouts, CancelInAVerseListQuestionChangesNothing) {
    users->AddLayout(u"mine"_s, u"[tlbx._bible_view_dock_5]\nVisible=1"_s, false);
    TBibleView* view = NewBible(u"stays"_s);
    // The first view agrees to close and this one refuses. Both must still be there, so no view
    // may be closed before the answers are known.
    NewBible(u"asks"_s)->MayClose = false;
    // No row has the id 77, so no item is bold at the start, and a cancelled choice must leave
    // both the setting and the menu like that.
    Config::Write(*settings, ShellSettings::kLastUsedLayoutId, 77);
    Form().Layouts().LayoutItemClick(UserItem(u"mine"_s));
    Settle();
    EXPECT_EQ(Form().Views().BibleViews().size(), 2);
    EXPECT_EQ(Form().Views().BibleViews()[0], view);
    EXPECT_EQ(UserCaptions(), QStringList({u"mine"_s}));
    EXPECT_EQ(Config::Read(*settings, ShellSettings::kLastUsedLayoutId), 77);
}

TEST_F(Layouts, MenuItemsShowOnlyWhatThereIs) {
    QMenu& menu = *Form().Layouts().cmdLayout;
    // Looks the label up at each call and gives null if the item is missing or is not a widget
    // action, which the assertion below catches before the result is used.
    const auto label = [&menu] {
        auto* item = qobject_cast<QWidgetAction*>(menu.findChild<QAction*>(u"lblLtUser"_s));
        return item ? item->defaultWidget() : nullptr;
    };
    ASSERT_TRUE(label());
    // The menu is really opened, because isVisible() is true for a widget only while its window is
    // shown too.
    menu.popup(QPoint(100, 100));
    Settle();
    EXPECT_FALSE(label()->isVisible()) << "no \"My layouts\" over \"Predefined layouts\"";
    menu.hide();
    // Runs the popup handler directly: it settles which submenus are to be seen, and these flags
    // can be read without opening the menu.
    Form().Layouts().cmdLayoutPopup();
    EXPECT_FALSE(Form().Layouts().cmdRenameLayout->menuAction()->isVisible());
    EXPECT_FALSE(Form().Layouts().cmdDeleteLayout->menuAction()->isVisible());
    EXPECT_FALSE(Form().Layouts().cmdPredefinedLayouts->menuAction()->isVisible());
    NewBible(u"x"_s);
    // The first row in the user table gives the rename and delete submenus something to list.
    Save(u"mine"_s);
    Form().Layouts().cmdLayoutPopup();
    EXPECT_TRUE(Form().Layouts().cmdRenameLayout->menuAction()->isVisible());
    EXPECT_TRUE(Form().Layouts().cmdDeleteLayout->menuAction()->isVisible());
    menu.popup(QPoint(100, 100));
    Settle();
    EXPECT_TRUE(label()->isVisible());
    // window() gives the top-level widget around the label. A label without a parent in the menu
    // would give itself.
    EXPECT_EQ(label()->window(), &menu) << "inside the menu, not a window of its own";
    menu.hide();
}

// --- Saving, replacing, renaming, deleting ------------------------------------------------------------

TEST_F(Layouts, TheDefaultNameIsTheFirstFreeNumber) {
    NewBible(u"x"_s);
    // The handler works out the free name, so it has to run again after each save or rename before
    // the action is read.
    Form().Layouts().cmdSaveCurrentLayoutPopup();
    EXPECT_EQ(Form().Actions().Action("actLtSaveAs")->text(), u"as: 'User layout 1'"_s);
    Form().Actions().Action("actLtSaveAs")->trigger();
    Form().Layouts().cmdSaveCurrentLayoutPopup();
    Form().Actions().Action("actLtSaveAs")->trigger();
    Form().Layouts().cmdSaveCurrentLayoutPopup();
    // The status tip holds the bare name, while the action's text wraps it as in "as: 'User layout
    // 1'".
    EXPECT_EQ(Form().Actions().Action("actLtSaveAs")->statusTip(), u"User layout 3"_s);
    QString renamed = u"Morning"_s;
    ASSERT_TRUE(Form().Layouts().RenameLayoutAcceptText(
        [&] {
            // Fills the rename submenu before its first item is taken. In sorted order that item
            // stands for "User layout 1".
            Form().Layouts().cmdRenameLayoutPopup();
            return Form().Layouts().cmdRenameLayout->actions()[0];
        }(),
        renamed));
    Form().Layouts().cmdSaveCurrentLayoutPopup();
    // Renaming has freed number 1, and the search starts from the bottom, so 1 is offered although
    // "User layout 2" exists.
    EXPECT_EQ(Form().Actions().Action("actLtSaveAs")->statusTip(), u"User layout 1"_s);
    EXPECT_EQ(UserCaptions(), QStringList({u"Morning"_s, u"User layout 2 *"_s}));
}

TEST(LayoutText, DefaultNamesAreFoundAlsoForPatternsWithoutANumber) {
    const QStringList taken{u"Mine"_s, u"Mine 2"_s, u"Layout 1"_s};
    struct Case {
        QString pattern, name;
    };
    // "Layout %d" counts up past the taken "Layout 1" to 2. "Mine" has no number and is taken, as
    // is "Mine 2", so it becomes "Mine 3". "Other" is free and stays as it is.
    for (const Case& c : {Case{u"Layout %d"_s, u"Layout 2"_s}, Case{u"Mine"_s, u"Mine 3"_s},
                          Case{u"Other"_s, u"Other"_s}}) {
        SCOPED_TRACE(c.pattern.toStdString());
        EXPECT_EQ(LayoutText::DefaultLayoutName(c.pattern, taken), c.name);
    }
}

TEST_F(Layouts, SaveAsNewMarksItWhileReplacingKeepsTheMark) {
    TBibleView* view = NewBible(u"first state"_s);
    const int first = Save(u"first"_s);
    Save(u"second"_s);
    EXPECT_EQ(UserCaptions(), QStringList({u"first"_s, u"second *"_s}));

    view->Value = u"second state"_s;
    Form().Layouts().cmdSaveCurrentLayoutPopup();
    const QList<QAction*> entries = Form().Layouts().cmdSaveCurrentLayout->actions();
    // Four fixed entries come first, then one for each user layout, so 'first' is at 4 and
    // 'second' at 5.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[4]->text(), u"'first'"_s);
    entries[4]->trigger();
    EXPECT_EQ(UserCaptions(), QStringList({u"first"_s, u"second *"_s}));
    // The row is overwritten under its old id, while the mark stays with "second", which was saved
    // as new after it.
    EXPECT_TRUE(users->GetLayoutData(first).contains(u"probe=second state"_s));

    // A name of blanks counts as empty: it is refused with a message and adds no row.
    QString empty = u"   "_s;
    boxes.clear();
    EXPECT_FALSE(Form().Layouts().txtLtSaveAcceptText(Form().Layouts().txtLtSave, empty));
    EXPECT_EQ(boxes, QStringList({u"You cannot use an empty name for your layout. Please, enter something"_s}));
    TNamedIds rows;
    users->GetLayoutList(rows);
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(Layouts, AtTheLimitOnlyReplacingIsOffered) {
    // With a limit of 2, a new name is still accepted after the first save and no longer after the
    // second.
    Config::Write(*settings, ShellSettings::kMaxUserLayouts, 2);
    NewBible(u"x"_s);
    Save(u"one"_s);
    Form().Layouts().cmdSaveCurrentLayoutPopup();
    EXPECT_TRUE(Form().Layouts().txtLtSave->isEnabled());
    Save(u"two"_s);
    Form().Layouts().cmdSaveCurrentLayoutPopup();
    EXPECT_FALSE(Form().Layouts().txtLtSave->isEnabled());
    // Both ways to a new row are closed, the edit field and the ready-made name, while the two
    // entries that overwrite a row stay usable.
    EXPECT_FALSE(Form().Actions().Action("actLtSaveAs")->isEnabled());
    const QList<QAction*> entries = Form().Layouts().cmdSaveCurrentLayout->actions();
    ASSERT_EQ(entries.size(), 6);
    EXPECT_TRUE(entries[4]->isEnabled());
    EXPECT_TRUE(entries[5]->isEnabled());
}

TEST_F(Layouts, UpdateCurrentLayoutAsksThenSavesOverTheLastUsedUserLayout) {
    TBibleView* view = NewBible(u"before"_s);
    const int id = Save(u"daily"_s);
    view->Value = u"after"_s;
    // The message box hook reads this field when a box is shown, so it is set before each command
    // that asks.
    answer = IDNO;
    Form().Layouts().UpdateCurrentLayout();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(u"'daily'"_s));
    EXPECT_TRUE(users->GetLayoutData(id).contains(u"probe=before"_s));
    answer = IDYES;
    Form().Layouts().UpdateCurrentLayout();
    EXPECT_TRUE(users->GetLayoutData(id).contains(u"probe=after"_s));

    // The id stays and only the table flag changes, so the setting now names a predefined row. The
    // answer is still yes, so an update that asked would also save.
    Config::Write(*settings, ShellSettings::kLastUsedLayoutDef, true);
    boxes.clear();
    Form().Layouts().UpdateCurrentLayout();
    EXPECT_TRUE(boxes.isEmpty()) << "a predefined layout is never saved over";
}

TEST_F(Layouts, DeletingAsksAndRenamingRefusesAnEmptyName) {
    NewBible(u"x"_s);
    Save(u"keep"_s);
    Save(u"drop"_s);
    Form().Layouts().cmdDeleteLayoutPopup();
    ASSERT_EQ(Form().Layouts().cmdDeleteLayout->actions().size(), 2);
    // Sorted by name, "drop" comes before "keep", so it is the first item although it was saved
    // second.
    QAction* drop = Form().Layouts().cmdDeleteLayout->actions()[0];
    EXPECT_EQ(drop->text(), u"'drop'"_s);
    answer = IDNO;
    drop->trigger();
    EXPECT_EQ(UserCaptions().size(), 2);
    answer = IDYES;
    drop->trigger();
    Settle();
    EXPECT_EQ(UserCaptions(), QStringList({u"keep"_s}));
    TNamedIds rows;
    users->GetLayoutList(rows);
    // Deleting the row with id 2 leaves the id of the other row as it was.
    EXPECT_EQ(rows, TNamedIds({{u"keep"_s, 1}}));

    Form().Layouts().cmdRenameLayoutPopup();
    QAction* edit = Form().Layouts().cmdRenameLayout->actions()[0];
    QString empty;
    // A refused name leaves the item usable, and the next call renames through the same one.
    EXPECT_FALSE(Form().Layouts().RenameLayoutAcceptText(edit, empty));
    QString name = u"Kept"_s;
    EXPECT_TRUE(Form().Layouts().RenameLayoutAcceptText(edit, name));
    EXPECT_EQ(UserCaptions(), QStringList({u"Kept"_s}));
}

// --- The shipped arrangements ------------------------------------------------------------------------

TEST_F(Layouts, EveryPredefinedArrangementMakesTheViewsItsNameSays) {
    struct Expect {
        int bible, book, search, bookSearch;
        bool tree;
    };
    // The rows follow the order of PredefinedLayouts(), with the counts given as Bible, book,
    // search and book search. {1, 2, 1, 0, false} is one Bible view, two book views, one search
    // view and no tree.
    const Expect expected[] = {{1, 0, 0, 0, true}, {1, 0, 1, 0, true}, {1, 1, 1, 1, true}, {1, 2, 1, 0, true},
                               {1, 2, 0, 0, true}, {1, 2, 1, 0, false}, {2, 2, 0, 0, false}, {2, 2, 1, 1, false}};
    const QList<LayoutText::TPredefinedLayout> layouts = LayoutText::PredefinedLayouts();
    // Must stop the test if it fails, since the loop uses the same index for both lists.
    ASSERT_EQ(layouts.size(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(layouts[i].Name.toStdString());
        // The arrangements are applied one after another in the same window, so each must also
        // clear away the views of the one before.
        ASSERT_TRUE(Form().Layouts().ApplyLayout(layouts[i].Text));
        Settle();
        EXPECT_EQ(Form().Views().BibleViews().size(), expected[i].bible);
        EXPECT_EQ(Form().Views().BookViews().size(), expected[i].book);
        EXPECT_EQ(Form().Views().SearchViews().size(), expected[i].search);
        EXPECT_EQ(Form().Views().BookSearchViews().size(), expected[i].bookSearch);
        for (IBibleView* view : Form().Views().BibleViews())
            EXPECT_EQ(PanelOf(view)->CurrentDock(), Form().Docks().mdckMain);
        // This test puts no tree into the window, so the tree's state is read from the text. A
        // missing section or key counts as hidden.
        TTntMemIniFile ini{QString()};
        LayoutText::ToIni(layouts[i].Text, ini);
        EXPECT_EQ(ini.ReadBool(u"tlbx._dck_panel_bible_tree"_s, u"Visible"_s, false), expected[i].tree);
    }
}

// A book view beside the Bible leaves room to read a commentary beside its
// topics panel.
TEST_F(Layouts, PredefinedBookViewsBesideBibleAreWideEnoughToRead) {
    constexpr int ReadableWidth = 440;
    for (const LayoutText::TPredefinedLayout& layout : LayoutText::PredefinedLayouts()) {
        SCOPED_TRACE(layout.Name.toStdString());
        ASSERT_TRUE(Form().Layouts().ApplyLayout(layout.Text));
        // Lets pending layout events run before widths are measured.
        Settle();
        for (IBookView* view : Form().Views().BookViews()) {
            TTbxDockablePanelEx* panel = PanelOf(view);
            // The width is required only of book views docked at the left or right. Those docked
            // elsewhere or floating are passed over.
            if (panel->CurrentDock() == Form().Docks().mdckLeft ||
                panel->CurrentDock() == Form().Docks().mdckRight) {
                // A failure here does not end the loop, so one run names each view that is too
                // narrow, with its layout.
                EXPECT_GE(panel->DockedWidth(), ReadableWidth) << view->Frame()->objectName().toStdString();
            }
        }
    }
}

} // namespace
