#pragma once
// The properties of one module: its descriptive fields (the module's
// config), its display settings, its about text and the maintenance
// actions over all its topics; a reading plan shows the plan's statistics
// and actions in place of the settings. Only OK writes; a change of the
// user-module flag saves at once and opens the dialog again.

#include "foundation/ui/ovForms.h"
#include "modules/manage/ModuleActions.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class TModule;
class TRichViewEdit;
class TSpTbxFontComboBox;
class TfmReadingPlanProperties;

class TfrmModuleProperties : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmModuleProperties(QWidget* owner);
    ~TfrmModuleProperties() override;

    // Opens the window (made on first use, kept for the run) on the module,
    // again while it asks to be reopened.
    static void ShowProperties(QWidget* owner, TModule* module);
    // The window ShowProperties keeps, made now when there is none.
    static TfrmModuleProperties& EnsureCreated(QWidget* owner);
    // The window ShowProperties keeps (none before the first use).
    static TfrmModuleProperties* Instance();

    void LoadModule(TModule* module);
    TModule* Module() const { return FModule; }
    bool ReopenRequested() const { return FReopen; }

    // The handlers (public for the tests).
    void cmdOKClick();
    void chkUserClick();
    void cmbActionsChange();
    void cmdExecuteActionClick();
    void cmdCustomFixesClick();
    // The address behind a link label; empty when it has none.
    QString LinkAddress(QLabel* label) const;

    // Runs the window modally (tests answer it). Default: exec().
    std::function<int(TfrmModuleProperties&)> RunModal;

    QTabWidget* pages;
    QWidget *tabProperties, *tabSettings, *tabReadingPlan, *tabAbout;
    QScrollArea* scroll;
    QLineEdit *txtTitle, *txtAbbrev, *txtTitleEnglish, *txtDescription, *txtAuthor, *txtPublishDate,
        *txtPublisher, *txtISBN, *txtType, *txtContentType, *txtID, *txtFileName, *txtSize, *txtCategories,
        *txtKeywords, *txtCreator, *txtContributors, *txtSource, *txtEditorialComments, *txtStatus;
    QComboBox* cmbLang;
    QSpinBox *edtVersionMajor, *edtVersionMinor;
    QDateEdit* dateVersion;
    QLabel *lblCheckLang, *lblCheckAuthor, *lblCheckForUpdate, *lblReqID, *lblCheckCategories,
        *lblCheckKeywords;
    QPushButton* cmdOpenFolder;
    QCheckBox *chkUser, *chkStrongs, *chkMorph, *chkCompressed, *chkCompressSD, *chkShowHiddenTopics, *chkR2L,
        *chkAutosizeImages, *chkAutoSortTopics;
    QComboBox* cmbActions;
    QPushButton *cmdExecuteAction, *cmdCustomFixes;
    QLabel *lblFonts, *lblNoSubstitute;
    QRadioButton *optFontsMod, *optFontsDef;
    QPlainTextEdit* memoFonts;
    QCheckBox *chkTopicsFont, *chkTopicsFontSize;
    TSpTbxFontComboBox* cmbTopicsFont;
    QComboBox* cmbTopicsFontSize;
    TfmReadingPlanProperties* fmRP;
    TRichViewEdit* reader;
    TRichViewEdit* reader2;
    QPushButton *cmdOK, *cmdCancel;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void BuildProperties();
    void BuildSettings();
    void UpdateFontControls();
    void UpdateLinks();
    void SetEditable(bool editable);
    bool IsReadingPlan() const;
    void RunAction(TModuleAction action);
    void DetectAllVerseRefs();
    void ConvertToRtf();
    void Prepare();
    void ShowCompactError(const ModuleActions::TTopicRun& run);

    TModule* FModule = nullptr;
    bool FUserModule = false;
    bool FReopen = false;
    bool FLoading = false;
    QString FCaptionTemplate;
};

// The web service's base address and the opener of its pages, which the
// shell owns (program/ installs them). Returns the previous opener.
using TModuleWebOpener = std::function<bool(const QString& address)>;
TModuleWebOpener SetModuleWebLinks(const QString& base, TModuleWebOpener opener);
