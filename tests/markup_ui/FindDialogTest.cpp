/*
 * Drives the find and replace dialogs through their real controls and compares what they show, the
 * options they report and the callbacks they make. Options go both ways: setting them changes the
 * controls, and reading them collects the state of the controls. The replace button pressed last
 * is the exception, as it is kept outside the single dialog and shared by the replace dialogs.
 * That makes one test depend on no replace button having been clicked earlier in the same run.
 */
#include "markup/ui/frmFindDialogEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The pointers still belong to the dialog and must not outlive it.
std::vector<QWidget*> ReplaceControls(TFindDialogEx& dialog) {
    return {dialog.lblReplace, dialog.txtReplace, dialog.cmdReplace, dialog.cmdReplaceAll};
}

} // namespace

TEST(FindDialog, TheFindDialogIsTheReplaceDialogWithoutItsReplaceControls) {
    TFindDialogEx find;
    TReplaceDialogEx replace;
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(replace.windowTitle(), QStringLiteral("Replace"));
    // Neither dialog has been shown yet, so isVisible() would be false for every control.
    // isVisibleTo() tells whether a control would appear once its dialog does.
    for (QWidget* control : ReplaceControls(find))
        EXPECT_FALSE(control->isVisibleTo(&find)) << qPrintable(control->objectName());
    for (QWidget* control : ReplaceControls(replace))
        EXPECT_TRUE(control->isVisibleTo(&replace)) << qPrintable(control->objectName());
    find.show();
    replace.show();
    // Sizes and focus are settled by events, so these must be handled before the geometry is
    // compared.
    QApplication::processEvents();
    EXPECT_LT(find.height(), replace.height());
    EXPECT_LT(find.cmdCancel->geometry().top(), replace.cmdCancel->geometry().top());
    EXPECT_EQ(find.focusWidget(), find.txtFind) << "the find field takes the focus";
    EXPECT_EQ(replace.focusWidget(), replace.txtFind);
}

TEST(FindDialog, OptionsFollowTheControlsAndBack) {
    TFindDialogEx dialog;
    struct Case {
        bool wholeWord, matchCase, down;
        TFindOptions expected;
    } cases[] = {
        {false, false, false, {}},
        {true, false, false, frWholeWord},
        {false, true, false, frMatchCase},
        {false, false, true, frDown},
        {true, true, true, frWholeWord | frMatchCase | frDown},
    };
    // Each row is tested in both directions: controls to options, then options to controls.
    // Clearing the options in between matters, since the controls already have the expected state
    // and a SetOptions that did nothing would pass. The last row, for example, must go from three
    // flags to none and back to three.
    for (const auto& c : cases) {
        dialog.chkWholeWord->setChecked(c.wholeWord);
        dialog.chkMatchCase->setChecked(c.matchCase);
        (c.down ? dialog.optDown : dialog.optUp)->setChecked(true);
        EXPECT_EQ(dialog.Options(), c.expected) << int(c.expected);
        dialog.SetOptions({});
        dialog.SetOptions(c.expected);
        EXPECT_EQ(dialog.Options(), c.expected) << "set back: " << int(c.expected);
    }

    // What the getter never answers only changes what is shown.
    dialog.SetOptions(frDown | frDisableUpDown | frReplace | frFindNext | frHideMatchCase);
    // Five flags went in and one comes back. The others show in the controls instead: the
    // direction group is hidden and the Replace button appears without Replace All.
    EXPECT_EQ(dialog.Options(), TFindOptions(frDown));
    EXPECT_FALSE(dialog.grpDirection->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.cmdReplace->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.cmdReplaceAll->isVisibleTo(&dialog));
    // A new set of options takes the place of the former one rather than adding to it. The flag
    // that hid the direction group is absent now, so the group returns, and the two replace
    // buttons change places.
    dialog.SetOptions(frReplaceAll);
    EXPECT_TRUE(dialog.grpDirection->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.cmdReplace->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.cmdReplaceAll->isVisibleTo(&dialog));
}

TEST(FindDialog, TheReplaceButtonPressedLastIsAnOptionOfEveryReplaceDialog) {
    TReplaceDialogEx first, second;
    // Both flags are given so that both buttons are there to be clicked. They do not count as a
    // button pressed, which the first check on the masked options shows.
    first.SetOptions(frDown | frReplace | frReplaceAll);
    int replaced = 0;
    first.OnReplace = [&](TFindDialogEx* sender) {
        EXPECT_EQ(sender, &first);
        ++replaced;
    };
    const TFindOptions buttons = frReplace | frReplaceAll;
    EXPECT_EQ(first.Options() & buttons, TFindOptions()) << "before either";
    // Either button calls OnReplace, which is why the count is 2 at the end. The handler can tell
    // them apart by the options, where the latest click replaces the earlier one.
    QTest::mouseClick(first.cmdReplaceAll, Qt::LeftButton);
    EXPECT_EQ(first.Options(), frDown | frReplaceAll);
    EXPECT_EQ(second.Options() & buttons, TFindOptions(frReplaceAll)) << "shared by the replace dialogs";
    QTest::mouseClick(first.cmdReplace, Qt::LeftButton);
    EXPECT_EQ(first.Options() & buttons, TFindOptions(frReplace));
    EXPECT_EQ(replaced, 2);

    TFindDialogEx find;
    EXPECT_EQ(find.Options() & buttons, TFindOptions()) << "not an option of the find dialog";
}

TEST(FindDialog, ButtonsTellTheEventsAndCancelTellsBeforeClosing) {
    TFindDialogEx dialog;
    std::vector<std::string> told;
    dialog.OnFind = [&](TFindDialogEx*) { told.push_back("find " + dialog.FindText().toStdString()); };
    // Asking for visibility inside the callback records the order: the handler runs while the
    // dialog is still open and can read its fields.
    dialog.OnClose = [&](TFindDialogEx*) { told.push_back(dialog.isVisible() ? "close while shown" : "close"); };
    dialog.SetFindText(QStringLiteral("grace"));
    // Execute returns at once because the dialog is not modal, so the test can go on to click its
    // buttons.
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    QTest::mouseClick(dialog.cmdFind, Qt::LeftButton);
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(told, (std::vector<std::string>{"find grace", "close while shown"}));

    dialog.Execute();
    QTest::keyClick(dialog.txtFind, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(told.back(), "close while shown") << "Escape is Cancel";
    told.clear();
    dialog.Execute();
    dialog.CloseDialog();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(told.empty()) << "closing from the program tells nothing";
}
