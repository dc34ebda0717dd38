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

// A picture of one colour in the format ("PNG", "GIF", "BMP").
inline QByteArray Raster(int width, int height, QColor colour, const char* format) {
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
