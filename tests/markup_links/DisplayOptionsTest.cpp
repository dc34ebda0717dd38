/*
 * Checks how a view's INI section, the shown volume and the available modules together decide the
 * display options of a Bible view. A test writes keys with Set, calls Load, which runs
 * RvBibleUtil::LoadDisplayOptions, and then looks at the two results, options and fields. Both are
 * members and are loaded into repeatedly, and the INI keeps its keys, so within a test earlier
 * steps stay in force until a key is written again. The three volumes made in SetUp differ in
 * content, which lets the rule tables tell by pointer whose headings, paragraphs or
 * cross-references were taken.
 */
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/LinksSettings.h"
#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Set writes to this section by default and Load reads from it; the two have to agree for a key to
// have any effect.
const QString View = QStringLiteral("tlbx.view1");

class DisplayOptionsTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        // Headings, a cross-reference, paragraph marks, Strong's and
        // morphology links in the first verse; a size step and dictionaries.
        WriteBible(QStringLiteral("tagged.nt"),
                   BibleText(NewTestamentLines, {{1, "<TS>Head<Ts>word _STRONG_G1 _MORPH_V<RX 1.5.1><CM>"}},
                             "font.size=1\nstrongs.dct=SD\nmorph.dct=MD\nxrefs.numbering.scheme=alpha.chapter\n"
                             "untranslated.strong.format=<%s>\nnotags=1\nr2l=1\n"));
        // Like tagged, this volume has headings, a paragraph mark and a cross-reference, but no
        // Strong's or morphology codes and no settings. plain, written next, has none of these.
        WriteBible(QStringLiteral("other.nt"), BibleText(NewTestamentLines, {{2, "<TS>Other<Ts>text<RX 1.1.1><CM>"}}));
        WriteBible(QStringLiteral("plain.nt"), BibleText(NewTestamentLines));
        // The volume files are written before the manager is created, and FindByName is asked only
        // after that.
        TFileManager::Initialize();
        CreateVolumeManager();
        tagged = VolumeManager()->FindByName(QStringLiteral("tagged"));
        other = VolumeManager()->FindByName(QStringLiteral("other"));
        plain = VolumeManager()->FindByName(QStringLiteral("plain"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a null
        // volume.
        ASSERT_TRUE(tagged && other && plain);
        // The heading, paragraph and overlay rules below rest on tagged having all three kinds of
        // table.
        ASSERT_TRUE(tagged->HasHeadings() && tagged->HasParagraphs() && tagged->HasXrefs());
    }

    TTntMemIniFileEx& Ini() { return *GetConfigIni(); }
    // Keys that belong to the program and not to a view need "general" passed as the section.
    void Set(const char* key, const QString& value, const QString& section = View) {
        Ini().WriteString(section, QLatin1String(key), value);
    }
    // Takes literals as UTF-8 and hands them to the overload above, so both write in the same way.
    void Set(const char* key, const char* value, const QString& section = View) {
        Set(key, QString::fromUtf8(value), section);
    }
    // With withSettings false a null INI is passed. The load then goes back to the INI and section
    // that an earlier load left in fields.
    void Load(const TVolumePtr& volume, bool withSettings = true) {
        RvBibleUtil::LoadDisplayOptions(options, fields, volume, View, withSettings ? &Ini() : nullptr);
    }

    // Tests add dictionaries, commentaries and users' sets here, and the next Load finds them.
    TFakeMarkupModules modules;
    TVolumePtr tagged, other, plain;
    TBibleFormatOptions options;
    TParsingHelperFields fields;
};

TEST_F(DisplayOptionsTest, DefaultsOfAnEmptySection) {
    // Two old colours are put in first, so that the empty list below shows a load with settings
    // clearing them.
    fields.ColorList = {1, 2};
    Load(plain);
    EXPECT_EQ(fields.OptionsIni, &Ini());
    EXPECT_EQ(fields.OptionsSection, View);
    EXPECT_TRUE(fields.ColorList.empty());
    EXPECT_EQ(fields.BackColor, DefaultWindowColor());
    EXPECT_EQ(fields.BaseFontName, PlatformDefaultFontName());
    EXPECT_EQ(fields.UntranslatedStrongFormat, "(%s)");
    EXPECT_EQ(fields.SameWordStrongFormat, "[%s]");
    EXPECT_TRUE(fields.ParallelHeader);
    EXPECT_FALSE(fields.ParallelVertical);
    EXPECT_TRUE(fields.InlineCmtsHeader);

    EXPECT_FALSE(options.ShowStrongs);
    EXPECT_FALSE(options.ShowMorph);
    EXPECT_EQ(options.StrongsInsteadText, QString());
    EXPECT_EQ(options.MorphInsteadText, QString());
    EXPECT_EQ(options.StrongsDictionary, QStringLiteral("[strong]"));
    EXPECT_EQ(options.MorphDictionary, QStringLiteral("[morph]"));
    // The size when the key is absent. An empty value is a different case and gives 26, as the
    // relative sizes below show.
    EXPECT_EQ(options.StrongsFontSize, 20);
    EXPECT_EQ(options.FontColor, StoredWindowTextColor);
    EXPECT_EQ(options.HoverColor, 0x00BA5F91);
    EXPECT_EQ(options.WordsOfChristColor, 0x000000DF);
    EXPECT_EQ(options.AddedColor, 0x00808080);
    EXPECT_TRUE(options.AddedToggle());
    EXPECT_TRUE(options.AddedItalic);
    EXPECT_FALSE(options.AddedBrackets);
    EXPECT_EQ(options.XrefsBackPattern, QStringLiteral("[%s]"));
    EXPECT_EQ(options.XrefsNumbering, TXrefsNumbering::Marks);
    EXPECT_FALSE(options.ShowHeadings) << "no headings of its own and no other table named";
    EXPECT_FALSE(options.ShowParagraphs) << "paragraph marks only in paragraph mode";
    EXPECT_EQ(options.CmtLinksPopup, 2);
    EXPECT_FALSE(options.ShowInlineCmts);
    EXPECT_EQ(options.InlineCmtsLighten, -1) << "not read while inline commentaries are off";
    EXPECT_EQ(options.AltRowColor, 0x00DAFCFA);
    EXPECT_EQ(options.FontName, PlatformDefaultFontName());
    // Without a Greek font in the settings the base font is used.
    EXPECT_EQ(options.GreekFontName, fields.BaseFontName);
}

// The program's search-mark and style-sheet values come with the options,
// so the renderers never read the settings themselves.
TEST_F(DisplayOptionsTest, ProgramValuesHandedDownToTheRenderers) {
    Load(plain);
    EXPECT_FALSE(options.SuppressSearchUnderline);
    EXPECT_FALSE(options.SuppressSearchHighlight);
    EXPECT_EQ(options.VerseNumbersFontSize, 8);
    EXPECT_EQ(options.BibleFirstIndent, 20);

    // Written after a first load, so the second one shows that the values are read afresh each
    // time and not kept from before.
    Config::Write(LinksSettings::kSuppressSearchUnderline, true);
    Config::Write(LinksSettings::kSuppressSearchHighlight, true);
    Config::Write(LinksSettings::kVerseNumbersFontSize, 11);
    Config::Write(LinksSettings::kBibleFirstIndent, 33);
    Load(plain);
    EXPECT_TRUE(options.SuppressSearchUnderline);
    EXPECT_TRUE(options.SuppressSearchHighlight);
    EXPECT_EQ(options.VerseNumbersFontSize, 11);
    EXPECT_EQ(options.BibleFirstIndent, 33);
    // Reads the raw text to pin where the typed setting is stored: under this key in "general",
    // with true written as "1".
    EXPECT_EQ(
        Ini().ReadString(QStringLiteral("general"), QStringLiteral("suppress.search.results.underline"), {}),
        QStringLiteral("1"))
        << "stored as before";
}

TEST_F(DisplayOptionsTest, VolumeFields) {
    Set("font.name", "Gentium");
    Load(tagged);
    EXPECT_EQ(fields.BaseFontName, QStringLiteral("Gentium")) << "the volume names no installed font";
    EXPECT_EQ(fields.FontSizeDelta, 1);
    EXPECT_EQ(fields.UntranslatedStrongFormat, "<%s>");
    // The volume's keys have other names than the fields they fill: notags=1 sets this one, and
    // r2l=1 sets RightToLeft.
    EXPECT_TRUE(fields.KeepUnknownTags);
    EXPECT_TRUE(fields.RightToLeft);
    EXPECT_EQ(fields.VolumeStrongsDictionary, QStringLiteral("SD"));
    EXPECT_EQ(fields.VolumeMorphDictionary, QStringLiteral("MD"));
    EXPECT_EQ(options.XrefsNumbering, TXrefsNumbering::AlphaChapter);
    // No size is set in the view, so this is the default 20 plus 2 for the volume's font step of
    // 1.
    EXPECT_EQ(options.StrongsFontSize, 22);
}

TEST_F(DisplayOptionsTest, RelativeFontSizes) {
    // Readable values follow 20 + 2 x (value + the volume's font step). tagged has a step of 1, so
    // "+3" gives 20 + 2 x 4 = 28 and "0" gives 22; plain has none, so "-2" gives 16. A sign is not
    // needed: "3" counts as +3. Unreadable text gives 26 for both volumes, so the step is not
    // added there.
    const struct {
        const char* value;
        const TVolumePtr* volume;
        int size;
    } cases[] = {
        {"+3", &tagged, 28}, {"abc", &tagged, 26}, {"abc", &plain, 26}, {"3", &plain, 26},
        {"-2", &plain, 16},  {"0", &tagged, 22},   {"", &plain, 26},
    };
    for (const auto& c : cases) {
        // Strong's numbers and morphology codes have a key each but follow the same rule, so one
        // table serves both.
        Set("dbv.strongs.font.size", c.value);
        Set("dbv.morph.font.size", c.value);
        Load(*c.volume);
        EXPECT_EQ(options.StrongsFontSize, c.size) << c.value;
        EXPECT_EQ(options.MorphFontSize, c.size) << c.value;
    }
}

TEST_F(DisplayOptionsTest, BackReferencePatterns) {
    // A usable pattern takes exactly one string. If it has no "%s", one is appended: "(" becomes
    // "(%s". "%d" or a second "%s" makes it fall back to "%s" alone. "%%" is a literal percent
    // sign and no place for a string, so "a%%b" is kept and gets its "%s" at the end.
    const struct {
        const char* value;
        const char* pattern;
    } cases[] = {
        // A lone "%" escapes the "%s" appended to it: the pattern fills, and
        // shows "%s" as it stands.
        {"(", "(%s"}, {"%d", "%s"}, {"[%s]", "[%s]"}, {"%s%s", "%s"}, {"a%%b", "a%%b%s"}, {"%", "%%s"}, {"", "%s"},
    };
    for (const auto& c : cases) {
        Set("dbv.xrefs.back.pattern", c.value);
        Load(plain);
        EXPECT_EQ(options.XrefsBackPattern, QString::fromUtf8(c.pattern)) << c.value;
    }
}

TEST_F(DisplayOptionsTest, StrongsAndMorphology) {
    Set("dbv.strongs", "1");
    Set("dbv.morph", "1");
    Load(tagged);
    EXPECT_TRUE(options.ShowStrongs);
    EXPECT_TRUE(options.ShowMorph);

    Set("dbv.strongs.instead.popup", "1");
    Set("dbv.morph.instead.popup", "1");
    Load(tagged);
    EXPECT_FALSE(options.ShowStrongs) << "the text carries its own Strong's links";
    EXPECT_FALSE(options.ShowMorph);
    // The same two settings with a volume that has no such links in its text: the numbers and
    // codes are shown again.
    Load(plain);
    EXPECT_TRUE(options.ShowStrongs);
    EXPECT_TRUE(options.ShowMorph);

    // The volume's own dictionaries count only when they exist.
    Set("dbv.strongs.dct", "ViewStrongs");
    Set("dbv.morph.dct", "ViewMorph");
    // tagged names SD and MD in its settings, but neither has been added yet, so the view's choice
    // counts.
    Load(tagged);
    EXPECT_EQ(options.StrongsDictionary, QStringLiteral("ViewStrongs"));
    EXPECT_EQ(options.MorphDictionary, QStringLiteral("ViewMorph"));
    // From here on the dictionaries named by tagged exist and win over the view's. Adding them
    // earlier would spoil the check above.
    TFakeDictionary& plainDictionary = modules.AddDictionary(TModuleKind::Dictionary, QStringLiteral("SD"));
    modules.AddDictionary(TModuleKind::Dictionary, QStringLiteral("MD"));
    Load(tagged);
    EXPECT_EQ(options.StrongsDictionary, QStringLiteral("SD"));
    EXPECT_EQ(options.MorphDictionary, QStringLiteral("MD"));

    // Texts in place of numbers and codes, or the original words.
    Set("dbv.strongs.instead", "1");
    Set("dbv.morph.instead", "1");
    Load(tagged);
    EXPECT_EQ(options.StrongsInsteadText, QStringLiteral("s"));
    EXPECT_EQ(options.MorphInsteadText, QStringLiteral("m"));
    EXPECT_EQ(options.OriginalWordDictionary, nullptr);
    // Original words need a TStrongDictionary. SD was added as an ordinary dictionary, so the
    // pointer stays null.
    Set("dbv.strongs.instead.orig", "1");
    Load(tagged);
    EXPECT_EQ(plainDictionary.Id(), QStringLiteral("SD"));
    EXPECT_EQ(options.OriginalWordDictionary, nullptr) << "SD is no Strong's dictionary";
    // The load below uses plain, because with tagged its own SD would still win over the
    // dictionary named here. plain names none, so the view's "Strongs" is taken.
    Set("dbv.strongs.dct", "Strongs");
    TStrongDictionary& strongs = modules.AddStrongDictionary(QStringLiteral("Strongs"));
    Load(plain);
    EXPECT_EQ(options.OriginalWordDictionary, &strongs);

    // These three are read from "general" and so hold for the program, not for one view.
    Set("morph.case", "2", QStringLiteral("general"));
    Set("font.greek.name", "Greek Face", QStringLiteral("general"));
    Set("strong.format", "{\\super %s}", QStringLiteral("general"));
    Load(tagged);
    EXPECT_EQ(options.MorphCase, 2);
    EXPECT_EQ(options.GreekFontName, QStringLiteral("Greek Face"));
    EXPECT_EQ(options.HebrewFontName, fields.BaseFontName);
    EXPECT_EQ(options.StrongFormat, QStringLiteral("{\\super %s}"));
}

TEST_F(DisplayOptionsTest, WordsOfChristAddedWordsAndQuotations) {
    // A text colour unlike the defaults, so a 255 found below has to come from the fallback: words
    // of Christ, added words and quotations take the text colour once they are switched off.
    Set("dbv.def.font.color", "255");
    Set("dbv.woj", "0");
    Set("dbv.added", "0");
    // Has no effect while dbv.added is off: the first load gives false for the brackets, and the
    // second, with added words on, gives true.
    Set("dbv.added.brackets", "1");
    Set("dbv.ot.quotes", "0");
    Load(plain);
    EXPECT_EQ(options.FontColor, 255);
    EXPECT_EQ(options.WordsOfChristColor, 255);
    EXPECT_EQ(options.AddedColor, 255);
    EXPECT_FALSE(options.AddedToggle());
    EXPECT_FALSE(options.AddedItalic);
    EXPECT_FALSE(options.AddedBrackets);
    EXPECT_EQ(options.OTQuotesColor, 255);

    Set("dbv.added", "1");
    Set("dbv.added.color", "255");
    Load(plain);
    EXPECT_TRUE(options.AddedBrackets);
    EXPECT_FALSE(options.AddedToggle()) << "added words in the text colour have no colour of their own";
}

TEST_F(DisplayOptionsTest, HeadingRules) {
    const QString ownName = QStringLiteral("tagged");
    const QString otherName = QStringLiteral("other");
    const struct {
        const char* name;
        const TVolumePtr* volume;
        // "1" ties the headings to paragraph mode, so they show only when dbv.paragraph.mode is on
        // too.
        const char* para;
        bool paragraphMode;
        // "0" takes the volume's own headings and turns to the named volume if it has none. "1"
        // takes the named one, and if that is missing nothing is shown, even though tagged has
        // headings. "-1" never looks at the name.
        const char* alt;
        QString altId;
        bool show;
        const TVolumePtr* table; // whose headings are shown
        // True when the table was found by its name, be it as a fallback or by choice.
        bool altInUse;
    } cases[] = {
        {"own headings", &tagged, "0", false, "0", {}, true, &tagged, false},
        {"only in paragraph mode", &tagged, "1", false, "0", {}, false, nullptr, false},
        {"paragraph mode on", &tagged, "1", true, "0", {}, true, &tagged, false},
        {"no headings of its own, none named", &plain, "0", false, "0", {}, false, nullptr, false},
        {"no headings of its own, another named", &plain, "0", false, "0", otherName, true, &other, true},
        {"another chosen", &tagged, "0", false, "1", otherName, true, &other, true},
        {"another chosen but missing", &tagged, "0", false, "1", QStringLiteral("gone"), false, nullptr, false},
        {"own only, has them", &tagged, "0", false, "-1", otherName, true, &tagged, false},
        {"own only, has none", &plain, "0", false, "-1", otherName, false, nullptr, false},
        {"other values as 0", &tagged, "0", false, "7", otherName, true, &tagged, false},
        {"own table by name", &plain, "0", false, "1", ownName, true, &tagged, true},
    };
    for (const auto& c : cases) {
        Set("dbv.chapter.headings.para", c.para);
        Set("dbv.paragraph.mode", c.paragraphMode ? "1" : "0");
        Set("dbv.chapter.headings.alt", c.alt);
        Set("dbv.chapter.headings.alt.id", c.altId);
        // A load that shows no headings can leave the earlier table in place, as the last step of
        // this test does, so a row that expects null needs a fresh start.
        options.HeadingsTable = nullptr;
        Load(*c.volume);
        EXPECT_EQ(options.ShowHeadings, c.show) << c.name;
        EXPECT_EQ(options.HeadingsTable.get(), c.table ? (*c.table)->GetHeadings() : nullptr) << c.name;
        EXPECT_EQ(options.AltHeadingsInUse, c.altInUse) << c.name;
    }

    // A user's set of that name comes before a volume's table.
    Set("dbv.chapter.headings.alt", "1");
    Set("dbv.chapter.headings.alt.id", otherName);
    // An aliasing shared_ptr: it shares ownership of the volume and points at the headings inside
    // it, so they stay alive and are not deleted on their own. The set is filed under "other" but
    // holds tagged's headings, which shows that the user's set was found first.
    modules.userHeadings[otherName] = std::shared_ptr<TBHeadings>(tagged, tagged->GetHeadings());
    Load(plain);
    EXPECT_EQ(options.HeadingsTable.get(), tagged->GetHeadings());

    // Off: the table of the last rendering stays, unused.
    Set("dbv.chapter.headings", "0");
    Load(plain);
    EXPECT_FALSE(options.ShowHeadings);
    EXPECT_EQ(options.HeadingsTable.get(), tagged->GetHeadings());
}

TEST_F(DisplayOptionsTest, ParagraphRules) {
    const QString otherName = QStringLiteral("other");
    const struct {
        const char* name;
        const TVolumePtr* volume;
        const char* para;
        bool paragraphMode;
        // Unlike the headings, an unknown value counts as "1" here and not as "0": "5" takes the
        // named table although tagged has its own.
        const char* alt;
        QString altId;
        bool userSet;
        bool show;
        const TVolumePtr* table;
    } cases[] = {
        {"only in paragraph mode", &tagged, "1", false, "0", {}, false, false, nullptr},
        {"own table", &tagged, "1", true, "0", {}, false, true, &tagged},
        {"own table before a named one", &tagged, "0", false, "0", otherName, true, true, &tagged},
        {"named when none of its own", &plain, "0", false, "0", otherName, false, true, &other},
        {"user set when none of its own", &plain, "0", false, "0", otherName, true, true, &plain},
        {"named one chosen", &tagged, "0", false, "1", otherName, false, true, &other},
        {"other values as 1", &tagged, "0", false, "5", otherName, false, true, &other},
        {"missing name", &tagged, "0", false, "1", QStringLiteral("gone"), false, false, nullptr},
        {"own only", &tagged, "0", false, "-1", otherName, false, true, &tagged},
        {"own only, has none", &plain, "0", false, "-1", otherName, false, false, nullptr},
    };
    // The user's set is played by a stand-in table; "plain" marks it.
    const std::shared_ptr<TBParas> userSet(other, other->GetParagraphs());
    for (const auto& c : cases) {
        Set("dbv.paras.para", c.para);
        Set("dbv.paragraph.mode", c.paragraphMode ? "1" : "0");
        Set("dbv.paras.alt", c.alt);
        Set("dbv.paras.alt.id", c.altId);
        // modules outlives the row, so a set left over from the row before would still be found
        // under the same name.
        modules.userParagraphs.clear();
        if (c.userSet)
            modules.userParagraphs[otherName] = userSet;
        Load(*c.volume);
        EXPECT_EQ(options.ShowParagraphs, c.show) << c.name;
        // plain has no paragraph table of its own, which leaves its address free to mean the
        // user's set in the rows above.
        const TBParas* expected = !c.table ? nullptr : c.table == &plain ? userSet.get() : (*c.table)->GetParagraphs();
        EXPECT_EQ(options.ParagraphsTable.get(), expected) << c.name;
    }
}

TEST_F(DisplayOptionsTest, CrossReferenceOverlays) {
    // Volumes come first, in the order of their list, and users' sets after them. "missing" is no
    // volume, plain has no cross-references and "unknown" is no set, which leaves other, tagged
    // and mine.
    Set("dbv.xrefs.overlay.list", "other|missing|plain|tagged");
    Set("dbv.xrefs.overlay.userlist", "mine|unknown");
    const std::shared_ptr<TBXrefs> mine(other, other->GetXrefs());
    modules.userXrefs[QStringLiteral("mine")] = mine;

    Load(plain);
    ASSERT_EQ(options.OverlayXrefs.size(), 3u) << "volumes without cross-references and unknown names skipped";
    EXPECT_EQ(options.OverlayXrefs[0].get(), other->GetXrefs());
    EXPECT_EQ(options.OverlayXrefs[1].get(), tagged->GetXrefs());
    EXPECT_EQ(options.OverlayXrefs[2], mine);
    EXPECT_FALSE(options.HideOriginalXrefs);

    Set("dbv.xrefs.overlay.hide.original", "1");
    // tagged has cross-references of its own, so there is something to hide; the three overlays
    // stay the same as for plain.
    Load(tagged);
    EXPECT_TRUE(options.HideOriginalXrefs);
    EXPECT_EQ(options.OverlayXrefs.size(), 3u);

    // Not always: only for volumes without cross-references of their own.
    Set("dbv.xrefs.overlay.always", "0");
    Load(tagged);
    EXPECT_TRUE(options.OverlayXrefs.empty());
    EXPECT_FALSE(options.HideOriginalXrefs);
    Load(plain);
    EXPECT_EQ(options.OverlayXrefs.size(), 3u);
    EXPECT_FALSE(options.HideOriginalXrefs) << "hiding needs the overlay always on";

    Set("dbv.xrefs.overlay", "0");
    Load(plain);
    EXPECT_TRUE(options.OverlayXrefs.empty());

    // Cross-references off: none of their options is read.
    Set("dbv.xrefs.overlay", "1");
    Set("dbv.xrefs", "0");
    Set("dbv.xrefs.pos", "2");
    Load(plain);
    EXPECT_FALSE(options.ShowXrefs);
    EXPECT_EQ(options.XrefsPos, 0);
    EXPECT_TRUE(options.OverlayXrefs.empty());
}

TEST_F(DisplayOptionsTest, PositionsBeyondAByteAreOtherValues) {
    // The position is kept in a byte, 0 to 255. A number outside that range becomes 255 instead of
    // being cut to its low byte, which would turn 256 into 0, the default. Text that is no number
    // does give 0.
    const struct {
        const char* value;
        uint8_t pos;
    } cases[] = {{"3", 3}, {"256", 255}, {"-1", 255}, {"x", 0}};
    for (const auto& c : cases) {
        Set("dbv.footnotes.pos", c.value);
        Set("dbv.xrefs.pos", c.value);
        Load(plain);
        EXPECT_EQ(options.FootnotesPos, c.pos) << c.value;
        EXPECT_EQ(options.XrefsPos, c.pos) << c.value;
    }
}

TEST_F(DisplayOptionsTest, Commentaries) {
    TPlainModule& commentary = modules.AddCommentary(QStringLiteral("C1"));
    TFakeDictionary& book = modules.AddDictionary(TModuleKind::Book, QStringLiteral("B1"));
    // With dbv.cmt.links.all not written, the links come from these modules, books included.
    modules.verseSync = {&commentary, &book};
    Load(plain);
    EXPECT_EQ(options.CmtLinkModules, (TModules{&commentary, &book}));

    Set("dbv.cmt.links.all", "0");
    // The list's order decides, not the order in which the modules were added, and a name without
    // a module is dropped.
    Set("dbv.cmt.links.list", "B1,none,C1");
    Load(plain);
    EXPECT_EQ(options.CmtLinkModules, (TModules{&book, &commentary}));
    // An empty list means no modules; it does not fall back to the ones above.
    Set("dbv.cmt.links.list", "");
    Load(plain);
    EXPECT_TRUE(options.CmtLinkModules.empty());

    Set("dbv.inline.cmts", "1");
    Set("dbv.inline.cmts.list", "B1,C1");
    Load(plain);
    EXPECT_EQ(options.InlineCmts, (TModules{&commentary})) << "inline only commentaries";
    EXPECT_EQ(options.InlineCmtsIndent, 25);
    EXPECT_EQ(options.InlineCmtsLighten, 2);
    // Two steps of lightening: 95 + 2 x 15 = 125.
    EXPECT_EQ(options.InlineCmtsLuminance(), 125);
}

TEST_F(DisplayOptionsTest, LighteningStaysOnTheLuminanceScale) {
    Set("dbv.inline.cmts", "1");
    // The values follow 95 + 15 x level, held between 0 and 240: 8 gives 215, 30 would give 545
    // and is cut to 240, and -7 would give -10 and is raised to 0. The largest and smallest 32-bit
    // numbers must end at the same limits, although 15 times either does not fit into 32 bits.
    // With lightening off the answer is -1 at any level.
    const struct {
        const char* lighten;
        const char* level;
        int luminance;
    } cases[] = {
        {"1", "0", 95},   {"1", "8", 215},         {"1", "30", 240},           {"1", "2147483647", 240},
        {"1", "-7", 0},   {"1", "-2147483648", 0}, {"0", "8", -1},
    };
    for (const auto& c : cases) {
        Set("dbv.inline.cmts.lighten", c.lighten);
        Set("dbv.inline.cmts.lightenper", c.level);
        Load(plain);
        EXPECT_EQ(options.InlineCmtsLuminance(), c.luminance) << c.level;
    }
}

TEST_F(DisplayOptionsTest, ACallWithoutSettingsReadsTheLastSectionAgainstTheNewVolume) {
    Set("dbv.strongs.font.size", "1");
    Set("dbv.strongs", "1");
    Set("dbv.strongs.instead.popup", "1");
    Load(plain);
    EXPECT_EQ(options.StrongsFontSize, 22);
    EXPECT_TRUE(options.ShowStrongs);
    fields.ColorList = {7};
    // The INI and the section come from the load before, but the volume is the new one: the size
    // becomes 20 + 2 x (1 + 1) = 24, and the Strong's numbers go off because tagged has its own
    // links.
    Load(tagged, false);
    EXPECT_EQ(fields.FontSizeDelta, 1);
    EXPECT_EQ(options.StrongsFontSize, 24);
    EXPECT_FALSE(options.ShowStrongs);
    EXPECT_EQ(fields.ColorList, std::vector<TColor>{7}) << "the colours stay while no settings are passed";

    // Never any settings: only the volume's fields.
    TBibleFormatOptions fresh;
    TParsingHelperFields freshFields;
    // Put in by hand to show that, with no settings now or earlier, the options are not even reset
    // to their defaults.
    fresh.FontName = QStringLiteral("kept");
    RvBibleUtil::LoadDisplayOptions(fresh, freshFields, tagged, View, nullptr);
    EXPECT_EQ(freshFields.FontSizeDelta, 1);
    EXPECT_EQ(fresh.FontName, QStringLiteral("kept"));
    EXPECT_EQ(freshFields.OptionsIni, nullptr);
}

TEST_F(DisplayOptionsTest, CopyTextPreset) {
    // Two values the preset has to overwrite: the position goes back to 0 and the colour to the
    // preset's own.
    Set("dbv.footnotes.pos", "4");
    Set("dbv.strongs.color", "1");
    Load(plain);
    // Works on options already loaded. It has to come after the load, which would otherwise write
    // the view's values over it.
    ApplyCopyTextPreset(options);
    EXPECT_TRUE(options.ShowStrongs && options.ShowMorph && options.ShowFootnotes && options.ShowHeadings &&
                options.ShowXrefs && options.ShowCmtLinks);
    EXPECT_EQ(options.StrongsColor, 0x00339933);
    EXPECT_EQ(options.XrefsColor, 0x00FF0044);
    EXPECT_EQ(options.FontColor, 0);
    EXPECT_EQ(options.FootnotesPos, 0);
    EXPECT_EQ(options.InlineCmtsBackColor, 0x00F9F9F9);
    EXPECT_EQ(options.HoverColor, 0x00BA5F91) << "the rest stays as loaded";
}

} // namespace
