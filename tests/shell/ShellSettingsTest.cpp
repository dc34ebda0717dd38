/*
 * Checks the settings catalogue from two sides. One test walks the declarations and demands
 * unique, non-empty keys. The other puts a literal settings text into an in-memory file and reads
 * it back through typed declarations. Values present in the text must come back converted to their
 * type, and the absent ones must give the declared default, so key spellings and defaults are both
 * held fast here.
 */
#include "shell/ShellSettings.h"

#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/text/TTntStringList.h"
#include "shell/rules/FormattingRules.h"
#include "shell/rules/ShellRulesSettings.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every setting linked into the program is declared once (keys are matched
// without regard to case, as the settings file matches them) and has a key.
TEST(ShellSettings, TheCatalogueDeclaresEachKeyOnce) {
    // Holds section and key joined and in lower case, so two spellings that differ only in case
    // collide.
    QSet<QString> seen;
    for (const Config::TDeclaration& d : Config::Catalogue()) {
        EXPECT_FALSE(d.Key.isEmpty()) << d.Section.toStdString();
        // The bar keeps the parts apart: without it section "ab" with key "c" and section "a" with
        // key "bc" would give the same id.
        const QString id = d.Section.toLower() + u'|' + d.Key.toLower();
        EXPECT_FALSE(seen.contains(id))
            << "declared twice: [" << d.Section.toStdString() << "] " << d.Key.toStdString();
        seen.insert(id);
    }
    // An empty catalogue would pass the loop unnoticed. These two ids prove that declarations
    // really arrived; they are in lower case because the set holds them so.
    EXPECT_TRUE(seen.contains(u"general|bible.tree.icons"_s));
    EXPECT_TRUE(seen.contains(u"general|check.for.updates"_s));
}

// A settings file as the window has always written it reads back the same
// values through the catalogue.
TEST(ShellSettings, AStoredSettingsFileReadsTheSame) {
    TTntStringList lines;
    lines.SetText(u"[general]\n"
                  "last.used.layout.id=12\nlast.used.layout.def=1\nmax.user.layouts=5\ndbv.dock.captions=0\n"
                  "active.bible.view=_bible_view_2\nmaximized.dp=_bible_view_dock_2\n"
                  "bible.tree.icons=1\nbible.tree.numbering.format=%s %d\ncaption.color.scheme3=2\n"
                  "use.dock.colors=0\nuse.dock.colors.book=1\nshow.hints=0\nskin=Default\n"
                  "fmt.backclr=16711680\nfmt.bkv.backcolor.recent=1,2,3\nrecent.fonts=Serif,\"Sans Mono\"\n"
                  "lang.hot.key=65\ntips.ppi=120\ngraphics.viewer.gridx=4\n"
                  "check.for.updates=0\nlast.check.for.update=12.03.2026 10:00:00\n"
                  "[clipview]\nhotkey=0\ntrayicon=1\n"
                  "[bookmarks]\nBookmark3=1001\n"
                  "[tlbx._bible_view_dock_1]\nex.floating=1\n"
                  "[welcome]\nhide=1\nxmargin=20\n"_s);
    // The braces matter: with round ones this line would declare a function instead of a file
    // object.
    TTntMemIniFile file{QString()};
    file.SetStrings(lines);
    using namespace ShellSettings;
    EXPECT_EQ(Config::Read(file, kLastUsedLayoutId), 12);
    EXPECT_TRUE(Config::Read(file, kLastUsedLayoutDef));
    EXPECT_EQ(Config::Read(file, kMaxUserLayouts), 5);
    EXPECT_FALSE(Config::Read(file, kDockCaptions));
    EXPECT_EQ(Config::Read(file, kActiveBibleView), u"_bible_view_2"_s);
    // The text sets no active book view, so the declared default answers.
    EXPECT_EQ(Config::Read(file, kActiveBookView), QString());
    EXPECT_EQ(Config::Read(file, kMaximizedPanel), u"_bible_view_dock_2"_s);
    EXPECT_TRUE(Config::Read(file, kBibleTreeIcons));
    EXPECT_FALSE(Config::Read(file, kBibleTreeFullBookNames));
    EXPECT_EQ(Config::Read(file, kBibleTreeNumberingFormat), u"%s %d"_s);
    EXPECT_EQ(Config::Read(file, kCaptionColorScheme), 2);
    EXPECT_FALSE(Config::Read(file, kUseDockColors));
    EXPECT_TRUE(Config::Read(file, kUseDockColorsBook));
    EXPECT_FALSE(Config::Read(file, kShowHints));
    EXPECT_EQ(Config::Read(file, kSkin), u"Default"_s);
    EXPECT_EQ(Config::Read(file, FormattingRules::FamilySetting(FormattingRules::TFamily::Back)), 16711680);
    // Only the Back family has its colour in the text (fmt.backclr); Fore falls back to its
    // default of 255.
    EXPECT_EQ(Config::Read(file, FormattingRules::FamilySetting(FormattingRules::TFamily::Fore)), 255);
    EXPECT_EQ(Config::Read(file, kBkvBackColorRecent), u"1,2,3"_s);
    // The inner quotes come back untouched; splitting the list is left to whoever uses the value.
    EXPECT_EQ(Config::Read(file, kRecentFonts), u"Serif,\"Sans Mono\""_s);
    EXPECT_EQ(Config::Read(file, kLangHotKey), 65);
    // A default again: the only hot key stored under [general] is lang.hot.key.
    EXPECT_EQ(Config::Read(file, kClipPasteHotKey), 86);
    EXPECT_EQ(Config::Read(file, kTipsPpi), 120);
    EXPECT_EQ(Config::Read(file, kTips2Width), Tips2Rules::DefaultWidth);
    EXPECT_EQ(Config::Read(file, kGraphicsViewerPicture), 4);
    EXPECT_FALSE(Config::Read(file, ShellRulesSettings::kCheckForUpdates));
    EXPECT_TRUE(Config::Read(file, ShellRulesSettings::kCheckForNewTitles));
    EXPECT_EQ(Config::Read(file, ShellRulesSettings::kLastCheckForUpdate), u"12.03.2026 10:00:00"_s);
    EXPECT_FALSE(Config::Read(file, kClipHotKey));
    EXPECT_TRUE(Config::Read(file, kClipTrayIcon));
    // Here the argument of For completes the key, giving Bookmark3 in [bookmarks].
    EXPECT_EQ(Config::Read(file, kBookmark.For(u"3"_s)), 1001);
    // Here the argument of For names the section instead, and the key ex.floating stays the same.
    EXPECT_TRUE(Config::Read(file, kPanelFloatingOnly.For(u"tlbx._bible_view_dock_1"_s)));
    EXPECT_TRUE(Config::Read(file, kWelcomeHide));
    EXPECT_EQ(Config::Read(file, kWelcomeXMargin), 20);
    // The text stores only xmargin, so 50 is the default of the vertical one.
    EXPECT_EQ(Config::Read(file, kWelcomeYMargin), 50);
}

} // namespace
