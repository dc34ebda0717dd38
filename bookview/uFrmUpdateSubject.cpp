/*
 * Asks for a new subject in a dialog that is built once and reused. Instance creates it on first
 * use; the caller fills txtSubject, shows the dialog and, once it is accepted, reads Subject.
 * Showing it runs FormShow, which selects the old text, and editing runs txtSubjectChange, which
 * decides whether OK can be pressed.
 */
#include "bookview/uFrmUpdateSubject.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/uUtilsUI.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Tracks the shared dialog without owning it: the pointer turns null when a parent deletes the
// dialog, and Instance then builds a new one.
QPointer<TfrmUpdateSubject> SubjectInstance;
}

TfrmUpdateSubject::TfrmUpdateSubject(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmUpdateSubject"));
    setWindowTitle(QStringLiteral("Update subject"));
    auto* lblTitle = Named(new QLabel(QStringLiteral("Update the subject of this topic"), this), "lblTitle");
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    auto* lblSubject = Named(new QLabel(QStringLiteral("New subject:"), this), "lblSubject");
    txtSubject = Named(new QLineEdit(this), "txtSubject");
    lblSubject->setBuddy(txtSubject);
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    // Buttons in a dialog are auto-default and would take over the default role on getting the
    // focus; OK keeps it this way.
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblSubject);
    layout->addWidget(txtSubject);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(GlobalUtils::ScaleFrom96DPI(380), sizeHint().height());

    connect(txtSubject, &QLineEdit::textChanged, this, [this] { txtSubjectChange(); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    // The edit has not signalled a change yet, so OK gets its first state here: disabled while the
    // edit is empty.
    txtSubjectChange();
}

TfrmUpdateSubject::~TfrmUpdateSubject() = default;

TfrmUpdateSubject& TfrmUpdateSubject::Instance() {
    if (!SubjectInstance) {
        const Utils::TWaitCursor wait;
        SubjectInstance = new TfrmUpdateSubject(ApplicationMainForm());
        // Deletes the dialog while the application object is being destroyed; if its parent was
        // faster, the pointer is null and the delete does nothing.
        qAddPostRoutine([] { delete SubjectInstance.data(); });
    }
    return *SubjectInstance;
}

QString TfrmUpdateSubject::Subject() const {
    return txtSubject->text();
}

void TfrmUpdateSubject::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    FormShow();
}

void TfrmUpdateSubject::FormShow() {
    txtSubject->setFocus(Qt::OtherFocusReason);
    // With the old subject selected, typing replaces it at once.
    txtSubject->selectAll();
    txtSubjectChange();
}

void TfrmUpdateSubject::txtSubjectChange() {
    cmdOK->setEnabled(!txtSubject->text().trimmed().isEmpty());
}
