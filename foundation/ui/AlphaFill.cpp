/*
 * Mixes a colour or a picture with the pixels a painter has already put down. Both painting
 * functions first ask PixelsUnder for a copy of those pixels; with one they blend in device pixels
 * through AlphaBlendConstant and draw the result back over the rectangle, and without one they
 * fall back on the painter's opacity. The weights run opposite ways: AlphaFillRect gives alpha to
 * the pixels beneath, AlphaBlendPicture gives it to the new picture.
 */
#include "foundation/ui/AlphaFill.h"

#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/SystemColors.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <algorithm>
#include <optional>

namespace {

// Target 100, source 200, alpha 64 and bias 0 give (12800 + 19200) / 256 = 125. With alpha in
// 0..256 only the bias can push the sum out of 0..255.
int BlendChannel(int target, int source, int alpha, int bias) {
    return std::clamp((alpha * source + (256 - alpha) * target) / 256 + bias, 0, 255);
}

// What the canvas has drawn under the rectangle, in device pixels, when the
// raster engine paints on an image or a pixmap (a widget's backing store, a
// grab, an offscreen picture) and the painter neither rotates nor shears.
std::optional<QImage> PixelsUnder(QPainter& canvas, const QRect& rect, QRect& deviceRect) {
    QPaintEngine* engine = canvas.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || engine->type() != QPaintEngine::Raster)
        return std::nullopt;
    const QTransform transform = canvas.deviceTransform();
    if (transform.type() > QTransform::TxScale)
        return std::nullopt;
    // Rounds outward to whole device pixels: a 5 x 5 rectangle at the origin under a scale of 1.5
    // becomes 8 x 8.
    deviceRect = transform.mapRect(QRectF(rect)).toAlignedRect();
    switch (device->devType()) {
    case QInternal::Image:
        return static_cast<const QImage*>(device)->copy(deviceRect).convertToFormat(QImage::Format_ARGB32);
    case QInternal::Pixmap: // shares the raster engine's buffer
        return static_cast<const QPixmap*>(device)->toImage().copy(deviceRect).convertToFormat(QImage::Format_ARGB32);
    default:
        return std::nullopt;
    }
}

} // namespace

void AlphaBlendConstant(QImage& target, const QImage& source, int alpha, int bias) {
    alpha = std::clamp(alpha, 0, 256);
    // The loops read each scan line as 32-bit QRgb words, so both images need this format first.
    if (target.format() != QImage::Format_ARGB32)
        target.convertTo(QImage::Format_ARGB32);
    const QImage from = source.convertToFormat(QImage::Format_ARGB32);
    const int width = std::min(target.width(), from.width());
    const int height = std::min(target.height(), from.height());
    for (int y = 0; y < height; ++y) {
        auto* t = reinterpret_cast<QRgb*>(target.scanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(from.constScanLine(y));
        // qRgb sets the alpha to 255, so the alpha of either input pixel is dropped.
        for (int x = 0; x < width; ++x)
            t[x] = qRgb(BlendChannel(qRed(t[x]), qRed(s[x]), alpha, bias),
                        BlendChannel(qGreen(t[x]), qGreen(s[x]), alpha, bias),
                        BlendChannel(qBlue(t[x]), qBlue(s[x]), alpha, bias));
    }
}

void AlphaFillRect(QPainter& canvas, const QRect& rect, TColor color) {
    const QColor fill = ToQColor(color);
    if (!fill.isValid() || rect.isEmpty())
        return;
    // Over a channel of 100, white (lightness 240) gives (240 x 100 + 16 x 255) / 256 = 109.
    const int alpha = GlobalUtils::ColorLuminance(FromQColor(fill));
    QRect deviceRect;
    const std::optional<QImage> beneath = PixelsUnder(canvas, rect, deviceRect);
    if (!beneath) {
        // A device that cannot be read back (a printer, a picture): the
        // painter's own opacity gives nearly the same mix.
        canvas.save();
        // Opacity weighs the fill, so it takes the share that alpha leaves.
        canvas.setOpacity((256 - alpha) / 256.0);
        canvas.fillRect(rect, fill);
        canvas.restore();
        return;
    }
    QImage mark(deviceRect.size(), QImage::Format_ARGB32);
    mark.fill(fill);
    AlphaBlendConstant(mark, *beneath, alpha, 0);
    canvas.drawImage(QRectF(rect), mark, QRectF(mark.rect()));
}

void AlphaBlendPicture(QPainter& canvas, const QRect& rect, const QImage& picture, int alpha) {
    if (rect.isEmpty() || picture.isNull())
        return;
    QRect deviceRect;
    std::optional<QImage> beneath = PixelsUnder(canvas, rect, deviceRect);
    if (!beneath) {
        canvas.save();
        canvas.setOpacity(std::clamp(alpha, 0, 256) / 256.0);
        canvas.drawImage(QRectF(rect), picture, QRectF(picture.rect()));
        canvas.restore();
        return;
    }
    QImage over = *beneath;
    {
        // The inner scope ends the painter before the image is read. Painting detaches this copy,
        // so beneath keeps the unpainted pixels the blend needs as its target.
        QPainter painter(&over);
        painter.drawImage(QRectF(over.rect()), picture, QRectF(picture.rect()));
    }
    AlphaBlendConstant(*beneath, over, alpha, 0);
    canvas.drawImage(QRectF(rect), *beneath, QRectF(beneath->rect()));
}
