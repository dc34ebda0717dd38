#include "markup/tags/HtmlFmt.h"

#include "foundation/text/TextUtils.h"

#include <QString>

#include <algorithm>

namespace HtmlFmt {

namespace {

void SortByKind(TTagDataList& list)
{
    std::stable_sort(list.begin(), list.end(), [](const TTagData& a, const TTagData& b) { return a.Kind < b.Kind; });
}

// The opening and closing tag texts of a kind; false for kinds that insert
// nothing and for a value (read from the highlight file) that would break
// out of its attribute.
bool KindTags(uint8_t kind, const std::string& value, std::string& open, std::string& close)
{
    const bool valueFits = value.find_first_of("\"<>") == std::string::npos;
    switch (kind) {
    case TTagData::kindBorder:
        open = "span style=\"border-bottom:" + value + ";\"";
        close = "/span";
        return valueFits;
    case TTagData::kindBackground:
        open = "span style=\"background:" + value + "\"";
        close = "/span";
        return valueFits;
    case TTagData::kindFontColor:
        open = "font color=\"" + value + "\"";
        close = "/font";
        return valueFits;
    case TTagData::kindBold:
        open = "b";
        close = "/b";
        return true;
    case TTagData::kindItalic:
        open = "i";
        close = "/i";
        return true;
    default:
        return false;
    }
}

std::u16string ToU16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

QString FromU16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// 8-bit tag texts stay bytes as they are; wide ones are the UTF-16 form of the
// (UTF-8) value.
template <typename Char>
std::basic_string<Char> TagText(const std::string& text)
{
    if constexpr (sizeof(Char) == 1)
        return text;
    else
        return ToU16(UTF8ToWide(text));
}

template <typename Char>
struct Tag {
    std::basic_string<Char> text; // without "<" and ">"
    int pos;                      // plain characters before the tag
};

template <typename Char>
using TagList = std::vector<Tag<Char>>;

// Splits tagged text into its plain characters and its tags, walking it like
// the tag tokenizer: a "<" inside a tag makes the earlier "<" and what
// followed it plain text, and so does a tag left open at the end.
template <typename Char>
void ExtractTags(std::basic_string_view<Char> text, std::basic_string<Char>& plain, TagList<Char>& tags)
{
    plain.clear();
    plain.reserve(text.size());
    tags.clear();
    size_t pending = 0;
    size_t tagStart = 0;
    bool tagOpen = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == Char('<')) {
            plain.append(text.substr(pending, i - pending));
            pending = i;
            tagOpen = true;
            tagStart = i + 1;
        } else if (text[i] == Char('>') && tagOpen) {
            tags.push_back({std::basic_string<Char>(text.substr(tagStart, i - tagStart)), int(plain.size())});
            pending = i + 1;
            tagOpen = false;
        }
    }
    plain.append(text.substr(pending));
}

// Index of the first tag whose position is greater than pos: a tag inserted
// there goes after every tag already at pos.
template <typename Char>
size_t FindTagSlot(const TagList<Char>& tags, int pos)
{
    auto it = std::upper_bound(tags.begin(), tags.end(), pos, [](int p, const Tag<Char>& t) { return p < t.pos; });
    return size_t(it - tags.begin());
}

// Inserts open at from and close at to, split at every existing tag inside
// the range so that no pair crosses another tag.
template <typename Char>
void InsertTagPair(TagList<Char>& tags, const std::basic_string<Char>& open, const std::basic_string<Char>& close,
                   int from, int to)
{
    for (;;) {
        const size_t i = FindTagSlot(tags, from);
        const size_t j = FindTagSlot(tags, to);
        if (i == j) {
            tags.insert(tags.begin() + ptrdiff_t(j), {close, to});
            tags.insert(tags.begin() + ptrdiff_t(i), {open, from});
            return;
        }
        // The tag at i lies inside the range: close before it, go on after.
        tags.insert(tags.begin() + ptrdiff_t(i), {open, from});
        const int q = tags[i + 1].pos;
        tags.insert(tags.begin() + ptrdiff_t(i) + 1, {close, q});
        if (q == to)
            return;
        from = q;
    }
}

template <typename Char>
std::basic_string<Char> RebuildText(const std::basic_string<Char>& plain, const TagList<Char>& tags)
{
    size_t size = plain.size();
    for (const auto& t : tags)
        size += t.text.size() + 2;
    std::basic_string<Char> out;
    out.reserve(size);
    size_t written = 0;
    for (const auto& t : tags) {
        const size_t p = std::min(size_t(std::max(t.pos, 0)), plain.size());
        if (p > written) {
            out.append(plain, written, p - written);
            written = p;
        }
        out += Char('<');
        out += t.text;
        out += Char('>');
    }
    out.append(plain, written);
    return out;
}

template <typename Char>
std::basic_string<Char> InsertTagsImpl(std::basic_string_view<Char> text, TTagDataList& list)
{
    SortByKind(list);
    std::basic_string<Char> plain;
    TagList<Char> tags;
    ExtractTags(text, plain, tags);
    std::string open;
    std::string close;
    const int length = int(plain.size());
    for (const TTagData& r : list) {
        // A range past the plain text would only add an empty pair at its end.
        const int from = std::clamp(r.StartPos, 0, length);
        const int to = std::clamp(r.EndPos, 0, length);
        if (to <= from || !KindTags(r.Kind, r.Value, open, close))
            continue;
        InsertTagPair(tags, TagText<Char>(open), TagText<Char>(close), from, to);
    }
    return RebuildText(plain, tags);
}

template <typename Char>
int PlainLength(std::basic_string_view<Char> text)
{
    std::basic_string<Char> plain;
    TagList<Char> tags;
    ExtractTags(text, plain, tags);
    return int(plain.size());
}

// Ranges read from a file may point anywhere; none reaches past the verse.
void ClampRanges(TTagDataList& list, int length)
{
    for (TTagData& r : list) {
        r.StartPos = std::clamp(r.StartPos, 0, length);
        r.EndPos = std::clamp(r.EndPos, 0, length);
    }
}

// Merges [from, to) with value into the ranges of its kind, as if each
// position held the value of its range: without toggle the range's positions
// take the value (an empty one clears them); with toggle a range of mixed
// values takes its first position's value, a uniform one is switched on or
// off. The positions are handled as stretches between range bounds, so a
// range's size costs nothing.
void MergeRange(TTagDataList& list, uint8_t kind, const std::string& value, int from, int to, bool toggle)
{
    std::vector<TTagData> own;
    auto rest = std::stable_partition(list.begin(), list.end(), [kind](const TTagData& r) { return r.Kind != kind; });
    own.assign(std::make_move_iterator(rest), std::make_move_iterator(list.end()));
    list.erase(rest, list.end());

    from = std::max(from, 0);
    to = std::max(to, 0);
    std::vector<int> cuts = {from, to};
    for (const TTagData& r : own) {
        cuts.push_back(std::max(r.StartPos, 0));
        cuts.push_back(std::max(r.EndPos, 0));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    auto segmentAt = [&cuts](int pos) { return size_t(std::lower_bound(cuts.begin(), cuts.end(), pos) - cuts.begin()); };

    // values[s] is the value of the stretch [cuts[s], cuts[s + 1]).
    std::vector<std::string> values(cuts.size() - 1);
    auto fill = [&](int start, int end, const std::string& v) {
        if (end <= start)
            return;
        for (size_t s = segmentAt(start), e = segmentAt(end); s < e; ++s)
            values[s] = v;
    };
    for (const TTagData& r : own)
        fill(std::max(r.StartPos, 0), std::max(r.EndPos, 0), r.Value);

    if (to > from) {
        if (!toggle) {
            fill(from, to, value);
        } else {
            const size_t first = segmentAt(from);
            const size_t end = segmentAt(to);
            const std::string firstValue = values[first];
            bool mixed = false;
            for (size_t s = first + 1; s < end && !mixed; ++s)
                mixed = values[s] != firstValue;
            if (mixed)
                fill(from, to, firstValue);
            else
                fill(from, to, firstValue.empty() ? value : std::string());
        }
    }

    for (size_t s = 0; s < values.size();) {
        if (values[s].empty()) {
            ++s;
            continue;
        }
        size_t e = s + 1;
        while (e < values.size() && values[e] == values[s])
            ++e;
        list.emplace_back(values[s], cuts[s], cuts[e], kind);
        s = e;
    }
}

template <typename Char>
void AddRangeImpl(std::basic_string_view<Char> text, int from, std::basic_string<Char>* output, TTagDataList& list,
                  uint8_t kind, std::string value, int to)
{
    SortByKind(list);
    if (value == NoValue)
        value.clear();
    else if (value.empty())
        value = " ";
    if (!text.empty()) {
        const int length = PlainLength(text);
        ClampRanges(list, length);
        if (from != -1) {
            from = std::clamp(from, 0, length);
            to = std::clamp(to, 0, length);
        }
    }
    if (from != -1)
        MergeRange(list, kind, value, from, to, kind == TTagData::kindBold || kind == TTagData::kindItalic);
    if (!text.empty())
        *output = InsertTagsImpl(text, list);
}

} // namespace

void AddRange(std::string_view text, int from, std::string& output, TTagDataList& list, uint8_t kind,
              std::string value, int to)
{
    std::string result;
    AddRangeImpl(text, from, &result, list, kind, std::move(value), to);
    if (!text.empty())
        output = std::move(result);
}

void AddRangeW(const QString& text, int from, QString& output, TTagDataList& list, uint8_t kind, std::string value,
               int to)
{
    const std::u16string wide = ToU16(text);
    std::u16string result;
    AddRangeImpl(std::u16string_view(wide), from, &result, list, kind, std::move(value), to);
    if (!text.isEmpty())
        output = FromU16(result);
}

void InsertTags(std::string_view text, TTagDataList& list, std::string& output)
{
    output = InsertTagsImpl(text, list);
}

void InsertTagsW(const QString& text, TTagDataList& list, QString& output)
{
    output = FromU16(InsertTagsImpl(std::u16string_view(ToU16(text)), list));
}

} // namespace HtmlFmt
