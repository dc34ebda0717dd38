#pragma once
// "Select a set of modules or create a new one": the book view's
// "Organize..." picks a saved set of module tabs or defines a virtual one by
// module kinds, optionally saving it as a named set (a settings section
// "BTL." + name), and keeps the list of saved sets: their order, which of
// them the view's menu offers, and deletion.

#include "bookview/layouts/uTabsLayout.h"
#include "foundation/ui/ovForms.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QMenu;
class QSplitter;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class TfrmNewFolder;
class TCustomTabsView;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeView;
class TTntCustomIniFile;

namespace CustomizeTabsRules {
// A set name that can become a section "BTL." + name: not blank, and
// without "[", "]", "=", a control character or a line break, which would
// break the settings file.
bool IsValidSetName(const QString& name);
// "_recid_" + n, 1000000000 <= n < 2000000000, drawn (by the function given)
// again until no item of the layout has that id.
QString NewRecordId(const TTabsLayout& layout, const std::function<int()>& draw);
} // namespace CustomizeTabsRules

class TfrmCustomizeBookTabs : public TOVForm {
    Q_OBJECT
public:
    TfrmCustomizeBookTabs(TTntCustomIniFile& ini, QWidget* owner = nullptr);
    ~TfrmCustomizeBookTabs() override;

    // Prepares the dialog from the view's layout (edited as a clone).
    void LoadLayout(const TTabsLayout& layout);
    // The layout chosen: a saved set, or the virtual set of the kinds.
    std::unique_ptr<TTabsLayout> GetResultLayout() const;
    const QString& GetSavedName() const { return FSavedName; }
    void ClearLayouts();

    // OK (apply false: closes) and Apply; false when something stopped it.
    bool cmdOKClick(bool apply);
    void optChooseFromSavedClick();
    void cmdMoveSavedLayout(int by);
    void cmdDeleteSavedLayoutClick();

    QRadioButton *optChooseFromSaved, *optChooseDirectly;
    QListWidget* lstLayouts;
    QPushButton *cmdMoveUpSavedLayout, *cmdMoveDownSavedLayout, *cmdDeleteSavedLayout;
    QCheckBox *chkDcts, *chkCmts, *chkBKs, *chkMaps, *chkPlans;
    QRadioButton *optSortAlpha, *optSortType;
    QCheckBox* chkSaveComb;
    QLineEdit* txtSaveComb;
    QPushButton *cmdOK, *cmdApply, *cmdCancel;

    // The custom page.
    QTabWidget* pages;
    QWidget *sheetChoose, *sheetCustom;
    TCustomTabsView *vtA, *vt;
    QStandardItemModel *FAvailableModel, *FCustomModel;
    QPushButton *cmdNewFolder, *cmdRename, *cmdDelete, *cmdClear, *cmdTemplates;
    QCheckBox* chkSaveCustom;
    QComboBox* cbxSaveCustom;
    QLineEdit *txtFilter, *setsFilter;
    QSplitter* splitCustom;
    QWidget* pnlLeft;
    QMenu* popupSort;
    void cmdNewFolderClick();
    // The available modules sorted by the column: ascending on a new column,
    // reversed on the sorted one; the groups keep their order.
    void vtAHeaderClick(int column);
    // The children of the item, or its parent's children (siblings), by
    // their text ignoring case.
    void cmdSortClick(QStandardItem* item, bool siblings);
    // Shows the module nodes that match the filter boxes.
    void txtFilterChange();
    void setsFilterChange();
    // Per module, the number of items showing it in the user's saved sets.
    void CountSetsPerModule();
    // The hint of a cell of the available modules.
    QString vtAGetHint(const QModelIndex& index) const;
    void cmdDeleteClick();
    void TemplateClick(bool alphabetical);
    // Prepares the dialog from a layout it takes.
    void LoadOwnedLayout(std::unique_ptr<TTabsLayout> layout);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FillLayoutList();
    std::unique_ptr<TTabsLayout> BuildVirtualLayout() const;
    bool SaveSet(const QString& name, const TTabsLayout& layout, const QString& openedAs);
    bool SaveNamed(const QString& name, const QString& kind, const TTabsLayout& layout, QWidget* nameBox);
    void FillTrees();
    void SaveOrderIfChanged();

    // Hides the module rows under the item whose texts do not match.
    void FilterRows(QTreeView* tree, QStandardItem* parent, const QString& filter, bool allColumns);
    // Remembers and writes the placement, the panel and the column widths.
    void SavePlacement();

    TTntCustomIniFile& FIni;
    TfrmNewFolder* FNewFolder = nullptr;
    QString FColumnWidths;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    std::unique_ptr<TTabsLayout> FEdited;
    QString FOpenedAs;
    QString FSavedName;
};
