/*
 * Drives the add-verse pop-up by keyboard, by focus and through its Bible menu, and checks what it
 * reports when it closes. The fixture shows the pop-up over an owner window and records each close
 * in closes, chosen and range. A test acts, lets events run with Settle, and then reads those
 * three fields, so a cancel shows as one close with chosen false.
 */
#include "bibleview/TAddVersePopup.h"
#include "bibleview/TBibleMenu.h"
#include "bibleview/TVerseSelectEdit.h"
#include "foundation/versification/BookNames.h"
#include "tests/support/ProgramFixture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The pop-up over a window of the verse list's, with the built-in English
// book names.
class AddVersePopupTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Start();
        owner = std::make_unique<QWidget>();
        owner->setGeometry(50, 50, 400, 300);
        owner->show();
        owner->activateWindow();
        QApplication::processEvents();
        popup = std::make_unique<TfrmAddVerse>();
        popup->ShowAt(owner.get(), QPoint(120, 120));
        // The result is read inside the close handler, as a caller of the pop-up would read it;
        // the counter also shows up a second close.
        popup->OnClose = [this](TPopupForm&) {
            ++closes;
            chosen = popup->Chosen();
            range = popup->ChosenRange();
        };
        QApplication::processEvents();
    }
    // The pop-up goes before the window it was shown over, and both go before the base fixture is
    // torn down.
    void TearDown() override {
        popup.reset();
        owner.reset();
        ProgramFixture::TearDown();
    }
    // Several rounds, because handling one event may post another that is delivered in the next
    // round.
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<QWidget> owner;
    std::unique_ptr<TfrmAddVerse> popup;
    int closes = 0;
    bool chosen = false;
    TBCVR range;
};

TEST_F(AddVersePopupTest, AShortReferenceAndEnterChooseTheVerse) {
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &popup->Edit());
    QTest::keyClicks(&popup->Edit(), QStringLiteral("Jn 3:16"));
    QApplication::processEvents();
    ASSERT_TRUE(popup->Edit().PopupVisible());
    // The completion list is open here, so this one Return has to accept the reference and close
    // the pop-up as well.
    QTest::keyClick(&popup->Edit(), Qt::Key_Return);
    Settle();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->Edit().PopupVisible()) << "the completion list goes with the pop-up";
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(chosen);
    // John is book 43, so "Jn 3:16" becomes 43, 3, 16, widened to a range of one verse.
    EXPECT_TRUE(SameBCVR(range, BCVToBCVR(MakeBCV(43, 3, 16)))) << BCVRToDottedStr(range);
}

TEST_F(AddVersePopupTest, EscapeCancels) {
    QTest::keyClicks(&popup->Edit(), QStringLiteral("Jn 3:16"));
    // A complete reference has been typed, yet Escape must still report nothing chosen.
    QTest::keyClick(&popup->Edit(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(chosen);
}

TEST_F(AddVersePopupTest, AClickOutsideCancels) {
    QWidget elsewhere;
    elsewhere.setGeometry(500, 400, 100, 80);
    elsewhere.show();
    // Activating another window stands for the click outside.
    elsewhere.activateWindow();
    Settle();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(chosen);
}

TEST_F(AddVersePopupTest, AVerseFromTheBibleMenuIsWrittenAndChosen) {
    TBibleMenu& menu = popup->Edit().BibleMenu();
    ASSERT_TRUE(menu.OnVerseClick);
    // Calls the menu's handler directly with Exodus 3:14, so no menu window is needed.
    menu.OnVerseClick(menu, 2, 3, 14);
    // Checked before Settle: the text is written during the call itself.
    EXPECT_EQ(popup->Edit().text(), GlobalUtils::BCVRToDisplayText(BCVToBCVR(MakeBCV(2, 3, 14)), 3));
    Settle();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(SameBCVR(range, BCVToBCVR(MakeBCV(2, 3, 14)))) << BCVRToDottedStr(range);
}

} // namespace
