/*
 * Turns a label into a check box by drawing the style's check indicator beside the caption and
 * following the mouse through two flags, hot and pressed. A completed mouse click and a change
 * through SetChecked both end in Click, the one place where the checked flag flips. Widget
 * painting and DrawLabelCheckBox share DrawGlyph, so the glyph shows the same state on screen and
 * in another painter.
 */
#include "foundation/ui/ovLabelCheckBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

constexpr int GlyphStrip = 16;

void DrawGlyph(const TLabelCheckBox& control, QPainter& canvas, const QRect& square) {
    QStyleOptionButton option;
    option.initFrom(&control);
    option.rect = square;
    // This replaces the state that initFrom filled in, so the glyph reflects just the checked,
    // pressed and hot flags.
    option.state = QStyle::State_Enabled | (control.Checked() ? QStyle::State_On : QStyle::State_Off);
    if (control.Pressed())
        option.state |= QStyle::State_Sunken;
    if (control.Hot())
        option.state |= QStyle::State_MouseOver;
    control.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &canvas, &control);
}

} // namespace

TLabelCheckBox::TLabelCheckBox(QWidget* parent) : TLabelCheckBox(QString(), parent) {}

TLabelCheckBox::TLabelCheckBox(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    // The caption starts right of the glyph.
    setContentsMargins(GlyphStrip, 0, 0, 0);
}

TLabelCheckBox::~TLabelCheckBox() = default;

// Goes through Click, so OnClick also runs when code changes the value. The comparison ends the
// recursion when a handler sets the value that is already there.
void TLabelCheckBox::SetChecked(bool checked) {
    if (checked != FChecked)
        Click();
}

// The handler runs last and therefore sees the new value; a Click from within it toggles again.
void TLabelCheckBox::Click() {
    FChecked = !FChecked;
    update();
    if (OnClick)
        OnClick(*this);
}

void TLabelCheckBox::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    QPainter painter(this);
    DrawGlyph(*this, painter, QRect(0, 0, height(), height()));
}

void TLabelCheckBox::enterEvent(QEnterEvent* e) {
    FHot = true;
    update();
    QLabel::enterEvent(e);
}

void TLabelCheckBox::leaveEvent(QEvent* e) {
    FHot = false;
    update();
    QLabel::leaveEvent(e);
}

void TLabelCheckBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        FPressed = true;
        update();
    }
    QLabel::mousePressEvent(e);
}

void TLabelCheckBox::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !FPressed)
        return;
    // Cleared before Click, so a handler finds the label already released. A release outside the
    // label also clears it, but toggles nothing.
    FPressed = false;
    update();
    // A click is a release over the label of a press that began on it.
    if (rect().contains(e->position().toPoint()))
        Click();
}

void DrawLabelCheckBox(const TLabelCheckBox& control, QPainter& canvas, const QRect& rect) {
    DrawGlyph(control, canvas, QRect(rect.x(), rect.y(), GlyphStrip, rect.height()));
    // For a rectangle at x 10 that is 100 wide, the glyph takes 10 to 25 and the text starts at 26
    // with a width of 84.
    const QRect text = rect.adjusted(GlyphStrip, 0, 0, 0);
    // The caller's font and pen are put back by the restore below, as the painter goes on to draw
    // other things.
    canvas.save();
    canvas.fillRect(text, control.palette().color(control.backgroundRole()));
    canvas.setFont(control.font());
    canvas.setPen(control.palette().color(control.foregroundRole()));
    canvas.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, control.text());
    canvas.restore();
}
