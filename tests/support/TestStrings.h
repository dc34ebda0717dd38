#pragma once
// Short spellings of the strings the tests build: UTF-16 literals (u"...")
// and UTF-8 literals as QString.

#include <QString>

#include <string_view>

inline QString U16(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

inline QString Q(const char* text) {
    return QString::fromUtf8(text);
}
