/*
 * Keeps a table of the widgets whose painting is switched off, with a count for each, so that
 * nested locks on one widget combine. A widget is in the table only from its first lock to its
 * last unlock or its destruction. Beside that stand a scope object for the wait cursor and the
 * sizing of a combo box's list.
 */
#include "foundation/ui/uUtilsUI.h"

#include "foundation/ui/FormUtils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QStyle>
#include <QWidget>

namespace Utils {

namespace {

struct TRedrawLock {
    int count = 0;
    QMetaObject::Connection forget; // drops the entry when the widget is freed
};

// On the GUI thread only, like the widgets it counts.
QHash<QWidget*, TRedrawLock>& RedrawLocks() {
    static QHash<QWidget*, TRedrawLock> locks;
    return locks;
}

} // namespace

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }

void LockRedraw(QWidget* control, bool lock) {
    if (!control)
        return;
    auto& locks = RedrawLocks();
    const auto found = locks.find(control);
    if (lock) {
        if (found != locks.end()) {
            ++found->count;
            return;
        }
        control->setUpdatesEnabled(false);
        // The key is the widget's address, so an entry that outlived its widget could pass for a
        // lock on a new widget at the same address.
        TRedrawLock entry{1, QObject::connect(control, &QObject::destroyed, [control] { RedrawLocks().remove(control); })};
        locks.insert(control, entry);
        return;
    }
    if (found == locks.end())
        return;
    // After two locks the count goes 2, 1, 0, and only the second unlock gets past this line.
    if (--found->count > 0)
        return;
    // Without this, each round of lock and unlock would leave one more connection on the widget.
    QObject::disconnect(found->forget);
    locks.erase(found);
    // Enabling updates again repaints the widget and its children.
    control->setUpdatesEnabled(true);
}

void FitComboDropDownWidth(QComboBox* comboBox) {
    if (!comboBox)
        return;
    int widest = 0;
    for (int i = 0; i < comboBox->count(); ++i)
        widest = std::max(widest, GlobalUtils::TextWidthInControl(comboBox, comboBox->font(), comboBox->itemText(i)));
    const QStyle* style = comboBox->style();
    const int width = widest + style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, comboBox) +
                      2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, comboBox);
    if (comboBox->width() < width)
        comboBox->view()->setMinimumWidth(width);
}

} // namespace Utils
