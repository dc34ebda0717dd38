/*
 * Drives a palette of captioned cells and a colour picker that sits in a menu, calling their
 * methods directly instead of sending mouse events. In the palette tests items are added, a layout
 * step turns their number into columns and rows, and lookups, clicks and painting then go by that
 * grid. The colour tests read cells by column and row, from the fixed set or from a caller's list,
 * and check what a pick does to the colour and the open menu.
 */
#include "foundation/base/ovExceptions.h"
#include "foundation/ui/MyToolPalette.h"

#include <QFontMetricsF>
#include <cmath>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class Palette : public ::testing::Test {
protected:
    // Adds to the items already there and lays nothing out, so callers clear the palette first
    // where the count matters and arrange it afterwards.
    void Fill(int count, const QString& prefix = QStringLiteral("item")) {
        for (int i = 0; i < count; ++i)
            palette.AddItem(prefix + QString::number(i), nullptr, i);
    }

    TMyToolPalette palette{nullptr};
};

TEST_F(Palette, AutomaticLayoutOfItemCounts) {
    // There are at least three columns, even for one item, and more as the items grow. The rows
    // are the items divided by the columns, rounded up: 50 in 4 columns need 13.
    struct Case {
        int items, cols, rows;
    } cases[] = {
        {1, 3, 1}, {2, 3, 1}, {7, 3, 3}, {10, 3, 4}, {30, 3, 10}, {50, 4, 13}, {100, 5, 20}, {150, 6, 25},
    };
    for (const auto& c : cases) {
        palette.ClearItems();
        Fill(c.items);
        palette.AutoArrange();
        EXPECT_EQ(palette.ColCount(), c.cols) << c.items;
        EXPECT_EQ(palette.RowCount(), c.rows) << c.items;
    }
}

TEST_F(Palette, CellsFillColumnByColumnOrRowByRow) {
    Fill(7);
    palette.SetTopToBottom(true); // lays out: 3 columns, 3 rows
    // Going down, the columns hold 0 to 2, 3 to 5 and then 6 alone, so the rest of the last column
    // is empty and gives -1. Going across, item 6 is alone in the last row instead.
    EXPECT_EQ(palette.CellIndex(2, 0), 6);
    EXPECT_EQ(palette.CellIndex(0, 2), 2);
    EXPECT_EQ(palette.CellIndex(2, 1), -1);
    EXPECT_EQ(palette.CellIndex(2, 2), -1);
    palette.SetTopToBottom(false);
    EXPECT_EQ(palette.CellIndex(0, 2), 6);
    EXPECT_EQ(palette.CellIndex(2, 0), 2);
    EXPECT_EQ(palette.CellIndex(1, 2), -1);
    // A column outside the grid gives -1 too, the same as an empty cell.
    EXPECT_EQ(palette.CellIndex(3, 0), -1);
}

TEST_F(Palette, ArrangeRowsAndItsLimits) {
    Fill(25);
    palette.ArrangeRows(10);
    EXPECT_EQ(palette.RowCount(), 10);
    // 25 items in 10 rows make 2.5 columns, rounded up to 3. Asking for 40 rows is cut down to one
    // row per item.
    EXPECT_EQ(palette.ColCount(), 3);
    palette.ArrangeRows(40);
    EXPECT_EQ(palette.RowCount(), 25);
    EXPECT_EQ(palette.ColCount(), 1);
    EXPECT_THROW(palette.ArrangeRows(0), ERangeError);
    palette.ClearItems();
    // Without items even a row count that worked before is refused.
    EXPECT_THROW(palette.ArrangeRows(10), ERangeError);
    Fill(250);
    EXPECT_THROW(palette.ArrangeRows(2), ERangeError); // 125 columns
    // 101 rows would need only 3 columns for 250 items, so here it is the number of rows that goes
    // too far.
    EXPECT_THROW(palette.ArrangeRows(101), ERangeError);
}

TEST_F(Palette, CellSizeWithinItsLimits) {
    EXPECT_EQ(palette.CellSize(), QSize(0, 0));
    const QFontMetricsF metrics(palette.defaultWidget()->font());
    // Text widths are rounded up to whole pixels, as the expected cell sizes are built from them.
    const auto width = [&](const char* text) { return int(std::ceil(metrics.horizontalAdvance(QLatin1String(text)))); };
    palette.AddItem(QStringLiteral("1"));
    palette.AutoArrange();
    // The caption's width counts as at least 5 and gets 8 added; its height counts as at least 12,
    // gets 2 added and stops at 30.
    EXPECT_EQ(palette.CellSize(),
              QSize(std::max(width("1"), 5) + 8, std::min(std::max(int(std::ceil(metrics.height())), 12) + 2, 30)));

    // Far wider than a cell may be, so the width stops at 200.
    palette.AddItem(QString(300, u'W'));
    palette.AutoArrange();
    EXPECT_EQ(palette.CellSize().width(), 200);

    QPixmap image(16, 40);
    palette.SetImages({image});
    // The image adds its 16 pixels and a gap of 4 to the width, and its height of 40 goes past the
    // limit of 30 that holds for text. The new size applies without another layout call.
    EXPECT_EQ(palette.CellSize(), QSize(200 + 16 + 4, 40));

    palette.SetImages({});
    palette.ClearItems();
    palette.AddItem(QStringLiteral("22"));
    EXPECT_EQ(palette.CellSize().width(), width("22") + 8);
}

TEST_F(Palette, ClickReportsCaptionObjectAndIndex) {
    TObject tag;
    palette.AddItem(QStringLiteral("Gen 1"));
    palette.AddItem(QStringLiteral("Gen 2"), &tag, 4);
    palette.AutoArrange();
    QString name;
    TObject* object = nullptr;
    int index = -1, clicks = 0;
    palette.OnItemClick = [&](TMyToolPalette&, const QString& n, TObject* o, int i) {
        name = n;
        object = o;
        index = i;
        ++clicks;
    };
    palette.ClickCell(0, 0); // one row of three columns: item 1 is in column 1
    palette.ClickCell(1, 0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(name, QStringLiteral("Gen 2"));
    EXPECT_EQ(object, &tag);
    // The index is the item's position, while the 4 passed to AddItem is its separate value.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(palette.ItemValue(1), 4);
    // Two items leave the third column of the row empty, and a click there must not reach the
    // handler.
    palette.ClickCell(2, 0); // hidden
    EXPECT_EQ(clicks, 2);
}

TEST_F(Palette, PaintsEveryVisibleCellWithItsState) {
    Fill(4);
    palette.AutoArrange();
    std::vector<QPoint> drawn;
    palette.OnDrawCell = [&](TMyToolPalette&, QPainter&, const QRect&, int col, int row, TPaletteItemInfo& info) {
        drawn.emplace_back(col, row);
        EXPECT_TRUE(info.Enabled);
    };
    int states = 0;
    // The handler receives the default state, enabled and not pushed, through references it could
    // change.
    palette.OnGetItemState = [&](TMyToolPalette&, int, bool&, bool&, bool& enabled, bool& pushed) {
        EXPECT_TRUE(enabled);
        EXPECT_FALSE(pushed);
        ++states;
    };
    QWidget* viewer = palette.defaultWidget();
    // The palette is in no menu here, so the viewer gets its size by hand. grab then paints it
    // before returning, and the handlers have run by the next line.
    viewer->resize(viewer->sizeHint());
    viewer->grab();
    // Four items get three columns and two rows. They fill the first two columns, so the third is
    // not drawn, and the cells come column by column.
    EXPECT_EQ(drawn, (std::vector<QPoint>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(states, 4);
}

TEST(ColorSet, FixedHighlightColours) {
    TMyColorSet set(nullptr);
    EXPECT_EQ(set.ColCount(), 8);
    EXPECT_EQ(set.RowCount(), 2);
    struct Case {
        int col, row;
        TColor color;
        const char* name;
    } cases[] = {
        {0, 0, RGB(255, 153, 204), "Rose"},
        {7, 0, RGB(0, 255, 0), "Bright Green"},
        {2, 1, RGB(153, 51, 102), "Plum"},
        {7, 1, RGB(239, 239, 239), "Light gray"},
        {0, 2, clNone, ""},
    };
    for (const auto& c : cases) {
        TColor color = 0;
        // Starts with some text, so the empty name expected outside the set shows that GetCellInfo
        // clears it.
        QString name = QStringLiteral("x");
        set.GetCellInfo(c.col, c.row, color, name);
        EXPECT_EQ(color, c.color) << c.name;
        EXPECT_EQ(name, QLatin1String(c.name));
    }
}

TEST(ColorSet, CallersColoursThenWhite) {
    std::unique_ptr<TMyColorSet> set(
        TMyColorSet::CreateWithColors(nullptr, QStringLiteral("255,65280,16711680,1,2,3,4,5,6,bad")));
    // Ten entries at eight to a row need two rows. The last entry lands in column 1 of the second
    // row, and the six cells after it are filled with white.
    EXPECT_EQ(set->RowCount(), 2);
    TColor color = 0;
    QString name;
    set->GetCellInfo(1, 0, color, name);
    EXPECT_EQ(color, 65280);
    EXPECT_EQ(name, QStringLiteral("Custom"));
    set->GetCellInfo(1, 1, color, name);
    EXPECT_EQ(color, clNone); // "bad"
    for (int col = 2; col < 8; ++col) {
        set->GetCellInfo(col, 1, color, name);
        EXPECT_EQ(color, RGB(255, 255, 255));
        EXPECT_EQ(name, QStringLiteral("White"));
    }
    // Eight entries fill one row exactly, and no empty second row may follow.
    std::unique_ptr<TMyColorSet> eight(TMyColorSet::CreateWithColors(nullptr, QStringLiteral("1,2,3,4,5,6,7,8")));
    EXPECT_EQ(eight->RowCount(), 1);
}

TEST(ColorSet, PickingACellSetsTheColourAndClosesTheMenu) {
    QMenu menu;
    TMyColorSet set(nullptr);
    menu.addAction(&set);
    // popup returns at once, unlike exec, so the test can go on while the menu is open.
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.isVisible());
    int changes = 0;
    set.OnChange = [&](TCustomColorSet&) { ++changes; };
    set.PickCell(6, 0);
    EXPECT_EQ(set.Color(), RGB(255, 255, 0));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(menu.isVisible());
    // With no menu left to close, the pick still has to report the change.
    set.PickCell(3, 0); // with the menu already closed
    EXPECT_EQ(changes, 2);
}

} // namespace
