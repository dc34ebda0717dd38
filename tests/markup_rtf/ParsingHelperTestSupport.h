#pragma once
// A parsing helper with every display option off, for converting one verse
// at a time.

#include "markup/rtf/uFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

class ParsingHelperTest : public ::testing::Test {
protected:
    std::string Convert(std::string_view text) {
        h.BeginVerse();
        return h.ConvertVerse(text);
    }
    TBibleFormatOptions& Options() { return h.FormatOptions; }

    TParsingHelper h;
};

// The pseudo-link around text that must not act as a link.
inline std::string NoLink(const std::string& text) {
    return "{\\field{\\*\\fldinst HYPERLINK \"_NOLINK_|_IGNORE_\"}{\\fldrslt " + text + "}}";
}
