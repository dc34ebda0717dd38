#pragma once
// A tree that scrolls by itself while the user drags or drag-selects near
// its edges, but never to the right: left, up and down remain. (Qt's own
// automatic scrolling is switched off in its place.) A drag that begins in
// the tree may have its pointer jump near the left edge, where the levels of
// the tree lie.

#include <QBasicTimer>
#include <QTreeView>

class TVirtualStringTreeEx : public QTreeView {
public:
    enum TScrollDirection { sdLeft = 1, sdUp = 2, sdRight = 4, sdDown = 8 };

    explicit TVirtualStringTreeEx(QWidget* parent = nullptr);
    ~TVirtualStringTreeEx() override;

    // The directions to scroll with the mouse at that point of the
    // viewport: those of the edges within the automatic-scroll margin,
    // without sdRight.
    virtual int DetermineScrollDirections(const QPoint& viewportPos) const;

protected:
    // Called as a drag from this tree begins (and ends): once the pointer has
    // moved more than 2 pixels either way from where it began, it jumps to
    // 10 pixels from the left edge at its height. Only X11 lets a program
    // move the pointer; elsewhere it stays.
    void ArmDragPointerJump();
    void DisarmDragPointerJump() { FJumpArmed = false; }

    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    void UpdateEdgeScroll(const QPoint& viewportPos);
    void ScrollStep();

    QBasicTimer FScrollTimer;
    bool FJumpArmed = false;
    QPoint FDragStart;
};
