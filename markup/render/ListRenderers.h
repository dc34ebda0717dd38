#pragma once
// Lists of passages into documents: the verse list of a Bible view (one
// entry per passage with its reference as a link, its verses and its
// Bible's short title, optionally in a grid), the contents page of the
// verse lists, and the compare list of the clipboard monitor (the passages
// found in a copied text, in one Bible).
//
// The verse-list documents use the sheet of "rvsVerseList" (text styles
// below), the compare list the Bible sheet. The caller's view shows the
// result left to right and formats it; the renderers only fill the
// document. Errors of the settings, the volumes or the document reach the
// caller.

#include "foundation/versification/ovConst.h"
#include "markup/render/ViewOptions.h"
#include "store/TVerseLists.h"
#include "store/TVolumes.h"

#include <QString>
#include <functional>
#include <string>

class TRVDocument;

// Text styles of the verse-list sheet; the verse text adds its own after.
enum : int {
    vlsReference = 0,
    vlsVerseNumbers = 1,
    vlsModuleName = 2,
    vlsSimpleText = 3,
};
// Paragraph styles of the verse-list sheet.
enum : int {
    vlpText = 0,
    vlpTextR2L = 1,
};

// Puts an HTML fragment (UTF-8) into the document as the view reads HTML.
using TRvAddHtml = std::function<void(TRVDocument& document, const std::string& html)>;

namespace RvBibleUtil {

// The verse list: entry i refers to volumes[entries[i].vol]. With no
// entries the document shows the help text of "rc_html_verse_list_default"
// through addHtml. With columns of 2 or more the entries fill a table
// "bible_view_table" row by row (its item index is not kept: the view
// finds it by name). view: the hosting view's display options, loaded by
// the caller (LoadViewOptions); showFormatting: the user's formatting is
// shown. ERangeError for an entry whose volume index is outside the list.
void RenderVerseList(TRVDocument& document, const TVLRecs& entries, const TVolumes& volumes,
                     const TViewOptions& view, int columns, bool showFormatting, const TRvAddHtml& addHtml);

// The contents page of the verse lists: one link line per title, tagged
// "vl:" and the list's id. With no titles the page is left empty.
void RenderVerseListIndex(TRVDocument& document, const TNamedIds& titles);

// The compare list: each range under a heading line "(chapter:verse) ", at
// a checkpoint that names the range, its index and the list index.
// applyListFont gives the list font of the view's options to every text
// style. view: the display options the caller loaded for the view.
void RenderCompareList(TRVDocument& document, const TVolumePtr& volume, const TBCVRs& ranges,
                       bool applyListFont, const TViewOptions& view, int listIndex);

} // namespace RvBibleUtil
