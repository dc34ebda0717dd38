#pragma once
// A label that is also a check box: its caption, moved 16 pixels to the
// right, beside a check-box glyph in the square at its left edge. A click
// toggles Checked and then reports OnClick; setting Checked to the other
// value counts as a click, setting it to the same value does nothing.

#include <QLabel>
#include <functional>

class TLabelCheckBox : public QLabel {
public:
    using TNotifyEvent = std::function<void(TLabelCheckBox& sender)>;

    explicit TLabelCheckBox(QWidget* parent = nullptr);
    TLabelCheckBox(const QString& caption, QWidget* parent = nullptr);
    ~TLabelCheckBox() override;

    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    // The mouse is over the label / the left button is held on it.
    bool Hot() const { return FHot; }
    bool Pressed() const { return FPressed; }

    // Toggles Checked, then OnClick.
    virtual void Click();

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool FChecked = false;
    bool FHot = false;
    bool FPressed = false;
};

// Paints the label check box into another painter (print preview of
// documents holding such controls): the glyph in the 16-pixel strip at the
// rectangle's left, then the caption in the control's font, one line and
// vertically centred, on the control's background colour.
void DrawLabelCheckBox(const TLabelCheckBox& control, QPainter& canvas, const QRect& rect);
