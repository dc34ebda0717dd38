// The verse list: the list commands over a stored "my.vsls.ovm" with two
// frames told of each other's changes, editing the entries, and the frame's
// marks, columns, zoom and copies.

#include "bibleview/BibleViewRules.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/TDraggedVerses.h"
#include "bibleview/VerseListCore.h"
#include "bibleview/uFmVerseList.h"
#include "foundation/base/ovColors.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/PolyglotWidgetAdapters.h"
#include "markup/document/uDataMod.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TDictionary.h"
#include "store/TVerseLists.h"
#include "tests/bibleview/BibleViewFixture.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/TestVerses.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <deque>
#include <gtest/gtest.h>

namespace {

const QString VerseListSection = QStringLiteral("tlbx._bible_view_1");

TBCV Verse(int book, int chapter, int verse) {
    return MakeBCV(book, chapter, verse);
}

// A frame's host without widgets: it records what it is asked to show.
class TFakeHost final : public IVerseListHost {
public:
    void DisplayList(const TVLRecs& entries, const TVolumes&, bool keepScroll) override {
        Displayed.push_back(entries);
        KeptScroll.push_back(keepScroll);
    }
    void DisplayContents(const TNamedIds&) override { ++Contents; }
    // Hands the index back to the core, so the core's current entry follows the selection. Core
    // has to be set before the first call.
    void SelectEntry(int index, bool) override {
        Core->SetCurrent(index);
        Selected.push_back(index);
    }
    std::string ColumnWidthsText() override { return Widths; }
    void StateChanged() override {}
    void Zoom(bool in) override { Zooms.push_back(in); }

    TVerseListCore* Core = nullptr;
    std::vector<TVLRecs> Displayed;
    std::vector<bool> KeptScroll;
    std::vector<int> Selected;
    std::vector<bool> Zooms;
    std::string Widths = "120|80";
    int Contents = 0;
};

// Opens the sample Bibles and a generated New Testament, and a store for verse lists in a file of
// its own. Both the core tests and the frame tests build on it.
class VerseListFixture : public SampleBiblesFixture {
protected:
    void SetUp() override {
        SampleBiblesFixture::SetUp();
        OpenSampleBibles({{QStringLiteral("nt.nt"), BibleText(NewTestamentLines)}});
        // Without the sample Bibles the set-up ends here with nt and table unset, so derived
        // set-ups have to look at IsSkipped before they use either.
        if (!Opened())
            return;
        nt = VolumeManager()->FindByName(QStringLiteral("nt"));
        ASSERT_TRUE(nt);
        table = std::make_unique<TVerseLists>(Root(QStringLiteral("my.vsls.ovm")), nullptr, "verselists", true,
                                              QStringLiteral("Verse lists"));
    }
    void TearDown() override {
        table.reset();
        SampleBiblesFixture::TearDown();
    }

    TFakeMarkupModules modules;
    TVolumePtr nt;
    std::unique_ptr<TVerseLists> table;
};

// Two frames over one file, each told of the other's changes as the main
// window relays them; titles asked for come from a queue (empty: Cancel).
class VerseListCoreTest : public VerseListFixture {
protected:
    // Members are destroyed in reverse order, so the core goes before the host it refers to.
    // Swapping them would leave the core with a dead host.
    struct TFrame {
        TFakeHost host;
        std::unique_ptr<TVerseListCore> core;
    };

    void SetUp() override {
        VerseListFixture::SetUp();
        if (IsSkipped())
            return;
        for (TFrame* frame : {&a, &b}) {
            frame->core = std::make_unique<TVerseListCore>(frame->host, table.get());
            frame->host.Core = frame->core.get();
            frame->core->SetSection(VerseListSection);
            frame->core->SetVolumes({kjv, second, nt}, kjv);
            // Records the text the question came with, then answers from the queue. Returning
            // false is Cancel, so a test that queues too few titles ends the question instead of
            // being asked for ever.
            frame->core->AskTitle = [this](const QString&, const QString&, QString& text) {
                asked.push_back(text);
                if (titles.empty())
                    return false;
                text = titles.front();
                titles.pop_front();
                return true;
            };
            frame->core->Modifiers = [this] { return modifiers; };
        }
        // Each frame's change goes straight into the other's ApplyListChange. That method must not
        // report in turn, or the two would call each other without end.
        a.core->OnListChanged = [this](TVerseListAction action, int id, const QString& title) {
            b.core->ApplyListChange(action, id, title);
        };
        b.core->OnListChanged = [this](TVerseListAction action, int id, const QString& title) {
            a.core->ApplyListChange(action, id, title);
        };
    }

    // The id -1 asks for a new list, and the new id is returned. This writes to the store alone:
    // neither frame is told, so a title stored this way shows up when a frame reads its titles.
    int Store(const QString& title, const TVLRecs& entries, const QString& order = QStringLiteral("kjv")) {
        return table->SaveList(-1, title, 1, "", order, entries);
    }
    QStringList TitlesOf(const TVerseListCore& core) {
        QStringList names;
        for (const TNamedId& title : core.Titles())
            names.append(title.Name);
        return names;
    }
    QString SelectedTitle(const TVerseListCore& core) {
        return core.Selected() < 0 ? QString() : core.Titles()[size_t(core.Selected())].Name;
    }
    // Entries of single verses from Genesis 1:n.
    void AddGenesis(TVerseListCore& core, std::initializer_list<int> verses, const TVolumePtr& volume = nullptr) {
        // The last argument is false, so adding displays nothing by itself; a null volume means
        // kjv. The entry added last becomes the current one.
        for (int v : verses)
            core.AddEntry(BCVToBCVR(Verse(1, 1, v)), volume ? volume : kjv, false);
    }
    std::vector<int> FirstVerses(const TVerseListCore& core) {
        std::vector<int> verses;
        for (const TVLRec& entry : core.Entries())
            verses.push_back(BCVVerse(TBCV(entry.fvi)));
        return verses;
    }

    TFrame a, b;
    std::deque<QString> titles;
    QStringList asked;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// ---------------------------------------------------------------------------
// List commands

TEST_F(VerseListCoreTest, SavingANewListProposesTheFirstFreeNumberedTitle) {
    // With these two stored, the first free number is 3. The first answer, List 1, is taken, so a
    // box appears and the question returns with that answer in it; Creation then goes through.
    Store(QStringLiteral("List 1"), {});
    Store(QStringLiteral("list 2"), {}); // taken, though in other letter case
    // b reads its titles now, so the report of the save has a loaded list to be sorted into.
    b.core->EnsureTitles();
    AddGenesis(*a.core, {1, 2});
    titles = {QStringLiteral("List 1"), QStringLiteral("Creation")};
    answer = IDOK;

    EXPECT_TRUE(a.core->Save());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("List 3"), QStringLiteral("List 1")})) << "asked again after a taken title";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Title \"List 1\" already exists. Please, choose another one."));
    EXPECT_EQ(SelectedTitle(*a.core), QStringLiteral("Creation"));
    EXPECT_FALSE(a.core->SaveEnabled());
    EXPECT_EQ(TitlesOf(*b.core), (QStringList{QStringLiteral("Creation"), QStringLiteral("List 1"), QStringLiteral("list 2")}))
        << "the other frame sorts the new title in";
    int columns = 0;
    std::string widths;
    QString order;
    TVLRecs stored;
    table->LoadList(*a.core->ShownList(), columns, widths, order, stored);
    EXPECT_EQ(stored, a.core->Entries());
    EXPECT_EQ(order, QStringLiteral("kjv"));
}

// The host offers the same widths for both saves. The list with one column is stored without them,
// and the one with three gets "120|80".
TEST_F(VerseListCoreTest, OneColumnListsStoreNoWidths) {
    AddGenesis(*a.core, {1});
    titles = {QStringLiteral("One"), QStringLiteral("Two")};
    ASSERT_TRUE(a.core->Save());
    a.core->New();
    AddGenesis(*a.core, {2});
    a.core->SetColumns(3);
    ASSERT_TRUE(a.core->Save());

    int columns = 0;
    std::string widths;
    QString order;
    TVLRecs stored;
    table->LoadList(1, columns, widths, order, stored);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(widths, "");
    table->LoadList(2, columns, widths, order, stored);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(widths, "120|80");
}

// Three titles are tried: Beta, the list's own; ALPHA, taken in other letter case; and Zulu, which
// is free. Each further question opens with the previous answer, so asked holds Beta, Beta, ALPHA
// and two boxes appear.
TEST_F(VerseListCoreTest, RenamingToATakenTitleAsksAgain) {
    Store(QStringLiteral("Alpha"), {});
    const int id = Store(QStringLiteral("Beta"), {});
    a.core->LoadList(id);
    b.core->LoadList(id);
    titles = {QStringLiteral("Beta"), QStringLiteral("ALPHA"), QStringLiteral("Zulu")};
    answer = IDOK;

    a.core->Rename();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Beta"), QStringLiteral("Beta"), QStringLiteral("ALPHA")}));
    ASSERT_EQ(boxes.size(), 2u) << "the unchanged title counts as taken";
    EXPECT_EQ(boxes[0].text, QStringLiteral("Title already exists. Please, choose another one."));
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(TitlesOf(*a.core), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zulu")}));
    EXPECT_EQ(SelectedTitle(*b.core), QStringLiteral("Zulu")) << "the other frame keeps the renamed list selected";
    EXPECT_EQ(TitlesOf(*b.core), TitlesOf(*a.core));
    EXPECT_FALSE(a.core->SaveEnabled());
}

// The rename reaches b for a list it does not show: the title changes in its selector, and the
// selection stays on Beta.
TEST_F(VerseListCoreTest, RenameOfAnotherListKeepsTheSelection) {
    const int alpha = Store(QStringLiteral("Alpha"), {});
    const int beta = Store(QStringLiteral("Beta"), {});
    a.core->LoadList(alpha);
    b.core->LoadList(beta);
    titles = {QStringLiteral("Aardvark")};
    a.core->Rename();
    EXPECT_EQ(TitlesOf(*b.core), (QStringList{QStringLiteral("Aardvark"), QStringLiteral("Beta")}));
    EXPECT_EQ(SelectedTitle(*b.core), QStringLiteral("Beta"));
}

// A list that was not stored has no title, hence the empty quotes in the question. Clearing
// removes the entries but keeps second as the volume order, and leaves nothing to save.
TEST_F(VerseListCoreTest, ClearOfANewListAsksWithAnEmptyTitleAndKeepsTheVolumes) {
    AddGenesis(*a.core, {1, 2, 3}, second);
    answer = IDYES;
    a.core->Clear();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Are you sure you want to clear the list \"\"?")));
    EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2);
    EXPECT_TRUE(a.core->Entries().empty());
    EXPECT_EQ(a.core->VolumeOrder(), TVolumes{second});
    EXPECT_EQ(a.core->Current(), 0);
    EXPECT_FALSE(a.core->SaveEnabled());
}

TEST_F(VerseListCoreTest, ClearDeletesTheStoredListByItsIdOnly) {
    // Two lists of one title, as a migration may leave them.
    const int first = Store(QStringLiteral("Same"), {{int32_t(Verse(1, 1, 1)), 0, 0}});
    // The titles are equal, so deleting by title could remove the wrong list. The id decides:
    // other goes, and first is what the store still holds.
    const int other = Store(QStringLiteral("Same"), {{int32_t(Verse(1, 1, 2)), 0, 0}});
    a.core->LoadList(other);
    b.core->LoadList(other);
    answer = IDNO;
    a.core->Clear();
    EXPECT_EQ(a.core->Entries().size(), 1u) << "No keeps everything";

    answer = IDYES;
    a.core->Clear();
    TNamedIds stored;
    table->GetListTitles(stored);
    EXPECT_EQ(stored, (TNamedIds{{QStringLiteral("Same"), first}}));
    EXPECT_TRUE(a.core->Entries().empty());
    EXPECT_FALSE(a.core->ShownList());
    EXPECT_EQ(a.core->Selected(), -1);
    EXPECT_TRUE(b.core->Entries().empty()) << "the other frame drops the deleted list";
    EXPECT_EQ(TitlesOf(*b.core), QStringList{QStringLiteral("Same")});
}

TEST_F(VerseListCoreTest, SaveWhenAskedBeforeLeaving) {
    // changed tells whether an entry is added before asking. result is what AskToSave returns,
    // true when leaving may go on, and stored counts the lists in the store afterwards.
    struct Case {
        const char* name;
        bool changed;
        int answer;
        const char* title; // given to the title question; none: Cancel
        bool result;
        bool saveAfter;
        size_t stored;
    };
    const Case cases[] = {
        {"unchanged: no question", false, IDCANCEL, nullptr, true, false, 0},
        {"No discards nothing but the mark", true, IDNO, nullptr, true, false, 0},
        {"Cancel", true, IDCANCEL, nullptr, false, true, 0},
        {"Yes saves", true, IDYES, "Kept", true, false, 1},
        {"Yes, then Cancel at the title", true, IDYES, nullptr, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeHost host;
        TVerseListCore core(host, table.get());
        host.Core = &core;
        core.SetVolumes({kjv}, kjv);
        core.AskTitle = [&c](const QString&, const QString&, QString& text) {
            if (!c.title)
                return false;
            text = QString::fromLatin1(c.title);
            return true;
        };
        if (c.changed)
            core.AddEntry(BCVToBCVR(Verse(1, 1, 1)), kjv, false);
        boxes.clear();
        answer = c.answer;
        // Yes passes the decision on to the title question: with a title the list is stored and
        // leaving goes on, with Cancel there the result is false and the list stays changed. No
        // clears the mark and stores nothing.
        EXPECT_EQ(core.AskToSave(), c.result);
        EXPECT_EQ(boxes.size(), c.changed ? 1u : 0u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, QStringLiteral("Verse list has changed. Would you like to save?"));
            EXPECT_EQ(boxes[0].flags, MB_YESNOCANCEL | MB_ICONERROR);
        }
        EXPECT_EQ(core.SaveEnabled(), c.saveAfter);
        TNamedIds stored;
        table->GetListTitles(stored);
        EXPECT_EQ(stored.size(), c.stored);
        // Empties the store again, since the next case counts from zero.
        for (const TNamedId& list : stored)
            table->DeleteListById(list.Id);
    }
}

TEST_F(VerseListCoreTest, CancelInTheSelectorPromptStaysOnTheShownList) {
    const int alpha = Store(QStringLiteral("Alpha"), {{int32_t(Verse(1, 1, 1)), 0, 0}});
    const int beta = Store(QStringLiteral("Beta"), {{int32_t(Verse(1, 1, 2)), 0, 0}});
    a.core->LoadList(alpha);
    AddGenesis(*a.core, {5});
    answer = IDCANCEL;
    // The call comes as from a user who has already picked Beta. After Cancel the selector must
    // stand on Alpha, with both entries and the changed mark kept.
    a.core->SelectorChanged(a.core->FindTitle(QStringLiteral("Beta")), QStringLiteral("Beta"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Alpha:\r"))) << "names the list whose entries are held";
    EXPECT_EQ(SelectedTitle(*a.core), QStringLiteral("Alpha"));
    EXPECT_EQ(a.core->Entries().size(), 2u);
    EXPECT_TRUE(a.core->SaveEnabled());

    answer = IDNO;
    // An index of -1 means the title was typed; it is then looked up by its text, ignoring letter
    // case. No has given up the added entry, so Beta loads with its one verse.
    a.core->SelectorChanged(-1, QStringLiteral("beta")); // typed, in other letter case
    EXPECT_EQ(SelectedTitle(*a.core), QStringLiteral("Beta"));
    EXPECT_EQ(a.core->ShownList(), beta);
    EXPECT_EQ(FirstVerses(*a.core), std::vector<int>{2});
    a.core->SelectorChanged(-1, QStringLiteral("Gamma"));
    EXPECT_EQ(a.core->ShownList(), beta) << "a title that is not stored changes nothing";
}

TEST_F(VerseListCoreTest, AFailedLoadIsReportedAndKeepsTheShownList) {
    const int alpha = Store(QStringLiteral("Alpha"), {{int32_t(Verse(1, 1, 1)), 0, 0}});
    const int gone = Store(QStringLiteral("Gone"), {});
    a.core->LoadList(alpha);
    AddGenesis(*a.core, {7});
    a.host.Displayed.clear();
    table->DeleteListById(gone); // by another program: the title is still offered

    // No answers the question about unsaved changes, so the load is tried and fails, which gives
    // the second box. The entries 1 and 7 must outlast that failure: the old list may be dropped
    // once the new one has been read, not before.
    answer = IDNO;
    a.core->SelectorChanged(a.core->FindTitle(QStringLiteral("Gone")), QStringLiteral("Gone"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("The verse list could not be opened: Could not locate vlid %1").arg(gone));
    EXPECT_EQ(SelectedTitle(*a.core), QStringLiteral("Alpha"));
    EXPECT_EQ(a.core->ShownList(), alpha);
    EXPECT_EQ(FirstVerses(*a.core), (std::vector<int>{1, 7}));
    EXPECT_TRUE(a.host.Displayed.empty()) << "the document still shows the list";
}

// A report from the other frame treats a clean and a changed list differently. A clean one is
// loaded anew from the store; a changed one keeps its entries, since loading would lose them.
TEST_F(VerseListCoreTest, ChangesFromAnotherFrameKeepUnsavedEdits) {
    const int id = Store(QStringLiteral("Shared"), {{int32_t(Verse(1, 1, 1)), 0, 0}});
    a.core->LoadList(id);
    b.core->LoadList(id);
    AddGenesis(*a.core, {2});
    answer = IDOK;
    ASSERT_TRUE(a.core->Save());
    EXPECT_EQ(FirstVerses(*b.core), (std::vector<int>{1, 2})) << "unchanged: the stored version is loaded";

    AddGenesis(*b.core, {9});
    AddGenesis(*a.core, {3});
    ASSERT_TRUE(a.core->Save());
    EXPECT_EQ(FirstVerses(*b.core), (std::vector<int>{1, 2, 9})) << "changed here: kept";
    EXPECT_TRUE(b.core->SaveEnabled());

    // Clear deletes the list that both show. b no longer has a stored list behind its entries, so
    // its selection is -1 and the next save asks for a title.
    answer = IDYES;
    a.core->Clear();
    EXPECT_EQ(FirstVerses(*b.core), (std::vector<int>{1, 2, 9})) << "a deleted list's edits stay";
    EXPECT_TRUE(b.core->SaveEnabled());
    EXPECT_EQ(b.core->Selected(), -1);
    titles = {QStringLiteral("Rescued")};
    EXPECT_TRUE(b.core->Save()) << "and can be saved as a new list";
}

TEST_F(VerseListCoreTest, TitlesAddedBeforeTheFirstLoadAppearOnce) {
    answer = IDOK;
    AddGenesis(*a.core, {1});
    titles = {QStringLiteral("Early")};
    ASSERT_TRUE(a.core->Save()); // b has not loaded its titles yet
    // The file already holds Early, and b was told of it before reading its titles. Reading them
    // must not add it beside the report, or the title would stand twice.
    b.core->EnsureTitles();
    EXPECT_EQ(TitlesOf(*b.core), QStringList{QStringLiteral("Early")});

    // Goes straight to the store, so neither frame hears of it until the vlsAddedMany report makes
    // b read the titles again. The selection has to survive that reading.
    table->SaveList(-1, QStringLiteral("Elsewhere"), 1, "", QStringLiteral("kjv"), {});
    b.core->LoadList(1);
    b.core->ApplyListChange(TVerseListAction::vlsAddedMany, 0, {});
    EXPECT_EQ(TitlesOf(*b.core), (QStringList{QStringLiteral("Early"), QStringLiteral("Elsewhere")}));
    EXPECT_EQ(SelectedTitle(*b.core), QStringLiteral("Early"));
}

// The third number of an entry is an index into the volume names: 0 is gone, which is not open, 1
// is second, and 5 lies past the two names. Entries with 0 and 5 get nt, the list volume from the
// settings.
TEST_F(VerseListCoreTest, AStoredVolumeThatIsGoneShowsInTheListVolume) {
    const int id = Store(QStringLiteral("Old"),
                         {{int32_t(Verse(43, 3, 16)), 0, 0}, {int32_t(Verse(43, 3, 17)), 0, 1}, {int32_t(Verse(43, 3, 18)), 0, 5}},
                         QStringLiteral("gone|second"));
    Config::Write(BibleViewSettings::kViewListLastVolume.For(VerseListSection), QStringLiteral("nt"));
    // Set again after the settings changed, so that the core picks up nt as the list volume.
    a.core->SetVolumes({kjv, second, nt}, kjv);
    ASSERT_TRUE(a.core->LoadList(id));
    TBCVRs ranges;
    TVolumes volumes;
    a.core->RangesOfEntries(ranges, volumes);
    EXPECT_EQ(volumes, (TVolumes{nt, second, nt})) << "unknown names and indexes go to the list volume";
}

TEST_F(VerseListCoreTest, DuplicateStoresACopyUnderANewTitle) {
    const int id = Store(QStringLiteral("Original"), {{int32_t(Verse(1, 1, 1)), 0, 0}});
    a.core->LoadList(id);
    titles = {QStringLiteral("Copy")};
    a.core->Duplicate();
    EXPECT_EQ(SelectedTitle(*a.core), QStringLiteral("Copy"));
    EXPECT_NE(a.core->ShownList(), id);
    TNamedIds stored;
    table->GetListTitles(stored);
    EXPECT_EQ(stored.size(), 2u);
}

TEST_F(VerseListCoreTest, ContentsPageKeepsTheEntries) {
    AddGenesis(*a.core, {4});
    // The contents page has the id -2 and replaces the view, not the list: the entry and its
    // changed mark wait behind it.
    a.core->ShowContents();
    EXPECT_EQ(a.core->ListId(), -2);
    EXPECT_EQ(a.host.Contents, 1);
    EXPECT_FALSE(a.core->ListCommandsEnabled());
    EXPECT_EQ(a.core->Entries().size(), 1u);
    EXPECT_TRUE(a.core->SaveEnabled());
}

// ---------------------------------------------------------------------------
// Editing

TEST_F(VerseListCoreTest, MovingEntries) {
    // command is applied to the entry at index current; order then lists the first verses, which
    // start as 1 to 6.
    struct Case {
        int command, current;
        std::vector<int> order;
        int currentAfter;
    };
    // Moving to the top exchanges two entries and does not shift the ones between: at index 4, 5
    // and 1 change places, giving 5, 2, 3, 4, 1, 6. The moved entry stays current.
    const Case cases[] = {
        {vlcMoveUp, 0, {1, 2, 3, 4, 5, 6}, 0},   {vlcMoveDown, 5, {1, 2, 3, 4, 5, 6}, 5},
        {vlcMoveUp, 2, {1, 3, 2, 4, 5, 6}, 1},   {vlcMoveDown, 2, {1, 2, 4, 3, 5, 6}, 3},
        {vlcMoveToTop, 4, {5, 2, 3, 4, 1, 6}, 0}, {vlcMoveToBottom, 4, {1, 2, 3, 4, 6, 5}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " on " << c.current);
        TFakeHost host;
        TVerseListCore core(host, table.get());
        host.Core = &core;
        AddGenesis(core, {1, 2, 3, 4, 5, 6});
        // Adding has set the changed mark. It is cleared here, so the last check shows that the
        // command sets it, even at an end where nothing moves.
        core.SetSaveEnabled(false);
        core.SetCurrent(c.current);
        core.EntryCommand(c.command);
        EXPECT_EQ(FirstVerses(core), c.order);
        EXPECT_EQ(core.Current(), c.currentAfter);
        // The entries were added with false as last argument, which displays nothing, so the
        // single display comes from the command.
        EXPECT_EQ(host.Displayed.size(), 1u) << "displayed again, also when nothing moved";
        EXPECT_TRUE(core.SaveEnabled());
    }
}

// Ascending, A and B are equal and stay, then A and C are exchanged, which carries A behind B: C,
// B, A. The volume index 1 in the middle is B's, as second came after kjv. The current index stays
// 1, whichever entry lands there.
TEST_F(VerseListCoreTest, SortingIsAnExchangeSortOnTheFirstVerse) {
    a.core->AddEntry({Verse(1, 1, 5), Verse(1, 1, 9)}, kjv, false); // A
    a.core->AddEntry(BCVToBCVR(Verse(1, 1, 5)), second, false);      // B: the same first verse
    AddGenesis(*a.core, {2});                                       // C
    a.core->SetCurrent(1);
    a.core->EntryCommand(vlcSortAscending);
    ASSERT_EQ(FirstVerses(*a.core), (std::vector<int>{2, 5, 5}));
    EXPECT_EQ(a.core->Entries()[1].vol, 1) << "C, B, A: not stable";
    EXPECT_EQ(a.core->Current(), 1);
    a.core->EntryCommand(vlcSortDescending);
    EXPECT_EQ(FirstVerses(*a.core), (std::vector<int>{5, 5, 2}));
}

TEST_F(VerseListCoreTest, DeletingTheOnlyEntryLeavesAnEmptyChangedList) {
    const int id = Store(QStringLiteral("One"), {{int32_t(Verse(1, 1, 1)), 0, 0}});
    a.core->LoadList(id);
    a.core->SetCurrent(0);
    a.host.Displayed.clear();
    // An emptied list counts as changed: the document is displayed without entries and the list
    // can be saved, but there is no index to select. A second delete finds no entry.
    a.core->EntryCommand(vlcDelete);
    EXPECT_TRUE(a.core->Entries().empty());
    ASSERT_EQ(a.host.Displayed.size(), 1u);
    EXPECT_TRUE(a.host.Displayed[0].empty());
    EXPECT_TRUE(a.core->SaveEnabled());
    EXPECT_TRUE(a.host.Selected.empty()) << "nothing to select";
    a.core->EntryCommand(vlcDelete); // no entry: nothing happens to the list
    EXPECT_TRUE(a.core->Entries().empty());
}

// Without a modifier a passage is one entry; with Alt or Shift it is split into single verses.
// 3:16-18 therefore adds one entry at first and three more with Alt, four in all.
TEST_F(VerseListCoreTest, AltAndShiftAddSingleVerses) {
    const TBCVR passage{Verse(43, 3, 16), Verse(43, 3, 18)};
    a.core->AddEntry(passage, kjv, true);
    ASSERT_EQ(a.core->Entries().size(), 1u);
    EXPECT_EQ(a.host.KeptScroll.back(), true);

    modifiers = Qt::AltModifier;
    a.core->AddEntry(passage, nt, false);
    ASSERT_EQ(a.core->Entries().size(), 4u);
    // A split verse has the same verse at both ends, and volume 1 is nt, which joined the order
    // after kjv.
    EXPECT_EQ(a.core->Entries()[3], (TVLRec{int32_t(Verse(43, 3, 18)), int32_t(Verse(43, 3, 18)), 1}));
    EXPECT_EQ(a.core->Current(), 3);

    modifiers = Qt::ShiftModifier;
    // Each value packs a verse index in its low 16 bits and the number of following verses above
    // them. 2 << 16 on 3:16 means 3:16-18, three entries once split, and Genesis 1:1 makes the
    // fourth. One volume is given for two values and serves both.
    b.core->AddVerseIndexes({uint32_t(VerseAt(43, 3, 16)) | (2u << 16), uint32_t(VerseAt(1, 1, 1))}, {second});
    ASSERT_EQ(b.core->Entries().size(), 4u);
    for (const TVLRec& entry : b.core->Entries())
        EXPECT_EQ(entry.fvi, entry.tvi) << "one verse each";
    EXPECT_EQ(b.core->VolumeOrder(), TVolumes{second}) << "the first volume for the rest";

    modifiers = Qt::NoModifier;
    b.core->AddVerseIndexes({uint32_t(VerseAt(43, 3, 16)) | (2u << 16)}, {nt});
    EXPECT_EQ(b.core->Entries().back(), (TVLRec{int32_t(Verse(43, 3, 16)), int32_t(Verse(43, 3, 18)), 1}));
}

TEST_F(VerseListCoreTest, DropsBeyondTheLimitAsk) {
    std::vector<TDraggedVerse> many;
    for (int i = 1; i <= 2995; ++i)
        many.push_back({i, 0, kjv});
    a.core->Drop(many);
    ASSERT_EQ(a.core->Entries().size(), 2995u);
    std::vector<TDraggedVerse> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back({i, 0, kjv});

    answer = IDNO;
    // Room is left for 3000 - 2995 = 5 of the ten. No adds none at all, Yes adds the first five;
    // with the list full, the next drop gets a plain message instead of a question.
    a.core->Drop(ten);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Current list already contains 2995 verses and you are attempting to add "
                                            "another 10 verses\r\rWould you like to add only the first 5 verses?"));
    EXPECT_EQ(a.core->Entries().size(), 2995u);
    answer = IDYES;
    a.core->Drop(ten);
    EXPECT_EQ(a.core->Entries().size(), 3000u);
    a.core->Drop(ten);
    EXPECT_EQ(boxes.back().text, QStringLiteral("A verse list cannot contain more than 3000 verses.\r"));
    EXPECT_EQ(a.core->Entries().size(), 3000u);
}

TEST_F(VerseListCoreTest, TheWheelMovesThePassageEndWithinItsLimits) {
    a.core->AddEntry({Verse(1, 1, 1), Verse(1, 1, 2)}, kjv, false);
    const auto last = [this] { return BCVToVerseIndex(TBCV(a.core->Entries()[0].tvi)); };
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    // Wheel up draws the end back. From 1:1-2 one step reaches the start, which is written as 0,
    // and a further step is taken but changes nothing.
    EXPECT_TRUE(a.core->Wheel(120, both));
    EXPECT_EQ(a.core->Entries()[0].tvi, 0) << "back at the start: one verse";
    EXPECT_TRUE(a.core->Wheel(120, both));
    EXPECT_EQ(a.core->Entries()[0].tvi, 0) << "never before the start";
    // More turns than MaxPassageSpan lets through; the start has index 1, so the end stops at 1 +
    // MaxPassageSpan.
    for (int i = 0; i < 205; ++i)
        a.core->Wheel(-120, both);
    EXPECT_EQ(last(), 1 + MaxPassageSpan);
    EXPECT_TRUE(a.core->SaveEnabled());
}

TEST_F(VerseListCoreTest, WheelCases) {
    // movesVerse is the setting that lets the plain wheel change the current entry. handled is
    // what Wheel returns; false leaves the turn to the reader for scrolling. order and current
    // describe the list afterwards.
    struct Case {
        const char* name;
        int delta;
        Qt::KeyboardModifiers modifiers;
        bool movesVerse;
        bool handled;
        std::vector<int> order;
        int current;
    };
    // The current entry starts at index 1, verse 2. Shift carries the entry itself, so the order
    // changes and the index goes with it; Shift with Alt offsets its verse, so 120 turns 2 into 1
    // at the same place.
    const Case cases[] = {
        {"plain wheel scrolls", -120, Qt::NoModifier, false, false, {1, 2, 3}, 1},
        {"moves the current entry", -120, Qt::NoModifier, true, true, {1, 2, 3}, 2},
        {"moves it back", 120, Qt::NoModifier, true, true, {1, 2, 3}, 0},
        {"Shift moves the entry down", -120, Qt::ShiftModifier, false, true, {1, 3, 2}, 2},
        {"Shift moves the entry up", 120, Qt::ShiftModifier, false, true, {2, 1, 3}, 0},
        {"Shift+Alt offsets it", 120, Qt::ShiftModifier | Qt::AltModifier, false, true, {1, 1, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeHost host;
        TVerseListCore core(host, table.get());
        host.Core = &core;
        core.SetSection(VerseListSection);
        Config::Write(BibleViewSettings::kViewWheelMovesVerse.For(VerseListSection), c.movesVerse);
        AddGenesis(core, {1, 2, 3});
        core.SetCurrent(1);
        EXPECT_EQ(core.Wheel(c.delta, c.modifiers), c.handled);
        EXPECT_EQ(FirstVerses(core), c.order);
        EXPECT_EQ(core.Current(), c.current);
    }
    // The list is empty, so 5 is no entry and even Ctrl does nothing. Once an entry is added, it
    // becomes current and Ctrl asks the host to zoom in.
    a.core->SetCurrent(5);
    EXPECT_FALSE(a.core->Wheel(120, Qt::ControlModifier)) << "no current entry: the reader scrolls";
    AddGenesis(*a.core, {1});
    EXPECT_TRUE(a.core->Wheel(120, Qt::ControlModifier));
    EXPECT_EQ(a.host.Zooms, std::vector<bool>{true});
}

TEST_F(VerseListCoreTest, OffsettingStopsAtTheEndOfTheBible) {
    // The last verse of the Bible and the one before it. Moved forward, the passage's end would
    // leave the Bible, so both ends stay; moving the start alone would shorten it.
    const TBCV lastVerse = VerseIndexToBCV(BibleVerseCount), before = VerseIndexToBCV(BibleVerseCount - 1);
    a.core->AddEntry({before, lastVerse}, nt, false);
    a.core->AddEntry(BCVToBCVR(lastVerse), nt, false);
    a.core->SetCurrent(0);
    a.core->EntryCommand(vlcOffsetForward);
    EXPECT_EQ(a.core->Entries()[0], (TVLRec{int32_t(before), int32_t(lastVerse), 0})) << "a passage stays";
    a.core->SetCurrent(1);
    a.core->EntryCommand(vlcOffsetForward);
    EXPECT_EQ(BCVToVerseIndex(TBCV(a.core->Entries()[1].fvi)), BibleVerseCount) << "a verse stays at the end";
    a.core->EntryCommand(vlcOffsetBackward);
    EXPECT_EQ(BCVToVerseIndex(TBCV(a.core->Entries()[1].fvi)), BibleVerseCount - 1);
}

TEST_F(VerseListCoreTest, ChangingOneEntrysTranslation) {
    AddGenesis(*a.core, {1}, kjv);
    AddGenesis(*a.core, {2}, second);
    AddGenesis(*a.core, {3}, kjv);
    a.core->SetCurrent(1);
    // second is no longer used by an entry now, yet the order is left as it is, since kjv is in it
    // already.
    a.core->ChangeEntryVolume(kjv);
    EXPECT_EQ(a.core->VolumeOrder(), (TVolumes{kjv, second})) << "a volume in use: the order stays";
    EXPECT_EQ(a.core->Entries()[1].vol, 0);

    a.core->SetCurrent(0);
    // nt is not in the order, so the order is built again from the volumes in use. second falls
    // out, nt follows kjv, and the entries' indexes have to match the new order, which
    // RangesOfEntries shows.
    a.core->ChangeEntryVolume(nt);
    EXPECT_EQ(a.core->VolumeOrder(), (TVolumes{kjv, nt})) << "built anew: the unused one drops out";
    TBCVRs ranges;
    TVolumes volumes;
    a.core->RangesOfEntries(ranges, volumes);
    EXPECT_EQ(volumes, (TVolumes{nt, kjv, kjv}));
    EXPECT_TRUE(a.core->SaveEnabled());

    answer = IDNO;
    a.core->ChangeAllVolumes(second);
    EXPECT_EQ(a.core->VolumeOrder(), (TVolumes{kjv, nt}));
    answer = IDYES;
    a.core->ChangeAllVolumes(second);
    EXPECT_EQ(boxes.back().flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    a.core->RangesOfEntries(ranges, volumes);
    EXPECT_EQ(volumes, (TVolumes{second, second, second}));
}

// The end is given as a verse index. An end equal to the start is stored as 0, the form of a
// single verse, and not as the same verse twice.
TEST_F(VerseListCoreTest, PassageEndFromTheBibleMenu) {
    AddGenesis(*a.core, {3});
    a.core->SetPassageEnd(VerseAt(1, 1, 8));
    EXPECT_EQ(a.core->Entries()[0].tvi, int32_t(Verse(1, 1, 8)));
    a.core->SetPassageEnd(VerseAt(1, 1, 3));
    EXPECT_EQ(a.core->Entries()[0].tvi, 0);
}

TEST_F(VerseListCoreTest, ReferencesOfTheEntries) {
    EXPECT_EQ(a.core->ReferencesHtml(), "");
    a.core->AddEntry({Verse(43, 3, 16), Verse(43, 3, 18)}, kjv, false);
    AddGenesis(*a.core, {1});
    // Two entries give one line break between them and none after the last: searching from the
    // front and from the back finds the same one.
    const std::string html = a.core->ReferencesHtml();
    EXPECT_NE(html.find("<br>"), std::string::npos);
    EXPECT_EQ(html.find("<br>"), html.rfind("<br>"));
}

// ---------------------------------------------------------------------------
// The frame

class VerseListFrameTest : public VerseListFixture {
protected:
    // Builds a real frame without a parent on the fixture's store. The settings and volumes come
    // before LoadList(-1), which starts a new list, and the events are processed so that the
    // reader has its size before a test measures or grabs it.
    void SetUp() override {
        VerseListFixture::SetUp();
        if (IsSkipped())
            return;
        frame = std::make_unique<TfmVerseList>(nullptr, table.get());
        frame->ApplyViewSettings(VerseListSection);
        frame->SetVolumes({kjv, second, nt}, kjv);
        frame->LoadList(-1);
        frame->resize(640, 420);
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        frame.reset();
        VerseListFixture::TearDown();
    }
    QAction* Action(const char* name) { return frame->findChild<QAction*>(QLatin1String(name)); }

    std::unique_ptr<TfmVerseList> frame;
};

// With no entries the column count is a mere setting: the item count stays and there is nothing to
// save. With entries, changing it lays them out anew and marks the list as changed.
TEST_F(VerseListFrameTest, ColumnsOfAnEmptyListOnlyChangeTheCount) {
    QAction* three = Action("cmdVLCol3");
    ASSERT_TRUE(three);
    const int items = frame->Reader().Document().ItemCount();
    three->trigger();
    EXPECT_EQ(frame->Core().Columns(), 3);
    EXPECT_FALSE(frame->Core().SaveEnabled());
    EXPECT_EQ(frame->Reader().Document().ItemCount(), items);

    frame->AddEntry({MakeBCV(43, 3, 16), 0}, kjv, true);
    frame->AddEntry({MakeBCV(43, 3, 17), 0}, kjv, true);
    frame->Core().SetSaveEnabled(false);
    Action("cmdVLCol2")->trigger();
    EXPECT_TRUE(frame->Core().SaveEnabled());
    EXPECT_FALSE(frame->ColumnWidthsText().empty()) << "the entries now stand in a table";
}

TEST_F(VerseListFrameTest, TheCurrentEntrysMarkComesFromTheBackground) {
    struct Case {
        int back;
        TColor expected;
    };
    // Without a colour of its own the mark is derived from the background: the light one is
    // darkened by 20 in each part, 200 to 180, and the dark one lightened by 40, 10 to 50.
    const Case cases[] = {
        {int(RGB(200, 210, 220)), RGB(180, 190, 200)},
        {int(RGB(10, 20, 30)), RGB(50, 60, 70)},
    };
    for (const Case& c : cases) {
        GetConfigIni()->WriteInteger(VerseListSection, QStringLiteral("dbv.def.back.color"), c.back);
        frame->ApplyViewSettings(VerseListSection);
        EXPECT_EQ(frame->CurrentMarkColor(), c.expected);
    }
    Config::Write(BibleViewSettings::kViewActiveVerseColor.For(VerseListSection), int(RGB(1, 2, 3)));
    EXPECT_EQ(frame->CurrentMarkColor(), RGB(1, 2, 3)) << "a colour of its own";

    // The mark is painted behind the current entry.
    Config::Write(BibleViewSettings::kViewActiveVerseColor.For(VerseListSection), int(RGB(250, 0, 0)));
    frame->AddEntry({MakeBCV(43, 3, 16), 0}, kjv, true);
    frame->SelectEntry(0, false);
    QApplication::processEvents();
    // The picture is in viewport coordinates and GetItemRect in document ones, hence the
    // conversion before the pixel is read. It is taken 20 from the right edge, in the row of the
    // reference, where the mark shows beside the text.
    const QImage shot = frame->Reader().viewport()->grab().toImage();
    TRVDocument& doc = frame->Reader().Document();
    int reference = -1;
    for (int i = 0; i < doc.ItemCount() && reference < 0; ++i)
        if (doc.GetItemTag(i) == "VLIDX:0|_VLVREF_")
            reference = i;
    ASSERT_GE(reference, 0);
    const auto rect = frame->Reader().GetItemRect(doc, reference);
    ASSERT_TRUE(rect);
    const QPoint at = frame->Reader().DocumentToClient(QPoint(shot.width() - 20, rect->center().y()));
    EXPECT_EQ(shot.pixelColor(shot.width() - 20, at.y()), QColor(250, 0, 0));
}

TEST_F(VerseListFrameTest, ZoomStepsAndTheWheelStep) {
    struct Case {
        int start;
        bool in;
        int expected;
    };
    // A step is 6 ppi, kept within 6 and 1002: 996 becomes 1002 and stays there, 12 becomes 6 and
    // stays there.
    const Case cases[] = {{996, true, 1002}, {1002, true, 1002}, {12, false, 6}, {6, false, 6}};
    std::vector<int> told;
    frame->OnFontChange = [&told](TfmVerseList*, int ppi) { told.push_back(ppi); };
    for (const Case& c : cases) {
        frame->SetPixelsPerInch(c.start);
        frame->ZoomBy(c.in);
        EXPECT_EQ(frame->Reader().PixelsPerInch(), c.expected);
        EXPECT_EQ(told.back(), c.expected);
    }
    frame->ResetZoom();
    EXPECT_EQ(frame->Reader().PixelsPerInch(), 96);

    // 72 ppi gives a 2.5-point text: rounded to 2, halves to even.
    frame->SetPixelsPerInch(72);
    const TRVStyle& sheet = frame->Reader().Style();
    const QString font = sheet.TextStyle(sheet.TextStyleCount() > 10 ? 10 : 3).FontName;
    // The expected step is one and a half lines of that text, at least 1. nearbyint takes halves
    // to the even number, so a height of 3 gives 4.5 and then 4.
    const int two = GlobalUtils::FontTextHeight(&frame->Reader(), font, 2, QStringLiteral("W"));
    EXPECT_EQ(frame->Reader().WheelStep(), std::max(1, int(std::nearbyint(two * 1.5))));
}

TEST_F(VerseListFrameTest, CopyingReferencesOfAnEmptyListLeavesTheClipboard) {
    // A known text is put there first; with no entries to copy it must still be there.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    frame->CopyReferences();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

    frame->AddEntry({MakeBCV(43, 3, 16), MakeBCV(43, 3, 17)}, kjv, true);
    frame->AddEntry({MakeBCV(1, 1, 1), 0}, kjv, true);
    frame->CopyReferences();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasHtml());
    EXPECT_TRUE(data->html().contains(QStringLiteral("<br>")));

    frame->CopyContent();
    // The second copy replaces the clipboard's data, and the earlier pointer with it, so it is
    // fetched again.
    data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/rtf")));
    EXPECT_TRUE(data->text().contains(QStringLiteral("For God so loved")));
}

TEST_F(VerseListFrameTest, EntryMenuAndSelector) {
    frame->AddEntry({MakeBCV(43, 3, 16), 0}, kjv, true);
    frame->ShowEntryMenu(0, QPoint(10, 10));
    QMenu* menu = frame->EntryMenu();
    ASSERT_TRUE(menu);
    QStringList captions;
    for (QAction* action : menu->actions())
        if (!action->text().isEmpty())
            captions.append(action->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("View Bible text"), QStringLiteral("Move"),
                                     QStringLiteral("Set passage until... (Ctrl+Shift+Mouse wheel/Arrow keys)"),
                                     QStringLiteral("Offset passage (Alt+Shift+Mouse wheel/Arrow keys)"),
                                     QStringLiteral("Delete (Shift+Delete)"),
                                     QStringLiteral("Change translation for this verse"), QStringLiteral("Sort the list"),
                                     QStringLiteral("Change translation for all verses of the list"),
                                     QStringLiteral("Copy Selection"), QStringLiteral("Close this view")}));
    menu->close();
    // -1 stands for a place without an entry, where the commands on entries have no meaning.
    frame->ShowEntryMenu(-1, QPoint(10, 10));
    ASSERT_EQ(frame->EntryMenu()->actions().size(), 2) << "a separator and Close";
    frame->EntryMenu()->close();

    table->SaveList(-1, QStringLiteral("Stored"), 1, "", QStringLiteral("kjv"), {{int32_t(MakeBCV(1, 1, 1)), 0, 0}});
    // The list was written straight to the store, so the frame is told by hand to read its titles.
    frame->Core().ApplyListChange(TVerseListAction::vlsAddedMany, 0, {});
    ASSERT_EQ(frame->Selector().count(), 1);
    answer = IDNO; // leave the new list unsaved
    frame->Core().SelectorChanged(0, frame->Selector().itemText(0));
    EXPECT_EQ(frame->Selector().currentIndex(), 0);
    EXPECT_EQ(frame->GetListId(), 1);
    EXPECT_FALSE(Action("cmdVLSave")->isEnabled());
}

TEST_F(VerseListFrameTest, HoveredEntryGetsBracketsOnly) {
    for (int v : {16, 17, 18})
        frame->AddEntry({MakeBCV(43, 3, v), 0}, kjv, true);
    // Entry 2 is current, entry 1 hovered and entry 0 neither, which gives the three looks to
    // compare.
    frame->SelectEntry(2, false);
    frame->Core().SetHovered(1);
    QApplication::processEvents();
    const QImage shot = frame->Reader().viewport()->grab().toImage();
    TRVDocument& doc = frame->Reader().Document();
    const QColor outline = Qt::black;
    // Outline pixels along the top edge of each entry's mark, away from its
    // rounded ends.
    const auto topEdge = [&](int entry) {
        // The mark's upper edge lies a few pixels above the reference, so the black pixels in six
        // rows, from y - 5 to y, are counted. 60 pixels are left out on each side, which is where
        // the 120 in the checks comes from; -1 means the entry was not found.
        const std::string tag = "VLIDX:" + std::to_string(entry) + "|_VLVREF_";
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItemTag(i) == tag) {
                const auto rect = frame->Reader().GetItemRect(doc, i);
                const int y = frame->Reader().DocumentToClient(rect->topLeft()).y();
                int count = 0;
                for (int row = y - 5; row <= y; ++row)
                    for (int x = 60; x < shot.width() - 60; ++x)
                        count += shot.pixelColor(x, row) == outline;
                return count;
            }
        return -1;
    };
    // Across the middle stretch a full box gives more than half its width in black, brackets less
    // than a quarter.
    EXPECT_LT(topEdge(1), (shot.width() - 120) / 4) << "brackets, not a box";
    EXPECT_EQ(topEdge(0), 0) << "no mark";
    EXPECT_GT(topEdge(2), (shot.width() - 120) / 2) << "the current entry's box";
}

TEST_F(VerseListFrameTest, LinksShowTheirTopicOrTheirVersesInTheHoverPopup) {
    FakeHoverPopup popup;
    // The frame fills the pop-up when CanShow agrees, so it is switched on first and off again at
    // the end.
    popup.showable = true;
    frame->HoverPopup = &popup;
    TFakeDictionary& dictionary = modules.AddDictionary(TModuleKind::Dictionary, QStringLiteral("dict"));
    TRVStyle sheet = MakeBookDefStyle();
    TRVDocument text(sheet);
    text.AddNL(QStringLiteral("Love is patient."), 0, 0);
    const int topic = dictionary.AddTopic(QStringLiteral("love"), SaveRTF(text), {}, 0, false, false, {});
    ASSERT_GT(topic, 0);

    // Text style 0 of the list's sheet is its link style.
    TRichViewEdit& reader = frame->Reader();
    reader.Clear();
    reader.Document().AddNL(QStringLiteral("love"), 0, 0, "ov://dct.dict?tid=" + std::to_string(topic));
    reader.Document().AddNL(QStringLiteral("Jn 3:16"), 0, 0, "ov://bible.nt?43.3.16");
    reader.Document().AddNL(QStringLiteral("gone"), 0, 0, "ov://dct.missing?tid=1");
    reader.Document().AddNL(QStringLiteral("bad"), 0, 0, "ov://bible.nt?this is no reference");
    reader.Format();
    // Links are numbered from 0 in the order they were added: topic, verse, missing dictionary,
    // unreadable reference.
    ASSERT_EQ(reader.JumpCount(), 4);

    frame->LinkHover(0);
    ASSERT_EQ(popup.shownFor.size(), 1u);
    EXPECT_EQ(popup.kinds.back(), THoverContentKind::Book);
    EXPECT_TRUE(SaveText(popup.reader->Document()).contains(QStringLiteral("Love is patient.")));
    // Module and Key record which topic the pop-up holds. A second hover over the same link finds
    // them equal and loads nothing; the verses leave Module null, so afterwards the topic is
    // loaded again.
    EXPECT_EQ(popup.content.Module, &dictionary);
    EXPECT_EQ(popup.content.Key, topic);

    frame->LinkHover(0);
    EXPECT_EQ(popup.shownFor.size(), 1u) << "the topic shown already is not loaded again";

    frame->LinkHover(1);
    ASSERT_EQ(popup.shownFor.size(), 2u);
    EXPECT_EQ(popup.kinds.back(), THoverContentKind::Bible);
    EXPECT_EQ(popup.content.Module, nullptr);
    frame->LinkHover(0);
    EXPECT_EQ(popup.shownFor.size(), 3u) << "after the verses the topic is shown again";

    // Neither the dictionary that is not there nor the reference that cannot be read reaches
    // PopupAtCursor, so the count stays at 3.
    for (int id : {2, 3}) {
        frame->LinkHover(id);
        EXPECT_EQ(popup.shownFor.size(), 3u) << "link " << id << " shows nothing";
    }
    popup.showable = false;
    frame->LinkHover(1);
    EXPECT_EQ(popup.shownFor.size(), 3u) << "a pop-up the user works in keeps its content";
}

TEST_F(VerseListFrameTest, CaptionsFollowTheLanguage) {
    RegisterPolyglotWidgetAdapters(); // as the program does at start
    EnglishNames names;
    names.SetUp();
    TbsPolyglotManager& manager = names.Manager();
    // The program's manager is kept and put back at the end, before names is torn down.
    TbsPolyglotManager* const programManager = GetPolyglotManager();
    SetPolyglotManager(&manager);
    TfmVerseList translated(nullptr, table.get());
    const auto label = [&] { return translated.findChild<QLabel*>(QStringLiteral("lblVLColumns"))->text(); };
    const auto caption = [&](const char* name) {
        return translated.findChild<QAction*>(QLatin1String(name))->text();
    };
    EXPECT_EQ(caption("cmdVLContents"), QStringLiteral("Contents"));
    EXPECT_EQ(label(), QStringLiteral("Select columns"));

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    QFile file(other.filePath(QStringLiteral("deutsch.lng")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The section is named after the form and each line after a control. lblVLColumns has no line;
    // the heading takes the caption of cmdVLColumns.
    file.write("[TfmVerseList]\n"
               "cmdVLContents.Caption='Inhalt'\n"
               "cmdCopyRefs.Caption='Nur Stellenangaben kopieren'\n"
               "cmdVLColumns.Caption='Spalten'\n");
    file.close();
    manager.SetLangsDir(other.path());
    manager.SetCurrentLang(QStringLiteral("deutsch"));
    EXPECT_EQ(caption("cmdVLContents"), QStringLiteral("Inhalt"));
    EXPECT_EQ(caption("cmdCopyRefs"), QStringLiteral("Nur Stellenangaben kopieren")) << "items of the copy menu";
    EXPECT_EQ(label(), QStringLiteral("Spalten")) << "the columns heading repeats its button";

    // Switching back must restore what the other language changed, and cmdCopyDialog, which that
    // language had no caption for, must read in English too.
    manager.SetLangsDir(names.Folder());
    manager.SetCurrentLang(QStringLiteral("english"));
    EXPECT_EQ(caption("cmdVLContents"), QStringLiteral("Contents"));
    EXPECT_EQ(caption("cmdCopyDialog"), QStringLiteral("Copy all (hold CTRL for 'Copy Verses' dialog)"));
    EXPECT_EQ(label(), QStringLiteral("Select columns"));
    SetPolyglotManager(programManager);
    names.TearDown();
}

} // namespace
