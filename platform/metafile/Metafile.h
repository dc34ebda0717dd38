#pragma once
// Windows metafile pictures (".wmf", ".emf"): told apart by their headers,
// their size read from the header, and drawn into an image: a player walks
// the records, each checked against the bytes, and draws them onto a
// QPainter with Windows GDI's meaning, within a budget of work. Safe for any
// bytes and on any thread.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <vector>

namespace Metafile {

enum class TKind { None, Wmf, Emf };

// What the bytes are by their header: a WMF with or without the placeable
// header, an EMF, or none of these.
TKind KindOf(const QByteArray& data);

// The size the picture is meant to have on a 96-dpi screen: an EMF's frame
// (hundredths of a millimetre), a placeable WMF's bounding box in its units
// per inch. Invalid when the header gives none (a WMF without the placeable
// header) or the bytes are no metafile.
QSize NaturalSize(const QByteArray& data);

// The largest picture drawn: no side longer, no more pixels (a bigger size
// asked for is made smaller, keeping its proportions).
constexpr int MaxSide = 4096;
constexpr qint64 MaxPixels = 16LL * 1024 * 1024;

// The natural size made to fit these (as a drawing without a size asked
// for is); invalid when the header gives none.
QSize BoundedNaturalSize(const QByteArray& data);

// The size Render draws the picture at when none is asked for: the bounded
// natural size, else a WMF's window or the extent of what its records draw
// (measured within a budget of its own) a unit a pixel. Invalid when it
// cannot be told (no metafile, damaged, a measuring beyond the budget).
QSize DrawnNaturalSize(const QByteArray& data);

// Bytes beyond this are not drawn.
constexpr qsizetype MaxBytes = 64 * 1024 * 1024;

// The work a drawing may ask, in units that do not depend on the machine
// (about 10 ns of one processor each, whatever step they pay for: records
// and points, the segments and pixels of what is filled and the rows its
// edges cross, the length of outlines, characters, the fonts and glyphs
// first used, bitmaps decoded, drawn and worked, regions and clips; the
// weights are TMetafileBudget's). The budget is asked before anything is
// drawn; once it is spent the drawing stops and the picture is refused as
// too complex (a null image), the same on every machine. A clock stands
// behind it only as a backstop, far beyond the budget's worth of the
// process's processor time.
constexpr qint64 MaxWork = 200'000'000;

// The memory a drawing may hold at once beside its image and its bytes: the
// bitmaps it keeps (pattern brushes in its object table and its state,
// their copies made ready for Qt), what its saved states hold (paths, clip
// regions), a bitmap in hand and a path flattened. A picture that would
// hold more is refused as too complex before it makes what would not fit.
// Why so much: room for the largest bitmap (MaxPixels, 64 MiB) kept as a
// brush and made ready once more for Qt; with the image and the bytes (each
// at most 64 MiB) a drawing stays within some 300 MiB beside Qt's own, a
// helper's share of the memory of all pictures together.
constexpr qint64 MaxMemory = 128LL * 1024 * 1024;

// The bounds every drawing of this process is held to: the work (MaxWork),
// the memory (MaxMemory) and the longest side of a picture drawn (MaxSide,
// and the pixels of a square of it, at most MaxPixels; a part, too). The
// program keeps these. Smaller ones bring a drawing's edge near at little
// cost: the fuzz targets, which decide every input in well under a second
// under the sanitizers, and the tests that reach the edge in milliseconds.
// FirstUses: work of its own for what text first uses in a drawing (a face
// asked for, a font made, a script met in a font, a code page's converter,
// a glyph first drawn, a writing system looked for), taken before Work
// while it lasts. The program has none: in its helper a drawing runs alone
// in a process of its own and makes all of these anew, so they are the
// drawing's work. With a small Work (a fuzz target's) every text would be
// refused at its first face; work of their own lets texts be drawn, and
// still bounds how many faces, fonts and code pages a drawing asks for.
struct TBounds {
    qint64 Work = MaxWork;
    qint64 Memory = MaxMemory;
    int Side = MaxSide;
    qint64 FirstUses = 0;
};
// Sets the bounds of the drawings begun after it, on any thread (each is
// held to at most the largest above); answers the previous ones. TBounds()
// gives back the program's.
TBounds SetBounds(const TBounds& bounds);
TBounds Bounds();

// Stopped, every drawing in progress ends at its next step and every one
// begun after is refused (the program's end: a drawing on another thread
// then does not hold it). Answers the previous state.
bool SetDrawingsStopped(bool stopped);
bool DrawingsStopped();

// Why a picture is not drawn.
enum class TRefusal {
    None,       // drawn
    NoMetafile, // the bytes are no metafile, are longer than MaxBytes, or no GUI application draws
    Damaged,    // the header is bad or the records cannot be walked
    TooComplex, // a sound picture that asks more work than MaxWork
    Pending, // not there within the GUI thread's wait: still being drawn, there at a later ask (never kept)
    // Its drawing ended without an answer (its helper crashed or ended on
    // it): the program's fault, not the picture's; never in a reply.
    Failed,
};

// The picture drawn on a transparent image of the given size; an empty size
// takes the natural size, else (a WMF without the placeable header) the
// window its records set, or without one the extent of what they draw, a
// unit a pixel (at most 1024 pixels a side). A record that cannot be read is skipped. A null image when
// the bytes are no metafile, cannot be drawn (a bad header, records that
// cannot be walked: damaged) or ask more work than MaxWork; the reason is
// given in refusal when asked for.
QImage Render(const QByteArray& data, QSize size = QSize(), TRefusal* refusal = nullptr);

// The largest picture drawn in parts (paper: a picture at a printer's
// resolution): no side longer, no more pixels (a bigger size asked for is
// made smaller, keeping its proportions). Each part stays within MaxSide
// and MaxPixels.
constexpr int MaxPaperSide = 16384;
constexpr qint64 MaxPaperPixels = 48LL * 1024 * 1024;

// A size made to fit the paper's bounds, keeping its proportions (as
// RenderPart takes it); invalid for an empty one.
QSize BoundedPaperSize(QSize size);
// The same within a drawing's bounds (MaxSide, MaxPixels), as Render takes it.
QSize BoundedSize(QSize size);

// The parts a picture of that size is drawn in, each within MaxSide and
// MaxPixels: bands across it while it is no wider than MaxSide, else
// squares of MaxSide; row by row from the top, every pixel in one part.
std::vector<QRect> PaperParts(QSize size);

// The rectangle part of the picture drawn at size (an empty part: the
// whole, as Render). The image is part's size, transparent where the part
// lies beyond the picture; the picture beneath it is the one Render draws
// at that size (an empty size: Render's natural size), pixel for pixel
// where Render's bounds hold it, and up to the paper's bounds beyond them.
// Only the part is drawn: it is charged the records as the whole is, and
// the pixels that land on it, each part within MaxWork of its own. A part
// larger than MaxSide or MaxPixels is refused as too complex.
QImage RenderPart(const QByteArray& data, QSize size, QRect part, TRefusal* refusal = nullptr);

} // namespace Metafile
