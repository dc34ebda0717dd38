/*
 * Prepares the style sheet of a Bible document and extends it while rendering goes on.
 * PrepareBibleStyles writes the display options into styles that are addressed by fixed indexes;
 * the dynamic functions and VerseParaStyle append copies behind them, so the fixed indexes keep
 * their meaning. RuleShade and EnlargeRaisedStyles work out a colour and the final sizes from
 * values already set. The sheet holds all the state, so changing a style changes every item that
 * uses it.
 */
#include "markup/render/BibleViewStyles.h"

#include "foundation/program/ovGlobals.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "store/TVolume.h"

#include <algorithm>
#include <cmath>

namespace RvBibleUtil {

void PrepareBibleStyles(TRVDocument& document, const TVolumePtr& volume, const TParsingHelper& helper) {
    document.Clear();
    const TBibleFormatOptions& o = helper.FormatOptions;
    TRVStyle& sheet = document.Style();
    const QString volumeFont = volume ? volume->GetFontName() : QString();
    const int charset = !volume || volume->IsUtf8() ? 1 : volume->Properties().Charset();

    sheet.TextStyle(tsBibleText).FontName = volumeFont.isEmpty() ? helper.BaseFontName : volumeFont;
    for (int n : {tsVerseNumbers, tsBookNameHeader, tsReadingPlanHeader, tsChapterLinks, tsXrefs, tsRelativeCmts,
                  tsUserInlineNotes})
        sheet.TextStyle(n).FontName = o.OthersFontName;
    for (int n : {tsVerseNumbers, tsBookNameHeader, tsChapterLinks, tsXrefs, tsRelativeCmts})
        sheet.TextStyle(n).Charset = charset;
    sheet.TextStyle(tsVerseNumbers).SetSize(o.VerseNumbersFontSize);
    for (int n : {tsVerseNumbers, tsBookNameHeader, tsReadingPlanHeader, tsChapterNoLink})
        sheet.TextStyle(n).Color = o.HeaderColor;
    sheet.TextStyle(tsChapterLinks).Color = o.LinkColor;
    for (int n : {tsHeadingsR2L, tsHeadings, tsHeadings2, tsHeadings2R2L, tsHeadings3, tsHeadings3R2L})
        sheet.TextStyle(n).Color = o.HeadingsColor;
    sheet.TextStyle(tsBibleText).Color = o.FontColor;
    sheet.TextStyle(tsXrefs).Color = o.XrefsColor;
    sheet.TextStyle(tsRelativeCmts).Color = o.CmtLinksColor;
    sheet.TextStyle(tsUserInlineNotes).Color = o.InlineCmtsTitleColor;

    sheet.ParaStyle(psHeaderBookName).Options |= rvpaoNoWrap;
    TRVParaStyle& cmts = sheet.ParaStyle(psInlineCmts);
    cmts.Background.Color = o.InlineCmtsTitleBackColor;
    cmts.LeftIndent = cmts.RightIndent = o.InlineCmtsIndent;
    cmts.BiDiMode = TRVBiDiMode::LeftToRight;
    // The option takes effect only when paragraphs are shown and verses run on in paragraph mode;
    // otherwise the zero also wipes an indent left from an earlier preparation.
    const int firstIndent = o.ShowParagraphs && o.ParagraphMode ? o.BibleFirstIndent : 0;
    for (int n : {psBibleText, psNewLines, psBibleTextR2L, psNewLinesR2L})
        sheet.ParaStyle(n).FirstIndent = firstIndent;
    sheet.ParaStyle(psBibleText).LeftIndent = 0;
    sheet.ParaStyle(psBibleTextR2L).LeftIndent = 0;
    sheet.SetHoverColor(o.HoverColor);
    document.Clear();
}

int DynamicTextStyle(TRVStyle& sheet, int n) {
    TRVTextStyle copy = sheet.TextStyle(n);
    copy.Standard = false;
    copy.StyleName = QStringLiteral("_dyna_style_%1").arg(n);
    return sheet.AddTextStyle(copy);
}

int DynamicParaStyle(TRVStyle& sheet, int n) {
    TRVParaStyle copy = sheet.ParaStyle(n);
    copy.Standard = false;
    copy.StyleName = QStringLiteral("dyna_para_style_%1").arg(n);
    return sheet.AddParaStyle(copy);
}

int VerseParaStyle(TRVStyle& sheet, int source, int leftIndent, int spaceAfter, int firstIndent, int rightIndent) {
    // Compared as a new style would store them, so a second call with the
    // same values finds the style the first one made.
    TRVParaStyle wanted = sheet.ParaStyle(source);
    // With a source indent of 15: firstIndent 8 stores 8, firstIndent -1 stores 0, and firstIndent
    // 0 stores 15, or 0 if leftIndent is 20.
    if (firstIndent > 0)
        wanted.FirstIndent = firstIndent;
    else if (firstIndent < 0 || leftIndent > 0)
        wanted.FirstIndent = 0;
    wanted.LeftIndent = leftIndent;
    wanted.RightIndent = rightIndent;
    wanted.SpaceAfter = spaceAfter;
    const int found = sheet.FindParaStyle(wanted);
    if (found >= 0)
        return found;
    const int index = DynamicParaStyle(sheet, source);
    TRVParaStyle& made = sheet.ParaStyle(index);
    // Assigns only the TRVParaProps part, so what TRVParaStyle itself declares is not overwritten
    // by the source's values. The name is set afterwards because Finish in the chapter renderer
    // finds these styles by their "Bible Text" prefix.
    static_cast<TRVParaProps&>(made) = wanted;
    made.StyleName = QStringLiteral("Bible Text_%1").arg(index);
    return index;
}

TColor RuleShade(TColor back) {
    const TColor rgb = ColorToRGB(back);
    // Stops at 0 instead of wrapping round: components 255, 128 and 20 become 225, 98 and 0.
    const auto less = [](int c) { return std::max(0, c - 30); };
    return RGB(less(GetRValue(rgb)), less(GetGValue(rgb)), less(GetBValue(rgb)));
}

void EnlargeRaisedStyles(TRVStyle& sheet, int firstStyle) {
    for (int i = std::max(firstStyle, 0); i < sheet.TextStyleCount(); ++i) {
        TRVTextStyle& style = sheet.TextStyle(i);
        if (style.SubSuperScriptType != TRVSubSuperScriptType::Normal || style.VShift != 0)
            style.SetSize(int(std::nearbyint(style.Size() * 2 / 1.5)));
    }
}

} // namespace RvBibleUtil
