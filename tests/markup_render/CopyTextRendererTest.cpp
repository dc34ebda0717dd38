/*
 * Checks how Bible verses are turned into copied text: the patterns around them, verse limits,
 * links, writing direction and output formats. The fixture writes two small New Testament Bibles
 * to disk, starts the managers over them and hands out requests that point at its own document. A
 * test fills in a request, passes it to Render and reads the result back from the document through
 * Text and StylesOf, from the style sheet, or from the output string. The names of book 43 are
 * shared program data, so the fixture replaces them for each test and puts them back.
 */
#include "markup/render/CopyTextRenderer.h"

#include "foundation/program/ovGlobals.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The line of a New Testament file that holds the verse.
int NtLine(int book, int chapter, int verse) { return BCVToVerseIndex(MakeBCV(book, chapter, verse)) - OldTestamentLines; }

// The Bible cp has text for John 3:1-36 and 4:1-54, so a range can run across the end of a
// chapter. The Bible heb has text for John 3:1 alone and is marked right to left.
class CopyTextTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        std::map<int, std::string> john;
        for (int verse = 1; verse <= 36; ++verse)
            john[NtLine(43, 3, verse)] = "text3." + std::to_string(verse);
        // Replaces the plain text that the loop gave to 3:16, so it has to come after the loop. It
        // holds one web link and one link with the ov scheme, for the test of link targets.
        john[NtLine(43, 3, 16)] = "see <a href=\"http://example.org/x\">site</a> and <a href=\"ov://bible/1.1.1\">Gen</a> end";
        for (int verse = 1; verse <= 54; ++verse)
            john[NtLine(43, 4, verse)] = "text4." + std::to_string(verse);
        WriteBible(QStringLiteral("cp.nt"), BibleText(NewTestamentLines, john, "short.title=CP\n"));
        WriteBible(QStringLiteral("heb.nt"),
                   BibleText(NewTestamentLines, {{NtLine(43, 3, 1), "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}},
                             "short.title=HB\nr2l=1\n"));
        // Both Bible files are on disk before the managers start; the lookups by file name without
        // extension follow once the volume manager exists.
        TFileManager::Initialize();
        CreateVolumeManager();
        cp = VolumeManager()->FindByName(QStringLiteral("cp"));
        heb = VolumeManager()->FindByName(QStringLiteral("heb"));
        ASSERT_TRUE(cp && heb);
        savedNames = BookInfos(43).Names;
        // Fixed names keep the expected texts independent of the installed book names. "John"
        // differs from "Jn", so a wrong name form shows up in the output.
        BookInfos(43).Names = {QString(), QStringLiteral("John"), QStringLiteral("Jn"), QStringLiteral("Jn")};
    }
    void TearDown() override {
        BookInfos(43).Names = savedNames;
        VolumeFixture::TearDown();
    }

    // A last of 0 asks for the single verse first. The request borrows the fixture's document,
    // which a test can therefore inspect after Render.
    TCopyTextRequest Request(TBCV first, TBCV last = 0) {
        TCopyTextRequest r;
        r.Document = &doc;
        r.Volumes = {cp};
        r.Range = {first, last};
        r.NameForm = 2;
        return r;
    }
    // Rendered with Bible 0's display options of the program's settings and
    // the fixed values of copied text, as the copy engine loads them.
    void Render(TCopyTextRequest& r) {
        TParsingHelper helper;
        RvBibleUtil::LoadDisplayOptions(helper.FormatOptions, helper,
                                        r.Volumes.empty() ? nullptr : r.Volumes.front(), QString(),
                                        GetConfigIni());
        // Has to follow the loading, or the stored settings would overwrite the fixed values.
        ApplyCopyTextPreset(helper.FormatOptions);
        r.Helper = &helper;
        RvBibleUtil::RenderCopyText(r);
        // The helper is a local of this call. Clearing the pointer keeps a request that is
        // rendered twice, or looked at later, from holding the address of a destroyed object.
        r.Helper = nullptr;
    }
    // The document's text, paragraphs joined by "|".
    QString Text() const {
        QString text;
        for (int i = 0; i < doc.ItemCount(); ++i) {
            // The very first item gets no mark although it starts a paragraph. A "|" at the front
            // of an expected text thus means that an empty item stands before it.
            if (i > 0 && doc.IsParaStart(i))
                text += u'|';
            text += doc.GetItemText(i);
        }
        return text;
    }
    // The items holding the text, by style.
    std::vector<int> StylesOf(const QString& text) const {
        std::vector<int> styles;
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItemText(i) == text)
                styles.push_back(doc.GetItemStyle(i));
        return styles;
    }

    TFakeMarkupModules modules;
    TVolumePtr cp, heb;
    std::vector<TBookName> savedNames;
    TRVStyle sheet = MakeBibleDefStyle();
    // Works on the sheet above, not on a copy: tests read the styles a rendering changed from
    // sheet. Members are constructed in the order of declaration, so the sheet must stay first.
    TRVDocument doc{sheet};
};

TEST_F(CopyTextTest, HeaderVersesFooter) {
    TCopyTextRequest r = Request(MakeBCV(43, 3, 2), MakeBCV(43, 3, 3));
    r.HeaderPattern = QStringLiteral("[%r]%n");
    r.BeforePattern = QStringLiteral("%v ");
    r.AfterPattern = QStringLiteral(" ");
    r.FooterPattern = QStringLiteral(" (%r, %t)");
    r.FontSize = 12;
    r.BoldNonVerse = true;
    Render(r);
    // The footer lost its blank after the after pattern's.
    EXPECT_EQ(Text(), QStringLiteral("[Jn 3:2-3]|2 text3.2 3 text3.3 (Jn 3:2-3, CP)"));
    // The header is written in text style 2, the verse patterns and the footer in style 1.
    EXPECT_EQ(StylesOf(QStringLiteral("[Jn 3:2-3]")), std::vector<int>{2});
    EXPECT_EQ(StylesOf(QStringLiteral("2 ")), std::vector<int>{1});
    EXPECT_EQ(StylesOf(QStringLiteral("(Jn 3:2-3, CP)")), std::vector<int>{1});
    // Neither style takes the requested 12 as it is: style 1 ends at 10 and style 2 at 13.
    EXPECT_EQ(sheet.TextStyle(1).Size(), 10);
    EXPECT_EQ(sheet.TextStyle(2).Size(), 13);
    EXPECT_EQ(sheet.TextStyle(1).VShift, 0);
    EXPECT_TRUE(sheet.TextStyle(1).Style & fsBold);
    EXPECT_TRUE(sheet.TextStyle(2).Style & fsBold);
}

TEST_F(CopyTextTest, ChapterPatternComesBeforeVerseOne) {
    TCopyTextRequest r = Request(MakeBCV(43, 3, 36), MakeBCV(43, 4, 1));
    r.ChapterPattern = QStringLiteral("Chapter %c%n");
    r.BeforePattern = QStringLiteral("%b %c:%v ");
    Render(r);
    // The first verse, 3:36, gets no chapter line because the pattern is used only before a verse
    // 1. The line follows "text3.36" directly, as the pattern has its "%n" at the end and none in
    // front.
    EXPECT_EQ(Text(), QStringLiteral("Jn 3:36 text3.36Chapter 4|Jn 4:1 text4.1"));
    EXPECT_EQ(StylesOf(QStringLiteral("Chapter 4")), std::vector<int>{2});
    EXPECT_EQ(StylesOf(QStringLiteral("Jn 4:1 ")), std::vector<int>{1});
}

TEST_F(CopyTextTest, VerseLimitCutsTheRange) {
    // 60 verses: John 3:1 to 4:24.
    TCopyTextRequest r = Request(MakeBCV(43, 3, 1), MakeBCV(43, 4, 24));
    r.BeforePattern = QStringLiteral("<%c:%v>");
    r.VerseLimit = 50;
    Render(r);
    const QString text = Text();
    // Each verse adds one "<" through the before pattern. A limit of 50 lets 51 verses through: 36
    // of chapter 3 and 15 of chapter 4, so 4:15 is the last.
    EXPECT_EQ(text.count(u'<'), 51);
    EXPECT_TRUE(text.contains(QStringLiteral("<4:15>text4.15"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<4:16>")));
    // A limit of -1 switches the cut off. The count is then 60 and not 51 + 60, which also shows
    // that a new rendering replaces the document's old content.
    r.VerseLimit = -1;
    Render(r);
    EXPECT_EQ(Text().count(u'<'), 60);
}

TEST_F(CopyTextTest, Placeholders) {
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"%b %c:%v ", "Jn 3:16 "},
        {"100%% %q%t", "100% CP"}, // an unknown letter goes with its "%"
        {"a%nb", "a|b"},
        {"%r|end%", "R|end"},      // a "%" at the end goes
        {"%v%c", "163"},
    };
    for (const auto& c : cases) {
        doc.Clear();
        // Opens a paragraph for the pattern to continue, so that a "|" in the result can only come
        // from "%n".
        doc.AddNL(QString(), 0, psBibleText);
        RvBibleUtil::ExpandCopyPattern(doc, QString::fromUtf8(c.pattern), QStringLiteral("Jn"), 1, 16, 3,
                                       QStringLiteral("R"), QStringLiteral("CP"), psBibleText);
        EXPECT_EQ(Text(), QString::fromUtf8(c.text)) << c.pattern;
    }
    doc.Clear();
    // An empty name, verse 0, chapter -1 and empty reference all expand to nothing. No paragraph
    // is opened beforehand here, so any item would come from the call itself.
    RvBibleUtil::ExpandCopyPattern(doc, QStringLiteral("%b%c%v%r"), {}, 1, 0, -1, {}, {}, psBibleText);
    EXPECT_EQ(doc.ItemCount(), 0) << "nothing to say adds no item";
}

TEST_F(CopyTextTest, PatternsOfAnyLength) {
    TCopyTextRequest r = Request(MakeBCV(43, 3, 5));
    // The placeholder stands behind 1500 plain characters, so cutting the pattern short anywhere
    // would lose the "Jn".
    r.BeforePattern = QString(1500, u'x') + QStringLiteral("%b");
    Render(r);
    EXPECT_TRUE(Text().startsWith(QString(1500, u'x') + QStringLiteral("Jntext3.5"))) << Text().size();
}

TEST_F(CopyTextTest, OnlyOutsideLinksKeepTheirTargets) {
    std::string rtf;
    TCopyTextRequest r = Request(MakeBCV(43, 3, 16));
    r.Format = cfRtf;
    r.Output = &rtf;
    Render(r);
    EXPECT_EQ(Text(), QStringLiteral("see site and Gen end"));
    // This loop would also accept a document without any target. The search for HYPERLINK in the
    // RTF below proves that the web link's target was kept.
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const std::string& tag = doc.GetItemTag(i);
        EXPECT_TRUE(tag.empty() || tag == "http://example.org/x") << tag;
    }
    EXPECT_NE(rtf.find("HYPERLINK \"http://example.org/x\""), std::string::npos)
        << rtf;
    EXPECT_EQ(rtf.find("ov://"), std::string::npos);
    EXPECT_EQ(rtf.find("modid"), std::string::npos);
}

TEST_F(CopyTextTest, ReferencesOnlyInLeftToRightParagraphs) {
    TCopyTextRequest r = Request(MakeBCV(43, 3, 1));
    r.Volumes = {heb};
    r.BeforePattern = QStringLiteral("%b %c:%v; ");
    r.ReferencesOnly = true;
    Render(r);
    EXPECT_EQ(Text(), QStringLiteral("Jn 3:1; "));
    for (int i = 0; i < doc.ItemCount(); ++i)
        EXPECT_EQ(doc.GetItemPara(i), psBibleText);
    // Makes sure that the sheet does have a right-to-left paragraph style, without which the
    // comparison of the two renderings would mean nothing.
    ASSERT_EQ(sheet.ParaStyle(psBibleTextR2L).BiDiMode, TRVBiDiMode::RightToLeft);

    r.ReferencesOnly = false;
    Render(r);
    EXPECT_EQ(sheet.ParaStyle(doc.GetItemPara(0)).BiDiMode, TRVBiDiMode::RightToLeft);
    // The same four letters that SetUp writes for heb as UTF-8 bytes.
    EXPECT_TRUE(Text().contains(QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD")));
}

TEST_F(CopyTextTest, ListModeFollowsEachElementsBible) {
    TCopyTextRequest r = Request(0);
    r.Volumes = {cp, heb};
    // Three elements share two Bibles, and the third comes from cp again. Of the passage 3:1-4
    // only 3:1 is expected, the one verse for which heb has text.
    r.Ranges = {{MakeBCV(43, 3, 2), 0}, {MakeBCV(43, 3, 1), MakeBCV(43, 3, 4)}, {MakeBCV(43, 4, 1), 0}};
    r.HeaderPattern = QStringLiteral("HEADER");
    r.FooterPattern = QStringLiteral("FOOTER %r");
    r.BeforePattern = QStringLiteral("%n%t %c:%v ");
    Render(r);
    // Neither HEADER nor FOOTER appears in list mode. The leading "|" comes from the "%n" that
    // opens the before pattern.
    EXPECT_EQ(Text(), QStringLiteral(u"|CP 3:2 text3.2|HB 3:1 \u05E9\u05DC\u05D5\u05DD|CP 4:1 text4.1"));
}

TEST_F(CopyTextTest, WrittenOut) {
    const struct {
        int format;
        std::string expected;
    } cases[] = {
        {cfUnicodeText, "3:2 text3.2"},
        {cfAnsiText, "3:2 text3.2"},
        {0, ""},
        {9, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        TCopyTextRequest r = Request(MakeBCV(43, 3, 2));
        r.BeforePattern = QStringLiteral("%c:%v ");
        r.Format = c.format;
        r.Output = &out;
        // Without a document of the caller's the result can be seen in the output string alone.
        // The formats 0 and 9 must leave that string empty.
        r.Document = nullptr; // a document of its own
        Render(r);
        EXPECT_EQ(out, c.expected) << c.format;
    }
}

} // namespace
