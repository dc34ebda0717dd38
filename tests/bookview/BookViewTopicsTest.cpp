// The topic display of the book view: the pages in place of a topic,
// following the Bible, topics shown from elsewhere with their search marks,
// and the view's settings.

#include "bookview/BookSearchMarks.h"
#include "bookview/BookViewSettings.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookView.h"
#include "foundation/base/ovColors.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/TTntStringList.h"
#include "platform/docking/DockablePanel.h"
#include "platform/docking/MultiDock.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/BibleSearch.h"
#include "tests/bookview/BookViewFixture.h"
#include "tests/support/RecordedBoxes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The verse after John316. Of the test modules, cmt comments only on 3:16, while chap and mine
// comment on chapter 3 as a whole and so reach this verse too.
const TBCV John317 = MakeBCV(43, 3, 17);

int VerseIndex(TBCV bcv) {
    return BCVToVerseIndex(bcv);
}

// Each test starts with nine open modules and a visible view that has no layout and no module
// selected. Topic ids follow the order of the Subjects, so in dct Lebanon is topic 1 and Jerusalem
// topic 2.
class BookViewTopicsTest : public BookViewFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        const std::string devotions = "create table devotion(topic_id integer, monthOfYear integer, dayOfMonth "
                                      "integer, morningOrEvening integer); insert into devotion values(1,1,1,0);";
        // The text goes unescaped into an SQL literal inside an RTF group, so it must hold no
        // apostrophe, brace or backslash.
        const auto content = [](int id, const char* text) {
            return "insert or replace into content(topic_id, data) values(" + std::to_string(id) + ", '{\\rtf1 " +
                   text + "}');";
        };
        // A comment range is book, chapter, first and last verse: {43, 3, 16, 16} is John 3:16
        // alone and {43, 3, 0, 0} the whole chapter. The order of the modules counts, since pages
        // that list several of them are compared link by link. Topic 5 of notes gets a subject but
        // no content, which makes it the empty topic.
        OpenModules({
            {.Name = u"dct"_qs, .Abbreviation = u"Nave"_qs, .Subjects = {"Lebanon", "Jerusalem"},
             .Sql = content(2, "The city of peace, the holy city, city of David")},
            {.Name = u"dct2"_qs, .Abbreviation = u"Easton"_qs, .Subjects = {"Zion"}},
            {.Name = u"cmt"_qs, .Kind = TModuleKind::Commentary, .Abbreviation = u"Notes"_qs,
             .Comments = {{43, 3, 16, 16}}, .Config = {{"user", "0"}}, .Sql = content(1, "God so loved")},
            {.Name = u"chap"_qs, .Kind = TModuleKind::Commentary, .Abbreviation = u"Chap"_qs,
             .Comments = {{43, 3, 0, 0}}, .Config = {{"user", "0"}}, .Sql = content(1, "On the new birth")},
            {.Name = u"mine"_qs, .Kind = TModuleKind::Commentary, .Abbreviation = u"Mine"_qs,
             .Comments = {{43, 3, 0, 0}}, .Config = {{"user", "1"}}, .Sql = content(1, "My chapter note")},
            {.Name = u"bk"_qs, .Kind = TModuleKind::Book, .Abbreviation = u"Book"_qs, .Subjects = {"Chapter one"}},
            {.Name = u"notes"_qs, .Abbreviation = u"MyDct"_qs, .Subjects = {"Filled"}, .Config = {{"user", "1"}},
             .Sql = "insert into topics(id, subject, rel_order) values(5, 'Empty', 5);"},
            {.Name = u"dev"_qs, .Abbreviation = u"Daily"_qs, .Subjects = {"Lebanon"}, .Sql = devotions},
            {.Name = u"devsync"_qs, .Abbreviation = u"Daily2"_qs, .Subjects = {"Lebanon"},
             .Config = {{"devotion.force.sync", "1"}}, .Sql = devotions},
        });
        // A module that failed to open ends SetUp here, and the test body is then not run, so the
        // tests can use the pointers unchecked.
        for (const char16_t* id : {u"dct", u"dct2", u"cmt", u"chap", u"mine", u"bk", u"notes", u"dev", u"devsync"}) {
            modules[QString::fromUtf16(id)] = Module(QString::fromUtf16(id));
            ASSERT_TRUE(modules[QString::fromUtf16(id)]) << QString::fromUtf16(id).toStdString();
        }
        view = std::make_unique<TFmBookView>();
        view->resize(900, 500);
        view->SetTabsLayout(nullptr);
        view->show();
    }
    void TearDown() override {
        // The view goes first, since it still refers to modules that the base fixture opened.
        view.reset();
        BookViewFixture::TearDown();
    }

    // An id that is not in the map gives nullptr, so a mistyped id reaches the view as no module.
    TModule* M(const char* id) { return modules.value(QLatin1String(id)); }

    TRVDocument& Page() const { return view->Editor()->Document(); }
    // The reader's text, a line per paragraph.
    QString PageText() const {
        // Items other than text, such as tables, add no text, but they still start a line when
        // they begin a paragraph. The first item gets no line break before it.
        QString text;
        TRVDocument& page = Page();
        for (int i = 0; i < page.ItemCount(); ++i) {
            if (i > 0 && page.IsFromNewLine(i))
                text += u'\n';
            if (page.GetItem(i).IsText())
                text += page.GetItemText(i);
        }
        return text;
    }
    // Collects every tag that isn't empty, in document order and with repeats, so a comparison
    // with a whole list also fails on an extra or misplaced link. Search marks live in the tags
    // too and would show up here.
    QStringList Links() const {
        QStringList links;
        TRVDocument& page = Page();
        for (int i = 0; i < page.ItemCount(); ++i)
            if (!page.GetItemTag(i).empty())
                links << QString::fromStdString(page.GetItemTag(i));
        return links;
    }
    // Runs the events a while; the marks of a request come through them.
    static void Settle() {
        // The condition never holds, so the wait runs its full 400 ms. Tests use it to show that
        // something does not happen.
        WaitFor([] { return false; }, std::chrono::milliseconds(400));
    }

    QHash<QString, TModule*> modules;
    std::unique_ptr<TFmBookView> view;
};

// ---- Display ------------------------------------------------------------------------------------

TEST_F(BookViewTopicsTest, ACommentaryFollowsTheVerse) {
    ASSERT_TRUE(view->SelectTab(M("cmt")));
    // No verse yet: the request to pick a topic.
    EXPECT_TRUE(PageText().startsWith(u"Please, select a topic to display"_qs)) << PageText().toStdString();
    // The page offers the list of topics, but no new topic, because cmt is not a user's module.
    EXPECT_TRUE(Links().contains(u"ov://[cmd]?cmd=ListTopics"_qs));
    EXPECT_FALSE(Links().contains(u"ov://[cmd]?cmd=AddNewTopic"_qs));

    view->SyncToVerse(VerseIndex(John316.First));
    EXPECT_EQ(view->CurrentTopicId(), 1);
    EXPECT_EQ(view->DisplayedModule(), M("cmt"));
    EXPECT_TRUE(PageText().contains(u"God so loved"_qs));
    EXPECT_TRUE(SameBCVR(view->CurrentVerse(), John316));

    // A verse it has nothing for: the commentaries of the tabs that have it.
    view->SyncToVerse(VerseIndex(John317));
    EXPECT_EQ(view->CurrentTopicId(), 0);
    EXPECT_EQ(view->DisplayedModule(), nullptr);
    EXPECT_TRUE(PageText().contains(u"No commentary entry for John 3:17"_qs)) << PageText().toStdString();
    // Both chapter comments cover verse 17, and their links come in the order the modules were
    // opened.
    EXPECT_EQ(Links(), (QStringList{u"ov://cmt.chap?tid=1"_qs, u"ov://cmt.mine?tid=1"_qs}));
}

// A view without a module (a new one, a layout's at the first start) that
// follows a verse shows the entry of the tab the verse marks: the first
// with a comment on exactly the verse, else the first with a wider one.
TEST_F(BookViewTopicsTest, AViewWithoutAModuleTakesTheTabTheVerseMarks) {
    struct Case {
        std::vector<const char*> tabs;
        TBCV verse;
        const char* shown; // nullptr: still no module
    };
    // In the first case chap comes before cmt, but cmt comments on exactly 3:16 and wins. In the
    // second no tab is that exact, so mine wins by coming before chap, and being the user's module
    // does not count against it. For 3:17 cmt has nothing, which leaves chap in the third case and
    // no tab in the last.
    const Case cases[] = {
        {{"dct", "chap", "cmt"}, John316.First, "cmt"},
        {{"dct", "mine", "chap"}, John316.First, "mine"},
        {{"chap", "cmt"}, John317, "chap"},
        {{"dct", "cmt"}, John317, nullptr},
    };
    for (const Case& c : cases) {
        // Each case needs a new view, because the tab is picked by the verse only while the view
        // has no module.
        view = std::make_unique<TFmBookView>();
        view->resize(900, 500);
        auto layout = std::make_unique<TTabsLayout>();
        for (const char* id : c.tabs)
            layout->Add(TTabsLayout::NewItem(M(id)->Id(), QString(), true, M(id)->Abbreviation(), M(id)));
        // The view takes over the layout, which has to be set before the verse arrives, as the
        // verse chooses among its tabs.
        view->SetTabsLayout(std::move(layout));
        view->show();
        view->SyncToVerse(VerseIndex(c.verse));
        EXPECT_EQ(view->CurrentModule(), c.shown ? M(c.shown) : nullptr) << c.shown;
        if (c.shown) {
            EXPECT_NE(view->CurrentTopicId(), 0) << c.shown;
        }
    }
}

TEST_F(BookViewTopicsTest, AChapterCommentServesTheVerseUnlessItIsTheUsers) {
    // Not the user's: the chapter's comment is shown.
    ASSERT_TRUE(view->SelectTab(M("chap")));
    view->SyncToVerse(VerseIndex(John316.First));
    EXPECT_EQ(view->DisplayedModule(), M("chap"));
    EXPECT_TRUE(PageText().contains(u"On the new birth"_qs));

    // The user's: the page offering to comment on the verse, and the
    // chapter comment there is.
    ASSERT_TRUE(view->SelectTab(M("mine")));
    view->SyncToVerse(VerseIndex(John316.First));
    EXPECT_EQ(view->DisplayedModule(), nullptr);
    EXPECT_TRUE(PageText().startsWith(u"There are no comments for John 3:16"_qs)) << PageText().toStdString();
    // A zero stands for the whole: 43.0.0 is the book and 43.3.0 the chapter. The links are the
    // verse itself, a new comment on the verse, a new one on the book, and the chapter comment
    // there is. That last one takes the place of the offer to add a chapter comment.
    EXPECT_EQ(Links(), (QStringList{u"ov://bible?43.3.16"_qs, u"ov://[cmd]?t=43.3.16&cmd=AddNewComment"_qs,
                                    u"ov://[cmd]?t=43.0.0&cmd=AddNewComment"_qs, u"ov://[self]?t=43.3.0"_qs}));
    EXPECT_TRUE(PageText().contains(u"Click here to see existing chapter comments on [John 3]"_qs));
    EXPECT_FALSE(PageText().contains(u"add chapter comments"_qs));
}

TEST_F(BookViewTopicsTest, TheNoCommentsPageOffersOnlyWiderRanges) {
    ASSERT_TRUE(view->SelectTab(M("mine")));
    // The module mine has no comments on book 44, so no link to an existing one can appear. After
    // the link to the range itself comes the offer for that range, then one for each wider range:
    // 44.2.1 gives verse, chapter and book, 44.2.0 chapter and book, 44.0.0 the book alone.
    struct Case {
        TBCVR Range;
        QStringList Links;
    } cases[] = {
        // A whole chapter without comments: no chapter offer; the book.
        {{MakeBCV(44, 2, 0), 0},
         {u"ov://bible?44.2.0"_qs, u"ov://[cmd]?t=44.2.0&cmd=AddNewComment"_qs,
          u"ov://[cmd]?t=44.0.0&cmd=AddNewComment"_qs}},
        // A whole book: neither.
        {{MakeBCV(44, 0, 0), 0}, {u"ov://bible?44.0.0"_qs, u"ov://[cmd]?t=44.0.0&cmd=AddNewComment"_qs}},
        // A verse of a chapter without comments: both offers.
        {{MakeBCV(44, 2, 1), 0},
         {u"ov://bible?44.2.1"_qs, u"ov://[cmd]?t=44.2.1&cmd=AddNewComment"_qs,
          u"ov://[cmd]?t=44.2.0&cmd=AddNewComment"_qs, u"ov://[cmd]?t=44.0.0&cmd=AddNewComment"_qs}},
    };
    for (const Case& c : cases) {
        view->ShowNoCommentPage(0, c.Range);
        EXPECT_EQ(Links(), c.Links) << PageText().toStdString();
    }
}

TEST_F(BookViewTopicsTest, WithLinkingOffTheVerseAndWordWaitForIt) {
    ASSERT_TRUE(view->SelectTab(M("cmt")));
    // Only the state changes here: setChecked does not emit triggered, unlike the trigger call
    // further down, which acts like a click.
    view->cmdLink->setChecked(false);
    view->SyncToVerse(VerseIndex(John316.First));
    view->SyncToWord(u"Jerusalem"_qs, false);
    EXPECT_EQ(view->CurrentTopicId(), 0);
    EXPECT_EQ(view->CurrentWord(), QString());
    // The verse is remembered although it is not shown; otherwise there would be nothing to catch
    // up with when linking comes back on.
    EXPECT_EQ(view->FollowedVerseIndex(), VerseIndex(John316.First));

    // Turning the link on applies both waiting requests at once: the verse brings up topic 1 and
    // the word becomes the current one.
    view->cmdLink->trigger();
    EXPECT_TRUE(view->cmdLink->isChecked());
    EXPECT_EQ(view->CurrentTopicId(), 1);
    EXPECT_EQ(view->CurrentWord(), u"Jerusalem"_qs);
}

TEST_F(BookViewTopicsTest, DictionaryLooksUpWord) {
    ASSERT_TRUE(view->SelectTab(M("dct")));
    view->SyncToWord(u"Jerusalem"_qs, false);
    // Jerusalem is the second subject of dct, hence topic 2.
    EXPECT_EQ(view->CurrentTopicId(), 2);
    EXPECT_EQ(view->DisplayedModule(), M("dct"));
    // Not followed when the request says so.
    view->SyncToWord(u"Lebanon"_qs, true);
    // Only the followed word moves on to Lebanon; the topic on display stays Jerusalem.
    EXPECT_EQ(view->CurrentTopicId(), 2);
    EXPECT_EQ(view->FollowedWord(), u"Lebanon"_qs);

    // In the module's order: Lebanon, Jerusalem.
    view->cmdNextEntryClick();
    // Jerusalem is the last entry, so a step forward stays there instead of going round to
    // Lebanon. The second step back below does the same at the first entry.
    EXPECT_EQ(view->CurrentTopicId(), 2);
    view->cmdPrevEntryClick();
    EXPECT_EQ(view->CurrentTopicId(), 1);
    view->cmdPrevEntryClick();
    EXPECT_EQ(view->CurrentTopicId(), 1);
    view->cmdNextEntryClick();
    EXPECT_EQ(view->CurrentTopicId(), 2);
}

TEST_F(BookViewTopicsTest, TabsOfOneClassKeepTheMarks) {
    bool shown = false;
    view->OnMarksShown = [&shown] { shown = true; };
    ASSERT_TRUE(view->SelectTab(M("bk")));
    // The topics of bk and dct2 are shown first so that both tabs have a last topic and word to
    // return to. With dtSetWord the topic's subject becomes the current word.
    view->DisplayTopic(1, M("bk"), TFmBookView::dtSetWord);
    ASSERT_TRUE(view->SelectTab(M("dct2")));
    view->DisplayTopic(1, M("dct2"), TFmBookView::dtSetWord);
    ASSERT_TRUE(view->SelectTab(M("dct")));
    // The topics shown above may have set the flag already, so it is cleared to wait for the marks
    // of this word alone.
    shown = false;
    view->DisplayTopic(2, M("dct"), TFmBookView::dtSetWord);
    ASSERT_TRUE(WaitFor([&] { return shown; }));
    EXPECT_EQ(view->ModuleMark(M("dct")), TMarkedStyle::msExact);

    // Another dictionary: its last topic and word, the marks as they were.
    shown = false;
    ASSERT_TRUE(view->SelectTab(M("dct2")));
    EXPECT_EQ(view->CurrentWord(), u"Zion"_qs);
    // Marks come through the event loop, so checking the flag at once would pass even if a request
    // were on its way.
    Settle();
    EXPECT_FALSE(shown);
    EXPECT_EQ(view->ModuleMark(M("dct")), TMarkedStyle::msExact);

    // A book is another class: marks for its word.
    ASSERT_TRUE(view->SelectTab(M("bk")));
    EXPECT_EQ(view->CurrentWord(), u"Chapter one"_qs);
    ASSERT_TRUE(WaitFor([&] { return shown; }));
    // No subject in dct matches "Chapter one", so its earlier exact mark goes.
    EXPECT_EQ(view->ModuleMark(M("dct")), TMarkedStyle::msNone);
}

TEST_F(BookViewTopicsTest, DevotionalIsNotLookedUpByWord) {
    // The word is set before the tab is chosen, so selecting the tab is what would start the
    // lookup. Both devotionals have Lebanon as a subject; only the devotion.force.sync setting
    // tells them apart.
    view->SyncToWord(u"Lebanon"_qs, false);
    ASSERT_TRUE(view->SelectTab(M("dev")));
    EXPECT_EQ(view->CurrentTopicId(), 0);
    EXPECT_TRUE(PageText().startsWith(u"Please, select a topic to display"_qs));
    // One that asks to follow is.
    ASSERT_TRUE(view->SelectTab(M("devsync")));
    EXPECT_EQ(view->CurrentTopicId(), 1);
    // Its own last topic comes back.
    view->DisplayTopic(1, M("dev"), 0);
    // A lookup by word finds nothing for dev, as shown above, so topic 1 can only come from what
    // the view remembers for that tab.
    ASSERT_TRUE(view->SelectTab(M("dct")));
    ASSERT_TRUE(view->SelectTab(M("dev")));
    EXPECT_EQ(view->CurrentTopicId(), 1);
    EXPECT_EQ(view->DisplayedModule(), M("dev"));
}

TEST_F(BookViewTopicsTest, AnEmptyTopicOfTheUsersTakesThePlaceholder) {
    ASSERT_TRUE(view->SelectTab(M("notes")));
    EXPECT_TRUE(Links().contains(u"ov://[cmd]?cmd=AddNewTopic"_qs));
    // The result is false because the topic has no text, yet the page is filled with the
    // placeholder.
    EXPECT_FALSE(view->DisplayTopic(5, M("notes"), 0));
    EXPECT_EQ(PageText(), u"Enter your comments here"_qs);
    // The placeholder is selected as a whole.
    EXPECT_EQ(view->Editor()->GetSelText(), u"Enter your comments here"_qs);
    view->readerEnter();
    EXPECT_EQ(PageText(), QString());
    // Taking the placeholder away must not count as an edit, or a topic the user merely clicked
    // into would look changed.
    EXPECT_FALSE(view->Editor()->Modified());
    // The user types the topic's first text.
    EXPECT_FALSE(view->Editor()->ReadOnly());
}

// ---- Topics shown from elsewhere ----------------------------------------------------------------

TEST_F(BookViewTopicsTest, ShowTopicKeepsToTheLinksUnlessForced) {
    auto layout = std::make_unique<TTabsLayout>();
    // The order matters: dct is the first tab, which the last part of this test relies on.
    for (TModule* module : {M("dct"), M("cmt")})
        layout->Add(TTabsLayout::NewItem(module->Id(), QString(), true, module->Abbreviation(), module));
    view->SetTabsLayout(std::move(layout));
    ASSERT_TRUE(view->SelectTab(M("dct")));
    view->cmdLinkCmt->setChecked(false);
    // With the commentary link off the request is refused, and no question is asked.
    EXPECT_FALSE(view->ShowTopic(M("cmt"), 1, false, false, nullptr, QString()));
    EXPECT_FALSE(view->IsLinkedModule(M("cmt"), true));
    EXPECT_TRUE(view->IsLinkedModule(M("dct"), false));

    RecordedBoxes boxes;
    // The recorder answers in place of the user, so no message box waits for a click.
    boxes.Answers = {IDNO};
    EXPECT_FALSE(view->ShowTopic(M("cmt"), 1, true, true, nullptr, QString()));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].startsWith(u"Would you like to use the shaded book view to display the topic from "
                                          "the [Notes - Title of cmt] module?"_qs))
        << boxes.Texts[0].toStdString();
    // A No leaves both the module and the link as they were.
    EXPECT_EQ(view->CurrentModule(), M("dct"));
    EXPECT_FALSE(view->cmdLinkCmt->isChecked());

    boxes.Answers = {IDYES};
    EXPECT_TRUE(view->ShowTopic(M("cmt"), 1, true, true, nullptr, QString()));
    EXPECT_EQ(view->CurrentModule(), M("cmt"));
    // A Yes also turns the commentary link back on, so later requests for commentaries get
    // through.
    EXPECT_TRUE(view->cmdLinkCmt->isChecked());

    // Forced without asking, and the first tab's module is never asked about.
    view->cmdLinkDct->setChecked(false);
    EXPECT_TRUE(view->ShowTopic(M("dct"), 2, true, true, nullptr, QString()));
    // The two boxes are the No and the Yes above, so this request asked nothing although the
    // dictionary link was off.
    EXPECT_EQ(boxes.Texts.size(), 2);
    EXPECT_EQ(view->CurrentTopicId(), 2);
}

TEST_F(BookViewTopicsTest, SearchWordsAreMarkedAndWalked) {
    TSearchParams params;
    params.Words = {u"city"_qs, u"holy"_qs, u"David"_qs};
    params.WholeWords = true;
    ASSERT_TRUE(view->ShowTopic(M("dct"), 2, false, true, &params, QString()));
    // A mark is the text _MARKSEARCH_ in an item's tag, and each marked word is an item of its
    // own. The topic reads "The city of peace, the holy city, city of David", which gives five
    // marks in reading order.
    QStringList marked;
    for (int i = 0; i < Page().ItemCount(); ++i)
        if (Page().GetItemTag(i).find("_MARKSEARCH_") != std::string::npos)
            marked << Page().GetItemText(i);
    EXPECT_EQ(marked, (QStringList{u"city"_qs, u"holy"_qs, u"city"_qs, u"city"_qs, u"David"_qs}));
    EXPECT_TRUE(view->cmdNavSearchMatch->isEnabled());
    // Showing the topic already selects the first match, so the first step forward goes to the
    // second one, "holy".
    EXPECT_EQ(view->Editor()->GetSelText(), u"city"_qs);
    view->NavSearchMatch(false);
    EXPECT_EQ(view->Editor()->GetSelText(), u"holy"_qs);

    // Ctrl+Shift+Up on the first match: the last one.
    view->NavSearchMatch(true);
    // The key comes as a posted event, which runs only when events are processed, and Qt deletes
    // it afterwards. The step back before it returned to the first "city", so this one goes round
    // to "David".
    QApplication::postEvent(view.get(), new TNavSearchMatchEvent(38));
    QApplication::processEvents();
    EXPECT_EQ(view->Editor()->GetSelText(), u"David"_qs);

    view->ClearSearchMarks();
    for (int i = 0; i < Page().ItemCount(); ++i)
        EXPECT_EQ(Page().GetItemTag(i).find("_MARKSEARCH_"), std::string::npos);
}

// ---- The marks without a view ---------------------------------------------------------------------

TEST(BookSearchMarksTest, ClearedTags) {
    // Every mark is taken out wherever it stands. Of the bars left behind, a run shrinks to one:
    // "x|||" becomes "x|". If a bar is all that remains, the tag becomes empty.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"_MARKSEARCH_", ""},
        {"|_MARKSEARCH_", ""},
        {"ov://bible?1.1.1|_MARKSEARCH_|_MARKSEARCH_", "ov://bible?1.1.1|"},
        {"a_MARKSEARCH_b", "ab"},
        {"x|||_MARKSEARCH_", "x|"},
    };
    for (const auto& [tag, cleared] : cases)
        EXPECT_EQ(BookSearchMarks::ClearedTag(tag), cleared) << tag;
}

// An editor of a document in memory: a caret at an item of one of its
// lists, a selection of one item.
class MemoryEditor : public TRVLinearEditor {
public:
    explicit MemoryEditor(TRVDocument& root) : FRoot(root), FCurrent(&root) {}
    TRVDocument& RootList() override { return FRoot; }
    TRVDocument& CurrentList() override { return *FCurrent; }
    // Without a caret the result is false, the state in which the first forward walk starts. The
    // offset is always 0, as matches are whole items.
    bool CaretItem(int& item, int& offset) override {
        item = FItem;
        offset = 0;
        return FItem >= 0;
    }
    // Reports no selection at any time, so a walk has only the caret item to tell where it is.
    bool SelectionBounds(int&, int&, int&, int&) override { return false; }
    bool TableCellSelection(int&, int&, int&, int&, int&) override { return false; }
    // Item numbers count within one list, so the list has to be switched before SetSelection names
    // an item in it.
    void BeginEditing(TRVDocument& list) override { FCurrent = &list; }
    // Only the start item is kept, and it serves as both caret and selection.
    void SetSelection(int startItem, int, int, int) override { FItem = startItem; }
    void SelectTableCells(int, int, int, int, int) override {}
    void Repaint() override {}
    QString Selected() const { return FItem >= 0 ? FCurrent->GetItemText(FItem) : QString(); }

private:
    // Held by reference, so the document has to outlive the editor.
    TRVDocument& FRoot;
    TRVDocument* FCurrent;
    // -1 means no caret yet.
    int FItem = -1;
};

TEST(BookSearchMarksTest, MatchesAreVisitedInDocumentOrder) {
    TRVStyle sheet;
    TRVDocument document(sheet);
    const auto add = [](TRVDocument& part, const char* text) {
        // A leading star asks for a mark. It stays in the text, so the expected lists show it too.
        const std::string tag = text[0] == '*' ? "_MARKSEARCH_" : "";
        part.AddNL(QString::fromLatin1(text), 0, 0, tag);
    };
    add(document, "*a");
    add(document, "plain");
    auto table = std::make_unique<TRVTableItem>(1, 2, sheet);
    // Each cell holds a document of its own, so a walk must enter and leave the cells to find b, c
    // and d between a and e.
    add(table->Cells(0, 0)->Data(), "*b");
    add(table->Cells(0, 0)->Data(), "*c");
    add(table->Cells(0, 1)->Data(), "plain");
    add(table->Cells(0, 1)->Data(), "*d");
    document.AddItem(QString(), std::move(table));
    add(document, "*e");

    MemoryEditor editor(document);
    QStringList forwards, backwards;
    // Six steps for five matches: the last one goes round from e to a.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(BookSearchMarks::GoToMatch(editor, false));
        forwards << editor.Selected();
    }
    EXPECT_EQ(forwards, (QStringList{u"*a"_qs, u"*b"_qs, u"*c"_qs, u"*d"_qs, u"*e"_qs, u"*a"_qs}));
    // The walk back starts on a, where the forward walk ended, so its first step goes round to e
    // and its sixth does so again.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(BookSearchMarks::GoToMatch(editor, true));
        backwards << editor.Selected();
    }
    EXPECT_EQ(backwards, (QStringList{u"*e"_qs, u"*d"_qs, u"*c"_qs, u"*b"_qs, u"*a"_qs, u"*e"_qs}));

    // The count includes the three marks inside the table. With none left, GoToMatch reports
    // false.
    EXPECT_EQ(BookSearchMarks::ClearMarks(document), 5);
    EXPECT_FALSE(BookSearchMarks::GoToMatch(editor, false));
}

// ---- Settings -------------------------------------------------------------------------------------

const QString Section = u"tlbx._book_view_1"_qs;

TEST_F(BookViewTopicsTest, AFreshSectionGivesTheDefaults) {
    // The braces are needed: with parentheses this line would declare a function.
    TTntMemIniFile ini{QString()};
    view->LoadSettings(ini, Section);
    for (QAction* command : {view->cmdLink, view->cmdLinkCmt, view->cmdLinkDct, view->cmdLinkEvenIfInactive,
                             view->cmdFuzzyMatching, view->cmdHighlightButtons, view->cmdTabsInMultipleRows,
                             view->cmdMoveChevronItems, view->cmdToggleEntries, view->cmdExpandAll,
                             view->cmdAutoResizeImages, view->cmdAutoResizeBoth, view->cmdShowBCVButtons})
        EXPECT_TRUE(command->isChecked()) << command->objectName().toStdString();
    for (QAction* command : {view->cmdTreeShowPopup, view->cmdTreeAutoExpand, view->cmdGrabMode, view->cmdCollapseAll})
        EXPECT_FALSE(command->isChecked()) << command->objectName().toStdString();
    EXPECT_EQ(view->dckPnlBookContents->CurrentDock(), view->mcdckBookLeft);
    EXPECT_EQ(view->dckPnlBookContents->DockedWidth(), 152);
    EXPECT_EQ(view->dckPnlBookContents->DockedHeight(), 300);
    const TRichViewEdit& reader = *view->Editor();
    EXPECT_EQ(QList<int>({reader.LeftMargin(), reader.TopMargin(), reader.RightMargin(), reader.BottomMargin()}),
              QList<int>({5, 5, 5, 0}));
    EXPECT_EQ(reader.Color(), clNone);
    EXPECT_EQ(view->BackgroundImage(), QString());
    // Without stored tabs the view offers every module, in the manager's order.
    EXPECT_EQ(view->GetTabModules(), ModuleManager()->Modules());
    EXPECT_EQ(view->CurrentModule(), nullptr);

    // A side that is none of the four leaves the panel where it is.
    Config::Write(ini, BookViewSettings::kTopicsPosition.For(Section), 1);
    view->LoadSettings(ini, Section);
    EXPECT_EQ(view->dckPnlBookContents->CurrentDock(), view->mcdckBookRight);
    // The panel was moved to the right first so that an ignored value can be told from a return to
    // the default, which is the left side.
    Config::Write(ini, BookViewSettings::kTopicsPosition.For(Section), 7);
    view->LoadSettings(ini, Section);
    EXPECT_EQ(view->dckPnlBookContents->CurrentDock(), view->mcdckBookRight);
}

TEST_F(BookViewTopicsTest, TheKeysComeBackAsTheyWereSaved) {
    TTntMemIniFile ini{QString()};
    // The values differ from the defaults tested above, such as width 140 against 152 or margins
    // 1,2,3,4 against 5,5,5,0, so a key that is not read comes back wrong.
    const std::pair<const char*, const char*> stored[] = {
        {"bkv.tree.show.popup", "1"}, {"bkv.auto.expand", "1"}, {"bkv.fuzzy", "0"},
        {"bkv.highlight.matching.buttons", "0"}, {"bkv.multirowtabs", "0"}, {"bkv.chevronmove", "0"},
        {"bkv.link.evenifinactive", "0"}, {"bkv.link", "0"}, {"bkv.link.cmts", "0"}, {"bkv.link.dcts", "0"},
        {"bkv.show.toc", "0"}, {"bkv.topics.tree.expanded", "0"}, {"bkv.reader.color", "15790320"},
        {"bkv.ppi", "120"}, {"bkv.grab.mode", "1"}, {"bkv.topics.pos", "3"}, {"bkv.topics.width", "140"},
        {"bkv.topics.height", "90"}, {"image.autosize", "0"}, {"image.autosize.mode", "2"},
        {"bkv.show.bcv.buttons", "0"}, {"bkv.page.margins", "1,2,3,4"}, {"bkv.background.style", "7"},
        {"bkv.background.image", "Backgrounds/paper.jpg"}, {"bkv.active.module", "dct"},
        {"bkv.active.module.tid", "2"},
    };
    // Keys and values are written as plain text, not through the settings' own definitions, which
    // ties the test to the names and formats in the file.
    for (const auto& [key, value] : stored)
        ini.WriteString(Section, QLatin1String(key), QLatin1String(value));
    view->LoadSettings(ini, Section);
    EXPECT_EQ(view->CurrentModule(), M("dct"));
    EXPECT_EQ(view->CurrentTopicId(), 2);
    // The margins are stored as left, top, right, bottom, so "1,2,3,4" gives 1 on the left and 4
    // at the bottom.
    EXPECT_EQ(view->Editor()->LeftMargin(), 1);
    EXPECT_EQ(view->Editor()->BottomMargin(), 4);

    // Saving to another section keeps the values written above from passing for saved ones. A key
    // that was not saved reads as "(none)".
    const QString copy = u"tlbx._book_view_2"_qs;
    view->SaveSettings(ini, copy);
    for (const auto& [key, value] : stored)
        EXPECT_EQ(ini.ReadString(copy, QLatin1String(key), u"(none)"_qs), QLatin1String(value)) << key;
}

TEST_F(BookViewTopicsTest, SavingWithoutATopicKeepsTheShownOne) {
    TTntMemIniFile ini{QString()};
    const Config::TString module = BookViewSettings::kActiveModule.For(Section);
    const Config::TInt topic = BookViewSettings::kActiveTopic.For(Section);
    Config::Write(ini, module, u"cmt"_qs);
    Config::Write(ini, topic, 1);
    // No module is selected yet, so saving must leave the stored module and topic alone; writing
    // the empty state would lose what the user last had open.
    view->SaveSettings(ini, Section);
    EXPECT_EQ(Config::Read(ini, module), u"cmt"_qs);
    // The fallback is 0, so a deleted key would not pass for the stored 1.
    EXPECT_EQ(Config::Read(ini, topic, 0), 1);
    // A module that is gone selects nothing.
    Config::Write(ini, module, u"gone"_qs);
    view->LoadSettings(ini, Section);
    EXPECT_EQ(view->CurrentModule(), nullptr);
}

TEST_F(BookViewTopicsTest, TheBackgroundPictureIsKeptRelativeToTheProgram) {
    const QString folder = ProgramFolder();
    // A path inside the program folder loses that prefix, and backslashes become slashes. A path
    // outside stays absolute, even for the folder's parent, where "../paper.jpg" would have been
    // possible. The empty path stays empty.
    const struct {
        QString Given;
        QString Stored;
    } cases[] = {
        {folder + u"Backgrounds/paper.jpg"_qs, u"Backgrounds/paper.jpg"_qs},
        {u"Backgrounds\\paper.jpg"_qs, u"Backgrounds/paper.jpg"_qs},
        {u"/srv/pictures/paper.jpg"_qs, u"/srv/pictures/paper.jpg"_qs},
        {QDir::cleanPath(folder + u"../paper.jpg"_qs), QDir::cleanPath(folder + u"../paper.jpg"_qs)},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        view->SetBackgroundImage(c.Given);
        EXPECT_EQ(view->BackgroundImage(), c.Stored) << c.Given.toStdString();
    }
}

} // namespace
