#pragma once
// What a key pressed in a Bible view's reader does, as rules over Qt keys
// without widgets: the key, its modifiers and what the view shows go in; the
// commands to carry out come back, and whether the key is used up (the
// reader does not see it then). The view carries the commands out
// (bibleview/uFmBibleViewKeys.cpp).
//
// The modifiers of the key event decide most rules ("exactly Alt" is Alt
// alone; Shift, Ctrl and Alt count, nothing else). Up and Down ask whether a
// Ctrl key is down at that moment, typed numbers whether a Shift key is: both
// ask QueryModifierKeys. Typed digits make one number while each follows the
// last within 700 ms (GetTickCount).

#include "bibleview/BibleViewTypes.h"

#include <Qt>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace BibleViewKeys {

enum class TKeyCommand {
    ContextMenu,    // at the current verse
    NextVerse,
    PrevVerse,
    HistoryBack,
    HistoryNext,
    NextBook,
    PrevBook,
    NextChapter,
    PrevChapter,
    PageDown,       // one screen down, or the next chapter at the end
    Tab,            // Number: 1.. over the volume tabs, then Compare, then List
    CompareTab,
    ListTab,
    AddToList,      // the selection or the current verse
    CopyVerse,      // the current verse, as a keyboard copy
    Options,        // "actOptions"
    Print,          // "actBiblePrintText"
    ViewerIcons,    // "actShowHideViewerIcons"
    ToggleMorphInsteadPopup,
    ToggleStrongsInsteadPopup,
    ArrangeHorizontal,
    ArrangeVertical,
    ZoomIn,
    ZoomOut,
    Action,         // Action: the name of the view's action with the letter
    ToggleLetter,   // Letter: on or off in "dbv.switchable.keys"
    UserFormatting, // the "Bible highlighting" switch
    GoToVerse,      // Number: the verse of the chapter
    GoToChapter,    // Number: the chapter of the book
};

struct TKeyStep {
    TKeyCommand Command;
    int Number = 0;
    char Letter = 0;
    const char* Action = nullptr;
};

struct TKeyResult {
    std::vector<TKeyStep> Steps;
    bool Consumed = false;
};

// What the rules read of the view.
struct TKeyView {
    TViewType ViewType = TViewType::vtSingle;
    int VerseIndex = 0; // the current verse, absolute
    bool HasCurrentVolume = false;
    bool HasSelection = false;
};

// The letters that run an action of the view with no modifier held, and the
// action's name.
struct TLetterAction {
    char Letter;
    const char* Action;
};
const std::vector<TLetterAction>& LetterActions();

// The key a key event stands for: on the desktop's keyboards (X11 and
// Wayland scan codes) a key of the main row of digits is that digit with
// Shift held too, whichever character the layout gives it.
int KeyOfEvent(int key, std::uint32_t nativeScanCode, bool desktopScanCodes);

// The letter a key toggles in "dbv.switchable.keys": A-Z as lower case, the
// digits of the main row and Space; 0 for every other key (the numeric pad,
// function and moving keys included).
char ToggleLetterOfKey(int key, Qt::KeyboardModifiers modifiers);
// The switchable keys with the letter taken out when there, else added.
std::string ToggleSwitchableKey(const std::string& keys, char letter);

class TKeyDispatcher {
public:
    TKeyDispatcher();

    TKeyResult Dispatch(int key, Qt::KeyboardModifiers modifiers, const TKeyView& view);

    // Replaceable (tests): the milliseconds clock and the modifier keys held
    // down now.
    std::function<std::uint32_t()> GetTickCount;
    std::function<Qt::KeyboardModifiers()> QueryModifierKeys;

private:
    void TypedDigit(int digit, const TKeyView& view, TKeyResult& result);

    enum class TLastDigit { None, Verse, Chapter };
    std::uint32_t FLastDigitTime = 0;
    TLastDigit FLastDigit = TLastDigit::None;
};

} // namespace BibleViewKeys
