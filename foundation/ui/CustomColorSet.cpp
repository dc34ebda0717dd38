/*
 * Shows a grid of colours inside a menu and reports the one the user picks. The action holds the
 * grid size and the current colour; its view keeps only the cell under the mouse and asks
 * GetCellInfo for colours and names when it paints or shows a hint. A left-button release goes
 * through PickCell, which stores the colour, closes the menus and then calls OnChange.
 * TColorPalette fills its cells from a fixed table that NamedColor searches by name.
 */
#include "foundation/ui/CustomColorSet.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ui/HintPause.h"
#include "foundation/ui/SystemColors.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>
#include <iterator>

namespace {

constexpr int CellSize = 18;
constexpr int Margin = 3;

// The cells of a colour set inside a menu.
class TColorSetView : public QWidget {
public:
    TColorSetView(TCustomColorSet* set, QWidget* parent) : QWidget(parent), FSet(set) {
        setMouseTracking(true);
    }

    QSize sizeHint() const override {
        return {2 * Margin + FSet->ColCount() * CellSize, 2 * Margin + FSet->RowCount() * CellSize};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QRect CellRect(int col, int row) const {
        return {Margin + col * CellSize, Margin + row * CellSize, CellSize, CellSize};
    }

    // The cell under the point, as column and row; (-1, -1) outside.
    QPoint CellAt(QPoint pos) const {
        const int col = (pos.x() - Margin) / CellSize, row = (pos.y() - Margin) / CellSize;
        // Division rounds toward zero, so x = 1 gives column (1 - 3) / 18 = 0; the near margin
        // must be tested on the point itself. On the far side x = 147 gives column 8, which a grid
        // of 8 columns rejects.
        if (pos.x() < Margin || pos.y() < Margin || col >= FSet->ColCount() || row >= FSet->RowCount())
            return {-1, -1};
        return {col, row};
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int row = 0; row < FSet->RowCount(); ++row) {
            for (int col = 0; col < FSet->ColCount(); ++col) {
                TColor color = clNone;
                QString name;
                FSet->GetCellInfo(col, row, color, name);
                if (color == clNone)
                    continue;
                const QRect cell = CellRect(col, row);
                const bool hot = FHot == QPoint(col, row);
                const bool selected = color == FSet->Color();
                if (hot || selected) {
                    p.setPen(palette().color(QPalette::Highlight));
                    p.setBrush(hot ? palette().color(QPalette::Highlight).lighter(160) : Qt::NoBrush);
                    // drawRect with a one-pixel pen covers one pixel more than the rectangle's
                    // width and height, hence the -1 here. The swatch below covers pixels 3 to 14
                    // of the cell's 0 to 17, leaving three free on each side.
                    p.drawRect(cell.adjusted(0, 0, -1, -1));
                }
                p.setPen(palette().color(QPalette::Dark));
                p.setBrush(ToQColor(color));
                p.drawRect(cell.adjusted(3, 3, -4, -4));
            }
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint cell = CellAt(event->position().toPoint());
        if (cell != FHot) {
            FHot = cell;
            update();
        }
    }

    void leaveEvent(QEvent*) override {
        FHot = {-1, -1};
        update();
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept(); // keeps the menu open until the button is released
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint cell = CellAt(event->position().toPoint());
        // The cell under the release counts, wherever the button went down.
        if (event->button() == Qt::LeftButton && cell.x() >= 0)
            FSet->PickCell(cell.x(), cell.y());
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QPoint cell = CellAt(help->pos());
            TColor color = clNone;
            QString name;
            if (cell.x() >= 0)
                FSet->GetCellInfo(cell.x(), cell.y(), color, name);
            if (color != clNone && !name.isEmpty())
                ShowHint(help->globalPos(), name, this, CellRect(cell.x(), cell.y()));
            else
                QToolTip::hideText();
            // Handled even without a hint, so the base class does not show a tooltip of its own.
            return true;
        }
        return QWidget::event(event);
    }

private:
    TCustomColorSet* FSet;
    QPoint FHot{-1, -1};
};

struct TNamedColor {
    const char* Name;
    int R, G, B;
};

// The colour button's palette, 8 a row, then the colours only the highlight
// colours have.
constexpr int PaletteColumns = 8;
constexpr int PaletteRows = 5;
// Order matters: a palette cell is the entry row x 8 + col, so an insertion among the first 40
// shifts the cells after it. Entries from 40 on are reachable by name only.
constexpr TNamedColor NamedColors[] = {
    {"Black", 0, 0, 0}, {"Brown", 153, 51, 0}, {"Olive Green", 51, 51, 0}, {"Dark Green", 0, 51, 0},
    {"Dark Teal", 0, 51, 102}, {"Dark Blue", 0, 0, 128}, {"Indigo", 51, 51, 153}, {"Gray-80%", 51, 51, 51},
    {"Dark Red", 128, 0, 0}, {"Orange", 255, 102, 0}, {"Dark Yellow", 128, 128, 0}, {"Green", 0, 128, 0},
    {"Teal", 0, 128, 128}, {"Blue", 0, 0, 255}, {"Blue-Gray", 102, 102, 153}, {"Gray-50%", 128, 128, 128},
    {"Red", 255, 0, 0}, {"Light Orange", 255, 153, 0}, {"Lime", 153, 204, 0}, {"Sea Green", 51, 153, 102},
    {"Aqua", 51, 204, 204}, {"Light Blue", 51, 102, 255}, {"Violet", 128, 0, 128}, {"Gray-40%", 150, 150, 150},
    {"Pink", 255, 0, 255}, {"Gold", 255, 204, 0}, {"Yellow", 255, 255, 0}, {"Bright Green", 0, 255, 0},
    {"Turquoise", 0, 255, 255}, {"Sky Blue", 0, 204, 255}, {"Plum", 153, 51, 102}, {"Gray-25%", 192, 192, 192},
    {"Rose", 255, 153, 204}, {"Tan", 255, 204, 153}, {"Light Yellow", 255, 255, 153},
    {"Light Green", 204, 255, 204}, {"Light Turquoise", 204, 255, 255}, {"Pale Blue", 153, 204, 255},
    {"Lavender", 204, 153, 255}, {"White", 255, 255, 255},
    {"Light gray", 239, 239, 239},
};
static_assert(std::size(NamedColors) > PaletteColumns * PaletteRows);

} // namespace

TCustomColorSet::TCustomColorSet(QObject* parent, int colCount, int rowCount)
    : QWidgetAction(parent), FColCount(colCount), FRowCount(rowCount) {
    // The view only stores the pointer here; GetCellInfo must not be needed before the derived
    // object is complete.
    setDefaultWidget(new TColorSetView(this, nullptr));
}

void TCustomColorSet::SetGridSize(int colCount, int rowCount) {
    FColCount = colCount;
    FRowCount = rowCount;
    if (QWidget* view = defaultWidget()) {
        view->updateGeometry();
        view->update();
    }
}

void TCustomColorSet::SetColor(TColor color) {
    // Does not call OnChange; only a pick does. A colour found in no cell leaves none marked.
    FColor = color;
    if (QWidget* view = defaultWidget())
        view->update();
}

void TCustomColorSet::PickCell(int col, int row) {
    if (col < 0 || col >= FColCount || row < 0 || row >= FRowCount)
        throw ERangeError();
    TColor color = clNone;
    QString name;
    GetCellInfo(col, row, color, name);
    if (color == clNone)
        return;
    // The handler runs last, when the new colour is stored and the menus are hidden. It runs even
    // if the same colour is picked again.
    SetColor(color);
    CloseEnclosingMenus(defaultWidget());
    if (OnChange)
        OnChange(*this);
}

TColorPalette::TColorPalette(QObject* parent) : TCustomColorSet(parent, PaletteColumns, PaletteRows) {}

void TColorPalette::GetCellInfo(int col, int row, TColor& color, QString& name) const {
    color = clNone;
    name.clear();
    if (col < 0 || col >= PaletteColumns || row < 0 || row >= PaletteRows)
        return;
    // Column 2 of row 1 is entry 10, Dark Yellow.
    const TNamedColor& c = NamedColors[row * PaletteColumns + col];
    color = RGB(c.R, c.G, c.B);
    name = QLatin1String(c.Name);
}

TColor NamedColor(std::string_view name) {
    // The comparison is exact, including case: "Light gray" is found, "Light Gray" is not.
    for (const TNamedColor& c : NamedColors)
        if (name == c.Name)
            return RGB(c.R, c.G, c.B);
    return clNone;
}

void CloseEnclosingMenus(QWidget* widget) {
    // Walks the whole parent chain without stopping at the first menu, so a menu that is a parent
    // of another closes too. A null widget does nothing.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* menu = qobject_cast<QMenu*>(w))
            menu->hide();
}
