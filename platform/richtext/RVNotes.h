#pragma once
// Footnotes and endnotes. A note is an item of the text that stands where
// its mark stands and holds the note's own content: a document part over
// the same sheet as the part it stands in. Its mark is its number, drawn
// raised in the note's text style; the notes of a document are numbered in
// document order (table cells where their table stands), each kind counted
// apart from 1, each note in its numbering. Notes stand in the text of a
// document and of its table cells, never inside another note.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// How notes are numbered.
enum class TRVSeqType : std::uint8_t { Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// The number n (from 1) written in the numbering: "3", "c", "C", "iii",
// "III". Letters go on as "aa", "bb"... after "z" (up to ten letters);
// Roman numerals past 3999 and longer letters are written in decimal.
QString RVSeqText(TRVSeqType type, int n);

enum class TRVNoteKind : std::uint8_t { Footnote, Endnote };

// Style numbers of note items.
enum : int {
    rvsFootnote = -203,
    rvsEndnote = -204,
};

class TRVNoteItem final : public TRVItem {
public:
    // An empty note; footnotes are numbered in decimal, endnotes in lower
    // Roman numerals until told otherwise.
    TRVNoteItem(TRVNoteKind kind, int textStyleNo, TRVStyle& style);
    ~TRVNoteItem() override;
    int StyleNo() const override { return Kind == TRVNoteKind::Footnote ? rvsFootnote : rvsEndnote; }
    std::unique_ptr<TRVItem> Clone() const override;

    TRVDocument& Document() { return *FDocument; }
    const TRVDocument& Document() const { return *FDocument; }
    // Makes the note's content use another sheet (see TRVDocument::AssignStyle).
    void AssignStyle(TRVStyle& style) { FDocument->AssignStyle(style); }

    TRVNoteKind Kind;
    TRVSeqType Numbering;
    int TextStyleNo; // the look of the mark

private:
    TRVNoteItem(const TRVNoteItem& other);
    std::unique_ptr<TRVDocument> FDocument;
};

// The note of a note item, else nullptr.
const TRVNoteItem* NoteOf(const TRVItem& item);
TRVNoteItem* NoteOf(TRVItem& item);

// A note of a document with its place and its number.
struct TRVNoteNumber {
    const TRVDocument* Part = nullptr; // the document or a table cell
    int ItemNo = 0;
    const TRVNoteItem* Note = nullptr;
    int Number = 0; // from 1, counted within its kind

    QString Mark() const { return RVSeqText(Note->Numbering, Number); }
};

// The notes of the part in document order, numbered.
std::vector<TRVNoteNumber> NumberNotes(const TRVDocument& part);

// Every note of the kind in the part (table cells included) takes the
// numbering.
void SetNoteNumbering(TRVDocument& part, TRVNoteKind kind, TRVSeqType numbering);
