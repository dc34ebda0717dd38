#pragma once
// The display options of Bible text: one record that drives every rendering
// of Bible text (a chapter, a parallel passage, a verse list, the compare
// list, a pop-up, the text that is copied). RvBibleUtil::LoadDisplayOptions
// (BibleDisplayOptions.h) fills it from the view's settings section (keys
// "dbv."), a few [general] keys and the volume; the tag converter holds it
// next to the fields of the volume being rendered (TParsingHelperFields).
//
// Colours are stored values (0x00BBGGRR, system colours with the high byte
// set). Tables and modules are references only: the volume, the module
// manager and the user-data manager own them (a volume's table is held
// together with its volume).

#include "foundation/base/ovColors.h"
#include "store/StoreSettings.h"
#include "store/TModule.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TBHeadings;
class TBibleHL;
class TBParas;
class TBXrefs;

// The window-text system colour as the settings file stores it.
inline constexpr TColor StoredWindowTextColor = TColor(0xFF000008u);

// How cross-reference marks are counted ("xrefs.numbering.scheme").
enum class TXrefsNumbering : uint8_t { Marks = 0, AlphaVerse = 1, AlphaChapter = 2, NumberVerse = 3, NumberChapter = 4 };

// The fonts of module topics (dictionary entries, commentaries, notes), as
// the settings give them (ReadTopicFonts, BibleDisplayOptions.h).
struct TTopicFonts {
    // "font.study.name" when set; each use has its own fallback.
    std::optional<QString> Study;
    QString Greek = StoreSettings::kFontGreekName.Default();
    QString Hebrew = StoreSettings::kFontHebrewName.Default();
    // The fonts of the scripts after Greek and Hebrew in a topic's font
    // table (Latin, traditional Chinese, Cyrillic, East European,
    // simplified Chinese, Thai, Korean, Arabic, Turkish, Vietnamese,
    // Japanese) when set; the study font stands for the others.
    std::array<std::optional<QString>, 11> Scripts;

    QString StudyOr(const QString& fallback) const { return Study.value_or(fallback); }
};

struct TBibleFormatOptions {
    // Search hits without their underline / their background colour.
    bool SuppressSearchUnderline = false;
    bool SuppressSearchHighlight = false;
    int VerseNumbersFontSize = 8; // points
    int BibleFirstIndent = 20;    // of paragraphs in paragraph mode
    // Verse labels left out ("hide.verse.numbers" 1, read once per run).
    bool HideVerseNumbers = false;
    bool ShowStrongs = false;
    bool StrongsCtrlOnly = false;
    QString StrongsInsteadText;
    int StrongsFontSize = 0; // RTF half-points
    QString StrongFormat;    // RTF pattern of a Strong's number
    bool ShowMorph = false;
    bool MorphCtrlOnly = false;
    QString MorphInsteadText;
    int MorphFontSize = 0; // RTF half-points
    int MorphCase = 0;     // 1 lower, 2 upper
    QString MorphFormat;   // RTF pattern of a morphology code
    bool ShowFootnotes = false;
    bool ShowXrefs = false;
    bool AddedItalic = false;
    bool AddedBrackets = false;
    bool ShowHeaderFooter = false;
    bool ParagraphMode = false;
    bool OTQuotesBold = false;
    bool NbeFontStandard = false;
    TColor FontColor = 0;
    TColor HoverColor = 0;
    TColor LinkColor = 0;
    TColor HeaderColor = 0;
    TColor StrongsColor = 0;
    TColor FootnotesColor = 0;
    TColor XrefsColor = 0;
    TColor MorphColor = 0;
    bool ShowWordsOfChrist = false;
    TColor WordsOfChristColor = 0;
    TColor AddedColor = 0;
    TColor CmtLinksColor = 0;
    TColor OTQuotesColor = 0;
    bool ThickUnderline = false;
    bool ShowHeadings = false;
    std::shared_ptr<TBHeadings> HeadingsTable;
    TColor HeadingsColor = 0;
    // The headings come from a table other than the volume's own.
    bool AltHeadingsInUse = false;
    // Set by the Bible view, not by the loader.
    TBibleHL* UserHighlights = nullptr;
    bool ShowUserFormatting = false;
    bool ShowParagraphs = false;
    std::shared_ptr<TBParas> ParagraphsTable;
    bool UseAltRowColor = false;
    TColor AltRowColor = 0;
    QString FontName;
    QString OthersFontName;
    QString GreekFontName;
    QString HebrewFontName;
    // The fonts of the topics shown inside the text (inline commentaries).
    TTopicFonts TopicFonts;
    bool NoVerseHighlightInGrabMode = false;
    // 0 links, 1 inline, 2 after each verse, 3 after each verse on a new
    // line, 4 at the end of the chapter, 5 beside the verse; others remove
    // the footnotes.
    uint8_t FootnotesPos = 0;
    // 0 "*" marks, 1 full references, 2 at the end of the verse; others
    // remove the cross-references.
    uint8_t XrefsPos = 0;
    TXrefsNumbering XrefsNumbering = TXrefsNumbering::Marks;
    bool XrefsBidi = false;
    bool XrefsMerge = false;
    // Holds exactly one "%s" and fills with FormatPatternW.
    QString XrefsBackPattern;
    std::vector<std::shared_ptr<TBXrefs>> OverlayXrefs;
    bool HideOriginalXrefs = false;
    bool ShowInlineCmts = false;
    bool InlineCmtsAfter = false;
    bool InlineCmtsMerge = false;
    TModules InlineCmts;
    bool InlineCmtsUseBackColor = false;
    TColor InlineCmtsBackColor = 0;
    int InlineCmtsIndent = 0; // pixels
    bool InlineCmtsTitle = false;
    TColor InlineCmtsTitleBackColor = 0;
    TColor InlineCmtsTitleColor = 0;
    // -1 no lightening, else the level 0..8 (10% .. 90%).
    int InlineCmtsLighten = -1;
    bool ShowCmtLinks = false;
    // 0 never, 1 pop-up over the link, 2 pop-up over the link with Ctrl.
    uint8_t CmtLinksPopup = 0;
    TModules CmtLinkModules;
    QString StrongsDictionary;
    QString MorphDictionary;
    // The Strong's dictionary that supplies original words, or none.
    TModule* OriginalWordDictionary = nullptr;
    bool StrongsUseOrigFont = false;
    // Set per verse by the verse pipeline.
    std::vector<std::string> StrongSearchTerms;
    std::vector<QString> MorphSearchTerms;
    uint8_t MorphSearchFlag = 0;
    // State of the tag conversion.
    bool BlockHidden = false;
    // Lower-case letters of the single-letter toggles met in the text.
    std::string ToggleLettersSeen;
    // Single-letter toggles switched on (lower-case letters).
    std::string SwitchableKeys;

    // The luminance of lightened commentary text on the 0..240 scale,
    // (level + 1) x 15 + 80, kept within the scale whatever the settings
    // hold; -1 when commentary text is not lightened.
    int InlineCmtsLuminance() const;
    // The toggle "added" of conditional blocks: added words have a colour
    // of their own.
    bool AddedToggle() const { return AddedColor != FontColor; }
};
