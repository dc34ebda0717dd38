// The Bible view's tabs in one row after the program's real start-up: the
// options the reader set on the tab menu come back at the next start, and
// the tabs that do not fit go behind the chevron by them.

#include "ProgramRun.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/uFmBibleView.h"
#include "shell/views/ViewHost.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>

using namespace Qt::Literals::StringLiterals;

namespace {

class BibleTabsRestartTest : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        Write(Program(u"compact"_s), "");
        for (const char* name : {"aaa", "bbb", "ccc", "ddd"})
            WriteBible(QLatin1String(name) + u".ont"_s,
                       BibleText(WholeBibleLines, {{1, "In the beginning God created the heaven."}},
                                 "short.title=" + std::string(name) + " with a long title\n"));
    }

    static TfmBibleView& FirstBibleView(TMainReaderForm& form) {
        return *dynamic_cast<TfmBibleView*>(form.Views().BibleViews().first());
    }
};

// Tabs in one row, Compare no longer kept on the bar, List kept: after a
// restart in a window narrowed step by step, the Bible shown and List
// stay on the bar and Compare, last but List, goes behind the chevron
// before the other Bibles (it stayed, kept as at a first start, and hid
// the Bibles before it).
TEST_F(BibleTabsRestartTest, ARestartHidesTheTabsByTheOptionsSet) {
    Run([&](TMainReaderForm& form) {
        TBibleViewTabs& tabs = FirstBibleView(form).Tabs();
        tabs.TabOption(2);
        tabs.TabOption(6);
        ASSERT_FALSE(tabs.Bar().Wrapping());
        ASSERT_FALSE(tabs.Sticky(BibleViewTabs::tkCompare));
    });
    Run([&](TMainReaderForm& form) {
        TfmBibleView& view = FirstBibleView(form);
        TBibleViewTabs& tabs = view.Tabs();
        TBibleTabBar& bar = tabs.Bar();
        EXPECT_FALSE(bar.Wrapping());
        EXPECT_FALSE(tabs.Sticky(BibleViewTabs::tkCompare));
        EXPECT_TRUE(tabs.Sticky(BibleViewTabs::tkList));
        ASSERT_NE(view.Volume(), nullptr);
        const auto shown = [&](const QAction* tab) { return bar.ItemShown(bar.IndexOfAction(tab)); };
        const QAction* compare = tabs.FindTabOfKind(BibleViewTabs::tkCompare);
        int narrowed = 0;
        // The window narrowed step by step, the way a reader drags its edge.
        for (int width = 1180; width >= 560; width -= 20) {
            form.resize(width, 700);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
            QStringList hiddenBibles;
            for (const char* name : {"aaa", "bbb", "ccc", "ddd"})
                if (const QAction* tab = tabs.FindVolumeTab(VolumeManager()->FindByName(QLatin1String(name)));
                    tab && !shown(tab))
                    hiddenBibles << QLatin1String(name);
            if (hiddenBibles.isEmpty())
                continue;
            ++narrowed;
            SCOPED_TRACE(width);
            EXPECT_TRUE(shown(tabs.FindVolumeTab(view.Volume())));
            EXPECT_TRUE(shown(tabs.FindTabOfKind(BibleViewTabs::tkList)));
            EXPECT_FALSE(shown(compare)) << "Compare shown, the Bibles hidden: "
                                         << hiddenBibles.join(u' ').toStdString();
        }
        EXPECT_GT(narrowed, 0) << "the window never hid a Bible's tab";
    });
}

} // namespace
