/*
 * Builds the find dialog and, as a subclass, the replace dialog from one set of controls. The find
 * dialog creates the replace controls too but hides them, and the replace dialog shows them again.
 * A caller sets the texts, options and events, then calls Execute, which returns at once; button
 * clicks come back through OnFind, OnReplace and OnClose, whose handlers can read the texts and
 * Options. The replace button pressed last is state shared by all replace dialogs.
 */
#include "markup/ui/frmFindDialogEx.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The replace button pressed last in any replace dialog; none at start.
TFindOptions LastReplaceButton;

} // namespace

TFindDialogEx::TFindDialogEx(QWidget* owner) : TFindDialogEx(owner, true) {}

TFindDialogEx::TFindDialogEx(QWidget* owner, bool translate) : TOVForm(owner) {
    setObjectName(QStringLiteral("FindDialogEx"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    lblFindWhat = named(new QLabel(QStringLiteral("Find what: "), this), "lblFindWhat");
    txtFind = named(new QLineEdit(this), "txtFind");
    lblFindWhat->setBuddy(txtFind);
    lblReplace = named(new QLabel(QStringLiteral("Replace with:"), this), "lblReplace");
    txtReplace = named(new QLineEdit(this), "txtReplace");
    lblReplace->setBuddy(txtReplace);
    cmdFind = named(new QPushButton(QStringLiteral("&Find Next"), this), "cmdFind");
    cmdFind->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdReplace = named(new QPushButton(QStringLiteral("&Replace"), this), "cmdReplace");
    cmdReplaceAll = named(new QPushButton(QStringLiteral("Replace &All"), this), "cmdReplaceAll");

    pnlOptions = named(new QWidget(this), "pnlOptions");
    chkWholeWord = named(new QCheckBox(QStringLiteral("Match &whole word only"), pnlOptions), "chkWholeWord");
    chkMatchCase = named(new QCheckBox(QStringLiteral("Match &case"), pnlOptions), "chkMatchCase");
    grpDirection = named(new QGroupBox(QStringLiteral("Direction"), pnlOptions), "grpDirection");
    // The common parent makes the two exclusive, so SetOptions needs to check only one of them.
    optUp = named(new QRadioButton(QStringLiteral("&Up"), grpDirection), "optUp");
    optDown = named(new QRadioButton(QStringLiteral("&Down"), grpDirection), "optDown");
    optDown->setChecked(true);

    auto* directionLayout = new QHBoxLayout(grpDirection);
    directionLayout->addWidget(optUp);
    directionLayout->addWidget(optDown);
    auto* checks = new QVBoxLayout;
    checks->addStretch(1);
    checks->addWidget(chkWholeWord);
    checks->addWidget(chkMatchCase);
    auto* optionsLayout = new QHBoxLayout(pnlOptions);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addLayout(checks);
    optionsLayout->addWidget(grpDirection);

    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // hidden rows take no room
    layout->addWidget(lblFindWhat, 0, 0);
    layout->addWidget(txtFind, 0, 1);
    layout->addWidget(cmdFind, 0, 2);
    layout->addWidget(lblReplace, 1, 0);
    layout->addWidget(txtReplace, 1, 1);
    layout->addWidget(cmdReplace, 1, 2);
    layout->addWidget(pnlOptions, 2, 0, 3, 2, Qt::AlignBottom);
    layout->addWidget(cmdReplaceAll, 2, 2);
    layout->addWidget(cmdCancel, 3, 2);
    layout->setRowStretch(4, 1);
    txtFind->setMinimumWidth(200);

    for (QWidget* replaceOnly : {static_cast<QWidget*>(lblReplace), static_cast<QWidget*>(txtReplace),
                                 static_cast<QWidget*>(cmdReplace), static_cast<QWidget*>(cmdReplaceAll)})
        replaceOnly->setVisible(false);

    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFindClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(cmdReplace, &QPushButton::clicked, this, [this] { cmdReplaceClick(cmdReplace); });
    connect(cmdReplaceAll, &QPushButton::clicked, this, [this] { cmdReplaceClick(cmdReplaceAll); });

    // Translation comes last, when all controls and their English texts exist. The replace dialog
    // passes false and translates by itself, since a class name read here would still be
    // TFindDialogEx.
    if (translate) {
        polTr->SetManager(GetPolyglotManager());
        polTr->Translate();
    }
}

TFindDialogEx::~TFindDialogEx() = default;

QString TFindDialogEx::FindText() const { return txtFind->text(); }
void TFindDialogEx::SetFindText(const QString& text) { txtFind->setText(text); }
QString TFindDialogEx::ReplaceText() const { return txtReplace->text(); }
void TFindDialogEx::SetReplaceText(const QString& text) { txtReplace->setText(text); }

// Only the user's three choices are reported, not flags such as frDisableUpDown given to
// SetOptions. Whole word with Down gives 0x0800 + 0x0001 = 0x0801.
TFindOptions TFindDialogEx::Options() const {
    TFindOptions options;
    if (chkWholeWord->isChecked())
        options |= frWholeWord;
    if (chkMatchCase->isChecked())
        options |= frMatchCase;
    if (optDown->isChecked())
        options |= frDown;
    return options;
}

// A flag left out counts as off: frMatchCase alone selects Up and hides both replace buttons, so a
// caller that wants those has to pass frReplace and frReplaceAll each time. The replace field and
// its label are not touched.
void TFindDialogEx::SetOptions(TFindOptions options) {
    chkWholeWord->setChecked(options.testFlag(frWholeWord));
    chkMatchCase->setChecked(options.testFlag(frMatchCase));
    (options.testFlag(frDown) ? optDown : optUp)->setChecked(true);
    grpDirection->setVisible(!options.testFlag(frDisableUpDown));
    cmdReplace->setVisible(options.testFlag(frReplace));
    cmdReplaceAll->setVisible(options.testFlag(frReplaceAll));
}

bool TFindDialogEx::Execute() {
    // There may be no main form, and a dialog that is itself the main window cannot be its own
    // owner; in both cases it is shown without setting one.
    if (QWidget* mainForm = ApplicationMainForm(); mainForm && mainForm->window() != this) {
        winId(); // the native window the owner is set on
        SetOwnerWindow(mainForm);
    }
    show();
    raise();
    activateWindow();
    return true;
}

void TFindDialogEx::CloseDialog() { hide(); }

void TFindDialogEx::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    txtFind->setFocus();
}

void TFindDialogEx::reject() { cmdCancelClick(); }

void TFindDialogEx::cmdFindClick() {
    // Calling an empty std::function throws, so an event that was not set is skipped.
    if (OnFind)
        OnFind(this);
}

void TFindDialogEx::cmdCancelClick() {
    // The handler must leave the dialog alive, as the reject below still works on it.
    if (OnClose)
        OnClose(this);
    // The qualified call goes to the base class; a plain reject() would come back here through the
    // override without end.
    TOVForm::reject();
}

void TFindDialogEx::cmdReplaceClick(QPushButton* sender) {
    // Stored before the event, so that a handler calling Options already sees which button was
    // pressed.
    LastReplaceButton = sender == cmdReplace ? TFindOptions(frReplace) : TFindOptions(frReplaceAll);
    if (OnReplace)
        OnReplace(this);
}

TReplaceDialogEx::TReplaceDialogEx(QWidget* owner) : TFindDialogEx(owner, false) {
    setObjectName(QStringLiteral("ReplaceDialogEx"));
    setWindowTitle(QStringLiteral("Replace"));
    for (QWidget* replaceOnly : {static_cast<QWidget*>(lblReplace), static_cast<QWidget*>(txtReplace),
                                 static_cast<QWidget*>(cmdReplace), static_cast<QWidget*>(cmdReplaceAll)})
        replaceOnly->setVisible(true);
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TReplaceDialogEx::~TReplaceDialogEx() = default;

// With Replace pressed last, 0x0801 becomes 0x0A01. The flag stays when Find Next is pressed
// afterwards, so a find handler sees it too.
TFindOptions TReplaceDialogEx::Options() const { return TFindDialogEx::Options() | LastReplaceButton; }
