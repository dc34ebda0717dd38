#include "platform/metafile/Dib_p.h"
#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/Metafile.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <memory>
#include <cstring>
#include <functional>
#include <vector>

namespace Metafile::Dib {

namespace {

enum : quint32 {
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitfields = 3,
    BiJpeg = 4,
    BiPng = 5,
    BiAlphaBitfields = 6
};

constexpr quint32 CoreHeaderSize = 12;
constexpr quint32 InfoHeaderSize = 40;

// The stock palette: what palette indices mean without a palette of the
// picture's own (the 20 colours every palette starts and ends with).
constexpr QRgb StockPalette[20] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080,
    0xFFC0C0C0, 0xFFC0DCC0, 0xFFA6CAF0, 0xFFFFFBF0, 0xFFA0A0A4, 0xFF808080, 0xFFFF0000,
    0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

quint16 U16(const uchar* at) {
    return qFromLittleEndian<quint16>(at);
}
quint32 U32(const uchar* at) {
    return qFromLittleEndian<quint32>(at);
}

// One colour of a bit field: its mask's bits scaled to 8.
struct TField {
    quint32 Mask = 0;
    int Shift = 0;
    int Bits = 0;

    explicit TField(quint32 mask = 0) : Mask(mask) {
        if (mask) {
            Shift = std::countr_zero(mask);
            Bits = std::min(std::popcount(mask >> Shift), 32);
        }
    }
    // Its value in 0..255: scaled (GDI's), or its bits shifted to 8 (a
    // bitmap file's, as Qt's reader reads it).
    int Of(quint32 pixel, bool shifted = false) const {
        if (!Bits)
            return 0;
        const quint64 value = (pixel & Mask) >> Shift;
        if (shifted)
            return int(Bits <= 8 ? value << (8 - Bits) : value >> (Bits - 8));
        const quint64 most = (quint64(1) << Bits) - 1;
        return int(value * 255 / most);
    }
};

struct TInfo {
    qint64 Width = 0;
    qint64 Height = 0; // rows, always positive
    bool TopDown = false;
    int BitCount = 0;
    quint32 Compression = BiRgb;
    TField Red, Green, Blue, Alpha;
    std::vector<QRgb> Colours;
    quint64 TableEnd = 0; // bytes of the header, masks and colour table
};

// The header and colour table of a BITMAPINFO of the size given; false when
// it is damaged or not of these forms.
bool ReadInfo(const uchar* info, quint64 size, quint32 usage, TInfo& out) {
    if (size < 4)
        return false;
    const quint32 headerSize = U32(info);
    quint64 tableCount = 0;
    int entrySize = 4;
    if (headerSize == CoreHeaderSize) {
        if (size < CoreHeaderSize)
            return false;
        out.Width = U16(info + 4);
        out.Height = U16(info + 6);
        out.BitCount = U16(info + 10);
        entrySize = 3;
        if (out.BitCount <= 8)
            tableCount = quint64(1) << out.BitCount;
    } else if (headerSize >= InfoHeaderSize) {
        if (size < headerSize)
            return false;
        out.Width = qFromLittleEndian<qint32>(info + 4);
        const qint32 height = qFromLittleEndian<qint32>(info + 8);
        out.BitCount = U16(info + 14);
        out.Compression = U32(info + 16);
        const quint32 used = U32(info + 32);
        if (height == std::numeric_limits<qint32>::min())
            return false;
        out.TopDown = height < 0;
        out.Height = std::abs(qint64(height));
        if (out.BitCount <= 8)
            tableCount =
                used ? std::min<quint64>(used, quint64(1) << out.BitCount) : quint64(1) << out.BitCount;
        quint64 masksEnd = headerSize;
        if (out.Compression == BiBitfields || out.Compression == BiAlphaBitfields) {
            const int masks = out.Compression == BiBitfields ? 3 : 4;
            const uchar* at = info + InfoHeaderSize;
            if (headerSize == InfoHeaderSize) // the masks after the header
                masksEnd += 4 * masks;
            // Within the header (a V2 header and beyond) or after it; a
            // header between holds them only in part, and the bytes must.
            const quint64 read = InfoHeaderSize + 4 * (masks == 4 || headerSize >= 56 ? 4 : 3);
            if (size < std::max(masksEnd, read))
                return false;
            out.Red = TField(U32(at));
            out.Green = TField(U32(at + 4));
            out.Blue = TField(U32(at + 8));
            if (masks == 4 || headerSize >= 56)
                out.Alpha = TField(U32(at + 12));
        }
        // A table of colours for a bitmap of more bits is only a hint for
        // the display: it comes before the bits all the same.
        out.TableEnd = masksEnd + (out.BitCount <= 8 ? 0 : quint64(used) * (usage == PaletteColours ? 2 : 4));
    } else {
        return false;
    }
    if (headerSize == CoreHeaderSize)
        out.TableEnd = CoreHeaderSize;
    if (out.Width <= 0 || out.Height <= 0)
        return false;
    if (out.Compression == BiJpeg || out.Compression == BiPng)
        return !out.TopDown;
    switch (out.BitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (out.Compression == BiBitfields || out.Compression == BiAlphaBitfields)
            return false;
        break;
    case 16:
    case 32:
        break;
    default:
        return false;
    }
    if ((out.Compression == BiRle8 && out.BitCount != 8) ||
        (out.Compression == BiRle4 && out.BitCount != 4) || out.Compression > BiAlphaBitfields ||
        out.Compression == BiJpeg || out.Compression == BiPng)
        return false;
    if (out.TopDown && (out.Compression == BiRle8 || out.Compression == BiRle4))
        return false;
    if (out.BitCount <= 8) {
        if (usage == MonoIndices) {
            if (out.BitCount != 1)
                return false;
            out.Colours = {0xFF000000, 0xFFFFFFFF};
            return true;
        }
        const quint64 entry = usage == PaletteColours ? 2 : quint64(entrySize);
        const quint64 start = out.TableEnd;
        // The table as the header counts it; only the entries the bit count
        // can name are read.
        const quint64 counted = headerSize == CoreHeaderSize
                                    ? tableCount
                                    : (U32(info + 32) ? quint64(U32(info + 32)) : tableCount);
        out.TableEnd = start + counted * entry;
        if (start + tableCount * entry > size)
            return false;
        out.Colours.resize(size_t(tableCount));
        for (quint64 i = 0; i < tableCount; ++i) {
            const uchar* at = info + start + i * entry;
            if (usage == PaletteColours)
                out.Colours[i] = StockPalette[U16(at) % 20];
            else
                out.Colours[i] = qRgb(at[2], at[1], at[0]);
        }
    } else if (out.Compression == BiRgb) {
        if (out.BitCount == 16) {
            out.Red = TField(0x7C00);
            out.Green = TField(0x03E0);
            out.Blue = TField(0x001F);
        } else if (out.BitCount == 32) {
            out.Red = TField(0x00FF0000);
            out.Green = TField(0x0000FF00);
            out.Blue = TField(0x000000FF);
            out.Alpha = TField(0xFF000000);
        }
    }
    return true;
}

bool WithinLargest(qint64 width, qint64 height) {
    return width <= std::numeric_limits<int>::max() / 4 && height <= std::numeric_limits<int>::max() / 4 &&
           width * height <= MaxPixels;
}

// Within the largest picture, and paid for when there is a budget: its
// units, and its pixels (4 bytes each) beside the memory the drawing holds.
bool Affordable(qint64 width, qint64 height, TMetafileBudget* budget,
                double perUnit = TMetafileBudget::DecodedPixelsPerUnit) {
    return WithinLargest(width, height) &&
           (!budget || (budget->Spend(TMetafileBudget::PixelUnits(double(width) * double(height), perUnit)) &&
                        budget->Fits(width * height * qint64(sizeof(QRgb)))));
}

QRgb Indexed(const TInfo& info, quint32 index) {
    return index < info.Colours.size() ? info.Colours[index] : 0xFF000000;
}

// The row of the image that a row of the bitmap fills.
int RowOf(const TInfo& info, qint64 row) {
    return int(info.TopDown ? row : info.Height - 1 - row);
}

// The alpha an alpha blend reads in a pixel of 32 bits: the fourth byte
// where the colours have their usual places (BI_RGB, or bit fields of
// 0xFF0000, 0xFF00 and 0xFF, whatever alpha mask a V4 or V5 header gives,
// none included), as GDI's AlphaBlend reads it; for colours elsewhere the
// header's alpha mask, and without one none (opaque).
TField AlphaOf(const TInfo& info) {
    const bool usual =
        info.Red.Mask == 0x00FF0000 && info.Green.Mask == 0x0000FF00 && info.Blue.Mask == 0x000000FF;
    return usual ? TField(0xFF000000) : info.Alpha;
}

// The stride of an uncompressed bitmap's rows.
quint64 StrideOf(const TInfo& info) {
    return ((quint64(info.Width) * info.BitCount + 31) / 32) * 4;
}

// A row of an uncompressed bitmap: its colours, with alpha where it is kept
// (from alphaField, opaque without one); fields scaled or shifted.
void PixelsOf(const TInfo& info, const uchar* in, QRgb* out, bool alphaKept, const TField& alphaField,
              bool shifted = false) {
    const int width = int(info.Width);
    switch (info.BitCount) {
    case 1:
        for (int x = 0; x < width; ++x)
            out[x] = Indexed(info, (in[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            out[x] = Indexed(info, (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            out[x] = Indexed(info, in[x]);
        break;
    case 24:
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
        break;
    case 16:
    case 32:
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = info.BitCount == 16 ? U16(in + 2 * x) : U32(in + 4 * x);
            const int r = info.Red.Of(pixel, shifted), g = info.Green.Of(pixel, shifted),
                      b = info.Blue.Of(pixel, shifted);
            if (alphaKept) {
                // The colours as they stand, premultiplied or not:
                // the device adds one above its alpha as GDI does.
                const int a = alphaField.Bits ? alphaField.Of(pixel, shifted) : 255;
                out[x] = qRgba(r, g, b, a);
            } else {
                out[x] = qRgb(r, g, b);
            }
        }
        break;
    }
}

QImage Uncompressed(const TInfo& info, const uchar* bits, quint64 size, bool alpha, TMetafileBudget* budget) {
    const quint64 stride = StrideOf(info);
    // Every row there: the bytes justify the pixels.
    if (stride == 0 || size / stride < quint64(info.Height) || !Affordable(info.Width, info.Height, budget))
        return {};
    const bool alphaKept = alpha && info.BitCount == 32;
    const TField alphaField = alphaKept ? AlphaOf(info) : TField();
    QImage image(int(info.Width), int(info.Height),
                 alphaKept ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (qint64 row = 0; row < info.Height; ++row)
        PixelsOf(info, bits + quint64(row) * stride, reinterpret_cast<QRgb*>(image.scanLine(RowOf(info, row))),
                 alphaKept, alphaField);
    return image;
}

// RLE8 and RLE4: runs and literal runs, with escapes for the end of a line,
// of the bitmap and a move. Each row is handed on once, in the order of the
// bits (the bottom one first), pixels no run reaches `unreached` (a row no
// run reached as null). Every step takes at least two bytes and writes at
// most 255 pixels, clipped to the bitmap. False for a run beyond the bytes.
bool RunLengthRows(const TInfo& info, const uchar* bits, quint64 size, QRgb unreached,
                   const std::function<void(qint64 row, const QRgb* pixels)>& each) {
    std::vector<QRgb> line(size_t(info.Width), unreached);
    bool reached = false;
    const bool four = info.Compression == BiRle4;
    qint64 x = 0, row = 0;
    // Rows up to `to` handed on: the one made, then any passed over.
    const auto moveTo = [&](qint64 to) {
        to = std::min(to, info.Height);
        for (; row < to; ++row) {
            each(row, reached ? line.data() : nullptr);
            if (reached)
                std::fill(line.begin(), line.end(), unreached);
            reached = false;
        }
    };
    const auto put = [&](quint32 index) {
        if (x < info.Width) {
            line[size_t(x)] = Indexed(info, index);
            reached = true;
        }
        ++x;
    };
    quint64 at = 0;
    while (at + 2 <= size && row < info.Height) {
        const int count = bits[at], value = bits[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < info.Width; ++i)
                put(four ? quint32((i & 1) ? value & 0xF : value >> 4) : quint32(value));
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            moveTo(row + 1);
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // a move right and up
            if (at + 2 > size)
                return false;
            const qint64 right = x + bits[at];
            moveTo(row + bits[at + 1]);
            x = right;
            at += 2;
        } else { // value pixels as they stand, padded to a word
            const quint64 bytes = four ? (quint64(value) + 1) / 2 : quint64(value);
            if (at + bytes > size)
                return false;
            for (int i = 0; i < value; ++i) {
                const uchar byte = bits[at + (four ? i / 2 : i)];
                put(four ? quint32((i & 1) ? byte & 0xF : byte >> 4) : byte);
            }
            at += bytes + (bytes & 1);
        }
    }
    moveTo(info.Height);
    return true;
}

// Pixels no run reaches stay transparent.
QImage RunLength(const TInfo& info, const uchar* bits, quint64 size, TMetafileBudget* budget) {
    if (!Affordable(info.Width, info.Height, budget))
        return {};
    QImage image(int(info.Width), int(info.Height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    const qint64 bytes = info.Width * qint64(sizeof(QRgb));
    const bool read = RunLengthRows(info, bits, size, 0, [&](qint64 row, const QRgb* pixels) {
        if (pixels)
            std::memcpy(image.scanLine(RowOf(info, row)), pixels, size_t(bytes));
        else
            std::memset(image.scanLine(RowOf(info, row)), 0, size_t(bytes));
    });
    return read ? image : QImage();
}

// A JPEG or PNG inside the bitmap: its own size is read first and held to
// the largest picture.
QImage Embedded(const TInfo& info, const uchar* bits, quint64 size, TMetafileBudget* budget) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(bits), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, info.Compression == BiJpeg ? "jpeg" : "png");
    const QSize own = reader.size();
    if (!own.isValid() || own.isEmpty() ||
        !Affordable(own.width(), own.height(), budget, TMetafileBudget::EmbeddedPixelsPerUnit))
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage FromInfo(const TInfo& info, const uchar* bits, quint64 size, bool alpha, TMetafileBudget* budget) {
    // AlphaBlend with the source's own alpha takes only bitmaps of 32 bits.
    if (alpha && info.BitCount != 32 && info.Compression != BiJpeg && info.Compression != BiPng)
        return {};
    switch (info.Compression) {
    case BiRle8:
    case BiRle4:
        return RunLength(info, bits, size, budget);
    case BiJpeg:
    case BiPng:
        return Embedded(info, bits, size, budget);
    default:
        return Uncompressed(info, bits, size, alpha, budget);
    }
}

} // namespace

QImage Decode(QByteArrayView record, quint64 infoOffset, quint64 infoSize, quint64 bitsOffset,
              quint64 bitsSize, quint32 usage, bool alpha, TMetafileBudget* budget) {
    const quint64 size = quint64(record.size());
    if (infoOffset > size || infoSize > size - infoOffset || bitsOffset > size ||
        bitsSize > size - bitsOffset)
        return {};
    const uchar* data = reinterpret_cast<const uchar*>(record.data());
    TInfo info;
    if (!ReadInfo(data + infoOffset, infoSize, usage, info))
        return {};
    return FromInfo(info, data + bitsOffset, bitsSize, alpha, budget);
}

bool BottomUp(QByteArrayView record, quint64 infoOffset, quint64 infoSize) {
    const quint64 size = quint64(record.size());
    if (infoOffset > size || infoSize > size - infoOffset || infoSize < 4)
        return false;
    const uchar* info = reinterpret_cast<const uchar*>(record.data()) + infoOffset;
    if (U32(info) == CoreHeaderSize)
        return true;
    return infoSize >= InfoHeaderSize && qFromLittleEndian<qint32>(info + 8) > 0;
}

QImage DecodePacked(QByteArrayView bytes, quint32 usage, bool alpha, TMetafileBudget* budget) {
    const uchar* data = reinterpret_cast<const uchar*>(bytes.data());
    const quint64 size = quint64(bytes.size());
    TInfo info;
    if (!ReadInfo(data, size, usage, info) || info.TableEnd > size)
        return {};
    return FromInfo(info, data + info.TableEnd, size - info.TableEnd, alpha, budget);
}

struct TFileRows::TPrivate {
    TInfo Info;
    const uchar* Bits = nullptr;
    quint64 Size = 0; // bytes from the bits to the end
    quint64 BitsOffset = 0;
    bool Alpha = false;
    TField AlphaField;
};

TFileRows::TFileRows() = default;
TFileRows::~TFileRows() = default;

bool TFileRows::Open(QByteArrayView bytes, quint64 bitsOffset, qint64 rows, bool fourthByteAlpha) {
    d.reset();
    const uchar* data = reinterpret_cast<const uchar*>(bytes.data());
    const quint64 size = quint64(bytes.size());
    auto p = std::make_unique<TPrivate>();
    TInfo& info = p->Info;
    // Only what a bitmap file holds: no JPEG or PNG inside, no palette
    // indices, no more rows than the picture has.
    if (!ReadInfo(data, size, RgbColours, info) || info.Compression == BiJpeg || info.Compression == BiPng ||
        info.Width > std::numeric_limits<int>::max() / 8 ||
        info.Height > std::numeric_limits<int>::max() || rows < 0 || rows > info.Height)
        return false;
    if (rows > 0)
        info.Height = rows;
    bitsOffset = std::max(bitsOffset, info.TableEnd);
    if (bitsOffset > size)
        return false;
    p->BitsOffset = bitsOffset;
    p->Bits = data + bitsOffset;
    p->Size = size - bitsOffset;
    // A bitmap file's alpha: a mask of the header's, for fields of 16 or 32
    // bits; never a BI_RGB one's fourth byte.
    p->Alpha = (info.Compression == BiBitfields || info.Compression == BiAlphaBitfields) && info.Alpha.Bits > 0;
    p->AlphaField = info.Alpha;
    if (fourthByteAlpha && info.BitCount == 32 && info.Compression == BiRgb) {
        p->Alpha = true;
        p->AlphaField = TField(0xFF000000);
    }
    const bool runLength = info.Compression == BiRle8 || info.Compression == BiRle4;
    if (!runLength && p->Size / StrideOf(info) < quint64(info.Height))
        return false; // every row there: the bytes justify the pixels
    d = std::move(p);
    return true;
}

QSize TFileRows::Size() const {
    return d ? QSize(int(d->Info.Width), int(d->Info.Height)) : QSize();
}

bool TFileRows::Alpha() const {
    return d && d->Alpha;
}

int TFileRows::BitCount() const {
    return d ? d->Info.BitCount : 0;
}

bool TFileRows::TopDown() const {
    return d && d->Info.TopDown;
}

bool TFileRows::RunLength() const {
    return d && (d->Info.Compression == BiRle8 || d->Info.Compression == BiRle4);
}

quint64 TFileRows::BitsOffset() const {
    return d ? d->BitsOffset : 0;
}

quint64 TFileRows::BitsSize() const {
    return d && !RunLength() ? StrideOf(d->Info) * quint64(d->Info.Height) : 0;
}

QRgb TFileRows::Unreached() const {
    return d ? Indexed(d->Info, 0) : 0;
}

bool TFileRows::Rows(const std::function<void(int y, const QRgb* pixels)>& each) const {
    if (!d)
        return false;
    const TInfo& info = d->Info;
    if (RunLength())
        return RunLengthRows(info, d->Bits, d->Size, Unreached(),
                             [&](qint64 row, const QRgb* pixels) { each(RowOf(info, row), pixels); });
    std::vector<QRgb> line(size_t(info.Width));
    const quint64 stride = StrideOf(info);
    for (qint64 row = 0; row < info.Height; ++row) {
        PixelsOf(info, d->Bits + quint64(row) * stride, line.data(), d->Alpha, d->AlphaField, true);
        each(RowOf(info, row), line.data());
    }
    return true;
}

} // namespace Metafile::Dib
