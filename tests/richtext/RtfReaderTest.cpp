#include "AllocationMeter.h"
#include "DocDump.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVTextWriter.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QByteArray RedPng(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class RtfReader : public ::testing::Test {
protected:
    // The program reads RTF without \fs at 10 points, the sheet's size.
    void SetUp() override { TRVRtfReader::SetDefaultFontSize(20); }
    void TearDown() override { TRVRtfReader::SetDefaultFontSize(24); }

    const TRVTextStyle& StyleOf(const TRVDocument& part, int item) { return sheet.TextStyle(part.GetItemStyle(item)); }
    const TRVParaStyle& ParaOf(const TRVDocument& part, int item) { return sheet.ParaStyle(part.GetItemPara(item)); }
    TRVStyle sheet;
    TRVDocument doc{sheet};
};

// As a word processor writes it: font and colour tables with an automatic
// first colour, \'hh in code page 1252, \u with its fallback.
TEST_F(RtfReader, ReadsAWordProcessorDocument) {
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Writer 5.1;}\\viewkind4\\uc1\\pard\\sa200\\f0\\fs24 Caf\\'e9 \\b bold\\b0  and "
        "\\cf1 red\\cf0\\par\r\n"
        "\\pard\\qc\\li300\\f1\\fs20 \\u8212?dash\\par\r\n}";
    ASSERT_TRUE(LoadRTF(doc, rtf));
    EXPECT_EQ(DumpPart(doc), "P p1 t1 'Caf\xC3\xA9 '\n"
                             "C p1 t2 'bold'\n"
                             "C p1 t1 ' and '\n"
                             "C p1 t3 'red'\n"
                             "P p2 t4 '\xE2\x80\x94" "dash'\n");
    EXPECT_EQ(StyleOf(doc, 0).FontName, QStringLiteral("Arial"));
    EXPECT_EQ(StyleOf(doc, 0).SizeDouble, 24);
    EXPECT_EQ(StyleOf(doc, 0).Color, clWindowText);
    EXPECT_EQ(StyleOf(doc, 1).Style, fsBold);
    EXPECT_EQ(StyleOf(doc, 3).Color, RGB(255, 0, 0));
    EXPECT_EQ(StyleOf(doc, 4).FontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(StyleOf(doc, 4).SizeDouble, 20);
    EXPECT_EQ(ParaOf(doc, 0).SpaceAfter, 13); // 200 twips
    EXPECT_EQ(ParaOf(doc, 4).Alignment, TRVAlignment::Center);
    EXPECT_EQ(ParaOf(doc, 4).LeftIndent, 20);
}

// \'hh goes through the code page of the font's character set; \uN skips
// \uc fallback characters; negative \u values are the upper half.
TEST_F(RtfReader, DecodesCharactersByFontCharsetAndUnicodeWords) {
    struct Case {
        const char* body;
        const char* utf8;
    } cases[] = {
        {"\\f1 \\'e1\\'e2", "\xCE\xB1\xCE\xB2"},         // Greek, charset 161
        {"\\f2 \\'e0", "\xD0\xB0"},                       // Cyrillic, charset 204
        {"\\f0 \\'e9", "\xC3\xA9"},                       // charset 0: 1252
        {"\\uc2\\u945 xx\\u946\\'3f\\'3f", "\xCE\xB1\xCE\xB2"}, // two fallback characters each
        {"\\u-3913?", "\xEF\x82\xB7"},                    // U+F0B7
        {"a\\~b\\_c\\emdash\\{\\}\\\\", "a\xC2\xA0" "b\xE2\x80\x91" "c\xE2\x80\x94{}\\"},
        {"Je\\-ru\\-sa\\-lem", "Je\xC2\xADru\xC2\xADsa\xC2\xADlem"}, // optional hyphens
    };
    for (const Case& c : cases) {
        TRVDocument part(sheet);
        const std::string rtf = std::string("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset161 G;}"
                                            "{\\f2\\fcharset204 C;}}")
                                + c.body + "}";
        ASSERT_TRUE(LoadRTF(part, rtf)) << c.body;
        QString text;
        for (int i = 0; i < part.ItemCount(); ++i)
            text += part.GetItemText(i);
        EXPECT_EQ(WideToUTF8(text), c.utf8) << c.body;
    }
}

// Headings set their alignment inside the field that holds their text.
TEST_F(RtfReader, ParagraphFormattingInsideAGroupHoldsForItsParagraph) {
    ASSERT_TRUE(LoadRTF(doc, "{\\rtf1 \\sb120{\\field{\\*\\fldinst HYPERLINK \"_NOLINK_|_IGNORE_\"}"
                             "{\\fldrslt \\qr\\rtlpar\\b Title}}\\par verse}"));
    EXPECT_EQ(ParaOf(doc, 0).Alignment, TRVAlignment::Right);
    EXPECT_EQ(ParaOf(doc, 0).BiDiMode, TRVBiDiMode::RightToLeft);
    EXPECT_EQ(ParaOf(doc, 0).SpaceBefore, 8);
    EXPECT_EQ(ParaOf(doc, 1).Alignment, TRVAlignment::Left);
}

TEST_F(RtfReader, AHyperlinkFieldBecomesALinkItemWithTheDecodedTarget) {
    const std::string rtf = "{\\rtf1\\ansi see {\\field{\\*\\fldinst HYPERLINK "
                            "\"ov%3A%2F%2Fbible.%2A%3Fid%3D43.3.16+x%2B1\" \\\\o \"tip\"}"
                            "{\\fldrslt \\cf0 John 3:16}} now}";
    ASSERT_TRUE(LoadRTF(doc, rtf));
    ASSERT_EQ(doc.ItemCount(), 3);
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral("John 3:16"));
    EXPECT_EQ(doc.GetItemTag(1), "ov://bible.*?id=43.3.16 x+1");
    EXPECT_TRUE(StyleOf(doc, 1).Jump);
    EXPECT_FALSE(StyleOf(doc, 2).Jump);
    EXPECT_TRUE(doc.GetItemTag(2).empty());
}

TEST_F(RtfReader, TheHyperlinkHookDecidesStyleTagAndName) {
    const int linkStyle = sheet.AddTextStyle(TRVTextStyle());
    QString seenTarget;
    auto hook = [&](const QString& target, const QString&, TRVLinkFormat format, int& styleNo, std::string& tag,
                    QString& name) {
        EXPECT_EQ(format, TRVLinkFormat::RTF);
        seenTarget = target;
        styleNo = linkStyle;
        tag = WideToUTF8(target) + "|verse:43.3.16";
        name = QStringLiteral("link");
    };
    ASSERT_TRUE(LoadRTF(doc,
                        "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"_NOLINK_|_IGNORE_\"}{\\fldrslt\\super a}}}",
                        hook));
    EXPECT_EQ(seenTarget, QStringLiteral("_NOLINK_|_IGNORE_"));
    EXPECT_EQ(doc.GetItemStyle(0), linkStyle);
    EXPECT_EQ(doc.GetItemTag(0), "_NOLINK_|_IGNORE_|verse:43.3.16");
    EXPECT_EQ(doc.GetItemName(0), QStringLiteral("link"));
}

TEST_F(RtfReader, ReadsTablesWithMergedCells) {
    const std::string rtf =
        "{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}before\\par"
        "\\trowd\\clmgf\\clcbpat1\\cellx1000\\clmrg\\cellx2000\\clvmgf\\cellx3000"
        "\\pard\\intbl wide\\cell\\cell tall\\cell\\row"
        "\\trowd\\clwWidth1500\\clftsWidth3\\cellx1000\\cellx2000\\clvmrg\\cellx3000"
        "\\pard\\intbl c\\cell d\\par d2\\cell\\cell\\row"
        "\\pard after\\par}";
    ASSERT_TRUE(LoadRTF(doc, rtf));
    EXPECT_EQ(DumpPart(doc), "P p0 t0 'before'\n"
                             "P p0 kind-60\n"
                             " table 2x3 width 0\n"
                             " cell 0,0 span 2x1 color 32768 width 67\n"
                             "  P p0 t0 'wide'\n"
                             " cell 0,2 span 1x2 color 536870911 width 67\n"
                             "  P p0 t0 'tall'\n"
                             " cell 1,0 span 1x1 color 536870911 width 100\n"
                             "  P p0 t0 'c'\n"
                             " cell 1,1 span 1x1 color 536870911 width 67\n"
                             "  P p0 t0 'd'\n"
                             "  P p0 t0 'd2'\n"
                             "P p0 t0 'after'\n");
}

// A cell without a width of its own is as wide as its edges (\\cellx) say,
// from the row's left (\\trleft) or the cell before; a width of its own
// (twips, percent) stands, and so does a cell that says it is laid out by
// its content (\\clftsWidth1, as this program writes such a cell).
TEST_F(RtfReader, ACellIsAsWideAsItsEdgesSay) {
    ASSERT_TRUE(LoadRTF(doc, "{\\rtf1\\trowd\\trleft-108\\trgaph108\\cellx1332\\cellx4212"
                             "\\clwWidth750\\clftsWidth3\\cellx5000\\clwWidth2500\\clftsWidth2\\cellx6000"
                             "\\clftsWidth1\\cellx7000"
                             "\\pard\\intbl a\\cell b\\cell c\\cell d\\cell e\\cell\\row}"));
    const TRVTableItem* table = doc.GetTable(0);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->ColCount(), 5);
    const int widths[] = {96, 192, 50, -50, 0};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(table->Cells(0, c)->BestWidth, widths[c]) << c;
}

// Footnotes beside the verse come as a row whose cells have no edges, in
// groups of their own.
TEST_F(RtfReader, ReadsARowWithoutCellEdges) {
    ASSERT_TRUE(LoadRTF(doc, "{\\rtf1 v\\par{\\trowd\\cellx\\cellx{{\\intbl verse\\cell}{\\intbl notes\\cell}}\\intbl\\row}}"));
    ASSERT_EQ(doc.ItemCount(), 2);
    const TRVTableItem* table = doc.GetTable(1);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->RowCount(), 1);
    EXPECT_EQ(table->ColCount(), 2);
    EXPECT_EQ(table->Cells(0, 1)->Data().GetItemText(0), QStringLiteral("notes"));
}

TEST_F(RtfReader, ReadsPicturesAndGivesMetafilesAPlaceholder) {
    const QByteArray png = RedPng(6, 4);
    const std::string rtf = "{\\rtf1 {\\pict\\pngblip\\picw6\\pich4\\picwgoal180\\pichgoal60 " + png.toHex().toStdString()
                            + "}{\\pict{\\*\\picprop x}\\wmetafile8\\picw2540\\pich1270\\picwgoal0 0100090000}}";
    ASSERT_TRUE(LoadRTF(doc, rtf));
    ASSERT_EQ(doc.ItemCount(), 2);
    const auto& pic = static_cast<const TRVPictureItem&>(doc.GetItem(0));
    EXPECT_EQ(pic.Data, png) << "its bytes, decoded by nothing";
    EXPECT_EQ(pic.NaturalSize(), QSize(6, 4)) << "its own size as written, until its first answer";
    EXPECT_EQ(pic.Width, 12); // 180 twips
    EXPECT_EQ(pic.Height, 0); // 60 twips is the natural height
    const auto& meta = static_cast<const TRVPictureItem&>(doc.GetItem(1));
    EXPECT_EQ(meta.Format, QStringLiteral("wmf"));
    EXPECT_EQ(meta.Width, 96); // 2540 hundredths of a millimetre
    EXPECT_EQ(meta.Height, 48);
}

// A picture's own bytes kept beside the PNG written for them (a GIF, BMP or
// ICO stored as RTF, which has no form for them) come in its place with
// their own size, also where no PNG was written; bytes that are no picture
// of the kind they say, or of no kind said, leave the PNG.
TEST_F(RtfReader, APicturesOwnBytesKeptBesideItsPngComeInItsPlace) {
    const std::string png = RedPng(6, 4).toHex().toStdString();
    const QByteArray gif("GIF89a\x06\0\x04\0\x80\0\0", 13);
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QImage(6, 4, QImage::Format_RGB32).save(&buffer, "BMP");
    }
    const std::string gifHex = gif.toHex().toStdString(), bmpHex = bmp.toHex().toStdString();
    const struct {
        const char* Name;
        std::string Pict;
        QByteArray Bytes; // empty: the PNG
        const char* Format;
        QSize Own; // invalid: not known
        QSize Set;
    } cases[] = {
        {"a GIF beside its PNG", "\\pngblip\\picw6\\pich4\\picwgoal180\\pichgoal60{\\*\\ovpictdata\\gifblip\\picw6\\pich4 "
                                     + gifHex + "}" + png,
         gif, "gif", {6, 4}, {12, 0}},
        {"a BMP without a PNG", "\\picwgoal90{\\*\\ovpictdata\\bmpblip " + bmpHex + "}", bmp, "bmp", {}, {6, 0}},
        {"bytes that are no GIF", "\\pngblip\\picw6\\pich4{\\*\\ovpictdata\\gifblip 0102}" + png, {}, "png", {6, 4}, {0, 0}},
        {"bytes of no kind said", "\\pngblip\\picw6\\pich4{\\*\\ovpictdata " + gifHex + "}" + png, {}, "png", {6, 4}, {0, 0}},
        {"another program's group", "\\pngblip\\picw6\\pich4{\\*\\blipuid " + gifHex + "}" + png, {}, "png", {6, 4}, {0, 0}},
        {"a group that is no destination", "\\pngblip\\picw6\\pich4{\\gifblip " + gifHex + "}" + png, {}, "png", {6, 4}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVDocument part(sheet);
        ASSERT_TRUE(LoadRTF(part, "{\\rtf1 {\\pict" + c.Pict + "}after}"));
        ASSERT_EQ(part.ItemCount(), 2) << DumpPart(part);
        const auto& picture = static_cast<const TRVPictureItem&>(part.GetItem(0));
        EXPECT_TRUE(picture.Data == (c.Bytes.isEmpty() ? RedPng(6, 4) : c.Bytes));
        EXPECT_EQ(picture.Format, QString::fromLatin1(c.Format));
        EXPECT_EQ(picture.NaturalSize(), c.Own);
        EXPECT_EQ(QSize(picture.Width, picture.Height), c.Set);
        EXPECT_EQ(part.GetItemText(1), QStringLiteral("after"));
    }
}

// A picture's goals (its scale too) read as written where they are within
// a picture's bounds (20000 pixels a side), a long one too; beyond, both
// sides are made smaller by one factor: the picture keeps its proportions.
TEST_F(RtfReader, APicturesGoalsKeepItsProportions) {
    const std::string png = RedPng(6, 4).toHex().toStdString();
    const struct {
        const char* Name;
        std::string Pict;
        QSize Set;
    } cases[] = {
        {"goals of 8000 x 500", "\\pngblip\\picw6\\pich4\\picwgoal120000\\pichgoal7500 " + png, {8000, 500}},
        {"goals of 30000 x 1500", "\\pngblip\\picw6\\pich4\\picwgoal450000\\pichgoal22500 " + png,
         {20000, 1000}},
        {"goals of 6000 x 200 at five times",
         "\\pngblip\\picw6\\pich4\\picwgoal90000\\pichgoal3000\\picscalex500\\picscaley500 " + png,
         {20000, 667}},
        {"a width goal of 30000 beside an own height of 50",
         "\\pngblip\\picw100\\pich50\\picwgoal450000 " + png, {20000, 33}},
        {"a metafile of 37795 x 377 pixels of its own", "\\wmetafile8\\picw1000000\\pich10000 0100090000",
         {20000, 199}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVDocument part(sheet);
        ASSERT_TRUE(LoadRTF(part, "{\\rtf1 {\\pict" + c.Pict + "}}"));
        ASSERT_EQ(part.ItemCount(), 1);
        const auto& picture = static_cast<const TRVPictureItem&>(part.GetItem(0));
        EXPECT_EQ(QSize(picture.Width, picture.Height), c.Set);
    }
}

// A picture's bytes however its hex digits come: across lines (a byte's two
// digits too), in either case, around groups and control words that are no
// data, with other characters among them, and a last lone digit left out.
TEST_F(RtfReader, PictureBytesFromTheirHexDigitsAsTheyCome) {
    const struct {
        const char* Hex;
        QByteArray Bytes;
    } cases[] = {
        {"0100\r\n0900", QByteArray::fromHex("01000900")},
        {"010\r\n0ab", QByteArray::fromHex("0100ab")},
        {"AbCd", QByteArray::fromHex("abcd")},
        {"0102{\\*\\blipuid 1234}0304", QByteArray::fromHex("01020304")},
        {"01\\bliptag5 0203", QByteArray::fromHex("010203")},
        {"01 zz 02", QByteArray::fromHex("0102")},
        {"010", QByteArray::fromHex("01")},
        {"01\\bin2 xy02", QByteArray::fromHex("01") + "xy" + QByteArray::fromHex("02")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Hex);
        doc.Clear();
        ASSERT_TRUE(
            LoadRTF(doc, std::string("{\\rtf1 {\\pict\\wmetafile8 ") + c.Hex + "}{\\pict\\wmetafile8 02}}"));
        ASSERT_EQ(doc.ItemCount(), 2);
        EXPECT_EQ(static_cast<const TRVPictureItem&>(doc.GetItem(0)).Data.toHex(), c.Bytes.toHex());
        EXPECT_EQ(static_cast<const TRVPictureItem&>(doc.GetItem(1)).Data.toHex(), QByteArray("02"))
            << "the next picture starts afresh";
    }
}

TEST_F(RtfReader, SkipsUnknownDestinationsEmbeddedObjectsAndTheDocumentInfo) {
    const std::string rtf = "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\*\\unknown hidden {nested}}"
                            "a{\\object\\objemb{\\*\\objdata 0102}{\\result{\\pict\\pngblip 00}}}b"
                            "{\\*\\bkmkstart mark}{\\*\\bkmkend mark}c\\bin2 {}d}";
    ASSERT_TRUE(LoadRTF(doc, rtf));
    EXPECT_EQ(DumpPart(doc), "P p0 t0 'ab'\nC p0 t0 'cd' cp=mark/\n");
}

// Each note is an item where its mark stands, in the mark's style; its
// own text loses its marks and the blank after the one it begins with. Footnotes
// and endnotes are counted apart, in the numbering the document gives,
// else the reader's, else decimal and lower Roman.
TEST_F(RtfReader, ReadsFootnotesAndEndnotesAsNotesWhereTheirMarksStand) {
    const std::string notes =
        "A{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} one}"
        " B{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} two\\par more}"
        " C{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} three}"
        " D{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} four{\\super\\chftn}}.\\par}";
    const struct {
        const char* name;
        std::string head;
        std::optional<TRVSeqType> endnotes;
        const char* marks;
    } cases[] = {
        {"defaults", "{\\rtf1 ", std::nullopt, "1 i ii 2"},
        {"the document's numbering", "{\\rtf1\\aftnnauc\\ftnnrlc ", std::nullopt, "i A B ii"},
        {"the reader's numbering of endnotes", "{\\rtf1\\aftnnauc ", TRVSeqType::Decimal, "1 1 2 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRVStyle own;
        TRVDocument part(own);
        TRVRtfReader reader;
        if (c.endnotes)
            reader.SetEndnoteNumbering(*c.endnotes);
        ASSERT_TRUE(reader.Read(part, c.head + notes));
        std::string marks, kinds, contents;
        for (const TRVNoteNumber& n : NumberNotes(part)) {
            marks += (marks.empty() ? "" : " ") + WideToUTF8(n.Mark());
            kinds += n.Note->Kind == TRVNoteKind::Footnote ? "F" : "E";
            contents += WideToUTF8(SaveText(n.Note->Document())) + "|";
            EXPECT_EQ(own.TextStyle(n.Note->TextStyleNo).SubSuperScriptType,
                      TRVSubSuperScriptType::Superscript);
        }
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(kinds, "FEEF");
        EXPECT_EQ(contents, "one|two\r\nmore|three|four|");
        // The text holds the notes, in one paragraph.
        std::string text;
        for (int i = 0; i < part.ItemCount(); ++i) {
            text += NoteOf(part.GetItem(i)) ? "*" : WideToUTF8(part.GetItemText(i));
            EXPECT_EQ(part.IsParaStart(i), i == 0) << i;
        }
        EXPECT_EQ(text, "A* B* C* D*.");
    }
}

// A note inside a table cell stays in the cell; a note's own table words
// end its paragraphs; a note inside a note is left out. A note without its
// mark is raised in the text's style; a mark without its note shows the
// number of the note that follows. Damaged notes are read without a crash.
TEST_F(RtfReader, NotesInTablesWithoutMarksAndDamaged) {
    ASSERT_TRUE(LoadRTF(doc, "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a{\\footnote\\pard\\intbl "
                             "n1\\cell n2{\\footnote inner}\\row}b\\cell c\\cell\\row\\pard after\\par}"));
    EXPECT_EQ(DumpPart(doc), "P p0 kind-60\n"
                             " table 1x2 width 0\n"
                             " cell 0,0 span 1x1 color 536870911 width 67\n"
                             "  P p0 t0 'a'\n"
                             "  C p0 kind-203\n"
                             "   note t1 numbering 0\n"
                             "    P p0 t0 'n1'\n"
                             "    P p0 t0 'n2'\n"
                             "  C p0 t0 'b'\n"
                             " cell 0,1 span 1x1 color 536870911 width 67\n"
                             "  P p0 t0 'c'\n"
                             "P p0 t0 'after'\n");
    EXPECT_EQ(sheet.TextStyle(1).SubSuperScriptType, TRVSubSuperScriptType::Superscript);
    EXPECT_EQ(sheet.TextStyle(1).SizeDouble, sheet.TextStyle(0).SizeDouble);

    // The non-character the marks are made with is read as the replacement
    // character.
    TRVDocument cells(sheet);
    ASSERT_TRUE(LoadRTF(cells, "{\\rtf1\\trowd\\cellx1000\\pard\\intbl a{\\chftn}{\\footnote n}"
                               "\\u65534?0\\u65534?\\cell\\row}"));
    const TRVTableItem* table = cells.GetTable(0);
    ASSERT_TRUE(table);
    const TRVDocument& cell = table->Cells(0, 0)->Data();
    QString cellText;
    for (int i = 0; i < cell.ItemCount(); ++i)
        cellText += NoteOf(cell.GetItem(i)) ? QStringLiteral("*") : cell.GetItemText(i);
    EXPECT_EQ(cellText, QStringLiteral(u"a*\uFFFD0\uFFFD"));

    TRVDocument apart(sheet);
    ASSERT_TRUE(LoadRTF(apart, "{\\rtf1 x{\\super\\chftn} y{\\footnote n} z{\\super\\chftn}\\par}"));
    ASSERT_EQ(apart.ItemCount(), 6);
    EXPECT_EQ(apart.GetItemText(1), QStringLiteral("1")) << "the mark of the note that follows";
    EXPECT_TRUE(NoteOf(apart.GetItem(3)));
    EXPECT_EQ(apart.GetItemText(5), QStringLiteral("2")) << "no note follows: the next number";

    for (const std::string rtf :
         {"{\\rtf1 a{\\footnote\\ftnalt note", "{\\rtf1 a{\\super\\chftn}", "{\\rtf1 {\\footnote}}",
          "{\\footnote x}", "{\\rtf1{\\pntext{\\footnote lost}}\\pard{\\*\\pn\\pnlvlblt}x\\par}"}) {
        TRVDocument part(sheet);
        LoadRTF(part, rtf);
        part.Normalize();
        EXPECT_GE(part.ItemCount(), 0);
    }
}

TEST(RVSeqText, Numberings) {
    const struct {
        TRVSeqType type;
        int n;
        const char* text;
    } cases[] = {{TRVSeqType::Decimal, 12, "12"},           {TRVSeqType::LowerAlpha, 1, "a"},
                 {TRVSeqType::LowerAlpha, 28, "bb"},        {TRVSeqType::UpperAlpha, 26, "Z"},
                 {TRVSeqType::LowerAlpha, 261, "261"},      {TRVSeqType::LowerRoman, 4, "iv"},
                 {TRVSeqType::LowerRoman, 1994, "mcmxciv"}, {TRVSeqType::UpperRoman, 9, "IX"},
                 {TRVSeqType::UpperRoman, 4000, "4000"},    {TRVSeqType::LowerRoman, 0, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(RVSeqText(c.type, c.n), QString::fromLatin1(c.text)) << c.n;
}

TEST_F(RtfReader, ReusesEqualStylesAndAddsOnlyMissingOnes) {
    TRVParaStyle bordered;
    bordered.Border.Style = TRVBorderStyle::Single;
    sheet.ParaStyles()[0] = bordered; // cannot match an imported paragraph
    sheet.TextStyles()[0].Style = fsBold;
    const int plainIndex = sheet.AddTextStyle(TRVTextStyle());
    ASSERT_TRUE(LoadRTF(doc, "{\\rtf1 one\\par two\\par}"));
    EXPECT_EQ(doc.GetItemStyle(0), plainIndex);
    EXPECT_EQ(sheet.TextStyleCount(), 2);
    EXPECT_EQ(sheet.ParaStyleCount(), 2);
    EXPECT_EQ(doc.GetItemPara(0), 1);
    EXPECT_FALSE(sheet.ParaStyle(1).Standard);
}

TEST_F(RtfReader, AppendsToATableCellAfterItsItems) {
    TRVTableItem table(1, 1, sheet);
    TRVDocument& cell = table.Cells(0, 0)->Data();
    ASSERT_TRUE(LoadRTF(cell, "{\\rtf1 x}"));
    EXPECT_EQ(DumpPart(cell), "P p0 t0 ''\nP p0 t0 'x'\n");
}

TEST_F(RtfReader, DataThatIsNotRtfAddsNothing) {
    EXPECT_FALSE(LoadRTF(doc, "plain text"));
    EXPECT_FALSE(LoadRTF(doc, ""));
    EXPECT_TRUE(doc.IsEmpty());
}

// Damaged data reads what it can: truncated anywhere, braces nested far
// beyond any document, numbers beyond every range.
TEST_F(RtfReader, DamagedRtfNeverCrashes) {
    const std::string good = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}}{\\colortbl;\\red1\\green2\\blue3;}"
                             "\\pard\\li100 a\\b b{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt c}}\\line d\\tab"
                             "{\\*\\bkmkstart m}\\par\\trowd\\cellx100\\cellx200\\intbl e\\cell f\\cell\\row"
                             "{\\pict\\pngblip 89504e47}\\par}";
    for (size_t cut = 0; cut < good.size(); ++cut) {
        TRVDocument part(sheet);
        LoadRTF(part, good.substr(0, cut));
        part.Normalize();
    }
    TRVDocument part(sheet);
    EXPECT_FALSE(LoadRTF(part, good.substr(0, good.size() - 1)));
    EXPECT_EQ(part.GetItemText(0), QStringLiteral("a"));

    const std::string deep = "{\\rtf1 " + std::string(200000, '{') + "deep" + std::string(10, '}');
    TRVDocument deepPart(sheet);
    EXPECT_FALSE(LoadRTF(deepPart, deep));
    EXPECT_EQ(deepPart.GetItemText(0), QStringLiteral("deep"));

    const std::string huge = "{\\rtf1\\fs99999999999999999999\\li-99999999999\\uc2147483647 a\\u99999999999?"
                             "\\trowd\\cellx99999999999999\\cellx-5\\intbl b\\cell\\row"
                             "{\\pict\\pngblip\\picwgoal999999999\\bin999999999 00}\\f2147483647 c"
                             "\\'zz\\'\\trowd" + std::string(50000, 'x') + "}";
    TRVDocument hugePart(sheet);
    LoadRTF(hugePart, huge);
    SUCCEED();
}

// A table grid never grows beyond what the data can justify.
TEST_F(RtfReader, ATableOfManyRowsAndOneWideRowStaysSmall) {
    std::string rtf = "{\\rtf1\\trowd";
    for (int i = 1; i <= 3000; ++i)
        rtf += "\\cellx" + std::to_string(i);
    rtf += "\\intbl";
    for (int i = 0; i < 3000; ++i)
        rtf += "\\cell";
    rtf += "\\row";
    for (int i = 0; i < 2000; ++i)
        rtf += "\\trowd\\cellx1\\intbl x\\cell\\row";
    rtf += "}";
    ASSERT_TRUE(LoadRTF(doc, rtf));
    const TRVTableItem* table = doc.GetTable(0);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->RowCount(), 2001);
    EXPECT_LE((long long)table->RowCount() * table->ColCount(), 1LL << 20);
}

// Data that makes a reader copy or multiply what it has read: the memory a
// read takes stays in proportion to the data.
TEST_F(RtfReader, MemoryStaysInProportionToTheData) {
    const auto repeat = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    std::string wideRow = "\\trowd";
    for (int i = 1; i <= 4000; ++i)
        wideRow += "\\cellx" + std::to_string(i);
    // Rows with edges of their own make a grid of rows x rows places.
    std::string squareTable;
    for (int i = 1; i <= 1100; ++i)
        squareTable += "\\trowd\\cellx" + std::to_string(i) + "\\intbl x\\cell\\row";
    squareTable += "\\pard x\\par";

    const struct Case {
        const char* name;
        std::string rtf;
    } cases[] = {
        {"tab stops that pile up", "{\\rtf1" + repeat("\\tx15 a\\par", 2000) + "}"},
        {"one wide row definition for many rows", "{\\rtf1" + wideRow + repeat("\\intbl x\\cell\\row", 1000) + "}"},
        {"many tables at the size limit", "{\\rtf1" + repeat(squareTable, 20) + "}"},
        {"list tables that pile up",
         "{\\rtf1{\\*\\listtable" + repeat("{\\list\\listlevel\\levelnfc23\\listid7}", 5000)
             + "}{\\*\\listoverridetable" + repeat("{\\listoverride\\listid7\\ls3}", 5000) + "}"
             + repeat("{\\listtext x}\\ls3 a\\par", 2000) + "}"},
    };
    for (const Case& c : cases) {
        TRVStyle ownSheet;
        TRVDocument part(ownSheet);
        const size_t peak = AllocationMeter::PeakDuring([&] { LoadRTF(part, c.rtf); });
        EXPECT_LE(peak, 64 * c.rtf.size() + (1 << 20)) << c.name << ": " << peak << " bytes for " << c.rtf.size();
        EXPECT_FALSE(part.IsEmpty()) << c.name;
    }
}

} // namespace
