// PNG read a row at a time with libpng's progressive reader: every colour
// type and depth made grey or RGB, with or without alpha, of 8 or 16 bits (a
// palette and grey of fewer bits expanded, tRNS as alpha), an interlaced
// picture's passes handed on as the parts of rows they are, read once, and
// no further than the last row needed (rows below a clip, data beyond the
// last row are never inflated).
// Gamma and colour profiles leave the pixels as they stand, as Qt's reader
// leaves them (it only names the picture's colour space). libpng reports
// an error by longjmp (and is stopped by one after the last row needed):
// every call that may is made from a function of its own that holds
// nothing with a destructor.

#include "platform/metafile/RasterRead_p.h"
#include "platform/metafile/RasterScale_p.h"

#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <new>

namespace Metafile::Raster {

namespace {

constexpr uchar PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct TPngRead {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    const uchar* Data = nullptr;
    size_t Size = 0;
    size_t At = 0; // what is handed to libpng
    TScaler* Scaler = nullptr;
    TPngCounts* Counts = nullptr;
    int Depth = 8, Channels = 4, Width = 0;
    bool Interlaced = false;
    // The last row needed: the row of this pass (in its own rows), -1 none.
    int StopPass = -1, StopRow = -1;
    bool Done = false; // every row needed has come
    bool OutOfMemory = false;
    bool Spent = false; // the decoding's budget is

    ~TPngRead() { png_destroy_read_struct(&Png, &Info, nullptr); }
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* read = static_cast<TPngRead*>(png_get_error_ptr(png));
    if (read && std::strstr(message, "memory"))
        read->OutOfMemory = true;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// A pixel of `channels` samples (grey, grey and alpha, RGB, RGBA) of type T
// in 0..most as a straight colour.
template <class T>
TColour Sampled(const T* p, int channels, float scale) {
    switch (channels) {
    case 1:
        return {p[0] * scale, p[0] * scale, p[0] * scale, 255.0f};
    case 2:
        return {p[0] * scale, p[0] * scale, p[0] * scale, p[1] * scale};
    case 3:
        return {p[0] * scale, p[1] * scale, p[2] * scale, 255.0f};
    default:
        return {p[0] * scale, p[1] * scale, p[2] * scale, p[3] * scale};
    }
}

template <int Samples>
void AddSamples(TPngRead& read, const png_byte* row, int y, int x0, int dx, int count) {
    if (read.Depth == 16) {
        const auto* at = reinterpret_cast<const quint16*>(row);
        read.Scaler->Add(y, x0, dx, count, [at](int i) { return Sampled(at + Samples * i, Samples, 1.0f / 257.0f); });
    } else {
        read.Scaler->Add(y, x0, dx, count, [row](int i) { return Sampled(row + Samples * i, Samples, 1.0f); });
    }
}

// Row `number` of the pass (of the picture where it is not interlaced) to
// the scaler: each kind of pixel its own loop.
void AddPngRow(TPngRead& read, const png_byte* row, int number, int pass) {
    int y = number, x0 = 0, dx = 1, count = read.Width;
    if (read.Interlaced) {
        // Adam7: each pass a picture of its own, its pixels spread over the
        // whole.
        y = int(PNG_PASS_START_ROW(pass) + quint32(number) * (1u << PNG_PASS_ROW_SHIFT(pass)));
        x0 = int(PNG_PASS_START_COL(pass));
        dx = 1 << PNG_PASS_COL_SHIFT(pass);
        count = int(PNG_PASS_COLS(quint32(read.Width), pass));
    }
    switch (read.Channels) {
    case 1:
        return AddSamples<1>(read, row, y, x0, dx, count);
    case 2:
        return AddSamples<2>(read, row, y, x0, dx, count);
    case 3:
        return AddSamples<3>(read, row, y, x0, dx, count);
    default:
        return AddSamples<4>(read, row, y, x0, dx, count);
    }
}

// Where reading may stop: after the last row of the last pass that reaches
// the last row wanted (-1: no row is).
void FindStop(TPngRead& read, int height) {
    const int last = read.Scaler->LastWanted();
    if (last < 0)
        return;
    if (!read.Interlaced) {
        read.StopPass = 0;
        read.StopRow = last;
        return;
    }
    for (int pass = PNG_INTERLACE_ADAM7_PASSES - 1; pass >= 0; --pass) {
        const quint32 start = PNG_PASS_START_ROW(pass);
        if (PNG_PASS_ROWS(quint32(height), pass) == 0 || PNG_PASS_COLS(quint32(read.Width), pass) == 0 ||
            quint32(last) < start)
            continue;
        read.StopPass = pass;
        read.StopRow = int((quint32(last) - start) >> PNG_PASS_ROW_SHIFT(pass));
        return;
    }
}

// The header read: the transformations to RGBA set, and where to stop.
void OnPngInfo(png_structp png, png_infop info) {
    auto& read = *static_cast<TPngRead*>(png_get_progressive_ptr(png));
    png_set_expand(png);
    if (png_get_bit_depth(png, info) == 16)
        png_set_swap(png);
    png_read_update_info(png, info);
    read.Depth = png_get_bit_depth(png, info);
    read.Channels = png_get_channels(png, info);
    read.Width = int(png_get_image_width(png, info));
    read.Interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if ((read.Depth != 8 && read.Depth != 16) || read.Channels < 1 || read.Channels > 4 ||
        png_get_rowbytes(png, info) != size_t(read.Width) * size_t(read.Channels * read.Depth / 8))
        png_error(png, "a kind of pixel not read");
    FindStop(read, int(png_get_image_height(png, info)));
    if (read.StopPass < 0) {
        read.Done = true;
        png_error(png, "no row needed");
    }
}

// A row decoded; after the last one needed reading stops there (libpng
// would inflate whatever data follows, to its end).
void OnPngRow(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    auto& read = *static_cast<TPngRead*>(png_get_progressive_ptr(png));
    if (!row || read.Done)
        return;
    if (read.Scaler->Spent()) {
        read.Spent = true;
        png_error(png, "budget spent");
    }
    ++read.Counts->Rows;
    bool noMemory = false;
    try {
        AddPngRow(read, row, int(number), pass);
    } catch (const std::bad_alloc&) {
        noMemory = true;
    }
    if (noMemory)
        png_error(png, "out of memory");
    if (pass == read.StopPass && int(number) == read.StopRow) {
        read.Done = true;
        png_error(png, "every row needed read");
    }
}

void Hand(TPngRead& read, size_t end) {
    const size_t from = read.At;
    read.At = end;
    read.Counts->Bytes += qint64(end - from);
    png_process_data(read.Png, read.Info, const_cast<png_bytep>(read.Data + from), end - from);
}

// The bytes handed to libpng until the last row needed has come: each
// chunk whole (so that libpng need not gather it piece by piece), an
// IDAT's data in pieces, so that no more than a piece is handed beyond that
// row. False where libpng refused them (also when it stopped after that
// row).
bool HandPng(TPngRead& read) {
    if (setjmp(png_jmpbuf(read.Png)))
        return false;
    constexpr size_t Piece = 4096;
    Hand(read, std::min<size_t>(8, read.Size));
    while (read.At < read.Size && !read.Done) {
        if (read.Size - read.At < 12) {
            Hand(read, read.Size);
            break;
        }
        const quint32 length = qFromBigEndian<quint32>(read.Data + read.At);
        const size_t end = length > read.Size - read.At - 12 ? read.Size : read.At + 12 + length;
        if (std::memcmp(read.Data + read.At + 4, "IDAT", 4) != 0) {
            Hand(read, end);
            continue;
        }
        Hand(read, read.At + 8);
        while (read.At < end && !read.Done)
            Hand(read, std::min(end, read.At + Piece));
    }
    return true;
}

} // namespace

THeader PngHeader(QByteArrayView data, bool* interlaced) {
    THeader header;
    const auto* bytes = reinterpret_cast<const uchar*>(data.data());
    // The signature, then IHDR's length and type, its 13 bytes.
    if (data.size() < 33 || std::memcmp(bytes, PngSignature, 8) != 0 || qFromBigEndian<quint32>(bytes + 8) != 13 ||
        std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return header;
    const quint32 width = qFromBigEndian<quint32>(bytes + 16), height = qFromBigEndian<quint32>(bytes + 20);
    const int colour = bytes[25];
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return header;
    header.Size = QSize(int(width), int(height));
    header.Alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0;
    if (interlaced)
        *interlaced = bytes[28] == PNG_INTERLACE_ADAM7;
    // tRNS comes before the first IDAT.
    for (qsizetype at = 33; at + 8 <= data.size() && !header.Alpha;) {
        const quint32 length = qFromBigEndian<quint32>(bytes + at);
        const QByteArrayView type(data.data() + at + 4, 4);
        if (type == "IDAT" || length > quint32(data.size()))
            break;
        header.Alpha = type == "tRNS";
        at += qsizetype(length) + 12;
    }
    return header;
}

TRefusal ReadPng(QByteArrayView data, TScaler& scaler, bool* outOfMemory, TPngCounts* counts) {
    TPngCounts ignored;
    TPngRead read;
    read.Data = reinterpret_cast<const uchar*>(data.data());
    read.Size = size_t(data.size());
    read.Scaler = &scaler;
    read.Counts = counts ? counts : &ignored;
    read.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnPngError, OnPngWarning);
    if (read.Png)
        read.Info = png_create_info_struct(read.Png);
    if (!read.Png || !read.Info) {
        *outOfMemory = true;
        return TRefusal::TooComplex;
    }
    png_set_progressive_read_fn(read.Png, &read, OnPngInfo, OnPngRow, nullptr);
    HandPng(read);
    if (read.Done)
        return TRefusal::None;
    if (read.Spent)
        return TRefusal::TooComplex;
    // Refused, or the data ended before the rows needed.
    *outOfMemory = read.OutOfMemory;
    return read.OutOfMemory ? TRefusal::TooComplex : TRefusal::Damaged;
}

} // namespace Metafile::Raster
