#pragma once
// The "Bible texts" page of the preferences: a grid of the installed
// Bibles (shown or not, short title, description, font, font-size step),
// with the default Bible drawn in the highlight colour. The user ticks
// Bibles, edits titles, fonts and steps in place, makes a Bible the
// default, sorts by a column and moves rows (a block of selected rows
// moves together). The frame only edits its rows: the host hands it the
// volumes when it opens and writes the rows with ApplyBibleTexts.

#include "modules/bibles/BibleTextsModel.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QAction;
class QPushButton;
class QTreeView;

// Draws the rows (the focused row bold; the default Bible's row in the
// highlight colour unless focused, its title and description underlined;
// rows 20 pixels high) and makes the editors: a line edit for the title,
// the program's font combo box (its top entry the default font) for the
// font and the list of steps from -10 to +10 for the size. A choice in a
// list commits at once.
class TBibleTextsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TBibleTextsDelegate(QTreeView& view, TBibleTextsModel& model);

    // "--" + "rc_msg_use_def_font" + "--", the font list's top entry.
    static QString DefaultFontEntry();

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // Up and Down without Shift, Ctrl or Alt in a list editor whose list is
    // closed end the edit and move in the grid.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommitAndClose(QWidget* editor) const;

    QTreeView& FView;
    TBibleTextsModel& FModel;
};

class TfmBibleTexts : public QWidget {
    Q_OBJECT
public:
    explicit TfmBibleTexts(QWidget* parent = nullptr);
    ~TfmBibleTexts() override;

    // Starts the editing afresh: one row per volume, the default given.
    void SetVolumes(const TVolumes& volumes, const TVolumePtr& defaultVolume);
    int CountChecked() const { return FModel->CountChecked(); }
    // Selects the volume's row alone and scrolls it to the middle; nothing
    // without such a row.
    void SelectVolume(const TVolumePtr& volume);
    const std::vector<TBibleTextRow>& Rows() const { return FModel->Rows(); }
    const TVolumePtr& DefaultVolume() const { return FModel->DefaultVolume(); }

    // The host's box "Save order of texts": enables moving rows.
    void SetOrderEditable(bool on);

    // The commands.
    void CheckSelectedOrAll(bool on);
    void SetAsDefault();
    void MoveSelected(int delta);
    // The header was clicked: ascending for a new column, else the other
    // way.
    void SortByColumn(int column);
    // Opens the editor of the row in the focused column (the grid's click
    // asks for it by a queued call).
    void EditRow(int row);

    TBibleTextsModel& Model() const { return *FModel; }
    QTreeView& Grid() const { return *vtBibles; }
    QAction* UpAction() const { return actUp; }
    QAction* DownAction() const { return actDown; }

private:
    std::vector<int> SelectedRows() const;
    // Closes an open editor without keeping its text; false when none was open.
    bool CancelEdit();
    void FocusRow(int row, int column);

    TBibleTextsModel* FModel;
    QTreeView* vtBibles;
    QAction* actUp;
    QAction* actDown;
    QAction* actSelAll;
    QAction* actDelAll;
    QPushButton* cmdSetAsDefault;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};
