/*
 * Keeps a rich text document as an ordered list of owned items and keeps their paragraph and line
 * starts consistent. The adding methods validate style numbers and then funnel into Append, which
 * settles an item's paragraph and start from what precedes it. A checkpoint added with no item
 * after it waits in FTrailing until the next Append takes it up. Tables and notes hold documents
 * of their own, so normalizing and style cleanup recurse into them. Style numbers are plain
 * indexes into the TRVStyle that FStyle points to, so deleting styles there means renumbering the
 * items here.
 */
#include "platform/richtext/RVDocument.h"

#include "foundation/base/ovExceptions.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <QImage>
#include <algorithm>
#include <utility>

namespace {

// Tables and breaks always stand in a paragraph of their own: neither they nor the item after them
// may continue a line.
bool BreaksParagraphs(const TRVItem& item) {
    return item.StyleNo() == rvsTable || item.StyleNo() == rvsBreak;
}

// Calls fn for every item of the part and of the cells of its tables and
// the content of its notes.
template <class Fn>
void ForEachItemDeep(const TRVDocument& part, Fn&& fn) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        // The const_cast lets one walker serve callbacks that read and callbacks that write. An
        // item is passed to fn before its nested content.
        TRVItem& item = const_cast<TRVDocument&>(part).GetItem(i);
        fn(item);
        if (auto* table = part.GetTable(i))
            table->ForEachCell([&](int, int, TRVTableCell& cell) { ForEachItemDeep(cell.Data(), fn); });
        else if (TRVNoteItem* note = NoteOf(item))
            ForEachItemDeep(note->Document(), fn);
    }
}

// The text style of an item that has one (text, tab, note mark), else nullptr.
int* TextStyleOfItem(TRVItem& item) {
    // Returns the address of the field rather than its value, so the same helper serves for
    // marking styles as used and for renumbering them.
    if (auto* text = dynamic_cast<TRVTextItem*>(&item))
        return &text->TextStyleNo;
    if (auto* tab = dynamic_cast<TRVTabItem*>(&item))
        return &tab->TextStyleNo;
    if (TRVNoteItem* note = NoteOf(item))
        return &note->TextStyleNo;
    return nullptr;
}

// New index of every old one; -1 for deleted entries.
template <class List>
std::vector<int> DeleteUnused(List& list, const std::vector<bool>& used) {
    std::vector<int> map(list.size(), -1);
    List kept;
    for (size_t i = 0; i < list.size(); ++i) {
        // Entry 0 stays even when unused because invalid numbers fall back to it. With four
        // entries, none Standard and only entry 3 used, the map becomes 0, -1, -1, 1.
        if (i == 0 || used[i] || list[i].Standard) {
            map[i] = int(kept.size());
            kept.push_back(std::move(list[i]));
        }
    }
    list = std::move(kept);
    return map;
}

// Works in three passes whose order matters: first it repairs numbers and forced paragraph starts,
// then drops needless empty texts, which can shift a start to the next item, and only then spreads
// paragraph numbers from those final starts. Note bodies are handled in the first pass, table
// cells in the last.
void NormalizePart(TRVDocument& part, bool isCell) {
    const TRVStyle& style = part.Style();
    for (int i = 0; i < part.ItemCount(); ++i) {
        TRVItem& item = part.GetItem(i);
        if (item.ParaNo < 0 || item.ParaNo >= style.ParaStyleCount())
            item.ParaNo = 0;
        if (auto* text = dynamic_cast<TRVTextItem*>(&item)) {
            if (text->TextStyleNo >= style.TextStyleCount())
                text->TextStyleNo = 0;
        } else if (auto* tab = dynamic_cast<TRVTabItem*>(&item)) {
            if (tab->TextStyleNo < 0 || tab->TextStyleNo >= style.TextStyleCount())
                tab->TextStyleNo = 0;
        } else if (TRVNoteItem* note = NoteOf(item)) {
            if (note->TextStyleNo < 0 || note->TextStyleNo >= style.TextStyleCount())
                note->TextStyleNo = 0;
            NormalizePart(note->Document(), false);
        }
        // The test for i == 0 comes first, so that item i - 1 is looked up only when it exists.
        if (i == 0 || BreaksParagraphs(item) || BreaksParagraphs(part.GetItem(i - 1)))
            item.Start = TRVItemStart::ParaStart;
    }

    // Empty text items that share their line with other items go.
    for (int i = 0; i < part.ItemCount();) {
        auto* text = dynamic_cast<TRVTextItem*>(&part.GetItem(i));
        const bool lineStart = text && text->Start != TRVItemStart::Continue;
        const bool hasNext = i + 1 < part.ItemCount();
        const bool nextOnLine = hasNext && part.GetItem(i + 1).Start == TRVItemStart::Continue;
        const bool prevOnLine = text && !lineStart;
        // An empty text alone on its line stays, since it is what makes the blank line. It is a
        // candidate for removal only when a neighbour shares the line.
        if (!text || !text->Text.isEmpty() || (!nextOnLine && !prevOnLine)) {
            ++i;
            continue;
        }
        // A checkpoint must outlive its empty carrier, so it passes to the next item on the line,
        // or else to the previous one. If each neighbour there already has its own, the empty item
        // stays, as an item holds just one.
        if (text->Checkpoint) {
            TRVItem* heir = nullptr;
            if (nextOnLine && !part.GetItem(i + 1).Checkpoint)
                heir = &part.GetItem(i + 1);
            else if (prevOnLine && !part.GetItem(i - 1).Checkpoint)
                heir = &part.GetItem(i - 1);
            if (!heir) {
                ++i;
                continue;
            }
            heir->Checkpoint = std::move(text->Checkpoint);
        }
        // The next item takes over the start, or the line or paragraph break would vanish with the
        // deleted item.
        if (lineStart && nextOnLine)
            part.GetItem(i + 1).Start = text->Start;
        // i is not advanced here: the following item has slid into this index and must be examined
        // too.
        part.DeleteItems(i, 1);
    }

    // Every item in a paragraph takes the number of the item that starts it. Items numbered 2, 5,
    // 3 where only the first starts a paragraph all end up as 2.
    int paraNo = 0;
    for (int i = 0; i < part.ItemCount(); ++i) {
        TRVItem& item = part.GetItem(i);
        if (item.Start == TRVItemStart::ParaStart)
            paraNo = item.ParaNo;
        else
            item.ParaNo = paraNo;
        if (auto* table = part.GetTable(i))
            table->ForEachCell([](int, int, TRVTableCell& cell) { NormalizePart(cell.Data(), true); });
    }
    // A cell is never left without an item, while an empty document or note body may stay empty.
    if (isCell && part.IsEmpty())
        part.AddNL(QString(), 0, 0);
}

} // namespace

// Only the style's address is kept, so the style must outlive its use by this document.
TRVDocument::TRVDocument(TRVStyle& style) : FStyle(&style) {}

TRVDocument::~TRVDocument() = default;

// Nested documents hold their own style pointer, so it has to be passed down to them. The style
// numbers in the items are not translated and must make sense in the new style.
void TRVDocument::AssignStyle(TRVStyle& style) {
    FStyle = &style;
    for (auto& item : FItems)
        if (auto* table = dynamic_cast<TRVTableItem*>(item.get()))
            table->AssignStyle(style);
        else if (TRVNoteItem* note = NoteOf(*item))
            note->AssignStyle(style);
}

void TRVDocument::CheckIndex(int index) const {
    if (index < 0 || index >= ItemCount())
        throw ERangeError(QStringLiteral("Item index %1 out of range (0..%2)").arg(index).arg(ItemCount() - 1));
}

// The lookup itself is the check and its result is dropped. std::as_const selects read-only access
// to the style.
void TRVDocument::CheckTextStyle(int styleNo) const { (void)std::as_const(*FStyle).TextStyle(styleNo); }

void TRVDocument::CheckParaStyle(int paraNo) const { (void)std::as_const(*FStyle).ParaStyle(paraNo); }

// Every adding method ends here. A paraNo of 0 or more starts a paragraph with that number, and a
// negative one continues the last paragraph where that is possible. The caller has already checked
// the number.
int TRVDocument::Append(std::unique_ptr<TRVItem> item, int paraNo) {
    // The pending checkpoint belongs before the new item. If that item has its own, an empty text
    // is appended first to carry the pending one; that inner call has a free slot, so the
    // recursion stops after one level. The reset is needed because a moved-from optional still
    // counts as set.
    if (FTrailing) {
        if (item->Checkpoint)
            Append(std::make_unique<TRVTextItem>(QString(), 0), -1);
        else
            item->Checkpoint = std::move(FTrailing);
        FTrailing.reset();
    }
    // Looked up only now, as the step above may have appended an item that becomes the
    // predecessor.
    const TRVItem* last = FItems.empty() ? nullptr : FItems.back().get();
    if (paraNo >= 0) {
        item->ParaNo = paraNo;
        item->Start = TRVItemStart::ParaStart;
    } else if (!last || BreaksParagraphs(*last) || BreaksParagraphs(*item)) {
        // A table or break, or whatever follows one, starts a paragraph even when not asked to,
        // reusing the previous paragraph number, or 0 in an empty document.
        item->ParaNo = last ? last->ParaNo : 0;
        item->Start = TRVItemStart::ParaStart;
    } else {
        item->ParaNo = last->ParaNo;
        // Only a paragraph start is turned into a continuation; an item that begins a new line
        // within the paragraph keeps that start.
        if (item->Start == TRVItemStart::ParaStart)
            item->Start = TRVItemStart::Continue;
    }
    FItems.push_back(std::move(item));
    return ItemCount() - 1;
}

int TRVDocument::AddNL(const QString& text, int styleNo, int paraNo, const std::string& tag) {
    // Both numbers are checked before anything is built, so a rejected call leaves the document
    // unchanged.
    CheckTextStyle(styleNo);
    if (paraNo >= 0)
        CheckParaStyle(paraNo);
    auto item = std::make_unique<TRVTextItem>(text, styleNo);
    item->Tag = tag;
    item->Start = TRVItemStart::Continue;
    return Append(std::move(item), paraNo);
}

int TRVDocument::Add(const QString& text, int styleNo, const std::string& tag) {
    return AddNL(text, styleNo, -1, tag);
}

int TRVDocument::AddTab(int textStyleNo, int paraNo) {
    CheckTextStyle(textStyleNo);
    if (paraNo >= 0)
        CheckParaStyle(paraNo);
    auto item = std::make_unique<TRVTabItem>(textStyleNo);
    item->Start = TRVItemStart::Continue;
    return Append(std::move(item), paraNo);
}

int TRVDocument::AddBreak(int paraNo) {
    CheckParaStyle(paraNo);
    return Append(std::make_unique<TRVBreakItem>(), paraNo);
}

int TRVDocument::AddPicture(const QString& name, const QImage& image, int paraNo, const std::string& tag) {
    if (paraNo >= 0)
        CheckParaStyle(paraNo);
    auto item = std::make_unique<TRVPictureItem>(image);
    item->ItemName = name;
    item->Tag = tag;
    item->Start = TRVItemStart::Continue;
    return Append(std::move(item), paraNo);
}

int TRVDocument::AddControl(const QString& name, QObject* control, int paraNo) {
    if (paraNo >= 0)
        CheckParaStyle(paraNo);
    auto item = std::make_unique<TRVControlItem>(control);
    item->ItemName = name;
    item->Start = TRVItemStart::Continue;
    return Append(std::move(item), paraNo);
}

int TRVDocument::AddItem(const QString& name, std::unique_ptr<TRVItem> item) {
    if (!item)
        throw ERangeError(QStringLiteral("No item to add"));
    item->ItemName = name;
    // The item's own Start decides: a paragraph start passes on its ParaNo, with a negative one
    // raised to 0, and anything else passes -1 to continue the paragraph.
    const int paraNo = item->Start == TRVItemStart::ParaStart ? std::max(item->ParaNo, 0) : -1;
    if (paraNo >= 0)
        CheckParaStyle(paraNo);
    return Append(std::move(item), paraNo);
}

void TRVDocument::AddNamedCheckpoint(const QString& name, const std::string& tag, bool raiseEvent) {
    // Only one checkpoint can be pending, so an earlier one is first settled on an empty text
    // item.
    if (FTrailing)
        Append(std::make_unique<TRVTextItem>(QString(), 0), -1);
    FTrailing = TRVCheckpoint{name, tag, raiseEvent};
}

// Places the item as it is: unlike Append, it adjusts neither Start nor ParaNo and leaves a
// pending checkpoint alone. An index equal to ItemCount() inserts at the end.
void TRVDocument::InsertItem(int index, std::unique_ptr<TRVItem> item) {
    if (index < 0 || index > ItemCount())
        throw ERangeError(QStringLiteral("Insert position %1 out of range (0..%2)").arg(index).arg(ItemCount()));
    if (!item)
        throw ERangeError(QStringLiteral("No item to insert"));
    FItems.insert(FItems.begin() + index, std::move(item));
}

// Ownership passes to the caller. The items that remain keep their starts, even if the first one
// was taken.
std::unique_ptr<TRVItem> TRVDocument::ExtractItem(int index) {
    CheckIndex(index);
    auto item = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    return item;
}

void TRVDocument::MoveItemsTo(TRVDocument& target) {
    std::vector<std::unique_ptr<TRVItem>> items = std::move(FItems);
    FItems.clear();
    for (auto& item : items) {
        // The name is copied first because the item pointer is moved away in the same call that
        // needs the name.
        const QString name = item->ItemName;
        target.AddItem(name, std::move(item));
    }
}

void TRVDocument::DeleteItems(int first, int count) {
    if (count <= 0)
        return;
    CheckIndex(first);
    // Comparing with the remaining count avoids computing first + count, which could overflow for
    // a huge count.
    if (count > ItemCount() - first)
        throw ERangeError(QStringLiteral("Cannot delete %1 items from item %2 of %3").arg(count).arg(first).arg(ItemCount()));
    FItems.erase(FItems.begin() + first, FItems.begin() + first + count);
    // The first item of a document must start a paragraph, whatever it was before.
    if (first == 0 && !FItems.empty())
        FItems.front()->Start = TRVItemStart::ParaStart;
}

void TRVDocument::Clear() {
    FItems.clear();
    // Otherwise the old pending checkpoint would attach itself to the first item added after
    // clearing.
    FTrailing.reset();
}

TRVItem& TRVDocument::GetItem(int index) {
    CheckIndex(index);
    return *FItems[size_t(index)];
}

const TRVItem& TRVDocument::GetItem(int index) const {
    CheckIndex(index);
    return *FItems[size_t(index)];
}

int TRVDocument::GetItemStyle(int index) const { return GetItem(index).StyleNo(); }

void TRVDocument::SetItemStyle(int index, int styleNo) {
    TRVItem& item = GetItem(index);
    CheckTextStyle(styleNo);
    if (auto* text = dynamic_cast<TRVTextItem*>(&item))
        text->TextStyleNo = styleNo;
    else if (auto* tab = dynamic_cast<TRVTabItem*>(&item))
        tab->TextStyleNo = styleNo;
    else
        throw ERangeError(QStringLiteral("Item %1 has no text style").arg(index));
}

int TRVDocument::GetItemPara(int index) const { return GetItem(index).ParaNo; }

// Changes this one item only. Normalize later overwrites the number unless the item starts its
// paragraph.
void TRVDocument::SetItemPara(int index, int paraNo) {
    TRVItem& item = GetItem(index);
    CheckParaStyle(paraNo);
    item.ParaNo = paraNo;
}

const std::string& TRVDocument::GetItemTag(int index) const { return GetItem(index).Tag; }

void TRVDocument::SetItemTag(int index, const std::string& tag) { GetItem(index).Tag = tag; }

QString TRVDocument::GetItemText(int index) const {
    const TRVItem& item = GetItem(index);
    if (auto* text = dynamic_cast<const TRVTextItem*>(&item))
        return text->Text;
    return item.ItemName;
}

void TRVDocument::SetItemText(int index, const QString& text) {
    TRVItem& item = GetItem(index);
    if (auto* textItem = dynamic_cast<TRVTextItem*>(&item))
        textItem->Text = text;
    else
        item.ItemName = text;
}

const QString& TRVDocument::GetItemName(int index) const { return GetItem(index).ItemName; }

void TRVDocument::SetItemName(int index, const QString& name) { GetItem(index).ItemName = name; }

bool TRVDocument::IsParaStart(int index) const { return GetItem(index).Start == TRVItemStart::ParaStart; }

bool TRVDocument::IsFromNewLine(int index) const { return GetItem(index).Start != TRVItemStart::Continue; }

TRVItemStart TRVDocument::GetItemStart(int index) const { return GetItem(index).Start; }

void TRVDocument::SetItemStart(int index, TRVItemStart start) { GetItem(index).Start = start; }

// Gives nullptr for an item that is not a table, but throws for a bad index. The document keeps
// ownership.
TRVTableItem* TRVDocument::GetTable(int index) const {
    CheckIndex(index);
    return dynamic_cast<TRVTableItem*>(FItems[size_t(index)].get());
}

const TRVCheckpoint* TRVDocument::GetCheckpoint(int index) const {
    const TRVItem& item = GetItem(index);
    return item.Checkpoint ? &*item.Checkpoint : nullptr;
}

void TRVDocument::SetCheckpointInfo(int index, const QString& name, const std::string& tag, bool raiseEvent) {
    GetItem(index).Checkpoint = TRVCheckpoint{name, tag, raiseEvent};
}

void TRVDocument::RemoveCheckpoint(int index) { GetItem(index).Checkpoint.reset(); }

// The first match wins. A checkpoint still pending after the last item is reported as ItemCount(),
// so with three items the result can be 3, which is no valid item index; -1 means not found.
int TRVDocument::FindCheckpoint(const QString& name) const {
    for (int i = 0; i < ItemCount(); ++i)
        if (FItems[size_t(i)]->Checkpoint && FItems[size_t(i)]->Checkpoint->Name == name)
            return i;
    if (FTrailing && FTrailing->Name == name)
        return ItemCount();
    return -1;
}

void TRVDocument::Normalize() { NormalizePart(*this, false); }

// Marks the styles in use, deletes the others, then renumbers the items. Only this document and
// its nested content are walked, so call it on the outermost document, and not while another
// document relies on the same style's numbers.
void TRVDocument::DeleteUnusedStyles(bool text, bool para, bool /*list*/) {
    std::vector<bool> usedText(size_t(FStyle->TextStyleCount()), false);
    std::vector<bool> usedPara(size_t(FStyle->ParaStyleCount()), false);
    auto mark = [](std::vector<bool>& used, int index) {
        if (index >= 0 && index < int(used.size()))
            used[size_t(index)] = true;
    };
    ForEachItemDeep(*this, [&](TRVItem& item) {
        mark(usedPara, item.ParaNo);
        if (const int* styleNo = TextStyleOfItem(item))
            mark(usedText, *styleNo);
    });
    // The style a used link style goes back to stays too.
    for (size_t i = 0; i < usedText.size(); ++i)
        if (usedText[i])
            mark(usedText, FStyle->TextStyles()[i].NextStyleNo);
    std::vector<int> textMap, paraMap;
    if (text) {
        textMap = DeleteUnused(FStyle->TextStyles(), usedText);
        // NextStyleNo is an index into the same list, so it goes through the same map; a target
        // outside the old list becomes -1.
        for (TRVTextStyle& style : FStyle->TextStyles())
            if (style.NextStyleNo >= 0)
                style.NextStyleNo =
                    style.NextStyleNo < int(textMap.size()) ? textMap[size_t(style.NextStyleNo)] : -1;
    }
    if (para)
        paraMap = DeleteUnused(FStyle->ParaStyles(), usedPara);
    auto remap = [](const std::vector<int>& map, int index) {
        // Deleted or invalid numbers become 0, the entry that is always kept. With the map 0, -1,
        // -1, 1, number 3 becomes 1, while 2 and 9 become 0.
        return index >= 0 && index < int(map.size()) && map[size_t(index)] >= 0 ? map[size_t(index)] : 0;
    };
    ForEachItemDeep(*this, [&](TRVItem& item) {
        if (para)
            item.ParaNo = remap(paraMap, item.ParaNo);
        // Without text cleanup textMap is empty, and remapping through it would reset every text
        // style to 0.
        if (!text)
            return;
        if (int* styleNo = TextStyleOfItem(item))
            *styleNo = remap(textMap, *styleNo);
    });
}

// Gives one number per item: all items of a list paragraph share its number, and items outside
// lists get 0.
std::vector<int> TRVDocument::ListNumbers() const {
    std::vector<int> numbers(FItems.size(), 0);
    // The count of each level: its kind and last number; a kind of None is
    // no count.
    struct TCount {
        TRVListKind Kind = TRVListKind::None;
        int Number = 0;
    };
    TCount counts[TRVParaProps::MaxListLevel + 1];
    int number = 0;
    for (size_t i = 0; i < FItems.size(); ++i) {
        const TRVItem& item = *FItems[i];
        const bool paraStart = i == 0 || item.Start == TRVItemStart::ParaStart || BreaksParagraphs(*FItems[i - 1]);
        if (paraStart) {
            const TRVParaStyle* para = nullptr;
            if (!BreaksParagraphs(item) && item.ParaNo >= 0 && item.ParaNo < FStyle->ParaStyleCount())
                para = &std::as_const(*FStyle).ParaStyle(item.ParaNo);
            if (!para || para->ListKind == TRVListKind::None) {
                // A paragraph without a list, a table or a break ends the counts at every level,
                // so a later list starts afresh.
                std::fill(std::begin(counts), std::end(counts), TCount());
                number = 0;
            } else {
                // Clamping keeps the index inside counts, which has one slot per level.
                const int level = std::clamp(para->ListLevel, 0, TRVParaProps::MaxListLevel);
                TCount& count = counts[level];
                // A level counts on only while its kind stays the same. With one kind and a
                // ListStart of 1, paragraphs at levels 0, 0, 1, 1, 0 get 1, 2, 1, 2, 3.
                count.Number = count.Kind == para->ListKind ? count.Number + 1 : para->ListStart;
                count.Kind = para->ListKind;
                number = count.Number;
                // The levels below begin anew after this paragraph.
                std::fill(std::begin(counts) + level + 1, std::end(counts), TCount());
            }
        }
        numbers[i] = number;
    }
    return numbers;
}

void TRVDocument::AppendCopy(const TRVDocument& source, int first, int last) {
    // The end is fixed before the loop, so items appended on the way do not extend it. An empty
    // source gives -1 and copies nothing.
    if (last < 0)
        last = source.ItemCount() - 1;
    for (int i = first; i <= last; ++i) {
        const TRVItem& item = source.GetItem(i);
        AddItem(item.ItemName, item.Clone());
    }
}

void TRVDocument::AppendCopy(const TRVDocument& source, const TRVItemRange& range) {
    for (int i = range.First; i <= range.Last; ++i) {
        const TRVItem& item = source.GetItem(i);
        std::unique_ptr<TRVItem> copy = item.Clone();
        if (auto* text = dynamic_cast<TRVTextItem*>(copy.get())) {
            const int from = range.From(i);
            const int to = range.To(i, int(text->Text.size()));
            // The range can cut into text items: from 2 and to 5 leave "cde" of "abcdef". The
            // length is held at 0 or more because QString::mid takes -1 to mean the whole rest.
            if (from > 0 || to < int(text->Text.size()))
                text->Text = text->Text.mid(from, std::max(0, to - from));
        } else if (auto* table = dynamic_cast<TRVTableItem*>(copy.get())) {
            // The clone's nested content must look up its numbers in this document's style, not
            // the source's.
            table->AssignStyle(*FStyle);
        } else if (TRVNoteItem* note = NoteOf(*copy)) {
            note->AssignStyle(*FStyle);
        }
        // The copied piece starts its own paragraph even when the range begins in mid-paragraph,
        // so it does not run on from the text already here.
        if (i == range.First)
            copy->Start = TRVItemStart::ParaStart;
        AddItem(item.ItemName, std::move(copy));
    }
    // The source's pending checkpoint sits after its last item, so it is copied only when the
    // range reaches that item.
    if (range.Last == source.ItemCount() - 1)
        if (const TRVCheckpoint* trailing = source.TrailingCheckpoint())
            AddNamedCheckpoint(trailing->Name, trailing->Tag, trailing->RaiseEvent);
}
