// The daily-reading window and its rules, its options dialog, the
// devotional chooser and calendar, over plans and devotional books made by
// the tests and a clock they fix.

#include "foundation/ini/TTntMemIniFile.h"
#include "markup/links/MarkupModules.h"
#include "markup/links/StoreMarkupModules.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichView.h"
#include "shell/api/MainMessages.h"
#include "store/TModuleManager.h"
#include "studytools/readingplans/DailyReadingRules.h"
#include "studytools/readingplans/ReadingPlansSettings.h"
#include "studytools/readingplans/uFrmDROptions.h"
#include "studytools/readingplans/uFrmDailyReading.h"
#include "studytools/readingplans/uFrmDevCalendar.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/studytools_readingplans/ReadingPlanFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCharFormat>

namespace {

using namespace ReadingPlansSettings;

// Tables of cases erase this section before each row, so no key written for one row decides the
// next.
const QString Section = DailyReadingSection;

// Each test passes the same in-memory settings object to the rules, the page and the dialogs, so a
// key written by one is what the others read. The clock stands at nine in the morning of 10 March
// 2026 unless a test moves it.
class DailyReadingTest : public ReadingPlanFixture {
protected:
    void SetUp() override {
        ReadingPlanFixture::SetUp();
        SetNow(2026, 3, 10, 9);
        settings = std::make_unique<TTntMemIniFile>(QString());
    }
    void TearDown() override {
        settings.reset();
        ReadingPlanFixture::TearDown();
    }

    // "cal": a calendar plan with yesterday's session read and today's not
    // (two passages); "nocal": without calendar, its first session read;
    // devotional books "dev" (5 March in the morning, every 10th in the
    // evening) and "allday" (every 10th), a commentary with entries.
    void OpenStandard() {
        // The modules are made between StartPortable and OpenModuleManager, and the tests look up
        // a plan or module only after the manager is open.
        StartPortable();
        // Each inner list is one session of passages given as first and last verse. Verse 0 with
        // last 0 stands for the whole chapter, while the psalm runs from verse 1 to 6. The days
        // pair with the sessions in order, and the final {0} marks the session at index 0 as read.
        MakePlan(
            u"cal"_qs, u"Calendar plan"_qs,
            {{{MakeBCV(43, 1, 0), 0}}, {{MakeBCV(43, 2, 0), 0}, {MakeBCV(19, 23, 1), MakeBCV(19, 23, 6)}}},
            {Day(-1), Day(0)}, {0});
        MakePlan(u"nocal"_qs, u"Free plan"_qs, {{{MakeBCV(1, 1, 0), 0}}, {{MakeBCV(1, 2, 0), 0}}}, {}, {0});
        // A row holds topic id, month, day and half of the day. NULL as month means every month; 1
        // is the morning, 0 the evening, and NULL the whole day. Topic 1 is thus for the morning
        // of 10 March, topic 2 for the evening of the 10th of any month.
        MakeDevotional(u"dev"_qs, "(1,3,10,1),(2,NULL,10,0)");
        MakeDevotional(u"allday"_qs, "(1,NULL,10,NULL)");
        // It carries the same entry row as "allday", so only the module's kind can keep it from
        // being due.
        MakeModuleFile({.Name = u"notes"_qs,
                        .Kind = TModuleKind::Commentary,
                        .Comments = {{43, 3, 16, 16}},
                        .Sql = DevotionSql("(1,NULL,10,NULL)")});
        OpenModuleManager();
    }
    TModules Modules() const { return ModuleManager()->Modules(); }
    void Write(const Config::TString& setting, const QString& value) {
        Config::Write(*settings, setting, value);
    }
    // Gives the stored form of a moment today: Today(9) is "2026-03-10 09:00:00". Callers that
    // need a date alone keep the first ten characters.
    QString Today(int hour = 0) const {
        return DateOf(Now()).toString(u"yyyy-MM-dd"_qs) +
               QStringLiteral(" %1:00:00").arg(hour, 2, 10, QLatin1Char('0'));
    }

    std::unique_ptr<TTntMemIniFile> settings;
};

// Each row sets up all the inputs afresh and asks the startup rule once, so rows can be added or
// moved freely.
TEST_F(DailyReadingTest, StartupModes) {
    OpenStandard();
    TReadingPlan& cal = Plan(u"cal"_qs);
    // The read state belongs to the plan and not to the settings, so erasing the section doesn't
    // reset it; every row sets it through this id, to done or not done.
    const int todaySid = cal.GetTodaySessions().Sid;
    struct Case {
        const char* mode; // empty: not set
        bool todayDone, consider, lastDoneToday, displayedToday, devotional, expected;
    };
    // Mode 3 shows the window with everything read, and 4, 0 and 5 keep it shut with readings
    // open. Mode 1 looks only at the last date shown: row five stays shut despite an unread
    // session, row six opens though nothing is left. Mode 2 asks whether a reading remains.
    const Case cases[] = {
        {"3", true, false, true, true, false, true},
        {"4", false, true, false, false, true, false},
        {"0", false, true, false, false, true, false},
        {"5", false, true, false, false, true, false},
        {"1", false, true, false, true, false, false},
        {"1", true, false, true, false, false, true},
        {"", false, false, true, false, false, true}, // 2 by default: today's reading is open
        {"2", true, true, false, false, false, true}, // the plan without calendar counts
        {"2", true, false, false, false, false, false},
        {"2", true, true, true, false, false, false}, // read one more today already
        {"2", true, false, true, false, true, true},  // a devotional entry is due
    };
    for (const Case& c : cases) {
        settings->EraseSection(Section);
        // An empty mode leaves the key unset, which is how the default gets tested.
        if (*c.mode)
            Config::Write(*settings, kStartupMode, QString::fromLatin1(c.mode).toInt());
        cal.SetSessionsStatus(todaySid, c.todayDone);
        Config::Write(*settings, kConsiderPlanNoCalendar, c.consider);
        // With today's date the plan without calendar counts as done for the day, although its
        // second session is still unread.
        if (c.lastDoneToday)
            Write(kPlanLastDone.For(Plan(u"nocal"_qs).Id()), Today().left(10));
        // The other date is the day before the fixed clock, so mode 1 sees a window not yet shown
        // today.
        Write(kLastDisplayed, c.displayedToday ? Today().left(10) : u"2026-03-09"_qs);
        // "allday" has an entry on the 10th and the erased section holds no opening time, so
        // choosing this book is enough to make a reading due.
        Config::Write(*settings, kDevotionalRead.For(u"allday"_qs), c.devotional);
        EXPECT_EQ(DailyReading::ShouldShowAtStartup(Modules(), *settings, Now()), c.expected)
            << c.mode << c.todayDone << c.consider << c.lastDoneToday << c.displayedToday << c.devotional;
    }
}

// Checks both results of the rule: whether an entry is due, and which topic applies. The topic is
// reported even when it has been read already, and is 0 when there is no entry.
TEST_F(DailyReadingTest, DevotionalDue) {
    OpenStandard();
    struct Case {
        const char* module;
        int hour;
        const char* opened; // when the entry was last opened from the page, or empty
        bool due;
        int topic;
    };
    // The clock hour picks the half of the day: "dev" gives topic 1 at 9 and 11, topic 2 at 13 and
    // 20. An opening counts only for its own half, so one at 10:00 leaves the evening entry due at
    // 13:00, while one at 13:00 settles it for 20:00.
    const Case cases[] = {
        {"allday", 9, "", true, 1},
        {"allday", 15, "2026-03-10 10:00:00", false, 1}, // a whole-day entry: once a day
        {"allday", 9, "2026-03-09 10:00:00", true, 1},
        {"dev", 9, "", true, 1},                      // the morning entry of 10 March
        {"dev", 11, "2026-03-10 08:00:00", false, 1}, // read this morning
        {"dev", 13, "2026-03-10 10:00:00", true, 2},  // the evening entry is due again
        {"dev", 20, "2026-03-10 13:00:00", false, 2},
        {"notes", 9, "", false, 0}, // a commentary never
    };
    for (const Case& c : cases) {
        // The hour must be set before Now() is passed on below, since the rule gets the time as an
        // argument.
        SetNow(2026, 3, 10, c.hour);
        settings->EraseSection(Section);
        const QString id = QString::fromLatin1(c.module);
        if (*c.opened)
            Write(kDevotionalOpened.For(id), QString::fromLatin1(c.opened));
        // Starting from -1 tells a topic of 0 written by the rule from a variable left untouched.
        int topic = -1;
        EXPECT_EQ(DailyReading::DevotionalDue(*Module(id), *settings, Now(), topic), c.due)
            << c.module << c.hour;
        EXPECT_EQ(topic, c.topic) << c.module << c.hour;
    }
    // No entry on the 11th.
    SetNow(2026, 3, 11, 9);
    int topic = -1;
    EXPECT_FALSE(DailyReading::DevotionalDue(*Module(u"allday"_qs), *settings, Now(), topic));
    EXPECT_EQ(topic, 0);
}

TEST_F(DailyReadingTest, SectionsOrderAndUnreadOnly) {
    StartPortable();
    MakePlan(u"b"_qs, u"beta"_qs, {{{MakeBCV(43, 1, 0), 0}}}, {Day(0)}, {});
    // Yesterday's session stays unread here, which is what puts this plan behind its schedule;
    // "beta" has only today's.
    MakePlan(u"a"_qs, u"Alpha"_qs, {{{MakeBCV(43, 2, 0), 0}}, {{MakeBCV(43, 3, 0), 0}}}, {Day(-1), Day(0)},
             {});
    MakePlan(u"done"_qs, u"Done today"_qs, {{{MakeBCV(43, 4, 0), 0}}}, {Day(0)}, {0});
    // Its single session lies three days ahead, and as it has a calendar it belongs neither to
    // today's plans nor to those without one. The sizes checked below prove that it is left out.
    MakePlan(u"later"_qs, u"Later"_qs, {{{MakeBCV(43, 5, 0), 0}}}, {Day(3)}, {});
    MakePlan(u"free"_qs, u"Free"_qs, {{{MakeBCV(1, 1, 0), 0}}}, {}, {});
    MakeDevotional(u"dev"_qs, "(1,3,10,1)");
    OpenModuleManager();
    Config::Write(*settings, kDevotionalRead.For(u"dev"_qs), true);
    Write(kPlanLastDone.For(Plan(u"free"_qs).Id()), Today().left(10));
    // Opened at eight, and the clock says nine, so the morning entry counts as read.
    Write(kDevotionalOpened.For(u"dev"_qs), Today(8));

    using namespace DailyReading;
    TPageSections all = CollectSections(Modules(), *settings, false, Now());
    ASSERT_EQ(all.Today.size(), 3u);
    EXPECT_EQ(all.Today[0].Module, &Plan(u"a"_qs)); // by caption, case aside
    // A comparison by case would put "Done today" before "beta", since capitals sort first; this
    // order shows that case is ignored.
    EXPECT_EQ(all.Today[1].Module, &Plan(u"b"_qs));
    EXPECT_EQ(all.Today[2].Module, &Plan(u"done"_qs));
    EXPECT_TRUE(all.Today[0].BehindSchedule);
    EXPECT_FALSE(all.Today[1].BehindSchedule);
    EXPECT_TRUE(all.Today[2].Read);
    EXPECT_EQ(all.Today[0].Link, PlanLink(Plan(u"a"_qs).Id(), 1, Plan(u"a"_qs).GetTodaySessions().Sid));
    ASSERT_EQ(all.NoCalendar.size(), 1u);
    EXPECT_TRUE(all.NoCalendar[0].Read);
    // Both searches give the same position only if tid=2 is the first parameter of the link.
    EXPECT_EQ(all.NoCalendar[0].Link.find("?tid=2&"), all.NoCalendar[0].Link.find('?'));
    ASSERT_EQ(all.Devotionals.size(), 1u);
    EXPECT_TRUE(all.Devotionals[0].Read);
    EXPECT_EQ(all.Devotionals[0].Link, "ov://dev?tid=1&popup=2");

    // The same data with the unread-only argument on: what was read drops out of today's plans and
    // the devotionals, but not out of the plans without calendar.
    const TPageSections unread = CollectSections(Modules(), *settings, true, Now());
    EXPECT_EQ(unread.Today.size(), 2u);      // the done session left out
    EXPECT_EQ(unread.NoCalendar.size(), 1u); // kept whatever was read
    EXPECT_TRUE(unread.Devotionals.empty());

    // The window lists them; the warning picture stands before the plan
    // behind its schedule.
    TfrmDailyReading window(nullptr, settings.get());
    // The box is set before BuildPage so that the page is built with read sessions included.
    window.chkUnreadOnly->setChecked(false);
    window.BuildPage();
    const QString text = PageText(window.rvPage->Document());
    EXPECT_LT(text.indexOf(u"Alpha"_qs), text.indexOf(u"beta"_qs));
    EXPECT_TRUE(text.contains(u"Reading Plans for today."_qs));
    EXPECT_FALSE(text.contains(u"No readings scheduled for today."_qs));
    // Counts the items tagged as warnings. Only "Alpha" has a missed day, so exactly one is
    // expected among the listed plans.
    int warnings = 0;
    for (int i = 0; i < window.rvPage->Document().ItemCount(); ++i)
        warnings += window.rvPage->Document().GetItemTag(i) == "rdp.warn";
    EXPECT_EQ(warnings, 1);
}

// Hovers over the warning picture of a plan whose session of yesterday is unread, and checks when
// the shared popup opens and what it says.
TEST_F(DailyReadingTest, MissedDayWarningInTheSharedPopup) {
    StartPortable();
    MakePlan(u"late"_qs, u"Late"_qs, {{{MakeBCV(43, 1, 0), 0}}, {{MakeBCV(43, 2, 0), 0}}}, {Day(-1), Day(0)},
             {});
    OpenModuleManager();
    FakeHoverPopup popup;
    popup.showable = true;
    // The registered function returns the address of a local object, so it has to be withdrawn
    // before the test ends.
    RegisterHoverPopup([&popup] { return &popup; });
    TfrmDailyReading window(nullptr, settings.get());
    window.show();
    window.BuildPage();
    TRVDocument& page = window.rvPage->Document();
    int warning = -1;
    // Stops at the first warning item; -1 remains if the page has none, and the assertion below
    // then ends the test before the index is used.
    for (int i = 0; i < page.ItemCount() && warning < 0; ++i)
        if (page.GetItemTag(i) == "rdp.warn")
            warning = i;
    ASSERT_GE(warning, 0);
    const std::optional<QRect> rect = window.rvPage->GetItemRect(page, warning);
    ASSERT_TRUE(rect);
    // The item's rectangle is in document coordinates, while HoverAt takes a point of the view,
    // hence the conversion.
    const QPoint over = window.rvPage->DocumentToClient(rect->center());
    window.HoverAt(over + QPoint(0, 200)); // over nothing
    EXPECT_TRUE(popup.shownFor.empty());
    window.HoverAt(over);
    // A second hover over the same item must not open the popup again, so the count stays at one.
    window.HoverAt(over); // shown already
    ASSERT_EQ(popup.shownFor.size(), 1u);
    EXPECT_EQ(popup.shownFor[0], window.rvPage);
    EXPECT_TRUE(PageText(popup.reader->Document()).contains(u"you have missed at least one reading"_qs));
    ForgetHoverPopup(&popup);
    RegisterHoverPopup(nullptr);
}

// A plan that starts in three days is the only module, so each of the three sections is empty and
// must show its own message.
TEST_F(DailyReadingTest, EmptyPage) {
    StartPortable();
    MakePlan(u"later"_qs, u"Later"_qs, {{{MakeBCV(43, 5, 0), 0}}}, {Day(3)}, {});
    OpenModuleManager();
    TfrmDailyReading window(nullptr, settings.get());
    window.BuildPage();
    const QString text = PageText(window.rvPage->Document());
    EXPECT_TRUE(text.contains(u"No readings scheduled for today."_qs));
    EXPECT_TRUE(text.contains(u"No plans or remaining readings exist."_qs));
    EXPECT_TRUE(text.contains(u"No devotional readings remain for today."_qs));
}

TEST_F(DailyReadingTest, LinksGoByTheirParsedKind) {
    StartPortable();
    MakePlan(u"cal"_qs, u"Calendar plan"_qs, {{{MakeBCV(43, 2, 0), 0}}}, {Day(0)}, {});
    MakeDevotional(u"bible-notes"_qs, "(1,3,10,NULL)"); // "bible" in a module's id
    OpenModuleManager();
    TStoreMarkupModules markup; // links find the module manager's modules
    // The previous provider is kept and put back at the end, because this one is a local object.
    IMarkupModules* previousMarkup = SetMarkupModules(&markup);
    TfrmDailyReading window(nullptr, settings.get());
    std::vector<std::tuple<int, int, int>> verses; // first, last, sid (0: none)
    std::vector<std::pair<QString, int>> topics;
    // The session pointer may be null; it is recorded as 0 so that the test can tell a passage
    // opened without its plan.
    window.OnVerseClick = [&](int first, int last, const std::shared_ptr<TVolume>&,
                              const TReadingPlanSession* session) {
        verses.emplace_back(first, last, session ? session->Sid : 0);
    };
    window.OnTopicClick = [&](TModule* module, int topicId, const QString& anchor) {
        topics.emplace_back(module->Id(), topicId);
        EXPECT_EQ(anchor, u"bkm-today"_qs);
    };
    TReadingPlan& plan = Plan(u"cal"_qs);
    const int sid = plan.GetTodaySessions().Sid;
    const std::string link = DailyReading::PassageLink(plan, u"43.2.0"_qs, sid);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(link.rfind("ov://bible.*?id=43.2.0&popup=2&rpsid=", 0), 0u) << link;
    window.FollowLink(link);
    // A plan that is gone: the passage alone.
    std::string gone = link;
    // The 8 is the length of "rpmodid=": everything after it is replaced by the id of a plan that
    // doesn't exist. The session id stays in the link, yet without its plan the callback must get
    // no session.
    gone.replace(gone.find("rpmodid=") + 8, std::string::npos, "old");
    window.FollowLink(gone);
    ASSERT_EQ(verses.size(), 2u);
    // Verse 0 in 43.2.0 asks for the whole chapter, so the callback receives the range from verse
    // 1 to verse 25.
    EXPECT_EQ(verses[0],
              std::make_tuple(BCVToVerseIndex(MakeBCV(43, 2, 1)), BCVToVerseIndex(MakeBCV(43, 2, 25)), sid));
    EXPECT_EQ(std::get<2>(verses[1]), 0);

    window.FollowLink(DailyReading::DevotionalLink(u"bible-notes"_qs, 1));
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0], std::make_pair(u"bible-notes"_qs, 1));
    // Following a devotional link also stores the time of opening, here 2026-03-10 09:00:00, the
    // key from which DevotionalDue later decides that the entry was read.
    EXPECT_EQ(Config::Read(*settings, kDevotionalOpened.For(u"bible-notes"_qs)), Today(9));
    EXPECT_EQ(verses.size(), 2u);

    // The new-plan command goes to the main window.
    TMainMessageTable table;
    SetMainMessageTable(&table);
    int newPlan = 0;
    table.SetHandler(WM_OV_NEWREADINGPLAN, [&](const TMainMessageEvent&) -> intptr_t { return ++newPlan; });
    window.FollowLink("ov://[cmd]?cmd=newrdp");
    // Runs pending events first, so that a posted message reaches the handler before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(newPlan, 1);
    // The table is a local object, so it is withdrawn before it goes out of scope.
    SetMainMessageTable(nullptr);
    SetMarkupModules(previousMarkup);
}

TEST_F(DailyReadingTest, OptionsDialog) {
    // Neither 0 nor 5 has a radio button of its own, so the dialog opens with none chosen, and
    // confirming it that way stores mode 1.
    for (const char* mode : {"0", "5"}) {
        settings->EraseSection(Section);
        Config::Write(*settings, kStartupMode, QString::fromLatin1(mode).toInt());
        TfrmDROptions dialog(nullptr, settings.get());
        dialog.LoadSettings();
        for (QRadioButton* button : {dialog.rbOnceADay, dialog.rbScheduled, dialog.rbAlways, dialog.rbNever})
            EXPECT_FALSE(button->isChecked()) << mode;
        EXPECT_FALSE(dialog.chkConsiderNoCalendar->isEnabled());
        EXPECT_TRUE(dialog.chkConsiderNoCalendar->isChecked());
        dialog.chkConsiderNoCalendar->setChecked(false); // written in any mode
        dialog.chkOnTop->setChecked(true);
        dialog.cmdOK->click();
        // Read with a default of 0, so a key that was never written would fail the check.
        EXPECT_EQ(Config::Read(*settings, kStartupMode, 0), 1) << mode;
        EXPECT_FALSE(Config::Read(*settings, kConsiderPlanNoCalendar));
        EXPECT_TRUE(Config::Read(*settings, kOnTop));
    }
    // The settings still hold mode 1 from the loop's last pass; the check after Cancel relies on
    // it.
    TfrmDROptions dialog(nullptr, settings.get());
    dialog.LoadSettings();
    dialog.rbScheduled->click();
    EXPECT_TRUE(dialog.chkConsiderNoCalendar->isEnabled());
    dialog.rbNever->click();
    EXPECT_FALSE(dialog.chkConsiderNoCalendar->isEnabled());
    // "Never" is selected at this point, so a stored mode still at 1 shows that Cancel writes
    // nothing.
    dialog.cmdCancel->click();
    EXPECT_EQ(Config::Read(*settings, kStartupMode, 0), 1);
}

TEST_F(DailyReadingTest, ChooserWritesTheKeysThePageReads) {
    StartPortable();
    MakeDevotional(u"dev"_qs, "(1,3,10,1)");
    MakeDevotional(u"allday"_qs, "(1,NULL,10,NULL)");
    // A module without devotional entries, which the list must leave out: two rows are expected
    // from three modules.
    MakeModuleFile({.Name = u"plain"_qs});
    OpenModuleManager();
    Config::Write(*settings, kDevotionalRead.For(u"allday"_qs), true);
    TfrmChooseDevotionals chooser(nullptr, settings.get());
    chooser.FillList();
    ASSERT_EQ(chooser.lstDevotionals->count(), 2);
    // Looked up by text, so the test doesn't depend on the order of the list; value(0) gives null
    // when nothing matches.
    QListWidgetItem* allday = chooser.lstDevotionals->findItems(u"allday"_qs, Qt::MatchContains).value(0);
    ASSERT_NE(allday, nullptr);
    EXPECT_EQ(allday->checkState(), Qt::Checked);
    // Swaps the two ticks, so that OK has to write a true for one book and a false for the other.
    for (int i = 0; i < 2; ++i)
        chooser.lstDevotionals->item(i)->setCheckState(
            chooser.lstDevotionals->item(i) == allday ? Qt::Unchecked : Qt::Checked);
    chooser.cmdOK->click();
    EXPECT_TRUE(Config::Read(*settings, kDevotionalRead.For(u"dev"_qs)));
    // The default of true makes a missing key fail: unticking must store false and not merely
    // leave the key out.
    EXPECT_FALSE(Config::Read(*settings, kDevotionalRead.For(u"allday"_qs), true));
    const DailyReading::TPageSections sections =
        DailyReading::CollectSections(Modules(), *settings, false, Now());
    // Both books have an entry for this morning, so the choice alone decides that only "dev" is
    // listed.
    ASSERT_EQ(sections.Devotionals.size(), 1u);
    EXPECT_EQ(sections.Devotionals[0].Module->Id(), u"dev"_qs);
}

TEST_F(DailyReadingTest, CalendarMarksTheDaysOfEachMonthShown) {
    StartPortable();
    // Topic 1 falls on 29 February, topic 2 on the 31st of every month that has one, topic 3 on 5
    // April.
    MakeDevotional(u"dev"_qs, "(1,2,29,1),(2,NULL,31,NULL),(3,4,5,0)");
    OpenModuleManager();
    Module(u"dev"_qs)->LoadTopicList(0);
    TfrmDevCalendar calendar;
    calendar.SetDevotional(Module(u"dev"_qs));
    EXPECT_EQ(calendar.BoldDays(2024, 2), std::vector<int>{29});
    // In 2023 February has neither a 29th nor a 31st, so no day is marked; in the leap year 2024
    // the 29th was.
    EXPECT_TRUE(calendar.BoldDays(2023, 2).empty());
    EXPECT_TRUE(calendar.BoldDays(2024, 4) == std::vector<int>({5}));
    EXPECT_EQ(calendar.BoldDays(2024, 5), std::vector<int>{31});
    calendar.calendar->setCurrentPage(2024, 2);
    EXPECT_EQ(calendar.calendar->dateTextFormat(QDate(2024, 2, 29)).fontWeight(), QFont::Bold);
    calendar.calendar->setCurrentPage(2024, 4);
    EXPECT_EQ(calendar.calendar->dateTextFormat(QDate(2024, 4, 5)).fontWeight(), QFont::Bold);
    // The call without a date returns all formats set so far; the marks of February must be gone
    // once April is shown.
    EXPECT_FALSE(calendar.calendar->dateTextFormat().contains(QDate(2024, 2, 29)));
    QDate clicked;
    calendar.OnDateClick = [&](const QDate& date) { clicked = date; };
    // Raises the calendar widget's own signal in place of a mouse click, to check that the date is
    // passed on to OnDateClick.
    Q_EMIT calendar.calendar->clicked(QDate(2024, 4, 5));
    EXPECT_EQ(clicked, QDate(2024, 4, 5));
}

} // namespace
