#pragma once
// Carries the tag handler that makes search text (Filters::StripTags).

#include "markup/tags/Filters.h"

class TFacade {
public:
    // Looks at the first three characters of the tag text, or the first two
    // when the third is a blank: headings of levels up to 3 ("TS", "TS1".."TS3"),
    // footnotes ("RF") and NB blocks start hiding and their closing names stop
    // it; Strong's tags ("WG..", "WH..") are kept; everything else is dropped.
    TTagAction ClassifyTag(const std::string& tagText, std::string& output) const;
};
