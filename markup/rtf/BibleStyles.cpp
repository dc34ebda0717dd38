/*
 * Appends the view's text colours to the helper's list and shifts repeated ones slightly, so that
 * every entry can be told from its duplicates by value.
 */
#include "markup/rtf/BibleStyles.h"

#include "markup/rtf/uFilters.h"

namespace {

constexpr int MaxSearches = 10000;

} // namespace

void BuildColorList(TParsingHelper& helper) {
    const TBibleFormatOptions& o = helper.FormatOptions;
    std::vector<TColor>& list = helper.ColorList;
    list.insert(list.end(), {o.FontColor, o.AddedColor, o.WordsOfChristColor, o.StrongsColor, o.MorphColor,
                             o.FootnotesColor, o.XrefsColor, o.HeadingsColor, o.OTQuotesColor, o.LinkColor,
                             o.HeaderColor});
    // An RTF reader that merges equal colours would merge their meanings.
    size_t i = 0;
    for (int searches = 0; i < list.size() && searches < MaxSearches; ++searches) {
        size_t j = i + 1;
        while (j < list.size() && list[j] != list[i])
            ++j;
        if (j == list.size()) {
            ++i;
            continue;
        }
        const TColor rgb = ColorToRGB(list[j]);
        const int blue = GetBValue(rgb);
        // One step of blue is too small to see: blue 0 becomes 1, 255 becomes 254. Turning at 127
        // keeps the value within 0 to 255.
        list[j] = RGB(GetRValue(rgb), GetGValue(rgb), blue < 127 ? blue + 1 : blue - 1);
    }
}
