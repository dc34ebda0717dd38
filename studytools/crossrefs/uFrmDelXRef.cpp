/*
 * Dialog that deletes one pair, FPair, from the sets the user ticks among those that hold it.
 * FPair and FViewSets must be filled in before the form is shown, because showEvent calls Prepare,
 * which builds the list from them. A tick leads through itemChanged to UpdateOk, and OkClicked
 * then deletes from each ticked set. Rows of lstSets and entries of FListed correspond by
 * position.
 */
#include "studytools/crossrefs/uFrmDelXRef.h"

#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "store/TBXrefs.h"
#include "store/TUserDataManager.h"
#include "studytools/crossrefs/XrefSets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Becomes null when the form is destroyed, so the exit routine in EnsureCreated does not delete it
// a second time.
QPointer<TfrmDelXRef> DelXrefInstance;
} // namespace

TfrmDelXRef::TfrmDelXRef(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmDelXRef"));
    setWindowTitle(QStringLiteral("Delete cross reference"));
    resize(400, 280);

    auto* lblCaption = new QLabel(QStringLiteral("Delete the cross reference"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblPair = new QLabel(this);
    lblPair->setObjectName(QStringLiteral("lblPair"));
    QFont bold = lblPair->font();
    bold.setBold(true);
    lblPair->setFont(bold);
    auto* lblSets = new QLabel(QStringLiteral("from the following cross-references sets:"), this);
    lblSets->setObjectName(QStringLiteral("lblSets"));
    lstSets = new QListWidget(this);
    lstSets->setObjectName(QStringLiteral("lstSets"));
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addWidget(lblPair);
    layout->addWidget(lblSets);
    layout->addWidget(lstSets, 1);
    layout->addLayout(buttons);

    // Ticking raises itemChanged, but so does any other change to an item, which is why Prepare
    // blocks the list's signals.
    connect(lstSets, &QListWidget::itemChanged, this, &TfrmDelXRef::UpdateOk);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmDelXRef::OkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmDelXRef::~TfrmDelXRef() = default;

TfrmDelXRef& TfrmDelXRef::EnsureCreated() {
    if (!DelXrefInstance) {
        const Utils::TWaitCursor wait;
        DelXrefInstance = new TfrmDelXRef(ApplicationMainForm());
        qAddPostRoutine([] { delete DelXrefInstance.data(); });
    }
    return *DelXrefInstance;
}

void TfrmDelXRef::showEvent(QShowEvent* event) {
    Prepare();
    TOVForm::showEvent(event);
}

void TfrmDelXRef::Prepare() {
    // Without this, setting flags and check state below would run UpdateOk for each half-built
    // item. It is called once at the end instead.
    const QSignalBlocker quiet(lstSets);
    lstSets->clear();
    FListed.clear();
    for (TBXrefs* set : UserXrefSets(UserDataManager())) {
        bool holds = false;
        try {
            // Read-only sets are ruled out first, so XrefExists is not even asked for them.
            holds = !set->IsReadOnly() && set->XrefExists(FPair);
        } catch (const std::exception&) {
            // A set that cannot be read is not offered.
        }
        if (!holds)
            continue;
        bool shown = false;
        // Ticks the sets in FViewSets beforehand. The names are compared as well, so a set matches
        // even when the view holds a different object for it.
        for (const std::shared_ptr<TBXrefs>& viewSet : FViewSets)
            shown = shown || (viewSet && (viewSet.get() == set || viewSet->Name() == set->Name()));
        // Passing lstSets adds the item to the list, which then owns it; the push_back below keeps
        // FListed in step with the rows.
        auto* item = new QListWidgetItem(set->Description(), lstSets);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        FListed.push_back(set);
    }
    // First is a plain verse, while Last may span several, hence the two different conversions.
    lblPair->setText(
        QStringLiteral("%1 > %2").arg(GlobalUtils::BCVRToDisplayText(BCVToBCVR(FPair.First), 1),
                                      GlobalUtils::BCVRToDisplayText(SpanBCVToBCVR(FPair.Last), 1)));
    UpdateOk();
}

bool TfrmDelXRef::OkEnabled() const {
    return cmdOk->isEnabled();
}

// One ticked row is enough; an empty list leaves OK disabled.
void TfrmDelXRef::UpdateOk() {
    bool any = false;
    for (int row = 0; row < lstSets->count(); ++row)
        any = any || lstSets->item(row)->checkState() == Qt::Checked;
    cmdOk->setEnabled(any);
}

void TfrmDelXRef::OkClicked() {
    if (!OkEnabled())
        return;
    QStringList failed;
    // Each set is handled on its own, with nothing rolled back. If the second of three ticked sets
    // throws, the first and third still lose the pair, the message names the second, and the
    // dialog closes as accepted.
    for (int row = 0; row < lstSets->count() && size_t(row) < FListed.size(); ++row) {
        if (lstSets->item(row)->checkState() != Qt::Checked)
            continue;
        try {
            FListed[size_t(row)]->DeleteXref(FPair);
        } catch (const std::exception& e) {
            failed << FListed[size_t(row)]->Description() + QStringLiteral(": ") +
                          QString::fromUtf8(e.what());
        }
    }
    if (!failed.isEmpty())
        AppMessageBox(GetMessageText("rc_xrefs_op_failed") + failed.join(u'\n'), MB_ICONERROR, this);
    accept();
}
