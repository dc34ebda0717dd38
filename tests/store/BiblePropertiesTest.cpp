/*
 * Feeds small property blocks to TBibleProperties and compares the values it answers with. Except
 * for the line splitting, every test goes through Load, which hands LoadProperties a block
 * together with settings lines that are merged over it; the getters then read the merged result.
 * Verse rules take a second step, since ApplyTextRules runs the loaded rules over one verse. The
 * font name provider is static state shared by all instances, so the test that sets it also
 * empties it.
 */
#include "store/TBibleProperties.h"

#include "foundation/base/ovExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

QString W(const char* text) {
    return QString::fromUtf8(text);
}

// The name supplies the titles when neither the block nor the settings give one: the default "abc"
// becomes the short title "Abc". Pass utf8 as false for 8-bit text, whose charset line then
// chooses the code page.
TBibleProperties Load(const std::string& block, std::initializer_list<const char*> settings = {},
                      const char* name = "abc", bool utf8 = true) {
    QStringList lines;
    for (const char* s : settings)
        lines.append(W(s));
    TBibleProperties p;
    p.LoadProperties(block, utf8, W(name), lines);
    return p;
}

// A line ending in a backslash goes on with the next one; the backslash is dropped and the join is
// written as CR LF whatever the input used. Empty lines are passed over even inside a
// continuation.
TEST(BibleProperties, LogicalLines) {
    const struct {
        const char* name;
        std::string block;
        std::vector<std::string> lines;
    } cases[] = {
        {"line ends CR, LF and CR LF", "a=1\rb=2\nc=3\r\nd=4", {"a=1", "b=2", "c=3", "d=4"}},
        {"empty lines skipped", "\n\r\n\na=1\n\n", {"a=1"}},
        {"continuation over an empty line", "short.title=ab\\\n\ncd\nx=1", {"short.title=ab\r\ncd", "x=1"}},
        {"continued twice", "a=1\\\r\n2\\\r\n3\r\nb=", {"a=1\r\n2\r\n3", "b="}},
        {"continued at the end", "a=1\\", {"a=1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBibleProperties::SplitPropertyLines(c.block), c.lines) << c.name;
}

TEST(BibleProperties, ValuesAndDefaults) {
    const TBibleProperties none = Load("", {}, "abc");
    EXPECT_EQ(none.ShortTitle(), W("Abc"));
    EXPECT_EQ(none.Description(), W("Abc"));
    EXPECT_EQ(none.Patch(), "1");
    EXPECT_EQ(none.Requires(), "3.0.0.702");
    EXPECT_EQ(none.Order(), TBibleProperties::NoOrder);
    EXPECT_EQ(none.ColorIndex(), -1);
    EXPECT_TRUE(none.Visible());
    EXPECT_FALSE(none.R2L());
    EXPECT_EQ(none.UntranslatedStrongFormat(), "(%s)");
    EXPECT_EQ(none.SameWordStrongFormat(), "[%s]");

    // The blank before the equals sign makes "description " another key, so the description falls
    // back to the short title. A bad version.major reads as 0 and raises no error, and r2l is on
    // although its value is 0, unlike preserve.zwnbsp.
    const TBibleProperties p = Load("short.title=ab\\\n\ncd\n"
                                    "lang=eng\nLANG=deu\n"
                                    "patch=\n"
                                    "description =not this key\n"
                                    "about=  text with blanks \t\n"
                                    "version.major=x\nversion.minor=7\n"
                                    "requires=4.0\n"
                                    "r2l=0\n"
                                    "notags=1\npreserve.zwnbsp=yes\n"
                                    "font.size=-2\n");
    EXPECT_EQ(p.ShortTitle(), W("ab\r\ncd"));
    EXPECT_EQ(p.Lang(), "eng"); // the first line wins
    EXPECT_EQ(p.Patch(), "");   // present and empty: not the default
    EXPECT_EQ(p.Description(), W("ab\r\ncd"));
    EXPECT_EQ(p.About(), "text with blanks");
    EXPECT_EQ(p.VersionMajor(), 0);
    EXPECT_EQ(p.VersionMinor(), 7);
    EXPECT_TRUE(p.RequiresNewer());
    EXPECT_TRUE(p.R2L());
    EXPECT_TRUE(p.NoTags());
    EXPECT_FALSE(p.PreserveZwnbsp()); // only "1" is on
    EXPECT_EQ(p.FontSize(), -2);
}

// Unlike version.major, these keys raise EConvertError for a value that is not a whole number, and
// a settings line is held to the same rule. An empty settings line is different: it removes the
// key, so nothing is left to convert.
TEST(BibleProperties, StrictIntegers) {
    for (const char* block : {"charset=\n", "visible=yes\n", "order=1.5\n", "color.index= \n"}) {
        SCOPED_TRACE(block);
        EXPECT_THROW(Load(block), EConvertError);
    }
    EXPECT_THROW(Load("", {"order=x"}), EConvertError);
}

// A settings line replaces the file's line of the same key, matched without regard to case, so
// "ORDER=" reaches "order=3". With nothing after the equals sign the default returns, which for
// the title is the module name.
TEST(BibleProperties, SettingsMerge) {
    const std::string file = "visible=1\norder=3\nshort.title=File\n";
    EXPECT_FALSE(Load(file, {"visible=0"}).Visible());
    EXPECT_EQ(Load("", {"order=5"}).Order(), 5);
    EXPECT_EQ(Load(file, {"ORDER="}).Order(), TBibleProperties::NoOrder); // the file's line removed
    EXPECT_EQ(Load("", {"order="}).Order(), TBibleProperties::NoOrder);
    EXPECT_EQ(Load(file, {"short.title=Mine"}).ShortTitle(), W("Mine"));
    EXPECT_EQ(Load(file, {"short.title="}).ShortTitle(), W("Abc"));
    EXPECT_EQ(Load(file, {"description=Long"}).Description(), W("Long"));
}

TEST(BibleProperties, CodePageOfAnEightBitText) {
    // C0 is U+0410 in code page 1251 (charset 204); the setting is written
    // back in that code page.
    const TBibleProperties p = Load("charset=204\nshort.title=\xC0\n", {"description=\xD0\x91"}, "x",
                                    false);
    EXPECT_EQ(p.CodePage(), 1251);
    EXPECT_EQ(p.ShortTitle(), QStringLiteral("\u0410"));
    EXPECT_EQ(p.Description(), QStringLiteral("\u0411"));
    // W reads the bytes D0 91 as UTF-8 for U+0411, which is the single byte C1 in code page 1251.
    // The file has no such key, so the setting stands last.
    EXPECT_EQ(p.Lines().back(), "description=\xC1");
}

// The file's own dictionary stays readable beside the chosen one. Two values are markers, not
// names: _view_default_ yields an empty name, _module_default_ goes back to the file's.
TEST(BibleProperties, Dictionaries) {
    const std::string file = "strongs.dct=greek\nmorph.dct=rmac\n";
    const TBibleProperties own = Load(file);
    EXPECT_EQ(own.ModuleStrongsDictionary(), W("greek"));
    EXPECT_EQ(own.StrongsDictionary(), W("greek"));
    const TBibleProperties chosen = Load(file, {"strongs.dct=other", "morph.dct=_view_default_"});
    EXPECT_EQ(chosen.ModuleStrongsDictionary(), W("greek"));
    EXPECT_EQ(chosen.StrongsDictionary(), W("other"));
    EXPECT_EQ(chosen.MorphDictionary(), W(""));
    EXPECT_EQ(Load(file, {"strongs.dct=_module_default_"}).StrongsDictionary(), W("greek"));
}

TEST(BibleProperties, InstalledFontsOnly) {
    TBibleProperties::SetFontNamesProvider([] { return QStringList{W("DejaVu Sans"), W("Gentium")}; });
    // The list is cut at commas without trimming. Case does not matter for the match, and the
    // spelling of the property line is kept.
    EXPECT_EQ(Load("font=gentium,Missing, DejaVu Sans,DejaVu Sans\n").Fonts(),
              (QStringList{W("gentium"), W("DejaVu Sans")})); // " DejaVu Sans" is another name
    TBibleProperties::SetFontNamesProvider({});
    EXPECT_TRUE(Load("font=Gentium\n").Fonts().isEmpty());
}

// Items may be quoted or bare, parted by commas or, as in "a b", by a blank. Rules with too few
// items are dropped: tag.rule.greek has two and verse.rule2 has one, so index 1 below is
// verse.rule3.
TEST(BibleProperties, Rules) {
    const TBibleProperties p = Load("tag.rule1=\"n\",\"<x>\",\"y\"\n"
                                    "tag.rule.greek=only,two\n"
                                    "verse.rule=a b\n"
                                    "verse.rule2=single\n"
                                    "verse.rule3=\"(\\d+)\",\"[$1]\",\"toggle=nums onsearch=1\"\n"
                                    "verse.rule4=x,y,toggle=t,onsearch=1\n");
    ASSERT_EQ(p.TagRules().size(), 1u);
    EXPECT_EQ(p.TagRules()[0].Name, "n");
    EXPECT_EQ(p.TagRules()[0].Pattern, "<x>");
    ASSERT_EQ(p.VerseRules().size(), 3u);
    EXPECT_EQ(p.VerseRules()[0].Pattern, "a");
    EXPECT_EQ(p.VerseRules()[0].Replacement, "b");
    EXPECT_EQ(p.VerseRules()[1].ToggleName, "nums");
    EXPECT_EQ(p.VerseRules()[1].OnSearch, 1);
    // The attributes must stand in the third item.
    EXPECT_EQ(p.VerseRules()[2].ToggleName, "t");
    EXPECT_EQ(p.VerseRules()[2].OnSearch, 0);
}

TEST(BibleProperties, ApplyTextRules) {
    // Each rule works on the result of the one before. The digits of 40.1.1, the reference of
    // verse 23146, stay without brackets because the number rule has already run when "ref" is
    // replaced. The unclosed group makes verse.rule3 drop out alone.
    TBibleProperties p = Load("verse.rule=a b\n"
                              "verse.rule2=\"(\\d+)\",\"[$1]\",\"toggle=nums onsearch=1\"\n"
                              "verse.rule3=\"(\",broken\n"
                              "verse.rule4=\"ref\",\"<[vref]>\"\n");
    auto all = [](const std::string&) { return true; };
    auto noNums = [](const std::string& toggle) { return toggle != "nums"; };
    const struct {
        const char* name;
        int mode;
        TBibleProperties::TRuleFilter filter;
        std::string expected;
    } cases[] = {
        {"every rule", 1, all, "b [1] [12] <40.1.1>"},
        {"no filter", 1, {}, "b [1] [12] <40.1.1>"},
        {"search: only rules marked for it", 2, all, "a [1] [12] ref"},
        {"switched off by its toggle", 1, noNums, "b 1 12 <40.1.1>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.ApplyTextRules("a 1 12 ref", 23146, c.filter, c.mode), c.expected) << c.name;
}

TEST(BibleProperties, DamagedRulesAndVersesCostOnlyThemselves) {
    // A template naming a group the pattern lacks: the rule goes, the others
    // stay.
    TBibleProperties p = Load("verse.rule=\"(a)\",\"$2\"\n"
                              "verse.rule2=b,B\n");
    EXPECT_EQ(p.ApplyTextRules("ab", 0, {}, 1), "aB");
    EXPECT_EQ(p.ApplyTextRules("ba", 0, {}, 1), "Ba");

    // A verse that is not UTF-8 in a UTF-8 Bible keeps its text; the next
    // verse is read with the rule.
    TBibleProperties q = Load("verse.rule=b,B\n");
    EXPECT_EQ(q.ApplyTextRules("b\xFF", 0, {}, 1), "b\xFF");
    EXPECT_EQ(q.ApplyTextRules("ab", 1, {}, 1), "aB");

    // Rules that each multiply the text: the one that would make the verse
    // too long is passed over, the rules after it still apply.
    TBibleProperties r = Load("verse.rule=\"\",\"xxxxxxxxxxxxxxxx\"\n"
                              "verse.rule2=\"\",\"yyyyyyyyyyyyyyyy\"\n"
                              "verse.rule3=\"\",\"zzzzzzzzzzzzzzzz\"\n"
                              "verse.rule4=a,A\n");
    // The empty pattern matches before each character and at the end, so the first rule gives 400
    // + 401 * 16 = 6816 bytes. A second one would give 6816 + 6817 * 16 = 115888, past the bound
    // of 71936 checked below.
    const std::string verse(400, 'a');
    const std::string ruled = r.ApplyTextRules(verse, 0, {}, 1);
    EXPECT_LT(ruled.size(), size_t(64 * 1024 + 16 * verse.size()));
    EXPECT_EQ(ruled.find('z'), std::string::npos);
    EXPECT_EQ(ruled.find('a'), std::string::npos);
    EXPECT_EQ(std::count(ruled.begin(), ruled.end(), 'A'), 400);
}

} // namespace
