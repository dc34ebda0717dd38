/*
 * Shows one module's properties in a window that is made once and used again for each module.
 * ShowProperties loads the module into the controls, runs the window and loads again when the user
 * state was changed. Edits stay in the controls until cmdOKClick writes them to the module, while
 * the actions of the settings tab change the module at once and are not undone by Cancel. Those
 * over the topics work through a TModuleActionRunner on the hidden editor reader2. FModule is a
 * plain pointer to the module on show, so that module must outlive its time in the window.
 */
#include "modules/manage/uFrmModuleProperties.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/ovSpTbxFontComboBox.h"
#include "foundation/ui/uWait.h"
#include "markup/document/LanguageTable.h"
#include "markup/ui/ovRvBibleView.h"
#include "markup/ui/ovRvFuncs.h"
#include "markup/ui/uHtmlViewer.h"
#include "modules/manage/ModuleManageRules.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richview/RVWaitingWork.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TDictionary.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"
#include "studytools/clipboard/ovDetectVerseRefs.h"
#include "studytools/readingplans/uFmReadingPlanProperties.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ModuleManageRules;

namespace {

const QString PlacementSection = QStringLiteral("ModuleProperties");

// A static inside a function is made at its first use, so the links may be set from code that runs
// before this file's other statics exist.
QString& WebBase() {
    static QString base;
    return base;
}
// Empty until SetModuleWebLinks is called. The click handler of the links tests for that.
TModuleWebOpener& WebOpener() {
    static TModuleWebOpener opener;
    return opener;
}

// The pointer turns null by itself when the window is deleted, for instance together with its
// owner, and EnsureCreated then makes a new one.
QPointer<TfrmModuleProperties>& TheWindow() {
    static QPointer<TfrmModuleProperties> window;
    return window;
}

// Shows the status text and the hourglass for the length of an action and
// hides the wait window after it.
struct TBusy {
    // With an empty text only the hourglass is shown, without the wait window.
    explicit TBusy(const QString& waitText) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!waitText.isEmpty()) {
            SharedWaitForm()->SetMessage(waitText);
            SharedWaitForm()->show();
        }
    }
    // Runs on every way out of an action, early returns and exceptions included, so the actions
    // need no clean-up of their own once a TBusy exists. Qt keeps override cursors on a stack, so
    // each one set needs exactly one restore.
    ~TBusy() {
        SharedWaitForm()->hide();
        Utils::RestoreStatusText();
        QApplication::restoreOverrideCursor();
    }
    // A copy would take a second cursor off the stack.
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
};

QLabel* LinkLabel(const QString& text, QWidget* parent, const char* name) {
    auto* label = Named(new QLabel(parent), name);
    // The "#" only makes the text clickable and is never opened. The real address is worked out at
    // the click. The text is escaped because the label reads it as HTML.
    label->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
    return Named(new QLineEdit(parent), name);
}

bool IsDictionary(const TModule* module) {
    return dynamic_cast<const TDictionary*>(module) != nullptr;
}

// Pairs each config key of the module with its edit field. Loading and storing both go through
// this table, so a new line here gives a field both ways. SetEditable has a list of its own, and a
// new field must be added there too.
const std::pair<const char*, QLineEdit * TfrmModuleProperties::*> ConfigFields[] = {
    {"author", &TfrmModuleProperties::txtAuthor},
    {"publisher", &TfrmModuleProperties::txtPublisher},
    {"isbn", &TfrmModuleProperties::txtISBN},
    {"categories", &TfrmModuleProperties::txtCategories},
    {"keywords", &TfrmModuleProperties::txtKeywords},
    {"creator", &TfrmModuleProperties::txtCreator},
    {"contributors", &TfrmModuleProperties::txtContributors},
    {"source", &TfrmModuleProperties::txtSource},
    {"editorial.comments", &TfrmModuleProperties::txtEditorialComments},
    {"status", &TfrmModuleProperties::txtStatus},
    {"publish.date", &TfrmModuleProperties::txtPublishDate},
};

} // namespace

TModuleWebOpener SetModuleWebLinks(const QString& base, TModuleWebOpener opener) {
    WebBase() = base;
    // Hands back the former opener, so that a caller can put it back later. The former base
    // address is not returned.
    return std::exchange(WebOpener(), std::move(opener));
}

TfrmModuleProperties::TfrmModuleProperties(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmModuleProperties"));
    // The "%s" stands for the module's title. LoadModule fills it in from the copy taken at the
    // end of this constructor.
    setWindowTitle(QStringLiteral("[ %s ]: module properties"));
    setSizeGripEnabled(true);
    pages = Named(new QTabWidget(this), "pages");
    BuildProperties();
    BuildSettings();
    // The pages are made without a parent. The tab widget takes ownership when addTab is called
    // below.
    tabReadingPlan = Named(new QWidget, "tabReadingPlan");
    fmRP = new TfmReadingPlanProperties(tabReadingPlan);
    (new QVBoxLayout(tabReadingPlan))->addWidget(fmRP);
    tabAbout = Named(new QWidget, "tabAbout");
    reader = Named(new TRichViewEdit(tabAbout), "reader");
    (new QVBoxLayout(tabAbout))->addWidget(reader);
    RvApplyTextEngineToView(reader);
    pages->addTab(tabProperties, QStringLiteral("Properties"));
    pages->addTab(tabSettings, QStringLiteral("Settings/Actions"));
    pages->addTab(tabReadingPlan, QStringLiteral("Reading Plan"));
    pages->addTab(tabAbout, QStringLiteral("About"));
    // The work editor of the topic actions. It belongs to the window and not to a page, is never
    // shown, and gets the same text engine settings as the visible reader.
    reader2 = Named(new TRichViewEdit(this), "reader2");
    reader2->hide();
    RvApplyTextEngineToView(reader2);

    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
    resize(640, 620);
    // The ini file is handed over as a function, so it is asked for when it is needed and not
    // held.
    KeepPlacement([] { return GetConfigIni(); }, PlacementSection);

    // OK is not tied to accept directly, because storing can be given up and the window then has
    // to stay open.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Kept as a replaceable function, so the window can be driven without a modal loop.
    // ShowProperties calls whatever stands here.
    RunModal = [](TfrmModuleProperties& window) { return window.exec(); };

    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    // Taken after the translation, so that the template is in the user's language, and before
    // LoadModule first replaces the title.
    FCaptionTemplate = windowTitle();
    // Filled after Translate has run, so the translation does not pass over these entries.
    // LanguageToStore depends on their form, the code followed by a dash.
    for (int i = 0; i < LanguageCount; ++i)
        cmbLang->addItem(QString::fromUtf16(LanguageRow(i).Code) + QStringLiteral(" - ") +
                         QString::fromUtf16(LanguageRow(i).Name));
    // Only the presence of the variable counts; an empty value shows the button too.
    cmdCustomFixes->setVisible(qEnvironmentVariableIsSet("ORVANTO_DEVELOPER"));
}

TfrmModuleProperties::~TfrmModuleProperties() = default;

// Builds the first page as three groups inside a scroll area and connects its links. The fields
// stay empty here, since their values come from LoadModule.
void TfrmModuleProperties::BuildProperties() {
    tabProperties = Named(new QWidget, "tabProperties");
    scroll = Named(new QScrollArea(tabProperties), "scroll");
    scroll->setWidgetResizable(true);
    (new QVBoxLayout(tabProperties))->addWidget(scroll);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    scroll->setWidget(inner);

    // Adds one line to a form. With an extra widget both go into a row of their own, where the
    // field takes all the spare width.
    const auto row = [](QFormLayout* form, const QString& caption, QWidget* field, QWidget* extra = nullptr) {
        if (!extra) {
            form->addRow(caption, field);
            return;
        }
        auto* line = new QHBoxLayout;
        line->addWidget(field, 1);
        line->addWidget(extra);
        form->addRow(caption, line);
    };

    auto* general =
        Named(new QGroupBox(QStringLiteral(" General properties and information "), inner), "grpGeneral");
    auto* form = new QFormLayout(general);
    txtTitle = Edit(general, "txtTitle");
    txtAbbrev = Edit(general, "txtAbbrev");
    txtTitleEnglish = Edit(general, "txtTitleEnglish");
    txtDescription = Edit(general, "txtDescription");
    cmbLang = Named(new QComboBox(general), "cmbLang");
    cmbLang->setEditable(true);
    lblCheckLang = LinkLabel(QStringLiteral("ISO 639-2"), general, "lblCheckLang");
    edtVersionMajor = Named(new QSpinBox(general), "edtVersionMajor");
    edtVersionMinor = Named(new QSpinBox(general), "edtVersionMinor");
    // A QSpinBox stops at 99 unless told otherwise, and a higher version number would be cut down
    // to that on loading. The new limit still fits an int.
    for (QSpinBox* spin : {edtVersionMajor, edtVersionMinor})
        spin->setRange(0, 1000000000);
    dateVersion = Named(new QDateEdit(general), "dateVersion");
    dateVersion->setCalendarPopup(true);
    txtAuthor = Edit(general, "txtAuthor");
    lblCheckAuthor = LinkLabel(QStringLiteral("Check author name"), general, "lblCheckAuthor");
    txtPublishDate = Edit(general, "txtPublishDate");
    txtPublisher = Edit(general, "txtPublisher");
    txtISBN = Edit(general, "txtISBN");
    lblCheckForUpdate =
        LinkLabel(QStringLiteral("Check for updates on module"), general, "lblCheckForUpdate");
    row(form, QStringLiteral("Title:"), txtTitle);
    row(form, QStringLiteral("Abbreviation:"), txtAbbrev);
    row(form, QStringLiteral("Title in english:"), txtTitleEnglish);
    row(form, QStringLiteral("Description:"), txtDescription);
    row(form, QStringLiteral("Language:"), cmbLang, lblCheckLang);
    // Two number boxes and a hint do not fit the row helper, which takes one field and one extra.
    auto* versions = new QHBoxLayout;
    versions->addWidget(edtVersionMajor);
    versions->addWidget(edtVersionMinor);
    versions->addWidget(Named(new QLabel(QStringLiteral("(major-minor)"), general), "lblVersionHint"));
    versions->addStretch();
    form->addRow(QStringLiteral("Version:"), versions);
    row(form, QStringLiteral("Version date:"), dateVersion);
    row(form, QStringLiteral("Author(s):"), txtAuthor, lblCheckAuthor);
    row(form, QStringLiteral("Date of publish:"), txtPublishDate);
    row(form, QStringLiteral("Publisher:"), txtPublisher);
    row(form, QStringLiteral("Printed ISBN:"), txtISBN);
    form->addRow(QString(), lblCheckForUpdate);

    auto* system = Named(new QGroupBox(QStringLiteral(" System properties "), inner), "grpSystem");
    form = new QFormLayout(system);
    txtType = Edit(system, "txtType");
    txtContentType = Edit(system, "txtContentType");
    txtID = Edit(system, "txtID");
    lblReqID = LinkLabel(QStringLiteral("Request official identifier"), system, "lblReqID");
    txtFileName = Edit(system, "txtFileName");
    cmdOpenFolder = Named(new QPushButton(QStringLiteral("..."), system), "cmdOpenFolder");
    cmdOpenFolder->setFixedWidth(32);
    txtSize = Edit(system, "txtSize");
    txtCategories = Edit(system, "txtCategories");
    lblCheckCategories = LinkLabel(QStringLiteral("Check category"), system, "lblCheckCategories");
    txtKeywords = Edit(system, "txtKeywords");
    lblCheckKeywords = LinkLabel(QStringLiteral("Check keywords"), system, "lblCheckKeywords");
    // These four show facts about the file and are never stored. SetEditable does not list them,
    // so they stay read-only in a user module too.
    for (QLineEdit* edit : {txtType, txtContentType, txtFileName, txtSize})
        edit->setReadOnly(true);
    row(form, QStringLiteral("Type:"), txtType);
    row(form, QStringLiteral("Content type:"), txtContentType);
    row(form, QStringLiteral("Identifier:"), txtID, lblReqID);
    row(form, QStringLiteral("Filename:"), txtFileName, cmdOpenFolder);
    row(form, QStringLiteral("Size: "), txtSize);
    row(form, QStringLiteral("Category:"), txtCategories, lblCheckCategories);
    row(form, QStringLiteral("Keywords:"), txtKeywords, lblCheckKeywords);

    auto* electronic =
        Named(new QGroupBox(QStringLiteral(" Electronic form attributes "), inner), "grpElectronic");
    form = new QFormLayout(electronic);
    txtCreator = Edit(electronic, "txtCreator");
    txtContributors = Edit(electronic, "txtContributors");
    txtSource = Edit(electronic, "txtSource");
    txtEditorialComments = Edit(electronic, "txtEditorialComments");
    txtStatus = Edit(electronic, "txtStatus");
    row(form, QStringLiteral("Module creator:"), txtCreator);
    row(form, QStringLiteral("Contributor(s):"), txtContributors);
    row(form, QStringLiteral("Source:"), txtSource);
    row(form, QStringLiteral("Editorial comments:"), txtEditorialComments);
    row(form, QStringLiteral("Status:"), txtStatus);

    column->addWidget(general);
    column->addWidget(system);
    column->addWidget(electronic);
    column->addStretch();

    for (QLabel* link :
         {lblCheckLang, lblCheckAuthor, lblCheckForUpdate, lblReqID, lblCheckCategories, lblCheckKeywords})
        connect(link, &QLabel::linkActivated, this, [this, link] {
            // The address is made at the click from what the fields hold then, so unsaved edits
            // count.
            const QString address = LinkAddress(link);
            // Nothing happens while no opener is set or the label has no address.
            if (!address.isEmpty() && WebOpener())
                WebOpener()(address);
        });
    // These fields and the boxes below feed the link addresses, so each change renews the
    // tooltips.
    for (QLineEdit* edit : {txtAuthor, txtCategories, txtKeywords, txtTitle, txtID})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateLinks(); });
    connect(cmbLang, &QComboBox::currentTextChanged, this, [this] { UpdateLinks(); });
    for (QSpinBox* spin : {edtVersionMajor, edtVersionMinor})
        connect(spin, &QSpinBox::valueChanged, this, [this] { UpdateLinks(); });
    connect(cmdOpenFolder, &QPushButton::clicked, this, [this] {
        // The window can exist before a module was ever loaded into it.
        if (FModule)
            GlobalUtils::ShowInExplorer(FModule->Path());
    });
}

// Builds the settings page: the check boxes, the action list and the font choices. The controls
// that depend on each other are connected here, while LoadModule sets their first state for each
// module.
void TfrmModuleProperties::BuildSettings() {
    tabSettings = Named(new QWidget, "tabSettings");
    auto* column = new QVBoxLayout(tabSettings);

    auto* general = Named(new QGroupBox(QStringLiteral("General"), tabSettings), "grpSettings");
    auto* checks = new QVBoxLayout(general);
    chkUser = Named(new QCheckBox(QStringLiteral("User module (can be edited)"), general), "chkUser");
    chkStrongs = Named(new QCheckBox(QStringLiteral("Contains Strong's definitions"), general), "chkStrongs");
    chkMorph =
        Named(new QCheckBox(QStringLiteral("Contains Greek morphological codes"), general), "chkMorph");
    chkCompressed = Named(new QCheckBox(QStringLiteral("Module is compressed (to save disk space)"), general),
                          "chkCompressed");
    chkCompressSD = Named(
        new QCheckBox(QStringLiteral("Compress also search data (will result in slower searches)"), general),
        "chkCompressSD");
    chkShowHiddenTopics =
        Named(new QCheckBox(QStringLiteral("Show hidden topics"), general), "chkShowHiddenTopics");
    chkR2L = Named(new QCheckBox(QStringLiteral("Module uses right-to-left alignment"), general), "chkR2L");
    chkAutosizeImages =
        Named(new QCheckBox(QStringLiteral("Allow auto-resizing of images "), general), "chkAutosizeImages");
    chkAutoSortTopics =
        Named(new QCheckBox(QStringLiteral("Sort topics automatically"), general), "chkAutoSortTopics");
    chkAutoSortTopics->hide();
    // These two only show what kind of dictionary it is. LoadModule sets them and OK does not
    // store them.
    chkStrongs->setEnabled(false);
    chkMorph->setEnabled(false);
    for (QCheckBox* check : {chkUser, chkStrongs, chkMorph, chkCompressed, chkCompressSD, chkShowHiddenTopics,
                             chkR2L, chkAutosizeImages})
        checks->addWidget(check);

    auto* actions = Named(new QGroupBox(QStringLiteral("Actions"), tabSettings), "grpActions");
    auto* actionRow = new QHBoxLayout(actions);
    cmbActions = Named(new QComboBox(actions), "cmbActions");
    // The index of an entry is cast back to TModuleAction when it is chosen, so the list must keep
    // the order of the enum and must not be sorted.
    for (int i = 0; i < ModuleActionCount; ++i)
        cmbActions->addItem(ModuleActions::ActionText(TModuleAction(i)));
    cmdExecuteAction =
        Named(new QPushButton(QStringLiteral("Execute selected action..."), actions), "cmdExecuteAction");
    cmdCustomFixes = Named(new QPushButton(QStringLiteral("Custom fixes"), actions), "cmdCustomFixes");
    actionRow->addWidget(cmbActions, 1);
    actionRow->addWidget(cmdExecuteAction);
    actionRow->addWidget(cmdCustomFixes);

    auto* fonts = Named(new QGroupBox(QStringLiteral("Fonts"), tabSettings), "grpFonts");
    auto* fontColumn = new QVBoxLayout(fonts);
    lblFonts =
        Named(new QLabel(QStringLiteral("Content Viewer/editor fonts (only for non-user modules):"), fonts),
              "lblFonts");
    optFontsMod =
        Named(new QRadioButton(QStringLiteral("Use the fonts that are defined in the module"), fonts),
              "optFontsMod");
    optFontsDef =
        Named(new QRadioButton(QStringLiteral("Use the default Book View fonts"), fonts), "optFontsDef");
    lblNoSubstitute =
        Named(new QLabel(QStringLiteral("Do not substitute the following fonts (one per line):"), fonts),
              "lblNoSubst");
    memoFonts = Named(new QPlainTextEdit(fonts), "memoFonts");
    memoFonts->setMaximumHeight(70);
    chkTopicsFont = Named(new QCheckBox(QStringLiteral("Use custom font:"), fonts), "chkTopicsFont");
    cmbTopicsFont = Named(new TSpTbxFontComboBox(fonts), "cmbTopicsFont");
    chkTopicsFontSize =
        Named(new QCheckBox(QStringLiteral("Use custom font size:"), fonts), "chkTopicsFontSize");
    cmbTopicsFontSize = Named(new QComboBox(fonts), "cmbTopicsFontSize");
    // The listed sizes are only suggestions. A typed one is tested when editing ends, see below.
    cmbTopicsFontSize->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cmbTopicsFontSize->addItem(QString::number(size));
    fontColumn->addWidget(lblFonts);
    fontColumn->addWidget(optFontsMod);
    fontColumn->addWidget(optFontsDef);
    fontColumn->addWidget(lblNoSubstitute);
    fontColumn->addWidget(memoFonts);
    auto* topicFonts = new QFormLayout;
    topicFonts->addRow(chkTopicsFont, cmbTopicsFont);
    topicFonts->addRow(chkTopicsFontSize, cmbTopicsFontSize);
    fontColumn->addLayout(topicFonts);

    column->addWidget(general);
    column->addWidget(actions);
    column->addWidget(fonts);
    column->addStretch();

    // Uses clicked, which only the user causes, because the handler asks questions and closes the
    // window. The boxes below use toggled, which also follows changes made by code.
    connect(chkUser, &QCheckBox::clicked, this, [this] { chkUserClick(); });
    connect(chkCompressed, &QCheckBox::toggled, this, [this](bool on) { chkCompressSD->setEnabled(on); });
    connect(chkTopicsFont, &QCheckBox::toggled, cmbTopicsFont, &QWidget::setEnabled);
    connect(chkTopicsFontSize, &QCheckBox::toggled, cmbTopicsFontSize, &QWidget::setEnabled);
    // The two radio buttons share a parent and exclude each other, so the signal of one covers
    // both.
    connect(optFontsMod, &QRadioButton::toggled, this, [this] { UpdateFontControls(); });
    // Uses activated and not the index change, so the handler is not called again when it resets
    // the index itself.
    connect(cmbActions, &QComboBox::activated, this, [this] { cmbActionsChange(); });
    connect(cmdExecuteAction, &QPushButton::clicked, this, [this] { cmdExecuteActionClick(); });
    connect(cmdCustomFixes, &QPushButton::clicked, this, [this] { cmdCustomFixesClick(); });
    connect(cmbTopicsFontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        cmbTopicsFontSize->currentText().toInt(&ok);
        // A text that is no whole number is replaced by the module's size, or by 8 when it has
        // none. "12pt" becomes "11" in a module that stores 11.
        if (!ok) {
            const int size = FModule ? FModule->GetSubjectsFontSize() : 0;
            cmbTopicsFontSize->setEditText(QString::number(size > 0 ? size : 8));
        }
    });
}

TfrmModuleProperties& TfrmModuleProperties::EnsureCreated(QWidget* owner) {
    // The owner counts only when the window is made. A later call with another owner gets the
    // existing window.
    if (!TheWindow())
        TheWindow() = new TfrmModuleProperties(owner);
    return *TheWindow();
}

TfrmModuleProperties* TfrmModuleProperties::Instance() {
    // Null when no window was made yet or it was deleted. Unlike EnsureCreated it never makes one.
    return TheWindow();
}

void TfrmModuleProperties::ShowProperties(QWidget* owner, TModule* module) {
    if (!module)
        return;
    TfrmModuleProperties& window = EnsureCreated(owner);
    // Goes round again when chkUserClick set FReopen: the window has closed, and the module is
    // loaded anew with the controls of its new state. LoadModule clears the flag, so an ordinary
    // OK or Cancel ends the loop.
    do {
        // Lets the window that just closed and the ones behind it repaint before loading. Input is
        // held back until the window runs again.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        window.LoadModule(module);
        window.RunModal(window);
    } while (window.FReopen);
}

// False while no module is loaded, so callers need no test of their own.
bool TfrmModuleProperties::IsReadingPlan() const {
    return FModule && FModule->GetModuleKind() == TModuleKind::ReadingPlan;
}

// Fills every control from the module, which must not be null. The window is reused, so whatever
// depends on the module has to be set on each call, including what is switched off for other
// kinds. Otherwise a state left by the module before would show through.
void TfrmModuleProperties::LoadModule(TModule* module) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // While this is set, chkUserClick returns at once.
    FLoading = true;
    FModule = module;
    FReopen = false;
    FUserModule = module->GetIsUserModule();
    // Reads FModule, so it has to come after the assignment above.
    const bool plan = IsReadingPlan();
    const bool dictionary = IsDictionary(module);

    cmbActions->setCurrentIndex(-1);
    // Resetting the index from code does not raise activated, so cmbActionsChange does not run and
    // the button must be switched off here.
    cmdExecuteAction->setEnabled(false);
    {
        QSignalBlocker block(chkUser);
        chkUser->setChecked(FUserModule);
    }
    chkAutosizeImages->setEnabled(!FUserModule);
    chkAutosizeImages->setChecked(module->GetImagesAllowAutoResize());
    chkCompressed->setChecked(module->IsCompressed());
    chkCompressed->setEnabled(!plan);
    chkCompressSD->setChecked(module->IsSearchDataCompressed());
    // Set directly, because toggled comes only when the state changes. Two modules alike in
    // compression would otherwise leave this box as it was.
    chkCompressSD->setEnabled(chkCompressed->isChecked());
    chkAutoSortTopics->setEnabled(dictionary);
    chkR2L->setChecked(module->IsRightToLeft());
    chkR2L->setEnabled(FUserModule);
    chkStrongs->setChecked(dictionary && module->IsStrongDictionary());
    chkMorph->setChecked(dictionary && module->IsMorphDictionary());
    chkShowHiddenTopics->setChecked(module->ShowHiddenTopics());
    // Needs both a dictionary and a module that can hide topics.
    chkShowHiddenTopics->setEnabled(dictionary && module->CanHideTopics());

    const bool preserve = module->GetPreserveFonts();
    optFontsMod->setChecked(preserve);
    optFontsDef->setChecked(!preserve);
    QStringList fonts;
    module->GetPreserveFontsList(fonts);
    // The names are shown on one line with commas. OK also takes semicolons and line breaks
    // between them.
    memoFonts->setPlainText(fonts.join(QStringLiteral(", ")));
    const QString subjectsFont = module->GetSubjectsFont();
    // An empty name means that the module has no font of its own for the subjects.
    chkTopicsFont->setChecked(!subjectsFont.isEmpty());
    cmbTopicsFont->setText(subjectsFont);
    const int subjectsSize = module->GetSubjectsFontSize();
    chkTopicsFontSize->setChecked(subjectsSize > 0);
    // A size of 0 stands for none. The box then shows 8 but is disabled, and OK stores 0 again
    // while its check mark is off.
    cmbTopicsFontSize->setEditText(QString::number(subjectsSize > 0 ? subjectsSize : 8));
    cmbTopicsFont->setEnabled(chkTopicsFont->isChecked());
    cmbTopicsFontSize->setEnabled(chkTopicsFontSize->isChecked());
    // Needs the user box and the font buttons in their final state, so it follows both.
    UpdateFontControls();

    txtAbbrev->setText(module->Abbreviation());
    txtTitle->setText(module->Title());
    txtDescription->setText(module->Description());
    txtTitleEnglish->setText(module->GetTitleEnglish());
    edtVersionMajor->setValue(module->VersionMajor());
    edtVersionMinor->setValue(module->VersionMinor());
    // The kind's number is the index into the four names, which must stay in the order of
    // TModuleKind. Value 2 shows "Commentary", and 4 or more takes the general kind name.
    const int kind = int(module->GetModuleKind());
    const QStringList types =
        QStringLiteral("General Book,Dictionary,Commentary,Map/Media").split(QLatin1Char(','));
    txtType->setText(kind < types.size() ? types[kind] : ModuleKindName(module->GetModuleKind()));
    txtContentType->setText(QString::fromStdString(module->ContentType()));
    txtID->setText(module->Id());
    txtFileName->setText(module->Path());
    // With the cursor at the end, a path longer than the field shows its file name and not its
    // first folders.
    txtFileName->setCursorPosition(int(module->Path().size()));
    const QFileInfo file(module->Path());
    txtSize->setText(file.exists() ? ByteSizeText(file.size()) : QStringLiteral("n/a"));

    // Not in ConfigFields, because it is a combo box and its text is converted before it is
    // stored.
    cmbLang->setEditText(module->GetConfigText("lang"));
    for (const auto& [key, field] : ConfigFields)
        (this->*field)->setText(module->GetConfigText(key));
    dateVersion->setDate(VersionDateOrToday(module->GetConfigText("version.date"), QDate::currentDate()));

    // A reading plan can be edited here even when it is no user module.
    SetEditable(FUserModule || plan);
    // The language and update links are not in this list. The language link stays visible for
    // every module, and the update link is decided further down.
    for (QLabel* link : {lblCheckAuthor, lblReqID, lblCheckCategories, lblCheckKeywords})
        link->setVisible(FUserModule);

    reader->Clear();
    TfrmHtmlViewer viewer;
    viewer.ShowText(module->About(), reader);
    // The second argument is the module's own setting for picture resizing. The document is laid
    // out again only when the call reports true.
    if (!FUserModule && RvBibleUtil::FitPicturesToView(*reader, module->GetImagesAllowAutoResize(), 0))
        reader->Format();
    // Must follow the filling. OK stores the About text only when the reader says it was modified,
    // so this makes the loaded text the starting point.
    reader->SetModified(false);

    setWindowTitle(FormatMessage(FCaptionTemplate, {module->Title()}));
    // The window may still stand on the page and scroll position of the module before.
    pages->setCurrentWidget(tabProperties);
    scroll->verticalScrollBar()->setValue(0);
    // Needed although the fields renew the tooltips on a change: a field set to the text it
    // already had sends no signal, and the base address may be new.
    UpdateLinks();
    const bool virtualBook = module->GetModuleKind() == TModuleKind::VirtualBook;
    lblCheckForUpdate->setVisible(!virtualBook);
    // The parent of the action list is its group box, so the whole group disappears and not only
    // the list.
    cmbActions->parentWidget()->setVisible(!virtualBook);
    // A reading plan gets its own page in place of the settings page; other modules get the
    // reverse.
    pages->setTabVisible(pages->indexOf(tabSettings), !plan);
    pages->setTabVisible(pages->indexOf(tabReadingPlan), plan);
    // Null for every other module, so that the page does not go on holding a plan shown earlier.
    fmRP->SetPlan(plan ? dynamic_cast<TReadingPlan*>(module) : nullptr);
    FLoading = false;
    QApplication::restoreOverrideCursor();
}

// Opens or locks the texts of the first page and the About reader. The abbreviation is not among
// them: it can be edited, and is stored, for every module.
void TfrmModuleProperties::SetEditable(bool editable) {
    for (QLineEdit* edit : {txtAuthor, txtPublisher, txtISBN, txtCategories, txtKeywords, txtCreator,
                            txtContributors, txtSource, txtEditorialComments, txtStatus, txtPublishDate,
                            txtDescription, txtTitleEnglish, txtID, txtTitle})
        edit->setReadOnly(!editable);
    cmbLang->setEnabled(editable);
    // The number boxes and the date box have different classes, so the list names their common
    // base.
    for (QAbstractSpinBox* spin :
         std::initializer_list<QAbstractSpinBox*>{edtVersionMajor, edtVersionMinor, dateVersion}) {
        spin->setReadOnly(!editable);
        spin->setEnabled(editable);
    }
    reader->SetReadOnly(!editable);
}

void TfrmModuleProperties::UpdateFontControls() {
    // Takes the check box and not FUserModule, so the controls follow a click at once, before the
    // module is changed.
    const bool user = chkUser->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblFonts, optFontsMod, optFontsDef, lblNoSubstitute})
        control->setEnabled(!user);
    // The exception list only matters when the default fonts replace the module's own, so it opens
    // only with that choice.
    memoFonts->setEnabled(!user && optFontsDef->isChecked());
    memoFonts->setReadOnly(user);
}

// Works out the address from the current contents of the fields, saved or not. The label itself is
// the key, and one that is not known gives an empty address, which the click handler does not
// open.
QString TfrmModuleProperties::LinkAddress(QLabel* label) const {
    const QString base = WebBase();
    if (label == lblCheckForUpdate)
        return base + UpdateLinkPath(txtID->text(), edtVersionMajor->value(), edtVersionMinor->value(),
                                     txtTitle->text());
    if (label == lblCheckAuthor)
        return base + CheckAttributePath(QStringLiteral("author"), txtAuthor->text());
    if (label == lblCheckCategories)
        return base + CheckAttributePath(QStringLiteral("categories"), txtCategories->text());
    if (label == lblCheckKeywords)
        return base + CheckAttributePath(QStringLiteral("keywords"), txtKeywords->text());
    if (label == lblCheckLang)
        return base + CheckAttributePath(QStringLiteral("lang"), cmbLang->currentText());
    if (label == lblReqID)
        return base + RequestIdPath();
    return {};
}

void TfrmModuleProperties::UpdateLinks() {
    // The tooltip shows the user where a link leads before it is clicked.
    for (QLabel* link :
         {lblCheckLang, lblCheckAuthor, lblCheckForUpdate, lblReqID, lblCheckCategories, lblCheckKeywords})
        link->setToolTip(LinkAddress(link));
}

// Writes the controls to the module and closes the window. The About text is turned into RTF
// first, because that is the one step the user can give up, and at that point nothing has been
// stored yet. Compression comes last, after the values it does not concern. The window closes only
// when all of it went through.
void TfrmModuleProperties::cmdOKClick() {
    TModule* module = FModule;
    if (!module)
        return;
    // Tests FUserModule, the state at loading, and not the check box.
    const bool aboutChanged = (FUserModule || IsReadingPlan()) && reader->Modified();
    std::string about;
    if (aboutChanged) {
        // Its pictures waited for with the window answering; given up, the
        // dialog stays as it is and nothing is stored. A close meanwhile
        // (the main window's close box) waits for them: what the user
        // typed is stored first, then the close is carried out.
        TWaitingWork waiting(this, QString(), TWaitingWork::TOnClose::FinishFirst);
        if (!SaveRTFWaiting(waiting, reader->Document(), about, RVPictureOut::TPurpose::Stored))
            return;
    }
    // Clearing the user box closes the window through this method. FUserModule is then still true,
    // so what was typed before the click is stored as well.
    if (FUserModule || IsReadingPlan()) {
        module->SetDescription(txtDescription->text());
        module->SetTitleEnglish(txtTitleEnglish->text());
        if (aboutChanged)
            module->SetAbout(about);
    }
    module->SetIsUserModule(chkUser->isChecked());
    module->SetAbbreviation(txtAbbrev->text());
    module->SetTitle(txtTitle->text());
    module->SetRightToLeft(chkR2L->isChecked());
    module->SetImagesAllowAutoResize(chkAutosizeImages->isChecked());
    // A box left empty or without a number keeps the stored value: with version 3 stored and the
    // field cleared, 3 is written again.
    const auto version = [](QSpinBox* spin, int old) {
        bool ok = false;
        const int value = spin->cleanText().toInt(&ok);
        return ok && value >= 0 ? value : old;
    };
    module->SetVersionMajor(version(edtVersionMajor, module->VersionMajor()));
    module->SetVersionMinor(version(edtVersionMinor, module->VersionMinor()));
    // The box is compared with the stored text first, so an untouched language is not converted or
    // written. An entry picked from the list, "code - name", is stored as its code alone.
    if (cmbLang->currentText() != module->GetConfigText("lang"))
        module->SetConfigText("lang", LanguageToStore(cmbLang->currentText()));
    // Only a field whose text differs is written, so the other keys of the module stay untouched.
    for (const auto& [key, field] : ConfigFields)
        if ((this->*field)->text() != module->GetConfigText(key))
            module->SetConfigText(key, (this->*field)->text());
    // Written without a comparison. For a module without a usable date this stores the day that
    // LoadModule put into the box, unless the user chose another.
    module->SetConfigText("version.date", VersionDateText(dateVersion->date()));
    module->SetModuleId(txtID->text());
    module->SetPreserveFonts(optFontsMod->isChecked());
    // With its check mark off the font is stored as empty and the size as 0, the values LoadModule
    // reads as none.
    module->SetSubjectsFont(chkTopicsFont->isChecked() ? cmbTopicsFont->text() : QString());
    module->SetSubjectsFontSize(chkTopicsFontSize->isChecked() ? cmbTopicsFontSize->currentText().toInt()
                                                               : 0);
    // With the module's own fonts chosen the list is not written, so the names stored before are
    // kept.
    if (optFontsDef->isChecked()) {
        QString text = memoFonts->toPlainText();
        // Semicolons and line breaks all become commas, so one split is enough. "Symbol;
        // Wingdings" gives "Symbol" and "Wingdings" once the blanks are trimmed.
        text.replace(QLatin1Char(';'), QLatin1Char(',')).replace(QStringLiteral("\r\n"), QStringLiteral(","));
        text.replace(QLatin1Char('\n'), QLatin1Char(','));
        QStringList list;
        for (const QString& piece : text.split(QLatin1Char(',')))
            list << piece.trimmed();
        module->SetPreserveFontsList(list);
    }
    module->SetShowHiddenTopics(chkShowHiddenTopics->isChecked());
    // Entered only when one of the two boxes differs from the module, so an ordinary OK shows no
    // wait window.
    if (chkCompressed->isChecked() != module->IsCompressed() ||
        chkCompressSD->isChecked() != module->IsSearchDataCompressed()) {
        // Keeps OK from being pressed a second time while the module is being changed.
        cmdOK->setEnabled(false);
        try {
            TBusy busy(GetMessageText("rc_mp_compress"));
            module->SetCompressed(chkCompressed->isChecked());
            // Asks the module again after SetCompressed, so search data is compressed only when
            // the module really is.
            module->SetCompressedSearchData(module->IsCompressed() && chkCompressSD->isChecked());
        } catch (...) {
            // The window stays open after an error and is used again for other modules, so the
            // button must come back before the exception goes on.
            cmdOK->setEnabled(true);
            throw;
        }
        cmdOK->setEnabled(true);
    }
    accept();
}

// Changes the module between user and non-user. Many controls depend on that state, so the change
// is stored at once through cmdOKClick, and ShowProperties then opens the window anew.
void TfrmModuleProperties::chkUserClick() {
    if (FLoading)
        return;
    // Only switching it on is asked about, with No as the default button. Switching it off goes
    // ahead without this question.
    if (chkUser->isChecked() &&
        AppMessageBox(GetMessageText("rc_mp_user"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        QSignalBlocker block(chkUser);
        chkUser->setChecked(false);
        return;
    }
    UpdateFontControls();
    AppMessageBox(GetMessageText("rc_mp_reopen"), MB_OK | MB_ICONWARNING);
    // Set before the window closes, because ShowProperties reads it as soon as the modal run
    // returns.
    FReopen = true;
    cmdOKClick();
}

// Refuses an action the module cannot have as soon as it is picked. The remaining conditions are
// tested by RunAction.
void TfrmModuleProperties::cmbActionsChange() {
    const int index = cmbActions->currentIndex();
    if (index >= 0 && FModule) {
        const std::string refusal = ModuleActions::ChoiceRefusalKey(TModuleAction(index), *FModule);
        if (!refusal.empty()) {
            AppMessageBox(GetMessageText(refusal), MB_OK | MB_ICONWARNING);
            cmbActions->setCurrentIndex(-1);
        }
    }
    // Reads the index again, since a refusal has just set it to -1, and the button is then
    // disabled.
    cmdExecuteAction->setEnabled(cmbActions->currentIndex() >= 0);
}

void TfrmModuleProperties::cmdExecuteActionClick() {
    const int index = cmbActions->currentIndex();
    if (index < 0 || !FModule)
        return;
    // This question comes before every action. Detection and conversion add their own warnings and
    // show the number of topics.
    if (AppMessageBox(FormatMessage(GetMessageText("rc_mp_selectaction"), {cmbActions->currentText()}),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RunAction(TModuleAction(index));
}

// Checks the module once more and hands over to the method of the action. FModule must be set,
// which the click handler has tested.
void TfrmModuleProperties::RunAction(TModuleAction action) {
    const std::string refusal = ModuleActions::RefusalKey(action, *FModule);
    if (!refusal.empty()) {
        AppMessageBox(GetMessageText(refusal), MB_OK | MB_ICONWARNING);
        return;
    }
    switch (action) {
    case TModuleAction::PrepareForDistribution:
        Prepare();
        break;
    case TModuleAction::DetectVerseRefs:
        DetectAllVerseRefs();
        break;
    case TModuleAction::ConvertToRtf:
        ConvertToRtf();
        break;
    // This action and the next are done by the module itself, without the work editor and without
    // a runner.
    case TModuleAction::DeleteUserFormatting:
        FModule->RestoreAllOriginalContent();
        break;
    case TModuleAction::MakeUserFormattingPermanent:
        FModule->DeleteAllOriginalContent();
        break;
    // The braces give the TBusy a scope of its own that ends with the case. Its empty text means
    // an hourglass without the wait window.
    case TModuleAction::RebuildSubjectIndex: {
        TBusy busy({});
        FModule->BuildWordIndex();
        break;
    }
    }
}

void TfrmModuleProperties::ShowCompactError(const ModuleActions::TTopicRun& run) {
    // An error of this kind comes after the commit, so the topics are changed all the same and the
    // caller goes on as after a good run.
    if (!run.CompactError.isEmpty())
        AppMessageBox(GetMessageText("rc_mp_compacting_err") + QLatin1Char('\n') + run.CompactError,
                      MB_OK | MB_ICONERROR);
}

void TfrmModuleProperties::Prepare() {
    ModuleActions::TModuleActionRunner runner(*FModule, *reader2);
    TBusy busy(GetMessageText("rc_mp_compacting"));
    bool lowLevel = false;
    // The key is read when the action starts, after the questions before it, so it must still be
    // held down then. Without it only the search index is dropped.
    if (ovDetectVerseRefs::HeldKeys().testFlag(Qt::ControlModifier))
        lowLevel =
            AppMessageBox(QStringLiteral("Pressing the CTRL key will also force a low-level compacting that "
                                         "fixes a bug in earlier versions (prior to 3.0.4).\nWould you like "
                                         "to perform this detailed operation also (takes time)?"),
                          MB_YESNO | MB_ICONQUESTION) == IDYES;
    const ModuleActions::TTopicRun run = runner.Prepare(lowLevel);
    // Only the low-level pass can set Error. Without it the result is empty and no message
    // appears.
    if (!run.Error.isEmpty())
        AppMessageBox(
            QStringLiteral("An error occured while preparing the module. This may result in the module "
                           "file size growing too much for no reason."),
            MB_OK | MB_ICONERROR);
}

// Asks up to three questions before anything is changed: a warning, what to do with existing links
// when Alt is held, and the number of topics. The run follows, and its result decides between an
// error message and a refreshed content type.
void TfrmModuleProperties::DetectAllVerseRefs() {
    if (AppMessageBox(FormatMessage(GetMessageText("rc_mp_detectvrefs"), {FModule->Title()}),
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    // Read once after the warning is answered and kept, so that keys released during the later
    // questions still count.
    const Qt::KeyboardModifiers keys = ovDetectVerseRefs::HeldKeys();
    bool overwrite = false;
    if (keys.testFlag(Qt::AltModifier)) {
        // Yes detects existing links anew, No leaves them alone, and Cancel ends the action.
        // Without Alt the question is left out and links are kept.
        const int answer = AppMessageBox(GetMessageText("rc_mp_detectvrefs_redetect_existing"),
                                         MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        overwrite = answer == IDYES;
    }
    Utils::ShowStatusText(GetMessageText("rc_mp_detectvrefs_start"));
    ModuleActions::TModuleActionRunner runner(*FModule, *reader2);
    const int count = int(runner.TopicsWithContent().size());
    if (AppMessageBox(FormatMessage(GetMessageText("rc_mp_detectvrefs_confirm"), {QString::number(count)}),
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // No TBusy exists yet at this point, so the status text has to be put back by hand.
        Utils::RestoreStatusText();
        return;
    }
    TBusy busy(GetMessageText("rc_mp_detectvrefs_progress"));
    // The runner calls this before each topic and then lets paint events through, which is how the
    // count becomes visible during the run.
    runner.OnTopic = [](int index, int total) {
        Utils::ShowStatusText(FormatMessage(GetMessageText("rc_mp_detectvrefs_current"),
                                            {QString::number(index), QString::number(total)}));
    };
    // The first verse of each topic serves as context only in a commentary, with Shift and Ctrl
    // both held.
    const bool context = FModule->GetModuleKind() == TModuleKind::Commentary &&
                         keys.testFlag(Qt::ShiftModifier) && keys.testFlag(Qt::ControlModifier);
    const ModuleActions::TTopicRun run = runner.DetectVerseRefs(overwrite, context);
    if (!run.Error.isEmpty()) {
        AppMessageBox(GetMessageText("rc_mp_detectvrefs_err"), MB_OK | MB_ICONERROR);
        return;
    }
    Utils::ShowStatusText(GetMessageText("rc_mp_compacting"));
    ShowCompactError(run);
    // The run may have changed the module's content type, and the field on the first page was
    // filled before that.
    txtContentType->setText(QString::fromStdString(FModule->ContentType()));
}

void TfrmModuleProperties::ConvertToRtf() {
    if (AppMessageBox(FormatMessage(GetMessageText("rc_mp_rtf"), {FModule->Title()}),
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    Utils::ShowStatusText(GetMessageText("rc_mp_rtf_progress"));
    ModuleActions::TModuleActionRunner runner(*FModule, *reader2);
    const int count = int(runner.RvfTopics().size());
    // With nothing to convert the user is told so and not asked to confirm a run over 0 topics.
    if (count == 0) {
        Utils::RestoreStatusText();
        AppMessageBox(GetMessageText("rc_mp_rtf_nothingtodo"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (AppMessageBox(FormatMessage(GetMessageText("rc_mp_rtf_confirm"), {QString::number(count)}),
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        Utils::RestoreStatusText();
        return;
    }
    TBusy busy(GetMessageText("rc_mp_rtf_converting"));
    runner.OnTopic = [](int index, int total) {
        Utils::ShowStatusText(FormatMessage(GetMessageText("rc_mp_rtf_current"),
                                            {QString::number(index), QString::number(total)}));
    };
    const ModuleActions::TTopicRun run = runner.ConvertToRtf();
    // Tested apart from Error, which is empty in this case. The run was rolled back at the user's
    // own wish, so no message follows.
    if (run.GivenUp) {
        Utils::RestoreStatusText();
        return;
    }
    if (!run.Error.isEmpty()) {
        AppMessageBox(GetMessageText("rc_mp_rtf_err"), MB_OK | MB_ICONERROR);
        return;
    }
    Utils::ShowStatusText(GetMessageText("rc_mp_compacting"));
    ShowCompactError(run);
    // Reached only after a committed run, so the field shows the type the module now has.
    txtContentType->setText(QString::fromStdString(FModule->ContentType()));
}

// The button appears only when the developer variable is set. The run rewrites topics of the
// module without asking RefusalKey, so a non-user module is not refused here.
void TfrmModuleProperties::cmdCustomFixesClick() {
    if (!FModule)
        return;
    Utils::ShowStatusText(QStringLiteral("Performing general fixes"));
    ModuleActions::TModuleActionRunner runner(*FModule, *reader2);
    const int count = int(runner.TopicsWithContent().size());
    // Shares the confirmation text of the verse detection, which takes the number of topics. The
    // error message below is shared too.
    if (AppMessageBox(FormatMessage(GetMessageText("rc_mp_detectvrefs_confirm"), {QString::number(count)}),
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        Utils::RestoreStatusText();
        return;
    }
    TBusy busy(QStringLiteral("Performing general fixes..."));
    runner.OnTopic = [](int index, int total) {
        Utils::ShowStatusText(QStringLiteral("Performing general fixes: %1 of %2").arg(index).arg(total));
    };
    const ModuleActions::TTopicRun run = runner.CustomFixes();
    if (!run.Error.isEmpty()) {
        AppMessageBox(GetMessageText("rc_mp_detectvrefs_err"), MB_OK | MB_ICONERROR);
        return;
    }
    ShowCompactError(run);
}

// The wait window is shared by the whole program and would otherwise stay on the screen if this
// window were hidden during an action.
void TfrmModuleProperties::hideEvent(QHideEvent* event) {
    SharedWaitForm()->hide();
    TOVForm::hideEvent(event);
}
