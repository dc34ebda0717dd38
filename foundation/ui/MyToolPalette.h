#pragma once
// A grid of text cells inside a popup menu (the chapter or verse numbers of
// a book, references found in a text) and a colour grid of 8 columns.
//
// TMyToolPalette sizes its cells to the longest caption within limits,
// arranges a near-square grid filled column by column (or row by row), and
// reports the clicked caption, its object and its index. TMyColorSet shows
// the 16 highlight colours, or a caller's list of colours.

#include "foundation/text/TTntStringList.h"
#include "foundation/ui/CustomColorSet.h"

#include <QList>
#include <QPixmap>
#include <QSize>
#include <QWidgetAction>
#include <functional>
#include <vector>

class QPainter;
class TMyToolPalette;

// A cell's state as the cell painting sees it.
struct TPaletteItemInfo {
    bool Enabled = true;
    bool Selected = false;
    bool Hot = false;
    bool Pushed = false;
};

using TOnItemClickEvent =
    std::function<void(TMyToolPalette& sender, const QString& name, TObject* object, int index)>;
using TOnGetItemStateEvent = std::function<void(TMyToolPalette& sender, int item, bool& selected, bool& hot,
                                                bool& enabled, bool& pushed)>;
using TOnPaintTextEvent = std::function<void(TMyToolPalette& sender, int item, QPainter& canvas)>;
using TOnDrawCellEvent = std::function<void(TMyToolPalette& sender, QPainter& canvas, const QRect& cellRect,
                                            int col, int row, TPaletteItemInfo& itemInfo)>;

class TMyToolPalette : public QWidgetAction {
    Q_OBJECT
public:
    explicit TMyToolPalette(QObject* parent);
    ~TMyToolPalette() override;

    // Appends a caption with its object (not owned) and value (its image
    // index, -1 for none). Does not arrange the grid again.
    void AddItem(const QString& caption, TObject* object = nullptr, int value = -1);
    int GetItemCount() const { return FItems.Count(); }
    const TTntStringList& Items() const { return FItems; }
    int ItemValue(int index) const;
    // Removes all items and values and arranges the grid again.
    void ClearItems();
    // rows := min(item count, rowCount), columns := enough for the rest.
    // Throws ERangeError on an empty palette or when a count falls outside
    // 1..100.
    void ArrangeRows(int rowCount);
    // The near-square arrangement: a := ceil(sqrt n), b := trunc(0.58 a),
    // columns := max(a - b, MinColumnCount). Nothing happens without items.
    void AutoArrange();

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    // The item index of a cell; -1 for a hidden cell (no item).
    int CellIndex(int col, int row) const;
    // Cell size from the captions (0 by 0 without items), computed once
    // until a size, a margin, the items or the font change.
    QSize CellSize() const;

    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment alignment);
    int MaxCellWidth() const { return FMaxCellWidth; }
    void SetMaxCellWidth(int value);
    int MaxCellHeight() const { return FMaxCellHeight; }
    void SetMaxCellHeight(int value);
    int MinCellWidth() const { return FMinCellWidth; }
    void SetMinCellWidth(int value);
    int MinCellHeight() const { return FMinCellHeight; }
    void SetMinCellHeight(int value);
    int MinColumnCount() const { return FMinColumnCount; }
    void SetMinColumnCount(int value);
    int MarginWidth() const { return FMarginWidth; }
    void SetMarginWidth(int value);
    int MarginHeight() const { return FMarginHeight; }
    void SetMarginHeight(int value);
    bool TopToBottom() const { return FTopToBottom; }
    void SetTopToBottom(bool value);
    bool CalcTextAsBold() const { return FCalcTextAsBold; }
    void SetCalcTextAsBold(bool value);
    // Images drawn at each cell's top-left corner by the item's value.
    void SetImages(const QList<QPixmap>& images);

    TOnItemClickEvent OnItemClick;
    TOnGetItemStateEvent OnGetItemState;
    TOnPaintTextEvent OnPaintText;
    TOnDrawCellEvent OnDrawCell;

    // A click on the cell, as the mouse gives it: the menu closes and
    // OnItemClick hears of it. Hidden cells do nothing.
    void ClickCell(int col, int row);

private:
    friend class TMyToolPaletteViewer;
    void PaintCell(QPainter& painter, const QRect& rect, int col, int row, TPaletteItemInfo info);
    void SetGrid(int rowCount, int colCount);
    void Invalidate();
    QSize ImageSize() const;

    TTntStringList FItems;
    std::vector<int> FValues; // beside FItems, one per item
    QList<QPixmap> FImages;
    int FColCount = 1;
    int FRowCount = 1;
    mutable QSize FCellSize;
    mutable bool FCellSizeValid = false;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    int FMaxCellWidth = 200;
    int FMaxCellHeight = 30;
    int FMinCellWidth = 5;
    int FMinCellHeight = 12;
    int FMinColumnCount = 3;
    int FMarginWidth = 8;
    int FMarginHeight = 2;
    bool FTopToBottom = true;
    bool FCalcTextAsBold = false;
};

// 8 columns of colours: the 16 highlight colours in 2 rows, or the caller's
// list.
class TMyColorSet : public TCustomColorSet {
    Q_OBJECT
public:
    explicit TMyColorSet(QObject* parent);
    // The comma-separated decimal colour values become the cells, in rows of
    // 8; cells past the list are white. A value that is no number leaves its
    // cell without colour.
    static TMyColorSet* CreateWithColors(QObject* parent, const QString& colors);

    void GetCellInfo(int col, int row, TColor& color, QString& name) const override;

private:
    QList<TColor> FColors;
    bool FHasList = false;
};
