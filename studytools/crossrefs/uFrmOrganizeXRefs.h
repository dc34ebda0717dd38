#pragma once
// "Organize cross references": the user's sets and the Bibles' sets in one
// list under two headers; new, delete, rename, clear, copy from another set
// and explore (the viewer) a set, and the files in use. Made once and kept;
// the caller hands it the Bible and the settings section of the active
// Bible view before showing it, and reads Changed() afterwards. The store
// keeps at least one user set once it closes.

#include "foundation/ui/ovForms.h"
#include "store/TVolumes.h"

#include <QString>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QLineEdit;
class QPushButton;
class TBXrefs;
class TfrmViewXRefs;

class TfrmOrganizeXRefs : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmOrganizeXRefs(QWidget* owner = nullptr);
    ~TfrmOrganizeXRefs() override;
    static TfrmOrganizeXRefs& EnsureCreated();

    void SetVolume(const TVolumePtr& volume) { FVolume = volume; }
    void SetSection(const QString& section) { FSection = section; }
    // A set's rows were changed or a set removed since the last show.
    bool Changed() const { return FChanged; }

    // On show: the flag cleared, the default set made when there is no user
    // set, the list filled, nothing selected.
    void Prepare();
    // The list again from the store.
    void FillList();
    void UpdateButtons();

    // The commands, also for tests. The selected row is the set they act on.
    void NewSet();
    bool DeleteSelected();
    // The text as typed becomes the description unless it is blank.
    bool RenameSelected(const QString& text);
    bool ClearSelected();
    // Copies every pair of the source into the selected set, after asking.
    bool CopyInto(const QString& sourceDescription, const TBXrefs& source);
    // Rebuilds the copy menu: the label, the other user sets, a separator,
    // the Bibles' sets.
    void BuildCopyMenu();
    void ExploreSelected();
    void ManageFiles();

    // The set of a row: a user set, or a Bible's (then volume is set); none
    // for a header.
    TBXrefs* SetOfRow(int row, TVolumePtr* volume = nullptr) const;
    int UserHeaderRow() const { return FUserHeader; }
    int BibleHeaderRow() const { return FBibleHeader; }

    QListWidget* lstSets;
    QPushButton* cmdNew;
    QPushButton* cmdDelete;
    QPushButton* cmdRename;
    QPushButton* cmdClear;
    QPushButton* cmdCopyFrom;
    QPushButton* cmdExplore;
    QPushButton* cmdManageFiles;
    QPushButton* cmdClose;
    QMenu* mnuCopyFrom;
    QMenu* mnuRename;
    QLineEdit* txtRename;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void ShowRenameMenu();

    TVolumePtr FVolume;
    QString FSection;
    bool FChanged = false;
    int FUserHeader = -1;
    int FBibleHeader = -1;
    // The Bibles whose sets are listed, kept while they are.
    std::vector<TVolumePtr> FBibles;
};
