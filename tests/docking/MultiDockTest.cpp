/*
 * Drives docks, dockable panels and their floating windows through whole user actions: inserting,
 * floating, dragging, resizing, maximizing, closing and destroying. Each test builds a TDockForm,
 * which supplies the docks, makes named panels and keeps the events they raise under the panel's
 * name. A drag starts with BeginDrag, may pass through DragMove and ends with EndDrag or
 * CancelDrag. Results are mostly read as the order of panels in a dock. Tests that depend on real
 * geometry or visibility show the form first.
 */
#include "DockFixture.h"

#include "platform/docking/FloatingWindow.h"

#include <QApplication>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolBar>
#include <gtest/gtest.h>
#include <ostream>
#include <memory>
#include <vector>

namespace {

// Deletes the object at once, through QObject's virtual destructor and without deleteLater. The
// caller's pointer dangles afterwards.
void Free(QObject* object) {
    std::unique_ptr<QObject> gone(object);
}

// --- Order ---------------------------------------------------------------------

struct InsertCase {
    // Becomes part of the test's name, so it must be unique within the suite and made of letters,
    // digits or underscores.
    const char* Name;
    // "A" appends A, "A@1" puts A at place 1 (a panel already in the dock
    // moves there).
    std::vector<const char*> Steps;
    std::vector<const char*> Order;
};

void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << c.Name;
}

class InsertOrder : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertOrder, KeepsTheDockOrder) {
    TDockForm form;
    std::map<QString, TDockablePanel*> panels;
    for (const char* step : GetParam().Steps) {
        const QStringList parts = QString(QLatin1String(step)).split(u'@');
        // "C@1" splits into "C" and "1" and gives index 1. "C" alone has one part and gives -1,
        // which appends.
        const int index = parts.size() > 1 ? parts[1].toInt() : -1;
        // A reference into the map: the first mention of a name creates a null entry that AddPanel
        // fills. A later mention finds the same panel, so that step moves it instead of adding
        // another.
        TDockablePanel*& panel = panels[parts[0]];
        if (!panel)
            panel = form.AddPanel(parts[0]);
        // For a panel already in this dock the index is its place after the move. "A@2" in A, B, C
        // first leaves B, C and then puts A at 2, giving B, C, A.
        form.Left->InsertPanel(panel, index);
    }
    QStringList order;
    for (const char* name : GetParam().Order)
        order << QLatin1String(name);
    EXPECT_EQ(TDockForm::Order(form.Left), order);
    // The stored places must be renumbered with every insertion or move, without gaps or repeats.
    for (int i = 0; i < form.Left->PanelCount(); ++i)
        EXPECT_EQ(form.Left->Panel(i)->DockPos(), i);
}

INSTANTIATE_TEST_SUITE_P(
    Docking, InsertOrder,
    testing::Values(InsertCase{"Appends", {"A", "B", "C"}, {"A", "B", "C"}},
                    InsertCase{"InsertsAtPlaces", {"A", "B@0", "C@1"}, {"B", "C", "A"}},
                    InsertCase{"PlaceBeyondTheEndAppends", {"A", "B@7"}, {"A", "B"}},
                    InsertCase{"MovesForward", {"A", "B", "C", "A@2"}, {"B", "C", "A"}},
                    InsertCase{"MovesBackward", {"A", "B", "C", "C@0"}, {"C", "A", "B"}},
                    InsertCase{"MovesToItsOwnPlace", {"A", "B", "C", "B@1"}, {"A", "B", "C"}}),
    [](const testing::TestParamInfo<InsertCase>& info) { return info.param.Name; });

TEST(Docking, MoveToAnotherDockKeepsTheOthersInOrder) {
    TDockForm form;
    form.AddPanel(QStringLiteral("A"), form.Left);
    TDockablePanel* b = form.AddPanel(QStringLiteral("B"), form.Left);
    form.AddPanel(QStringLiteral("C"), form.Left);
    form.AddPanel(QStringLiteral("D"), form.Right);

    // B lands before D, and the left dock closes up to A, C.
    form.Right->InsertPanel(b, 0);

    EXPECT_EQ(TDockForm::Order(form.Left), Names({"A", "C"}));
    EXPECT_EQ(TDockForm::Order(form.Right), Names({"B", "D"}));
    EXPECT_EQ(b->CurrentDock(), form.Right);
    // Only the move is on record. The first docking through AddPanel leaves no events.
    EXPECT_EQ(form.Events[QStringLiteral("B")], Names({"changing:mdckRight", "changed"}));
    EXPECT_EQ(form.Events.size(), 1u); // nobody else heard anything
}

TEST(Docking, FloatAndDockBackKeepOrder) {
    TDockForm form;
    form.AddPanel(QStringLiteral("A"), form.Left);
    TDockablePanel* b = form.AddPanel(QStringLiteral("B"), form.Left);
    form.AddPanel(QStringLiteral("C"), form.Left);
    form.Show();

    // B leaves place 1. LastDock and LastDockPos keep that, and SetFloating(false) below uses it
    // to put B back between A and C instead of at the end.
    b->SetFloating(true);
    ASSERT_TRUE(b->Floating());
    ASSERT_NE(b->FloatingWindow(), nullptr);
    EXPECT_TRUE(b->FloatingWindow()->isVisible());
    EXPECT_TRUE(b->FloatingWindow()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(b->FloatingWindow()->windowType(), Qt::Tool);
    EXPECT_EQ(b->CurrentDock(), nullptr);
    EXPECT_EQ(b->LastDock(), form.Left);
    EXPECT_EQ(b->LastDockPos(), 1);
    EXPECT_EQ(TDockForm::Order(form.Left), Names({"A", "C"}));

    b->SetFloating(false);
    EXPECT_FALSE(b->Floating());
    // Each change of home gives a pair, "changing" with the target and then "changed", so floating
    // and docking back give four entries.
    EXPECT_EQ(TDockForm::Order(form.Left), Names({"A", "B", "C"}));
    EXPECT_EQ(form.Events[QStringLiteral("B")],
              Names({"changing:float", "changed", "changing:mdckLeft", "changed"}));
}

TEST(Docking, MovesWithinTheDockAndToTheSamePlaceFireNothing) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    form.AddPanel(QStringLiteral("B"), form.Left);

    // Moves A from place 0 to 1. The second call finds it there already. Neither is heard, because
    // the events report a change of dock, not of place.
    a->DockTo(form.Left, 1);
    a->DockTo(form.Left, 1);
    a->SetFloating(false); // docked already

    EXPECT_EQ(TDockForm::Order(form.Left), Names({"B", "A"}));
    EXPECT_TRUE(form.Events.empty());
}

TEST(Docking, ACaptionDoubleClickFloatsAndDocksBack) {
    TDockForm form;
    form.AddPanel(QStringLiteral("A"), form.Bottom);
    TDockablePanel* b = form.AddPanel(QStringLiteral("B"), form.Bottom);
    form.Show();
    // The label belongs to the panel's own caption and travels with it into the floating window,
    // so the same pointer serves for the second double click.
    QWidget* label = b->CaptionToolbar()->widgetForAction(b->CaptionLabelItem());
    ASSERT_NE(label, nullptr);

    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_TRUE(b->Floating());
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_EQ(TDockForm::Order(form.Bottom), Names({"A", "B"}));
}

// --- Dragging ------------------------------------------------------------------

TEST(Docking, ADragFloatsThePanelAndDropsItWhereThePointerIs) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    form.AddPanel(QStringLiteral("B"), form.Left);
    TDockablePanel* c = form.AddPanel(QStringLiteral("C"), form.Right);
    form.Show();

    const QPoint start = TDockForm::Middle(a->CaptionBar());
    // The panel floats as soon as the drag begins, before the pointer has moved.
    ASSERT_TRUE(a->BeginDrag(start));
    ASSERT_TRUE(a->Floating());
    // The pointer's offset within the window when the drag starts. It stays the same during the
    // drag, so the window is expected at the pointer minus this offset.
    const QPoint grip = start - a->FloatingWindow()->pos();
    // Over the lower half of C: after it.
    const QPoint below = c->mapToGlobal(QPoint(c->width() / 2, c->height() * 3 / 4));
    a->DragMove(below);
    // DragTarget only names the dock that would take the panel. The panel stays floating until
    // EndDrag.
    EXPECT_EQ(a->DragTarget(), form.Right);
    EXPECT_EQ(a->FloatingWindow()->pos(), below - grip);
    a->EndDrag(below);

    EXPECT_FALSE(a->Floating());
    EXPECT_EQ(TDockForm::Order(form.Right), Names({"C", "A"}));
    EXPECT_EQ(TDockForm::Order(form.Left), Names({"B"}));
    EXPECT_EQ(form.Events[QStringLiteral("A")],
              Names({"changing:float", "changed", "changing:mdckRight", "changed"}));
}

TEST(Docking, AnEmptySideDockTakesADropAlongItsEdge) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Main);
    form.AddPanel(QStringLiteral("B"), form.Main);
    form.Show();
    // An empty dock has no width, so no pointer position can lie inside it. The drop must be
    // recognised near its edge.
    ASSERT_EQ(form.Right->width(), 0);

    const QPoint edge = form.Right->mapToGlobal(QPoint(-5, form.Right->height() / 2));
    ASSERT_TRUE(a->BeginDrag(TDockForm::Middle(a->CaptionBar())));
    // No DragMove comes before this, so the release point alone must decide the target.
    a->EndDrag(edge);

    EXPECT_EQ(a->CurrentDock(), form.Right);
    EXPECT_GT(form.Right->width(), 0);
}

TEST(Docking, ARefusingDockIsAskedWhileHoveringAndOnReleaseAndKeepsThePanelOut) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    TDockablePanel* c = form.AddPanel(QStringLiteral("C"), form.Right);
    form.Show();
    QList<QPoint> asked;
    form.Right->OnRequestDock = [&](TMultiDock& dock, TDockablePanel& panel, const QPoint& pointer) {
        EXPECT_EQ(&dock, form.Right);
        EXPECT_EQ(&panel, a);
        asked << pointer;
        return false;
    };

    const QPoint over = TDockForm::Middle(c);
    ASSERT_TRUE(a->BeginDrag(TDockForm::Middle(a->CaptionBar())));
    a->DragMove(over);
    EXPECT_EQ(a->DragTarget(), nullptr);
    a->EndDrag(over);

    // One entry comes from DragMove and one from EndDrag, which asks again instead of relying on
    // the answer given while hovering.
    EXPECT_EQ(asked, QList<QPoint>({over, over}));
    // A refused drop leaves the panel floating where it was released. It does not return to the
    // left dock.
    EXPECT_TRUE(a->Floating());
    EXPECT_EQ(TDockForm::Order(form.Right), Names({"C"}));
}

TEST(Docking, CancellingADragPutsTheFloatedPanelBack) {
    TDockForm form;
    form.AddPanel(QStringLiteral("A"), form.Left);
    TDockablePanel* b = form.AddPanel(QStringLiteral("B"), form.Left);
    form.Show();

    ASSERT_TRUE(b->BeginDrag(TDockForm::Middle(b->CaptionBar())));
    b->DragMove(TDockForm::Middle(form.Main));
    // Cancelling over another dock must neither dock the panel there nor leave it floating. It
    // goes back to its old place, 1 in the left dock.
    b->CancelDrag();

    EXPECT_FALSE(b->Dragging());
    EXPECT_EQ(TDockForm::Order(form.Left), Names({"A", "B"}));
}

struct ModeCase {
    const char* Name;
    TDockMode Mode;
    TDockableTo DockableTo;
    // What BeginDrag is expected to return. When false, the panel must stay where it is.
    bool Drags;
    // Whether the panel leaves its dock when the drag begins. With dmCannotFloat it stays docked
    // until the release and then goes straight to the target.
    bool FloatsOnDrag;
    const char* EndsIn; // dock name, or "float"
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.Name;
}

class DragModes : public testing::TestWithParam<ModeCase> {};

TEST_P(DragModes, DecideWhereTheDragGoes) {
    const ModeCase& c = GetParam();
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    form.AddPanel(QStringLiteral("B"), form.Left);
    TDockablePanel* r = form.AddPanel(QStringLiteral("R"), form.Right);
    form.Show();
    a->SetDockMode(c.Mode);
    a->SetDockableTo(c.DockableTo);

    ASSERT_EQ(a->BeginDrag(TDockForm::Middle(a->CaptionBar())), c.Drags);
    // The row that may not move at all ends here, since no drag is running that could be ended.
    if (!c.Drags) {
        EXPECT_EQ(a->CurrentDock(), form.Left);
        return;
    }
    EXPECT_EQ(a->Floating(), c.FloatsOnDrag);
    // Every drag is released over R in the right dock. A panel that may float but may not dock
    // there, as with dtLeft alone, ends up floating.
    a->EndDrag(TDockForm::Middle(r));
    // The floating case has to be tested first, because CurrentDock() is null for a floating
    // panel.
    EXPECT_EQ(a->Floating() ? QStringLiteral("float") : a->CurrentDock()->objectName(), QLatin1String(c.EndsIn));
}

INSTANTIATE_TEST_SUITE_P(
    Docking, DragModes,
    testing::Values(ModeCase{"CanFloat", TDockMode::dmCanFloat, DockableToAll, true, true, "mdckRight"},
                    ModeCase{"DocksNowhere", TDockMode::dmCanFloat, TDockableTo(), true, true, "float"},
                    ModeCase{"NotIntoTheRightDock", TDockMode::dmCanFloat, TDockableToFlag::dtLeft, true, true,
                             "float"},
                    ModeCase{"CannotFloat", TDockMode::dmCannotFloat, DockableToAll, true, false, "mdckRight"},
                    ModeCase{"CannotMove", TDockMode::dmCannotFloatOrChangeDocks, DockableToAll, false, false,
                             "mdckLeft"}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.Name; });

TEST(Docking, TheMouseOnTheCaptionDragsAndDocks) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    form.AddPanel(QStringLiteral("B"), form.Left);
    TDockablePanel* c = form.AddPanel(QStringLiteral("C"), form.Bottom);
    form.Show();
    QWidget* bar = a->CaptionBar();
    const QPoint start = bar->rect().center();

    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    QTest::mouseMove(bar, start + QPoint(30, 30));
    ASSERT_TRUE(a->Dragging());
    ASSERT_TRUE(a->Floating());
    // The caption is in the floating window now; the drag follows the
    // mouse wherever it is delivered.
    const QPoint target = form.Form.mapFromGlobal(c->mapToGlobal(QPoint(c->width() / 4, c->height() / 2)));
    // Sent to the form and not to the bar, hence the form's coordinates. A quarter of the way
    // across C is before its middle, so A is placed ahead of it.
    QTest::mouseMove(&form.Form, target);
    QTest::mouseRelease(&form.Form, Qt::LeftButton, {}, target);

    EXPECT_FALSE(a->Dragging());
    EXPECT_EQ(TDockForm::Order(form.Bottom), Names({"A", "C"}));
}

TEST(Docking, DropPlacesFollowThePanelMiddles) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    TDockablePanel* b = form.AddPanel(QStringLiteral("B"), form.Left);
    form.Show();
    // Gives a screen position, as DropIndex expects, at height y within the panel and halfway
    // across it.
    const auto at = [](TDockablePanel* p, int y) { return p->mapToGlobal(QPoint(p->width() / 2, y)); };

    EXPECT_EQ(form.Left->DropIndex(at(a, 2)), 0);
    // The index is the number of panels whose middle the pointer has passed: near A's top 0, near
    // A's bottom 1, near B's bottom 2.
    EXPECT_EQ(form.Left->DropIndex(at(a, a->height() - 2)), 1);
    EXPECT_EQ(form.Left->DropIndex(at(b, b->height() - 2)), 2);
    // The dragged panel itself does not count.
    EXPECT_EQ(form.Left->DropIndex(at(b, b->height() - 2), a), 1);

    const QRect a0(a->mapToGlobal(QPoint(0, 0)), a->size());
    // Place 0 is shown as the upper half of the first panel, and the place after the last as the
    // lower half of the last one. QRect edges are inclusive: from top 0 to bottom 99 the middle is
    // 49, and both halves contain that row.
    EXPECT_EQ(form.Left->DropTargetRect(0), QRect(a0.topLeft(), QPoint(a0.right(), (a0.top() + a0.bottom()) / 2)));
    const QRect b0(b->mapToGlobal(QPoint(0, 0)), b->size());
    EXPECT_EQ(form.Left->DropTargetRect(2), QRect(QPoint(b0.left(), (b0.top() + b0.bottom()) / 2), b0.bottomRight()));
}

// --- Sizes ---------------------------------------------------------------------

TEST(Docking, ASideDockIsAsDeepAsItsDeepestShownPanelWithinTheLimits) {
    TDockForm form;
    // Made without a dock, so that the widths can be set before the panels go in.
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"));
    TDockablePanel* b = form.AddPanel(QStringLiteral("B"));
    a->SetDockedWidth(200);
    b->SetDockedWidth(500);
    form.Left->InsertPanel(a);
    form.Left->InsertPanel(b); // takes the dock's depth
    form.Show();
    EXPECT_EQ(b->DockedWidth(), 200);
    EXPECT_EQ(form.Left->Extent(), 200);
    // The dock follows its deepest shown panel: the larger of 200 and 250.
    b->SetDockedWidth(250);
    EXPECT_EQ(form.Left->Extent(), 250);
    EXPECT_GT(form.Left->width(), 250); // with the edge handle

    // One panel's limit holds for the whole dock, so it shrinks to 180 although A asks for 200.
    b->SetMaxClientWidth(180);
    EXPECT_EQ(form.Left->Extent(), 180);
    // 0 lifts the limit. With B hidden the dock returns to A's 200, so the limit had not
    // overwritten A's own width.
    b->SetMaxClientWidth(0);
    b->hide();
    EXPECT_EQ(form.Left->Extent(), 200);
    a->hide();
    EXPECT_EQ(form.Left->width(), 0);
    // Into an empty dock a panel brings its own depth.
    TDockablePanel* c = form.AddPanel(QStringLiteral("C"));
    // In the top dock the depth is a height, so the docked height counts here and not the width.
    c->SetDockedHeight(120);
    form.Top->InsertPanel(c);
    EXPECT_EQ(form.Top->Extent(), 120);
}

TEST(Docking, ChangingTheDepthAsksEveryShownPanel) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Right);
    TDockablePanel* b = form.AddPanel(QStringLiteral("B"), form.Right);
    form.Show();
    QList<QSize> asked;
    b->OnDockedResizing = [&](TDockablePanel&, const QSize& size) {
        asked << size;
        // Agrees to 220 and refuses 320, the two depths tried below.
        return size.width() < 300;
    };

    EXPECT_TRUE(form.Right->SetExtent(220));
    EXPECT_EQ(a->DockedWidth(), 220);
    EXPECT_EQ(b->DockedWidth(), 220);
    // One refusal stops the change for the whole dock: the depth stays at 220 and is not cut to
    // what B would allow.
    EXPECT_FALSE(form.Right->SetExtent(320));
    EXPECT_EQ(form.Right->Extent(), 220);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last().width(), 320);

    a->SetResizable(false);
    // A panel that is not resizable blocks the change by itself, although B would agree to 200.
    EXPECT_FALSE(form.Right->SetExtent(200));
}

TEST(Docking, AnUpdateLockDefersTheLayoutToTheLastUnlock) {
    TDockForm form;
    form.Show();
    form.Left->BeginUpdate();
    form.Left->BeginUpdate();
    form.AddPanel(QStringLiteral("A"), form.Left);
    // Locks nest. After two BeginUpdate calls this leaves one open, so the width is still 0
    // although A is already in the dock.
    form.Left->EndUpdate();
    EXPECT_EQ(form.Left->width(), 0);
    form.Left->EndUpdate();
    EXPECT_GT(form.Left->width(), 0);
    form.Left->EndUpdate(); // one too many does nothing
    EXPECT_FALSE(form.Left->Updating());
}

TEST(Docking, LocalMaximizeShowsOnlyTheOthersCaptionsUntilRestored) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    TDockablePanel* b = form.AddPanel(QStringLiteral("B"), form.Left);
    TDockablePanel* c = form.AddPanel(QStringLiteral("C"), form.Left);
    form.Show();

    // Maximizing one panel minimizes the other two, and restoring it below brings them back.
    b->LocalMaximize();
    EXPECT_TRUE(b->LocallyMaximized());
    EXPECT_TRUE(a->LocallyMinimized());
    EXPECT_TRUE(c->LocallyMinimized());
    EXPECT_FALSE(a->Client()->isVisible());
    // The new heights come with the layout, which may run from the event loop, so they are read
    // only after that.
    QCoreApplication::processEvents();
    EXPECT_LE(a->height(), a->CaptionBar()->sizeHint().height());

    b->LocalRestore();
    EXPECT_FALSE(a->LocallyMinimized());
    EXPECT_TRUE(a->Client()->isVisible());

    c->LocalMinimize();
    form.Right->InsertPanel(c); // leaving the dock ends it
    EXPECT_FALSE(c->LocallyMinimized());
    EXPECT_TRUE(c->Client()->isVisible());
}

// --- Floating windows ------------------------------------------------------------

// A floating window that keeps its left edge at x >= 100, as screen limits do.
class TFencedWindow : public TFloatingWindowParent {
public:
    using TFloatingWindowParent::TFloatingWindowParent;
    // Moves a rectangle right without changing its size: x = 0 with width 200 becomes x = 100 with
    // width 200.
    QRect ConstrainGeometry(const QRect& proposed) const override {
        QRect r = proposed;
        if (r.left() < 100)
            r.moveLeft(100);
        return r;
    }
};

class TFencedPanel : public TDockablePanel {
public:
    using TDockablePanel::TDockablePanel;

protected:
    // The hook through which a panel makes its own kind of floating window. The test confirms the
    // type with a dynamic_cast once the panel floats.
    TFloatingWindowParent* CreateFloatingWindow() override { return new TFencedWindow(OwnerForm()); }
};

TEST(Docking, EveryMoveOfAFloatingWindowPassesItsConstraint) {
    TDockForm form;
    // Built by hand instead of through AddPanel, because the test needs the derived panel type. It
    // therefore has to be named and docked here as well.
    auto* panel = new TFencedPanel(&form.Form);
    panel->setObjectName(QStringLiteral("P"));
    form.Right->InsertPanel(panel);
    form.Show();

    const QPoint start = TDockForm::Middle(panel->CaptionBar());
    ASSERT_TRUE(panel->BeginDrag(start));
    ASSERT_NE(dynamic_cast<TFencedWindow*>(panel->FloatingWindow()), nullptr);
    // Follows the pointer far to the left, where the window would lie well below x = 100, so the
    // constraint must stop it at exactly 100.
    panel->DragMove(QPoint(-300, 300));
    EXPECT_EQ(panel->FloatingWindow()->x(), 100);
    // Docks the panel again, so that SetFloating(true) below is a real change and uses the
    // rectangle set in between.
    panel->CancelDrag();
    panel->SetFloatingRect(QRect(0, 50, 200, 150));
    panel->SetFloating(true);
    EXPECT_EQ(panel->FloatingRect(), QRect(100, 50, 200, 150));
}

TEST(Docking, AFloatingWindowResizesFromItsEdges) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    form.Show();
    a->SetFloatingRect(QRect(100, 100, 300, 200));
    a->SetFloating(true);
    TFloatingWindowParent* window = a->FloatingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Positions are relative to the window, which is 300 wide, so x = 299 is its last column.
    EXPECT_EQ(window->EdgesAt(QPoint(299, 100)), Qt::RightEdge);
    EXPECT_EQ(window->EdgesAt(QPoint(0, 0)), Qt::LeftEdge | Qt::TopEdge);
    EXPECT_EQ(window->EdgesAt(QPoint(150, 100)), Qt::Edges());

    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(299, 100));
    // From 299 to 339 is 40 pixels, so the width grows from 300 to 340 while the left, top and
    // height stay.
    QTest::mouseMove(window, QPoint(339, 100));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(339, 100));
    EXPECT_EQ(window->geometry(), QRect(100, 100, 340, 200));

    a->SetResizable(false);
    EXPECT_EQ(window->EdgesAt(QPoint(299, 100)), Qt::Edges());
}

TEST(Docking, APanelMayRefuseASplitterDrag) {
    TDockForm form;
    TDockablePanel* tree = form.AddPanel(QStringLiteral("tree"), form.Main);
    form.AddPanel(QStringLiteral("view"), form.Main);
    form.Show();
    int asked = 0;
    tree->OnDockedResizing = [&](TDockablePanel&, const QSize&) {
        ++asked;
        return false;
    };
    auto* splitter = form.Main->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    const QList<int> before = splitter->sizes();
    // Handle 1 is the one between the first two panels. QSplitter keeps handle 0 hidden.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();

    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(0, 40));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 40));

    EXPECT_GT(asked, 0);
    // The refusal by tree alone is enough to keep all sizes, although view has no handler and
    // would not object.
    EXPECT_EQ(splitter->sizes(), before);
}

TEST(Docking, APanelDocksOnlyWithinItsOwnForm) {
    TDockForm form;
    TDockForm other;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    // A view with docks of its own, inside a panel of the form.
    TDockablePanel* view = form.AddPanel(QStringLiteral("view"), form.Main);
    auto* frame = new QWidget;
    // This dock has the frame as its parent. It lies inside the form's centre on screen but is not
    // one of the form's own docks, so a panel of the form is turned away.
    auto* own = new TMultiDock(TDockPosition::dpLeft, frame);
    view->SetClient(frame);

    EXPECT_TRUE(DockAcceptsPanel(a, form.Right));
    EXPECT_TRUE(DockAcceptsPanel(a, form.Main)); // the centre is the form's own
    EXPECT_FALSE(DockAcceptsPanel(a, own));
    EXPECT_FALSE(DockAcceptsPanel(a, other.Right));
    // A floating panel sits in a window of its own but still belongs to its form, so the form's
    // docks must keep accepting it.
    a->SetFloating(true);
    EXPECT_TRUE(DockAcceptsPanel(a, form.Right));
    EXPECT_FALSE(DockAcceptsPanel(nullptr, form.Right));
}

// --- Closing and going ---------------------------------------------------------------

TEST(Docking, CloseAsksHidesAndTellsOnce) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    form.Show();
    bool agree = false;
    int closed = 0;
    // Captures agree by reference, so the test can change the answer between two calls of close().
    a->OnCloseQuery = [&](TDockablePanel&) { return agree; };
    a->OnClose = [&](TDockablePanel&) { ++closed; };

    a->close();
    EXPECT_TRUE(a->Shown());
    agree = true;
    a->close();
    // The panel is already hidden, so this must not raise OnClose again. The count stays at 1.
    a->close();
    EXPECT_FALSE(a->Shown());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(closed, 1);
}

TEST(Docking, ClosingTheFloatingWindowClosesThePanel) {
    TDockForm form;
    TDockablePanel* a = form.AddPanel(QStringLiteral("A"), form.Left);
    form.Show();
    a->SetFloating(true);
    int closed = 0;
    a->OnClose = [&](TDockablePanel&) { ++closed; };

    // Closing the window counts as closing the panel. The window is only hidden, not destroyed,
    // since it is read again below and show() brings it back.
    a->FloatingWindow()->close();

    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(a->FloatingWindow()->isVisible());
    a->show();
    EXPECT_TRUE(a->FloatingWindow()->isVisible());
}

TEST(Docking, PanelsDocksAndFormsGoInAnyOrder) {
    auto form = std::make_unique<TDockForm>();
    TDockablePanel* a = form->AddPanel(QStringLiteral("A"), form->Left);
    TDockablePanel* b = form->AddPanel(QStringLiteral("B"), form->Left);
    TDockablePanel* c = form->AddPanel(QStringLiteral("C"), form->Right);
    form->Show();
    a->SetFloating(true);
    c->SetFloating(true);
    // AllPanels is shared by all forms, so the checks compare with this count instead of expecting
    // fixed numbers.
    const int panels = int(TDockablePanel::AllPanels().size());

    // A and C float by now, so B is the last panel in the left dock. Deleting it must take it out
    // of the dock, which then shrinks to width 0.
    Free(b); // docked
    EXPECT_EQ(TDockForm::Order(form->Left), QStringList());
    EXPECT_EQ(form->Left->width(), 0);
    Free(a); // floating: its window goes too
    // Objects given to deleteLater go only when this event is delivered. Asking for it directly
    // removes them here without a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(int(TDockablePanel::AllPanels().size()), panels - 2);
    // C is still floating at this point, so its window and panel must go along with the form. That
    // brings the count to three fewer than at the start.
    form.reset(); // with a floating panel and docks
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(int(TDockablePanel::AllPanels().size()), panels - 3);
}

} // namespace
