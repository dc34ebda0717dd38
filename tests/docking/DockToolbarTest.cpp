/*
 * Checks that a toolbar reports a move to another side once, that the display mode chosen in that
 * report reaches the item buttons, and that a menu bar housed in a toolbar can be placed, saved
 * and restored by position. ToolbarWindow shows a main window whose bar picks its mode from the
 * area it is told about and records each report. The first test moves the bar with addToolBar and
 * runs the event loop before reading that record. The menu test builds its own window and takes
 * the position through an ini object and back.
 */
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/ui/ToolbarPositions.h"
#include "platform/docking/DockToolbar.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A window with one toolbar that switches its display mode by side, as the
// main window's toolbars do.
struct ToolbarWindow {
    QMainWindow Window;
    TDockToolbar* Bar;
    QAction* Plain;
    QAction* Captioned;
    QList<std::pair<Qt::ToolBarArea, bool>> Heard;

    ToolbarWindow() {
        Bar = new TDockToolbar(QStringLiteral("View options"), &Window);
        Bar->setObjectName(QStringLiteral("tlbxApp"));
        QPixmap image(16, 16);
        image.fill(Qt::red);
        Plain = Bar->addAction(QIcon(image), QStringLiteral("Plain"));
        Captioned = Bar->addAction(QIcon(image), QStringLiteral("Layout"));
        // Of the two actions only this one is marked, so in selective caption mode it shows its
        // text beside the icon while Plain stays icon only.
        TDockToolbar::SetSelectiveCaption(Captioned, true);
        // Set before addToolBar below, so the first placement at the top is heard too. That is the
        // single entry the first test expects before it moves anything.
        Bar->OnDockChanging = [this](TDockToolbar& bar, Qt::ToolBarArea area, bool floating) {
            Heard << std::pair(area, floating);
            // Left and docked gives tbdmImageOnly. Left with floating true gives
            // tbdmSelectiveCaption, the same as top or bottom.
            const bool side = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
            bar.SetDisplayMode(side && !floating ? TToolbarDisplayMode::tbdmImageOnly
                                                 : TToolbarDisplayMode::tbdmSelectiveCaption);
        };
        Window.addToolBar(Qt::TopToolBarArea, Bar);
        Window.resize(500, 400);
        Window.show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&Window);
    }

    // The cast is not checked for null, so the item must be one that Bar shows through a
    // QToolButton.
    Qt::ToolButtonStyle StyleOf(QAction* item) const {
        return qobject_cast<QToolButton*>(Bar->widgetForAction(item))->toolButtonStyle();
    }
};

TEST(DockToolbar, DisplayModesFollowTheSideOnceForEachMove) {
    ToolbarWindow w;
    // This has to be an ASSERT, because the next line reads Heard[0].
    ASSERT_EQ(w.Heard.size(), 1);
    EXPECT_EQ(w.Heard[0].first, Qt::TopToolBarArea);
    EXPECT_EQ(w.StyleOf(w.Plain), Qt::ToolButtonIconOnly);
    EXPECT_EQ(w.StyleOf(w.Captioned), Qt::ToolButtonTextBesideIcon);

    w.Window.addToolBar(Qt::LeftToolBarArea, w.Bar);
    // Pending events run before the count is taken, so a second report arriving through the event
    // queue would show up as 3.
    QCoreApplication::processEvents();
    ASSERT_EQ(w.Heard.size(), 2);
    EXPECT_EQ(w.Heard[1].first, Qt::LeftToolBarArea);
    EXPECT_EQ(w.Bar->CurrentArea(), Qt::LeftToolBarArea);
    EXPECT_EQ(w.StyleOf(w.Captioned), Qt::ToolButtonIconOnly);

    w.Window.addToolBar(Qt::BottomToolBarArea, w.Bar);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.Heard.size(), 3);
    EXPECT_EQ(w.Heard[2].first, Qt::BottomToolBarArea);
    EXPECT_EQ(w.StyleOf(w.Captioned), Qt::ToolButtonTextBesideIcon);
}

TEST(DockToolbar, ImageAboveCaptionAppliesToItemsAddedLater) {
    ToolbarWindow w;
    w.Bar->SetDisplayMode(TToolbarDisplayMode::tbdmImageAboveCaption);
    // Added after the mode was set and without an icon. It must still get the style without
    // another call to SetDisplayMode.
    QAction* later = w.Bar->addAction(QStringLiteral("Later"));
    EXPECT_EQ(w.StyleOf(w.Plain), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(w.StyleOf(w.Captioned), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(w.StyleOf(later), Qt::ToolButtonTextUnderIcon);
}

TEST(DockToolbar, TheMainMenuIsAToolbarHoldingTheMenuBar) {
    QMainWindow window;
    auto* menu = new TMenuBarToolbar(QStringLiteral("Main menu"), &window);
    menu->setObjectName(QStringLiteral("tlbxMainMenu"));
    QMenu* file = menu->MenuBar()->addMenu(QStringLiteral("&File"));
    window.addToolBar(Qt::TopToolBarArea, menu);
    window.show();

    EXPECT_EQ(menu->MenuBar()->parentWidget(), menu);
    // A native menu bar is drawn by the platform outside the window, which would leave the toolbar
    // with nothing to show.
    EXPECT_FALSE(menu->MenuBar()->isNativeMenuBar());
    EXPECT_EQ(menu->MenuBar()->actions().value(0), file->menuAction());
    EXPECT_TRUE(menu->isAreaAllowed(Qt::BottomToolBarArea));
    EXPECT_FALSE(menu->isAreaAllowed(Qt::LeftToolBarArea));

    TTntMemIniFile ini{QString()};
    window.addToolBar(Qt::BottomToolBarArea, menu);
    SaveToolbarPositions(&window, ini, QStringLiteral("tlbx."), 0);
    // Moves the bar away from the saved side, so that the final check can pass only if loading
    // really moves it back to the bottom.
    window.addToolBar(Qt::TopToolBarArea, menu);
    LoadToolbarPositions(&window, ini, QStringLiteral("tlbx."), 0);
    EXPECT_EQ(menu->CurrentArea(), Qt::BottomToolBarArea);
}

} // namespace
