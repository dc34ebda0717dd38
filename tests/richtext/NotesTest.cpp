// Footnotes and endnotes as notes of the text: kept by the native format,
// written by the RTF, HTML, Word and text writers, and kept by the
// operations on documents.

#include "DocDump.h"
#include "DocxFiles.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVDocxWriter.h"
#include "platform/richtext/RVHtmlWriter.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVTextWriter.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// A topic as a word processor writes it: a footnote and an endnote, the
// endnote's text in two paragraphs, one of them italic; a footnote in a
// table cell.
const std::string NotesFixture =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard In the beginning{\\super\\chftn}"
    "{\\footnote\\pard{\\super\\chftn} Or: at first.} God created{\\super\\chftn}"
    "{\\footnote\\ftnalt\\pard{\\super\\chftn} Hebrew {\\i bara}.\\par Only God.}.\\par"
    "\\trowd\\cellx1000\\pard\\intbl cell{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} In a "
    "cell.}\\cell\\row"
    "\\pard The end.\\par}";

// The notes of a document: kind, mark and plain text of each.
std::string NoteList(const TRVDocument& doc) {
    std::string out;
    for (const TRVNoteNumber& n : NumberNotes(doc))
        out += std::string(n.Note->Kind == TRVNoteKind::Footnote ? "F" : "E") + WideToUTF8(n.Mark()) + ":" +
               WideToUTF8(SaveText(n.Note->Document())) + "|";
    return out;
}

class Notes : public ::testing::Test {
protected:
    void SetUp() override {
        TRVRtfReader::SetDefaultFontSize(20);
        TRVRtfReader reader;
        reader.SetEndnoteNumbering(TRVSeqType::Decimal);
        ASSERT_TRUE(reader.Read(doc, NotesFixture));
    }
    void TearDown() override { TRVRtfReader::SetDefaultFontSize(24); }

    static constexpr const char* Expected = "F1:Or: at first.|E1:Hebrew bara.\r\nOnly God.|F2:In a cell.|";
    TRVStyle sheet;
    TRVDocument doc{sheet};
};

TEST_F(Notes, FixtureReadsAsNotes) {
    EXPECT_EQ(NoteList(doc), Expected);
}

// What the native format and the RTF writer write reads back as the same
// notes, in the same places, with their numbering.
TEST_F(Notes, NativeFormatAndRtfKeepNotes) {
    for (const bool native : {true, false}) {
        SCOPED_TRACE(native ? "rvf" : "rtf");
        TRVStyle other;
        TRVDocument read(other);
        if (native)
            ASSERT_TRUE(LoadRVF(read, SaveRVF(doc)));
        else
            ASSERT_TRUE(LoadRTF(read, SaveRTF(doc)));
        EXPECT_EQ(NoteList(read), Expected);
        EXPECT_EQ(SaveText(read), SaveText(doc));
        if (native) {
            EXPECT_EQ(DumpPart(read), DumpPart(doc));
        }
    }
    // A document of the reader's numbering says so to word processors.
    const std::string rtf = SaveRTF(doc);
    EXPECT_NE(rtf.find("\\fet2\\ftnnar\\aftnnar"), std::string::npos);
    EXPECT_NE(rtf.find("{\\footnote\\ftnalt\\pard"), std::string::npos);
    TRVDocument roman(sheet);
    TRVRtfReader reader;
    ASSERT_TRUE(reader.Read(roman, rtf.substr(0, rtf.size() - 1) + "\\aftnnrlc}"));
    EXPECT_EQ(NumberNotes(roman)[1].Mark(), QStringLiteral("i"));
}

// A document without notes writes as before: no note record, no RTF words
// of notes.
TEST_F(Notes, DocumentsWithoutNotesWriteNoNotes) {
    TRVDocument plain(sheet);
    plain.AddNL(QStringLiteral("text"), 0, 0);
    EXPECT_EQ(SaveRVF(plain).find("note"), std::string::npos);
    const std::string rtf = SaveRTF(plain);
    for (const char* word : {"\\fet", "\\ftnn", "\\aftnn", "\\footnote", "\\chftn"})
        EXPECT_EQ(rtf.find(word), std::string::npos) << word;
}

// Damaged note records are refused with their line; nothing changes.
TEST(NotesNativeFormat, DamagedNotesAreRefused) {
    const std::string head = "20306 1 0\r\ntext name=Normal\r\npara name=Plain\r\ndoc\r\n";
    const std::string noteDoc = "doc\r\nitem kind=text style=0 text=n para=0 start=p\r\nend\r\n";
    const struct {
        const char* name;
        std::string body;
        const char* reason;
    } cases[] = {
        {"a note inside a note",
         "item kind=footnote style=0 para=0 start=p\r\ndoc\r\nitem kind=endnote style=0 para=0 start=p\r\n" +
             noteDoc + "end\r\nend\r\n",
         "line 7: a note inside a note"},
        {"no style", "item kind=footnote para=0 start=p\r\n" + noteDoc + "end\r\n", "note without style"},
        {"a style the data lacks", "item kind=endnote style=1 para=0 start=p\r\n" + noteDoc + "end\r\n",
         "bad value of style"},
        {"an unknown numbering",
         "item kind=footnote style=0 numbering=5 para=0 start=p\r\n" + noteDoc + "end\r\n",
         "bad value of numbering"},
        {"no content", "item kind=footnote style=0 para=0 start=p\r\nend\r\n", "doc expected"},
        {"content cut off", "item kind=footnote style=0 para=0 start=p\r\ndoc\r\n", "unexpected end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRVStyle sheet;
        TRVDocument doc(sheet);
        doc.AddNL(QStringLiteral("kept"), 0, 0);
        const int styles = sheet.TextStyleCount();
        QString error;
        EXPECT_FALSE(LoadRVF(doc, head + c.body, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_EQ(doc.ItemCount(), 1);
        EXPECT_EQ(sheet.TextStyleCount(), styles);
    }
}

// In HTML a note's mark links to the note after the text, and back: the
// footnotes, then the endnotes, each section behind a line.
TEST_F(Notes, HtmlLinksMarksToNotesAfterTheText) {
    const QString html = QString::fromUtf8(SaveHTML(doc));
    const qsizetype footnotes = html.indexOf(QStringLiteral("<div class=\"footnotes\">"));
    const qsizetype endnotes = html.indexOf(QStringLiteral("<div class=\"endnotes\">"));
    ASSERT_GT(footnotes, 0);
    ASSERT_GT(endnotes, footnotes);
    const QString text = html.left(footnotes);
    for (const QString& id : {u"ftn1"_qs, u"edn1"_qs, u"ftn2"_qs}) {
        const QString ref = QString(id).insert(3, QStringLiteral("ref"));
        EXPECT_TRUE(
            text.contains(QStringLiteral("<a class=\"noteref\" id=\"%1\" href=\"#%2\">").arg(ref, id)))
            << id.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("<div class=\"note\" id=\"%1\">").arg(id)))
            << id.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("<a class=\"notemark\" href=\"#%1\">").arg(ref)))
            << id.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("at first"))) << "the note is not in the text";
    EXPECT_TRUE(html.mid(footnotes, endnotes - footnotes).contains(QStringLiteral("Or: at first.")));
    EXPECT_TRUE(html.mid(footnotes, endnotes - footnotes).contains(QStringLiteral("In a cell.")));
    EXPECT_TRUE(html.mid(endnotes).contains(QStringLiteral("Only God.")));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("vertical-align:super[^>]*>1</span></a>"))));
}

// In a Word document a note is a footnote or an endnote of Word's own: the
// text holds a reference, the note part the note, beginning with its mark.
TEST_F(Notes, DocxHoldsFootnotesAndEndnotes) {
    const auto files = Unzip(SaveDOCX(doc));
    const std::string& text = files.at("word/document.xml");
    EXPECT_NE(text.find("<w:footnoteReference w:id=\"1\"/>"), std::string::npos);
    EXPECT_NE(text.find("<w:endnoteReference w:id=\"1\"/>"), std::string::npos);
    EXPECT_NE(text.find("<w:footnoteReference w:id=\"2\"/>"), std::string::npos) << "the note in the cell";
    EXPECT_EQ(text.find("at first"), std::string::npos);
    // Word numbers them as the document does.
    EXPECT_NE(text.find("<w:sectPr><w:footnotePr><w:numFmt w:val=\"decimal\"/></w:footnotePr>"
                        "<w:endnotePr><w:numFmt w:val=\"decimal\"/></w:endnotePr><w:pgSz "),
              std::string::npos);
    ASSERT_TRUE(files.count("word/footnotes.xml"));
    ASSERT_TRUE(files.count("word/endnotes.xml"));
    const std::string& footnotes = files.at("word/footnotes.xml");
    EXPECT_NE(footnotes.find("<w:footnote w:id=\"1\"><w:p>"), std::string::npos);
    EXPECT_NE(footnotes.find("<w:footnoteRef/>"), std::string::npos);
    EXPECT_NE(footnotes.find("Or: at first."), std::string::npos);
    EXPECT_NE(footnotes.find("<w:footnote w:id=\"2\">"), std::string::npos);
    EXPECT_NE(files.at("word/endnotes.xml").find("Only God."), std::string::npos);
    EXPECT_NE(files.at("[Content_Types].xml").find("/word/footnotes.xml"), std::string::npos);
    EXPECT_NE(files.at("[Content_Types].xml").find("/word/endnotes.xml"), std::string::npos);
    EXPECT_NE(files.at("word/_rels/document.xml.rels").find("Target=\"footnotes.xml\""), std::string::npos);
    EXPECT_TRUE(files.count("word/_rels/footnotes.xml.rels"));

    TRVDocument plain(sheet);
    plain.AddNL(QStringLiteral("text"), 0, 0);
    const auto without = Unzip(SaveDOCX(plain));
    EXPECT_FALSE(without.count("word/footnotes.xml"));
    EXPECT_EQ(without.at("[Content_Types].xml").find("notes"), std::string::npos);
}

// docx2txt reads the text of the document without the notes, which are
// not paragraphs of it.
TEST_F(Notes, Docx2txtShowsTheTextWithoutItsNotes) {
    const std::optional<QString> read = Docx2txt(SaveDOCX(doc));
    if (!read)
        GTEST_SKIP() << "docx2txt is not installed (scripts/setup installs it)";
    const QString& text = *read;
    for (const char* shown : {"In the beginning God created.", "cell", "The end."})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
    for (const char* note : {"at first", "Only God", "In a cell"})
        EXPECT_FALSE(text.contains(QLatin1String(note))) << note << "\n" << text.toStdString();
}

// Plain text: the marks in the text, the notes after it; the selected text
// that look-ups take has neither.
TEST_F(Notes, TextHasMarksAndNotesAfterIt) {
    EXPECT_EQ(SaveText(doc),
              QStringLiteral("In the beginning1 God created1.\r\ncell2\r\nThe end.\r\n\r\n"
                             "1 Or: at first.\r\n2 In a cell.\r\n1 Hebrew bara.\r\nOnly God."));
    EXPECT_EQ(SaveText(doc, 0, 1, 4, 1, false), QStringLiteral("In the beginning God created"));
}

// Copies, the sheet's clean-up and a change of sheet reach the notes'
// content and marks.
TEST_F(Notes, DocumentOperationsReachNotes) {
    TRVDocument copy(sheet);
    copy.AppendCopy(doc);
    EXPECT_EQ(DumpPart(copy), DumpPart(doc));
    const std::string before = SaveRVF(doc);

    // Styles used only by notes stay; the items follow the new numbers.
    TRVTextStyle unused;
    unused.FontName = QStringLiteral("Unused");
    sheet.TextStyles().insert(sheet.TextStyles().begin() + 1, unused);
    sheet.TextStyles()[1].Standard = false;
    const std::function<void(TRVDocument&)> shift = [&](TRVDocument& part) {
        for (int i = 0; i < part.ItemCount(); ++i) {
            TRVItem& item = part.GetItem(i);
            if (auto* text = dynamic_cast<TRVTextItem*>(&item); text && text->TextStyleNo > 0)
                ++text->TextStyleNo;
            if (TRVNoteItem* note = NoteOf(item)) {
                ++note->TextStyleNo;
                shift(note->Document());
            }
            if (TRVTableItem* table = part.GetTable(i))
                table->ForEachCell([&](int, int, TRVTableCell& cell) { shift(cell.Data()); });
        }
    };
    shift(doc);
    doc.DeleteUnusedStyles(true, true, true);
    EXPECT_EQ(SaveRVF(doc), before);

    TRVStyle other = sheet;
    doc.AssignStyle(other);
    EXPECT_EQ(&NumberNotes(doc)[2].Note->Document().Style(), &other) << "the note in the cell";
    doc.AssignStyle(sheet);
}

} // namespace
