// The toolbars a reader clicks, after the program's real start-up: the
// window's Bible formatting toolbar is there for the active Bible view from
// the first start.

#include "ProgramRun.h"
#include "shell/ActionList.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"

#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

namespace {

class ViewToolbarTest : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        Write(Program(u"compact"_s), "");
        WriteBible(u"test.ont"_s, BibleText(WholeBibleLines, {{1, "In the beginning God created the heaven."}},
                                            "short.title=Test\n"));
    }
};

// A first start makes a Bible view, then a book view (whose activation shows
// the book formatting toolbar); the window shown, the Bible view's panel is
// the active one and the Bible formatting toolbar is there for it.
TEST_F(ViewToolbarTest, AFirstStartShowsTheBibleFormattingToolbarForTheActiveBibleView) {
    Run([&](TMainReaderForm& form) {
        ASSERT_FALSE(form.Views().BookViews().isEmpty());
        IBibleView* active = form.Views().ActiveBibleView();
        ASSERT_NE(active, nullptr);
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(active->Frame());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->Active());
        EXPECT_FALSE(form.tlbxFmt->isHidden());
        EXPECT_TRUE(form.tlbxFormat->isHidden());
        EXPECT_TRUE(form.Actions().Action("cmdFmtBackColor")->isEnabled());
    });
}

} // namespace
