#include "markup/ui/SharedImages.h"

#include "foundation/ui/DrawnPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace SharedImages {

namespace {

const QColor Arrow(40, 110, 190);
const QColor ArrowEdge(20, 60, 120);

// A filled triangle pointing left (dir -1) or right (dir 1) whose point is
// at x.
void Triangle(QPainter& p, double x, int dir, double half = 5) {
    p.setPen(QPen(ArrowEdge, 0.8));
    p.setBrush(Arrow);
    p.drawPolygon(QPolygonF({QPointF(x, 8), QPointF(x - dir * 6, 8 - half), QPointF(x - dir * 6, 8 + half)}));
}

void Bar(QPainter& p, double x) {
    p.setPen(Qt::NoPen);
    p.setBrush(ArrowEdge);
    p.drawRect(QRectF(x, 3, 1.8, 10));
}

// A bent arrow of the history: back (dir -1) or forward (dir 1).
// dir -1 points left (back), 1 right (next): the head at that end.
void HistoryArrow(QPainter& p, int dir) {
    QPainterPath shaft;
    shaft.moveTo(8 + dir * 1, 8);
    shaft.lineTo(8 - dir * 6, 8);
    p.setPen(QPen(QColor(30, 140, 60), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(shaft);
    p.setPen(QPen(QColor(20, 90, 40), 0.8));
    p.setBrush(QColor(30, 160, 70));
    p.drawPolygon(QPolygonF({QPointF(8 + dir * 7, 8), QPointF(8 + dir * 1, 2.5), QPointF(8 + dir * 1, 13.5)}));
}

void Magnifier(QPainter& p, bool plus) {
    p.setPen(QPen(QColor(110, 70, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14.2, 14.2));
    p.setPen(QPen(QColor(40, 80, 160), 1.4));
    p.setBrush(QColor(225, 238, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 10, 10));
    p.setPen(QPen(QColor(20, 60, 120), 1.6));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (plus)
        p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

void VerseArrow(QPainter& p, int dir) {
    p.setPen(QPen(ArrowEdge, 0.8));
    p.setBrush(Arrow);
    const double tip = dir > 0 ? 13 : 3;
    p.drawPolygon(QPolygonF({QPointF(8, tip), QPointF(3, tip - dir * 6), QPointF(13, tip - dir * 6)}));
    p.setPen(Qt::NoPen);
    p.setBrush(ArrowEdge);
    p.drawRect(QRectF(6.5, dir > 0 ? 2 : 9, 3, 5));
}

// A closed book in the colour of its testament.
void Book(QPainter& p, const QColor& cover) {
    p.setPen(QPen(cover.darker(160), 1));
    p.setBrush(cover);
    p.drawRoundedRect(QRectF(3, 1.5, 10, 13), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 245, 230));
    p.drawRect(QRectF(4, 12.5, 8.5, 1.5));
    p.setBrush(cover.darker(150));
    p.drawRect(QRectF(3, 1.5, 2, 13));
    p.setBrush(QColor(230, 200, 90));
    p.drawRect(QRectF(7.5, 4, 1.2, 5));
    p.drawRect(QRectF(6, 5.4, 4.2, 1.2));
}

void Pencil(QPainter& p) {
    p.setPen(QPen(QColor(120, 90, 20), 0.8));
    p.setBrush(QColor(240, 200, 60));
    p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(12, 2), QPointF(14, 4), QPointF(6, 12)}));
    p.setBrush(QColor(60, 60, 60));
    p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(3.6, 11.2), QPointF(4.8, 12.4)}));
}

QImage Draw(int index) {
    const auto draw = [](const DrawnPicture::TDraw& painting) { return DrawnPicture::Image(QSize(16, 16), painting); };
    switch (index) {
    case siHistoryBack:
        return draw([](QPainter& p) { HistoryArrow(p, -1); });
    case siHistoryNext:
        return draw([](QPainter& p) { HistoryArrow(p, 1); });
    case siZoomIn:
        return draw([](QPainter& p) { Magnifier(p, true); });
    case siZoomOut:
        return draw([](QPainter& p) { Magnifier(p, false); });
    case siPrevBook:
        return draw([](QPainter& p) {
            Bar(p, 1.5);
            Triangle(p, 4, -1);
            Triangle(p, 9, -1);
        });
    case siPrevChapter:
        return draw([](QPainter& p) { Triangle(p, 5, -1); });
    case siNextChapter:
        return draw([](QPainter& p) { Triangle(p, 11, 1); });
    case siNextBook:
        return draw([](QPainter& p) {
            Triangle(p, 7, 1);
            Triangle(p, 12, 1);
            Bar(p, 12.7);
        });
    case siEditFootnotes:
        return draw(Pencil);
    case siNextVerse:
        return draw([](QPainter& p) { VerseArrow(p, 1); });
    case siPrevVerse:
        return draw([](QPainter& p) { VerseArrow(p, -1); });
    case siOldTestamentBook:
        return draw([](QPainter& p) { Book(p, QColor(150, 90, 40)); });
    case siNewTestamentBook:
        return draw([](QPainter& p) { Book(p, QColor(40, 90, 160)); });
    default:
        return draw([](QPainter&) {});
    }
}

} // namespace

const QList<QImage>& SmallImages() {
    static const QList<QImage> images = [] {
        QList<QImage> list;
        for (int i = 0; i < SmallImageCount; ++i)
            list.append(Draw(i));
        return list;
    }();
    return images;
}

QIcon SmallIcon(int index) {
    static const QList<QIcon> icons = [] {
        QList<QIcon> list;
        for (const QImage& image : SmallImages())
            list.append(QIcon(QPixmap::fromImage(image)));
        return list;
    }();
    return index >= 0 && index < icons.size() ? icons[index] : QIcon();
}

} // namespace SharedImages
