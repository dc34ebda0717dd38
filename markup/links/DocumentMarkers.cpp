/*
 * Composes the marker strings from the header's prefixes, decimal numbers and UTF-8 text. The
 * functions keep no state, so equal arguments give equal names.
 */
#include "markup/links/DocumentMarkers.h"

#include "foundation/text/TextUtils.h"

namespace DocumentMarkers {

namespace {

// The wide parameter takes indexes and packed references alike, and a sign is kept: AfterLastVerse
// gives "_OV_VLIDX:-1".
std::string Joined(std::string_view name, long long number) {
    return std::string(name) + std::to_string(number);
}

} // namespace

std::string VerseCheckpointName(int number) {
    return Joined(VerseCheckpoint, number);
}

std::string ModuleCheckpointName(const QString& moduleId) {
    return std::string(ModuleCheckpoint) + WideToUTF8(moduleId);
}

// The part prefixes bring their own "|": entry 2 of list 0 ends in
// "|_OV_CMBCVRIDX:2|_OV_CMBREFIDX:0".
std::string CompareEntryCheckpointName(const TBCVR& range, int entryIndex, int listIndex) {
    return std::string(CompareRangeCheckpoint) + BCVRToDottedStr(range) + Joined(CompareEntryPart, entryIndex) +
           Joined(CompareListPart, listIndex);
}

std::string ViewChapterTag(int chapterIndex) {
    return Joined(ViewChapterCommand, chapterIndex);
}

// VerseListRefFlag has no bar, so it is added here.
std::string VerseListEntryTag(int entryIndex) {
    return Joined(VerseListEntry, entryIndex) + '|' + std::string(VerseListRefFlag);
}

std::string VerseListOpenTag(int listId) {
    return Joined(VerseListOpen, listId);
}

std::string VerseItemTag(TBCV bcv, const QString& volumeName) {
    return std::string(VersePart) + BCVToDottedStr(bcv) + std::string(VolumePart) + WideToUTF8(volumeName);
}

std::string XrefFlagText(TBCV source, TBCV target) {
    return Joined(XrefFlag, source) + ':' + std::to_string(target);
}

} // namespace DocumentMarkers
