// A picture's bytes in the forms the writers carry them (RTF's hex lines,
// HTML's base64, the native format's escaped base64), put into the text
// when it is finished: each form as the whole picture's conversion made
// it, at every length around a line's and a slice's end, and every picture
// of a document (among text that is not ASCII, in a cell, in a note) back
// whole and in its place through each writer and its reader.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVHtmlWriter.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVPictureText.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace {

using RVPictureText::TForm;

// Bytes that do not repeat, of the length.
QByteArray Noise(qsizetype length, quint32 seed) {
    QByteArray bytes(length, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(state);
    }
    return bytes;
}

// A PNG's signature and header, then noise: taken as a PNG, never decoded.
QByteArray PngOf(qsizetype length, quint32 seed) {
    QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x20\0\0\0\x10\x08\x06\0\0\0\0\0\0\0", 33);
    return png + Noise(std::max<qsizetype>(0, length - png.size()), seed);
}

// The forms as the whole picture's conversion made them.
std::string Whole(const QByteArray& bytes, TForm form) {
    if (form == TForm::HexLines) {
        const QByteArray hex = bytes.toHex();
        std::string out;
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128).toStdString() + "\r\n";
        return out;
    }
    QByteArray base64 = bytes.toBase64();
    if (form == TForm::Base64Escaped)
        base64.replace("=", "%3D");
    return base64.toStdString();
}

TEST(PictureForms, EachFormIsTheWholeConversion) {
    constexpr int slice = 3 * 16384;
    for (const int length : {0, 1, 2, 3, 4, 5, 63, 64, 65, 127, 128, 129, 191, 192, 193, 1000, //
                                   slice - 1, slice, slice + 1, slice + 2, 2 * slice + 64})
        for (const TForm form : {TForm::HexLines, TForm::Base64, TForm::Base64Escaped}) {
            SCOPED_TRACE(std::to_string(length) + " bytes in form " + std::to_string(int(form)));
            const QByteArray bytes = Noise(length, quint32(length));
            std::string out = "before ";
            RVPictureText::AppendForm(out, bytes, form);
            EXPECT_EQ(out, "before " + Whole(bytes, form));
            EXPECT_EQ(RVPictureText::FormSize(size_t(length), form), out.size() - 7);
        }
}

TEST(PictureForms, PicturesComeIntoTheirPlaces) {
    RVPictureText::TPictures pictures;
    const QByteArray a = Noise(70, 1), b = Noise(5, 2);
    pictures.Add(2, a, TForm::HexLines);
    pictures.Add(2, b, TForm::Base64);
    pictures.Add(5, a, TForm::Base64Escaped);
    EXPECT_EQ(pictures.Finish("ab|cd|"), "ab" + Whole(a, TForm::HexLines) + Whole(b, TForm::Base64) + "|cd" +
                                             Whole(a, TForm::Base64Escaped) + "|");
    // In a UTF-16 text, places counted in its characters: after Greek and a
    // character beyond the first plane.
    RVPictureText::TPictures inText;
    const QString text = QStringLiteral("\u1F10\u03BD \U0001F54A|end");
    inText.Add(size_t(text.indexOf(u'|')), b, TForm::Base64);
    EXPECT_EQ(inText.FinishUtf8(text),
              QStringLiteral("\u1F10\u03BD \U0001F54A").toStdString() + Whole(b, TForm::Base64) + "|end");
}

// A document of pictures of several lengths: after Greek text, in a table's
// cell, in a footnote, and text after them.
class PictureFormsDocument : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i)
            Bytes.push_back(PngOf(qsizetype(33 + i * 24577), quint32(i + 7)));
        doc.AddNL(QStringLiteral("\u1F10\u03BD \u1F00\u03C1\u03C7\u1FC7 \U0001F54A"), 0, 0);
        doc.AddItem({}, Picture(Bytes[0]));
        doc.AddItem({}, Picture(Bytes[1]));
        auto table = std::make_unique<TRVTableItem>(1, 1, sheet);
        TRVDocument& cell = table->Cells(0, 0)->Data();
        cell.Clear();
        cell.AddItem({}, Picture(Bytes[2]));
        doc.AddItem({}, std::move(table));
        doc.AddNL(QStringLiteral("\u00C0 la fin"), 0, 0);
        auto note = std::make_unique<TRVNoteItem>(TRVNoteKind::Footnote, 0, sheet);
        note->Document().AddNL(QStringLiteral("see"), 0, 0);
        note->Document().AddItem({}, Picture(Bytes[3]));
        note->Start = TRVItemStart::Continue;
        doc.AddItem({}, std::move(note));
    }

    std::unique_ptr<TRVPictureItem> Picture(const QByteArray& bytes) const {
        auto picture = std::make_unique<TRVPictureItem>();
        picture->Data = bytes;
        picture->Format = QStringLiteral("png");
        picture->Natural = QSize(32, 16);
        picture->Start = TRVItemStart::Continue;
        return picture;
    }

    // The bytes of every picture of the part, cells and notes too, in order.
    static void Collect(const TRVDocument& part, std::vector<QByteArray>& out) {
        for (int i = 0; i < part.ItemCount(); ++i) {
            const TRVItem& item = part.GetItem(i);
            if (const auto* picture = dynamic_cast<const TRVPictureItem*>(&item))
                out.push_back(picture->Data);
            else if (const auto* table = dynamic_cast<const TRVTableItem*>(&item))
                Collect(table->Cells(0, 0)->Data(), out);
            else if (const TRVNoteItem* note = NoteOf(item))
                Collect(note->Document(), out);
        }
    }

    TRVStyle sheet;
    TRVDocument doc{sheet};
    std::vector<QByteArray> Bytes;
};

TEST_F(PictureFormsDocument, EveryPictureComesBackThroughEachWriter) {
    const struct {
        const char* Name;
        std::function<std::string(const TRVDocument&)> Write;
        std::function<bool(TRVDocument&, const std::string&)> Read;
    } roads[] = {
        {"RTF", [](const TRVDocument& d) { return SaveRTF(d); },
         [](TRVDocument& d, const std::string& s) { return LoadRTF(d, s); }},
        {"native format", [](const TRVDocument& d) { return SaveRVF(d); },
         [](TRVDocument& d, const std::string& s) { return LoadRVF(d, s); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Name);
        const std::string written = road.Write(doc);
        TRVStyle backSheet;
        TRVDocument back(backSheet);
        ASSERT_TRUE(road.Read(back, written));
        std::vector<QByteArray> read;
        Collect(back, read);
        EXPECT_EQ(read, Bytes);
        EXPECT_EQ(back.GetItemText(0), doc.GetItemText(0));
        EXPECT_EQ(road.Write(back), written) << "written again the same";
    }
    // HTML: UTF-8 text with each picture's data address in its place.
    const QString html = QString::fromStdString(SaveHTML(doc));
    EXPECT_TRUE(html.contains(
        QStringLiteral("\u1F10\u03BD \u1F00\u03C1\u03C7\u1FC7 \U0001F54A</span><img src=\"data:image/png;base64,iVBORw0KGgo")))
        << html.toStdString().substr(0, 600);
    EXPECT_TRUE(html.contains(QStringLiteral("\u00C0 la fin")));
    static const QRegularExpression img(QStringLiteral(R"re(<img src="data:image/png;base64,([^"]*)" width=)re"));
    std::vector<QByteArray> read;
    for (auto it = img.globalMatch(html); it.hasNext();)
        read.push_back(QByteArray::fromBase64(it.next().captured(1).toLatin1()));
    EXPECT_EQ(read, Bytes);
}

// A picture's value in the native format read back as the whole value's
// unescaping and decoding reads it, also where another writer wrote it
// otherwise ("=" as it is, other bytes escaped, no padding); refused where
// that refuses it, a broken byte past the first slice read too.
TEST(PictureForms, TheNativeValueReadsAsItsWholeDecoding) {
    const QByteArray bytes = PngOf(100000, 3); // 100000 % 3 == 1: two "=" of padding
    const QByteArray base64 = bytes.toBase64();
    QByteArray unpadded = base64;
    unpadded.chop(2);
    QByteArray broken = base64;
    broken[70000] = '*';
    QByteArray escapedElsewhere = base64;
    escapedElsewhere.replace(0, 1, "%69"); // "i" escaped
    const struct {
        const char* Name;
        QByteArray Value;
        bool Read;
    } cases[] = {
        {"as written", QByteArray(base64).replace("=", "%3D"), true},
        {"its padding as it is", base64, true},
        {"escaped elsewhere too", escapedElsewhere.replace("=", "%3D"), true},
        {"without padding", unpadded, bool(QByteArray::fromBase64Encoding(unpadded,
                                                                          QByteArray::AbortOnBase64DecodingErrors))},
        {"a byte no base64 has past the first slice", broken.replace("=", "%3D"), false},
        {"a broken escape", QByteArray(base64).replace("==", "%3"), false},
        {"padding too long", QByteArray(base64).replace("=", "%3D") + "%3D", false},
    };
    TRVStyle sheet;
    TRVDocument doc(sheet);
    auto picture = std::make_unique<TRVPictureItem>();
    picture->Data = bytes;
    picture->Format = QStringLiteral("png");
    doc.AddItem({}, std::move(picture));
    const std::string written = SaveRVF(doc);
    const size_t at = written.find(" data=") + 6;
    const size_t end = written.find_first_of(" \r", at);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text = written.substr(0, at) + c.Value.toStdString() + written.substr(end);
        TRVStyle backSheet;
        TRVDocument back(backSheet);
        ASSERT_EQ(LoadRVF(back, text), c.Read);
        if (c.Read) {
            EXPECT_EQ(static_cast<const TRVPictureItem&>(back.GetItem(0)).Data, bytes);
        }
    }
}

} // namespace
