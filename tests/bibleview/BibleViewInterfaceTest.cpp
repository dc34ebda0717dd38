// The Bible view as the main window knows it: IBibleView, its saved state,
// the rules of its entry points and its events.

#include "bibleview/IBibleView.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"
#include "tests/bibleview/BibleViewFixture.h"
#include "tests/support/TestVerses.h"

#include <QAction>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {


// The sample Bibles with "kjv" the default, the views sharing the
// program's settings.
class BibleViewInterfaceTest : public BibleViewFixture {
protected:
    // The base fixture has to be set up first, because the opening of the sample Bibles builds on
    // it. When they did not open, the default Bible is left as it was.
    void SetUp() override {
        BibleViewFixture::SetUp();
        OpenSampleBibles();
        if (!Opened())
            return;
        MakeKjvDefault();
        // A fatal failure inside SetUp keeps GoogleTest from running the test body, so the tests
        // below can take kjv as the default without checking it again.
        ASSERT_EQ(VolumeManager()->DefaultVolume(), kjv);
    }

    // This is the program-wide settings object and not a copy, so the tests write to section names
    // of their own to stay out of each other's way.
    TTntCustomIniFile& Settings() { return *GetConfigIni(); }
    // Writes the pairs one by one as text, the form in which a stored section is read back. Keys
    // that are not named keep the value they had.
    void Section(const QString& name, std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [key, value] : values)
            Settings().WriteString(name, QString::fromUtf8(key), QString::fromUtf8(value));
    }
};

// Where an empty section has a known fallback, the stored values differ from it: verse 26137
// against 1, zoom 130 against 96, the parallel type against the single one. A key that LoadState
// passed over would therefore show in the checks.
TEST_F(BibleViewInterfaceTest, StateLoadsIntoTheViewAndSavesBackUnchanged) {
    const QString source = u"tlbx.source"_s;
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
    TfmBibleView frame;
    frame.BuildTabBar(VolumeManager()->Volumes(), kjv);
    // Both names refer to one object. Loading and saving go through the interface, as the main
    // window does it, while the checks need members that the frame alone has.
    IBibleView& view = frame;
    view.LoadState(Settings(), source);

    EXPECT_EQ(frame.IniSection(), source);
    EXPECT_EQ(frame.ViewType(), TViewType::vtParallel);
    // With dbv.par.vertical at 1 the list ending in ".ver" is the one shown, in its stored order.
    // Had the flag been missed, the other list would give kjv alone.
    EXPECT_EQ(frame.ShownParallelVolumes(), (TVolumes{second, kjv}));
    EXPECT_EQ(frame.VerseAbsolute(), 26137);
    EXPECT_TRUE(frame.ParVerticalAction()->isChecked());
    EXPECT_FALSE(frame.HighlightVersesWithNotes());
    EXPECT_TRUE(frame.GrabModeAction()->isChecked());
    EXPECT_EQ(frame.Reader().PixelsPerInch(), 130);
    EXPECT_EQ(frame.ColWidthsParallelVer, "10|200");
    EXPECT_EQ(view.Id(), u"4242"_s);
    EXPECT_TRUE(view.LinkingOn());

    // Saving under a second name leaves the loaded section untouched, so the two can be compared
    // key by key.
    const QString target = u"tlbx.target"_s;
    view.SaveState(Settings(), target);
    // The two reads use different defaults on purpose. A key absent from both sections reads as
    // "-" on one side and "+" on the other and fails, where a shared default would let it pass.
    for (const char* key : {"dbv.view.type", "dbv.current.verse", "dbv.par.vertical", "dbv.hl.vs.notes",
                            "dbv.grab.mode", "dbv.ppi", "dbv.col.widths", "dbv.col.widths.parallel.hor",
                            "dbv.col.widths.parallel.ver", "dbv.unique.view.id", "dbv.linked.views.active"})
        EXPECT_EQ(Settings().ReadString(target, QLatin1String(key), u"-"_s),
                  Settings().ReadString(source, QLatin1String(key), u"+"_s))
            << key;
    // The saved lists are parsed back into volumes, so the comparison is about the Bibles and
    // their order and not about how the text is spelled. The vector is used twice, which works
    // because ParseVolumeList replaces its contents: the second check expects kjv alone.
    TVolumes saved;
    VolumeManager()->ParseVolumeList(Settings().ReadString(target, u"dbv.par.vols.vis.ver"_s, {}), u',', saved);
    EXPECT_EQ(saved, (TVolumes{second, kjv}));
    VolumeManager()->ParseVolumeList(Settings().ReadString(target, u"dbv.par.vols.vis.hor"_s, {}), u',', saved);
    EXPECT_EQ(saved, (TVolumes{kjv})) << "the side-by-side set was not shown, yet it is kept";
    // The default "-" tells a key that was written empty from one that was not written. The view
    // has to write the empty value, or a volume saved there earlier would survive.
    EXPECT_EQ(Settings().ReadString(target, u"dbv.current.volume"_s, u"-"_s), QString()) << "none in parallel";

    // An empty section is the view's own.
    view.SaveState(Settings(), QString());
    // The test put this key into the source section itself. If saving erased the section first,
    // the read would give the empty default here.
    EXPECT_EQ(Settings().ReadString(source, u"dbv.tab.icons"_s, {}), u"0"_s) << "keys it does not know stay";
}

// Each damaged value falls back by itself and leaves its neighbours alone: a Bible that is gone
// gives kjv but keeps verse 5, and an unknown view type gives the single view but keeps "second".
TEST_F(BibleViewInterfaceTest, MissingOrDamagedValuesFallBackToADefault) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> values;
        // The last three fields are what the view must show after loading: the Bible's name, the
        // verse index and the zoom.
        const char* volume;
        int verse;
        int ppi;
    };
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
        // A section per case, "tlbx.case1", "tlbx.case2" and so on, keeps the keys of one case
        // from filling the gaps of the next. The first case writes nothing, so its section does
        // not exist.
        const QString section = u"tlbx.case"_s + QString::number(++n);
        for (const auto& [key, value] : c.values)
            Settings().WriteString(section, QLatin1String(key), QLatin1String(value));
        TfmBibleView frame;
        frame.BuildTabBar(VolumeManager()->Volumes(), kjv);
        IBibleView& view = frame;
        view.LoadState(Settings(), section);
        EXPECT_EQ(frame.ViewType(), TViewType::vtSingle);
        // This has to be fatal, since the next line reads the name through the pointer.
        ASSERT_TRUE(frame.CurrentVolume());
        EXPECT_EQ(frame.CurrentVolume()->Name(), QLatin1String(c.volume));
        EXPECT_EQ(frame.VerseAbsolute(), c.verse);
        EXPECT_EQ(frame.Reader().PixelsPerInch(), c.ppi);
        // None of the cases stores an id, so the view has to come up with one itself.
        EXPECT_FALSE(view.Id().isEmpty());
    }
}

// The view is a child widget of the owner, so Qt deletes it together with the owner and the test
// must not delete it.
TEST_F(BibleViewInterfaceTest, TheFactoryMakesAViewOverTheManagersBiblesOwnedByTheOwner) {
    QWidget owner;
    IBibleView* view = MakeBibleView(&owner);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Frame()->parentWidget(), &owner);
    auto* frame = dynamic_cast<TfmBibleView*>(view);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Volumes(), VolumeManager()->Volumes());
    EXPECT_EQ(frame->DefaultVolume(), kjv);
    EXPECT_EQ(view->Volume(), kjv) << "the default Bible until it shows one";
}

// What the main window hands a view that has shown nothing yet: a passage
// without a Bible goes to the default one, an empty list of references is
// Genesis 1:1, and a verse outside the Bible or no Bible leaves the view as
// it is.
TEST_F(BibleViewInterfaceTest, EntryPointsOfAViewThatShowedNothing) {
    const TVsRefArray john = VerseIndexToVsRefArray(John3v16);
    struct Case {
        const char* what;
        std::function<void(IBibleView&)> call;
        TVolumePtr shown; // none: nothing shown in one Bible
        int verse;
        // The initializer lets the cases that stay in the single view leave this field out.
        TViewType type = TViewType::vtSingle;
    };
    const Case cases[] = {
        {"a reference", [&](IBibleView& v) { v.ShowReference(john); }, kjv, John3v16},
        {"no reference", [](IBibleView& v) { v.ShowReference({}); }, kjv, 1},
        {"a verse", [](IBibleView& v) { v.GoToVerse(John3v16); }, kjv, John3v16},
        {"verse 0", [](IBibleView& v) { v.GoToVerse(0); }, nullptr, 1},
        {"a verse past the Bible", [](IBibleView& v) { v.ShowVerseAbsolute(BibleVerseCount + 1); }, nullptr,
         1},
        {"a verse in a Bible", [&](IBibleView& v) { v.ShowVerseInVolume(John3v16, second); }, second,
         John3v16},
        {"a verse in no Bible", [](IBibleView& v) { v.ShowVerseInVolume(John3v16, nullptr); }, nullptr, 1},
        {"a chapter without references", [&](IBibleView& v) { v.ShowChapter({}, second); }, second, 1},
        {"a chapter in no Bible", [&](IBibleView& v) { v.ShowChapter(john, nullptr); }, nullptr, 1},
        {"parallel without references",
         [&](IBibleView& v) {
             v.ShowParallel({}, {kjv, second}, {});
         },
         nullptr, 1, TViewType::vtParallel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view for each case, because the expectations describe what an entry point does to
        // a view that has shown nothing before.
        const std::unique_ptr<TfmBibleView> frame = NewView(u"tlbx._bible_view_entry"_s);
        IBibleView& view = *frame;
        c.call(view);
        const bool parallel = c.type == TViewType::vtParallel;
        EXPECT_EQ(view.ViewType(), c.type);
        EXPECT_EQ(frame->CurrentVolume(), c.shown);
        EXPECT_EQ(view.VerseAbsolute(), c.verse);
        if (!parallel) {
            EXPECT_EQ(view.Volume(), c.shown ? c.shown : kjv) << "else the default Bible";
        }
        // Items in the document prove that something was laid out. The parallel case counts as
        // rendered although it has no single volume, and the calls that are ignored must leave the
        // document empty.
        EXPECT_EQ(frame->Reader().Document().ItemCount() > 0, c.shown != nullptr || parallel) << "rendered";
    }
}

// A view showing a passage and asked for an empty list of references shows
// Genesis 1:1, in the mode it is in.
TEST_F(BibleViewInterfaceTest, AnEmptyListOfReferencesShowsGenesisOne) {
    const std::unique_ptr<TfmBibleView> frame = NewView(u"tlbx._bible_view_empty"_s);
    IBibleView& view = *frame;
    // The start is neither verse 1 nor the default Bible, so the results below cannot be left over
    // from a fresh view.
    view.ShowVerseInVolume(John3v16, second);
    view.ShowReference({});
    EXPECT_EQ(view.VerseAbsolute(), 1);
    EXPECT_EQ(frame->CurrentVolume(), second);
    // Going back to John 3:16 first means that verse 1 below has to come from the second empty
    // request.
    view.ShowParallel(VerseIndexToVsRefArray(John3v16), {kjv, second}, {});
    view.ShowReference({});
    EXPECT_EQ(view.ViewType(), TViewType::vtParallel);
    EXPECT_EQ(view.VerseAbsolute(), 1);
}

TEST_F(BibleViewInterfaceTest, EventsReachTheirHandlersWithTheViewAsSenderUntilReplaced) {
    const std::unique_ptr<TfmBibleView> frame = NewView(u"tlbx._bible_view_events"_s);
    IBibleView& view = *frame;
    std::vector<std::pair<IBibleView*, int>> changes;
    TBibleViewEvents events;
    events.OnViewChanged = [&](IBibleView* sender, const TVsRef& ref, const TVolumePtr&, TViewType) {
        changes.emplace_back(sender, ref.VerseIndex);
    };
    // The table is set before the first passage is shown, because the change to be recorded
    // happens during that call.
    view.SetEvents(events);
    view.ShowVerseInVolume(John3v16, kjv);
    // Fatal, because back() on an empty vector is undefined. Looking at the last record alone
    // leaves open how often one move is reported.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), std::make_pair(&view, John3v16));

    // A table without the handler leaves the event unset.
    const size_t reported = changes.size();
    view.SetEvents(TBibleViewEvents());
    // Another verse than before, so there is a real change that the old handler would have
    // recorded.
    view.ShowVerseInVolume(John3v16 + 1, kjv);
    EXPECT_EQ(changes.size(), reported);
}

} // namespace
