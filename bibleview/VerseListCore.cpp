/*
 * Keeps a verse list in memory and carries out the commands on it: loading, saving, adding, moving
 * and changing entries. A command changes the entries, hands the whole list to the host to display
 * and marks it as unsaved; New, Duplicate and the choice of another title first go through
 * AskToSave. An entry names its Bible by an index into the volume order, so the two have to be
 * changed together. The selected title and the shown list are kept apart, because the selector can
 * already name another list while the old entries are still held. Titles are read from the table
 * on first need, and the selection, being an index, is found again by id after they are sorted.
 */
#include "bibleview/VerseListCore.h"

#include "bibleview/BibleViewSettings.h"
#include "bibleview/TDraggedVerses.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/BookNames.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QGuiApplication>
#include <algorithm>

namespace {

// Ignores case, as FindTitle does.
bool TitleLess(const TNamedId& a, const TNamedId& b) {
    return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
}

// Clears a flag when the scope ends, also by an exception.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    // Sets false, not the former value, so two scopes must not be nested on one flag.
    // SelectorChanged keeps to this by returning early when the flag is set.
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
};

} // namespace

TVerseListCore::TVerseListCore(IVerseListHost& host, TVerseLists* table, QObject* owner)
    : FHost(host), FTable(table), FOwner(owner) {
    // A callable, so the keys are read at the moment verses are added and not when this object is
    // made.
    Modifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
}

// ---------------------------------------------------------------------------
// State

void TVerseListCore::SetSaveEnabled(bool on) {
    if (FSaveEnabled == on)
        return;
    FSaveEnabled = on;
    FHost.StateChanged();
}

// Empty when nothing is selected or the index is out of range. Code that reads FTitles at
// FSelected relies on a value from here as its proof that the index is valid.
std::optional<int> TVerseListCore::SelectedId() const {
    if (FSelected < 0 || FSelected >= int(FTitles.size()))
        return std::nullopt;
    return FTitles[size_t(FSelected)].Id;
}

void TVerseListCore::EnsureTitles() {
    if (FTitlesLoaded)
        return;
    FTitlesLoaded = true;
    // Taken before the titles are replaced, because the index means nothing in the new list.
    const std::optional<int> selected = SelectedId();
    TNamedIds stored;
    if (FTable)
        FTable->GetListTitles(stored);
    FTitles = std::move(stored);
    SortTitles(selected);
}

// The index of the first title equal but for case, or -1. Save and Rename use it to refuse a title
// that is already taken.
int TVerseListCore::FindTitle(const QString& title) const {
    for (size_t i = 0; i < FTitles.size(); ++i)
        if (QString::compare(FTitles[i].Name, title, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TVerseListCore::IndexOfId(int id) const {
    for (size_t i = 0; i < FTitles.size(); ++i)
        if (FTitles[i].Id == id)
            return int(i);
    return -1;
}

// Sorting moves the titles under FSelected, so the selection is looked up again by id. Without an
// id, or with one that is not among the titles, nothing is selected afterwards.
void TVerseListCore::SortTitles(std::optional<int> keepSelectedId) {
    std::stable_sort(FTitles.begin(), FTitles.end(), TitleLess);
    FSelected = keepSelectedId ? IndexOfId(*keepSelectedId) : -1;
    FHost.StateChanged();
}

void TVerseListCore::InsertTitle(const QString& title, int id) {
    // Read before the insertion and sort, so that the selection stays on its list and does not
    // pass to the new one.
    const std::optional<int> selected = SelectedId();
    FTitles.push_back({title, id});
    SortTitles(selected);
}

void TVerseListCore::SetVolumes(const TVolumes& volumes, const TVolumePtr& volume) {
    FViewVolumes = volumes;
    FListVolume = volume;
    // The Bible stored in the settings wins over the one passed in, which serves as the default
    // and stays when the manager does not find the name. The list volume is the fallback for
    // entries that come without a Bible of their own.
    const QString name = Config::Read(BibleViewSettings::kViewListLastVolume.For(BibleViewSettings::ViewSectionOrGeneral(FSection)),
                                      volume ? volume->Name() : QString());
    if (TVolumeManager* manager = VolumeManager())
        if (TVolumePtr named = manager->FindByName(name))
            FListVolume = named;
}

int TVerseListCore::MessageBox(const QString& text, int flags, bool ownedByFrame) {
    return AppMessageBox(text, flags, ownedByFrame ? FOwner : nullptr);
}

void TVerseListCore::Display(bool keepScroll) {
    // Without entries no stored list counts as shown. A caller that displays a list which may be
    // empty has to set FShownList after this call, as LoadList does.
    if (FEntries.empty())
        FShownList.reset();
    FHost.DisplayList(FEntries, FVolumeOrder, keepScroll);
}

void TVerseListCore::Select(int index, bool scroll) {
    FCurrent = index;
    FHost.SelectEntry(index, scroll);
}

// Both go together, since the entries' indexes refer to the order. Nothing is redrawn until
// Display is called.
void TVerseListCore::EmptyList() {
    FEntries.clear();
    FVolumeOrder.clear();
}

// ---------------------------------------------------------------------------
// List commands

bool TVerseListCore::LoadList(int id) {
    // The id -1 stands for a list that is not stored and -2 for the contents page. Both return
    // before the table is asked.
    EnsureTitles();
    if (id == -1) {
        FListId = -1;
        FHost.DisplayList({}, {}, false);
        return true;
    }
    if (id == -2) {
        ShowContents();
        return true;
    }
    // The table fills these locals and the members change only after it has returned, so a failure
    // half way cannot mix two lists. A missing table takes the same path through the exception
    // below.
    int columns = 1;
    std::string widths;
    QString volumeOrder;
    TVLRecs entries;
    try {
        if (!FTable)
            throw Exception("Could not locate vlid " + std::to_string(id));
        FTable->LoadList(id, columns, widths, volumeOrder, entries);
    } catch (const std::exception& e) {
        // The frame stays on the list it holds: its entries, its document
        // and its selector item.
        FSelected = FShownList ? IndexOfId(*FShownList) : -1;
        FHost.StateChanged();
        MessageBox(FormatMessage(GetMessageText("rc_msg_vl_load_failed"), {QString::fromUtf8(e.what())}),
                   MB_OK | MB_ICONERROR);
        return false;
    }
    FSelected = IndexOfId(id);
    TVolumes order;
    if (TVolumeManager* manager = VolumeManager())
        manager->ParseVolumeList(volumeOrder, u'|', order, FListVolume);
    // Entries whose Bible the stored order does not name are shown in the
    // list volume.
    for (TVLRec& entry : entries)
        if (entry.vol < 0 || size_t(entry.vol) >= order.size() || !order[size_t(entry.vol)]) {
            // With one Bible in the order and an entry that says 3, the list volume is not found,
            // so the entry gets 1 and the volume is appended at 1. The next such entry finds it
            // there. The index has to be worked out before push_back, which may invalidate the
            // iterator.
            const auto at = std::find(order.begin(), order.end(), FListVolume);
            entry.vol = int(at - order.begin());
            if (at == order.end())
                order.push_back(FListVolume);
        }
    // A stored 0 becomes 1 and a stored 14 becomes 10.
    FColumns = std::clamp(columns, 1, 10);
    FColumnWidths = widths;
    FEntries = std::move(entries);
    FVolumeOrder = std::move(order);
    if (!FListVolume && !FEntries.empty())
        EmptyList(); // nothing to show them in
    Display();
    FListCommandsEnabled = true;
    // Set after Display, which would reset it for a list without entries.
    FShownList = id;
    FHost.StateChanged();
    return true;
}

// The host gets the titles in place of entries. No single list is on view then, so the selection
// is dropped and the list commands are off.
void TVerseListCore::ShowContents() {
    EnsureTitles();
    FListId = -2;
    FSelected = -1;
    FListCommandsEnabled = false;
    FHost.StateChanged();
    FHost.DisplayContents(FTitles);
}

void TVerseListCore::New() {
    // The user may cancel here, so nothing is changed before this call.
    if (!AskToSave())
        return;
    EmptyList();
    FSelected = -1;
    Display();
    // Set directly and not through SetSaveEnabled, so that the host hears of the whole change at
    // once, at the end.
    FSaveEnabled = false;
    FListId = -1;
    FShownList.reset();
    FHost.StateChanged();
}

// Tries numbers from 1 upwards and takes the first free one: with 1 and 3 in use it proposes 2.
QString TVerseListCore::ProposedTitle() const {
    const QString prefix = GetMessageText("rc_vl_default_prefix");
    for (int n = 1;; ++n) {
        const QString title = prefix + u' ' + QString::number(n);
        if (FindTitle(title) < 0)
            return title;
    }
}

// A selected title is saved under its own id; without one the user is asked for a title and the id
// stays -1, which marks a new list to the end of the method. The result is true only when the
// table has stored the list, and AskToSave passes it on to decide whether its caller may go on.
bool TVerseListCore::Save() {
    EnsureTitles();
    int id = -1;
    QString title;
    if (const std::optional<int> selected = SelectedId()) {
        id = *selected;
        title = FTitles[size_t(FSelected)].Name;
    } else {
        title = ProposedTitle();
        for (;;) {
            // The typed title stays in the variable, so after a clash the user is asked again with
            // it.
            if (!AskTitle || !AskTitle(GetMessageText("rc_msg_vl_save_title"), GetMessageText("rc_msg_vl_save_body"), title))
                return false;
            if (FindTitle(title) < 0)
                break;
            MessageBox(FormatMessage(GetMessageText("rc_msg_vl_save_title_exists"), {title}), MB_OK, false);
        }
    }
    if (!FTable)
        return false;
    // The names are written in the order the entries' indexes refer to. A missing volume leaves an
    // empty name and is not skipped, since that would shift the indexes after it.
    QStringList names;
    for (const TVolumePtr& volume : FVolumeOrder)
        names.append(volume ? volume->Name() : QString());
    const std::string widths = FColumns > 1 ? FHost.ColumnWidthsText() : std::string();
    int saved = -1;
    try {
        saved = FTable->SaveList(id, title, uint16_t(FColumns), widths, names.join(u'|'), FEntries);
    } catch (const std::exception& e) {
        MessageBox(FormatMessage(GetMessageText("rc_msg_vl_save_failed"), {QString::fromUtf8(e.what())}),
                   MB_OK | MB_ICONERROR);
        return false;
    }
    // Only a new list needs a title and a selection; an existing one has both already.
    if (id == -1) {
        FTitles.push_back({title, saved});
        SortTitles(saved);
        FShownList = saved;
        FListCommandsEnabled = true;
    }
    // Reached only after the table has stored the list. On every failure above the edits still
    // count as unsaved.
    FSaveEnabled = false;
    FHost.StateChanged();
    if (OnListChanged)
        OnListChanged(id == -1 ? TVerseListAction::vlsAdded : TVerseListAction::vlsUpdated, saved, title);
    return true;
}

void TVerseListCore::Rename() {
    const std::optional<int> id = SelectedId();
    if (!id)
        return;
    QString title = FTitles[size_t(FSelected)].Name;
    // The loop ends when the user cancels, the table fails or the rename succeeds. Only a title
    // already taken brings the question again.
    while (AskTitle && AskTitle(GetMessageText("rc_msg_vl_rename_title"), GetMessageText("rc_msg_vl_rename_body"), title)) {
        if (FindTitle(title) >= 0) {
            MessageBox(GetMessageText("rc_msg_vl_rename_exists"), MB_OK | MB_ICONINFORMATION);
            continue;
        }
        try {
            FTable->RenameList(*id, title);
        } catch (const std::exception& e) {
            MessageBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
            return;
        }
        // Changed only after the table has accepted the name. FSelected still points at the right
        // title here, because the sort comes afterwards.
        FTitles[size_t(FSelected)].Name = title;
        SortTitles(id);
        Display();
        if (OnListChanged)
            OnListChanged(TVerseListAction::vlsRenamed, *id, title);
        return;
    }
}

// With a selected title this deletes the stored list, and without one it only empties the unsaved
// list. The user is asked in both cases, with the second button, No, as the default.
void TVerseListCore::Clear() {
    const std::optional<int> id = SelectedId();
    const QString title = id ? FTitles[size_t(FSelected)].Name : QString();
    if (MessageBox(FormatMessage(GetMessageText("rc_msg_clear_vl"), {title}), MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2)
        != IDYES)
        return;
    if (!id) {
        FEntries.clear();
        FCurrent = 0;
        FSaveEnabled = false;
        FHost.StateChanged();
        Display(true);
        return;
    }
    try {
        FTable->DeleteListById(*id);
    } catch (const std::exception& e) {
        MessageBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
        return;
    }
    // Uses FSelected before it is reset. The id found at the start proves that the index is valid.
    FTitles.erase(FTitles.begin() + FSelected);
    FSelected = -1;
    EmptyList();
    Display();
    FSaveEnabled = false;
    FShownList.reset();
    FHost.StateChanged();
    if (OnListChanged)
        OnListChanged(TVerseListAction::vlsDeleted, *id, QString());
}

void TVerseListCore::Duplicate() {
    if (!AskToSave())
        return;
    // Without a selection Save treats the held entries as a new list and asks for a title. If the
    // user cancels there, they remain as an unsaved list and the original stays in the table.
    FSelected = -1;
    FSaveEnabled = true;
    FHost.StateChanged();
    Save();
}

// True means the caller may go on and replace the entries. After No only the flag is put down,
// since the caller is about to drop the entries anyway; Cancel leaves everything as it was.
bool TVerseListCore::AskToSave() {
    if (!FSaveEnabled)
        return true;
    QString text;
    if (SelectedId())
        text = FTitles[size_t(FSelected)].Name + QStringLiteral(":\r");
    text += GetMessageText("rc_msg_vl_save_prompt_body");
    const int answer = MessageBox(text, MB_YESNOCANCEL | MB_ICONERROR);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return Save(); // a save cancelled at its title cancels the action too
    FSaveEnabled = false;
    FHost.StateChanged();
    return true;
}

void TVerseListCore::SelectorChanged(int index, const QString& typed) {
    // The state reports and the prompt below can make the selector report a change again, and such
    // nested calls are ignored.
    if (FInSelectorChange)
        return;
    const TFlagScope busy(FInSelectorChange);
    EnsureTitles();
    // Without a valid row the typed text is looked up as a title. If that fails too, nothing
    // happens.
    if (index < 0 || index >= int(FTitles.size()))
        index = FindTitle(typed);
    if (index < 0)
        return;
    // The id is kept and not the index, because a save during the prompt can add a title and sort
    // it in. A choice at index 2 may then stand at index 3.
    const int chosen = FTitles[size_t(index)].Id;
    // The prompt names the list whose entries are held.
    FSelected = FShownList ? IndexOfId(*FShownList) : -1;
    FHost.StateChanged();
    if (!AskToSave())
        return;
    // Looked up again after the prompt. If the chosen list is no longer among the titles, nothing
    // is loaded.
    FSelected = IndexOfId(chosen);
    FHost.StateChanged();
    if (FSelected >= 0)
        LoadList(chosen);
}

void TVerseListCore::ApplyListChange(TVerseListAction action, int id, const QString& title) {
    // Without a selection this is false, since an empty optional equals no id.
    const bool selected = SelectedId() == id;
    switch (action) {
    case TVerseListAction::vlsAdded:
        // Before the titles are loaded, the load reads the new list itself.
        if (FTitlesLoaded && IndexOfId(id) < 0)
            InsertTitle(title, id);
        break;
    case TVerseListAction::vlsDeleted:
        if (selected) {
            // Unsaved edits stay, as a new list that can still be saved.
            if (!FSaveEnabled) {
                EmptyList();
                Display();
            }
            FShownList.reset();
        }
        if (const int at = IndexOfId(id); at >= 0) {
            // Read before the erase, which shifts the titles behind it. The selection is then
            // found again by id, unless the erased list was the selected one.
            const std::optional<int> keep = SelectedId();
            FTitles.erase(FTitles.begin() + at);
            SortTitles(keep == id ? std::nullopt : keep);
        }
        FHost.StateChanged();
        break;
    case TVerseListAction::vlsUpdated:
        // The stored version replaces only a list without unsaved edits.
        if (selected && !FSaveEnabled)
            LoadList(id);
        break;
    case TVerseListAction::vlsRenamed:
        if (FTitles.empty())
            break;
        if (const int at = IndexOfId(id); at >= 0) {
            const std::optional<int> keep = SelectedId();
            FTitles[size_t(at)].Name = title;
            SortTitles(keep);
        }
        break;
    case TVerseListAction::vlsAddedMany: {
        const std::optional<int> keep = SelectedId();
        // All titles are read anew. If that fails, the former ones stay, because the result goes
        // into a local first.
        try {
            TNamedIds stored;
            if (FTable)
                FTable->GetListTitles(stored);
            FTitles = std::move(stored);
            FTitlesLoaded = true;
        } catch (const std::exception&) {
        }
        SortTitles(keep);
        break;
    }
    }
}

void TVerseListCore::SetColumns(int columns) {
    // With no entries only the number is kept, as there is nothing to redraw or save.
    FColumns = std::clamp(columns, 1, 10);
    if (FEntries.empty())
        return;
    Display();
    SetSaveEnabled(true);
}

// ---------------------------------------------------------------------------
// Adding

int TVerseListCore::VolumeIndex(const TVolumePtr& volume) {
    // Finds the volume or appends it, and never moves one that is there, so indexes already held
    // by entries stay valid.
    const auto at = std::find(FVolumeOrder.begin(), FVolumeOrder.end(), volume);
    if (at != FVolumeOrder.end())
        return int(at - FVolumeOrder.begin());
    FVolumeOrder.push_back(volume);
    return int(FVolumeOrder.size()) - 1;
}

void TVerseListCore::AddEntry(const TBCVR& range, const TVolumePtr& volume, bool redisplay) {
    const TVolumePtr shownIn = volume ? volume : FListVolume;
    // An entry needs a Bible to be shown in and a start that has a verse index; otherwise the call
    // does nothing.
    if (!shownIn || BCVToVerseIndex(range.First) < 1)
        return;
    // With Alt held a passage is added verse by verse. Each piece is a single verse and fails this
    // test, so the recursion goes one level deep.
    if ((Modifiers() & Qt::AltModifier) && range.Last && range.Last != range.First) {
        for (const TBCV verse : BCVRToBCVs(range))
            AddEntry(BCVToBCVR(verse), shownIn, redisplay);
        return;
    }
    FEntries.push_back({int32_t(range.First), int32_t(range.Last), VolumeIndex(shownIn)});
    FCurrent = int(FEntries.size()) - 1;
    FSaveEnabled = true;
    FHost.StateChanged();
    if (redisplay)
        Display(true);
}

// Takes the values PackedVerseValues makes: 196613 splits into index 5 and 3 following verses.
// With Shift held this becomes four single entries, 5 to 8. The split is done before Drop, so that
// Drop counts the single verses against its limit.
void TVerseListCore::AddVerseIndexes(const std::vector<std::uint32_t>& values, const TVolumes& volumes) {
    struct TValue {
        int Index, Following;
        TVolumePtr Volume;
    };
    std::vector<TValue> split;
    const bool single = (Modifiers() & Qt::ShiftModifier) != 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = int(values[i] & 0xFFFF), following = int(values[i] >> 16);
        // A value without a volume of its own takes the first one. With none given at all it stays
        // empty, and AddEntry puts the list volume in its place.
        const TVolumePtr volume = i < volumes.size() ? volumes[i] : volumes.empty() ? nullptr : volumes.front();
        if (!single) {
            split.push_back({index, following, volume});
            continue;
        }
        for (int n = 0; n <= following; ++n)
            split.push_back({index + n, 0, volume});
    }
    std::vector<TDraggedVerse> items;
    for (const TValue& value : split)
        items.push_back({value.Index, value.Following, value.Volume});
    Drop(items);
}

void TVerseListCore::Drop(const std::vector<TDraggedVerse>& items) {
    EnsureTitles();
    const int n = int(FEntries.size()), m = int(items.size());
    size_t count = items.size();
    // A full list refuses everything. With 3 places left and 5 items the user is asked, and after
    // Yes only the first 3 are taken.
    if (n + m > MaxVerseListEntries) {
        if (n >= MaxVerseListEntries) {
            MessageBox(FormatMessage(GetMessageText("rc_msg_too_many_verses_body"), {QString::number(MaxVerseListEntries)}),
                       MB_OK | MB_ICONERROR);
            return;
        }
        const QString question =
            FormatMessage(GetMessageText("rc_msg_add_first_verses"),
                          {QString::number(n), QString::number(m), QString::number(MaxVerseListEntries - n)});
        if (MessageBox(question, MB_YESNO | MB_ICONINFORMATION) != IDYES)
            return;
        count = size_t(MaxVerseListEntries - n);
    }
    for (size_t i = 0; i < count; ++i) {
        const TDraggedVerse& item = items[i];
        // Items outside the Bible's verses are passed over but still count as taken, so no later
        // item moves up in their place.
        if (item.VerseIndex < 1 || item.VerseIndex > BibleVerseCount)
            continue;
        const TBCV first = VerseIndexToBCV(item.VerseIndex);
        // The value is the number of verses after the first, so index 5 with value 3 ends at 8. An
        // end beyond the last verse of the Bible is cut back to it.
        const TBCV last =
            item.Value <= 0 ? first : VerseIndexToBCV(std::min(item.VerseIndex + item.Value, BibleVerseCount));
        // The document is rendered once, below.
        AddEntry({first, last}, item.Volume, false);
    }
    Display();
    SetSaveEnabled(true);
}

// ---------------------------------------------------------------------------
// Entry commands

void TVerseListCore::SwapEntries(int a, int b) {
    std::swap(FEntries[size_t(a)], FEntries[size_t(b)]);
}

// A case that breaks goes on to the common end, which displays the list, marks it unsaved and
// moves the highlight if a new position was set. A case that returns leaves out all of that.
void TVerseListCore::EntryCommand(int command, const TVolumePtr& volume) {
    const int c = FCurrent, last = int(FEntries.size()) - 1;
    const bool inList = CurrentInList();
    std::optional<int> select;
    switch (command) {
    case vlcMoveUp:
        if (inList && c >= 1) {
            SwapEntries(c - 1, c);
            select = c - 1;
        }
        break;
    case vlcMoveDown:
        if (inList && c < last) {
            SwapEntries(c, c + 1);
            select = c + 1;
        }
        break;
    case vlcMoveToTop:
        if (inList) {
            // The two entries trade places and those between them stay. With A B C D and C
            // current, the list becomes C B A D.
            SwapEntries(c, 0);
            select = 0;
        }
        break;
    case vlcMoveToBottom:
        if (inList) {
            SwapEntries(c, last);
            select = last;
        }
        break;
    case vlcViewInBible:
        if (inList && OnShowVerse)
            OnShowVerse(BCVToVerseIndex(TBCV(FEntries[size_t(c)].fvi)), volume);
        break;
    case vlcDelete:
        if (inList) {
            FEntries.erase(FEntries.begin() + c);
            // The entry that moves up into the gap is highlighted, or the new last one when the
            // last was deleted: with five entries and position 4, min(4, 3) gives 3. An emptied
            // list has nothing to highlight.
            if (!FEntries.empty())
                select = std::min(c, int(FEntries.size()) - 1);
        }
        break;
    case vlcPassageEnd:
    case vlcCopySelection:
        return; // the frame's own
    case vlcSortAscending:
    case vlcSortDescending: {
        const bool ascending = command == vlcSortAscending;
        // Only the start of a passage counts for the order, not its end or its Bible.
        const auto key = [this](size_t i) { return BCVToVerseIndex(TBCV(FEntries[i].fvi)); };
        // An exchange sort, as the lists were always sorted (not stable).
        for (size_t i = 0; i < FEntries.size(); ++i)
            for (size_t j = i + 1; j < FEntries.size(); ++j)
                if (ascending ? key(j) < key(i) : key(i) < key(j))
                    std::swap(FEntries[i], FEntries[j]);
        // The highlight keeps its position, whichever entry the sort has brought there.
        select = c;
        break;
    }
    case vlcCloseView:
        if (OnCloseView)
            OnCloseView();
        return;
    case vlcOffsetForward:
    case vlcOffsetBackward:
        if (inList) {
            TVLRec& entry = FEntries[size_t(c)];
            // Start and end are shifted together by one step.
            const TBCVR moved =
                ShiftBCVR({TBCV(entry.fvi), TBCV(entry.tvi)}, command == vlcOffsetForward ? 1 : -1);
            entry.fvi = int32_t(moved.First);
            entry.tvi = int32_t(moved.Last);
        }
        break;
    default:
        return;
    }
    if (select)
        FCurrent = *select;
    // The host gets the new list first and the highlight afterwards, since the position refers to
    // the new order.
    Display();
    SetSaveEnabled(true);
    if (select)
        Select(*select, true);
}

void TVerseListCore::SetPassageEnd(int verseIndex) {
    if (!CurrentInList() || verseIndex < 1 || verseIndex > BibleVerseCount)
        return;
    TVLRec& entry = FEntries[size_t(FCurrent)];
    const TBCV last = VerseIndexToBCV(verseIndex);
    // A passage that ends where it starts is stored with the end 0, the form of a single verse.
    entry.tvi = last == TBCV(entry.fvi) ? 0 : int32_t(last);
    Display();
    SetSaveEnabled(true);
}

void TVerseListCore::ChangeEntryVolume(const TVolumePtr& volume) {
    if (!CurrentInList() || !volume)
        return;
    const auto at = std::find(FVolumeOrder.begin(), FVolumeOrder.end(), volume);
    if (at != FVolumeOrder.end()) {
        FEntries[size_t(FCurrent)].vol = int(at - FVolumeOrder.begin());
    } else {
        // The order is built anew from the other entries' volumes, in the
        // order they first use them, then the new one.
        TVolumes order;
        const auto indexIn = [&order](const TVolumePtr& v) {
            const auto found = std::find(order.begin(), order.end(), v);
            if (found != order.end())
                return int(found - order.begin());
            order.push_back(v);
            return int(order.size()) - 1;
        };
        // The old indexes are read through the old FVolumeOrder, which is therefore replaced only
        // at the end. With the order A, B, entries 0, 1, 0 and the middle one changed to C, the
        // others give A index 0 and C gets 1. The new order is A, C, and B is gone because no
        // entry uses it.
        for (size_t i = 0; i < FEntries.size(); ++i)
            if (int(i) != FCurrent)
                FEntries[i].vol = indexIn(FVolumeOrder[size_t(FEntries[i].vol)]);
        FEntries[size_t(FCurrent)].vol = indexIn(volume);
        FVolumeOrder = std::move(order);
    }
    Display();
    SetSaveEnabled(true);
}

void TVerseListCore::ChangeAllVolumes(const TVolumePtr& volume) {
    if (!volume)
        return;
    const QString text = FormatMessage(GetMessageText("rc_msg_change_bible_all_confirm"), {volume->ShortTitle()});
    if (MessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The order shrinks to one volume below, so 0 is the only valid index left.
    for (TVLRec& entry : FEntries)
        entry.vol = 0;
    FVolumeOrder = {volume};
    Display();
    SetSaveEnabled(true);
}

// True means the wheel turn was used here; false leaves it to the caller. The key combinations are
// tested before the single keys, as Ctrl with Shift would otherwise be taken for Ctrl alone.
bool TVerseListCore::Wheel(int delta, Qt::KeyboardModifiers modifiers) {
    if (!CurrentInList())
        return false;
    const int c = FCurrent, last = int(FEntries.size()) - 1;
    const int s = delta > 0 ? 1 : delta < 0 ? -1 : 0;
    const bool ctrl = modifiers & Qt::ControlModifier, shift = modifiers & Qt::ShiftModifier,
               alt = modifiers & Qt::AltModifier;
    TVLRec& entry = FEntries[size_t(c)];
    if (ctrl && shift) {
        const int start = BCVToVerseIndex(TBCV(entry.fvi));
        const int end = entry.tvi ? BCVToVerseIndex(TBCV(entry.tvi)) : start;
        // Turning forward shortens the passage and turning back lengthens it. With a start of 10
        // and an end of 12 the end becomes 11 or 13. It never goes before the start or past the
        // last verse of the Bible.
        const int n = std::min(std::max(end - s, start), BibleVerseCount);
        // A passage that would grow beyond the allowed span stays as it is, but the turn still
        // counts as used.
        if (start > 0 && n - start <= MaxPassageSpan) {
            const TBCV newLast = VerseIndexToBCV(n);
            entry.tvi = newLast == TBCV(entry.fvi) ? 0 : int32_t(newLast);
            SetSaveEnabled(true);
            Display(true);
            Select(c, true);
        }
        return true;
    }
    if (ctrl) {
        // Zooming changes the view and not the list, so nothing is marked as unsaved.
        FHost.Zoom(delta >= 1);
        Select(c, true);
        return true;
    }
    if (shift && alt) {
        // The sign is turned round, so that turning the wheel back moves the passage to later
        // verses.
        const TBCVR moved = ShiftBCVR({TBCV(entry.fvi), TBCV(entry.tvi)}, -s);
        entry.fvi = int32_t(moved.First);
        entry.tvi = int32_t(moved.Last);
        SetSaveEnabled(true);
        Display(true);
        Select(c, true);
        return true;
    }
    if (shift) {
        // Turning back swaps the entry with the next one and turning forward with the one before.
        // At the end of the list there is no partner, and the turn is left to the caller.
        const int other = delta < 1 ? (c < last ? c + 1 : -1) : (c > 0 ? c - 1 : -1);
        if (other < 0)
            return false;
        SwapEntries(c, other);
        FCurrent = other;
        Display();
        Select(other, true);
        SetSaveEnabled(true);
        return true;
    }
    if (!Config::Read(BibleViewSettings::kViewWheelMovesVerse.For(BibleViewSettings::ViewSectionOrGeneral(FSection))))
        return false;
    // The highlight stops at the first and the last entry, and the turn counts as used there too.
    if (delta < 0 && c < last)
        Select(c + 1, true);
    else if (delta >= 0 && c > 0)
        Select(c - 1, true);
    return true;
}

// ---------------------------------------------------------------------------
// Output

std::string TVerseListCore::ReferencesHtml() const {
    // The references keep the order of the entries, and the break is set only between two of them,
    // not at the start or the end.
    std::string html;
    for (const TVLRec& entry : FEntries) {
        if (!html.empty())
            html += "<br>";
        html += WideToUTF8(GlobalUtils::BCVRToDisplayText({TBCV(entry.fvi), TBCV(entry.tvi)}, 3));
    }
    return html;
}

// Both lists get one item per entry, so the same position in each belongs to the same entry.
void TVerseListCore::RangesOfEntries(TBCVRs& ranges, TVolumes& volumes) const {
    ranges.clear();
    volumes.clear();
    for (const TVLRec& entry : FEntries) {
        ranges.push_back({TBCV(entry.fvi), TBCV(entry.tvi)});
        // A negative index becomes a very large number as size_t, so it fails the test as well and
        // the list volume is used.
        volumes.push_back(size_t(entry.vol) < FVolumeOrder.size() ? FVolumeOrder[size_t(entry.vol)] : FListVolume);
    }
}
