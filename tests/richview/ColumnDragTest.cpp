/*
 * Drags the border between two table columns with synthetic mouse events, then checks the cells'
 * BestWidth and where the border lies. Border() finds the border through the editor's own hit
 * test, Drag() sends the press, moves and release from there, and Table() reads the widths from
 * the document. The hit test needs a laid-out view, so formatting and a run of the event loop come
 * before it.
 */
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichViewEdit.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A writable editor over a line, a 2x2 table (item 1) and a line.
class ColumnDrag : public ::testing::Test {
protected:
    void SetUp() override {
        editor.resize(500, 300);
        editor.show();
        TRVDocument& doc = editor.Document();
        doc.AddNL(QStringLiteral("before"), 0, 0);
        auto table = std::make_unique<TRVTableItem>(2, 2, doc.Style());
        table->BorderWidth = 1;
        table->CellPadding = 2;
        table->BestWidth = -100;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                table->Cells(r, c)->Data().SetItemText(0, QStringLiteral("cell %1 %2").arg(r).arg(c));
        doc.AddItem(QString(), std::move(table));
        doc.AddNL(QStringLiteral("after"), 0, 0);
        editor.Format();
        QApplication::processEvents();
    }

    // The first client x of the column border on the table's middle line.
    std::optional<QPoint> Border() {
        const std::optional<QRect> rect = editor.GetItemRect(editor.Document(), 1);
        if (!rect)
            return std::nullopt;
        const int y = editor.DocumentToClient(rect->center()).y();
        // The hit test gives 1 for the border between the two columns and -1 inside a cell. The
        // scan stops at the leftmost x that hits, and the 2 added moves the point off the very
        // edge of that zone. Without a hit the result is empty, so callers assert it before use.
        for (int x = 0; x < editor.viewport()->width(); ++x)
            if (editor.TableColumnBorderAt(QPoint(x, y)) == 1)
                return QPoint(x + 2, y);
        return std::nullopt;
    }
    // As Qt does, a move names no button of its own, while the buttons argument tells which are
    // held; sendEvent has the event handled before it returns.
    void Mouse(QEvent::Type type, const QPoint& point, Qt::MouseButtons buttons) {
        QWidget* target = editor.viewport();
        QMouseEvent event(type, QPointF(point), target->mapToGlobal(QPointF(point)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // A drag by 60 presses at x, moves to x + 30 and x + 60, and releases at x + 60.
    void Drag(const QPoint& from, int dx) {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(QEvent::MouseMove, from + QPoint(dx / 2, 0), Qt::LeftButton);
        Mouse(QEvent::MouseMove, from + QPoint(dx, 0), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::NoButton);
    }
    // Asks the document anew on each call, so widths read after a drag are the current ones.
    const TRVTableItem& Table() { return *editor.Document().GetTable(1); }

    TRichViewEdit editor;
};

TEST_F(ColumnDrag, BorderFollowsTheMouseAndTheCellsKeepTheWidths) {
    const std::optional<QPoint> border = Border();
    ASSERT_TRUE(border);
    EXPECT_EQ(editor.TableColumnBorderAt(QPoint(5, border->y())), -1) << "inside a cell";

    int changes = 0;
    editor.SetModified(false);
    editor.SetOnChange([&](TRichView*) { ++changes; });
    Drag(*border, 60);
    // The drag's two moves and its release count as a single change.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(editor.Modified());
    const int left = Table().Cells(0, 0)->BestWidth, right = Table().Cells(0, 1)->BestWidth;
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_EQ(Table().Cells(1, 0)->BestWidth, left) << "the whole column";
    const std::optional<QPoint> moved = Border();
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->x(), border->x() + 60, 3);

    // Dragged back, the table keeps its width.
    Drag(*moved, -30);
    EXPECT_NEAR(Table().Cells(0, 0)->BestWidth, left - 30, 3);
    // What the left column loses the right one gains, so their sum stays.
    EXPECT_NEAR(Table().Cells(0, 0)->BestWidth + Table().Cells(0, 1)->BestWidth, left + right, 1);

    // The widths are the document's: shown again, the border stays.
    editor.Format();
    QApplication::processEvents();
    const std::optional<QPoint> again = Border();
    ASSERT_TRUE(again);
    // 60 to the right and 30 back leave the border 30 from where it began.
    EXPECT_NEAR(again->x(), border->x() + 30, 3);
}

TEST_F(ColumnDrag, NothingMovesInAReadOnlyView) {
    editor.SetReadOnly(true);
    const std::optional<QPoint> border = Border();
    ASSERT_TRUE(border);
    Drag(*border, 60);
    // SetUp gives the cells no width, so 0 means that no drag has written one.
    EXPECT_EQ(Table().Cells(0, 0)->BestWidth, 0);
    const std::optional<QPoint> same = Border();
    ASSERT_TRUE(same);
    EXPECT_EQ(same->x(), border->x());
}

TEST_F(ColumnDrag, APressAwayFromTheBorderMovesNoBorder) {
    const std::optional<QPoint> border = Border();
    ASSERT_TRUE(border);
    // The press is 40 left of the border and the drag ends 15 short of it, so it stays within the
    // left column throughout.
    Drag(QPoint(border->x() - 40, border->y()), 25);
    EXPECT_EQ(Table().Cells(0, 0)->BestWidth, 0);
    const std::optional<QPoint> same = Border();
    ASSERT_TRUE(same);
    EXPECT_EQ(same->x(), border->x());
}

} // namespace
