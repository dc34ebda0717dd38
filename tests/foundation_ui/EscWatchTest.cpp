/*
 * Checks that TEscWatch keeps the keys typed into its window: Esc is reported once, and other keys
 * arrive after the watch has ended, unless they were dropped.
 */
#include "foundation/ui/EscWatch.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(EscWatchTest, EscCountsOnceAndHeldInputFollowsUnlessDropped) {
    QWidget window;
    QLineEdit edit(&window);
    window.show();
    // Another window (a box the job asks in) takes its keys as usual.
    QLineEdit box;
    box.show();
    {
        TEscWatch watch(&window);
        QTest::keyClick(&edit, Qt::Key_Escape);
        QTest::keyClick(&edit, Qt::Key_X);
        QTest::keyClick(&box, Qt::Key_B);
        EXPECT_TRUE(watch.EscPressed());
        EXPECT_FALSE(watch.EscPressed());
        EXPECT_EQ(edit.text(), QString());
        EXPECT_EQ(box.text(), QStringLiteral("b"));
        // An Esc typed in the other window does not count for this watch.
        QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_FALSE(watch.EscPressed());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("x"));
    {
        TEscWatch watch(&window);
        QTest::keyClick(&edit, Qt::Key_Y);
        watch.DropHeldKeys();
        // Z is typed after the drop and is still expected to be lost, so dropping also covers
        // later keys.
        QTest::keyClick(&edit, Qt::Key_Z);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("x"));
}
