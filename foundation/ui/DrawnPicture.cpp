/*
 * Paints a caller's drawing onto a transparent image, and builds an icon from two such images of
 * the same drawing.
 */
#include "foundation/ui/DrawnPicture.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace DrawnPicture {

QImage Image(const QSize& size, const TDraw& draw, double scale) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    draw(painter);
    return image;
}

QIcon Icon(const TDraw& draw) {
    QIcon icon;
    // The scale is 1 for 16 pixels and 2 for 32, so one drawing fills both.
    for (const int size : {16, 32})
        icon.addPixmap(QPixmap::fromImage(Image(QSize(size, size), draw, size / 16.0)));
    return icon;
}

} // namespace DrawnPicture
