#pragma once
// What the verse-list frame holds and decides, apart from its widgets: the
// list in memory (entries, the volumes they are shown in, columns), the
// stored lists' titles with the one selected, whether the list has unsaved
// changes (Save enabled), and every command on them: the list commands
// (load, new, save, rename, clear, duplicate, the save prompt), the changes
// other frames report, adding verses, the entry commands, the wheel.
//
// The frame (bibleview/uFmVerseList.h) shows what the core holds and hands
// it the user's input; the core asks back through IVerseListHost (render,
// scroll an entry into view, read the table's widths). Questions go through
// the program's message box; the title question through AskTitle.

#include "bibleview/BibleViewTypes.h"
#include "foundation/versification/ovConst.h"
#include "store/TVerseLists.h"
#include "store/TVolumes.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;
struct TDraggedVerse;

// The commands of the entry menu (the menu items' tags).
enum TVerseListCommand {
    vlcMoveUp = 1,
    vlcMoveDown = 2,
    vlcMoveToTop = 3,
    vlcMoveToBottom = 4,
    vlcViewInBible = 7,
    vlcDelete = 10,
    vlcPassageEnd = 11,
    vlcCopySelection = 12,
    vlcSortAscending = 21,
    vlcSortDescending = 22,
    vlcCloseView = 29,
    vlcOffsetForward = 30,
    vlcOffsetBackward = 31,
};

class IVerseListHost {
public:
    virtual ~IVerseListHost() = default;
    // Renders the entries (entry i in volumes[entries[i].vol]); keepScroll
    // keeps the reader's scroll position.
    virtual void DisplayList(const TVLRecs& entries, const TVolumes& volumes, bool keepScroll) = 0;
    // Shows the contents page of the stored lists.
    virtual void DisplayContents(const TNamedIds& titles) = 0;
    // Scrolls the entry into view as "dbv.verse.in.view" says (when asked)
    // and makes it the current entry (VerseListCore::SetCurrent).
    virtual void SelectEntry(int index, bool scroll) = 0;
    // The column widths of the rendered table ("|"-joined pixels).
    virtual std::string ColumnWidthsText() = 0;
    // The selector, Save and the list commands are to show the core's state.
    virtual void StateChanged() = 0;
    virtual void Zoom(bool in) = 0;
};

// At most this many entries a list.
inline constexpr int MaxVerseListEntries = 3000;
// The end of a passage set by the wheel or the Bible menu lies at most this
// many verses after its start.
inline constexpr int MaxPassageSpan = 200;

class TVerseListCore {
public:
    // table: the verse-lists table the frame uses for its whole life (may be
    // none: nothing can then be stored). owner: of the message boxes.
    TVerseListCore(IVerseListHost& host, TVerseLists* table, QObject* owner = nullptr);

    // ---- State ----------------------------------------------------------
    const TVLRecs& Entries() const { return FEntries; }
    const TVolumes& VolumeOrder() const { return FVolumeOrder; }
    int Columns() const { return FColumns; }
    const std::string& ColumnWidths() const { return FColumnWidths; }
    // -1 after New and at start, -2 on the contents page.
    int ListId() const { return FListId; }
    // The stored list whose entries are held.
    std::optional<int> ShownList() const { return FShownList; }
    int Current() const { return FCurrent; }
    void SetCurrent(int index) { FCurrent = index; }
    int Hovered() const { return FHovered; }
    void SetHovered(int index) { FHovered = index; }
    // The list has unsaved changes: Save is enabled.
    bool SaveEnabled() const { return FSaveEnabled; }
    void SetSaveEnabled(bool on);
    // Rename, the copy commands and Clear apply (not on the contents page).
    bool ListCommandsEnabled() const { return FListCommandsEnabled; }
    TVerseLists* Table() const { return FTable; }

    // The stored lists' titles, sorted ignoring case, and the one selected
    // (-1 for none).
    const TNamedIds& Titles() const { return FTitles; }
    int Selected() const { return FSelected; }
    std::optional<int> SelectedId() const;
    // Fills the titles from the table the first time they are needed.
    void EnsureTitles();
    // The title equal to the text ignoring case, -1 for none.
    int FindTitle(const QString& title) const;

    const QString& Section() const { return FSection; }
    void SetSection(const QString& section) { FSection = section; }
    const TVolumes& ViewVolumes() const { return FViewVolumes; }
    const TVolumePtr& ListVolume() const { return FListVolume; }
    // The host view's volumes; the list volume is the one named by the
    // section's "dbv.vl.last.vol", else the given one.
    void SetVolumes(const TVolumes& volumes, const TVolumePtr& volume);
    void SetListVolume(const TVolumePtr& volume) { FListVolume = volume; }

    // ---- List commands ----------------------------------------------------
    // -1: a new list, -2: the contents page, else a stored list. A list that
    // cannot be loaded is reported; the frame then stays on what it shows.
    bool LoadList(int id);
    void ShowContents();
    void New();
    // False when nothing was saved (the title question cancelled, or the
    // store failed, which is reported).
    bool Save();
    void Rename();
    void Clear();
    void Duplicate();
    // False when the user cancels (also when a save of a new list is
    // cancelled at its title).
    bool AskToSave();
    // The selector was set to the item (-1: the user typed the text).
    void SelectorChanged(int index, const QString& typed);
    // A change made by another frame.
    void ApplyListChange(TVerseListAction action, int id, const QString& title);
    void SetColumns(int columns);

    // ---- Adding -------------------------------------------------------
    // Appends the range (with Alt held, one entry per verse) in the volume.
    void AddEntry(const TBCVR& range, const TVolumePtr& volume, bool redisplay);
    // Each value: an absolute verse index in bits 0..15, the number of
    // verses that follow in bits 16..31; value i in volumes[i], or the first
    // volume. With Shift held the values are split into single verses.
    void AddVerseIndexes(const std::vector<std::uint32_t>& values, const TVolumes& volumes);
    // Dropped verses (the limit of entries asked about first).
    void Drop(const std::vector<TDraggedVerse>& items);

    // ---- Entry commands -------------------------------------------------
    // The command of the entry menu on the current entry; volume for the
    // commands that name one.
    void EntryCommand(int command, const TVolumePtr& volume = nullptr);
    // The current entry now ends at the verse (the start itself: one verse).
    void SetPassageEnd(int verseIndex);
    void ChangeEntryVolume(const TVolumePtr& volume);
    void ChangeAllVolumes(const TVolumePtr& volume);
    // The wheel over the list (delta > 0 away from the user); true when the
    // list used it.
    bool Wheel(int delta, Qt::KeyboardModifiers modifiers);
    // The current index refers to an entry.
    bool CurrentInList() const { return FCurrent >= 0 && FCurrent < int(FEntries.size()); }

    // ---- Output ---------------------------------------------------------
    // The references of the entries (book abbreviations), UTF-8, joined by
    // "<br>"; empty for an empty list.
    std::string ReferencesHtml() const;
    // One range per entry and its volume, in list order.
    void RangesOfEntries(TBCVRs& ranges, TVolumes& volumes) const;

    // ---- Hooks and events -------------------------------------------------
    // Asks for a title (caption, prompt, editable text); false for Cancel.
    std::function<bool(const QString& caption, const QString& prompt, QString& text)> AskTitle;
    // The modifier keys held now.
    std::function<Qt::KeyboardModifiers()> Modifiers;
    std::function<void(TVerseListAction action, int id, const QString& title)> OnListChanged;
    std::function<void(int verseIndex, const TVolumePtr& volume)> OnShowVerse;
    std::function<void()> OnCloseView;

private:
    int MessageBox(const QString& text, int flags, bool ownedByFrame = true);
    void Display(bool keepScroll = false);
    void Select(int index, bool scroll);
    int VolumeIndex(const TVolumePtr& volume);
    void InsertTitle(const QString& title, int id);
    void SortTitles(std::optional<int> keepSelectedId);
    int IndexOfId(int id) const;
    QString ProposedTitle() const;
    void EmptyList();
    void SwapEntries(int a, int b);

    IVerseListHost& FHost;
    TVerseLists* FTable;
    QObject* FOwner;
    QString FSection;
    TNamedIds FTitles;
    bool FTitlesLoaded = false;
    int FSelected = -1;
    TVLRecs FEntries;
    TVolumes FVolumeOrder;
    int FColumns = 1;
    std::string FColumnWidths;
    int FListId = -1;
    std::optional<int> FShownList;
    int FCurrent = 0;
    int FHovered = 0;
    bool FSaveEnabled = false;
    bool FListCommandsEnabled = true;
    bool FInSelectorChange = false;
    TVolumes FViewVolumes;
    TVolumePtr FListVolume;
};
