/*
 * Renders one verse by passing its text through a chain: the stored text with search marks, the
 * paragraph and heading rules, the tag converter, an RTF document, and finally the container. The
 * helper is shared by all steps. Reading the verse writes the search terms into its options, so
 * this has to happen before the conversion. New items are always those from the item count taken
 * before the RTF is read, and joining, style naming and tagging all rely on that index.
 */
#include "markup/render/VersePipeline.h"

#include "foundation/base/TTagData.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/pcre5.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/rtf/uFilters.h"
#include "markup/tags/Filters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfReader.h"
#include "store/TVolume.h"

#include <QRandomGenerator>

#include <vector>

namespace RvBibleUtil {

namespace {

constexpr std::string_view Zwsp = "\xE2\x80\x8B";
const std::string BlankBlock = "<NB> <Nb>";

// Paired blocks move as one token while the patterns run.
template <class Fn>
void Protected(std::string& text, Fn&& fn) {
    // The same store must serve both calls, because the split puts back the blocks that the join
    // set aside.
    std::vector<std::string> store;
    Filters::JoinPairedTags(text, store);
    fn(text);
    Filters::SplitPairedTags(text, store);
}

TRegexMatchEvaluator Evaluator(std::string (*callback)(const IMatch&)) {
    return [callback](const IMatchPtr& match) { return callback(*match); };
}

// Works on its own copy, so the match texts handed in by the callback stay as they are.
std::string WithoutTags(std::string text) {
    Filters::RemoveTags(text);
    return text;
}

// The base paragraph styles get a border while the verse's RTF is read, so
// that no imported paragraph is matched to one of them.
class TBaseParaBorders {
public:
    explicit TBaseParaBorders(TRVStyle& sheet) : FSheet(sheet) {
        for (int i = 0; i < std::min(BaseParaStyleCount, sheet.ParaStyleCount()); ++i) {
            FSaved.push_back(sheet.ParaStyle(i).Border);
            sheet.ParaStyle(i).Border.Style = TRVBorderStyle::Single;
        }
    }
    // Borders go back by index, so the first styles must keep their positions in the sheet while
    // the object lives. Styles added by the reader are not touched.
    ~TBaseParaBorders() {
        for (size_t i = 0; i < FSaved.size(); ++i)
            FSheet.ParaStyle(int(i)).Border = FSaved[i];
    }
    TBaseParaBorders(const TBaseParaBorders&) = delete;
    TBaseParaBorders& operator=(const TBaseParaBorders&) = delete;

private:
    TRVStyle& FSheet;
    std::vector<TRVBorder> FSaved;
};

// Also leaves the search terms of the verse in the helper. With an empty refs array the helper's
// terms stay as they were; with an entry that has no hits they are overwritten by empty ones.
std::string ReadVerseText(int verseIndex, const TVsRefArray& refs, TVolume& volume, const TVolumePtr& volumePtr,
                          TParsingHelper& helper) {
    TTagDataList ranges;
    if (!refs.empty()) {
        const TVsRef rec = FindVsRef(refs, verseIndex, volumePtr);
        const bool underline = !helper.FormatOptions.SuppressSearchUnderline;
        const bool highlight = !helper.FormatOptions.SuppressSearchHighlight;
        // The three lists run in parallel and the shortest decides: 3 starts, 3 ends and 2 words
        // give two hits.
        const size_t hits = std::min({rec.HitStarts.size(), rec.HitEnds.size(), rec.HitWords.size()});
        for (size_t k = 0; k < hits; ++k) {
            const int term = rec.HitWords[k];
            // Gives a palette number from 1 to 15: term 0 takes 1, term 14 takes 15, and term 15
            // starts again at 1. The unsigned cast keeps a negative term from giving a number
            // below 1.
            const TColor color = SearchHitPaletteColor(int(unsigned(term) % 15) + 1);
            if (underline)
                ranges.emplace_back("2px ridge red", rec.HitStarts[k], rec.HitEnds[k], TTagData::kindBorder);
            if (highlight)
                ranges.emplace_back(ColorToHtmlHex(color).toStdString(), rec.HitStarts[k], rec.HitEnds[k],
                                    TTagData::kindBackground);
        }
        helper.FormatOptions.StrongSearchTerms = rec.StrongTerms;
        helper.FormatOptions.MorphSearchTerms = rec.MorphTerms;
        if (!rec.MorphTerms.empty())
            helper.FormatOptions.MorphSearchFlag = rec.MorphFold ? 1 : 0;
    }
    if (verseIndex < 1 || verseIndex > BibleVerseCount)
        return {};
    const TBibleFormatOptions& o = helper.FormatOptions;
    const auto toggle = [&helper](const std::string& name) { return EvaluateToggle(helper, name); };
    std::string text = volume.GetVerseText(verseIndex, o.ShowUserFormatting ? o.UserHighlights : nullptr, toggle,
                                           ranges.empty() ? nullptr : &ranges, TVolume::rulesAll);
    CheckComplexScriptSupport(QString::fromUtf8(text), text);
    // Escaping has to follow the marking of the hits, because it can lengthen the text in which
    // their positions count.
    return GlobalUtils::EscapeRtf(text);
}

void ApplyParagraphRules(std::string& text, TVolume& volume, const TParsingHelper& helper) {
    const TBibleFormatOptions& o = helper.FormatOptions;
    const auto paragraphRuns = [&helper](std::string& t) {
        t = helper.ParagraphRunRegex->Replace(t, Evaluator(ParagraphRunCallback));
        LeadingBlanksToZwsp(t);
    };
    // Paragraphs are taken out only when the view hides them and the volume has some. Otherwise
    // they stay, and just the runs from a foreign paragraph table and the tags at the end of the
    // verse are reduced.
    if (!o.ShowParagraphs && volume.HasParagraphs()) {
        Protected(text, [&](std::string& t) {
            paragraphRuns(t);
            t = helper.LeadingEmptyBlockRegex->Replace(t, std::string("$1"));
        });
        text = helper.ExtraSpaceRegex->Replace(text, Evaluator(ZeroWidthPadCallback));
    } else {
        // Compares the tables by address, not by content: runs are left alone only when the
        // volume's table is the very one the options hold.
        if (volume.GetParagraphs() != o.ParagraphsTable.get())
            Protected(text, paragraphRuns);
        if (volume.HasParagraphs()) {
            Protected(text, [&](std::string& t) {
                t = helper.TrailingParagraphRegex->Replace(t, BlankBlock);
                LeadingBlanksToZwsp(t);
            });
        }
    }
    if (!o.ShowHeadings || o.AltHeadingsInUse)
        text = helper.InlineHeadingRegex->Replace(text, BlankBlock);
    // Only plain blanks are cut, not U+200B. A text of two or more blanks becomes empty, while a
    // single blank stays because of the size test.
    if (helper.TrimVerseText && text.size() > 1) {
        const size_t first = text.find_first_not_of(' ');
        const size_t last = text.find_last_not_of(' ');
        text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        if (!text.empty() && text.back() == '>')
            text = helper.TrailingEmptyBlockRegex->Replace(text, std::string());
    }
}

// The verse number and whatever began the paragraph before the verse take
// the indentation of the imported text; the imported text continues that
// paragraph.
void JoinImportedParagraph(TRVDocument& part, int before) {
    TRVStyle& sheet = part.Style();
    const TRVParaStyle& imported = sheet.ParaStyle(part.GetItemPara(before));
    // The indents are copied out before VerseParaStyle receives the sheet, so nothing below relies
    // on the reference into it.
    const int left = imported.LeftIndent, spaceBefore = imported.SpaceBefore, first = imported.FirstIndent,
              right = imported.RightIndent;
    // At the start of an empty container there is no paragraph to continue, so the imported one
    // keeps its own start and style.
    if (before > 0) {
        int start = before - 1;
        // Goes back to the start of the paragraph or line: with before = 5 and a paragraph that
        // begins at item 3, items 3 and 4 get the new style.
        while (start > 0 && !part.IsParaStart(start) && !part.IsFromNewLine(start))
            --start;
        const int para = VerseParaStyle(sheet, part.GetItemPara(start), left, spaceBefore, first, right);
        for (int i = start; i < before; ++i)
            part.SetItemPara(i, para);
        // Must precede the loop, which would otherwise stop at once on an item that still starts a
        // paragraph.
        part.SetItemStart(before, TRVItemStart::Continue);
        for (int i = before; i < part.ItemCount() && !part.IsParaStart(i); ++i)
            part.SetItemPara(i, part.GetItemPara(before - 1));
    }
    // Each item takes the direction of the one before it, so the direction in force before the
    // verse runs on through all new items. It is written into the style itself and thus reaches
    // other items that use that style.
    for (int i = std::max(before, 1); i < part.ItemCount(); ++i) {
        const TRVBiDiMode direction = sheet.ParaStyle(part.GetItemPara(i - 1)).BiDiMode;
        sheet.ParaStyle(part.GetItemPara(i)).BiDiMode = direction;
    }
}

} // namespace

void RenderVerse(TRVDocument& container, TBCV reference, const TVsRefArray& refs, const TVolumePtr& volume,
                 TParsingHelper& helper, const std::string& extraTag, int baseSize) {
    if (!volume)
        return;
    const int verseIndex = BCVToVerseIndex(reference);
    helper.VerseIndex = verseIndex;
    std::string text = ReadVerseText(verseIndex, refs, *volume, volume, helper);
    ApplyParagraphRules(text, *volume, helper);

    // Remembered before the conversion can add colours. The list is cut back at the end, and the
    // minimum there keeps the resize from ever lengthening it.
    const size_t colors = helper.ColorList.size();
    std::string body = helper.ConvertVerse(text);
    LeadingBlanksToZwsp(body);
    const std::string rtf = helper.BuildRtfDocument(body, baseSize + helper.FontSizeDelta);

    TRVStyle& sheet = container.Style();
    const int before = container.ItemCount();
    {
        // The inner block ends the borders' life before the paragraphs are joined, so the base
        // styles look normal again when VerseParaStyle is given the sheet.
        const TBaseParaBorders borders(sheet);
        LoadRTF(container, rtf);
    }
    // When the RTF gave no item, there is none at this index to join or tag.
    if (container.ItemCount() > before) {
        JoinImportedParagraph(container, before);
        for (int i = before; i < container.ItemCount(); ++i) {
            // A name that only begins so is given a new one each time.
            const int para = container.GetItemPara(i);
            if (sheet.ParaStyle(para).StyleName != u"Bible Text_")
                sheet.ParaStyle(para).StyleName =
                    QStringLiteral("Bible Text_%1_%2").arg(para).arg(QRandomGenerator::global()->bounded(100000000));
        }
        std::string flags;
        if (!extraTag.empty())
            flags += "|" + extraTag;
        // An extra tag "x" gives "|x|verse:...|modid:...", added behind whatever tag the item
        // already has.
        flags += "|verse:" + BCVToDottedStr(reference) + "|modid:" + volume->Name().toStdString();
        for (int i = before; i < container.ItemCount(); ++i)
            container.SetItemTag(i, container.GetItemTag(i) + flags);
    }
    // Colours one verse's tags added do not carry over to the next verse.
    helper.ColorList.resize(std::min(colors, helper.ColorList.size()));
}

TVsRef FindVsRef(const TVsRefArray& refs, int verseIndex, const TVolumePtr& volume) {
    // Hit positions count in the text of the Bible searched: another
    // Bible's verse takes none of them.
    for (const TVsRef& ref : refs)
        if (ref.VerseIndex == verseIndex && ref.Volume == volume)
            return ref;
    TVsRef none;
    none.VerseIndex = int16_t(verseIndex);
    return none;
}

// One character replaces one character, but a blank of one byte becomes three: two leading blanks
// turn into six bytes.
void LeadingBlanksToZwsp(std::string& text) {
    size_t blanks = 0;
    while (blanks < text.size() && text[blanks] == ' ')
        ++blanks;
    std::string padding;
    for (size_t i = 0; i < blanks; ++i)
        padding += Zwsp;
    text.replace(0, blanks, padding);
}

// Items -1 and -2 are the text before and after the match. Between "word" and "next" an empty run
// becomes the blank block; after "word " it vanishes, since a blank already separates the words.
std::string ParagraphRunCallback(const IMatch& match) {
    const auto groups = match.Groups();
    const std::string run = WithoutTags(match.Value());
    const std::string before = WithoutTags(groups->Item(-1)->Value());
    const std::string after = WithoutTags(groups->Item(-2)->Value());
    const bool border = (!before.empty() && before.back() == ' ') || (!after.empty() && after.front() == ' ');
    return run.empty() && !border ? BlankBlock : run;
}

} // namespace RvBibleUtil
