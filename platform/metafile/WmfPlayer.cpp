/*
 * Replays the records of a 16-bit Windows metafile on a TGdiDevice. Layout() comes first: it
 * checks the header, finds the frame and gives the offset of the first record, from which Play()
 * walks record by record until the end record. Each record is wrapped in a TRecord, whose
 * parameter reads give 0 past its end, and handed to TPlayer, which turns it into calls of the
 * device; the device holds the drawing state, the objects and the budget. DrawnBounds() runs the
 * same walk on a paint device that only gathers bounds, for a file whose layout has no frame.
 */
#include "platform/metafile/Dib_p.h"
#include "platform/metafile/WmfPlayer_p.h"

#include <QPaintEngine>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace Metafile::Wmf {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
// These bytes stand before the standard header, so where they are present the fields of that
// header are read 22 bytes further on.
constexpr qsizetype PlaceableBytes = 22;
constexpr qsizetype HeaderBytes = 18;

// The functions of the records played.
enum : quint16 {
    // The walks over the records look for Eof themselves; TPlayer::Play() has no case for it, nor
    // for RealizePalette, and would pass over both.
    Eof = 0x0000,
    SaveDc = 0x001E,
    RealizePalette = 0x0035,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetPolyFillMode = 0x0106,
    SetStretchBltMode = 0x0107,
    SetTextCharExtra = 0x0108,
    RestoreDc = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    FrameRegion = 0x0429,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    BitBlt = 0x0922,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    StretchBlt = 0x0B23,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
};

// One record: its function and its 16-bit parameters, read within it.
class TRecord {
public:
    // Copies nothing, so the file's bytes must outlive the record. They must be at least 6, the
    // size (4) and the function (2), because Function() reads without a check; both walks make
    // sure of it by refusing a size below 3 words.
    TRecord(const uchar* at, qsizetype bytes) : FAt(at), FBytes(bytes) {}
    quint16 Function() const { return qFromLittleEndian<quint16>(FAt + 4); }
    // The number of 16-bit parameters.
    qsizetype Words() const { return (FBytes - 6) / 2; }
    // A parameter past the end reads as 0, so a short record is played with zeros and no byte
    // outside it is touched. Only the upper end is checked: i must not be negative.
    qint16 S(qsizetype i) const { return i < Words() ? qFromLittleEndian<qint16>(FAt + 6 + 2 * i) : 0; }
    quint16 U(qsizetype i) const { return quint16(S(i)); }
    // The low word comes first: the words 0x0020, 0x00CC give 0x00CC0020.
    quint32 U32(qsizetype i) const { return quint32(U(i)) | quint32(U(i + 1)) << 16; }
    QPointF Point(qsizetype i) const { return QPointF(S(i), S(i + 1)); } // x, y
    // Records hold the arguments of a call last first, so a point mostly comes as y, then x.
    QPointF PointYX(qsizetype i) const { return QPointF(S(i + 1), S(i)); }
    // The box of four parameters from i: bottom, right, top, left.
    QRectF BoxBRTL(qsizetype i) const { return QRectF(QPointF(S(i + 3), S(i + 2)), QPointF(S(i + 1), S(i))); }
    // The bytes from parameter i to the record's end.
    QByteArrayView From(qsizetype i) const {
        // Parameters start after the 6 bytes of size and function. In a record of 20 bytes From(4)
        // starts at byte 14 and has 6 bytes; From(7) is just at the end and empty, and beyond that
        // the view is null.
        const qsizetype at = 6 + 2 * i;
        return at <= FBytes ? QByteArrayView(FAt + at, FBytes - at) : QByteArrayView();
    }
    // count points (x, y) from parameter i; false when the record has fewer.
    bool Points(qsizetype i, qsizetype count, std::vector<QPointF>& out) const {
        // The words left are divided, rather than the count multiplied, so a huge count cannot
        // overflow. With 9 words and i = 1, (9 - 1) / 2 = 4 points are the most. On false, out is
        // left as it was.
        if (count < 0 || i > Words() || count > (Words() - i) / 2)
            return false;
        out.resize(size_t(count));
        for (qsizetype k = 0; k < count; ++k)
            out[size_t(k)] = Point(i + 2 * k);
        return true;
    }

private:
    const uchar* FAt;
    // The whole record's length, its 6 bytes of size and function included.
    qsizetype FBytes;
};

// A 16-bit device-dependent bitmap (BITMAP16 of CREATEPATTERNBRUSH, BITBLT,
// STRETCHBLT) with one plane of 1 bit a pixel; null for others, and for one
// larger than the largest picture (as every bitmap). Its pixels are paid
// for before they are made.
QImage Bitmap16(QByteArrayView bytes, qsizetype bitsAt, TMetafileBudget& budget) {
    // The fields read below end at byte 9: width at 2, height at 4, bytes a row at 6, planes at 8
    // and bits a pixel at 9.
    if (bytes.size() < 10)
        return {};
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const int width = qFromLittleEndian<qint16>(p + 2), height = qFromLittleEndian<qint16>(p + 4);
    const int rowBytes = qFromLittleEndian<qint16>(p + 6);
    // The order matters: the shape is checked first, so a malformed bitmap costs nothing, and the
    // budget is asked before the image is allocated. A row must hold its pixels (12 of them need
    // (12 + 7) / 8 = 2 bytes), and where the data ends before bitsAt the room left is negative, so
    // that fails too.
    if (p[8] != 1 || p[9] != 1 || width <= 0 || height <= 0 || rowBytes < (width + 7) / 8 ||
        qint64(rowBytes) * height > bytes.size() - bitsAt || qint64(width) * height > Metafile::MaxPixels ||
        !budget.Spend(
            TMetafileBudget::PixelUnits(double(width) * height, TMetafileBudget::DecodedPixelsPerUnit)) ||
        !budget.Fits(qint64(rowBytes) * height))
        return {};
    QImage image(width, height, QImage::Format_Mono);
    if (image.isNull())
        return {};
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    // The rows are copied one by one because the strides differ: the source's is rowBytes, while
    // QImage pads each line to 4 bytes. Only the bytes that hold pixels are taken, 2 for a width
    // of 12.
    for (int y = 0; y < height; ++y)
        std::copy_n(p + bitsAt + qint64(y) * rowBytes, (width + 7) / 8, image.scanLine(y));
    return image;
}

// The top of a source rectangle whose y a record gives from the bottom of a
// bitmap whose rows go bottom-up (as StretchDIBits and SetDIBitsToDevice
// take it).
double FromBottom(QByteArrayView dib, const QImage& image, double y, QSizeF size) {
    // In a bottom-up bitmap 100 high, y = 10 with a height of 20 gives the top 100 - 10 - 20 = 70.
    // The height may be negative (a mirrored source), hence its magnitude.
    return Metafile::Dib::BottomUp(dib, 0, quint64(dib.size())) ? image.height() - y - std::abs(size.height())
                                                                : y;
}

// Plays one record at a time and keeps nothing between them but the reference to the device, which
// must outlive it.
class TPlayer {
public:
    TPlayer(TGdiDevice& device) : FDevice(device) {}
    void Play(const TRecord& r);

private:
    // The device's own budget goes along, so that decoding a bitmap and drawing draw on one
    // account.
    QImage Dib(QByteArrayView bytes, quint32 usage) {
        return Metafile::Dib::DecodePacked(bytes, usage, false, &FDevice.Budget());
    }
    void Text(const TRecord& r, bool extended);
    void Blit(const TRecord& r);
    void Region(const TRecord& r);

    TGdiDevice& FDevice;
};

// Both text records are brought to one TGdiText and share the end of the method. A string longer
// than what is left of its record drops the whole record.
void TPlayer::Text(const TRecord& r, bool extended) {
    TGdiText text;
    QByteArrayView bytes;
    qsizetype next = 0;
    if (extended) { // y, x, length, options, [rectangle], string, [dx]
        const qsizetype length = r.U(2);
        text.At = r.PointYX(0);
        text.Options = r.U(3);
        qsizetype at = 4;
        // The rectangle is there only when one of these options is set, and then it moves the
        // string from word 4 to word 8. The options must therefore be read before the string is
        // looked for.
        if (text.Options & (Gdi::ETO_OPAQUE | Gdi::ETO_CLIPPED)) {
            text.Rect = QRectF(QPointF(r.S(4), r.S(5)), QPointF(r.S(6), r.S(7)));
            text.HasRect = true;
            at = 8;
        }
        const QByteArrayView rest = r.From(at);
        if (length > rest.size())
            return;
        bytes = rest.first(length);
        // A string is padded to whole words: 5 bytes take 3, so a string at word 4 has its
        // advances from word 7, one for each byte.
        next = at + (length + 1) / 2;
        if (r.Words() - next >= length) { // else not all there: left out
            text.Dx.reserve(size_t(length));
            for (qsizetype i = 0; i < length; ++i)
                text.Dx.push_back(r.S(next + i));
        }
    } else { // length, string, y, x
        const qsizetype length = r.U(0);
        const QByteArrayView rest = r.From(1);
        if (length > rest.size())
            return;
        bytes = rest.first(length);
        // The position follows the padded string: with 5 bytes, y is at word 1 + 3 = 4 and x at
        // word 5.
        next = 1 + (length + 1) / 2;
        text.At = r.PointYX(next);
    }
    // The string holds character codes and Dx one advance for each of them; with these flags left
    // set the record would claim glyph indices, or pairs of advances.
    text.Options &= ~quint32(Gdi::ETO_PDY | Gdi::ETO_GLYPH_INDEX);
    text.Text = FDevice.TextOfBytes(bytes, text.Dx, false);
    // Asked after the conversion, so that no text is drawn on a device that has stopped by then.
    if (FDevice.Going())
        FDevice.ExtTextOut(text);
}

// The bitmap transfers. A record without a bitmap becomes a PatBlt of its destination, the others
// an image drawn from a source rectangle with the record's raster operation.
void TPlayer::Blit(const TRecord& r) {
    // The high byte of these functions is the number of words the form without a bitmap has, which
    // is how it is told: 0x0940 gives 9, the operation (2), the source point (2), the reserved
    // word (1) and the destination (4).
    const quint16 f = r.Function();
    // The form without a bitmap has a reserved word before the destination.
    const bool withoutBitmap = r.Words() == qsizetype(f >> 8);
    const quint32 rop = r.U32(0);
    switch (f) {
    case BitBlt:
    case DibBitBlt: { // rop, ySrc, xSrc, [reserved], height, width, yDest, xDest, bitmap
        // k is the word of the destination's height; width, y and x follow it and the bitmap
        // starts at k + 4, which is word 8 here.
        const qsizetype k = withoutBitmap ? 5 : 4;
        const QRectF dest(r.PointYX(k + 2), QSizeF(r.S(k + 1), r.S(k)));
        if (withoutBitmap) {
            FDevice.PatBlt(dest, rop);
            return;
        }
        // The record has no word for the colour usage, so 0 (a table of RGB colours) is passed.
        // The older form's bits follow its 10 bytes of header directly.
        const QImage image =
            f == DibBitBlt ? Dib(r.From(k + 4), 0) : Bitmap16(r.From(k + 4), 10, FDevice.Budget());
        // Nothing is scaled by this record, so the source takes the destination's size.
        FDevice.DrawImage(dest, image, QRectF(r.PointYX(2), dest.size()), rop);
        return;
    }
    case StretchBlt:
    case DibStretchBlt: { // rop, srcHeight, srcWidth, ySrc, xSrc, [reserved], destH, destW, yDst, xDst,
                          // bitmap
        const qsizetype k = withoutBitmap ? 7 : 6;
        // Two words more than in the unscaled form, the source's height and width, put the
        // destination at word 6, or at 7 after the reserved word: 11 words in all without a
        // bitmap, the 0x0B of the function.
        const QRectF dest(r.PointYX(k + 2), QSizeF(r.S(k + 1), r.S(k)));
        if (withoutBitmap) {
            FDevice.PatBlt(dest, rop);
            return;
        }
        const QImage image =
            f == DibStretchBlt ? Dib(r.From(k + 4), 0) : Bitmap16(r.From(k + 4), 10, FDevice.Budget());
        FDevice.DrawImage(dest, image, QRectF(r.PointYX(4), QSizeF(r.S(3), r.S(2))), rop);
        return;
    }
    case StretchDib: { // rop, usage, srcHeight, srcWidth, ySrc, xSrc, destH, destW, yDst, xDst, DIB
        const QRectF dest(r.PointYX(9), QSizeF(r.S(8), r.S(7)));
        const QImage image = Dib(r.From(11), r.U(2));
        // Either side may be negative; the signs are kept in the rectangle passed on.
        const QSizeF size(r.S(4), r.S(3));
        FDevice.DrawImage(dest, image,
                          QRectF(QPointF(r.S(6), FromBottom(r.From(11), image, r.S(5), size)), size), rop);
        return;
    }
    default:
        return;
    }
}

// The scans start at word 11. Each is a count of x values, a top, a bottom, the x values in pairs
// (left, right) and the count again. Each pair becomes one rectangle between top and bottom, so a
// region is a list of rectangles.
void TPlayer::Region(const TRecord& r) {
    // nextInChain, type, count (32), size, scans, most scan, box (4), scans.
    TGdiObject object;
    object.Kind = TGdiObject::Region;
    const qsizetype scans = r.U(5);
    qsizetype at = 11;
    // The number of scans is only a claim: the walk also ends where the three words that open a
    // scan no longer fit.
    for (qsizetype s = 0; s < scans && at + 3 <= r.Words(); ++s) {
        const qsizetype count = r.U(at);
        const int top = r.S(at + 1), bottom = r.S(at + 2);
        // An odd count, or one that runs past the record, ends the walk; the rectangles read so
        // far are kept.
        if (count % 2 || count > r.Words() - at - 3)
            break;
        for (qsizetype k = 0; k + 1 < count; k += 2)
            object.RegionValue.Rects.push_back(
                QRectF(QPointF(r.S(at + 3 + k), top), QPointF(r.S(at + 4 + k), bottom)));
        // Three words before the x values and the repeated count after them: a scan with 2 values
        // at word 11 is followed by the next at 11 + 3 + 2 + 1 = 17.
        at += 3 + count + 1;
    }
    if (scans == 0) // a region of its box only
        object.RegionValue.Rects.push_back(QRectF(QPointF(r.S(7), r.S(8)), QPointF(r.S(9), r.S(10))));
    // Made even when its scans were cut short or gave no rectangle: later records name objects by
    // slot, and one left out would shift the numbers of those after it.
    FDevice.CreateObject(std::move(object));
}

// Turns one record into calls of the device. Parameters are mostly stored in the reverse of the
// call's order, hence the descending indices. A function without a case is passed over without
// ending the drawing.
void TPlayer::Play(const TRecord& r) {
    TGdiDevice& d = FDevice;
    std::vector<QPointF> points;
    switch (r.Function()) {
    case SaveDc:
        d.SaveDc();
        break;
    case RestoreDc:
        // Signed, since a negative number counts back from the current state: -1 is the one saved
        // last.
        d.RestoreDc(r.S(0));
        break;
    case SetMapMode:
        d.SetMapMode(r.S(0));
        break;
    case SetWindowOrg:
        d.SetWindowOrg(r.PointYX(0));
        break;
    case SetWindowExt:
        d.SetWindowExt(QSizeF(r.S(1), r.S(0)));
        break;
    case SetViewportOrg:
        d.SetViewportOrg(r.PointYX(0));
        break;
    case SetViewportExt:
        d.SetViewportExt(QSizeF(r.S(1), r.S(0)));
        break;
    case OffsetWindowOrg:
        d.OffsetWindowOrg(r.PointYX(0));
        break;
    case OffsetViewportOrg:
        d.OffsetViewportOrg(r.PointYX(0));
        break;
    case ScaleWindowExt: // yDenom, yNum, xDenom, xNum
        // Passed on last word first: the words 2, 1, 4, 3 become 3, 4, 1, 2, which is x by 3/4 and
        // y by 1/2.
        d.ScaleWindowExt(r.S(3), r.S(2), r.S(1), r.S(0));
        break;
    case ScaleViewportExt:
        d.ScaleViewportExt(r.S(3), r.S(2), r.S(1), r.S(0));
        break;
    case SetBkColor:
        d.SetBkColour(r.U32(0));
        break;
    case SetTextColor:
        d.SetTextColour(r.U32(0));
        break;
    case SetBkMode:
        d.SetBkMode(r.S(0));
        break;
    case SetRop2:
        d.SetRop2(r.S(0));
        break;
    case SetPolyFillMode:
        d.SetPolyFillMode(r.S(0));
        break;
    case SetStretchBltMode:
        d.SetStretchMode(r.S(0));
        break;
    case SetTextCharExtra:
        d.SetTextCharacterExtra(r.S(0));
        break;
    case SetTextAlign:
        d.SetTextAlign(r.U(0));
        break;
    case MoveTo:
        d.MoveTo(r.PointYX(0));
        break;
    case LineTo:
        d.LineTo(r.PointYX(0));
        break;
    case Polyline:
        // The count is read as signed, so one above 32767 comes out negative; Points() refuses it
        // and nothing is drawn.
        if (r.Points(1, r.S(0), points))
            d.Polyline(points);
        break;
    case Polygon:
        if (r.Points(1, r.S(0), points))
            d.Polygon(points);
        break;
    case PolyPolygon: { // polygons, counts, points
        const qsizetype polygons = r.U(0);
        // The table of counts must fit the record before it is read, else the missing ones would
        // read as 0.
        if (polygons > r.Words() - 1)
            break;
        std::vector<quint32> counts;
        qsizetype total = 0;
        for (qsizetype i = 0; i < polygons; ++i) {
            counts.push_back(r.U(1 + i));
            total += counts.back();
        }
        // The points of all the polygons follow the counts in one run. Two polygons of 3 and 4
        // points have counts in words 1 and 2 and 7 points from word 3; if fewer are there, none
        // of the polygons is drawn.
        if (r.Points(1 + polygons, total, points))
            d.PolyPolygon(points, counts);
        break;
    }
    case Rectangle:
        d.Rectangle(r.BoxBRTL(0));
        break;
    case RoundRect: // height, width, box
        d.RoundRect(r.BoxBRTL(2), QSizeF(r.S(1), r.S(0)));
        break;
    case Ellipse:
        d.Ellipse(r.BoxBRTL(0));
        break;
    case Arc: // yEnd, xEnd, yStart, xStart, box
    case Pie:
    case Chord: {
        const QRectF box = r.BoxBRTL(4);
        const QPointF start = r.PointYX(2), end = r.PointYX(0);
        if (r.Function() == Arc)
            d.Arc(box, start, end);
        else if (r.Function() == Pie)
            d.Pie(box, start, end);
        else
            d.Chord(box, start, end);
        break;
    }
    case SetPixel: // colour, y, x
        d.SetPixel(r.PointYX(2), r.U32(0));
        break;
    case TextOut:
        Text(r, false);
        break;
    case ExtTextOut:
        Text(r, true);
        break;
    case IntersectClipRect:
        d.IntersectClipRect(r.BoxBRTL(0));
        break;
    case ExcludeClipRect:
        d.ExcludeClipRect(r.BoxBRTL(0));
        break;
    case OffsetClipRgn:
        d.OffsetClipRegion(r.PointYX(0));
        break;
    case SelectClipRegion:
        // A handle that names no region still makes the call, with null for the region, whereas
        // the records below that draw a region do nothing then.
        if (const TGdiRegion* region = d.RegionObject(r.U(0)))
            d.SelectClipRegion(region, Gdi::RGN_COPY, false);
        else
            d.SelectClipRegion(nullptr, Gdi::RGN_COPY, false);
        break;
    case FillRegion: // region, brush
        if (const TGdiRegion* region = d.RegionObject(r.U(0)))
            if (const TGdiBrush* brush = d.BrushObject(r.U(1)))
                d.FillRegion(*region, *brush);
        break;
    case FrameRegion: // region, brush, height, width
        if (const TGdiRegion* region = d.RegionObject(r.U(0)))
            if (const TGdiBrush* brush = d.BrushObject(r.U(1)))
                d.FrameRegion(*region, *brush, QSizeF(r.S(3), r.S(2)));
        break;
    case InvertRegion:
        if (const TGdiRegion* region = d.RegionObject(r.U(0)))
            d.InvertRegion(*region);
        break;
    case PaintRegion:
        if (const TGdiRegion* region = d.RegionObject(r.U(0)))
            d.PaintRegion(*region);
        break;
    case SelectObject:
        d.SelectObject(r.U(0));
        break;
    case DeleteObject:
        d.DeleteObject(r.U(0));
        break;
    case CreatePenIndirect: { // style, width (x, y), colour
        TGdiObject object;
        object.Kind = TGdiObject::Pen;
        object.PenValue.Style = r.U(0);
        // The width is stored as a point of which x alone is used; its y is word 2, so the colour
        // starts at word 3.
        object.PenValue.Width = r.S(1);
        object.PenValue.Colour = r.U32(3);
        d.CreateObject(std::move(object));
        break;
    }
    case CreateBrushIndirect: { // style, colour, hatch
        TGdiObject object;
        object.Kind = TGdiObject::Brush;
        object.BrushValue.Style = r.U(0);
        object.BrushValue.Colour = r.U32(1);
        object.BrushValue.Hatch = r.U(3);
        if (object.BrushValue.Style > Gdi::BS_HATCHED) // a pattern without its bitmap
            object.BrushValue.Style = Gdi::BS_SOLID;
        d.CreateObject(std::move(object));
        break;
    }
    case CreateFontIndirect: {
        TGdiObject object;
        object.Kind = TGdiObject::Font;
        TGdiFont& f = object.FontValue;
        f.Height = r.S(0);
        f.Width = r.S(1);
        f.Escapement = r.S(2);
        f.Orientation = r.S(3);
        f.Weight = r.S(4);
        const QByteArrayView bytes = r.From(5);
        // Eight single bytes follow the five words. In a record that ends early the missing ones
        // are 0.
        const auto byte = [&](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : quint8(0); };
        f.Italic = byte(0);
        f.Underline = byte(1);
        f.StrikeOut = byte(2);
        f.CharSet = byte(3);
        f.OutPrecision = byte(4);
        f.ClipPrecision = byte(5);
        f.Quality = byte(6);
        f.PitchAndFamily = byte(7);
        // The face name starts after those eight bytes and takes at most 32. It ends at its first
        // zero byte, or at the limit when it has none.
        const QByteArrayView face = bytes.size() > 8
                                        ? bytes.sliced(8).first(std::min<qsizetype>(32, bytes.size() - 8))
                                        : QByteArrayView();
        const qsizetype end = face.indexOf('\0');
        // The name is converted by the font's character set, so CharSet must be filled in before
        // this call.
        f.Face = d.FaceOfBytes(end >= 0 ? face.first(end) : face, f.CharSet);
        d.CreateObject(std::move(object));
        break;
    }
    case DibCreatePatternBrush: { // style, usage, DIB
        TGdiObject object;
        object.Kind = TGdiObject::Brush;
        object.BrushValue.Style = Gdi::BS_DIBPATTERN;
        if (r.U(0) == Gdi::BS_PATTERN) { // a BITMAP16 of one bit a pixel, in the text and background colours
            object.BrushValue.Pattern = Bitmap16(r.From(2), 10 + 18, d.Budget());
            object.BrushValue.Monochrome = true;
        } else {
            object.BrushValue.Pattern = Dib(r.From(2), r.U(1));
        }
        d.CreateObject(std::move(object));
        break;
    }
    case CreatePatternBrush: { // BITMAP16, reserved, bits
        TGdiObject object;
        object.Kind = TGdiObject::Brush;
        object.BrushValue.Style = Gdi::BS_PATTERN;
        object.BrushValue.Pattern = Bitmap16(r.From(0), 10 + 18, d.Budget());
        object.BrushValue.Monochrome = true;
        d.CreateObject(std::move(object));
        break;
    }
    case CreatePalette: { // takes a slot
        TGdiObject object;
        object.Kind = TGdiObject::Palette;
        // The colours are not read: the object only keeps the numbering of the later ones in step
        // with the file's.
        d.CreateObject(std::move(object));
        break;
    }
    case CreateRegion:
        Region(r);
        break;
    case PatBlt: // rop, height, width, y, x
        d.PatBlt(QRectF(r.PointYX(4), QSizeF(r.S(3), r.S(2))), r.U32(0));
        break;
    case BitBlt:
    case DibBitBlt:
    case StretchBlt:
    case DibStretchBlt:
    case StretchDib:
        Blit(r);
        break;
    case SetDibToDev: { // usage, scans, start scan, ySrc, xSrc, height, width, yDest, xDest, DIB
        const QImage image = Dib(r.From(9), r.U(0));
        const QSizeF size(r.S(6), r.S(5));
        // Source and destination have the same size, so the picture is not scaled, and the
        // operation is a plain copy as the record names none.
        d.DrawImage(QRectF(r.PointYX(7), size), image,
                    QRectF(QPointF(r.S(4), FromBottom(r.From(9), image, r.S(3), size)), size), Gdi::SRCCOPY);
        break;
    }
    default: // escapes, palettes, flood fills, DRAWTEXT and what is not known
        break;
    }
}

// A paint device that draws nothing and keeps the bounds of what is drawn
// on it (its pen's width about shapes, a text's cell, a bitmap's
// rectangle), for the extent of a WMF that sets no window. Its work is that
// of the calls, each charged to the budget by the device before it is made.
class TBoundsEngine : public QPaintEngine {
public:
    // With every feature claimed, the painter does not emulate any: the calls come in its logical
    // coordinates with the transform given as state, which is why the boxes are mapped here.
    TBoundsEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Only the parts marked dirty are valid in the state, so the others keep the value from an
    // earlier call.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform)
            FTransform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            FPen = state.pen();
        if (state.state() & QPaintEngine::DirtyBrush)
            FBrush = state.brush();
    }
    // The box of the control points encloses the curves and is cheaper than their exact bounds,
    // though it may be somewhat larger.
    void drawPath(const QPainterPath& path) override { Shape(path.controlPointRect(), true); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        QRectF box;
        if (count > 0)
            box = QRectF(points[0], QSizeF(0, 0));
        for (int i = 1; i < count; ++i)
            box |= QRectF(points[i], QSizeF(0, 0));
        // A polyline has no inside, so the brush does not make it count: it needs a pen that
        // draws.
        if (count > 0)
            Shape(box, mode != PolylineMode);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        // Copied so that both forms end in one method. A negative count gives an empty vector
        // instead of a range that runs backwards.
        std::vector<QPointF> exact(points, points + std::max(count, 0));
        drawPolygon(exact.data(), count, mode);
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { Add(FTransform.mapRect(r)); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        Add(FTransform.mapRect(r));
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override {
        Add(FTransform.mapRect(r));
    }
    // The point is at the left of the baseline: with y = 100, an ascent of 12 and a descent of 4,
    // the cell goes from 88 to 104.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        Add(FTransform.mapRect(
            QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent())));
    }

    QRectF Bounds() const { return FBounds; }

private:
    // A shape's box (logical to the painter), its outline's half width
    // about it; nothing for a shape neither filled nor outlined.
    void Shape(const QRectF& box, bool filled) {
        const bool outlined = FPen.style() != Qt::NoPen;
        if (!outlined && (!filled || FBrush.style() == Qt::NoBrush))
            return;
        QRectF mapped = FTransform.mapRect(box);
        if (outlined) {
            // Added after the mapping, thus in device units. The width counts as at least 1, so a
            // pen of width 0 adds 0.5 on each side, and one of width 5 adds 2.5.
            const double half = std::max(1.0, FPen.widthF()) / 2;
            mapped.adjust(-half, -half, half, half);
        }
        Add(mapped);
    }
    // A box with an infinite or undefined side is left out, as it would spoil the union for all
    // that come after it.
    void Add(const QRectF& r) {
        if (std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
            std::isfinite(r.bottom()))
            FBounds = FBounds.isNull() ? r : FBounds.united(r);
    }

    QTransform FTransform;
    QPen FPen;
    QBrush FBrush;
    // In device units; it only grows, and is null until something is added.
    QRectF FBounds;
};

// Gives QPainter a square surface of the given side at 96 dots an inch that holds no pixels, with
// the bounds engine behind it. It must outlive the painter opened on it.
class TBoundsDevice : public QPaintDevice {
public:
    explicit TBoundsDevice(int side) : FSide(side) {}
    QPaintEngine* paintEngine() const override { return &FEngine; }
    QRectF Bounds() const { return FEngine.Bounds(); }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return FSide;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The same ratio of 1 as above, in the fixed-point form in which Qt also asks for it;
            // the two must agree.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    int FSide;
    // Mutable because paintEngine() is const but has to give out an engine that can be changed.
    mutable TBoundsEngine FEngine;
};

} // namespace

// Reads what is needed before playing: the frame, the units to the inch, the number of objects and
// the offset of the first record. False means that the header is not one of a metafile. True may
// still leave Frame empty, when neither a box nor a window gives one.
bool Layout(const QByteArray& data, TLayout& layout) {
    // Neither reader checks its offset, so each is used only after the data's size has been
    // compared with what it reads.
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    const auto s16 = [&](qsizetype at) { return qFromLittleEndian<qint16>(data.constData() + at); };
    qsizetype start = 0;
    // Reset first, so that nothing of an earlier file stays in it.
    layout = TLayout();
    // Room for both headers is asked at once; otherwise the data is taken as starting with the
    // standard header, whose checks then decide.
    if (data.size() >= PlaceableBytes + HeaderBytes &&
        qFromLittleEndian<quint32>(data.constData()) == PlaceableKey) {
        start = PlaceableBytes;
        layout.UnitsPerInch = u16(14);
        layout.Frame = QRectF(QPointF(s16(6), s16(8)), QPointF(s16(10), s16(12))).normalized();
    }
    if (data.size() < start + HeaderBytes)
        return false;
    // The second word is the header's own length in words: 9 is the 18 of HeaderBytes.
    const quint16 type = u16(start), words = u16(start + 2), version = u16(start + 4);
    if ((type != 1 && type != 2) || words != 9 || (version != 0x0100 && version != 0x0300))
        return false;
    layout.Objects = u16(start + 10);
    layout.Records = start + HeaderBytes;
    // A usable box in the file takes precedence, and the records are not searched.
    if (!layout.Frame.isEmpty())
        return true;
    // Without a box, the window the records set (the first of each).
    std::optional<QPointF> org;
    std::optional<QSizeF> ext;
    // A malformed size merely ends this search with what was found; it is Play() that reports the
    // damage.
    for (qsizetype at = layout.Records; data.size() - at >= 6 && !(org && ext);) {
        const quint32 size = qFromLittleEndian<quint32>(data.constData() + at);
        // Sizes are in words and include the 3 of size and function. A size of 0 would keep the
        // walk in one place for ever, and halving the bytes left avoids doubling a size that may
        // be huge.
        if (size < 3 || size > quint64(data.size() - at) / 2)
            break;
        const TRecord r(reinterpret_cast<const uchar*>(data.constData() + at), qsizetype(size) * 2);
        if (r.Function() == SetWindowOrg && !org)
            org = r.PointYX(0);
        else if (r.Function() == SetWindowExt && !ext)
            ext = QSizeF(r.S(1), r.S(0));
        else if (r.Function() == Eof)
            break;
        at += qsizetype(size) * 2;
    }
    // The extent alone is enough, with the origin at 0, 0 by default. It may be negative: an
    // origin of 0, 0 and an extent of 1000 by -500 give a frame from y = -500 to 0. An extent with
    // a zero side gives none.
    if (ext && ext->width() != 0 && ext->height() != 0)
        layout.Frame = QRectF(org.value_or(QPointF()), *ext).normalized();
    return true;
}

// Needs a layout that Layout() accepted for the same data. True only when the end record is
// reached; a cut file, a bad size, a spent budget or a stopped device gives false, with what was
// drawn before it left on the device.
bool Play(const QByteArray& data, const TLayout& layout, TGdiDevice& device) {
    device.SetObjectLimit(layout.Objects);
    // So many units to 25.4 millimetres, one inch, in both directions.
    if (layout.UnitsPerInch > 0)
        device.SetDeviceMetrics(QSizeF(layout.UnitsPerInch, layout.UnitsPerInch), QSizeF(25.4, 25.4));
    TPlayer player(device);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (qsizetype at = layout.Records;;) {
        if (data.size() - at < 6)
            return false; // cut before its end record
        const quint32 words = qFromLittleEndian<quint32>(bytes + at);
        if (words < 3 || words > quint64(data.size() - at) / 2)
            return false;
        const TRecord record(bytes + at, qsizetype(words) * 2);
        // Charged before the function is looked at, so records that are passed over count too and
        // a file of countless tiny ones comes to an end.
        if (!device.Budget().Record())
            return false;
        if (record.Function() == Eof)
            return true;
        player.Play(record);
        if (!device.Going())
            return false;
        at += qsizetype(words) * 2;
    }
}

// Plays the whole file for its bounds alone, charged to the caller's budget. On false, bounds is
// left untouched.
bool DrawnBounds(const QByteArray& data, const TLayout& layout, TMetafileBudget& budget, QRectF& bounds) {
    // A device unit a pixel over all that 16-bit units reach.
    constexpr int Reach = 65536;
    // The surface's 65536 pixels stand for the units from -32768 up to 32768, so its corner is
    // half of Reach away from the origin.
    TBoundsDevice measure(Reach);
    bool walked = false;
    {
        // The block closes the device and then the painter before the bounds are read, while the
        // surface they paint on lives on.
        QPainter painter(&measure);
        TGdiDevice device(painter, QSize(Reach, Reach), QRectF(-Reach / 2, -Reach / 2, Reach, Reach), budget,
                          TGdiDevice::TStyle::Wmf);
        device.MeasureOnly();
        walked = Play(data, layout, device);
    }
    if (!walked)
        return false;
    // Back from pixels to units: what was drawn at unit -100 lies at pixel 32668, and 32668 -
    // 32768 = -100. When nothing was drawn this is an empty rectangle at -32768, -32768, still
    // with true, so the caller has to test for emptiness.
    bounds = measure.Bounds().translated(-Reach / 2, -Reach / 2);
    return true;
}

} // namespace Metafile::Wmf
