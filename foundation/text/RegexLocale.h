#pragma once
// Character tables of the regular-expression facade for 8-bit text in a code
// page. The library's own table builder reads the C library's locale, which
// knows nothing of code pages such as 1253, so the tables are built here from
// the code page's characters, in the layout the library expects: lower-case
// map, case-flip map, ten class bitmaps, character-type bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

using TRegexCharTables = std::array<uint8_t, 1088>;

// The ANSI code page of a locale identifier; 1252 for one it does not know.
int LCIDToCodePage(int lcid);

// The tables of a code page, built once and kept for the life of the
// process (any thread may ask). Letters and case come from the Unicode
// classes of the code page's characters; digits and hex digits are ASCII only.
std::shared_ptr<const TRegexCharTables> RegexTablesForCodePage(int codePage);

// The character tables of one regular expression, chosen by name: "C" has
// none (the library's built-in ASCII tables); a name that reads as a decimal
// integer is a locale identifier; any other name means locale 1033.
class TRegexLocale {
public:
    explicit TRegexLocale(std::string name);

    const std::string& Name() const { return FName; }
    // Null for "C".
    const uint8_t* Tables() const { return FTables ? FTables->data() : nullptr; }

private:
    std::string FName;
    std::shared_ptr<const TRegexCharTables> FTables;
};
