#include "foundation/system/MessageBoxService.h"
#include "markup/ui/frmFindDialogEx.h"
#include "markup/ui/ovRvActionsFind.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// An editor with "Grace and peace. grace upon grace." and "Peace." and the
// messages the commands show, answered with Answer.
class FindActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor.Document().AddNL(QStringLiteral("Grace and peace. grace upon grace."), 0, 0);
        editor.Document().AddNL(QStringLiteral("Peace."), 0, 0);
        editor.resize(300, 200);
        editor.show();
        QApplication::processEvents();
        editor.Format();
        previous = SetMessageBoxHandler([this](const TMessageBoxRequest& box) {
            messages.push_back(box.text.toStdString());
            return answer;
        });
    }
    void TearDown() override {
        delete find.Dialog();
        delete replace.Dialog();
        SetMessageBoxHandler(previous);
    }

    // The selection as the editor's items: item, start and end offset.
    std::string Selected() {
        int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
        if (!editor.GetSelectionBounds(startItem, startOffset, endItem, endOffset, true))
            return "none";
        return std::to_string(startItem) + ":" + std::to_string(startOffset) + "-" +
               std::to_string(endOffset);
    }

    TRichViewEdit editor;
    TrvActionFindEx find{TrvActionFindEx::TKind::Find, nullptr};
    TrvActionFindEx replace{TrvActionFindEx::TKind::Replace, nullptr};
    std::vector<std::string> messages;
    int answer = IDYES;
    TMessageBoxHandler previous;
};

// Find next goes on from the selection; at the end the user is asked to go
// on from the beginning, and a text the topic does not hold is told.
TEST_F(FindActionTest, FindNextWrapsAroundWhenTheUserAgrees) {
    find.SetControl(&editor);
    editor.SetSelectionBounds(editor.Document(), 0, 1, 0, 6);
    find.Execute();
    TFindDialogEx& dialog = *find.Dialog();
    EXPECT_EQ(dialog.FindText(), QStringLiteral("Grace")) << "the selection offered";
    dialog.chkWholeWord->setChecked(true);
    dialog.cmdFind->click();
    EXPECT_EQ(Selected(), "0:18-23");
    dialog.cmdFind->click();
    EXPECT_EQ(Selected(), "0:29-34");
    EXPECT_TRUE(messages.empty());

    answer = IDNO;
    EXPECT_FALSE(find.FindNext());
    EXPECT_EQ(messages,
              std::vector<std::string>{"The end of the text has been reached. Continue from the beginning?"});
    EXPECT_EQ(Selected(), "0:29-34") << "stays";
    answer = IDYES;
    EXPECT_TRUE(find.FindNext());
    EXPECT_EQ(Selected(), "0:1-6");

    // Upwards; then matching the case.
    dialog.optUp->setChecked(true);
    messages.clear();
    EXPECT_TRUE(find.FindNext());
    EXPECT_EQ(messages.size(), 1u) << "nothing above the first: asked";
    EXPECT_EQ(Selected(), "0:29-34");
    EXPECT_TRUE(find.FindNext());
    EXPECT_EQ(Selected(), "0:18-23");
    dialog.chkMatchCase->setChecked(true);
    EXPECT_TRUE(find.FindNext());
    EXPECT_EQ(Selected(), "0:1-6");
    EXPECT_EQ(messages.size(), 1u);

    messages.clear();
    dialog.SetFindText(QStringLiteral("mercy"));
    EXPECT_FALSE(find.FindNext());
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot find \"mercy\"."});

    // Without a selection the text searched last is offered again, by the
    // replace command too.
    editor.Deselect();
    replace.SetControl(&editor);
    replace.Execute();
    EXPECT_EQ(replace.Dialog()->FindText(), QStringLiteral("mercy"));
    EXPECT_EQ(TrvActionFindEx::LastSearchText(), QStringLiteral("mercy"));
}

// (The replace buttons' clicks are left to the book view's tests: the button
// pressed last is remembered for the whole run.)
TEST_F(FindActionTest, ReplaceAllReportsTheCountAndReplaceGoesOn) {
    replace.SetControl(&editor);
    editor.SetSelectionBounds(editor.Document(), 0, 1, 0, 1);
    replace.Execute();
    TFindDialogEx& dialog = *replace.Dialog();
    dialog.SetFindText(QStringLiteral("peace"));
    dialog.SetReplaceText(QStringLiteral("joy"));

    // Replace without an occurrence selected finds the first.
    replace.Replace();
    EXPECT_EQ(Selected(), "0:11-16");
    EXPECT_EQ(editor.Document().GetItemText(0), QStringLiteral("Grace and peace. grace upon grace."));
    replace.Replace();
    EXPECT_EQ(editor.Document().GetItemText(0), QStringLiteral("Grace and joy. grace upon grace."));
    EXPECT_EQ(Selected(), "1:1-6") << "the next one";

    dialog.SetFindText(QStringLiteral("grace"));
    replace.ReplaceAll();
    EXPECT_EQ(editor.Document().GetItemText(0), QStringLiteral("joy and joy. joy upon joy."));
    EXPECT_EQ(messages.back(), "3 occurrence(s) replaced.");
    editor.Undo();
    EXPECT_EQ(editor.Document().GetItemText(0), QStringLiteral("Grace and joy. grace upon grace."));
    replace.ReplaceAll();
    replace.ReplaceAll();
    EXPECT_EQ(messages.back(), "Cannot find \"grace\".");
}

} // namespace
