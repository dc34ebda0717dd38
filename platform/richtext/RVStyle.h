#pragma once
// The style sheet of rich-text documents: text styles and paragraph styles
// that items refer to by index. Two styles are equal when every property but
// the name and the Standard flag is equal; the readers reuse an equal style
// and append a new one (not standard) only when there is none.

#include "foundation/base/ovColors.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

enum class TRVBiDiMode : std::uint8_t { Unspecified, LeftToRight, RightToLeft };

// The RTF words \ul, \ulth, \uldb, \uld, \ulthd, \uldash, \ulthdash.
enum class TRVUnderlineType : std::uint8_t { Normal, Thick, Double, Dotted, ThickDotted, Dashed, ThickDashed };

enum class TRVSubSuperScriptType : std::uint8_t { Normal, Subscript, Superscript };

// Font style bits of a text style.
enum : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Hover effects of a link style.
enum : std::uint8_t { rvheUnderline = 1 };

// Protection options of a text style.
enum : std::uint16_t {
    rvprModifyProtect = 1,
    rvprDeleteProtect = 2,
    rvprConcateProtect = 4,
    rvprParaStartProtect = 8,
    rvprSticking = 16,
    rvprStickToTop = 32,
    rvprStickToBottom = 64,
    rvprStyleProtect = 128,
};

// Everything of a text style that takes part in equality.
struct TRVTextProps {
    QString FontName = QStringLiteral("Arial");
    int SizeDouble = 20; // half-points
    TColor Color = clWindowText;
    TColor BackColor = clNone;
    std::uint8_t Style = 0; // fsBold | fsItalic | fsUnderline | fsStrikeOut
    TRVUnderlineType UnderlineType = TRVUnderlineType::Normal;
    TColor UnderlineColor = clNone; // clNone: the text colour
    TRVSubSuperScriptType SubSuperScriptType = TRVSubSuperScriptType::Normal;
    int VShift = 0;  // percent of the line height; positive raises
    int Charset = 1; // font character set; 1 is the default one
    bool Unicode = true;
    TRVBiDiMode BiDiMode = TRVBiDiMode::Unspecified;
    bool Jump = false; // a link style
    TColor HoverColor = clNone;     // clNone: the sheet's hover colour
    TColor HoverBackColor = clNone;
    std::uint8_t HoverEffects = 0;  // rvheUnderline
    std::uint16_t Protection = 0;   // rvpr... bits
    int CharSpacing = 0;            // pixels added between characters
    bool Hidden = false;

    bool operator==(const TRVTextProps&) const = default;
};

struct TRVTextStyle : TRVTextProps {
    QString StyleName;
    bool Standard = true; // false for styles appended while reading or rendering
    // The style this one was made from and goes back to (a link made plain
    // again), -1 for none. Not part of equality.
    int NextStyleNo = -1;

    int Size() const { return SizeDouble / 2; }
    void SetSize(int points) { SizeDouble = points * 2; }
    bool IsEqual(const TRVTextStyle& other) const {
        return static_cast<const TRVTextProps&>(*this) == other;
    }
};

enum class TRVAlignment : std::uint8_t { Left, Right, Center, Justify };

enum class TRVLineSpacingType : std::uint8_t {
    Percent,      // LineSpacing percent of the single line height
    SpaceBetween, // LineSpacing pixels between lines
    AtLeast,      // line height at least LineSpacing pixels
    Exactly,      // line height exactly LineSpacing pixels
};

enum class TRVBorderStyle : std::uint8_t { None, Single, Double, Dotted, Dashed };

// Visible edges of a paragraph border.
enum : std::uint8_t { rvbLeft = 1, rvbTop = 2, rvbRight = 4, rvbBottom = 8, rvbAll = 15 };

// Paragraph options. The two "keep" bits are for page layout: the lines of
// the paragraph stay on one page, the paragraph stays on the page of the
// next one (word processors read them; the views, without pages, do not).
enum : std::uint8_t { rvpaoNoWrap = 1, rvpaoReadOnly = 2, rvpaoKeepLinesTogether = 4, rvpaoKeepWithNext = 8 };

struct TRVRectOffsets {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRVRectOffsets&) const = default;
};

struct TRVBorder {
    TRVBorderStyle Style = TRVBorderStyle::None;
    int Width = 1; // pixels
    TColor Color = clWindowText;
    std::uint8_t VisibleBorders = rvbAll;
    TRVRectOffsets BorderOffsets;
    bool operator==(const TRVBorder&) const = default;
};

struct TRVBackground {
    TColor Color = clNone;
    TRVRectOffsets BorderOffsets;
    bool operator==(const TRVBackground&) const = default;
};

enum class TRVTabAlign : std::uint8_t { Left, Right, Center };

// The list a paragraph belongs to. Consecutive list paragraphs of one part
// form one list, counted per level (TRVParaProps::ListLevel): a paragraph
// continues the count of the last paragraph of its level when that one has
// the same kind and no paragraph of a lower level came between them, else
// it begins a new count at its ListStart. A paragraph outside lists, a table
// or a break ends the list. The numbered kinds count in decimal numbers,
// letters (a..z, aa..) or Roman numerals.
enum class TRVListKind : std::uint8_t { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };
inline constexpr TRVListKind LastListKind = TRVListKind::UpperRoman;
inline bool IsNumberedList(TRVListKind kind) { return kind >= TRVListKind::Decimal; }

// What stands before a list paragraph: "\u2022" for a bullet, the number N
// in the kind's digits followed by "." ("3.", "c.", "iii."); empty outside
// lists.
QString ListMarker(TRVListKind kind, int number);

struct TRVTab {
    int Position = 0; // pixels from the left indent's origin
    TRVTabAlign Align = TRVTabAlign::Left;
    QString Leader; // characters that fill the tab, or empty
    bool operator==(const TRVTab&) const = default;
};

// Everything of a paragraph style that takes part in equality; lengths are
// pixels at 96 dpi.
struct TRVParaProps {
    TRVAlignment Alignment = TRVAlignment::Left;
    int LeftIndent = 0;
    int RightIndent = 0;
    int FirstIndent = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineSpacing = 100;
    TRVLineSpacingType LineSpacingType = TRVLineSpacingType::Percent;
    TRVBorder Border;
    TRVBackground Background;
    std::uint8_t Options = 0; // rvpao... bits
    TRVBiDiMode BiDiMode = TRVBiDiMode::Unspecified;
    std::vector<TRVTab> Tabs;
    TRVListKind ListKind = TRVListKind::None;
    // A list paragraph's level (0 the outermost, up to MaxListLevel) and the
    // number (1 or more) its count begins with when it begins one.
    int ListLevel = 0;
    int ListStart = 1;
    static constexpr int MaxListLevel = 8;
    static constexpr int MaxListStart = 32767;
    // The paragraph's level in a document outline (a heading): 1 the top,
    // up to MaxOutlineLevel; 0 body text.
    int OutlineLevel = 0;
    static constexpr int MaxOutlineLevel = 10;

    bool operator==(const TRVParaProps&) const = default;
};

struct TRVParaStyle : TRVParaProps {
    QString StyleName;
    bool Standard = true;

    bool IsEqual(const TRVParaStyle& other) const {
        return static_cast<const TRVParaProps&>(*this) == other;
    }
};

// The values a document may hold: the "rvf" loader refuses values outside
// these ranges, and the readers of other formats (RTF, HTML, a
// QTextDocument) clamp to them, so that whatever they read can be saved
// and loaded back. Lengths are pixels; "either way" allows the negative too.
namespace RVLimits {
inline constexpr int MinFontSize = 1;       // half-points
inline constexpr int MaxFontSize = 100000;  // half-points
inline constexpr int MaxVShift = 1000;      // percent, either way
inline constexpr int MaxCharSpacing = 10000; // either way
// Indents, paragraph spacing, line spacing, border and background offsets,
// tab positions: either way.
inline constexpr int MaxParaLength = 1000000;
// Widths of borders, rules and breaks; cell spacing and padding.
inline constexpr int MaxLineWidth = 1000;
inline constexpr int MaxPictureSize = 1000000; // set width and height
// Best widths of tables and cells (negative: percent) and cell heights.
inline constexpr int MaxTableLength = 100000;

// The value rounded and clamped into lo..hi (NaN gives lo): a double out of
// int's range never reaches a conversion.
int ToInt(double value, int lo, int hi);
} // namespace RVLimits

// Text output engine of the sheet; recorded for the settings that choose it,
// the Qt text engine serves both.
enum class TRVTextEngine : std::uint8_t { Default, Windows };

// Hashes of what takes part in the equality of styles.
std::size_t HashOf(const TRVTextProps& props);
std::size_t HashOf(const TRVParaProps& props);

class TRVStyle {
public:
    // One text style and one paragraph style, both standard.
    TRVStyle();

    // The lookups below use an index by hash. The non-const accessors hand
    // styles out for changing, and the styles handed out are indexed anew
    // at the next lookup: change a style through a reference taken after
    // the last lookup, not through one kept from before it.
    std::vector<TRVTextStyle>& TextStyles() {
        FTextIndex.Valid = false;
        return FTextStyles;
    }
    const std::vector<TRVTextStyle>& TextStyles() const { return FTextStyles; }
    std::vector<TRVParaStyle>& ParaStyles() {
        FParaIndex.Valid = false;
        return FParaStyles;
    }
    const std::vector<TRVParaStyle>& ParaStyles() const { return FParaStyles; }

    // Checked access: ERangeError for an index outside the list.
    TRVTextStyle& TextStyle(int index);
    const TRVTextStyle& TextStyle(int index) const;
    TRVParaStyle& ParaStyle(int index);
    const TRVParaStyle& ParaStyle(int index) const;
    int TextStyleCount() const { return int(FTextStyles.size()); }
    int ParaStyleCount() const { return int(FParaStyles.size()); }

    // Appends a copy; returns its index.
    int AddTextStyle(const TRVTextStyle& style);
    int AddParaStyle(const TRVParaStyle& style);

    // First equal style (name and Standard flag ignored; with sameName the
    // name must be equal too), or -1.
    int FindTextStyle(const TRVTextStyle& style, bool sameName = false) const;
    int FindParaStyle(const TRVParaStyle& style, bool sameName = false) const;

    // The first equal style, or a new copy marked not standard.
    int AddTextStyleIfNeeded(const TRVTextStyle& style);
    int AddParaStyleIfNeeded(const TRVParaStyle& style);

    TColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TColor color) { FHoverColor = color; }
    // Code page of 8-bit text without a character set of its own; 0 is the
    // system code page.
    int DefCodePage() const { return FDefCodePage; }
    void SetDefCodePage(int codePage) { FDefCodePage = codePage; }
    TRVTextEngine TextEngine() const { return FTextEngine; }
    void SetTextEngine(TRVTextEngine engine) { FTextEngine = engine; }
    // The zoom of the text styles: font sizes are drawn at this many pixels
    // per inch; 0 counts as 96 (no zoom). Paragraph lengths do not scale.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int ppi) { FPixelsPerInch = ppi; }

private:
    // Style numbers by the hash of their style, for the first
    // Hashes.size() styles of a list; Changed are styles handed out since,
    // Valid is false when the whole list was.
    struct TIndex {
        std::unordered_multimap<std::size_t, int> Entries;
        std::vector<std::size_t> Hashes; // of each indexed style
        std::vector<int> Changed;
        bool Valid = true;
        // A style handed out; past as many as are indexed, the whole index
        // is made anew instead.
        void NoteChange(int i);
    };
    template <class Style>
    static int Find(const std::vector<Style>& list, TIndex& index, const Style& style, bool sameName);

    std::vector<TRVTextStyle> FTextStyles;
    std::vector<TRVParaStyle> FParaStyles;
    mutable TIndex FTextIndex, FParaIndex;
    TColor FHoverColor = clNone;
    int FDefCodePage = 0;
    TRVTextEngine FTextEngine = TRVTextEngine::Default;
    int FPixelsPerInch = 0;
};
