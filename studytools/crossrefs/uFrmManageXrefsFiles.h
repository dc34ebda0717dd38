#pragma once
// "Manage cross-references files": the files of the user's sets in use;
// adding another cross-reference file (all its sets are opened and the file
// remembered) and no longer using one (its sets forgotten, the file kept).
// Made once and kept; its list keeps the entries of earlier showings.

#include "foundation/ui/ovForms.h"

class QListWidget;
class QPushButton;

class TfrmManageXrefsFiles : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmManageXrefsFiles(QWidget* owner = nullptr);
    ~TfrmManageXrefsFiles() override;
    static TfrmManageXrefsFiles& EnsureCreated();

    // Adds the files of the user's sets that are not listed yet (on show).
    void Prepare();
    // "Add new file...": the file asked for; "Stop using file...": the
    // selected row. False when nothing changed.
    bool AddFile();
    bool AddFile(const QString& path);
    bool StopUsingSelected();

    QListWidget* lstFiles;
    QPushButton* cmdAdd;
    QPushButton* cmdStop;
    QPushButton* cmdClose;

protected:
    void showEvent(QShowEvent* event) override;
};
