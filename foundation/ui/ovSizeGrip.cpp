#include "foundation/ui/ovSizeGrip.h"

#include <QEvent>

TSizeGrip::TSizeGrip(QWidget* parent) : QSizeGrip(parent), FParent(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::SizeFDiagCursor);
    resize(17, 17);
    if (FParent) {
        move(FParent->width() - width() - 1, FParent->height() - height() - 1);
        lower();
        FParentSize = FParent->size();
        FParent->installEventFilter(this);
    }
}

TSizeGrip::~TSizeGrip() {
    if (FParent)
        FParent->removeEventFilter(this);
}

bool TSizeGrip::eventFilter(QObject* watched, QEvent* e) {
    // Compared with the size last followed, not the event's old size: a
    // hidden parent reports its resizes only when it is shown.
    if (watched == FParent && e->type() == QEvent::Resize && FParent->size() != FParentSize) {
        const QSize size = FParent->size();
        move(pos() + QPoint(size.width() - FParentSize.width(), size.height() - FParentSize.height()));
        FParentSize = size;
    }
    return QSizeGrip::eventFilter(watched, e);
}
