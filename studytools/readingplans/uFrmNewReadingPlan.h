#pragma once
// The wizard "Create a new Bible reading plan": pages in a stack (the
// choice of a pre-defined or a custom plan, the Bible and passages, the
// schedule, the names and the file, and the pre-defined plans), bound to
// the arithmetic of TNewReadingPlanBuilder. It writes a ".rdp.ovm" plan
// file and adds it to the module manager. Made once and kept; each
// Execute starts over with today's dates.

#include "foundation/ui/ovForms.h"
#include "studytools/readingplans/NewReadingPlanBuilder.h"

#include <QPointer>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QWidget;
class TfrmHtmlViewer;
class TfrmMultiPassages;
class TfrmRPPreview;
class TModule;
class TReadingPlan;
class TRichView;
class TRVStyle;
class TVolume;

class TfrmNewReadingPlan : public TOVForm {
    Q_OBJECT
public:
    enum TPage { pgChoice = 0, pgPassages = 1, pgSchedule = 2, pgNames = 3, pgPredefined = 4 };

    explicit TfrmNewReadingPlan(QWidget* owner = nullptr);
    ~TfrmNewReadingPlan() override;

    // Starts over (today's dates) and runs modally; the plan made (held by
    // the module manager), or none.
    TModule* Execute();
    // What each showing resets: names and path cleared, the Bibles and the
    // pre-defined plans listed, the dates from today, every day; page 1.
    void ResetForShow(TDateTime today);
    // The plan made by the last Create (none after a cancel).
    TModule* CreatedPlan() const { return FCreated; }

    // The buttons' work.
    void GoNext();
    void GoPrevious();
    void CreatePlan();
    // The path button's loop: the save dialog until a file is accepted or
    // the dialog is cancelled.
    void ChoosePath();
    // The dialog of ChoosePath (tests answer for the user): the folder it
    // opens in and the name proposed; the file chosen, empty when cancelled.
    using TChooseFile =
        std::function<QString(QWidget* owner, const QString& folder, const QString& proposed)>;
    TChooseFile ChooseFile;

    TPage CurrentPage() const;
    bool PageValid(TPage page) const;
    const TNewReadingPlanBuilder& Builder() const { return FBuilder; }
    TfrmMultiPassages* MultiPassagesPopup() const;
    TfrmRPPreview* PreviewPopup() const;
    void ShowMultiPassages();
    void ShowPreview(const QWidget* anchor);

    QStackedWidget* pgPages;
    // Page 1
    QRadioButton* rbPredefined;
    QRadioButton* rbCustom;
    // Page 2
    QRadioButton* rbNoBible;
    QRadioButton* rbUseBible;
    QComboBox* cmbBibles;
    QLabel* lblRead;
    QComboBox* cmbPassages;
    QLabel* lblPassages;
    QPlainTextEdit* txtPassages;
    QListWidget* lstParsed;
    QLabel* lblSeparateLines;
    QCheckBox* chkActualSessions;
    // Page 2A
    QListWidget* lstPlans;
    QCheckBox* chkTemplatesOnly;
    TRichView* rvPlanInfo;
    // Page 3
    QLabel* lblStart;
    QDateEdit* dtStart;
    QRadioButton* rbEveryDay;
    QRadioButton* rbEveryWeekday;
    QRadioButton* rbChooseDays;
    QListWidget* lstDays;
    QWidget* grpHowMuch;
    QLabel* lblHowMuch;
    QRadioButton* rbFinishOn;
    QDateEdit* dtFinish;
    QRadioButton* rbFinishIn;
    QSpinBox* spnFinishIn;
    QComboBox* cmbFinishInUnit;
    QRadioButton* rbReadEach;
    QSpinBox* spnAmount;
    QComboBox* cmbAmountUnit;
    QLabel* lblMultiPassages;
    QCheckBox* chkBreakOnChapters;
    QCheckBox* chkNoCalendar;
    QLabel* lblQuickInfo;
    QLabel* lblPreviewSchedule;
    // Page 4
    QLineEdit* txtAbbrev;
    QLineEdit* txtTitle;
    QLineEdit* txtDescription;
    QPushButton* cmdPathLabel;
    QLineEdit* txtPath;
    QPushButton* cmdPath;
    QLabel* lblPreviewNames;
    // The bottom row
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QPushButton* cmdCreate;
    QPushButton* cmdCancel;

protected:
    void reject() override;

private:
    void BuildPages();
    QWidget* BuildChoicePage();
    QWidget* BuildPassagesPage();
    QWidget* BuildPredefinedPage();
    QWidget* BuildSchedulePage();
    QWidget* BuildNamesPage();
    void polTrAfterTranslate();

    void SetPage(TPage page);
    void UpdateButtons();
    void FillBibles();
    void FillPlans();
    void LoadPassageChoice(int index);
    // "Custom": asks for the passages once the list of choices has closed
    // (a style may hide it only after a flash, and its closing would take
    // the focus back), and leaves the focus in the passage box.
    void AskForPassages();
    void PassagesChanged(bool textChanged);
    void ShowPlanInfo();
    void ApplyDayOption();
    void DaysClicked();
    void ScheduleOptionChanged();
    void FinishDateChanged();
    void FinishUnitChanged();
    void NoCalendarChanged();
    void ShowNamesPage();
    void TitleChanged();
    void SyncSchedule();
    void RefreshQuickInfo();
    void MultiPassagesClosed();
    void PreviewClosed();
    TVolume* ChosenBible() const;
    TReadingPlan* SelectedPlan() const;
    uint8_t CheckedDays() const;
    void SetCheckedDays(uint8_t days);

    TNewReadingPlanBuilder FBuilder;
    std::vector<TPassageChoice> FChoices;
    std::vector<TReadingPlan*> FPlans;
    QString FDefaultTitle;
    bool FPathChosen = false;
    bool FUpdating = false;
    TModule* FCreated = nullptr;
    QPointer<TfrmMultiPassages> FMulti;
    QPointer<TfrmRPPreview> FPreview;
    std::unique_ptr<TRVStyle> FPlanInfoStyle;
    TfrmHtmlViewer* FHtml = nullptr;
    QWidget* FBand = nullptr; // the gradient band over the plan's information
};
