/*
 * Keeps the lists of text and paragraph styles, addressed by index, and finds a style equal to a
 * given one without comparing it with the whole list. Each list has a hash index that is brought
 * up to date lazily: the non-const accessors only note which style was handed out, and the next
 * lookup rehashes the noted styles and indexes the appended ones. The add-if-needed methods build
 * on that lookup, so equal styles share one index. List marker text and a clamping conversion to
 * int are here too.
 */
#include "platform/richtext/RVStyle.h"

#include "foundation/base/ovExceptions.h"
#include "platform/richtext/RVNotes.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

namespace {

// Being a template on the list type, it serves const and non-const lists alike. On an empty list
// the message's range reads 0..-1.
template <class List>
auto& CheckedAt(List& list, int index, const char* what) {
    if (index < 0 || index >= int(list.size()))
        throw ERangeError(QStringLiteral("%1 style index %2 out of range (0..%3)")
                              .arg(QLatin1String(what))
                              .arg(index)
                              .arg(int(list.size()) - 1));
    return list[size_t(index)];
}

template <class T>
void MixHash(std::size_t& h, const T& value) {
    h ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

void MixHash(std::size_t& h, const QString& value) { MixHash(h, std::size_t(qHash(value))); }

} // namespace

TRVStyle::TRVStyle() {
    TRVTextStyle text;
    text.StyleName = QStringLiteral("Normal text");
    FTextStyles.push_back(text);
    TRVParaStyle para;
    para.StyleName = QStringLiteral("Paragraph Style");
    FParaStyles.push_back(para);
}

// Whatever is mixed in here must also count in IsEqual, or equal styles would get different hashes
// and Find would miss them. StyleName is left out so that a lookup ignoring names can still match.
std::size_t HashOf(const TRVTextProps& p) {
    std::size_t h = 0;
    MixHash(h, p.FontName), MixHash(h, p.SizeDouble), MixHash(h, p.Color), MixHash(h, p.BackColor), MixHash(h, p.Style);
    MixHash(h, p.UnderlineType), MixHash(h, p.UnderlineColor), MixHash(h, p.SubSuperScriptType), MixHash(h, p.VShift);
    MixHash(h, p.Charset), MixHash(h, p.Unicode), MixHash(h, p.BiDiMode), MixHash(h, p.Jump), MixHash(h, p.HoverColor);
    MixHash(h, p.HoverBackColor), MixHash(h, p.HoverEffects), MixHash(h, p.Protection), MixHash(h, p.CharSpacing), MixHash(h, p.Hidden);
    return h;
}

std::size_t HashOf(const TRVParaProps& p) {
    std::size_t h = 0;
    MixHash(h, p.Alignment), MixHash(h, p.LeftIndent), MixHash(h, p.RightIndent), MixHash(h, p.FirstIndent), MixHash(h, p.SpaceBefore);
    MixHash(h, p.SpaceAfter), MixHash(h, p.LineSpacing), MixHash(h, p.LineSpacingType), MixHash(h, p.Border.Style);
    MixHash(h, p.Border.Width), MixHash(h, p.Border.Color), MixHash(h, p.Border.VisibleBorders), MixHash(h, p.Background.Color);
    MixHash(h, p.Options), MixHash(h, p.BiDiMode), MixHash(h, p.ListKind), MixHash(h, p.Tabs.size());
    MixHash(h, p.ListLevel), MixHash(h, p.ListStart);
    MixHash(h, p.OutlineLevel);
    // Only the positions are mixed in; tabs differing otherwise share a hash, and IsEqual tells
    // them apart.
    for (const TRVTab& tab : p.Tabs)
        MixHash(h, tab.Position);
    return h;
}

// The caller may edit the style through the reference, so its index is noted for rehashing. Take a
// fresh reference after a lookup, which clears the notes, and after adding a style, which may move
// the vector's storage.
TRVTextStyle& TRVStyle::TextStyle(int index) {
    TRVTextStyle& style = CheckedAt(FTextStyles, index, "Text");
    FTextIndex.NoteChange(index);
    return style;
}

const TRVTextStyle& TRVStyle::TextStyle(int index) const { return CheckedAt(FTextStyles, index, "Text"); }

TRVParaStyle& TRVStyle::ParaStyle(int index) {
    TRVParaStyle& style = CheckedAt(FParaStyles, index, "Paragraph");
    FParaIndex.NoteChange(index);
    return style;
}

const TRVParaStyle& TRVStyle::ParaStyle(int index) const { return CheckedAt(FParaStyles, index, "Paragraph"); }

// Nothing is noted for the index: Find sees that the list has outgrown its hashes.
int TRVStyle::AddTextStyle(const TRVTextStyle& style) {
    FTextStyles.push_back(style);
    return int(FTextStyles.size()) - 1;
}

int TRVStyle::AddParaStyle(const TRVParaStyle& style) {
    FParaStyles.push_back(style);
    return int(FParaStyles.size()) - 1;
}

void TRVStyle::TIndex::NoteChange(int i) {
    if (!Valid)
        return;
    // Bounds the notes: with 3 hashed styles the fourth note drops the index, and the next Find
    // rebuilds it whole.
    if (Changed.size() >= Hashes.size()) {
        Valid = false;
        Changed.clear();
        return;
    }
    Changed.push_back(i);
}

// Returns the lowest index of an equal style, or -1. Hashes[i] is the hash under which style i is
// filed in Entries, so the two must change together.
template <class Style>
int TRVStyle::Find(const std::vector<Style>& list, TIndex& index, const Style& style, bool sameName) {
    auto unindex = [&](int i) {
        for (auto [it, end] = index.Entries.equal_range(index.Hashes[size_t(i)]); it != end; ++it)
            if (it->second == i) {
                index.Entries.erase(it);
                return;
            }
    };
    if (!index.Valid || index.Hashes.size() > list.size()) {
        index = TIndex();
    } else {
        // A style handed out more than once is indexed anew once.
        for (int i : index.Changed)
            if (size_t(i) < index.Hashes.size() && index.Hashes[size_t(i)] != HashOf(list[size_t(i)])) {
                // Must come before the new hash is stored, as the entry is looked up by the old
                // one.
                unindex(i);
                index.Hashes[size_t(i)] = HashOf(list[size_t(i)]);
                index.Entries.emplace(index.Hashes[size_t(i)], i);
            }
    }
    index.Changed.clear();
    for (size_t i = index.Hashes.size(); i < list.size(); ++i) {
        index.Hashes.push_back(HashOf(list[i]));
        index.Entries.emplace(index.Hashes.back(), int(i));
    }
    int found = -1;
    for (auto [it, end] = index.Entries.equal_range(HashOf(style)); it != end; ++it) {
        const Style& candidate = list[size_t(it->second)];
        // Entries with equal hashes come in no useful order, so the smallest index is picked
        // explicitly.
        if ((found < 0 || it->second < found) && candidate.IsEqual(style)
            && (!sameName || candidate.StyleName == style.StyleName))
            found = it->second;
    }
    return found;
}

int TRVStyle::FindTextStyle(const TRVTextStyle& style, bool sameName) const {
    return Find(FTextStyles, FTextIndex, style, sameName);
}

int TRVStyle::FindParaStyle(const TRVParaStyle& style, bool sameName) const {
    return Find(FParaStyles, FParaIndex, style, sameName);
}

int TRVStyle::AddTextStyleIfNeeded(const TRVTextStyle& style) {
    const int found = FindTextStyle(style);
    if (found >= 0)
        return found;
    TRVTextStyle added = style;
    added.Standard = false;
    return AddTextStyle(added);
}

int TRVStyle::AddParaStyleIfNeeded(const TRVParaStyle& style) {
    const int found = FindParaStyle(style);
    if (found >= 0)
        return found;
    TRVParaStyle added = style;
    added.Standard = false;
    return AddParaStyle(added);
}

QString ListMarker(TRVListKind kind, int number) {
    switch (kind) {
    case TRVListKind::Bullet:
        return QString(QChar(0x2022));
    case TRVListKind::None:
        return QString();
    // Decimal itself gives 0, the first TRVSeqType; a new numbered kind needs the same place in
    // both enums.
    default:
        // The numbered kinds follow the numberings' order from Decimal on.
        return RVSeqText(TRVSeqType(int(kind) - int(TRVListKind::Decimal)), number) + QLatin1Char('.');
    }
    return QString();
}

int RVLimits::ToInt(double value, int lo, int hi) {
    // NaN would pass through clamp unchanged, and lround has no defined result for it.
    if (std::isnan(value))
        return lo;
    // Clamping first keeps huge values within int. Halves round away from zero: 2.5 within 0..10
    // gives 3, and 1e12 gives 10.
    return int(std::lround(std::clamp(value, double(lo), double(hi))));
}
