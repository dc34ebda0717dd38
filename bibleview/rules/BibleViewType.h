#pragma once
// How a Bible view shows a passage, apart from the view: the rules of the
// shell's navigation texts read it too.

#include <cstdint>

// Stored as "dbv.view.type"; the values are the stored ones.
enum class TViewType : std::uint8_t {
    vtSingle = 1,   // one chapter of one volume
    vtParallel = 2, // the same passage of several volumes in one table
    vtVerseList = 3,
};
