/*
 * Turns a document part into the bytes of a .docx file, a zip of XML parts and pictures. SaveDOCX
 * drives one Writer, which appends markup to a shared string while it walks paragraphs, items and
 * tables, with cells recursing into the same walk. The order of calls matters: writing the body
 * collects the notes, writing the notes adds their own links and pictures, and only then are the
 * relations complete. The finished parts are put into a libarchive zip that writes into memory,
 * the text compressed and the pictures stored.
 */
#include "platform/richtext/RVDocxWriter.h"

#include "foundation/base/ovExceptions.h"
#include "platform/richtext/RVExport_p.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVPage.h"
#include "platform/richtext/RVPictureOut.h"

#include <algorithm>
#include <cmath>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <utility>
#include <vector>

namespace {
namespace docx {

using RVExport::TParagraph;

// A pixel is 1/96 inch and a twip 1/1440 inch, so one pixel is 1440 / 96 = 15 twips; 20 pixels
// give 300.
int Twips(int pixels) {
    return pixels * 15;
}
// DrawingML measures in EMU, 914400 to the inch, so a pixel of 1/96 inch is 9525. The product is
// long long because an int would overflow from about 225,000 pixels on.
long long Emu(int pixels) {
    return pixels * 9525LL;
}

// Text for XML: markup characters as entities, characters XML cannot hold
// dropped.
std::string Xml(QStringView text) {
    // Works on UTF-16 units and converts to UTF-8 only at the end. The result fits both element
    // text and attribute values in double quotes; an apostrophe is left as it is, so it must not
    // go into a value in single quotes.
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A proper surrogate pair is one character beyond U+FFFF and is copied whole, the index
        // moving past its second half. A surrogate that gets past this test stands alone and is
        // dropped below, since it has no valid UTF-8 form.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean += c;
            clean += text[++i];
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF ||
            (u < 0x20 && u != '\t' && u != '\n' && u != '\r'))
            continue;
        switch (u) {
        case '&':
            clean += QLatin1String("&amp;");
            break;
        case '<':
            clean += QLatin1String("&lt;");
            break;
        case '>':
            clean += QLatin1String("&gt;");
            break;
        case '"':
            clean += QLatin1String("&quot;");
            break;
        default:
            clean += c;
        }
    }
    return clean.toStdString();
}

// Six hex digits in the order red, green, blue, without a leading #, as the w:color and w:fill
// attributes want them. ColorToRGB comes first, so the parts are taken from a plain RGB value. Red
// 255, green 128, blue 0 gives FF8000: for 128 the high half is 8 and the low half 0.
std::string Hex(TColor color) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const TColor rgb = ColorToRGB(color);
    std::string out;
    for (int v : {int(GetRValue(rgb)), int(GetGValue(rgb)), int(GetBValue(rgb))}) {
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

std::string N(long long v) {
    return std::to_string(v);
}

// The parts of the package that hold text: the document, the footnotes and
// the endnotes; each has relations of its own.
enum TStory { stDocument, stFootnotes, stEndnotes, stCount };

// Holds the state of one export. Document must run first, as it fills FNotes; Notes then writes
// what was collected, and Relations is complete only after both. FNotes keeps plain pointers to
// note items, so the source document must stay unchanged until the last call to Notes.
class Writer {
public:
    // Keeps references to the sheet and the page, so both must outlive the writer. The one sheet
    // serves table cells and notes as well, whose style numbers are looked up in it.
    Writer(const TRVDocument& part, const TRVPage& page) : FSheet(part.Style()), FPage(page) {}

    std::string Document(const TRVDocument& part);
    // The notes written in the document, as footnotes.xml or endnotes.xml;
    // empty when the document has none of the kind.
    std::string Notes(TRVNoteKind kind);
    // Gives the relations gathered so far for one story, so a call made before that story is
    // written misses its links and pictures.
    std::string Relations(TStory story) const;
    // The pictures as pairs of path in the package and bytes, for the document and the notes
    // together. The caller puts them into the zip.
    std::vector<std::pair<std::string, QByteArray>> Media;

private:
    void WritePart(const TRVDocument& part, bool inCell);
    void WriteParagraph(const TRVDocument& part, const TParagraph& para, int listNumber,
                        const TRVNoteItem* note = nullptr);
    void WriteParaProps(int paraNo, const TRVBreakItem* rule);
    // raised: superscript whatever the style says (a note's mark).
    void WriteRunProps(int styleNo, bool raised = false);
    void WriteText(int styleNo, QStringView text);
    void WriteItem(const TRVDocument& part, int index);
    void WritePicture(const TRVPictureItem& picture);
    void WriteTable(const TRVTableItem& table);
    void WriteBookmark(const TRVCheckpoint& checkpoint);
    std::string AddRelation(const std::string& type, const std::string& target, bool external);

    const TRVStyle& FSheet;
    // The page written, its pictures fitted to it.
    const TRVPage& FPage;
    // The part being written. Document and Notes each start it afresh by assignment and move it
    // out at the end, so nothing carries over between parts.
    std::string FOut;
    struct TRelation {
        std::string Id, Type, Target;
        bool External;
    };
    // One list per story, since a relation id is looked up in the relations of the part that uses
    // it. Target is written into the XML as it stands, so it has to be escaped before it is stored
    // here.
    std::vector<TRelation> FRelations[stCount];
    // Tells AddRelation which list to use, and WriteItem whether a note mark may be written.
    TStory FStory = stDocument;
    // The notes of each kind in the order their marks were written; their
    // ids in the notes' part count from 1.
    std::vector<const TRVNoteItem*> FNotes[2];
    // Both counters run on through the document and the notes without a restart, which keeps
    // bookmark ids distinct and picture file names unique in the shared media folder.
    int FBookmarks = 0;
    int FPictures = 0;
};

std::string Writer::AddRelation(const std::string& type, const std::string& target, bool external) {
    std::vector<TRelation>& relations = FRelations[FStory];
    // Numbering starts at rId10 to stay clear of rId1 to rId3, which Relations gives to the
    // styles, footnotes and endnotes. The first relation of each story gets rId10, the next rId11.
    const std::string id = "rId" + N(int(relations.size()) + 10);
    relations.push_back({id, type, target, external});
    return id;
}

std::string Writer::Relations(TStory story) const {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // The styles and notes parts hang on the main document only. The footnotes and endnotes are
    // named only when marks for them were written, matching SaveDOCX, which leaves out a notes
    // part that has no notes.
    if (story == stDocument) {
        out += "<Relationship Id=\"rId1\" "
               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
               "Target=\"styles.xml\"/>";
        if (!FNotes[int(TRVNoteKind::Footnote)].empty())
            out += "<Relationship Id=\"rId2\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes\" "
                   "Target=\"footnotes.xml\"/>";
        if (!FNotes[int(TRVNoteKind::Endnote)].empty())
            out += "<Relationship Id=\"rId3\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes\" "
                   "Target=\"endnotes.xml\"/>";
    }
    for (const TRelation& r : FRelations[story]) {
        out += "<Relationship Id=\"" + r.Id +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + r.Type +
               "\" Target=\"" + r.Target + "\"";
        // A link leads outside the package and must be marked so; without the mode its target
        // would be read as a part inside the zip.
        if (r.External)
            out += " TargetMode=\"External\"";
        out += "/>";
    }
    return out + "</Relationships>";
}

// Start and end stand side by side, so the bookmark marks a point and covers no text. The id ties
// the two together, and the name is what a w:anchor of an internal link refers to.
void Writer::WriteBookmark(const TRVCheckpoint& checkpoint) {
    const std::string id = N(FBookmarks++);
    FOut += "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + Xml(checkpoint.Name) +
            "\"/><w:bookmarkEnd w:id=\"" + id + "\"/>";
}

// Collects the properties first and wraps them at the end. The elements follow the sequence that
// the schema fixes for w:pPr, so a new one has to go in at its proper place. A break item has no
// element of its own in the text: its line is drawn here as the paragraph's bottom border.
void Writer::WriteParaProps(int paraNo, const TRVBreakItem* rule) {
    std::string props;
    if (paraNo >= 0 && paraNo < FSheet.ParaStyleCount()) {
        const TRVParaStyle& p = FSheet.ParaStyle(paraNo);
        if (p.Options & rvpaoKeepWithNext)
            props += "<w:keepNext/>";
        if (p.Options & rvpaoKeepLinesTogether)
            props += "<w:keepLines/>";
        if (p.Border.Style != TRVBorderStyle::None || rule) {
            static const char* const kinds[] = {"nil", "single", "double", "dotted", "dashed"};
            static const char* const sides[] = {"left", "top", "right", "bottom"};
            props += "<w:pBdr>";
            // Schema order: top, left, bottom, right.
            for (int s : {1, 0, 3, 2}) {
                // VisibleBorders has a bit for each side at the position of its name in sides:
                // left 1, top 2, right 4, bottom 8. Line width is in eighths of a point, and a
                // pixel is 3/4 point, hence 6 per pixel with at least 2; a 2 pixel border gives
                // 12. The style's own bottom border takes precedence over the line of a break
                // item.
                if (p.Border.Style != TRVBorderStyle::None && (p.Border.VisibleBorders & (1 << s)))
                    props += std::string("<w:") + sides[s] + " w:val=\"" + kinds[int(p.Border.Style)] +
                             "\" w:sz=\"" + N(std::max(2, p.Border.Width * 6)) + "\" w:space=\"" +
                             N(p.Border.BorderOffsets.Left * 3 / 4) + "\" w:color=\"" + Hex(p.Border.Color) +
                             "\"/>";
                else if (rule && s == 3)
                    props += "<w:bottom w:val=\"single\" w:sz=\"" + N(std::max(2, rule->Width * 6)) +
                             "\" w:space=\"1\" w:color=\"" +
                             (rule->Color == clNone ? std::string("auto") : Hex(rule->Color)) + "\"/>";
            }
            props += "</w:pBdr>";
        }
        if (p.Background.Color != clNone)
            props += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + Hex(p.Background.Color) + "\"/>";
        if (!p.Tabs.empty()) {
            props += "<w:tabs>";
            // Positions are in twips. A leader other than a dot, hyphen or underscore is written
            // as none.
            for (const TRVTab& tab : p.Tabs) {
                const char* align = tab.Align == TRVTabAlign::Right    ? "right"
                                    : tab.Align == TRVTabAlign::Center ? "center"
                                                                       : "left";
                const char* leader = tab.Leader == QLatin1String(".")   ? "dot"
                                     : tab.Leader == QLatin1String("-") ? "hyphen"
                                     : tab.Leader == QLatin1String("_") ? "underscore"
                                                                        : "none";
                props += std::string("<w:tab w:val=\"") + align + "\" w:leader=\"" + leader + "\" w:pos=\"" +
                         N(Twips(tab.Position)) + "\"/>";
            }
            props += "</w:tabs>";
        }
        if (p.BiDiMode == TRVBiDiMode::RightToLeft)
            props += "<w:bidi/>";
        props += "<w:spacing w:before=\"" + N(Twips(p.SpaceBefore)) + "\" w:after=\"" +
                 N(Twips(p.SpaceAfter)) + "\"";
        // With the auto rule, 240 stands for a single line, so 150 percent becomes 360. The other
        // two rules take a height in twips. SpaceBetween writes no line height, which leaves the
        // default from the style sheet in force.
        switch (p.LineSpacingType) {
        case TRVLineSpacingType::Percent:
            props += " w:line=\"" + N(p.LineSpacing * 240 / 100) + "\" w:lineRule=\"auto\"";
            break;
        case TRVLineSpacingType::AtLeast:
            props += " w:line=\"" + N(Twips(p.LineSpacing)) + "\" w:lineRule=\"atLeast\"";
            break;
        case TRVLineSpacingType::Exactly:
            props += " w:line=\"" + N(Twips(p.LineSpacing)) + "\" w:lineRule=\"exact\"";
            break;
        case TRVLineSpacingType::SpaceBetween:
            break;
        }
        props += "/>";
        // First line and hanging indent exclude each other, and the hanging one is written as a
        // positive amount: a FirstIndent of -20 pixels becomes w:hanging 300.
        if (p.LeftIndent || p.RightIndent || p.FirstIndent) {
            props += "<w:ind w:left=\"" + N(Twips(p.LeftIndent)) + "\" w:right=\"" + N(Twips(p.RightIndent)) +
                     "\"";
            if (p.FirstIndent > 0)
                props += " w:firstLine=\"" + N(Twips(p.FirstIndent)) + "\"";
            else if (p.FirstIndent < 0)
                props += " w:hanging=\"" + N(Twips(-p.FirstIndent)) + "\"";
            props += "/>";
        }
        // Indexed by the value of TRVAlignment, so the names must keep the order of that enum;
        // "both" is justified text. Left is not written.
        static const char* const align[] = {"left", "right", "center", "both"};
        if (p.Alignment != TRVAlignment::Left)
            props += std::string("<w:jc w:val=\"") + align[int(p.Alignment)] + "\"/>";
        // The sheet's levels count from 1 and the file's from 0. Level 1 becomes 0, level 9
        // becomes 8, and anything deeper is held at 8; level 0 means no heading and writes
        // nothing.
        if (p.OutlineLevel > 0)
            props += "<w:outlineLvl w:val=\"" + N(std::min(p.OutlineLevel, 9) - 1) + "\"/>";
    } else if (rule) {
        // A break item whose paragraph style is outside the sheet still gets its line, one pixel
        // wide in the automatic colour.
        props += "<w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"auto\"/></w:pBdr>";
    }
    // Nothing was collected when the style is outside the sheet and there is no rule; the empty
    // element is then left out.
    if (!props.empty())
        FOut += "<w:pPr>" + props + "</w:pPr>";
}

// Writes the character properties of a run and must come directly after its opening tag. As in
// WriteParaProps, the elements keep the schema's sequence.
void Writer::WriteRunProps(int styleNo, bool raised) {
    // A number outside the sheet, such as the -1 that WriteParagraph passes for a list marker
    // before a non-text item, gives a run with the document's defaults. A note's mark is still
    // raised.
    if (styleNo < 0 || styleNo >= FSheet.TextStyleCount()) {
        if (raised)
            FOut += "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>";
        return;
    }
    const TRVTextStyle& s = FSheet.TextStyle(styleNo);
    const std::string font = Xml(RVExport::FontFamily(s.FontName));
    // The font is named for all four script groups; otherwise Asian or complex script characters
    // would fall back to another font.
    FOut += "<w:rPr><w:rFonts w:ascii=\"" + font + "\" w:hAnsi=\"" + font + "\" w:cs=\"" + font +
            "\" w:eastAsia=\"" + font + "\"/>";
    if (s.Style & fsBold)
        FOut += "<w:b/><w:bCs/>";
    if (s.Style & fsItalic)
        FOut += "<w:i/><w:iCs/>";
    if (s.Style & fsStrikeOut)
        FOut += "<w:strike/>";
    if (s.Hidden)
        FOut += "<w:vanish/>";
    if (s.Color != clNone)
        FOut += "<w:color w:val=\"" + Hex(s.Color) + "\"/>";
    if (s.CharSpacing)
        FOut += "<w:spacing w:val=\"" + N(Twips(s.CharSpacing)) + "\"/>";
    // The file counts font sizes in half points, the unit SizeDouble already has, so 10 points is
    // 20. The second element covers complex scripts, as bCs and iCs do above.
    FOut += "<w:sz w:val=\"" + N(s.SizeDouble) + "\"/><w:szCs w:val=\"" + N(s.SizeDouble) + "\"/>";
    if (s.Style & fsUnderline) {
        // Indexed by the underline type, so the order must match its enum.
        static const char* const kinds[] = {"single",      "thick", "double",     "dotted",
                                            "dottedHeavy", "dash",  "dashedHeavy"};
        FOut += std::string("<w:u w:val=\"") + kinds[int(s.UnderlineType)] + "\"";
        if (s.UnderlineColor != clNone)
            FOut += " w:color=\"" + Hex(s.UnderlineColor) + "\"";
        FOut += "/>";
    }
    if (s.BackColor != clNone)
        FOut += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + Hex(s.BackColor) + "\"/>";
    // A raised mark goes before a subscript style, because a run can have only one vertical
    // alignment.
    if (s.SubSuperScriptType == TRVSubSuperScriptType::Superscript || raised)
        FOut += "<w:vertAlign w:val=\"superscript\"/>";
    else if (s.SubSuperScriptType == TRVSubSuperScriptType::Subscript)
        FOut += "<w:vertAlign w:val=\"subscript\"/>";
    if (s.BiDiMode == TRVBiDiMode::RightToLeft)
        FOut += "<w:rtl/>";
    FOut += "</w:rPr>";
}

// One run; tabs and line ends inside the text become their own elements.
void Writer::WriteText(int styleNo, QStringView text) {
    // The text between control characters goes into w:t elements of the same run, so one set of
    // properties covers it all. For "a", tab, "b", CR, LF, "c" the run holds the text a, a tab,
    // the text b, one break and the text c.
    FOut += "<w:r>";
    WriteRunProps(styleNo);
    qsizetype from = 0;
    // Writes the stretch from the last control character up to the given position, and nothing for
    // an empty one. The preserve attribute keeps spaces at its ends, which a reader may otherwise
    // drop.
    auto flush = [&](qsizetype to) {
        if (to > from)
            FOut += "<w:t xml:space=\"preserve\">" + Xml(text.mid(from, to - from)) + "</w:t>";
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u != '\t' && u != '\n' && u != '\r')
            continue;
        flush(i);
        // Moved past the control character before its element is written, so the character itself
        // does not end up in the next stretch.
        from = i + 1;
        // CR and LF alone each make a break; an LF right after a CR adds none, as the CR has
        // already made it.
        if (u == '\t')
            FOut += "<w:tab/>";
        else if (!(u == '\n' && i > 0 && text[i - 1] == u'\r'))
            FOut += "<w:br/>";
    }
    flush(text.size());
    FOut += "</w:r>";
}

void Writer::WritePicture(const TRVPictureItem& picture) {
    const RVPictureOut::TOut out = RVPictureOut::Out(picture, RVPictureOut::TTarget::Docx);
    // A picture that yields no data is replaced by its note as plain text, and takes no number,
    // relation or media entry.
    if (out.Data.isEmpty()) {
        FOut += "<w:r><w:t xml:space=\"preserve\">" + Xml(out.Note) + "</w:t></w:r>";
        return;
    }
    // One number serves the file name, the drawing's id and its visible name. It is counted up
    // before use, so the first picture is image1.
    const int n = ++FPictures;
    const std::string name = "image" + N(n) + "." + out.Format.toStdString();
    Media.emplace_back("word/media/" + name, out.Data);
    // The relation's target is relative to the word folder, where the document and notes parts
    // lie, while the path in Media starts at the root of the package.
    const std::string rel = AddRelation("image", "media/" + name, false);
    // Only the displayed size is fitted to the room that the page leaves for this paragraph style;
    // the bytes go out unchanged. With a style outside the sheet the picture keeps its own size.
    QSize size = out.Size;
    if (picture.ParaNo >= 0 && picture.ParaNo < FSheet.ParaStyleCount())
        size = FittedTo(size, FPage.PictureRoom(FSheet.ParaStyle(picture.ParaNo)));
    const int width = size.width(), height = size.height();
    // The same extent is used twice, for the space in the line and for the shape itself, so that
    // the two agree.
    const std::string extent = "cx=\"" + N(Emu(width)) + "\" cy=\"" + N(Emu(height)) + "\"";
    FOut += "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent " +
            extent + "/><wp:docPr id=\"" + N(n) + "\" name=\"Picture " + N(n) +
            "\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
            "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:nvPicPr><pic:cNvPr id=\"" +
            N(n) + "\" name=\"" + name + "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" +
            rel +
            "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
            "y=\"0\"/><a:ext " +
            extent +
            "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
            "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

void Writer::WriteItem(const TRVDocument& part, int index) {
    const TRVItem& item = part.GetItem(index);
    // The bookmark comes before the item's content and is written for every kind of item, even an
    // empty text whose content is then skipped. A link to it therefore still finds its place.
    if (item.Checkpoint)
        WriteBookmark(*item.Checkpoint);
    if (auto* text = dynamic_cast<const TRVTextItem*>(&item)) {
        if (text->Text.isEmpty())
            return;
        // A target that begins with # leads to a bookmark in this document and uses its name
        // without the #. Any other target becomes an external relation of the current story,
        // escaped here because Relations writes it as is.
        const QString target = RVExport::LinkTarget(part, item);
        if (target.isEmpty()) {
            WriteText(text->TextStyleNo, text->Text);
            return;
        }
        if (target.startsWith(u'#'))
            FOut += "<w:hyperlink w:anchor=\"" + Xml(target.mid(1)) + "\">";
        else
            FOut += "<w:hyperlink r:id=\"" + AddRelation("hyperlink", Xml(target), true) + "\">";
        WriteText(text->TextStyleNo, text->Text);
        FOut += "</w:hyperlink>";
    } else if (auto* tab = dynamic_cast<const TRVTabItem*>(&item)) {
        FOut += "<w:r>";
        WriteRunProps(tab->TextStyleNo);
        FOut += "<w:tab/></w:r>";
    } else if (auto* picture = dynamic_cast<const TRVPictureItem*>(&item)) {
        // A note's mark is written only in the main document, table cells included. A note inside
        // a note is left out, so the list that Notes is walking does not grow meanwhile. Kinds of
        // item not handled here, breaks among them, add nothing beyond their bookmark.
        WritePicture(*picture);
    } else if (const TRVNoteItem* note = NoteOf(item); note && FStory == stDocument) {
        std::vector<const TRVNoteItem*>& notes = FNotes[int(note->Kind)];
        // Added before the id is taken, so the first note of a kind has id 1. Notes gives the same
        // ids by position in this list.
        notes.push_back(note);
        FOut += "<w:r>";
        WriteRunProps(note->TextStyleNo, true);
        FOut += std::string(note->Kind == TRVNoteKind::Footnote ? "<w:footnoteReference"
                                                                : "<w:endnoteReference") +
                " w:id=\"" + N(int(notes.size())) + "\"/></w:r>";
    }
}

// note: the paragraph is the first of the note's content, which begins
// with the note's mark.
void Writer::WriteParagraph(const TRVDocument& part, const TParagraph& para, int listNumber,
                            const TRVNoteItem* note) {
    // The first item decides whether the paragraph carries a break's line. The static_cast relies
    // on the rvsBreak style number belonging to break items alone.
    const TRVItem& first = part.GetItem(para.First);
    FOut += "<w:p>";
    WriteParaProps(para.ParaNo,
                   first.StyleNo() == rvsBreak ? static_cast<const TRVBreakItem*>(&first) : nullptr);
    // The mark in the note's own text, followed by a space in a run of its own so that the space
    // is not raised.
    if (note) {
        FOut += "<w:r>";
        WriteRunProps(note->TextStyleNo, true);
        FOut += note->Kind == TRVNoteKind::Footnote ? "<w:footnoteRef/>" : "<w:endnoteRef/>";
        FOut += "</w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
    }
    // List numbers are written as ordinary text, the marker and a tab, and not as numbering that
    // the word processor would keep up to date. The marker takes the look of the paragraph's first
    // item when that is text, else the defaults.
    if (listNumber > 0 && para.ParaNo < FSheet.ParaStyleCount()) {
        const int styleNo = first.IsText() ? first.StyleNo() : -1;
        WriteText(styleNo, QString(ListMarker(FSheet.ParaStyle(para.ParaNo).ListKind, listNumber) + u'\t'));
    }
    for (int i = para.First; i <= para.Last; ++i) {
        // An item that starts a new line inside the paragraph gets a line break before it. The
        // first item needs none, since the paragraph itself begins a line.
        if (i > para.First && part.GetItem(i).Start == TRVItemStart::NewLine)
            FOut += "<w:r><w:br/></w:r>";
        WriteItem(part, i);
    }
    FOut += "</w:p>";
}

void Writer::WriteTable(const TRVTableItem& table) {
    const int cols = table.ColCount();
    // Column widths for the grid, in pixels. Each starts at 100 and grows to the widest wish of a
    // cell that lies in this column alone: wishes of 80 and 150 give 150, a single 60 leaves 100.
    // Cells spanning several columns are passed over, as their width cannot be assigned to one of
    // them.
    std::vector<int> widths(size_t(cols), 100);
    table.ForEachCell([&](int, int c, TRVTableCell& cell) {
        if (cell.ColSpan() == 1 && cell.BestWidth > 0)
            widths[size_t(c)] = std::max(widths[size_t(c)], cell.BestWidth);
    });
    FOut += "<w:tbl><w:tblPr>";
    // A positive width is in pixels, a negative one is a percentage, and 0 leaves the width to the
    // content. Percentages are written in fiftieths, so -50 becomes 2500.
    if (table.BestWidth > 0)
        FOut += "<w:tblW w:w=\"" + N(Twips(table.BestWidth)) + "\" w:type=\"dxa\"/>";
    else if (table.BestWidth < 0)
        FOut += "<w:tblW w:w=\"" + N(-table.BestWidth * 50LL) + "\" w:type=\"pct\"/>";
    else
        FOut += "<w:tblW w:w=\"0\" w:type=\"auto\"/>";
    if (table.BorderWidth > 0 || table.CellBorderWidth > 0) {
        FOut += "<w:tblBorders>";
        // The outer frame and the inside lines have their own width and colour. When only one of
        // them has a width, the other is written as nil.
        const std::string outer = "w:val=\"single\" w:sz=\"" + N(std::max(2, table.BorderWidth * 6)) +
                                  "\" w:space=\"0\" w:color=\"" + Hex(table.BorderColor) + "\"/>";
        const std::string inner = "w:val=\"single\" w:sz=\"" + N(std::max(2, table.CellBorderWidth * 6)) +
                                  "\" w:space=\"0\" w:color=\"" + Hex(table.CellBorderColor) + "\"/>";
        for (const char* side : {"top", "left", "bottom", "right"})
            FOut += std::string("<w:") + side + " " + (table.BorderWidth > 0 ? outer : "w:val=\"nil\"/>");
        for (const char* side : {"insideH", "insideV"})
            FOut += std::string("<w:") + side + " " + (table.CellBorderWidth > 0 ? inner : "w:val=\"nil\"/>");
        FOut += "</w:tblBorders>";
    }
    if (table.Color != clNone)
        FOut += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + Hex(table.Color) + "\"/>";
    const int pad = Twips(table.CellPadding);
    FOut += "<w:tblCellMar><w:top w:w=\"" + N(pad) + "\" w:type=\"dxa\"/><w:left w:w=\"" + N(pad) +
            "\" w:type=\"dxa\"/><w:bottom w:w=\"" + N(pad) + "\" w:type=\"dxa\"/><w:right w:w=\"" + N(pad) +
            "\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";
    for (int w : widths)
        FOut += "<w:gridCol w:w=\"" + N(Twips(w)) + "\"/>";
    FOut += "</w:tblGrid>";
    for (int r = 0; r < table.RowCount(); ++r) {
        FOut += "<w:tr>";
        for (int c = 0; c < cols; ++c) {
            // CellOwner finds the cell that covers this grid position and sets its top left
            // corner. For a cell of two by two at the origin, row 0 writes column 0 with a span of
            // 2 and skips column 1; row 1 does the same again, as a continued merge without
            // content.
            int ownerRow = 0, ownerCol = 0;
            TRVTableCell* owner = table.CellOwner(r, c, ownerRow, ownerCol);
            if (owner && ownerCol != c)
                continue; // inside the span of the cell to the left
            FOut += "<w:tc><w:tcPr>";
            if (owner && owner->BestWidth > 0)
                FOut += "<w:tcW w:w=\"" + N(Twips(owner->BestWidth)) + "\" w:type=\"dxa\"/>";
            if (owner && owner->ColSpan() > 1)
                FOut += "<w:gridSpan w:val=\"" + N(owner->ColSpan()) + "\"/>";
            // The file has no row count for a merged cell: the top row says restart and each row
            // below repeats an empty cell that continues the merge. The span and width above are
            // repeated there too, so that the columns stay aligned.
            if (owner && owner->RowSpan() > 1)
                FOut += ownerRow == r ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>";
            // Written only when the cell differs from the table's setting in sides, width or
            // colour. A negative width or a colour of clNone takes the table's value for that
            // part, and a side that is not visible is written as nil.
            if (owner && (owner->VisibleBorders != rvbAll || owner->BorderWidth >= 0 || owner->BorderColor != clNone)) {
                // The cell's own border in place of the table's inside lines.
                const int width = owner->BorderWidth >= 0 ? owner->BorderWidth : table.CellBorderWidth;
                const TColor color = owner->BorderColor != clNone ? owner->BorderColor : table.CellBorderColor;
                FOut += "<w:tcBorders>";
                for (const auto& [bit, side] : {std::pair{rvbTop, "top"}, std::pair{rvbLeft, "left"},
                                                std::pair{rvbBottom, "bottom"}, std::pair{rvbRight, "right"}})
                    FOut += std::string("<w:") + side
                            + (width > 0 && (owner->VisibleBorders & bit)
                                   ? " w:val=\"single\" w:sz=\"" + N(std::max(2, width * 6)) + "\" w:space=\"0\" w:color=\""
                                         + Hex(color) + "\"/>"
                                   : std::string(" w:val=\"nil\"/>"));
                FOut += "</w:tcBorders>";
            }
            if (owner && owner->Color != clNone)
                FOut += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + Hex(owner->Color) + "\"/>";
            if (owner && owner->Rotation == 90)
                FOut += "<w:textDirection w:val=\"btLr\"/>";
            else if (owner && owner->Rotation == 270)
                FOut += "<w:textDirection w:val=\"tbRl\"/>";
            if (owner && owner->VAlign == TRVCellVAlign::Center)
                FOut += "<w:vAlign w:val=\"center\"/>";
            else if (owner && owner->VAlign == TRVCellVAlign::Bottom)
                FOut += "<w:vAlign w:val=\"bottom\"/>";
            FOut += "</w:tcPr>";
            // The content goes into the top row of a merged cell only, or it would appear once per
            // row. A w:tc must hold at least one paragraph, so continued, empty and unowned
            // positions get an empty one.
            if (owner && ownerRow == r && !owner->Data().IsEmpty())
                WritePart(owner->Data(), true);
            else
                FOut += "<w:p/>";
            FOut += "</w:tc>";
        }
        FOut += "</w:tr>";
    }
    FOut += "</w:tbl>";
}

// Writes the body of the document or of a cell; cells come back here through WriteTable, so nested
// tables work to any depth.
void Writer::WritePart(const TRVDocument& part, bool inCell) {
    // One entry per item, so a paragraph looks up its number by the index of its first item.
    const std::vector<int> numbers = part.ListNumbers();
    bool endsInParagraph = false;
    for (const TParagraph& para : RVExport::Paragraphs(part)) {
        if (para.Table) {
            // WriteTable does not write the table's checkpoint, and a bookmark of its own
            // paragraph just before the table holds it instead.
            if (para.Table->Checkpoint) {
                FOut += "<w:p>";
                WriteBookmark(*para.Table->Checkpoint);
                FOut += "</w:p>";
            }
            WriteTable(*para.Table);
            endsInParagraph = false;
        } else {
            WriteParagraph(part, para, numbers[size_t(para.First)]);
            endsInParagraph = true;
        }
    }
    const TRVCheckpoint* trailing = part.TrailingCheckpoint();
    // The trailing checkpoint needs a paragraph to stand in. A cell must also end with a
    // paragraph, so one is added when its last element is a table; a single empty paragraph serves
    // both needs.
    if (trailing || (inCell && !endsInParagraph)) {
        FOut += "<w:p>";
        if (trailing)
            WriteBookmark(*trailing);
        FOut += "</w:p>";
    }
}

// Must follow Document, which collects the notes. An empty result tells SaveDOCX to leave out the
// part along with its content type and relations.
std::string Writer::Notes(TRVNoteKind kind) {
    const std::vector<const TRVNoteItem*>& notes = FNotes[int(kind)];
    if (notes.empty())
        return {};
    const std::string element = kind == TRVNoteKind::Footnote ? "footnote" : "endnote";
    // From here links and pictures go into the relations of the notes part, and notes within notes
    // are passed over.
    FStory = kind == TRVNoteKind::Footnote ? stFootnotes : stEndnotes;
    FOut = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:" + element +
           "s xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
           // The line above the notes, as Word writes it.
           "<w:" +
           element + " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:" + element +
           "><w:" + element +
           " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/>"
           "</w:r></w:p></w:" +
           element + ">";
    for (size_t k = 0; k < notes.size(); ++k) {
        const TRVDocument& content = notes[k]->Document();
        // The same number that WriteItem gave the mark in the text. The separators above hold -1
        // and 0, which is why notes count from 1.
        FOut += "<w:" + element + " w:id=\"" + N(int(k) + 1) + "\">";
        const std::vector<int> numbers = content.ListNumbers();
        const std::vector<TParagraph> paragraphs = RVExport::Paragraphs(content);
        // The mark belongs in the first paragraph that is not a table, so a note that opens with a
        // table has it in the paragraph after.
        bool markWritten = false;
        for (const TParagraph& para : paragraphs) {
            if (para.Table) {
                WriteTable(*para.Table);
                continue;
            }
            WriteParagraph(content, para, numbers[size_t(para.First)], markWritten ? nullptr : notes[k]);
            markWritten = true;
        }
        // A note ends in a paragraph, and its mark is in one.
        if (!markWritten) {
            // Reached when the content has only tables or nothing at all: a closing paragraph
            // carries the mark by itself.
            FOut += "<w:p>";
            FOut += "<w:r>";
            WriteRunProps(notes[k]->TextStyleNo, true);
            FOut += kind == TRVNoteKind::Footnote ? "<w:footnoteRef/>" : "<w:endnoteRef/>";
            FOut += "</w:r></w:p>";
        } else if (paragraphs.back().Table) {
            // The mark is already written, but the last element is a table and a paragraph has to
            // follow it.
            FOut += "<w:p/>";
        }
        FOut += "</w:" + element + ">";
    }
    FOut += "</w:" + element + "s>";
    FStory = stDocument;
    // A member is not moved out by a plain return, so the explicit move spares a copy of the whole
    // part.
    return std::move(FOut);
}

std::string Writer::Document(const TRVDocument& part) {
    FOut = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><w:body>";
    // Has to come before the section properties below, which read the notes collected on the way.
    WritePart(part, false);
    // Word numbers the notes itself: in the numbering of the first note of
    // each kind.
    static const char* const formats[] = {"decimal", "lowerLetter", "upperLetter", "lowerRoman",
                                          "upperRoman"};
    // One format applies to all notes of a kind, taken from the first. The array is indexed by the
    // note's Numbering, so it must keep the order of that enum.
    std::string numbering;
    for (const char* element : {"footnotePr", "endnotePr"}) {
        const auto& notes =
            FNotes[element[0] == 'f' ? int(TRVNoteKind::Footnote) : int(TRVNoteKind::Endnote)];
        if (!notes.empty())
            numbering += std::string("<w:") + element + "><w:numFmt w:val=\"" +
                         formats[int(notes.front()->Numbering)] + "\"/></w:" + element + ">";
    }
    // Millimetres to twips, rounded to the nearest: 210 mm is 210 * 1440 / 25.4 = 11905.5, written
    // as 11906.
    const auto twips = [](double mm) { return N(std::lround(mm * 1440 / 25.4)); };
    // The section properties must be the last element of the body. Inside them the note settings
    // precede the page size and margins.
    FOut += "<w:sectPr>" + numbering + "<w:pgSz w:w=\"" + twips(FPage.PaperMM.width()) + "\" w:h=\"" +
            twips(FPage.PaperMM.height()) + "\"/><w:pgMar w:top=\"" + twips(FPage.MarginsMM.top()) +
            "\" w:right=\"" + twips(FPage.MarginsMM.right()) + "\" w:bottom=\"" + twips(FPage.MarginsMM.bottom()) +
            "\" w:left=\"" + twips(FPage.MarginsMM.left()) + "\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
    FOut += "</w:body></w:document>";
    return std::move(FOut);
}

// Left open at the end: SaveDOCX adds the overrides of the notes parts that exist, then the
// closing tag. Every extension used in the package needs a Default here, so a new picture format
// from RVPictureOut must be added as well.
const char* const ContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>"
    "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
    "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
    "<Default Extension=\"wmf\" ContentType=\"image/x-wmf\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>";

const char* const FootnotesType =
    "<Override PartName=\"/word/footnotes.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>";
const char* const EndnotesType =
    "<Override PartName=\"/word/endnotes.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml\"/>";

// The entry point of the package: a reader follows this relation to find the main document.
const char* const PackageRelations =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

// The paragraphs carry their own formatting; the sheet holds the default
// style and Word's link style.
const char* const Styles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
    "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "</w:styles>";

// Lets a unique_ptr free the archive on every way out, including an exception thrown by Check.
struct ArchiveDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};

// The write callback of libarchive; out is the string passed to archive_write_open. Returning the
// full length reports that all bytes were taken.
la_ssize_t AppendBytes(archive*, void* out, const void* buffer, size_t length) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), length);
    return la_ssize_t(length);
}

void Check(archive* a, int result) {
    // Codes below ARCHIVE_WARN are failures and throw with the library's own message; success and
    // mere warnings pass.
    if (result < ARCHIVE_WARN)
        throw Exception(QStringLiteral("Cannot write the Word document: ") +
                        QString::fromLocal8Bit(archive_error_string(a)));
}

void AddEntry(archive* a, const std::string& name, const char* data, size_t size) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    // Size and attributes have to be set before the header is written. The size must equal the
    // number of bytes that follow.
    archive_entry_set_size(entry.get(), la_int64_t(size));
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // A fixed time keeps the entries independent of the clock.
    archive_entry_set_mtime(entry.get(), 315532800, 0); // 1980-01-01, zip's first day
    Check(a, archive_write_header(a, entry.get()));
    // archive_write_data returns a byte count, or a negative value on failure, so its result is
    // not passed to Check directly; the fatal code makes Check throw.
    if (size > 0 && archive_write_data(a, data, size) < 0)
        Check(a, ARCHIVE_FATAL);
    Check(a, archive_write_finish_entry(a));
}

} // namespace docx
} // namespace

std::string SaveDOCX(const TRVDocument& part, const TRVPage& page) {
    docx::Writer writer(part, page);
    // The body goes first, then both kinds of notes. The calls are separate statements because
    // each depends on what the writer gathered before.
    const std::string document = writer.Document(part);
    const std::string footnotes = writer.Notes(TRVNoteKind::Footnote);
    const std::string endnotes = writer.Notes(TRVNoteKind::Endnote);
    std::string types = docx::ContentTypes;
    if (!footnotes.empty())
        types += docx::FootnotesType;
    if (!endnotes.empty())
        types += docx::EndnotesType;
    types += "</Types>";

    // The archive is made in one string of its final size: the entries'
    // bytes at most (the text parts shrink as they are compressed, the
    // pictures, which do not, are stored as they are) and the zip's
    // records of each. Grown as it was written, it held a large picture
    // about twice over.
    constexpr size_t EntryRecords = 512;
    // Taken after the notes are written, since their links and pictures add relations too.
    const std::string relations[] = {writer.Relations(docx::stDocument), writer.Relations(docx::stFootnotes),
                                     writer.Relations(docx::stEndnotes)};
    // The constant parts, the small entries' names and their zip records are not counted one by
    // one; the 8192 is there for them. This is only a reserve, so a low estimate costs a
    // reallocation and nothing else.
    size_t size = types.size() + document.size() + footnotes.size() + endnotes.size() + 8192;
    for (const std::string& part : relations)
        size += part.size();
    for (const auto& [name, data] : writer.Media)
        size += size_t(data.size()) + 2 * name.size() + EntryRecords;
    // Declared before the archive and so destroyed after it: freeing an archive that is still open
    // can write its remaining bytes through AppendBytes into this string.
    std::string out;
    out.reserve(size);
    std::unique_ptr<archive, docx::ArchiveDeleter> zip(archive_write_new());
    docx::Check(zip.get(), archive_write_set_format_zip(zip.get()));
    // A last block size of 1 means the output is not padded after the end of the zip.
    docx::Check(zip.get(), archive_write_set_bytes_in_last_block(zip.get(), 1));
    docx::Check(zip.get(), archive_write_open(zip.get(), &out, nullptr, docx::AppendBytes, nullptr));
    const auto add = [&](const std::string& name, const std::string& text) {
        docx::AddEntry(zip.get(), name, text.data(), text.size());
    };
    add("[Content_Types].xml", types);
    add("_rels/.rels", docx::PackageRelations);
    add("word/document.xml", document);
    add("word/styles.xml", docx::Styles);
    add("word/_rels/document.xml.rels", relations[docx::stDocument]);
    // The conditions match those for the content types and relations above; a part must appear in
    // all of these places or in none.
    if (!footnotes.empty()) {
        add("word/footnotes.xml", footnotes);
        add("word/_rels/footnotes.xml.rels", relations[docx::stFootnotes]);
    }
    if (!endnotes.empty()) {
        add("word/endnotes.xml", endnotes);
        add("word/_rels/endnotes.xml.rels", relations[docx::stEndnotes]);
    }
    // The setting applies to the entries that follow, so it has to stay after the text parts and
    // before the pictures.
    docx::Check(zip.get(), archive_write_zip_set_compression_store(zip.get()));
    for (const auto& [name, data] : writer.Media)
        docx::AddEntry(zip.get(), name, data.constData(), size_t(data.size()));
    // Writes the zip's directory, without which the file cannot be opened. Closing explicitly also
    // lets a failure throw here, before the string is returned; the deleter ignores the result.
    docx::Check(zip.get(), archive_write_close(zip.get()));
    return out;
}
