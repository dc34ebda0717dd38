#pragma once
// The vocabulary that ties a rendered document back to its verses, volumes
// and modules: named checkpoints, names of table items, and the item tags
// and "|"-separated flags that hypertext items carry after their link
// target. The renderers write them with the builders below; clicks, hovers,
// painting, selections and copies find their verse and volume only through
// them. What a reader does with a marker is the reader's own business.

#include "foundation/versification/ovConst.h"

#include <QString>

#include <string>
#include <string_view>

namespace DocumentMarkers {

// ---- Checkpoints -------------------------------------------------------

// Before each verse ("_OV_VLIDX:" + verse number; -1 after the last verse)
// or verse-list entry (its index from 0).
inline constexpr std::string_view VerseCheckpoint = "_OV_VLIDX:";
inline constexpr int AfterLastVerse = -1;
// Before inline commentary text: "_OV_MODID:" + module id.
inline constexpr std::string_view ModuleCheckpoint = "_OV_MODID:";
// Start of a compare-list entry, one name of three parts.
inline constexpr std::string_view CompareRangeCheckpoint = "_OV_CMBCVR:";
inline constexpr std::string_view CompareEntryPart = "|_OV_CMBCVRIDX:";
inline constexpr std::string_view CompareListPart = "|_OV_CMBREFIDX:";
// Around a chapter's header and footer.
inline constexpr std::string_view HeaderSection = "_HEADER_SECTION_";
inline constexpr std::string_view FooterSection = "_FOOTER_SECTION_";

std::string VerseCheckpointName(int number);
std::string ModuleCheckpointName(const QString& moduleId);
std::string CompareEntryCheckpointName(const TBCVR& range, int entryIndex, int listIndex);

// ---- Table items -------------------------------------------------------

inline constexpr std::string_view HeaderTable = "bible_view_header_table";
inline constexpr std::string_view BodyTable = "bible_view_table";
inline constexpr std::string_view ReadingPlanStartTable = "reading_plan_tbl_start";
inline constexpr std::string_view ReadingPlanStopTable = "reading_plan_tbl_stop";

// ---- Item tags ---------------------------------------------------------

// Go to absolute chapter n (1..1189).
inline constexpr std::string_view ViewChapterCommand = "cmd:viewCh:";
inline constexpr std::string_view ParallelSelectBibleCommand = "cmd:parallelSelectBible";
inline constexpr std::string_view ScrollToTopCommand = "cmd:scrollToTop";
inline constexpr std::string_view ReadingPlanCloseCommand = "cmd:rpClose";
inline constexpr std::string_view ReadingPlanDoneCommand = "cmd:rpDone";
// The reference link of verse-list entry n: "VLIDX:" + n + "|_VLVREF_".
inline constexpr std::string_view VerseListEntry = "VLIDX:";
inline constexpr std::string_view VerseListRefFlag = "_VLVREF_";
// Open a verse list: "vl:" + list id.
inline constexpr std::string_view VerseListOpen = "vl:";
// Appended to the tag of every item of a rendered verse:
// "|verse:" + b.c.v + "|modid:" + the volume's name (its file name without
// extension, as the volume manager finds it), in UTF-8.
inline constexpr std::string_view VersePart = "|verse:";
inline constexpr std::string_view VolumePart = "|modid:";

std::string ViewChapterTag(int chapterIndex);
std::string VerseListEntryTag(int entryIndex);
std::string VerseListOpenTag(int listId);
std::string VerseItemTag(TBCV bcv, const QString& volumeName);

// ---- Flags -------------------------------------------------------------

// Not verse wording: no current-verse background, skipped by selections.
inline constexpr std::string_view IgnoreFlag = "_IGNORE_";
// Not a link: keeps the look of a link style but cannot be clicked.
inline constexpr std::string_view NoLinkFlag = "_NOLINK_";
// The target of text that must not act as a link.
inline constexpr std::string_view NoLinkTarget = "_NOLINK_|_IGNORE_";
inline constexpr std::string_view ModuleHeaderFlag = "_MODULE_HEADER_";
inline constexpr std::string_view BibleViewPopupFlag = "_BIBLEVIEWPOPUP_";
// "_XREF_" + a + ":" + b, the two packed references of a cross-reference.
inline constexpr std::string_view XrefFlag = "_XREF_";
inline constexpr std::string_view XrefMultiFlag = "_XREFMULTI_";
inline constexpr std::string_view ActivateOnClickFlag = "_ACTIVATEONCLICK_";
inline constexpr std::string_view CommentaryLinkFlag = "_CMTLINK_";
// Strong's numbers and morphology codes of a word: the value runs from the
// flag to the next "|".
inline constexpr std::string_view StrongFlag = "_STRONG_";
inline constexpr std::string_view StrongFlags[] = {"_STRONG2_", "_STRONG3_", "_STRONG4_", "_STRONG5_", "_STRONG6_"};
inline constexpr std::string_view StrongInOriginalFlag = "_STRONG_IN_ORIG_";
inline constexpr std::string_view StrongSameAsPreviousFlag = "_STRONG_SAME_AS_PREV_";
inline constexpr std::string_view MorphFlag = "_MORPH_";
inline constexpr std::string_view MorphFlags[] = {"_MORPH2_", "_MORPH3_"};
inline constexpr std::string_view LemmaFlag = "_LEMMA_";
inline constexpr std::string_view LemmaHomonymFlag = "_LEMHOM_";
inline constexpr std::string_view OriginalWordFlag = "_ORIGWORD_";
inline constexpr std::string_view MarkSearchFlag = "_MARKSEARCH_";
inline constexpr std::string_view AutoDetectFlag = "_AUTODETECT_";

// "_XREF_" + source + ":" + target, decimal.
std::string XrefFlagText(TBCV source, TBCV target);

// The anchor end that means "up to the next checkpoint".
inline constexpr std::string_view NextCheckpointAnchor = "_NEXT_";
// Item text of a topic replaced by the display text of the item's Bible
// link.
inline constexpr std::string_view VerseRefPlaceholder = "[vref]";

} // namespace DocumentMarkers
