/*
 * Lets the user choose a link's target, visible text, popup mode and colours in one dialog that is
 * reused for the whole run. THyperlinkDialogService::Run fills it, calls InitFromLink to take an
 * existing target apart, and copies the results back if the dialog is accepted. While it is open,
 * the checked option decides the target module, a typed or picked verse or topic sets FRange or
 * FTopicId, and BuildBibleLink or BuildTopicLink composes the target text from these. Changing the
 * module or the option discards the earlier choice, so the target module has to be brought up to
 * date before topics are looked up.
 */
#include "bookview/uFrmHyperlink.h"

#include "bibleview/TVerseSelectEdit.h"
#include "bookview/BookViewSettings.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFrmBookmarks.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovColorButton.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/TopicRenderer.h"
#include "markup/ui/ovRvActionsInsertHyperlinkEx.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/docking/FormPopup.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichView.h"
#include "shell/api/MainMessages.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"
#include "store/TTypedReferences.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The pointer turns null by itself when the dialog is destroyed, for example together with the
// main form that owns it, so Instance can tell that a new one is needed.
QPointer<TfrmHyperlink> HyperlinkInstance;
// The warning about a target module without an id of its own: once a run.
bool WarnedAboutMissingId = false;

namespace S = BookViewSettings;

// Drops the folder and the last extension only: "/x/abc.def.ghi" gives "abc.def". The same form is
// shown in the Bible list and written into Bible links.
QString FileBaseName(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

// The stored pointer must have been a TModule* when it was put into the list, as RefillLists does,
// because a cast back from void* cannot adjust the address of another type. The Bible list holds
// volumes and must not be passed here.
TModule* ItemModule(const QComboBox* list) {
    return list->currentIndex() < 0 ? nullptr : static_cast<TModule*>(list->currentData().value<void*>());
}

// Selects the item whose attached pointer is the given one; -1 when none.
int IndexOfData(const QComboBox* list, const void* data) {
    // Returns the row without selecting it; the callers do that. Searching for null finds the
    // first row with a null pointer, which in the Bible list is row 0, the default Bible.
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i).value<void*>() == data)
            return i;
    return -1;
}

} // namespace

// Builds the widgets, lays them out, connects them and translates the captions last. Handlers are
// connected before the first optModClick, which brings visibility and enabled states in line with
// the Bible option checked at the start.
TfrmHyperlink::TfrmHyperlink(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmHyperlink"));
    setWindowTitle(QStringLiteral("Insert/edit hyperlink"));

    auto* lblGeneral = Named(
        new QLabel(QStringLiteral("Use this dialog to add a link in your document."), this), "lblGeneral");
    auto* lblTarget =
        Named(new QLabel(QStringLiteral("1. What is the target of your link you want to insert?"), this),
              "lblTarget");
    const auto option = [this](const char* name, const char* caption) {
        return Named(new QRadioButton(QString::fromUtf8(caption), this), name);
    };
    const auto list = [this](const char* name) {
        auto* box = Named(new QComboBox(this), name);
        box->setMaxVisibleItems(16);
        // Sizes the lists by a fixed number of characters rather than by their longest entry, so a
        // long module title does not widen the dialog.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(30);
        return box;
    };
    optModBible = option("optModBible", "a verse from this &Bible module:");
    cmbBible = list("cmbBible");
    optModCur = option("optModCur", "a topic from the current modu&le");
    FOptCurCaption = optModCur->text();
    optModCmt = option("optModCmt", "a topic of this &commentary:");
    cmbCmt = list("cmbCmt");
    optModDct = option("optModDct", "a topic of this &dictionary:");
    cmbDct = list("cmbDct");
    optModBk = option("optModBk", "a topic of this &book/map:");
    cmbBk = list("cmbBk");
    optModMan = option("optModMan", "&manually enter the target of the link (advanced mode)");
    optModBible->setChecked(true);

    auto* lblTopic = Named(
        new QLabel(QStringLiteral("2. What is the target verse/topic/entry of the link you want to insert?"),
                   this),
        "lblTopic");
    lblVerseTopic = Named(new QLabel(QStringLiteral("Target verse/&topic:"), this), "lblVerseTopic");
    txtRef = Named(new TVerseSelectEdit(this), "txtRef");
    edtTopics = Named(new TVerseSelectEdit(this), "edtTopics");
    // The reference box has no button; the topic box's opens the topic tree.
    for (QAction* action : txtRef->actions())
        txtRef->removeAction(action);
    txtRef->SetOnVerseClick(nullptr);
    edtTopics->SetOnVerseClick(nullptr);
    edtTopics->OnButtonClick = [this](TVerseSelectEdit&) { edtTopicsButtonClick(); };
    // The button inside the box is not directly available, so it is found through the widgets that
    // the box's actions are attached to. The event filter on it sees the mouse press before the
    // button does; eventFilter recognises it by its parent, the topic box.
    for (QAction* action : edtTopics->actions())
        for (QObject* button : action->associatedObjects())
            if (button != edtTopics && button->isWidgetType())
                button->installEventFilter(this);
    popupTopics = Named(new TFormPopup(this), "popupTopics");
    FTopicTree = Named(new TfmBookTopics(popupTopics), "fmTopics");
    FTopicTree->SetDragEnabled(false);
    FTopicTree->SetHoverMode(0);
    popupTopics->SetPopupForm(FTopicTree);
    popupTopics->OnBeforePopup = [this](TFormPopup&, QSize& size) { popupTopicsBeforePopup(size); };
    popupTopics->OnClosePopup = [this](TFormPopup&) { popupTopicsBeforeClosePopup(); };
    // A topic is picked by a click or Enter; the arrow keys only browse.
    for (auto signal : {&QAbstractItemView::clicked, &QAbstractItemView::activated})
        connect(FTopicTree->vt, signal, this,
                [this](const QModelIndex& index) { TopicTreeChange(TTopicsModel::TopicId(index)); });
    lblRef = Named(new QLabel(QStringLiteral("[recognized verse reference]"), this), "lblRef");
    lblRef->setTextFormat(Qt::PlainText);
    lblBkms = Named(new QLabel(QStringLiteral("Boo&kmark:"), this), "lblBkms");
    cmbBkms = list("cmbBkms");
    lblBkms2 = Named(new QLabel(QStringLiteral("Until (passa&ge):"), this), "lblBkms2");
    cmbBkms2 = list("cmbBkms2");
    lblBkms->setBuddy(cmbBkms);
    lblBkms2->setBuddy(cmbBkms2);
    for (QWidget* widget : std::initializer_list<QWidget*>{lblBkms, cmbBkms, lblBkms2, cmbBkms2})
        widget->setEnabled(false);
    chkUseTopicID =
        Named(new QCheckBox(QStringLiteral("Use the 'topic id' instead of the topic in the \"Target\" "
                                           "(always select this option for hidden topics)"),
                            this),
              "chkUseTopicID");
    chkUseTopicID->setChecked(true);

    auto* lblHyperText = Named(
        new QLabel(QStringLiteral("3. What is the hyper-linked text? (the visible part of your link)"), this),
        "lblHyperText");
    auto* lblText = new QLabel(QStringLiteral("T&ext:"), this);
    txtText = Named(new QLineEdit(this), "txtText");
    lblText->setBuddy(txtText);
    cmdDefaultText = Named(new QPushButton(QStringLiteral("<- default"), this), "cmdDefaultText");
    auto* lblTargetText = new QLabel(QStringLiteral("T&arget:"), this);
    txtTarget = Named(new QLineEdit(this), "txtTarget");
    txtTarget->setToolTip(QStringLiteral("Example: Gen 3:2, Mk 3:3-4, ov://bible.*?id=2.3.4"));
    lblTargetText->setBuddy(txtTarget);
    auto* lblHPopup = Named(new QLabel(QStringLiteral("Show content in popup:"), this), "lblHPopup");
    cmbPopup = Named(new QComboBox(this), "cmbPopup");
    cmbPopup->addItems({QStringLiteral("never"), QStringLiteral("when the mouse moves over the link"),
                        QStringLiteral("when the mouse moves over the link and CTRL is pressed")});
    // Row numbers of this list are the popup mode itself, both when a link is read and when one is
    // built, so the order of the entries must not change.
    cmbPopup->setCurrentIndex(1);

    auto* grpClrs = Named(new QGroupBox(QStringLiteral(" Link colors "), this), "grpClrs");
    const auto colour = [grpClrs](const char* name, TColor defaultColor) {
        auto* button = Named(new TOvColorButton(grpClrs), name);
        button->SetColorDefault(defaultColor);
        button->SetColor(defaultColor);
        return button;
    };
    clrText = colour("clrText", RGB(0, 0, 255));
    clrTextBack = colour("clrTextBack", clNone);
    clrHover = colour("clrHover", RGB(128, 0, 0));
    clrHoverBack = colour("clrHoverBack", clNone);
    chkUnderline = Named(new QCheckBox(QStringLiteral("Underline links"), grpClrs), "chkUnderline");
    chkUnderline->setChecked(true);
    cmdSetAsDefault =
        Named(new QPushButton(QStringLiteral("Set these colors as default"), grpClrs), "cmdSetAsDefault");
    cmdSetAsDefault->setToolTip(
        QStringLiteral("These colors will be used when auto-detecting the verse references"));
    auto* colours = new QGridLayout(grpClrs);
    colours->addWidget(new QLabel(QStringLiteral("Normal"), grpClrs), 0, 1);
    colours->addWidget(new QLabel(QStringLiteral("Active"), grpClrs), 0, 2);
    colours->addWidget(new QLabel(QStringLiteral("Text:"), grpClrs), 1, 0);
    colours->addWidget(new QLabel(QStringLiteral("Background:"), grpClrs), 2, 0);
    colours->addWidget(clrText, 1, 1);
    colours->addWidget(clrHover, 1, 2);
    colours->addWidget(clrTextBack, 2, 1);
    colours->addWidget(clrHoverBack, 2, 2);
    colours->addWidget(chkUnderline, 1, 3);
    colours->addWidget(cmdSetAsDefault, 2, 3);

    cmdDelete = Named(new QPushButton(QStringLiteral("Delete hyperlink"), this), "cmdDelete");
    cmdOK = Named(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    // With auto-default off, a button that has the focus does not take Enter for itself; the key
    // goes to OK, the default button.
    for (QPushButton* button : {cmdDefaultText, cmdSetAsDefault, cmdDelete, cmdOK, cmdCancel})
        button->setAutoDefault(false);
    cmdOK->setDefault(true);

    auto* options = new QGridLayout;
    options->addWidget(optModBible, 0, 0);
    options->addWidget(cmbBible, 0, 1);
    options->addWidget(optModCur, 1, 0, 1, 2);
    options->addWidget(optModCmt, 2, 0);
    options->addWidget(cmbCmt, 2, 1);
    options->addWidget(optModDct, 3, 0);
    options->addWidget(cmbDct, 3, 1);
    options->addWidget(optModBk, 4, 0);
    options->addWidget(cmbBk, 4, 1);
    options->addWidget(optModMan, 5, 0, 1, 2);
    auto* step2 = new QGridLayout;
    step2->addWidget(lblVerseTopic, 0, 0);
    // The reference box and the topic box share one grid cell. optModClick shows at most one of
    // them, and neither for a manually entered target.
    step2->addWidget(txtRef, 0, 1);
    step2->addWidget(edtTopics, 0, 1);
    step2->addWidget(lblRef, 1, 1);
    step2->addWidget(lblBkms, 2, 0);
    step2->addWidget(cmbBkms, 2, 1);
    step2->addWidget(lblBkms2, 3, 0);
    step2->addWidget(cmbBkms2, 3, 1);
    step2->addWidget(chkUseTopicID, 4, 0, 1, 2);
    auto* step3 = new QGridLayout;
    step3->addWidget(lblText, 0, 0);
    step3->addWidget(txtText, 0, 1);
    step3->addWidget(cmdDefaultText, 0, 2);
    step3->addWidget(lblTargetText, 1, 0);
    step3->addWidget(txtTarget, 1, 1, 1, 2);
    step3->addWidget(lblHPopup, 2, 0);
    step3->addWidget(cmbPopup, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblGeneral);
    layout->addWidget(lblTarget);
    layout->addLayout(options);
    layout->addWidget(lblTopic);
    layout->addLayout(step2);
    layout->addWidget(lblHyperText);
    layout->addLayout(step3);
    layout->addWidget(grpClrs);
    layout->addLayout(buttons);

    // The clicked signal comes from the user, not from setChecked. Code that checks an option
    // itself, as InitFromLink does, must therefore call optModClick where the dependent widgets
    // have to follow.
    for (QRadioButton* button : {optModBible, optModCur, optModCmt, optModDct, optModBk, optModMan})
        connect(button, &QRadioButton::clicked, this, [this, button] { optModClick(button); });
    for (QComboBox* box : {cmbCmt, cmbDct, cmbBk})
        connect(box, &QComboBox::activated, this, [this] { cmbChange(); });
    connect(cmbBible, &QComboBox::activated, this, [this] { cmbBibleChange(); });
    // In manual mode there is no target module, so BuildTopicLink returns at once and the target
    // typed by hand is left as it is.
    connect(cmbPopup, &QComboBox::activated, this, [this] {
        if (optModBible->isChecked())
            BuildBibleLink();
        else
            BuildTopicLink();
    });
    connect(chkUseTopicID, &QCheckBox::clicked, this, [this] { BuildTopicLink(); });
    // The end list depends on the start bookmark and must be refilled first, because
    // BuildTopicLink reads both lists.
    connect(cmbBkms, &QComboBox::activated, this, [this] {
        FillEndBookmarks();
        BuildTopicLink();
    });
    connect(cmbBkms2, &QComboBox::activated, this, [this] { BuildTopicLink(); });
    // textChanged also fires when the code sets the text, so the OK button follows built targets
    // as well as typed ones.
    connect(txtTarget, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    // textEdited fires for typing but not for setText. Texts proposed by SetDefaultText thus do
    // not count as the user's and may be replaced by the next proposal.
    connect(txtText, &QLineEdit::textEdited, this, [this] { FUserTyped = true; });
    connect(cmdDefaultText, &QPushButton::clicked, this, [this] { cmdDefaultTextClick(); });
    connect(cmdSetAsDefault, &QPushButton::clicked, this, [this] { cmdSetAsDefaultClick(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtRef->OnPopulate = [this](TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
        txtRefPopulate(text, items);
    };
    txtRef->OnSelectedItem = [this](TVerseSelectEdit&, const TTypedProposals& items, int index) {
        txtRefSelectedItem(items, index);
    };
    edtTopics->OnPopulate = [this](TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
        edtTopicsPopulate(text, items);
    };
    edtTopics->OnSelectedItem = [this](TVerseSelectEdit&, const TTypedProposals& items, int index) {
        edtTopicsSelectedItem(items, index);
    };
    txtRef->installEventFilter(this);
    edtTopics->installEventFilter(this);
    optModClick(optModBible);

    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmHyperlink::~TfrmHyperlink() = default;

TfrmHyperlink& TfrmHyperlink::Instance() {
    if (!HyperlinkInstance) {
        HyperlinkInstance = new TfrmHyperlink(ApplicationMainForm());
        // Deletes the dialog when the application object goes. If the main form has deleted it
        // already, the pointer is null and the delete does nothing.
        qAddPostRoutine([] { delete HyperlinkInstance.data(); });
    }
    return *HyperlinkInstance;
}

QRadioButton* TfrmHyperlink::CheckedOption() const {
    for (QRadioButton* button : {optModBible, optModCur, optModCmt, optModDct, optModBk, optModMan})
        if (button->isChecked())
            return button;
    return nullptr;
}

// The current-module and manual options have no list and give null, as does a null option, so the
// callers test the result before using it.
QComboBox* TfrmHyperlink::ListOf(QRadioButton* option) const {
    if (option == optModBible)
        return cmbBible;
    if (option == optModCmt)
        return cmbCmt;
    if (option == optModDct)
        return cmbDct;
    if (option == optModBk)
        return cmbBk;
    return nullptr;
}

// Fills the four lists from the modules and volumes now loaded. The rows hold raw pointers, which
// may be out of date since the last run, so the old selection is carried over by its caption and
// not by its pointer.
void TfrmHyperlink::RefillLists() {
    const QString bible = cmbBible->currentText();
    cmbBible->clear();
    // The null pointer of row 0 stands for the default Bible; BuildBibleLink leaves the Bible's
    // name out for it.
    cmbBible->addItem(GetMessageText("rc_hyper_defbible"), QVariant::fromValue<void*>(nullptr));
    if (TVolumeManager* volumes = VolumeManager())
        for (const TVolumePtr& volume : volumes->Volumes())
            cmbBible->addItem(volume->ShortTitle() + QStringLiteral(" (") +
                                  FileBaseName(volume->GetFileName()) + QLatin1Char(')'),
                              QVariant::fromValue<void*>(volume.get()));
    // A Bible that is gone falls back to row 0. The three module lists below have no such default
    // and end up without a selection, for which ItemModule returns null.
    cmbBible->setCurrentIndex(std::max(0, cmbBible->findText(bible)));

    const QString cmt = cmbCmt->currentText(), dct = cmbDct->currentText(), bk = cmbBk->currentText();
    for (QComboBox* box : {cmbCmt, cmbDct, cmbBk})
        box->clear();
    if (TModuleManager* modules = ModuleManager())
        for (TModule* module : modules->Modules()) {
            // The order of the tests decides: a module of the commentary kind goes to the
            // commentary list whatever its class, and a book is tested before a dictionary. A
            // module that fits none of the three is left out.
            QComboBox* box = module->GetModuleKind() == TModuleKind::Commentary ? cmbCmt
                             : dynamic_cast<TBook*>(module)                     ? cmbBk
                             : IsDictionaryClass(*module)                       ? cmbDct
                                                                                : nullptr;
            if (box)
                box->addItem(modules->DistinctCaption(*module, module->GetCaption()),
                             QVariant::fromValue<void*>(module));
        }
    cmbCmt->setCurrentIndex(cmbCmt->findText(cmt));
    cmbDct->setCurrentIndex(cmbDct->findText(dct));
    cmbBk->setCurrentIndex(cmbBk->findText(bk));
}

// Prepares the dialog while it is still hidden. An existing target is read and its parts are put
// into the widgets; an empty one resets them. A target that cannot be read changes neither the
// option nor the topic or verse. Run must have set the text, target and colours before, since they
// are used here.
void TfrmHyperlink::InitFromLink(const std::string& target, TModule* currentModule, int currentTopicId) {
    FCurrentModule = currentModule;
    FCurrentTopicId = currentTopicId;
    // The caption is rebuilt from the stored bare text each time, so that abbreviations of earlier
    // modules do not pile up.
    optModCur->setText(currentModule ? FOptCurCaption + QStringLiteral(" (") + currentModule->Abbreviation() +
                                           QLatin1Char(')')
                                     : FOptCurCaption);
    optModCur->setEnabled(currentModule != nullptr);
    if (!currentModule && optModCur->isChecked())
        optModBible->setChecked(true);
    // The first use starts with the default Bible; later ones keep the option the user chose last,
    // as the same dialog is used again.
    if (FFirstPreparation) {
        optModBible->setChecked(true);
        cmbBible->setCurrentIndex(0);
        FFirstPreparation = false;
    }
    // Must come before the link is read into the widgets, because IndexOfData looks for the
    // pointers stored here.
    RefillLists();

    if (!target.empty()) {
        const HyperlinkRules::TLinkReading reading = HyperlinkRules::ReadLink(target, currentModule);
        if (reading.Target != HyperlinkRules::TLinkTarget::None || reading.Module) {
            cmbPopup->setCurrentIndex(reading.PopupMode);
            if (reading.Target == HyperlinkRules::TLinkTarget::Manual) {
                optModMan->setChecked(true);
                optModClick(optModMan);
            } else if (reading.Module) {
                FTopicId = reading.TopicId;
                edtTopics->SetTextEx(reading.Module->GetTopicCaption(reading.TopicId));
                SetBookmarks(reading.Module, reading.TopicId, reading.AnchorStart, reading.EndKind,
                             reading.AnchorEnd);
                QRadioButton* option = reading.Target == HyperlinkRules::TLinkTarget::Self         ? optModCur
                                       : reading.Target == HyperlinkRules::TLinkTarget::Dictionary ? optModDct
                                       : reading.Target == HyperlinkRules::TLinkTarget::Commentary ? optModCmt
                                       : reading.Target == HyperlinkRules::TLinkTarget::Book       ? optModBk
                                                                                                   : nullptr;
                if (option) {
                    // The option and its row are set before optModClick, which derives the target
                    // module from them. As the dialog is not visible yet, that call does not clear
                    // the topic and bookmarks filled in above.
                    option->setChecked(true);
                    if (QComboBox* box = ListOf(option))
                        box->setCurrentIndex(IndexOfData(box, reading.Module));
                    optModClick(option);
                }
            } else {
                optModBible->setChecked(true);
                optModClick(optModBible);
                // A link without a named volume has a null pointer here and finds row 0; a volume
                // missing from the list gives -1, which is raised to 0 as well.
                cmbBible->setCurrentIndex(std::max(0, IndexOfData(cmbBible, reading.Volume.get())));
                const QString text = GlobalUtils::BCVRToDisplayText(reading.Range, 1).trimmed();
                txtRef->SetTextEx(text);
                FRange = reading.Range;
                lblRef->setText(FormatMessage(GetMessageText("rc_hyper_recognized"), {text}));
            }
        }
    } else {
        txtRef->SetTextEx(QString());
        edtTopics->SetTextEx(QString());
        SetBookmarks(nullptr, 0, QString(), HyperlinkRules::TAnchorEnd::None, QString());
        FRange = TBCVR();
        FTopicId = 0;
        txtTarget->clear();
        cmbPopup->setCurrentIndex(1);
        FTargetModule = nullptr;
        // With an empty target and the current module chosen, this goes on to propose the topic
        // being edited.
        if (optModCur->isChecked())
            optModClick(optModCur);
    }
    // From here on, text already in the box counts as the user's and later proposals leave it
    // alone, until it is emptied or the default button is pressed.
    FUserTyped = !txtText->text().isEmpty();
    UpdateTargetModule();
    if (!focusWidget() || focusWidget() == this) {
        if (QRadioButton* option = CheckedOption())
            option->setFocus(Qt::OtherFocusReason);
        else
            cmdCancel->setFocus(Qt::OtherFocusReason);
    }
    // A stored default replaces the colours taken from the link.
    const auto readColour = [](TOvColorButton* button, const Config::TInt& setting) {
        // The button's present colour is the fallback of the read, so a link keeps its own colour
        // as long as no default has been stored.
        button->SetColor(TColor(Config::Read(setting, int(button->Color()))));
    };
    readColour(clrText, S::kLinkColor);
    readColour(clrTextBack, S::kLinkBackColor);
    readColour(clrHover, S::kLinkHoverColor);
    readColour(clrHoverBack, S::kLinkHoverBackColor);
    chkUnderline->setChecked(Config::Read(S::kLinkUnderline, chkUnderline->isChecked()));
    UpdateOK();
}

namespace {

// Every checkpoint of the part in order, those in a table's cells where the
// table stands: name and the "subject" of its tag.
void CollectCheckpoints(TRVDocument& part, QList<QPair<QString, QString>>& found) {
    // Goes through the items in document order and into each table cell by recursion, so tables
    // inside cells are covered too. The order matters: FillEndBookmarks offers as ends those that
    // follow the start in the list.
    for (int i = 0; i < part.ItemCount(); ++i) {
        if (const TRVCheckpoint* checkpoint = part.GetCheckpoint(i))
            found.append({checkpoint->Name, TfrmBookmarks::GetBookmarkSubject(checkpoint->Tag)});
        if (TRVTableItem* table = part.GetTable(i))
            for (TRVTableCell* cell : table->CellsInOrder())
                if (cell)
                    CollectCheckpoints(cell->Data(), found);
    }
}

int IndexOfName(const QComboBox* list, const QString& name) {
    // Starts at row 1 because row 0 is the "none" entry. In the end list row 1 carries no name
    // either, so a real bookmark name cannot match it.
    for (int i = 1; i < list->count(); ++i)
        if (list->itemData(i).toString() == name)
            return i;
    return -1;
}

} // namespace

// Loads the topic into a temporary view that is never shown, lists its bookmarks and selects the
// given start and end. With no module, topic id 0 or a failed load, the list holds "none" and, if
// given, the start anchor.
void TfrmHyperlink::SetBookmarks(TModule* module, int topicId, const QString& start,
                                 HyperlinkRules::TAnchorEnd endKind, const QString& end) {
    // The topic's bookmarks, read from the topic as the editor would load it.
    QList<QPair<QString, QString>> checkpoints;
    if (module && topicId != 0) {
        TRichView reader;
        reader.resize(5, 5);
        RvApplyTextEngineToView(&reader);
        if (!reader.Style().TextStyles().empty())
            reader.Style().TextStyles().front().Unicode = true;
        RvBookUtil::TTopicLoad load;
        load.Fonts = RvBibleUtil::ReadTopicFonts();
        load.Module = module;
        load.TopicId = topicId;
        if (RvBookUtil::LoadTopic(reader.Document(), load))
            CollectCheckpoints(reader.Document(), checkpoints);
    }
    cmbBkms->clear();
    cmbBkms->addItem(GetMessageText("rc_hyper_bookmarks_none"));
    for (const auto& [name, subject] : checkpoints)
        cmbBkms->addItem(name + QStringLiteral(" - ") + subject, name);
    // The anchor of a link being edited stays, found or not.
    if (!start.isEmpty() && IndexOfName(cmbBkms, start) < 0)
        cmbBkms->addItem(start, start);
    cmbBkms->setCurrentIndex(start.isEmpty() ? 0 : IndexOfName(cmbBkms, start));
    // Must follow the selection of the start, which decides what the end list contains. The end
    // chosen below then replaces the row proposed there, so that a link without an end stays
    // without one.
    FillEndBookmarks();
    if (endKind == HyperlinkRules::TAnchorEnd::Next)
        cmbBkms2->setCurrentIndex(1);
    else if (endKind == HyperlinkRules::TAnchorEnd::Named) {
        // The end list holds only bookmarks after the start. An end that lies before it or no
        // longer exists is added here, so that editing a link does not lose it.
        if (IndexOfName(cmbBkms2, end) < 0)
            cmbBkms2->addItem(end, end);
        cmbBkms2->setCurrentIndex(IndexOfName(cmbBkms2, end));
    } else
        cmbBkms2->setCurrentIndex(0);
    lblBkms->setEnabled(cmbBkms->count() > 1);
    cmbBkms->setEnabled(cmbBkms->count() > 1);
}

void TfrmHyperlink::FillEndBookmarks() {
    const int previous = cmbBkms2->currentIndex();
    cmbBkms2->clear();
    cmbBkms2->addItem(GetMessageText("rc_hyper_bookmarks_none"));
    cmbBkms2->addItem(GetMessageText("rc_hyper_bookmarks_next"));
    const int start = cmbBkms->currentIndex();
    // With bookmarks a, b and c in rows 1 to 3 and b as the start, the end list becomes "none",
    // "next", c.
    if (start > 0)
        for (int i = start + 1; i < cmbBkms->count(); ++i)
            cmbBkms2->addItem(cmbBkms->itemText(i), cmbBkms->itemData(i));
    // A start bookmark reaches to the next one unless an end is chosen.
    cmbBkms2->setCurrentIndex(
        start > 0 && previous <= 0 ? 1 : std::min(std::max(previous, 0), cmbBkms2->count() - 1));
    lblBkms2->setEnabled(start > 0);
    cmbBkms2->setEnabled(start > 0);
}

// Adapts the dialog to an option: which boxes are shown, enabled and writable, and which module is
// the target. The option must already be checked, because UpdateTargetModule reads the check mark
// and not the parameter.
void TfrmHyperlink::optModClick(QRadioButton* option) {
    for (QComboBox* box : {cmbBible, cmbCmt, cmbDct, cmbBk})
        box->setEnabled(box == ListOf(option));
    const bool bible = option == optModBible, manual = option == optModMan;
    const bool topic = !bible && !manual;
    txtRef->setVisible(bible);
    lblRef->setVisible(bible);
    edtTopics->setVisible(topic);
    for (QWidget* widget : std::initializer_list<QWidget*>{lblBkms, cmbBkms, lblBkms2, cmbBkms2})
        widget->setVisible(topic);
    // When the user switches while the dialog is open, the old verse or topic no longer fits and
    // is dropped. Manual mode keeps the built target as a starting point for editing, and a hidden
    // dialog keeps what InitFromLink has just filled in.
    if (isVisible() && !manual) {
        txtRef->SetTextEx(QString());
        edtTopics->SetTextEx(QString());
        txtTarget->clear();
        cmbBkms->setCurrentIndex(-1);
        FRange = TBCVR();
        FTopicId = 0;
    }
    chkUseTopicID->setEnabled(topic);
    txtTarget->setReadOnly(!manual);
    QPalette palette = txtTarget->palette();
    palette.setColor(QPalette::Base,
                     manual ? QApplication::palette().color(QPalette::Base) : QColor(Qt::lightGray));
    txtTarget->setPalette(palette);
    // Needed before the test below, which compares the target module with the current one.
    UpdateTargetModule();
    UpdateOK();
    if (topic && edtTopics->text().isEmpty() && FTargetModule && FCurrentTopicId != 0 &&
        FTargetModule == FCurrentModule) {
        // The topic being edited is proposed only in its own module: the id
        // means nothing in another one.
        ChooseTopic(FCurrentTopicId);
    }
    lblVerseTopic->setBuddy(bible ? static_cast<QWidget*>(txtRef) : edtTopics);
}

// Makes FTargetModule match the checked option and its list. It is cheap to call when nothing has
// changed, so the handlers call it before they rely on the module.
void TfrmHyperlink::UpdateTargetModule() {
    QRadioButton* option = CheckedOption();
    TModule* module = option == optModCur ? FCurrentModule : nullptr;
    // The Bible list is left out because its rows point to volumes, which ItemModule would wrongly
    // treat as modules.
    if (QComboBox* box = ListOf(option); box && option != optModBible)
        module = ItemModule(box);
    if (module == FTargetModule)
        return;
    // The module used until now is given up by a message to the main program before the new one
    // takes its place.
    if (FTargetModule)
        SendMainMessage(WM_OV_RELEASEMODULE, reinterpret_cast<intptr_t>(FTargetModule));
    FTargetModule = module;
    if (module && !module->TopicsLoaded())
        module->LoadTopicList(0);
}

// A topic id has no meaning in another module, so the topic, the bookmark choice and the built
// target all go. OK stays disabled until a topic is chosen.
void TfrmHyperlink::cmbChange() {
    UpdateTargetModule();
    edtTopics->SetTextEx(QString());
    txtTarget->clear();
    cmbBkms->setCurrentIndex(-1);
    FTopicId = 0;
    cmdOK->setEnabled(false);
}

void TfrmHyperlink::cmbBibleChange() {
    // First is 0 as long as no verse has been recognised; then there is no link to rebuild.
    if (FRange.First != 0)
        BuildBibleLink();
}

void TfrmHyperlink::txtRefPopulate(const QString& text, TTypedProposals& items) {
    TBCVR range;
    int chapter = 0, verse = 0;
    // Only the proposals are kept from this call, not the range. Whether a chapter or a verse was
    // typed is remembered for txtRefSelectedItem, which sees the chosen proposal but not the typed
    // text.
    TTypedReferences::ParseTypedReference(text, nullptr, range, false, chapter, verse, items);
    FChapterTyped = chapter != 0;
    FVerseTyped = verse != 0;
}

void TfrmHyperlink::txtRefSelectedItem(const TTypedProposals& items, int index) {
    TBCVR range;
    TTypedReferences::GetCompletionRange(items, index, range, false, nullptr);
    if (range.First == 0)
        return;
    // A single verse is stored with Last 0; the test below relies on this to tell it from a
    // passage.
    if (range.Last == range.First)
        range.Last = 0;
    // A book or a chapter typed alone links to the whole chapter (verse 0),
    // not to the first verse the candidate shows.
    if (range.Last == 0 && !FVerseTyped)
        range.First = MakeBCV(BCVBook(range.First), FChapterTyped ? BCVChapter(range.First) : 0, 0);
    // A book alone came out of the step above as chapter 0, verse 0 and becomes chapter 1, verse
    // 0. "John" thus links to the whole of John 1, "John 3" to the whole of John 3, while "John
    // 3:16" is kept as typed.
    if (BCVChapter(range.First) == 0)
        range.First = MakeBCV(BCVBook(range.First), 1, BCVVerse(range.First));
    FRange = range;
    lblRef->setText(FormatMessage(GetMessageText("rc_hyper_recognized"),
                                  {GlobalUtils::BCVRToDisplayText(range, 1).trimmed()}));
    BuildBibleLink();
}

void TfrmHyperlink::edtTopicsPopulate(const QString& text, TTypedProposals& items) {
    // The topic tree and the completion list exclude each other: typing closes the tree, and
    // popupTopicsPopup closes the list.
    popupTopics->ClosePopup();
    UpdateTargetModule();
    if (!FTargetModule)
        return;
    TNamedIds topics;
    // In a commentary the typed text is read as a verse reference and the topics for its first
    // verse are proposed; text that is no reference proposes nothing. Other modules are searched
    // for the text itself.
    if (auto* commentary = dynamic_cast<TCommentary*>(FTargetModule)) {
        TBCVR range;
        int chapter = 0, verse = 0;
        TTypedProposals books;
        TTypedReferences::ParseTypedReference(text, nullptr, range, false, chapter, verse, books);
        if (range.First != 0)
            commentary->ListTopicsForReference(topics, range.First);
    } else
        topics = FTargetModule->FindTopics(text);
    for (const TNamedId& topic : topics)
        items.push_back({topic.Name, topic.Id});
}

void TfrmHyperlink::edtTopicsSelectedItem(const TTypedProposals& items, int index) {
    if (index < 0 || index >= int(items.size()) || items[size_t(index)].Value == 0) {
        edtTopics->SetTextEx(QString());
        cmbBkms->setCurrentIndex(-1);
        return;
    }
    ChooseTopic(items[size_t(index)].Value);
}

// The common end of a choice from the completion list, from the tree or by proposal. The id and
// the bookmark lists are set before the link is built, because BuildTopicLink reads both. A newly
// chosen topic starts without an anchor.
void TfrmHyperlink::ChooseTopic(int topicId) {
    if (!FTargetModule)
        return;
    FTopicId = topicId;
    QString caption = FTargetModule->GetTopicCaption(topicId);
    if (FTargetModule->GetModuleKind() == TModuleKind::Commentary)
        caption = caption.trimmed();
    edtTopics->SetTextEx(caption);
    SetBookmarks(FTargetModule, topicId, QString(), HyperlinkRules::TAnchorEnd::None, QString());
    BuildTopicLink();
}

void TfrmHyperlink::edtTopicsButtonClick() {
    // The press that reached the button closed the pop-up: it stays closed.
    if (FPopupToggle) {
        FPopupToggle = false;
        return;
    }
    popupTopics->Popup(edtTopics->mapToGlobal(QPoint(0, edtTopics->height())));
    // The tree is loaded after the popup has opened, and each time anew, since the target module
    // or topic may have changed since the last time.
    popupTopicsPopup();
}

void TfrmHyperlink::popupTopicsBeforePopup(QSize& size) {
    const int least = edtTopics->width();
    // The stored width never makes the popup narrower than the box: with a box of 300, a stored
    // 250 gives 300 and a stored 420 stays 420.
    size = QSize(std::max(least, Config::Read(S::kLinkTopicsPopupWidth, least)),
                 Config::Read(S::kLinkTopicsPopupHeight));
}

void TfrmHyperlink::popupTopicsPopup() {
    edtTopics->ClosePopup();
    UpdateTargetModule();
    FTopicTree->LoadModule(FTargetModule);
    if (FTargetModule)
        FTopicTree->SelectTopic(FTopicId);
}

void TfrmHyperlink::popupTopicsBeforeClosePopup() {
    Config::Write(S::kLinkTopicsPopupWidth, popupTopics->width());
    Config::Write(S::kLinkTopicsPopupHeight, popupTopics->height());
    // If the left button is down, a press is what closes the popup. Its position is kept so that
    // eventFilter can recognise the same press when it arrives at the button; otherwise the popup
    // would open again at once.
    FClosedByPressAt = QGuiApplication::mouseButtons() & Qt::LeftButton ? QCursor::pos() : NoPoint;
}

void TfrmHyperlink::TopicTreeChange(int topicId) {
    // Rows that do not stand for a topic give no positive id; the tree then stays open.
    if (topicId <= 0 || !FTargetModule)
        return;
    edtTopics->setFocus(Qt::OtherFocusReason);
    popupTopics->ClosePopup();
    ChooseTopic(topicId);
    edtTopics->SelectAllLater();
}

void TfrmHyperlink::SetDefaultText(const QString& text) {
    // The text is read-only when Run was not asked to insert a new link, and is then never
    // replaced. Otherwise a proposal goes into an empty box or over an earlier proposal, but not
    // over what the user typed.
    if (!txtText->isReadOnly() && (txtText->text().isEmpty() || !FUserTyped))
        txtText->setText(text);
}

// Composes the target from the chosen Bible, FRange and the popup mode, and proposes the verse as
// the visible text. Without a recognised verse the old target stays.
void TfrmHyperlink::BuildBibleLink() {
    if (cmbBible->currentIndex() < 0 || FRange.First == 0)
        return;
    if (cmbPopup->currentIndex() < 0)
        cmbPopup->setCurrentIndex(1);
    HyperlinkRules::TBibleLinkChoice choice;
    if (auto* volume = static_cast<TVolume*>(cmbBible->currentData().value<void*>()))
        choice.BibleName = FileBaseName(volume->GetFileName());
    choice.Range = FRange;
    choice.PopupMode = cmbPopup->currentIndex();
    txtTarget->setText(HyperlinkRules::BuildBibleLink(choice));
    SetDefaultText(GlobalUtils::BCVRToDisplayText(FRange, 3).trimmed());
}

void TfrmHyperlink::BuildTopicLink() {
    // Lets handlers shared by several options call this method without testing for the Bible
    // option first.
    if (optModBible->isChecked()) {
        BuildBibleLink();
        return;
    }
    if (!FTargetModule || FTopicId == 0)
        return;
    HyperlinkRules::TTopicLinkChoice choice;
    choice.Kind = FTargetModule->GetModuleKind();
    choice.ModuleId = FTargetModule->Id();
    // Choosing the current module from one of the lists counts as a link within the module, just
    // like the current-module option.
    choice.Self = optModCur->isChecked() || FTargetModule == FCurrentModule;
    choice.UseTopicId = chkUseTopicID->isChecked();
    choice.TopicId = FTopicId;
    choice.Caption = FTargetModule->GetTopicCaption(FTopicId);
    choice.VerseRange = FTargetModule->GetTopicVerseRange(FTopicId);
    choice.PopupMode = std::max(0, cmbPopup->currentIndex());
    // Row 0 is "none" and -1 is a cleared list; both mean a link to the whole topic, whatever the
    // end list shows.
    if (cmbBkms->currentIndex() > 0) {
        choice.AnchorStart = cmbBkms->currentData().toString();
        const int end = cmbBkms2->currentIndex();
        // Follows the rows set up by FillEndBookmarks: 0 is "none", 1 is "next", and from 2 on the
        // row's data is the name of a bookmark.
        choice.EndKind = end == 1  ? HyperlinkRules::TAnchorEnd::Next
                         : end > 1 ? HyperlinkRules::TAnchorEnd::Named
                                   : HyperlinkRules::TAnchorEnd::None;
        choice.AnchorEnd = end > 1 ? cmbBkms2->currentData().toString() : QString();
    }
    txtTarget->setText(HyperlinkRules::BuildTopicLink(choice));
    const bool commentary = choice.Kind == TModuleKind::Commentary;
    // The pattern of the visible text is a setting, separate for commentaries. It receives the
    // module's abbreviation first, then the verse reference for a commentary or the topic's
    // caption otherwise.
    const QString pattern = Config::Read(commentary ? S::kLinkTextCommentary : S::kLinkTextOther);
    const QString what =
        commentary ? GlobalUtils::BCVRToDisplayText(choice.VerseRange, 3).trimmed() : choice.Caption;
    SetDefaultText(FormatMessage(pattern, {FTargetModule->Abbreviation(), what}));
}

void TfrmHyperlink::UpdateOK() {
    cmdOK->setEnabled(!txtTarget->text().isEmpty());
}

void TfrmHyperlink::cmdDefaultTextClick() {
    // Emptying the box and dropping the flag lets SetDefaultText write again. If no verse or topic
    // is chosen, or the target is manual, no text is proposed and the box stays empty.
    txtText->clear();
    FUserTyped = false;
    if (optModBible->isChecked())
        BuildBibleLink();
    else
        BuildTopicLink();
}

// Once stored, these values take precedence over the colours passed in each time InitFromLink
// runs.
void TfrmHyperlink::cmdSetAsDefaultClick() {
    Config::Write(S::kLinkColor, int(clrText->Color()));
    Config::Write(S::kLinkBackColor, int(clrTextBack->Color()));
    Config::Write(S::kLinkHoverColor, int(clrHover->Color()));
    Config::Write(S::kLinkHoverBackColor, int(clrHoverBack->Color()));
    Config::Write(S::kLinkUnderline, chkUnderline->isChecked());
}

void TfrmHyperlink::cmdDeleteClick() {
    // Deleting means accepting with an empty target: Run returns true and the caller gets an empty
    // string. OK cannot produce this, as UpdateOK disables it for an empty target. The checks of
    // cmdOKClick are bypassed, so an empty text does not hold it up.
    txtTarget->clear();
    accept();
}

void TfrmHyperlink::cmdOKClick() {
    if (!txtText->isReadOnly() && txtText->text().isEmpty()) {
        AppMessageBox(GetMessageText("rc_hyper_notextwarn"), 0, this);
        txtText->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The warning concerns links into another module, chosen through the lists, that has no id. It
    // does not stop the link from being accepted.
    if (!WarnedAboutMissingId && FTargetModule && !FTargetModule->HasId() &&
        FTargetModule != FCurrentModule && !optModBible->isChecked() && !optModMan->isChecked()) {
        WarnedAboutMissingId = true;
        AppMessageBox(GetMessageText("rc_hyper_noidwarn"), MB_ICONWARNING, this);
    }
    accept();
}

void TfrmHyperlink::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    FFirstPreparation = false;
}

bool TfrmHyperlink::eventFilter(QObject* watched, QEvent* event) {
    // The topic box's button: was the pop-up open as the mouse went down?
    // (The press closes it before the button sees the press.)
    if (watched->parent() == edtTopics) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The popup was open if it still is, or if it was closed by a press at this very
            // position. The remembered position is then cleared, so that a later press at the same
            // spot opens the popup normally.
            FPopupToggle = popupTopics->isVisible() || FClosedByPressAt == QCursor::pos();
            FClosedByPressAt = NoPoint;
        } else if (event->type() == QEvent::ContextMenu)
            UpdateTargetModule();
    }
    // Enter and Esc in a box with its completion list open are the list's.
    if ((watched == txtRef || watched == edtTopics) && event->type() == QEvent::KeyPress) {
        auto* edit = static_cast<TVerseSelectEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // With no completion list open, the key goes to the dialog, where Enter triggers the
        // default button and Esc cancels. Returning true keeps the box from handling it a second
        // time.
        if ((enter || key->key() == Qt::Key_Escape) && !edit->PopupVisible()) {
            keyPressEvent(key);
            return true;
        }
    }
    return TOVForm::eventFilter(watched, event);
}

// Accepting and rejecting both end here, so this one test covers OK, Delete and Cancel as well as
// Esc.
void TfrmHyperlink::done(int result) {
    // Not while a completion list is open.
    if (txtRef->PopupVisible() || edtTopics->PopupVisible())
        return;
    TOVForm::done(result);
}

bool THyperlinkDialogService::Run(QWidget* mainWindow, TModule* module, int topicId, bool insertNew,
                                  QString& text, QString& target, TrvActionInsertHyperlinkEx& action) {
    TfrmHyperlink& dialog = TfrmHyperlink::Instance();
    Q_UNUSED(mainWindow);
    // The widgets are filled before InitFromLink, which takes these colours as fallbacks, keeps a
    // target it can read and proposes texts. The read-only state must be set by then too, because
    // SetDefaultText obeys it.
    dialog.clrText->SetColor(action.Color());
    dialog.clrHover->SetColor(action.HoverColor());
    dialog.chkUnderline->setChecked(action.UnderlineLinks());
    dialog.txtText->setText(text);
    dialog.txtTarget->setText(target);
    dialog.txtText->setReadOnly(!insertNew);
    dialog.InitFromLink(target.toUtf8().toStdString(), module, topicId);
    QPalette palette = dialog.txtText->palette();
    palette.setColor(QPalette::Base,
                     insertNew ? QApplication::palette().color(QPalette::Base) : QColor(Qt::lightGray));
    dialog.txtText->setPalette(palette);
    dialog.cmdDefaultText->setEnabled(insertNew);
    dialog.cmdDelete->setEnabled(insertNew);
    // On cancel the text, the target and the action's colours are left as the caller passed them.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.txtText->text();
    target = dialog.txtTarget->text();
    action.SetColor(dialog.clrText->Color());
    action.SetHoverColor(dialog.clrHover->Color());
    action.SetUnderlineLinks(dialog.chkUnderline->isChecked());
    return true;
}
