#pragma once
// Cutting Bible passages into the sessions of a reading plan: into a given
// number of sessions (one per reading day), or into sessions of a fixed
// size. Both work over a unit list, the absolute verse or chapter indexes
// of the passages in the order given (not sorted: passages that overlap or
// repeat bring the same index more than once). Stateless; touches no file
// and shows nothing.

#include "foundation/versification/ovConst.h"

#include <vector>

enum TReadingUnit { ruVerses = 0, ruChapters = 1 };

namespace ReadingPlanUtils {

// The unit list of the passages, each completed first (CompleteBCVR). With
// chapters a range covering part of a chapter brings in the whole chapter;
// a range whose end lies before its start brings nothing.
std::vector<int> BuildUnitList(const TBCVRs& passages, TReadingUnit unit);

// Exactly requested sessions. The units are spread evenly; with
// preferChapterEnds, verses and more than 10 verses per session, each cut
// moves forward to the next chapter end unless a gap in the list (or the
// end of the list) comes first, or the chapter end is directly followed by
// a gap. When fewer sessions than requested could be made (fewer units, or
// cuts that ran out of units), session p stands at position p x (requested
// div made) and every other position is an empty session. No units give
// requested empty sessions; a requested count below 1 gives none.
TBCVRsArray SplitIntoSessions(const TBCVRs& passages, int requested, TReadingUnit unit,
                              bool preferChapterEnds);

// Sessions of size units each in order, the last one possibly shorter.
// No units, or a size below 1, give no session.
TBCVRsArray SplitBySessionSize(const TBCVRs& passages, int size, TReadingUnit unit);

// The range with its open ends filled (CompleteBCVR); a Last of 0 counts
// as First ("Gen" is the whole of Genesis).
TBCVR CompletedRange(TBCVR range);

// The verse (absolute index 1..31102) is the last of its chapter.
bool IsChapterEnd(int verseIndex);

} // namespace ReadingPlanUtils
