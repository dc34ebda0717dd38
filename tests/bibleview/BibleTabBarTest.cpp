/*
 * Tests the tab bar of a Bible view together with the parts that hang on it: tab hints, icons and
 * colours, the one-row overflow, the tab menus, the search box and the chooser of parallel Bibles.
 * The fixture writes four small Bibles, opens a view on John 3:16 in the first and counts view
 * changes. Settings live in the fixture's ini under TabBarSection, so tests write keys there,
 * rebuild the tabs with BuildTabBar and see what comes back. Icons are decoded in the background,
 * so tests wait until IconsComing is false before reading one. ParallelChooserTest adds a fake
 * list, so that a choice can be set without clicking.
 */
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/ParallelSetChooser.h"
#include "bibleview/TBibleSearchBox.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/ui/SystemColors.h"
#include "markup/document/LanguageTable.h"
#include "markup/document/uDataMod.h"
#include "platform/docking/MenuItems.h"
#include "platform/metafile/MetafileCache.h"
#include "store/TVolumeManager.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/LargePng.h"
#include "tests/support/PictureWait.h"
#include "tests/support/TestVerses.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using BibleViewTabs::tkCompare;
using BibleViewTabs::tkList;
using BibleViewTabs::tkVolume;

// ---------------------------------------------------------------------------
// A view over four New Testaments with titles of their own.

const QString TabBarSection = QStringLiteral("tlbx._bible_view_1");

// The four Bibles differ on purpose: kjv and luth have languages with a flag, kor has an unknown
// language, and web has none. Their order in volumes is the order of the tabs, and so of the Alt
// shortcuts.
class BibleTabBarTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        WriteBible(QStringLiteral("kjv.nt"), BibleText(NewTestamentLines, {},
                                                       "short.title=KJV\ndescription=King James Version\nlang=eng\n"));
        WriteBible(QStringLiteral("luth.nt"),
                   BibleText(NewTestamentLines, {}, "short.title=Luther 1912 Revision\ndescription=Luther 1912\nlang=deu\n"));
        WriteBible(QStringLiteral("kor.nt"),
                   BibleText(NewTestamentLines, {}, "short.title=kor\ndescription=Korean Revised\nlang=xyz\n"));
        WriteBible(QStringLiteral("web.nt"),
                   BibleText(NewTestamentLines, {}, "short.title=WEB\ndescription=World English (Kept)\n"));
        // The files are written above first, so that they are there when the manager looks the
        // names up.
        TFileManager::Initialize();
        CreateVolumeManager();
        for (const char* name : {"kjv", "luth", "kor", "web"})
            volumes.push_back(VolumeManager()->FindByName(QLatin1String(name)));
        // A failed assertion returns from this SetUp before MakeView, leaving view null; fixtures
        // built on this one have to check for that.
        ASSERT_TRUE(std::all_of(volumes.begin(), volumes.end(), [](const TVolumePtr& v) { return v != nullptr; }));
        kjv = volumes[0];
        luth = volumes[1];
        kor = volumes[2];
        web = volumes[3];
        MakeView();
    }
    void TearDown() override {
        // The view holds volumes and settings that belong to the base fixture, so it has to go
        // first.
        view.reset();
        VolumeFixture::TearDown();
    }

    void MakeView() {
        view = std::make_unique<TfmBibleView>();
        // Set before BuildTabBar, which reads the stored icons and colours under this section.
        view->SetIniSection(TabBarSection);
        view->BuildTabBar(volumes, kjv);
        // Showing the first passage may already raise the counter, so tests that count changes set
        // it to 0 first.
        view->Events().OnViewChanged = [this](IBibleView*, const TVsRef&, const TVolumePtr&, TViewType) { ++viewChanges; };
        view->resize(800, 400);
        view->show();
        view->ShowChapter(VerseIndexToVsRefArray(John3v16), kjv);
        QApplication::processEvents();
    }

    TBibleViewTabs& Tabs() { return view->Tabs(); }
    // Looks the tab up on each call, so it stays right after BuildTabBar has rebuilt the tabs. The
    // volume must have a tab, since the result is dereferenced unchecked.
    TTlbxTabData& Data(const TVolumePtr& volume) { return *Tabs().TabData(Tabs().FindVolumeTab(volume)); }
    TTntMemIniFileEx& Ini() { return *GetConfigIni(); }
    // Takes the bytes by value because QBuffer needs a modifiable array to work on.
    void WriteBytes(const QString& key, QByteArray bytes) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Ini().WriteBinaryStream(TabBarSection, key, buffer);
    }

    TFakeMarkupModules modules;
    TVolumes volumes;
    TVolumePtr kjv, luth, kor, web;
    std::unique_ptr<TfmBibleView> view;
    int viewChanges = 0;
};

TEST_F(BibleTabBarTest, VolumeTabHintsNameTheTestamentsTheShortcutAndTheDefault) {
    const QString tips = GetMessageText("rc_tab_extra_info");
    ASSERT_TRUE(tips.startsWith(QStringLiteral("\r\rTIPS:\r - Press CTRL")));
    // The hint is put together in order: description, shortcut, testament, tips, and last the
    // default mark, which just the default tab has.
    EXPECT_EQ(Tabs().FindVolumeTab(kjv)->toolTip(),
              QStringLiteral("King James Version (Alt+1)\r(New Testament only)") + tips + QStringLiteral("\r -[ Default ]-"));
    EXPECT_EQ(Tabs().FindVolumeTab(luth)->toolTip(), QStringLiteral("Luther 1912 (Alt+2)\r(New Testament only)") + tips);
    // The position counts from 0, so 8 gives Alt+9. Position 9 has no single digit left and gets
    // no shortcut.
    EXPECT_EQ(BibleViewTabs::VolumeTabHint(*web, 8), QStringLiteral("World English (Kept) (Alt+9)\r(New Testament only)") + tips);
    EXPECT_EQ(BibleViewTabs::VolumeTabHint(*web, 9), QStringLiteral("World English (Kept)\r(New Testament only)") + tips);
    EXPECT_EQ(Tabs().FindTabOfKind(tkCompare)->toolTip(), QStringLiteral("Compare (Alt+P)") + tips);
    // The List tab goes without the tips, which tell of pressing CTRL; a Ctrl-click on it opens no
    // new view.
    EXPECT_EQ(Tabs().FindTabOfKind(tkList)->toolTip(), QStringLiteral("List (Alt+L)"));
}

TEST_F(BibleTabBarTest, SetDefaultVolumeMovesTheMarkAndIgnoresVolumesWithoutATab) {
    view->SetDefaultVolume(kor);
    EXPECT_EQ(view->DefaultVolume(), kor);
    EXPECT_FALSE(Tabs().FindVolumeTab(kjv)->font().underline());
    // BaseHint is the hint without the default mark, so this shows that the mark was taken off the
    // old tab.
    EXPECT_EQ(Tabs().FindVolumeTab(kjv)->toolTip(), Data(kjv).BaseHint);
    EXPECT_TRUE(Tabs().FindVolumeTab(kor)->font().underline());
    EXPECT_TRUE(Tabs().FindVolumeTab(kor)->toolTip().endsWith(QStringLiteral("\r -[ Default ]-")));

    // A second volume object opened from web.nt. It is not the object behind the web tab, so it
    // counts as having no tab and the default stays.
    const TVolumePtr stranger = OpenVolume(Program(QStringLiteral("Bibles/web.nt")));
    view->SetDefaultVolume(stranger);
    EXPECT_EQ(view->DefaultVolume(), kor);
    EXPECT_TRUE(Tabs().FindVolumeTab(kor)->font().underline());
}

TEST_F(BibleTabBarTest, ClickingTheShownTabDoesNothing) {
    const size_t entries = view->History().Entries.size();
    viewChanges = 0;
    // Triggering the tab's action runs the same path as a click on it.
    Tabs().FindVolumeTab(kjv)->trigger();
    EXPECT_EQ(view->History().Entries.size(), entries);
    EXPECT_EQ(viewChanges, 0);

    Tabs().FindVolumeTab(luth)->trigger();
    EXPECT_EQ(view->CurrentVolume(), luth);
    EXPECT_EQ(view->VerseAbsolute(), John3v16);
    // A real change of Bible adds one history entry and keeps the verse.
    EXPECT_EQ(view->History().Entries.size(), entries + 1);

    Tabs().FindTabOfKind(tkCompare)->trigger();
    ASSERT_EQ(view->ViewType(), TViewType::vtParallel);
    // Set to 0 again, because switching to the parallel view counted as a change.
    viewChanges = 0;
    Tabs().FindTabOfKind(tkCompare)->trigger();
    EXPECT_EQ(viewChanges, 0);
}

TEST_F(BibleTabBarTest, CtrlClickOpensANewViewExceptOnTheListTab) {
    struct NewWindow {
        TVolumePtr volume;
        TViewType type;
    };
    std::vector<NewWindow> opened;
    view->Events().OnNewWindow = [&](IBibleView*, bool jump, const TVolumePtr& volume, TViewType type) {
        EXPECT_TRUE(jump);
        opened.push_back({volume, type});
    };
    // Stands in for the keyboard state, so that a plain trigger counts as a Ctrl-click.
    Tabs().Modifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };

    Tabs().FindVolumeTab(web)->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].volume, web);
    EXPECT_EQ(opened[0].type, TViewType::vtSingle);
    EXPECT_EQ(view->CurrentVolume(), kjv);
    // The triggered tab must not stay checked, since this view still shows kjv.
    EXPECT_EQ(Tabs().CheckedTab(), Tabs().FindVolumeTab(kjv));

    Tabs().FindTabOfKind(tkCompare)->trigger();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].type, TViewType::vtParallel);
    EXPECT_EQ(view->ViewType(), TViewType::vtSingle);

    Tabs().FindTabOfKind(tkList)->trigger();
    // Ctrl is still held, yet no third window opens: the List tab switches this view instead.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(view->ViewType(), TViewType::vtVerseList);
    EXPECT_EQ(Tabs().CheckedTab(), Tabs().FindTabOfKind(tkList));
}

TEST_F(BibleTabBarTest, StoredIconsAndColoursComeBackAndBadOnesAreSkipped) {
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    // The key comes from the same setting definition the view uses, so the test does not spell out
    // its name.
    WriteBytes(BibleViewSettings::kViewTabIcon.For(TabBarSection, QStringLiteral("kjv")).Key(), png);
    // Begins like a PNG but holds no picture, so it has to fail in decoding and leave the tab
    // without an icon.
    WriteBytes(BibleViewSettings::kViewTabIcon.For(TabBarSection, QStringLiteral("luth")).Key(),
               QByteArray("\x89PNG not a picture at all", 25));
    Config::Write(Ini(), BibleViewSettings::kViewTabColor.For(TabBarSection, QStringLiteral("kjv")), 11);
    Config::Write(Ini(), BibleViewSettings::kViewTabColor.For(TabBarSection, QStringLiteral("luth")), 3);
    // 16 gives no caption colour at all, the same as web, for which nothing is stored.
    Config::Write(Ini(), BibleViewSettings::kViewTabColor.For(TabBarSection, QStringLiteral("kor")), 16);
    view->BuildTabBar(volumes, kjv);
    ASSERT_TRUE(WaitUntil([this] { return !Tabs().IconsComing(); })) << "decoded without waiting";

    EXPECT_EQ(Data(kjv).Icon.pixelColor(4, 4), QColor(Qt::red));
    EXPECT_TRUE(Data(luth).Icon.isNull());
    // Two stored numbers share one caption colour: 11 and 3 both give colour 3, as 10 gives colour
    // 2 in the next test.
    EXPECT_EQ(Tabs().CaptionColor(Tabs().FindVolumeTab(kjv)), ToQColor(BibleViewTabs::TabColor(3)));
    EXPECT_EQ(Tabs().CaptionColor(Tabs().FindVolumeTab(luth)), ToQColor(BibleViewTabs::TabColor(3)));
    EXPECT_FALSE(Tabs().CaptionColor(Tabs().FindVolumeTab(kor)).isValid());
    EXPECT_FALSE(Tabs().CaptionColor(Tabs().FindVolumeTab(web)).isValid());
}

TEST_F(BibleTabBarTest, AnIconSetIsStoredAndRemovingItDeletesTheKeys) {
    // The set and the number name an icon of the coloured list; a null set with -1 removes the
    // icon.
    Tabs().SetTabIcon(Data(luth), &BibleViewTabs::ColoredIcons(), 10);
    EXPECT_EQ(
        Config::Read(Ini(), BibleViewSettings::kViewTabColor.For(TabBarSection, QStringLiteral("luth"))), 10);
    // Run after each removal: icon, both stored keys and caption colour must all be gone.
    const auto removed = [this] {
        EXPECT_TRUE(Data(luth).Icon.isNull());
        EXPECT_FALSE(Config::Exists(
            Ini(), BibleViewSettings::kViewTabColor.For(TabBarSection, QStringLiteral("luth"))));
        EXPECT_FALSE(Config::Exists(
            Ini(), BibleViewSettings::kViewTabIcon.For(TabBarSection, QStringLiteral("luth"))));
        EXPECT_FALSE(Tabs().CaptionColor(Tabs().FindVolumeTab(luth)).isValid());
    };
    // Rebuilding reads the icon from the settings, so what follows tests the stored copy and not
    // the one set above.
    view->BuildTabBar(volumes, kjv);
    ASSERT_TRUE(WaitUntil([this] { return !Tabs().IconsComing(); }));
    EXPECT_EQ(Data(luth).ColorIndex, 10);
    EXPECT_EQ(Data(luth).Icon.pixelColor(8, 8), ToQColor(BibleViewTabs::TabColor(10)));
    // The icon keeps its own colour 10 while the caption takes colour 2, eight lower.
    EXPECT_EQ(Tabs().CaptionColor(Tabs().FindVolumeTab(luth)), ToQColor(BibleViewTabs::TabColor(2)));

    Tabs().SetTabIcon(Data(luth), nullptr, -1);
    removed();

    // Removed while the stored one is still being decoded: it never shows.
    Tabs().SetTabIcon(Data(luth), &BibleViewTabs::ColoredIcons(), 10);
    Metafile::Drawings().Clear(); // else the icon decoded before is there at once
    view->BuildTabBar(volumes, kjv);
    // Without decoding still under way, the removal below would test nothing new.
    ASSERT_TRUE(Tabs().IconsComing());
    Tabs().SetTabIcon(Data(luth), nullptr, -1);
    // The removal ends the wait at once, without the decoded picture having to arrive.
    EXPECT_FALSE(Tabs().IconsComing());
    // Gives a late result the chance to arrive, so that removed() would notice it.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    removed();
}

TEST_F(BibleTabBarTest, AssigningFlagsLeavesTabsWithoutAFlagAndACancelChangesNothing) {
    // kor gets an icon beforehand, to show that assigning flags does not clear a tab whose
    // language has none.
    Tabs().SetTabIcon(Data(kor), &BibleViewTabs::ColoredIcons(), 1);
    // The answer to the question is supplied here, so no dialog opens.
    Tabs().Confirm = [](const QString&) { return false; };
    Tabs().AssignFlags();
    EXPECT_TRUE(Data(kjv).Icon.isNull());

    Tabs().Confirm = [](const QString&) { return true; };
    Tabs().AssignFlags();
    const QList<QImage>& flags = dataMod().imgListPNGFlags;
    const int english = LanguageFlagIndex(u"eng"), german = LanguageFlagIndex(u"deu");
    ASSERT_GE(english, 0);
    EXPECT_EQ(Data(kjv).Icon, flags[english]);
    EXPECT_EQ(Data(luth).Icon, flags[german]);
    EXPECT_EQ(Data(kor).ColorIndex, 1); // "xyz" has no flag
    EXPECT_TRUE(Data(web).Icon.isNull()); // no language
    // A flag is not one of the coloured icons, so the tab has no colour number.
    EXPECT_EQ(Data(kjv).ColorIndex, -1);

    // Confirm still answers yes from above.
    Tabs().RemoveAllIcons();
    for (const TVolumePtr& volume : volumes)
        EXPECT_TRUE(Data(volume).Icon.isNull()) << volume->Name().toStdString();
}

TEST_F(BibleTabBarTest, BrowsedIconsOfOtherKindsAreIgnored) {
    const QString dir = Program(QStringLiteral("icons"));
    QDir().mkpath(dir);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // One yellow pixel on blue tells the picture apart from its background, which the bitmap loses
    // and the PNG keeps.
    picture.setPixel(3, 3, qRgb(255, 255, 0));
    ASSERT_TRUE(picture.save(dir + QStringLiteral("/a.bmp"), "BMP"));
    ASSERT_TRUE(picture.save(dir + QStringLiteral("/a.jpg.png"), "PNG"));
    // Holds PNG data under a name ending in .gif: the refusal below goes by the name, not by the
    // content.
    ASSERT_TRUE(picture.save(dir + QStringLiteral("/a.gif"), "PNG"));

    EXPECT_FALSE(Tabs().SetIconFromFile(Data(web), dir + QStringLiteral("/a.gif")));
    EXPECT_TRUE(Data(web).Icon.isNull());
    ASSERT_TRUE(Tabs().SetIconFromFile(Data(web), dir + QStringLiteral("/a.bmp")));
    ASSERT_TRUE(WaitUntil([this] { return !Tabs().IconsComing(); }));
    // Pixel (0, 0) is at the top left but has the same blue as the bottom-left corner, so it turns
    // transparent too.
    EXPECT_EQ(qAlpha(Data(web).Icon.pixel(0, 0)), 0); // the bottom-left colour is transparent
    EXPECT_EQ(Data(web).Icon.pixelColor(3, 3), QColor(255, 255, 0));
    // The last ending counts, so a.jpg.png is a PNG. Its blue stays opaque, as the transparent
    // corner colour applies to the bitmap.
    ASSERT_TRUE(Tabs().SetIconFromFile(Data(web), dir + QStringLiteral("/a.jpg.png")));
    ASSERT_TRUE(WaitUntil([this] { return !Tabs().IconsComing(); }));
    EXPECT_EQ(Data(web).Icon.pixelColor(0, 0), QColor(Qt::blue));
}

// A picture larger than the icon's box comes made smaller to fit it, its
// proportions kept, never whole: one of 10000 x 10000 (whose own pixels
// are more than may come into the program) becomes the tab's icon, and so
// does one of 8000 x 4000, without its 128 MB.
TEST_F(BibleTabBarTest, ABrowsedIconLargerThanItsBoxComesAtTheBoxsSize) {
    const QString dir = Program(QStringLiteral("icons"));
    QDir().mkpath(dir);
    for (const QSize own : {QSize(10000, 10000), QSize(8000, 4000)}) {
        SCOPED_TRACE(own.width());
        const QString path = dir + QStringLiteral("/large%1.png").arg(own.width());
        QFile file(path);
        // Made in memory as encoded bytes, which are used again below as the key for the cache
        // lookup.
        const QByteArray png = LargePng::Make(own.width(), own.height(), QColor(Qt::red));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
        // Closed before the icon is loaded, so that all the bytes are in the file.
        file.close();
        // Removes the icon of the previous round, which could otherwise pass for this one.
        Tabs().SetTabIcon(Data(web), nullptr, -1);
        ASSERT_TRUE(Tabs().SetIconFromFile(Data(web), path));
        ASSERT_TRUE(WaitUntil([this] { return !Tabs().IconsComing(); }));
        const QImage icon = Data(web).Icon;
        // Keeping the proportions, the square picture stays square and the 8000 x 4000 one comes
        // out half as high as wide.
        EXPECT_EQ(icon.size(), own.scaled(BibleViewTabs::IconBox, Qt::KeepAspectRatio));
        EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(Qt::red));
        // Describes the same bytes without asking for a smaller size. Not finding it in the cache
        // shows that the full picture was not kept there.
        PictureHelper::TAsk whole;
        whole.Kind = PictureHelper::TPictureKind::Raster;
        whole.Data = png;
        whole.Format = "PNG";
        EXPECT_FALSE(Metafile::Drawings().Find(whole)) << "its own pixels never asked";
    }
}

// An icon of a pixel is that pixel, in its colour: asked at its own size,
// which is a pixel, it was taken for the ask of its own size alone and came
// transparent.
TEST_F(BibleTabBarTest, ABrowsedIconOfAPixelIsItsColour) {
    const QString dir = Program(QStringLiteral("icons"));
    QDir().mkpath(dir);
    // The format has no transparency, so a transparent icon could not come from the file itself.
    QImage red(1, 1, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = dir + QStringLiteral("/pixel.png");
    ASSERT_TRUE(red.save(path, "PNG"));
    ASSERT_TRUE(Tabs().SetIconFromFile(Data(web), path));
    ASSERT_TRUE(WaitUntil([this] { return !Tabs().IconsComing(); }));
    const QImage icon = Data(web).Icon;
    ASSERT_EQ(icon.size(), QSize(1, 1));
    EXPECT_EQ(icon.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(BibleTabBarTest, OneRowKeepsTheCheckedTabOnlyWhileUsedItemsMoveInFront) {
    TBibleTabBar& bar = Tabs().Bar();
    bar.SetWrapping(false);
    // web is the last Bible tab and now the checked one, so showing it means the bar has passed
    // over the tabs before it.
    view->ShowChapter(VerseIndexToVsRefArray(John3v16), web);
    QAction* webTab = Tabs().FindVolumeTab(web);
    QAction* compare = Tabs().FindTabOfKind(tkCompare);
    QAction* list = Tabs().FindTabOfKind(tkList);
    // A widget with equal minimum and maximum has a fixed width, which is used as it is; the
    // others count with the width they ask for.
    const auto width = [&](int item) {
        const QWidget* w = bar.ItemWidget(item);
        return w->minimumWidth() == w->maximumWidth() ? w->maximumWidth() : w->sizeHint().width();
    };
    // Room for the drop-down, the box, the checked tab, Compare, List and
    // the chevron; the long middle tabs go first.
    const int room = width(0) + width(1) + width(bar.IndexOfAction(webTab)) + width(bar.IndexOfAction(compare))
                   + width(bar.IndexOfAction(list)) + bar.Chevron()->width() + 2;
    // The bar follows the view's width, so the view is resized to exactly the room worked out,
    // with 2 pixels to spare.
    view->resize(room, 400);
    QApplication::processEvents();
    const auto shown = [&](QAction* tab) { return bar.ItemShown(bar.IndexOfAction(tab)); };

    // The first half depends on this option being on from the start; TabOption(5) below switches
    // it off.
    ASSERT_TRUE(bar.ChevronMoveItems());
    EXPECT_TRUE(bar.ItemShown(0) && bar.ItemShown(1));
    EXPECT_TRUE(shown(webTab));
    EXPECT_TRUE(shown(compare));
    EXPECT_TRUE(shown(list));
    EXPECT_FALSE(shown(Tabs().FindVolumeTab(kor)));
    EXPECT_TRUE(bar.Chevron()->isVisible());

    Tabs().TabOption(5); // used items no longer move in front: the end goes first
    QApplication::processEvents();
    // Even the checked tab is dropped now, because the bar is filled from the front and web stands
    // near the end.
    EXPECT_FALSE(shown(webTab));
    EXPECT_FALSE(shown(list));
    EXPECT_TRUE(shown(Tabs().FindVolumeTab(kjv)));
    EXPECT_TRUE(bar.ItemShown(0) && bar.ItemShown(1));

    // The menu is handed over to the caller, so the pointer takes ownership.
    std::unique_ptr<QMenu> overflow(bar.MakeOverflowMenu());
    const QList<QAction*> listed = overflow->actions();
    // The menu holds what did not fit: web is in it, while kjv is not, since it still shows on the
    // bar.
    EXPECT_TRUE(listed.contains(webTab));
    EXPECT_FALSE(listed.contains(Tabs().FindVolumeTab(kjv)));

    Tabs().TabOption(2); // rows: everything shows
    EXPECT_TRUE(shown(webTab) && shown(list));
    EXPECT_FALSE(bar.Chevron()->isVisible());
}

TEST_F(BibleTabBarTest, TheTabMenuOffersTheVolumesOptionsAndRenames) {
    int renamed = 0;
    view->Events().OnVolumeRenamed = [&](IBibleView*, const TVolumePtr& volume) {
        EXPECT_EQ(volume, luth);
        ++renamed;
    };
    QMenu menu;
    // The caption passed in appears in the menu's text, as in "Set as default (Luther)" below.
    Tabs().FillTabMenu(&menu, Data(luth), QStringLiteral("Luther"));
    QStringList captions;
    for (QAction* action : menu.actions())
        if (!action->text().isEmpty())
            captions << action->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Set as default (Luther)")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Info...")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Set tab icon")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Tab options")));

    auto* title = menu.findChild<TEditItem*>(QStringLiteral("edtTitle"));
    ASSERT_NE(title, nullptr);
    title->Editor()->setText(QStringLiteral("Lutherbibel"));
    // Accepting writes the title to the volume, which then shows on the tab, and the event fires
    // once.
    EXPECT_TRUE(title->AcceptText());
    EXPECT_EQ(luth->ShortTitle(), QStringLiteral("Lutherbibel"));
    EXPECT_EQ(Tabs().FindVolumeTab(luth)->text(), QStringLiteral("Lutherbibel"));
    EXPECT_EQ(renamed, 1);

    // Goes by position, so a new entry at the top of the menu would break this line.
    menu.actions()[1]->trigger(); // Set as default
    EXPECT_EQ(view->DefaultVolume(), luth);
}

// Every tab's menu offers the view's options and, but in the verse list, the
// viewer icons; they are the view's own commands.
TEST_F(BibleTabBarTest, TheTabMenuOffersTheViewsOptionsAndViewerIcons) {
    // The order matters: the view starts out single, and the second case switches it to the verse
    // list by triggering the List tab.
    const struct {
        TViewType mode;
        bool viewerIcons;
    } cases[] = {{TViewType::vtSingle, true}, {TViewType::vtVerseList, false}};
    for (const auto& c : cases) {
        if (c.mode == TViewType::vtVerseList)
            Tabs().FindTabOfKind(tkList)->trigger();
        ASSERT_EQ(view->ViewType(), c.mode);
        for (QAction* tab : {Tabs().FindVolumeTab(luth), Tabs().FindTabOfKind(tkCompare)}) {
            QMenu menu;
            Tabs().FillTabMenu(&menu, *Tabs().TabData(tab), tab->text());
            const QList<QAction*> items = menu.actions();
            // Compared by pointer, so a copy with the same caption would not do.
            EXPECT_TRUE(items.contains(view->OptionsAction())) << tab->text().toStdString();
            EXPECT_EQ(items.contains(view->ShowHideViewerIconsAction()), c.viewerIcons) << tab->text().toStdString();
        }
    }
}

// ---------------------------------------------------------------------------
// The Bible search box

TEST_F(BibleTabBarTest, OneLetterListsTitlesBeginningWithItFirstEachOnce) {
    // kjv and kor have titles that begin with the letter, so they come before web, where it occurs
    // just in the description. "KJV" and "King James" both match, yet kjv is listed once.
    const TVolumes found = BibleSearch::Candidates(volumes, QStringLiteral("k"));
    EXPECT_EQ(found, (TVolumes{kjv, kor, web}));
    // An empty search offers all the volumes in their own order.
    EXPECT_EQ(BibleSearch::Candidates(volumes, QString()), volumes);
    // Case is ignored, and the words may be found in different places: KJV in the title and KING
    // in the description.
    EXPECT_EQ(BibleSearch::Candidates(volumes, QStringLiteral("KJV KING")), (TVolumes{kjv}));
    EXPECT_EQ(BibleSearch::Candidates(volumes, QStringLiteral("1912")), (TVolumes{luth}));
    EXPECT_EQ(BibleSearch::CandidateText(*kjv), QStringLiteral("KJV (King James Version)"));
}

TEST_F(BibleTabBarTest, AChoiceShowsThePassageInThatBibleUnlessTheBoxWasEmptied) {
    TBibleSearchBox& box = Tabs().SearchBox();
    QTest::keyClicks(&box, QStringLiteral("lu"));
    QTest::keyClick(&box, Qt::Key_Return);
    // The choice is delivered by a later event, so the box can still be emptied in between; the
    // choice is then dropped.
    box.clear(); // before the choice arrives
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(view->CurrentVolume(), kjv);

    QTest::keyClicks(&box, QStringLiteral("lu"));
    QTest::keyClick(&box, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    // The same keys without the clearing do switch the Bible, which shows that the first half was
    // stopped by the empty box.
    EXPECT_EQ(view->CurrentVolume(), luth);
    EXPECT_EQ(view->VerseAbsolute(), John3v16);
    EXPECT_TRUE(box.text().isEmpty());
}

TEST_F(BibleTabBarTest, TheBoxWidensWithTheFocusAndNarrowsWithoutIt) {
    TBibleSearchBox& box = Tabs().SearchBox();
    ASSERT_EQ(box.width(), TBibleSearchBox::RestWidth);
    // The focus events are sent directly, so the test does not depend on the window really getting
    // the focus.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&box, &in);
    EXPECT_EQ(box.width(), TBibleSearchBox::WideWidth);
    box.setText(QStringLiteral("lu"));
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&box, &out);
    EXPECT_EQ(box.width(), TBibleSearchBox::RestWidth);
    // Losing the focus also drops what was typed.
    EXPECT_TRUE(box.text().isEmpty());
}

// Uses a clock that moves on by a fixed step at each reading, so the result does not depend on the
// machine. The time allowed is 100 ms.
TEST(BibleSearchBoxTest, WideningStopsWhenItsTimeIsUp) {
    struct Case {
        const char* name;
        uint32_t step; // ms per tick asked
        int from, to, final;
        std::vector<int> widths;
    };
    // The widths fit one reading at the start and one before each step. At 40 ms a reading, the
    // third step comes 120 ms after the start, so 16 and 17 are followed by the final 35. With no
    // time passing all steps run, and the final width is set once more.
    const Case cases[] = {
        {"a slow machine", 40, 16, 35, 35, {16, 17, 35}},
        {"no time passes", 0, 33, 35, 35, {33, 34, 35, 35}},
        {"narrowing", 60, 34, 15, 15, {34, 15}},
    };
    for (const Case& c : cases) {
        uint32_t now = 1000;
        // Adds the step before returning, so the first reading at 40 ms is 1040. The lambda refers
        // to this round's now, so it must be taken out again before the round ends.
        const TTickCountSource old = SetTickCountSource([&] { return now += c.step; });
        std::vector<int> widths;
        BibleSearch::AnimateWidth(c.from, c.to, c.final, 100, [&](int w) { widths.push_back(w); });
        // Put back before the comparison, so a failure leaves the usual clock in place.
        SetTickCountSource(old);
        EXPECT_EQ(widths, c.widths) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The parallel-set chooser

// The list the chooser shows, as the test sets it.
class FakeSelectBibles final : public ISelectBibles {
public:
    QWidget* Widget() override { return &widget; }
    void SetOrderEditable(bool) override {}
    // Takes over the checked Bibles but leaves the order member alone, so that a test's own order
    // survives loading.
    void LoadOrdered(const TVolumes& c, const QString& order) override {
        checked = c;
        loadedOrder = order;
    }
    QString GetOrderText() const override { return TVolumeManager::VolumesToText(order); }
    QString GetCheckedText() const override { return TVolumeManager::VolumesToText(checked); }
    TVolumes GetCheckedVolumes() const override { return checked; }
    void ShowArrangement(bool sideBySide) override { shownSideBySide = sideBySide; }
    bool UseInOtherArrangement() const override { return both; }
    void SetUseInOtherArrangement(bool on) override { both = on; }

    QWidget widget;
    TVolumes checked, order;
    QString loadedOrder;
    bool shownSideBySide = false;
    bool both = false;
};

class ParallelChooserTest : public BibleTabBarTest {
protected:
    // Puts a fake list into the chooser before its form is first asked for, and has the form made
    // at once, so that fake is set when a test begins.
    void SetUp() override {
        BibleTabBarTest::SetUp();
        // A fatal failure in the base SetUp ends just that function; going on would use a view
        // that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        Chooser().CreateForm = [this] {
            auto form = std::make_unique<FakeSelectBibles>();
            // The chooser owns the form; this pointer merely looks at it and is good for as long
            // as the form lives.
            fake = form.get();
            return form;
        };
        Chooser().Form();
        // The reverse of the tab order, so a stored order can be told from the default one.
        fake->order = {web, kor, luth, kjv};
    }
    TParallelSetChooser& Chooser() { return view->ParallelChooser(); }
    // The key under which the view remembers the named set last used side by side.
    static Config::TString LastSetHor() {
        return BibleViewSettings::kViewParallelLastSet.For(TabBarSection, QStringLiteral("hor"));
    }

    FakeSelectBibles* fake = nullptr;
};

TEST_F(ParallelChooserTest, ClosingUnchangedInParallelViewKeepsThePassageButStoresTheOrder) {
    view->ShowParallel(view->VsRef(), {kjv, luth}, {});
    const size_t entries = view->History().Entries.size();
    viewChanges = 0;
    fake->checked = {kjv, luth};
    // Stands for the pop-up closing, with whatever the fake then holds as checked and ordered.
    Chooser().Closed();
    EXPECT_EQ(viewChanges, 0);
    EXPECT_EQ(view->History().Entries.size(), entries);
    // The order is stored even though the checked Bibles are the ones already shown, so the view
    // itself is left alone.
    EXPECT_EQ(view->HorizontalOrderText(), TVolumeManager::VolumesToText(fake->order));
    EXPECT_GT(Config::Read(BibleViewSettings::kParallelSelectPopupWidth), 0);
}

TEST_F(ParallelChooserTest, ClosingFromSingleViewShowsTheCheckedBiblesInParallel) {
    fake->checked = {luth, web};
    Chooser().Closed();
    EXPECT_EQ(view->ViewType(), TViewType::vtParallel);
    // Shown in the order luth, web, although the order text from SetUp has web first.
    EXPECT_EQ(view->ParallelVolumes(), (TVolumes{luth, web}));
    EXPECT_EQ(view->VerticalSetText(), QString()); // the other arrangement is left
}

TEST_F(ParallelChooserTest, AHandChangeForgetsTheNamedSetAndMayCarryOverToTheOtherArrangement) {
    view->ShowParallel(view->VsRef(), {kjv, luth}, {});
    Config::Write(Ini(), LastSetHor(), QStringLiteral("Mine"));
    // Differs from the two Bibles shown, so this counts as a change made by hand.
    fake->checked = {luth};
    fake->both = true;
    Chooser().Closed();
    EXPECT_EQ(view->ParallelVolumes(), (TVolumes{luth}));
    // Reading gives back the fallback "none", which shows that the stored name "Mine" was deleted.
    EXPECT_EQ(Config::Read(Ini(), LastSetHor(), QStringLiteral("none")), QStringLiteral("none"));
    // With the box for the other arrangement ticked, the vertical set gets the same Bibles and the
    // option is stored as on.
    EXPECT_EQ(view->VerticalSetText(), TVolumeManager::VolumesToText({luth}));
    EXPECT_TRUE(Config::Read(Ini(), BibleViewSettings::kViewParallelUseSameSet.For(TabBarSection), false));
}

TEST_F(ParallelChooserTest, ANamedSetWithoutBiblesIsRememberedButShowsNothing) {
    Config::Write(Ini(), BibleViewSettings::kBibleSet.For(QStringLiteral("Empty")), QString());
    viewChanges = 0;
    Chooser().ChooseSet(QStringLiteral("Empty"));
    // The name is stored even though there is nothing to show; the view stays single and no change
    // is reported.
    EXPECT_EQ(Config::Read(Ini(), LastSetHor(), QStringLiteral("none")), QStringLiteral("Empty"));
    EXPECT_EQ(view->ViewType(), TViewType::vtSingle);
    EXPECT_EQ(viewChanges, 0);
}

TEST_F(ParallelChooserTest, ANamedSetReachesTheOtherArrangementOnlyWithTheSameSetOption) {
    Config::Write(Ini(), BibleViewSettings::kBibleSet.For(QStringLiteral("Pair")), QStringLiteral("web,kjv"));
    Config::Write(Ini(), BibleViewSettings::kBibleSetOrder.For(QStringLiteral("Pair")),
                  QStringLiteral("kjv,web,luth"));
    Config::Write(Ini(), BibleViewSettings::kViewParallelUseSameSet.For(TabBarSection), false);
    Chooser().ChooseSet(QStringLiteral("Pair"));
    EXPECT_EQ(view->ViewType(), TViewType::vtParallel);
    // The set says web,kjv and its order kjv,web,luth. Members come from the set and their
    // sequence from the order, so luth is left out.
    EXPECT_EQ(view->ParallelVolumes(), (TVolumes{kjv, web}));
    EXPECT_EQ(view->HorizontalOrderText(), QStringLiteral("kjv,web,luth"));
    EXPECT_TRUE(view->VerticalSetText().isEmpty());
    EXPECT_EQ(Config::Read(Ini(), LastSetHor(), QStringLiteral("none")), QStringLiteral("Pair"));

    // With the key deleted the option counts as on, so choosing the same set again now fills the
    // vertical side as well.
    Config::Delete(Ini(), BibleViewSettings::kViewParallelUseSameSet.For(TabBarSection));
    Chooser().ChooseSet(QStringLiteral("Pair"));
    EXPECT_EQ(view->VerticalSetText(), QStringLiteral("web,kjv"));
    EXPECT_EQ(view->VerticalOrderText(), QStringLiteral("kjv,web,luth"));
}

TEST_F(ParallelChooserTest, TheCompareMenuListsTheNamedSetsAfresh) {
    Config::Write(Ini(), BibleViewSettings::kBibleSet.For(QStringLiteral("Zeta")), QStringLiteral("kjv"));
    Config::Write(Ini(), BibleViewSettings::kBibleSet.For(QStringLiteral("Alpha")), QStringLiteral("luth"));
    // The order is stored beside the set under a name of its own, which must not turn up in the
    // menu as a third set.
    Config::Write(Ini(), BibleViewSettings::kBibleSetOrder.For(QStringLiteral("Alpha")),
                  QStringLiteral("luth,kjv"));
    Config::Write(Ini(), LastSetHor(), QStringLiteral("Zeta"));
    QMenu& menu = Tabs().CompareMenu();
    // The menu has entries of its own, so their number is noted and the sets are looked for behind
    // them.
    const int fixed = int(menu.actions().size());
    Chooser().FillSetMenu(&menu);
    // Filled twice on purpose: the second call has to replace the first one's entries, not add to
    // them.
    Chooser().FillSetMenu(&menu);
    const QList<QAction*> items = menu.actions().mid(fixed);
    ASSERT_EQ(items.size(), 3); // the label and two sets
    // Sorted by name, although Zeta was written first; the tick marks the set last used.
    EXPECT_EQ(items[1]->text(), QStringLiteral("Alpha"));
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Zeta"));
    EXPECT_TRUE(items[2]->isChecked());

    items[1]->trigger();
    EXPECT_EQ(view->ParallelVolumes(), (TVolumes{luth}));
}

TEST(ParallelChooserPlaceTest, TheChooserStaysInsideTheWorkArea) {
    struct Case {
        const char* name;
        QPoint cursor;
        QPoint place;
    };
    // The right edge of the area is at 0 + 1000 and its bottom at 30 + 700.
    const QRect workArea(0, 30, 1000, 700); // bottom edge at 730
    const QSize size(300, 200);
    // A chooser that would stick out is moved in with a gap: 1000 - 300 - 2 = 698 across and 730 -
    // 200 - 15 = 515 down. One that ends exactly at the right edge, 700 + 300 = 1000, stays where
    // it is.
    const Case cases[] = {
        {"room enough", {100, 100}, {100, 100}},
        {"near the right edge", {800, 100}, {698, 100}},
        {"near the bottom", {100, 600}, {100, 515}},
        {"in the corner", {990, 725}, {698, 515}},
        {"just fits", {700, 515}, {700, 515}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParallelChooser::PopupPlace(c.cursor, size, workArea), c.place) << c.name;
}

TEST_F(BibleTabBarTest, ThePlainListKeepsItsOrderAndChecks) {
    TSelectBiblesList list(volumes);
    list.LoadOrdered({kor, kjv}, QStringLiteral("web,kor"));
    // The order text comes first, web and kor, followed by the Bibles it does not name in their
    // tab order, kjv and luth.
    EXPECT_EQ(list.GetOrderText(), TVolumeManager::VolumesToText({web, kor, kjv, luth}));
    // Checked Bibles are given in the order of the list, not in the order in which they were
    // checked.
    EXPECT_EQ(list.GetCheckedVolumes(), (TVolumes{kor, kjv}));
    list.List().setCurrentRow(2);
    // Row 2 is kjv; moved up by one it passes kor, so the list reads web, kjv, kor, luth and the
    // checked pair swaps.
    list.MoveCurrent(-1);
    EXPECT_EQ(list.GetCheckedVolumes(), (TVolumes{kjv, kor}));
    list.List().item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(list.GetCheckedText(), TVolumeManager::VolumesToText({web, kjv, kor}));
    EXPECT_TRUE(ISelectBibles::IsSetName(QStringLiteral("Greek")));
    // A name with this ending belongs to a set's stored order, so it is not taken for a set.
    EXPECT_FALSE(ISelectBibles::IsSetName(QStringLiteral("Greek._order_")));
}

TEST_F(BibleTabBarTest, OnlyAListThatShowedTheArrangementBoxKeepsItsState) {
    const auto box = [](TSelectBiblesList& list, const char* name) {
        return list.findChild<QCheckBox*>(QLatin1String(name));
    };
    {
        // The search's list only picks Bibles: no box, and the setting stays.
        TSelectBiblesList list(volumes);
        // Asked relative to the list, because the list is never shown here and isVisible would be
        // false for both boxes in any case.
        EXPECT_FALSE(box(list, "chkHor")->isVisibleTo(&list));
        EXPECT_FALSE(box(list, "chkVer")->isVisibleTo(&list));
        list.SetUseInOtherArrangement(true);
    }
    // Read after the block has ended, so anything the list stores while being destroyed is taken
    // into account.
    EXPECT_FALSE(Config::Exists(Ini(), BibleViewSettings::kParallelSelectBoth));
    {
        TSelectBiblesList list(volumes);
        list.ShowArrangement(true);
        EXPECT_TRUE(box(list, "chkHor")->isVisibleTo(&list));
        EXPECT_FALSE(box(list, "chkVer")->isVisibleTo(&list));
        list.SetUseInOtherArrangement(true);
    }
    // The same call as before, but this list has shown its box, so now the state is stored.
    EXPECT_TRUE(Config::Read(Ini(), BibleViewSettings::kParallelSelectBoth));
}

TEST_F(BibleTabBarTest, TheChooserListsTheBiblesOfTheLatestTabs) {
    TParallelSetChooser& chooser = view->ParallelChooser();
    // Asks for the form at each call, as the chooser may have made a new one. The cast throws if
    // the form is not the plain list.
    const auto listed = [&chooser] { return dynamic_cast<TSelectBiblesList&>(chooser.Form()).List().count(); };
    chooser.Execute(QPoint(10, 10));
    ASSERT_EQ(listed(), 4);
    const QString order = view->HorizontalOrderText();
    // Rebuilt while the chooser is open: its list shows Bibles that no longer have a tab, so it
    // must close without storing its order.
    view->BuildTabBar({kjv, web}, kjv);
    EXPECT_EQ(chooser.Popup(), nullptr) << "the open chooser goes with the old Bibles";
    EXPECT_EQ(view->HorizontalOrderText(), order) << "and changes nothing";
    chooser.Execute(QPoint(10, 10));
    EXPECT_EQ(listed(), 2);
}

// Each tab ends in a one-pixel line; the button beside it has none.
TEST_F(BibleTabBarTest, EachTabEndsInASeparatorLine) {
    TBibleTabBar& bar = Tabs().Bar();
    const QColor line = bar.SeparatorColor();
    QToolButton* tab = bar.TabButton(Tabs().FindVolumeTab(luth));
    ASSERT_TRUE(tab);
    const QImage image = tab->grab().toImage();
    // The image is in device pixels, so a line one logical pixel wide covers this many columns.
    const int dpr = int(image.devicePixelRatio());
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() / 2).rgb(), line.rgb());
    // Far enough in to clear the line: at a ratio of 2 it covers the last two columns, and this
    // reads the fifth from the right.
    EXPECT_NE(image.pixelColor(image.width() - 2 * dpr - 1, image.height() / 2).rgb(), line.rgb());
}

} // namespace
