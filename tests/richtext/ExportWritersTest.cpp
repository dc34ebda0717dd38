// The HTML and Word writers, the outline levels and "keep" options of
// paragraphs in RTF and the native format, and text of every kind through
// each writer.

#include "DocDump.h"
#include "DocxFiles.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVDocxWriter.h"
#include "platform/richtext/RVHtmlWriter.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVTextWriter.h"

#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace {

// Finds hits by resuming the search one character past the start of the last one, so overlapping
// matches count separately: "aa" occurs twice in "aaa". The text to look for must not be empty,
// since an empty string matches at every position.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Headings at outline levels 1, 2 and 10, a body paragraph with a link
// whose target is UTF-8, a checkpoint, and a table with a merged row.
class ExportWriters : public ::testing::Test {
protected:
    // Builds the one document that the tests below share. Styles go into the sheet first because
    // the document refers to them by the numbers the sheet returns. The expected counts in the
    // tests (three headings, three table cells after the merge) come from here, so a change to
    // this content changes them too.
    void SetUp() override {
        TRVTextStyle link;
        link.Jump = true;
        link.Color = RGB(0, 0, 255);
        link.Style = fsUnderline;
        linkStyle = sheet.AddTextStyle(link);
        TRVTextStyle bold;
        bold.Style = fsBold;
        bold.FontName = QStringLiteral("Tahoma");
        boldStyle = sheet.AddTextStyle(bold);
        // Levels 1 and 2 have a direct counterpart in Word and HTML; 10 lies beyond both Word's
        // nine levels and HTML's six headings, so it exercises the fallback of each writer. The
        // three styles share their fill and keep options, which is why the Word test counts 3 of
        // each.
        for (int level : {1, 2, 10}) {
            TRVParaStyle heading;
            heading.SpaceBefore = 16;
            heading.Background.Color = RGB(242, 242, 242);
            heading.Options = rvpaoKeepLinesTogether | rvpaoKeepWithNext;
            heading.OutlineLevel = level;
            headings.push_back(sheet.AddParaStyle(heading));
        }
        // The headings must stay the first items added: the RTF and native format test looks up
        // their paragraph styles by the item numbers 0, 1 and 2.
        doc.AddNL(QStringLiteral("Genesis"), boldStyle, headings[0]);
        doc.AddNL(QStringLiteral("Chapter <1> & more"), 0, headings[1]);
        doc.AddNL(QStringLiteral("Deep"), 0, headings[2]);
        doc.AddNamedCheckpoint(QStringLiteral("here"));
        doc.AddNL(QStringLiteral("See "), 0, 0);
        // The target is a byte string: D7 A9 is the UTF-8 form of U+05E9, which the HTML test
        // expects as that one character. The & has to be escaped by the writers, both in an HTML
        // attribute and in Word's relationships.
        doc.Add(QStringLiteral("Jerusalem"), linkStyle, "http://example.org/\xD7\xA9?a=1&b=2");
        // The tab is part of the item's text here, not an item of its own, so the Word writer has
        // to split it off into its own element.
        doc.Add(QStringLiteral("\tend"), 0);
        auto table = std::make_unique<TRVTableItem>(2, 2, sheet);
        table->Cells(0, 0)->Data().AddNL(QStringLiteral("cell one"), 0, 0);
        table->Cells(0, 1)->Data().AddNL(QStringLiteral("cell two"), 0, 0);
        table->Cells(1, 0)->Data().AddNL(QStringLiteral("wide cell"), 0, 0);
        // The arguments are row, column, columns spanned and rows spanned: the lower row becomes
        // one cell two columns wide. That leaves three cells in the table, two above and one
        // below.
        table->MergeCells(1, 0, 2, 1);
        doc.AddItem(QString(), std::move(table));
        doc.AddNL(QStringLiteral("after"), 0, 0);
    }

    // The sheet must be declared before the document, which is constructed from it; members are
    // built in this order and destroyed in reverse, so the sheet also outlives the document.
    TRVStyle sheet;
    TRVDocument doc{sheet};
    int linkStyle = 0, boldStyle = 0;
    std::vector<int> headings;
};

// The entries are asserted before they are read because at() throws on a name that is not in the
// map, whereas a failed assertion ends the test with a message.
TEST_F(ExportWriters, DocxHoldsOutlineLevelsKeepsLinksAndTables) {
    const auto files = Unzip(SaveDOCX(doc));
    ASSERT_TRUE(files.count("[Content_Types].xml"));
    ASSERT_TRUE(files.count("word/_rels/document.xml.rels"));
    const std::string& xml = files.at("word/document.xml");
    // Level 1 is Word's 0; level 10 shares Word's last (8).
    EXPECT_NE(xml.find("<w:outlineLvl w:val=\"0\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<w:outlineLvl w:val=\"1\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<w:outlineLvl w:val=\"8\"/>"), std::string::npos);
    // One hit for each of the three headings. Searching for the two elements as one string also
    // fixes their order, which Word's schema prescribes: keepNext comes before keepLines.
    EXPECT_EQ(Count(xml, "<w:keepNext/><w:keepLines/>"), 3);
    EXPECT_EQ(Count(xml, "w:fill=\"F2F2F2\""), 3);
    EXPECT_NE(xml.find("Chapter &lt;1&gt; &amp; more"), std::string::npos);
    EXPECT_NE(xml.find("<w:bookmarkStart w:id=\"0\" w:name=\"here\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<w:gridSpan w:val=\"2\"/>"), std::string::npos);
    // A literal tab in the text would not do in WordprocessingML, so it becomes an element. The
    // preserve attribute keeps blanks at the ends of a run, as in "See ".
    EXPECT_NE(xml.find("<w:tab/><w:t xml:space=\"preserve\">end</w:t>"), std::string::npos);
    // The link's target is the text of its UTF-8 tag.
    const std::string& rels = files.at("word/_rels/document.xml.rels");
    // The target sits in the relationships part, not in the document's body, and is marked
    // External because it points outside the package. Its UTF-8 bytes stay as they are; the &
    // alone is escaped.
    EXPECT_NE(rels.find("Target=\"http://example.org/\xD7\xA9?a=1&amp;b=2\" TargetMode=\"External\""),
              std::string::npos)
        << rels;
}

// Checks the file through a reader that shares no code with the writer. "See Jerusalem" spans a
// plain item and the link, so finding it shows that the link does not break the line.
TEST_F(ExportWriters, DocxTextReadByDocx2txt) {
    const std::optional<QString> read = Docx2txt(SaveDOCX(doc));
    if (!read)
        GTEST_SKIP() << "docx2txt is not installed (scripts/setup installs it)";
    const QString& text = *read;
    for (const char* expected :
         {"Genesis", "Chapter <1> & more", "Deep", "See Jerusalem", "cell one", "wide cell", "after"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// An empty document still needs a body: it holds the section properties and no paragraph before
// them. The picture is then added to the full document.
TEST_F(ExportWriters, DocxOfEmptyDocumentAndPicture) {
    TRVDocument empty(sheet);
    EXPECT_TRUE(Unzip(SaveDOCX(empty)).at("word/document.xml").find("<w:body><w:sectPr><w:pgSz ") !=
                std::string::npos);
    // Width and height differ so that a mix-up of the two would show.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    doc.AddPicture(QString(), image, 0);
    const auto files = Unzip(SaveDOCX(doc));
    ASSERT_TRUE(files.count("word/media/image1.png"));
    EXPECT_TRUE(QImage::fromData(QByteArray::fromStdString(files.at("word/media/image1.png"))).size() ==
                QSize(4, 3));
    // Word measures drawings in EMU, 914400 to the inch; at 96 pixels to the inch that is 9525 a
    // pixel. So 4 pixels give 38100 and 3 give 28575.
    EXPECT_NE(files.at("word/document.xml").find("cx=\"38100\" cy=\"28575\""), std::string::npos);
}

TEST_F(ExportWriters, HtmlHeadingsLinksAndEscapes) {
    // The title goes through the same escaping need as the text: "A & B" must come out with &amp;.
    const QString html = QString::fromUtf8(SaveHTML(doc, QStringLiteral("A & B")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>A &amp; B</title>")));
    // The patterns leave the attributes open, so a change in the styles written does not break the
    // test, but they fix the nesting: the heading element encloses the span of its text.
    EXPECT_TRUE(
        html.contains(QRegularExpression(QStringLiteral("<h1 [^>]*><span [^>]*>Genesis</span></h1>"))));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<h2 [^>]*background-color:#F2F2F2[^>]*>"))));
    // Level 10 has no HTML heading.
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<p [^>]*><span [^>]*>Deep</span></p>"))));
    EXPECT_TRUE(html.contains(QStringLiteral("Chapter &lt;1&gt; &amp; more")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"http://example.org/\u05E9?a=1&amp;b=2\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a id=\"here\"></a>")));
    EXPECT_TRUE(html.contains(QStringLiteral("colspan=\"2\"")));
    // Two cells in the upper row and the merged one below; a cell covered by the merge must not be
    // written again.
    EXPECT_EQ(html.count(QStringLiteral("<td")), 3);
}

// A cell's rotation, alignment and own border reach HTML and Word; the
// other cells keep the table's.
TEST_F(ExportWriters, CellRotationAlignmentAndBorderInHtmlAndWord) {
    // Searches for the table instead of naming its item number, so that items added before it in
    // SetUp do not matter. The loop ends because SetUp always adds a table.
    int tableItem = 0;
    while (!doc.GetTable(tableItem))
        ++tableItem;
    TRVTableItem& table = *doc.GetTable(tableItem);
    // The table gives its cells a border one pixel wide; the cell at row 0, column 1 then gets a
    // border of its own that replaces it, visible at the top alone.
    table.CellBorderWidth = 1;
    TRVTableCell& cell = *table.Cells(0, 1);
    cell.Rotation = 90;
    cell.VAlign = TRVCellVAlign::Bottom;
    cell.VisibleBorders = rvbTop;
    cell.BorderWidth = 2;
    cell.BorderColor = RGB(255, 0, 0);
    table.Cells(0, 0)->Rotation = 270;
    const QString html = QString::fromUtf8(SaveHTML(doc, QString()));
    // A rotation of 90 makes the text run from bottom to top. The vertical-rl mode runs it from
    // top to bottom, and the half turn reverses that.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "vertical-align:bottom;border-top:2px solid #FF0000;writing-mode:vertical-rl;transform:rotate(180deg)")))
        << html.toStdString();
    // Of the three cells, the one with its own border shows no left side, which leaves two.
    EXPECT_EQ(html.count(QStringLiteral("border-left:1px solid")), 2); // the cells of the table's border
    const std::string xml = Unzip(SaveDOCX(doc)).at("word/document.xml");
    // Border widths in Word are in eighths of a point: 2 pixels at 96 to the inch are 1.5 points,
    // hence 12. The sides that are not visible are written as nil, so that they do not fall back
    // to the table's border.
    EXPECT_NE(xml.find("<w:tcBorders><w:top w:val=\"single\" w:sz=\"12\" w:space=\"0\" w:color=\"FF0000\"/>"
                       "<w:left w:val=\"nil\"/><w:bottom w:val=\"nil\"/><w:right w:val=\"nil\"/></w:tcBorders>"),
              std::string::npos)
        << xml;
    // Word names the two rotations directly: 90 is btLr, bottom to top, and 270 is tbRl, top to
    // bottom.
    EXPECT_NE(xml.find("<w:textDirection w:val=\"btLr\"/><w:vAlign w:val=\"bottom\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<w:textDirection w:val=\"tbRl\"/>"), std::string::npos);
}

// Both readers get a fresh sheet, so the styles checked can come from nowhere but the saved text.
// RTF counts outline levels from 0 and ends at 8, so level 10 is not checked after the RTF reader;
// the native format has to keep it as 10.
TEST_F(ExportWriters, OutlineLevelsAndKeepsSurviveRtfAndNativeFormat) {
    const std::string rtf = SaveRTF(doc);
    EXPECT_NE(rtf.find("\\keep\\keepn\\outlinelevel0"), std::string::npos);
    EXPECT_NE(rtf.find("\\outlinelevel8"), std::string::npos);
    TRVStyle readSheet;
    TRVDocument read(readSheet);
    ASSERT_TRUE(LoadRTF(read, rtf));
    const TRVParaStyle& first = readSheet.ParaStyle(read.GetItemPara(0));
    EXPECT_EQ(first.OutlineLevel, 1);
    EXPECT_EQ(first.Options, rvpaoKeepLinesTogether | rvpaoKeepWithNext);
    EXPECT_EQ(readSheet.ParaStyle(read.GetItemPara(1)).OutlineLevel, 2);

    TRVStyle nativeSheet;
    TRVDocument native(nativeSheet);
    LoadRVF(native, SaveRVF(doc));
    EXPECT_EQ(nativeSheet.ParaStyle(native.GetItemPara(2)).OutlineLevel, 10);
    EXPECT_EQ(nativeSheet.ParaStyle(native.GetItemPara(2)).Options,
              rvpaoKeepLinesTogether | rvpaoKeepWithNext);
}

// Line ends as one character, as each reader ends a line.
QString OneLineEnd(QString text) {
    // The pair must be replaced before the single CR; the other way round "\r\n" would become two
    // line ends instead of one.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

// Text of every kind in a paragraph, an empty paragraph and a last one,
// through each writer and read back: RTF and the native format by this
// program's readers, Word by docx2txt. What the format can hold comes back
// as it was; characters RTF and Word cannot hold (control characters, which
// make Word refuse the whole file) are left out, the text around them kept.
TEST(WrittenText, EveryKindOfTextComesBackFromEachWriter) {
    // An empty WithoutControls means that nothing is lost, so a case whose text consists of
    // control characters alone cannot be expressed here.
    const struct {
        const char* Name;
        QString Text;
        QString WithoutControls; // what RTF and Word keep; empty: all of it
        bool RightToLeft = false;
    } cases[] = {
        {"characters beyond the BMP", QStringLiteral("emoji \U0001F600, CJK extension B \U00020000"), {}},
        {"Hebrew with its points, right to left", QStringLiteral("\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA"), {}, true},
        {"Greek with combining marks", QStringLiteral("\u1F10\u03BD \u03B1\u0313\u0301\u03C1\u03C7\u1FC7"), {}},
        {"soft hyphen, no-break space, no-break hyphen", QStringLiteral("Je\u00ADru\u00ADsa\u00ADlem 3\u00A0John 1\u2011a"), {}},
        {"RTF's special characters", QStringLiteral("{braces} \\backslash\\ \\par"), {}},
        {"HTML's and XML's special characters", QStringLiteral("a & b < c > d \" e ]]> f"), {}},
        {"a tab and line ends inside the paragraph", QStringLiteral("tab\there\nLF\r\nCR LF\rCR"), {}},
        {"control characters", QStringLiteral("a\u0001b\u0008c\u001Fd"), QStringLiteral("abcd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVStyle sheet;
        TRVTextStyle rightToLeft;
        rightToLeft.BiDiMode = TRVBiDiMode::RightToLeft;
        const int style = c.RightToLeft ? sheet.AddTextStyle(rightToLeft) : 0;
        TRVDocument doc(sheet);
        doc.AddNL(c.Text, style, 0);
        doc.AddNL(QString(), 0, 0);
        doc.AddNL(QStringLiteral("last"), 0, 0);
        const QString kept = c.WithoutControls.isEmpty() ? c.Text : c.WithoutControls;
        // The first "\n" ends the paragraph under test and the second ends the empty one. Two
        // expectations are needed because plain text keeps the control characters: for the last
        // case it expects them between the letters, while RTF and Word are held to "abcd".
        const QString expected = OneLineEnd(c.Text + QStringLiteral("\n\nlast"));
        const QString expectedKept = OneLineEnd(kept + QStringLiteral("\n\nlast"));

        TRVStyle rtfSheet;
        TRVDocument rtf(rtfSheet);
        ASSERT_TRUE(LoadRTF(rtf, SaveRTF(doc)));
        EXPECT_EQ(OneLineEnd(SaveText(rtf)), expectedKept) << "RTF";
        TRVStyle nativeSheet;
        TRVDocument native(nativeSheet);
        ASSERT_TRUE(LoadRVF(native, SaveRVF(doc)));
        // Compared without unifying the line ends, unlike the others: the native format has to
        // bring back the very same characters, CR and LF included.
        EXPECT_EQ(SaveText(native), SaveText(doc)) << "the native format";
        EXPECT_EQ(OneLineEnd(SaveText(doc)), expected) << "plain text";
        // docx2txt prints a no-break space as a blank.
        if (const std::optional<QString> docx = Docx2txt(SaveDOCX(doc))) {
            // A search within the output, not a comparison, so whatever docx2txt prints before or
            // after the text does not matter. Without the tool just this check is left out; the
            // other formats are still tested.
            EXPECT_TRUE(OneLineEnd(*docx).contains(QString(expectedKept).replace(QChar::Nbsp, u' ')))
                << "Word: " << docx->toStdString();
        }
    }
}

// A line's paragraph after hidden text is not hidden: a word processor hid
// the line with its paragraph mark, which took the hidden text's look.
TEST(WrittenText, ALineAfterHiddenTextStaysShownInRtf) {
    TRVStyle sheet;
    TRVTextStyle hidden;
    hidden.Hidden = true;
    const int hiddenStyle = sheet.AddTextStyle(hidden);
    TRVDocument doc(sheet);
    doc.AddNL(QStringLiteral("shown "), 0, 0);
    doc.Add(QStringLiteral("hidden"), hiddenStyle);
    doc.AddBreak(0);
    doc.AddNL(QStringLiteral("after"), 0, 0);
    TRVStyle backSheet;
    TRVDocument back(backSheet);
    ASSERT_TRUE(LoadRTF(back, SaveRTF(doc)));
    // Four items are expected back: the shown text, the hidden text, the line and the last
    // paragraph. The assertion stops the test before the item numbers below could miss their
    // items.
    ASSERT_EQ(back.ItemCount(), 4) << DumpPart(back);
    EXPECT_TRUE(backSheet.TextStyle(back.GetItemStyle(1)).Hidden);
    EXPECT_FALSE(backSheet.TextStyle(back.GetItemStyle(2)).Hidden) << "the line's paragraph";
    // RTF carries the line as a paragraph with a border, so the border is what shows that item 2
    // is still the line and not just an empty paragraph.
    EXPECT_NE(backSheet.ParaStyle(back.GetItemPara(2)).Border.Style, TRVBorderStyle::None);
}

} // namespace
