#pragma once
// The rules behind the main window's hints, status bar and preference
// switches, kept apart from the widgets so that they can be checked as
// tables: the hint line of the status bar, when a hint shows at all, the
// language's chapter-verse separator and digits, which clipboard hot keys
// the settings ask for, what a click on the current-verse label copies and
// which range the copy-verses dialog opens with.

#include "foundation/versification/ovConst.h"

#include <QString>

namespace StatusHints {

// Hints longer than this are cut and end in "...".
constexpr int MaxHintLength = 150;

// The hint on one line (CR and LF become blanks), cut to its first 150
// characters followed by "..." when longer.
QString HintLine(const QString& hint);

// Whether a tool tip shows: always while hints are on; while they are off,
// only the one of the "New Titles..." item, whose hint lists the new titles.
bool ShowHint(bool hintsOn, bool newTitlesItem);

// The chapter-verse separator of the language: its message, or ":" when the
// message is missing (the lookup answers "..." then).
QString ChapterVerseSeparatorOf(const QString& message);

// The clipboard hot keys the [clipview] settings ask for: the paste key
// while "hotkey" is on and the monitor is not disabled, the parse key while
// "hotkey.parse" is on.
struct TClipboardHotKeys {
    bool Paste = false;
    bool Parse = false;
    bool operator==(const TClipboardHotKeys&) const = default;
};
TClipboardHotKeys ClipboardHotKeys(bool hotkey, bool disable, bool hotkeyParse);

// What a click on the current-verse label copies: the whole text, or with
// Ctrl held the part before the first "-" (the first reference of a range).
QString CurrentVerseCopyText(const QString& label, bool ctrlHeld);

// The range the copy-verses dialog opens with: the view's selected range,
// or the current verse (absolute index) when the selection has no first
// reference.
TBCVR CopyVersesRange(const TBCVR& selected, int currentVerseIndex);

} // namespace StatusHints
