/*
 * Flattens a document and its nested tables into one list of places, each a part and an item
 * number within it, and works on the marked ones. ClearMarks rewrites the tags in that list, while
 * GoToMatch looks up the caret in it and walks to the nearest mark. Each call builds the list
 * afresh, because a place is right only while no item is added or removed.
 */
#include "bookview/BookSearchMarks.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"
#include "search/mark/ovMarkSearch.h"

#include <string_view>
#include <vector>

namespace BookSearchMarks {

namespace {

constexpr std::string_view MarkWord = SearchMarkTagWord;

bool IsMarked(const TRVDocument& part, int itemNo) {
    return part.GetItemTag(itemNo).find(MarkWord) != std::string::npos;
}

// The search goes on behind the inserted text, so pairs that form across the seam stay: "||||"
// comes out as "||" in one run.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

struct TPlace {
    TRVDocument* Part;
    int Item;
};

// Every item in document order: a table, then its cells' items.
void ListItems(TRVDocument& part, std::vector<TPlace>& places) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        places.push_back({&part, i});
        if (const TRVTableItem* table = part.GetTable(i))
            for (TRVTableCell* cell : table->CellsInOrder())
                ListItems(cell->Data(), places);
    }
}

} // namespace

std::string ClearedTag(const std::string& tag) {
    if (tag.find(MarkWord) == std::string::npos)
        return tag;
    // For example "a|_MARKSEARCH_|b" becomes "a||b" and then "a|b". A tag without the mark has
    // already gone back untouched, with any "||" of its own.
    std::string cleared = tag;
    ReplaceAll(cleared, MarkWord, {});
    // "||" may come back out of "|||": until none is left.
    while (cleared.find("||") != std::string::npos)
        ReplaceAll(cleared, "||", "|");
    return cleared == "|" ? std::string() : cleared;
}

int ClearMarks(TRVDocument& document) {
    std::vector<TPlace> places;
    ListItems(document, places);
    int changed = 0;
    for (const TPlace& place : places)
        if (IsMarked(*place.Part, place.Item)) {
            place.Part->SetItemTag(place.Item, ClearedTag(place.Part->GetItemTag(place.Item)));
            ++changed;
        }
    return changed;
}

bool GoToMatch(TRVLinearEditor& editor, bool backwards, bool fromEdge) {
    std::vector<TPlace> places;
    ListItems(editor.RootList(), places);
    const int count = int(places.size());
    // The caret's place in the list; none: before the start (forwards) or
    // after the end.
    int from = backwards ? count : -1;
    int caretItem = 0, caretOffset = 0;
    if (!fromEdge && editor.CaretItem(caretItem, caretOffset)) {
        const TRVDocument* current = &editor.CurrentList();
        // If the caret's item is not in the list, from keeps its edge value and the search covers
        // the whole document.
        for (int i = 0; i < count; ++i)
            if (places[size_t(i)].Part == current && places[size_t(i)].Item == caretItem) {
                from = i;
                break;
            }
    }
    const int step = backwards ? -1 : 1;
    // Starts one step beyond start, so the caret's own item is passed over and the edge values -1
    // and count are not used as indexes.
    const auto search = [&](int start) {
        for (int i = start + step; i >= 0 && i < count; i += step)
            if (IsMarked(*places[size_t(i)].Part, places[size_t(i)].Item))
                return i;
        return -1;
    };
    // The second search runs from the edge through the whole list, caret's item included, so a
    // sole mark under the caret is selected again.
    int found = search(from);
    if (found < 0)
        found = search(backwards ? count : -1);
    if (found < 0)
        return false;
    const TPlace& hit = places[size_t(found)];
    const TRVItem& item = hit.Part->GetItem(hit.Item);
    // Offsets in a text item start at 1, so a text of size 5 is selected from 1 to 6; another item
    // spans 0 to 1.
    const int end = item.IsText() ? int(hit.Part->GetItemText(hit.Item).size()) + 1 : 1;
    // The item numbers count within hit.Part, so that part becomes the edited one before the
    // selection is set.
    editor.BeginEditing(*hit.Part);
    editor.SetSelection(hit.Item, item.IsText() ? 1 : 0, hit.Item, end);
    return true;
}

} // namespace BookSearchMarks
