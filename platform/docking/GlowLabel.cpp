/*
 * Paints a label's text itself: shifted copies in the glow colour first, then the text proper on
 * top, so the glow shows only beside the letters.
 */
#include "platform/docking/GlowLabel.h"

#include "foundation/ui/SystemColors.h"

#include <QPainter>
#include <QStyle>

TGlowLabel::TGlowLabel(QWidget* parent) : QLabel(parent) {}

void TGlowLabel::SetGlowColor(TColor color) {
    FGlowColor = color;
    update();
}

void TGlowLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    int flags = int(alignment());
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    const QColor glow = ToQColor(FGlowColor);
    // A colour that converts to an invalid QColor means no glow, and only the text is drawn.
    if (glow.isValid()) {
        painter.setPen(glow);
        for (const QPoint& offset : {QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(2, 2)})
            painter.drawText(area.translated(offset), flags, text());
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(area, flags, text());
}
