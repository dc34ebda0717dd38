#pragma once
// A range of items of one document part, as the writers take it: from the
// place (startItem, startOffset) to the place (endItem, endOffset) in item
// offsets (1 .. length + 1 in a text item, 0 or 1 around any other item).

#include <climits>

class TRVDocument;

struct TRVItemRange {
    int First = 0;     // first item written
    int FirstFrom = 0; // first character of it written (text items)
    int Last = -1;     // last item written
    int LastTo = INT_MAX; // characters of it written, counted from its start

    // All items of the part.
    static TRVItemRange Whole(const TRVDocument& part);
    // The places in either order; ERangeError for one outside the part.
    static TRVItemRange Between(const TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset);

    bool IsEmpty() const { return Last < First; }
    // Characters [from, to) of text item i that the range holds.
    int From(int item) const { return item == First ? FirstFrom : 0; }
    int To(int item, int length) const { return item == Last && LastTo < length ? LastTo : length; }
};
