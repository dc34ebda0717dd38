/*
 * Drives the Bible search view the way a reader does: a query goes in, the button starts a run on
 * a worker, and the tests then examine the result sets, the tree rows, the rendered verses and the
 * pop-up. The fixture adds two small Bibles, and NewView ties the view to the member current,
 * which a test may change later to give the view another current Bible. Results are read only
 * after WaitForSearch, while StartHeld stops a run midway for the tests that interrupt it.
 */
#include "search/views/uFmBibleSearch.h"

#include "foundation/versification/ovConst.h"
#include "markup/document/uDataMod.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichView.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/views/SearchResultsModel.h"
#include "search/views/SearchResultsTree.h"
#include "store/TVolumeManager.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/search_views/SearchViewFixture.h"
#include "tests/support/RecordedBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>

#include <atomic>
#include <functional>
#include <ostream>

// Lets a failed comparison print a hit as its first verse and span: {1+2} is a match running from
// verse 1 to verse 3.
std::ostream& operator<<(std::ostream& out, const TBSearchRec& hit) {
    return out << "{" << hit.VerseIndex << "+" << hit.Span << "}";
}

namespace {

// NewView loads the view from this section and stores the selected Bibles in the same one, so both
// sides have to use this constant.
const QString SearchRunSection = QStringLiteral("tlbx._search_view_1");
// John 1:1 and the verses of the NEAR Bible.
const int JohnOne = FirstVerseOfBook(43);
// λόγος stands here twice, and the regex test counts on exactly two marks.
const char* const GreekJohnOne = "Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν";

} // namespace

// The two copies of the sample Bible, a Greek one ("greek") and a small
// English one whose verses NEAR matches span ("near").
class BibleSearchRunTest : public SearchViewFixture {
protected:
    std::map<QString, std::string> OtherBibles() const override {
        // The numbers are verse indices. In the near Bible "beginning" and "light" stand two
        // verses apart at 1 and 3, together in 10, and two apart in reverse order at 20 and 22;
        // these distances decide what near2 finds.
        return {{QStringLiteral("greek.ont"), BibleText(WholeBibleLines, {{JohnOne, GreekJohnOne}})},
                {QStringLiteral("near.ont"), BibleText(WholeBibleLines, {{1, "In the beginning"},
                                                                         {3, "Let there be light"},
                                                                         {10, "light and beginning"},
                                                                         {20, "light"},
                                                                         {22, "beginning"}})}};
    }
    void SetUp() override {
        SearchViewFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so this one has to stop by
        // itself before it looks up Bibles.
        if (!Opened())
            return;
        greek = VolumeManager()->FindByName(QStringLiteral("greek"));
        near = VolumeManager()->FindByName(QStringLiteral("near"));
        ASSERT_TRUE(greek && near);
        current = kjv;
    }

    // A view searching the Bibles (the current one when there is one).
    std::unique_ptr<TfmBibleSearch> NewView(const TVolumes& bibles) {
        auto view = std::make_unique<TfmBibleSearch>();
        TBibleSearchViewEvents events;
        // Reads current at the time of the call, not when the view is built, so a test can switch
        // the current Bible under a living view. It captures the fixture, which therefore has to
        // outlive the view.
        events.OnGetSearchVolume = [this](IBibleSearchView*, TVolumePtr& volume, int& book, QString& section) {
            volume = current;
            book = 43;
            section = QStringLiteral("tlbx._bible_view_1");
        };
        view->SetEvents(events);
        // Reports no modifier keys, so a key held down on the machine running the tests cannot
        // change what a click does.
        view->KeyState = [] { return Qt::KeyboardModifiers(); };
        view->LoadSettings(Ini(), SearchRunSection);
        // A single Bible is searched by making it the current one. Several are written to the
        // settings first, because the Selected choice takes its list from there.
        if (bibles.size() == 1) {
            current = bibles.front();
        } else {
            Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSet.For(SearchRunSection),
                          TVolumeManager::VolumesToText(bibles));
            view->SetSearchBiblesChoice(TSearchBiblesChoice::Selected);
        }
        view->resize(600, 500);
        return view;
    }
    // Blocks until the run is over, so the caller can read the results on its next line.
    static void Search(TfmBibleSearch& view, const QString& query) {
        view.SetInputText(query);
        view.cmdDetailedSearchClick(view.cmdDetailedSearch);
        view.WaitForSearch();
    }
    // Starts a search whose worker pauses itself at the first progress the
    // test names, and waits until it does.
    static void StartHeld(TfmBibleSearch& view, const QString& query,
                          const std::function<bool(const TBibleSearchRunProgress&)>& at) {
        // The worker goes on calling it after the test resumes it.
        const auto held = std::make_shared<std::atomic<bool>>(false);
        view.Runner().OnWorkerProgress = [&view, held, at](const TBibleSearchRunProgress& progress) {
            if (!*held && at(progress)) {
                // The pause is requested before the flag is set, so the test thread never sees the
                // flag without it. Once set, the flag also keeps later progress reports from
                // pausing the resumed run again.
                view.Runner().Pause();
                *held = true;
            }
        };
        view.SetInputText(query);
        view.cmdDetailedSearchClick(view.cmdDetailedSearch);
        // Handles events while waiting, so the view stays responsive to its worker. The loop ends
        // only when the condition is met, so a test has to name a point that its run is sure to
        // reach.
        while (!*held)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // A set that does not exist gives an empty list, so a missing Bible shows up as a failed
    // comparison instead of an access out of range.
    static std::vector<TBSearchRec> Hits(const TfmBibleSearch& view, size_t set = 0) {
        const auto& sets = view.Results().Sets();
        return set < sets.size() ? sets[set].Results.Hits() : std::vector<TBSearchRec>();
    }
    // The first hit row of the first Bible's first book.
    static QModelIndex FirstHitRow(TfmBibleSearch& view) {
        TSearchResultsModel& rows = view.Results();
        // Read from the inside out: the Bible's row, its first book, that book's first hit.
        return rows.index(0, 0, rows.index(0, 0, rows.index(0, 0)));
    }
    static QString ParsedText(TfmBibleSearch& view) {
        QString text;
        for (int i = 0; i < view.rvParsed->Document().ItemCount(); ++i)
            text += view.rvParsed->Document().GetItemText(i);
        return text;
    }

    // current is what the view is told is the open Bible; SetUp starts it at kjv, and NewView
    // replaces it when given a single Bible.
    TVolumePtr current, greek, near;
};

// --- The run --------------------------------------------------------------------------------------

TEST_F(BibleSearchRunTest, ANearMatchIsListedFromItsFirstVerseInOrder) {
    auto view = NewView({near});
    Search(*view, QStringLiteral("light near2 beginning"));
    ASSERT_EQ(view->Results().Sets().size(), 1u);
    // The match at verse 3 begins two verses back; found again from verse
    // 22 the one at verse 20 keeps its span.
    const std::vector<TBSearchRec> expected{{1, 2}, {10, 0}, {20, 2}};
    EXPECT_EQ(Hits(*view), expected);
    EXPECT_FALSE(view->Searching());
    // The view is never shown here, so isVisible would be false for both widgets; isVisibleTo asks
    // whether they would appear if the view did.
    EXPECT_TRUE(view->rvInput->isVisibleTo(view.get()));
    EXPECT_FALSE(view->prg->isVisibleTo(view.get()));
}

TEST_F(BibleSearchRunTest, AStrongsNumberInRegexModeSwitchesToBoolean) {
    // Has to exist before the search so that the message is recorded in Texts.
    RecordedBoxes boxes;
    auto view = NewView({kjv});
    view->optRegEx->setChecked(true);
    Search(*view, QStringLiteral("G2424"));
    EXPECT_TRUE(view->optBoolean->isChecked());
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("Switched to Boolean search"))) << boxes.Texts[0].toStdString();
    // The parameters of the run itself have to be Boolean too, not just the button the reader
    // sees.
    EXPECT_EQ(view->LastSearchParams().IsRegex, 0);
    EXPECT_EQ(view->Results().Sets().size(), 1u);
}

TEST_F(BibleSearchRunTest, ARegexThatDoesNotCompileShowsItsErrorInThePinkBox) {
    RecordedBoxes boxes;
    auto view = NewView({kjv, second});
    view->optRegEx->setChecked(true);
    view->tabs->setCurrentIndex(TfmBibleSearch::tabDetailed);
    Search(*view, QStringLiteral("(light"));
    // Not even an empty set is left for either Bible, which tells a query that failed from one
    // that found nothing.
    EXPECT_TRUE(view->Results().Sets().empty());
    EXPECT_TRUE(boxes.Texts.isEmpty());
    // TColor keeps red in the lowest byte, so this is full red with slightly less green and blue:
    // a pale pink.
    EXPECT_EQ(view->rvParsed->Color(), TColor(0x00F9F9FF));
    const QString shown = ParsedText(*view);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, QStringLiteral("No verses found"));
    // A query that finds nothing on the Detailed tab says so in the box's
    // own colour.
    view->optBoolean->setChecked(true);
    Search(*view, QStringLiteral("zzzqqq"));
    // A run without hits still leaves one set for each of the two Bibles.
    EXPECT_EQ(view->Results().Sets().size(), 2u);
    EXPECT_NE(view->rvParsed->Color(), TColor(0x00F9F9FF));
}

// A Boolean query that cannot be read tells the reader why, in the words of
// the language file.
TEST_F(BibleSearchRunTest, AQueryThatCannotBeReadSaysWhyInThePinkBox) {
    RecordedBoxes boxes;
    auto view = NewView({kjv});
    const struct {
        const char* query;
        const char* shown;
    } cases[] = {
        {"(faith", "The query cannot be searched: a closing parenthesis is missing."},
        {"faith and", "The query cannot be searched: a search word is missing at its end."},
        {"faith or or hope", "The query cannot be searched: an operator stands where a search word belongs."},
    };
    // The same view serves all cases, and the text is compared as a whole, so each message has to
    // replace the one before it rather than be added to it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Search(*view, QString::fromUtf8(c.query));
        EXPECT_TRUE(view->Results().Sets().empty());
        EXPECT_EQ(ParsedText(*view), QString::fromUtf8(c.shown));
        EXPECT_EQ(view->rvParsed->Color(), TColor(0x00F9F9FF));
    }
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

TEST_F(BibleSearchRunTest, YesDuringTheSecondBibleKeepsTheFirstAndPartOfTheSecond) {
    auto full = NewView({kjv});
    Search(*full, QStringLiteral("the"));
    // The uncut run gives the measure for both copies of the sample Bible: the first has to reach
    // this count and the second has to stay below it.
    const size_t all = Hits(*full).size();
    ASSERT_GT(all, 1000u);

    auto view = NewView({kjv, second, greek});
    RecordedBoxes boxes;
    // Queued before the question is asked, since the box takes its answer from this list.
    boxes.Answers << IDYES;
    // The worker holds still in the second Bible, a tenth of the way in.
    const QString secondName = second->ShortTitle();
    // The name is captured by value, as the worker goes on calling the condition after StartHeld
    // returns. The percentage is tested together with the name, so the same progress in the first
    // Bible does not stop the run.
    StartHeld(*view, QStringLiteral("the"), [secondName](const TBibleSearchRunProgress& progress) {
        return progress.BibleName == secondName && progress.Percent >= 10;
    });
    EXPECT_TRUE(view->Searching());
    view->AskCancelSearch();
    view->WaitForSearch();
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Cancel searching?")});
    // The Greek Bible was never reached, so it has no set at all, while the interrupted second
    // Bible keeps the hits found so far.
    ASSERT_EQ(view->Results().Sets().size(), 2u);
    EXPECT_EQ(Hits(*view, 0).size(), all);
    EXPECT_GT(Hits(*view, 1).size(), 0u);
    EXPECT_LT(Hits(*view, 1).size(), all);
}

TEST_F(BibleSearchRunTest, NoToTheQuestionLetsTheRunGoOn) {
    auto view = NewView({kjv});
    RecordedBoxes boxes;
    boxes.Answers << IDNO;
    StartHeld(*view, QStringLiteral("light"),
              [](const TBibleSearchRunProgress& progress) { return progress.Percent >= 5; });
    // Esc in the view asks as the call does.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the tree, so the test does not depend on keyboard focus.
    QApplication::sendEvent(view->vt, &esc);
    view->WaitForSearch();
    EXPECT_EQ(boxes.Texts.size(), 1);
    auto full = NewView({kjv});
    Search(*full, QStringLiteral("light"));
    // Pausing for the question may neither lose nor repeat a hit, so the list has to equal that of
    // an undisturbed run.
    EXPECT_EQ(Hits(*view), Hits(*full));
}

TEST_F(BibleSearchRunTest, ClosingTheViewEndsItsRun) {
    auto view = NewView({kjv, second});
    view->SetInputText(QStringLiteral("the"));
    view->cmdDetailedSearchClick(view->cmdDetailedSearch);
    EXPECT_TRUE(view->Searching());
    // Destroys the view while its worker may still be running. The events handled afterwards would
    // reach anything still queued for the dead view; the test passes when both lines get through
    // without a crash.
    view.reset();
    QApplication::processEvents();
}

TEST_F(BibleSearchRunTest, TheHistoryLimitDropsOneEntryPerRun) {
    auto view = NewView({near});
    for (const char* query : {"a", "b", "c", "d", "e"})
        Search(*view, QString::fromLatin1(query));
    ASSERT_EQ(view->GetHistoryList().size(), 5u);
    view->txtSearchHistoryItems->setText(QStringLiteral("3"));
    Search(*view, QStringLiteral("f"));
    // Newest first. The sixth run makes six entries and drops just one, "a", leaving five although
    // the limit is now 3. The next run again adds one and drops one, so the list stays at five and
    // is not cut down at once.
    EXPECT_EQ(Queries(view->GetHistoryList()), L({"f", "e", "d", "c", "b"}));
    Search(*view, QStringLiteral("g"));
    EXPECT_EQ(view->GetHistoryList().size(), 5u);
}

// --- The tree -------------------------------------------------------------------------------------

TEST_F(BibleSearchRunTest, ThreeBiblesGiveThreeRowsWithTheirBooks) {
    auto view = NewView({kjv, second, near});
    Search(*view, QStringLiteral("beginning"));
    TSearchResultsModel& rows = view->Results();
    ASSERT_EQ(rows.rowCount(), 3);
    // Rows follow the order of the Bibles given to NewView, so near is the third.
    const QModelIndex nearRow = rows.index(2, 0);
    EXPECT_EQ(rows.data(nearRow).toString(), near->ShortTitle());
    // The word stands in verses 1, 10 and 22, all in Genesis, which is why there is one book row
    // below holding all of the hits.
    EXPECT_EQ(rows.data(nearRow, TSearchResultsModel::StaticTextRole).toString(), QStringLiteral(" - 3 verses match"));
    ASSERT_EQ(rows.rowCount(nearRow), 1); // Genesis
    const QModelIndex genesis = rows.index(0, 0, nearRow);
    EXPECT_EQ(rows.data(genesis.siblingAtColumn(1)).toString(), QStringLiteral("3 (100%)"));
    ASSERT_EQ(rows.rowCount(genesis), 3);
    EXPECT_EQ(rows.data(rows.index(0, 0, genesis)).toString(), QStringLiteral("Gen 1:1"));
    // The tree needs index and parent to agree: going down to a row and back up has to give the
    // same parent index.
    EXPECT_EQ(rows.parent(rows.index(2, 0, genesis)), genesis);
    EXPECT_EQ(rows.parent(genesis), nearRow);
    // Expand all is on by default.
    EXPECT_TRUE(view->vt->isExpanded(genesis));
}

TEST_F(BibleSearchRunTest, RowsAreTintedByTestamentAndPlace) {
    using K = TSearchResultsModel;
    // The tint changes from green to red between books 39 and 40. A book row takes it when the
    // fourth field is set, a hit row when its row number is odd, and then more faintly. The fifth
    // field takes 20 off every channel: (255, 249, 249) becomes (235, 229, 229), and the untinted
    // Bible row goes from 255 to 235.
    const struct {
        TSearchRowPlace place;
        QColor color;
    } cases[] = {
        {{K::rowBook, 1, 0, false, false}, Qt::white},
        {{K::rowBook, 1, 0, true, false}, QColor(233, 255, 233)},
        {{K::rowBook, 40, 3, true, false}, QColor(255, 233, 233)},
        {{K::rowHit, 40, 0, false, false}, Qt::white},
        {{K::rowHit, 40, 1, false, false}, QColor(255, 249, 249)},
        {{K::rowHit, 39, 3, false, false}, QColor(245, 255, 245)},
        {{K::rowHit, 40, 1, false, true}, QColor(235, 229, 229)},
        {{K::rowBible, 0, 1, true, true}, QColor(235, 235, 235)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchRowColor(c.place), c.color) << c.place.Kind << " " << c.place.Book << " " << c.place.Row;
}

TEST_F(BibleSearchRunTest, GraphAndCountSortTheBooks) {
    auto view = NewView({kjv});
    Search(*view, QStringLiteral("faith"));
    TSearchResultsModel& rows = view->Results();
    const QModelIndex bible = rows.index(0, 0);
    // Reads the book rows in the order the model has now, so it has to be called again after every
    // header click.
    const auto books = [&] {
        std::vector<int> list;
        for (int r = 0; r < rows.rowCount(bible); ++r)
            list.push_back(rows.BookOf(rows.index(r, 0, bible)));
        return list;
    };
    const auto counts = [&] {
        std::vector<int> list;
        for (int book : books())
            list.push_back(rows.CountOfBook(0, book));
        return list;
    };
    const std::vector<int> inOrder = books();
    ASSERT_GT(inOrder.size(), 5u);
    EXPECT_TRUE(std::is_sorted(inOrder.begin(), inOrder.end()));
    view->vtHeaderClick(2);
    const std::vector<int> byCount = counts();
    // Sorted when read backwards means the largest count comes first.
    EXPECT_TRUE(std::is_sorted(byCount.rbegin(), byCount.rend()));
    EXPECT_EQ(byCount.front(), rows.MaxBookCount(0));
    // The bar is measured against the book with the most hits, so the top row after this sort is
    // full length.
    EXPECT_DOUBLE_EQ(rows.data(rows.index(0, 2, bible), TSearchResultsModel::GraphRole).toDouble(), 1.0);
    // A second click on the same column turns the order round.
    view->vtHeaderClick(2);
    const std::vector<int> reversed = counts();
    EXPECT_TRUE(std::is_sorted(reversed.begin(), reversed.end()));
    // Moving to the other column leaves the books from last to first, which the backward reading
    // below checks.
    view->vtHeaderClick(1);
    const std::vector<int> byBook = books();
    EXPECT_TRUE(std::is_sorted(byBook.rbegin(), byBook.rend()));
    // Hit rows follow their book.
    const QModelIndex first = rows.index(0, 0, bible);
    // Hit rows are found through their book row. If only the books were reordered, the first row
    // would still return hits of the book that used to stand there.
    const TBSearchRec* hit = rows.HitOf(rows.index(0, 0, first));
    ASSERT_TRUE(hit);
    EXPECT_EQ(GlobalUtils::BookOfVerseIndex(hit->VerseIndex), byBook.front());
}

TEST_F(BibleSearchRunTest, SynchronisedTextShowsTheCurrentBibleWithoutMarks) {
    auto view = NewView({kjv});
    Search(*view, QStringLiteral("light"));
    TSearchResultsModel& rows = view->Results();
    const QModelIndex hit = rows.index(0, 0, rows.index(0, 0, rows.index(0, 0)));
    ASSERT_EQ(rows.Kind(hit), TSearchResultsModel::rowHit);
    const TVsRefArray own = view->HitRefs(hit, kjv);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_FALSE(own[0].HitStarts.empty());

    view->chkSyncVerseText->setChecked(true);
    // The view already exists; it learns of the change by asking through its event.
    current = second;
    EXPECT_EQ(view->GetRenderVolume(hit), second);
    const TVsRefArray other = view->HitRefs(hit, second);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].VerseIndex, own[0].VerseIndex);
    // Hit positions belong to the text that was searched. In another Bible the same verse has
    // other words, so the reference keeps its verse index but carries no positions.
    EXPECT_TRUE(other[0].HitStarts.empty());
    // Text mode draws the row from the editor off screen.
    view->cmdShowText->setChecked(true);
    const QImage image = view->RenderVerseBitmap(hit, 300);
    EXPECT_EQ(image.width(), 300);
    EXPECT_GT(image.height(), 5);
    // Without synchronised text, the searched Bible again.
    view->chkSyncVerseText->setChecked(false);
    EXPECT_EQ(view->GetRenderVolume(hit), kjv);
}

TEST_F(BibleSearchRunTest, RegexHitsInAGreekBibleMarkTheirCharacters) {
    auto view = NewView({greek});
    view->optRegEx->setChecked(true);
    // Folded: without accents and breathings.
    Search(*view, QStringLiteral("λογος"));
    TSearchResultsModel& rows = view->Results();
    ASSERT_EQ(Hits(*view), (std::vector<TBSearchRec>{{JohnOne, 0}}));
    const QModelIndex hit = rows.index(0, 0, rows.index(0, 0, rows.index(0, 0)));
    const TVsRefArray refs = view->HitRefs(hit, greek);
    ASSERT_EQ(refs.size(), 1u);
    // Positions count QString characters, not UTF-8 bytes, and refer to the accented text although
    // the query was matched without accents. The end lies one past the last character, so end
    // minus start is the length.
    const QString text = QString::fromUtf8(GreekJohnOne);
    ASSERT_EQ(refs[0].HitStarts.size(), 2u);
    for (size_t k = 0; k < 2; ++k)
        EXPECT_EQ(text.mid(refs[0].HitStarts[k], refs[0].HitEnds[k] - refs[0].HitStarts[k]), QStringLiteral("λόγος"));
    // The rendered verse cuts each hit into an item of its own.
    TRVStyle sheet = MakeBibleDefStyle();
    TRichView editor;
    editor.SetStyle(&sheet);
    view->RenderVerseInto(editor, hit);
    // An item equals the bare word only when the text is cut both before and after it, so the
    // count shows that both edges of both hits are right.
    int marked = 0;
    for (int i = 0; i < editor.Document().ItemCount(); ++i)
        marked += editor.Document().GetItemText(i) == QStringLiteral("λόγος");
    EXPECT_EQ(marked, 2);
}

// Text mode: a row is as high as its verse's lines, a short verse one line.
TEST_F(BibleSearchRunTest, VerseRowsAreAsHighAsTheirLines) {
    auto view = NewView({near});
    Search(*view, QStringLiteral("let"));
    const QModelIndex hit = FirstHitRow(*view);
    ASSERT_EQ(view->Results().HitOf(hit)->VerseIndex, 3); // "Let there be light"
    view->cmdShowText->setChecked(true);
    const QImage oneLine = view->RenderVerseBitmap(hit, 500);
    // A word or less a line.
    const QImage narrow = view->RenderVerseBitmap(hit, 40);
    // A null image has height 0, and the height comparison below would then pass without anything
    // having been drawn.
    ASSERT_FALSE(oneLine.isNull());
    EXPECT_EQ(oneLine.width(), 500);
    EXPECT_EQ(narrow.width(), 40);
    // "Let there be light" has four words, so at one word or less a line it needs at least four
    // lines.
    EXPECT_GE(narrow.height(), 4 * oneLine.height());
}

// The marks of a Strong's number are on the number: the verses of its hits
// show the numbers, though the Bible view hides them.
TEST_F(BibleSearchRunTest, AStrongsNumberIsMarkedInTheVerseOfItsHit) {
    auto view = NewView({kjv});
    Search(*view, QStringLiteral("G26"));
    const QModelIndex hit = FirstHitRow(*view);
    ASSERT_EQ(view->Results().Kind(hit), TSearchResultsModel::rowHit);
    TRVStyle sheet = MakeBibleDefStyle();
    TRichView editor;
    editor.SetStyle(&sheet);
    view->RenderVerseInto(editor, hit);
    const TRVDocument& doc = editor.Document();
    QStringList marked, numbers;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const QString text = doc.GetItemText(i).trimmed();
        // Items with a negative style have no text style to look up, so they are passed over
        // before TextStyle is called below.
        if (doc.GetItemStyle(i) < 0 || !text.startsWith(u'G'))
            continue;
        numbers << text;
        if (sheet.TextStyle(doc.GetItemStyle(i)).BackColor != clNone)
            marked << text;
    }
    // With several numbers in the verse, the next check also proves that the others stay unmarked.
    EXPECT_GT(numbers.size(), 1) << "the verse's numbers";
    EXPECT_EQ(marked, QStringList{QStringLiteral("G26")}) << numbers.join(u' ').toStdString();
}

TEST_F(BibleSearchRunTest, CtrlWheelZoomsTheVerseRowsWithinItsLimits) {
    auto view = NewView({near});
    // Ctrl is carried by the event itself, since the view's KeyState reports no keys. A delta of
    // 120 is one notch of an ordinary wheel, and the event goes to the viewport, where a scroll
    // area receives its wheel input.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->vt->viewport(), &event);
    };
    ASSERT_EQ(view->RowPixelsPerInch(), 96);
    for (int i = 0; i < 6; ++i)
        wheel(-120);
    // Six notches down from 96 end at the lower limit, and sixty up are more than enough to reach
    // the upper one.
    EXPECT_EQ(view->RowPixelsPerInch(), 56);
    for (int i = 0; i < 60; ++i)
        wheel(120);
    EXPECT_EQ(view->RowPixelsPerInch(), 400);
    // An event without vertical movement has no direction and has to leave the size alone.
    wheel(0);
    EXPECT_EQ(view->RowPixelsPerInch(), 400);
}

TEST_F(BibleSearchRunTest, AHitRowShowsItsVersesInTheSharedPopup) {
    FakeHoverPopup popup;
    popup.showable = true;
    RegisterHoverPopup([&popup] { return &popup; });
    auto view = NewView({near});
    // The view has to be shown and its events handled before visualRect can give the place of the
    // row.
    view->show();
    Search(*view, QStringLiteral("light near2 beginning"));
    QApplication::processEvents();
    TSearchResultsModel& rows = view->Results();
    const QModelIndex hit = rows.index(0, 0, rows.index(0, 0, rows.index(0, 0)));
    ASSERT_EQ(rows.Kind(hit), TSearchResultsModel::rowHit);
    QWidget* viewport = view->vt->viewport();
    const QPoint at = view->vt->visualRect(hit).center();
    // Qt names no button as the cause of a move; the buttons held down are passed separately, and
    // that is what tells a drag from hovering.
    const auto mouse = [viewport](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(point), viewport->mapToGlobal(QPointF(point)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    mouse(QEvent::MouseMove, at, Qt::NoButton);
    ASSERT_EQ(popup.shownFor, std::vector<QWidget*>{view->vt});
    // The first hit is {1, 2}, so the pop-up covers the whole match from verse 1 to verse 3, not
    // just its first verse.
    EXPECT_EQ(popup.content.Range, (TBCVR{VerseIndexToBCV(1), VerseIndexToBCV(3)}));
    EXPECT_GT(popup.reader->Document().ItemCount(), 0);
    // The same verses are not filled in again.
    mouse(QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton);
    EXPECT_EQ(popup.kinds.size(), 1u);
    // Tooltips off: nothing.
    view->chkTooltips->setChecked(false);
    popup.content = {};
    mouse(QEvent::MouseMove, at, Qt::NoButton);
    EXPECT_EQ(popup.kinds.size(), 1u);
    // A drag hides the pop-up at once.
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Twelve pixels exceed Qt's default drag distance of ten, so this counts as a drag and not as
    // an unsteady click. The pop-up is hidden even though tooltips are off by now.
    mouse(QEvent::MouseMove, at + QPoint(0, 12), Qt::LeftButton);
    EXPECT_EQ(popup.hides, 1);
    mouse(QEvent::MouseButtonRelease, at + QPoint(0, 12), Qt::NoButton);
    // The registered function returns the address of a local object, so both registrations have to
    // be undone before the test returns, or later tests would reach a destroyed pop-up.
    ForgetHoverPopup(&popup);
    RegisterHoverPopup(nullptr);
}
