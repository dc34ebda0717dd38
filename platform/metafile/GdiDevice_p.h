#pragma once
// Inside the metafile library: the device context a WMF or EMF player draws
// onto. TGdiDevice holds what a Windows device context holds while a
// metafile plays (the mapping from logical units to the picture, the world
// transform, the object table of pens, brushes, fonts and regions, the
// colours and modes, the clipping region, the path, the saved states) and
// draws each call straight onto a QPainter with GDI's meaning. Coordinates
// given to it are logical units; lengths in pixels are the image's.
// TMetafileBudget (GdiBudget_p.h) counts the work a drawing asks in
// deterministic units and says when it is spent: the device asks it before
// every primitive, and once it is spent nothing more is drawn (the player
// stops; Render gives a null image). Every call's own work is bounded by
// what it is given. The device's workings are in rooms of their own
// (GdiDeviceImpl_p.h says which).

#include "platform/metafile/GdiBudget_p.h"
#include "platform/metafile/Metafile.h"

#include <QByteArrayView>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace Metafile {

namespace Gdi {

// GDI's constants, by their Windows names (WMF and EMF share them).
enum TMapMode : int {
    MM_TEXT = 1,
    MM_LOMETRIC = 2,
    MM_HIMETRIC = 3,
    MM_LOENGLISH = 4,
    MM_HIENGLISH = 5,
    MM_TWIPS = 6,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8,
};
enum : int { TRANSPARENT = 1, OPAQUE = 2 };               // background mode
enum : int { ALTERNATE = 1, WINDING = 2 };                // polygon fill mode
enum : int { GM_COMPATIBLE = 1, GM_ADVANCED = 2 };        // graphics mode
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 }; // arc direction
// Stretch modes (SetStretchBltMode): only HALFTONE smooths a stretched bitmap.
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
enum : int { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3, MWT_SET = 4 };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// ROP2 (SetROP2): R2_COPYPEN is the ordinary one.
enum : int { R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_NOP = 11, R2_COPYPEN = 13, R2_WHITE = 16 };
// Text alignment flags (SetTextAlign).
enum : quint32 {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    TA_RTLREADING = 256,
};
// ExtTextOut options.
enum : quint32 {
    ETO_OPAQUE = 0x2,
    ETO_CLIPPED = 0x4,
    ETO_GLYPH_INDEX = 0x10,
    ETO_RTLREADING = 0x80,
    ETO_IGNORELANGUAGE = 0x1000,
    ETO_PDY = 0x2000,
};
// Pen styles: the style in the low 4 bits, end caps, joins and the type.
enum : quint32 {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_USERSTYLE = 7,
    PS_ALTERNATE = 8,
    PS_STYLE_MASK = 0xF,
    PS_ENDCAP_ROUND = 0x000,
    PS_ENDCAP_SQUARE = 0x100,
    PS_ENDCAP_FLAT = 0x200,
    PS_ENDCAP_MASK = 0xF00,
    PS_JOIN_ROUND = 0x0000,
    PS_JOIN_BEVEL = 0x1000,
    PS_JOIN_MITER = 0x2000,
    PS_JOIN_MASK = 0xF000,
    PS_COSMETIC = 0x00000,
    PS_GEOMETRIC = 0x10000,
    PS_TYPE_MASK = 0xF0000,
};
// Brush styles and hatches.
enum : quint32 {
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HATCHED = 2,
    BS_PATTERN = 3,
    BS_DIBPATTERN = 5,
    BS_DIBPATTERNPT = 6
};
enum : quint32 {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5
};
// Stock objects: an EMF names them as 0x80000000 | n.
enum : quint32 {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15,
    SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17,
    DC_BRUSH = 18,
    DC_PEN = 19,
    STOCK_OBJECT = 0x80000000,
};
// Raster operations of the blits, by their names (the common ones; any
// ternary raster operation is drawn by its byte, bits 16 to 23).
enum : quint32 {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};
// PolyDraw point types.
enum : quint8 { PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6 };
// GradientFill modes.
enum : int { GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1, GRADIENT_FILL_TRIANGLE = 2 };

} // namespace Gdi

// A colour as a metafile gives it (COLORREF, 0x00BBGGRR; a palette index in
// the high byte is read as the colour of its low bytes).
QColor ColourOf(quint32 colorref);

struct TGdiPen {
    quint32 Style = Gdi::PS_SOLID; // style | end cap | join | type
    double Width = 0;              // logical units; 0 is one pixel (give 0 for EXTCREATEPEN's cosmetic pens)
    quint32 Colour = 0;
    std::vector<double> Dashes; // PS_USERSTYLE: dash and gap lengths, logical units
    // A geometric pen's brush (EXTCREATEPEN): hatched pens draw solid in it.
    quint32 BrushStyle = Gdi::BS_SOLID;
};

struct TGdiBrush {
    quint32 Style = Gdi::BS_SOLID;
    quint32 Colour = 0;
    quint32 Hatch = Gdi::HS_HORIZONTAL;
    // BS_PATTERN, BS_DIBPATTERN(PT): the decoded bitmap. A monochrome one
    // (Monochrome) is drawn in the text colour (bits 0) and the background
    // colour (bits 1), as GDI draws a monochrome pattern brush.
    QImage Pattern;
    bool Monochrome = false;
    // The pattern's memory, held in the drawing's budget while the object
    // table, the state or a saved state keeps the brush (the device takes
    // the hold when the brush is made).
    TMetafileBudget::THold Held;
};

// A LOGFONT as the records give it.
struct TGdiFont {
    qint32 Height = 0;     // negative: the character height; positive: the cell height; 0: a default
    qint32 Width = 0;      // average character width; 0: the font's own
    qint32 Escapement = 0; // tenths of a degree, counter-clockwise
    qint32 Orientation = 0;
    qint32 Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    quint8 CharSet = 0;
    quint8 OutPrecision = 0;
    quint8 ClipPrecision = 0;
    quint8 Quality = 0;
    quint8 PitchAndFamily = 0;
    QString Face;
};

// A region as rectangles (each left, top, right, bottom, the right and
// bottom edges outside it), in logical units unless the call says otherwise.
struct TGdiRegion {
    std::vector<QRectF> Rects;
    QPainterPath Path() const;
};

// One entry of the object table.
struct TGdiObject {
    enum TKind { None, Pen, Brush, Font, Palette, Region };
    TKind Kind = None;
    TGdiPen PenValue;
    TGdiBrush BrushValue;
    TGdiFont FontValue;
    TGdiRegion RegionValue;
};

// A TRIVERTEX: a point (logical units) and its colour, 16 bits a channel
// (GDI draws the high byte; the alpha does not show on the page).
struct TGdiVertex {
    QPointF At;
    quint16 Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

// One ExtTextOut call.
struct TGdiText {
    QPointF At; // the reference point, logical units
    QString Text;
    quint32 Options = 0; // ETO_*
    QRectF Rect;         // the opaque or clipping rectangle, logical units
    bool HasRect = false;
    // The advance after each character, logical units (empty: the font's
    // own); with ETO_PDY, pairs of x and y advances.
    std::vector<double> Dx;
    // EMF's EXTTEXTOUT gives its own graphics mode and scales; a WMF none.
    int GraphicsMode = 0; // 0: the device's
};

// True for the Symbol and Wingdings fonts (in the symbol or the default
// character set): their codes mean characters of their own.
bool IsSymbolFont(const TGdiFont& font);
// The text as the font draws it: a Symbol or Wingdings font's codes (0x20
// to 0xFF, or 0xF020 to 0xF0FF) as the Greek letters, signs and pictographs
// they stand for; other fonts' text as it is. A character that becomes two
// UTF-16 units gets its advance on the first and none on the second (dx: one
// a character, or pairs with pdy; left as it is when not all there).
QString SymbolFontText(const QString& text, const TGdiFont& font, std::vector<double>& dx, bool pdy);
// Whether GDI lays the text out through its bidirectional ordering and
// shaping: text read right to left (ETO_RTLREADING, TA_RTLREADING) or
// holding right-to-left characters (Hebrew, Arabic, their marks of
// direction); never glyph indices nor ETO_IGNORELANGUAGE text, whose
// characters stand in the order given.
bool LaidOutBidirectionally(const QString& text, quint32 options, quint32 align);
// Such text laid out as GDI lays it: the characters in the order of the
// Unicode bidirectional algorithm (the paragraph right to left or left to
// right as asked), each run shaped (Arabic's joined forms, a right-to-left
// run's brackets mirrored). Without advances the shaped text's own; with
// them (one a character in the text's order, in the font's pixels, y down)
// each character, or the characters of one ligature together, in a cell of
// its advances, the cells in the order they are drawn, the glyphs at the
// left of theirs; extra is added to every character's own advance.
struct TLaidText {
    // The glyphs, in the font's pixels from the text's start (x 0) on its
    // baseline (y 0).
    std::vector<QGlyphRun> Runs;
    QPointF Advance; // the whole text's
};
TLaidText LayOutBidirectionally(const QString& text, const QFont& font, bool rightToLeft,
                                const std::vector<QPointF>& advances, double extra);

class TGdiDevice {
public:
    enum class TStyle {
        Wmf, // arcs always counter-clockwise; objects in the lowest free slot;
             // the window maps onto the frame unless the file sets a viewport
        Emf, // objects at the index the record gives; stock objects
    };

    // Draws onto the painter (whose device is the picture, size pixels)
    // the frame: the rectangle in device units that fills the picture (a
    // placeable WMF's bounding box, a plain WMF's window, an EMF's bounds
    // or frame in its reference device's pixels). The painter's state is
    // the device's from here on; the budget is asked before every
    // primitive. With a part, the painter's device holds only that
    // rectangle of the picture (its top left corner at the device's 0, 0):
    // what is drawn there is what the whole picture has there, and what is
    // charged is what lands on the part.
    TGdiDevice(QPainter& painter, QSize size, const QRectF& frame, TMetafileBudget& budget, TStyle style,
               QRect part = QRect());
    ~TGdiDevice();
    TGdiDevice(const TGdiDevice&) = delete;
    TGdiDevice& operator=(const TGdiDevice&) = delete;

    TMetafileBudget& Budget() { return FBudget; }
    // The device only measures what is drawn (its painter's engine keeps
    // the bounds, drawing no pixels): the calls are charged as the painter
    // is handed them, the pixels a drawing would work not at all.
    void MeasureOnly();
    // False once the budget is spent: the player stops.
    bool Going() const { return !FBudget.Spent(); }

    // The reference device's size in pixels and millimetres (EMF header's
    // szlDevice, szlMillimeters) for the metric mapping modes; 96 dpi by
    // default.
    void SetDeviceMetrics(QSizeF pixels, QSizeF millimetres);

    // --- Mapping ---
    void SetMapMode(int mode);
    int MapMode() const;
    void SetWindowOrg(QPointF org);
    void SetWindowExt(QSizeF ext);
    void SetViewportOrg(QPointF org);
    void SetViewportExt(QSizeF ext);
    void OffsetWindowOrg(QPointF by);
    void OffsetViewportOrg(QPointF by);
    void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    // EMF's world transform (eM11, eM12, eM21, eM22, eDx, eDy), applied as
    // GDI's playback of an EMF applies it; one that is no number or maps
    // everything onto a line is not taken (as GDI refuses it).
    void SetWorldTransform(const QTransform& transform);
    void ModifyWorldTransform(const QTransform& transform, int mode);
    void SetGraphicsMode(int mode);
    // Logical units to the picture's pixels, as things stand.
    QTransform LogicalToPixels() const;

    // --- Objects ---
    // WMF: the lowest free slot of a table of so many (the header's count):
    // a record that finds none creates nothing. Only what is created is held.
    void SetObjectLimit(quint32 count);
    void CreateObject(TGdiObject object);
    // EMF: at the index the record gives (0 is the metafile itself: nothing).
    void CreateObjectAt(quint32 index, TGdiObject object);
    void SelectObject(quint32 index); // EMF stock objects as 0x80000000 | n
    void DeleteObject(quint32 index);
    // The region at that index of the table, or none.
    const TGdiRegion* RegionObject(quint32 index) const;
    const TGdiBrush* BrushObject(quint32 index) const;
    // The font selected (a WMF's text is in its character set).
    const TGdiFont& SelectedFont() const;
    // DC_BRUSH and DC_PEN are white and black.

    // --- State ---
    void SetBkMode(int mode);
    void SetBkColour(quint32 colorref);
    void SetTextColour(quint32 colorref);
    void SetTextAlign(quint32 align);
    void SetPolyFillMode(int mode);
    void SetRop2(int rop);
    void SetStretchMode(int mode);
    void SetArcDirection(int direction);
    void SetMiterLimit(double limit);
    void SetBrushOrg(QPointF org);
    void SetTextCharacterExtra(double extra);
    // SaveDC; false when too many are held (then nothing is saved). The path
    // saved with the state is paid for as copied; more path than all saved
    // states may hold spends the budget.
    bool SaveDc();
    // RestoreDC: negative relative to the last saved, positive the state
    // saved as that number; false (nothing restored) when there is none.
    bool RestoreDc(int which);

    // --- Drawing (logical units) ---
    void MoveTo(QPointF point);
    void LineTo(QPointF point);
    QPointF CurrentPosition() const;
    void Polyline(const std::vector<QPointF>& points);
    void PolylineTo(const std::vector<QPointF>& points);
    void Polygon(const std::vector<QPointF>& points);
    // Each figure's point count in counts, their points one after another.
    void PolyPolygon(const std::vector<QPointF>& points, const std::vector<quint32>& counts);
    void PolyPolyline(const std::vector<QPointF>& points, const std::vector<quint32>& counts);
    void PolyBezier(const std::vector<QPointF>& points);   // 1 + 3n points
    void PolyBezierTo(const std::vector<QPointF>& points); // 3n points, from the current position
    void PolyDraw(const std::vector<QPointF>& points, const std::vector<quint8>& types);
    // Box: left, top, right, bottom as the record gives them (any order).
    void Rectangle(const QRectF& box);
    void RoundRect(const QRectF& box, QSizeF corner);
    void Ellipse(const QRectF& box);
    // From the radial through start to the radial through end, in the
    // arc direction (WMF: counter-clockwise as seen on the screen).
    void Arc(const QRectF& box, QPointF start, QPointF end);
    void ArcTo(const QRectF& box, QPointF start, QPointF end);
    void Pie(const QRectF& box, QPointF start, QPointF end);
    void Chord(const QRectF& box, QPointF start, QPointF end);
    // Degrees counter-clockwise from the x axis, as GDI's AngleArc.
    void AngleArc(QPointF centre, double radius, double startAngle, double sweepAngle);
    void SetPixel(QPointF point, quint32 colorref);
    void ExtTextOut(const TGdiText& text);
    // The characters of a text record's bytes (WMF TEXTOUT and EXTTEXTOUT,
    // EMF EXTTEXTOUTA, SMALLTEXTOUT's 8-bit ones) in the selected font's
    // character set: its code page, read a character at a time (a symbol
    // font's codes as they stand). The advances given for the bytes (one a
    // byte, or pairs of x and y with pdy) become one a character as GDI
    // makes them: a double-byte character moves by the sum of its bytes';
    // advances fewer than the bytes are left out (the font's own are used).
    // Charged to the budget first (empty once it is spent).
    QString TextOfBytes(QByteArrayView bytes, std::vector<double>& dx, bool pdy);
    // A WMF font's face name from its bytes, read in the code page of its
    // character set; charged first (empty once the budget is spent).
    QString FaceOfBytes(QByteArrayView bytes, quint8 charset);

    // --- Regions and clipping ---
    void FillRegion(const TGdiRegion& region, const TGdiBrush& brush);
    void FrameRegion(const TGdiRegion& region, const TGdiBrush& brush, QSizeF stroke);
    void PaintRegion(const TGdiRegion& region); // with the selected brush
    void InvertRegion(const TGdiRegion& region);
    void IntersectClipRect(const QRectF& box);
    void ExcludeClipRect(const QRectF& box);
    void OffsetClipRegion(QPointF by); // logical units
    // SelectClipRgn / ExtSelectClipRgn: region null with RGN_COPY takes the
    // clipping away. deviceUnits: the rectangles are in the reference
    // device's units (EMF's EXTSELECTCLIPRGN), not logical ones.
    void SelectClipRegion(const TGdiRegion* region, int mode, bool deviceUnits);
    void SelectClipPath(int mode);

    // --- Paths ---
    void BeginPath();
    void EndPath();
    void CloseFigure();
    void AbortPath();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void FlattenPath();
    void WidenPath();

    // --- Bitmaps ---
    // The image (source rectangle in its pixels) into the destination
    // (logical units) with the raster operation (any ROP3). One that reads
    // the destination works on the picture's pixels as on a white page:
    // where nothing is drawn yet the destination is white, and a result of
    // white there stays transparent. A copy of a premultiplied image whose
    // colours stand above their alpha (an alpha blend's source not
    // premultiplied) adds them as GDI's AlphaBlend does, each channel held
    // at 255.
    void DrawImage(const QRectF& dest, const QImage& image, const QRectF& source, quint32 rop);
    // A blit with no source: the destination with the brush or a constant,
    // or any ROP3 that needs no source, as DrawImage works it.
    void PatBlt(const QRectF& dest, quint32 rop);

    // --- Gradients ---
    // GradientFill: rectangles (GRADIENT_FILL_RECT_H, _V: two indices each,
    // the upper left and lower right vertices; upright on the picture
    // whatever the mapping) shaded from one edge's colour to the other's,
    // or triangles (three indices) shaded between their corners' colours,
    // on GDI's pixels. An index beyond the vertices draws nothing of the
    // call, as GDI fails it.
    void GradientFill(const std::vector<TGdiVertex>& vertices, const std::vector<quint32>& indices, int mode);

private:
    void DrawPath(bool fill, bool stroke);

    struct TState;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    TMetafileBudget& FBudget;
};

} // namespace Metafile
