/*
 * Exercises dockable view panels: activation within a group, caption colours and schemes, the
 * window menu, closing by Esc, hints, and floating. Most tests run on a fixture that builds a form
 * with a left dock, gives the panel class its settings, and takes over the message box handler so
 * that questions are recorded and answered from a member. Panels are driven through setters, menu
 * items or hand-made Qt events and then asked for their state. The scheme, the settings pointer
 * and the box handler outlive a single test, so the teardown has to put them back.
 */
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/MarkupEscapes.h"
#include "platform/docking/MultiDock.h"
#include "shell/ShellSettings.h"
#include "shell/views/ovTBXDkPanelsEx.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TColor BibleBlue = RGB(186, 224, 237);
constexpr TColor BookOrange = RGB(230, 123, 50);

// A form with a dock and panels, and the class-wide values on a settings
// object of the test's own.
class ViewPanel : public ::testing::Test {
protected:
    // The settings go in before any panel is made, so a panel finds the test's values from its
    // construction on.
    void SetUp() override {
        FSettings = std::make_unique<TTntMemIniFile>(QString());
        TTbxDockablePanelEx::SetClassSettings(FSettings.get());
        FForm = std::make_unique<QWidget>();
        FForm->resize(600, 400);
        FDock = new TMultiDock(TDockPosition::dpLeft, FForm.get());
        FDock->setGeometry(0, 0, 300, 400);
        // The handler captures this fixture, so it must be taken out again before the fixture
        // dies. The one it replaces is kept for that.
        FPreviousBox = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            FBoxes << request.text;
            FBoxFlags = request.flags;
            return FAnswer;
        });
    }
    // The form goes first, and its child widgets with it. The class then gets a null settings
    // pointer, because FSettings is destroyed soon after this and the class would otherwise point
    // to a dead object.
    void TearDown() override {
        SetMessageBoxHandler(FPreviousBox);
        FForm.reset();
        TTbxDockablePanelEx::ApplyCaptionScheme(3);
        TTbxDockablePanelEx::SetClassSettings(nullptr);
    }

    // Makes a panel in the dock. With clNone the caption colour is not set at all, which leaves
    // the panel in its state before any colour was given. The caller gets a borrowed pointer and
    // does not delete it.
    TTbxDockablePanelEx* Panel(const QString& caption, int group, TColor color = clNone) {
        auto* panel = new TTbxDockablePanelEx(FForm.get(), nullptr);
        panel->SetCaption(caption);
        panel->SetGroupIndex(group);
        if (color != clNone)
            panel->SetCaptionColor(color);
        FDock->InsertPanel(panel);
        return panel;
    }

    std::unique_ptr<TTntMemIniFile> FSettings;
    std::unique_ptr<QWidget> FForm;
    TMultiDock* FDock = nullptr;
    TMessageBoxHandler FPreviousBox;
    QStringList FBoxes;
    // Stays at -1 until a box has been asked for.
    int FBoxFlags = -1;
    // Questions are refused unless a test sets another answer, so an unexpected close question
    // leaves the view open.
    int FAnswer = IDCANCEL;
};

// The two Bible panels share group 2 and the book panel is alone in group 3. Activating bible1
// last must take the active state from bible2 and leave the book alone.
TEST_F(ViewPanel, ActivatingOnePanelDeactivatesOnlyItsGroup) {
    TTbxDockablePanelEx* bible1 = Panel(u"Bible view"_s, 2, BibleBlue);
    TTbxDockablePanelEx* bible2 = Panel(u"Bible view"_s, 2, BibleBlue);
    TTbxDockablePanelEx* book = Panel(u"Book view [1]"_s, 3, BookOrange);
    int handlerCalls = 0;
    // Counts only bible1's own activations. The expected 2 are the first SetActive(true) and the
    // repeated one further down; activating bible2 in between adds none.
    bible1->OnActivate = [&](TTbxDockablePanelEx&) { ++handlerCalls; };

    book->SetActive(true);
    bible2->SetActive(true);
    bible1->SetActive(true);
    EXPECT_TRUE(bible1->Active());
    EXPECT_FALSE(bible2->Active());
    EXPECT_TRUE(book->Active()) << "another group keeps its active panel";
    // The others of the group show the activating colour, darkened.
    EXPECT_EQ(bible2->CaptionTextColor(), GlobalUtils::ColorWithLuminance(BibleBlue, 90));
    // The darkened text goes only to the group of the activated panel, so the book panel keeps the
    // plain window text colour.
    EXPECT_EQ(book->CaptionTextColor(), clWindowText);

    bible1->SetActive(true);
    EXPECT_EQ(handlerCalls, 2) << "the handler hears every set, also one that changes nothing";
}

// The working colour is derived from the caption colour by luminance, 205 while inactive and 160
// while active. It is held apart from the stored colour, which is why the two can differ after 0
// or clNone is stored.
TEST_F(ViewPanel, WorkingCaptionColourFollowsActiveState) {
    TTbxDockablePanelEx* panel = Panel(u"Bible view"_s, 2);
    EXPECT_EQ(panel->WorkingCaptionColor(), clNone) << "no colour given yet";

    panel->SetCaptionColor(BibleBlue);
    EXPECT_EQ(panel->WorkingCaptionColor(), GlobalUtils::ColorWithLuminance(BibleBlue, 205)) << "inactive";
    panel->SetActive(true);
    EXPECT_EQ(panel->WorkingCaptionColor(), GlobalUtils::ColorWithLuminance(BibleBlue, 160)) << "active";

    // 0 and u"no colour"_s are stored but leave the working colour as it was.
    for (TColor keeps : {TColor(0), clNone}) {
        // The panel is still active here, so the colour that has to survive is the one at
        // luminance 160.
        panel->SetCaptionColor(keeps);
        EXPECT_EQ(panel->CaptionColor(), keeps);
        EXPECT_EQ(panel->WorkingCaptionColor(), GlobalUtils::ColorWithLuminance(BibleBlue, 160)) << keeps;
    }
    // With a real colour stored, this would switch the luminance to 205. As clNone is stored there
    // is nothing to compute from, and the value at 160 stays.
    panel->SetActive(false);
    EXPECT_EQ(panel->WorkingCaptionColor(), GlobalUtils::ColorWithLuminance(BibleBlue, 160))
        << "recomputed from the stored colour, which is none";
}

// Channels are handled one by one and kept within 0 to 255. In the blend, the integer division
// drops the fractions, so the expected channels come to 169, 84 and 132.
TEST_F(ViewPanel, SchemeColourArithmetic) {
    // 10 - 25 would be -15 and stops at 0; the other two channels simply lose 25.
    EXPECT_EQ(CaptionShift(RGB(10, 250, 128), -25), RGB(0, 225, 103));
    // 250 + 30 would be 280 and stops at 255.
    EXPECT_EQ(CaptionShift(RGB(10, 250, 128), 30), RGB(40, 255, 158));
    // blend(a, b, 170) = (170 a + 85 b) / 256 per channel.
    EXPECT_EQ(CaptionBlend(RGB(255, 0, 100), RGB(0, 255, 200), 170),
              RGB(170 * 255 / 256, 85 * 255 / 256, (170 * 100 + 85 * 200) / 256));
}

TEST_F(ViewPanel, SchemeOneKeepsAtMostSixteenCaptionPictures) {
    TTbxDockablePanelEx::ApplyCaptionScheme(1);
    TTbxDockablePanelEx* panel = Panel(u"Bible view"_s, 2, BibleBlue);
    // Twenty different widths, 100 to 119, ask for twenty pictures, four more than the cache may
    // hold.
    for (int width = 100; width < 120; ++width) {
        panel->CaptionBar()->resize(width, 20);
        // grab() paints the widget into a pixmap, so the caption is drawn although the form is not
        // shown.
        panel->CaptionBar()->grab();
    }
    EXPECT_EQ(panel->CaptionCacheCount(), 16);
    // 105 is among the sixteen widths drawn last, 104 to 119.
    panel->CaptionBar()->resize(105, 20);
    panel->CaptionBar()->grab();
    EXPECT_EQ(panel->CaptionCacheCount(), 16) << "a cached size is drawn from the cache";
}

TEST_F(ViewPanel, SchemePreviewIsUndoneWhenTheMenuClosesWithoutAClick) {
    TTbxDockablePanelEx::ApplyCaptionScheme(3);
    TTbxDockablePanelEx* panel = Panel(u"Bible view"_s, 2, BibleBlue);
    QMenu* menu = panel->CaptionColorMenu();
    // The menu's signals are emitted by hand, so the test needs no open pop-up and no mouse.
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(panel->SchemeItem(3)->isChecked());

    // Only points at the item, as the mouse would. The scheme is class-wide, so the preview shows
    // in the static getter at once.
    panel->SchemeItem(2)->hover();
    EXPECT_EQ(TTbxDockablePanelEx::GetCaptionColorScheme(), 2) << "pointing previews";
    Q_EMIT menu->aboutToHide();
    EXPECT_EQ(TTbxDockablePanelEx::GetCaptionColorScheme(), 3);

    // A click must end the preview state: the same aboutToHide that returned to scheme 3 above now
    // has to leave scheme 0 in place.
    panel->SchemeItem(0)->trigger();
    Q_EMIT menu->aboutToHide();
    EXPECT_EQ(TTbxDockablePanelEx::GetCaptionColorScheme(), 0) << "a click keeps it";
    // In scheme 0 the caption text follows the skin's panel text colour.
    EXPECT_EQ(panel->CaptionTextColor(), SkinPanelTextColor());
}

TEST_F(ViewPanel, WindowMenuSwitchesWriteTheSettings) {
    TTbxDockablePanelEx* a = Panel(u"Bible view"_s, 2);
    TTbxDockablePanelEx* b = Panel(u"Book view [1]"_s, 3);
    // One click on panel a is checked in three places: the stored setting, the class-wide getter
    // and the buttons of panel b.
    a->MinMaxItem()->trigger();
    EXPECT_TRUE(Config::Read(*FSettings, ShellSettings::kMinMaxButtons));
    EXPECT_TRUE(TTbxDockablePanelEx::GetShowMinMaxButtons());
    EXPECT_TRUE(b->MinimizeButton()->isVisible() && b->MaximizeButton()->isVisible()) << "on every panel";

    a->ScreenLimitsItem()->trigger();
    EXPECT_TRUE(Config::Read(*FSettings, ShellSettings::kKeepViewsInScreenLimits));
    // The check marks are brought up to date by this call, so b shows the switch that was turned
    // on through a.
    b->UpdateWindowMenu();
    EXPECT_TRUE(b->ScreenLimitsItem()->isChecked());
    a->ScreenLimitsItem()->trigger();
    // The default passed is true, so a false result can only come from a value that was really
    // written, not from a missing entry.
    EXPECT_FALSE(Config::Read(*FSettings, ShellSettings::kKeepViewsInScreenLimits, true));
    // The switch belongs to the class and not to the panel, so it is turned off again for the
    // tests that follow.
    TTbxDockablePanelEx::SetShowMinMaxButtons(false);
}

TEST_F(ViewPanel, MaximizeGoesThroughTheHandler) {
    TTbxDockablePanelEx* panel = Panel(u"Bible view"_s, 2);
    EXPECT_FALSE(panel->MaxRestoreButton()->isVisible());
    panel->UpdateWindowMenu();
    EXPECT_FALSE(panel->MaximizeItem()->isEnabled()) << "no handler";

    int calls = 0;
    // The handler does the maximizing; the button only calls it. If the button toggled the state
    // as well, the two changes would cancel out and the menu item would end up unchecked.
    panel->SetMaximizeHandler([&](TTbxDockablePanelEx& p) {
        ++calls;
        p.SetMaximized(!p.Maximized());
    });
    // Setting the handler is enough to show the button, while the menu item is read after
    // UpdateWindowMenu.
    EXPECT_TRUE(panel->MaxRestoreButton()->isVisible());
    panel->UpdateWindowMenu();
    EXPECT_TRUE(panel->MaximizeItem()->isEnabled());
    panel->MaxRestoreButton()->trigger();
    panel->UpdateWindowMenu();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(panel->MaximizeItem()->isChecked());
}

TEST_F(ViewPanel, EscapeThatTheWidgetLeavesAsksToCloseTheView) {
    TTbxDockablePanelEx* panel = Panel(u"Book view [2]"_s, 3);
    // A QLineEdit has no use for Esc and leaves the event ignored, so the key is free for the
    // panel.
    auto* edit = new QLineEdit;
    panel->SetClient(edit);
    int closed = 0;
    panel->OnClose = [&](TDockablePanel&) { ++closed; };

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &esc);
    // Stops the test here if no box came, since the next line reads the first entry.
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0], QStringLiteral("'Book view [2]'\rWould you like to close this view?"));
    // The second button of OK and Cancel is the default, so a key typed by mistake does not close
    // the view.
    EXPECT_EQ(FBoxFlags, MB_OKCANCEL | MB_DEFBUTTON2);
    EXPECT_EQ(DefaultMessageBoxAnswer(FBoxFlags), IDCANCEL) << "an Enter or Space typed next keeps the view";
    // Runs the event loop before counting, so that a close put off to a later event would show up
    // too.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 0) << "Cancel keeps the view";
    EXPECT_TRUE(panel->Shown());

    FAnswer = IDOK;
    QCoreApplication::sendEvent(edit, &esc);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel->Shown());
}

// A text box that uses Esc itself (it clears its text).
class TEscUser : public QLineEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Accepting the event marks the key as used, which is what keeps the panel from asking its
        // question.
        if (event->key() == Qt::Key_Escape) {
            clear();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// The text is filled first so that its clearing proves the key arrived. Without that, an empty
// list of boxes could also mean that nothing was delivered.
TEST_F(ViewPanel, EscapeThatTheWidgetUsesAsksNothing) {
    TTbxDockablePanelEx* panel = Panel(u"Bible view"_s, 2);
    auto* box = new TEscUser;
    box->setText(u"x"_s);
    panel->SetClient(box);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &esc);
    EXPECT_TRUE(FBoxes.isEmpty());
    EXPECT_TRUE(box->text().isEmpty()) << "the widget had the key";
}

TEST_F(ViewPanel, FocusOrClickInsideActivatesThePanel) {
    TTbxDockablePanelEx* panel = Panel(u"Bible view"_s, 2);
    auto* holder = new QWidget;
    panel->SetClient(holder);
    // The panel has to notice children added to its client later, not just those present when
    // SetClient was called.
    auto* inner = new QLineEdit(holder); // made after the holder was put in
    // Events are sent straight to the widgets, so the result does not depend on which window the
    // desktop has made active.
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(inner, &focus);
    EXPECT_TRUE(panel->Active());

    // The focus event has already activated the panel, so it is reset to let the click prove
    // itself.
    panel->SetActive(false);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(holder, &press);
    EXPECT_TRUE(panel->Active());
}

// The view's hint, on its frame or on the panel, is inherited by every part
// without a hint of its own, but not over a text, list or tree, where it
// would cover the hover pop-up; a hint of the part itself still shows.
TEST_F(ViewPanel, ViewHintNotShownOverTextsListsAndTrees) {
    TTbxDockablePanelEx* panel = Panel(u"Book view [2]"_s, 3);
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    auto* bar = new QLabel(u"tool bar"_s);
    auto* reader = new QTextEdit;
    auto* tree = new QTreeView;
    auto* ownHint = new QTextEdit;
    ownHint->setToolTip(u"the box's own"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{bar, reader, tree, ownHint})
        layout->addWidget(w);
    panel->SetClient(frame);
    // The form is shown and its events are run, so the layout has placed the targets before their
    // centres are mapped to the screen.
    FForm->show();
    QCoreApplication::processEvents();
    const QString hint = u"ME-JARKON (Nave) - Book view [2]"_s;
    // For the scroll areas the target is the viewport, since that is the widget under the mouse.
    // It has no hint of its own, so the one set on the text box must be found through its parent.
    const struct {
        QWidget* Target;
        const char* Name;
        QString Shown;
    } cases[] = {{bar, "tool bar", hint},
                 {reader->viewport(), "text", QString()},
                 {tree->viewport(), "tree", QString()},
                 {ownHint->viewport(), "own hint", u"the box's own"_s}};
    for (QWidget* owner : {frame, static_cast<QWidget*>(panel)}) {
        // The hint sits on one owner at a time and is cleared on the other, so inheritance from
        // the frame and from the panel are tested apart.
        frame->setToolTip(owner == frame ? hint : QString());
        panel->setToolTip(owner == panel ? hint : QString());
        for (const auto& c : cases) {
            // A hint fades out before it is gone.
            QToolTip::hideText();
            QElapsedTimer fading;
            fading.start();
            // A hint left from the case before could pass for a new one. The wait is limited to
            // three seconds so that a pop-up that stays cannot hang the test.
            while (QToolTip::isVisible() && fading.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QPoint at = c.Target->rect().center();
            QHelpEvent help(QEvent::ToolTip, at, c.Target->mapToGlobal(at));
            QApplication::sendEvent(c.Target, &help);
            // No visible pop-up counts as an empty text, which is what the text and the tree
            // expect.
            EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.Shown)
                << c.Name << (owner == frame ? " (frame)" : " (panel)");
        }
    }
    QToolTip::hideText();
}

TEST_F(ViewPanel, AWidgetMovedOutOfThePanelNoLongerSpeaksForIt) {
    TTbxDockablePanelEx* panel = Panel(u"Bible view"_s, 2);
    auto* holder = new QWidget;
    panel->SetClient(holder);
    auto* edit = new QLineEdit(holder);
    // The edit was inside the panel's client until now. After the move its focus must not activate
    // the panel and its Esc must not bring up the question.
    edit->setParent(FForm.get());
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(edit, &focus);
    EXPECT_FALSE(panel->Active());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &esc);
    EXPECT_TRUE(FBoxes.isEmpty());
}

// Checks the arithmetic on fixed rectangles first, then the menu item. A window beyond the right
// or bottom edge comes back so that 50 pixels show, 1000 - 50 = 950 and 700 - 50 = 650, while one
// beyond the left or top is set flush at 0. The size is kept.
TEST_F(ViewPanel, AlwaysFloatingMovesTheWindowIntoTheWorkArea) {
    const QRect area(0, 0, 1000, 700);
    struct Case {
        QRect window;
        QPoint expected;
    };
    const Case cases[] = {
        {{1200, 100, 300, 200}, {950, 100}},  // beyond the right edge
        {{100, 900, 300, 200}, {100, 650}},  // below the bottom
        {{-40, -10, 300, 200}, {0, 0}},                      // left of and above it
        {{200, 150, 300, 200}, {200, 150}},                  // inside: stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTbxDockablePanelEx::FitIntoWorkArea(c.window, area), QRect(c.expected, c.window.size()))
            << c.window.x() << "," << c.window.y();

    TTbxDockablePanelEx* panel = Panel(u"Bible view"_s, 2);
    // One click both floats the panel and bars it from the dock.
    panel->FloatingItem()->trigger();
    EXPECT_TRUE(panel->Floating());
    EXPECT_TRUE(panel->AlwaysFloating());
    EXPECT_FALSE(panel->MayDockInto(FDock));
    // The second click lifts the bar, so the panel may dock again.
    panel->FloatingItem()->trigger();
    EXPECT_FALSE(panel->AlwaysFloating());
    EXPECT_TRUE(panel->MayDockInto(FDock));
}

TEST_F(ViewPanel, FloatingOptionIsKeptInTheViewsSection) {
    TTbxDockablePanelEx* panel = Panel(u"Bible view"_s, 2);
    Config::Write(*FSettings, ShellSettings::kPanelFloatingOnly.For(u"tlbx._bible_view_dock_1"_s), true);
    panel->LoadFloatingOption(*FSettings, u"tlbx._bible_view_dock_1"_s);
    EXPECT_TRUE(panel->AlwaysFloating());
    EXPECT_TRUE(panel->FloatingItem()->isChecked());
    // Saving under another section name shows that the name passed in decides where the option
    // goes, not the one it was loaded from.
    panel->SaveFloatingOption(*FSettings, u"tlbx.copy"_s);
    EXPECT_TRUE(Config::Read(*FSettings, ShellSettings::kPanelFloatingOnly.For(u"tlbx.copy"_s)));
    // The option is on at this point, so a section without an entry has to switch it off and not
    // leave the old value.
    panel->LoadFloatingOption(*FSettings, u"tlbx.missing"_s);
    EXPECT_FALSE(panel->FloatingItem()->isChecked()) << "default off";
}

// With the limits off, 20 pixels must stay visible: a 300 wide window may go left to 20 - 300 =
// -280 and right to 1000 - 20 = 980. With them on, the whole window must fit, so its left edge
// stops at 1000 - 300 = 700; one larger than the area goes to the top left corner. The size is not
// changed in either mode.
TEST(FloatingViewWindow, ScreenLimitRules) {
    const QRect area(0, 0, 1000, 700);
    struct Case {
        const char* what;
        bool keepInLimits;
        QRect proposed;
        QPoint expected;
    };
    const Case cases[] = {
        {"off: 5 pixels left on screen at the left", false, {-295, 100, 300, 200}, {-280, 100}},
        {"off: beyond the bottom", false, {100, 900, 300, 200}, {100, 680}},
        {"off: beyond the right", false, {1500, 100, 300, 200}, {980, 100}},
        {"off: above the top", false, {100, -400, 300, 200}, {100, -180}},
        {"off: on screen stays", false, {100, 100, 300, 200}, {100, 100}},
        {"on: larger than the work area", true, {50, 50, 1200, 900}, {0, 0}},
        {"on: over the right and bottom", true, {900, 600, 300, 200}, {700, 500}},
        {"on: left of the area", true, {-20, 100, 300, 200}, {0, 100}},
    };
    for (const Case& c : cases) {
        const QRect got = c.keepInLimits ? TTBXFloatingWindowParentEx::KeepInScreenLimits(c.proposed, area)
                                         : TTBXFloatingWindowParentEx::KeepPartOnScreen(c.proposed, area);
        EXPECT_EQ(got, QRect(c.expected, c.proposed.size())) << c.what;
    }
}

TEST_F(ViewPanel, FloatingWindowObeysTheScreenLimitsSetting) {
    TTbxDockablePanelEx* panel = Panel(u"Bible view"_s, 2);
    panel->SetFloating(true);
    TFloatingWindowParent* window = panel->FloatingWindow();
    ASSERT_NE(window, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Starts 500 pixels past the right edge, so both modes have to move it.
    const QRect far(area.right() + 500, area.top() + 10, 200, 150);

    Config::Write(*FSettings, ShellSettings::kKeepViewsInScreenLimits, false);
    EXPECT_EQ(window->ConstrainGeometry(far).left(), area.x() + area.width() - 20);
    // The setting is changed under an existing window, which must obey it at the next call. On an
    // area 1000 wide starting at 0, the left edge goes from 980 to 800.
    Config::Write(*FSettings, ShellSettings::kKeepViewsInScreenLimits, true);
    EXPECT_EQ(window->ConstrainGeometry(far).left(), area.x() + area.width() - 200);
}

TEST_F(ViewPanel, FloatingWindowHandsKeysToItsForm) {
    // The form records the keys it gets.
    class TKeyForm : public QWidget {
    public:
        QList<int> Keys;

    protected:
        void keyPressEvent(QKeyEvent* event) override { Keys << event->key(); }
    };
    // A form of the test's own replaces the fixture's here, since the keys have to arrive at a
    // widget that records them. The panel is not put into a dock.
    auto form = std::make_unique<TKeyForm>();
    auto* panel = new TTbxDockablePanelEx(form.get(), nullptr);
    panel->SetFloating(true);
    ASSERT_NE(panel->FloatingWindow(), nullptr);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // The key goes to the floating window itself, which has to pass it on to the form given at
    // construction.
    QCoreApplication::sendEvent(panel->FloatingWindow(), &f5);
    EXPECT_EQ(form->Keys, QList<int>{Qt::Key_F5});
}

} // namespace
