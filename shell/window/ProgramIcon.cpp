/*
 * Draws the program's icon from vector shapes on a 64 x 64 grid, once for each size, so that small
 * sizes are drawn for themselves and not shrunk from a large picture. The shapes are painted from
 * back to front: tile, pages, text lines, ribbon.
 */
#include "shell/window/ProgramIcon.h"

#include "foundation/ui/DrawnPicture.h"

#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// One page of the open book on a 64 x 64 grid; mirrored for the right one.
QPainterPath PagePath() {
    // The spine lies at x = 32, the middle of the grid, so the mirrored page meets this one there.
    QPainterPath page;
    page.moveTo(32, 20);
    page.cubicTo(26, 15, 17, 14, 10, 16);
    page.lineTo(10, 47);
    page.cubicTo(17, 45, 26, 46, 32, 51);
    page.closeSubpath();
    return page;
}

void Draw(QPainter& p, int size) {
    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(52, 104, 178));
    tile.setColorAt(1, QColor(26, 60, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    const QPainterPath page = PagePath();
    p.setPen(QPen(QColor(200, 210, 225), 1.2));
    p.setBrush(QColor(252, 250, 244));
    p.drawPath(page);
    p.save();
    // Together these map x to 64 - x: the outer edge at 10 lands on 54 and the spine stays at 32.
    // Scaling first would put the page outside the tile.
    p.translate(64, 0);
    p.scale(-1, 1);
    p.drawPath(page);
    p.restore();

    // Lines of text, left out at the smallest size where they would blur.
    if (size >= 32) {
        p.setPen(QPen(QColor(150, 160, 180), 1.6, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i) {
            // The rows start at 24, 30, 36 and 42; each dips by 2 towards the spine on both pages.
            const qreal y = 24 + i * 6;
            p.drawLine(QPointF(14, y - 1), QPointF(28, y + 1));
            p.drawLine(QPointF(36, y + 1), QPointF(50, y - 1));
        }
    }
    // The ribbon.
    QPainterPath ribbon;
    ribbon.moveTo(40, 19);
    ribbon.lineTo(45, 18);
    ribbon.lineTo(45, 56);
    ribbon.lineTo(42.5, 52);
    ribbon.lineTo(40, 56);
    ribbon.closeSubpath();
    // Without this the ribbon would get the outline pen left from the pages or text lines.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 64, 52));
    p.drawPath(ribbon);
}

} // namespace

QIcon ProgramIcon() {
    QIcon icon;
    // The factor size / 64.0 goes from 0.25 at 16 to 4 at 256.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(
            DrawnPicture::Image(QSize(size, size), [size](QPainter& p) { Draw(p, size); }, size / 64.0)));
    return icon;
}
