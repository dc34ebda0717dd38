#pragma once
// A document shown through a QTextDocument: the two-way map between items
// and document positions, the writer that fills a QTextDocument from a
// document part (recording the map), and the reader that turns a
// QTextDocument back into a document part.
//
// Every item the writer puts down carries an id (the formats' PropItemId);
// the item store keeps a prototype of each item under its id: what the
// QTextDocument cannot hold (checkpoints, names, picture bytes, table
// properties, controls) comes back from it. Text goes down with its text
// style number and tag in its character format, so that edits keep them.
//
// Positions: a paragraph is a block; an item that starts a new line inside
// its paragraph is preceded by a line separator (U+2028) of its own format;
// a tab is "\t"; a picture, control or note one object character; a break
// is an empty block of its own; a table a QTextTable whose cells hold their
// parts. A note's content stays with its prototype in the item store.

#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QObject;
class QTextCursor;
class TRVStyle;
class QTextDocument;
class QTextFrame;
class QTextTable;
class QTextList;
class TRVDocument;
class TRVItem;
class TRVPictureItem;
class QSize;
class TRVTableItem;

// Where an item that is not a table lies in the QTextDocument.
struct TRVItemPlace {
    TRVDocument* Part = nullptr;
    int ItemNo = 0;
    int Start = 0;  // position of the item's first character
    int Lead = 0;   // 1 when a line separator comes first
    int Length = 0; // characters after the lead (0 for an empty text item or a break)
    int JumpId = -1;
    bool Text = false; // a text item (offsets 1 .. Length + 1; others 0 .. 1)

    int TextStart() const { return Start + Lead; }
    int End() const { return Start + Lead + Length; }
};

// The table cell a part belongs to.
struct TRVCellPlace {
    TRVDocument* Parent = nullptr;
    int TableItem = 0;
    int Row = 0;
    int Col = 0;
};

class TRVDocMap {
public:
    void Clear();

    // Leaves come in position order.
    void AddLeaf(const TRVItemPlace& place);
    void AddTable(TRVDocument* part, int itemNo, QTextTable* table);
    void AddCell(TRVDocument* cellPart, const TRVCellPlace& cell);
    void SetRoot(TRVDocument* root) { FRoot = root; }

    TRVDocument* Root() const { return FRoot; }
    const std::vector<TRVItemPlace>& Leaves() const { return FLeaves; }
    // The leaf whose characters (lead included) hold the position, or -1.
    int LeafOfChar(int position) const;
    // The first leaf starting at or after the position.
    int FirstLeafFrom(int position) const;
    // The item and offset of a caret position. Where one item ends and the
    // next begins: the end of the first, or with preferNext (the start of a
    // selection) the start of the second.
    bool PlaceOfPosition(int position, TRVDocument*& part, int& itemNo, int& offset, bool preferNext = false) const;
    // The document position of a place (item offsets as the model counts
    // them); -1 when the place is not shown.
    int PositionOf(const TRVDocument* part, int itemNo, int offset) const;

    const TRVItemPlace* Leaf(const TRVDocument* part, int itemNo) const;
    QTextTable* Table(const TRVDocument* part, int itemNo) const;
    // The table item a QTextTable shows.
    bool TableItemOf(const QTextTable* table, TRVDocument*& part, int& itemNo) const;
    // The cell a part belongs to; nullptr for the root or an unknown part.
    const TRVCellPlace* CellOf(const TRVDocument* part) const;
    bool IsKnownPart(const TRVDocument* part) const { return part == FRoot || FCells.count(part) > 0; }

    int JumpCount() const { return int(FJumps.size()); }
    const TRVItemPlace* Jump(int jumpId) const;

private:
    TRVDocument* FRoot = nullptr;
    std::vector<TRVItemPlace> FLeaves;
    struct TableEntry {
        TRVDocument* Part;
        int ItemNo;
        QTextTable* Table;
    };
    std::vector<TableEntry> FTables;
    // Per part, per item: the leaf index, or -2 - the table index.
    std::unordered_map<const TRVDocument*, std::vector<int>> FByPart;
    std::unordered_map<const TRVDocument*, TRVCellPlace> FCells;
    std::vector<int> FJumps;
};

// The size a picture takes in the document: its set sides, else its own
// size, else a small square until an answer tells it (a raster picture not
// yet decoded), or the placeholder of one that cannot be drawn (32 pixels a
// side, as paper lays it out) where the answer says its size cannot be
// known (a header that cannot be read).
QSize PictureLaidOutSize(const TRVPictureItem& picture);

// Prototypes of the items put down, by id, and the controls of control items.
class TRVItemStore {
public:
    TRVItemStore();
    ~TRVItemStore();
    TRVItemStore(const TRVItemStore&) = delete;
    TRVItemStore& operator=(const TRVItemStore&) = delete;

    // A new id for a copy of the item (a table without its cells).
    int Add(const TRVItem& item);
    const TRVItem* Prototype(int id) const;
    // The view's own: what a picture's answer tells it (its size, that it
    // cannot be drawn) is noted here.
    TRVItem* Prototype(int id);
    QObject* Control(int id) const;
    // The ids of control items and their controls.
    const std::unordered_map<int, QPointer<QObject>>& Controls() const { return FControls; }
    void ForgetControl(int id) { FControls.erase(id); }
    void Clear();

private:
    int FNextId = 1;
    std::unordered_map<int, std::unique_ptr<TRVItem>> FPrototypes;
    std::unordered_map<int, QPointer<QObject>> FControls;
};

// The QTextLists of one run of list paragraphs while it is written or
// regrouped, one per level, so that Qt numbers as the document counts
// (RVStyle.h): a paragraph continues the list of its level when that list
// is of its kind, else begins a list; the lists of the levels below it end.
class TRVListNesting {
public:
    void Reset();
    // The list a paragraph of the kind and level continues, or nullptr
    // when it begins one.
    QTextList* Continued(TRVListKind kind, int level) const;
    // The paragraph's list; the levels below it end.
    void Place(int level, QTextList* list);

private:
    QTextList* FLists[TRVParaProps::MaxListLevel + 1] = {};
};

class TRVTextDocWriter {
public:
    // map may be nullptr (inserting a fragment: the caller reads the map
    // back afterwards).
    TRVTextDocWriter(QTextDocument& doc, TRVItemStore& store, TRVDocMap* map);

    // Fills the document, which must be empty, with the part.
    void WriteDocument(TRVDocument& part);
    // Inserts the part at the cursor; its first paragraph joins the
    // paragraph the cursor is in.
    void Insert(QTextCursor& cursor, TRVDocument& part);

private:
    void WritePart(QTextCursor& cursor, TRVDocument& part, bool blockFresh, bool joinFirst);
    void WriteTable(QTextCursor& cursor, TRVDocument& part, int itemNo, TRVTableItem& table);
    void Record(TRVDocument& part, int itemNo, int start, int lead, int length, bool text);

    QTextDocument& FDoc;
    TRVItemStore& FStore;
    TRVDocMap* FMap;
};

struct TRVReadOptions {
    // Prototypes of the items the writer put down; nullptr for a document
    // that did not come from the writer (imported HTML).
    TRVItemStore* Store = nullptr;
    // Links of text without a style number (anchors of imported HTML).
    TRVReadHyperlinkEvent OnReadHyperlink;
    // Item ids whose controls found their item again (filled by the reader).
    std::vector<int>* UsedControls = nullptr;
    // The picture an image's name stands for where no item put it down
    // (imported HTML); none leaves it out. Unset: the document's image
    // resource of that name, as a picture of an image alone.
    std::function<std::unique_ptr<TRVPictureItem>(const QString& name)> OnPicture;
};

// Appends the content of the QTextDocument to the part; records the places
// of the items read when map is given.
void ReadTextDocument(const QTextDocument& doc, TRVDocument& part, const TRVReadOptions& options,
                      TRVDocMap* map);

// The writer keeps table and cell colours out of what Qt paints (the view
// paints them under its paint hooks); a copy that leaves the view
// (printing, HTML) gets them back as table and cell backgrounds.
void PutCellColorsInFormats(QTextDocument& doc);

// The marks of the notes a QTextDocument written by TRVTextDocWriter shows,
// in document order: where each note's character stands, its item id and
// its mark (the notes numbered as RVNotes.h says, from their prototypes).
struct TRVNoteMark {
    int Position = 0;
    int ItemId = 0;
    QString Text;
};
std::vector<TRVNoteMark> NoteMarks(const QTextDocument& doc, const TRVItemStore& store);

// A copy that leaves the view (printing, the clipboard's HTML) has no view
// to draw the notes: each note becomes its mark as raised text, and the
// notes follow the text behind a line, footnotes first, each beginning with
// its mark. The notes' items are put down with ids of the store.
void PutNotesInText(QTextDocument& doc, TRVItemStore& store, const TRVStyle& sheet);

// Control items of the part (and its cells) give up their controls.
void ReleaseControls(TRVDocument& part);

// A copy of a table item's own properties and common fields, without cells.
std::unique_ptr<TRVTableItem> CloneTableShell(const TRVTableItem& table);
