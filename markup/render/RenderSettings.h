#pragma once
// The settings the renderers' callers read: the pop-up's extra Bibles and
// switches and the formats of copied verses. The Bible display options, the
// fonts of topics and hidden verse numbers are in
// markup/links/LinksSettings.h.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/CopyVerseSettings.h"

namespace RenderSettings {

using SettingsSections::General;

// Declared with the display options, which read them; named here too for
// the renderers' callers.
using LinksSettings::kFontStudyName;
using LinksSettings::kHideVerseNumbers;

// The pop-up: more Bibles (names, "," between them), shown only with Shift
// when ".shift" is on; Strong's numbers and morphology switched on exactly
// for "1" when the key is there.
inline const Config::TString kPopupExtraBibles{General, "popup.extra.bibles", QString()};
inline const Config::TBool kPopupExtraBiblesShift{General, "popup.extra.bibles.shift", false};
inline const Config::TString kPopupStrong{General, "popup.strong", QString()};
inline const Config::TString kPopupMorph{General, "popup.morph", QString()};

// The clipboard formats copied verses are offered in.
inline const Config::TBool kClipboardBibleRtf{General, "clipboard.format.bible.rtf", true};
inline const Config::TBool kClipboardBibleUnicode{General, "clipboard.format.bible.unicode", true};
inline const Config::TBool kClipboardBibleText{General, "clipboard.format.bible.text", true};
// The three above also limit what a Bible view's own copy of its selection
// offers.
inline const Config::TBool kClipboardApplyToReader{General, "clipboard.format.apply.to.reader", false};

// The verse-copy settings of a section ("%1": "CopyVerses", or a named set's
// "CopyVerses:<n>" with its "name"); patterns stored in double quotes.
inline const Config::TIntPattern kCopyStyle{"%1", "style", TCopyVerseSettings{}.Style};
inline const Config::TBoolPattern kCopyHeader{"%1", "header", TCopyVerseSettings{}.Header};
inline const Config::TStringPattern kCopyHeaderPattern{"%1", "header.pat",
                                                       TCopyVerseSettings{}.HeaderPattern};
// Default: off, on for the copy of a view's selection (given at the read).
inline const Config::TBoolPattern kCopyFooter{"%1", "footer", TCopyVerseSettings{}.Footer};
inline const Config::TStringPattern kCopyFooterPattern{"%1", "footer.pat",
                                                       TCopyVerseSettings{}.FooterPattern};
inline const Config::TStringPattern kCopyBefore{"%1", "before", TCopyVerseSettings{}.Before};
inline const Config::TStringPattern kCopyAfter{"%1", "after", TCopyVerseSettings{}.After};
inline const Config::TStringPattern kCopyChapter{"%1", "chapter", TCopyVerseSettings{}.Chapter};
// Book names: 3 short, 1 full.
inline const Config::TIntPattern kCopyAlias{"%1", "alias", 3};
inline const Config::TIntPattern kCopyFontSize{"%1", "font.size", TCopyVerseSettings{}.FontSize};
inline const Config::TIntPattern kCopyHeaderRelSize{"%1", "header.rel.font.size",
                                                    TCopyVerseSettings{}.HeaderRelSize};
inline const Config::TIntPattern kCopyFooterRelSize{"%1", "footer.rel.font.size",
                                                    TCopyVerseSettings{}.FooterRelSize};
inline const Config::TBoolPattern kCopyAsTextOnly{"%1", "astext.only", TCopyVerseSettings{}.AsTextOnly};
inline const Config::TBoolPattern kCopyRefsOnly{"%1", "refs.only", TCopyVerseSettings{}.RefsOnly};
inline const Config::TBoolPattern kCopyBoldNonVerse{"%1", "bold.non.verse",
                                                    TCopyVerseSettings{}.BoldNonVerse};
inline const Config::TBoolPattern kCopyNoStep4ForSingleVerse{"%1", "no.step4.for.single.verse",
                                                             TCopyVerseSettings{}.NoStep4ForSingleVerse};
inline const Config::TStringPattern kCopySetName{"%1", "name", QString()};

} // namespace RenderSettings
