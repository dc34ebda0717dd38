#include "markup/tags/Filters.h"

#include "foundation/text/TextUtils.h"
#include "foundation/base/ovExceptions.h"
#include "markup/tags/TFacade.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>

namespace Filters {

namespace {

constexpr auto npos = std::string_view::npos;

bool StartsWith(std::string_view text, size_t pos, std::string_view prefix)
{
    return pos <= text.size() && text.substr(pos).starts_with(prefix);
}

bool IsLevelDigit(std::string_view text, size_t pos)
{
    return pos < text.size() && text[pos] >= '1' && text[pos] <= '6';
}

// Position of the next "<" or ">" from pos on, or npos.
size_t FindAngle(std::string_view text, size_t pos)
{
    for (; pos < text.size(); ++pos)
        if (text[pos] == '<' || text[pos] == '>')
            return pos;
    return npos;
}

// Where the tag name of StripTagsInPlace starts and ends: blanks after "<"
// skipped, then everything up to the next blank.
std::string_view StripName(std::string_view tagText)
{
    size_t start = tagText.find_first_not_of(' ');
    if (start == npos)
        return {};
    size_t end = tagText.find(' ', start);
    return tagText.substr(start, end == npos ? npos : end - start);
}

// A paired block as JoinPairedTags finds it, or a joined token as
// SplitPairedTags finds it: positions in the text.
struct PairedMatch {
    std::string_view open;    // tag text of the opening tag, e.g. "RF q=a"
    std::string_view content; // the block's content (join only)
    std::string_view close;   // closing name, e.g. "Rf"
    size_t end = 0;           // position after the match
};

// Where "<Ts" at pos closes a heading: "<Ts>" or "<Ts1>" .. "<Ts6>".
size_t HeadingCloseEnd(std::string_view text, size_t pos)
{
    size_t q = pos + 3;
    if (IsLevelDigit(text, q) && q + 1 < text.size() && text[q + 1] == '>')
        return q + 1;
    if (q < text.size() && text[q] == '>')
        return q;
    return npos;
}

bool IsHeadingClose(std::string_view text, size_t pos)
{
    return HeadingCloseEnd(text, pos) != npos;
}

// The first place at or after a position where a needle occurs (and passes
// the check, when there is one), remembered with the stretch before it that
// holds none. JoinPairedTags asks at positions that mostly move forward, so
// each byte is searched about once however many openers the text holds.
class TNextOccurrence {
public:
    TNextOccurrence(std::string_view text, std::string_view needle,
                    bool (*valid)(std::string_view, size_t) = nullptr)
        : FText(text), FNeedle(needle), FValid(valid), FLow(text.size() + 1)
    {
    }

    size_t From(size_t pos)
    {
        if (pos >= FLow && pos <= FFound)
            return FFound;
        if (pos < FLow) {
            const size_t found = Search(pos, FLow);
            if (found != npos)
                FFound = found;
        } else {
            FFound = Search(pos, npos);
        }
        FLow = pos;
        return FFound;
    }

private:
    // The first occurrence that starts at or after from and before before.
    size_t Search(size_t from, size_t before) const
    {
        const std::string_view range =
            before >= FText.size() ? FText : FText.substr(0, std::min(FText.size(), before + FNeedle.size() - 1));
        for (size_t at = range.find(FNeedle, from); at != npos; at = range.find(FNeedle, at + 1))
            if (!FValid || FValid(FText, at))
                return at;
        return npos;
    }

    std::string_view FText;
    std::string_view FNeedle;
    bool (*FValid)(std::string_view, size_t);
    size_t FLow;          // no occurrence in [FLow, FFound)
    size_t FFound = npos; // the first occurrence at or after FLow
};

// What MatchPairedBlock looks for after an opener, for one text.
struct TPairedScan {
    explicit TPairedScan(std::string_view text)
        : lineEnd(text, "\n"), angle(text, ">"), headingClose(text, "<Ts", IsHeadingClose), noteClose(text, "<Rf>"),
          blockClose(text, "<Nb>")
    {
    }
    TNextOccurrence lineEnd, angle, headingClose, noteClose, blockClose;
};

// "<TS[1-6]?>" ... "<Ts[1-6]?>", "<RF[^>]*>" ... "<Rf>", "<NB[^>]*>" ... "<Nb>"
// at position s, the content being the shortest run without a line end.
std::optional<PairedMatch> MatchPairedBlock(std::string_view text, size_t s, TPairedScan& scan)
{
    PairedMatch m;
    size_t contentStart;
    if (StartsWith(text, s + 1, "TS")) {
        size_t p = s + 3;
        size_t openEnd;
        if (IsLevelDigit(text, p) && p + 1 < text.size() && text[p + 1] == '>')
            openEnd = p + 1;
        else if (p < text.size() && text[p] == '>')
            openEnd = p;
        else
            return std::nullopt;
        m.open = text.substr(s + 1, openEnd - s - 1);
        contentStart = openEnd + 1;
        const size_t lineEnd = std::min(scan.lineEnd.From(contentStart), text.size());
        const size_t e = scan.headingClose.From(contentStart);
        if (e >= lineEnd)
            return std::nullopt;
        const size_t closeEnd = HeadingCloseEnd(text, e);
        m.content = text.substr(contentStart, e - contentStart);
        m.close = text.substr(e + 1, closeEnd - e - 1);
        m.end = closeEnd + 1;
        return m;
    }

    std::string_view closeTag;
    TNextOccurrence* close;
    if (StartsWith(text, s + 1, "RF")) {
        closeTag = "<Rf>";
        close = &scan.noteClose;
    } else if (StartsWith(text, s + 1, "NB")) {
        closeTag = "<Nb>";
        close = &scan.blockClose;
    } else {
        return std::nullopt;
    }
    size_t openEnd = scan.angle.From(s + 3);
    if (openEnd == npos)
        return std::nullopt;
    m.open = text.substr(s + 1, openEnd - s - 1);
    contentStart = openEnd + 1;
    const size_t lineEnd = std::min(scan.lineEnd.From(contentStart), text.size());
    const size_t e = close->From(contentStart);
    if (e >= lineEnd)
        return std::nullopt;
    m.content = text.substr(contentStart, e - contentStart);
    m.close = closeTag.substr(1, 2);
    m.end = e + closeTag.size();
    return m;
}

// "~\.*~(Ts[1-6]?|Rf|Nb)>" at position t; the closing name and the end.
std::optional<PairedMatch> MatchTokenTail(std::string_view text, size_t t)
{
    if (t >= text.size() || text[t] != '~')
        return std::nullopt;
    size_t u = t + 1;
    while (u < text.size() && text[u] == '.')
        ++u;
    if (u >= text.size() || text[u] != '~')
        return std::nullopt;
    size_t c = u + 1;
    size_t nameEnd;
    if (StartsWith(text, c, "Ts")) {
        if (IsLevelDigit(text, c + 2) && StartsWith(text, c + 3, ">"))
            nameEnd = c + 3;
        else if (StartsWith(text, c + 2, ">"))
            nameEnd = c + 2;
        else
            return std::nullopt;
    } else if (StartsWith(text, c, "Rf>") || StartsWith(text, c, "Nb>")) {
        nameEnd = c + 2;
    } else {
        return std::nullopt;
    }
    PairedMatch m;
    m.close = text.substr(c, nameEnd - c);
    m.end = nameEnd + 1;
    return m;
}

// "<((T)S[1-6]?|(R)F[^>]*|(N)B[^>]*?)~\.*~(Ts[1-6]?|Rf|Nb)>" at position s.
std::optional<PairedMatch> MatchJoinedToken(std::string_view text, size_t s)
{
    std::optional<PairedMatch> m;
    size_t openEnd = 0;
    if (StartsWith(text, s + 1, "TS")) {
        size_t p = s + 3;
        if (IsLevelDigit(text, p) && (m = MatchTokenTail(text, p + 1)))
            openEnd = p + 1;
        else if ((m = MatchTokenTail(text, p)))
            openEnd = p;
    } else if (StartsWith(text, s + 1, "RF") || StartsWith(text, s + 1, "NB")) {
        // The attributes cannot hold a ">", so the token ends at the first
        // ">"; RF takes the longest opening text that leaves a valid tail, NB
        // the shortest.
        size_t gt = text.find('>', s + 3);
        if (gt == npos)
            return std::nullopt;
        if (text[s + 1] == 'R') {
            for (size_t k = gt + 1; k-- > s + 3 && !m;)
                if ((m = MatchTokenTail(text, k)))
                    openEnd = k;
        } else {
            for (size_t k = s + 3; k <= gt && !m; ++k)
                if ((m = MatchTokenTail(text, k)))
                    openEnd = k;
        }
    }
    if (m)
        m->open = text.substr(s + 1, openEnd - s - 1);
    return m;
}

// The tokens SplitPairedTags splits, in order: found(start, match) for each.
// The scan stops when found returns false, and says whether it went through.
template <typename Found>
bool ForEachJoinedToken(std::string_view text, Found&& found)
{
    for (size_t s = text.find('<'); s != npos; s = text.find('<', s)) {
        std::optional<PairedMatch> m = MatchJoinedToken(text, s);
        if (!m) {
            ++s;
            continue;
        }
        if (!found(s, *m))
            return false;
        s = m->end;
    }
    return true;
}

// Where the opening text of a token JoinPairedTags made ends, and where the
// token ends.
struct TMadeToken {
    size_t openEnd;
    size_t end;
};

// True when SplitPairedTags gives joined text back as it was: it finds the
// tokens that were made and no others, each with its opening text ending
// where it was made (a match may start at an earlier "<", whose text then
// stays as it is). Text that already held a token's form (damaged module
// text) can add a token.
bool SplitsBackAsMade(std::string_view joined, const std::vector<TMadeToken>& made)
{
    size_t i = 0;
    const bool scanned = ForEachJoinedToken(joined, [&](size_t s, const PairedMatch& m) {
        const bool asMade = i < made.size() && made[i].openEnd == s + 1 + m.open.size() && made[i].end == m.end;
        ++i;
        return asMade;
    });
    return scanned && i == made.size();
}

} // namespace

void ProcessTags(std::string_view text, bool& hadText, std::string& output, const TTagHandler& handler)
{
    std::string result;
    result.reserve(text.size());
    std::string handlerOutput;
    std::string tagText;
    size_t pending = 0;  // start of the text not yet written or skipped
    size_t tagStart = 0; // first character of the open tag's text
    bool tagOpen = false;
    int depth = 0;

    size_t i = 0;
    while (i < text.size()) {
        size_t next = FindAngle(text, i);
        if (next == npos)
            next = text.size();
        if (!tagOpen && next > i)
            hadText = true;
        if (next == text.size())
            break;
        i = next;
        if (text[i] == '<') {
            if (tagOpen) {
                result.append(text.substr(pending, i - pending));
                pending = i;
            }
            tagOpen = true;
            tagStart = i + 1;
        } else if (tagOpen) {
            tagText.assign(text.substr(tagStart, i - tagStart));
            if (depth == 0)
                result.append(text.substr(pending, tagStart - 1 - pending));
            switch (handler(tagText, handlerOutput)) {
            case TTagAction::Drop:
                break;
            case TTagAction::Keep:
                if (depth == 0) {
                    result += '<';
                    result += tagText;
                    result += '>';
                }
                break;
            case TTagAction::Replace:
                if (depth == 0)
                    result += handlerOutput;
                break;
            case TTagAction::HideStart:
                ++depth;
                break;
            case TTagAction::HideEnd:
                --depth;
                break;
            }
            pending = i + 1;
            tagOpen = false;
        }
        ++i;
    }
    result.append(text.substr(pending));
    output = std::move(result);
}

void StripTagsInPlace(std::string& text, std::vector<int>* positions)
{
    constexpr char Marker = 7;
    const std::string_view view(text);
    size_t w = 0;
    int depth = 0;
    bool separatorDue = false;
    bool tagOpen = false;
    size_t tagStart = 0;
    size_t pending = 0;

    // Keeps the ordinary text [from, to) while no block is hidden. A due
    // separator goes in front as a marker; at least one whole tag was skipped
    // since the last write, so the writes never overtake the reads.
    auto keep = [&](size_t from, size_t to) {
        if (from == to || depth != 0)
            return;
        if (separatorDue) {
            text[w++] = Marker;
            separatorDue = false;
        }
        std::memmove(text.data() + w, text.data() + from, to - from);
        w += to - from;
    };

    for (size_t i = FindAngle(view, 0); i != npos; i = FindAngle(view, i + 1)) {
        if (view[i] == '<') {
            // Text before it, or an earlier "<" that this one turns into text.
            keep(pending, i);
            pending = i;
            tagOpen = true;
            tagStart = i + 1;
            continue;
        }
        if (!tagOpen)
            continue; // a stray ">" is ordinary text
        std::string_view name = StripName(view.substr(tagStart, i - tagStart));
        static constexpr std::string_view Openers[] = {"TS", "RF", "TS1", "TS2", "TS3", "TS4", "TS5", "TS6", "NB"};
        static constexpr std::string_view Closers[] = {"Ts", "Rf", "Ts1", "Ts2", "Ts3", "Ts4", "Ts5", "Ts6", "Nb"};
        for (std::string_view o : Openers)
            if (name == o)
                ++depth;
        for (std::string_view c : Closers)
            if (name == c && depth > 0)
                --depth;
        if (depth == 0 ? (name.starts_with("CI") || name.starts_with("CL") || name.starts_with("CM"))
                       : name.starts_with("TS"))
            separatorDue = true;
        tagOpen = false;
        pending = i + 1;
    }
    keep(pending, view.size());
    text.resize(w);

    // Second pass: a marker next to a blank goes, any other becomes one blank.
    char* data = text.data();
    char* first = static_cast<char*>(std::memchr(data, Marker, text.size()));
    if (!first)
        return;
    size_t out = size_t(first - data);
    char before = out > 0 ? data[out - 1] : '\0'; // as it stood before compaction
    for (size_t r = out; r < text.size(); ++r) {
        char c = data[r];
        if (c == Marker) {
            bool blankAfter = r + 1 < text.size() && data[r + 1] == ' ';
            if (before != ' ' && !blankAfter) {
                data[out++] = ' ';
                if (positions)
                    positions->push_back(int(out));
            }
        } else {
            data[out++] = c;
        }
        before = c;
    }
    text.resize(out);
}

void RemoveTags(std::string& text)
{
    // Tags as the tokenizer reads them: a "<" inside an open tag makes the
    // earlier "<" and what followed it text, and so does a "<" left open at
    // the end. Only the "<" and ">" characters themselves always go.
    size_t w = 0;
    size_t tagStart = 0;
    bool tagOpen = false;
    auto keep = [&](size_t from, size_t to) {
        std::memmove(text.data() + w, text.data() + from, to - from);
        w += to - from;
    };
    for (size_t r = 0; r < text.size(); ++r) {
        const char c = text[r];
        if (c == '<') {
            if (tagOpen)
                keep(tagStart, r);
            tagOpen = true;
            tagStart = r + 1;
        } else if (c == '>') {
            tagOpen = false;
        } else if (!tagOpen) {
            text[w++] = c;
        }
    }
    if (tagOpen)
        keep(tagStart, text.size());
    text.resize(w);
}

void StripTags(std::string_view text, std::string& output)
{
    TFacade facade;
    bool hadText = false;
    ProcessTags(text, hadText, output, [&facade](const std::string& tagText, std::string& out) {
        return facade.ClassifyTag(tagText, out);
    });
}

bool ContainsHtmlTags(std::string_view text)
{
    static constexpr std::string_view HtmlNames[] = {"html", "meta", "body", "head",   "title", "table",
                                                     "br",   "p",    "div",  "span",   "class", "b",
                                                     "i",    "u",    "font", "center", "a"};
    bool tagOpen = false;
    size_t tagStart = 0;
    for (size_t i = FindAngle(text, 0); i != npos; i = FindAngle(text, i + 1)) {
        if (text[i] == '<') {
            tagOpen = true;
            tagStart = i + 1;
        } else if (tagOpen) {
            tagOpen = false;
            std::string word = FirstWord(text.substr(tagStart, i - tagStart));
            for (std::string_view name : HtmlNames)
                if (SameTextAscii(word, name))
                    return true;
        }
    }
    return false;
}

void JoinPairedTags(std::string& text, std::vector<std::string>& store)
{
    store.clear();
    const std::string_view view(text);
    TPairedScan scan(view);
    std::string result;
    std::vector<TMadeToken> made;
    size_t copied = 0;
    for (size_t s = view.find('<'); s != npos; s = view.find('<', s)) {
        std::optional<PairedMatch> m = MatchPairedBlock(view, s, scan);
        if (!m) {
            ++s;
            continue;
        }
        if (store.empty())
            result.reserve(text.size());
        result.append(view.substr(copied, s - copied));
        result += '<';
        result += m->open;
        const size_t openEnd = result.size();
        result += '~';
        result.append(m->content.size(), '.');
        result += '~';
        result += m->close;
        result += '>';
        made.push_back({openEnd, result.size()});
        store.emplace_back(m->content);
        copied = s = m->end;
    }
    if (store.empty())
        return;
    result.append(view.substr(copied));
    // Text that cannot be joined so that it splits back is left as it is:
    // it costs only the verse's highlights their place beside the blocks.
    if (!SplitsBackAsMade(result, made)) {
        store.clear();
        return;
    }
    text = std::move(result);
}

void SplitPairedTags(std::string& text, const std::vector<std::string>& store)
{
    // Nothing was joined; a token's form in the text is the text's own.
    if (store.empty())
        return;
    const std::string_view view(text);
    std::string result;
    size_t copied = 0;
    size_t counter = 0;
    ForEachJoinedToken(view, [&](size_t s, const PairedMatch& m) {
        if (counter >= store.size())
            throw ERangeError(QStringLiteral("A joined block has no stored content (block %1, %2 stored)")
                                  .arg(counter + 1)
                                  .arg(store.size()));
        if (counter == 0)
            result.reserve(text.size() + 64);
        result.append(view.substr(copied, s - copied));
        result += '<';
        result += m.open;
        result += '>';
        result += store[counter];
        result += '<';
        result += m.close;
        result += '>';
        ++counter;
        copied = m.end;
        return true;
    });
    if (counter == 0)
        return;
    result.append(view.substr(copied));
    text = std::move(result);
}

std::string FirstWord(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && !IsWordChar(text[start]))
        ++start;
    size_t end = start;
    while (end < text.size() && IsWordChar(text[end]))
        ++end;
    return std::string(text.substr(start, end - start));
}

} // namespace Filters
