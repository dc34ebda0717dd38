#pragma once
// How a QTextDocument carries a rich-text document: the properties that tie
// its formats to items and styles, and the conversions between the style
// sheet's styles and Qt's text formats.

#include "foundation/base/ovColors.h"

#include <QTextFormat>

#include <cstdint>

class QColor;
class TRVStyle;
struct TRVTextStyle;
struct TRVParaStyle;
enum class TRVListKind : std::uint8_t;

namespace RVQt {

enum Property : int {
    PropItemId = QTextFormat::UserProperty + 0x5256, // char, block or table format: the item's id
    PropTextStyle,   // char: text style number
    PropTag,         // char: the item's tag (QByteArray, UTF-8)
    PropParaStyle,   // block: paragraph style number
    PropBreak,       // block: the paragraph is a break item
    PropBreakColor,  // block: the break's colour (TColor)
    PropBreakWidth,  // block: the break's width
    PropCellColor,   // table cell: colour (TColor)
    PropCellBestWidth,
    PropCellBestHeight,
    PropCellVAlign,
    PropTableColor,  // table: the whole table's colour (TColor)
    // table cell: the picture tiled over its background (QImage)
    PropCellBackImage,
    // table cell: its rotation (0, 90, 270) and own border (TRVTableCell)
    PropCellRotation,
    PropCellBorderSides,
    PropCellBorderWidth,
    PropCellBorderColor,
};

// Object type of a control item's placeholder character.
constexpr int ControlObjectType = QTextFormat::UserObject + 1;
// Object type of a note's character: the view draws its mark. The
// character's format is the look of the text around the note, which text
// typed after it takes.
constexpr int NoteObjectType = QTextFormat::UserObject + 2;
// Object type of a metafile picture in a print copy: drawn for the paper
// (RVPaperPictures.h).
constexpr int PaperPictureObjectType = QTextFormat::UserObject + 3;

// The font size in points a text style is drawn at with the sheet's zoom.
double ZoomedPointSize(const TRVStyle& sheet, int sizeDouble);

// The complete look of a text style (every property set, so that merging it
// replaces what was there) and its style number.
QTextCharFormat TextStyleFormat(const TRVStyle& sheet, int styleNo);
// The paragraph style's block format (every property set) and its number.
// The background is left out: the views paint it.
QTextBlockFormat ParaStyleFormat(const TRVStyle& sheet, int paraNo);

// A list paragraph is a block of a QTextList: the list's format for a kind
// and level (Qt's indent is the level plus one), and the kind and level of a
// list's format (Qt's other number styles count as decimal numbers, its
// other bullet styles as bullets).
QTextListFormat ListFormat(TRVListKind kind, int level = 0);
TRVListKind ListKindOf(const QTextListFormat& format);
int ListLevelOf(const QTextListFormat& format);

// Styles for formats that carry no style number (imported or pasted text).
TRVTextStyle CharFormatToTextStyle(const QTextCharFormat& format, const TRVStyle& sheet);
TRVParaStyle BlockFormatToParaStyle(const QTextBlockFormat& format);

} // namespace RVQt
