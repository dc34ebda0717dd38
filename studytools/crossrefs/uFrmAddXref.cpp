/*
 * Dialog that collects what a new cross reference needs: a target verse or range, and the set to
 * hold it. Prepare clears the previous use and must run before each show, as one instance is
 * reused. The target comes from a chosen candidate (ChooseRange), a picked verse (ChooseVerse) or
 * plain typing (TypedTextChanged), which meet in FTarget and the enabled state of OK. OkClicked
 * saves only the name of the chosen set; the pair itself is not written here, and the result is
 * read through Target, GetSelectedSet and Accepted.
 */
#include "studytools/crossrefs/uFrmAddXref.h"

#include "bibleview/TVerseSelectEdit.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "shell/api/MainMessages.h"
#include "store/TBXrefs.h"
#include "store/TTypedReferences.h"
#include "store/TUserDataManager.h"
#include "studytools/crossrefs/CrossrefsSettings.h"
#include "studytools/crossrefs/XrefRules.h"
#include "studytools/crossrefs/XrefSets.h"
#include "studytools/crossrefs/uFrmViewXRefs.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Becomes null by itself when the form is destroyed, for example by its owner, so EnsureCreated
// can then make a new one.
QPointer<TfrmAddXref> AddXrefInstance;
using CrossrefsSettings::kSelectedSet;
} // namespace

TfrmAddXref::TfrmAddXref(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmAddXref"));
    setWindowTitle(QStringLiteral("Add cross reference"));
    resize(420, 330);

    auto* lblFrom = new QLabel(QStringLiteral("Add a cross reference from:"), this);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    lblVerse = new QLabel(this);
    lblVerse->setObjectName(QStringLiteral("lblVerse"));
    QFont bold = lblVerse->font();
    bold.setBold(true);
    lblVerse->setFont(bold);
    auto* lblTo = new QLabel(QStringLiteral("&To (a verse or a range of verses):"), this);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    vse = new TVerseSelectEdit(this);
    vse->setObjectName(QStringLiteral("vse"));
    lblTo->setBuddy(vse);
    auto* lblSets = new QLabel(QStringLiteral("&In the cross-references set:"), this);
    lblSets->setObjectName(QStringLiteral("lblSets"));
    lstSets = new QListWidget(this);
    lstSets->setObjectName(QStringLiteral("lstSets"));
    lblSets->setBuddy(lstSets);
    cmdExplore = new QPushButton(QStringLiteral("..."), this);
    cmdExplore->setObjectName(QStringLiteral("cmdExplore"));
    cmdExplore->setFixedWidth(32);
    cmdOrganize = new QPushButton(QStringLiteral("Organize..."), this);
    cmdOrganize->setObjectName(QStringLiteral("cmdOrganize"));
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* setsRow = new QHBoxLayout;
    setsRow->addWidget(lstSets, 1);
    setsRow->addWidget(cmdExplore, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOrganize);
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFrom);
    layout->addWidget(lblVerse);
    layout->addSpacing(6);
    layout->addWidget(lblTo);
    layout->addWidget(vse);
    layout->addSpacing(6);
    layout->addWidget(lblSets);
    layout->addLayout(setsRow, 1);
    layout->addLayout(buttons);

    // Only the candidates matter here; the range, chapter and verse that the parser also returns
    // are dropped.
    vse->OnPopulate = [](TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
        TBCVR range;
        int chapter = 0, verse = 0;
        TTypedReferences::ParseTypedReference(text, nullptr, range, false, chapter, verse, items);
    };
    vse->OnSelectedItem = [this](TVerseSelectEdit&, const TTypedProposals& items, int index) {
        TBCVR range;
        TTypedReferences::GetCompletionRange(items, index, range, false, nullptr);
        if (range.First)
            ChooseRange(range);
    };
    // QLineEdit sends textEdited for the user's own edits, not for setText.
    connect(vse, &QLineEdit::textEdited, this, &TfrmAddXref::TypedTextChanged);
    vse->SetOnVerseClick(
        [this](TVerseSelectEdit&, int book, int chapter, int verse) { ChooseVerse(book, chapter, verse); });
    connect(cmdOk, &QPushButton::clicked, this, &TfrmAddXref::OkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdOrganize, &QPushButton::clicked, this, &TfrmAddXref::OrganizeClicked);
    connect(cmdExplore, &QPushButton::clicked, this, &TfrmAddXref::ExploreClicked);

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmAddXref::~TfrmAddXref() = default;

TfrmAddXref& TfrmAddXref::EnsureCreated() {
    if (!AddXrefInstance) {
        const Utils::TWaitCursor wait;
        AddXrefInstance = new TfrmAddXref(ApplicationMainForm());
        // Runs while the application object is being destroyed. If the main form has already taken
        // this one along, the pointer is null and the delete does nothing.
        qAddPostRoutine([] { delete AddXrefInstance.data(); });
    }
    return *AddXrefInstance;
}

void TfrmAddXref::ShowForVerse(const TVolumePtr& volume, TBCV source, const QString& section) {
    Prepare(volume, source, section);
    RunXrefDialog(*this);
}

void TfrmAddXref::Prepare(const TVolumePtr& volume, TBCV source, const QString& section) {
    FAccepted = false;
    FChanged = false;
    FVolume = volume;
    FSection = section;
    FSource = source;
    vse->SetTextEx(QString());
    lblVerse->setText(GlobalUtils::BCVRToDisplayText(BCVToBCVR(source), 1));
    // This and the reset of FTarget come after the box is emptied, so the dialog starts without a
    // target whatever the emptying sets off.
    cmdOk->setEnabled(false);
    FTarget = 0;
    FillSets(false);
    // Selects the set used last. With A and B listed and B stored, row becomes 1. No stored name,
    // or one that matches no set, gives the first row; a stored set that exists but is not listed,
    // such as a read-only one, gives -1, no selection.
    const QString stored = Config::Read(kSelectedSet);
    const TUserDataManager* manager = UserDataManager();
    const TBXrefs* last = manager && !stored.isEmpty() ? manager->FindXrefs(stored) : nullptr;
    int row = lstSets->count() > 0 ? 0 : -1;
    if (last) {
        row = -1;
        for (size_t i = 0; i < FSets.size(); ++i)
            if (FSets[i] == last)
                row = int(i);
    }
    lstSets->setCurrentRow(row);
}

// Row i of the list shows FSets[i], which is how GetSelectedSet finds the set, so both must be
// filled together and the list must never be sorted on its own.
void TfrmAddXref::FillSets(bool withReadOnly) {
    lstSets->clear();
    FSets.clear();
    for (TBXrefs* set : UserXrefSets(UserDataManager()))
        if (withReadOnly || !set->IsReadOnly()) {
            lstSets->addItem(set->Description());
            FSets.push_back(set);
        }
}

void TfrmAddXref::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    vse->setFocus(Qt::OtherFocusReason);
    FChanged = false;
}

void TfrmAddXref::hideEvent(QHideEvent* event) {
    vse->ClosePopup();
    TOVForm::hideEvent(event);
}

TBXrefs* TfrmAddXref::GetSelectedSet() const {
    const int row = lstSets->currentRow();
    return row >= 0 && size_t(row) < FSets.size() ? FSets[size_t(row)] : nullptr;
}

bool TfrmAddXref::OkEnabled() const {
    return cmdOk->isEnabled();
}

// The text goes into the box before the size is checked, so a refused range stays visible there.
// FChoiceRefused tells OkClicked, which may have set off this call, not to go on.
void TfrmAddXref::ChooseRange(const TBCVR& range) {
    const QString text = GlobalUtils::BCVRToDisplayText(range, 1);
    vse->SetTextEx(text);
    vse->setCursorPosition(int(text.size()));
    TBCV target = 0;
    // The number of following verses has to fit the target's low byte: 256 verses are the first
    // plus 255, the most a byte holds.
    FChoiceRefused = !XrefTargetOfRange(range, target);
    if (FChoiceRefused) {
        AppMessageBox(GetMessageText("rc_addxref_range_too_big"), MB_ICONWARNING, this);
        return;
    }
    FTarget = target;
    cmdOk->setEnabled(true);
}

void TfrmAddXref::ChooseVerse(int book, int chapter, int verse) {
    const TBCV bcv = MakeBCV(book, chapter, verse);
    // An index below 1 means that the numbers name no verse; the earlier choice then stays.
    if (BCVToVerseIndex(bcv) < 1)
        return;
    FTarget = bcv;
    vse->SetTextEx(GlobalUtils::BCVRToDisplayText(BCVToBCVR(bcv), 1));
    vse->setFocus(Qt::OtherFocusReason);
    cmdOk->setEnabled(true);
}

void TfrmAddXref::TypedTextChanged(const QString& text) {
    // The target follows what Enter would choose: the first candidate.
    TTypedProposals items;
    // Filled by both calls below; the value that counts is the one for candidate 0. A range that
    // is too large only clears the target, without the message ChooseRange shows, as this runs at
    // each edit.
    TBCVR range;
    int chapter = 0, verse = 0;
    TTypedReferences::ParseTypedReference(text, nullptr, range, false, chapter, verse, items);
    TTypedReferences::GetCompletionRange(items, 0, range, false, nullptr);
    TBCV target = 0;
    if (!range.First || !XrefTargetOfRange(range, target))
        target = 0;
    // Stored even when 0, so a target from earlier text cannot be accepted along with text that no
    // longer names it.
    FTarget = target;
    cmdOk->setEnabled(target != 0);
}

void TfrmAddXref::OkClicked() {
    // The list may be open still even after a click on OK took the focus
    // from the box: its closing is on its way.
    if (vse->PopupVisible()) {
        // The highlighted candidate is chosen, as Enter chooses it, and the
        // click goes on with it: OK is not clicked twice.
        FChoiceRefused = false;
        // sendEvent delivers before it returns, so both events can live on the stack.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(vse, &down);
        QCoreApplication::sendEvent(vse, &up);
        // The box hands its choice on later: taken now.
        QCoreApplication::sendPostedEvents(vse);
        // The choice may have been refused as too large or have given no target; either way the
        // dialog stays open.
        if (FChoiceRefused || !cmdOk->isEnabled())
            return;
    }
    if (lstSets->count() == 0 || FTarget == 0)
        return;
    // Prepare can leave no row selected; the first set is taken then.
    if (lstSets->currentRow() < 0)
        lstSets->setCurrentRow(0);
    // Saves Name and not the Description shown in the list, because Prepare looks the set up by
    // the stored name.
    if (TBXrefs* set = GetSelectedSet())
        Config::Write(kSelectedSet, set->Name());
    // Both flags are set before accept, so whatever reacts to the closing finds them ready.
    FAccepted = true;
    FChanged = true;
    accept();
}

void TfrmAddXref::OrganizeClicked() {
    SendMainMessage(WM_OV_ORGANIZEXREFS);
    // The organiser may have added or removed sets, so the pointers in FSets are renewed before
    // they are used again.
    FillSets(true);
    lstSets->setCurrentRow(lstSets->count() > 0 ? 0 : -1);
}

void TfrmAddXref::ExploreClicked() {
    TBXrefs* set = GetSelectedSet();
    if (!set)
        return;
    TfrmViewXRefs viewer(this);
    viewer.SetVolume(FVolume);
    viewer.SetSection(FSection);
    viewer.Load(set);
    // A set listed after "Organize..." may be one that can only be read.
    viewer.SetReadOnly(set->IsReadOnly());
    RunXrefDialog(viewer);
    // Combined with the old value, so that a second look without changes does not wipe out the
    // changes of the first.
    FChanged = FChanged || viewer.Changed();
}
