/*
 * Asks for a folder name and one of four positions around the selected node. The caller runs
 * Prepare with the kind of node selected, which limits the options, then shows the dialog and
 * reads Position() and FolderName() once it is accepted. Closing goes through done(), which holds
 * the dialog open while the name is blank.
 */
#include "bookview/uFrmNewFolder.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmNewFolder::TfrmNewFolder(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmNewFolder"));
    setWindowTitle(QStringLiteral("Properties for \"New folder\""));
    auto* group = Named(new QGroupBox(QStringLiteral("Enter a name and select the position"), this), "group");
    auto* label = new QLabel(QStringLiteral("Name of new folder:"), group);
    edtAdd = Named(new QLineEdit(group), "edtAdd");
    label->setBuddy(edtAdd);
    optFirstChild = Named(new QRadioButton(QStringLiteral("add as the first child of selected node"), group),
                          "optFirstChild");
    optSiblingBefore =
        Named(new QRadioButton(QStringLiteral("add as a sibling, before selected node"), group),
              "optSiblingBefore");
    optLastChild = Named(new QRadioButton(QStringLiteral("add as the last child of selected node"), group),
                         "optLastChild");
    optSiblingAfter = Named(new QRadioButton(QStringLiteral("add as a sibling, after selected node"), group),
                            "optSiblingAfter");
    // The four buttons share the group box as parent, so checking one unchecks the others and
    // exactly one is chosen from here on.
    optFirstChild->setChecked(true);
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdOK->setDefault(true);
    cmdCancel->setAutoDefault(false);

    auto* inner = new QVBoxLayout(group);
    inner->addWidget(label);
    inner->addWidget(edtAdd);
    for (QRadioButton* option : {optFirstChild, optSiblingBefore, optLastChild, optSiblingAfter})
        inner->addWidget(option);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

// For a module, children is false and siblings true: the initial "first child" is disabled and the
// choice moves to "before", while an earlier "after" is kept. For a folder everything is enabled
// and the choice stays. For None all four are disabled but one remains checked, so Position()
// still returns a value.
void TfrmNewFolder::Prepare(TReference reference) {
    const bool children = reference == TReference::Folder;
    const bool siblings = reference != TReference::None;
    optFirstChild->setEnabled(children);
    optLastChild->setEnabled(children);
    optSiblingBefore->setEnabled(siblings);
    optSiblingAfter->setEnabled(siblings);
    // Beside a module only a sibling: before it unless after was chosen.
    if (reference == TReference::Module && !optSiblingAfter->isChecked())
        optSiblingBefore->setChecked(true);
}

TfrmNewFolder::TPosition TfrmNewFolder::Position() const {
    if (optSiblingBefore->isChecked())
        return TPosition::SiblingBefore;
    if (optLastChild->isChecked())
        return TPosition::LastChild;
    if (optSiblingAfter->isChecked())
        return TPosition::SiblingAfter;
    // First child is the remaining case, as one button is always checked.
    return TPosition::FirstChild;
}

QString TfrmNewFolder::FolderName() const {
    return edtAdd->text();
}

// Both accept() and reject() end here. Returning without the base call leaves the dialog open, so
// OK with "   " shows the message and puts the focus back in the name box, while Cancel passes
// whatever the name is.
void TfrmNewFolder::done(int result) {
    if (result == Accepted && edtAdd->text().trimmed().isEmpty()) {
        AppMessageBox(GetMessageText("rc_newfolder_entername"), 0, this);
        edtAdd->setFocus(Qt::OtherFocusReason);
        return;
    }
    TOVForm::done(result);
}
