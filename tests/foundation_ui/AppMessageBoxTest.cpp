/*
 * Runs real modal message boxes and checks the answer codes, texts and titles that come back.
 * AppMessageBox returns only when its box has ended, so a TModalAnswer has to exist before the
 * call to act on the box from inside. The fixture installs the Qt handler for each test and puts
 * the earlier one back. What the box showed is copied out while it is open and compared after the
 * call.
 */
#include "foundation/system/MessageBoxService.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/ui/AppMessageBoxHandler.h"
#include "tests/support/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// Presses the button of the open box that has the standard role.
TModalAnswer::TAnswer Press(QMessageBox::StandardButton button, QString* caption, QString* text) {
    // The pointers are copied into the function object, so the strings behind them must outlive
    // the answer; callers declare them first. ASSERT_NE leaves only this function object, which
    // avoids a click on a null button.
    return TModalAnswer::Of<QMessageBox>([=](QMessageBox& box) {
        *caption = box.windowTitle();
        *text = box.text();
        ASSERT_NE(box.button(button), nullptr);
        box.button(button)->click();
    });
}

class AppMessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { previous = SetMessageBoxHandler(ShowQtMessageBox); }
    void TearDown() override { SetMessageBoxHandler(previous); }
    // The handler is shared by the whole process, so the one replaced in SetUp is kept here for
    // TearDown.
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
        {MB_ABORTRETRYIGNORE, QMessageBox::Ignore, IDIGNORE},
        {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY},
    };
    for (const auto& c : cases) {
        QString caption, text;
        const TModalAnswer answer(Press(c.press, &caption, &text));
        EXPECT_EQ(AppMessageBox(QStringLiteral("Go on?"), c.flags), c.answer) << c.flags;
        EXPECT_EQ(caption, QStringLiteral("Orvanto"));
        EXPECT_EQ(text, QStringLiteral("Go on?"));
    }
}

TEST_F(AppMessageBoxes, AMenuPathIsNeverBrokenInsideItsArrow) {
    QString caption, text;
    {
        const TModalAnswer answer(Press(QMessageBox::Ok, &caption, &text));
        AppMessageBox(QStringLiteral("Choose more from the menu 'View'->'Layouts' or save your own."), MB_OK);
    }
    // Without this check a text that was never captured would produce no lines, and the loop below
    // would pass without testing anything.
    ASSERT_FALSE(text.isEmpty());
    // Many widths are tried so that the line end falls at different places in the text. A break
    // between the two characters of the arrow would leave a line ending in '-'. The text is the
    // one taken from the box, after the handler had it.
    for (int width = 30; width <= 400; width += 2) {
        QTextLayout layout(text, QApplication::font());
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before the start
            // and length are read and before the next line is created.
            line.setLineWidth(width);
            lines << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        for (const QString& line : lines)
            EXPECT_FALSE(line.trimmed().endsWith(u'-')) << width << ": " << lines.join(u'|').toStdString();
    }
}

// Escape or the window's close, then (if the box is still open) a click.
TEST_F(AppMessageBoxes, EscapeAnswersCancelOrALoneOkAndNothingElse) {
    const struct {
        const char* what;
        int flags;
        bool close; // the window's close in place of Escape
        // NoButton means that the first attempt must end the box. Any other value means the box
        // must survive it, and this button then ends it.
        QMessageBox::StandardButton thenPress;
        int answer;
    } cases[] = {
        {"OK alone", MB_OK, false, QMessageBox::NoButton, IDOK},
        {"OK, Cancel", MB_OKCANCEL, false, QMessageBox::NoButton, IDCANCEL},
        {"Yes, No, Cancel closed", MB_YESNOCANCEL, true, QMessageBox::NoButton, IDCANCEL},
        {"Retry, Cancel", MB_RETRYCANCEL, false, QMessageBox::NoButton, IDCANCEL},
        {"Yes, No", MB_YESNO, false, QMessageBox::Yes, IDYES},
        {"Yes, No closed", MB_YESNO | MB_DEFBUTTON2, true, QMessageBox::Yes, IDYES},
        {"Abort, Retry, Ignore", MB_ABORTRETRYIGNORE, false, QMessageBox::Retry, IDRETRY},
    };
    for (const auto& c : cases) {
        bool stayedOpen = false;
        int answers = 0;
        // The first call sends Escape or the close. A second call happens only if the box is still
        // open, which is how stayedOpen is found out. The counter and the flag are captured by
        // reference and start afresh for each case.
        const TModalAnswer answer(TModalAnswer::Of<QMessageBox>([&](QMessageBox& box) {
            if (answers++ == 0) {
                if (c.close)
                    box.close();
                else
                    QTest::keyClick(&box, Qt::Key_Escape);
                return;
            }
            // Still open.
            stayedOpen = true;
            if (QAbstractButton* button = box.button(c.thenPress))
                button->click();
            else
                box.done(0); // a wrong answer rather than a hang
        }));
        EXPECT_EQ(AppMessageBox(QStringLiteral("Go on?"), c.flags), c.answer) << c.what;
        EXPECT_EQ(stayedOpen, c.thenPress != QMessageBox::NoButton) << c.what;
    }
}

TEST_F(AppMessageBoxes, ButtonsAndTitlesSpeakTheLanguage) {
    QStringList buttons;
    QString title;
    {
        const TModalAnswer answer(TModalAnswer::Of<QMessageBox>([&](QMessageBox& box) {
            title = box.windowTitle();
            // Starts the list again so that a repeated call cannot add the same buttons twice.
            buttons.clear();
            // This fixed order makes the comparison independent of how the platform arranges the
            // buttons.
            for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::YesToAll})
                if (QAbstractButton* button = box.button(b))
                    buttons << button->text();
            box.button(QMessageBox::YesToAll)->click();
        }));
        // A box without a caption of its own takes the title of its kind.
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Go on?"), MB_YESNOYESTOALL | MB_ICONWARNING), IDYESTOALL);
    }
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Yes to &All")}));
    EXPECT_EQ(title, QStringLiteral("Warning"));

    const struct {
        int flags;
        const char* title;
    } titles[] = {
        {MB_ICONERROR, "Error"}, {MB_ICONINFORMATION, "Information"}, {MB_ICONQUESTION, "Confirm"}, {MB_OK, ""}};
    for (const auto& t : titles)
        EXPECT_EQ(MessageBoxTitleText(t.flags), QString::fromLatin1(t.title)) << t.flags;
    EXPECT_EQ(MessageBoxButtonText(IDCANCEL), QStringLiteral("Cancel"));
    EXPECT_EQ(MessageBoxButtonText(IDTIMEOUT), QString());
}

TEST_F(AppMessageBoxes, ATimeOutEndsTheBox) {
    // Nothing presses a button here, so only the time limit can end the box. The code differs from
    // IDOK, so the caller can tell a time-out from a user's answer.
    EXPECT_EQ(AppMessageBox(QStringLiteral("Closing soon"), MB_OK, nullptr, 50), IDTIMEOUT);
}

} // namespace
