/*
 * Runs single verses through RvBibleUtil::RenderVerse and inspects the rich-text items that come
 * out: their text, styles and tags. Load reads the display options into the helper, and Render
 * then adds a verse number and the verse behind it, so settings must be written before Load. The
 * document, its style sheet and the helper are shared by the steps of a test. Two Bibles are used,
 * the sample kjv and a small one written here for paragraph marks and indents. The last tests call
 * the smaller text steps and the search for hit records directly.
 */
#include "markup/render/VersePipeline.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/pcre5.h"
#include "markup/document/uDataMod.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/rtf/BibleStyles.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/markup_render/RenderTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/TestVerses.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {


// The size is compared first, because the unsigned subtraction would wrap around for a text
// shorter than its ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class VersePipelineTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        WriteBible(QStringLiteral("para.nt"), BibleText(NewTestamentLines, {{1, "In<CM>the  beginning <CM>was"}, {2, "end<CM>"}, {3, "<PI2>indented words"}}));
        if (!CopySampleBible({QStringLiteral("kjv")}))
            GTEST_SKIP() << "no sample Bible";
        TFileManager::Initialize();
        CreateVolumeManager();
        kjv = VolumeManager()->FindByName(QStringLiteral("kjv"));
        para = VolumeManager()->FindByName(QStringLiteral("para"));
        ASSERT_TRUE(kjv && para);
    }

    void Load(const TVolumePtr& volume) {
        RvBibleUtil::LoadDisplayOptions(helper.FormatOptions, helper, volume, View, GetConfigIni());
        BuildColorList(helper);
        helper.Reset();
    }
    // The verse after a verse number, as the renderers write it.
    void Render(const TVolumePtr& volume, TBCV bcv, const TVsRefArray& refs = {}, const std::string& extra = {}) {
        // The number becomes item 0, which is why Text() starts at item 1 by default.
        doc.AddNL(QStringLiteral("16"), tsVerseNumbers, psBibleText);
        helper.BeginVerse();
        RvBibleUtil::RenderVerse(doc, bcv, refs, volume, helper, extra, 10);
    }
    std::string Dump() const {
        std::string dump;
        for (int i = 0; i < doc.ItemCount(); ++i)
            dump += "[" + doc.GetItemText(i).toStdString() + "|" + std::to_string(doc.GetItemStyle(i)) + "|"
                  + doc.GetItemTag(i) + "]\n";
        return dump;
    }
    QString Text(int from = 1) const {
        QString text;
        for (int i = from; i < doc.ItemCount(); ++i)
            text += doc.GetItemText(i);
        return text;
    }

    TFakeMarkupModules modules;
    TVolumePtr kjv, para;
    TParsingHelper helper;
    // Must stay ahead of doc: members are built in the order of declaration, and doc is
    // constructed from this sheet.
    TRVStyle sheet = MakeBibleDefStyle();
    TRVDocument doc{sheet};
};

TEST_F(VersePipelineTest, SampleVerseIntoItemsWithItsTags) {
    Load(kjv);
    const size_t colors = helper.ColorList.size();
    Render(kjv, MakeBCV(43, 3, 16));
    ASSERT_GT(doc.ItemCount(), 1);
    EXPECT_TRUE(Text().contains(QStringLiteral("For God so loved the world"))) << Dump();
    EXPECT_EQ(doc.GetItemTag(0), "") << "the verse number keeps its tag";
    for (int i = 1; i < doc.ItemCount(); ++i) {
        EXPECT_TRUE(EndsWith(doc.GetItemTag(i), "|verse:43.3.16|modid:kjv")) << doc.GetItemTag(i);
        EXPECT_TRUE(sheet.ParaStyle(doc.GetItemPara(i)).StyleName.startsWith(u"Bible Text_"));
    }
    EXPECT_EQ(doc.GetItemStart(1), TRVItemStart::Continue) << "the verse continues the number's paragraph";
    EXPECT_EQ(doc.GetItemPara(1), doc.GetItemPara(0));
    // The number was added with a base style, so an index past the base styles shows that
    // rendering gave its item a new style instead of altering the shared one.
    EXPECT_GE(doc.GetItemPara(0), BaseParaStyleCount) << "no base paragraph style taken";
    EXPECT_EQ(helper.ColorList.size(), colors) << "the verse's colours do not carry over";
    for (int i = 0; i < BaseParaStyleCount; ++i)
        EXPECT_EQ(sheet.ParaStyle(i).Border, MakeBibleDefStyle().ParaStyle(i).Border) << "borders given back";
}

TEST_F(VersePipelineTest, LinksKeepTheirTargetBeforeTheFlags) {
    Config::Write(*GetConfigIni(), LinksSettings::kViewStrongs.For(View), true);
    Load(kjv);
    Render(kjv, MakeBCV(43, 3, 16), {}, "VLIDX:3");
    int links = 0;
    // The extra text comes before the verse and module flags, and a link target stays at the very
    // front of the tag, where rfind at position 0 looks for it.
    for (int i = 1; i < doc.ItemCount(); ++i) {
        const std::string& tag = doc.GetItemTag(i);
        EXPECT_TRUE(EndsWith(tag, "|VLIDX:3|verse:43.3.16|modid:kjv")) << tag;
        if (tag.rfind("ov://", 0) == 0) {
            ++links;
            EXPECT_NE(tag.find("_STRONG_G"), std::string::npos) << tag;
        }
    }
    // Without this check the test would also pass if no link had been made.
    EXPECT_GT(links, 0);
}

TEST_F(VersePipelineTest, SearchHitsMarkedInTheirOwnBibleOnly) {
    Load(kjv);
    TVsRef hits;
    hits.VerseIndex = John3v16;
    // Counted out: the paragraph sign is 0, a blank 1, "For" 2 to 4, a blank 5, so "God" is 6 to 8
    // and the end, 9, is exclusive.
    hits.HitStarts = {6}; // in the plain text, which begins "\u00B6 For God"
    hits.HitEnds = {9};
    hits.HitWords = {15}; // term 15 takes the first colour, as term 0 does
    const struct {
        TVolumePtr found;
        bool marked;
    } cases[] = {{kjv, true}, {para, false}, {nullptr, false}};
    // The same hits are offered with a different owner each time. A record without a Bible marks
    // nothing; it does not count for each of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found ? c.found->Name().toStdString() : std::string("no Bible"));
        doc.Clear();
        hits.Volume = c.found;
        Render(kjv, MakeBCV(43, 3, 16), {hits});
        QString marked;
        for (int i = 1; i < doc.ItemCount(); ++i) {
            const TRVTextStyle& style = sheet.TextStyle(doc.GetItemStyle(i));
            if (style.BackColor != clNone) {
                EXPECT_EQ(style.BackColor, TColor(0x0000FFFF));
                marked += doc.GetItemText(i);
            }
        }
        EXPECT_EQ(marked, c.marked ? QStringLiteral("God") : QString()) << Dump();
    }
}

TEST_F(VersePipelineTest, ParagraphMarksOffKeepWordsApart) {
    Load(para);
    ASSERT_TRUE(para->HasParagraphs());
    ASSERT_FALSE(helper.FormatOptions.ShowParagraphs);
    // The source is "In<CM>the  beginning <CM>was". The first mark has no blank beside it and
    // becomes one, the second has one already and just vanishes, and the second of the two blanks
    // turns into a zero-width space.
    Render(para, MakeBCV(40, 1, 1));
    // The mark between two words becomes a blank; the extra blanks keep
    // their places as zero-width spaces.
    EXPECT_EQ(Text(), QStringLiteral(u"In the \u200Bbeginning was"));
}

TEST_F(VersePipelineTest, VerseNumberTakesTheIndentOfTheText) {
    Config::Write(*GetConfigIni(), LinksSettings::kViewParagraphMode.For(View), true);
    Load(para);
    ASSERT_TRUE(helper.FormatOptions.ShowParagraphs);
    Render(para, MakeBCV(40, 1, 3));
    ASSERT_GT(doc.ItemCount(), 1) << Dump();
    // The number was added before the indent of the text was known, so rendering has to move item
    // 0 to the indented style too. At 1440 twips and 96 pixels to the inch, 900 twips make 60
    // pixels.
    const TRVParaStyle& number = sheet.ParaStyle(doc.GetItemPara(0));
    EXPECT_EQ(number.LeftIndent, 60) << "900 twips";
    EXPECT_EQ(number.FirstIndent, 0);
    EXPECT_EQ(doc.GetItemPara(1), doc.GetItemPara(0));
    EXPECT_EQ(Text(), QStringLiteral("indented words"));
}

TEST_F(VersePipelineTest, InvalidReferenceAddsNothing) {
    Load(kjv);
    doc.AddNL(QStringLiteral("x"), 0, 0);
    helper.BeginVerse();
    EXPECT_NO_THROW(RvBibleUtil::RenderVerse(doc, MakeBCV(0, 0, 0), {}, kjv, helper, {}, 10));
    EXPECT_EQ(Text(0), QStringLiteral("x"));
}

TEST(VersePipelineParts, ParagraphRuns) {
    TParsingHelper helper;
    const auto run = [&](const std::string& text) {
        return helper.ParagraphRunRegex->Replace(
            text, [](const IMatchPtr& m) { return RvBibleUtil::ParagraphRunCallback(*m); });
    };
    // A mark with no blank beside it turns into a blank wrapped in NB tags, also at the end of the
    // text. A blank on either side is enough, and the mark is then dropped.
    EXPECT_EQ(run("word<CM>word"), "word<NB> <Nb>word");
    EXPECT_EQ(run("word <CM>word"), "word word");
    EXPECT_EQ(run("word<CM> word"), "word word");
    EXPECT_EQ(run("end<CM>"), "end<NB> <Nb>");
}

TEST(VersePipelineParts, LeadingBlanks) {
    std::string text = "   a b";
    RvBibleUtil::LeadingBlanksToZwsp(text);
    // Each leading blank becomes one zero-width space of three bytes. The literal is split because
    // "a" is a hex digit and would otherwise be read as part of the last escape.
    EXPECT_EQ(text, "\xE2\x80\x8B\xE2\x80\x8B\xE2\x80\x8B" "a b");
    text = "a ";
    RvBibleUtil::LeadingBlanksToZwsp(text);
    EXPECT_EQ(text, "a ");
}

TEST_F(VersePipelineTest, FindVsRefMatchesVerseAndBible) {
    const auto ref = [](int verse, const TVolumePtr& volume, int start) {
        TVsRef r;
        r.VerseIndex = int16_t(verse);
        r.Volume = volume;
        if (start >= 0)
            r.HitStarts = {start};
        return r;
    };
    // A negative start leaves HitStarts empty. Verse 7 has two kjv records around the para one, so
    // the cases tell the first match of a Bible from the first match of the verse.
    const TVsRefArray refs = {ref(5, nullptr, -1), ref(7, kjv, 1), ref(7, para, 2), ref(7, kjv, 3)};
    const struct {
        int verse;
        TVolumePtr volume;
        std::vector<int32_t> starts;
    } cases[] = {
        {7, kjv, {1}},     // the first record of that Bible
        {7, para, {2}},    // though not the first of the verse
        {7, nullptr, {}},  // no Bible takes another's hits
        {5, kjv, {}},      // the verse has no record of that Bible
        {9, para, {}},     // nor any record at all
    };
    for (const auto& c : cases) {
        const TVsRef found = RvBibleUtil::FindVsRef(refs, c.verse, c.volume);
        EXPECT_EQ(found.HitStarts, c.starts) << c.verse << " " << (c.volume ? c.volume->Name().toStdString() : "-");
        // The verse index is filled in even when no record matched, so the caller gets a usable
        // record without hits.
        EXPECT_EQ(found.VerseIndex, c.verse);
    }
}

} // namespace
