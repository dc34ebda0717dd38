/*
 * Checks the search view from its plain rules up to the live widget. The first tests call the
 * query and menu rules directly with tables of input and expected output. The later ones share a
 * fixture: NewView builds and shows a view with recording event handlers, Search runs a query to
 * its end, and the test then reads the result tree, the parsed box or the records. The keyboard
 * state, the clipboard, the copy dialog and the list of editors are replaced by members of the
 * fixture, so a test sets those before it triggers a command.
 */
#include "search/views/uFmBibleSearch.h"

#include "bibleview/BibleViewShell.h"
#include "bibleview/TDraggedVerses.h"
#include "bibleview/TPopupForm.h"
#include "bibleview/TdataModPopupVerses.h"
#include "markup/render/VerseCopy.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/TRichView.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/views/SearchResultsMenu.h"
#include "search/views/SearchResultsModel.h"
#include "search/views/SearchResultsTree.h"
#include "shell/api/ShellServices.h"
#include "store/TVolumeManager.h"
#include "tests/search_views/SearchViewFixture.h"
#include "tests/support/RecordedBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

using BibleSearchRules::TQueryOperator;

namespace {

const QString Section = QStringLiteral("tlbx._search_view_1");

// The captions of a menu's items, separators as "-".
QStringList Captions(const QMenu& menu) {
    QStringList captions;
    for (const QAction* item : menu.actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return captions;
}

// Joins the item texts with nothing between them, so paragraphs and changes of style leave no
// trace and a test can compare the start or end of what is shown.
QString Plain(const TRVDocument& doc) {
    QString text;
    for (int i = 0; i < doc.ItemCount(); ++i)
        text += doc.GetItemText(i);
    return text;
}

} // namespace

// --- Rules without widgets ------------------------------------------------------------------------

TEST(QueryRules, OperatorButtonsInsertAtTheLeftEndOfTheSelection) {
    // A length of 0 is a bare caret, otherwise start and length mark the selection. The expected
    // caret counts from the start of the new text.
    struct Case {
        const char* text;
        int start, length;
        TQueryOperator op;
        const char* expected;
        int caret;
    };
    // In the last row "faith " takes 6 characters and "(hope)" 6 more, and the blank after the
    // pair puts the caret at 13. In the first, 5 letters, the added blank and "AND " make 10.
    const Case cases[] = {
        // Right after a word a blank goes first; the word gets one after it.
        {"faith", 5, 0, TQueryOperator::And, "faith AND ", 10},
        {"faith ", 6, 0, TQueryOperator::NearV, "faith NEARv ", 12},
        // m/ after a blank: none before, none after.
        {"faith ", 6, 0, TQueryOperator::Morph, "faith m/", 8},
        {"", 0, 0, TQueryOperator::Or, "OR ", 3},
        // The selection stays; the word goes in before it.
        {"faith hope", 6, 4, TQueryOperator::Not, "faith NOT hope", 10},
        // Pairs: empty with the caret inside, or around the selection with
        // a blank after them.
        {"a", 1, 0, TQueryOperator::Parens, "a ()", 3},
        {"", 0, 0, TQueryOperator::Phrase, "\"\"", 1},
        {"faith hope love", 0, 15, TQueryOperator::Phrase, "\"faith hope love\" ", 18},
        {"faith hope", 6, 4, TQueryOperator::Parens, "faith (hope) ", 13},
    };
    for (const Case& c : cases) {
        const auto edit = BibleSearchRules::InsertOperator(QString::fromUtf8(c.text), c.start, c.length, c.op);
        EXPECT_EQ(edit.Text, QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(edit.Caret, c.caret) << c.text;
    }
}

// Latin text asks for no sizing unless the option forces it. Greek or Hebrew text asks for it
// unless the font is one of the known names, compared without regard to case.
TEST(QueryRules, TheFontSizesItselfForScriptsItsFaceMayLack) {
    struct Case {
        const char* text;
        const char* font;
        bool always;
        bool expected;
    };
    const Case cases[] = {
        {"λόγος", "Gentium", false, true},
        {"λόγος", "tahoma", false, false},
        {"λόγος", "TAHOMA", false, false},
        {"λόγος", "Times New Roman", false, false},
        // Whole names only: a longer name is another font.
        {"λόγος", "Tahoma Greek", false, true},
        {"בראשית", "Ezra SIL", false, true},
        {"faith", "Gentium", false, false},
        {"faith", "tahoma", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BibleSearchRules::QueryNeedsAutoSize(QString::fromUtf8(c.text), QString::fromUtf8(c.font), c.always),
                  c.expected)
            << c.text << " " << c.font;
    // It grows while the text is at most 30 pixels high: it stops at the
    // first size that is taller; one that never is goes back to 10.
    EXPECT_EQ(BibleSearchRules::AutoQueryFontSize([](int size) { return size * 2; }), 16);
    // A height that stays at 12 never passes 30, so no size ends the growth and 10 comes back.
    // With the doubled height above, size 15 gives exactly 30 and still grows, while 16 gives 32
    // and is the answer.
    EXPECT_EQ(BibleSearchRules::AutoQueryFontSize([](int) { return 12; }), 10);
}

// Braces and backslashes steer an RTF document, so each gets a backslash before it.
// BuildRegexPreviewRtf takes the expression already escaped and must not escape it a second time.
TEST(QueryRules, TheRegexPreviewEscapesTheSignsOfTheDocument) {
    EXPECT_EQ(BibleSearchRules::EscapeRegexForPreview(QStringLiteral("lo{2}\\w")), QStringLiteral("lo\\{2\\}\\\\w"));
    const std::string rtf =
        BibleSearchRules::BuildRegexPreviewRtf(QStringLiteral("Search {\\cf1 KJV} for:\\par "),
                                               QStringLiteral("λ\\{1\\}"), QStringLiteral("Gentium"));
    EXPECT_NE(rtf.find("{\\f1\\fcharset0 Gentium;}"), std::string::npos);
    // RTF writes a character outside ASCII as its decimal code with a substitute after it: the
    // lambda, U+03BB, is 955 and the substitute is "?". The escaped braces pass through unchanged,
    // and the two bare ones at the end close the open groups.
    EXPECT_NE(rtf.find("\\f1\\fs18\\qc\\b \\u955?\\{1\\}}}"), std::string::npos) << rtf;
}

TEST(ResultsMenu, EntriesFollowTheRowAndTheSelection) {
    EnglishNames names;
    names.SetUp();
    // A click on no row at all: the defaults of TClick leave nothing to act on but the view
    // itself.
    SearchResultsMenu::TClick empty;
    const auto closeOnly = SearchResultsMenu::Build(empty);
    ASSERT_EQ(closeOnly.size(), 1u);
    EXPECT_EQ(closeOnly[0].Caption, QStringLiteral("Close this view"));

    // Two selected book rows give copy, add and paste a second line each: one for the book
    // clicked, with its 7 hits, and one for the selection, with its 9.
    SearchResultsMenu::TClick book;
    book.Row = SearchResultsMenu::rowBook;
    book.BookName = QStringLiteral("John");
    book.BookHits = 7;
    book.FirstSelected = SearchResultsMenu::rowBook;
    book.SelectedRows = 2;
    book.SelectedBookHits = 9;
    QStringList captions;
    for (const auto& entry : SearchResultsMenu::Build(book))
        captions << (entry.Kind == SearchResultsMenu::TEntryKind::Separator ? QStringLiteral("-") : entry.Caption);
    const QStringList expected{
        QStringLiteral("Select all"),
        QStringLiteral("-"),
        QStringLiteral("Copy all [7] verse(s) from book of [John]"),
        QStringLiteral("Copy all [9] verse(s) from the [2] selected books"),
        QStringLiteral("(hold down CTRL for \"Copy Verses\" dialog)"),
        QStringLiteral("-"),
        QStringLiteral("Add all [7] verse(s) from book of [John] to list"),
        QStringLiteral("Add all [9] verse(s) from the [2] selected books to list"),
        QStringLiteral("-"),
        QStringLiteral("Paste all [7] verse(s) from book of [John] to editor"),
        QStringLiteral("Paste all [9] verse(s) from the [2] selected books to editor"),
        QStringLiteral("-"),
        QStringLiteral("Clear"),
        QStringLiteral("-"),
        QStringLiteral("Close this view")};
    // The whole list is compared, so the order of the entries and the places of the separators are
    // fixed here too.
    EXPECT_EQ(captions, expected);

    SearchResultsMenu::TClick hit;
    hit.Row = SearchResultsMenu::rowHit;
    hit.Reference = QStringLiteral("John 3:16");
    hit.SeveralBibles = true;
    // Sixty characters, to pass the fifty that the Compare caption shows before it puts dots.
    hit.BiblesDescription = QString(60, u'x');
    const auto entries = SearchResultsMenu::Build(hit);
    EXPECT_EQ(entries[0].Caption, QStringLiteral("View John 3:16"));
    EXPECT_TRUE(entries[0].Bold);
    EXPECT_EQ(entries[1].Caption, QStringLiteral("Compare John 3:16 (") + QString(50, u'x') + QStringLiteral("...)"));
    names.TearDown();
}

// One 32-bit value holds a hit: the verse index in the low 16 bits and the span, the number of
// verses after the first, above them. Verse 1 with span 2 becomes 1 + 131072 = 131073 and comes
// back as verses 1 to 3. The index 31102 still fits below 65536.
TEST(ResultsMenu, ListValuesCarryTheSpanAndComeBackAsRanges) {
    EXPECT_EQ(SearchResultsMenu::ListValue({1, 2}), 1u + 2u * 65536u);
    EXPECT_EQ(SearchResultsMenu::ListValue({31102, 0}), 31102u);
    // The flag chooses between the first verse and all of them: 10 with span 2 is three verses, 10
    // to 12.
    EXPECT_EQ(SearchResultsMenu::CopiedVerses({10, 2}, false), std::vector<int>{10});
    EXPECT_EQ(SearchResultsMenu::CopiedVerses({10, 2}, true), (std::vector<int>{10, 11, 12}));
    EXPECT_TRUE(SameBCVR(SearchResultsMenu::ValueToRange(1 + 2 * 65536), VerseIndexesToBCVR(1, 3)));
    // A span of 0 gives 0 as the end of the range and not the start again, which stands for a
    // single verse.
    EXPECT_TRUE(SameBCVR(SearchResultsMenu::ValueToRange(5), VerseIndexesToBCVR(5, 0)));
}

// --- The view -------------------------------------------------------------------------------------

namespace {

// The main window's side of the shared verse menu: the editable book views.
class EditorsHost final : public IVerseMenuHost {
public:
    TViewInfos BibleViewInfos() override { return {}; }
    // The one answer that tests vary; the others stay empty, so the menu finds no Bible view to
    // work with.
    TViewInfos EditableBookViewInfos() override { return editors; }
    IBibleView* GetOrCreateActiveBibleView() override { return nullptr; }
    TVolumePtr CurrentBibleVolume() override { return nullptr; }
    void ShowDockGuide(const QRect&) override {}
    void HideDockGuide() override {}
    TViewInfos editors;
};

} // namespace

// A view over the two copies of the sample Bible and a small one whose
// NEAR matches span verses ("near"); the copies go nowhere, what they would
// copy and what the view hands on is recorded.
class SearchQueryAndCommandsTest : public SearchViewFixture {
protected:
    // The keys of the inner map are verse indexes. The words are placed so that "light" and
    // "beginning" meet at a distance of 2 (verses 1 and 3) and within one verse (10), while verses
    // 3 and 10 are too far apart for a narrow NEAR.
    std::map<QString, std::string> OtherBibles() const override {
        return {{QStringLiteral("near.ont"), BibleText(WholeBibleLines, {{1, "In the beginning"},
                                                                         {3, "Let there be light"},
                                                                         {10, "light and beginning"},
                                                                         {22, "beginning"}})}};
    }
    void SetUp() override {
        SearchViewFixture::SetUp();
        // Without an opened library there is no Bible to look up, so the rest of the setup is left
        // out.
        if (!Opened())
            return;
        near = VolumeManager()->FindByName(QStringLiteral("near"));
        ASSERT_TRUE(near);
        CopyVerses::TCopyVerseHooks hooks;
        hooks.PutOnClipboard = [this](QMimeData* data) {
            // The hook is handed the ownership of the data, so it must delete it here; returning
            // true reports the copy as done.
            delete data;
            log << QStringLiteral("copy");
            return true;
        };
        hooks.Modifiers = [this] { return copyKeys; };
        hooks.ShowDialog = [this](const TCopyDialogRequest&) { log << QStringLiteral("dialog"); };
        // The hooks capture this fixture, so the earlier ones are kept and put back in TearDown
        // before the fixture is gone.
        previousHooks = CopyVerses::SetCopyVerseHooks(hooks);
        TdataModPopupVerses::SetHost(&host);
    }
    // The view goes first, since its handlers point into this fixture. The shared verse menu
    // outlives the test, so it is filled with nothing before its host, a member here, is taken
    // away.
    void TearDown() override {
        view.reset();
        TdataModPopupVerses::Instance().FillPopup({}, nullptr, {});
        TdataModPopupVerses::SetHost(nullptr);
        CopyVerses::SetCopyVerseHooks(previousHooks);
        SearchViewFixture::TearDown();
    }

    // Replaces the view of an earlier call, so a reference returned before is no longer valid. The
    // events are set before the settings are loaded, and the window is shown and its events
    // processed so that rows have places on screen when a test asks for them.
    TfmBibleSearch& NewView(const TVolumes& searched) {
        bibles = searched;
        view = std::make_unique<TfmBibleSearch>();
        TBibleSearchViewEvents events;
        events.OnGetSearchVolume = [this](IBibleSearchView*, TVolumePtr& volume, int& book, QString& section) {
            // With no Bible given, the view is told to search the KJV copy.
            volume = bibles.empty() ? kjv : bibles.front();
            book = 43;
            section = QStringLiteral("tlbx._bible_view_1");
        };
        events.OnSearchResultClick = [this](IBibleSearchView*, const TVsRefArray& refs, const TVolumes& volumes,
                                            const QString&, bool useThatBible) {
            clicks.push_back({refs, volumes, useThatBible});
        };
        events.OnPasteVersesToList = [this](IBibleSearchView*, const std::vector<std::uint32_t>& values,
                                            const TVolumes&) {
            log << QStringLiteral("add");
            // Each call replaces the values of the one before, so a test sees what the last
            // command added; the log tells how many commands there were.
            added = values;
        };
        view->SetEvents(events);
        // Read at the moment of the call, so a test can change keys while the view is open.
        view->KeyState = [this] { return keys; };
        view->LoadSettings(Ini(), Section);
        // Several Bibles need a stored set: it is written to the ini section first, then the
        // choice is switched to the selected ones.
        if (searched.size() > 1) {
            Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSet.For(Section),
                          TVolumeManager::VolumesToText(searched));
            view->SetSearchBiblesChoice(TSearchBiblesChoice::Selected);
        }
        view->resize(600, 500);
        view->show();
        QApplication::processEvents();
        return *view;
    }
    // Goes through the same handler as the search button, waits until the search has ended and
    // then delivers the events still queued, so the results can be read on return.
    void Search(const QString& query) {
        view->SetInputText(query);
        view->cmdDetailedSearchClick(view->cmdDetailedSearch);
        view->WaitForSearch();
        QApplication::processEvents();
    }
    QString ParsedText() { return Plain(view->rvParsed->Document()); }
    // The first hit row of a set (the first book's first hit).
    QModelIndex HitRow(int set, int book = 0, int hit = 0) {
        TSearchResultsModel& model = view->Results();
        // The tree has three levels, set, book and hit, and is walked from the inside out. The
        // numbers are row positions under the parent, so book 0 is the first book that has a row.
        return model.index(hit, 0, model.index(book, 0, model.index(set, 0)));
    }
    // Moves the current row as well as the selection, and it is this change that makes the view
    // report a click on its result.
    void Select(const QModelIndex& row) {
        view->vt->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
    }
    // The copied verses, as the pending copy holds them.
    int CopiedVerseCount() {
        // No pending copy counts as 0. A copied verse is a range of its own here, so the number of
        // ranges is the number of verses.
        const auto pending = CopyVerses::PendingCopy();
        return pending ? int(pending->Ranges.size()) : 0;
    }

    // Holds what one result click handed over, by value, so that it can be examined after the
    // handler has returned.
    struct Click {
        TVsRefArray refs;
        TVolumes volumes;
        bool useThatBible;
    };
    std::unique_ptr<TfmBibleSearch> view;
    TVolumes bibles;
    TVolumePtr near;
    // Two keyboards are simulated: this one is what the view asks for, copyKeys is what the
    // copying code asks for. Setting one does not press the key in the other.
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    Qt::KeyboardModifiers copyKeys = Qt::NoModifier;
    std::vector<Click> clicks;
    std::vector<std::uint32_t> added;
    // The order of the words matters: tests use it to see which action ran first and that no
    // dialog was asked for.
    QStringList log;
    EditorsHost host;
    CopyVerses::TCopyVerseHooks previousHooks;
};

// --- The query box and the parsed box ---------------------------------------------------------------

// The on-screen keyboard of the appearance: a plain pop-up whose keys the
// test presses.
class KeyboardAppearance final : public IAppearance {
public:
    QString SelectSkin(const QString& name, const QString&) override { return name; }
    bool HasVirtualKeyboard() override { return true; }
    // Keeps the Bible and the key handler it is given, for the test to check and call. The pop-up
    // returned stays a member of this object, so the object has to outlive the view that shows it.
    TPopupForm* VirtualKeyboard(const std::shared_ptr<TVolume>& volume, const QString&, int width,
                                std::function<void(int code)> onKey) override {
        asked = volume;
        keys = std::move(onKey);
        popup.resize(width, 50);
        return &popup;
    }
    std::shared_ptr<TVolume> asked;
    std::function<void(int)> keys;
    TPopupForm popup;
};

TEST_F(SearchQueryAndCommandsTest, TheOnScreenKeyboardTypesWholeCharacters) {
    KeyboardAppearance appearance;
    IAppearance* previous = SetAppearance(&appearance);
    TfmBibleSearch& v = NewView({kjv});
    v.SetInputText(QStringLiteral("ab"));
    v.cmdVirtualKeyboard->trigger();
    // Calling an empty function would throw, so the test stops here if the view never asked for
    // the keyboard.
    ASSERT_TRUE(appearance.keys);
    // Set after the keyboard is open: the keys must go in at the caret of that moment, between "a"
    // and "b".
    SetLinearCaretPos(*v.rvInput, 1);
    EXPECT_EQ(appearance.asked, kjv);
    EXPECT_TRUE(appearance.popup.isVisible());
    // A letter beyond U+FFFF is one key and one character, in and out.
    appearance.keys(0x1D400);
    EXPECT_EQ(v.GetInputText(),
              QStringLiteral("a") + QString::fromUcs4(U"\U0001D400", 1) + QStringLiteral("b"));
    // The caret counts UTF-16 units, so a letter that needs a surrogate pair moves it from 1 to 3.
    EXPECT_EQ(GetLinearCaretPos(*v.rvInput), 3);
    appearance.keys(0x3B2);
    // Code -1 deletes backwards. The first takes the beta, the second the whole surrogate pair;
    // half a pair left behind would show in the text compared below.
    appearance.keys(-1);
    appearance.keys(-1);
    EXPECT_EQ(v.GetInputText(), QStringLiteral("ab"));
    EXPECT_EQ(GetLinearCaretPos(*v.rvInput), 1);
    // Code -2 is no character either: it closes the keyboard.
    appearance.keys(-2);
    QApplication::processEvents();
    EXPECT_FALSE(appearance.popup.isVisible());
    // The view must be gone before the appearance whose pop-up it used, and the appearance, a
    // local variable, must be replaced before it goes out of scope.
    view.reset();
    SetAppearance(previous);
}

TEST_F(SearchQueryAndCommandsTest, TheParsedBoxShowsTheDefaultOperatorAndItsChange) {
    TfmBibleSearch& v = NewView({kjv});
    v.SetInputText(QStringLiteral("faith hope"));
    v.rvInputChange();
    // The Bibles and the range, then the query as it reads.
    EXPECT_TRUE(ParsedText().startsWith(QStringLiteral("Search KJV [Entire Bible] for:"))) << ParsedText().toStdString();
    EXPECT_TRUE(ParsedText().simplified().endsWith(QStringLiteral("faith AND hope"))) << ParsedText().toStdString();
    // The test does not report a change of the text here; the click by itself has to bring the
    // parsed box up to date.
    v.optDefOR->click();
    EXPECT_TRUE(ParsedText().simplified().endsWith(QStringLiteral("faith OR hope"))) << ParsedText().toStdString();
    EXPECT_NE(v.rvParsed->Color(), TfmBibleSearch::ParsedErrorColor);
}

TEST_F(SearchQueryAndCommandsTest, AQueryThatDoesNotReadTurnsTheBoxPinkWithoutAMessage) {
    // Created before the view, so that a message box raised at any point of the test is recorded
    // and not shown.
    RecordedBoxes boxes;
    TfmBibleSearch& v = NewView({kjv});
    v.SetInputText(QStringLiteral("faith"));
    v.rvInputChange();
    const QString before = ParsedText();
    v.SetInputText(QStringLiteral("(faith hope"));
    v.rvInputChange();
    EXPECT_EQ(v.rvParsed->Color(), TfmBibleSearch::ParsedErrorColor);
    // What was shown stays.
    EXPECT_EQ(ParsedText(), before);
    EXPECT_TRUE(boxes.Texts.isEmpty());

    // A regular expression: a brace quantifier shows as written and
    // compiles; an unclosed group does not.
    v.optRegEx->setChecked(true);
    v.SetInputText(QStringLiteral("lo{2}k"));
    v.rvInputChange();
    // The braces are escaped on their way into the document, and this shows that they come out as
    // typed, without the backslashes.
    EXPECT_TRUE(ParsedText().endsWith(QStringLiteral("lo{2}k"))) << ParsedText().toStdString();
    // The box was pink from the unclosed bracket; a query that reads takes the colour away again.
    EXPECT_NE(v.rvParsed->Color(), TfmBibleSearch::ParsedErrorColor);
    v.SetInputText(QStringLiteral("(light"));
    v.rvInputChange();
    EXPECT_EQ(v.rvParsed->Color(), TfmBibleSearch::ParsedErrorColor);
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

TEST_F(SearchQueryAndCommandsTest, AGreekQueryGrowsTheFontUnlessTheFaceIsOneOfTheBroadOnes) {
    TfmBibleSearch& v = NewView({kjv});
    const QString greek = QString::fromUtf8("λόγος θεόν");
    for (const auto& [font, grows] : {std::pair{QStringLiteral("Gentium Test"), true},
                                      std::pair{QStringLiteral("tahoma"), false}}) {
        // Text and font come first, since FitQueryFont decides from both whether the size may
        // grow.
        v.SetInputText(greek);
        v.SetQueryFont(font);
        v.FitQueryFont();
        if (grows)
            EXPECT_GT(v.QueryFontSize(), 10) << font.toStdString();
        else
            EXPECT_EQ(v.QueryFontSize(), 10) << font.toStdString();
    }
    // With the option on, tahoma grows too; a Latin query stays at 10.
    v.chkAutoSizeFont->setChecked(true);
    v.FitQueryFont();
    EXPECT_GT(v.QueryFontSize(), 10);
    v.chkAutoSizeFont->setChecked(false);
    v.SetInputText(QStringLiteral("faith"));
    v.FitQueryFont();
    EXPECT_EQ(v.QueryFontSize(), 10);
}

TEST_F(SearchQueryAndCommandsTest, OperatorButtonsWorkOnTheBoxAndItsSelection) {
    TfmBibleSearch& v = NewView({kjv});
    // The box has the focus already, as when the user typed (entering it
    // would select the whole query).
    v.rvInput->setFocus();
    QApplication::processEvents();
    v.SetInputText(QStringLiteral("faith"));
    SetLinearCaretPos(*v.rvInput, 5);
    v.cmdOpAND->trigger();
    EXPECT_EQ(v.GetInputText(), QStringLiteral("faith AND "));
    EXPECT_EQ(GetLinearCaretPos(*v.rvInput), 10);
    // The box now ends in a blank, so the m/ goes in without another one before it.
    v.cmdOpMorph->trigger();
    EXPECT_EQ(v.GetInputText(), QStringLiteral("faith AND m/"));

    v.SetInputText(QStringLiteral("love one another"));
    // Start 5 and length 11 cover "one another", the rest of the text. The quotes close around it
    // and a blank follows.
    SetLinearSelection(*v.rvInput, 5, 11);
    v.cmdOpPhrase->trigger();
    EXPECT_EQ(v.GetInputText(), QStringLiteral("love \"one another\" "));

    // Regular expressions take no operators, "Clear all" stays.
    v.optRegEx->setChecked(true);
    EXPECT_FALSE(v.cmdOpAND->isEnabled());
    EXPECT_FALSE(v.optDefOR->isEnabled());
    EXPECT_FALSE(v.optBreakCHs->isEnabled());
    EXPECT_TRUE(v.cmdOpCLEAR->isEnabled());
    v.optBoolean->setChecked(true);
    // The choice of where NEAR stops depends on this box as well as on the mode: with Boolean back
    // on but the box cleared, it stays disabled.
    v.chkBreakNEAR->setChecked(false);
    EXPECT_TRUE(v.cmdOpAND->isEnabled());
    EXPECT_FALSE(v.optBreakBKs->isEnabled());
}

// Keywords are found in either case. A backslash before the word takes it out, and of a morphology
// term just the m/ is marked, not the code after it.
TEST_F(SearchQueryAndCommandsTest, KeywordsShowBoldAndGreenUnlessEscaped) {
    TfmBibleSearch& v = NewView({kjv});
    v.SetInputText(QStringLiteral("faith and \\and hope AND love m/N-NSM"));
    v.FitQueryFont();
    EXPECT_EQ(v.MarkedKeywords(), (QStringList{QStringLiteral("and"), QStringLiteral("AND"), QStringLiteral("m/")}));
    // The text itself does not change.
    EXPECT_EQ(v.GetInputText(), QStringLiteral("faith and \\and hope AND love m/N-NSM"));
    v.optRegEx->setChecked(true);
    v.FitQueryFont();
    EXPECT_TRUE(v.MarkedKeywords().isEmpty());
}

TEST_F(SearchQueryAndCommandsTest, ParagraphsPastedIntoTheBoxJoinTheFirst) {
    TfmBibleSearch& v = NewView({kjv});
    v.rvInput->Clear();
    v.rvInput->Document().AddNL(QStringLiteral("faith"), 0, 0);
    // The second paragraph brings its own blank; joining adds none, so the text reads "faith hope"
    // with one.
    v.rvInput->Document().AddNL(QStringLiteral(" hope"), 0, 0);
    v.rvInput->Format();
    EXPECT_TRUE(v.JoinInputParagraphs());
    // The result tells whether anything was joined, and with one paragraph left there is nothing
    // to do.
    EXPECT_FALSE(v.JoinInputParagraphs());
    v.rvInput->Format();
    EXPECT_EQ(SaveText(v.rvInput->Document()), QStringLiteral("faith hope"));
}

// --- Commands on the results --------------------------------------------------------------------------

TEST_F(SearchQueryAndCommandsTest, FocusingAHitGivesOneReferencePerBibleWithThatVerse) {
    TfmBibleSearch& v = NewView({kjv, near});
    v.chkJumpToOrig->setChecked(true);
    Search(QStringLiteral("beginning"));
    // The checks below index both sets, so the test has to stop here if there are not two.
    ASSERT_EQ(v.Results().Sets().size(), 2u);
    // Genesis 1:1 is a hit in both; the set's own Bible goes alone.
    const QModelIndex genesis = HitRow(0);
    ASSERT_EQ(v.Results().HitOf(genesis)->VerseIndex, 1);
    // Forgets whatever was reported up to now, so that the count below belongs to the selection
    // alone.
    clicks.clear();
    Select(genesis);
    ASSERT_EQ(clicks.size(), 1u);
    ASSERT_EQ(clicks[0].refs.size(), 2u);
    EXPECT_EQ(clicks[0].refs[0].VerseIndex, 1);
    EXPECT_EQ(clicks[0].refs[1].VerseIndex, 1);
    // Each names the Bible its hits were found in.
    EXPECT_EQ(clicks[0].refs[0].Volume, v.Results().Sets()[0].Volume);
    EXPECT_EQ(clicks[0].refs[1].Volume, v.Results().Sets()[1].Volume);
    EXPECT_NE(clicks[0].refs[0].Volume, clicks[0].refs[1].Volume);
    EXPECT_FALSE(clicks[0].refs[1].HitStarts.empty());
    // The references span both Bibles, but the list of volumes to open has just the one of the row
    // clicked.
    EXPECT_EQ(clicks[0].volumes, TVolumeManager::MakeVolumes(v.Results().SetOf(genesis)->Volume));
    EXPECT_TRUE(clicks[0].useThatBible);

    // Ctrl keeps the Bible view's Bible; a verse only one Bible has gives
    // one reference.
    keys = Qt::ControlModifier;
    // Makes sure first that verse 22 is a hit in the small Bible; otherwise the single reference
    // below would prove nothing.
    const auto& nearHits = v.Results().Sets()[1].Results.Hits();
    const auto at22 = std::find_if(nearHits.begin(), nearHits.end(), [](const TBSearchRec& h) { return h.VerseIndex == 22; });
    ASSERT_NE(at22, nearHits.end());
    v.RaiseSearchResultClick({near}, 22);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].refs.size(), 1u);
    EXPECT_FALSE(clicks[1].useThatBible);
}

TEST_F(SearchQueryAndCommandsTest, CopyingANearHitCopiesItsFirstVerseOrAllOfThem) {
    TfmBibleSearch& v = NewView({near});
    Search(QStringLiteral("light near2 beginning"));
    const QModelIndex hit = HitRow(0);
    // "beginning" stands in verse 1 and "light" in verse 3, so the hit starts at 1 and has a span
    // of 2.
    ASSERT_EQ(*v.Results().HitOf(hit), (TBSearchRec{1, 2}));
    // The second argument chooses the command: true copies the rows, false adds them to the list.
    v.CopyOrAddRows(hit, true);
    EXPECT_EQ(CopiedVerseCount(), 1);
    v.chkCopyAllVersesFromRanges->setChecked(true);
    v.CopyOrAddRows(hit, true);
    // A span of 2 makes three verses, 1 to 3, where the copy before took verse 1 alone.
    EXPECT_EQ(CopiedVerseCount(), 3);
    // The list gets the whole range in one value.
    v.CopyOrAddRows(hit, false);
    EXPECT_EQ(added, std::vector<std::uint32_t>{1u + 2u * 65536u});
    // A book row adds every hit of the book.
    v.CopyOrAddRows(hit.parent(), false);
    EXPECT_EQ(added.size(), size_t(v.Results().rowCount(hit.parent())));
}

// One key does two things, in this order: the copy first, then the addition to the list.
TEST_F(SearchQueryAndCommandsTest, CtrlInsertCopiesWithoutTheDialogThenAdds) {
    TfmBibleSearch& v = NewView({kjv});
    Search(QStringLiteral("beginning"));
    Select(HitRow(0));
    // The copying code sees Ctrl held, which for the menu commands calls up the dialog, as the
    // hint in the menu says. The log below must hold no "dialog" all the same.
    copyKeys = Qt::ControlModifier;
    EXPECT_TRUE(v.vtKeyDown(Qt::Key_Insert, Qt::ControlModifier));
    EXPECT_EQ(log, (QStringList{QStringLiteral("copy"), QStringLiteral("add")}));
    // A hit within one verse has no span, so its value is the plain verse index.
    EXPECT_EQ(added, std::vector<std::uint32_t>{std::uint32_t(v.Results().HitOf(HitRow(0))->VerseIndex)});
    // Ctrl+L adds only; another modifier with it does nothing.
    log.clear();
    EXPECT_TRUE(v.vtKeyDown(Qt::Key_L, Qt::ControlModifier));
    // The return value says whether the key was used; with Shift added it is refused and the log
    // gains nothing.
    EXPECT_FALSE(v.vtKeyDown(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(log, QStringList{QStringLiteral("add")});
}

TEST_F(SearchQueryAndCommandsTest, TheEditorSubmenusNeedAnEditableBookView) {
    TfmBibleSearch& v = NewView({kjv});
    Search(QStringLiteral("beginning"));
    const QModelIndex hit = HitRow(0);
    Select(hit);
    // Picks out the entries that open a submenu, which on a hit row are the two for editors. The
    // menu is fetched anew at each call, so the lambda reads the state after the latest click.
    const auto editorMenus = [&v] {
        std::vector<bool> enabled;
        for (QAction* item : v.ResultsMenu()->actions())
            if (item->menu())
                enabled.push_back(item->isEnabled());
        return enabled;
    };
    v.vtContextMenu(v.vt->visualRect(hit).center(), false);
    EXPECT_EQ(editorMenus(), (std::vector<bool>{false, false}));
    QWidget editor;
    host.editors = {{&editor, QStringLiteral("My notes")}};
    // The menu is opened again because the editors are asked for when it is filled; the one built
    // before stays as it was.
    v.vtContextMenu(v.vt->visualRect(hit).center(), false);
    EXPECT_EQ(editorMenus(), (std::vector<bool>{true, true}));
    const QStringList captions = Captions(*v.ResultsMenu());
    EXPECT_TRUE(captions.front().startsWith(QStringLiteral("View Genesis 1:"))) << captions.front().toStdString();
    EXPECT_EQ(captions.back(), QStringLiteral("Close this view"));
}

TEST_F(SearchQueryAndCommandsTest, AMenuOfAnEmptyAreaOnlyClosesTheView) {
    TfmBibleSearch& v = NewView({kjv});
    int closed = 0;
    TBibleSearchViewEvents events;
    events.OnCloseView = [&closed](IBibleSearchView*) { ++closed; };
    // Replaces the whole set of handlers from NewView, so nothing but closing is reported from
    // here on.
    v.SetEvents(events);
    // Two pixels above the lower edge of the list. No search has run, so there is no row under
    // that point.
    v.vtContextMenu(QPoint(5, v.vt->viewport()->height() - 2), false);
    ASSERT_EQ(Captions(*v.ResultsMenu()), QStringList{QStringLiteral("Close this view")});
    v.ResultsMenu()->actions().front()->trigger();
    EXPECT_EQ(closed, 1);
}

TEST_F(SearchQueryAndCommandsTest, ClearEmptiesTheQueryAndTheResults) {
    TfmBibleSearch& v = NewView({kjv});
    Search(QStringLiteral("beginning"));
    ASSERT_FALSE(v.Results().Sets().empty());
    v.vtContextMenu(v.vt->visualRect(HitRow(0)).center(), false);
    QAction* clear = nullptr;
    for (QAction* item : v.ResultsMenu()->actions())
        if (item->data().toInt() == SearchResultsMenu::TagClear)
            clear = item;
    ASSERT_TRUE(clear);
    clear->trigger();
    EXPECT_TRUE(v.Results().Sets().empty());
    // A box without a query may show its prompt as text, so either state counts as cleared.
    EXPECT_TRUE(v.GetInputText().isEmpty() || v.ShowsPrompt());
}

TEST_F(SearchQueryAndCommandsTest, SelectAllKeepsTheLevelAndADragCarriesItsVerses) {
    TfmBibleSearch& v = NewView({near});
    Search(QStringLiteral("beginning"));
    const QModelIndex book = HitRow(0).parent();
    const int hits = v.Results().rowCount(book);
    // With a single hit, one selected book row and all the hit rows would give the same count
    // further down.
    ASSERT_GT(hits, 1);
    // Book and hit rows picked together keep the current row's level.
    Select(book);
    // Adds the hit row to the selection but leaves the book as the current row, so SelectedRows
    // has to leave the hit out.
    v.vt->selectionModel()->select(HitRow(0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (const QModelIndex& row : v.SelectedRows())
        EXPECT_EQ(v.Results().Kind(row), v.Results().Kind(v.vt->currentIndex()));

    // The menu is opened on a hit, so "Select all" takes the hits, although the book row was the
    // current one before.
    v.vtContextMenu(v.vt->visualRect(HitRow(0)).center(), false);
    for (QAction* item : v.ResultsMenu()->actions())
        if (item->text() == QStringLiteral("Select all"))
            item->trigger();
    EXPECT_EQ(int(v.SelectedRows().size()), hits);
    // The caller owns the object. It holds one item for each selected hit, in the order of the
    // tree, with the Bible the hit was found in.
    const std::unique_ptr<TDraggedVerses> dragged = v.MakeDraggedVerses();
    ASSERT_TRUE(dragged);
    ASSERT_EQ(int(dragged->Items().size()), hits);
    EXPECT_EQ(dragged->Items()[0].VerseIndex, v.Results().HitOf(HitRow(0))->VerseIndex);
    EXPECT_EQ(dragged->Items()[0].Volume, near);
}
