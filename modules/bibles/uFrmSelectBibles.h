#pragma once
// The window in which the user ticks the Bibles a view shows or searches,
// arranges their order and keeps named Bible sets: a check list of Bibles
// (short title, or short title and description), a toolbar with "Clear",
// the "Sets" menu and "OK", a second toolbar with the order buttons, "Check
// all", "Uncheck all" and "Close", the box "Show descriptions", and the two
// panels of the parallel arrangements. It is not modal: each caller makes
// one, keeps it and shows it in a pop-up.
//
// Named sets live in [Bibles.Sets]: the set's name holds the volume-list
// text of its ticked Bibles, name + "._order_" the order of the whole list
// (written when a set is overwritten while order editing is on). Sets are
// written at once. [ParallelSelect] "chk.descr" keeps "Show descriptions",
// "chk.hor.ver" the two panel boxes, which mirror each other.

#include "bibleview/ParallelSetChooser.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QToolBar;
class QToolButton;

// Draws an entry in the colour of its Bible's extent: New Testament only
// maroon, Old Testament only dark green, the whole Bible in the list's own
// text colour; the entry is the height of "W" plus 4.
class TSelectBiblesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The colour of an entry whose Bible has that extent (0 Old Testament,
    // 1 New Testament, 2 both); invalid for the list's own colour.
    static QColor TestamentColor(int testaments);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TfrmSelectBibles final : public QWidget, public ISelectBibles {
    Q_OBJECT
public:
    // All Bibles the list offers, in the volume manager's order.
    explicit TfrmSelectBibles(TVolumes all, QWidget* parent = nullptr);
    ~TfrmSelectBibles() override;

    // ISelectBibles.
    QWidget* Widget() override { return this; }
    void SetOrderEditable(bool on) override;
    void LoadOrdered(const TVolumes& checked, const QString& orderText) override;
    QString GetOrderText() const override;
    QString GetCheckedText() const override;
    TVolumes GetCheckedVolumes() const override;
    void ShowArrangement(bool sideBySide) override;
    bool UseInOtherArrangement() const override;
    void SetUseInOtherArrangement(bool on) override;

    // Every Bible in the list's order, the given ones ticked, then the
    // order reset.
    void LoadChecked(const TVolumes& checked);
    bool OrderEditable() const { return FOrderEditable; }

    // The commands of the window.
    void MoveUp();
    void MoveDown();
    void CheckAll(bool on);
    // Sorts the entries by their shown text, keeping the ticks.
    void ResetOrder();
    void SetShowDescriptions(bool on);
    bool ShowDescriptions() const;
    // Fills the three "Sets" submenus afresh from [Bibles.Sets] (done each
    // time the "Sets" menu opens).
    void UpdateSetsMenu();
    void LoadSet(const QString& name);
    // A new set under the typed name; false (nothing written) for a name of
    // blanks only.
    bool SaveNewSet(const QString& name);
    void OverwriteSet(const QString& name);
    void DeleteSet(const QString& name);

    QListWidget& List() const { return *lst; }
    QMenu& SetsMenu() const { return *mnuSets; }
    QMenu& LoadMenu() const { return *mnuLoad; }
    QMenu& SaveMenu() const { return *mnuSave; }
    QMenu& DeleteMenu() const { return *mnuDelete; }
    QLineEdit& SetNameBox() const { return *txtSetName; }
    QCheckBox& HorizontalBox() const { return *chkHor; }
    QCheckBox& VerticalBox() const { return *chkVer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(const TVolumes& order, const TVolumes& checked);
    TVolumes ListedVolumes(bool checkedOnly) const;
    QString EntryText(const TVolumePtr& volume) const;
    void FitColumns();
    void Move(int delta);

    TVolumes FAll;
    bool FOrderEditable = false;
    bool FArrangementShown = false;
    QListWidget* lst;
    QToolBar* tlbMain;
    QToolBar* tlbOrder;
    QToolButton* cmdSets;
    QMenu* mnuSets;
    QMenu* mnuLoad;
    QMenu* mnuSave;
    QMenu* mnuDelete;
    QLineEdit* txtSetName;
    QAction* actUp;
    QAction* actDown;
    QAction* actReset;
    QCheckBox* chkDescr;
    QWidget* pnlHor;
    QWidget* pnlVer;
    QCheckBox* chkHor;
    QCheckBox* chkVer;
};
