/*
 * Shows the results model as a tree whose rows are painted in layers. drawRow fills the row's
 * background, lets the base class draw the cells through the delegate, then adds the Bible's match
 * count, the verse picture of a hit and the selection blend on top. The delegate also measures
 * rows, asking the RowImage hook for the picture that drawRow later paints, so both must use the
 * same width. Mouse handling keeps track of the hot row, whose label the delegate extends with the
 * Bible's title.
 */
#include "search/views/SearchResultsTree.h"

#include "foundation/program/uUtils.h"
#include "foundation/ui/AlphaFill.h"
#include "foundation/ui/GradientFill.h"
#include "foundation/ui/SystemColors.h"
#include "search/views/SearchResultsModel.h"
#include "store/TVolume.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// Each channel stops at 0: (10, 200, 255) darkened by 25 becomes (0, 175, 230).
QColor Darker(const QColor& color, int by) {
    return QColor(std::max(0, color.red() - by), std::max(0, color.green() - by), std::max(0, color.blue() - by));
}

QColor AtLuminance(const QColor& color, int luminance) {
    return ToQColor(Utils::SetColorLuminance(FromQColor(color), luminance));
}

// Draws every cell: the rows' backgrounds are the tree's (drawRow).
class TSearchResultsDelegate final : public QStyledItemDelegate {
public:
    explicit TSearchResultsDelegate(TSearchResultsTree* tree) : QStyledItemDelegate(tree), FTree(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The cast relies on the tree's constructor having installed a TSearchResultsModel, with
        // no proxy model in between.
        const auto* model = static_cast<const TSearchResultsModel*>(index.model());
        const auto kind = model->Kind(index);
        const QRect cell = option.rect;
        painter->save();
        if (kind == TSearchResultsModel::rowBible) {
            // A band from the item colour at luminance 200 down to 240.
            const QColor item = option.palette.color(QPalette::Button);
            // Runs once per cell, so the band across a Bible row is made up of its cells' pieces.
            FillGradientRect(*painter, FromQColor(AtLuminance(item, 200)), FromQColor(AtLuminance(item, 240)), cell,
                             5);
            painter->setPen(Darker(item, 25));
            painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        }
        if (kind == TSearchResultsModel::rowBook && index.column() == 2)
            PaintGraph(*painter, cell, index.data(TSearchResultsModel::GraphRole).toDouble(),
                       model->BookOf(index) <= 39 ? TSearchResultsModel::OldTestamentColor
                                                  : TSearchResultsModel::NewTestamentColor);
        QString text = index.data().toString();
        // Hot row indexes are kept in column 0, and so is the added title. Bible rows are left out
        // because their label already is the title.
        if (index.column() == 0 && kind != TSearchResultsModel::rowBible && FTree->HotRow() == index.siblingAtColumn(0))
            text += QStringLiteral(" (") + model->SetOf(index)->Volume->ShortTitle() + u')';
        if (!text.isEmpty()) {
            // The left margin of 3 is counted again in drawRow, which places the match count right
            // behind the name; change both together.
            const QRect box = cell.adjusted(3, 0, -3, 0);
            const QVariant font = index.data(Qt::FontRole);
            painter->setFont(font.isValid() ? font.value<QFont>() : option.font);
            const QVariant color = index.data(Qt::ForegroundRole);
            // The model gives no colour for Bible rows and for the count of a book row, so those
            // take the palette's text colour.
            painter->setPen(color.isValid() ? color.value<QColor>() : option.palette.color(QPalette::Text));
            const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, box.width());
            painter->drawText(box, int(align), shown);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* model = static_cast<const TSearchResultsModel*>(index.model());
        int height = FTree->BaseRowHeight();
        if (FTree->TextMode() && model->Kind(index) == TSearchResultsModel::rowHit && FTree->RowImage) {
            // The picture is requested just for its height, with the column 0 index and the width
            // drawRow uses. A null picture has height 0 and leaves the base height in force.
            const QImage image = FTree->RowImage(index.siblingAtColumn(0), FTree->TextWidth());
            height = std::max(height, image.height());
        }
        // A Bible row's " - N verses match" runs into the empty cells to
        // its right (the tree draws it): only the name counts.
        const QVariant font = index.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : option.font);
        // Of the 10 extra pixels, 6 are the margins paint leaves at the sides of the text.
        return {metrics.horizontalAdvance(index.data().toString()) + 10, height};
    }

private:
    // The bar: from the cell's left edge, 3 pixels in from top and bottom,
    // as long as the share of the column; outline in the testament colour at
    // luminance 90, inside a band from luminance 230 to 160.
    static void PaintGraph(QPainter& painter, const QRect& cell, double share, const QColor& testament) {
        // A share of 0.4 in a cell 100 wide gives 40 - 1 = 39 pixels. A share of 0 gives -1, and
        // then nothing is drawn.
        const int width = int(std::lround(share * cell.width())) - 1;
        if (width < 1)
            return;
        const QRect bar(cell.left(), cell.top() + 3, width, cell.height() - 6);
        const QColor outline = AtLuminance(testament, 90);
        painter.fillRect(bar, QApplication::palette().color(QPalette::Button));
        painter.setPen(outline);
        // An outline drawn with a pen one pixel wide reaches one pixel past the rectangle's size,
        // hence the - 1 to keep it within the bar.
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
        const QRect inside = bar.adjusted(1, 1, -1, -1);
        // A bar only 1 or 2 pixels wide is all outline and has no inside to fill.
        if (inside.isValid())
            FillGradientRect(painter, FromQColor(AtLuminance(outline, 230)), FromQColor(AtLuminance(outline, 160)),
                             inside, 0);
    }

    TSearchResultsTree* FTree;
};

} // namespace

// A Bible row gets white, as its cells paint their own band over it. Darkening comes last and
// works on the tint: an expanded New Testament book of (255, 233, 233) becomes (235, 213, 213)
// when selected.
QColor SearchRowColor(const TSearchRowPlace& place) {
    const bool old = place.Book <= 39;
    QColor color = Qt::white;
    if (place.Kind == TSearchResultsModel::rowBook && place.Expanded)
        color = old ? QColor(233, 255, 233) : QColor(255, 233, 233);
    else if (place.Kind == TSearchResultsModel::rowHit && place.Row % 2 == 1)
        color = old ? QColor(245, 255, 245) : QColor(255, 249, 249);
    return place.Selected ? Darker(color, 20) : color;
}

TSearchResultsTree::TSearchResultsTree(QWidget* parent) : QTreeView(parent) {
    // ResultsModel and the delegate cast to this type unchecked, so the model must not be swapped
    // for another kind. Model and delegate are children of the tree and are deleted with it.
    setModel(new TSearchResultsModel(this));
    setItemDelegate(new TSearchResultsDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // In text mode hit rows are as high as their pictures, so one height cannot be assumed for
    // all.
    setUniformRowHeights(false);
    // Without tracking, moves would arrive only while a button is held, and the hot row would not
    // follow the pointer.
    setMouseTracking(true);
    setAllColumnsShowFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setMinimumSectionSize(30);
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
}

// Lets the selection change first and then takes out the rows of other levels. With two books
// selected, adding a hit row makes the hit the current row, and both books are deselected.
void TSearchResultsTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    if (FKeepingLevel || !selectionModel())
        return;
    // Rows of one level only: the level of the current row (or of the first
    // row just selected) wins.
    QModelIndex anchor = currentIndex();
    // The current row may be one that was just deselected; a newly selected row then sets the
    // level.
    if (!anchor.isValid() || !selectionModel()->isSelected(anchor))
        anchor = selected.isEmpty() ? anchor : selected.indexes().front();
    if (!anchor.isValid())
        return;
    const int level = ResultsModel()->Kind(anchor);
    QItemSelection other;
    // The rows are gathered first and deselected in a single step, so the selection is not altered
    // while it is being read.
    for (const QModelIndex& row : selectionModel()->selectedRows(0))
        if (ResultsModel()->Kind(row) != level)
            other.select(row, row);
    if (other.isEmpty())
        return;
    // The deselection below calls this method again; the flag ends that inner call after the base
    // class has done its part.
    FKeepingLevel = true;
    selectionModel()->select(other, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    FKeepingLevel = false;
}

TSearchResultsModel* TSearchResultsTree::ResultsModel() const { return static_cast<TSearchResultsModel*>(model()); }

void TSearchResultsTree::SetTextMode(bool on) {
    FTextMode = on;
    RowsChanged();
}

void TSearchResultsTree::RowsChanged() {
    // The delegate's sizes changed: every row is measured again.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// Columns of 100 and 300 give 400, but if column 1 starts at 200 in a viewport 450 wide, only 250
// are visible and the picture gets 250.
int TSearchResultsTree::TextWidth() const {
    return std::min(columnWidth(1) + columnWidth(2), viewport()->width() - columnViewportPosition(1));
}

int TSearchResultsTree::BaseRowHeight() const { return QFontMetrics(font()).boundingRect(u'W').height() + 4; }

void TSearchResultsTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const TSearchResultsModel* results = ResultsModel();
    const auto kind = results->Kind(index);
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    // Spans the whole viewport, so the background also covers the indentation and any space beside
    // the columns.
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    painter->fillRect(row, SearchRowColor({int(kind), results->BookOf(index), index.row(), isExpanded(index), selected}));
    // Selection is shown by the darker background and the blend at the end, so the selected state
    // is cleared in a copy of the option before the base class draws.
    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_Selected;
    QTreeView::drawRow(painter, plain, index);
    if (kind == TSearchResultsModel::rowBible) {
        // The count after the name, over the empty cells.
        const QModelIndex name = index.siblingAtColumn(0);
        const QString more = results->data(name, TSearchResultsModel::StaticTextRole).toString();
        QFont bold = font();
        bold.setBold(true);
        // Starts where the delegate's bold name ends: a cell at 20 with a name 80 wide puts the
        // count at 20 + 3 + 80 = 103. Drawn after the cells, or their band would cover it.
        const int left = visualRect(name).left() + 3 + QFontMetrics(bold).horizontalAdvance(name.data().toString());
        painter->save();
        painter->setPen(palette().color(QPalette::Text));
        painter->drawText(QRect(left, option.rect.top(), viewport()->width() - left, option.rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, more);
        painter->restore();
    }
    // The picture goes over columns 1 and 2, which have no text of their own in a hit row.
    if (FTextMode && kind == TSearchResultsModel::rowHit && RowImage) {
        const int left = columnViewportPosition(1);
        const QImage image = RowImage(index, TextWidth());
        if (!image.isNull())
            painter->drawImage(QPoint(left, option.rect.top()), image);
    }
    // The selection blends over the row.
    if (selected)
        AlphaFillRect(*painter, row,
                      FromQColor(AtLuminance(palette().color(QPalette::Highlight), hasFocus() ? 200 : 215)));
}

void TSearchResultsTree::mouseMoveEvent(QMouseEvent* event) {
    // Reduced to column 0 so that moving along a row does not count as a change; over empty space
    // the index is invalid and no row is hot.
    const QModelIndex hot = indexAt(event->position().toPoint()).siblingAtColumn(0);
    if (hot != FHot) {
        const QModelIndex was = FHot;
        FHot = hot;
        // Both labels change, the old one losing the Bible's title and the new one gaining it, and
        // only those two cells are repainted.
        for (const QModelIndex& changed : {was, hot})
            if (changed.isValid())
                viewport()->update(visualRect(changed));
    }
    QTreeView::mouseMoveEvent(event);
}

void TSearchResultsTree::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // The viewport's width feeds TextWidth, so heights measured from the old pictures no longer
    // fit. Outside text mode row heights do not depend on it.
    if (FTextMode)
        RowsChanged();
}

void TSearchResultsTree::leaveEvent(QEvent* event) {
    // No move event reports the pointer leaving, so without this the last hot row would keep its
    // added title.
    if (FHot.isValid()) {
        const QModelIndex was = FHot;
        FHot = QModelIndex();
        viewport()->update(visualRect(was));
    }
    QTreeView::leaveEvent(event);
}
