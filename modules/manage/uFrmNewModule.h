#pragma once
// "Create new module": the kind, abbreviation, title and description of a
// new user module and the file it will be (proposed below the user folder,
// or chosen by the user below a folder scanned for modules). The dialog
// only collects and checks; CreateUserModuleFile makes the module.

#include "foundation/ui/ovForms.h"
#include "modules/manage/ModuleManageRules.h"

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TModule;
class TPathLabel;

class TfrmNewModule : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmNewModule(QWidget* owner);

    // Empties the texts and the path and forgets a chosen file; the kind
    // stays. exec() runs it first.
    void Prepare();
    int exec() override;

    std::optional<TNewModuleKind> Kind() const;
    void SetKind(TNewModuleKind kind);
    QString Path() const;
    bool CustomPath() const { return FCustomPath; }

    // The browse button's loop and "Path:" (public for the tests).
    void cmdBrowseClick();
    void lblPathClick();
    // OK: refused while the file exists.
    void cmdOKClick();

    // Asks for a file to save (folder and file name proposed); empty when
    // the user cancelled. Default: the desktop's save dialog.
    std::function<QString(const QString& folder, const QString& fileName)> AskFile;
    // The folders scanned for modules; default: the file manager's.
    std::function<QStringList()> SearchRoots;

    QRadioButton *optCmt, *optDct, *optBk, *optMap;
    QLineEdit *txtAbbrev, *txtTitle, *txtDescr;
    QLabel *lblPath, *lblPathTip;
    // The path on one line, its middle cut when the dialog is too narrow.
    TPathLabel* lblPathShow;
    QPushButton *cmdBrowse, *cmdOK, *cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdatePath();
    void UpdateOK();
    void KindClick();

    bool FCustomPath = false;
};

// Makes the module the dialog describes (a user module of its kind, "rvf"
// content, the description also its about text, the abbreviation set) and
// adds the file to the known files. Raises when the file cannot be made.
std::unique_ptr<TModule> CreateUserModuleFile(TNewModuleKind kind, const QString& path, const QString& title,
                                              const QString& description, const QString& abbreviation);
