#include "LayoutFakes.h"

#include "platform/docking/MenuItems.h"
#include "platform/docking/MultiDock.h"
#include "shell/DockSiteRules.h"
#include "shell/MainMessages.h"
#include "shell/uDockInfoUtil.h"
#include "shell/uFrmDockGuide.h"
#include "store/TDictionary.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;
using namespace LayoutFakes;
using namespace DockRules;

namespace {

// --- The rules as tables ------------------------------------------------------------------------

TEST(DockRules, TheCentreTakesAFloatingPanelOnlyInsideItsInnerEighths) {
    // 800 x 400 at (100, 100): an eighth is 100 across and 50 down.
    const QRect centre(100, 100, 800, 400);
    const struct {
        QPoint pointer;
        bool accepted;
    } cases[] = {
        {{500, 300}, true},  {{200, 300}, true},  {{199, 300}, false}, {{799, 300}, true},
        {{800, 300}, false}, {{500, 150}, true},  {{500, 149}, false}, {{500, 449}, true},
        {{500, 450}, false}, {{120, 120}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentralDropAccepted(centre, c.pointer), c.accepted) << c.pointer.x() << "," << c.pointer.y();
    // Rounded toward zero: 807 / 8 = 100, 9 / 8 = 1.
    EXPECT_EQ(CentralDropArea(QRect(0, 0, 807, 9)), QRect(100, 1, 607, 7));
}

TEST(DockRules, SizeLimitsKeepEightyPixelsForTheCentre) {
    const struct {
        int window, other, expected;
    } columns[] = {{1000, 250, 670}, {1000, 0, 920}, {580, 250, 250}};
    for (const auto& c : columns)
        EXPECT_EQ(ColumnMaxClientWidth(c.window, c.other), c.expected);
    EXPECT_EQ(MinWindowWidth(250, 250), 580);
    EXPECT_EQ(MinWindowWidth(0, 0), 80);
    // Window 800 high, the other row 100, toolbars 60, status bar 20.
    EXPECT_EQ(RowMaxClientHeight(800, 100, 60, 20), 540);
    EXPECT_EQ(MinWindowHeight(150, 100, 60, 20), 410);
}

TEST(DockRules, MinimizeAndMaximizeButtonsPerDock) {
    const struct {
        TDockKind dock;
        int panels;
        bool floating;
        TMinMaxButtons expected;
    } cases[] = {
        {dkTop, 1, false, {true, false}},    {dkBottom, 1, false, {true, false}},
        {dkBottom, 2, false, {false, false}}, {dkLeft, 1, false, {false, false}},
        {dkLeft, 2, false, {true, true}},    {dkRight, 3, false, {true, true}},
        {dkMiddle, 1, false, {false, false}}, {dkMiddle, 2, false, {true, true}},
        {dkMiddle, 2, true, {false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinMaxButtons(c.dock, c.panels, c.floating), c.expected)
            << "dock " << c.dock << ", " << c.panels << " panels" << (c.floating ? ", floating" : "");
}

TEST(DockRules, WindowCloseGroupsViewsByKindWithASeparatorAfterEachGroup) {
    QList<TCloseEntry> entries = WindowCloseEntries({{u"Bible view"_s, u"Bible view"_s}, {}, {}, {}}, false, u"Tree"_s);
    const auto count = [&](bool separators) {
        return std::count_if(entries.begin(), entries.end(), [&](const TCloseEntry& e) { return e.Separator == separators; });
    };
    EXPECT_EQ(count(false), 2);
    EXPECT_EQ(count(true), 4);

    entries = WindowCloseEntries({{u"B"_s}, {u"K1"_s, u"K2"_s}, {u"S"_s}, {u"BS"_s}}, true, u"Tree"_s);
    QStringList shown;
    for (const TCloseEntry& e : entries)
        shown << (e.Separator ? u"-"_s : e.Caption + (e.ShortcutText.isEmpty() ? QString() : u"|"_s + e.ShortcutText));
    EXPECT_EQ(shown, QStringList({u"B|Shift+Ctrl+F11"_s, u"-"_s, u"K1|Shift+Ctrl+F12"_s, u"K2|Shift+Ctrl+F12"_s,
                                  u"-"_s, u"S|Shift+Ctrl+F10"_s, u"-"_s, u"BS|Shift+Ctrl+F9"_s, u"-"_s, u"Tree"_s}));
}

TEST(DockRules, CellStripsCutIntoPartsWithWhiteLinesBetween) {
    using Parts = QList<std::pair<int, int>>;
    const struct {
        TDockKind kind;
        int cells;
        Parts parts;
        QList<int> lines;
    } cases[] = {
        {dkLeft, 1, {{2, 38}}, {}},
        {dkMiddle, 1, {{7, 30}}, {}},
        {dkRight, 3, {{2, 13}, {14, 25}, {26, 37}}, {13, 25}},
        {dkTop, 2, {{2, 19}, {20, 37}}, {19}},
        // 23 / 2 = 11.5 goes to the even 12.
        {dkMiddle, 2, {{8, 20}, {21, 31}}, {20}},
        {dkBottom, 4, {{2, 10}, {11, 19}, {20, 28}, {29, 37}}, {10, 19, 28}},
    };
    for (const auto& c : cases) {
        const TCellParts parts = CellParts(c.kind, c.cells);
        EXPECT_EQ(parts.Parts, c.parts) << "kind " << c.kind << ", " << c.cells << " cells";
        EXPECT_EQ(parts.Lines, c.lines) << "kind " << c.kind << ", " << c.cells << " cells";
    }
    // Across the strip: the right column's runs along y from x 25 to 39.
    EXPECT_EQ(CellPartRect(dkRight, 3, 1), QRect(QPoint(25, 14), QPoint(38, 24)));
    EXPECT_EQ(CellPartRect(dkBottom, 1, 0), QRect(QPoint(2, 25), QPoint(37, 36)));
    EXPECT_FALSE(CellPartRect(dkLeft, 2, 2).isValid());
    for (const auto& [value, rounded] : {std::pair{11.5, 12}, {12.5, 12}, {0.5, 0}, {1.5, 2}, {2.4, 2}, {2.6, 3}})
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

TEST(DockRules, TargetRectanglesAreHalvesOfPanelsOrStripsAlongTheCentre) {
    const QList<QRect> column = {QRect(0, 0, 100, 50), QRect(0, 50, 100, 51)};
    const QRect centre(150, 40, 600, 500);
    const struct {
        TDockKind kind;
        QList<QRect> panels;
        int position;
        QRect expected;
    } cases[] = {
        {dkRight, column, 0, QRect(0, 0, 100, 25)},
        {dkRight, column, 1, QRect(0, 50, 100, 25)},  // (50 + 101) / 2 = 75
        {dkRight, column, 2, QRect(0, 75, 100, 26)},
        {dkMiddle, column, 1, QRect(0, 50, 100, 25)},
        {dkTop, {QRect(10, 0, 301, 80)}, 0, QRect(10, 0, 150, 80)},
        {dkBottom, {QRect(10, 0, 301, 80)}, 1, QRect(160, 0, 151, 80)},
        {dkLeft, {}, 0, QRect(0, 40, 100, 500)},
        {dkRight, {}, 0, QRect(900, 40, 100, 500)},
        {dkTop, {}, 0, QRect(0, 40, 1000, 100)},
        {dkBottom, {}, 0, QRect(0, 440, 1000, 100)},
        {dkMiddle, {}, 0, centre},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TargetRect(c.kind, c.panels, c.position, 1000, centre), c.expected)
            << "kind " << c.kind << ", position " << c.position << ", " << c.panels.size() << " panels";
}

// --- The window --------------------------------------------------------------------------------------

class DockSites : public WindowFixture {
protected:
    TTbxDockablePanelEx* NewBookIn(TMultiDock* dock) {
        TTbxDockablePanelEx* panel = PanelOf(Form().NewBookView(QString(), true));
        panel->DockTo(dock);
        return panel;
    }
    static QRect ScreenRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }
};

TEST_F(DockSites, TheCentreAsksWhereAFloatingPanelIs) {
    TTbxDockablePanelEx* panel = PanelOf(Form().NewBookView(QString(), true));
    const QRect centre = ScreenRect(Form().pnlBibleMain);
    EXPECT_TRUE(Form().MainRequestDock(*Form().mdckMain, *panel, centre.topLeft())) << "docked: the pointer is no matter";
    panel->SetFloating(true);
    EXPECT_TRUE(Form().MainRequestDock(*Form().mdckMain, *panel, centre.center()));
    EXPECT_FALSE(Form().MainRequestDock(*Form().mdckMain, *panel, centre.topLeft() + QPoint(2, centre.height() / 2)));
    EXPECT_TRUE(Form().SideRequestDock(*Form().mdckLeft, *panel, QPoint()));
    panel->SetDockMode(TDockMode::dmCannotFloat);
    EXPECT_FALSE(Form().SideRequestDock(*Form().mdckLeft, *panel, QPoint()));
}

TEST_F(DockSites, ColumnsLimitTheirPanelsAndTheWindow) {
    TTbxDockablePanelEx* left = NewBookIn(Form().mdckLeft);
    NewBookIn(Form().mdckRight);
    Form().mdckLeft->SetExtent(250);
    Form().mdckRight->SetExtent(250);
    QCoreApplication::processEvents();
    Form().VerticaldockResize();
    EXPECT_EQ(left->MaxClientWidth(), Form().width() - Form().mdckRight->width() - 80);
    EXPECT_EQ(Form().minimumWidth(), Form().mdckLeft->width() + Form().mdckRight->width() + 80);
}

TEST_F(DockSites, MinimizeIsOfferedToALonePanelOfTheBottomRow) {
    // A hidden action answers disabled: the buttons are shown for the test.
    Form();
    TTbxDockablePanelEx::SetShowMinMaxButtons(true);
    TTbxDockablePanelEx* first = NewBookIn(Form().mdckBottom);
    // A book view made while the bottom row is empty lands elsewhere first.
    Form().GeneralDockChanged(*first);
    EXPECT_TRUE(first->MinimizeButton()->isEnabled());
    EXPECT_FALSE(first->MaximizeButton()->isEnabled());
    TTbxDockablePanelEx* second = NewBookIn(Form().mdckBottom);
    Form().GeneralDockChanged(*second);
    EXPECT_FALSE(first->MinimizeButton()->isEnabled());
    EXPECT_FALSE(second->MinimizeButton()->isEnabled());
    second->SetFloating(true);
    EXPECT_TRUE(first->MinimizeButton()->isEnabled()) << "alone again";
    EXPECT_FALSE(second->MinimizeButton()->isEnabled());
    EXPECT_FALSE(second->MaximizeButton()->isEnabled());
    TTbxDockablePanelEx::SetShowMinMaxButtons(false);
}

TEST_F(DockSites, WindowCloseListsTheViewsAndClosesThePanel) {
    Form().NewBibleView(QString(), true);
    IBibleView* second = Form().NewBibleView(QString(), true);
    Form().cmdWindowClosePopup();
    const QList<QAction*> items = Form().cmdWindowClose->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0]->text(), u"Bible view\tShift+Ctrl+F11"_s);
    EXPECT_TRUE(items[2]->isSeparator());
    items[1]->trigger();
    Settle();
    EXPECT_EQ(Form().BibleViews().size(), 1);
    EXPECT_NE(Form().BibleViews()[0], second);
}

TEST_F(DockSites, TheDockToMenuOffersACellPerPlaceAndDocksThere) {
    NewBookIn(Form().mdckRight);
    NewBookIn(Form().mdckRight);
    TTbxDockablePanelEx* moving = NewBookIn(Form().mdckBottom);
    QMenu* dockTo = moving->DockToMenu();
    Form().DockSystemMenu->FillDockToMenu(*dockTo, false);
    QList<TCellPalette*> palettes;
    int labels = 0, separators = 0;
    for (QAction* action : dockTo->actions()) {
        if (auto* palette = qobject_cast<TCellPalette*>(action))
            palettes << palette;
        labels += qobject_cast<TLabelItem*>(action) != nullptr;
        separators += action->isSeparator();
    }
    ASSERT_EQ(palettes.size(), 5);
    EXPECT_EQ(labels, 5);
    EXPECT_EQ(separators, 4);
    QList<int> columns;
    for (TCellPalette* palette : palettes)
        columns << palette->ColCount();
    // Left, right, top, bottom, middle.
    EXPECT_EQ(columns, QList<int>({1, 3, 1, 2, 1}));

    // Drawing the hot cell frames the place with the dock guide.
    QPixmap picture(40, 40);
    {
        QPainter painter(&picture);
        Form().DockSystemMenu->DrawDockCell(*palettes[1], painter, 1, true, QRect(0, 0, 40, 40));
    }
    EXPECT_EQ(picture.toImage().pixelColor(30, 20), QColor(Qt::yellow));
    EXPECT_EQ(picture.toImage().pixelColor(30, 8), QColor(176, 196, 222)) << "the first part is not drawn yellow";
    ASSERT_NE(TfrmDockGuide::Existing(), nullptr);
    EXPECT_TRUE(TfrmDockGuide::Existing()->isVisible());
    Form().DockSystemMenu->DockToMenuClosed();
    EXPECT_FALSE(TfrmDockGuide::Existing()->isVisible());

    Form().DockSystemMenu->DockCellClick(*palettes[1], 1);
    EXPECT_EQ(moving->CurrentDock(), Form().mdckRight);
    EXPECT_EQ(moving->DockPos(), 1);
}

TEST_F(DockSites, TargetRectanglesOverTheWindowsDocks) {
    TTbxDockablePanelEx* upper = NewBookIn(Form().mdckRight);
    TTbxDockablePanelEx* lower = NewBookIn(Form().mdckRight);
    QCoreApplication::processEvents();
    const TDockInfo info(Form());
    EXPECT_EQ(info.PanelCount(1), 2);
    EXPECT_EQ(info.PanelCount(7), 0);
    EXPECT_EQ(info.GetDock(7), nullptr);
    const QRect second = ScreenRect(lower);
    const int middle = (second.top() + second.top() + second.height()) / 2;
    EXPECT_EQ(info.GetTargetRect(1, 1), QRect(second.left(), second.top(), second.width(), middle - second.top()));
    EXPECT_EQ(info.GetTargetRect(1, 2).bottom(), second.bottom());
    EXPECT_EQ(info.GetTargetRect(1, 0).top(), ScreenRect(upper).top());
    const QRect centre = ScreenRect(Form().pnlBibleMain);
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
    EXPECT_EQ(Form().GetViewInfos(0, nullptr), 0) << "no Bible view";
    IBibleView* bible = Form().NewBibleView(QString(), true);
    auto* editable = As<TBookView>(Form().NewBookView(QString(), true));
    editable->Module = mine.get();
    editable->TopicId = 3;
    auto* notTopic = As<TBookView>(Form().NewBookView(QString(), true));
    notTopic->Module = mine.get();
    auto* notMine = As<TBookView>(Form().NewBookView(QString(), true));
    notMine->Module = shipped.get();
    notMine->TopicId = 3;

    EXPECT_EQ(Form().GetViewInfos(0, nullptr), 1);
    EXPECT_EQ(Form().GetViewInfos(0, &infos), 1);
    EXPECT_EQ(infos[0].View.data(), bible->Frame());
    EXPECT_EQ(infos[0].Caption, PanelOf(bible)->Caption());
    EXPECT_EQ(Form().GetViewInfos(1, nullptr), 3);
    infos = TViewInfos(4);
    Form().GetViewInfos(1, &infos);
    EXPECT_TRUE(infos[0].View.isNull()) << "kind 1 only counts";
    EXPECT_EQ(Form().GetViewInfos(2, nullptr), 1);

    // The same through the window's message.
    TMainMessageTable table;
    table.SetHandler(WM_OV_GETVIEWINFOS, [this](const TMainMessageEvent& m) {
        return Form().GetViewInfos(int(m.WParam()), reinterpret_cast<TViewInfos*>(m.LParam()));
    });
    TMainMessageTable* previous = SetMainMessageTable(&table);
    const TViewInfos editables = GetEditableBookViewInfos();
    ASSERT_EQ(editables.size(), 1u);
    EXPECT_EQ(editables[0].View.data(), editable->Frame());
    EXPECT_EQ(GetBibleViewInfos().size(), 1u);
    const TViewInfos books = CollectViewInfos(1);
    ASSERT_EQ(books.size(), 3u);
    EXPECT_TRUE(books[0].View.isNull());
    SetMainMessageTable(previous);
}

} // namespace
