/*
 * Saves toolbar arrangements of a QMainWindow into a TTntMemIniFile and loads them into a second
 * window, then compares the two. The Window helper builds toolbars with known object names and
 * renders their state as text, so that one list comparison covers order, area, line breaks,
 * visibility and floating. Other tests feed hand-written values to the loader to check its limits
 * and its handling of absent values. The last one checks which main window a toolbar may dock in.
 */
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/ToolbarPositions.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <climits>
#include <QMainWindow>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Returns the section's "Name=Value" lines in stored order, so comparing the whole list checks the
// order of writing as well as the values.
QStringList Keys(TTntMemIniFile& ini, const QString& section) {
    TTntStringList names;
    ini.ReadSectionValues(section, names);
    QStringList out;
    for (int i = 0; i < names.Count(); ++i)
        out << names[i];
    return out;
}

// A main window whose toolbars all start in one line at the top.
struct Window {
    // The object name matters twice: Bar finds a toolbar by it, and the saved sections or keys are
    // built from it.
    explicit Window(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            auto* bar = new QToolBar(&main);
            bar->setObjectName(QLatin1String(name));
            bar->addAction(QLatin1String(name));
            main.addToolBar(Qt::TopToolBarArea, bar);
        }
    }

    // The search goes through the children of the main window. A floating toolbar stays a child,
    // so it is found too; an unknown name gives nullptr.
    QToolBar* Bar(const char* name) { return main.findChild<QToolBar*>(QLatin1String(name)); }

    // Each toolbar as "area/line break/hidden/floating" in the window's order.
    QStringList Arrangement() {
        // QMainWindow tells a toolbar's area and break but not its place among the others, so the
        // order is read from the layout. Items that are not toolbars fail the cast and are
        // skipped. The area is the Qt number: 1 is left, 4 is top, so "c 4 break" is toolbar c
        // starting a new line at the top.
        QStringList out;
        QLayout* layout = main.layout();
        for (int i = 0; i < layout->count(); ++i)
            if (auto* bar = qobject_cast<QToolBar*>(layout->itemAt(i)->widget()))
                out << QStringLiteral("%1 %2%3%4%5")
                           .arg(bar->objectName())
                           .arg(int(main.toolBarArea(bar)))
                           .arg(main.toolBarBreak(bar) ? QStringLiteral(" break") : QString())
                           .arg(bar->isHidden() ? QStringLiteral(" hidden") : QString())
                           .arg(bar->isFloating() ? QStringLiteral(" floating") : QString());
        return out;
    }

    // Owns the toolbars as their parent, so they are freed with it.
    QMainWindow main;
};

TEST(ToolbarPositions, ValuesGoUnderEitherNamingScheme) {
    Window window({"tlbxMain"});
    TTntMemIniFile ini{QString()};
    // Mode 0 gives each toolbar a section of its own, named by the prefix followed by the object
    // name, with bare value names as keys.
    SaveToolbarPositions(&window.main, ini, QStringLiteral("tlbx."), 0);
    EXPECT_EQ(Keys(ini, QStringLiteral("tlbx.tlbxMain")),
              QStringList({QStringLiteral("Visible=1"), QStringLiteral("DockedTo=Top"), QStringLiteral("DockRow=0"),
                           QStringLiteral("DockPos=0"), QStringLiteral("Floating=0")}));

    // Mode 1 puts everything into the one given section, so the keys carry the object name in
    // front to keep toolbars apart.
    SaveToolbarPositions(&window.main, ini, QStringLiteral("bkv_1"), 1);
    EXPECT_EQ(Keys(ini, QStringLiteral("bkv_1")),
              QStringList({QStringLiteral("tlbxMain.Visible=1"), QStringLiteral("tlbxMain.DockedTo=Top"),
                           QStringLiteral("tlbxMain.DockRow=0"), QStringLiteral("tlbxMain.DockPos=0"),
                           QStringLiteral("tlbxMain.Floating=0")}));

    TTntMemIniFile other{QString()};
    // Any trace of a mode 2 save would show up as a section here.
    SaveToolbarPositions(&window.main, other, QStringLiteral("x"), 2);
    TTntStringList sections;
    other.ReadSections(sections);
    EXPECT_EQ(sections.Count(), 0);
    const TIniReadWriteData data{&ini, QStringLiteral("tlbx."), 2};
    // The ini does hold Visible=1 for this toolbar, yet mode 2 returns neither that nor the
    // default of 7, but 0. The string read likewise ignores its default "Top".
    EXPECT_EQ(IniReadInteger(data, QStringLiteral("tlbxMain"), UiSettings::kPositionVisible, 7), 0);
    EXPECT_EQ(
        IniReadString(data, QStringLiteral("tlbxMain"), UiSettings::kPositionDockedTo, QStringLiteral("Top")),
        QString());
}

TEST(ToolbarPositions, ArrangementComesBack) {
    // Runs the whole round trip once for each naming scheme.
    for (int mode : {0, 1}) {
        Window saved({"a", "b", "c", "d", "e"});
        QMainWindow& main = saved.main;
        // Puts b in front of a; the break then moves c, and e behind it, to a second line.
        main.insertToolBar(saved.Bar("a"), saved.Bar("b"));
        main.insertToolBarBreak(saved.Bar("c"));
        main.addToolBar(Qt::LeftToolBarArea, saved.Bar("d"));
        saved.Bar("d")->hide();
        // The Qt::Tool flag turns the toolbar into a window of its own, which is what isFloating
        // reports. Changing window flags hides a widget, hence the show() below.
        saved.Bar("e")->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        saved.Bar("e")->setGeometry(120, 130, 200, 40);
        saved.Bar("e")->show();
        const QStringList arrangement = saved.Arrangement();
        // Asserted before saving, so that a setup that went differently is not taken for a loading
        // error. The left area comes first in the layout, therefore d leads the list.
        ASSERT_EQ(arrangement, QStringList({QStringLiteral("d 1 hidden"), QStringLiteral("b 4"),
                                            QStringLiteral("a 4"), QStringLiteral("c 4 break"),
                                            QStringLiteral("e 4 floating")}));

        TTntMemIniFile ini{QString()};
        SaveToolbarPositions(&main, ini, QStringLiteral("tlbx."), mode);
        Window restored({"a", "b", "c", "d", "e"});
        LoadToolbarPositions(&restored.main, ini, QStringLiteral("tlbx."), mode);
        EXPECT_EQ(restored.Arrangement(), arrangement) << mode;
        EXPECT_EQ(restored.Bar("e")->geometry(), QRect(120, 130, 200, 40)) << mode;

        // Saved docked again, the floating one returns to its line.
        saved.Bar("e")->setWindowFlags(Qt::Widget);
        // Gives e a new area, so the second load has to move it and not merely dock it where it
        // was.
        main.addToolBar(Qt::BottomToolBarArea, saved.Bar("e"));
        saved.Bar("e")->show();
        // Writes over the same ini, so the floating state from the first save must be replaced, or
        // e would come back floating.
        SaveToolbarPositions(&main, ini, QStringLiteral("tlbx."), mode);
        // Loads into the window where e already floats: the loader must also dock a floating
        // toolbar, not only arrange docked ones.
        LoadToolbarPositions(&restored.main, ini, QStringLiteral("tlbx."), mode);
        EXPECT_EQ(restored.Arrangement(), saved.Arrangement()) << mode;
    }
}

TEST(ToolbarPositions, AFloatingToolbarComesBackInsideTheWorkArea) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // With INT_MAX as both position and size, adding the two overflows an int, so limits must be
    // applied before any such sum. The sizes 0 and -5 are no usable size, and there the toolbar's
    // own size hint is expected.
    const struct {
        const char* what;
        int left, top, width, height;
        bool ownSize;
    } cases[] = {
        {"huge size", work.left() + 10, work.top() + 10, 99999999, 99999999, false},
        {"largest numbers", INT_MAX, INT_MAX, INT_MAX, INT_MAX, false},
        {"no size", work.left() + 10, work.top() + 10, 0, -5, true},
        {"off the screens", work.right() + 5000, work.top() + 10, 200, 40, false},
    };
    for (const auto& c : cases) {
        TTntMemIniFile ini{QString()};
        const QString section = QStringLiteral("tlbx.a");
        ini.WriteInteger(section, QStringLiteral("Floating"), 1);
        ini.WriteInteger(section, QStringLiteral("FloatLeft"), c.left);
        ini.WriteInteger(section, QStringLiteral("FloatTop"), c.top);
        ini.WriteInteger(section, QStringLiteral("FloatWidth"), c.width);
        ini.WriteInteger(section, QStringLiteral("FloatHeight"), c.height);
        Window window({"a"});
        LoadToolbarPositions(&window.main, ini, QStringLiteral("tlbx."), 0);
        QToolBar* bar = window.Bar("a");
        EXPECT_TRUE(bar->isFloating()) << c.what;
        // Contains the whole rectangle, so both the size and the position have to be limited. The
        // "huge size" case starts 10 pixels inside the work area but would reach far beyond it.
        EXPECT_TRUE(work.contains(bar->geometry())) << c.what;
        if (c.ownSize) {
            EXPECT_EQ(bar->size(), bar->sizeHint()) << c.what;
        }
    }
}

TEST(ToolbarPositions, MissingValuesLeaveToolbarsAsTheyAre) {
    Window window({"a", "b", "c"});
    // A break and a hidden toolbar are states that a loader filling in plain defaults would undo.
    window.main.insertToolBarBreak(window.Bar("c"));
    window.Bar("b")->hide();
    const QStringList before = window.Arrangement();
    TTntMemIniFile ini{QString()};
    // Only toolbar a has an entry, and it names no known area. Toolbars b and c have no section at
    // all, so their current state must stand in for every value.
    ini.WriteString(QStringLiteral("tlbx.a"), QStringLiteral("DockedTo"), QStringLiteral("Nowhere"));
    LoadToolbarPositions(&window.main, ini, QStringLiteral("tlbx."), 0);
    EXPECT_EQ(window.Arrangement(), before);
}

TEST(ToolbarPositions, ToolbarsDockOnlyWithinTheirView) {
    QMainWindow main;
    auto* central = new QWidget(&main);
    main.setCentralWidget(central);
    auto* viewA = new QMainWindow(central); // the book views keep their toolbars in a main window of their own
    auto* viewB = new QMainWindow(central);
    auto* barA = new QToolBar(viewA);
    viewA->addToolBar(barA);
    auto* mainBar = new QToolBar(&main);
    main.addToolBar(mainBar);

    // The window is the toolbar being dragged and the dock is the widget it is held over. What
    // counts is the main window around the dock: central is a plain widget inside main, so it
    // accepts the main toolbar, while viewA lies inside main too but is a main window itself and
    // refuses it.
    struct Case {
        const char* what;
        QWidget* window;
        QWidget* dock;
        bool accepted;
    } cases[] = {
        {"own view", barA, viewA, true},
        {"another view", barA, viewB, false},
        {"the main window", barA, &main, false},
        {"main toolbar in the main window", mainBar, central, true},
        {"main toolbar into a view", mainBar, viewA, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DockAcceptsWindow(c.window, c.dock), c.accepted) << c.what;

    // A floating toolbar is its own top-level window, so its home can no longer be told from
    // window(); its parent is still the main window.
    mainBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint); // floating
    EXPECT_TRUE(DockAcceptsWindow(mainBar, &main));
    EXPECT_TRUE(DockAcceptsWindow(mainBar, central));
    EXPECT_FALSE(DockAcceptsWindow(mainBar, viewB));
}

} // namespace
