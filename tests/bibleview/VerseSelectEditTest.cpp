/*
 * Drives the verse edit with simulated keys, clicks and wheel turns in a small dialog and checks
 * its list of candidates. Typed text goes to OnPopulate, which fills the list, and a chosen row
 * comes back through OnSelectedItem. The dialog has a default button, so the tests can see which
 * Enter and Escape presses the edit keeps and which it passes on. A choice is reported only after
 * the key or mouse handler has returned, so events must be processed before chosen is read.
 */
#include "bibleview/TPopupForm.h"
#include "bibleview/TVerseSelectEdit.h"
#include "foundation/base/ProcessInfo.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// An edit in a dialog whose candidates are the lines of a fixed list that
// begin with the typed text.
class VerseSelectEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(dialog.get());
        // Both edits belong to the dialog; the raw pointers end with it in TearDown.
        edit = new TVerseSelectEdit(dialog.get());
        second = new TVerseSelectEdit(dialog.get());
        layout->addWidget(edit);
        layout->addWidget(second);
        auto* ok = new QPushButton(QStringLiteral("OK"), dialog.get());
        // An Enter the edit does not consume presses this button and accepts the dialog, which is
        // how the tests notice it.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
        layout->addWidget(ok);
        dialog->setGeometry(100, 100, 260, 120);
        // Each proposal's value is ten times its place in candidates, not its row in the list, so
        // a value shows which candidate was meant. "Job 3:1" is at place 2 and gives 20.
        edit->OnPopulate = [this](TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
            ++populates;
            items.clear();
            for (size_t i = 0; i < candidates.size(); ++i)
                if (candidates[i].startsWith(text, Qt::CaseInsensitive))
                    items.push_back({candidates[i], int(i) * 10});
        };
        edit->OnSelectedItem = [this](TVerseSelectEdit&, const TTypedProposals& items, int index) {
            // The index is a row of the items shown; at() throws if the edit reports a row the
            // list does not have.
            chosen.push_back(items.at(size_t(index)).Value);
        };
        dialog->show();
        // Focus can be given once the window is active, so events are processed before and after
        // setFocus.
        dialog->activateWindow();
        QApplication::processEvents();
        edit->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override {
        dialog.reset();
        // Puts the normal clock back, since a test may have installed one that reads a local
        // variable.
        SetTickCountSource({});
    }

    void Type(const char* text) {
        // Keys go straight to the first edit, whichever widget has the focus.
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QApplication::processEvents();
    }
    void Key(Qt::Key key) {
        QTest::keyClick(edit, key);
        QApplication::processEvents();
    }
    QWidget* Viewport() { return edit->ListBox().viewport(); }
    // The mouse on the list, as the list's window hands it on.
    void Mouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::NoButton) {
        // A press reports its button as held; moves and releases report none, as with a real
        // mouse.
        QMouseEvent event(type, QPointF(pos), Viewport()->mapToGlobal(QPointF(pos)), button,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &event);
    }
    void Click(const QPoint& pos, Qt::MouseButton button) {
        Mouse(QEvent::MouseButtonPress, pos, button);
        Mouse(QEvent::MouseButtonRelease, pos, button);
    }
    QPoint RowCentre(int row) {
        // The rectangle is in viewport coordinates, the ones Mouse sends its events in.
        return edit->ListBox().visualRect(edit->ListBox().model()->index(row, 0)).center();
    }

    std::unique_ptr<QDialog> dialog;
    TVerseSelectEdit* edit = nullptr;
    TVerseSelectEdit* second = nullptr;
    // Three of the four begin with "jo", and their order here is their order in the list.
    std::vector<QString> candidates = {QStringLiteral("John 3:16"), QStringLiteral("Jonah 3:1"),
                                       QStringLiteral("Job 3:1"), QStringLiteral("Genesis 1:1")};
    int populates = 0;
    std::vector<int> chosen;
};

TEST_F(VerseSelectEditTest, TypingListsTheCandidatesAndEnterChoosesTheHighlightedOne) {
    Type("jo");
    ASSERT_TRUE(edit->PopupVisible());
    EXPECT_EQ(edit->ListBox().count(), 3);
    const QRect popup = edit->Popup().geometry();
    EXPECT_EQ(popup.top(), edit->mapToGlobal(QPoint(0, edit->height())).y()) << "under the edit";
    EXPECT_GE(popup.width(), edit->width());
    // One row for each of the three matches, and two pixels more.
    EXPECT_EQ(popup.height(), 3 * edit->ListBox().ItemHeight() + 2);
    EXPECT_EQ(QApplication::focusWidget(), edit) << "the list never takes the focus";

    // No row is highlighted at first, so the first Down goes to row 0 and the second to row 1.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(edit->ListBox().ItemIndex(), 1);
    // Sent without the Key helper, which would process events and hide that the choice is reported
    // later.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(chosen.empty()) << "reported once the key handler has finished";
    QApplication::processEvents();
    EXPECT_EQ(chosen, std::vector<int>{10});
    EXPECT_EQ(edit->text(), u"Jonah 3:1");
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_TRUE(dialog->isVisible()) << "the dialog's default button never saw the Enter";

    // The list keeps its lines: Enter chooses from them again.
    Key(Qt::Key_Return);
    EXPECT_EQ(chosen, (std::vector<int>{10, 10}));
}

TEST_F(VerseSelectEditTest, EnterWithNoRowHighlightedChoosesTheFirst) {
    // Row 0 is "John 3:16", whose value is 0.
    Type("jo");
    Key(Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>{0});
    EXPECT_EQ(edit->text(), u"John 3:16");
}

TEST_F(VerseSelectEditTest, EnterWithAnEmptyListGoesToTheDialog) {
    // No candidate begins with "x", so there is no row to choose and the key is left to the
    // dialog.
    Type("x");
    EXPECT_FALSE(edit->PopupVisible());
    Key(Qt::Key_Return);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << "the default button had the Enter";
}

TEST_F(VerseSelectEditTest, EscapeClosesAnOpenListAndGoesNoFurther) {
    Type("jo");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_TRUE(dialog->isVisible());
    // The first Escape was used up by the open list; the second finds it closed and reaches the
    // dialog.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible()) << "with the list closed the dialog has the key";
}

TEST_F(VerseSelectEditTest, DeletingTheLastCharacterClosesTheListWithoutPopulating) {
    Type("j");
    ASSERT_TRUE(edit->PopupVisible());
    // Backspace leaves the text empty, and an empty text must close the list without a call to
    // OnPopulate.
    const int before = populates;
    Key(Qt::Key_Backspace);
    EXPECT_EQ(populates, before);
    EXPECT_FALSE(edit->PopupVisible());
}

TEST_F(VerseSelectEditTest, NothingFoundClosesTheEmptyList) {
    Type("jo");
    ASSERT_TRUE(edit->PopupVisible());
    Type("x");
    EXPECT_FALSE(edit->PopupVisible()) << "no empty box is left open under the edit";
    EXPECT_EQ(edit->ListBox().count(), 0);

    Type("x");
    EXPECT_FALSE(edit->PopupVisible()) << "a closed list stays closed";
    // The text is "joxx" here. One Backspace leaves "jox", which still matches nothing; the second
    // restores "jo" and its three candidates.
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(edit->PopupVisible()) << "candidates again open it again";
}

TEST_F(VerseSelectEditTest, MoreCandidatesThanTheRowLimitScroll) {
    // OnPopulate reads the member at each call, so replacing the candidates now is enough.
    candidates.clear();
    for (int i = 0; i < edit->RowLimit() + 10; ++i)
        candidates.push_back(QStringLiteral("Psalm %1").arg(i + 1));
    Type("ps");
    ASSERT_TRUE(edit->PopupVisible());
    EXPECT_EQ(edit->Popup().height(), edit->RowLimit() * edit->ListBox().ItemHeight() + 2);

    QScrollBar* bar = edit->ListBox().verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    // One notch down, sent to the edit and not to the list, since the edit keeps the focus and has
    // to pass the wheel on.
    QWheelEvent wheel(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit, &wheel);
    EXPECT_GT(bar->value(), 0) << "the wheel scrolls the open list";
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(VerseSelectEditTest, AClickOnARowChoosesItOnceAndKeepsTheFocusInTheEdit) {
    Type("jo");
    // Moving without a button must already highlight the row; nothing is chosen by it.
    Mouse(QEvent::MouseMove, RowCentre(2));
    EXPECT_EQ(edit->ListBox().ItemIndex(), 2) << "the highlight follows the mouse";

    Click(RowCentre(2), Qt::RightButton);
    QApplication::processEvents();
    EXPECT_TRUE(chosen.empty()) << "a right click chooses nothing";
    EXPECT_TRUE(edit->PopupVisible());

    Click(RowCentre(2), Qt::LeftButton);
    // Checked before and after the pending events, so a focus change put off until later would be
    // noticed too.
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QApplication::processEvents();
    EXPECT_EQ(chosen, std::vector<int>{20});
    EXPECT_EQ(edit->text(), u"Job 3:1");
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(VerseSelectEditTest, TwoPressesWithin300msSelectAllEvenAcrossEdits) {
    uint32_t now = 100000;
    // A clock set by hand makes the intervals exact and independent of the machine's speed.
    SetTickCountSource([&now] { return now; });
    edit->setText(QStringLiteral("John 3:16"));
    second->setText(QStringLiteral("Genesis 1:1"));
    const auto press = [](TVerseSelectEdit* target) {
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(5, target->height() / 2));
        QApplication::processEvents();
    };

    press(edit);
    EXPECT_FALSE(edit->hasSelectedText());
    // The second press comes at 100200, 200 ms after the first, and counts as a double press
    // although it hits the other edit: the time of the last press is shared between them.
    now += 200;
    press(second);
    EXPECT_EQ(second->selectedText(), u"Genesis 1:1") << "pressed in one edit, then in the other";
    // At 100500 exactly 300 ms have passed. The limit itself is outside the span, so this is a
    // single press, which also clears the selection.
    now += 300;
    press(second);
    EXPECT_FALSE(second->hasSelectedText()) << "300 ms apart is no double press";
}

TEST_F(VerseSelectEditTest, TextWhenEmptyShowsWhileTheEditIsLeftEmpty) {
    second->SetTextWhenEmpty(QStringLiteral("Go to"));
    EXPECT_EQ(second->text(), u"Go to");
    // The hint is the edit's real text while it has no focus, so it must go when the user enters
    // and come back if nothing was typed.
    second->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(second->text(), u"");
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(second->text(), u"Go to");

    edit->setText(QStringLiteral("jo"));
    // Makes the text "joh", which leaves one candidate, so there is a filled list for the next
    // step to clear.
    Type("h");
    ASSERT_GT(edit->ListBox().count(), 0);
    // Setting the text this way drops the old rows, so a later Enter cannot choose a candidate of
    // the earlier text.
    edit->SetTextEx(QStringLiteral("Exodus 3:14"));
    EXPECT_EQ(edit->ListBox().count(), 0);
    EXPECT_EQ(edit->text(), u"Exodus 3:14");
}

} // namespace
