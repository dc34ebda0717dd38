// The calendar and list pages of a reading plan in an editor, their done
// boxes, and the statistics and actions frame.

#include "studytools/readingplans/ReadingPlanPage.h"

#include "foundation/system/MessageBoxService.h"
#include "foundation/text/VersionsDates.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/document/uDataMod.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/MainMessages.h"
#include "store/TModuleManager.h"
#include "studytools/readingplans/uFmReadingPlanProperties.h"
#include "studytools/readingplans/uFrmDailyReading.h"
#include "tests/studytools_readingplans/ReadingPlanFixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

namespace {

using namespace ReadingPlanColors;

// Puts a plan on a hidden editor through RenderPlan and then reads the page back from the
// document: done boxes, month tables, link tags and cell colours. Clicks on the boxes are followed
// through to the plan in the store and to the main window's message table, which the fixture
// replaces with its own.
class ReadingPlanPageTest : public ReadingPlanFixture {
protected:
    void SetUp() override {
        ReadingPlanFixture::SetUp();
        // Today's colour, the bkm-today checkpoint and the dates from Day all hang on this clock,
        // so it is set before a test makes its plan. The real date then has no say in the results.
        SetNow(2026, 2, 10, 9);
        editor = std::make_unique<TRichViewEditEx>();
        editor->resize(800, 600);
        SetMainMessageTable(&table);
        // The message carries the address of a session in WParam. The id and state are copied out
        // at once, so the log needs nothing of that object after the handler returns.
        table.SetHandler(WM_OV_READINGDONE, [this](const TMainMessageEvent& m) -> intptr_t {
            const auto& session = *reinterpret_cast<const TReadingPlanSession*>(m.WParam());
            sent.emplace_back(session.Sid, session.Done);
            return 0;
        });
    }
    void TearDown() override {
        // The handler captures this fixture and the table is one of its members, so the global
        // pointer is withdrawn first. The editor with its boxes goes next, before the base class
        // takes its own setup down.
        SetMainMessageTable(nullptr);
        editor.reset();
        ReadingPlanFixture::TearDown();
    }

    // The done boxes of the page in document order.
    std::vector<TDoneCheckbox*> Boxes() {
        std::vector<TDoneCheckbox*> boxes;
        // The boxes sit inside table cells, so going over the top-level items alone would not find
        // them.
        RvForEachItem(editor->Document(), 0, -1, true, [&boxes](TRVDocument& part, int itemNo) {
            // The item style is tested first because the static_cast holds only for items that
            // carry a control. The dynamic_cast then drops controls of other kinds.
            if (part.GetItemStyle(itemNo) == rvsComponent)
                if (auto* box = dynamic_cast<TDoneCheckbox*>(
                        static_cast<const TRVControlItem&>(part.GetItem(itemNo)).Control()))
                    boxes.push_back(box);
            return true;
        });
        return boxes;
    }
    // Searches the page afresh on each call. A box belongs to one rendering, so tests fetch it
    // again after RenderPlan instead of keeping the old pointer.
    TDoneCheckbox* BoxOf(int sid) {
        for (TDoneCheckbox* box : Boxes())
            if (box->Sid() == sid)
                return box;
        // A null result means the session has no box on the page. Tests that use the result
        // directly count on the session having been drawn.
        return nullptr;
    }
    // The month tables of the page (the calendar grids or the day lists).
    std::vector<TRVTableItem*> Tables() {
        std::vector<TRVTableItem*> tables;
        // Looks at top-level items only, so a table within a cell would not be counted as a month.
        for (int i = 0; i < editor->Document().ItemCount(); ++i)
            if (TRVTableItem* t = editor->Document().GetTable(i))
                tables.push_back(t);
        return tables;
    }
    // The links (tags) of a part in order.
    static std::vector<std::string> Links(const TRVDocument& part) {
        std::vector<std::string> links;
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // items of this part alone are read, without going into tables.
        for (int i = 0; i < part.ItemCount(); ++i)
            if (part.GetItemTag(i).rfind("ov://", 0) == 0)
                links.push_back(part.GetItemTag(i));
        return links;
    }

    std::unique_ptr<TRichViewEditEx> editor;
    TMainMessageTable table;
    // Session id and new state of each reading-done message, in the order they came. A missing,
    // doubled or misplaced message shows up when the whole list is compared.
    std::vector<std::pair<int, bool>> sent;
};

// The sessions fall in December, January and February, one in each. The clock's day, 10 February,
// has no session of its own, yet bkm-today must still be found in both views.
TEST_F(ReadingPlanPageTest, MonthsAcrossAYearEndWithTheirCheckpoints) {
    StartPortable();
    MakePlan(u"p"_qs, u"Plan"_qs,
             {{{MakeBCV(43, 1, 0), 0}}, {{MakeBCV(43, 2, 0), 0}}, {{MakeBCV(43, 3, 0), 0}}},
             {EncodeDate(2025, 12, 30), EncodeDate(2026, 1, 15), EncodeDate(2026, 2, 2)}, {});
    OpenModuleManager();
    for (bool asList : {false, true}) {
        ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), asList);
        TRVDocument* part = nullptr;
        int item = 0;
        for (const char* name : {"bkm-2025-12", "bkm-2026-01", "bkm-2026-02", "bkm-today"})
            EXPECT_TRUE(editor->FindCheckpoint(QString::fromLatin1(name), part, item)) << name << asList;
        // No session lies in March, so the page has to end with February.
        EXPECT_FALSE(editor->FindCheckpoint(u"bkm-2026-03"_qs, part, item));
        EXPECT_EQ(Tables().size(), 3u);
        EXPECT_EQ(Boxes().size(), 3u);
    }
    // A list month has a row per day after its header.
    EXPECT_EQ(Tables()[0]->RowCount(), 32);
    // The loop ended with the list view, so that is the page measured here: 28 days and a header
    // give 29 rows, as December's 31 days gave 32.
    EXPECT_EQ(Tables()[2]->RowCount(), 29);
}

// One session in each month of 2026 brings out twelve grids, so the layout is tried with months of
// different lengths and first weekdays.
TEST_F(ReadingPlanPageTest, CalendarGridsAndHatchedDays) {
    StartPortable();
    std::vector<TBCVRs> sessions;
    std::vector<TDateTime> dates;
    for (int month = 1; month <= 12; ++month) {
        sessions.push_back({{MakeBCV(43, month, 0), 0}});
        dates.push_back(EncodeDate(2026, month, 1));
    }
    MakePlan(u"p"_qs, u"Plan"_qs, sessions, dates, {});
    OpenModuleManager();
    ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), false);
    const std::vector<TRVTableItem*> grids = Tables();
    ASSERT_EQ(grids.size(), 12u);
    bool sawMonthOnFirstWeekday = false;
    for (int month = 1; month <= 12; ++month) {
        const TRVTableItem& grid = *grids[size_t(month - 1)];
        const int offset = ReadingPlanUtils::MonthOffset(2026, month);
        const int days = QDate(2026, month, 1).daysInMonth();
        // Adding 6 before the whole-number division rounds up to full weeks. A month of 31 days
        // with offset 5 gives 42 / 7 = 6 weeks, and one of 28 days with offset 0 gives 34 / 7 = 4.
        const int weeks = (days + offset + 6) / 7;
        // One row more than the weeks, for the weekday header. It is an ASSERT because the cells
        // are indexed by these rows below.
        ASSERT_EQ(grid.RowCount(), weeks + 1) << month;
        for (int place = 0; place < weeks * 7; ++place) {
            // Turns a place in the grid into a day of the month. With offset 6, places 0 to 5 give
            // -5 to 0, which are outside the month, and place 6 gives day 1.
            const int d = place - offset + 1;
            // Checks both directions at once: a place outside the month must have the hatch
            // picture and a place inside must not. The row is place / 7 + 1 because row 0 is the
            // header.
            EXPECT_EQ(!grid.Cells(place / 7 + 1, place % 7)->BackgroundImage.isNull(), d < 1 || d > days)
                << month << " " << place;
        }
        // With offset 0 the first cell under the header is already day 1. A blank week put before
        // such a month would show here as a hatched cell.
        if (offset == 0) {
            sawMonthOnFirstWeekday = true;
            EXPECT_TRUE(grid.Cells(1, 0)->BackgroundImage.isNull());
        }
    }
    EXPECT_TRUE(sawMonthOnFirstWeekday); // some month of a year begins on any weekday
    // February 2026 begins on a Sunday.
    EXPECT_EQ(ReadingPlanUtils::MonthOffset(2026, 2), (6 - GlobalUtils::FirstDayOfWeek() + 7) % 7);
    EXPECT_EQ(ReadingPlanUtils::HatchTile().size(), QSize(24, 24));
}

// A view narrower than the grid's widest words keeps the grid at that width
// (it scrolls sideways) instead of breaking numbers and passages apart, and
// the grid follows the view's width when it is resized.
TEST_F(ReadingPlanPageTest, NarrowViewKeepsCalendarReadable) {
    StartPortable();
    // The first session supplies a long passage that must not be broken, and the second adds
    // another month, so that two grids can be compared.
    MakePlan(u"p"_qs, u"Plan"_qs,
             {{{MakeBCV(19, 119, 105), MakeBCV(19, 119, 112)}}, {{MakeBCV(43, 1, 0), 0}}},
             {EncodeDate(2026, 2, 10), EncodeDate(2026, 3, 2)}, {});
    OpenModuleManager();
    // Measured with the font of the reading plan's own text style, so the bound holds whatever
    // font the machine supplies.
    const QFontMetrics links(RVQt::TextStyleFormat(dataMod().rvsReadingPlan, 0).font());
    const int widestWord = links.horizontalAdvance(u"119:105-112"_qs);
    const auto widths = [this] {
        std::vector<int> result;
        for (const TRVTableItem* grid : Tables())
            result.push_back(grid->BestWidth);
        return result;
    };
    // Qt puts off resize events for a hidden widget, so the editor has to be visible for the
    // resizes below to reach it.
    editor->show();
    ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), false);
    editor->Format();
    // A negative BestWidth is a percentage: -100 asks for the full width of the view. A positive
    // one, as in the narrow case, is a width in pixels.
    EXPECT_EQ(widths(), (std::vector<int>{-100, -100}));

    editor->resize(150, 600);
    QApplication::processEvents();
    const std::vector<int> narrow = widths();
    ASSERT_EQ(narrow.size(), 2u);
    // Only February holds the long passage, yet both months must get the same width, so the grids
    // stay aligned below each other.
    EXPECT_EQ(narrow[0], narrow[1]);
    // Seven columns, each with room for the widest word, and something over for the space around
    // it.
    EXPECT_GT(narrow[0], 7 * widestWord);

    editor->resize(800, 600);
    QApplication::processEvents();
    // The pixel width must not stick: once there is room again, the grids go back to the
    // percentage.
    EXPECT_EQ(widths(), (std::vector<int>{-100, -100}));

    // Drawn narrow from the start; the list view is never held wider.
    editor->resize(150, 600);
    ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), false);
    EXPECT_EQ(widths(), narrow);
    ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), true);
    for (const int width : widths())
        EXPECT_EQ(width, -100);
}

TEST_F(ReadingPlanPageTest, ThreePassagesInBothViewsLinkedToAnyBible) {
    StartPortable();
    MakePlan(u"p"_qs, u"Plan"_qs,
             {{{MakeBCV(43, 1, 0), 0}, {MakeBCV(19, 23, 1), MakeBCV(19, 23, 6)}, {MakeBCV(20, 3, 0), 0}},
              {{MakeBCV(43, 2, 0), 0}}},
             {Day(0), Day(1)}, {});
    OpenModuleManager();
    // Taken from the store, not from the page, so that a box found under this id shows that the
    // page and the plan agree on today's session.
    const int sid = Plan(u"p"_qs).GetTodaySessions().Sid;

    ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), false);
    TRVDocument* part = nullptr;
    int item = 0;
    ASSERT_TRUE(editor->FindCheckpoint(u"bkm-today"_qs, part, item));
    TDoneCheckbox* box = BoxOf(sid);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsToday);
    // Cells[0] is the cell with the passages. In the calendar Cells[1] is a second cell, coloured
    // along with it.
    TRVTableCell& sessionCell = *box->Cells[0];
    EXPECT_EQ(sessionCell.Color, Today);
    EXPECT_EQ(box->Cells[1]->Color, Today);
    const TRVDocument& cell = sessionCell.Data();
    const std::vector<std::string> links = Links(cell);
    ASSERT_EQ(links.size(), 3u);
    // Without a default Bible the module part of the link is an asterisk. Verse 0 stands for the
    // whole chapter, and rpsid carries the session the link belongs to.
    EXPECT_EQ(links[0], "ov://bible.*?id=43.1.0&popup=2&rpsid=" + std::to_string(sid));
    EXPECT_EQ(links[1].rfind("ov://bible.*?id=19.23.1-19.23.6&", 0), 0u);
    // The first beside the box, each other on a line of its own.
    int paragraphs = 0;
    // Adds up booleans: of three links the first shares the box's line and the other two start
    // paragraphs, which gives 2.
    for (int i = 0; i < cell.ItemCount(); ++i)
        if (cell.GetItemTag(i).rfind("ov://", 0) == 0)
            paragraphs += cell.IsParaStart(i);
    EXPECT_EQ(paragraphs, 2);

    ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), true);
    // The second rendering replaced the page and its boxes, so the box is looked up again.
    box = BoxOf(sid);
    ASSERT_NE(box, nullptr);
    const TRVDocument& row = box->Cells[0]->Data();
    EXPECT_EQ(Links(row).size(), 3u);
    int separators = 0;
    for (int i = 0; i < row.ItemCount(); ++i) {
        separators += row.GetItemText(i) == u"; "_qs;
        // Item 0 is left out because the first item of a cell necessarily starts a paragraph.
        if (i > 0) {
            EXPECT_FALSE(row.IsParaStart(i)) << i; // one line
        }
    }
    // Three passages on one line need two separators, with none before the first or after the
    // last.
    EXPECT_EQ(separators, 2);
    EXPECT_EQ(box->Cells[1], nullptr); // today's date cell is not recoloured
}

// Yesterday's session starts as read and today's as unread. Each is clicked twice per view, so the
// plan is back in its starting state when the second view is drawn and both passes can expect the
// same four messages.
TEST_F(ReadingPlanPageTest, ClickStoresTheStateAndTellsTheMainWindow) {
    StartPortable();
    MakePlan(u"p"_qs, u"Plan"_qs, {{{MakeBCV(43, 1, 0), 0}}, {{MakeBCV(43, 2, 0), 0}}}, {Day(-1), Day(0)},
             {0}, u"kjv"_qs);
    OpenModuleManager();
    TReadingPlan& plan = Plan(u"p"_qs);
    const TReadingPlanSessions sessions = plan.LoadSessions(true);
    // The plan was scheduled in date order, so the first session is yesterday's.
    const int yesterday = sessions[0].Sid, today = sessions[1].Sid;

    for (bool asList : {false, true}) {
        sent.clear();
        ReadingPlanUtils::RenderPlan(*editor, plan, asList);
        EXPECT_EQ(Links(BoxOf(today)->Cells[0]->Data())[0].rfind("ov://bible.kjv?id=", 0), 0u);
        // Ticking today's reading.
        TDoneCheckbox* box = BoxOf(today);
        ASSERT_FALSE(box->Checked());
        box->Click();
        EXPECT_TRUE(plan.GetSession(today).Done);
        EXPECT_EQ(box->Cells[0]->Color, Done);
        // Unticking it: today's colour again.
        box->Click();
        EXPECT_FALSE(plan.GetSession(today).Done);
        EXPECT_EQ(box->Cells[0]->Color, Today);
        // In the list view the second cell of today's box is null, so its colour can be read in
        // the calendar only.
        if (!asList) {
            EXPECT_EQ(box->Cells[1]->Color, Today);
        }
        // Another day's reading loses its colour.
        box = BoxOf(yesterday);
        ASSERT_TRUE(box->Checked());
        EXPECT_EQ(box->Cells[0]->Color, Done);
        box->Click();
        // Unlike today, another day has no colour of its own to fall back on, so unticking leaves
        // clNone in both cells.
        EXPECT_EQ(box->Cells[0]->Color, clNone);
        EXPECT_EQ(box->Cells[1]->Color, clNone);
        box->Click();
        EXPECT_EQ(sent, (std::vector<std::pair<int, bool>>{
                            {today, true}, {today, false}, {yesterday, false}, {yesterday, true}}));
    }

    // Another place changed a session: the page follows, once.
    sent.clear();
    // The change goes to the store directly, as another window would make it. The box follows only
    // through UpdateSessionCheckbox, and the two steps together may send one message, not two.
    plan.SetSessionsStatus(today, true);
    ReadingPlanUtils::UpdateSessionCheckbox(*editor, plan.GetSession(today));
    EXPECT_TRUE(BoxOf(today)->Checked());
    EXPECT_EQ(sent, (std::vector<std::pair<int, bool>>{{today, true}}));
    TReadingPlanSession absent;
    // No box on the page has this id, so the call must neither send a message nor touch the boxes
    // that are there.
    absent.Sid = 9999;
    absent.Done = false;
    ReadingPlanUtils::UpdateSessionCheckbox(*editor, absent);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(BoxOf(today)->Checked());
}

// A rendering puts its own paragraph painter in front of the editor's. Drawing twice must not
// stack two of them, and clearing the page must bring the first one back.
TEST_F(ReadingPlanPageTest, RenderingAgainKeepsOnePainterAndAClearRestoresTheSheetsOwn) {
    StartPortable();
    MakePlan(u"p"_qs, u"Plan"_qs, {{{MakeBCV(43, 1, 0), 0}}}, {Day(0)}, {});
    OpenModuleManager();
    int own = 0;
    // Set before the first rendering, so this is the handler the page has to pass other paragraphs
    // to and later restore.
    editor->SetOnDrawParaBack(
        [&own](TRichView*, QPainter&, const TRVDocument&, int, const QRect&, bool&) { ++own; });
    const int textStyles = editor->Style().TextStyleCount();
    ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), false);
    ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), false);
    EXPECT_EQ(ReadingPlanUtils::LiveRenderHelpers(), 1);
    EXPECT_EQ(editor->Style().TextStyleCount(), textStyles + 12); // one copy of the six per render
    editor->Format();
    editor->show();
    editor->grab();    // paints through the page's painter
    EXPECT_GT(own, 0); // the page's painter hands other paragraphs on
    editor->Clear();
    EXPECT_EQ(ReadingPlanUtils::LiveRenderHelpers(), 0);
    ASSERT_TRUE(editor->OnDrawParaBack());
    // Painting has already raised the count. Starting from zero, the direct call below must give
    // exactly 1, which shows that the restored handler is this one.
    own = 0;
    // QPainter needs a device to paint on; a single pixel is enough because the handler only
    // counts.
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    bool doDefault = true;
    editor->OnDrawParaBack()(editor.get(), painter, editor->Document(), 0, QRect(), doDefault);
    EXPECT_EQ(own, 1);
}

// The same undated plan gives only a notice and no boxes in the calendar, while the list still
// draws both sessions. Index 1, the one marked as read, appears as "Session 2" because the
// numbering starts at 1.
TEST_F(ReadingPlanPageTest, WithoutDatesTheCalendarSaysSoAndTheListNumbersSessions) {
    StartPortable();
    MakePlan(u"p"_qs, u"Plan"_qs, {{{MakeBCV(43, 1, 0), 0}}, {{MakeBCV(43, 2, 0), 0}}}, {}, {1});
    OpenModuleManager();
    ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), false);
    EXPECT_TRUE(PageText(editor->Document()).contains(u"No Calendar days found in Reading Plan"_qs));
    EXPECT_TRUE(Boxes().empty());
    ReadingPlanUtils::RenderPlan(*editor, Plan(u"p"_qs), true);
    const QString text = PageText(editor->Document());
    EXPECT_TRUE(text.contains(u"Session 2"_qs));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(Boxes()[1]->Checked());
    EXPECT_EQ(Boxes()[1]->Cells[0]->Color, Done);
    // Here the second cell exists and takes the done colour too, unlike the second cell of today's
    // row in a dated list.
    EXPECT_EQ(Boxes()[1]->Cells[1]->Color, Done);
}

// ---- Statistics and actions ---------------------------------------------------------------------

class ReadingPlanPropertiesTest : public ReadingPlanPageTest {};

// Counts message 1275 where the forms get it.
class TPlanChangedCounter : public QWidget {
public:
    int Count = 0;

protected:
    bool event(QEvent* e) override {
        // The message arrives as a Qt event whose type is worked out from the message number. It
        // is counted and still handed to QWidget, so the normal handling goes on.
        if (e->type() == MainMessageEventType(WM_OV_READINGPLANCHANGED))
            ++Count;
        return QWidget::event(e);
    }
};

// The plan mixes a whole chapter, a range of two chapters, a whole psalm given by its verses and
// part of a chapter. The last one is unread, so the completed figures differ from the totals.
TEST_F(ReadingPlanPropertiesTest, FiguresOfFourSessionsWithThreeDone) {
    StartPortable();
    MakePlan(u"p"_qs, u"Plan"_qs,
             {{{MakeBCV(43, 1, 0), 0}},
              {{MakeBCV(43, 2, 0), MakeBCV(43, 3, 0)}},
              {{MakeBCV(19, 23, 1), MakeBCV(19, 23, 6)}},
              {{MakeBCV(43, 4, 1), MakeBCV(43, 4, 10)}}},
             {}, {0, 1, 2});
    OpenModuleManager();
    const TReadingPlanStats stats = ComputeReadingPlanStats(Plan(u"p"_qs).LoadSessions(true));
    EXPECT_EQ(stats.Sessions, 4);
    EXPECT_EQ(stats.Completed, 3);
    // 1 + 2 + 1 + 1: the ten verses of John 4 count as a chapter although the chapter is longer.
    // Without that unread session 4 remain.
    EXPECT_EQ(stats.TotalChapters, 5);
    EXPECT_EQ(stats.CompletedChapters, 4);
    // John 1, 2 and 3 have 51, 25 and 36 verses and Psalm 23 has 6, which makes 118 read. The ten
    // unread verses bring the total to 128.
    EXPECT_EQ(stats.CompletedVerses, 51 + 25 + 36 + 6);
    EXPECT_EQ(stats.TotalVerses, 51 + 25 + 36 + 6 + 10);
    EXPECT_FALSE(stats.HasDates());
    const std::string html = ReadingPlanStatsHtml(stats, 0);
    EXPECT_NE(html.find("<font color=green>3</font> of 4"), std::string::npos) << html;
    EXPECT_NE(html.find("(~32/day)"), std::string::npos) << html; // 128 / 4
    EXPECT_NE(html.find("<b>3</b> sessions, 75.0%"), std::string::npos);
    EXPECT_NE(html.find("<b>1</b> sessions, 25.0%"), std::string::npos);
    // A start date of 0 means there is none, so the line is left out.
    EXPECT_EQ(html.find("Start on"), std::string::npos);
    EXPECT_NE(ReadingPlanStatsHtml(stats, EncodeDate(2026, 1, 5)).find("Start on"), std::string::npos);
    // A start date alone does not bring a finish line when the sessions themselves have no dates.
    EXPECT_EQ(ReadingPlanStatsHtml(stats, EncodeDate(2026, 1, 5)).find("Finish on"), std::string::npos);

    TfmReadingPlanProperties frame;
    frame.SetPlan(&Plan(u"p"_qs));
    EXPECT_FALSE(frame.cmdCatchUp->isEnabled()); // no dates
    EXPECT_EQ(frame.chtProgress->Completed(), 3);
    EXPECT_EQ(frame.chtProgress->Remaining(), 1);
}

// One session is read and two are overdue, so catching up has something to move. The message count
// tells the two buttons apart: both change the plan, but only catching up is announced.
TEST_F(ReadingPlanPropertiesTest, CatchUpTellsTheFormsRestartDoesNot) {
    StartPortable();
    MakePlan(u"p"_qs, u"Plan"_qs,
             {{{MakeBCV(43, 1, 0), 0}}, {{MakeBCV(43, 2, 0), 0}}, {{MakeBCV(43, 3, 0), 0}}},
             {Day(-3), Day(-2), Day(-1)}, {0});
    OpenModuleManager();
    TReadingPlan& plan = Plan(u"p"_qs);
    // All seven weekdays are allowed, so the moved reading can land on today whatever weekday that
    // is.
    plan.SetDaysOfWeek("1234567");
    // Has no parent and is not shown, yet it must get the message. It exists before the clicks so
    // that none is missed.
    TPlanChangedCounter form;
    TfmReadingPlanProperties frame;
    frame.SetPlan(&plan);
    ASSERT_TRUE(frame.cmdCatchUp->isEnabled());

    // The reply the next message box will give. Refusing must leave both the dates and the count
    // as they were.
    answer = IDNO;
    frame.cmdCatchUp->click();
    EXPECT_EQ(form.Count, 0);
    EXPECT_EQ(plan.LoadSessions(true)[1].Date, Day(-2));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Are you sure you want to update your reading plan?"_qs);
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit does not move the dates.
    EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);

    answer = IDYES;
    frame.cmdCatchUp->click();
    EXPECT_EQ(form.Count, 1);
    EXPECT_EQ(plan.LoadSessions(true)[1].Date, Day(0)); // the first unread moved on to today
    frame.cmdRestart->click();
    EXPECT_EQ(form.Count, 1);
    // The session was made as read, so finding it unread proves that the restart ran, although the
    // count did not move.
    EXPECT_FALSE(plan.LoadSessions(true)[0].Done);
}

} // namespace
