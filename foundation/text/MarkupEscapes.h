#pragma once
// The small exact text transformations that module text needs on its way
// between plain text, RTF, HTML, URLs, settings values and file names.

#include "foundation/base/ovColors.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QBuffer;
class QRect;

// One-call helpers over the regular-expression facade (foundation/text/pcre5.h),
// with its option word (512 UTF-8, 514 UTF-8 and case-insensitive) and
// replacement templates. Positions are 0-based byte offsets. An invalid
// pattern raises the facade's ERegexException.
//
// The values of capture groups 1..n of the first match at or after start,
// concatenated; empty when nothing matches.
std::string RegexExtractGroups(const std::string& text, const std::string& pattern, int start, uint16_t options);
// For every match at or after start, every non-empty value of groups 1..n
// is added to the list, in order.
void RegexCollectGroups(const std::string& text, const std::string& pattern, std::vector<std::string>& list,
                        uint16_t options, int start);
// Every match replaced by the expanded template.
std::string RegexReplace(const std::string& text, const std::string& pattern, const std::string& replacement,
                         uint16_t options);
// True when the pattern matches somewhere in the text.
bool RegexIsMatch(const std::string& text, const std::string& pattern, uint16_t options);

// "#RRGGBB" of the colour's absolute value, upper-case hexadecimal. Throws
// EIntOverflow for the value with only the top bit set.
QString ColorToHtmlHex(TColor color);

namespace GlobalUtils {

// RTF: "\" -> "\\", then "{" -> "\{", then "}" -> "\}"; and back.
std::string EscapeRtf(std::string_view text);
QString EscapeRtfW(QStringView text);
std::string UnescapeRtf(std::string_view text);
// Every byte 128..255 as "\'" and two lower-case hexadecimal digits.
std::string AnsiToRtfHex(std::string_view text);
// Every UTF-16 code unit from 128 up as "\u", its unsigned decimal value and
// "?"; the others copied as bytes.
std::string WideToRtfText(QStringView text);
// "{\colortbl \redR\greenG\blueB;...}" of the colours as stored; empty for
// no colours.
std::string RtfColorTable(const std::vector<TColor>& colors);

// "&lt;", "&gt;", "&amp;", "&quot;" in that order; no other entity.
std::string DecodeHtmlEntities(std::string_view text);

// A new memory stream, positioned at 0, of the HTML text in which every
// "&pi" not followed by ";" became "&amp;pi"; none for an empty text.
std::unique_ptr<QBuffer> HtmlTextToStream(const std::string& text);

// "-", ".", "_", ASCII digits and letters stay; every other byte becomes
// "%" and two upper-case hexadecimal digits.
std::string URLEncode(std::string_view text);
// "%hh" becomes the byte; an invalid pair leaves the "%" as it is; a "%"
// with fewer than two characters after it ends decoding; "+" stays "+".
std::string URLDecode(std::string_view text);
// "=" <-> "%3D" and "&" <-> "%26", nothing else.
QString EscapeQueryChars(const QString& text);
QString UnescapeQueryChars(const QString& text);

// A pattern that settings or a module supply, filled with one text: "%s"
// becomes the text, "%%" a "%". Anything else after a "%", a "%" at the
// end, or a second "%s" (there is only one text) makes the pattern fail:
// the result is none and the caller takes its fallback. Nothing else of a
// format language is honoured, so such a pattern can never reach memory it
// does not own.
std::optional<std::string> FormatPattern(std::string_view pattern, std::string_view text);
std::optional<QString> FormatPatternW(QStringView pattern, QStringView text);

// The value of an attribute in markup-like text: after the first occurrence
// of the name, the first "=", blanks and tabs skipped; a value in double or
// single quotes runs to the next equal quote (quotes removed), otherwise up
// to and including the next blank or tab. Empty when the name is absent.
std::string ExtractAttrValue(std::string_view text, std::string_view name, bool trim);
// The same on wide text, always trimmed.
QString ExtractAttrValueW(QStringView text, QStringView name);
// The text after the first occurrence of the key up to the next "|" or the
// end; empty when the key is absent. For a flag key ("_STRONG_") an
// occurrence that begins a longer flag ("_STRONG_IN_ORIG_") does not count.
QString ExtractPipeValue(QStringView text, QStringView key);

// The colour (system colours resolved) with its luminance on the 0..240 HLS
// scale replaced; hue and saturation kept. Throws ERangeError for a
// luminance outside 0..65535.
TColor ColorWithLuminance(TColor color, int luminance);
// The colour's luminance (system colours resolved) on the same scale.
int ColorLuminance(TColor color);
// 0.212671 R + 0.71516 G + 0.072169 B of the bytes as stored below 150.
bool IsDarkColor(TColor color);

// "left,top,right,bottom" of the rectangle's edges as stored in its
// coordinates (QRect::getCoords).
QString RectToStr(const QRect& rect);
// The default, replaced by the first four comma-separated unsigned numbers
// found anywhere in the text (left, top, right, bottom); a number too large
// for an integer leaves the default.
QRect StrToRect(const QString& text, const QRect& defaultRect);

// Each of \ / : * ? " < > | replaced by the replacement character; with ":"
// as the replacement, by "%" and its decimal character code instead.
QString SanitizeFileName(const QString& fileName, QChar replacement);

} // namespace GlobalUtils
