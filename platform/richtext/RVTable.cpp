/*
 * Keeps the cell grid of a table consistent while cells are merged, split, inserted and deleted. A
 * place in the grid holds either a cell that owns its content or null where a spanning cell covers
 * it; the spans are stored in the covering cell. Merging works on the grid in place, after the
 * whole rectangle has been checked. Splitting and inserting or deleting lines take the cells out
 * as a list with their places and spans, adjust that list and rebuild the grid from it.
 */
#include "platform/richtext/RVTable.h"

#include "foundation/base/ovExceptions.h"

#include <algorithm>

namespace {

// Checkpoints and item tags count as content: a part holding one empty text with a checkpoint is
// not empty, so a merge carries it over instead of dropping it.
bool IsEmptyPart(const TRVDocument& part) {
    if (part.IsEmpty())
        return !part.TrailingCheckpoint();
    return part.ItemCount() == 1 && part.GetItem(0).IsText() && part.GetItemText(0).isEmpty()
           && !part.GetCheckpoint(0) && !part.TrailingCheckpoint() && part.GetItemTag(0).empty();
}

} // namespace

TRVTableCell::TRVTableCell(TRVStyle& style) : FData(style) { FData.AddNL(QString(), 0, 0); }

TRVTableItem::TRVTableItem(int rows, int cols, TRVStyle& style, bool withCells) : FStyle(&style), FColCount(cols) {
    // Checked before the resize, because a negative count cast to size_t would ask for an enormous
    // grid.
    if (rows < 1 || cols < 1)
        throw ERangeError(QStringLiteral("A table needs at least one row and one column (%1 x %2)").arg(rows).arg(cols));
    FRows.resize(size_t(rows));
    for (auto& row : FRows) {
        row.resize(size_t(cols));
        if (withCells)
            for (auto& cell : row)
                cell = std::make_unique<TRVTableCell>(style);
    }
}

TRVTableItem::TRVTableItem(const TRVTableItem& other)
    : TRVItem(other),
      TRVTableProps(other),
      FStyle(other.FStyle),
      FColCount(other.FColCount) {
    FRows.resize(other.FRows.size());
    for (size_t r = 0; r < FRows.size(); ++r) {
        for (const auto& source : other.FRows[r]) {
            // Absorbed places stay null in the copy; the spans copied below keep them covered.
            if (!source) {
                FRows[r].push_back(nullptr);
                continue;
            }
            auto cell = std::make_unique<TRVTableCell>(*FStyle);
            // A new cell starts with one empty text item, which would otherwise stand ahead of the
            // copied items.
            cell->FData.Clear();
            cell->FData.AppendCopy(source->FData);
            if (auto* cp = source->FData.TrailingCheckpoint())
                cell->FData.SetTrailingCheckpoint(*cp);
            cell->Color = source->Color;
            cell->BestWidth = source->BestWidth;
            cell->BestHeight = source->BestHeight;
            cell->VAlign = source->VAlign;
            cell->Rotation = source->Rotation;
            cell->VisibleBorders = source->VisibleBorders;
            cell->BorderWidth = source->BorderWidth;
            cell->BorderColor = source->BorderColor;
            cell->BackgroundImage = source->BackgroundImage;
            cell->FColSpan = source->FColSpan;
            cell->FRowSpan = source->FRowSpan;
            FRows[r].push_back(std::move(cell));
        }
    }
}

TRVTableItem::~TRVTableItem() = default;

std::unique_ptr<TRVItem> TRVTableItem::Clone() const {
    return std::unique_ptr<TRVItem>(new TRVTableItem(*this));
}

void TRVTableItem::AssignStyle(TRVStyle& style) {
    // Kept for later as well: PutCells makes its new empty cells with this sheet.
    FStyle = &style;
    ForEachCell([&](int, int, TRVTableCell& cell) { cell.FData.AssignStyle(style); });
}

void TRVTableItem::CheckPlace(int row, int col) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= FColCount)
        throw ERangeError(QStringLiteral("Cell (%1, %2) outside the table of %3 x %4")
                              .arg(row)
                              .arg(col)
                              .arg(RowCount())
                              .arg(FColCount));
}

TRVTableCell* TRVTableItem::Cells(int row, int col) const {
    CheckPlace(row, col);
    return FRows[size_t(row)][size_t(col)].get();
}

// Searches from the place upwards and to the left for a cell whose spans reach it. With a 2 x 2
// cell at (0, 0), a query for (1, 1) passes the null places (1, 1), (1, 0) and (0, 1), then
// accepts (0, 0) because 0 + 2 > 1 both ways. Without an owner both out parameters become -1.
TRVTableCell* TRVTableItem::CellOwner(int row, int col, int& ownerRow, int& ownerCol) const {
    CheckPlace(row, col);
    for (int r = row; r >= 0; --r)
        for (int c = col; c >= 0; --c) {
            TRVTableCell* cell = FRows[size_t(r)][size_t(c)].get();
            if (cell && r + cell->FRowSpan > row && c + cell->FColSpan > col) {
                ownerRow = r;
                ownerCol = c;
                return cell;
            }
        }
    ownerRow = ownerCol = -1;
    return nullptr;
}

bool TRVTableItem::MergeCells(int topRow, int leftCol, int colSpan, int rowSpan) {
    if (topRow < 0 || leftCol < 0 || colSpan < 1 || rowSpan < 1 || topRow + rowSpan > RowCount()
        || leftCol + colSpan > FColCount || colSpan * rowSpan == 1)
        return false;
    TRVTableCell* target = FRows[size_t(topRow)][size_t(leftCol)].get();
    if (!target)
        return false;
    // This pass changes nothing, so a refusal leaves the table intact. Every place must belong to
    // a cell lying wholly inside the rectangle: for columns 0 and 1, a cell at column 1 spanning
    // two columns ends at 3 > 2 and the merge is refused.
    for (int r = topRow; r < topRow + rowSpan; ++r)
        for (int c = leftCol; c < leftCol + colSpan; ++c) {
            int ownerRow = 0, ownerCol = 0;
            TRVTableCell* owner = CellOwner(r, c, ownerRow, ownerCol);
            if (!owner || ownerRow < topRow || ownerCol < leftCol || ownerRow + owner->FRowSpan > topRow + rowSpan
                || ownerCol + owner->FColSpan > leftCol + colSpan)
                return false;
        }
    bool targetEmpty = IsEmptyPart(target->FData);
    for (int r = topRow; r < topRow + rowSpan; ++r)
        for (int c = leftCol; c < leftCol + colSpan; ++c) {
            auto& slot = FRows[size_t(r)][size_t(c)];
            if (!slot || slot.get() == target)
                continue;
            TRVDocument& source = slot->FData;
            if (!IsEmptyPart(source)) {
                // The target's lone empty text is removed once, before the first real content
                // arrives, so that the merged cell does not begin with an empty item.
                if (targetEmpty) {
                    target->FData.Clear();
                    targetEmpty = false;
                }
                source.MoveItemsTo(target->FData);
                if (auto* cp = source.TrailingCheckpoint())
                    target->FData.AddNamedCheckpoint(cp->Name, cp->Tag, cp->RaiseEvent);
            }
            // Destroys the absorbed cell, even an empty one, so pointers to it taken earlier
            // dangle.
            slot.reset();
        }
    target->FColSpan = colSpan;
    target->FRowSpan = rowSpan;
    return true;
}

// Leaves FRows empty, so RowCount() is 0 until PutCells runs; callers read the counts they need
// beforehand. FColCount stays as it was.
std::vector<TRVTableItem::TPlacedCell> TRVTableItem::TakeCells() {
    std::vector<TPlacedCell> cells;
    for (size_t r = 0; r < FRows.size(); ++r)
        for (size_t c = 0; c < FRows[r].size(); ++c)
            if (auto& cell = FRows[r][c]) {
                const int rowSpan = cell->FRowSpan, colSpan = cell->FColSpan;
                cells.push_back({int(r), int(c), rowSpan, colSpan, std::move(cell)});
            }
    FRows.clear();
    return cells;
}

// Each cell's place and spans must lie inside rows x cols and must not overlap another's; the
// indexing below does not check this.
void TRVTableItem::PutCells(int rows, int cols, std::vector<TPlacedCell> cells) {
    FColCount = cols;
    FRows.clear();
    FRows.resize(size_t(rows));
    for (auto& row : FRows)
        row.resize(size_t(cols));
    // One flag per place, row by row: with 3 columns, place (1, 2) is flag 1 * 3 + 2 = 5. It tells
    // places under a span, which must stay null, from gaps that need a new cell.
    std::vector<bool> covered(size_t(rows) * size_t(cols), false);
    for (TPlacedCell& placed : cells) {
        placed.Cell->FRowSpan = placed.RowSpan;
        placed.Cell->FColSpan = placed.ColSpan;
        for (int r = placed.Row; r < placed.Row + placed.RowSpan; ++r)
            for (int c = placed.Col; c < placed.Col + placed.ColSpan; ++c)
                covered[size_t(r) * size_t(cols) + size_t(c)] = true;
        FRows[size_t(placed.Row)][size_t(placed.Col)] = std::move(placed.Cell);
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (!covered[size_t(r) * size_t(cols) + size_t(c)])
                FRows[size_t(r)][size_t(c)] = std::make_unique<TRVTableCell>(*FStyle);
}

bool TRVTableItem::SplitCell(int row, int col) {
    TRVTableCell* cell = Cells(row, col);
    if (!cell || (cell->FRowSpan == 1 && cell->FColSpan == 1))
        return false;
    const int rows = RowCount();
    std::vector<TPlacedCell> cells = TakeCells();
    // Only the spans shrink; the content stays in the top-left place, and PutCells fills the
    // uncovered places with empty cells.
    for (TPlacedCell& placed : cells)
        if (placed.Row == row && placed.Col == col)
            placed.RowSpan = placed.ColSpan = 1;
    PutCells(rows, FColCount, std::move(cells));
    return true;
}

bool TRVTableItem::InsertLines(bool rows, int index, int count) {
    const int lines = rows ? RowCount() : FColCount;
    if (index < 0 || index > lines || count < 1)
        return false;
    const int rowCount = RowCount(), colCount = FColCount;
    std::vector<TPlacedCell> cells = TakeCells();
    for (TPlacedCell& placed : cells) {
        int& start = rows ? placed.Row : placed.Col;
        int& span = rows ? placed.RowSpan : placed.ColSpan;
        // A cell at or after the index shifts, and one that straddles it grows. For a cell at row
        // 1 spanning 2, inserting one row at 1 moves it to row 2, at 2 makes its span 3, and at 3
        // leaves it alone, since 1 + 2 > 3 is false.
        if (start >= index)
            start += count;
        else if (start + span > index)
            span += count;
    }
    PutCells(rowCount + (rows ? count : 0), colCount + (rows ? 0 : count), std::move(cells));
    return true;
}

bool TRVTableItem::DeleteLines(bool rows, int index, int count) {
    const int lines = rows ? RowCount() : FColCount;
    if (index < 0 || count < 1 || index + count > lines || count >= lines)
        return false;
    const int rowCount = RowCount(), colCount = FColCount;
    const int end = index + count;
    std::vector<TPlacedCell> cells = TakeCells();
    std::vector<TPlacedCell> kept;
    for (TPlacedCell& placed : cells) {
        int& start = rows ? placed.Row : placed.Col;
        int& span = rows ? placed.RowSpan : placed.ColSpan;
        const int first = start, last = start + span; // [first, last)
        // The number of the cell's lines inside the deleted range [index, end).
        const int gone = std::max(0, std::min(last, end) - std::max(first, index));
        // A cell wholly inside the range is not kept and is destroyed with its content when the
        // list goes out of scope.
        if (gone == span)
            continue;
        // A start before the range stays, one after it moves back by count, and one inside it
        // lands on index, the new number of the first line after the range. Deleting rows 0 and 1
        // under a cell at row 1 spanning 3 gives gone = 1, start 0 and span 2.
        start = first < index ? first : first >= end ? first - count : index;
        span -= gone;
        kept.push_back(std::move(placed));
    }
    PutCells(rowCount - (rows ? count : 0), colCount - (rows ? 0 : count), std::move(kept));
    return true;
}

bool TRVTableItem::InsertRows(int index, int count) { return InsertLines(true, index, count); }
bool TRVTableItem::InsertCols(int index, int count) { return InsertLines(false, index, count); }
bool TRVTableItem::DeleteRows(int index, int count) { return DeleteLines(true, index, count); }
bool TRVTableItem::DeleteCols(int index, int count) { return DeleteLines(false, index, count); }

// Being const protects the grid but not the cells: fn gets them as changeable references.
void TRVTableItem::ForEachCell(const std::function<void(int, int, TRVTableCell&)>& fn) const {
    for (size_t r = 0; r < FRows.size(); ++r)
        for (size_t c = 0; c < FRows[r].size(); ++c)
            if (FRows[r][c])
                fn(int(r), int(c), *FRows[r][c]);
}

std::vector<TRVTableCell*> TRVTableItem::CellsInOrder() const {
    std::vector<TRVTableCell*> cells;
    ForEachCell([&](int, int, TRVTableCell& cell) { cells.push_back(&cell); });
    return cells;
}

// Spans are clamped to the table's edges and to at least 1: in a table of 3 columns, a span of 5
// at column 1 becomes 2. The places under the spans are not cleared here, so the caller must leave
// them null.
void TRVTableItem::SetCell(int row, int col, std::unique_ptr<TRVTableCell> cell, int colSpan, int rowSpan) {
    CheckPlace(row, col);
    if (cell) {
        cell->FColSpan = std::max(1, std::min(colSpan, FColCount - col));
        cell->FRowSpan = std::max(1, std::min(rowSpan, RowCount() - row));
    }
    FRows[size_t(row)][size_t(col)] = std::move(cell);
}
