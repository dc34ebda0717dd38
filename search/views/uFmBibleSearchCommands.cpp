// The Bible search view's commands on its results: the focused hit row
// shown in the Bible view, the right-click menu (search/views/
// SearchResultsMenu.h) with its copy, add-to-list and send-to-editor
// commands, the tree's keys, the one-level selection of "Select all" and
// the verses a drag carries.

#include "search/views/uFmBibleSearch.h"

#include "bibleview/BibleViewShell.h"
#include "bibleview/TDraggedVerses.h"
#include "bibleview/TdataModPopupVerses.h"
#include "foundation/versification/BookNames.h"
#include "markup/render/VerseCopy.h"
#include "search/views/SearchResultsModel.h"
#include "search/views/SearchResultsTree.h"
#include "search/views/SearchViewsSettings.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QCheckBox>
#include <QDrag>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

namespace Menu = SearchResultsMenu;

namespace {

// The hit with the verse in a set's list (ascending by verse), or -1.
int IndexOfVerse(const TSearchResultSet& set, int verseIndex) {
    // Binary search, so the list must stay sorted by VerseIndex. Only the first verse of a hit
    // counts: with hits starting at 5, 9 and 12, verse 9 gives index 1, while verse 10 lands on
    // the hit at 12 and gives -1, even if the hit at 9 spans it.
    const std::vector<TBSearchRec>& hits = set.Results.Hits();
    const auto found = std::lower_bound(hits.begin(), hits.end(), verseIndex,
                                        [](const TBSearchRec& hit, int verse) { return hit.VerseIndex < verse; });
    return found != hits.end() && found->VerseIndex == verseIndex ? int(found - hits.begin()) : -1;
}

// The hint label of the menu: italic, centred, a little smaller than the
// menu's font.
QWidgetAction* HintLabel(QMenu* menu, const QString& caption) {
    auto* label = new QLabel(caption, menu);
    label->setAlignment(Qt::AlignCenter);
    QFont font = menu->font();
    font.setItalic(true);
    // Relative to the menu's font: 10 points become 9.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setFixedHeight(label->fontMetrics().height() + 4);
    auto* action = new QWidgetAction(menu);
    // The action takes over the label, so both go away with the menu. It is disabled so that the
    // hint cannot be chosen like a command.
    action->setDefaultWidget(label);
    action->setEnabled(false);
    return action;
}

} // namespace

// --- Choosing a verse ---------------------------------------------------------------------------

const TVsRefArray& TfmBibleSearch::SetHitRefs(const TSearchResultSet& set, int hitIndex) {
    // The marked verses of a hit are made at the first request and kept in FHitRefs under the
    // set's address and the hit's index. An entry therefore means something only while that set
    // stays in place. An index outside the hits gets an empty entry, which is kept as well.
    auto [kept, made] = FHitRefs.try_emplace({&set, hitIndex});
    if (made && hitIndex >= 0 && size_t(hitIndex) < set.Results.Hits().size()) {
        const TBSearchRec& hit = set.Results.Hits()[size_t(hitIndex)];
        // Span counts the verses after the first, so the upper bound is included: VerseIndex 100
        // with Span 2 gives 100, 101 and 102, and Span 0 gives a single verse.
        for (int v = hit.VerseIndex; v <= hit.VerseIndex + hit.Span; ++v) {
            TVsRef ref;
            try {
                ref = DisplayHits(set, v);
            } catch (const std::exception&) {
                // A verse that cannot be read again shows without marks.
            }
            // Set after the reading and not left to DisplayHits, so that a verse whose reading
            // failed still carries its number and its Bible.
            ref.VerseIndex = int16_t(v);
            ref.Volume = set.Volume;
            kept->second.push_back(std::move(ref));
        }
    }
    return kept->second;
}

// Moving the focus onto a hit row shows its verse in the row's own Bible. Rows without a hit only
// take the keyboard focus to the tree, and rows of a set without hits do nothing.
void TfmBibleSearch::vtFocusChanged(const QModelIndex& row) {
    const TSearchResultSet* set = Results().SetOf(row);
    if (!set || set->Results.Hits().empty())
        return;
    const TBSearchRec* hit = Results().HitOf(row);
    if (FEvents.OnSearchResultClick && hit)
        RaiseSearchResultClick(TVolumeManager::MakeVolumes(set->Volume), hit->VerseIndex);
    if (vt->isVisible())
        vt->setFocus();
}

// Hands the Bible view the marked verse from every result set that has a hit starting at
// verseIndex, whichever Bibles are to be shown. The parameter volumes says which those are: "View"
// passes the row's Bible, "Compare" all the searched ones.
void TfmBibleSearch::RaiseSearchResultClick(const TVolumes& volumes, int verseIndex) {
    if (!FEvents.OnSearchResultClick)
        return;
    TVsRefArray refs;
    for (const TSearchResultSet& set : Results().Sets()) {
        const int hit = IndexOfVerse(set, verseIndex);
        if (hit < 0)
            continue;
        const TVsRefArray& hitRefs = SetHitRefs(set, hit);
        // A hit may span several verses; only the first, the one that was looked up, is sent.
        if (!hitRefs.empty())
            refs.push_back(hitRefs.front());
    }
    const QString setName = FSearchBibles == TSearchBiblesChoice::SavedSet
                                ? ReadViewKey(SearchViewsSettings::kSearchBiblesSetName)
                                : QString();
    const Qt::KeyboardModifiers keys = KeyState ? KeyState() : Qt::NoModifier;
    // The checkbox asks for a change of Bible and holding Alt or Ctrl suppresses it: checked with
    // Ctrl held gives false, checked with Shift alone gives true. If no KeyState function is set,
    // no key counts as held.
    const bool changeVolume = !(keys & (Qt::AltModifier | Qt::ControlModifier)) && chkJumpToOrig->isChecked();
    FEvents.OnSearchResultClick(this, refs, volumes, setName, changeVolume);
}

// --- Rows and selection -------------------------------------------------------------------------

std::vector<TfmBibleSearch::TRowHit> TfmBibleSearch::HitsOfRow(const QModelIndex& row) {
    // Reduces a row to its hits: a book row gives all its children, a hit row itself, and a Bible
    // row or an invalid index nothing. The copy, list, editor and drag commands all go through
    // here, so they agree on what a row contains.
    std::vector<TRowHit> hits;
    const TSearchResultSet* set = Results().SetOf(row);
    if (!set)
        return hits;
    // The row may come with the column that was clicked, while the kind and the children are asked
    // of column 0.
    const QModelIndex first = row.siblingAtColumn(0);
    switch (Results().Kind(first)) {
    case TSearchResultsModel::rowBook:
        for (int i = 0; i < Results().rowCount(first); ++i)
            if (const TBSearchRec* hit = Results().HitOf(Results().index(i, 0, first)))
                hits.push_back({set, *hit});
        break;
    case TSearchResultsModel::rowHit:
        if (const TBSearchRec* hit = Results().HitOf(first))
            hits.push_back({set, *hit});
        break;
    default:
        break;
    }
    return hits;
}

QModelIndexList TfmBibleSearch::SelectedRows() const {
    QModelIndexList rows = vt->selectionModel()->selectedRows(0);
    // In the order of the tree, not of the clicks.
    const auto path = [](QModelIndex index) {
        // The row numbers from the root down, so the third hit in the first book of the second
        // Bible gives {1, 0, 2}. Compared as vectors these yield the tree's order, with a parent
        // before its children.
        std::vector<int> rows;
        for (; index.isValid(); index = index.parent())
            rows.insert(rows.begin(), index.row());
        return rows;
    };
    std::sort(rows.begin(), rows.end(), [&path](const QModelIndex& a, const QModelIndex& b) { return path(a) < path(b); });
    return rows;
}

void TfmBibleSearch::SelectAllOfLevel(const QModelIndex& row) {
    // Selects every row of the clicked row's kind in all Bibles: all books or all hits, never a
    // mixture. For any other kind the selection stays empty, and applying it clears what was
    // selected.
    const int kind = Results().Kind(row);
    QItemSelection all;
    for (int b = 0; b < Results().rowCount(); ++b) {
        const QModelIndex bible = Results().index(b, 0);
        const int books = Results().rowCount(bible);
        // A selection range can only cover rows with the same parent, so each Bible needs a range
        // of its own, over columns 0 to 2. An empty Bible is left out, as its last row would be
        // -1.
        if (kind == TSearchResultsModel::rowBook && books > 0)
            all.select(Results().index(0, 0, bible), Results().index(books - 1, 2, bible));
        if (kind != TSearchResultsModel::rowHit)
            continue;
        // Hits have the book as their parent, which makes one range per book. This works on the
        // model, so hits in collapsed books are selected too.
        for (int k = 0; k < books; ++k) {
            const QModelIndex book = Results().index(k, 0, bible);
            if (const int hits = Results().rowCount(book); hits > 0)
                all.select(Results().index(0, 0, book), Results().index(hits - 1, 2, book));
        }
    }
    // The focus stays where it is: moving it would show its verse.
    vt->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// --- The menu -----------------------------------------------------------------------------------

void TfmBibleSearch::vtContextMenu(const QPoint& at, bool show) {
    // The menu is made anew for every click, since its entries depend on the row and on the
    // selection. The previous one is kept until this point and not deleted on closing, so that a
    // triggered command can still finish.
    delete FResultsMenu;
    FResultsMenu = nullptr;
    const QModelIndex row = vt->indexAt(at).siblingAtColumn(0);
    const int kind = Results().Kind(row);

    Menu::TClick click;
    click.Row = Menu::TRowKind(kind);
    if (const TBSearchRec* hit = Results().HitOf(row))
        click.Reference = GlobalUtils::VerseIndexRangeToDisplayText(hit->VerseIndex, 1);
    if (kind == TSearchResultsModel::rowBook) {
        click.BookName = Results().data(row).toString();
        click.BookHits = Results().rowCount(row);
    }
    const QModelIndexList selected = SelectedRows();
    if (!selected.isEmpty()) {
        // The kind of the first selected row, in tree order, stands for the selection. For books
        // the hits are added up: two selected books with 3 and 5 hits give SelectedRows 2 and
        // SelectedBookHits 8.
        click.FirstSelected = Menu::TRowKind(Results().Kind(selected.front()));
        click.SelectedRows = int(selected.size());
        if (click.FirstSelected == Menu::rowBook)
            for (const QModelIndex& book : selected)
                click.SelectedBookHits += Results().rowCount(book);
    }
    click.SeveralBibles = GetSearchVolumes().size() > 1;
    if (click.SeveralBibles && kind == TSearchResultsModel::rowHit)
        click.BiblesDescription = GetSearchVolumesDescription();
    IVerseMenuHost* host = TdataModPopupVerses::Host();
    click.EditorsOpen = host && !host->EditableBookViewInfos().empty();

    FResultsMenu = new QMenu(this);
    FResultsMenu->setObjectName(QStringLiteral("popupResults"));
    // The command runs later than the menu is built. A persistent index follows the row when the
    // model changes and becomes invalid when the row goes; the set and the hit are looked up from
    // it only on triggering.
    const QPersistentModelIndex clicked(row);
    for (const Menu::TEntry& entry : Menu::Build(click)) {
        switch (entry.Kind) {
        case Menu::TEntryKind::Separator:
            FResultsMenu->addSeparator();
            continue;
        case Menu::TEntryKind::Label:
            FResultsMenu->addAction(HintLabel(FResultsMenu, entry.Caption));
            continue;
        case Menu::TEntryKind::Submenu: {
            QMenu* submenu = FResultsMenu->addMenu(entry.Caption);
            submenu->menuAction()->setEnabled(entry.Enabled);
            if (entry.Command == Menu::TCommand::EditorThis) {
                // Filled at once and again at each opening, so the list of editors is up to date.
                // The submenu for the selection is filled on opening only.
                FillEditorSubmenu(submenu, row);
                connect(submenu, &QMenu::aboutToShow, this, [this, submenu, clicked] {
                    FillEditorSubmenu(submenu, clicked);
                });
            } else {
                connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { FillSelectedEditorSubmenu(submenu); });
            }
            continue;
        }
        // The other kinds use continue, which goes on with the loop over the entries; only a
        // command reaches the code below the switch.
        case Menu::TEntryKind::Command:
            break;
        }
        QAction* item = FResultsMenu->addAction(entry.Caption);
        // An entry without a tag of its own carries the number of the clicked row.
        item->setData(entry.Tag ? entry.Tag : clicked.row());
        item->setToolTip(entry.Hint);
        if (!entry.Shortcut.isEmpty())
            item->setShortcut(QKeySequence(entry.Shortcut));
        item->setShortcutContext(Qt::WidgetShortcut); // the text only: the tree has the keys
        if (entry.Bold) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        const Menu::TCommand command = entry.Command;
        connect(item, &QAction::triggered, this, [this, command, clicked] {
            const QModelIndex row = clicked;
            const TSearchResultSet* set = Results().SetOf(row);
            const TBSearchRec* hit = Results().HitOf(row);
            switch (command) {
            case Menu::TCommand::View:
                if (set && hit)
                    RaiseSearchResultClick(TVolumeManager::MakeVolumes(set->Volume), hit->VerseIndex);
                break;
            case Menu::TCommand::Compare:
                if (hit)
                    RaiseSearchResultClick(FSearchParams.Volumes, hit->VerseIndex);
                break;
            case Menu::TCommand::SelectAll:
                SelectAllOfLevel(row);
                break;
            case Menu::TCommand::CopyThis:
            case Menu::TCommand::AddThis:
                CopyOrAddRows(row, command == Menu::TCommand::CopyThis);
                break;
            case Menu::TCommand::CopySelected:
                CopyOrAddSelectedRows(Menu::TagCopySelected);
                break;
            case Menu::TCommand::AddSelected:
                CopyOrAddSelectedRows(Menu::TagAddSelected);
                break;
            case Menu::TCommand::Clear:
                ClearSearch();
                break;
            case Menu::TCommand::Close:
                if (FEvents.OnCloseView)
                    FEvents.OnCloseView(this);
                break;
            default:
                break;
            }
        });
    }
    // ExistingHoverPopup is used so that a pop-up still showing goes away before the menu opens.
    if (IHoverPopup* hover = ExistingHoverPopup())
        hover->HidePopup(0);
    // With show false the menu is built and kept in FResultsMenu without appearing on the screen.
    if (show)
        FResultsMenu->popup(vt->viewport()->mapToGlobal(at) + QPoint(3, 3));
}

// --- Copy, add to a list, paste to an editor ----------------------------------------------------

void TfmBibleSearch::CopyOrAddRows(const QModelIndex& row, bool copy) {
    // Called for its effects: the display options are loaded from the active Bible view before the
    // verses are copied.
    AskSearchVolume();
    const std::vector<TRowHit> hits = HitsOfRow(row);
    if (hits.empty())
        return;
    // One list serves both commands. For the verse list it holds one ListValue for each hit; for
    // copying, the number of each verse that CopiedVerses yields under the checkbox for ranges,
    // turned into ranges below.
    std::vector<std::uint32_t> values;
    for (const TRowHit& h : hits) {
        if (!copy) {
            values.push_back(Menu::ListValue(h.Hit));
            continue;
        }
        for (int verse : Menu::CopiedVerses(h.Hit, chkCopyAllVersesFromRanges->isChecked()))
            values.push_back(std::uint32_t(verse));
    }
    // All hits come from one row and therefore from one Bible, so a single volume goes along with
    // the whole list.
    const TVolumes volumes = TVolumeManager::MakeVolumes(hits.front().Set->Volume);
    if (copy) {
        TBCVRs ranges;
        for (std::uint32_t value : values)
            ranges.push_back(Menu::ValueToRange(value));
        CopyVerses::CopyVerseRanges(volumes, ranges);
    } else if (FEvents.OnPasteVersesToList) {
        FEvents.OnPasteVersesToList(this, values, volumes);
    }
}

void TfmBibleSearch::CopyOrAddSelectedRows(int tag) {
    // Works like CopyOrAddRows, but the rows may belong to several Bibles. The volumes therefore
    // run parallel to the values or verses: entry i of one belongs to entry i of the other, and
    // the two must always be extended together.
    const QModelIndexList selected = SelectedRows();
    if (selected.isEmpty())
        return;
    AskSearchVolume();
    const bool books = Results().Kind(selected.front()) == TSearchResultsModel::rowBook;
    std::vector<std::uint32_t> values;
    TVolumes volumes;
    TBCVRs verses;
    for (const QModelIndex& row : selected) {
        // The first row decides whether books or hits are taken. If a book with 3 hits is selected
        // together with one of those hits, the hit is skipped and 3 hits are used, not 4.
        if ((Results().Kind(row) == TSearchResultsModel::rowBook) != books)
            continue;
        for (const TRowHit& h : HitsOfRow(row)) {
            if (tag == Menu::TagAddSelected) {
                values.push_back(Menu::ListValue(h.Hit));
                volumes.push_back(h.Set->Volume);
                continue;
            }
            for (int verse : Menu::CopiedVerses(h.Hit, chkCopyAllVersesFromRanges->isChecked())) {
                verses.push_back(VerseIndexesToBCVR(verse, 0));
                volumes.push_back(h.Set->Volume);
            }
        }
    }
    if (tag == Menu::TagCopySelected)
        CopyVerses::CopyVerseRanges(volumes, verses);
    else if (FEvents.OnPasteVersesToList)
        FEvents.OnPasteVersesToList(this, values, volumes);
}

TBCVRs TfmBibleSearch::GetBookRanges(const QModelIndex& bookRow) {
    TBCVRs ranges;
    // One range for each hit, covering what HitVerses makes of it; a row that is not a book gives
    // an empty list.
    if (Results().Kind(bookRow) != TSearchResultsModel::rowBook)
        return ranges;
    for (const TRowHit& h : HitsOfRow(bookRow))
        ranges.push_back(HitVerses(h.Hit));
    return ranges;
}

void TfmBibleSearch::FillEditorSubmenu(QMenu* submenu, const QModelIndex& row) {
    // Emptied first because the submenu is filled again at each opening and its entries would
    // double. If the clicked row has gone since, there is no set and the submenu stays empty.
    submenu->clear();
    const TSearchResultSet* set = Results().SetOf(row);
    if (!set)
        return;
    TBCVRs ranges;
    if (Results().Kind(row) == TSearchResultsModel::rowBook)
        ranges = GetBookRanges(row);
    else if (const TBSearchRec* hit = Results().HitOf(row))
        ranges.push_back(VerseIndexesToBCVR(hit->VerseIndex, 0));
    if (!ranges.empty())
        TdataModPopupVerses::Instance().CopyItemsTo(ranges, submenu, TVolumeManager::MakeVolumes(set->Volume));
}

void TfmBibleSearch::FillSelectedEditorSubmenu(QMenu* submenu) {
    submenu->clear();
    TBCVRs ranges;
    TVolumes volumes;
    // Each range gets the volume of its own hit, because the selected rows may lie in different
    // Bibles.
    for (const QModelIndex& row : SelectedRows()) {
        for (const TRowHit& h : HitsOfRow(row)) {
            ranges.push_back(HitVerses(h.Hit));
            volumes.push_back(h.Set->Volume);
        }
    }
    if (!ranges.empty())
        TdataModPopupVerses::Instance().CopyItemsTo(ranges, submenu, volumes);
}

// --- Keys and dragging ----------------------------------------------------------------------------

bool TfmBibleSearch::vtKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Keys on the numeric pad carry an extra modifier. Without removing it, Ctrl with the pad's
    // plus would fail the exact comparison below.
    modifiers &= ~Qt::KeypadModifier;
    // An exact match: Ctrl together with Shift or Alt is not taken here.
    const bool ctrlOnly = modifiers == Qt::ControlModifier;
    if (key == Qt::Key_Menu) {
        const QModelIndex focused = vt->currentIndex();
        // The keyboard has no click position, so the menu opens at the top left of the focused
        // row, or at the corner of the tree when no row has the focus.
        vtContextMenu(focused.isValid() ? vt->visualRect(focused).topLeft() : QPoint(0, 0));
        return true;
    }
    if (!ctrlOnly)
        return false;
    bool taken = false;
    // The tests do not exclude one another: Ctrl+Insert meets this one and the next, so it copies
    // the selected rows and also adds them to the list.
    if (key == Qt::Key_C || key == Qt::Key_Insert) {
        // Has to stay alive during the copy that follows, hence a named local declared before the
        // call.
        const CopyVerses::TKeyboardCopyScope keyboard;
        CopyOrAddSelectedRows(Menu::TagCopySelected);
        taken = true;
    }
    if (key == Qt::Key_L || key == Qt::Key_Insert) {
        CopyOrAddSelectedRows(Menu::TagAddSelected);
        taken = true;
    }
    // The equals key counts as plus because it is the unshifted plus key on many keyboards, and
    // with Shift held the combination would already have been turned away above.
    if (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Minus) {
        ZoomRows(key == Qt::Key_Minus ? -1 : 1);
        taken = true;
    }
    if (taken && vt->isVisible())
        vt->setFocus();
    return taken;
}

// Collects the verses for a drag, or returns null when there is nothing to drag: no selection, or
// one that begins with a Bible row. The caller owns the result.
std::unique_ptr<TDraggedVerses> TfmBibleSearch::MakeDraggedVerses() {
    const QModelIndexList selected = SelectedRows();
    if (selected.isEmpty())
        return nullptr;
    const int kind = Results().Kind(selected.front());
    // This check also secures the use of SetOf without a test further down, since a book or hit
    // row belongs to a result set.
    if (kind != TSearchResultsModel::rowBook && kind != TSearchResultsModel::rowHit)
        return nullptr;
    AskSearchVolume();
    // Every verse goes with the Bible of the first selected row.
    const TVolumePtr volume = Results().SetOf(selected.front())->Volume;
    auto verses = std::make_unique<TDraggedVerses>();
    // Each hit goes in as its first verse and its span, not verse by verse.
    for (const QModelIndex& row : selected)
        for (const TRowHit& h : HitsOfRow(row))
            verses->Add(h.Hit.VerseIndex, h.Hit.Span, volume);
    return verses;
}
