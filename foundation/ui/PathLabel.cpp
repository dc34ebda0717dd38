/*
 * Draws the elided path itself, leaving text() whole; the elision is worked out at each paint, so
 * it follows every resize.
 */
#include "foundation/ui/PathLabel.h"

#include <QPainter>
#include <QStyle>

TPathLabel::TPathLabel(QWidget* parent) : QLabel(parent) {
    // Keeps characters such as < in a path from being read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored lets a layout shrink the label below its size hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString TPathLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize TPathLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()), fontMetrics().height()};
}

QSize TPathLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("W...W")), fontMetrics().height()};
}

void TPathLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}
