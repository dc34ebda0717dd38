#pragma once
// Small made pictures of the kinds the budget's units were weighed for,
// shared by the tests (drawn or refused as the units decide) and by the
// benchmark (the time each takes to be decided): saved paths, a staircase
// of excluded clip rectangles, a WMF without a window, a font stretched
// far wider than high, pattern brushes of large bitmaps, a clip of many
// spans selected again and again or under thin lines and text, dashed
// wide polylines, gradients a pixel wide, fills whose edges reach far
// beyond the picture (also a wide pen's through a comb of stripes, and
// polylines under a window a unit wide), text in faces of its own through a
// dozen scripts, double-byte text in a font of its own each time; and the
// bounds made small for a test.

#include "platform/metafile/Metafile.h"
#include "tests/support/EmfBytes.h"
#include "tests/support/MetafileBytes.h"

#include <QString>
#include <algorithm>

namespace BudgetFiles {

// The process's bounds made small for a test through the library's own
// means (as the fuzz targets make theirs), given back when it ends: the
// budget's edge is reached in milliseconds with pictures sized to it (a
// hundredth of the work, a sixteenth of the memory, pictures of at most
// 1024 pixels a side). Pictures near the real edge are the benchmark's.
class TSmallBounds {
public:
    static constexpr Metafile::TBounds Small{Metafile::MaxWork / 100, Metafile::MaxMemory / 16, 1024};
    explicit TSmallBounds(const Metafile::TBounds& bounds = Small) : FWas(Metafile::SetBounds(bounds)) {}
    ~TSmallBounds() { Metafile::SetBounds(FWas); }
    TSmallBounds(const TSmallBounds&) = delete;
    TSmallBounds& operator=(const TSmallBounds&) = delete;

private:
    Metafile::TBounds FWas;
};

// An EMF of filled squares over the whole picture (1000 pixels square by
// its header), so many that the budget draws it at 1024 pixels a side and
// refuses it at 2048 (four times the pixels): a third of the work, and a
// third more than all of it.
inline QByteArray TooComplexAtTwiceItsSide() {
    using namespace EmfBytes;
    QByteArray records = Select(NullPen) + Brush(1, 0, 0x00A000) + Select(1);
    for (int i = 0; i < 2400; ++i)
        records += Record(Rectangle, {0, 0, 1001, 1001});
    return Picture(records, 1000, 1000, 2);
}

// A run-length bitmap (RLE8) side pixels square of one colour, its rows of
// runs of 255 pixels, or (empty) only "end of bitmap": some 50 bytes that
// say side x side pixels, every one left transparent.
inline QByteArray RunLengthSquare(int side, quint32 colour, bool empty = false) {
    QByteArray bits;
    for (int row = 0; row < side && !empty; ++row) {
        for (int left = side; left > 0; left -= 255)
            bits += char(std::min(left, 255)) + QByteArray(1, '\0');
        bits += QByteArray(2, '\0'); // end of line
    }
    bits += QByteArray("\0\1", 2); // end of bitmap
    return EmfBytes::Dib(side, side, 8, {colour}, bits, 1);
}

// An EMF 1000 pixels square of so many DIB pattern brushes
// (CREATEDIBPATTERNBRUSHPT) of run-length bitmaps side pixels square: kept,
// each in a slot of its own; else each deleted before the next is made.
// Empty, the bitmaps hold only their end (the 4.9 KB of 40 brushes
// of 4096 pixels asked 820 MB); else each, selected, fills a band of the
// picture (colours from dark to light blue, the brush's index in them).
inline QByteArray PatternBrushes(int count, int side, bool kept, bool empty = true) {
    using namespace EmfBytes;
    QByteArray records = Select(NullPen);
    for (int i = 0; i < count; ++i) {
        const int slot = kept ? 1 + i : 1;
        const QByteArray dib = RunLengthSquare(side, quint32(0x40 + i * 0x80 / count), empty);
        records += Record(CreateDibPatternBrushPt, Values({slot, 0, 32, 44, 76, dib.size() - 44}) + dib);
        if (!empty) {
            const int top = i * 1000 / count, bottom = (i + 1) * 1000 / count;
            records += Select(slot) + Record(Rectangle, {0, top, 1001, bottom + 1});
        }
        if (!kept)
            records += Select(WhiteBrush) + Record(DeleteObject, {slot});
    }
    return Picture(records, 1000, 1000, count + 2);
}

// The same as a WMF (DIBCREATEPATTERNBRUSH, each in the lowest free slot),
// kept: the bitmaps hold only their end.
inline QByteArray PatternBrushesWmf(int count, int side) {
    using namespace MetafileBytes;
    QByteArray records;
    for (int i = 0; i < count; ++i)
        records += WmfRecWith(0x0142, {5, 0}, RunLengthSquare(side, 0x0000FF, true));
    return WmfPicture(records, 1000, 1000, count + 1);
}

// An EMF whose clip is a staircase of so many rectangles excluded one after
// another, then so many states saved, each after one more rectangle
// excluded (a saved state keeps its clip as it stood: its rectangles and
// its spans row by row, some 8 KB at 1000 rows).
inline QByteArray SavedClips(int steps, int saves) {
    using namespace EmfBytes;
    QByteArray records;
    for (int i = 0; i < steps + saves; ++i) {
        if (i >= steps)
            records += Record(SaveDc, {});
        const int at = i * 990 / (steps + saves);
        records += Record(ExcludeClipRect, {at, at, at + 1, at + 1});
    }
    return Picture(records + Select(BlackBrush) + Record(Rectangle, {0, 0, 1000, 1000}), 1000, 1000);
}

// A path of so many curves (one POLYBEZIERTO16) whose control points swing
// across all of 16-bit space, flattened (FLATTENPATH), then filled: each
// flattened into some 250 points.
inline QByteArray FlattenedCurves(int curves) {
    using namespace EmfBytes;
    QList<QPoint> points;
    for (int i = 0; i < curves; ++i)
        points << QPoint(-32000, 32000) << QPoint(32000, -32000) << QPoint(10 + i % 980, 500);
    return Picture(Record(BeginPath, {}) + Record(MoveToEx, {10, 500}) + Points16(PolyBezierTo16, points) +
                       Record(EndPath, {}) + Record(FlattenPath, {}) + Record(FillPath, {0, 0, -1, -1}),
                   1000, 1000);
}

// An EMF path of so many points across the picture, then so many states
// saved in the path bracket, each followed by a point that changes the path
// (a saved path is the path as it stood), then filled.
inline QByteArray SavedPaths(int saves, int points) {
    using namespace EmfBytes;
    QList<QPoint> zigzag;
    for (int i = 0; i < points; ++i)
        zigzag.append(QPoint(i % 2 ? 990 : 10, 10 + (i * 7) % 980));
    QByteArray records = Record(BeginPath, {}) + Record(MoveToEx, {10, 10}) + Points16(PolylineTo16, zigzag);
    for (int i = 0; i < saves; ++i)
        records += Record(SaveDc, {}) + Record(LineTo, {10 + i % 980, 500});
    records += Record(EndPath, {}) + Record(FillPath, {0, 0, -1, -1});
    return Picture(records, 1000, 1000);
}

// A WMF whose window is units square drawn at 1024 pixels: so many clip
// rectangles of one unit excluded one after another down a diagonal (a
// staircase), then a bitmap over the whole picture.
inline QByteArray Staircase(int steps, int units = 16'384) {
    using namespace MetafileBytes;
    QByteArray records = WmfRec(0x020B, {0, 0}) + WmfRec(0x020C, {units, units});
    for (int i = 0; i < steps; ++i) {
        const int at = int(qint64(i) * units / steps);
        records += WmfRec(0x0415, {at + 1, at + 1, at, at}); // EXCLUDECLIPRECT bottom, right, top, left
    }
    std::vector<std::vector<quint32>> rows(64, std::vector<quint32>(64, 0x3366CC));
    records += WmfStretchDib(Dib24(rows), 64, 64, 0, 0, units, units);
    return WmfOf(records, units, units, units * 96 / 1024, 1);
}

// So many one-pixel clip rectangles excluded on a grid 8 pixels apart (as
// many as 128 in a row), then a bitmap over the picture, 1024 pixels square.
inline QByteArray HoleGrid(int count) {
    using namespace MetafileBytes;
    QByteArray records;
    for (int i = 0; i < count; ++i) {
        const int left = 8 * (i % 128) + (i / 16'384) % 8, top = 8 * ((i / 128) % 128);
        records += WmfRec(0x0415, {top + 1, left + 1, top, left});
    }
    std::vector<std::vector<quint32>> rows(64, std::vector<quint32>(64, 0x3366CC));
    records += WmfStretchDib(Dib24(rows), 64, 64, 0, 0, 1024, 1024);
    return WmfPicture(records, 1024, 1024, 2);
}

// A WMF of no placeable header and no window around the records: its
// extent is what the records draw.
inline QByteArray Windowless(const QByteArray& records, int objects = 4) {
    return MetafileBytes::WmfOf(records, 0, 0, 96, objects).mid(22);
}

// Five rectangles of 30,000 units, one on another.
inline QByteArray WindowlessRectangles() {
    using namespace MetafileBytes;
    QByteArray records = WmfBrushOf(0, 0x0000FF) + WmfRec(0x012D, {0});
    for (int i = 0; i < 5; ++i)
        records += WmfRec(0x041B, {30'000 - i * 100, 30'000 - i * 100, i * 100, i * 100});
    return Windowless(records);
}

// So many lines of text in a font of 400 units, one under another.
inline QByteArray WindowlessTexts(int lines) {
    using namespace MetafileBytes;
    QByteArray records = WmfFont(-400) + WmfRec(0x012D, {0});
    for (int i = 0; i < lines; ++i)
        records += WmfText(0, i * 100, QByteArray("The lines of a long page of text"));
    return Windowless(records);
}

// So many long lines across 30,000 units.
inline QByteArray WindowlessLines(int lines) {
    using namespace MetafileBytes;
    QByteArray records;
    for (int i = 0; i < lines; ++i)
        records += WmfRec(0x0214, {(i * 7) % 30'000, 0}) + WmfRec(0x0213, {(i * 13) % 30'000, 30'000});
    return Windowless(records);
}

// A font of 54 pixels stretched 2000 units wide (a Chinese character set),
// one Chinese character of many strokes (U+9F98) drawn in it: a WMF of the
// face Arial and the character in GBK, an EMF of the face Droid Sans
// Fallback.
inline QByteArray StretchedWmf(int height = -54, int width = 2000) {
    using namespace MetafileBytes;
    const QByteArray face = QByteArray("Arial").leftJustified(32, '\0');
    QByteArray records = WmfRecWith(0x02FB, {height, width, 0, 0, 400},
                                    QByteArray(3, '\0') + char(134) + QByteArray(4, '\0') + face) +
                         WmfRec(0x012D, {0}) + WmfText(20, 300, QByteArray("\xFD\x93", 2));
    return WmfPicture(records, 3000, 600, 2);
}
inline QByteArray StretchedEmf(int height = -54, int width = 2000) {
    using namespace EmfBytes;
    QByteArray fields = Values({1, height, width, 0, 0, 400});
    fields += QByteArray(3, '\0') + char(134) + QByteArray(4, '\0');
    QByteArray name(64, '\0');
    const QString face = QStringLiteral("Droid Sans Fallback");
    for (int i = 0; i < face.size(); ++i)
        qToLittleEndian<quint16>(face[i].unicode(), name.data() + 2 * i);
    return Picture(Record(ExtCreateFontIndirectW, fields + name) + Select(1) +
                       TextW({20, 300}, QString(QChar(char16_t(0x9F98)))),
                   3000, 600);
}

// Text in a font of 100 units under a mapping 2000 times wider than high
// (MM_ANISOTROPIC): glyphs a pixel high and some 2000 wide, which Qt would
// cache (a pixel times the square root of 2000 is less than 64), 200 pixels
// square.
inline QByteArray MappedWideEmf() {
    using namespace EmfBytes;
    return Picture(Record(SetMapMode, {8}) + Record(SetWindowExtEx, {1000, 1000}) +
                       Record(SetViewportExtEx, {20'000, 10}) + Font(1, -100, QStringLiteral("DejaVu Sans")) +
                       Select(1) + TextW({0, 500}, QStringLiteral("Hamburgefons")),
                   200, 200);
}

// EMFs 4096 pixels square of raster operations that read the picture:
// DSTINVERT over all of it so many times (PATBLT, a BITBLT of no bitmap),
// or a bitmap of 64 pixels stretched over all of it by SRCAND.
inline QByteArray DestinationInverted(int count) {
    using namespace EmfBytes;
    return Picture(BitBltOf(QRect(0, 0, 4096, 4096), QByteArray(), 0, 0x00550009).repeated(count), 4096,
                   4096);
}
inline QByteArray AndedBitmaps(int count) {
    using namespace EmfBytes;
    const QByteArray dib = Dib(64, 64, 24, {}, QByteArray(64 * 64 * 3, '\x5A'));
    return Picture(StretchDib(QRect(0, 0, 4096, 4096), dib, 40, 64, 64, 0x008800C6).repeated(count), 4096,
                   4096);
}

// A monochrome pattern brush of a bitmap side pixels square, so many
// rectangles of 2 x 2 pixels filled with it: an EMF (CREATEMONOBRUSH), a
// WMF (CREATEPATTERNBRUSH of a BITMAP16).
inline QByteArray MonoPatternEmf(int side, int rectangles) {
    using namespace EmfBytes;
    const QByteArray dib = Dib(side, side, 1, {0, 0xFFFFFF}, QByteArray(qsizetype(side) * side / 8, '\x5A'));
    QByteArray records = Select(NullPen) +
                         Record(CreateMonoBrush, Values({1, 0, 32, 48, 80, dib.size() - 48}) + dib) +
                         Select(1);
    for (int i = 0; i < rectangles; ++i)
        records +=
            Record(Rectangle, {(i * 37) % 4000, (i * 11) % 4000, (i * 37) % 4000 + 2, (i * 11) % 4000 + 2});
    return Picture(records, 4096, 4096);
}
inline QByteArray MonoPatternWmf(int side, int rectangles) {
    using namespace MetafileBytes;
    QByteArray bitmap;
    for (int v : {0, side, side, side / 8})
        Put16(bitmap, v);
    bitmap +=
        QByteArray("\x01\x01", 2) + QByteArray(18, '\0') + QByteArray(qsizetype(side) * side / 8, '\x5A');
    QByteArray records = WmfPen(5, 0, 0) + WmfRec(0x012D, {0});
    records += WmfRecWith(0x01F9, {}, bitmap) + WmfRec(0x012D, {1});
    for (int i = 0; i < rectangles; ++i) {
        const int x = (i * 37) % 4000, y = (i * 11) % 4000;
        records += WmfRec(0x041B, {y + 2, x + 2, y, x});
    }
    return WmfPicture(records, 4096, 4096, 2);
}

// A geometric pen 3 pixels wide of the user's dashes {1, 1}, one POLYLINE16
// of so many points zigzagging across a picture side pixels square (4096).
inline QByteArray DottedWidePen(int points, int side = 4096) {
    using namespace EmfBytes;
    QList<QPoint> zigzag;
    for (int i = 0; i < points; ++i)
        zigzag.append(QPoint(i % 2 ? side - 6 : 5, 5 + i * (side - 16) / std::max(1, points - 1)));
    return Picture(ExtPen(1, 0x00010007, 3, 0, {1, 1}) + Select(1) + Points16(Polyline16, zigzag), side,
                   side);
}

// A clip region of stripes 2 pixels wide every 4 across a picture side
// pixels square (an EMF): a comb of many spans in every row.
inline QByteArray CombClip(int side) {
    using namespace EmfBytes;
    QByteArray data = Values({32, 1, side / 4, side / 4 * 16, 0, 0, side, side});
    for (int x = 0; x + 2 <= side; x += 4)
        data += Values({x, 0, x + 2, side});
    return Record(ExtSelectClipRgn, Values({data.size(), 5}) + data);
}

// The comb selected anew before each of so many small rectangles: Qt lays
// out the spans of all its rows each time.
inline QByteArray ReselectedClips(int count, int side = 1024) {
    using namespace EmfBytes;
    QByteArray records = Select(NullPen) + Brush(1, 0, 0x0000FF) + Select(1);
    for (int i = 0; i < count; ++i)
        records += CombClip(side) + Record(Rectangle, {(i * 37) % (side - 8), (i * 11) % (side - 8),
                                                       (i * 37) % (side - 8) + 8, (i * 11) % (side - 8) + 8});
    return Picture(records, side, side);
}

// So many thin lines nearly level across the picture under the comb (each
// pixel crosses the spans of its row), or without it.
inline QByteArray ThinLinesUnderClip(int lines, int side = 1024, bool clipped = true) {
    using namespace EmfBytes;
    QByteArray records = (clipped ? CombClip(side) : QByteArray()) + Pen(1, 0, 1, 0xFF0000) + Select(1);
    for (int i = 0; i < lines; ++i) {
        const int y = 10 + (i * 37) % (side - 20);
        records += Record(MoveToEx, {0, y}) + Record(LineTo, {side - 1, y + 7});
    }
    return Picture(records, side, side);
}

// So many polylines of 20 points nearly level across the picture in a
// geometric pen 3 pixels wide of the user's dashes {2, 2}: Qt's dasher makes
// each dash a figure and fills them all as one shape, hundreds of dashes in
// the same rows.
inline QByteArray DashedPolylines(int count, int side = 1024) {
    using namespace EmfBytes;
    QByteArray records = ExtPen(1, 0x00010207, 3, 0xFF0000, {2, 2}) + Select(1);
    for (int i = 0; i < count; ++i) {
        const int y = 10 + (i * 37) % (side - 20);
        QList<QPoint> points;
        for (int k = 0; k < 20; ++k)
            points << QPoint(k * (side - 1) / 19, y + (k % 2) * 7);
        records += Points16(Polyline16, points);
    }
    return Picture(records, side, side);
}

// So many gradients (GRADIENTFILL, shaded down) a pixel wide and the
// picture high, side by side.
inline QByteArray GradientColumns(int count, int side = 1024) {
    using namespace EmfBytes;
    QList<TVertex> vertices;
    QList<quint32> indices;
    for (int i = 0; i < count; ++i) {
        const int x = i % side;
        vertices << TVertex{{x, 0}, 0xFF0000} << TVertex{{x + 1, side}, 0x0000FF};
        indices << quint32(2 * i) << quint32(2 * i + 1);
    }
    return Picture(Gradient(1, vertices, indices), side, side);
}

// So many fills (POLYGON, 32-bit points) whose long edges reach so far
// beyond a picture side pixels square: slivers a few pixels across slanted
// from reach rows above the picture to as far below (0), triangles nearly
// level reaching as far beyond the left and right sides (1), upright bars
// 2 pixels wide from as far above to as far below (2). Qt's rasteriser
// walks a slanted edge whole, beyond the picture too, in each band of rows
// it reaches into, and sweeps every row a shape reaches, however narrow.
inline QByteArray FarFills(int count, int reach, int kind = 0, int side = 1024) {
    using namespace EmfBytes;
    QByteArray records = Select(NullPen) + Brush(1, 0, 0x0000FF) + Select(1);
    for (int i = 0; i < count; ++i) {
        const int at = 8 + (i * 97) % (side - 24);
        records += Points32(
            Polygon,
            kind == 0 ? QList<QPoint>{{at, -reach}, {at + 7, side + reach}, {at + 9, side + reach}}
            : kind == 1
                ? QList<QPoint>{{-reach, at}, {side + reach, at + 5}, {side + reach, at}}
                : QList<QPoint>{{at, -reach}, {at + 2, -reach}, {at + 2, side + reach}, {at, side + reach}});
    }
    return Picture(records, side, side);
}

// So many lines of 100 characters in a font of 20 pixels under the comb
// (each glyph drawn from Qt's cache crosses the spans of its rows), or
// without it.
inline QByteArray TextsUnderClip(int lines, int side = 1024, bool clipped = true) {
    using namespace EmfBytes;
    QByteArray records = (clipped ? CombClip(side) : QByteArray()) +
                         Font(1, -20, QStringLiteral("DejaVu Sans")) + Select(1) + Record(SetBkMode, {1});
    const QString line =
        QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(3).left(100);
    for (int i = 0; i < lines; ++i)
        records += TextW({4, 20 + (i * 23) % (side - 40)}, line);
    return Picture(records, side, side);
}

// So many fills over a picture side pixels square under the comb, each
// drawn a piece at a time between its spans: rectangles of a pattern brush
// of 8 x 8 (0), empty texts whose opaque rectangle covers the picture (1),
// bitmaps of 64 x 64 stretched over it (2).
inline QByteArray StripedFills(int count, int kind, int side = 1024) {
    using namespace EmfBytes;
    QByteArray records = CombClip(side) + Select(NullPen);
    QByteArray bits;
    for (int i = 0; i < 64 * 64; ++i)
        Put32(bits, quint32(i * 2654435761U) & 0xFFFFFF);
    const QByteArray pattern = Dib(8, 8, 32, {}, bits.left(8 * 8 * 4)), bitmap = Dib(64, 64, 32, {}, bits);
    if (kind == 0)
        records += DibBrush(1, pattern, 40) + Select(1);
    for (int i = 0; i < count; ++i) {
        records += kind == 0   ? Record(Rectangle, {0, 0, side, side})
                   : kind == 1 ? TextW({0, 0}, {}, {}, 0x2, QRect(0, 0, side, side))
                               : StretchDib(QRect(0, 0, side, side), bitmap, 40, 64, 64);
    }
    return Picture(records, side, side);
}

// So many pairs of rectangles over a picture side pixels square under a
// clip path of 16 upright stripes, one drawn by R2_XORPEN (aliased), the
// other by R2_COPYPEN: Qt lays the clip out again at each switch.
inline QByteArray ToggledRop2Fills(int pairs, int side = 1024) {
    using namespace EmfBytes;
    QByteArray records = Record(BeginPath, {});
    for (int x = 0; x < side; x += side / 16)
        records += Record(Rectangle, {x, 0, x + side / 32, side});
    records += Record(EndPath, {}) + Record(SelectClipPath, {5}) + Select(NullPen) + Brush(1, 0, 0x0000FF) +
               Select(1);
    for (int i = 0; i < pairs; ++i)
        records += Record(SetRop2, {7}) + Record(Rectangle, {0, 0, side, side}) + Record(SetRop2, {13}) +
                   Record(Rectangle, {0, 0, side, side});
    return Picture(records, side, side);
}

// So many texts beyond a picture side pixels square, or reaching beyond it:
// lines of 2,000 characters of 20 pixels from its left edge, most of them
// beyond its right one (0); three 'M's of 400 pixels within it, drawn as
// outlines of many slanted edges (1).
inline QByteArray TextsBeyond(int count, int kind, int side = 1024) {
    using namespace EmfBytes;
    QByteArray records = Font(1, kind == 0 ? -20 : -400, QStringLiteral("DejaVu Sans")) + Select(1) +
                         Record(SetBkMode, {1});
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(45).left(2000);
    for (int i = 0; i < count; ++i)
        records += kind == 0 ? TextW({4, 20 + (i * 23) % (side - 40)}, line) : TextW({10, 10}, QStringLiteral("MMM"));
    return Picture(records, side, side);
}

// So many texts of six glyphs of so many pixels, each text's cell just
// below a picture of width x height pixels (its top 4 rows under the
// picture's bottom), spread across the picture: drawn at once (0), each
// put in a path that is then dropped (1), each character at its advance
// given (2). Nothing of them can be seen.
inline QByteArray GlyphsBelow(int count, int pixels, int kind = 0, int width = 1000, int height = 800) {
    using namespace EmfBytes;
    QByteArray records = Font(1, -pixels, QStringLiteral("DejaVu Sans")) + Select(1) + Record(SetBkMode, {1});
    const QString letters = QStringLiteral("MWgjAy");
    const QList<int> advances = kind == 2 ? QList<int>(letters.size(), pixels) : QList<int>();
    for (int i = 0; i < count; ++i) {
        const QByteArray text = TextW({(i * 97) % width, height + 4}, letters, advances);
        records +=
            kind == 1 ? Record(BeginPath, {}) + text + Record(EndPath, {}) + Record(AbortPath, {}) : text;
    }
    return Picture(records, width, height);
}

// So many wide dashed lines (a geometric pen 9 pixels wide, dashes {18,
// 6} widths, flat ends) from so many pixels left of a picture side pixels
// square to its middle, one under another: each made of millions of dashes
// where it reaches far enough.
inline QByteArray FarDashedLines(int count, qint64 reach, int side = 1000) {
    using namespace EmfBytes;
    QByteArray records = Record(SetBkMode, {1}) + ExtPen(1, 0x10000 | 0x200 | 1, 9, 0x202020) + Select(1);
    for (int i = 0; i < count; ++i) {
        const int y = 10 + (i * 13) % (side - 20);
        records += Points32(Polyline, {{int(-reach), y}, {side / 2, y}});
    }
    return Picture(records, side, side);
}

// A WMF side units square (a pixel each) of a comb of excluded stripes 2
// units wide every 5, and one polygon of so many points zigzagging from the
// left side to the right in a pen 50 units wide over a red brush; every
// fifth point reaches so many rows below the picture (at most 32,000, a
// WMF's points are 16-bit). Qt fills it and its pen's outline walking each
// long edge whole in every band of rows it reaches into. So many copies of
// the polygon one after another.
inline QByteArray CombWidePolygon(int points, int reach, int side = 1000, int copies = 1) {
    using namespace MetafileBytes;
    QByteArray records =
        WmfPen(0, 50, 0) + WmfRec(0x012D, {0}) + WmfBrushOf(0, 0x0000FF) + WmfRec(0x012D, {1});
    for (int x = 0; x + 2 <= side; x += 5)
        records += WmfRec(0x0415, {side, x + 2, 0, x}); // EXCLUDECLIPRECT: bottom, right, top, left
    std::vector<std::pair<int, int>> zigzag;
    for (int i = 0; i < points; ++i)
        zigzag.emplace_back(i % 2 ? side - 1 : 0, i % 5 == 4 ? side + reach : (i * 211) % side);
    return WmfPicture(records + WmfPoints(0x0324, zigzag).repeated(copies), side, side, 4);
}

// A WMF of 64 x 48 pixels whose window is a unit wide (each unit 64 pixels
// across), of so many polylines of 150 points spread over so many units
// The same comb under a polygon of so many points zigzagging across the
// picture whose every fifth point reaches so many rows below it and every
// tenth as many above (a WMF's 16-bit points: at most some 31,000), in a pen
// 50 units wide over a red brush: Qt fills the polygon under the comb a
// span at a time, the rows within the picture crossed by hundreds of its
// long edges.
inline QByteArray CombPolygonBothWays(int points, int reach, int side = 1000) {
    using namespace MetafileBytes;
    QByteArray records =
        WmfPen(0, 50, 0) + WmfRec(0x012D, {0}) + WmfBrushOf(0, 0x0000FF) + WmfRec(0x012D, {1});
    for (int x = 0; x + 2 <= side; x += 5)
        records += WmfRec(0x0415, {side, x + 2, 0, x}); // EXCLUDECLIPRECT: bottom, right, top, left
    std::vector<std::pair<int, int>> zigzag;
    for (int i = 0; i < points; ++i)
        zigzag.emplace_back(i % 2 ? side - 1 : 0, i % 10 == 4   ? side + reach
                                                  : i % 10 == 9 ? -reach
                                                                : (i * 211) % side);
    return WmfPicture(records + WmfPoints(0x0324, zigzag), side, side, 4);
}

// each way in a pen 3 units wide: a few bytes reach millions of pixels
// beyond the picture.
inline QByteArray SquashedPolylines(int count, int spread) {
    using namespace MetafileBytes;
    QByteArray records =
        WmfRec(0x020B, {0, 0}) + WmfRec(0x020C, {48, 1}) + WmfPen(0, 3, 0) + WmfRec(0x012D, {0});
    for (int i = 0; i < count; ++i) {
        std::vector<std::pair<int, int>> points;
        for (int j = 0; j < 150; ++j)
            points.emplace_back((i * 104'729 + j * 7919) % (2 * spread + 1) - spread,
                                (i * 7907 + j * 6133) % (2 * spread + 1) - spread + 24);
        records += WmfPoints(0x0325, points);
    }
    return WmfOf(records, 64, 48, 96, 2);
}

// A page of so many gradient slivers as an Office chart draws its lines:
// each line a band a unit wide (an eighth of a pixel through the world
// transform) between two points some hundreds of pixels apart, two
// triangles of one record, shaded from blue to light blue along it; a
// sliver's box is hundreds of times its area. Clipped, the lines are
// drawn through a clip path of an ellipse inside the picture.
inline QByteArray GradientSlivers(int slivers, int side = 1024, bool clipped = false) {
    using namespace EmfBytes;
    QByteArray records;
    if (clipped)
        records += Record(BeginPath, {}) + Record(Ellipse, {side / 8, side / 8, side * 7 / 8, side * 3 / 4}) +
                   Record(EndPath, {}) + Record(SelectClipPath, {5});
    records += Record(SetWorldTransform, Values({FloatBits(0.125F), 0, 0, FloatBits(0.125F), 0, 0}));
    const int units = side * 8;
    for (int i = 0; i < slivers / 2; ++i) {
        const int x0 = (i * 3'571) % units, y0 = (i * 1'237) % units;
        const int x1 = std::clamp(x0 + (i % 7 - 3) * 400, 0, units - 1),
                  y1 = std::clamp(y0 + (i % 2 ? 1 : -1) * 2'400, 0, units - 1);
        records += Gradient(
            2,
            {{{x0, y0}, 0x1F3F9F}, {{x0 + 1, y0}, 0x1F3F9F}, {{x1 + 1, y1}, 0x9FBFFF}, {{x1, y1}, 0x9FBFFF}},
            {0, 1, 2, 2, 3, 0});
    }
    return Picture(records, side, side);
}

// A word of each of twelve scripts, one after another: Latin, Greek,
// Cyrillic, Armenian, Hebrew, Arabic, Devanagari, Thai, Georgian, Hangul,
// Japanese kana and Chinese. No face holds them all: Qt goes through its
// fallback faces for each script, and the Hebrew and Arabic make the line
// one laid out both ways.
inline QString TwelveScripts() {
    return QStringLiteral(u"Scripts \u03B1\u03B2\u03B3\u03B4\u03B5 \u0430\u0431\u0432\u0433\u0434 "
                          u"\u0561\u0562\u0563\u0564\u0565 \u05D0\u05D1\u05D2\u05D3\u05D4 "
                          u"\u0627\u0628\u062A\u062B\u062C \u0915\u0916\u0917\u0918\u0919 "
                          u"\u0E01\u0E02\u0E04\u0E07\u0E08 \u10D0\u10D1\u10D2\u10D3\u10D4 "
                          u"\uAC00\uB098\uB2E4\uB77C\uB9C8 \u3042\u3044\u3046\u3048\u304A "
                          u"\u4E00\u4E01\u4E03\u4E07\u4E08");
}

// An EMF of so many texts of the twelve scripts, each in a face of its own
// that is not installed (a name no drawing has asked for: the seed makes
// them new to a process that has drawn the same picture before).
inline QByteArray FallbackTexts(int count, int seed = 0) {
    using namespace EmfBytes;
    QByteArray records = Record(SetBkMode, {1});
    for (int i = 0; i < count; ++i)
        records += Font(1, -16, QStringLiteral("Fallback Face %1 %2").arg(seed).arg(i)) + Select(1) +
                   TextW({(i * 37) % 600, 16 + (i * 13) % 980}, TwelveScripts());
    return Picture(records, 1000, 1000);
}

// A WMF of so many short Japanese texts in Shift-JIS, each in a font made
// for it and deleted after (the same face, its name in Shift-JIS too, as a
// Japanese chart writes them).
inline QByteArray DoubleByteTexts(int count) {
    using namespace MetafileBytes;
    QByteArray font(8, '\0');
    font[3] = char(128);                                                                   // SHIFTJIS_CHARSET
    font += QByteArray("\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 13) + '\0'; // "ＭＳ ゴシック"
    QByteArray records;
    for (int i = 0; i < count; ++i)
        records += WmfRecWith(0x02FB, {-12, 0, 0, 0, 400}, font) + WmfRec(0x012D, {0}) +
                   WmfText((i * 37) % 900, 12 + (i * 13) % 980, QByteArray("\x93\xfa\x96\x7b", 4)) +
                   WmfRec(0x01F0, {0});
    return WmfPicture(records, 1000, 1000, 2);
}

// An EMF 4096 pixels square of so many texts (EXTTEXTOUTW, transparent) of
// so many Chinese characters in a font of so many pixels, one under another,
// each starting so many pixels left of the picture (a text of 2,000
// characters of 4,000 pixels from 8,000,000 left of it reaches its left
// edge; 0: from that edge, most of the text beyond the right one).
inline QByteArray ChineseTexts(int count, int characters, int height, int from) {
    using namespace EmfBytes;
    QString line;
    for (int i = 0; i < characters; ++i)
        line += QChar(char16_t(0x4E00 + (i * 131) % 0x5000));
    QByteArray records = Font(1, -height, QStringLiteral("DejaVu Sans")) + Select(1) + Record(SetBkMode, {1});
    for (int i = 0; i < count; ++i)
        records += TextW({-from, std::min(height, 2048) + (i * 67) % 3000}, line);
    return Picture(records, 4096, 4096);
}

// A placeable WMF 4096 x 5120 pixels whose window is so many units wide and
// high, of so many shapes of the box (0,0)-(4096,4096) over a solid brush in
// a pen of a pixel (or none): ellipses (0), chords (1), pies (2), arcs (3),
// rounded rectangles (4). A window of 16 units high stretches the shape
// 320 times down (1.3 million pixels high, the picture its top); one of 2
// units wide 2,048 times across.
inline QByteArray StretchedShapes(int count, int kind, int windowWidth, int windowHeight, bool pen = true) {
    using namespace MetafileBytes;
    QByteArray records = WmfRec(0x020B, {0, 0}) + WmfRec(0x020C, {windowHeight, windowWidth}) +
                         WmfBrushOf(0, 0x0000FF) + WmfRec(0x012D, {0});
    if (!pen)
        records += WmfPen(5, 0, 0) + WmfRec(0x012D, {1}); // PS_NULL
    // The radials of chords, pies and arcs: from the right end to the top.
    const std::initializer_list<int> box = {4096, 4096, 0, 0};
    for (int i = 0; i < count; ++i) {
        switch (kind) {
        case 0:
            records += WmfRec(0x0418, box); // ELLIPSE: bottom, right, top, left
            break;
        case 1:
            records += WmfRec(0x0830, {0, 2048, 2048, 4096, 4096, 4096, 0, 0}); // CHORD: end, start, box
            break;
        case 2:
            records += WmfRec(0x081A, {0, 2048, 2048, 4096, 4096, 4096, 0, 0}); // PIE
            break;
        case 3:
            records += WmfRec(0x0817, {0, 2048, 2048, 4096, 4096, 4096, 0, 0}); // ARC
            break;
        default:
            records += WmfRec(0x061C, {2048, 2048, 4096, 4096, 0, 0}); // ROUNDRECT: corner, box
            break;
        }
    }
    return WmfOf(records, 4096, 5120, 96, 2);
}

// An EMF 4096 pixels square of so many bitmaps of so many pixels square
// stretched (STRETCHBLT, SRCCOPY) onto a square of so many pixels, smoothed
// (HALFTONE) or not, spread over the picture.
inline QByteArray HalftoneBlits(int count, int source, int onto, bool halftone = true) {
    using namespace EmfBytes;
    QByteArray bits;
    for (int i = 0; i < source * source; ++i)
        Put32(bits, quint32(i * 2654435761U) & 0xFFFFFF);
    const QByteArray dib = Dib(source, source, 32, {}, bits);
    QByteArray records = Record(SetStretchBltMode, {halftone ? 4 : 3});
    for (int i = 0; i < count; ++i) {
        const int x = (i * 397) % std::max(1, 4096 - onto / 2), y = (i * 211) % std::max(1, 4096 - onto / 2);
        records += StretchBltOf(QRect(x, y, onto, onto), dib, 40, source, source, 0x00CC0020);
    }
    return Picture(records, 4096, 4096);
}

} // namespace BudgetFiles
