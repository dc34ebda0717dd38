/*
 * Turns a document part into one HTML string with pictures inside it. Text, tables and notes are
 * appended to one growing buffer, and a cell's content goes through the same part writer as the
 * page, so nesting is plain recursion. Two things are put off: notes are collected as their marks
 * are written and follow after the text, and picture bytes are kept aside with their position in
 * the buffer until the final conversion to UTF-8. That is why the notes must be written after the
 * part, and why text already in the buffer must not shift once a picture is recorded.
 */
#include "platform/richtext/RVHtmlWriter.h"

#include "foundation/text/MarkupEscapes.h"
#include "platform/richtext/RVExport_p.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVPictureText.h"

#include <QStringList>

namespace {
namespace html {

using RVExport::TParagraph;

// For attribute values and short texts. It escapes the double quote but not the single one, so
// attributes built with it must stand in double quotes. Tabs and line ends pass unchanged, unlike
// in TextHtml.
QString Escape(const QString& text) {
    return text.toHtmlEscaped();
}

// Text of the document: escaped, its tabs as wide blanks and its line ends
// (CR LF, CR, LF and the line and paragraph separators) as line breaks,
// which a browser would show as one blank.
QString TextHtml(QStringView text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // Goes by UTF-16 unit: both halves of a surrogate pair fall to the default case one after the
    // other and so stay together.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        switch (u) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\t':
            out += QLatin1String("&emsp;");
            break;
        case '\r':
            // Skips the LF of a CR LF pair, so "a\r\nb" gives one break and not two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QLatin1String("<br>");
            break;
        case '\n':
        case 0x2028:
        case 0x2029:
            out += QLatin1String("<br>");
            break;
        default:
            out += text[i];
        }
    }
    return out;
}

QString Css(TColor color) {
    return ColorToHtmlHex(ColorToRGB(color));
}

// Gives the declarations without a closing semicolon and not yet escaped; the caller escapes the
// whole for the style attribute.
QString ParaCss(const TRVParaStyle& p) {
    QStringList css;
    // Indexed by the enum's value: the order here must follow TRVAlignment, and a new alignment
    // needs an entry.
    static const char* const align[] = {"left", "right", "center", "justify"};
    if (p.Alignment != TRVAlignment::Left)
        css << QStringLiteral("text-align:%1").arg(QLatin1String(align[int(p.Alignment)]));
    // Written even when all four are zero, as the browser's own paragraph margins would apply
    // otherwise. The CSS order is top, right, bottom, left: space before 6, right indent 0, space
    // after 12 and left indent 24 give "margin:6px 0px 12px 24px".
    css << QStringLiteral("margin:%1px %2px %3px %4px")
               .arg(p.SpaceBefore)
               .arg(p.RightIndent)
               .arg(p.SpaceAfter)
               .arg(p.LeftIndent);
    if (p.FirstIndent)
        css << QStringLiteral("text-indent:%1px").arg(p.FirstIndent);
    switch (p.LineSpacingType) {
    case TRVLineSpacingType::Percent:
        if (p.LineSpacing != 100)
            css << QStringLiteral("line-height:%1%").arg(p.LineSpacing);
        break;
    // Both kinds become the same fixed line height in pixels.
    case TRVLineSpacingType::AtLeast:
    case TRVLineSpacingType::Exactly:
        css << QStringLiteral("line-height:%1px").arg(p.LineSpacing);
        break;
    // Nothing is written for this kind, so the lines get the browser's normal height.
    case TRVLineSpacingType::SpaceBetween:
        break;
    }
    if (p.Background.Color != clNone)
        css << QStringLiteral("background-color:%1").arg(Css(p.Background.Color));
    if (p.Border.Style != TRVBorderStyle::None) {
        static const char* const kinds[] = {"none", "solid", "double", "dotted", "dashed"};
        // In the order of the bits in VisibleBorders: bit 0 is left, 1 top, 2 right, 3 bottom. A
        // value of 5 (1 + 4) writes the left and right borders only.
        static const char* const sides[] = {"left", "top", "right", "bottom"};
        for (int s = 0; s < 4; ++s)
            if (p.Border.VisibleBorders & (1 << s))
                css << QStringLiteral("border-%1:%2px %3 %4")
                           .arg(QLatin1String(sides[s]))
                           .arg(p.Border.Width)
                           .arg(QLatin1String(kinds[int(p.Border.Style)]))
                           .arg(Css(p.Border.Color));
    }
    if (p.Options & rvpaoKeepLinesTogether)
        css << QStringLiteral("page-break-inside:avoid");
    if (p.Options & rvpaoKeepWithNext)
        css << QStringLiteral("page-break-after:avoid");
    // Blanks as they are (the page's paragraphs keep them), without
    // wrapping.
    if (p.Options & rvpaoNoWrap)
        css << QStringLiteral("white-space:pre");
    if (p.BiDiMode == TRVBiDiMode::RightToLeft)
        css << QStringLiteral("direction:rtl");
    return css.join(u';');
}

QString TextCss(const TRVTextStyle& s) {
    QStringList css;
    // The name stands in single quotes inside the CSS, so quotes within it are removed: one would
    // end the name early and spoil the declarations after it.
    css << QStringLiteral("font-family:'%1'")
               .arg(RVExport::FontFamily(s.FontName).remove(u'\'').remove(u'"'));
    // SizeDouble counts half points: 21 gives 10.5pt. Dividing by 2.0 and not by 2 keeps the half.
    css << QStringLiteral("font-size:%1pt").arg(s.SizeDouble / 2.0);
    if (s.Style & fsBold)
        css << QStringLiteral("font-weight:bold");
    if (s.Style & fsItalic)
        css << QStringLiteral("font-style:italic");
    // Underline and strikeout are gathered into one declaration, because a second text-decoration
    // would replace the first instead of adding to it.
    QStringList lines;
    if (s.Style & fsUnderline)
        lines << QStringLiteral("underline");
    if (s.Style & fsStrikeOut)
        lines << QStringLiteral("line-through");
    css << QStringLiteral("text-decoration:%1")
               .arg(lines.isEmpty() ? QStringLiteral("none") : lines.join(u' '));
    if (s.Color != clNone)
        css << QStringLiteral("color:%1").arg(Css(s.Color));
    if (s.BackColor != clNone)
        css << QStringLiteral("background-color:%1").arg(Css(s.BackColor));
    if (s.SubSuperScriptType == TRVSubSuperScriptType::Superscript)
        css << QStringLiteral("vertical-align:super");
    else if (s.SubSuperScriptType == TRVSubSuperScriptType::Subscript)
        css << QStringLiteral("vertical-align:sub");
    if (s.CharSpacing)
        css << QStringLiteral("letter-spacing:%1px").arg(s.CharSpacing);
    // Hidden text is still written into the page; it is only not displayed.
    if (s.Hidden)
        css << QStringLiteral("display:none");
    return css.join(u';');
}

// Holds references and pointers into the document it writes, so the document must live, unchanged,
// until the notes are written. The style sheet is taken once from the part given to the
// constructor and serves the cells and notes too.
class Writer {
public:
    explicit Writer(const TRVDocument& part) : FSheet(part.Style()) {}
    void WritePart(const TRVDocument& part);
    // The notes whose marks were written, after the text: the footnotes,
    // then the endnotes, each section behind a line.
    void WriteNotes();
    // Only appended to once a picture has been added: FPictures keeps positions in this string,
    // and inserting or removing text before them would put the bytes in the wrong place.
    QString FOut;
    // Their bytes, put in as the text is made UTF-8.
    RVPictureText::TPictures FPictures;

private:
    // A picture inside the page as a data address, at its size when it has
    // one (else the browser takes the picture's own); one not written is said.
    void WritePicture(const RVPictureOut::TOut& out);
    // A note written in the text: its mark and the ids of the note and of
    // its mark in the text ("ftn1" / "ftnref1", "edn1" / "ednref1"), which
    // link to each other.
    struct TNote {
        // Not owned; it points into the document and is read again in WriteNotes.
        const TRVNoteItem* Note;
        QString Mark;
        QString Id;
        QString RefId;
    };
    QString MarkLink(const TNote& note, bool inText) const;
    // A list number of 0 or less means no marker. The lead is finished HTML and is put in
    // unescaped, right after the opening tag.
    void WriteParagraph(const TRVDocument& part, const TParagraph& para, int listNumber,
                        const QString& lead = QString());
    void WriteItem(const TRVDocument& part, int index);
    void WriteTable(const TRVTableItem& table);
    void WriteAnchor(const TRVCheckpoint& checkpoint) {
        FOut += QStringLiteral("<a id=\"%1\"></a>").arg(Escape(checkpoint.Name));
    }
    const TRVStyle& FSheet;
    // Indexed by TRVNoteKind: 0 holds the footnotes, 1 the endnotes, each in the order of their
    // marks in the text.
    std::vector<TNote> FNotes[2];
    // Set while the notes are written. A note item met then is passed over, so FNotes does not
    // grow while WriteNotes is looping over it, which would invalidate the loop and its
    // references.
    bool FInNote = false;
};

QString Writer::MarkLink(const TNote& note, bool inText) const {
    // A copy, since the superscript below must not change the sheet's style. A style number
    // outside the sheet falls back to a default style.
    TRVTextStyle style = note.Note->TextStyleNo >= 0 && note.Note->TextStyleNo < FSheet.TextStyleCount()
                             ? FSheet.TextStyle(note.Note->TextStyleNo)
                             : TRVTextStyle();
    style.SubSuperScriptType = TRVSubSuperScriptType::Superscript;
    // Both values go in with one arg call, which replaces in a single pass: a "%2" within the
    // first value is not taken for a place marker.
    const QString mark =
        QStringLiteral("<span style=\"%1\">%2</span>").arg(Escape(TextCss(style)), Escape(note.Mark));
    // The mark in the text carries RefId and points to Id; the mark at the note points back to
    // RefId and has no id itself, as the note's div carries Id.
    if (inText)
        return QStringLiteral("<a class=\"noteref\" id=\"%1\" href=\"#%2\">%3</a>")
            .arg(note.RefId, note.Id, mark);
    return QStringLiteral("<a class=\"notemark\" href=\"#%1\">%2</a>").arg(note.RefId, mark);
}

void Writer::WriteNotes() {
    static const char* const classes[] = {"footnotes", "endnotes"};
    for (int kind = 0; kind < 2; ++kind) {
        if (FNotes[kind].empty())
            continue;
        FOut += QStringLiteral("<hr>\n<div class=\"%1\">\n").arg(QLatin1String(classes[kind]));
        FInNote = true;
        for (const TNote& note : FNotes[kind]) {
            FOut += QStringLiteral("<div class=\"note\" id=\"%1\">\n").arg(note.Id);
            const TRVDocument& content = note.Note->Document();
            const std::vector<TParagraph> paragraphs = RVExport::Paragraphs(content);
            const std::vector<int> numbers = content.ListNumbers();
            // True until the link back to the text has been handed to a paragraph. Tables cannot
            // take it, so a note that starts with a table passes it on to the first paragraph
            // after the table.
            bool lead = true;
            for (const TParagraph& para : paragraphs) {
                if (para.Table) {
                    WriteTable(*para.Table);
                    continue;
                }
                WriteParagraph(content, para, numbers[size_t(para.First)],
                               lead ? MarkLink(note, false) + u' ' : QString());
                lead = false;
            }
            // A note that is empty or holds only tables has had no paragraph for the mark, so it
            // gets one of its own at the end.
            if (lead)
                FOut += QStringLiteral("<p>") + MarkLink(note, false) + QStringLiteral("</p>\n");
            FOut += QStringLiteral("</div>\n");
        }
        FInNote = false;
        FOut += QStringLiteral("</div>\n");
    }
}

void Writer::WritePart(const TRVDocument& part) {
    // One number for each item, not for each paragraph, hence the lookup by the paragraph's first
    // item.
    const std::vector<int> numbers = part.ListNumbers();
    for (const TParagraph& para : RVExport::Paragraphs(part)) {
        if (para.Table) {
            // WriteTable writes no anchor for the table itself, so it is done here, before the
            // table opens.
            if (para.Table->Checkpoint)
                WriteAnchor(*para.Table->Checkpoint);
            WriteTable(*para.Table);
        } else {
            WriteParagraph(part, para, numbers[size_t(para.First)]);
        }
    }
    // This checkpoint stands behind the last item and so belongs to none that the loop has
    // written.
    if (const TRVCheckpoint* trailing = part.TrailingCheckpoint())
        WriteAnchor(*trailing);
}

void Writer::WriteParagraph(const TRVDocument& part, const TParagraph& para, int listNumber,
                            const QString& lead) {
    const bool styled = para.ParaNo >= 0 && para.ParaNo < FSheet.ParaStyleCount();
    // Only a break that is alone in its paragraph becomes a horizontal line; it is a block of its
    // own and must not stand inside a p or heading.
    if (part.GetItem(para.First).StyleNo() == rvsBreak && para.First == para.Last) {
        const auto& br = static_cast<const TRVBreakItem&>(part.GetItem(para.First));
        if (br.Checkpoint)
            WriteAnchor(*br.Checkpoint);
        // A width of 0 would leave nothing to see, so the line is at least 1 pixel high; without a
        // colour it is black.
        FOut += QStringLiteral("<hr style=\"height:%1px;border:none;background-color:%2\">\n")
                    .arg(std::max(1, br.Width))
                    .arg(br.Color == clNone ? QStringLiteral("#000000") : Css(br.Color));
        return;
    }
    const int level = styled ? FSheet.ParaStyle(para.ParaNo).OutlineLevel : 0;
    // HTML has six heading levels: level 3 gives h3, while 0, 7 and deeper give a plain p.
    const QString tag = level >= 1 && level <= 6 ? QStringLiteral("h%1").arg(level) : QStringLiteral("p");
    FOut += u'<' + tag;
    if (styled)
        FOut += QStringLiteral(" style=\"%1\"").arg(Escape(ParaCss(FSheet.ParaStyle(para.ParaNo))));
    FOut += u'>';
    FOut += lead;
    if (listNumber > 0 && styled)
        FOut += Escape(ListMarker(FSheet.ParaStyle(para.ParaNo).ListKind, listNumber)) + u' ';
    // Whether some item counts as content. Only empty text items do not; a tab or a picture does.
    bool any = false;
    for (int i = para.First; i <= para.Last; ++i) {
        const TRVItem& item = part.GetItem(i);
        // The first item is left out, as the paragraph's own tag already starts a new line.
        if (i > para.First && item.Start == TRVItemStart::NewLine)
            FOut += QStringLiteral("<br>");
        WriteItem(part, i);
        any = any || !(item.IsText() && part.GetItemText(i).isEmpty());
    }
    // A paragraph without content would collapse to no height in a browser; the break keeps it one
    // line high.
    if (!any)
        FOut += QStringLiteral("<br>");
    FOut += QStringLiteral("</") + tag + QStringLiteral(">\n");
}

void Writer::WriteItem(const TRVDocument& part, int index) {
    const TRVItem& item = part.GetItem(index);
    // Before the check for empty text, so that a checkpoint on an empty item still gets its anchor
    // and links to it work.
    if (item.Checkpoint)
        WriteAnchor(*item.Checkpoint);
    if (auto* text = dynamic_cast<const TRVTextItem*>(&item)) {
        if (text->Text.isEmpty())
            return;
        const QString target = RVExport::LinkTarget(part, item);
        if (!target.isEmpty())
            FOut += QStringLiteral("<a href=\"%1\">").arg(Escape(target));
        const bool styled = text->TextStyleNo < FSheet.TextStyleCount();
        if (styled)
            FOut += QStringLiteral("<span style=\"%1\">")
                        .arg(Escape(TextCss(FSheet.TextStyle(text->TextStyleNo))));
        FOut += TextHtml(text->Text);
        if (styled)
            FOut += QStringLiteral("</span>");
        if (!target.isEmpty())
            FOut += QStringLiteral("</a>");
    } else if (item.StyleNo() == rvsTab) {
        FOut += QStringLiteral("&emsp;");
    } else if (auto* picture = dynamic_cast<const TRVPictureItem*>(&item)) {
        WritePicture(RVPictureOut::Out(*picture, RVPictureOut::TTarget::Html));
    } else if (const TRVNoteItem* note = NoteOf(item); note && !FInNote) {
        std::vector<TNote>& notes = FNotes[int(note->Kind)];
        // The list's length gives the number, so footnotes and endnotes count apart, and notes in
        // table cells count along with the rest. The third footnote gets the ids "ftn3" and
        // "ftnref3"; its visible mark depends on the note's numbering.
        const int number = int(notes.size()) + 1;
        const QString prefix =
            note->Kind == TRVNoteKind::Footnote ? QStringLiteral("ftn") : QStringLiteral("edn");
        notes.push_back({note, RVSeqText(note->Numbering, number), prefix + QString::number(number),
                         prefix + QStringLiteral("ref") + QString::number(number)});
        FOut += MarkLink(notes.back(), true);
    }
}

void Writer::WriteTable(const TRVTableItem& table) {
    QStringList css{QStringLiteral("border-collapse:collapse")};
    // A positive width is in pixels, a negative one in percent: -50 gives "width:50%". Zero leaves
    // the width to the browser. Cells follow the same rule below.
    if (table.BestWidth > 0)
        css << QStringLiteral("width:%1px").arg(table.BestWidth);
    else if (table.BestWidth < 0)
        css << QStringLiteral("width:%1%").arg(-table.BestWidth);
    if (table.Color != clNone)
        css << QStringLiteral("background-color:%1").arg(Css(table.Color));
    if (table.BorderWidth > 0)
        css << QStringLiteral("border:%1px solid %2").arg(table.BorderWidth).arg(Css(table.BorderColor));
    FOut += QStringLiteral("<table style=\"%1\">\n").arg(Escape(css.join(u';')));
    for (int r = 0; r < table.RowCount(); ++r) {
        FOut += QStringLiteral("<tr>");
        for (int c = 0; c < table.ColCount(); ++c) {
            TRVTableCell* cell = table.Cells(r, c);
            if (!cell)
                continue; // covered by a merged cell
            const char* const valign = cell->VAlign == TRVCellVAlign::Center   ? "middle"
                                       : cell->VAlign == TRVCellVAlign::Bottom ? "bottom"
                                                                               : "top";
            QStringList cellCss{QStringLiteral("padding:%1px").arg(table.CellPadding),
                                QStringLiteral("vertical-align:%1").arg(QLatin1String(valign))};
            // The cell's own width counts from 0 up, so 0 turns its borders off even when the
            // table has some; a negative one takes the table's. A colour of clNone takes the
            // table's likewise.
            const int borderWidth = cell->BorderWidth >= 0 ? cell->BorderWidth : table.CellBorderWidth;
            const TColor borderColor = cell->BorderColor != clNone ? cell->BorderColor : table.CellBorderColor;
            if (borderWidth > 0)
                for (const auto& [bit, side] : {std::pair{rvbTop, "top"}, std::pair{rvbRight, "right"},
                                                std::pair{rvbBottom, "bottom"}, std::pair{rvbLeft, "left"}})
                    if (cell->VisibleBorders & bit)
                        cellCss << QStringLiteral("border-%1:%2px solid %3")
                                       .arg(QLatin1String(side))
                                       .arg(borderWidth)
                                       .arg(Css(borderColor));
            // Text turned upwards reads from the bottom: the vertical
            // writing mode turned over.
            if (cell->Rotation == 90)
                cellCss << QStringLiteral("writing-mode:vertical-rl;transform:rotate(180deg)");
            else if (cell->Rotation == 270)
                cellCss << QStringLiteral("writing-mode:vertical-rl");
            if (cell->Color != clNone)
                cellCss << QStringLiteral("background-color:%1").arg(Css(cell->Color));
            if (cell->BestWidth > 0)
                cellCss << QStringLiteral("width:%1px").arg(cell->BestWidth);
            else if (cell->BestWidth < 0)
                cellCss << QStringLiteral("width:%1%").arg(-cell->BestWidth);
            FOut += QStringLiteral("<td");
            if (cell->ColSpan() > 1)
                FOut += QStringLiteral(" colspan=\"%1\"").arg(cell->ColSpan());
            if (cell->RowSpan() > 1)
                FOut += QStringLiteral(" rowspan=\"%1\"").arg(cell->RowSpan());
            FOut += QStringLiteral(" style=\"%1\">").arg(Escape(cellCss.join(u';')));
            // The same writer goes on, so notes and pictures in the cell join the lists of the
            // whole page, and tables in the cell come back to this method.
            WritePart(cell->Data());
            FOut += QStringLiteral("</td>");
        }
        FOut += QStringLiteral("</tr>\n");
    }
    FOut += QStringLiteral("</table>\n");
}

void Writer::WritePicture(const RVPictureOut::TOut& out) {
    // No bytes means the picture could not be put in; its note stands in the text instead.
    if (out.Data.isEmpty()) {
        FOut += QStringLiteral("<span class=\"picture-not-shown\">%1</span>").arg(Escape(out.Note));
        return;
    }
    FOut += QStringLiteral("<img src=\"data:image/%1;base64,").arg(out.Format);
    // The position is the buffer's length right now, just behind "base64,". Nothing may be
    // appended between that text and this call, and the closing quote has to follow it.
    FPictures.Add(size_t(FOut.size()), out.Data, RVPictureText::TForm::Base64);
    FOut += u'"';
    // An empty size (a side of zero or less) is left out, since writing it would make the picture
    // invisible.
    if (out.Size.isValid() && !out.Size.isEmpty())
        FOut += QStringLiteral(" width=\"%1\" height=\"%2\"").arg(out.Size.width()).arg(out.Size.height());
    FOut += QStringLiteral(" alt=\"\">");
}

} // namespace html
} // namespace

std::string SaveHTML(const TRVDocument& part, const QString& title) {
    html::Writer writer(part);
    writer.FOut = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
                  html::Escape(title) +
                  // A paragraph keeps its blanks as they are: a browser would
                  // show two or more as one, and none at a paragraph's start.
                  QStringLiteral("</title>\n<style>\np, h1, h2, h3, h4, h5, h6 { white-space: pre-wrap; }\n</style>\n"
                                 "</head>\n<body>\n");
    // WritePart fills the note lists that WriteNotes then writes, so the order is fixed. The
    // closing tags are appended before FinishUtf8, which makes the bytes from the complete text.
    writer.WritePart(part);
    writer.WriteNotes();
    writer.FOut += QStringLiteral("</body>\n</html>\n");
    return writer.FPictures.FinishUtf8(writer.FOut);
}
