/*
 * Checks the renderers that show verse lists, the index of those lists and the list of compared
 * passages. Each fixture pairs a style sheet with a document; a test stores view settings where it
 * needs them, renders, and then examines item texts, tags, styles and checkpoints. Settings reach
 * a renderer through LoadViewOptions, so they have to be written before that call. The verse list
 * and the index replace what the document held, while the compare list appends to it.
 */
#include "markup/render/ListRenderers.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/BibleViewStyles.h"
#include "platform/richtext/RVTable.h"
#include "tests/markup_render/RenderTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {


// Builds a record for a verse or for a passage within one book. Without a lastVerse the end is
// stored as 0, which marks a single verse. The vol is an index into the Bibles handed to the
// renderer: 0 is fix and 1 is rtl in the default list of Render.
TVLRec Entry(int book, int chapter, int verse, int lastChapter = 0, int lastVerse = 0, int vol = 0) {
    return {int32_t(MakeBCV(book, chapter, verse)), lastVerse ? int32_t(MakeBCV(book, lastChapter, lastVerse)) : 0,
            vol};
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The length is tested first because the subtraction is unsigned: a text shorter than the
    // ending would give a huge start position, and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class VerseListTest : public RenderFixture {
protected:
    // Loads the view's options anew on each call, so a setting written just before takes effect.
    // The callback only collects the HTML it is given and puts nothing into the document, which
    // lets a test see what state the renderer left the document in.
    void Render(const TVLRecs& entries, int columns = 1, const TVolumes& volumes = {}) {
        RvBibleUtil::RenderVerseList(
            doc, entries, volumes.empty() ? TVolumes{fix, rtl} : volumes, RvBibleUtil::LoadViewOptions(View),
            columns, false, [this](TRVDocument&, const std::string& html) { htmls.push_back(html); });
    }
    // The labels (text style 1) of a part, in order.
    static QStringList Labels(const TRVDocument& part) {
        QStringList labels;
        for (int i = 0; i < part.ItemCount(); ++i)
            if (part.GetItemStyle(i) == vlsVerseNumbers)
                labels << part.GetItemText(i);
        return labels;
    }

    TRVStyle sheet = MakeVerseListStyle();
    TRVDocument doc{sheet};
    std::vector<std::string> htmls;
};

TEST_F(VerseListTest, EmptyListShowsTheHelpText) {
    doc.AddNL(QStringLiteral("old"), 0, 0);
    // A font set by hand shows whether the renderer sets up the sheet even when there are no
    // entries; it must be replaced by the default.
    sheet.TextStyle(vlsReference).FontName = QStringLiteral("Other");
    Render({});
    ASSERT_EQ(htmls.size(), 1u);
    EXPECT_EQ(htmls[0], GetMessageTextUtf8("rc_html_verse_list_default"));
    EXPECT_NE(htmls[0].find("<p>"), std::string::npos) << "a page of its own, not the missing-message text";
    EXPECT_TRUE(doc.IsEmpty()) << "cleared before the text goes in";
    EXPECT_EQ(sheet.TextStyle(vlsReference).FontName, PlatformDefaultFontName());
}

TEST_F(VerseListTest, EntriesAsParagraphs) {
    Config::Write(Ini(), LinksSettings::kViewFontNameOthers.For(View), QStringLiteral("ListFace"));
    // Entry 0 is a single verse, entry 1 a passage of two verses, and entry 2 the first verse
    // again but from the right-to-left Bible.
    const TVLRecs entries = {Entry(43, 3, 16), Entry(43, 3, 17, 3, 18), Entry(43, 3, 16, 0, 0, 1)};
    Render(entries);
    ASSERT_EQ(doc.GetTable(0), nullptr) << "one column: no table";
    for (int i = 0; i < int(entries.size()); ++i) {
        const int start = doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:%1").arg(i));
        // Must stop the test on failure, since start is used as an item index right below.
        ASSERT_GE(start, 0) << i << Dump(doc);
        const TBCVR range{TBCV(entries[size_t(i)].fvi), TBCV(entries[size_t(i)].tvi)};
        // The checkpoint sits on the reference, the first item of the entry. Its tag carries the
        // entry's index and a mark of its own, but no verse or Bible.
        EXPECT_EQ(doc.GetItemText(start), GlobalUtils::BCVRToDisplayText(range, 3) + u' ');
        EXPECT_EQ(doc.GetItemStyle(start), vlsReference);
        EXPECT_EQ(doc.GetItemTag(start), "VLIDX:" + std::to_string(i) + "|_VLVREF_");
        EXPECT_TRUE(doc.IsParaStart(start));
    }
    const int second = doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:1"));
    const int third = doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:2"));

    // A single verse has no number; the entry ends with its Bible's title.
    EXPECT_TRUE(Labels(doc).size() == 2) << Dump(doc);
    // An entry runs from its checkpoint up to the next one, so the item before the second
    // checkpoint is the last of entry 0.
    EXPECT_EQ(doc.GetItemText(second - 1), QStringLiteral(" FIX"));
    EXPECT_EQ(doc.GetItemStyle(second - 1), vlsModuleName);
    EXPECT_EQ(doc.GetItemTag(second - 1), "VLIDX:0");
    EXPECT_TRUE(Text(doc, 1, second - 1).contains(QStringLiteral("so loved the world")));
    // Covers what lies between the reference at item 0 and the closing title. These verse items
    // carry the entry's index, the verse and the Bible at the end of their tags, behind whatever
    // the text itself put there.
    for (int i = 1; i < second - 1; ++i) {
        EXPECT_FALSE(doc.IsParaStart(i)) << "one line an entry";
        EXPECT_TRUE(EndsWith(doc.GetItemTag(i), "|VLIDX:0|verse:43.3.16|modid:fix")) << doc.GetItemTag(i);
    }

    // A passage has a number before each verse.
    EXPECT_EQ(doc.GetItemText(second + 1), QStringLiteral(" 17 "));
    const QString passage = Text(doc, second + 1, third);
    EXPECT_TRUE(passage.contains(QStringLiteral(" 18 He that believeth"))) << passage.toStdString();
    // Exactly one item may carry this tag, so the text of verse 18 is neither split nor repeated.
    EXPECT_EQ(CountTagged(doc, "|VLIDX:1|verse:43.3.18|modid:fix"), 1) << Dump(doc);

    // The right-to-left Bible's entry.
    // The verse joins the reference's paragraph, which takes a copy of the
    // entry's paragraph style: its direction tells which one it was.
    EXPECT_EQ(sheet.ParaStyle(doc.GetItemPara(third)).BiDiMode, TRVBiDiMode::RightToLeft);
    EXPECT_EQ(sheet.ParaStyle(doc.GetItemPara(third)).Alignment, TRVAlignment::Right);
    EXPECT_NE(sheet.ParaStyle(doc.GetItemPara(second)).BiDiMode, TRVBiDiMode::RightToLeft);
    EXPECT_EQ(sheet.ParaStyle(doc.GetItemPara(second)).Alignment, TRVAlignment::Left);
    EXPECT_EQ(doc.GetItemText(doc.ItemCount() - 1), QStringLiteral(" RTL"));
    EXPECT_GT(CountTagged(doc, "|VLIDX:2|verse:43.3.16|modid:rtl"), 0);

    // All the list's own styles, from 0 to vlsSimpleText, take the list font, not just the one
    // used for the text.
    for (int i = 0; i <= vlsSimpleText; ++i)
        EXPECT_EQ(sheet.TextStyle(i).FontName, QStringLiteral("ListFace")) << i;
}

TEST_F(VerseListTest, ListFontFollowsTheOthersSwitch) {
    Config::Write(Ini(), LinksSettings::kViewFontName.For(View), QStringLiteral("Main"));
    Config::Write(Ini(), LinksSettings::kViewFontNameOthers.For(View), QStringLiteral("Others"));
    // The switch has not been written yet, so this also fixes its default: the font for the other
    // lists is used until the switch is turned off.
    EXPECT_EQ(RvBibleUtil::LoadViewOptions(View).ListFontName, QStringLiteral("Others"));
    Config::Write(Ini(), LinksSettings::kViewFontNameOthersUser.For(View), false);
    EXPECT_EQ(RvBibleUtil::LoadViewOptions(View).ListFontName, QStringLiteral("Main"));
    // A view without any stored font falls back to the platform's default.
    EXPECT_EQ(RvBibleUtil::LoadViewOptions(QStringLiteral("tlbx.none")).ListFontName,
              PlatformDefaultFontName());
}

// The view's options as the caller hands them reach the list.
TEST_F(VerseListTest, HandedDownOptionsReachTheList) {
    Config::Write(Ini(), LinksSettings::kViewFontNameOthers.For(View), QStringLiteral("Stored Face"));
    struct {
        const char* name;
        std::function<void(RvBibleUtil::TViewOptions&)> change;
        const char* font;
        QStringList labels;
    } const cases[] = {
        {"as loaded",
         [](RvBibleUtil::TViewOptions&) {},
         "Stored Face",
         {QStringLiteral(" 35 "), QStringLiteral(" 36 ")}},
        {"another list font",
         [](RvBibleUtil::TViewOptions& v) { v.ListFontName = QStringLiteral("Handed Face"); },
         "Handed Face",
         {QStringLiteral(" 35 "), QStringLiteral(" 36 ")}},
        {"verse numbers hidden",
         [](RvBibleUtil::TViewOptions& v) { v.Format.HideVerseNumbers = true; },
         "Stored Face",
         {QStringLiteral("  "), QStringLiteral("  ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The options are loaded and then changed in memory only. "Handed Face" can reach the
        // sheet just through the argument, because the settings still say "Stored Face".
        RvBibleUtil::TViewOptions view = RvBibleUtil::LoadViewOptions(View);
        c.change(view);
        doc.Clear();
        RvBibleUtil::RenderVerseList(doc, {Entry(43, 3, 35, 3, 36)}, {fix}, view, 1, false, {});
        EXPECT_EQ(sheet.TextStyle(vlsReference).FontName, QString::fromLatin1(c.font));
        EXPECT_EQ(Labels(doc), c.labels) << Dump(doc);
    }
}

TEST_F(VerseListTest, LabelsAcrossChapterAndBook) {
    Render({Entry(43, 3, 35, 4, 2)});
    // Verses of the starting chapter show the bare number. From the next chapter on each label
    // names the chapter as well, also for 4:2, which does not begin one.
    EXPECT_EQ(Labels(doc), (QStringList{QStringLiteral(" 35 "), QStringLiteral(" 36 "), QStringLiteral(" 4:1 "),
                                        QStringLiteral(" 4:2 ")}))
        << Dump(doc);
    EXPECT_EQ(CountTagged(doc, "verse:43.4.2|modid:fix"), 1);

    // Into the next book: its first verse carries the book's short name.
    doc.Clear();
    // Built directly because Entry keeps both ends in one book. Matthew 28:20 is followed at once
    // by Mark 1:1, which gives exactly two labels.
    Render({TVLRec{int32_t(MakeBCV(40, 28, 20)), int32_t(MakeBCV(41, 1, 1)), 0}});
    const QStringList labels = Labels(doc);
    ASSERT_EQ(labels.size(), 2) << Dump(doc);
    EXPECT_EQ(labels[0], QStringLiteral(" 20 "));
    EXPECT_TRUE(labels[1].endsWith(QStringLiteral(" 1:1 "))) << labels[1].toStdString();
    const QString mark = BookInfos(41).Names.size() > 3 ? BookInfos(41).Names[3] : QString();
    // The name slot 3 may be missing or empty. Then the label is " 1:1 " without a second blank;
    // with a name such as "Mk" it would be " Mk 1:1 ".
    EXPECT_EQ(labels[1], u' ' + (mark.isEmpty() ? QString() : mark + u' ') + QStringLiteral("1:1 "));
}

// The number of rows is the expected result, the other two are the input.
struct GridCase {
    int entries, columns, rows;
};

TEST_F(VerseListTest, GridRowsAreEntriesDivColumnsPlusOne) {
    Config::Write(Ini(), LinksSettings::kViewDefBackColor.For(View), 0x00FF1E10);
    // The division drops the remainder before 1 is added: 5 entries in 2 columns give 2 + 1 = 3
    // rows. When the entries divide evenly, as 4 in 2 columns, the same sum gives 3 and the last
    // row stays empty.
    for (const GridCase c : {GridCase{5, 2, 3}, GridCase{4, 2, 3}, GridCase{1, 3, 1}, GridCase{6, 3, 3}}) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries in " << c.columns << " columns");
        TVLRecs entries;
        // Cycles through 3:16, 3:17 and 3:18, so neighbouring cells differ.
        for (int i = 0; i < c.entries; ++i)
            entries.push_back(Entry(43, 3, 16 + i % 3));
        // In later rounds the document also still holds the table of the round before; both must
        // be gone after the rendering.
        doc.AddNL(QStringLiteral("old"), 0, 0);
        Render(entries, c.columns);
        ASSERT_EQ(doc.ItemCount(), 1) << "the old content went; the table alone";
        EXPECT_EQ(doc.GetItemName(0), QStringLiteral("bible_view_table"));
        const TRVTableItem* table = doc.GetTable(0);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->RowCount(), c.rows);
        EXPECT_EQ(table->ColCount(), c.columns);
        EXPECT_TRUE(table->Options & rvtoHideGridLines);
        EXPECT_FALSE(table->Options & rvtoRowSizing);
        // Worked from the background FF1E10: FF less 30 is E1, 1E less 30 is 0, and 10 less 30
        // would be negative and stops at 0.
        EXPECT_EQ(table->VRuleColor, TColor(0x00E10000)) << "each component 30 darker, not below 0";
        EXPECT_EQ(table->VRuleWidth, 1);
        EXPECT_EQ(table->CellHSpacing, 1);
        EXPECT_EQ(table->BestWidth, -100);
        EXPECT_EQ(table->CellPadding, 4);
        EXPECT_EQ(table->Color, clNone);
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col) {
                // Entries fill the table row by row. With 5 entries in 2 columns, row 2 holds
                // entry 4 in column 0, and index 5 in column 1 is past the end, so that cell must
                // be empty.
                const int i = r * c.columns + col;
                const TRVDocument& cell = table->Cells(r, col)->Data();
                if (i < c.entries)
                    EXPECT_EQ(cell.FindCheckpoint(QStringLiteral("_OV_VLIDX:%1").arg(i)), 0) << r << "," << col;
                else
                    EXPECT_TRUE(Text(cell).isEmpty()) << r << "," << col << Dump(cell);
            }
    }
}

TEST_F(VerseListTest, EntryOfAMissingBibleChangesNothing) {
    doc.AddNL(QStringLiteral("old"), 0, 0);
    // The default list has two Bibles, so index 2 is out of range. The bad entry comes second on
    // purpose: the old text survives only if all entries are checked before the document is
    // cleared.
    EXPECT_THROW(Render({Entry(43, 3, 16), Entry(43, 3, 17, 0, 0, 2)}), ERangeError);
    EXPECT_EQ(Text(doc), QStringLiteral("old"));
}

TEST_F(VerseListTest, RaisedTextEnlargedFromTheVerseStylesOn) {
    // Adds copies of a plain style behind the list's own, standing for the styles that verse text
    // brings along.
    for (int i = 0; i < 6; ++i)
        sheet.AddTextStyle(sheet.TextStyle(vlsSimpleText));
    struct {
        int style, size;
        TRVSubSuperScriptType type;
        int vshift, expected;
    } const cases[] = {
        {vlsVerseNumbers, 7, TRVSubSuperScriptType::Superscript, 0, 7}, // the list's own styles stay
        {4, 9, TRVSubSuperScriptType::Superscript, 0, 12},
        {5, 8, TRVSubSuperScriptType::Subscript, 0, 11},
        {6, 10, TRVSubSuperScriptType::Superscript, 0, 13},
        {7, 10, TRVSubSuperScriptType::Normal, 0, 10},
        {8, 6, TRVSubSuperScriptType::Normal, 25, 8}, // raised by a shift
    };
    for (const auto& c : cases) {
        sheet.TextStyle(c.style).SetSize(c.size);
        sheet.TextStyle(c.style).SubSuperScriptType = c.type;
        sheet.TextStyle(c.style).VShift = c.vshift;
    }
    // Starting behind vlsSimpleText is what spares the verse numbers, which are superscript too
    // but keep their 7.
    RvBibleUtil::EnlargeRaisedStyles(sheet, vlsSimpleText + 1);
    for (const auto& c : cases)
        EXPECT_EQ(sheet.TextStyle(c.style).Size(), c.expected) << c.style;
}

TEST_F(VerseListTest, StrongsNumbersOfTheViewAreRaisedAndEnlarged) {
    Config::Write(Ini(), LinksSettings::kViewStrongs.For(View), true);
    Render({Entry(43, 3, 16)});
    int raised = 0;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const TRVTextStyle& style = sheet.TextStyle(doc.GetItemStyle(i));
        if (doc.GetItemText(i).contains(QStringLiteral("2316"))) {
            ++raised;
            EXPECT_NE(style.SubSuperScriptType, TRVSubSuperScriptType::Normal);
            // The number uses a style added behind the list's own, within the range that gets
            // enlarged.
            EXPECT_GT(doc.GetItemStyle(i), vlsSimpleText);
            EXPECT_EQ(style.Size(), 13) << "10 points from the Strong's font size, times 4/3";
        }
    }
    // Without this count the test would pass if no Strong's number were found, as the checks sit
    // inside the condition.
    EXPECT_EQ(raised, 1) << Dump(doc);
}

class VerseListIndexTest : public RenderFixture {
protected:
    TRVStyle sheet = MakeVerseListStyle();
    TRVDocument doc{sheet};
};

TEST_F(VerseListIndexTest, OneLinkLinePerList) {
    doc.AddNL(QStringLiteral("old"), 0, 0);
    // Each pair is a title and a number. The title becomes the text of the line and the number
    // goes into its tag after "vl:"; the old line must be gone.
    RvBibleUtil::RenderVerseListIndex(doc, {{QStringLiteral("Grace"), 7}, {QStringLiteral("Faith"), 12}});
    ASSERT_EQ(doc.ItemCount(), 2) << Dump(doc);
    EXPECT_EQ(doc.GetItemText(0), QStringLiteral("Grace"));
    EXPECT_EQ(doc.GetItemTag(0), "vl:7");
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral("Faith"));
    EXPECT_EQ(doc.GetItemTag(1), "vl:12");
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(doc.IsParaStart(i));
        EXPECT_EQ(doc.GetItemStyle(i), vlsReference);
        EXPECT_EQ(doc.GetItemPara(i), vlpText);
    }
}

TEST_F(VerseListIndexTest, NoListsLeftGiveAnEmptyPage) {
    // The page of a list just deleted must not stay on screen.
    RvBibleUtil::RenderVerseListIndex(doc, {{QStringLiteral("Deleted"), 3}});
    // An empty index still has to clear the document instead of returning early.
    RvBibleUtil::RenderVerseListIndex(doc, {});
    EXPECT_TRUE(doc.IsEmpty()) << Dump(doc);
}

class CompareListTest : public RenderFixture {
protected:
    TRVStyle sheet = MakeBibleDefStyle();
    TRVDocument doc{sheet};
};

TEST_F(CompareListTest, CheckpointsHeadingsAndNumbers) {
    // Strong's numbers are switched on for the view so that their absence further down shows that
    // the list leaves them out by itself.
    Config::Write(Ini(), LinksSettings::kViewStrongs.For(QStringLiteral("general")), true);
    doc.AddNL(QStringLiteral("kept"), 0, 0);
    // The passages are not in verse order. They must keep the order given, so 3:35 gets index 0
    // and comes before 3:16-18.
    const TBCVRs ranges = {{MakeBCV(43, 3, 35), 0}, {MakeBCV(43, 3, 16), MakeBCV(43, 3, 18)}};
    RvBibleUtil::RenderCompareList(doc, fix, ranges, false,
                                   RvBibleUtil::LoadViewOptions(QStringLiteral("general")), 3);
    EXPECT_EQ(doc.GetItemText(0), QStringLiteral("kept")) << "the list appends";

    // The checkpoint's name joins the passage, its index in ranges and the number passed as the
    // last argument, here 3. A single verse is written without an end.
    const int first = doc.FindCheckpoint(QStringLiteral("_OV_CMBCVR:43.3.35|_OV_CMBCVRIDX:0|_OV_CMBREFIDX:3"));
    const int second = doc.FindCheckpoint(
        QStringLiteral("_OV_CMBCVR:43.3.16-43.3.18|_OV_CMBCVRIDX:1|_OV_CMBREFIDX:3"));
    // Item 0 is the kept line, so the first heading has to be item 1.
    ASSERT_EQ(first, 1) << Dump(doc);
    ASSERT_GT(second, first) << Dump(doc);
    EXPECT_EQ(doc.GetItemText(second), QStringLiteral("(3:16-18) "));
    EXPECT_EQ(doc.GetItemStyle(second), tsCmVerseRef);
    EXPECT_NE(sheet.ParaStyle(doc.GetItemPara(second)).BiDiMode, TRVBiDiMode::RightToLeft);
    EXPECT_TRUE(doc.IsParaStart(second));
    EXPECT_EQ(doc.GetItemText(first), QStringLiteral("(3:35) "));
    EXPECT_EQ(doc.GetItemStyle(first + 1) == tsVerseNumbers, false) << "one verse: no number";

    QStringList numbers;
    // Runs to the end of the document, since the second passage is the last one. The numbers have
    // a blank only in front, unlike the labels of the verse list.
    for (int i = second; i < doc.ItemCount(); ++i)
        if (doc.GetItemStyle(i) == tsVerseNumbers)
            numbers << doc.GetItemText(i);
    EXPECT_EQ(numbers, (QStringList{QStringLiteral(" 16"), QStringLiteral(" 17"), QStringLiteral(" 18")}));
    EXPECT_TRUE(Text(doc, second).contains(QStringLiteral("sent not his Son")));
    EXPECT_FALSE(Text(doc).contains(QStringLiteral("2316"))) << "no Strong's numbers in the list";
    EXPECT_EQ(CountTagged(doc, "VLIDX"), 0) << "no extra tag";
    EXPECT_GT(CountTagged(doc, "|verse:43.3.17|modid:fix"), 0);
}

TEST_F(CompareListTest, RightToLeftBibleAndListFont) {
    Config::Write(Ini(), LinksSettings::kViewFontNameOthers.For(QStringLiteral("general")),
                  QStringLiteral("ListFace"));
    RvBibleUtil::RenderCompareList(doc, rtl, {{MakeBCV(43, 3, 16), 0}}, true,
                                   RvBibleUtil::LoadViewOptions(QStringLiteral("general")), 0);
    // Needs at least the heading and one item of verse text, or the checks below would say little
    // about the verse.
    ASSERT_GT(doc.ItemCount(), 1) << Dump(doc);
    EXPECT_EQ(sheet.ParaStyle(doc.GetItemPara(0)).BiDiMode, TRVBiDiMode::RightToLeft);
    EXPECT_EQ(sheet.TextStyle(tsCmVerseRef).FontName, QStringLiteral("ListFace"));
    // The list font reaches the verse text as well as the heading, although the sheet is the
    // general one for Bible text.
    EXPECT_EQ(sheet.TextStyle(tsNormalText).FontName, QStringLiteral("ListFace"));
}

} // namespace
