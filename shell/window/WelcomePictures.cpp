/*
 * Paints the pictures of the welcome screens in code: sketches of the window layouts, button and
 * tab graphics, and small named images. LayoutSketch draws a miniature main window and fills its
 * client area with the panels PanelsOf gives as fractions; the other functions hand a fixed size
 * and a painting routine to DrawnPicture::Image. The caption bar routine is shared, so sketched
 * panels and the named caption pictures look alike. Nothing is cached here, so each call paints
 * anew.
 */
#include "shell/window/WelcomePictures.h"

#include "foundation/ui/DrawnPicture.h"
#include "shell/rules/WelcomeRules.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <vector>

namespace WelcomePictures {

namespace {

const QColor Frame(47, 69, 121);
const QColor CaptionTop(214, 226, 243);
const QColor CaptionBottom(178, 199, 228);
const QColor TextLine(200, 204, 212);

// Place is x, y, width, height, each from 0 to 1, so {0.65, 0, 0.35, 0.68} reaches the right edge.
// Caption points at a string literal and is not owned.
struct TPanel {
    QRectF Place; // fractions of the client area
    const char* Caption;
};

// The views of each sketched layout, as the predefined layouts place them.
std::vector<TPanel> PanelsOf(int layoutId) {
    // The rectangles of each layout cover the client area without gap or overlap; keep that when
    // changing one. In the basic layout the columns add up to 0.2 + 0.45 + 0.35 = 1 and the rows
    // to 0.68 + 0.32 = 1. An id not named here gets the last, five-panel sketch.
    switch (layoutId) {
    case Welcome::BeginnerLayout:
        return {{{0.0, 0.0, 0.22, 1.0}, "Bible tree"}, {{0.22, 0.0, 0.78, 1.0}, "Bible view"}};
    case Welcome::BasicLayout:
        return {{{0.0, 0.0, 0.2, 1.0}, "Bible tree"},
                {{0.2, 0.0, 0.45, 0.68}, "Bible view"},
                {{0.65, 0.0, 0.35, 0.68}, "Book view"},
                {{0.2, 0.68, 0.4, 0.32}, "Search"},
                {{0.6, 0.68, 0.4, 0.32}, "Search"}};
    default:
        return {{{0.0, 0.0, 0.2, 1.0}, "Bible tree"},
                {{0.2, 0.0, 0.45, 0.7}, "Bible view"},
                {{0.65, 0.0, 0.35, 0.5}, "Book view"},
                {{0.65, 0.5, 0.35, 0.5}, "Book view"},
                {{0.2, 0.7, 0.45, 0.3}, "Search"}};
    }
}

QFont SmallFont(int pixels, bool bold = false) {
    QFont font;
    // Pixels, not points: the pictures have fixed pixel sizes, and text must not grow with the
    // screen's resolution.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void DrawCaptionBar(QPainter& p, const QRectF& bar, const QString& caption) {
    QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
    fill.setColorAt(0, CaptionTop);
    fill.setColorAt(1, CaptionBottom);
    p.fillRect(bar, fill);
    p.setPen(Frame);
    // Leaves 4 pixels of the bar free, but never goes above 10: the 11-pixel bar of a sketched
    // panel gets a 7-pixel font, the 18-pixel caption picture a 10-pixel one.
    p.setFont(SmallFont(std::min(int(bar.height()) - 4, 10), true));
    p.drawText(bar.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
}

void DrawPanel(QPainter& p, const QRectF& place, const char* caption) {
    // Drawing one pixel inside the place keeps a narrow gap between neighbouring panels.
    const QRectF box = place.adjusted(1, 1, -1, -1);
    p.fillRect(box, Qt::white);
    p.setPen(QColor(150, 165, 190));
    p.drawRect(box);
    DrawCaptionBar(p, QRectF(box.left(), box.top(), box.width(), 11), QString::fromLatin1(caption));
    // Lines of text, shorter now and then like the ends of paragraphs.
    p.setPen(QPen(TextLine, 2));
    int line = 0;
    // The first line lies 6 pixels below the 11-pixel caption bar, and the loop stops short of the
    // lower frame; a panel too low for text simply gets none.
    for (qreal y = box.top() + 17; y < box.bottom() - 4; y += 6, ++line) {
        // Every fifth line is short. In a box 110 wide, 100 pixels remain after the margins, so
        // lines are 90 long and the fifth is 55.
        const qreal width = (line % 5 == 4 ? 0.55 : 0.9) * (box.width() - 10);
        p.drawLine(QPointF(box.left() + 5, y), QPointF(box.left() + 5 + width, y));
    }
}

} // namespace

QImage LayoutSketch(int layoutId) {
    QImage image(390, 288, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 240, 246));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Title bar, menu and toolbar of the main window.
    QLinearGradient title(0, 0, 0, 14);
    title.setColorAt(0, QColor(136, 156, 207));
    title.setColorAt(1, QColor(36, 65, 145));
    p.fillRect(QRect(0, 0, 390, 14), title);
    p.setPen(Qt::white);
    p.setFont(SmallFont(9, true));
    p.drawText(QRect(5, 0, 300, 14), Qt::AlignVCenter, QStringLiteral("Orvanto"));
    p.setPen(QColor(90, 100, 120));
    p.setFont(SmallFont(8));
    p.drawText(QRect(5, 15, 380, 11), Qt::AlignVCenter, QStringLiteral("File   View   Bookmarks   Help"));
    for (int x = 5; x < 200; x += 14)
        p.fillRect(QRect(x, 29, 10, 8), QColor(150, 170, 205));
    // Lies between the toolbar squares above and the strip drawn at y = 279 below: 40 + 238 = 278
    // leaves one pixel free.
    const QRectF client(2, 40, 386, 238);
    for (const TPanel& panel : PanelsOf(layoutId)) {
        // Scales the fractions and shifts them to the client area: the beginner layout's Bible
        // view starts at 2 + 0.22 * 386 = 86.92 and is 0.78 * 386 = 301.08 wide, ending at 388,
        // the client's right edge.
        const QRectF place(client.left() + panel.Place.left() * client.width(),
                           client.top() + panel.Place.top() * client.height(), panel.Place.width() * client.width(),
                           panel.Place.height() * client.height());
        DrawPanel(p, place, panel.Caption);
    }
    p.fillRect(QRect(0, 279, 390, 9), QColor(214, 220, 230));
    p.setPen(Frame);
    // A one-pixel outline is drawn one pixel beyond the given width and height, so 389 by 287 puts
    // it on the last column and row of the 390 by 288 image.
    p.drawRect(QRect(0, 0, 389, 287));
    return image;
}

QImage Button() {
    return DrawnPicture::Image(QSize(110, 50), [](QPainter& p) {
        QLinearGradient fill(0, 0, 0, 50);
        fill.setColorAt(0, QColor(96, 128, 204));
        fill.setColorAt(0.5, QColor(36, 65, 145));
        fill.setColorAt(1, QColor(34, 70, 164));
        p.setBrush(fill);
        p.setPen(QPen(QColor(18, 48, 134), 1));
        // The half-pixel inset puts the middle of the one-pixel pen between pixel edges, so the
        // outline fills whole pixels and is not cut off at the border.
        p.drawRoundedRect(QRectF(0.5, 0.5, 109, 49), 9, 9);
    });
}

QImage ButtonHighlight() {
    return DrawnPicture::Image(QSize(110, 50), [](QPainter& p) {
        // Mostly transparent, and of the same size and corner radius as Button(), so it can be
        // laid over that picture and let it show through.
        p.setBrush(QColor(255, 255, 255, 60));
        p.setPen(QPen(QColor(255, 255, 150), 2));
        // A two-pixel pen needs an inset of a whole pixel to stay inside the picture.
        p.drawRoundedRect(QRectF(1, 1, 108, 48), 9, 9);
    });
}

QImage TabMarker() {
    return DrawnPicture::Image(QSize(136, 8), [](QPainter& p) {
        QLinearGradient fill(0, 0, 0, 8);
        fill.setColorAt(0, QColor(255, 200, 60));
        fill.setColorAt(1, QColor(255, 240, 170));
        p.setBrush(fill);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, 136, 8), 3, 3);
    });
}

QImage CloseButton(int state) {
    return DrawnPicture::Image(QSize(28, 15), [state](QPainter& p) {
        // Only 1 and 2 have colours of their own; any other state gets the muted red.
        const QColor back = state == 2   ? QColor(140, 30, 20)
                            : state == 1 ? QColor(224, 67, 43)
                                         : QColor(199, 80, 80);
        p.setBrush(back);
        p.setPen(QPen(QColor(255, 255, 255, 160), 1));
        p.drawRoundedRect(QRectF(0.5, 0.5, 27, 14), 3, 3);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(10, 4), QPointF(18, 11));
        p.drawLine(QPointF(18, 4), QPointF(10, 11));
    });
}

QImage Named(const QString& name) {
    if (name == QLatin1String("caption-bible-view") || name == QLatin1String("caption-book-view"))
        return DrawnPicture::Image(QSize(190, 18), [&](QPainter& p) {
            // Switched off as in LayoutSketch, so the bar has the same hard edges as in the
            // sketches.
            p.setRenderHint(QPainter::Antialiasing, false);
            DrawCaptionBar(p, QRectF(0, 0, 190, 18),
                           name == QLatin1String("caption-bible-view")
                               ? QStringLiteral("John 3:16 (KJV) - Bible view [1]")
                               : QStringLiteral("Book view [1]"));
        });
    const bool menuButton =
        name == QLatin1String("system-button") || name == QLatin1String("system-button-2");
    // Unknown names leave here with a null image, which callers can test with isNull(). A new name
    // has to be added to this condition as well as to the painting below, whose last branch takes
    // whatever is left, now only "books".
    if (!menuButton && name != QLatin1String("gear") && name != QLatin1String("books"))
        return {};
    return DrawnPicture::Image(QSize(16, 16), [&](QPainter& p) {
        if (menuButton) {
            // The view's menu button: a small frame with a pointed arrow.
            p.setBrush(name == QLatin1String("system-button") ? QColor(214, 226, 243)
                                                              : QColor(255, 230, 150));
            p.setPen(Frame);
            p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2, 2);
            p.setBrush(Frame);
            p.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)}));
        } else if (name == QLatin1String("gear")) {
            // Moves the origin to the middle of the 16 by 16 picture, because rotate() turns about
            // the origin.
            p.translate(8, 8);
            p.setBrush(QColor(110, 120, 140));
            p.setPen(Qt::NoPen);
            // The rotations add up: eight steps of 45 degrees make a full turn. Each tooth spans
            // 7.5 to 3.5 pixels from the centre, so the disc of radius 5 drawn afterwards covers
            // the inner ends and joins them.
            for (int tooth = 0; tooth < 8; ++tooth) {
                p.drawRect(QRectF(-1.5, -7.5, 3, 4));
                p.rotate(45);
            }
            p.drawEllipse(QPointF(0, 0), 5, 5);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(0, 0), 2, 2);
        } else {
            const QColor spines[] = {QColor(160, 50, 40), QColor(40, 90, 160), QColor(60, 130, 60)};
            for (int i = 0; i < 3; ++i) {
                p.setBrush(spines[i]);
                p.setPen(QPen(QColor(40, 40, 40), 0.5));
                // The books start at x = 1.5, 6 and 10.5, half a pixel apart. The middle one
                // begins a pixel lower and is a pixel shorter, so all three stand on the same
                // line: 2.5 + 12.5 = 3.5 + 11.5 = 15.
                p.drawRect(QRectF(1.5 + i * 4.5, 2.5 + (i == 1 ? 1 : 0), 4, 12.5 - (i == 1 ? 1 : 0)));
            }
        }
    });
}

} // namespace WelcomePictures
