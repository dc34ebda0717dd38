/*
 * Drives a book view through its tab layouts, its marks for verses and words, its saved settings,
 * its docked topics panel and its topics tree. The fixture opens six small modules for each test
 * and shows a fresh view over them. Apply turns a flat list of layout items into the view's tabs,
 * and Items reads the tabs back as text, so that a whole structure can be compared at once. Marks
 * may arrive after the request has returned, so a test asks through MarksShownAfter before it
 * reads them.
 */
#include "bookview/BookViewSettings.h"
#include "bibleview/TVerseSelectEdit.h"
#include "bookview/TModuleTabBar.h"
#include "bookview/layouts/TabsLayoutSettings.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFmBookView.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/FormUtils.h"
#include "platform/docking/DockablePanel.h"
#include "platform/docking/MultiDock.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/bookview/BookViewFixture.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <gtest/gtest.h>
#include <memory>

namespace {


class BookViewTest : public BookViewFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        // One devotion row for topic 1. Both modules that use this table also have the same
        // subject, so they differ only in their configuration.
        const std::string devotions = "create table devotion(topic_id integer, monthOfYear integer, dayOfMonth "
                                      "integer, morningOrEvening integer); insert into devotion values(1,1,1,0);";
        // The expected values below depend on this data. Subjects get topic ids from 1 in the
        // order listed, so in "dct" Lebanon is 1 and Jerusalem is 2. The first commentary covers a
        // single verse, 16 to 16, the second covers 1 to 21 around it, which gives an exact and a
        // fuzzy match for the same verse.
        OpenModules({
            {.Name = u"dct"_qs, .Abbreviation = u"Nave"_qs, .Subjects = {"Lebanon", "Jerusalem"}},
            {.Name = u"cmt"_qs, .Kind = TModuleKind::Commentary, .Abbreviation = u"Notes"_qs,
             .Comments = {{43, 3, 16, 16}}},
            {.Name = u"wide"_qs, .Kind = TModuleKind::Commentary, .Abbreviation = u"Wide"_qs,
             .Comments = {{43, 3, 1, 21}}},
            {.Name = u"bk"_qs, .Kind = TModuleKind::Book, .Abbreviation = u"A&B"_qs},
            {.Name = u"dev"_qs, .Abbreviation = u"Daily"_qs, .Subjects = {"Lebanon"}, .Sql = devotions},
            {.Name = u"devsync"_qs, .Abbreviation = u"Daily2"_qs, .Subjects = {"Lebanon"},
             .Config = {{"devotion.force.sync", "1"}}, .Sql = devotions},
        });
        dct = Module(u"dct"_qs);
        cmt = Module(u"cmt"_qs);
        wide = Module(u"wide"_qs);
        bk = Module(u"bk"_qs);
        // A failure here ends SetUp before the view exists; googletest then skips the test body
        // but still runs TearDown, where resetting the empty pointer does nothing.
        ASSERT_TRUE(dct && cmt && wide && bk);
        view = std::make_unique<TFmBookView>();
        view->resize(900, 500);
        view->show();
    }
    // Reverse order of SetUp: the view was built on what the base fixture prepared, so it has to
    // go first.
    void TearDown() override {
        view.reset();
        BookViewFixture::TearDown();
    }

    // An empty parent puts the item at the top level. Without a module the id doubles as the
    // caption, so the groups in these tests are named by their ids.
    static TTabLayoutRec Item(const QString& id, const QString& parent, TModule* module, bool visible = true) {
        return TTabsLayout::NewItem(id, parent, visible, module ? module->Abbreviation() : id, module);
    }
    // Keeps the order of the list. The view takes ownership of the layout, so each call has to
    // build a new one.
    void Apply(const std::vector<TTabLayoutRec>& items) {
        auto layout = std::make_unique<TTabsLayout>();
        for (const TTabLayoutRec& item : items)
            layout->Add(item);
        view->SetTabsLayout(std::move(layout));
    }
    // The items as "caption" (groups "[caption]"), "*" for checked ones,
    // indented by their depth.
    QStringList Items() const {
        QStringList items;
        for (const TFmBookView::TTabItem* item : view->ListTabItems(false)) {
            int depth = 0;
            // Parent is an index into this same unfiltered list, negative at the top level. A tab
            // inside a group at index 1 steps from 1 to -1 and so gets depth 1.
            for (int p = item->Parent; p >= 0; p = view->ListTabItems(false)[size_t(p)]->Parent)
                ++depth;
            // Trimmed because tab captions can end in blanks that keep room for the mark; doubled
            // ampersands stay doubled.
            const QString caption = item->Action->text().trimmed();
            // A checked tab one level down reads " Nave*", and its checked group "[G]*".
            items << QString(depth, u' ') + (item->Group ? u'[' + caption + u']' : caption) +
                         (item->Action->isChecked() ? u"*"_qs : QString());
        }
        return items;
    }
    // Follows the verse or word and waits for the marks to be shown.
    bool MarksShownAfter(const std::function<void()>& request) {
        // WaitFor polls this flag, which the view's handler sets; the handler is in place before
        // the request runs, so marks shown during the request count as well.
        bool shown = false;
        view->OnMarksShown = [&shown] { shown = true; };
        request();
        return WaitFor([&] { return shown; });
    }
    // Finds top-level tabs only: a tab inside a group is an entry of the group's menu and gives
    // null here. If a module has several top-level tabs, the first one wins.
    QToolButton* Button(TModule* module) const {
        for (const TFmBookView::TTabItem* item : view->ListTabItems(true))
            if (item->Module == module && item->Parent < 0)
                return view->TabBar().TabButton(item->Action);
        return nullptr;
    }

    // Not owned. The module manager holds the modules until RemoveModule hands one over.
    TModule *dct = nullptr, *cmt = nullptr, *wide = nullptr, *bk = nullptr;
    std::unique_ptr<TFmBookView> view;
};

TEST_F(BookViewTest, AModuleTwiceInALayoutHasTwoTabs) {
    Apply({Item(u"dct"_qs, {}, dct), Item(u"G"_qs, {}, nullptr), Item(u"dct"_qs, u"G"_qs, dct),
           Item(u"cmt"_qs, u"G"_qs, cmt)});
    EXPECT_EQ(Items(), (QStringList{u"Nave"_qs, u"[G]"_qs, u" Nave"_qs, u" Notes"_qs}));
    // Passing true leaves out the group, so three of the four items remain; the module lists below
    // name the dictionary once although it has two tabs.
    EXPECT_EQ(view->ListTabItems(true).size(), 3u);
    EXPECT_EQ(view->GetTabModules(), (TModules{dct, cmt}));
    EXPECT_EQ(view->TabModules(), (QList<TModule*>{dct, cmt}));

    // Selecting takes the first tab, checking without an item the last.
    EXPECT_TRUE(view->SelectTab(dct));
    EXPECT_EQ(view->CurrentModule(), dct);
    EXPECT_EQ(Items(), (QStringList{u"Nave*"_qs, u"[G]"_qs, u" Nave"_qs, u" Notes"_qs}));
    view->CheckModuleTab(dct, nullptr);
    // The check moves from the top-level tab to the one in the group, and the group is checked
    // along with it.
    EXPECT_EQ(Items(), (QStringList{u"Nave"_qs, u"[G]*"_qs, u" Nave*"_qs, u" Notes"_qs}));
    // A module without a tab cannot be selected, and the failed attempt leaves the current module
    // alone.
    EXPECT_FALSE(view->SelectTab(wide));
    EXPECT_EQ(view->CurrentModule(), dct);
}

TEST_F(BookViewTest, GroupsFollowTheLayoutsTree) {
    // Seven items go in and four come out. The two invisible ones are dropped, and so is the inner
    // "Loop", whose id equals its parent's; the item after it still finds its place in the outer
    // "Loop".
    Apply({Item(u"Empty"_qs, {}, nullptr), Item(u"Shut"_qs, {}, nullptr),
           Item(u"hidden"_qs, u"Shut"_qs, dct, false), Item(u"Gone"_qs, {}, nullptr, false),
           Item(u"Loop"_qs, {}, nullptr), Item(u"Loop"_qs, u"Loop"_qs, cmt), Item(u"wide"_qs, u"Loop"_qs, wide)});
    // A group without children is a bold caption; one whose children are
    // all hidden an empty menu; an item naming its own group as its id is
    // left out rather than nested for ever.
    EXPECT_EQ(Items(), (QStringList{u"Empty"_qs, u"[Shut]"_qs, u"[Loop]"_qs, u" Wide"_qs}));
    const auto items = view->ListTabItems(false);
    EXPECT_TRUE(items[0]->Action->font().bold());
    EXPECT_FALSE(items[0]->Module);
    ASSERT_TRUE(items[1]->Action->menu());
    EXPECT_TRUE(items[1]->Action->menu()->actions().isEmpty());
    // Only modules with a tab on show are listed: the dictionary's item is hidden and the first
    // commentary's was left out.
    EXPECT_EQ(view->GetTabModules(), TModules{wide});
}

TEST_F(BookViewTest, AddModuleTabOnBothKindsOfLayout) {
    struct Case {
        const char* name;
        // A factory rather than a finished layout, because SetTabsLayout takes ownership; the
        // first case's layout is built a second time after the loop.
        std::function<std::unique_ptr<TTabsLayout>()> layout;
        TModule* module;
        // The expected result of TryAddModuleTab. It is also true when the module already has a
        // tab, so the count of items has to show whether one was added: the first case grows from
        // 1 to 2, the second stays at 2.
        bool added;
        size_t items; // tab items afterwards
        bool selected;
    } const cases[] = {
        {"explicit, a new module goes first",
         [this] {
             auto l = std::make_unique<TTabsLayout>();
             l->Add(Item(u"dct"_qs, {}, dct));
             return l;
         },
         cmt, true, 2, true},
        {"explicit, a module with a tab is only selected",
         [this] {
             auto l = std::make_unique<TTabsLayout>();
             l->Add(Item(u"dct"_qs, {}, dct));
             l->Add(Item(u"cmt"_qs, {}, cmt));
             return l;
         },
         cmt, true, 2, true},
        {"virtual, of the module's kind",
         [] {
             auto l = std::make_unique<TTabsLayout>();
             // Two of the six modules are commentaries, so the wanted one already has its tab and
             // the count stays at 2.
             l->BuildVirtual(ModuleKindBit(TModuleKind::Commentary), false);
             return l;
         },
         wide, true, 2, true},
        {"virtual, without the module's kind",
         [] {
             auto l = std::make_unique<TTabsLayout>();
             // Only one module is a book. The commentary has no tab here and cannot get one, so
             // the count stays at 1 and nothing of it is selected.
             l->BuildVirtual(ModuleKindBit(TModuleKind::Book), false);
             return l;
         },
         cmt, false, 1, false},
    };
    for (const Case& c : cases) {
        view->SetTabsLayout(c.layout());
        // A virtual layout takes no new tabs, yet TryAddModuleTab may still succeed on it, by
        // selecting a module that its kinds already include.
        EXPECT_EQ(view->CanAddModuleTabs(), !view->TabsLayout().IsVirtual()) << c.name;
        EXPECT_EQ(view->TryAddModuleTab(c.module), c.added) << c.name;
        EXPECT_EQ(view->ListTabItems(true).size(), c.items) << c.name;
        EXPECT_EQ(view->CurrentModule() == c.module, c.selected) << c.name;
        // The current item is looked at only where a selection is expected; in the last case there
        // need not be one.
        if (c.selected) {
            EXPECT_TRUE(view->CurrentTabItem()->isChecked()) << c.name;
        }
    }
    // The new module stood first.
    view->SetTabsLayout(cases[0].layout());
    view->AddModuleTab(cmt);
    EXPECT_EQ(view->GetTabModules(), (TModules{cmt, dct}));
}

TEST_F(BookViewTest, AmpersandsShowInCaptions) {
    // Ids and parents are matched with the plain ampersand; only the captions made from them have
    // it doubled.
    Apply({Item(u"bk"_qs, {}, bk), Item(u"R&D"_qs, {}, nullptr), Item(u"x"_qs, u"R&D"_qs, dct)});
    // Doubled, so that the ampersand shows and marks no shortcut; two blanks
    // keep room for the mark's dot.
    QToolButton* button = Button(bk);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), u"A&&B  "_qs);
    // A group's caption gets the doubled ampersand but no trailing blanks.
    EXPECT_EQ(view->ListTabItems(false)[1]->Action->text(), u"R&&D"_qs);
}

TEST_F(BookViewTest, TheTopicSelectorKeepsWithinItsWidths) {
    // Cleared so that a minimum width of the dock cannot keep the view from shrinking to the
    // narrow case below.
    view->TopDock()->setMinimumWidth(0);
    // Takes the width of the view and returns the width of the selector. Layout work is queued,
    // and one round of events can queue more, hence several rounds before measuring.
    const auto selectorAt = [this](int width) {
        view->resize(width, 400);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return view->edtTopics->width();
    };
    // The upper limit is 150 and the lower 80. The 150 passed in the next line is the width of the
    // view and has nothing to do with the upper limit.
    EXPECT_EQ(selectorAt(2000), 150);
    EXPECT_EQ(selectorAt(150), 80);
    // In between: what the other items leave, less 8.
    int used = 0;
    for (QAction* action : view->tlbxMain->actions())
        if (QWidget* widget = view->tlbxMain->widgetForAction(action);
            widget && widget != view->edtTopics && action->isVisible())
            used += widget->sizeHint().width();
    // Aims between the two limits. If the toolbar is as wide as the view and has no margins, the
    // other items leave 120, and 120 less 8 gives 112. The difference between the toolbar's width
    // and its contents makes up for any margins.
    const int width = selectorAt(used + 120 + view->tlbxMain->width() - view->tlbxMain->contentsRect().width());
    EXPECT_EQ(width, view->tlbxMain->width() - used - 8);
    EXPECT_GT(width, 80);
    EXPECT_LT(width, 150);
}

TEST_F(BookViewTest, FollowingAVerseMarksTheCommentaries) {
    Apply({Item(u"dct"_qs, {}, dct), Item(u"cmt"_qs, {}, cmt), Item(u"wide"_qs, {}, wide)});
    std::vector<TBCVR> changes;
    TBookViewEvents events;
    // Collects each reported range, so that a missing report and a repeated one both show in the
    // count.
    events.OnVerseChanged = [&changes](IBookView*, const TBCVR& range) { changes.push_back(range); };
    view->SetEvents(events);

    // Linking off: the verse is only remembered.
    view->cmdLink->setChecked(false);
    view->SyncToVerse(BCVToVerseIndex(John316.First));
    EXPECT_TRUE(changes.empty());
    // Triggering the action turns linking on, and the view then follows the verse it had
    // remembered, without a second SyncToVerse.
    ASSERT_TRUE(MarksShownAfter([this] { view->cmdLink->trigger(); }));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(SameBCVR(changes[0], John316));
    // The comment on exactly this verse gives an exact mark; the one on verses 1 to 21 merely
    // contains it and is fuzzy. The dictionary has nothing to say about a verse.
    EXPECT_EQ(view->ModuleMark(cmt), TMarkedStyle::msExact);
    EXPECT_EQ(view->ModuleMark(wide), TMarkedStyle::msFuzzy);
    EXPECT_EQ(view->ModuleMark(dct), TMarkedStyle::msNone);
    // An exact mark makes the caption bold.
    EXPECT_TRUE(Button(cmt)->font().bold());
    EXPECT_FALSE(Button(wide)->font().bold());

    // A word keeps the verse's marks of the commentaries.
    ASSERT_TRUE(MarksShownAfter([this] { view->SyncToWord(u"Jerusalem"_qs, false); }));
    // Jerusalem is one of the dictionary's subjects, so it gains a mark while the commentary keeps
    // the one from the verse.
    EXPECT_EQ(view->ModuleMark(dct), TMarkedStyle::msExact);
    EXPECT_EQ(view->ModuleMark(cmt), TMarkedStyle::msExact);
    EXPECT_EQ(view->CurrentWord(), u"Jerusalem"_qs);
}

TEST_F(BookViewTest, MarkedTabsPaintTheirMarks) {
    Apply({Item(u"cmt"_qs, {}, cmt), Item(u"G"_qs, {}, nullptr), Item(u"wide"_qs, u"G"_qs, wide)});
    // Index 1 is the group; its tab has no button of its own and can be seen only in this menu.
    QMenu* menu = view->ListTabItems(false)[1]->Action->menu();
    ASSERT_TRUE(menu);
    // Opens the menu with popup, which returns at once where exec would block, and hides it again
    // so that both pictures start from the same state.
    const auto menuImage = [menu] {
        menu->popup(QPoint(0, 0));
        const QImage image = menu->grab().toImage();
        menu->hide();
        return image;
    };
    // Both reference pictures have to be taken before the verse is followed, while nothing is
    // marked yet.
    const QImage plain = Button(cmt)->grab().toImage();
    const QImage plainMenu = menuImage();
    ASSERT_TRUE(MarksShownAfter([this] { view->SyncToVerse(BCVToVerseIndex(John316.First)); }));
    const QImage marked = Button(cmt)->grab().toImage();
    EXPECT_NE(marked, plain);
    EXPECT_NE(menuImage(), plainMenu) << "a tab in a group's menu shows its mark too";
    view->cmdHighlightButtons->setChecked(false);
    // Compared with the marked picture and not with the plain one: the test asks only that the
    // highlight goes, not that the button looks as it did without a mark.
    EXPECT_NE(Button(cmt)->grab().toImage(), marked) << "the highlight is not drawn";
}

TEST_F(BookViewTest, DevotionalsAreNotMarkedUnlessTheyAskToFollow) {
    // A null layout gives the modules their tabs without any items being listed.
    view->SetTabsLayout(nullptr);
    ASSERT_TRUE(view->HasTabForModule(Module(u"dev"_qs)));
    ASSERT_TRUE(MarksShownAfter([this] { view->SyncToWord(u"Lebanon"_qs, false); }));
    // All three modules have the subject Lebanon. The plain dictionary is marked, the devotional
    // is not, and the second devotional is marked because its configuration sets
    // devotion.force.sync to 1.
    EXPECT_EQ(view->ModuleMark(dct), TMarkedStyle::msExact);
    EXPECT_EQ(view->ModuleMark(Module(u"dev"_qs)), TMarkedStyle::msNone);
    EXPECT_EQ(view->ModuleMark(Module(u"devsync"_qs)), TMarkedStyle::msExact);
}

TEST_F(BookViewTest, AModuleTakenOutLeavesTheTabsAndTheView) {
    Apply({Item(u"dct"_qs, {}, dct), Item(u"cmt"_qs, {}, cmt), Item(u"wide"_qs, {}, wide)});
    // Made current on purpose, so that taking it out also has to clear the view's current module.
    ASSERT_TRUE(view->SelectTab(cmt));
    ASSERT_TRUE(MarksShownAfter([this] { view->SyncToVerse(BCVToVerseIndex(John316.First)); }));
    // Asked for again, and taken out while that pass may run.
    view->SyncToVerse(BCVToVerseIndex(John316.First));
    // The tab goes before the module: the view must have let go of the pointer by the time the
    // manager gives the module up.
    view->RemoveModuleTab(cmt);
    // RemoveModule hands over ownership and the reset drops it at once, so the pointer must not be
    // used in the rest of the test.
    ModuleManager()->RemoveModule(cmt).reset();
    EXPECT_EQ(view->GetTabModules(), (TModules{dct, wide}));
    // No neighbouring tab is selected in place of the removed one.
    EXPECT_EQ(view->CurrentModule(), nullptr);
    // A further pass has to complete over the remaining tabs.
    ASSERT_TRUE(MarksShownAfter([this] { view->SyncToVerse(BCVToVerseIndex(John316.First)); }));
    EXPECT_EQ(view->ModuleMark(wide), TMarkedStyle::msFuzzy);

    // From a virtual layout too, even while the manager lists it still.
    auto layout = std::make_unique<TTabsLayout>();
    layout->BuildVirtual(ModuleKindBit(TModuleKind::Commentary), false);
    view->SetTabsLayout(std::move(layout));
    view->RemoveModuleTab(wide);
    EXPECT_FALSE(view->HasTabForModule(wide));
    // Taking a module out does not turn the layout into an explicit one.
    EXPECT_TRUE(view->TabsLayout().IsVirtual());
}

TEST_F(BookViewTest, TabHints) {
    Apply({Item(u"dct"_qs, {}, dct), Item(u"G"_qs, {}, nullptr), Item(u"cmt"_qs, u"G"_qs, cmt)});
    const auto items = view->ListTabItems(false);
    // The expected text is built with the same wrapping at 600, so the test checks which module's
    // hint is shown and not its wording.
    EXPECT_EQ(view->TabHint(items[0]->Action), GlobalUtils::WordWrapText(dct->GetTooltipText(), 600));
    // Nothing in the group is checked yet, so it has no hint to pass on; selecting the tab inside
    // it below changes that.
    EXPECT_EQ(view->TabHint(items[1]->Action), QString()) << "a group shows the hint of its checked tab";
    view->SelectTab(cmt);
    EXPECT_EQ(view->TabHint(items[1]->Action), GlobalUtils::WordWrapText(cmt->GetTooltipText(), 600));
    // The setting counts at the moment a hint is asked for: the view is not reloaded between the
    // write and the next check.
    Config::Write(BookViewSettings::kShowTabHints, false);
    EXPECT_EQ(view->TabHint(items[0]->Action), QString());
}

TEST_F(BookViewTest, TheLayoutComesWithTheSettings) {
    TTntMemIniFile ini{QString()};
    // Nothing saved: every module, flat.
    view->LoadSettings(ini, u"tlbx._book_view_1"_qs);
    EXPECT_EQ(view->GetTabModules(), ModuleManager()->Modules());
    EXPECT_EQ(view->LayoutCaption(), QString());

    // A saved set by its name.
    TTabsLayout set;
    set.BuildVirtual(ModuleKindBit(TModuleKind::Commentary), true);
    set.SaveToIni(ini, u"BTL.rc_Commentaries"_qs);
    // The same set appears under three names: its section is "BTL.rc_Commentaries", the view's
    // setting leaves out "BTL." and stores "rc_Commentaries", and the caption also drops "rc_" to
    // read "Commentaries".
    Config::Write(ini, BookViewSettings::kLayout.For(u"tlbx._book_view_1"_qs), u"rc_Commentaries"_qs);
    view->LoadSettings(ini, u"tlbx._book_view_1"_qs);
    EXPECT_EQ(view->GetTabModules(), (TModules{cmt, wide}));
    EXPECT_EQ(view->LayoutCaption(), u"Commentaries"_qs);
    // Saved under a second section, a named set leaves only its name there.
    view->SaveSettings(ini, u"tlbx._book_view_2"_qs);
    EXPECT_EQ(Config::Read(ini, BookViewSettings::kLayout.For(u"tlbx._book_view_2"_qs)),
              u"rc_Commentaries"_qs);

    // A layout of its own goes into the view's section.
    view->SetSingleModuleLayout(bk);
    // A key that is not part of the layout, in the same section. It has to survive the next save,
    // so SaveSettings must not simply erase the section.
    ini.WriteString(u"tlbx._book_view_2"_qs, u"bkv.other"_qs, u"kept"_qs);
    view->SaveSettings(ini, u"tlbx._book_view_2"_qs);
    // The name written by the earlier save has to disappear, or loading could find both a named
    // set and the view's own items.
    EXPECT_FALSE(Config::Exists(ini, BookViewSettings::kLayout.For(u"tlbx._book_view_2"_qs)));
    // The items are stored under their number as text, here the first and only one, "0", with the
    // module's name as its id.
    EXPECT_EQ(Config::Read(ini, TabsLayoutSettings::kItemModuleId.For(u"tlbx._book_view_2"_qs, u"0"_qs)),
              u"bk"_qs);
    EXPECT_EQ(ini.ReadString(u"tlbx._book_view_2"_qs, u"bkv.other"_qs, {}), u"kept"_qs);
    view->LoadSettings(ini, u"tlbx._book_view_2"_qs);
    EXPECT_EQ(view->GetTabModules(), TModules{bk});
}

TEST_F(BookViewTest, TheTopicsPanelDocksOnlyAroundItsReader) {
    TDockablePanel* panel = view->dckPnlBookContents;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->CurrentDock(), view->mcdckBookLeft);
    // Has the view as its parent and is still refused by the docks, so being a child of the view
    // is not enough to dock there.
    TDockablePanel stranger(view.get());
    // A second view with docks of its own, which must turn away the first view's panel.
    TFmBookView other;
    for (TMultiDock* dock : {view->mcdckBookLeft, view->mcdckBookTop, view->mcdckBookBottom, view->mcdckBookRight}) {
        EXPECT_TRUE(dock->RequestDock(*panel, QPoint())) << dock->objectName().toStdString();
        EXPECT_FALSE(dock->RequestDock(stranger, QPoint())) << dock->objectName().toStdString();
    }
    EXPECT_FALSE(other.mcdckBookRight->RequestDock(*panel, QPoint()));
    // Its toggle follows it.
    view->cmdToggleEntries->setChecked(false);
    // The link works both ways: the toggle hides and shows the panel, and closing the panel itself
    // unchecks the toggle.
    EXPECT_FALSE(panel->Shown());
    view->cmdToggleEntries->setChecked(true);
    panel->close();
    EXPECT_FALSE(view->cmdToggleEntries->isChecked());
}

TEST_F(BookViewTest, TheWelcomePageShowsItsTopic) {
    view->SetTabsLayout(nullptr);
    QStringList topics;
    TBookViewEvents events;
    events.OnTopicChanged = [&topics](IBookView*, TModule*, const QString& title) { topics << title; };
    view->SetEvents(events);
    view->MarkAsWelcomePage();
    EXPECT_TRUE(view->IsWelcomePage());
    // The parts the welcome page hides, by their names.
    for (const char* name : {"tlbxModules", "tlbxMain", "dckPnlBookContents"})
        EXPECT_TRUE(view->findChild<QWidget*>(QLatin1String(name))) << name;
    // These names are plain strings that the compiler cannot check. Renaming one of the objects
    // would still build and would show up only here.
    for (const char* name : {"cmdEditModule", "cmdNewWindow", "cmdLink", "cmdNavSearchMatch"})
        EXPECT_TRUE(view->findChild<QAction*>(QLatin1String(name))) << name;

    // Topic 2 is the second subject, Jerusalem, which is the title the event has to report.
    EXPECT_TRUE(view->ShowTopic(dct, 2, false, true, nullptr, QString()));
    EXPECT_EQ(view->CurrentModule(), dct);
    EXPECT_EQ(view->CurrentTopicId(), 2);
    EXPECT_EQ(view->DisplayedModule(), dct);
    EXPECT_EQ(topics.last(), u"Jerusalem"_qs);
    EXPECT_GT(view->Editor()->Document().ItemCount(), 0);
    EXPECT_TRUE(view->Editor()->ReadOnly());
    // Without a module there is nothing to show, and the call returns false.
    EXPECT_FALSE(view->ShowTopic(nullptr, 1, false, true, nullptr, QString()));
}

// ---- Topics tree and order -------------------------------------------------------------------

TEST_F(BookViewTest, ChoosingTheOrderAModuleHasNeitherRebuildsNorNotifies) {
    view->SetTabsLayout(nullptr);
    ASSERT_TRUE(view->SelectTab(dct));
    // Order 0 is the flat list, one row for each of the two subjects.
    EXPECT_EQ(view->ShownOrder(), 0);
    EXPECT_EQ(view->fmTopics->Model()->rowCount(), 2);
    int notified = 0;
    TBookViewEvents events;
    events.OnTopicsOrderChanged = [&](IBookView* sender, TModule* module) {
        EXPECT_EQ(sender, view.get());
        EXPECT_EQ(module, dct);
        ++notified;
    };
    view->SetEvents(events);
    int rebuilt = 0;
    // Connected after the tab was selected, so the first build of the tree is not counted.
    QObject::connect(view->fmTopics->Model(), &QAbstractItemModel::modelReset, [&rebuilt] { ++rebuilt; });
    // The module already has this order, so the tree must stay as it is and nobody may be told.
    view->cmdAlphaTreeClick();
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(notified, 0);
    // One initial: a tree of the groups "J" and "L", remembered per module.
    view->spnDctAsTree->setValue(1);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(view->ShownOrder(), 1);
    // Two rows before and two after, as the two subjects fall into two groups; the count alone
    // proves nothing, and the text of the first row tells the tree from the flat list.
    EXPECT_EQ(view->fmTopics->Model()->rowCount(), 2);
    EXPECT_EQ(view->fmTopics->Model()->index(0, 0).data().toString(), u"J"_qs);
    // The default of -1 keeps a missing entry from passing for a saved order.
    EXPECT_EQ(Config::Read(BookViewSettings::kTopicsOrder.For(u"dct"_qs), -1), 1);
}

TEST_F(BookViewTest, BooksAlwaysShowTheirHierarchy) {
    // A saved order that would group by initials; for a book it has to be ignored when the tab is
    // selected.
    Config::Write(BookViewSettings::kTopicsOrder.For(u"bk"_qs), 2);
    view->SetTabsLayout(nullptr);
    ASSERT_TRUE(view->SelectTab(bk));
    EXPECT_EQ(view->ShownOrder(), TopicHierarchyLevel);
    EXPECT_EQ(bk->AlphaTreeLevel(), TopicHierarchyLevel);
    // An explicit request is ignored in the same way, both by the module and by the view.
    view->SetTopicsOrder(1, true);
    EXPECT_EQ(bk->AlphaTreeLevel(), TopicHierarchyLevel);
    EXPECT_EQ(view->ShownOrder(), TopicHierarchyLevel);
    // Their options offer no grouping.
    view->mnuTreeOptions->popup(QPoint(0, 0));
    EXPECT_FALSE(view->spnDctAsTreeItem->isVisible());
    EXPECT_FALSE(view->cmdCmtFlat->isVisible());
    view->mnuTreeOptions->hide();
}

TEST_F(BookViewTest, ShowingTheTopicsBuildsAnEmptyTree) {
    view->SetTabsLayout(nullptr);
    ASSERT_TRUE(view->SelectTab(dct));
    view->cmdToggleEntries->setChecked(false);
    // Empties the tree while the panel is hidden. Showing the panel again has to notice this and
    // load the current module without a new selection.
    view->fmTopics->LoadModule(nullptr);
    ASSERT_EQ(view->fmTopics->Model()->rowCount(), 0);
    view->cmdToggleEntries->setChecked(true);
    EXPECT_EQ(view->fmTopics->Model()->rowCount(), 2);
    EXPECT_EQ(view->ShownOrder(), 0);
}

TEST_F(BookViewTest, ASecondViewFollowsAChangedOrder) {
    view->SetTabsLayout(nullptr);
    ASSERT_TRUE(view->SelectTab(dct));
    TFmBookView second;
    second.SetTabsLayout(nullptr);
    ASSERT_TRUE(second.SelectTab(dct));
    TBookViewEvents events;
    // The views do not know of each other. The owner passes the change on through this event, a
    // part the handler plays here.
    events.OnTopicsOrderChanged = [&second](IBookView*, TModule* module) { second.SyncTopicsOrder(module); };
    view->SetEvents(events);
    view->spnDctAsTree->setValue(1);
    EXPECT_EQ(second.ShownOrder(), 1);
    // The groups are sorted, J before L, though the subjects were listed the other way round.
    EXPECT_EQ(second.fmTopics->Model()->index(1, 0).data().toString(), u"L"_qs);
    // Nothing new: nothing to do.
    int rebuilt = 0;
    QObject::connect(second.fmTopics->Model(), &QAbstractItemModel::modelReset, [&rebuilt] { ++rebuilt; });
    second.SyncTopicsOrder(dct);
    EXPECT_EQ(rebuilt, 0);
}

TEST_F(BookViewTest, CommentaryOrdersAndAClickedTopic) {
    view->SetTabsLayout(nullptr);
    ASSERT_TRUE(view->SelectTab(cmt));
    view->mnuTreeOptions->popup(QPoint(0, 0));
    // A commentary offers a choice between flat and tree where a dictionary has the number of
    // initials.
    EXPECT_TRUE(view->cmdCmtFlat->isVisible());
    EXPECT_TRUE(view->cmdCmtFlat->isChecked());
    EXPECT_FALSE(view->spnDctAsTreeItem->isVisible());
    view->cmdCmtAsTree->trigger();
    EXPECT_EQ(view->ShownOrder(), 1);
    // The order is held by the module as well as by the view that changed it.
    EXPECT_EQ(cmt->AlphaTreeLevel(), 1);
    view->mnuTreeOptions->hide();

    ASSERT_TRUE(view->SelectTab(dct));
    QTreeView* tree = view->fmTopics->vt;
    const QModelIndex second = view->fmTopics->Model()->index(1, 0);
    // Item views take mouse events on their viewport, and visualRect is in the viewport's
    // coordinates, so the click has to go there and not to the tree.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(second).center());
    EXPECT_EQ(view->CurrentTopicId(), 2);
    EXPECT_EQ(view->DisplayedModule(), dct);
    // Shown from elsewhere, the tree selects it.
    EXPECT_TRUE(view->ShowTopic(dct, 1, false, true, nullptr, QString()));
    // The way back: a topic shown by a call moves the focus in the tree from the clicked topic 2
    // to 1.
    EXPECT_EQ(view->fmTopics->FocusedTopic(), 1);
}

TEST_F(BookViewTest, TheTreeMenuActsOnTheClickedTopic) {
    view->SetTabsLayout(nullptr);
    ASSERT_TRUE(view->SelectTab(dct));
    QStringList found;
    TBookViewEvents events;
    // Both handlers write to one list; the prefix in the second tells the two searches apart and
    // lets one comparison check their order.
    events.OnFind = [&found](IBookView*, const QString& text, TModule*) { found << text; };
    events.OnFindInBible = [&found](IBookView*, const QString& text) { found << u"Bible: "_qs + text; };
    view->SetEvents(events);
    QTreeView* tree = view->fmTopics->vt;
    const QModelIndex second = view->fmTopics->Model()->index(1, 0);
    // Only the press is sent: it selects the topic and opens the menu, with no release needed.
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->visualRect(second).center());
    EXPECT_EQ(view->CurrentTopicId(), 2);
    EXPECT_EQ(view->fmTopics->SelectedTopics(), QList<int>{2});
    ASSERT_TRUE(view->mnuTree->isVisible());
    EXPECT_EQ(view->lblTreeTopic->text(), u"[Jerusalem]"_qs);
    EXPECT_EQ(view->cmdTreeFind->text(), u"Find \"Jerusalem\"..."_qs);
    // The dictionary's own entry is among the look-ups, the hint last.
    view->cmdLookupPopup(view->mnuTreeLookup);
    const QList<QAction*> lookups = view->mnuTreeLookup->actions();
    // One dictionary entry and the hint. The two devotionals have only Lebanon as a subject and
    // are not offered for Jerusalem.
    ASSERT_EQ(lookups.size(), 2);
    EXPECT_EQ(lookups[0]->text(), u"Nave (Jerusalem)"_qs);
    EXPECT_EQ(lookups[1]->text(), u"(press CTRL to use the current view, if possible)"_qs);
    view->cmdTreeFind->trigger();
    view->cmdTreeFindInBible->trigger();
    EXPECT_EQ(found, (QStringList{u"Jerusalem"_qs, u"Bible: Jerusalem"_qs}));
    view->mnuTree->hide();
}

} // namespace
