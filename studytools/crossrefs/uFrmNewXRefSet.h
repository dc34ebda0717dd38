#pragma once
// "New cross-references set": the name of the new set (proposed as "My
// cross-references n"), the file that stores it (one of the files of the
// user's sets, or a new file chosen by Browse...) and, optionally, a set
// whose cross-references it starts with. Made for one use.

#include "foundation/ui/ovForms.h"

#include <QString>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TBXrefs;
class TUserDataManager;

class TfrmNewXRefSet : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmNewXRefSet(QWidget* owner = nullptr);
    ~TfrmNewXRefSet() override;

    // Fills the name, the files and the sources from the user's sets and
    // the Bibles' sets (done on show).
    void Prepare(const TUserDataManager* manager);

    // After OK: the name typed, the file to store the set in, and the set to
    // copy (none for an empty set).
    QString Name() const;
    QString TargetFile() const;
    TBXrefs* Source() const;

    // Browse...: asks for a new file; one already listed is selected there.
    void Browse();
    bool OkEnabled() const;

    QLineEdit* txtName;
    QRadioButton* optExistingFile;
    QRadioButton* optNewFile;
    QListWidget* lstFiles;
    QPushButton* cmdBrowse;
    QLabel* lblNewFile;
    QRadioButton* optEmpty;
    QRadioButton* optCopy;
    QListWidget* lstSources;

private:
    void UpdateControls();

    QDialogButtonBox* FButtons;
    QString FChosenFile;
    std::vector<TBXrefs*> FSources;
};
