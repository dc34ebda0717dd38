#pragma once
// Raster pictures of every kind the picture helper reads, of any size,
// written a row at a time (a picture of 10000 x 10000 made as an image first
// would take 400 MB of the test's own memory): PNG of every colour type,
// depth and interlace (libpng), GIF (its LZW written here), BMP, ICO and
// baseline or progressive JPEG (libjpeg). Their pixels follow a pattern of
// their position, smooth enough that scaling compares closely; and a PNG
// written by hand, its data going on beyond its rows.

#include <QByteArray>
#include <QRect>
#include <QtEndian>
#include <QColor>

#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace LargePictures {

// A colour of the pattern at (x, y) of a picture w x h: red across, green
// down, blue and alpha between.
inline QRgb Pattern(int x, int y, int w, int h) {
    const int r = int(qint64(x) * 255 / std::max(w - 1, 1)), g = int(qint64(y) * 255 / std::max(h - 1, 1));
    return qRgba(r, g, (r + 2 * g) / 3, 255 - (r + g) / 4);
}

// The pattern's rows of a picture, each made at once; rows of one green
// (some 40 of a picture 10000 high) the same row, made once.
class TPatternRows {
public:
    TPatternRows(int w, int h) : FHeight(h), FReds(size_t(w)), FRow(size_t(w)) {
        for (int x = 0; x < w; ++x)
            FReds[size_t(x)] = int(qint64(x) * 255 / std::max(w - 1, 1));
    }
    const QRgb* Row(int y) {
        const int g = int(qint64(y) * 255 / std::max(FHeight - 1, 1));
        if (g != FGreen) {
            FGreen = g;
            for (size_t x = 0; x < FRow.size(); ++x) {
                const int r = FReds[x];
                FRow[x] = qRgba(r, g, (r + 2 * g) / 3, 255 - (r + g) / 4);
            }
        }
        return FRow.data();
    }
    // The green of the row last asked for: rows of one green are alike.
    int Green() const { return FGreen; }

private:
    int FHeight;
    int FGreen = -1;
    std::vector<int> FReds;
    std::vector<QRgb> FRow;
};

struct TPng {
    int ColourType = PNG_COLOR_TYPE_RGB; // PNG_COLOR_TYPE_*
    int Depth = 8;
    bool Interlaced = false;
    bool Transparency = false; // a tRNS chunk (grey, RGB, palette)
};

inline QByteArray Png(int w, int h, const TPng& kind) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(length));
        },
        nullptr);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), kind.Depth, kind.ColourType,
                 kind.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int levels = 1 << std::min(kind.Depth, 8);
    if (kind.ColourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(static_cast<size_t>(levels));
        std::vector<png_byte> alpha(static_cast<size_t>(levels));
        for (int i = 0; i < levels; ++i) {
            const int v = i * 255 / (levels - 1);
            palette[size_t(i)] = {png_byte(v), png_byte(255 - v), png_byte((v * 3) & 255)};
            alpha[size_t(i)] = png_byte(255 - v / 2);
        }
        png_set_PLTE(png, info, palette.data(), levels);
        if (kind.Transparency)
            png_set_tRNS(png, info, alpha.data(), levels, nullptr);
    } else if (kind.Transparency) {
        // Grey: the brightest level transparent; RGB: black.
        png_color_16 colour{};
        colour.gray = png_uint_16(kind.Depth == 16 ? 65535 : levels - 1);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    if (kind.Depth == 16)
        png_set_swap(png);
    const int channels = png_get_channels(png, info);
    const int passes = kind.Interlaced ? png_set_interlace_handling(png) : 1;
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    TPatternRows pattern(w, h);
    int made = -1; // the green of the row's samples
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            const QRgb* colours = pattern.Row(y);
            // A row of another pass is passed over by libpng.
            if ((kind.Interlaced && !PNG_ROW_IN_INTERLACE_PASS(y, pass)) || pattern.Green() == made) {
                png_write_row(png, row.data());
                continue;
            }
            made = pattern.Green();
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < w; ++x) {
                const QRgb c = colours[x];
                const int grey = qGray(c);
                int samples[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
                if (kind.ColourType == PNG_COLOR_TYPE_GRAY || kind.ColourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
                    samples[0] = grey;
                    samples[1] = qAlpha(c);
                }
                if (kind.ColourType == PNG_COLOR_TYPE_PALETTE)
                    samples[0] = grey;
                for (int s = 0; s < channels; ++s) {
                    const int v = samples[s];
                    if (kind.Depth == 16) {
                        // The low byte varies too.
                        const int wide = v * 257 + ((x * 7) & 0xFF) - 128;
                        reinterpret_cast<quint16*>(row.data())[size_t(x) * channels + s] =
                            quint16(std::clamp(wide, 0, 65535));
                    } else if (kind.Depth == 8) {
                        row[size_t(x) * channels + s] = png_byte(v);
                    } else {
                        const int level = v * (levels - 1) / 255;
                        const size_t bit = size_t(x) * kind.Depth;
                        row[bit / 8] |= png_byte(level << (8 - kind.Depth - int(bit % 8)));
                    }
                }
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline void Put16(QByteArray& out, int value) {
    char bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(bytes, 2);
}
inline void Put32(QByteArray& out, qint64 value) {
    char bytes[4];
    qToLittleEndian<quint32>(quint32(value), bytes);
    out.append(bytes, 4);
}

struct TGif {
    bool Interlaced = false;
    int Transparent = -1; // the index that is transparent, -1 for none
    QRect Frame;          // on the screen; empty: all of it
};

// A GIF of a 256-colour palette (index: the pattern's grey), its LZW
// written as plain 9-bit codes (a clear code before the table grows to 10).
inline QByteArray Gif(int w, int h, const TGif& kind) {
    QByteArray out("GIF89a");
    Put16(out, w);
    Put16(out, h);
    out.append(char(0xF7)); // a global table of 256
    out.append(char(3));    // the background's index
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        out.append(char(i));
        out.append(char(255 - i));
        out.append(char((i * 3) & 255));
    }
    if (kind.Transparent >= 0)
        out.append(QByteArray::fromHex("21f904010000") + char(kind.Transparent) + '\0');
    const QRect frame = kind.Frame.isEmpty() ? QRect(0, 0, w, h) : kind.Frame;
    out.append(',');
    Put16(out, frame.x());
    Put16(out, frame.y());
    Put16(out, frame.width());
    Put16(out, frame.height());
    out.append(char(kind.Interlaced ? 0x40 : 0));
    out.append(char(8));
    QByteArray block;
    quint32 bits = 0;
    int held = 0, sinceClear = 0;
    const auto code = [&](int value) {
        bits |= quint32(value) << held;
        held += 9;
        while (held >= 8) {
            block.append(char(bits & 0xFF));
            bits >>= 8;
            held -= 8;
            if (block.size() == 255) {
                out.append(char(255));
                out += block;
                block.clear();
            }
        }
    };
    std::vector<int> rows;
    if (kind.Interlaced) {
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int r = starts[pass]; r < frame.height(); r += steps[pass])
                rows.push_back(r);
    } else {
        for (int r = 0; r < frame.height(); ++r)
            rows.push_back(r);
    }
    code(256);
    TPatternRows pattern(w, h);
    for (int r : rows) {
        const QRgb* colours = pattern.Row(frame.y() + r);
        for (int x = 0; x < frame.width(); ++x) {
            if (sinceClear == 250) {
                code(256);
                sinceClear = 0;
            }
            code(frame.x() + x < w ? qGray(colours[frame.x() + x]) : 0);
            ++sinceClear;
        }
    }
    code(257);
    if (held > 0)
        block.append(char(bits & 0xFF));
    if (!block.isEmpty()) {
        out.append(char(block.size()));
        out += block;
    }
    out.append('\0');
    out.append(';');
    return out;
}

// A BITMAPINFOHEADER and colour table (a grey ramp for 8 bits or fewer),
// then rows made by row(y of the bits, bytes of the row).
struct TBmp {
    int Bits = 24; // 1, 4, 8, 16, 24, 32
    bool TopDown = false;
    bool Rle8 = false; // 8 bits, each row in runs of its pixels
    bool AlphaFields = false; // 32 bits, a V5 header's bit fields with alpha
};

inline QByteArray DibRows(int w, int h, const TBmp& kind, int storedHeight, const QByteArray& after = {}) {
    QByteArray info;
    const int colours = kind.Bits <= 8 ? 1 << kind.Bits : 0;
    Put32(info, kind.AlphaFields ? 124 : 40);
    Put32(info, w);
    Put32(info, kind.TopDown ? -storedHeight : storedHeight);
    Put16(info, 1);
    Put16(info, kind.Bits);
    Put32(info, kind.Rle8 ? 1 : kind.AlphaFields ? 3 : 0);
    Put32(info, 0);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, colours);
    Put32(info, 0);
    if (kind.AlphaFields) { // a V5 header: the masks of red, green, blue and alpha, then nothing
        for (qint64 mask : {qint64(0x00FF0000), qint64(0x0000FF00), qint64(0x000000FF), qint64(0xFF000000)})
            Put32(info, mask);
        info.append(QByteArray(124 - 56, '\0'));
    }
    for (int i = 0; i < colours; ++i) {
        const int v = i * 255 / (colours - 1);
        Put32(info, qint64(v) << 16 | qint64(255 - v) << 8 | ((v * 3) & 255));
    }
    const int stride = (w * kind.Bits + 31) / 32 * 4;
    QByteArray bits;
    bits.reserve(kind.Rle8 ? 0 : qsizetype(stride) * h);
    TPatternRows pattern(w, h);
    QByteArray stored; // the row as the bits hold it
    int made = -1;
    for (int at = 0; at < h; ++at) {
        const QRgb* pixels = pattern.Row(kind.TopDown ? at : h - 1 - at);
        if (pattern.Green() != made) {
            made = pattern.Green();
            QByteArray row(stride, '\0');
            for (int x = 0; x < w; ++x) {
                const QRgb c = pixels[x];
                const int level = qGray(c) * (std::max(colours, 2) - 1) / 255;
                switch (kind.Bits) {
                case 1:
                case 4:
                case 8:
                    row[x * kind.Bits / 8] = char(row[x * kind.Bits / 8] | level << (8 - kind.Bits - x * kind.Bits % 8));
                    break;
                case 16: // 5 bits each
                    qToLittleEndian<quint16>(quint16((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3),
                                             row.data() + 2 * x);
                    break;
                case 24:
                    row[3 * x] = char(qBlue(c));
                    row[3 * x + 1] = char(qGreen(c));
                    row[3 * x + 2] = char(qRed(c));
                    break;
                case 32:
                    qToLittleEndian<quint32>(c, row.data() + 4 * x);
                    break;
                }
            }
            stored = row;
            if (kind.Rle8) {
                stored.clear();
                for (int x = 0; x < w;) {
                    int run = 1;
                    while (x + run < w && run < 255 && row[x + run] == row[x])
                        ++run;
                    stored.append(char(run));
                    stored.append(row[x]);
                    x += run;
                }
                stored.append(QByteArray("\0\0", 2));
            }
        }
        bits += stored;
    }
    if (kind.Rle8)
        bits.append(QByteArray("\0\1", 2));
    return info + bits + after;
}

inline QByteArray Bmp(int w, int h, const TBmp& kind) {
    const QByteArray dib = DibRows(w, h, kind, h);
    QByteArray out("BM");
    Put32(out, 14 + dib.size());
    Put32(out, 0);
    Put32(out, 14 + (kind.AlphaFields ? 124 : 40) + (kind.Bits <= 8 ? 4 << kind.Bits : 0));
    return out + dib;
}

// An icon of one picture: a PNG's bytes, or a bitmap with its mask (a
// diagonal band set).
inline QByteArray Ico(int w, int h, const QByteArray& png, const TBmp& kind = {}) {
    QByteArray entry = png;
    if (entry.isEmpty()) {
        const int stride = (w + 31) / 32 * 4;
        QByteArray mask;
        for (int stored = 0; stored < h; ++stored) {
            QByteArray row(stride, '\0');
            for (int x = 0; x < w; ++x)
                if (std::abs(x - (h - 1 - stored)) < 2)
                    row[x / 8] = char(row[x / 8] | 0x80 >> (x % 8));
            mask += row;
        }
        entry = DibRows(w, h, kind, 2 * h, mask);
    }
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out.append(char(w < 256 ? w : 0));
    out.append(char(h < 256 ? h : 0));
    out.append(char(0));
    out.append(char(0));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, entry.size());
    Put32(out, 22);
    return out + entry;
}

inline QByteArray Jpeg(int w, int h, bool progressive, bool grey = false) {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(w) * 3);
    TPatternRows pattern(w, h);
    while (c.next_scanline < c.image_height) {
        const QRgb* colours = pattern.Row(int(c.next_scanline));
        for (int x = 0; x < w; ++x) {
            const QRgb p = colours[x];
            if (grey) {
                row[size_t(x)] = JSAMPLE(qGray(p));
            } else {
                row[3 * size_t(x)] = JSAMPLE(qRed(p));
                row[3 * size_t(x) + 1] = JSAMPLE(qGreen(p));
                row[3 * size_t(x) + 2] = JSAMPLE(qBlue(p));
            }
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&c, &line, 1);
    }
    jpeg_finish_compress(&c);
    const QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// A PNG of RGB, each pixel (4x, 4y, 2(x + y)), its rows (its passes' where
// interlaced) unfiltered in one zlib stream that goes on with `surplus`
// zero bytes beyond its last row, cut in IDAT chunks of `chunk` bytes.
inline QByteArray RowsPng(int w, int h, bool interlaced, qint64 surplus = 0, qsizetype chunk = 1 << 30) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto add = [&png](const char* type, const QByteArray& data) {
        char field[4];
        qToBigEndian<quint32>(quint32(data.size()), field);
        png.append(field, 4);
        const QByteArray body = QByteArray(type, 4) + data;
        png += body;
        qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                              field);
        png.append(field, 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(w), header.data());
    qToBigEndian<quint32>(quint32(h), header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    header[12] = interlaced ? 1 : 0;
    add("IHDR", header);
    QByteArray rows;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const int y0 = interlaced ? int(PNG_PASS_START_ROW(pass)) : 0, dy = interlaced ? 1 << PNG_PASS_ROW_SHIFT(pass) : 1;
        const int x0 = interlaced ? int(PNG_PASS_START_COL(pass)) : 0, dx = interlaced ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
        if (x0 >= w)
            continue;
        for (int y = y0; y < h; y += dy) {
            rows += '\0';
            for (int x = x0; x < w; x += dx) {
                rows += char(4 * x);
                rows += char(4 * y);
                rows += char(2 * (x + y));
            }
        }
    }
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    QByteArray packed;
    const QByteArray zeros(1 << 20, '\0');
    char out[1 << 16];
    const auto pack = [&](const QByteArray& in, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        stream.avail_in = uInt(in.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            packed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0 || stream.avail_in > 0);
    };
    pack(rows, Z_SYNC_FLUSH);
    for (qint64 left = surplus; left > 0; left -= zeros.size())
        pack(zeros.left(qsizetype(std::min<qint64>(left, zeros.size()))), Z_NO_FLUSH);
    pack(QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    for (qsizetype at = 0; at < packed.size(); at += chunk)
        add("IDAT", packed.mid(at, chunk));
    add("IEND", QByteArray());
    return png;
}

} // namespace LargePictures
