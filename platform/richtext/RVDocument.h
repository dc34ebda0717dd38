#pragma once
// A document part: the ordered items of a document or of one table cell,
// over a style sheet that it does not own. Item indexes outside the part
// are a checked ERangeError.

#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVRange.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

class QImage;
class TRVStyle;
class TRVTableItem;

class TRVDocument {
public:
    explicit TRVDocument(TRVStyle& style);
    ~TRVDocument();
    TRVDocument(const TRVDocument&) = delete;
    TRVDocument& operator=(const TRVDocument&) = delete;

    TRVStyle& Style() const { return *FStyle; }
    // Makes the part (and the cells of its tables) use another sheet; the
    // items must already refer to styles of that sheet.
    void AssignStyle(TRVStyle& style);
    int ItemCount() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }

    // Adding at the end. A paragraph number of -1 continues the current
    // paragraph (the first item of a part, and an item after a table or a
    // break, always start one, in paragraph style 0 or the one before).
    // Adding returns the new item's index. A pending checkpoint
    // (AddNamedCheckpoint) goes to the next item added.
    int AddNL(const QString& text, int styleNo, int paraNo, const std::string& tag = {});
    int Add(const QString& text, int styleNo, const std::string& tag = {});
    int AddTab(int textStyleNo, int paraNo);
    int AddBreak(int paraNo = 0);
    int AddPicture(const QString& name, const QImage& image, int paraNo, const std::string& tag = {});
    int AddControl(const QString& name, QObject* control, int paraNo);
    // Adds an item prepared by the caller (its ParaNo and Start kept, except
    // that the first item of a part and a table always start a paragraph).
    int AddItem(const QString& name, std::unique_ptr<TRVItem> item);
    // A checkpoint for the next item added; without one it stays at the end
    // of the part (TrailingCheckpoint). A second one while one is pending
    // gives the first an empty text item of its own.
    void AddNamedCheckpoint(const QString& name, const std::string& tag = {}, bool raiseEvent = false);

    // Inserts before index (0..ItemCount); no paragraph fix-ups.
    void InsertItem(int index, std::unique_ptr<TRVItem> item);
    // Takes the item out of the part.
    std::unique_ptr<TRVItem> ExtractItem(int index);
    // Appends all items to the target part (AddItem rules), leaving this
    // part without items; both parts must use the same sheet.
    void MoveItemsTo(TRVDocument& target);
    void DeleteItems(int first, int count);
    void Clear();

    TRVItem& GetItem(int index);
    const TRVItem& GetItem(int index) const;
    int GetItemStyle(int index) const;
    // Sets the text style of a text or tab item; ERangeError for other kinds
    // and for a style outside the sheet.
    void SetItemStyle(int index, int styleNo);
    int GetItemPara(int index) const;
    void SetItemPara(int index, int paraNo);
    const std::string& GetItemTag(int index) const;
    void SetItemTag(int index, const std::string& tag);
    // The text of a text item; the name of any other item.
    QString GetItemText(int index) const;
    void SetItemText(int index, const QString& text);
    const QString& GetItemName(int index) const;
    void SetItemName(int index, const QString& name);
    bool IsParaStart(int index) const;
    bool IsFromNewLine(int index) const;
    TRVItemStart GetItemStart(int index) const;
    void SetItemStart(int index, TRVItemStart start);
    // The table of a table item, else nullptr.
    TRVTableItem* GetTable(int index) const;

    // The checkpoint of an item, or nullptr.
    const TRVCheckpoint* GetCheckpoint(int index) const;
    void SetCheckpointInfo(int index, const QString& name, const std::string& tag, bool raiseEvent);
    void RemoveCheckpoint(int index);
    // The checkpoint that follows the last item, or nullptr.
    const TRVCheckpoint* TrailingCheckpoint() const { return FTrailing ? &*FTrailing : nullptr; }
    void SetTrailingCheckpoint(std::optional<TRVCheckpoint> checkpoint) { FTrailing = std::move(checkpoint); }
    // Index of the first item whose checkpoint has the name, ItemCount() for
    // the trailing checkpoint, -1 when none (this part only).
    int FindCheckpoint(const QString& name) const;

    // Puts the part into the shape the writers and views expect, in table
    // cells and notes too: a cell holds at least one item; the first item, tables and
    // breaks, and the item after a table or break start paragraphs; every
    // item of a paragraph has the paragraph style of its first item; empty
    // text items that share their paragraph are removed (their checkpoint
    // moves to the next item when that has none); style numbers outside the
    // sheet become 0.
    void Normalize();

    // Deletes the text (text) and paragraph (para) styles that are not
    // standard and used by no item of this document, its table cells and its
    // notes included, and renumbers the items. Style 0 always stays. A list is a property
    // of paragraph styles, there are no list styles: list does nothing.
    void DeleteUnusedStyles(bool text, bool para, bool list);

    // For every item, the place of its paragraph in its list (from 1), or 0
    // outside lists (RVStyle.h says where a list begins and ends).
    std::vector<int> ListNumbers() const;

    // Appends deep copies of the source's items first..last (last -1: to the
    // end); the sheet must be the same.
    void AppendCopy(const TRVDocument& source, int first = 0, int last = -1);
    // Appends a copy of the range of the source as saving the range in the
    // native format and loading it here would (text items cut at the
    // range's ends, its first item beginning a paragraph, the trailing
    // checkpoint where the range reaches the end), without writing it: a
    // picture's copy shares its bytes and image with the source's (an
    // encoded copy held each picture's bytes several times over), and keeps
    // what is known of it (its own size, a refusal). The source's sheet may
    // be another with the same styles at the same numbers (a copy of it);
    // the copied tables and notes take this part's sheet.
    void AppendCopy(const TRVDocument& source, const TRVItemRange& range);

private:
    int Append(std::unique_ptr<TRVItem> item, int paraNo);
    void CheckIndex(int index) const;
    void CheckTextStyle(int styleNo) const;
    void CheckParaStyle(int paraNo) const;

    TRVStyle* FStyle;
    std::vector<std::unique_ptr<TRVItem>> FItems;
    std::optional<TRVCheckpoint> FTrailing; // goes to the next item added
};
