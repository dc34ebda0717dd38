#pragma once
// The HTML clipboard payload: an HTML fragment (UTF-8) laid out as the
// clipboard format "HTML Format" of Windows, with its byte offsets in a
// fixed header, and the plain text that goes beside it. Pure functions; the
// clipboard write itself is Utils2::CopyHtmlToClipboard (markup/ui).

#include <QString>
#include <string>
#include <string_view>

namespace Utils2 {

// The header offsets of the payload; the fragment adds its byte length to
// the two ends.
inline constexpr int HtmlClipStartHtml = 97;
inline constexpr int HtmlClipStartFragment = 269;
inline constexpr int HtmlClipEndOverhead = 301;

// The payload: "Version:1.0", StartHTML, EndHTML, StartFragment and
// EndFragment (each a key and 8 zero-padded digits, CR LF), the document
// around the fragment, and a terminating zero byte that no offset counts.
std::string BuildHtmlClipboardPayload(std::string_view fragment);

// The HTML document of the payload, from StartHTML up to EndHTML.
std::string HtmlClipboardDocument(std::string_view fragment);

// The fragment as plain text: "<br>" (this case only) ends a line, a blank
// after a line end goes, tags go together with the markup's heading,
// footnote and note blocks, and the UTF-8 is decoded. Character entities
// stay as they are.
QString HtmlFragmentToText(std::string_view fragment);

} // namespace Utils2
