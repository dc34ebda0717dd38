#pragma once
// The ranges a reading of free text appends, in dotted form.

#include "foundation/refs/VerseRefDetection.h"

#include <gtest/gtest.h>
#include <string>

// The ranges read, in dotted form, separated by blanks; every range has its
// start and end position.
inline std::string ParsedRanges(const QString& text, int book = 0, int chapter = 0) {
    TBCVRs refs;
    std::vector<int> starts, ends;
    Utils::ParseVerseRefs(text, refs, starts, ends, book, chapter);
    EXPECT_EQ(starts.size(), refs.size());
    EXPECT_EQ(ends.size(), refs.size());
    std::string out;
    for (const TBCVR& range : refs)
        out += (out.empty() ? "" : " ") + BCVRToDottedStr(range);
    return out;
}
