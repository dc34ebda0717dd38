/*
 * Shows the sessions worked out by the plan builder as a table in a pop-up window. The table is
 * filled first and the window is then placed under an anchor widget, its position worked out by a
 * free function from plain geometry. However the window is dismissed, it passes through hideEvent,
 * which empties the table and then tells the owner.
 */
#include "studytools/readingplans/uFrmRPPreview.h"

#include "foundation/ui/FormUtils.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

// An empty work area leaves the point unclamped. With a work area of 1920 x 1040 at 0,0, a 460 x
// 320 window and the point 1700,900, the limits are 1918 and 1025, so the window moves from
// 1700,902 to 1458,705.
QPoint PopupPosition(const QPoint& below, const QSize& size, const QRect& workArea) {
    QPoint at(below.x(), below.y() + 2);
    if (workArea.isEmpty())
        return at;
    const int right = workArea.x() + workArea.width() - 2;
    const int bottom = workArea.y() + workArea.height() - 15;
    if (at.x() + size.width() > right)
        at.setX(right - size.width());
    if (at.y() + size.height() > bottom)
        at.setY(bottom - size.height());
    return at;
}

TfrmRPPreview::TfrmRPPreview(QWidget* parent) : TOVForm(parent, false) {
    setWindowFlags(Qt::Popup);
    setObjectName(QStringLiteral("TfrmRPPreview"));
    // Closing only hides the window, so the object outlives close() and its owner decides when to
    // free it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::Box);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    lvPreview = new QTreeWidget(box);
    lvPreview->setObjectName(QStringLiteral("lvPreview"));
    lvPreview->setRootIsDecorated(false);
    lvPreview->setUniformRowHeights(true);
    lblClose = new QLabel(QStringLiteral("<a href=\"close\">Close</a>"), box);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    lblClose->setAlignment(Qt::AlignRight);
    layout->addWidget(lvPreview);
    layout->addWidget(lblClose);
    connect(lblClose, &QLabel::linkActivated, this, [this] { close(); });
    resize(460, 320);
}

TfrmRPPreview::~TfrmRPPreview() = default;

void TfrmRPPreview::Fill(const TNewReadingPlanBuilder::TPreview& preview) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lvPreview->clear();
    lvPreview->setColumnCount(int(preview.Columns.size()));
    lvPreview->setHeaderLabels(preview.Columns);
    QList<QTreeWidgetItem*> items;
    for (const QStringList& row : preview.Rows)
        items << new QTreeWidgetItem(row);
    lvPreview->addTopLevelItems(items);
    // Widths are measured from the contents, so this has to follow the adding of the rows. The
    // first column keeps its measured width; the others get at least 100 pixels.
    for (int column = 0; column < lvPreview->columnCount(); ++column) {
        lvPreview->resizeColumnToContents(column);
        if (column > 0 && lvPreview->columnWidth(column) < 100)
            lvPreview->setColumnWidth(column, 100);
    }
    QApplication::restoreOverrideCursor();
}

void TfrmRPPreview::PopupBelow(const QWidget* anchor) {
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // size() is already right before the first show, because the constructor sets it with resize.
    move(PopupPosition(below, size(), WorkAreaNearestTo(below)));
    show();
}

void TfrmRPPreview::hideEvent(QHideEvent* event) {
    TOVForm::hideEvent(event);
    // The list is emptied before the callback, and nothing touches this object after it.
    lvPreview->clear();
    if (OnClosed)
        OnClosed();
}
