#pragma once
// What the list and pop-up renderers change in a view's display options:
// the parts that belong to a whole chapter go, and the user's formatting
// comes from the first highlights table of the user's data.

#include "markup/links/TBibleFormatOptions.h"
#include "store/TUserDataManager.h"

namespace RvBibleUtil {

inline void SwitchOffChapterParts(TBibleFormatOptions& o) {
    o.ShowXrefs = false;
    o.ShowFootnotes = false;
    o.ShowHeaderFooter = false;
    o.ShowHeadings = false;
}

// The first highlights table, or none.
inline TBibleHL* FirstUserHighlights() {
    const TUserDataManager* manager = UserDataManager();
    return manager && manager->GetHighlightsCount() > 0 ? manager->GetHighlights(0) : nullptr;
}

} // namespace RvBibleUtil
