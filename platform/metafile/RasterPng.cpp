// PNG read a row at a time with libpng: every colour type and depth made
// grey or RGB, with or without alpha, of 8 or 16 bits (a palette and grey
// of fewer bits expanded, tRNS as alpha), an
// interlaced picture's passes handed on as the parts of rows they are.
// Gamma and colour profiles leave the pixels as they stand, as Qt's reader
// leaves them (it only names the picture's colour space). libpng reports
// an error by longjmp: every call that may is made from a function of its
// own that holds nothing with a destructor.

#include "platform/metafile/RasterRead_p.h"
#include "platform/metafile/RasterScale_p.h"

#include <QtEndian>

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <type_traits>
#include <vector>

namespace Metafile::Raster {

namespace {

constexpr uchar PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct TPngRead {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    const uchar* Data = nullptr;
    size_t Size = 0;
    size_t At = 0;
    bool OutOfMemory = false;

    ~TPngRead() { png_destroy_read_struct(&Png, &Info, nullptr); }
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* read = static_cast<TPngRead*>(png_get_error_ptr(png));
    if (read && std::strstr(message, "memory"))
        read->OutOfMemory = true;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void PngFromBytes(png_structp png, png_bytep into, size_t length) {
    auto* read = static_cast<TPngRead*>(png_get_io_ptr(png));
    if (length > read->Size - read->At)
        png_error(png, "Read Error");
    std::memcpy(into, read->Data + read->At, length);
    read->At += length;
}

// The header read and the transformations to RGBA set: false when libpng
// refused it.
bool StartPng(TPngRead& read, int* depth, int* channels, int* interlace) {
    if (setjmp(png_jmpbuf(read.Png)))
        return false;
    png_set_read_fn(read.Png, &read, PngFromBytes);
    png_read_info(read.Png, read.Info);
    png_set_expand(read.Png);
    if (png_get_bit_depth(read.Png, read.Info) == 16)
        png_set_swap(read.Png);
    png_read_update_info(read.Png, read.Info);
    *depth = png_get_bit_depth(read.Png, read.Info);
    *channels = png_get_channels(read.Png, read.Info);
    *interlace = png_get_interlace_type(read.Png, read.Info);
    return (*depth == 8 || *depth == 16) && *channels >= 1 && *channels <= 4 &&
           png_get_rowbytes(read.Png, read.Info) ==
               size_t(png_get_image_width(read.Png, read.Info)) * size_t(*channels * *depth / 8);
}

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

bool ReadPngRow(TPngRead& read, png_bytep row) {
    if (setjmp(png_jmpbuf(read.Png)))
        return false;
    png_read_row(read.Png, row, nullptr);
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

TRefusal ReadPng(QByteArrayView data, TScaler& scaler, bool* outOfMemory) {
    TPngRead read;
    read.Data = reinterpret_cast<const uchar*>(data.data());
    read.Size = size_t(data.size());
    read.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnPngError, OnPngWarning);
    if (read.Png)
        read.Info = png_create_info_struct(read.Png);
    if (!read.Png || !read.Info) {
        *outOfMemory = true;
        return TRefusal::TooComplex;
    }
    int depth = 8, channels = 4, interlace = PNG_INTERLACE_NONE;
    const auto stopped = [&read, outOfMemory] {
        *outOfMemory = read.OutOfMemory;
        return read.OutOfMemory ? TRefusal::TooComplex : TRefusal::Damaged;
    };
    if (!StartPng(read, &depth, &channels, &interlace))
        return stopped();
    const int width = int(png_get_image_width(read.Png, read.Info));
    const int height = int(png_get_image_height(read.Png, read.Info));
    std::vector<png_byte> row(png_get_rowbytes(read.Png, read.Info));
    // Each kind of pixel its own loop.
    const auto added = [&](int y, int x0, int dx, int count, auto samples) {
        if (depth == 16) {
            const auto* at = reinterpret_cast<const quint16*>(row.data());
            scaler.Add(y, x0, dx, count,
                       [at, samples](int i) { return Sampled(at + samples * i, samples, 1.0f / 257.0f); });
        } else {
            const png_byte* at = row.data();
            scaler.Add(y, x0, dx, count, [at, samples](int i) { return Sampled(at + samples * i, samples, 1.0f); });
        }
    };
    const auto add = [&](int y, int x0, int dx, int count) {
        switch (channels) {
        case 1:
            return added(y, x0, dx, count, std::integral_constant<int, 1>());
        case 2:
            return added(y, x0, dx, count, std::integral_constant<int, 2>());
        case 3:
            return added(y, x0, dx, count, std::integral_constant<int, 3>());
        default:
            return added(y, x0, dx, count, std::integral_constant<int, 4>());
        }
    };
    if (interlace == PNG_INTERLACE_NONE) {
        for (int y = 0; y < height; ++y) {
            if (scaler.Spent())
                return TRefusal::TooComplex;
            if (!ReadPngRow(read, row.data()))
                return stopped();
            add(y, 0, 1, width);
        }
        return TRefusal::None;
    }
    // Adam7: each pass a picture of its own, its pixels spread over the
    // whole.
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        const int rows = int(PNG_PASS_ROWS(quint32(height), pass)), columns = int(PNG_PASS_COLS(quint32(width), pass));
        if (rows == 0 || columns == 0)
            continue;
        for (int r = 0; r < rows; ++r) {
            if (scaler.Spent())
                return TRefusal::TooComplex;
            if (!ReadPngRow(read, row.data()))
                return stopped();
            add(int(PNG_PASS_START_ROW(pass) + quint32(r) * (1u << PNG_PASS_ROW_SHIFT(pass))),
                int(PNG_PASS_START_COL(pass)), 1 << PNG_PASS_COL_SHIFT(pass), columns);
        }
    }
    return TRefusal::None;
}

} // namespace Metafile::Raster
