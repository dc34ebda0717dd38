#pragma once
// The cross-reference viewer ("Cross-references Statistics"): one set as a
// tree of books, chapters and verses with each verse's targets in columns,
// the set's statistics, verse previews in the shared hover pop-up, and
// deletion by book, chapter, verse or single pair. Made anew for each
// opening, shown modally; the opener reads Changed() afterwards.

#include "foundation/ui/ovForms.h"
#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QTreeView;
class TBXrefs;
class TXrefsTreeModel;

class TfrmViewXRefs : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmViewXRefs(QWidget* owner = nullptr);
    ~TfrmViewXRefs() override;

    // Before Load: the Bible of the previews (may be none) and the settings
    // section of the view the request came from.
    void SetVolume(const TVolumePtr& volume) { FVolume = volume; }
    void SetSection(const QString& section) { FSection = section; }
    // Fills the tree, the columns and the statistics, applies the settings.
    void Load(TBXrefs* set);
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool ReadOnly() const { return FReadOnly; }
    // A deletion was asked for and carried out (or failed in the set).
    bool Changed() const { return FChanged; }

    TXrefsTreeModel& Model() const { return *FModel; }
    QTreeView* Tree() const { return vt; }
    bool StatisticsShown() const;
    // The statistics' values in the order of their captions: total, Old
    // Testament, New Testament, books, chapters, verses, then the three
    // averages.
    QStringList StatisticsTexts() const;

    // The right button's menu at the cell: offered only when not read-only
    // and the cell names something to delete.
    bool OffersDeletion(const QModelIndex& index) const;
    // "Delete..." at the cell: asks, deletes, updates; false when nothing was
    // deleted.
    bool DeleteAt(const QModelIndex& index);
    void HideStatistics();
    void ShowStatistics();

private:
    void BuildForm();
    void FillStatistics();
    void FitColumns();
    void SelectionChanged(const QModelIndex& current);
    void TreeContextMenu(const QPoint& pos);
    void PreviewAt(const QPoint& pos);
    bool eventFilter(QObject* watched, QEvent* event) override;

    TXrefsTreeModel* FModel;
    TVolumePtr FVolume;
    QString FSection;
    QString FDescription;
    bool FReadOnly = false;
    bool FChanged = false;
    bool FStatsStale = false;
    TBCVR FLastPreview;

    QLabel* lblTips;
    QTreeView* vt;
    QGroupBox* grpStats;
    QList<QLabel*> FStatValues;
    QCheckBox* chkPopup;
    QPushButton* cmdHideStats;
    QPushButton* cmdShowStats;
    QPushButton* cmdClose;
    QMenu* mnuDelete;
    QPersistentModelIndex* FMenuIndex;
};
