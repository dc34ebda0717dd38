/*
 * Drives a Bible view as a program would and checks what it stores, shows and reports. The fixture
 * sets up a portable program with three copies of a sample Bible, replaces the clock, the message
 * boxes, the verse list and the print preview, then hands each test a shown view. Tests write keys
 * to the ini, load a view from a section, act on it, and compare the view or a second section
 * saved from it. Views from MakeView get a recording verse list, while tests that need the real
 * list build a view themselves. The hooks are process-wide, so they go in before the view is made
 * and come out after it is gone.
 */
#include "bibleview/BibleViewContextMenu.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/TBibleTabBar.h"
#include "bibleview/uFmBibleView.h"
#include "bibleview/uFmVerseList.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/MousePan.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "markup/render/RenderSettings.h"
#include "markup/rtf/uFilters.h"
#include "markup/tags/ClipboardMonitor.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/docking/DockablePanel.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/StoreSettings.h"
#include "store/TReadingPlan.h"
#include "tests/bibleview/RecordingVerseListFrame.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/PictureWait.h"
#include "tests/support/TestVerses.h"
#include "tests/bibleview/RenderProbe.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Tests that compare loaded with saved values save to a second section, so a key left over from
// the setup cannot pass for one the view wrote.
const QString StateSection = u"tlbx._bible_view_1"_s;

// Owns the view under test and the replaced globals. Without the sample Bible the tests skip, so a
// skipped run says nothing about the view.
class BibleViewStateTest : public VolumeFixture {
protected:
    // The steps build on each other: portable start, Bible files, file manager, volume manager,
    // default Bible, then the view. Views fall back on the stored default, so it has to be written
    // before one is made.
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        if (!CopySampleBible({u"kjv"_s, u"second"_s, u"third"_s}))
            GTEST_SKIP() << "no sample Bible";
        TFileManager::Initialize();
        CreateVolumeManager();
        Config::Write(*GetConfigIni(), StoreSettings::kDefaultVolume, u"kjv"_s);
        VolumeManager()->SortVolumes();
        kjv = VolumeManager()->FindByName(u"kjv"_s);
        second = VolumeManager()->FindByName(u"second"_s);
        third = VolumeManager()->FindByName(u"third"_s);
        ASSERT_TRUE(kjv && second && third);
        // A view without a stored id takes one from the tick count. Fixing the count at 777 makes
        // that id predictable.
        previousTicks = SetTickCountSource([] { return uint32_t(777); });
        // Records the text and answers OK at once, so a message box cannot stop a test waiting for
        // a user. Tests read the texts from boxes.
        previousBoxes = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            boxes << request.text;
            return IDOK;
        });
        // Comes last because the view needs the three volumes for its tabs and should meet the
        // replaced clock and message boxes from its first moment.
        view = MakeView();
    }
    // The view goes first, while the handlers and volumes it may still use during destruction are
    // in place. The box handler captures the fixture, so it must not stay installed after the
    // test.
    void TearDown() override {
        view.reset();
        SetMessageBoxHandler(previousBoxes);
        SetTickCountSource(previousTicks);
        VolumeFixture::TearDown();
    }

    // Gives a view that is shown and laid out, with tabs for the three Bibles and kjv as the
    // current one. Tests call it again when they need a second view that has not seen the first
    // one's state.
    std::unique_ptr<TfmBibleView> MakeView() {
        auto made = std::make_unique<TfmBibleView>();
        // Set before anything asks for a list, since the view calls this when it first needs one.
        // A loaded verse list view therefore gets the recording frame too.
        made->CreateVerseList = [](TfmBibleView& owner) -> std::unique_ptr<IVerseListFrame> {
            return std::make_unique<TRecordingVerseListFrame>(&owner);
        };
        // Counts the preview instead of opening it, so the print action can be triggered without a
        // dialog.
        made->PrintPreview = [this](TRichView&) { ++previews; };
        made->BuildTabBar({kjv, second, third}, kjv);
        made->resize(700, 420);
        made->show();
        // Lets the pending show and layout events run, so that widgets have their real places
        // before a test presses on them or measures them.
        QApplication::processEvents();
        return made;
    }
    static TTntMemIniFileEx& Ini() { return *GetConfigIni(); }
    // The default "-" marks a key that is not there, which keeps it apart from a key stored with
    // an empty text. Several tests rely on that difference.
    static QString Read(const QString& section, const QString& key) { return Ini().ReadString(section, key, u"-"_s); }
    // Delivers the press directly and returns when it has been handled. No release follows, so
    // this tests reactions to the press itself, not to a click.
    static void Press(QWidget* target, Qt::MouseButton button) {
        const QPointF at(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    // Null while the view has no list, or when the list is the real frame. Call it after
    // EnsureVerseList.
    TRecordingVerseListFrame* List() { return dynamic_cast<TRecordingVerseListFrame*>(view->VerseList()); }

    // Declared before the view, so as a member it is destroyed after it.
    TFakeMarkupModules modules;
    TVolumePtr kjv, second, third;
    std::unique_ptr<TfmBibleView> view;
    // What the setters returned in SetUp, put back in TearDown.
    TTickCountSource previousTicks;
    TMessageBoxHandler previousBoxes;
    QStringList boxes;
    int previews = 0;
};

// ---------------------------------------------------------------------------
// Saved state

TEST_F(BibleViewStateTest, AMissingSectionGivesGenesisOneInTheDefaultBibleWithANewId) {
    // Nothing is stored under this name, so each value checked below is a default. The section is
    // still taken over as the view's own.
    view->LoadState(Ini(), u"tlbx.nothing"_s);
    EXPECT_EQ(view->IniSection(), u"tlbx.nothing"_s);
    EXPECT_EQ(view->ViewType(), TViewType::vtSingle);
    EXPECT_EQ(view->CurrentVolume(), kjv);
    EXPECT_EQ(view->VerseAbsolute(), 1);
    // The tick count fixed in SetUp, as text.
    EXPECT_EQ(view->Id(), u"777"_s);
    // A lock left on after loading would keep the view from refreshing later.
    EXPECT_FALSE(view->RefreshLocked());
    EXPECT_TRUE(view->ViewToolbar()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->Tabs().Bar().Wrapping());
    EXPECT_TRUE(view->Tabs().Bar().ShowIcons());
}

// Loads from one section, saves to another and compares key by key. Several values are the
// opposite of the defaults: the toolbar is stored as 0 but is on when nothing is stored, so a key
// that loading ignored would come back changed.
TEST_F(BibleViewStateTest, EveryKeyComesBackAsItWasStored) {
    const QString source = u"tlbx.source"_s;
    // Texts as they stand in the ini. The horizontal and vertical sets, orders and widths differ
    // from each other, so mixing up the two arrangements shows up as a wrong text.
    const std::pair<const char*, const char*> values[] = {
        {"dbv.view.type", "1"},
        {"dbv.current.volume", "second"},
        {"dbv.current.verse", "26137"},
        {"dbv.hl.vs.notes", "0"},
        {"dbv.par.vols.vis.hor", "kjv,third"},
        {"dbv.par.vols.order.hor", "third,kjv,second"},
        {"dbv.par.vols.vis.ver", "second"},
        {"dbv.par.vols.order.ver", "second,third,kjv"},
        {"dbv.bibles.tlb.backcolor", "12632256"},
        {"dbv.tab.multiline", "0"},
        {"dbv.tab.moveitems", "0"},
        {"dbv.tab.vertical.popup", "0"},
        {"dbv.tab.parallel.sticky", "0"},
        {"dbv.tab.list.sticky", "0"},
        {"dbv.tab.icons", "0"},
        {"dbv.tlb", "0"},
        {"dbv.par.vertical", "0"},
        {"dbv.unique.view.id", "4242"},
        {"dbv.grab.mode", "1"},
        {"dbv.verse.target", "1"},
        {"dbv.linked.views.active", "1"},
        {"dbv.ppi", "120"},
        {"dbv.col.widths", "10|300"},
        {"dbv.col.widths.parallel.hor", "10|150|150"},
        {"dbv.col.widths.parallel.ver", "10|300"},
    };
    // Written as raw texts, not through the setting declarations, so the test also holds the key
    // names and the stored format fixed.
    for (const auto& [key, value] : values)
        Ini().WriteString(source, QLatin1String(key), QLatin1String(value));
    view->LoadState(Ini(), source);
    EXPECT_EQ(view->CurrentVolume(), second);
    // dbv.par.vertical is 0, so the horizontal set "kjv,third" counts. The vertical set would have
    // given second alone.
    EXPECT_EQ(view->ParallelVolumes(), (TVolumes{kjv, third}));
    EXPECT_FALSE(view->ViewToolbar()->isVisibleTo(view.get()));
    // Grab mode was stored as 1, and the hand tool works by taking the selection option away from
    // the reader.
    EXPECT_FALSE(view->Reader().Options() & rvoAllowSelection) << "the hand tool is on";

    // A fresh section: what is read from it can only come from SaveState.
    const QString target = u"tlbx.target"_s;
    view->SaveState(Ini(), target);
    for (const auto& [key, value] : values)
        EXPECT_EQ(Read(target, QLatin1String(key)), QLatin1String(value)) << key;
    // These were not in the source. The image and the linked ids are written as empty texts and
    // the style as 0, while the floating key below is not written at all and so reads "-".
    EXPECT_EQ(Read(target, BibleViewSettings::kViewBackgroundImage.Key()), QString());
    EXPECT_EQ(Read(target, BibleViewSettings::kViewBackgroundStyle.Key()), u"0"_s);
    EXPECT_EQ(Read(target, BibleViewSettings::kViewLinkedIds.Key()), QString());
    EXPECT_EQ(Read(target, BibleViewSettings::kViewAlwaysFloating.Key()), u"-"_s)
        << "not on a dockable panel";

    // Back from the verse list the view toolbar stays hidden.
    view->EnsureVerseList(false);
    // Showing a verse leaves the verse list for the text. That switch must not bring back a
    // toolbar the user has hidden.
    view->ShowVerseAbsolute(John3v16);
    EXPECT_FALSE(view->ViewToolbar()->isVisibleTo(view.get()));
}

TEST_F(BibleViewStateTest, AVerticalParallelViewComesBackWithItsSetOrderAndWidths) {
    // Gives the view its own section, which SaveState uses below when it is passed an empty name.
    view->SetIniSection(StateSection);
    view->ParVerticalAction()->setChecked(true);
    // The order names all three Bibles although just two are shown, so the check on
    // VerticalOrderText proves that the hidden one keeps its place.
    view->SetVerticalSets(QString(), u"third,second,kjv"_s);
    view->ColWidthsParallelVer = "12|400";
    view->ShowParallel(VerseIndexToVsRefArray(John3v16), {third, kjv}, {});
    view->SaveState(Ini(), QString());

    // A new view, so nothing can be left over from the one that saved.
    auto other = MakeView();
    other->LoadState(Ini(), StateSection);
    EXPECT_EQ(other->ViewType(), TViewType::vtParallel);
    EXPECT_TRUE(other->ParVerticalAction()->isChecked());
    EXPECT_FALSE(other->ParHorizontalAction()->isChecked());
    EXPECT_EQ(other->ShownParallelVolumes(), (TVolumes{third, kjv}));
    EXPECT_EQ(other->VerticalOrderText(), u"third,second,kjv"_s);
    EXPECT_EQ(other->ColWidthsParallelVer, "12|400");
    EXPECT_EQ(other->VerseAbsolute(), John3v16);
    // The key exists but is empty; a missing key would read "-".
    EXPECT_EQ(Read(StateSection, BibleViewSettings::kViewCurrentVolume.Key()), QString())
        << "none in parallel view";
}

// Stored relative, the picture is still found when the program folder moves. A picture elsewhere
// keeps its absolute path, since no path below the folder leads to it.
TEST_F(BibleViewStateTest, ABackgroundBelowTheProgramFolderIsStoredRelativeToIt) {
    const QDir program(GetProgramFolder());
    program.mkpath(u"pictures"_s);
    const QString inside = program.filePath(u"pictures/paper.png"_s);
    // In the test's own folder, outside the program folder.
    const QString outside = Root(u"paper.png"_s);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(inside) && picture.save(outside));

    // stored is the text in the ini before loading, saved the text expected after the view writes
    // it again. The absolute path inside the folder is the case where the two differ: it comes
    // back as pictures/paper.png.
    struct Case {
        const char* what;
        QString stored;
        QString saved;
    };
    const Case cases[] = {
        {"relative", u"pictures/paper.png"_s, u"pictures/paper.png"_s},
        {"absolute below the program folder", inside, u"pictures/paper.png"_s},
        {"elsewhere", outside, outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config::Write(Ini(), BibleViewSettings::kViewBackgroundImage.For(StateSection), c.stored);
        Config::Write(Ini(), BibleViewSettings::kViewBackgroundStyle.For(StateSection),
                      int(TBackgroundStyle::bsCentered));
        auto loaded = MakeView();
        loaded->LoadState(Ini(), StateSection);
        // The picture may arrive after LoadState has returned, so the test waits for it instead of
        // looking once.
        EXPECT_TRUE(WaitUntil([&loaded] { return !loaded->Reader().BackgroundBitmap().isNull(); }))
            << "the picture is shown";
        EXPECT_EQ(loaded->Reader().BackgroundStyle(), TBackgroundStyle::bsCentered);
        loaded->SaveState(Ini(), u"tlbx.saved"_s);
        EXPECT_EQ(Read(u"tlbx.saved"_s, BibleViewSettings::kViewBackgroundImage.Key()), c.saved);
    }
}

// A single view without a list must not leave list keys behind, which is why both read "-" and not
// 0 or an empty text.
TEST_F(BibleViewStateTest, TheVerseListIdIsWrittenOnlyWithAList) {
    view->SaveState(Ini(), StateSection);
    EXPECT_EQ(Read(StateSection, BibleViewSettings::kViewListId.Key()), u"-"_s);
    EXPECT_EQ(Read(StateSection, BibleViewSettings::kViewListGrabMode.Key()), u"-"_s);

    // View type 3 is the verse list, as the last check of this test confirms. Loading it creates
    // the list and passes it the stored id 5.
    Config::Write(Ini(), BibleViewSettings::kViewType.For(StateSection), 3);
    Config::Write(Ini(), BibleViewSettings::kViewListId.For(StateSection), 5);
    auto listView = MakeView();
    listView->LoadState(Ini(), StateSection);
    ASSERT_NE(listView->VerseList(), nullptr);
    EXPECT_EQ(listView->ViewType(), TViewType::vtVerseList);
    auto* list = dynamic_cast<TRecordingVerseListFrame*>(listView->VerseList());
    EXPECT_EQ(list->ListId, 5);
    // Changed after loading, so the saved 1 shows that SaveState asks the list for its present
    // state.
    list->Grab = true;
    listView->SaveState(Ini(), u"tlbx.list"_s);
    EXPECT_EQ(Read(u"tlbx.list"_s, BibleViewSettings::kViewListId.Key()), u"5"_s);
    EXPECT_EQ(Read(u"tlbx.list"_s, BibleViewSettings::kViewListGrabMode.Key()), u"1"_s);
    EXPECT_EQ(Read(u"tlbx.list"_s, BibleViewSettings::kViewType.Key()), u"3"_s);
}

// A colour is stored as a number and an icon as the bytes of a PNG, both under a key made from the
// volume's name.
TEST_F(BibleViewStateTest, TabColoursAndIconsComeFromTheSection) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    buffer.seek(0);
    // Reopened for reading, the buffer starts at its first byte; after the save it stood at the
    // end of the picture.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    Config::Write(Ini(), BibleViewSettings::kViewTabColor.For(StateSection, u"second"_s), 10);
    Ini().WriteBinaryStream(StateSection,
                            BibleViewSettings::kViewTabIcon.For(StateSection, u"second"_s).Key(), buffer);
    // Bytes that are no picture must leave the tab without an icon and must not disturb the
    // loading of the others.
    QByteArray notPng("not a picture");
    QBuffer bad(&notPng);
    bad.open(QIODevice::ReadOnly);
    Ini().WriteBinaryStream(StateSection, BibleViewSettings::kViewTabIcon.For(StateSection, u"third"_s).Key(),
                            bad);
    view->LoadState(Ini(), StateSection);

    TBibleViewTabs& tabs = view->Tabs();
    // Icons are decoded after LoadState returns. Checking before none is outstanding could find
    // second's icon still null, and the null icon of third would prove nothing.
    ASSERT_TRUE(WaitUntil([&tabs] { return !tabs.IconsComing(); })) << "decoded without waiting";
    EXPECT_EQ(tabs.CaptionColor(tabs.FindVolumeTab(second)), ToQColor(BibleViewTabs::TabColor(10)));
    EXPECT_FALSE(tabs.TabData(tabs.FindVolumeTab(second))->Icon.isNull());
    EXPECT_TRUE(tabs.TabData(tabs.FindVolumeTab(third))->Icon.isNull()) << "no PNG: left out";
    // kjv has no stored colour, so its tab has no colour of its own and this one is invalid.
    EXPECT_FALSE(tabs.CaptionColor(tabs.FindVolumeTab(kjv)).isValid());
}

// The stored flag takes the docks away from a floating panel. Applied to a docked one it would
// leave the panel in a dock it is not allowed in, so there loading leaves the docks alone.
TEST_F(BibleViewStateTest, AnAlwaysFloatingPanelIsKeptFromTheDocksOnlyWhileItFloats) {
    QWidget form;
    // The form is the panel's parent and deletes it, so the plain pointers need no cleanup here.
    auto* panel = new TDockablePanel(&form);
    auto* inPanel = new TfmBibleView;
    inPanel->BuildTabBar({kjv}, kjv);
    panel->SetClient(inPanel);
    form.resize(400, 300);
    form.show();
    Config::Write(Ini(), BibleViewSettings::kViewAlwaysFloating.For(StateSection), true);

    inPanel->LoadState(Ini(), StateSection);
    EXPECT_EQ(panel->DockableTo(), DockableToAll) << "docked: the panel keeps its docks";
    panel->SetFloating(true);
    ASSERT_TRUE(panel->Floating());
    inPanel->LoadState(Ini(), StateSection);
    // An empty set: the panel may dock nowhere.
    EXPECT_EQ(panel->DockableTo(), TDockableTo());
    inPanel->SaveState(Ini(), u"tlbx.panel"_s);
    EXPECT_EQ(Read(u"tlbx.panel"_s, BibleViewSettings::kViewAlwaysFloating.Key()), u"1"_s);
    // The panel still floats but may dock again, and 0 is saved. The value comes from the panel's
    // present docks, not from the flag loaded earlier.
    panel->SetDockableTo(DockableToAll);
    inPanel->SaveState(Ini(), u"tlbx.panel"_s);
    EXPECT_EQ(Read(u"tlbx.panel"_s, BibleViewSettings::kViewAlwaysFloating.Key()), u"0"_s);
}

// ---------------------------------------------------------------------------
// Activation, the toolbar's menu, printing and the tab texts

TEST_F(BibleViewStateTest, ActivationRaisesItsEventsOnceAndFramesTheTabBar) {
    // Another Bible than the default, so the event's volume has to come from what the view shows.
    view->ShowVerseInVolume(John3v16, second);
    int activations = 0;
    std::vector<std::tuple<int, TVolumePtr, TViewType>> changes;
    view->Events().OnActivate = [&](IBibleView*) { ++activations; };
    view->Events().OnViewChanged = [&](IBibleView*, const TVsRef& ref, const TVolumePtr& volume, TViewType type) {
        changes.emplace_back(ref.VerseIndex, volume, type);
    };
    // A view starts inactive. Setting the state it already has raises no event, and the doubled
    // call below checks the same for an active view.
    view->SetActive(false);
    EXPECT_EQ(activations, 0) << "already inactive";
    view->SetActive(true);
    view->SetActive(true);
    EXPECT_EQ(activations, 1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_tuple(John3v16, second, TViewType::vtSingle));
    EXPECT_TRUE(view->Tabs().Bar().Bordered());
    view->SetActive(false);
    EXPECT_FALSE(view->Tabs().Bar().Bordered());
    EXPECT_EQ(activations, 1);

    // In the verse list: the current entry's first verse, when there is one.
    view->EnsureVerseList(false);
    // Drops the changes recorded so far, so the emptiness checked next belongs to this activation.
    // OnActivate still comes, but without an entry there is no verse to report.
    changes.clear();
    view->SetActive(true);
    EXPECT_EQ(activations, 2);
    EXPECT_TRUE(changes.empty()) << "no current entry";
    view->SetActive(false);
    // Two verses after the one shown in the text, so the reported verse can only be the list's.
    List()->CurrentRange = {VerseIndexToBCV(John3v16 + 2), 0};
    view->SetActive(true);
    ASSERT_EQ(changes.size(), 1u);
    // A verse list is not tied to one Bible, so the event carries a null volume.
    EXPECT_EQ(changes[0], std::make_tuple(John3v16 + 2, TVolumePtr(), TViewType::vtVerseList));

    // A press on the view toolbar activates the view.
    view->SetActive(false);
    Press(view->ViewToolbar(), Qt::LeftButton);
    EXPECT_TRUE(view->Active());
}

TEST_F(BibleViewStateTest, TheVerseListsEventsReachTheView) {
    // Built without MakeView, so CreateVerseList is left as it is and the view makes the real list
    // frame that this test needs.
    auto listView = std::make_unique<TfmBibleView>();
    listView->BuildTabBar({kjv, second}, kjv);
    listView->resize(700, 420);
    listView->show();
    std::vector<std::tuple<int, TVolumePtr, TViewType>> changes;
    int activations = 0;
    listView->Events().OnActivate = [&](IBibleView*) { ++activations; };
    listView->EnsureVerseList(false);
    // Connected after the list exists, so changes raised while it is being made are not recorded.
    listView->Events().OnViewChanged = [&](IBibleView*, const TVsRef& ref, const TVolumePtr& volume, TViewType type) {
        changes.emplace_back(ref.VerseIndex, volume, type);
    };
    auto* list = dynamic_cast<TfmVerseList*>(listView->VerseList());
    ASSERT_NE(list, nullptr);

    // Added with a Bible, yet the event expected below has none: for a list the view reports the
    // verse alone.
    list->AddEntry(VerseIndexToBCVR(John3v16), second, true);
    list->SelectEntry(0, false);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), std::make_tuple(John3v16, TVolumePtr(), TViewType::vtVerseList));

    list->ZoomBy(true);
    EXPECT_EQ(listView->Reader().PixelsPerInch(), list->Reader().PixelsPerInch()) << "both zoom together";
    // Equality alone would also hold if neither had zoomed, so the size must have left 96 too.
    EXPECT_NE(listView->Reader().PixelsPerInch(), 96);

    // A press on the list's own toolbar counts as a press on the view around it.
    Press(&list->Toolbar(), Qt::LeftButton);
    EXPECT_TRUE(listView->Active());
    EXPECT_EQ(activations, 1);
}

// What the list asks of its Bible view goes out through the view's events:
// a verse to show first to the main window (a verse target may take it),
// a clicked word to the views that look words up.
TEST_F(BibleViewStateTest, TheVerseListsVersesAndWordsLeaveThroughTheViewsEvents) {
    auto listView = std::make_unique<TfmBibleView>();
    listView->BuildTabBar({kjv, second}, kjv);
    listView->resize(700, 420);
    listView->show();
    listView->EnsureVerseList(false);
    auto* list = dynamic_cast<TfmVerseList*>(listView->VerseList());
    ASSERT_NE(list, nullptr);
    list->AddEntry(VerseIndexToBCVR(John3v16), second, true);
    QApplication::processEvents();

    std::vector<std::pair<TBCV, TVolumePtr>> links;
    // Captured by reference: changing it later changes how the same handler answers. True stands
    // for a verse target that took the verse, false for nobody taking it.
    bool taken = true;
    listView->Events().OnVerseLink = [&](IBibleView* sender, TBCV bcv, const TVolumePtr& volume, bool& handled) {
        EXPECT_EQ(sender, listView.get());
        links.emplace_back(bcv, volume);
        handled = taken;
    };
    // "View Bible text" in the entry's menu, in its first Bible.
    const auto viewInBible = [&] {
        // The menu is opened afresh each time. A failed assertion in here leaves just this lambda,
        // so the callers check the number of links afterwards.
        list->ShowEntryMenu(0, QPoint(10, 10));
        ASSERT_TRUE(list->EntryMenu());
        QMenu* bibles = nullptr;
        for (QAction* item : list->EntryMenu()->actions())
            if (item->menu() && item->text() == GetMessageText("rc_vl_mnu_view"))
                bibles = item->menu();
        ASSERT_TRUE(bibles && !bibles->actions().isEmpty());
        // Triggered directly, without moving a mouse through the submenu; the menu is then closed
        // by hand.
        bibles->actions().front()->trigger();
        list->EntryMenu()->close();
    };
    viewInBible();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].first, VerseIndexToBCV(John3v16));
    // Which Bible the menu puts first is left open here. The test keeps the one it got and expects
    // the same one when the view shows the verse itself.
    const TVolumePtr chosen = links[0].second;
    EXPECT_TRUE(chosen == kjv || chosen == second) << "the Bible of the menu's item";
    EXPECT_EQ(listView->ViewType(), TViewType::vtVerseList) << "a verse target took it";
    taken = false;
    viewInBible();
    EXPECT_EQ(links.size(), 2u);
    // The event goes out first in both cases. When handled comes back false, the view leaves its
    // list and shows the verse in the chosen Bible.
    EXPECT_EQ(listView->ViewType(), TViewType::vtSingle) << "shown here when nobody took it";
    EXPECT_EQ(listView->CurrentVolume(), chosen);
    EXPECT_EQ(listView->VerseAbsolute(), John3v16);

    // A click on a word of the list's text.
    listView->EnsureVerseList(false);
    // The list must be laid out before its words can be found by position.
    QApplication::processEvents();
    QStringList words;
    listView->Events().OnWordClick = [&](IBibleView* sender, const QString& word) {
        EXPECT_EQ(sender, listView.get());
        words << word;
    };
    TRichViewEdit& reader = list->Reader();
    QPoint at;
    // Tries a grid of points three pixels apart and stops at the first one over the word. This
    // keeps the test free of fixed positions, which would change with fonts.
    for (int y = 2; y < reader.viewport()->height() && at.isNull(); y += 3)
        for (int x = 2; x < reader.viewport()->width() && at.isNull(); x += 3)
            if (RvGetWordAt(reader, x, y) == u"loved"_s)
                at = QPoint(x, y);
    ASSERT_FALSE(at.isNull()) << "John 3:16 shown in the list";
    QTest::mouseClick(reader.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(words, QStringList{u"loved"_s});
}

// The view's own list takes its current verse (Ctrl+L) or the clicked one
// (the menu) as a dropped verse: within the list's limit, saying so when
// the list is full.
TEST_F(BibleViewStateTest, AddingAVerseToTheViewsOwnListKeepsTheListsLimit) {
    // Takes the jump to the list out of the picture, so both ways of adding are tested on the
    // limit alone.
    Config::Write(BibleViewSettings::kJumpToVerseListOnAdd, false);
    auto listView = std::make_unique<TfmBibleView>();
    listView->BuildTabBar({kjv, second}, kjv);
    listView->resize(700, 420);
    listView->show();
    listView->ShowChapter(VerseIndexToVsRefArray(John3v16), kjv);
    listView->EnsureVerseList(true);
    auto* list = dynamic_cast<TfmVerseList*>(listView->VerseList());
    ASSERT_NE(list, nullptr);
    // Filled without showing it.
    for (int verse = 1; verse <= MaxVerseListEntries; ++verse)
        list->AddEntry(VerseIndexToBCVR(verse), kjv, false);
    // Makes sure the list is exactly full, so the next verse is the first one too many.
    ASSERT_EQ(list->Core().Entries().size(), size_t(MaxVerseListEntries));
    // Leaves just the messages raised by the two attempts below.
    boxes.clear();

    // Passed by reference: the handler sets it to 0 to say that it has used the key.
    int key = Qt::Key_L;
    listView->readerKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(key, 0);
    BibleViewMenu::TMenuContext context;
    // The clicked verse, one after the current verse, as the context menu would record it before
    // its command runs.
    context.ContextVerse = John3v16 + 1;
    listView->SetMenuContext(context);
    listView->VerseCommandClick(BibleViewMenu::cmdAddToList);

    // Neither attempt changed the list: no entry was added and none was pushed out to make room.
    EXPECT_EQ(list->Core().Entries().size(), size_t(MaxVerseListEntries));
    const QString full3000 = u"A verse list cannot contain more than 3000 verses."_s;
    // One message for the key and one for the menu command.
    ASSERT_EQ(boxes.size(), 2);
    for (const QString& box : boxes)
        EXPECT_TRUE(box.startsWith(full3000)) << box.toStdString();
}

// The clipboard settings limit the reader's own copies only when they are
// to apply to it; the two kinds of text are one format here.
TEST_F(BibleViewStateTest, TheReadersCopiesOfferWhatTheClipboardSettingsAllow) {
    // The first four values are settings, the last two what the clipboard must offer as RTF and as
    // plain text.
    struct Case {
        bool apply, rtf, unicode, text;
        bool rtfOffered, textOffered;
    };
    // In the first row all kinds are off but the settings do not apply, so both are offered. In
    // the last row Unicode is off and text is on, and plain text is still offered: one of the two
    // is enough, and it is missing only when both are off, as in the third row.
    const Case cases[] = {
        {false, false, false, false, true, true},
        {true, false, true, true, false, true},
        {true, true, false, false, true, false},
        {true, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.apply << c.rtf << c.unicode << c.text);
        Config::Write(RenderSettings::kClipboardApplyToReader, c.apply);
        Config::Write(RenderSettings::kClipboardBibleRtf, c.rtf);
        Config::Write(RenderSettings::kClipboardBibleUnicode, c.unicode);
        Config::Write(RenderSettings::kClipboardBibleText, c.text);
        // A new view for each case, made after the settings are written.
        auto copying = MakeView();
        copying->ShowChapter(VerseIndexToVsRefArray(John3v16), kjv);
        // Words inside one verse.
        TRVDocument& document = copying->Reader().Document();
        for (int item = 0; item < document.ItemCount(); ++item)
            if (document.GetItemText(item).contains(u"loved"_s)) {
                // Selects from offset 1 to 6 in the first item that has the word, which keeps the
                // selection within that one item.
                copying->Reader().SetSelectionBounds(document, item, 1, item, 6);
                break;
            }
        ASSERT_TRUE(copying->Reader().SelectionExists());
        copying->Reader().CopyDef();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->hasFormat(u"text/rtf"_s), c.rtfOffered);
        EXPECT_EQ(data->hasFormat(u"text/plain"_s), c.textOffered);
        // HTML is not governed by these settings and is there in all four cases.
        EXPECT_TRUE(data->hasFormat(u"text/html"_s));
        // Otherwise a copy that failed in the next case could pass on the data of this one.
        QGuiApplication::clipboard()->clear();
        // The view goes before the notice of its copy arrives.
    }
}

TEST_F(BibleViewStateTest, TheViewsToolbarsPaintTheirIconsWithAShadow) {
    QToolBar* verseBar = view->findChild<QToolBar*>(u"tbxVerseNav"_s);
    ASSERT_TRUE(verseBar);
    int buttons = 0;
    for (QToolBar* bar : {view->ViewToolbar(), verseBar})
        for (QAction* action : bar->actions())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
                // Actions shown by other widgets, such as separators, fail the cast and are not
                // counted.
                ++buttons;
                EXPECT_EQ(button->style(), TTlbDrawIconHelper::Instance()) << action->objectName().toStdString();
            }
    // Without a single button the loop would check nothing and the test would still pass.
    EXPECT_GT(buttons, 0);
}

TEST_F(BibleViewStateTest, TheToolbarsRightClickMenuShowsOrHidesTheToolbar) {
    view->SetIniSection(StateSection);
    // The right press builds the menu and returns with it open, so the test can look at its items.
    Press(view->ViewToolbar(), Qt::RightButton);
    ASSERT_NE(view->ToolbarMenu(), nullptr);
    ASSERT_EQ(view->ToolbarMenu()->actions().size(), 1);
    QAction* item = view->ToolbarMenu()->actions().front();
    // The menu holds the view's own action, not a copy, so its check mark and the toolbar change
    // together.
    EXPECT_EQ(item, view->ShowHideViewerIconsAction());
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked()) << "the toolbar shows";
    view->ToolbarMenu()->hide();
    item->trigger();
    EXPECT_FALSE(view->ViewToolbar()->isVisibleTo(view.get()));
    EXPECT_FALSE(item->isChecked());
    view->SaveState(Ini(), QString());
    EXPECT_EQ(Read(StateSection, BibleViewSettings::kViewToolbar.Key()), u"0"_s);
    item->trigger();
    EXPECT_TRUE(view->ViewToolbar()->isVisibleTo(view.get()));
    EXPECT_TRUE(item->isChecked());

    // A view that starts without its toolbar shows the item unchecked.
    Ini().WriteString(StateSection, BibleViewSettings::kViewToolbar.Key(), u"0"_s);
    // The same action as before: loading has to set its check mark as well as hide the toolbar.
    view->LoadState(Ini(), StateSection);
    EXPECT_FALSE(item->isChecked());
}

// The recording list counts its own prints and the view's preview hook counts those of the text.
// Checking both after each print shows that exactly one of them ran.
TEST_F(BibleViewStateTest, PrintingAVerseListPrintsTheListNotTheChapter) {
    view->ShowVerseInVolume(John3v16, kjv);
    view->EnsureVerseList(false);
    view->PrintAction()->trigger();
    EXPECT_EQ(List()->Prints, 1);
    EXPECT_EQ(previews, 0);

    // Goes back to the text. The list stays alive behind it, so its counter can still be read.
    view->ShowVerseAbsolute(John3v16);
    view->PrintAction()->trigger();
    EXPECT_EQ(List()->Prints, 1);
    EXPECT_EQ(previews, 1);
}

// The print offers the Bible header and footer as a choice only while the
// view shows them; left out, the print copy has the verses alone.
TEST_F(BibleViewStateTest, PrintOffersTheBibleHeaderAndFooter) {
    // shown and lastChoice are stored settings; offered and printed are the options expected from
    // them. In the last row the header is not shown, so the stored refusal is ignored and printed
    // is true, though there is nothing to leave out.
    const struct {
        bool shown;
        bool lastChoice;
        bool offered;
        bool printed;
    } cases[] = {
        {true, true, true, true},
        {true, false, true, false},
        {false, false, false, true},
    };
    for (const auto& c : cases) {
        Ini().WriteBool(view->IniSection(), u"dbv.show.header.footer"_s, c.shown);
        Config::Write(Ini(), BibleViewSettings::kPrintBibleHeaderFooter, c.lastChoice);
        view->ShowVerseInVolume(John3v16, kjv);
        const TPrintOptions options = view->BiblePrintOptions();
        // An empty caption means that the print dialog gets no such choice.
        EXPECT_EQ(!options.SectionsCaption.isEmpty(), c.offered);
        EXPECT_EQ(options.PrintSections, c.printed);
        EXPECT_TRUE(options.WhiteTables);

        const TPrintCopy copy(view->Reader(), options);
        const TRVDocument& printed = copy.View().Document();
        bool headerTable = false;
        for (int i = 0; i < printed.ItemCount(); ++i)
            headerTable = headerTable || printed.GetItemName(i) == u"bible_view_header_table"_s;
        // The table has to be both shown and chosen. In the second row it is in the view but not
        // in the copy, in the third it was never there.
        EXPECT_EQ(headerTable, c.shown && c.printed) << c.shown << c.lastChoice;
        // A negative result means there is no such checkpoint. It guards against a copy that loses
        // the verses along with the header.
        EXPECT_GE(printed.FindCheckpoint(u"_OV_VLIDX:16"_s), 0) << "the verses are printed";
    }
}

// The print action gives the header cell its width on screen for the time of the print and then
// puts the old value back, so the view's own layout is not changed.
TEST_F(BibleViewStateTest, ThePrintedHeaderKeepsItsWidthOnScreenForThePrintOnly) {
    view->ShowVerseInVolume(John3v16, kjv);
    const int header = view->ParsingHelper().HeaderTableItemNo;
    if (header < 0)
        GTEST_SKIP() << "no header table";
    TRVTableItem* table = view->Reader().Document().GetTable(header);
    ASSERT_NE(table, nullptr);
    const int before = table->Cells(0, 0)->BestWidth;
    const std::optional<QRect> shown = view->Reader().GetCellRect(table->Cells(0, 0)->Data());
    ASSERT_TRUE(shown);
    int printed = 0;
    // Replaces the counting preview and reads the width while the print is under way, the one
    // moment at which the temporary value can be seen.
    view->PrintPreview = [&](TRichView& reader) {
        printed = reader.Document().GetTable(header)->Cells(0, 0)->BestWidth;
    };
    view->PrintAction()->trigger();
    EXPECT_EQ(printed, shown->width());
    EXPECT_EQ(view->Reader().Document().GetTable(header)->Cells(0, 0)->BestWidth, before);
}

TEST_F(BibleViewStateTest, TabTextsAreRenewedWithTheAltKeysOfTheirPlaces) {
    // The same volume as third, found again: it gives a fourth volume tab, and with it a place for
    // Alt+4, without another Bible file.
    const TVolumePtr fourth = VolumeManager()->FindByName(u"third"_s);
    view->BuildTabBar({kjv, second, third, fourth}, kjv);
    TBibleViewTabs& tabs = view->Tabs();
    QAction* compare = tabs.FindTabOfKind(BibleViewTabs::tkCompare);
    // Marks the old texts, so a text that UpdateTabTexts does not renew is noticed.
    compare->setText(u"stale"_s);
    compare->setToolTip(u"stale"_s);
    std::vector<QAction*> volumeTabs;
    // Collects the volume tabs in the order of the bar. Places without an action and tabs of other
    // kinds are passed over, since the Alt numbers checked here count volume tabs.
    for (int item = 0; item < tabs.Bar().ItemCount(); ++item)
        if (QAction* tab = tabs.Bar().ItemAction(item); tab && tabs.TabData(tab)->Kind == BibleViewTabs::tkVolume)
            volumeTabs.push_back(tab);
    ASSERT_EQ(volumeTabs.size(), 4u);
    for (QAction* tab : volumeTabs)
        tab->setToolTip(u"stale"_s);

    view->UpdateTabTexts();
    EXPECT_TRUE(volumeTabs[3]->toolTip().contains(u"(Alt+4)"_s)) << volumeTabs[3]->toolTip().toStdString();
    EXPECT_TRUE(volumeTabs[0]->toolTip().contains(GetMessageText("rc_tab_hint_default"))) << "the default Bible";
    EXPECT_EQ(compare->text(), GetMessageText("rc_tab_volumes_parallel"));
    EXPECT_TRUE(compare->toolTip().contains(u"(Alt+P)"_s));
    // The ampersand marks the shortcut letter in a tab's text. In a tooltip it would appear as a
    // character.
    EXPECT_FALSE(compare->toolTip().contains(u'&'));
}

// ---------------------------------------------------------------------------
// Tools

TEST_F(BibleViewStateTest, SynchronizingWithoutLinkedViewsAsksTheUserToChooseThem) {
    auto other = MakeView();
    QAction* sync = view->SyncAction();
    // Triggering a disabled action does nothing, so the test enables it to be sure of reaching the
    // handler.
    sync->setEnabled(true);
    sync->trigger();
    EXPECT_EQ(boxes, QStringList{GetMessageText("rc_bv_sync_choose")});
    // A click alone would check the action. With no linked view to follow, the view has to take
    // the mark back.
    EXPECT_FALSE(sync->isChecked());

    view->AddLinkedView(other.get());
    // The view itself and a second copy of the same view must both be turned away.
    view->AddLinkedView(view.get());
    view->AddLinkedView(other.get());
    EXPECT_EQ(view->LinkedViews(), QList<IBibleView*>{other.get()}) << "once, never itself";
    sync->trigger();
    EXPECT_TRUE(sync->isChecked());
    // A plain checkable action would go off on this second click. Here the mark tells whether
    // linked views exist, so it stays.
    sync->trigger();
    EXPECT_TRUE(sync->isChecked()) << "checked while it has linked views";
    EXPECT_EQ(boxes.size(), 1);

    // The list holds plain pointers, so a view that is destroyed must be taken out of it.
    other.reset();
    EXPECT_TRUE(view->LinkedViews().empty()) << "a closed view drops out";
}

TEST_F(BibleViewStateTest, ARightClickOnAZoomButtonGoesBackToTheNormalSize) {
    view->ShowVerseInVolume(John3v16, kjv);
    QAction* zoomIn = view->findChild<QAction*>(u"actBibleZoomIn"_s);
    QWidget* button = view->ViewToolbar()->widgetForAction(zoomIn);
    ASSERT_NE(button, nullptr);
    // 96 is the normal size, where the click has nothing to change; 130 has to come back to it.
    for (const int ppi : {96, 130}) {
        SCOPED_TRACE(ppi);
        view->Reader().SetPixelsPerInch(ppi);
        Press(button, Qt::RightButton);
        EXPECT_EQ(view->Reader().PixelsPerInch(), 96);
        EXPECT_EQ(view->ToolbarMenu(), nullptr) << "no toolbar menu over a zoom button";
    }
}

// A module may be deleted after this notice, so the view has to drop its pointers to it, both in
// the look-up modules and in the reading plan session.
TEST_F(BibleViewStateTest, ModulesThatGoAwayLeaveTheView) {
    view->ShowVerseInVolume(John3v16, kjv);
    TRenderProbe probe(*view);
    TFakeDictionary& dictionary = modules.AddDictionary(TModuleKind::Dictionary, u"dict"_s);
    TFakeDictionary& kept = modules.AddDictionary(TModuleKind::Dictionary, u"kept"_s);
    // The look-up modules as the module manager would give them.
    const_cast<TModules&>(view->LookupModules()) = {&dictionary, &kept};
    view->ModuleChanged(&dictionary);
    EXPECT_EQ(view->LookupModules(), TModules{&kept});
    EXPECT_FALSE(probe.Rendered()) << "a look-up module alone renders nothing again";

    auto plan = MakeModuleObject<TReadingPlan>(TModuleKind::ReadingPlan, Root(u"plan.ovm"_s));
    auto otherPlan = MakeModuleObject<TReadingPlan>(TModuleKind::ReadingPlan, Root(u"other.ovm"_s));
    // The session names its plan, its number 3 and its passages, here the whole chapter on show.
    view->ReadingPlanSession = {plan.get(), 3, {u"43.3.1-43.3.36"_s}};
    view->ModuleChanged(otherPlan.get());
    EXPECT_TRUE(probe.Rendered()) << "another plan renders again";
    // The notice was about another plan, so the session keeps its own.
    EXPECT_EQ(view->ReadingPlanSession.Plan, plan.get());
    view->ModuleChanged(plan.get());
    EXPECT_TRUE(probe.Rendered());
    // Plan and number are cleared together, so no number is left that refers to a plan that is
    // gone.
    EXPECT_EQ(view->ReadingPlanSession.Plan, nullptr);
    EXPECT_EQ(view->ReadingPlanSession.Sid, 0);
}

// A changed session is taken over when it has the number of the present one and a passage that
// touches the shown chapter, here 43.3.
TEST_F(BibleViewStateTest, AChangedReadingIsTakenOnlyInItsChapters) {
    view->ShowVerseInVolume(John3v16, kjv);
    auto plan = MakeModuleObject<TReadingPlan>(TModuleKind::ReadingPlan, Root(u"plan.ovm"_s));
    view->ReadingPlanSession = {plan.get(), 3, {u"43.3.1-43.3.36"_s}};
    TRenderProbe probe(*view);
    struct Case {
        const char* what;
        TReadingPlanSession session;
        bool taken;
    };
    // Done is true in each offered session, so the view's own Done tells whether it was taken. The
    // accepted case comes last, because Done would stay true for cases after it. There 1.1.1
    // misses the chapter but 43.2.1-43.3.2 reaches into it, and one matching passage is enough.
    const Case cases[] = {
        {"other chapters", {plan.get(), 3, {u"1.1.1-1.2.25"_s, u"43.4.1-43.5.2"_s}, true}, false},
        {"another session", {plan.get(), 4, {u"43.3.1-43.3.5"_s}, true}, false},
        {"a passage that is no reference", {plan.get(), 3, {u"x"_s}, true}, false},
        {"ending in the chapter", {plan.get(), 3, {u"1.1.1"_s, u"43.2.1-43.3.2"_s}, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->TakeReadingPlanSession(c.session);
        EXPECT_EQ(view->ReadingPlanSession.Done, c.taken);
        EXPECT_EQ(probe.Rendered(), c.taken);
    }
}

TEST_F(BibleViewStateTest, TheMiddleButtonPansByPixelsUntilPanningEnds) {
    view->ShowVerseInVolume(John3v16, kjv);
    TRichViewEdit& reader = view->Reader();
    // The step size changes when panning starts and ends. The position must survive both changes.
    const int scroll = reader.ScrollY();
    QWidget* target = nullptr;
    QWidget* control = nullptr;
    // Stands in for the real panning, keeps what it was given and returns true to say that panning
    // has begun.
    view->StartPanning = [&](QWidget* t, QWidget* c) {
        target = t;
        control = c;
        return true;
    };
    Press(reader.viewport(), Qt::MiddleButton);
    EXPECT_NE(qobject_cast<QAbstractScrollArea*>(target), nullptr);
    EXPECT_EQ(control, &reader);
    // One pixel for each step while panning, so the text can follow the mouse finely; the usual
    // step of 10 returns at the end.
    EXPECT_EQ(reader.VSmallStep(), 1);
    EXPECT_EQ(reader.ScrollY(), scroll) << "the text stays where it is";

    // Nothing really pans here, so the test itself sends the reader the event that ends it.
    QEvent ended(PanningEndedEvent);
    QApplication::sendEvent(&reader, &ended);
    EXPECT_EQ(reader.VSmallStep(), 10);
    EXPECT_EQ(reader.ScrollY(), scroll);
}

TEST_F(BibleViewStateTest, TheReadersOwnCopyKeepsTheClipboardMonitorQuietUntilItIsThrough) {
    view->ShowVerseInVolume(John3v16, kjv);
    QStringList calls;
    // The hooks write to a local list, so they have to be put back before this test ends.
    const Utils2::TClipboardMonitorHooks previous = Utils2::SetClipboardMonitorHooks(
        {[&] { calls << u"suspend"_s; }, [&] { calls << u"resume"_s; }});
    view->Reader().SelectAll();
    ASSERT_TRUE(view->Reader().SelectionExists());
    view->Reader().CopyDef();
    // Just suspended so far: the resume is posted to the view, which keeps the monitor quiet until
    // notices of the copy have had their turn.
    EXPECT_EQ(calls, QStringList{u"suspend"_s});
    // Delivers what is waiting for the view, and with it the resume.
    QCoreApplication::sendPostedEvents(view.get());
    EXPECT_EQ(calls, (QStringList{u"suspend"_s, u"resume"_s}));
    Utils2::SetClipboardMonitorHooks(previous);
}

TEST_F(BibleViewStateTest, TheHandToolCollapsesTheSelectionAndAllowsNone) {
    view->ShowVerseInVolume(John3v16, kjv);
    // Fifteen characters from position 20. Turning on the hand tool must leave the caret at the
    // start, 20, and not at the end, 35.
    SetLinearSelection(view->Reader(), 20, 15);
    int start = 0, length = 0;
    GetLinearSelection(view->Reader(), start, length);
    ASSERT_EQ(length, 15);
    view->GrabModeAction()->trigger();
    GetLinearSelection(view->Reader(), start, length);
    EXPECT_EQ(start, 20);
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(view->Reader().Options() & rvoAllowSelection);
    EXPECT_EQ(view->Reader().Cursor().shape(), Qt::OpenHandCursor);
    // This setting belongs to the class and so is shared by all reader views, which is why
    // switching the tool off has to restore it.
    EXPECT_FALSE(TRichView::ScrollWhileSelecting()) << "a drag past the edge does not scroll as well";
    view->GrabModeAction()->trigger();
    EXPECT_TRUE(view->Reader().Options() & rvoAllowSelection);
    EXPECT_EQ(view->Reader().Cursor().shape(), Qt::IBeamCursor);
    EXPECT_TRUE(TRichView::ScrollWhileSelecting());
}

// The view opens nothing itself but asks through its event. The request names no volume, although
// this view has a current Bible, and asks for the single view type.
TEST_F(BibleViewStateTest, NewWindowAsksForAPlainNewView) {
    std::vector<std::tuple<bool, TVolumePtr, TViewType>> asked;
    view->Events().OnNewWindow = [&](IBibleView*, bool jump, const TVolumePtr& volume, TViewType type) {
        asked.emplace_back(jump, volume, type);
    };
    view->NewWindowAction()->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_tuple(false, TVolumePtr(), TViewType::vtSingle));
}

} // namespace
