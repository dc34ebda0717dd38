#pragma once
// Middle-button panning: a small round marker at the press point; moving the
// pointer away from it scrolls the target continuously in that direction,
// faster the farther the pointer is, until a button, the wheel, a key or a
// change of focus ends it. The target is driven only through its scroll
// bars' line steps, so any scroll area can be panned.

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractScrollArea;
class QTimer;

// Directions a target allows.
enum TPanDirections : int { pdVertical = 1, pdHorizontal = 2 };
// Direction flags of the pointer's place.
enum TPanFlags : int { pfUp = 1, pfDown = 2, pfLeft = 4, pfRight = 8 };

// Screen cursor indexes of the panning cursors (foundation/ui/ScreenCursors.h).
enum TPanCursor : int {
    crPanAll = -50,
    crPanDown = -51,
    crPanDownLeft = -52,
    crPanDownRight = -53,
    crPanLeft = -54,
    crPanLeftRight = -55,
    crPanRight = -56,
    crPanUp = -57,
    crPanUpDown = -58,
    crPanUpLeft = -59,
    crPanUpRight = -60,
};

// Sent (synchronously) to the control when panning ends.
constexpr int WM_OV_PANNING_ENDED = 2025;
constexpr QEvent::Type PanningEndedEvent = QEvent::Type(QEvent::User + WM_OV_PANNING_ENDED);

// The flags shown inside the dead zone: up and down, left and right, or all.
int PanStartFlags(int directions);

// The direction flags and the speed of an offset from the marker. Axes the
// directions do not allow count as 0. Within 8 pixels on both axes the flags
// are the start flags; beyond 8 an axis adds its direction. The speed is the
// offset halved (toward zero), with an axis below 5 made 0.
struct TPanMotion {
    int Flags = 0;
    QPoint Speed;
};
TPanMotion PanMotion(QPoint offset, int directions);

// Line steps per tick for a speed: the horizontal speed divided by the drag
// threshold, the vertical one by 5; negative means left or up.
QPoint PanLineSteps(QPoint speed, int directions, int dragThreshold);

// The screen cursor index of a set of direction flags; 0 for none.
int PanCursorIndex(int flags);

// Registers the eleven panning cursors (once).
void RegisterPanningCursors();

class TCustomPanningWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual bool GetIsPanning() const = 0;
    virtual bool StartPanning(QWidget* target, QWidget* control) = 0;
    virtual void StopPanning() = 0;
};

class TPanningWindow : public TCustomPanningWindow {
    Q_OBJECT
public:
    // Owned by the control; shown as a pop-up window of its own.
    explicit TPanningWindow(QWidget* owner);
    ~TPanningWindow() override;

    bool GetIsPanning() const override { return FPanning; }
    // Starts at the pointer's place over the target (a scroll area; its
    // viewport gives the coordinates). False, and nothing shown, when the
    // target has no scroll bar.
    bool StartPanning(QWidget* target, QWidget* control) override;
    // Ends panning, restores the pointer, hides the window and tells the
    // control (PanningEndedEvent).
    void StopPanning() override;

    // pdVertical when the target has a vertical scroll bar, pdHorizontal for
    // a horizontal one.
    virtual int GetDirections() const;
    virtual void SetCursorFlags(int flags);
    // One tick: the offset from the marker becomes the speed and the target
    // scrolls by it.
    virtual void DoPan(QPoint& offset);

    int CursorFlags() const { return FCursorFlags; }
    // "PAN_NS", "PAN_EW" or "PAN_NESW".
    const QString& MarkerName() const { return FMarkerName; }
    QPoint Origin() const { return FOrigin; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UpdateDirection(QPoint& offset);
    QPoint CursorOffset() const;
    QWidget* ClientOf() const;
    void Stop(bool notify);

    QTimer* FTimer;
    QPixmap FIcon;
    QString FMarkerName;
    QPoint FOrigin;
    int FDirections = 0;
    int FCursorFlags = 0;
    bool FCursorSet = false;
    bool FPanning = false;
    QPointer<QAbstractScrollArea> FTarget;
    QPointer<QWidget> FControl;
};

// Makes a panning window owned by the control and starts it over the target;
// the window frees itself when panning ends.
bool StartMousePanning(QWidget* target, QWidget* control);
