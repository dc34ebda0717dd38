#pragma once
// The main window's keyboard map without widgets: which key, with which
// modifiers and in which state of the window, does what, and whether the key
// is taken from the control that has the focus. The window (and the floating
// views, whose keys reach the same handler) asks FormKeyDown once per key
// press; the application-wide filter asks AppShortCut first.
//
// Modifier sets are exact: "Ctrl+F10" means Ctrl alone, "F3" means no
// modifier. AltGr (the level-3 shift) switches both off.

#include <Qt>

namespace ShortcutRules {

enum class TKeyCommand {
    None,
    FocusFontBox,        // the book formatting toolbar's font box
    FocusFontSizeBox,    // its size box
    DeveloperVerseBox,   // "View/Set current verse index" (the key goes on)
    ShowFocusedName,     // a message with the focused control's name
    Search,              // actSearch
    FocusBibleViewRef,   // the active Bible view's reference box
    BookSearch,          // actBookSearch
    FocusBookViewRef,    // the active book view's reference box
    NextSearchView,      // activate the next Bible search view, focus its query
    CloseSearchView,     // close the active Bible search view's panel
    NextBookSearchView,
    CloseBookSearchView,
    NextBibleView,
    CloseBibleView,
    NextBookView,
    CloseBookView,
    FocusVerseRef,       // the main reference box txtVRef
    GoToBookmark,        // slot in TKeyDecision::Slot
    SetBookmark,         // slot in TKeyDecision::Slot
    BibleTree,           // actViewBibleTree
    NewTopic,            // the active book view's actNewTopic
    EditTopicTitle,
    DeleteTopic,         // the active book view's cmdDelete
    UpdateLayout,        // save over the last used user layout after asking
};

// What the window has when the key comes.
struct TKeyState {
    bool FontBoxVisible = false;     // the book formatting toolbar and its font box shown
    bool FontSizeBoxVisible = false; // ... and its size box
    bool FocusInEditor = false;      // the focused control is a rich-text editor
    bool ActiveBibleView = false;
    bool ActiveBookView = false;
    int BibleViews = 0;
    int BookViews = 0;
    int SearchViews = 0;
    int BookSearchViews = 0;
};

struct TKeyDecision {
    TKeyCommand Command = TKeyCommand::None;
    int Slot = -1;          // the bookmark slot of the bookmark commands
    bool Consumed = false;  // the focused control never sees the key
};

// The key (a Qt::Key) with the modifiers held (the keypad flag tells the
// number pad's keys from the others). Shift with a digit key may come as
// the character the US layout puts on that key ('!' for 1): it counts as
// the digit.
TKeyDecision FormKeyDown(int key, Qt::KeyboardModifiers modifiers, bool altGr, const TKeyState& state);

// The application-wide filter: while the main window is active, AltGr is
// not held and there is an active Bible view, Alt with a digit, L or P goes
// to that view as the key with Alt alone. Answers the key to pass on, or 0.
int AppShortCut(int key, Qt::KeyboardModifiers modifiers, bool altGr, bool mainWindowActive, bool activeBibleView);

// The key as FormKeyDown reads it: a shifted US digit character becomes its
// digit.
int NormalizedKey(int key, Qt::KeyboardModifiers modifiers);

// The next view's position among count views in creation order after the
// active one's (none active, -1: after the first), wrapping.
int NextViewIndex(int activeIndex, int count);

} // namespace ShortcutRules
