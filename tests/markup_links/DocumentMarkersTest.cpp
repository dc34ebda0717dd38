/*
 * Compares the texts that the marker and tag functions build with literal strings, so a changed
 * prefix, separator or number format fails here.
 */
#include "markup/links/DocumentMarkers.h"

#include <gtest/gtest.h>

namespace {

using namespace DocumentMarkers;

TEST(DocumentMarkers, NamesAndTagsAsReadersFindThem) {
    // A reference packs book, chapter and verse into separate bytes above a low byte: 1.1.2 with |
    // 2 is 16843008 + 256 + 2 = 16843266. The verse tag drops that low byte.
    const TBCV john = MakeBCV(43, 3, 16);
    const struct {
        std::string made;
        std::string expected;
    } cases[] = {
        {VerseCheckpointName(16), "_OV_VLIDX:16"},
        {VerseCheckpointName(AfterLastVerse), "_OV_VLIDX:-1"},
        {ModuleCheckpointName(QStringLiteral("cmt\u00E9")), "_OV_MODID:cmt\xC3\xA9"},
        {CompareEntryCheckpointName({john, MakeBCV(43, 3, 18)}, 2, 0),
         "_OV_CMBCVR:43.3.16-43.3.18|_OV_CMBCVRIDX:2|_OV_CMBREFIDX:0"},
        {ViewChapterTag(1189), "cmd:viewCh:1189"},
        {VerseListEntryTag(4), "VLIDX:4|_VLVREF_"},
        {VerseListOpenTag(12), "vl:12"},
        {VerseItemTag(john | 5, QStringLiteral("kjv\u00E9")), "|verse:43.3.16|modid:kjv\xC3\xA9"},
        {XrefFlagText(MakeBCV(1, 1, 1), MakeBCV(1, 1, 2) | 2), "_XREF_16843008:16843266"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.made, c.expected);
}

} // namespace
