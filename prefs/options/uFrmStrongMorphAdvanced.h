#pragma once
// "Advanced settings for Strong's numbers and morphology codes": one row per
// Bible in a grid, the Strong's and the morphology dictionary of each
// chosen in a drop-down list opened in the cell (TStrongMorphChoice holds
// the rows). OK stores every row in the Bible's settings.

#include "foundation/ui/ovForms.h"
#include "prefs/options/StrongMorphChoice.h"
#include "store/TVolumes.h"

#include <QComboBox>
#include <QPointer>

class QTreeWidget;

class TfrmStrongMorphAdvanced : public TOVForm {
    Q_OBJECT
public:
    // Message 1802: the dialog posts it to itself to edit a cell once the
    // click that asked for it has been handled.
    static constexpr int WM_OV_SMADV_EDITCELL = 1802;

    explicit TfrmStrongMorphAdvanced(QWidget* owner = nullptr);
    ~TfrmStrongMorphAdvanced() override;

    // The rows rebuilt from the Bibles' current choices.
    void SetVolumes(const TVolumes& volumes);
    // The same over records (tests); the stores are not written on OK.
    void SetChoiceVolumes(std::vector<TDictionaryChoiceVolume> volumes, std::vector<TOptionModule> modules);

    const TStrongMorphChoice& Choice() const { return FChoice; }
    QTreeWidget* Grid() const { return FGrid; }
    // The editor open now, none when no cell is edited.
    QComboBox* Editor() const { return FEditor; }

    // Starts editing the cell (what message 1802 does).
    void EditCell(int row, int column);
    // The editor's entry chosen: the cell takes it.
    void EndEdit();
    void CancelEdit();
    // OK: edits ended, every row stored, the dialog closed.
    void OkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillGrid();

    TStrongMorphChoice FChoice;
    TVolumes FVolumes;
    QTreeWidget* FGrid = nullptr;
    QPointer<QComboBox> FEditor;
    int FEditRow = -1;
    int FEditColumn = -1;
};
