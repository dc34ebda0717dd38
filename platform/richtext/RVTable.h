#pragma once
// A table item: rows x columns of cells, each cell a document part of its
// own. A cell absorbed by a merge is absent (nullptr); the merged cell spans
// it. The cell order of a table is row by row, left to right, over the cells
// that exist.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

enum class TRVCellVAlign : std::uint8_t { Default, Top, Center, Bottom };

class TRVTableCell {
public:
    // One empty text item in text style 0, paragraph style 0.
    explicit TRVTableCell(TRVStyle& style);
    // No item at all, for a reader that fills it (its sheet may hold no
    // text style: a cell of a picture alone needs none).
    struct TEmpty {};
    TRVTableCell(TRVStyle& style, TEmpty) : FData(style) {}

    TRVDocument& Data() { return FData; }
    const TRVDocument& Data() const { return FData; }
    int ColSpan() const { return FColSpan; }
    int RowSpan() const { return FRowSpan; }

    TColor Color = clNone;
    int BestWidth = 0;  // pixels; negative: percent of the table width; 0 automatic
    int BestHeight = 0; // pixels; 0 automatic
    TRVCellVAlign VAlign = TRVCellVAlign::Default;
    // The direction the cell's text runs in: 0 across, 90 upwards (turned
    // counter-clockwise), 270 downwards.
    int Rotation = 0;
    // The cell's border: the sides drawn (rvb... bits, RVStyle.h), its width
    // in pixels (-1: the table's CellBorderWidth) and colour (clNone: the
    // table's CellBorderColor).
    std::uint8_t VisibleBorders = rvbAll;
    int BorderWidth = -1;
    TColor BorderColor = clNone;
    // A picture tiled over the cell's background (above its colour), from
    // the cell's top-left corner; none when null. Shown and printed, not
    // written to files.
    QImage BackgroundImage;

private:
    friend class TRVTableItem;
    TRVDocument FData;
    int FColSpan = 1;
    int FRowSpan = 1;
};

// Table options.
enum : std::uint16_t {
    rvtoEditing = 1,
    rvtoRowSizing = 2,
    rvtoColSizing = 4,
    rvtoRowSelect = 8,
    rvtoColSelect = 16,
    rvtoHideGridLines = 32,
};

// The table's own properties, which copies take over in one step.
struct TRVTableProps {
    int BestWidth = 0; // pixels; negative: percent of the view (-100 is 100 %)
    TColor Color = clNone;
    int BorderWidth = 0;
    TColor BorderColor = clWindowText;
    int CellBorderWidth = 0;
    TColor CellBorderColor = clWindowText;
    int VRuleWidth = 0;
    TColor VRuleColor = clWindowText;
    int HRuleWidth = 0;
    TColor HRuleColor = clWindowText;
    int CellHSpacing = 2;
    int CellVSpacing = 2;
    int CellPadding = 1;
    std::uint16_t Options = rvtoEditing | rvtoRowSizing | rvtoColSizing | rvtoRowSelect | rvtoColSelect;
    bool operator==(const TRVTableProps&) const = default;
};

class TRVTableItem final : public TRVItem, public TRVTableProps {
public:
    // rows and cols must be 1 or more (ERangeError otherwise). Without
    // cells every place is empty until SetCell fills the grid.
    TRVTableItem(int rows, int cols, TRVStyle& style, bool withCells = true);
    ~TRVTableItem() override;
    int StyleNo() const override { return rvsTable; }
    std::unique_ptr<TRVItem> Clone() const override;

    int RowCount() const { return int(FRows.size()); }
    int ColCount() const { return FColCount; }
    TRVStyle& Style() const { return *FStyle; }
    // Makes the cells use another sheet (see TRVDocument::AssignStyle).
    void AssignStyle(TRVStyle& style);

    // The cell at (row, col), nullptr when a merge absorbed it; ERangeError
    // outside the table.
    TRVTableCell* Cells(int row, int col) const;
    // The cell that covers (row, col) and where it stands.
    TRVTableCell* CellOwner(int row, int col, int& ownerRow, int& ownerCol) const;

    // Merges the rectangle into its top-left cell: the content of every other
    // non-empty cell in it is appended there and those cells disappear.
    // False (nothing changed) when the rectangle leaves the table, covers one
    // cell only, or cuts through a cell merged before.
    bool MergeCells(int topRow, int leftCol, int colSpan, int rowSpan);

    // Makes a merged cell at (row, col) single again: the places it spanned
    // get empty cells. False (nothing changed) for a cell that is not
    // merged or a place a merge absorbed.
    bool SplitCell(int row, int col);

    // Inserts count empty rows before row index (index RowCount() appends),
    // or columns before column index. A merged cell that spans the place
    // grows over the new places. False (nothing changed) for an index
    // outside 0..RowCount() (ColCount()) or count < 1.
    bool InsertRows(int index, int count);
    bool InsertCols(int index, int count);
    // Deletes count rows (columns) from index on. A merged cell loses the
    // places deleted; one that began in them moves, content and all, to
    // the first place after them that it spans. False (nothing changed)
    // when the range leaves the table or would delete every row (column):
    // a table keeps at least one.
    bool DeleteRows(int index, int count);
    bool DeleteCols(int index, int count);

    // Calls fn for every existing cell in cell order.
    void ForEachCell(const std::function<void(int row, int col, TRVTableCell& cell)>& fn) const;
    // The existing cells in cell order.
    std::vector<TRVTableCell*> CellsInOrder() const;

    // Used by the readers: puts a cell (or nullptr) at a place and sets its
    // spans; the grid must stay consistent (each place covered once).
    void SetCell(int row, int col, std::unique_ptr<TRVTableCell> cell, int colSpan = 1, int rowSpan = 1);

    const TRVTableProps& Props() const { return *this; }
    void SetProps(const TRVTableProps& props) { static_cast<TRVTableProps&>(*this) = props; }

private:
    TRVTableItem(const TRVTableItem& other);
    void CheckPlace(int row, int col) const;
    // A cell with the place and spans it has while the grid is rebuilt.
    struct TPlacedCell {
        int Row, Col, RowSpan, ColSpan;
        std::unique_ptr<TRVTableCell> Cell;
    };
    std::vector<TPlacedCell> TakeCells();
    // A new grid of rows x cols holding the cells; places none of them
    // covers get empty cells.
    void PutCells(int rows, int cols, std::vector<TPlacedCell> cells);
    bool InsertLines(bool rows, int index, int count);
    bool DeleteLines(bool rows, int index, int count);

    TRVStyle* FStyle;
    int FColCount;
    std::vector<std::vector<std::unique_ptr<TRVTableCell>>> FRows;
};
