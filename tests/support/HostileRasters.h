#pragma once
// Raster pictures of a few bytes that claim a great deal of work: a GIF
// whose frame, all of one colour, is coded as LZW's longest strings (some
// 2,600 pixels a byte once its table is full), on a screen as small or as
// large as asked; and a progressive JPEG whose header claims a large
// picture and whose last scan is repeated (each scan a pass over every
// block of its components, whatever its bytes say).

#include "tests/support/LargePictures.h"

#include <QByteArray>
#include <QRect>
#include <QSize>

namespace HostileRasters {

// A GIF of a screen and one frame on it (its colour index 1: green; the
// screen's background index 0: red), its LZW codes of 8-bit pixels the
// longest strings the table holds, written as the reader reads them.
inline QByteArray GifOfLongStrings(QSize screen, QRect frame, bool interlaced = false) {
    namespace LP = LargePictures;
    QByteArray out("GIF89a");
    LP::Put16(out, screen.width());
    LP::Put16(out, screen.height());
    out.append(char(0xF7)); // a global table of 256
    out.append(char(0));    // the background's index
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        out.append(char(i == 0 ? 255 : 0));
        out.append(char(i == 1 ? 255 : 0));
        out.append(char(i > 1 ? i : 0));
    }
    out.append(',');
    LP::Put16(out, frame.x());
    LP::Put16(out, frame.y());
    LP::Put16(out, frame.width());
    LP::Put16(out, frame.height());
    out.append(char(interlaced ? 0x40 : 0));
    const int codeSize = 8;
    out.append(char(codeSize));
    QByteArray data;
    quint32 bits = 0;
    int held = 0;
    int width = codeSize + 1;
    const auto put = [&](int code) {
        bits |= quint32(code) << held;
        for (held += width; held >= 8; held -= 8, bits >>= 8)
            data.append(char(bits & 0xFF));
    };
    // The reader's table as it grows: after a first code each code makes an
    // entry (the code being made names the string before it and its first
    // pixel: one pixel longer), the width growing with it.
    const qint64 pixels = qint64(frame.width()) * frame.height();
    int next = (1 << codeSize) + 2;
    put(1 << codeSize); // clear
    put(1);
    qint64 done = 1;
    qint64 longest = 1; // the longest entry's pixels
    while (done < pixels) {
        if (next < 4096) {
            put(next);
            done += longest + 1;
            longest += 1;
            ++next;
            if (next == (1 << width) && width < 12)
                ++width;
        } else {
            put(4095);
            done += longest;
        }
    }
    put((1 << codeSize) + 1); // end
    if (held > 0)
        data.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(';');
    return out;
}

// A progressive grey JPEG of 16 x 16 whose header claims `claimed`, its
// last scan repeated so that it has `scans` in all.
inline QByteArray JpegOfScans(QSize claimed, int scans) {
    const QByteArray jpeg = LargePictures::Jpeg(16, 16, true, true);
    QByteArray out = jpeg.left(jpeg.size() - 2);
    const qsizetype frame = out.indexOf("\xff\xc2");
    // Its length, precision, then the height and width.
    out[frame + 5] = char(claimed.height() >> 8);
    out[frame + 6] = char(claimed.height() & 0xFF);
    out[frame + 7] = char(claimed.width() >> 8);
    out[frame + 8] = char(claimed.width() & 0xFF);
    const qsizetype lastScan = jpeg.lastIndexOf("\xff\xda");
    const QByteArray last = jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);
    for (qsizetype i = out.count("\xff\xda"); i < scans; ++i)
        out += last;
    return out + "\xff\xd9";
}

} // namespace HostileRasters
