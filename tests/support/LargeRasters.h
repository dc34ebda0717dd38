#pragma once
// Raster pictures of any size made a row at a time, beside LargePng's RGB
// PNG: a palette PNG, a baseline JPEG (libjpeg), a BMP of 24 bits. Made as
// an image first, one of 10000 x 10000 would take 400 MB of the test's own
// memory. Link PkgConfig::LIBJPEG and PkgConfig::ZLIB.

#include <QByteArray>
#include <QColor>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>
#include <zlib.h>

namespace LargeRasters {

// A PNG of palette colours (one byte a pixel, a table of one colour), the
// kind Qt's reader decodes whole at any size asked.
inline QByteArray PalettePng(int width, int height, QColor colour) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const char* type, const QByteArray& data) {
        char field[4];
        qToBigEndian<quint32>(quint32(data.size()), field);
        png.append(field, 4);
        const QByteArray body = QByteArray(type, 4) + data;
        png += body;
        qToBigEndian<quint32>(
            quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
            field);
        png.append(field, 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8; // bits a sample
    header[9] = 3; // palette
    chunk("IHDR", header);
    const char entry[] = {char(colour.red()), char(colour.green()), char(colour.blue())};
    chunk("PLTE", QByteArray(entry, sizeof entry));
    const QByteArray row(1 + qsizetype(width), '\0'); // no filter, colour 0
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    QByteArray packed;
    char out[1 << 16];
    for (int y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            packed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    chunk("IDAT", packed);
    chunk("IEND", QByteArray());
    return png;
}

// A baseline JPEG of one colour.
inline QByteArray Jpeg(int width, int height, QColor colour) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[3 * size_t(x)] = static_cast<unsigned char>(colour.red());
        row[3 * size_t(x) + 1] = static_cast<unsigned char>(colour.green());
        row[3 * size_t(x) + 2] = static_cast<unsigned char>(colour.blue());
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    const QByteArray jpeg(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return jpeg;
}

// A BMP of 24 bits of one colour, its rows from the bottom up.
inline QByteArray Bmp(int width, int height, QColor colour) {
    const qsizetype rowBytes = (qsizetype(width) * 3 + 3) / 4 * 4;
    const qint64 pixels = rowBytes * height;
    QByteArray bmp;
    bmp.reserve(54 + pixels);
    const auto put = [&bmp](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.append(char((value >> (8 * i)) & 0xff));
    };
    bmp.append("BM", 2);
    put(quint32(54 + pixels), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4); // the info header
    put(quint32(width), 4);
    put(quint32(height), 4);
    put(1, 2);  // planes
    put(24, 2); // bits a pixel
    put(0, 4);  // not compressed
    put(quint32(pixels), 4);
    put(2835, 4); // 72 dpi
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    QByteArray row(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
        row[3 * x] = char(colour.blue());
        row[3 * x + 1] = char(colour.green());
        row[3 * x + 2] = char(colour.red());
    }
    for (int y = 0; y < height; ++y)
        bmp += row;
    return bmp;
}

} // namespace LargeRasters
