/*
 * Renders chapters and verse ranges from two small whole-Bible volumes and checks the document
 * that results: its items, styles, tags, tables and checkpoints. A test first writes options to
 * the configuration, then calls a fixture helper that loads them into the shared parsing helper
 * and renders, so an option written later has no effect on that document. Ordinary verses read "v"
 * and their running index, which lets a check name the exact verse it expects. The free functions
 * walk a document, some of them going down into table cells, and turn it into strings that are
 * easy to compare. The commentary tests extend the same fixture with a stored commentary whose
 * first topic covers three verses.
 */
#include "markup/render/ChapterRenderer.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/render/RenderSettings.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "store/TCommentary.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/markup_render/RenderTestSupport.h"
#include "tests/store/VolumeTestSupport.h"

#include <array>
#include <gtest/gtest.h>

namespace {


// The index runs through the whole Bible and does not start again with a chapter: Jude 1:1 gives
// 30674, so its text in the volumes is "v30674".
int VerseIndex(int book, int chapter, int verse) {
    return GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse);
}
int ChapterIndex(int book, int chapter) {
    return GlobalUtils::BookChapterToChapterIndex(book, chapter);
}
// The verse's usual text ("vN") with a footnote after it.
std::string Noted(int book, int chapter, int verse, const char* note) {
    // The number in the text is the running index, as in the other verses: Noted(65, 1, 2, "a
    // note") gives "v30675<RF>a note<Rf>".
    return "v" + std::to_string(VerseIndex(book, chapter, verse)) + "<RF>" + note + "<Rf>";
}
// The command behind a chapter link. It carries one running chapter index, not a book and a
// chapter, so going to a neighbouring chapter works the same way across the border of a book.
std::string ViewCh(int book, int chapter) {
    return "cmd:viewCh:" + std::to_string(ChapterIndex(book, chapter));
}

// Every item of a part, table cells in cell order after their table, as
// "text|style|tag" lines; checkpoints as "@name" lines before their item.
void DumpPart(const TRVDocument& part, std::string& out, const std::string& indent = {}) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        if (const TRVCheckpoint* cp = part.GetCheckpoint(i))
            out += indent + "@" + cp->Name.toStdString() + "\n";
        if (TRVTableItem* table = part.GetTable(i)) {
            out += indent + "<table " + part.GetItemName(i).toStdString() + ">\n";
            // Cells are parts of their own, so the function calls itself for each, two spaces
            // deeper; a table inside a cell is written out the same way.
            table->ForEachCell([&](int row, int col, TRVTableCell& cell) {
                out += indent + " (" + std::to_string(row) + "," + std::to_string(col) + ")\n";
                DumpPart(cell.Data(), out, indent + "  ");
            });
            continue;
        }
        out += indent + part.GetItemText(i).toStdString() + "|" + std::to_string(part.GetItemStyle(i)) + "|" +
               part.GetItemTag(i) + "\n";
    }
    // A checkpoint behind the last item has no item to stand before, so the loop can't meet it and
    // it is read separately.
    if (const TRVCheckpoint* cp = part.TrailingCheckpoint())
        out += indent + "@" + cp->Name.toStdString() + "\n";
}

// The checkpoint names of a part (not of its cells), in order.
std::vector<std::string> Checkpoints(const TRVDocument& part) {
    std::vector<std::string> names;
    for (int i = 0; i < part.ItemCount(); ++i)
        if (const TRVCheckpoint* cp = part.GetCheckpoint(i))
            names.push_back(cp->Name.toStdString());
    if (const TRVCheckpoint* cp = part.TrailingCheckpoint())
        names.push_back(cp->Name.toStdString());
    return names;
}

// Joins the text items without a separator and does not go down into tables. For a parallel view
// the verses must therefore be read from the cells.
QString PlainText(const TRVDocument& part) {
    QString text;
    for (int i = 0; i < part.ItemCount(); ++i)
        if (part.GetItem(i).IsText())
            text += part.GetItemText(i);
    return text;
}

// The text of the items that carry a search mark (a background), of the
// part and its cells in cell order.
QString MarkedText(const TRVDocument& part) {
    // A mark is known just by the background colour of the item's style, so the tests rely on the
    // rest of the text having none.
    QString text;
    for (int i = 0; i < part.ItemCount(); ++i) {
        if (TRVTableItem* table = part.GetTable(i))
            table->ForEachCell([&text](int, int, TRVTableCell& cell) { text += MarkedText(cell.Data()); });
        else if (part.GetItem(i).IsText() && part.Style().TextStyle(part.GetItemStyle(i)).BackColor != clNone)
            text += part.GetItemText(i);
    }
    return text;
}

// For a count of 3 this gives the names ending in 1, 2, 3 and then -1, the mark that stands behind
// the last verse.
std::vector<std::string> VerseCheckpoints(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("_OV_VLIDX:" + std::to_string(i));
    names.push_back("_OV_VLIDX:-1");
    return names;
}

// Opens the volumes "aaa" and "bbb" and gives six books known names. The book table is global, so
// its entries are saved first and put back in TearDown; otherwise the names would carry over into
// tests that run later in the same process.
class ChapterRendererTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        // Books count from 1 and the array from 0, hence the shift by one, here and when the
        // entries are put back.
        for (int book = 1; book <= BibleBookCount; ++book)
            savedBooks[size_t(book - 1)] = BookInfos(book);
        const std::pair<int, const char*> names[] = {{1, "Genesis"}, {42, "Luke"}, {43, "John"},
                                                     {45, "Romans"}, {65, "Jude"}, {66, "Revelation"}};
        for (const auto& [book, name] : names) {
            // The full name appears in the header and footer, while the short one is its first
            // three letters: "Romans" becomes "Rom", as the cross-reference test expects in " [Rom
            // 8:28];".
            BookInfos(book).DefaultName = BookInfos(book).Names[1] = QString::fromLatin1(name);
            BookInfos(book).Names[3] = QString::fromLatin1(name).left(3);
        }
        // Reset here and again in TearDown, so labels neither come in from an earlier test nor go
        // on to a later one.
        RvBibleUtil::ResetVerseLabelSettings();
        StartPortable();
        // The notes overlap on purpose: aaa has them at Jude 2 and 3, bbb at Jude 3 and 4, so the
        // numbering of one column can be told from that of the other.
        WriteBible(QStringLiteral("aaa.ont"),
                   BibleText(WholeBibleLines, {{VerseIndex(43, 3, 1), "<TS>Nicodemus<Ts>There was a man"},
                                               {VerseIndex(43, 3, 3), "<TS>Late heading<Ts>"},
                                               {VerseIndex(45, 8, 28), "all things<RX 43.3.16>"},
                                               {VerseIndex(65, 1, 2), Noted(65, 1, 2, "a note")},
                                               {VerseIndex(65, 1, 3), Noted(65, 1, 3, "a note")}}));
        WriteBible(QStringLiteral("bbb.ont"),
                   BibleText(WholeBibleLines, {{VerseIndex(65, 1, 3), Noted(65, 1, 3, "another")},
                                               {VerseIndex(65, 1, 4), Noted(65, 1, 4, "another")}}));
        TFileManager::Initialize();
        CreateVolumeManager();
        aaa = VolumeManager()->FindByName(QStringLiteral("aaa"));
        bbb = VolumeManager()->FindByName(QStringLiteral("bbb"));
        // A failure here keeps the test body from running, so the tests use both volumes without
        // checking them again.
        ASSERT_TRUE(aaa && bbb);
    }
    void TearDown() override {
        for (int book = 1; book <= BibleBookCount; ++book)
            BookInfos(book) = savedBooks[size_t(book - 1)];
        RvBibleUtil::ResetVerseLabelSettings();
        VolumeFixture::TearDown();
    }

    // Changes the stored option of the fixture's view and nothing else. The renderer sees it once
    // Load has read the configuration, so Set belongs before Chapter or Range.
    void Set(const Config::TBoolPattern& setting, bool on) { Config::Write(setting.For(View), on); }
    void Set(const Config::TStringPattern& setting, const QString& value) {
        Config::Write(setting.For(View), value);
    }
    // Carries the stored options into the helper. Both ways of rendering call it first, which is
    // why a test can change an option and render again without further steps.
    void Load(const TVolumePtr& volume) {
        RvBibleUtil::LoadDisplayOptions(helper.FormatOptions, helper, volume, View, GetConfigIni());
    }
    // Names the chapter by its first verse alone; the renderer widens this to the whole chapter,
    // so John 3:1 brings all 36 verses.
    void Chapter(const TVolumes& volumes, int book, int chapter, const TReadingPlanSessions& sessions = {}) {
        Chapter(volumes, VerseIndexToVsRefArray(VerseIndex(book, chapter, 1)), sessions);
    }
    // Takes the references as they are, so they can carry search hits. With several volumes, the
    // options are loaded for the first one.
    void Chapter(const TVolumes& volumes, const TVsRefArray& refs, const TReadingPlanSessions& sessions = {}) {
        Load(volumes.front());
        RvBibleUtil::RenderParallel(doc, volumes, refs, helper, sessions);
    }
    // Draws part of one volume. Preparing the styles also empties the document, so it has to come
    // before the rendering and not after it.
    void Range(const TVolumePtr& volume, const TBCVR& range) {
        Load(volume);
        RvBibleUtil::PrepareBibleStyles(doc, volume, helper);
        RvBibleUtil::RenderRange(doc, volume, range, {}, helper, false);
    }
    std::string Dump() const {
        std::string out;
        DumpPart(doc, out);
        return out;
    }
    // Throws when there is no table, so a test can use the result as a reference; gtest reports
    // the exception as a failure of that test. The range check also covers -1, the value
    // helper.TableItemNo has when no table was made.
    TRVTableItem& Table(int item) const {
        TRVTableItem* table = item >= 0 && item < doc.ItemCount() ? doc.GetTable(item) : nullptr;
        if (!table)
            throw std::runtime_error("no table at item " + std::to_string(item));
        return *table;
    }
    // The footer: the items after the first "_FOOTER_SECTION_" checkpoint.
    std::vector<std::pair<std::string, std::string>> Footer() const {
        // The checkpoint stands before the first footer item, so that item is part of the list. If
        // there is no such checkpoint, the start is negative and the list stays empty.
        std::vector<std::pair<std::string, std::string>> items;
        const int start = doc.FindCheckpoint(QStringLiteral("_FOOTER_SECTION_"));
        for (int i = std::max(start, 0); start >= 0 && i < doc.ItemCount(); ++i)
            items.emplace_back(doc.GetItemText(i).toStdString(), doc.GetItemTag(i));
        return items;
    }

    std::array<TBookInfo, BibleBookCount> savedBooks;
    TFakeMarkupModules modules;
    TVolumePtr aaa, bbb;
    TParsingHelper helper;
    // Has to stay before doc, which is built from it.
    TRVStyle sheet = MakeBibleDefStyle();
    TRVDocument doc{sheet};
};

// John 3 suits the counts below: the book has 21 chapters, the chapter has 36 verses, and both its
// neighbours lie in the same book.
TEST_F(ChapterRendererTest, JohnThreeWithDefaults) {
    Chapter({aaa}, 43, 3);
    // Adds the rendered document to the message of each failure below. The text is made at this
    // point, so the line has to follow the rendering.
    SCOPED_TRACE(Dump());
    EXPECT_EQ(helper.TableItemNo, -1) << "one volume goes into the document itself";

    // Header: the book and chapter, then a link to every chapter of the book.
    ASSERT_GE(helper.HeaderTableItemNo, 0);
    EXPECT_EQ(doc.GetItemName(helper.HeaderTableItemNo), u"bible_view_header_table");
    const TRVTableItem& header = Table(helper.HeaderTableItemNo);
    ASSERT_EQ(header.RowCount(), 1);
    ASSERT_EQ(header.ColCount(), 2);
    EXPECT_EQ(header.VRuleWidth, 0);
    EXPECT_EQ(header.CellHSpacing, 0);
    EXPECT_EQ(header.Options, rvtoHideGridLines);
    const TRVDocument& name = header.Cells(0, 0)->Data();
    ASSERT_EQ(name.ItemCount(), 1);
    EXPECT_EQ(name.GetItemText(0), u"John 3");
    EXPECT_EQ(name.GetItemStyle(0), tsBookNameHeader);
    EXPECT_EQ(name.GetItemPara(0), psHeaderBookName);
    EXPECT_EQ(header.Cells(0, 0)->BestWidth, 10);
    const TRVDocument& links = header.Cells(0, 1)->Data();
    // Two spaces come first, then a number and a space for each of the 21 chapters, 43 items in
    // all. Chapter 3 is thus found at item 1 + 2 * 2 = 5.
    ASSERT_EQ(links.ItemCount(), 1 + 21 * 2);
    EXPECT_EQ(links.GetItemText(0), u"  ");
    EXPECT_EQ(links.GetItemPara(0), psHeader);
    for (int chapter = 1; chapter <= 21; ++chapter) {
        const int item = 1 + (chapter - 1) * 2;
        EXPECT_EQ(links.GetItemText(item), QString::number(chapter));
        EXPECT_EQ(links.GetItemTag(item), ViewCh(43, chapter));
        // The chapter on display carries its command in the tag like the others and is told apart
        // by its style.
        EXPECT_EQ(links.GetItemStyle(item), chapter == 3 ? tsChapterNoLink : tsChapterLinks);
        EXPECT_EQ(links.GetItemText(item + 1), u" ");
        // No number opens a paragraph, so the links run on as one text behind the leading spaces.
        EXPECT_FALSE(links.IsParaStart(item));
    }

    // Checkpoints: the header's pair, one per verse and the end, the footer's pair.
    std::vector<std::string> expected{"_HEADER_SECTION_", "_HEADER_SECTION_"};
    for (const std::string& name : VerseCheckpoints(36))
        expected.push_back(name);
    // The same name marks the start and the end of the footer, as with the header, so it comes
    // twice. Footer depends on finding the first of the two.
    expected.push_back("_FOOTER_SECTION_");
    expected.push_back("_FOOTER_SECTION_");
    EXPECT_EQ(Checkpoints(doc), expected);

    // Verses: a number, then the text tagged with its verse and volume.
    const int v16 = doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:16"));
    // Must be above 0, because the next check reads the item before it.
    ASSERT_GT(v16, 0);
    // The paragraph opens one item ahead of the verse number, so its start is looked for at v16 -
    // 1 and not at the checkpoint's own item.
    EXPECT_TRUE(doc.IsParaStart(v16 - 1)) << "each verse opens a paragraph";
    EXPECT_EQ(doc.GetItemText(v16), u"16 ");
    EXPECT_EQ(doc.GetItemStyle(v16), tsVerseNumbers);
    // Searched for inside the tag, so other data kept in the same tag does not disturb the check.
    EXPECT_NE(doc.GetItemTag(v16 + 1).find("|verse:43.3.16|modid:aaa"), std::string::npos);

    // Footer.
    const auto footer = Footer();
    const std::vector<std::pair<std::string, std::string>> expectedFooter{
        {"Previous chapter (John 2)", ViewCh(43, 2)}, {" | ", ""},
        {"Beginning of chapter", "cmd:scrollToTop"},  {" | ", ""},
        {"Next chapter (John 4)", ViewCh(43, 4)},
    };
    EXPECT_EQ(footer, expectedFooter);
    const int footerStart = doc.FindCheckpoint(QStringLiteral("_FOOTER_SECTION_"));
    EXPECT_EQ(doc.GetItemPara(footerStart), psFooter);

    // "Bible Text" paragraphs get room on the right and between lines.
    for (int i = psCmHeader; i < sheet.ParaStyleCount(); ++i) {
        // Compares the start of the name because copies made for verses are named after their
        // source with an index behind it, such as "Bible Text_14", and they need the same spacing.
        if (sheet.ParaStyle(i).StyleName.startsWith(u"Bible Text")) {
            EXPECT_GE(sheet.ParaStyle(i).RightIndent, 3);
            EXPECT_EQ(sheet.ParaStyle(i).LineSpacingType, TRVLineSpacingType::SpaceBetween);
            EXPECT_EQ(sheet.ParaStyle(i).LineSpacing, 3);
        }
    }
}

// Where the Bible begins or ends, the missing link takes its separator with it: the five items of
// a full footer shrink to three.
TEST_F(ChapterRendererTest, FooterAtTheEndsOfTheBible) {
    struct Case {
        int book, chapter;
        std::vector<std::pair<std::string, std::string>> footer;
    } cases[] = {
        {1,
         1,
         {{"Beginning of chapter", "cmd:scrollToTop"},
          {" | ", ""},
          {"Next chapter (Genesis 2)", ViewCh(1, 2)}}},
        {66,
         22,
         {{"Previous chapter (Revelation 21)", ViewCh(66, 21)},
          {" | ", ""},
          {"Beginning of chapter", "cmd:scrollToTop"}}},
        // The first chapter of a book links to the last of the book before.
        {43,
         1,
         {{"Previous chapter (Luke 24)", ViewCh(42, 24)},
          {" | ", ""},
          {"Beginning of chapter", "cmd:scrollToTop"},
          {" | ", ""},
          {"Next chapter (John 2)", ViewCh(43, 2)}}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty document, since Footer reads from the first footer
        // checkpoint and would otherwise pick up an earlier case.
        doc.Clear();
        Chapter({aaa}, c.book, c.chapter);
        EXPECT_EQ(Footer(), c.footer) << c.book << " " << c.chapter;
    }
}

TEST_F(ChapterRendererTest, HeaderAndFooterOff) {
    Set(LinksSettings::kViewShowHeaderFooter, false);
    Chapter({aaa}, 65, 1);
    EXPECT_EQ(helper.HeaderTableItemNo, -1);
    // The section checkpoints go away together with the header and footer, which leaves the 25
    // verses of Jude and the end mark.
    EXPECT_EQ(Checkpoints(doc), VerseCheckpoints(25));
}

TEST_F(ChapterRendererTest, HeadingsBeforeTheirVerseOnly) {
    Set(LinksSettings::kViewShowHeaderFooter, false);
    Chapter({aaa}, 43, 3);
    SCOPED_TRACE(Dump());
    const QString text = PlainText(doc);
    EXPECT_EQ(text.count(QStringLiteral("Nicodemus")), 1)
        << "the table's heading, the verse's own one hidden";
    // The joined text keeps the order of the items, so comparing positions in it is enough to show
    // that the heading comes first.
    EXPECT_LT(text.indexOf(QStringLiteral("Nicodemus")), text.indexOf(QStringLiteral("There was a man")));
    // A heading that stands later in its verse is not written before it.
    const int v3 = doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:3"));
    const int v4 = doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:4"));
    EXPECT_EQ(PlainText(doc).count(QStringLiteral("Late heading")), 1);
    ASSERT_GT(v3, 0);
    // Looks at the one item in front of verse 3's number, where a heading moved ahead of its verse
    // would stand. The position of verse 4 serves only as a hint in the failure message.
    EXPECT_TRUE(doc.GetItemText(v3 - 1).isEmpty() || !doc.GetItemText(v3 - 1).contains(u"Late")) << v4;
}

TEST_F(ChapterRendererTest, CrossReferencesBothWays) {
    Set(LinksSettings::kViewShowHeaderFooter, false);
    // The reference is written at Romans 8:28 and points to John 3:16. In John 3 it has to appear
    // as the way back, although nothing in that chapter's own text mentions Romans.
    Chapter({aaa}, 43, 3);
    SCOPED_TRACE(Dump());
    int back = 0;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        if (doc.GetItemStyle(i) != tsXrefs)
            continue;
        ++back;
        EXPECT_EQ(doc.GetItemText(i), u" [Rom 8:28];");
        // The pair holds the place of the reference first and its target second. The link opens
        // Romans 8:28, while the verse part of the tag names John 3:16, where the link is shown.
        const std::string pair =
            "_XREF_" + std::to_string(MakeBCV(45, 8, 28)) + ":" + std::to_string(MakeBCV(43, 3, 16));
        EXPECT_EQ(doc.GetItemTag(i), pair + "|ov://bible.*?id=45.8.28|verse:43.3.16|modid:aaa");
    }
    // Also makes sure that the loop found something; without a match it would have checked
    // nothing.
    EXPECT_EQ(back, 1);

    // The source verse holds the reference itself: no second one after it.
    doc.Clear();
    Chapter({aaa}, 45, 8);
    for (int i = 0; i < doc.ItemCount(); ++i)
        EXPECT_NE(doc.GetItemStyle(i), tsXrefs) << doc.GetItemText(i).toStdString();
}

TEST_F(ChapterRendererTest, TwoVolumesSideBySide) {
    Set(LinksSettings::kViewParAltClrUse, true);
    Chapter({aaa, bbb}, 65, 1);
    SCOPED_TRACE(Dump());
    ASSERT_GE(helper.TableItemNo, 0);
    EXPECT_EQ(doc.GetItemName(helper.TableItemNo), u"bible_view_table");
    const TRVTableItem& table = Table(helper.TableItemNo);
    // One row for each verse and a spacer row behind them, at index 25.
    ASSERT_EQ(table.RowCount(), 25 + 1);
    ASSERT_EQ(table.ColCount(), 2);
    EXPECT_EQ(table.BestWidth, -100);
    EXPECT_EQ(table.VRuleWidth, 1);
    EXPECT_EQ(table.CellPadding, 3);
    EXPECT_EQ(table.Options, rvtoHideGridLines | rvtoColSizing | rvtoRowSelect | rvtoColSelect);
    const int first = VerseIndex(65, 1, 1);
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 2; ++col) {
            const TRVDocument& cell = table.Cells(row, col)->Data();
            EXPECT_EQ(Checkpoints(cell).front(), "_OV_VLIDX:" + std::to_string(row + 1));
            // Rows count from 0 and checkpoints from 1, so row 2 holds the checkpoint
            // "_OV_VLIDX:3" and the text "v30676".
            const std::string verse = "v" + std::to_string(first + row);
            EXPECT_TRUE(PlainText(cell).contains(QString::fromStdString(verse))) << row << "," << col;
            // Every second row is coloured, starting with row 1, which is verse 2.
            EXPECT_EQ(table.Cells(row, col)->Color, row % 2 == 1 ? helper.FormatOptions.AltRowColor : clNone);
        }
    }
    // The end mark belongs to the last verse and is looked for in its cell, not in the spacer row
    // below.
    EXPECT_EQ(Checkpoints(table.Cells(24, 1)->Data()).back(), "_OV_VLIDX:-1");
    for (int col = 0; col < 2; ++col) {
        EXPECT_EQ(table.Cells(25, col)->BestHeight, 1) << "the spacer row";
        EXPECT_TRUE(PlainText(table.Cells(25, col)->Data()).isEmpty());
    }
    // The verse checkpoints are inside the cells here, so the document itself is left with the two
    // section pairs.
    EXPECT_EQ(Checkpoints(doc), (std::vector<std::string>{"_HEADER_SECTION_", "_HEADER_SECTION_",
                                                          "_FOOTER_SECTION_", "_FOOTER_SECTION_"}));
}

// The footnote marks of a part and its cells, in order.
void FootnoteMarks(const TRVDocument& part, std::vector<std::string>& marks) {
    // A note's mark is known by the popup text in its tag, and the spaces around its number are
    // dropped. The marks are added to the caller's list, so one list can gather a column over
    // several cells.
    for (int i = 0; i < part.ItemCount(); ++i) {
        if (TRVTableItem* table = part.GetTable(i))
            table->ForEachCell([&](int, int, TRVTableCell& cell) { FootnoteMarks(cell.Data(), marks); });
        else if (part.GetItemTag(i).find("_BIBLEVIEWPOPUP_") != std::string::npos)
            marks.push_back(part.GetItemText(i).trimmed().toStdString());
    }
}

// Each Bible of a parallel passage numbers its notes from 1, side by side
// (the cells row by row) and one under the other.
TEST_F(ChapterRendererTest, EachColumnNumbersItsOwnNotes) {
    for (const bool vertical : {false, true}) {
        Set(LinksSettings::kViewParVertical, vertical);
        doc.Clear();
        Chapter({aaa, bbb}, 65, 1);
        SCOPED_TRACE(Dump());
        const TRVTableItem& table = Table(helper.TableItemNo);
        std::vector<std::string> aaaMarks, bbbMarks;
        // Four verses cover the notes of both volumes. If they shared one count, aaa would have 1
        // and 2 and bbb would go on with 3 and 4.
        for (int verse = 1; verse <= 4; ++verse) {
            // One under the other, a verse takes three rows: aaa, bbb and a separator, with the
            // text in column 1. Verse 3 is then at row 6 for aaa and row 7 for bbb. Side by side,
            // both are in row 2, in columns 0 and 1.
            const int row = vertical ? 3 * (verse - 1) : verse - 1;
            FootnoteMarks(table.Cells(row, vertical ? 1 : 0)->Data(), aaaMarks);
            FootnoteMarks(table.Cells(vertical ? row + 1 : row, 1)->Data(), bbbMarks);
        }
        EXPECT_EQ(aaaMarks, (std::vector<std::string>{"1", "2"})) << vertical;
        EXPECT_EQ(bbbMarks, (std::vector<std::string>{"1", "2"})) << vertical;
    }
}

TEST_F(ChapterRendererTest, TwoVolumesOneUnderAnother) {
    Set(LinksSettings::kViewParVertical, true);
    Set(LinksSettings::kViewShowHeaderFooter, false);
    Chapter({aaa, bbb}, 65, 1);
    SCOPED_TRACE(Dump());
    const TRVTableItem& table = Table(helper.TableItemNo);
    // Three rows for each of the 25 verses and one spacer make 76, so the spacer has index 75.
    ASSERT_EQ(table.RowCount(), 3 * 25 + 1);
    ASSERT_EQ(table.ColCount(), 2);
    EXPECT_EQ(table.HRuleWidth, 2);
    EXPECT_EQ(table.VRuleWidth, 3);
    const int first = VerseIndex(65, 1, 1);
    const std::array<TVolumePtr, 2> volumes{aaa, bbb};
    for (int verse = 0; verse < 25; ++verse) {
        for (int p = 0; p < 2; ++p) {
            const int row = 3 * verse + p;
            const TRVDocument& name = table.Cells(row, 0)->Data();
            ASSERT_EQ(name.ItemCount(), 1);
            EXPECT_EQ(name.GetItemText(0), volumes[size_t(p)]->ShortTitle());
            EXPECT_EQ(name.GetItemStyle(0), tsChapterLinks);
            // The name links to its own verse in its own volume. The address holds the volume's
            // Id, whereas the part behind "modid:" holds its name, so the two must not be swapped.
            EXPECT_EQ(name.GetItemTag(0), "ov://bible." + volumes[size_t(p)]->Id().toStdString() +
                                              "?id=65.1." + std::to_string(verse + 1) +
                                              "&popup=0|modid:" + volumes[size_t(p)]->Name().toStdString());
            EXPECT_EQ(table.Cells(row, 0)->BestWidth, 35);
            const TRVDocument& text = table.Cells(row, 1)->Data();
            EXPECT_EQ(Checkpoints(text).front(), "_OV_VLIDX:" + std::to_string(verse + 1));
            EXPECT_TRUE(PlainText(text).contains(QStringLiteral("v%1").arg(first + verse)));
        }
        const TRVTableCell& separator = *table.Cells(3 * verse + 2, 1);
        EXPECT_EQ(separator.BestHeight, 1);
        // Comes before the comparison with the rule colour, because two unset colours would be
        // equal as well.
        EXPECT_NE(separator.Color, clNone);
        EXPECT_EQ(separator.Color, table.HRuleColor);
    }
    EXPECT_EQ(table.Cells(75, 0)->BestHeight, 1);
}

// One list of hits for a parallel passage: each Bible's column marks only
// the hits found in that Bible, whatever their order in the list.
TEST_F(ChapterRendererTest, EachColumnMarksOnlyTheHitsOfItsOwnBible) {
    const int verse = VerseIndex(65, 1, 1); // "v30674" in both Bibles
    // Builds a reference with a single hit. The offsets count characters of the verse text from 0,
    // and the end is not included: in "v30674", 1 to 3 covers "30" and 2 to 4 covers "06".
    const auto hits = [verse](const TVolumePtr& volume, int start, int end) {
        TVsRef ref;
        // The index of 30674 is below 32767, the largest int16_t, so the cast keeps its value.
        ref.VerseIndex = int16_t(verse);
        ref.Volume = volume;
        ref.HitStarts = {start};
        ref.HitEnds = {end};
        ref.HitWords = {0};
        return ref;
    };
    // Made from the index alone, with no hit added; it stands for the verse being read when the
    // hits come behind it in the list.
    const TVsRef current = VerseIndexToVsRefArray(verse).front();
    // Both volumes have the same text at this verse, so the hits of aaa and bbb are put at
    // different places. A hit drawn in the wrong column would then change the marked text of that
    // column.
    const struct {
        const char* name;
        TVsRefArray refs;
        const char* aaaMarks;
        const char* bbbMarks;
    } cases[] = {
        {"aaa searched", {hits(aaa, 0, 1)}, "v", ""},
        {"bbb searched", {hits(bbb, 1, 3)}, "", "30"},
        {"both, bbb's first", {hits(bbb, 1, 3), hits(aaa, 0, 1)}, "v", "30"},
        {"behind the current verse", {current, hits(aaa, 2, 4)}, "06", ""},
    };
    for (const auto& c : cases) {
        for (const bool vertical : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (vertical ? ", one under the other" : ", side by side"));
            Set(LinksSettings::kViewParVertical, vertical);
            doc.Clear();
            Chapter({aaa, bbb}, c.refs);
            const TRVTableItem& table = Table(helper.TableItemNo);
            const TRVDocument& aaaCell = table.Cells(0, vertical ? 1 : 0)->Data();
            const TRVDocument& bbbCell = table.Cells(vertical ? 1 : 0, 1)->Data();
            // The text is checked before the marks, because an empty cell would also have no marks
            // and would pass the cases that expect none.
            ASSERT_TRUE(PlainText(aaaCell).contains(QStringLiteral("v%1").arg(verse))) << Dump();
            ASSERT_TRUE(PlainText(bbbCell).contains(QStringLiteral("v%1").arg(verse))) << Dump();
            EXPECT_EQ(MarkedText(aaaCell), QString::fromLatin1(c.aaaMarks));
            EXPECT_EQ(MarkedText(bbbCell), QString::fromLatin1(c.bbbMarks));
            // The cell of aaa comes before that of bbb in both layouts, so the marks of the whole
            // document are those of aaa followed by those of bbb.
            EXPECT_EQ(MarkedText(doc), QString::fromLatin1(c.aaaMarks) + QString::fromLatin1(c.bbbMarks))
                << "nothing else marked";
        }
    }
}

TEST_F(ChapterRendererTest, RangesOfOneVerse) {
    const TBCV v16 = MakeBCV(43, 3, 16);
    // An end of 0 and an end equal to the start both stand for a single verse and have to give the
    // same document.
    for (const TBCVR& range : {TBCVR{v16, 0}, TBCVR{v16, v16}}) {
        doc.Clear();
        Set(LinksSettings::kViewShowHeaderFooter, false);
        Range(bbb, range);
        SCOPED_TRACE(Dump());
        // The checkpoint keeps the verse's number in its chapter, 16, even though nothing before
        // it is drawn.
        EXPECT_EQ(Checkpoints(doc), (std::vector<std::string>{"_OV_VLIDX:16", "_OV_VLIDX:-1"}));
        EXPECT_EQ(PlainText(doc), QStringLiteral("v%1").arg(VerseIndex(43, 3, 16))) << "no verse number";
    }
}

TEST_F(ChapterRendererTest, RangeFromNoVerse) {
    Set(LinksSettings::kViewShowHeaderFooter, false);
    // Verse 0, with or without an end, and verse 99 of a chapter with 36 verses are answered by a
    // message in the document, not by an exception.
    for (const TBCVR& range : {TBCVR{MakeBCV(43, 3, 0), 0}, TBCVR{MakeBCV(43, 3, 0), MakeBCV(43, 3, 5)},
                               TBCVR{MakeBCV(43, 3, 99), 0}}) {
        doc.Clear();
        ASSERT_NO_THROW(Range(aaa, range));
        EXPECT_EQ(PlainText(doc), u"Invalid verse reference");
    }
    doc.Clear();
    // A chapter that does not exist is treated differently from a missing verse: the error reaches
    // the caller, who has to expect it.
    EXPECT_THROW(Range(aaa, {MakeBCV(43, 22, 1), 0}), ERangeError) << "John has 21 chapters";
}

TEST_F(ChapterRendererTest, RangeAcrossChaptersAndItsLimit) {
    Set(LinksSettings::kViewShowHeaderFooter, false);
    // Four verses, John 3:35, 3:36, 4:1 and 4:2. The checkpoints count on past the end of the
    // chapter, to 37 and 38, so no name comes twice; the visible number names the new chapter
    // instead.
    Range(aaa, {MakeBCV(43, 3, 35), MakeBCV(43, 4, 2)});
    SCOPED_TRACE(Dump());
    EXPECT_EQ(Checkpoints(doc), (std::vector<std::string>{"_OV_VLIDX:35", "_OV_VLIDX:36", "_OV_VLIDX:37",
                                                          "_OV_VLIDX:38", "_OV_VLIDX:-1"}));
    EXPECT_TRUE(PlainText(doc).contains(QStringLiteral("4:2 ")));

    doc.Clear();
    // Genesis 1:1 to Deuteronomy 1:1 is far beyond the limit. The span is the distance from the
    // first verse to the last, so it covers one verse more than its value, and the end mark adds
    // one more: the limit plus 2.
    Range(aaa, {MakeBCV(1, 1, 1), MakeBCV(5, 1, 1)});
    EXPECT_EQ(Checkpoints(doc).size(), size_t(RvBibleUtil::MaxRenderedVerseSpan + 2));
}

TEST_F(ChapterRendererTest, ParagraphModeContinuesTheParagraph) {
    Set(LinksSettings::kViewParagraphMode, true);
    Set(LinksSettings::kViewShowHeaderFooter, false);
    Chapter({bbb}, 65, 1);
    SCOPED_TRACE(Dump());
    // Starts at verse 2, since the first verse has no text before it to go on from.
    for (int verse = 2; verse <= 25; ++verse) {
        const int item = doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:%1").arg(verse));
        ASSERT_GT(item, 0);
        EXPECT_FALSE(doc.IsParaStart(item)) << verse;
        // The space in front parts the number from the verse before it. With a paragraph for each
        // verse there is none, and the number reads "16 ".
        EXPECT_EQ(doc.GetItemText(item), QStringLiteral(" %1 ").arg(verse));
    }
}

TEST_F(ChapterRendererTest, HiddenVerseNumbers) {
    // Set does not fit here: this option is one key for the whole configuration and not one for
    // each view.
    Config::Write(*GetConfigIni(), LinksSettings::kHideVerseNumbers, 1);
    Set(LinksSettings::kViewShowHeaderFooter, false);
    Chapter({bbb}, 65, 1);
    for (int i = 0; i < doc.ItemCount(); ++i) {
        // An item in the number style may remain, as long as no visible text is left in it.
        if (doc.GetItemStyle(i) == tsVerseNumbers) {
            EXPECT_TRUE(doc.GetItemText(i).trimmed().isEmpty()) << doc.GetItemText(i).toStdString();
        }
    }
    EXPECT_EQ(Checkpoints(doc), VerseCheckpoints(25)) << "the verses keep their checkpoints";
}

TEST_F(ChapterRendererTest, ReadingPlanBanners) {
    Set(LinksSettings::kViewShowHeaderFooter, false);
    TReadingPlanSession session;
    // The first entry can't be read as a passage and has to be passed over, so that the second,
    // verses 3 to 5, still gets its banners.
    session.Urls = {QStringLiteral("not a passage"), QStringLiteral("65.1.3-65.1.5")};
    Chapter({bbb}, 65, 1, {session});
    SCOPED_TRACE(Dump());
    // Finds a table by its item name. Without a match it gives null, which the assertion below
    // catches before the pointers are used.
    const auto banner = [&](const QString& name) -> const TRVTableItem* {
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItemName(i) == name)
                return doc.GetTable(i);
        return nullptr;
    };
    const TRVTableItem* start = banner(QStringLiteral("reading_plan_tbl_start"));
    const TRVTableItem* stop = banner(QStringLiteral("reading_plan_tbl_stop"));
    ASSERT_TRUE(start && stop);
    EXPECT_EQ(start->Cells(0, 0)->Data().GetItemName(0), u"start_reading_img");
    // The pictures are the data module's reading-plan pair.
    for (const auto& [table, image] : {std::pair{start, rpStartReading}, std::pair{stop, rpStopReading}}) {
        // The cell hands out a general item. The cast gives null when it is something other than a
        // picture, and the assertion then stops the test before the image is read.
        const auto* picture = dynamic_cast<const TRVPictureItem*>(&table->Cells(0, 0)->Data().GetItem(0));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Image, dataMod().imgListRP25x25[image]);
    }
    // Completes the loop above: if both entries were the same picture, banners with swapped
    // pictures would go unnoticed.
    EXPECT_NE(dataMod().imgListRP25x25[rpStartReading], dataMod().imgListRP25x25[rpStopReading]);
    EXPECT_EQ(PlainText(start->Cells(0, 1)->Data()), u"Start Reading");
    EXPECT_EQ(PlainText(stop->Cells(0, 1)->Data()), u"Stop Reading");
    const TRVDocument& commands = start->Cells(0, 2)->Data();
    std::vector<std::string> tags;
    for (int i = 0; i < commands.ItemCount(); ++i)
        tags.push_back(commands.GetItemTag(i));
    // Empty tags belong to items without a command. Comparing the whole list fixes the order of
    // the two commands as well as their number.
    EXPECT_EQ(tags, (std::vector<std::string>{"", "cmd:rpDone", "", "cmd:rpClose"}));
    // The start banner stands before verse 3, the stop banner after verse 5.
    int startItem = -1, stopItem = -1;
    // The tables were found by name without their positions, so the positions are now found by
    // comparing pointers.
    for (int i = 0; i < doc.ItemCount(); ++i) {
        if (doc.GetTable(i) == start)
            startItem = i;
        if (doc.GetTable(i) == stop)
            stopItem = i;
    }
    EXPECT_LT(startItem, doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:3")));
    EXPECT_GT(startItem, doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:2")));
    EXPECT_GT(stopItem, doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:5")));
    EXPECT_LT(stopItem, doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:6")));
}

// Adds a commentary with one topic on John 3:1-3 and turns inline commentaries on. Header and
// footer are off, so their items don't mix with the verses and topics under test.
class InlineCommentaryTest : public ChapterRendererTest {
protected:
    void SetUp() override {
        ChapterRendererTest::SetUp();
        // The pointer does not own the commentary, which was added to the fixture's modules and is
        // reached through them.
        commentary = &modules.AddStoredCommentary(QStringLiteral("cmt"));
        ASSERT_TRUE(commentary->SetAbbreviation(QStringLiteral("CMT")));
        topic = commentary->AddTopicForRange({MakeBCV(43, 3, 1), MakeBCV(43, 3, 3)});
        ASSERT_GT(topic, 0);
        ASSERT_TRUE(commentary->SaveTopicContent(topic, "{\\rtf1 Comment text\\par}",
                                                 QStringLiteral("Comment text")));
        // Has to follow SaveTopicContent, because saving sets a content type of its own.
        commentary->SetTopicContentType(topic, "rtf");
        Set(LinksSettings::kViewShowHeaderFooter, false);
        Set(LinksSettings::kViewInlineCmts, true);
        // The list uses the name "cmt". The abbreviation "CMT" is what the reader sees in titles
        // and links, so the two differ in case on purpose here.
        Set(LinksSettings::kViewInlineCmtsList, QStringLiteral("cmt"));
    }
    TCommentary* commentary = nullptr;
    int topic = 0;
};

TEST_F(InlineCommentaryTest, BesideTheTextOnceAndMerged) {
    Set(LinksSettings::kViewInlineCmtsMerge, true);
    Chapter({bbb}, 43, 3);
    SCOPED_TRACE(Dump());
    ASSERT_GE(helper.TableItemNo, 0);
    const TRVTableItem& table = Table(helper.TableItemNo);
    ASSERT_EQ(table.RowCount(), 36 + 1);
    ASSERT_EQ(table.ColCount(), 2);
    const TRVDocument& cell = table.Cells(0, 1)->Data();
    ASSERT_GT(cell.ItemCount(), 0);
    ASSERT_TRUE(cell.GetCheckpoint(0));
    // A commentary cell opens with a checkpoint that carries the commentary's id, where a verse
    // cell has the number of its verse.
    EXPECT_EQ(cell.GetCheckpoint(0)->Name, QStringLiteral("_OV_MODID:") + commentary->Id());
    EXPECT_TRUE(PlainText(cell).startsWith(QStringLiteral("CMT - John 3:1-3")))
        << PlainText(cell).toStdString();
    EXPECT_TRUE(PlainText(cell).contains(QStringLiteral("Comment text")));
    // The same topic is not shown again at verses 2 and 3; rows without a
    // new topic show the verse across both columns.
    for (int row = 1; row < 36; ++row) {
        // Merging leaves no cell in the place it covers, so column 1 gives null and must not be
        // read; the cell in column 0 reports a span of 2 instead. Rows 1 to 35 are the verses 2 to
        // 36.
        EXPECT_EQ(table.Cells(row, 1), nullptr) << row;
        ASSERT_TRUE(table.Cells(row, 0));
        EXPECT_EQ(table.Cells(row, 0)->ColSpan(), 2);
        EXPECT_FALSE(PlainText(table.Cells(row, 0)->Data()).contains(QStringLiteral("Comment")));
    }
    EXPECT_TRUE(table.Cells(36, 1)) << "the spacer row is never merged";
}

TEST_F(InlineCommentaryTest, AfterTheVerse) {
    Set(LinksSettings::kViewInlineCmtsAfter, true);
    Chapter({bbb}, 43, 3);
    SCOPED_TRACE(Dump());
    // With the topic behind its verse there is no second column to fill, so a single volume goes
    // into the document itself without a table.
    EXPECT_EQ(helper.TableItemNo, -1);
    const QString text = PlainText(doc);
    EXPECT_EQ(text.count(QStringLiteral("Comment text")), 1);
    const int v1 = doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:1"));
    const int v2 = doc.FindCheckpoint(QStringLiteral("_OV_VLIDX:2"));
    // Ends as the last commentary checkpoint, so the check against verse 2 holds for any earlier
    // one too. If none is found, it stays -1 and fails the check against verse 1.
    int modid = -1;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetCheckpoint(i) && doc.GetCheckpoint(i)->Name.startsWith(u"_OV_MODID:"))
            modid = i;
    EXPECT_GT(modid, v1);
    EXPECT_LT(modid, v2);
}

// An inline commentary is loaded as any topic is: a font this system does
// not have becomes the study font and a "[self]" link points at the
// commentary, beside the text and after the verse alike.
TEST_F(InlineCommentaryTest, TopicsGoThroughTheTopicRenderer) {
    ASSERT_TRUE(commentary->SaveTopicContent(
        topic,
        "{\\rtf1{\\fonttbl{\\f0 NoSuchFontAnywhere;}}\\f0 Comment text "
        "{\\field{\\*\\fldinst HYPERLINK \"ov://[self]?tid=1\"}{\\fldrslt see}}\\par}",
        QStringLiteral("Comment text see")));
    commentary->SetTopicContentType(topic, "rtf"); // saving marks the topic as the editor's format
    // A module of someone else's that asks for nothing: the user's own, and
    // a new module file (which asks to keep its fonts), keep theirs.
    ASSERT_TRUE(commentary->SetIsUserModule(false));
    ASSERT_TRUE(commentary->SetPreserveFonts(false));
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after the verse" : "beside the text");
        Set(LinksSettings::kViewInlineCmtsAfter, after);
        Chapter({bbb}, 43, 3);
        SCOPED_TRACE(Dump());
        // The topic is in the document itself or in the second cell of the first row, depending on
        // the option; from here on both are checked alike.
        const TRVDocument& part = after ? doc : Table(helper.TableItemNo).Cells(0, 1)->Data();
        std::string selfLink;
        QString font;
        for (int i = 0; i < part.ItemCount(); ++i) {
            if (part.GetItemText(i).contains(QStringLiteral("Comment text")))
                font = part.Style().TextStyle(part.GetItemStyle(i)).FontName;
            if (part.GetItemText(i) == QStringLiteral("see"))
                selfLink = part.GetItemTag(i);
        }
        // An empty name means that the topic's text was not found. This is checked first, as an
        // empty name would also differ from the missing font and pass the next line.
        EXPECT_FALSE(font.isEmpty()) << "the topic is shown";
        EXPECT_NE(font, QStringLiteral("NoSuchFontAnywhere"));
        // Just the "[self]" part gives way to the commentary's Id; the "?tid=1" behind it is kept.
        EXPECT_EQ(selfLink, "ov://" + commentary->Id().toStdString() + "?tid=1");
    }
}

TEST_F(InlineCommentaryTest, CommentaryLinksOnEveryVerseOfTheTopic) {
    // Turns the topic's text off, so the commentary can show up only through links, which come
    // from the verseSync list set next.
    Set(LinksSettings::kViewInlineCmts, false);
    modules.verseSync = {commentary};
    Chapter({bbb}, 43, 3);
    SCOPED_TRACE(Dump());
    std::vector<std::string> tags;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItemStyle(i) == tsRelativeCmts && !doc.GetItemTag(i).empty())
            tags.push_back(doc.GetItemTag(i));
    const std::string link =
        "ov://cmt." + commentary->Id().toStdString() + "?tid=" + std::to_string(topic) + "&popup=2|_CMTLINK_";
    // The same link comes three times, for verses 1, 2 and 3. Inline text differs here: there the
    // topic is written once, at its first verse.
    EXPECT_EQ(tags, (std::vector<std::string>{link, link, link}));
    EXPECT_TRUE(PlainText(doc).contains(QStringLiteral(" [CMT]")));
}

TEST_F(InlineCommentaryTest, CommentaryLinksOfARangeAcrossChapters) {
    Set(LinksSettings::kViewInlineCmts, false);
    // This topic covers the last two verses of John 3, inside the range. The topic on verses 1 to
    // 3 of that chapter lies outside it, yet the range also has verses 1 to 3 of chapter 4, so
    // matching by verse number alone would wrongly link them.
    const int late = commentary->AddTopicForRange({MakeBCV(43, 3, 35), MakeBCV(43, 3, 36)});
    ASSERT_GT(late, 0);
    modules.verseSync = {commentary};
    ASSERT_NO_THROW(Range(bbb, {MakeBCV(43, 3, 34), MakeBCV(43, 4, 3)}));
    SCOPED_TRACE(Dump());
    std::vector<std::string> verses;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const std::string& tag = doc.GetItemTag(i);
        if (tag.find("|_CMTLINK_") != std::string::npos) {
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means that the tag begins with this link.
            EXPECT_EQ(
                tag.rfind("ov://cmt." + commentary->Id().toStdString() + "?tid=" + std::to_string(late) + "&",
                          0),
                0u)
                << tag;
            // Walks back from the link to the nearest checkpoint, which is that of the verse the
            // link stands in.
            int item = i;
            while (item > 0 && !doc.GetCheckpoint(item))
                --item;
            verses.push_back(doc.GetCheckpoint(item)->Name.toStdString());
        }
    }
    // One link for each verse of the topic. Verse 34 has none, nor do the verses of chapter 4,
    // whose checkpoints go on from 37.
    EXPECT_EQ(verses, (std::vector<std::string>{"_OV_VLIDX:35", "_OV_VLIDX:36"}));
}

} // namespace
