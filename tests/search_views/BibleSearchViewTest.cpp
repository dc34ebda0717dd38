/*
 * Drives the Bible search view through its widgets and handlers, then checks what it holds, what
 * it searches for and what it writes to the settings store. NewView wires a view to the fixture's
 * callbacks and loads one settings section; a test changes widgets or runs searches, and often
 * saves and loads a second view from the same section to prove the round trip. The fixture's
 * current Bible and modifier keys are read when a search runs, so a test can change them between
 * searches. Some state outlives a single view: the store, the shared history list and the default
 * font name.
 */
#include "bibleview/BibleViewSettings.h"
#include "bibleview/ParallelSetChooser.h"
#include "foundation/lang/ovMessages.h"
#include "platform/docking/FormPopup.h"
#include "platform/docking/MenuItems.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/views/uFmBibleSearch.h"
#include "search/views/uFmBookSearch.h"
#include "search/views/uFrmDefineRanges.h"
#include "tests/search_views/SearchViewFixture.h"
#include "tests/support/LargePng.h"
#include "tests/support/PictureWait.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

const QString SearchViewSection = QStringLiteral("tlbx._search_view_1");
const QString OtherSection = QStringLiteral("tlbx._search_view_2");

// The captions of the history menu's entries (without the separator and
// "Clear search history").
QStringList HistoryItems(TfmBibleSearch& view) {
    // The menu is filled when it opens, so the popup handler has to run before the actions are
    // read; otherwise the captions would be those of an earlier opening.
    view.cmdHistoryPopup();
    QStringList captions;
    const QList<QAction*> items = view.cmdHistory->actions();
    // Stops two short of the end to leave out the separator and the clear command: with 5 actions,
    // indexes 0 to 2 are taken. Written as i + 2 < size, it also yields nothing for a menu with
    // fewer than two actions.
    for (qsizetype i = 0; i + 2 < items.size(); ++i)
        captions << items[i]->text();
    return captions;
}

} // namespace

// Views whose current Bible is "kjv" unless a test says otherwise.
class BibleSearchViewTest : public SearchViewFixture {
protected:
    void SetUp() override {
        // The base class sets up first, because the Bibles assigned from it here are its members.
        SearchViewFixture::SetUp();
        current = kjv;
    }

    // A view that loaded its settings from the section; the main window
    // answers with the current Bible, book 43 and the Bible view's section.
    std::unique_ptr<TfmBibleSearch> NewView(const QString& section = SearchViewSection) {
        // The callbacks capture the fixture, so a view must not outlive the test that made it.
        // Events and KeyState are set before LoadSettings, so they are already in place for
        // anything the load triggers.
        auto view = std::make_unique<TfmBibleSearch>();
        TBibleSearchViewEvents events;
        events.OnGetSearchVolume = [this](IBibleSearchView*, TVolumePtr& volume, int& book, QString& bibleSection) {
            // Counting the requests lets a test prove that a search never got as far as asking
            // which Bible to use.
            ++volumeRequests;
            // Reads the member at call time, not when the view is made: assigning to current
            // redirects the next search of an existing view.
            volume = current;
            book = 43;
            bibleSection = QStringLiteral("tlbx._bible_view_1");
        };
        events.OnNewWindow = [this](IBibleSearchView*) { ++newWindows; };
        view->SetEvents(events);
        // Replaces the real keyboard state with the fixture's member, so a held Ctrl can be
        // simulated and a key that happens to be down on the test machine has no effect.
        view->KeyState = [this] { return keys; };
        view->LoadSettings(Ini(), section);
        return view;
    }

    // Runs searches as Enter in the query box does.
    static void SearchAll(TfmBibleSearch& view, const QStringList& queries) {
        for (const QString& query : queries) {
            view.SetInputText(query);
            view.cmdDetailedSearchClick(view.cmdDetailedSearch);
        }
    }
    // The stored text as it stands.
    QString Read(const QString& key, const QString& section = SearchViewSection) {
        // The marker stands for a key that is absent, which keeps that case apart from a key
        // stored with an empty text.
        return Ini().ReadString(section, key, QStringLiteral("<none>"));
    }
    QString Read(const Config::TStringPattern& setting, const QString& section = SearchViewSection) {
        return Config::Read(Ini(), setting.For(section), QStringLiteral("<none>"));
    }
    // For settings kept once per history entry: the entry number becomes part of the key, and 0 is
    // the newest entry.
    QString Read(const Config::TStringPattern& setting, const QString& section, int entry) {
        return Config::Read(Ini(), setting.For(section, QString::number(entry)), QStringLiteral("<none>"));
    }
    // Lists the keys of stored history entries in a section. The three history options share the
    // same prefix and have to be filtered out, or a section without entries would never come out
    // empty.
    QStringList HistoryKeys(const QString& section) {
        TTntStringList keys;
        Ini().ReadSection(section, keys);
        QStringList history;
        for (int i = 0; i < keys.Count(); ++i)
            if (keys[i].startsWith(QStringLiteral("dsv.history.")) && keys[i] != QStringLiteral("dsv.history.maxitems")
                && keys[i] != QStringLiteral("dsv.history.separate")
                && keys[i] != QStringLiteral("dsv.history.saveonexit"))
                history << keys[i];
        return history;
    }

    // The Bible the simulated main window reports as current; SetUp makes it kjv.
    TVolumePtr current;
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    int volumeRequests = 0;
    int newWindows = 0;
};

// --- Settings -------------------------------------------------------------------------------------

TEST_F(BibleSearchViewTest, AFreshViewHasTheDefaults) {
    auto view = NewView();
    EXPECT_TRUE(view->optBoolean->isChecked());
    EXPECT_TRUE(view->optDefAND->isChecked());
    EXPECT_TRUE(view->chkBreakNEAR->isChecked());
    EXPECT_TRUE(view->optBreakBKs->isChecked());
    EXPECT_TRUE(view->chkIgnoreCase->isChecked());
    EXPECT_FALSE(view->chkWholeWord->isChecked());
    EXPECT_EQ(view->cmbRange->currentText(), QStringLiteral("Entire Bible"));
    // Fifteen built-in items, indexes 0 to 14. Named ranges and then the custom range are appended
    // after them, so other tests rely on 15 being the first index that is not built in.
    EXPECT_EQ(view->cmbRange->count(), 15);
    EXPECT_EQ(view->cmbRange->itemText(8), QStringLiteral("  Gospels & Acts (NT)"));
    EXPECT_EQ(view->cmbRange->itemText(9), QStringLiteral("  Paul's Epistles (NT)"));
    EXPECT_EQ(view->tabs->currentIndex(), TfmBibleSearch::tabFast);
    EXPECT_EQ(view->HistoryLimit(), 10);
    EXPECT_TRUE(view->cmdSearchHistorySeparate->isChecked());
    EXPECT_FALSE(view->cmdDeleteSearchHistoryOnExit->isChecked());
    EXPECT_TRUE(view->chkTooltips->isChecked());
    EXPECT_TRUE(view->chkShortBookNames->isChecked());
    // The form follows the short names box: 3 while it is ticked, 1 once it is not, as the round
    // trip test shows.
    EXPECT_EQ(view->BookNameForm(), 3);
    EXPECT_EQ(view->SearchBiblesChoice(), TSearchBiblesChoice::Current);
    EXPECT_TRUE(view->ShowsPrompt());
    // While the prompt is showing, GetInputText returns the prompt itself and not an empty text,
    // so callers have to ask ShowsPrompt to tell it from a query.
    EXPECT_EQ(view->GetInputText(), QStringLiteral("Search the Bible (F3)"));
}

// Moves the settings away from their defaults before saving, since a value left at its default
// would pass even if it were never written or read.
TEST_F(BibleSearchViewTest, SettingsRoundTrip) {
    // Has to be stored before the view is made, because the view picks up the named ranges for its
    // list while loading.
    Config::Write(Ini(), SearchViewsSettings::kNamedRange.For(QStringLiteral("Gospels")),
                  QStringLiteral("40.1.0-43.21.25"));
    auto view = NewView();
    view->cmdExpandAll->setChecked(false);
    view->cmdShowText->setChecked(true);
    view->optRegEx->setChecked(true);
    view->optDefOR->setChecked(true);
    view->chkBreakNEAR->setChecked(false);
    view->optBreakCHs->setChecked(true);
    view->chkWholeWord->setChecked(true);
    view->chkIgnoreCase->setChecked(false);
    // An end of 0 marks a range with a single reference. It is stored as "41.1.0" without a second
    // part, and reads back with the end equal to the start.
    view->SetCustomRange({{MakeBCV(41, 1, 0), 0}});
    view->cmbRange->setCurrentIndex(15); // the named range
    // Flips each box rather than setting it, so each one differs from its default whichever way
    // that default goes. The three that start ticked are therefore expected to be off in the copy,
    // the other six on.
    for (QCheckBox* box : {view->chkAutoExpand, view->chkAutoSizeFont, view->chkTooltips,
                           view->chkNoTooltipsInTextMode, view->chkShortBookNames, view->chkCopyAllVersesFromRanges,
                           view->chkSyncVerseText, view->chkJumpToOrig, view->chkShowParsedBoxAlways})
        box->setChecked(!box->isChecked());
    view->txtNearRange->setText(QStringLiteral("5"));
    view->txtNearWRange->setText(QStringLiteral("12"));
    view->optNearDefWords->setChecked(true);
    view->SetSearchBiblesChoice(TSearchBiblesChoice::All);
    view->SetInputText(QStringLiteral("faith"));
    view->txtSearchHistoryItems->setText(QStringLiteral("7"));
    view->cmdSearchHistorySeparate->setChecked(false);
    view->tabs->setCurrentIndex(TfmBibleSearch::tabOptions);
    view->SaveSettings(Ini(), SearchViewSection);

    // The stored texts as they stand, key by key: the form of the settings
    // file.
    const struct {
        const char* key;
        const char* value;
    } written[] = {
        {"dsv.expandall", "0"},
        {"dsv.showtext", "1"},
        {"dsv.boolean", "0"},
        {"dsv.defOR", "1"},
        {"dsv.breaknear", "0"},
        {"dsv.breakBKs", "0"},
        {"dsv.wholewords", "1"},
        {"dsv.ignorecase", "0"},
        {"dsv.user.range", "41.1.0"},
        {"dsv.range", "15"},
        {"dsv.tab", "2"},
        {"dsv.near.range", "5"},
        {"dsv.near.range.word", "12"},
        {"dsv.near.def.verses", "0"},
        {"dsv.pixelsperinch", "96"},
        {"dsv.search.bibles.which", "3"},
        {"dsv.phrase", "faith"},
        {"dsv.history.maxitems", "7"},
        {"dsv.history.separate", "0"},
        {"dsv.history.saveonexit", "1"},
        {"dsv.show.parsed.box.always", "1"},
    };
    for (const auto& w : written)
        EXPECT_EQ(Read(QString::fromLatin1(w.key)), QString::fromLatin1(w.value)) << w.key;
    // The Bibles have no font: the program's.
    EXPECT_EQ(Read(QStringLiteral("dsv.phrase.font")), SearchViewsSettings::ProgramQueryFont());
    // Not in a panel: nothing said about floating.
    EXPECT_FALSE(Config::Exists(Ini(), SearchViewsSettings::kAlwaysFloating.For(SearchViewSection)));

    // A second view loaded from the same section, so what follows can only come from the store and
    // not from the first view's widgets.
    auto copy = NewView();
    EXPECT_FALSE(copy->cmdExpandAll->isChecked());
    EXPECT_TRUE(copy->TextMode());
    EXPECT_TRUE(copy->optRegEx->isChecked());
    EXPECT_TRUE(copy->optDefOR->isChecked());
    EXPECT_FALSE(copy->chkBreakNEAR->isChecked());
    EXPECT_TRUE(copy->optBreakCHs->isChecked());
    EXPECT_TRUE(copy->chkWholeWord->isChecked());
    EXPECT_FALSE(copy->chkIgnoreCase->isChecked());
    EXPECT_EQ(copy->CustomRange(), TBCVRs({{MakeBCV(41, 1, 0), MakeBCV(41, 1, 0)}}));
    // 15 built-in items, one named range at index 15 and the custom range at index 16. The named
    // range comes before the custom one, so the stored index 15 means "Gospels" here.
    EXPECT_EQ(copy->cmbRange->count(), 17);
    EXPECT_EQ(copy->cmbRange->currentText(), QStringLiteral("Gospels"));
    EXPECT_EQ(copy->cmbRange->itemText(16), QStringLiteral("Mk 1"));
    for (QCheckBox* box : {copy->chkAutoExpand, copy->chkAutoSizeFont, copy->chkCopyAllVersesFromRanges,
                           copy->chkSyncVerseText, copy->chkJumpToOrig, copy->chkShowParsedBoxAlways})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    for (QCheckBox* box : {copy->chkTooltips, copy->chkNoTooltipsInTextMode, copy->chkShortBookNames})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(copy->BookNameForm(), 1);
    EXPECT_EQ(copy->txtNearRange->text(), QStringLiteral("5"));
    EXPECT_EQ(copy->txtNearWRange->text(), QStringLiteral("12"));
    EXPECT_TRUE(copy->optNearDefWords->isChecked());
    EXPECT_EQ(copy->SearchBiblesChoice(), TSearchBiblesChoice::All);
    EXPECT_EQ(copy->GetInputText(), QStringLiteral("faith"));
    EXPECT_EQ(copy->HistoryLimit(), 7);
    EXPECT_FALSE(copy->cmdSearchHistorySeparate->isChecked());
    EXPECT_EQ(copy->tabs->currentIndex(), TfmBibleSearch::tabOptions);
    EXPECT_EQ(copy->pages->currentWidget(), copy->tbScrOptions);
}

// Both search views: [general] "font.name", else the program's default font
// name (a language's face), else the desktop's font.
TEST_F(BibleSearchViewTest, QueryBoxesWithoutABibleFontTakeTheProgramsFont) {
    // The default font name is global to the program; it is kept here and put back at the end so
    // later tests do not see a changed face.
    const QString languageFace = DefaultFontName();
    const struct {
        const char* name;
        const char* stored;   // "font.name", none when null
        const char* language; // the language's face
        QString font;
    } cases[] = {
        {"Desktop", nullptr, "", QApplication::font().family()},
        {"Language", nullptr, "Lang Face", QStringLiteral("Lang Face")},
        {"Stored", "Gentium", "Lang Face", QStringLiteral("Gentium")},
    };
    // The cases go from the weakest source to the strongest. The last one sets both a stored name
    // and a language face, which proves that the stored name wins.
    for (const auto& c : cases) {
        SetDefaultFontName(QString::fromUtf8(c.language));
        if (c.stored)
            Config::Write(SearchViewsSettings::kFontName, QString::fromUtf8(c.stored));
        else
            Config::Delete(SearchViewsSettings::kFontName);
        auto bible = NewView();
        bible->SearchFor(QStringLiteral("faith"), nullptr);
        EXPECT_EQ(bible->QueryFont(), c.font) << c.name;
        // Made inside the loop, after the font sources are set, so that each case gets a box built
        // from its own values.
        TfmBookSearch book;
        EXPECT_EQ(book.rvInput->Style().TextStyle(0).FontName, c.font) << c.name;
    }
    SetDefaultFontName(languageFace);
}

// A bad stored value must not stop the rest from loading. Each bad setting falls back on its own,
// and a list of ranges keeps the parts that could be read.
TEST_F(BibleSearchViewTest, ValuesOutsideTheirRangeReadAsTheDefaults) {
    Config::Write(Ini(), SearchViewsSettings::kRange.For(SearchViewSection), 15);
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesWhich.For(SearchViewSection), 9);
    // Stored as raw text, because the point is a value that does not read as a number.
    StoreText(SearchViewsSettings::kTab.For(SearchViewSection), QStringLiteral("x"));
    Config::Write(Ini(), SearchViewsSettings::kUserRange.For(SearchViewSection),
                  QStringLiteral("41.1.0|nonsense"));
    auto view = NewView();
    // With no named range stored, the custom range takes the first free index, so 15 is valid in
    // this section. It depends on the custom range having been loaded before the index is checked
    // against the list.
    EXPECT_EQ(view->cmbRange->currentIndex(), 15); // the custom range
    EXPECT_EQ(view->SearchBiblesChoice(), TSearchBiblesChoice::Current);
    EXPECT_EQ(view->tabs->currentIndex(), TfmBibleSearch::tabFast);
    EXPECT_EQ(view->CustomRange(), TBCVRs({{MakeBCV(41, 1, 0), MakeBCV(41, 1, 0)}}));
    EXPECT_EQ(boxes.size(), 1u); // the range that did not read

    // The same stored index in a section without a custom range: the list ends at 14, so the
    // choice falls back to item 0.
    Config::Write(Ini(), SearchViewsSettings::kRange.For(OtherSection), 15);
    auto plain = NewView(OtherSection);
    EXPECT_EQ(plain->cmbRange->currentIndex(), 0); // no sixteenth item
}

// There is one query row and one parsed box, and both are moved to the panel of the chosen tab.
// Their parent widget therefore tells which tab holds them, and their content survives the switch.
TEST_F(BibleSearchViewTest, TheTabsMoveTheQueryRowAndTheParsedBox) {
    auto view = NewView();
    view->tabs->setCurrentIndex(TfmBibleSearch::tabDetailed);
    EXPECT_EQ(view->pages->currentWidget(), view->tbScrDetailed);
    EXPECT_EQ(view->pnlHeader->parentWidget(), view->pnlDetailed);
    EXPECT_EQ(view->pnlFooter->parentWidget(), view->pnlDetailed);
    // The detailed tab shows the parsed box even before anything is parsed, while the fast tab
    // hides it in the same state.
    EXPECT_FALSE(view->pnlFooter->isHidden());
    view->tabs->setCurrentIndex(TfmBibleSearch::tabFast);
    EXPECT_EQ(view->pnlHeader->parentWidget(), view->pnlFast);
    EXPECT_EQ(view->pnlFooter->parentWidget(), view->pnlFast);
    EXPECT_TRUE(view->pnlFooter->isHidden()); // nothing parsed yet
    view->FocusInput();
    view->tabs->setCurrentIndex(TfmBibleSearch::tabOptions);
    // Called from the options tab, FocusInput also has to change the tab, because the query row
    // sits on a search tab's panel.
    view->FocusInput();
    EXPECT_EQ(view->tabs->currentIndex(), TfmBibleSearch::tabFast);
}

// Calls the exit handlers directly, so no window or real focus change is needed. An unreadable or
// empty text becomes the box's default, and a usable number stays as typed.
TEST_F(BibleSearchViewTest, NumberBoxesAreCorrectedWhenLeft) {
    auto view = NewView();
    const struct {
        QLineEdit* box;
        std::function<void()> leave;
        const char* typed;
        const char* left;
    } cases[] = {
        {view->txtNearRange, [&] { view->txtNearRangeExit(); }, "x", "3"},
        {view->txtNearRange, [&] { view->txtNearRangeExit(); }, "12", "12"},
        {view->txtNearWRange, [&] { view->txtNearWRangeExit(); }, "", "30"},
        {view->txtSearchHistoryItems, [&] { view->txtSearchHistoryItemsExit(); }, "1", "3"},
        {view->txtSearchHistoryItems, [&] { view->txtSearchHistoryItemsExit(); }, "ab", "10"},
        {view->txtSearchHistoryItems, [&] { view->txtSearchHistoryItemsExit(); }, "42", "42"},
    };
    for (const auto& c : cases) {
        c.box->setText(QString::fromLatin1(c.typed));
        c.leave();
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.left)) << c.typed;
    }
}

// --- History --------------------------------------------------------------------------------------

TEST_F(BibleSearchViewTest, ViewsShareOneHistoryUnlessSeparate) {
    // Sharing is set in both sections before the views are made, so they load as sharing views
    // from the start.
    Config::Write(Ini(), SearchViewsSettings::kHistorySeparate.For(SearchViewSection), false);
    Config::Write(Ini(), SearchViewsSettings::kHistorySeparate.For(OtherSection), false);
    auto first = NewView(SearchViewSection);
    auto other = NewView(OtherSection);
    SearchAll(*first, {QStringLiteral("faith")});
    SearchAll(*other, {QStringLiteral("hope")});
    EXPECT_EQ(Queries(first->GetHistoryList()), L({"hope", "faith"}));
    // Compares addresses: sharing means the two views use the same list object, not equal copies,
    // so a search in one is at once visible in the other.
    EXPECT_EQ(&first->GetHistoryList(), &other->GetHistoryList());
    // Saving either view writes the shared list with the searches of both. It goes to the global
    // section, and the view's own section gets no entries.
    first->SaveSettings(Ini(), SearchViewSection);
    EXPECT_EQ(Read(SearchViewsSettings::kHistoryPhrase, SearchHistory::GlobalSection, 0),
              QStringLiteral("hope"));
    EXPECT_TRUE(HistoryKeys(SearchViewSection).isEmpty());

    // A view made while the shared list is empty reads it back.
    ClearGlobalSearchHistory();
    auto third = NewView(OtherSection);
    EXPECT_EQ(Queries(third->GetHistoryList()), L({"hope", "faith"}));
}

TEST_F(BibleSearchViewTest, SeparateViewsKeepTheirOwnUnderTheirOwnSection) {
    auto first = NewView(SearchViewSection);
    auto other = NewView(OtherSection);
    SearchAll(*first, {QStringLiteral("faith"), QStringLiteral("love")});
    SearchAll(*other, {QStringLiteral("hope")});
    EXPECT_EQ(Queries(first->GetHistoryList()), L({"love", "faith"}));
    EXPECT_EQ(Queries(other->GetHistoryList()), L({"hope"}));
    // Separate is the default, so no setting is written first. Neither the shared list nor, after
    // saving, its section may come into being.
    EXPECT_TRUE(SharedSearchHistory().empty());
    first->SaveSettings(Ini(), SearchViewSection);
    other->SaveSettings(Ini(), OtherSection);
    // Entries are numbered from the newest: after "faith" and then "love", "love" is entry 0 and
    // "faith" entry 1.
    EXPECT_EQ(Read(SearchViewsSettings::kHistoryPhrase, SearchViewSection, 1), QStringLiteral("faith"));
    EXPECT_EQ(Read(SearchViewsSettings::kHistoryBibles, SearchViewSection, 0),
              TVolumeManager::VolumesToText({kjv}));
    EXPECT_EQ(Read(SearchViewsSettings::kHistoryPhrase, OtherSection, 0), QStringLiteral("hope"));
    EXPECT_FALSE(Ini().SectionExists(SearchHistory::GlobalSection));

    auto again = NewView(SearchViewSection);
    EXPECT_EQ(Queries(again->GetHistoryList()), L({"love", "faith"}));
    // The Bibles searched are stored with each entry and turned back into volumes on loading, so
    // that an old entry can be repeated on the same Bibles.
    EXPECT_EQ(again->GetHistoryList()[0].Volumes, TVolumes({kjv}));
}

TEST_F(BibleSearchViewTest, ALowerLimitKeepsTheNewestInTheMenu) {
    auto view = NewView();
    // Ten searches just fill the default limit of 10, so nothing has been dropped before the limit
    // is lowered.
    SearchAll(*view, L({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    view->txtSearchHistoryItems->setText(QStringLiteral("5"));
    // Opening the menu is enough to apply the new limit; the number box is not left first. The
    // list itself is cut too, not just the menu, and the five oldest entries are gone.
    EXPECT_EQ(HistoryItems(*view), L({"10 (KJV)", "9 (KJV)", "8 (KJV)", "7 (KJV)", "6 (KJV)"}));
    EXPECT_EQ(view->GetHistoryList().size(), 5u);
    EXPECT_TRUE(view->cmdSearchHistoryClear->isEnabled());
    view->cmdSearchHistoryClearClick();
    EXPECT_TRUE(HistoryItems(*view).isEmpty());
    EXPECT_FALSE(view->cmdSearchHistoryClear->isEnabled());
}

TEST_F(BibleSearchViewTest, AHistoryItemSearchesItsBiblesAgainAndComesFirst) {
    auto view = NewView();
    // Makes the first search run on the other Bible, so the oldest entry carries a Bible that is
    // not the current one when it is clicked.
    current = second;
    SearchAll(*view, {QStringLiteral("faith")});
    current = kjv;
    SearchAll(*view, {QStringLiteral("hope"), QStringLiteral("love & peace")});
    // An ampersand in a query is doubled for the caption, because Qt takes a single one in an
    // action's text as the mark of a shortcut letter. The stored query keeps its single ampersand.
    EXPECT_EQ(HistoryItems(*view), L({"love && peace (KJV)", "hope (KJV)", "faith (Second)"}));
    view->cmdHistory->actions()[2]->trigger();
    EXPECT_EQ(view->GetInputText(), QStringLiteral("faith"));
    // Repeating an entry changes the view's Bible choice: the entry's Bibles become the selected
    // set, stored in the section, and the search then runs on that set even though kjv is current.
    EXPECT_EQ(view->SearchBiblesChoice(), TSearchBiblesChoice::Selected);
    EXPECT_EQ(Read(SearchViewsSettings::kSearchBiblesSet), TVolumeManager::VolumesToText({second}));
    EXPECT_EQ(view->LastSearchParams().Volumes, TVolumes({second}));
    // The repeated query moves to the front instead of being added again, so the list still has
    // three entries.
    EXPECT_EQ(Queries(view->GetHistoryList()), L({"faith", "love & peace", "hope"}));
    // With three entries the valid indexes are 0 to 2; an index beyond them is ignored and leaves
    // the query as it was.
    view->HistoryItemClick(7); // no such entry
    EXPECT_EQ(view->GetInputText(), QStringLiteral("faith"));
}

// Covers an own and a shared history side by side. Both start with a stored entry and gain a new
// one, so saving has to remove old keys as well as leave out the new query.
TEST_F(BibleSearchViewTest, DeleteHistoryOnExitWritesOnlyDeletions) {
    const QString first = QStringLiteral("0");
    Config::Write(Ini(), SearchViewsSettings::kHistoryPhrase.For(SearchViewSection, first),
                  QStringLiteral("old"));
    Config::Write(Ini(), SearchViewsSettings::kHistoryBibles.For(SearchViewSection, first),
                  QStringLiteral("kjv"));
    Config::Write(Ini(), SearchViewsSettings::kHistoryPhrase.For(SearchHistory::GlobalSection, first),
                  QStringLiteral("shared"));
    Config::Write(Ini(), SearchViewsSettings::kHistoryBibles.For(SearchHistory::GlobalSection, first),
                  QStringLiteral("kjv"));
    auto own = NewView(SearchViewSection);
    Config::Write(Ini(), SearchViewsSettings::kHistorySeparate.For(OtherSection), false);
    auto shared = NewView(OtherSection);
    SearchAll(*own, {QStringLiteral("faith")});
    SearchAll(*shared, {QStringLiteral("hope")});
    // Confirms that the stored entries were loaded and joined by the new ones; without this check
    // the empty results below could come from a history that was never there.
    EXPECT_EQ(Queries(own->GetHistoryList()), L({"faith", "old"}));
    EXPECT_EQ(Queries(shared->GetHistoryList()), L({"hope", "shared"}));

    own->cmdDeleteSearchHistoryOnExit->setChecked(true);
    shared->cmdDeleteSearchHistoryOnExit->setChecked(true);
    own->SaveSettings(Ini(), SearchViewSection);
    shared->SaveSettings(Ini(), OtherSection);
    EXPECT_TRUE(HistoryKeys(SearchViewSection).isEmpty());
    EXPECT_TRUE(HistoryKeys(OtherSection).isEmpty());
    EXPECT_TRUE(HistoryKeys(SearchHistory::GlobalSection).isEmpty());
    // The lists in memory are emptied along with the stored keys, so a later save or another view
    // cannot bring the entries back.
    EXPECT_TRUE(own->OwnHistory().empty());
    EXPECT_TRUE(SharedSearchHistory().empty());
    EXPECT_FALSE(Config::Read(Ini(), SearchViewsSettings::kHistorySaveOnExit.For(SearchViewSection)));
}

// --- Searching ----------------------------------------------------------------------------------

TEST_F(BibleSearchViewTest, SearchForEscapesAKeywordAndQuotesSeveralWords) {
    // Text handed to SearchFor is meant literally. A word that is also an operator gets a
    // backslash, and several words become a quoted phrase, so "and" is looked up as a word.
    auto view = NewView();
    view->tabs->setCurrentIndex(TfmBibleSearch::tabOptions);
    view->SearchFor(QStringLiteral("and"));
    // SearchFor leaves the options tab for the fast tab, so the query it ran is in view.
    EXPECT_EQ(view->tabs->currentIndex(), TfmBibleSearch::tabFast);
    EXPECT_EQ(view->GetInputText(), QStringLiteral("\\and"));
    EXPECT_EQ(view->LastSearchParams().Query, QStringLiteral("\\and"));
    view->SearchFor(QStringLiteral("love one another"));
    EXPECT_EQ(view->LastSearchParams().Query, QStringLiteral("\"love one another\""));
    // The history keeps the query in its escaped form, ready to be run again as it stands.
    EXPECT_EQ(Queries(view->GetHistoryList()), L({"\"love one another\"", "\\and"}));
    EXPECT_EQ(newWindows, 0);

    // In regex mode the operators have no meaning, so the text is passed on unchanged; a backslash
    // or quotes would become part of the pattern.
    view->optRegEx->setChecked(true);
    view->SearchFor(QStringLiteral("and"));
    EXPECT_EQ(view->LastSearchParams().Query, QStringLiteral("and"));
    EXPECT_EQ(view->LastSearchParams().IsRegex, 1);
}

TEST_F(BibleSearchViewTest, SearchForWithABibleSearchesTheCurrentBible) {
    auto view = NewView();
    view->SetSearchBiblesChoice(TSearchBiblesChoice::All);
    // The Bible passed in does not become the one searched. The call resets the choice from All to
    // Current, and the volume then comes from the main window's answer, which is still kjv.
    view->SearchFor(QStringLiteral("grace"), second);
    EXPECT_EQ(view->SearchBiblesChoice(), TSearchBiblesChoice::Current);
    EXPECT_EQ(view->LastSearchParams().Volumes, TVolumes({kjv}));
    EXPECT_EQ(view->LastSearchParams().ViewSection, QStringLiteral("tlbx._bible_view_1"));
    EXPECT_EQ(view->CurrentBook(), 43);
}

TEST_F(BibleSearchViewTest, TheSearchTakesTheOptionsIntoItsParameters) {
    auto view = NewView();
    view->optDefOR->setChecked(true);
    view->optBreakCHs->setChecked(true);
    view->chkWholeWord->setChecked(true);
    view->chkIgnoreCase->setChecked(false);
    SearchAll(*view, {QStringLiteral("light")});
    const SearchParams& params = view->LastSearchParams();
    EXPECT_EQ(params.IsRegex, 0);
    EXPECT_EQ(params.DefaultOr, 1);
    // Breaking at chapters gives 2. Once the break box is unticked the value is 0, although the
    // chapter option itself is still chosen.
    EXPECT_EQ(params.NearBreak, 2);
    EXPECT_EQ(params.WholeWords, 1);
    EXPECT_EQ(params.IgnoreCase, 0);
    view->chkBreakNEAR->setChecked(false);
    SearchAll(*view, {QStringLiteral("dark")});
    EXPECT_EQ(view->LastSearchParams().NearBreak, 0);
}

TEST_F(BibleSearchViewTest, ThePromptAndAnEmptyQuerySearchNothing) {
    auto view = NewView();
    // The view still shows its prompt, which GetInputText returns as text; it must not be searched
    // for as if it were a query. The second call covers a box that is really empty, without a
    // sender.
    view->cmdDetailedSearchClick(view->cmdDetailedSearch);
    view->SetInputText(QString());
    view->cmdDetailedSearchClick(nullptr);
    EXPECT_TRUE(view->GetHistoryList().empty());
    // The query is checked before the main window is asked for a Bible, so the callback was not
    // even called.
    EXPECT_EQ(volumeRequests, 0);
}

TEST_F(BibleSearchViewTest, TypingAndEnterInTheQueryBox) {
    auto view = NewView();
    view->resize(500, 400);
    view->show();
    view->activateWindow();
    QApplication::processEvents();
    // Key events have to go to the widget that really takes the focus inside the editor, which is
    // its focus proxy.
    QWidget* input = view->rvInput->focusProxy();
    input->setFocus();
    // Focus changes and window activation are delivered as events; without processing them the
    // prompt would still be in the box when the typing starts.
    QApplication::processEvents();
    EXPECT_TRUE(view->GetInputText().isEmpty()); // the prompt went
    QTest::keyClicks(input, QStringLiteral("faith"));
    EXPECT_EQ(view->GetInputText(), QStringLiteral("faith"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(view->GetInputText(), QStringLiteral("faith")); // no new line
    EXPECT_EQ(Queries(view->GetHistoryList()), L({"faith"}));

    // Ctrl+Enter opens a new window for the query and searches nothing here.
    view->SetInputText(QStringLiteral("hope"));
    // The simulated state and the modifier on the key event are both set. The simulated one stays
    // on Ctrl afterwards, which is what makes the call without a sender below a real test.
    keys = Qt::ControlModifier;
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(newWindows, 1);
    EXPECT_EQ(Queries(view->GetHistoryList()), L({"faith"}));
    // Without a sender (in code) Ctrl does not count.
    view->cmdDetailedSearchClick(nullptr);
    EXPECT_EQ(Queries(view->GetHistoryList()), L({"hope", "faith"}));
    // The run hides the query box until it ends, and its results take the
    // focus.
    view->WaitForSearch();
    input->setFocus();
    QApplication::processEvents();

    // Leaving an empty box shows the prompt again.
    view->SetInputText(QString());
    // The focus has to move to another widget, because it is leaving the box that brings the
    // prompt back, not setting an empty text.
    view->cmdDetailedSearch->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(view->ShowsPrompt());
}

TEST_F(BibleSearchViewTest, TextTypedIntoThePromptLosesThePrompt) {
    auto view = NewView();
    const QString prompt = view->PromptText();
    // Covers text landing before the prompt and after it. The change handler is called by hand,
    // and has to find the prompt at either end and keep the rest.
    for (const QString& typed : QStringList{QStringLiteral("love") + prompt, prompt + QStringLiteral("love")}) {
        view->SetInputText(typed);
        view->rvInputChange();
        EXPECT_EQ(view->GetInputText(), QStringLiteral("love")) << typed.toStdString();
    }
}

// --- The Bible choice ---------------------------------------------------------------------------

TEST_F(BibleSearchViewTest, ARemovedSingleBibleFallsBackToTheCurrentBible) {
    auto view = NewView();
    // Written after the view has loaded: the single Bible is looked up in the store when the
    // volumes are needed, so the view meets the unknown name there.
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSingle.For(SearchViewSection),
                  QStringLiteral("removed"));
    view->SetSearchBiblesChoice(TSearchBiblesChoice::Single);
    EXPECT_EQ(view->GetSearchVolumes(), TVolumes({kjv}));
    // The fallback is lasting: asking for the volumes switches the choice itself to Current, and
    // the menu opened next ticks that item.
    EXPECT_EQ(view->SearchBiblesChoice(), TSearchBiblesChoice::Current);
    view->popupSearchWhatPopup();
    EXPECT_TRUE(view->cmdSearchCurrent->isChecked());
    EXPECT_FALSE(view->cmdSearchSingle->menuAction()->isChecked());
}

TEST_F(BibleSearchViewTest, AMissingSavedSetFallsBackToTheCurrentBible) {
    auto view = NewView();
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSetName.For(SearchViewSection),
                  QStringLiteral("Gone"));
    view->SetSearchBiblesChoice(TSearchBiblesChoice::SavedSet);
    // Changed after the choice was made, to show that the fallback takes the Bible that is current
    // when asked and not the one from when the view was made.
    current = second;
    EXPECT_EQ(view->GetSearchVolume(false), second);
    EXPECT_EQ(view->SearchBiblesChoice(), TSearchBiblesChoice::Current);
    // With true as the argument, a view that follows the current Bible returns no volume instead
    // of the current one.
    EXPECT_EQ(view->GetSearchVolume(true), nullptr);
}

TEST_F(BibleSearchViewTest, DescriptionsOfTheChoices) {
    auto view = NewView();
    // The set lists second before kjv, against the order the menus use, so the expected
    // description and first volume prove that the set's own order is kept.
    Config::Write(Ini(), BibleViewSettings::kBibleSet.For(QStringLiteral("Both")),
                  QStringLiteral("second,kjv"));
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSetName.For(SearchViewSection),
                  QStringLiteral("Both"));
    const struct {
        TSearchBiblesChoice choice;
        const char* description;
        TVolumePtr first;
    } cases[] = {
        {TSearchBiblesChoice::Current, "KJV", nullptr},
        {TSearchBiblesChoice::All, "All Bibles", kjv},
        {TSearchBiblesChoice::SavedSet, "Second, KJV", second},
    };
    for (const auto& c : cases) {
        view->SetSearchBiblesChoice(c.choice);
        QString description;
        TVolumePtr first;
        view->GetSearchInfo(description, first);
        EXPECT_EQ(description, QString::fromLatin1(c.description));
        EXPECT_EQ(first, c.first) << c.description;
    }
}

TEST_F(BibleSearchViewTest, TheChoiceMenusOfferTheBiblesAndTheSavedSets) {
    // Stored out of alphabetical order to show that the menu sorts the names. The order setting
    // for "Alpha" belongs to the same set and must not appear as an item of its own, so two items
    // are expected.
    Config::Write(Ini(), BibleViewSettings::kBibleSet.For(QStringLiteral("Zeta")), QStringLiteral("kjv"));
    Config::Write(Ini(), BibleViewSettings::kBibleSet.For(QStringLiteral("Alpha")), QStringLiteral("second"));
    Config::Write(Ini(), BibleViewSettings::kBibleSetOrder.For(QStringLiteral("Alpha")),
                  QStringLiteral("second"));
    auto view = NewView();
    view->popupSearchWhatPopup();
    QStringList sets;
    for (QAction* set : view->cmdSearchSavedSet->actions())
        sets << set->text();
    EXPECT_EQ(sets, L({"Alpha", "Zeta"}));
    EXPECT_TRUE(view->cmdSearchSavedSet->menuAction()->isEnabled());
    view->cmdSearchSavedSet->actions()[1]->trigger();
    EXPECT_EQ(view->SearchBiblesChoice(), TSearchBiblesChoice::SavedSet);
    EXPECT_EQ(Read(SearchViewsSettings::kSearchBiblesSetName), QStringLiteral("Zeta"));
    // The ticks are worked out when the menu opens, so it has to be opened again after the choice.
    // Both the set and the submenu's own entry are ticked.
    view->popupSearchWhatPopup();
    EXPECT_TRUE(view->cmdSearchSavedSet->actions()[1]->isChecked());
    EXPECT_TRUE(view->cmdSearchSavedSet->menuAction()->isChecked());

    view->cmdSearchSinglePopup();
    const QList<QAction*> bibles = view->cmdSearchSingle->actions();
    ASSERT_EQ(bibles.size(), 2);
    EXPECT_EQ(bibles[0]->text(), QStringLiteral("KJV"));
    EXPECT_EQ(bibles[1]->text(), QStringLiteral("Second"));
    bibles[1]->trigger();
    EXPECT_EQ(view->SearchBiblesChoice(), TSearchBiblesChoice::Single);
    EXPECT_EQ(Read(SearchViewsSettings::kSearchBiblesSingle), QStringLiteral("second"));
    EXPECT_EQ(view->GetSearchVolumes(), TVolumes({second}));
    // Opening the menu again replaces its actions, so the pointers in the bibles list must not be
    // used after this; the new action is fetched from the menu.
    view->cmdSearchSinglePopup();
    EXPECT_TRUE(view->cmdSearchSingle->actions()[1]->isChecked());

    view->cmdSearchAll->trigger();
    EXPECT_EQ(view->GetSearchVolumes(), VolumeManager()->VisibleVolumes());
}

// A Bible's icon as its tab stores it; a picture stored larger than the
// icon's box comes made smaller to fit it, never whole.
TEST_F(BibleSearchViewTest, ABibleIconFromTheBibleViewsSection) {
    QBuffer png;
    // Twice as wide as high, so a picture fitted to a box 16 wide keeps its shape at 16 by 8; a
    // plain stretch would give another height.
    png.setData(LargePng::Make(8000, 4000, QColor(Qt::red)));
    png.open(QIODevice::ReadOnly);
    const QString bibleSection = QStringLiteral("tlbx._bible_view_1");
    const auto icon = [&](const char* volume) {
        // Just the key is needed here, because the binary write takes the section as a separate
        // argument.
        return BibleViewSettings::kViewTabIcon.For(bibleSection, QString::fromLatin1(volume)).Key();
    };
    Ini().WriteBinaryStream(bibleSection, icon("kjv"), png);
    QBuffer broken;
    broken.open(QIODevice::ReadWrite);
    // Begins with the bytes of a PNG signature, so the data looks like a picture at first and
    // fails when it is decoded.
    broken.write("\x89PNG not a picture");
    // Writing leaves the position at the end of the buffer; without going back to the start, a
    // read from the current position would find no data.
    broken.seek(0);
    Ini().WriteBinaryStream(bibleSection, icon("second"), broken);

    auto view = NewView();
    view->cmdSearchSinglePopup();
    const QList<QAction*> bibles = view->cmdSearchSingle->actions();
    ASSERT_EQ(bibles.size(), 2);
    auto* kjvInfo = dynamic_cast<TTransInfoRec*>(ItemObject(bibles[0]));
    auto* secondInfo = dynamic_cast<TTransInfoRec*>(ItemObject(bibles[1]));
    ASSERT_TRUE(kjvInfo && secondInfo);
    // The pictures are decoded in the background. A failed decoding has to end the waiting as
    // well, or the broken icon would keep this from ever becoming true.
    ASSERT_TRUE(WaitUntil([&] { return !kjvInfo->IconComing() && !secondInfo->IconComing(); }))
        << "decoded without waiting";
    EXPECT_EQ(kjvInfo->Volume(), kjv);
    EXPECT_EQ(kjvInfo->Icon().size(), QSize(16, 8));
    EXPECT_FALSE(bibles[0]->icon().isNull());
    EXPECT_TRUE(secondInfo->Icon().isNull());
    EXPECT_TRUE(bibles[1]->icon().isNull());
    // Opened again, the old items and their records go.
    view->cmdSearchSinglePopup();
    // The records are children of the menu. Two, not four, shows that refilling it deletes the
    // earlier ones, so kjvInfo and secondInfo point to deleted objects from here on.
    EXPECT_EQ(view->cmdSearchSingle->findChildren<TTransInfoRec*>().size(), 2);
}

TEST_F(BibleSearchViewTest, TheSelectionPopupKeepsItsSizeAndTheTickedBibles) {
    // The size is stored for the whole program, not per section, and the ticked Bibles are stored
    // for the view. Both are written before the view is made.
    Config::Write(SearchViewsSettings::kBiblesPopupWidth, 330);
    Config::Write(SearchViewsSettings::kBiblesPopupHeight, 280);
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSet.For(SearchViewSection),
                  TVolumeManager::VolumesToText({second}));
    auto view = NewView();
    view->resize(500, 400);
    view->show();
    QApplication::processEvents();
    view->cmdSearchSelectClick();
    QApplication::processEvents();
    EXPECT_EQ(view->SearchBiblesChoice(), TSearchBiblesChoice::Selected);
    ASSERT_TRUE(view->fpBibles->isVisible());
    EXPECT_EQ(view->fpBibles->size(), QSize(330, 280));
    auto* list = dynamic_cast<TSelectBiblesList*>(&view->SelectBiblesForm());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCheckedVolumes(), TVolumes({second}));
    // The list is in the menu's order, so item 0 is KJV; Second is already ticked from the stored
    // set.
    list->List().item(0)->setCheckState(Qt::Checked);
    view->fpBibles->resize(350, 300);
    // Closing the popup is what stores its new size and takes over the ticks, so the checks on
    // both come after this click.
    list->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(view->fpBibles->isVisible());
    EXPECT_EQ(Config::Read(SearchViewsSettings::kBiblesPopupWidth), 350);
    EXPECT_EQ(Config::Read(SearchViewsSettings::kBiblesPopupHeight), 300);
    EXPECT_EQ(view->GetSearchVolumes(), TVolumes({kjv, second}));
}

// --- Ranges ---------------------------------------------------------------------------------------

TEST_F(BibleSearchViewTest, TheCustomRangeDialogGivesTheViewItsRange) {
    auto view = NewView();
    // Stands in for showing the modal dialog, which would block the test. It fills in the dialog
    // as a user would and returns the result of the OK handler, so the real parsing of the text
    // still runs.
    view->ExecDefineRanges = [](TfrmDefineRanges& dialog) {
        dialog.memoRanges->setPlainText(QStringLiteral("Mark 1; Lk 2 - Lk 4"));
        return dialog.cmdOKClick();
    };
    view->lnkRangeClick();
    // The text is split at the semicolon. "Mark 1" becomes a single reference with 0 as its end,
    // and "Lk 2 - Lk 4" a pair from 42.2.0 to 42.4.0, where verse 0 stands for the whole chapter.
    EXPECT_EQ(view->CustomRange(), TBCVRs({{MakeBCV(41, 1, 0), 0}, {MakeBCV(42, 2, 0), MakeBCV(42, 4, 0)}}));
    EXPECT_EQ(view->cmbRange->count(), 16);
    // The caption is built from the parsed range, not copied from the typed text, so "Mark" is
    // shortened and the second "Lk" is left out.
    EXPECT_EQ(view->cmbRange->currentText(), QStringLiteral("Mk 1; Lk 2-4"));

    // Saved under a name, the range joins the named ones and is chosen.
    view->ExecDefineRanges = [](TfrmDefineRanges& dialog) {
        dialog.memoRanges->setPlainText(QStringLiteral("John"));
        // Uses click instead of setChecked, because Qt emits the clicked signal only for a click;
        // a handler tied to that signal would otherwise not run before the name is filled in.
        dialog.chkSave->click();
        dialog.txtName->setText(QStringLiteral("John alone"));
        return dialog.cmdOKClick();
    };
    view->lnkRangeClick();
    // 15 built-in items, the new named range and the custom range from the first dialog.
    EXPECT_EQ(view->cmbRange->count(), 17);
    EXPECT_EQ(view->cmbRange->currentText(), QStringLiteral("John alone"));
    EXPECT_EQ(view->CustomRange().size(), 2u); // the unnamed range stays
    view->SaveSettings(Ini(), SearchViewSection);
    // The parts are joined by a bar and the two ends of a range by a hyphen, each written as
    // book.chapter.verse. The whole of John is stored as 43.0.0, with 0 for both chapter and
    // verse.
    EXPECT_EQ(Read(SearchViewsSettings::kUserRange), QStringLiteral("41.1.0|42.2.0-42.4.0"));
    EXPECT_EQ(Config::Read(Ini(), SearchViewsSettings::kNamedRange.For(QStringLiteral("John alone"))),
              QStringLiteral("43.0.0"));
}
