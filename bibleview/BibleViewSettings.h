#pragma once
// The settings of the Bible view and its verse tools, declared once
// (foundation/program/Settings.h). Read and written through the constants:
// `Config::Read(kJumpToVerseListOnAdd)`, and for a view's own keys
// `Config::Read(ini, kViewLookup.For(section))`.
//
// A view keeps most of its settings in a section of its own (its
// IniSection, "tlbx._bible_view_N" for the main window's views): those keys
// are patterns whose section is "%1", made with For(section), and "%2" for
// a name inside the key. The display options that the renderers read as
// well (the "dbv." keys of the Bible display options' loader in
// markup/links) are declared there, the lowest library that reads them; the
// view's own display options are grouped below.

#include "bibleview/BibleViewPainting.h"
#include "bibleview/rules/BibleViewType.h"
#include "foundation/base/ovColors.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

#include <QString>

namespace BibleViewSettings {

// --- General settings ---------------------------------------------------------

// Whether adding verses to a view's list shows the list.
inline const Config::TBool kJumpToVerseListOnAdd{SettingsSections::General, "jump.to.verse.list.on.add",
                                                 true};
// Whether the Bible search box keeps the focus after going to a passage.
inline const Config::TBool kKeepFocusOnInputBox{SettingsSections::General, "keep.focus.on.inputbox", false};
inline const Config::TBool kShowTabHints{SettingsSections::General, "bibleview.show.tab.hints", true};
// Lightness of the tab bar's gradient, 0..255.
inline const Config::TInt kTabBarLuma{SettingsSections::General, "dbv.tlb.backcolor.luma", 210};
// The change per colour channel that derives the current verse's box from
// the background, on a light and on a dark background.
inline const Config::TInt kActiveVerseLightOffset{SettingsSections::General, "active.verse.highlight.light",
                                                  BibleViewPainting::DefaultLightOffset};
inline const Config::TInt kActiveVerseDarkOffset{SettingsSections::General, "active.verse.highlight.dark",
                                                 BibleViewPainting::DefaultDarkOffset};
// Header and footer of a single copied verse (the header's default depends
// on the command: read with the caller's default).
inline const Config::TBool kAddHeaderWhenCopyingSingleVerse{SettingsSections::General,
                                                            "dbv.add.header.when.copying.single.verse", false};
inline const Config::TBool kAddFooterWhenCopyingSingleVerse{
    SettingsSections::General, "dbv.add.footer.when.copying.single.verse", false};
// The parallel-set chooser's size; 0 or missing: its designed size (read
// with the caller's default).
inline const Config::TInt kParallelSelectPopupWidth{SettingsSections::General, "parallel.select.popup.width",
                                                    0};
inline const Config::TInt kParallelSelectPopupHeight{SettingsSections::General,
                                                     "parallel.select.popup.height", 0};

// --- Other sections -----------------------------------------------------------

// The parallel-set chooser's "horizontal and vertical alike" box.
inline const Config::TBool kParallelSelectBoth{"ParallelSelect", "chk.hor.ver", false};
// Whether printing a Bible view leaves the header and footer in (the last
// choice of the print preview).
inline const Config::TBool kPrintBibleHeaderFooter{"print", "bible.header.footer", true};

// The named Bible sets: key = set name, value = the volumes shown; the key
// "<name>._order_" holds the order of all volumes.
inline const QString kBibleSetsSection = QStringLiteral("Bibles.Sets");
inline const Config::TStringPattern kBibleSet{kBibleSetsSection, "%1", QString()};
inline const Config::TStringPattern kBibleSetOrder{kBibleSetsSection, "%1._order_", QString()};

// --- A view's own section ("%1"): its saved state -------------------------------

// The section a view's setting is read from in the program's settings by
// the places that always read there: a view without a section of its own
// reads the general one.
inline QString ViewSectionOrGeneral(const QString& section) {
    return section.isEmpty() ? SettingsSections::General : section;
}

inline const Config::TBoolPattern kViewAlwaysFloating{"%1", "dbv.always.floating", false};
inline const Config::TIntPattern kViewType{"%1", "dbv.view.type", int(TViewType::vtSingle)};
inline const Config::TStringPattern kViewCurrentVolume{"%1", "dbv.current.volume", QString()};
// The current verse as an absolute verse number.
inline const Config::TIntPattern kViewCurrentVerse{"%1", "dbv.current.verse", 1};
// Whether verses with notes are highlighted.
inline const Config::TBoolPattern kViewHighlightVersesWithNotes{"%1", "dbv.hl.vs.notes", true};
// The parallel sets side by side ("hor") and one below the other ("ver"):
// the volumes shown and the order of all, comma-separated names.
inline const Config::TStringPattern kViewParallelVisibleHor{"%1", "dbv.par.vols.vis.hor", QString()};
inline const Config::TStringPattern kViewParallelOrderHor{"%1", "dbv.par.vols.order.hor", QString()};
inline const Config::TStringPattern kViewParallelVisibleVer{"%1", "dbv.par.vols.vis.ver", QString()};
inline const Config::TStringPattern kViewParallelOrderVer{"%1", "dbv.par.vols.order.ver", QString()};
// The named set last chosen per arrangement: "%2" is "hor" or "ver".
inline const Config::TStringPattern kViewParallelLastSet{"%1", "dbv.parallel.last.set.%2", QString()};
inline const Config::TBoolPattern kViewParallelUseSameSet{"%1", "dbv.parallel.use.same.set", true};
// The tab bar's colour; clNone: the skin's.
inline const Config::TIntPattern kViewTabBarColor{"%1", "dbv.bibles.tlb.backcolor", int(clNone)};
// The verse list shown: its id in the verse-lists table, -1 none.
inline const Config::TIntPattern kViewListId{"%1", "dbv.vlid", -1};
inline const Config::TBoolPattern kViewListGrabMode{"%1", "dbv.vl.grab.mode", false};
inline const Config::TBoolPattern kViewTabMultiline{"%1", "dbv.tab.multiline", true};
inline const Config::TBoolPattern kViewTabMoveItems{"%1", "dbv.tab.moveitems", true};
inline const Config::TBoolPattern kViewTabVerticalPopup{"%1", "dbv.tab.vertical.popup", true};
inline const Config::TBoolPattern kViewTabParallelSticky{"%1", "dbv.tab.parallel.sticky", true};
inline const Config::TBoolPattern kViewTabListSticky{"%1", "dbv.tab.list.sticky", true};
inline const Config::TBoolPattern kViewTabIcons{"%1", "dbv.tab.icons", true};
// A tab's colour index (-1 none) and icon (a PNG, binary) by volume name.
inline const Config::TIntPattern kViewTabColor{"%1", "color.idx.%2", -1};
inline const Config::TStringPattern kViewTabIcon{"%1", "icon.png.%2", QString()};
// Whether the view's toolbar is shown.
inline const Config::TBoolPattern kViewToolbar{"%1", "dbv.tlb", true};
inline const Config::TStringPattern kViewUniqueId{"%1", "dbv.unique.view.id", QString()};
inline const Config::TBoolPattern kViewGrabMode{"%1", "dbv.grab.mode", false};
// Whether the view is the target of verses added from elsewhere.
inline const Config::TBoolPattern kViewVerseTarget{"%1", "dbv.verse.target", false};
// The unique ids of the linked views, comma-separated, and whether linking
// is on.
inline const Config::TStringPattern kViewLinkedIds{"%1", "dbv.linked.views.ids", QString()};
inline const Config::TBoolPattern kViewLinkingOn{"%1", "dbv.linked.views.active", false};
// The zoom in pixels per inch.
inline const Config::TIntPattern kViewPpi{"%1", "dbv.ppi", 96};
// Column widths of the single and the parallel arrangements.
inline const Config::TStringPattern kViewColWidths{"%1", "dbv.col.widths", QString()};
inline const Config::TStringPattern kViewColWidthsHor{"%1", "dbv.col.widths.parallel.hor", QString()};
inline const Config::TStringPattern kViewColWidthsVer{"%1", "dbv.col.widths.parallel.ver", QString()};
// The background picture (relative to the program's folder when inside it)
// and how it is laid (TBackgroundStyle).
inline const Config::TStringPattern kViewBackgroundImage{"%1", "dbv.background.image", QString()};
inline const Config::TIntPattern kViewBackgroundStyle{"%1", "dbv.background.style", 0};

// --- A view's own section ("%1"): its display options ---------------------------

// The current verse's box; DerivedColorMarker: derived from the background.
inline const Config::TIntPattern kViewActiveVerseColor{"%1", "dbv.active.verse.color",
                                                       int(BibleViewPainting::DerivedColorMarker)};
// Where a verse goes to when scrolled to: 0 none, 1 centre, 2 top, 3 the
// least scrolling.
inline const Config::TIntPattern kViewVerseInView{"%1", "dbv.verse.in.view", 1};
// Whether the mouse wheel moves the current verse in place of scrolling.
inline const Config::TBoolPattern kViewWheelMovesVerse{"%1", "dbv.mwheel.moves.verse", false};
// The volume a verse list shows (read with the caller's default).
inline const Config::TStringPattern kViewListLastVolume{"%1", "dbv.vl.last.vol", QString()};

// Look-ups while hovering: on, the delay in milliseconds, only with Ctrl,
// in all dictionaries, by lemma, with the same dictionaries for all
// volumes; cross references only with Ctrl.
inline const Config::TBoolPattern kViewLookup{"%1", "dbv.lookup", false};
inline const Config::TIntPattern kViewLookupDelay{"%1", "dbv.lookup.delay", 300};
inline const Config::TBoolPattern kViewLookupCtrl{"%1", "dbv.lookup.ctrl", false};
inline const Config::TBoolPattern kViewLookupAll{"%1", "dbv.lookup.all", false};
inline const Config::TBoolPattern kViewLookupLemma{"%1", "dbv.lookup.lemma", true};
inline const Config::TBoolPattern kViewLookupSame{"%1", "dbv.lookup.same", true};
inline const Config::TBoolPattern kViewXrefsCtrl{"%1", "dbv.xrefs.ctrl", false};
// The look-up dictionaries, "%2" = 1, 2, ... up to the first empty one:
// "<volume or _all_volumes_>|<module id>|<module id>...".
inline const Config::TStringPattern kViewLookupModules{"%1", "dbv.lookup.mods.%2", QString()};
// What a click on a word looks up: the order of the four kinds (1 Strong's,
// 2 morphology, 3 lemma, 4 the word), whether all of them, and each kind's
// box ("%2" = its digit).
inline const Config::TStringPattern kViewLookupOrder{"%1", "dbv.lookupoptions.order", QStringLiteral("1234")};
inline const Config::TBoolPattern kViewLookupOptionsAll{"%1", "dbv.lookupoptions.all", true};
inline const Config::TBoolPattern kViewLookupOptionChecked{"%1", "dbv.lookupoptions.checked.%2", true};
// The options dialog's own: whether its dictionary list shows the other
// books too, and which Bible's set it showed last (0: the set of all, i:
// the i-th Bible).
inline const Config::TBoolPattern kViewNonDictionariesAlso{"%1", "dbv.non.dcts.also", true};
inline const Config::TIntPattern kViewLookupModulesIndex{"%1", "dbv.lookup.modsidx", 0};

} // namespace BibleViewSettings
