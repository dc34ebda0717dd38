#include "store/BibleTextCheck.h"

#include "foundation/base/FileIO.h"
#include "foundation/lang/ovMessages.h"

#include <QString>

#include <cstdint>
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

} // namespace

void CheckBibleText(const QString& path, int lines) {
    const std::string bytes = ReadFileBytes(path);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* const end = p + bytes.size();
    const bool utf8 = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (utf8)
        p += 3;
    int line = 1;
    // Only the verse lines: what follows them (the properties) is read as
    // the properties say.
    while (p < end && line <= lines) {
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
