/*
 * Keeps an editable copy of each volume's display values and serves it to a Qt view as a flat
 * table. SetVolumes fills the copy; edits arrive through setData, SetChecked, SetDefaultRow,
 * MoveRow and sort, which change FRows and send the matching Qt signals. A row is identified by
 * its volume pointer, so the default Bible and the view's persistent indexes survive moves and
 * sorts.
 */
#include "modules/bibles/BibleTextsModel.h"

#include "store/TVolume.h"

#include <algorithm>

// A negative number brings its own sign, so just positive steps need one added; ParseStep reads
// all three forms back.
QString TBibleTextsModel::FormatStep(int step) {
    return step > 0 ? QStringLiteral("+%1").arg(step) : QString::number(step);
}

// On failure step keeps its old value. For example, " +3 " is trimmed, loses its plus and gives 3,
// while an empty text gives false.
bool TBibleTextsModel::ParseStep(const QString& text, int& step) {
    QString digits = text.trimmed();
    if (digits.startsWith(u'+'))
        digits.remove(0, 1);
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (ok)
        step = value;
    return ok;
}

// Null volumes are skipped, so sort and data may use a row's Volume without checking it.
void TBibleTextsModel::SetVolumes(const TVolumes& volumes, const TVolumePtr& defaultVolume) {
    beginResetModel();
    FDefault = defaultVolume;
    FRows.clear();
    for (const TVolumePtr& volume : volumes) {
        if (!volume)
            continue;
        FRows.push_back(
            {volume, volume->GetFontName(), volume->ShortTitle(), volume->FontSize(), volume->Visible()});
    }
    endResetModel();
}

int TBibleTextsModel::CountChecked() const {
    return int(
        std::count_if(FRows.begin(), FRows.end(), [](const TBibleTextRow& row) { return row.Visible; }));
}

// A null volume gives -1, which SetDefaultRow relies on when there was no default before.
int TBibleTextsModel::RowOf(const TVolumePtr& volume) const {
    for (size_t row = 0; row < FRows.size(); ++row)
        if (volume && FRows[row].Volume == volume)
            return int(row);
    return -1;
}

bool TBibleTextsModel::IsDefaultRow(int row) const {
    return row >= 0 && row < int(FRows.size()) && FDefault && FRows[size_t(row)].Volume == FDefault;
}

// Reports the whole row, because a new tick or default can change how its other cells are drawn.
void TBibleTextsModel::RowChanged(int row) {
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

bool TBibleTextsModel::SetChecked(int row, bool on, bool quiet) {
    if (row < 0 || row >= int(FRows.size()))
        return false;
    // The default Bible has to stay visible. To untick its row, another row must be made the
    // default first.
    if (!on && IsDefaultRow(row)) {
        if (!quiet && OnDefaultUnchecked)
            OnDefaultUnchecked();
        return false;
    }
    FRows[size_t(row)].Visible = on;
    RowChanged(row);
    return true;
}

void TBibleTextsModel::SetDefaultRow(int row) {
    if (row < 0 || row >= int(FRows.size()))
        return;
    // Looked up before FDefault changes, so that the old default row can be repainted without its
    // marking.
    const int previous = RowOf(FDefault);
    FRows[size_t(row)].Visible = true;
    FDefault = FRows[size_t(row)].Volume;
    if (previous >= 0)
        RowChanged(previous);
    RowChanged(row);
}

bool TBibleTextsModel::MoveRow(int row, int delta) {
    const int target = row + delta;
    if (row < 0 || row >= int(FRows.size()) || target < 0 || target >= int(FRows.size()) || delta == 0)
        return false;
    // Qt's destination is the row the moved one goes before.
    if (!beginMoveRows({}, row, row, {}, delta > 0 ? target + 1 : target))
        return false;
    // Once the row is erased, target is its final index in both directions. Moving row 1 down
    // gives target 2 and Qt's destination 3; the row is then inserted at 2. Moving it up uses 0
    // for both.
    TBibleTextRow moved = std::move(FRows[size_t(row)]);
    FRows.erase(FRows.begin() + row);
    FRows.insert(FRows.begin() + target, std::move(moved));
    endMoveRows();
    return true;
}

void TBibleTextsModel::sort(int column, Qt::SortOrder order) {
    const auto less = [column](const TBibleTextRow& a, const TBibleTextRow& b) {
        switch (column) {
        case colVisible:
            return !a.Visible && b.Visible;
        case colTitle:
            return a.Title < b.Title;
        case colDescription:
            return a.Volume->Properties().Description() < b.Volume->Properties().Description();
        case colFont:
            return a.FontName < b.FontName;
        default:
            return a.FontSize < b.FontSize;
        }
    };
    // Sent before the persistent indexes are read, because a selection model may create its own in
    // answer to this signal.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The indexes' volumes are noted before sorting and looked up again afterwards, so selection
    // and current cell stay with their Bibles instead of their row numbers.
    const QModelIndexList before = persistentIndexList();
    std::vector<TVolumePtr> volumesBefore;
    for (const QModelIndex& index : before)
        volumesBefore.push_back(FRows[size_t(index.row())].Volume);
    // Descending swaps the arguments instead of reversing the result, so rows with equal values
    // keep their previous order either way. Sorting by one column and then another therefore
    // leaves the first order within equal values.
    if (order == Qt::AscendingOrder)
        std::stable_sort(FRows.begin(), FRows.end(), less);
    else
        std::stable_sort(FRows.begin(), FRows.end(),
                         [&less](const TBibleTextRow& a, const TBibleTextRow& b) { return less(b, a); });
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << index(RowOf(volumesBefore[size_t(i)]), before[i].column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TBibleTextsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FRows.size());
}

int TBibleTextsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TBibleTextsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const TBibleTextRow& row = FRows[size_t(index.row())];
    // Just the first column answers this role; an empty answer elsewhere keeps the view from
    // drawing a box there.
    if (role == Qt::CheckStateRole && index.column() == colVisible)
        return row.Visible ? Qt::Checked : Qt::Unchecked;
    // The editors get the raw values: an empty font name stays empty and the step is a number,
    // without the blank or plus sign used for display.
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case colTitle:
            return row.Title;
        case colFont:
            return row.FontName;
        case colSize:
            return row.FontSize;
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    QString text;
    switch (index.column()) {
    case colTitle:
        text = row.Title;
        break;
    case colDescription:
        text = row.Volume->Properties().Description();
        break;
    case colFont:
        text = row.FontName;
        break;
    case colSize:
        text = FormatStep(row.FontSize);
        break;
    default:
        break;
    }
    // An empty cell shows one blank.
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QVariant TBibleTextsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Must stay in the order of TColumn, since the section number is the index.
    static const char* const captions[] = {"Visible", "Title", "Description", "Font", "Size"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

Qt::ItemFlags TBibleTextsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == colVisible)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == colTitle || index.column() == colFont || index.column() == colSize)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TBibleTextsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return false;
    const int rowIndex = index.row();
    // OnBeforeCheck runs first, so the row already has the focus if SetChecked refuses and reports
    // the default Bible.
    if (role == Qt::CheckStateRole && index.column() == colVisible) {
        if (OnBeforeCheck)
            OnBeforeCheck(rowIndex);
        return SetChecked(rowIndex, value.toInt() == Qt::Checked);
    }
    if (role != Qt::EditRole)
        return false;
    TBibleTextRow& row = FRows[size_t(rowIndex)];
    switch (index.column()) {
    case colTitle:
        row.Title = value.toString();
        break;
    case colFont:
        row.FontName = value.toString();
        break;
    case colSize: {
        // Text that is no number leaves the row as it was, and no change is signalled.
        int step = 0;
        if (!ParseStep(value.toString(), step))
            return false;
        row.FontSize = step;
        break;
    }
    default:
        return false;
    }
    RowChanged(rowIndex);
    return true;
}
