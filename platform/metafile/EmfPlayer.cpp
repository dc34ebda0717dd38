#include "platform/metafile/Dib_p.h"
#include "platform/metafile/EmfPlayer_p.h"
#include "platform/metafile/GdiDevice_p.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <uemf_safe.h>

namespace Metafile {

// The player's own (a name of its own: the library is compiled as one unit).
namespace EmfRecords {

constexpr quint32 EmfSignature = 0x464D4520; // " EMF"
constexpr quint32 HeaderSize = 88;

// The record types played (the others are skipped).
enum : quint32 {
    Header = 1,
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
    SetBrushOrgEx = 13,
    Eof = 14,
    SetPixelV = 15,
    SetMapMode = 17,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetRop2 = 20,
    SetStretchBltMode = 21,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    OffsetClipRgn = 26,
    MoveToEx = 27,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    ScaleViewportExtEx = 31,
    ScaleWindowExtEx = 32,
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
    CreatePalette = 49,
    LineTo = 54,
    ArcTo = 55,
    PolyDraw = 56,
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
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolylineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    PolyDraw16 = 92,
    CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94,
    ExtCreatePen = 95,
    SmallTextOut = 108,
    AlphaBlend = 114,
    TransparentBlt = 116,
    GradientFill = 118,
    LastKnown = 122, // the last type libuemf checks
};

// SMALLTEXTOUT's own options.
enum : quint32 { EtoNoRect = 0x100, EtoSmallChars = 0x200 };

// One record's bytes; every read is within them (a read beyond gives 0 and
// marks the record damaged: it is skipped).
class TRecord {
public:
    TRecord(const char* data, quint32 size) : FData(data), FSize(size) {}
    quint32 Type() const { return U32(0); }
    quint32 Size() const { return FSize; }
    QByteArrayView Bytes() const { return QByteArrayView(FData, FSize); }
    bool Has(quint64 at, quint64 length) const { return at <= FSize && length <= FSize - at; }
    bool Damaged() const { return FDamaged; }

    quint32 U32(quint64 at) const {
        if (!Has(at, 4)) {
            FDamaged = true;
            return 0;
        }
        return qFromLittleEndian<quint32>(FData + at);
    }
    qint32 S32(quint64 at) const { return qint32(U32(at)); }
    qint16 S16(quint64 at) const {
        if (!Has(at, 2)) {
            FDamaged = true;
            return 0;
        }
        return qFromLittleEndian<qint16>(FData + at);
    }
    quint16 U16(quint64 at) const { return quint16(S16(at)); }
    quint8 U8(quint64 at) const {
        if (!Has(at, 1)) {
            FDamaged = true;
            return 0;
        }
        return quint8(FData[at]);
    }
    float Float(quint64 at) const {
        const quint32 bits = U32(at);
        float value;
        std::memcpy(&value, &bits, 4);
        return std::isfinite(value) ? value : 0.0f;
    }
    QPointF Point(quint64 at) const { return QPointF(S32(at), S32(at + 4)); }
    QSizeF SizeAt(quint64 at) const { return QSizeF(S32(at), S32(at + 4)); }
    // A RECTL as the record gives it: left, top, right, bottom.
    QRectF Box(quint64 at) const { return QRectF(Point(at), Point(at + 8)); }
    QTransform Xform(quint64 at) const {
        return QTransform(Float(at), Float(at + 4), Float(at + 8), Float(at + 12), Float(at + 16),
                          Float(at + 20));
    }
    // count points of 32 bits (or 16) from the offset; none when they are
    // not all there.
    std::vector<QPointF> Points(quint64 at, quint64 count, bool small) const {
        const quint64 each = small ? 4 : 8;
        if (count > FSize / each || !Has(at, count * each)) {
            FDamaged = true;
            return {};
        }
        std::vector<QPointF> points;
        points.reserve(size_t(count));
        for (quint64 i = 0; i < count; ++i) {
            const quint64 p = at + i * each;
            points.emplace_back(small ? QPointF(S16(p), S16(p + 2)) : Point(p));
        }
        return points;
    }

private:
    const char* FData;
    quint32 FSize;
    mutable bool FDamaged = false;
};

// The rectangles of a RGNDATA of size bytes at the offset; none when the
// count does not fit.
bool ReadRegion(const TRecord& record, quint64 at, quint64 size, TGdiRegion& region) {
    constexpr quint64 RegionHeader = 32;
    if (size < RegionHeader || !record.Has(at, size))
        return false;
    const quint64 count = record.U32(at + 8);
    if (count > (size - RegionHeader) / 16)
        return false;
    region.Rects.reserve(size_t(count));
    for (quint64 i = 0; i < count; ++i) {
        const QRectF box = record.Box(at + RegionHeader + 16 * i);
        region.Rects.push_back(box.normalized());
    }
    return true;
}

QString FromUtf16(const TRecord& record, quint64 at, quint64 count) {
    QString text;
    text.reserve(qsizetype(count));
    for (quint64 i = 0; i < count; ++i)
        text.append(QChar(record.U16(at + 2 * i)));
    return text;
}

class TPlayer {
public:
    explicit TPlayer(TGdiDevice& device) : FDevice(device) {}

    // Plays one record (checked as a whole before); false when it is damaged.
    bool Play(const TRecord& r);

private:
    void Poly(const TRecord& r, bool small);
    void PolyPoly(const TRecord& r, bool small);
    void PolyDrawn(const TRecord& r, bool small);
    void Pen(const TRecord& r);
    void ExtPen(const TRecord& r);
    void DibBrush(const TRecord& r, bool mono);
    void Font(const TRecord& r);
    void Text(const TRecord& r, bool wide);
    void SmallText(const TRecord& r);
    void Region(const TRecord& r);
    void Blit(const TRecord& r);
    void DibitsToDevice(const TRecord& r);
    void StretchDib(const TRecord& r);
    void Blend(const TRecord& r);
    void Transparent(const TRecord& r);
    void Gradient(const TRecord& r);

    TGdiDevice& FDevice;
};

void TPlayer::Poly(const TRecord& r, bool small) {
    const std::vector<QPointF> points = r.Points(28, r.U32(24), small);
    if (r.Damaged())
        return;
    switch (r.Type()) {
    case PolyBezier:
    case PolyBezier16:
        FDevice.PolyBezier(points);
        break;
    case Polygon:
    case Polygon16:
        FDevice.Polygon(points);
        break;
    case Polyline:
    case Polyline16:
        FDevice.Polyline(points);
        break;
    case PolyBezierTo:
    case PolyBezierTo16:
        FDevice.PolyBezierTo(points);
        break;
    case PolylineTo:
    case PolylineTo16:
        FDevice.PolylineTo(points);
        break;
    }
}

// POLYPOLYLINE and POLYPOLYGON: the counts, then all the points; the counts
// must add up to the points.
void TPlayer::PolyPoly(const TRecord& r, bool small) {
    const quint64 figures = r.U32(24), total = r.U32(28);
    if (figures > r.Size() / 4 || !r.Has(32, figures * 4))
        return;
    std::vector<quint32> counts;
    counts.reserve(size_t(figures));
    quint64 sum = 0;
    for (quint64 i = 0; i < figures; ++i) {
        counts.push_back(r.U32(32 + 4 * i));
        sum += counts.back();
    }
    if (sum != total)
        return;
    const std::vector<QPointF> points = r.Points(32 + 4 * figures, total, small);
    if (r.Damaged())
        return;
    if (r.Type() == PolyPolygon || r.Type() == PolyPolygon16)
        FDevice.PolyPolygon(points, counts);
    else
        FDevice.PolyPolyline(points, counts);
}

void TPlayer::PolyDrawn(const TRecord& r, bool small) {
    const quint64 count = r.U32(24);
    const std::vector<QPointF> points = r.Points(28, count, small);
    const quint64 typesAt = 28 + count * (small ? 4 : 8);
    if (r.Damaged() || !r.Has(typesAt, count))
        return;
    std::vector<quint8> types;
    types.reserve(size_t(count));
    for (quint64 i = 0; i < count; ++i)
        types.push_back(r.U8(typesAt + i));
    FDevice.PolyDraw(points, types);
}

void TPlayer::Pen(const TRecord& r) {
    TGdiObject object;
    object.Kind = TGdiObject::Pen;
    object.PenValue.Style = r.U32(12);
    object.PenValue.Width = std::abs(r.S32(16));
    object.PenValue.Colour = r.U32(24);
    if (!r.Damaged())
        FDevice.CreateObjectAt(r.U32(8), object);
}

// EXTCREATEPEN: a LOGPEN_EX after the offsets of a pattern bitmap (a pen of
// a pattern brush draws in its colour), with the user's dashes.
void TPlayer::ExtPen(const TRecord& r) {
    TGdiObject object;
    object.Kind = TGdiObject::Pen;
    TGdiPen& pen = object.PenValue;
    pen.Style = r.U32(28);
    pen.Width = std::abs(r.S32(32));
    pen.BrushStyle = r.U32(36);
    pen.Colour = r.U32(40);
    const quint64 entries = r.U32(48);
    if ((pen.Style & Gdi::PS_STYLE_MASK) == Gdi::PS_USERSTYLE) {
        if (entries > r.Size() / 4 || !r.Has(52, entries * 4))
            return;
        for (quint64 i = 0; i < entries; ++i)
            pen.Dashes.push_back(r.U32(52 + 4 * i));
    }
    if (!r.Damaged())
        FDevice.CreateObjectAt(r.U32(8), object);
}

// CREATEDIBPATTERNBRUSHPT and CREATEMONOBRUSH: a brush of the bitmap.
void TPlayer::DibBrush(const TRecord& r, bool mono) {
    TGdiObject object;
    object.Kind = TGdiObject::Brush;
    TGdiBrush& brush = object.BrushValue;
    const quint32 usage = r.U32(12);
    brush.Style = mono ? Gdi::BS_PATTERN : Gdi::BS_DIBPATTERNPT;
    brush.Monochrome = mono;
    brush.Pattern = Dib::Decode(r.Bytes(), r.U32(16), r.U32(20), r.U32(24), r.U32(28),
                                mono ? quint32(Dib::MonoIndices) : usage, false, &FDevice.Budget());
    if (brush.Pattern.isNull() && mono && FDevice.Going()) // a monochrome bitmap with a table of its own
        brush.Pattern = Dib::Decode(r.Bytes(), r.U32(16), r.U32(20), r.U32(24), r.U32(28), usage, false,
                                    &FDevice.Budget());
    if (brush.Pattern.isNull()) { // GDI makes no brush of a damaged bitmap
        brush.Style = Gdi::BS_NULL;
    }
    if (!r.Damaged())
        FDevice.CreateObjectAt(r.U32(8), object);
}

// EXTCREATEFONTINDIRECTW: a LOGFONTW (what follows it, the full name and
// style, does not change what is drawn).
void TPlayer::Font(const TRecord& r) {
    TGdiObject object;
    object.Kind = TGdiObject::Font;
    TGdiFont& font = object.FontValue;
    font.Height = r.S32(12);
    font.Width = r.S32(16);
    font.Escapement = r.S32(20);
    font.Orientation = r.S32(24);
    font.Weight = r.S32(28);
    font.Italic = r.U8(32);
    font.Underline = r.U8(33);
    font.StrikeOut = r.U8(34);
    font.CharSet = r.U8(35);
    font.OutPrecision = r.U8(36);
    font.ClipPrecision = r.U8(37);
    font.Quality = r.U8(38);
    font.PitchAndFamily = r.U8(39);
    for (int i = 0; i < 32; ++i) {
        const quint16 c = r.U16(40 + 2 * i);
        if (c == 0)
            break;
        font.Face.append(QChar(c));
    }
    if (!r.Damaged())
        FDevice.CreateObjectAt(r.U32(8), object);
}

// EXTTEXTOUTA and EXTTEXTOUTW: the graphics mode it was recorded in, then an
// EMRTEXT (reference point, characters, the options, the rectangle, the
// advances; offsets from the record's start).
void TPlayer::Text(const TRecord& r, bool wide) {
    TGdiText text;
    text.GraphicsMode = r.S32(24);
    text.At = r.Point(36);
    const quint64 count = r.U32(44), textAt = r.U32(48);
    text.Options = r.U32(52);
    text.Rect = r.Box(56);
    text.HasRect = text.Options & (Gdi::ETO_OPAQUE | Gdi::ETO_CLIPPED);
    const quint64 dxAt = r.U32(72);
    if (r.Damaged() || count > r.Size() || !r.Has(textAt, count * (wide ? 2 : 1)))
        return;
    // The advances, one a character (a byte of EXTTEXTOUTA's), or pairs of
    // x and y with ETO_PDY: none at offset 0, and an array the record does
    // not hold whole is left out (the font's own advances), as GDI's
    // playback leaves out what is not there.
    const bool pdy = text.Options & Gdi::ETO_PDY;
    const quint64 advances = count * (pdy ? 2 : 1);
    if (dxAt != 0 && r.Has(dxAt, advances * 4)) {
        text.Dx.reserve(size_t(advances));
        for (quint64 i = 0; i < advances; ++i)
            text.Dx.push_back(r.S32(dxAt + 4 * i));
    }
    if (wide)
        text.Text = FromUtf16(r, textAt, count);
    else
        text.Text = FDevice.TextOfBytes(r.Bytes().sliced(qsizetype(textAt), qsizetype(count)), text.Dx, pdy);
    if (!r.Damaged() && FDevice.Going())
        FDevice.ExtTextOut(text);
}

// SMALLTEXTOUT: the point, the characters and options, the graphics mode and
// scales, the rectangle unless ETO_NO_RECT, then 8-bit characters with
// ETO_SMALL_CHARS, else 16-bit.
void TPlayer::SmallText(const TRecord& r) {
    TGdiText text;
    text.At = r.Point(8);
    const quint64 count = r.U32(16);
    const quint32 options = r.U32(20);
    text.GraphicsMode = r.S32(24);
    quint64 at = 36;
    if (!(options & EtoNoRect)) {
        text.Rect = r.Box(at);
        at += 16;
    }
    text.Options = options & ~(EtoNoRect | EtoSmallChars);
    text.HasRect = !(options & EtoNoRect) && (text.Options & (Gdi::ETO_OPAQUE | Gdi::ETO_CLIPPED));
    const bool small = options & EtoSmallChars;
    if (r.Damaged() || count > r.Size() || !r.Has(at, count * (small ? 1 : 2)))
        return;
    text.Text = small ? FDevice.TextOfBytes(r.Bytes().sliced(qsizetype(at), qsizetype(count)), text.Dx, false)
                      : FromUtf16(r, at, count);
    if (FDevice.Going())
        FDevice.ExtTextOut(text);
}

// FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN (logical units) and
// EXTSELECTCLIPRGN (the reference device's units; no data with RGN_COPY
// takes the clipping away).
void TPlayer::Region(const TRecord& r) {
    TGdiRegion region;
    switch (r.Type()) {
    case FillRgn:
        if (ReadRegion(r, 32, r.U32(24), region))
            if (const TGdiBrush* brush = FDevice.BrushObject(r.U32(28)))
                FDevice.FillRegion(region, *brush);
        break;
    case FrameRgn:
        if (ReadRegion(r, 40, r.U32(24), region))
            if (const TGdiBrush* brush = FDevice.BrushObject(r.U32(28)))
                FDevice.FrameRegion(region, *brush, r.SizeAt(32));
        break;
    case InvertRgn:
        if (ReadRegion(r, 28, r.U32(24), region))
            FDevice.InvertRegion(region);
        break;
    case PaintRgn:
        if (ReadRegion(r, 28, r.U32(24), region))
            FDevice.PaintRegion(region);
        break;
    case ExtSelectClipRgn: {
        const quint32 size = r.U32(8);
        const int mode = r.S32(12);
        if (size == 0 && mode == Gdi::RGN_COPY)
            FDevice.SelectClipRegion(nullptr, mode, true);
        else if (ReadRegion(r, 16, size, region))
            FDevice.SelectClipRegion(&region, mode, true);
        break;
    }
    }
}

// BITBLT and STRETCHBLT: a bitmap of its own, or none (the brush or a
// constant, as PATBLT).
void TPlayer::Blit(const TRecord& r) {
    const QRectF dest(r.Point(24), r.SizeAt(32));
    const quint32 rop = r.U32(40);
    const QPointF from = r.Point(44);
    const quint32 usage = r.U32(80);
    const quint32 infoAt = r.U32(84), infoSize = r.U32(88), bitsAt = r.U32(92), bitsSize = r.U32(96);
    const QSizeF sourceSize = r.Type() == StretchBlt ? r.SizeAt(100) : dest.size();
    if (r.Damaged())
        return;
    if (infoSize == 0) {
        FDevice.PatBlt(dest, rop);
        return;
    }
    const QImage image =
        Dib::Decode(r.Bytes(), infoAt, infoSize, bitsAt, bitsSize, usage, false, &FDevice.Budget());
    if (!image.isNull())
        FDevice.DrawImage(dest, image, QRectF(from, sourceSize), rop);
}

// SETDIBITSTODEVICE: the bitmap's rows from the first scan line given, at
// their own size (no stretching).
void TPlayer::DibitsToDevice(const TRecord& r) {
    const QPointF to = r.Point(24);
    const QPointF from = r.Point(32);
    const QSizeF size = r.SizeAt(40);
    const quint32 infoAt = r.U32(48), infoSize = r.U32(52), bitsAt = r.U32(56), bitsSize = r.U32(60);
    const quint32 usage = r.U32(64), startScan = r.U32(68), scans = r.U32(72);
    if (r.Damaged() || !r.Has(infoAt, infoSize) || infoSize < 12)
        return;
    // The bits hold the scan lines from startScan: the bitmap is read as one
    // of that many rows, and the source rectangle moved to them.
    QByteArray info = r.Bytes().sliced(infoAt, infoSize).toByteArray();
    qint64 height = 0;
    if (qFromLittleEndian<quint32>(info.constData()) == 12) {
        height = qFromLittleEndian<quint16>(info.constData() + 6);
        if (scans < height && scans > 0)
            qToLittleEndian<quint16>(quint16(scans), info.data() + 6);
    } else if (infoSize >= 40) {
        height = qFromLittleEndian<qint32>(info.constData() + 8);
        if (scans > 0 && scans < std::abs(height))
            qToLittleEndian<qint32>(height < 0 ? -qint32(scans) : qint32(scans), info.data() + 8);
    }
    const qint64 rows = scans > 0 && scans < std::abs(height) ? scans : std::abs(height);
    QByteArray joined =
        info + r.Bytes()
                   .sliced(r.Has(bitsAt, bitsSize) ? bitsAt : 0, r.Has(bitsAt, bitsSize) ? bitsSize : 0)
                   .toByteArray();
    const QImage image =
        Dib::Decode(joined, 0, infoSize, infoSize, joined.size() - infoSize, usage, false, &FDevice.Budget());
    if (image.isNull())
        return;
    // The source's y counts from the bitmap's lowest row when it is bottom-up.
    const bool bottomUp = Dib::BottomUp(joined, 0, infoSize);
    double top = from.y() - (bottomUp ? 0 : double(startScan));
    if (bottomUp)
        top = double(rows) - (from.y() - startScan) - size.height();
    FDevice.DrawImage(QRectF(to, size), image, QRectF(QPointF(from.x(), top), size), Gdi::SRCCOPY);
}

// STRETCHDIBITS: the source rectangle of the bitmap into the destination.
void TPlayer::StretchDib(const TRecord& r) {
    const QPointF to = r.Point(24);
    const QPointF from = r.Point(32);
    const QSizeF sourceSize = r.SizeAt(40);
    const quint32 infoAt = r.U32(48), infoSize = r.U32(52), bitsAt = r.U32(56), bitsSize = r.U32(60);
    const quint32 usage = r.U32(64), rop = r.U32(68);
    const QSizeF destSize = r.SizeAt(72);
    if (r.Damaged())
        return;
    if (infoSize == 0) {
        FDevice.PatBlt(QRectF(to, destSize), rop);
        return;
    }
    const QImage image =
        Dib::Decode(r.Bytes(), infoAt, infoSize, bitsAt, bitsSize, usage, false, &FDevice.Budget());
    if (image.isNull())
        return;
    double top = from.y();
    if (Dib::BottomUp(r.Bytes(), infoAt, infoSize))
        top = image.height() - from.y() - sourceSize.height();
    FDevice.DrawImage(QRectF(to, destSize), image, QRectF(QPointF(from.x(), top), sourceSize), rop);
}

// ALPHABLEND: the bitmap over what is there as GDI's AlphaBlend draws it.
// With AC_SRC_ALPHA the source's own alpha (the fourth byte of a bitmap of
// 32 bits, its colours taken as premultiplied; a bitmap of fewer bits is
// not drawn, as AlphaBlend fails), without it every pixel opaque; either
// times the constant alpha.
void TPlayer::Blend(const TRecord& r) {
    const QRectF dest(r.Point(24), r.SizeAt(32));
    const quint8 constant = r.U8(42);
    const bool ownAlpha = r.U8(43) & 1;
    const QPointF from = r.Point(44);
    const quint32 usage = r.U32(80);
    const quint32 infoAt = r.U32(84), infoSize = r.U32(88), bitsAt = r.U32(92), bitsSize = r.U32(96);
    const QSizeF sourceSize = r.SizeAt(100);
    // AC_SRC_OVER is the only operation; a constant alpha of 0 draws nothing.
    if (r.Damaged() || r.U8(40) != 0 || constant == 0)
        return;
    QImage image =
        Dib::Decode(r.Bytes(), infoAt, infoSize, bitsAt, bitsSize, usage, ownAlpha, &FDevice.Budget())
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    if (constant != 255) {
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = row[x];
                row[x] = qRgba(qRed(p) * constant / 255, qGreen(p) * constant / 255,
                               qBlue(p) * constant / 255, qAlpha(p) * constant / 255);
            }
        }
    }
    FDevice.DrawImage(dest, image, QRectF(from, sourceSize), Gdi::SRCCOPY);
}

// TRANSPARENTBLT: the bitmap stretched, its pixels of the transparent colour
// left out.
void TPlayer::Transparent(const TRecord& r) {
    const QRectF dest(r.Point(24), r.SizeAt(32));
    const QRgb transparent = ColourOf(r.U32(40)).rgb();
    const QPointF from = r.Point(44);
    const quint32 usage = r.U32(80);
    const quint32 infoAt = r.U32(84), infoSize = r.U32(88), bitsAt = r.U32(92), bitsSize = r.U32(96);
    const QSizeF sourceSize = r.SizeAt(100);
    if (r.Damaged())
        return;
    QImage image = Dib::Decode(r.Bytes(), infoAt, infoSize, bitsAt, bitsSize, usage, false, &FDevice.Budget())
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == transparent)
                row[x] = 0;
    }
    FDevice.DrawImage(dest, image, QRectF(from, sourceSize), Gdi::SRCCOPY);
}

// GRADIENTFILL: the vertices (TRIVERTEX: x and y, then red, green, blue
// and alpha of 16 bits each), then the rectangles (two indices each) or the
// triangles (three), all within the record; bytes after them are padding.
void TPlayer::Gradient(const TRecord& r) {
    constexpr quint64 VerticesAt = 36, VertexSize = 16;
    const quint64 count = r.U32(24), shapes = r.U32(28);
    const quint32 mode = r.U32(32);
    const quint64 each = mode == Gdi::GRADIENT_FILL_TRIANGLE ? 3 : 2;
    if (r.Damaged() || mode > Gdi::GRADIENT_FILL_TRIANGLE || count > (r.Size() - VerticesAt) / VertexSize ||
        shapes > (r.Size() - VerticesAt - count * VertexSize) / (4 * each))
        return;
    std::vector<TGdiVertex> vertices(static_cast<size_t>(count));
    for (quint64 i = 0; i < count; ++i) {
        const quint64 at = VerticesAt + i * VertexSize;
        vertices[size_t(i)] = {r.Point(at), r.U16(at + 8), r.U16(at + 10), r.U16(at + 12), r.U16(at + 14)};
    }
    std::vector<quint32> indices(size_t(shapes * each));
    const quint64 indicesAt = VerticesAt + count * VertexSize;
    for (quint64 k = 0; k < shapes * each; ++k)
        indices[size_t(k)] = r.U32(indicesAt + 4 * k);
    if (!r.Damaged())
        FDevice.GradientFill(vertices, indices, int(mode));
}

bool TPlayer::Play(const TRecord& r) {
    switch (r.Type()) {
    case PolyBezier:
    case Polygon:
    case Polyline:
    case PolyBezierTo:
    case PolylineTo:
        Poly(r, false);
        break;
    case PolyBezier16:
    case Polygon16:
    case Polyline16:
    case PolyBezierTo16:
    case PolylineTo16:
        Poly(r, true);
        break;
    case PolyPolyline:
    case PolyPolygon:
        PolyPoly(r, false);
        break;
    case PolyPolyline16:
    case PolyPolygon16:
        PolyPoly(r, true);
        break;
    case PolyDraw:
        PolyDrawn(r, false);
        break;
    case PolyDraw16:
        PolyDrawn(r, true);
        break;
    case SetWindowExtEx:
        FDevice.SetWindowExt(r.SizeAt(8));
        break;
    case SetWindowOrgEx:
        FDevice.SetWindowOrg(r.Point(8));
        break;
    case SetViewportExtEx:
        FDevice.SetViewportExt(r.SizeAt(8));
        break;
    case SetViewportOrgEx:
        FDevice.SetViewportOrg(r.Point(8));
        break;
    case SetBrushOrgEx:
        FDevice.SetBrushOrg(r.Point(8));
        break;
    case SetPixelV:
        FDevice.SetPixel(r.Point(8), r.U32(16));
        break;
    case SetMapMode:
        FDevice.SetMapMode(r.S32(8));
        break;
    case SetBkMode:
        FDevice.SetBkMode(r.S32(8));
        break;
    case SetPolyFillMode:
        FDevice.SetPolyFillMode(r.S32(8));
        break;
    case SetRop2:
        FDevice.SetRop2(r.S32(8));
        break;
    case SetStretchBltMode:
        FDevice.SetStretchMode(r.S32(8));
        break;
    case SetTextAlign:
        FDevice.SetTextAlign(r.U32(8));
        break;
    case SetTextColor:
        FDevice.SetTextColour(r.U32(8));
        break;
    case SetBkColor:
        FDevice.SetBkColour(r.U32(8));
        break;
    case OffsetClipRgn:
        FDevice.OffsetClipRegion(r.Point(8));
        break;
    case MoveToEx:
        FDevice.MoveTo(r.Point(8));
        break;
    case ExcludeClipRect:
        FDevice.ExcludeClipRect(r.Box(8));
        break;
    case IntersectClipRect:
        FDevice.IntersectClipRect(r.Box(8));
        break;
    case ScaleViewportExtEx:
    case ScaleWindowExtEx: {
        const double xNum = r.S32(8), xDenom = r.S32(12), yNum = r.S32(16), yDenom = r.S32(20);
        if (xDenom == 0 || yDenom == 0) // GDI fails it
            break;
        if (r.Type() == ScaleViewportExtEx)
            FDevice.ScaleViewportExt(xNum, xDenom, yNum, yDenom);
        else
            FDevice.ScaleWindowExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case SaveDc:
        FDevice.SaveDc();
        break;
    case RestoreDc:
        FDevice.RestoreDc(r.S32(8));
        break;
    case SetWorldTransform:
        FDevice.SetWorldTransform(r.Xform(8));
        break;
    case ModifyWorldTransform:
        FDevice.ModifyWorldTransform(r.Xform(8), r.S32(32));
        break;
    case SelectObject:
        FDevice.SelectObject(r.U32(8));
        break;
    case CreatePen:
        Pen(r);
        break;
    case CreateBrushIndirect: {
        TGdiObject object;
        object.Kind = TGdiObject::Brush;
        object.BrushValue.Style = r.U32(12);
        object.BrushValue.Colour = r.U32(16);
        object.BrushValue.Hatch = r.U32(20);
        // Only these three are made from a LOGBRUSH alone; GDI makes the
        // others solid.
        if (object.BrushValue.Style != Gdi::BS_NULL && object.BrushValue.Style != Gdi::BS_HATCHED)
            object.BrushValue.Style = Gdi::BS_SOLID;
        FDevice.CreateObjectAt(r.U32(8), object);
        break;
    }
    case CreatePalette: { // palettes do not change what is drawn: the slot is taken
        TGdiObject object;
        object.Kind = TGdiObject::Palette;
        FDevice.CreateObjectAt(r.U32(8), object);
        break;
    }
    case DeleteObject:
        FDevice.DeleteObject(r.U32(8));
        break;
    case AngleArc:
        FDevice.AngleArc(r.Point(8), r.U32(16), r.Float(20), r.Float(24));
        break;
    case Ellipse:
        FDevice.Ellipse(r.Box(8));
        break;
    case Rectangle:
        FDevice.Rectangle(r.Box(8));
        break;
    case RoundRect:
        FDevice.RoundRect(r.Box(8), r.SizeAt(24));
        break;
    case Arc:
        FDevice.Arc(r.Box(8), r.Point(24), r.Point(32));
        break;
    case ArcTo:
        FDevice.ArcTo(r.Box(8), r.Point(24), r.Point(32));
        break;
    case Chord:
        FDevice.Chord(r.Box(8), r.Point(24), r.Point(32));
        break;
    case Pie:
        FDevice.Pie(r.Box(8), r.Point(24), r.Point(32));
        break;
    case LineTo:
        FDevice.LineTo(r.Point(8));
        break;
    case SetArcDirection:
        FDevice.SetArcDirection(r.S32(8));
        break;
    case SetMiterLimit: {
        // A whole number by the format, a float as many writers put it.
        const quint32 bits = r.U32(8);
        FDevice.SetMiterLimit(bits > 0xFFFF ? double(r.Float(8)) : double(bits));
        break;
    }
    case BeginPath:
        FDevice.BeginPath();
        break;
    case EndPath:
        FDevice.EndPath();
        break;
    case CloseFigure:
        FDevice.CloseFigure();
        break;
    case FillPath:
        FDevice.FillPath();
        break;
    case StrokeAndFillPath:
        FDevice.StrokeAndFillPath();
        break;
    case StrokePath:
        FDevice.StrokePath();
        break;
    case FlattenPath:
        FDevice.FlattenPath();
        break;
    case WidenPath:
        FDevice.WidenPath();
        break;
    case SelectClipPath:
        FDevice.SelectClipPath(r.S32(8));
        break;
    case AbortPath:
        FDevice.AbortPath();
        break;
    case FillRgn:
    case FrameRgn:
    case InvertRgn:
    case PaintRgn:
    case ExtSelectClipRgn:
        Region(r);
        break;
    case BitBlt:
    case StretchBlt:
        Blit(r);
        break;
    case SetDibitsToDevice:
        DibitsToDevice(r);
        break;
    case StretchDibits:
        StretchDib(r);
        break;
    case ExtCreateFontIndirectW:
        Font(r);
        break;
    case ExtTextOutA:
    case ExtTextOutW:
        Text(r, r.Type() == ExtTextOutW);
        break;
    case SmallTextOut:
        SmallText(r);
        break;
    case CreateMonoBrush:
    case CreateDibPatternBrushPt:
        DibBrush(r, r.Type() == CreateMonoBrush);
        break;
    case ExtCreatePen:
        ExtPen(r);
        break;
    case AlphaBlend:
        Blend(r);
        break;
    case TransparentBlt:
        Transparent(r);
        break;
    case GradientFill:
        Gradient(r);
        break;
    default: // not drawn here, as GDI skips what it does not know
        break;
    }
    return !r.Damaged();
}

// The types libuemf checks: it has no check of the others (escapes, OpenGL,
// colour profiles, POLYTEXTOUT ...), says so on the standard output and lets
// them pass; none of them is played.
bool Checkable(quint32 type) {
    switch (type) {
    case 69:
    case 96:
    case 97:
    case 102:
    case 103:
    case 105:
    case 106:
    case 107:
    case 109:
    case 110:
    case 111:
    case 112:
    case 113:
    case 117:
    case 119:
    case 120:
    case 121:
    case 122:
        return false;
    default:
        return type >= Header && type <= LastKnown;
    }
}

// The types whose every read the player checks against the record itself,
// so that a record libuemf refuses for a part that is not read whole (an
// array of advances shorter than the text, or none) is still drawn.
bool SelfChecked(quint32 type) {
    return type == ExtTextOutA || type == ExtTextOutW || type == SmallTextOut;
}

quint32 U32At(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
qint32 S32At(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

bool IsEmfHeader(const QByteArray& bytes) {
    return bytes.size() >= qsizetype(HeaderSize) && U32At(bytes, 0) == Header &&
           U32At(bytes, 4) >= HeaderSize && U32At(bytes, 40) == EmfSignature;
}

// Where the header's fixed part ends: at the smallest of its size, the
// description's offset (one at or past the 88 bytes every header has) and,
// when the header reaches the pixel format's fields, that format's offset.
// The fields past 88 are there only when this end lies beyond them: the
// pixel format (88-99) from 100, the micrometres (100-107) from 108.
quint64 HeaderEnd(const QByteArray& bytes) {
    quint64 end = std::min<quint64>(U32At(bytes, 4), quint64(bytes.size()));
    if (const quint32 description = U32At(bytes, 64); description >= HeaderSize)
        end = std::min<quint64>(end, description);
    if (end >= 100)
        if (const quint32 pixelFormat = U32At(bytes, 92); pixelFormat != 0)
            end = std::min<quint64>(end, std::max<quint64>(pixelFormat, HeaderSize));
    return end;
}

// The reference device's size in pixels and millimetres (more exact from
// its micrometres where the header has them).
struct TReference {
    QSizeF Pixels;
    QSizeF Millimetres;
    bool Valid() const { return !Pixels.isEmpty() && !Millimetres.isEmpty(); }
};

TReference ReferenceOf(const QByteArray& bytes) {
    TReference reference;
    reference.Pixels = QSizeF(S32At(bytes, 72), S32At(bytes, 76));
    reference.Millimetres = QSizeF(S32At(bytes, 80), S32At(bytes, 84));
    if (HeaderEnd(bytes) >= 108 && S32At(bytes, 100) > 0 && S32At(bytes, 104) > 0)
        reference.Millimetres = QSizeF(S32At(bytes, 100) / 1000.0, S32At(bytes, 104) / 1000.0);
    return reference;
}

} // namespace EmfRecords

QRectF EmfFrame(const QByteArray& bytes) {
    using namespace EmfRecords;
    if (!IsEmfHeader(bytes))
        return {};
    const QRectF frame(QPointF(S32At(bytes, 24), S32At(bytes, 28)),
                       QPointF(S32At(bytes, 32), S32At(bytes, 36)));
    const TReference reference = ReferenceOf(bytes);
    if (frame.width() > 0 && frame.height() > 0 && reference.Valid()) {
        // Hundredths of a millimetre to the reference device's pixels.
        const double sx = reference.Pixels.width() / (reference.Millimetres.width() * 100);
        const double sy = reference.Pixels.height() / (reference.Millimetres.height() * 100);
        return QRectF(QPointF(frame.left() * sx, frame.top() * sy),
                      QPointF(frame.right() * sx, frame.bottom() * sy));
    }
    // The bounds, their right and bottom edges inside.
    const QRectF bounds(QPointF(S32At(bytes, 8), S32At(bytes, 12)),
                        QPointF(double(S32At(bytes, 16)) + 1, double(S32At(bytes, 20)) + 1));
    if (bounds.width() > 0 && bounds.height() > 0)
        return bounds;
    return {};
}

TEmfEnd PlayEmf(const QByteArray& bytes, TGdiDevice& device) {
    using namespace EmfRecords;
    if (!IsEmfHeader(bytes))
        return TEmfEnd::Damaged;
    if (const TReference reference = ReferenceOf(bytes); reference.Valid())
        device.SetDeviceMetrics(reference.Pixels, reference.Millimetres);
    // An EMF plays in the advanced graphics mode: its world transforms hold.
    device.SetGraphicsMode(Gdi::GM_ADVANCED);
    TPlayer player(device);
    qsizetype at = 0;
    while (bytes.size() - at >= 8) {
        const quint32 type = U32At(bytes, at);
        const quint32 size = U32At(bytes, at + 4);
        if (size < 8 || size % 4 != 0 || size > quint64(bytes.size() - at))
            return TEmfEnd::Damaged;
        if (at == 0 && type != Header)
            return TEmfEnd::Damaged;
        if (!device.Budget().Record(TMetafileBudget::EmfRecordUnits))
            return TEmfEnd::Spent;
        if (type == Eof)
            return TEmfEnd::Ended;
        // A record that cannot be read (a second header, counts or offsets
        // beyond it) is skipped as GDI skips it; the drawing goes on. The
        // text records are read within their bytes here, a missing or short
        // array of advances left out (libuemf refuses them whole).
        const bool readable = at == 0 || (type != Header && (!Checkable(type) || SelfChecked(type) ||
                                                             U_emf_record_safe(bytes.constData() + at)));
        if (readable)
            player.Play(TRecord(bytes.constData() + at, size));
        if (!device.Going())
            return TEmfEnd::Spent;
        at += size;
    }
    return TEmfEnd::Damaged;
}

} // namespace Metafile
