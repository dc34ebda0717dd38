#pragma once
// The rows of the Bible texts grid: one per installed Bible, with whether
// it is shown, its short title, font and font-size step as the user edits
// them, and the default Bible. The rows reach the volumes and the settings
// only through ApplyBibleTexts; the model knows no widgets.

#include "store/TVolumes.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

struct TBibleTextRow {
    TVolumePtr Volume;
    // Empty for the default font.
    QString FontName;
    QString Title;
    // A step from the default size; 0 leaves it.
    int FontSize = 0;
    bool Visible = true;
};

class TBibleTextsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn : int { colVisible, colTitle, colDescription, colFont, colSize, ColumnCount };
    static constexpr int MinStep = -10;
    static constexpr int MaxStep = 10;

    using QAbstractTableModel::QAbstractTableModel;

    // A step as the grid shows it: "-2", "0", "+3".
    static QString FormatStep(int step);
    // The step of such a text (a leading "+" accepted); false when it is
    // none.
    static bool ParseStep(const QString& text, int& step);

    // One row per volume, as the volume holds its values now.
    void SetVolumes(const TVolumes& volumes, const TVolumePtr& defaultVolume);
    const std::vector<TBibleTextRow>& Rows() const { return FRows; }
    const TVolumePtr& DefaultVolume() const { return FDefault; }
    int CountChecked() const;
    // The row of the volume, or -1.
    int RowOf(const TVolumePtr& volume) const;
    bool IsDefaultRow(int row) const;

    // Ticks or unticks the row; unticking the default Bible's row is
    // refused (false) and reported through OnDefaultUnchecked unless quiet.
    bool SetChecked(int row, bool on, bool quiet = false);
    // The row is ticked and its volume becomes the default.
    void SetDefaultRow(int row);
    // Moves the row one place (-1 up, +1 down); false at the ends.
    bool MoveRow(int row, int delta);
    // Sorts the rows by the column: unticked before ticked, the texts by
    // character code, the steps by value.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The default Bible's row was to be unticked (the change is refused).
    std::function<void()> OnDefaultUnchecked;
    // A row's tick is about to change (the grid selects and focuses it).
    std::function<void(int row)> OnBeforeCheck;

private:
    void RowChanged(int row);

    std::vector<TBibleTextRow> FRows;
    TVolumePtr FDefault;
};
