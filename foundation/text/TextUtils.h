#pragma once
// Text and encoding utilities: UTF-8 and code-page conversions, UTF-8
// detection, byte-offset to character-offset mapping, splitting and joining,
// script tests and a few small value helpers.
//
// Wide text is QString (UTF-16, positions count code units); 8-bit text is
// std::string (UTF-8 or a code page the caller names).

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TTntStringList;
class TObject;

// Code-page numbers with a meaning of their own.
constexpr int CP_ACP = 0;      // the system ANSI code page (SystemCodePage())
constexpr int CP_UTF8 = 65001;

// The code page that stands for "the system ANSI code page". Linux has none,
// so it is one process-wide setting; 1252 until changed.
int SystemCodePage();
void SetSystemCodePage(int codePage);

// UTF-8 <-> UTF-16. A malformed byte and an overlong form each decode to one
// U+FFFD; a four-byte sequence decodes to a surrogate pair, and a surrogate
// pair written as two three-byte sequences is accepted too. Encoding writes a
// surrogate pair as one four-byte sequence and a lone surrogate as U+FFFD.
QString UTF8ToWide(std::string_view text);
std::string WideToUTF8(QStringView text);

// A Unicode letter, a CJK unified ideograph U+4E00..U+9FC3 or a Hangul
// syllable U+AC00..U+D7A3; the second also accepts decimal digits.
bool IsLetterOrCJK(char16_t c);
bool IsLetterDigitOrCJK(char16_t c);

// The value of a hexadecimal digit (either case); -1 for any other character.
constexpr int HexDigitValue(char16_t c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The text without the characters up to U+0020 at both ends.
template <typename Char>
std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char> text) {
    auto isBlank = [](Char c) { return std::make_unsigned_t<Char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}
// The same for wide text.
QStringView TrimBlanks(QStringView text);
QString TrimBlanksW(const QString& text);

// The whole text as a decimal integer: an optional "-" and digits, nothing
// else (no blanks, no "+"), within the range of int. False otherwise.
bool TryStrToInt(std::string_view text, int& value);

// Equal when ASCII letters are compared without regard to case (other
// characters compare exactly).
bool SameTextAscii(std::string_view a, std::string_view b);
bool SameTextAscii(QStringView a, QStringView b);

inline int IfThenInt(bool flag, int a, int b) { return flag ? a : b; }
inline std::string IfThenStr(bool flag, const std::string& a, const std::string& b) { return flag ? a : b; }
inline QString IfThenWStr(bool flag, const QString& a, const QString& b) { return flag ? a : b; }
inline TObject* IfThenObj(bool flag, TObject* a, TObject* b) { return flag ? a : b; }
inline uint8_t IfThenByte(bool flag, uint8_t a, uint8_t b) { return flag ? a : b; }

namespace GlobalUtils {

// 8-bit text in a code page (CP_ACP = the system code page) to UTF-16 and
// back. Bytes the code page does not define become U+FFFD; characters it
// cannot hold become their nearest form or "?". An unknown code page gives
// an empty result.
QString CodePageToWide(std::string_view text, int codePage);
std::string WideToCodePage(QStringView text, int codePage);
std::string CodePageToUTF8(std::string_view text, int codePage);
// The same, read a character at a time: for each UTF-16 unit of the result,
// the offset of the byte its character begins at in starts (a double-byte
// character's two bytes give one character; a byte the code page does not
// define, or a sequence cut short, one U+FFFD).
QString CodePageToWide(std::string_view text, int codePage, std::vector<qsizetype>& starts);
// A code page's converter made once and kept: text read as CodePageToWide
// with starts reads it, as often as asked, without opening the converter
// again (glibc loads a multi-byte code page's modules at an open and may
// unload them at the close: some milliseconds where conversions of two kinds
// take turns). Single-byte code pages read through their tables. One thread
// at a time.
class TCodePageReader {
public:
    explicit TCodePageReader(int codePage);
    ~TCodePageReader();
    TCodePageReader(const TCodePageReader&) = delete;
    TCodePageReader& operator=(const TCodePageReader&) = delete;

    // False for a code page that cannot be read here: Read gives nothing.
    bool Ok() const;
    QString Read(std::string_view text, std::vector<qsizetype>& starts);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
// The one byte that stands for the character in the code page exactly (no
// near form); -1 when there is none.
int WideCharToCodePageByte(char16_t c, int codePage);
// True when the code page can be converted here.
bool IsCodePageAvailable(int codePage);

// Font character set <-> code page; 1 (default charset) and 0 when unknown.
int CodePageToCharset(int codePage);
int CharsetToCodePage(int charset);

// Whether the first character beyond ASCII is a well-formed UTF-8 sequence
// (false for ASCII text).
bool LooksLikeUTF8(std::string_view text);
// Whether the whole text is well-formed UTF-8 (no overlong form, no
// surrogate, nothing past U+10FFFF, no sequence cut short); true for ASCII.
bool IsValidUTF8(std::string_view text);
bool LooksLikeUTF8W(QStringView text);
QString DecodeIfUTF8(const QString& text);
bool IsASCII(std::string_view text);
std::string StripUTF8BOM(std::string_view text);
std::string WideToRawBytes(QStringView text);
// Characters that the first byteCount bytes of the UTF-8 text decode to. A
// count inside a sequence counts that sequence's character as started.
int UTF8PrefixCharCount(std::string_view text, int byteCount);

std::string JoinStrings(const std::vector<std::string>& lines, std::string_view separator);
QString JoinStringsW(const TTntStringList& lines, QStringView separator);
void SplitString(std::string_view text, char delimiter, std::vector<std::string>& pieces);
void SplitStringW(QStringView text, char16_t delimiter, TTntStringList& pieces);
std::string StripQuotes(const std::string& text);
QString StripQuotesW(const QString& text);

bool HasLetters(QStringView text);
bool HasHebrewChars(QStringView text);
bool HasGreekChars(QStringView text);
bool HasComplexScriptChars(QStringView text);
bool HasCJKChars(QStringView text);
// True when the text has right-to-left characters and no left-to-right ones;
// bothDirections becomes true when both kinds occur (untouched for empty text).
bool IsRightToLeftText(QStringView text, bool* bothDirections = nullptr);

uint32_t HashString(QStringView text);
QString Ellipsize(const QString& text, int limit);
QString NewGuidHex();

} // namespace GlobalUtils

// Maps byte counts of one UTF-8 text to character counts without decoding the
// whole text again: Table[i] holds the byte length of the first (i+1)*1000
// characters, the last entry the byte length of the whole text.
class TUTF8ToWideStringPos {
public:
    static constexpr int BlockSize = 1000;

    explicit TUTF8ToWideStringPos(std::string text);

    // Characters in the first byteCount bytes; past the end, the full count.
    int CharPos(int byteCount) const;

    const std::vector<int32_t>& Table() const { return FTable; }
    const std::string& Text() const { return FText; }

private:
    std::string FText;
    std::vector<int32_t> FTable;
    std::vector<bool> FStartsInsidePair; // per entry but the last: the next block starts inside a pair
    int FCharCount = 0;
};
