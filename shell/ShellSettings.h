#pragma once
// The settings of the main window and its rooms. The keys the update check's
// rules read are in shell/rules/ShellRulesSettings.h.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"
#include "shell/rules/ShellRulesSettings.h"
#include "shell/rules/Tips2Rules.h"

namespace ShellSettings {

// The clipboard monitor's section.
using ShellRulesSettings::ClipViewSection;

// --- Layouts: the settings file and the layout texts -------------------------

// The layout shown in bold: its id, and whether it belongs to the predefined
// table (else to the user's).
inline const Config::TInt kLastUsedLayoutId{SettingsSections::General, "last.used.layout.id", 0};
inline const Config::TBool kLastUsedLayoutDef{SettingsSections::General, "last.used.layout.def", false};
inline const Config::TInt kMaxUserLayouts{SettingsSections::General, "max.user.layouts", 50};
inline const Config::TBool kDockCaptions{SettingsSections::General, "dbv.dock.captions", true};
// The views active when the window closed (frame names); "force" is set by
// hand and wins over the Bible view's.
inline const Config::TString kActiveBibleView{SettingsSections::General, "active.bible.view", QString()};
inline const Config::TString kActiveBibleViewForce{SettingsSections::General, "active.bible.view.force",
                                                   QString()};
inline const Config::TString kActiveBookView{SettingsSections::General, "active.book.view", QString()};
inline const Config::TString kActiveSearchView{SettingsSections::General, "active.search.view", QString()};
inline const Config::TString kActiveBookSearchView{SettingsSections::General, "active.booksearch.view",
                                                   QString()};
// The panel maximised when the window closed.
inline const Config::TString kMaximizedPanel{SettingsSections::General, "maximized.dp", QString()};

// --- The Bible tree ------------------------------------------------------------

inline const Config::TBool kBibleTreeIcons{SettingsSections::General, "bible.tree.icons", false};
inline const Config::TBool kBibleTreeFullBookNames{SettingsSections::General, "bible.tree.full.booknames",
                                                   false};
inline const Config::TBool kBibleTreeNumberingActive{SettingsSections::General, "bible.tree.numbering.active",
                                                     false};
inline const Config::TString kBibleTreeNumberingFormat{
    SettingsSections::General, "bible.tree.numbering.format", QStringLiteral("%d. %s")};

// --- View panels -----------------------------------------------------------------

inline const Config::TInt kCaptionColorScheme{SettingsSections::General, "caption.color.scheme3", 3};
inline const Config::TBool kMinMaxButtons{SettingsSections::General, "minmaxbuttons", false};
inline const Config::TBool kOverlayColorOnBorderIcons{SettingsSections::General,
                                                      "overlay.color.on.border.icons", false};
inline const Config::TBool kKeepViewsInScreenLimits{SettingsSections::General, "keep.views.in.screen.limits",
                                                    false};
// Whether a panel floats only ("%1": the panel's section).
inline const Config::TBoolPattern kPanelFloatingOnly{"%1", "ex.floating", false};
// Coloured captions of the view panels: all kinds, and each kind (whose
// default is the one of all kinds).
inline const Config::TBool kUseDockColors{SettingsSections::General, "use.dock.colors", true};
inline const Config::TBool kUseDockColorsBible{SettingsSections::General, "use.dock.colors.bible", true};
inline const Config::TBool kUseDockColorsBook{SettingsSections::General, "use.dock.colors.book", true};
inline const Config::TBool kUseDockColorsSearch{SettingsSections::General, "use.dock.colors.search", true};

// --- The window ----------------------------------------------------------------------

using ShellRulesSettings::kShowHints;
inline const Config::TBool kFirstRun{SettingsSections::General, "first.run", false};
inline const Config::TBool kWelcomeScreenDisplayed{SettingsSections::General, "welcome.screen.displayed",
                                                   false};
using ShellRulesSettings::kGreekKeyboard;
using ShellRulesSettings::kWheelScrollingOnPointer;
// Text added to the window's caption.
inline const Config::TString kCustomCaption{SettingsSections::General, "custom.caption", QString()};
// The failed modules last reported, '|' between their paths.
inline const Config::TString kFailedModulesPaths{SettingsSections::General, "failed.modules.paths",
                                                 QString()};
// Runs counted for the information notice, and the switch that counts short
// runs too.
inline const Config::TInt kInfoRunTimes{SettingsSections::General, "info.run.times", 0};
inline const Config::TBool kInfoOverrideDelay{SettingsSections::General, "info.override.delay", false};
// The graphics viewer open when the window closed: module, topic and the
// picture (1-based).
inline const Config::TBool kGraphicsViewer{SettingsSections::General, "graphics.viewer", false};
inline const Config::TString kGraphicsViewerModule{SettingsSections::General, "graphics.viewer.modid",
                                                   QString()};
inline const Config::TInt kGraphicsViewerTopic{SettingsSections::General, "graphics.viewer.tid", 0};
inline const Config::TInt kGraphicsViewerPicture{SettingsSections::General, "graphics.viewer.gridx", 1};

// --- Skins -------------------------------------------------------------------------------

inline const Config::TString kSkin{SettingsSections::General, "skin", QStringLiteral("Office 2010 Blue")};
inline const Config::TString kSkinPath{SettingsSections::General, "skin.path", QString()};
inline const Config::TBool kSkinUser{SettingsSections::General, "skin.user", false};
inline const Config::TBool kSkinCaptionEnable{SettingsSections::General, "skin.caption.enable", false};
inline const Config::TBool kSkinCaption{SettingsSections::General, "skin.caption", true};

// --- Formatting and the font box -----------------------------------------------------

// Recent colours (comma list) and the chosen ones of the book views' formatting.
inline const Config::TString kBkvBackColorRecent{SettingsSections::General, "fmt.bkv.backcolor.recent",
                                                 QString()};
inline const Config::TString kBkvForeColorRecent{SettingsSections::General, "fmt.bkv.forecolor.recent",
                                                 QString()};
inline const Config::TInt kBkvBackColorSelected{SettingsSections::General, "fmt.bkv.backcolor.selected",
                                                65535};
inline const Config::TInt kBkvForeColorSelected{SettingsSections::General, "fmt.bkv.forecolor.selected", 255};
inline const Config::TString kRecentFonts{SettingsSections::General, "recent.fonts", QString()};
// 0: the font box's own size.
inline const Config::TInt kFontsPopupWidth{SettingsSections::General, "fonts.combo.popup.width", 0};
inline const Config::TInt kFontsPopupHeight{SettingsSections::General, "fonts.combo.popup.height", 0};

// --- Hot keys and bookmarks -----------------------------------------------------------

// Virtual-key codes (the upper-case letters' keysyms).
inline const Config::TInt kLangHotKey{SettingsSections::General, "lang.hot.key", 76};
inline const Config::TInt kClipPasteHotKey{SettingsSections::General, "cm.paste.hot.key", 86};
inline const Config::TInt kClipParseHotKey{SettingsSections::General, "cm.parse.hot.key", 80};
inline const Config::TInt kModuleReloadHotKey{SettingsSections::General, "bible.module.reload.hot.key", 82};
// The clipboard monitor's hot keys and the tray icon.
using ShellRulesSettings::kClipHotKey;
using ShellRulesSettings::kClipHotKeyParse;
using ShellRulesSettings::kClipTrayIcon;
// The verse kept in a bookmark slot ("%1": the slot's digit); 0: none. The
// file matches keys without regard to case: "bookmark1" of older files is
// this key.
inline const QString BookmarksSection = QStringLiteral("bookmarks");
inline const Config::TIntPattern kBookmark{BookmarksSection, "Bookmark%1", 0};

// --- The hover pop-up --------------------------------------------------------------------

inline const Config::TInt kTipsPpi{SettingsSections::General, "tips.ppi", Tips2Rules::DefaultPpi};
inline const Config::TInt kTips2Width{SettingsSections::General, "tips2.width", Tips2Rules::DefaultWidth};
inline const Config::TBool kRestrictPopupInApp{SettingsSections::General, "restrict.popup.inapp", false};

// --- The custom welcome page ([welcome] of its file, "hide" of the settings) ---------

inline const Config::TString kWelcomeMenu{SettingsSections::Welcome, "menu", QString()};
inline const Config::TString kWelcomeTitle{SettingsSections::Welcome, "title", QString()};
inline const Config::TString kWelcomeModuleId{SettingsSections::Welcome, "module.id", QString()};
inline const Config::TInt kWelcomeTopicId{SettingsSections::Welcome, "topic.id", 0};
inline const Config::TInt kWelcomeXMargin{SettingsSections::Welcome, "xmargin", 100};
inline const Config::TInt kWelcomeYMargin{SettingsSections::Welcome, "ymargin", 50};
inline const Config::TBool kWelcomeShowToc{SettingsSections::Welcome, "bkv.show.toc", false};
inline const Config::TBool kWelcomeShowModulesToolbar{SettingsSections::Welcome, "show.modules.toolbar",
                                                      false};
inline const Config::TBool kWelcomeShadeMainWindow{SettingsSections::Welcome, "shade.main.window", true};
inline const Config::TBool kWelcomeShowOnStartupChecked{SettingsSections::Welcome, "show.on.startup.checked",
                                                        true};
inline const Config::TBool kWelcomeHide{SettingsSections::Welcome, "hide", false};

} // namespace ShellSettings
