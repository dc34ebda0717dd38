// The skinned border: the window frameless under the program's title bar,
// its buttons, the move by the bar and the resize by the border (what the
// offscreen platform allows: the program moves and resizes itself there),
// and the desktop's decorations back when it goes.

#include "foundation/ui/SkinnedBorder.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(SkinnedBorder, EdgesOfTheBorder) {
    const QSize window(200, 100);
    // In a 200 by 100 window the last column is 199 and the last row 99. A point two pixels in
    // from an edge still counts as border, while (4, 4) is already inside. Near two edges at once
    // the flags are combined.
    const struct {
        QPoint Point;
        Qt::Edges Edges;
    } cases[] = {
        {{100, 50}, {}},
        {{0, 50}, Qt::LeftEdge},
        {{199, 50}, Qt::RightEdge},
        {{100, 2}, Qt::TopEdge},
        {{100, 97}, Qt::BottomEdge},
        {{1, 1}, Qt::TopEdge | Qt::LeftEdge},
        {{198, 99}, Qt::BottomEdge | Qt::RightEdge},
        {{4, 4}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSkinnedBorder::EdgesAt(window, c.Point), c.Edges) << c.Point.x() << "," << c.Point.y();
}

TEST(SkinnedBorder, MainWindowGetsTheBarAboveItsMenuAndItsFrameBack) {
    QMainWindow window;
    // Qt replaces [*] with a mark only while the window is modified, so the caption must come out
    // without it.
    window.setWindowTitle(QStringLiteral("Orvanto[*]"));
    auto* menu = new QMenuBar(&window);
    menu->addMenu(QStringLiteral("&File"));
    window.setMenuBar(menu);
    window.setCentralWidget(new QLabel(QStringLiteral("text")));
    window.setGeometry(100, 100, 400, 300);
    window.show();
    // Declared after the window, so it is destroyed first, while the window it was given still
    // exists.
    TSkinnedBorder border(window);
    border.SetOn(true);
    ASSERT_TRUE(border.IsOn());
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    // Qt hides a window when its flags change, so it has to be shown again for the user not to
    // lose it.
    EXPECT_TRUE(window.isVisible()) << "shown again after the change of flags";
    TSkinnedTitleBar* bar = border.TitleBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("spTB"));
    EXPECT_EQ(bar->lblCaption->text(), QStringLiteral("Orvanto"));
    window.setWindowTitle(QStringLiteral("Orvanto - KJV"));
    EXPECT_EQ(bar->lblCaption->text(), QStringLiteral("Orvanto - KJV"));
    // While the border is on, the menu bar has to stay within whatever fills the window's menu
    // widget slot. Once it is off, the slot must hold that same menu bar again.
    EXPECT_TRUE(window.menuWidget()->isAncestorOf(menu));
    EXPECT_EQ(window.centralWidget()->mapTo(&window, QPoint()).x(), TSkinnedBorder::BorderWidth);

    border.SetOn(false);
    EXPECT_FALSE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.menuWidget(), menu);
    EXPECT_EQ(window.menuBar(), menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(window.centralWidget()->mapTo(&window, QPoint()).x(), 0);
}

// A plain window (the picture viewer's kind): the bar on top of its layout.
class BorderWindow : public ::testing::Test {
protected:
    // The layout has no margins of its own. The border is put on a window already shown, and the
    // wait comes last because the change of flags shows the window anew.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(QStringLiteral("picture")));
        window.setWindowTitle(QStringLiteral("Graphics viewer"));
        window.setGeometry(100, 100, 400, 300);
        window.show();
        border.SetOn(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    // Must stay below the window: members are built in order and destroyed in reverse, so the
    // border starts after the window and ends before it.
    TSkinnedBorder border{window};
};

TEST_F(BorderWindow, CaptionButtons) {
    TSkinnedTitleBar* bar = border.TitleBar();
    EXPECT_EQ(bar->mapTo(&window, QPoint()), QPoint(TSkinnedBorder::BorderWidth, TSkinnedBorder::BorderWidth));
    // The same button maximizes and restores, and a double click on the bar toggles in the same
    // way.
    bar->btnMaximize->click();
    EXPECT_TRUE(window.isMaximized());
    bar->btnMaximize->click();
    EXPECT_FALSE(window.isMaximized()) << "restored";
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_TRUE(window.isMaximized()) << "double click on the bar";
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_FALSE(window.isMaximized());
    bar->btnMinimize->click();
    EXPECT_TRUE(window.isMinimized());
    // Brings the window back from its minimized state, so that the close button is tried on a
    // normal one.
    window.showNormal();
    bar->btnClose->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(BorderWindow, DraggingTheBarMovesAndTheBorderResizes) {
    TSkinnedTitleBar* bar = border.TitleBar();
    const QPoint start = window.pos();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(40, 5));
    // From (40, 5) to (70, 25) is a drag of 30 right and 20 down, which the window's position must
    // repeat.
    QTest::mouseMove(bar, QPoint(70, 25));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(70, 25));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));

    const QSize size = window.size();
    // Two pixels in from both the right and the bottom edge, so the press takes hold of both and
    // one drag changes width and height.
    const QPoint corner(size.width() - 2, size.height() - 2);
    QTest::mousePress(&window, Qt::LeftButton, {}, corner);
    QTest::mouseMove(&window, corner + QPoint(50, 40));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, corner + QPoint(50, 40));
    EXPECT_EQ(window.size(), size + QSize(50, 40));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20)) << "the bottom-right corner moves alone";
}

} // namespace
