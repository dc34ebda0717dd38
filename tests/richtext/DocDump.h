/*
 * Turns a document part into text that tests can compare as one string. DumpPart walks the items
 * in order and calls itself for the document of a note and of each table cell, two spaces deeper
 * each time. Many details are written only when they are set, which keeps expected texts short.
 * LfLines evens out line ends so that a writer's output can be compared in the same way.
 */
#pragma once
// A readable one-line-per-item description of a document part, cells and
// the content of notes included, for comparing documents in tests.

#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVTable.h"

#include <QImage>

#include <string>

inline std::string DumpPart(const TRVDocument& part, const std::string& indent = {}) {
    std::string out;
    // Indexed by the item's Start, so the letters must keep the order of TRVItemStart; a value
    // added there needs a letter here, or the index runs past the array.
    static const char* const starts[] = {"P", "L", "C"};
    for (int i = 0; i < part.ItemCount(); ++i) {
        const TRVItem& item = part.GetItem(i);
        out += indent + starts[int(item.Start)] + " p" + std::to_string(item.ParaNo);
        if (auto* text = dynamic_cast<const TRVTextItem*>(&item))
            out += " t" + std::to_string(text->TextStyleNo) + " '" + WideToUTF8(text->Text) + "'";
        else
            out += " kind" + std::to_string(item.StyleNo());
        // Bytes that QImage cannot read give a null image, which prints as 0x0.
        if (auto* pic = dynamic_cast<const TRVPictureItem*>(&item)) {
            // Its own size: known, else what its bytes say (read here, as
            // the test's own look; the program does not decode them).
            QSize natural = pic->NaturalSize();
            if (!natural.isValid() && !pic->Data.isEmpty())
                natural = QImage::fromData(pic->Data).size();
            out += " pic " + std::to_string(natural.width()) + "x" + std::to_string(natural.height()) + " set "
                   + std::to_string(pic->Width) + "x" + std::to_string(pic->Height);
        }
        if (!item.Tag.empty())
            out += " tag=" + item.Tag;
        if (!item.ItemName.isEmpty())
            out += " name=" + WideToUTF8(item.ItemName);
        // The slash before the tag is written even when the tag is empty, so a checkpoint with
        // only a name reads "cp=two/".
        if (item.Checkpoint)
            out += " cp=" + WideToUTF8(item.Checkpoint->Name) + "/" + item.Checkpoint->Tag
                   + (item.Checkpoint->RaiseEvent ? "/raise" : "");
        out += "\n";
        if (const TRVNoteItem* note = NoteOf(item)) {
            out += indent + " note t" + std::to_string(note->TextStyleNo) + " numbering " +
                   std::to_string(int(note->Numbering)) + "\n";
            out += DumpPart(note->Document(), indent + "  ");
        }
        if (auto* table = part.GetTable(i)) {
            out += indent + " table " + std::to_string(table->RowCount()) + "x" + std::to_string(table->ColCount())
                   + " width " + std::to_string(table->BestWidth) + "\n";
            table->ForEachCell([&](int r, int c, TRVTableCell& cell) {
                out += indent + " cell " + std::to_string(r) + "," + std::to_string(c) + " span "
                       + std::to_string(cell.ColSpan()) + "x" + std::to_string(cell.RowSpan()) + " color "
                       + std::to_string(cell.Color) + " width " + std::to_string(cell.BestWidth);
                // What most cells leave at its default shows only when set.
                if (cell.VAlign != TRVCellVAlign::Default)
                    out += " valign " + std::to_string(int(cell.VAlign));
                if (cell.Rotation != 0)
                    out += " rotation " + std::to_string(cell.Rotation);
                // One changed border field is enough to print all three, in the order visible
                // sides, width, color.
                if (cell.VisibleBorders != rvbAll || cell.BorderWidth != -1 || cell.BorderColor != clNone)
                    out += " borders " + std::to_string(cell.VisibleBorders) + "/" + std::to_string(cell.BorderWidth)
                           + "/" + std::to_string(cell.BorderColor);
                out += "\n";
                out += DumpPart(cell.Data(), indent + "  ");
            });
        }
    }
    // This checkpoint has no item to be printed with, so it gets a line of its own. Only its name
    // is shown: documents that differ just in its tag or raise flag give the same dump.
    if (auto* cp = part.TrailingCheckpoint())
        out += indent + "trailing cp=" + WideToUTF8(cp->Name) + "\n";
    return out;
}

// A text writer's output with "\n" between its lines.
inline std::string LfLines(const QString& text) {
    // Only whole "\r\n" pairs are replaced; a lone "\r" or "\n" stays and shows up as a
    // difference.
    return text.split(QStringLiteral("\r\n")).join(QLatin1Char('\n')).toStdString();
}
