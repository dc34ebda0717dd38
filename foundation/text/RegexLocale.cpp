#include "foundation/text/RegexLocale.h"

#include "foundation/text/TextUtils.h"

#include <QChar>
#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr int DefaultLCID = 1033;

// Offsets inside the tables; the class bitmaps are 32 bytes each.
constexpr int LowerCaseMap = 0;
constexpr int FlipCaseMap = 256;
constexpr int ClassBits = 512;
constexpr int CharTypes = 512 + 320;
enum ClassBitmap { cbSpace, cbXDigit, cbDigit, cbUpper, cbLower, cbWord, cbGraph, cbPrint, cbPunct, cbCntrl };
enum CharType : uint8_t { ctSpace = 0x01, ctLetter = 0x02, ctLowerLetter = 0x04, ctDigit = 0x08, ctWord = 0x10 };

bool IsAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsAsciiHexDigit(char16_t c) {
    return IsAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

std::unique_ptr<TRegexCharTables> BuildTables(int codePage) {
    char16_t wide[256];
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString w = GlobalUtils::CodePageToWide(std::string_view(&byte, 1), codePage);
        wide[b] = w.size() == 1 ? w[0].unicode() : char16_t(0xFFFD);
    }
    // A case partner outside the code page leaves the byte as it is.
    auto mapCase = [&](int b, char16_t partner) {
        const int byte = GlobalUtils::WideCharToCodePageByte(partner, codePage);
        return byte < 0 ? uint8_t(b) : uint8_t(byte);
    };

    auto tables = std::make_unique<TRegexCharTables>();
    uint8_t* t = tables->data();
    std::memset(t, 0, tables->size());
    for (int b = 0; b < 256; ++b) {
        const char16_t c = wide[b];
        const bool defined = c != 0xFFFD;
        const QChar ch(c);
        const bool lower = defined && ch.isLower();
        const bool upper = defined && ch.isUpper();
        const bool alpha = defined && ch.isLetter();
        const bool digit = IsAsciiDigit(c);
        const bool alnum = alpha || digit;
        const bool space = defined && ch.isSpace();
        const bool cntrl = defined && ch.category() == QChar::Other_Control;
        const bool print = defined && !cntrl;
        const bool graph = print && !space;

        const uint8_t toLower = defined ? mapCase(b, ch.toLower().unicode()) : uint8_t(b);
        const uint8_t toUpper = defined ? mapCase(b, ch.toUpper().unicode()) : uint8_t(b);
        t[LowerCaseMap + b] = toLower;
        t[FlipCaseMap + b] = lower ? toUpper : toLower;

        auto setBit = [&](ClassBitmap map, bool on) {
            if (on)
                t[ClassBits + map * 32 + b / 8] |= uint8_t(1u << (b & 7));
        };
        setBit(cbSpace, space);
        setBit(cbXDigit, IsAsciiHexDigit(c));
        setBit(cbDigit, digit);
        setBit(cbUpper, upper);
        setBit(cbLower, lower);
        setBit(cbWord, alnum || c == u'_');
        setBit(cbGraph, graph);
        setBit(cbPrint, print);
        setBit(cbPunct, graph && !alnum);
        setBit(cbCntrl, cntrl);

        uint8_t type = 0;
        if (space)
            type |= ctSpace;
        if (alpha)
            type |= ctLetter;
        if (lower)
            type |= ctLowerLetter;
        if (digit)
            type |= ctDigit;
        if (alnum || c == u'_')
            type |= ctWord;
        t[CharTypes + b] = type;
    }
    return tables;
}

} // namespace

int LCIDToCodePage(int lcid) {
    const int language = lcid & 0x3FF;
    const int sublanguage = (lcid >> 10) & 0x3F;
    switch (language) {
    case 0x01: // Arabic
    case 0x20: // Urdu
    case 0x29: // Farsi
        return 1256;
    case 0x02: // Bulgarian
    case 0x19: // Russian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
    case 0x2F: // Macedonian
    case 0x3F: // Kazakh
    case 0x40: // Kyrgyz
    case 0x44: // Tatar
    case 0x50: // Mongolian
        return 1251;
    case 0x04: // Chinese: simplified in the PRC and Singapore, traditional elsewhere
        return sublanguage == 2 || sublanguage == 4 ? 936 : 950;
    case 0x05: // Czech
    case 0x0E: // Hungarian
    case 0x15: // Polish
    case 0x18: // Romanian
    case 0x1B: // Slovak
    case 0x1C: // Albanian
    case 0x24: // Slovenian
        return 1250;
    case 0x08: // Greek
        return 1253;
    case 0x0D: // Hebrew
        return 1255;
    case 0x11: // Japanese
        return 932;
    case 0x12: // Korean
        return 949;
    case 0x1A: // Croatian, Serbian and Bosnian: Cyrillic forms use 1251
        return sublanguage == 3 || sublanguage == 7 || sublanguage == 8 ? 1251 : 1250;
    case 0x1E: // Thai
        return 874;
    case 0x1F: // Turkish
        return 1254;
    case 0x2C: // Azeri
    case 0x43: // Uzbek
        return sublanguage == 2 ? 1251 : 1254;
    case 0x25: // Estonian
    case 0x26: // Latvian
    case 0x27: // Lithuanian
        return 1257;
    case 0x2A: // Vietnamese
        return 1258;
    default:
        return 1252;
    }
}

std::shared_ptr<const TRegexCharTables> RegexTablesForCodePage(int codePage) {
    // Regular expressions are compiled on any thread (the SQL function
    // REGEXP runs on the connection's thread), so the cache is guarded.
    static std::mutex lock;
    static std::map<int, std::shared_ptr<const TRegexCharTables>> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto& tables = cache[codePage];
    if (!tables)
        tables = BuildTables(codePage);
    return tables;
}

TRegexLocale::TRegexLocale(std::string name) : FName(std::move(name)) {
    if (FName == "C")
        return;
    int lcid = DefaultLCID;
    // The whole name as a decimal integer, like a locale identifier "1253".
    if (!TryStrToInt(FName, lcid))
        lcid = DefaultLCID;
    int codePage = LCIDToCodePage(lcid);
    if (!GlobalUtils::IsCodePageAvailable(codePage))
        codePage = 1252;
    FTables = RegexTablesForCodePage(codePage);
}
