/*
 * Builds the clipboard form of an HTML fragment and its plain-text counterpart. The payload is a
 * header of byte offsets followed by the document that wraps the fragment, so the constant texts
 * here and the offset constants of the header file must change together. The plain text is made
 * separately, by turning line breaks into characters before the tags are stripped.
 */
#include "markup/tags/uUtils2.h"

#include "foundation/base/ovExceptions.h"
#include "markup/tags/Filters.h"

#include <cstdio>

namespace Utils2 {

namespace {

constexpr std::string_view DocType = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
constexpr std::string_view DocStart = "<html><head><META http-equiv=Content-Type content=\"text/html; "
                                      "charset=utf-8\"></head><body><!--StartFragment-->";
constexpr std::string_view DocEnd = "<!--EndFragment--></body></html>";

// The asserts cover the document texts only. The 97 bytes before them are 13 for the version line
// and 20, 18, 24 and 22 for the offset lines; an edit there needs HtmlClipStartHtml adjusted by
// hand.
static_assert(HtmlClipStartFragment == HtmlClipStartHtml + DocType.size() + DocStart.size());
static_assert(HtmlClipEndOverhead == HtmlClipStartFragment + DocEnd.size());

// The key and the number in at least 8 zero-padded digits, CR LF.
std::string HeaderLine(const char* key, long long value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.8lld", value);
    return std::string(key) + digits + "\r\n";
}

// Scans the text once and never rescans what it inserted; from must not be empty, because the
// search advances by its length.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        result.append(text, start, at - start);
        result += to;
        start = at + from.size();
    }
    result.append(text, start);
    text = std::move(result);
}

} // namespace

std::string HtmlClipboardDocument(std::string_view fragment) {
    std::string document;
    document.reserve(fragment.size() + HtmlClipEndOverhead - HtmlClipStartHtml);
    document += DocType;
    document += DocStart;
    document += fragment;
    document += DocEnd;
    return document;
}

std::string BuildHtmlClipboardPayload(std::string_view fragment) {
    const auto length = static_cast<long long>(fragment.size());
    // The header has room for 8 digits; a longer number would move every
    // offset it gives.
    if (length + HtmlClipEndOverhead > 99999999)
        throw ERangeError(QStringLiteral("HTML fragment too long for the clipboard"));
    std::string payload = "Version:1.0\r\n";
    payload += HeaderLine("StartHTML:", HtmlClipStartHtml);
    // A fragment of 10 bytes gives EndHTML 311, StartFragment 269 and EndFragment 279.
    payload += HeaderLine("EndHTML:", length + HtmlClipEndOverhead);
    payload += HeaderLine("StartFragment:", HtmlClipStartFragment);
    payload += HeaderLine("EndFragment:", length + HtmlClipStartFragment);
    payload += HtmlClipboardDocument(fragment);
    payload += '\0';
    return payload;
}

QString HtmlFragmentToText(std::string_view fragment) {
    std::string text(fragment);
    ReplaceAll(text, "<br>", "\r\n");
    // Needs the line ends made just above: "a<br> b" becomes "a\r\nb". Only one blank goes per
    // line end.
    ReplaceAll(text, "\r\n ", "\r\n");
    Filters::StripTagsInPlace(text);
    return QString::fromUtf8(text);
}

} // namespace Utils2
