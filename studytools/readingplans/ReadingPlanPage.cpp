/*
 * Renders a reading plan into a rich text editor as month calendars, month lists or one undated
 * list of sessions, and keeps the shown page in step with clicks and resizes. RenderPlan appends
 * the plan's styles to the editor's sheet, clears the editor, hooks its handlers, indexes the
 * sessions by date and lets TPageBuilder fill the document. A TRenderingHelper holds the state
 * shared by painting, building and resizing, and it lives as long as the editor's after-clear
 * handler keeps it. A click on a session's check box recolours its cells, stores the state in the
 * plan and sends a message to the program. UpdateSessionCheckbox goes the other way and brings a
 * box into line with a given record.
 */
#include "studytools/readingplans/ReadingPlanPage.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/document/uDataMod.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/TRichView.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/MainMessages.h"
#include "store/ModuleClock.h"
#include "store/TReadingPlan.h"

#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace ReadingPlanColors;

namespace {

// What one rendered page keeps until the editor is next cleared.
struct TRenderingHelper {
    TRichViewEditEx* Editor = nullptr;
    // Called for the paragraphs this page does not paint itself, and put back when the editor is
    // cleared.
    TRVDrawParaBackEvent PreviousPainter;
    TRVNotifyEvent PreviousAfterClear;
    TReadingPlan* Plan = nullptr;
    // DateIndex holds positions in this vector and SessionOf hands out pointers into it, so it
    // must not change once the page is being built.
    TReadingPlanSessions Sessions;
    std::map<QString, size_t> DateIndex; // "yyyymmdd" -> session (the first of the day)
    // The page's styles are offsets from here: 0 passage links, 1 month title, 2 weekday names, 3
    // day numbers and list headers, 4 plain text and blank lines, 5 the separator between
    // passages.
    int T = 0;                           // the first reading-plan text style
    // Offsets from here: 1 month title, 2 day numbers and list headers (painted with a gradient),
    // 3 sessions in the calendar, 4 weekday names, 5 list rows.
    int P = 0;                           // the first reading-plan paragraph style
    QDate First, Last;                   // of the dated sessions; invalid without
    QDate Today;
    TColor Background = clWindow;
    // The calendar grids are as wide as the view, or, in a view too narrow
    // for their widest words, that minimum (the view then scrolls
    // sideways): a grid squeezed further breaks day numbers and passages
    // into pieces.
    int CalendarMinimum = 0;
    // A negative width is a percentage, so -100 fills the view; a positive one is in pixels.
    int CalendarWidth = -100;
    // Not owned: the document owns the tables, so these pointers hold only until the editor is
    // cleared, when the helper goes too.
    std::vector<TRVTableItem*> Calendars;
    std::unique_ptr<QObject> ResizeWatch; // the editor's size, while the page is shown

    // Live counts the helpers in existence, which LiveRenderHelpers reports; copying is barred
    // because the resize watch and the paint handler keep the address of one helper.
    TRenderingHelper() { ++Live; }
    ~TRenderingHelper() { --Live; }
    TRenderingHelper(const TRenderingHelper&) = delete;
    TRenderingHelper& operator=(const TRenderingHelper&) = delete;
    static inline int Live = 0;

    // Null when the day has no session. The pointer stays valid as long as Sessions is left alone.
    const TReadingPlanSession* SessionOf(const QDate& day) const {
        const auto it = DateIndex.find(day.toString(QStringLiteral("yyyyMMdd")));
        return it == DateIndex.end() ? nullptr : &Sessions[it->second];
    }
    void Paint(TRichView* sender, QPainter& painter, const TRVDocument& part, int itemNo, const QRect& rect,
               bool& doDefault);
    // The grids' width for the editor's present size; when it changed, the
    // grids take it and the editor is formatted again (keeping its scroll).
    void FitCalendars(bool reformat);
};

// Sends the editor's resizes to the page.
class TResizeWatch final : public QObject {
public:
    explicit TResizeWatch(TRenderingHelper& helper) : FHelper(helper) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            FHelper.FitCalendars(true);
        // The event is only observed; the editor must still handle its own resize.
        return false;
    }

private:
    TRenderingHelper& FHelper;
};

// The width the page's text has in the editor: less its frame and a
// vertical scroll bar.
int TextWidth(const TRichView& editor) {
    // The scroll bar is subtracted whether or not it is visible, so its coming and going does not
    // change the result and cannot set off another change of width.
    const QStyle& style = *editor.style();
    return editor.width() - style.pixelMetric(QStyle::PM_ScrollBarExtent) -
           2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth);
}

void TRenderingHelper::FitCalendars(bool reformat) {
    // With a minimum of 700, text widths of 900 and 800 both give -100, so nothing happens between
    // them; at 650 the result becomes 700 and the grids are changed.
    const int width = ReadingPlanUtils::CalendarTableWidth(TextWidth(*Editor), CalendarMinimum);
    if (width == CalendarWidth)
        return;
    CalendarWidth = width;
    // On the first call, from RenderPlan, there are no tables yet; the width is just remembered
    // and CalendarMonth gives it to each new grid.
    for (TRVTableItem* table : Calendars)
        table->BestWidth = width;
    if (reformat && !Calendars.empty())
        // After the resize has been handled: the format may change the
        // scroll bars and with them the size again.
        QTimer::singleShot(0, ResizeWatch.get(), [editor = Editor] { editor->Reformat(); });
}

// The cell's content starts anew (a new cell holds one empty item).
TRVDocument& EmptyCell(TRVTableCell& cell) {
    cell.Data().Clear();
    return cell.Data();
}

using ReadingPlanUtils::PassageLink;
using ReadingPlanUtils::PassageText;

TColor EditorBackground(const TRichView& editor) {
    // An editor without a colour of its own shows the palette's base colour, so that is used
    // instead of clNone.
    return editor.Color() != clNone ? editor.Color() : FromQColor(editor.palette().color(QPalette::Base));
}

void TRenderingHelper::Paint(TRichView* sender, QPainter& painter, const TRVDocument& part, int itemNo,
                             const QRect& rect, bool& doDefault) {
    const bool inCell = &part != &Editor->Document();
    // Takes only paragraphs in the day-number style that lie inside a table cell; a table that
    // happens to carry that paragraph number is left to the previous painter.
    if (inCell && part.GetItemStyle(itemNo) != rvsTable && part.GetItemPara(itemNo) == P + 2) {
        const TRVParaStyle& para = std::as_const(part.Style()).ParaStyle(P + 2);
        // The rectangle is grown by the paragraph's left indent and its spacing above and below,
        // so that the gradient also covers the margins around the text.
        const QRect area = rect.adjusted(-para.LeftIndent, -para.SpaceBefore, 0, para.SpaceAfter + 1);
        // CalendarMonth tags today's number with "1". List headers share this paragraph style but
        // have no such tag, so they get the ordinary colours.
        const bool today = part.GetItemTag(itemNo) == "1";
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, ToQColor(today ? TodayList : Utils::SetColorLuminance(DayGradient, 190)));
        gradient.setColorAt(1,
                            ToQColor(today ? TodayGradientEnd : Utils::SetColorLuminance(DayGradient, 230)));
        painter.fillRect(area, gradient);
        doDefault = false;
        return;
    }
    if (PreviousPainter)
        PreviousPainter(sender, painter, part, itemNo, rect, doDefault);
}

// ---- Building the page ----------------------------------------------------------------------------

class TPageBuilder {
public:
    // Keeps references only, so the helper and the editor's document must outlive the builder.
    explicit TPageBuilder(TRenderingHelper& helper) : H(helper), Doc(helper.Editor->Document()) {}

    void Month(int year, int month, bool asList);
    void UndatedList();

private:
    void Title(int year, int month);
    void CalendarMonth(int year, int month);
    void ListMonth(int year, int month);
    void DaySession(TRVTableCell& dayCell, TRVTableCell& sessionCell, const QDate& day);
    TRVTableItem& ListTable(int rows, const QString& firstHeader);
    void PassageCell(TRVTableCell& passageCell, TRVTableCell* dateCell, const TReadingPlanSession& session,
                     bool today);
    TDoneCheckbox* MakeBox(const TReadingPlanSession& session);
    void AddTable(std::unique_ptr<TRVTableItem> table);

    TRenderingHelper& H;
    TRVDocument& Doc;
};

void TPageBuilder::Title(int year, int month) {
    const QString name = GlobalUtils::FormatDatePattern(QStringLiteral("MMMM"), EncodeDate(year, month, 1));
    Doc.AddNL(QStringLiteral("%1 %2").arg(name).arg(year), H.T + 1, H.P + 1);
}

void TPageBuilder::AddTable(std::unique_ptr<TRVTableItem> table) {
    // Uses the sheet's second paragraph style when there is one, otherwise the first, so the
    // number always exists in the sheet.
    table->ParaNo = Doc.Style().ParaStyleCount() > 1 ? 1 : 0;
    // Ownership passes to the document. The table itself does not move, so pointers and references
    // taken before this call stay good.
    Doc.AddItem(QString(), std::move(table));
}

// Makes the box without a parent or cells; the caller sets Cells, IsToday and the colour, then
// hands it to the document with AddControl, which places it in the text.
TDoneCheckbox* TPageBuilder::MakeBox(const TReadingPlanSession& session) {
    auto* box = new TDoneCheckbox(session.Done, session.Sid, H.Plan);
    box->Editor = H.Editor;
    box->setToolTip(GetMessageText("rc_rdpc_check_tip"));
    QFont font = box->font();
    const TRVTextStyle& text = std::as_const(Doc.Style()).TextStyle(H.T + 4);
    font.setFamily(text.FontName);
    // One point smaller than the plain text, but at least 1, since Qt rejects a point size of 0 or
    // less.
    font.setPointSize(std::max(1, text.Size() - 1));
    box->setFont(font);
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, ToQColor(CheckText));
    box->setPalette(palette);
    // CalendarMinimumWidth counts on this same size when it works out how narrow a column may get.
    box->setFixedSize(ReadingPlanUtils::DoneBoxSize, ReadingPlanUtils::DoneBoxSize);
    return box;
}

void TPageBuilder::Month(int year, int month, bool asList) {
    // Gives each month a name to jump to, for example "bkm-2024-03" for March 2024.
    Doc.AddNamedCheckpoint(QString::asprintf("bkm-%4d-%.2d", year, month));
    if (asList)
        ListMonth(year, month);
    else
        CalendarMonth(year, month);
    Doc.AddNL(QString(), H.T + 4, 0);
    Doc.AddBreak(0);
    // The break was just added, so it is the last item and the cast holds; nothing may be inserted
    // between the two lines.
    auto& line = static_cast<TRVBreakItem&>(Doc.GetItem(Doc.ItemCount() - 1));
    line.Color = DayBar;
    line.Width = 3;
}

void TPageBuilder::CalendarMonth(int year, int month) {
    Title(year, month);
    const QDate first(year, month, 1);
    const int days = first.daysInMonth();
    const int offset = ReadingPlanUtils::MonthOffset(year, month);
    // Rounds up to whole weeks. A month of 31 days with an offset of 5 gives (31 + 5 + 6) / 7 = 6
    // rows; 28 days with offset 0 give 34 / 7 = 4.
    const int weeks = (days + offset + 6) / 7;
    auto table = std::make_unique<TRVTableItem>(weeks + 1, 7, Doc.Style());
    // Registered so that FitCalendars can change the width later; the address survives the move
    // into the document at the end.
    H.Calendars.push_back(table.get());
    table->Options = rvtoHideGridLines;
    table->BestWidth = H.CalendarWidth;
    table->BorderWidth = 0;
    table->BorderColor = Grid;
    table->CellPadding = 0;
    table->CellHSpacing = table->CellVSpacing = 1;
    table->VRuleWidth = table->HRuleWidth = 1;
    table->VRuleColor = table->HRuleColor = Grid;
    const auto& names = ReadingPlanUtils::WeekdayNames();
    for (int c = 0; c < 7; ++c) {
        TRVTableCell& cell = *table->Cells(0, c);
        // Fourteen percent for each of the seven columns keeps them equally wide.
        cell.BestWidth = -14;
        EmptyCell(cell).AddNL(names[size_t(c)], H.T + 2, H.P + 4);
    }
    // The days outside the month are hatched.
    for (int place = 0; place < weeks * 7; ++place) {
        // With an offset of 5, place 0 gives day -4, which is hatched, and place 5 gives day 1, in
        // row 1 and column 5. Row 0 holds the weekday names, hence the + 1 for the row.
        const int d = place - offset + 1;
        TRVTableCell& cell = *table->Cells(place / 7 + 1, place % 7);
        if (d < 1 || d > days) {
            cell.BackgroundImage = ReadingPlanUtils::HatchTile();
            continue;
        }
        const QDate day(year, month, d);
        const bool today = day == H.Today;
        TRVDocument& data = EmptyCell(cell);
        if (today) {
            cell.Color = Today;
            data.AddNamedCheckpoint(QStringLiteral("bkm-today"));
        }
        // Each day is a small table of its own within the grid's cell: the number above, the
        // session below.
        auto inner = std::make_unique<TRVTableItem>(2, 1, Doc.Style());
        inner->Options = rvtoHideGridLines;
        inner->BestWidth = -100;
        inner->Color = RGB(255, 255, 255);
        inner->BorderWidth = 0;
        inner->CellPadding = 0;
        inner->CellHSpacing = inner->CellVSpacing = 0;
        TRVTableCell& number = *inner->Cells(0, 0);
        number.Color = DayBar;
        // The tag is how Paint, which sees only the item, tells today's number from the others.
        EmptyCell(number).AddNL(QString::number(d), H.T + 3, H.P + 2, today ? "1" : "0");
        TRVTableCell& sessionCell = *inner->Cells(1, 0);
        if (today)
            sessionCell.Color = Today;
        // Must come after the colouring for today, because a finished session replaces that colour
        // and the box takes its background from the session cell.
        DaySession(cell, sessionCell, day);
        inner->ParaNo = 0;
        data.AddItem(QString(), std::move(inner));
    }
    AddTable(std::move(table));
}

void TPageBuilder::DaySession(TRVTableCell& dayCell, TRVTableCell& sessionCell, const QDate& day) {
    TRVDocument& data = EmptyCell(sessionCell);
    const TReadingPlanSession* session = H.SessionOf(day);
    if (!session) {
        // Blank lines give a day without a session some height.
        for (int i = 0; i < 3; ++i)
            data.AddNL(QString(), H.T + 4, H.P + 3);
        return;
    }
    if (session->Done)
        dayCell.Color = sessionCell.Color = Done;
    TDoneCheckbox* box = MakeBox(*session);
    // Both cells are handed over so that a click recolours the whole day; they belong to the table
    // and live as long as it does.
    box->Cells = {&sessionCell, &dayCell};
    box->IsToday = day == H.Today;
    box->SetBoxColor(sessionCell.Color != clNone ? sessionCell.Color : H.Background);
    data.AddControl(QStringLiteral("chk"), box, H.P + 3);
    for (int i = 0; i < session->Urls.size(); ++i) {
        const QString& passage = session->Urls[i];
        const std::string link = PassageLink(*H.Plan, passage, session->Sid);
        // Add continues the line of the check box for the first passage; each further passage
        // starts a line of its own.
        if (i == 0)
            data.Add(PassageText(passage), H.T, link);
        else
            data.AddNL(PassageText(passage), H.T, H.P + 3, link);
    }
    data.AddNL(QString(), H.T + 4, H.P + 3);
}

// The row count includes the header row. The table is already in the document when it is returned,
// and the caller fills the cells through the reference.
TRVTableItem& TPageBuilder::ListTable(int rows, const QString& firstHeader) {
    auto table = std::make_unique<TRVTableItem>(rows, 2, Doc.Style());
    table->Options = rvtoEditing | rvtoColSizing | rvtoHideGridLines;
    table->BestWidth = -100;
    table->BorderWidth = 0;
    table->BorderColor = Grid;
    table->CellPadding = 0;
    table->CellHSpacing = table->CellVSpacing = 1;
    table->VRuleWidth = table->HRuleWidth = 1;
    table->VRuleColor = table->HRuleColor = Utils::SetColorLuminance(Grid, 200);
    EmptyCell(*table->Cells(0, 0)).AddNL(firstHeader, H.T + 3, H.P + 2);
    EmptyCell(*table->Cells(0, 1)).AddNL(GetMessageText("rc_rdpc_list_passages"), H.T + 3, H.P + 2);
    // The second column asks for the full width, so the first is left with about what its text
    // needs.
    for (int r = 0; r < rows; ++r)
        table->Cells(r, 1)->BestWidth = -100;
    TRVTableItem& result = *table;
    AddTable(std::move(table));
    return result;
}

void TPageBuilder::PassageCell(TRVTableCell& passageCell, TRVTableCell* dateCell,
                               const TReadingPlanSession& session, bool today) {
    TRVDocument& data = EmptyCell(passageCell);
    // This blank opens the paragraph and sets its style; the box, added with paragraph -1, and the
    // passages then continue on the same line.
    data.AddNL(QStringLiteral(" "), H.T + 4, H.P + 5);
    TDoneCheckbox* box = MakeBox(session);
    // Today's date cell is withheld from the box, so that a click does not wipe out the colour
    // marking today. ListMonth keeps to the same rule when it colours a finished session.
    box->Cells = {&passageCell, today ? nullptr : dateCell};
    box->IsToday = today;
    box->SetBoxColor(dateCell && dateCell->Color != clNone ? dateCell->Color : H.Background);
    data.AddControl(QStringLiteral("chk"), box, -1);
    data.Add(QStringLiteral(" "), H.T + 4);
    for (int i = 0; i < session.Urls.size(); ++i) {
        if (i > 0)
            data.Add(QStringLiteral("; "), H.T + 5);
        data.Add(PassageText(session.Urls[i]), H.T, PassageLink(*H.Plan, session.Urls[i], session.Sid));
    }
}

void TPageBuilder::ListMonth(int year, int month) {
    Title(year, month);
    const int days = QDate(year, month, 1).daysInMonth();
    TRVTableItem& table = ListTable(days + 1, GetMessageText("rc_rdpc_list_date"));
    const auto& names = ReadingPlanUtils::WeekdayNames();
    for (int d = 1; d <= days; ++d) {
        const QDate day(year, month, d);
        const bool today = day == H.Today;
        TRVTableCell& dateCell = *table.Cells(d, 0);
        TRVTableCell& passageCell = *table.Cells(d, 1);
        if (today)
            dateCell.Color = TodayList;
        // The column index counted from the first day of the week, matching the order of
        // WeekdayNames. With FirstDayOfWeek 6 (Sunday), a Sunday gives (7 - 1 - 6 + 7) % 7 = 0.
        const int weekday = (day.dayOfWeek() - 1 - GlobalUtils::FirstDayOfWeek() + 7) % 7;
        TRVDocument& dateData = EmptyCell(dateCell);
        dateData.AddNL(
            QStringLiteral("%1, %2").arg(names[size_t(weekday)],
                                         GlobalUtils::FormatDateLocale(DATE_SHORTDATE, FromQDate(day))),
            H.T + 4, H.P + 5);
        const TReadingPlanSession* session = H.SessionOf(day);
        if (!session) {
            dateCell.BackgroundImage = passageCell.BackgroundImage = ReadingPlanUtils::HatchTile();
        } else {
            if (session->Done) {
                passageCell.Color = Done;
                if (!today)
                    dateCell.Color = Done;
            }
            PassageCell(passageCell, &dateCell, *session, today);
        }
        if (today) {
            dateData.AddNamedCheckpoint(QStringLiteral("bkm-today"));
            dateData.Add(QStringLiteral(" "), H.T + 4);
        }
    }
}

void TPageBuilder::UndatedList() {
    // Sessions appear in the order they were loaded and are numbered from 1. Without sessions only
    // the header row is made.
    const int count = int(H.Sessions.size());
    TRVTableItem& table = ListTable(count + 1, GetMessageText("rc_rdpc_list_sessions"));
    for (int i = 0; i < count; ++i) {
        const TReadingPlanSession& session = H.Sessions[size_t(i)];
        TRVTableCell& first = *table.Cells(i + 1, 0);
        TRVTableCell& second = *table.Cells(i + 1, 1);
        EmptyCell(first).AddNL(
            GetMessageText("rc_rdpc_list_session").replace(QStringLiteral("%d"), QString::number(i + 1)),
            H.T + 4, H.P + 5);
        if (session.Done)
            first.Color = second.Color = Done;
        // No row here stands for a date, so today is false and a click recolours both cells.
        PassageCell(second, &first, session, false);
    }
}

} // namespace

// ---- The check box --------------------------------------------------------------------------------

TDoneCheckbox::TDoneCheckbox(bool checked, int sid, TReadingPlan* plan) : FSid(sid), FPlan(plan) {
    if (checked)
        TLabelCheckBox::SetChecked(true); // before OnClick: no click
    setCursor(Qt::PointingHandCursor);
    // Without this Qt would not paint the palette's window colour, and SetBoxColor would have no
    // visible effect.
    setAutoFillBackground(true);
    OnClick = [this](TLabelCheckBox&) { ClickDone(); };
}

void TDoneCheckbox::SetBoxColor(TColor color) {
    QPalette palette = this->palette();
    const QColor shown = ToQColor(color);
    // A colour that gives no valid QColor is shown as white.
    palette.setColor(QPalette::Window, shown.isValid() ? shown : QColor(Qt::white));
    setPalette(palette);
}

void TDoneCheckbox::ClickDone() {
    // Done wins over today, as it does when the calendar is built; unchecking today's box brings
    // the colour for today back.
    const TColor color = Checked() ? ReadingPlanColors::Done : IsToday ? ReadingPlanColors::Today : clNone;
    for (TRVTableCell* cell : Cells)
        if (cell)
            cell->Color = color;
    SetBoxColor(color != clNone ? color : Editor ? EditorBackground(*Editor) : clWindow);
    // A box without a plan only changes colour; nothing is stored, laid out again or sent.
    if (!FPlan)
        return;
    // The page follows the stored state; the record sent is valid during
    // the call only.
    TReadingPlanSession session;
    try {
        // The record is read again after storing, so the message carries what the plan now holds
        // rather than what the box shows.
        FPlan->SetSessionsStatus(FSid, Checked());
        session = FPlan->GetSession(FSid);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Reading plan: storing a session's state"));
    }
    // Recolouring rebuilds the view's layout; this box stays (it belongs to
    // the document).
    if (Editor)
        Editor->Reformat();
    // A record without an id is not announced.
    if (session.Sid != 0)
        SendMainMessage(WM_OV_READINGDONE, reinterpret_cast<intptr_t>(&session), 0);
}

// ---- The page -------------------------------------------------------------------------------------

namespace ReadingPlanUtils {

const std::array<QString, 7>& WeekdayNames() {
    static const std::array<QString, 7> names = [] {
        std::array<QString, 7> result;
        // 14 February 2011 was a Monday.
        for (int i = 0; i < 7; ++i)
            result[size_t(i)] = GlobalUtils::FormatDatePattern(
                QStringLiteral("ddd"), EncodeDate(2011, 2, 14 + (GlobalUtils::FirstDayOfWeek() + i) % 7));
        return result;
    }();
    return names;
}

const QImage& HatchTile() {
    static const QImage tile = [] {
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(ToQColor(Utils::SetColorLuminance(DayBar, 210)));
        // The diagonals are 8 pixels apart and the tile is 24 wide and high, a multiple of 8, so
        // the lines run on unbroken from one tile to the next.
        for (int i = 1; i <= 10; ++i)
            painter.drawLine(-1, 8 * i, 8 * i, -1);
        return image;
    }();
    return tile;
}

int MonthOffset(int year, int month) {
    // The number of places before the 1st in the first week. For a 1st on a Saturday it is (6 - 1
    // - 0 + 7) % 7 = 5 with weeks from Monday and 6 with weeks from Sunday. The + 7 keeps the
    // value from going negative.
    return (QDate(year, month, 1).dayOfWeek() - 1 - GlobalUtils::FirstDayOfWeek() + 7) % 7;
}

int LiveRenderHelpers() {
    // Goes up with each page rendered and down when its helper is released, so it shows whether
    // cleared pages really let go of their state.
    return TRenderingHelper::Live;
}

// The narrowest grid in which no weekday name, day number or passage word has to be broken. The
// text and paragraph offsets used here must match those TPageBuilder uses for the calendar.
int CalendarMinimumWidth(const TRVStyle& sheet, int firstText, int firstPara,
                         const TReadingPlanSessions& sessions) {
    const QFontMetrics links(RVQt::TextStyleFormat(sheet, firstText).font());
    const QFontMetrics names(RVQt::TextStyleFormat(sheet, firstText + 2).font());
    const QFontMetrics numbers(RVQt::TextStyleFormat(sheet, firstText + 3).font());
    int widest = std::max(numbers.horizontalAdvance(QStringLiteral("30")),
                          DoneBoxSize + links.horizontalAdvance(u' '));
    for (const QString& name : WeekdayNames())
        widest = std::max(widest, names.horizontalAdvance(name));
    for (const TReadingPlanSession& session : sessions)
        for (const QString& passage : session.Urls)
            for (const QString& word : PassageText(passage).split(u' ', Qt::SkipEmptyParts))
                widest = std::max(widest, links.horizontalAdvance(word));
    // The indents of the day numbers, the sessions and the weekday names.
    int indents = 0;
    for (int para = firstPara + 2; para <= firstPara + 4; ++para) {
        const TRVParaStyle& style = sheet.ParaStyle(para);
        // A negative first-line indent is counted as 0, since it does not narrow the lines after
        // the first.
        indents = std::max(indents, style.LeftIndent + std::max(style.FirstIndent, 0) + style.RightIndent);
    }
    // A pixel of cell spacing and one of rule beside each column, and some
    // room for rounding.
    constexpr int besideColumn = 2 + 4;
    // With a widest word of 60 and indents of 10 this gives 7 * (60 + 10 + 6) + 2 = 534 pixels.
    return 7 * (widest + indents + besideColumn) + 2;
}

int CalendarTableWidth(int textWidth, int minimumWidth) {
    // A view exactly as wide as the minimum still counts as wide enough and gets the percentage.
    return textWidth >= minimumWidth ? -100 : minimumWidth;
}

QString PassageText(const QString& dotted) {
    try {
        TBCVR range = DottedStrToBCVR(dotted.toStdString());
        // Collapsing comes before formatting so that a range covering whole chapters can be shown
        // by its chapters.
        CollapseBCVRToChapters(range);
        return GlobalUtils::BCVRToDisplayText(range, 3);
    } catch (const std::exception&) {
        return dotted; // a damaged passage shows as stored
    }
}

std::string PassageLink(const TReadingPlan& plan, const QString& passage, int sid) {
    const QString bible = plan.GetDefaultModuleId();
    return "ov://bible." + (bible.isEmpty() ? std::string("*") : std::string(bible.toUtf8())) +
           "?id=" + passage.toStdString() + "&popup=2&rpsid=" + std::to_string(sid);
}

void RenderPlan(TRichViewEditEx& editor, TReadingPlan& plan, bool asList) {
    TRVStyle& sheet = editor.Style();
    const TRVStyle& shared = dataMod().rvsReadingPlan;
    auto helper = std::make_shared<TRenderingHelper>();
    // The counts are taken before anything is added, so the shared style number i ends up at T + i
    // or P + i in this sheet.
    helper->T = sheet.TextStyleCount();
    helper->P = sheet.ParaStyleCount();
    // Copied by value, so that changing Standard does not touch the shared style sheet.
    for (TRVTextStyle style : shared.TextStyles()) {
        style.Standard = false;
        sheet.AddTextStyle(style);
    }
    for (TRVParaStyle style : shared.ParaStyles()) {
        style.Standard = false;
        sheet.AddParaStyle(style);
    }

    // Clearing lets the previous page's helper go first.
    editor.SetReadOnly(true);
    editor.Clear();
    helper->Editor = &editor;
    helper->Plan = &plan;
    helper->Background = EditorBackground(editor);
    // Read only after Clear, which has run the previous page's handler and put the original ones
    // back. Read earlier, these could be the old page's handlers, and the old painter points to a
    // helper that is gone.
    helper->PreviousAfterClear = editor.OnAfterClear();
    helper->PreviousPainter = editor.OnDrawParaBack();
    TRenderingHelper* raw = helper.get();
    // The painter holds a plain pointer; the after-clear handler below holds the owning one and
    // takes the painter off before letting go.
    editor.SetOnDrawParaBack(
        [raw](TRichView* sender, QPainter& painter, const TRVDocument& part, int itemNo, const QRect& rect,
              bool& doDefault) { raw->Paint(sender, painter, part, itemNo, rect, doDefault); });
    editor.SetOnAfterClear([helper](TRichView*) {
        // Puts back what the page replaced; the helper goes with the last
        // copy of this handler.
        TRichViewEditEx& owner = *helper->Editor;
        owner.SetOnDrawParaBack(helper->PreviousPainter);
        owner.SetOnAfterClear(helper->PreviousAfterClear);
    });

    // Fixed when the page is rendered; an open page does not move on at midnight.
    helper->Today = DateOf(ModuleClockNow());
    try {
        // When loading fails the error is logged and the list stays empty, so the page is built as
        // for a plan without dates.
        helper->Sessions = plan.LoadSessions(false);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Reading plan page: the sessions"));
    }
    for (size_t i = 0; i < helper->Sessions.size(); ++i) {
        const TReadingPlanSession& session = helper->Sessions[i];
        // A session with date 0 is undated. In a plan that also has dated sessions it gets no
        // place on the page, because only months are then built.
        if (session.Date == 0)
            continue;
        const QDate day = DateOf(session.Date);
        // emplace leaves an existing key alone, so the first of several sessions on one day is
        // kept.
        helper->DateIndex.emplace(day.toString(QStringLiteral("yyyyMMdd")), i);
        // The sessions need not be in date order; the first and last day are found by comparing
        // them all.
        if (!helper->First.isValid() || day < helper->First)
            helper->First = day;
        if (!helper->Last.isValid() || day > helper->Last)
            helper->Last = day;
    }

    if (!asList) {
        helper->CalendarMinimum = CalendarMinimumWidth(sheet, helper->T, helper->P, helper->Sessions);
        // Must come after the minimum is known and before the months are built, since each grid
        // takes CalendarWidth as it is made.
        helper->FitCalendars(false);
        helper->ResizeWatch = std::make_unique<TResizeWatch>(*helper);
        // Qt drops an event filter when its object is destroyed, so the watch needs no removal of
        // its own on clearing.
        editor.installEventFilter(helper->ResizeWatch.get());
    }

    TPageBuilder builder(*helper);
    TRVDocument& doc = editor.Document();
    if (helper->First.isValid()) {
        // Starting at the 1st makes the comparison cover the last month: from 20 March to 2 May
        // the loop gives 1 March, 1 April and 1 May. Months without sessions in between are shown
        // too.
        for (QDate month(helper->First.year(), helper->First.month(), 1); month <= helper->Last;
             month = month.addMonths(1))
            builder.Month(month.year(), month.month(), asList);
    } else if (asList) {
        builder.UndatedList();
    } else {
        doc.AddNL(GetMessageText("rc_rdpc_no_calendar"), helper->T + 4, 0);
    }
}

void UpdateSessionCheckbox(TRichView& editor, const TReadingPlanSession& session) {
    // The boxes sit in table cells, so the walk has to go into nested documents. Returning true
    // goes on to the next item; false ends the walk at the first box of the session.
    RvForEachItem(editor.Document(), 0, -1, true, [&session](TRVDocument& part, int itemNo) {
        if (part.GetItemStyle(itemNo) != rvsComponent)
            return true;
        const auto& item = static_cast<const TRVControlItem&>(part.GetItem(itemNo));
        // Other controls may stand in the document; the cast gives null for them and they are
        // passed over.
        auto* box = dynamic_cast<TDoneCheckbox*>(item.Control());
        if (!box || box->Sid() != session.Sid)
            return true;
        box->SetChecked(session.Done);
        return false;
    });
}

} // namespace ReadingPlanUtils
