/*
 * Checks the view rules as plain functions: which look-up modules a volume gets, how history and
 * the current verse change, what a selection means in verses, and where a view scrolls. Text tests
 * build a small rich-text document in which checkpoints mark verse starts and item tags carry
 * verse and volume, then ask the rules about item numbers and offsets. Selection tests either pass
 * those bounds directly or go through a fake selection that reports whatever the test stored in
 * it. The placement, hand tool and wheel tests need no document, only numbers. Many tests are
 * tables of named cases, so a new case is usually one more row.
 */
#include "bibleview/BibleViewRules.h"

#include "foundation/ini/TTntMemIniFile.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/TBibleFormatOptions.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <gtest/gtest.h>
#include <tuple>

#include <climits>
#include <set>

using namespace BibleViewRules;

namespace {

// ---- Look-up modules ---------------------------------------------------

struct LookupCase {
    // Becomes the suffix of the generated test name, so it has to be unique in the list and made
    // of letters, digits and underscores only.
    const char* name;
    // Written to the section as they stand. A list value begins with the name it applies to,
    // followed by its module ids, separated by "|".
    std::vector<std::pair<const char*, const char*>> keys;
    const char* volume;
    // The module ids without the leading name. An empty text means that no list applies; QString
    // compares null and empty as equal, so the test accepts either.
    const char* expected;
};

class LookupModuleIdsTest : public ::testing::TestWithParam<LookupCase> {};

// Writes the keys of one case into an in-memory ini and asks for the list of its volume. A key
// that a case leaves out is really absent, so the defaults are tested too.
TEST_P(LookupModuleIdsTest, ListOfTheVolume) {
    TTntMemIniFile ini(QString{});
    const QString section = QStringLiteral("view");
    for (const auto& [key, value] : GetParam().keys)
        ini.WriteString(section, QString::fromUtf8(key), QString::fromUtf8(value));
    EXPECT_EQ(LookupModuleIds(ini, section, QString::fromUtf8(GetParam().volume)), QString::fromUtf8(GetParam().expected));
}

// Without "dbv.lookup" the result is empty even if lists exist. With "dbv.lookup.same" absent, the
// shared list counts as chosen, so "kjv|x" is ignored and "_all_volumes_|a|b" gives "a|b". With it
// set to 0, "kjv|x|y" wins over the shared list, which remains the fallback for "web". Numbers are
// read from 1 upwards until one is missing, so a list at 3 is not reached when 2 is absent. An
// entry holding a name alone does not end the search.
INSTANTIATE_TEST_SUITE_P(
    Settings, LookupModuleIdsTest,
    ::testing::Values(
        LookupCase{"Off", {{"dbv.lookup.mods.1", "_all_volumes_|a|b"}}, "kjv", ""},
        LookupCase{"SameUsesAllVolumes",
                   {{"dbv.lookup", "1"}, {"dbv.lookup.mods.1", "kjv|x"}, {"dbv.lookup.mods.2", "_all_volumes_|a|b"}},
                   "kjv", "a|b"},
        LookupCase{"SameNeverUsesTheVolumeList", {{"dbv.lookup", "1"}, {"dbv.lookup.mods.1", "kjv|x"}}, "kjv", ""},
        LookupCase{"OwnList",
                   {{"dbv.lookup", "1"},
                    {"dbv.lookup.same", "0"},
                    {"dbv.lookup.mods.1", "_all_volumes_|a"},
                    {"dbv.lookup.mods.2", "kjv|x|y"}},
                   "kjv", "x|y"},
        LookupCase{"FallsBackToAllVolumes",
                   {{"dbv.lookup", "1"}, {"dbv.lookup.same", "0"}, {"dbv.lookup.mods.1", "_all_volumes_|a"}},
                   "web", "a"},
        LookupCase{"NumberingStopsAtAGap",
                   {{"dbv.lookup", "1"}, {"dbv.lookup.mods.1", "kjv|x"}, {"dbv.lookup.mods.3", "_all_volumes_|a"}},
                   "kjv", ""},
        LookupCase{"NameWithoutModulesPassed",
                   {{"dbv.lookup", "1"}, {"dbv.lookup.mods.1", "_all_volumes_"}, {"dbv.lookup.mods.2", "_all_volumes_|z"}},
                   "kjv", "z"},
        LookupCase{"QuotedName", {{"dbv.lookup", "1"}, {"dbv.lookup.mods.1", "\"_all_volumes_\"|a"}}, "kjv", "a"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- History -----------------------------------------------------------

TBibleHistoryData Entry(int verseIndex, TVolumePtr volume, TViewType type = TViewType::vtSingle) {
    // The volume is taken by value and moved into the entry, so a caller's own pointer stays
    // usable for later entries.
    return {std::move(volume), type, VerseIndexToVsRefArray(verseIndex), -1};
}

// Volumes are compared by identity only: pointers to distinct slots that
// are never read through.
TVolumePtr FakeVolume() {
    // Sixteen addresses are handed out in turn and shared by all tests of the process. A
    // seventeenth call would return the first address again, and two volumes meant to differ would
    // compare equal.
    alignas(64) static char slots[16][64];
    static int next = 0;
    // The aliasing constructor lets the pointer own the small int while it points at the slot.
    // Releasing the last copy therefore deletes the int and never tries to destroy a TVolume.
    return TVolumePtr(std::shared_ptr<int>(new int(0)), reinterpret_cast<TVolume*>(slots[next++ % 16]));
}

// An entry equal to the current one is not added again. The same verse in another volume counts as
// a new place, and so does the parallel view, which carries no volume: five pushes leave three
// entries, with the index on the last.
TEST(BibleHistoryTest, SamePlaceTwiceMakesOneEntry) {
    const TVolumePtr a = FakeVolume(), b = FakeVolume();
    TBibleHistory history;
    PushHistoryEntry(history, Entry(5, a));
    PushHistoryEntry(history, Entry(5, a));
    EXPECT_EQ(history.Entries.size(), 1u);
    PushHistoryEntry(history, Entry(5, b));
    PushHistoryEntry(history, Entry(5, nullptr, TViewType::vtParallel));
    PushHistoryEntry(history, Entry(5, nullptr, TViewType::vtParallel));
    EXPECT_EQ(history.Entries.size(), 3u);
    EXPECT_EQ(history.Index, 2);
}

// The current verse moves; a record with search hits stays as it is, and
// one plain record at most goes before it.
TEST(CurrentVerseTest, MovingLeavesTheSearchHitsWhereTheyWereFound) {
    // A record with a volume and hit starts stands for a search result. Both fields are compared
    // after each move to show that the record is untouched.
    TVsRef hits;
    hits.VerseIndex = 16;
    hits.Volume = FakeVolume();
    hits.HitStarts = {6};
    TVsRefArray refs = {hits};
    // The verse is already that of the hit record, so no plain record is added and the array stays
    // at one.
    MoveCurrentVerse(refs, 16);
    ASSERT_EQ(refs.size(), 1u) << "the verse of the hits itself";
    // The first move puts a plain record in front, and the later ones change that same record, so
    // the size stays at two. Moving back to 16 does not merge it with the hit record, although
    // both then name the same verse.
    for (const int verse : {12, 14, 16}) {
        MoveCurrentVerse(refs, verse);
        ASSERT_EQ(refs.size(), 2u);
        EXPECT_EQ(refs[0].VerseIndex, verse);
        EXPECT_FALSE(refs[0].Volume);
        EXPECT_TRUE(refs[0].HitStarts.empty());
        EXPECT_EQ(refs[1].VerseIndex, 16);
        EXPECT_EQ(refs[1].Volume, hits.Volume);
        EXPECT_EQ(refs[1].HitStarts, hits.HitStarts);
    }
    // With no record to move, one is created for the verse.
    TVsRefArray none;
    MoveCurrentVerse(none, 3);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].VerseIndex, 3);
}

TEST(BibleHistoryTest, DroppingVolumesKeepsPendingAndIndexInside) {
    const TVolumePtr a = FakeVolume(), gone = FakeVolume();
    TBibleHistory history;
    // Only the entries of volume a can survive. The parallel entry has no volume, so it is dropped
    // along with the one of the missing volume.
    history.Entries = {Entry(1, gone), Entry(2, a), Entry(3, nullptr, TViewType::vtParallel), Entry(4, a)};
    history.Index = 3;
    history.Pending = 3;
    // Places 0 and 2 disappear, so the entry at 3 ends up at 1. Both Pending and Index have to
    // follow it, or they would point past the end.
    DropMissingFromHistory(history, {a});
    ASSERT_EQ(history.Entries.size(), 2u);
    EXPECT_EQ(history.Entries[0].VerseIndex(), 2);
    EXPECT_EQ(history.Entries[1].VerseIndex(), 4);
    EXPECT_EQ(history.Pending, 1) << "the pending entry moves with its place";
    EXPECT_EQ(history.Index, 1);

    // Pending is set to a valid place first, so the -1 below shows that it is reset once the list
    // has become empty.
    history.Pending = 0;
    DropMissingFromHistory(history, {});
    EXPECT_TRUE(history.Entries.empty());
    EXPECT_EQ(history.Pending, -1);
    EXPECT_EQ(history.Index, -1);
}

// ---- Markers of the document -------------------------------------------

class DocumentRulesTest : public ::testing::Test {
protected:
    // Appends one item and returns the result of the document's Add. A null checkpoint means none,
    // whereas "" adds a checkpoint with an empty name; VerseOfItem treats the two differently.
    int Add(const char* text, const std::string& tag, const char* checkpoint = nullptr) {
        // The checkpoint has to be added before the text, since it belongs to the item that
        // follows it.
        if (checkpoint)
            doc.AddNamedCheckpoint(QString::fromUtf8(checkpoint));
        return doc.Add(QString::fromUtf8(text), 0, tag);
    }
    // Has to stay above doc, which is constructed from it: members are built in order of
    // declaration and destroyed in reverse.
    TRVStyle style;
    TRVDocument doc{style};
};

// The search goes from the item back to the nearest checkpoint that settles the matter. From item
// 5 it passes the bare "_OV_VLIDX:" on item 4 and "other" on item 3, then finds verse 3 on item 1.
// From item 7 it meets the empty name on item 6 and gives 0, as do item numbers outside the
// document.
TEST_F(DocumentRulesTest, VerseOfItemWalksBackToItsCheckpoint) {
    Add("head", "", "_HEADER_SECTION_");
    Add("3 ", "_IGNORE_", "_OV_VLIDX:3");
    Add("text", "|verse:43.3.3");
    Add("more", "", "other");
    Add("x", "", "_OV_VLIDX:");
    Add("y", "");
    Add("z", "", "");
    Add("after", "");
    EXPECT_EQ(VerseOfItem(doc, 0), 0) << "no verse before the first";
    EXPECT_EQ(VerseOfItem(doc, 1), 3);
    EXPECT_EQ(VerseOfItem(doc, 3), 3) << "other names are passed";
    EXPECT_EQ(VerseOfItem(doc, 5), 3) << "a name of 10 characters is no verse";
    EXPECT_EQ(VerseOfItem(doc, 7), 0) << "an empty name ends the search";
    EXPECT_EQ(VerseOfItem(doc, 8), 0);
    EXPECT_EQ(VerseOfItem(doc, -1), 0);
}

TEST(DocumentTagsTest, VerseAndVolumeFlags) {
    // A usable flag needs three numeric parts: "1.1" gives 0, and "a.b.c" is passed so that the
    // later 1.2.3 counts. Book 999 also gives 0.
    const std::pair<std::string, TBCV> verses[] = {
        {"ov://bible?x|verse:43.3.16|modid:kjv", MakeBCV(43, 3, 16)},
        {"verse:1.1", 0},
        {"verse:a.b.c|verse:1.2.3", MakeBCV(1, 2, 3)},
        {"_IGNORE_", 0},
        {"verse:999.1.1", 0},
    };
    for (const auto& [tag, bcv] : verses)
        EXPECT_EQ(VerseRefOfTag(tag), bcv) << tag;

    // The flag may stand first or last in the tag, and its value ends at the next "|". The last
    // case shows that the bytes of the tag are read as UTF-8.
    const std::pair<std::string, QString> volumes[] = {
        {"x|verse:1.1.1|modid:kjv", QStringLiteral("kjv")},
        {"modid:kjv|_IGNORE_", QStringLiteral("kjv")},
        {"modid:", QString()},
        {"none", QString()},
        {"modid:\xC3\xA9t\xC3\xA9", QStringLiteral("\u00E9t\u00E9")},
    };
    for (const auto& [tag, name] : volumes)
        EXPECT_EQ(VolumeNameOfTag(tag), name) << tag;
}

// John 3:16 and 17 as the chapter renderer lays them out.
class VerseSelectionTest : public DocumentRulesTest {
protected:
    // The trailing numbers are the item numbers used by the cases below. Wording is "For God " (8
    // characters) and "so loved" (8) for verse 16, and "For God sent" (12) for verse 17. Items
    // tagged _IGNORE_, the verse numbers and the note, do not count, so inserting or changing an
    // item shifts the expected values.
    void SetUp() override {
        Add("John 3", "");                                              // 0
        Add("16 ", "_NOLINK_|_IGNORE_|verse:43.3.16", "_OV_VLIDX:16");  // 1
        Add("For God ", "|verse:43.3.16|modid:kjv");                   // 2
        Add("[n]", "_NOLINK_|_IGNORE_|verse:43.3.16|modid:kjv");       // 3
        Add("so loved", "|verse:43.3.16|modid:kjv");                   // 4
        Add("17 ", "_NOLINK_|_IGNORE_|verse:43.3.17", "_OV_VLIDX:17"); // 5
        Add("For God sent", "|verse:43.3.17|modid:kjv");               // 6
    }
};

// Item offsets begin at 1 and the resulting Start at 0, so offset 5 in item 2 gives 4. In
// NoteLeftOut, 4 characters remain of "For God " and 2 are taken from "so loved", which makes 6
// without the note. In IntoTheNextVerse the start is 8 + 3 = 11, and the length stops at the 5
// characters left in verse 16.
TEST_F(VerseSelectionTest, CharacterRangeOfWording) {
    struct Case {
        const char* name;
        int startItem, startOffset, endItem, endOffset;
        int start, length;
    };
    const int john3v16 = GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 16);
    const Case cases[] = {
        {"InsideOneItem", 2, 5, 2, 8, 4, 3},
        {"FromTheVerseNumber", 1, 2, 2, 4, 0, 3},
        {"NoteLeftOut", 2, 5, 4, 3, 4, 6},
        {"AfterTheNote", 4, 1, 4, 3, 8, 2},
        {"IntoTheNextVerse", 4, 4, 6, 5, 11, 5},
    };
    for (const Case& c : cases) {
        const auto result = SelectionInVerse(doc, c.startItem, c.startOffset, c.endItem, c.endOffset);
        // The fatal form is needed because the lines below dereference the optional.
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->VerseIndex, john3v16) << c.name;
        EXPECT_EQ(result->Start, c.start) << c.name;
        EXPECT_EQ(result->Length, c.length) << c.name;
    }
    // From the heading to the end of the verse number no wording is touched, so there is no result
    // rather than one of length 0.
    EXPECT_FALSE(SelectionInVerse(doc, 0, 1, 1, 3)) << "no wording";
    EXPECT_FALSE(SelectionInVerse(doc, 2, 3, 2, 3)) << "nothing selected";
}

// Each verse a selection takes in gets its part: the formatting commands
// see a selection that takes in words of two verses.
TEST_F(VerseSelectionTest, EachVerseOfTheSelectionWithItsPart) {
    const int v16 = GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 16);
    // The two verses are neighbours in one chapter, so their indices follow each other.
    const int v17 = v16 + 1;
    using TParts = std::vector<std::tuple<int, int, int>>;
    struct Case {
        const char* name;
        int startItem, startOffset, endItem, endOffset;
        TParts parts;
    };
    // Every part counts from the start of its own verse. FromTheVerseNumberOn takes 8 + 8 = 16
    // characters of verse 16 and, as offset 13 lies behind the last of 12 characters, all of verse
    // 17. A selection that ends on the number 17 yields no empty part for that verse.
    const Case cases[] = {
        {"InsideOneVerse", 2, 5, 4, 3, {{v16, 4, 6}}},
        {"IntoTheNextVerse", 4, 4, 6, 5, {{v16, 11, 5}, {v17, 0, 4}}},
        {"FromTheVerseNumberOn", 1, 2, 6, 13, {{v16, 0, 16}, {v17, 0, 12}}},
        {"EndingOnTheNextNumber", 4, 1, 5, 2, {{v16, 8, 8}}},
        {"TheNextVerseFromItsNumber", 5, 1, 6, 4, {{v17, 0, 3}}},
    };
    for (const Case& c : cases) {
        TParts parts;
        for (const TVerseSelection& v : SelectionInVerses(doc, c.startItem, c.startOffset, c.endItem, c.endOffset))
            parts.emplace_back(v.VerseIndex, v.Start, v.Length);
        EXPECT_EQ(parts, c.parts) << c.name;
    }
    EXPECT_TRUE(SelectionInVerses(doc, 0, 1, 1, 3).empty()) << "no wording";
}

// What a copy across verses keeps: the wording and the verse numbers; the
// first verse named when the copy begins inside it.
TEST(CopiedVersesTest, LinksGoAndAVerseBegunInsideIsNamed) {
    struct Item {
        const char* text;
        int style; // 0 wording, 1 verse number, 2 a link over the wording
        const char* checkpoint;
    };
    // Builds a document from the items, tidies it and returns its text. An item that still has a
    // tag gets "<tag>" behind it, so a link that survives shows up in the compared text.
    const auto copied = [](const std::vector<Item>& items) {
        TRVStyle sheet;
        TRVTextStyle number, link;
        link.Jump = true;
        // Item::style relies on this order: the number style has to land on index 1 and the link
        // style on index 2.
        sheet.AddTextStyle(number);
        sheet.AddTextStyle(link);
        TRVDocument part(sheet);
        for (const Item& item : items) {
            if (item.checkpoint)
                part.AddNamedCheckpoint(QString::fromUtf8(item.checkpoint));
            part.Add(QString::fromUtf8(item.text), item.style, item.style == 2 ? "ov://x|_IGNORE_" : "");
        }
        // The callback supplies the name to put in front. It gets a verse index, which the test
        // simply shows as a verse of John 3.
        TidyCopiedVerses(part, 1, [](int verse) { return QStringLiteral("John 3:%1").arg(verse); });
        QString text;
        for (int i = 0; i < part.ItemCount(); ++i)
            text += part.GetItemText(i) + (part.GetItemTag(i).empty() ? QString() : QStringLiteral("<tag>"));
        return text;
    };
    // The copy begins with wording, and the first checkpoint after it is verse 17, so that wording
    // belongs to 17 - 1 = 16 and "John 3:16 " goes before it. The three link items are removed
    // together with their text.
    EXPECT_EQ(copied({{"loved", 0, nullptr}, {"1", 2, nullptr}, {" the world.", 0, nullptr}, {" [MHCC]", 2, nullptr},
                      {"17 ", 1, "_OV_VLIDX:17"}, {"For God sent", 0, nullptr}, {"2", 2, nullptr}}),
              QStringLiteral("John 3:16 loved the world.17 For God sent"));
    EXPECT_EQ(copied({{"16 ", 1, "_OV_VLIDX:16"}, {"For God", 0, nullptr}, {" [MHCC]", 2, nullptr},
                      {"17 ", 1, "_OV_VLIDX:17"}, {"sent", 0, nullptr}}),
              QStringLiteral("16 For God17 sent"))
        << "begun at a verse number: named by it";
    // No verse checkpoint occurs in the copy, so it does not cross verses: the link keeps both its
    // text and its tag.
    EXPECT_EQ(copied({{"so loved", 0, nullptr}, {"1", 2, nullptr}, {" the world", 0, nullptr}}),
              QStringLiteral("so loved1<tag> the world"))
        << "within one verse nothing changes";
    // Here the verse before the first checkpoint would be 1 - 1 = 0, so no name is added before
    // the heading.
    EXPECT_EQ(copied({{"heading", 0, nullptr}, {"1 ", 1, "_OV_VLIDX:1"}, {"In the", 0, nullptr}}),
              QStringLiteral("heading1 In the"))
        << "nothing before the first verse to name";
}

// A selection whose answers the test decides.
class FakeSelection : public IReaderSelection {
public:
    bool SelectionExists() override { return exists; }
    TRVDocument* SelectionPart() override { return part; }
    // The bounds are filled in even when exists is false, so a caller has to go by the return
    // value and not by the numbers.
    bool SelectionBounds(int& si, int& so, int& ei, int& eo) override {
        si = bounds[0], so = bounds[1], ei = bounds[2], eo = bounds[3];
        return exists;
    }
    // The root document and the selected part share one set of bounds here; a test cannot give
    // them different ones.
    bool RootSelectionBounds(int& si, int& so, int& ei, int& eo) override { return SelectionBounds(si, so, ei, eo); }
    bool CoversRootItem(int itemNo) override { return covered.count(itemNo) > 0; }
    // The item number is ignored, so the stored cells apply to whichever table is asked about.
    bool CellSelected(int, int row, int col) override { return cells.count({row, col}) > 0; }

    bool exists = true;
    // Not owned: the test has to keep the document alive as long as the selection is used.
    TRVDocument* part = nullptr;
    int bounds[4] = {0, 0, 0, 0};
    std::set<int> covered;
    std::set<std::pair<int, int>> cells;
};

// The -1 says that there is no parallel table, so the range comes from the tags of the items at
// both ends: item 4 is in verse 16 and item 6 in verse 17. With both ends on the heading the
// result is empty, and the verse passed last is not used as a substitute.
TEST_F(VerseSelectionTest, RangeAcrossVersesOfTheDocument) {
    FakeSelection selection;
    selection.part = &doc;
    selection.bounds[0] = 4, selection.bounds[1] = 3, selection.bounds[2] = 6, selection.bounds[3] = 2;
    EXPECT_EQ(SelectedRange(selection, doc, -1, MakeBCV(43, 3, 1)), (TBCVR{MakeBCV(43, 3, 16), MakeBCV(43, 3, 17)}));
    selection.bounds[0] = 0, selection.bounds[2] = 0;
    EXPECT_EQ(SelectedRange(selection, doc, -1, MakeBCV(43, 3, 1)), TBCVR{}) << "no verse flags";
    selection.exists = false;
    EXPECT_EQ(SelectedRange(selection, doc, -1, MakeBCV(43, 3, 1)), TBCVR{});
}

TEST(ParallelSelectionTest, CellsAndTheWholeTable) {
    TRVStyle style;
    TRVDocument doc(style);
    doc.AddNL(QStringLiteral("header"), 0, 0);
    auto table = std::make_unique<TRVTableItem>(4, 2, style);
    // Row r shows verse r + 1 in both columns. The fourth row is left unfilled and serves as the
    // spacer row.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            TRVDocument& cell = table->Cells(row, col)->Data();
            // Makes sure that the number is item 0 and the wording item 1, which the bounds
            // further down depend on.
            cell.Clear();
            cell.AddNL(QString::number(row + 1), 0, 0, "_IGNORE_|verse:19.119." + std::to_string(row + 1));
            cell.Add(QStringLiteral("text"), 0, "|verse:19.119." + std::to_string(row + 1) + "|modid:kjv");
        }
    // The document takes over the table, so the local pointer is empty from here on and cells are
    // reached through GetTable.
    const int tableItem = doc.AddItem(QStringLiteral("bible_view_table"), std::move(table));

    FakeSelection selection;
    // The two cells lie in different columns, and the range runs from the lowest to the highest
    // verse among them: rows 1 and 2 give verses 2 and 3.
    selection.cells = {{1, 1}, {2, 0}};
    EXPECT_EQ(SelectedRange(selection, doc, tableItem, MakeBCV(19, 119, 5)),
              (TBCVR{MakeBCV(19, 119, 2), MakeBCV(19, 119, 3)}));
    selection.cells = {{3, 0}, {3, 1}};
    EXPECT_EQ(SelectedRange(selection, doc, tableItem, MakeBCV(19, 119, 5)), TBCVR{}) << "the spacer row";
    // The spacer cells are still selected, yet a covered table takes precedence. The chapter comes
    // from the verse passed last, and its end of 176 from the length of Psalm 119, not from the
    // three rows shown.
    selection.covered = {tableItem};
    EXPECT_EQ(SelectedRange(selection, doc, tableItem, MakeBCV(19, 119, 5)),
              (TBCVR{MakeBCV(19, 119, 1), MakeBCV(19, 119, 176)}))
        << "the whole chapter, whatever the table shows";
    EXPECT_EQ(SelectedRange(selection, doc, tableItem + 1, MakeBCV(19, 119, 5)), TBCVR{}) << "no such table";

    // One verse's wording in one cell; a block of cells has none.
    selection.covered.clear();
    selection.cells = {{1, 1}};
    // SelectionPart now has to be the document inside the cell, because the bounds are item
    // numbers of that document: item 1 from offset 2 to 4 is "ex" in "text", so the start is 1 and
    // the length 2.
    selection.part = &doc.GetTable(tableItem)->Cells(1, 1)->Data();
    selection.bounds[0] = 1, selection.bounds[1] = 2, selection.bounds[2] = 1, selection.bounds[3] = 4;
    const auto inVerse = SelectionInVerse(selection, doc, tableItem);
    ASSERT_TRUE(inVerse);
    EXPECT_EQ(inVerse->VerseIndex, GlobalUtils::BookChapterVerseToVerseIndex(19, 119, 2));
    EXPECT_EQ(inVerse->Start, 1);
    EXPECT_EQ(inVerse->Length, 2);
    // The part and its bounds are unchanged; the second selected cell alone is enough to rule out
    // a result.
    selection.cells = {{0, 1}, {1, 1}};
    EXPECT_FALSE(SelectionInVerse(selection, doc, tableItem)) << "cells met before the selected part";
}

// ---- Placing a verse ---------------------------------------------------

TEST(VerseScrollTargetTest, Modes) {
    struct Case {
        const char* name;
        TVersePlacement place;
        int mode;
        // An empty optional means that the view stays where it is.
        std::optional<int> target;
    };
    // Top, Next, ViewHeight, HeaderHeight, ScrollY, LineHeight, ParagraphMode
    const Case cases[] = {
        {"CentreShortVerse", {1000, 1040, 400, 0, 0, 10, false}, vivCentre, 1000 - 200 + 20},
        {"CentreTallVerse", {1000, 1500, 400, 0, 0, 10, false}, vivCentre, 1000},
        {"CentreLastVerse", {1000, 0, 400, 0, 0, 10, false}, vivCentre, 1000},
        {"CentreUnderTheHeader", {1000, 1040, 400, 30, 0, 10, false}, vivCentre, 1000 - 200 + 20 - 30},
        {"Top", {1000, 1040, 400, 30, 0, 10, false}, vivTop, 970},
        {"MinimalInView", {1000, 1040, 400, 0, 900, 10, false}, vivMinimal, std::nullopt},
        {"MinimalMarginTooSmall", {1000, 1040, 400, 0, 650, 10, false}, vivMinimal, 1040 - 400},
        {"MinimalParagraphMode", {1000, 1040, 400, 0, 650, 10, true}, vivMinimal, 1040 - 400 + 20},
        {"MinimalAbove", {1000, 1040, 400, 0, 1200, 10, false}, vivMinimal, 1000},
        {"MinimalTallVerseKeepsItsTop", {1000, 2000, 400, 0, 0, 10, false}, vivMinimal, 1000},
        {"MinimalLastVerse", {1000, 0, 400, 0, 900, 10, false}, vivMinimal, INT_MAX},
        {"None", {1000, 1040, 400, 0, 0, 10, false}, vivNone, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerseScrollTarget(c.place, c.mode), c.target) << c.name;
}

// The position changes by the mouse distance divided by the step size, in the opposite direction.
// A distance of 15 with steps of 10 counts as one step either way, because the division cuts
// towards zero. The result is held between 0 and the maximum: 5 - 100 gives 0, and 495 + 100 gives
// 500.
TEST(HandToolTest, TextFollowsTheMouse) {
    EXPECT_EQ(HandToolScrollPos(50, 100, 200, 10, 500), 40) << "10 steps down moves 10 towards the top";
    EXPECT_EQ(HandToolScrollPos(50, 100, 0, 10, 500), 60);
    EXPECT_EQ(HandToolScrollPos(50, 100, 115, 10, 500), 49) << "whole steps";
    EXPECT_EQ(HandToolScrollPos(50, 100, 85, 10, 500), 51) << "towards zero";
    EXPECT_EQ(HandToolScrollPos(5, 0, 1000, 10, 500), 0);
    EXPECT_EQ(HandToolScrollPos(495, 1000, 0, 10, 500), 500);
}

TEST(WheelStepTest, FromTheZoom) {
    std::vector<int> sizes;
    // Stands in for measuring a font and records each size it is asked for, so the test can also
    // check that the height is asked for once per zoom.
    const auto height = [&sizes](int size) {
        sizes.push_back(size);
        return 2 * size + 1;
    };
    // The step is one and a half times the height. Both results are halves that go to the even
    // neighbour, 10.5 down to 10 and 7.5 up to 8, so ordinary rounding up would fail on the first.
    EXPECT_EQ(WheelStepForZoom(96, height), 10) << "size 3, height 7, 10.5 to even";
    EXPECT_EQ(WheelStepForZoom(72, height), 8) << "2.5 to even is 2; height 5 gives 7.5";
    EXPECT_EQ(sizes, (std::vector<int>{3, 2}));
}

TEST(FlashHeaderTest, WhenShown) {
    TBibleFormatOptions options;
    TParsingHelperFields fields;
    // In the parallel view the header needs a count of at least two here; with one it stays
    // hidden.
    EXPECT_TRUE(FlashHeaderVisible(TViewType::vtParallel, options, fields, 2));
    EXPECT_FALSE(FlashHeaderVisible(TViewType::vtParallel, options, fields, 1));
    // Stays set for the remaining checks, so the single view and the verse list are tested with
    // the vertical layout switched on.
    fields.ParallelVertical = true;
    EXPECT_FALSE(FlashHeaderVisible(TViewType::vtParallel, options, fields, 2));
    EXPECT_FALSE(FlashHeaderVisible(TViewType::vtSingle, options, fields, 0)) << "no inline commentaries";
    EXPECT_FALSE(FlashHeaderVisible(TViewType::vtVerseList, options, fields, 3));
}

} // namespace
