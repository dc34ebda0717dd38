#pragma once
// A size grip control of its own, for the bottom-right corner of a
// resizable dialog: the platform's grip (QSizeGrip), which resizes the
// window when dragged.
//
// Made with its parent, it is 17 by 17 pixels, placed one pixel inside the
// parent's bottom-right corner and put behind its siblings; it then keeps
// its distances from the parent's right and bottom edges when the parent is
// resized (anchored right and bottom).

#include <QSizeGrip>

class TSizeGrip : public QSizeGrip {
public:
    explicit TSizeGrip(QWidget* parent);
    ~TSizeGrip() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* FParent;
    QSize FParentSize; // the parent's size that the grip's place follows
};
