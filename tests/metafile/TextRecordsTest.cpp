// The characters of the text records: 8-bit text in the code page of the
// font's character set, drawn as the same text given as Unicode is; the
// advances of a double-byte character's bytes added up; the Symbol and
// Wingdings fonts' codes as their characters; advances missing or short
// left out, the text drawn; scripts no face holds drawn as boxes.

#include "platform/metafile/Metafile.h"
#include "tests/support/EmfBytes.h"

#include <QFontDatabase>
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

// WMF EXTTEXTOUT at the point, with the options (no rectangle) and the
// advances.
QByteArray WmfExtText(QPoint at, const QByteArray& bytes, const QList<int>& dx, int options = 0) {
    QByteArray tail = bytes;
    if (tail.size() % 2)
        tail.append('\0');
    for (int d : dx)
        MetafileBytes::Put16(tail, d);
    return WmfRecWith(0x0A32, {at.y(), at.x(), int(bytes.size()), options}, tail);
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

// The columns that hold ink, as runs from left to right (first and last
// column of each).
std::vector<std::pair<int, int>> InkedColumns(const QImage& image) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            inked = qAlpha(image.pixel(x, y)) != 0;
        if (!inked)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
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

// Right-to-left text as GDI lays it out: each case drawn, and beside it the
// same characters as GDI puts them on the page, each given alone (or in
// the order drawn with ETO_IGNORELANGUAGE, which GDI draws as given) at the
// left of its cell. A wide shin and a narrow vav, with advances unlike
// their own, show which character lies where.
TEST(TextRecords, RightToLeftTextWhereGdiPutsIt) {
    constexpr quint32 RtlReading = 0x80, IgnoreLanguage = 0x1000;
    constexpr int TaRight = 2, TaUpdateCp = 1, TaRtlReading = 0x100;
    const QString shin = QStringLiteral(u"\u05e9"), vav = QStringLiteral(u"\u05d5");
    const QString stop = QStringLiteral("."), one = QStringLiteral("1"), two = QStringLiteral("2");
    const QByteArray hebrew = EmfFontOf(177);
    const auto at = [&](int x, const QString& text) { return TextW({x, 10}, text); };
    const auto align = [](int flags) { return Record(SetTextAlign, {flags}); };
    const struct {
        const char* Name;
        QByteArray Records;
        QByteArray Expected;
    } cases[] = {
        {"read right to left: the first character at the right", TextW(At, shin + vav, {30, 20}, RtlReading),
         at(10, vav) + at(30, shin)},
        {"Hebrew right to left without the flag too", TextW(At, shin + vav, {30, 20}), at(10, vav) + at(30, shin)},
        {"a full stop after Hebrew: at the end on the right", TextW(At, shin + stop, {30, 20}),
         at(10, shin) + at(40, stop)},
        {"read right to left: the full stop at the left", TextW(At, shin + stop, {30, 20}, RtlReading),
         at(10, stop) + at(30, shin)},
        {"TA_RTLREADING as the flag", align(TaRtlReading) + TextW(At, shin + stop, {30, 20}),
         at(10, stop) + at(30, shin)},
        {"digits before Hebrew, read right to left: Hebrew at the left, the digits in their order",
         TextW(At, one + two + shin, {15, 15, 30}, RtlReading), at(10, shin) + at(40, one) + at(55, two)},
        {"digits before Hebrew in a left-to-right line: where they stand",
         TextW(At, one + two + shin, {15, 15, 30}), at(10, one) + at(25, two) + at(40, shin)},
        {"TA_RIGHT: the line's right end at the point", align(TaRight) + TextW({60, 10}, shin + vav, {30, 20}),
         at(10, vav) + at(30, shin)},
        {"TA_UPDATECP with TA_RIGHT: the next text to the left",
         align(TaRight | TaUpdateCp) + Record(MoveToEx, {70, 10}) + TextW({0, 0}, shin + vav, {20, 20}, RtlReading) +
             TextW({0, 0}, shin, {20}, RtlReading),
         at(10, shin) + at(30, vav) + at(50, shin)},
        {"an embedding (RLE ... PDF) and what follows it",
         TextW(At, QStringLiteral(u"\u202bx\u202c.y"), {0, 30, 0, 20, 30}, RtlReading),
         at(10, QStringLiteral("y")) + at(40, stop) + at(60, QStringLiteral("x"))},
        {"a bracket read right to left is mirrored", TextW(At, QStringLiteral("("), {20}, RtlReading),
         at(10, QStringLiteral(")"))},
        {"the font's own advances", TextW(At, shin + QStringLiteral(" ") + vav, {}, RtlReading),
         TextW(At, vav + QStringLiteral(" ") + shin, {}, IgnoreLanguage)},
        {"ETO_IGNORELANGUAGE: in the order given", TextW(At, shin + vav, {30, 20}, IgnoreLanguage),
         at(10, shin) + at(40, vav)},
        {"WMF EXTTEXTOUT in cp1255",
         WmfFontOf(177) + WmfExtText(At, "\xf9\xe5", {30, 20}, RtlReading), at(10, vav) + at(30, shin)},
        {"EMF EXTTEXTOUTA in cp1255", TextA(At, "\xf9\xe5", {30, 20}), at(10, vav) + at(30, shin)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool wmf = c.Records.startsWith(WmfFontOf(177).first(6));
        const QImage drawn = wmf ? DrawWmf(c.Records) : DrawEmf(hebrew + c.Records);
        const QImage expected = DrawEmf(hebrew + c.Expected);
        ASSERT_TRUE(Inked(expected));
        EXPECT_EQ(InkedColumns(drawn), InkedColumns(expected));
        EXPECT_EQ(drawn, expected);
    }
}

// A WMF without the placeable header or a window is framed by what it
// draws: right-to-left text by its whole cell, its advances or its own.
TEST(TextRecords, RightToLeftTextFramesAPlainWmf) {
    constexpr int RtlReading = 0x80;
    const QByteArray font = WmfFontOf(177) + WmfRec(0x012E, {24}); // TA_BASELINE
    const QImage spaced = Metafile::Render(
        MetafileBytes::WmfOf(font + WmfExtText({10, 30}, "\xf9\xe5\xf9", {40, 40, 40}, RtlReading), 0, 0, 96, 2)
            .mid(22));
    ASSERT_FALSE(spaced.isNull());
    EXPECT_GE(spaced.width(), 120);
    const QImage own = Metafile::Render(
        MetafileBytes::WmfOf(font + WmfText(10, 30, "\xf9\xe5\xf9\xe5\xf9\xe5"), 0, 0, 96, 2).mid(22));
    ASSERT_FALSE(own.isNull());
    EXPECT_GE(own.width(), 50);
}

// Arabic drawn joined: the letters' joined forms, narrower than the
// isolated ones GDI draws with ETO_IGNORELANGUAGE, and lam with alef one
// glyph at the left of the two characters' cells.
TEST(TextRecords, ArabicJoined) {
    constexpr quint32 IgnoreLanguage = 0x1000;
    const QByteArray arabic = EmfFontOf(178);
    const QString behs = QStringLiteral(u"\u0628\u0628\u0628");
    const auto joined = InkedColumns(DrawEmf(arabic + TextW(At, behs)));
    const auto isolated = InkedColumns(DrawEmf(arabic + TextW(At, behs, {}, IgnoreLanguage)));
    ASSERT_FALSE(joined.empty());
    ASSERT_FALSE(isolated.empty());
    EXPECT_EQ(joined.size(), 1u) << "one stroke";
    EXPECT_LT(joined.back().second - joined.front().first, isolated.back().second - isolated.front().first);

    const QString lamAlef = QStringLiteral(u"\u0644\u0627");
    const auto ligature = InkedColumns(DrawEmf(arabic + TextW(At, lamAlef, {30, 30})));
    ASSERT_EQ(ligature.size(), 1u);
    EXPECT_LE(std::abs(ligature.front().first - At.x()), 2);
    EXPECT_LT(ligature.front().second, At.x() + 30);
}

// A script Qt lays out only through a face's OpenType tables for it, which
// no face here holds, is drawn as white squares, one a character (as Qt
// draws its boxes, which it would find only after trying every face for
// every font); a script some face holds is drawn from it.
TEST(TextRecords, ScriptsNoFaceHoldsDrawnAsBoxes) {
    const struct {
        const char* Name;
        QFontDatabase::WritingSystem System;
        QString Text;
    } cases[] = {
        {"Devanagari", QFontDatabase::Devanagari, QStringLiteral(u"\u0915\u093F\u0916")},
        {"Tamil", QFontDatabase::Tamil, QStringLiteral(u"\u0B95\u0B99")},
        {"Khmer", QFontDatabase::Khmer, QStringLiteral(u"\u1780\u17B6")},
        {"Syriac, right to left", QFontDatabase::Syriac, QStringLiteral(u"\u0710\u0712")},
    };
    const QByteArray font = EmfFontOf(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage drawn = DrawEmf(font + TextW(At, c.Text + QStringLiteral(" a")));
        ASSERT_TRUE(Inked(drawn));
        const QImage boxes =
            DrawEmf(font + TextW(At, QString(c.Text.size(), QChar(0x25A1)) + QStringLiteral(" a")));
        if (QFontDatabase::families(c.System).isEmpty())
            EXPECT_EQ(drawn, boxes);
        else
            EXPECT_NE(drawn, boxes) << "drawn from a face that holds it";
    }
}

// Glyph indices name glyphs of the font the picture was made with: none
// is drawn, the opaque rectangle is.
TEST(TextRecords, GlyphIndicesNotDrawnAsCharacters) {
    constexpr quint32 GlyphIndex = 0x10, Opaque = 0x2;
    const QByteArray font = EmfFontOf(177);
    EXPECT_FALSE(Inked(DrawEmf(font + TextW(At, QStringLiteral(u"\u0024\u0025"), {20, 20}, GlyphIndex))));
    const QImage opaque =
        DrawEmf(font + TextW(At, QStringLiteral(u"\u0024"), {20}, GlyphIndex | Opaque, QRect(5, 5, 40, 30)));
    EXPECT_EQ(InkedColumns(opaque), (std::vector<std::pair<int, int>>{{5, 44}}));
}

} // namespace
} // namespace TextRecordsTest
