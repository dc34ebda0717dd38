/*
 * Draws the pictures of the editing and formatting commands with painter calls, on a grid 16 units
 * wide and high. ActionIcon finds a command's drawing by name in a fixed table, while FamilyIcon
 * composes one from a formatting family and its current colour. Both hand a drawing function to
 * DrawnPicture::Icon, which makes the icon. Within one picture the pen, brush, font and transform
 * carry over from step to step, so the order of the calls matters: later shapes cover earlier
 * ones, and a helper may leave its settings behind.
 */
#include "shell/format/EditorIcons.h"

#include "foundation/ui/DrawnPicture.h"
#include "foundation/ui/SystemColors.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <functional>

namespace EditorIcons {

namespace {

using FormattingRules::TFamily;
using DrawnPicture::TDraw;

// Asked for at each use, not kept like Accent, because the application's palette can change while
// the program runs.
QColor Ink() { return QApplication::palette().color(QPalette::ButtonText); }
const QColor Accent(40, 100, 190);

// The rounded ends and joins reach half the width past the end points, which is why strokes stay a
// little inside the grid.
QPen Line(const QColor& color, qreal width = 1.4) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A letter filling most of the picture.
void Letter(QPainter& p, const QString& text, const QRectF& box, bool bold, bool italic, int pixels = 13) {
    QFont font = p.font();
    // A size in pixels, not points, keeps the letter in proportion to the grid whatever the
    // screen's resolution. The font stays set on the painter, and some pictures go on from it.
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(Ink());
    p.drawText(box, Qt::AlignCenter, text);
}

// Text lines of a paragraph: (start, end) pairs on rows 3, 6, 9, 12.
void Lines(QPainter& p, std::initializer_list<std::pair<qreal, qreal>> rows, qreal firstRow = 3, qreal step = 3) {
    p.setPen(Line(Ink(), 1.3));
    // The rows are evenly spaced from firstRow: 7.5 with a step of 2.5 puts three lines at 7.5, 10
    // and 12.5.
    qreal y = firstRow;
    for (const auto& [from, to] : rows) {
        p.drawLine(QPointF(from, y), QPointF(to, y));
        y += step;
    }
}

// The white fill hides what lies beneath, so a second page looks as if it lay on the first. The
// brush is cleared afterwards, or the next outline would be filled too.
void Page(QPainter& p, const QRectF& rect) {
    p.setPen(Line(Ink(), 1));
    p.setBrush(Qt::white);
    p.drawRect(rect);
    p.setBrush(Qt::NoBrush);
}

// A curved arrow turning left (mirrored: right).
void TurnArrow(QPainter& p, bool mirrored) {
    // Together these two calls turn x into 16 - x: the curve's start at (4, 7) lands on (12, 7).
    // The mirroring stays on the painter, so anything drawn after the arrow would be flipped as
    // well.
    if (mirrored) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(Line(Accent, 1.8));
    QPainterPath path;
    path.moveTo(4, 7);
    path.cubicTo(8, 3.5, 14, 5, 13, 12);
    p.drawPath(path);
    // The head is drawn after the curve and lies over its start at (4, 7), hiding the round end of
    // the stroke.
    QPainterPath head;
    head.moveTo(1.5, 8.5);
    head.lineTo(6.5, 3.5);
    head.lineTo(7, 9.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawPath(head);
}

// The corners may come in either direction, as the path is closed and filled. It leaves the
// painter with no pen and with the brush in this colour.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& color) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

struct TIconRow {
    std::string_view Name;
    TDraw Draw;
};

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. The names are views of string literals and the drawings capture nothing, so no row
// depends on other data.
const std::vector<TIconRow>& Rows() {
    static const std::vector<TIconRow> rows = {
        {"rvActionCut",
         [](QPainter& p) {
             p.setPen(Line(Ink(), 1.3));
             p.drawLine(QPointF(5.5, 10), QPointF(11, 1.5));
             p.drawLine(QPointF(10.5, 10), QPointF(5, 1.5));
             // The blades cross near the middle of the grid, and the two rings below them are the
             // handles.
             p.setPen(Line(Accent, 1.5));
             p.drawEllipse(QPointF(4.5, 12.5), 2.3, 2.3);
             p.drawEllipse(QPointF(11.5, 12.5), 2.3, 2.3);
         }},
        {"rvActionCopy",
         [](QPainter& p) {
             Page(p, QRectF(1.5, 1.5, 8, 10));
             // The second page overlaps the first and must come after it. The text lines then fall
             // inside this front page, which spans 4.5 to 14.5 in height.
             Page(p, QRectF(6.5, 4.5, 8, 10));
             Lines(p, {{8.5, 12.5}, {8.5, 12.5}, {8.5, 11}}, 7.5, 2.5);
         }},
        {"rvActionPaste",
         [](QPainter& p) {
             p.setPen(Line(QColor(120, 80, 30), 1));
             p.setBrush(QColor(205, 160, 90));
             p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12.5), 1.5, 1.5);
             p.setBrush(QColor(150, 150, 150));
             p.drawRect(QRectF(4, 1, 5, 3));
             // The sheet comes last so that it covers the lower right of the board.
             Page(p, QRectF(6.5, 6.5, 8, 8.5));
         }},
        {"rvActionFormatPainter",
         [](QPainter& p) {
             p.setPen(Line(Ink(), 1));
             p.setBrush(QColor(250, 210, 60));
             p.drawRoundedRect(QRectF(1.5, 1.5, 11, 5), 1, 1);
             p.setPen(Line(Ink(), 1.4));
             // Three strokes lead from the roller's right end down and back to x = 8, where the
             // thicker brown handle begins.
             p.drawLine(QPointF(13, 4), QPointF(14.5, 4));
             p.drawLine(QPointF(14.5, 4), QPointF(14.5, 8.5));
             p.drawLine(QPointF(14.5, 8.5), QPointF(8, 8.5));
             p.setPen(Line(QColor(120, 80, 30), 2.2));
             p.drawLine(QPointF(8, 9), QPointF(8, 15));
         }},
        // The Bible formatting switch: marked-up letters.
        {"actFmtToggle",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             // The marker patch goes first so that the letters stand on it. Letter changes the
             // pen, so the red one for the underline is set only afterwards.
             p.setBrush(QColor(250, 225, 70));
             p.drawRoundedRect(QRectF(0.5, 5.5, 15, 8), 1.5, 1.5);
             Letter(p, QStringLiteral("Aa"), QRectF(0, 0, 16, 16), true, false, 11);
             p.setPen(Line(QColor(200, 40, 40), 1.2));
             p.drawLine(QPointF(1.5, 15), QPointF(14.5, 15));
         }},
        {"rvActionUndo", [](QPainter& p) { TurnArrow(p, false); }},
        {"rvActionRedo", [](QPainter& p) { TurnArrow(p, true); }},
        {"rvActionFontBold", [](QPainter& p) { Letter(p, QStringLiteral("B"), QRectF(0, 0, 16, 16), true, false); }},
        {"rvActionFontItalic",
         [](QPainter& p) { Letter(p, QStringLiteral("I"), QRectF(0, 0, 16, 16), false, true, 14); }},
        {"rvActionFontUnderline",
         [](QPainter& p) {
             // The box ends at 13 instead of 16, which leaves room for the line at 14.5.
             Letter(p, QStringLiteral("U"), QRectF(0, 0, 16, 13), false, false);
             p.setPen(Line(Ink(), 1.2));
             p.drawLine(QPointF(3.5, 14.5), QPointF(12.5, 14.5));
         }},
        {"rvActionFontGrowOnePoint",
         [](QPainter& p) {
             Letter(p, QStringLiteral("A"), QRectF(0, 2, 11, 14), false, false, 13);
             // The tip at 2.5 is above the base at 7, since y grows downwards, so the triangle
             // points up. The shrink picture has its base at 3 and its tip at 7.5, and a smaller
             // letter.
             Triangle(p, {10.5, 7}, {15.5, 7}, {13, 2.5}, Accent);
         }},
        {"rvActionFontShrinkOnePoint",
         [](QPainter& p) {
             Letter(p, QStringLiteral("A"), QRectF(0, 4, 10, 12), false, false, 10);
             Triangle(p, {10.5, 3}, {15.5, 3}, {13, 7.5}, Accent);
         }},
        {"rvActionSuperscript",
         [](QPainter& p) {
             Letter(p, QStringLiteral("x"), QRectF(0, 3, 10, 13), false, false, 12);
             // This starts from the font Letter left on the painter and changes only its size. The
             // digit's box covers the upper half, 0 to 8; the subscript picture uses 8 to 16.
             QFont font = p.font();
             font.setPixelSize(8);
             p.setFont(font);
             p.setPen(Accent);
             p.drawText(QRectF(9, 0, 7, 8), Qt::AlignCenter, QStringLiteral("2"));
         }},
        {"rvActionSubscript",
         [](QPainter& p) {
             Letter(p, QStringLiteral("x"), QRectF(0, 0, 10, 13), false, false, 12);
             QFont font = p.font();
             font.setPixelSize(8);
             p.setFont(font);
             p.setPen(Accent);
             p.drawText(QRectF(9, 8, 7, 8), Qt::AlignCenter, QStringLiteral("2"));
         }},
        {"rvActionAlignLeft", [](QPainter& p) { Lines(p, {{1.5, 14.5}, {1.5, 10}, {1.5, 14.5}, {1.5, 9}}); }},
        {"rvActionAlignRight", [](QPainter& p) { Lines(p, {{1.5, 14.5}, {6, 14.5}, {1.5, 14.5}, {7, 14.5}}); }},
        {"rvActionAlignCenter", [](QPainter& p) { Lines(p, {{1.5, 14.5}, {4, 12}, {1.5, 14.5}, {4.5, 11.5}}); }},
        {"rvActionAlignJustify", [](QPainter& p) { Lines(p, {{1.5, 14.5}, {1.5, 14.5}, {1.5, 14.5}, {1.5, 14.5}}); }},
        {"rvActionParaList",
         [](QPainter& p) {
             QFont font = p.font();
             font.setPixelSize(6);
             p.setFont(font);
             p.setPen(Accent);
             for (int i = 0; i < 3; ++i)
                 p.drawText(QRectF(0, 1 + i * 5, 5, 5), Qt::AlignCenter, QString::number(i + 1));
             // The digits sit in cells 5 high that start at 1, 6 and 11, so their centres are at
             // 3.5, 8.5 and 13.5, just where these lines run.
             Lines(p, {{6.5, 14.5}, {6.5, 14.5}, {6.5, 14.5}}, 3.5, 5);
         }},
        {"rvActionParaBullets",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(Accent);
             for (int i = 0; i < 3; ++i)
                 p.drawEllipse(QPointF(2.5, 3.5 + i * 5), 1.5, 1.5);
             Lines(p, {{6.5, 14.5}, {6.5, 14.5}, {6.5, 14.5}}, 3.5, 5);
         }},
        {"rvActionIndentDec",
         [](QPainter& p) {
             // The two middle rows, at 6 and 9, begin at 8 and leave a gap on the left for the
             // triangle, whose middle is at 7.5 between them.
             Lines(p, {{1.5, 14.5}, {8, 14.5}, {8, 14.5}, {1.5, 14.5}});
             Triangle(p, {1.5, 7.5}, {5.5, 5}, {5.5, 10}, Accent);
         }},
        {"rvActionIndentInc",
         [](QPainter& p) {
             Lines(p, {{1.5, 14.5}, {8, 14.5}, {8, 14.5}, {1.5, 14.5}});
             // The same paragraph as for the smaller indent, but the tip is at 5.5 and points
             // right, towards the text.
             Triangle(p, {5.5, 7.5}, {1.5, 5}, {1.5, 10}, Accent);
         }},
        {"rvActionInsertHyperlink",
         [](QPainter& p) {
             p.setPen(Line(Accent, 1.6));
             // The origin moves to the centre first, so the rotation turns about the middle of the
             // picture. The links span -7.5 to 0.5 and -0.5 to 7.5, overlapping by one unit, and
             // rise to the right.
             p.translate(8, 8);
             p.rotate(-45);
             p.drawRoundedRect(QRectF(-7.5, -2.5, 8, 5), 2.5, 2.5);
             p.drawRoundedRect(QRectF(-0.5, -2.5, 8, 5), 2.5, 2.5);
         }},
        {"rvActionInsertPicture",
         [](QPainter& p) {
             p.setPen(Line(Ink(), 1));
             p.setBrush(QColor(200, 225, 250));
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             QPainterPath hills;
             hills.moveTo(2, 13);
             hills.lineTo(6, 7.5);
             hills.lineTo(9, 11);
             hills.lineTo(11, 9);
             hills.lineTo(14, 13);
             hills.closeSubpath();
             // The frame's pen is switched off before the hills and the sun, so they are plain
             // patches of colour on the sky.
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(70, 150, 70));
             p.drawPath(hills);
             p.setBrush(QColor(245, 190, 40));
             p.drawEllipse(QPointF(11, 5.5), 1.6, 1.6);
         }},
    };
    return rows;
}

} // namespace

// The name must match exactly, including case. An unknown one gives a null icon, not an error.
QIcon ActionIcon(std::string_view actionName) {
    for (const TIconRow& row : Rows())
        if (row.Name == actionName)
            return DrawnPicture::Icon(row.Draw);
    return {};
}

QIcon FamilyIcon(TFamily family, TColor color) {
    // The drawing refers to this call's family and colour, so it must not be kept and run after
    // the function returns.
    return DrawnPicture::Icon([&](QPainter& painter) {
        // Without smoothing, the bars, dashes and dots below keep hard edges.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Without a colour the three underline families show black; highlight and text colour draw
        // a hollow bar instead.
        const QColor shown = color == clNone ? QColor(Qt::black) : ToQColor(color);
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        // Only the text colour family tints the letter itself; the others keep it black and show
        // the colour beneath it.
        painter.setPen(family == TFamily::Fore && color != clNone ? shown : QColor(Qt::black));
        painter.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter,
                         family == TFamily::Back ? QStringLiteral("ab") : QStringLiteral("A"));
        switch (family) {
        case TFamily::Back:
        case TFamily::Fore:
            if (color == clNone) {
                painter.setPen(QPen(ToQColor(clBtnShadow), 0));
                painter.setBrush(ToQColor(clBtnFace));
                // The half-unit offset keeps the outline inside the grid, from 0.5 to 15.5. A pen
                // of width 0 is always one pixel wide in Qt, at any scale.
                painter.drawRect(QRectF(0.5, 12.5, 15, 3));
            } else {
                painter.fillRect(QRectF(0, 12, 16, 4), shown);
            }
            break;
        case TFamily::Underline:
            painter.fillRect(QRectF(0, 14, 16, 2), shown);
            break;
        case TFamily::Dashed:
            // Dashes 5 wide start at 0, 6 and 12, with gaps of one unit. The last reaches 17, just
            // past the grid's right edge.
            for (int i = 0; i < 3; ++i)
                painter.fillRect(QRectF(i * 6, 14, 5, 2), shown);
            break;
        case TFamily::Dotted:
            // Dots 2 wide start at 1, 4, 7, 10 and 13. The last ends at 15, so one unit stays free
            // on either side.
            for (int i = 0; i < 5; ++i)
                painter.fillRect(QRectF(1 + i * 3, 14, 2, 2), shown);
            break;
        }
    });
}

} // namespace EditorIcons
