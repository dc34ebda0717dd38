/*
 * Checks where a pop-up is placed, when it hides and how its shadow follows it. ClosePopup posts
 * an event instead of hiding at once, so the tests run processEvents between asking and checking.
 * The fixture's owner window has two edits, one the pop-up is shown for and one to move the focus
 * to, and closes counts the reports from OnClose.
 */
#include "bibleview/TPopupForm.h"
#include "foundation/ui/WindowShadow.h"

#include <QApplication>
#include <QLineEdit>
#include <QRect>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The rectangle is moved in from the side that sticks out: 900 + 200 = 1100 passes the edge at
// 1000, so the left becomes 800. Wider than the area it cannot fit, and the nearer edge counts:
// from -50 the left goes to 0, from -300 the right end goes to 1000, so the left is 1000 - 1200 =
// -200. The vertical place plays no part.
TEST(PopupForm, PopupLeftInWorkArea) {
    const QRect area(0, 0, 1000, 700);
    const QRect secondScreen(1000, 0, 1000, 700);
    const struct {
        const char* name;
        QRect rect;
        QRect area;
        int left;
    } cases[] = {
        {"Fits", QRect(100, 50, 200, 80), area, 100},
        {"TouchesTheRightEdge", QRect(800, 50, 200, 80), area, 800},
        {"WiderThanTheSpaceOnTheRight", QRect(900, 50, 200, 80), area, 800},
        {"StraddlesTheLeftEdge", QRect(-50, 50, 200, 80), area, 0},
        {"WhollyLeftOfTheArea", QRect(-300, 50, 100, 80), area, 0},
        {"WiderThanTheAreaNearerTheLeft", QRect(-50, 50, 1200, 80), area, 0},
        {"WiderThanTheAreaNearerTheRight", QRect(-300, 50, 1200, 80), area, -200},
        {"OnASecondScreen", QRect(1900, 50, 300, 80), secondScreen, 1700},
        {"BelowTheAreaOnlyTheTopIsOut", QRect(100, 690, 200, 80), area, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupLeftInWorkArea(c.rect, c.area), c.left) << c.name;
}

class PopupFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(owner.get());
        edit = new QLineEdit(owner.get());
        other = new QLineEdit(owner.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        owner->setGeometry(100, 100, 300, 120);
        owner->show();
        owner->activateWindow();
        QApplication::processEvents();
        edit->setFocus();
        popup = std::make_unique<TPopupForm>();
        popup->OnClose = [this](TPopupForm&) { ++closes; };
    }
    void TearDown() override {
        // The pop-up goes while the owner it was shown for still exists.
        popup.reset();
        owner.reset();
    }
    void Show() { popup->PopupAt(edit, 120, 150, 200, 100); }

    std::unique_ptr<QWidget> owner;
    QLineEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    std::unique_ptr<TPopupForm> popup;
    int closes = 0;
};

TEST_F(PopupFormTest, HidesOnlyWhenThePostedHideArrives) {
    Show();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->OwnerForm(), owner.get());
    EXPECT_EQ(QApplication::focusWidget(), edit) << "showing takes no focus";

    popup->ClosePopup();
    popup->ClosePopup();
    EXPECT_TRUE(popup->isVisible()) << "the hide waits for the posted event";
    EXPECT_EQ(closes, 0);
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(closes, 1) << "two closes, one report";

    popup->ClosePopup();
    QApplication::processEvents();
    EXPECT_EQ(closes, 1) << "closing a hidden pop-up does nothing";

    Show();
    popup->ClosePopup();
    QApplication::processEvents();
    EXPECT_EQ(closes, 2) << "reported once per showing";
}

TEST_F(PopupFormTest, AHideAskedForEarlierLeavesANewShowingAlone) {
    Show();
    popup->ClosePopup();
    // Showing again must cancel the hide already posted, or that event would hide the new showing.
    Show();
    QApplication::processEvents();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(closes, 0);
}

TEST_F(PopupFormTest, TheOwnerMovingClosingOrHidingClosesIt) {
    const struct {
        const char* name;
        std::function<void(QWidget&)> act;
    } cases[] = {
        {"Move", [](QWidget& w) { w.move(w.pos() + QPoint(30, 20)); }},
        {"Close", [](QWidget& w) { w.close(); }},
        {"Hide", [](QWidget& w) { w.hide(); }},
    };
    int expected = 0;
    for (const auto& c : cases) {
        // The case before may have left the owner hidden or closed, so it is shown again first.
        owner->show();
        QApplication::processEvents();
        Show();
        QApplication::processEvents();
        c.act(*owner);
        QApplication::processEvents();
        EXPECT_FALSE(popup->isVisible()) << c.name;
        EXPECT_EQ(closes, ++expected) << c.name;
    }
}

TEST_F(PopupFormTest, TheOwnersControlGetsTheFocusBackUnlessTheUserMovedIt) {
    TPopupForm holder(nullptr, true);
    // An edit inside the pop-up can hold the focus, which the plain pop-up of the fixture has
    // nothing for.
    auto* own = new QLineEdit(&holder);
    holder.PopupAt(edit, 120, 150, 200, 60);
    holder.activateWindow();
    own->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), own);
    holder.ClosePopup();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit) << "the focus was in the pop-up";

    Show();
    // Here the focus has left for other before the close, and giving it back to edit would take it
    // from the user.
    other->setFocus();
    popup->ClosePopup();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), other);
}

// The shadow falls 7 pixels right of and below the pop-up, at opacity 50,
// follows a change of height and goes with the pop-up; on a desktop that
// cannot blend windows there is none.
TEST_F(PopupFormTest, TheShadowComesAndGoesWithThePopup) {
    // CanBlend is shared by the whole program, so the destructor puts it back even when an ASSERT
    // leaves the test early.
    struct TRestore {
        std::function<bool()> Previous = TWindowShadow::CanBlend;
        ~TRestore() { TWindowShadow::CanBlend = Previous; }
    } restore;
    TWindowShadow::CanBlend = [] { return true; };
    TWindowShadow& shadow = popup->Shadow();
    EXPECT_EQ(shadow.Size(), 7);
    EXPECT_EQ(shadow.Opacity(), 50);
    Show();
    ASSERT_TRUE(shadow.isVisible());
    EXPECT_EQ(shadow.Source(), popup->geometry());
    EXPECT_EQ(shadow.geometry(), popup->geometry().translated(7, 7));

    popup->SetPopupHeight(160);
    // Same corner and width, with the height alone grown from 100 to 160; the shadow takes it over
    // at once, without an event.
    EXPECT_EQ(shadow.Source(), QRect(popup->geometry().topLeft(), QSize(200, 160)));

    popup->ClosePopup();
    QApplication::processEvents();
    EXPECT_FALSE(shadow.isVisible());
    EXPECT_FALSE(popup->isVisible());

    TWindowShadow::CanBlend = [] { return false; };
    Show();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(shadow.isVisible()) << "no blending, no shadow";
}
