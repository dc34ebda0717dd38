/*
 * Lets the user choose a verse range or take a ready list of ranges, set the patterns around the
 * verses, see a preview and offer the result for copying. ShowCopyVersesDialog drives one
 * long-lived dialog: Prepare loads the request and the stored settings, SetLists adds the list,
 * and exec shows it. Edits to the controls lead to UpdatePreview, which builds a render request
 * from them; cmdCopyClick stores the settings and hands CopyVerses a similar request. The counter
 * FLoading holds back previews and format matching while code fills the controls. Named sets live
 * in FSets, whose order the set box mirrors, and are written when the dialog closes.
 */
#include "bibleview/uFrmCopyVerses.h"

#include "bibleview/TBibleMenu.h"

#include "foundation/base/ovColors.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "foundation/versification/ovConst.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/CopyTextRenderer.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/TRichView.h"
#include "store/TVolume.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>

#include <algorithm>

namespace {

// Settings and window placement are kept under this fixed section. FSection is another one: it
// comes with each request and selects the display options used for the preview.
const QString Section = QLatin1String(CopyVersesSection);
// Keeps the preview quick for long ranges. UpdatePreview passes it on as VerseLimit; cmdCopyClick
// sets no such limit in its request.
constexpr int PreviewVerseLimit = 50;
constexpr int MaxDroppedRows = 13;

// An index of 0 or less means no verse is chosen and gives the plain caption. Otherwise the
// message named key plus "_with" is filled with the verse, so "rc_copy_verse_from" needs a partner
// "rc_copy_verse_from_with" in the message texts.
QString RangeCaption(const char* key, int verseIndex) {
    if (verseIndex <= 0)
        return GetMessageText(key);
    const QString withKey = QString::fromLatin1(key) + QStringLiteral("_with");
    return FormatMessage(GetMessageText(withKey.toStdString()), {GlobalUtils::VerseIndexRangeToDisplayText(verseIndex, 1)});
}

// A spin box with its caption, as an item of the advanced-options menu.
QSpinBox* AddSpinItem(QMenu* menu, const char* name, const QString& caption, int low, int high, int value) {
    // The host holds the caption and the spin box together. The aboutToShow handler disables the
    // spin box's parentWidget(), which is this host, so both turn grey at once; another widget put
    // between them would break that.
    auto* host = new QWidget(menu);
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(new QLabel(caption, host), 1);
    auto* spin = Named(new QSpinBox(host), name);
    spin->setRange(low, high);
    spin->setValue(value);
    layout->addWidget(spin);
    auto* action = new QWidgetAction(menu);
    // The action takes ownership of the host, so the spin box lives as long as its menu item.
    action->setDefaultWidget(host);
    menu->addAction(action);
    return spin;
}

// The check state is set before BuildControls connects toggled, so the starting values set off no
// preview.
QAction* AddCheckItem(QMenu* menu, const char* name, const QString& caption, bool checked) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// Returns a reference to the pointer itself, so CopyVersesDialog can fill it and FreeDialog can
// empty it. It is null until the dialog is first asked for.
TfrmCopyVerses*& DialogInstance() {
    static TfrmCopyVerses* dialog = nullptr;
    return dialog;
}

// Runs as a Qt post routine while the application object is being destroyed, because a widget must
// not outlive it. Setting the pointer to null keeps a deleted dialog from being handed out again.
void FreeDialog() {
    delete DialogInstance();
    DialogInstance() = nullptr;
}

} // namespace

TfrmCopyVerses::TfrmCopyVerses(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmCopyVerses"));
    setWindowTitle(QStringLiteral("Verse Copy Management"));
    BuildControls();
    // Set before Translate() so that the hook is already in place for the first translation.
    // BuildControls has to come earlier still, since both work on the widgets it makes.
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { AfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    Utils::FitComboDropDownWidth(cmbFormats);
    Utils::FitComboDropDownWidth(cbxF5);
    ReadCopyVerseSets();
}

TfrmCopyVerses::~TfrmCopyVerses() = default;

// Creates the controls first and connects their signals near the end, so filling the boxes and
// setting the starting values runs no handler. A control that gets its starting value after the
// connections would reach UpdatePreview from inside the constructor.
void TfrmCopyVerses::BuildControls() {
    // Tool bar: the named sets and the advanced options.
    tlbxSets = Named(new QToolBar(this), "tlbxSets");
    tlbxSets->addWidget(Named(new QLabel(QStringLiteral("Custom Sets: "), tlbxSets), "lblSets"));
    cbxF5 = Named(new QComboBox(tlbxSets), "cbxF5");
    cbxF5->setEditable(true);
    // An editable combo box completes typed text by default. Without the completer, a new name
    // that begins like a stored one stays as typed and does not turn into the stored name.
    cbxF5->setCompleter(nullptr);
    // Enter must not add the typed text as an item: cbxF5Change uses the item's index directly as
    // an index into FSets, so the two have to keep the same length and order.
    cbxF5->setInsertPolicy(QComboBox::NoInsert);
    cbxF5->setMinimumWidth(180);
    tlbxSets->addWidget(cbxF5);
    const auto toolButton = [this](const char* name, const QString& text, const QString& hint) {
        auto* button = Named(new QToolButton(tlbxSets), name);
        button->setText(text);
        button->setToolTip(hint);
        tlbxSets->addWidget(button);
        return button;
    };
    cmdF5StepLeft = toolButton("cmdF5StepLeft", QStringLiteral("<"), QStringLiteral("Step through saved sets"));
    cmdF5StepRight = toolButton("cmdF5StepRight", QStringLiteral(">"), QStringLiteral("Step through saved sets"));
    cmdF5Save = toolButton("cmdF5Save", QStringLiteral("Save"), QStringLiteral("Save verse-copy formatting Set"));
    cmdF5Delete = toolButton("cmdF5Delete", QStringLiteral("Delete"), QStringLiteral("Delete verse-copy formatting set"));
    // The stretching spacer pushes the advanced-options button to the far end of the bar.
    auto* spacer = new QWidget(tlbxSets);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tlbxSets->addWidget(spacer);
    cmdAdvOptions = toolButton("cmdAdvOptions", QStringLiteral("Advanced options"), QString());
    cmdAdvOptions->setPopupMode(QToolButton::InstantPopup);
    popupAdvOptions = Named(new QMenu(cmdAdvOptions), "popupAdvOptions");
    // The spin box clamps what ApplySettings gives it. A stored size of 200 is shown as 120, and
    // 120 is what the next cmdCopyClick writes back.
    optFontSize = AddSpinItem(popupAdvOptions, "optFontSize", QStringLiteral("Default verse text Font size:"), 4, 120, 10);
    optHeaderRelSize = AddSpinItem(popupAdvOptions, "optHeaderRelSize",
                                   QStringLiteral("Header (overall and chapter) relative font size:"), -20, 20, 1);
    optFooterRelSize = AddSpinItem(popupAdvOptions, "optFooterRelSize",
                                   QStringLiteral("Numbers and footer relative font size:"), -20, 20, -2);
    popupAdvOptions->addSeparator();
    cmdBoldNonVerse = AddCheckItem(popupAdvOptions, "cmdBoldNonVerse", QStringLiteral("Bold text for non-verse elements"), true);
    cmdAsTextOnly = AddCheckItem(popupAdvOptions, "cmdAsTextOnly", QStringLiteral("Copy as text only (no formatting)"), false);
    cmdRefsOnly = AddCheckItem(popupAdvOptions, "cmdRefsOnly", QStringLiteral("Copy only verse references"), false);
    cmdNoStep4 = AddCheckItem(popupAdvOptions, "cmdNoStep4",
                              QStringLiteral("No verse reference ('Step 4') for single verses"), false);
    cmdAdvOptions->setMenu(popupAdvOptions);
    QPalette barPalette = tlbxSets->palette();
    barPalette.setColor(QPalette::Window, ToQColor(Utils::SetColorLuminance(clBtnFace, 215)));
    tlbxSets->setPalette(barPalette);
    // A child widget does not paint its palette's window colour by itself; without this the shade
    // set above would not show.
    tlbxSets->setAutoFillBackground(true);

    // Step 1: the range.
    auto* step1 = Named(new QGroupBox(QStringLiteral("Step 1: select the range of verses you want to copy"), this), "grpStep1");
    sbFrom = Named(new QPushButton(step1), "sbFrom");
    sbTo = Named(new QPushButton(step1), "sbTo");
    for (QPushButton* button : {sbFrom, sbTo}) {
        button->setAutoDefault(false);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 6px"));
        // The filter catches the mouse wheel over the two buttons, which eventFilter turns into
        // StepRange.
        button->installEventFilter(this);
    }
    cmdResetRange = Named(new QToolButton(step1), "cmdResetRange");
    cmdResetRange->setText(QStringLiteral("X"));
    cmdResetRange->setToolTip(QStringLiteral("Click to clear range verse references"));
    lblRangeCount = Named(new QLabel(step1), "lblRangeCount");
    lblRangeHint = Named(new QLabel(QStringLiteral("(use the mouse wheel over the buttons or the 'Page Up/Page Down' keys "
                                                   "to add/substract verses quickly)"),
                                    step1),
                         "lblRangeHint");
    lblRangeHint->setWordWrap(true);
    auto* step1Layout = new QGridLayout(step1);
    step1Layout->addWidget(sbFrom, 0, 0);
    step1Layout->addWidget(cmdResetRange, 0, 1, 2, 1);
    step1Layout->addWidget(sbTo, 1, 0);
    step1Layout->addWidget(lblRangeCount, 1, 2);
    step1Layout->addWidget(lblRangeHint, 2, 0, 1, 3);
    step1Layout->setColumnStretch(0, 1);

    // Step 2: the translation and the book names.
    auto* step2 = Named(new QGroupBox(QStringLiteral("Step 2: select translation and book names format"), this), "grpStep2");
    lblVol = Named(new QLabel(QStringLiteral("Translation:"), step2), "lblVol");
    cmbVol = Named(new QComboBox(step2), "cmbVol");
    chkAlias = Named(new QCheckBox(QStringLiteral("Short book names"), step2), "chkAlias");
    auto* step2Layout = new QHBoxLayout(step2);
    step2Layout->addWidget(lblVol);
    step2Layout->addWidget(cmbVol, 1);
    step2Layout->addWidget(chkAlias);

    // Placeholder buttons open their menu.
    const auto placeholderButton = [this](QWidget* parent, const char* name) {
        auto* button = Named(new QToolButton(parent), name);
        button->setText(QStringLiteral("%"));
        // Uses pressed so that the menu opens as the mouse button goes down. The tool button then
        // gets no ordinary release, which is why PopupPlaceholders raises it again itself.
        connect(button, &QToolButton::pressed, this, [this, button] { PopupPlaceholders(button); });
        return button;
    };

    // Step 3: header and footer.
    auto* step3 = Named(new QGroupBox(QStringLiteral("Step 3: select the format of the header and/or footer "), this), "grpStep3");
    chkHeader = Named(new QCheckBox(QStringLiteral("Show header"), step3), "chkHeader");
    lblHeaderFormat = Named(new QLabel(QStringLiteral("Format:"), step3), "lblHeaderFormat");
    txtHeaderFormat = Named(new QLineEdit(step3), "txtHeaderFormat");
    cmdHeaderFormat = placeholderButton(step3, "cmdHeaderFormat");
    chkFooter = Named(new QCheckBox(QStringLiteral("Show footer"), step3), "chkFooter");
    lblFooterFormat = Named(new QLabel(QStringLiteral("Format:"), step3), "lblFooterFormat");
    txtFooterFormat = Named(new QLineEdit(step3), "txtFooterFormat");
    cmdFooterFormat = placeholderButton(step3, "cmdFooterFormat");
    lblHeaderTip = Named(new QLabel(QStringLiteral("Allowed placeholders: %r for range, %t for translation, %n for new line"),
                                    step3),
                         "lblHeaderTip");
    auto* step3Layout = new QGridLayout(step3);
    step3Layout->addWidget(chkHeader, 0, 0);
    step3Layout->addWidget(lblHeaderFormat, 0, 1);
    step3Layout->addWidget(txtHeaderFormat, 0, 2);
    step3Layout->addWidget(cmdHeaderFormat, 0, 3);
    step3Layout->addWidget(chkFooter, 1, 0);
    step3Layout->addWidget(lblFooterFormat, 1, 1);
    step3Layout->addWidget(txtFooterFormat, 1, 2);
    step3Layout->addWidget(cmdFooterFormat, 1, 3);
    step3Layout->addWidget(lblHeaderTip, 2, 0, 1, 4);
    step3Layout->setColumnStretch(2, 1);

    // Step 4: the verses.
    auto* step4 = Named(new QGroupBox(QStringLiteral("Step 4: select the format of the verses"), this), "grpStep4");
    cmbFormats = Named(new QComboBox(step4), "cmbFormats");
    cmbFormats->addItems(DefaultCopyFormatNames());
    // A hidden combo box used as a plain list: its item i holds the pattern text for entry i of
    // cmbFormats. Entries of cmbFormats past the end of this list have no fixed pattern and use
    // the texts in the edits. Both lists must therefore keep the same order.
    FormatPatterns = Named(new QComboBox(this), "FormatPatterns");
    FormatPatterns->addItems(DefaultCopyFormatPatterns());
    FormatPatterns->hide();
    txtBefore = Named(new QLineEdit(step4), "txtBefore");
    txtAfter = Named(new QLineEdit(step4), "txtAfter");
    txtChapter = Named(new QLineEdit(step4), "txtChapter");
    cmdFmtBefore = placeholderButton(step4, "cmdFmtBefore");
    cmdFmtAfter = placeholderButton(step4, "cmdFmtAfter");
    cmdFmtChapter = placeholderButton(step4, "cmdFmtChapter");
    auto* step4Layout = new QGridLayout(step4);
    step4Layout->addWidget(Named(new QLabel(QStringLiteral("Predefined formats:"), step4), "lblFormats"), 0, 0);
    step4Layout->addWidget(cmbFormats, 0, 1, 1, 2);
    const auto row = [&](int r, const char* name, const QString& caption, QLineEdit* edit, QToolButton* button) {
        step4Layout->addWidget(Named(new QLabel(caption, step4), name), r, 0);
        step4Layout->addWidget(edit, r, 1);
        step4Layout->addWidget(button, r, 2);
    };
    row(1, "lblBefore", QStringLiteral("Before each verse:"), txtBefore, cmdFmtBefore);
    row(2, "lblAfter", QStringLiteral("After each verse:"), txtAfter, cmdFmtAfter);
    row(3, "lblChapter", QStringLiteral("At beginning of chapter:"), txtChapter, cmdFmtChapter);
    step4Layout->addWidget(Named(new QLabel(QStringLiteral("Allowed placeholders: %b for book name, %c for chapter number, "
                                                           "%v for verse number, %t for translation, %n for new line"),
                                            step4),
                                 "lblStep4Tip"),
                           4, 0, 1, 3);
    // Gets the tip label back through its grid cell, as it is kept in no variable. Row 4 and
    // column 0 must match the addWidget call above, or the cast has no label to work on.
    qobject_cast<QLabel*>(step4Layout->itemAtPosition(4, 0)->widget())->setWordWrap(true);
    step4Layout->setColumnStretch(1, 1);

    // Preview and buttons.
    auto* lblPreview = Named(new QLabel(QStringLiteral("Preview"), this), "lblPreview");
    reader = Named(new TRichView(this), "reader");
    // The reader gets a bare pointer to this style while the dialog owns it, so the style must not
    // be replaced or freed as long as the reader may still draw with it.
    FPreviewStyle = std::make_unique<TRVStyle>(MakeBibleDefStyle());
    RvApplyTextEngine(FPreviewStyle.get());
    reader->SetStyle(FPreviewStyle.get());
    lblQuickHelpTitle = Named(new QLabel(QStringLiteral("<a href=\"#\">Quick help on formatting</a>"), this),
                              "lblQuickHelpTitle");
    lblQuickHelp = Named(new QLabel(QStringLiteral(
                                        "Choose one of the predefined formats or write your own patterns. The "
                                        "placeholders are replaced when the verses are copied: %b the book name, %c "
                                        "the chapter number, %v the verse number, %t the translation, %r the range "
                                        "and %n a new line. Hold Ctrl when you copy verses to open this dialog."),
                                    this),
                         "lblQuickHelp");
    // Stays hidden: the label just stores the help text, which the link's handler shows in a
    // message box.
    lblQuickHelp->hide();
    cmdCopy = Named(new QPushButton(QStringLiteral("Cop&y"), this), "cmdCopy");
    cmdCopyAndClose = Named(new QPushButton(QStringLiteral("Copy and C&lose"), this), "cmdCopyAndClose");
    cmdCancel = Named(new QPushButton(QStringLiteral("&Close"), this), "cmdCancel");
    cmdCopy->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    // Enter means copy and close. The dialog's other push buttons have auto-default turned off, so
    // none of them takes over the default role when it gets the focus.
    cmdCopyAndClose->setDefault(true);

    auto* steps = new QVBoxLayout;
    for (QWidget* step : {static_cast<QWidget*>(step1), static_cast<QWidget*>(step2), static_cast<QWidget*>(step3),
                          static_cast<QWidget*>(step4)})
        steps->addWidget(step);
    steps->addStretch(1);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(lblPreview);
    previewColumn->addWidget(reader, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(steps, 3);
    body->addLayout(previewColumn, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblQuickHelpTitle);
    buttons->addStretch(1);
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdCopyAndClose);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tlbxSets);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // Placeholder menus.
    mnuFmtVerse = Named(new QMenu(this), "mnuFmtVerse");
    mnuFmtHeader = Named(new QMenu(this), "mnuFmtHeader");
    // One menu serves several buttons, so an entry reads FPlaceholderButton when it is triggered
    // and not when it is made. PopupPlaceholders sets that field before it opens the menu.
    const auto entry = [this](QMenu* menu, const char* name, const QString& caption, const QString& placeholder) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, placeholder] { PlaceholderChosen(FPlaceholderButton, placeholder); });
        return action;
    };
    entry(mnuFmtVerse, "mnuFmtBook", QStringLiteral("Book (%b)"), QStringLiteral("%b"));
    entry(mnuFmtVerse, "mnuFmtChapter", QStringLiteral("Chapter number (%c)"), QStringLiteral("%c"));
    entry(mnuFmtVerse, "mnuFmtVerse", QStringLiteral("Verse number (%v)"), QStringLiteral("%v"));
    entry(mnuFmtVerse, "mnuFmtTranslation", QStringLiteral("Translation (%t)"), QStringLiteral("%t"));
    entry(mnuFmtVerse, "mnuFmtNewLine", QStringLiteral("New line (%n)"), QStringLiteral("%n"));
    entry(mnuFmtHeader, "mnuFmtRange", QStringLiteral("Range (%r)"), QStringLiteral("%r"));
    entry(mnuFmtHeader, "mnuFmtHdrTranslation", QStringLiteral("Translation (%t)"), QStringLiteral("%t"));
    entry(mnuFmtHeader, "mnuFmtHdrNewLine", QStringLiteral("New line (%n)"), QStringLiteral("%n"));
    // The separator's name begins with "mnuFmtStart", like the three entries after it.
    // PopupPlaceholders hides by that prefix, so the whole block, line included, disappears for
    // the footer. A new entry named this way is hidden there as well.
    mnuFmtHeader->addSeparator()->setObjectName(QStringLiteral("mnuFmtStartingSep"));
    entry(mnuFmtHeader, "mnuFmtStartBook", QStringLiteral("Starting Book (%b)"), QStringLiteral("%b"));
    entry(mnuFmtHeader, "mnuFmtStartChapter", QStringLiteral("Starting Chapter number (%c)"), QStringLiteral("%c"));
    entry(mnuFmtHeader, "mnuFmtStartVerse", QStringLiteral("Starting Verse number (%v)"), QStringLiteral("%v"));

    // What changes the copy refreshes the preview.
    const auto preview = [this] {
        // While settings are being loaded each setText or setChecked would otherwise draw its own
        // preview from half-filled controls. The loading code draws one when it is done.
        if (!FLoading)
            UpdatePreview();
    };
    // The number tells the ends apart from here on: 1 is the start of the range, 2 its end.
    connect(sbFrom, &QPushButton::pressed, this, [this] { sbRangeMouseDown(1); });
    connect(sbTo, &QPushButton::pressed, this, [this] { sbRangeMouseDown(2); });
    connect(cmdResetRange, &QToolButton::clicked, this, [this] { ResetRange(); });
    // The activated signal comes from the user's choice and not from code, so clearing and
    // refilling the box in Prepare or hideEvent leaves FVolume alone. The index is valid for
    // FVolumes because Prepare adds one item for each volume.
    connect(cmbVol, &QComboBox::activated, this, [this, preview](int index) {
        if (index >= 0 && size_t(index) < FVolumes.size())
            FVolume = FVolumes[size_t(index)];
        preview();
    });
    connect(cmbFormats, &QComboBox::activated, this, [this] { cmbFormatsChange(); });
    connect(chkHeader, &QCheckBox::toggled, this, [this] { chkHeaderClick(); });
    connect(chkFooter, &QCheckBox::toggled, this, [this] { chkFooterClick(); });
    // The verse patterns share the header's handler because that path does both things an edit
    // needs: it refreshes the preview and looks for the predefined format that matches the texts.
    // Setting the header row's enabled state again on the way changes nothing.
    for (QLineEdit* edit : {txtHeaderFormat, txtBefore, txtAfter, txtChapter})
        connect(edit, &QLineEdit::textChanged, this, [this] { chkHeaderClick(); });
    connect(txtFooterFormat, &QLineEdit::textChanged, this, [this] { chkFooterClick(); });
    for (QSpinBox* spin : {optFontSize, optHeaderRelSize, optFooterRelSize})
        connect(spin, &QSpinBox::valueChanged, this, preview);
    for (QAction* item : {cmdBoldNonVerse, cmdAsTextOnly, cmdRefsOnly})
        connect(item, &QAction::toggled, this, preview);
    connect(chkAlias, &QCheckBox::toggled, this, preview);
    // The flag goes to CopyVerses as soon as it changes, also while FLoading holds back the
    // preview. Applying stored settings or a named set therefore passes it on too, if it differs
    // from the current state.
    connect(cmdNoStep4, &QAction::toggled, this, [preview](bool on) {
        CopyVerses::SetNoStep4ForSingleVerse(on);
        preview();
    });
    // Font sizes and bold mean nothing for a plain-text copy. The state is worked out each time
    // the menu opens, so it is right however cmdAsTextOnly was changed, by the user or by
    // ApplySettings.
    connect(popupAdvOptions, &QMenu::aboutToShow, this, [this] {
        const bool formatted = !cmdAsTextOnly->isChecked();
        for (QSpinBox* spin : {optFontSize, optHeaderRelSize, optFooterRelSize})
            spin->parentWidget()->setEnabled(formatted);
        cmdBoldNonVerse->setEnabled(formatted);
    });
    connect(lblQuickHelpTitle, &QLabel::linkActivated, this,
            [this] { AppMessageBox(lblQuickHelp->text(), MB_ICONINFORMATION, this); });
    for (QPushButton* button : {cmdCopy, cmdCopyAndClose, cmdCancel})
        connect(button, &QPushButton::clicked, this, [this, button] { cmdCopyClick(button); });
    connect(cmdF5Save, &QToolButton::clicked, this, [this] { cmdF5SaveClick(); });
    connect(cmdF5Delete, &QToolButton::clicked, this, [this] { cmdF5DeleteClick(); });
    connect(cbxF5, &QComboBox::activated, this, [this] { cbxF5Change(); });
    connect(cmdF5StepLeft, &QToolButton::clicked, this, [this] { StepSet(false); });
    connect(cmdF5StepRight, &QToolButton::clicked, this, [this] { StepSet(true); });
    UpdateRangeLabels();
}

// The range captions are put together at run time from message texts and the chosen verses, so
// they are built again in the new language. The format names may have changed length, hence the
// new drop-down width.
void TfrmCopyVerses::AfterTranslate() {
    sbFrom->setText(GetMessageText("rc_copy_verse_from"));
    sbTo->setText(GetMessageText("rc_copy_verse_to"));
    UpdateRangeLabels();
    Utils::FitComboDropDownWidth(cmbFormats);
}

// Call this before SetLists and exec. FLoading stays raised throughout, so filling the controls
// ends in a single preview. When range.First is 0, the range left from the last use is kept, since
// hideEvent does not clear it.
void TfrmCopyVerses::Prepare(const TBCVR& range, const TVolumePtr& volume, const QString& section,
                             const TVolumes& volumes) {
    ++FLoading;
    FVolume = volume;
    FVolumes = volumes;
    FSection = section;
    CopyVerses::SetStoredSection(section);
    if (range.First != 0) {
        // A Last of 0 means a single verse. If First has index 100 and Last is 0, both ends become
        // 100; if Last has index 90, the end is raised to 100, so the range never starts out
        // reversed.
        FFrom = BCVToVerseIndex(range.First);
        FTo = range.Last ? BCVToVerseIndex(range.Last) : FFrom;
        FTo = std::max(FTo, FFrom);
    }
    UpdateRangeLabels();
    const TCopyVerseSettings s = ReadCopyVerseSettings(*GetConfigIni());
    ApplySettings(s, true);

    cmbVol->clear();
    // A null volume still gets an item, an empty one, because the item's position is used as the
    // index into FVolumes.
    for (const TVolumePtr& v : FVolumes)
        cmbVol->addItem(v ? v->ShortTitle() : QString());
    // A volume that is not among the offered ones leaves the box without a selection. FVolume
    // still holds it, and the preview and the copy go on using it until the user picks another.
    const auto chosen = std::find(FVolumes.begin(), FVolumes.end(), FVolume);
    cmbVol->setCurrentIndex(chosen == FVolumes.end() ? -1 : int(chosen - FVolumes.begin()));
    cmbVol->setMaxVisibleItems(std::min(std::max(cmbVol->count(), 1), MaxDroppedRows));
    Utils::FitComboDropDownWidth(cmbVol);
    --FLoading;
    UpdatePreview();
}

// With withStyle the stored format number decides: a format with a fixed pattern fills the edits
// from that pattern, and the stored texts count just for entries beyond the patterns. With 5
// patterns, style 4 would use its pattern and style 5 the stored texts. Without withStyle, as for
// a named set, the stored texts are always used and the format box is left to
// SelectFormatFromEdits.
void TfrmCopyVerses::ApplySettings(const TCopyVerseSettings& s, bool withStyle) {
    // FLoading is a counter and not a flag because these calls nest: Prepare raises it, then this
    // method, then cmbFormatsChange. Each must lower it again, or the preview stays frozen.
    ++FLoading;
    if (withStyle && s.Style >= 0 && s.Style < cmbFormats->count()) {
        cmbFormats->setCurrentIndex(s.Style);
        cmbFormatsChange();
        if (s.Style >= FormatPatterns->count()) {
            txtBefore->setText(s.Before);
            txtAfter->setText(s.After);
            txtChapter->setText(s.Chapter);
        }
    }
    if (!withStyle) {
        txtBefore->setText(s.Before);
        txtAfter->setText(s.After);
        txtChapter->setText(s.Chapter);
    }
    chkHeader->setChecked(s.Header);
    txtHeaderFormat->setText(s.HeaderPattern);
    chkFooter->setChecked(s.Footer);
    txtFooterFormat->setText(s.FooterPattern);
    chkAlias->setChecked(s.ShortNames);
    optFontSize->setValue(s.FontSize);
    optHeaderRelSize->setValue(s.HeaderRelSize);
    optFooterRelSize->setValue(s.FooterRelSize);
    cmdAsTextOnly->setChecked(s.AsTextOnly);
    // Has to come after cmbFormatsChange, which may tick this item for a references-only pattern.
    // Here the stored value has the last word.
    cmdRefsOnly->setChecked(s.RefsOnly);
    cmdBoldNonVerse->setChecked(s.BoldNonVerse);
    cmdNoStep4->setChecked(s.NoStep4ForSingleVerse);
    --FLoading;
    // Called directly because setChecked sends no toggled signal when the state stays the same.
    // They set the enabled state of both rows; when no outer load is running they also refresh the
    // preview and match the format.
    chkHeaderClick();
    chkFooterClick();
}

// Empty lists put the dialog back to copying a single range. When there are ranges there must be
// at least one volume too, because UpdatePreview takes front() of both lists.
void TfrmCopyVerses::SetLists(const TVolumes& volumes, const TBCVRs& ranges) {
    FListVolumes = volumes;
    FListRanges = ranges;
    EnableRangeControls(!ListMode());
    UpdatePreview();
}

// The counterpart of ApplySettings: a new setting has to be added to both, or it is lost when
// settings or sets are stored. Style is the box's index, so it is -1 when no format is selected.
TCopyVerseSettings TfrmCopyVerses::ControlSettings() const {
    TCopyVerseSettings s;
    s.Style = cmbFormats->currentIndex();
    s.Header = chkHeader->isChecked();
    s.HeaderPattern = txtHeaderFormat->text();
    s.Footer = chkFooter->isChecked();
    s.FooterPattern = txtFooterFormat->text();
    s.Before = txtBefore->text();
    s.After = txtAfter->text();
    s.Chapter = txtChapter->text();
    s.ShortNames = chkAlias->isChecked();
    s.FontSize = optFontSize->value();
    s.HeaderRelSize = optHeaderRelSize->value();
    s.FooterRelSize = optFooterRelSize->value();
    s.AsTextOnly = cmdAsTextOnly->isChecked();
    s.RefsOnly = cmdRefsOnly->isChecked();
    s.BoldNonVerse = cmdBoldNonVerse->isChecked();
    s.NoStep4ForSingleVerse = cmdNoStep4->isChecked();
    return s;
}

// Switches the controls that a ready list makes pointless. cmdResetRange is left out on purpose of
// use: it is the way back from a list to a free range. Enabling also wakes the header and footer
// rows of unticked boxes, so ResetRange and showEvent call chkHeaderClick and chkFooterClick
// afterwards.
void TfrmCopyVerses::EnableRangeControls(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{sbFrom, sbTo, lblRangeHint, lblVol, cmbVol, chkHeader, chkFooter,
                                                      lblHeaderFormat, lblFooterFormat, txtHeaderFormat, txtFooterFormat,
                                                      cmdHeaderFormat, cmdFooterFormat, lblHeaderTip})
        w->setEnabled(enabled);
}

void TfrmCopyVerses::UpdateRangeLabels() {
    sbFrom->setText(RangeCaption("rc_copy_verse_from", FFrom));
    sbTo->setText(RangeCaption("rc_copy_verse_to", FTo));
    // Both ends count, hence the 1: verses 10 to 12 give 12 - 10 + 1 = 3. With either end missing
    // no count is shown.
    lblRangeCount->setText(FFrom > 0 && FTo > 0 ? QStringLiteral("(%1 %2)").arg(FTo - FFrom + 1).arg(
                                                      GetMessageText("rc_copy_verse_verses"))
                                                : QString());
}

// Indexes outside 1 to BibleVerseCount are ignored. A start chosen while there is no end makes a
// range of one verse. An end chosen first leaves the start at 0, and without a list the preview
// stays empty until a start is chosen.
void TfrmCopyVerses::VerseChosen(int which, int verseIndex) {
    if (verseIndex < 1 || verseIndex > BibleVerseCount)
        return;
    if (which == 1) {
        FFrom = verseIndex;
        if (FTo == 0)
            FTo = verseIndex;
    } else {
        FTo = verseIndex;
    }
    UpdateRangeLabels();
    UpdatePreview();
}

// Up means towards the first verse, so it lowers the index; steps stop at 1 and at
// BibleVerseCount. The end being moved pushes the other one along: from 5-5, stepping the start
// down gives 6-6, and stepping the end up gives 4-4. An unset end begins at 1.
void TfrmCopyVerses::StepRange(bool isFrom, bool up) {
    const auto step = [up](int index) { return std::clamp(index + (up ? -1 : 1), 1, BibleVerseCount); };
    if (isFrom) {
        FFrom = step(FFrom);
        FTo = std::max(FTo, FFrom);
    } else {
        FTo = step(FTo);
        FFrom = FFrom == 0 ? 1 : std::min(FFrom, FTo);
    }
    UpdateRangeLabels();
    UpdatePreview();
}

void TfrmCopyVerses::ResetRange() {
    FListVolumes.clear();
    FListRanges.clear();
    // Must come before chkHeaderClick and chkFooterClick: they look at whether the check boxes are
    // enabled, and would leave the rows grey if the boxes were still switched off for a list.
    EnableRangeControls(true);
    FFrom = FTo = 0;
    UpdateRangeLabels();
    chkHeaderClick();
    chkFooterClick();
    UpdatePreview();
}

void TfrmCopyVerses::sbRangeMouseDown(int which) {
    // The menu is made by the first showEvent; until then a press does nothing.
    if (!FBibleMenu)
        return;
    QPushButton* button = which == 1 ? sbFrom : sbTo;
    // The press opens the menu: the button does not stay down behind it.
    button->setDown(false);
    // The menu reports just book, chapter and verse, so the end it was opened for is remembered
    // here for BibleMenuVerseClick.
    FMenuButton = which;
    // The menu object is reused for both ends, so the mark from its last use is cleared first.
    // Then the opposite end, if set, is handed over. The index is narrowed to 16 bits, which holds
    // values up to 32767.
    FBibleMenu->ClearRange();
    if (which == 1 && FTo > 0)
        FBibleMenu->SetRangeToVerseIndex(int16_t(FTo));
    if (which == 2 && FFrom > 0)
        FBibleMenu->SetRangeFromVerseIndex(int16_t(FFrom));
    FBibleMenu->Popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TfrmCopyVerses::BibleMenuVerseClick(int book, int chapter, int verse) {
    VerseChosen(FMenuButton, GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse));
}

// Runs on the user's choice and from ApplySettings. An entry without a fixed pattern leaves the
// edits as they are, so the user goes on from the present texts.
void TfrmCopyVerses::cmbFormatsChange() {
    const int index = cmbFormats->currentIndex();
    if (index >= 0 && index < FormatPatterns->count()) {
        const TCopyFormatPattern p = SplitCopyFormatPattern(FormatPatterns->itemText(index));
        // Each setText reaches PatternCheckClick. Without the raised counter, the first one would
        // match a half-changed set of patterns against the formats and move the selection away
        // from the one just chosen.
        ++FLoading;
        txtBefore->setText(p.Before);
        txtAfter->setText(p.After);
        txtChapter->setText(p.Chapter);
        // A pattern can tick this item but not untick it: choosing an ordinary format later leaves
        // references-only on until the user turns it off.
        if (p.RefsOnly)
            cmdRefsOnly->setChecked(true);
        --FLoading;
    }
    if (!FLoading)
        UpdatePreview();
}

void TfrmCopyVerses::chkHeaderClick() {
    PatternCheckClick(chkHeader, {lblHeaderFormat, txtHeaderFormat, cmdHeaderFormat});
}

void TfrmCopyVerses::chkFooterClick() {
    PatternCheckClick(chkFooter, {lblFooterFormat, txtFooterFormat, cmdFooterFormat});
}

// The row is usable when its box is both ticked and enabled, so in list mode it stays grey even if
// ticked. The enabled state is set before the FLoading test because loading needs it too; just the
// preview and the matching are put off.
void TfrmCopyVerses::PatternCheckClick(const QCheckBox* check, std::initializer_list<QWidget*> row) {
    const bool on = check->isChecked() && check->isEnabled();
    for (QWidget* w : row)
        w->setEnabled(on);
    if (FLoading)
        return;
    UpdatePreview();
    SelectFormatFromEdits();
}

// The opposite direction to cmbFormatsChange: hands the pattern list, the number of entries in the
// format box and the three texts to MatchCopyFormat and selects the entry it returns. After a
// manual edit the box thus follows the texts.
void TfrmCopyVerses::SelectFormatFromEdits() {
    QStringList patterns;
    for (int i = 0; i < FormatPatterns->count(); ++i)
        patterns << FormatPatterns->itemText(i);
    const QSignalBlocker blocker(cmbFormats);
    cmbFormats->setCurrentIndex(
        MatchCopyFormat(patterns, cmbFormats->count(), txtBefore->text(), txtAfter->text(), txtChapter->text()));
}

void TfrmCopyVerses::PopupPlaceholders(QToolButton* button) {
    // Set before exec(), which does not return until the menu is closed: the chosen entry is
    // triggered during that call and needs to know its button.
    FPlaceholderButton = button;
    const bool header = button == cmdHeaderFormat || button == cmdFooterFormat;
    QMenu* menu = header ? mnuFmtHeader : mnuFmtVerse;
    // Both the header and the footer use this menu, so the visibility has to be set on each
    // opening in both directions, or the entries hidden for the footer would still be missing for
    // the header.
    if (header)
        for (QAction* action : mnuFmtHeader->actions())
            if (action->objectName().startsWith(QLatin1String("mnuFmtStart")))
                action->setVisible(button != cmdFooterFormat);
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    // The menu swallowed the mouse release, so without this the button would stay drawn as
    // pressed.
    button->setDown(false);
}

// Finds the edit by the identity of the button that opened the menu. Any other button, or none,
// inserts nothing.
void TfrmCopyVerses::PlaceholderChosen(QAbstractButton* button, const QString& placeholder) {
    QLineEdit* edit = button == cmdFmtBefore      ? txtBefore
                      : button == cmdFmtAfter     ? txtAfter
                      : button == cmdHeaderFormat ? txtHeaderFormat
                      : button == cmdFooterFormat ? txtFooterFormat
                      : button == cmdFmtChapter   ? txtChapter
                                                  : nullptr;
    if (edit)
        InsertAtCaret(edit, placeholder);
}

void TfrmCopyVerses::InsertAtCaret(QLineEdit* edit, const QString& text) {
    // Read before setText, which moves the caret to the end. With "ab" and the caret at 1,
    // inserting "%v" gives "a%vb" and puts the caret at 3, so several placeholders can be added
    // one after another. Selected text is not replaced.
    const int caret = edit->cursorPosition();
    const QString old = edit->text();
    edit->setText(old.left(caret) + text + old.mid(caret));
    edit->setCursorPosition(caret + int(text.size()));
}

// Builds the whole preview anew from the controls, keeping no state between calls. It clears the
// reader first, picks the volumes and ranges by mode, copies the options into the request, and
// renders into the reader's own document.
void TfrmCopyVerses::UpdatePreview() {
    reader->Clear();
    if (FFrom == 0 && FListRanges.empty()) {
        reader->Format();
        return;
    }
    // Has to be matched by the unlocking call at the end, so there must be no early return between
    // the two.
    Utils::LockRedraw(reader, true);
    TParsingHelper helper;
    TCopyTextRequest r;
    r.Document = &reader->Document();
    r.Helper = &helper;
    const bool noStep4Item = cmdNoStep4->isChecked();
    bool noStep4 = false;
    if (!ListMode()) {
        RvBibleUtil::LoadDisplayOptions(helper.FormatOptions, helper, FVolume, FSection, GetConfigIni());
        // The option drops the verse patterns when just one verse is copied. For a range that
        // means equal ends; for a list, a single entry whose Last is 0 or the same as First.
        noStep4 = noStep4Item && FFrom == FTo;
        r.Volumes = {FVolume};
        r.Range = VerseIndexesToBCVR(FFrom, FTo);
    } else {
        RvBibleUtil::LoadDisplayOptions(helper.FormatOptions, helper, FListVolumes.front(), FSection, GetConfigIni());
        const TBCVR& only = FListRanges.front();
        noStep4 = noStep4Item && FListRanges.size() == 1 && (only.Last == 0 || only.Last == only.First);
        r.Volumes = FListVolumes;
        r.Ranges = FListRanges;
        // In list mode the verses to show are in Ranges; Range merely gets verse 1 so that it
        // holds a valid value, as in cmdCopyClick.
        r.Range = VerseIndexToBCVR(1);
    }
    r.ReferencesOnly = cmdRefsOnly->isChecked();
    r.BoldNonVerse = cmdBoldNonVerse->isChecked();
    r.FooterRelSize = optFooterRelSize->value();
    r.HeaderRelSize = optHeaderRelSize->value();
    r.FontSize = optFontSize->value();
    r.VerseLimit = PreviewVerseLimit;
    r.Format = cfRtf;
    if (chkFooter->isChecked())
        r.FooterPattern = txtFooterFormat->text();
    if (chkHeader->isChecked())
        r.HeaderPattern = txtHeaderFormat->text();
    // For a single verse with the option on, the three patterns stay unset in the request, though
    // their texts remain in the edits.
    if (!noStep4) {
        r.ChapterPattern = txtChapter->text();
        r.AfterPattern = txtAfter->text();
        r.BeforePattern = txtBefore->text();
    }
    // The short names checkbox selects form 3 and the unticked state form 1. cmdCopyClick repeats
    // this choice; the two must agree for the preview to match the copy.
    r.NameForm = chkAlias->isChecked() ? 3 : 1;
    // The first volume may be null, as when a request came without one. Nothing is rendered then
    // and the preview stays empty.
    if (r.Volumes.front())
        RvBibleUtil::RenderCopyText(r);
    if (cmdAsTextOnly->isChecked()) {
        // The text-only preview goes the long way round: the formatted result is saved as text and
        // put back line by line in style 0. Splitting at the line feed leaves a carriage return on
        // lines that end in both, so it is removed: "a\r\nb" gives "a" and "b".
        const QString text = SaveText(reader->Document());
        reader->Clear();
        for (const QString& line : text.split(u'\n'))
            reader->Document().AddNL(QString(line).remove(u'\r'), 0, 0);
        reader->SetColor(clWindow);
    } else {
        // The helper got this colour while the display options and the text were handled, so it
        // must live until here and not just for the render call.
        reader->SetColor(helper.BackColor);
    }
    // The document was changed directly, so the reader has to lay it out again before redrawing is
    // allowed.
    reader->Format();
    Utils::LockRedraw(reader, false);
}

// Serves all three buttons, told apart by the pointer. Copy offers the text and leaves the dialog
// open, Copy and Close also closes it, and Close skips the offer but still stores the settings.
void TfrmCopyVerses::cmdCopyClick(QAbstractButton* sender) {
    // Written first: the copy is rendered with the sizes and flags of the
    // settings when a program asks for it.
    WriteCopyVerseSettings(*GetConfigIni(), Section, ControlSettings());
    if (sender != cmdCancel && FFrom > 0 && FTo > 0) {
        TPendingCopy request;
        if (ListMode()) {
            request.Volumes = FListVolumes;
            request.Range = VerseIndexToBCVR(1);
            request.Ranges = FListRanges;
        } else {
            request.Volumes = {FVolume};
            request.Range = VerseIndexesToBCVR(FFrom, FTo);
        }
        request.BookNameForm = chkAlias->isChecked() ? 3 : 1;
        // The patterns are sent even for a single verse with cmdNoStep4 ticked. That flag is not
        // part of this request; it travels through SetNoStep4ForSingleVerse and the settings
        // written above.
        request.Before = txtBefore->text();
        request.After = txtAfter->text();
        request.Chapter = txtChapter->text();
        if (chkHeader->isChecked())
            request.Header = txtHeaderFormat->text();
        if (chkFooter->isChecked())
            request.Footer = txtFooterFormat->text();
        request.Notify = true;
        request.AsTextOnly = cmdAsTextOnly->isChecked();
        CopyVerses::OfferCopy(request);
    }
    if (sender == cmdCopyAndClose || sender == cmdCancel)
        done(sender == cmdCancel ? QDialog::Rejected : QDialog::Accepted);
}

// ---- Named sets -------------------------------------------------------------

void TfrmCopyVerses::ReadCopyVerseSets() {
    // The leading :: picks the free function of the same name; without it the name would find this
    // member.
    FSets = ::ReadCopyVerseSets(*GetConfigIni());
    FillSetBox(QString());
}

// Saves the sets as a whole. Save and Delete change just FSets in memory; done() calls this, so
// their result is stored when the dialog closes.
void TfrmCopyVerses::WriteCopyVerseSets() { ::WriteCopyVerseSets(*GetConfigIni(), FSets); }

void TfrmCopyVerses::FillSetBox(const QString& select) {
    const QSignalBlocker blocker(cbxF5);
    cbxF5->clear();
    for (const TCopyVerseSets& set : FSets)
        cbxF5->addItem(set.Name);
    const int index = select.isEmpty() ? -1 : FindCopyVerseSet(FSets, select);
    // Adding the first item to an empty combo box selects it, so -1 has to be set explicitly to
    // show no set as chosen.
    cbxF5->setCurrentIndex(index);
    cbxF5->setEditText(index >= 0 ? FSets[size_t(index)].Name : QString());
}

// A name needs three characters without the blanks around it, so "ab " is refused, but it is
// stored as typed. A name already in use is overwritten after a question; otherwise an empty set
// is appended and then filled from the controls.
void TfrmCopyVerses::cmdF5SaveClick() {
    const QString name = cbxF5->currentText();
    if (name.trimmed().size() < 3) {
        AppMessageBox(GetMessageText("rc_copy_verse_sets_save_name"), MB_ICONINFORMATION, this);
        return;
    }
    int target = FindCopyVerseSet(FSets, name);
    if (target >= 0) {
        const QString question = FormatMessage(GetMessageText("rc_copy_verse_sets_overwrite"), {name});
        if (AppMessageBox(question, MB_YESNO | MB_ICONINFORMATION, this) != IDYES)
            return;
    } else {
        FSets.push_back({});
        target = int(FSets.size()) - 1;
    }
    FSets[size_t(target)] = {name, ControlSettings()};
    // Sorting may move the saved set, so target is no longer valid after this. FillSetBox finds
    // the set again by its name.
    FSets = SortCopyVerseSets(std::move(FSets));
    FillSetBox(name);
}

void TfrmCopyVerses::cmdF5DeleteClick() {
    const QString name = cbxF5->currentText();
    // cmdF5SaveClick accepts no name this short, so there is nothing to look up and the box is
    // just emptied.
    if (name.size() > 2) {
        const int index = FindCopyVerseSet(FSets, name);
        if (index < 0) {
            AppMessageBox(FormatMessage(GetMessageText("rc_copy_verse_sets_notexists"), {name}), MB_OK, this);
            return;
        }
        const QString question = FormatMessage(GetMessageText("rc_copy_verse_sets_confirmdelete"), {name});
        // The second button, No, is the default, so a quick Enter does not delete the set.
        if (AppMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, this) != IDYES)
            return;
        DeleteCopyVerseSet(FSets, index);
        FillSetBox(QString());
    }
    cbxF5->setEditText(QString());
}

// Replaces the present contents of the controls with the set's values without asking; changes that
// were not saved as a set are lost. An index of -1 or one past the sets does nothing.
void TfrmCopyVerses::cbxF5Change() {
    const int index = cbxF5->currentIndex();
    if (index < 0 || size_t(index) >= FSets.size())
        return;
    // The set's style is not applied: the format box follows the patterns.
    ApplySettings(FSets[size_t(index)].Settings, false);
    SelectFormatFromEdits();
    UpdatePreview();
}

void TfrmCopyVerses::StepSet(bool right) {
    const int index = StepCopyVerseSet(cbxF5->count(), cbxF5->currentIndex(), right);
    if (index < 0)
        return;
    cbxF5->setCurrentIndex(index);
    // setCurrentIndex sends no activated signal, so the set has to be applied by a direct call.
    cbxF5Change();
}

// ---- Window -----------------------------------------------------------------

void TfrmCopyVerses::resizeEvent(QResizeEvent* event) {
    TOVForm::resizeEvent(event);
    // The tips wrap onto more lines as the dialog narrows; Qt keeps a window
    // only as high as its controls' least heights, so the height their lines
    // need at this width becomes the least height.
    if (QLayout* own = layout(); own && own->hasHeightForWidth()) {
        // Takes the larger of the height the wrapped lines need at this width and the layout's
        // ordinary minimum: 620 and 580 give 620.
        const int needed = std::max(own->totalHeightForWidth(width()), own->totalMinimumSize().height());
        // Raising the minimum can resize the window and bring control back here. The comparison
        // ends that round once the height has settled.
        if (needed != minimumHeight())
            setMinimumHeight(needed);
    }
}

void TfrmCopyVerses::showEvent(QShowEvent* event) {
    RestoreFormPlacement(this, GetConfigIni(), Section, false);
    // Made on the first showing and kept for later ones. The menu's click carries no range end, so
    // it goes through BibleMenuVerseClick, which adds the one noted in FMenuButton.
    if (!FBibleMenu) {
        FBibleMenu = new TBibleMenu(this);
        FBibleMenu->OnVerseClick = [this](TBibleMenu&, int book, int chapter, int verse) {
            BibleMenuVerseClick(book, chapter, verse);
        };
    }
    // Goes first because it enables the pattern rows without regard to the ticks; the two click
    // handlers below then grey the rows whose box is unticked or disabled.
    EnableRangeControls(!ListMode());
    UpdatePreview();
    chkHeaderClick();
    chkFooterClick();
    TOVForm::showEvent(event);
}

// The dialog object lives on after closing, so what belongs to one request is dropped here. The
// chosen range stays and serves a later request that brings none.
void TfrmCopyVerses::hideEvent(QHideEvent* event) {
    FListVolumes.clear();
    FListRanges.clear();
    // The next request brings its volumes; none is held while hidden.
    FVolume.reset();
    FVolumes.clear();
    cmbVol->clear();
    reader->Clear();
    TOVForm::hideEvent(event);
}

// The common end of Copy and Close, Close, Escape and the window's close button. Named sets are
// stored on each of these, so a saved or deleted set stays so even when the dialog is cancelled.
void TfrmCopyVerses::done(int result) {
    SaveFormPlacement(this, GetConfigIni(), Section);
    WriteCopyVerseSets();
    TOVForm::done(result);
}

// QDialog calls this for Escape and for the window's close button. Going through cmdCopyClick
// stores the settings as the Close button does, and that call ends in done().
void TfrmCopyVerses::reject() { cmdCopyClick(cmdCancel); }

void TfrmCopyVerses::keyPressEvent(QKeyEvent* event) {
    QWidget* focused = focusWidget();
    // The keys step the range just while one of its two buttons has the focus; elsewhere they go
    // to the base class. Page Up moves towards the first verse, like turning the wheel up.
    if ((focused == sbFrom || focused == sbTo) && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        StepRange(focused == sbFrom, event->key() == Qt::Key_PageUp);
        event->accept();
        return;
    }
    TOVForm::keyPressEvent(event);
}

bool TfrmCopyVerses::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && (watched == sbFrom || watched == sbTo)) {
        // One step per wheel turn, whatever its size.
        StepRange(watched == sbFrom, static_cast<QWheelEvent*>(event)->angleDelta().y() > 0);
        // The event ends here, so the wheel does not also reach the button or a parent widget.
        return true;
    }
    return TOVForm::eventFilter(watched, event);
}

// ---- The one dialog -----------------------------------------------------------

TfrmCopyVerses& CopyVersesDialog() {
    // Created on first use without a parent and then shared by later requests. The post routine is
    // registered together with the creation, so the dialog is deleted while the application object
    // shuts down.
    if (!DialogInstance()) {
        DialogInstance() = new TfrmCopyVerses(nullptr);
        qAddPostRoutine(FreeDialog);
    }
    return *DialogInstance();
}

// The order matters: Prepare sets the volumes and the range, SetLists then decides between range
// and list and redraws the preview, and exec() blocks until done(). The closing hide drops the
// request's volumes.
void ShowCopyVersesDialog(const TCopyDialogRequest& request) {
    TfrmCopyVerses& dialog = CopyVersesDialog();
    dialog.Prepare(request.Range, request.Volume, request.Section, request.Volumes);
    dialog.SetLists(request.ListVolumes, request.ListRanges);
    dialog.exec();
}

void InstallCopyVersesDialog() {
    // Setting empty hooks hands back the installed ones, so just ShowDialog is replaced and the
    // others are put back unchanged. Between the two calls no hooks are in place.
    CopyVerses::TCopyVerseHooks hooks = CopyVerses::SetCopyVerseHooks({});
    hooks.ShowDialog = ShowCopyVersesDialog;
    CopyVerses::SetCopyVerseHooks(std::move(hooks));
}
