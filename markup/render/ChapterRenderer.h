#pragma once
// A range of verses (as a rule one chapter) of one or several Bible volumes
// into the document of a Bible view: the header with the book name and a
// link to every chapter, the verses with their numbers, headings, paragraph
// marks, cross references, commentary links, inline commentaries and
// reading-plan banners, and the footer with the navigation links. One
// volume without commentaries beside the text is written into the document
// itself; several volumes, or commentaries beside the text, into the cells
// of one table ("bible_view_table"), volumes side by side or, with the
// parallel-vertical option, one under another.
//
// The caller has cleared the document, loaded the display options into the
// helper (LoadDisplayOptions) and, for a range, prepared the styles; it
// formats the document afterwards and reads the helper's TableItemNo and
// HeaderTableItemNo. Every verse starts at a named checkpoint "_OV_VLIDX:"
// and its number within the first chapter of the range. One rendering per
// document and helper at a time; renderings of different documents with
// different helpers may run at once.

#include "foundation/versification/ovConst.h"
#include "store/TReadingPlan.h"
#include "store/TVolumes.h"

#include <QString>

class TParsingHelper;
class TRVDocument;

namespace RvBibleUtil {

// At most this many verses after the first are rendered.
inline constexpr int MaxRenderedVerseSpan = 1000;

// The number of the verse at the absolute index within the chapter at the
// absolute chapter index; "chapter:verse" for a verse of another chapter,
// led by the book's abbreviated name and a blank when withBookName is set
// and the verse opens its book. Local digits. Empty with hideNumbers (the
// display options' HideVerseNumbers). ERangeError for an index outside the
// versification.
QString VerseLabel(int verseIndex, int chapterIndex, bool withBookName, bool hideNumbers = false);

// The whole chapter of refs' first verse index in one volume.
void RenderChapter(TRVDocument& document, const TVolumePtr& volume, const TVsRefArray& refs,
                   TParsingHelper& helper, const TReadingPlanSessions& sessions);
// The whole chapter of refs' first verse index in each of the volumes (in
// column or row order); the styles are prepared for the first volume.
// Raised and lowered text is enlarged.
void RenderParallel(TRVDocument& document, const TVolumes& volumes, const TVsRefArray& refs,
                    TParsingHelper& helper, const TReadingPlanSessions& sessions);
// The range (Last 0: First alone) of one volume, without reading plans; the
// caller has prepared the styles. enlargeRaised: raised and lowered text
// gets larger at the end.
void RenderRange(TRVDocument& document, const TVolumePtr& volume, const TBCVR& range, const TVsRefArray& refs,
                 TParsingHelper& helper, bool enlargeRaised);
// The renderer behind the three above: only the first session is read
// (its passages marked with start and stop banners).
void RenderBibleText(TRVDocument& document, const TVolumes& volumes, const TBCVR& range,
                     const TVsRefArray& refs, TParsingHelper& helper, bool enlargeRaised,
                     const TReadingPlanSessions& sessions);

} // namespace RvBibleUtil
