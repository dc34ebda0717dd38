#pragma once
// A picture's bytes of a large size for the benchmarks of what writing,
// copying and printing hold: a PNG's signature and header (6000 x 4000,
// 16-bit RGBA), then filler that does not compress, as a picture's data
// does not (nothing decodes it: a 16-bit picture that size is refused).

#include <QByteArray>
#include <QtEndian>

namespace LargePng {

constexpr qsizetype PictureBytes = 64 * 1024 * 1024;

inline QByteArray Bytes() {
    QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    char size[8];
    qToBigEndian<quint32>(6000, size);
    qToBigEndian<quint32>(4000, size + 4);
    png.append(size, 8);
    png.append("\x10\x06\0\0\0\0\0\0\0", 9);
    const qsizetype header = png.size();
    png.resize(PictureBytes);
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (qsizetype i = header; i < png.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        png[i] = char(state);
    }
    return png;
}

} // namespace LargePng
