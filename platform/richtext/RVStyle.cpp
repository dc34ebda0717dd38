#include "platform/richtext/RVStyle.h"

#include "foundation/ovExceptions.h"

#include <algorithm>
#include <cmath>

namespace {

template <class List>
auto& CheckedAt(List& list, int index, const char* what) {
    if (index < 0 || index >= int(list.size()))
        throw ERangeError(QStringLiteral("%1 style index %2 out of range (0..%3)")
                              .arg(QLatin1String(what))
                              .arg(index)
                              .arg(int(list.size()) - 1));
    return list[size_t(index)];
}

template <class List, class Style>
int FindEqual(const List& list, const Style& style) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].IsEqual(style))
            return int(i);
    return -1;
}

} // namespace

TRVStyle::TRVStyle() {
    TRVTextStyle text;
    text.StyleName = QStringLiteral("Normal text");
    FTextStyles.push_back(text);
    TRVParaStyle para;
    para.StyleName = QStringLiteral("Paragraph Style");
    FParaStyles.push_back(para);
}

TRVTextStyle& TRVStyle::TextStyle(int index) { return CheckedAt(FTextStyles, index, "Text"); }
const TRVTextStyle& TRVStyle::TextStyle(int index) const { return CheckedAt(FTextStyles, index, "Text"); }
TRVParaStyle& TRVStyle::ParaStyle(int index) { return CheckedAt(FParaStyles, index, "Paragraph"); }
const TRVParaStyle& TRVStyle::ParaStyle(int index) const { return CheckedAt(FParaStyles, index, "Paragraph"); }

int TRVStyle::AddTextStyle(const TRVTextStyle& style) {
    FTextStyles.push_back(style);
    return int(FTextStyles.size()) - 1;
}

int TRVStyle::AddParaStyle(const TRVParaStyle& style) {
    FParaStyles.push_back(style);
    return int(FParaStyles.size()) - 1;
}

int TRVStyle::FindTextStyle(const TRVTextStyle& style) const { return FindEqual(FTextStyles, style); }
int TRVStyle::FindParaStyle(const TRVParaStyle& style) const { return FindEqual(FParaStyles, style); }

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

int RVLimits::ToInt(double value, int lo, int hi) {
    if (std::isnan(value))
        return lo;
    return int(std::lround(std::clamp(value, double(lo), double(hi))));
}
