#pragma once
// A size grip painted into the bottom-right corner of another widget (a
// bottom panel, a grid's footer): a 15 by 15 square there shows the grip and
// acts as the window's bottom-right sizing border (dragging it resizes the
// window through the window system).
//
// The grip is attached exactly while it has a target, is enabled, and
// neither it nor the target is being destroyed. Attached, it watches the
// target's events and keeps a small child of the target over the square,
// which paints the grip over the target's own painting and takes the mouse
// there. Every change of target or Enabled detaches first, so the target is
// left as it was.

#include <QObject>
#include <QPointer>
#include <QRect>

class QPainter;
class QWidget;

enum TSizeGripStyle { sgsClassic, sgsWinXP };

class TSizeGrip2 : public QObject {
public:
    // The owner (the grip's parent) becomes the target when it is a widget.
    explicit TSizeGrip2(QObject* owner);
    ~TSizeGrip2() override;

    QWidget* TargetControl() const { return FTarget.data(); }
    void SetTargetControl(QWidget* target);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    TSizeGripStyle Style() const { return FStyle; }
    void SetStyle(TSizeGripStyle style);

    bool Attached() const { return FAttached; }
    // The grip's square in the target's coordinates; empty while detached.
    QRect GripRect() const { return FGripRect; }

    // The 15 by 15 square in the target's bottom-right corner; empty without
    // a target.
    virtual QRect GetGripRect() const;
    // Paints the grip of the current style into the rectangle (in the
    // painter's coordinates): button shadow, button highlight and a colour
    // between the shadow and the target's background.
    virtual void PaintGrip(QPainter& canvas, const QRect& r) const;

protected:
    // The target's events: resizes move the grip's square with the corner.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Attach();
    void Detach();
    void InvalidateGrip();
    void PlaceGripArea();
    void TargetDestroyed();

    QPointer<QWidget> FTarget;
    QPointer<QWidget> FArea; // the child over the grip's square
    QMetaObject::Connection FDestroyedConnection;
    QRect FGripRect;
    TSizeGripStyle FStyle = sgsClassic;
    bool FEnabled = true;
    bool FAttached = false;
    bool FDestroying = false;
};

// The same grip with the dotted style.
class TSizeGripXP : public TSizeGrip2 {
public:
    explicit TSizeGripXP(QObject* owner);
};
