#pragma once
// EMF records and device-independent bitmaps written for the tests: a
// picture of width x height pixels around records built by type with their
// fields (32-bit values, 16-bit points, UTF-16 text, a bitmap), beside the
// records of MetafileBytes.h.

#include "tests/support/MetafileBytes.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cmath>
#include <cstring>

namespace EmfBytes {

using MetafileBytes::Put16;
using MetafileBytes::Put32;
using MetafileBytes::PutAll32;

// A record of the type around its fields (size filled in, padded to 4).
inline QByteArray Record(quint32 type, const QByteArray& fields) {
    QByteArray record;
    Put32(record, type);
    Put32(record, 8 + ((fields.size() + 3) & ~3));
    record += fields;
    while (record.size() % 4)
        record.append('\0');
    return record;
}

inline QByteArray Values(std::initializer_list<qint64> values) {
    QByteArray fields;
    PutAll32(fields, values);
    return fields;
}

inline QByteArray Record(quint32 type, std::initializer_list<qint64> values) {
    return Record(type, Values(values));
}

// An EMF of width x height pixels around the records (without the end
// record), with room for the objects: its frame that many pixels at 96 dpi,
// its reference device 96 dpi too, so that one logical unit is one pixel.
inline QByteArray Picture(const QByteArray& body, int width, int height, int objects = 16) {
    QByteArray records = body;
    PutAll32(records, {14, 20, 0, 0, 20}); // EOF
    QByteArray header;
    PutAll32(header, {1, 88, 0, 0, width - 1, height - 1, 0, 0, std::lround(width * 2540.0 / 96),
                      std::lround(height * 2540.0 / 96), 0x464D4520, 0x10000, 88 + records.size(), 0});
    Put16(header, objects);
    Put16(header, 0);
    PutAll32(header, {0, 0, 0, 9600, 9600, 2540, 2540});
    return header + records;
}

// Record types used by the tests.
enum : quint32 {
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolylineTo = 6,
    PolyPolyline = 7,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    SetPolyFillMode = 19,
    SetMapMode = 17,
    SetBkMode = 18,
    SetRop2 = 20,
    SetStretchBltMode = 21,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    MoveToEx = 27,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    SaveDc = 33,
    RestoreDc = 34,
    SetWorldTransform = 35,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    AngleArc = 41,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    LineTo = 54,
    ArcTo = 55,
    SetArcDirection = 57,
    SetMiterLimit = 58,
    BeginPath = 59,
    EndPath = 60,
    CloseFigure = 61,
    FillPath = 62,
    StrokeAndFillPath = 63,
    StrokePath = 64,
    FlattenPath = 65,
    WidenPath = 66,
    SelectClipPath = 67,
    AbortPath = 68,
    FillRgn = 71,
    FrameRgn = 72,
    InvertRgn = 73,
    PaintRgn = 74,
    ExtSelectClipRgn = 75,
    BitBlt = 76,
    StretchBlt = 77,
    SetDibitsToDevice = 80,
    StretchDibits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolylineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94,
    ExtCreatePen = 95,
    AlphaBlend = 114,
    TransparentBlt = 116,
    GradientFill = 118,
};

// A vertex of a GRADIENTFILL: where, and its colour (0xRRGGBB, each
// channel widened to 16 bits as x * 257).
struct TVertex {
    QPoint At;
    quint32 Colour;
};

// GRADIENTFILL of the vertices, the rectangles or triangles by their indices
// (mode 0 and 1: two each, 2: three each).
inline QByteArray Gradient(int mode, const QList<TVertex>& vertices, const QList<quint32>& indices) {
    QByteArray fields = Values({0, 0, 0, 0, vertices.size(), indices.size() / (mode == 2 ? 3 : 2), mode});
    for (const TVertex& v : vertices) {
        PutAll32(fields, {v.At.x(), v.At.y()});
        for (int shift : {16, 8, 0})
            Put16(fields, ((v.Colour >> shift) & 0xFF) * 257);
        Put16(fields, 0xFF00);
    }
    for (quint32 index : indices)
        Put32(fields, index);
    return Record(GradientFill, fields);
}

// Stock objects as SELECTOBJECT names them.
enum : quint32 {
    WhiteBrush = 0x80000000,
    BlackBrush = 0x80000004,
    NullBrush = 0x80000005,
    WhitePen = 0x80000006,
    BlackPen = 0x80000007,
    NullPen = 0x80000008,
};

// The 16-bit point records (POLYLINE16 ...): bounds, count, points.
inline QByteArray Points16(quint32 type, const QList<QPoint>& points) {
    QByteArray fields = Values({0, 0, -1, -1, points.size()});
    for (const QPoint& p : points) {
        Put16(fields, p.x());
        Put16(fields, p.y());
    }
    return Record(type, fields);
}

// The 32-bit point records (POLYLINE ...).
inline QByteArray Points32(quint32 type, const QList<QPoint>& points) {
    QByteArray fields = Values({0, 0, -1, -1, points.size()});
    for (const QPoint& p : points)
        PutAll32(fields, {p.x(), p.y()});
    return Record(type, fields);
}

// POLYPOLYGON16: bounds, polygons, points, the counts, the points.
inline QByteArray PolyPolygon16Of(const QList<QList<QPoint>>& polygons) {
    qint64 total = 0;
    for (const auto& polygon : polygons)
        total += polygon.size();
    QByteArray fields = Values({0, 0, -1, -1, polygons.size(), total});
    for (const auto& polygon : polygons)
        Put32(fields, polygon.size());
    for (const auto& polygon : polygons)
        for (const QPoint& p : polygon) {
            Put16(fields, p.x());
            Put16(fields, p.y());
        }
    return Record(PolyPolygon16, fields);
}

// CREATEPEN of the index: style, width, colour (0x00BBGGRR).
inline QByteArray Pen(int index, int style, int width, quint32 colour) {
    return Record(CreatePen, {index, style, width, 0, colour});
}

// EXTCREATEPEN with a solid brush and the user's dashes.
inline QByteArray ExtPen(int index, quint32 style, int width, quint32 colour, const QList<int>& dashes = {}) {
    QByteArray fields = Values({index, 0, 0, 0, 0, style, width, 0, colour, 0, dashes.size()});
    // The bitmap offsets: none (the offsets count from the record's start).
    for (int dash : dashes)
        Put32(fields, dash);
    return Record(ExtCreatePen, fields);
}

// CREATEBRUSHINDIRECT: style (0 solid, 1 none, 2 hatched), colour, hatch.
inline QByteArray Brush(int index, int style, quint32 colour, int hatch = 0) {
    return Record(CreateBrushIndirect, {index, style, colour, hatch});
}

inline QByteArray Select(quint32 index) {
    return Record(SelectObject, {index});
}

// EXTCREATEFONTINDIRECTW: a LOGFONTW of the height (negative: of the
// characters), weight and face.
inline QByteArray Font(int index, int height, const QString& face, int weight = 400, int escapement = 0) {
    QByteArray fields = Values({index, height, 0, escapement, escapement, weight});
    fields += QByteArray(8, '\0'); // italic, underline, strike out, charset, precisions, quality, pitch
    QByteArray name(64, '\0');
    for (int i = 0; i < face.size() && i < 31; ++i)
        qToLittleEndian<quint16>(face[i].unicode(), name.data() + 2 * i);
    return Record(ExtCreateFontIndirectW, fields + name);
}

// EXTTEXTOUTW at the reference point: the options, the clipping or opaque
// rectangle, the text and its advances (none: the font's own).
inline QByteArray TextW(QPoint at, const QString& text, const QList<int>& dx = {}, quint32 options = 0,
                        QRect rect = QRect()) {
    const int emrText = 8 + 16 + 4 + 4 + 4; // after bounds, mode and scales
    const qint64 textOffset = emrText + 40;
    const qint64 dxOffset = dx.isEmpty() ? 0 : textOffset + ((text.size() * 2 + 3) & ~3);
    QByteArray fields = Values({0, 0, -1, -1, 1}); // bounds, graphics mode
    fields += QByteArray(8, '\0');                 // scales (floats, 0)
    PutAll32(fields, {at.x(), at.y(), text.size(), textOffset, options});
    if (rect.isNull())
        PutAll32(fields, {0, 0, -1, -1});
    else
        PutAll32(fields, {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
    Put32(fields, dxOffset);
    for (QChar c : text)
        Put16(fields, c.unicode());
    while ((fields.size() + 8) % 4)
        fields.append('\0');
    for (int d : dx)
        Put32(fields, d);
    return Record(ExtTextOutW, fields);
}

// A packed device-independent bitmap: BITMAPINFOHEADER (or the header
// given), its colour table and the bits as they stand.
inline QByteArray Dib(int width, int height, int bitCount, const QList<quint32>& colours,
                      const QByteArray& bits, quint32 compression = 0, qint64 used = -1) {
    QByteArray dib = Values({40, width, height});
    Put16(dib, 1);
    Put16(dib, bitCount);
    PutAll32(dib, {compression, bits.size(), 2835, 2835, used < 0 ? colours.size() : used, 0});
    for (quint32 colour : colours)
        Put32(dib, colour);
    return dib + bits;
}

// A packed bitmap of a BITMAPV5HEADER (124 bytes): the bit fields' masks
// (red, green, blue, alpha) in the header, then the bits.
inline QByteArray V5Dib(int width, int height, int bitCount, quint32 compression,
                        std::initializer_list<qint64> masks, const QByteArray& bits = {}) {
    QByteArray dib = Values({124, width, height});
    Put16(dib, 1);
    Put16(dib, bitCount);
    PutAll32(dib, {compression, 0, 0, 0, 0, 0});
    PutAll32(dib, masks);
    dib.append(QByteArray(124 - dib.size(), '\0'));
    return dib + bits;
}

// The size of the header and colour table of a packed bitmap of Dib().
inline qint64 DibInfoSize(const QByteArray& dib, const QByteArray& bits) {
    return dib.size() - bits.size();
}

// STRETCHDIBITS of a packed bitmap (info and bits split at infoSize) from
// all of it into the destination rectangle, SRCCOPY, DIB_RGB_COLORS.
inline QByteArray StretchDib(QRect to, const QByteArray& dib, qint64 infoSize, int sourceWidth,
                             int sourceHeight, quint32 rop = 0x00CC0020) {
    const qint64 head = 8 + 16 + 4 * 4 + 4 * 4 + 4 + 4 + 4 + 4 + 4 * 2; // 80
    QByteArray fields = Values({0, 0, -1, -1, to.x(), to.y(), 0, 0, sourceWidth, sourceHeight, head, infoSize,
                                head + infoSize, dib.size() - infoSize, 0, rop, to.width(), to.height()});
    return Record(StretchDibits, fields + dib);
}

// BITBLT of a packed bitmap at its own size, or with no bitmap (an empty
// one) the raster operation alone.
inline QByteArray BitBltOf(QRect to, const QByteArray& dib, qint64 infoSize, quint32 rop = 0x00CC0020) {
    const qint64 head = 100;
    QByteArray fields = Values({0,
                                0,
                                -1,
                                -1,
                                to.x(),
                                to.y(),
                                to.width(),
                                to.height(),
                                rop,
                                0,
                                0,
                                0x3F800000,
                                0,
                                0,
                                0x3F800000,
                                0,
                                0,
                                0,
                                0,
                                dib.isEmpty() ? 0 : head,
                                infoSize,
                                dib.isEmpty() ? 0 : head + infoSize,
                                dib.size() - infoSize});
    return Record(BitBlt, fields + dib);
}

// STRETCHBLT of a packed bitmap from all of it (sourceWidth x
// sourceHeight pixels) into the destination with the raster operation.
inline QByteArray StretchBltOf(QRect to, const QByteArray& dib, qint64 infoSize, int sourceWidth,
                               int sourceHeight, quint32 rop) {
    const qint64 head = 108;
    QByteArray fields = Values({0,
                                0,
                                -1,
                                -1,
                                to.x(),
                                to.y(),
                                to.width(),
                                to.height(),
                                rop,
                                0,
                                0,
                                0x3F800000,
                                0,
                                0,
                                0x3F800000,
                                0,
                                0,
                                0,
                                0,
                                head,
                                infoSize,
                                head + infoSize,
                                dib.size() - infoSize,
                                sourceWidth,
                                sourceHeight});
    return Record(StretchBlt, fields + dib);
}

// TRANSPARENTBLT of a packed bitmap from all of it into the destination,
// its pixels of the colour (0x00BBGGRR) left out.
inline QByteArray TransparentBltOf(QRect to, const QByteArray& dib, qint64 infoSize, int sourceWidth,
                                   int sourceHeight, quint32 colour) {
    const qint64 head = 108;
    QByteArray fields = Values({0,
                                0,
                                -1,
                                -1,
                                to.x(),
                                to.y(),
                                to.width(),
                                to.height(),
                                colour,
                                0,
                                0,
                                0x3F800000,
                                0,
                                0,
                                0x3F800000,
                                0,
                                0,
                                0,
                                0,
                                head,
                                infoSize,
                                head + infoSize,
                                dib.size() - infoSize,
                                sourceWidth,
                                sourceHeight});
    return Record(TransparentBlt, fields + dib);
}

// ALPHABLEND of a packed bitmap from all of it into the destination: the
// constant alpha, and with ownAlpha AC_SRC_ALPHA (the bitmap's own).
inline QByteArray AlphaBlendOf(QRect to, const QByteArray& dib, qint64 infoSize, int sourceWidth,
                               int sourceHeight, int constant, bool ownAlpha) {
    // The same fields as TRANSPARENTBLT's, the blend function in the colour's place.
    QByteArray record = TransparentBltOf(to, dib, infoSize, sourceWidth, sourceHeight,
                                         quint32(constant) << 16 | quint32(ownAlpha ? 1 : 0) << 24);
    qToLittleEndian<quint32>(AlphaBlend, record.data());
    return record;
}

// SETDIBITSTODEVICE of all of a packed bitmap's rows at the point.
inline QByteArray DibitsToDevice(QPoint to, const QByteArray& dib, qint64 infoSize, int width, int height) {
    const qint64 head = 76;
    QByteArray fields = Values({0, 0, -1, -1, to.x(), to.y(), 0, 0, width, height, head, infoSize,
                                head + infoSize, dib.size() - infoSize, 0, 0, height});
    return Record(SetDibitsToDevice, fields + dib);
}

// CREATEDIBPATTERNBRUSHPT of a packed bitmap.
inline QByteArray DibBrush(int index, const QByteArray& dib, qint64 infoSize) {
    const qint64 head = 32;
    return Record(CreateDibPatternBrushPt,
                  Values({index, 0, head, infoSize, head + infoSize, dib.size() - infoSize}) + dib);
}

// POLYDRAW16: the points and their types (PT_MOVETO 6, PT_LINETO 2,
// PT_BEZIERTO 4, | PT_CLOSEFIGURE 1).
inline QByteArray PolyDraw16(const QList<QPoint>& points, const QList<int>& types) {
    QByteArray fields = Values({0, 0, -1, -1, points.size()});
    for (const QPoint& p : points) {
        Put16(fields, p.x());
        Put16(fields, p.y());
    }
    for (int type : types)
        fields.append(char(type));
    return Record(92, fields);
}

// A float's bits, as the records hold them.
inline qint64 FloatBits(float value) {
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// One record of each kind drawn, 400 x 300 pixels: arcs, chords and pies
// each way round, hatches opaque and transparent, a polyline's angle, pens of
// the user's dashes, of 1 and 3 units, a curve, texts at their alignments and
// advances, a bitmap stretched, a pattern brush, a region clipping an
// ellipse, a rotated rectangle, a path of curves stroked and filled.
inline QByteArray OneOfEach() {
    const auto box = [](quint32 type, int l, int t, int r, int b, QPoint s, QPoint e) {
        return Record(type, {l, t, r, b, s.x(), s.y(), e.x(), e.y()});
    };
    const QByteArray dib = Dib(2, 2, 24, {}, QByteArray::fromHex("0000ffff0000000000ff00ffffff0000"));
    const QByteArray mono =
        Dib(8, 8, 1, {0x000000, 0xFFFFFF},
            QByteArray::fromHex("aa00000055000000aa00000055000000aa00000055000000aa00000055000000"));
    QByteArray region = Values({32, 1, 2, 32, 300, 200, 390, 290, 300, 200, 390, 240, 340, 240, 390, 290});
    QByteArray r;
    r += Pen(1, 0, 3, 0x000000) + Select(1) + Brush(2, 0, 0x0000FF) + Select(2);
    // Row 1: arcs, chords, pies.
    r += box(Arc, 10, 10, 90, 90, {50, 10}, {90, 50});
    r += Record(SetArcDirection, {2}) + box(Arc, 100, 10, 180, 90, {140, 10}, {180, 50}) +
         Record(SetArcDirection, {1});
    r += box(Chord, 190, 10, 270, 90, {230, 10}, {270, 50});
    r += box(Pie, 280, 10, 360, 90, {320, 10}, {360, 50});
    // Row 2: hatches, a polyline's angle, pens.
    r += Record(SetBkMode, {2}) + Record(SetBkColor, {0x00FFFF}) + Brush(3, 2, 0xFF0000, 4) + Select(3) +
         Record(Rectangle, {10, 100, 90, 180});
    r += Record(SetBkMode, {1}) + Brush(4, 2, 0x008000, 5) + Select(4) +
         Record(Rectangle, {100, 100, 180, 180});
    r += Points16(Polyline16, {{190, 100}, {270, 180}, {190, 180}});
    r += ExtPen(5, 0x10000 | 0x200 | 7, 3, 0x800000, {12, 6}) + Select(5) + Record(MoveToEx, {280, 110}) +
         Record(LineTo, {390, 110});
    r += Pen(6, 0, 0, 0x000000) + Select(6) + Record(MoveToEx, {280, 130}) + Record(LineTo, {390, 130});
    r += Select(1) + Record(MoveToEx, {280, 150}) + Record(LineTo, {390, 150});
    r += Points16(PolyBezier16, {{280, 175}, {300, 150}, {370, 200}, {390, 165}});
    // Row 3: text, a bitmap, a region clip, a world transform, an alpha blend.
    r += Font(7, -20, QStringLiteral("DejaVu Sans")) + Select(7) + Record(SetTextColor, {0x000080});
    r += TextW({10, 200}, QStringLiteral("Left top"));
    r += Record(SetTextAlign, {2 | 24}) + TextW({180, 250}, QStringLiteral("Right base")) +
         Record(SetTextAlign, {0});
    r += TextW({10, 260}, QStringLiteral("Spaced"), {20, 20, 20, 20, 20, 20});
    r += StretchDib(QRect(190, 200, 40, 40), dib, 40, 2, 2);
    r += Select(NullPen) + Record(CreateDibPatternBrushPt, Values({8, 0, 32, 48, 80, 32}) + mono) +
         Select(8) + Record(Rectangle, {240, 200, 290, 240});
    r += Record(SaveDc, {}) + Record(ExtSelectClipRgn, Values({region.size(), 5}) + region) +
         Brush(9, 0, 0x00C000) + Select(9) + Record(Ellipse, {290, 190, 400, 300}) + Record(RestoreDc, {-1});
    r += Record(SaveDc, {}) +
         Record(SetWorldTransform, Values({FloatBits(0.866f), FloatBits(0.5f), FloatBits(-0.5f),
                                           FloatBits(0.866f), FloatBits(215), FloatBits(250)})) +
         Select(1) + Select(2) + Record(Rectangle, {0, 0, 40, 20}) + Record(RestoreDc, {-1});
    r += Record(BeginPath, {}) + Record(MoveToEx, {10, 270}) +
         Points16(PolyBezierTo16, {{40, 250}, {80, 300}, {110, 270}}) + Record(LineTo, {110, 295}) +
         Record(LineTo, {10, 295}) + Record(CloseFigure, {}) + Record(EndPath, {}) +
         Brush(10, 2, 0x808000, 3) + Select(10) + Record(StrokeAndFillPath, {0, 0, -1, -1});
    return Picture(r, 400, 300);
}

// ---- Whole pictures: hostile ones 4096 pixels square, and honest line art.

// 6 paths of 8,000 curves each zigzagging across a picture 4096 pixels
// square, stroked with a 3-unit pen and filled, under a world transform of
// 20 (some 577 KB).
inline QByteArray CurvesZigzag() {
    QByteArray records = Pen(1, 0, 3, 0) + Select(1) + Brush(2, 0, 0x0000FF) + Select(2) +
                         Record(SetWorldTransform, Values({FloatBits(20), 0, 0, FloatBits(20), 0, 0}));
    for (int path = 0; path < 6; ++path) {
        QList<QPoint> points;
        for (int i = 0; i < 8000; ++i) {
            const int y = (i * 204 / 8000 + path * 7) % 204;
            const int to = i % 2 ? 0 : 204;
            points << QPoint(102, y) << QPoint(to == 0 ? 50 : 150, y + 1) << QPoint(to, y + 1);
        }
        records += Record(BeginPath, {}) + Record(MoveToEx, {0, 0}) + Points16(PolyBezierTo16, points) +
                   Record(EndPath, {}) + Record(StrokeAndFillPath, {0, 0, -1, -1});
    }
    return Picture(records, 4096, 4096);
}

// So many lines (50) of 2,000 characters in a 60-pixel font, 4096 pixels
// square.
inline QByteArray LongText(int lines = 50) {
    QByteArray records = Font(1, -60, QStringLiteral("DejaVu Sans")) + Select(1);
    const QString line = QStringLiteral("Lorem ipsum dolor sit amet ").repeated(75).left(2000);
    for (int i = 0; i < lines; ++i)
        records += TextW({0, i * 80}, line, QList<int>(line.size(), 30));
    return Picture(records, 4096, 4096);
}

// As many ellipses each filling a picture 4096 pixels square.
inline QByteArray FillingEllipses(int count) {
    return Picture(Select(NullPen) + Brush(2, 0, 0x0000FF) + Select(2) +
                       MetafileBytes::EmfEllipseOverAll().repeated(count),
                   4096, 4096);
}

// So many STRETCHDIBITS of a run-length bitmap that says 4096 x 4096 pixels
// in two bytes (its end), each onto one pixel.
inline QByteArray RunLengthBombs(int count) {
    const QByteArray dib = Dib(4096, 4096, 8, {0xFF0000}, QByteArray("\0\1", 2), 1);
    return Picture(StretchDib(QRect(0, 0, 1, 1), dib, 44, 4096, 4096).repeated(count), 64, 64);
}

// A random walk of so many segments of 100 units in a 1-unit pen, 2000 x
// 1500 pixels.
inline QByteArray Map(int segments) {
    QByteArray records = Pen(1, 0, 1, 0) + Select(1) + Record(MoveToEx, {1000, 750});
    int x = 1000, y = 750;
    quint32 seed = 1;
    for (int i = 0; i < segments; ++i) {
        seed = seed * 1103515245 + 12345;
        const double angle = (seed >> 8) % 3600 * M_PI / 1800;
        x = std::clamp(int(x + 100 * std::cos(angle)), 0, 1999);
        y = std::clamp(int(y + 100 * std::sin(angle)), 0, 1499);
        records += Record(LineTo, {x, y});
    }
    return Picture(records, 2000, 1500);
}

// ---- Hostile paths and clips, 1000 pixels square.

// Points zigzagging across the picture from side to side, each row of the
// zigzag at a place drawn from the seed (so the edges cross each other).
inline QList<QPoint> Zigzag(int points, int side, quint32 seed = 7) {
    QList<QPoint> out;
    for (int i = 0; i < points; ++i) {
        seed = seed * 1103515245 + 12345;
        out << QPoint(i % 2 ? side - 1 : 0, int((seed >> 8) % quint32(side)));
    }
    return out;
}

// A path of one POLYLINETO16 of so many points crossing the picture, drawn
// with a pen 50 units wide, widened (WIDENPATH) so many times and filled.
inline QByteArray WidenedPath(int points, int times = 1) {
    QByteArray records = Pen(1, 0, 50, 0x000000) + Select(1) + Brush(2, 0, 0x0000FF) + Select(2) +
                         Record(BeginPath, {}) + Record(MoveToEx, {0, 0}) +
                         Points16(PolylineTo16, Zigzag(points, 1000)) + Record(EndPath, {});
    for (int i = 0; i < times; ++i)
        records += Record(WidenPath, {});
    return Picture(records + Record(FillPath, {0, 0, -1, -1}), 1000, 1000);
}

// A clip path of one POLYBEZIERTO16 of so many points crossing the picture
// (SELECTCLIPPATH, RGN_COPY), then so many rectangles over all of it.
inline QByteArray ClipPathThenRectangles(int points, int rectangles = 1) {
    QByteArray records = Brush(1, 0, 0x0000FF) + Select(1) + Select(NullPen) + Record(BeginPath, {}) +
                         Record(MoveToEx, {0, 0}) +
                         Points16(PolyBezierTo16, Zigzag(points - points % 3, 1000)) + Record(EndPath, {}) +
                         Record(SelectClipPath, {5});
    return Picture(records + Record(Rectangle, {0, 0, 1000, 1000}).repeated(rectangles), 1000, 1000);
}

} // namespace EmfBytes
