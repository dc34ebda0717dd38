#pragma once
// Pictures that take their time, for the tests of what waits for them: a
// test program beside the tests' picture helper (tests/picture_helper,
// orvanto_test_helper_beside) draws a picture whose bytes end in
// "ORVANTO-HELPER-TEST:slow N" in N ms, and never one ending in "...:hang"
// (its helper is ended when the picture is given up). The GUI thread asking
// without waiting leaves every picture it asks for on its way (Pending), as
// a view leaves a picture still being drawn.

#include "platform/metafile/PictureHelper.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace SlowPictures {

// The picture with the mark: "slow 300", "hang".
inline QByteArray Marked(const QByteArray& picture, const char* what) {
    return picture + "\nORVANTO-HELPER-TEST:" + what + "\n";
}

// A GIF of one colour (Qt reads GIFs but does not write them): its pixels
// as codes of three bits, the code table cleared after every two so that
// the codes never widen.
inline QByteArray Gif(int width, int height, QColor colour) {
    QByteArray out("GIF89a");
    const auto put16 = [&out](int value) {
        out.append(char(value & 0xff));
        out.append(char((value >> 8) & 0xff));
    };
    put16(width);
    put16(height);
    out.append(char(0x80)); // a table of two colours, no more
    out.append(char(0));
    out.append(char(0));
    for (const QColor& entry : {colour, QColor(Qt::black)}) {
        out.append(char(entry.red()));
        out.append(char(entry.green()));
        out.append(char(entry.blue()));
    }
    out.append(',');
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    out.append(char(0));
    out.append(char(2)); // codes of 2 + 1 bits: 4 clears, 5 ends
    QByteArray codes;
    int bits = 0, held = 0;
    const auto code = [&](int value) {
        held |= value << bits;
        bits += 3;
        while (bits >= 8) {
            codes.append(char(held & 0xff));
            held >>= 8;
            bits -= 8;
        }
    };
    for (qint64 left = qint64(width) * height; left > 0; left -= 2) {
        code(4);
        code(0);
        if (left > 1)
            code(0);
    }
    code(5);
    if (bits > 0)
        codes.append(char(held & 0xff));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(';');
    return out;
}

// A picture of one colour in the format ("PNG", "GIF", "BMP").
inline QByteArray Raster(int width, int height, QColor colour, const char* format) {
    if (QByteArray(format) == "GIF")
        return Gif(width, height, colour);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The picture helper's limits for the length of a scope.
class TScopedLimits {
public:
    explicit TScopedLimits(const PictureHelper::TLimits& limits) : FBefore(PictureHelper::SetLimits(limits)) {}
    ~TScopedLimits() { PictureHelper::SetLimits(FBefore); }
    TScopedLimits(const TScopedLimits&) = delete;
    TScopedLimits& operator=(const TScopedLimits&) = delete;

private:
    PictureHelper::TLimits FBefore;
};

// For its life the GUI thread asks without waiting (the tests' main thread
// otherwise waits fully): a picture it loads is still being drawn when it
// is written.
class TStillBeingDrawn {
public:
    TStillBeingDrawn() = default;
    TStillBeingDrawn(const TStillBeingDrawn&) = delete;
    TStillBeingDrawn& operator=(const TStillBeingDrawn&) = delete;

private:
    PictureHelper::TWithoutWaiting FWithout;
};

} // namespace SlowPictures
