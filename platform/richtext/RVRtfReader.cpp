#include "platform/richtext/RVRtfReader.h"

#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

std::atomic<int> GDefaultFontSize{24};

// Limits that keep damaged or hostile data from exhausting the stack or
// the memory: deeper groups share the state of the deepest one, deeper
// tables go into the deepest one, and the table grids of one read together
// hold at most MaxTableCells places and RtfTablePlacesPerByte places per byte
// of the data (extra columns are folded into the last cell; a table keeps
// one column at least).
// Paragraph formatting is copied into every group, so a paragraph keeps at
// most MaxTabs tab stops; a row definition holds at most MaxRowCells cells,
// and a row keeps the definitions of its own cells only.
constexpr int MaxGroupDepth = 2000;
constexpr int MaxRtfTableDepth = 32;
constexpr long long MaxTableCells = 1 << 20;
constexpr long long RtfTablePlacesPerByte = 8;
constexpr size_t MaxTabs = 64;
constexpr size_t MaxRowCells = 4096;
constexpr int MaxLength = 100000;   // twips, about 70 inches
// Lengths within MaxLength are values a document may hold; widths of
// lines (borders, padding) are clamped to their own smaller limit.
static_assert(MaxLength / 15 <= RVLimits::MaxTableLength && MaxLength / 15 <= RVLimits::MaxCharSpacing);
constexpr int MaxFontSize = 3276;   // half-points
constexpr int MaxPictureSize = 20000; // pixels a side of a picture, its proportions kept
// Stands around the number of a note mark while the part is read.
constexpr QChar NoteMarkSign(0xFFFE);

enum class Dest : std::uint8_t {
    Text,
    FontTable,
    ColorTable,
    FieldInst,
    Field,
    Pict,
    PictGroup, // a group inside a picture, skipped unless it holds the picture's own bytes
    PictKept,  // {\*\ovpictdata ...}: the picture's own bytes where RTF has no form for them
    PictTag,   // {\*\ovpicttag ...}: the picture's tag
    BookmarkStart,
    BookmarkTag, // {\*\ovbkmktag ...} after a bookmark's start: its checkpoint's tag
    ParaNumbering,     // a \pn group: the old form of a list paragraph
    ListTable,         // \listtable: the lists of the newer form
    ListOverrideTable, // \listoverridetable: the \ls numbers of those lists
};

struct CharProps {
    int font = -1; // -1: the document's default font
    int sizeHalf = 0;
    int color = -1; // colour table indexes; -1 automatic
    int back = -1;
    int ulColor = -1;
    std::uint8_t style = 0;
    TRVUnderlineType ulType = TRVUnderlineType::Normal;
    TRVSubSuperScriptType subSuper = TRVSubSuperScriptType::Normal;
    TRVBiDiMode bidi = TRVBiDiMode::Unspecified;
    bool hidden = false;
    int spacing = 0; // twips
    bool operator==(const CharProps&) const = default;
};

struct ParaProps {
    TRVAlignment align = TRVAlignment::Left;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0; // twips
    int sl = 0;
    bool slMult = false;
    TRVBorderStyle borderStyle = TRVBorderStyle::None;
    int borderWidth = 0; // twips
    int borderColor = -1;
    int borderSpace = 0; // twips
    std::uint8_t borderSides = 0;
    int shading = -1;
    std::vector<TRVTab> tabs;
    TRVBiDiMode bidi = TRVBiDiMode::Unspecified;
    bool inTable = false;
    int itap = 0;
    TRVTabAlign nextTabAlign = TRVTabAlign::Left;
    QString nextTabLeader;
    TRVListKind pnKind = TRVListKind::None; // from a \pn group
    int pnStart = 1, pnLevel = -1;          // its \pnstart and \pnlvlN (-1 none)
    int ls = 0, ilvl = 0;                   // \ls and \ilvl
    std::uint8_t keep = 0;                  // rvpaoKeep... bits
    int outline = 0;                        // 1..9 from \outlinelevel, 0 none
    bool operator==(const ParaProps&) const = default;
};

// What the border words (\brdrs, \brdrw, ...) apply to.
enum class BorderTarget : std::uint8_t { None, Para, Row, Cell };

struct Group {
    CharProps chr;
    ParaProps para;
    Dest dest = Dest::Text;
    int uc = 1;
    int link = -1; // index of the field whose result this is, or -1
    bool inNestTableProps = false;
    // The group opened the \pn or the \pntext (\listtext) destination;
    // groups inside it are only inListText.
    bool opensParaNumbering = false;
    bool opensListText = false;
    bool inListText = false;
};

// What a \pn group says: \pnlvlblt a bullet, \pnlvlbody, \pnlvlN or a
// number kind a number, \pnlvlcont no marker.
struct ParaNumbering {
    bool bullet = false, numbered = false, noMarker = false;
    TRVListKind numberKind = TRVListKind::Decimal; // \pnlcltr, \pnucrm, ...
    int start = 1;  // \pnstart
    int level = -1; // \pnlvlN less one, -1 without
    TRVListKind Kind() const {
        return noMarker ? TRVListKind::None
               : bullet ? TRVListKind::Bullet
               : numbered ? numberKind
                          : TRVListKind::None;
    }
};

// A list of the newer form: its number formats (\levelnfc) and first
// numbers (\levelstartat) per level.
struct ListDef {
    int id = 0;
    std::vector<int> levels;
    std::vector<int> starts;
};

// An entry of \listoverridetable: the \ls number of a list.
struct ListOverride {
    int listId = 0, ls = 0;
};

struct Font {
    QString name;
    int charset = -1;
    std::string nameBytes;
};

struct Field {
    int depth = 0; // group depth of the \field group
    QString inst;
    bool parsed = false;
    bool isLink = false;
    QString target, extras;
};

struct CellDef {
    int cellx = 0;
    bool hasCellx = false;
    bool merge = false, vMerge = false; // \clmrg, \clvmrg: part of the cell before / above
    int color = -1;
    TRVCellVAlign vAlign = TRVCellVAlign::Default;
    int width = 0, widthUnit = 0; // \clwWidth and \clftsWidth
    bool hasBorder = false;
    int borderWidth = 0;
    std::uint8_t borderSides = 0;    // sides with a border (rvb... bits)
    std::uint8_t borderSide = 0;     // the side \clbrdrX began, until the next
    int borderColor = -1;            // \brdrcf
    int rotation = 0;                // \cltxbtlr 90, \cltxtbrl 270
};

// What a row definition says of the row as a whole.
struct RowFormat {
    int left = 0;
    int gap = -1;
    int padding = -1;
    int height = 0;
    int width = 0, widthUnit = 0;
    int borderWidth = -1;
};

struct RowDefs : RowFormat {
    std::vector<CellDef> cells;
    CellDef next; // the cell being defined, until its \cellx
};

struct Row {
    std::vector<std::unique_ptr<TRVDocument>> cells;
    RowDefs defs;
};

struct TableContext {
    std::optional<TRVCheckpoint> checkpoint; // of the table item
    std::vector<Row> rows;
    std::vector<std::unique_ptr<TRVDocument>> rowCells; // cells of the row being read
    std::unique_ptr<TRVDocument> cell;                  // the cell being read
};

int Clamp(long long v, int lo, int hi) { return int(std::clamp<long long>(v, lo, hi)); }

template <class T>
void Mix(size_t& h, const T& value) {
    h ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

int TwipsToPixels(int twips) { return int(twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15)); }

// A border width or cell padding as the document may hold it.
int LinePixels(int twips, int least) { return std::clamp(TwipsToPixels(twips), least, RVLimits::MaxLineWidth); }

// A link target as written in the field: '+' is a blank, then %hh
// sequences are bytes of UTF-8 text.
QString DecodeLinkTarget(const QString& target) {
    std::string bytes = WideToUTF8(target);
    std::replace(bytes.begin(), bytes.end(), '+', ' ');
    return UTF8ToWide(GlobalUtils::URLDecode(bytes));
}

// A HYPERLINK field instruction: the target is its first argument (quoted
// or bare), a \l argument adds "#" and the anchor, extras are the words
// after the target.
bool ParseHyperlink(const QString& inst, QString& target, QString& extras) {
    const QStringView text = QStringView(inst).trimmed();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && text[i].isSpace())
            ++i;
    };
    auto readArg = [&]() -> QString {
        skipBlanks();
        if (i < text.size() && text[i] == QLatin1Char('"')) {
            const qsizetype end = text.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            const QString arg = text.mid(i + 1, stop - i - 1).toString();
            i = end < 0 ? text.size() : end + 1;
            return arg;
        }
        const qsizetype start = i;
        while (i < text.size() && !text[i].isSpace())
            ++i;
        return text.mid(start, i - start).toString();
    };
    if (readArg().compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return false;
    QString anchor;
    bool haveTarget = false;
    for (;;) {
        skipBlanks();
        if (i >= text.size())
            break;
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar sw = text[i + 1];
            i += 2;
            if (sw == QLatin1Char('l'))
                anchor = readArg();
            else if (sw == QLatin1Char('o') || sw == QLatin1Char('t') || sw == QLatin1Char('m'))
                (void)readArg();
            continue;
        }
        const QString arg = readArg();
        if (!haveTarget) {
            target = arg;
            haveTarget = true;
            extras = text.mid(i).trimmed().toString();
        }
    }
    if (!anchor.isEmpty())
        target += QLatin1Char('#') + anchor;
    target = DecodeLinkTarget(target);
    return true;
}

class Reader {
public:
    Reader(TRVDocument& part, const TRVReadHyperlinkEvent& onHyperlink, std::optional<TRVSeqType> endnotes)
        : FPart(part), FSheet(part.Style()), FOnHyperlink(onHyperlink), FEndnoteOverride(endnotes) {}

    bool Run(std::string_view rtf);

private:
    // Tokens
    void OpenGroup();
    void CloseGroup();
    void ControlWord(std::string_view word, bool hasParam, int param);
    void ControlSymbol(char c);
    void TextByte(char c);
    size_t PictHex(std::string_view rtf, size_t pos, QByteArray& into, int& nibble);
    bool Destination(std::string_view word, bool starred);
    void SkipUnicodeFallback();

    // Text
    int CodePageOfFont(int font) const;
    void AddByte(char c);
    void FlushBytes();
    void AppendWide(const QString& text);
    void FlushRun();
    void AddParaItem(std::unique_ptr<TRVItem> item);
    void NoteParaProps();
    void LineBreak();
    void EndParagraph(int minLevel = 0);
    int TextStyleFor(const CharProps& chr, bool jump);
    int ParaStyleFor(const ParaProps& para);
    TRVListKind ListKindOf(const ParaProps& para) const;
    int ListStartOf(const ParaProps& para) const;
    TColor ColorAt(int index, TColor automatic) const;

    // Tables
    int LevelOf(const ParaProps& para) const;
    TRVDocument& ContainerAt(int level);
    void CloseTablesAbove(int level);
    void EndCell(int level);
    void EndRow(int level);
    void FinishTable(TableContext& table, TRVDocument& into, int level);
    RowDefs& DefsFor();
    CellDef& CellDefTarget();
    Row MakeRow(std::vector<std::unique_ptr<TRVDocument>> cells, int level) const;

    // Notes
    void StartNote();
    void EndNote();
    void NoteMark();
    void AppendNotes();

    // Destinations
    void EndFontEntry();
    void EndColorEntry();
    void EndPicture();
    void EndBookmark();
    Field* CurrentLink();

    Group& G() { return FStack.back(); }

    TRVDocument& FPart;
    TRVStyle& FSheet;
    const TRVReadHyperlinkEvent& FOnHyperlink;

    std::vector<Group> FStack;
    int FOverflowDepth = 0;
    int FSkipDepth = 0; // groups opened inside a skipped destination
    int FUcSkip = 0;    // fallback characters still to skip after \u
    bool FEnded = false;
    bool FStarPending = false; // \* seen: the next word is an optional destination

    std::map<int, Font> FFonts;
    mutable int FCachedFont = INT32_MIN; // the last font asked for its code page
    mutable int FCachedCodePage = 0;
    int FDefaultFont = 0;
    int FFontEntry = -1;
    int FAnsiCodePage = 1252;
    std::vector<TColor> FColors; // clNone for an automatic entry
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;

    std::vector<Field> FFields;

    ParaNumbering FParaNumbering; // of the \pn group being read
    std::vector<ListDef> FListDefs;
    std::unordered_map<int, size_t> FListById; // \listid -> FListDefs index
    ListOverride FListOverride;                // the entry being read
    std::unordered_map<int, int> FListIdOfLs;
    // The items of the paragraph's \pntext or \listtext group, [from, to):
    // the marker another program wrote, dropped when the paragraph's list
    // is known (the list draws its own), kept as text when it is not.
    int FListTextFrom = -1, FListTextTo = -1;

    std::string FBytes;
    int FBytesCodePage = 0;
    QString FRun;
    CharProps FRunProps;
    int FRunLink = -1;
    bool FRunOpen = false;

    std::vector<std::unique_ptr<TRVItem>> FParaItems;
    // The paragraph formatting in effect at the paragraph's last content:
    // formatting set inside a group that closes before \par still holds.
    std::optional<ParaProps> FParaContentProps;
    bool FLineBreak = false;
    std::optional<TRVCheckpoint> FCheckpoint;
    QString FBookmark;
    // The tag read for the last bookmark or picture, and where that
    // bookmark's checkpoint went (the next item's, or the table's).
    QString FTagText;
    std::optional<TRVCheckpoint>* FLastBookmark = nullptr;

    std::vector<TableContext> FTables;
    long long FPlacesLeft = 0; // grid places the tables still to come may take
    std::vector<RowDefs> FRowDefs = std::vector<RowDefs>(MaxRtfTableDepth + 1);
    BorderTarget FBorderTarget = BorderTarget::None;
    // A bookmark between \trowd and the first content of a table is the
    // table's own checkpoint.
    bool FTrowdPending = false;
    std::optional<TRVCheckpoint> FTableCheckpoint;

    QByteArray FPictData;
    QString FPictFormat;
    int FPicW = 0, FPicH = 0, FPicWGoal = 0, FPicHGoal = 0, FPicScaleX = 100, FPicScaleY = 100;
    int FPictNibble = -1;
    // The picture's own bytes beside the PNG written for them (a stored
    // GIF, BMP or ICO), their format and their own size (0: not given).
    QByteArray FKeptData;
    std::string FPictTag; // the picture's tag, where one was written
    QString FKeptFormat;
    int FKeptW = 0, FKeptH = 0;
    int FKeptNibble = -1;

    // Styles already found for the formatting read, by a hash of it.
    std::unordered_multimap<size_t, std::pair<CharProps, int>> FTextStyleCache; // (formatting, style)
    std::unordered_multimap<size_t, std::pair<ParaProps, int>> FParaStyleCache;

    // Notes read so far, in the order they open, and the note being read
    // with what the text around it had of its paragraph (the note item
    // itself among its items).
    struct OpenNote {
        size_t depth = 0; // stack size with the note's group open
        TRVNoteItem* item = nullptr;
        bool markDropped = false; // its own text began with its mark
        std::vector<std::unique_ptr<TRVItem>> paraItems;
        std::optional<ParaProps> paraContentProps;
        bool lineBreak = false;
        int listTextFrom = -1, listTextTo = -1;
    };
    std::vector<TRVNoteItem*> FNotes;
    std::optional<OpenNote> FNote;
    // The note each mark (\chftn) of the text stands for, by the mark's
    // number (the index of the next note to open). A mark is a placeholder
    // (NoteMarkSign, its number, NoteMarkSign) that the note right after it
    // takes the place of; one without its note becomes the note's number
    // once the read ends.
    std::vector<size_t> FNoteMarks;
    int FFirstItem = 0; // the part's first item of this read
    std::optional<TRVSeqType> FEndnoteOverride;
    TRVSeqType FFootnoteNumbering = TRVSeqType::Decimal;
    TRVSeqType FEndnoteNumbering = TRVSeqType::LowerRoman;
};

bool Reader::Run(std::string_view rtf) {
    size_t pos = 0;
    while (pos < rtf.size() && (rtf[pos] == ' ' || rtf[pos] == '\r' || rtf[pos] == '\n' || rtf[pos] == '\t'))
        ++pos;
    if (rtf.substr(pos, 5) != "{\\rtf")
        return false;
    FStack.reserve(64);
    const size_t n = rtf.size();
    FPlacesLeft = std::min<long long>(MaxTableCells, RtfTablePlacesPerByte * (long long)n + 4096);
    FFirstItem = FPart.ItemCount();
    bool rootOpened = false;
    while (pos < n && !FEnded) {
        const char c = rtf[pos];
        if (c == '{') {
            ++pos;
            FUcSkip = 0;
            if (!rootOpened) {
                rootOpened = true;
                FStack.push_back(Group());
                continue;
            }
            OpenGroup();
        } else if (c == '}') {
            ++pos;
            FUcSkip = 0;
            CloseGroup();
        } else if (c == '\\') {
            ++pos;
            if (pos >= n)
                break;
            const char d = rtf[pos];
            if (std::isalpha(static_cast<unsigned char>(d))) {
                const size_t start = pos;
                while (pos < n && pos - start < 32 && std::isalpha(static_cast<unsigned char>(rtf[pos])))
                    ++pos;
                const std::string_view word = rtf.substr(start, pos - start);
                while (pos < n && std::isalpha(static_cast<unsigned char>(rtf[pos])))
                    ++pos; // an absurdly long word is cut; its tail is not text
                bool hasParam = false;
                bool negative = false;
                long long value = 0;
                if (pos < n && rtf[pos] == '-' && pos + 1 < n && std::isdigit(static_cast<unsigned char>(rtf[pos + 1]))) {
                    negative = true;
                    ++pos;
                }
                while (pos < n && std::isdigit(static_cast<unsigned char>(rtf[pos]))) {
                    hasParam = true;
                    if (value < 10000000000LL)
                        value = value * 10 + (rtf[pos] - '0');
                    ++pos;
                }
                if (pos < n && rtf[pos] == ' ')
                    ++pos;
                const int param = Clamp(negative ? -value : value, INT32_MIN + 1, INT32_MAX);
                if (word == "bin") {
                    // Binary data: taken as picture bytes, skipped elsewhere.
                    const size_t len = size_t(std::min<long long>(std::max(0, param), (long long)(n - pos)));
                    if (!FStack.empty() && G().dest == Dest::Pict && FSkipDepth == 0)
                        FPictData.append(rtf.data() + pos, qsizetype(len));
                    pos += len;
                    continue;
                }
                if (FSkipDepth > 0)
                    continue;
                if (FUcSkip > 0) {
                    --FUcSkip;
                    continue;
                }
                ControlWord(word, hasParam, param);
            } else if (d == '\'') {
                ++pos;
                const int hi = pos + 2 <= n ? HexDigitValue(uint8_t(rtf[pos])) : -1;
                const int lo = pos + 2 <= n ? HexDigitValue(uint8_t(rtf[pos + 1])) : -1;
                if (hi >= 0 && lo >= 0) {
                    const char byte = char(hi * 16 + lo);
                    pos += 2;
                    if (FUcSkip > 0) {
                        --FUcSkip;
                        continue;
                    }
                    if (FSkipDepth == 0 && !FStack.empty())
                        AddByte(byte);
                }
            } else {
                ++pos;
                if (FSkipDepth > 0)
                    continue;
                if (FUcSkip > 0) {
                    --FUcSkip;
                    continue;
                }
                ControlSymbol(d);
            }
        } else {
            if (FSkipDepth == 0 && FUcSkip == 0 && !FStack.empty() && G().dest == Dest::Pict) {
                pos = PictHex(rtf, pos, FPictData, FPictNibble);
                continue;
            }
            if (FSkipDepth == 0 && FUcSkip == 0 && !FStack.empty() && G().dest == Dest::PictKept) {
                pos = PictHex(rtf, pos, FKeptData, FKeptNibble);
                continue;
            }
            ++pos;
            if (c == '\r' || c == '\n' || FSkipDepth > 0)
                continue;
            if (FUcSkip > 0) {
                --FUcSkip;
                continue;
            }
            TextByte(c);
        }
    }
    const bool complete = FEnded;
    // Whatever was read stays: close the open groups and the tables.
    while (FStack.size() > 1 || FOverflowDepth > 0 || FSkipDepth > 0)
        CloseGroup();
    if (!FStack.empty()) {
        FlushBytes();
        FlushRun();
        if (FNote)
            EndNote();
        if (!FParaItems.empty() || FLineBreak)
            EndParagraph();
        CloseTablesAbove(0);
        AppendNotes();
        if (FCheckpoint)
            FPart.AddNamedCheckpoint(FCheckpoint->Name, FCheckpoint->Tag, FCheckpoint->RaiseEvent);
    }
    return complete;
}

void Reader::OpenGroup() {
    if (FSkipDepth > 0) {
        ++FSkipDepth;
        return;
    }
    if (int(FStack.size()) >= MaxGroupDepth) {
        ++FOverflowDepth;
        return;
    }
    FlushBytes();
    // A group inside a bookmark holds nothing we read, nor does one inside a
    // picture but the picture's own bytes (Destination takes or skips it).
    if (G().dest == Dest::PictGroup || G().dest == Dest::PictKept || G().dest == Dest::PictTag ||
        G().dest == Dest::BookmarkStart || G().dest == Dest::BookmarkTag) {
        FSkipDepth = 1;
        return;
    }
    FStack.push_back(G());
    if (G().dest == Dest::Pict)
        G().dest = Dest::PictGroup;
    G().opensParaNumbering = false;
    G().opensListText = false;
}

void Reader::CloseGroup() {
    if (FSkipDepth > 0) {
        --FSkipDepth;
        return;
    }
    if (FOverflowDepth > 0) {
        --FOverflowDepth;
        return;
    }
    if (FStack.empty())
        return;
    FlushBytes();
    const Dest dest = G().dest;
    if (dest == Dest::FontTable)
        EndFontEntry();
    else if (dest == Dest::ColorTable && FColorSet)
        EndColorEntry();
    else if (dest == Dest::Pict)
        EndPicture();
    else if (dest == Dest::BookmarkStart)
        EndBookmark();
    else if (dest == Dest::BookmarkTag && FLastBookmark && *FLastBookmark)
        (*FLastBookmark)->Tag = WideToUTF8(FTagText);
    else if (dest == Dest::PictTag)
        FPictTag = WideToUTF8(FTagText);
    if (FStack.size() == 1) {
        FEnded = true; // the root group is complete
        return;
    }
    const bool endsParaNumbering = G().opensParaNumbering;
    if (G().opensListText) {
        FlushRun();
        FListTextTo = int(FParaItems.size());
    }
    FStack.pop_back();
    if (FNote && FStack.size() < FNote->depth)
        EndNote();
    if (endsParaNumbering) {
        G().para.pnKind = FParaNumbering.Kind();
        G().para.pnStart = FParaNumbering.start;
        G().para.pnLevel = FParaNumbering.level;
    }
    // A field ends with its group; its link text is complete then.
    if (!FFields.empty() && FFields.back().depth > int(FStack.size())) {
        FlushRun();
        while (!FFields.empty() && FFields.back().depth > int(FStack.size()))
            FFields.pop_back();
    }
}

bool Reader::Destination(std::string_view word, bool starred) {
    Group& g = G();
    auto skip = [&] {
        // Only a destination that opens a group of its own can be skipped.
        if (FStack.size() > 1 && FOverflowDepth == 0) {
            FStack.pop_back();
            FSkipDepth = 1;
        }
        return true;
    };
    if (g.dest == Dest::PictGroup) {
        if (!starred || (word != "ovpictdata" && word != "ovpicttag"))
            return skip();
        g.dest = word == "ovpictdata" ? Dest::PictKept : Dest::PictTag;
        FTagText.clear();
        return true;
    }
    if (word == "ovbkmktag" && starred && g.dest == Dest::Text) {
        g.dest = Dest::BookmarkTag;
        FTagText.clear();
        return true;
    }
    if (word == "fonttbl") {
        g.dest = Dest::FontTable;
        FFontEntry = -1;
        return true;
    }
    if (word == "colortbl") {
        g.dest = Dest::ColorTable;
        FColors.clear();
        FColorSet = false;
        FRed = FGreen = FBlue = 0;
        return true;
    }
    if (word == "field") {
        Field f;
        f.depth = int(FStack.size());
        FFields.push_back(f);
        g.dest = Dest::Field;
        return true;
    }
    if (word == "fldinst") {
        if (FFields.empty())
            return skip();
        g.dest = Dest::FieldInst;
        return true;
    }
    if (word == "fldrslt") {
        if (FFields.empty())
            return skip();
        Field& f = FFields.back();
        if (!f.parsed) {
            f.isLink = ParseHyperlink(f.inst, f.target, f.extras);
            f.parsed = true;
        }
        g.dest = Dest::Text;
        if (f.isLink && !f.target.isEmpty())
            g.link = int(FFields.size()) - 1;
        return true;
    }
    if (word == "pict") {
        FlushRun();
        g.dest = Dest::Pict;
        FPictData.clear();
        FPictFormat.clear();
        FPicW = FPicH = FPicWGoal = FPicHGoal = 0;
        FPicScaleX = FPicScaleY = 100;
        FPictNibble = -1;
        FKeptData.clear();
        FKeptFormat.clear();
        FKeptW = FKeptH = 0;
        FKeptNibble = -1;
        FPictTag.clear();
        return true;
    }
    if (word == "bkmkstart" && starred) {
        g.dest = Dest::BookmarkStart;
        FBookmark.clear();
        return true;
    }
    if (word == "shppict")
        return true; // read as ordinary content
    if (word == "pntext" || word == "listtext") {
        if (FStack.size() > 1 && FOverflowDepth == 0 && g.dest == Dest::Text) {
            FlushRun();
            g.opensListText = g.inListText = true;
            FListTextFrom = FListTextTo = int(FParaItems.size());
        }
        return true;
    }
    if (word == "pn" && FStack.size() > 1 && FOverflowDepth == 0) {
        g.dest = Dest::ParaNumbering;
        g.opensParaNumbering = true;
        FParaNumbering = ParaNumbering();
        return true;
    }
    if (word == "listtable" || word == "listoverridetable") {
        g.dest = word == "listtable" ? Dest::ListTable : Dest::ListOverrideTable;
        return true;
    }
    if (word == "nesttableprops") {
        g.inNestTableProps = true;
        return true;
    }
    if (word == "footnote") {
        // A note inside a note, or one that opens no group, is left out.
        if (FNote || FStack.size() <= 1 || FOverflowDepth > 0 || g.dest != Dest::Text || g.link >= 0)
            return skip();
        StartNote();
        return true;
    }
    static constexpr std::string_view skipped[] = {
        "stylesheet",   "info",      "header",   "headerl",   "headerr",      "headerf",
        "footer",       "footerl",   "footerr",  "footerf",   "annotation",   "object",
        "nonshppict",   "pnseclvl",  "revtbl",   "rsidtbl",   "xe",           "tc",
        "txe",          "shp",       "shpgrp",   "do",        "nonesttables", "atnid",
        "atnauthor",    "private",   "pgdsctbl", "filetbl",   "themedata",    "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl", "generator", "userprops",    "docvar",
        "template",     "fchars",    "lchars",   "bkmkend",   "objdata",      "result"};
    for (std::string_view s : skipped)
        if (word == s)
            return skip();
    if (starred)
        return skip();
    return false;
}

Field* Reader::CurrentLink() {
    const int link = G().link;
    return link >= 0 && link < int(FFields.size()) ? &FFields[size_t(link)] : nullptr;
}

int Reader::CodePageOfFont(int font) const {
    if (font == FCachedFont)
        return FCachedCodePage;
    FCachedFont = font;
    int& codePage = FCachedCodePage;
    codePage = 0;
    const auto it = FFonts.find(font < 0 ? FDefaultFont : font);
    if (it != FFonts.end() && it->second.charset >= 0)
        codePage = GlobalUtils::CharsetToCodePage(it->second.charset);
    if (codePage == 0 || !GlobalUtils::IsCodePageAvailable(codePage))
        codePage = FAnsiCodePage;
    if (!GlobalUtils::IsCodePageAvailable(codePage))
        codePage = 1252;
    return codePage;
}

void Reader::AddByte(char c) {
    const Dest dest = G().dest;
    if (dest == Dest::Pict || dest == Dest::ColorTable || dest == Dest::Field)
        return;
    if (dest == Dest::FontTable) {
        if (FFontEntry >= 0)
            FFonts[FFontEntry].nameBytes += c;
        return;
    }
    const int codePage = CodePageOfFont(dest == Dest::Text ? G().chr.font : -1);
    if (!FBytes.empty() && codePage != FBytesCodePage)
        FlushBytes();
    FBytesCodePage = codePage;
    FBytes += c;
}

void Reader::FlushBytes() {
    if (FBytes.empty())
        return;
    QString text;
    if (GlobalUtils::IsASCII(FBytes))
        text = QString::fromLatin1(FBytes.data(), qsizetype(FBytes.size()));
    else
        text = GlobalUtils::CodePageToWide(FBytes, FBytesCodePage);
    FBytes.clear();
    AppendWide(text);
}

void Reader::AppendWide(const QString& text) {
    if (text.isEmpty() || FStack.empty())
        return;
    Group& g = G();
    switch (g.dest) {
    case Dest::Text:
        break;
    case Dest::FieldInst:
        if (!FFields.empty())
            FFields.back().inst += text;
        return;
    case Dest::BookmarkStart:
        FBookmark += text;
        return;
    case Dest::BookmarkTag:
    case Dest::PictTag:
        FTagText += text;
        return;
    case Dest::FontTable:
        if (FFontEntry >= 0) {
            Font& font = FFonts[FFontEntry];
            font.name += GlobalUtils::CodePageToWide(font.nameBytes, CodePageOfFont(FFontEntry)) + text;
            font.nameBytes.clear();
        }
        return;
    default:
        return;
    }
    FLastBookmark = nullptr; // a tag after text is no bookmark's
    if (FRunOpen && (FRunProps != g.chr || FRunLink != g.link))
        FlushRun();
    NoteParaProps();
    FRun += text;
    // The sign of note marks is a non-character: in the data it is read as
    // the replacement character, so only the reader's own marks carry it.
    if (text.contains(NoteMarkSign))
        FRun.replace(NoteMarkSign, QChar(QChar::ReplacementCharacter));
    FRunProps = g.chr;
    FRunLink = g.link;
    FRunOpen = true;
}

void Reader::NoteParaProps() {
    // A marker of another program's is no content of the paragraph.
    if (G().inListText)
        return;
    if (!FParaContentProps || !(*FParaContentProps == G().para))
        FParaContentProps = G().para;
}

void Reader::AddParaItem(std::unique_ptr<TRVItem> item) {
    FLastBookmark = nullptr;
    if (FCheckpoint && !item->Checkpoint) {
        item->Checkpoint = std::move(FCheckpoint);
        FCheckpoint.reset();
    }
    item->Start = FLineBreak && !FParaItems.empty() ? TRVItemStart::NewLine : TRVItemStart::Continue;
    FLineBreak = false;
    FTrowdPending = false;
    FParaItems.push_back(std::move(item));
}

void Reader::FlushRun() {
    if (!FRunOpen)
        return;
    FRunOpen = false;
    const Field* link = FRunLink >= 0 && FRunLink < int(FFields.size()) ? &FFields[size_t(FRunLink)] : nullptr;
    int styleNo = TextStyleFor(FRunProps, link != nullptr);
    auto item = std::make_unique<TRVTextItem>(FRun, styleNo);
    FRun.clear();
    if (link) {
        std::string tag = WideToUTF8(link->target);
        QString name;
        if (FOnHyperlink) {
            FOnHyperlink(link->target, link->extras, TRVLinkFormat::RTF, styleNo, tag, name);
            if (styleNo < 0 || styleNo >= FSheet.TextStyleCount())
                styleNo = item->TextStyleNo;
        }
        item->TextStyleNo = styleNo;
        item->Tag = std::move(tag);
        item->ItemName = name;
    }
    AddParaItem(std::move(item));
}

void Reader::LineBreak() {
    FlushBytes();
    FlushRun();
    if (FParaItems.empty() || FLineBreak)
        AddParaItem(std::make_unique<TRVTextItem>(QString(), TextStyleFor(G().chr, false)));
    FLineBreak = true;
}

void Reader::EndParagraph(int minLevel) {
    FlushBytes();
    FlushRun();
    const ParaProps& props = FParaContentProps ? *FParaContentProps : G().para;
    if (FListTextFrom >= 0 && FListTextTo <= int(FParaItems.size()) && ListKindOf(props) != TRVListKind::None) {
        const auto from = FParaItems.begin() + FListTextFrom, to = FParaItems.begin() + FListTextTo;
        // A bookmark at the marker marks the paragraph.
        for (auto it = from; it != to && !FCheckpoint; ++it)
            if ((*it)->Checkpoint)
                FCheckpoint = std::move((*it)->Checkpoint);
        FParaItems.erase(from, to);
        if (FCheckpoint && FListTextFrom < int(FParaItems.size()) && !FParaItems[size_t(FListTextFrom)]->Checkpoint) {
            FParaItems[size_t(FListTextFrom)]->Checkpoint = std::move(FCheckpoint);
            FCheckpoint.reset();
        }
    }
    FListTextFrom = FListTextTo = -1;
    if (FParaItems.empty() || FLineBreak) {
        // An empty paragraph or line keeps an empty text item; a pending
        // checkpoint waits for the next paragraph unless the item is the
        // only place it can go.
        auto empty = std::make_unique<TRVTextItem>(QString(), TextStyleFor(G().chr, false));
        std::optional<TRVCheckpoint> keep;
        if (!FParaItems.empty() && FCheckpoint) {
            keep = std::move(FCheckpoint);
            FCheckpoint.reset();
        }
        AddParaItem(std::move(empty));
        if (keep)
            FCheckpoint = std::move(keep);
    }
    const int paraNo = ParaStyleFor(FParaContentProps ? *FParaContentProps : G().para);
    FParaContentProps.reset();
    const int level = std::max(LevelOf(G().para), minLevel);
    TRVDocument& into = ContainerAt(level);
    bool first = true;
    for (auto& item : FParaItems) {
        item->ParaNo = paraNo;
        if (first)
            item->Start = TRVItemStart::ParaStart;
        first = false;
        const QString name = item->ItemName;
        into.AddItem(name, std::move(item));
    }
    FParaItems.clear();
    FLineBreak = false;
}

TColor Reader::ColorAt(int index, TColor automatic) const {
    if (index < 0 || index >= int(FColors.size()) || FColors[size_t(index)] == clNone)
        return automatic;
    return FColors[size_t(index)];
}

int Reader::TextStyleFor(const CharProps& chr, bool jump) {
    size_t h = jump;
    Mix(h, chr.font), Mix(h, chr.sizeHalf), Mix(h, chr.color), Mix(h, chr.back), Mix(h, chr.style);
    Mix(h, chr.spacing), Mix(h, chr.subSuper), Mix(h, chr.bidi);
    for (auto [it, end] = FTextStyleCache.equal_range(h); it != end; ++it)
        if (it->second.first == chr && std::as_const(FSheet).TextStyle(it->second.second).Jump == jump)
            return it->second.second;
    TRVTextStyle style;
    const auto font = FFonts.find(chr.font < 0 ? FDefaultFont : chr.font);
    if (font != FFonts.end() && !font->second.name.isEmpty()) {
        style.FontName = font->second.name;
        style.Charset = font->second.charset >= 0 ? font->second.charset : 1;
    } else {
        style.FontName = std::as_const(FSheet).TextStyle(0).FontName;
    }
    style.SizeDouble = chr.sizeHalf > 0 ? chr.sizeHalf : TRVRtfReader::DefaultFontSize();
    style.Color = ColorAt(chr.color, clWindowText);
    style.BackColor = ColorAt(chr.back, clNone);
    style.Style = chr.style;
    style.UnderlineType = chr.ulType;
    style.UnderlineColor = ColorAt(chr.ulColor, clNone);
    style.SubSuperScriptType = chr.subSuper;
    style.BiDiMode = chr.bidi;
    style.Hidden = chr.hidden;
    style.CharSpacing = TwipsToPixels(chr.spacing);
    style.Jump = jump;
    const int index = FSheet.AddTextStyleIfNeeded(style);
    FTextStyleCache.emplace(h, std::make_pair(chr, index));
    return index;
}

int Reader::ParaStyleFor(const ParaProps& para) {
    size_t h = 0;
    Mix(h, para.align), Mix(h, para.li), Mix(h, para.ri), Mix(h, para.fi), Mix(h, para.sb), Mix(h, para.sa);
    Mix(h, para.sl), Mix(h, para.borderSides), Mix(h, para.shading), Mix(h, para.bidi), Mix(h, para.tabs.size());
    Mix(h, para.keep), Mix(h, para.outline);
    for (auto [it, end] = FParaStyleCache.equal_range(h); it != end; ++it)
        if (it->second.first == para)
            return it->second.second;
    TRVParaStyle style;
    style.Alignment = para.align;
    style.LeftIndent = TwipsToPixels(para.li);
    style.RightIndent = TwipsToPixels(para.ri);
    style.FirstIndent = TwipsToPixels(para.fi);
    style.SpaceBefore = TwipsToPixels(para.sb);
    style.SpaceAfter = TwipsToPixels(para.sa);
    if (para.sl != 0) {
        if (para.slMult) {
            style.LineSpacingType = TRVLineSpacingType::Percent;
            style.LineSpacing = std::max(1, int(std::lround(para.sl / 2.4)));
        } else if (para.sl > 0) {
            style.LineSpacingType = TRVLineSpacingType::AtLeast;
            style.LineSpacing = TwipsToPixels(para.sl);
        } else {
            style.LineSpacingType = TRVLineSpacingType::Exactly;
            style.LineSpacing = TwipsToPixels(-para.sl);
        }
    }
    if (para.borderSides != 0 && para.borderStyle != TRVBorderStyle::None) {
        style.Border.Style = para.borderStyle;
        style.Border.Width = LinePixels(para.borderWidth, 1);
        style.Border.Color = ColorAt(para.borderColor, clWindowText);
        style.Border.VisibleBorders = para.borderSides;
        const int space = TwipsToPixels(para.borderSpace);
        style.Border.BorderOffsets = {space, space, space, space};
    }
    style.Background.Color = ColorAt(para.shading, clNone);
    style.BiDiMode = para.bidi;
    style.Tabs = para.tabs;
    style.ListKind = ListKindOf(para);
    if (style.ListKind != TRVListKind::None) {
        style.ListLevel = para.pnKind != TRVListKind::None && para.pnLevel >= 0 ? para.pnLevel : para.ilvl;
        style.ListStart = para.pnKind != TRVListKind::None ? para.pnStart : ListStartOf(para);
    }
    style.Options = para.keep;
    style.OutlineLevel = para.outline;
    const int index = FSheet.AddParaStyleIfNeeded(style);
    FParaStyleCache.emplace(h, std::make_pair(para, index));
    return index;
}

// The first number of the \ls list's level (\levelstartat), 1 without.
int Reader::ListStartOf(const ParaProps& para) const {
    const auto listId = FListIdOfLs.find(para.ls);
    const auto index = listId == FListIdOfLs.end() ? FListById.end() : FListById.find(listId->second);
    if (index == FListById.end() || FListDefs[index->second].starts.empty())
        return 1;
    const std::vector<int>& starts = FListDefs[index->second].starts;
    return starts[std::min(size_t(para.ilvl), starts.size() - 1)];
}

// The \pn group's kind; else the kind of the \ls list's level: number
// format 23 is a bullet, 255 no marker, 1 to 4 Roman numerals and letters,
// any other decimal numbers.
TRVListKind Reader::ListKindOf(const ParaProps& para) const {
    if (para.pnKind != TRVListKind::None || para.ls == 0)
        return para.pnKind;
    const auto listId = FListIdOfLs.find(para.ls);
    if (listId == FListIdOfLs.end())
        return TRVListKind::None;
    const auto index = FListById.find(listId->second);
    if (index == FListById.end() || FListDefs[index->second].levels.empty())
        return TRVListKind::None;
    const std::vector<int>& levels = FListDefs[index->second].levels;
    const int nfc = levels[std::min(size_t(para.ilvl), levels.size() - 1)];
    switch (nfc) {
    case 1:
        return TRVListKind::UpperRoman;
    case 2:
        return TRVListKind::LowerRoman;
    case 3:
        return TRVListKind::UpperAlpha;
    case 4:
        return TRVListKind::LowerAlpha;
    case 23:
        return TRVListKind::Bullet;
    case 255:
        return TRVListKind::None;
    default:
        return TRVListKind::Decimal;
    }
}

// ---------------------------------------------------------------- tables

int Reader::LevelOf(const ParaProps& para) const {
    if (FNote)
        return 0;
    int level = para.itap > 0 ? para.itap : (para.inTable ? 1 : 0);
    return std::min(level, MaxRtfTableDepth);
}

TRVDocument& Reader::ContainerAt(int level) {
    if (FNote)
        return FNote->item->Document();
    CloseTablesAbove(level);
    while (int(FTables.size()) < level) {
        FTables.emplace_back();
        FTables.back().cell = std::make_unique<TRVDocument>(FSheet);
        if (FTableCheckpoint) {
            FTables.back().checkpoint = std::move(FTableCheckpoint);
            FTableCheckpoint.reset();
        }
    }
    return level == 0 ? FPart : *FTables[size_t(level - 1)].cell;
}

void Reader::CloseTablesAbove(int level) {
    while (int(FTables.size()) > level) {
        const int tableLevel = int(FTables.size());
        TableContext table = std::move(FTables.back());
        FTables.pop_back();
        TRVDocument& into = FTables.empty() ? FPart : *FTables.back().cell;
        FinishTable(table, into, tableLevel);
    }
}

void Reader::EndCell(int level) {
    level = std::clamp(level, 1, MaxRtfTableDepth);
    EndParagraph(level);
    TRVDocument& cell = ContainerAt(level); // makes sure the context exists
    (void)cell;
    TableContext& table = FTables[size_t(level - 1)];
    if (FCheckpoint) {
        table.cell->SetTrailingCheckpoint(std::move(FCheckpoint));
        FCheckpoint.reset();
    }
    table.rowCells.push_back(std::move(table.cell));
    table.cell = std::make_unique<TRVDocument>(FSheet);
}

void Reader::EndRow(int level) {
    level = std::clamp(level, 1, MaxRtfTableDepth);
    FlushBytes();
    FlushRun();
    if (!FParaItems.empty())
        EndCell(level);
    ContainerAt(level);
    TableContext& table = FTables[size_t(level - 1)];
    if (table.rowCells.empty())
        return;
    table.rows.push_back(MakeRow(std::move(table.rowCells), level));
    table.rowCells.clear();
}

Row Reader::MakeRow(std::vector<std::unique_ptr<TRVDocument>> cells, int level) const {
    const RowDefs& defs = FRowDefs[size_t(level)];
    Row row;
    static_cast<RowFormat&>(row.defs) = defs;
    // Many rows may share one long definition: each keeps what its cells use.
    const size_t used = std::min(defs.cells.size(), cells.size());
    row.defs.cells.assign(defs.cells.begin(), defs.cells.begin() + std::ptrdiff_t(used));
    row.cells = std::move(cells);
    return row;
}

RowDefs& Reader::DefsFor() {
    const int level = G().inNestTableProps ? std::clamp(G().para.itap, 2, MaxRtfTableDepth) : 1;
    return FRowDefs[size_t(level)];
}

CellDef& Reader::CellDefTarget() { return DefsFor().next; }

void Reader::FinishTable(TableContext& table, TRVDocument& into, int level) {
    if (table.cell && !table.cell->IsEmpty())
        table.rowCells.push_back(std::move(table.cell));
    if (!table.rowCells.empty())
        table.rows.push_back(MakeRow(std::move(table.rowCells), level));
    if (table.rows.empty())
        return;

    // Columns: by the cell edges when every row gives increasing ones, else
    // by position in the row.
    bool byEdges = true;
    for (const Row& row : table.rows) {
        int last = INT32_MIN;
        for (size_t i = 0; i < row.cells.size() && byEdges; ++i) {
            if (i >= row.defs.cells.size() || !row.defs.cells[i].hasCellx || row.defs.cells[i].cellx <= last)
                byEdges = false;
            else
                last = row.defs.cells[i].cellx;
        }
    }
    std::vector<int> edges;
    long long colCount = 1;
    if (byEdges) {
        for (const Row& row : table.rows)
            for (size_t i = 0; i < row.cells.size(); ++i)
                edges.push_back(row.defs.cells[i].cellx);
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        colCount = std::max<long long>(1, (long long)edges.size());
    } else {
        for (const Row& row : table.rows)
            colCount = std::max<long long>(colCount, (long long)row.cells.size());
    }
    const int rowCount = int(table.rows.size());
    const int cols = int(std::min(colCount, std::max<long long>(1, FPlacesLeft / rowCount)));
    FPlacesLeft -= std::min(FPlacesLeft, (long long)rowCount * cols);

    struct Placed {
        std::unique_ptr<TRVTableCell> cell;
        int row, col, colSpan, rowSpan;
        CellDef def = CellDef();
    };
    std::vector<Placed> placed;
    std::vector<int> owner(size_t(rowCount) * size_t(cols), -1); // index into placed
    auto slot = [&](int r, int c) -> int& { return owner[size_t(r) * size_t(cols) + size_t(c)]; };
    auto appendContent = [](TRVTableCell& target, TRVDocument& source, bool fresh = false) {
        // A merged cell's content joins the merged one; an empty cell's
        // single empty paragraph does not.
        if (!fresh && source.ItemCount() == 1 && source.GetItem(0).IsText() && source.GetItemText(0).isEmpty()
            && !source.GetCheckpoint(0) && source.GetItemTag(0).empty())
            return;
        source.MoveItemsTo(target.Data());
    };

    for (int r = 0; r < rowCount; ++r) {
        Row& row = table.rows[size_t(r)];
        int prev = -1; // the previous cell placed in this row
        int left = row.defs.left;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const CellDef def = i < row.defs.cells.size() ? row.defs.cells[i] : CellDef();
            int col = int(i), span = 1;
            const int edgeWidth = byEdges ? def.cellx - left : 0; // twips from the cell's left edge to its right
            if (byEdges) {
                col = int(std::upper_bound(edges.begin(), edges.end(), left) - edges.begin());
                const int last = int(std::lower_bound(edges.begin(), edges.end(), def.cellx) - edges.begin());
                span = std::max(1, last - col + 1);
                left = def.cellx;
            }
            TRVDocument& content = *row.cells[i];
            if (col >= cols) {
                // Beyond the capped grid: the content joins the row's last cell.
                if (prev >= 0)
                    appendContent(*placed[size_t(prev)].cell, content);
                continue;
            }
            span = std::min(span, cols - col);
            bool free = true;
            for (int c = col; c < col + span; ++c)
                free = free && slot(r, c) < 0;
            if (free && def.merge && prev >= 0) {
                Placed& p = placed[size_t(prev)];
                if (p.rowSpan == 1 && p.col + p.colSpan == col) {
                    p.colSpan += span;
                    for (int c = col; c < col + span; ++c)
                        slot(r, c) = prev;
                    appendContent(*p.cell, content);
                    continue;
                }
            }
            if (free && def.vMerge && r > 0 && slot(r - 1, col) >= 0) {
                const int above = slot(r - 1, col);
                Placed& p = placed[size_t(above)];
                // A cell merged both ways continues in this row over its
                // whole width; the \clmrg cells after this one then fall
                // on places it holds.
                bool wideFree = p.colSpan >= span && p.col + p.colSpan <= cols;
                for (int c = col; wideFree && c < p.col + p.colSpan; ++c)
                    wideFree = slot(r, c) < 0;
                if (p.col == col && wideFree && p.row + p.rowSpan == r) {
                    ++p.rowSpan;
                    for (int c = col; c < col + p.colSpan; ++c)
                        slot(r, c) = above;
                    appendContent(*p.cell, content);
                    prev = above;
                    continue;
                }
            }
            if (!free) {
                if (prev >= 0)
                    appendContent(*placed[size_t(prev)].cell, content);
                continue;
            }
            auto cell = std::make_unique<TRVTableCell>(FSheet);
            cell->Data().Clear();
            appendContent(*cell, content, true);
            if (auto* cp = content.TrailingCheckpoint())
                cell->Data().SetTrailingCheckpoint(*cp);
            cell->Color = ColorAt(def.color, clNone);
            cell->VAlign = def.vAlign;
            cell->Rotation = def.rotation;
            if (def.widthUnit == 3 && def.width > 0)
                cell->BestWidth = TwipsToPixels(std::min(def.width, MaxLength));
            else if (def.widthUnit == 2 && def.width > 0)
                cell->BestWidth = -std::clamp(def.width / 50, 1, 100);
            else if (def.widthUnit != 1 && edgeWidth > 0)
                // No width of its own and not auto: as wide as its edges
                // say, which is what every writer means by them (laid out
                // by its content, a column came out narrower).
                cell->BestWidth = std::max(1, TwipsToPixels(std::min(edgeWidth, MaxLength)));
            if (row.defs.height != 0)
                cell->BestHeight = TwipsToPixels(std::min(std::abs(row.defs.height), MaxLength));
            placed.push_back({std::move(cell), r, col, span, 1, def});
            prev = int(placed.size()) - 1;
            for (int c = col; c < col + span; ++c)
                slot(r, c) = prev;
        }
        // Places no cell covers: the cell on their left in this row grows,
        // or an empty cell fills them.
        for (int c = 0; c < cols;) {
            if (slot(r, c) >= 0) {
                ++c;
                continue;
            }
            int e = c;
            while (e < cols && slot(r, e) < 0)
                ++e;
            const int leftOwner = c > 0 ? slot(r, c - 1) : -1;
            if (leftOwner >= 0 && placed[size_t(leftOwner)].row == r && placed[size_t(leftOwner)].rowSpan == 1) {
                placed[size_t(leftOwner)].colSpan += e - c;
                for (int k = c; k < e; ++k)
                    slot(r, k) = leftOwner;
            } else {
                placed.push_back({std::make_unique<TRVTableCell>(FSheet), r, c, e - c, 1});
                for (int k = c; k < e; ++k)
                    slot(r, k) = int(placed.size()) - 1;
            }
            c = e;
        }
    }

    auto item = std::make_unique<TRVTableItem>(rowCount, cols, FSheet, false);
    const RowDefs& defs = table.rows.front().defs;
    // The cells' border width: the one most cells of the first row have;
    // a cell with another keeps its own.
    std::map<int, int> borderWidths;
    for (const CellDef& def : defs.cells)
        if (def.hasBorder)
            ++borderWidths[def.borderWidth];
    const auto common = std::max_element(borderWidths.begin(), borderWidths.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (common != borderWidths.end())
        item->CellBorderWidth = LinePixels(common->first, 1);
    for (Placed& p : placed) {
        p.cell->Data().Normalize();
        if (common != borderWidths.end()) {
            p.cell->VisibleBorders = p.def.borderSides;
            if (p.def.hasBorder && p.def.borderWidth != common->first)
                p.cell->BorderWidth = LinePixels(p.def.borderWidth, 0);
            if (p.def.hasBorder && p.def.borderColor >= 0)
                p.cell->BorderColor = ColorAt(p.def.borderColor, clNone);
        }
        item->SetCell(p.row, p.col, std::move(p.cell), p.colSpan, p.rowSpan);
    }
    if (defs.widthUnit == 3 && defs.width > 0)
        item->BestWidth = TwipsToPixels(std::min(defs.width, MaxLength));
    else if (defs.widthUnit == 2 && defs.width > 0)
        item->BestWidth = -std::clamp(defs.width / 50, 1, 100);
    if (defs.padding >= 0)
        item->CellPadding = LinePixels(defs.padding, 0);
    else if (defs.gap >= 0)
        item->CellPadding = LinePixels(defs.gap, 0);
    if (defs.borderWidth > 0)
        item->BorderWidth = LinePixels(defs.borderWidth, 1);
    if (table.checkpoint)
        item->Checkpoint = std::move(table.checkpoint);
    into.AddItem(QString(), std::move(item));
}

// A picture's hex digits up to the next group or control, taken as TextByte
// takes them one by one (a picture may be megabytes of them); the place
// after them.
size_t Reader::PictHex(std::string_view rtf, size_t pos, QByteArray& into, int& nibble) {
    size_t stop = pos;
    while (stop < rtf.size() && rtf[stop] != '{' && rtf[stop] != '}' && rtf[stop] != '\\')
        ++stop;
    const qsizetype size = into.size();
    const qsizetype most = qsizetype((stop - pos) / 2 + 1);
    if (into.capacity() - size < most)
        into.reserve(std::max(size + most, 2 * into.capacity()));
    into.resize(size + most);
    char* const first = into.data() + size;
    char* out = first;
    for (; pos < stop; ++pos) {
        const int value = HexDigitValue(uint8_t(rtf[pos]));
        if (value < 0)
            continue;
        if (nibble < 0) {
            nibble = value;
        } else {
            *out++ = char(nibble * 16 + value);
            nibble = -1;
        }
    }
    into.resize(size + (out - first));
    return pos;
}

void Reader::TextByte(char c) {
    if (FStack.empty())
        return;
    switch (G().dest) {
    case Dest::Text:
        if (c == '\t')
            ControlWord("tab", false, 0);
        else if (static_cast<unsigned char>(c) >= 0x20)
            AddByte(c);
        return;
    case Dest::FontTable:
        if (c == ';')
            EndFontEntry();
        else if (static_cast<unsigned char>(c) >= 0x20)
            AddByte(c);
        return;
    case Dest::ColorTable:
        if (c == ';')
            EndColorEntry();
        return;
    case Dest::Pict:
    case Dest::PictKept: {
        const bool kept = G().dest == Dest::PictKept;
        QByteArray& into = kept ? FKeptData : FPictData;
        int& nibble = kept ? FKeptNibble : FPictNibble;
        if (const int value = HexDigitValue(uint8_t(c)); value >= 0) {
            if (nibble < 0) {
                nibble = value;
            } else {
                into.append(char(nibble * 16 + value));
                nibble = -1;
            }
        }
        return;
    }
    case Dest::FieldInst:
    case Dest::BookmarkStart:
    case Dest::BookmarkTag:
    case Dest::PictTag:
        if (static_cast<unsigned char>(c) >= 0x20)
            AddByte(c);
        return;
    default:
        return;
    }
}

void Reader::ControlSymbol(char c) {
    if (FStack.empty())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
    case ' ':
        if (G().dest == Dest::Text || G().dest == Dest::FieldInst || G().dest == Dest::BookmarkStart
            || G().dest == Dest::BookmarkTag || G().dest == Dest::PictTag || G().dest == Dest::FontTable)
            AddByte(c);
        return;
    case '~':
        FlushBytes();
        AppendWide(QString(QChar(0x00A0)));
        return;
    case '_':
        FlushBytes();
        AppendWide(QString(QChar(0x2011)));
        return;
    case '\r':
    case '\n':
        ControlWord("par", false, 0);
        return;
    case '\t':
        ControlWord("tab", false, 0);
        return;
    case '*':
        FlushBytes();
        FStarPending = true;
        return;
    case '-': // an optional hyphen
        FlushBytes();
        AppendWide(QString(QChar(0x00AD)));
        return;
    default:
        return; // \: (index entry) and the like
    }
}

void Reader::StartNote() {
    FlushBytes();
    FlushRun();
    // The note stands in the place of its mark, in the mark's style; without
    // a mark, raised in the text's.
    int styleNo = -1;
    if (!FParaItems.empty()) {
        const auto* text = dynamic_cast<const TRVTextItem*>(FParaItems.back().get());
        const QString& t = text ? text->Text : QString();
        bool number = false;
        if (t.size() >= 3 && t.front() == NoteMarkSign && t.back() == NoteMarkSign)
            (void)QStringView(t).mid(1, t.size() - 2).toUInt(&number);
        if (number && !text->Checkpoint) {
            styleNo = text->TextStyleNo;
            FParaItems.pop_back();
        }
    }
    if (styleNo < 0) {
        CharProps mark = G().chr;
        mark.subSuper = TRVSubSuperScriptType::Superscript;
        styleNo = TextStyleFor(mark, false);
    }
    NoteParaProps();
    auto item = std::make_unique<TRVNoteItem>(TRVNoteKind::Footnote, styleNo, FSheet);
    OpenNote note;
    note.item = item.get();
    FNotes.push_back(item.get());
    AddParaItem(std::move(item));
    note.depth = FStack.size();
    note.paraItems = std::move(FParaItems);
    note.paraContentProps = std::move(FParaContentProps);
    note.lineBreak = FLineBreak;
    note.listTextFrom = FListTextFrom;
    note.listTextTo = FListTextTo;
    FParaItems.clear();
    FParaContentProps.reset();
    FLineBreak = false;
    FListTextFrom = FListTextTo = -1;
    FNote = std::move(note);
    G().para = ParaProps();
}

void Reader::EndNote() {
    FlushBytes();
    FlushRun();
    if (!FParaItems.empty())
        EndParagraph();
    OpenNote note = std::move(*FNote);
    FNote.reset();
    // The blank after the mark the note's text began with.
    TRVDocument& doc = note.item->Document();
    if (note.markDropped && !doc.IsEmpty() && doc.GetItem(0).IsText()) {
        const QString text = doc.GetItemText(0);
        if (text.startsWith(u' ')) {
            if (text.size() > 1 || doc.ItemCount() == 1 || doc.IsParaStart(1))
                doc.SetItemText(0, text.mid(1));
            else
                doc.DeleteItems(0, 1);
        }
    }
    FParaItems = std::move(note.paraItems);
    FParaContentProps = std::move(note.paraContentProps);
    FLineBreak = note.lineBreak;
    FListTextFrom = note.listTextFrom;
    FListTextTo = note.listTextTo;
}

// The mark of the note that follows in the text; in a note's own text its
// number, which the note item shows: left out.
void Reader::NoteMark() {
    FlushBytes();
    FlushRun();
    if (FNote) {
        if (FNote->item->Document().IsEmpty() && FParaItems.empty())
            FNote->markDropped = true;
        return;
    }
    NoteParaProps();
    const QString placeholder =
        QString(NoteMarkSign) + QString::number(FNoteMarks.size()) + QString(NoteMarkSign);
    FNoteMarks.push_back(FNotes.size());
    AddParaItem(std::make_unique<TRVTextItem>(placeholder, TextStyleFor(G().chr, false)));
}

void Reader::AppendNotes() {
    // The notes of this read that are still there (a damaged document may
    // have lost some with the items around them), by their place in FNotes.
    std::unordered_map<const TRVNoteItem*, size_t> read;
    for (size_t k = 0; k < FNotes.size(); ++k)
        read.emplace(FNotes[k], k);
    const TRVSeqType endnotes = FEndnoteOverride.value_or(FEndnoteNumbering);
    std::vector<QString> numbers(FNotes.size());
    int footnoteCount = 0;
    for (const TRVNoteNumber& number : NumberNotes(FPart)) {
        footnoteCount += number.Note->Kind == TRVNoteKind::Footnote;
        const auto found = read.find(number.Note);
        if (found == read.end())
            continue;
        auto* note = const_cast<TRVNoteItem*>(number.Note);
        note->Numbering = note->Kind == TRVNoteKind::Endnote ? endnotes : FFootnoteNumbering;
        numbers[found->second] = number.Mark();
    }
    FNotes.clear();
    if (FNoteMarks.empty())
        return;
    // A mark whose note did not follow it shows the note's number.
    const QString pastTheNotes = RVSeqText(FFootnoteNumbering, footnoteCount + 1);
    // Every placeholder of this read becomes its note's number.
    const std::function<void(TRVDocument&, int)> resolve = [&](TRVDocument& part, int from) {
        for (int i = from; i < part.ItemCount(); ++i) {
            if (const TRVTableItem* table = part.GetTable(i)) {
                table->ForEachCell([&](int, int, TRVTableCell& cell) { resolve(cell.Data(), 0); });
                continue;
            }
            auto* text = dynamic_cast<TRVTextItem*>(&part.GetItem(i));
            if (!text || !text->Text.contains(NoteMarkSign))
                continue;
            QString resolved;
            const QString& from = text->Text;
            for (qsizetype k = 0; k < from.size(); ++k) {
                qsizetype end = k + 1;
                while (from[k] == NoteMarkSign && end < from.size() && from[end].isDigit() && end - k <= 9)
                    ++end;
                bool ok = false;
                const qsizetype mark = end > k + 1 && end < from.size() && from[end] == NoteMarkSign
                                           ? from.mid(k + 1, end - k - 1).toLongLong(&ok)
                                           : -1;
                if (ok && mark >= 0 && size_t(mark) < FNoteMarks.size()) {
                    const size_t note = FNoteMarks[size_t(mark)];
                    resolved +=
                        note < numbers.size() && !numbers[note].isEmpty() ? numbers[note] : pastTheNotes;
                    k = end;
                } else {
                    resolved += from[k];
                }
            }
            text->Text = resolved;
        }
    };
    resolve(FPart, std::max(0, FFirstItem - 1));
    FNoteMarks.clear();
}

void Reader::EndFontEntry() {
    FCachedFont = INT32_MIN;
    if (FFontEntry < 0)
        return;
    Font& font = FFonts[FFontEntry];
    if (!font.nameBytes.empty()) {
        const int codePage = CodePageOfFont(FFontEntry);
        font.name += GlobalUtils::CodePageToWide(font.nameBytes, codePage);
        font.nameBytes.clear();
    }
    font.name = font.name.trimmed();
    FFontEntry = -1;
}

void Reader::EndColorEntry() {
    FColors.push_back(FColorSet ? RGB(FRed, FGreen, FBlue) : clNone);
    FColorSet = false;
    FRed = FGreen = FBlue = 0;
}

void Reader::EndPicture() {
    const QByteArray data = std::exchange(FPictData, QByteArray());
    const QByteArray kept = std::exchange(FKeptData, QByteArray());
    auto item = std::make_unique<TRVPictureItem>();
    // The picture's own bytes where they were kept beside the PNG written
    // for them (their own size with them), else the bytes written.
    const bool ownBytes = !kept.isEmpty() && !FKeptFormat.isEmpty() && item->LoadFromData(kept, FKeptFormat);
    if (!ownBytes && (FPictFormat.isEmpty() || data.isEmpty() || !item->LoadFromData(data, FPictFormat)))
        return;
    const QString format = item->Format;
    const int picW = ownBytes ? FKeptW : FPicW, picH = ownBytes ? FKeptH : FPicH;
    // The size a goal gives at its scale, in pixels (64 bits: a goal and a
    // scale are each bounded alone); 0 where no goal is given.
    const auto goal = [](int goalTwips, int scale) -> long long {
        if (goalTwips <= 0)
            return 0;
        return std::max(1LL, (goalTwips + 7LL) / 15 * std::clamp(scale, 1, 1000) / 100);
    };
    long long width = goal(FPicWGoal, FPicScaleX);
    long long height = goal(FPicHGoal, FPicScaleY);
    const bool metafile = TRVPictureItem::IsMetafileFormat(format);
    // The size of its own where no goal gives one: a metafile's picw/pich
    // are hundredths of a millimetre (32 where none is given); a raster
    // picture is not decoded here, and picw/pich are its pixels as the
    // writer writes them (0: not known, or beyond what a picture is).
    const bool rasterOwn = picW > 0 && picH > 0 && picW <= MaxPictureSize && picH <= MaxPictureSize;
    const auto own = [metafile, rasterOwn](int pic) -> long long {
        if (!metafile)
            return rasterOwn ? pic : 0;
        return pic > 0 ? std::max(1LL, pic * 96LL / 2540) : 32;
    };
    const long long ownWidth = own(picW), ownHeight = own(picH);
    if (metafile) {
        width = width > 0 ? width : ownWidth;
        height = height > 0 ? height : ownHeight;
    }
    // Within MaxPictureSize a side, both sides made smaller by one factor,
    // so that the picture keeps its proportions (a side left to a raster
    // picture's own size counts at it where that is known, and is then
    // set). A raster picture of no goal at all stays at its own size.
    const long long takenWidth = width > 0 ? width : ownWidth;
    const long long takenHeight = height > 0 ? height : ownHeight;
    if (const long long longest = std::max(takenWidth, takenHeight);
        (width > 0 || height > 0) && longest > MaxPictureSize) {
        const auto fitted = [longest](long long side) {
            return side > 0 ? std::max(1LL, (side * MaxPictureSize + longest / 2) / longest) : 0LL;
        };
        width = fitted(takenWidth);
        height = fitted(takenHeight);
    }
    if (metafile) {
        item->Width = int(width);
        item->Height = int(height);
    } else {
        // A goal equal to its own pixels is its natural size.
        item->Width = width == picW ? 0 : int(width);
        item->Height = height == picH ? 0 : int(height);
        // Kept as its own size until an answer gives the picture's: laid
        // out at it from the first paint (not a small square that jumps).
        if (rasterOwn) {
            item->Natural = QSize(picW, picH);
            item->NaturalKept = true;
        }
    }
    if (const Field* link = CurrentLink())
        item->Tag = WideToUTF8(link->target);
    else
        item->Tag = FPictTag;
    FlushRun();
    NoteParaProps();
    AddParaItem(std::move(item));
    FTrowdPending = false;
}

void Reader::EndBookmark() {
    const QString name = FBookmark;
    FBookmark.clear();
    FLastBookmark = nullptr;
    if (name.isEmpty())
        return;
    TRVCheckpoint checkpoint{name, {}, false};
    if (FTrowdPending && FStack.size() >= 2) {
        FTableCheckpoint = std::move(checkpoint);
        FTrowdPending = false;
        FLastBookmark = &FTableCheckpoint;
        return;
    }
    FlushRun();
    if (FCheckpoint)
        AddParaItem(std::make_unique<TRVTextItem>(QString(), TextStyleFor(G().chr, false)));
    FCheckpoint = std::move(checkpoint);
    FLastBookmark = &FCheckpoint;
}

void Reader::ControlWord(std::string_view word, bool hasParam, int param) {
    if (FStack.empty())
        return;
    FlushBytes();
    const bool starred = FStarPending;
    FStarPending = false;
    if (Destination(word, starred))
        return;
    Group& g = G();
    CharProps& chr = g.chr;
    ParaProps& para = g.para;
    const bool on = !hasParam || param != 0;
    auto length = [&] { return std::clamp(param, -MaxLength, MaxLength); };
    auto setStyle = [&](std::uint8_t bit) {
        chr.style = on ? (chr.style | bit) : (chr.style & ~bit);
    };
    auto underline = [&](TRVUnderlineType type) {
        setStyle(fsUnderline);
        chr.ulType = type;
    };
    auto special = [&](char16_t ch) { AppendWide(QString(QChar(ch))); };
    auto borderStyle = [&](TRVBorderStyle style) {
        if (FBorderTarget == BorderTarget::Para)
            para.borderStyle = style;
        else if (FBorderTarget == BorderTarget::Cell) {
            CellDef& def = CellDefTarget();
            def.hasBorder = def.hasBorder || style != TRVBorderStyle::None;
            if (style != TRVBorderStyle::None)
                def.borderSides |= def.borderSide;
            else
                def.borderSides &= std::uint8_t(~def.borderSide);
        }
    };
    auto borderSide = [&](std::uint8_t side) {
        FBorderTarget = BorderTarget::Para;
        para.borderSides |= side;
        if (para.borderStyle == TRVBorderStyle::None)
            para.borderStyle = TRVBorderStyle::Single;
    };
    const Dest dest = g.dest;

    // Words that hold wherever they stand.
    if (word == "u") {
        special(char16_t(param < 0 ? param + 65536 : param));
        FUcSkip = g.uc;
        return;
    }
    if (word == "uc") {
        g.uc = std::clamp(param, 0, 255);
        return;
    }
    if (dest == Dest::FontTable) {
        if (word == "f") {
            EndFontEntry();
            FFontEntry = param;
            FFonts[param];
        } else if (word == "fcharset" && FFontEntry >= 0) {
            FFonts[FFontEntry].charset = std::clamp(param, 0, 255);
        }
        return;
    }
    if (dest == Dest::ColorTable) {
        const int v = std::clamp(param, 0, 255);
        if (word == "red")
            FRed = v;
        else if (word == "green")
            FGreen = v;
        else if (word == "blue")
            FBlue = v;
        else
            return;
        FColorSet = true;
        return;
    }
    if (dest == Dest::Pict) {
        if (word == "pngblip")
            FPictFormat = QStringLiteral("png");
        else if (word == "jpegblip")
            FPictFormat = QStringLiteral("jpeg");
        else if (word == "emfblip")
            FPictFormat = QStringLiteral("emf");
        else if (word == "wmetafile")
            FPictFormat = QStringLiteral("wmf");
        else if (word == "picw")
            FPicW = std::clamp(param, 0, MaxLength * 100);
        else if (word == "pich")
            FPicH = std::clamp(param, 0, MaxLength * 100);
        else if (word == "picwgoal")
            FPicWGoal = std::max(param, 0); // bounded with the other side's
        else if (word == "pichgoal")
            FPicHGoal = std::max(param, 0);
        else if (word == "picscalex")
            FPicScaleX = std::clamp(param, 1, 1000);
        else if (word == "picscaley")
            FPicScaleY = std::clamp(param, 1, 1000);
        return;
    }
    if (dest == Dest::PictKept) {
        if (word == "gifblip")
            FKeptFormat = QStringLiteral("gif");
        else if (word == "bmpblip")
            FKeptFormat = QStringLiteral("bmp");
        else if (word == "icoblip")
            FKeptFormat = QStringLiteral("ico");
        else if (word == "picw")
            FKeptW = std::clamp(param, 0, MaxPictureSize + 1);
        else if (word == "pich")
            FKeptH = std::clamp(param, 0, MaxPictureSize + 1);
        return;
    }
    if (dest == Dest::ParaNumbering) {
        if (word == "pnlvlblt")
            FParaNumbering.bullet = true;
        else if (word == "pnlvlcont")
            FParaNumbering.noMarker = true;
        else if (word == "pnstart")
            FParaNumbering.start = std::clamp(param, 1, TRVParaProps::MaxListStart);
        else if (word == "pnlvlbody" || word == "pnlvl" || word == "pndec" || word == "pnucrm" || word == "pnlcrm"
                 || word == "pnucltr" || word == "pnlcltr" || word == "pnord" || word == "pnordt" || word == "pncard") {
            FParaNumbering.numbered = true;
            if (word == "pnlvl" && hasParam && param >= 1 && param <= 9)
                FParaNumbering.level = param - 1;
            FParaNumbering.numberKind = word == "pnlcltr"  ? TRVListKind::LowerAlpha
                                        : word == "pnucltr" ? TRVListKind::UpperAlpha
                                        : word == "pnlcrm"  ? TRVListKind::LowerRoman
                                        : word == "pnucrm"  ? TRVListKind::UpperRoman
                                        : word == "pndec"   ? TRVListKind::Decimal
                                                            : FParaNumbering.numberKind;
        }
        return;
    }
    if (dest == Dest::ListTable) {
        constexpr size_t MaxLevels = 9;
        if (word == "list") {
            FListDefs.emplace_back();
        } else if (FListDefs.empty()) {
            return;
        } else if (word == "listlevel") {
            if (FListDefs.back().levels.size() < MaxLevels) {
                FListDefs.back().levels.push_back(0);
                FListDefs.back().starts.push_back(1);
            }
        } else if (word == "levelnfc" && !FListDefs.back().levels.empty()) {
            FListDefs.back().levels.back() = param;
        } else if (word == "levelstartat" && !FListDefs.back().starts.empty()) {
            FListDefs.back().starts.back() = std::clamp(param, 1, TRVParaProps::MaxListStart);
        } else if (word == "listid") {
            FListDefs.back().id = param;
            FListById.emplace(param, FListDefs.size() - 1);
        }
        return;
    }
    if (dest == Dest::ListOverrideTable) {
        if (word == "listoverride")
            FListOverride = ListOverride();
        else if (word == "listid")
            FListOverride.listId = param;
        else if (word == "ls")
            FListOverride.ls = param;
        else
            return;
        if (FListOverride.ls != 0)
            FListIdOfLs[FListOverride.ls] = FListOverride.listId;
        return;
    }
    if (dest != Dest::Text && dest != Dest::FieldInst && dest != Dest::BookmarkStart)
        return;

    // Document
    if (word == "deff" || word == "ansicpg" || word == "ansi" || word == "pc" || word == "pca")
        FCachedFont = INT32_MIN;
    if (word == "deff") {
        FDefaultFont = param;
    } else if (word == "ansicpg") {
        const int codePage = param == 0 ? SystemCodePage() : param;
        if (GlobalUtils::IsCodePageAvailable(codePage))
            FAnsiCodePage = codePage;
    } else if (word == "ansi") {
        FAnsiCodePage = 1252;
    } else if (word == "pc" || word == "pca") {
        const int codePage = word == "pc" ? 437 : 850;
        if (GlobalUtils::IsCodePageAvailable(codePage))
            FAnsiCodePage = codePage;
    }
    // Characters
    else if (word == "plain") {
        chr = CharProps();
    } else if (word == "f") {
        chr.font = param;
    } else if (word == "fs") {
        chr.sizeHalf = hasParam ? std::clamp(param, 2, MaxFontSize) : 0;
    } else if (word == "b") {
        setStyle(fsBold);
    } else if (word == "i") {
        setStyle(fsItalic);
    } else if (word == "strike" || word == "striked") {
        setStyle(fsStrikeOut);
    } else if (word == "ul" || word == "ulw" || word == "ulwave" || word == "uldashd" || word == "uldashdd"
               || word == "ulhwave" || word == "ulldash" || word == "ululdbwave") {
        underline(TRVUnderlineType::Normal);
    } else if (word == "ulnone") {
        chr.style &= ~fsUnderline;
    } else if (word == "uld") {
        underline(TRVUnderlineType::Dotted);
    } else if (word == "uldb") {
        underline(TRVUnderlineType::Double);
    } else if (word == "ulth") {
        underline(TRVUnderlineType::Thick);
    } else if (word == "ulthd") {
        underline(TRVUnderlineType::ThickDotted);
    } else if (word == "uldash") {
        underline(TRVUnderlineType::Dashed);
    } else if (word == "ulthdash") {
        underline(TRVUnderlineType::ThickDashed);
    } else if (word == "ulc") {
        chr.ulColor = param;
    } else if (word == "super") {
        chr.subSuper = TRVSubSuperScriptType::Superscript;
    } else if (word == "sub") {
        chr.subSuper = TRVSubSuperScriptType::Subscript;
    } else if (word == "nosupersub") {
        chr.subSuper = TRVSubSuperScriptType::Normal;
    } else if (word == "cf") {
        chr.color = param;
    } else if (word == "cb" || word == "chcbpat" || word == "highlight") {
        chr.back = param;
    } else if (word == "ltrch") {
        chr.bidi = TRVBiDiMode::LeftToRight;
    } else if (word == "rtlch") {
        chr.bidi = TRVBiDiMode::RightToLeft;
    } else if (word == "v") {
        chr.hidden = on;
    } else if (word == "expndtw") {
        chr.spacing = length();
    } else if (word == "expnd") {
        chr.spacing = std::clamp(param, -MaxLength / 5, MaxLength / 5) * 5; // quarter points
    }
    // Special characters
    else if (word == "tab") {
        if (dest == Dest::Text) {
            FlushRun();
            NoteParaProps();
            AddParaItem(std::make_unique<TRVTabItem>(TextStyleFor(chr, false)));
        }
    } else if (word == "line") {
        if (dest == Dest::Text)
            LineBreak();
    } else if (word == "par") {
        if (dest == Dest::Text)
            EndParagraph();
    } else if (word == "chftn") {
        if (dest == Dest::Text)
            NoteMark();
    } else if (word == "ftnalt") {
        if (FNote)
            FNote->item->Kind = TRVNoteKind::Endnote;
    } else if (word.size() >= 6 && (word.substr(0, 5) == "ftnna" || word.substr(0, 5) == "ftnnr" ||
                                    word.substr(0, 6) == "aftnna" || word.substr(0, 6) == "aftnnr")) {
        // \ftnnar, \aftnnrlc...: the document's numbering of its notes.
        const bool endnotes = word[0] == 'a';
        const std::string_view kind = word.substr(endnotes ? 5 : 4);
        std::optional<TRVSeqType> type;
        if (kind == "ar")
            type = TRVSeqType::Decimal;
        else if (kind == "alc")
            type = TRVSeqType::LowerAlpha;
        else if (kind == "auc")
            type = TRVSeqType::UpperAlpha;
        else if (kind == "rlc")
            type = TRVSeqType::LowerRoman;
        else if (kind == "ruc")
            type = TRVSeqType::UpperRoman;
        if (type)
            (endnotes ? FEndnoteNumbering : FFootnoteNumbering) = *type;
    } else if (word == "emdash") {
        special(0x2014);
    } else if (word == "endash") {
        special(0x2013);
    } else if (word == "bullet") {
        special(0x2022);
    } else if (word == "lquote") {
        special(0x2018);
    } else if (word == "rquote") {
        special(0x2019);
    } else if (word == "ldblquote") {
        special(0x201C);
    } else if (word == "rdblquote") {
        special(0x201D);
    } else if (word == "emspace") {
        special(0x2003);
    } else if (word == "enspace") {
        special(0x2002);
    } else if (word == "qmspace") {
        special(0x2005);
    } else if (word == "zwj") {
        special(0x200D);
    } else if (word == "zwnj") {
        special(0x200C);
    } else if (word == "ltrmark") {
        special(0x200E);
    } else if (word == "rtlmark") {
        special(0x200F);
    }
    // Paragraphs
    else if (word == "pard") {
        para = ParaProps();
        FBorderTarget = BorderTarget::None;
        FTrowdPending = false;
    } else if (word == "ql") {
        para.align = TRVAlignment::Left;
    } else if (word == "qr") {
        para.align = TRVAlignment::Right;
    } else if (word == "qc") {
        para.align = TRVAlignment::Center;
    } else if (word == "qj" || word == "qd") {
        para.align = TRVAlignment::Justify;
    } else if (word == "li" || word == "lin") {
        para.li = length();
    } else if (word == "ri" || word == "rin") {
        para.ri = length();
    } else if (word == "fi") {
        para.fi = length();
    } else if (word == "sb") {
        para.sb = length();
    } else if (word == "sa") {
        para.sa = length();
    } else if (word == "sl") {
        para.sl = length();
    } else if (word == "slmult") {
        para.slMult = on;
    } else if (word == "rtlpar") {
        para.bidi = TRVBiDiMode::RightToLeft;
    } else if (word == "ltrpar") {
        para.bidi = TRVBiDiMode::LeftToRight;
    } else if (word == "intbl") {
        para.inTable = true;
    } else if (word == "itap") {
        para.itap = std::clamp(param, 0, MaxRtfTableDepth);
    } else if (word == "cbpat") {
        para.shading = param;
    } else if (word == "keep") {
        para.keep =
            std::uint8_t(on ? para.keep | rvpaoKeepLinesTogether : para.keep & ~rvpaoKeepLinesTogether);
    } else if (word == "keepn") {
        para.keep = std::uint8_t(on ? para.keep | rvpaoKeepWithNext : para.keep & ~rvpaoKeepWithNext);
    } else if (word == "outlinelevel") {
        para.outline = param >= 0 && param <= 8 ? param + 1 : 0;
    } else if (word == "ls") {
        para.ls = param;
    } else if (word == "ilvl") {
        para.ilvl = std::clamp(param, 0, 8);
    } else if (word == "tx") {
        if (para.tabs.size() < MaxTabs)
            para.tabs.push_back({TwipsToPixels(length()), para.nextTabAlign, para.nextTabLeader});
        para.nextTabAlign = TRVTabAlign::Left;
        para.nextTabLeader.clear();
    } else if (word == "tqr" || word == "tqdec") {
        para.nextTabAlign = TRVTabAlign::Right;
    } else if (word == "tqc") {
        para.nextTabAlign = TRVTabAlign::Center;
    } else if (word == "tldot" || word == "tlmdot") {
        para.nextTabLeader = QStringLiteral(".");
    } else if (word == "tlhyph") {
        para.nextTabLeader = QStringLiteral("-");
    } else if (word == "tlul" || word == "tlth") {
        para.nextTabLeader = QStringLiteral("_");
    } else if (word == "tleq") {
        para.nextTabLeader = QStringLiteral("=");
    }
    // Borders
    else if (word == "brdrt") {
        borderSide(rvbTop);
    } else if (word == "brdrb") {
        borderSide(rvbBottom);
    } else if (word == "brdrl") {
        borderSide(rvbLeft);
    } else if (word == "brdrr") {
        borderSide(rvbRight);
    } else if (word == "box") {
        borderSide(rvbAll);
    } else if (word == "trbrdrt" || word == "trbrdrl" || word == "trbrdrb" || word == "trbrdrr" ||
               word == "trbrdrh" || word == "trbrdrv") {
        FBorderTarget = BorderTarget::Row;
    } else if (word == "clbrdrt" || word == "clbrdrl" || word == "clbrdrb" || word == "clbrdrr") {
        FBorderTarget = BorderTarget::Cell;
        CellDefTarget().borderSide = word == "clbrdrt" ? rvbTop : word == "clbrdrl" ? rvbLeft : word == "clbrdrb" ? rvbBottom : rvbRight;
    } else if (word == "brdrs" || word == "brdrth" || word == "brdrhair" || word == "brdrsh") {
        borderStyle(TRVBorderStyle::Single);
    } else if (word == "brdrdb") {
        borderStyle(TRVBorderStyle::Double);
    } else if (word == "brdrdot") {
        borderStyle(TRVBorderStyle::Dotted);
    } else if (word == "brdrdash" || word == "brdrdashsm") {
        borderStyle(TRVBorderStyle::Dashed);
    } else if (word == "brdrnone" || word == "brdrnil") {
        borderStyle(TRVBorderStyle::None);
    } else if (word == "brdrw") {
        const int width = std::clamp(param, 0, MaxLength);
        if (FBorderTarget == BorderTarget::Para)
            para.borderWidth = width;
        else if (FBorderTarget == BorderTarget::Row)
            DefsFor().borderWidth = width;
        else if (FBorderTarget == BorderTarget::Cell)
            CellDefTarget().borderWidth = width;
    } else if (word == "brdrcf") {
        if (FBorderTarget == BorderTarget::Para)
            para.borderColor = param;
        else if (FBorderTarget == BorderTarget::Cell)
            CellDefTarget().borderColor = param;
    } else if (word == "brsp") {
        if (FBorderTarget == BorderTarget::Para)
            para.borderSpace = std::clamp(param, 0, MaxLength);
    }
    // Tables
    else if (word == "trowd") {
        DefsFor() = RowDefs();
        FBorderTarget = BorderTarget::None;
        FTrowdPending = !G().inNestTableProps;
    } else if (word == "cellx") {
        RowDefs& defs = DefsFor();
        CellDef def = defs.next;
        def.hasCellx = hasParam;
        def.cellx = length();
        if (defs.cells.size() < MaxRowCells)
            defs.cells.push_back(def);
        defs.next = CellDef();
    } else if (word == "clmrg") {
        CellDefTarget().merge = true;
    } else if (word == "clvmrg") {
        CellDefTarget().vMerge = true;
    } else if (word == "clcbpat") {
        CellDefTarget().color = param;
    } else if (word == "clvertalt") {
        CellDefTarget().vAlign = TRVCellVAlign::Top;
    } else if (word == "clvertalc") {
        CellDefTarget().vAlign = TRVCellVAlign::Center;
    } else if (word == "clvertalb") {
        CellDefTarget().vAlign = TRVCellVAlign::Bottom;
    } else if (word == "cltxbtlr") {
        CellDefTarget().rotation = 90;
    } else if (word == "cltxtbrl") {
        CellDefTarget().rotation = 270;
    } else if (word == "cltxlrtb") {
        CellDefTarget().rotation = 0;
    } else if (word == "clwWidth") {
        CellDefTarget().width = std::clamp(param, 0, MaxLength);
    } else if (word == "clftsWidth") {
        CellDefTarget().widthUnit = param;
    } else if (word == "trleft") {
        DefsFor().left = length();
    } else if (word == "trgaph") {
        DefsFor().gap = std::clamp(param, 0, MaxLength);
    } else if (word == "trpaddl") {
        DefsFor().padding = std::clamp(param, 0, MaxLength);
    } else if (word == "trrh") {
        DefsFor().height = length();
    } else if (word == "trwWidth") {
        DefsFor().width = std::clamp(param, 0, MaxLength);
    } else if (word == "trftsWidth") {
        DefsFor().widthUnit = param;
    } else if (FNote && (word == "cell" || word == "nestcell" || word == "row" || word == "nestrow")) {
        // A note holds no tables: its cells are paragraphs.
        if (dest == Dest::Text && word.find("cell") != std::string_view::npos)
            EndParagraph();
    } else if (word == "cell") {
        if (dest == Dest::Text)
            EndCell(1);
    } else if (word == "nestcell") {
        if (dest == Dest::Text)
            EndCell(std::max(2, para.itap));
    } else if (word == "row") {
        if (dest == Dest::Text)
            EndRow(1);
    } else if (word == "nestrow") {
        if (dest == Dest::Text)
            EndRow(std::max(2, para.itap));
    }
}

} // namespace

int TRVRtfReader::DefaultFontSize() { return GDefaultFontSize.load(); }

void TRVRtfReader::SetDefaultFontSize(int halfPoints) { GDefaultFontSize.store(std::clamp(halfPoints, 2, MaxFontSize)); }

bool TRVRtfReader::Read(TRVDocument& part, std::string_view rtf) {
    Reader reader(part, FOnReadHyperlink, FEndnoteNumbering);
    return reader.Run(rtf);
}

bool LoadRTF(TRVDocument& part, std::string_view rtf, const TRVReadHyperlinkEvent& onReadHyperlink) {
    TRVRtfReader reader;
    reader.SetOnReadHyperlink(onReadHyperlink);
    return reader.Read(part, rtf);
}
