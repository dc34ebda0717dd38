/*
 * Turns a document part, or a range of it, into plain text with CRLF between lines. One walk over
 * the items appends to a shared state and calls itself for the cells of tables, so notes inside
 * cells are collected and numbered together with the others. The collected notes are written after
 * the walk, by the same walk over their own documents.
 */
#include "platform/richtext/RVTextWriter.h"

#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <utility>
#include <vector>

namespace {

const QString CRLF = QStringLiteral("\r\n");

struct TWriting {
    QString Out;
    bool Markers = true;
    // Set while the notes are written: a note inside a note is then skipped, so the lists being
    // iterated do not grow.
    bool InNote = false;
    // The notes met in the text, by kind, with their marks.
    std::vector<std::pair<const TRVNoteItem*, QString>> Notes[2];
};

void WritePart(const TRVDocument& part, const TRVItemRange& range, TWriting& w) {
    QString& out = w.Out;
    const bool listMarkers = w.Markers;
    bool first = true;
    bool afterTable = false;
    // Counted over the whole part rather than the range, so a selection that starts at the third
    // paragraph of a list still shows "3.".
    const std::vector<int> numbers = part.ListNumbers();
    for (int i = range.First; i <= range.Last; ++i) {
        const TRVItem& item = part.GetItem(i);
        // Breaks go before items, not after them, so the text does not end in an extra one. After
        // a table even an item that continues a paragraph needs a new line.
        if ((!first && item.Start != TRVItemStart::Continue) || afterTable)
            out += CRLF;
        // A list paragraph written from its start begins with its marker,
        // so that the list stays readable as text.
        if (listMarkers && numbers[size_t(i)] > 0 && range.From(i) == 0
            && (i == 0 || item.Start == TRVItemStart::ParaStart || afterTable)) {
            // The const overload only reads; the other one hands the style out for changing and
            // makes the sheet index it anew.
            const TRVListKind kind = std::as_const(part.Style()).ParaStyle(item.ParaNo).ListKind;
            out += ListMarker(kind, numbers[size_t(i)]) + QLatin1Char(' ');
        }
        first = false;
        afterTable = false;
        if (auto* text = dynamic_cast<const TRVTextItem*>(&item)) {
            const int from = range.From(i);
            const int to = range.To(i, int(text->Text.size()));
            // The length is held at 0 or more because mid takes a negative one to mean the rest of
            // the text.
            out += QStringView(text->Text).mid(from, std::max(0, to - from));
        } else if (item.StyleNo() == rvsTab) {
            out += QLatin1Char('\t');
        } else if (auto* table = dynamic_cast<const TRVTableItem*>(&item)) {
            bool firstCell = true;
            table->ForEachCell([&](int, int, TRVTableCell& cell) {
                if (!firstCell)
                    out += CRLF;
                firstCell = false;
                WritePart(cell.Data(), TRVItemRange::Whole(cell.Data()), w);
            });
            afterTable = true;
        } else if (const TRVNoteItem* note = NoteOf(item); note && w.Markers && !w.InNote) {
            auto& notes = w.Notes[int(note->Kind)];
            // Each kind counts from 1 on its own: after two footnotes the next is 3, while the
            // first endnote is still 1.
            notes.emplace_back(note, RVSeqText(note->Numbering, int(notes.size()) + 1));
            out += notes.back().second;
        }
    }
}

// The notes after the text, behind an empty line: the footnotes, then the
// endnotes, each beginning with its mark.
void WriteNotes(TWriting& w) {
    w.InNote = true;
    bool first = true;
    for (const auto& notes : w.Notes)
        for (const auto& [note, mark] : notes) {
            // Two breaks make the empty line before the first note; later notes just start a new
            // line.
            w.Out += first ? CRLF + CRLF : CRLF;
            first = false;
            w.Out += mark + QLatin1Char(' ');
            WritePart(note->Document(), TRVItemRange::Whole(note->Document()), w);
        }
}

QString Write(const TRVDocument& part, const TRVItemRange& range, bool markers) {
    TWriting w;
    w.Markers = markers;
    WritePart(part, range, w);
    WriteNotes(w);
    // A member of a local is not moved implicitly; without std::move the whole text would be
    // copied.
    return std::move(w.Out);
}

} // namespace

QString SaveText(const TRVDocument& part) {
    return Write(part, TRVItemRange::Whole(part), true);
}

QString SaveText(const TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset,
                 bool markers) {
    return Write(part, TRVItemRange::Between(part, startItem, startOffset, endItem, endOffset), markers);
}

std::string SaveTextA(const TRVDocument& part, int codePage) {
    return GlobalUtils::WideToCodePage(SaveText(part), codePage);
}
