#pragma once
// A raster picture made smaller or larger while it is decoded, a row at a
// time: smooth scaling as QImage's (an average over the area each pixel
// made covers where a side is made smaller, a blend of the two nearest
// pixels where it is made larger), in premultiplied colours, of the clip
// alone. It holds the rows it makes that are not done yet, not the
// picture's: a reader that hands each row once in order costs a few rows;
// one that hands them in another order is read once for each band of rows
// made, a band within BandBytes; one that hands parts of rows (an
// interlaced picture's passes) is read once, its sums between passes held
// at 8.8 bits a channel beside the picture made (the high byte in its
// pixels), a few rows of them in floats while they are added to, unless
// it is made larger: then a reading costs less than the picture made, and
// it is read once a band. What the readers and the scaler work is charged
// to the decoding's own budget (TRasterBudget) as it is done; spent, the
// picture is too complex.

#include "platform/metafile/GdiBudget_p.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Metafile::Raster {

// The work of a raster picture's decoding, in a drawing's units (about
// 10 ns of one processor each, the same bytes at the same size the same
// units everywhere: TMetafileBudget's, whose clock stays the backstop). A
// decoding's budget is its own: MaxWork, and so many units more for each
// byte of the picture, so that the work a picture may ask follows its
// bytes (a photo's hundreds of megabytes are decoded whole) while a file of
// a few kilobytes that claims a huge picture (a GIF frame far beyond its
// screen, a progressive JPEG of hundreds of scans) is refused as too complex
// within MaxWork. bench/metafile "RasterUnits" prints what each kind of
// step spends a microsecond.
class TRasterBudget {
public:
    // Pixels a reader decodes and hands to the scaler (a row of the
    // picture's), and the pixels of rows made each adds to, where kept.
    static constexpr double PixelsPerUnit = 1.5;
    static constexpr double MadePixelsPerUnit = 4;
    // A row all of one colour: the pixels of the row made.
    static constexpr double UniformPixelsPerUnit = 8;
    // A GIF's LZW code read, the pixels of its string walked into a row,
    // and a string passed over whole (it lands where nothing is kept) the
    // rows it crosses.
    static constexpr qint64 CodeUnits = 2;
    static constexpr double CodePixelsPerUnit = 4;
    // Blocks of coefficients a progressive JPEG's scan passes over (each
    // scan all the blocks of its components, however few its bytes).
    static constexpr double BlocksPerUnit = 1;
    // The budget: half a drawing's MaxWork, and so much more a byte.
    static constexpr qint64 BaseUnits = MaxWork / 2;
    static constexpr qint64 UnitsPerByte = 16;

    // The budget of a picture of so many bytes.
    explicit TRasterBudget(qint64 bytes);
    // A budget of so many units (the tests', and none at all: 0).
    TRasterBudget(qint64 units, qint64 timeLimitMs) : FBudget(units, timeLimitMs) {}
    TRasterBudget(const TRasterBudget&) = delete;
    TRasterBudget& operator=(const TRasterBudget&) = delete;

    // Takes the units; false once they are beyond what is left (or the
    // clock ran out, or the drawings were stopped), for good.
    bool Spend(qint64 units) { return FBudget.Spend(units); }
    bool Pixels(double pixels, double perUnit) {
        return Spend(TMetafileBudget::PixelUnits(pixels, perUnit));
    }
    bool Spent() const { return FBudget.Spent(); }
    qint64 Used() const { return FBudget.Used(); }
    qint64 Limit() const { return FBudget.Limit(); }

private:
    TMetafileBudget FBudget;
};

// Where each pixel of a side lands on the side made: for each source
// index, the made indices it gives to and with what weight (theirs add up
// to 1).
struct TAxis {
    struct TEntry {
        int To = 0; // within the clip
        float Weight = 0;
    };
    std::vector<int> Start; // a source index's entries: [Start[i], Start[i + 1])
    std::vector<TEntry> Entries;
    std::vector<int> Sources; // each made index: how many source indices give to it
    // Made smaller: each made index's sources [First, Last], the first and
    // last of them weighed apart, those between alike.
    struct TSpan {
        int First = 0, Last = 0;
        float FirstWeight = 0, LastWeight = 0, Inner = 0;
    };
    std::vector<TSpan> Spans; // empty where the side is not made smaller

    // The side of `source` pixels made `target`, of which [first, first +
    // count) are kept.
    TAxis(int source, int target, int first, int count);
};

// A straight (not premultiplied) colour in 0..255.
struct TColour {
    float R = 0, G = 0, B = 0, A = 0;
};

// How a reader hands a picture's rows: each once and in order (top down or
// bottom up), each once in another order (an interlaced GIF's), or in parts
// (an interlaced PNG's passes).
enum class TRowOrder { Sequential, Shuffled, InParts };

class TScaler {
public:
    // The most a band of rows made may hold (of a picture whose rows come
    // out of order, or in parts of one made larger).
    static constexpr qint64 BandBytes = 48LL * 1024 * 1024;

    // A picture of `source` pixels made `target`, of which `clip` (in the
    // made picture's pixels; empty: all of it) is kept; premultiplied ARGB
    // when the picture has alpha, else RGB32. A row made is done once its
    // source rows have come (whole rows), else when its band's reading ends
    // (see Bands()). Not Valid() when its memory cannot be had. Every row
    // handed is charged to the budget.
    TScaler(QSize source, QSize target, QRect clip, bool alpha, TRowOrder order, TRasterBudget& budget);

    bool Valid() const { return !FImage.isNull(); }
    // The budget is spent: nothing more is kept, and the reader stops.
    bool Spent() const { return FBudget.Spent(); }
    TRasterBudget& Budget() { return FBudget; }
    // The bands to read the picture in: 1 where its rows come in order, or
    // in parts of a picture no smaller than the one made.
    int Bands() const { return FBands; }
    // Reading for this band starts.
    void StartBand(int band);
    // The last source row anything of which is kept in this band (-1:
    // none): the reader may stop after it.
    int LastWanted() const;
    // Whether anything of source row y is kept in this band (else the
    // reader may leave it undecoded, where it can).
    bool Wanted(int y) const {
        return !FBudget.Spent() && y >= 0 && y < int(FRows.Start.size()) - 1 && FRows.Start[y] < FRows.Start[y + 1] &&
               FRows.Entries[FRows.Start[y + 1] - 1].To >= FBandFirst &&
               FRows.Entries[FRows.Start[y]].To < FBandFirst + FBandRows;
    }
    // Pixels of source row y: count of them, the first at column x0, the
    // next dx further each; colour(i) gives the i-th's straight colour.
    template <class TColourOf>
    void Add(int y, int x0, int dx, int count, TColourOf colour) {
        if (!FBudget.Pixels(count, TRasterBudget::PixelsPerUnit) || !Wanted(y))
            return;
        const int width = int(FColumns.Start.size()) - 1;
        if (x0 == 0 && dx == 1 && count >= width && !FColumns.Spans.empty()) {
            // A whole row made narrower: each pixel made adds up the
            // source's between its edges.
            if (FAlpha)
                Gather<true>(colour);
            else
                Gather<false>(colour);
            AddLine(y);
            return;
        }
        std::fill(FLine.begin(), FLine.end(), 0.0f);
        for (int i = 0, x = x0; i < count && x < width; ++i, x += dx) {
            const int from = FColumns.Start[x], to = FColumns.Start[x + 1];
            if (from == to)
                continue;
            const TColour c = colour(i);
            const float a = c.A * (1.0f / 255.0f);
            const float r = c.R * a, g = c.G * a, b = c.B * a;
            for (int e = from; e < to; ++e) {
                const TAxis::TEntry& entry = FColumns.Entries[size_t(e)];
                float* at = FLine.data() + 4 * size_t(entry.To);
                at[0] += entry.Weight * r;
                at[1] += entry.Weight * g;
                at[2] += entry.Weight * b;
                at[3] += entry.Weight * c.A;
            }
        }
        AddLine(y);
    }
    // Source row y all of one colour (a screen's fill, rows no run
    // reached): the cost of the row made, not of the source's.
    void AddUniform(int y, TColour colour) {
        if (!FBudget.Pixels(double(FLine.size() / 4), TRasterBudget::UniformPixelsPerUnit) || !Wanted(y))
            return;
        const float a = colour.A * (1.0f / 255.0f);
        for (size_t i = 0; i < FLine.size(); i += 4) {
            FLine[i] = colour.R * a;
            FLine[i + 1] = colour.G * a;
            FLine[i + 2] = colour.B * a;
            FLine[i + 3] = colour.A;
        }
        AddLine(y);
    }
    // The band's rows still open are done.
    void EndBand();
    // The picture made (once every band is read).
    QImage Take() { return std::move(FImage); }

private:
    template <bool Alpha, class TColourOf>
    void Gather(TColourOf colour) {
        float* out = FLine.data();
        for (const TAxis::TSpan& span : FColumns.Spans) {
            const auto premultiplied = [&](int x, float* into, float weight) {
                const TColour c = colour(x);
                const float a = Alpha ? c.A * (1.0f / 255.0f) : 1.0f;
                into[0] += weight * c.R * a;
                into[1] += weight * c.G * a;
                into[2] += weight * c.B * a;
                into[3] += weight * c.A;
            };
            float inner[4] = {0, 0, 0, 0};
            for (int x = span.First + 1; x < span.Last; ++x) {
                const TColour c = colour(x);
                const float a = Alpha ? c.A * (1.0f / 255.0f) : 1.0f;
                inner[0] += c.R * a;
                inner[1] += c.G * a;
                inner[2] += c.B * a;
                inner[3] += c.A;
            }
            for (int i = 0; i < 4; ++i)
                out[i] = inner[i] * span.Inner;
            premultiplied(span.First, out, span.FirstWeight);
            if (span.Last != span.First)
                premultiplied(span.Last, out, span.LastWeight);
            out += 4;
        }
    }
    void AddLine(int y);
    void Finish(int row);
    void Put(int row, const float* sums);
    float* Open(int row);
    void Hold(int row);

    TAxis FColumns, FRows;
    TRasterBudget& FBudget;
    QRect FClip; // in the made picture's pixels
    int FKeptLeft = 0, FKeptTop = 0; // where the made pixels kept lie in the image
    bool FAlpha;
    bool FWholeRows;
    bool FHeld = false; // rows in parts read once, their sums held
    int FBands = 1;
    int FBandFirst = 0, FBandRows = 0; // rows within the kept ones
    std::vector<float> FLine;
    std::vector<int> FLeft;                 // each kept row: its sources not yet come
    std::vector<int> FSlotOf;               // each kept row in the band: its accumulator, or -1
    std::vector<std::vector<float>> FSlots; // accumulators of open rows
    std::vector<int> FFree;
    QImage FImage;
    // Rows in parts: each kept row's sums held between its slots, the low
    // byte here, the high in FImage's pixels; the rows with a slot open.
    std::unique_ptr<uchar[]> FLow;
    std::vector<int> FOpenRows;
};

} // namespace Metafile::Raster
