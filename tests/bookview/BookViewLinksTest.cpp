// The book view's links, history, hover pop-ups, zoom, keys and panning,
// over a reader whose items the tests add.

#include "bibleview/TVerseSelectEdit.h"
#include "bookview/BookViewSettings.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookView.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/ui/MousePan.h"
#include "foundation/ui/WebLinks.h"
#include "markup/links/StoreMarkupModules.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/api/ShellServices.h"
#include "store/TCommentary.h"
#include "store/TReadingPlan.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/bookview/BookViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Records the verse detection the view asks for.
class RecordingStudyTools final : public IStudyTools {
public:
    void CreateClipboardMonitor(QWidget*) override {}
    void StartSpellChecker() override {}
    void WaitForSpellDictionaries() override {}
    // Stores the request instead of marking anything, so a test can tell from an empty list that
    // Ctrl+D asked for no detection.
    void DetectVerseRefsInEditor(TRichViewEdit&, int book, int chapter) override {
        detections.push_back({book, chapter});
    }
    // Off unless a test sets the flag, so the other tests build the reader's menu without a spell
    // checker.
    bool SpellCheckerReady() override { return spelling; }
    // "Helo" is the one word that counts as misspelled; the language of the second argument plays
    // no part.
    bool CheckWord(const QString& word, const QString&) override { return word != u"Helo"_qs; }
    // The answer is the same for any word. The menu test relies on the order: "Hello" becomes
    // suggestion 0 and "Help" suggestion 1.
    QStringList SpellingSuggestions(const QString&, const QString&) override { return {u"Hello"_qs, u"Help"_qs}; }
    // Book and chapter of each request, in the order they came.
    std::vector<std::pair<int, int>> detections;
    bool spelling = false;
};

// Builds the SQL that gives a topic 200 short paragraphs, far more than a view 500 pixels high can
// show, so that the tests can scroll it. The text goes into the RTF and the SQL literal as it
// stands, so it must hold no quote, brace or backslash.
std::string LongContent(int id, const char* text) {
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += std::string(text) + " line " + std::to_string(i) + "\\par ";
    return "insert or replace into content(topic_id, data) values(" + std::to_string(id) + ", '{\\rtf1 " + body +
           "}');";
}

// Sets up a view with five tabs and replaces what it would reach outside itself (the main window's
// events, the URL opener, the study tools) with recorders. A test adds link items to the shown
// page, acts on them through the view and then reads what was recorded. The globals replaced in
// SetUp are put back in TearDown.
class BookViewLinksTest : public BookViewFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        // The tests count on these details: the subjects of "dct" are topics 1 to 3 and topic 2 is
        // the long one; the comment of "cmt" on John 3:16 is its topic 1; "mine" belongs to the
        // user, while "cmt" does not; and the plan has a session with the id 7.
        OpenModules({
            {.Name = u"dct"_qs, .Abbreviation = u"Nave"_qs, .Subjects = {"Alpha", "Beta", "Gamma"},
             .Sql = LongContent(2, "Beta")},
            {.Name = u"far"_qs, .Abbreviation = u"Far"_qs, .Subjects = {"Elsewhere"}},
            {.Name = u"quiet"_qs, .Abbreviation = u"Quiet"_qs, .Subjects = {"Hushed"},
             .Config = {{"show.book.popups", "0"}}},
            {.Name = u"cmt"_qs, .Kind = TModuleKind::Commentary, .Abbreviation = u"Notes"_qs,
             .Comments = {{43, 3, 16, 16}}, .Config = {{"user", "0"}}, .Sql = LongContent(1, "God so loved")},
            {.Name = u"mine"_qs, .Kind = TModuleKind::Commentary, .Abbreviation = u"Mine"_qs,
             .Comments = {{43, 3, 0, 0}}, .Config = {{"user", "1"}}},
            {.Name = u"plan"_qs, .Kind = TModuleKind::ReadingPlan, .Abbreviation = u"Plan"_qs, .Config = {{"id", "plan"}},
             .Sql = "insert into sessions(sid, itemorder, URL) values(7, 1, '43.3.16');"},
        });
        view = std::make_unique<TFmBookView>();
        // The size is fixed before the view is shown, as the scrolling tests need topics that are
        // taller than the reader.
        view->resize(900, 500);
        // Every module but "far" has a tab.
        auto layout = std::make_unique<TTabsLayout>();
        for (const char* id : {"dct", "quiet", "cmt", "mine", "plan"})
            layout->Add(TTabsLayout::NewItem(QLatin1String(id), QString(), true, QLatin1String(id), M(id)));
        // The view takes over the layout, so nothing here may use it afterwards.
        view->SetTabsLayout(std::move(layout));
        view->show();
        TBookViewEvents& events = view->Events();
        // A session is passed only for links of a reading plan; a null pointer is recorded as 0.
        // Both lists grow by one in each call, so the same index in them means the same call.
        events.OnShowVerses = [this](IBookView*, const TVsRefArray& refs, const TReadingPlanSession* session,
                                     const TVolumePtr&) {
            shown.push_back(refs);
            sessions.push_back(session ? session->Sid : 0);
        };
        // Called for a topic whose module has no tab in this view. The topic arrives as text, so
        // topic 1 is compared as "1".
        events.OnOpenTopicElsewhere = [this](IBookView*, TModule* module, const QString& topic, const QString&) {
            elsewhere.push_back({module, topic});
        };
        events.OnCommentaryEntryChanged = [this](IBookView*, TModule*, const TBCVR& range) {
            changedComments.push_back(range);
        };
        opened.clear();
        // Records the address and reports success, so no browser or mail program starts during the
        // tests. The opener it replaces is kept for TearDown.
        previousOpener = GlobalUtils::SetUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // Both setters return the object they replace. TearDown must hand it back, since the new
        // ones are members of this fixture and do not outlive the test.
        previousTools = SetStudyTools(&tools);
        previousModules = SetMarkupModules(&markupModules);
    }
    // The globals go back first, then the view is destroyed, and the base fixture cleans up last:
    // the view was built on that fixture's modules, so it must be gone before them.
    void TearDown() override {
        SetMarkupModules(previousModules);
        SetStudyTools(previousTools);
        GlobalUtils::SetUrlOpener(previousOpener);
        view.reset();
        BookViewFixture::TearDown();
    }

    static TModule* M(const char* id) { return Module(QLatin1String(id)); }
    TRVDocument& Page() const { return view->Editor()->Document(); }

    // A link item at the end of the reader's text, on a line of its own.
    int AddLink(const QString& text, const std::string& target) {
        // The link needs a text style with Jump set. The first one in the page's style table is
        // used; where there is none, one is made, so the helper also works on a page without
        // links.
        TRVDocument& page = Page();
        int style = 0;
        while (style < page.Style().TextStyleCount() && !page.Style().TextStyle(style).Jump)
            ++style;
        if (style == page.Style().TextStyleCount()) {
            // A copy of style 0 goes to the end of the table. The search has stopped at the old
            // count, which is exactly the index of the new style: with three styles and no jump
            // among them, style is 3 and stays valid.
            TRVTextStyle link = page.Style().TextStyle(0);
            link.Jump = true;
            page.Style().TextStyles().push_back(link);
        }
        // The target travels with the item as its tag; the view reads it from there when it
        // handles the link. The index returned is good until the page is cleared or another topic
        // is shown.
        const int item = page.AddNL(text, style, 0, target);
        // The page is laid out again so that the new item has a place; PointOf and the scroll
        // positions depend on it.
        view->Editor()->Format();
        return item;
    }
    // A point inside the item, in the reader's client coordinates.
    QPoint PointOf(int item) const {
        // An item without a rectangle gives the point (0, 0), so a test then fails in its
        // expectations and not by reading an empty optional.
        const std::optional<QRect> rect = view->Editor()->GetItemRect(Page(), item);
        return rect ? view->Editor()->DocumentToClient(rect->center()) : QPoint();
    }
    // The first verse index of the given call, or 0 when there was no such call or its list was
    // empty. A missing call thus fails the comparison and does not read past the end.
    int ShownFirstVerse(size_t call = 0) const {
        return shown.size() > call && !shown[call].empty() ? shown[call].front().VerseIndex : 0;
    }

    std::unique_ptr<TFmBookView> view;
    // SetStudyTools keeps the address of this member, so it must stay registered no longer than
    // the fixture lives.
    RecordingStudyTools tools;
    IStudyTools* previousTools = nullptr;
    // The links find the modules of the module manager.
    TStoreMarkupModules markupModules;
    IMarkupModules* previousModules = nullptr;
    GlobalUtils::TUrlOpener previousOpener;
    // The addresses the view wanted opened, as text.
    QStringList opened;
    // One list of verses for each call of OnShowVerses; its size tells how often the view asked.
    std::vector<TVsRefArray> shown;
    // The session ids that go with the lists in shown, 0 for a call without a session.
    std::vector<int> sessions;
    std::vector<std::pair<TModule*, QString>> elsewhere;
    std::vector<TBCVR> changedComments;
};

// ---- Links ------------------------------------------------------------------------------------

TEST_F(BookViewLinksTest, AnAnchorJumpsAfterAHistoryEntryEvenWhenItIsMissing) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    TRVDocument& page = Page();
    // The filler pushes the checkpoint below the visible part; otherwise the jump would have
    // nothing to scroll and ScrollY would stay 0.
    for (int i = 0; i < 150; ++i)
        page.AddNL(QStringLiteral("filler %1").arg(i), 0, 0);
    // Added just before "The end", so the name marks that line's place.
    page.AddNamedCheckpoint(QStringLiteral("end"));
    page.AddNL(QStringLiteral("The end"), 0, 0);
    const int found = AddLink(QStringLiteral("to the end"), "#end");
    const int missing = AddLink(QStringLiteral("nowhere"), "#nowhere");
    // Back to the top after the last layout, so that a position above 0 can only come from the
    // jump.
    view->Editor()->ScrollTo(0);
    const int entries = view->History().Count();

    EXPECT_TRUE(view->HandleLink(page, found));
    EXPECT_GT(view->Editor()->ScrollY(), 0);
    EXPECT_EQ(view->History().Count(), entries + 1);

    EXPECT_FALSE(view->HandleLink(page, missing));
    // The missing anchor is reported as not handled, yet the entry is made: one for the jump that
    // worked and one for this, two in all.
    EXPECT_EQ(view->History().Count(), entries + 2);
    // Going back returns to the place before the jump.
    view->GoBack();
    EXPECT_EQ(view->CurrentTopicId(), 1);
}

TEST_F(BookViewLinksTest, ModuleLinksShowTheTopicHereOrElsewhere) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    // The module is the one already shown, so the link changes the topic and keeps the tab.
    const int here = AddLink(QStringLiteral("Beta"), "ov://dct.dct?tid=2");
    EXPECT_TRUE(view->HandleLink(Page(), here));
    EXPECT_EQ(view->CurrentModule(), M("dct"));
    EXPECT_EQ(view->CurrentTopicId(), 2);
    const int entries = view->History().Count();

    // Another module with a tab here: its tab, without an entry for the
    // switch, and the topic, with one.
    AddLink(QStringLiteral("Commentary"), "ov://cmt.cmt?tid=1");
    // AddLink appends at the end, so the last item is the link just added. The index is worked out
    // afresh each time, because the page changes with the topic and older indexes no longer fit.
    EXPECT_TRUE(view->HandleLink(Page(), Page().ItemCount() - 1));
    EXPECT_EQ(view->CurrentModule(), M("cmt"));
    EXPECT_EQ(view->CurrentTopicId(), 1);
    EXPECT_EQ(view->History().Count(), entries + 1);

    // No tab here: the main window shows it; this view stays.
    AddLink(QStringLiteral("Far away"), "ov://dct.far?tid=1");
    EXPECT_TRUE(view->HandleLink(Page(), Page().ItemCount() - 1));
    // Exactly one request goes out, and the view's own tab and history stay as they were: the
    // count is still the one reached by the commentary link.
    ASSERT_EQ(elsewhere.size(), 1u);
    EXPECT_EQ(elsewhere[0].first, M("far"));
    EXPECT_EQ(elsewhere[0].second, u"1"_qs);
    EXPECT_EQ(view->CurrentModule(), M("cmt"));
    EXPECT_EQ(view->History().Count(), entries + 1);

    // A module that does not exist is not handled.
    AddLink(QStringLiteral("Broken"), "ov://dct.nosuchmodule?tid=1");
    EXPECT_FALSE(view->HandleLink(Page(), Page().ItemCount() - 1));
}

TEST_F(BookViewLinksTest, BibleLinksShowTheirVerses) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    // The target gives book, chapter and verse: 43.3.16 is John 3:16, the same verse as John316.
    AddLink(QStringLiteral("John 3:16"), "ov://bible.*?43.3.16");
    ASSERT_TRUE(view->HandleLink(Page(), Page().ItemCount() - 1));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].size(), 1u);
    EXPECT_EQ(ShownFirstVerse(), BCVToVerseIndex(John316.First));
    // The current module is no reading plan, so no session comes with the verses.
    EXPECT_EQ(sessions[0], 0);

    // A whole chapter: its first verse to its last.
    AddLink(QStringLiteral("John 3"), "ov://bible.*?43.3.0");
    // Verse 0 stands for the whole chapter. John 3 has 36 verses, so the list must begin at 3:1
    // and end at 3:36.
    ASSERT_TRUE(view->HandleLink(Page(), Page().ItemCount() - 1));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].front().VerseIndex, BCVToVerseIndex(MakeBCV(43, 3, 1)));
    EXPECT_EQ(shown[1].back().VerseIndex, BCVToVerseIndex(MakeBCV(43, 3, 36)));
}

TEST_F(BookViewLinksTest, ABibleLinkOfAReadingPlanPassesItsSession) {
    ASSERT_TRUE(view->SelectTab(M("plan")));
    ASSERT_EQ(view->CurrentModule(), M("plan"));
    // The same verse in the form with named parameters. The value of rpsid is the sid of the row
    // put into the plan's sessions table by SetUp.
    AddLink(QStringLiteral("John 3:16"), "ov://bible.*?id=43.3.16&popup=2&rpsid=7");
    ASSERT_TRUE(view->HandleLink(Page(), Page().ItemCount() - 1));
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0], 7);
    EXPECT_EQ(ShownFirstVerse(), BCVToVerseIndex(John316.First));

    // Outside a plan the session id is not looked up.
    ASSERT_TRUE(view->SelectTab(M("dct")));
    AddLink(QStringLiteral("John 3:16"), "ov://bible.*?id=43.3.16&popup=2&rpsid=7");
    ASSERT_TRUE(view->HandleLink(Page(), Page().ItemCount() - 1));
    // The very same link gives 0 here, so it is the current module and not the link alone that
    // decides about the session.
    EXPECT_EQ(sessions.back(), 0);
}

TEST_F(BookViewLinksTest, CommandLinksOfThePages) {
    ASSERT_TRUE(view->SelectTab(M("mine")));
    // The request to pick a topic lists the topics.
    AddLink(QStringLiteral("List"), "ov://[cmd]?cmd=ListTopics");
    // Some text is put in first; only then does the empty box afterwards show that the command
    // cleared it.
    view->edtTopics->setText(u"typed"_qs);
    EXPECT_TRUE(view->HandleLink(Page(), Page().ItemCount() - 1));
    EXPECT_TRUE(view->edtTopics->text().isEmpty());
    EXPECT_TRUE(view->TopicsPopupVisible());
    // The list is closed again so that it does not stay open over the steps that follow.
    view->ShowTopicsPopup(false);

    // A comment for a verse without one is made and shown.
    const TBCVR john317{MakeBCV(43, 3, 17), 0};
    AddLink(QStringLiteral("Add"), "ov://[cmd]?t=43.3.17&cmd=AddNewComment");
    EXPECT_TRUE(view->HandleLink(Page(), Page().ItemCount() - 1));
    TBCVR found;
    // The module itself is asked, as this shows that the comment was stored and not just
    // displayed. A topic of 0 would mean that there is no comment for the verse.
    const int topic = M("mine")->CommentExists(john317, found);
    EXPECT_NE(topic, 0);
    ASSERT_EQ(changedComments.size(), 1u);
    EXPECT_TRUE(SameBCVR(changedComments[0], john317));
    EXPECT_EQ(view->CurrentTopicId(), topic);

    // An unknown command is handled and does nothing.
    AddLink(QStringLiteral("?"), "ov://[cmd]?cmd=Unknown");
    EXPECT_TRUE(view->HandleLink(Page(), Page().ItemCount() - 1));
    EXPECT_EQ(view->CurrentTopicId(), topic);
}

TEST_F(BookViewLinksTest, AClickTriesTheVisibleTextAndOpensOnlyWebAddresses) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    // An invalid target, a verse reference shown.
    const int reference = AddLink(QStringLiteral("Jn 3:16"), "ov://dct.nosuchmodule?tid=1");
    // The target names a module that does not exist, so handling it fails and the visible text is
    // read as a reference instead. "Jn 3:16" gives one call with John 3:16.
    view->ReaderLinkClick(Page(), reference);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(ShownFirstVerse(), BCVToVerseIndex(John316.First));

    // The first two targets are a web and a mail address and are passed to the opener as they are.
    // The others are paths, a file address, a script and a bare file name, and must reach it in no
    // form.
    const struct {
        std::string Target;
        QString Text;
        QString Opened; // empty: nothing is opened
    } cases[] = {
        {"https://example.org/page", u"a page"_qs, u"https://example.org/page"_qs},
        {"mailto:someone@example.org", u"mail"_qs, u"mailto:someone@example.org"_qs},
        {"/usr/bin/xterm", u"terminal"_qs, {}},
        {"setup.desktop", u"install"_qs, {}},
        {"file:///etc/passwd", u"file"_qs, {}},
        {"javascript:alert(1)", u"script"_qs, {}},
        // The visible text is never opened.
        {"notes.txt", u"https://example.org"_qs, {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        view->ReaderLinkClick(Page(), AddLink(c.Text, c.Target));
        EXPECT_EQ(opened, c.Opened.isEmpty() ? QStringList() : QStringList{c.Opened}) << c.Target;
    }
    // Still the one call from "Jn 3:16": none of the texts in the table was taken for a verse
    // reference.
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(BookViewLinksTest, AClickOnALinkActsOnce) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    view->Editor()->ScrollTo(0);
    // With the page emptied the link is its first item and lies within the visible part, where the
    // mouse can reach it.
    Page().Clear();
    const int item = AddLink(QStringLiteral("John 3:16"), "ov://bible.*?43.3.16");
    // Lets pending events run first, so that the click meets a reader that is up to date.
    QApplication::processEvents();
    // A full press and release through the viewport, not a direct call of ReaderLinkClick: this is
    // the path on which one click could be handled twice, and a second call would make the count
    // 2.
    QTest::mouseClick(view->Editor()->viewport(), Qt::LeftButton, {}, PointOf(item));
    EXPECT_EQ(shown.size(), 1u);
}

// ---- History ----------------------------------------------------------------------------------

TEST_F(BookViewLinksTest, HistoryGoesBackToTheTabTopicAndPlace) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(2, M("dct"), 0));
    view->Editor()->ScrollTo(300);
    // Read back and not taken as 300, since the reader may settle on another position than the one
    // asked for.
    const int place = view->Editor()->ScrollY();
    ASSERT_GT(place, 0);
    ASSERT_TRUE(view->SelectTab(M("cmt")));
    // The commentary moves to its comment on the verse, topic 1, which gives the history a place
    // to return to with the next button.
    view->SyncToVerse(BCVToVerseIndex(John316.First));
    ASSERT_EQ(view->CurrentTopicId(), 1);
    EXPECT_TRUE(view->cmdHistoryPrev->isEnabled());
    EXPECT_FALSE(view->cmdHistoryNext->isEnabled());

    view->cmdHistoryPrev->trigger();
    EXPECT_EQ(view->CurrentModule(), M("dct"));
    EXPECT_EQ(view->CurrentTopicId(), 2);
    // The position was reached by scrolling after the topic was shown, so it must have been saved
    // when the view left the tab.
    EXPECT_EQ(view->Editor()->ScrollY(), place);
    EXPECT_TRUE(view->CurrentTabItem()->isChecked());
    EXPECT_TRUE(view->cmdHistoryNext->isEnabled());

    view->cmdHistoryNext->trigger();
    EXPECT_EQ(view->CurrentModule(), M("cmt"));
    EXPECT_EQ(view->CurrentTopicId(), 1);
}

TEST_F(BookViewLinksTest, GoingBackFromTheNewestKeepsItsPlace) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    ASSERT_TRUE(view->DisplayTopic(2, M("dct"), 0));
    // The newest entry was made when the topic was shown, before this scrolling. Going back has to
    // store the present position in it, or going forward would return to the top.
    view->Editor()->ScrollTo(250);
    const int place = view->Editor()->ScrollY();
    ASSERT_GT(place, 0);
    view->GoBack();
    EXPECT_EQ(view->CurrentTopicId(), 1);
    view->GoForward();
    EXPECT_EQ(view->CurrentTopicId(), 2);
    EXPECT_EQ(view->Editor()->ScrollY(), place);

    // A visit after going back truncates.
    view->GoBack();
    ASSERT_TRUE(view->DisplayTopic(3, M("dct"), 0));
    EXPECT_FALSE(view->cmdHistoryNext->isEnabled());
    // The entries were topics 1 and 2. From topic 1 the visit to topic 3 drops topic 2, so the
    // last two are 3 and, before it, 1.
    EXPECT_EQ(view->History().Entry(view->History().Count() - 1).TopicId, 3);
    EXPECT_EQ(view->History().Entry(view->History().Count() - 2).TopicId, 1);
}

TEST_F(BookViewLinksTest, TheMousesBackButtonGoesBack) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    ASSERT_TRUE(view->DisplayTopic(3, M("dct"), 0));
    // Sent to the viewport, where a real mouse event would arrive; the point only has to lie
    // inside it.
    QTest::mouseClick(view->Editor()->viewport(), Qt::BackButton, {}, QPoint(20, 20));
    EXPECT_EQ(view->CurrentTopicId(), 1);
    QTest::mouseClick(view->Editor()->viewport(), Qt::ForwardButton, {}, QPoint(20, 20));
    EXPECT_EQ(view->CurrentTopicId(), 3);
}

TEST_F(BookViewLinksTest, AModuleRemovedLeavesNoEntryBehind) {
    ASSERT_TRUE(view->SelectTab(M("cmt")));
    view->SyncToVerse(BCVToVerseIndex(John316.First));
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    ASSERT_TRUE(view->cmdHistoryPrev->isEnabled());
    // The module removed is not the one shown. Its entries must go as well, for going back to one
    // would lead to a tab that is no longer there.
    view->RemoveModuleTab(M("cmt"));
    for (int i = 0; i < view->History().Count(); ++i)
        EXPECT_NE(view->History().Entry(i).Module, M("cmt"));
    view->GoBack();
    EXPECT_NE(view->CurrentModule(), M("cmt"));
}

// ---- Hover pop-ups ----------------------------------------------------------------------------

class BookViewPopupTest : public BookViewLinksTest {
protected:
    void SetUp() override {
        BookViewLinksTest::SetUp();
        popup.showable = true;
        // The factory hands out the fixture's own pop-up, so each test can read from it what the
        // view asked to show.
        RegisterHoverPopup([this] { return &popup; });
        // The view asks this function for the modifier keys, which lets a test hold Ctrl by
        // setting keys, whatever the state of the real keyboard.
        view->KeyState = [this] { return keys; };
        ASSERT_TRUE(view->SelectTab(M("dct")));
        ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
        // An empty page puts the links added by a test at the top, where they are in view for
        // Hover.
        Page().Clear();
    }
    void TearDown() override {
        // The pop-up is a member of the fixture, so both the pointer to it and the factory that
        // returns it are withdrawn before it is destroyed.
        ForgetHoverPopup(&popup);
        RegisterHoverPopup(nullptr);
        BookViewLinksTest::TearDown();
    }
    // Moves the mouse, with no button held, to the middle of the item or dx pixels beside it. A
    // small dx gives a second move over the same link.
    void Hover(int item, int dx = 0) {
        const QPoint at = PointOf(item) + QPoint(dx, 0);
        view->readerMouseMove(Qt::NoButton, at.x(), at.y());
    }

    FakeHoverPopup popup;
    Qt::KeyboardModifiers keys = Qt::NoModifier;
};

TEST_F(BookViewPopupTest, OneLinkDoesNotReloadAnotherTopicDoes) {
    // The text is long so that 20 pixels to either side of its middle are still inside the link.
    const int beta = AddLink(QStringLiteral("Beta Beta Beta Beta"), "ov://dct.dct?tid=2");
    const int gamma = AddLink(QStringLiteral("Gamma"), "ov://dct.dct?tid=3");
    Hover(beta, -20);
    Hover(beta, 20);
    // Two moves over one link load the content once; the move to the other link below makes it
    // two.
    ASSERT_EQ(popup.kinds.size(), 1u);
    EXPECT_EQ(popup.kinds[0], THoverContentKind::Book);
    EXPECT_EQ(popup.content.Key, 2);
    EXPECT_EQ(popup.content.Module, M("dct"));
    EXPECT_EQ(popup.shownFor, std::vector<QWidget*>{view->Editor()});
    ASSERT_TRUE(popup.jump) << "its links come back to the view";

    Hover(gamma);
    EXPECT_EQ(popup.kinds.size(), 2u);
    EXPECT_EQ(popup.content.Key, 3);
}

TEST_F(BookViewPopupTest, InlineTextsOfTheSameLettersAreNotTakenForEachOther) {
    // The two targets differ only in the order of two letters, and name the same topic. A
    // comparison that ignores order, such as a sum of the characters, would keep the first text on
    // show.
    const int ab = AddLink(QStringLiteral("first"), "ov://dct.dct?tid=1&txt=ab");
    const int ba = AddLink(QStringLiteral("second"), "ov://dct.dct?tid=1&txt=ba");
    Hover(ab);
    Hover(ba);
    EXPECT_EQ(popup.kinds.size(), 2u);
    EXPECT_TRUE(popup.reader->Document().GetItemText(0).contains(u"ba"_qs));
}

TEST_F(BookViewPopupTest, ModeTwoShowsTopicsOnlyWithCtrl) {
    Config::Write(BookViewSettings::kShowPopupOnLinks, 2);
    const int beta = AddLink(QStringLiteral("Beta"), "ov://dct.dct?tid=2");
    Hover(beta);
    EXPECT_TRUE(popup.kinds.empty());
    keys = Qt::ControlModifier;
    // The same point as before: the hover that showed nothing must not be remembered as shown, or
    // pressing Ctrl over the link would have no effect.
    Hover(beta);
    EXPECT_EQ(popup.kinds, std::vector<THoverContentKind>{THoverContentKind::Book});
}

TEST_F(BookViewPopupTest, AModuleMaySilenceItsTopicPopups) {
    ASSERT_TRUE(view->SelectTab(M("quiet")));
    Page().Clear();
    // The module's own setting show.book.popups is "0", and the key state and link form are those
    // that do show a pop-up for "dct".
    const int link = AddLink(QStringLiteral("Hushed"), "ov://dct.quiet?tid=1");
    Hover(link);
    EXPECT_TRUE(popup.kinds.empty());
}

TEST_F(BookViewPopupTest, VersesAndPlainTargets) {
    if (!CopySampleBible({u"kjv"_qs}))
        GTEST_SKIP() << "no sample Bible";
    const TVolumePtr bible = OpenVolume(Program(u"Bibles/kjv.ont"_qs));
    // The view has no Bible of its own for the verses and asks for one through this event; the
    // pop-up must then carry this same volume.
    view->Events().OnGetBibleContext = [&bible](IBookView*, TVolumePtr& volume, QString&) { volume = bible; };
    const int verses = AddLink(QStringLiteral("see"), "ov://bible.*?43.3.16");
    const int address = AddLink(QStringLiteral("site"), "https://example.org");
    Hover(verses);
    ASSERT_EQ(popup.kinds, std::vector<THoverContentKind>{THoverContentKind::Bible});
    EXPECT_TRUE(SameBCVR(popup.content.Range, John316));
    EXPECT_EQ(popup.content.Volume, bible);
    // One pixel aside is still the same link and the same verses.
    Hover(verses, 1);
    EXPECT_EQ(popup.kinds.size(), 1u) << "the same verses are not shown again";

    // A web address shows as text, never read as markup.
    Hover(address);
    ASSERT_EQ(popup.kinds.size(), 2u);
    EXPECT_EQ(popup.reader->Document().GetItemText(0), u"https://example.org"_qs);
}

// ---- The reader's menu --------------------------------------------------------------------------

TEST_F(BookViewLinksTest, TheMenuOffersTheVersesOfALinkOrAReference) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    Page().Clear();
    const int link = AddLink(QStringLiteral("see there"), "ov://bible.*?43.3.16");
    const int moduleLink = AddLink(QStringLiteral("Beta"), "ov://dct.dct?tid=2");
    // Plain text in style 0, with no target: here the reference has to be found in the words
    // themselves.
    Page().AddNL(QStringLiteral("Jn 3:16"), 0, 0);
    const int text = Page().ItemCount() - 1;
    view->Editor()->Format();
    const struct {
        int Item;
        QString Title; // empty: the item hidden
    } cases[] = {
        {link, u"Actions for [John 3:16]"_qs},
        {moduleLink, {}},
        {text, u"Actions for [John 3:16]"_qs},
    };
    // The link without verses stands between the two with verses, so the menu must be hidden after
    // it was shown and then come back, with nothing left from the call before.
    for (const auto& c : cases) {
        const QPoint at = PointOf(c.Item);
        ASSERT_TRUE(view->PrepareReaderMenu(at.x(), at.y()));
        QAction* actions = view->cmdVerseLinkActions->menuAction();
        EXPECT_EQ(actions->isVisible(), !c.Title.isEmpty()) << c.Item;
        if (!c.Title.isEmpty()) {
            EXPECT_EQ(view->cmdVerseLinkActions->title(), c.Title);
        }
        // Nothing to spell in a module that is not the user's.
        EXPECT_FALSE(view->cmdIgnoreAll->isVisible());
        EXPECT_FALSE(view->cmdSpelling->isVisible());
    }
}

TEST_F(BookViewLinksTest, AMisspelledWordOfAUserModuleGetsSuggestions) {
    // Without this the checker reports that it is not ready, and no word would be looked at.
    tools.spelling = true;
    ASSERT_TRUE(view->SelectTab(M("mine")));
    Page().Clear();
    // Item 0 is the word the recorder rejects, item 1 one that it accepts.
    Page().AddNL(QStringLiteral("Helo"), 0, 0);
    Page().AddNL(QStringLiteral("Fine"), 0, 0);
    view->Editor()->Format();
    // Reads the suggestions from the menu by the prefix of their object names, as "name=text". The
    // separator has the prefix too but no text, so its entry ends with the equals sign.
    const auto suggestions = [this] {
        QStringList names;
        for (QAction* item : view->popupReader->actions())
            if (item->objectName().startsWith(u"_live_spelling_suggestion_"_qs))
                names << item->objectName() + u'=' + item->text();
        return names;
    };
    QPoint at = PointOf(0);
    ASSERT_TRUE(view->PrepareReaderMenu(at.x(), at.y()));
    EXPECT_EQ(suggestions(), (QStringList{u"_live_spelling_suggestion_0=Hello"_qs,
                                          u"_live_spelling_suggestion_1=Help"_qs,
                                          u"_live_spelling_suggestion_separator_1="_qs}));
    EXPECT_TRUE(view->cmdIgnoreAll->isVisible());
    EXPECT_TRUE(view->cmdAddToDictionary->isVisible());
    // The reader is read-only: no spelling dialog.
    EXPECT_FALSE(view->cmdSpelling->isVisible());

    // A word spelled right: the old suggestions go, none come.
    at = PointOf(1);
    // The menu object is the same one as before, so the entries added for "Helo" must be taken out
    // when it is prepared again.
    ASSERT_TRUE(view->PrepareReaderMenu(at.x(), at.y()));
    EXPECT_TRUE(suggestions().isEmpty());
    EXPECT_FALSE(view->cmdIgnoreAll->isVisible());
    EXPECT_FALSE(view->cmdAddToDictionary->isVisible());
}

// ---- Zoom, keys, panning, scrolling -------------------------------------------------------------

TEST_F(BookViewLinksTest, CtrlAndTheWheelZoom) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    // May be 0, which counts as 96. From 0, one step up gives 100 and the two steps down then give
    // 92.
    const int before = view->Editor()->Style().PixelsPerInch();
    const QPoint at(50, 50);
    // An angle of 120 is one notch of a common wheel, and one notch changes the value by 4.
    QWheelEvent up(at, view->Editor()->viewport()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->Editor()->viewport(), &up);
    EXPECT_EQ(view->Editor()->Style().PixelsPerInch(), (before ? before : 96) + 4);
    QWheelEvent down(at, view->Editor()->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->Editor()->viewport(), &down);
    QApplication::sendEvent(view->Editor()->viewport(), &down);
    EXPECT_EQ(view->Editor()->Style().PixelsPerInch(), (before ? before : 96) - 4);
}

TEST_F(BookViewLinksTest, CtrlDInAModuleNotTheUsersDoesNothing) {
    ASSERT_TRUE(M("dct")->SetIsUserModule(false));
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    const QString text = Page().GetItemText(0);
    view->Editor()->setFocus();
    // Where the reader has a focus proxy, the keyboard input goes there, so the key is sent to the
    // proxy.
    QWidget* keys = view->Editor()->focusProxy() ? view->Editor()->focusProxy() : view->Editor();
    QTest::keyClick(keys, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(tools.detections.empty());
    EXPECT_EQ(Page().GetItemText(0), text);

    int key = Qt::Key_D;
    // The key is passed by reference, and 0 afterwards means that it was used up. The direct call
    // shows this, which the key click above cannot.
    view->readerKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, 0) << "used up all the same";
}

TEST_F(BookViewLinksTest, CtrlFRunsTheViewsFindUnlessItIsDisabled) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    auto* find = view->findChild<QAction*>(u"actFindInTopic"_qs);
    ASSERT_NE(find, nullptr);
    int found = 0;
    // Counts the runs of the action, so that a key used up without a search would be noticed.
    QObject::connect(find, &QAction::triggered, [&found] { ++found; });
    int key = Qt::Key_F;
    view->readerKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(found, 1);
    find->setEnabled(false);
    // Set again, because the first call turned it to 0. With the action disabled the key must come
    // back unchanged.
    key = Qt::Key_F;
    view->readerKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, Qt::Key_F) << "on to the window";
    EXPECT_EQ(found, 1);
}

TEST_F(BookViewLinksTest, AltLeftGoesBackFromTheReader) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(1, M("dct"), 0));
    ASSERT_TRUE(view->DisplayTopic(3, M("dct"), 0));
    QWidget* keys = view->Editor()->focusProxy() ? view->Editor()->focusProxy() : view->Editor();
    QTest::keyClick(keys, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(view->CurrentTopicId(), 1);
    QTest::keyClick(keys, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(view->CurrentTopicId(), 3);
}

TEST_F(BookViewLinksTest, AMiddleClickKeepsTheTextInPlace) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->DisplayTopic(2, M("dct"), 0));
    view->Editor()->ScrollTo(200);
    const int place = view->Editor()->ScrollY();
    ASSERT_GT(place, 0);
    int started = 0;
    // Stands in for the real panning, counts the calls and reports that panning began; the view
    // then prepares the reader as it would for a real one.
    view->StartPanning = [&started](QWidget*, QWidget*) { return ++started > 0; };

    QTest::mousePress(view->Editor()->viewport(), Qt::MiddleButton, {}, QPoint(40, 40));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(view->Editor()->ScrollY(), place);
    // The small scroll step is 1 while panning, for fine movement, and must be 10 again once the
    // panning has ended.
    EXPECT_EQ(view->Editor()->VSmallStep(), 1);

    // No real panning runs here, so the event that ends it is sent to the reader by hand.
    QEvent ended(PanningEndedEvent);
    QApplication::sendEvent(view->Editor(), &ended);
    EXPECT_EQ(view->Editor()->ScrollY(), place);
    EXPECT_EQ(view->Editor()->VSmallStep(), 10);
}

TEST_F(BookViewLinksTest, AVerseBoundTopicFollowsTheVerseScrolledIntoView) {
    ASSERT_TRUE(view->SelectTab(M("cmt")));
    view->SyncToVerse(BCVToVerseIndex(John316.First));
    ASSERT_EQ(view->CurrentTopicId(), 1);
    TRVDocument& page = Page();
    page.Clear();
    // The item of each section's checkpoint.
    std::vector<int> starts;
    // Adds a named checkpoint and the given number of lines below it. The item count is taken
    // before the checkpoint is added and so is the checkpoint's own index, which GetCheckpointY
    // needs later.
    const auto section = [&](const char* name, int lines) {
        starts.push_back(page.ItemCount());
        page.AddNamedCheckpoint(QLatin1String(name));
        for (int i = 0; i < lines; ++i)
            page.AddNL(QStringLiteral("%1 line %2").arg(QLatin1String(name)).arg(i), 0, 0);
    };
    section("RELREF_43.3.17", 80);
    section("RELREF_43.3.18", 80);
    // The same range again, short, and the next one right below it.
    section("RELREF_43.3.18", 3);
    // A name with a dash stands for a range: the verse found must run from 3:19 to 3:20, where a
    // name with one verse gives 0 as its end.
    section("RELREF_43.3.19-43.3.20", 80);
    view->Editor()->Format();
    const auto scrollTo = [&](int sectionNo) {
        // Puts the checkpoint at the top of the reader and returns the verse the view then
        // follows. The position exists only after Format, so the call must come after the page is
        // laid out.
        view->Editor()->ScrollTo(*view->Editor()->GetCheckpointY(page, starts[size_t(sectionNo)]));
        return view->CurrentVerse();
    };
    const TBCVR john318{MakeBCV(43, 3, 18), 0};
    // Down to 3:18, up to 3:17 and down again, so the verse has to follow the text in both
    // directions.
    EXPECT_TRUE(SameBCVR(scrollTo(1), john318));
    EXPECT_TRUE(SameBCVR(scrollTo(0), (TBCVR{MakeBCV(43, 3, 17), 0})));
    EXPECT_TRUE(SameBCVR(scrollTo(1), john318));
    // The second checkpoint of 3:18 is passed over: the next range in view
    // is taken.
    EXPECT_TRUE(SameBCVR(scrollTo(2), (TBCVR{MakeBCV(43, 3, 19), MakeBCV(43, 3, 20)})));
}

} // namespace
