#pragma once
// The two small dialogs of the daily-reading window: its start-up options
// (TfrmDROptions) and the choice of the devotional books its page lists
// (TfrmChooseDevotionals). Both read and write section "DailyReading" of
// the settings object they are given (the program's when none).

#include "foundation/ui/ovForms.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TTntCustomIniFile;

class TfrmDROptions : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmDROptions(QWidget* owner = nullptr, TTntCustomIniFile* settings = nullptr);

    // Fills the dialog from section "DailyReading"; OK writes it back there.
    void LoadSettings();
    // What OK does (also run by the button).
    void SaveSettings();

    QLabel* lblQuestion;
    QLabel* lblSubtitle;
    QRadioButton* rbOnceADay;
    QRadioButton* rbScheduled;
    QRadioButton* rbAlways;
    QRadioButton* rbNever;
    QCheckBox* chkConsiderNoCalendar;
    QCheckBox* chkOnTop;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void UpdateConsider();
    void AfterTranslate();

    TTntCustomIniFile* FSettings;
    bool FLoaded = false;
};

class TfrmChooseDevotionals : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmChooseDevotionals(QWidget* owner = nullptr, TTntCustomIniFile* settings = nullptr);

    // Lists every devotional book of the module manager, in its order,
    // checked when the page lists it.
    void FillList();
    // What OK does: every item's state written.
    void SaveChoice();

    QListWidget* lstDevotionals;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AfterTranslate();

    TTntCustomIniFile* FSettings;
    bool FFilled = false;
};
