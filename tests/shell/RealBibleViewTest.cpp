/*
 * Drives the main window through its public face, with real Bible views in its docks, and checks
 * what window and views do to one another: starting state, links, closing, activation, navigation
 * and default Bible. A test takes the window from Form(), makes views through
 * Views().NewBibleView, acts on one and reads the result back through View() or Text(). Settings
 * outlive the window, so destroying it and calling Form() again plays a second session. Pointers
 * to views are good only while their view is open, since Close also runs the pending deletions.
 */
#include "bibleview/BibleViewSettings.h"
#include "bibleview/TBibleTree.h"
#include "bibleview/TVerseSelectEdit.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/BookNames.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/nav/BibleTreePane.h"
#include "shell/nav/ReaderNav.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "store/StoreSettings.h"
#include "store/TVolumeManager.h"
#include "tests/shell/ShellFakes.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/TestVerses.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using ShellFakes::Close;


// A verse list whose user cancels the question to save until told to agree.
class TRefusingList final : public QFrame, public IVerseListFrame {
public:
    using QFrame::QFrame;
    QWidget* Widget() override { return this; }
    void ApplyViewSettings(const QString&) override {}
    void SetPixelsPerInch(int) override {}
    void SetVolumes(const TVolumes&, const TVolumePtr&) override {}
    void LoadList(int) override {}
    void RedisplayKeepingScroll() override {}
    void AddVerseIndexes(const std::vector<std::uint32_t>&, const TVolumes&) override {}
    void AddEntry(const TBCVR&, const TVolumePtr&, bool) override {}
    int Tag() const override { return 0; }
    void SetTag(int) override {}
    bool AskToSave() override {
        ++Asked;
        return Agree;
    }
    // Flattens the notice into one string, so that a test compares the action, the list's id and
    // the title in one go. The action is written as its enum's number.
    void ApplyListChange(TVerseListAction action, int listId, const QString& title) override {
        Changes << QStringLiteral("%1 %2 %3").arg(int(action)).arg(listId).arg(title);
    }
    int Asked = 0;
    bool Agree = false;
    QStringList Changes;
};

// The main window with real Bible views over two copies of the sample
// Bible ("kjv", the default, and "second"); the window and the views share
// the program's settings, as in the program. What a view does alone is
// tried in tests/bibleview.
class RealBibleViewTest : public SampleBiblesFixture {
protected:
    void SetUp() override {
        SampleBiblesFixture::SetUp();
        OpenSampleBibles();
        // A failed opening ends the set-up here, because the default can only be chosen among
        // Bibles that were opened.
        if (!Opened())
            return;
        MakeKjvDefault();
        ASSERT_EQ(VolumeManager()->DefaultVolume(), kjv);
    }
    void TearDown() override {
        // The window goes first, while the Bibles and settings its views were built over are still
        // there; the base class tears those down next.
        form.reset();
        SampleBiblesFixture::TearDown();
    }

    TTntCustomIniFile& Settings() { return *GetConfigIni(); }

    // The window is made and shown at the first call and kept for later ones. After form.reset()
    // the next call makes a new window over the same settings, which is how a test restarts the
    // program.
    TMainReaderForm& Form() {
        if (!form) {
            form = ShellFakes::NewForm(Settings());
            form->show();
        }
        return *form;
    }

    // The cast result is dereferenced unchecked, so the view must be non-null and come from the
    // MakeBibleView factory registered below.
    static TfmBibleView& View(IBibleView* view) { return *dynamic_cast<TfmBibleView*>(view); }
    static QString Text(IBibleView* view) { return SaveText(View(view).Reader().Document()); }

    // Being a member, the hook registers the factories when the fixture is constructed, before
    // SetUp runs, and puts the previous ones back when it is destroyed. It is declared before the
    // window so that it outlives it.
    TScopedHook<TViewFactories> views{RegisterViewFactories, ShellFakes::Factories(MakeBibleView)};
    std::unique_ptr<TMainReaderForm> form;
};

TEST_F(RealBibleViewTest, ANewViewWithoutStateShowsGenesisOneInTheDefaultBible) {
    IBibleView* view = Form().Views().NewBibleView(QString(), true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Frame(), &View(view)) << "the view is its own frame";
    EXPECT_EQ(View(view).ViewNumber(), 1);
    EXPECT_EQ(View(view).IniSection(), u"tlbx._bible_view_1"_s);
    EXPECT_EQ(View(view).ViewType(), TViewType::vtSingle);
    EXPECT_EQ(View(view).CurrentVolume(), kjv);
    EXPECT_EQ(View(view).VerseAbsolute(), 1);
    EXPECT_TRUE(Text(view).contains(u"In the beginning God created"_s));
    EXPECT_FALSE(view->Id().isEmpty());
    EXPECT_FALSE(View(view).SyncAction()->isEnabled()) << "nothing to synchronise with";
}

// Three views are made in turn. The second finds the template left by closing the first and takes
// its Bible, verse and scale but not its id; the third finds no template and copies the Bible and
// verse of the second.
TEST_F(RealBibleViewTest, ANewViewStartsFromTheClosedOneOrElseFromTheActiveOne) {
    // Readings go 1010, 1020, 1030 and so on, so no two are equal however fast the test runs.
    SetTickCountSource([tick = uint32_t(1000)]() mutable { return tick += 10; });
    IBibleView* first = Form().Views().NewBibleView(QString(), true);
    View(first).ShowVerseInVolume(John3v16, second);
    View(first).Reader().SetPixelsPerInch(120);
    // Copied before closing, because the view is gone once Close returns.
    const QString firstId = first->Id();
    Close(first);
    EXPECT_TRUE(Settings().SectionExists(u"tlbx.bibleview.template"_s));

    IBibleView* again = Form().Views().NewBibleView(QString(), true);
    EXPECT_EQ(View(again).CurrentVolume(), second);
    EXPECT_EQ(View(again).VerseAbsolute(), John3v16);
    EXPECT_TRUE(Text(again).contains(u"For God so loved the world"_s));
    EXPECT_EQ(View(again).Reader().PixelsPerInch(), 120);
    EXPECT_NE(again->Id(), firstId) << "a view made from a template is a view of its own";
    EXPECT_FALSE(Settings().SectionExists(u"tlbx.bibleview.template"_s)) << "a template is used once";

    // No template now: the active view's current passage.
    View(again).ShowVerseInVolume(John3v16 + 1, kjv);
    IBibleView* next = Form().Views().NewBibleView(QString(), true);
    EXPECT_EQ(View(next).CurrentVolume(), kjv);
    EXPECT_EQ(View(next).VerseAbsolute(), John3v16 + 1);
    EXPECT_NE(next->Id(), again->Id());
    EXPECT_TRUE(View(next).SyncAction()->isEnabled());
    EXPECT_TRUE(View(again).SyncAction()->isEnabled());
}

TEST_F(RealBibleViewTest, LinksAreStoredByIdAndFoundAgainAtStart) {
    IBibleView* a = Form().Views().NewBibleView(QString(), true);
    IBibleView* b = Form().Views().NewBibleView(QString(), true);
    IBibleView* c = Form().Views().NewBibleView(QString(), true);
    b->AddLinkedView(c);
    b->AddLinkedView(a);
    // A repeated link and a link to itself are added on purpose; neither may show in the list,
    // which keeps the order of adding: c, then a.
    b->AddLinkedView(a);
    b->AddLinkedView(b);
    EXPECT_EQ(b->LinkedViews(), (QList<IBibleView*>{c, a})) << "once each, never itself";
    View(b).SyncAction()->setChecked(true);
    // The ids are kept as strings since they are all that can be compared once the first window
    // and its views are destroyed.
    const QStringList ids{a->Id(), b->Id(), c->Id()};
    // Both the view's state and its panel's visible flag must be in the settings before the window
    // goes, as the second window learns about the first from nothing else.
    for (IBibleView* view : Form().Views().BibleViews()) {
        view->SaveState(Settings(), QString());
        Settings().WriteBool(u"tlbx."_s + TViewHost::PanelOf(view->Frame())->objectName(), u"Visible"_s, true);
    }
    EXPECT_EQ(Config::Read(Settings(), BibleViewSettings::kViewLinkedIds.For(u"tlbx._bible_view_2"_s)),
              ids[2] + u',' + ids[0]);
    // From here a, b and c dangle; the views of the second session are new objects, matched to the
    // old ones by id.
    form.reset();

    Form().Views().RestoreViews();
    // A copy of the list, so it keeps its length and positions while views close below. An entry
    // whose view was closed must not be used again; only views[1] stays open to the end.
    const QList<IBibleView*> views = Form().Views().BibleViews();
    ASSERT_EQ(views.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(views[i]->Id(), ids[i]) << "ids stay across sessions";
    // The second view links to the third as well as the first, so ids looked up while the views
    // load one after another would miss the later one.
    EXPECT_EQ(views[1]->LinkedViews(), (QList<IBibleView*>{views[2], views[0]}));
    EXPECT_TRUE(views[1]->LinkingOn());
    EXPECT_TRUE(views[0]->LinkedViews().isEmpty());

    // Closing a linked view takes it out of the links; the last link gone,
    // the sync action is off.
    Close(views[2]);
    EXPECT_EQ(views[1]->LinkedViews(), QList<IBibleView*>{views[0]});
    // One link is left, to views[0], so synchronising stays on; it goes off only after that view
    // closes too.
    EXPECT_TRUE(View(views[1]).SyncAction()->isChecked());
    Close(views[0]);
    EXPECT_FALSE(View(views[1]).SyncAction()->isChecked());
    EXPECT_FALSE(View(views[1]).SyncAction()->isEnabled()) << "one view left";
}

TEST_F(RealBibleViewTest, TheVerseListDecidesWhetherTheViewCloses) {
    IBibleView* view = Form().Views().NewBibleView(QString(), true);
    TRefusingList* list = nullptr;
    // The maker has to be in place before EnsureVerseList, which calls it. The view receives the
    // list through the returned pointer, and the test keeps a plain pointer just to watch it.
    View(view).CreateVerseList = [&list](TfmBibleView& frame) {
        auto made = std::make_unique<TRefusingList>(&frame);
        list = made.get();
        return made;
    };
    View(view).EnsureVerseList(true);
    ASSERT_NE(list, nullptr);

    Close(view);
    // The list can still be read because the refused close left the view, and the list within it,
    // alive.
    EXPECT_EQ(list->Asked, 1);
    ASSERT_EQ(Form().Views().BibleViews().size(), 1) << "the user cancelled";
    list->Agree = true;
    Close(view);
    EXPECT_TRUE(Form().Views().BibleViews().isEmpty());
}

TEST_F(RealBibleViewTest, AListChangedInOneViewReachesTheListsOfTheOthers) {
    IBibleView* first = Form().Views().NewBibleView(QString(), true);
    IBibleView* other = Form().Views().NewBibleView(QString(), true);
    // Filled in the order the views ask for their lists, so lists[0] belongs to first and lists[1]
    // to other. The size is checked before either is indexed.
    std::vector<TRefusingList*> lists;
    for (IBibleView* view : {first, other}) {
        View(view).CreateVerseList = [&lists](TfmBibleView& frame) {
            auto made = std::make_unique<TRefusingList>(&frame);
            made->Agree = true;
            lists.push_back(made.get());
            return made;
        };
        View(view).EnsureVerseList(true);
    }
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_TRUE(View(first).Events().OnListChanged) << "the main window listens to its views' lists";
    // The event is raised by hand in the name of the first view. The sender passed along is what
    // lets the window leave that view out when it passes the change on.
    View(first).Events().OnListChanged(first, TVerseListAction::vlsRenamed, 7, u"Psalms"_s);
    EXPECT_TRUE(lists[0]->Changes.isEmpty()) << "the list that made the change";
    // The 3 is the number of vlsRenamed and the 7 is the list's id, so renumbering the enum
    // changes this string.
    EXPECT_EQ(lists[1]->Changes, QStringList{u"3 7 Psalms"_s});
}

TEST_F(RealBibleViewTest, ActivationReachesTheView) {
    IBibleView* a = Form().Views().NewBibleView(QString(), true);
    IBibleView* b = Form().Views().NewBibleView(QString(), true);
    Form().Views().ActivateViewByName(Form().Views().BibleViews(), u"_bible_view_2"_s);
    EXPECT_TRUE(View(b).Active());
    EXPECT_FALSE(View(a).Active());
    // Only a may be looked at after this, as b is deleted.
    Close(b);
    EXPECT_TRUE(View(a).Active()) << "the next view takes over";
}

TEST_F(RealBibleViewTest, TheReferenceBoxAndTheBibleTreeMoveTheActiveView) {
    TMainReaderForm& form = Form();
    form.Build();
    // Both are dereferenced throughout the test, so it stops here if the window was built without
    // them.
    ASSERT_TRUE(form.Nav().txtVRef && form.BibleTree().fmBibleTree);
    IBibleView* idle = form.Views().NewBibleView(QString(), true);
    IBibleView* active = form.Views().NewBibleView(QString(), true);
    View(active).ShowVerseInVolume(1, second);
    form.Views().ActivateViewByName(form.Views().BibleViews(), u"_bible_view_2"_s);
    ASSERT_EQ(form.Views().ActiveBibleView(), active);
    // Noted before any navigation and compared after it, to show that a move does not spill over
    // to the other view.
    const int idleVerse = View(idle).VerseAbsolute();
    EXPECT_EQ(form.BibleTree().fmBibleTree->Volume(), second) << "the tree follows the active view's Bible";

    // The box shows the active view's verse: the user selects it and types over it.
    EXPECT_EQ(form.Nav().txtVRef->text(), GlobalUtils::VerseIndexRangeToDisplayText(1, 3));
    // With the old reference selected, the first key typed replaces it; otherwise the new text
    // would be mixed into the old.
    form.Nav().txtVRef->selectAll();
    QTest::keyClicks(form.Nav().txtVRef, u"Jn 3:16"_s);
    ASSERT_GT(form.Nav().txtVRef->ListBox().count(), 0) << "no candidates for the typed reference";
    QTest::keyClick(form.Nav().txtVRef, Qt::Key_Return);
    // The choice reaches the view through an event posted to the box. The test runs no event loop,
    // so the event is delivered here, before the verse is read.
    QCoreApplication::sendPostedEvents(form.Nav().txtVRef);
    EXPECT_EQ(View(active).VerseAbsolute(), John3v16);
    EXPECT_EQ(View(active).CurrentVolume(), second) << "the view keeps its Bible";
    EXPECT_TRUE(Text(active).contains(u"For God so loved the world"_s));
    EXPECT_EQ(View(idle).VerseAbsolute(), idleVerse) << "only the active view moves";

    // A verse node chosen with Enter; its chapter's node: the chapter's first verse.
    TfmBibleTree& tree = *form.BibleTree().fmBibleTree;
    tree.SelectReference(MakeBCV(19, 23, 4));
    ASSERT_EQ(tree.SelectedBCV(), MakeBCV(19, 23, 4));
    QTest::keyClick(&tree.Tree(), Qt::Key_Return);
    EXPECT_EQ(View(active).VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(19, 23, 4));
    // The parent of the verse node is the chapter node, whose reference has verse 0: 19, 23, 4
    // becomes 19, 23, 0. Enter on it must lead to 19, 23, 1, since 0 names no verse.
    tree.Tree().setCurrentIndex(tree.Tree().currentIndex().parent());
    ASSERT_EQ(tree.SelectedBCV(), MakeBCV(19, 23, 0));
    QTest::keyClick(&tree.Tree(), Qt::Key_Return);
    EXPECT_EQ(View(active).VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(19, 23, 1));
    EXPECT_EQ(View(idle).VerseAbsolute(), idleVerse);

    // The active view showing another Bible takes the tree with it.
    View(active).ShowVerseInVolume(John3v16, kjv);
    EXPECT_EQ(tree.Volume(), kjv);
}

// A Bible file opened again (an "-install" of a listed file, or another
// instance handing it over) shows the passage in that Bible: in the verse
// targets when there are some, the active view staying as it is.
TEST_F(RealBibleViewTest, AListedBibleOpenedAgainGoesToTheVerseTargets) {
    TMainReaderForm& form = Form();
    form.Build();
    IBibleView* active = form.Views().NewBibleView(QString(), true);
    IBibleView* target = form.Views().NewBibleView(QString(), true);
    // The active view moves after the target was made, so the target can show this verse later
    // only if opening the file carries it over.
    View(active).ShowVerseInVolume(John3v16, kjv);
    form.Views().ActivateViewByName(form.Views().BibleViews(), u"_bible_view_1"_s);
    ASSERT_EQ(form.Views().ActiveBibleView(), active);
    View(target).VerseTargetAction()->setChecked(true);
    ASSERT_TRUE(target->IsVerseTarget());

    // The call names just the file; the passage comes from the active view and the Bible from the
    // file.
    form.OpenModuleFile(second->GetFileName());
    EXPECT_EQ(View(target).CurrentVolume(), second);
    EXPECT_EQ(View(target).VerseAbsolute(), John3v16);
    EXPECT_EQ(View(active).CurrentVolume(), kjv) << "a verse target took it";

    // Without verse targets the active view shows it.
    View(target).VerseTargetAction()->setChecked(false);
    form.OpenModuleFile(second->GetFileName());
    EXPECT_EQ(View(active).CurrentVolume(), second);
    EXPECT_EQ(View(active).VerseAbsolute(), John3v16);
}

// The default Bible the settings name is given to every view when the
// window is shown.
TEST_F(RealBibleViewTest, TheSettingsDefaultBibleReachesTheViewsAtShow) {
    // Form() would show the window at once. Here it is built first and shown later, so that the
    // setting can change in between.
    form = ShellFakes::NewForm(Settings());
    form->Build();
    IBibleView* view = form->Views().NewBibleView(QString(), true);
    // The starting point: the view already exists with the old default, so the new one can reach
    // it only by being passed on.
    ASSERT_EQ(View(view).DefaultVolume(), kjv);
    Config::Write(Settings(), StoreSettings::kDefaultVolume, u"second"_s);
    form->show();
    EXPECT_EQ(VolumeManager()->DefaultVolume(), second);
    EXPECT_EQ(View(view).DefaultVolume(), second);
}

} // namespace
