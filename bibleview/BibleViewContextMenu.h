#pragma once
// The Bible view's right-click menu as data: what was clicked (the word,
// the item's tag with its Strong's, morphology and lemma flags, a cross
// reference, a reference in the text, the selection) becomes the context the
// verse commands act on and the list of entries the menu shows. Building it
// needs no widget; the view turns the entries into a QMenu and fills the
// look-up submenus when they open.

#include "bibleview/BibleViewTypes.h"

#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QImage;
class TModule;

namespace BibleViewMenu {

// Command numbers the items carry; the verse commands act on them.
enum TCommand {
    cmdFind = 1,
    cmdCopyVerse = 4,
    cmdCopyChapter = 5,
    cmdCloseView = 10,
    cmdOptions = 11,
    cmdFindMorph = 20,
    cmdFindLemma = 21,
    cmdFindStrong = 31, // .. 36, one per Strong's flag
    cmdAddToList = 54,
    cmdCopyVerses = 61,
    cmdCopySelection = 100,
    cmdSelectAll = 101,
    cmdAddXref = 130,
};

// The look-up submenus, numbered by the term they look up.
enum TLookupTag { ltWord = 1, ltStrong = 2, ltStrong2 = 3, ltStrongMore = 4, ltMorph = 5, ltLemma = 6 };

// What the view knows of the click.
struct TMenuClick {
    TViewType ViewType = TViewType::vtSingle;
    // The view shows verses of its volume (single) or of a parallel volume.
    bool VersesShown = true;
    int ChapterIndex = 1;
    // The verse number under the click (0: none, e.g. above the first verse)
    // and the context verse of the previous menu (absolute).
    int ClickedVerse = 0;
    int PreviousContextVerse = 0;
    // The item under the click (not strict).
    bool HasItem = false;
    std::string ItemTag;
    QString ItemText;
    // The selection, or else the word at the click point.
    QString SelectionOrWord;
    bool PartHasSelection = false;
    TBCVR SelectedRange;
    // The volume of the clicked column (parallel view), the volume the view
    // shows (single view) and the view's default volume.
    TVolumePtr VolumeUnderMouse;
    TVolumePtr CurrentVolume;
    TVolumePtr DefaultVolume;
    // The main window's answer to where a search runs (none: the view's).
    TVolumePtr SearchVolume;
    QString SearchDescription;
    // The view's own "font.name".
    QString ViewFontName;
    // The captions of the open Bible views; ThisView is this one's place.
    std::vector<QString> BibleViews;
    int ThisView = 0;
    // Whether a user cross-reference set laid over the text holds the pair.
    std::function<bool(const TBCVR& pair)> UserXrefHeld;
    bool ViewerIconsShown = true;
};

// What the commands read later.
struct TMenuContext {
    int ContextVerse = 0;
    TVolumePtr MenuVolume;
    TVolumePtr SearchVolume;
    QString SearchDescription;
    // The search word in full ("m/" + code when it is the morphology code).
    QString SearchWord;
    // Tags 31..36: the Strong's numbers; 20 "m/" + code; 21 the lemma search.
    std::array<QString, 6> StrongTerms;
    QString MorphTerm;
    QString LemmaTerm;
    // Look-up tags 1..6 (index 0 unused).
    std::array<QString, 7> LookupTerms;
    TBCVR SelectedRange;
    std::string XrefText;
    // The reference the click names: the other end of a cross reference, or
    // a reference read from the item's text; First 0 for none.
    TBCVR ClickedRange;
};

enum class TEntryKind {
    Command,
    Separator,
    Submenu,
    Label,
    CopyUntilPalette,
    ParallelActions,
    Options,
    ViewerIcons
};

// What an entry does besides its command number.
enum class TEntryRole {
    Command,        // the verse command of Tag
    DeleteXref,     // delete the cross reference under the click
    Lookup,         // a submenu filled with dictionary topics of Term
    AddToView,      // add the selection (or context verse) to view ViewIndex's list
    AddRangeToView, // add the clicked reference to view ViewIndex's list
    PasteToEditor,  // a submenu of editors for Range
    ShowInView,     // view ViewIndex shows Verse
    Close,          // close the view
    None,
};

struct TMenuEntry {
    TEntryKind Kind = TEntryKind::Command;
    TEntryRole Role = TEntryRole::Command;
    QString Name; // an object name tests and tools find it by
    QString Caption;
    int Tag = 0;
    int Image = -1;
    QString FontName; // empty: the default font
    int FontPercent = 100;
    bool Visible = true;
    bool Enabled = true;
    bool Bold = false;
    QString Shortcut;
    QString Term; // a look-up's term
    bool Approximate = true;
    int ViewIndex = -1;
    int Verse = 0;
    TBCVR Range;
    TVolumePtr Volume;              // a copy item's volume
    std::vector<int> PaletteVerses; // absolute indexes of the palette cells
    std::vector<TMenuEntry> Children;
};

struct TContextMenuModel {
    // No menu at all (the view shows no verses of its volumes).
    bool Show = false;
    TMenuContext Context;
    std::vector<TMenuEntry> Entries;
};

TContextMenuModel BuildContextMenu(const TMenuClick& click);

// An entry found by name, depth first; none when absent.
const TMenuEntry* FindEntry(const std::vector<TMenuEntry>& entries, const QString& name);

// The 16 x 16 picture an entry's Image names (Find, adding, deleting a
// cross reference, Copy verses, Close), drawn at first use; a null image for
// any other number.
QImage EntryImage(int image);

// One topic a look-up found.
struct TLookupHit {
    TModule* Module = nullptr;
    int TopicId = 0;
    QString Caption;
};
// Every dictionary of the modules that knows the term (approximate: also by
// shortened forms), captioned by the module's caption with "&" doubled and
// the topic's caption, cut to 99 characters and "..." beyond 100.
std::vector<TLookupHit> LookupTopics(const QString& term, bool approximate,
                                     const std::vector<TModule*>& modules);

} // namespace BibleViewMenu
