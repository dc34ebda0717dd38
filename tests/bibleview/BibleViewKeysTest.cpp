/*
 * Checks how a key press in the Bible reader turns into commands and what those commands do to the
 * view. The first part calls the key dispatcher directly, with a clock and held modifiers that the
 * test sets, and compares the resulting steps as short text. The second part builds a real view,
 * sends it key events or triggers its menu actions, and reads the outcome from the view, its
 * format options and one settings section. In both parts the dispatcher's time moves by hand, so a
 * pause between digits has to be added explicitly. The view fixture replaces program-wide copy
 * hooks and the options dialog, so its set-up and tear-down have to stay paired.
 */
#include "bibleview/BibleViewKeys.h"

#include "bibleview/BibleOptionsDialog.h"
#include "bibleview/BibleViewOptions.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/render/VerseCopy.h"
#include "markup/rtf/uFilters.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TVolume.h"
#include "tests/bibleview/BibleViewFixture.h"
#include "tests/bibleview/RenderProbe.h"
#include "tests/bibleview/RecordingVerseListFrame.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/LanguageTestSupport.h"
#include "tests/support/TestVerses.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <optional>
#include <memory>

using namespace BibleViewKeys;

namespace {

// Verse indexes run on without gaps inside a chapter, so verse n of John 3 is John3v1 + n - 1.
const int John3v1 = GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 1);

// The names are what the expected strings below are written in, and some are shorter than the
// enumerator, such as "Verse" for GoToVerse. The switch has no default branch, which lets a
// compiler warn when a new command is missing here.
QString CommandName(TKeyCommand command) {
    switch (command) {
    case TKeyCommand::ContextMenu: return QStringLiteral("ContextMenu");
    case TKeyCommand::NextVerse: return QStringLiteral("NextVerse");
    case TKeyCommand::PrevVerse: return QStringLiteral("PrevVerse");
    case TKeyCommand::HistoryBack: return QStringLiteral("HistoryBack");
    case TKeyCommand::HistoryNext: return QStringLiteral("HistoryNext");
    case TKeyCommand::NextBook: return QStringLiteral("NextBook");
    case TKeyCommand::PrevBook: return QStringLiteral("PrevBook");
    case TKeyCommand::NextChapter: return QStringLiteral("NextChapter");
    case TKeyCommand::PrevChapter: return QStringLiteral("PrevChapter");
    case TKeyCommand::PageDown: return QStringLiteral("PageDown");
    case TKeyCommand::Tab: return QStringLiteral("Tab");
    case TKeyCommand::CompareTab: return QStringLiteral("CompareTab");
    case TKeyCommand::ListTab: return QStringLiteral("ListTab");
    case TKeyCommand::AddToList: return QStringLiteral("AddToList");
    case TKeyCommand::CopyVerse: return QStringLiteral("CopyVerse");
    case TKeyCommand::Options: return QStringLiteral("Options");
    case TKeyCommand::Print: return QStringLiteral("Print");
    case TKeyCommand::ViewerIcons: return QStringLiteral("ViewerIcons");
    case TKeyCommand::ToggleMorphInsteadPopup: return QStringLiteral("MorphInstead");
    case TKeyCommand::ToggleStrongsInsteadPopup: return QStringLiteral("StrongsInstead");
    case TKeyCommand::ArrangeHorizontal: return QStringLiteral("Horizontal");
    case TKeyCommand::ArrangeVertical: return QStringLiteral("Vertical");
    case TKeyCommand::ZoomIn: return QStringLiteral("ZoomIn");
    case TKeyCommand::ZoomOut: return QStringLiteral("ZoomOut");
    case TKeyCommand::Action: return QStringLiteral("Action");
    case TKeyCommand::ToggleLetter: return QStringLiteral("Toggle");
    case TKeyCommand::UserFormatting: return QStringLiteral("UserFormatting");
    case TKeyCommand::GoToVerse: return QStringLiteral("Verse");
    case TKeyCommand::GoToChapter: return QStringLiteral("Chapter");
    }
    // Reached for a value outside the switch. The empty name then makes the comparison with the
    // expected text fail.
    return {};
}

// "Command[:argument] ...", then " (used)" when the key is used up.
std::string Describe(const TKeyResult& result) {
    QStringList steps;
    // The order of the steps is kept, because it is part of what the tests compare. Alt+4 gives
    // one Tab step with the number 4 and a used key, which reads "Tab:4 (used)"; a plain Space
    // gives "PageDown Toggle:' '". A number of 0 is taken as no argument and is left out.
    for (const TKeyStep& step : result.Steps) {
        QString text = CommandName(step.Command);
        if (step.Command == TKeyCommand::Action)
            text += QLatin1Char(':') + QLatin1String(step.Action);
        else if (step.Command == TKeyCommand::ToggleLetter)
            text += QStringLiteral(":'") + QLatin1Char(step.Letter) + QLatin1Char('\'');
        else if (step.Number != 0)
            text += QLatin1Char(':') + QString::number(step.Number);
        steps.append(text);
    }
    QString text = steps.join(u' ');
    if (result.Consumed)
        text += QStringLiteral(" (used)");
    // Trimming matters when there are no steps: a used key would otherwise start with a blank. No
    // steps and an unused key give the empty string.
    return text.trimmed().toStdString();
}

// The dispatcher with its clock and the keys held down in the test's hands.
class KeyDispatcherTest : public ::testing::Test {
protected:
    KeyDispatcherTest() {
        // Both hooks read the fixture's fields at the moment of the call, so a test changes the
        // time or the held keys by assigning to the field between two presses.
        keys.GetTickCount = [this] { return now; };
        keys.QueryModifierKeys = [this] { return held; };
    }
    // The modifiers passed here are those of the key event. The keys physically down are a
    // separate input, held, and the two may disagree.
    TKeyResult Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return keys.Dispatch(key, modifiers, view);
    }

    TKeyDispatcher keys;
    std::uint32_t now = 100000;
    Qt::KeyboardModifiers held;
    // With these flags Ctrl+C copies the verse. ViewStateDecidesCopyAndArrangement changes them to
    // show when it does not.
    TKeyView view{TViewType::vtSingle, John3v16, true, false};
};

} // namespace

// ---- The rules ---------------------------------------------------------------

TEST_F(KeyDispatcherTest, KeysAndModifiersGiveTheirCommands) {
    constexpr auto None = Qt::NoModifier;
    constexpr auto Shift = Qt::ShiftModifier;
    constexpr auto Ctrl = Qt::ControlModifier;
    constexpr auto Alt = Qt::AltModifier;
    constexpr auto Keypad = Qt::KeypadModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    };
    // Ctrl and Alt change an arrow key when held alone: Ctrl+Right is the next book, but
    // Ctrl+Shift+Right is the next chapter again. One key can give several steps, and their order
    // differs: H runs its action before it toggles its letter, while U toggles first. A 1 on the
    // main row both toggles and goes to the verse, but on the keypad it just goes there. Rows
    // without "(used)" leave the key for others to handle.
    const Case cases[] = {
        {Qt::Key_Right, None, "NextChapter (used)"},
        {Qt::Key_Right, Shift, "NextChapter (used)"},
        {Qt::Key_Right, Ctrl, "NextBook (used)"},
        {Qt::Key_Right, Alt, "HistoryNext (used)"},
        {Qt::Key_Right, Ctrl | Shift, "NextChapter (used)"},
        {Qt::Key_Left, Ctrl, "PrevBook (used)"},
        {Qt::Key_Left, Alt, "HistoryBack (used)"},
        {Qt::Key_Left, Alt | Shift, "PrevChapter (used)"},
        {Qt::Key_Backspace, Ctrl | Shift, "HistoryBack (used)"},
        {Qt::Key_Down, Shift, "NextVerse (used)"},
        {Qt::Key_Down, Alt, "NextVerse (used)"},
        {Qt::Key_Up, None, "PrevVerse (used)"},
        {Qt::Key_Menu, None, "ContextMenu"},
        {Qt::Key_Space, None, "PageDown Toggle:' '"},
        {Qt::Key_Space, Shift, ""},
        {Qt::Key_4, Alt, "Tab:4 (used)"},
        {Qt::Key_0, Alt, "Tab:10 (used)"},
        {Qt::Key_P, Alt, "CompareTab (used)"},
        {Qt::Key_L, Alt, "ListTab (used)"},
        {Qt::Key_L, Ctrl, "AddToList (used)"},
        {Qt::Key_C, Ctrl, "CopyVerse (used)"},
        {Qt::Key_O, Ctrl, "Options (used)"},
        {Qt::Key_P, Ctrl, "Print (used)"},
        {Qt::Key_T, Ctrl, "ViewerIcons (used)"},
        {Qt::Key_M, Shift, "MorphInstead (used)"},
        {Qt::Key_S, Shift, "StrongsInstead (used)"},
        {Qt::Key_H, Ctrl, ""}, // not in parallel view
        {Qt::Key_Equal, Ctrl, "ZoomIn"},
        {Qt::Key_Plus, Ctrl | Keypad, "ZoomIn"},
        {Qt::Key_Minus, Ctrl, "ZoomOut"},
        {Qt::Key_H, None, "Action:actChapterHeadings Toggle:'h'"},
        {Qt::Key_W, None, "Action:actNewWindow Toggle:'w'"},
        {Qt::Key_U, None, "Toggle:'u' UserFormatting"},
        {Qt::Key_Z, None, "Toggle:'z'"},
        {Qt::Key_H, Shift, ""},
        {Qt::Key_1, None, "Toggle:'1' Verse:1"},
        {Qt::Key_1, Keypad, "Verse:1"},
        {Qt::Key_F5, None, ""},
        {Qt::Key_PageDown, None, ""},
        {Qt::Key_AltGr, None, ""},
        {Qt::Key_H, Qt::GroupSwitchModifier, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, Qt::Key(c.key))).toString().toStdString());
        // The wait ends a number begun by the row before. Without it the second of the two rows
        // for the digit 1 would continue the first and give verse 11.
        now += 1000; // no number being typed
        EXPECT_EQ(Describe(Press(c.key, c.modifiers)), c.expected);
    }
}

// The event's modifiers and the held keys are set against each other here. A plain Up with Ctrl
// held does nothing, and Ctrl+Down with nothing held moves on, so the held state decides.
TEST_F(KeyDispatcherTest, UpAndDownLeaveTheVerseWhileCtrlIsDown) {
    held = Qt::ControlModifier;
    EXPECT_EQ(Describe(Press(Qt::Key_Down, Qt::ControlModifier)), "");
    EXPECT_EQ(Describe(Press(Qt::Key_Up)), "") << "the key held counts, not the event's";
    held = Qt::NoModifier;
    EXPECT_EQ(Describe(Press(Qt::Key_Down, Qt::ControlModifier)), "NextVerse (used)");
    held = Qt::GroupSwitchModifier;
    EXPECT_EQ(Describe(Press(Qt::Key_Down)), "") << "AltGr held";
}

TEST_F(KeyDispatcherTest, ViewStateDecidesCopyAndArrangement) {
    struct Case {
        TKeyView view;
        int key;
        const char* expected;
    };
    // The table of keys above has the row in which Ctrl+C does copy. The first two rows here each
    // change one flag of that state and the third is a parallel view; in all three the key stays
    // unused. Ctrl+H, which does nothing in the single view, arranges the parallel one.
    const Case cases[] = {
        {{TViewType::vtSingle, John3v16, true, true}, Qt::Key_C, ""},
        {{TViewType::vtSingle, John3v16, false, false}, Qt::Key_C, ""},
        {{TViewType::vtParallel, John3v16, false, false}, Qt::Key_C, ""},
        {{TViewType::vtParallel, John3v16, false, false}, Qt::Key_H, "Horizontal (used)"},
        {{TViewType::vtParallel, John3v16, false, false}, Qt::Key_J, "Vertical (used)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Describe(keys.Dispatch(c.key, Qt::ControlModifier, c.view)), c.expected);
    }
}

TEST_F(KeyDispatcherTest, TypedDigitsMakeVerseAndChapterNumbers) {
    // Each step: the digit, Shift held, the milliseconds since the last
    // key, the verse shown then (John 3), and what it goes to.
    struct Step {
        int digit;
        bool shift;
        std::uint32_t pause;
        int verse;
        const char* expected;
    };
    // A digit within 699 ms of the last one extends the number, and from 700 ms on it starts a new
    // one. The result is lowered to what exists: 4 and 5 make 45, but John 3 ends at verse 36; 2
    // and 7 with Shift make 27, but John ends at chapter 21. Each sequence opens with a pause of
    // 1000 ms, so no digits carry over from the one before.
    const std::vector<std::pair<const char*, std::vector<Step>>> sequences = {
        {"1 then 2 quickly", {{1, false, 1000, 16, "Verse:1"}, {2, false, 100, 1, "Verse:12"}}},
        {"lowered to the chapter's verses", {{4, false, 1000, 16, "Verse:4"}, {5, false, 699, 4, "Verse:36"}}},
        {"after a pause", {{1, false, 1000, 16, "Verse:1"}, {2, false, 700, 1, "Verse:2"}}},
        {"chapters with Shift, lowered to the book's",
         {{2, true, 1000, 1, "Chapter:2"}, {7, true, 100, 1, "Chapter:21"}}},
        {"Shift starts a new number", {{1, false, 1000, 16, "Verse:1"}, {2, true, 100, 1, "Chapter:2"}}},
        {"a clock that wrapped", {{1, false, 1000, 16, "Verse:1"}, {3, false, 100, 1, "Verse:13"}}},
    };
    for (const auto& [name, steps] : sequences) {
        SCOPED_TRACE(name);
        // The start is chosen so that the 32-bit clock overflows between the two digits. The first
        // comes at 0xFFFFFFFF - 50, and 100 ms later the clock reads 49. Unsigned subtraction
        // still gives 100, so 1 and 3 join to 13. The name is compared as a string, so renaming
        // the sequence would drop this step without an error.
        if (std::string(name) == "a clock that wrapped")
            now = 0xFFFFFFFFu - 1050;
        for (const Step& step : steps) {
            now += step.pause;
            // Shift is put into the held keys alone, while the event carries just the keypad
            // modifier. The choice between verse and chapter thus rests on the keys held.
            held = step.shift ? Qt::ShiftModifier : Qt::NoModifier;
            // The dispatcher gets no limits from the test, just this index: the chapter and book
            // it lies in decide how far a typed number may go.
            view.VerseIndex = John3v1 + step.verse - 1;
            const TKeyResult result = Press(Qt::Key_0 + step.digit, Qt::KeypadModifier);
            EXPECT_EQ(Describe(result), step.expected);
        }
    }
}

// With the last argument true, a scan code of the digit row wins over the key: code 11 gives 2
// even when Shift has made it an @ sign, and code 19 gives 0. With false the key stays as it came,
// and so does a letter whose code lies outside that row.
TEST(BibleViewKeysTest, KeysOfEventsAndToggledLetters) {
    // The main row's digits by their scan codes on the desktop.
    EXPECT_EQ(KeyOfEvent(Qt::Key_At, 11, true), Qt::Key_2);
    EXPECT_EQ(KeyOfEvent(Qt::Key_ParenRight, 19, true), Qt::Key_0);
    EXPECT_EQ(KeyOfEvent(Qt::Key_At, 11, false), Qt::Key_At);
    EXPECT_EQ(KeyOfEvent(Qt::Key_Q, 24, true), Qt::Key_Q);

    // Zero means that the key toggles no letter. Keypad digits are left out, so a verse number can
    // be typed there without switching anything in the text.
    EXPECT_EQ(ToggleLetterOfKey(Qt::Key_Q, Qt::NoModifier), 'q');
    EXPECT_EQ(ToggleLetterOfKey(Qt::Key_7, Qt::NoModifier), '7');
    EXPECT_EQ(ToggleLetterOfKey(Qt::Key_7, Qt::KeypadModifier), 0);
    EXPECT_EQ(ToggleLetterOfKey(Qt::Key_F1, Qt::NoModifier), 0);
    EXPECT_EQ(ToggleLetterOfKey(Qt::Key_Home, Qt::NoModifier), 0);

    // The string is used as a set. A letter that is missing is added at the end, and one that is
    // there is taken out while the rest keep their order. A blank is a member like the others, so
    // the stored value must not be trimmed.
    EXPECT_EQ(ToggleSwitchableKey("", 'h'), "h");
    EXPECT_EQ(ToggleSwitchableKey("ahb", 'h'), "ab");
    EXPECT_EQ(ToggleSwitchableKey("ab", ' '), "ab ");
}

// ---- The view ----------------------------------------------------------------

namespace {

// The view is created on this section, and Setting and Set use the same one, so the tests read
// what the view wrote and can change a value without the view taking part.
const QString KeysSection = QStringLiteral("tlbx._bible_view_keys");

// Records what it was asked to open and returns at once, so a test that leads to the options
// dialog does not wait for a user.
class FakeOptionsDialog final : public IBibleOptionsDialog {
public:
    bool Show(const QString& section, TBibleOptionsPage page) override {
        shown.push_back({section, page});
        return true;
    }
    std::vector<std::pair<QString, TBibleOptionsPage>> shown;
};

class BibleViewKeysViewTest : public EnglishBibleViewFixture {
protected:
    void SetUp() override {
        EnglishBibleViewFixture::SetUp();
        if (!Opened())
            return;

        // Starts from a ready set of hooks and replaces two of them. The counter filled by
        // ShowDialog lets a test prove that no dialog was asked for.
        CopyVerses::TCopyVerseHooks hooks = DroppingCopyHooks();
        // Ctrl is down while Ctrl+C copies: still no dialog.
        hooks.Modifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
        hooks.ShowDialog = [this](const TCopyDialogRequest&) { ++dialogs; };
        // The hooks belong to the whole program, so the ones that were there are kept for TearDown
        // to put back.
        previousHooks = CopyVerses::SetCopyVerseHooks(hooks);

        view = NewView(KeysSection);
        // Set before a test can ask for a verse list, so that the list made then is the recording
        // one to which CtrlLAddsToAListTheViewHas casts.
        view->CreateVerseList = [](TfmBibleView& owner) -> std::unique_ptr<IVerseListFrame> {
            return std::make_unique<TRecordingVerseListFrame>(&owner);
        };
        // Stands for the question box: it notes the text and answers with the current value of
        // agree, which a test may change between two questions.
        view->AskUser = [this](const QString& text, bool) {
            asked.push_back(text);
            return agree;
        };
        view->KeyDispatcher().GetTickCount = [this] { return now; };
        view->KeyDispatcher().QueryModifierKeys = [this] { return held; };
        Show(*view);
        view->ShowChapter(VerseIndexToVsRefArray(John3v16), kjv);
        // The probe is made last, when the view exists and already shows John 3.
        probe.emplace(*view);
    }
    // The order matters: the probe was built on a reference to the view and goes first, and the
    // view goes before the base fixture takes down what lies under it.
    void TearDown() override {
        probe.reset();
        view.reset();
        CopyVerses::SetCopyVerseHooks(previousHooks);
        EnglishBibleViewFixture::TearDown();
    }

    // A key as the user presses it in the reader.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A second passes before each press, longer than the time in which digits join, so two
        // digits sent this way are two separate numbers.
        now += 1000;
        // The reader hands its keyboard focus to an inner widget, and real key presses arrive
        // there. sendEvent delivers at once, so the result can be checked as soon as Press
        // returns.
        QWidget* edit = view->Reader().focusProxy();
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(edit, &press);
    }
    QAction* Action(const char* name) { return view->findChild<QAction*>(QLatin1String(name)); }
    // The default "-" marks a key that was not written, as opposed to one written with an empty
    // value. Several checks depend on that difference.
    QString Setting(const QString& key) { return GetConfigIni()->ReadString(KeysSection, key, QStringLiteral("-")); }
    void Set(const QString& key, const QString& value) { GetConfigIni()->WriteString(KeysSection, key, value); }
    // Given by reference, so that a test can also change the options, as is done with
    // ToggleLettersSeen.
    TBibleFormatOptions& Options() { return view->ParsingHelper().FormatOptions; }

    TFakeMarkupModules modules;
    CopyVerses::TCopyVerseHooks previousHooks;
    std::unique_ptr<TfmBibleView> view;
    FakeOptionsDialog optionsDialog;
    // Declared after optionsDialog on purpose. Members are destroyed in reverse order, so the hook
    // ends before the dialog it points to is gone.
    TScopedHook<IBibleOptionsDialog*> installed{SetBibleOptionsDialog, &optionsDialog};
    QStringList asked;
    bool agree = false;
    // Optional, because a probe needs a view and the view does not exist until SetUp has run.
    std::optional<TRenderProbe> probe;
    int dialogs = 0;
    std::uint32_t now = 50000;
    Qt::KeyboardModifiers held;
};

} // namespace

TEST_F(BibleViewKeysViewTest, MovingKeysReachTheView) {
    Press(Qt::Key_Down);
    EXPECT_EQ(view->VerseAbsolute(), John3v16 + 1);
    // The held keys have to be set along with the event's modifiers, since Up and Down look at the
    // held ones.
    held = Qt::ControlModifier;
    Press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view->VerseAbsolute(), John3v16 + 1) << "Ctrl+Down scrolls only";
    held = {};
    Press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view->Chapter(), 4);
    Press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->Book(), 44);
    // Going back undoes the move to book 44, so the view returns to the chapter it had left, John
    // 4.
    Press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(view->Book(), 43) << "back in the history";
    EXPECT_EQ(view->Chapter(), 4);
    Press(Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(view->Verse(), 5);
    // Shift held makes the next keypad digit a chapter. It starts a new number and does not join
    // the 5 typed before.
    held = Qt::ShiftModifier;
    Press(Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(view->Chapter(), 2);
}

TEST_F(BibleViewKeysViewTest, SpaceGoesOnAPageAndAtTheEndToTheNextChapter) {
    view->ShowChapter(VerseIndexToVsRefArray(Genesis1v1), kjv);
    QApplication::processEvents();
    TRichViewEdit& reader = view->Reader();
    // If there were nothing to scroll, Space would go straight to the next chapter and the checks
    // on paging would test the wrong case.
    ASSERT_GT(reader.VScrollMax(), 0) << "the chapter is longer than the view";
    Press(Qt::Key_Space);
    EXPECT_GT(view->Verse(), 1) << "the verse at the new page's top";
    EXPECT_EQ(view->Chapter(), 1);
    // The same press also toggles the blank as a switch letter, since Space gives both a page step
    // and a toggle step.
    EXPECT_EQ(Setting(QStringLiteral("dbv.switchable.keys")), QStringLiteral(" "));

    // Scrolling to the very end leaves no further page, which is the condition under which Space
    // turns to the next chapter and its first verse.
    reader.SetVScrollPos(reader.VScrollMax());
    Press(Qt::Key_Space);
    EXPECT_EQ(view->Chapter(), 2);
    EXPECT_EQ(view->Verse(), 1);
}

// One press of H does two things, and a second press undoes both: the headings option goes from on
// to 0 and back to 1, and the letter enters the stored set and leaves it again.
TEST_F(BibleViewKeysViewTest, LettersRunTheirOptionAndToggleOnlyLetterKeys) {
    Press(Qt::Key_H);
    EXPECT_EQ(Setting(QStringLiteral("dbv.chapter.headings")), QStringLiteral("0"));
    EXPECT_EQ(Setting(QStringLiteral("dbv.switchable.keys")), QStringLiteral("h"));
    Press(Qt::Key_H);
    EXPECT_EQ(Setting(QStringLiteral("dbv.chapter.headings")), QStringLiteral("1"));
    EXPECT_EQ(Setting(QStringLiteral("dbv.switchable.keys")), QString());

    Press(Qt::Key_1, Qt::KeypadModifier);
    Press(Qt::Key_F3);
    EXPECT_EQ(Setting(QStringLiteral("dbv.switchable.keys")), QString()) << "neither the pad nor F3 toggle";
    EXPECT_EQ(view->Verse(), 1);

    // Rendered again only for a letter the text switches by.
    Options().ToggleLettersSeen = "z";
    // The result is dropped on purpose. The call clears the renderings seen so far, so that the
    // next one speaks for the key press alone. Other tests below use it the same way.
    probe->Rendered();
    Press(Qt::Key_Y);
    EXPECT_FALSE(probe->Rendered());
    Press(Qt::Key_Z);
    EXPECT_TRUE(probe->Rendered());
    // Y is stored as well although it caused no rendering: the text seen decides about drawing
    // again, not about remembering the letter.
    EXPECT_EQ(Setting(QStringLiteral("dbv.switchable.keys")), QStringLiteral("yz"));
}

// The numbers run along the tab bar: the two Bibles are 1 and 2, comparing is 3 and the verse list
// is 4. A number past the last tab changes nothing. Alt+P and Alt+L reach the last two however
// many Bibles there are.
TEST_F(BibleViewKeysViewTest, TabKeysCountTheVolumeTabsThenCompareAndList) {
    Press(Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(view->CurrentVolume(), second);
    Press(Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(view->ViewType(), TViewType::vtParallel);
    Press(Qt::Key_4, Qt::AltModifier);
    EXPECT_EQ(view->ViewType(), TViewType::vtVerseList);
    Press(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(view->ViewType(), TViewType::vtParallel);
    Press(Qt::Key_5, Qt::AltModifier);
    EXPECT_EQ(view->ViewType(), TViewType::vtParallel) << "no fifth tab";
    Press(Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(view->ViewType(), TViewType::vtVerseList);
}

TEST_F(BibleViewKeysViewTest, CtrlCCopiesTheCurrentVerseWithoutTheDialog) {
    // A copy may be left from earlier, so the test remembers it and asks for a different one
    // afterwards.
    const auto before = CopyVerses::PendingCopy();
    int key = Qt::Key_C;
    // The handler is called directly because it takes the key by reference: it sets the key to 0
    // when it has used it and leaves it alone otherwise. Press could not show that.
    view->readerKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, 0);
    const auto copy = CopyVerses::PendingCopy();
    ASSERT_TRUE(copy && copy != before);
    EXPECT_EQ(BCVToVerseIndex(copy->Range.First), John3v16);
    EXPECT_EQ(dialogs, 0);

    view->Reader().SelectAll();
    key = Qt::Key_C;
    view->readerKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, Qt::Key_C) << "the reader copies its selection";
}

TEST_F(BibleViewKeysViewTest, CtrlLAddsToAListTheViewHas) {
    // Without a list the key is still used up, but nothing is created and nothing is added.
    int key = Qt::Key_L;
    view->readerKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(view->VerseList()) << "no list made by the key";

    view->EnsureVerseList(true);
    auto* list = dynamic_cast<TRecordingVerseListFrame*>(view->VerseList());
    ASSERT_TRUE(list);
    key = Qt::Key_L;
    view->readerKeyDown(key, Qt::ControlModifier);
    // Exactly one entry also shows that the first press, made when there was no list, was not kept
    // and added later.
    ASSERT_EQ(list->Entries.size(), 1u);
    EXPECT_EQ(BCVToVerseIndex(list->Entries.front().Range.First), John3v16);
    EXPECT_EQ(list->Entries.front().Volume, kjv);
}

TEST_F(BibleViewKeysViewTest, ShiftMSwitchesMorphologyInsteadOfPopups) {
    Press(Qt::Key_M, Qt::ShiftModifier);
    EXPECT_EQ(Setting(QStringLiteral("dbv.morph.instead.popup")), QStringLiteral("1"));
    // "-" here and in the next check means that the key was not written, so Shift+M touched
    // neither the plain option nor the set of toggled letters.
    EXPECT_EQ(Setting(QStringLiteral("dbv.morph")), QStringLiteral("-")) << "not the M option";
    EXPECT_EQ(Setting(QStringLiteral("dbv.switchable.keys")), QStringLiteral("-"));
}

// ---- Display options -----------------------------------------------------------

TEST_F(BibleViewKeysViewTest, AFreshSectionChecksTheOptionsThatAreOnByDefault) {
    // Emitting the signal stands for opening the menu, the moment at which the check marks are
    // brought in line with the stored settings.
    Q_EMIT view->ViewOptionsMenu()->aboutToShow();
    // Going through the option table compares each mark with that option's own default, so an
    // option added to the table is covered without a change here.
    for (const BibleViewOptions::TSimpleOption& option : BibleViewOptions::SimpleOptions()) {
        SCOPED_TRACE(option.Action);
        EXPECT_EQ(Action(option.Action)->isChecked(), option.Setting->Default());
    }
    EXPECT_FALSE(Action("actDcts")->isChecked());
    EXPECT_TRUE(Action("cmdShowUserFormatting")->isChecked());
    EXPECT_TRUE(Action("actInlineCmtsOff")->isChecked());
    EXPECT_TRUE(Action("cmdParHorizontal")->isChecked());
    EXPECT_FALSE(Action("actParagraphMode")->isChecked());
    EXPECT_FALSE(Action("actStrongs")->isChecked());
    EXPECT_FALSE(Action("actMorph")->isChecked());
}

TEST_F(BibleViewKeysViewTest, OptionsFollowTheirKeysAndRenderAgain) {
    // Written past the view, so the action's own mark is out of date until the menu is about to
    // show. The trigger then has to go from 1 to 0.
    Set(QStringLiteral("dbv.paragraph.mode"), QStringLiteral("1"));
    Q_EMIT view->ViewOptionsMenu()->aboutToShow();
    EXPECT_TRUE(Action("actParagraphMode")->isChecked()) << "the stored value, not the last click";
    Action("actParagraphMode")->trigger();
    EXPECT_EQ(Setting(QStringLiteral("dbv.paragraph.mode")), QStringLiteral("0"));
    EXPECT_FALSE(Options().ParagraphMode) << "rendered with the new value";

    probe->Rendered();
    Action("actWOJ")->trigger();
    EXPECT_EQ(Setting(QStringLiteral("dbv.woj")), QStringLiteral("0"));
    EXPECT_FALSE(Options().ShowWordsOfChrist);
    EXPECT_TRUE(probe->Rendered());
}

TEST_F(BibleViewKeysViewTest, InlineBelowWithNoCommentariesChosenAsks) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        agree = yes;
        asked.clear();
        optionsDialog.shown.clear();
        // Choosing Off first puts both rounds at the same start, since the round before has left
        // the inline option on.
        Action("actInlineCmtsOff")->trigger();
        Action("actInlineCmtsBelow")->trigger();
        EXPECT_EQ(asked, QStringList{GetMessageText("rc_select_inline_cmts")});
        // The settings are the same for both answers. The answer decides just whether the dialog
        // opens.
        EXPECT_EQ(Setting(QStringLiteral("dbv.inline.cmts")), QStringLiteral("1"));
        EXPECT_EQ(Setting(QStringLiteral("dbv.inline.cmts.after")), QStringLiteral("1"));
        EXPECT_TRUE(Options().ShowInlineCmts) << "shown (empty) all the same";
        EXPECT_EQ(optionsDialog.shown.size(), yes ? 1u : 0u);
        if (yes) {
            EXPECT_EQ(optionsDialog.shown.front(), std::make_pair(KeysSection, TBibleOptionsPage::InlineCommentaries));
        }
    }
    asked.clear();
    // With one commentary in the list there is nothing left to ask. Beside and Below are both "on"
    // and differ in dbv.inline.cmts.after, which is 0 for Beside and 1 for Below.
    Set(QStringLiteral("dbv.inline.cmts.list"), QStringLiteral("cmt1"));
    Action("actInlineCmtsBeside")->trigger();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Setting(QStringLiteral("dbv.inline.cmts.after")), QStringLiteral("0"));
    Q_EMIT view->ViewOptionsMenu()->aboutToShow();
    EXPECT_TRUE(Action("actInlineCmtsBeside")->isChecked());
}

TEST_F(BibleViewKeysViewTest, WordDefinitionsOffNeverAsksAndOnAsksWithoutAnEntryForTheBible) {
    Config::Write(BibleViewSettings::kViewLookup.For(KeysSection), true);
    // The only entry serves the other Bible, so kjv, the one on display, has no dictionary of its
    // own and switching on has to ask.
    Config::Write(BibleViewSettings::kViewLookupModules.For(KeysSection, QStringLiteral("1")),
                  QStringLiteral("second|dct1"));
    // Brings the action's mark up to the stored "on", so that the first trigger switches off and
    // the second switches on.
    Q_EMIT view->ViewOptionsMenu()->aboutToShow();
    probe->Rendered();
    Action("actDcts")->trigger();
    EXPECT_EQ(Setting(BibleViewSettings::kViewLookup.Key()), QStringLiteral("0"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(probe->Rendered()) << "not rendered again";

    agree = true;
    Action("actDcts")->trigger();
    EXPECT_EQ(Setting(BibleViewSettings::kViewLookup.Key()), QStringLiteral("1"));
    EXPECT_EQ(asked, QStringList{GetMessageText("rc_select_lookup_dcts")});
    ASSERT_EQ(optionsDialog.shown.size(), 1u);
    EXPECT_EQ(optionsDialog.shown.front().second, TBibleOptionsPage::LookupDictionaries);
    EXPECT_TRUE(probe->Rendered());
}

TEST(BibleViewOptionsTest, LookupEntriesThatServeTheBible) {
    TTntMemIniFileEx ini(QString{});
    const QString section = QStringLiteral("v");
    // Each call erases the section first, because entries left from a longer list would otherwise
    // still count. An entry is a volume and a dictionary with a bar between them, numbered from 1,
    // and "_all_volumes_" serves even when no Bible is shown.
    const auto usable = [&](std::initializer_list<const char*> entries, const QString& volume) {
        ini.EraseSection(section);
        int i = 0;
        for (const char* entry : entries)
            Config::Write(ini, BibleViewSettings::kViewLookupModules.For(section, QString::number(++i)),
                          QLatin1String(entry));
        return BibleViewOptions::HasUsableLookupEntry(ini, section, volume);
    };
    const QString kjv = QStringLiteral("kjv");
    EXPECT_FALSE(usable({}, kjv));
    EXPECT_TRUE(usable({"_all_volumes_|d1"}, kjv));
    EXPECT_TRUE(usable({"_all_volumes_|d1"}, QString()));
    EXPECT_TRUE(usable({"other|d1", "kjv|d2"}, kjv));
    EXPECT_FALSE(usable({"kjv|"}, kjv)) << "no dictionary named";
    EXPECT_FALSE(usable({"kjv|d1"}, QString())) << "no Bible shown";
    EXPECT_FALSE(usable({"other|d1", "", "kjv|d2"}, kjv)) << "the numbering stops at an empty entry";
}

TEST_F(BibleViewKeysViewTest, AnArrangementChosenInSingleViewComparesItsSet) {
    // The two sets hold the same Bibles in opposite order, so the order alone tells which
    // arrangement is in use.
    view->SetHorizontalSets(QStringLiteral("kjv,second"), {});
    view->SetVerticalSets(QStringLiteral("second,kjv"), {});
    Press(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(view->ViewType(), TViewType::vtSingle) << "Ctrl+J arranges parallel views only";

    // Unlike Ctrl+J, the menu action works from the single view: it stores the arrangement,
    // switches to the parallel view and keeps the verse.
    Action("cmdParVertical")->trigger();
    EXPECT_EQ(view->ViewType(), TViewType::vtParallel);
    EXPECT_EQ(view->ParallelVolumes(), (TVolumes{second, kjv}));
    EXPECT_EQ(Setting(QStringLiteral("dbv.par.vertical")), QStringLiteral("1"));
    EXPECT_EQ(view->Verse(), 16);

    Press(Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(Action("cmdParHorizontal")->isChecked());
    EXPECT_EQ(view->ParallelVolumes(), (TVolumes{kjv, second}));
    EXPECT_EQ(Setting(QStringLiteral("dbv.par.vertical")), QStringLiteral("0"));
}

TEST_F(BibleViewKeysViewTest, BibleHighlightingFollowsUAndTheSetter) {
    EXPECT_TRUE(view->GetShowUserFormatting());
    Press(Qt::Key_U);
    EXPECT_FALSE(view->GetShowUserFormatting());
    EXPECT_FALSE(Options().ShowUserFormatting);
    EXPECT_FALSE(Action("cmdShowUserFormatting")->isChecked());
    // The setter has to do what the key does: store the value and move the mark in the menu, here
    // without the menu being opened.
    view->SetShowUserFormatting(true);
    EXPECT_EQ(Setting(QStringLiteral("dbv.show.fmt")), QStringLiteral("1"));
    EXPECT_TRUE(Action("cmdShowUserFormatting")->isChecked());
}

TEST_F(BibleViewKeysViewTest, TheMenuKeyOpensTheContextMenuOnTheCurrentVersesWords) {
    std::vector<QPoint> points;
    // Takes the place of the real menu and keeps the point at which it would have opened.
    view->ContextMenu = [&points](TfmBibleView*, const QPoint& point) { points.push_back(point); };
    // Moves off verse 16, where the fixture starts, so the point found below must belong to the
    // current verse and not to the one shown first.
    Press(Qt::Key_Down);
    int key = Qt::Key_Menu;
    view->readerKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, Qt::Key_Menu) << "not used up";
    ASSERT_EQ(points.size(), 1u);
    // The point is turned back into a verse number, which checks the place without tying the test
    // to pixel positions.
    EXPECT_EQ(view->VerseAtPoint(points.front().x(), points.front().y()), 17);
}
