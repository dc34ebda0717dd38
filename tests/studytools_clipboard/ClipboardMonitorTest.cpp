// The clipboard monitor and its window over the sample Bible, with a fake
// clipboard, clock, pointer and keys, and the main window's commands
// recorded.

#include "markup/tags/ClipboardMonitor.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/program/ovGlobals.h"
#include "markup/render/VerseCopy.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichView.h"
#include "studytools/clipboard/ClipboardSettings.h"
#include "studytools/clipboard/ovDetectVerseRefs.h"
#include "studytools/clipboard/uFrmClipboardViewer.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/ui/WindowShadow.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/LanguageTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QLayout>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace ClipboardSettings;
using namespace Qt::StringLiterals;

namespace {

// Follows a clipboard change from the text to the window: Copy sets the fake text, moves the clock
// on and notifies the monitor, and the tests then read its entries, labels and visibility. The
// fakes are lambdas over fixture members, so a test changes its surroundings by assigning to a
// member. They go in before the monitor is made and come out after it is destroyed. Countdowns are
// driven by calling the tick methods directly, so hardly any test waits for real time. The class
// here turns another fixture into something that can be held as a member.
class EnglishNames : public EnglishBookNamesTest {
public:
    // GoogleTest's SetUp and TearDown are protected; these overrides make them callable from the
    // fixture that holds the object.
    void SetUp() override { EnglishBookNamesTest::SetUp(); }
    void TearDown() override { EnglishBookNamesTest::TearDown(); }
    // TestBody is pure virtual in testing::Test, so without a body the class could not be
    // instantiated.
    void TestBody() override {}
};

class ClipboardMonitor : public SampleBiblesFixture {
protected:
    void SetUp() override {
        SampleBiblesFixture::SetUp();
        names.SetUp();
        // An extra Bible with only the New Testament, so that a test can ask for a verse the
        // chosen Bible lacks.
        OpenSampleBibles({{u"ntonly.nt"_s, BibleText(NewTestamentLines)}});
        if (!Opened())
            return;
        MakeKjvDefault();
        SetTickCountSource([this] { return now; });
        previousText = TfrmClipboardViewer::SetClipboardTextSource([this] { return clipboard; });
        previousPointer = TfrmClipboardViewer::SetPointerSource([this] { return pointer; });
        previousKeys = ovDetectVerseRefs::SetKeyStateSource([this] { return keys; });
        CopyVerses::TCopyVerseHooks hooks;
        // The hook owns the data it is handed, so it keeps the text and deletes the object.
        // Returning true reports the copy as done.
        hooks.PutOnClipboard = [this](QMimeData* data) {
            copied << data->text();
            delete data;
            return true;
        };
        // Fixed to no keys, so that a key held on the real keyboard cannot change how verses are
        // copied.
        hooks.Modifiers = [] { return Qt::KeyboardModifiers(); };
        previousCopy = CopyVerses::SetCopyVerseHooks(hooks);

        TClipboardViewerHost host;
        host.GotoVerseIndex = [this](int verse) { gone << verse; };
        host.AddToActiveVerseList = [this](const std::vector<uint32_t>& items, const TVolumes& volumes) {
            listed = items;
            listVolume = volumes.empty() ? nullptr : volumes.front();
        };
        host.ShowPreferences = [this](const QString& page) {
            pages << page;
            // Taken at the moment the dialog would open, as the shadow is back by the time
            // ShowOptions returns.
            shadowInPreferences = monitor->Shadow().isVisible();
            return preferencesOk;
        };
        host.ActiveBibleVolume = [this] { return activeVolume; };
        host.OtherMonitorVisible = [this] { return otherVisible; };
        // Keeps the first-use notice out of the other tests; the test of the notice sets it back
        // to false.
        Config::Write(ini(), kShowedInitNotice, true);
        monitor = std::make_unique<TfrmClipboardViewer>(&ini(), host);
        // A new monitor ignores changes until the event loop has run once. Without this the first
        // Copy of each test would show nothing.
        QApplication::processEvents(); // the monitor joins
    }
    void TearDown() override {
        // The monitor goes first, while the sources it calls are still in place.
        monitor.reset();
        // SetUp may have returned before installing the hooks, in which case there is nothing to
        // put back.
        if (Opened() || previousCopy.PutOnClipboard || previousText) {
            CopyVerses::SetCopyVerseHooks(previousCopy);
            TfrmClipboardViewer::SetClipboardTextSource(previousText);
            TfrmClipboardViewer::SetPointerSource(previousPointer);
            ovDetectVerseRefs::SetKeyStateSource(previousKeys);
        }
        // The installed clock reads a member of this fixture and must not outlive it.
        SetTickCountSource({});
        names.TearDown();
        SampleBiblesFixture::TearDown();
    }

    static TTntCustomIniFile& ini() { return *GetConfigIni(); }

    // The clipboard changes to the text a little later.
    void Copy(const QString& text) {
        clipboard = text;
        // A full second is well beyond the 150 ms within which the same text counts as a repeat.
        now += 1000;
        monitor->ClipboardChanged();
    }
    QStringList EntryTexts() const {
        QStringList texts;
        for (const TClipRef& ref : monitor->Entries())
            texts << ref.Text;
        return texts;
    }

    EnglishNames names;
    std::unique_ptr<TfrmClipboardViewer> monitor;
    // No value stands for a clipboard that holds no text, which differs from an empty string.
    std::optional<QString> clipboard;
    uint32_t now = 100000;
    QPoint pointer{400, 300};
    Qt::KeyboardModifiers keys;
    bool otherVisible = false;
    // What the Preferences dialog answers: false is a cancelled dialog, true a confirmed one.
    bool preferencesOk = false;
    bool shadowInPreferences = false;
    TVolumePtr activeVolume;
    QList<int> gone;
    QStringList pages;
    QStringList copied;
    // Each item carries the verse index in its low 16 bits and the number of further verses above
    // them.
    std::vector<uint32_t> listed;
    TVolumePtr listVolume;
    TfrmClipboardViewer::TTextSource previousText;
    TfrmClipboardViewer::TPointerSource previousPointer;
    ovDetectVerseRefs::TKeyStateSource previousKeys;
    CopyVerses::TCopyVerseHooks previousCopy;
};

TEST_F(ClipboardMonitor, CopiedReferencesPopUpTheWindowWithTheirVerses) {
    Copy(u"Read John 3:16 and 1 John 4:8."_s);
    ASSERT_TRUE(monitor->isVisible());
    EXPECT_EQ(EntryTexts(), (QStringList{u"John 3:16"_s, u"1 John 4:8"_s}));
    EXPECT_EQ(monitor->TranslationLabel().text(), u'(' + kjv->ShortTitle() + u')');
    const TRVDocument& doc = monitor->Reader().Document();
    EXPECT_GE(doc.FindCheckpoint(u"v1"_s), 0);
    QString text;
    // A line on screen is made of several items, text and links apart, so they are joined before
    // the search.
    for (int i = 0; i < doc.ItemCount(); ++i)
        text += doc.GetItemText(i);
    EXPECT_TRUE(text.contains(u"John 3:16  (John 3:16) - [Copy][Go][to List]"_s)) << text.toStdString();
    // Placed at the pointer, inside the screen.
    EXPECT_EQ(monitor->pos(), QPoint(400, 305));

    // Text without a book word shows nothing.
    Copy(u"page 3:16 of 12"_s);
    // Chapter and verse numbers alone are no reference. The entries of the copy before are cleared
    // as well, not just hidden.
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_TRUE(monitor->Entries().empty());
    // Nor does a clipboard without text.
    clipboard.reset();
    Copy(u"x"_s);
    EXPECT_FALSE(monitor->isVisible());
}

TEST_F(ClipboardMonitor, TheSizeLimitCutsTheTextAndSaysSo) {
    // The limit counts in K, so the 1100 letters fill it and the reference behind them is cut off.
    // The note is set, but with no reference left the window stays away.
    Config::Write(ini(), kMaxSize, 1);
    Copy(QString(1100, u'x') + u" John 3:16"_s);
    EXPECT_EQ(monitor->TopLabel().text(), u"  Clipboard truncated to 1K"_s);
    EXPECT_FALSE(monitor->isVisible());
    Copy(u"John 3:16"_s);
    EXPECT_EQ(monitor->TopLabel().text(), QString());
    EXPECT_TRUE(monitor->isVisible());
}

TEST_F(ClipboardMonitor, TheSameTextTwiceWithin150msShowsOnce) {
    Copy(u"John 3:16"_s);
    ASSERT_TRUE(monitor->isVisible());
    // Hidden by hand so that visibility tells whether the next notice showed it again. The notice
    // 100 ms after the copy is dropped; the one at 300 ms is taken.
    monitor->HideMonitor();
    now += 100;
    monitor->ClipboardChanged();
    EXPECT_FALSE(monitor->isVisible());
    now += 200;
    monitor->ClipboardChanged();
    EXPECT_TRUE(monitor->isVisible());
}

TEST_F(ClipboardMonitor, TheProgramsOwnCopiesPauseTheMonitor) {
    ASSERT_TRUE(monitor->Monitoring());
    {
        Utils2::TClipboardMonitorBracket bracket(true); // the hooks the monitor installed
        EXPECT_FALSE(monitor->Monitoring());
        Copy(u"John 3:16"_s);
        EXPECT_FALSE(monitor->isVisible());
    }
    // The pause outlasts the bracket, so a clipboard notice that arrives just after the program's
    // own copy is still ignored.
    EXPECT_FALSE(monitor->Monitoring());
    // The pause ends on its own timer; a busy machine may fire it late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->Monitoring(); }, 5000));
    // Shift held during the program's copy: the copy is shown.
    keys = Qt::ShiftModifier;
    monitor->SuspendMonitoring();
    EXPECT_TRUE(monitor->Monitoring());
    // With the temporary pause switched off, Shift makes one.
    Config::Write(ini(), kDisableTemporarily, false);
    monitor->SuspendMonitoring();
    EXPECT_FALSE(monitor->Monitoring());
}

TEST_F(ClipboardMonitor, DisabledTheParseCommandStillWorks) {
    Config::Write(ini(), kDisable, true);
    Copy(u"John 3:16"_s);
    EXPECT_FALSE(monitor->isVisible());
    // The explicit command passes over the setting that stops the monitor from reacting by itself.
    monitor->ProcessClipboardNow();
    EXPECT_TRUE(monitor->isVisible());
}

TEST_F(ClipboardMonitor, TheClipboardAtStartUpIsNotShown) {
    clipboard = u"John 3:16"_s;
    // Made with an empty host while the text is already on the clipboard. It starts out not
    // monitoring, so a notice before the first run of the event loop is ignored.
    TfrmClipboardViewer fresh(&ini(), {});
    EXPECT_FALSE(fresh.Monitoring());
    fresh.ClipboardChanged();
    EXPECT_FALSE(fresh.isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(fresh.Monitoring());
}

TEST_F(ClipboardMonitor, AnotherCopysVisibleMonitorShowsNothingHere) {
    // The host's answer alone keeps this window hidden, though the text holds a good reference.
    otherVisible = true;
    Copy(u"John 3:16"_s);
    EXPECT_FALSE(monitor->isVisible());
}

TEST_F(ClipboardMonitor, TheBibleIsChosenByTheSettingWithFallbacks) {
    const TVolumePtr nt = VolumeManager()->FindByName(u"ntonly"_s);
    ASSERT_TRUE(nt);
    const TBCV genesis = MakeBCV(1, 1, 1), john = MakeBCV(43, 3, 16);
    const struct {
        const char* setting;
        TVolumePtr active;
        TBCV verse;
        TVolumePtr expected;
        // The setting expected after the call: it is rewritten only when it names a Bible that
        // cannot be found. "P:DEF" is understood whatever its case but kept as written, and "x",
        // which fits no form, gives no Bible and also stays.
        const char* stored;
    } cases[] = {
        {"p:def", nullptr, john, kjv, "p:def"},
        {"P:DEF", nullptr, john, kjv, "P:DEF"},
        {"p:cur", second, john, second, "p:cur"},
        {"b:Second", nullptr, john, second, "b:Second"},
        {"b:ntonly", nullptr, john, nt, "b:ntonly"},
        // The chosen Bible lacks the verse, the default has it.
        {"b:ntonly", nullptr, genesis, kjv, "b:ntonly"},
        {"b:ntonly", nullptr, 0, nt, "b:ntonly"},
        // A Bible that is gone: the default, and the setting repaired.
        {"b:xyz", nullptr, john, kjv, "p:def"},
        {"x", nullptr, john, nullptr, "x"},
    };
    for (const auto& c : cases) {
        Config::Write(ini(), kText, QString::fromLatin1(c.setting));
        // Set for each case, null included, so that the active Bible of one case does not carry
        // over to the next.
        activeVolume = c.active;
        EXPECT_EQ(monitor->ChooseVolume(c.verse), c.expected) << c.setting << " " << c.verse;
        EXPECT_EQ(Config::Read(ini(), kText, {}), QString::fromLatin1(c.stored)) << c.setting;
    }
}

TEST_F(ClipboardMonitor, LinkCommandsReachTheMainWindow) {
    Copy(u"see John 3:16-17 and Rom 8:28"_s);
    ASSERT_EQ(monitor->Entries().size(), 2u);
    // A tag is a command letter, the entry's number and, after the underscore, the range within
    // it, both from zero. "g1_0" goes to the second entry, Rom 8:28, whose verse index is 28145.
    monitor->LinkCommand("g1_0");
    EXPECT_EQ(gone, QList<int>{28145});
    monitor->LinkCommand("l0_0");
    // John 3:16-17 is index 26137 with one further verse, hence the 1 in the upper half.
    EXPECT_EQ(listed, std::vector<uint32_t>{26137u | (1u << 16)});
    EXPECT_EQ(listVolume, kjv);
    monitor->LinkCommand("c0_0");
    ASSERT_EQ(copied.size(), 1);
    EXPECT_TRUE(copied[0].contains(u"Jn 3:16"_s) && copied[0].contains(u"Jn 3:17"_s))
        << copied[0].toStdString();
    // Nonsense is swallowed.
    for (const char* tag : {"g9_0", "x0_0", "g", "gx_0", ""})
        monitor->LinkCommand(tag);
    EXPECT_EQ(gone.size(), 1);

    monitor->AppendToVerseList();
    // Every entry goes into the list in one call; Rom 8:28 has no further verses, so its upper
    // half is zero.
    EXPECT_EQ(listed, (std::vector<uint32_t>{26137u | (1u << 16), 28145u}));

    // Preferences on the monitor's page; confirmed, the clipboard is shown again.
    preferencesOk = true;
    ASSERT_TRUE(monitor->isVisible());
    monitor->ShowOptions();
    EXPECT_EQ(pages, QStringList{u"tabClip"_s});
    EXPECT_TRUE(monitor->isVisible());

    monitor->CopyFoundVerses();
    // Copying all the found verses also closes the window, unlike copying a single entry by its
    // link.
    EXPECT_FALSE(monitor->isVisible());
    ASSERT_EQ(copied.size(), 2);
    EXPECT_TRUE(copied[1].contains(u"Jn 3:17"_s) && copied[1].contains(u"Rom 8:28"_s))
        << copied[1].toStdString();
}

TEST_F(ClipboardMonitor, TheWheelShiftsARangeWithinTheBible) {
    Copy(u"John 3:16, Gen 1:1 and Rev 22:21"_s);
    ASSERT_EQ(monitor->Entries().size(), 3u);
    // True moves back by a verse, false forward: from 16 to 15, then over 16 to 17.
    EXPECT_TRUE(monitor->ShiftRange(0, 0, true));
    EXPECT_EQ(ClipboardRefs::EntryDisplayText(monitor->Entries()[0]), u"John 3:15"_s);
    EXPECT_TRUE(monitor->ShiftRange(0, 0, false));
    EXPECT_TRUE(monitor->ShiftRange(0, 0, false));
    EXPECT_EQ(ClipboardRefs::EntryDisplayText(monitor->Entries()[0]), u"John 3:17"_s);
    // Nothing comes before Gen 1:1 or after Rev 22:21, and there is no entry 5. Each of these
    // calls returns false.
    EXPECT_FALSE(monitor->ShiftRange(1, 0, true));
    EXPECT_FALSE(monitor->ShiftRange(2, 0, false));
    EXPECT_FALSE(monitor->ShiftRange(5, 0, false));
    // Into the next book: the entry names it.
    Copy(u"Mal 4:6"_s);
    ASSERT_EQ(monitor->Entries().size(), 1u);
    // Mal 4:6 is the last verse of the Old Testament, so one step on reaches book 40, and the
    // entry's book and name must change with it.
    EXPECT_TRUE(monitor->ShiftRange(0, 0, false));
    EXPECT_EQ(ClipboardRefs::EntryDisplayText(monitor->Entries()[0]), u"Matthew 1:1"_s);
    EXPECT_EQ(monitor->Entries()[0].Book, 40);
}

// Whatever the labels say (the size limit's note, the hover hint in bold),
// every command of the right toolbar stays on the window, and the note is
// read whole on its own row.
TEST_F(ClipboardMonitor, TheToolbarKeepsEveryCommandWhateverTheLabelsSay) {
    Config::Write(ini(), kMaxSize, 1);
    // Tells whether each command's button is visible and lies wholly inside the window. Visibility
    // counts because a QToolBar that is too narrow hides the actions that do not fit.
    const auto commandsOnTheWindow = [&] {
        // The labels' new sizes go up through the nested layouts.
        for (QWidget* w = &monitor->TranslationLabel(); w; w = w->parentWidget())
            if (w->layout())
                w->layout()->activate();
        const auto* bar = monitor->findChild<QToolBar*>(u"tlbRight"_s);
        if (!bar)
            return false;
        for (QAction* action : bar->actions()) {
            const QWidget* button = bar->widgetForAction(action);
            if (action->isSeparator())
                continue;
            if (!button || !button->isVisible() ||
                !monitor->rect().contains(QRect(button->mapTo(monitor.get(), QPoint()), button->size())))
                return false;
        }
        return true;
    };
    // Here the reference comes before the filler, so it survives the cut and the window shows
    // together with the note.
    Copy(u"John 3:16 "_s + QString(1100, u'x'));
    ASSERT_TRUE(monitor->isVisible());
    EXPECT_EQ(monitor->TopLabel().text(), u"  Clipboard truncated to 1K"_s);
    EXPECT_TRUE(monitor->TopLabel().isVisible());
    // A label narrower than its size hint would clip the note.
    EXPECT_GE(monitor->TopLabel().width(), monitor->TopLabel().sizeHint().width());
    EXPECT_TRUE(commandsOnTheWindow());

    QLabel& bible = monitor->TranslationLabel();
    QFont bold = bible.font();
    bold.setBold(true);
    bible.setFont(bold);
    // The hover hint in bold takes the place of the short Bible title, to press on the toolbar
    // beside it.
    bible.setText(GetMessageText("rc_clip_offsetvref"));
    EXPECT_TRUE(commandsOnTheWindow());

    // Nothing left out: no note, no row for it.
    Copy(u"John 3:17"_s);
    EXPECT_FALSE(monitor->TopLabel().isVisible());
}

// A copy with more verses than the window shows says so.
TEST_F(ClipboardMonitor, TooManyVersesAreCutAndTheWindowSaysSo) {
    QString text;
    // Psalm 119 has 176 verses, so seven mentions ask for 1232. Six entries, 1056 verses, are kept
    // and the seventh is dropped; repeated references are not merged.
    for (int i = 0; i < 7; ++i)
        text += u"Ps 119; "_s;
    Copy(text);
    ASSERT_TRUE(monitor->isVisible());
    EXPECT_EQ(monitor->Entries().size(), 6u);
    EXPECT_EQ(monitor->TopLabel().text(), u"  Too many verses: not all are shown"_s);
    EXPECT_TRUE(monitor->TopLabel().isVisible());
}

// The drop shadow (6 pixels, opacity 40) comes with the window, follows
// it, is gone while the Preferences are open over it and when it hides.
TEST_F(ClipboardMonitor, TheShadowComesAndGoesWithTheWindow) {
    // CanBlend is shared by the whole process. The destructor puts it back even when a failed
    // ASSERT leaves the test early.
    struct TRestore {
        std::function<bool()> Previous = TWindowShadow::CanBlend;
        ~TRestore() { TWindowShadow::CanBlend = Previous; }
    } restore;
    // Lets the shadow appear on platforms that cannot blend windows, where it would otherwise be
    // missing.
    TWindowShadow::CanBlend = [] { return true; };
    const TWindowShadow& shadow = monitor->Shadow();
    EXPECT_EQ(shadow.Size(), 6);
    EXPECT_EQ(shadow.Opacity(), 40);
    Copy(u"John 3:16"_s);
    ASSERT_TRUE(monitor->isVisible());
    ASSERT_TRUE(shadow.isVisible());
    EXPECT_EQ(shadow.Source(), monitor->geometry());
    monitor->move(monitor->pos() + QPoint(20, 10));
    EXPECT_EQ(shadow.Source(), monitor->geometry());

    // The dialog is cancelled here, as preferencesOk is still false, and the shadow must return
    // all the same.
    monitor->ShowOptions();
    EXPECT_EQ(pages, QStringList{u"tabClip"_s});
    EXPECT_FALSE(shadowInPreferences);
    EXPECT_TRUE(shadow.isVisible()) << "made again after the dialog";

    monitor->CloseClick();
    EXPECT_FALSE(shadow.isVisible());
}

TEST_F(ClipboardMonitor, AutoCloseRunsOutUnlessTheMouseComes) {
    Config::Write(ini(), kAutoClose, true);
    Config::Write(ini(), kSeconds, 5);
    // Switched off so that only the countdown can close the window.
    Config::Write(ini(), kCloseOnMouse, false);
    Copy(u"John 3:16"_s);
    ASSERT_TRUE(monitor->AutoCloseRunning());
    EXPECT_TRUE(monitor->Progress().isVisible());
    // Five seconds make 50 steps, so one tick stands for a tenth of a second.
    EXPECT_EQ(monitor->Progress().maximum(), 50);
    // After 48 ticks the window is still there, and the 49th closes it, one short of the bar's
    // maximum.
    for (int tick = 0; tick < 48; ++tick)
        monitor->AutoCloseTick();
    EXPECT_TRUE(monitor->isVisible());
    monitor->AutoCloseTick();
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_FALSE(monitor->AutoCloseRunning());

    // The mouse over the window stops it.
    Copy(u"Rom 8:28"_s);
    monitor->MouseMovedOver();
    EXPECT_FALSE(monitor->AutoCloseRunning());
    EXPECT_FALSE(monitor->Progress().isVisible());

    // Without "cancelonmouse" it does not.
    Config::Write(ini(), kCancelOnMouse, false);
    Copy(u"Gen 1:1"_s);
    monitor->MouseMovedOver();
    EXPECT_TRUE(monitor->AutoCloseRunning());
}

TEST_F(ClipboardMonitor, MovingThePointerAwayClosesTheWindow) {
    Copy(u"John 3:16"_s);
    ASSERT_TRUE(monitor->MouseWatchRunning());
    // Taken while the window is shown, as the far position below is measured from it.
    const QRect window = monitor->frameGeometry();
    // From (400, 300) to (415, 315), which is inside the window that opened at (400, 305).
    pointer += QPoint(15, 15);
    monitor->MouseTick();
    monitor->MouseTick();
    EXPECT_TRUE(monitor->isVisible());
    // Far away: closed at the checking tick, not before; Ctrl keeps it.
    pointer = window.topLeft() - QPoint(30, 30);
    keys = Qt::ControlModifier;
    // The position is checked at every second tick, so the calls go in pairs. With Ctrl held the
    // checking tick passes without closing; later the fifth tick does nothing and the sixth
    // closes.
    monitor->MouseTick();
    monitor->MouseTick();
    EXPECT_TRUE(monitor->isVisible());
    keys = {};
    monitor->MouseTick();
    EXPECT_TRUE(monitor->isVisible());
    monitor->MouseTick();
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_FALSE(monitor->MouseWatchRunning());
}

TEST_F(ClipboardMonitor, TheFirstUseNoticeShowsOnce) {
    Config::Write(ini(), kShowedInitNotice, false);
    Copy(u"John 3:16"_s);
    // The notice is shown from the event loop, not from within the clipboard change.
    QApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(u"clipboard monitor"_s));
    // Stored once the notice has been shown, which is what keeps the second copy quiet.
    EXPECT_TRUE(Config::Read(ini(), kShowedInitNotice));
    Copy(u"Rom 8:28"_s);
    QApplication::processEvents();
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ClipboardMonitor, ZoomIsStoredButAResetIsNot) {
    Copy(u"John 3:16"_s);
    monitor->ZoomOut();
    // One step down from the normal 96 is 4, and the result is written to the settings at once.
    EXPECT_EQ(monitor->Zoom(), 92);
    EXPECT_EQ(Config::Read(ini(), kPixelsPerInch), 92);
    monitor->ResetZoom();
    EXPECT_EQ(monitor->Zoom(), 96);
    // The reset changes only the open window; the stored value stays at 92.
    EXPECT_EQ(Config::Read(ini(), kPixelsPerInch), 92);
}

TEST_F(ClipboardMonitor, NextAndPreviousStayWithinTheEntries) {
    Copy(u"John 3:16, Rom 8:28"_s);
    // With two entries the current one is 0 or 1. Going back from the first or on from the last
    // stays put rather than wrapping round.
    monitor->PrevEntry();
    EXPECT_EQ(monitor->CurrentEntry(), 0);
    monitor->NextEntry();
    monitor->NextEntry();
    EXPECT_EQ(monitor->CurrentEntry(), 1);
}

} // namespace
