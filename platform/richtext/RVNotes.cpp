/*
 * Turns note numbers into text, copies note items, and walks a part to number its notes or change
 * their numbering. No number is stored in a note: NumberNotes counts afresh on each call and
 * returns plain pointers and item indexes, so its result holds only while the part's items stay as
 * they are.
 */
#include "platform/richtext/RVNotes.h"

#include "platform/richtext/RVTable.h"

#include <utility>

QString RVSeqText(TRVSeqType type, int n) {
    // Zero and negatives have no letter or Roman form; the letter arithmetic below also relies on
    // n being at least 1.
    if (n < 1)
        return QString::number(n);
    switch (type) {
    case TRVSeqType::Decimal:
        break;
    case TRVSeqType::LowerAlpha:
    case TRVSeqType::UpperAlpha: {
        if (n > 26 * 10)
            break;
        // The remainder picks the letter and the quotient its repeat count: 28 gives 27 % 26 = 1
        // and 27 / 26 + 1 = 2, so "bb".
        const QChar letter = QChar((type == TRVSeqType::LowerAlpha ? u'a' : u'A') + (n - 1) % 26);
        return QString((n - 1) / 26 + 1, letter);
    }
    case TRVSeqType::LowerRoman:
    case TRVSeqType::UpperRoman: {
        if (n > 3999)
            break;
        // Must stay in descending order with the subtractive pairs included, as the loop takes the
        // largest value that still fits: 1994 becomes m, cm, xc, iv.
        static constexpr std::pair<int, const char*> numerals[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        QString text;
        for (const auto& [value, letters] : numerals)
            for (; n >= value; n -= value)
                text += QLatin1String(letters);
        return type == TRVSeqType::UpperRoman ? text.toUpper() : text;
    }
    }
    return QString::number(n);
}

TRVNoteItem::TRVNoteItem(TRVNoteKind kind, int textStyleNo, TRVStyle& style)
    : Kind(kind), Numbering(kind == TRVNoteKind::Footnote ? TRVSeqType::Decimal : TRVSeqType::LowerRoman),
      TextStyleNo(textStyleNo), FDocument(std::make_unique<TRVDocument>(style)) {}

// The copy gets a document of its own over the same sheet, so the two notes share styles but not
// content.
TRVNoteItem::TRVNoteItem(const TRVNoteItem& other)
    : TRVItem(other), Kind(other.Kind), Numbering(other.Numbering), TextStyleNo(other.TextStyleNo),
      FDocument(std::make_unique<TRVDocument>(other.FDocument->Style())) {
    FDocument->AppendCopy(*other.FDocument);
    if (const TRVCheckpoint* cp = other.FDocument->TrailingCheckpoint())
        FDocument->SetTrailingCheckpoint(*cp);
}

TRVNoteItem::~TRVNoteItem() = default;

std::unique_ptr<TRVItem> TRVNoteItem::Clone() const {
    // The copy constructor is private, which std::make_unique could not call.
    return std::unique_ptr<TRVItem>(new TRVNoteItem(*this));
}

const TRVNoteItem* NoteOf(const TRVItem& item) {
    // The cast is unchecked, so no other item class may use these two style numbers.
    return item.StyleNo() == rvsFootnote || item.StyleNo() == rvsEndnote
               ? static_cast<const TRVNoteItem*>(&item)
               : nullptr;
}

TRVNoteItem* NoteOf(TRVItem& item) {
    return const_cast<TRVNoteItem*>(NoteOf(std::as_const(item)));
}

namespace {

// The counts are shared through the recursion, so a footnote in a cell after footnote 1 becomes 2,
// and the text after the table goes on from 3. Inside a cell, the recorded part and index are the
// cell's own.
void CollectNotes(const TRVDocument& part, int counts[2], std::vector<TRVNoteNumber>& out) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        if (const TRVNoteItem* note = NoteOf(part.GetItem(i)))
            out.push_back({&part, i, note, ++counts[int(note->Kind)]});
        else if (const TRVTableItem* table = part.GetTable(i))
            table->ForEachCell([&](int, int, TRVTableCell& cell) { CollectNotes(cell.Data(), counts, out); });
    }
}

} // namespace

std::vector<TRVNoteNumber> NumberNotes(const TRVDocument& part) {
    std::vector<TRVNoteNumber> out;
    int counts[2] = {0, 0};
    CollectNotes(part, counts, out);
    return out;
}

void SetNoteNumbering(TRVDocument& part, TRVNoteKind kind, TRVSeqType numbering) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        if (TRVNoteItem* note = NoteOf(part.GetItem(i))) {
            if (note->Kind == kind)
                note->Numbering = numbering;
        } else if (TRVTableItem* table = part.GetTable(i)) {
            table->ForEachCell(
                [&](int, int, TRVTableCell& cell) { SetNoteNumbering(cell.Data(), kind, numbering); });
        }
    }
}
