// Module verse text on its way to the screen: the tag converter turns it
// into RTF under any display options, the RTF document built of it reads
// into the rich-text model. Any text converts; no tag makes the converter
// raise or read outside its text.
// Input: two bytes of display options, then the verse text.

#include "FuzzSupport.h"

#include "markup/rtf/BibleStyles.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 8000)
        return 0;
    const uint16_t bits = uint16_t(data[0] | data[1] << 8);
    const std::string_view text = Fuzz::Bytes(data + 2, size - 2);

    TParsingHelper helper;
    TBibleFormatOptions& o = helper.FormatOptions;
    o.ShowStrongs = bits & 0x0001;
    o.StrongsCtrlOnly = bits & 0x0002;
    o.ShowMorph = bits & 0x0004;
    o.MorphCase = bits >> 3 & 3;
    o.ShowFootnotes = bits & 0x0020;
    o.ShowXrefs = bits & 0x0040;
    o.AddedItalic = bits & 0x0080;
    o.AddedBrackets = bits & 0x0100;
    o.ParagraphMode = bits & 0x0200;
    o.OTQuotesBold = bits & 0x0400;
    o.ShowWordsOfChrist = bits & 0x0800;
    o.ShowHeadings = bits & 0x1000;
    o.ShowParagraphs = bits & 0x2000;
    o.XrefsNumbering = TXrefsNumbering(bits >> 14 & 3);
    helper.KeepUnknownTags = bits & 0x8000;
    BuildColorList(helper);
    helper.Reset();

    // The verse alone, then as the second verse of a document that keeps
    // what the first one collected.
    std::string converted;
    for (int verse : {BCVToVerseIndex(MakeBCV(43, 3, 16)), BCVToVerseIndex(MakeBCV(43, 3, 17))}) {
        helper.BeginVerse();
        helper.VerseIndex = verse;
        converted += helper.ConvertVerse(text);
    }
    const std::string document = helper.BuildRtfDocument(converted, 12);
    for (unsigned char c : document)
        FUZZ_CHECK(c < 0x80); // RTF-safe ASCII, as promised
    TRVStyle sheet;
    TRVDocument part(sheet);
    LoadRTF(part, document);
    return 0;
}
