/*
 * Lets the user type a verse reference and hands back the range of the candidate picked. Typed
 * text goes through txtRefPopulate, which fills the candidate list; a pick goes through
 * txtRefSelectedItem, which sets FRange, shows a confirmation and enables cmdOK. TntFormShow
 * resets this state at each show, so SetInitialReference has to be called before the dialog is
 * shown. Enter and Escape belong to the candidate list while it is open and to the dialog
 * otherwise.
 */
#include "bookview/uFrmNewComment.h"

#include "bibleview/TVerseSelectEdit.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVHtmlImport.h"
#include "platform/richview/TRichView.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The main form owns the dialog and may destroy it first. The QPointer then turns null, so
// Instance() makes a new one and the exit routine deletes nothing.
QPointer<TfrmNewComment> CommentInstance;
}

TfrmNewComment::TfrmNewComment(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmNewComment"));
    setWindowTitle(QStringLiteral("Select verse reference for comment"));
    resize(GlobalUtils::ScaleFrom96DPI(420), GlobalUtils::ScaleFrom96DPI(250));

    auto* lblVerse = Named(new QLabel(QStringLiteral("Verse reference:"), this), "lblVerse");
    txtRef = Named(new TVerseSelectEdit(this), "txtRef");
    // Its Bible menu's button is not offered here.
    for (QAction* action : txtRef->actions())
        txtRef->removeAction(action);
    txtRef->SetOnVerseClick(nullptr);
    lblVerse->setBuddy(txtRef);
    lblRef = Named(new QLabel(this), "lblRef");
    lblRef->setTextFormat(Qt::PlainText);
    lblRef->setWordWrap(true);
    lblHelp =
        Named(new QLabel(QStringLiteral("(type a verse ref and press ENTER to verify)"), this), "lblHelp");
    lblTIP = Named(new QLabel(this), "lblTIP");
    lblTIP->setText(
        QStringLiteral("<p>You may add a comment on a whole book (<b>Luke</b>), a single chapter "
                       "(<b>Luke 5</b>), a single verse (<b>Luke 5:3</b>) or a continuous range of "
                       "verses within one chapter (<b>Luke 5:3-12</b>).</p>"));
    // lblTIP stays hidden and out of the layout. It only carries the tip's HTML, which
    // polTrAfterTranslate renders in reader.
    lblTIP->hide();
    reader = Named(new TRichView(this), "reader");
    reader->setFocusPolicy(Qt::NoFocus);
    RvApplyTextEngineToView(reader);
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    // With autoDefault off on both buttons, Enter is decided by keyPressEvent alone and not by
    // whichever button QDialog would press.
    cmdOK->setAutoDefault(false);
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblVerse);
    layout->addWidget(txtRef);
    layout->addWidget(lblHelp);
    layout->addWidget(lblRef);
    layout->addWidget(reader, 1);
    layout->addLayout(buttons);

    txtRef->installEventFilter(this);
    txtRef->OnPopulate = [this](TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
        txtRefPopulate(text, items);
    };
    txtRef->OnSelectedItem = [this](TVerseSelectEdit&, const TTypedProposals& items, int index) {
        txtRefSelectedItem(items, index);
    };
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Assigned before Translate(), because reader gets its text nowhere but in
    // polTrAfterTranslate.
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { polTrAfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmNewComment::~TfrmNewComment() = default;

TfrmNewComment& TfrmNewComment::Instance() {
    if (!CommentInstance) {
        const Utils::TWaitCursor wait;
        CommentInstance = new TfrmNewComment(ApplicationMainForm());
        qAddPostRoutine([] { delete CommentInstance.data(); });
    }
    return *CommentInstance;
}

// Rebuilds the tip from lblTIP's current text. The document is cleared first so that a repeated
// call does not append a second copy, and Format() comes last because it lays out the text with
// the styles and resolution set above it.
void TfrmNewComment::polTrAfterTranslate() {
    reader->Clear();
    TRVDocument& tip = reader->Document();
    ImportHtml(tip, lblTIP->text(), QString());
    for (TRVTextStyle& style : reader->Style().TextStyles()) {
        style.FontName = font().family();
        style.Unicode = true;
    }
    reader->Style().SetPixelsPerInch(logicalDpiY());
    reader->SetColor(FromQColor(palette().color(QPalette::Window)));
    reader->Format();
}

void TfrmNewComment::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    TntFormShow();
}

// FInitialReference is used up here, so a later show without a new one starts empty. FRange is
// reset only at a show: a range picked before Cancel stays in it, so Range() counts only together
// with an accepted result.
void TfrmNewComment::TntFormShow() {
    cmdOK->setEnabled(false);
    lblRef->clear();
    txtRef->SetTextEx(FInitialReference);
    if (!FInitialReference.isEmpty())
        txtRef->selectAll();
    FInitialReference.clear();
    txtRef->setFocus(Qt::OtherFocusReason);
    FRange = TBCVR();
}

void TfrmNewComment::hideEvent(QHideEvent* event) {
    txtRef->ClosePopup();
    TOVForm::hideEvent(event);
}

// Only the candidates are kept. The parsed range, chapter and verse are dropped, since the range
// is taken later from the candidate picked.
void TfrmNewComment::txtRefPopulate(const QString& text, TTypedProposals& items) {
    TBCVR range;
    int chapter = 0, verse = 0;
    TTypedReferences::ParseTypedReference(text, nullptr, range, false, chapter, verse, items);
}

void TfrmNewComment::txtRefSelectedItem(const TTypedProposals& items, int index) {
    TBCVR range;
    TTypedReferences::GetCompletionRange(items, index, range, false, nullptr);
    // First 0 means that the candidate gave no range; an earlier pick, its label and the state of
    // OK then stay as they were.
    if (range.First == 0)
        return;
    FRange = range;
    lblRef->setText(FormatMessage(GetMessageText("rc_newcmt_addconfirm"),
                                  {GlobalUtils::BCVRToDisplayText(range, 1).trimmed()}));
    cmdOK->setEnabled(true);
}

bool TfrmNewComment::eventFilter(QObject* watched, QEvent* event) {
    // The form sees the reference box's keys first.
    if (watched == txtRef && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Returning true keeps the key from the edit. With the list open the key passes on, so
        // Enter can pick and Escape can close the list without ending the dialog.
        if ((enter || key->key() == Qt::Key_Escape) && !txtRef->PopupVisible()) {
            keyPressEvent(key);
            return true;
        }
    }
    return TOVForm::eventFilter(watched, event);
}

void TfrmNewComment::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The list takes Enter while it is open (a candidate is picked).
        if (!txtRef->PopupVisible() && cmdOK->isEnabled())
            accept();
        // Accepted even when OK is disabled, so Enter without a picked range does nothing and goes
        // no further.
        event->accept();
        return;
    case Qt::Key_Escape:
        if (!txtRef->PopupVisible())
            reject();
        event->accept();
        return;
    default:
        TOVForm::keyPressEvent(event);
    }
}
