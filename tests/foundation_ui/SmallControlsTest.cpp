/*
 * Exercises small drawing and input pieces of the UI library: a gradient painter, a check box that
 * looks like a label, a tree that limits its scrolling and a style that fades toolbar icons.
 * Drawing goes into an image filled beforehand with a plain colour, so single pixels show what was
 * painted and what was left. Input is sent straight to the widget or replaced by a method call, so
 * no test relies on a real pointer.
 */
#include "foundation/ui/GradientFill.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovLabelCheckBox.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "foundation/ui/ovVirtualStringTreeEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>

namespace {

// The magenta ground survives wherever the gradient paints nothing, which the test with an unknown
// style relies on.
QImage Gradient(TColor from, TColor to, QSize size, int style) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    FillGradientRect(painter, from, to, image.rect(), style);
    return image;
}

// sendEvent returns after the widget has handled the event, so the result can be checked at once.
// The release reports no buttons held, as Qt does once the last one is up, and may lie outside the
// widget.
void Click(QWidget& widget, QPoint at, QPoint releaseAt) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, releaseAt, widget.mapToGlobal(releaseAt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

} // namespace

TEST(GradientFill, VerticalBandsRunFromTheFirstColourToTheSecond) {
    const QImage exact = Gradient(RGB(255, 255, 255), RGB(0, 0, 0), QSize(255, 4), 0);
    for (int x = 0; x < 255; ++x) {
        // Adding 127, half of 254, rounds to the nearest step. Column 0 gives 255, column 127
        // gives 255 - 32512 / 254 = 127 and column 254 gives 0.
        const int level = 255 - (x * 255 + 127) / 254; // MulDiv(x, -255, 254) added to 255
        ASSERT_EQ(exact.pixelColor(x, 2), QColor(level, level, level)) << x;
    }
    EXPECT_EQ(exact.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(exact.pixelColor(254, 3), QColor(Qt::black));

    // 100 columns: bands of no width draw nothing, so the first column shows
    // step 1 and the last step 253, one step from the two colours.
    const QImage narrow = Gradient(RGB(255, 0, 0), RGB(0, 0, 255), QSize(100, 3), 0);
    EXPECT_EQ(narrow.pixelColor(0, 1), QColor(254, 0, 1));
    EXPECT_EQ(narrow.pixelColor(99, 1), QColor(1, 0, 254));
    // Magenta has a red of 255, so an unpainted column would rise above its left neighbour and
    // fail here.
    for (int x = 1; x < 100; ++x) // every column painted, red falling
        EXPECT_LE(narrow.pixelColor(x, 1).red(), narrow.pixelColor(x - 1, 1).red()) << x;
}

TEST(GradientFill, HorizontalBandsAndSystemColours) {
    // With 600 rows there are more pixels than colour steps, so the first and last bands have some
    // height and the outer rows show the two colours exactly, unlike the 100 columns above.
    const QImage image = Gradient(clBtnFace, RGB(10, 20, 30), QSize(7, 600), 5);
    EXPECT_EQ(image.pixelColor(3, 0), ToQColor(clBtnFace));
    EXPECT_EQ(image.pixelColor(3, 599), QColor(10, 20, 30));
    EXPECT_EQ(image.pixelColor(0, 300), image.pixelColor(6, 300)); // bands cover the full width

    // A style the painter doesn't know draws nothing and leaves the ground as it was.
    const QImage unknown = Gradient(RGB(0, 0, 0), RGB(255, 255, 255), QSize(10, 10), 9);
    EXPECT_EQ(unknown.pixelColor(5, 5), QColor(Qt::magenta));
}

TEST(LabelCheckBox, OnlyRealChangesAndClicksFireOnClick) {
    TLabelCheckBox box(QStringLiteral("Done"));
    box.resize(120, 18);
    int clicks = 0;
    box.OnClick = [&](TLabelCheckBox& sender) {
        EXPECT_EQ(&sender, &box);
        ++clicks;
    };
    // The steps build on each other: the box starts unchecked, the state carries over from row to
    // row and the click count is a running total. Setting a new value from code fires OnClick just
    // as the mouse does.
    const struct {
        const char* what;
        std::function<void()> act;
        bool checked;
        int clicks;
    } steps[] = {
        {"set to the same value", [&] { box.SetChecked(false); }, false, 0},
        {"set to the other value", [&] { box.SetChecked(true); }, true, 1},
        {"set again", [&] { box.SetChecked(true); }, true, 1},
        {"clicked", [&] { Click(box, {30, 9}, {31, 9}); }, false, 2},
        {"released outside", [&] { Click(box, {30, 9}, {300, 9}); }, false, 2},
        {"Click", [&] { box.Click(); }, true, 3},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(box.Checked(), s.checked) << s.what;
        EXPECT_EQ(clicks, s.clicks) << s.what;
    }
    // A release outside must also end the pressed look, though it doesn't toggle the box.
    EXPECT_FALSE(box.Pressed());
}

TEST(LabelCheckBox, DrawnElsewhereWithTheGlyphLeftOfTheCaption) {
    TLabelCheckBox box(QStringLiteral("Done"));
    QPalette palette = box.palette();
    // Set on the box itself, so green in the image proves that the box's own palette is used when
    // it is drawn on a foreign painter.
    palette.setColor(box.backgroundRole(), QColor(0, 128, 0));
    box.setPalette(palette);
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    DrawLabelCheckBox(box, painter, image.rect());
    painter.end();
    EXPECT_EQ(image.pixelColor(119, 1), QColor(0, 128, 0));
    EXPECT_NE(image.pixelColor(8, 10), QColor(0, 128, 0));
}

TEST(VirtualStringTreeEx, NeverScrollsToTheRightByItself) {
    TVirtualStringTreeEx tree;
    tree.resize(200, 200);
    tree.setAutoScrollMargin(16);
    // Positions are taken in the viewport, read after the resize. Two pixels from an edge lies
    // within the margin of 16, and the centre lies outside it.
    const QRect area = tree.viewport()->rect();
    using T = TVirtualStringTreeEx;
    const struct {
        const char* where;
        QPoint at;
        int directions;
    } cases[] = {
        {"middle", area.center(), 0},
        {"left edge", QPoint(2, area.center().y()), T::sdLeft},
        {"right edge", QPoint(area.right() - 2, area.center().y()), 0},
        {"top edge", QPoint(area.center().x(), 2), T::sdUp},
        {"bottom edge", QPoint(area.center().x(), area.bottom() - 2), T::sdDown},
        {"bottom-right corner", QPoint(area.right() - 2, area.bottom() - 2), T::sdDown},
        {"top-left corner", QPoint(2, 2), T::sdLeft | T::sdUp},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tree.DetermineScrollDirections(c.at), c.directions) << c.where;
    // Qt's built-in auto-scroll would also go to the right, so it has to stay off for the rule
    // above to hold.
    EXPECT_FALSE(tree.hasAutoScroll());
}

TEST(ToolbarIconPainter, OnlyButtonsAtRestShowTheFadedIcon) {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QToolBar toolbar;
    QAction* action = toolbar.addAction(QIcon(red), QStringLiteral("Go"));
    // The widget of a separator is no QToolButton, so the installer also meets a child of another
    // kind.
    toolbar.addSeparator();
    InstallToolbarIconPainter(&toolbar);
    auto* button = qobject_cast<QToolButton*>(toolbar.widgetForAction(action));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->style(), TTlbDrawIconHelper::Instance());

    const auto centre = [&](QStyle::State extra) {
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.rect = QRect(0, 0, 24, 24);
        // Replaces the state that initFrom took from the button, so only the state under test
        // counts. The icon of 16 pixels is centred in 24, which puts (12, 12) inside it.
        option.state = QStyle::State_Enabled | extra;
        option.icon = QIcon(red);
        option.iconSize = QSize(16, 16);
        option.toolButtonStyle = Qt::ToolButtonIconOnly;
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        button->style()->drawControl(QStyle::CE_ToolButtonLabel, &option, &painter, button);
        return image.pixelColor(12, 12);
    };
    const QColor resting = centre(QStyle::State_None);
    EXPECT_NE(resting, QColor(Qt::red));
    // Red blended with white alone would keep its red channel at 255, so the resting icon must be
    // changed by more than transparency.
    EXPECT_LT(resting.red(), 255);
    for (QStyle::State state : {QStyle::State_MouseOver, QStyle::State_Sunken, QStyle::State_On})
        EXPECT_EQ(centre(state), QColor(Qt::red)) << int(state);
}
