// The chevrons of a Bible view, at the end of its toolbar and of its tab
// bar: what they hint, and that an item chosen from their menus does what
// its button on the bar does. A split button (its command at a click, its
// list at the arrow) stays split there: a click or Enter runs the command,
// the Right key still opens the list.

#include "bibleview/BibleViewTabs.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/uFmBibleView.h"
#include "tests/bibleview/BibleViewFixture.h"
#include "tests/support/TestVerses.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString ChevronSection = QStringLiteral("tlbx._bible_view_chevron");
const int Exodus1v1 = VerseAt(2, 1, 1);

class BibleViewChevronTest : public EnglishBibleViewFixture {
protected:
    void SetUp() override {
        EnglishBibleViewFixture::SetUp();
        if (!Opened())
            return;
        view = NewView(ChevronSection);
        view->ShowChapter(VerseIndexToVsRefArray(1), kjv);
    }
    void TearDown() override {
        view.reset();
        EnglishBibleViewFixture::TearDown();
    }

    QToolButton* ToolbarChevron() const {
        return view->ViewToolbar()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    }

    // Clicks the chevron as the mouse does; inside the menu it opens (in a
    // loop of its own) the step acts on that menu. Menus still open after
    // it are closed, so that the click returns.
    static void InMenuOf(QToolButton* chevron, const std::function<void(QMenu&)>& step) {
        bool done = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            if (!done) {
                done = true;
                step(*menu);
            }
            while (QWidget* open = QApplication::activePopupWidget())
                if (!open->close())
                    break;
        });
        watch.start(10);
        QTest::mouseClick(chevron, Qt::LeftButton, {}, chevron->rect().center());
        ASSERT_TRUE(done) << "the chevron opened no menu";
    }

    std::unique_ptr<TfmBibleView> view;
};

// A view too short for its toolbar: Next book waits behind the chevron, and
// in its menu it runs at a click or a key as the button does; the Right key
// opens the list of books.
TEST_F(BibleViewChevronTest, ASplitButtonBehindTheToolbarsChevronRunsItsCommand) {
    view->resize(500, 150);
    view->show();
    QApplication::processEvents();
    QAction* nextBook = view->findChild<QAction*>(QStringLiteral("actBibleNextBook"));
    ASSERT_NE(nextBook, nullptr);
    ASSERT_NE(nextBook->menu(), nullptr);
    ASSERT_FALSE(view->ViewToolbar()->widgetForAction(nextBook)->isVisible()) << "the view is tall enough";
    QToolButton* chevron = ToolbarChevron();
    ASSERT_NE(chevron, nullptr);
    EXPECT_EQ(chevron->toolTip().toStdString(), "More buttons");

    struct TCase {
        const char* Name;
        std::function<void(QMenu&)> Choose;
        bool Runs;
        bool ListOpens;
    };
    bool listOpened = false;
    const std::vector<TCase> cases = {
        {"a click",
         [&](QMenu& menu) { QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(nextBook).center()); },
         true, false},
        {"Return",
         [&](QMenu& menu) {
             menu.setActiveAction(nextBook);
             QTest::keyClick(&menu, Qt::Key_Return);
         },
         true, false},
        {"the Right key",
         [&](QMenu& menu) {
             menu.setActiveAction(nextBook);
             QTest::keyClick(&menu, Qt::Key_Right);
             listOpened = nextBook->menu()->isVisible();
         },
         false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        view->ShowChapter(VerseIndexToVsRefArray(1), kjv);
        listOpened = false;
        InMenuOf(chevron, [&](QMenu& menu) {
            ASSERT_TRUE(menu.actions().contains(nextBook));
            c.Choose(menu);
        });
        EXPECT_EQ(view->VerseAbsolute() == Exodus1v1, c.Runs);
        EXPECT_EQ(listOpened, c.ListOpens);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// Tabs in one row, Compare no longer kept on the bar and the bar too short
// for it: its entry in the chevron's menu compares the Bibles as a click on
// the tab does. The chevron hints "More buttons".
TEST_F(BibleViewChevronTest, CompareBehindTheTabBarsChevronCompares) {
    TBibleViewTabs& tabs = view->Tabs();
    TBibleTabBar& bar = tabs.Bar();
    bar.SetWrapping(false);
    tabs.TabOption(6);
    ASSERT_FALSE(tabs.Sticky(BibleViewTabs::tkCompare));
    QAction* compare = tabs.FindTabOfKind(BibleViewTabs::tkCompare);
    QAction* list = tabs.FindTabOfKind(BibleViewTabs::tkList);
    const auto width = [&](QAction* tab) { return bar.TabButton(tab)->sizeHint().width(); };
    const int room = bar.ItemWidget(0)->width() + bar.ItemWidget(1)->width() + width(tabs.FindVolumeTab(kjv)) +
                     width(list) + bar.Chevron()->width() + 2;
    view->resize(room, 300);
    view->show();
    QApplication::processEvents();
    ASSERT_FALSE(bar.ItemShown(bar.IndexOfAction(compare)));
    EXPECT_EQ(bar.Chevron()->toolTip().toStdString(), "More buttons");

    QTest::mouseClick(bar.Chevron(), Qt::LeftButton, {}, bar.Chevron()->rect().center());
    // Freed once closed.
    const QPointer<QMenu> menu = bar.findChild<QMenu*>(QStringLiteral("overflow"));
    ASSERT_FALSE(menu.isNull());
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(menu->actions().contains(compare));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(compare).center());
    EXPECT_EQ(view->ViewType(), TViewType::vtParallel);
    EXPECT_TRUE(compare->isChecked());
    EXPECT_TRUE(menu.isNull() || !menu->isVisible());
    while (QWidget* open = QApplication::activePopupWidget())
        if (!open->close())
            break;
}

} // namespace
