/*
 * Lays out captions in a grid of equal cells inside a menu and supplies the cells of a colour
 * grid. The viewer widget keeps only the mouse state; for sizes, item lookup, painting and clicks
 * it asks its palette. Adding items leaves the grid's shape alone, so a caller adds them first and
 * then calls ArrangeRows or AutoArrange, which end in Invalidate to drop the cached cell size and
 * resize the viewer. Painting, hovering and clicking share CellIndex, so they agree on which item
 * a cell holds and which cells are hidden.
 */
#include "foundation/ui/MyToolPalette.h"

#include "foundation/base/ovExceptions.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

// The cells of a tool palette inside a menu.
class TMyToolPaletteViewer : public QWidget {
public:
    // Without mouse tracking Qt sends move events only while a button is held, and cells would not
    // light up on hover.
    explicit TMyToolPaletteViewer(TMyToolPalette* palette) : FPalette(palette) { setMouseTracking(true); }

    QSize sizeHint() const override {
        const QSize cell = FPalette->CellSize();
        return {cell.width() * FPalette->ColCount(), cell.height() * FPalette->RowCount()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    QRect CellRect(int col, int row) const {
        const QSize cell = FPalette->CellSize();
        return {col * cell.width(), row * cell.height(), cell.width(), cell.height()};
    }

    QPoint CellAt(QPoint pos) const {
        const QSize cell = FPalette->CellSize();
        // An empty cell size would divide by zero. Negative positions need their own test because
        // -3 / 20 is 0, which would count as the first cell. Positions past the grid go through
        // and are refused by CellIndex.
        if (cell.isEmpty() || pos.x() < 0 || pos.y() < 0)
            return {-1, -1};
        return {pos.x() / cell.width(), pos.y() / cell.height()};
    }

    int IndexAt(QPoint pos) const {
        const QPoint cell = CellAt(pos);
        return FPalette->CellIndex(cell.x(), cell.y());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int col = 0; col < FPalette->ColCount(); ++col) {
            for (int row = 0; row < FPalette->RowCount(); ++row) {
                const int index = FPalette->CellIndex(col, row);
                if (index < 0)
                    continue;
                TPaletteItemInfo info;
                info.Hot = index == FHot;
                // A pressed cell looks pushed only while the pointer is on it; dragging off drops
                // the look and dragging back restores it.
                info.Pushed = info.Hot && index == FPressed;
                FPalette->PaintCell(p, CellRect(col, row), col, row, info);
            }
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const int index = IndexAt(event->position().toPoint());
        if (index != FHot) {
            FHot = index;
            update();
        }
    }

    void leaveEvent(QEvent*) override {
        FHot = -1;
        update();
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            FPressed = IndexAt(event->position().toPoint());
            update();
        }
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint cell = CellAt(event->position().toPoint());
        // A press on a hidden cell stores -1, which would equal the -1 of a release on another
        // hidden cell, hence the test for >= 0.
        const bool same = FPressed >= 0 && FPalette->CellIndex(cell.x(), cell.y()) == FPressed;
        // Cleared before the click goes out, so a repaint during the click handler shows no pushed
        // cell.
        FPressed = -1;
        update();
        if (same)
            FPalette->ClickCell(cell.x(), cell.y());
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange)
            FPalette->Invalidate();
        QWidget::changeEvent(event);
    }

private:
    TMyToolPalette* FPalette;
    // Both are item indices, not cell positions; -1 means no item.
    int FHot = -1;
    int FPressed = -1;
};

TMyToolPalette::TMyToolPalette(QObject* parent) : QWidgetAction(parent) {
    setDefaultWidget(new TMyToolPaletteViewer(this));
}

TMyToolPalette::~TMyToolPalette() = default;

void TMyToolPalette::AddItem(const QString& caption, TObject* object, int value) {
    const int index = FItems.AddObject(caption, object);
    // The value goes in at the index the list reports, which keeps FValues parallel to FItems.
    FValues.insert(FValues.begin() + index, value);
    // Measured once, when the grid is arranged or shown: measuring here
    // would measure every caption again for each one added.
    FCellSizeValid = false;
}

int TMyToolPalette::ItemValue(int index) const {
    return index >= 0 && size_t(index) < FValues.size() ? FValues[size_t(index)] : -1;
}

void TMyToolPalette::ClearItems() {
    FItems.Clear();
    FValues.clear();
    // Without items the old row and column counts stay, but CellIndex hides every cell and
    // CellSize is 0 by 0.
    AutoArrange();
}

void TMyToolPalette::SetGrid(int rowCount, int colCount) {
    // Checked before either count is stored, so a throw leaves the grid as it was.
    if (rowCount < 1 || rowCount > 100 || colCount < 1 || colCount > 100)
        throw ERangeError();
    FRowCount = rowCount;
    FColCount = colCount;
    Invalidate();
}

void TMyToolPalette::ArrangeRows(int rowCount) {
    const int count = GetItemCount();
    if (count == 0 || rowCount < 1)
        throw ERangeError();
    // 10 items with rowCount 4 give 4 rows and 9 / 4 + 1 = 3 columns; 3 items with rowCount 5 give
    // 3 rows and 2 / 5 + 1 = 1 column.
    SetGrid(std::min(count, rowCount), (count - 1) / rowCount + 1);
}

void TMyToolPalette::AutoArrange() {
    FCellSizeValid = false;
    const int n = GetItemCount();
    if (n <= 0) {
        Invalidate();
        return;
    }
    int a = int(std::ceil(std::sqrt(double(n))));
    // The two loops correct any rounding in the square root, so that a is the smallest whole
    // number whose square reaches n.
    while (a * a < n)
        ++a;
    while (a > 1 && (a - 1) * (a - 1) >= n)
        --a;
    // For 10 items a is 4 and b is 2, so the default minimum of 3 columns wins, with 4 rows. For
    // 100 items a is 10 and b is 5, giving 5 columns and 20 rows. As b stays below a, cols is at
    // least 1 whatever the minimum, and the division below holds.
    const int b = int(a * 0.58);
    const int cols = std::max(a - b, FMinColumnCount);
    SetGrid(n / cols + (n % cols != 0 ? 1 : 0), cols);
}

int TMyToolPalette::CellIndex(int col, int row) const {
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        return -1;
    // With 4 rows and 3 columns filled top to bottom, column 2, row 1 is item 2 * 4 + 1 = 9; with
    // 10 items the two cells below it are hidden.
    const int index = FTopToBottom ? col * FRowCount + row : row * FColCount + col;
    return index < GetItemCount() ? index : -1;
}

QSize TMyToolPalette::ImageSize() const {
    // The first image sets the size for all. In device-independent pixels a 32-pixel image at
    // ratio 2 counts as 16.
    return FImages.isEmpty() ? QSize() : FImages.first().deviceIndependentSize().toSize();
}

QSize TMyToolPalette::CellSize() const {
    if (FCellSizeValid)
        return FCellSize;
    FCellSizeValid = true;
    FCellSize = QSize(0, 0);
    if (GetItemCount() == 0)
        return FCellSize;
    QFont font = defaultWidget() ? defaultWidget()->font() : QFont();
    if (FCalcTextAsBold)
        font.setBold(true);
    const QFontMetricsF metrics(font);
    qreal widestF = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        widestF = std::max(widestF, metrics.horizontalAdvance(FItems[i]));
    const int widest = int(std::ceil(widestF)); // whole pixels, never short of the text
    const int tallest = int(std::ceil(metrics.height()));
    // With the default limits a caption 40.3 wide counts as 41 and gives 49 with the margin. The
    // limits cover the text alone: a 16-pixel image then adds 20, even beyond FMaxCellWidth.
    int w = std::min(std::max(widest, FMinCellWidth) + FMarginWidth, FMaxCellWidth);
    int h = std::min(std::max(tallest, FMinCellHeight) + FMarginHeight, FMaxCellHeight);
    if (!FImages.isEmpty()) {
        w += ImageSize().width() + 4;
        h = std::max(h, ImageSize().height());
    }
    FCellSize = QSize(w, h);
    return FCellSize;
}

void TMyToolPalette::Invalidate() {
    FCellSizeValid = false;
    // The flag must be cleared first, since adjustSize asks for the size hint, which reads
    // CellSize.
    if (QWidget* viewer = defaultWidget()) {
        viewer->updateGeometry();
        viewer->adjustSize();
        viewer->update();
    }
}

void TMyToolPalette::SetAlignment(Qt::Alignment alignment) {
    FAlignment = alignment;
    if (QWidget* viewer = defaultWidget())
        viewer->update();
}

// The sizes, margins and arrangement lay the grid out again.
void TMyToolPalette::SetMaxCellWidth(int value) {
    FMaxCellWidth = value;
    // AutoArrange picks the rows and columns afresh, so a layout made by ArrangeRows has to be
    // requested again after this and the similar setters.
    AutoArrange();
}

void TMyToolPalette::SetMaxCellHeight(int value) {
    FMaxCellHeight = value;
    AutoArrange();
}

void TMyToolPalette::SetMinCellWidth(int value) {
    FMinCellWidth = value;
    AutoArrange();
}

void TMyToolPalette::SetMinCellHeight(int value) {
    FMinCellHeight = value;
    AutoArrange();
}

void TMyToolPalette::SetMinColumnCount(int value) {
    FMinColumnCount = value;
    AutoArrange();
}

void TMyToolPalette::SetMarginWidth(int value) {
    FMarginWidth = value;
    AutoArrange();
}

void TMyToolPalette::SetMarginHeight(int value) {
    FMarginHeight = value;
    AutoArrange();
}

void TMyToolPalette::SetTopToBottom(bool value) {
    FTopToBottom = value;
    AutoArrange();
}

void TMyToolPalette::SetCalcTextAsBold(bool value) {
    FCalcTextAsBold = value;
    Invalidate(); // the measure changes with it
}

void TMyToolPalette::SetImages(const QList<QPixmap>& images) {
    FImages = images;
    Invalidate();
}

void TMyToolPalette::ClickCell(int col, int row) {
    const int index = CellIndex(col, row);
    if (index < 0)
        return;
    CloseEnclosingMenus(defaultWidget());
    if (OnItemClick)
        OnItemClick(*this, FItems[index], FItems.Objects(index), index);
}

void TMyToolPalette::PaintCell(QPainter& painter, const QRect& rect, int col, int row, TPaletteItemInfo info) {
    const int index = CellIndex(col, row);
    if (index < 0)
        return;
    QWidget* viewer = defaultWidget();
    const QPalette& colors = viewer->palette();
    // The handler gets this cell's own copy of the state by reference: clearing Hot or Enabled
    // here suppresses the highlight, which is otherwise painted over what the handler drew.
    if (OnDrawCell)
        OnDrawCell(*this, painter, rect, col, row, info);
    if (info.Enabled && (info.Hot || info.Pushed || info.Selected)) {
        const QColor highlight = colors.color(QPalette::Highlight);
        painter.fillRect(rect, info.Pushed ? highlight.darker(120) : highlight);
    }

    bool selected = info.Selected, hot = info.Hot, enabled = true, pushed = false;
    // The background is already filled, so the answers affect only the text colour.
    if (OnGetItemState)
        OnGetItemState(*this, index, selected, hot, enabled, pushed);
    painter.save();
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    painter.setPen(colors.color(group, hot || pushed || selected ? QPalette::HighlightedText : QPalette::WindowText));
    painter.setFont(viewer->font());
    // Called after the pen and font are set, so the handler can replace either; the eliding below
    // measures with the font it leaves.
    if (OnPaintText)
        OnPaintText(*this, index, painter);

    // An odd margin puts the extra pixel on the right: 7 becomes 3 and 4.
    QRect textRect = rect.adjusted(FMarginWidth / 2, 0, -(FMarginWidth - FMarginWidth / 2), 0);
    if (!FImages.isEmpty()) {
        const int value = ItemValue(index);
        if (value >= 0 && value < FImages.size())
            painter.drawPixmap(rect.topLeft(), FImages[value]);
        // The text moves over even for an item without an image, so that all captions line up.
        textRect.setLeft(textRect.left() + ImageSize().width() + 4);
    }
    const QString text =
        QFontMetrics(painter.font()).elidedText(FItems[index], Qt::ElideRight, std::max(0, textRect.width()));
    painter.drawText(textRect, int(FAlignment | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip), text);
    painter.restore(); // the font style goes back to normal for the next cell
}

TMyColorSet::TMyColorSet(QObject* parent) : TCustomColorSet(parent, 8, 2) {}

TMyColorSet* TMyColorSet::CreateWithColors(QObject* parent, const QString& colors) {
    auto* set = new TMyColorSet(parent);
    set->FHasList = true;
    // Splitting an empty string would yield one empty part and so one cell without colour.
    if (!colors.trimmed().isEmpty()) {
        for (const QString& part : colors.split(u',')) {
            bool ok = false;
            const int value = part.trimmed().toInt(&ok);
            set->FColors.append(ok ? TColor(value) : clNone);
        }
    }
    // 9 colours give 8 / 8 + 1 = 2 rows. An empty list gives -1 / 8 + 1 = 1 row, as the division
    // rounds toward zero, and its cells are all white.
    set->SetGridSize(8, (int(set->FColors.size()) - 1) / 8 + 1);
    return set;
}

namespace {

// Each name is both shown to the user and looked up by NamedColor, so changing one also changes
// the lookup.
constexpr const char* HighlightColors[2][8] = {
    {"Rose", "Tan", "Light Yellow", "Light Green", "Pink", "Gold", "Yellow", "Bright Green"},
    {"Turquoise", "Sky Blue", "Plum", "Gray-25%", "Light Turquoise", "Pale Blue", "Lavender", "Light gray"},
};

} // namespace

void TMyColorSet::GetCellInfo(int col, int row, TColor& color, QString& name) const {
    color = clNone;
    name.clear();
    // A column of 8 would otherwise run on into the next row: row 0, column 8 has the same index
    // as row 1, column 0.
    if (col < 0 || col >= 8 || row < 0)
        return;
    if (FHasList) {
        const int index = row * 8 + col;
        if (index < FColors.size()) {
            color = FColors[index];
            name = QStringLiteral("Custom");
        } else {
            color = RGB(255, 255, 255);
            name = QStringLiteral("White");
        }
        return;
    }
    if (row < 2) {
        name = QLatin1String(HighlightColors[row][col]);
        color = NamedColor(HighlightColors[row][col]);
    }
}
