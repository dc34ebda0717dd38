#pragma once
// How far the user has got in a reading plan, with two repairs: catching
// up after missed days (the plan's unread days moved on from today) and
// restarting it. Shown as the plan's third topic ("Stats & Actions") in the
// book view and on the reading-plan page of the module properties. The
// figures go into a rich view as HTML; a flat pie shows completed against
// remaining sessions.

#include "foundation/base/ovDateTime.h"
#include "store/TReadingPlan.h"

#include <QWidget>
#include <string>

class QLabel;
class QPushButton;
class TRichView;
class TbsPolyglotTranslator;

// The figures of a plan's sessions.
struct TReadingPlanStats {
    int Sessions = 0;
    int Completed = 0;
    int TotalVerses = 0;
    int CompletedVerses = 0;
    int TotalChapters = 0;
    int CompletedChapters = 0;
    // The first and last session date; both 0 when no session has one.
    TDateTime FirstDate = 0;
    TDateTime LastDate = 0;
    bool HasDates() const { return FirstDate != 0 && LastDate != 0; }
};
TReadingPlanStats ComputeReadingPlanStats(const TReadingPlanSessions& sessions);
// The statistics table (UTF-8 HTML); createDate 0 when the plan has none.
std::string ReadingPlanStatsHtml(const TReadingPlanStats& stats, TDateTime createDate);

// Completed against remaining, flat.
class TReadingPlanPie : public QWidget {
public:
    explicit TReadingPlanPie(QWidget* parent = nullptr);
    void SetValues(int completed, int remaining);
    int Completed() const { return FCompleted; }
    int Remaining() const { return FRemaining; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FCompleted = 0;
    int FRemaining = 0;
};

class TfmReadingPlanProperties : public QWidget {
    Q_OBJECT
public:
    explicit TfmReadingPlanProperties(QWidget* owner = nullptr);
    ~TfmReadingPlanProperties() override;

    // Stores the plan and builds the page.
    void SetPlan(TReadingPlan* plan);
    TReadingPlan* Plan() const { return FPlan; }
    // The two repairs, each after its question.
    void CatchUp();
    void Restart();

    QLabel* lblProgress;
    QLabel* lblBehind;
    QLabel* lblBehindTip;
    QLabel* lblRestart;
    QLabel* lblRestartTip;
    TRichView* rvStats;
    TReadingPlanPie* chtProgress;
    QPushButton* cmdCatchUp;
    QPushButton* cmdRestart;

private:
    void BuildPage();
    bool Ask();

    TReadingPlan* FPlan = nullptr;
    TbsPolyglotTranslator* FTranslator = nullptr;
};
