// The characters of the text records: 8-bit text in the code page of the
// font's character set, drawn as the same text given as Unicode is; the
// advances of a double-byte character's bytes added up; the Symbol and
// Wingdings fonts' codes as their characters; advances missing or short
// left out, the text drawn.

#include "platform/metafile/Metafile.h"
#include "tests/support/EmfBytes.h"

#include <gtest/gtest.h>

namespace TextRecordsTest {
namespace {

using namespace EmfBytes;
using MetafileBytes::WmfFont;
using MetafileBytes::WmfPicture;
using MetafileBytes::WmfRec;
using MetafileBytes::WmfRecWith;
using MetafileBytes::WmfText;

// Whole hundredths of a millimetre: the EMF's frame a unit a pixel exactly, as the WMF's.
constexpr int Width = 168, Height = 72;
const QPoint At(10, 10);

// An EMF font of 24 pixels in the character set.
QByteArray EmfFontOf(quint8 charset, const QString& face = QStringLiteral("DejaVu Sans")) {
    QByteArray font = Font(1, -24, face);
    font[8 + 4 + 23] = char(charset); // the LOGFONTW's lfCharSet
    return font + Select(1) + Record(SetBkMode, {1});
}

QByteArray WmfFontOf(quint8 charset, const QByteArray& face = "DejaVu Sans") {
    QByteArray font = WmfFont(-24, 0, 400, face);
    font[6 + 10 + 3] = char(charset); // after size, function and five words: lfCharSet
    return font + WmfRec(0x012D, {0}) + WmfRec(0x0102, {1});
}

// EXTTEXTOUTA of the bytes at the point, with the advances (none: offset 0).
QByteArray TextA(QPoint at, const QByteArray& bytes, const QList<int>& dx = {}) {
    const qint64 textOffset = 8 + 16 + 4 + 8 + 40;
    const qint64 dxOffset = dx.isEmpty() ? 0 : textOffset + ((bytes.size() + 3) & ~3);
    QByteArray fields = Values({0, 0, -1, -1, 1});
    fields += QByteArray(8, '\0');
    PutAll32(fields, {at.x(), at.y(), bytes.size(), textOffset, 0, 0, 0, -1, -1, dxOffset});
    fields += bytes;
    while ((fields.size() + 8) % 4)
        fields.append('\0');
    for (int d : dx)
        Put32(fields, d);
    return Record(83, fields);
}

// WMF EXTTEXTOUT at the point, without options, with the advances.
QByteArray WmfExtText(QPoint at, const QByteArray& bytes, const QList<int>& dx) {
    QByteArray tail = bytes;
    if (tail.size() % 2)
        tail.append('\0');
    for (int d : dx)
        MetafileBytes::Put16(tail, d);
    return WmfRecWith(0x0A32, {at.y(), at.x(), int(bytes.size()), 0}, tail);
}

QImage DrawEmf(const QByteArray& records) {
    return Metafile::Render(Picture(records, Width, Height));
}

QImage DrawWmf(const QByteArray& records) {
    return Metafile::Render(WmfPicture(records, Width, Height));
}

bool Inked(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// Each character set GDI reads in a code page: the bytes drawn as the text
// they stand for, in a WMF's TEXTOUT and an EMF's EXTTEXTOUTA alike.
TEST(TextRecords, BytesReadInTheFontsCodePage) {
    const struct {
        quint8 Charset;
        QByteArray Bytes;
        QString Text;
    } cases[] = {
        {0, "\x80\xe9", QStringLiteral(u"\u20ac\u00e9")},
        {1, "\x80\xe9", QStringLiteral(u"\u20ac\u00e9")},
        {77, "\x8e\xa5", QStringLiteral(u"\u00e9\u2022")},
        {128, "\x82\xa0\x93\xfa", QStringLiteral(u"\u3042\u65e5")},
        {129, "\xb0\xa1", QStringLiteral(u"\uac00")},
        {130, "\x88\x61", QStringLiteral(u"\uac00")},
        {134, "\xd6\xd0", QStringLiteral(u"\u4e2d")},
        {136, "\xa4\xa4", QStringLiteral(u"\u4e2d")},
        {161, "\xe1\xe2", QStringLiteral(u"\u03b1\u03b2")},
        {162, "\xf0\xfe", QStringLiteral(u"\u011f\u015f")},
        {163, "\xd5\xdd", QStringLiteral(u"\u01a0\u01af")},
        {177, "\xf9\xec", QStringLiteral(u"\u05e9\u05dc")},
        {178, "\xc7\xe1", QStringLiteral(u"\u0627\u0644")},
        {186, "\xe0\xfe", QStringLiteral(u"\u0105\u017e")},
        {204, "\xc0\xe1", QStringLiteral(u"\u0410\u0431")},
        {222, "\xa1\xa2", QStringLiteral(u"\u0e01\u0e02")},
        {238, "\x8a\xb9", QStringLiteral(u"\u0160\u0105")},
        {255, "\x82\x9b", QStringLiteral(u"\u00e9\u00a2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Charset));
        const QImage unicode = DrawEmf(EmfFontOf(c.Charset) + TextW(At, c.Text));
        ASSERT_TRUE(Inked(unicode));
        EXPECT_EQ(DrawEmf(EmfFontOf(c.Charset) + TextA(At, c.Bytes)), unicode) << "EMF";
        EXPECT_EQ(DrawWmf(WmfFontOf(c.Charset) + WmfText(At.x(), At.y(), c.Bytes)), unicode) << "WMF";
        if (c.Charset > 1) { // not the Western page's reading of them
            EXPECT_NE(DrawEmf(EmfFontOf(0) + TextA(At, c.Bytes)), unicode);
        }
    }
}

// A double-byte character moves by the sum of its bytes' advances; advances
// missing (offset 0) or fewer than the characters leave the font's own,
// the text drawn (not the picture refused).
TEST(TextRecords, AdvancesOfTheBytesOrTheFontsOwn) {
    const QByteArray japanese = EmfFontOf(128);
    const QByteArray twoA("\x82\xa0\x82\xa0");
    const QString twoW = QStringLiteral(u"\u3042\u3042");
    const QImage spaced = DrawEmf(japanese + TextW(At, twoW, {60, 60}));
    const QImage ownAdvances = DrawEmf(japanese + TextW(At, twoW));
    ASSERT_NE(spaced, ownAdvances);
    const struct {
        const char* Name;
        QImage Drawn;
        QImage Like;
    } cases[] = {
        {"EMF, a byte's advance each", DrawEmf(japanese + TextA(At, twoA, {20, 40, 30, 30})), spaced},
        {"EMF, no advances", DrawEmf(japanese + TextA(At, twoA)), ownAdvances},
        {"EMF, fewer advances than bytes", DrawEmf(japanese + TextA(At, twoA, {60, 60})), ownAdvances},
        {"EMF, fewer advances than characters",
         DrawEmf(japanese + TextW(At, twoW + QStringLiteral(u"\u3042"), {60, 60})),
         DrawEmf(japanese + TextW(At, twoW + QStringLiteral(u"\u3042")))},
        {"WMF, a byte's advance each", DrawWmf(WmfFontOf(128) + WmfExtText(At, twoA, {30, 30, 30, 30})),
         spaced},
        {"WMF, fewer advances than bytes", DrawWmf(WmfFontOf(128) + WmfExtText(At, twoA, {60, 60})),
         ownAdvances},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Drawn.isNull());
        EXPECT_EQ(c.Drawn, c.Like);
    }
}

// The Symbol font's "abg" is alpha, beta, gamma, and Wingdings' "J" a
// smiling face, whether the record gives the codes as bytes, as UTF-16 or
// in the symbol fonts' private range.
TEST(TextRecords, SymbolFontsDrawTheCharactersTheyMean) {
    const QByteArray symbol = EmfFontOf(2, QStringLiteral("Symbol"));
    const QImage greek = DrawEmf(symbol + TextW(At, QStringLiteral(u"\u03b1\u03b2\u03b3")));
    ASSERT_TRUE(Inked(greek));
    EXPECT_NE(greek, DrawEmf(EmfFontOf(0) + TextW(At, QStringLiteral("abg"))));
    EXPECT_EQ(DrawEmf(symbol + TextA(At, "abg")), greek) << "EMF, bytes";
    EXPECT_EQ(DrawEmf(symbol + TextW(At, QStringLiteral("abg"))), greek) << "EMF, UTF-16";
    EXPECT_EQ(DrawEmf(symbol + TextW(At, QStringLiteral(u"\uf061\uf062\uf067"))), greek) << "EMF, private";
    EXPECT_EQ(DrawEmf(EmfFontOf(1, QStringLiteral("Symbol")) + TextA(At, "abg")), greek)
        << "the default character set";
    EXPECT_EQ(DrawWmf(WmfFontOf(2, "Symbol") + WmfText(At.x(), At.y(), "abg")), greek) << "WMF";

    const QByteArray wingdings = EmfFontOf(2, QStringLiteral("Wingdings"));
    const QImage smile = DrawEmf(wingdings + TextW(At, QStringLiteral(u"\u263a")));
    ASSERT_TRUE(Inked(smile));
    EXPECT_EQ(DrawEmf(wingdings + TextA(At, "J")), smile);
    // A pictograph beyond the first plane, its advance given for its one code.
    const QImage folder = DrawEmf(wingdings + TextW(At, QStringLiteral(u"\U0001F4C1\u263a"), {40, 0, 40}));
    ASSERT_TRUE(Inked(folder));
    EXPECT_EQ(DrawEmf(wingdings + TextA(At, "0J", {40, 40})), folder);
}

} // namespace
} // namespace TextRecordsTest
