/*
 * Checks the preferences logic below the dialog, without a window. The rules for single values are
 * called directly; Load and Save run over an ini held in memory, a fake host and an autostart
 * entry in a temporary folder. Load fills a TPreferences from these three and Save writes it back,
 * telling the host about the parts that take effect outside the ini. The last test leaves these
 * and goes through the catalogue of declared keys.
 */
#include "prefs/preferences/PreferencesModel.h"

#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/text/TTntStringList.h"
#include "prefs/preferences/PreferencesSettings.h"
#include "studytools/spelling/SpellingSettings.h"
#include "tests/prefs_preferences/FakePreferencesHost.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PreferencesRules;

namespace {

// Entries 0 and 1 are the fixed choices "p:def" and "p:cur", so a Bible's entry is its index here
// plus 2: law is 2 and Whole is 3. The capital in Whole lets the tests see where letter case
// counts.
const QStringList Visible = {u"law"_s, u"Whole"_s};

TEST(PreferencesRules, StoredClipboardTextsSelectTheirEntry) {
    const struct {
        QString text;
        int entry;
    } cases[] = {
        {u"p:def"_s, 0},  {u"p:cur"_s, 1},   {u"P:CUR"_s, 1},
        {u"b:law"_s, 2},  {u"b:WHOLE"_s, 3}, // another letter case
        {u"b:gone"_s, 0},                    // hidden or uninstalled
        {u"b:"_s, 0},     {u"x"_s, 0},       {QString(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipboardEntry(c.text, Visible), c.entry) << c.text.toStdString();
    EXPECT_EQ(ClipboardText(0, Visible), u"p:def"_s);
    EXPECT_EQ(ClipboardText(1, Visible), u"p:cur"_s);
    // The name is written as the list spells it, so "b:WHOLE" read and stored again becomes
    // "b:Whole".
    EXPECT_EQ(ClipboardText(3, Visible), u"b:Whole"_s);
    // Valid entries run from 0 to 3. Outside them, as with the -1 of a combo box without a
    // selection, the text is empty.
    EXPECT_EQ(ClipboardText(-1, Visible), QString());
    EXPECT_EQ(ClipboardText(4, Visible), QString());
}

TEST(PreferencesRules, PlacementsAndSpinBoxesStayInTheirRange) {
    // A placement outside 0 to 5 moves to the nearer end.
    EXPECT_EQ(ClampPlacement(9), 5);
    EXPECT_EQ(ClampPlacement(-3), 0);
    EXPECT_EQ(ClampPlacement(2), 2);
    EXPECT_EQ(SpinValue(u"50"_s, 3, 200, 20), 50);
    // Unlike a placement, a number out of range falls back to the default: 2 is below 3 and gives
    // 20, not 3. Text that is no number gives 20 too.
    EXPECT_EQ(SpinValue(u"2"_s, 3, 200, 20), 20);
    EXPECT_EQ(SpinValue(u"ten"_s, 3, 200, 20), 20);
}

// An empty address is valid because giving one is optional. Otherwise an "@" with a dot somewhere
// after it is needed, and blanks and commas are refused.
TEST(PreferencesRules, ContactAddresses) {
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"", true},
        {"john.smith@example.org", true},
        {"a+b@mail.example.co.uk", true}, // several dots after the "@"
        {"a@localhost", false},           // no dot after the "@"
        {"a@b.c,d", false},               // a comma after the dot
        {"a b@c.org", false},
        {"a@b.c-d_e%f", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST(PreferencesRules, DictionaryRowsAndTheDisabledList) {
    // The known list holds pairs of file and name, the disabled list files alone, and each item is
    // closed by a "|". A dictionary is enabled unless its file is in the second list, so German
    // comes out disabled.
    const std::vector<TDictionaryRow> rows =
        DictionaryRows(u"/d/en.dic|English|/d/de.dic|German|"_s, u"/d/de.dic|"_s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (TDictionaryRow{u"English"_s, u"/d/en.dic"_s, true}));
    EXPECT_EQ(rows[1], (TDictionaryRow{u"German"_s, u"/d/de.dic"_s, false}));
    std::vector<TDictionaryRow> all = rows;
    for (TDictionaryRow& row : all)
        row.Enabled = false;
    // Only the files are written, in row order and each with its closing "|", which is the form
    // DictionaryRows reads back.
    EXPECT_EQ(DisabledDictionaries(all), u"/d/en.dic|/d/de.dic|"_s);
    for (TDictionaryRow& row : all)
        row.Enabled = true;
    EXPECT_EQ(DisabledDictionaries(all), QString());
    EXPECT_TRUE(DictionaryRows(QString(), QString()).empty());
}

TEST(AutostartEntry, AProgramPathWithBlanksIsQuotedAndFoundAgain) {
    QTemporaryDir folder;
    // Given a folder of its own, the entry leaves the real autostart folder of the user alone.
    const TAutostartEntry entry(folder.path());
    const QString path = u"/opt/Orvanto Bible/orvanto"_s;
    const QString value = TAutostartEntry::Value(path, true);
    // Without the quotes the blank in "Orvanto Bible" would end the program's path, and the rest
    // would be taken for arguments.
    EXPECT_EQ(value, u"\"/opt/Orvanto Bible/orvanto\" -minimized"_s);
    ASSERT_TRUE(entry.Write(value));
    EXPECT_EQ(QFileInfo(entry.FileName()).fileName(), u"InTheBeginningWasOrvanto.desktop"_s);
    EXPECT_EQ(entry.Read(), value);

    bool autoStart = false, minimized = false;
    // Both flags depend on the path in the entry being the path passed in, with the quotes taken
    // off.
    TAutostartEntry::Parse(entry.Read(), path, autoStart, minimized);
    EXPECT_TRUE(autoStart);
    EXPECT_TRUE(minimized);
    // Another copy's entry, in another folder.
    TAutostartEntry::Parse(TAutostartEntry::Value(u"/usr/bin/orvanto"_s, false), path, autoStart, minimized);
    // Both flags were true from the call before, so an entry for another path clears them actively
    // instead of leaving them alone.
    EXPECT_FALSE(autoStart);
    EXPECT_FALSE(minimized);
    // No entry: both as they were.
    autoStart = minimized = true;
    TAutostartEntry::Parse(QString(), path, autoStart, minimized);
    EXPECT_TRUE(autoStart && minimized);

    EXPECT_TRUE(entry.Remove());
    EXPECT_FALSE(QFile::exists(entry.FileName()));
    EXPECT_EQ(entry.Read(), QString());
}

class PreferencesModelTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // Replaces the whole contents of the ini, so what a test passes is all that is stored.
    void SetIni(const QString& text) {
        TTntStringList lines;
        lines.SetText(text);
        ini.SetStrings(lines);
    }
    // The raw lines, for checking how keys are spelled; lookups ignore letter case and could not
    // show it.
    QString IniText() {
        TTntStringList lines;
        ini.GetStrings(lines);
        return lines.Text();
    }
    QTemporaryDir folder;
    // Without a file name, the contents are what SetIni puts in and Save writes.
    TTntMemIniFile ini{QString()};
    FakePreferencesHost host;
    // Must stay below the folder, since members are initialized in the order of declaration and
    // this one uses its path.
    TAutostartEntry autostart{folder.path()};
};

TEST_F(PreferencesModelTest, LoadingReadsTheStoredValuesAndTheDefaults) {
    host.registered = {u"nt"_s};
    host.spelling = false;
    SetIni(u"[clipview]\ntext=b:whole\nplacement=9\nDisable=1\n"
           "[general]\nspell.dcts.known=/d/en.dic|English|\nspell.dcts.disabled=/d/en.dic|\n"
           "spell.custom.dct.path=/no/such/file.txt\nreverse.bible.selection.logic=1\n"_s);
    TPreferences values;
    PreferencesModel::Load(values, ini, host, Visible, autostart);
    // "b:whole" matches Whole at index 1 without regard to case, which makes entry 3.
    EXPECT_EQ(values.ClipboardBible, 3);
    // The stored 9 is limited to 5, the highest placement.
    EXPECT_EQ(values.Placement, 5);
    EXPECT_TRUE(values.Disable);
    // Neither this nor the size limit below is in the ini, so both are defaults.
    EXPECT_EQ(values.Seconds, 20);
    EXPECT_EQ(values.MaxSize, 100);
    EXPECT_EQ(values.GreekFont, u"Gentium"_s);
    EXPECT_TRUE(values.ReverseBibleSelectionLogic);
    EXPECT_FALSE(values.SpellingAvailable);
    ASSERT_EQ(values.Dictionaries.size(), 1u);
    EXPECT_FALSE(values.Dictionaries[0].Enabled);
    // A stored file that does not exist gives way to the default one.
    EXPECT_EQ(values.CustomDictionary, u"/tmp/user-data/customdct.txt"_s);
    EXPECT_EQ(values.FileTypes,
              (std::vector<TFileTypeRow>{{u"ovm"_s, false}, {u"ont"_s, false}, {u"nt"_s, true}}));
}

TEST_F(PreferencesModelTest, SavingWritesSevenKeysWithCapitalsOverTheOldLines) {
    SetIni(u"[clipview]\nplacement=2\nautoclose=1\ntrayicon=1\nhotkey=0\n"_s);
    TPreferences values;
    // Load comes first so that the old lines' values pass through the preferences and are written
    // back under the new spelling.
    PreferencesModel::Load(values, ini, host, Visible, autostart);
    PreferencesModel::Save(values, ini, host, Visible, autostart);
    const QString text = IniText();
    for (const char* line : {"Placement=2", "AutoClose=1", "Seconds=20", "CancelOnMouse=1", "CloseOnMouse=1",
                             "Disable=0", "TrayIcon=1", "hotkey=0", "text=p:def", "maxsize=100"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    // contains() minds letter case, so this shows that the old lower-case line was replaced and
    // not left beside "Placement=2".
    EXPECT_FALSE(text.contains(u"placement="_s));
    EXPECT_FALSE(text.contains(u"trayicon="_s));
    // The readers keep the lower-case names.
    EXPECT_EQ(Config::Read(ini, ClipboardSettings::kPlacement), 2);
    EXPECT_TRUE(Config::Read(ini, ShellRulesSettings::kClipTrayIcon));
}

TEST_F(PreferencesModelTest, SavingRunsItsStepsInOrder) {
    TPreferences values;
    PreferencesModel::Load(values, ini, host, Visible, autostart);
    values.AutoSendBugReport = true;
    values.ContactEmail = u"me@example.org"_s;
    // The Bible grid and the extra Bibles are not part of TPreferences, so Save calls back for
    // them at fixed points. Writing to the host's list shows their place among its calls; "apply"
    // comes last, when everything has been stored.
    TSaveSteps steps;
    steps.WriteBibleTexts = [this] { host.calls << u"bible texts"_s; };
    steps.WriteExtraBibles = [this] { host.calls << u"extra bibles"_s; };
    PreferencesModel::Save(values, ini, host, Visible, autostart, steps);
    EXPECT_EQ(host.calls, (QStringList{u"reporter 1 me@example.org"_s, u"bible texts"_s, u"dictionaries"_s,
                                       u"extra bibles"_s, u"apply"_s}));
}

TEST_F(PreferencesModelTest, TheAutostartEntryFollowsTheBoxes) {
    TPreferences values;
    values.AutoStart = true;
    values.AutoStartMinimized = false;
    PreferencesModel::Save(values, ini, host, Visible, autostart);
    EXPECT_EQ(autostart.Read(), u"\"/opt/Orvanto Bible/orvanto\""_s);
    TPreferences loaded;
    // Set beforehand to show that Load clears it: an entry for this program without "-minimized"
    // decides both flags.
    loaded.AutoStartMinimized = true;
    PreferencesModel::Load(loaded, ini, host, Visible, autostart);
    EXPECT_TRUE(loaded.AutoStart);
    EXPECT_FALSE(loaded.AutoStartMinimized);
    // Switching autostart off deletes the entry's file instead of writing an empty one.
    values.AutoStart = false;
    PreferencesModel::Save(values, ini, host, Visible, autostart);
    EXPECT_FALSE(QFile::exists(autostart.FileName()));
}

TEST_F(PreferencesModelTest, TheCustomDictionaryKeyIsWrittenOnlyWhenItChanged) {
    const QString defaultPath = u"/tmp/user-data/customdct.txt"_s;
    TPreferences values;
    // This is already the file in use when no key is stored, so saving it neither tells the host
    // nor writes a key.
    values.CustomDictionary = defaultPath;
    PreferencesModel::Save(values, ini, host, Visible, autostart);
    EXPECT_FALSE(host.calls.join(u';').contains(u"custom"_s));
    EXPECT_FALSE(Config::Exists(ini, SpellingSettings::kCustomDictionaryPath));

    host.calls.clear();
    values.CustomDictionary = u"/home/me/words.txt"_s;
    PreferencesModel::Save(values, ini, host, Visible, autostart);
    EXPECT_TRUE(host.calls.contains(u"custom /home/me/words.txt"_s));
    EXPECT_EQ(Config::Read(ini, SpellingSettings::kCustomDictionaryPath), u"/home/me/words.txt"_s);

    // Back to the default file: the key goes.
    host.calls.clear();
    // The default is stored as the absence of the key, and never as a path. The host must still be
    // told, since the file in use changes.
    values.CustomDictionary = defaultPath;
    PreferencesModel::Save(values, ini, host, Visible, autostart);
    EXPECT_TRUE(host.calls.contains(u"custom "_s + defaultPath));
    EXPECT_FALSE(Config::Exists(ini, SpellingSettings::kCustomDictionaryPath));
}

} // namespace

namespace {

// The dialog's keys beside those of every library below it: each declared
// once (the file matches keys without regard to case), none empty.
TEST(PreferencesSettings, EachKeyIsDeclaredOnce) {
    // Holds section and key in lower case with a "|" between, so the same key in two sections is
    // no duplicate, while "TrayIcon" and "trayicon" in one section are.
    QSet<QString> seen;
    for (const Config::TDeclaration& d : Config::Catalogue()) {
        EXPECT_FALSE(d.Key.isEmpty()) << d.Section.toStdString();
        const QString id = d.Section.toLower() + u'|' + d.Key.toLower();
        EXPECT_FALSE(seen.contains(id)) << "[" << d.Section.toStdString() << "] " << d.Key.toStdString();
        seen.insert(id);
    }
    // An empty catalogue would pass the loop above without a single check; these two keys show
    // that the dialog's declarations are really in it.
    EXPECT_TRUE(seen.contains(u"general|popup.extra.bibles._order_"_s));
    EXPECT_TRUE(seen.contains(u"clipview|trayicon"_s));
}

} // namespace
