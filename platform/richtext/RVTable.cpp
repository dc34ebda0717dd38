#include "platform/richtext/RVTable.h"

#include "foundation/base/ovExceptions.h"

#include <algorithm>

namespace {

bool IsEmptyPart(const TRVDocument& part) {
    if (part.IsEmpty())
        return !part.TrailingCheckpoint();
    return part.ItemCount() == 1 && part.GetItem(0).IsText() && part.GetItemText(0).isEmpty()
           && !part.GetCheckpoint(0) && !part.TrailingCheckpoint() && part.GetItemTag(0).empty();
}

} // namespace

TRVTableCell::TRVTableCell(TRVStyle& style) : FData(style) { FData.AddNL(QString(), 0, 0); }

TRVTableItem::TRVTableItem(int rows, int cols, TRVStyle& style, bool withCells) : FStyle(&style), FColCount(cols) {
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
            if (!source) {
                FRows[r].push_back(nullptr);
                continue;
            }
            auto cell = std::make_unique<TRVTableCell>(*FStyle);
            cell->FData.Clear();
            cell->FData.AppendCopy(source->FData);
            if (auto* cp = source->FData.TrailingCheckpoint())
                cell->FData.SetTrailingCheckpoint(*cp);
            cell->Color = source->Color;
            cell->BestWidth = source->BestWidth;
            cell->BestHeight = source->BestHeight;
            cell->VAlign = source->VAlign;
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
                if (targetEmpty) {
                    target->FData.Clear();
                    targetEmpty = false;
                }
                source.MoveItemsTo(target->FData);
                if (auto* cp = source.TrailingCheckpoint())
                    target->FData.AddNamedCheckpoint(cp->Name, cp->Tag, cp->RaiseEvent);
            }
            slot.reset();
        }
    target->FColSpan = colSpan;
    target->FRowSpan = rowSpan;
    return true;
}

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

void TRVTableItem::SetCell(int row, int col, std::unique_ptr<TRVTableCell> cell, int colSpan, int rowSpan) {
    CheckPlace(row, col);
    if (cell) {
        cell->FColSpan = std::max(1, std::min(colSpan, FColCount - col));
        cell->FRowSpan = std::max(1, std::min(rowSpan, RowCount() - row));
    }
    FRows[size_t(row)][size_t(col)] = std::move(cell);
}
