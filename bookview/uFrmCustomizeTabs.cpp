#include "bookview/uFrmCustomizeTabs.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace CustomizeTabsRules {

bool IsValidSetName(const QString& name) {
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name)
        if (c == u'[' || c == u']' || c == u'=' || c.category() == QChar::Other_Control ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

QString NewRecordId(const TTabsLayout& layout, const std::function<int()>& draw) {
    for (;;) {
        const QString id = QStringLiteral("_recid_") + QString::number(draw());
        bool taken = false;
        for (const TTabLayoutRec& item : layout.Items())
            taken = taken || item.Id == id;
        if (!taken)
            return id;
    }
}

} // namespace CustomizeTabsRules

namespace {

const QString General = QStringLiteral("general");
const QString& Prefix = TTabsLayout::LayoutPrefix;

} // namespace

TfrmCustomizeBookTabs::TfrmCustomizeBookTabs(TTntCustomIniFile& ini, QWidget* owner)
    : TOVForm(owner), FIni(ini) {
    setObjectName(QStringLiteral("frmCustomizeBookTabs"));
    setWindowTitle(QStringLiteral("Select a set of modules or create a new one"));
    setSizeGripEnabled(true);

    optChooseFromSaved =
        Named(new QRadioButton(QStringLiteral("Choose one of the saved/available sets:"), this),
              "optChooseFromSaved");
    lstLayouts = Named(new QListWidget(this), "lstLayouts");
    lstLayouts->setFlow(QListView::TopToBottom);
    lstLayouts->setWrapping(true);
    lstLayouts->setResizeMode(QListView::Adjust);
    auto* lblTip1 =
        Named(new QLabel(QStringLiteral("Check the saved sets that you want to be accessible directly from "
                                        "the context menu (either as layouts or search sets)"),
                         this),
              "lblTip1");
    lblTip1->setWordWrap(true);
    cmdMoveUpSavedLayout = Named(new QPushButton(QStringLiteral("Move up"), this), "cmdMoveUpSavedLayout");
    cmdMoveUpSavedLayout->setToolTip(QStringLiteral("Move the selected arrangement up (CTRL+Up arrow)"));
    cmdMoveDownSavedLayout =
        Named(new QPushButton(QStringLiteral("Move down"), this), "cmdMoveDownSavedLayout");
    cmdMoveDownSavedLayout->setToolTip(
        QStringLiteral("Move the selected arrangement down (CTRL+Down arrow)"));
    cmdDeleteSavedLayout = Named(new QPushButton(QStringLiteral("Delete..."), this), "cmdDeleteSavedLayout");
    cmdDeleteSavedLayout->setToolTip(QStringLiteral("Delete selected arrangement (Del)"));
    optChooseDirectly =
        Named(new QRadioButton(QStringLiteral("or choose the types of modules you want in the set"), this),
              "optChooseDirectly");
    optChooseDirectly->setChecked(true);

    auto* grpMods =
        Named(new QGroupBox(QStringLiteral(" What module types do you want to include? "), this), "grpMods");
    const auto kind = [grpMods](const char* name, const char* caption) {
        auto* box = Named(new QCheckBox(QString::fromLatin1(caption), grpMods), name);
        box->setChecked(true);
        return box;
    };
    chkDcts = kind("chkDcts", "Dictionaries");
    chkCmts = kind("chkCmts", "Commentaries");
    chkBKs = kind("chkBKs", "Books");
    chkMaps = kind("chkMaps", "Maps");
    chkPlans = kind("chkPlans", "Reading Plans");
    auto* mods = new QVBoxLayout(grpMods);
    for (QCheckBox* box : {chkDcts, chkCmts, chkBKs, chkMaps, chkPlans})
        mods->addWidget(box);
    auto* grpOrder = Named(new QGroupBox(QStringLiteral(" Order "), this), "grpOrder");
    optSortAlpha = Named(new QRadioButton(QStringLiteral("alphabetically"), grpOrder), "optSortAlpha");
    optSortType = Named(new QRadioButton(QStringLiteral("by module type"), grpOrder), "optSortType");
    optSortAlpha->setChecked(true);
    auto* order = new QVBoxLayout(grpOrder);
    order->addWidget(new QLabel(QStringLiteral("How would you like your modules ordered?"), grpOrder));
    order->addWidget(optSortAlpha);
    order->addWidget(optSortType);
    order->addStretch(1);
    auto* lblSaveComp =
        Named(new QLabel(QStringLiteral("You can save this combination of choices so you can select "
                                        "it directly from the drop-down menu. To do so, click on the "
                                        "following button:"),
                         this),
              "lblSaveComp");
    lblSaveComp->setWordWrap(true);
    chkSaveComb = Named(new QCheckBox(QStringLiteral("Save this combination:"), this), "chkSaveComb");
    txtSaveComb = Named(new QLineEdit(this), "txtSaveComb");

    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdApply = Named(new QPushButton(QStringLiteral("Apply"), this), "cmdApply");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    for (QPushButton* button :
         {cmdMoveUpSavedLayout, cmdMoveDownSavedLayout, cmdDeleteSavedLayout, cmdApply, cmdCancel})
        button->setAutoDefault(false);
    cmdOK->setDefault(true);

    auto* savedButtons = new QHBoxLayout;
    savedButtons->addWidget(cmdMoveUpSavedLayout);
    savedButtons->addWidget(cmdMoveDownSavedLayout);
    savedButtons->addWidget(cmdDeleteSavedLayout);
    savedButtons->addStretch(1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(grpMods);
    groups->addWidget(grpOrder);
    auto* save = new QHBoxLayout;
    save->addWidget(chkSaveComb);
    save->addWidget(txtSaveComb, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(optChooseFromSaved);
    layout->addWidget(lstLayouts, 1);
    layout->addWidget(lblTip1);
    layout->addLayout(savedButtons);
    layout->addWidget(optChooseDirectly);
    layout->addLayout(groups);
    layout->addWidget(lblSaveComp);
    layout->addLayout(save);
    layout->addLayout(buttons);
    resize(GlobalUtils::ScaleFrom96DPI(560), GlobalUtils::ScaleFrom96DPI(520));

    connect(optChooseFromSaved, &QRadioButton::clicked, this, [this] { optChooseFromSavedClick(); });
    connect(optChooseDirectly, &QRadioButton::clicked, this, [this] { optChooseFromSavedClick(); });
    connect(chkSaveComb, &QCheckBox::clicked, this, [this](bool on) {
        optChooseFromSavedClick();
        if (on)
            txtSaveComb->setFocus(Qt::OtherFocusReason);
    });
    connect(cmdMoveUpSavedLayout, &QPushButton::clicked, this, [this] { cmdMoveSavedLayout(-1); });
    connect(cmdMoveDownSavedLayout, &QPushButton::clicked, this, [this] { cmdMoveSavedLayout(1); });
    connect(cmdDeleteSavedLayout, &QPushButton::clicked, this, [this] { cmdDeleteSavedLayoutClick(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(false); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdOKClick(true); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    lstLayouts->installEventFilter(this);

    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmCustomizeBookTabs::~TfrmCustomizeBookTabs() = default;

void TfrmCustomizeBookTabs::FillLayoutList() {
    lstLayouts->clear();
    for (const TLayoutListEntry& entry : TTabsLayout::ListLayouts(FIni, true, Prefix)) {
        auto* item = new QListWidgetItem(entry.Name, lstLayouts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.Visible ? Qt::Checked : Qt::Unchecked);
    }
    optChooseFromSaved->setEnabled(lstLayouts->count() > 0);
}

void TfrmCustomizeBookTabs::LoadLayout(const TTabsLayout& layout) {
    FillLayoutList();
    FOpenedAs.clear();
    FSavedName.clear();
    FEdited = layout.Clone();
    if (layout.IsVirtual()) {
        const QList<QListWidgetItem*> named =
            layout.Name().isEmpty()
                ? QList<QListWidgetItem*>()
                : lstLayouts->findItems(TTabsLayout::LocalizeLayoutName(layout.Name()), Qt::MatchFixedString);
        if (!named.isEmpty()) {
            optChooseFromSaved->setChecked(true);
            txtSaveComb->setText(named.front()->text());
            FOpenedAs = QStringLiteral("virtual.") + named.front()->text();
            lstLayouts->setCurrentItem(named.front());
        } else
            optChooseDirectly->setChecked(true);
        const TModuleKinds kinds = layout.Kinds();
        chkBKs->setChecked(kinds & ModuleKindBit(TModuleKind::Book));
        chkDcts->setChecked(kinds & ModuleKindBit(TModuleKind::Dictionary));
        chkCmts->setChecked(kinds & ModuleKindBit(TModuleKind::Commentary));
        chkMaps->setChecked(kinds & ModuleKindBit(TModuleKind::Media));
        chkPlans->setChecked(kinds & ModuleKindBit(TModuleKind::ReadingPlan));
        (layout.TypeOrder() ? optSortType : optSortAlpha)->setChecked(true);
    } else {
        // A custom set: the saved sets are offered, its own selected.
        const QList<QListWidgetItem*> named =
            layout.Name().isEmpty()
                ? QList<QListWidgetItem*>()
                : lstLayouts->findItems(TTabsLayout::LocalizeLayoutName(layout.Name()), Qt::MatchFixedString);
        if (!named.isEmpty()) {
            optChooseFromSaved->setChecked(true);
            lstLayouts->setCurrentItem(named.front());
            FOpenedAs = QStringLiteral("custom.") + named.front()->text();
        } else
            optChooseDirectly->setChecked(true);
    }
    chkSaveComb->setChecked(!txtSaveComb->text().isEmpty());
    optChooseFromSavedClick();
}

void TfrmCustomizeBookTabs::ClearLayouts() {
    FEdited.reset();
}

void TfrmCustomizeBookTabs::optChooseFromSavedClick() {
    const bool direct = optChooseDirectly->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{chkDcts, chkCmts, chkBKs, chkMaps, chkPlans,
                                                           optSortAlpha, optSortType, chkSaveComb})
        widget->setEnabled(direct);
    lstLayouts->setEnabled(!direct);
    for (QPushButton* button : {cmdMoveUpSavedLayout, cmdMoveDownSavedLayout, cmdDeleteSavedLayout})
        button->setEnabled(!direct);
    txtSaveComb->setEnabled(direct && chkSaveComb->isChecked());
}

void TfrmCustomizeBookTabs::cmdMoveSavedLayout(int by) {
    const int row = lstLayouts->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= lstLayouts->count())
        return;
    QListWidgetItem* item = lstLayouts->takeItem(row);
    lstLayouts->insertItem(to, item);
    lstLayouts->setCurrentRow(to);
}

void TfrmCustomizeBookTabs::cmdDeleteSavedLayoutClick() {
    QListWidgetItem* item = lstLayouts->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    if (AppMessageBox(GetMessageText("rc_custtabs_delete") + QStringLiteral("\r\n('") + name +
                          QStringLiteral("')"),
                      MB_YESNO | MB_ICONWARNING, this) != IDYES)
        return;
    const QString section = TTabsLayout::FindLayoutSection(FIni, Prefix + name, Prefix);
    // A built-in set would be made again at the next start.
    if (section.startsWith(Prefix + QStringLiteral("rc_"), Qt::CaseInsensitive))
        FIni.WriteBool(General, section + QStringLiteral(".deleted"), true);
    FIni.EraseSection(section);
    const int row = lstLayouts->row(item);
    delete item;
    lstLayouts->setCurrentRow(std::min(row, lstLayouts->count() - 1));
    if (lstLayouts->count() == 0) {
        optChooseDirectly->setChecked(true);
        optChooseFromSaved->setEnabled(false);
        optChooseFromSavedClick();
    }
}

std::unique_ptr<TTabsLayout> TfrmCustomizeBookTabs::BuildVirtualLayout() const {
    TModuleKinds kinds = 0;
    if (chkBKs->isChecked())
        kinds |= ModuleKindBit(TModuleKind::Book);
    if (chkDcts->isChecked())
        kinds |= ModuleKindBit(TModuleKind::Dictionary);
    if (chkCmts->isChecked())
        kinds |= ModuleKindBit(TModuleKind::Commentary);
    if (chkMaps->isChecked())
        kinds |= ModuleKindBit(TModuleKind::Media);
    if (chkPlans->isChecked())
        kinds |= ModuleKindBit(TModuleKind::ReadingPlan);
    auto layout = std::make_unique<TTabsLayout>();
    layout->BuildVirtual(kinds, optSortType->isChecked());
    if (chkSaveComb->isChecked())
        layout->SetName(txtSaveComb->text().trimmed());
    return layout;
}

std::unique_ptr<TTabsLayout> TfrmCustomizeBookTabs::GetResultLayout() const {
    if (optChooseFromSaved->isChecked()) {
        QListWidgetItem* item = lstLayouts->currentItem();
        if (!item)
            return nullptr;
        auto layout = std::make_unique<TTabsLayout>();
        layout->LoadFromIni(FIni, TTabsLayout::FindLayoutSection(FIni, Prefix + item->text(), Prefix),
                            Prefix);
        return layout;
    }
    return BuildVirtualLayout();
}

bool TfrmCustomizeBookTabs::SaveSet(const QString& name) {
    const QList<QListWidgetItem*> existing = lstLayouts->findItems(name, Qt::MatchFixedString);
    if (!existing.isEmpty() && QStringLiteral("virtual.") + name != FOpenedAs) {
        const int answer =
            AppMessageBox(GetMessageText("rc_custtabs_layoutexists"), MB_YESNOCANCEL | MB_ICONWARNING, this);
        if (answer == IDCANCEL)
            return false;
        if (answer != IDYES)
            return true;
    }
    BuildVirtualLayout()->SaveToIni(FIni, TTabsLayout::FindLayoutSection(FIni, Prefix + name, Prefix));
    FSavedName = name;
    QListWidgetItem* item = existing.isEmpty() ? new QListWidgetItem(name, lstLayouts) : existing.front();
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    return true;
}

void TfrmCustomizeBookTabs::SaveOrderIfChanged() {
    QList<TLayoutListEntry> shown;
    for (int i = 0; i < lstLayouts->count(); ++i)
        shown.push_back({lstLayouts->item(i)->text(), lstLayouts->item(i)->checkState() == Qt::Checked});
    const QList<TLayoutListEntry> saved = TTabsLayout::ListLayouts(FIni, true, Prefix);
    bool same = saved.size() == shown.size();
    for (qsizetype i = 0; same && i < shown.size(); ++i)
        same = saved[i].Name == shown[i].Name && saved[i].Visible == shown[i].Visible;
    if (!same)
        TTabsLayout::SaveLayoutOrder(shown, FIni, Prefix);
}

bool TfrmCustomizeBookTabs::cmdOKClick(bool apply) {
    FSavedName.clear();
    if (optChooseDirectly->isChecked() && chkSaveComb->isChecked()) {
        const QString name = txtSaveComb->text().trimmed();
        // A name the settings file cannot hold as a section is refused as an
        // empty one is.
        if (!CustomizeTabsRules::IsValidSetName(name)) {
            AppMessageBox(GetMessageText("rc_custtabs_entername"), 0, this);
            txtSaveComb->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (!SaveSet(name))
            return false;
    } else if (optChooseFromSaved->isChecked()) {
        if (!lstLayouts->currentItem()) {
            AppMessageBox(GetMessageText("rc_custtabs_applysaved"), 0, this);
            lstLayouts->setFocus(Qt::OtherFocusReason);
            return false;
        }
        FSavedName = lstLayouts->currentItem()->text();
    }
    SaveOrderIfChanged();
    if (!apply)
        accept();
    return true;
}

bool TfrmCustomizeBookTabs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstLayouts && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            cmdMoveSavedLayout(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            cmdDeleteSavedLayoutClick();
            return true;
        }
    }
    return TOVForm::eventFilter(watched, event);
}
