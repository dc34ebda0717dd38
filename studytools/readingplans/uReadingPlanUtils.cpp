/*
 * Turns passages into a flat list of verse or chapter indexes, cuts that list into runs, and turns
 * each run back into ranges. Both public splitters start from BuildUnitList and cut with Slice;
 * they differ in whether the number of sessions or their size is given. Splitting by number either
 * spreads the units evenly or, for longer verse sessions, lets ChapterEndSplit move the cuts.
 */
#include "studytools/readingplans/uReadingPlanUtils.h"

#include "foundation/text/VersionsDates.h"

#include <algorithm>

namespace {

TBCVRs UnitsToRanges(const std::vector<int>& units, TReadingUnit unit) {
    if (units.empty())
        return {};
    return unit == ruChapters ? ChapterIndexListToBCVRs(units) : VerseIndexListToBCVRs(units);
}

// Takes the half-open run from..to. An end beyond the list is clamped, so callers may pass a
// full-sized last step.
TBCVRs Slice(const std::vector<int>& units, size_t from, size_t to, TReadingUnit unit) {
    to = std::min(to, units.size());
    if (from >= to)
        return {};
    return UnitsToRanges(
        std::vector<int>(units.begin() + std::ptrdiff_t(from), units.begin() + std::ptrdiff_t(to)), unit);
}

// 5 followed by 9 is a gap; 5 followed by 6, a repeat or a step backwards is not, and the last
// unit has none.
bool IsGap(const std::vector<int>& units, size_t i) {
    return i + 1 < units.size() && units[i + 1] - units[i] > 1;
}

// The cuts of the chapter-end split: the sessions in order, at most n of them.
TBCVRsArray ChapterEndSplit(const std::vector<int>& units, int n) {
    TBCVRsArray sessions;
    const size_t count = units.size();
    size_t start = 0;
    int remaining = n;
    while (start < count) {
        // The size is worked out afresh from what is left, so later sessions absorb earlier
        // shifts: 100 verses in 4 start with 25, and if that cut moves on by 5, the next size is
        // 70 / 3 = 23.
        size_t size = remaining > 0 ? (count - start) / size_t(remaining) : 0;
        // Fewer units are left than sessions still due: the rest becomes one session. This also
        // keeps size at 1 or more, so cut cannot fall before start.
        if (size == 0)
            size = count - start;
        --remaining;
        const size_t cut = start + size - 1;
        size_t shift = 0;
        // Looks forward from the planned last verse. If the list ends before a chapter end is
        // found, shift stays 0 and the cut stays where it was.
        for (size_t i = cut; i + 1 < count; ++i) {
            if (ReadingPlanUtils::IsChapterEnd(units[i])) {
                // A chapter end directly followed by a gap does not attract the cut.
                if (!IsGap(units, i))
                    shift = i - cut;
                break;
            }
            if (IsGap(units, i))
                break;
        }
        sessions.push_back(Slice(units, start, cut + shift + 1, ruVerses));
        start += size + shift;
    }
    return sessions;
}

} // namespace

namespace ReadingPlanUtils {

std::vector<int> BuildUnitList(const TBCVRs& passages, TReadingUnit unit) {
    std::vector<int> units;
    auto isBook = [](TBCV bcv) { return BCVBook(bcv) >= 1 && BCVBook(bcv) <= BibleBookCount; };
    for (TBCVR range : passages) {
        // Checked before completion, while a Last of 0 still means "not given" and must not cause
        // the range to be dropped.
        if (!isBook(range.First) || (range.Last && !isBook(range.Last)))
            continue;
        range = CompletedRange(range);
        const TBCV last = range.Last;
        int first = 0;
        int end = 0;
        if (unit == ruChapters) {
            if (!IsValidBCV(range.First) || !IsValidBCV(last))
                continue;
            first = GlobalUtils::BookChapterToChapterIndex(BCVBook(range.First), BCVChapter(range.First));
            end = GlobalUtils::BookChapterToChapterIndex(BCVBook(last), BCVChapter(last));
        } else {
            first = BCVToVerseIndex(range.First);
            end = BCVToVerseIndex(last);
            if (first < 1 || end < 1)
                continue;
        }
        for (int i = first; i <= end; ++i)
            units.push_back(i);
    }
    return units;
}

TBCVR CompletedRange(TBCVR range) {
    if (range.Last == 0)
        range.Last = range.First;
    CompleteBCVR(range);
    return range;
}

bool IsChapterEnd(int verseIndex) {
    const int chapter = GlobalUtils::ChapterIndexOfVerseIndex(verseIndex);
    // The last chapter has no following one to measure from, so the Bible's verse count stands in.
    // For Genesis 1, chapter 2 starts at index 32, which makes 31 the last verse.
    const int last = chapter >= BibleChapterCount ? BibleVerseCount : FirstVerseOfChapter(chapter + 1) - 1;
    return verseIndex == last;
}

TBCVRsArray SplitIntoSessions(const TBCVRs& passages, int requested, TReadingUnit unit,
                              bool preferChapterEnds) {
    if (requested < 1)
        return {};
    const std::vector<int> units = BuildUnitList(passages, unit);
    const int count = int(units.size());
    TBCVRsArray result(static_cast<size_t>(requested));
    if (count == 0)
        return result;
    // No more sessions than units, so each even share holds at least one unit; count is above 0
    // here, so the division by n below is sound.
    const int n = std::min(requested, count);
    TBCVRsArray sessions;
    // Whole-number division: 109 verses in 10 sessions give 10 and are spread evenly, 110 give 11
    // and follow chapter ends.
    if (preferChapterEnds && unit == ruVerses && count / n > 10) {
        sessions = ChapterEndSplit(units, n);
    } else {
        size_t from = 0;
        for (int size : GlobalUtils::DistributeEvenly(count, n)) {
            sessions.push_back(Slice(units, from, from + size_t(size), unit));
            from += size_t(size);
        }
    }
    // Spreads the sessions made over the requested positions: 3 made for 10 requested gives step 3
    // and positions 0, 3 and 6. When all were made the step is 1.
    const size_t step = size_t(requested) / sessions.size();
    for (size_t p = 0; p < sessions.size(); ++p)
        result[p * step] = std::move(sessions[p]);
    return result;
}

TBCVRsArray SplitBySessionSize(const TBCVRs& passages, int size, TReadingUnit unit) {
    if (size < 1)
        return {};
    const std::vector<int> units = BuildUnitList(passages, unit);
    TBCVRsArray result;
    // Slice shortens the last run: 10 units of size 4 give 4, 4 and 2.
    for (size_t from = 0; from < units.size(); from += size_t(size))
        result.push_back(Slice(units, from, from + size_t(size), unit));
    return result;
}

} // namespace ReadingPlanUtils
