/*
 * Binds stored keys to a value type and a default, so that reading code names a constant instead
 * of repeating key text. The plain types carry their section, General; the Pattern types hold "%1"
 * in its place and need the section's name at the read, which lets one constant serve several
 * views. A default counts only while the key is unset, so changing one alters the look for users
 * who never stored that key. Renaming a key leaves the value stored under the old name unread.
 */
#pragma once
// The settings of the Bible display options: the keys of a view's settings
// section ("%1": "bibleview", a search view's section, the pop-up's...),
// colours stored as integers, and the program's own keys the loader reads
// for every view. The caller of the loader reads them; the renderers get
// them in TBibleFormatOptions.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"
#include "markup/links/TBibleFormatOptions.h"

namespace LinksSettings {

using SettingsSections::General;

// RTF patterns of a Strong's number and a morphology code.
inline const Config::TString kStrongFormat{General, "strong.format", QString()};
inline const Config::TString kMorphFormat{General, "morph.format", QString()};
// Morphology codes: 1 lower case, 2 upper case, else as written.
inline const Config::TInt kMorphCase{General, "morph.case", 0};
// Search hits shown without their red underline / their background colour.
inline const Config::TBool kSuppressSearchUnderline{General, "suppress.search.results.underline", false};
// Kept apart from the underline key, so a hit can lose either mark or both.
inline const Config::TBool kSuppressSearchHighlight{General, "suppress.search.results.highlight", false};
// The size of verse numbers in points, and the first-line indent of
// paragraphs in paragraph mode.
inline const Config::TInt kVerseNumbersFontSize{General, "verse.numbers.font.size", 8};
inline const Config::TInt kBibleFirstIndent{General, "bible.first.indent", 20};
// Verse numbers left out of verse labels when 1; read once per run.
inline const Config::TInt kHideVerseNumbers{General, "hide.verse.numbers", 0};

// The fonts of topics: the study font, and one per script (the study font
// when unset, given at the read).
inline const Config::TString kFontStudyName{General, "font.study.name", QStringLiteral("Tahoma")};
// The null default here and in the script keys below stands for "not chosen". A face stored in
// font.study.name therefore carries over to the scripts left unset, while a face stored here
// changes this script alone.
inline const Config::TString kFontLatinName{General, "font.latin.name", QString()};
inline const Config::TString kFontTChineseName{General, "font.tchinese.name", QString()};
inline const Config::TString kFontCyrillicName{General, "font.cyrillic.name", QString()};
inline const Config::TString kFontEastEurName{General, "font.easteur.name", QString()};
inline const Config::TString kFontSChineseName{General, "font.schinese.name", QString()};
inline const Config::TString kFontThaiName{General, "font.thai.name", QString()};
inline const Config::TString kFontKoreanName{General, "font.korean.name", QString()};
inline const Config::TString kFontArabicName{General, "font.arabic.name", QString()};
inline const Config::TString kFontTurkishName{General, "font.turkish.name", QString()};
inline const Config::TString kFontVietName{General, "font.viet.name", QString()};
inline const Config::TString kFontJapaneseName{General, "font.japanese.name", QString()};

// ---- A view's section ----
inline const Config::TBoolPattern kViewAdded{"%1", "dbv.added", true};
inline const Config::TBoolPattern kViewAddedBrackets{"%1", "dbv.added.brackets", false};
// Three equal bytes, so a neutral grey whichever end of the number holds red.
inline const Config::TIntPattern kViewAddedColor{"%1", "dbv.added.color", 0x00808080};
inline const Config::TBoolPattern kViewAddedItalic{"%1", "dbv.added.italic", true};
inline const Config::TBoolPattern kViewChapterHeadings{"%1", "dbv.chapter.headings", true};
inline const Config::TIntPattern kViewChapterHeadingsAlt{"%1", "dbv.chapter.headings.alt", 0};
inline const Config::TStringPattern kViewChapterHeadingsAltId{"%1", "dbv.chapter.headings.alt.id", QString()};
inline const Config::TIntPattern kViewChapterHeadingsColor{"%1", "dbv.chapter.headings.color", 0x00464646};
// Off, while the similar dbv.paras.para is on. The two defaults are independent and should not be
// evened out by mistake.
inline const Config::TBoolPattern kViewChapterHeadingsPara{"%1", "dbv.chapter.headings.para", false};
inline const Config::TBoolPattern kViewCmtLinks{"%1", "dbv.cmt.links", true};
// On by default, with dbv.cmt.links.list empty. Turning only this default off would leave a fresh
// section with neither "all" nor a list.
inline const Config::TBoolPattern kViewCmtLinksAll{"%1", "dbv.cmt.links.all", true};
inline const Config::TIntPattern kViewCmtLinksColor{"%1", "dbv.cmt.links.color", 0x00008080};
inline const Config::TStringPattern kViewCmtLinksList{"%1", "dbv.cmt.links.list", QString()};
inline const Config::TIntPattern kViewCmtLinksPopup{"%1", "dbv.cmt.links.popup", 2};
// Default: the window colour of the desktop, given at the read.
inline const Config::TIntPattern kViewDefBackColor{"%1", "dbv.def.back.color", 0};
// The pattern holds its default as an int, hence the cast of the colour constant. Unlike the
// background colour above, this default is final here and nothing has to be supplied at the read.
inline const Config::TIntPattern kViewDefFontColor{"%1", "dbv.def.font.color", int(StoredWindowTextColor)};
inline const Config::TIntPattern kViewDefHeaderColor{"%1", "dbv.def.header.color", 0x00BE7C41};
inline const Config::TIntPattern kViewDefHoverColor{"%1", "dbv.def.hover.color", 0x00BA5F91};
inline const Config::TIntPattern kViewDefLinkColor{"%1", "dbv.def.link.color", 0x002CBA7D};
inline const Config::TBoolPattern kViewFootnotes{"%1", "dbv.footnotes", true};
inline const Config::TIntPattern kViewFootnotesColor{"%1", "dbv.footnotes.color", 0x004080FF};
inline const Config::TIntPattern kViewFootnotesPos{"%1", "dbv.footnotes.pos", 0};
// Off by default although header, title, lighten and use.backcolor are on, so a section that
// stores only this key as true already has a full set of choices for the look.
inline const Config::TBoolPattern kViewInlineCmts{"%1", "dbv.inline.cmts", false};
inline const Config::TBoolPattern kViewInlineCmtsAfter{"%1", "dbv.inline.cmts.after", false};
inline const Config::TIntPattern kViewInlineCmtsBackcolor{"%1", "dbv.inline.cmts.backcolor", 0x00FFFCF2};
// The same value as dbv.inline.cmts.backcolor, but a key of its own: title and text match until
// one of the two is stored, and a change to one default has to be repeated in the other to keep
// them equal.
inline const Config::TIntPattern kViewInlineCmtsBackcolorTitle{"%1", "dbv.inline.cmts.backcolor.title",
                                                               0x00FFFCF2};
inline const Config::TIntPattern kViewInlineCmtsColorTitle{"%1", "dbv.inline.cmts.color.title", 0x00008000};
// Equal to the initial value of InlineCmtsHeader in TParsingHelperFields. Keep the two in step, or
// fields that were never loaded from settings will differ from fields loaded with the key unset.
inline const Config::TBoolPattern kViewInlineCmtsHeader{"%1", "dbv.inline.cmts.header", true};
inline const Config::TIntPattern kViewInlineCmtsIndent{"%1", "dbv.inline.cmts.indent", 25};
inline const Config::TBoolPattern kViewInlineCmtsLighten{"%1", "dbv.inline.cmts.lighten", true};
inline const Config::TIntPattern kViewInlineCmtsLightenper{"%1", "dbv.inline.cmts.lightenper", 2};
inline const Config::TStringPattern kViewInlineCmtsList{"%1", "dbv.inline.cmts.list", QString()};
inline const Config::TBoolPattern kViewInlineCmtsMerge{"%1", "dbv.inline.cmts.merge", false};
inline const Config::TBoolPattern kViewInlineCmtsTitle{"%1", "dbv.inline.cmts.title", true};
// A switch apart from the colours, so turning the background off does not lose the colours the
// user stored.
inline const Config::TBoolPattern kViewInlineCmtsUseBackcolor{"%1", "dbv.inline.cmts.use.backcolor", true};
// The morphology keys and the dbv.strongs keys serve the pop-up renderer too, through
// LoadStrongMorphOptions and the section passed to it. A default changed here therefore reaches
// more than the main view.
inline const Config::TBoolPattern kViewMorph{"%1", "dbv.morph", false};
inline const Config::TIntPattern kViewMorphColor{"%1", "dbv.morph.color", 0x00AF8001};
inline const Config::TBoolPattern kViewMorphCtrl{"%1", "dbv.morph.ctrl", false};
// Text, like kViewStrongsFontSize, so the reader has to convert it to a number. On the scale given
// there, "-2" means 8 points and the default "0" leaves 10.
inline const Config::TStringPattern kViewMorphFontSize{"%1", "dbv.morph.font.size", QStringLiteral("0")};
inline const Config::TBoolPattern kViewMorphInstead{"%1", "dbv.morph.instead", false};
inline const Config::TBoolPattern kViewMorphInsteadPopup{"%1", "dbv.morph.instead.popup", false};
// Differs from the "s" of dbv.strongs.instead.text, so the two replacement texts can be told apart
// while both keys are unset.
inline const Config::TStringPattern kViewMorphInsteadText{"%1", "dbv.morph.instead.text",
                                                          QStringLiteral("m")};
inline const Config::TBoolPattern kViewNoVerseHighlightInGrabMode{"%1", "dbv.no.verse.highlight.in.grab.mode",
                                                                  false};
inline const Config::TBoolPattern kViewOtQuotes{"%1", "dbv.ot.quotes", true};
inline const Config::TIntPattern kViewOtQuotesColor{"%1", "dbv.ot.quotes.color", 0};
inline const Config::TIntPattern kViewParAltClr{"%1", "dbv.par.alt.clr", 0x00DAFCFA};
// While this is off the loader leaves AltRowColor as it was, possibly with the colour of an
// earlier load. Code that uses the colour has to test the switch first and not take a nonzero
// colour as a sign that it is on.
inline const Config::TBoolPattern kViewParAltClrUse{"%1", "dbv.par.alt.clr.use", true};
// This default and those of the two parallel keys below equal the starting values of
// ParallelHeader, HideVolumesWithoutChapter and ParallelVertical in TParsingHelperFields; change
// them in pairs.
inline const Config::TBoolPattern kViewParHeader{"%1", "dbv.par.header", true};
inline const Config::TBoolPattern kViewParHideVols{"%1", "dbv.par.hide.vols", false};
inline const Config::TBoolPattern kViewParVertical{"%1", "dbv.par.vertical", false};
inline const Config::TBoolPattern kViewParagraphMode{"%1", "dbv.paragraph.mode", false};
inline const Config::TBoolPattern kViewParas{"%1", "dbv.paras", true};
inline const Config::TIntPattern kViewParasAlt{"%1", "dbv.paras.alt", 0};
inline const Config::TStringPattern kViewParasAltId{"%1", "dbv.paras.alt.id", QString()};
inline const Config::TBoolPattern kViewParasPara{"%1", "dbv.paras.para", true};
inline const Config::TBoolPattern kViewShowFmt{"%1", "dbv.show.fmt", true};
inline const Config::TBoolPattern kViewShowHeaderFooter{"%1", "dbv.show.header.footer", true};
inline const Config::TBoolPattern kViewStrongs{"%1", "dbv.strongs", false};
inline const Config::TIntPattern kViewStrongsColor{"%1", "dbv.strongs.color", 0x003E8E49};
inline const Config::TBoolPattern kViewStrongsCtrl{"%1", "dbv.strongs.ctrl", false};
// Points more or less than 10, as text.
inline const Config::TStringPattern kViewStrongsFontSize{"%1", "dbv.strongs.font.size", QStringLiteral("0")};
inline const Config::TBoolPattern kViewStrongsInstead{"%1", "dbv.strongs.instead", false};
inline const Config::TBoolPattern kViewStrongsInsteadOrig{"%1", "dbv.strongs.instead.orig", false};
inline const Config::TBoolPattern kViewStrongsInsteadPopup{"%1", "dbv.strongs.instead.popup", false};
// The replacement text is separate from the dbv.strongs.instead switch, so a stored text survives
// while the switch is off.
inline const Config::TStringPattern kViewStrongsInsteadText{"%1", "dbv.strongs.instead.text",
                                                            QStringLiteral("s")};
inline const Config::TBoolPattern kViewStrongsUseOrigFont{"%1", "dbv.strongs.use.orig.font", true};
inline const Config::TStringPattern kViewSwitchableKeys{"%1", "dbv.switchable.keys", QString()};
inline const Config::TBoolPattern kViewThickUnderline{"%1", "dbv.thick.underline", true};
inline const Config::TBoolPattern kViewWoj{"%1", "dbv.woj", true};
inline const Config::TIntPattern kViewWojColor{"%1", "dbv.woj.color", 0x000000DF};
inline const Config::TBoolPattern kViewXrefs{"%1", "dbv.xrefs", true};
// The "%s" belongs to the value and marks where the text goes: "a" gives "[a]". It is not the "%1"
// of the section, and a stored pattern without it has no place for the text.
inline const Config::TStringPattern kViewXrefsBackPattern{"%1", "dbv.xrefs.back.pattern",
                                                          QStringLiteral("[%s]")};
inline const Config::TBoolPattern kViewXrefsBidi{"%1", "dbv.xrefs.bidi", true};
inline const Config::TIntPattern kViewXrefsColor{"%1", "dbv.xrefs.color", 0x00FF8000};
// On here, while dbv.inline.cmts.merge is off; the two merge keys do not share a default.
inline const Config::TBoolPattern kViewXrefsMerge{"%1", "dbv.xrefs.merge", true};
inline const Config::TBoolPattern kViewXrefsOverlay{"%1", "dbv.xrefs.overlay", true};
inline const Config::TBoolPattern kViewXrefsOverlayAlways{"%1", "dbv.xrefs.overlay.always", true};
// Off while dbv.xrefs.overlay is on, so a section with nothing stored asks for the overlay without
// hiding the originals.
inline const Config::TBoolPattern kViewXrefsOverlayHideOriginal{"%1", "dbv.xrefs.overlay.hide.original",
                                                                false};
inline const Config::TStringPattern kViewXrefsOverlayList{"%1", "dbv.xrefs.overlay.list", QString()};
inline const Config::TIntPattern kViewXrefsPos{"%1", "dbv.xrefs.pos", 0};
// Default: the platform's font (PlatformDefaultFontName), given at the read.
inline const Config::TStringPattern kViewFontName{"%1", "font.name", QString()};
// The three font keys belong to the view's section although they lack the "dbv." prefix. Code that
// copies or clears a view's keys by that prefix would miss them.
inline const Config::TStringPattern kViewFontNameOthers{"%1", "font.name.others", QString()};
inline const Config::TBoolPattern kViewFontNameOthersUser{"%1", "font.name.others.user", true};

} // namespace LinksSettings
