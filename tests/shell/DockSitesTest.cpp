/*
 * Checks how the main window places its panels: which docks accept one, how wide the columns may
 * grow, when the minimize button is offered, what the Dock To menu and its guide show, and how
 * open views are listed. The tests take the window from Form(), open views through Views() and put
 * book panels into a dock with NewBookIn, then ask Docks() or the panel for the outcome. Tests
 * that compare column widths or panel rectangles let pending events run first, so that the layout
 * has settled. Static switches and the global message table outlive a test and are put back by the
 * test that changed them.
 */
#include "LayoutFakes.h"

#include "platform/docking/MenuItems.h"
#include "platform/docking/MultiDock.h"
#include "shell/api/MainMessages.h"
#include "shell/views/uDockInfoUtil.h"
#include "shell/views/uFrmDockGuide.h"
#include "store/TDictionary.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;
using namespace LayoutFakes;

namespace {

// --- The window --------------------------------------------------------------------------------------

class DockSites : public WindowFixture {
protected:
    // The view is opened first, wherever the window puts it, and its panel is then moved to the
    // wanted dock. Called twice for one dock, it gives panels in the order of the calls.
    TTbxDockablePanelEx* NewBookIn(TMultiDock* dock) {
        TTbxDockablePanelEx* panel = PanelOf(Form().Views().NewBookView(QString(), true));
        panel->DockTo(dock);
        return panel;
    }
    // Works in screen coordinates, so that widgets with different parents can be compared with
    // each other and with pointer positions.
    static QRect ScreenRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }
};

TEST_F(DockSites, TheCentreAsksWhereAFloatingPanelIs) {
    TTbxDockablePanelEx* panel = PanelOf(Form().Views().NewBookView(QString(), true));
    const QRect centre = ScreenRect(Form().Docks().pnlBibleMain);
    EXPECT_TRUE(Form().Docks().MainRequestDock(*Form().Docks().mdckMain, *panel, centre.topLeft())) << "docked: the pointer is no matter";
    panel->SetFloating(true);
    EXPECT_TRUE(Form().Docks().MainRequestDock(*Form().Docks().mdckMain, *panel, centre.center()));
    // This point lies inside the centre, 2 pixels from its left edge at half height, and is still
    // refused: being over the centre is not enough for a floating panel.
    EXPECT_FALSE(Form().Docks().MainRequestDock(*Form().Docks().mdckMain, *panel, centre.topLeft() + QPoint(2, centre.height() / 2)));
    EXPECT_TRUE(Form().Docks().SideRequestDock(*Form().Docks().mdckLeft, *panel, QPoint()));
    panel->SetDockMode(TDockMode::dmCannotFloat);
    // The same dock and point were accepted just above, so the dock mode alone makes the
    // difference.
    EXPECT_FALSE(Form().Docks().SideRequestDock(*Form().Docks().mdckLeft, *panel, QPoint()));
}

TEST_F(DockSites, ColumnsLimitTheirPanelsAndTheWindow) {
    TTbxDockablePanelEx* left = NewBookIn(Form().Docks().mdckLeft);
    NewBookIn(Form().Docks().mdckRight);
    Form().Docks().mdckLeft->SetExtent(250);
    Form().Docks().mdckRight->SetExtent(250);
    QCoreApplication::processEvents();
    Form().Docks().VerticaldockResize();
    // What the other column and a reserve of 80 pixels leave is the limit. With a window of 1000
    // and a right column of 250 the left panel may have 670; two columns of 250 give the window a
    // minimum width of 580.
    EXPECT_EQ(left->MaxClientWidth(), Form().width() - Form().Docks().mdckRight->width() - 80);
    EXPECT_EQ(Form().minimumWidth(), Form().Docks().mdckLeft->width() + Form().Docks().mdckRight->width() + 80);
}

TEST_F(DockSites, MinimizeIsOfferedToALonePanelOfTheBottomRow) {
    // A hidden action answers disabled: the buttons are shown for the test.
    Form();
    // A static switch for all panels, so it is turned off again at the end of the test.
    TTbxDockablePanelEx::SetShowMinMaxButtons(true);
    TTbxDockablePanelEx* first = NewBookIn(Form().Docks().mdckBottom);
    // A book view made while the bottom row is empty lands elsewhere first.
    Form().Docks().GeneralDockChanged(*first);
    EXPECT_TRUE(first->MinimizeButton()->isEnabled());
    EXPECT_FALSE(first->MaximizeButton()->isEnabled());
    TTbxDockablePanelEx* second = NewBookIn(Form().Docks().mdckBottom);
    Form().Docks().GeneralDockChanged(*second);
    EXPECT_FALSE(first->MinimizeButton()->isEnabled());
    EXPECT_FALSE(second->MinimizeButton()->isEnabled());
    second->SetFloating(true);
    // GeneralDockChanged is not called by the test here: floating the second panel has to update
    // the first one by itself.
    EXPECT_TRUE(first->MinimizeButton()->isEnabled()) << "alone again";
    EXPECT_FALSE(second->MinimizeButton()->isEnabled());
    EXPECT_FALSE(second->MaximizeButton()->isEnabled());
    TTbxDockablePanelEx::SetShowMinMaxButtons(false);
}

TEST_F(DockSites, WindowCloseListsTheViewsAndClosesThePanel) {
    Form().Views().NewBibleView(QString(), true);
    IBibleView* second = Form().Views().NewBibleView(QString(), true);
    Form().Views().cmdWindowClosePopup();
    const QList<QAction*> items = Form().Views().cmdWindowClose->actions();
    // The two views come first, then the separator at index 2. The items follow the order of the
    // views, so items[1] closes the second one.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0]->text(), u"Bible view\tShift+Ctrl+F11"_s);
    EXPECT_TRUE(items[2]->isSeparator());
    items[1]->trigger();
    Settle();
    EXPECT_EQ(Form().Views().BibleViews().size(), 1);
    EXPECT_NE(Form().Views().BibleViews()[0], second);
}

TEST_F(DockSites, TheDockToMenuOffersACellPerPlaceAndDocksThere) {
    NewBookIn(Form().Docks().mdckRight);
    NewBookIn(Form().Docks().mdckRight);
    TTbxDockablePanelEx* moving = NewBookIn(Form().Docks().mdckBottom);
    QMenu* dockTo = moving->DockToMenu();
    Form().Docks().DockSystemMenu()->FillDockToMenu(*dockTo, false);
    QList<TCellPalette*> palettes;
    int labels = 0, separators = 0;
    for (QAction* action : dockTo->actions()) {
        if (auto* palette = qobject_cast<TCellPalette*>(action))
            palettes << palette;
        labels += qobject_cast<TLabelItem*>(action) != nullptr;
        separators += action->isSeparator();
    }
    // One palette and one label for each of the five places, with separators between the groups,
    // hence four.
    ASSERT_EQ(palettes.size(), 5);
    EXPECT_EQ(labels, 5);
    EXPECT_EQ(separators, 4);
    // A place has one cell more than it has panels, for the positions before, between and after
    // them. The right dock holds two books and offers 3, the bottom one holds the moving panel and
    // offers 2, the empty places offer 1.
    QList<int> columns;
    for (TCellPalette* palette : palettes)
        columns << palette->ColCount();
    // Left, right, top, bottom, middle.
    EXPECT_EQ(columns, QList<int>({1, 3, 1, 2, 1}));

    // Drawing the hot cell frames the place with the dock guide.
    QPixmap picture(40, 40);
    {
        // The painter must be gone before the pixmap is read, hence the inner block.
        QPainter painter(&picture);
        Form().Docks().DockSystemMenu()->DrawDockCell(*palettes[1], painter, 1, true, QRect(0, 0, 40, 40));
    }
    // Cell 1 is the second of three positions: in a picture 40 high, y 20 falls in the middle
    // third and y 8 in the first.
    EXPECT_EQ(picture.toImage().pixelColor(30, 20), QColor(Qt::yellow));
    EXPECT_EQ(picture.toImage().pixelColor(30, 8), QColor(176, 196, 222)) << "the first part is not drawn yellow";
    ASSERT_NE(TfrmDockGuide::Existing(), nullptr);
    EXPECT_TRUE(TfrmDockGuide::Existing()->isVisible());
    Form().Docks().DockSystemMenu()->DockToMenuClosed();
    EXPECT_FALSE(TfrmDockGuide::Existing()->isVisible());

    // Position 1 lies between the two books of the right dock.
    Form().Docks().DockSystemMenu()->DockCellClick(*palettes[1], 1);
    EXPECT_EQ(moving->CurrentDock(), Form().Docks().mdckRight);
    EXPECT_EQ(moving->DockPos(), 1);
}

TEST_F(DockSites, TargetRectanglesOverTheWindowsDocks) {
    TTbxDockablePanelEx* upper = NewBookIn(Form().Docks().mdckRight);
    TTbxDockablePanelEx* lower = NewBookIn(Form().Docks().mdckRight);
    QCoreApplication::processEvents();
    const TDockInfo info(Form().Docks());
    EXPECT_EQ(info.PanelCount(1), 2);
    // An index that names no dock answers with 0 panels and a null dock.
    EXPECT_EQ(info.PanelCount(7), 0);
    EXPECT_EQ(info.GetDock(7), nullptr);
    const QRect second = ScreenRect(lower);
    const int middle = (second.top() + second.top() + second.height()) / 2;
    // A place before an existing panel is the upper half of that panel: with a top of 300 and a
    // height of 200, middle is 400 and the target is 100 high. The place after the last panel ends
    // at that panel's bottom.
    EXPECT_EQ(info.GetTargetRect(1, 1), QRect(second.left(), second.top(), second.width(), middle - second.top()));
    EXPECT_EQ(info.GetTargetRect(1, 2).bottom(), second.bottom());
    EXPECT_EQ(info.GetTargetRect(1, 0).top(), ScreenRect(upper).top());
    const QRect centre = ScreenRect(Form().Docks().pnlBibleMain);
    // The empty left dock has no panel to measure, so its target is a strip 100 wide at the
    // window's left edge, as high as the centre.
    EXPECT_EQ(info.GetTargetRect(0, 0), QRect(Form().mapToGlobal(QPoint(0, 0)).x(), centre.top(), 100, centre.height()));
}

TEST_F(DockSites, ViewInfosAnswerByKind) {
    TNewModuleInfo moduleInfo;
    moduleInfo.Title = u"Notes"_s;
    moduleInfo.ContentType = "rtf";
    std::unique_ptr<TDictionary> mine = TDictionary::CreateNew(dir.filePath(u"mine.ovm"_s), moduleInfo);
    std::unique_ptr<TDictionary> shipped = TDictionary::CreateNew(dir.filePath(u"shipped.ovm"_s), moduleInfo);
    ASSERT_TRUE(mine->SetIsUserModule(true));
    ASSERT_TRUE(shipped->SetIsUserModule(false));

    TViewInfos infos(4);
    // A null list is allowed and asks for the count alone.
    EXPECT_EQ(Form().Views().GetViewInfos(0, nullptr), 0) << "no Bible view";
    IBibleView* bible = Form().Views().NewBibleView(QString(), true);
    auto* editable = As<TBookView>(Form().Views().NewBookView(QString(), true));
    // Of the three book views just this one counts as editable: the others lack a topic or show a
    // module that is not the user's.
    editable->Module = mine.get();
    editable->TopicId = 3;
    auto* notTopic = As<TBookView>(Form().Views().NewBookView(QString(), true));
    notTopic->Module = mine.get();
    auto* notMine = As<TBookView>(Form().Views().NewBookView(QString(), true));
    notMine->Module = shipped.get();
    notMine->TopicId = 3;

    EXPECT_EQ(Form().Views().GetViewInfos(0, nullptr), 1);
    EXPECT_EQ(Form().Views().GetViewInfos(0, &infos), 1);
    EXPECT_EQ(infos[0].View.data(), bible->Frame());
    EXPECT_EQ(infos[0].Caption, PanelOf(bible)->Caption());
    EXPECT_EQ(Form().Views().GetViewInfos(1, nullptr), 3);
    // A fresh list, since the Bible entry from the call before would hide that kind 1 writes
    // nothing.
    infos = TViewInfos(4);
    Form().Views().GetViewInfos(1, &infos);
    EXPECT_TRUE(infos[0].View.isNull()) << "kind 1 only counts";
    EXPECT_EQ(Form().Views().GetViewInfos(2, nullptr), 1);

    // The same through the window's message.
    TMainMessageTable table;
    // The message carries the kind in its first parameter and the address of the caller's list in
    // the second.
    table.SetHandler(WM_OV_GETVIEWINFOS, [this](const TMainMessageEvent& m) {
        return Form().Views().GetViewInfos(int(m.WParam()), reinterpret_cast<TViewInfos*>(m.LParam()));
    });
    TMainMessageTable* previous = SetMainMessageTable(&table);
    const TViewInfos editables = GetEditableBookViewInfos();
    ASSERT_EQ(editables.size(), 1u);
    EXPECT_EQ(editables[0].View.data(), editable->Frame());
    EXPECT_EQ(GetBibleViewInfos().size(), 1u);
    const TViewInfos books = CollectViewInfos(1);
    ASSERT_EQ(books.size(), 3u);
    EXPECT_TRUE(books[0].View.isNull());
    // The table is a local of this test, so the earlier one must be back before it goes.
    SetMainMessageTable(previous);
}

} // namespace
