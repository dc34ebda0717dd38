/*
 * Exercises the translucent guide window that marks a docking place: its shared instance, its
 * geometry and rounded mask, its focus behaviour and its look. Instance() hands out one window for
 * the whole process, so what one test leaves on it reaches the next; FreshGuide hides it and
 * resets its look before a test works on it. ShowAt and HideGuide then drive it, and the tests
 * read back geometry, opacity and the mask, whose size Area gives in pixels.
 */
#include "platform/docking/GlowLabel.h"
#include "shell/views/uFrmDockGuide.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr TColor clActiveCaption = TColor(0x80000002u);
constexpr TColor clGray = TColor(0x808080);

// The guide as every caller finds it: hidden, in its ordinary look.
TfrmDockGuide* FreshGuide() {
    TfrmDockGuide* guide = TfrmDockGuide::Instance();
    guide->HideGuide();
    guide->ResetAppearance();
    return guide;
}

// The rectangles of a QRegion do not overlap, so the sum counts no pixel twice; an empty region
// gives 0.
int Area(const QRegion& region) {
    int area = 0;
    for (const QRect& r : region)
        area += r.width() * r.height();
    return area;
}

TEST(DockGuide, IsOneWindowMadeOnFirstUse) {
    // Taken without FreshGuide, so the colour, the alpha of 100 and the empty message must hold by
    // themselves. A test that changes the look has to reset it, or this one depends on the order
    // of the run.
    TfrmDockGuide* guide = TfrmDockGuide::Instance();
    EXPECT_EQ(TfrmDockGuide::Instance(), guide);
    EXPECT_EQ(TfrmDockGuide::Existing(), guide);
    EXPECT_TRUE(guide->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(guide->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(guide->Color(), clActiveCaption);
    EXPECT_EQ(guide->AlphaBlendValue(), 100);
    EXPECT_TRUE(guide->Msg->text().isEmpty());
}

TEST(DockGuide, HidingAGuideThatWasNeverShownDoesNothing) {
    // A guide of the test's own: the shared one may have been shown by another test, and its
    // native window would then exist already.
    auto guide = std::make_unique<TfrmDockGuide>();
    const QRect before = guide->geometry();
    guide->HideGuide();
    EXPECT_FALSE(guide->isVisible());
    EXPECT_FALSE(guide->testAttribute(Qt::WA_WState_Created)); // no window was made
    EXPECT_EQ(guide->geometry(), before);
}

TEST(DockGuide, AnEmptyRectangleShowsNothing) {
    TfrmDockGuide* guide = FreshGuide();
    guide->ShowAt(QRect(10, 10, 0, 0));
    EXPECT_FALSE(guide->isVisible());

    guide->ShowAt(QRect(10, 10, 50, 50));
    ASSERT_TRUE(guide->isVisible());
    // On a visible guide an empty rectangle hides it, where the first half could pass if the call
    // were simply ignored.
    guide->ShowAt(QRect(30, 30, 0, 0));
    EXPECT_FALSE(guide->isVisible());
}

TEST(DockGuide, ShowsOverTheRectangleWithRoundedCorners) {
    TfrmDockGuide* guide = FreshGuide();
    guide->ShowAt(QRect(50, 60, 200, 100));

    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->geometry(), QRect(50, 60, 200, 100));
    const QRegion shape = guide->mask();
    // The mask is in the window's own coordinates: in 200 by 100 pixels, (100, 50) is the middle,
    // and the last column and row are 199 and 99.
    EXPECT_TRUE(shape.contains(QPoint(100, 50)));
    EXPECT_TRUE(shape.contains(QPoint(100, 0)));
    EXPECT_TRUE(shape.contains(QPoint(0, 50)));
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99)})
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_NEAR(guide->windowOpacity(), 100 / 255.0, 0.01);
    guide->HideGuide();
    EXPECT_FALSE(guide->isVisible());
}

TEST(DockGuide, NeverTakesTheFocus) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    // Without an active window there is no focus to lose, and the checks below would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    TfrmDockGuide* guide = FreshGuide();
    guide->ShowAt(QRect(20, 20, 200, 100));
    QTest::qWait(20);
    // The second call moves a guide that is already up, which must leave the focus alone just as
    // the first showing does.
    guide->ShowAt(QRect(40, 40, 120, 80));
    QTest::qWait(20);

    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_FALSE(guide->isActiveWindow());
    guide->HideGuide();
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST(DockGuide, WhiteTextIsSeeThroughAndTheLookResets) {
    TfrmDockGuide* guide = FreshGuide();
    guide->ShowAt(QRect(0, 0, 300, 120));
    const int plain = Area(guide->mask());

    guide->SetAlphaBlendValue(220);
    guide->SetColor(clGray);
    guide->Msg->setText(QStringLiteral("Creating search index for module [KJV]"));
    guide->ShowAt(QRect(0, 0, 300, 120));
    EXPECT_LT(Area(guide->mask()), plain);
    EXPECT_NEAR(guide->windowOpacity(), 220 / 255.0, 0.01);

    guide->ResetAppearance();
    EXPECT_EQ(guide->Color(), clActiveCaption);
    EXPECT_EQ(guide->AlphaBlendValue(), 100);
    EXPECT_TRUE(guide->Msg->text().isEmpty());
    // The reset reaches the window's opacity at once; the mask is compared after another ShowAt.
    EXPECT_NEAR(guide->windowOpacity(), 100 / 255.0, 0.01);
    guide->ShowAt(QRect(0, 0, 300, 120));
    EXPECT_EQ(Area(guide->mask()), plain);
    guide->HideGuide();
}

TEST(DockGuide, TheMessageIsCentredWrappedWhiteAndThirteenPixelsHigh) {
    TfrmDockGuide* guide = FreshGuide();
    EXPECT_EQ(guide->Msg->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(guide->Msg->wordWrap());
    EXPECT_EQ(guide->Msg->font().pixelSize(), 13);
    EXPECT_EQ(guide->Msg->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(guide->Msg->GlowColor(), TColor(0xF0CAA6));
}

} // namespace
