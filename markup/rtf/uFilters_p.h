#pragma once
// Shared by the parts of the tag converter.

#include <string>
#include <string_view>

namespace ParsingHelperDetail {

// The start of a pseudo-link: text that must not act as a link (headings,
// blocks, brackets, marks); closed by "}}".
inline constexpr const char* NoLinkField = "{\\field{\\*\\fldinst HYPERLINK \"_NOLINK_|_IGNORE_\"}{\\fldrslt ";

// Every occurrence, left to right; a replacement is not searched again.
inline void ReplaceAll(std::string& text, std::string_view what, std::string_view by) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
}

} // namespace ParsingHelperDetail
