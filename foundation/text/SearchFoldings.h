#pragma once
// Search folding: text reduced to the lower-case form of its base letters, so
// that searches find Jesus in JESUS, Ἰησοῦς in ιησους and café in cafe, with
// the means to point back into the unfolded text.
//
// Wide text folds through one process-wide table over the 16-bit range that
// fills itself as characters are met; 8-bit text in a code page folds through
// a 256-byte table per code page. All tables are safe to use from any thread.

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Byte-for-byte fold table of one code page.
using TAnsiFoldTable = std::array<uint8_t, 256>;

namespace Foldings {

// Every character becomes the lower case of its base letter (compatibility
// decomposition, first character that is not a combining mark); combining
// marks, U+0000 and the zero-width space, non-joiner and joiner disappear.
// With foldQuotes the eight quote-like characters " ' ` ´ ‘ ’ “ ” all become
// an apostrophe. The result is never longer than the text.
QString FoldText(QStringView text, bool foldQuotes = false);
QString FoldTextAndQuotes(QStringView text);

// 1-based position in text of the n-th character that folding keeps; the
// length + 1 when fewer are kept. A position below 1 is given back unchanged.
int FoldedPosToTextPos(int n, QStringView text);

// Characters (UTF-16 code units) that the first bytePos - 1 bytes of the
// UTF-8 text decode to, plus 1.
int UTF8BytePosToCharPos(std::string_view text, int bytePos);

// Letter tests of one byte in a code page (874 and 1250..1258; any other code
// page is looked at as 1252). The second also accepts the ASCII digits.
bool IsLetterInCodePage(uint8_t byte, int codePage);
bool IsLetterOrDigitInCodePage(uint8_t byte, int codePage);

// The fold table of a code page; built on first use and kept for the life of
// the process, so the reference stays valid.
const TAnsiFoldTable& GetAnsiFoldTable(int codePage);
std::string FoldAnsiText(std::string_view text, int codePage);
void FoldAnsiTextWithTable(std::string& text, const TAnsiFoldTable& table);

} // namespace Foldings
