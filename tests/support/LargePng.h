#pragma once
// A PNG of one colour of any size, written a row at a time: a picture of
// 10000 x 10000 made as an image first would take 400 MB of the test's own
// memory.

#include <QByteArray>
#include <QColor>
#include <QtEndian>
#include <zlib.h>

namespace LargePng {

inline QByteArray Make(int width, int height, QColor colour) {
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
    header[9] = 2; // RGB
    chunk("IHDR", header);
    QByteArray row(1 + 3 * qsizetype(width), '\0'); // no filter, then the pixels
    for (int x = 0; x < width; ++x) {
        row[1 + 3 * x] = char(colour.red());
        row[2 + 3 * x] = char(colour.green());
        row[3 + 3 * x] = char(colour.blue());
    }
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    QByteArray packed;
    char out[1 << 16];
    for (int y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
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

} // namespace LargePng
