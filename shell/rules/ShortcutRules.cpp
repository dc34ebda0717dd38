/*
 * Turns a key press and a snapshot of the window's state into a decision by table look-up, keeping
 * nothing between calls. FormKeyDown normalizes the key, reduces the modifiers to Shift, Ctrl and
 * Alt and walks Rows until one matches; the bookmark digits are worked out inside that loop
 * instead of having rows. AppShortCut is a separate filter that shares NormalizedKey with it.
 * NextViewIndex is plain wrap-around arithmetic for stepping through views.
 */
#include "shell/rules/ShortcutRules.h"

namespace ShortcutRules {

namespace {

// Modifiers outside this mask, such as Meta, are dropped before the comparison and so do not stop
// a row from matching. The keypad flag is dropped too and tested on its own.
constexpr Qt::KeyboardModifiers Mods = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers None{};
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers CtrlAlt = Qt::ControlModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers CtrlAltShift = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

// One row of the map: the key, the exact modifier set, whether the number
// pad's key is meant, what must hold, the command and whether the key is
// taken.
struct TRow {
    // Compared after NormalizedKey, so a row with Shift and a digit has to name the digit, not the
    // character above it.
    int Key;
    // Compared for equality with the masked modifiers: a bit outside Mods would make the row
    // unreachable.
    Qt::KeyboardModifiers Modifiers;
    bool Keypad;
    // A row whose condition fails does not end the search; the rows after it are still tried.
    bool (*Condition)(const TKeyState&);
    TKeyCommand Command;
    bool Consumed;
};

bool Always(const TKeyState&) { return true; }
bool FontBox(const TKeyState& s) { return s.FontBoxVisible; }
bool SizeBox(const TKeyState& s) { return s.FontSizeBoxVisible; }
bool InEditor(const TKeyState& s) { return s.FocusInEditor; }
bool BibleActive(const TKeyState& s) { return s.ActiveBibleView; }
bool BookActive(const TKeyState& s) { return s.ActiveBookView; }
// It is enough that one such view exists; unlike BibleActive and BookActive, this does not ask for
// an active one.
bool AnySearch(const TKeyState& s) { return s.SearchViews > 0; }
bool AnyBookSearch(const TKeyState& s) { return s.BookSearchViews > 0; }
bool AnyBible(const TKeyState& s) { return s.BibleViews > 0; }
bool AnyBook(const TKeyState& s) { return s.BookViews > 0; }

// In the order the tests run: the first row that matches decides.
const TRow Rows[] = {
    {Qt::Key_F, CtrlShift, false, FontBox, TKeyCommand::FocusFontBox, true},
    {Qt::Key_P, CtrlShift, false, SizeBox, TKeyCommand::FocusFontSizeBox, true},
    {Qt::Key_Insert, CtrlAlt, false, InEditor, TKeyCommand::DeveloperVerseBox, false},
    {Qt::Key_Insert, CtrlAltShift, false, InEditor, TKeyCommand::DeveloperVerseBox, false},
    {Qt::Key_8, CtrlAlt, true, Always, TKeyCommand::ShowFocusedName, true},
    {Qt::Key_F3, None, false, Always, TKeyCommand::Search, true},
    {Qt::Key_F3, Qt::ShiftModifier, false, BibleActive, TKeyCommand::FocusBibleViewRef, true},
    {Qt::Key_F2, None, false, Always, TKeyCommand::BookSearch, true},
    {Qt::Key_F2, Qt::ShiftModifier, false, BookActive, TKeyCommand::FocusBookViewRef, true},
    {Qt::Key_F10, Ctrl, false, AnySearch, TKeyCommand::NextSearchView, true},
    {Qt::Key_F10, CtrlShift, false, AnySearch, TKeyCommand::CloseSearchView, true},
    {Qt::Key_F9, Ctrl, false, AnyBookSearch, TKeyCommand::NextBookSearchView, true},
    {Qt::Key_F9, CtrlShift, false, AnyBookSearch, TKeyCommand::CloseBookSearchView, true},
    {Qt::Key_F11, Ctrl, false, AnyBible, TKeyCommand::NextBibleView, true},
    {Qt::Key_F11, CtrlShift, false, AnyBible, TKeyCommand::CloseBibleView, true},
    {Qt::Key_F12, Ctrl, false, AnyBook, TKeyCommand::NextBookView, true},
    {Qt::Key_F12, CtrlShift, false, AnyBook, TKeyCommand::CloseBookView, true},
    {Qt::Key_F4, None, false, Always, TKeyCommand::FocusVerseRef, true},
    // Ctrl+digit and Ctrl+Shift+digit: below.
    {Qt::Key_F8, None, false, Always, TKeyCommand::BibleTree, true},
    {Qt::Key_N, Ctrl, false, BookActive, TKeyCommand::NewTopic, true},
    {Qt::Key_N, CtrlShift, false, BookActive, TKeyCommand::EditTopicTitle, true},
    {Qt::Key_D, CtrlShift, false, BookActive, TKeyCommand::DeleteTopic, true},
    {Qt::Key_D, CtrlAltShift, false, BookActive, TKeyCommand::DeleteTopic, true},
    {Qt::Key_S, CtrlShift, false, Always, TKeyCommand::UpdateLayout, true},
};

} // namespace

// Without Shift the key comes back unchanged, because some layouts have these characters on
// unshifted keys.
int NormalizedKey(int key, Qt::KeyboardModifiers modifiers) {
    if (!modifiers.testFlag(Qt::ShiftModifier))
        return key;
    // The shifted digits of the US layout, 0 to 9.
    static const int Shifted[] = {Qt::Key_ParenRight, Qt::Key_Exclam,     Qt::Key_At,         Qt::Key_NumberSign,
                                  Qt::Key_Dollar,     Qt::Key_Percent,    Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                  Qt::Key_Asterisk,   Qt::Key_ParenLeft};
    // The position in the table is the digit: '(' stands at index 9 and becomes Key_0 + 9, which
    // is Key_9.
    for (int digit = 0; digit < 10; ++digit)
        if (key == Shifted[digit])
            return Qt::Key_0 + digit;
    return key;
}

TKeyDecision FormKeyDown(int key, Qt::KeyboardModifiers modifiers, bool altGr, const TKeyState& state) {
    // Windows reports AltGr as Ctrl+Alt, so typing a character with it could otherwise match the
    // CtrlAlt rows.
    if (altGr)
        return {};
    // This has to come before the loop, since the bookmark test there knows digits alone.
    key = NormalizedKey(key, modifiers);
    const Qt::KeyboardModifiers held = modifiers & Mods;
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const auto rowMatches = [&](const TRow& row) {
        return row.Key == key && row.Modifiers == held && row.Keypad == keypad && row.Condition(state);
    };
    // The F8 row doubles as the place where bookmark keys are tested, so removing it would disable
    // them and moving it would change their order. Ctrl+Shift+'#' becomes Key_3, matches no
    // earlier row and ends here as SetBookmark with slot 3.
    for (const TRow& row : Rows) {
        // The bookmark keys come after F4, before F8.
        if (row.Key == Qt::Key_F8 && key >= Qt::Key_0 && key <= Qt::Key_9 && !keypad) {
            if (held == Ctrl)
                return {TKeyCommand::GoToBookmark, key - Qt::Key_0, true};
            if (held == CtrlShift)
                return {TKeyCommand::SetBookmark, key - Qt::Key_0, true};
        }
        if (rowMatches(row))
            return {row.Command, -1, row.Consumed};
    }
    return {};
}

// Needs Alt but does not look at Ctrl or Shift: Alt+Shift+'%' answers Key_5. The answer 0 cannot
// be mistaken for the digit 0, whose Qt::Key_0 is not zero.
int AppShortCut(int key, Qt::KeyboardModifiers modifiers, bool altGr, bool mainWindowActive, bool activeBibleView) {
    if (!mainWindowActive || altGr || !activeBibleView || !modifiers.testFlag(Qt::AltModifier))
        return 0;
    key = NormalizedKey(key, modifiers);
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_L || key == Qt::Key_P)
        return key;
    return 0;
}

// An index out of range counts as 0, so -1 of 3 views gives 1, while 2 of 3 wraps to 0 and a
// single view gives itself. The count is tested first because the remainder by zero is undefined.
int NextViewIndex(int activeIndex, int count) {
    if (count <= 0)
        return -1;
    if (activeIndex < 0 || activeIndex >= count)
        activeIndex = 0;
    return (activeIndex + 1) % count;
}

} // namespace ShortcutRules
