/*
 * Tests how tab layouts are built, saved to and read from ini sections, renamed, listed and turned
 * into the tree of shown tabs. Two forms of layout run through the tests: explicit ones, which
 * store their items one by one, and virtual ones, which store only module kinds and an order flag
 * and get their items from the open modules. A fixture opens five modules for each test, and small
 * helpers flatten layouts, sections and name lists into strings, so that one comparison covers
 * order, parents, captions and visibility together. Most expected values therefore depend on that
 * module set and on the exact order of the items or keys.
 */
#include "bookview/layouts/TabsLayoutSettings.h"
#include "bookview/layouts/uTabsLayout.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/text/TTntStringList.h"
#include "tests/bookview_layouts/BookModulesFixture.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

namespace S = TabsLayoutSettings;

// The item's setting in the section.
template <typename T>
Config::TSetting<T> Item(const Config::TPattern<T>& pattern, const QString& section, int index) {
    // The index fills the item number in the key: with S::kItemId, index 7 addresses the key
    // btl.7.id of the section.
    return pattern.For(section, QString::number(index));
}

// Five kinds; "alpha" and "Alpha" share their first letter.
class TabsLayoutTest : public BookModulesFixture {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a wrong
    // set of modules.
    void SetUp() override {
        BookModulesFixture::SetUp();
        OpenModules({
            {QStringLiteral("dct"), TModuleKind::Dictionary, QStringLiteral("alpha")},
            {QStringLiteral("cmt"), TModuleKind::Commentary, QStringLiteral("Alpha")},
            {QStringLiteral("bk"), TModuleKind::Book, QStringLiteral("Beta")},
            {QStringLiteral("map"), TModuleKind::Media, QStringLiteral("Maps")},
            {.Name = u"plan"_qs, .Kind = TModuleKind::ReadingPlan, .Abbreviation = u"Plan"_qs,
             .Config = {{"id", "plan"}}},
        });
        // The expected lists below name exactly these modules; a sixth one would turn up in the
        // flat, grouped and virtual results.
        ASSERT_EQ(ModuleManager()->GetCount(), 5);
    }

    // Each item as "id<parent>caption", a module item with "=" and its id.
    static QStringList View(const TTabsLayout& layout) {
        // The id before "<" is the item's own and the one after "=" is the module's, so the two
        // may differ in case, as in "BK<>Beta=bk!". The closing "!" marks a hidden item.
        QStringList view;
        for (const TTabLayoutRec& item : layout.Items())
            view << item.Id + u'<' + item.ParentId + u'>' + item.Caption +
                        (item.Module ? u'=' + item.Module->Id() : QString()) + (item.Visible ? QString() : u"!"_qs);
        return view;
    }
    // The key lines of the section.
    static QStringList Lines(TTntCustomIniFile& ini, const QString& section) {
        TTntStringList lines;
        ini.ReadSectionValues(section, lines);
        // Skipping empty parts drops the piece after the last line break and makes a section
        // without lines an empty list.
        return lines.Text().split(u"\r\n"_qs, Qt::SkipEmptyParts);
    }
    // Keeps the order of the entries and marks hidden layouts with "!", the same sign that View
    // uses.
    static QStringList Names(const QList<TLayoutListEntry>& layouts) {
        QStringList names;
        for (const TLayoutListEntry& entry : layouts)
            names << entry.Name + (entry.Visible ? QString() : u"!"_qs);
        return names;
    }
    // The first abbreviation of the manager's order of the two.
    static QString FirstAlpha() {
        // Relies on one of the two alpha modules standing first in the manager, and gives "a" or
        // "A" with its case kept, since the alphabetical group takes its id and caption from it.
        return ModuleManager()->Modules().front()->Abbreviation().left(1);
    }

    // GoogleTest makes a new fixture object for each test, so sections written by one test never
    // reach another.
    TTntMemIniFile ini{QString()};
};

// Single bits that are joined with "|". The mask means opposite things by builder: BuildFlat,
// BuildAlphabetical and BuildByModuleType leave the given kinds out, while BuildVirtual takes them
// in.
constexpr TModuleKinds Dct = ModuleKindBit(TModuleKind::Dictionary);
constexpr TModuleKinds Cmt = ModuleKindBit(TModuleKind::Commentary);
constexpr TModuleKinds Bk = ModuleKindBit(TModuleKind::Book);
constexpr TModuleKinds Map = ModuleKindBit(TModuleKind::Media);
constexpr TModuleKinds Plan = ModuleKindBit(TModuleKind::ReadingPlan);

// The flat and alphabetical results follow the manager's order, which may put either alpha module
// first, so their expected lists are computed from that order. The by-type list is fixed, with cmt
// before dct. There the mask removes only group items: with Cmt | Bk | Plan the groups DCTS and
// MAPS remain, yet "cmt" still names CMTS as its parent.
TEST_F(TabsLayoutTest, BuildersLeaveTheExcludedKindsOut) {
    const QString a = FirstAlpha();
    // If dct comes first, the group is "a_group_alpha_" and holds dct, then cmt; otherwise it is
    // "A_group_alpha_" with the two swapped.
    const QString dctFirst = ModuleManager()->Modules().front()->Id() == u"dct" ? QStringLiteral("dct")
                                                                                 : QStringLiteral("cmt");
    const QString other = dctFirst == u"dct" ? QStringLiteral("cmt") : QStringLiteral("dct");
    const QString otherCaption = Module(other)->Abbreviation();
    const QString firstCaption = Module(dctFirst)->Abbreviation();
    struct Case {
        const char* name;
        std::function<void(TTabsLayout&)> build;
        // Written in the form View gives, so ids, parents, captions and order are all compared at
        // once.
        QStringList want;
    } const cases[] = {
        {"flat, nothing excluded", [](TTabsLayout& l) { l.BuildFlat(0); },
         {a == u"a" ? u"dct<>alpha=dct"_qs : u"cmt<>Alpha=cmt"_qs,
          a == u"a" ? u"cmt<>Alpha=cmt"_qs : u"dct<>alpha=dct"_qs, u"bk<>Beta=bk"_qs, u"map<>Maps=map"_qs,
          u"plan<>Plan=plan"_qs}},
        {"flat without dictionaries and plans", [](TTabsLayout& l) { l.BuildFlat(Dct | Plan); },
         {u"cmt<>Alpha=cmt"_qs, u"bk<>Beta=bk"_qs, u"map<>Maps=map"_qs}},
        {"alphabetical: one group for a and A, named by the first met",
         [](TTabsLayout& l) { l.BuildAlphabetical(Map); },
         {a + u"_group_alpha_<>"_qs + a, dctFirst + u'<' + a + u"_group_alpha_>"_qs + firstCaption + u'=' + dctFirst,
          other + u'<' + a + u"_group_alpha_>"_qs + otherCaption + u'=' + other, u"B_group_alpha_<>B"_qs,
          u"bk<B_group_alpha_>Beta=bk"_qs, u"P_group_alpha_<>P"_qs, u"plan<P_group_alpha_>Plan=plan"_qs}},
        {"by type: an excluded kind keeps its modules under a missing group",
         [](TTabsLayout& l) { l.BuildByModuleType(Cmt | Bk | Plan); },
         {u"DCTS<>Dictionaries"_qs, u"MAPS<>Maps"_qs, u"cmt<CMTS>Alpha=cmt"_qs, u"dct<DCTS>alpha=dct"_qs,
          u"bk<BKS>Beta=bk"_qs, u"map<MAPS>Maps=map"_qs, u"plan<PLANS>Plan=plan"_qs}},
    };
    for (const Case& c : cases) {
        TTabsLayout layout;
        // No expected list holds "old", so a builder that added to the layout instead of replacing
        // its contents would fail each case.
        layout.Add(TTabsLayout::NewItem(u"old"_qs, {}, true, u"old"_qs, nullptr));
        c.build(layout);
        EXPECT_EQ(View(layout), c.want) << c.name;
        // These builders make explicit layouts, whose items are then saved one by one and not as
        // kinds.
        EXPECT_FALSE(layout.IsVirtual()) << c.name;
    }
}

// With nothing excluded, all five groups exist. The test fixes their order at the top level and
// then looks up groups by id to check the module below.
TEST_F(TabsLayoutTest, ByTypeSortsTheModulesByTheirCaptions) {
    TTabsLayout layout;
    layout.BuildByModuleType(0);
    QStringList ids;
    // An empty parent id selects the top level, which here holds only the groups, because each
    // module lies under one.
    for (const TTabLayoutRec& item : layout.GetChildren(QString()))
        ids << item.Id;
    EXPECT_EQ(ids, (QStringList{u"DCTS"_qs, u"CMTS"_qs, u"BKS"_qs, u"MAPS"_qs, u"PLANS"_qs}));
    // Each group holds its kind's module, and only that.
    for (const auto& [group, module] : {std::pair{"DCTS", "dct"}, {"CMTS", "cmt"}, {"BKS", "bk"}, {"MAPS", "map"}}) {
        const TTabLayoutRecs children = layout.GetChildren(QLatin1String(group));
        // Has to be fatal, since the next line reads children[0], which an empty list does not
        // have.
        ASSERT_EQ(children.size(), 1u) << group;
        EXPECT_EQ(children[0].Module, Module(QLatin1String(module))) << group;
    }
}

// Here the mask names the kinds to include. Type order is not the order of the by-type groups: Cmt
// | Dct | Map lists cmt before dct, whereas the groups start with DCTS. A mask of 0 gives no
// items, but the layout still counts as virtual.
TEST_F(TabsLayoutTest, VirtualLayoutsListTheirKinds) {
    struct Case {
        TModuleKinds kinds;
        bool typeOrder;
        QStringList want;
    } const cases[] = {
        {Cmt | Dct | Map, true, {u"cmt"_qs, u"dct"_qs, u"map"_qs}},
        {Bk | Plan, false, {u"bk"_qs, u"plan"_qs}},
        {0, true, {}},
    };
    for (const Case& c : cases) {
        TTabsLayout layout;
        layout.BuildVirtual(c.kinds, c.typeOrder);
        QStringList ids;
        for (const TTabLayoutRec& item : layout.Items())
            ids << item.Id;
        // The cases have no names, so the mask as a number tells which one failed.
        EXPECT_EQ(ids, c.want) << int(c.kinds);
        EXPECT_TRUE(layout.IsVirtual());
    }
}

// Saving numbers the visible items anew: dct is the third item added but is written as btl.1,
// because the hidden one before it is left out. A gap in the numbers would matter, since reading
// stops at the first missing one.
TEST_F(TabsLayoutTest, SavedExplicitLayoutsKeepOnlyTheVisibleItems) {
    TTabsLayout layout;
    layout.Add(TTabsLayout::NewItem(u"G"_qs, {}, true, u"Group & more"_qs, nullptr));
    layout.Add(TTabsLayout::NewItem(u"hidden"_qs, u"G"_qs, false, u"Hidden"_qs, nullptr));
    // A module item is saved with its module id and without this caption, so reading it back gives
    // the module's abbreviation, "alpha".
    layout.Add(TTabsLayout::NewItem(u"dct"_qs, u"G"_qs, true, u"ignored"_qs, Module(u"dct"_qs)));
    // A key of another owner in the same section. Saving must replace the btl keys only and leave
    // this line in place.
    ini.WriteString(u"tlbx._book_view_1"_qs, u"bkv.fuzzy"_qs, u"0"_qs);
    // Left over from a longer layout. It must be gone after the save, although the new items reach
    // only number 1.
    Config::Write(ini, Item(S::kItemId, u"tlbx._book_view_1"_qs, 7), u"stale"_qs);
    layout.SaveToIni(ini, u"tlbx._book_view_1"_qs);
    EXPECT_EQ(Lines(ini, u"tlbx._book_view_1"_qs),
              (QStringList{u"bkv.fuzzy=0"_qs, u"btl.0.id=G"_qs, u"btl.0.pid="_qs, u"btl.0.caption=Group & more"_qs,
                           u"btl.0.visible=1"_qs, u"btl.1.id=dct"_qs, u"btl.1.pid=G"_qs, u"btl.1.visible=1"_qs,
                           u"btl.1.modid=dct"_qs}));

    TTabsLayout read;
    // The section does not begin with the prefix "BTL.", so the layout is read all the same but
    // gets an empty name.
    read.LoadFromIni(ini, u"tlbx._book_view_1"_qs, u"BTL."_qs);
    EXPECT_EQ(View(read), (QStringList{u"G<>Group & more"_qs, u"dct<G>alpha=dct"_qs}));
    EXPECT_EQ(read.Name(), QString());
}

// Traces five item numbers. Item 0 has neither a module nor a caption and is dropped; item 1 lives
// on through its caption, with no module; item 2 finds its module and stays hidden; number 3 is
// absent, which ends the reading before item 4.
TEST_F(TabsLayoutTest, ItemsOfMissingModulesNeedCaptionsOfTheirOwn) {
    Config::Write(ini, Item(S::kItemId, u"BTL.Mine"_qs, 0), u"gone"_qs);
    Config::Write(ini, Item(S::kItemModuleId, u"BTL.Mine"_qs, 0), u"gone"_qs);
    Config::Write(ini, Item(S::kItemId, u"BTL.Mine"_qs, 1), u"gone2"_qs);
    Config::Write(ini, Item(S::kItemModuleId, u"BTL.Mine"_qs, 1), u"gone2"_qs);
    Config::Write(ini, Item(S::kItemCaption, u"BTL.Mine"_qs, 1), u"Kept"_qs);
    Config::Write(ini, Item(S::kItemId, u"BTL.Mine"_qs, 2), u"BK"_qs);
    Config::Write(ini, Item(S::kItemModuleId, u"BTL.Mine"_qs, 2), u"BK"_qs); // ids compare without case
    // Reading keeps hidden items, shown by the "!" in the result; it is saving that leaves them
    // out.
    Config::Write(ini, Item(S::kItemVisible, u"BTL.Mine"_qs, 2), false);
    // Complete enough to show that the gap at 3, and not a lack of data, is what keeps it out.
    Config::Write(ini, Item(S::kItemId, u"BTL.Mine"_qs, 4), u"after a gap"_qs);
    TTabsLayout layout;
    layout.LoadFromIni(ini, u"BTL.Mine"_qs, u"BTL."_qs);
    EXPECT_EQ(View(layout), (QStringList{u"gone2<>Kept"_qs, u"BK<>Beta=bk!"_qs}));
    // The name is the section without its prefix: "BTL.Mine" gives "Mine".
    EXPECT_EQ(layout.Name(), u"Mine"_qs);
}

// The order key is the reverse of the flag: btl.order.alpha=0 sets TypeOrder, and a missing key
// leaves it false. A kind counts only when its key is 1, so btl.book=0 adds nothing, and a section
// that does not exist reads as an explicit layout without items.
TEST_F(TabsLayoutTest, VirtualLayoutsReadTheirKindKeys) {
    struct Case {
        const char* name;
        QStringList lines;
        bool isVirtual;
        TModuleKinds kinds;
        bool typeOrder;
    } const cases[] = {
        {"no kind keys", {u"btl.virtual=1"_qs}, true, 0, false},
        {"kinds, manager order", {u"btl.virtual=1"_qs, u"btl.dct=1"_qs, u"btl.plan=1"_qs, u"btl.book=0"_qs},
         true, Dct | Plan, false},
        {"type order", {u"btl.virtual=1"_qs, u"btl.cmt=1"_qs, u"btl.media=1"_qs, u"btl.order.alpha=0"_qs}, true,
         Cmt | Map, true},
        {"a missing section", {}, false, 0, false},
    };
    for (const Case& c : cases) {
        // Made anew for each case, because the cases share the section name and keys of an earlier
        // one would otherwise still be set.
        TTntMemIniFile settings{QString()};
        for (const QString& line : c.lines)
            settings.WriteString(u"BTL.Set"_qs, line.section(u'=', 0, 0), line.section(u'=', 1));
        TTabsLayout layout;
        layout.LoadFromIni(settings, u"BTL.Set"_qs, u"BTL."_qs);
        EXPECT_EQ(layout.IsVirtual(), c.isVirtual) << c.name;
        EXPECT_EQ(layout.Kinds(), c.kinds) << c.name;
        EXPECT_EQ(layout.TypeOrder(), c.typeOrder) << c.name;
        // Without kinds there must be no items, whether the layout is virtual or its section is
        // missing.
        if (c.kinds == 0) {
            EXPECT_TRUE(layout.Items().empty()) << c.name;
        }
    }
}

// Only the kinds that are set get a line, and the type order is written as btl.order.alpha=0. No
// items are stored, so the layout read back gets its items from the open modules and must come out
// the same.
TEST_F(TabsLayoutTest, VirtualLayoutsSaveTheirKindsAndOrder) {
    TTabsLayout layout;
    layout.BuildVirtual(Bk | Map, true);
    layout.SaveToIni(ini, u"BTL.Set"_qs);
    EXPECT_EQ(Lines(ini, u"BTL.Set"_qs),
              (QStringList{u"btl.virtual=1"_qs, u"btl.book=1"_qs, u"btl.media=1"_qs, u"btl.order.alpha=0"_qs}));
    TTabsLayout read;
    read.LoadFromIni(ini, u"BTL.Set"_qs, u"BTL."_qs);
    EXPECT_EQ(View(read), View(layout));
    EXPECT_TRUE(read.TypeOrder());

    // Removing a module changes a virtual layout not at all; dropping does.
    read.RemoveModule(Module(u"bk"_qs));
    EXPECT_EQ(View(read), View(layout));
    read.DropModule(Module(u"bk"_qs));
    EXPECT_EQ(View(read), QStringList{u"map<>Maps=map"_qs});
}

// Only names that start with "rc_" are translated. Without a text of its own such a name loses the
// prefix and shows spaces for underscores, while "My_set" comes back untouched, underscore
// included.
TEST_F(TabsLayoutTest, BuiltInNamesShowInTheLanguagesWords) {
    EXPECT_EQ(TTabsLayout::LocalizeLayoutName(u"rc_All_modules"_qs), u"All modules"_qs);
    EXPECT_EQ(TTabsLayout::LocalizeLayoutName(u"rc_custtabs_bks"_qs), u"Books"_qs); // the language has it
    EXPECT_EQ(TTabsLayout::LocalizeLayoutName(u"My_set"_qs), u"My_set"_qs);
}

// Prefix and name are matched without case, by the stored or the shown name, and the result has
// the spelling of the ini. Where nothing matches, as with BTL.Unknown, or the prefix is another
// one, as with SETS.Study, the name asked for is returned, so a result does not prove that the
// section exists.
TEST_F(TabsLayoutTest, SectionsAreFoundByTheirShownNames) {
    // Writing any one key is enough to make the section exist for the search.
    Config::Write(ini, S::kListOrder.For(u"BTL.rc_Maps_and_Graphics"_qs), 4);
    Config::Write(ini, S::kListOrder.For(u"btl.lower"_qs), 1);
    Config::Write(ini, S::kListOrder.For(u"SETS.Study"_qs), 1);
    struct Case {
        QString name, prefix, want;
    } const cases[] = {
        {u"BTL.Maps and Graphics"_qs, u"BTL."_qs, u"BTL.rc_Maps_and_Graphics"_qs},
        {u"btl.maps and graphics"_qs, u"btl."_qs, u"BTL.rc_Maps_and_Graphics"_qs},
        {u"BTL.rc_Maps_and_Graphics"_qs, u"BTL."_qs, u"BTL.rc_Maps_and_Graphics"_qs},
        {u"BTL.lower"_qs, u"BTL."_qs, u"btl.lower"_qs},
        {u"BTL.Unknown"_qs, u"BTL."_qs, u"BTL.Unknown"_qs},
        {u"SETS.Study"_qs, u"BTL."_qs, u"SETS.Study"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTabsLayout::FindLayoutSection(ini, c.name, c.prefix), c.want) << c.name.toStdString();
}

// Finding the section ignores case, but cutting off the prefix does not: "btl.Custom" is loaded
// for "BTL.Custom", yet it does not start with "BTL.", so the name stays empty.
TEST_F(TabsLayoutTest, APrefixDifferingInCaseIsFoundButGivesNoName) {
    Config::Write(ini, Item(S::kItemId, u"btl.Custom"_qs, 0), u"dct"_qs);
    Config::Write(ini, Item(S::kItemModuleId, u"btl.Custom"_qs, 0), u"dct"_qs);
    TTabsLayout layout;
    layout.LoadFromIni(ini, u"BTL.Custom"_qs, u"BTL."_qs);
    EXPECT_EQ(View(layout), QStringList{u"dct<>alpha=dct"_qs});
    EXPECT_EQ(layout.Name(), QString());
}

// Saving as "Books" takes over the section whose shown name is the same. Its place in the list
// (order=4) and its hidden state move along, while the layout's own keys come from the object
// being saved.
TEST_F(TabsLayoutTest, ABuiltInLayoutSavedUnderItsShownNameMovesThere) {
    Config::Write(ini, S::kListOrder.For(u"BTL.rc_Books"_qs), 4);
    Config::Write(ini, S::kListVisible.For(u"BTL.rc_Books"_qs), false);
    Config::Write(ini, S::kVirtual.For(u"BTL.rc_Books"_qs), true);
    Config::Write(ini, S::kKindBooks.For(u"BTL.rc_Books"_qs), true);
    TTabsLayout layout;
    // Differs from the stored kinds by Dct, so the btl.dct=1 expected below can only come from the
    // new layout.
    layout.BuildVirtual(Bk | Dct, false);
    layout.SaveToIni(ini, u"BTL.Books"_qs);
    EXPECT_FALSE(ini.SectionExists(u"BTL.rc_Books"_qs));
    EXPECT_EQ(Lines(ini, u"BTL.Books"_qs), (QStringList{u"order=4"_qs, u"visible=0"_qs, u"btl.virtual=1"_qs,
                                                        u"btl.dct=1"_qs, u"btl.book=1"_qs, u"btl.order.alpha=1"_qs}));
}

// Layouts sort by order as a number, then by shown name without case: Alpha and zeta share order 2
// and so stand in that sequence. As text, 120000 would come before 2. Sections with another prefix
// are not listed.
TEST_F(TabsLayoutTest, LayoutsAreListedInTheirOrder) {
    const auto set = [this](const QString& section, int order, bool visible) {
        Config::Write(ini, S::kListOrder.For(section), order);
        Config::Write(ini, S::kListVisible.For(section), visible);
    };
    set(u"BTL.zeta"_qs, 2, true);
    set(u"BTL.Alpha"_qs, 2, false);
    set(u"BTL.rc_All_modules"_qs, 1, true);
    set(u"BTL.All modules"_qs, 1, true); // the same order and shown name: once
    set(u"BTL.late"_qs, 120000, true);
    set(u"SETS.other"_qs, 0, true);
    EXPECT_EQ(Names(TTabsLayout::ListLayouts(ini, true, u"BTL."_qs)),
              (QStringList{u"All modules"_qs, u"Alpha!"_qs, u"zeta"_qs, u"late"_qs}));
    // The flag makes no difference while a plain "All modules" section exists, because that one is
    // listed even without the built-in layouts.
    EXPECT_EQ(Names(TTabsLayout::ListLayouts(ini, false, u"BTL."_qs)),
              (QStringList{u"All modules"_qs, u"Alpha!"_qs, u"zeta"_qs, u"late"_qs}));
    // Leaves only the rc_ section under that shown name. The list without built-in layouts then
    // loses the entry, and the order saved below goes to the rc_ section.
    ini.EraseSection(u"BTL.All modules"_qs);
    EXPECT_EQ(Names(TTabsLayout::ListLayouts(ini, false, u"BTL."_qs)),
              (QStringList{u"Alpha!"_qs, u"zeta"_qs, u"late"_qs}));

    // A new order writes "order" and "visible" where a section exists.
    TTabsLayout::SaveLayoutOrder({{u"zeta"_qs, false}, {u"All modules"_qs, false}, {u"missing"_qs, true}}, ini,
                                 u"BTL."_qs);
    // Orders are counted from 1 in the sequence given: zeta gets 1 and "All modules" gets 2, found
    // by its shown name. The entry "missing" has no section, and none is made for it.
    EXPECT_EQ(Config::Read(ini, S::kListOrder.For(u"BTL.zeta"_qs)), 1);
    EXPECT_FALSE(Config::Read(ini, S::kListVisible.For(u"BTL.zeta"_qs)));
    EXPECT_EQ(Config::Read(ini, S::kListOrder.For(u"BTL.rc_All_modules"_qs)), 2);
    EXPECT_FALSE(ini.SectionExists(u"BTL.missing"_qs));
}

// An explicit layout is named once for each item that holds the module, so "Twice" comes up two
// times for dct. A virtual layout is matched through its kinds and named once.
TEST_F(TabsLayoutTest, LayoutsContainingAModule) {
    TTabsLayout twice;
    twice.Add(TTabsLayout::NewItem(u"dct"_qs, {}, true, {}, Module(u"dct"_qs)));
    twice.Add(TTabsLayout::NewItem(u"G"_qs, {}, true, u"G"_qs, nullptr));
    // The same module again, this time inside group G, so items below the top level are counted
    // too.
    twice.Add(TTabsLayout::NewItem(u"dct"_qs, u"G"_qs, true, {}, Module(u"dct"_qs)));
    twice.SaveToIni(ini, u"BTL.Twice"_qs);
    TTabsLayout dictionaries;
    dictionaries.BuildVirtual(Dct, false);
    dictionaries.SaveToIni(ini, u"BTL.Words"_qs);
    TTabsLayout books;
    books.BuildVirtual(Bk, false);
    books.SaveToIni(ini, u"BTL.Books only"_qs);
    dictionaries.SaveToIni(ini, u"BTL.rc_Dictionaries"_qs); // built-in: not counted

    EXPECT_EQ(TTabsLayout::ListLayoutsContainingModule(ini, *Module(u"dct"_qs)),
              (QStringList{u"Twice"_qs, u"Twice"_qs, u"Words"_qs}));
    EXPECT_EQ(TTabsLayout::ListLayoutsContainingModule(ini, *Module(u"bk"_qs)), QStringList{u"Books only"_qs});
    EXPECT_EQ(TTabsLayout::ListLayoutsContainingModule(ini, *Module(u"map"_qs)), QStringList());
}

// A clone takes over items and changed captions but not the name, and later changes to it leave
// the source alone.
TEST_F(TabsLayoutTest, ItemsAndCaptions) {
    TTabsLayout layout;
    layout.BuildFlat(0);
    layout.SetName(u"Mine"_qs);
    layout.SetModuleCaption(Module(u"bk"_qs), u"Renamed"_qs);
    layout.Insert(0, TTabsLayout::NewItem(u"first"_qs, {}, true, u"First"_qs, nullptr));
    // A position beyond the end appends: the list has six items at this point, and 99 puts the new
    // one last.
    layout.Insert(99, TTabsLayout::NewItem(u"last"_qs, {}, true, u"Last"_qs, nullptr));
    const std::unique_ptr<TTabsLayout> copy = layout.Clone();
    EXPECT_EQ(View(*copy), View(layout));
    EXPECT_EQ(copy->Name(), QString());
    EXPECT_EQ(View(*copy).front(), u"first<>First"_qs);
    EXPECT_EQ(View(*copy).back(), u"last<>Last"_qs);
    EXPECT_TRUE(View(*copy).contains(u"bk<>Renamed=bk"_qs));
    // In an explicit layout RemoveModule does take the item out, so the copy has six items while
    // the source keeps its seven.
    copy->RemoveModule(Module(u"bk"_qs));
    EXPECT_EQ(copy->Items().size(), layout.Items().size() - 1);
}

// Item numbers follow the order of adding: A is 0, B is 1, the A under B is 2, the A under itself
// is 3, E is 6 and G is 8. The parent's number is -1 at the top level.
TEST_F(TabsLayoutTest, TheShownTreeLeavesOutWhatWouldNestForEver) {
    TTabsLayout layout;
    for (const auto& [id, parent, visible] :
         {std::tuple{"A", "", true}, {"B", "A", true}, {"A", "B", true}, {"A", "A", true}, {"lost", "X", true},
          {"hidden", "", false}, {"E", "", true}, {"F", "E", false}, {"G", "", true}})
        layout.Add(TTabsLayout::NewItem(QLatin1String(id), QLatin1String(parent), visible, QLatin1String(id), nullptr));
    QStringList shown;
    for (const TShownTabItem& item : layout.ShownItems())
        shown << QString::number(item.Item) + u'<' + QString::number(item.Parent) + (item.Group ? u"g"_qs : QString());
    // A and its B are groups (B's child would be A again: left out); E is a
    // group whose only child is hidden; an item of a missing group, and a
    // hidden one, show not at all.
    EXPECT_EQ(shown, (QStringList{u"0<-1g"_qs, u"1<0g"_qs, u"6<-1g"_qs, u"8<-1"_qs}));
}

// Children are tied to a group by id alone, so two groups "A" both claim the same items. The first
// one met takes them.
TEST_F(TabsLayoutTest, GroupsSharingAnIdShowTheirItemsOnce) {
    // Each level under two groups "A" would double the tabs; the items stay
    // under the first group, the second shows empty.
    TTabsLayout layout;
    for (const auto& [id, parent] :
         {std::pair{"A", ""}, {"B", "A"}, {"A", ""}, {"C", "B"}, {"B", "A"}, {"D", "C"}})
        layout.Add(TTabsLayout::NewItem(QLatin1String(id), QLatin1String(parent), true, QLatin1String(id), nullptr));
    QStringList shown;
    for (const TShownTabItem& item : layout.ShownItems())
        shown << QString::number(item.Item) + u'<' + QString::number(item.Parent) + (item.Group ? u"g"_qs : QString());
    // The first number is a place in Items(), the second a place in the shown list itself: D is
    // item 5, and its parent 2 is C, which is item 3 but the third entry shown. Entries run depth
    // first, so everything below the first A comes before the second A, item 2.
    EXPECT_EQ(shown, (QStringList{u"0<-1g"_qs, u"1<0g"_qs, u"3<1g"_qs, u"5<2"_qs, u"4<0g"_qs, u"2<-1g"_qs}));
}

} // namespace
