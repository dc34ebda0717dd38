/*
 * Tests the book search from the statement text up to the widgets. The first tests call the rule
 * functions alone: splitting a query into words, building SQL with its values, ordering hits by
 * the topic tree and checking set names. The fixture then opens small modules, creates a view
 * whose events read and write fixture fields, and runs whole searches against them. The later
 * tests drive the options form and the library popup, and read stored choices back through a
 * second view on the same settings section. Questions are answered from answer, which must be set
 * beforehand, and the texts of message boxes gather in boxes.
 */
#include "bookview/layouts/uTabsLayout.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/sql/ovSQLite3F.h"
#include "foundation/ui/EscWatch.h"
#include "platform/docking/FormPopup.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/SearchBnfParser.h"
#include "search/views/BookSearchExport.h"
#include "search/views/SearchViewsSettings.h"
#include "search/views/uFmBookSearch.h"
#include "search/views/uFrmBookSearchOptions.h"
#include "search/views/uFrmLibrary.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/bookview_layouts/BookModulesFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace BookSearchRules;

// ---- The statements ----------------------------------------------------------------------------

namespace {

// One row of the statement table. The SQL is compared character by character, and an empty one
// means that these options leave nothing to search.
struct TBookSqlCase {
    const char* name;
    bool commentary;
    TBookSearchOptions options;
    const char16_t* query;
    const char* sql;
    // Bound to the question marks in order. Three digits precede each word: in the cases below the
    // first is 1 for whole words, the second is 1 when case is ignored, the third is 1 for
    // subjects and 0 for content. So "101Love" asks for the whole word Love, case kept, in the
    // subjects, while "010love" asks for love in the content, any case, also inside longer words.
    std::vector<std::string> values;
};

// Type 0 is any word, 1 all words, 2 the exact phrase and 3 a regular expression, as the case
// names below show. The defaults ignore case and accept a hit inside a longer word.
TBookSearchOptions BookOptions(uint8_t type, bool subjects, bool content, bool ignoreCase = true,
                               bool wholeWords = false) {
    TBookSearchOptions options;
    options.SearchType = type;
    options.SearchSubjects = subjects;
    options.SearchContent = content;
    options.IgnoreCase = ignoreCase;
    options.WholeWords = wholeWords;
    return options;
}

// The two blanks before "or" and the one before the last bracket belong to the expected text,
// since the comparison is exact.
const char* const SubjectsOr = "select id from topics where (Locate(subject, ?)  or Locate(subject, ?) )";
// The data is stored compressed, so it has to be unpacked before a word can be located. This half
// selects topic_id where the subject half selects id, which lets a union merge both into one list
// of topics.
const char* const ContentOr = "select topic_id from content_search where (Locate(decompress(data), ?)  or "
                              "Locate(decompress(data), ?) )";

} // namespace

TEST(BookSearchSqlTest, EachTypeAndOptionPairBuildsItsStatementWithWordsAsParameters) {
    // The subject half comes first, so its values must come first too: two for the subjects, then
    // two for the content. A union drops duplicates, so a topic that matches in both halves is
    // returned once.
    const std::string both = std::string(SubjectsOr) + " union " + ContentOr;
    // A commentary leaves out its subjects: with both parts on, only the content half and its
    // single value remain, and with subjects alone the statement is empty. Its join with
    // bible_refs is there for the order by. When case is ignored the words are bound in lower
    // case, as in David's, which becomes 011david's.
    const TBookSqlCase cases[] = {
        {"any word, both, dictionary",
         false,
         BookOptions(0, true, true),
         u"love god",
         both.c_str(),
         {"011love", "011god", "010love", "010god"}},
        {"all words, subjects, case kept, whole words",
         false,
         BookOptions(1, true, false, false, true),
         u"Love God",
         "select id from topics where (Locate(subject, ?)  and Locate(subject, ?) )",
         {"101Love", "101God"}},
        {"any word, content only",
         false,
         BookOptions(0, false, true),
         u"love god",
         ContentOr,
         {"010love", "010god"}},
        {"exact phrase: the whole query, blanks and quotes kept",
         false,
         BookOptions(2, false, true),
         u"\"love  god\"",
         "select topic_id from content_search where (Locate(decompress(data), ?) )",
         {"010\"love  god\""}},
        {"regular expression: as the phrase",
         false,
         BookOptions(3, true, false),
         u"lo.e",
         "select id from topics where (Locate(subject, ?) )",
         {"011lo.e"}},
        {"quoted words lose their quotes",
         false,
         BookOptions(0, true, false),
         u"\"love\" 'god'",
         SubjectsOr,
         {"011love", "011god"}},
        {"an apostrophe stays a value",
         false,
         BookOptions(0, true, false),
         u"David's x",
         SubjectsOr,
         {"011david's", "011x"}},
        {"U+FF07 folds to an apostrophe, still a value",
         false,
         BookOptions(0, true, false),
         u"David\uFF07s x",
         SubjectsOr,
         {"011david's", "011x"}},
        {"neither part", false, BookOptions(0, false, false), u"love", "", {}},
        {"commentary content in Bible order",
         true,
         BookOptions(0, true, true),
         u"love",
         "select a.topic_id from (select topic_id from content_search where (Locate(decompress(data), ?) )) "
         "a, "
         "bible_refs b where a.topic_id=b.topic_id order by bi, ci, fvi, tvi",
         {"010love"}},
        {"commentary subjects only", true, BookOptions(0, true, false), u"love", "", {}},
        {"empty query", false, BookOptions(2, true, true), u"", "", {}},
    };
    for (const TBookSqlCase& c : cases) {
        const QString query = QString::fromUtf16(c.query);
        // The search type is needed twice: it decides whether blanks split the query, and then how
        // the conditions of the words are joined.
        const TBookSearchSql sql = BuildSql(c.commentary, SplitWords(query, c.options.SearchType), c.options);
        EXPECT_EQ(sql.Sql, c.sql) << c.name;
        EXPECT_EQ(sql.Values, c.values) << c.name;
        // Words may hold apostrophes but the statement never does, which shows that they travel
        // only as bound values.
        EXPECT_EQ(sql.Sql.find('\''), std::string::npos) << c.name;
    }
}

TEST(BookSearchSqlTest, BlanksSplitWordsOfAnyAndAllWords) {
    // Each blank ends a word, so two in a row leave an empty word between a and b, and a leading
    // blank leaves one in front. Code that walks the list must expect empty entries. Type 2 does
    // not split at all.
    EXPECT_EQ(SplitWords(u"a  b"_qs, 1), (QStringList{u"a"_qs, QString(), u"b"_qs}));
    EXPECT_EQ(SplitWords(u" a"_qs, 0), (QStringList{QString(), u"a"_qs}));
    EXPECT_EQ(SplitWords(u"a b"_qs, 2), QStringList{u"a b"_qs});
}

// ---- Tree order --------------------------------------------------------------------------------

TEST(BookSearchTreeOrderTest, HitsFollowTheTreeOfTopics) {
    // 1 (order 1): 3 (1): 4 (1);  2 (order 2): 5 (1), 6 (2).
    const TTopicTable tree{{1, {0, 1}}, {2, {0, 2}}, {3, {1, 1}}, {4, {3, 1}}, {5, {2, 1}}, {6, {2, 2}}};
    // Each table entry is a topic with its parent and its order below that parent. A parent comes
    // before its children and a whole branch before the next sibling: topic 4 hangs below 3 and 1,
    // so it precedes topic 2 although it lies deeper.
    std::vector<int> hits{6, 5, 2, 4, 1, 3};
    SortHitsInTreeOrder(tree, hits);
    EXPECT_EQ(hits, (std::vector<int>{1, 3, 4, 2, 5, 6}));

    // Cousins at one depth go by their parents; a topic the table lacks stays put.
    EXPECT_LT(CompareInTreeOrder(tree, 4, 5), 0);
    // Topics 5 and 3 both have order 1 below their own parents, so the parents decide: topic 2 has
    // order 2 and topic 1 has order 1, which puts 5 after 3.
    EXPECT_GT(CompareInTreeOrder(tree, 5, 3), 0);
    EXPECT_EQ(CompareInTreeOrder(tree, 99, 1), 0);

    // A flat module keeps the statement's order.
    const TTopicTable flat{{1, {0, 2}}, {2, {0, 1}}};
    // By the order numbers alone the result would be 2, 1. No topic here has a parent, so the
    // numbers are not used and the hits stay as they came.
    std::vector<int> same{1, 2};
    SortHitsInTreeOrder(flat, same);
    EXPECT_EQ(same, (std::vector<int>{1, 2}));

    // Parents that loop end the walk instead of hanging it.
    const TTopicTable loop{{1, {2, 1}}, {2, {1, 2}}, {3, {0, 1}}};
    // Topics 1 and 2 name each other as parent. Only the count is checked, because no order is
    // promised for such data, merely that the sort returns and loses no hit.
    std::vector<int> looped{2, 3, 1};
    SortHitsInTreeOrder(loop, looped);
    EXPECT_EQ(looped.size(), 3u);
}

// A set is stored in a section of its own named after it, as SETS.Books further down. Brackets,
// equals signs, line breaks and tabs are refused, and so is a name that is empty or blank; dots
// and inner blanks are fine.
TEST(BookSearchRulesTest, SetNamesThatWouldBreakTheSettingsAreRefused) {
    for (const QString& name : {u"Greek"_qs, u"my set 2"_qs, u"a.b"_qs})
        EXPECT_TRUE(IsValidSetName(name)) << name.toStdString();
    for (const QString& name :
         {QString(), u"  "_qs, u"a]b"_qs, u"[a"_qs, u"a=b"_qs, u"a\nb"_qs, u"a\rb"_qs, u"a\tb"_qs})
        EXPECT_FALSE(IsValidSetName(name)) << name.toStdString();
}

// ---- The view over modules made by the test ----------------------------------------------------

class BookSearchViewTest : public BookModulesFixture {
protected:
    // The base class has to be set up first, because its modules are what the view searches. The
    // view comes last and is wired to the fixture fields.
    void SetUp() override {
        BookModulesFixture::SetUp();
        RegisterFindSearchWord();
        // Topic ids count the captions from 1, so "Faith and love" is topic 4 of dct. The
        // commentary lists John 3:16 before Genesis 1:1 to make row order and Bible order differ.
        // The updates on tree put topic 3 below 2 and topic 4 below 3. The reading plan is there
        // to be left out of searches.
        OpenModules({
            {u"dct"_qs,
             TModuleKind::Dictionary,
             u"Dct"_qs,
             {"Faith", "Jacob's well", "Hope", "Faith and love"}},
            {u"bk"_qs, TModuleKind::Book, u"Bk"_qs, {"Of faith", "Of works"}},
            {u"cmt"_qs,
             TModuleKind::Commentary,
             u"Cmt"_qs,
             {},
             {{43, 3, 16, 16}, {1, 1, 1, 1}},
             {},
             "insert into content(topic_id, data) values(1, '{\\rtf1 faith for the world}');"
             "insert into content(topic_id, data) values(2, '{\\rtf1 in the beginning faith}');"},
            {u"tree"_qs,
             TModuleKind::Dictionary,
             u"Tree"_qs,
             {"Faith", "Hope", "faith under hope", "faith deep"},
             {},
             {},
             "update topics set pid=2 where id=3; update topics set pid=3 where id=4;"
             "update topics set rel_order=1 where id in (3,4); update topics set rel_order=5 where id=2;"},
            {.Name = u"plan"_qs,
             .Kind = TModuleKind::ReadingPlan,
             .Abbreviation = u"Plan"_qs,
             .Config = {{"id", "plan"}}},
        });
        view = std::make_unique<TfmBookSearch>();
        view->SetSettingsSection(Section);
        TBookSearchViewEvents events;
        // Both getters read the fixture fields at the moment of the call, so a test can change
        // current or tabs after SetUp and the next search sees it.
        events.OnGetActiveBookModule = [this](IBookSearchView*) { return current; };
        events.OnGetActiveBookTabModules = [this](IBookSearchView*) { return tabs; };
        events.OnShowTopic = [this](IBookSearchView*, TModule* module, const TSearchParams* params,
                                    const QString&, int topicId) {
            // The view may report without parameters, which is recorded as an empty word list, and
            // without a module when its results are cleared.
            shown.push_back({module, params ? params->Words : QStringList(), topicId});
        };
        view->SetEvents(events);
    }
    void TearDown() override {
        // The view goes while the modules still exist, since its results hold pointers to them.
        // The word search hook is taken out afterwards, so that it does not reach into the next
        // test.
        view.reset();
        SetFindSearchWordHook(nullptr);
        BookModulesFixture::TearDown();
    }

    TTntMemIniFileEx& Ini() { return *GetConfigIni(); }

    // Searches the query over the modules.
    void Search(const QString& query, const TModules& modules, TBookSearchOptions options = {}) {
        // The tabs must be filled before the search: ActiveViewModules makes the view ask for them
        // through its event. The search runs to its end inside SearchFor, so results can be
        // checked right after this call.
        tabs = QList<TModule*>(modules.begin(), modules.end());
        view->SetSearchWhat(TBookSearchWhat::ActiveViewModules);
        view->SetOptions(options);
        view->SearchFor(query);
    }

    // The topic captions found in each module, by module abbreviation.
    std::map<QString, QStringList> Found() const {
        std::map<QString, QStringList> found;
        // Groups and parameters run in parallel: entry g of ResultParams names the module whose
        // hits are in entry g of ResultGroups.
        for (size_t g = 0; g < view->ResultGroups().size(); ++g) {
            TModule* module = view->ResultParams()[g]->Module;
            // The index operator creates the entry even for a group without hits. An empty map
            // therefore proves that a module with no match gets no group at all.
            QStringList& captions = found[module->Abbreviation()];
            for (const TSearchRec& hit : view->ResultGroups()[g])
                captions << module->GetTopicCaption(hit.TopicId);
        }
        return found;
    }

    // One call of OnShowTopic as the view made it.
    struct TShown {
        TModule* Module;
        QStringList Words;
        int TopicId;
    };
    // Views that share this section share their stored settings, which is how the tests below read
    // back what another view saved.
    const QString Section = u"tlbx._book_search_view_1"_qs;
    std::unique_ptr<TfmBookSearch> view;
    // Stays null unless a test sets it, so a search in the current module finds no module.
    TModule* current = nullptr;
    QList<TModule*> tabs;
    // Calls are appended in order and never removed by the fixture; a test that counts them clears
    // the list first.
    std::vector<TShown> shown;
};

TEST_F(BookSearchViewTest, WordsFindTheirTopicsInEveryModuleKind) {
    TBookSearchOptions both = BookOptions(0, true, true);
    // The modules are given in this order and their root rows follow it, one row for each module
    // with hits.
    Search(u"faith"_qs, {Module(u"dct"_qs), Module(u"bk"_qs), Module(u"cmt"_qs)}, both);
    using L = QStringList;
    EXPECT_EQ(
        Found(),
        (std::map<QString, L>{
            {u"Dct"_qs, L{u"Faith"_qs, u"Faith and love"_qs}},
            {u"Bk"_qs, L{u"Of faith"_qs}},
            // Bible order, not the order of the rows
            {u"Cmt"_qs, {Module(u"cmt"_qs)->GetTopicCaption(2), Module(u"cmt"_qs)->GetTopicCaption(1)}}}));
    // Two hits in Dct, one in Bk and two in Cmt. With several modules the label gives their
    // number, with a single one its abbreviation.
    EXPECT_EQ(view->lblInfo->text(), u"Found 5 matches in [3 module(s)]"_qs);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(view->vt->topLevelItemCount(), 3);
    // The view is not shown in this test, so isVisible would be false in any case; isVisibleTo
    // asks whether the panel itself is hidden once the search has ended.
    EXPECT_FALSE(view->pnlESC->isVisibleTo(view.get()));

    // An apostrophe and its full-width form (which folds to one) are words
    // like any other, whole words and case as asked.
    for (const QString& query : {u"jacob's"_qs, u"Jacob\uFF07s"_qs, u"'jacob's' \"well of\""_qs}) {
        // These are searches for any word, so the quotes in the third query do not hold "well of"
        // together. No other caption of dct contains one of its words, and the result stays a
        // single topic.
        Search(query, {Module(u"dct"_qs)}, both);
        EXPECT_EQ(Found(), (std::map<QString, L>{{u"Dct"_qs, L{u"Jacob's well"_qs}}})) << query.toStdString();
    }
    Search(u"Jacob's"_qs, {Module(u"dct"_qs)}, BookOptions(0, true, false, false));
    EXPECT_EQ(Found().size(), 1u);
    // With case kept, jacob's does not match the caption "Jacob's well", while the capitalised
    // query just before does.
    Search(u"jacob's"_qs, {Module(u"dct"_qs)}, BookOptions(0, true, false, false));
    EXPECT_TRUE(Found().empty());
    // "fait" is only a part of Faith, so the whole-words option rejects it.
    Search(u"fait"_qs, {Module(u"dct"_qs)}, BookOptions(0, true, false, true, true));
    EXPECT_TRUE(Found().empty());
    EXPECT_EQ(view->lblInfo->text(), u"No matches in [Dct]"_qs);

    // All words, and a query that would break a statement built as text.
    Search(u"faith love"_qs, {Module(u"dct"_qs)}, BookOptions(1, true, false));
    EXPECT_EQ(Found(), (std::map<QString, L>{{u"Dct"_qs, L{u"Faith and love"_qs}}}));
    // Pasted into the statement, "or 1=1" would match every topic. Bound as a value, the whole
    // phrase is looked up literally and is found nowhere, and the empty box list below shows that
    // no error was reported either.
    Search(u"x') or 1=1 or Locate(subject, '011"_qs, {Module(u"dct"_qs)}, BookOptions(2, true, true));
    EXPECT_TRUE(Found().empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BookSearchViewTest, SubjectsOfACommentaryAreNeverSearched) {
    // The statement for this choice is empty, so the module is passed over rather than searched in
    // vain. The label then reads "No matches" without a module name, unlike a search that ran and
    // found nothing.
    Search(u"faith"_qs, {Module(u"cmt"_qs)}, BookOptions(0, true, false));
    EXPECT_TRUE(view->ResultGroups().empty());
    EXPECT_EQ(view->lblInfo->text(), u"No matches"_qs);
}

TEST_F(BookSearchViewTest, HitsOfABookComeInTreeOrder) {
    // Hope is not a hit itself, yet its place in the tree still decides where the two topics below
    // it go, so the sort needs the whole topic table and not just the hits.
    Search(u"faith"_qs, {Module(u"tree"_qs)}, BookOptions(0, true, false));
    // Topic 3 lies under "Hope" (order 5), topic 4 under topic 3.
    EXPECT_EQ(Found()[u"Tree"_qs], (QStringList{u"Faith"_qs, u"faith under hope"_qs, u"faith deep"_qs}));
}

TEST_F(BookSearchViewTest, NothingToSearchSaysSoAndOffersTheChoice) {
    // No module: the module-choice menu opens.
    view->SetSearchWhat(TBookSearchWhat::CurrentModule);
    // The current module is null here, so there is nothing to search: the user gets a message and
    // then the menu to pick modules from.
    view->SearchFor(u"faith"_qs);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetMessageText("rc_booksearch_choosebooks"));
    EXPECT_TRUE(view->popupSearchWhat->isVisible());
    // Closed by hand so that the open menu does not take part in the searches that follow.
    view->popupSearchWhat->close();

    // Reading plans are not searched: only plans, nothing at all.
    ASSERT_NE(Module(u"plan"_qs), nullptr);
    Search(u"faith"_qs, {Module(u"plan"_qs)}, BookOptions(0, true, true));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, GetMessageText("rc_booksearch_readingplansonly"));
    EXPECT_TRUE(view->ResultGroups().empty());
    // A plan next to a book is skipped without a message: the box count stays at 2 and only the
    // book yields a group.
    Search(u"faith"_qs, {Module(u"plan"_qs), Module(u"bk"_qs)}, BookOptions(0, true, true));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(view->ResultGroups().size(), 1u);

    // The prompt or an empty box does nothing.
    view->SetInputText(QString());
    view->cmdSearchClick();
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(BookSearchViewTest, EscBetweenModulesAsksAndKeepsWhatWasFound) {
    const TModules modules{Module(u"dct"_qs), Module(u"bk"_qs), Module(u"tree"_qs), Module(u"cmt"_qs)};
    view->show();
    int searched = 0;
    // Called from inside the running search after each module, which lets the test press keys
    // while the view is still busy.
    view->OnModuleSearched = [&](TModule*) {
        if (++searched != 3)
            return;
        // Esc during the third module; a click on the view waits for the end.
        QTest::keyClick(view->vt, Qt::Key_Escape);
        QTest::keyClick(view->vt, Qt::Key_A);
        // Esc is not among the held events; it is noted as the wish to cancel. Other keys are kept
        // back so that they cannot change the view in the middle of a search.
        EXPECT_EQ(view->EscWatch()->HeldCount(), 2) << "the key A, pressed and released";
    };
    // Set before the search because the question is asked while Search is still running.
    answer = IDYES;
    Search(u"faith"_qs, modules, BookOptions(0, true, true));
    // The question comes only after the third module is finished, so its hits are kept as well:
    // three modules searched, three groups, and cmt never reached.
    EXPECT_EQ(searched, 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Cancel searching?"_qs);
    EXPECT_EQ(view->ResultGroups().size(), 3u);

    // No goes on with the next module.
    searched = 0;
    answer = IDNO;
    Search(u"faith"_qs, modules, BookOptions(0, true, true));
    // Esc is pressed after the third module again, but No lets the loop run on to the fourth.
    EXPECT_EQ(searched, 4);
    EXPECT_EQ(view->ResultGroups().size(), 4u);
}

TEST_F(BookSearchViewTest, ChosenTopicGoesToTheBookViewWithItsWords) {
    // All words are required, and only topic 4, "Faith and love", has both in its caption.
    Search(u"faith love"_qs, {Module(u"dct"_qs)}, BookOptions(1, true, true));
    QTreeWidgetItem* root = view->vt->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), u"Dct"_qs);
    // Whatever the search itself reported is dropped, so that exactly one call can come from
    // choosing the row.
    shown.clear();
    view->vt->setCurrentItem(root->child(0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Module, Module(u"dct"_qs));
    EXPECT_EQ(shown[0].Words, (QStringList{u"faith"_qs, u"love"_qs}));
    EXPECT_EQ(shown[0].TopicId, 4);

    // The module goes: so do the results and the query, and the book view
    // is told (no module).
    view->ClearIfModuleSearched(Module(u"bk"_qs));
    EXPECT_EQ(view->vt->topLevelItemCount(), 1);
    view->ClearIfModuleSearched(Module(u"dct"_qs));
    EXPECT_EQ(view->vt->topLevelItemCount(), 0);
    EXPECT_TRUE(view->ResultParams().empty());
    // An emptied box either is empty or shows its prompt, and both count as a cleared query.
    EXPECT_TRUE(view->GetInputText().isEmpty() || view->ShowsPrompt());
    EXPECT_EQ(shown.back().Module, nullptr);
}

TEST_F(BookSearchViewTest, RestingOnATopicPreviewsItMarkedAsTheSettingSays) {
    FakeHoverPopup popup;
    popup.showable = true;
    // The view reaches the popup through this function, which refers to a local object. It has to
    // be unregistered before the test ends.
    RegisterHoverPopup([&popup] { return &popup; });
    view->resize(300, 400);
    view->show();
    Search(u"love"_qs, {Module(u"dct"_qs)}, BookOptions(0, true, true));
    QTreeWidget& tree = *view->vt;
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    // Sends the move straight to the viewport, where a tree receives its mouse events, instead of
    // moving the real cursor. That way the held keys can be chosen freely. The point lies 4 pixels
    // inside the row, so the row must have been laid out, hence the resize and show above.
    const auto moveTo = [&tree](QTreeWidgetItem* row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint point = tree.visualItemRect(row).topLeft() + QPoint(4, 4);
        QMouseEvent move(QEvent::MouseMove, QPointF(point), tree.viewport()->mapToGlobal(QPointF(point)),
                         Qt::NoButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(tree.viewport(), &move);
    };
    // Collects the text of the items whose tag carries the search mark. Marked words are items of
    // their own, so "love" comes back without the words around it.
    const auto markedItems = [&popup] {
        QStringList marked;
        for (int i = 0; i < popup.reader->Document().ItemCount(); ++i)
            if (popup.reader->Document().GetItemTag(i).find("_MARKSEARCH_") != std::string::npos)
                marked << popup.reader->Document().GetItemText(i);
        return marked;
    };
    // A module row shows nothing; a topic row its topic with the word marked.
    moveTo(tree.topLevelItem(0));
    EXPECT_TRUE(popup.shownFor.empty());
    moveTo(tree.topLevelItem(0)->child(0));
    ASSERT_EQ(popup.shownFor.size(), 1u);
    EXPECT_EQ(popup.content.Key, 4);
    EXPECT_EQ(popup.content.Module, Module(u"dct"_qs));
    EXPECT_EQ(markedItems(), QStringList{u"love"_qs});

    // 2: only while Ctrl is held; 0: never.
    struct TPreviewCase {
        int mode;
        Qt::KeyboardModifiers modifiers;
        bool shown;
    };
    const TPreviewCase cases[] = {
        {2, Qt::NoModifier, false}, {2, Qt::ControlModifier, true}, {0, Qt::ControlModifier, false}};
    for (const TPreviewCase& c : cases) {
        Config::Write(SearchViewsSettings::kBookPreviewMode, c.mode);
        // Each case starts with the popup hidden and the record empty, because the mouse always
        // goes to the same row.
        popup.HidePopup(0);
        popup.shownFor.clear();
        moveTo(tree.topLevelItem(0)->child(0), c.modifiers);
        EXPECT_EQ(popup.shownFor.size(), c.shown ? 1u : 0u) << c.mode << " " << int(c.modifiers);
    }
    // Both registrations must go while the popup is still alive; otherwise they would point to a
    // destroyed object.
    ForgetHoverPopup(&popup);
    RegisterHoverPopup(nullptr);
}

TEST_F(BookSearchViewTest, ExportTakesTheSelectedTopicsPerModule) {
    // Stands in for the real export and keeps what it was given. AllowAll starts as true so that
    // the false checked at the end can only come from the call.
    struct TRecordingExporter : ITopicExporter {
        void Execute(QWidget*, const TModules& modules, const std::vector<std::vector<int>>& ids,
                     bool allowAll) override {
            Modules = modules;
            Ids = ids;
            AllowAll = allowAll;
        }
        TModules Modules;
        std::vector<std::vector<int>> Ids;
        bool AllowAll = true;
    };
    auto exporter = std::make_shared<TRecordingExporter>();
    // The exporter is shared by the whole program, so the former one is kept and put back before
    // the checks.
    const auto previous = RegisterTopicExporter(exporter);
    Search(u"faith"_qs, {Module(u"dct"_qs), Module(u"bk"_qs)}, BookOptions(0, true, false));
    view->vt->clearSelection();
    // The second hit of Dct is topic 4. Selecting the module row of Bk stands for the hits below
    // it, which is topic 1 alone and not "Of works". The ids come out as one list per module, in
    // the order of the modules.
    view->vt->topLevelItem(0)->child(1)->setSelected(true);
    view->vt->topLevelItem(1)->setSelected(true);
    view->cmdExportTopicsClick();
    RegisterTopicExporter(previous);
    EXPECT_EQ(exporter->Modules, (TModules{Module(u"dct"_qs), Module(u"bk"_qs)}));
    EXPECT_EQ(exporter->Ids, (std::vector<std::vector<int>>{{4}, {1}}));
    EXPECT_FALSE(exporter->AllowAll);
}

TEST_F(BookSearchViewTest, SettingsKeepTheQueryAndOptionsButNeverThePrompt) {
    view->SetOptions(BookOptions(2, true, false, false, true));
    view->SetSearchWhat(TBookSearchWhat::AllModules);
    view->SetInputText(u"hope"_qs);
    view->SaveSettings(Ini());
    EXPECT_EQ(Config::Read(Ini(), SearchViewsSettings::kPhrase.For(Section)), u"hope"_qs);

    // A second view on the same section must take over everything the first one saved, including
    // the choice of modules.
    TfmBookSearch other;
    other.SetSettingsSection(Section);
    other.LoadSettings(Ini());
    EXPECT_EQ(other.GetInputText(), u"hope"_qs);
    EXPECT_EQ(other.SearchWhat(), TBookSearchWhat::AllModules);
    const TBookSearchOptions options = other.Options();
    EXPECT_EQ(options.SearchType, 2);
    EXPECT_TRUE(options.SearchSubjects);
    EXPECT_FALSE(options.SearchContent);
    EXPECT_FALSE(options.IgnoreCase);
    EXPECT_TRUE(options.WholeWords);

    // Empties the box so that it shows its prompt, the state in which saving could mistake the
    // prompt for a query.
    other.SetInputText(QString());
    other.FocusInput();
    ASSERT_TRUE(other.ShowsPrompt()) << other.GetInputText().toStdString();
    other.SaveSettings(Ini());
    // The last argument is returned for a key that is absent, so this tells a phrase written as
    // empty from one that was never written, and from the prompt text.
    EXPECT_EQ(Config::Read(Ini(), SearchViewsSettings::kPhrase.For(Section), u"-"_qs), QString());
    TfmBookSearch third;
    third.SetSettingsSection(Section);
    third.LoadSettings(Ini());
    EXPECT_TRUE(third.ShowsPrompt());
}

// ---- Options and the library -------------------------------------------------------------------

TEST_F(BookSearchViewTest, OptionsWithNothingToSearchInComeBack) {
    view->show();
    view->ShowOptions();
    // The form is reached only after ShowOptions, which brings it up. Content is ticked at first,
    // so taking that tick away leaves neither subjects nor content to search.
    TfmBookSearchOptions& fm = *view->OptionsForm()->fm;
    EXPECT_TRUE(fm.chkSearchContent->isChecked());
    fm.optAll->setChecked(true);
    fm.chkWholeWords->setChecked(true);
    fm.chkSearchContent->setChecked(false);
    fm.OnClose();
    // Lets work queued by the closing run before the popup is looked at; the same is needed after
    // the second close.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetMessageText("rc_booksearch_what"));
    EXPECT_TRUE(view->fpOptions->IsPoppedUp());
    // What was ticked stays.
    EXPECT_TRUE(fm.optAll->isChecked());
    EXPECT_TRUE(fm.chkWholeWords->isChecked());

    // With one part ticked the form closes without another message, and only now do the options
    // count for the view: optAll arrives as search type 1.
    fm.chkSearchSubjects->setChecked(true);
    fm.OnClose();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(view->fpOptions->IsPoppedUp());
    EXPECT_EQ(view->Options().SearchType, 1);
    EXPECT_TRUE(view->Options().SearchSubjects);
    EXPECT_TRUE(view->Options().WholeWords);
}

namespace {

// The ticked modules of a library, by abbreviation.
QStringList LibraryTicks(const TfrmLibrary& library) {
    QStringList ticked;
    // Reads the layout and not the check boxes, so a tick set in the tree shows up here only if
    // the library passed it on.
    for (TModule* module : ModulesOfLayout(library.Layout(), false))
        ticked << module->Abbreviation();
    return ticked;
}

// Ticks the rows of the modules in the library's tree, as the user does.
void TickLibraryRows(TfrmLibrary& library, const QStringList& abbreviations) {
    // Visits rows at every level and compares the text of the first column. It only adds ticks and
    // leaves the other rows as they are.
    for (QTreeWidgetItemIterator it(library.vt); *it; ++it)
        if (abbreviations.contains((*it)->text(0)))
            (*it)->setCheckState(0, Qt::Checked);
}

} // namespace

TEST_F(BookSearchViewTest, LibraryGroupingKeepsTheTicks) {
    // Opens the library and also makes it the place to search, with nothing ticked yet.
    view->ChooseModulesManually();
    TfrmLibrary& library = *view->LibraryForm();
    EXPECT_EQ(view->SearchWhat(), TBookSearchWhat::Library);
    EXPECT_TRUE(LibraryTicks(library).isEmpty());
    TickLibraryRows(library, {u"Dct"_qs, u"Cmt"_qs});
    // Each grouping arranges the rows anew, so the ticks have to survive outside the rows.
    // Grouping by type comes last because the next step needs group rows.
    for (QAction* grouping : {library.optGroupAlpha, library.optGroupFlat, library.optGroupByType}) {
        grouping->trigger();
        QStringList ticks = LibraryTicks(library);
        // The order of the modules may change with the grouping; only the set of them matters.
        ticks.sort();
        EXPECT_EQ(ticks, (QStringList{u"Cmt"_qs, u"Dct"_qs})) << grouping->objectName().toStdString();
    }
    // A group row ticks its modules.
    QTreeWidgetItem* group = nullptr;
    // Looks for a group of at least two modules. Dct and Tree are both dictionaries, so grouping
    // by type provides one.
    for (int i = 0; i < library.vt->topLevelItemCount(); ++i)
        if (library.vt->topLevelItem(i)->childCount() > 1)
            group = library.vt->topLevelItem(i);
    ASSERT_NE(group, nullptr);
    group->setCheckState(0, Qt::Checked);
    // Dct and Cmt were ticked before, and the group adds at least one more module.
    EXPECT_GE(LibraryTicks(library).size(), 3);

    // Closing keeps the choice in the view's section; a new view searches it.
    view->fpLibrary->ClosePopup();
    // This view never opened a library, so it can know the modules only from the stored settings.
    TfmBookSearch other;
    other.SetSettingsSection(Section);
    other.SetSearchWhat(TBookSearchWhat::Library);
    EXPECT_EQ(other.GetModulesToSearch().size(), size_t(LibraryTicks(library).size()));
}

TEST_F(BookSearchViewTest, TicksComeFromTheFirstItemOfAModule) {
    TTabsLayout from, to;
    // Two items for one module with different ticks: the first, unticked, is the one that counts.
    from.Add(TTabsLayout::NewItem(u"dct"_qs, QString(), false, u"Dct"_qs, Module(u"dct"_qs)));
    from.Add(TTabsLayout::NewItem(u"dct"_qs, QString(), true, u"Dct"_qs, Module(u"dct"_qs)));
    from.Add(TTabsLayout::NewItem(u"bk"_qs, QString(), true, u"Bk"_qs, Module(u"bk"_qs)));
    to.Add(TTabsLayout::NewItem(u"bk"_qs, QString(), false, u"Bk"_qs, Module(u"bk"_qs)));
    to.Add(TTabsLayout::NewItem(u"dct"_qs, QString(), true, u"Dct"_qs, Module(u"dct"_qs)));
    to.Add(TTabsLayout::NewItem(u"cmt"_qs, QString(), true, u"Cmt"_qs, Module(u"cmt"_qs)));
    CopyTicks(&from, to);
    // Bk takes its tick from the source, Dct loses its own because the first source item has none,
    // and Cmt loses its own because the source does not list it.
    EXPECT_EQ(ModulesOfLayout(to, false), (TModules{Module(u"bk"_qs)}));
    // Onto itself: every tick goes.
    CopyTicks(&from, from);
    EXPECT_TRUE(ModulesOfLayout(from, false).empty());
}

TEST_F(BookSearchViewTest, ClearThenOkStoresAnEmptyChoice) {
    view->ChooseModulesManually();
    TfrmLibrary& library = *view->LibraryForm();
    TickLibraryRows(library, {u"Dct"_qs});
    library.cmdClear->click();
    EXPECT_TRUE(LibraryTicks(library).isEmpty());
    library.cmdClose->click();

    TfmBookSearch other;
    other.SetSettingsSection(Section);
    other.SetSearchWhat(TBookSearchWhat::Library);
    // A stored empty choice has to stay empty, and must not be taken for a missing one and
    // replaced by some default.
    EXPECT_TRUE(other.GetModulesToSearch().empty());
    view->SearchFor(u"faith"_qs);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetMessageText("rc_booksearch_choosebooks"));
    view->popupSearchWhat->close();
}

TEST_F(BookSearchViewTest, SetsAreSavedLoadedAndDeletedWithoutAQuestion) {
    view->ChooseModulesManually();
    TfrmLibrary& library = *view->LibraryForm();
    TickLibraryRows(library, {u"Bk"_qs});
    // Refused names are reported by the return value alone; the check for empty boxes at the end
    // covers these two calls as well.
    EXPECT_FALSE(library.SaveNewSet(u"bad]name"_qs));
    EXPECT_FALSE(library.SaveNewSet(u"  "_qs));
    EXPECT_TRUE(library.SaveNewSet(u"Books"_qs));
    EXPECT_TRUE(Ini().SectionExists(u"SETS.Books"_qs));

    // The menus are filled when they are about to open, so this has to run before their actions
    // are read, and again after the sets have changed.
    library.cmdSetsActionsPopup();
    ASSERT_EQ(library.mnuLoad->actions().size(), 1);
    EXPECT_EQ(library.mnuSave->actions().size(), 5);
    // Cleared first, so that the tick on Bk can only have come from loading the set.
    library.cmdClear->click();
    library.mnuLoad->actions()[0]->trigger();
    EXPECT_EQ(LibraryTicks(library), QStringList{u"Bk"_qs});

    // The set as the choice of the menu.
    view->popupSearchWhatPopup();
    ASSERT_EQ(view->cmdSWSavedSet->actions().size(), 1);
    // Choosing a set switches the view to saved sets and remembers its name; the modules are then
    // taken from that set.
    view->cmdSWSavedSet->actions()[0]->trigger();
    EXPECT_EQ(view->SearchWhat(), TBookSearchWhat::SavedSet);
    EXPECT_EQ(view->SavedSetName(), u"Books"_qs);
    EXPECT_EQ(view->GetModulesToSearch(), TModules{Module(u"bk"_qs)});

    library.cmdSetsActionsPopup();
    library.mnuDelete->actions()[0]->trigger();
    EXPECT_FALSE(Ini().SectionExists(u"SETS.Books"_qs));
    EXPECT_TRUE(boxes.empty());
}
