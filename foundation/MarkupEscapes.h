#pragma once
// The small exact text transformations that module text needs on its way
// between plain text, RTF, HTML, URLs, settings values and file names.

#include "foundation/ovColors.h"

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>
#include <vector>

class QRect;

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

// "-", ".", "_", ASCII digits and letters stay; every other byte becomes
// "%" and two upper-case hexadecimal digits.
std::string URLEncode(std::string_view text);
// "%hh" becomes the byte; an invalid pair leaves the "%" as it is; a "%"
// with fewer than two characters after it ends decoding; "+" stays "+".
std::string URLDecode(std::string_view text);
// "=" <-> "%3D" and "&" <-> "%26", nothing else.
QString EscapeQueryChars(const QString& text);
QString UnescapeQueryChars(const QString& text);

// The value of an attribute in markup-like text: after the first occurrence
// of the name, the first "=", blanks and tabs skipped; a value in double or
// single quotes runs to the next equal quote (quotes removed), otherwise up
// to and including the next blank or tab. Empty when the name is absent.
std::string ExtractAttrValue(std::string_view text, std::string_view name, bool trim);
// The same on wide text, always trimmed.
QString ExtractAttrValueW(QStringView text, QStringView name);
// The text after the first occurrence of the key up to the next "|" or the
// end; empty when the key is absent.
QString ExtractPipeValue(QStringView text, QStringView key);

// The colour (system colours resolved) with its luminance on the 0..240 HLS
// scale replaced; hue and saturation kept. Throws ERangeError for a
// luminance outside 0..65535.
TColor ColorWithLuminance(TColor color, int luminance);
// 0.212671 R + 0.71516 G + 0.072169 B of the bytes as stored below 150.
bool IsDarkColor(TColor color);

// "left,top,right,bottom" of the rectangle's edges as stored in its
// coordinates (QRect::getCoords).
QString RectToStr(const QRect& rect);

// Each of \ / : * ? " < > | replaced by the replacement character; with ":"
// as the replacement, by "%" and its decimal character code instead.
QString SanitizeFileName(const QString& fileName, QChar replacement);

} // namespace GlobalUtils
