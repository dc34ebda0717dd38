#pragma once
// The book library (TfrmLibrary): every module in a checkable tree, grouped
// by type, alphabetically or not at all, over a tab layout it owns (a
// module item's visible flag is its tick), with saved selections ("sets",
// each a layout in the settings section "SETS." + its name). The book search
// view shows it in a pop-up and searches the ticked modules.

#include <QWidget>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TTabsLayout;
class TbsPolyglotTranslator;

class TfrmLibrary : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLibrary(QWidget* owner = nullptr);
    ~TfrmLibrary() override;

    // The layout shown; read by the search.
    TTabsLayout& Layout() const { return *FLayout; }
    // Builds the layout afresh in the ticked grouping, keeping the ticks.
    void Regroup();
    // The layout's ticks go to the shown layout (none: every tick goes).
    void ApplyTicks(const TTabsLayout* layout);
    // Shows the layout, taking it over; the ticks of the one shown before
    // go over to it.
    void SetLayout(std::unique_ptr<TTabsLayout> layout);

    // "Sets": the menus afresh from the saved sets; loading, overwriting
    // and deleting one; saving under a new name (refused, with false, when
    // the name is empty or one a section cannot hold).
    void cmdSetsActionsPopup();
    void LoadSet(const QString& name);
    void SaveSet(const QString& name);
    void DeleteSet(const QString& name);
    bool SaveNewSet(const QString& name);

    QLabel* lblModules;
    QToolButton* cmdClear;
    QMenu* cmdGroup;
    QAction* optGroupByType;
    QAction* optGroupAlpha;
    QAction* optGroupFlat;
    QMenu* cmdSetsActions;
    QMenu* mnuLoad;
    QMenu* mnuSave;
    QAction* lblNewSet;
    QLineEdit* txtSetName;
    QAction* lblOverwrite;
    QMenu* mnuDelete;
    QPushButton* cmdClose;
    QTreeWidget* vt;
    TbsPolyglotTranslator* polTr;

private:
    void FillRows(QTreeWidgetItem* parent, const QString& parentId, int depth);
    void vtChecked(QTreeWidgetItem* row);

    std::unique_ptr<TTabsLayout> FLayout;
    QActionGroup* FGrouping;
    bool FFilling = false;
};
