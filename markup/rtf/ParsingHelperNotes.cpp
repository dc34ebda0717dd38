// Footnotes and cross references of converted text: the passes that turn the
// kept RF ... Rf and RX tags into pop-up links, inline notes, marks with a
// collected list, and links to the passages.

#include "markup/rtf/uFilters.h"
#include "markup/rtf/uFilters_p.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/versification/BookNames.h"
#include "store/TDictionary.h"

namespace {

using namespace ParsingHelperDetail;

std::string Group(const IMatch& match, int number) {
    return match.Groups()->Item(number)->Value();
}

// A mark given by a tag's q attribute, as RTF text. The verse pipeline
// escapes the text before converting it and other callers may not, so the
// escapes are undone and made once.
std::string MarkText(const std::string& value) {
    return GlobalUtils::WideToRtfText(UTF8ToWide(GlobalUtils::EscapeRtf(GlobalUtils::UnescapeRtf(value))));
}

// Local digits need not be ASCII, so they go through the conversion to RTF text.
std::string LocalNumber(int value) {
    return GlobalUtils::WideToRtfText(GlobalUtils::IntToLocalDigits(value));
}

// a .. z, aa .. zz, aaa ...: as many letters as the count needs.
std::string AlphaMark(int counter) {
    // Counts from 0 in letters without a zero digit, which is why one is taken off before each
    // division: 0 gives a, 25 gives z, and 26 starts with n = 27, giving a, then n = 1, giving a
    // again, so aa.
    std::string mark;
    for (unsigned n = unsigned(counter) + 1; n > 0; n = (n - 1) / 26)
        mark.insert(mark.begin(), char('a' + (n - 1) % 26));
    return mark;
}

std::string XrefTarget(const std::string& dotted) {
    return "ov://bible.*?id=" + dotted;
}

} // namespace

void TParsingHelper::EnsureFootnoteDictionary() {
    if (!FFootnoteDictionary)
        FFootnoteDictionary = std::make_unique<TMemDictionary>();
}

// Works on output in which ConvertTag has kept the RF and Rf tags. FootnoteMatch converts the
// notes through ConvertVerse, which can enter this method again while the outer replacement is
// still running. The list therefore travels on TagStack and not in FootnoteList, which an inner
// run clears or overwrites.
std::string TParsingHelper::ProcessFootnotes(const std::string& text) {
    EnsureFootnoteDictionary();
    const uint8_t position = FormatOptions.FootnotesPos;
    // Positions 2, 3 and 5 put the list out with the text at once, so they start afresh. Position
    // 4 goes on collecting from call to call, and its list stays in FootnoteList until Reset.
    if (position == 2 || position == 3 || position == 5)
        FootnoteList.clear();
    TagStack.Push(FootnoteList);
    std::string output = FFootnoteRegex->Replace(text, [this](const IMatchPtr& m) { return FootnoteMatch(*m); });
    FootnoteList = TagStack.Pop();
    switch (position) {
    case 2:
        output += FootnoteList;
        break;
    case 3:
        output += "\\par " + FootnoteList;
        break;
    case 5:
        // One table row of two cells, the text in the first and its notes in the second.
        output = "{\\trowd\\cellx\\cellx{{\\intbl " + output + "\\cell}{\\intbl " + FootnoteList +
                 "\\cell}}\\intbl\\row}";
        break;
    default:
        break;
    }
    return output;
}

// Takes the list off the stack before converting the note and must put it back before returning,
// since both the next match and ProcessFootnotes pop it.
std::string TParsingHelper::FootnoteMatch(const IMatch& match) {
    std::string list = TagStack.Pop();
    const std::string attributes = Group(match, 1);
    std::string mark;
    // Only a tag without attributes moves the counter. With attributes the mark is the q value, so
    // own marks leave no gaps in the numbering.
    if (attributes.empty())
        mark = LocalNumber(++FootnoteCounter);
    else
        mark = MarkText(GetTagAttr(attributes, "q", true));

    std::string note = Group(match, 2);
    std::string replacement;
    // Position 0 makes a pop-up, 1 sets the note in the line, and 2 to 5 leave a mark and add to
    // the list. Above 5 the replacement stays empty, so the note disappears with its tags.
    const uint8_t position = FormatOptions.FootnotesPos;
    if (position == 0) {
        // The pop-up opens apart from the text, so its topic is a complete document with fonts and
        // colours of its own. The link finds it by the dictionary's id and the entry number.
        const std::string topic = ConvertVerse(BuildRtfDocument("{\\f4 " + note + "}", 10));
        const int id = FFootnoteDictionary->AddEntry(QString(), topic);
        replacement = "{\\field{\\*\\fldinst HYPERLINK \"ov://" + WideToUTF8(FFootnoteDictionary->Id()) +
                      "?tid=" + std::to_string(id) + "|_IGNORE_|_BIBLEVIEWPOPUP_\"}{\\fldrslt \\super\\cf5\\fs18\\i\\f4 " +
                      mark + " \\b0}}";
    } else if (position <= 5) {
        // A return to the text colour inside the note becomes a return to the footnote colour, so
        // the rest of the note keeps it.
        ReplaceAll(note, "\\cf0", "\\cf5");
        const std::string converted = ConvertVerse(note);
        if (position == 1) {
            replacement = "{\\field{\\*\\fldinst HYPERLINK \"_NOLINK_|_IGNORE_\"}{\\fldrslt\\fs18\\f4 {\\super\\cf5\\f4 " +
                          converted + "}}}";
        } else {
            replacement = std::string(NoLinkField) + "\\super\\cf5\\i\\fs18\\f4 " + mark + " \\b0}}";
            // In positions 2 and 3 the notes run on after one another; in 4 and 5 each ends its
            // own paragraph.
            if (position <= 3)
                list += " {\\super\\cf5\\f4\\b " + mark + "\\b0}{\\fs18\\cf5\\f4 " + converted + "}";
            else
                list += "{\\cf5\\f4\\b\\super " + mark + "\\b0}{\\fs18\\cf5\\f4 " + converted + "}\\par";
        }
    }
    TagStack.Push(std::move(list));
    return replacement;
}

// Runs of tags are merged only at position 0. Otherwise tags are replaced one by one, and
// XrefList, filled only at position 2, goes after the text.
std::string TParsingHelper::ProcessXrefs(const std::string& text) {
    XrefList.clear();
    if (FormatOptions.XrefsMerge && FormatOptions.XrefsPos == 0)
        return FXrefRunRegex->Replace(text, [this](const IMatchPtr& m) { return MergedXrefMatch(*m); });
    std::string output = FXrefRegex->Replace(text, [this](const IMatchPtr& m) { return XrefMatch(*m); });
    // Tags that name no reference would otherwise reach the reader as text.
    return FUnreadXrefRegex->Replace(output, std::string()) + XrefList;
}

// Groups 2 to 4 are book, chapter and verse; 6 and 7 are an optional separator and second number.
// After "-" or "." that number is the last verse in the same chapter, after "+" or ":" it counts
// further verses: 43.3.16-18 and 43.3.16+2 both end at verse 18.
TParsingHelper::TXrefRange TParsingHelper::ParseXrefMatch(const IMatch& match) const {
    TXrefRange range;
    try {
        const std::string book = Group(match, 2), chapter = Group(match, 3);
        range.Start = StrsToBCV(book, chapter, Group(match, 4));
        if (match.Groups()->Item(5)->Success()) {
            const std::string separator = Group(match, 6);
            if (separator == "-" || separator == ".") {
                range.End = StrsToBCV(book, chapter, Group(match, 7));
            } else {
                // The count is held against BibleVerseCount before it is added, so that a huge
                // number cannot overflow the sum.
                int count = 0;
                const int first = BCVToVerseIndex(range.Start);
                if (first > 0 && TryStrToInt(Group(match, 7), count) && count <= BibleVerseCount &&
                    first + count <= BibleVerseCount)
                    range.End = VerseIndexToBCV(first + count);
            }
        }
    } catch (const Exception&) {
        // A number beyond a byte names no verse.
        return {0, 0, false};
    }
    if (range.End != 0) {
        const int last = BCVToVerseIndex(range.End);
        // The low byte of Start takes the number of verses after the first, 2 for verses 16 to 18.
        // An end before the start gives 0, and longer ranges stop at 255.
        if (last > 0)
            range.Start |= TBCV(std::clamp(last - BCVToVerseIndex(range.Start), 0, 255));
    }
    return range;
}

// Position 0 gives a linked mark, 1 the linked reference itself, and 2 a mark here with the linked
// reference in XrefList. A reference that cannot be read or is not valid leaves nothing behind,
// and higher positions drop the tag.
std::string TParsingHelper::XrefMatch(const IMatch& match) {
    const uint8_t position = FormatOptions.XrefsPos;
    if (position > 2)
        return {};
    const TXrefRange range = ParseXrefMatch(match);
    const TBCVR bcvr{range.Start, range.End};
    if (!range.Readable || !IsValidBCVR(bcvr))
        return {};
    const std::string q = GetTagAttr(match.Groups()->ItemByName("tags")->Value(), "q", true);
    const std::string target = XrefTarget(BCVRToDottedStr(bcvr)) + "|_XREF_" + std::to_string(range.Start) + ":" +
                               std::to_string(range.End);
    const std::string reference =
        GlobalUtils::EscapeRtf(WideToUTF8(GlobalUtils::BCVRToDisplayText(bcvr, 3)));
    if (position == 2) {
        // Here the counter moves even when q supplies the mark; at position 0 it moves only when
        // NextXrefMark is asked for one.
        ++XrefCounter;
        XrefTargets.push_back(range.Start);
        const std::string mark = q.empty() ? LocalNumber(XrefCounter) : MarkText(q);
        XrefList = " " + XrefList + " {\\super\\cf6\\i\\fs18 " + mark + "}{\\field{\\*\\fldinst HYPERLINK \"" + target +
                   "|_IGNORE_\"}{\\fldrslt \\cf6\\f1\\fs16 " + reference + "; }}";
        return "{\\super\\cf6\\f4\\i " + mark + " }";
    }
    XrefTargets.push_back(range.Start);
    std::string linkText;
    if (position == 1)
        linkText = " " + reference + ";";
    else
        linkText = "{\\i " + (q.empty() ? " " + NextXrefMark() : MarkText(q)) + "}";
    return "{\\field{\\*\\fldinst HYPERLINK \"" + target + "|_IGNORE_\"}{\\fldrslt {\\super\\cf6\\f4\\fs18 " + linkText +
           "}}}";
}

// Makes one link of a run of neighbouring tags, its targets joined by commas. The first q that is
// not empty marks the whole run, and only without one is a mark counted. What stood between the
// tags is kept and set after the link.
std::string TParsingHelper::MergedXrefMatch(const IMatch& match) {
    std::string between = match.Value();
    Filters::RemoveTags(between);
    std::string targets;
    int count = 0;
    std::string mark;
    FXrefRegex->ForEachMatch(match.Value(), [&](const IMatchPtr& tag) {
        const TXrefRange range = ParseXrefMatch(*tag);
        if (!range.Readable)
            return;
        if (count++ > 0)
            targets += ',';
        targets += BCVRToDottedStr({range.Start, range.End});
        XrefTargets.push_back(range.Start);
        if (mark.empty())
            mark = MarkText(GetTagAttr(tag->Groups()->ItemByName("tags")->Value(), "q", true));
    });
    if (mark.empty())
        mark = " " + NextXrefMark();
    // Only a link with more than one target gets the _ACTIVATEONCLICK_ flag.
    return "{\\field{\\*\\fldinst HYPERLINK \"" + XrefTarget(targets) + "|_XREFMULTI_|_IGNORE_" +
           (count > 1 ? "|_ACTIVATEONCLICK_" : "") + "\"}{\\fldrslt\\super\\cf6\\fs18\\i\\f4 " + mark + " \\b0}}" +
           between;
}

// AlphaMark counts from 0 and so takes the counter before the step, numbers after it: a fresh
// counter gives a or 1. Verse and chapter kinds do not differ here but in BeginVerse, which sets
// the counter back only for the verse kinds.
std::string TParsingHelper::NextXrefMark() {
    switch (FormatOptions.XrefsNumbering) {
    case TXrefsNumbering::AlphaVerse:
    case TXrefsNumbering::AlphaChapter:
        return AlphaMark(XrefCounter++);
    case TXrefsNumbering::NumberVerse:
    case TXrefsNumbering::NumberChapter:
        return LocalNumber(++XrefCounter);
    case TXrefsNumbering::Marks:
        break;
    }
    return "*";
}
