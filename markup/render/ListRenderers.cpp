/*
 * Writes passages from one or several Bibles into rich-text documents as lists. The verse list and
 * the compare list share one path: a reference becomes a span of absolute verse indexes, and each
 * index in it is rendered as one verse. A parsing helper carries the display options and colours
 * from passage to passage, so it has to be loaded for a Bible before a verse of that Bible is
 * rendered. Fonts of the fixed text styles are set before the first verse, because rendering adds
 * further styles to the sheet. The contents page needs none of this and writes plain link lines.
 */
#include "markup/render/ListRenderers.h"

#include "foundation/base/ovColors.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/BookNames.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/render/ChapterRenderer.h"
#include "markup/render/PassageOptions_p.h"
#include "markup/render/VersePipeline.h"
#include "markup/rtf/BibleStyles.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "store/TVolume.h"

#include <algorithm>

namespace RvBibleUtil {

namespace {

// The options every list shares: one line of text per passage.
void ApplyListOverrides(TBibleFormatOptions& o) {
    SwitchOffChapterParts(o);
    o.ShowParagraphs = false;
    o.ParagraphMode = true;
}

void LoadListOptions(TParsingHelper& helper, const TViewOptions& view, const TVolumePtr& volume,
                     bool showFormatting) {
    // The view's options go in first and the list's overrides on top; in the other order loading
    // would undo the overrides.
    LoadViewOptionsFor(helper, view, volume);
    ApplyListOverrides(helper.FormatOptions);
    helper.FormatOptions.ShowUserFormatting = showFormatting;
    helper.FormatOptions.UserHighlights = showFormatting ? FirstUserHighlights() : nullptr;
}

void SetFontOfEveryTextStyle(TRVStyle& sheet, const QString& font) {
    for (int i = 0; i < sheet.TextStyleCount(); ++i)
        sheet.TextStyle(i).FontName = font;
}

// The absolute indexes of the entry's verses, or (-1, -1) when its first
// reference is not a verse; a last reference of 0 or before the first
// means the first alone.
std::pair<int, int> VerseSpan(TBCV first, TBCV last) {
    const int f = BCVToVerseIndex(first);
    if (f < 1)
        return {-1, -1};
    const int g = last ? BCVToVerseIndex(last) : f;
    // With f = 100, a last index of 103 gives {100, 103}, while 97 gives {100, 100}. The end is
    // therefore never below the start, and a caller's loop from first to last runs at least once.
    return {f, std::max(f, g)};
}

// For i = 4 the verses and the Bible's title are tagged "VLIDX:4", and the reference
// "VLIDX:4|_VLVREF_", so a click can be traced to the entry and the reference told apart from the
// text. The tag holds the position in the entries, not an id, and is valid only while their order
// stands.
void RenderEntry(TRVDocument& container, const TVLRec& entry, int i, const TVolumePtr& volume,
                 TParsingHelper& helper) {
    const std::string index = std::to_string(i);
    container.AddNamedCheckpoint(QStringLiteral("_OV_VLIDX:") + QString::fromStdString(index));
    const TBCVR range{TBCV(entry.fvi), TBCV(entry.tvi)};
    container.AddNL(GlobalUtils::BCVRToDisplayText(range, 3) + u' ', vlsReference,
                    volume->Properties().R2L() ? vlpTextR2L : vlpText, "VLIDX:" + index + "|_VLVREF_");
    const auto [f, g] = VerseSpan(TBCV(entry.fvi), TBCV(entry.tvi));
    // A reference that resolves to no verse still gets its reference line and the Bible's title,
    // just without text between them.
    if (f > 0) {
        // Taken from the first verse and kept for the whole span, so labels of a passage that runs
        // into the next chapter are still made against the starting chapter.
        const int chapter = GlobalUtils::ChapterIndexOfVerseIndex(f);
        for (int l = f; l <= g; ++l) {
            // A single verse gets no label, since the reference in front of it already names it.
            if (g > f)
                container.Add(u' ' + VerseLabel(l, chapter, true, helper.FormatOptions.HideVerseNumbers) +
                                  u' ',
                              vlsVerseNumbers);
            helper.BeginVerse();
            RenderVerse(container, VerseIndexToBCV(l), {}, volume, helper, "VLIDX:" + index, 10);
        }
    }
    container.Add(u' ' + volume->ShortTitle(), vlsModuleName, "VLIDX:" + index);
}

} // namespace

void RenderVerseList(TRVDocument& document, const TVLRecs& entries, const TVolumes& volumes,
                     const TViewOptions& view, int columns, bool showFormatting, const TRvAddHtml& addHtml) {
    TRVStyle& sheet = document.Style();
    document.DeleteUnusedStyles(true, true, true);
    // Handled before a volume is looked up, so the list of Bibles may be empty here too. Without
    // addHtml the page stays blank.
    if (entries.empty()) {
        document.Clear();
        if (addHtml)
            addHtml(document, GetMessageTextUtf8("rc_html_verse_list_default"));
        sheet.TextStyle(vlsReference).FontName = PlatformDefaultFontName();
        return;
    }
    // Rejects a negative index, one past the end and a slot that holds no Bible, so the code below
    // can use the result without a null check.
    const auto volumeOf = [&volumes](const TVLRec& entry) {
        if (entry.vol < 0 || size_t(entry.vol) >= volumes.size() || !volumes[size_t(entry.vol)])
            throw ERangeError(QStringLiteral("Verse list entry refers to Bible %1 of %2").arg(entry.vol).arg(volumes.size()));
        return volumes[size_t(entry.vol)];
    };
    // Checks the entries before the document is cleared: a bad one throws while the old list is
    // still in place, not halfway through the new one.
    for (const TVLRec& entry : entries)
        volumeOf(entry);

    TParsingHelper helper;
    // The Bible whose options the helper holds now. Entries in the order A, A, B, A load options
    // three times, not four.
    TVolumePtr loaded = volumeOf(entries[0]);
    LoadListOptions(helper, view, loaded, showFormatting);
    BuildColorList(helper);
    helper.Reset();

    document.Clear();
    SetFontOfEveryTextStyle(sheet, view.ListFontName);

    TRVTableItem* table = nullptr;
    if (columns >= 2) {
        // The extra row takes the remainder of the division: 7 entries in 3 columns give 3 rows,
        // and the last entry, index 6, lands in row 2, column 0.
        const int rows = int(entries.size()) / columns + 1;
        auto made = std::make_unique<TRVTableItem>(rows, columns, sheet);
        made->Options = uint16_t(made->Options | rvtoHideGridLines) & ~rvtoRowSizing;
        made->VRuleColor = RuleShade(helper.BackColor);
        made->VRuleWidth = 1;
        made->CellHSpacing = 1;
        made->BestWidth = -100;
        made->Color = clNone;
        made->CellPadding = 4;
        // The plain pointer is taken before ownership moves to the document; it is good only as
        // long as the document keeps the table.
        table = made.get();
        helper.TableItemNo = document.AddItem(QStringLiteral("bible_view_table"), std::move(made));
    }

    for (size_t n = 0; n < entries.size(); ++n) {
        const int i = int(n);
        const TVolumePtr volume = volumeOf(entries[n]);
        if (volume != loaded) {
            // Each Bible's own tag rules, direction and font, under the same
            // view options.
            LoadListOptions(helper, view, volume, showFormatting);
            // The colours come from the options just replaced, so the list is emptied and built
            // again for the new Bible.
            helper.ColorList.clear();
            BuildColorList(helper);
            loaded = volume;
        }
        TRVDocument* container = &document;
        if (table) {
            // Fills row by row: with 3 columns, entry 7 goes to row 2, column 1.
            TRVTableCell* cell = table->Cells(i / columns, i % columns);
            cell->Color = clNone;
            cell->Data().Clear();
            container = &cell->Data();
        }
        RenderEntry(*container, entries[n], i, volume, helper);
    }
    // Starts at 4, the first position behind the sheet's own styles. It runs after the loop
    // because the styles of the verse text are added while verses are rendered.
    EnlargeRaisedStyles(sheet, vlsSimpleText + 1);
}

void RenderVerseListIndex(TRVDocument& document, const TNamedIds& titles) {
    // With no lists left the page shows nothing rather than the list the
    // user has just deleted.
    document.Clear();
    // Comes after Clear, when no item of the old page still uses a style.
    document.DeleteUnusedStyles(true, true, true);
    for (const TNamedId& title : titles)
        document.AddNL(title.Name, vlsReference, vlpText, "vl:" + std::to_string(title.Id));
}

// Adds to what the document already holds, as nothing is cleared here; listIndex in the
// checkpoints tells the lists apart. Without a volume the document is left untouched. One Bible
// serves all ranges, so the options are loaded once.
void RenderCompareList(TRVDocument& document, const TVolumePtr& volume, const TBCVRs& ranges,
                       bool applyListFont, const TViewOptions& view, int listIndex) {
    if (!volume)
        return;
    document.DeleteUnusedStyles(true, true, true);
    TParsingHelper helper;
    LoadViewOptionsFor(helper, view, volume);
    BuildColorList(helper);
    TBibleFormatOptions& o = helper.FormatOptions;
    ApplyListOverrides(o);
    o.ShowUserFormatting = false;
    o.ShowStrongs = false;
    o.ShowMorph = false;
    helper.Reset();

    if (applyListFont)
        SetFontOfEveryTextStyle(document.Style(), view.ListFontName);

    const int para = volume->Properties().R2L() ? psBibleTextR2L : psBibleText;
    for (size_t n = 0; n < ranges.size(); ++n) {
        const TBCVR& range = ranges[n];
        // Placed ahead of the heading, so a jump to the checkpoint shows the heading too. The
        // third range of list 0 ends in "|_OV_CMBCVRIDX:2|_OV_CMBREFIDX:0".
        document.AddNamedCheckpoint(QString::fromStdString("_OV_CMBCVR:" + BCVRToDottedStr(range)
                                                           + "|_OV_CMBCVRIDX:" + std::to_string(n)
                                                           + "|_OV_CMBREFIDX:" + std::to_string(listIndex)));
        document.AddNL(u'(' + GlobalUtils::BCVRToDisplayText(range, 0) + u") ", tsCmVerseRef, para);
        const auto [f, g] = VerseSpan(range.First, range.Last);
        // The heading is already written, so a range that resolves to no verse shows as a heading
        // alone.
        if (f < 1)
            continue;
        for (int l = f; l <= g; ++l) {
            const TBCV bcv = VerseIndexToBCV(l);
            // Numbers appear only when the range has several verses, and unlike in the verse list
            // they don't depend on the option that hides verse numbers.
            if (g > f)
                document.Add(u' ' + GlobalUtils::IntToLocalDigits(BCVVerse(bcv)), tsVerseNumbers);
            helper.BeginVerse();
            RenderVerse(document, bcv, {}, volume, helper, {}, 10);
        }
    }
}

} // namespace RvBibleUtil
