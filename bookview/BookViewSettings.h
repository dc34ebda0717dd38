#pragma once
// The settings of the book views and their dialogs: the keys of [general],
// the "bkv." keys of a view's own section ("%1": the section the main window
// hands the view), the topic order per module and the snippets.

#include "foundation/base/ovColors.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"
#include "shell/api/ApiSettings.h"

namespace BookViewSettings {

using SettingsSections::General;

// ---- [general] ---------------------------------------------------------------------------

// A link's target scrolled to the middle of the reader rather than its top.
inline const auto& kCenterLinkTarget = ApiSettings::kCenterLinkTarget;
inline const Config::TBool kShowTabHints{General, "bookview.show.tab.hints", true};
// When a link's topic shows in a pop-up: 0 never, 1 always, 2 with Ctrl.
inline const Config::TInt kShowPopupOnLinks{General, "bookview.showpopup.on.links", 1};
// Tab goes into the text of the user's own topics.
inline const Config::TBool kWantTabs{General, "bookview.want.tabs", true};
inline const Config::TBool kShowTipsOnTopicsTree{General, "show.tips.on.book.topics.tree", true};
// The custom colours of the colour dialog, "#rrggbb" joined by commas.
inline const auto& kCustomColors = ApiSettings::kCustomColors;
// The first text style of the reader.
inline const auto& kDefaultUserFontName = ApiSettings::kDefaultUserFontName;
inline const auto& kDefaultUserFontSize = ApiSettings::kDefaultUserFontSize;
// The folder the topic export saved into last; empty: the user's documents.
inline const Config::TString kExportTopicsFolder{General, "export.topics.folder", QString()};
// The margins dialog: "Equal values" (mirror top and bottom, left and right).
inline const Config::TBool kMarginsEqual{"BookMargins", "page.margins.equal", false};
// A module's devotional readings followed on a calendar basis (the daily
// reading page); "%1" the module id.
inline const auto& kFollowDevotions = ApiSettings::kDevotionalRead;

// Live spelling in the user's own topics and what it leaves alone.
inline const Config::TBool kSpellLive{General, "spell.live", true};
inline const Config::TInt kSpellUnderlineColor{General, "spell.underline.color", 255};
inline const Config::TBool kSpellIgnoreLinks{General, "spell.ignore.links", true};
inline const Config::TBool kSpellIgnoreUppercase{General, "spell.ignore.uppercase", true};
inline const Config::TBool kSpellIgnoreWordsWithNumbers{General, "spell.ignore.words.with.numbers", true};

// The table inserted last; the width negative: a percentage of the page.
inline const Config::TInt kTableRowCount{General, "table.insert.def.row.count", 5};
inline const Config::TInt kTableColCount{General, "table.insert.def.col.count", 3};
inline const Config::TInt kTableBestWidth{General, "table.insert.def.bestwidth", -100};

// The highlight of marked module tabs: opacity and ARGB colour, on light
// and on dark text, for exact and fuzzy marks.
inline const Config::TInt kHighlightAlphaNormal{General, "bkv.highlight.alpha.normal", 140};
inline const Config::TInt kHighlightAlphaFuzzy{General, "bkv.highlight.alpha.fuzzy", 60};
inline const Config::TInt kHighlightLightNormal{General, "bkv.highlight.color.light.normal", -256};
inline const Config::TInt kHighlightLightFuzzy{General, "bkv.highlight.color.light.fuzzy", -256};
inline const Config::TInt kHighlightDarkNormal{General, "bkv.highlight.color.dark.normal", -16777216};
inline const Config::TInt kHighlightDarkFuzzy{General, "bkv.highlight.color.dark.fuzzy", 1849088};

// The name the bookmarks dialog proposes, "%d" a number.
inline const Config::TString kAutoBookmarkPattern{General, "auto.bookmark.pattern", QStringLiteral("bkm%d")};

// The look of links made by the hyperlink dialog and by the detection of
// verse references (colours 0x00BBGGRR, clNone none).
inline const Config::TInt kLinkColor{General, "bookview.link.color", 0xFF0000};
inline const Config::TInt kLinkBackColor{General, "bookview.link.backcolor", int(clNone)};
inline const Config::TInt kLinkHoverColor{General, "bookview.link.hovercolor", 0x000080};
inline const Config::TInt kLinkHoverBackColor{General, "bookview.link.hoverbackcolor", int(clNone)};
inline const Config::TBool kLinkUnderline{General, "bookview.link.underline", false};
// The text proposed for a link to a commentary's or another module's topic:
// the module's abbreviation, then the verses or the topic's caption.
inline const Config::TString kLinkTextCommentary{General, "hyperlink.cmt.def", QStringLiteral("%s: %s")};
inline const Config::TString kLinkTextOther{General, "hyperlink.dct.def", QStringLiteral("%s: %s")};
// The size of the hyperlink dialog's topic tree pop-up; the width no less
// than the topic box's (0: the topic box's).
inline const Config::TInt kLinkTopicsPopupWidth{General, "hyperlink.popup.width", 0};
inline const Config::TInt kLinkTopicsPopupHeight{General, "hyperlink.popup.height", 230};

// ---- A view's own section ------------------------------------------------------------------

// Kept floating when the view's panel floats.
inline const Config::TBoolPattern kAlwaysFloating{"%1", "bkv.always.floating", false};
// The checked commands.
inline const Config::TBoolPattern kTreeShowPopup{"%1", "bkv.tree.show.popup", false};
inline const Config::TBoolPattern kTreeAutoExpand{"%1", "bkv.auto.expand", false};
inline const Config::TBoolPattern kFuzzy{"%1", "bkv.fuzzy", true};
inline const Config::TBoolPattern kHighlightMatchingButtons{"%1", "bkv.highlight.matching.buttons", true};
inline const Config::TBoolPattern kMultiRowTabs{"%1", "bkv.multirowtabs", true};
inline const Config::TBoolPattern kChevronMove{"%1", "bkv.chevronmove", true};
inline const Config::TBoolPattern kLinkEvenIfInactive{"%1", "bkv.link.evenifinactive", true};
inline const Config::TBoolPattern kLink{"%1", "bkv.link", true};
inline const Config::TBoolPattern kLinkCommentaries{"%1", "bkv.link.cmts", true};
inline const Config::TBoolPattern kLinkDictionaries{"%1", "bkv.link.dcts", true};
inline const Config::TBoolPattern kShowToc{"%1", "bkv.show.toc", true};
inline const Config::TBoolPattern kTopicsTreeExpanded{"%1", "bkv.topics.tree.expanded", true};

inline const Config::TIntPattern kReaderColor{"%1", "bkv.reader.color", int(clNone)};
inline const Config::TIntPattern kPixelsPerInch{"%1", "bkv.ppi", 96};
inline const Config::TBoolPattern kGrabMode{"%1", "bkv.grab.mode", false};
// The topics panel: its dock (0 left, 1 right, 2 top, 3 bottom) and size.
inline const Config::TIntPattern kTopicsPosition{"%1", "bkv.topics.pos", 0};
inline const Config::TIntPattern kTopicsWidth{"%1", "bkv.topics.width", 152};
inline const Config::TIntPattern kTopicsHeight{"%1", "bkv.topics.height", 300};
// Pictures fitted to the reader: 1 both ways, 2 the width, 3 the height.
inline const Config::TBoolPattern kImageAutoSize{"%1", "image.autosize", true};
inline const Config::TIntPattern kImageAutoSizeMode{"%1", "image.autosize.mode", 1};
inline const Config::TBoolPattern kShowBcvButtons{"%1", "bkv.show.bcv.buttons", true};
// The reader's margins as a rectangle's text; empty: 5, 5, 5, 0.
inline const Config::TStringPattern kPageMargins{"%1", "bkv.page.margins", QString()};
inline const Config::TIntPattern kBackgroundStyle{"%1", "bkv.background.style", 0};
inline const Config::TStringPattern kBackgroundImage{"%1", "bkv.background.image", QString()};
// The named layout shown; empty: the view keeps its own in its section.
inline const Config::TStringPattern kLayout{"%1", "bkv.layout", QString()};
// The module and topic shown, and how far it was scrolled.
inline const Config::TStringPattern kActiveModule{"%1", "bkv.active.module", QString()};
inline const Config::TIntPattern kActiveTopic{"%1", "bkv.active.module.tid", -1};
inline const Config::TIntPattern kActiveScrollPos{"%1", "bkv.active.module.vscrollpos", 0};
// The size of the topics drop-down, kept in the active Bible view's section.
inline const Config::TIntPattern kTopicsPopupWidth{"%1", "bkv.topics.popup.width", 350};
inline const Config::TIntPattern kTopicsPopupHeight{"%1", "bkv.topics.popup.height", 400};

// ---- Other sections ------------------------------------------------------------------------

// The book-tab customisation dialog: its placement (the form keys), the
// width of the available modules' panel and the widths of their columns
// (integers joined by commas; empty: the form's).
inline const QString CustomizeTabsSection = QStringLiteral("FrmCustomizeBookTabs");
inline const Config::TInt kCustomizeLeftWidth{CustomizeTabsSection, "pnlLeft.width", 300};
inline const Config::TString kCustomizeColumnWidths{CustomizeTabsSection, "vta.header.column.widths",
                                                    QString()};

// The order of a module's topics (0..4), "%1" the module's id.
inline const Config::TIntPattern kTopicsOrder{"module:%1", "alpha", 0};
// A snippet's insert value, "%1" its description; the snippets inserted
// last, "%1" from 1 to 3.
inline const Config::TStringPattern kSnippet{"Snippets", "%1", QString()};
inline const Config::TStringPattern kSnippetRecent{"Snippets", "MRU.%1", QString()};

} // namespace BookViewSettings
