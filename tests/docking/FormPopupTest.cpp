/*
 * Exercises a popup window that hosts a form: where it is placed, at what size it opens, how it
 * tells that it closes, and how its corner grip resizes it. Placement is tested as a plain
 * calculation over a table of cases. The other tests share a fixture that puts a 240 by 160 form
 * with one edit into a popup and counts the close notices. They run the event loop after opening
 * or closing the popup, so that focus and deferred work settle before the checks.
 */
#include "platform/docking/FormPopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

TEST(FormPopup, PlaceInWorkArea) {
    // With this area and size the largest x is 1000 - 300 = 700 and the largest y is 700 - 200 -
    // 15 = 485. A point beyond either is pulled back to it, each axis on its own.
    const QRect area(0, 0, 1000, 700);
    const QSize size(300, 200);
    const struct {
        const char* name;
        QPoint point;
        // Kept free at the lower edge only. With 0 the largest y becomes 700 - 200 = 500.
        int bottomGap;
        QPoint place;
    } cases[] = {
        {"Fits", QPoint(100, 100), 15, QPoint(100, 100)},
        {"PassesTheRightEdge", QPoint(800, 100), 15, QPoint(700, 100)},
        {"EndsInsideTheGap", QPoint(100, 490), 15, QPoint(100, 485)},
        {"EndsAtTheGap", QPoint(100, 485), 15, QPoint(100, 485)},
        {"NoGap", QPoint(100, 600), 0, QPoint(100, 500)},
        {"BothWays", QPoint(950, 650), 15, QPoint(700, 485)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormPopup::PlaceInWorkArea(c.point, size, area, c.bottomGap), c.place) << c.name;
}

class FormPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        edit = new QLineEdit(form);
        layout->addWidget(edit);
        form->resize(240, 160);
        popup = std::make_unique<TFormPopup>();
        popup->SetPopupForm(form);
        popup->OnClosePopup = [this](TFormPopup& sender) {
            ++closes;
            // Read inside the handler, so it shows that the popup still has its last size when it
            // reports the closing.
            sizeAtClose = sender.size();
        };
    }

    std::unique_ptr<TFormPopup> popup;
    // A plain pointer, because the popup becomes the form's parent and Qt then deletes the form
    // together with it.
    QWidget* form = nullptr;
    QLineEdit* edit = nullptr;
    int closes = 0;
    QSize sizeAtClose;
};

TEST_F(FormPopupTest, OpensAtTheSizeItIsGivenAndGivesTheFocusToTheForm) {
    QSize offered;
    // The size comes in by reference as a proposal, 240 + 2 by 160 + 2, and whatever the handler
    // leaves in it is the size the popup opens at.
    popup->OnBeforePopup = [&](TFormPopup&, QSize& size) {
        offered = size;
        size = QSize(320, 260);
    };
    popup->Popup(QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(offered, QSize(242, 162)); // the form and the frame
    EXPECT_EQ(popup->size(), QSize(320, 260));
    EXPECT_TRUE(popup->IsPoppedUp());
    EXPECT_EQ(form->parentWidget(), popup.get());
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(FormPopupTest, TellsItClosesOncePerShowingWhateverClosesIt) {
    popup->Popup(QPoint(10, 10));
    QApplication::processEvents();
    // The key goes to the edit inside the form, not to the popup, so closing must also work from a
    // focused child.
    QTest::keyClick(edit, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(closes, 1);

    popup->Popup(QPoint(10, 10));
    popup->resize(300, 220);
    popup->ClosePopup();
    // The second call finds the popup already closed and must stay silent: closes goes from 1 to
    // 2, not 3.
    popup->ClosePopup();
    QApplication::processEvents();
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(sizeAtClose, QSize(300, 220));
}

TEST_F(FormPopupTest, TheCornerGripResizesThePopup) {
    popup->Popup(QPoint(10, 10));
    QApplication::processEvents();
    auto* grip = popup->findChild<QWidget*>(QStringLiteral("grip"));
    ASSERT_TRUE(grip);
    const QSize before = popup->size();
    // QRect::bottomRight() is the last pixel inside, so a popup 242 wide ends at x 241 and the
    // grip at 240, leaving one pixel for the frame.
    EXPECT_EQ(grip->geometry().bottomRight(), QPoint(before.width() - 2, before.height() - 2));
    const QPoint start = grip->mapToGlobal(QPoint(5, 5));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grip, &press);
    // A move names no button of its own but carries the left button as held. The local and the
    // global position both shift by (40, 20), so the expected growth is the same whichever the
    // grip reads.
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 25), QPointF(start + QPoint(40, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(45, 25), QPointF(start + QPoint(40, 20)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &release);
    EXPECT_EQ(popup->size(), before + QSize(40, 20));
    // The grip keeps to the corner.
    EXPECT_EQ(grip->geometry().bottomRight(), QPoint(popup->width() - 2, popup->height() - 2));
}
