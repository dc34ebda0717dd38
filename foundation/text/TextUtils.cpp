/*
 * Converts between UTF-8 and UTF-16, tests and splits text, and maps byte offsets in UTF-8 to
 * positions in the converted text. DecodeUTF8 is the one lenient decoder: UTF8ToWide,
 * UTF8PrefixCharCount and TUTF8ToWideStringPos all run on it, so their unit counts agree even for
 * malformed input. WellFormedSequenceLength is the strict counterpart, which judges bytes for
 * LooksLikeUTF8 and IsValidUTF8 without converting them. WideToUTF8 writes into a buffer that
 * UTF8Length has measured, so the two must treat every unit alike.
 */
#include "foundation/text/TextUtils.h"

#include "foundation/text/TTntStringList.h"

#include <QChar>
#include <QList>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr char16_t Utf16ReplacementChar = 0xFFFD;

// Continuation bytes have the form 10xxxxxx, 80 to BF.
inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes UTF-8 into UTF-16 code units handed to sink(char16_t unit, size_t
// end), end the byte offset after the sequence the unit came from (both units
// of a four-byte sequence share it). One pass, shared by the converter and the
// counters so both read text the same way.
template <typename Sink>
void DecodeUTF8(std::string_view text, Sink&& sink) {
    const auto* start = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = start;
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            // Runs of ASCII, eight bytes at a time.
            while (end - p >= 8) {
                // Copied rather than read through a cast pointer, since p may have any alignment.
                uint64_t word;
                std::memcpy(&word, p, 8);
                // The mask picks the top bit of each byte, so a single non-ASCII byte sends the
                // whole group to the slower path.
                if (word & 0x8080808080808080ull)
                    break;
                for (int i = 0; i < 8; ++i)
                    sink(char16_t(p[i]), size_t(p + i + 1 - start));
                p += 8;
            }
            // Takes one ASCII byte when fewer than eight are left or the group was mixed; the
            // outer loop then tries again from the next byte.
            if (p < end && *p < 0x80) {
                ++p;
                sink(char16_t(p[-1]), size_t(p - start));
            }
            continue;
        }
        int length;
        char32_t cp;
        // C0 and C1 pass as two-byte leads here and are turned down later, as their values stay
        // below 0x80. FE and FF can never start a sequence.
        if (c < 0xC0 || c >= 0xFE) { // stray continuation byte or never a lead
            ++p;
            sink(Utf16ReplacementChar, size_t(p - start));
            continue;
        } else if (c < 0xE0) {
            length = 2;
            cp = c & 0x1F;
        } else if (c < 0xF0) {
            length = 3;
            cp = c & 0x0F;
        } else if (c < 0xF8) {
            length = 4;
            cp = c & 0x07;
        } else if (c < 0xFC) {
            length = 5;
            cp = c & 0x03;
        } else {
            length = 6;
            cp = c & 0x01;
        }
        // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82 and ends as
        // 0x20AC, the euro sign.
        int have = 1;
        while (have < length && p + have < end && IsContinuation(p[have])) {
            cp = (cp << 6) | (p[have] & 0x3F);
            ++have;
        }
        // Only the bytes that fitted are passed over. The one that broke the sequence is read
        // afresh, so E2 82 41 gives U+FFFD and then A.
        p += have;
        const auto done = [&] { return size_t(p - start); };
        if (have < length) { // cut short: one replacement for what was there
            sink(Utf16ReplacementChar, done());
            continue;
        }
        switch (length) {
        case 2:
            // A value that would have fitted in one byte is an overlong form: C1 81 works out to
            // 0x41 but gives U+FFFD, not A.
            sink(cp < 0x80 ? Utf16ReplacementChar : char16_t(cp), done());
            break;
        case 3:
            if (cp < 0x800) {
                sink(Utf16ReplacementChar, done());
            } else if (cp >= 0xD800 && cp < 0xDC00 && end - p >= 3 && p[0] == 0xED && (p[1] & 0xF0) == 0xB0 &&
                       IsContinuation(p[2])) {
                // A pair written as two three-byte sequences reads back as the
                // pair it was; a lone surrogate becomes U+FFFD at once, as
                // WideToUTF8 would write it, so the round trip is stable.
                sink(char16_t(cp), size_t(p - start));
                // ED A0 BD ED B8 80 gives D83D and DE00, the pair for U+1F600. Here each unit has
                // its own end offset, three bytes apart, unlike the two units of a four-byte
                // sequence.
                p += 3;
                sink(char16_t(0xDC00 | ((p[-2] & 0x0F) << 6) | (p[-1] & 0x3F)), done());
            } else {
                sink(cp >= 0xD800 && cp < 0xE000 ? Utf16ReplacementChar : char16_t(cp), done());
            }
            break;
        case 4:
            if (cp < 0x10000 || cp > 0x10FFFF) {
                sink(Utf16ReplacementChar, done());
            } else {
                // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
                // 0x200, give DE00.
                cp -= 0x10000;
                sink(char16_t(0xD800 + (cp >> 10)), done());
                sink(char16_t(0xDC00 + (cp & 0x3FF)), done());
            }
            break;
        default:
            // Five- and six-byte forms lie outside UTF-8, yet they are read to their full length
            // so that each gives one replacement and not one per byte.
            sink(Utf16ReplacementChar, done());
            break;
        }
    }
}

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

size_t UTF8Length(const char16_t* units, qsizetype n) {
    // Starts from one byte per unit and adds the rest: one more up to U+07FF, two more above. A
    // pair already counts as two, so two more make its four bytes. A lone surrogate takes three,
    // the size of the U+FFFD written for it.
    size_t total = size_t(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0x80)
            continue;
        if (c < 0x800)
            total += 1;
        else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(units[i + 1])) {
            total += 2;
            ++i;
        } else
            total += 2;
    }
    return total;
}

inline bool InRange(char16_t c, char16_t lo, char16_t hi) { return c >= lo && c <= hi; }

template <typename Pred>
bool AnyChar(QStringView text, Pred pred) {
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return pred(c.unicode()); });
}

} // namespace

QString UTF8ToWide(std::string_view text) {
    // No sequence gives more units than it has bytes, so the byte count is enough room for the
    // unchecked writes; the surplus is cut off afterwards.
    QString out(qsizetype(text.size()), Qt::Uninitialized);
    auto* begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* d = begin;
    DecodeUTF8(text, [&d](char16_t c, size_t) { *d++ = c; });
    out.resize(d - begin);
    return out;
}

std::string WideToUTF8(QStringView text) {
    const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
    const auto* end = begin + text.size();
    // The loop below writes without bounds checks and relies on this size being exact. A change to
    // how it encodes a unit needs the same change in UTF8Length.
    std::string out(UTF8Length(begin, text.size()), '\0');
    auto* d = reinterpret_cast<unsigned char*>(out.data());
    for (const char16_t* p = begin; p < end; ++p) {
        char32_t c = *p;
        if (c < 0x80) {
            *d++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c < 0x800) {
            *d++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c < 0xE000) {
            if (c < 0xDC00 && p + 1 < end && p[1] >= 0xDC00 && p[1] < 0xE000) {
                // Joins the ten bits of each half: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
                ++p;
                *d++ = static_cast<unsigned char>(0xF0 | (c >> 18));
                *d++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                continue;
            }
            c = Utf16ReplacementChar; // a lone surrogate
        }
        *d++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool IsLetterOrCJK(char16_t c) {
    // Looks at a single UTF-16 unit, so a letter beyond U+FFFF is not recognised by either half of
    // its pair.
    return QChar::isLetter(c) || InRange(c, 0x4E00, 0x9FC3) || InRange(c, 0xAC00, 0xD7A3);
}

bool IsLetterDigitOrCJK(char16_t c) {
    return IsLetterOrCJK(c) || QChar::category(c) == QChar::Number_DecimalDigit;
}

namespace GlobalUtils {

namespace {

// The length of the well-formed UTF-8 sequence at p (by the table of
// well-formed byte sequences: no overlong form, no surrogate, nothing past
// U+10FFFF); 0 when the bytes there are none.
int WellFormedSequenceLength(const unsigned char* p, const unsigned char* end) {
    // Reads the first byte at once, so p must lie before end.
    const unsigned char c = *p;
    if (c < 0x80)
        return 1;
    // Second-byte range and count of further continuation bytes.
    unsigned char lo = 0x80, hi = 0xBF;
    int more;
    // C0 and C1 are left out because they could only spell values below 0x80.
    if (c >= 0xC2 && c <= 0xDF)
        more = 0;
    else if (c == 0xE0) {
        // E0 followed by less than A0 would be an overlong form; E0 A0 80 is U+0800, the first
        // value that needs three bytes.
        lo = 0xA0;
        more = 1;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        more = 1;
    else if (c == 0xED) {
        // ED A0 80 would be U+D800, the first surrogate, so the second byte stops at 9F.
        hi = 0x9F;
        more = 1;
    } else if (c == 0xF0) {
        // F0 90 80 80 is U+10000, the first value that needs four bytes; a lower second byte would
        // be overlong.
        lo = 0x90;
        more = 2;
    } else if (c >= 0xF1 && c <= 0xF3)
        more = 2;
    else if (c == 0xF4) {
        // F4 8F BF BF is U+10FFFF, the last code point.
        hi = 0x8F;
        more = 2;
    } else
        return 0;
    // The length is tested first, so that neither p[1] nor the bytes after it are read past the
    // end.
    if (end - p < 2 + more || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 0; i < more; ++i)
        if (!IsContinuation(p[2 + i]))
            return 0;
    return 2 + more;
}

} // namespace

bool LooksLikeUTF8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    // Text of ASCII alone reaches the end and gives false: it holds no sign of UTF-8 either way.
    // IsValidUTF8 accepts such text, and the empty one too.
    while (p < end && *p < 0x80)
        ++p;
    // The first sequence beyond ASCII decides.
    return p < end && WellFormedSequenceLength(p, end) > 0;
}

bool IsValidUTF8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const int length = WellFormedSequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

bool LooksLikeUTF8W(QStringView text) {
    return LooksLikeUTF8(WideToCodePage(text, CP_ACP));
}

QString DecodeIfUTF8(const QString& text) {
    // Meant for UTF-8 that was read as the system code page: turning it back into that page's
    // bytes recovers the original ones. With Windows-1252 the two characters Ã© become C3 A9,
    // which decodes to é.
    const std::string bytes = WideToCodePage(text, CP_ACP);
    if (!LooksLikeUTF8(bytes))
        return text;
    return UTF8ToWide(bytes);
}

bool IsASCII(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string StripUTF8BOM(std::string_view text) {
    if (text.size() > 2 && text.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(text.substr(3));
    return std::string(text);
}

std::string WideToRawBytes(QStringView text) {
    std::string out(size_t(text.size()) * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The low byte goes first whatever the machine's own order, so U+20AC gives AC 20. This
        // matches the FF FE that TTntStringList::SaveToBytes puts in front.
        out[size_t(i) * 2] = static_cast<char>(c & 0xFF);
        out[size_t(i) * 2 + 1] = static_cast<char>(c >> 8);
    }
    return out;
}

int UTF8PrefixCharCount(std::string_view text, int byteCount) {
    if (byteCount <= 0)
        return 0;
    int count = 0;
    // Counts UTF-16 units, two for a four-byte sequence. A cut inside a sequence counts as one
    // unit, its replacement: the first byte of é alone gives 1.
    DecodeUTF8(text.substr(0, std::min<size_t>(size_t(byteCount), text.size())), [&count](char16_t, size_t) { ++count; });
    return count;
}

std::string JoinStrings(const std::vector<std::string>& lines, std::string_view separator) {
    if (lines.empty())
        return {};
    // Relies on the return above: with no lines, size() - 1 would wrap around.
    size_t size = separator.size() * (lines.size() - 1);
    for (const auto& line : lines)
        size += line.size();
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += separator;
        out += lines[i];
    }
    return out;
}

QString JoinStringsW(const TTntStringList& lines, QStringView separator) {
    const int count = lines.Count();
    if (count == 0)
        return {};
    qsizetype size = separator.size() * (count - 1);
    for (int i = 0; i < count; ++i)
        size += lines[i].size();
    QString out;
    out.reserve(size);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += separator;
        out += lines[i];
    }
    return out;
}

void SplitString(std::string_view text, char delimiter, std::vector<std::string>& pieces) {
    size_t start = 0;
    // Pieces are appended to whatever the vector holds. "a,,b" adds three pieces, the middle one
    // empty, but "a," adds only one, because nothing is left after the delimiter; empty text adds
    // none.
    while (start < text.size()) {
        const size_t at = text.find(delimiter, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

void SplitStringW(QStringView text, char16_t delimiter, TTntStringList& pieces) {
    // The text ends at its first NUL, as a C string would.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text = text.left(nul);
    pieces.BeginUpdate();
    pieces.Clear();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype at = text.indexOf(QChar(delimiter), start);
        if (at < 0)
            at = text.size();
        // Quotes are stripped after the split and do not shield a delimiter: "a,b" in quotes still
        // breaks in two, and each half keeps its single quote. Add applies the sorting and
        // duplicate rules of the receiving list.
        pieces.Add(StripQuotesW(text.mid(start, at - start).toString()));
        start = at + 1;
    }
    pieces.EndUpdate();
}

std::string StripQuotes(const std::string& text) {
    // The length test keeps a lone quote character, whose front and back are the same one. One
    // pair is removed, so nested quotes lose only the outer layer.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

QString StripQuotesW(const QString& text) {
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        return text.mid(1, text.size() - 2);
    return text;
}

bool HasLetters(QStringView text) {
    return AnyChar(text, [](char16_t c) { return QChar::isLetter(c); });
}

bool HasHebrewChars(QStringView text) {
    return AnyChar(text, [](char16_t c) { return InRange(c, 0x0590, 0x05FF); });
}

bool HasGreekChars(QStringView text) {
    return AnyChar(text, [](char16_t c) { return InRange(c, 0x0342, 0x03CE) || InRange(c, 0x1F00, 0x1FFE); });
}

bool HasComplexScriptChars(QStringView text) {
    return AnyChar(text, [](char16_t c) {
        // The first range contains the one HasHebrewChars tests, so Hebrew text answers true to
        // both.
        return InRange(c, 0x0530, 0x06FF) || InRange(c, 0x0900, 0x0C7F) || InRange(c, 0x0D00, 0x0E7F) ||
               InRange(c, 0x10A0, 0x10FF) || InRange(c, 0x1900, 0x194F) || InRange(c, 0x1C00, 0x1C7F) ||
               InRange(c, 0xA800, 0xA82F) || InRange(c, 0xA880, 0xA8DF);
    });
}

bool HasCJKChars(QStringView text) {
    return AnyChar(text, [](char16_t c) {
        // Tests single units, so ideographs stored as surrogate pairs do not count.
        return InRange(c, 0x1100, 0x11FF) || InRange(c, 0x3040, 0x30FF) || InRange(c, 0x3130, 0x318F) ||
               InRange(c, 0x31F0, 0x31FF) || InRange(c, 0x4E00, 0x9FC3) || InRange(c, 0xAC00, 0xD7AF);
    });
}

// Empty text returns before bothDirections is written, so the caller should set it beforehand.
bool IsRightToLeftText(QStringView text, bool* bothDirections) {
    if (text.isEmpty())
        return false;
    bool rtl = false, ltr = false;
    // Whole code points are needed here, because some right-to-left scripts lie beyond U+FFFF.
    // Digits, blanks and punctuation decide nothing: "123" alone is not right-to-left, and mixed
    // text returns false with bothDirections set.
    for (char32_t cp : text.toUcs4()) {
        switch (QChar::direction(cp)) {
        case QChar::DirR:
        case QChar::DirAL:
            rtl = true;
            break;
        case QChar::DirL:
            ltr = true;
            break;
        default:
            break;
        }
    }
    if (bothDirections)
        *bothDirections = rtl && ltr;
    return rtl && !ltr;
}

uint32_t HashString(QStringView text) {
    uint32_t h = 0;
    // Rotates left by two bits before mixing in each unit, so order matters and early units are
    // not shifted out of long texts. "ab" goes from 0x61 to 0x184, then with 0x62 to 0x1E6. Case
    // counts, and empty text gives 0.
    for (QChar c : text)
        h = ((h << 2) | (h >> 30)) ^ c.unicode();
    return h;
}

QString Ellipsize(const QString& text, int limit) {
    if (text.size() <= limit)
        return text;
    // The dots come on top of the limit: "abcdef" with limit 4 gives "abcd...", seven units. A
    // negative limit keeps none of the text.
    return text.left(std::max(limit, 0)) + u"...";
}

QString NewGuidHex() {
    const QUuid id = QUuid::createUuid();
    // Memory order of a GUID: the first three fields little-endian.
    unsigned char bytes[16];
    // A data1 of 0x12345678 therefore starts the result with 78563412, unlike the usual dashed
    // notation, which begins with 12345678.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(id.data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        bytes[4 + i] = static_cast<unsigned char>(id.data2 >> (8 * i));
        bytes[6 + i] = static_cast<unsigned char>(id.data3 >> (8 * i));
    }
    std::copy(std::begin(id.data4), std::end(id.data4), bytes + 8);
    static const char16_t digits[] = u"0123456789ABCDEF";
    QString out(32, Qt::Uninitialized);
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = QChar(digits[bytes[i] >> 4]);
        out[2 * i + 1] = QChar(digits[bytes[i] & 0xF]);
    }
    return out;
}

} // namespace GlobalUtils

TUTF8ToWideStringPos::TUTF8ToWideStringPos(std::string text) : FText(std::move(text)) {
    // Entries count the source bytes, so malformed sequences (one unit for
    // several bytes) keep later positions right. Both units of a four-byte
    // sequence end at the same byte; a block that starts with the second unit
    // remembers it.
    qsizetype n = 0;
    size_t previousEnd = 0;
    DecodeUTF8(FText, [&](char16_t, size_t end) {
        // Runs when the first unit of a new block arrives, so entry k holds the number of bytes
        // that the first (k + 1) * BlockSize units cover.
        if (n > 0 && n % BlockSize == 0) {
            FTable.push_back(int32_t(previousEnd));
            FStartsInsidePair.push_back(end == previousEnd);
        }
        previousEnd = end;
        ++n;
    });
    FCharCount = int(n);
    // A last block that is exactly full has no following unit to trigger its entry, so it is added
    // here.
    if (n > 0 && n % BlockSize == 0) {
        FTable.push_back(int32_t(previousEnd));
        FStartsInsidePair.push_back(false);
    }
    // The total length closes the table, so it is never empty and CharPos may read back().
    // FStartsInsidePair has no entry for it.
    FTable.push_back(int32_t(FText.size()));
}

int TUTF8ToWideStringPos::CharPos(int byteCount) const {
    if (byteCount <= 0)
        return 0;
    if (byteCount >= FTable.back())
        return FCharCount;
    // The entry equal to byteCount, else the first above it.
    const size_t b = size_t(std::lower_bound(FTable.begin(), FTable.end(), byteCount) - FTable.begin());
    const int from = b == 0 ? 0 : FTable[b - 1];
    if (from >= int(FText.size()))
        return int(b) * BlockSize;
    // When a pair straddles the block border, its second unit belongs to this block but its bytes
    // end before from. Decoding from there cannot yield it, so it is added by hand.
    const int skipped = b > 0 && FStartsInsidePair[b - 1] ? 1 : 0;
    return int(b) * BlockSize + skipped +
           GlobalUtils::UTF8PrefixCharCount(std::string_view(FText).substr(size_t(from)), byteCount - from);
}

QStringView TrimBlanks(QStringView text) {
    const std::u16string_view all(text.utf16(), size_t(text.size()));
    const std::u16string_view kept = TrimBlanks(all);
    // The result views the same characters as the argument and lives no longer than they do; the
    // pointer difference gives its offset.
    return text.mid(qsizetype(kept.data() - all.data()), qsizetype(kept.size()));
}

QString TrimBlanksW(const QString& text) {
    const QStringView kept = TrimBlanks(QStringView(text));
    return text.mid(qsizetype(kept.data() - text.data()), kept.size());
}

bool TryStrToInt(std::string_view text, int& value) {
    int result = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, result);
    // from_chars takes a leading minus but no plus sign or blanks. Stopping short of the end
    // refuses "12x", and ec reports overflow; in both cases value keeps what it held.
    if (text.empty() || ec != std::errc() || end != last)
        return false;
    value = result;
    return true;
}

namespace {
template <typename Char>
constexpr Char LowerAscii(Char c) {
    // Only A to Z are folded, whatever the locale; letters such as É and é stay different.
    return c >= 'A' && c <= 'Z' ? Char(c - 'A' + 'a') : c;
}
template <typename View>
bool SameTextAsciiOf(View a, View b) {
    if (a.size() != b.size())
        return false;
    for (decltype(a.size()) i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}
} // namespace

bool SameTextAscii(std::string_view a, std::string_view b) {
    return SameTextAsciiOf(a, b);
}

bool SameTextAscii(QStringView a, QStringView b) {
    // Viewed as char16_t, the units can go through the arithmetic in LowerAscii, so one template
    // serves both widths.
    return SameTextAsciiOf(std::u16string_view(a.utf16(), size_t(a.size())),
                           std::u16string_view(b.utf16(), size_t(b.size())));
}
