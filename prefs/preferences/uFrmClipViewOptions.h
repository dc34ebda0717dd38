#pragma once
// The "Preferences" dialog: seven pages (General, Clipboard monitoring,
// Bible texts, Fonts, Proofing, Advanced and, for an installed copy, File
// Associations) over the values of PreferencesModel. Each showing reloads
// every control from the settings; OK checks the Bible texts (one at least
// ticked) and the contact address, registers the file types when they
// changed, saves, re-sorts the Bibles when their visibility or order
// changed, sets the tray icon and the default Bible; Cancel reloads the
// stored values. Everything outside the dialog is reached through
// IPreferencesHost.

#include "foundation/ui/ovForms.h"
#include "platform/docking/FormPopup.h"
#include "prefs/preferences/PreferencesModel.h"
#include "store/TVolumes.h"

#include <QPointer>

class IPreferencesHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class TOvColorButton;
class TSpTbxFontComboBox;
class TfmBibleTexts;
class TfrmSelectBibles;

class TfrmClipViewOptions : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmClipViewOptions(IPreferencesHost& host, QWidget* owner = nullptr);
    ~TfrmClipViewOptions() override;

    // The Bible the "Bible texts" page selects at the next showing.
    void SetVolumeToSelect(const TVolumePtr& volume) { FVolumeToSelect = volume; }
    // Makes the page of that object name active ("tabClip", "tabTexts"...);
    // false when there is no such visible page.
    bool SetActivePageName(const QString& name);
    QString ActivePageName() const;

    // What runs before each showing: the Bible texts afresh, every control
    // loaded, the Bible to select selected, no file type changed.
    void PrepareShow();
    void LoadSettings();
    void SaveSettings();
    // The contact address trimmed and put back; false (after telling the
    // user and focusing the box) when it is not well formed.
    bool ValidateEmail();
    void SelectClipboardBible(const QString& text);
    void RegisterCheckedFileTypes();
    // OK: false when the dialog stays open. Cancel reloads and closes.
    bool OkClick();
    void CancelClick();

    // The values the controls hold now.
    TPreferences Values() const;
    bool Loading() const { return FLoading; }
    bool VolumesChanged() const { return FVolumesChanged; }
    bool FileTypesChanged() const { return FFileTypesChanged; }

    // The "Choose Bibles" pop-up: opened under its label (made on first use;
    // freed when the dialog closes), and its place for a label's corner.
    void ChooseBibles();
    TFormPopup* BiblesPopup() const { return fpBibles; }
    TfrmSelectBibles* SelectBibles() const { return FSelectBibles; }

    // The controls, for the host's tests.
    QTabWidget& Pages() const { return *pgOptions; }
    TfmBibleTexts& BibleTexts() const { return *fmBibleTexts; }
    QCheckBox& SaveOrderBox() const { return *chkSaveOrder; }
    QWidget& OrderArrows() const { return *pnlOrderArrows; }
    QComboBox& ClipboardBibleBox() const { return *cmbVol; }
    QComboBox& PlacementBox() const { return *cmbPlacement; }
    QSpinBox& MaxSizeBox() const { return *edtMaxSize; }
    QSpinBox& SecondsBox() const { return *edtSeconds; }
    QCheckBox& AutoCloseBox() const { return *chkAutoClose; }
    QCheckBox& CancelOnMouseBox() const { return *chkCancelOnMouse; }
    QCheckBox& DisableBox() const { return *chkDisable; }
    QCheckBox& TrayIconBox() const { return *chkTrayIcon; }
    QCheckBox& AutoStartBox() const { return *chkAutoStart; }
    QCheckBox& AutoStartMinimizedBox() const { return *chkAutoStartMinimized; }
    QCheckBox& AutoSendBox() const { return *chkAutoSendBugReport; }
    QCheckBox& ErrorInfoBox() const { return *chkErrorInfo; }
    QLineEdit& EmailBox() const { return *txtEmail; }
    QLabel& EmailLabel() const { return *lblEmail; }
    QLabel& SpellDisabledLabel() const { return *lblSpellDisabled; }
    QLineEdit& CustomDictionaryBox() const { return *txtCustomSpellDct; }
    QTreeWidget& DictionaryList() const { return *lstSpellDcts; }
    QListWidget& FileTypeList() const { return *lstFileTypes; }
    QPushButton& SelectAllButton() const { return *cmdSelectAll; }
    QLabel& ChooseBiblesLabel() const { return *lblVRefsChooseBibles; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void BuildGeneralPage();
    void BuildClipboardPage();
    void BuildTextsPage();
    void BuildFontsPage();
    void BuildProofingPage();
    void BuildAdvancedPage();
    void BuildAssociationsPage();
    void AfterTranslate();

    // The "Bible text:" list: its two fixed entries, then the short title of
    // every visible Bible; the entry selected before stays when it is still
    // there.
    void RebuildClipboardBibles();
    QStringList VisibleNames() const;
    void ToControls(const TPreferences& values);
    void UpdateAutoClose();
    void UpdateAutoStart();
    void UpdateCrashReports();
    void chkDisableClick(bool on);
    void chkAutoSendClick();
    void cmdBrowseCustomDctClick();
    void cmdSelectAllClick();
    void WriteExtraBibles();
    void FreeBiblesPopup();

    IPreferencesHost& FHost;
    TVolumePtr FVolumeToSelect;
    bool FLoading = true;
    bool FVolumesChanged = false;
    bool FFileTypesChanged = false;
    // The values last loaded (what the controls do not show, e.g. the
    // dictionaries' languages, comes from here).
    TPreferences FLoaded;

    QTabWidget* pgOptions;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    // General.
    QWidget* tabGeneral;
    QCheckBox* chkAutoStart;
    QCheckBox* chkAutoStartMinimized;
    QCheckBox* chkTrayIcon;
    QCheckBox* chkAutoUpdateApp;
    QCheckBox* chkForNewTitles;
    QCheckBox* chkUseAllModsInCompact;
    QCheckBox* chkMouseWheelActivate;
    QCheckBox* chkGrkKeyb;
    QCheckBox* chkAutoSendBugReport;
    QCheckBox* chkErrorInfo;
    QLabel* lblEmail;
    QLineEdit* txtEmail;
    // Clipboard monitoring.
    QWidget* tabClip;
    QComboBox* cmbVol;
    QSpinBox* edtMaxSize;
    QComboBox* cmbPlacement;
    QCheckBox* chkAutoClose;
    QSpinBox* edtSeconds;
    QCheckBox* chkCancelOnMouse;
    QCheckBox* chkCloseOnMouse;
    QCheckBox* chkDisable;
    QCheckBox* chkRegisterHotKey;
    QCheckBox* chkRegisterForceCMHotKey;
    QCheckBox* chkDisableCMTemporarily;
    // Bible texts.
    QWidget* tabTexts;
    TfmBibleTexts* fmBibleTexts;
    QCheckBox* chkSaveOrder;
    QWidget* pnlOrderArrows; // the up and down arrows beside the list
    // Fonts.
    QWidget* tabFonts;
    TSpTbxFontComboBox* cmbGreekFont;
    TSpTbxFontComboBox* cmbHebrewFont;
    TSpTbxFontComboBox* cmbStudyFont;
    // Proofing.
    QWidget* tabProofing;
    QLabel* lblSpellDisabled;
    QCheckBox* chkLiveSpelling;
    QCheckBox* chkSpellIgnoreUppercase;
    QCheckBox* chkSpellIgnoreLinks;
    QCheckBox* chkSpellIgnoreWordsWithNumber;
    QLabel* lblSpellUnderline;
    TOvColorButton* clrSpellUnderline;
    QTreeWidget* lstSpellDcts;
    QLineEdit* txtCustomSpellDct;
    QPushButton* cmdBrowseCustomDct;
    QLabel* lblMoreDictionaries;
    // Advanced.
    QWidget* tabAdvanced;
    QCheckBox* chkBkvWantTabs;
    QRadioButton* chkBVNormalVRefLogic;
    QRadioButton* chkBVReverseVRefLogic;
    QLabel* lblVRefsChooseBiblesDescr;
    QLabel* lblVRefsChooseBibles;
    QCheckBox* chkExtraBiblesAltCtrl;
    QCheckBox* chkShowBibleViewHints;
    QCheckBox* chkShowBookViewHints;
    QCheckBox* chkKeepFocusOnInputbox;
    QCheckBox* chkShowHints;
    // File Associations.
    QWidget* tabAssociations;
    QListWidget* lstFileTypes;
    QPushButton* cmdSelectAll;
    // The "Choose Bibles" pop-up.
    QPointer<TFormPopup> fpBibles;
    TfrmSelectBibles* FSelectBibles = nullptr;
};
