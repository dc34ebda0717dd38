/*
 * Turns a rich text document, or a range of its items, into RTF text in two passes. The first pass
 * walks the range, down into table cells and notes, and numbers the fonts and colours it meets;
 * the header with their tables is then written, and the second pass writes the text, which refers
 * to those numbers. Parts nest: writing a part may write a table or a note, which writes its own
 * content as a part again. Picture bytes stay out of the text until the end, when they are put in
 * at the offsets noted for them.
 */
#include "platform/richtext/RVRtfWriter.h"

#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "platform/metafile/MetafileExtent.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVPage.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVPictureText.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <QByteArray>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

constexpr int DefaultColumnWidth = 100; // pixels, for columns without a width
constexpr int AssumedTableWidth = 600;  // pixels that a percent width refers to

// RTF measures in twips, 1440 to the inch; at 96 pixels to the inch one pixel is 15, so 100 pixels
// give 1500.
int Twips(int pixels) { return pixels * 15; }

std::string Num(long long value) { return std::to_string(value); }

// A link target as the field instruction holds it: readable as the address
// it is ("http://example.org/a?b=1"), so that word processors follow it;
// only what would break the quoted argument or change in reading (blanks,
// quotes, braces, backslashes, "%", "+", control and non-ASCII bytes) is
// written as %hh.
std::string LinkTarget(std::string_view tag) {
    // The target is encoded byte by byte: a blank becomes %20, and a two-byte UTF-8 letter becomes
    // two groups such as %C3%A9. A "%" already in the tag becomes %25, so that decoding once gives
    // the tag back unchanged.
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(tag.size());
    for (const char ch : tag) {
        // Unsigned, because a byte from 128 up may be negative as a char: it would fail the range
        // test wrongly and c >> 4 would index before Hex.
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '{' && c != '}' && c != '%' && c != '+') {
            out += ch;
            continue;
        }
        out += '%';
        out += Hex[c >> 4];
        out += Hex[c & 15];
    }
    return out;
}

// Text as RTF: braces and backslashes escaped, tabs and line ends (CR LF
// one of them) as words, other control characters dropped, code 128 up as
// \u.
std::string RtfText(QStringView text) {
    QString cleaned;
    cleaned.reserve(text.size());
    std::string out;
    // Escapes and appends the run gathered so far. The control words for tabs and line ends go
    // straight to out between runs, since escaping them too would turn their backslashes into
    // visible text.
    auto flush = [&] {
        if (!cleaned.isEmpty())
            out += GlobalUtils::WideToRtfText(GlobalUtils::EscapeRtfW(cleaned));
        cleaned.clear();
    };
    // Both halves of a surrogate pair are above 0x20, so a pair stays within one run. "a", CR, LF,
    // "b" gives a\line b.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x20) {
            cleaned += text[i];
            continue;
        }
        flush();
        if (u == '\t')
            out += "\\tab ";
        else if (u == '\n' || u == '\r')
            out += "\\line ";
        // CR LF has already given its \line at the CR, so the LF is stepped over; a lone LF or CR
        // still gives one of its own.
        if (u == '\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    flush();
    return out;
}

// One object serves one Run: the tables, the text and the note state are not reset, and Run may
// move the text out.
class Writer {
public:
    // The sheet and the page are held by reference and pointer, so both must outlive the writer.
    // Style numbers in cells and notes are looked up in this one sheet as well.
    Writer(const TRVDocument& part, const TRVPage* page) : FSheet(part.Style()), FPage(page) {}

    // Out: std::string, or QByteArray (the clipboard's).
    template <class Out>
    Out Run(const TRVDocument& part, const TRVItemRange& range);

private:
    // Collecting fonts and colours
    void Collect(const TRVDocument& part, const TRVItemRange& range);
    void CollectTextStyle(int styleNo);
    void CollectParaStyle(int paraNo);
    int ColorIndex(TColor color);
    int FontIndex(const TRVTextStyle& style) const;

    // Writing
    // note: the part is the content of the note, its mark written first.
    void WritePart(const TRVDocument& part, const TRVItemRange& range, int level,
                   const TRVNoteItem* note = nullptr);
    // A paraNo outside the sheet, such as -1, gives a paragraph without style properties;
    // breakItem is null except for a horizontal line.
    void WriteParaProps(int paraNo, int level, const TRVItem* breakItem);
    // raised: superscript whatever the style says (a note's mark).
    void WriteCharProps(int styleNo, bool raised = false);
    void WriteNote(const TRVNoteItem& note);
    void WriteNoteMark(const TRVNoteItem& note);
    void WriteListText(const TRVItem& item, int number);
    // paraFirst: the item opens its paragraph, so it needs no \line even if it is marked to start
    // a new line.
    void WriteItem(const TRVDocument& part, const TRVItemRange& range, int index, bool paraFirst);
    void WriteCheckpoint(const TRVCheckpoint& checkpoint);
    void WritePicture(const TRVPictureItem& picture);
    void WriteHex(const QByteArray& data); // lines of 64 bytes, put in when the text is finished
    void WriteTable(const TRVTableItem& table, int level);

    const TRVStyle& FSheet;
    // The page written out, its pictures fitted to it; none where the
    // document is stored or copied.
    const TRVPage* FPage;
    // The charset is part of the key because \fcharset belongs to the font's table entry: one name
    // with two charsets needs two entries.
    std::map<std::pair<QString, int>, int> FFonts; // (name, charset) -> number
    // The colours in the order of their numbers; FColorIndex finds the number from the colour, and
    // both grow together in ColorIndex.
    std::vector<TColor> FColors;
    std::map<TColor, int> FColorIndex;
    // May only be appended to while writing: FPictures holds offsets into it, which an insertion
    // further up would shift.
    std::string FOut;
    RVPictureText::TPictures FPictures;
    // The numbering of each kind of note, from its first note written.
    std::optional<TRVSeqType> FNumbering[2];
    // Set while a note's content is written; WriteItem then leaves out notes met inside it.
    bool FInNote = false;
};

// Gives a colour's number, adding the colour if it is new. The writing pass calls this too, but
// the colour table is already in FOut by then, so a colour has to be collected before it is used
// in the text.
int Writer::ColorIndex(TColor color) {
    // Looked up after ColorToRGB, so that two values standing for the same colour share a number.
    const TColor rgb = ColorToRGB(color);
    const auto it = FColorIndex.find(rgb);
    if (it != FColorIndex.end())
        return it->second;
    FColors.push_back(rgb);
    return FColorIndex[rgb] = int(FColors.size()) - 1;
}

// A font that was not collected falls back to 0, the default font named by \deff0; Run sees to it
// that entry 0 exists.
int Writer::FontIndex(const TRVTextStyle& style) const {
    const auto it = FFonts.find({style.FontName, style.Charset});
    return it == FFonts.end() ? 0 : it->second;
}

void Writer::CollectTextStyle(int styleNo) {
    if (styleNo < 0 || styleNo >= FSheet.TextStyleCount())
        return;
    const TRVTextStyle& style = FSheet.TextStyle(styleNo);
    // emplace leaves an existing entry alone, so a font keeps its first number. The size is taken
    // before the insertion, which numbers the fonts 0, 1, 2 without gaps.
    FFonts.emplace(std::make_pair(style.FontName, style.Charset), int(FFonts.size()));
    // The colours passed over here and below are those WriteCharProps writes no word for; the
    // conditions in both places have to change together.
    if (style.Color != clWindowText && style.Color != clNone)
        ColorIndex(style.Color);
    if (style.BackColor != clNone)
        ColorIndex(style.BackColor);
    if (style.UnderlineColor != clNone)
        ColorIndex(style.UnderlineColor);
}

// Collects the border and background colours that WriteParaProps refers to. Numbers outside the
// sheet are passed over here as they are there.
void Writer::CollectParaStyle(int paraNo) {
    if (paraNo < 0 || paraNo >= FSheet.ParaStyleCount())
        return;
    const TRVParaStyle& style = FSheet.ParaStyle(paraNo);
    if (style.Border.Style != TRVBorderStyle::None && style.Border.Color != clNone)
        ColorIndex(style.Border.Color);
    if (style.Background.Color != clNone)
        ColorIndex(style.Background.Color);
}

// Has to reach whatever WritePart will write, hence the recursion into cells and notes. Text items
// cut by the range are collected by their style alone, so the offsets do not matter here.
void Writer::Collect(const TRVDocument& part, const TRVItemRange& range) {
    for (int i = range.First; i <= range.Last; ++i) {
        const TRVItem& item = part.GetItem(i);
        CollectParaStyle(item.ParaNo);
        if (auto* text = dynamic_cast<const TRVTextItem*>(&item))
            CollectTextStyle(text->TextStyleNo);
        else if (auto* tab = dynamic_cast<const TRVTabItem*>(&item))
            CollectTextStyle(tab->TextStyleNo);
        else if (auto* table = dynamic_cast<const TRVTableItem*>(&item))
            table->ForEachCell([&](int, int, TRVTableCell& cell) {
                if (cell.Color != clNone)
                    ColorIndex(cell.Color);
                if (cell.BorderColor != clNone)
                    ColorIndex(cell.BorderColor);
                // A table in the range is taken whole, here as in WriteTable.
                Collect(cell.Data(), TRVItemRange::Whole(cell.Data()));
            });
        else if (auto* br = dynamic_cast<const TRVBreakItem*>(&item); br && br->Color != clNone)
            ColorIndex(br->Color);
        else if (const TRVNoteItem* note = NoteOf(item)) {
            CollectTextStyle(note->TextStyleNo);
            // The header has one numbering for each kind of note, so the first note of a kind
            // decides and a later one with another numbering does not change it.
            if (!FNumbering[int(note->Kind)])
                FNumbering[int(note->Kind)] = note->Numbering;
            Collect(note->Document(), TRVItemRange::Whole(note->Document()));
        }
    }
}

template <class Out>
Out Writer::Run(const TRVDocument& part, const TRVItemRange& range) {
    // Must come first: the font and colour tables stand in the header, before the text that uses
    // their numbers.
    Collect(part, range);
    // A range without text, such as a single picture, collects no font. The first text style's
    // font then becomes entry 0, so that \deff0 has something to name; the sheet must hold at
    // least one text style.
    if (FFonts.empty()) {
        const TRVTextStyle& style = FSheet.TextStyle(0);
        FFonts.emplace(std::make_pair(style.FontName, style.Charset), 0);
    }
    FOut = "{\\rtf1\\ansi\\ansicpg" + Num(SystemCodePage()) + "\\uc1\\deff0\\deflang1033";
    // Endnotes are notes (\\ftnalt) only where the document has both kinds.
    if (FNumbering[int(TRVNoteKind::Endnote)])
        FOut += "\\fet2";
    // Indexed by the value of TRVSeqType, so the order must stay that of the enum.
    static const char* const numberings[] = {"ar", "alc", "auc", "rlc", "ruc"};
    if (FNumbering[int(TRVNoteKind::Footnote)])
        FOut += std::string("\\ftnn") + numberings[int(*FNumbering[int(TRVNoteKind::Footnote)])];
    if (FNumbering[int(TRVNoteKind::Endnote)])
        FOut += std::string("\\aftnn") + numberings[int(*FNumbering[int(TRVNoteKind::Endnote)])];
    FOut += "{\\fonttbl";
    // FFonts is ordered by name; the pairs are turned round and sorted so that the table lists the
    // fonts by number.
    std::vector<std::pair<int, std::pair<QString, int>>> fonts;
    for (const auto& [key, index] : FFonts)
        fonts.push_back({index, key});
    std::sort(fonts.begin(), fonts.end());
    for (const auto& [index, key] : fonts)
        FOut += "{\\f" + Num(index) + "\\fnil\\fcharset" + Num(key.second) + " " + RtfText(key.first) + ";}";
    FOut += "}";
    FOut += GlobalUtils::RtfColorTable(FColors);
    if (FPage) {
        // Millimetres to twips, rounded: a paper width of 210 mm gives 11906.
        const auto twips = [](double mm) { return Num(std::lround(mm * 1440 / 25.4)); };
        FOut += "\\paperw" + twips(FPage->PaperMM.width()) + "\\paperh" + twips(FPage->PaperMM.height()) +
                "\\margl" + twips(FPage->MarginsMM.left()) + "\\margr" + twips(FPage->MarginsMM.right()) +
                "\\margt" + twips(FPage->MarginsMM.top()) + "\\margb" + twips(FPage->MarginsMM.bottom());
    }
    FOut += "\r\n";
    WritePart(part, range, 0);
    FOut += "}";
    // Without pictures a string result is moved out as it stands. Otherwise Finish builds the
    // result from the text and the picture bytes.
    if constexpr (std::is_same_v<Out, std::string>)
        if (FPictures.Empty())
            return std::move(FOut);
    return FPictures.Finish<Out>(FOut);
}

// Starts a paragraph. \pard drops what the paragraph before had set, so the properties are written
// in full for each paragraph, and those left at their default are left out.
void Writer::WriteParaProps(int paraNo, int level, const TRVItem* breakItem) {
    FOut += "\\pard";
    if (level >= 1)
        FOut += "\\intbl";
    // \intbl alone means the first table level, so \itap is needed from the second on.
    if (level >= 2)
        FOut += "\\itap" + Num(level);
    if (paraNo >= 0 && paraNo < FSheet.ParaStyleCount()) {
        const TRVParaStyle& p = FSheet.ParaStyle(paraNo);
        // A list paragraph in the old form that every reader knows: the
        // marker's kind here, the marker's text in a \pntext group before
        // it. Control words follow the group: a blank after it would be text.
        // The level goes as \\ilvl, which readers of this form skip.
        const TRVListKind kind = p.ListKind;
        if (kind == TRVListKind::Bullet) {
            FOut += "{\\*\\pn\\pnlvlblt{\\pntxtb " + RtfText(ListMarker(kind, 1)) + "}}";
        } else if (IsNumberedList(kind)) {
            // Indexed from Decimal: the numbered kinds must follow it in the enum in this order.
            static const char* const numbers[] = {"\\pndec", "\\pnlcltr", "\\pnucltr", "\\pnlcrm", "\\pnucrm"};
            FOut += std::string("{\\*\\pn\\pnlvlbody") + numbers[int(kind) - int(TRVListKind::Decimal)] + "\\pnstart"
                    + Num(p.ListStart) + "{\\pntxta .}}";
        }
        if (kind != TRVListKind::None && p.ListLevel > 0)
            FOut += "\\ilvl" + Num(p.ListLevel);
        // In the order of the alignment enum's values.
        static const char* const align[] = {"\\ql", "\\qr", "\\qc", "\\qj"};
        FOut += align[int(p.Alignment)];
        if (p.LeftIndent)
            FOut += "\\li" + Num(Twips(p.LeftIndent));
        if (p.RightIndent)
            FOut += "\\ri" + Num(Twips(p.RightIndent));
        if (p.FirstIndent)
            FOut += "\\fi" + Num(Twips(p.FirstIndent));
        if (p.SpaceBefore)
            FOut += "\\sb" + Num(Twips(p.SpaceBefore));
        if (p.SpaceAfter)
            FOut += "\\sa" + Num(Twips(p.SpaceAfter));
        // With \slmult1 the value counts 240ths of a line, so 150 percent gives \sl360. With
        // \slmult0 it is in twips and its sign tells the kind: 20 pixels give \sl300 for "at
        // least" and \sl-300 for "exactly".
        switch (p.LineSpacingType) {
        case TRVLineSpacingType::Percent:
            if (p.LineSpacing != 100)
                FOut += "\\sl" + Num(std::lround(p.LineSpacing * 2.4)) + "\\slmult1";
            break;
        case TRVLineSpacingType::AtLeast:
            FOut += "\\sl" + Num(Twips(p.LineSpacing)) + "\\slmult0";
            break;
        case TRVLineSpacingType::Exactly:
            FOut += "\\sl-" + Num(Twips(p.LineSpacing)) + "\\slmult0";
            break;
        case TRVLineSpacingType::SpaceBetween:
            break; // RTF has no such spacing
        }
        if (p.BiDiMode == TRVBiDiMode::RightToLeft)
            FOut += "\\rtlpar";
        else if (p.BiDiMode == TRVBiDiMode::LeftToRight)
            FOut += "\\ltrpar";
        if (p.Border.Style != TRVBorderStyle::None) {
            static const char* const sides[] = {"\\brdrl", "\\brdrt", "\\brdrr", "\\brdrb"};
            static const char* const kinds[] = {"", "\\brdrs", "\\brdrdb", "\\brdrdot", "\\brdrdash"};
            // Bit s of VisibleBorders belongs to sides[s]; a mask of 5 (bits 0 and 2) draws the
            // left and the right side.
            for (int s = 0; s < 4; ++s) {
                if (!(p.Border.VisibleBorders & (1 << s)))
                    continue;
                // The side comes first, since the kind, width and colour words that follow apply
                // to the side named last.
                FOut += sides[s];
                FOut += kinds[int(p.Border.Style)];
                FOut += "\\brdrw" + Num(Twips(p.Border.Width));
                if (p.Border.Color != clNone)
                    FOut += "\\brdrcf" + Num(ColorIndex(p.Border.Color));
                if (p.Border.BorderOffsets.Left)
                    FOut += "\\brsp" + Num(Twips(p.Border.BorderOffsets.Left));
            }
        }
        if (p.Background.Color != clNone)
            FOut += "\\cbpat" + Num(ColorIndex(p.Background.Color));
        if (p.Options & rvpaoKeepLinesTogether)
            FOut += "\\keep";
        if (p.Options & rvpaoKeepWithNext)
            FOut += "\\keepn";
        // RTF counts nine levels from 0; deeper ones share the last.
        if (p.OutlineLevel > 0)
            FOut += "\\outlinelevel" + Num(std::min(p.OutlineLevel, 9) - 1);
        // Alignment and leader describe the next \tx, so they stand before it: a right-aligned
        // dotted tab at 100 pixels is \tqr\tldot\tx1500. A left tab, or a leader not listed here,
        // gets no word.
        for (const TRVTab& tab : p.Tabs) {
            if (tab.Align == TRVTabAlign::Right)
                FOut += "\\tqr";
            else if (tab.Align == TRVTabAlign::Center)
                FOut += "\\tqc";
            if (tab.Leader == QLatin1String("."))
                FOut += "\\tldot";
            else if (tab.Leader == QLatin1String("-"))
                FOut += "\\tlhyph";
            else if (tab.Leader == QLatin1String("_"))
                FOut += "\\tlul";
            else if (tab.Leader == QLatin1String("="))
                FOut += "\\tleq";
            FOut += "\\tx" + Num(Twips(tab.Position));
        }
    }
    // A horizontal line is written as the bottom border of its otherwise empty paragraph, at least
    // one pixel (15 twips) wide. This stands outside the style check, so it works without a valid
    // paragraph style too.
    if (auto* br = dynamic_cast<const TRVBreakItem*>(breakItem)) {
        FOut += "\\brdrb\\brdrs\\brdrw" + Num(Twips(std::max(1, br->Width)));
        if (br->Color != clNone)
            FOut += "\\brdrcf" + Num(ColorIndex(br->Color));
    }
    // Ends the last control word. Without the blank, text starting with a letter or digit would be
    // read as part of that word; readers drop this one blank.
    FOut += ' ';
}

// Starts a run. \plain clears the character properties of the run before, so each run states its
// own in full and does not depend on what was written earlier.
void Writer::WriteCharProps(int styleNo, bool raised) {
    FOut += "\\plain";
    // Without a valid style the run has the reader's defaults, raised if it is a note's mark.
    if (styleNo < 0 || styleNo >= FSheet.TextStyleCount()) {
        FOut += raised ? "\\super " : " ";
        return;
    }
    const TRVTextStyle& s = FSheet.TextStyle(styleNo);
    // SizeDouble goes out as it is, because \fs counts half-points: 24 is 12 points.
    FOut += "\\f" + Num(FontIndex(s)) + "\\fs" + Num(s.SizeDouble);
    if (s.Style & fsBold)
        FOut += "\\b";
    if (s.Style & fsItalic)
        FOut += "\\i";
    if (s.Style & fsStrikeOut)
        FOut += "\\strike";
    if (s.Style & fsUnderline) {
        // In the order of the underline type's values, the plain line first.
        static const char* const kinds[] = {"\\ul", "\\ulth", "\\uldb", "\\uld", "\\ulthd", "\\uldash", "\\ulthdash"};
        FOut += kinds[int(s.UnderlineType)];
        if (s.UnderlineColor != clNone)
            FOut += "\\ulc" + Num(ColorIndex(s.UnderlineColor));
    }
    // Tested before subscript, so a raised mark is superscript even where its style is subscript.
    if (s.SubSuperScriptType == TRVSubSuperScriptType::Superscript || raised)
        FOut += "\\super";
    else if (s.SubSuperScriptType == TRVSubSuperScriptType::Subscript)
        FOut += "\\sub";
    if (s.Color != clWindowText && s.Color != clNone)
        FOut += "\\cf" + Num(ColorIndex(s.Color));
    if (s.BackColor != clNone)
        FOut += "\\chcbpat" + Num(ColorIndex(s.BackColor));
    if (s.BiDiMode == TRVBiDiMode::RightToLeft)
        FOut += "\\rtlch";
    else if (s.BiDiMode == TRVBiDiMode::LeftToRight)
        FOut += "\\ltrch";
    if (s.Hidden)
        FOut += "\\v";
    if (s.CharSpacing)
        FOut += "\\expndtw" + Num(Twips(s.CharSpacing));
    FOut += ' ';
}

// The marker as ready text, for readers that do not work out list numbers themselves. The
// paragraph style is read without a range check; WritePart calls this just for items that
// ListNumbers gave a number above 0.
void Writer::WriteListText(const TRVItem& item, int number) {
    const TRVListKind kind = FSheet.ParaStyle(item.ParaNo).ListKind;
    FOut += "{\\pntext";
    // The marker looks like the paragraph's first item where that is text or a tab; before
    // anything else, such as a picture, it gets -1 and so plain defaults.
    const int styleNo = item.IsText()                ? item.StyleNo()
                        : item.StyleNo() == rvsTab ? static_cast<const TRVTabItem&>(item).TextStyleNo
                                                   : -1;
    WriteCharProps(styleNo);
    FOut += RtfText(ListMarker(kind, number)) + "\\tab}";
}

// A checkpoint as a bookmark; its tag (a bookmark's subject the user gave
// it) in a group other readers skip, so that a topic stored as RTF keeps it.
void Writer::WriteCheckpoint(const TRVCheckpoint& checkpoint) {
    // Start and end stand side by side, so the bookmark marks a point and encloses no text. Both
    // must carry the same escaped name, by which readers pair them.
    const std::string name = RtfText(checkpoint.Name);
    FOut += "{\\*\\bkmkstart " + name + "}";
    if (!checkpoint.Tag.empty())
        FOut += "{\\*\\ovbkmktag " + RtfText(QString::fromStdString(checkpoint.Tag)) + "}";
    FOut += "{\\*\\bkmkend " + name + "}";
}

// Writes the picture in the form RVPictureOut chose, its kept own bytes, or both. If there is
// neither, the note text takes its place in the line.
void Writer::WritePicture(const TRVPictureItem& picture) {
    const RVPictureOut::TOut out = RVPictureOut::Out(picture, RVPictureOut::TTarget::Rtf);
    const char* blip = out.Format == QLatin1String("png")    ? "\\pngblip"
                       : out.Format == QLatin1String("jpeg") ? "\\jpegblip"
                       : out.Format == QLatin1String("emf")  ? "\\emfblip"
                       : out.Format == QLatin1String("wmf")  ? "\\wmetafile8"
                                                             : nullptr;
    // False for empty data and also for a format without an RTF word; bytes with no word for their
    // kind could not be read back.
    const bool written = !out.Data.isEmpty() && blip;
    if (!written && out.Kept.isEmpty()) {
        FOut += RtfText(out.Note);
        return;
    }
    // A size not known (a picture still on its way, or one that cannot be
    // drawn) is left out: a reader takes the picture's own there.
    QSize size = out.Size;
    // Just the size shown is fitted to the page, so the goals below shrink while the picture's
    // data and own extent stay as they are.
    if (FPage && picture.ParaNo >= 0 && picture.ParaNo < FSheet.ParaStyleCount())
        size = FittedTo(size, FPage->PictureRoom(FSheet.ParaStyle(picture.ParaNo)));
    const int width = size.width(), height = size.height();
    FOut += "{\\pict";
    // Without bytes written, its own bytes alone follow (stored, where no
    // PNG could be made of them).
    if (written)
        FOut += blip;
    // \picw and \pich change their unit with the kind: hundredths of a millimetre for metafiles,
    // pixels for the bitmaps in the other branch.
    if (written && TRVPictureItem::IsMetafileFormat(out.Format)) {
        // A metafile's own extent in hundredths of a millimetre, as its
        // header gives it (the size it takes is its goals): where the
        // header gives none (a WMF as RTF carries it), its own size as a
        // drawing told it, else the size it takes. The set size was
        // written here: a WMF of 318 x 116 shown at 159 x 58 said it was
        // half its extent.
        QSize extent = Metafile::ExtentHundredths(out.Data);
        const QSize pixels = out.Natural.isValid() && !out.Natural.isEmpty() ? out.Natural : out.Size;
        // At 96 pixels to the inch and 2540 hundredths of a millimetre to the inch, 318 pixels
        // give 8413. The product is formed as long long and capped, so a huge size cannot overflow
        // the int.
        if (!extent.isValid() && pixels.width() > 0 && pixels.height() > 0)
            extent = QSize(int(std::min<long long>(pixels.width() * 2540LL / 96, INT_MAX)),
                           int(std::min<long long>(pixels.height() * 2540LL / 96, INT_MAX)));
        if (extent.isValid())
            FOut += "\\picw" + Num(extent.width()) + "\\pich" + Num(extent.height());
    } else if (written && out.Natural.isValid() && !out.Natural.isEmpty()) {
        FOut += "\\picw" + Num(out.Natural.width()) + "\\pich" + Num(out.Natural.height());
    }
    // The goals are the size shown, in twips: 159 pixels give \picwgoal2385.
    if (width > 0)
        FOut += "\\picwgoal" + Num(Twips(width));
    if (height > 0)
        FOut += "\\pichgoal" + Num(Twips(height));
    // Its tag (whether a view may fit it to its room) and, where RTF has no
    // form for them, its own bytes, each in a group other readers skip
    // (they take the PNG); this program's reader takes them.
    if (!picture.Tag.empty())
        FOut += "{\\*\\ovpicttag " + RtfText(QString::fromStdString(picture.Tag)) + "}";
    // The format's name becomes part of a control word, so it has to consist of letters.
    if (!out.Kept.isEmpty()) {
        FOut += "{\\*\\ovpictdata\\" + out.KeptFormat.toStdString() + "blip";
        if (out.KeptOwn.isValid() && !out.KeptOwn.isEmpty())
            FOut += "\\picw" + Num(out.KeptOwn.width()) + "\\pich" + Num(out.KeptOwn.height());
        // The line end closes the control word before it; hex digits following directly would be
        // taken for its letters or number.
        FOut += "\r\n";
        WriteHex(out.Kept);
        FOut += "}";
    }
    FOut += "\r\n";
    // The picture's bytes come last in the group, after the inner groups, which have their own
    // data.
    if (written)
        WriteHex(out.Data);
    FOut += "}";
}

// Notes just the place and the data. The offset is the present end of FOut, so this must be called
// exactly where the digits belong, between what goes before and after them.
void Writer::WriteHex(const QByteArray& data) {
    FPictures.Add(FOut.size(), data, RVPictureText::TForm::HexLines);
}

// Writes one item inside a paragraph already begun: its checkpoint first, so that the bookmark
// stands before the content, then a line break if it starts a line, then the content.
void Writer::WriteItem(const TRVDocument& part, const TRVItemRange& range, int index, bool paraFirst) {
    const TRVItem& item = part.GetItem(index);
    if (item.Checkpoint)
        WriteCheckpoint(*item.Checkpoint);
    if (item.Start == TRVItemStart::NewLine && !paraFirst)
        FOut += "\\line ";
    if (auto* text = dynamic_cast<const TRVTextItem*>(&item)) {
        const int from = range.From(index);
        const int to = range.To(index, int(text->Text.size()));
        // The first and last items of a range may be cut: from 1 to 4 of "Hello" gives "ell". The
        // length is held at 0 or more, since mid takes a negative one to mean everything up to the
        // end.
        const QStringView slice = QStringView(text->Text).mid(from, std::max(0, to - from));
        // A tag alone does not make a link: the text style must be a jump style as well.
        const bool link = !item.Tag.empty() && text->TextStyleNo < FSheet.TextStyleCount()
                          && FSheet.TextStyle(text->TextStyleNo).Jump;
        // The instruction sits in a \* group, which readers without fields skip; the run goes into
        // the result group, so they still show the text. The two braces after the text close the
        // result and the field.
        if (link)
            FOut += "{\\field{\\*\\fldinst HYPERLINK \"" + LinkTarget(item.Tag) + "\"}{\\fldrslt ";
        WriteCharProps(text->TextStyleNo);
        FOut += RtfText(slice);
        if (link)
            FOut += "}}";
    } else if (auto* tab = dynamic_cast<const TRVTabItem*>(&item)) {
        WriteCharProps(tab->TextStyleNo);
        FOut += "\\tab ";
    } else if (auto* picture = dynamic_cast<const TRVPictureItem*>(&item)) {
        WritePicture(*picture);
    } else if (item.StyleNo() == rvsBreak) {
        // The line's paragraph mark in the document's first text style, not
        // in whatever the text before it had: after hidden text it was
        // hidden, and a word processor hid the line with it.
        WriteCharProps(0);
    } else if (const TRVNoteItem* note = NoteOf(item); note && !FInNote) {
        WriteNote(*note);
    }
}

// The mark has a group of its own, so that its superscript ends with it. \chftn stands for the
// number, which the reader works out.
void Writer::WriteNoteMark(const TRVNoteItem& note) {
    FOut += "{";
    WriteCharProps(note.TextStyleNo, true);
    FOut += "\\chftn}";
}

// The mark where the note stands, then the note, its own text beginning
// with its mark, as word processors write them.
void Writer::WriteNote(const TRVNoteItem& note) {
    WriteNoteMark(note);
    FOut += "{\\footnote";
    if (note.Kind == TRVNoteKind::Endnote)
        FOut += "\\ftnalt";
    // A simple flag is enough, cleared at the end: while it is set WriteItem starts no further
    // note, so calls of WriteNote do not nest.
    FInNote = true;
    // An empty note has no paragraph for WritePart to put the mark in, so a bare one is written
    // here.
    if (note.Document().IsEmpty()) {
        FOut += "\\pard\\plain ";
        WriteNoteMark(note);
    } else {
        // Level 0 even if the note stands in a table cell: its text is not part of that table.
        WritePart(note.Document(), TRVItemRange::Whole(note.Document()), 0, &note);
    }
    FInNote = false;
    FOut += "}";
}

// Writes the table row by row. At level 1 a row's definition goes before its cells and \row ends
// it; in nested tables the definition follows the cells. Merged slots are written as cells of
// their own, so each row has as many definitions as cell ends: one for each column.
void Writer::WriteTable(const TRVTableItem& table, int level) {
    const int cols = table.ColCount();
    // Column edges: the widths of single-column cells, else a default.
    std::vector<int> widths(static_cast<size_t>(cols), 0);
    table.ForEachCell([&](int, int c, TRVTableCell& cell) {
        if (cell.ColSpan() != 1)
            return;
        // A negative BestWidth is a percentage: -25 becomes 150 of the assumed 600 pixels. 0
        // leaves the column to the default. The widest single-column cell decides.
        const int w = cell.BestWidth > 0 ? cell.BestWidth : cell.BestWidth < 0 ? -cell.BestWidth * AssumedTableWidth / 100 : 0;
        widths[size_t(c)] = std::max(widths[size_t(c)], w);
    });
    // RTF wants right edges, not widths, so they are summed up: columns of 100 and 200 pixels end
    // at 1500 and 4500.
    std::vector<long long> edges(static_cast<size_t>(cols));
    long long x = 0;
    for (int c = 0; c < cols; ++c) {
        x += Twips(widths[size_t(c)] > 0 ? widths[size_t(c)] : DefaultColumnWidth);
        edges[size_t(c)] = x;
    }
    // A nested cell must end in \nestcell, as \cell would end the cell of the outer table around
    // it.
    const std::string cellEnd = level >= 2 ? "\\nestcell " : "\\cell ";
    for (int r = 0; r < table.RowCount(); ++r) {
        std::string defs = "\\trowd\\trgaph" + Num(Twips(table.CellPadding)) + "\\trleft0\\trpaddl"
                           + Num(Twips(table.CellPadding)) + "\\trpaddr" + Num(Twips(table.CellPadding))
                           + "\\trpaddfl3\\trpaddfr3";
        // Width type 3 means twips, type 2 fiftieths of a percent: a BestWidth of -50 gives 2500.
        if (table.BestWidth > 0)
            defs += "\\trwWidth" + Num(Twips(table.BestWidth)) + "\\trftsWidth3";
        else if (table.BestWidth < 0)
            defs += "\\trwWidth" + Num(-table.BestWidth * 50LL) + "\\trftsWidth2";
        int height = 0;
        // The tallest wish of the row's cells counts. Cells spanning several rows are left out,
        // since their height does not belong to this row alone.
        for (int c = 0; c < cols; ++c)
            if (TRVTableCell* cell = table.Cells(r, c); cell && cell->RowSpan() == 1)
                height = std::max(height, cell->BestHeight);
        if (height > 0)
            defs += "\\trrh" + Num(Twips(height));
        if (table.BorderWidth > 0) {
            for (const char* side : {"\\trbrdrt", "\\trbrdrl", "\\trbrdrb", "\\trbrdrr"})
                defs += std::string(side) + "\\brdrs\\brdrw" + Num(Twips(table.BorderWidth));
        }
        for (int c = 0; c < cols; ++c) {
            // The owner is the cell that covers this slot, itself or by its span; ownerRow and
            // ownerCol receive the place where it starts.
            int ownerRow = 0, ownerCol = 0;
            TRVTableCell* owner = table.CellOwner(r, c, ownerRow, ownerCol);
            // The slot where a merge starts gets the "first" word, the others the "merged" one: a
            // cell of row 0 spanning two rows gives \clvmgf in row 0 and \clvmrg in row 1. Across
            // columns it works alike.
            if (owner && owner->RowSpan() > 1)
                defs += ownerRow == r ? "\\clvmgf" : "\\clvmrg";
            if (owner && owner->ColSpan() > 1)
                defs += ownerCol == c ? "\\clmgf" : "\\clmrg";
            // Colour, direction, alignment and width are written once, at the slot where the cell
            // starts.
            if (owner && ownerRow == r && ownerCol == c) {
                if (owner->Rotation == 90)
                    defs += "\\cltxbtlr";
                else if (owner->Rotation == 270)
                    defs += "\\cltxtbrl";
                if (owner->Color != clNone)
                    defs += "\\clcbpat" + Num(ColorIndex(owner->Color));
                if (owner->VAlign == TRVCellVAlign::Top)
                    defs += "\\clvertalt";
                else if (owner->VAlign == TRVCellVAlign::Center)
                    defs += "\\clvertalc";
                else if (owner->VAlign == TRVCellVAlign::Bottom)
                    defs += "\\clvertalb";
                if (owner->BestWidth > 0)
                    defs += "\\clwWidth" + Num(Twips(owner->BestWidth)) + "\\clftsWidth3";
                else if (owner->BestWidth < 0)
                    defs += "\\clwWidth" + Num(-owner->BestWidth * 50LL) + "\\clftsWidth2";
                else
                    // Laid out by its content: its edge below is only a guess.
                    defs += "\\clftsWidth1";
            }
            // The cell's own border, else the table's for its cells.
            const int borderWidth = owner && owner->BorderWidth >= 0 ? owner->BorderWidth : table.CellBorderWidth;
            // A width of 0 set on the cell itself switches its border off; a negative one has been
            // replaced by the table's.
            if (borderWidth > 0) {
                static constexpr std::pair<const char*, std::uint8_t> sides[] = {
                    {"\\clbrdrt", rvbTop}, {"\\clbrdrl", rvbLeft}, {"\\clbrdrb", rvbBottom}, {"\\clbrdrr", rvbRight}};
                for (const auto& side : sides) {
                    // A slot without an owner shows all four sides.
                    if (owner && !(owner->VisibleBorders & side.second))
                        continue;
                    defs += std::string(side.first) + "\\brdrs\\brdrw" + Num(Twips(borderWidth));
                    if (owner && owner->BorderColor != clNone)
                        defs += "\\brdrcf" + Num(ColorIndex(owner->BorderColor));
                }
            }
            // \cellx ends the definition of this slot, so the words describing it have to stand
            // before it.
            defs += "\\cellx" + Num(edges[size_t(c)]);
        }
        // The definition must precede the cells here. The table's checkpoint follows it, before
        // the first cell's content.
        if (level == 1) {
            FOut += defs + "\r\n";
            if (r == 0 && table.Checkpoint)
                WriteCheckpoint(*table.Checkpoint);
        }
        for (int c = 0; c < cols; ++c) {
            TRVTableCell* cell = table.Cells(r, c);
            // A slot without a cell of its own, or with an empty one, still needs a paragraph
            // marked as in the table for the cell end to close.
            if (!cell || cell->Data().IsEmpty()) {
                WriteParaProps(-1, level, nullptr);
                if (cell && cell->Data().TrailingCheckpoint())
                    WriteCheckpoint(*cell->Data().TrailingCheckpoint());
            } else {
                if (level >= 2 && r == 0 && c == 0 && table.Checkpoint)
                    WriteCheckpoint(*table.Checkpoint);
                WritePart(cell->Data(), TRVItemRange::Whole(cell->Data()), level);
            }
            FOut += cellEnd;
        }
        // The nested row's definition comes after its cells, in a \* group ending in \nestrow.
        // Readers that know no nested tables skip it and take the \par of the second group, so the
        // rows at least stay on separate lines.
        if (level == 1)
            FOut += "\\row\r\n";
        else
            FOut += "{\\*\\nesttableprops " + defs + "\\nestrow}{\\nonesttables\\par}\r\n";
    }
}

// Writes the items of the range as paragraphs. A paragraph is ended when the next one or a table
// begins, not after its own last item, so paraOpen has to be right whenever the loop comes round.
void Writer::WritePart(const TRVDocument& part, const TRVItemRange& range, int level,
                       const TRVNoteItem* note) {
    bool paraOpen = false; // a paragraph has been begun and not ended
    bool first = true;
    // Counted over the whole part and not the range, so that a part of a list keeps the numbers it
    // has in the document; the index is the item's own.
    const std::vector<int> numbers = part.ListNumbers();
    for (int i = range.First; i <= range.Last; ++i) {
        const TRVItem& item = part.GetItem(i);
        if (auto* table = dynamic_cast<const TRVTableItem*>(&item)) {
            // A table cannot stand inside a paragraph, so an open one is ended first. With
            // paraOpen false the item after the table begins a new paragraph, whatever its own
            // start says.
            if (paraOpen)
                FOut += "\\par\r\n";
            paraOpen = false;
            WriteTable(*table, level + 1);
            first = false;
            continue;
        }
        // The first item of a range begins a paragraph even if it stands in the middle of one in
        // the document.
        if (first || item.Start == TRVItemStart::ParaStart || !paraOpen) {
            if (paraOpen)
                FOut += "\\par\r\n";
            // The marker's group goes before \pard, which then sets the properties of the
            // paragraph itself.
            if (numbers[size_t(i)] > 0)
                WriteListText(item, numbers[size_t(i)]);
            WriteParaProps(item.ParaNo, level, item.StyleNo() == rvsBreak ? &item : nullptr);
            // The mark opens the note's first paragraph, after its properties and before its text.
            if (note && first) {
                WriteNoteMark(*note);
                FOut += ' ';
            }
            paraOpen = true;
            first = false;
            WriteItem(part, range, i, true);
            continue;
        }
        WriteItem(part, range, i, false);
    }
    // The checkpoint behind the last item belongs to the part's end, so a range that stops earlier
    // leaves it out.
    const TRVCheckpoint* trailing = range.Last == part.ItemCount() - 1 ? part.TrailingCheckpoint() : nullptr;
    if (level == 0) {
        // In a note the closing brace ends the last paragraph; a \par there would add an empty
        // one.
        if (paraOpen && !note)
            FOut += "\\par\r\n";
        if (trailing)
            WriteCheckpoint(*trailing);
    } else {
        // The cell end written by WriteTable closes the last paragraph, hence no \par here. If the
        // cell's last item was a table, no paragraph is open and an empty one is begun for it.
        if (!paraOpen)
            WriteParaProps(-1, level, nullptr); // a cell ends in a paragraph
        if (trailing)
            WriteCheckpoint(*trailing);
    }
}

} // namespace

// No page is given, so the pictures keep their size and no paper size or margins are written.
std::string SaveRTF(const TRVDocument& part) {
    return Writer(part, nullptr).Run<std::string>(part, TRVItemRange::Whole(part));
}

// The same RTF as a QByteArray, built directly in that type by Finish, without a string copied
// into it.
QByteArray SaveRTFBytes(const TRVDocument& part) {
    return Writer(part, nullptr).Run<QByteArray>(part, TRVItemRange::Whole(part));
}

// For output on a page: paper and margins go into the header and pictures are fitted to the room
// their paragraph has.
std::string SaveRTF(const TRVDocument& part, const TRVPage& page) {
    return Writer(part, &page).Run<std::string>(part, TRVItemRange::Whole(part));
}

// A part of the document: the offsets cut the text of the first and last items, and other items
// are written whole.
std::string SaveRTF(const TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset) {
    return Writer(part, nullptr).Run<std::string>(part, TRVItemRange::Between(part, startItem, startOffset, endItem, endOffset));
}
