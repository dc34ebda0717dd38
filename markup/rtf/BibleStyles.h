#pragma once
// The colours of a Bible document: the colour table from which the tag
// converter numbers its RTF colours (\cf n is entry n of the helper's
// ColorList).

class TParsingHelper;

// Appends, in this order, the text, added words, words of Christ, Strong's,
// morphology, footnotes, cross references, headings, Old Testament
// quotations, links and header colours of the helper's display options
// (\cf0 .. \cf10 when the list was empty), then makes every entry of the
// list distinct: a later entry equal to an earlier one has its blue moved
// by one (up below 127, else down) until it differs. At most 10000
// comparisons of an entry with the rest are made.
void BuildColorList(TParsingHelper& helper);
