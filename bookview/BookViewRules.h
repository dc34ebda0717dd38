#pragma once
// The book view's rules that need no widget: the browser-like history of
// the topics it showed, the zoom steps, when a link gets a topic pop-up and
// the key of an inline text in the pop-up, and what a key pressed in the
// reader does. The view (bookview/uFmBookView.h) carries them out.

#include "store/TModule.h"

#include <QPointer>
#include <QString>
#include <Qt>
#include <optional>
#include <string>
#include <vector>

class QAction;

namespace BookViewRules {

// ---- History ---------------------------------------------------------------------------------

struct THistoryRec {
    TModule* Module = nullptr; // not owned
    int TopicId = 0;
    // The reader's vertical scroll position when the entry was left; -1
    // while not yet recorded.
    int ScrollPos = -1;
    // The tab that was current when the entry was made (gone with the bar).
    QPointer<QAction> TabItem;
};

class TBookHistory {
public:
    // A new entry after the shown one, which takes lastScroll; the entries
    // after the shown one go (a new visit truncates the forward part).
    void Push(THistoryRec entry, int lastScroll);
    bool CanGoBack() const { return Count() >= 2 && FIndex >= 1; }
    bool CanGoForward() const { return Count() >= 2 && FIndex < Count() - 1; }
    // The entry before the shown one, now shown; none at the first. The
    // newest entry, while it has no scroll position, takes currentScroll,
    // so that going forward returns to the same place.
    const THistoryRec* Back(int currentScroll);
    // The entry after the shown one, now shown; none at the last.
    const THistoryRec* Forward();
    // The module goes: its entries go with it; the shown entry stays shown
    // when it is another module's, else the one before it is.
    void Forget(const TModule* module);

    int Count() const { return int(FEntries.size()); }
    // The entry shown; -1 when the list is empty.
    int Index() const { return FIndex; }
    const THistoryRec& Entry(int index) const { return FEntries.at(size_t(index)); }

private:
    std::vector<THistoryRec> FEntries;
    int FIndex = -1;
};

// ---- Zoom and pop-ups ------------------------------------------------------------------------

// The reader's pixels per inch after one step in or out (4 each; 0 counts
// as 96); none at 10 or less going out, at 1000 or more going in.
std::optional<int> ZoomStep(int ppi, bool zoomIn);

// The pop-up mode of a module's links: 0 none, 1 always, 2 with Ctrl held.
// The module's "show.book.popups" overrides the program's setting.
int PopupMode(int programSetting, TModule::TBookPopups module);
// Whether a link to a module topic shows the topic in the pop-up.
bool ShowsTopicPopup(int mode, bool ctrlHeld);
// The pop-up's content key of a link's inline text: its hash and its
// length, so that texts of the same characters in another order differ;
// never the id of a topic.
qint64 InlineTextKey(const QString& text);

// ---- Keys ------------------------------------------------------------------------------------

enum class TKeyCommand {
    None,
    GoBack,
    GoForward,
    WantTabsOff, // Shift alone: the editor's want-tabs option goes off
    ZoomIn,
    ZoomOut,
    PrevSearchMatch,
    NextSearchMatch,
    DeleteTopic,
    SaveNow,
    AutoDetectVerseRefs,
    Bookmark,
    ToggleUserModule,
    Print,
    Find,
    Replace,
    // Backspace in a user module: an auto-detected link before the caret
    // may go; the handler says whether the key is used up.
    AutoLinkBackspace,
};

// What the rules read of the view.
struct TKeyState {
    bool ReaderFocused = true;
    bool ReadOnly = true;
    bool ModuleShown = false;
    bool TopicShown = false;
    bool UserModule = false;
    bool ReadingPlan = false;
    bool ReplaceEnabled = false;
};

struct TKeyResult {
    TKeyCommand Command = TKeyCommand::None;
    // The reader does not see the key.
    bool Consumed = false;
};

// Modifiers count as exact sets of Shift, Ctrl and Alt (the keypad flag
// and Meta are not looked at).
TKeyResult DispatchKey(int key, Qt::KeyboardModifiers modifiers, const TKeyState& state);

// ---- The reader's menu -----------------------------------------------------------------------

// A caption of 64 characters or more: its first 60, then three dots and
// the double quote that closes the quoted word.
QString MenuCaption(const QString& caption);
// The text find and lookup work on: at most 200 characters, line breaks as
// blanks, trimmed.
QString MenuWord(const QString& text);
// A lookup entry: the abbreviation (ampersands doubled) and the topic in
// brackets; past 100 characters its first 99 and "...".
QString LookupEntryCaption(const QString& abbreviation, const QString& topic);
// The verse "Jump to" goes to: the range's first, a verse 0 as 1 and a
// chapter 0 as 1.
TBCV JumpVerse(const TBCVR& range);

// ---- Module tab bar --------------------------------------------------------------------------

// The modules of the module search box for the typed text: first those
// whose abbreviation and the text agree over the shorter of the two, then
// those whose caption with author holds the text, each once; case ignored.
TModules ModuleCandidates(const TModules& modules, const QString& text);

// ---- Pictures --------------------------------------------------------------------------------

// A picture's tag as name=value lines: the value of the name, none when it
// has no line.
std::optional<QString> TagValue(const std::string& tag, const QString& name);
// The tag with the name's line set to the value, or removed for none.
std::string SetTagValue(const std::string& tag, const QString& name, const std::optional<QString>& value);
// "Fit to page": the scale of a picture of the size for the room (width and
// height left in the editor) and the editor's client width; 1 when it fits.
double FitToPageScale(int pictureWidth, int pictureHeight, int roomWidth, int roomHeight, int editorWidth);

} // namespace BookViewRules
