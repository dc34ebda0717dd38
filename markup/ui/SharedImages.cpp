/*
 * Draws the program's small command pictures in code and hands them out as images and icons. The
 * first request for an image draws all seven lists: ListShape gives each list's size and count,
 * DrawList picks the painter for a place, and a place without one becomes a blank picture. The
 * first request for an icon turns all those images into icons, drawing them first if needed. Both
 * sets then stay unchanged for the rest of the run.
 */
#include "markup/ui/SharedImages.h"

#include "foundation/ui/DrawnPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>

namespace SharedImages {

namespace {

const QColor Arrow(40, 110, 190);
const QColor ArrowEdge(20, 60, 120);

// A filled triangle pointing left (dir -1) or right (dir 1) whose point is
// at x.
void Triangle(QPainter& p, double x, int dir, double half = 5) {
    p.setPen(QPen(ArrowEdge, 0.8));
    p.setBrush(Arrow);
    // The base lies 6 units behind the point: x 4 with dir -1 gives a base at x 10, from y 3 to 13
    // with the default half of 5.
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
    // Dir -1 runs the shaft from x 7 to 14 and puts the head's base at 7 and its point at 1; dir 1
    // mirrors this about x 8. The head is drawn last and covers the shaft's round end.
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
    // The handle goes first so that the lens, centred at 6.5 with radius 5, hides its inner end.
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
    // Y grows downward. Dir 1 has its tip at 13 and its base at 7, where the stem from 2 to 7
    // ends; dir -1 has its tip at 3 and its base at 9, where the stem from 9 to 14 starts.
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
    // The spine covers the left end of the page strip, so it has to be painted after it. The two
    // bars that follow are both centred on x 8.1.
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
    // Places 9 to 13 and 18 to 32 come here. They still get a picture, so that the index in the
    // list stays the place number.
    default:
        return draw([](QPainter&) {});
    }
}

// A Bible for the search list: a dark book with a cross.
void Bible(QPainter& p) {
    Book(p, QColor(70, 50, 40));
}

// Two sheets, the front one with lines of text.
void CopySheets(QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 90), 0.9));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(2.5, 1.5, 8, 10));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 4.5, 8, 10));
    p.setPen(QPen(QColor(40, 90, 160), 0.9));
    for (double y : {7.0, 9.0, 11.0, 13.0})
        p.drawLine(QPointF(7, y), QPointF(12, y));
}

// The view kinds at 15 x 15: a book closed or open, with a magnifier for the
// searches; lines of verses for the verse list.
void OpenBook(QPainter& p) {
    p.setPen(QPen(QColor(60, 90, 130), 0.9));
    p.setBrush(QColor(250, 248, 240));
    p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(7.5, 4.5), QPointF(7.5, 13), QPointF(1, 11.5)}));
    // The right page mirrors the left one about x 7.5, the middle of the 15 wide picture.
    p.drawPolygon(QPolygonF({QPointF(14, 3), QPointF(7.5, 4.5), QPointF(7.5, 13), QPointF(14, 11.5)}));
}

void SmallMagnifier(QPainter& p, const QColor& color, double x, double y, double r) {
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(x, y), r, r);
    // 0.7 is about the cosine of 45 degrees, so the handle starts on the circle and runs one
    // radius further on each axis: centre 9.5 with radius 2.6 gives 11.32 to 13.92, inside a 15
    // wide picture.
    p.drawLine(QPointF(x + r * 0.7, y + r * 0.7), QPointF(x + r * 1.7, y + r * 1.7));
}

void ViewKind(QPainter& p, int kind) {
    switch (kind) {
    case viBibleView:
        p.scale(15 / 16.0, 15 / 16.0);
        Book(p, QColor(150, 90, 40));
        break;
    case viBookView:
        OpenBook(p);
        break;
    case viBibleSearch:
        // The scale shrinks the 16 unit book to 12 and is undone before the magnifier, whose
        // position is given in unscaled units.
        p.save();
        p.scale(12 / 16.0, 12 / 16.0);
        Book(p, QColor(150, 90, 40));
        p.restore();
        SmallMagnifier(p, QColor(20, 60, 120), 9.5, 9.5, 2.6);
        break;
    case viBookSearch:
        OpenBook(p);
        SmallMagnifier(p, QColor(20, 60, 120), 9.5, 9.5, 2.6);
        break;
    case viVerseList:
        p.setPen(QPen(QColor(0, 128, 0), 1.2));
        for (double y : {3.5, 7.5, 11.5}) {
            p.drawPoint(QPointF(2, y));
            p.drawLine(QPointF(4.5, y), QPointF(13, y));
        }
        break;
    default:
        break;
    }
}

// The main window in small with the strip of one dock.
void DockPlace(QPainter& p, int kind) {
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(1.5, 1.5, 37, 37));
    // The strips follow the order of TDockImage and start at 2, where the frame's line ends. The
    // kind is an index without a check, so it has to be 0 to 4; the count of 5 in ListShape keeps
    // it there.
    const QRectF strips[] = {QRectF(2, 2, 9, 36), QRectF(29, 2, 9, 36), QRectF(2, 2, 36, 9),
                             QRectF(2, 29, 36, 9), QRectF(12, 12, 16, 16)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(176, 196, 222));
    p.drawRect(strips[kind]);
}

QImage DrawList(TImageList list, int index) {
    const TImageListShape shape = ListShape(list);
    const QSize size(shape.Width, shape.Height);
    switch (list) {
    case TImageList::imgListPNG16X16:
        return Draw(index);
    case TImageList::imgListPNGSearch:
        if (index == siSearchBible)
            return DrawnPicture::Image(size, Bible);
        if (index == siSearchCopy)
            return DrawnPicture::Image(size, CopySheets);
        // Other places of this list get the blank picture at the end, as do the formatting and
        // border lists.
        break;
    case TImageList::imgLstViewsIcons:
        return DrawnPicture::Image(size, [index](QPainter& p) { ViewKind(p, index); });
    case TImageList::imgList:
        return DrawnPicture::Image(size, [index](QPainter& p) { DockPlace(p, index); });
    case TImageList::imgList10x10:
        return DrawnPicture::Image(size,
                                   [](QPainter& p) { SmallMagnifier(p, QColor(40, 90, 170), 4, 4, 3); });
    default:
        break;
    }
    return DrawnPicture::Image(size, [](QPainter&) {});
}

// Taken from the last enumerator, so a new list has to be placed before imgList10x10 to be
// counted.
constexpr int ListCount = int(TImageList::imgList10x10) + 1;

} // namespace

TImageListShape ListShape(TImageList list) {
    // The rows have to follow the order of TImageList, whose value is the index. Too few rows
    // would still compile, the last ones holding zeros and so no pictures.
    static constexpr TImageListShape shapes[ListCount] = {
        {"imgList", 40, 40, 5},           {"imgListPNG16X16", 16, 16, SmallImageCount},
        {"imgListPNGSearch", 16, 16, 15}, {"imgListPNGFormatting", 16, 16, 35},
        {"imgLstViewsIcons", 15, 15, 5},  {"imgLstBorderIcons", 14, 14, 54},
        {"imgList10x10", 10, 10, 1},
    };
    return shapes[int(list)];
}

const QList<QImage>& Images(TImageList list) {
    // The local static is filled once, with 148 pictures in all, so the references handed out stay
    // valid until the program ends.
    static const std::array<QList<QImage>, ListCount> lists = [] {
        std::array<QList<QImage>, ListCount> all;
        for (int l = 0; l < ListCount; ++l)
            for (int i = 0; i < ListShape(TImageList(l)).Count; ++i)
                all[size_t(l)].append(DrawList(TImageList(l), i));
        return all;
    }();
    return lists[size_t(list)];
}

QIcon Icon(TImageList list, int index) {
    static const std::array<QList<QIcon>, ListCount> icons = [] {
        std::array<QList<QIcon>, ListCount> all;
        // Images fills itself on this call if nothing has asked for it before. QPixmap needs the
        // GUI application object to exist.
        for (int l = 0; l < ListCount; ++l)
            for (const QImage& image : Images(TImageList(l)))
                all[size_t(l)].append(QIcon(QPixmap::fromImage(image)));
        return all;
    }();
    const QList<QIcon>& in = icons[size_t(list)];
    // Copies of a QIcon share their data, so each copy handed out keeps the cache key.
    return index >= 0 && index < in.size() ? in[index] : QIcon();
}

const QList<QImage>& SmallImages() {
    return Images(TImageList::imgListPNG16X16);
}

QIcon SmallIcon(int index) {
    return Icon(TImageList::imgListPNG16X16, index);
}

} // namespace SharedImages
