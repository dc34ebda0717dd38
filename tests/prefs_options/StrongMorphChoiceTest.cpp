// The Strong's and morphology dictionary of each Bible: the rows, what
// their editors offer, sorting and the values OK stores.

#include "prefs/options/StrongMorphChoice.h"

#include "foundation/base/ovExceptions.h"

#include <gtest/gtest.h>

namespace {

// An installed dictionary whose two flags decide which column may offer it: Strong's in column 1,
// morphology in column 2. The caption is made from the id, so "sg" is expected on screen as
// "Dictionary sg".
TOptionModule Dct(const char* id, bool strong, bool morph) {
    TOptionModule module;
    module.Id = QLatin1String(id);
    module.Caption = QStringLiteral("Dictionary ") + module.Id;
    module.Dictionary = module.DictionaryClass = true;
    module.Strong = strong;
    module.Morph = morph;
    return module;
}

// The own and effective dictionary ids stay unset, so a Bible built here uses the view default in
// both columns until a test fills them in.
TDictionaryChoiceVolume Bible(const char* name, const char* title) {
    TDictionaryChoiceVolume volume;
    volume.Name = QLatin1String(name);
    volume.ShortTitle = QLatin1String(title);
    volume.Description = QStringLiteral("About ") + volume.Name;
    return volume;
}

class StrongMorph : public ::testing::Test {
protected:
    // The order counts, since entries are chosen by index: after the default entries, column 1
    // offers sg and then sg2, while rm belongs to column 2 alone.
    std::vector<TOptionModule> Modules{Dct("sg", true, false), Dct("rm", false, true),
                                       Dct("sg2", true, false)};
    TStrongMorphChoice Choice;
};

TEST_F(StrongMorph, RowsShowTheChoicesInUse) {
    TDictionaryChoiceVolume plain = Bible("kjv", "KJV");
    TDictionaryChoiceVolume own = Bible("tr", "TR");
    // The Bible brings sg2 itself and uses it because it is the module's default. Such a cell
    // shows the caption in italics; the plain Bible's cell stays empty.
    own.OwnStrongs = own.EffectiveStrongs = QStringLiteral("sg2");
    own.StrongsIsModuleDefault = true;
    Choice.SetVolumes({plain, own}, Modules);
    EXPECT_EQ(Choice.Text(0, 0), QStringLiteral("KJV - About kjv"));
    EXPECT_EQ(Choice.Text(0, 1), QString());
    EXPECT_FALSE(Choice.Italic(0, 1));
    EXPECT_EQ(Choice.Text(1, 1), QStringLiteral("Dictionary sg2"));
    EXPECT_TRUE(Choice.Italic(1, 1));

    // What the editors offer and select.
    const auto plainEntries = Choice.Entries(0, 1);
    ASSERT_EQ(plainEntries.size(), 3u);
    EXPECT_EQ(plainEntries[0].Text, QStringLiteral("[Bible View default]"));
    EXPECT_EQ(plainEntries[1].Text, QStringLiteral("Dictionary sg"));
    EXPECT_EQ(Choice.SelectedEntry(0, 1), 0);
    const auto ownEntries = Choice.Entries(1, 1);
    ASSERT_EQ(ownEntries.size(), 4u);
    EXPECT_EQ(ownEntries[1].Text, QStringLiteral("[Module default]"));
    // The list is view default, module default, sg, sg2. The editor selects the dictionary in use,
    // entry 3, and not the "[Module default]" entry, although the stored value below is still the
    // module default marker.
    EXPECT_EQ(Choice.SelectedEntry(1, 1), 3);

    const auto stored = Choice.StoredValues();
    EXPECT_EQ(stored[0].Strongs, QStringLiteral("_view_default_"));
    EXPECT_EQ(stored[1].Strongs, QStringLiteral("_module_default_"));
    EXPECT_EQ(stored[1].Morph, QStringLiteral("_view_default_"));
}

TEST_F(StrongMorph, ChoicesStored) {
    TDictionaryChoiceVolume own = Bible("tr", "TR");
    // No module in the list has this id, so the cell has no caption to show. Being italic is then
    // the one sign that the module's own choice is in use.
    own.OwnMorph = QStringLiteral("missing");
    Choice.SetVolumes({Bible("kjv", "KJV"), own}, Modules);
    // The Bible has no dictionary of its own, so the entries are view default, sg, sg2 and index 2
    // is the last.
    Choice.Choose(0, 1, 2); // sg2
    Choice.Choose(1, 2, 1); // the module's own, not installed
    EXPECT_EQ(Choice.Text(1, 2), QString());
    EXPECT_TRUE(Choice.Italic(1, 2));
    const auto stored = Choice.StoredValues();
    EXPECT_EQ(stored[0].Volume, QStringLiteral("kjv"));
    EXPECT_EQ(stored[0].Strongs, QStringLiteral("sg2"));
    EXPECT_EQ(stored[1].Morph, QStringLiteral("_module_default_"));
}

// A stored id of a module not installed now shows an empty cell and is kept
// unless the user changes that cell.
TEST_F(StrongMorph, AnUneditedUnknownIdIsKept) {
    TDictionaryChoiceVolume volume = Bible("kjv", "KJV");
    volume.EffectiveStrongs = volume.EffectiveMorph = QStringLiteral("uninstalled");
    Choice.SetVolumes({volume}, Modules);
    EXPECT_EQ(Choice.Text(0, 1), QString());
    // Only the morphology cell is edited, so its unknown id gives way to the view default while
    // the Strong's id must come back unchanged.
    Choice.Choose(0, 2, 0);
    const auto stored = Choice.StoredValues();
    EXPECT_EQ(stored[0].Strongs, QStringLiteral("uninstalled"));
    EXPECT_EQ(stored[0].Morph, QStringLiteral("_view_default_"));
}

TEST_F(StrongMorph, WithoutDictionariesOnlyTheDefaults) {
    TDictionaryChoiceVolume own = Bible("tr", "TR");
    own.OwnStrongs = QStringLiteral("x");
    // Without modules only the default entries are left: one for kjv, two for the Strong's of tr,
    // which names its own, and one for its morphology, which does not.
    Choice.SetVolumes({Bible("kjv", "KJV"), own}, {});
    EXPECT_EQ(Choice.Entries(0, 1).size(), 1u);
    EXPECT_EQ(Choice.Entries(1, 1).size(), 2u);
    EXPECT_EQ(Choice.Entries(1, 2).size(), 1u);
}

// Column 0 sorts by file name and short title, so equal short titles keep
// their file-name order; a second click reverses.
TEST_F(StrongMorph, SortingByColumn) {
    Choice.SetVolumes({Bible("web", "Same"), Bible("asv", "Same"), Bible("Kjv", "A")}, Modules);
    Choice.SortBy(0);
    EXPECT_EQ(Choice.Volume(0).Name, QStringLiteral("Kjv")); // upper case first
    EXPECT_EQ(Choice.Volume(1).Name, QStringLiteral("asv"));
    EXPECT_EQ(Choice.Volume(2).Name, QStringLiteral("web"));
    Choice.SortBy(0);
    EXPECT_TRUE(Choice.Descending());
    EXPECT_EQ(Choice.Volume(0).Name, QStringLiteral("web"));
    // Rows are numbered in the current sort order, so after the reversal Kjv is row 2.
    Choice.Choose(2, 1, 1); // Kjv: sg
    // A new column starts ascending again. The two empty cells come before "Dictionary sg", which
    // leaves Kjv last.
    Choice.SortBy(1);
    EXPECT_FALSE(Choice.Descending());
    EXPECT_EQ(Choice.Volume(2).Name, QStringLiteral("Kjv"));
    // There are three rows. A row out of range throws, so it can't be mistaken for an empty cell.
    EXPECT_THROW(Choice.Text(5, 0), ERangeError);
}

} // namespace
