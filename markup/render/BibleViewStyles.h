#pragma once
// The styles of a Bible document. The sheet is a copy of the data module's
// "rvsBibleDef"; renderers address its styles by these fixed indexes, and
// the styles they append while rendering come after them, not standard.

#include "foundation/base/ovColors.h"
#include "store/TVolumes.h"

class TParsingHelper;
class TRVDocument;
class TRVStyle;

// Text styles of the Bible sheet.
enum : int {
    tsNormalText = 0,
    tsVerseNumbers = 1,
    tsBookNameHeader = 2,
    tsChapterLinks = 3,
    tsNormalFont = 4,
    tsUserInlineNotes = 5,
    tsHeadingsR2L = 6,
    tsHeadings = 7,
    tsXrefs = 8,
    tsRelativeCmts = 9,
    tsBibleText = 10,
    tsBibleTextR2L = 11,
    tsHeadings2 = 12,
    tsHeadings2R2L = 13,
    tsHeadings3 = 14,
    tsHeadings3R2L = 15,
    tsChapterNoLink = 16, // from here on styles may be enlarged when raised or lowered
    tsCmHeaderBold = 17,
    tsCmHeaderGray = 18,
    tsCmVerseRef = 19,
    tsReadingPlanHeader = 20,
};

// Paragraph styles of the Bible sheet.
enum : int {
    psNormalText = 0,
    psHeader = 1,
    psFooter = 2,
    psInlineCmts = 3,
    psHeadingsR2L = 4,
    psHeadings = 5,
    psBibleText = 6,
    psNewLines = 7,
    psBibleTextR2L = 8,
    psHeaderBookName = 9,
    psNewLinesR2L = 10,
    psCmHeader = 11,
    psPlanStart = 12,
    psPlanStop = 13,
};

// The paragraph styles 0..BaseParaStyleCount-1 are never taken by imported
// text, and their indents are the ones inline commentaries shift.
inline constexpr int BaseParaStyleCount = 11;

namespace RvBibleUtil {

// Sets the fonts, colours, character sets and indents of the sheet of the
// document from the volume (none: the helper's base font and the default
// character set) and the helper's display options; the document is
// cleared before and after.
void PrepareBibleStyles(TRVDocument& document, const TVolumePtr& volume, const TParsingHelper& helper);

// A copy of text style n appended as "_dyna_style_n" (not standard); its index.
int DynamicTextStyle(TRVStyle& sheet, int n);
// A copy of paragraph style n appended as "dyna_para_style_n"; its index.
int DynamicParaStyle(TRVStyle& sheet, int n);

// A paragraph style for verse text: the source with the given indents and
// space after. An existing style equal to that is reused; otherwise a copy
// "Bible Text_<index>" is made. The first-line indent stored is the wanted
// one when positive, 0 when negative or when the left indent is positive,
// else the source's.
int VerseParaStyle(TRVStyle& sheet, int source, int leftIndent, int spaceAfter, int firstIndent, int rightIndent);

// The background colour with 30 taken from each component (not below 0; a
// system colour resolved first): the rules between the columns of a table
// of verses.
TColor RuleShade(TColor back);

// Every text style from firstStyle on that is raised or lowered gets its
// size in points multiplied by 4/3 (nearest, halves to even).
void EnlargeRaisedStyles(TRVStyle& sheet, int firstStyle);

} // namespace RvBibleUtil
