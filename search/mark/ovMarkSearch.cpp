#include "search/mark/ovMarkSearch.h"

#include "foundation/text/RegexLocale.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "search/SearchBnfParser.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Where an occurrence lies in an item's text: 0-based start and length in
// UTF-16 code units.
struct TOccurrence {
    qsizetype Start = 0;
    qsizetype Length = 0;
};

// An 8-bit item's text in its code page, with the character (0-based code
// unit index in the item's text) that each byte comes from.
struct TCodePageText {
    std::string Bytes;
    std::vector<qsizetype> CharAt; // one per byte, then the text's length
    bool OneBytePerChar = true;

    bool IsCharStart(size_t byte) const {
        return OneBytePerChar || byte == 0 || byte >= Bytes.size() || CharAt[byte] != CharAt[byte - 1];
    }
    qsizetype CharOf(size_t byte) const { return OneBytePerChar ? qsizetype(byte) : CharAt[byte]; }
};

TCodePageText ToCodePage(const QString& text, int codePage) {
    TCodePageText out;
    out.Bytes = GlobalUtils::WideToCodePage(text, codePage);
    if (out.Bytes.size() == size_t(text.size()) &&
        (codePage == CP_UTF8 || GlobalUtils::CodePageToWide(out.Bytes, codePage) == text))
        return out;
    // A character of several bytes, or a near form the page gave for a
    // character it lacks: each character is converted on its own so that
    // every byte knows its character.
    out.OneBytePerChar = false;
    out.Bytes.clear();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const std::string bytes = GlobalUtils::WideToCodePage(QStringView(text).mid(i, length), codePage);
        out.Bytes += bytes;
        out.CharAt.insert(out.CharAt.end(), bytes.size(), i);
        i += length;
    }
    out.CharAt.push_back(text.size());
    return out;
}

// The code page of an 8-bit item: its font's character set, else the
// sheet's default, else the system's.
int ItemCodePage(const TRVStyle& sheet, const TRVTextStyle& style) {
    int codePage = GlobalUtils::CharsetToCodePage(style.Charset);
    if (codePage == CP_ACP)
        codePage = sheet.DefCodePage();
    if (codePage == CP_ACP || !GlobalUtils::IsCodePageAvailable(codePage))
        codePage = SystemCodePage();
    return codePage;
}

class TSearchMarker {
public:
    TSearchMarker(const QString& text, bool wholeWords, bool ignoreCase, QStringView delimiters)
        : FNeedle(ignoreCase ? Foldings::FoldTextAndQuotes(text) : text), FWholeWords(wholeWords),
          FIgnoreCase(ignoreCase), FDelimiters(delimiters) {}

    int MarkPart(TRVDocument& part) {
        int count = 0;
        if (FNeedle.isEmpty())
            return count;
        for (int i = part.ItemCount() - 1; i >= 0; --i) {
            if (const TRVTableItem* table = part.GetTable(i)) {
                for (int row = 0; row < table->RowCount(); ++row)
                    for (int col = 0; col < table->ColCount(); ++col)
                        if (TRVTableCell* cell = table->Cells(row, col))
                            count += MarkPart(cell->Data());
                continue;
            }
            auto* item = dynamic_cast<TRVTextItem*>(&part.GetItem(i));
            if (!item)
                continue;
            const TRVTextStyle* style = item->TextStyleNo < part.Style().TextStyleCount()
                                            ? &part.Style().TextStyle(item->TextStyleNo)
                                            : nullptr;
            const bool unicode = !style || style->Unicode;
            const int codePage = unicode ? 0 : ItemCodePage(part.Style(), *style);
            // Each occurrence found is the last of what is left before it,
            // so the item is looked at again until nothing is found.
            while (const std::optional<TOccurrence> hit = unicode ? FindLastWide(item->Text)
                                                                  : FindLast8Bit(item->Text, codePage)) {
                ++count;
                const qsizetype end = hit->Start + hit->Length;
                if (end < item->Text.size())
                    part.InsertItem(i + 1, Piece(*item, item->Text.mid(end), false));
                if (hit->Start == 0) {
                    item->Text.truncate(end);
                    item->Tag = MarkedTag(item->Tag);
                    break;
                }
                part.InsertItem(i + 1, Piece(*item, item->Text.mid(hit->Start, hit->Length), true));
                item->Text.truncate(hit->Start);
            }
        }
        return count;
    }

private:
    static std::string MarkedTag(const std::string& tag) {
        return tag.empty() ? std::string(SearchMarkTagWord) : tag + '|' + SearchMarkTagWord;
    }

    // A copy of the item that goes on its line with a piece of its text; a
    // checkpoint stays with the item it was on.
    static std::unique_ptr<TRVItem> Piece(const TRVTextItem& item, const QString& text, bool marked) {
        auto piece = std::make_unique<TRVTextItem>(item);
        piece->Text = text;
        piece->Start = TRVItemStart::Continue;
        piece->Checkpoint.reset();
        if (marked)
            piece->Tag = MarkedTag(piece->Tag);
        return piece;
    }

    std::optional<TOccurrence> FindLastWide(const QString& text) {
        if (!FindSearchWord(FNeedle, text, FIgnoreCase, FWholeWords, FPositions, true) || FPositions.empty())
            return std::nullopt;
        int start = FPositions.back();
        int end = start + int(FNeedle.size());
        // Folding may have dropped characters (combining marks): the
        // positions found count in the folded text.
        if (FIgnoreCase) {
            start = Foldings::FoldedPosToTextPos(start, text);
            end = Foldings::FoldedPosToTextPos(end, text);
        }
        return TOccurrence{start - 1, end - start};
    }

    std::optional<TOccurrence> FindLast8Bit(const QString& text, int codePage) {
        const std::string* needle = Needle8Bit(codePage);
        if (!needle)
            return std::nullopt;
        TCodePageText subject = ToCodePage(text, codePage);
        if (FIgnoreCase) {
            const uint8_t* lower = RegexTablesForCodePage(codePage)->data();
            // Only characters of one byte: a byte of a longer one is no letter.
            for (size_t b = 0; b < subject.Bytes.size(); ++b)
                if (subject.OneBytePerChar || (subject.IsCharStart(b) && subject.IsCharStart(b + 1)))
                    subject.Bytes[b] = char(lower[uint8_t(subject.Bytes[b])]);
        }
        const std::string& bytes = subject.Bytes;
        for (size_t from = bytes.size(); from != std::string::npos && !bytes.empty();) {
            const size_t at = bytes.rfind(*needle, from);
            if (at == std::string::npos)
                break;
            from = at == 0 ? std::string::npos : at - 1;
            const size_t end = at + needle->size();
            if (!subject.IsCharStart(at) || !subject.IsCharStart(end))
                continue;
            const qsizetype start = subject.CharOf(at);
            const qsizetype stop = subject.CharOf(end);
            if (FWholeWords && ((start > 0 && !IsDelimiter(text[start - 1])) ||
                                (stop < text.size() && !IsDelimiter(text[stop]))))
                continue;
            return TOccurrence{start, stop - start};
        }
        return std::nullopt;
    }

    // The needle in the code page; none when the page cannot hold it, as
    // then no text in it can hold it either.
    const std::string* Needle8Bit(int codePage) {
        auto [it, added] = FNeedles.try_emplace(codePage);
        if (added) {
            std::string needle = GlobalUtils::WideToCodePage(FNeedle, codePage);
            if (!needle.empty() && GlobalUtils::CodePageToWide(needle, codePage) == FNeedle)
                it->second = std::move(needle);
        }
        return it->second ? &*it->second : nullptr;
    }

    bool IsDelimiter(QChar c) {
        if (!FDelimiterSet) {
            FDelimiterSet.emplace();
            for (QChar d : FDelimiters)
                FDelimiterSet->insert(d.unicode());
        }
        return FDelimiterSet->count(c.unicode()) != 0;
    }

    const QString FNeedle;
    const bool FWholeWords;
    const bool FIgnoreCase;
    const QStringView FDelimiters;
    std::vector<int> FPositions;
    std::map<int, std::optional<std::string>> FNeedles;
    std::optional<std::unordered_set<char16_t>> FDelimiterSet;
};

} // namespace

int MarkSearchMatches(const QString& text, bool wholeWords, bool ignoreCase, TRVDocument& data,
                      QStringView delimiters) {
    return TSearchMarker(text, wholeWords, ignoreCase, delimiters).MarkPart(data);
}
