#pragma once
// One verse of one Bible volume into a part of a rich-text document (the
// document or a table cell): the verse is read with the user's highlights
// and the search hits to mark, its paragraph and heading tags are tidied
// for the display options, the tag converter turns it into RTF, and the RTF
// is read in so that it continues the paragraph already begun (the verse
// number), every new item tagged with the verse and the volume.

#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <string>
#include <string_view>

class IMatch;
class TParsingHelper;
class TRVDocument;

namespace RvBibleUtil {

// Appends the verse at the packed reference to the container. extraTag
// (8-bit) goes into every new item's tag before the verse and volume
// flags; baseSize is the text size in points before the volume's step.
// The caller has begun the verse in the helper (BeginVerse, headings).
void RenderVerse(TRVDocument& container, TBCV reference, const TVsRefArray& refs, const TVolumePtr& volume,
                 TParsingHelper& helper, const std::string& extraTag, int baseSize);

// The first entry for the verse whose hits were found in the volume; an
// entry without hits when there is none.
TVsRef FindVsRef(const TVsRefArray& refs, int verseIndex, const TVolumePtr& volume);

// Each blank at the start of a UTF-8 text becomes U+200B, so that the
// positions of search hits still match after the layout drops them.
void LeadingBlanksToZwsp(std::string& text);

// The replacement of one run of paragraph tags: the run without its tags;
// a run that leaves nothing between two words that touch it becomes a
// block holding one blank ("<NB> <Nb>").
std::string ParagraphRunCallback(const IMatch& match);

} // namespace RvBibleUtil
