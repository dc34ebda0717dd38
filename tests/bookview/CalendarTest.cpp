// The book view's devotional readings: the calendar's day, "Today's
// Reading" by the module clock's half of the day, the follow setting, and a
// reading plan's today page.

#include "bookview/BookViewSettings.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookView.h"
#include "foundation/base/ovDateTime.h"
#include "markup/render/TopicRenderer.h"
#include "platform/docking/FormPopup.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/ShellServices.h"
#include "store/ModuleClock.h"
#include "tests/bookview/BookViewFixture.h"
#include "tests/support/RecordedBoxes.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Study tools that make a plain calendar and remember its click handler.
class CalendarStudyTools final : public IStudyTools {
public:
    void CreateClipboardMonitor(QWidget*) override {}
    void StartSpellChecker() override {}
    void WaitForSpellDictionaries() override {}
    QWidget* MakeDevotionalCalendar(QWidget* parent, TModule* module,
                                    std::function<void(const QDate& date)> onDateClick) override {
        Module = module;
        OnDateClick = std::move(onDateClick);
        return new QCalendarWidget(parent);
    }
    // Both are kept from the latest request for a calendar. A test calls OnDateClick in place of a
    // click on a day, which works only after the view has asked for the calendar, since calling an
    // empty std::function throws.
    TModule* Module = nullptr;
    std::function<void(const QDate& date)> OnDateClick;
};

class CalendarTest : public BookViewFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        // 1 March: a morning (1) and an evening (0) reading; 2 March: a
        // morning one only; 3 March: one for the whole day.
        OpenModules({
            {.Name = u"dev"_qs,
             .Abbreviation = u"Dev"_qs,
             .Subjects = {"Mar 1 am", "Mar 1 pm", "Mar 2 am", "Mar 3"},
             .Sql = "create table devotion(topic_id integer, monthOfYear integer, dayOfMonth integer, "
                    "morningOrEvening integer);"
                    "insert into devotion values(1, 3, 1, 1); insert into devotion values(2, 3, 1, 0);"
                    "insert into devotion values(3, 3, 2, 1); insert into devotion values(4, 3, 3, null);"},
            {.Name = u"plan"_qs,
             .Kind = TModuleKind::ReadingPlan,
             .Abbreviation = u"Plan"_qs,
             .Config = {{"id", "plan"}},
             .Sql = "insert into sessions(sid, itemorder, URL) values(7, 1, '43.3.16');"
                    "insert into calendar(sid, wdate) values(7, '2026-03-04');"},
            {.Name = u"dct"_qs, .Abbreviation = u"Plain"_qs, .Subjects = {"Other"}},
        });
        dev = Module(u"dev"_qs);
        plan = Module(u"plan"_qs);
        ASSERT_TRUE(dev && plan);
        // The tools and the clock are replaced before the view is built, so it never meets the
        // previous ones. The clock reads "now" at each call, and a test moves the time just by
        // assigning to it.
        previousTools = SetStudyTools(&tools);
        previousClock = SetModuleClock([this] { return now; });
        view = std::make_unique<TFmBookView>();
        view->resize(900, 500);
        auto layout = std::make_unique<TTabsLayout>();
        // Each module gets a visible tab at the top level, with its name as both the tab's id and
        // its caption.
        for (const char* id : {"dev", "plan", "dct"})
            layout->Add(TTabsLayout::NewItem(QLatin1String(id), QString(), true, QLatin1String(id),
                                             Module(QLatin1String(id))));
        view->SetTabsLayout(std::move(layout));
        view->show();
    }
    // The view goes first, while the clock and tools it may use are still in place. Both refer to
    // this fixture, so the previous ones must be back before it is destroyed.
    void TearDown() override {
        view.reset();
        SetModuleClock(previousClock);
        SetStudyTools(previousTools);
        BookViewFixture::TearDown();
    }
    // A TDateTime holds days, with the time of day as the fraction, so date and time are simply
    // added: At(3, 2, 15) is 2 March 2026 at 15:00.
    static TDateTime At(int month, int day, int hour) {
        return EncodeDate(2026, month, day) + EncodeTime(hour, 0, 0, 0);
    }
    // The module menu of the module's tab opens (and closes again).
    void RightClickTab(TModule* module) {
        for (const TFmBookView::TTabItem* item : view->ListTabItems(true))
            if (item->Module == module) {
                // The mouse handler prepares the menu for this tab's module. The actions keep
                // their state after the menu closes, so a test can check or trigger them
                // afterwards.
                ASSERT_TRUE(view->tlbxModulesMouseDown(item->Action, QPoint(10, 10)));
                view->popupModule->close();
                return;
            }
        FAIL() << "no tab";
    }

    CalendarStudyTools tools;
    IStudyTools* previousTools = nullptr;
    TModuleClock previousClock;
    TDateTime now = 0;
    TModule* dev = nullptr;
    TModule* plan = nullptr;
    std::unique_ptr<TFmBookView> view;
};

TEST_F(CalendarTest, ADayPickedInTheCalendar) {
    ASSERT_TRUE(view->SelectTab(dev));
    EXPECT_TRUE(view->cmdCalendar->isVisible());
    now = At(3, 2, 15);
    view->cmdCalendarClick();
    ASSERT_EQ(tools.Module, dev);
    EXPECT_TRUE(view->popupCalendar->IsPoppedUp());
    // The popup must not cut off the calendar, so it has to be at least as wide as its form asks
    // for.
    EXPECT_TRUE(view->popupCalendar->size().width() >= view->popupCalendar->PopupForm()->sizeHint().width());

    // A day with only a morning reading opens it in the afternoon too.
    tools.OnDateClick(QDate(2026, 3, 2));
    EXPECT_FALSE(view->popupCalendar->IsPoppedUp());
    EXPECT_EQ(view->CurrentTopicId(), 3);
    // Of two readings the one of the present half of the day.
    tools.OnDateClick(QDate(2026, 3, 1));
    // 1 March has topic 1 for the morning and topic 2 for the evening. The clock stands at 15:00
    // on 2 March, so only its hour counts here, not its date, and topic 2 opens.
    EXPECT_EQ(view->CurrentTopicId(), 2);

    RecordedBoxes boxes;
    // 5 March has no row in the devotion table: the user gets a message and the view stays on
    // topic 2.
    tools.OnDateClick(QDate(2026, 3, 5));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Texts[0], QStringLiteral("No devotional reading exists for Mar 5.\rDates with devotional "
                                             "readings are shown with bold numbers."));
    EXPECT_EQ(view->CurrentTopicId(), 2);

    ASSERT_TRUE(view->SelectTab(Module(u"dct"_qs)));
    // The button belongs to modules with devotional readings, and this plain dictionary has no
    // devotion table.
    EXPECT_FALSE(view->cmdCalendar->isVisible());
}

TEST_F(CalendarTest, TodaysReadingByTheHalfOfTheDay) {
    // On 2 March at 15:00 the command is disabled, although the calendar opens that same morning
    // reading in the afternoon. The reading of 3 March has null for its half of the day and so is
    // offered even at 23:00.
    const struct {
        TDateTime Now;
        bool Enabled;
        int Topic;
    } cases[] = {{At(3, 1, 9), true, 1},
                 {At(3, 1, 15), true, 2},
                 {At(3, 2, 9), true, 3},
                 {At(3, 2, 15), false, 0},
                 {At(3, 3, 23), true, 4}};
    for (const auto& c : cases) {
        now = c.Now;
        // Each round starts on another module, so the command has to switch to the devotional as
        // well as find its topic.
        ASSERT_TRUE(view->SelectTab(Module(u"dct"_qs)));
        RightClickTab(dev);
        EXPECT_TRUE(view->cmdTodayReadings->isVisible());
        EXPECT_TRUE(view->cmdDevotionalChoose->isVisible());
        EXPECT_EQ(view->cmdTodayReadings->isEnabled(), c.Enabled) << c.Now;
        if (!c.Enabled)
            continue;
        view->cmdTodayReadings->trigger();
        EXPECT_EQ(view->CurrentModule(), dev);
        EXPECT_EQ(view->CurrentTopicId(), c.Topic) << c.Now;
    }
}

TEST_F(CalendarTest, FollowSettingPerModuleAndItemsHiddenElsewhere) {
    RightClickTab(dev);
    EXPECT_FALSE(view->cmdDevotionalChoose->isChecked());
    view->cmdDevotionalChoose->trigger();
    EXPECT_TRUE(Config::Read(BookViewSettings::kFollowDevotions.For(u"dev"_qs)));
    // The menu is opened again so that the check mark is read from a freshly prepared one.
    RightClickTab(dev);
    EXPECT_TRUE(view->cmdDevotionalChoose->isChecked());

    RightClickTab(Module(u"dct"_qs));
    EXPECT_FALSE(view->cmdDevotionalChoose->isVisible());
    EXPECT_FALSE(view->cmdTodayReadings->isVisible());
    RightClickTab(plan);
    EXPECT_FALSE(view->cmdDevotionalChoose->isVisible());
    // The clock is still at 0 in this test, so only the command's visibility is checked, not
    // whether there is a reading for the day.
    EXPECT_TRUE(view->cmdTodayReadings->isVisible());
}

TEST_F(CalendarTest, TodaysReadingOnAPlanShownAtItsPageOnlyScrolls) {
    int rendered = 0;
    const auto previous = RvBookUtil::SetPlanTopicRenderer([&](TModule&, int topicId, TRichView& target) {
        ++rendered;
        TRVDocument& doc = target.Document();
        doc.Clear();
        for (int i = 0; i < 200; ++i) {
            if (i == 150)
                doc.AddNamedCheckpoint(QStringLiteral("bkm-today"));
            doc.AddNL(QStringLiteral("Page %1 line %2").arg(topicId).arg(i), 0, 0);
        }
        target.Format();
        return true;
    });
    // 4 March is the only day in the plan's calendar table.
    now = At(3, 4, 9);
    ASSERT_TRUE(view->SelectTab(plan));
    ASSERT_TRUE(view->DisplayTopic(1, plan, 0));
    // The count is taken after the page is first shown, and the view is then scrolled to the top.
    // An unchanged count and a scroll position above 0 together prove that the command only
    // scrolled.
    const int before = rendered;
    view->reader->ScrollTo(0);
    RightClickTab(plan);
    ASSERT_TRUE(view->cmdTodayReadings->isEnabled());
    view->cmdTodayReadings->trigger();
    EXPECT_EQ(rendered, before) << "shown again";
    EXPECT_GT(view->reader->ScrollY(), 0);

    // From another module the plan's page is shown at today.
    ASSERT_TRUE(view->SelectTab(dev));
    RightClickTab(plan);
    view->cmdTodayReadings->trigger();
    EXPECT_EQ(view->CurrentModule(), plan);
    EXPECT_EQ(view->CurrentTopicId(), 1);
    EXPECT_GT(rendered, before);
    // The renderer captures a local variable by reference, so it must be replaced before the test
    // returns.
    RvBookUtil::SetPlanTopicRenderer(previous);

    // Without a session today the command is disabled.
    now = At(3, 5, 9);
    RightClickTab(plan);
    EXPECT_FALSE(view->cmdTodayReadings->isEnabled());
}

} // namespace
