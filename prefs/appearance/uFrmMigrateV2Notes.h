#pragma once
// The dialog importing the personal data of version 2 ("user.edb"): the
// counts of the chosen file, a box per kind, and the run of the chosen
// steps (V2NotesImport.h). The modules a run made wait in CreatedModules
// for the caller, which takes them over after the modal run.

#include "foundation/ui/ovForms.h"
#include "prefs/appearance/V2NotesImport.h"

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

class TfrmMigrateV2Notes : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmMigrateV2Notes(QWidget* owner = nullptr);
    ~TfrmMigrateV2Notes() override;

    // The default file (the program folder's "user.edb") when it exists,
    // counted; the modules of an earlier run are dropped.
    void PrepareShow();
    void ShowCounts(const QString& fileName);
    void RunMigration();
    const QString& SourceFile() const { return FSource; }

    // The modules the last run made (open); the caller takes them.
    std::vector<std::unique_ptr<TModule>> CreatedModules;

    // The run's services; the defaults use the main window, the user-data
    // files and plain message boxes.
    V2NotesImport::THost Host;
    // Picks a file for "Browse..." (default: the open-file dialog).
    std::function<QString()> BrowseFile;

    QCheckBox* Check(int kind) const { return FChecks[size_t(kind)]; }
    QLabel* CountLabel(int kind) const { return FCounts[size_t(kind)]; }
    QPushButton* MigrateButton() const { return cmdMigrate; }

private:
    void cmdBrowseClick();
    void cmdMigrateClick();

    std::array<QCheckBox*, V2NotesImport::KindCount> FChecks{};
    std::array<QLabel*, V2NotesImport::KindCount> FCounts{};
    std::array<QLabel*, V2NotesImport::KindCount> FHelps{};
    std::array<QString, V2NotesImport::KindCount> FPatterns;
    QLabel* lblFilename;
    QLabel* lblMsg;
    QPushButton* cmdBrowse;
    QPushButton* cmdMigrate;
    QPushButton* cmdCancel;
    QString FSource;
};
