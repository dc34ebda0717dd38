/*
 * Tests saving the places of dock panels and toolbars to an ini object and putting them back. A
 * typical test arranges a form, saves it, moves everything elsewhere and loads again, then
 * compares docks, order, sizes and visibility with the first state. Other tests write a few keys
 * by hand to show what loading does with partial or impossible values. The docking events that the
 * form records show whether a panel was moved at all, and in how many steps, so they are cleared
 * just before the part under test.
 */
#include "platform/docking/DockPositions.h"

#include "DockFixture.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/UiSettings.h"
#include "platform/docking/DockToolbar.h"
#include "platform/docking/FloatingWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// A section is named by this prefix and the object name, as in "tlbx.B", so a widget's object name
// must be the same when saving and loading.
const QString Prefix = QStringLiteral("tlbx.");

// Keeps the stored order of the lines, so comparing the whole list also fixes the order in which
// the keys are written.
QStringList Section(TTntMemIniFile& ini, const QString& name) {
    TTntStringList lines;
    ini.ReadSectionValues(name, lines);
    QStringList out;
    for (int i = 0; i < lines.Count(); ++i)
        out << lines[i];
    return out;
}

TDockToolbar* AddToolbar(QMainWindow* window, const char* name, Qt::ToolBarArea area) {
    auto* bar = new TDockToolbar(QLatin1String(name), window);
    // Saving and loading find the toolbar's section by this name: "tlbxBkm" is kept in
    // "tlbx.tlbxBkm".
    bar->setObjectName(QLatin1String(name));
    bar->addAction(QStringLiteral("a"));
    window->addToolBar(area, bar);
    return bar;
}

// A form with panels in every state the positions keep.
struct Arranged : TDockForm {
    TDockablePanel* A;
    TDockablePanel* B;
    TDockablePanel* C;
    TDockablePanel* D;
    TDockablePanel* E;
    QRect FloatRect{120, 90, 260, 180};

    // Gives each saved property a value that can be told apart from the 150 of a panel whose size
    // was not set: A is 230 wide and B is 140 high. C floats with Right as its last dock, and D is
    // hidden while still docked.
    Arranged() {
        A = AddPanel(QStringLiteral("A"), Left);
        B = AddPanel(QStringLiteral("B"), Left);
        C = AddPanel(QStringLiteral("C"), Right);
        D = AddPanel(QStringLiteral("D"), Right);
        E = AddPanel(QStringLiteral("E"), Main);
        Show();
        A->SetDockedWidth(230);
        B->SetDockedHeight(140);
        // The rectangle is set before floating, so that the panel opens there.
        C->SetFloatingRect(FloatRect);
        C->SetFloating(true);
        D->hide();
        // Floating C has just fired events; the tests count only what happens after this point.
        Events.clear();
    }

    // Everything somewhere else.
    void Scramble() {
        // Each insertion goes to the front, so the reversed list leaves the bottom dock in the
        // order A to E.
        for (TDockablePanel* panel : {E, D, C, B, A})
            Bottom->InsertPanel(panel, 0);
        for (TDockablePanel* panel : {A, B, C, D, E}) {
            panel->show();
            // 99 matches no saved size, so a width or height that loading fails to restore shows
            // up in the checks.
            panel->SetDockedWidth(99);
            panel->SetDockedHeight(99);
        }
        Events.clear();
    }
};

// Covers the full round trip, then a second load of the same data, which must find nothing left to
// do.
TEST(DockPositions, PanelsRoundTripDockedFloatingAndHidden) {
    Arranged form;
    TTntMemIniFile ini{QString()};
    SaveDockPositions(&form.Form, ini, Prefix);

    // Sizes are kept for each panel by itself: B has DockedWidth=150 although A, in the same dock,
    // is 230 wide.
    EXPECT_EQ(Section(ini, QStringLiteral("tlbx.B")),
              Names({"Visible=1", "DockedTo=mdckLeft", "DockRow=0", "DockPos=1", "Floating=0",
                           "DockedWidth=150", "DockedHeight=140"}));
    // A floating panel still records the dock and place it came from, which is where it returns
    // when docked again.
    EXPECT_EQ(Section(ini, QStringLiteral("tlbx.C")),
              Names({"Visible=1", "DockedTo=mdckRight", "DockRow=0", "DockPos=0", "Floating=1",
                           "FloatLeft=120", "FloatTop=90", "FloatWidth=260", "FloatHeight=180", "DockedWidth=150",
                           "DockedHeight=150"}));

    form.Scramble();
    LoadDockPositions(&form.Form, ini, Prefix);

    EXPECT_EQ(TDockForm::Order(form.Left), Names({"A", "B"}));
    // Only D is listed, because C floats; D is hidden but keeps its place in the dock.
    EXPECT_EQ(TDockForm::Order(form.Right), Names({"D"}));
    EXPECT_EQ(TDockForm::Order(form.Main), Names({"E"}));
    EXPECT_EQ(TDockForm::Order(form.Bottom), QStringList());
    EXPECT_TRUE(form.C->Floating());
    EXPECT_EQ(form.C->FloatingRect(), form.FloatRect);
    // C was in the bottom dock just before loading, so this value comes from the saved DockedTo.
    EXPECT_EQ(form.C->LastDock(), form.Right);
    EXPECT_FALSE(form.D->Shown());
    EXPECT_TRUE(form.A->Shown());
    EXPECT_EQ(form.A->DockedWidth(), 230);
    EXPECT_EQ(form.B->DockedHeight(), 140);
    // The dock is as wide as A's 230, not B's 150.
    EXPECT_EQ(form.Left->Extent(), 230);
    // Each panel heard of its own move once.
    EXPECT_EQ(form.Events[QStringLiteral("C")], Names({"changing:float", "changed"}));
    EXPECT_EQ(form.Events[QStringLiteral("A")], Names({"changing:mdckLeft", "changed"}));

    // Reading the same again changes nothing and fires nothing.
    form.Events.clear();
    LoadDockPositions(&form.Form, ini, Prefix);
    EXPECT_TRUE(form.Events.empty());
    EXPECT_EQ(TDockForm::Order(form.Left), Names({"A", "B"}));
}

TEST(DockPositions, AFloatingPanelGoesBackIntoItsSavedDockOnDoubleClick) {
    Arranged form;
    TTntMemIniFile ini{QString()};
    SaveDockPositions(&form.Form, ini, Prefix);
    form.Scramble();
    LoadDockPositions(&form.Form, ini, Prefix);

    // Docks C without naming a dock, so the target and the place both come from what was loaded:
    // DockPos=0 puts C before D.
    form.C->SetFloating(false);
    EXPECT_EQ(TDockForm::Order(form.Right), Names({"C", "D"}));
}

// Only X has a section in this ini. Panels without one must stay as they are, so C goes on
// floating and D stays hidden.
TEST(DockPositions, ATemporarySettingsObjectMovesOnlyItsPanelOutOfAHiddenDock) {
    Arranged form;
    // As a new view takes the docking of the last closed one: its panel
    // waits in a hidden dock until the template's section places it.
    auto hidden = std::make_unique<TMultiDock>(TDockPosition::dpLeft, &form.Form);
    hidden->hide();
    hidden->setFixedWidth(400);
    form.AddPanel(QStringLiteral("X"), hidden.get());
    TTntMemIniFile temporary{QString()};
    Config::Write(temporary, UiSettings::kPositionDockedTo.Own.For(QStringLiteral("tlbx.X")),
                  QStringLiteral("mdckLeft"));
    // Place 1 lies between A at 0 and B at 1, which gives A, X, B.
    Config::Write(temporary, UiSettings::kPositionDockPos.Own.For(QStringLiteral("tlbx.X")), 1);
    Config::Write(temporary, UiSettings::kPositionVisible.Own.For(QStringLiteral("tlbx.X")), 1);

    LoadDockPositions(&form.Form, temporary, Prefix);
    // Must follow the load, when X has already moved out. Deleting the dock here also takes it off
    // the form's list of children, so the form does not delete it again.
    hidden.reset();

    EXPECT_EQ(TDockForm::Order(form.Left), Names({"A", "X", "B"}));
    EXPECT_TRUE(form.C->Floating());
    EXPECT_FALSE(form.D->Shown());
    EXPECT_EQ(form.Events[QStringLiteral("X")], Names({"changing:mdckLeft", "changed"}));
    // One entry in the map means that X alone heard of any docking.
    EXPECT_EQ(form.Events.size(), 1u);
}

// One key for the section of A, with the dock and visibility that must result when all other keys
// are missing.
struct PartialCase {
    const char* Name;
    const char* Key;
    const char* Value;
    const char* Dock;  // where A is then
    bool Shown;
};

// GoogleTest uses this to print the case by name in its messages instead of as raw bytes.
void PrintTo(const PartialCase& c, std::ostream* os) {
    *os << c.Name;
}

class PartialSection : public testing::TestWithParam<PartialCase> {};

// A missing key means "leave as it is", not a default: a lone Visible=0 hides A but keeps it in
// mdckLeft. A dock name that no dock bears leaves the panel where it stands.
TEST_P(PartialSection, LeavesWhatIsMissingAsItStands) {
    Arranged form;
    TTntMemIniFile ini{QString()};
    ini.WriteString(QStringLiteral("tlbx.A"), QLatin1String(GetParam().Key), QLatin1String(GetParam().Value));
    LoadDockPositions(&form.Form, ini, Prefix);
    // Fatal, because the next line reads the name through this pointer.
    ASSERT_NE(form.A->CurrentDock(), nullptr);
    EXPECT_EQ(form.A->CurrentDock()->objectName(), QLatin1String(GetParam().Dock));
    EXPECT_EQ(form.A->Shown(), GetParam().Shown);
    // No case writes DockedWidth, so the width that Arranged gave to A must remain.
    EXPECT_EQ(form.A->DockedWidth(), 230);
}

// The last argument names each test after its case, so the names have to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    DockPositions, PartialSection,
    testing::Values(PartialCase{"OnlyHidden", "Visible", "0", "mdckLeft", false},
                    PartialCase{"OnlyTheDock", "DockedTo", "mdckBottom", "mdckBottom", true},
                    PartialCase{"AnUnknownDock", "DockedTo", "mdckNowhere", "mdckLeft", true},
                    PartialCase{"OnlyShown", "Visible", "1", "mdckLeft", true}),
    [](const testing::TestParamInfo<PartialCase>& info) { return info.param.Name; });

// A width of 0 and a missing height both fall back to the panel's own size, and a position far off
// the screen is brought back so that some of the window shows. Without a DockedTo key the dock
// that A leaves is still remembered.
TEST(DockPositions, AFloatingPanelWithoutASavedSizeFloatsAtItsOwnSizeOnScreen) {
    Arranged form;
    TTntMemIniFile ini{QString()};
    Config::Write(ini, UiSettings::kPositionFloating.Own.For(QStringLiteral("tlbx.A")), 1);
    Config::Write(ini, UiSettings::kPositionFloatLeft.Own.For(QStringLiteral("tlbx.A")), -5000);
    Config::Write(ini, UiSettings::kPositionFloatTop.Own.For(QStringLiteral("tlbx.A")), 99999);
    Config::Write(ini, UiSettings::kPositionFloatWidth.Own.For(QStringLiteral("tlbx.A")), 0);

    LoadDockPositions(&form.Form, ini, Prefix);

    ASSERT_TRUE(form.A->Floating());
    const QRect rect = form.A->FloatingRect();
    EXPECT_GT(rect.width(), 0);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(rect));
    EXPECT_EQ(form.A->LastDock(), form.Left);
}

// Toolbars of the form and of its inner window are saved, but those of a window inside a panel are
// not, so tlbxBookOwn gets no section. For toolbars DockedTo holds the name of a toolbar area,
// such as Left or Top, and not a dock's object name.
TEST(DockPositions, ToolbarsOfTheFormAndItsInnerWindowRoundTripButAViewsDoNot) {
    TDockForm form;
    TDockToolbar* app = AddToolbar(&form.Form, "tlbxApp", Qt::TopToolBarArea);
    TDockToolbar* bookmarks = AddToolbar(form.BibleMain, "tlbxBkm", Qt::LeftToolBarArea);
    // A view with toolbars of its own, in a panel.
    TDockablePanel* view = form.AddPanel(QStringLiteral("_book_view_dock_1"), form.Main);
    auto* inner = new QMainWindow;
    inner->setObjectName(QStringLiteral("_book_view_1"));
    auto* own = new QToolBar(inner);
    own->setObjectName(QStringLiteral("tlbxBookOwn"));
    inner->addToolBar(own);
    view->SetClient(inner);
    form.Show();

    TTntMemIniFile ini{QString()};
    SaveDockPositions(&form.Form, ini, Prefix);
    EXPECT_EQ(Section(ini, QStringLiteral("tlbx.tlbxBkm")).first(), QStringLiteral("Visible=1"));
    EXPECT_TRUE(Section(ini, QStringLiteral("tlbx.tlbxBkm")).contains(QStringLiteral("DockedTo=Left")));
    EXPECT_TRUE(Section(ini, QStringLiteral("tlbx.tlbxApp")).contains(QStringLiteral("DockedTo=Top")));
    EXPECT_TRUE(Section(ini, QStringLiteral("tlbx.tlbxBookOwn")).isEmpty());

    // Adding a toolbar that the window already has moves it, so both bars now lie in areas other
    // than the saved ones.
    form.BibleMain->addToolBar(Qt::TopToolBarArea, bookmarks);
    bookmarks->hide();
    form.Form.addToolBar(Qt::BottomToolBarArea, app);
    LoadDockPositions(&form.Form, ini, Prefix);

    EXPECT_EQ(form.BibleMain->toolBarArea(bookmarks), Qt::LeftToolBarArea);
    EXPECT_FALSE(bookmarks->isHidden());
    EXPECT_EQ(form.Form.toolBarArea(app), Qt::TopToolBarArea);
}

// Loads twice: first from keys written by hand to make the bar float, then from what saving made
// of that state. The final position of 200, 150 has thus passed through both directions.
TEST(DockPositions, AFloatingToolbarFloatsAgain) {
    TDockForm form;
    TDockToolbar* app = AddToolbar(&form.Form, "tlbxApp", Qt::TopToolBarArea);
    form.Show();
    TTntMemIniFile ini{QString()};
    Config::Write(ini, UiSettings::kPositionFloating.Own.For(QStringLiteral("tlbx.tlbxApp")), 1);
    Config::Write(ini, UiSettings::kPositionFloatLeft.Own.For(QStringLiteral("tlbx.tlbxApp")), 200);
    Config::Write(ini, UiSettings::kPositionFloatTop.Own.For(QStringLiteral("tlbx.tlbxApp")), 150);
    Config::Write(ini, UiSettings::kPositionFloatWidth.Own.For(QStringLiteral("tlbx.tlbxApp")), 120);
    Config::Write(ini, UiSettings::kPositionFloatHeight.Own.For(QStringLiteral("tlbx.tlbxApp")), 40);
    LoadDockPositions(&form.Form, ini, Prefix);
    ASSERT_TRUE(app->isFloating());

    TTntMemIniFile saved{QString()};
    SaveDockPositions(&form.Form, saved, Prefix);
    form.Form.addToolBar(Qt::TopToolBarArea, app);
    // Clears the floating window state. Qt hides a widget when its window flags change, hence the
    // show() that follows.
    app->setWindowFlags(Qt::Widget);
    app->show();
    ASSERT_FALSE(app->isFloating());
    LoadDockPositions(&form.Form, saved, Prefix);

    EXPECT_TRUE(app->isFloating());
    EXPECT_EQ(app->pos(), QPoint(200, 150));
}

// The bar is shown again before loading, so it can only end up hidden through the saved state.
TEST(DockPositions, AHiddenToolbarOfTheInnerWindowStaysHidden) {
    TDockForm form;
    TDockToolbar* bookmarks = AddToolbar(form.BibleMain, "tlbxBkm", Qt::LeftToolBarArea);
    form.Show();
    bookmarks->hide();
    TTntMemIniFile ini{QString()};
    SaveDockPositions(&form.Form, ini, Prefix);
    bookmarks->show();

    LoadDockPositions(&form.Form, ini, Prefix);

    EXPECT_TRUE(bookmarks->isHidden());
}

} // namespace
