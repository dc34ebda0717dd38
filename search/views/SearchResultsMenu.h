#pragma once
// The right-click menu of the Bible search view's results tree as data:
// what was clicked (a Bible, book or hit row, or nothing) and what is
// selected become the list of entries the menu shows, built anew on every
// click. Building it needs no widget; the view turns the entries into a
// QMenu and acts on their commands. Also the verses the commands hand on:
// the values added to a verse list and the verses copied.

#include "search/BibleSearch.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace SearchResultsMenu {

// The items' tags: the selection commands carry 1 (copy) and 2 (add to a
// list), Clear 2727.
constexpr int TagCopySelected = 1;
constexpr int TagAddSelected = 2;
constexpr int TagClear = 2727;
// The hints that tell the single-row copy and add-to-list items apart.
inline const QString HintCopyThis = QStringLiteral("COPY-THIS");
inline const QString HintPasteToList = QStringLiteral("PASTE-TO-LIST");

enum class TCommand {
    None, // a separator or the hint label
    View,
    Compare,
    SelectAll,
    CopyThis,
    CopySelected,
    AddThis,
    AddSelected,
    EditorThis,     // a submenu of the editors
    EditorSelected, // a submenu of the editors
    Clear,
    Close,
};

enum class TEntryKind { Command, Separator, Label, Submenu };

struct TEntry {
    TEntryKind Kind = TEntryKind::Command;
    TCommand Command = TCommand::None;
    QString Caption;
    // The shortcut text shown beside the caption (the keys are the tree's).
    QString Shortcut;
    QString Hint;
    int Tag = 0;
    // Of the search images; -1 for none.
    int Image = -1;
    bool Bold = false;
    bool Enabled = true;
};

// The rows as the menu counts them (TSearchResultsModel::TRowKind).
enum TRowKind { rowNone = -1, rowBible = 0, rowBook = 1, rowHit = 2 };

struct TClick {
    // The row under the pointer.
    TRowKind Row = rowNone;
    // A hit row: the reference of its first verse with the full book name.
    QString Reference;
    // A book row: its name and hit count.
    QString BookName;
    int BookHits = 0;
    // The selection: the kind of its first row, the rows selected, and, for
    // book rows, their hits.
    TRowKind FirstSelected = rowNone;
    int SelectedRows = 0;
    int SelectedBookHits = 0;
    // The current choice gives more than one Bible, described so.
    bool SeveralBibles = false;
    QString BiblesDescription;
    // At least one editable book view is open.
    bool EditorsOpen = false;
};

// The entries in menu order: with a row the view and compare items (hit
// rows), select all, the copy, add-to-list and editor items for the row and
// for the selection, Clear; always last "Close this view".
std::vector<TEntry> Build(const TClick& click);

// The value a hit adds to a verse list: its first verse in bits 0..15, its
// span above them.
std::uint32_t ListValue(const TBSearchRec& hit);
// The verses a copy of a hit takes: all of its range when allVerses and it
// spans verses, else the first.
std::vector<int> CopiedVerses(const TBSearchRec& hit, bool allVerses);
// A list value or a verse as a range: a value above 65535 from its low 16
// bits to low + high 16 bits, any other one verse.
TBCVR ValueToRange(std::uint32_t value);

} // namespace SearchResultsMenu
