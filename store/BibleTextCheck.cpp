#include "store/BibleTextCheck.h"

#include "foundation/base/FileIO.h"
#include "foundation/lang/ovMessages.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Control bytes have no place in a verse; tabs, line ends, vertical tab and
// form feed may come from old editors and do no harm.
bool IsControlByte(uint8_t b) {
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r') || b == 0x7F;
}

// The length of the valid UTF-8 sequence at p (at most end), or 0 when none
// starts there: no overlong forms, no surrogates, nothing above U+10FFFF.
int Utf8SequenceLength(const uint8_t* p, const uint8_t* end) {
    const uint8_t b = p[0];
    if (b < 0x80)
        return 1;
    int length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
        length = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else
        return 0;
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

[[noreturn]] void Refuse(const char* key, int line) {
    throw EBibleTextError(FormatMessage(GetMessageText(key), {QString::number(line)}));
}

// Eight bytes of printable ASCII (0x20..0x7E) at p: true only when every
// one is; a false answer merely sends the bytes to the byte-wise check.
bool PrintableAscii8(const uint8_t* p) {
    uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    // A byte below 0x20 borrows in the subtraction, one of 0x7F or above
    // sets its high bit in the addition or already has it set; the lowest
    // such byte is never masked by a carry or borrow from below.
    constexpr uint64_t Ones = 0x0101010101010101ull;
    return (((w - 0x20 * Ones) | (w + Ones) | w) & (0x80 * Ones)) == 0;
}

} // namespace

void CheckBibleText(const QString& path, int lines) {
    CheckBibleText(ReadFileBytes(path), lines);
}

void CheckBibleText(std::string_view bytes, int lines) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* const end = p + bytes.size();
    const bool utf8 = bytes.starts_with("\xEF\xBB\xBF");
    if (utf8)
        p += 3;
    int line = 1;
    // Only the verse lines: what follows them (the properties) is read as
    // the properties say.
    while (p < end && line <= lines) {
        // Most of a text is plain ASCII: passed over eight bytes at a time.
        while (end - p >= 8 && PrintableAscii8(p))
            p += 8;
        if (p == end)
            break;
        if (*p == '\n') {
            ++line;
            ++p;
            continue;
        }
        if (IsControlByte(*p))
            Refuse("rc_msg_bible_text_unreadable", line);
        if (utf8) {
            const int length = Utf8SequenceLength(p, end);
            if (length == 0)
                Refuse("rc_msg_bible_text_unreadable", line);
            p += length;
        } else
            ++p;
    }
    // The last verse line may end without a line end.
    const bool lastLineOpen = p == end && bytes.size() > (utf8 ? 3u : 0u) && bytes.back() != '\n';
    const int complete = line - 1 + (lastLineOpen ? 1 : 0);
    if (complete < lines)
        Refuse("rc_msg_bible_text_cut", complete);
}
