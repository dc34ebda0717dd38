// The options dialog's pages without widgets, over sources of its own: what
// a showing loads, what OK writes, the lists matched to the stored keys,
// the dictionary sets and the enabling rules.

#include "foundation/ini/TTntMemIniFile.h"
#include "prefs/options/BibleOptionsModel.h"
#include "shell/api/MainMessages.h"
#include "tests/prefs_options/FakeOptionsSources.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace BibleOptionKeys;

namespace {

// Tests the logic behind the options dialog with no widget involved. A page is loaded from the ini
// when it is shown or made active, its values are then held in the model under control names, and
// saving writes the loaded pages back. Hiding drops the loaded pages, so the next load reads the
// ini again. Many tests clear the ini between loading and saving, so that what they find
// afterwards can only come from the save. The sources are read at loading, which lets a test
// change them between two loads.
const QString ModelView = QStringLiteral("tlbx._bible_view_2");

class OptionsModel : public ::testing::Test {
protected:
    OptionsModel() {
        FillSampleSources(Sources);
        Model.SetIniSection(ModelView);
        // Records the message and, for the organiser's message, runs OnOrganize before returning.
        // The model therefore finds the changed sources as soon as its send is done, as if the
        // user had worked in the organiser meanwhile.
        Model.SendToMainWindow = [this](int message) {
            Sent.push_back(message);
            if (message == WM_OV_ORGANIZEXREFS && OnOrganize)
                OnOrganize();
            return intptr_t(0);
        };
    }

    QString Stored(const char* key, const QString& section = ModelView) {
        return Ini.ReadString(section, QLatin1String(key), QStringLiteral("<none>"));
    }

    QTemporaryDir Dir;
    TTntMemIniFile Ini{Dir.filePath(QStringLiteral("config.ini"))};
    TFakeSources Sources;
    TBibleOptionsModel Model{Sources};
    std::vector<int> Sent;
    std::function<void()> OnOrganize;
};

// The first showing loads the page of the design (node 1's) and the first
// page; OK writes those two, nothing of the pages never visited, and
// refreshes the Bible views.
TEST_F(OptionsModel, OkWritesOnlyThePagesLoaded) {
    Model.Show(Ini);
    EXPECT_EQ(Model.ActivePage(), pgBible);
    EXPECT_TRUE(Model.IsLoaded(pgBible));
    EXPECT_TRUE(Model.IsLoaded(pgBibleParallel));
    EXPECT_FALSE(Model.IsLoaded(pgBibleMorph));
    Model.Apply(Ini);
    EXPECT_EQ(Sent, std::vector<int>{WM_OV_REFRESHBIBLEVIEWS});
    // Keys are written even where the value is just the default; the pages not loaded leave no key
    // at all.
    EXPECT_EQ(Stored("dbv.woj"), QStringLiteral("1"));
    EXPECT_EQ(Stored("dbv.par.vertical"), QStringLiteral("0"));
    EXPECT_EQ(Stored("dbv.morph"), QStringLiteral("<none>"));
    EXPECT_EQ(Stored("dbv.lookup.delay"), QStringLiteral("<none>"));

    // The next showing loads only the page it shows.
    Model.Hide();
    // Removes what the first showing wrote, so that a dbv.woj found later would have to come from
    // the second one.
    Ini.Clear();
    // Hide drops the loaded pages but keeps the active page, so the Show that follows loads the
    // morphology page and no other.
    Model.SetActivePage(Ini, pgBibleMorph);
    Model.Hide();
    Model.Show(Ini);
    Model.Apply(Ini);
    EXPECT_EQ(Stored("dbv.woj"), QStringLiteral("<none>"));
    EXPECT_EQ(Stored("dbv.morph"), QStringLiteral("0"));
    // No dictionary was stored, so the sample's only morphology dictionary is chosen. Its id goes
    // to the view's section and to "general" as well.
    EXPECT_EQ(Stored("dbv.morph.dct"), QStringLiteral("robinson"));
    EXPECT_EQ(Stored("dbv.morph.dct", QStringLiteral("general")), QStringLiteral("robinson"));
}

// OK without a change leaves the view as it was: every page shows what the
// view reads without its keys, and writes that. (The dictionaries write
// the default one's id, which the view's "[strong]" stands for.)
TEST_F(OptionsModel, OkWithoutAChangeKeepsWhatTheViewReads) {
    Model.Show(Ini);
    // Visiting a page loads it and it stays loaded, so by the end of the loop Apply writes them
    // all.
    for (int page = 0; page < PageCount; ++page)
        Model.SetActivePage(Ini, page);
    Model.Apply(Ini);
    for (const TOptionKey& key : Keys()) {
        // These rows are left out because their stored value may differ from the renderer's
        // marker, as with a dictionary's id in place of "[strong]".
        if (key.AlsoGeneral)
            continue;
        // A key with "%2" is a numbered family; number 1 is read for it. Other keys take an empty
        // name.
        const QString name = KeyOf(key).contains(QLatin1String("%2")) ? QStringLiteral("1") : QString();
        EXPECT_EQ(Read(Ini, ModelView, key, name), RendererDefault(key)) << KeyOf(key).toStdString();
    }
    // Shows that the keys were really written. The comparison above would also hold for missing
    // keys, since reading those gives defaults.
    EXPECT_EQ(Stored("dbv.strongs"), QStringLiteral("0"));
    EXPECT_EQ(Stored("dbv.paragraph.mode"), QStringLiteral("0"));
}

TEST_F(OptionsModel, ACallerWithoutSectionUsesTheGeneralOne) {
    // An empty section name makes the model both read from and write to "general": the 0 stored
    // there unchecks chkBWOJ, and dbv.added is written there.
    Model.SetIniSection(QString());
    Ini.WriteString(QStringLiteral("general"), QStringLiteral("dbv.woj"), QStringLiteral("0"));
    Model.Show(Ini);
    EXPECT_FALSE(Model.Value(QStringLiteral("chkBWOJ")).toBool());
    Model.SetValue(QStringLiteral("chkBAdded"), false);
    Model.Apply(Ini);
    EXPECT_EQ(Stored("dbv.added", QStringLiteral("general")), QStringLiteral("0"));
}

TEST_F(OptionsModel, PageMessageOpensTheAskedPage) {
    Model.Show(Ini);
    Model.Hide();
    Model.Show(Ini);
    // Page 0 in the message means no page was asked for: the active page stays and no other page
    // is loaded.
    Model.ShowPageMessage(Ini, 0);
    EXPECT_EQ(Model.ActivePage(), pgBible);
    EXPECT_FALSE(Model.IsLoaded(pgBibleCmts));
    Model.ShowPageMessage(Ini, pgBibleCmts);
    EXPECT_EQ(Model.ActivePage(), pgBibleCmts);
    EXPECT_TRUE(Model.IsLoaded(pgBibleCmts));
}

TEST_F(OptionsModel, ApplyThenCancelKeepsWhatApplyWrote) {
    Model.Show(Ini);
    Model.SetValue(QStringLiteral("chkBWOJ"), false);
    Model.Apply(Ini);
    Model.SetValue(QStringLiteral("chkBAdded"), false);
    // Hiding without Apply throws away the pending change to chkBAdded. The key keeps the 1 that
    // Apply wrote, along with the changed dbv.woj.
    Model.Hide(); // Cancel
    EXPECT_EQ(Stored("dbv.woj"), QStringLiteral("0"));
    EXPECT_EQ(Stored("dbv.added"), QStringLiteral("1"));
}

TEST_F(OptionsModel, CustomColoursSurviveCancel) {
    Model.Show(Ini);
    // The custom colours are written to "general" at once, not held with a page's values, so they
    // need no Apply and hiding does not undo them.
    TBibleOptionsModel::SaveCustomColors(Ini, QStringLiteral("ColorA=FF0000"));
    Model.Hide();
    EXPECT_EQ(TBibleOptionsModel::CustomColors(Ini), QStringLiteral("ColorA=FF0000"));
    EXPECT_EQ(Stored("custom.colors", QStringLiteral("general")), QStringLiteral("ColorA=FF0000"));
}

// Each kind of control has its own way with a value it cannot show: -2 is kept as a number, a font
// size not in the list becomes "+3", a list index out of range becomes -1, and an option number
// without a button gives an invalid value.
TEST_F(OptionsModel, StoredValuesThatFitNoControl) {
    Ini.WriteString(ModelView, QStringLiteral("dbv.verse.in.view"), QStringLiteral("-2"));
    // The sizes in the list carry their sign, so "7" matches nothing and falls back to "+3", while
    // "+7" below is found.
    Ini.WriteString(ModelView, QStringLiteral("dbv.strongs.font.size"), QStringLiteral("7"));
    Ini.WriteString(ModelView, QStringLiteral("dbv.morph.font.size"), QStringLiteral("+7"));
    Ini.WriteString(ModelView, QStringLiteral("dbv.footnotes.pos"), QStringLiteral("9"));
    Ini.WriteString(ModelView, QStringLiteral("dbv.chapter.headings.alt"), QStringLiteral("5"));
    for (int page :
         {pgBibleParallel, pgBibleHeadings, pgBibleStrongMorph, pgBibleMorph, pgBibleXRefsFootnotes})
        Model.SetActivePage(Ini, page);
    EXPECT_EQ(Model.Value(QStringLiteral("chkBVerseInView")).toInt(), -2);
    EXPECT_EQ(Model.Value(QStringLiteral("cmbBStrongsFontSize")).toString(), QStringLiteral("+3"));
    EXPECT_EQ(Model.Value(QStringLiteral("cmbBMorphFontSize")).toString(), QStringLiteral("+7"));
    EXPECT_EQ(Model.Value(QStringLiteral("cmbBFootnotes")).toInt(), -1);
    EXPECT_FALSE(Model.Value(QStringLiteral("optBHeadings")).isValid());
    Ini.Clear();
    // The -2 survives the trip through the model. The invalid heading option is not written, so
    // its key stays missing instead of getting a made-up number.
    Model.SavePages(Ini);
    EXPECT_EQ(Stored("dbv.verse.in.view"), QStringLiteral("-2"));
    EXPECT_EQ(Stored("dbv.chapter.headings.alt"), QStringLiteral("<none>"));
    EXPECT_EQ(TBibleOptionsModel::FontSizes().size(), 30);
    // Entry 12 is the fallback size used above; a change to the list must keep "+3" in it.
    EXPECT_EQ(TBibleOptionsModel::FontSizes().at(12), QStringLiteral("+3"));
}

TEST_F(OptionsModel, DictionariesMatchedToTheStoredIds) {
    // With two Strong's dictionaries there is a choice to make: with no id stored, the source's
    // default decides, not the first entry.
    Sources.ModuleList.push_back(Dictionary("strong2", true));
    Sources.DefaultStrong = QStringLiteral("strong2");
    Model.SetActivePage(Ini, pgBibleStrongMorph);
    EXPECT_EQ(Model.StrongsDct.Entries.size(), 2u);
    EXPECT_EQ(Model.StrongsDct.SelectedValue(), QStringLiteral("strong2"));
    // The page has to be dropped first; while it is loaded, the key stored on the next line would
    // not be read.
    Model.Hide();
    Ini.WriteString(ModelView, QStringLiteral("dbv.strongs.dct"), QStringLiteral("strong"));
    Model.SetActivePage(Ini, pgBibleStrongMorph);
    EXPECT_EQ(Model.StrongsDct.SelectedValue(), QStringLiteral("strong"));
    EXPECT_EQ(Model.StrongsDct.Entries[0].Text, QStringLiteral("Caption of strong"));
}

TEST_F(OptionsModel, AlternateHeadingsListAndItsSelection) {
    Sources.Headings = {{QStringLiteral("user-h"), QStringLiteral("My headings")}};
    Ini.WriteString(ModelView, QStringLiteral("dbv.chapter.headings.alt.id"), QStringLiteral("kjv"));
    Model.SetActivePage(Ini, pgBibleHeadings);
    // The user's set comes first, then kjv, the one Bible with headings of its own, its title in
    // brackets. The stored id "kjv" therefore selects entry 1.
    ASSERT_EQ(Model.HeadingsFrom.Entries.size(), 2u);
    EXPECT_EQ(Model.HeadingsFrom.Entries[1].Text, QStringLiteral("[KJV]"));
    EXPECT_EQ(Model.HeadingsFrom.Selected, 1);
    EXPECT_EQ(Model.ParasFrom.Selected, -1);
    Ini.Clear();
    // A selection of -1 has no id to write, so the paragraphs' key stays missing while the
    // headings' id is written.
    Model.SavePages(Ini);
    EXPECT_EQ(Stored("dbv.chapter.headings.alt.id"), QStringLiteral("kjv"));
    EXPECT_EQ(Stored("dbv.paras.alt.id"), QStringLiteral("<none>"));
    // The option that uses the alternate paragraphs selects the first entry.
    Sources.Paragraphs = {{QStringLiteral("user-p"), QStringLiteral("My paragraphs")}};
    Model.Hide();
    Model.SetActivePage(Ini, pgBibleHeadings);
    // Having an entry is not enough: loading selects nothing without a stored id. Only the rules,
    // run after optBParas is set to 1, select entry 0.
    EXPECT_EQ(Model.ParasFrom.Selected, -1);
    Model.SetValue(QStringLiteral("optBParas"), 1);
    Model.ApplyRules();
    EXPECT_EQ(Model.ParasFrom.Selected, 0);
}

TEST_F(OptionsModel, CrossReferenceOverlaysAndOrganize) {
    // Bibles' own sets and the user's sets are stored under two keys but shown in one list, the
    // user's first. The id "gone" matches no set, so it gets no item and is absent from what is
    // saved.
    Ini.WriteString(ModelView, QStringLiteral("dbv.xrefs.overlay.list"), QStringLiteral("kjv|gone"));
    Ini.WriteString(ModelView, QStringLiteral("dbv.xrefs.overlay.userlist"), QStringLiteral("user-xrefs"));
    Model.SetActivePage(Ini, pgBibleXRefsFootnotes);
    ASSERT_EQ(Model.XrefSets.Items.size(), 2u);
    EXPECT_TRUE(Model.XrefSets.Items[0].Checked);
    EXPECT_TRUE(Model.XrefSets.Items[1].Checked);
    // This change is not saved before the organiser runs, so reading the page again brings the
    // check back.
    Model.XrefSets.Items[0].Checked = false;
    // The organiser adds a set; the page is read again from the settings.
    OnOrganize = [this] { Sources.Xrefs.push_back({QStringLiteral("new-set"), QStringLiteral("New")}); };
    Model.Organize(Ini);
    EXPECT_EQ(Sent, std::vector<int>{WM_OV_ORGANIZEXREFS});
    ASSERT_EQ(Model.XrefSets.Items.size(), 3u);
    // The new set lands at index 1, after the user's other set and before kjv. Checks are matched
    // by id, so the shift does not disturb them.
    EXPECT_TRUE(Model.XrefSets.Items[0].Checked);
    EXPECT_EQ(Model.XrefSets.Items[1].Value, QStringLiteral("new-set"));
    Model.SavePages(Ini);
    EXPECT_EQ(Stored("dbv.xrefs.overlay.list"), QStringLiteral("kjv"));
    EXPECT_EQ(Stored("dbv.xrefs.overlay.userlist"), QStringLiteral("user-xrefs"));
}

TEST_F(OptionsModel, ADragReordersTheSavedCommentaryLinks) {
    Ini.WriteString(ModelView, QStringLiteral("dbv.cmt.links.list"), QStringLiteral("gill,mhc"));
    Model.SetActivePage(Ini, pgCmtLinks);
    ASSERT_EQ(Model.CmtLinks.Items.size(), 3u);
    // The stored text decides which items are checked, not their order: the list is mhc, jfb, gill
    // even though the key says "gill,mhc".
    EXPECT_EQ(Model.CmtLinks.Items[0].Value, QStringLiteral("mhc"));
    Model.CmtLinks.Move(2, 0); // gill before mhc
    Model.SavePages(Ini);
    EXPECT_EQ(Stored("dbv.cmt.links.list"), QStringLiteral("gill,mhc"));
    // The target is a position counted before the item is taken out, so 3 means past the last of
    // three items. Gill goes from 0 to index 2, giving mhc, jfb, gill.
    Model.CmtLinks.Move(0, 3); // below the last
    EXPECT_EQ(Model.CmtLinks.Items[2].Value, QStringLiteral("gill"));
    EXPECT_TRUE(Model.CmtLinks.Items[2].Checked);
    Model.SavePages(Ini);
    EXPECT_EQ(Stored("dbv.cmt.links.list"), QStringLiteral("mhc,gill"));
    // Loaded again, the list shows the module manager's order.
    Model.Hide();
    Model.SetActivePage(Ini, pgCmtLinks);
    EXPECT_EQ(Model.CmtLinks.Items[0].Value, QStringLiteral("mhc"));
}

TEST_F(OptionsModel, DictionarySets) {
    Ini.WriteString(ModelView, QStringLiteral("dbv.lookup.same"), QStringLiteral("0"));
    // A set is the Bible's id, a bar, then dictionary ids. Of these four, the second names an
    // unknown Bible and the third has no bar; both are passed over without ending the reading, so
    // the fourth still loads.
    Ini.WriteString(ModelView, QStringLiteral("dbv.lookup.mods.1"), QStringLiteral("_all_volumes_|isbe"));
    Ini.WriteString(ModelView, QStringLiteral("dbv.lookup.mods.2"), QStringLiteral("removed|isbe"));
    Ini.WriteString(ModelView, QStringLiteral("dbv.lookup.mods.3"), QStringLiteral("no bar at all"));
    Ini.WriteString(ModelView, QStringLiteral("dbv.lookup.mods.4"), QStringLiteral("web.ont|strong|gone"));
    Ini.WriteString(ModelView, QStringLiteral("dbv.lookup.modsidx"), QStringLiteral("2"));
    Model.Show(Ini);
    Model.SetActivePage(Ini, pgBibleDcts);
    ASSERT_EQ(Model.DictionarySets().size(), 2u);
    // From "web.ont" only the part before the dot is kept as the Bible. The unknown id "gone"
    // stays in the text, so a dictionary that is not installed now is not lost from the set.
    EXPECT_EQ(Model.DictionarySets()[1].Volume, QStringLiteral("web"));
    EXPECT_EQ(Model.DictionarySets()[1].Text, QStringLiteral("strong|gone"));
    ASSERT_EQ(Model.DictionaryChooser().Entries.size(), 3u);
    EXPECT_EQ(Model.DictionaryChooser().Entries[2].Text, QStringLiteral("web - WEB"));
    // The stored index counts chooser entries from 0: all modules, kjv, web. The 2 therefore
    // selects web, whose set checks strong.
    EXPECT_EQ(Model.DictionaryChooser().Selected, 2);
    // The dictionaries with the non-dictionaries (the default).
    ASSERT_EQ(Model.Dictionaries().Items.size(), 4u);
    EXPECT_TRUE(Model.Dictionaries().Items[1].Checked); // strong
    EXPECT_FALSE(Model.Dictionaries().Items[0].Checked);

    Model.ChooseDictionarySet(1); // kjv: no set yet
    EXPECT_FALSE(Model.Dictionaries().Items[1].Checked);
    // Checking a dictionary for a Bible that has no set creates one, added after the existing
    // sets.
    Model.SetDictionaryChecked(0, true);
    Ini.Clear();
    // Leftovers in the ini before saving; the text under number 1 must give way to the first set.
    Ini.WriteString(ModelView, QStringLiteral("dbv.lookup.mods.5"), QStringLiteral("stays past a gap"));
    Ini.WriteString(ModelView, QStringLiteral("dbv.lookup.mods.1"), QStringLiteral("x|y"));
    Model.SavePages(Ini);
    // The sets are numbered afresh without gaps: web moves from 4 to 2 and the new kjv set gets 3.
    // The index is 1 because kjv is the chosen entry.
    EXPECT_EQ(Stored("dbv.lookup.mods.1"), QStringLiteral("_all_volumes_|isbe"));
    EXPECT_EQ(Stored("dbv.lookup.mods.2"), QStringLiteral("web|strong|gone"));
    EXPECT_EQ(Stored("dbv.lookup.mods.3"), QStringLiteral("kjv|isbe"));
    EXPECT_EQ(Stored("dbv.lookup.modsidx"), QStringLiteral("1"));

    // One set for all: the chooser shows "All modules".
    Model.SetSameDictionaries(true);
    EXPECT_EQ(Model.DictionaryChooser().Selected, 0);
    EXPECT_TRUE(Model.Dictionaries().Items[0].Checked);
    EXPECT_FALSE(Model.Dictionaries().Items[1].Checked);

    // Without the non-dictionaries the map is not listed; checks stay.
    Model.SetValue(QStringLiteral("chkBDctsBooksAlso"), false);
    Model.FillDictionaryList();
    EXPECT_EQ(Model.Dictionaries().Items.size(), 3u);
    EXPECT_TRUE(Model.Dictionaries().Items[0].Checked);
}

TEST_F(OptionsModel, WordClickOrder) {
    // An incomplete order is filled up: 3 and 1 come first as stored, then the missing 2 and 4 in
    // ascending order.
    Ini.WriteString(ModelView, QStringLiteral("dbv.lookupoptions.order"), QStringLiteral("31"));
    Ini.WriteString(ModelView, QStringLiteral("dbv.lookupoptions.checked.2"), QStringLiteral("0"));
    Model.SetActivePage(Ini, pgLookupOptions);
    QStringList order;
    for (const auto& item : Model.LookupOrder.Items)
        order << item.Value;
    EXPECT_EQ(order, QStringList({QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("4")}));
    EXPECT_EQ(Model.LookupOrder.Items[0].Text, QStringLiteral("the associated Lemma, if exists"));
    // The number in dbv.lookupoptions.checked.2 is the item's value, not its place: value 2 is
    // third in the list, at index 2.
    EXPECT_FALSE(Model.LookupOrder.Items[2].Checked);
    // The check travels with the item. The order 3, 1, 2, 4 becomes 2, 3, 1, 4, and the 0 is still
    // written under checked.2.
    Model.LookupOrder.Move(2, 0); // "move up" twice: the morphology tag first, unchecked
    Model.SavePages(Ini);
    EXPECT_EQ(Stored("dbv.lookupoptions.order"), QStringLiteral("2314"));
    EXPECT_EQ(Stored("dbv.lookupoptions.checked.2"), QStringLiteral("0"));
    EXPECT_EQ(Stored("dbv.lookupoptions.checked.3"), QStringLiteral("1"));
}

TEST_F(OptionsModel, BackgroundPicture) {
    Model.SetActivePage(Ini, pgBible);
    EXPECT_EQ(Model.Value(QStringLiteral("mnuBackgroundStyle")).toInt(), 0);
    // A picture below the given directory is kept as a path relative to it, one elsewhere with its
    // full path. Choosing a picture while the style is 0 also sets the style to 2.
    Model.ChooseBackgroundImage(Dir.filePath(QStringLiteral("Backgrounds/paper.jpg")), Dir.path());
    EXPECT_EQ(Model.Value(QStringLiteral("lblBackgroundImagePath")).toString(),
              QStringLiteral("Backgrounds/paper.jpg"));
    EXPECT_EQ(Model.Value(QStringLiteral("mnuBackgroundStyle")).toInt(), 2);
    Model.ChooseBackgroundImage(QStringLiteral("/elsewhere/p.png"), Dir.path());
    EXPECT_EQ(Model.Value(QStringLiteral("lblBackgroundImagePath")).toString(),
              QStringLiteral("/elsewhere/p.png"));
    Model.SavePages(Ini);
    EXPECT_EQ(Stored("dbv.background.style"), QStringLiteral("2"));
    Model.RemoveBackgroundImage();
    Model.SavePages(Ini);
    EXPECT_EQ(Stored("dbv.background.image"), QString());
    EXPECT_EQ(Stored("dbv.background.style"), QStringLiteral("0"));
}

// The enabling rules: for values set, whether a control is enabled.
TEST_F(OptionsModel, EnablingRules) {
    // Values are set in a new model in the order given; controls not named keep their defaults.
    // Enabled is what is then expected of the one control named.
    struct Case {
        std::vector<std::pair<const char*, QVariant>> Values;
        const char* Control;
        bool Enabled;
    };
    // A control needs its whole chain of switches: cmbBCmtLighten is enabled with chkBCmts and
    // chkBCmtLighten both on, but not with chkBCmts off, whatever the inner box says. The first
    // row, with no values, checks a default.
    const Case cases[] = {
        {{}, "clrBWOJ", true},
        {{{"chkBWOJ", false}}, "clrBWOJ", false},
        {{{"chkBVerseInView", -2}}, "optBVerseTop", false},
        {{{"chkBHeadings", true}, {"optBHeadings", -1}}, "cmbBHeadingsFrom", false},
        {{{"chkBHeadings", true}, {"optBHeadings", 1}}, "cmbBHeadingsFrom", true},
        {{{"chkBHeadings", false}, {"optBHeadings", 1}}, "optBHeadingsAlways", false},
        {{{"chkBStrongs", true}, {"chkBStrongsInstead", true}, {"optBStrongsInsteadOrig", false}},
         "chkUseOrigFont",
         false},
        {{{"chkBStrongs", true}, {"chkBStrongsInstead", true}, {"optBStrongsInsteadOrig", true}},
         "chkUseOrigFont",
         true},
        {{{"chkBStrongs", false}, {"chkBStrongsInstead", true}}, "txtBStrongsInstead", false},
        {{{"chkBMorph", true}, {"chkBMorphInstead", false}}, "txtBMorphInstead", false},
        {{{"chkBXrefs", true}, {"cmbBXRefs", 1}}, "chkBXRefsMerge", false},
        {{{"chkBXrefs", true}, {"chkBXrefsOverlay", true}, {"optBXrefsOverlayAlways", false}},
         "chkBXrefsHideOriginal",
         false},
        {{{"chkBXrefs", false}}, "cmdBXrefsOrganize", false},
        {{{"chkBCmtLinks", true}, {"optBAllCmtLinks", true}}, "lstBCmtLinks", false},
        {{{"chkBCmts", true}, {"optBCmtsAfter", true}}, "chkBCmtMerge", false},
        {{{"chkBCmts", true}, {"chkBCmtLighten", true}}, "cmbBCmtLighten", true},
        {{{"chkBCmts", false}, {"chkBCmtLighten", true}}, "cmbBCmtLighten", false},
        {{{"chkBDcts", true}, {"optBDctsSame", true}}, "cmbBDcts", false},
        {{{"chkBDcts", true}, {"optBDctsSame", false}}, "cmbBDcts", true},
    };
    for (const Case& c : cases) {
        // A new model for each case keeps one row's values from leaking into the next. No page is
        // loaded, so the ini plays no part.
        TBibleOptionsModel model(Sources);
        for (const auto& [control, value] : c.Values)
            model.SetValue(QLatin1String(control), value);
        const QHash<QString, bool> enabled = model.EnabledControls();
        // A name missing from the hash would read as false and let a row that expects false pass,
        // so its presence is checked first.
        ASSERT_TRUE(enabled.contains(QLatin1String(c.Control))) << c.Control;
        EXPECT_EQ(enabled.value(QLatin1String(c.Control)), c.Enabled) << c.Control;
    }
}

} // namespace
