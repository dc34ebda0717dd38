/*
 * Drives the hover pop-up through its whole life with a desktop that the test controls. Content
 * goes into a hidden reader, a request at the cursor starts the wait, and the show timer's work
 * checks the cursor again, copies the content to the visible reader and places the window. Hide
 * checks, an explicit hide or the end of the main window take it away again. Timers are not waited
 * for: the tests call their handlers and move the clock by hand. What must outlast the pop-up,
 * such as zoom and width, goes through the program's settings.
 */
#include "../support/MetafileBytes.h"
#include "../support/PictureWait.h"
#include "../support/ProgramFixture.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "markup/tags/ClipboardMonitor.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/ShellSettings.h"
#include "shell/window/uTips2.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A pop-up over a fake desktop: the cursor, Shift and the tick count are the
// test's. The control the pop-up is asked for spans the screen's top left.
class Tips2Test : public ProgramFixture {
protected:
    // The program is started before the pop-up is made. The pop-up's view of the desktop is
    // replaced before any test asks it for something, so the real mouse and keyboard have no say.
    void SetUp() override {
        ProgramFixture::SetUp();
        Start();
        control = std::make_unique<QWidget>();
        control->setGeometry(0, 0, 800, 600);
        control->show();
        tips = std::make_unique<Ttips2>();
        Ttips2::TDesktop desktop;
        desktop.Cursor = [this] { return cursor; };
        desktop.Held = [this] { return held; };
        desktop.LeftButtonDown = [] { return false; };
        desktop.Ticks = [this] { return now; };
        desktop.WorkArea = [](const QPoint&) { return QRect(0, 0, 1920, 1040); };
        tips->SetDesktop(desktop);
    }
    // Takes things down in the reverse order: the pop-up first, then the control it was shown for,
    // then the program.
    void TearDown() override {
        tips.reset();
        control.reset();
        ProgramFixture::TearDown();
    }

    // A caller's steps: content in the hidden reader, then the pop-up at
    // the cursor; the show timer's work done at once.
    void Fill(const QString& text, int paragraphs = 1) {
        // PrepareContent hands out the hidden reader, or null while Shift is held. A failed ASSERT
        // here leaves only this helper, not the test that called it.
        ASSERT_EQ(tips->PrepareContent(THoverContentKind::Bible), &tips->Reader());
        for (int i = 0; i < paragraphs; ++i)
            tips->Reader().Document().AddNL(text, 0, 0);
    }
    void ShowAtCursor() {
        tips->PopupAtCursor(control.get());
        tips->ShowTimerFired();
    }

    // Lies inside the control, which covers 800 x 600 from the origin.
    QPoint cursor{100, 100};
    bool held = false;
    // Starts far from 0, because a hiding time of 0 has a meaning of its own: the next pop-up
    // waits the long delay.
    std::uint32_t now = 100000;
    std::unique_ptr<QWidget> control;
    std::unique_ptr<Ttips2> tips;
};

TEST_F(Tips2Test, ShownBelowRightOfTheCursorWithTheContentCopied) {
    Fill(QStringLiteral("For God so loved the world"));
    tips->PopupAtCursor(control.get());
    // The request alone shows nothing; it only leaves the pop-up waiting for its timer.
    EXPECT_TRUE(tips->ShowPending());
    EXPECT_FALSE(tips->isVisible());
    tips->ShowTimerFired();
    ASSERT_TRUE(tips->isVisible());
    EXPECT_EQ(tips->geometry(), QRect(tips->PopupBounds().Left, tips->PopupBounds().Top,
                                      tips->PopupBounds().Width(), tips->PopupBounds().Height()));
    // The cursor is at (100, 100), so the pop-up starts 15 pixels to its right and at the same
    // height.
    EXPECT_EQ(tips->geometry().topLeft(), QPoint(115, 100));
    EXPECT_LE(tips->width(), 450);
    ASSERT_EQ(tips->VisibleReader().Document().ItemCount(), 1);
    EXPECT_EQ(tips->VisibleReader().Document().GetItemText(0), QStringLiteral("For God so loved the world"));
    // isVisibleTo asks for the label's own state inside the pop-up. The hint at the bottom and the
    // drag label take turns: the first shows until the pop-up is activated, the second after that.
    EXPECT_TRUE(tips->BottomLabel().isVisibleTo(tips.get()));
    EXPECT_FALSE(tips->DragLabel().isVisibleTo(tips.get()));
    EXPECT_FALSE(tips->Activated());
}

// However narrow the pop-up, its hint shows whole, on more lines.
TEST_F(Tips2Test, TheHintShowsWholeInANarrowPopup) {
    // A single word keeps the pop-up so narrow that the hint cannot fit on one line, which is the
    // case wanted here.
    Fill(QStringLiteral("Word"));
    ShowAtCursor();
    ASSERT_TRUE(tips->isVisible());
    QLabel& hint = tips->BottomLabel();
    // Looks for the ellipsis character, which would show that the hint was shortened instead of
    // wrapped.
    EXPECT_FALSE(hint.text().contains(QChar(0x2026))) << "no ellipsis";
    EXPECT_LT(tips->width(), hint.fontMetrics().horizontalAdvance(hint.text())) << "the pop-up is narrower";
    // The height must do for the text wrapped at the label's real width; the check on the bottom
    // edge then makes sure that the pop-up itself does not cut it.
    EXPECT_GE(hint.height(), hint.heightForWidth(hint.width()));
    EXPECT_GE(hint.height(), 2 * hint.fontMetrics().height()) << "on more than one line";
    EXPECT_LE(hint.geometry().bottom(), tips->rect().bottom());
}

TEST_F(Tips2Test, LongTextIsCutToTheWidthSetting) {
    // Twenty sentences are far wider than any width tried, so the limit decides the width and not
    // the text.
    const QString words = QStringLiteral("In the beginning was the Word, and the Word was with God. ").repeated(20);
    struct Case {
        // A setting of 120 comes out as 200, the least width; 300 and 450 are taken as they are.
        int setting, width;
    } cases[] = {{450, 450}, {120, 200}, {300, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Written while the pop-up already exists, so the width has to be read again for each
        // showing.
        Config::Write(*GetConfigIni(), ShellSettings::kTips2Width, c.setting);
        tips->HidePopup(0);
        // Moves the clock well past the last hiding, so that it cannot hold back this case.
        now += 1000;
        cursor += QPoint(10, 0); // a new request, not a repeat
        Fill(words);
        ShowAtCursor();
        ASSERT_TRUE(tips->isVisible());
        EXPECT_EQ(tips->width(), c.width);
    }
}

// A picture whose size comes only with it (a raster picture without a set
// size: a small square until then) shows whole once it came: the pop-up is
// placed again for the content it has then, and nothing of it is cut.
TEST_F(Tips2Test, APictureShowsWholeOnceItCame) {
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Fill(QStringLiteral("A picture:"));
    auto picture = std::make_unique<TRVPictureItem>();
    ASSERT_TRUE(picture->LoadFromData(png, QStringLiteral("png")));
    // The picture goes between two texts, so its late growth also has to push the second text
    // down.
    tips->Reader().Document().AddItem({}, std::move(picture));
    tips->Reader().Document().AddNL(QStringLiteral("The text after it"), 0, 0);
    ShowAtCursor();
    ASSERT_TRUE(tips->isVisible());
    // Counts the pure red pixels in a grab of the pop-up. All 240 x 160 = 38400 must be there, so
    // a cut or scaled-down picture never reaches the number. The RGB32 format makes the pixels
    // comparable with qRgb, which also has full alpha.
    const auto red = [this] {
        const QImage shot = tips->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += shot.pixel(x, y) == qRgb(255, 0, 0);
        return count;
    };
    // It comes while the event loop runs, as the program's does.
    ASSERT_TRUE(WaitUntil([&] { return red() == 240 * 160; })) << red() << " of its pixels shown";
    // The new place must be recorded too, or the bounds would still describe the smaller pop-up.
    EXPECT_EQ(tips->geometry(), QRect(tips->PopupBounds().Left, tips->PopupBounds().Top,
                                      tips->PopupBounds().Width(), tips->PopupBounds().Height()));
}

// A picture keeps the size its topic or the reader set, as the topic's view
// shows it; one wider than the pop-up is made to fit (an EMF of 200 x 200
// set to 100 x 100 showed at 200 x 200: the pop-up's fitting took it to
// its own size).
TEST_F(Tips2Test, APictureKeepsItsSetSize) {
    const QByteArray emf = MetafileBytes::Emf(5292, 5292, 0x0000FF); // 200 x 200
    // A 0 means that the side is not set. With both at 0 the picture gets its own 200 x 200, while
    // a width alone is kept and the height stays 0. The empty size in the last case is QSize's
    // invalid one, which selects the looser checks below.
    const struct {
        const char* Name;
        QSize Set;
        QSize Shown; // invalid: fitted to the pop-up, square
    } cases[] = {
        {"set smaller", {100, 100}, {100, 100}},
        {"set smaller, its width alone", {120, 0}, {120, 0}},
        {"at its own size", {0, 0}, {200, 200}},
        {"set wider than the pop-up", {900, 900}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        tips->HidePopup(0);
        now += 1000;
        cursor += QPoint(10, 0); // a new request, not a repeat
        Fill(QStringLiteral("A picture:"));
        auto picture = std::make_unique<TRVPictureItem>();
        ASSERT_TRUE(picture->LoadFromData(emf, QStringLiteral("emf")));
        // The expected sizes rest on this natural size, so a wrong one should fail here and not
        // further down.
        ASSERT_EQ(picture->NaturalSize(), QSize(200, 200));
        picture->Width = c.Set.width();
        picture->Height = c.Set.height();
        tips->Reader().Document().AddItem({}, std::move(picture));
        tips->Reader().Document().AddNL(QStringLiteral("The text after it"), 0, 0);
        ShowAtCursor();
        ASSERT_TRUE(tips->isVisible());
        // Item 1 is the picture, between the two texts. It is looked up in the visible reader
        // because the size that counts is the one after copying and fitting.
        const auto* shown = dynamic_cast<const TRVPictureItem*>(&tips->VisibleReader().Document().GetItem(1));
        ASSERT_NE(shown, nullptr);
        // QSize counts a side of 0 as valid, so {120, 0} is compared exactly as well.
        if (c.Shown.isValid()) {
            EXPECT_EQ(QSize(shown->Width, shown->Height), c.Shown);
            continue;
        }
        EXPECT_LT(shown->Width, tips->width()) << "fitted to the pop-up";
        // The fitted size depends on the pop-up, so only its bounds are checked, and that the
        // square stayed square.
        EXPECT_GT(shown->Width, 100);
        EXPECT_EQ(shown->Height, shown->Width);
    }
}

TEST_F(Tips2Test, BlankContentOrACursorThatLeftIsNotShown) {
    // Blanks alone count as no content, although the document has an item.
    Fill(QStringLiteral("   "));
    ShowAtCursor();
    EXPECT_FALSE(tips->isVisible());
    // The next one waits the long delay again.
    EXPECT_EQ(tips->Timing().HiddenAt(), 0u);

    Fill(QStringLiteral("text"));
    // The cursor is over the control at the request and has left it when the timer fires. The
    // position is therefore looked at a second time, just before showing.
    cursor = {130, 100};
    tips->PopupAtCursor(control.get());
    cursor = {900, 700}; // off the control
    tips->ShowTimerFired();
    EXPECT_FALSE(tips->isVisible());
}

TEST_F(Tips2Test, ShiftHeldKeepsTheShownContent) {
    Fill(QStringLiteral("kept"));
    ShowAtCursor();
    ASSERT_TRUE(tips->isVisible());
    // Gives the content an identity, so that its loss can be seen below.
    tips->SetContentKey(42);
    held = true;
    // While Shift is held nothing new may come: CanShow refuses, and PrepareContent gives null
    // before it touches the hidden reader.
    EXPECT_FALSE(tips->CanShow());
    EXPECT_EQ(tips->PrepareContent(THoverContentKind::Book), nullptr);
    EXPECT_EQ(tips->Reader().Document().ItemCount(), 1) << "preparing does nothing while held";
    // The hide is refused as well, but it still resets the key to -1, so the pop-up stays on
    // screen without its identity.
    tips->HidePopup(0);
    EXPECT_TRUE(tips->isVisible());
    EXPECT_EQ(tips->Content()->Key, -1) << "the identity is forgotten all the same";
    EXPECT_EQ(tips->VisibleReader().Document().GetItemText(0), QStringLiteral("kept"));
    held = false;
    EXPECT_TRUE(tips->CanShow());
    tips->HidePopup(0);
    EXPECT_FALSE(tips->isVisible());
    // A hide that goes through also empties the visible reader.
    EXPECT_EQ(tips->VisibleReader().Document().ItemCount(), 0);
}

TEST_F(Tips2Test, HidingWithADelayKeepsNewPopupsAway) {
    Fill(QStringLiteral("first"));
    ShowAtCursor();
    // The delay counts from this moment on the test's clock, at 100000, and new pop-ups are held
    // off until 100300.
    tips->HidePopup(300);
    // Content may be prepared during the delay; it is only the request to show it that is turned
    // down.
    Fill(QStringLiteral("second"));
    cursor = {200, 200};
    // One tick short of the delay still refuses; the tick after it, at exactly 300, lets the
    // request through.
    now += 299;
    tips->PopupAtCursor(control.get());
    EXPECT_FALSE(tips->ShowPending());
    now += 1;
    tips->PopupAtCursor(control.get());
    EXPECT_TRUE(tips->ShowPending());
}

TEST_F(Tips2Test, ActivatedPopupStaysUntilTheCursorLeavesIt) {
    Fill(QStringLiteral("activated"));
    ShowAtCursor();
    tips->ActivatePopup();
    ASSERT_TRUE(tips->Activated());
    // An activated pop-up belongs to the user, so hovering elsewhere must not replace it.
    EXPECT_FALSE(tips->CanShow());
    EXPECT_TRUE(tips->DragLabel().isVisibleTo(tips.get()));
    EXPECT_FALSE(tips->BottomLabel().isVisibleTo(tips.get()));
    // Far away but never inside: it stays.
    cursor = {1500, 900};
    tips->HideCheckTick();
    EXPECT_TRUE(tips->isVisible());
    // Leaving counts only after the cursor has been inside once, and this tick records that.
    cursor = tips->geometry().center();
    tips->HideCheckTick();
    EXPECT_TRUE(tips->Timing().EnteredOnce());
    // Fifteen pixels beyond the right edge is still near enough, so a small slip of the mouse does
    // not close the pop-up.
    cursor = tips->geometry().topRight() + QPoint(15, 0);
    tips->HideCheckTick();
    EXPECT_TRUE(tips->isVisible());
    cursor = {1500, 900};
    tips->HideCheckTick();
    EXPECT_FALSE(tips->isVisible());
    // Hiding ends the activation too, so the next pop-up starts as an ordinary one.
    EXPECT_FALSE(tips->Activated());
}

TEST_F(Tips2Test, NotActivatedPopupGoesWhenTheCursorLeavesTheItem) {
    Fill(QStringLiteral("item"));
    ShowAtCursor();
    // The pop-up was asked for at (100, 100), and a move by 10 and 5 pixels still counts as the
    // same item.
    cursor = {110, 105};
    tips->HideCheckTick();
    EXPECT_TRUE(tips->isVisible());
    // Now 60 pixels away and still over the control: without activation it is the distance from
    // the item that counts.
    cursor = {160, 100};
    tips->HideCheckTick();
    EXPECT_FALSE(tips->isVisible());
}

TEST_F(Tips2Test, ZoomStopsAtItsLimitsAndSurvivesARestart) {
    Fill(QStringLiteral("zoom"));
    ShowAtCursor();
    ASSERT_EQ(tips->VisibleReader().Style().PixelsPerInch(), 96);
    tips->Zoom(1);
    // One step is 6, from 96 to 102.
    EXPECT_EQ(tips->VisibleReader().Style().PixelsPerInch(), 102);
    // The zoom is stored at once. The fallback of 0 makes a missing value stand out.
    EXPECT_EQ(Config::Read(*GetConfigIni(), ShellSettings::kTipsPpi, 0), 102);
    // From 102, sixteen steps down reach 6, and the remaining ones must change nothing.
    for (int i = 0; i < 200; ++i)
        tips->Zoom(-1);
    EXPECT_EQ(tips->VisibleReader().Style().PixelsPerInch(), 6);
    for (int i = 0; i < 200; ++i)
        tips->Zoom(1);
    // From 6, 166 steps of 6 reach 1002, where the other 34 have no effect.
    EXPECT_EQ(tips->VisibleReader().Style().PixelsPerInch(), 1002);

    // Puts the stored zoom into the settings file, from which the restarted program has to read
    // it.
    GetConfigIni()->UpdateFile();
    // The old pop-up goes before the program it belongs to is restarted.
    tips.reset();
    Restart();
    tips = std::make_unique<Ttips2>();
    // The fake desktop went with the old pop-up, so the new one needs its own before it is used.
    Ttips2::TDesktop desktop;
    desktop.Cursor = [this] { return cursor; };
    desktop.Held = [] { return false; };
    desktop.Ticks = [this] { return now; };
    tips->SetDesktop(desktop);
    Fill(QStringLiteral("again"));
    ShowAtCursor();
    EXPECT_EQ(tips->VisibleReader().Style().PixelsPerInch(), 1002);
}

TEST_F(Tips2Test, CopiesTellTheClipboardMonitor) {
    std::vector<std::string> calls;
    // The hooks only note their calls. They are in force until the end of this test, when the
    // scoped object puts the former ones back.
    const TScopedHook<Utils2::TClipboardMonitorHooks> hooks(
        Utils2::SetClipboardMonitorHooks,
        {[&] { calls.push_back("suspend"); }, [&] { calls.push_back("resume"); }});
    Fill(QStringLiteral("copied"));
    ShowAtCursor();
    tips->CopyAllContent();
    // Only the suspension has happened so far: the monitor is resumed by an event posted to the
    // pop-up, after the copying is over.
    EXPECT_EQ(calls, std::vector<std::string>{"suspend"});
    // Delivers the events waiting for the pop-up without running a whole event loop.
    QCoreApplication::sendPostedEvents(tips.get());
    EXPECT_EQ(calls, (std::vector<std::string>{"suspend", "resume"}));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("copied")));
    // Copying everything must not leave the text selected in the pop-up.
    EXPECT_FALSE(tips->VisibleReader().SelectionExists()) << "the selection is as it was";
}

TEST(Tips2Registration, MadeWhenFirstNeededAndForgottenWithItsWindow) {
    auto mainWindow = std::make_unique<QWidget>();
    // Registering only tells how to make the pop-up. ExistingHoverPopup never makes one, while
    // SharedHoverPopup does so on its first call and then keeps giving the same one.
    RegisterTips2(*mainWindow, {});
    EXPECT_EQ(ExistingHoverPopup(), nullptr);
    IHoverPopup* popup = SharedHoverPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(SharedHoverPopup(), popup);
    auto* window = dynamic_cast<Ttips2*>(popup);
    ASSERT_NE(window, nullptr);
    // It is a window of its own although it has a parent; the parent is there for ownership.
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), mainWindow.get());
    // Qt deletes children with their parent, so popup and window dangle from here on and must not
    // be used again.
    mainWindow.reset();
    EXPECT_EQ(ExistingHoverPopup(), nullptr);
    EXPECT_EQ(SharedHoverPopup(), nullptr) << "no main window, no pop-up";
    // The registration is shared by the process, so it is cleared for the tests that come after.
    RegisterHoverPopup(nullptr);
}

} // namespace
