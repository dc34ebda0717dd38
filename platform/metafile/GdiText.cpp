// The characters of the text records: 8-bit text read in the code page of
// the selected font's character set (glibc's converters, through
// foundation/text, each made once a drawing), a double-byte character a
// character, and the Symbol and Wingdings fonts' codes as the characters
// those fonts draw. Text with right-to-left characters, or read right to
// left, laid out as GDI lays it out: the bidirectional ordering, shaped
// (Arabic's joined forms), each character's advance where the record gives
// them. The device's text: its faces, fonts, scripts and glyphs, and what
// each costs.

#include "foundation/text/TextUtils.h"
#include "platform/metafile/GdiDeviceImpl_p.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Metafile {

// The library is compiled as one unit: a name of its own.
namespace TextParts {

constexpr quint8 DefaultCharset = 1, SymbolCharset = 2, MacCharset = 77, OemCharset = 255;

// The code page GDI reads a character set's bytes in; 0 for the symbol
// character set and those not known (read as Windows' Western page).
int CodePageOf(quint8 charset) {
    switch (charset) {
    case DefaultCharset:
        return 1252;
    case MacCharset:
        return 10000;
    case OemCharset:
        return 437;
    case SymbolCharset:
        return 0;
    default:
        return GlobalUtils::CharsetToCodePage(charset);
    }
}

// What the Symbol font's codes 0x20 to 0xFF mean (Adobe's Symbol encoding,
// Windows' euro at 0xA0; the parts of large brackets and braces as their
// Unicode pieces); 0 where the font has no character.
constexpr char16_t SymbolChars[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, // 0x20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F, //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, //
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, // 0x40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, //
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, // 0x50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, //
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, // 0x60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, //
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, // 0x70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,      //
    0,      0,      0,      0,      0,      0,      0,      0,      // 0x80
    0,      0,      0,      0,      0,      0,      0,      0,      //
    0,      0,      0,      0,      0,      0,      0,      0,      // 0x90
    0,      0,      0,      0,      0,      0,      0,      0,      //
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, // 0xA0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193, //
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, // 0xB0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, //
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, // 0xC0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, //
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, // 0xD0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, //
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, // 0xE0
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, //
    0,      0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, // 0xF0
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0,      //
};

// What the Wingdings font's codes 0x20 to 0xFF mean (the pictographs
// Unicode took in from it); 0 where the font has no character.
constexpr char32_t WingdingsChars[224] = {
    0x0020,  0x1F589, 0x2702,  0x2701,  0x1F453, 0x1F56D, 0x1F56E, 0x1F56F, // 0x20
    0x1F57F, 0x2706,  0x1F582, 0x1F583, 0x1F4EA, 0x1F4EB, 0x1F4EC, 0x1F4ED, //
    0x1F4C1, 0x1F4C2, 0x1F4C4, 0x1F5CF, 0x1F5D0, 0x1F5C4, 0x231B,  0x1F5AE, // 0x30
    0x1F5B0, 0x1F5B2, 0x1F5B3, 0x1F5B4, 0x1F5AB, 0x1F5AC, 0x2707,  0x270D,  //
    0x1F58E, 0x270C,  0x1F44C, 0x1F44D, 0x1F44E, 0x261C,  0x261E,  0x261D,  // 0x40
    0x261F,  0x1F590, 0x263A,  0x1F610, 0x2639,  0x1F4A3, 0x2620,  0x1F3F3, //
    0x1F3F1, 0x2708,  0x263C,  0x1F4A7, 0x2744,  0x1F546, 0x271E,  0x1F548, // 0x50
    0x2720,  0x2721,  0x262A,  0x262F,  0x0950,  0x2638,  0x2648,  0x2649,  //
    0x264A,  0x264B,  0x264C,  0x264D,  0x264E,  0x264F,  0x2650,  0x2651,  // 0x60
    0x2652,  0x2653,  0x1F670, 0x1F675, 0x25CF,  0x1F53E, 0x25A0,  0x25A1,  //
    0x1F790, 0x2751,  0x2752,  0x2B27,  0x29EB,  0x25C6,  0x2756,  0x2B25,  // 0x70
    0x2327,  0x2BB9,  0x2318,  0x1F3F5, 0x1F3F6, 0x1F676, 0x1F677, 0,       //
    0x24EA,  0x2460,  0x2461,  0x2462,  0x2463,  0x2464,  0x2465,  0x2466,  // 0x80
    0x2467,  0x2468,  0x2469,  0x24FF,  0x2776,  0x2777,  0x2778,  0x2779,  //
    0x277A,  0x277B,  0x277C,  0x277D,  0x277E,  0x277F,  0x1F662, 0x1F660, // 0x90
    0x1F661, 0x1F663, 0x1F65E, 0x1F65C, 0x1F65D, 0x1F65F, 0x00B7,  0x2022,  //
    0x25AA,  0x26AA,  0x1F786, 0x1F788, 0x25C9,  0x25CE,  0x1F53F, 0x25AA,  // 0xA0
    0x25FB,  0x1F7C2, 0x2726,  0x2605,  0x2736,  0x2734,  0x2739,  0x2735,  //
    0x2BD0,  0x2316,  0x27E1,  0x2311,  0x2BD1,  0x272A,  0x2730,  0x1F550, // 0xB0
    0x1F551, 0x1F552, 0x1F553, 0x1F554, 0x1F555, 0x1F556, 0x1F557, 0x1F558, //
    0x1F559, 0x1F55A, 0x1F55B, 0x2BB0,  0x2BB1,  0x2BB2,  0x2BB3,  0x2BB4,  // 0xC0
    0x2BB5,  0x2BB6,  0x2BB7,  0x1F66A, 0x1F66B, 0x1F655, 0x1F654, 0x1F657, //
    0x1F656, 0x1F650, 0x1F651, 0x1F652, 0x1F653, 0x232B,  0x2326,  0x2B98,  // 0xD0
    0x2B9A,  0x2B99,  0x2B9B,  0x2B88,  0x2B8A,  0x2B89,  0x2B8B,  0x1F868, //
    0x1F86A, 0x1F869, 0x1F86B, 0x1F86C, 0x1F86D, 0x1F86F, 0x1F86E, 0x1F878, // 0xE0
    0x1F87A, 0x1F879, 0x1F87B, 0x1F87C, 0x1F87D, 0x1F87F, 0x1F87E, 0x21E6,  //
    0x21E8,  0x21E7,  0x21E9,  0x2B04,  0x21F3,  0x2B00,  0x2B01,  0x2B03,  // 0xF0
    0x2B02,  0x1F8AC, 0x1F8AD, 0x1F5F6, 0x2714,  0x1F5F7, 0x1F5F9, 0x229E,  //
};

// A code page of several bytes a character (read through iconv).
bool MultiByte(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

// What reading so many bytes in the code page costs, its converter aside.
qint64 BytesUnits(int codePage, qsizetype bytes) {
    return (MultiByte(codePage) ? TMetafileBudget::CodePageByteUnits : TMetafileBudget::PointUnits) * bytes;
}

enum class TSymbolFont { None, Symbol, Wingdings };

TSymbolFont SymbolFontOf(const TGdiFont& font) {
    if (font.CharSet != SymbolCharset && font.CharSet != DefaultCharset)
        return TSymbolFont::None;
    const QString face = font.Face.trimmed();
    if (face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return TSymbolFont::Symbol;
    if (face.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0)
        return TSymbolFont::Wingdings;
    return TSymbolFont::None;
}

} // namespace TextParts

using namespace TextParts;

bool IsSymbolFont(const TGdiFont& font) {
    return SymbolFontOf(font) != TSymbolFont::None;
}

QString SymbolFontText(const QString& text, const TGdiFont& font, std::vector<double>& dx, bool pdy) {
    const TSymbolFont kind = SymbolFontOf(font);
    if (kind == TSymbolFont::None)
        return text;
    const size_t each = pdy ? 2 : 1;
    const bool spaced = dx.size() >= size_t(text.size()) * each;
    std::vector<double> advances;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The font's codes as they are, or in the private range GDI gives
        // a symbol font's characters (0xF020 to 0xF0FF).
        const char16_t u = text[i].unicode();
        const char16_t code = u >= 0xF020 && u <= 0xF0FF ? char16_t(u - 0xF000) : u;
        char32_t meant = 0;
        if (code >= 0x20 && code <= 0xFF)
            meant = kind == TSymbolFont::Symbol ? SymbolChars[code - 0x20] : WingdingsChars[code - 0x20];
        if (spaced)
            advances.insert(advances.end(), dx.begin() + qsizetype(i * each),
                            dx.begin() + qsizetype((i + 1) * each));
        if (meant == 0) {
            out.append(text[i]);
        } else if (QChar::requiresSurrogates(meant)) {
            // A pictograph of two units takes the one unit's place: its
            // advance goes with the first, the second has none.
            out.append(QChar(QChar::highSurrogate(meant)));
            out.append(QChar(QChar::lowSurrogate(meant)));
            if (spaced)
                advances.insert(advances.end(), each, 0.0);
        } else {
            out.append(QChar(char16_t(meant)));
        }
    }
    if (spaced)
        dx = std::move(advances);
    return out;
}

TCodePages::TCodePages() = default;
TCodePages::~TCodePages() = default;

QString TCodePages::Read(QByteArrayView bytes, int codePage, std::vector<qsizetype>& starts,
                         TMetafileBudget& budget) {
    if (codePage == 0) {
        starts.resize(size_t(bytes.size()));
        for (qsizetype i = 0; i < bytes.size(); ++i)
            starts[size_t(i)] = i;
        return QString::fromLatin1(bytes.data(), bytes.size());
    }
    auto reader = FReaders.find(codePage);
    if (reader == FReaders.end()) {
        if (!budget.FirstUse(TMetafileBudget::CodePageUnits))
            return {};
        auto made = std::make_unique<GlobalUtils::TCodePageReader>(codePage);
        if (!made->Ok())
            made.reset();
        reader = FReaders.emplace(codePage, std::move(made)).first;
    }
    if (!reader->second) { // a code page glibc does not have
        starts.clear();
        return codePage == 1252 ? QString() : Read(bytes, 1252, starts, budget);
    }
    return reader->second->Read(std::string_view(bytes.data(), size_t(bytes.size())), starts);
}

QString TGdiDevice::FaceOfBytes(QByteArrayView bytes, quint8 charset) {
    const int codePage = CodePageOf(charset);
    if (!Budget().Spend(BytesUnits(codePage, bytes.size())))
        return {};
    std::vector<qsizetype> starts;
    return FImpl->CodePages.Read(bytes, codePage ? codePage : 1252, starts, Budget());
}

QString TGdiDevice::TextOfBytes(QByteArrayView bytes, std::vector<double>& dx, bool pdy) {
    const TGdiFont& font = SelectedFont();
    const qsizetype count = bytes.size();
    const size_t each = pdy ? 2 : 1;
    if (dx.size() < size_t(count) * each) // not all there: the font's own advances
        dx.clear();
    // The bytes are read once before anything is drawn of them, a character
    // at a time (the symbol fonts' codes, and a symbol character set's, as
    // they stand).
    const int codePage = IsSymbolFont(font) ? 0 : CodePageOf(font.CharSet);
    if (!Budget().Spend(BytesUnits(codePage, count)))
        return {};
    std::vector<qsizetype> starts;
    const QString text = FImpl->CodePages.Read(bytes, codePage, starts, Budget());
    if (dx.empty() || Budget().Spent())
        return text;
    // One advance a character: a character of several bytes moves by the
    // sum of its bytes' advances (the second of a surrogate pair by none).
    std::vector<double> advances;
    advances.reserve(size_t(text.size()) * each);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype from = starts[size_t(i)];
        if (i > 0 && starts[size_t(i - 1)] == from) { // the rest of one character
            advances.insert(advances.end(), each, 0.0);
            continue;
        }
        qsizetype to = count;
        for (qsizetype k = i + 1; k < text.size(); ++k)
            if (starts[size_t(k)] != from) {
                to = starts[size_t(k)];
                break;
            }
        double x = 0, y = 0;
        for (qsizetype b = from; b < to; ++b) {
            x += dx[size_t(b) * each];
            if (pdy)
                y += dx[size_t(b) * each + 1];
        }
        advances.push_back(x);
        if (pdy)
            advances.push_back(y);
    }
    dx = std::move(advances);
    return text;
}

// ---------------------------------------------------------------- right to left

namespace BidiParts {

using D = QChar::Direction;

// The deepest embedding level of explicit embeddings and overrides.
constexpr int MaxDepth = 125;
// A word longer than this many UTF-16 units is laid out in parts of this
// length (at the characters' boundaries): each part is shaped alone, so the
// work of finding a character's glyphs stays bounded.
constexpr qsizetype LongestPiece = 64;

bool Neutral(D t) {
    return t == QChar::DirON || t == QChar::DirWS || t == QChar::DirS || t == QChar::DirB;
}

// The direction a type counts as among the neutrals' neighbours (N1): 0 left
// to right, 1 right to left (numbers too), -1 neutral.
int StrongOf(D t) {
    switch (t) {
    case QChar::DirL:
        return 0;
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirEN:
    case QChar::DirAN:
        return 1;
    default:
        return -1;
    }
}

// The weak and neutral types of one level run (the units kept[from, to)),
// and then their levels (W1 to W7, N1, N2, I1, I2).
void ResolveRun(std::vector<D>& types, std::vector<quint8>& levels, const std::vector<qsizetype>& kept,
                size_t from, size_t to, D sos, D eos) {
    const auto t = [&](size_t k) -> D& { return types[size_t(kept[k])]; };
    D previous = sos;
    for (size_t k = from; k < to; ++k) { // W1: a mark takes the type before it
        if (t(k) == QChar::DirNSM)
            t(k) = previous;
        previous = t(k);
    }
    D strong = sos;
    for (size_t k = from; k < to; ++k) { // W2: European digits after Arabic letters are Arabic numbers
        if (t(k) == QChar::DirEN && strong == QChar::DirAL)
            t(k) = QChar::DirAN;
        if (t(k) == QChar::DirL || t(k) == QChar::DirR || t(k) == QChar::DirAL)
            strong = t(k);
    }
    for (size_t k = from; k < to; ++k) // W3
        if (t(k) == QChar::DirAL)
            t(k) = QChar::DirR;
    for (size_t k = from + 1; k + 1 < to; ++k) { // W4: one separator between two numbers
        const D before = t(k - 1), after = t(k + 1);
        if (t(k) == QChar::DirES && before == QChar::DirEN && after == QChar::DirEN)
            t(k) = QChar::DirEN;
        else if (t(k) == QChar::DirCS && before == after && (before == QChar::DirEN || before == QChar::DirAN))
            t(k) = before;
    }
    for (size_t k = from; k < to;) { // W5: terminators next to European digits
        if (t(k) != QChar::DirET) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < to && t(end) == QChar::DirET)
            ++end;
        if ((k > from && t(k - 1) == QChar::DirEN) || (end < to && t(end) == QChar::DirEN))
            for (size_t e = k; e < end; ++e)
                t(e) = QChar::DirEN;
        k = end;
    }
    for (size_t k = from; k < to; ++k) // W6
        if (t(k) == QChar::DirES || t(k) == QChar::DirET || t(k) == QChar::DirCS)
            t(k) = QChar::DirON;
    strong = sos;
    for (size_t k = from; k < to; ++k) { // W7: European digits after left-to-right text are
        if (t(k) == QChar::DirEN && strong == QChar::DirL)
            t(k) = QChar::DirL;
        if (t(k) == QChar::DirL || t(k) == QChar::DirR)
            strong = t(k);
    }
    const quint8 level = levels[size_t(kept[from])];
    for (size_t k = from; k < to;) { // N1, N2: neutrals between the same direction take it, else the level's
        if (!Neutral(t(k))) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < to && Neutral(t(end)))
            ++end;
        const int before = k > from ? StrongOf(t(k - 1)) : StrongOf(sos);
        const int after = end < to ? StrongOf(t(end)) : StrongOf(eos);
        const D resolved = (before == after ? before : level & 1) ? QChar::DirR : QChar::DirL;
        for (size_t e = k; e < end; ++e)
            t(e) = resolved;
        k = end;
    }
    for (size_t k = from; k < to; ++k) { // I1, I2
        quint8& l = levels[size_t(kept[k])];
        const D type = t(k);
        if (!(l & 1))
            l += type == QChar::DirR ? 1 : type == QChar::DirAN || type == QChar::DirEN ? 2 : 0;
        else if (type == QChar::DirL || type == QChar::DirEN || type == QChar::DirAN)
            l += 1;
    }
}

// The embedding level of each UTF-16 unit of a line of the paragraph level
// given (0 left to right, 1 right to left), by the Unicode bidirectional
// algorithm: explicit embeddings and overrides, the weak and neutral types,
// the trailing white space at the paragraph's level. Isolates count as
// other neutrals; a surrogate pair's two units share their character's.
std::vector<quint8> Levels(const QString& text, quint8 paragraph) {
    const size_t n = size_t(text.size());
    std::vector<D> types(n);
    for (size_t i = 0; i < n; ++i) {
        const QChar c = text[qsizetype(i)];
        if (c.isHighSurrogate() && i + 1 < n && text[qsizetype(i + 1)].isLowSurrogate()) {
            types[i] = types[i + 1] = QChar::direction(QChar::surrogateToUcs4(c, text[qsizetype(i + 1)]));
            ++i;
        } else {
            types[i] = c.direction();
        }
    }
    const std::vector<D> original = types;
    std::vector<quint8> levels(n, paragraph);
    std::vector<bool> removed(n, false);
    struct TEmbedding {
        quint8 Level;
        D Override; // DirON: none
    };
    std::vector<TEmbedding> stack{{paragraph, QChar::DirON}};
    size_t overflow = 0;
    for (size_t i = 0; i < n; ++i) { // X1 to X9
        const D type = types[i];
        switch (type) {
        case QChar::DirRLE:
        case QChar::DirLRE:
        case QChar::DirRLO:
        case QChar::DirLRO: {
            const int top = stack.back().Level;
            const bool rtl = type == QChar::DirRLE || type == QChar::DirRLO;
            const int next = rtl ? (top + 1) | 1 : (top + 2) & ~1;
            if (next <= MaxDepth && overflow == 0)
                stack.push_back({quint8(next), type == QChar::DirRLO   ? QChar::DirR
                                               : type == QChar::DirLRO ? QChar::DirL
                                                                       : QChar::DirON});
            else
                ++overflow;
            removed[i] = true;
            levels[i] = quint8(top);
            break;
        }
        case QChar::DirPDF:
            if (overflow > 0)
                --overflow;
            else if (stack.size() > 1)
                stack.pop_back();
            removed[i] = true;
            levels[i] = stack.back().Level;
            break;
        case QChar::DirBN:
            removed[i] = true;
            levels[i] = stack.back().Level;
            break;
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            types[i] = QChar::DirON;
            [[fallthrough]];
        default:
            levels[i] = stack.back().Level;
            if (stack.back().Override != QChar::DirON)
                types[i] = stack.back().Override;
            break;
        }
    }
    std::vector<qsizetype> kept;
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (!removed[i])
            kept.push_back(qsizetype(i));
    const std::vector<quint8> embedding = levels;
    for (size_t a = 0; a < kept.size();) { // X10: each level run with its neighbours' directions
        const quint8 level = embedding[size_t(kept[a])];
        size_t b = a;
        while (b < kept.size() && embedding[size_t(kept[b])] == level)
            ++b;
        const quint8 before = a > 0 ? embedding[size_t(kept[a - 1])] : paragraph;
        const quint8 after = b < kept.size() ? embedding[size_t(kept[b])] : paragraph;
        ResolveRun(types, levels, kept, a, b, (std::max(level, before) & 1) ? QChar::DirR : QChar::DirL,
                   (std::max(level, after) & 1) ? QChar::DirR : QChar::DirL);
        a = b;
    }
    // L1: separators, and the white space before them and at the line's end,
    // at the paragraph's level; what X9 removed at its neighbour's.
    bool trailing = true;
    for (size_t i = n; i-- > 0;) {
        const D type = original[i];
        if (type == QChar::DirS || type == QChar::DirB) {
            levels[i] = paragraph;
            trailing = true;
        } else if (trailing && (type == QChar::DirWS || removed[i] || type == QChar::DirLRI ||
                                type == QChar::DirRLI || type == QChar::DirFSI || type == QChar::DirPDI)) {
            levels[i] = paragraph;
        } else {
            trailing = false;
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (removed[i])
            levels[i] = i > 0 ? levels[i - 1] : paragraph;
    for (size_t i = 0; i + 1 < n; ++i) // a surrogate pair stays together
        if (text[qsizetype(i)].isHighSurrogate() && text[qsizetype(i + 1)].isLowSurrogate())
            levels[i + 1] = levels[i];
    return levels;
}

// The order, left to right, in which the pieces of these levels are drawn
// (L2: from the highest level down to the lowest odd one, every sequence at
// that level or above reversed).
std::vector<size_t> VisualOrder(const std::vector<quint8>& levels) {
    std::vector<size_t> order(levels.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (levels.empty())
        return order;
    const quint8 highest = *std::max_element(levels.begin(), levels.end());
    quint8 lowestOdd = 255;
    for (quint8 l : levels)
        if (l & 1)
            lowestOdd = std::min(lowestOdd, l);
    for (int level = highest; level >= lowestOdd && level > 0; --level)
        for (size_t a = 0; a < order.size();) {
            if (levels[order[a]] < level) {
                ++a;
                continue;
            }
            size_t b = a;
            while (b < order.size() && levels[order[b]] >= level)
                ++b;
            std::reverse(order.begin() + qsizetype(a), order.begin() + qsizetype(b));
            a = b;
        }
    return order;
}

bool RightToLeftType(D type) {
    return type == QChar::DirR || type == QChar::DirAL || type == QChar::DirRLE || type == QChar::DirRLO ||
           type == QChar::DirRLI;
}

// The text as its pieces are given to Qt: characters GDI draws as glyphs,
// which a layout would take as tabs or breaks, a space; the codes of
// embeddings, overrides and isolates, already applied, a zero-width space
// (Qt would apply them again inside a piece).
QString Drawable(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029) {
            c = QLatin1Char(' ');
            continue;
        }
        switch (c.direction()) {
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            c = QChar(0x200B);
            break;
        default:
            break;
        }
    }
    return text;
}

// One piece of the line: a run of one level, a word or the white space
// between words, shaped alone.
struct TPiece {
    qsizetype From = 0, To = 0;
    quint8 Level = 0;
};

// The glyphs of a range of the line, moved by the offset.
void AddMoved(std::vector<QGlyphRun>& out, QList<QGlyphRun> runs, QPointF by) {
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p += by;
        run.setPositions(positions);
        out.push_back(std::move(run));
    }
}

// The left of a cluster's glyphs in its piece: where its first glyph that
// advances starts (a mark's glyph may lie left of its letter's).
double LeftOf(const QList<QGlyphRun>& runs) {
    double left = std::numeric_limits<double>::infinity(), any = left;
    for (const QGlyphRun& run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
        for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
            any = std::min(any, positions[g].x());
            if (g < advances.size() && advances[g].x() > 0)
                left = std::min(left, positions[g].x());
        }
    }
    return std::isfinite(left) ? left : std::isfinite(any) ? any : 0;
}

// Whether a character's glyphs are those of the cluster before it (the
// characters of a ligature each give its glyph): its first or last glyph
// among them.
bool SameGlyphs(const QList<QGlyphRun>& before, const QList<QGlyphRun>& runs) {
    if (runs.isEmpty() || runs.front().glyphIndexes().isEmpty() || runs.back().glyphIndexes().isEmpty())
        return false;
    const QGlyphRun& first = runs.front();
    const QGlyphRun& last = runs.back();
    for (const QGlyphRun& run : before) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
            if ((run.rawFont() == first.rawFont() && glyphs[g] == first.glyphIndexes().front() &&
                 positions[g] == first.positions().front()) ||
                (run.rawFont() == last.rawFont() && glyphs[g] == last.glyphIndexes().back() &&
                 positions[g] == last.positions().back()))
                return true;
    }
    return false;
}

} // namespace BidiParts

bool LaidOutBidirectionally(const QString& text, quint32 options, quint32 align) {
    if (options & (Gdi::ETO_GLYPH_INDEX | Gdi::ETO_IGNORELANGUAGE))
        return false;
    if ((options & Gdi::ETO_RTLREADING) || (align & Gdi::TA_RTLREADING))
        return true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char32_t code = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                                  ? QChar::surrogateToUcs4(c, text[i + 1])
                                  : c.unicode();
        if (BidiParts::RightToLeftType(QChar::direction(code)))
            return true;
    }
    return false;
}

TLaidText LayOutBidirectionally(const QString& given, const QFont& font, bool rightToLeft,
                                const std::vector<QPointF>& advances, double extra) {
    using namespace BidiParts;
    TLaidText laid;
    const QString text = Drawable(given);
    const qsizetype n = text.size();
    if (n == 0)
        return laid;
    const std::vector<quint8> levels = Levels(given, rightToLeft ? 1 : 0);
    // The pieces: runs of one level, cut where white space starts and ends,
    // and long words at a character's boundary.
    std::vector<bool> boundary(size_t(n) + 1, false);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at <= n; at = graphemes.toNextBoundary())
        boundary[size_t(at)] = true;
    std::vector<TPiece> pieces;
    for (qsizetype i = 0; i < n;) {
        const bool space = text[i].isSpace();
        qsizetype end = i + 1;
        while (end < n && levels[size_t(end)] == levels[size_t(i)] && text[end].isSpace() == space &&
               (end - i < LongestPiece || !boundary[size_t(end)]))
            ++end;
        while (end < n && !boundary[size_t(end)]) // a character is not cut
            ++end;
        pieces.push_back({i, end, levels[size_t(i)]});
        i = end;
    }
    std::vector<quint8> pieceLevels;
    pieceLevels.reserve(pieces.size());
    for (const TPiece& piece : pieces)
        pieceLevels.push_back(piece.Level);
    const bool natural = advances.empty() && extra == 0;
    QPointF pen(0, 0);
    for (size_t p : VisualOrder(pieceLevels)) {
        const TPiece& piece = pieces[p];
        const bool rtl = piece.Level & 1;
        QTextLayout layout(text.mid(piece.From, piece.To - piece.From), font);
        QTextOption option;
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            continue;
        const double baseline = line.y() + line.ascent();
        if (natural) {
            AddMoved(laid.Runs, line.glyphRuns(), pen - QPointF(0, baseline));
            pen.rx() += line.horizontalAdvance();
            continue;
        }
        // Each cluster (a character with its marks, or the characters of
        // one ligature) in its cell: the sum of its characters' advances,
        // the cells in the piece's order on the page.
        struct TCluster {
            qsizetype From, To;
            QList<QGlyphRun> Runs;
        };
        std::vector<TCluster> clusters;
        const qsizetype length = piece.To - piece.From;
        for (qsizetype i = 0; i < length;) {
            qsizetype end = i + 1;
            while (end < length && !boundary[size_t(piece.From + end)])
                ++end;
            QList<QGlyphRun> runs = line.glyphRuns(int(i), int(end - i));
            if (!clusters.empty() && (runs.isEmpty() || SameGlyphs(clusters.back().Runs, runs))) {
                clusters.back().To = end; // a ligature's second character, or one of no glyph
            } else if (runs.isEmpty() && clusters.empty() && end < length) {
                i = end; // one of no glyph first: its advance goes with the next
                continue;
            } else {
                clusters.push_back({clusters.empty() ? 0 : i, end, std::move(runs)});
            }
            i = end;
        }
        if (clusters.empty())
            continue;
        clusters.back().To = length;
        if (rtl)
            std::reverse(clusters.begin(), clusters.end());
        std::vector<double> lefts;
        lefts.reserve(clusters.size());
        for (const TCluster& cluster : clusters)
            lefts.push_back(LeftOf(cluster.Runs));
        for (size_t c = 0; c < clusters.size(); ++c) {
            const TCluster& cluster = clusters[c];
            QPointF cell;
            if (!advances.empty()) {
                for (qsizetype i = piece.From + cluster.From; i < piece.From + cluster.To; ++i)
                    if (size_t(i) < advances.size())
                        cell += advances[size_t(i)];
            } else {
                const double next = c + 1 < clusters.size() ? lefts[c + 1] : line.horizontalAdvance();
                cell.setX(std::max(0.0, next - lefts[c]) + extra * double(cluster.To - cluster.From));
            }
            AddMoved(laid.Runs, cluster.Runs, pen - QPointF(lefts[c], baseline));
            pen += cell;
        }
    }
    laid.Advance = pen;
    return laid;
}

// ---------------------------------------------------------------- the device's text

using namespace Gdi;
using namespace GdiParts;

namespace TextParts {
namespace {

// The fewest and most pixels of a font's size as drawn.
constexpr double LargestFont = 16384;
// The size of a font whose height is 0 (GDI's default), in device units.
constexpr double DefaultFontHeight = 16;
// Glyphs of a font this many pixels or more are drawn as outlines, not from
// Qt's cache (Qt's QT_MAX_CACHED_GLYPH_SIZE).
constexpr int CachedGlyph = 64;
// A glyph Qt would cache (less than CachedGlyph high) but stretched wider
// than this is drawn as its outline: FreeType cannot render a glyph some
// thousand pixels wide into Qt's cache (a raster overflow, which Qt 6.4
// follows by copying from no bitmap at all).
constexpr int WidestCachedGlyph = 4 * CachedGlyph;
// Glyphs of a font larger than this are drawn as outlines taken from the
// font at this size and scaled: Qt's font engines far beyond it (a font of
// 16384 pixels) may give no outline and trace a bitmap of the glyph's size
// in its place, seconds a glyph (as may Qt's own drawing of them).
constexpr int LargestOutlineFont = 1024;

// What the characters cost laid out and drawn: those of the scripts Qt
// shapes more.
qint64 GlyphUnitsOf(const QString& text) {
    qint64 units = 0;
    for (QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Arabic:
        case QChar::Script_Syriac:
        case QChar::Script_Thaana:
        case QChar::Script_Nko:
        case QChar::Script_Mongolian:
        case QChar::Script_Devanagari:
        case QChar::Script_Bengali:
        case QChar::Script_Gurmukhi:
        case QChar::Script_Gujarati:
        case QChar::Script_Oriya:
        case QChar::Script_Tamil:
        case QChar::Script_Telugu:
        case QChar::Script_Kannada:
        case QChar::Script_Malayalam:
        case QChar::Script_Sinhala:
        case QChar::Script_Thai:
        case QChar::Script_Lao:
        case QChar::Script_Tibetan:
        case QChar::Script_Myanmar:
        case QChar::Script_Khmer:
            units += TMetafileBudget::ShapedGlyphUnits;
            break;
        default:
            units += TMetafileBudget::GlyphUnits;
            break;
        }
    }
    return units;
}

} // namespace
} // namespace TextParts

namespace {

// The generic family GDI's font mapper would take by a LOGFONT's
// lfPitchAndFamily where the face named is not to be had: fixed pitch
// first, then the family (FF_ROMAN, FF_SWISS, FF_MODERN, FF_SCRIPT); none
// for FF_DONTCARE and FF_DECORATIVE (fontconfig's "fantasy" is a dingbat
// font here).
QString GenericFamily(quint8 pitchAndFamily) {
    if ((pitchAndFamily & 3) == 1)
        return QStringLiteral("monospace");
    switch (pitchAndFamily & 0xF0) {
    case 0x10:
        return QStringLiteral("serif");
    case 0x20:
        return QStringLiteral("sans-serif");
    case 0x30:
        return QStringLiteral("monospace");
    case 0x40:
        return QStringLiteral("cursive");
    default:
        return {};
    }
}

// True for a font of pictographs or signs in place of letters (URW
// Dingbats, Standard Symbols): Qt files it under the symbol writing system.
bool IsSymbolFamily(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
}

} // namespace

namespace TextParts {
namespace {

// The writing system of a script Qt lays out only with a face's OpenType
// tables for it (Syriac, Thaana, the Indic scripts, Sinhala, Khmer, N'Ko);
// Any for the others. Where the font's face has no tables for such a
// script, Qt loads its fallback faces one after another, each dropped again
// when it has none, and does so anew for every font.
QFontDatabase::WritingSystem OpenTypeWritingSystem(QChar::Script script) {
    switch (script) {
    case QChar::Script_Syriac:
        return QFontDatabase::Syriac;
    case QChar::Script_Thaana:
        return QFontDatabase::Thaana;
    case QChar::Script_Devanagari:
        return QFontDatabase::Devanagari;
    case QChar::Script_Bengali:
        return QFontDatabase::Bengali;
    case QChar::Script_Gurmukhi:
        return QFontDatabase::Gurmukhi;
    case QChar::Script_Gujarati:
        return QFontDatabase::Gujarati;
    case QChar::Script_Oriya:
        return QFontDatabase::Oriya;
    case QChar::Script_Tamil:
        return QFontDatabase::Tamil;
    case QChar::Script_Telugu:
        return QFontDatabase::Telugu;
    case QChar::Script_Kannada:
        return QFontDatabase::Kannada;
    case QChar::Script_Malayalam:
        return QFontDatabase::Malayalam;
    case QChar::Script_Sinhala:
        return QFontDatabase::Sinhala;
    case QChar::Script_Khmer:
        return QFontDatabase::Khmer;
    case QChar::Script_Nko:
        return QFontDatabase::Nko;
    default:
        return QFontDatabase::Any;
    }
}

// The writing system by which Qt files the faces that hold a script it lays
// out without OpenType's tables of its own for it; Any for the others (Latin
// and the common characters, which every face here holds, and the scripts of
// OpenTypeWritingSystem).
QFontDatabase::WritingSystem HeldWritingSystem(QChar::Script script) {
    switch (script) {
    case QChar::Script_Greek:
        return QFontDatabase::Greek;
    case QChar::Script_Cyrillic:
        return QFontDatabase::Cyrillic;
    case QChar::Script_Armenian:
        return QFontDatabase::Armenian;
    case QChar::Script_Hebrew:
        return QFontDatabase::Hebrew;
    case QChar::Script_Arabic:
        return QFontDatabase::Arabic;
    case QChar::Script_Thai:
        return QFontDatabase::Thai;
    case QChar::Script_Lao:
        return QFontDatabase::Lao;
    case QChar::Script_Tibetan:
        return QFontDatabase::Tibetan;
    case QChar::Script_Myanmar:
        return QFontDatabase::Myanmar;
    case QChar::Script_Georgian:
        return QFontDatabase::Georgian;
    case QChar::Script_Han:
        return QFontDatabase::SimplifiedChinese;
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return QFontDatabase::Japanese;
    case QChar::Script_Hangul:
        return QFontDatabase::Korean;
    case QChar::Script_Ogham:
        return QFontDatabase::Ogham;
    case QChar::Script_Runic:
        return QFontDatabase::Runic;
    default:
        return QFontDatabase::Any;
    }
}

// The script of the character at i (a surrogate pair's), and the units it
// takes.
QChar::Script ScriptAt(const QString& text, qsizetype i, qsizetype& units) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::script(QChar::surrogateToUcs4(c, text[i + 1]));
    }
    units = 1;
    return c.script();
}

// The runs of one script in the text, its common and inherited characters
// going with the run they are in.
qint64 ScriptRuns(const QString& text) {
    qint64 runs = 0;
    QChar::Script last = QChar::Script_Common;
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const QChar::Script script = ScriptAt(text, i, units);
        if (script > QChar::Script_Common && script != last) {
            ++runs;
            last = script;
        }
    }
    return runs;
}

} // namespace
} // namespace TextParts

std::optional<bool> TScriptsMet::Held(int script, QFontDatabase::WritingSystem system, TMetafileBudget& budget) {
    auto known = FHeld.find(script);
    if (known == FHeld.end()) {
        if (!budget.FirstUse(TMetafileBudget::WritingSystemUnits))
            return std::nullopt;
        known = FHeld.emplace(script, !QFontDatabase::families(system).isEmpty()).first;
    }
    return known->second;
}

QString TScriptsMet::Drawable(const QString& text, TMetafileBudget& budget) {
    QString out = text;
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const QChar::Script script = ScriptAt(text, i, units);
        const QFontDatabase::WritingSystem system = OpenTypeWritingSystem(script);
        if (system == QFontDatabase::Any)
            continue;
        const std::optional<bool> held = Held(int(script), system, budget);
        if (!held)
            return {};
        if (!*held)
            out[i] = QChar(0x25A1); // WHITE SQUARE
    }
    return out;
}

qint64 TScriptsMet::Unheld(const QString& text, TMetafileBudget& budget) {
    qint64 unheld = 0;
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const QChar::Script script = ScriptAt(text, i, units);
        const QFontDatabase::WritingSystem system = HeldWritingSystem(script);
        if (system == QFontDatabase::Any)
            continue;
        const std::optional<bool> held = Held(int(script), system, budget);
        if (!held)
            return 0;
        unheld += *held ? 0 : 1;
    }
    return unheld;
}

qint64 TScriptsMet::New(quint64 font, const QString& text) {
    qint64 fresh = 0;
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const QChar::Script script = ScriptAt(text, i, units);
        if (script > QChar::Script_Common)
            fresh += FMet.insert(font << 8 | quint64(script)).second ? 1 : 0;
    }
    return fresh;
}

QFont TGdiDevice::TImpl::FontFace(bool symbol) const {
    QFont font;
    if (symbol) {
        font.setFamilies({S.Font.Face, QStringLiteral("Symbola")});
        return font;
    }
    const QString generic = GenericFamily(S.Font.PitchAndFamily);
    if (S.Font.Face.isEmpty()) {
        if (!generic.isEmpty())
            font.setFamilies({generic});
        return font;
    }
    font.setFamilies({S.Font.Face});
    // A face fontconfig knows (installed, or its metric twin such as
    // Liberation Serif for Times New Roman) is kept: a family beside it may
    // put the family's default (DejaVu, wider) in its place. Two matches are
    // refused and the pitch and family choose: the default fontconfig gives
    // a name it knows nothing of, and a symbol or dingbat font given for a
    // face that is not one (Impact is "fantasy", URW Dingbats here, and its
    // Latin text would be drawn as stars and crosses). A face in the symbol
    // character set, or the symbol font itself, keeps its match.
    const QFontInfo named(font);
    const QString matched = named.family();
    const QString matchedFace = matched.section(QStringLiteral(" ["), 0, 0);
    const bool pictographs = S.Font.CharSet != 2 && IsSymbolFamily(matched) &&
                             matchedFace.compare(S.Font.Face.trimmed(), Qt::CaseInsensitive) != 0;
    if (pictographs) {
        QString fallback = generic;
        if (fallback.isEmpty() || IsSymbolFamily(QFontInfo(QFont(fallback)).family()))
            fallback = QStringLiteral("sans-serif");
        font.setFamilies({fallback});
        return font;
    }
    if (!generic.isEmpty()) {
        if (FallbackFamily.isEmpty()) // what fontconfig gives for a face it does not know
            FallbackFamily = QFontInfo(QFont(QStringLiteral("Orvanto No Such Face"))).family();
        if (!named.exactMatch() && matched == FallbackFamily) {
            font.setFamilies({generic});
            return font;
        }
    }
    // The face fontconfig gave for one not installed is asked for by its own
    // name: for the name, Qt would ask fontconfig again for each script of
    // the text and each size (a sorted list of all its faces each time).
    if (!named.exactMatch())
        font.setFamilies({matched});
    return font;
}

void TGdiDevice::TImpl::Text(const TGdiText& given) {
    // A symbol font's codes as the characters it draws, from a font that
    // holds them.
    const bool symbol = IsSymbolFont(S.Font);
    TGdiText mapped;
    if (symbol) {
        mapped = given;
        mapped.Text = SymbolFontText(given.Text, S.Font, mapped.Dx, given.Options & ETO_PDY);
    }
    // Characters of scripts no face here lays out as the boxes Qt would draw
    // for them after trying each of its faces.
    const QString drawable = Scripts.Drawable(symbol ? mapped.Text : given.Text, Budget);
    if (Budget.Spent())
        return;
    const bool boxed = drawable != (symbol ? mapped.Text : given.Text);
    if (boxed) {
        if (!symbol)
            mapped = given;
        mapped.Text = drawable;
    }
    const TGdiText& text = symbol || boxed ? mapped : given;
    const qsizetype glyphs = text.Text.size();
    // Right-to-left text and text read so through the bidirectional
    // ordering and shaping (GdiText.cpp); glyph indices name glyphs of the
    // font the picture was made with, which cannot be known here: their
    // cells are laid out and nothing is drawn in them.
    const bool bidirectional = LaidOutBidirectionally(text.Text, text.Options, S.TextAlign);
    const bool glyphIndices = text.Options & ETO_GLYPH_INDEX;
    const qint64 unheld = Scripts.Unheld(text.Text, Budget);
    if (Budget.Spent())
        return;
    if (!Budget.Spend((bidirectional ? TMetafileBudget::ShapedGlyphUnits * glyphs : GlyphUnitsOf(text.Text)) +
                      TMetafileBudget::UnheldGlyphUnits * unheld +
                      TMetafileBudget::ScriptRunUnits * ScriptRuns(text.Text)) ||
        !FacesCharged(symbol))
        return;
    const QTransform all = ToPixels();
    const bool advanced = text.GraphicsMode ? text.GraphicsMode == GM_ADVANCED : Advanced();
    const QTransform& toPixels = all;
    if (!Finite(all))
        return;
    const QPointF reference = (S.TextAlign & TA_UPDATECP) ? S.Position : text.At;
    const QPointF at = toPixels.map(reference);
    // The glyphs' own frame: pixels of the font, y down, the reference point
    // at the origin; mapped onto the picture upright (in the compatible mode
    // the mapping's scale only; in the advanced one its whole linear part,
    // a flip of y taken out so that the text stays upright).
    QTransform linear(toPixels.m11(), toPixels.m12(), toPixels.m21(), toPixels.m22(), 0, 0);
    if (!advanced)
        linear = QTransform::fromScale(Length(linear.map(QPointF(1, 0))), Length(linear.map(QPointF(0, 1))));
    else if (linear.determinant() < 0)
        linear = QTransform::fromScale(1, -1) * linear;
    const double yScale = Length(linear.map(QPointF(0, 1)));
    if (!(yScale > 0) || !std::isfinite(yScale))
        return;
    const QTransform normal = linear * QTransform::fromScale(1 / yScale, 1 / yScale);
    // In the compatible mode the glyphs stay upright whatever the mapping,
    // and a mapping that mirrors one axis turns the escapement the other way
    // (270 degrees reads upward when the window flips y).
    const bool mirrored = toPixels.m11() * toPixels.m22() - toPixels.m12() * toPixels.m21() < 0;
    const double escapement = S.Font.Escapement / 10.0 * (!advanced && mirrored ? -1 : 1);
    const QTransform glyphs2Pixels =
        QTransform().rotate(-escapement) * normal * QTransform::fromTranslate(at.x(), at.y());

    QFont font = FontFace(symbol);
    double em = S.Font.Height == 0 ? DefaultFontHeight * std::abs(FrameToImage.m22()) / yScale
                                   : std::abs(double(S.Font.Height));
    em *= yScale;
    font.setPixelSize(int(std::clamp(std::round(em), 1.0, LargestFont)));
    if (S.Font.Height > 0) { // the cell's height: the character's is less by its internal leading
        if (!FontMade(font))
            return;
        const QFontMetricsF cell(font);
        const double ratio = font.pixelSize() / std::max(1.0, cell.ascent() + cell.descent());
        font.setPixelSize(int(std::clamp(std::round(em * ratio), 1.0, LargestFont)));
    }
    if (S.Font.Weight > 0)
        font.setWeight(QFont::Weight(std::clamp(int(S.Font.Weight), 100, 900)));
    font.setItalic(S.Font.Italic);
    font.setUnderline(S.Font.Underline);
    font.setStrikeOut(S.Font.StrikeOut);
    font.setKerning(false);
    if (!FontMade(font))
        return;
    const QFontMetricsF metrics(font);
    if (S.Font.Width > 0) {
        const double wanted = S.Font.Width * yScale;
        const double own = std::max(1.0, metrics.averageCharWidth());
        font.setStretch(int(std::clamp(wanted / own * 100, 1.0, 4000.0)));
        if (!FontMade(font))
            return;
    }
    const QFontMetricsF fm(font);
    if (!Budget.FirstUse(TMetafileBudget::ScriptUnits * Scripts.New(FontsMade.at(font.key()), text.Text)))
        return;
    // Where each character goes along the baseline (and below it).
    std::vector<QPointF> positions;
    positions.reserve(size_t(glyphs) + 1);
    const bool pdy = text.Options & ETO_PDY;
    const double extra = S.CharExtra * yScale;
    const double ySign = toPixels.m22() < 0 && !advanced ? -1 : 1;
    QPointF pen(0, 0);
    const auto advance = [&](size_t k) {
        const size_t at = pdy ? 2 * k : k;
        const double dx = at < text.Dx.size() ? text.Dx[at] : 0;
        const double dy = pdy && at + 1 < text.Dx.size() ? text.Dx[at + 1] : 0;
        return QPointF(dx * yScale, -dy * yScale * ySign);
    };
    TLaidText laid;
    // Laid out at no more than LargestOutlineFont pixels, and scaled: Qt's
    // engines far beyond it may be boxes without glyphs (such glyphs are
    // drawn as outlines, which are scaled too).
    const double laidScale = std::max(1.0, double(font.pixelSize()) / LargestOutlineFont);
    if (bidirectional) {
        std::vector<QPointF> advances;
        if (!text.Dx.empty()) {
            advances.reserve(size_t(glyphs));
            for (qsizetype i = 0; i < glyphs; ++i)
                advances.push_back(advance(size_t(i)) / laidScale);
        }
        const bool rightToLeft = (text.Options & ETO_RTLREADING) || (S.TextAlign & TA_RTLREADING);
        QFont laidFont = font;
        laidFont.setPixelSize(std::max(1, int(std::lround(font.pixelSize() / laidScale))));
        laid = LayOutBidirectionally(text.Text, laidFont, rightToLeft, advances, extra / laidScale);
        pen = laid.Advance * laidScale;
    } else {
        for (qsizetype i = 0; i < glyphs; ++i) {
            positions.push_back(pen);
            if (!text.Dx.empty())
                pen += advance(size_t(i));
            else if (!glyphIndices)
                pen += QPointF(fm.horizontalAdvance(text.Text.at(i)) + extra, 0);
        }
    }
    const double width = pen.x();
    double x = 0, y = 0;
    switch (S.TextAlign & TA_CENTER) {
    case TA_RIGHT:
        x = -width;
        break;
    case TA_CENTER:
        x = -width / 2;
        break;
    default:
        break;
    }
    switch (S.TextAlign & TA_BASELINE) {
    case TA_BASELINE:
        break;
    case TA_BOTTOM:
        y = -fm.descent();
        break;
    default:
        y = fm.ascent();
        break;
    }
    const QRectF cell(x, y - fm.ascent(), width, fm.ascent() + fm.descent());
    const QRectF cellPixels = glyphs2Pixels.mapRect(cell);
    const double area = AreaWithin(cellPixels, Picture);
    // Glyphs as outlines, filled one by one: those within the picture, each
    // the square of its height there.
    const QRectF seen = cellPixels.intersected(Picture);
    const double shown = seen.isValid() && cellPixels.width() > 0 ? seen.width() / cellPixels.width() : 0;
    const double tall = std::min(fm.height(), seen.isValid() ? seen.height() : 0.0);
    // Qt draws glyphs of CachedGlyph pixels and more as outlines: their pixel
    // size times the square root of the mapping's determinant, the font's
    // width aside (a glyph of just that many is cached). The device draws
    // as outlines those Qt might cache (twice the margin) but the font's
    // width or the mapping stretch far one way (a glyph of a pixel mapped
    // 2000 pixels wide, of 4 pixels 1024 wide): FreeType cannot render such
    // a glyph into Qt's cache; and those of a font beyond LargestOutlineFont.
    // FreeType is given the stretched width in 64ths of a pixel: a width of
    // less than a pixel (a font of a pixel stretched to a hundredth) it takes
    // as none given (the height's) or hints at no pixels wide, and the glyph
    // it renders reaches as far as the unstretched one.
    const double pixelSize = font.pixelSize(),
                 stretch =
                     font.stretch() > 0 && pixelSize * font.stretch() >= 100 ? font.stretch() / 100.0 : 1.0;
    const double cachedSize = pixelSize * std::sqrt(std::abs(glyphs2Pixels.determinant()));
    const double reach =
        pixelSize * std::max(stretch * Length(QPointF(glyphs2Pixels.m11(), glyphs2Pixels.m12())),
                             Length(QPointF(glyphs2Pixels.m21(), glyphs2Pixels.m22())));
    const bool asOutlines =
        (cachedSize < 2 * CachedGlyph && !(reach <= WidestCachedGlyph)) || pixelSize > LargestOutlineFont;
    const double outlined =
        !(cachedSize <= CachedGlyph) || asOutlines ? std::ceil(double(glyphs) * shown) : 0;
    // Whether a glyph whose origin lies in the box (the glyphs' frame) may
    // land on the picture: a glyph reaches beyond its cell and its advance
    // (the widest of the font, and of a fallback face twice the size each
    // way). A text, or a character drawn alone, that cannot is left out:
    // Qt would shape and place every glyph of it, for no pixel. In a path
    // every glyph is kept.
    const double margin = 4 * pixelSize * std::max(1.0, stretch) + fm.maxWidth();
    const auto canLand = [&](const QRectF& box) {
        return S.InPath || Measuring || !Budget.Cutting() ||
               glyphs2Pixels.mapRect(box.adjusted(-margin, -margin, margin, margin)).intersects(Picture);
    };
    // The text's reach: its cell and each glyph's place (with advances
    // given, a character may go anywhere, back past the start or down).
    double left = std::min(cell.left(), cell.right()), right = std::max(cell.left(), cell.right()),
           top = cell.top(), bottom = cell.bottom();
    const auto place = [&](QPointF p) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    };
    for (const QPointF& p : positions)
        place(p + QPointF(x, y));
    if (bidirectional) {
        const QTransform scaled(laidScale, 0, 0, laidScale, x, y);
        for (const QGlyphRun& run : laid.Runs)
            for (const QPointF& p : run.positions())
                place(scaled.map(p));
    }
    const bool lands = canLand(QRectF(left, top, right - left, bottom - top));
    // Glyphs made as outlines here (outlines() below) are taken at no more
    // than LargestOutlineFont pixels, then scaled. FreeType loads and hints
    // each anew (some 40 us a glyph), so only those whose own box meets the
    // picture are made (the ink its face gives it, with its cell where a
    // line goes under or through it, grown by a twentieth of the font and 2
    // pixels for an outline hinted otherwise than the metrics), and each
    // made is paid for, landing or not; in a path every glyph is made.
    QFont outlineFont = font;
    const double outlineScale = std::max(1.0, double(font.pixelSize()) / LargestOutlineFont);
    outlineFont.setPixelSize(std::max(1, int(std::lround(font.pixelSize() / outlineScale))));
    const double toOutline = double(font.pixelSize()) / outlineFont.pixelSize();
    const QTransform outlineScaled = QTransform::fromScale(toOutline, toOutline);
    std::optional<QFontMetricsF> outlineMetrics;
    std::optional<quint64> fontMade; // the font's place in FontsMade
    const double inkMargin = 2 + pixelSize / 20;
    const bool lined = font.underline() || font.strikeOut();
    const auto inkLands = [&](const QRectF& ink) {
        return S.InPath || Measuring || !Budget.Cutting() ||
               glyphs2Pixels.mapRect(ink.adjusted(-inkMargin, -inkMargin, inkMargin, inkMargin))
                   .intersects(Picture);
    };
    // Whether the outline of the character at i (n code units) is made.
    const auto makesCharacter = [&](qsizetype i, qsizetype n) {
        const QPointF at = positions[size_t(i)] + QPointF(x, y);
        if (!canLand(QRectF(at, QSizeF())))
            return false;
        if (S.InPath || Measuring || !Budget.Cutting())
            return true;
        const char32_t code =
            n == 2 ? QChar::surrogateToUcs4(text.Text.at(i), text.Text.at(i + 1)) : text.Text.at(i).unicode();
        if (!fontMade)
            fontMade = FontsMade.at(font.key());
        const quint64 key = *fontMade << 32 | code;
        auto known = InkBoxes.find(key);
        if (known == InkBoxes.end()) {
            if (!outlineMetrics)
                outlineMetrics.emplace(outlineFont);
            const QString c = text.Text.mid(i, n);
            QRectF ink = n == 1 ? outlineMetrics->boundingRect(c.at(0)) : outlineMetrics->boundingRect(c);
            if (lined)
                ink |= QRectF(0, -outlineMetrics->ascent(), outlineMetrics->horizontalAdvance(c),
                              outlineMetrics->ascent() + outlineMetrics->descent());
            known = InkBoxes.emplace(key, ink).first;
        }
        return inkLands(outlineScaled.mapRect(known->second).translated(at));
    };
    // Whether a glyph of a run laid out bidirectionally, at its place in the
    // run, is made.
    const QTransform runScaled(laidScale, 0, 0, laidScale, x, y);
    const auto makesGlyph = [&](const QRawFont& face, quint32 index, QPointF at) {
        if (!canLand(QRectF(runScaled.map(at), QSizeF())))
            return false;
        QRectF ink = face.boundingRect(index);
        if (lined)
            ink |= QRectF(0, -face.ascent(), face.advancesForGlyphIndexes(QList<quint32>{index}).value(0).x(),
                          face.ascent() + face.descent());
        return inkLands(runScaled.mapRect(ink.translated(at)));
    };
    qint64 made = 0;
    if (S.InPath || (asOutlines && lands)) {
        if (bidirectional) {
            for (const QGlyphRun& run : laid.Runs) {
                const QList<quint32> indices = run.glyphIndexes();
                const QList<QPointF> at = run.positions();
                const QRawFont face = run.rawFont();
                for (qsizetype g = 0; g < indices.size() && g < at.size(); ++g)
                    made += makesGlyph(face, indices[g], at[g]) ? 1 : 0;
            }
        } else if (!glyphIndices) {
            for (qsizetype i = 0; i < glyphs; ++i) {
                const QChar c = text.Text.at(i);
                if (!c.isLowSurrogate())
                    made += makesCharacter(i, c.isHighSurrogate() && i + 1 < glyphs ? 2 : 1) ? 1 : 0;
            }
        }
    }
    // Drawn a character at a time (its advances given), each that cannot
    // land is left out.
    const bool alone = !text.Dx.empty() || extra != 0;
    qint64 landing = alone ? 0 : 1;
    for (size_t i = 0; alone && i < positions.size(); ++i)
        landing += canLand(QRectF(positions[i] + QPointF(x, y), QSizeF())) ? 1 : 0;
    // Glyphs drawn from the cache beyond the picture are shaped and placed
    // all the same when the text is drawn at once; those drawn as outlines
    // or a character at a time are left out there.
    const double beyond = lands && !asOutlines && !alone
                              ? std::max(0.0, double(glyphs) - std::ceil(double(glyphs) * shown))
                              : 0;
    // A background turned with the text is filled as a shape, its edges
    // walked whole beyond the picture too (a cell of ten characters 7.7
    // million pixels wide turned by 30 degrees: 1.1 s).
    qint64 turnedCell = 0;
    if (S.BkMode == OPAQUE && lands && glyphs2Pixels.isRotating()) {
        QPainterPath background;
        background.addRect(cell);
        turnedCell = FillUnits(glyphs2Pixels.map(background), false);
    }
    // The text drawn at once, or a character at a time where its advances
    // are given; a background, an opaque rectangle, a clipping one.
    const qint64 calls = alone && !bidirectional && !glyphIndices ? landing : alone ? glyphs : 1;
    qint64 boxes = 0;
    if ((text.Options & (ETO_OPAQUE | ETO_CLIPPED)) && text.HasRect && Finite(all)) {
        // Filled; a clip of it, a rectangle unless the mapping turns it.
        QPainterPath box;
        box.addRect(text.Rect.normalized());
        const qint64 fill = FillUnits(all.map(box), false);
        const QRectF boxPixels = all.map(box).controlPointRect();
        // Under a clip of many spans the box's rows cross them; clipped to
        // it, the clip's spans of those rows are laid out anew.
        if (text.Options & ETO_OPAQUE)
            boxes += TMetafileBudget::DrawUnits + fill + ClipUnits(boxPixels, false);
        if (text.Options & ETO_CLIPPED) {
            const QRectF rows = boxPixels.intersected(Picture);
            boxes += TMetafileBudget::DrawUnits +
                     (rows.isValid() ? qint64(std::ceil(rows.height())) * TMetafileBudget::ClipRowUnits : 0) +
                     TMetafileBudget::PixelUnits(ClipSpansWithin(boxPixels), TMetafileBudget::ClipMadeSpansPerUnit) +
                     (all.isRotating() ? fill - PixelsCost(FilledPixels(all.map(box))) : 0);
        }
    }
    // Measured only, the text is laid out and no glyph drawn.
    const qint64 drawn = Measuring ? 0 : 1;
    // Each glyph from the cache crosses the clip's spans of its rows (those
    // drawn as outlines are one shape, its rows crossing them once); the
    // text's own crossing (ClipUnits) pays for the first few.
    const double cachedShown = std::max(0.0, std::ceil(double(glyphs) * shown) - outlined);
    const double cellRows = seen.isValid() ? std::ceil(seen.bottom()) - std::floor(seen.top()) : 0;
    const double crossed = cellRows > 0 ? cellRows * ClipSpansInRow(seen.top(), seen.bottom()) : 0;
    const qint64 glyphClip = TMetafileBudget::PixelUnits(
        std::min(cachedShown * crossed / TMetafileBudget::GlyphClipSpansPerUnit -
                     crossed / TMetafileBudget::ClipSpansPerUnit,
                 1e15),
        1);
    const qint64 newGlyphs = drawn * TMetafileBudget::NewGlyphUnits * NewGlyphs(font, text.Text);
    if (!Budget.Spend(TMetafileBudget::TextDrawUnits * calls + boxes +
                      drawn * qint64(std::ceil(double(glyphs) * shown)) * TMetafileBudget::DrawnGlyphUnits +
                      PixelsCost(area, outlined > 0 ? TMetafileBudget::PixelsPerUnit
                                                    : TMetafileBudget::GlyphPixelsPerUnit) +
                      (S.BkMode == OPAQUE ? TMetafileBudget::RectUnits + ClipUnits(cellPixels, false) +
                                                (lands && glyphs2Pixels.isRotating() ? turnedCell : 0)
                                          : 0) +
                      drawn * (qint64(outlined) * (TMetafileBudget::OutlineGlyphUnits +
                                                   qint64(tall) * TMetafileBudget::OutlineGlyphRowUnits) +
                               TMetafileBudget::PixelUnits(outlined * outlined * tall,
                                                           TMetafileBudget::OutlineGlyphPairRowsPerUnit) +
                               TMetafileBudget::PixelUnits(outlined * tall * tall,
                                                           TMetafileBudget::OutlineGlyphSquaredRowsPerUnit) +
                               qint64(beyond) * TMetafileBudget::BeyondGlyphUnits + glyphClip) +
                      std::max<qint64>(0, made - drawn * qint64(outlined)) *
                          TMetafileBudget::OutlineMadeUnits +
                      ClipUnits(cellPixels)) ||
        !Budget.FirstUse(newGlyphs))
        return;
    if (S.TextAlign & TA_UPDATECP) {
        const double to = (S.TextAlign & TA_CENTER) == TA_RIGHT  ? x
                          : (S.TextAlign & TA_CENTER) == TA_LEFT ? x + width
                                                                 : 0;
        if (to != 0) {
            const QPointF moved = glyphs2Pixels.map(QPointF(to, 0));
            bool invertible = false;
            const QTransform back = toPixels.inverted(&invertible);
            if (invertible)
                S.Position = back.map(moved);
        }
    }
    // The glyphs' outlines in their own frame, those made.
    const auto outlines = [&] {
        QPainterPath outline;
        if (bidirectional) {
            for (const QGlyphRun& run : laid.Runs) {
                const QList<quint32> indices = run.glyphIndexes();
                const QList<QPointF> at = run.positions();
                const QRawFont face = run.rawFont();
                for (qsizetype g = 0; g < indices.size() && g < at.size(); ++g) {
                    if (makesGlyph(face, indices[g], at[g]))
                        outline.addPath(runScaled.map(face.pathForGlyph(indices[g]).translated(at[g])));
                }
            }
        } else if (!glyphIndices) {
            for (qsizetype i = 0; i < glyphs; ++i) {
                const QChar c = text.Text.at(i);
                if (c.isLowSurrogate())
                    continue;
                const qsizetype n = c.isHighSurrogate() && i + 1 < glyphs ? 2 : 1;
                if (!makesCharacter(i, n))
                    continue;
                QPainterPath glyph;
                glyph.addText(QPointF(0, 0), outlineFont, text.Text.mid(i, n));
                outline.addPath(outlineScaled.map(glyph).translated(positions[size_t(i)] + QPointF(x, y)));
            }
        }
        return outline;
    };
    if (S.InPath) {
        S.Path.addPath(glyphs2Pixels.map(outlines()));
        S.HasPath = true;
        return;
    }
    if (ClipEmpty())
        return;
    ApplyClip();
    Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool clipped = (text.Options & ETO_CLIPPED) && text.HasRect;
    if (clipped || ((text.Options & ETO_OPAQUE) && text.HasRect)) {
        const QPainterPath box = all.map([&] {
            QPainterPath p;
            p.addRect(text.Rect.normalized());
            return p;
        }());
        if (!Finite(box.controlPointRect()))
            return;
        Painter.save();
        if (text.Options & ETO_OPAQUE)
            Painter.fillPath(box, ColourOf(S.BkColour));
        if (clipped)
            Painter.setClipPath(box, Qt::IntersectClip);
    }
    Painter.setTransform(glyphs2Pixels);
    if (S.BkMode == OPAQUE && lands)
        Painter.fillRect(cell, ColourOf(S.BkColour));
    Painter.setFont(font);
    Painter.setPen(ColourOf(S.TextColour));
    if (!lands) { // nothing of it on the picture
    } else if (asOutlines) {
        Painter.fillPath(outlines(), ColourOf(S.TextColour));
    } else if (bidirectional) {
        // A device that keeps the bounds of what is drawn (a WMF's
        // measuring) learns of glyphs given as glyphs nothing but their
        // origin: it is given their cell, as drawn text gives it.
        if (Painter.paintEngine() && Painter.paintEngine()->type() != QPaintEngine::Raster)
            Painter.fillRect(cell, Qt::transparent);
        for (const QGlyphRun& run : laid.Runs)
            Painter.drawGlyphRun(QPointF(x, y), run);
    } else if (glyphIndices) { // their cells only
    } else if (text.Dx.empty() && extra == 0 && !(text.Options & ETO_IGNORELANGUAGE)) {
        Painter.drawText(QPointF(x, y), text.Text);
    } else { // each character at its advance, in the order given
        for (qsizetype i = 0; i < glyphs; ++i) {
            const QChar c = text.Text.at(i);
            if (c.isLowSurrogate())
                continue;
            const qsizetype n = c.isHighSurrogate() && i + 1 < glyphs ? 2 : 1;
            if (canLand(QRectF(positions[size_t(i)] + QPointF(x, y), QSizeF())))
                Painter.drawText(positions[size_t(i)] + QPointF(x, y), text.Text.mid(i, n));
        }
    }
    Painter.resetTransform();
    if (clipped || ((text.Options & ETO_OPAQUE) && text.HasRect))
        Painter.restore();
}

bool TGdiDevice::TImpl::FaceAsked(const QString& face) {
    if (FacesAsked.insert(face.toCaseFolded()).second)
        return Budget.FirstUse(TMetafileBudget::FaceUnits);
    return !Budget.Spent();
}

bool TGdiDevice::TImpl::FacesCharged(bool symbol) {
    const bool hinted = !symbol && !S.Font.Face.isEmpty() && !GenericFamily(S.Font.PitchAndFamily).isEmpty();
    return FaceAsked(S.Font.Face) && (!symbol || FaceAsked(QStringLiteral("Symbola"))) &&
           (!hinted || FaceAsked(QStringLiteral("Orvanto No Such Face")));
}

bool TGdiDevice::TImpl::FontMade(const QFont& font) {
    if (FontsMade.emplace(font.key(), quint64(FontsMade.size())).second)
        return Budget.FirstUse(TMetafileBudget::FontUnits);
    return !Budget.Spent();
}

qint64 TGdiDevice::TImpl::NewGlyphs(const QFont& font, const QString& text) {
    const auto made = FontsMade.emplace(font.key(), quint64(FontsMade.size())).first;
    qint64 fresh = 0;
    for (QChar c : text)
        fresh += GlyphsMade.insert(made->second << 32 | c.unicode()).second ? 1 : 0;
    return fresh;
}

} // namespace Metafile
