/*
 * Runs the adapter between the main window and a real Bible view, with two sample Bibles and one
 * shared settings store. The tests create views through the main window, or put an adapter on a
 * bare frame, then compare what the frame shows with what the settings hold. State goes from a
 * section into the frame by LoadState and back by SaveState; links between views travel as ids and
 * become pointers again after a restart. The later tests follow calls the other way, from closing,
 * list changes, activation, the reference box and the Bible tree into the views.
 */
#include "bibleview/TBibleTree.h"
#include "bibleview/TVerseSelectEdit.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/BookNames.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/BibleViewAdapter.h"
#include "shell/ovTBXDkPanelsEx.h"
#include "shell/uMainReaderForm.h"
#include "tests/shell/ShellFakes.h"
#include "tests/store/VolumeTestSupport.h"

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

const int John3v16 = GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 16);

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
    // Counts the questions as well as answering them, so a test can tell a close that was refused
    // from one that never asked.
    bool AskToSave() override {
        ++Asked;
        return Agree;
    }
    // Keeps each change as one line of action number, list id and title, such as "3 7 Psalms" for
    // vlsRenamed on list 7, so a whole record can be compared at once.
    void ApplyListChange(TVerseListAction action, int listId, const QString& title) override {
        Changes << QStringLiteral("%1 %2 %3").arg(int(action)).arg(listId).arg(title);
    }
    int Asked = 0;
    bool Agree = false;
    QStringList Changes;
};

// The main window with real Bible views over two copies of the sample
// Bible ("kjv", the default, and "second"); the window and the views share
// the program's settings, as in the program.
class BibleViewAdapterTest : public SampleBiblesFixture {
protected:
    void SetUp() override {
        SampleBiblesFixture::SetUp();
        OpenSampleBibles();
        // A fatal assertion in a helper leaves only that helper, so SetUp has to look at the
        // result itself and stop before it uses Bibles that did not open.
        if (!Opened())
            return;
        MakeKjvDefault();
        ASSERT_EQ(VolumeManager()->DefaultVolume(), kjv);
    }
    void TearDown() override {
        // The window was given the settings by reference and its views show the sample Bibles, so
        // it goes before the base fixture takes its own things down.
        form.reset();
        SampleBiblesFixture::TearDown();
    }

    TTntCustomIniFile& Settings() { return *GetConfigIni(); }

    // Makes the window at first use, so a test can write settings beforehand. After form.reset()
    // the next call builds a new window over the same settings, which is how a restart of the
    // program is played.
    TMainReaderForm& Form() {
        if (!form) {
            form = ShellFakes::NewForm(Settings());
            form->show();
        }
        return *form;
    }

    // The cast is unchecked. It holds because the factories registered below make the window's
    // Bible views with MakeBibleView, so it must not be used on a view from another factory.
    static TBibleViewAdapter& Adapter(IBibleView* view) { return *static_cast<TBibleViewAdapter*>(view); }
    static TfmBibleView& View(IBibleView* view) { return Adapter(view).View(); }
    static QString Text(IBibleView* view) { return SaveText(View(view).Reader().Document()); }

    void Section(const QString& name, std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [key, value] : values)
            Settings().WriteString(name, QString::fromUtf8(key), QString::fromUtf8(value));
    }

    // Declared before form, so the factories are registered before a window can exist and stay
    // registered until after it is destroyed.
    TScopedHook<TViewFactories> views{RegisterViewFactories, ShellFakes::Factories(MakeBibleView)};
    std::unique_ptr<TMainReaderForm> form;
};

// Verse numbers here count through the whole Bible from 1, so 1 is Genesis 1:1. The first view
// gets number 1, and its settings section ends in the same number.
TEST_F(BibleViewAdapterTest, ANewViewWithoutStateShowsGenesisOneInTheDefaultBible) {
    IBibleView* view = Form().NewBibleView(QString(), true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TBibleViewAdapter::Of(&View(view)), view);
    EXPECT_EQ(Adapter(view).ViewNumber(), 1);
    EXPECT_EQ(View(view).IniSection(), u"tlbx._bible_view_1"_s);
    EXPECT_EQ(View(view).ViewType(), TViewType::vtSingle);
    EXPECT_EQ(View(view).CurrentVolume(), kjv);
    EXPECT_EQ(View(view).VerseAbsolute(), 1);
    EXPECT_TRUE(Text(view).contains(u"In the beginning God created"_s));
    EXPECT_FALSE(view->Id().isEmpty());
    EXPECT_FALSE(Adapter(view).SyncAction()->isEnabled()) << "nothing to synchronise with";
}

TEST_F(BibleViewAdapterTest, ANewViewStartsFromTheClosedOneOrElseFromTheActiveOne) {
    // Every reading of this clock is 10 more than the one before (1010, 1020 and so on), so no two
    // steps of the test see the same tick, however fast they run.
    SetTickCountSource([tick = uint32_t(1000)]() mutable { return tick += 10; });
    IBibleView* first = Form().NewBibleView(QString(), true);
    // Bible, verse and zoom are all moved off their defaults (kjv, 1 and 96), so finding them in
    // the next view proves that they were carried over.
    View(first).ShowVerseInVolume(John3v16, second);
    View(first).Reader().SetPixelsPerInch(120);
    const QString firstId = first->Id();
    // Closing the view is what writes the template section; the next new view reads it and removes
    // it.
    Close(first);
    EXPECT_TRUE(Settings().SectionExists(u"tlbx.bibleview.template"_s));

    IBibleView* again = Form().NewBibleView(QString(), true);
    EXPECT_EQ(View(again).CurrentVolume(), second);
    EXPECT_EQ(View(again).VerseAbsolute(), John3v16);
    EXPECT_TRUE(Text(again).contains(u"For God so loved the world"_s));
    EXPECT_EQ(View(again).Reader().PixelsPerInch(), 120);
    EXPECT_NE(again->Id(), firstId) << "a view made from a template is a view of its own";
    EXPECT_FALSE(Settings().SectionExists(u"tlbx.bibleview.template"_s)) << "a template is used once";

    // No template now: the active view's current passage.
    View(again).ShowVerseInVolume(John3v16 + 1, kjv);
    // Bible and verse both differ from the used template: kjv instead of second, and John 3:17
    // instead of 3:16. A template that lingered would therefore show up in the two checks below.
    IBibleView* next = Form().NewBibleView(QString(), true);
    EXPECT_EQ(View(next).CurrentVolume(), kjv);
    EXPECT_EQ(View(next).VerseAbsolute(), John3v16 + 1);
    EXPECT_NE(next->Id(), again->Id());
    EXPECT_TRUE(Adapter(next).SyncAction()->isEnabled());
    EXPECT_TRUE(Adapter(again).SyncAction()->isEnabled());
}

TEST_F(BibleViewAdapterTest, StateLoadsIntoTheViewAndSavesBackUnchanged) {
    const QString source = u"tlbx.source"_s;
    // The values are chosen to differ from what a fresh view has where the checks depend on it:
    // type 2 is the parallel view, 26137 is John 3:16, and the two parallel sets differ in both
    // order and size, so mixing them up would be noticed.
    Section(source, {{"dbv.view.type", "2"},
                     {"dbv.current.verse", "26137"},
                     {"dbv.par.vertical", "1"},
                     {"dbv.par.vols.vis.ver", "second,kjv"},
                     {"dbv.par.vols.vis.hor", "kjv"},
                     {"dbv.hl.vs.notes", "0"},
                     {"dbv.grab.mode", "1"},
                     {"dbv.ppi", "130"},
                     {"dbv.col.widths", "10|200"},
                     {"dbv.col.widths.parallel.hor", "10|100|100"},
                     {"dbv.col.widths.parallel.ver", "10|200"},
                     {"dbv.unique.view.id", "4242"},
                     {"dbv.linked.views.active", "1"},
                     {"dbv.tab.icons", "0"}});
    // The adapter works on a frame it is handed, so the frame is declared first and outlives it.
    // The tab bar is filled before LoadState, which has to pick Bibles from it by name.
    TfmBibleView frame;
    frame.BuildTabBar(VolumeManager()->Volumes(), kjv);
    TBibleViewAdapter adapter(frame);
    adapter.LoadState(Settings(), source);

    EXPECT_EQ(frame.IniSection(), source);
    EXPECT_EQ(frame.ViewType(), TViewType::vtParallel);
    EXPECT_EQ(frame.ShownParallelVolumes(), (TVolumes{second, kjv}));
    EXPECT_EQ(frame.VerseAbsolute(), 26137);
    EXPECT_TRUE(frame.ParVerticalAction()->isChecked());
    EXPECT_FALSE(frame.HighlightVersesWithNotes());
    EXPECT_TRUE(frame.GrabModeAction()->isChecked());
    EXPECT_EQ(frame.Reader().PixelsPerInch(), 130);
    EXPECT_EQ(frame.ColWidthsParallelVer, "10|200");
    EXPECT_EQ(adapter.Id(), u"4242"_s);
    EXPECT_TRUE(adapter.LinkingOn());

    const QString target = u"tlbx.target"_s;
    adapter.SaveState(Settings(), target);
    // The two reads have different defaults, "-" and "+", so a key missing from both sections
    // fails instead of comparing equal. The lists of Bibles are left out here and compared after
    // parsing, further down.
    for (const char* key : {"dbv.view.type", "dbv.current.verse", "dbv.par.vertical", "dbv.hl.vs.notes",
                            "dbv.grab.mode", "dbv.ppi", "dbv.col.widths", "dbv.col.widths.parallel.hor",
                            "dbv.col.widths.parallel.ver", "dbv.unique.view.id", "dbv.linked.views.active"})
        EXPECT_EQ(Settings().ReadString(target, QLatin1String(key), u"-"_s),
                  Settings().ReadString(source, QLatin1String(key), u"+"_s))
            << key;
    TVolumes saved;
    VolumeManager()->ParseVolumeList(Settings().ReadString(target, u"dbv.par.vols.vis.ver"_s, {}), u',', saved);
    EXPECT_EQ(saved, (TVolumes{second, kjv}));
    VolumeManager()->ParseVolumeList(Settings().ReadString(target, u"dbv.par.vols.vis.hor"_s, {}), u',', saved);
    EXPECT_EQ(saved, (TVolumes{kjv})) << "the side-by-side set was not shown, yet it is kept";
    EXPECT_EQ(Settings().ReadString(target, u"dbv.current.volume"_s, u"-"_s), QString()) << "none in parallel";

    // An empty section is the view's own.
    adapter.SaveState(Settings(), QString());
    EXPECT_EQ(Settings().ReadString(source, u"dbv.tab.icons"_s, {}), u"0"_s) << "keys it does not know stay";
}

// Each bad value is replaced on its own, and good ones beside it are kept: with the Bible "gone"
// the view turns to kjv but stays at verse 5, and with view type 9 it becomes a single view but
// still shows second.
TEST_F(BibleViewAdapterTest, MissingOrDamagedValuesFallBackToADefault) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> values;
        const char* volume;
        int verse;
        int ppi;
    };
    // The sample numbering ends at 31102, so 31103 is the first number past it. 96537 is 65536 +
    // 31001, which would pass as a real verse if it were narrowed before the range check.
    const Case cases[] = {
        {"no section", {}, "kjv", 1, 96},
        {"a verse of the text", {{"dbv.current.volume", "second"}, {"dbv.current.verse", "26137"}}, "second", 26137,
         96},
        {"verse 0", {{"dbv.current.verse", "0"}}, "kjv", 1, 96},
        {"a verse past the Bible", {{"dbv.current.verse", "31103"}}, "kjv", 1, 96},
        // Cut to 16 bits it would be verse 31001.
        {"a verse past 16 bits", {{"dbv.current.verse", "96537"}}, "kjv", 1, 96},
        {"a verse that is no number", {{"dbv.current.verse", "x"}}, "kjv", 1, 96},
        {"a Bible that is gone", {{"dbv.current.volume", "gone"}, {"dbv.current.verse", "5"}}, "kjv", 5, 96},
        {"an unknown view type", {{"dbv.view.type", "9"}, {"dbv.current.volume", "second"}}, "second", 1, 96},
        {"no zoom", {{"dbv.ppi", "0"}}, "kjv", 1, 96},
        {"an enormous zoom", {{"dbv.ppi", "100000"}}, "kjv", 1, 96},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A section for each case (tlbx.case1, tlbx.case2 and so on) keeps the values of one from
        // leaking into the next, which matters because the cases rely on absent keys.
        const QString section = u"tlbx.case"_s + QString::number(++n);
        for (const auto& [key, value] : c.values)
            Settings().WriteString(section, QLatin1String(key), QLatin1String(value));
        TfmBibleView frame;
        frame.BuildTabBar(VolumeManager()->Volumes(), kjv);
        TBibleViewAdapter adapter(frame);
        adapter.LoadState(Settings(), section);
        EXPECT_EQ(frame.ViewType(), TViewType::vtSingle);
        ASSERT_TRUE(frame.CurrentVolume());
        EXPECT_EQ(frame.CurrentVolume()->Name(), QLatin1String(c.volume));
        EXPECT_EQ(frame.VerseAbsolute(), c.verse);
        EXPECT_EQ(frame.Reader().PixelsPerInch(), c.ppi);
        EXPECT_FALSE(adapter.Id().isEmpty());
    }
}

TEST_F(BibleViewAdapterTest, LinksAreStoredByIdAndFoundAgainAtStart) {
    IBibleView* a = Form().NewBibleView(QString(), true);
    IBibleView* b = Form().NewBibleView(QString(), true);
    IBibleView* c = Form().NewBibleView(QString(), true);
    // The links go in as c, a, a, b: the second a is a repeat and b is the view itself, so c and a
    // remain, in the order they were added and not in the order of the views.
    b->AddLinkedView(c);
    b->AddLinkedView(a);
    b->AddLinkedView(a);
    b->AddLinkedView(b);
    EXPECT_EQ(b->LinkedViews(), (QList<IBibleView*>{c, a})) << "once each, never itself";
    Adapter(b).SyncAction()->setChecked(true);
    const QStringList ids{a->Id(), b->Id(), c->Id()};
    // An empty section name sends each state to the view's own section. The panel's Visible mark
    // is written by hand, since the views are to come back in a new window without the old one
    // being closed by a user.
    for (IBibleView* view : Form().BibleViews()) {
        view->SaveState(Settings(), QString());
        Settings().WriteBool(u"tlbx."_s + TMainReaderForm::PanelOf(view->Frame())->objectName(), u"Visible"_s, true);
    }
    // The stored text follows the order of linking, the id of c before that of a.
    EXPECT_EQ(Settings().ReadString(u"tlbx._bible_view_2"_s, u"dbv.linked.views.ids"_s, {}), ids[2] + u',' + ids[0]);
    // Destroying the window leaves the settings as the only link between the two sessions; the
    // pointers a, b and c must not be used from here on.
    form.reset();

    Form().RestoreViews();
    const QList<IBibleView*> views = Form().BibleViews();
    ASSERT_EQ(views.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(views[i]->Id(), ids[i]) << "ids stay across sessions";
    // The middle view is linked to one on either side. Restoring the views in list order or in
    // reverse, one of the ids belongs to a view that does not exist yet, so ids can be matched
    // only when all the views are there.
    EXPECT_EQ(views[1]->LinkedViews(), (QList<IBibleView*>{views[2], views[0]}));
    EXPECT_TRUE(views[1]->LinkingOn());
    EXPECT_TRUE(views[0]->LinkedViews().isEmpty());

    // Closing a linked view takes it out of the links; the last link gone,
    // the sync action is off.
    Close(views[2]);
    EXPECT_EQ(views[1]->LinkedViews(), QList<IBibleView*>{views[0]});
    EXPECT_TRUE(Adapter(views[1]).SyncAction()->isChecked());
    Close(views[0]);
    EXPECT_FALSE(Adapter(views[1]).SyncAction()->isChecked());
    EXPECT_FALSE(Adapter(views[1]).SyncAction()->isEnabled()) << "one view left";
}

TEST_F(BibleViewAdapterTest, TheVerseListDecidesWhetherTheViewCloses) {
    IBibleView* view = Form().NewBibleView(QString(), true);
    TRefusingList* list = nullptr;
    // The frame receives the list through the returned unique_ptr; the raw pointer is kept only to
    // look at it while the view lives. It is not touched after the second Close, when the list may
    // be gone with its view.
    View(view).CreateVerseList = [&list](TfmBibleView& frame) {
        auto made = std::make_unique<TRefusingList>(&frame);
        list = made.get();
        return made;
    };
    View(view).EnsureVerseList(true);
    ASSERT_NE(list, nullptr);

    // The refused close must leave the view in the window and usable, so that the same view can be
    // asked again and then go.
    Close(view);
    EXPECT_EQ(list->Asked, 1);
    ASSERT_EQ(Form().BibleViews().size(), 1) << "the user cancelled";
    list->Agree = true;
    Close(view);
    EXPECT_TRUE(Form().BibleViews().isEmpty());
}

TEST_F(BibleViewAdapterTest, AListChangedInOneViewReachesTheListsOfTheOthers) {
    IBibleView* first = Form().NewBibleView(QString(), true);
    IBibleView* other = Form().NewBibleView(QString(), true);
    std::vector<TRefusingList*> lists;
    for (IBibleView* view : {first, other}) {
        View(view).CreateVerseList = [&lists](TfmBibleView& frame) {
            auto made = std::make_unique<TRefusingList>(&frame);
            // These lists agree at once, so they do not hold up a view that is being closed.
            made->Agree = true;
            lists.push_back(made.get());
            return made;
        };
        // The list is made during this call, so the order of the loop fixes the order in the
        // vector: lists[0] belongs to first and lists[1] to other.
        View(view).EnsureVerseList(true);
    }
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_TRUE(View(first).OnListChanged) << "the main window listens to its views' lists";
    // Calls the handler as the first view's list would, naming that view as the sender. The window
    // uses the sender to leave out the list that already has the change, which would otherwise
    // apply it twice.
    View(first).OnListChanged(&View(first), TVerseListAction::vlsRenamed, 7, u"Psalms"_s);
    EXPECT_TRUE(lists[0]->Changes.isEmpty()) << "the list that made the change";
    EXPECT_EQ(lists[1]->Changes, QStringList{u"3 7 Psalms"_s});
}

TEST_F(BibleViewAdapterTest, ActivationReachesTheView) {
    IBibleView* a = Form().NewBibleView(QString(), true);
    IBibleView* b = Form().NewBibleView(QString(), true);
    Form().ActivateViewByName(Form().BibleViews(), u"_bible_view_2"_s);
    EXPECT_TRUE(View(b).Active());
    EXPECT_FALSE(View(a).Active());
    Close(b);
    EXPECT_TRUE(View(a).Active()) << "the next view takes over";
}

TEST_F(BibleViewAdapterTest, TheReferenceBoxAndTheBibleTreeMoveTheActiveView) {
    TMainReaderForm& form = Form();
    form.Build();
    ASSERT_TRUE(form.txtVRef && form.fmBibleTree);
    IBibleView* idle = form.NewBibleView(QString(), true);
    IBibleView* active = form.NewBibleView(QString(), true);
    // The active view shows second while kjv is the default, so the tree and the box must take
    // their Bible from the view and not from the default.
    View(active).ShowVerseInVolume(1, second);
    form.ActivateViewByName(form.BibleViews(), u"_bible_view_2"_s);
    ASSERT_EQ(form.ActiveBibleView(), active);
    const int idleVerse = View(idle).VerseAbsolute();
    EXPECT_EQ(form.fmBibleTree->Volume(), second) << "the tree follows the active view's Bible";

    // The box shows the active view's verse: the user selects it and types over it.
    EXPECT_EQ(form.txtVRef->text(), GlobalUtils::VerseIndexRangeToDisplayText(1, 3));
    // With everything selected, the first key typed replaces the reference shown; otherwise the
    // new text would be added to the old.
    form.txtVRef->selectAll();
    QTest::keyClicks(form.txtVRef, u"Jn 3:16"_s);
    ASSERT_GT(form.txtVRef->ListBox().count(), 0) << "no candidates for the typed reference";
    QTest::keyClick(form.txtVRef, Qt::Key_Return);
    // No event loop runs in the test, so events posted to the box are delivered by hand. A move
    // that waits for one would not have happened yet when the checks below run.
    QCoreApplication::sendPostedEvents(form.txtVRef);
    EXPECT_EQ(View(active).VerseAbsolute(), John3v16);
    EXPECT_EQ(View(active).CurrentVolume(), second) << "the view keeps its Bible";
    EXPECT_TRUE(Text(active).contains(u"For God so loved the world"_s));
    EXPECT_EQ(View(idle).VerseAbsolute(), idleVerse) << "only the active view moves";

    // A verse node chosen with Enter; its chapter's node: the chapter's first verse.
    TfmBibleTree& tree = *form.fmBibleTree;
    tree.SelectReference(MakeBCV(19, 23, 4));
    ASSERT_EQ(tree.SelectedBCV(), MakeBCV(19, 23, 4));
    QTest::keyClick(&tree.Tree(), Qt::Key_Return);
    EXPECT_EQ(View(active).VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(19, 23, 4));
    // The parent of a verse's node is its chapter, reported with verse 0. Verse 0 is no place in
    // the text, so Enter has to turn 19, 23, 0 into 19, 23, 1.
    tree.Tree().setCurrentIndex(tree.Tree().currentIndex().parent());
    ASSERT_EQ(tree.SelectedBCV(), MakeBCV(19, 23, 0));
    QTest::keyClick(&tree.Tree(), Qt::Key_Return);
    EXPECT_EQ(View(active).VerseAbsolute(), GlobalUtils::BookChapterVerseToVerseIndex(19, 23, 1));
    EXPECT_EQ(View(idle).VerseAbsolute(), idleVerse);

    // The active view showing another Bible takes the tree with it.
    View(active).ShowVerseInVolume(John3v16, kjv);
    EXPECT_EQ(tree.Volume(), kjv);
}

} // namespace
