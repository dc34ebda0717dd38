#pragma once
// The pages of a reading plan in the book view's editor: the calendar view
// (a month grid per month) and the list view (a table of days per month),
// each session with a "done" check box and its passages as links into the
// Bible. A tick stores the session's state in the plan file and sends
// message 1271 to the main window, which passes it to the other views.
//
// Each render appends one copy of the shared reading-plan styles
// (dataMod().rvsReadingPlan) to the editor's sheet and installs, until the
// editor is next cleared, the painter of the day-number gradients on the
// editor's paragraph-background hook (the hook it had is put back then).
// GUI thread only.

#include "foundation/base/ovColors.h"
#include "foundation/base/ovDateTime.h"
#include "foundation/ui/ovLabelCheckBox.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <vector>

class TReadingPlan;
class TRichView;
class TRichViewEditEx;
class TRVStyle;
class TRVTableCell;
struct TReadingPlanSession;

// The page's colours (0x00BBGGRR).
namespace ReadingPlanColors {
inline constexpr TColor Done = 13364704;            // 224,237,203
inline constexpr TColor Today = 14745086;           // 254,253,224
inline constexpr TColor TodayList = 7792639;        // 255,231,118
inline constexpr TColor TodayGradientEnd = 7067902; // 254,216,107
inline constexpr TColor DayBar = 14794661;          // 165,191,225
inline constexpr TColor Grid = 14265997;            // 141,174,217
inline constexpr TColor DayGradient = 10051379;     // 51,95,153 before the luminance
inline constexpr TColor CheckText = 3774814;        // 94,153,57
} // namespace ReadingPlanColors

namespace ReadingPlanUtils {

// Replaces the editor's content with the plan's calendar view (asList
// false) or list view, read-only. A plan without dated sessions shows
// "rc_rdpc_no_calendar" in the calendar view and its sessions undated in
// the list view.
void RenderPlan(TRichViewEditEx& editor, TReadingPlan& plan, bool asList);

// The first check box of the session anywhere in the editor's document
// takes the session's state (a change acts as a click on it). Nothing
// happens for a session that is not on the page.
void UpdateSessionCheckbox(TRichView& editor, const TReadingPlanSession& session);

// The seven short weekday names from the locale's first day of the week.
const std::array<QString, 7>& WeekdayNames();
// The 24 x 24 tile of the days outside a month.
const QImage& HatchTile();
// Where day 1 of the month stands in a week row (0 the locale's first day
// of the week).
int MonthOffset(int year, int month);
// The pages rendered whose editor was not cleared since (each keeps its
// drawing state until then).
int LiveRenderHelpers();

// The side of a session's "done" box, in pixels.
inline constexpr int DoneBoxSize = 16;
// The narrowest a calendar grid stays readable: seven columns as wide as
// the widest word in them (a weekday name, a day number, a word of a
// passage of the sessions, the done box beside the first passage) with
// their indents, spacing and rules. firstText and firstPara are the
// sheet's first reading-plan text and paragraph styles.
int CalendarMinimumWidth(const TRVStyle& sheet, int firstText, int firstPara,
                         const std::vector<TReadingPlanSession>& sessions);
// A calendar grid's width in a view whose text is textWidth pixels wide:
// -100 (the whole width) when the minimum fits, else the minimum (the view
// scrolls sideways). The grids follow when the view is resized.
int CalendarTableWidth(int textWidth, int minimumWidth);
// A stored passage (dotted) as the pages show it: chapters collapsed,
// short book names.
QString PassageText(const QString& dotted);
// The Bible link of a passage of the session: the plan's Bible ("*" when
// it names none), the passage, pop-up with Ctrl, the session id.
std::string PassageLink(const TReadingPlan& plan, const QString& passage, int sid);

} // namespace ReadingPlanUtils

// The "done" box of a session: a click recolours the recorded cells,
// stores the state in the plan and tells the main window (message 1271).
class TDoneCheckbox : public TLabelCheckBox {
public:
    TDoneCheckbox(bool checked, int sid, TReadingPlan* plan);

    int Sid() const { return FSid; }
    TReadingPlan* Plan() const { return FPlan; }

    // Filled by the page: today's box, the cells it colours, the editor.
    bool IsToday = false;
    std::array<TRVTableCell*, 2> Cells{};
    TRichView* Editor = nullptr;

    // The box's own colour (clNone: the editor's background).
    void SetBoxColor(TColor color);

private:
    void ClickDone();

    int FSid;
    TReadingPlan* FPlan;
};
