/*
 * Saves a document part, or a range of one, as lines of text and loads it back. A line is a
 * record: a keyword, then key=value fields split by single spaces, their values escaped. Styles
 * come first, then a doc record, its items and an end record, with the parts of cells and notes
 * nested the same way. RvfWriter numbers the styles by order of use; RvfReader reads them in that
 * order into a sheet of their own and throws at the first thing wrong. LoadRVF merges that sheet
 * into the target's and renumbers the items only after the whole text was read.
 */
#include "platform/richtext/RVNativeFormat.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVPictureText.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Grid places cost memory before their cells are read: the tables of one
// load together hold at most MaxTablePlaces places and TablePlacesPerByte
// per byte of the data, and each table at most that many per byte after it.
constexpr int MaxTableDepth = 64;
// 2^24 is 16777216 places, the ceiling however long the data is. Below it the length decides: 1000
// bytes allow 4 * 1000 + 64 = 4064 places in one load.
constexpr long long MaxTablePlaces = 1LL << 24;
constexpr long long TablePlacesPerByte = 4;

// Indexed by the value of TRVItemStart, so the order must follow that enum; ReadItem compares with
// the same three letters.
const char* const StartNames[] = {"p", "l", "c"}; // paragraph, new line, continue

// ---------------------------------------------------------------- writing

// Appends the value escaped.
void AppendEscaped(std::string& out, std::string_view value) {
    // Space, line ends, "%" and "=" are syntax to the reader, so none may stand in a value as it
    // is: "a=b c" becomes "a%3Db%20c". Bytes from 0x80 up pass unchanged, which keeps UTF-8 as it
    // is.
    static const char hex[] = "0123456789ABCDEF";
    // Taken as unsigned char: where char is signed, a byte from 0x80 up would be negative, pass
    // the c <= 0x20 test and index hex before its start.
    for (unsigned char c : value) {
        if (c <= 0x20 || c == '%' || c == '=' || c == 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
}

// One record being written: the constructor puts the keyword, each call appends a field and the
// destructor ends the line. The record is complete only when the object dies, so nothing else may
// be appended to FOut while one lives. A temporary, as for "end", finishes its line at the
// semicolon.
class Line {
public:
    explicit Line(std::string& out, const char* keyword) : FOut(out) { FOut += keyword; }
    ~Line() { FOut += "\r\n"; }
    // Only the value is escaped, so a key must be a plain word without spaces or "=".
    Line& operator()(const char* key, std::string_view value) {
        FOut += ' ';
        FOut += key;
        FOut += '=';
        AppendEscaped(FOut, value);
        return *this;
    }
    // An exact match for string literals, so that the choice does not hang on which conversions
    // from const char* the other overloads allow.
    Line& operator()(const char* key, const char* value) { return (*this)(key, std::string_view(value)); }
    Line& operator()(const char* key, const QString& value) { return (*this)(key, std::string_view(WideToUTF8(value))); }
    // Narrower integers and bool come here too; true is written as 1 and false as 0, which is what
    // Record::Bool reads.
    Line& operator()(const char* key, long long value) { return (*this)(key, std::string_view(std::to_string(value))); }
    // Bytes as base64, put in when the text is finished.
    Line& Bytes(const char* key, const QByteArray& bytes, RVPictureText::TPictures& pictures) {
        FOut += ' ';
        FOut += key;
        FOut += '=';
        // Only the offset is noted now. FOut is merely appended to afterwards, so the offset still
        // points behind this "=" when Run calls Finish.
        pictures.Add(FOut.size(), bytes, RVPictureText::TForm::Base64Escaped);
        return *this;
    }

private:
    std::string& FOut;
};

// Writes one part with the styles it uses. Collect must have run over the whole range before
// WriteItem looks style numbers up in FText and FPara, where at() throws for a style not
// registered.
class RvfWriter {
public:
    explicit RvfWriter(const TRVStyle& sheet) : FSheet(sheet) {}
    std::string Run(const TRVDocument& part, const TRVItemRange& range);

private:
    void Collect(const TRVDocument& part, const TRVItemRange& range);
    // The map's size before the insertion is the next free number, and emplace leaves an index
    // already present alone. Sheet styles met as 7, 2, 7 get the stored numbers 0, 1, 0.
    static int Use(std::map<int, int>& map, int index) {
        const auto it = map.emplace(index, int(map.size()));
        return it.first->second;
    }
    void WriteStyles();
    void WriteParaRecord(const TRVParaStyle& p);
    void WritePart(const TRVDocument& part, const TRVItemRange& range, bool inNote = false);
    void WriteItem(const TRVDocument& part, const TRVItemRange& range, int index);

    const TRVStyle& FSheet;
    std::map<int, int> FText, FPara; // sheet index -> stored index
    std::string FOut;
    RVPictureText::TPictures FPictures;
};

// Walks the items as WritePart does, down into cells and notes, and registers their styles. An
// item kind that gains a style number has to be added here as well as in WriteItem, whose at()
// calls count on it.
void RvfWriter::Collect(const TRVDocument& part, const TRVItemRange& range) {
    for (int i = range.First; i <= range.Last; ++i) {
        const TRVItem& item = part.GetItem(i);
        Use(FPara, item.ParaNo);
        if (auto* text = dynamic_cast<const TRVTextItem*>(&item)) {
            Use(FText, text->TextStyleNo);
            // The style a link goes back to is kept with it.
            const int next = FSheet.TextStyle(text->TextStyleNo).NextStyleNo;
            // One step only: the style after the next one is taken only if something else uses it,
            // and WriteStyles leaves the field out for a style whose next one was not collected.
            if (next >= 0 && next < FSheet.TextStyleCount())
                Use(FText, next);
        } else if (auto* tab = dynamic_cast<const TRVTabItem*>(&item))
            Use(FText, tab->TextStyleNo);
        else if (auto* table = dynamic_cast<const TRVTableItem*>(&item))
            table->ForEachCell(
                [&](int, int, TRVTableCell& cell) { Collect(cell.Data(), TRVItemRange::Whole(cell.Data())); });
        else if (const TRVNoteItem* note = NoteOf(item)) {
            Use(FText, note->TextStyleNo);
            // A note's content is taken whole even when a range is saved, as the note is a single
            // item of the part around it.
            Collect(note->Document(), TRVItemRange::Whole(note->Document()));
        }
    }
}

void RvfWriter::WriteStyles() {
    // The maps are ordered by sheet index, but the reader numbers styles by their place in the
    // text, so they are turned round here. FText {2: 1, 7: 0} gives text = {7, 2}: style 7 is
    // written first and read back as 0.
    std::vector<int> text(FText.size()), para(FPara.size());
    for (const auto& [sheetIndex, stored] : FText)
        text[size_t(stored)] = sheetIndex;
    for (const auto& [sheetIndex, stored] : FPara)
        para[size_t(stored)] = sheetIndex;
    for (int index : text) {
        const TRVTextStyle& s = FSheet.TextStyle(index);
        Line line(FOut, "text");
        line("name", s.StyleName)("font", s.FontName)("size", s.SizeDouble)("color", s.Color)(
            "back", s.BackColor)("fstyle", s.Style)("ultype", int(s.UnderlineType))(
            "ulcolor", s.UnderlineColor)("subsup", int(s.SubSuperScriptType))("vshift", s.VShift)(
            "charset", s.Charset)("unicode", s.Unicode)("bidi", int(s.BiDiMode))("jump", s.Jump)(
            "hover", s.HoverColor)("hoverback", s.HoverBackColor)("hovereffects", s.HoverEffects)(
            "protect", s.Protection)("spacing", s.CharSpacing)("hidden", s.Hidden)("standard", s.Standard);
        // The number written is the stored one, not the sheet's, and it may name a record further
        // down.
        if (s.NextStyleNo >= 0 && FText.count(s.NextStyleNo))
            line("next", FText.at(s.NextStyleNo));
    }
    for (int index : para) {
        const TRVParaStyle& p = FSheet.ParaStyle(index);
        WriteParaRecord(p);
        for (const TRVTab& tab : p.Tabs)
            Line(FOut, "tab")("pos", tab.Position)("align", int(tab.Align))("leader", tab.Leader);
    }
}

// The record ends when this returns, which lets WriteStyles put the style's tab records on lines
// of their own after it.
void RvfWriter::WriteParaRecord(const TRVParaStyle& p) {
    const TRVBorder& b = p.Border;
    const TRVBackground& g = p.Background;
    Line line(FOut, "para");
    line("name", p.StyleName)("align", int(p.Alignment))("li", p.LeftIndent)("ri", p.RightIndent)(
        "fi", p.FirstIndent)("sb", p.SpaceBefore)("sa", p.SpaceAfter)("ls", p.LineSpacing)(
        "lstype", int(p.LineSpacingType))("border", int(b.Style))("bwidth", b.Width)("bcolor", b.Color)(
        "bsides", b.VisibleBorders)("bleft", b.BorderOffsets.Left)("btop", b.BorderOffsets.Top)(
        "bright", b.BorderOffsets.Right)("bbottom", b.BorderOffsets.Bottom)("bg", g.Color)(
        "bgleft", g.BorderOffsets.Left)("bgtop", g.BorderOffsets.Top)("bgright", g.BorderOffsets.Right)(
        "bgbottom", g.BorderOffsets.Bottom)("options", p.Options)("bidi", int(p.BiDiMode))("standard", p.Standard);
    // Left out when None: documents without lists stay as they were.
    if (p.ListKind != TRVListKind::None)
        line("list", int(p.ListKind));
    // The values left out here and below (level 0, start 1, outline 0) are the fallbacks the
    // reader takes for a missing field, so the two places must be changed together.
    if (p.ListLevel != 0)
        line("listlevel", p.ListLevel);
    if (p.ListStart != 1)
        line("liststart", p.ListStart);
    if (p.OutlineLevel != 0)
        line("outline", p.OutlineLevel);
}

// Writes the single record of an item. The content of a note or table follows from WritePart, once
// the line has ended with this call.
void RvfWriter::WriteItem(const TRVDocument& part, const TRVItemRange& range, int index) {
    const TRVItem& item = part.GetItem(index);
    Line line(FOut, "item");
    // The first item written opens a paragraph whatever it did in the document, so a range that
    // begins in the middle of a line stands by itself.
    const int start = index == range.First ? 0 : int(item.Start);
    if (auto* text = dynamic_cast<const TRVTextItem*>(&item)) {
        const int from = range.From(index);
        const int to = range.To(index, int(text->Text.size()));
        // Only the text inside the range is written. The max keeps the length from going negative,
        // which mid() would take as all the rest.
        line("kind", "text")("style", FText.at(text->TextStyleNo))("text", text->Text.mid(from, std::max(0, to - from)));
    } else if (auto* tab = dynamic_cast<const TRVTabItem*>(&item)) {
        line("kind", "tab")("style", FText.at(tab->TextStyleNo));
    } else if (auto* picture = dynamic_cast<const TRVPictureItem*>(&item)) {
        QString format;
        // SaveData sets format as well, to "png" when it saves the held image, so format can be
        // written only after this call.
        const QByteArray data = picture->SaveData(format);
        line("kind", "picture")("format", format)("width", picture->Width)("height", picture->Height);
        // Its own size once known, so that a picture without a set size
        // opens at its size, not as a small square until it is drawn; left
        // out while it is not known, as documents had it before.
        const QSize natural = picture->Natural;
        // These are the bounds ReadItem checks. A size outside them would make the saved document
        // unreadable, so it is left out instead.
        if (natural.width() >= 1 && natural.height() >= 1 && natural.width() <= RVLimits::MaxPictureSize &&
            natural.height() <= RVLimits::MaxPictureSize)
            line("natwidth", natural.width())("natheight", natural.height());
        // The base64 ends up in the middle of the record: para, start and the other common fields
        // are appended after it, and Finish puts it in at its offset.
        line.Bytes("data", data, FPictures);
    } else if (auto* br = dynamic_cast<const TRVBreakItem*>(&item)) {
        line("kind", "break")("color", br->Color)("width", br->Width);
    } else if (const TRVNoteItem* note = NoteOf(item)) {
        line("kind", note->Kind == TRVNoteKind::Footnote ? "footnote" : "endnote")(
            "style", FText.at(note->TextStyleNo))("numbering", int(note->Numbering));
    } else if (auto* table = dynamic_cast<const TRVTableItem*>(&item)) {
        line("kind", "table")("rows", table->RowCount())("cols", table->ColCount())("bestwidth", table->BestWidth)(
            "color", table->Color)("border", table->BorderWidth)("bordercolor", table->BorderColor)(
            "cellborder", table->CellBorderWidth)("cellbordercolor", table->CellBorderColor)(
            "vrule", table->VRuleWidth)("vrulecolor", table->VRuleColor)("hrule", table->HRuleWidth)(
            "hrulecolor", table->HRuleColor)("hspacing", table->CellHSpacing)("vspacing", table->CellVSpacing)(
            "padding", table->CellPadding)("options", table->Options);
    } else {
        line("kind", "control");
    }
    // Written for each kind, since the reader refuses an item without para or with a start other
    // than p, l or c.
    line("para", FPara.at(item.ParaNo))("start", StartNames[start]);
    if (!item.Tag.empty())
        line("tag", item.Tag);
    if (!item.ItemName.isEmpty())
        line("name", item.ItemName);
    // The three fields go together. The name may be empty, as the presence of cp alone tells the
    // reader that there is a checkpoint.
    if (item.Checkpoint)
        line("cp", item.Checkpoint->Name)("cptag", item.Checkpoint->Tag)("cpraise", item.Checkpoint->RaiseEvent);
}

// Writes doc, the items and end. It calls itself for notes and cells, so their parts stand right
// after the record they belong to, which is the order ReadItem reads them in. inNote is handed on
// into tables, so a table within a note holds no notes either.
void RvfWriter::WritePart(const TRVDocument& part, const TRVItemRange& range, bool inNote) {
    Line(FOut, "doc");
    for (int i = range.First; i <= range.Last; ++i) {
        const TRVNoteItem* note = NoteOf(part.GetItem(i));
        if (note && inNote)
            continue; // a note holds no notes
        WriteItem(part, range, i);
        if (note)
            WritePart(note->Document(), TRVItemRange::Whole(note->Document()), true);
        if (auto* table = part.GetTable(i)) {
            table->ForEachCell([&](int r, int c, TRVTableCell& cell) {
                {
                Line line(FOut, "cell");
                line("row", r)("col", c)("colspan", cell.ColSpan())("rowspan", cell.RowSpan())("color", cell.Color)(
                    "width", cell.BestWidth)("height", cell.BestHeight)("valign", int(cell.VAlign));
                // Left out at their defaults: older documents stay as they were.
                if (cell.Rotation != 0)
                    line("rotation", cell.Rotation);
                if (cell.VisibleBorders != rvbAll)
                    line("bsides", cell.VisibleBorders);
                if (cell.BorderWidth != -1)
                    line("bwidth", cell.BorderWidth);
                if (cell.BorderColor != clNone)
                    line("bcolor", cell.BorderColor);
                } // the record ends before the cell's content
                WritePart(cell.Data(), TRVItemRange::Whole(cell.Data()), inNote);
            });
            Line(FOut, "endtable");
        }
    }
    // The trailing checkpoint stands after the last item, so a range that stops earlier does not
    // include it.
    if (range.Last == part.ItemCount() - 1 && part.TrailingCheckpoint()) {
        const TRVCheckpoint& cp = *part.TrailingCheckpoint();
        Line(FOut, "trail")("cp", cp.Name)("cptag", cp.Tag)("cpraise", cp.RaiseEvent);
    }
    Line(FOut, "end");
}

std::string RvfWriter::Run(const TRVDocument& part, const TRVItemRange& range) {
    // The order of the steps matters: numbers are given first, styles must stand before the items
    // that name them, and the base64 of the pictures goes in last because its offsets count in the
    // text without it.
    Collect(part, range);
    // LoadRVF compares this whole line, the 0 of the flags included.
    FOut = std::to_string(RVFMagic) + " " + std::to_string(RVFVersion) + " 0\r\n";
    WriteStyles();
    WritePart(part, range);
    return FPictures.Empty() ? std::move(FOut) : FPictures.Finish(FOut);
}

// ---------------------------------------------------------------- reading

struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A picture's bytes are read from where they stand in the data (a view of
// the line), not from a string of their own: their base64 is the most of a
// document with a large picture.
constexpr std::string_view BytesKey = "data";

// One line as read. The keyword, the keys and rawBytes are views into the data given to RvfReader
// and hold only as long as that data does; the other values are unescaped copies.
struct Record {
    std::string_view keyword;
    std::vector<std::pair<std::string_view, std::string>> fields;
    int lineNo = 0;
    // The field BytesKey as it is written (escaped); its place in fields
    // holds nothing.
    std::string_view rawBytes;

    // Null tells a missing field from an empty one. Next refuses a key that comes twice, so the
    // first match is the only one.
    const std::string* Find(std::string_view key) const {
        for (const auto& [k, v] : fields)
            if (k == key)
                return &v;
        return nullptr;
    }
    // Ends the whole load: LoadRVF catches the exception and puts this text into its error
    // message.
    [[noreturn]] void Fail(const std::string& what) const {
        throw Damaged("line " + std::to_string(lineNo) + ": " + what);
    }
    // The fallback is returned without a range check, so a caller can pass one outside lo..hi to
    // notice a missing field: cells read row and col with -1 and refuse a negative result.
    long long Int(std::string_view key, long long lo, long long hi, long long fallback) const {
        const std::string* v = Find(key);
        if (!v)
            return fallback;
        long long value = 0;
        // The whole value must be a number: "12x" stops before its end and an empty value gives an
        // error code, so both fail, as does a number too large for long long.
        const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), value);
        if (ec != std::errc() || end != v->data() + v->size() || value < lo || value > hi)
            Fail("bad value of " + std::string(key));
        return value;
    }
    // The cast loses nothing, as the result either lies between lo and hi or is the fallback, and
    // these are all int.
    int Int(std::string_view key, int lo, int hi, int fallback) const {
        return int(Int(key, (long long)lo, (long long)hi, (long long)fallback));
    }
    TColor Color(std::string_view key, TColor fallback) const { return TColor(Int(key, INT32_MIN, INT32_MAX, fallback)); }
    bool Bool(std::string_view key, bool fallback) const { return Int(key, 0, 1, fallback ? 1 : 0) != 0; }
    QString Text(std::string_view key) const {
        const std::string* v = Find(key);
        return v ? UTF8ToWide(*v) : QString();
    }
    std::string Bytes(std::string_view key) const {
        const std::string* v = Find(key);
        return v ? *v : std::string();
    }
    // Every field must be one of the keys.
    void Only(std::initializer_list<std::string_view> keys) const {
        // An unknown field is an error, not something skipped, so a field added to the writer has
        // to be added to the matching list of keys too.
        for (const auto& field : fields) {
            bool known = false;
            for (std::string_view k : keys)
                known = known || field.first == k;
            if (!known)
                Fail("unknown field " + std::string(field.first));
        }
    }
};

// A value as written, its %hh escapes undone; false at a broken escape.
bool Unescape(std::string_view raw, std::string& value) {
    // An upper bound, as an escape turns three characters into one.
    value.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            value += raw[i];
            continue;
        }
        // Both digits must still lie inside the text, so "%2" at the end gives -1 and fails. For
        // "%3D" hi is 3 and lo is 13, and 3 * 16 + 13 = 61 is "=" again.
        const int hi = i + 2 < raw.size() ? HexDigitValue(uint8_t(raw[i + 1])) : -1;
        const int lo = i + 2 < raw.size() ? HexDigitValue(uint8_t(raw[i + 2])) : -1;
        if (hi < 0 || lo < 0)
            return false;
        value += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// The bytes of an escaped base64 value: read in place up to its padding
// (the "=" the writer escapes, "%3D"), its last group decoded apart; a
// value escaped elsewhere is unescaped first. None where it does not
// decode.
std::optional<QByteArray> DecodedBytes(std::string_view raw) {
    // fromRawData copies nothing, so the view must stay valid during the call. A character outside
    // the base64 alphabet ends the decoding as an error instead of being skipped.
    const auto decode = [](std::string_view base64) -> std::optional<QByteArray> {
        auto result = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(base64.data(), qsizetype(base64.size())),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        return std::move(result.decoded);
    };
    constexpr std::string_view Equals = "%3D";
    int padding = 0;
    std::string_view body = raw;
    // Base64 pads with two characters at most. "aGVsbG8%3D" leaves the body "aGVsbG8" with padding
    // 1, hence 3 characters kept for the last group.
    while (padding < 2 && body.size() >= Equals.size() && body.substr(body.size() - Equals.size()) == Equals) {
        body.remove_suffix(Equals.size());
        ++padding;
    }
    // Whole groups of four a slice at a time into bytes of their size, the
    // last group with its padding after them. A value not as this program
    // writes it (escaped elsewhere, "=" as it is, no padding where it was
    // due) is unescaped and decoded whole.
    const size_t kept = padding ? 4 - size_t(padding) : 0;
    // The size is compared with kept before the subtraction, which would wrap round otherwise. In
    // the example 7 - 3 = 4 is a whole group, so the fast way is taken; "QQ==" with bare "=" goes
    // the slow way.
    if (body.find_first_of("%=") != std::string_view::npos || body.size() < kept ||
        (body.size() - kept) % 4 != 0) {
        std::string value;
        if (!Unescape(raw, value))
            return std::nullopt;
        return decode(value);
    }
    // The last group gets its padding back as plain "=": "bG8" becomes "bG8=" and decodes to two
    // bytes. Without padding kept is 0, and an empty last gives an empty tail.
    std::string last(body.substr(body.size() - kept));
    last.append(size_t(padding), '=');
    body.remove_suffix(kept);
    const std::optional<QByteArray> tail = decode(last);
    if (!tail)
        return std::nullopt;
    // A multiple of four, so that each slice starts at a group: 65536 characters become 49152
    // bytes.
    constexpr size_t Slice = 4 * 16384;
    // The exact size: "aGVs" gives 3 bytes and the tail 2, so 5 in all. The bytes hold nothing
    // defined until the copies below have filled them.
    QByteArray bytes(qsizetype(body.size() / 4 * 3) + tail->size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (size_t from = 0; from < body.size(); from += Slice) {
        const std::optional<QByteArray> slice = decode(body.substr(from, Slice));
        // A slice with another size than its groups give would leave bytes unset or run past the
        // end, so it counts as not decoded.
        if (!slice || slice->size() != qsizetype(std::min(Slice, body.size() - from) / 4 * 3))
            return std::nullopt;
        std::memcpy(out, slice->constData(), size_t(slice->size()));
        out += slice->size();
    }
    // By now out stands just behind the whole groups, where room was kept for the tail.
    std::memcpy(out, tail->constData(), size_t(tail->size()));
    return bytes;
}

// Reads the text by recursive descent: Run takes the styles, ReadPart a part, ReadItem an item
// with what is nested in it. They all draw their records from Next and share its position, so each
// must use up exactly the records that belong to it. The data is not copied and must outlive the
// reader.
class RvfReader {
public:
    explicit RvfReader(std::string_view data)
        : FData(data), FPlacesLeft(std::min(MaxTablePlaces, TablePlacesPerByte * (long long)data.size() + 64)) {}
    void Run(TRVStyle& sheet, TRVDocument& doc);

private:
    bool Next(Record& record);
    Record Expect(std::string_view keyword);
    void ReadPart(TRVDocument& doc, int depth, bool inNote);
    std::unique_ptr<TRVItem> ReadItem(const Record& r, int depth, bool inNote);

    std::string_view FData;
    size_t FPos = 0;
    int FLineNo = 0;
    // A record read one too early, which the next call of Next gives out again; there is room for
    // one.
    std::optional<Record> FPushed;
    // The sheet the stored style numbers count in, set by Run before the first item is read.
    TRVStyle* FSheet = nullptr;
    // Places still allowed to the tables of this load, nested ones included; it only goes down.
    long long FPlacesLeft;
};

// Splits the next line into record and returns false at the end of the data. A record handed back
// keeps the lineNo it had, so messages still name its own line.
bool RvfReader::Next(Record& record) {
    if (FPushed) {
        record = std::move(*FPushed);
        FPushed.reset();
        return true;
    }
    if (FPos >= FData.size())
        return false;
    size_t end = FData.find('\n', FPos);
    if (end == std::string_view::npos)
        end = FData.size();
    std::string_view line = FData.substr(FPos, end - FPos);
    // One past the line end, also where the last line has none. FPos can then exceed the size by
    // one, which is why the test above is >=.
    FPos = end + 1;
    ++FLineNo;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    record = Record();
    record.lineNo = FLineNo;
    // Without a space p is npos: substr takes the whole line as the keyword and the loop does not
    // run.
    size_t p = line.find(' ');
    record.keyword = line.substr(0, p);
    while (p != std::string_view::npos) {
        const size_t start = p + 1;
        p = line.find(' ', start);
        // Fields are split at each single space, so two spaces in a row, or one at the end of the
        // line, give an empty token that is refused as a bad field.
        const std::string_view token = line.substr(start, p == std::string_view::npos ? p : p - start);
        // Only the first "=" splits, so a later one stays in the value; this is how bare "="
        // padding can reach DecodedBytes.
        const size_t eq = token.find('=');
        if (eq == std::string_view::npos || eq == 0)
            record.Fail("bad field");
        const std::string_view key = token.substr(0, eq);
        if (record.Find(key))
            record.Fail("field " + std::string(key) + " twice");
        std::string value;
        const std::string_view raw = token.substr(eq + 1);
        // The empty entry in fields lets Find, Only and the test for a repeated key see the field,
        // though its bytes stay in rawBytes.
        if (key == BytesKey) {
            record.rawBytes = raw;
            record.fields.emplace_back(key, std::move(value));
            continue;
        }
        if (!Unescape(raw, value))
            record.Fail("bad escape");
        record.fields.emplace_back(key, std::move(value));
    }
    return true;
}

// For places where only one kind of record can follow. The record is returned so that the caller
// can check its fields.
Record RvfReader::Expect(std::string_view keyword) {
    Record r;
    if (!Next(r))
        throw Damaged("unexpected end of data, " + std::string(keyword) + " expected");
    if (r.keyword != keyword)
        r.Fail(std::string(keyword) + " expected");
    return r;
}

// Makes the item of one record and reads on where a note's part or a table's cells follow it.
// ParaNo and TextStyleNo count in the stored sheet here; Renumber turns them into the target's
// numbers.
std::unique_ptr<TRVItem> RvfReader::ReadItem(const Record& r, int depth, bool inNote) {
    const std::string kind = r.Bytes("kind");
    // Style numbers must lie below this. Without a text style the range 0..-1 is empty, so any
    // number given fails.
    const int textCount = FSheet->TextStyleCount();
    std::unique_ptr<TRVItem> item;
    if (kind == "text") {
        r.Only({"kind", "style", "text", "para", "start", "tag", "name", "cp", "cptag", "cpraise"});
        // A missing style builds the item with -1 for a moment; the check below then throws and
        // the item is dropped.
        item = std::make_unique<TRVTextItem>(r.Text("text"), r.Int("style", 0, textCount - 1, -1));
        if (!r.Find("style"))
            r.Fail("text without style");
    } else if (kind == "tab") {
        r.Only({"kind", "style", "para", "start", "tag", "name", "cp", "cptag", "cpraise"});
        if (!r.Find("style"))
            r.Fail("tab without style");
        item = std::make_unique<TRVTabItem>(r.Int("style", 0, textCount - 1, 0));
    } else if (kind == "picture") {
        r.Only({"kind", "format", "width", "height", "natwidth", "natheight", "data", "para", "start", "tag", "name",
                "cp", "cptag", "cpraise"});
        auto picture = std::make_unique<TRVPictureItem>();
        const QString format = r.Text("format");
        if (!TRVPictureItem::IsKnownFormat(format))
            r.Fail("unknown picture format");
        // Decoded from a view of the record's text into bytes of the
        // picture's size: decoded in place (from a string of its own), they
        // kept the room of the base64 text, a third more, for as long as
        // the picture was held.
        const std::optional<QByteArray> decoded = DecodedBytes(r.rawBytes);
        // Empty data is let through: SaveData returns none for a picture without bytes and image,
        // and a document with such a picture can still be read back.
        if (!decoded || (!picture->LoadFromData(*decoded, format) && !decoded->isEmpty()))
            r.Fail("picture data does not decode");
        picture->Width = r.Int("width", 0, RVLimits::MaxPictureSize, 0);
        picture->Height = r.Int("height", 0, RVLimits::MaxPictureSize, 0);
        // The size it was last drawn at: the placeholder's until the
        // answer tells the picture's own (which then stands, also where it
        // is another: the file may come from elsewhere).
        if (r.Find("natwidth") || r.Find("natheight")) {
            // A single side would leave the other at its fallback of 1, a size that the file does
            // not state.
            if (!r.Find("natwidth") || !r.Find("natheight"))
                r.Fail("a picture's own size without both sides");
            // Set only after LoadFromData, which clears Natural and NaturalKept.
            picture->Natural = QSize(r.Int("natwidth", 1, RVLimits::MaxPictureSize, 1),
                                     r.Int("natheight", 1, RVLimits::MaxPictureSize, 1));
            picture->NaturalKept = !TRVPictureItem::IsMetafileFormat(picture->Format);
        }
        item = std::move(picture);
    } else if (kind == "break") {
        r.Only({"kind", "color", "width", "para", "start", "tag", "name", "cp", "cptag", "cpraise"});
        auto br = std::make_unique<TRVBreakItem>();
        br->Color = r.Color("color", clNone);
        br->Width = r.Int("width", 0, RVLimits::MaxLineWidth, 1);
        item = std::move(br);
    } else if (kind == "control") {
        r.Only({"kind", "para", "start", "tag", "name", "cp", "cptag", "cpraise"});
        item = std::make_unique<TRVControlItem>();
    } else if (kind == "footnote" || kind == "endnote") {
        r.Only({"kind", "style", "numbering", "para", "start", "tag", "name", "cp", "cptag", "cpraise"});
        // inNote comes down through tables as well, so a note in a cell of a table that stands in
        // a note is refused too.
        if (inNote)
            r.Fail("a note inside a note");
        if (!r.Find("style"))
            r.Fail("note without style");
        auto note =
            std::make_unique<TRVNoteItem>(kind == "footnote" ? TRVNoteKind::Footnote : TRVNoteKind::Endnote,
                                          r.Int("style", 0, textCount - 1, 0), *FSheet);
        note->Numbering =
            TRVSeqType(r.Int("numbering", 0, int(TRVSeqType::UpperRoman), int(note->Numbering)));
        // The note's content follows its record.
        ReadPart(note->Document(), depth, true);
        item = std::move(note);
    } else if (kind == "table") {
        r.Only({"kind", "rows", "cols", "bestwidth", "color", "border", "bordercolor", "cellborder", "cellbordercolor",
                "vrule", "vrulecolor", "hrule", "hrulecolor", "hspacing", "vspacing", "padding", "options", "para",
                "start", "tag", "name", "cp", "cptag", "cpraise"});
        // depth counts the tables around this one: the outermost is read at 0, so 64 levels pass
        // and a table inside the 64th is refused. This limits how deep ReadPart and ReadItem call
        // each other.
        if (depth >= MaxTableDepth)
            r.Fail("tables nested too deeply");
        if (!r.Find("rows") || !r.Find("cols"))
            r.Fail("table without size");
        const int rows = r.Int("rows", 1, INT32_MAX, 1);
        const int cols = r.Int("cols", 1, INT32_MAX, 1);
        // Multiplied as long long: 65536 * 65536 does not fit an int but is 4294967296 here, and
        // two values up to INT32_MAX cannot overflow it.
        const long long places = (long long)rows * cols;
        // Checked before the table and covered are made, so a short record that claims a huge grid
        // costs no memory. With 100 bytes after it a table may claim at most 4 * 100 + 64 = 464
        // places.
        if (places > FPlacesLeft || places > TablePlacesPerByte * (long long)(FData.size() - FPos) + 64)
            r.Fail("table too large");
        FPlacesLeft -= places;
        auto table = std::make_unique<TRVTableItem>(rows, cols, *FSheet, false);
        table->BestWidth = r.Int("bestwidth", -RVLimits::MaxTableLength, RVLimits::MaxTableLength, 0);
        table->Color = r.Color("color", clNone);
        table->BorderWidth = r.Int("border", 0, RVLimits::MaxLineWidth, 0);
        table->BorderColor = r.Color("bordercolor", clWindowText);
        table->CellBorderWidth = r.Int("cellborder", 0, RVLimits::MaxLineWidth, 0);
        table->CellBorderColor = r.Color("cellbordercolor", clWindowText);
        table->VRuleWidth = r.Int("vrule", 0, RVLimits::MaxLineWidth, 0);
        table->VRuleColor = r.Color("vrulecolor", clWindowText);
        table->HRuleWidth = r.Int("hrule", 0, RVLimits::MaxLineWidth, 0);
        table->HRuleColor = r.Color("hrulecolor", clWindowText);
        table->CellHSpacing = r.Int("hspacing", 0, RVLimits::MaxLineWidth, 2);
        table->CellVSpacing = r.Int("vspacing", 0, RVLimits::MaxLineWidth, 2);
        table->CellPadding = r.Int("padding", 0, RVLimits::MaxLineWidth, 1);
        table->Options = std::uint16_t(r.Int("options", 0, 0xFFFF, table->Options));
        // One flag for each grid place, at y * cols + x: with three columns, row 1 and column 2
        // give 1 * 3 + 2 = 5. It shows overlaps while the cells are read and gaps once they are.
        std::vector<bool> covered(size_t(rows) * size_t(cols), false);
        Record c;
        for (;;) {
            if (!Next(c))
                throw Damaged("unexpected end of data in a table");
            if (c.keyword == "endtable")
                break;
            if (c.keyword != "cell")
                c.Fail("cell expected");
            c.Only({"row", "col", "colspan", "rowspan", "color", "width", "height", "valign", "rotation", "bsides",
                    "bwidth", "bcolor"});
            const int row = c.Int("row", 0, rows - 1, -1);
            const int col = c.Int("col", 0, cols - 1, -1);
            if (row < 0 || col < 0)
                c.Fail("cell without place");
            // Spans are limited to the room left, which keeps the loop below inside covered: in
            // four columns a cell at column 3 can only have a colspan of 1.
            const int colSpan = c.Int("colspan", 1, cols - col, 1);
            const int rowSpan = c.Int("rowspan", 1, rows - row, 1);
            for (int y = row; y < row + rowSpan; ++y)
                for (int x = col; x < col + colSpan; ++x) {
                    const size_t at = size_t(y) * size_t(cols) + size_t(x);
                    if (covered[at])
                        c.Fail("cells overlap");
                    covered[at] = true;
                }
            auto cell = std::make_unique<TRVTableCell>(*FSheet, TRVTableCell::TEmpty{});
            cell->Color = c.Color("color", clNone);
            cell->BestWidth = c.Int("width", -RVLimits::MaxTableLength, RVLimits::MaxTableLength, 0);
            cell->BestHeight = c.Int("height", 0, RVLimits::MaxTableLength, 0);
            cell->VAlign = TRVCellVAlign(c.Int("valign", 0, 3, 0));
            // The range alone would let 45 or 180 through, so the test after it names the angles
            // allowed.
            cell->Rotation = c.Int("rotation", 0, 270, 0);
            if (cell->Rotation != 0 && cell->Rotation != 90 && cell->Rotation != 270)
                c.Fail("cell rotation other than 0, 90 or 270");
            cell->VisibleBorders = std::uint8_t(c.Int("bsides", 0, 15, rvbAll));
            cell->BorderWidth = c.Int("bwidth", -1, RVLimits::MaxLineWidth, -1);
            cell->BorderColor = c.Color("bcolor", clNone);
            // The cell's part follows its record and is read before SetCell takes the cell over.
            // The depth rises here, so a table in the cell counts as one level further in.
            ReadPart(cell->Data(), depth + 1, inNote);
            table->SetCell(row, col, std::move(cell), colSpan, rowSpan);
        }
        // Cells may come in any order but must fill the grid together: in a 2 by 2 table a single
        // cell at row 0 with colspan 2 leaves row 1 open. The message names the line of the table,
        // not of a cell.
        for (bool b : covered)
            if (!b)
                r.Fail("table with uncovered places");
        item = std::move(table);
    } else {
        r.Fail("unknown item kind");
    }
    // For a note or table the nested records have been used up by now; r still holds the item's
    // own record, where these common fields stand.
    item->ParaNo = r.Int("para", 0, FSheet->ParaStyleCount() - 1, -1);
    if (!r.Find("para"))
        r.Fail("item without paragraph style");
    // A missing start gives an empty string and is refused like a wrong one.
    const std::string start = r.Bytes("start");
    if (start == "p")
        item->Start = TRVItemStart::ParaStart;
    else if (start == "l")
        item->Start = TRVItemStart::NewLine;
    else if (start == "c")
        item->Start = TRVItemStart::Continue;
    else
        r.Fail("bad start");
    item->Tag = r.Bytes("tag");
    item->ItemName = r.Text("name");
    // The field cp alone decides: cptag or cpraise without it make no checkpoint.
    if (r.Find("cp"))
        item->Checkpoint = TRVCheckpoint{r.Text("cp"), r.Bytes("cptag"), r.Bool("cpraise", false)};
    return item;
}

// Reads from doc to the matching end and appends each item to the document. Nested parts are used
// up inside ReadItem, so an end met here belongs to this part.
void RvfReader::ReadPart(TRVDocument& doc, int depth, bool inNote) {
    Expect("doc").Only({});
    Record r;
    for (;;) {
        if (!Next(r))
            throw Damaged("unexpected end of data in a document");
        if (r.keyword == "end") {
            r.Only({});
            return;
        }
        if (r.keyword == "trail") {
            r.Only({"cp", "cptag", "cpraise"});
            doc.SetTrailingCheckpoint(TRVCheckpoint{r.Text("cp"), r.Bytes("cptag"), r.Bool("cpraise", false)});
            // A trail can only be the last record of a part, so end must follow at once.
            Expect("end").Only({});
            return;
        }
        if (r.keyword != "item")
            r.Fail("item expected");
        auto item = ReadItem(r, depth, inNote);
        doc.InsertItem(doc.ItemCount(), std::move(item));
    }
}

// Reads the styles into sheet and then the document. Styles get their numbers by the order they
// are added in, so the sheet is emptied first: one already there would shift the rest.
void RvfReader::Run(TRVStyle& sheet, TRVDocument& doc) {
    FSheet = &sheet;
    sheet.TextStyles().clear();
    sheet.ParaStyles().clear();
    // The first line was checked by the caller.
    FPos = std::min(FData.size(), FData.find('\n') == std::string_view::npos ? FData.size() : FData.find('\n') + 1);
    // The first line counts as well, so line numbers in messages are those of the whole data.
    FLineNo = 1;
    Record r;
    for (;;) {
        if (!Next(r))
            throw Damaged("no document");
        if (r.keyword == "text") {
            r.Only({"name",    "font",    "size",     "color",     "back",         "fstyle",
                    "ultype",  "ulcolor", "subsup",   "vshift",    "charset",      "unicode",
                    "bidi",    "jump",    "hover",    "hoverback", "hovereffects", "protect",
                    "spacing", "hidden",  "standard", "next"});
            // A field that is missing takes the fallback given here; one that is present but out
            // of range fails the load instead of being clamped.
            TRVTextStyle s;
            s.StyleName = r.Text("name");
            s.FontName = r.Text("font");
            s.SizeDouble = r.Int("size", RVLimits::MinFontSize, RVLimits::MaxFontSize, 20);
            s.Color = r.Color("color", clWindowText);
            s.BackColor = r.Color("back", clNone);
            s.Style = std::uint8_t(r.Int("fstyle", 0, 15, 0));
            s.UnderlineType = TRVUnderlineType(r.Int("ultype", 0, int(TRVUnderlineType::ThickDashed), 0));
            s.UnderlineColor = r.Color("ulcolor", clNone);
            s.SubSuperScriptType = TRVSubSuperScriptType(r.Int("subsup", 0, 2, 0));
            s.VShift = r.Int("vshift", -RVLimits::MaxVShift, RVLimits::MaxVShift, 0);
            s.Charset = r.Int("charset", 0, 255, 1);
            s.Unicode = r.Bool("unicode", true);
            s.BiDiMode = TRVBiDiMode(r.Int("bidi", 0, 2, 0));
            s.Jump = r.Bool("jump", false);
            s.HoverColor = r.Color("hover", clNone);
            s.HoverBackColor = r.Color("hoverback", clNone);
            s.HoverEffects = std::uint8_t(r.Int("hovereffects", 0, 1, 0));
            s.Protection = std::uint16_t(r.Int("protect", 0, 255, 0));
            s.CharSpacing = r.Int("spacing", -RVLimits::MaxCharSpacing, RVLimits::MaxCharSpacing, 0);
            s.Hidden = r.Bool("hidden", false);
            s.Standard = r.Bool("standard", true);
            // The upper limit cannot be checked yet, as the style named may come further down.
            // LoadRVF compares the number with the styles read.
            s.NextStyleNo = r.Int("next", -1, std::numeric_limits<int>::max(), -1);
            sheet.AddTextStyle(s);
        } else if (r.keyword == "para") {
            r.Only({"name",     "align",   "li",      "ri",       "fi",     "sb",     "sa",
                    "ls",       "lstype",  "border",  "bwidth",   "bcolor", "bsides", "bleft",
                    "btop",     "bright",  "bbottom", "bg",       "bgleft", "bgtop",  "bgright",
                    "bgbottom", "options", "bidi",    "standard", "list",   "outline",
                    "listlevel", "liststart"});
            TRVParaStyle p;
            const int lim = RVLimits::MaxParaLength;
            p.StyleName = r.Text("name");
            p.Alignment = TRVAlignment(r.Int("align", 0, 3, 0));
            p.LeftIndent = r.Int("li", -lim, lim, 0);
            p.RightIndent = r.Int("ri", -lim, lim, 0);
            p.FirstIndent = r.Int("fi", -lim, lim, 0);
            p.SpaceBefore = r.Int("sb", -lim, lim, 0);
            p.SpaceAfter = r.Int("sa", -lim, lim, 0);
            p.LineSpacing = r.Int("ls", -lim, lim, 100);
            p.LineSpacingType = TRVLineSpacingType(r.Int("lstype", 0, 3, 0));
            p.Border.Style = TRVBorderStyle(r.Int("border", 0, 4, 0));
            p.Border.Width = r.Int("bwidth", 0, RVLimits::MaxLineWidth, 1);
            p.Border.Color = r.Color("bcolor", clWindowText);
            p.Border.VisibleBorders = std::uint8_t(r.Int("bsides", 0, 15, rvbAll));
            p.Border.BorderOffsets = {r.Int("bleft", -lim, lim, 0), r.Int("btop", -lim, lim, 0),
                                      r.Int("bright", -lim, lim, 0), r.Int("bbottom", -lim, lim, 0)};
            p.Background.Color = r.Color("bg", clNone);
            p.Background.BorderOffsets = {r.Int("bgleft", -lim, lim, 0), r.Int("bgtop", -lim, lim, 0),
                                          r.Int("bgright", -lim, lim, 0), r.Int("bgbottom", -lim, lim, 0)};
            p.Options = std::uint8_t(r.Int("options", 0, 15, 0));
            p.BiDiMode = TRVBiDiMode(r.Int("bidi", 0, 2, 0));
            p.Standard = r.Bool("standard", true);
            p.ListKind = TRVListKind(r.Int("list", 0, int(LastListKind), 0));
            p.ListLevel = r.Int("listlevel", 0, TRVParaProps::MaxListLevel, 0);
            p.ListStart = r.Int("liststart", 1, TRVParaProps::MaxListStart, 1);
            p.OutlineLevel = r.Int("outline", 0, TRVParaProps::MaxOutlineLevel, 0);
            sheet.AddParaStyle(p);
        } else if (r.keyword == "tab") {
            r.Only({"pos", "align", "leader"});
            // A tab belongs to the para record read last, as WriteStyles lays them out, so there
            // must have been one.
            if (sheet.ParaStyles().empty())
                r.Fail("tab without paragraph style");
            sheet.ParaStyles().back().Tabs.push_back(
                {r.Int("pos", -RVLimits::MaxParaLength, RVLimits::MaxParaLength, 0), TRVTabAlign(r.Int("align", 0, 2, 0)), r.Text("leader")});
        } else if (r.keyword == "doc") {
            // ReadPart expects to read the doc record itself, so it is handed back.
            FPushed = std::move(r);
            break;
        } else {
            r.Fail("unknown record");
        }
    }
    ReadPart(doc, 0, false);
    Record rest;
    // The line break after the last end gives no further record, but an empty line behind it does
    // and is refused.
    if (Next(rest))
        rest.Fail("data after the document");
}

// Style numbers through the maps, in table cells too.
void Renumber(TRVDocument& doc, const std::vector<int>& text, const std::vector<int>& para) {
    // The numbers were checked against the stored sheet on reading, so they index the maps
    // directly. This may run only once over a document: a second pass would take the sheet's
    // numbers for stored ones.
    for (int i = 0; i < doc.ItemCount(); ++i) {
        TRVItem& item = doc.GetItem(i);
        item.ParaNo = para[size_t(item.ParaNo)];
        if (auto* t = dynamic_cast<TRVTextItem*>(&item))
            t->TextStyleNo = text[size_t(t->TextStyleNo)];
        else if (auto* tab = dynamic_cast<TRVTabItem*>(&item))
            tab->TextStyleNo = text[size_t(tab->TextStyleNo)];
        else if (auto* table = dynamic_cast<TRVTableItem*>(&item))
            table->ForEachCell([&](int, int, TRVTableCell& cell) { Renumber(cell.Data(), text, para); });
        else if (TRVNoteItem* note = NoteOf(item)) {
            note->TextStyleNo = text[size_t(note->TextStyleNo)];
            // The items of a note's part carry stored numbers of their own, apart from the style
            // of the note itself.
            Renumber(note->Document(), text, para);
        }
    }
}

// Where each stored style goes in the sheet: a style equal to it in name
// and properties, else a new one, not standard.
template <class Style>
std::vector<int> MergeStyles(const std::vector<Style>& stored, TRVStyle& sheet,
                             int (TRVStyle::*find)(const Style&, bool) const, int (TRVStyle::*add)(const Style&)) {
    // Entry i is the sheet's number for stored style i. Where stored style 0 equals sheet style 2
    // and stored style 1 is added as number 5, the result is {2, 5}.
    std::vector<int> map;
    for (const Style& style : stored) {
        int found = (sheet.*find)(style, true);
        if (found < 0) {
            // A copy, so that the stored sheet stays as it was read: LoadRVF still needs its
            // NextStyleNo in stored numbers.
            Style added = style;
            added.Standard = false;
            found = (sheet.*add)(added);
        }
        map.push_back(found);
    }
    return map;
}

} // namespace

std::string SaveRVF(const TRVDocument& part) {
    return RvfWriter(part.Style()).Run(part, TRVItemRange::Whole(part));
}

// Only styles used inside the range are written, and the text of its first and last items is cut
// to the offsets.
std::string SaveRVF(const TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset) {
    return RvfWriter(part.Style()).Run(part, TRVItemRange::Between(part, startItem, startOffset, endItem, endOffset));
}

// Looks at the magic number alone, so it is also true for a version that LoadRVF refuses. The
// space is part of the test: a longer number that begins with the same digits does not match.
bool IsRVFData(std::string_view data) {
    const std::string magic = std::to_string(RVFMagic) + ' ';
    return data.substr(0, magic.size()) == magic;
}

// Reads into a document and a sheet of its own and touches part only once reading has succeeded,
// so a text that is refused leaves part and its sheet as they were. error may be null, and is set
// only on failure.
bool LoadRVF(TRVDocument& part, std::string_view data, QString* error) {
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    // The first line: magic, version, flags, and nothing else.
    const size_t eol = data.find_first_of("\r\n");
    const std::string_view first = data.substr(0, eol);
    const std::string expected = std::to_string(RVFMagic) + ' ' + std::to_string(RVFVersion) + " 0";
    if (!IsRVFData(data))
        return fail(QStringLiteral("Not a document of this program's format"));
    // The comparison is exact, so flags other than 0 or further text in the line are refused too,
    // with the whole line in the message.
    if (first != expected)
        return fail(QStringLiteral("Unsupported document format version: %1").arg(UTF8ToWide(first)));
    // Declared before doc, which is built on it: locals are destroyed in reverse order, so doc
    // goes first.
    TRVStyle stored;
    TRVDocument doc(stored);
    // These two kinds of exception become a refusal with a message; others pass through to the
    // caller.
    try {
        RvfReader(data).Run(stored, doc);
    } catch (const Damaged& e) {
        return fail(QStringLiteral("Damaged document: %1").arg(QString::fromUtf8(e.what())));
    } catch (const Exception& e) {
        return fail(QStringLiteral("Damaged document: %1").arg(e.Message()));
    }
    TRVStyle& sheet = part.Style();
    // Taken before the merge: a number from here up marks a style that this load added, one below
    // it a style the sheet already had.
    const int textStylesBefore = sheet.TextStyleCount();
    const std::vector<int> text =
        MergeStyles(std::as_const(stored).TextStyles(), sheet, &TRVStyle::FindTextStyle, &TRVStyle::AddTextStyle);
    const std::vector<int> para =
        MergeStyles(std::as_const(stored).ParaStyles(), sheet, &TRVStyle::FindParaStyle, &TRVStyle::AddParaStyle);
    // The style a link goes back to, in the sheet's numbers; one the
    // document does not hold is none.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < textStylesBefore)
            continue; // a style the sheet had keeps its own
        const int next = std::as_const(stored).TextStyle(int(i)).NextStyleNo;
        // The stored number can be -1 or beyond the styles read. Where both styles became the same
        // sheet style, the link would go back to itself, so that counts as none as well.
        const bool known = next >= 0 && size_t(next) < text.size() && text[size_t(next)] != text[i];
        // Until now a style just added still had the stored document's number here. With text =
        // {2, 5} and stored style 1 going back to 0, sheet style 5 gets 2.
        sheet.TextStyle(text[i]).NextStyleNo = known ? text[size_t(next)] : -1;
    }
    // Numbers first, then the sheet, then the move: stored ends with this function, so the items
    // have to be on the target's sheet before part takes them.
    Renumber(doc, text, para);
    doc.AssignStyle(sheet);
    doc.MoveItemsTo(part);
    // The trailing checkpoint is no item of the document, so it is carried over by itself.
    if (auto* cp = doc.TrailingCheckpoint())
        part.AddNamedCheckpoint(cp->Name, cp->Tag, cp->RaiseEvent);
    return true;
}
