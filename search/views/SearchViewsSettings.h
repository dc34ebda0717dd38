#pragma once
// The search views' settings: the keys of section "general" they read, the
// keys of a search view's own section (the section the main window names
// when it loads or saves the view: "%1" below), the search history and the
// named search ranges.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"
#include "markup/links/LinksSettings.h"

namespace SearchViewsSettings {

using SettingsSections::General;

// --- Section "general" ---------------------------------------------------------------------------

// The query boxes' font when no Bible font applies. Unset it is the
// program's default font name, known only at run time (ProgramQueryFont).
// The display options' font of section "general" (markup/links).
inline const Config::TString kFontName = LinksSettings::kViewFontName.For(General);
// The Bible search on regular expressions: quantifiers match as little as
// they can.
inline const Config::TBool kRegexUngreedy{General, "bible.search.regex.ungreedy", false};
// The size of the pop-up in which the user ticks the Bibles to search, and of
// the book search's module library; unset, the pop-up's own size.
inline const Config::TInt kBiblesPopupWidth{General, "search.bibles.popup.width", 0};
inline const Config::TInt kBiblesPopupHeight{General, "search.bibles.popup.height", 0};
inline const Config::TInt kLibraryPopupWidth{General, "search.library.popup.width", 0};
inline const Config::TInt kLibraryPopupHeight{General, "search.library.popup.height", 0};
// The preview of a book search hit: 0 none, 1 when the pointer rests, 2 only
// while Ctrl is held.
inline const Config::TInt kBookPreviewMode{General, "booksearchview.showpopup.on.tree", 1};
// A second switch of that preview.
inline const Config::TBool kBookPreviewTips{General, "show.tips.on.book.search.tree", true};

// --- A search view's section ("%1") --------------------------------------------------------------

// Shared by both search views. The query ("dsv.phrase") and its font; the
// font's default is each view's own (the Bible search "MS Sans Serif", the
// book search the program's default font name).
inline const Config::TStringPattern kPhrase{"%1", "dsv.phrase", QString()};
inline const Config::TStringPattern kPhraseFont{"%1", "dsv.phrase.font", QString()};

// The Bible search view.
inline const Config::TBoolPattern kAlwaysFloating{"%1", "dsv.always.floating", false};
inline const Config::TBoolPattern kExpandAll{"%1", "dsv.expandall", true};
inline const Config::TBoolPattern kShowText{"%1", "dsv.showtext", false};
// Boolean queries, else regular expressions.
inline const Config::TBoolPattern kBoolean{"%1", "dsv.boolean", true};
// Words without an operator are joined by OR, else by AND.
inline const Config::TBoolPattern kDefaultOr{"%1", "dsv.defOR", false};
inline const Config::TBoolPattern kBreakNear{"%1", "dsv.breaknear", true};
// NEAR breaks at books, else at chapters.
inline const Config::TBoolPattern kBreakBooks{"%1", "dsv.breakBKs", true};
inline const Config::TBoolPattern kWholeWords{"%1", "dsv.wholewords", false};
inline const Config::TBoolPattern kIgnoreCase{"%1", "dsv.ignorecase", true};
// The custom range in the text form of TfrmDefineRanges.
inline const Config::TStringPattern kUserRange{"%1", "dsv.user.range", QString()};
// The index in the range list.
inline const Config::TIntPattern kRange{"%1", "dsv.range", 0};
inline const Config::TIntPattern kTab{"%1", "dsv.tab", 0};
inline const Config::TBoolPattern kAutoExpand{"%1", "dsv.autoexpand", false};
inline const Config::TBoolPattern kAutoSizeFont{"%1", "dsv.autosize.font", false};
inline const Config::TBoolPattern kTooltips{"%1", "dsv.tooltips", true};
inline const Config::TBoolPattern kNoTooltipsInText{"%1", "dsv.notooltips.text", true};
inline const Config::TBoolPattern kShortBookNames{"%1", "dsv.short.booknames", true};
inline const Config::TBoolPattern kCopyAllFromRanges{"%1", "dsv.copyall.ranges", false};
inline const Config::TBoolPattern kSyncText{"%1", "dsv.sync.text", false};
inline const Config::TBoolPattern kJumpToOrig{"%1", "dsv.jump.to.orig", false};
inline const Config::TBoolPattern kShowParsedBox{"%1", "dsv.show.parsed.box", true};
inline const Config::TBoolPattern kShowParsedBoxAlways{"%1", "dsv.show.parsed.box.always", false};
// The NEAR distances in verses and in words: read as text, written as
// numbers.
inline const Config::TStringPattern kNearRange{"%1", "dsv.near.range", QStringLiteral("3")};
inline const Config::TStringPattern kNearRangeWord{"%1", "dsv.near.range.word", QStringLiteral("30")};
// NEAR counts verses, else words.
inline const Config::TBoolPattern kNearMeansVerses{"%1", "dsv.near.def.verses", true};
// The zoom of the results' verse rows.
inline const Config::TIntPattern kPixelsPerInch{"%1", "dsv.pixelsperinch", 96};
// The choice of Bibles to search (TSearchBiblesChoice), the Bible of "This
// Bible", the free selection and the name of the saved set.
inline const Config::TIntPattern kSearchBiblesWhich{"%1", "dsv.search.bibles.which", 0};
inline const Config::TStringPattern kSearchBiblesSingle{"%1", "dsv.search.bibles.single", QString()};
inline const Config::TStringPattern kSearchBiblesSet{"%1", "dsv.search.bibles.set", QString()};
inline const Config::TStringPattern kSearchBiblesSetName{"%1", "dsv.search.bibles.user.set.name", QString()};
// The history's length: a text.
inline const Config::TStringPattern kHistoryMax{"%1", "dsv.history.maxitems", QStringLiteral("10")};
// The view keeps its own history, else it shares one with the other views.
inline const Config::TBoolPattern kHistorySeparate{"%1", "dsv.history.separate", true};
inline const Config::TBoolPattern kHistorySaveOnExit{"%1", "dsv.history.saveonexit", true};

// The book search view.
inline const Config::TBoolPattern kBookAlwaysFloating{"%1", "dbsv.always.floating", false};
inline const Config::TBoolPattern kBookExpandAll{"%1", "dbsv.expandall", false};
// Which modules to search (TBookSearchWhat), the saved set and the layout.
inline const Config::TIntPattern kBookSearchWhat{"%1", "dbsv.search.what", 0};
inline const Config::TStringPattern kBookSavedSet{"%1", "dbsv.sw.set", QString()};
inline const Config::TStringPattern kBookLayout{"%1", "dbsv.sw.layout", QString()};
inline const Config::TIntPattern kBookSearchType{"%1", "dbsv.search.type", 0};
inline const Config::TBoolPattern kBookIgnoreCase{"%1", "dbsv.ignore.case", true};
inline const Config::TBoolPattern kBookWholeWords{"%1", "dbsv.whole.words", false};
inline const Config::TBoolPattern kBookSubjects{"%1", "dbsv.search.subjects", false};
inline const Config::TBoolPattern kBookContent{"%1", "dbsv.search.content", true};

// The query boxes' font when no Bible font applies: "font.name" of section
// "general", else the program's default font name, else the desktop's font.
QString ProgramQueryFont();

// --- The search history ------------------------------------------------------------------------

// The history shared by the Bible search views; a view's own lies in its
// section.
inline const QString GlobalHistorySection = QStringLiteral("Global.Search.History");
// Entry %2 (from 0) of the history in section %1: the query and its Bibles.
inline const Config::TStringPattern kHistoryPhrase{"%1", "dsv.history.%2.phrase", QString()};
inline const Config::TStringPattern kHistoryBibles{"%1", "dsv.history.%2.voltitles", QString()};

// --- The named search ranges --------------------------------------------------------------------

inline const QString RangesSection = QStringLiteral("Search.Ranges");
// The range of name %1, in the text form of TfrmDefineRanges.
inline const Config::TStringPattern kNamedRange{RangesSection, "%1", QString()};

} // namespace SearchViewsSettings
