#pragma once
// The "Verse Copy Management" dialog: the user picks the range, the
// translation, header and footer patterns, the per-verse patterns and a few
// advanced options, with a live preview, keeps named sets of these choices,
// and copies. One dialog serves the whole process: made on first use, shown
// modally, hidden again, freed when the application ends. The copying
// itself and the settings are widget-free (markup/render/VerseCopy.h,
// markup/render/CopyVerseSettings.h).

#include "foundation/ui/ovForms.h"
#include "markup/render/CopyVerseSettings.h"
#include "markup/render/VerseCopy.h"

#include <initializer_list>
#include <memory>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolBar;
class QToolButton;
class TBibleMenu;
class TRVStyle;
class TRichView;

class TfrmCopyVerses : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmCopyVerses(QWidget* owner = nullptr);
    ~TfrmCopyVerses() override;

    // Fills the dialog for a request: the range (first 0: the range kept),
    // the chosen translation, the view's settings section and the volumes
    // of the translation box; the options from the copy settings.
    void Prepare(const TBCVR& range, const TVolumePtr& volume, const QString& section, const TVolumes& volumes);
    // The verses of a list copy with their volumes; empty: single range.
    void SetLists(const TVolumes& volumes, const TBCVRs& ranges);

    // The range as absolute verse indexes; 0 = not chosen.
    int From() const { return FFrom; }
    int To() const { return FTo; }
    // Up moves one verse towards the beginning.
    void StepRange(bool isFrom, bool up);
    // A verse chosen for the range button that opened the picker (1 From,
    // 2 To).
    void VerseChosen(int which, int verseIndex);
    void ResetRange();
    void UpdatePreview();
    // The settings the controls hold.
    TCopyVerseSettings ControlSettings() const;

    // The edit's text with the text inserted at its caret, the caret right
    // after it.
    static void InsertAtCaret(QLineEdit* edit, const QString& text);
    // A placeholder entry of the menu of a placeholder button.
    void PlaceholderChosen(QAbstractButton* button, const QString& placeholder);

    // Named sets.
    const TCopyVerseSetsArray& Sets() const { return FSets; }
    void ReadCopyVerseSets();
    void WriteCopyVerseSets();
    void cmdF5SaveClick();
    void cmdF5DeleteClick();
    void cbxF5Change();
    void StepSet(bool right);

    // One of the three buttons (Copy, Copy and Close, Close).
    void cmdCopyClick(QAbstractButton* sender);

    // Controls.
    QToolBar* tlbxSets;
    QComboBox* cbxF5;
    QToolButton *cmdF5StepLeft, *cmdF5StepRight, *cmdF5Save, *cmdF5Delete, *cmdAdvOptions;
    QMenu* popupAdvOptions;
    QSpinBox *optFontSize, *optHeaderRelSize, *optFooterRelSize;
    QAction *cmdBoldNonVerse, *cmdAsTextOnly, *cmdRefsOnly, *cmdNoStep4;
    QPushButton *sbFrom, *sbTo;
    QToolButton* cmdResetRange;
    QLabel *lblRangeCount, *lblRangeHint, *lblVol;
    QComboBox* cmbVol;
    QCheckBox *chkAlias, *chkHeader, *chkFooter;
    QLabel *lblHeaderFormat, *lblFooterFormat, *lblHeaderTip;
    QLineEdit *txtHeaderFormat, *txtFooterFormat, *txtBefore, *txtAfter, *txtChapter;
    QToolButton *cmdHeaderFormat, *cmdFooterFormat, *cmdFmtBefore, *cmdFmtAfter, *cmdFmtChapter;
    QComboBox* cmbFormats;
    QComboBox* FormatPatterns; // hidden: the patterns behind the formats, from the language file
    TRichView* reader;
    QPushButton *cmdCopy, *cmdCopyAndClose, *cmdCancel;
    QLabel *lblQuickHelpTitle, *lblQuickHelp;
    QMenu *mnuFmtVerse, *mnuFmtHeader;
    // The range buttons' verse menu; none before the first showing.
    TBibleMenu* BibleMenu() const { return FBibleMenu; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    void reject() override;

private:
    void BuildControls();
    void AfterTranslate();
    void EnableRangeControls(bool enabled);
    void UpdateRangeLabels();
    void cmbFormatsChange();
    void chkHeaderClick();
    void chkFooterClick();
    // The pattern row of a check box enabled by it; the preview and the
    // format box follow.
    void PatternCheckClick(const QCheckBox* check, std::initializer_list<QWidget*> row);
    void SelectFormatFromEdits();
    void ApplySettings(const TCopyVerseSettings& settings, bool withStyle);
    void PopupPlaceholders(QToolButton* button);
    // Mouse down on a range button: 1 From, 2 To.
    void sbRangeMouseDown(int which);
    void BibleMenuVerseClick(int book, int chapter, int verse);
    void FillSetBox(const QString& select);
    bool ListMode() const { return !FListRanges.empty() && !FListVolumes.empty(); }

    std::unique_ptr<TRVStyle> FPreviewStyle;
    int FFrom = 0, FTo = 0;
    TVolumePtr FVolume;
    TVolumes FVolumes;
    QString FSection;
    TVolumes FListVolumes;
    TBCVRs FListRanges;
    TCopyVerseSetsArray FSets;
    QAbstractButton* FPlaceholderButton = nullptr;
    // Shared by both range buttons; made at the first showing.
    TBibleMenu* FBibleMenu = nullptr;
    int FMenuButton = 0;
    // Controls are being filled by the program: no preview, no re-selection.
    int FLoading = 0;
};

// The one dialog, made on first use; freed when the application ends.
TfrmCopyVerses& CopyVersesDialog();
// Installs the dialog as the one verse copies open (CopyVerses hooks).
void InstallCopyVersesDialog();
// Opens the dialog modally for a request.
void ShowCopyVersesDialog(const TCopyDialogRequest& request);
