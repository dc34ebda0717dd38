#include "foundation/text/SearchFoldings.h"

#include "foundation/text/SearchFoldingsConst.h"
#include "foundation/text/TextUtils.h"

#include <QChar>
#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Entry values of the wide table besides the folded character itself.
constexpr uint16_t NotComputed = 0;
constexpr uint16_t Dropped = 0xFFFF;

// One entry per code unit U+0000..U+FFFE. Entries are computed on first need
// by whichever thread meets the character; the value depends only on the
// character, so racing writers store the same value and a relaxed atomic is
// enough to keep the reads and writes whole.
std::atomic<uint16_t> gWideTable[0xFFFF];

bool IsMark(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// First code point of text that is not a combining mark; 0 when none.
char32_t FirstBase(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!IsMark(c))
            return c;
    }
    return 0;
}

uint16_t ComputeEntry(char16_t c) {
    const char32_t base = FirstBase(QString(QChar(c)).normalized(QString::NormalizationForm_KD));
    if (base > 0xFFFF) // cannot stand in one code unit: the character stays
        return c;
    const char32_t folded = QChar::toLower(base);
    if (folded == 0 || (folded >= 0x200B && folded <= 0x200D))
        return Dropped;
    return uint16_t(folded);
}

inline uint16_t Entry(char16_t c) {
    if (c == 0xFFFF) // outside the table: kept as it is
        return c;
    uint16_t e = gWideTable[c].load(std::memory_order_relaxed);
    if (e == NotComputed) {
        e = ComputeEntry(c);
        gWideTable[c].store(e, std::memory_order_relaxed);
    }
    return e;
}

// ASCII folds by rule to its lower case, NUL disappears (0 here), and with
// quote folding " ' ` become an apostrophe. Most verse text is ASCII, so
// these tables spare it the wide table's per-character work.
using TAsciiFold = std::array<char16_t, 128>;
constexpr TAsciiFold MakeAsciiFold(bool foldQuotes) {
    TAsciiFold table{};
    for (char16_t c = 1; c < 128; ++c)
        table[c] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    if (foldQuotes)
        table[u'"'] = table[u'`'] = u'\'';
    return table;
}
constexpr TAsciiFold AsciiFold = MakeAsciiFold(false);
constexpr TAsciiFold AsciiFoldQuotes = MakeAsciiFold(true);

inline bool IsQuoteLike(char16_t c) {
    switch (c) {
    case 0x0022:
    case 0x0027:
    case 0x0060:
    case 0x00B4:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
        return true;
    default:
        return false;
    }
}

// Letter classes of one code page: 1 letter, 2 decimal digit, 3 other
// number, 0 anything else.
using TLetterClasses = std::array<uint8_t, 256>;

TLetterClasses BuildLetterClasses(int codePage) {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b)
        bytes[size_t(b)] = char(b);
    const QString wide = GlobalUtils::CodePageToWide(bytes, codePage);
    TLetterClasses classes{};
    for (int b = 0; b < 256 && b < wide.size(); ++b) {
        const QChar c = wide[b];
        if (c.isLetter())
            classes[size_t(b)] = 1;
        else if (c.category() == QChar::Number_DecimalDigit)
            classes[size_t(b)] = 2;
        else if (c.category() == QChar::Number_Other || c.category() == QChar::Number_Letter)
            classes[size_t(b)] = 3;
    }
    return classes;
}

const TLetterClasses& LetterClasses(int codePage) {
    static const auto tables = [] {
        std::map<int, TLetterClasses> map;
        for (int cp : FoldingsConst::BuiltInCodePages)
            map.emplace(cp, BuildLetterClasses(cp));
        return map;
    }();
    const auto it = tables.find(codePage);
    return it != tables.end() ? it->second : tables.at(1252);
}

// The byte's character, decomposed, first character that is not a combining
// mark, lower-cased and written back in the code page. A byte without a
// character (a lead byte of a multi-byte code page included), made only of
// marks, or whose result has no single-byte form stays itself.
uint8_t FoldByte(uint8_t b, int codePage) {
    const QString wide = GlobalUtils::CodePageToWide(std::string(1, char(b)), codePage);
    if (wide.size() != 1 || wide[0].unicode() == 0xFFFD)
        return b;
    const char32_t base = FirstBase(wide.normalized(QString::NormalizationForm_D));
    if (base == 0 || base > 0xFFFF)
        return b;
    const int back = GlobalUtils::WideCharToCodePageByte(char16_t(QChar::toLower(base)), codePage);
    return back < 0 ? b : uint8_t(back);
}

std::unique_ptr<TAnsiFoldTable> BuildFoldTable(int codePage) {
    auto table = std::make_unique<TAnsiFoldTable>();
    const bool available = GlobalUtils::IsCodePageAvailable(codePage);
    for (int b = 0; b < 256; ++b)
        (*table)[size_t(b)] = available ? FoldByte(uint8_t(b), codePage) : uint8_t(b);
    if (codePage != 1251)
        (*table)[255] = 0;
    for (const auto& d : FoldingsConst::Deviations) {
        if (d.codePage != codePage)
            continue;
        for (int b = d.first; b <= d.last; ++b)
            (*table)[size_t(b)] = d.value < 0 ? uint8_t(b) : uint8_t(d.value);
    }
    return table;
}

} // namespace

namespace Foldings {

QString FoldText(QStringView text, bool foldQuotes) {
    if (text.isEmpty())
        return {};
    QString out(text.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* d = begin;
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    const TAsciiFold& ascii = foldQuotes ? AsciiFoldQuotes : AsciiFold;
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i beforeA = _mm_set1_epi16('A' - 1), afterZ = _mm_set1_epi16('Z' + 1);
    const __m128i toLower = _mm_set1_epi16('a' - 'A');
    const __m128i quote = _mm_set1_epi16('"'), grave = _mm_set1_epi16('`'), apostrophe = _mm_set1_epi16('\'');
#endif
    while (s < end) {
        const char16_t* blockEnd = std::min(s + 8, end);
#ifdef __SSE2__
        // Eight ASCII characters without NUL fold at once.
        if (blockEnd - s == 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) == 0xFFFF &&
                _mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)) == 0) {
                const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(v, beforeA), _mm_cmplt_epi16(v, afterZ));
                v = _mm_add_epi16(v, _mm_and_si128(upper, toLower));
                if (foldQuotes) {
                    const __m128i q = _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, grave));
                    v = _mm_or_si128(_mm_andnot_si128(q, v), _mm_and_si128(q, apostrophe));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
                s += 8;
                d += 8;
                continue;
            }
        }
#endif
        for (; s < blockEnd; ++s) {
            const char16_t c = *s;
            if (c < 128) {
                if (const char16_t f = ascii[c])
                    *d++ = f;
                continue;
            }
            if (foldQuotes && IsQuoteLike(c)) {
                *d++ = u'\'';
                continue;
            }
            const uint16_t e = Entry(c);
            if (e != Dropped || c == 0xFFFF)
                *d++ = e;
        }
    }
    out.truncate(d - begin);
    return out;
}

QString FoldTextAndQuotes(QStringView text) {
    return FoldText(text, true);
}

int FoldedPosToTextPos(int n, QStringView text) {
    if (n < 1)
        return n;
    int kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0xFFFF || Entry(c) != Dropped) {
            if (++kept == n)
                return int(i) + 1;
        }
    }
    return int(text.size()) + 1;
}

int UTF8BytePosToCharPos(std::string_view text, int bytePos) {
    if (bytePos <= 1) // also keeps bytePos - 1 from overflowing
        return 1;
    return GlobalUtils::UTF8PrefixCharCount(text, bytePos - 1) + 1;
}

bool IsLetterInCodePage(uint8_t byte, int codePage) {
    return LetterClasses(codePage)[byte] == 1;
}

bool IsLetterOrDigitInCodePage(uint8_t byte, int codePage) {
    return (byte >= '0' && byte <= '9') || IsLetterInCodePage(byte, codePage);
}

const TAnsiFoldTable& GetAnsiFoldTable(int codePage) {
    if (codePage == CP_ACP)
        codePage = SystemCodePage();
    // Tables are built once per code page and never freed, so the references
    // handed out stay valid; the map is guarded because any thread folds.
    static std::mutex lock;
    static std::map<int, std::unique_ptr<TAnsiFoldTable>> tables;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = tables[codePage];
    if (!slot)
        slot = BuildFoldTable(codePage);
    return *slot;
}

std::string FoldAnsiText(std::string_view text, int codePage) {
    std::string out(text);
    FoldAnsiTextWithTable(out, GetAnsiFoldTable(codePage));
    return out;
}

void FoldAnsiTextWithTable(std::string& text, const TAnsiFoldTable& table) {
    for (char& c : text)
        c = char(table[static_cast<uint8_t>(c)]);
}

} // namespace Foldings
