#include "DocDump.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVTextWriter.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A sheet and a document with a 2x2 table whose cells hold checkpoints,
// links with tags, a merged-free grid with colours and widths, a nested
// table, and paragraphs with several styles around it.
class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        TRVRtfReader::SetDefaultFontSize(20);
        TRVTextStyle bold;
        bold.StyleName = QStringLiteral("bold red");
        bold.Style = fsBold;
        bold.Color = RGB(200, 0, 0);
        bold.FontName = QStringLiteral("Gentium \u0391 Plus");
        bold.Charset = 161;
        sheet.AddTextStyle(bold); // 1
        TRVTextStyle link;
        link.StyleName = QStringLiteral("link");
        link.Jump = true;
        link.Color = RGB(0, 0, 255);
        link.Style = fsUnderline;
        link.UnderlineType = TRVUnderlineType::Double;
        sheet.AddTextStyle(link); // 2
        TRVTextStyle small;
        small.SizeDouble = 16;
        small.SubSuperScriptType = TRVSubSuperScriptType::Superscript;
        small.BackColor = RGB(255, 255, 0);
        small.BiDiMode = TRVBiDiMode::RightToLeft;
        sheet.AddTextStyle(small); // 3
        TRVParaStyle centred;
        centred.StyleName = QStringLiteral("centred");
        centred.Alignment = TRVAlignment::Center;
        centred.LeftIndent = 20;
        centred.FirstIndent = -10;
        centred.SpaceBefore = 8;
        centred.LineSpacing = 133;
        centred.Tabs.push_back({96, TRVTabAlign::Right, QStringLiteral(".")});
        sheet.AddParaStyle(centred); // 1
        TRVParaStyle boxed;
        boxed.Border.Style = TRVBorderStyle::Single;
        boxed.Border.Color = RGB(10, 20, 30);
        boxed.Border.VisibleBorders = rvbTop | rvbBottom;
        boxed.Border.Width = 2;
        boxed.Border.BorderOffsets = {3, 3, 3, 3};
        boxed.Background.Color = RGB(240, 240, 240);
        boxed.BiDiMode = TRVBiDiMode::RightToLeft;
        sheet.AddParaStyle(boxed); // 2

        doc.AddNamedCheckpoint(QStringLiteral("_HEADER_SECTION_"));
        doc.AddNL(QStringLiteral("Intro \u00E9\u03B1\u05D0 {braces} \\ "), 0, 1);
        doc.Add(QStringLiteral("John 3:16"), 2, "ov://bible.*?id=43.3.16|_IGNORE_|verse:43.3.16");
        doc.Add(QStringLiteral("1"), 3);
        doc.AddTab(1, -1);
        doc.Add(QStringLiteral("after tab"), 1);

        auto table = std::make_unique<TRVTableItem>(2, 2, sheet);
        table->BestWidth = -100;
        table->CellPadding = 3;
        table->Checkpoint = TRVCheckpoint{QStringLiteral("table_cp"), {}, false};
        TRVDocument& a = table->Cells(0, 0)->Data();
        a.Clear();
        a.AddNamedCheckpoint(QStringLiteral("_OV_VLIDX:1"));
        a.AddNL(QStringLiteral("cell a"), 1, 0);
        table->Cells(0, 0)->BestWidth = 35;
        table->Cells(0, 0)->Color = RGB(230, 230, 230);
        TRVDocument& b = table->Cells(0, 1)->Data();
        b.Clear();
        b.AddNL(QStringLiteral("see "), 0, 2);
        b.Add(QStringLiteral("Gen 1:1"), 2, "ov://bible.*?id=1.1.1");
        b.AddNamedCheckpoint(QStringLiteral("_OV_VLIDX:-1"));
        TRVDocument& c = table->Cells(1, 0)->Data();
        c.Clear();
        c.AddNL(QStringLiteral("line one"), 0, 0);
        auto second = std::make_unique<TRVTextItem>(QStringLiteral("line two"), 0);
        second->Start = TRVItemStart::NewLine;
        c.AddItem({}, std::move(second));
        c.AddNL(QStringLiteral("next paragraph"), 1, 1);
        TRVDocument& d = table->Cells(1, 1)->Data();
        auto inner = std::make_unique<TRVTableItem>(1, 2, sheet);
        inner->Cells(0, 1)->Data().SetItemText(0, QStringLiteral("nested"));
        d.AddItem({}, std::move(inner));
        d.AddNL(QStringLiteral("below nested"), 0, 0);
        doc.AddItem(QStringLiteral("bible_view_table"), std::move(table));

        doc.AddNL(QStringLiteral("closing"), 0, 0);
        doc.AddNamedCheckpoint(QStringLiteral("_FOOTER_SECTION_"));
    }
    void TearDown() override { TRVRtfReader::SetDefaultFontSize(24); }

    TRVStyle sheet;
    TRVDocument doc{sheet};
};

TEST_F(RoundTrip, ThroughRtfTheDocumentComesBackUnchanged) {
    const std::string rtf = SaveRTF(doc);
    TRVDocument back(sheet);
    ASSERT_TRUE(LoadRTF(back, rtf)) << rtf;
    // RTF has no item names; the table's name is the only one here.
    doc.SetItemName(5, {});
    EXPECT_EQ(DumpPart(back), DumpPart(doc)) << rtf;
    EXPECT_EQ(sheet.TextStyleCount(), 4);
    EXPECT_EQ(sheet.ParaStyleCount(), 3);
}

// A web link's target stays the address it is, so that a word processor
// follows it; what would break the field or change in reading is %hh.
TEST_F(RoundTrip, LinkTargetsStayReadableAndComeBackWhole) {
    const std::string target = "http://example.org/a b?x=1+2&y=%20\"q\"{}\\\xC3\xA9#top";
    TRVDocument links(sheet);
    links.AddNL(QStringLiteral("site"), 2, 0, target);
    const std::string rtf = SaveRTF(links);
    EXPECT_NE(rtf.find("HYPERLINK \"http://example.org/a%20b?x=1%2B2&y=%2520%22q%22%7B%7D%5C%C3%A9#top\""),
              std::string::npos)
        << rtf;
    TRVDocument back(sheet);
    ASSERT_TRUE(LoadRTF(back, rtf));
    EXPECT_EQ(back.GetItemTag(0), target);
}

TEST_F(RoundTrip, PicturesKeepTheirSizeThroughRtf) {
    TRVDocument pictures(sheet);
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    pictures.AddPicture({}, image, 0);
    pictures.AddPicture({}, image, -1);
    static_cast<TRVPictureItem&>(pictures.GetItem(1)).Width = 40;
    TRVDocument back(sheet);
    ASSERT_TRUE(LoadRTF(back, SaveRTF(pictures)));
    EXPECT_EQ(DumpPart(back), DumpPart(pictures));
    // Read back as bytes, decoded by nothing (here by the test itself).
    const auto& read = static_cast<const TRVPictureItem&>(back.GetItem(0));
    EXPECT_EQ(read.Format, QStringLiteral("png"));
    EXPECT_EQ(QImage::fromData(read.Data).pixelColor(2, 1), QColor(Qt::green));
}

// What the user gave a bookmark (its subject, in its checkpoint's tag) and
// a picture (whether a view may fit it, in its tag) comes back through RTF,
// which a module's topics are stored as: a checkpoint on an item, a table's
// and one at the end, a picture of the document and one in a cell. RTF had
// no place for them, and a topic converted to RTF lost them.
TEST_F(RoundTrip, BookmarkSubjectsAndPictureTagsComeBackThroughRtf) {
    TRVDocument tagged(sheet);
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    tagged.AddNamedCheckpoint(QStringLiteral("bkm1"), "subject=In the beginning, \xC3\xA9 {1}");
    tagged.AddNL(QStringLiteral("text"), 0, 0);
    tagged.AddPicture({}, image, -1, "autosize=1");
    auto table = std::make_unique<TRVTableItem>(1, 1, sheet);
    table->Checkpoint = TRVCheckpoint{QStringLiteral("bkm2"), "subject=the table", false};
    table->Cells(0, 0)->Data().Clear();
    table->Cells(0, 0)->Data().AddPicture({}, image, 0, "autosize");
    tagged.AddItem({}, std::move(table));
    tagged.AddNL(QStringLiteral("after"), 0, 0);
    tagged.AddNamedCheckpoint(QStringLiteral("bkm3"), "subject=");
    TRVDocument back(sheet);
    ASSERT_TRUE(LoadRTF(back, SaveRTF(tagged)));
    EXPECT_EQ(DumpPart(back), DumpPart(tagged));
}

TEST_F(RoundTrip, ThroughTheNativeFormatEverythingComesBack) {
    doc.SetCheckpointInfo(0, QStringLiteral("_HEADER_SECTION_"), "subject=x, y", true);
    doc.SetItemTag(0, "|verse:1.1.1|modid:kjv");
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    doc.AddPicture(QStringLiteral("start_reading_img"), image, 0, "autosize=1");
    auto& picture = static_cast<TRVPictureItem&>(doc.GetItem(doc.ItemCount() - 1));
    picture.Width = 30;
    doc.AddControl(QStringLiteral("frm"), nullptr, 0);
    doc.AddBreak(1);

    const std::string data = SaveRVF(doc);
    TRVDocument back(sheet);
    QString error;
    ASSERT_TRUE(LoadRVF(back, data, &error)) << error.toStdString();
    EXPECT_EQ(DumpPart(back), DumpPart(doc));
    EXPECT_EQ(SaveRVF(back), data);
    EXPECT_EQ(sheet.TextStyleCount(), 4);
    EXPECT_EQ(sheet.ParaStyleCount(), 3);
    EXPECT_EQ(QImage::fromData(static_cast<const TRVPictureItem&>(back.GetItem(back.ItemCount() - 3)).Data)
                  .pixelColor(0, 0),
              QColor(Qt::blue));
}

// A picture keeps its own size once an answer gave it, so that it opens at
// that size (not as a small square until it is drawn again); a picture whose
// size is not known is written as documents always had it, and such a
// document reads as before.
TEST(NativeFormat, APictureKeepsItsOwnSizeOnceKnown) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const struct {
        const char* Name;
        QSize Natural, Set;
        const char* Written; // the fields of the own size, empty: none
    } cases[] = {
        {"not known yet", QSize(), QSize(), ""},
        {"known", QSize(120, 80), QSize(), " natwidth=120 natheight=80 "},
        {"known, a size set", QSize(120, 80), QSize(60, 40), " natwidth=120 natheight=80 "},
        {"beyond what a document holds", QSize(RVLimits::MaxPictureSize + 1, 80), QSize(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVStyle sheet;
        TRVDocument doc(sheet);
        auto picture = std::make_unique<TRVPictureItem>();
        ASSERT_TRUE(picture->LoadFromData(png, QStringLiteral("png")));
        picture->Natural = c.Natural;
        picture->Width = std::max(0, c.Set.width());
        picture->Height = std::max(0, c.Set.height());
        doc.AddItem({}, std::move(picture));
        const std::string data = SaveRVF(doc);
        if (*c.Written)
            EXPECT_NE(data.find(c.Written), std::string::npos) << data;
        else
            EXPECT_EQ(data.find("nat"), std::string::npos) << data;

        TRVStyle backSheet;
        TRVDocument back(backSheet);
        QString error;
        ASSERT_TRUE(LoadRVF(back, data, &error)) << error.toStdString();
        const auto& read = static_cast<const TRVPictureItem&>(back.GetItem(0));
        EXPECT_EQ(read.Natural, *c.Written ? c.Natural : QSize());
        EXPECT_EQ(QSize(read.Width, read.Height), c.Set.isValid() ? c.Set : QSize(0, 0));
        EXPECT_EQ(read.Data, png);
        EXPECT_LE(read.Data.capacity(), read.Data.size() + 2) << "the room of the base64 text held";
        EXPECT_EQ(SaveRVF(back), data);
    }

    // What a document may not say of it is refused whole.
    TRVStyle sheet;
    TRVDocument source(sheet);
    auto picture = std::make_unique<TRVPictureItem>();
    ASSERT_TRUE(picture->LoadFromData(png, QStringLiteral("png")));
    picture->Natural = QSize(120, 80);
    source.AddItem({}, std::move(picture));
    const std::string good = SaveRVF(source);
    const auto with = [&good](const std::string& from, const std::string& to) {
        std::string data = good;
        data.replace(data.find(from), from.size(), to);
        return data;
    };
    for (const std::string& bad : {with(" natheight=80", ""), with("natwidth=120 ", ""),
                                   with("natwidth=120", "natwidth=0"), with("natheight=80", "natheight=-5"),
                                   with("natwidth=120", "natwidth=1000001"), with("natwidth=120", "natwidth=x")}) {
        TRVStyle target;
        TRVDocument doc(target);
        QString error;
        EXPECT_FALSE(LoadRVF(doc, bad, &error)) << bad;
        EXPECT_EQ(doc.ItemCount(), 0);
    }
}

// A document of no text at all, a table whose cell holds a picture alone
// (a page imported from HTML of nothing else), stores no text style, and
// comes back: its cells were made with an empty line of text style 0 the
// stored sheet does not have, and the document was refused as damaged.
TEST(NativeFormat, ACellOfAPictureAloneComesBack) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    TRVStyle sheet;
    TRVDocument doc(sheet);
    auto table = std::make_unique<TRVTableItem>(1, 1, sheet);
    TRVDocument& cell = table->Cells(0, 0)->Data();
    cell.Clear();
    auto picture = std::make_unique<TRVPictureItem>();
    ASSERT_TRUE(picture->LoadFromData(png, QStringLiteral("png")));
    cell.AddItem({}, std::move(picture));
    doc.AddItem({}, std::move(table));
    const std::string data = SaveRVF(doc);
    ASSERT_EQ(data.find("\ntext "), std::string::npos) << "no text style stored: " << data;

    TRVStyle backSheet;
    TRVDocument back(backSheet);
    QString error;
    ASSERT_TRUE(LoadRVF(back, data, &error)) << error.toStdString();
    ASSERT_EQ(back.ItemCount(), 1);
    const auto& read = dynamic_cast<const TRVTableItem&>(back.GetItem(0));
    const TRVDocument& readCell = read.Cells(0, 0)->Data();
    ASSERT_EQ(readCell.ItemCount(), 1);
    EXPECT_EQ(static_cast<const TRVPictureItem&>(readCell.GetItem(0)).Data, png);
    EXPECT_EQ(SaveRVF(back), data);
}

// The first line is what the store's content-type test looks for.
TEST_F(RoundTrip, TheNativeFirstLineHoldsThreeNumbers) {
    const std::string data = SaveRVF(doc);
    const QString firstLine = QString::fromStdString(data.substr(0, data.find('\r')));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("([0-9\\-]+\\s){2}[0-9\\-]")).match(firstLine).hasMatch());
    EXPECT_TRUE(IsRVFData(data));
}

TEST_F(RoundTrip, LoadingIntoAnotherSheetAppendsTheStylesItLacks) {
    const std::string data = SaveRVF(doc);
    TRVStyle other;
    TRVDocument back(other);
    ASSERT_TRUE(LoadRVF(back, data));
    // The stored styles: 4 text and 3 paragraph styles; only the first of
    // each equals a style of the other sheet by name and properties.
    EXPECT_EQ(other.TextStyleCount(), 4);
    EXPECT_EQ(other.ParaStyleCount(), 3);
    EXPECT_FALSE(other.TextStyle(3).Standard);
    const int linkStyle = back.GetItemStyle(1);
    EXPECT_TRUE(other.TextStyle(linkStyle).IsEqual(sheet.TextStyle(2)));
    EXPECT_EQ(other.TextStyle(linkStyle).StyleName, QStringLiteral("link"));
}

// A link style remembers the style it was made from: the native format
// keeps the number (in the numbers of the sheet it is loaded into, also when
// no item uses that style), and so does the removal of unused styles.
TEST(NativeFormat, TheStyleALinkWasMadeFromComesAlong) {
    TRVStyle sheet;
    TRVTextStyle unused;
    unused.Color = 0x123456;
    sheet.AddTextStyle(unused); // 1, unused and not standard below
    sheet.TextStyle(1).Standard = false;
    TRVTextStyle bold;
    bold.Style = fsBold;
    bold.Standard = false;
    const int boldNo = sheet.AddTextStyle(bold); // 2
    TRVTextStyle link = bold;
    link.Jump = true;
    link.NextStyleNo = boldNo;
    const int linkNo = sheet.AddTextStyle(link); // 3
    TRVDocument doc(sheet);
    doc.AddNL(QStringLiteral("see "), 0, 0);
    doc.Add(QStringLiteral("John 3:16"), linkNo, "ov://bible.*?id=43.3.16");

    TRVStyle other;
    other.AddTextStyle(unused);
    TRVDocument back(other);
    ASSERT_TRUE(LoadRVF(back, SaveRVF(doc)));
    const TRVTextStyle& loaded = std::as_const(other).TextStyle(back.GetItemStyle(1));
    ASSERT_GE(loaded.NextStyleNo, 0);
    EXPECT_TRUE(std::as_const(other).TextStyle(loaded.NextStyleNo).IsEqual(bold));

    doc.DeleteUnusedStyles(true, false, false);
    EXPECT_EQ(sheet.TextStyleCount(), 3); // the unused style went, the origin stays
    EXPECT_EQ(std::as_const(sheet).TextStyle(doc.GetItemStyle(1)).NextStyleNo, 1);
    EXPECT_EQ(std::as_const(sheet).TextStyle(1).Style, fsBold);
}

TEST_F(RoundTrip, ASelectionSavesThePartsOfItsEndItems) {
    // From "John 3:16" offset 6 (before "3:16") to the tab's start.
    const std::string data = SaveRVF(doc, 1, 6, 3, 0);
    TRVDocument back(sheet);
    ASSERT_TRUE(LoadRVF(back, data));
    EXPECT_EQ(DumpPart(back), "P p1 t2 '3:16' tag=ov://bible.*?id=43.3.16|_IGNORE_|verse:43.3.16\n"
                              "C p1 t3 '1'\n");
    EXPECT_EQ(SaveText(doc, 3, 1, 1, 6), QStringLiteral("3:161\t"));
    const std::string rtf = SaveRTF(doc, 1, 6, 1, 8);
    TRVDocument fromRtf(sheet);
    ASSERT_TRUE(LoadRTF(fromRtf, rtf));
    EXPECT_EQ(fromRtf.GetItemText(0), QStringLiteral("3:"));
}

// A range copied into a part over a copy of the sheet is what saving it in
// the native format and loading that would give, without the writing: its
// pictures (in the text, a cell, a note) share their bytes with the
// source's, and its tables and notes use the copy's sheet.
TEST_F(RoundTrip, ARangeCopiedAsTheNativeFormatWouldCopyItItsPicturesShared) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const auto picture = [&png] {
        auto item = std::make_unique<TRVPictureItem>();
        item->Data = QByteArray(png.constData(), png.size()); // bytes of its own
        item->Format = QStringLiteral("png");
        item->Width = 30;
        return item;
    };
    doc.AddItem({}, picture());
    doc.GetTable(5)->Cells(1, 0)->Data().AddItem({}, picture());
    auto note = std::make_unique<TRVNoteItem>(TRVNoteKind::Footnote, 3, sheet);
    note->Document().AddNL(QStringLiteral("a note's picture"), 0, 0);
    note->Document().AddItem({}, picture());
    doc.AddItem({}, std::move(note));
    doc.AddNL(QStringLiteral("last words"), 1, 0);
    doc.AddNamedCheckpoint(QStringLiteral("_END_"));
    const int last = doc.ItemCount() - 1;

    // The bytes of every picture, the cells' and notes' included, in order.
    const std::function<void(const TRVDocument&, std::vector<const char*>&)> bytes =
        [&bytes](const TRVDocument& part, std::vector<const char*>& into) {
            for (int i = 0; i < part.ItemCount(); ++i) {
                const TRVItem& item = part.GetItem(i);
                if (auto* pic = dynamic_cast<const TRVPictureItem*>(&item))
                    into.push_back(pic->Data.constData());
                else if (const TRVTableItem* table = part.GetTable(i))
                    table->ForEachCell([&](int, int, TRVTableCell& cell) { bytes(cell.Data(), into); });
                else if (const TRVNoteItem* n = NoteOf(item))
                    bytes(n->Document(), into);
            }
        };
    const struct {
        const char* Name;
        int StartItem, StartOffset, EndItem, EndOffset; // -1: the whole document
        int Pictures;
    } cases[] = {
        {"whole", -1, 0, 0, 0, 3},
        {"inside one text item", 1, 3, 1, 7, 0},
        {"from inside a text item to before the tab", 1, 6, 3, 0, 0},
        {"from inside the text before the table to the end", 4, 3, last, 11, 3},
        {"the table alone", 5, 0, 5, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool whole = c.StartItem < 0;
        const TRVItemRange range = whole ? TRVItemRange::Whole(doc)
                                         : TRVItemRange::Between(doc, c.StartItem, c.StartOffset, c.EndItem, c.EndOffset);
        TRVStyle copySheet = sheet;
        TRVDocument copy(copySheet);
        copy.AppendCopy(doc, range);
        TRVStyle savedSheet = sheet;
        TRVDocument saved(savedSheet);
        ASSERT_TRUE(LoadRVF(saved, whole ? SaveRVF(doc)
                                         : SaveRVF(doc, c.StartItem, c.StartOffset, c.EndItem, c.EndOffset)));
        EXPECT_EQ(SaveRVF(copy), SaveRVF(saved));
        EXPECT_EQ(DumpPart(copy), DumpPart(saved));

        std::vector<const char*> source, copied;
        bytes(doc, source);
        bytes(copy, copied);
        ASSERT_EQ(int(copied.size()), c.Pictures);
        for (const char* data : copied)
            EXPECT_NE(std::find(source.begin(), source.end(), data), source.end()) << "the bytes copied";
        for (int i = 0; i < copy.ItemCount(); ++i) {
            if (const TRVTableItem* table = copy.GetTable(i)) {
                table->ForEachCell([&](int, int, TRVTableCell& cell) { EXPECT_EQ(&cell.Data().Style(), &copySheet); });
            } else if (const TRVNoteItem* n = NoteOf(copy.GetItem(i))) {
                EXPECT_EQ(&n->Document().Style(), &copySheet);
            }
        }
    }
}

TEST_F(RoundTrip, TheTextWriterGivesParagraphsLinesTabsAndCells) {
    EXPECT_EQ(WideToUTF8(SaveText(doc)), "Intro \xC3\xA9\xCE\xB1\xD7\x90 {braces} \\ John 3:161\tafter tab\r\n"
                                         "cell a\r\n"
                                         "see Gen 1:1\r\n"
                                         "line one\r\nline two\r\nnext paragraph\r\n"
                                         "\r\n\r\nnested\r\nbelow nested\r\n"
                                         "closing");
    TRVDocument greek(sheet);
    greek.AddNL(QStringLiteral("\u03B1\u03B2 x"), 0, 0);
    EXPECT_EQ(SaveTextA(greek, 1253), "\xE1\xE2 x");
}

TEST(NativeFormat, RefusesOtherFormatsVersionsAndDamagedDataWithoutChangingAnything) {
    TRVStyle sheet;
    TRVDocument source(sheet);
    source.AddNL(QStringLiteral("kept"), 0, 0);
    auto table = std::make_unique<TRVTableItem>(1, 2, sheet);
    source.AddItem({}, std::move(table));
    const std::string good = SaveRVF(source);
    const size_t docLine = good.find("doc\r\n");
    ASSERT_NE(docLine, std::string::npos);

    // Each table alone is small beside the text after it; all of them
    // together are not.
    std::string manyTables;
    for (int i = 0; i < 100; ++i)
        manyTables += "item kind=table rows=1 cols=3000 para=0 start=p\r\n"
                      "cell row=0 col=0 colspan=3000\r\ndoc\r\nend\r\nendtable\r\n";
    manyTables += "item kind=text style=0 para=0 start=p text=" + std::string(20000, 'x') + "\r\n";

    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"another format", "-8 1 3\r\n0 0 0 0 1 0\r\n"},
        {"another version", "20306 2 0" + good.substr(good.find('\r'))},
        {"empty", ""},
        {"truncated", good.substr(0, good.size() - 8)},
        {"bad escape", good.substr(0, docLine) + "doc\r\nitem kind=text style=0 para=0 start=p text=%G1\r\nend\r\n"},
        {"style out of range", good.substr(0, docLine) + "doc\r\nitem kind=text style=7 para=0 start=p\r\nend\r\n"},
        {"unknown kind", good.substr(0, docLine) + "doc\r\nitem kind=widget para=0 start=p\r\nend\r\n"},
        {"unknown field", good.substr(0, docLine) + "doc\r\nitem kind=tab style=0 para=0 start=p class=TButton\r\nend\r\n"},
        {"unknown list kind", good.substr(0, docLine) + "para name=x list=7\r\n" + good.substr(docLine)},
        {"list level too deep", good.substr(0, docLine) + "para name=x list=2 listlevel=9\r\n" + good.substr(docLine)},
        {"huge table", good.substr(0, docLine)
                           + "doc\r\nitem kind=table rows=2000000000 cols=2000000000 para=0 start=p\r\n"},
        {"tables beyond what the data may hold together", good.substr(0, docLine) + "doc\r\n" + manyTables + "end\r\n"},
        {"overlapping cells", good.substr(0, docLine)
                                  + "doc\r\nitem kind=table rows=1 cols=2 para=0 start=p\r\n"
                                    "cell row=0 col=0 colspan=2\r\ndoc\r\nend\r\ncell row=0 col=1\r\ndoc\r\nend\r\n"
                                    "endtable\r\nend\r\n"},
        {"uncovered cell", good.substr(0, docLine)
                               + "doc\r\nitem kind=table rows=1 cols=2 para=0 start=p\r\n"
                                 "cell row=0 col=0\r\ndoc\r\nend\r\nendtable\r\nend\r\n"},
        {"bad picture", good.substr(0, docLine)
                            + "doc\r\nitem kind=picture format=png data=AAAA para=0 start=p\r\nend\r\n"},
        {"trailing data", good + "item\r\n"},
    };
    for (const Case& c : cases) {
        TRVStyle target;
        target.AddTextStyle(TRVTextStyle());
        TRVDocument doc(target);
        doc.AddNL(QStringLiteral("before"), 0, 0);
        QString error;
        EXPECT_FALSE(LoadRVF(doc, c.data, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(doc.ItemCount(), 1) << c.name;
        EXPECT_EQ(target.TextStyleCount(), 2) << c.name;
        EXPECT_EQ(target.ParaStyleCount(), 1) << c.name;
    }
    // Every cut of the good data is refused or read whole, never crashes.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        TRVStyle target;
        TRVDocument doc(target);
        LoadRVF(doc, good.substr(0, cut));
    }
}

} // namespace
