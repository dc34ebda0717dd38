/*
 * Checks two widget helpers on real Qt widgets: a counted redraw lock, and the widening of a combo
 * box's drop-down list. The lock tests follow updatesEnabled through nested, unpaired and
 * abandoned locks. The combo tests compare the list's minimum width for a narrow and a wide box.
 */
#include "foundation/ui/uUtilsUI.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(LockRedraw, NestedLocksPaintAgainOnlyAfterTheLastUnlock) {
    QWidget parent;
    auto* child = new QWidget(&parent);
    Utils::LockRedraw(&parent, true);
    EXPECT_FALSE(parent.updatesEnabled());
    // Qt passes the disabled state on to child widgets, so locking the parent is enough.
    EXPECT_FALSE(child->updatesEnabled());
    Utils::LockRedraw(&parent, true);
    Utils::LockRedraw(&parent, false);
    EXPECT_FALSE(parent.updatesEnabled());
    Utils::LockRedraw(&parent, false);
    EXPECT_TRUE(parent.updatesEnabled());
    EXPECT_TRUE(child->updatesEnabled());

    // An unpaired unlock does not spoil the next lock.
    Utils::LockRedraw(&parent, false);
    // Had the extra unlock taken the count to -1, this lock would only bring it back to 0 and
    // painting would stay on.
    Utils::LockRedraw(&parent, true);
    EXPECT_FALSE(parent.updatesEnabled());
    Utils::LockRedraw(&parent, false);
    EXPECT_TRUE(parent.updatesEnabled());
    Utils::LockRedraw(nullptr, true);
}

TEST(LockRedraw, AWidgetFreedWhileLockedLeavesNoCountBehind) {
    // The next widget is made at the freed one's address.
    alignas(QWidget) unsigned char storage[sizeof(QWidget)];
    auto* freed = new (storage) QWidget;
    Utils::LockRedraw(freed, true);
    freed->~QWidget();
    auto* next = new (storage) QWidget;
    // If the count of 1 survived for this address, this lock would make it 2 and the single unlock
    // below would leave updates off.
    Utils::LockRedraw(next, true);
    EXPECT_FALSE(next->updatesEnabled());
    Utils::LockRedraw(next, false);
    EXPECT_TRUE(next->updatesEnabled());
    next->~QWidget();
}

TEST(FitComboDropDownWidth, WidensTheListOfANarrowBoxOnly) {
    const QString longItem = QStringLiteral("The Second Epistle General of Peter, with notes");
    QComboBox narrow;
    narrow.addItems({QStringLiteral("Gen"), longItem});
    narrow.resize(60, narrow.sizeHint().height());
    Utils::FitComboDropDownWidth(&narrow);
    EXPECT_GT(narrow.view()->minimumWidth(), QFontMetrics(narrow.font()).horizontalAdvance(longItem) + 20);
    narrow.showPopup();
    EXPECT_GE(narrow.view()->window()->width(), narrow.view()->minimumWidth());
    narrow.hidePopup();

    QComboBox wide;
    wide.addItems({QStringLiteral("Gen"), longItem});
    wide.resize(2000, wide.sizeHint().height());
    Utils::FitComboDropDownWidth(&wide);
    // 0 is Qt's initial minimum width, so the list of a box that is wide enough was left alone.
    EXPECT_EQ(wide.view()->minimumWidth(), 0);
}

} // namespace
