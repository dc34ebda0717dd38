/*
 * Asks for the title of a new topic and its position relative to the current one. Each show
 * empties the title through TntFormShow, and each edit runs txtSubjectChange, which keeps cmdOK in
 * step with the text. The position buttons and the current topic's description are public and are
 * not reset at a show, so the caller sets them beforehand and reads the choice, with Subject(),
 * after an accepted result.
 */
#include "bookview/uFrmNewDctEntry.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/uUtilsUI.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Turns null if the main form destroys the dialog first, so the exit routine's delete is then
// harmless and Instance() can build it again.
QPointer<TfrmNewDctEntry> EntryInstance;

// Changes a copy of the label's own font, which keeps family and size, and returns the label so
// that the call can wrap its creation.
QLabel* Bold(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
} // namespace

TfrmNewDctEntry::TfrmNewDctEntry(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmNewDctEntry"));
    setWindowTitle(QStringLiteral("Add new entry"));
    auto* lblTitle =
        Bold(Named(new QLabel(QStringLiteral("Add a new topic for the current module"), this), "lblTitle"));
    auto* lblStep1 = Bold(Named(new QLabel(QStringLiteral("1."), this), "lblStep1"));
    auto* lblSubject = Named(
        new QLabel(QStringLiteral("What is the subject (title) of your new topic?"), this), "lblSubject");
    txtSubject = Named(new QLineEdit(this), "txtSubject");
    lblSubject->setBuddy(txtSubject);
    auto* lblStep2 = Bold(Named(new QLabel(QStringLiteral("2."), this), "lblStep2"));
    auto* lblWhere =
        Named(new QLabel(QStringLiteral("Where exactly you want to add this new topic?"), this), "lblWhere");
    optBefore = Named(new QRadioButton(QStringLiteral("Add it before the current one"), this), "optBefore");
    optAfter = Named(new QRadioButton(QStringLiteral("Add it after the current one"), this), "optAfter");
    // The starting choice only. The three buttons share a parent and so exclude each other, and
    // the last choice survives from one show to the next.
    optAfter->setChecked(true);
    optChild =
        Named(new QRadioButton(QStringLiteral("Add it as a child of the current one"), this), "optChild");
    lblCurTopic = Named(new QLabel(QStringLiteral("Current topic:"), this), "lblCurTopic");
    lblCurTopicDescr = Bold(Named(new QLabel(QStringLiteral("[ - ]"), this), "lblCurTopicDescr"));
    // A topic title may hold characters such as "<"; plain text shows them as they are instead of
    // reading them as markup.
    lblCurTopicDescr->setTextFormat(Qt::PlainText);
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    // Enter in the subject box presses OK, and has no effect while OK is disabled.
    cmdOK->setDefault(true);
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(lblStep1, 0, 0, Qt::AlignTop);
    grid->addWidget(lblSubject, 0, 1);
    grid->addWidget(txtSubject, 1, 1);
    grid->addWidget(lblStep2, 2, 0, Qt::AlignTop);
    grid->addWidget(lblWhere, 2, 1);
    grid->addWidget(optBefore, 3, 1);
    grid->addWidget(optAfter, 4, 1);
    grid->addWidget(optChild, 5, 1);
    // The description 5 pixels right of its label.
    auto* current = new QHBoxLayout;
    current->setSpacing(5);
    current->addWidget(lblCurTopic);
    current->addWidget(lblCurTopicDescr, 1);
    grid->addLayout(current, 6, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(GlobalUtils::ScaleFrom96DPI(420), sizeHint().height());

    connect(txtSubject, &QLineEdit::textChanged, this, [this] { txtSubjectChange(); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    // No textChanged has been sent yet, so OK is disabled by a direct call.
    txtSubjectChange();
}

TfrmNewDctEntry::~TfrmNewDctEntry() = default;

TfrmNewDctEntry& TfrmNewDctEntry::Instance() {
    if (!EntryInstance) {
        const Utils::TWaitCursor wait;
        EntryInstance = new TfrmNewDctEntry(ApplicationMainForm());
        qAddPostRoutine([] { delete EntryInstance.data(); });
    }
    return *EntryInstance;
}

QString TfrmNewDctEntry::Subject() const {
    return txtSubject->text();
}

void TfrmNewDctEntry::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    TntFormShow();
}

void TfrmNewDctEntry::TntFormShow() {
    txtSubject->clear();
    txtSubject->setFocus(Qt::OtherFocusReason);
    // Clearing a box that is already empty sends no textChanged, hence the explicit call.
    txtSubjectChange();
}

// Trimming serves the test only: "  " keeps OK disabled, while " Grace " enables it and Subject()
// returns it with its spaces.
void TfrmNewDctEntry::txtSubjectChange() {
    cmdOK->setEnabled(!txtSubject->text().trimmed().isEmpty());
}
