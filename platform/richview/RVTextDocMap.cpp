/*
 * Converts a document of items (TRVDocument) into a QTextDocument and reads it back, and keeps the
 * map that ties items and offsets to Qt's positions. The writer puts a prototype of each item in
 * the store and its id in the format as PropItemId; the reader looks that id up to restore what a
 * Qt format does not carry. Table cells are documents of their own, so both directions recurse
 * into them. The map is filled by the writer or the reader in the order of positions, which its
 * binary searches depend on, and it is cleared at the start of a whole write or read. Further
 * functions turn notes and colours into plain Qt content for a document that is drawn without the
 * view's help.
 */
#include "platform/richview/RVTextDocMap.h"

#include "foundation/text/TextUtils.h"
#include "foundation/ui/SystemColors.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/RVQtFormats.h"

#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace RVQt;

namespace {

// Characters that stand for structure in the Qt text: the separator goes before an item that
// starts a new line inside its paragraph, the zero width space holds an empty text item that has a
// checkpoint, and the object character stands for a note or a control. Each takes one position,
// which the leads and lengths in the map count on.
constexpr QChar LineSeparator(0x2028);
constexpr QChar ZeroWidthSpace(0x200B);
constexpr QChar ObjectChar(0xFFFC);

// Asks the item itself and not the place's Length: an empty item held by a zero width space has
// Length 1 in the Qt text, but its text length is 0. Items that are not text give 0.
int TextLengthOf(const TRVItemPlace& place, const TRVDocument& part) {
    return place.Text ? int(part.GetItemText(place.ItemNo).size()) : 0;
}

// The store's id makes the name, so two pictures written from one store do not share a name; id 7
// gives "rvpic:7".
QString PictureName(int id) { return QStringLiteral("rvpic:%1").arg(id); }

// A picture's side while its size is not known, and once it is known that
// its size cannot be (its header cannot be read): the placeholder of a
// picture that cannot be drawn at the size paper gives such a picture.
constexpr int PlaceholderShownSize = 8;
constexpr int RefusedShownSize = 32;

// A number outside the sheet falls back to style 0, so it is not used as an index past the list:
// with 3 styles, 2 stays 2, while 3 and -1 become 0.
int ValidPara(const TRVStyle& sheet, int paraNo) { return paraNo >= 0 && paraNo < sheet.ParaStyleCount() ? paraNo : 0; }

int ValidText(const TRVStyle& sheet, int styleNo) {
    return styleNo >= 0 && styleNo < sheet.TextStyleCount() ? styleNo : 0;
}

// Widths read from a QTextDocument, clamped to what a document may hold.
int LineWidth(double pixels) { return RVLimits::ToInt(pixels, 0, RVLimits::MaxLineWidth); }

// A table or cell width: pixels, or negative for percent; 0 automatic.
int BestWidth(const QTextLength& length) {
    // The value is clamped before the sign is put on, so the sign alone tells percent from pixels:
    // a fixed 200 gives 200, 50 percent gives -50.
    const int value = RVLimits::ToInt(length.rawValue(), 0, RVLimits::MaxTableLength);
    switch (length.type()) {
    case QTextLength::FixedLength:
        return value;
    case QTextLength::PercentageLength:
        return -value;
    default:
        return 0;
    }
}

// Tables and breaks take blocks of their own, so what follows one begins a paragraph whatever its
// Start says. The test for i == 0 comes first because the look at the item before needs one.
bool StartsParagraph(const TRVDocument& part, int i) {
    if (i == 0 || part.GetItem(i).Start == TRVItemStart::ParaStart)
        return true;
    const int previous = part.GetItemStyle(i - 1);
    return previous == rvsTable || previous == rvsBreak;
}

// The text style of the text around an item: the text before it in its
// paragraph, else the text after it, else style 0.
int SurroundingTextStyle(const TRVDocument& part, int i) {
    // The step back is made inside the condition, so the paragraph's first item is still looked at
    // before the loop ends. With a paragraph of items 4 to 6 and i = 6, it looks at 5, then at 4,
    // and stops because 4 starts the paragraph.
    for (int j = i; j > 0 && !StartsParagraph(part, j);)
        if (const int style = part.GetItemStyle(--j); style >= 0)
            return style;
    // Going forward, the start of the next paragraph ends the search, so a note alone in its
    // paragraph does not borrow a style from the one below.
    for (int j = i + 1; j < part.ItemCount() && !StartsParagraph(part, j); ++j)
        if (const int style = part.GetItemStyle(j); style >= 0)
            return style;
    return 0;
}

// The look of a note's mark: its style, raised.
QTextCharFormat MarkFormat(const TRVStyle& sheet, const TRVNoteItem& note) {
    QTextCharFormat format = TextStyleFormat(sheet, ValidText(sheet, note.TextStyleNo));
    format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    return format;
}

} // namespace

// ---------------------------------------------------------------------------
// TRVDocMap

void TRVDocMap::Clear() {
    // These go together: FByPart and FJumps hold indices into FLeaves and FTables, and would point
    // at nothing if the lists were emptied without them.
    FRoot = nullptr;
    FLeaves.clear();
    FTables.clear();
    FByPart.clear();
    FCells.clear();
    FJumps.clear();
}

// Leaves have to come in the order of their positions, since the lookups by position search
// FLeaves with lower_bound and upper_bound. The place is copied so that its jump id can be filled
// in.
void TRVDocMap::AddLeaf(const TRVItemPlace& place) {
    TRVItemPlace added = place;
    // The jump id is the item's index in FJumps, so jumps are numbered in document order from 0.
    // FJumps gets the index the leaf is about to have, which is right only while the leaf is not
    // yet pushed.
    if (added.Text && std::as_const(added.Part->Style()).TextStyle(added.Part->GetItemStyle(added.ItemNo)).Jump) {
        added.JumpId = int(FJumps.size());
        FJumps.push_back(int(FLeaves.size()));
    }
    // For each part, a list indexed by item number: -1 means no entry, 0 and up is an index into
    // FLeaves, -2 and below stands for a table. Growing it with -1 keeps skipped item numbers
    // marked as having no entry.
    auto& items = FByPart[added.Part];
    if (int(items.size()) <= added.ItemNo)
        items.resize(size_t(added.ItemNo) + 1, -1);
    items[size_t(added.ItemNo)] = int(FLeaves.size());
    FLeaves.push_back(added);
}

void TRVDocMap::AddTable(TRVDocument* part, int itemNo, QTextTable* table) {
    auto& items = FByPart[part];
    if (int(items.size()) <= itemNo)
        items.resize(size_t(itemNo) + 1, -1);
    // Table n is kept as -2 - n, which cannot be taken for a leaf or for no entry: table 0 gives
    // -2, table 3 gives -5. The same sum, -2 - entry, turns it back.
    items[size_t(itemNo)] = -2 - int(FTables.size());
    FTables.push_back({part, itemNo, table});
}

// Keyed by the cell's own document, so that from a part one can climb to the part and table around
// it. The root gets no entry here, and CellOf gives null for it.
void TRVDocMap::AddCell(TRVDocument* cellPart, const TRVCellPlace& cell) { FCells[cellPart] = cell; }

// The index of the first leaf that starts at or after the position, or the number of leaves when
// there is none. With starts at 0, 5 and 9, position 5 gives 1, 6 gives 2 and 10 gives 3.
int TRVDocMap::FirstLeafFrom(int position) const {
    const auto it = std::lower_bound(FLeaves.begin(), FLeaves.end(), position,
                                     [](const TRVItemPlace& place, int pos) { return place.Start < pos; });
    return int(it - FLeaves.begin());
}

// Takes the last leaf that starts at or before the position and then tests that it reaches over
// it, since End() is one past its last character. With leaves at 0 to 4 and 5 to 9, position 4 is
// a paragraph's end and gives -1.
int TRVDocMap::LeafOfChar(int position) const {
    const auto it = std::upper_bound(FLeaves.begin(), FLeaves.end(), position,
                                     [](int pos, const TRVItemPlace& place) { return pos < place.Start; });
    if (it == FLeaves.begin())
        return -1;
    const int i = int(it - FLeaves.begin()) - 1;
    return position < FLeaves[size_t(i)].End() ? i : -1;
}

// Turns a caret position into an item and an offset. Offsets in text count from 1 (before the
// first character) to length + 1 (after the last); other items have 0 before and 1 after. Where
// two items meet, the earlier one is chosen unless preferNext asks for the later. The three
// results are written only when it returns true.
bool TRVDocMap::PlaceOfPosition(int position, TRVDocument*& part, int& itemNo, int& offset, bool preferNext) const {
    const auto it = std::upper_bound(FLeaves.begin(), FLeaves.end(), position,
                                     [](int pos, const TRVItemPlace& place) { return pos < place.Start; });
    if (it == FLeaves.begin())
        return false;
    const int i = int(it - FLeaves.begin()) - 1;
    const TRVItemPlace& leaf = FLeaves[size_t(i)];
    // The place after the whole leaf: offset 6 for a text of 5 characters, 1 for an item that is
    // not text.
    const auto atEnd = [&](const TRVItemPlace& l) {
        part = l.Part;
        itemNo = l.ItemNo;
        offset = l.Text ? TextLengthOf(l, *l.Part) + 1 : 1;
        return true;
    };
    if (preferNext && position == leaf.End() && size_t(i) + 1 < FLeaves.size()
        && FLeaves[size_t(i) + 1].TextStart() == position) {
        const TRVItemPlace& next = FLeaves[size_t(i) + 1];
        part = next.Part;
        itemNo = next.ItemNo;
        offset = next.Text ? 1 : 0;
        return true;
    }
    // Inside the leaf or at its end. For "abc" whose text starts at 10, position 12 gives offset
    // 3. The clamp matters for an empty item held by a zero width space: the position after the
    // mark would give 2, but a text of length 0 has only offset 1.
    if (position > leaf.TextStart() && position <= leaf.End()) {
        part = leaf.Part;
        itemNo = leaf.ItemNo;
        offset = leaf.Text ? std::clamp(position - leaf.TextStart() + 1, 1, TextLengthOf(leaf, *leaf.Part) + 1) : 1;
        return true;
    }
    // Either before the leaf's line separator or right before its text; the two are the same
    // position when it has no separator.
    if (position == leaf.TextStart() || position == leaf.Start) {
        // With "abc" at 0 to 3 and the next item at 3, position 3 is offset 4 of the first item,
        // or offset 1 of the second with preferNext. If the second item begins with a line
        // separator, position 3 is still on the line above, so it stays with the first item even
        // with preferNext; position 4 is then the second item's own.
        if (i > 0 && FLeaves[size_t(i) - 1].End() == position && !(preferNext && position == leaf.TextStart()))
            return atEnd(FLeaves[size_t(i) - 1]);
        part = leaf.Part;
        itemNo = leaf.ItemNo;
        offset = leaf.Text ? 1 : 0;
        return true;
    }
    // Left over are positions past the end of the last leaf that starts at or before them; they
    // belong to no item.
    return false;
}

// The way back from PlaceOfPosition, with the same offsets. -1 means that the part or the item has
// no entry in the map, so callers have to test for it before moving a cursor.
int TRVDocMap::PositionOf(const TRVDocument* part, int itemNo, int offset) const {
    const auto found = FByPart.find(part);
    if (found == FByPart.end() || itemNo < 0 || itemNo >= int(found->second.size()))
        return -1;
    const int entry = found->second[size_t(itemNo)];
    // A table has just two places from outside: offset 0 is the position before its first cell, a
    // greater one is the position after its last. WriteTable goes on writing at that same second
    // position.
    if (entry <= -2) {
        const QTextTable* table = FTables[size_t(-2 - entry)].Table;
        return offset <= 0 ? table->firstPosition() - 1 : table->lastPosition() + 1;
    }
    if (entry < 0)
        return -1;
    const TRVItemPlace& leaf = FLeaves[size_t(entry)];
    // An item that is not text has only a before and an after, so offsets above 0 count as after.
    if (!leaf.Text)
        return offset <= 0 ? leaf.TextStart() : leaf.End();
    const int length = TextLengthOf(leaf, *leaf.Part);
    // Without a character of its own the item's start and end coincide. With a zero width space
    // they differ by one, and offset 2 or more goes behind the mark, so that typing there follows
    // it.
    if (length == 0)
        return offset <= 1 ? leaf.TextStart() : leaf.End();
    // Offset 1 is the text's first position. For "abc" at 10, offsets 1 and 4 give 10 and 13,
    // while 0 and 9 are drawn in to the same two ends.
    return leaf.TextStart() + std::clamp(offset - 1, 0, length);
}

// Gives null both for an item that was not recorded and for a table, which has its own lookup. The
// pointer goes into FLeaves, so it is not to be kept across AddLeaf or Clear.
const TRVItemPlace* TRVDocMap::Leaf(const TRVDocument* part, int itemNo) const {
    const auto found = FByPart.find(part);
    if (found == FByPart.end() || itemNo < 0 || itemNo >= int(found->second.size()))
        return nullptr;
    const int entry = found->second[size_t(itemNo)];
    return entry >= 0 ? &FLeaves[size_t(entry)] : nullptr;
}

// The counterpart of Leaf: entries of -2 and below are tables, and a leaf's entry gives null.
QTextTable* TRVDocMap::Table(const TRVDocument* part, int itemNo) const {
    const auto found = FByPart.find(part);
    if (found == FByPart.end() || itemNo < 0 || itemNo >= int(found->second.size()))
        return nullptr;
    const int entry = found->second[size_t(itemNo)];
    return entry <= -2 ? FTables[size_t(-2 - entry)].Table : nullptr;
}

// Walks the list of tables, so its cost grows with their number. When the table is not in the map,
// part and itemNo are left as they were.
bool TRVDocMap::TableItemOf(const QTextTable* table, TRVDocument*& part, int& itemNo) const {
    for (const TableEntry& entry : FTables) {
        if (entry.Table == table) {
            part = entry.Part;
            itemNo = entry.ItemNo;
            return true;
        }
    }
    return false;
}

const TRVCellPlace* TRVDocMap::CellOf(const TRVDocument* part) const {
    const auto found = FCells.find(part);
    return found == FCells.end() ? nullptr : &found->second;
}

// Goes from the jump id to the leaf's index and from there to the leaf. An id out of range, such
// as one kept from a longer document, gives null.
const TRVItemPlace* TRVDocMap::Jump(int jumpId) const {
    if (jumpId < 0 || jumpId >= int(FJumps.size()))
        return nullptr;
    return &FLeaves[size_t(FJumps[size_t(jumpId)])];
}

// ---------------------------------------------------------------------------
// TRVItemStore

TRVItemStore::TRVItemStore() = default;
TRVItemStore::~TRVItemStore() = default;

// Gives the item a new id and keeps a copy of it, so that later changes to the item do not reach
// the prototype. The control of a control item is kept in a list of its own, from which the reader
// fetches it by the same id.
int TRVItemStore::Add(const TRVItem& item) {
    const int id = FNextId++;
    if (auto* table = dynamic_cast<const TRVTableItem*>(&item)) {
        // A table is kept as a shell, without its cells: their items are written one by one and
        // get prototypes and ids of their own.
        FPrototypes[id] = CloneTableShell(*table);
    } else {
        FPrototypes[id] = item.Clone();
        if (auto* control = dynamic_cast<const TRVControlItem*>(&item))
            FControls[id] = control->Control();
    }
    return id;
}

// Null for an id the store does not hold, which the reader treats like text from elsewhere. The
// store keeps ownership of what it returns, and Clear ends it.
const TRVItem* TRVItemStore::Prototype(int id) const {
    const auto found = FPrototypes.find(id);
    return found == FPrototypes.end() ? nullptr : found->second.get();
}

TRVItem* TRVItemStore::Prototype(int id) {
    const auto found = FPrototypes.find(id);
    return found == FPrototypes.end() ? nullptr : found->second.get();
}

// A side that is set wins and the other comes from the picture's own size, without keeping the
// proportions: a picture of 100 by 50 with Width 200 and no Height is laid out at 200 by 50. With
// no own size known the unset sides are 8, or 32 once the picture is known to be undrawable.
QSize PictureLaidOutSize(const TRVPictureItem& picture) {
    const QSize natural = picture.NaturalSize();
    const int placeholder = picture.CannotBeDrawnAt(QSize()) ? RefusedShownSize : PlaceholderShownSize;
    const QSize unset = natural.isValid() && !natural.isEmpty() ? natural : QSize(placeholder, placeholder);
    return {picture.Width > 0 ? picture.Width : unset.width(), picture.Height > 0 ? picture.Height : unset.height()};
}

QObject* TRVItemStore::Control(int id) const {
    const auto found = FControls.find(id);
    return found == FControls.end() ? nullptr : found->second.data();
}

// FNextId is left to run on. An id that stays behind in an old format then finds nothing, where a
// restarted count would lead it to an unrelated new item.
void TRVItemStore::Clear() {
    FPrototypes.clear();
    FControls.clear();
}

// The cells of a table are documents too, so the walk repeats itself in each and reaches controls
// in nested tables.
void ReleaseControls(TRVDocument& part) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        if (auto* control = dynamic_cast<TRVControlItem*>(&part.GetItem(i)))
            control->ReleaseControl();
        else if (TRVTableItem* table = part.GetTable(i))
            table->ForEachCell([](int, int, TRVTableCell& cell) { ReleaseControls(cell.Data()); });
    }
}

// Copies what belongs to the table as a whole. The 1 by 1 grid stands for nothing: ReadTable takes
// the rows and columns from the Qt table and only the properties, tag, paragraph number, name and
// checkpoint from here.
std::unique_ptr<TRVTableItem> CloneTableShell(const TRVTableItem& table) {
    auto shell = std::make_unique<TRVTableItem>(1, 1, table.Style(), false);
    shell->ParaNo = table.ParaNo;
    shell->Start = table.Start;
    shell->Tag = table.Tag;
    shell->ItemName = table.ItemName;
    shell->Checkpoint = table.Checkpoint;
    shell->SetProps(table.Props());
    return shell;
}

// ---------------------------------------------------------------------------
// TRVTextDocWriter

TRVTextDocWriter::TRVTextDocWriter(QTextDocument& doc, TRVItemStore& store, TRVDocMap* map)
    : FDoc(doc), FStore(store), FMap(map) {}

// Writes from the beginning of the document and reuses its first block, so the QTextDocument is
// expected to be empty. The map is emptied first because its leaves must start again in order of
// position.
void TRVTextDocWriter::WriteDocument(TRVDocument& part) {
    if (FMap) {
        FMap->Clear();
        FMap->SetRoot(&part);
    }
    QTextCursor cursor(&FDoc);
    // The edit block joins the many insertions into one undo step and holds back the layout until
    // the end.
    cursor.beginEditBlock();
    if (part.ItemCount() == 0) {
        // The one empty block is a paragraph of style 0 in text style 0, as
        // what an editor's user types into it will be.
        cursor.setBlockFormat(ParaStyleFormat(part.Style(), 0));
        cursor.setBlockCharFormat(TextStyleFormat(part.Style(), 0));
    }
    // The first flag says that the block at the cursor is there and unused, the second that the
    // first item is not to be joined to text before it.
    WritePart(cursor, part, true, false);
    cursor.endEditBlock();
}

// The first item goes on in the cursor's paragraph and leaves that paragraph's format as it is,
// unless it is a table or a break; later paragraphs get blocks of their own. The map is not
// cleared here, unlike in WriteDocument.
void TRVTextDocWriter::Insert(QTextCursor& cursor, TRVDocument& part) {
    cursor.beginEditBlock();
    WritePart(cursor, part, false, true);
    cursor.endEditBlock();
}

void TRVListNesting::Reset() { std::fill(std::begin(FLists), std::end(FLists), nullptr); }

// One list is remembered for each level. The one at this level is continued only if it is of the
// same kind; null tells the caller to begin a new list, as when bullets follow numbers.
QTextList* TRVListNesting::Continued(TRVListKind kind, int level) const {
    QTextList* list = FLists[std::clamp(level, 0, TRVParaProps::MaxListLevel)];
    return list && ListKindOf(list->format()) == kind ? list : nullptr;
}

void TRVListNesting::Place(int level, QTextList* list) {
    level = std::clamp(level, 0, TRVParaProps::MaxListLevel);
    FLists[level] = list;
    // Deeper lists end when a shallower paragraph comes. For levels 0, 1, 0, 1 the third paragraph
    // continues the first list, while the fourth starts a new list and so counts from its
    // beginning again.
    std::fill(std::begin(FLists) + level + 1, std::end(FLists), nullptr);
}

// Here start is the position before the line separator, lead the separator's length (0 or 1), and
// length counts the characters after it. Without a map there is nothing to do.
void TRVTextDocWriter::Record(TRVDocument& part, int itemNo, int start, int lead, int length, bool text) {
    if (!FMap)
        return;
    TRVItemPlace place;
    place.Part = &part;
    place.ItemNo = itemNo;
    place.Start = start;
    place.Lead = lead;
    place.Length = length;
    place.Text = text;
    FMap->AddLeaf(place);
}

// Writes the items of one part at the cursor. While blockFresh is true the cursor stands in a
// block that exists but belongs to no item yet: a paragraph then formats that block where it would
// otherwise insert one. Without this a cell, or the text after a table, would begin with an extra
// empty paragraph.
void TRVTextDocWriter::WritePart(QTextCursor& cursor, TRVDocument& part, bool blockFresh, bool joinFirst) {
    const TRVStyle& sheet = part.Style();
    // The paragraph joined continues its own list.
    TRVListNesting lists;
    if (QTextList* list = joinFirst ? cursor.currentList() : nullptr)
        lists.Place(ListLevelOf(list->format()), list);
    for (int i = 0; i < part.ItemCount(); ++i) {
        TRVItem& item = part.GetItem(i);
        if (auto* table = part.GetTable(i)) {
            WriteTable(cursor, part, i, *table);
            // Qt keeps a block behind a table and WriteTable leaves the cursor in it, so the next
            // item takes that block. Lists do not go on across a table.
            blockFresh = true;
            lists.Reset();
            continue;
        }
        // The id goes into the format below and is the link by which the reader finds this
        // prototype again. Tables are left out here because WriteTable adds them itself.
        const int id = FStore.Add(item);
        const int paraNo = ValidPara(sheet, item.ParaNo);
        const bool joining = joinFirst && i == 0;
        // A break takes a whole block without text. Qt knows only the ruler property; colour and
        // width travel in properties of the program's own so that they can be read back.
        if (item.StyleNo() == rvsBreak) {
            if (!blockFresh)
                cursor.insertBlock();
            const auto& line = static_cast<const TRVBreakItem&>(item);
            QTextBlockFormat format = ParaStyleFormat(sheet, paraNo);
            format.setProperty(PropBreak, true);
            format.setProperty(PropBreakColor, line.Color);
            format.setProperty(PropBreakWidth, line.Width);
            format.setProperty(PropItemId, id);
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                               QTextLength(QTextLength::PercentageLength, 100));
            cursor.setBlockFormat(format);
            cursor.setBlockCharFormat(QTextCharFormat());
            // The place has length 0, so the positions before and after the break are the same.
            Record(part, i, cursor.block().position(), 0, 0, false);
            blockFresh = false;
            lists.Reset();
            continue;
        }

        // An item joined to the cursor's paragraph must not open a block, though as item 0 it
        // counts as the start of a paragraph.
        const bool paraStart = StartsParagraph(part, i) && !joining;
        const bool emptyText = item.IsText() && static_cast<const TRVTextItem&>(item).Text.isEmpty();
        if (paraStart) {
            QTextBlockFormat format = ParaStyleFormat(sheet, paraNo);
            // An empty paragraph keeps its item in the block format (the
            // character format of a cell's first block is the cell's).
            if (emptyText && !item.Checkpoint) {
                format.setProperty(PropItemId, id);
                format.setProperty(PropTextStyle, ValidText(sheet, item.StyleNo()));
                if (!item.Tag.empty())
                    format.setProperty(PropTag, QByteArray::fromStdString(item.Tag));
            }
            // An unused block is formatted where it stands; otherwise a new one is begun behind
            // the previous paragraph.
            if (blockFresh)
                cursor.setBlockFormat(format);
            else
                cursor.insertBlock(format);
            blockFresh = false;
            // A paragraph outside lists closes the lists open so far, so two lists with plain text
            // between them are numbered apart. In a list, the block joins the one open at its
            // level, or createList starts one with this block as its first item.
            const TRVParaStyle& para = sheet.ParaStyle(paraNo);
            if (para.ListKind == TRVListKind::None) {
                lists.Reset();
            } else {
                QTextList* list = lists.Continued(para.ListKind, para.ListLevel);
                if (list)
                    list->add(cursor.block());
                else
                    list = cursor.createList(ListFormat(para.ListKind, para.ListLevel));
                lists.Place(para.ListLevel, list);
            }
        }

        QTextCharFormat format;
        // Text has its own style and a tab names one; a note looks like the text around it. Other
        // items get -1 and so a format without a text style.
        const int textStyle = item.IsText()              ? item.StyleNo()
                              : item.StyleNo() == rvsTab ? static_cast<const TRVTabItem&>(item).TextStyleNo
                              : NoteOf(item)             ? SurroundingTextStyle(part, i)
                                                         : -1;
        if (textStyle >= 0)
            format = TextStyleFormat(sheet, ValidText(sheet, textStyle));
        // Set after the style's format, since that assignment replaces the format as a whole and
        // would drop the id.
        format.setProperty(PropItemId, id);
        if (!item.Tag.empty())
            format.setProperty(PropTag, QByteArray::fromStdString(item.Tag));

        // Taken before the line separator is inserted, so that the item's place covers the
        // separator too.
        const int start = cursor.position();
        int lead = 0;
        // Only an item inside a paragraph needs the separator; at a paragraph's start the block
        // itself begins the line.
        if (!paraStart && !joining && item.Start == TRVItemStart::NewLine) {
            cursor.insertText(QString(LineSeparator), format);
            lead = 1;
        }

        if (item.IsText()) {
            const QString& text = static_cast<const TRVTextItem&>(item).Text;
            if (!text.isEmpty()) {
                cursor.insertText(text, format);
                Record(part, i, start, lead, int(text.size()), true);
            } else if (item.Checkpoint) {
                // A mark of no width keeps the item (and its checkpoint)
                // through edits.
                cursor.insertText(QString(ZeroWidthSpace), format);
                // Length 1 is the mark in the Qt text, while the item's text stays empty.
                // PlaceOfPosition and PositionOf allow for the difference.
                Record(part, i, start, lead, 1, true);
            } else {
                // No character was written, yet the place is recorded, so that a caret in an empty
                // paragraph finds its item.
                Record(part, i, start, lead, 0, true);
            }
            continue;
        }
        switch (item.StyleNo()) {
        case rvsTab:
            cursor.insertText(QStringLiteral("\t"), format);
            break;
        case rvsPicture: {
            // The view draws it (RVShownPictures.h): the document holds no
            // pixels of it, only its name and the size it takes.
            const auto& picture = static_cast<const TRVPictureItem&>(item);
            // The merge brings the id and the tag into the image's format; without the id the
            // reader could not find the picture's prototype and would look for an image by name.
            QTextImageFormat imageFormat;
            imageFormat.merge(format);
            imageFormat.setName(PictureName(id));
            const QSize size = PictureLaidOutSize(picture);
            imageFormat.setWidth(size.width());
            imageFormat.setHeight(size.height());
            cursor.insertImage(imageFormat);
            break;
        }
        case rvsFootnote:
        case rvsEndnote: {
            QTextCharFormat object = format;
            object.setObjectType(NoteObjectType);
            cursor.insertText(QString(ObjectChar), object);
            break;
        }
        default: {
            QTextCharFormat object = format;
            object.setObjectType(ControlObjectType);
            cursor.insertText(QString(ObjectChar), object);
        }
        }
        // Each branch above inserts exactly one character, so the length is 1; a new kind of item
        // has to keep to that or pass its own length.
        Record(part, i, start, lead, 1, false);
    }
}

// Works in a fixed order: the format and column widths, the empty Qt table, the merged cells, and
// then the cells' formats and content. The cursor ends behind the table.
void TRVTextDocWriter::WriteTable(QTextCursor& cursor, TRVDocument& part, int itemNo, TRVTableItem& table) {
    const int id = FStore.Add(table);
    QTextTableFormat format;
    format.setBorder(table.BorderWidth);
    format.setBorderStyle(table.BorderWidth > 0 ? QTextFrameFormat::BorderStyle_Solid
                                                : QTextFrameFormat::BorderStyle_None);
    if (const QColor color = ToQColor(table.BorderColor); color.isValid())
        format.setBorderBrush(color);
    format.setCellSpacing(table.CellHSpacing);
    format.setCellPadding(table.CellPadding);
    format.setMargin(0);
    // A positive width is in pixels, a negative one in percent and at most 100: -150 becomes 100
    // percent. 0 sets nothing and leaves the width to the layout.
    if (table.BestWidth > 0)
        format.setWidth(QTextLength(QTextLength::FixedLength, table.BestWidth));
    else if (table.BestWidth < 0)
        format.setWidth(QTextLength(QTextLength::PercentageLength, std::min(-table.BestWidth, 100)));
    // The view paints the colour itself, under its hooks (as cell colours).
    if (ToQColor(table.Color).isValid())
        format.setProperty(PropTableColor, table.Color);
    QList<QTextLength> widths;
    bool anyWidth = false;
    for (int c = 0; c < table.ColCount(); ++c) {
        QTextLength width(QTextLength::VariableLength, 0);
        // The first cell from the top that covers just this column and has a width decides. A
        // spanning cell is passed over because its width does not say how it divides: with a 300
        // wide cell across two columns in row 0 and a 120 wide one in row 1, the column gets 120.
        // Places covered by another cell have no cell and are skipped too.
        for (int r = 0; r < table.RowCount(); ++r) {
            const TRVTableCell* cell = table.Cells(r, c);
            if (cell && cell->ColSpan() == 1 && cell->BestWidth != 0) {
                width = cell->BestWidth > 0 ? QTextLength(QTextLength::FixedLength, cell->BestWidth)
                                            : QTextLength(QTextLength::PercentageLength, -cell->BestWidth);
                anyWidth = true;
                break;
            }
        }
        widths.append(width);
    }
    // With no width given the constraints stay out, and the layout is free to size the columns by
    // their content.
    if (anyWidth)
        format.setColumnWidthConstraints(widths);
    format.setProperty(PropItemId, id);

    QTextTable* qtable = cursor.insertTable(table.RowCount(), table.ColCount(), format);
    if (FMap)
        FMap->AddTable(&part, itemNo, qtable);
    // Merging is finished for the whole table before any cell is filled, because Qt moves the
    // content of the cells it merges. Spans are cut at the table's edge: RowSpan 5 at row 3 of 6
    // rows merges 3 rows.
    table.ForEachCell([&](int r, int c, TRVTableCell& cell) {
        if (cell.ColSpan() > 1 || cell.RowSpan() > 1)
            qtable->mergeCells(r, c, std::min(cell.RowSpan(), table.RowCount() - r),
                               std::min(cell.ColSpan(), table.ColCount() - c));
    });
    table.ForEachCell([&](int r, int c, TRVTableCell& cell) {
        QTextTableCell qcell = qtable->cellAt(r, c);
        // Starts from the format the cell has now, since Qt keeps the spans made by the merge in
        // it; setting a newly made format would lose them.
        QTextTableCellFormat cellFormat = qcell.format().toTableCellFormat();
        // The view paints cell colours itself, under its paint hooks; in
        // the format Qt would paint them over what the hooks drew.
        switch (cell.VAlign) {
        case TRVCellVAlign::Center:
            cellFormat.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            break;
        case TRVCellVAlign::Bottom:
            cellFormat.setVerticalAlignment(QTextCharFormat::AlignBottom);
            break;
        default:
            cellFormat.setVerticalAlignment(QTextCharFormat::AlignTop);
        }
        // A negative width means that the cell takes the table's, while 0 is a choice of its own:
        // no border at all.
        const int borderWidth = cell.BorderWidth >= 0 ? cell.BorderWidth : table.CellBorderWidth;
        if (borderWidth > 0) {
            const QColor color = ToQColor(cell.BorderColor != clNone ? cell.BorderColor : table.CellBorderColor);
            const QBrush brush = color.isValid() ? QBrush(color) : QBrush(Qt::black);
            // A side whose bit is not set gets width 0, so it stays undrawn while the others keep
            // the full width.
            const auto side = [&](std::uint8_t bit) { return cell.VisibleBorders & bit ? borderWidth : 0; };
            cellFormat.setLeftBorder(side(rvbLeft));
            cellFormat.setTopBorder(side(rvbTop));
            cellFormat.setRightBorder(side(rvbRight));
            cellFormat.setBottomBorder(side(rvbBottom));
            cellFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cellFormat.setBorderBrush(brush);
        }
        // The cell's values go in as they are, not as resolved above: a BorderWidth of -1 is read
        // back as -1 and so keeps following the table. The best width is stored even when it is 0,
        // because the reader takes its presence as the sign that this writer made the cell.
        cellFormat.setProperty(PropCellRotation, cell.Rotation);
        cellFormat.setProperty(PropCellBorderSides, int(cell.VisibleBorders));
        cellFormat.setProperty(PropCellBorderWidth, cell.BorderWidth);
        cellFormat.setProperty(PropCellBorderColor, cell.BorderColor);
        cellFormat.setProperty(PropCellColor, cell.Color);
        cellFormat.setProperty(PropCellBestWidth, cell.BestWidth);
        cellFormat.setProperty(PropCellBestHeight, cell.BestHeight);
        cellFormat.setProperty(PropCellVAlign, int(cell.VAlign));
        if (!cell.BackgroundImage.isNull())
            cellFormat.setProperty(PropCellBackImage, cell.BackgroundImage);
        qcell.setFormat(cellFormat);
        if (FMap)
            FMap->AddCell(&cell.Data(), TRVCellPlace{&part, itemNo, r, c});
        // A new Qt cell already has one empty block, hence the fresh block for WritePart. The cell
        // gets its own cursor, and the one outside is not moved by the lambda.
        QTextCursor cellCursor = qcell.firstCursorPosition();
        WritePart(cellCursor, cell.Data(), true, false);
    });
    // The position right behind the last cell is in the block after the table, where the next item
    // goes on.
    cursor.setPosition(qtable->lastPosition() + 1);
}

// Lists the notes' marks in document order with their numbers; going block by block also passes
// through the cells of tables. Footnotes and endnotes are counted apart, and the kind serves as
// the index, so its values have to stay 0 and 1.
std::vector<TRVNoteMark> NoteMarks(const QTextDocument& doc, const TRVItemStore& store) {
    std::vector<TRVNoteMark> marks;
    int counts[2] = {0, 0};
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() != NoteObjectType)
                continue;
            const int id = format.intProperty(PropItemId);
            const TRVItem* prototype = store.Prototype(id);
            const TRVNoteItem* note = prototype ? NoteOf(*prototype) : nullptr;
            // An id that is not in the store, or that belongs to something else, gives no mark and
            // takes no number.
            if (!note)
                continue;
            // Qt joins neighbouring characters of equal format into one fragment, so a note copied
            // right beside itself comes as a single fragment of two characters. Each becomes a
            // mark with a number of its own.
            for (int k = 0; k < fragment.length(); ++k)
                marks.push_back(
                    {fragment.position() + k, id, RVSeqText(note->Numbering, ++counts[int(note->Kind)])});
        }
    return marks;
}

// Turns the note objects into plain text: each mark becomes its raised number, and the notes'
// contents follow at the document's end below a rule. The marks are gathered before anything
// changes, since afterwards the objects are gone.
void PutNotesInText(QTextDocument& doc, TRVItemStore& store, const TRVStyle& sheet) {
    const std::vector<TRVNoteMark> marks = NoteMarks(doc, store);
    if (marks.empty())
        return;
    // NoteMarks lists only ids whose prototype is a note, so there is no test for null here; the
    // store must not be cleared while these marks are in use.
    const auto noteOf = [&store](const TRVNoteMark& mark) -> const TRVNoteItem& {
        return *NoteOf(*store.Prototype(mark.ItemId));
    };
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // From the last, so that the positions of the others stay.
    for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {
        cursor.setPosition(mark->Position);
        cursor.setPosition(mark->Position + 1, QTextCursor::KeepAnchor);
        cursor.insertText(mark->Text, MarkFormat(sheet, noteOf(*mark)));
    }
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat rule;
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                     QTextLength(QTextLength::PercentageLength, 100));
    cursor.insertBlock(rule, QTextCharFormat());
    // Footnotes are written first and endnotes after them. Both passes follow the marks in
    // document order, so the numbers rise within each kind.
    for (const TRVNoteKind kind : {TRVNoteKind::Footnote, TRVNoteKind::Endnote})
        for (const TRVNoteMark& mark : marks) {
            if (noteOf(mark).Kind != kind)
                continue;
            // Insert takes a document it may change, and the prototype is constant here, so a copy
            // of the note is written.
            std::unique_ptr<TRVItem> copy = noteOf(mark).Clone();
            TRVNoteItem& note = *NoteOf(*copy);
            TRVDocument& content = note.Document();
            // The number and the note's first paragraph share a block, so that block takes the
            // style of the content's first item. The space after the number takes that item's text
            // style, or style 0 when it is not text or there is no content.
            const int paraNo = content.IsEmpty() ? 0 : content.GetItem(0).ParaNo;
            const int textNo = content.IsEmpty() || content.GetItemStyle(0) < 0 ? 0 : content.GetItemStyle(0);
            cursor.insertBlock(ParaStyleFormat(sheet, ValidPara(sheet, paraNo)), QTextCharFormat());
            cursor.insertText(mark.Text, MarkFormat(sheet, note));
            cursor.insertText(QStringLiteral(" "), TextStyleFormat(sheet, ValidText(sheet, textNo)));
            // Insert joins the first item to the paragraph begun above, behind the number and the
            // space. It runs without a map, so no places are recorded for this text.
            if (!content.IsEmpty())
                TRVTextDocWriter(doc, store, nullptr).Insert(cursor, content);
        }
    cursor.endEditBlock();
}

// Puts the colours that the writer left in properties of the program's own into Qt's backgrounds,
// so that Qt paints them where the view does not. Done to the document a view shows, it would
// bring back the painting over its hooks that the writer avoids.
void PutCellColorsInFormats(QTextDocument& doc) {
    std::vector<QTextFrame*> frames{doc.rootFrame()};
    // Nested tables are child frames of the tables around them. The list of frames still to visit
    // reaches them at any depth without recursion.
    while (!frames.empty()) {
        QTextFrame* frame = frames.back();
        frames.pop_back();
        const QList<QTextFrame*> children = frame->childFrames();
        frames.insert(frames.end(), children.begin(), children.end());
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        if (QTextTableFormat format = table->format(); format.hasProperty(PropTableColor))
            if (const QColor color = ToQColor(format.intProperty(PropTableColor)); color.isValid()) {
                format.setBackground(color);
                table->setFormat(format);
            }
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                // For a merged cell cellAt gives the same cell at each place it covers; only the
                // place where it starts is used, so the cell is handled once.
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue;
                QTextTableCellFormat format = cell.format().toTableCellFormat();
                // A background image takes the place of the colour: the cell has one background
                // brush, so the colour is not looked at after it.
                if (format.hasProperty(PropCellBackImage)) {
                    // Printed as the colour is (the tiles from the page's origin).
                    format.setBackground(QBrush(format.property(PropCellBackImage).value<QImage>()));
                    cell.setFormat(format);
                    continue;
                }
                if (!format.hasProperty(PropCellColor))
                    continue;
                if (const QColor color = ToQColor(format.intProperty(PropCellColor)); color.isValid()) {
                    format.setBackground(color);
                    cell.setFormat(format);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// A document from outside (HTML, another program's rich text) keeps the
// limits of the RTF reader, so that the native format reads back whatever is
// saved: tables nested deeper than MaxTableDepth give their cells' content to
// the enclosing part, a table keeps at most MaxRowCells columns, and the
// tables of one read together hold at most MaxTableCells places.
constexpr int MaxTableDepth = 32;
// 1 << 20 is 1,048,576 places of the grid, shared out among the tables of one read by way of
// FPlacesLeft.
constexpr long long MaxTableCells = 1 << 20;
constexpr int MaxRowCells = 4096;

// Reads one QTextDocument into items; an object serves one read, since the ids seen and the places
// left run through the whole of it. With a map it reads the program's own document: places are
// recorded, table grids stay as they are, and the limits on depth and size are not applied.
class TRVTextDocReader {
public:
    TRVTextDocReader(const QTextDocument& doc, const TRVReadOptions& options, TRVDocMap* map)
        : FDoc(doc), FOptions(options), FMap(map) {}

    // Goes through the blocks and frames of the root, of a frame or of a cell, and adds their
    // items to the part. A frame that is no table, or a table nested too deep, is opened up: its
    // blocks go to the enclosing part.
    void ReadFrame(QTextFrame::iterator it, TRVDocument& part) {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* frame = it.currentFrame()) {
                auto* table = qobject_cast<QTextTable*>(frame);
                if (table && (FMap || FTableDepth < MaxTableDepth))
                    ReadTable(*table, part);
                else
                    ReadFrame(frame->begin(), part);
                continue;
            }
            // Looks one step ahead, because an empty block that Qt needs next to a table is not to
            // be read as a paragraph. FAfterFrame covers the block after a table and nextIsFrame
            // the one before.
            QTextFrame::iterator next = it;
            ++next;
            const bool nextIsFrame = !next.atEnd() && next.currentFrame();
            ReadBlock(it.currentBlock(), part, FAfterFrame || nextIsFrame);
            FAfterFrame = false;
        }
        FAfterFrame = false;
    }

private:
    // Null stands for no store, no id in the format, or an id the store does not know; callers
    // then go by the format alone.
    const TRVItem* Prototype(const QTextFormat& format) const {
        if (!FOptions.Store || !format.hasProperty(PropItemId))
            return nullptr;
        return FOptions.Store->Prototype(format.intProperty(PropItemId));
    }

    // The prototype's checkpoint and name go to the first item read of it;
    // a note's only to the note (text typed next to a note has its id).
    void TakeIdentity(const QTextFormat& format, TRVItem& item, QString& name) {
        if (!format.hasProperty(PropItemId))
            return;
        const int id = format.intProperty(PropItemId);
        const TRVItem* prototype = Prototype(format);
        // One item may come back in several fragments, for instance when a word in it was made
        // bold, and all carry its id; only the first gets the checkpoint and name. The insertion
        // stands last in the condition so that text typed beside a note does not use up the note's
        // id.
        if (!prototype || (NoteOf(*prototype) && !NoteOf(item)) || !FSeen.insert(id).second)
            return;
        item.Checkpoint = prototype->Checkpoint;
        name = prototype->ItemName;
    }

    // A block that the writer put down names its style.
    static bool NamesStyle(const QTextBlockFormat& format, const TRVStyle& sheet) {
        const int paraNo = format.hasProperty(PropParaStyle) ? format.intProperty(PropParaStyle) : -1;
        return paraNo >= 0 && paraNo < sheet.ParaStyleCount();
    }

    // A foreign block has its style made from its format, so reading can add styles to the sheet.
    int ParaNoOf(const QTextBlockFormat& format, TRVStyle& sheet) {
        if (NamesStyle(format, sheet))
            return format.intProperty(PropParaStyle);
        return sheet.AddParaStyleIfNeeded(BlockFormatToParaStyle(format));
    }

    // The paragraph style of a block as the block shows it: what the user
    // did to the lists (Enter in a list item continues it, Backspace at its
    // start leaves it, indented as the list was, until a second one) is in
    // the lists and the block's indent, not in the block's style number. A
    // style made from a foreign block's format has its indent already.
    int ParaNoAsShown(const QTextBlock& block, TRVStyle& sheet) {
        const QTextBlockFormat format = block.blockFormat();
        const int paraNo = ParaNoOf(format, sheet);
        const QTextList* list = block.textList();
        const TRVListKind kind = list ? ListKindOf(list->format()) : TRVListKind::None;
        const int level = list ? ListLevelOf(list->format()) : 0;
        // The block's indent counts only for a style named by number: indent 1 in a document with
        // an indent width of 40 adds 40 to the left indent. For a style made from the format it
        // would be added twice.
        const int indent = NamesStyle(format, sheet) ? int(format.indent() * block.document()->indentWidth()) : 0;
        const TRVParaStyle& named = std::as_const(sheet).ParaStyle(paraNo);
        // The common case, where nothing was changed, keeps the number and adds no style. Without
        // a list the level has no meaning and is not compared.
        if (named.ListKind == kind && (kind == TRVListKind::None || named.ListLevel == level) && indent == 0)
            return paraNo;
        // A copy is changed, not the sheet's style, because other paragraphs may use that one.
        TRVParaStyle style = named;
        style.ListKind = kind;
        style.ListLevel = level;
        // Outside a list the start number has no effect; setting it to 1 keeps a leftover value
        // from making an otherwise equal style differ.
        if (kind == TRVListKind::None)
            style.ListStart = 1;
        // Added up as double and then clamped, so the sum cannot overflow an int.
        style.LeftIndent =
            RVLimits::ToInt(double(style.LeftIndent) + indent, -RVLimits::MaxParaLength, RVLimits::MaxParaLength);
        return sheet.AddParaStyleIfNeeded(style);
    }

    // Text style and tag of text in the format; links of foreign text go
    // through the hyperlink handler.
    int TextStyleOf(const QTextCharFormat& format, TRVStyle& sheet, std::string& tag, QString& name) {
        // The program's own text names its style and tag directly. A number the sheet does not
        // have falls through, and a style is made from the look of the text.
        if (format.hasProperty(PropTextStyle)) {
            tag = format.property(PropTag).toByteArray().toStdString();
            const int styleNo = format.intProperty(PropTextStyle);
            if (styleNo >= 0 && styleNo < sheet.TextStyleCount())
                return styleNo;
        }
        int styleNo = sheet.AddTextStyleIfNeeded(CharFormatToTextStyle(format, sheet));
        if (format.isAnchor() && !format.anchorHref().isEmpty()) {
            const QString target = format.anchorHref();
            tag = WideToUTF8(target);
            // The handler may change the style, the tag and the name. Its style number comes from
            // outside this class, so it is tested again and becomes 0 if the sheet has no such
            // style.
            if (FOptions.OnReadHyperlink) {
                FOptions.OnReadHyperlink(target, QString(), TRVLinkFormat::HTML, styleNo, tag, name);
                if (styleNo < 0 || styleNo >= sheet.TextStyleCount())
                    styleNo = 0;
            }
        }
        return styleNo;
    }

    void Add(TRVDocument& part, std::unique_ptr<TRVItem> item, const QString& name, int start, int lead,
             int length) {
        // Asked before the item is moved into the part, after which the pointer is empty. The
        // count before adding is the number the new item gets.
        const bool text = item->IsText();
        const int index = part.ItemCount();
        part.AddItem(name, std::move(item));
        if (!FMap)
            return;
        TRVItemPlace place;
        place.Part = &part;
        place.ItemNo = index;
        place.Start = start;
        place.Lead = lead;
        place.Length = length;
        place.Text = text;
        FMap->AddLeaf(place);
    }

    // What has to be remembered from one item of a block to the next, so that SetStart can tell
    // how the next one begins.
    struct BlockState {
        int ParaNo = 0;
        bool First = true;      // the next item starts the paragraph
        int PendingLead = -1;   // position of a line separator not yet given to an item
        bool Emitted = false;
    };

    // Called once for each item before it is added, as it uses up the state: it decides between a
    // new paragraph, a new line and going on. For a new line the start moves back onto the
    // separator: with a separator at 7 and text at 8, the place gets start 7 and lead 1, as the
    // writer records it.
    void SetStart(TRVItem& item, BlockState& state, int& start, int& lead) {
        item.ParaNo = state.ParaNo;
        if (state.First) {
            item.Start = TRVItemStart::ParaStart;
            lead = 0;
        } else if (state.PendingLead >= 0) {
            item.Start = TRVItemStart::NewLine;
            start = state.PendingLead;
            lead = 1;
        } else {
            item.Start = TRVItemStart::Continue;
            lead = 0;
        }
        state.First = false;
        state.PendingLead = -1;
        state.Emitted = true;
    }

    // length: the characters the text takes in the QTextDocument.
    void AddText(TRVDocument& part, BlockState& state, const QTextCharFormat& format, const QString& text,
                 int position, int length) {
        TRVStyle& sheet = part.Style();
        std::string tag;
        QString name;
        const int styleNo = TextStyleOf(format, sheet, tag, name);
        auto item = std::make_unique<TRVTextItem>(text, styleNo);
        item->Tag = tag;
        TakeIdentity(format, *item, name);
        // A named anchor in foreign text becomes a checkpoint, but one restored from the prototype
        // goes first; hence the order after TakeIdentity.
        if (!format.anchorNames().isEmpty() && !item->Checkpoint)
            item->Checkpoint = TRVCheckpoint{format.anchorNames().first(), {}, false};
        int start = position, lead = 0;
        SetStart(*item, state, start, lead);
        Add(part, std::move(item), name, start, lead, length);
    }

    void AddTab(TRVDocument& part, BlockState& state, const QTextCharFormat& format, int position) {
        std::string tag;
        QString name;
        const int styleNo = TextStyleOf(format, part.Style(), tag, name);
        auto item = std::make_unique<TRVTabItem>(styleNo);
        TakeIdentity(format, *item, name);
        int start = position, lead = 0;
        SetStart(*item, state, start, lead);
        Add(part, std::move(item), name, start, lead, 1);
    }

    void AddPicture(TRVDocument& part, BlockState& state, const QTextImageFormat& format, int position) {
        std::unique_ptr<TRVItem> item;
        QString name;
        // A picture of the program's own is cloned whole from its prototype, so the image named in
        // the format is not needed.
        if (const TRVItem* prototype = Prototype(format); prototype && prototype->StyleNo() == rvsPicture) {
            item = prototype->Clone();
            // The clone brings the checkpoint along. It is taken off and given back by
            // TakeIdentity only to the first picture with this id, so a pasted copy does not
            // repeat it.
            item->Checkpoint.reset();
            TakeIdentity(format, *item, name);
        } else {
            std::unique_ptr<TRVPictureItem> picture;
            // When there is a handler its answer is final: if it gives no picture, the document's
            // own resources are not tried.
            if (FOptions.OnPicture) {
                picture = FOptions.OnPicture(format.name());
            } else {
                const QVariant resource = FDoc.resource(QTextDocument::ImageResource, QUrl(format.name()));
                QImage image;
                if (resource.canConvert<QImage>())
                    image = resource.value<QImage>();
                // The resource may be held as an image or as a pixmap; the second is tried when
                // the first gives nothing.
                if (image.isNull() && resource.canConvert<QPixmap>())
                    image = resource.value<QPixmap>().toImage();
                if (!image.isNull())
                    picture = std::make_unique<TRVPictureItem>(image);
            }
            if (!picture)
                return; // a picture that could not be loaded is left out
            // A side given that is not the picture's own is its set size.
            const QSize natural = picture->NaturalSize();
            const int width = RVLimits::ToInt(format.width(), 0, RVLimits::MaxPictureSize);
            const int height = RVLimits::ToInt(format.height(), 0, RVLimits::MaxPictureSize);
            // For a picture of 100 by 50 shown at 100 by 80, Width stays unset and Height becomes
            // 80.
            if (format.hasProperty(QTextFormat::ImageWidth) && width != natural.width())
                picture->Width = width;
            if (format.hasProperty(QTextFormat::ImageHeight) && height != natural.height())
                picture->Height = height;
            if (format.isAnchor())
                picture->Tag = WideToUTF8(format.anchorHref());
            item = std::move(picture);
        }
        int start = position, lead = 0;
        SetStart(*item, state, start, lead);
        Add(part, std::move(item), name, start, lead, 1);
    }

    void AddControl(TRVDocument& part, BlockState& state, const QTextCharFormat& format, int position) {
        const TRVItem* prototype = Prototype(format);
        if (!prototype || !FOptions.Store)
            return;
        const int id = format.intProperty(PropItemId);
        // A control is one object and can stand in one place only: the first item with the id gets
        // it, and a copy gets an item without a control. The test comes before TakeIdentity, which
        // marks the id as seen. UsedControls tells the caller which controls found a place.
        QObject* control = FSeen.count(id) ? nullptr : FOptions.Store->Control(id);
        auto item = std::make_unique<TRVControlItem>(control);
        if (control && FOptions.UsedControls)
            FOptions.UsedControls->push_back(id);
        item->Tag = prototype->Tag;
        QString name;
        TakeIdentity(format, *item, name);
        int start = position, lead = 0;
        SetStart(*item, state, start, lead);
        Add(part, std::move(item), name, start, lead, 1);
    }

    void AddNote(TRVDocument& part, BlockState& state, const QTextCharFormat& format, int position) {
        const TRVItem* prototype = Prototype(format);
        if (!prototype || !NoteOf(*prototype))
            return; // a note is nothing without its content
        // The clone carries the note's content, so a copied mark has a note of its own. The
        // checkpoint is handled as for pictures.
        std::unique_ptr<TRVItem> item = prototype->Clone();
        item->Checkpoint.reset();
        QString name;
        TakeIdentity(format, *item, name);
        int start = position, lead = 0;
        SetStart(*item, state, start, lead);
        Add(part, std::move(item), name, start, lead, 1);
    }

    // The character format an empty paragraph's item was written with.
    static QTextCharFormat EmptyItemFormat(const QTextBlockFormat& block) {
        QTextCharFormat format;
        // Only what the block has is copied, because the readers of the format go by whether a
        // property is present: an empty id would still be looked up in the store.
        for (const int property : {int(PropItemId), int(PropTextStyle), int(PropTag)})
            if (block.hasProperty(property))
                format.setProperty(property, block.property(property));
        return format;
    }

    void AddEmptyText(TRVDocument& part, BlockState& state, const QTextCharFormat& format, int position) {
        AddText(part, state, format, QString(), position, 0);
    }

    // Reads one block as a break, an empty paragraph or a row of items. Its fragments are cut at
    // line separators and tabs, so one fragment can give several items; besideFrame says that a
    // table or frame stands directly before or after.
    void ReadBlock(const QTextBlock& block, TRVDocument& part, bool besideFrame) {
        TRVStyle& sheet = part.Style();
        const QTextBlockFormat blockFormat = block.blockFormat();
        const bool ours = blockFormat.hasProperty(PropParaStyle);
        // A block's length counts its closing separator, so 1 means no text. A break that was
        // typed into is longer and is read as a paragraph, so the text is kept.
        if (blockFormat.hasProperty(PropBreak) && block.length() <= 1) {
            auto line = std::make_unique<TRVBreakItem>();
            line->Color = blockFormat.intProperty(PropBreakColor);
            line->Width = blockFormat.intProperty(PropBreakWidth);
            line->ParaNo = ParaNoOf(blockFormat, sheet);
            line->Start = TRVItemStart::ParaStart;
            QString name;
            TakeIdentity(blockFormat, *line, name);
            Add(part, std::move(line), name, block.position(), 0, 0);
            return;
        }
        BlockState state;
        state.ParaNo = ParaNoAsShown(block, sheet);
        if (block.begin() == block.end()) {
            // An empty block is a paragraph if the writer made it. One without the writer's mark
            // counts only in a read without a store, and not beside a frame, where Qt may have
            // needed it just to hold the place.
            if (ours || (!FOptions.Store && !besideFrame))
                AddEmptyText(part, state, ours ? EmptyItemFormat(blockFormat) : block.charFormat(), block.position());
            return;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QString text = fragment.text();
            const int position = fragment.position();
            if (format.isImageFormat()) {
                // Equal objects side by side share a fragment, so each character is an item at its
                // own position.
                for (int k = 0; k < text.size(); ++k)
                    AddPicture(part, state, format.toImageFormat(), position + k);
                continue;
            }
            if (format.objectType() == ControlObjectType) {
                for (int k = 0; k < text.size(); ++k)
                    AddControl(part, state, format, position + k);
                continue;
            }
            if (format.objectType() == NoteObjectType) {
                for (int k = 0; k < text.size(); ++k)
                    AddNote(part, state, format, position + k);
                continue;
            }
            // Where the piece not yet added begins. For "ab", a tab, "c", a separator and "d" from
            // position 10: "ab" is added at 10, the tab at 12, "c" at 13, and "d" gets start 14
            // with lead 1, its separator included.
            int pieceStart = 0;
            const auto flush = [&](int end) {
                // Nothing lies between two cuts in a row, or before one at the start, and no item
                // is made for it.
                if (end <= pieceStart)
                    return;
                QString piece = text.mid(pieceStart, end - pieceStart);
                // The mark of an empty item is no text of it.
                const TRVItem* prototype = Prototype(format);
                if (prototype && prototype->IsText() && static_cast<const TRVTextItem*>(prototype)->Text.isEmpty())
                    piece.remove(ZeroWidthSpace);
                // The length is that of the stretch in the Qt text, with the mark removed above
                // still counted, so that positions in the map stay right.
                AddText(part, state, format, piece, position + pieceStart, end - pieceStart);
            };
            for (int k = 0; k < text.size(); ++k) {
                const QChar c = text[k];
                if (c == LineSeparator) {
                    flush(k);
                    // A line with nothing on it still needs an item. If the separator comes first
                    // in the block, that is the paragraph's first line, whose item the writer may
                    // have kept in the block's format; if another separator is waiting, the empty
                    // line between the two takes it.
                    if (!state.Emitted)
                        AddEmptyText(part, state, ours ? EmptyItemFormat(blockFormat) : format, block.position());
                    else if (state.PendingLead >= 0)
                        AddEmptyText(part, state, format, state.PendingLead);
                    // The separator belongs to the item after it, so its position waits here until
                    // SetStart uses it.
                    state.PendingLead = position + k;
                    pieceStart = k + 1;
                } else if (c == QLatin1Char('\t')) {
                    flush(k);
                    AddTab(part, state, format, position + k);
                    pieceStart = k + 1;
                }
            }
            flush(int(text.size()));
        }
        // A separator at the very end leaves an empty last line, which gets an empty item in the
        // format of the last fragment. There is such a fragment, since the separator itself was in
        // one.
        if (state.PendingLead >= 0) {
            const QTextCharFormat last = (--block.end()).fragment().charFormat();
            AddEmptyText(part, state, last, state.PendingLead);
        }
    }

    // Where the rows and columns of a Qt table go in the document's table:
    // rowAt[r] and colAt[c] are the places in its grid (rowAt[rows()] and
    // colAt[columns()] the ends), rows and cols its size. The document's own
    // tables (read with a map) keep their grid; in others, rows and columns in
    // which no cell starts hold nothing of their own and are dropped, so a
    // cell spanning them spans fewer, and what lies past the limits is left
    // out.
    struct TGrid {
        std::vector<int> rowAt, colAt;
        int rows = 1, cols = 1;
    };

    // Works out the places by running sums. If no cell starts in the middle one of 3 columns,
    // colAt is 0, 1, 1, 2 and cols is 2; a cell from column 0 across two Qt columns then spans
    // colAt[2] - colAt[0] = 1. With a map the starts are all set to true, so the places equal Qt's
    // own.
    TGrid GridOf(const QTextTable& qtable) {
        const int rows = qtable.rows(), cols = qtable.columns();
        TGrid grid;
        grid.rowAt.assign(size_t(rows) + 1, 0);
        grid.colAt.assign(size_t(cols) + 1, 0);
        std::vector<bool> rowStarts(size_t(rows), FMap != nullptr), colStarts(size_t(cols), FMap != nullptr);
        if (!FMap) {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    const QTextTableCell qcell = qtable.cellAt(r, c);
                    if (qcell.isValid() && qcell.row() == r && qcell.column() == c)
                        rowStarts[size_t(r)] = colStarts[size_t(c)] = true;
                }
        }
        for (int r = 0; r < rows; ++r)
            grid.rowAt[size_t(r) + 1] = grid.rowAt[size_t(r)] + (rowStarts[size_t(r)] ? 1 : 0);
        for (int c = 0; c < cols; ++c)
            grid.colAt[size_t(c) + 1] = grid.colAt[size_t(c)] + (colStarts[size_t(c)] ? 1 : 0);
        grid.rows = std::max(grid.rowAt.back(), 1);
        grid.cols = std::max(grid.colAt.back(), 1);
        if (!FMap) {
            grid.cols = std::min(grid.cols, MaxRowCells);
            // Rows are cut to what the shared allowance still holds, but one is kept even when
            // nothing is left. With 1000 places left, a table of 10 rows and 400 columns keeps 2
            // rows, takes 800 and leaves 200. The min in the next step keeps the rest from going
            // below 0.
            grid.rows = int(std::clamp<long long>(FPlacesLeft / grid.cols, 1, grid.rows));
            FPlacesLeft -= std::min(FPlacesLeft, (long long)grid.rows * grid.cols);
        }
        return grid;
    }

    void ReadTable(QTextTable& qtable, TRVDocument& part) {
        TRVStyle& sheet = part.Style();
        const QTextTableFormat format = qtable.format();
        const TGrid grid = GridOf(qtable);
        auto table = std::make_unique<TRVTableItem>(grid.rows, grid.cols, sheet, false);
        QString name;
        const TRVItem* prototype = Prototype(format);
        // With a shell from the store the table's properties come from there, complete; otherwise
        // they are put together from what Qt's format says.
        if (auto* shell = dynamic_cast<const TRVTableItem*>(prototype)) {
            table->SetProps(shell->Props());
            table->Tag = shell->Tag;
            table->ParaNo = shell->ParaNo;
            TakeIdentity(format, *table, name);
        } else {
            table->BorderWidth = LineWidth(format.border());
            // Qt has a single cell spacing, which is used for both directions.
            table->CellHSpacing = table->CellVSpacing = LineWidth(format.cellSpacing());
            table->CellPadding = LineWidth(format.cellPadding());
            table->BestWidth = BestWidth(format.width());
            if (format.hasProperty(PropTableColor))
                table->Color = format.intProperty(PropTableColor);
            else if (format.hasProperty(QTextFormat::BackgroundBrush))
                table->Color = FromQColor(format.background().color());
        }
        table->Start = TRVItemStart::ParaStart;
        const int tableIndex = part.ItemCount();
        // AddItem takes over the table, so this pointer is what the loop uses to set the cells
        // afterwards.
        TRVTableItem* added = table.get();
        // The table goes in first, so that the places of its cells' items
        // follow the table's own entry.
        part.AddItem(name, std::move(table));
        if (FMap)
            FMap->AddTable(&part, tableIndex, &qtable);
        const QList<QTextLength> widths = format.columnWidthConstraints();
        for (int r = 0; r < qtable.rows(); ++r) {
            for (int c = 0; c < qtable.columns(); ++c) {
                const QTextTableCell qcell = qtable.cellAt(r, c);
                if (!qcell.isValid() || qcell.row() != r || qcell.column() != c)
                    continue;
                const int row = grid.rowAt[size_t(r)], col = grid.colAt[size_t(c)];
                // Past the limits the cell is left out with all its content.
                if (row >= grid.rows || col >= grid.cols)
                    continue;
                const int rowEnd = std::min(r + std::max(qcell.rowSpan(), 1), qtable.rows());
                const int colEnd = std::min(c + std::max(qcell.columnSpan(), 1), qtable.columns());
                auto cell = std::make_unique<TRVTableCell>(sheet);
                // The new cell is emptied so that the IsEmpty test after reading tells whether the
                // Qt cell gave any item.
                cell->Data().Clear();
                const QTextTableCellFormat cellFormat = qcell.format().toTableCellFormat();
                // The presence of the best width marks a cell that the writer made; its values are
                // read from the program's own properties and held to their ranges. A rotation
                // other than 90 or 270 becomes 0.
                if (cellFormat.hasProperty(PropCellBestWidth)) {
                    cell->Color = cellFormat.intProperty(PropCellColor);
                    cell->BestWidth = std::clamp(cellFormat.intProperty(PropCellBestWidth), -RVLimits::MaxTableLength,
                                                 RVLimits::MaxTableLength);
                    cell->BestHeight = std::clamp(cellFormat.intProperty(PropCellBestHeight), 0, RVLimits::MaxTableLength);
                    cell->VAlign = TRVCellVAlign(std::clamp(cellFormat.intProperty(PropCellVAlign), 0, 3));
                    const int rotation = cellFormat.intProperty(PropCellRotation);
                    cell->Rotation = rotation == 90 || rotation == 270 ? rotation : 0;
                    if (cellFormat.hasProperty(PropCellBorderSides)) {
                        cell->VisibleBorders = std::uint8_t(cellFormat.intProperty(PropCellBorderSides) & rvbAll);
                        cell->BorderWidth =
                            std::clamp(cellFormat.intProperty(PropCellBorderWidth), -1, RVLimits::MaxLineWidth);
                        cell->BorderColor = cellFormat.intProperty(PropCellBorderColor);
                    }
                    if (cellFormat.hasProperty(PropCellBackImage))
                        cell->BackgroundImage = cellFormat.property(PropCellBackImage).value<QImage>();
                } else {
                    // A brush of style NoBrush still has a colour, so the style is tested as well,
                    // or a cell without a background would be given one.
                    if (cellFormat.hasProperty(QTextFormat::BackgroundBrush)
                        && cellFormat.background().style() != Qt::NoBrush)
                        cell->Color = FromQColor(cellFormat.background().color());
                    // The column's width goes to cells that cover that column alone, the reverse
                    // of how the writer picks column widths.
                    if (qcell.columnSpan() == 1 && c < widths.size())
                        cell->BestWidth = BestWidth(widths[c]);
                }
                TRVDocument& data = cell->Data();
                if (FMap)
                    FMap->AddCell(&data, TRVCellPlace{&part, tableIndex, row, col});
                // The cell's first block follows no frame inside the cell, whatever stood before
                // the table. The depth is raised only around the content, so tables side by side
                // do not count as nested.
                FAfterFrame = false;
                ++FTableDepth;
                ReadFrame(qcell.begin(), data);
                --FTableDepth;
                // A cell holds at least one item, so that a caret in it has a place; here an empty
                // text in style 0. Its leaf is recorded by hand with length 0, because it did not
                // come through Add.
                if (data.IsEmpty()) {
                    data.AddNL(QString(), 0, 0);
                    if (FMap) {
                        TRVItemPlace place;
                        place.Part = &data;
                        place.ItemNo = 0;
                        place.Start = qcell.firstPosition();
                        place.Text = true;
                        FMap->AddLeaf(place);
                    }
                }
                // Spans are measured in the grid's places, not in Qt's columns and rows, so
                // dropped ones are not counted.
                added->SetCell(row, col, std::move(cell), grid.colAt[size_t(colEnd)] - col,
                               grid.rowAt[size_t(rowEnd)] - row);
            }
        }
        // Set after the cells, whose own reading has changed it, so that the block behind this
        // table is known as such.
        FAfterFrame = true;
    }

    const QTextDocument& FDoc;
    const TRVReadOptions& FOptions;
    TRVDocMap* FMap;
    // Ids whose checkpoint and name, or control, have been given out. Kept for the whole read,
    // cells included, so a copy in another cell counts as a repeat.
    std::unordered_set<int> FSeen;
    bool FAfterFrame = false;
    int FTableDepth = 0;
    long long FPlacesLeft = MaxTableCells; // grid places the tables still to come may take
};

} // namespace

// Adds the items to the part without emptying it first, so a caller that wants only the new
// content passes an empty one. The map, if given, then refers to this part and to the tables of
// this QTextDocument, and is of use only while both stay as they were read.
void ReadTextDocument(const QTextDocument& doc, TRVDocument& part, const TRVReadOptions& options, TRVDocMap* map) {
    if (map) {
        map->Clear();
        map->SetRoot(&part);
    }
    TRVTextDocReader reader(doc, options, map);
    reader.ReadFrame(doc.rootFrame()->begin(), part);
}
