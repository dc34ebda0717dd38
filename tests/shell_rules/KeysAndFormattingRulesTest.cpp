/*
 * Checks the rules that turn key presses into commands, pick the next view, find bookmark slots,
 * set the book toolbar and read typed font sizes. The functions under test get the whole situation
 * as arguments and answer with a value, so no window or focus is needed here. Most tests are
 * tables: a loop passes each row's inputs to one function and compares the answer, naming the row
 * when it fails. The tests share no state and can run in any order.
 */
#include "shell/rules/FormattingRules.h"
#include "shell/rules/ShortcutRules.h"

#include <QKeySequence>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace ShortcutRules;

namespace {

// --- The keyboard map -----------------------------------------------------------------------------

TEST(ShortcutRules, EachRowActsOnItsExactKeysAndState) {
    constexpr auto Ctrl = Qt::ControlModifier;
    constexpr auto Shift = Qt::ShiftModifier;
    constexpr auto Alt = Qt::AltModifier;
    // The keypad flag decides some rows: Ctrl+Alt+8 acts only with it, and Ctrl+3 is a bookmark
    // key only without it.
    constexpr auto Pad = Qt::KeypadModifier;
    // The two states are the extremes: in this one each box is visible, each kind of view is open
    // and active, and the focus is in the editor. A row that expects a command with "none"
    // therefore shows that the command needs none of these.
    TKeyState all;
    all.FontBoxVisible = all.FontSizeBoxVisible = all.FocusInEditor = true;
    all.ActiveBibleView = all.ActiveBookView = true;
    all.BibleViews = all.BookViews = all.SearchViews = all.BookSearchViews = 2;
    // Relies on the default values of TKeyState, which must stand for nothing visible, active or
    // open.
    const TKeyState none;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool altGr;
        // A reference to one of the two states above, so they must outlive the table.
        const TKeyState& state;
        TKeyCommand command;
        int slot;
        // Separate from the command, because a command can be given while the key is still passed
        // on: the DeveloperVerseBox rows expect exactly that. A row without a command never
        // consumes its key.
        bool consumed;
    };
    // Slot is -1 except for the bookmark commands, since 0 is a real slot. Extra modifiers are not
    // treated alike: Alt added to Ctrl+F10 cancels the command, while Alt added to Ctrl+Shift+D
    // still deletes the topic. A change to one key's test should therefore not be copied to the
    // others.
    const Case cases[] = {
        {Qt::Key_F, Ctrl | Shift, false, all, TKeyCommand::FocusFontBox, -1, true},
        {Qt::Key_F, Ctrl | Shift, false, none, TKeyCommand::None, -1, false},
        {Qt::Key_P, Ctrl | Shift, false, all, TKeyCommand::FocusFontSizeBox, -1, true},
        {Qt::Key_Insert, Ctrl | Alt, false, all, TKeyCommand::DeveloperVerseBox, -1, false},
        {Qt::Key_Insert, Ctrl | Alt | Shift, false, all, TKeyCommand::DeveloperVerseBox, -1, false},
        {Qt::Key_Insert, Ctrl | Alt, false, none, TKeyCommand::None, -1, false},
        {Qt::Key_8, Ctrl | Alt | Pad, false, none, TKeyCommand::ShowFocusedName, -1, true},
        {Qt::Key_8, Ctrl | Alt, false, none, TKeyCommand::None, -1, false},
        {Qt::Key_F3, {}, false, none, TKeyCommand::Search, -1, true},
        {Qt::Key_F3, Shift, false, all, TKeyCommand::FocusBibleViewRef, -1, true},
        {Qt::Key_F3, Shift, false, none, TKeyCommand::None, -1, false},
        {Qt::Key_F3, Ctrl, false, all, TKeyCommand::None, -1, false},
        {Qt::Key_F2, {}, false, none, TKeyCommand::BookSearch, -1, true},
        {Qt::Key_F2, Shift, false, all, TKeyCommand::FocusBookViewRef, -1, true},
        {Qt::Key_F10, Ctrl, false, all, TKeyCommand::NextSearchView, -1, true},
        {Qt::Key_F10, Ctrl, false, none, TKeyCommand::None, -1, false},
        {Qt::Key_F10, Ctrl | Alt, false, all, TKeyCommand::None, -1, false},
        {Qt::Key_F10, Ctrl | Shift, false, all, TKeyCommand::CloseSearchView, -1, true},
        {Qt::Key_F9, Ctrl, false, all, TKeyCommand::NextBookSearchView, -1, true},
        {Qt::Key_F9, Ctrl | Shift, false, all, TKeyCommand::CloseBookSearchView, -1, true},
        {Qt::Key_F11, Ctrl, false, all, TKeyCommand::NextBibleView, -1, true},
        {Qt::Key_F11, Ctrl | Shift, false, all, TKeyCommand::CloseBibleView, -1, true},
        {Qt::Key_F12, Ctrl, false, all, TKeyCommand::NextBookView, -1, true},
        {Qt::Key_F12, Ctrl | Shift, false, all, TKeyCommand::CloseBookView, -1, true},
        {Qt::Key_F4, {}, false, none, TKeyCommand::FocusVerseRef, -1, true},
        {Qt::Key_F4, Shift, false, none, TKeyCommand::None, -1, false},
        {Qt::Key_3, Ctrl, false, none, TKeyCommand::GoToBookmark, 3, true},
        {Qt::Key_0, Ctrl | Shift, false, none, TKeyCommand::SetBookmark, 0, true},
        {Qt::Key_NumberSign, Ctrl | Shift, false, none, TKeyCommand::SetBookmark, 3, true}, // Shift+3 on a US layout
        {Qt::Key_3, Ctrl | Alt, false, none, TKeyCommand::None, -1, false},
        {Qt::Key_3, Ctrl | Pad, false, none, TKeyCommand::None, -1, false},
        {Qt::Key_3, Ctrl, true, none, TKeyCommand::None, -1, false}, // AltGr held
        {Qt::Key_F8, {}, false, none, TKeyCommand::BibleTree, -1, true},
        {Qt::Key_N, Ctrl, false, all, TKeyCommand::NewTopic, -1, true},
        {Qt::Key_N, Ctrl, false, none, TKeyCommand::None, -1, false},
        {Qt::Key_N, Ctrl | Shift, false, all, TKeyCommand::EditTopicTitle, -1, true},
        {Qt::Key_D, Ctrl | Shift, false, all, TKeyCommand::DeleteTopic, -1, true},
        {Qt::Key_D, Ctrl | Alt | Shift, false, all, TKeyCommand::DeleteTopic, -1, true},
        {Qt::Key_S, Ctrl | Shift, false, none, TKeyCommand::UpdateLayout, -1, true},
        {Qt::Key_S, Ctrl, false, none, TKeyCommand::None, -1, false},
    };
    for (const Case& c : cases) {
        const TKeyDecision d = FormKeyDown(c.key, c.modifiers, c.altGr, c.state);
        // Only names the row in a failure message. The keypad flag is taken out of the key
        // combination and written as a word after it.
        const std::string row = QKeySequence(QKeyCombination(c.modifiers & ~Qt::KeypadModifier, Qt::Key(c.key)))
                                    .toString()
                                    .toStdString() +
                                (c.modifiers & Pad ? " (keypad)" : "") + (c.altGr ? " AltGr" : "");
        EXPECT_EQ(d.Command, c.command) << row;
        EXPECT_EQ(d.Slot, c.slot) << row;
        EXPECT_EQ(d.Consumed, c.consumed) << row;
    }
}

// AppShortCut answers with the key to pass on, or 0 for none. Shift+2 can arrive as the @ key and
// must be passed on as the digit 2. Ctrl held along with Alt does not stop the key, but AltGr
// does.
TEST(ShortcutRules, AltWithADigitOrLOrPGoesToTheActiveBibleViewUnlessAltGrIsHeld) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // Both active and view have to be true; the last two rows switch off one at a time.
        bool altGr, active, view;
        int passed;
    };
    const Case cases[] = {
        {Qt::Key_2, Qt::AltModifier, false, true, true, Qt::Key_2},
        {Qt::Key_L, Qt::AltModifier, false, true, true, Qt::Key_L},
        {Qt::Key_P, Qt::AltModifier | Qt::ControlModifier, false, true, true, Qt::Key_P},
        {Qt::Key_At, Qt::AltModifier | Qt::ShiftModifier, false, true, true, Qt::Key_2},
        {Qt::Key_X, Qt::AltModifier, false, true, true, 0},
        {Qt::Key_2, Qt::ControlModifier, false, true, true, 0},
        {Qt::Key_2, Qt::AltModifier, true, true, true, 0},
        {Qt::Key_2, Qt::AltModifier, false, false, true, 0},
        {Qt::Key_2, Qt::AltModifier, false, true, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppShortCut(c.key, c.modifiers, c.altGr, c.active, c.view), c.passed) << c.key;
}

TEST(ShortcutRules, TheNextViewWrapsFromTheLastToTheFirst) {
    // The -1 is taken as index 0, and the step from there gives 1, the same answer as for index 0
    // itself.
    EXPECT_EQ(NextViewIndex(-1, 3), 1) << "none active counts as the first";
    EXPECT_EQ(NextViewIndex(0, 3), 1);
    EXPECT_EQ(NextViewIndex(2, 3), 0);
    EXPECT_EQ(NextViewIndex(0, 1), 0);
    // With no views there is no index to wrap to, so the answer is -1.
    EXPECT_EQ(NextViewIndex(-1, 0), -1);
}

// --- The formatting rules --------------------------------------------------------------------------

TEST(FormattingRules, BookmarksFillOneToNineThenZero) {
    // Starts with all slots at 0, which counts as empty. Slot 0 is empty too, yet the first answer
    // is 1, because slot 0 is filled last.
    FormattingRules::TBookmarkSlots slots{};
    EXPECT_EQ(FormattingRules::FirstEmptySlot(slots), 1);
    for (int slot = 1; slot <= 9; ++slot)
        slots[slot] = 100 + slot;
    EXPECT_EQ(FormattingRules::FirstEmptySlot(slots), 0);
    slots[0] = 5;
    // With slot 0 taken as well, nothing is free. The answer has to be -1, as 0 would name a slot.
    EXPECT_EQ(FormattingRules::FirstEmptySlot(slots), -1);
    // Puts 5 in a second slot, so slots 0 and 4 both hold it. The search for a value starts at 0,
    // unlike the search for an empty slot, which starts at 1.
    slots[4] = 5;
    EXPECT_EQ(FormattingRules::SlotHolding(slots, 5), 0) << "the first slot in the order 0..9";
    EXPECT_EQ(FormattingRules::SlotHolding(slots, 7), -1);
}

TEST(FormattingRules, TheBookToolbarFollowsTheModulesKind) {
    struct Case {
        bool user, plan, bidiUnspecified;
        // The rows fill this by position, so reordering the members of TBookToolbarState would
        // change what each row expects without a compile error.
        FormattingRules::TBookToolbarState state;
    };
    const Case cases[] = {
        {true, false, true, {true, true, true, true, true}},
        {false, false, true, {false, false, true, true, true}},
        {false, true, true, {false, false, false, false, true}},
        {true, false, false, {true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        const auto s = FormattingRules::BookToolbarState(c.user, c.plan, c.bidiUnspecified);
        // Writes the three flags as digits, for example "101" for user, no plan, bidi unspecified.
        const std::string row = std::to_string(c.user) + std::to_string(c.plan) + std::to_string(c.bidiUnspecified);
        EXPECT_EQ(s.EditItemsVisible, c.state.EditItemsVisible) << row;
        EXPECT_EQ(s.HyperlinkEnabled, c.state.HyperlinkEnabled) << row;
        EXPECT_EQ(s.StyleItemsEnabled, c.state.StyleItemsEnabled) << row;
        EXPECT_EQ(s.ColorButtonsEnabled, c.state.ColorButtonsEnabled) << row;
        EXPECT_EQ(s.JustifyVisible, c.state.JustifyVisible) << row;
    }
}

// Numbers are held within 1 to 1638, so 0 and -7 both give 1. Text that is not a number gives no
// value at all, which a caller can tell apart from a size that was clamped.
TEST(FormattingRules, TypedSizesAreClampedOrRefused) {
    EXPECT_EQ(FormattingRules::TypedFontSize(u"12"_s), 12);
    EXPECT_EQ(FormattingRules::TypedFontSize(u"0"_s), 1);
    EXPECT_EQ(FormattingRules::TypedFontSize(u"-7"_s), 1);
    EXPECT_EQ(FormattingRules::TypedFontSize(u"5000"_s), 1638);
    EXPECT_EQ(FormattingRules::TypedFontSize(u"abc"_s), std::nullopt);
    EXPECT_EQ(FormattingRules::TypedFontSize(u""_s), std::nullopt);
}

} // namespace
