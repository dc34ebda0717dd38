#include "foundation/MessageBoxService.h"
#include "foundation/ovMessages.h"
#include "foundation/ui/AppMessageBoxHandler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Presses the button of the open box that has the standard role.
void PressWhenShown(QMessageBox::StandardButton button, QString* caption, QString* text) {
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        *caption = box->windowTitle();
        *text = box->text();
        ASSERT_NE(box->button(button), nullptr);
        box->button(button)->click();
    });
}

class AppMessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { previous = SetMessageBoxHandler(ShowQtMessageBox); }
    void TearDown() override { SetMessageBoxHandler(previous); }
    TMessageBoxHandler previous;
};

TEST_F(AppMessageBoxes, AnswersWithTheWindowsButtonCodes) {
    const struct {
        int flags;
        QMessageBox::StandardButton press;
        int answer;
    } cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, QMessageBox::Yes, IDYES},
    };
    for (const auto& c : cases) {
        QString caption, text;
        PressWhenShown(c.press, &caption, &text);
        EXPECT_EQ(AppMessageBox(QStringLiteral("Go on?"), c.flags), c.answer) << c.flags;
        EXPECT_EQ(caption, QStringLiteral("Orvanto"));
        EXPECT_EQ(text, QStringLiteral("Go on?"));
    }
}

TEST_F(AppMessageBoxes, ATimeOutEndsTheBox) {
    EXPECT_EQ(AppMessageBox(QStringLiteral("Closing soon"), MB_OK, nullptr, 50), IDTIMEOUT);
}

} // namespace
