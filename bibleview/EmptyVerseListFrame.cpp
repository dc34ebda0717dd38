/*
 * Stores what the view hands over in plain fields and shows nothing but an empty frame; packed
 * verse values are unpacked here and end up in Entries through AddEntry.
 */
#include "bibleview/EmptyVerseListFrame.h"

#include <algorithm>

TEmptyVerseListFrame::TEmptyVerseListFrame(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("fmVerseList"));
    setFrameShape(QFrame::StyledPanel);
}

void TEmptyVerseListFrame::SetVolumes(const TVolumes& volumes, const TVolumePtr& defaultVolume) {
    Volumes = volumes;
    DefaultVolume = defaultVolume;
}

void TEmptyVerseListFrame::AddVerseIndexes(const std::vector<std::uint32_t>& values, const TVolumes& volumes) {
    for (size_t i = 0; i < values.size(); ++i) {
        const int first = int(values[i] & 0xFFFF);
        const int following = int(values[i] >> 16);
        // A value outside the verse range is dropped, but i still advances, so later values keep
        // their own volumes.
        if (first < 1 || first > BibleVerseCount)
            continue;
        TVolumePtr volume = i < volumes.size() ? volumes[i] : volumes.empty() ? TVolumePtr() : volumes.front();
        // 0x00020005 gives first 5 and following 2, so verses 5 to 7; an end past the last verse
        // is cut to it.
        AddEntry(VerseIndexesToBCVR(first, following ? std::min(first + following, BibleVerseCount) : 0), volume, false);
    }
}

void TEmptyVerseListFrame::AddEntry(const TBCVR& range, const TVolumePtr& volume, bool) {
    Entries.push_back({range, volume});
}
