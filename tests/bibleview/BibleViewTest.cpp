/*
 * Drives a real TfmBibleView over small sample Bibles and compares what it shows with what it
 * remembers. Set-up opens the Bibles, gives the view its own settings section and tab bar, and
 * shows it. A test then calls one of the view's entry points and reads the outcome back from the
 * rendered document, the scroll position, the history, the stored settings or the change callback.
 * Settings and history build up within a test, so many steps rely on the state left by the step
 * before.
 */
#include "bibleview/BibleViewSettings.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/bibleview/BibleViewFixture.h"
#include "tests/bibleview/RenderProbe.h"
#include "tests/bibleview/RecordingVerseListFrame.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/TestVerses.h"

#include <QApplication>
#include <QFile>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Goes to the view in SetUp and is used again when tests read or write its settings, so both sides
// meet in the same section.
const QString ViewSection = QStringLiteral("tlbx._bible_view_1");

// Holds one shown view with three tabs, kjv, second and nt, where nt has only New Testament verses
// and so serves as the volume that lacks Genesis.
class BibleViewTest : public BibleViewFixture {
protected:
    void SetUp() override {
        BibleViewFixture::SetUp();
        OpenSampleBibles({{QStringLiteral("nt.nt"), BibleText(NewTestamentLines)}});
        // The view is still null on this path; TearDown copes, since resetting an empty unique_ptr
        // does nothing.
        if (!Opened())
            return;
        nt = VolumeManager()->FindByName(QStringLiteral("nt"));
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so tests may use
        // nt unchecked.
        ASSERT_TRUE(nt);

        view = std::make_unique<TfmBibleView>();
        view->SetIniSection(ViewSection);
        // The second argument is the default volume, which the view falls back on when it has not
        // yet shown one.
        view->BuildTabBar({kjv, second, nt}, kjv);
        // Records each notification in order. The handler captures the fixture, so it needs the
        // changes list for as long as the view can call it.
        view->Events().OnViewChanged = [this](IBibleView*, const TVsRef& ref, const TVolumePtr& volume, TViewType type) {
            changes.push_back({ref.VerseIndex, volume, type});
        };
        Show(*view);
    }
    void TearDown() override {
        // Destroys the view while the base fixture's set-up still stands. Left to the member
        // destructors it would go only after the base TearDown, and after the changes list its
        // handler writes to.
        view.reset();
        BibleViewFixture::TearDown();
    }

    TRVDocument& Doc() { return view->Reader().Document(); }
    // Walks the items in order and calls itself for each table cell, so parallel text is found as
    // well. Pieces are joined with no separator: a phrase split over several items still matches,
    // but the end of one cell runs straight into the next.
    QString DocumentText(TRVDocument& part) {
        QString text;
        for (int i = 0; i < part.ItemCount(); ++i)
            if (TRVTableItem* table = part.GetTable(i))
                for (TRVTableCell* cell : table->CellsInOrder())
                    text += DocumentText(cell->Data());
            else
                text += part.GetItemText(i);
        return text;
    }
    // Empty when the document has no checkpoint for that verse, so callers assert the result
    // before dereferencing it.
    std::optional<int> CheckpointY(int verse) {
        return view->Reader().GetCheckpointY(QString::fromStdString(DocumentMarkers::VerseCheckpointName(verse)));
    }
    // The first (or last) item of the verse's wording in the document.
    int WordingItem(TBCV bcv, bool last) {
        // Stays -1 when no item fits. Only top-level items are searched, not table cells, so this
        // helper suits the single view.
        int found = -1;
        for (int i = 0; i < Doc().ItemCount(); ++i)
            if (BibleViewRules::VerseRefOfItem(Doc(), i) == bcv && !BibleViewRules::IsIgnoredItem(Doc(), i)) {
                // For the last item the loop runs on and overwrites the result with each later
                // match; for the first it stops at once.
                found = i;
                if (!last)
                    break;
            }
        return found;
    }
    // Writes the raw key as text, without the typed settings used elsewhere in these tests.
    void Set(const QString& key, const QString& value, const QString& section = ViewSection) {
        GetConfigIni()->WriteString(section, key, value);
    }
    // One notch of an ordinary wheel is 120; a positive delta turns it away from the user. The
    // event goes to the viewport, as a real one would.
    void Wheel(int delta, Qt::KeyboardModifiers modifiers) {
        QWidget* target = view->Reader().viewport();
        QWheelEvent wheel(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns and does not take ownership, so the event may live
        // on the stack and its effect can be checked straight away.
        QApplication::sendEvent(target, &wheel);
    }

    // One call of OnViewChanged, keeping only the verse index of the reference.
    struct Change {
        int verseIndex;
        TVolumePtr volume;
        TViewType type;
    };
    TFakeMarkupModules modules;
    TVolumePtr nt;
    std::unique_ptr<TfmBibleView> view;
    std::vector<Change> changes;
};

TEST_F(BibleViewTest, ShowsTheChapterWithTheVerseInView) {
    // Drops whatever was reported during set-up, so the notifications checked below come from this
    // one call.
    changes.clear();
    view->ShowVerseInVolume(John3v16, kjv);
    EXPECT_EQ(view->ViewType(), TViewType::vtSingle);
    EXPECT_EQ(view->CurrentVolume(), kjv);
    EXPECT_EQ(view->Book(), 43);
    EXPECT_EQ(view->ChapterIndex(), GlobalUtils::BookChapterToChapterIndex(43, 3));
    EXPECT_EQ(view->Verse(), 16);
    EXPECT_TRUE(DocumentText(Doc()).contains(QStringLiteral("For God so loved the world")));
    const auto y = CheckpointY(16);
    ASSERT_TRUE(y);
    const int scroll = view->Reader().ScrollY();
    // Both values count from the top of the document, so the verse is visible when its y lies in
    // the half-open range from scroll to scroll plus height. With scroll 500 and height 400, that
    // is 500 to 899.
    EXPECT_GE(*y, scroll);
    EXPECT_LT(*y, scroll + view->Reader().viewport()->height());
    ASSERT_EQ(view->History().Entries.size(), 1u);
    EXPECT_EQ(view->History().Entries[0].Volume, kjv);
    ASSERT_FALSE(changes.empty());
    // Looks at the last notification and not at their number, so intermediate ones are allowed.
    EXPECT_EQ(changes.back().type, TViewType::vtSingle);
    EXPECT_EQ(changes.back().volume, kjv);

    // The next verse is in the same chapter, yet still gets a history entry of its own.
    view->ShowVerseInVolume(John3v16 + 1, kjv);
    EXPECT_EQ(view->History().Entries.size(), 2u);
}

TEST_F(BibleViewTest, NoOrZeroReferenceShowsGenesisOne) {
    view->ShowChapter({}, kjv);
    EXPECT_EQ(view->VerseAbsolute(), 1);
    // Moves away from Genesis first; otherwise the check after the zero reference would pass even
    // if that call did nothing.
    view->ShowChapter(VerseIndexToVsRefArray(John3v16), kjv);
    // One default element, which is a different case from the empty array above: there is a
    // reference, but it names no verse.
    TVsRefArray zero(1);
    view->ShowChapter(zero, kjv);
    EXPECT_EQ(view->VerseAbsolute(), 1);
    EXPECT_EQ(view->Book(), 1);
    EXPECT_TRUE(DocumentText(Doc()).contains(QStringLiteral("In the beginning")));
}

TEST_F(BibleViewTest, VolumeWithoutTheVerseShowsAMessageAndKeepsTheHistory) {
    view->ShowVerseInVolume(John3v16, kjv);
    // Verse index 1 is Genesis 1:1, which nt does not hold. The volume still becomes the current
    // one; only the history is left alone.
    view->ShowChapter(VerseIndexToVsRefArray(1), nt);
    EXPECT_EQ(view->ViewType(), TViewType::vtSingle);
    EXPECT_EQ(view->CurrentVolume(), nt);
    EXPECT_EQ(view->PreviousVolume(), kjv);
    // Compared for equality, so the message has to be the whole document, with no heading or
    // leftover text around it.
    EXPECT_EQ(DocumentText(Doc()), QStringLiteral("This edition of the Bible does not contain the specified verses"));
    EXPECT_EQ(view->History().Entries.size(), 1u);
}

TEST_F(BibleViewTest, ParallelVolumesLeftOutByTheHideSetting) {
    struct Case {
        const char* name;
        bool hide;
        int verseIndex;
        std::vector<TVolumePtr> volumes, shown;
    };
    // In the second case hiding is on and the verse is Genesis 1:1, so nt drops out of the shown
    // list and two columns remain, while the requested list keeps all three volumes. With John
    // 3:16 the same setting hides nothing, as nt holds that verse.
    const Case cases[] = {
        {"ShownAll", false, 1, {nt, kjv}, {nt, kjv}},
        {"HiddenWithoutTheVerse", true, 1, {nt, kjv, second}, {kjv, second}},
        {"NewTestamentVerse", true, John3v16, {nt, kjv}, {nt, kjv}},
        {"NoneHoldsIt", true, 1, {nt}, {}},
    };
    for (const Case& c : cases) {
        Set(QStringLiteral("dbv.par.hide.vols"), c.hide ? QStringLiteral("1") : QStringLiteral("0"));
        // The cases share one view and its history grows from case to case, so the count is taken
        // anew before each call.
        const size_t entries = view->History().Entries.size();
        view->ShowParallel(VerseIndexToVsRefArray(c.verseIndex), c.volumes, {});
        EXPECT_EQ(view->ViewType(), TViewType::vtParallel) << c.name;
        EXPECT_EQ(view->ParallelVolumes(), c.volumes) << c.name;
        EXPECT_EQ(view->ShownParallelVolumes(), c.shown) << c.name;
        if (c.shown.empty()) {
            EXPECT_TRUE(DocumentText(Doc()).contains(QStringLiteral("Select Bible texts"))) << c.name;
            EXPECT_EQ(view->History().Entries.size(), entries) << c.name;
        } else {
            ASSERT_GE(view->ParsingHelper().TableItemNo, 0) << c.name;
            const TRVTableItem* table = Doc().GetTable(view->ParsingHelper().TableItemNo);
            ASSERT_TRUE(table) << c.name;
            // One column for each volume shown, not for each one requested.
            EXPECT_EQ(table->ColCount(), int(c.shown.size())) << c.name;
        }
    }
}

TEST_F(BibleViewTest, ParallelSetNamesFollowWhatIsShown) {
    // The named set has to be stored first, since the view compares the volumes it shows with the
    // set kept under that name.
    Config::Write(BibleViewSettings::kBibleSet.For(QStringLiteral("mine")),
                  TVolumeManager::VolumesToText({kjv, second}));
    view->ShowParallel(VerseIndexToVsRefArray(John3v16), {kjv, second}, QStringLiteral("mine"));
    EXPECT_EQ(Config::Read(BibleViewSettings::kViewParallelLastSet.For(ViewSection, QStringLiteral("hor"))),
              u"mine");
    EXPECT_EQ(view->HorizontalSetText(), TVolumeManager::VolumesToText({kjv, second}));
    // No name is given here, but the volumes still equal the stored set, so the remembered name
    // survives.
    view->ShowParallel(VerseIndexToVsRefArray(John3v16), {kjv, second}, {});
    EXPECT_EQ(Config::Read(BibleViewSettings::kViewParallelLastSet.For(ViewSection, QStringLiteral("hor"))),
              u"mine");
    view->ShowParallel(VerseIndexToVsRefArray(John3v16), {second, nt}, {});
    EXPECT_EQ(Config::Read(BibleViewSettings::kViewParallelLastSet.For(ViewSection, QStringLiteral("hor"))),
              u"")
        << "the named set no longer matches";
}

// A set stored in the comma-separated form, or chosen in the order of its
// own order text, is still the set shown.
TEST_F(BibleViewTest, ParallelSetNamesKeptWhateverTheFormAndOrder) {
    const Config::TString lastSet =
        BibleViewSettings::kViewParallelLastSet.For(ViewSection, QStringLiteral("hor"));
    Config::Write(BibleViewSettings::kBibleSet.For(QStringLiteral("mine")),
                  kjv->Name() + u',' + second->Name());
    // The second round reverses the stored order, so the comparison must go by content and not by
    // sequence.
    for (const TVolumes& volumes : {TVolumes{kjv, second}, TVolumes{second, kjv}}) {
        view->ShowParallel(VerseIndexToVsRefArray(John3v16), volumes, QStringLiteral("mine"));
        // The call without a name is the one that could lose it; the named call before it puts the
        // name in place for each round.
        view->ShowParallel(VerseIndexToVsRefArray(John3v16 + 1), volumes, {});
        EXPECT_EQ(Config::Read(lastSet), u"mine") << volumes.front()->Name().toStdString();
    }
    // Containing the whole set is not enough: with nt added, the volumes are no longer equal to it
    // and the name is cleared.
    view->ShowParallel(VerseIndexToVsRefArray(John3v16), {kjv, second, nt}, {});
    EXPECT_EQ(Config::Read(lastSet), u"") << "a Bible more than the set";
}

TEST_F(BibleViewTest, BackFromTheVerseListToTheVolumeLastShown) {
    view->EnsureVerseList(false);
    EXPECT_EQ(view->ViewType(), TViewType::vtVerseList);
    // isVisible is true only when the parent widgets are shown too, so these checks depend on
    // SetUp having shown the view.
    EXPECT_FALSE(view->Reader().isVisible());
    ASSERT_TRUE(view->VerseList());
    EXPECT_TRUE(view->VerseList()->Widget()->isVisible());
    view->ShowVerseAbsolute(John3v16);
    EXPECT_EQ(view->CurrentVolume(), kjv) << "never shown a volume: the default one";
    EXPECT_TRUE(view->Reader().isVisible());

    view->ShowVerseInVolume(John3v16, second);
    // Switching to the verse list must not disturb the remembered volume: second, shown just
    // before, is the one to come back to.
    view->EnsureVerseList(false);
    view->ShowVerseAbsolute(1);
    EXPECT_EQ(view->CurrentVolume(), second);
    EXPECT_EQ(view->ViewType(), TViewType::vtSingle);
}

TEST_F(BibleViewTest, DroppedVolumesLeaveTheParallelViewAndItsHistory) {
    view->ShowVerseInVolume(John3v16, second);
    view->ShowVerseInVolume(John3v16, kjv);
    view->ShowParallel(VerseIndexToVsRefArray(John3v16), {kjv, second, nt}, {});
    ASSERT_EQ(view->History().Entries.size(), 3u);

    // The tab bar defines which volumes exist, so it has to be rebuilt before DropMissingVolumes
    // can find that second is gone.
    view->BuildTabBar({kjv, nt}, nt);
    view->DropMissingVolumes();
    EXPECT_EQ(view->ViewType(), TViewType::vtParallel);
    EXPECT_EQ(view->ParallelVolumes(), (TVolumes{kjv, nt}));
    // A parallel view has no single current volume.
    EXPECT_EQ(view->CurrentVolume(), nullptr);
    EXPECT_EQ(view->PreviousVolume(), nt) << "the default volume";
    // The place shown again is the one new entry after the one left.
    ASSERT_EQ(view->History().Entries.size(), 2u);
    // Of the three earlier entries, the one for second went with its volume, which moves the kjv
    // entry to the front.
    EXPECT_EQ(view->History().Entries[0].Volume, kjv);
    EXPECT_EQ(view->History().Entries[1].ViewType, TViewType::vtParallel);
    EXPECT_EQ(view->History().Index, 1);

    view->ShowVerseInVolume(John3v16, kjv);
    // Now the volume being shown disappears itself, so the view turns to the default nt and only
    // that place is left in the history.
    view->BuildTabBar({nt}, nt);
    view->DropMissingVolumes();
    EXPECT_EQ(view->CurrentVolume(), nt);
    ASSERT_EQ(view->History().Entries.size(), 1u);
    EXPECT_EQ(view->History().Entries[0].Volume, nt);
}

TEST_F(BibleViewTest, RefreshKeepsSelectionAndScroll) {
    // A verse far down a long chapter, so that there is a scroll position to lose.
    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(19, 119, 100), kjv);
    TRichViewEdit& reader = view->Reader();
    ASSERT_GT(reader.VScrollPos(), 0);
    // Between two scroll steps: the pixel stays (the current verse's
    // scrolling places the view to the pixel).
    const int scrollY = 3 * reader.VSmallStep() + 7;
    SetLinearSelection(reader, 200, 25);
    // Scrolling comes after selecting, so the position to be kept is set last. It lies 7 pixels
    // past the third step: with a step of 20 it would be 67, which is position 3 with 7 left over.
    reader.ScrollTo(scrollY);
    const QString selected = reader.GetSelText();
    view->RefreshView();
    int start = 0, length = 0;
    GetLinearSelection(reader, start, length);
    EXPECT_EQ(start, 200);
    EXPECT_EQ(length, 25);
    EXPECT_EQ(reader.GetSelText(), selected);
    EXPECT_EQ(reader.VScrollPos(), 3) << "not scrolled to the current verse";
    EXPECT_EQ(reader.ScrollY(), scrollY);
    // Refreshing shows the same place again and adds no history entry.
    EXPECT_EQ(view->History().Entries.size(), 1u);
}

TEST_F(BibleViewTest, ScrollModes) {
    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(19, 119, 1), kjv);
    TRichViewEdit& reader = view->Reader();
    const int height = reader.viewport()->height();
    // Checkpoints are measured in the document and not in the window, so these values stay valid
    // while the steps below scroll about.
    const auto top = CheckpointY(50), next = CheckpointY(51);
    ASSERT_TRUE(top && next);

    // Mode 2 puts the verse at the top edge of the window.
    Config::Write(BibleViewSettings::kViewVerseInView.For(ViewSection), 2);
    view->ScrollToVerse(50, true);
    EXPECT_EQ(reader.ScrollY(), *top);

    Config::Write(BibleViewSettings::kViewVerseInView.For(ViewSection), 1);
    view->ScrollToVerse(50, true);
    // Mode 1 centres the middle of the verse, taken between its own checkpoint and the next one.
    // With tops at 1000 and 1060 and a height of 400 the middle is 1030 and the scroll position
    // 830. The tolerance of 2 pixels allows for rounding in the halves.
    EXPECT_NEAR(reader.ScrollY() + height / 2, (*top + *next) / 2, 2) << "centred";

    Config::Write(BibleViewSettings::kViewVerseInView.For(ViewSection), 3);
    // Mode 3 scrolls only when needed. This relies on the centring just done, which left verse 50
    // well inside the window.
    const int before = reader.ScrollY();
    view->ScrollToVerse(50, true);
    EXPECT_EQ(reader.ScrollY(), before) << "already in view with room below";
    view->ScrollToVerse(176, true);
    EXPECT_EQ(reader.VScrollPos(), reader.VScrollMax()) << "the last verse: the end";

    Config::Write(BibleViewSettings::kViewVerseInView.For(ViewSection), 0);
    // Mode 0 leaves the position alone: the view stays at the end, where the previous step put it,
    // though verse 50 was asked for.
    view->ScrollToVerse(50, true);
    EXPECT_EQ(reader.VScrollPos(), reader.VScrollMax());
    Config::Write(BibleViewSettings::kViewVerseInView.For(ViewSection), 2);
    view->ScrollToVerse(1, true);
    EXPECT_EQ(reader.ScrollY(), 0) << "verse 1: the top, headings and all";
}

TEST_F(BibleViewTest, SelectionAcrossVersesOfOneVolume) {
    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 1), kjv);
    const int from = WordingItem(MakeBCV(43, 3, 3), false), to = WordingItem(MakeBCV(43, 3, 7), true);
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    // Starts and ends inside the wording of the two verses; a verse that is only partly selected
    // still counts towards the range.
    view->Reader().SetSelectionBounds(Doc(), from, 4, to, 2);
    EXPECT_EQ(view->GetSelectedRange(), (TBCVR{MakeBCV(43, 3, 3), MakeBCV(43, 3, 7)}));

    // A word inside verse 16: counted in the wording, not the number.
    const int item = WordingItem(MakeBCV(43, 3, 16), false);
    const QString text = Doc().GetItemText(item);
    const int at = int(text.indexOf(u"God"));
    ASSERT_GE(at, 0);
    // Offsets name the gaps between characters and start at 1, so the gap before index at is at +
    // 1. If the text begins with "For God", at is 4 and the bounds 5 and 8 enclose exactly three
    // characters.
    view->Reader().SetSelectionBounds(Doc(), item, at + 1, item, at + 4);
    int verse = 0, start = -1, length = 0;
    ASSERT_TRUE(view->GetSelectionInVerse(verse, start, length));
    EXPECT_EQ(verse, John3v16);
    EXPECT_EQ(start, at) << "the verse number before is not counted";
    EXPECT_EQ(length, 3);
    EXPECT_EQ(view->GetSelectedRange(), (TBCVR{MakeBCV(43, 3, 16), MakeBCV(43, 3, 16)}));
    view->Reader().Deselect();
    // With nothing selected the range is the default, empty one.
    EXPECT_EQ(view->GetSelectedRange(), TBCVR{});
}

TEST_F(BibleViewTest, ASelectionAcrossVersesGivesEachVerseItsPart) {
    view->ShowVerseInVolume(John3v16, kjv);
    // From "For" in verse 16 to "For" in verse 17, across verse 17's number.
    const int from = WordingItem(MakeBCV(43, 3, 16), false), to = WordingItem(MakeBCV(43, 3, 17), false);
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    const QString first = Doc().GetItemText(from), next = Doc().GetItemText(to);
    ASSERT_GE(first.indexOf(u"For"), 0);
    const int at = int(first.indexOf(u"For"));
    // The end offset 4 lies after the third character, so just "For" of verse 17 is taken.
    view->Reader().SetSelectionBounds(Doc(), from, at + 1, to, 4);
    const std::vector<BibleViewRules::TVerseSelection> parts = view->GetSelectionInVerses();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].VerseIndex, John3v16);
    // An index within the item equals an index within the verse here, because the selection starts
    // in the verse's first wording item.
    EXPECT_EQ(parts[0].Start, at);
    EXPECT_EQ(parts[1].VerseIndex, John3v16 + 1);
    EXPECT_EQ(parts[1].Start, 0) << "the next verse from the start of its words";
    EXPECT_EQ(parts[1].Length, 3);
    // Rebuilds the wording of verse 16 from its items, leaving out ignored ones such as the
    // number, to learn how many characters remain after the start of the selection.
    QString wording16;
    for (int i = from; i < Doc().ItemCount() && BibleViewRules::VerseRefOfItem(Doc(), i) == MakeBCV(43, 3, 16); ++i)
        if (!BibleViewRules::IsIgnoredItem(Doc(), i))
            wording16 += Doc().GetItemText(i);
    EXPECT_EQ(parts[0].Length, int(wording16.size()) - at) << "verse 16 to its end";
    int verse = 0, start = 0, length = 0;
    ASSERT_TRUE(view->GetSelectionInVerse(verse, start, length));
    // When several verses are selected, the single-verse query answers with the first part.
    EXPECT_EQ(std::tie(verse, start, length), std::tie(parts[0].VerseIndex, parts[0].Start, parts[0].Length));
}

TEST_F(BibleViewTest, SelectionAcrossTheParallelTable) {
    view->ShowParallel(VerseIndexToVsRefArray(GlobalUtils::BookChapterVerseToVerseIndex(19, 119, 10)), {kjv, second}, {});
    const int table = view->ParsingHelper().TableItemNo;
    ASSERT_GE(table, 0);
    view->Reader().SelectAll();
    EXPECT_EQ(view->GetSelectedRange(), (TBCVR{MakeBCV(19, 119, 1), MakeBCV(19, 119, 176)}));
    // Rows count from 0 with one verse each, so row 2 is verse 3. The last two arguments extend
    // the block by two rows and one column, to row 4, which is verse 5.
    view->Reader().SelectTableCells(table, 2, 0, 2, 1);
    EXPECT_EQ(view->GetSelectedRange(), (TBCVR{MakeBCV(19, 119, 3), MakeBCV(19, 119, 5)}));
    int verse = 0, start = 0, length = 0;
    EXPECT_FALSE(view->GetSelectionInVerse(verse, start, length)) << "single view only";
    // Until a volume is set as the one under the mouse, the first parallel volume is the active
    // one.
    EXPECT_EQ(view->ActiveVolume(), kjv);
    view->SetVolumeUnderMouse(second);
    EXPECT_EQ(view->ActiveVolume(), second);
}

TEST_F(BibleViewTest, AddingVersesBySentMessage) {
    // Has to be in place before the first verses are added, because that is when the view creates
    // its list. The recording frame keeps the entries for inspection.
    view->CreateVerseList = [](TfmBibleView& owner) -> std::unique_ptr<IVerseListFrame> {
        return std::make_unique<TRecordingVerseListFrame>(&owner);
    };
    view->ShowVerseInVolume(John3v16, kjv);
    const TBCVR range{MakeBCV(43, 3, 16), MakeBCV(43, 3, 18)};
    TAddVersesToListEvent add(range, kjv);
    QApplication::sendEvent(view.get(), &add);
    // The view keeps this frame when it goes back to the text, so the same pointer serves for the
    // second half of the test.
    auto* list = dynamic_cast<TRecordingVerseListFrame*>(view->VerseList());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Entries.size(), 1u);
    EXPECT_EQ(list->Entries[0].Range, range);
    EXPECT_EQ(list->Entries[0].Volume, kjv);
    EXPECT_EQ(list->ListId, -1) << "a new list";
    EXPECT_EQ(view->ViewType(), TViewType::vtVerseList);

    view->ShowVerseAbsolute(John3v16);
    // With the jump switched off, verses are added in the background and the text stays on screen.
    Config::Write(BibleViewSettings::kJumpToVerseListOnAdd, false);
    // The low 16 bits hold the verse index and the high bits the number of verses that follow, so
    // the first value means John 3:16 to 18. The plain 5 is one verse with none after it.
    view->AddVersesToList({uint32_t(John3v16) | (2u << 16), 5u}, {nt});
    EXPECT_EQ(view->ViewType(), TViewType::vtSingle);
    ASSERT_EQ(list->Entries.size(), 3u);
    EXPECT_EQ(list->Entries[1].Range, range);
    EXPECT_EQ(list->Entries[2].Volume, nt) << "the first volume for the rest";
}

TEST_F(BibleViewTest, WheelZoomsOrStepsVerses) {
    // Verse 36 is the last of John 3, so a single step forward has to cross into chapter 4.
    view->ShowVerseInVolume(GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 36), kjv);
    // A value of zero or less means that no zoom is set yet; 96 is then the base to which zooming
    // out has to return.
    const int ppi = view->Reader().PixelsPerInch() > 0 ? view->Reader().PixelsPerInch() : 96;
    Wheel(120, Qt::ControlModifier);
    EXPECT_GT(view->Reader().PixelsPerInch(), ppi);
    Wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(view->Reader().PixelsPerInch(), ppi);

    Config::Write(BibleViewSettings::kViewWheelMovesVerse.For(ViewSection), true);
    // Turning the wheel towards the user goes to the next verse, turning it away to the previous
    // one.
    Wheel(-120, Qt::NoModifier);
    EXPECT_EQ(view->VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(43, 4, 1)) << "across the chapter's end";
    Wheel(120, Qt::NoModifier);
    EXPECT_EQ(view->VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 36));
}

// Rendered anew only for what concerns the view; a rendering tells no
// change of place (followed, the book view left a note being written), a
// new language does, to name the place anew.
TEST_F(BibleViewTest, RefreshOnlyWhatConcernsTheView) {
    view->ShowVerseInVolume(John3v16, kjv);
    // Each Rendered call tells only of renderings since the call before, so the checks below stand
    // for one step each and must keep their order.
    TRenderProbe probe(*view);
    int told = 0;
    // Replaces the recording handler from SetUp with a plain counter.
    view->Events().OnViewChanged = [&told](IBibleView*, const TVsRef&, const TVolumePtr&, TViewType) { ++told; };
    view->RefreshIfShowsVolume(nt);
    EXPECT_FALSE(probe.Rendered());
    view->RefreshIfShowsVolume(kjv);
    EXPECT_TRUE(probe.Rendered());
    TfmBibleView other;
    other.BuildTabBar({kjv, second}, kjv);
    // Another verse of the same chapter in the same volume still counts as the same passage, so
    // the first view is rendered again.
    other.ShowVerseInVolume(John3v16 + 2, kjv);
    view->RefreshIfSamePassage(&other);
    EXPECT_TRUE(probe.Rendered());
    // The very same verse in another volume does not count, so nothing is rendered.
    other.ShowVerseInVolume(John3v16, second);
    view->RefreshIfSamePassage(&other);
    EXPECT_FALSE(probe.Rendered());
    view->RefreshIfCommentaryChanged(nullptr, {MakeBCV(43, 3, 16), 0});
    EXPECT_FALSE(probe.Rendered());
    view->RefreshView();
    EXPECT_TRUE(probe.Rendered());
    // Covers all the refreshes so far: the view was rendered several times, yet none of them
    // reported a change of place.
    EXPECT_EQ(told, 0);
    view->UpdateTabTexts();
    EXPECT_TRUE(probe.Rendered());
    EXPECT_EQ(told, 1);
}

TEST_F(BibleViewTest, LookupModulesOffGiveNone) {
    Config::Write(BibleViewSettings::kViewLookup.For(ViewSection), false);
    // Modules are configured on purpose, so the empty result can come only from the lookup being
    // switched off.
    Config::Write(BibleViewSettings::kViewLookupModules.For(ViewSection, QStringLiteral("1")),
                  QStringLiteral("_all_volumes_|x"));
    EXPECT_TRUE(view->GetLookupModules(kjv).empty());
}

} // namespace
