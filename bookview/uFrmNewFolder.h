#pragma once
// "Properties for "New folder"": the name and the place of a new folder in
// the custom set of the book-tab customisation dialog, relative to the
// selected node.

#include "bookview/CustomTabsTree.h"
#include "foundation/ui/ovForms.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmNewFolder : public TOVForm {
    Q_OBJECT
public:
    using TPosition = CustomTabsTree::TNewAt;
    // What is selected: the options it allows.
    enum class TReference { None, Module, Folder };

    explicit TfrmNewFolder(QWidget* owner = nullptr);

    // Enables the options the selected node allows: all beside a folder,
    // the siblings beside a module (one of them chosen), none without a
    // node.
    void Prepare(TReference reference);
    // The option chosen, as the selected node allows it.
    TPosition Position() const;
    QString FolderName() const;

    QLineEdit* edtAdd;
    QRadioButton *optFirstChild, *optSiblingBefore, *optLastChild, *optSiblingAfter;
    QPushButton *cmdOK, *cmdCancel;

protected:
    // OK is refused while the name is blank.
    void done(int result) override;
};
