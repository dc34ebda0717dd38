/*
 * Builds the Preferences dialog page by page, carries values between its controls and a
 * TPreferences struct, and runs OK and Cancel. PrepareShow fills the Bible list and calls
 * LoadSettings, which has PreferencesModel read the values and ToControls show them; OkClick
 * checks the input, then SaveSettings collects the controls through Values and hands them to
 * PreferencesModel::Save. FVolumesChanged and FFileTypesChanged note work that OK has to do and
 * are reset by PrepareShow. What follows from a changed Bible list, tray icon or default Bible is
 * passed to the host after the save. The pop-up for choosing extra Bibles is built on first use,
 * and its choices are stored by the save as long as it still exists.
 */
#include "prefs/preferences/uFrmClipViewOptions.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/DrawnPicture.h"
#include "foundation/ui/ovColorButton.h"
#include "foundation/ui/ovSpTbxFontComboBox.h"
#include "modules/bibles/BibleTextsCommit.h"
#include "modules/bibles/uFmBibleTexts.h"
#include "modules/bibles/uFrmSelectBibles.h"
#include "platform/docking/FormPopup.h"
#include "prefs/preferences/PreferencesHost.h"
#include "prefs/preferences/PreferencesSettings.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace PreferencesSettings;

namespace {

// Returns the widget it was given, with its own type, so that a new expression can be wrapped and
// assigned in one step.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The object name is what SetActivePageName and ActivePageName work with. It does not depend on
// the caption or on the tab's position, which shifts when a tab is removed.
QWidget* Page(QTabWidget* pages, const char* name, const char* caption) {
    auto* page = Named(new QWidget(pages), name);
    pages->addTab(page, QString::fromUtf8(caption));
    return page;
}

// The Bible texts' write-back as the dialog takes it: a changed visibility
// or order is remembered for the OK path, the new default waits for it;
// renames and redisplays go to the host at once.
class TTextsTarget final : public IBibleTextsTarget {
public:
    // Holds references to the host and to the dialog's flag, so it must not outlive either;
    // SaveSettings creates it on the stack for a single call.
    TTextsTarget(IPreferencesHost& host, bool& volumesChanged)
        : FHost(host), FVolumesChanged(volumesChanged) {}
    void SetVolumeShortTitle(const TVolumePtr& volume) override { FHost.SetVolumeShortTitle(volume); }
    void RedisplayVolume(const TVolumePtr& volume) override { FHost.RedisplayVolume(volume); }
    // Just sets the flag: sorting and refreshing wait until OkClick has saved everything.
    void RefreshBibleViewVolumes() override { FVolumesChanged = true; }
    // Left empty because OkClick compares the chosen Bible with the manager's default itself once
    // the save is done.
    void SetDefaultVolume(const TVolumePtr&) override {}

private:
    IPreferencesHost& FHost;
    bool& FVolumesChanged;
};

// A drop-down list that is told before it opens.
class TDropDownCombo final : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override {
        // Has to run before the base class opens the list, since the handler replaces the items
        // about to be shown.
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

constexpr int MinWidth = 640;
constexpr int MinHeight = 483;
// The "Choose Bibles" pop-up stays this far above the work area's bottom.
constexpr int PopupBottomGap = 15;

} // namespace

TfrmClipViewOptions::TfrmClipViewOptions(IPreferencesHost& host, QWidget* owner)
    : TOVForm(owner), FHost(host) {
    setObjectName(QStringLiteral("frmClipViewOptions"));
    setWindowTitle(QStringLiteral("Preferences"));
    // Created before the pages, as each Build method adds its page to it.
    pgOptions = Named(new QTabWidget(this), "pgOptions");
    BuildGeneralPage();
    BuildClipboardPage();
    BuildTextsPage();
    BuildFontsPage();
    BuildProofingPage();
    BuildAdvancedPage();
    BuildAssociationsPage();
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    // Enter in a line edit presses this button, so the e-mail box need not check its text on
    // Enter.
    cmdOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgOptions, 1);
    layout->addLayout(buttons);
    setSizeGripEnabled(true);
    setMinimumSize(MinWidth, MinHeight);
    // The dialog opens at 720 x 543, a little above its minimum size.
    resize(MinWidth + 80, MinHeight + 60);

    connect(cmdOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelClick(); });

    // The file types' page only for an installed copy; "General" first.
    if (!FHost.InstalledCopy())
        pgOptions->removeTab(pgOptions->indexOf(tabAssociations));
    pgOptions->setCurrentWidget(tabGeneral);

    // Set before Translate so that the first translation already runs it.
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { AfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmClipViewOptions::~TfrmClipViewOptions() {
    // Covers a dialog destroyed while the pop-up still exists; after a normal close hideEvent has
    // freed it already and this does nothing.
    FreeBiblesPopup();
}

// ---- The pages -----------------------------------------------------------------------------

void TfrmClipViewOptions::BuildGeneralPage() {
    tabGeneral = Page(pgOptions, "tabGeneral", "General");
    chkAutoStart =
        Named(new QCheckBox(QStringLiteral("Start the program when I log in"), tabGeneral), "chkAutoStart");
    chkAutoStartMinimized =
        Named(new QCheckBox(QStringLiteral("Start minimized"), tabGeneral), "chkAutoStartMinimized");
    chkTrayIcon =
        Named(new QCheckBox(QStringLiteral("Minimize window to tray icon"), tabGeneral), "chkTrayIcon");
    chkAutoUpdateApp =
        Named(new QCheckBox(QStringLiteral("Check for program updates"), tabGeneral), "chkAutoUpdateApp");
    chkForNewTitles =
        Named(new QCheckBox(QStringLiteral("Check for New Titles"), tabGeneral), "chkForNewTitles");
    chkUseAllModsInCompact = Named(
        new QCheckBox(QStringLiteral("In portable mode, also use the modules installed on this computer"),
                      tabGeneral),
        "chkUseAllModsInCompact");
    chkMouseWheelActivate = Named(
        new QCheckBox(QStringLiteral("Mouse wheel scrolls and activates window under cursor"), tabGeneral),
        "chkMouseWheelActivate");
    // The desktop switches keyboard layouts itself: the box is never shown.
    chkGrkKeyb = Named(new QCheckBox(QStringLiteral("Greek keyboard"), tabGeneral), "chkGrkKeyb");
    // Though hidden, the box still carries its setting: ToControls sets it and Values reads it, so
    // saving writes the stored value back unchanged.
    chkGrkKeyb->hide();
    auto* reports = Named(new QGroupBox(QStringLiteral("Error reports"), tabGeneral), "grpErrorReports");
    chkAutoSendBugReport = Named(new QCheckBox(QStringLiteral("Send error reports automatically"), reports),
                                 "chkAutoSendBugReport");
    chkErrorInfo =
        Named(new QCheckBox(QStringLiteral("Ask me what I was doing when an error occurs"), reports),
              "chkErrorInfo");
    lblEmail = Named(new QLabel(QStringLiteral("Contact email (optional):"), reports), "lblEmail");
    txtEmail = Named(new QLineEdit(reports), "txtEmail");
    lblEmail->setBuddy(txtEmail);
    auto* reportsLayout = new QGridLayout(reports);
    reportsLayout->addWidget(chkAutoSendBugReport, 0, 0, 1, 2);
    reportsLayout->addWidget(chkErrorInfo, 1, 0, 1, 2);
    reportsLayout->addWidget(lblEmail, 2, 0);
    reportsLayout->addWidget(txtEmail, 2, 1);
    reportsLayout->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(tabGeneral);
    layout->addWidget(chkAutoStart);
    auto* minimized = new QHBoxLayout;
    minimized->addSpacing(20);
    minimized->addWidget(chkAutoStartMinimized);
    layout->addLayout(minimized);
    for (QCheckBox* box :
         {chkTrayIcon, chkAutoUpdateApp, chkForNewTitles, chkUseAllModsInCompact, chkMouseWheelActivate})
        layout->addWidget(box);
    layout->addWidget(reports);
    layout->addStretch();

    // toggled also fires when loading changes the box, so the dependent controls follow the loaded
    // state and not just the user's clicks.
    connect(chkAutoStart, &QCheckBox::toggled, this, [this] { UpdateAutoStart(); });
    connect(chkAutoSendBugReport, &QCheckBox::toggled, this, [this] { UpdateCrashReports(); });
    // The notice hangs on clicked, which setChecked does not emit; on toggled it would also come
    // up when loading ticks the box.
    connect(chkAutoSendBugReport, &QCheckBox::clicked, this, [this] { chkAutoSendClick(); });
    connect(chkErrorInfo, &QCheckBox::clicked, this, [this] { chkAutoSendClick(); });
    connect(txtEmail, &QLineEdit::editingFinished, this, [this] {
        // Only leaving the box checks it (Enter goes on to OK); leaving it
        // for OK or Cancel leaves the check to them.
        QWidget* next = QApplication::focusWidget();
        // The test for visibility keeps a focus loss that comes from the dialog closing from
        // raising the message.
        if (!txtEmail->hasFocus() && next != cmdOK && next != cmdCancel && isVisible())
            ValidateEmail();
    });
}

void TfrmClipViewOptions::BuildClipboardPage() {
    tabClip = Page(pgOptions, "tabClip", "Clipboard monitoring");
    auto* lblVol = Named(new QLabel(QStringLiteral("Bible text:"), tabClip), "lblVol");
    cmbVol = Named(new TDropDownCombo(tabClip), "cmbVol");
    // These two entries stay at positions 0 and 1, the numbers PreferencesRules::ClipboardEntry
    // uses for them. RebuildClipboardBibles replaces just what follows.
    cmbVol->addItem(QStringLiteral("Default"));
    cmbVol->addItem(QStringLiteral("Current Bible text"));
    lblVol->setBuddy(cmbVol);
    auto* lblMaxSize =
        Named(new QLabel(QStringLiteral("Largest text to look at (KB):"), tabClip), "lblMaxSize");
    edtMaxSize = Named(new QSpinBox(tabClip), "edtMaxSize");
    // setValue also clamps to this range, so a stored size of 0 is shown as 1, and OK then writes
    // 1.
    edtMaxSize->setRange(1, 10000);
    edtMaxSize->setSingleStep(10);
    lblMaxSize->setBuddy(edtMaxSize);
    auto* lblPlacement = Named(new QLabel(QStringLiteral("Window placement:"), tabClip), "lblPlacement");
    cmbPlacement = Named(new QComboBox(tabClip), "cmbPlacement");
    // The position in this list is the number that is stored, so the order must not change and new
    // entries can only go at the end, together with the upper limit in ClampPlacement. The default
    // 4 is "Current position of mouse".
    cmbPlacement->addItems({QStringLiteral("Lower right corner"), QStringLiteral("Lower left corner"),
                            QStringLiteral("Upper right corner"), QStringLiteral("Upper left corner"),
                            QStringLiteral("Current position of mouse"),
                            QStringLiteral("Previous position")});
    lblPlacement->setBuddy(cmbPlacement);
    chkAutoClose = Named(new QCheckBox(QStringLiteral("Auto close clipboard monitor window after "), tabClip),
                         "chkAutoClose");
    edtSeconds = Named(new QSpinBox(tabClip), "edtSeconds");
    // A stored value outside the range is shown as the nearest limit: 500 appears as 200.
    edtSeconds->setRange(3, 200);
    auto* lblSeconds = Named(new QLabel(QStringLiteral("seconds"), tabClip), "lblSeconds");
    chkCancelOnMouse =
        Named(new QCheckBox(QStringLiteral("Cancel auto close if mouse hovers over window"), tabClip),
              "chkCancelOnMouse");
    chkCloseOnMouse = Named(
        new QCheckBox(
            QStringLiteral("Auto close window on mouse movement (pressing the Ctrl key cancels closing)"),
            tabClip),
        "chkCloseOnMouse");
    chkDisable = Named(new QCheckBox(QStringLiteral("Disable clipboard monitoring"), tabClip), "chkDisable");
    chkRegisterHotKey =
        Named(new QCheckBox(
                  QStringLiteral("Register CTRL+SHIFT+V global hotkey to paste back to clipboard verse text"),
                  tabClip),
              "chkRegisterHotKey");
    chkRegisterForceCMHotKey = Named(
        new QCheckBox(QStringLiteral("Register CTRL+SHIFT+P global hotkey to parse the clipboard on demand"),
                      tabClip),
        "chkRegisterForceCMHotKey");
    chkDisableCMTemporarily =
        Named(new QCheckBox(
                  QStringLiteral("Pause monitoring for text copied from within the program (Shift reverses)"),
                  tabClip),
              "chkDisableCMTemporarily");
    // A typed number that is not acceptable goes back to the last valid one instead of to the
    // nearest limit, the same rule as PreferencesRules::SpinValue.
    for (QSpinBox* box : {edtMaxSize, edtSeconds})
        box->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);

    auto* grid = new QGridLayout;
    grid->addWidget(lblVol, 0, 0);
    grid->addWidget(cmbVol, 0, 1);
    grid->addWidget(lblMaxSize, 1, 0);
    grid->addWidget(edtMaxSize, 1, 1, Qt::AlignLeft);
    grid->addWidget(lblPlacement, 2, 0);
    grid->addWidget(cmbPlacement, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* autoClose = new QHBoxLayout;
    autoClose->addWidget(chkAutoClose);
    autoClose->addWidget(edtSeconds);
    autoClose->addWidget(lblSeconds);
    autoClose->addStretch();
    auto* cancel = new QHBoxLayout;
    cancel->addSpacing(20);
    cancel->addWidget(chkCancelOnMouse);
    auto* layout = new QVBoxLayout(tabClip);
    layout->addLayout(grid);
    layout->addLayout(autoClose);
    layout->addLayout(cancel);
    for (QCheckBox* box :
         {chkCloseOnMouse, chkDisable, chkRegisterHotKey, chkRegisterForceCMHotKey, chkDisableCMTemporarily})
        layout->addWidget(box);
    layout->addStretch();

    // Listens to toggled, so loading a changed state also switches the seconds box and the hover
    // box.
    connect(chkAutoClose, &QCheckBox::toggled, this, [this] { UpdateAutoClose(); });
    // Only the user's click asks: loading sets the box without a question.
    connect(chkDisable, &QCheckBox::clicked, this, [this](bool on) { chkDisableClick(on); });
    // The list is built afresh each time it drops down.
    static_cast<TDropDownCombo*>(cmbVol)->OnDropDown = [this] { RebuildClipboardBibles(); };
}

void TfrmClipViewOptions::BuildTextsPage() {
    tabTexts = Page(pgOptions, "tabTexts", "Bible texts");
    fmBibleTexts = Named(new TfmBibleTexts(tabTexts), "fmBibleTexts");
    chkSaveOrder = Named(new QCheckBox(QStringLiteral("Save order of texts"), tabTexts), "chkSaveOrder");
    // The order arrows beside the list, while the order is saved.
    pnlOrderArrows = Named(new QWidget(tabTexts), "pnlOrderArrows");
    auto* arrows = new QVBoxLayout(pnlOrderArrows);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->addStretch(1);
    // The colour is taken once, while the page is built, and the arrows keep it.
    const QColor ink = palette().color(QPalette::ButtonText);
    // Pairs each button with the list's own action for the same move, so the buttons hold no logic
    // for moving rows.
    const struct {
        const char* name;
        QAction* action;
        bool up;
    } moves[] = {{"cmdOrderUp", fmBibleTexts->UpAction(), true},
                 {"cmdOrderDown", fmBibleTexts->DownAction(), false}};
    for (const auto& move : moves) {
        auto* button = Named(new QToolButton(pnlOrderArrows), move.name);
        // A broad arrow on the 16 x 16 grid, its point up or down.
        const bool up = move.up;
        // The colour and the direction are captured by value, so the drawing does not depend on
        // the loop variable still being there.
        button->setIcon(DrawnPicture::Icon([ink, up](QPainter& painter) {
            // The down arrow is the up arrow mirrored in the 16 high grid: the tip goes from 2 to
            // 14, the base of the head from 8.5 to 7.5 and the end of the shaft from 14 to 2.
            const double tip = up ? 2 : 14, base = up ? 8.5 : 7.5, end = up ? 14 : 2;
            // Seven points, starting at the tip and going round by the right side; x runs from 1.5
            // to 14.5, so the head is centred on 8.
            const QPolygonF arrow{{8, tip},   {14.5, base}, {10.5, base}, {10.5, end},
                                  {5.5, end}, {5.5, base},  {1.5, base}};
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawPolygon(arrow);
        }));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        button->setToolTip(move.action->toolTip());
        // The first state has to be copied by hand, because enabledChanged below reports later
        // changes alone.
        button->setEnabled(move.action->isEnabled());
        // The button triggers the action and takes its enabled state from it. The list therefore
        // decides when a move is possible, and the button follows.
        connect(button, &QToolButton::clicked, move.action, &QAction::trigger);
        connect(move.action, &QAction::enabledChanged, button, &QWidget::setEnabled);
        arrows->addWidget(button);
    }
    arrows->addStretch(1);
    // Matches the unticked box and the call of SetOrderEditable(false) below. toggled fires on a
    // change alone, so the starting state must be set here.
    pnlOrderArrows->setVisible(false);
    auto* list = new QHBoxLayout;
    list->addWidget(fmBibleTexts, 1);
    list->addWidget(pnlOrderArrows);
    auto* layout = new QVBoxLayout(tabTexts);
    layout->addLayout(list, 1);
    layout->addWidget(chkSaveOrder);
    fmBibleTexts->SetOrderEditable(false);
    // ToControls does not set this box and Values does not read it: its state goes straight to
    // ApplyBibleTexts when saving.
    connect(chkSaveOrder, &QCheckBox::toggled, this, [this](bool on) {
        fmBibleTexts->SetOrderEditable(on);
        pnlOrderArrows->setVisible(on);
    });
}

void TfrmClipViewOptions::BuildFontsPage() {
    tabFonts = Page(pgOptions, "tabFonts", "Fonts");
    auto* grid = new QGridLayout;
    // Captures by reference, which is fine because it is used within this method alone. It returns
    // the box so that the caller can keep it in a member.
    const auto row = [&](int at, const char* labelName, const char* caption, const char* boxName) {
        auto* label = Named(new QLabel(QString::fromUtf8(caption), tabFonts), labelName);
        auto* box = Named(new TSpTbxFontComboBox(tabFonts), boxName);
        label->setBuddy(box);
        grid->addWidget(label, at, 0);
        grid->addWidget(box, at, 1);
        return box;
    };
    cmbGreekFont = row(0, "lblGreekFont", "Default Greek font:", "cmbGreekFont");
    cmbHebrewFont = row(1, "lblHebrewFont", "Default Hebrew font:", "cmbHebrewFont");
    cmbStudyFont = row(2, "lblStudyFont", "Default book view font:", "cmbStudyFont");
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(tabFonts);
    layout->addLayout(grid);
    layout->addStretch();
}

void TfrmClipViewOptions::BuildProofingPage() {
    tabProofing = Page(pgOptions, "tabProofing", "Proofing");
    lblSpellDisabled =
        Named(new QLabel(QStringLiteral("Spelling is disabled!"), tabProofing), "lblSpellDisabled");
    // Works on a copy of the label's palette, so just the text colour of this one label changes.
    QPalette warning = lblSpellDisabled->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    lblSpellDisabled->setPalette(warning);
    chkLiveSpelling =
        Named(new QCheckBox(QStringLiteral("Check spelling as you type"), tabProofing), "chkLiveSpelling");
    chkSpellIgnoreUppercase = Named(new QCheckBox(QStringLiteral("Ignore words in UPPERCASE"), tabProofing),
                                    "chkSpellIgnoreUppercase");
    chkSpellIgnoreLinks =
        Named(new QCheckBox(QStringLiteral("Ignore links"), tabProofing), "chkSpellIgnoreLinks");
    chkSpellIgnoreWordsWithNumber =
        Named(new QCheckBox(QStringLiteral("Ignore words with numbers"), tabProofing),
              "chkSpellIgnoreWordsWithNumber");
    lblSpellUnderline =
        Named(new QLabel(QStringLiteral("Underline color:"), tabProofing), "lblSpellUnderline");
    clrSpellUnderline = Named(new TOvColorButton(tabProofing), "clrSpellUnderline");
    // The same number as the default of SpellUnderlineColor in TPreferences; the two should be
    // changed together.
    clrSpellUnderline->SetColorDefault(255);
    lstSpellDcts = Named(new QTreeWidget(tabProofing), "lstSpellDcts");
    // The order of the columns matters: column 0 holds the language and the tick, column 1 the
    // file name. Values and the double click read them by number.
    lstSpellDcts->setHeaderLabels({QStringLiteral("Language"), QStringLiteral("Filename")});
    lstSpellDcts->setRootIsDecorated(false);
    lstSpellDcts->header()->setStretchLastSection(true);
    auto* lblCustom =
        Named(new QLabel(QStringLiteral("Custom dictionary:"), tabProofing), "lblCustomSpellDct");
    txtCustomSpellDct = Named(new QLineEdit(tabProofing), "txtCustomSpellDct");
    lblCustom->setBuddy(txtCustomSpellDct);
    cmdBrowseCustomDct =
        Named(new QPushButton(QStringLiteral("Browse..."), tabProofing), "cmdBrowseCustomDct");
    // The "#" leads nowhere; the label reports the click through linkActivated, and the handler
    // below answers it with a message.
    lblMoreDictionaries =
        Named(new QLabel(QStringLiteral("<a href=\"#\">Click here to get dictionaries in more languages</a>"),
                         tabProofing),
              "lblMoreDictionaries");

    auto* color = new QHBoxLayout;
    color->addWidget(lblSpellUnderline);
    color->addSpacing(10);
    color->addWidget(clrSpellUnderline);
    color->addStretch();
    auto* custom = new QHBoxLayout;
    custom->addWidget(lblCustom);
    custom->addWidget(txtCustomSpellDct, 1);
    custom->addWidget(cmdBrowseCustomDct);
    auto* layout = new QVBoxLayout(tabProofing);
    layout->addWidget(lblSpellDisabled);
    for (QCheckBox* box :
         {chkLiveSpelling, chkSpellIgnoreUppercase, chkSpellIgnoreLinks, chkSpellIgnoreWordsWithNumber})
        layout->addWidget(box);
    layout->addLayout(color);
    layout->addWidget(lstSpellDcts, 1);
    layout->addWidget(lblMoreDictionaries);
    layout->addLayout(custom);

    // The file is taken from column 1 whichever column was clicked.
    connect(lstSpellDcts, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item) {
        if (item)
            GlobalUtils::ShowInExplorer(item->text(1));
    });
    connect(cmdBrowseCustomDct, &QPushButton::clicked, this, [this] { cmdBrowseCustomDctClick(); });
    connect(lblMoreDictionaries, &QLabel::linkActivated, this,
            [this] { AppMessageBox(GetMessageText("rc_spell_more_dictionaries"), MB_OK, this); });
}

void TfrmClipViewOptions::BuildAdvancedPage() {
    tabAdvanced = Page(pgOptions, "tabAdvanced", "Advanced");
    chkBkvWantTabs =
        Named(new QCheckBox(QStringLiteral("The Tab key inserts tabs in the book view editor"), tabAdvanced),
              "chkBkvWantTabs");
    auto* refs =
        Named(new QGroupBox(QStringLiteral("A hovered verse reference shows the verse of"), tabAdvanced),
              "grpVRefLogic");
    // The two radio buttons exclude each other because they share the group box as parent. They
    // stand for one flag: Values reads the reverse button alone.
    chkBVNormalVRefLogic =
        Named(new QRadioButton(QStringLiteral("the default Bible"), refs), "chkBVNormalVRefLogic");
    chkBVReverseVRefLogic = Named(new QRadioButton(QStringLiteral("the Bible of the active view"), refs),
                                  "chkBVReverseVRefLogic");
    lblVRefsChooseBiblesDescr =
        Named(new QLabel(QStringLiteral("Additional translations in verse popups:"), refs),
              "lblVRefsChooseBiblesDescr");
    lblVRefsChooseBibles =
        Named(new QLabel(QStringLiteral("<a href=\"#\">Choose Bibles...</a>"), refs), "lblVRefsChooseBibles");
    chkExtraBiblesAltCtrl = Named(
        new QCheckBox(QStringLiteral("Only display additional translations when SHIFT is pressed"), refs),
        "chkExtraBiblesAltCtrl");
    auto* refsLayout = new QGridLayout(refs);
    refsLayout->addWidget(chkBVNormalVRefLogic, 0, 0, 1, 3);
    refsLayout->addWidget(chkBVReverseVRefLogic, 1, 0, 1, 3);
    refsLayout->addWidget(lblVRefsChooseBiblesDescr, 2, 0);
    refsLayout->addWidget(lblVRefsChooseBibles, 2, 1);
    refsLayout->setColumnStretch(2, 1);
    refsLayout->setHorizontalSpacing(10);
    refsLayout->addWidget(chkExtraBiblesAltCtrl, 3, 0, 1, 3);
    chkShowBibleViewHints =
        Named(new QCheckBox(QStringLiteral("Show hints on the Bible views' tabs"), tabAdvanced),
              "chkShowBibleViewHints");
    chkShowBookViewHints =
        Named(new QCheckBox(QStringLiteral("Show hints on the book views' tabs"), tabAdvanced),
              "chkShowBookViewHints");
    chkKeepFocusOnInputbox =
        Named(new QCheckBox(QStringLiteral("Keep the focus in the input box after a search"), tabAdvanced),
              "chkKeepFocusOnInputbox");
    chkShowHints = Named(new QCheckBox(QStringLiteral("Show help tips"), tabAdvanced), "chkShowHints");
    auto* layout = new QVBoxLayout(tabAdvanced);
    layout->addWidget(chkBkvWantTabs);
    layout->addWidget(refs);
    for (QCheckBox* box : {chkShowBibleViewHints, chkShowBookViewHints, chkKeepFocusOnInputbox, chkShowHints})
        layout->addWidget(box);
    layout->addStretch();
    // The link opens the pop-up; what is ticked there is written by the save and not by the click.
    connect(lblVRefsChooseBibles, &QLabel::linkActivated, this, [this] { ChooseBibles(); });
}

void TfrmClipViewOptions::BuildAssociationsPage() {
    // The page is built even when the constructor then drops its tab. removeTab does not delete
    // the widget, so ToControls and Values can use the list in either case.
    tabAssociations = Page(pgOptions, "tabAssociations", "File Associations");
    auto* label = Named(
        new QLabel(QStringLiteral("Open these module files with this copy of the program:"), tabAssociations),
        "lblFileTypes");
    lstFileTypes = Named(new QListWidget(tabAssociations), "lstFileTypes");
    cmdSelectAll = Named(new QPushButton(QStringLiteral("Select all"), tabAssociations), "cmdSelectAll");
    auto* layout = new QVBoxLayout(tabAssociations);
    layout->addWidget(label);
    layout->addWidget(lstFileTypes, 1);
    layout->addWidget(cmdSelectAll, 0, Qt::AlignLeft);
    // Fires for changes made by code as well, so the places that fill the list have to block the
    // signal or clear the flag afterwards.
    connect(lstFileTypes, &QListWidget::itemChanged, this, [this] { FFileTypesChanged = true; });
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { cmdSelectAllClick(); });
}

// Runs after each translation and again at the end of ToControls, since the items created there
// have no size hint yet.
void TfrmClipViewOptions::AfterTranslate() {
    txtEmail->setToolTip(lblEmail->toolTip());
    // The list's entries are the page's fixed ones: the height of "W" + 4.
    const int height = lstFileTypes->fontMetrics().height() + 4;
    for (int i = 0; i < lstFileTypes->count(); ++i)
        lstFileTypes->item(i)->setSizeHint(QSize(0, height));
}

// Freeing the pop-up drops choices that were not saved; the next opening builds it afresh from the
// settings. OkClick therefore saves before it lets the dialog close.
void TfrmClipViewOptions::hideEvent(QHideEvent* event) {
    TOVForm::hideEvent(event);
    // The pop-up lives from its first use until the dialog closes.
    if (!fpBibles || !fpBibles->IsPoppedUp())
        FreeBiblesPopup();
}

bool TfrmClipViewOptions::SetActivePageName(const QString& name) {
    // Looks at the tabs now present, so asking for "tabAssociations" gives false when the
    // constructor removed that tab. The current page stays as it is when nothing matches.
    for (int i = 0; i < pgOptions->count(); ++i)
        if (pgOptions->widget(i)->objectName() == name) {
            pgOptions->setCurrentIndex(i);
            return true;
        }
    return false;
}

QString TfrmClipViewOptions::ActivePageName() const {
    // A tab widget without pages has no current widget, hence the empty name.
    return pgOptions->currentWidget() ? pgOptions->currentWidget()->objectName() : QString();
}

// ---- Showing, loading and saving -------------------------------------------------------------

void TfrmClipViewOptions::PrepareShow() {
    // Cleared so that a change saved at an earlier showing does not cause another refresh.
    FVolumesChanged = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TVolumeManager* manager = FHost.Volumes();
    // Without a manager the list is emptied and has no default, so rows from an earlier showing do
    // not remain.
    fmBibleTexts->SetVolumes(manager ? manager->Volumes() : TVolumes(),
                             manager ? manager->DefaultVolume() : nullptr);
    LoadSettings();
    QApplication::restoreOverrideCursor();
    // Comes after SetVolumes, because the volume can be selected only once the list has its rows.
    if (pgOptions->indexOf(tabTexts) >= 0 && FVolumeToSelect)
        fmBibleTexts->SelectVolume(FVolumeToSelect);
    // Cleared after loading and not before: AfterTranslate sets size hints on the new items, which
    // also emits itemChanged and would make OK register the file types without a change by the
    // user.
    FFileTypesChanged = false;
}

// Gives the names in the manager's order, the same list RebuildClipboardBibles walks. Name i
// therefore belongs to entry 2 + i of the combo box.
QStringList TfrmClipViewOptions::VisibleNames() const {
    QStringList names;
    if (TVolumeManager* manager = FHost.Volumes())
        for (const TVolumePtr& volume : manager->VisibleVolumes())
            names << volume->Name();
    return names;
}

void TfrmClipViewOptions::RebuildClipboardBibles() {
    // The chosen Bible is remembered by name, since its position can change when the list is
    // rebuilt. This must be read before the removal below, which moves the current index.
    const QString selected = cmbVol->currentIndex() >= 2 ? cmbVol->currentData().toString() : QString();
    // Keeps 0 or 1 for a fixed entry and -1 both for a Bible and for no selection.
    const int fixed = cmbVol->currentIndex() < 2 ? cmbVol->currentIndex() : -1;
    while (cmbVol->count() > 2)
        cmbVol->removeItem(2);
    // The short title is what the user sees; the name goes along as item data because settings and
    // lookups use it.
    if (TVolumeManager* manager = FHost.Volumes())
        for (const TVolumePtr& volume : manager->VisibleVolumes())
            cmbVol->addItem(volume->ShortTitle(), volume->Name());
    const int again = selected.isEmpty() ? -1 : cmbVol->findData(selected);
    // A Bible that is no longer visible leaves nothing selected: findData and fixed both give -1.
    // Values then passes -1 on, ClipboardText makes an empty text of it, and the stored choice
    // survives the save.
    cmbVol->setCurrentIndex(again >= 0 ? again : fixed);
}

void TfrmClipViewOptions::SelectClipboardBible(const QString& text) {
    // The position is right only while the combo box holds the same visible Bibles as
    // VisibleNames; RebuildClipboardBibles brings the two into step.
    cmbVol->setCurrentIndex(PreferencesRules::ClipboardEntry(text, VisibleNames()));
}

void TfrmClipViewOptions::LoadSettings() {
    TTntMemIniFileEx* ini = GetConfigIni();
    // Without a settings file the controls stay as they are, and FLoaded keeps its earlier values.
    if (!ini)
        return;
    // The Bibles must be in the combo box before ToControls selects one by position; an index past
    // the end would leave it without a selection.
    RebuildClipboardBibles();
    TPreferences values;
    // What the autostart entry does not say stays as the boxes were.
    values.AutoStart = chkAutoStart->isChecked();
    values.AutoStartMinimized = chkAutoStartMinimized->isChecked();
    // Tells chkAutoSendClick that the boxes are being set by code, so it shows no notice.
    FLoading = true;
    PreferencesModel::Load(values, *ini, FHost, VisibleNames(), TAutostartEntry());
    // Kept whole as the starting point for Values, which then overwrites what the controls show.
    FLoaded = values;
    ToControls(values);
    FLoading = false;
}

void TfrmClipViewOptions::ToControls(const TPreferences& v) {
    cmbVol->setCurrentIndex(v.ClipboardBible);
    edtMaxSize->setValue(v.MaxSize);
    cmbPlacement->setCurrentIndex(v.Placement);
    chkAutoClose->setChecked(v.AutoClose);
    edtSeconds->setValue(v.Seconds);
    chkCancelOnMouse->setChecked(v.CancelOnMouse);
    chkCloseOnMouse->setChecked(v.CloseOnMouse);
    chkDisable->setChecked(v.Disable);
    chkRegisterHotKey->setChecked(v.HotKey);
    chkRegisterForceCMHotKey->setChecked(v.HotKeyParse);
    chkDisableCMTemporarily->setChecked(v.DisableTemporarily);
    chkTrayIcon->setChecked(v.TrayIcon);
    chkAutoUpdateApp->setChecked(v.CheckForUpdates);
    chkForNewTitles->setChecked(v.CheckForNewTitles);
    chkGrkKeyb->setChecked(v.GreekKeyboard);
    chkUseAllModsInCompact->setChecked(v.UseAllModsInCompactMode);
    chkMouseWheelActivate->setChecked(v.WheelScrollingOnPointer);
    chkAutoSendBugReport->setChecked(v.AutoSendBugReport);
    chkErrorInfo->setChecked(v.AutoSendBugReportDetails);
    txtEmail->setText(v.ContactEmail);
    cmbGreekFont->setText(v.GreekFont);
    cmbHebrewFont->setText(v.HebrewFont);
    cmbStudyFont->setText(v.StudyFont);
    chkAutoStart->setChecked(v.AutoStart);
    chkAutoStartMinimized->setChecked(v.AutoStartMinimized);
    // These three calls are needed besides the signals: setChecked emits toggled just when the
    // state changes, so a box that already had the loaded value would not update its dependants.
    UpdateAutoStart();
    UpdateAutoClose();
    UpdateCrashReports();
    chkBkvWantTabs->setChecked(v.BookViewWantTabs);
    chkBVReverseVRefLogic->setChecked(v.ReverseBibleSelectionLogic);
    // Both buttons have to be set. Qt ignores setChecked(false) on the ticked button of an
    // exclusive group, so going back to the normal logic works by ticking this one, which unticks
    // the other.
    chkBVNormalVRefLogic->setChecked(!v.ReverseBibleSelectionLogic);
    chkExtraBiblesAltCtrl->setChecked(v.PopupExtraBiblesShift);
    chkShowBibleViewHints->setChecked(v.BibleViewShowTabHints);
    chkShowBookViewHints->setChecked(v.BookViewShowTabHints);
    chkKeepFocusOnInputbox->setChecked(v.KeepFocusOnInputbox);
    chkShowHints->setChecked(v.ShowHints);
    lblSpellDisabled->setVisible(!v.SpellingAvailable);
    // The rows are built anew at each load, so without this a second load would list each
    // dictionary twice.
    lstSpellDcts->clear();
    for (const TDictionaryRow& row : v.Dictionaries) {
        // Giving the tree as parent appends the item, so the rows keep the order of the known
        // dictionaries.
        auto* item = new QTreeWidgetItem(lstSpellDcts, {row.Language, row.FileName});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    chkLiveSpelling->setChecked(v.SpellLive);
    chkSpellIgnoreUppercase->setChecked(v.SpellIgnoreUppercase);
    chkSpellIgnoreLinks->setChecked(v.SpellIgnoreLinks);
    chkSpellIgnoreWordsWithNumber->setChecked(v.SpellIgnoreWordsWithNumbers);
    clrSpellUnderline->SetColor(v.SpellUnderlineColor);
    txtCustomSpellDct->setText(v.CustomDictionary);
    {
        // Filling the list would otherwise emit itemChanged for each row and mark the file types
        // as changed. The block ends with these braces, before AfterTranslate runs.
        const QSignalBlocker quiet(lstFileTypes);
        lstFileTypes->clear();
        for (const TFileTypeRow& row : v.FileTypes) {
            // The "*." is for display alone; the bare extension is kept as item data, and that is
            // what Values reads.
            auto* item = new QListWidgetItem(QStringLiteral("*.") + row.Extension, lstFileTypes);
            item->setData(Qt::UserRole, row.Extension);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(row.Checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    AfterTranslate();
}

TPreferences TfrmClipViewOptions::Values() const {
    // Starts from the loaded values so that a field without a control, such as SpellingAvailable,
    // keeps what was loaded.
    TPreferences v = FLoaded;
    // May be -1 when nothing is selected; saving then leaves the stored Bible text alone.
    v.ClipboardBible = cmbVol->currentIndex();
    v.MaxSize = edtMaxSize->value();
    v.Placement = cmbPlacement->currentIndex();
    v.AutoClose = chkAutoClose->isChecked();
    v.Seconds = edtSeconds->value();
    v.CancelOnMouse = chkCancelOnMouse->isChecked();
    v.CloseOnMouse = chkCloseOnMouse->isChecked();
    v.Disable = chkDisable->isChecked();
    v.HotKey = chkRegisterHotKey->isChecked();
    v.HotKeyParse = chkRegisterForceCMHotKey->isChecked();
    v.DisableTemporarily = chkDisableCMTemporarily->isChecked();
    v.TrayIcon = chkTrayIcon->isChecked();
    v.CheckForUpdates = chkAutoUpdateApp->isChecked();
    v.CheckForNewTitles = chkForNewTitles->isChecked();
    v.GreekKeyboard = chkGrkKeyb->isChecked();
    v.UseAllModsInCompactMode = chkUseAllModsInCompact->isChecked();
    v.WheelScrollingOnPointer = chkMouseWheelActivate->isChecked();
    v.AutoSendBugReport = chkAutoSendBugReport->isChecked();
    v.AutoSendBugReportDetails = chkErrorInfo->isChecked();
    // Read as it stands: OkClick runs ValidateEmail first, which has put the trimmed text back
    // into the box.
    v.ContactEmail = txtEmail->text();
    v.GreekFont = cmbGreekFont->text();
    v.HebrewFont = cmbHebrewFont->text();
    v.StudyFont = cmbStudyFont->text();
    v.AutoStart = chkAutoStart->isChecked();
    v.AutoStartMinimized = chkAutoStartMinimized->isChecked();
    v.BookViewWantTabs = chkBkvWantTabs->isChecked();
    v.ReverseBibleSelectionLogic = chkBVReverseVRefLogic->isChecked();
    v.PopupExtraBiblesShift = chkExtraBiblesAltCtrl->isChecked();
    v.BibleViewShowTabHints = chkShowBibleViewHints->isChecked();
    v.BookViewShowTabHints = chkShowBookViewHints->isChecked();
    v.KeepFocusOnInputbox = chkKeepFocusOnInputbox->isChecked();
    v.ShowHints = chkShowHints->isChecked();
    // The copy from FLoaded already holds rows, so they are dropped before those of the list are
    // added. The same goes for the file types below.
    v.Dictionaries.clear();
    for (int i = 0; i < lstSpellDcts->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstSpellDcts->topLevelItem(i);
        v.Dictionaries.push_back({item->text(0), item->text(1), item->checkState(0) == Qt::Checked});
    }
    v.SpellLive = chkLiveSpelling->isChecked();
    v.SpellIgnoreUppercase = chkSpellIgnoreUppercase->isChecked();
    v.SpellIgnoreLinks = chkSpellIgnoreLinks->isChecked();
    v.SpellIgnoreWordsWithNumbers = chkSpellIgnoreWordsWithNumber->isChecked();
    v.SpellUnderlineColor = clrSpellUnderline->Color();
    v.CustomDictionary = txtCustomSpellDct->text();
    v.FileTypes.clear();
    for (int i = 0; i < lstFileTypes->count(); ++i) {
        const QListWidgetItem* item = lstFileTypes->item(i);
        v.FileTypes.push_back({item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked});
    }
    return v;
}

void TfrmClipViewOptions::SaveSettings() {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    // The steps run inside PreferencesModel::Save, at its own points in the order, and have
    // finished when it returns. Capturing the dialog in them is therefore sound.
    TSaveSteps steps;
    steps.WriteBibleTexts = [this] {
        TVolumeManager* manager = FHost.Volumes();
        // Without a manager there are no volumes to change, and the rest of the save still goes
        // on.
        if (!manager)
            return;
        // Routes the write-back through the dialog: a changed order or visibility ends up in
        // FVolumesChanged, which OkClick looks at after the save.
        TTextsTarget target(FHost, FVolumesChanged);
        ApplyBibleTexts(fmBibleTexts->Rows(), fmBibleTexts->DefaultVolume(), chkSaveOrder->isChecked(),
                        *manager, target);
    };
    steps.WriteExtraBibles = [this] { WriteExtraBibles(); };
    // VisibleNames is evaluated before Save starts, so before the Bible texts step can change
    // which Bibles are visible. The names thus still match the positions in the combo box.
    PreferencesModel::Save(Values(), *ini, FHost, VisibleNames(), TAutostartEntry(), steps);
}

bool TfrmClipViewOptions::ValidateEmail() {
    const QString trimmed = txtEmail->text().trimmed();
    // The trimmed text is put back even when it proves invalid, so the user sees exactly what was
    // checked and Values later reads it without blanks.
    txtEmail->setText(trimmed);
    if (PreferencesRules::ValidEmail(trimmed))
        return true;
    AppMessageBox(GetMessageText("rc_invalid_email"), MB_OK | MB_ICONWARNING, this);
    // Takes the user back to the text to correct; both callers rely on this method for the message
    // as well.
    txtEmail->setFocus();
    return false;
}

void TfrmClipViewOptions::RegisterCheckedFileTypes() {
    // Goes through Values, so the extensions come from the list as it is now and not from what was
    // loaded.
    FHost.RegisterModuleFileTypes(FHost.ProgramPath(), PreferencesModel::CheckedFileTypes(Values()));
}

bool TfrmClipViewOptions::OkClick() {
    // At least one Bible has to stay visible. This check and the next come before anything is
    // written, so a refused OK leaves the settings untouched and the dialog open.
    if (fmBibleTexts->CountChecked() == 0) {
        AppMessageBox(GetMessageText("rc_sel_one_text"), MB_OK, this);
        return false;
    }
    if (!ValidateEmail())
        return false;
    // Registration is skipped when no row changed, so a plain OK does not touch the desktop's
    // associations.
    if (FFileTypesChanged)
        RegisterCheckedFileTypes();
    SaveSettings();
    TVolumeManager* manager = FHost.Volumes();
    // Must follow SaveSettings, because the flag is set while the Bible texts are written back.
    // Sorting comes before the refresh so that the views get the new order.
    if (FVolumesChanged) {
        if (manager)
            manager->SortVolumes();
        FHost.RefreshBibleViewVolumes();
    }
    // Asks for the state before the icon is switched: when an active icon is about to go, the
    // program's window is restored first.
    if (FHost.TrayIconActive() && !chkTrayIcon->isChecked())
        FHost.RestoreApplication();
    FHost.SetTrayIconActive(chkTrayIcon->isChecked());
    const TVolumePtr chosen = fmBibleTexts->DefaultVolume();
    // The host is told just about a real change; with no manager or no chosen volume the default
    // stays.
    if (manager && chosen && chosen != manager->DefaultVolume())
        FHost.SetDefaultVolume(chosen);
    // Closing comes last, since hiding the dialog can free the pop-up and FSelectBibles with it,
    // which SaveSettings still needs.
    accept();
    return true;
}

void TfrmClipViewOptions::CancelClick() {
    // Loading again replaces edited values with the stored ones before the dialog closes. The
    // Bible list is not part of that; PrepareShow fills it at the next showing.
    LoadSettings();
    reject();
}

// ---- The rules of the controls -------------------------------------------------------------

void TfrmClipViewOptions::UpdateAutoClose() {
    // Disabling just greys the controls: their values are still read by Values and saved, so they
    // are back when the box is ticked again.
    edtSeconds->setEnabled(chkAutoClose->isChecked());
    chkCancelOnMouse->setEnabled(chkAutoClose->isChecked());
}

void TfrmClipViewOptions::UpdateAutoStart() {
    // The minimized box keeps its tick while it is greyed out, and Save ignores it when AutoStart
    // is off.
    chkAutoStartMinimized->setEnabled(chkAutoStart->isChecked());
}

void TfrmClipViewOptions::UpdateCrashReports() {
    // The address and the question about details belong to automatic reports, so all three
    // controls follow the one box.
    const bool on = chkAutoSendBugReport->isChecked();
    lblEmail->setEnabled(on);
    txtEmail->setEnabled(on);
    chkErrorInfo->setEnabled(on);
}

void TfrmClipViewOptions::chkDisableClick(bool on) {
    // Switching monitoring back on needs no confirmation.
    if (!on)
        return;
    const int answer = AppMessageBox(GetMessageText("rc_confirm_disable_clip"),
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, this);
    // Anything but Yes takes the tick back, and the second button is the preset one, so a hasty
    // Enter does not disable monitoring. setChecked does not emit clicked, so the question is not
    // asked again.
    if (answer != IDYES)
        chkDisable->setChecked(false);
}

void TfrmClipViewOptions::chkAutoSendClick() {
    UpdateCrashReports();
    // Both report boxes lead here, so the notice also appears when the details box is clicked
    // while reports are on. Unticking the report box shows nothing.
    if (!FLoading && chkAutoSendBugReport->isChecked())
        AppMessageBox(GetMessageText("rc_senderrors_info"), MB_OK | MB_ICONINFORMATION, this);
}

void TfrmClipViewOptions::cmdBrowseCustomDctClick() {
    QFileDialog dialog(this, QString(), GetUserDataFolder(), QStringLiteral("Text files (*.txt)"));
    // A save dialog lets the user name a word list that does not exist yet, which an open dialog
    // for existing files would refuse.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Nothing is written to the chosen file here, so choosing an existing list must not raise a
    // question about overwriting it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The path just goes into the edit box; the checker is switched when OK saves it.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        txtCustomSpellDct->setText(dialog.selectedFiles().first());
}

void TfrmClipViewOptions::cmdSelectAllClick() {
    // Rows already ticked are passed over. Each one that is newly ticked emits itemChanged and so
    // sets FFileTypesChanged, which makes OK register the types.
    for (int i = 0; i < lstFileTypes->count(); ++i)
        if (lstFileTypes->item(i)->checkState() != Qt::Checked)
            lstFileTypes->item(i)->setCheckState(Qt::Checked);
}

// ---- "Choose Bibles" -----------------------------------------------------------------------------

void TfrmClipViewOptions::ChooseBibles() {
    TVolumeManager* manager = FHost.Volumes();
    if (!manager)
        return;
    // Built once and then reused, so ticks made earlier while the dialog is open are still there
    // when the link is clicked again.
    if (!fpBibles) {
        fpBibles = Named(new TFormPopup(this), "fpBibles");
        FSelectBibles = new TfrmSelectBibles(manager->VisibleVolumes());
        FSelectBibles->SetOrderEditable(true);
        TVolumes checked;
        // The stored text is a comma-separated list; it is turned into volumes here, while the
        // order text is passed on as it is stored.
        manager->ParseVolumeList(Config::Read(kPopupExtraBibles), u',', checked);
        FSelectBibles->LoadOrdered(checked, Config::Read(kPopupExtraBiblesOrder));
        FSelectBibles->OnClose = [this] {
            // FreeBiblesPopup clears the pointer, so a late close from the form finds nothing to
            // do.
            if (fpBibles)
                fpBibles->ClosePopup();
        };
        fpBibles->SetPopupForm(FSelectBibles);
        // The proposed size comes in by reference, and a stored value above 0 replaces it side by
        // side: a stored 400 x 0 gives a width of 400 and the proposed height.
        fpBibles->OnBeforePopup = [](TFormPopup&, QSize& size) {
            const int width = Config::Read(kPopupExtraBiblesWidth);
            const int height = Config::Read(kPopupExtraBiblesHeight);
            size = QSize(width > 0 ? width : size.width(), height > 0 ? height : size.height());
        };
        // The size is kept as soon as the pop-up closes, whether the dialog then ends with OK or
        // Cancel.
        fpBibles->OnClosePopup = [](TFormPopup& popup) {
            Config::Write(kPopupExtraBiblesWidth, popup.width());
            Config::Write(kPopupExtraBiblesHeight, popup.height());
        };
    }
    // The lower left corner of the link in screen coordinates, so the pop-up opens directly
    // beneath it.
    const QPoint below = lblVRefsChooseBibles->mapToGlobal(QPoint(0, lblVRefsChooseBibles->height()));
    fpBibles->Popup(below, PopupBottomGap);
}

void TfrmClipViewOptions::WriteExtraBibles() {
    // If the pop-up was not opened there is no form, and the stored choice must stay as it is
    // instead of being overwritten with an empty one.
    if (!FSelectBibles)
        return;
    Config::Write(kPopupExtraBibles, FSelectBibles->GetCheckedText());
    // The order is stored apart from the ticked Bibles, so that it covers unticked ones as well;
    // ChooseBibles reads both back.
    Config::Write(kPopupExtraBiblesOrder, FSelectBibles->GetOrderText());
}

void TfrmClipViewOptions::FreeBiblesPopup() {
    if (!fpBibles)
        return;
    // The pop-up owns the form.
    fpBibles->deleteLater();
    // Deletion waits for the event loop, but both pointers are cleared at once. ChooseBibles then
    // builds a new pop-up, and WriteExtraBibles does not reach a form that is about to go.
    fpBibles = nullptr;
    FSelectBibles = nullptr;
}
