/*
 * Renders Bible passages as a pop-up into an in-memory rich-text document and checks the items,
 * link tags, styles and background colour that come out. Settings go into the ini before
 * rendering, because the Render helper reads the view options and the pop-up settings from there
 * on each call. The document and its style sheet live as long as one test, so a test that renders
 * more than once clears the document in between. Two tests hand the renderer settings of their own
 * instead of those from the ini.
 */
#include "markup/render/PopupRenderer.h"

#include "foundation/base/ScopedHook.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/uDataMod.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/RenderSettings.h"
#include "platform/richtext/RVStyle.h"
#include "tests/markup_render/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// A zero end reference makes a range of one verse: its heading link reads 43.3.16, while the range
// below gives 43.3.17-43.3.18.
const TBCVR John3v16Range{MakeBCV(43, 3, 16), 0};
const TBCVR John3v17to18{MakeBCV(43, 3, 17), MakeBCV(43, 3, 18)};

class PopupTest : public RenderFixture {
protected:
    // Returns the background colour the renderer reports. Extra Bibles need both extra set to true
    // and a list in the settings, so a test that wants them must supply both.
    TColor Render(const TBCVRs& ranges, bool headings = true, bool extra = false, const QString& section = View) {
        return RvBibleUtil::RenderPopup(doc, fix, ranges, {}, headings, RvBibleUtil::LoadViewOptions(section),
                                        RvBibleUtil::ReadPopupSettings(), extra);
    }
    void SetGeneral(const Config::TString& setting, const QString& value) {
        Config::Write(Ini(), setting, value);
    }
    // The heading links of the document, in order: their targets.
    std::vector<std::string> HeadingLinks() const {
        std::vector<std::string> links;
        // rfind with position 0 can match at the start only, so this is a prefix test that leaves
        // out the verse items, whose tags merely contain a reference.
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItemTag(i).rfind("ov://bible.*?id=", 0) == 0)
                links.push_back(doc.GetItemTag(i));
        return links;
    }
    // The paragraph style of the item whose text is the heading's title.
    std::optional<TRVParaStyle> TitleParagraph(const QString& shortTitle, int nth = 0) const {
        // nth falls only when an item matches, because the right side of the && runs after the
        // text test. With nth 1 the first match compares 1 and leaves 0, and the second match
        // returns its paragraph style.
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItemText(i).contains(u" (" + shortTitle + u')') && nth-- == 0)
                return sheet.ParaStyle(doc.GetItemPara(i));
        return std::nullopt;
    }

    // Must stay above doc, which is constructed from it: members are built in the order of their
    // declaration.
    TRVStyle sheet = MakeBibleDefStyle();
    TRVDocument doc{sheet};
};

TEST_F(PopupTest, OnePassageInOneBibleUnderACentredHeading) {
    Config::Write(Ini(), LinksSettings::kViewDefBackColor.For(View), 0x00102030);
    Config::Write(Ini(), LinksSettings::kViewDefLinkColor.For(View), 0x00405060);
    Config::Write(Ini(), LinksSettings::kViewDefHeaderColor.For(View), 0x00708090);
    const TColor back = Render({John3v16Range});
    EXPECT_EQ(back, TColor(0x00102030));
    // The colour checks sit inside conditions and would pass unnoticed if no item matched. The
    // count proves that both ran, once for the link and once for the header.
    int coloured = 0;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        // The heading line's fixed colours 9 and 10: the link and the header.
        const TColor color = sheet.TextStyle(doc.GetItemStyle(i)).Color;
        if (doc.GetItemTag(i) == "ov://bible.*?id=43.3.16") {
            EXPECT_EQ(color, TColor(0x00405060));
            ++coloured;
        }
        if (doc.GetItemText(i).contains(QStringLiteral("(FIX)"))) {
            EXPECT_EQ(color, TColor(0x00708090));
            ++coloured;
        }
    }
    EXPECT_EQ(coloured, 2) << Dump(doc);
    EXPECT_EQ(HeadingLinks(), std::vector<std::string>{"ov://bible.*?id=43.3.16"}) << Dump(doc);
    const auto title = TitleParagraph(QStringLiteral("FIX"));
    ASSERT_TRUE(title) << Dump(doc);
    // One passage in one Bible is the case that gets a centred title; a second passage or a second
    // Bible moves it to the left, as later tests check.
    EXPECT_EQ(title->Alignment, TRVAlignment::Center);
    const QString text = Text(doc);
    EXPECT_TRUE(text.contains(GlobalUtils::BCVRToDisplayText(John3v16Range, 1))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("so loved the world"))) << text.toStdString();
    EXPECT_GT(CountTagged(doc, "|verse:43.3.16|modid:fix"), 0);
    // The loop covers the whole sheet, not just the styles the document uses: hovering underlines
    // the text but leaves its colour as it was.
    for (const TRVTextStyle& style : sheet.TextStyles()) {
        EXPECT_EQ(style.HoverColor, style.Color) << style.StyleName.toStdString();
        EXPECT_EQ(style.HoverEffects, rvheUnderline);
    }
}

TEST_F(PopupTest, WithoutHeadingsOnlyTheVerses) {
    Render({John3v17to18}, false);
    EXPECT_TRUE(HeadingLinks().empty());
    EXPECT_FALSE(Text(doc).contains(QStringLiteral("(FIX)")));
    // Verse 18 is the end of the range, so finding it shows that rendering went on past the first
    // verse.
    EXPECT_GT(CountTagged(doc, "|verse:43.3.18|modid:fix"), 0) << Dump(doc);
}

TEST_F(PopupTest, TwoPassagesLeftAlignedInOrder) {
    Render({John3v16Range, John3v17to18});
    EXPECT_EQ(HeadingLinks(), (std::vector<std::string>{"ov://bible.*?id=43.3.16", "ov://bible.*?id=43.3.17-43.3.18"}))
        << Dump(doc);
    // nth selects the heading of each passage in turn; both need the left alignment and the space
    // above, the first one included.
    for (int nth = 0; nth < 2; ++nth) {
        const auto title = TitleParagraph(QStringLiteral("FIX"), nth);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->Alignment, TRVAlignment::Left);
        EXPECT_GT(title->SpaceBefore, 0);
    }
    const QString text = Text(doc);
    // Verse 16 holds the first phrase and verse 17 the second, so their positions show the order
    // of the passages in the text.
    EXPECT_LT(text.indexOf(QStringLiteral("so loved")), text.indexOf(QStringLiteral("sent not")));
}

TEST_F(PopupTest, WholeChapterIsWidenedToItsVerses) {
    // Verse 0 with no end reference stands for the whole chapter. John 3 has 36 verses, so the
    // result must run from 3:1 to 3:36 and stop before 4:1.
    Render({{MakeBCV(43, 3, 0), 0}}, false);
    // The bar after the verse number matters: without it 43.3.1 would also match 43.3.16.
    EXPECT_GT(CountTagged(doc, "|verse:43.3.1|modid:fix"), 0) << Dump(doc);
    EXPECT_GT(CountTagged(doc, "|verse:43.3.36|modid:fix"), 0);
    EXPECT_EQ(CountTagged(doc, "|verse:43.4.1|"), 0);
}

TEST_F(PopupTest, ExtraBiblesWithoutRepeats) {
    // The list names the link's own Bible and repeats another. What remains is fix, then rtl: two
    // headings from three entries, with the link's Bible first although the list starts with rtl.
    SetGeneral(RenderSettings::kPopupExtraBibles, QStringLiteral("rtl,fix,rtl"));
    Render({John3v16Range}, true, true);
    EXPECT_EQ(HeadingLinks().size(), 2u) << Dump(doc);
    const QString text = Text(doc);
    EXPECT_LT(text.indexOf(QStringLiteral("(FIX)")), text.indexOf(QStringLiteral("(RTL)")));
    EXPECT_EQ(text.count(QStringLiteral("(FIX)")), 1);
    const auto fixTitle = TitleParagraph(QStringLiteral("FIX"));
    const auto rtlTitle = TitleParagraph(QStringLiteral("RTL"));
    ASSERT_TRUE(fixTitle && rtlTitle);
    EXPECT_EQ(fixTitle->Alignment, TRVAlignment::Left) << "two Bibles: no longer centred";
    // The fixture marks this module as right-to-left, which turns its heading to the right while
    // the other one stays left.
    EXPECT_EQ(rtlTitle->Alignment, TRVAlignment::Right);
    EXPECT_TRUE(text.contains(QStringLiteral("R For God"))) << "the extra Bible's own text";
    EXPECT_GT(CountTagged(doc, "|verse:43.3.16|modid:rtl"), 0);

    // Without the request the link's Bible alone.
    doc.Clear();
    // The list is still in the settings; the last argument alone now keeps the extra Bible out.
    Render({John3v16Range}, true, false);
    EXPECT_EQ(HeadingLinks().size(), 1u);
}

TEST_F(PopupTest, BibleLackingThePassageShowsOnlyItsHeading) {
    SetGeneral(RenderSettings::kPopupExtraBibles, QStringLiteral("rtl"));
    // The rtl module is a New Testament and has no Genesis, while fix is a whole Bible.
    const TBCVR genesis{MakeBCV(1, 1, 1), MakeBCV(1, 1, 2)};
    Render({genesis}, true, true);
    EXPECT_TRUE(Text(doc).contains(QStringLiteral("(RTL)"))) << Dump(doc);
    EXPECT_EQ(HeadingLinks().size(), 2u);
    EXPECT_GT(CountTagged(doc, "|verse:1.1.2|modid:fix"), 0);
    // Two headings but no verse item of rtl: the missing passage leaves no empty verses behind.
    EXPECT_EQ(CountTagged(doc, "modid:rtl"), 0);
}

TEST_F(PopupTest, ShiftKeyGatesTheExtraBibles) {
    SetGeneral(RenderSettings::kPopupExtraBibles, QStringLiteral("rtl"));
    Config::Write(Ini(), RenderSettings::kPopupExtraBiblesShift, true);
    for (const bool shift : {false, true}) {
        // The hook replaces the real keyboard state and lives for one pass of the loop, so each
        // pass installs its own answer.
        const TScopedHook<RvBibleUtil::TShiftKeyTest> key(RvBibleUtil::SetShiftKeyTest, [shift] { return shift; });
        doc.Clear();
        Render({John3v16Range}, true, true);
        EXPECT_EQ(Text(doc).contains(QStringLiteral("(RTL)")), shift) << "shift " << shift;
    }
}

TEST_F(PopupTest, PopupStrongOverridesTheView) {
    // An absent key leaves the choice to the view, and a present one overrides it both ways. The
    // last row shows that a present value such as "yes" counts as off, not as absent, since the
    // view alone would show the numbers.
    struct {
        bool view;
        const char* popup; // nullptr: absent
        bool shown;
    } const cases[] = {
        {true, nullptr, true}, {false, nullptr, false}, {true, "0", false}, {false, "1", true}, {true, "yes", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << ", popup.strong " << (c.popup ? c.popup : "absent"));
        Config::Write(Ini(), LinksSettings::kViewStrongs.For(View), c.view);
        if (c.popup)
            SetGeneral(RenderSettings::kPopupStrong, QString::fromLatin1(c.popup));
        else
            Ini().DeleteKey(QStringLiteral("general"), QStringLiteral("popup.strong"));
        doc.Clear();
        Render({John3v16Range}, false);
        // 2316 is the Strong's number the fixture attaches to the word God in John 3:16.
        EXPECT_EQ(Text(doc).contains(QStringLiteral("2316")), c.shown) << Dump(doc);
    }
}

// The pop-up's settings as the caller hands them decide, whatever the
// settings file says meanwhile.
TEST_F(PopupTest, HandedDownSettingsReachThePopup) {
    // The ini is set to contradict the cases below: it names fix and switches the Strong's numbers
    // off, yet the first case expects rtl and the third expects 2316.
    SetGeneral(RenderSettings::kPopupExtraBibles, QStringLiteral("fix"));
    SetGeneral(RenderSettings::kPopupStrong, QStringLiteral("0"));
    Config::Write(Ini(), LinksSettings::kViewStrongs.For(View), true);
    const TScopedHook<RvBibleUtil::TShiftKeyTest> key(RvBibleUtil::SetShiftKeyTest, [] { return false; });
    struct {
        const char* name;
        RvBibleUtil::TPopupSettings popup;
        const char* text;
        bool shown;
    } const cases[] = {
        {"an extra Bible", {QStringLiteral("rtl"), false, {}, {}}, "(RTL)", true},
        {"extra Bibles only with Shift", {QStringLiteral("rtl"), true, {}, {}}, "(RTL)", false},
        {"no switch: the view's Strong's numbers", {{}, false, {}, {}}, "2316", true},
        {"Strong's numbers switched off", {{}, false, false, {}}, "2316", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Clear();
        // Called directly, because the Render helper would read the pop-up settings from the ini.
        RvBibleUtil::RenderPopup(doc, fix, {John3v16Range}, {}, true, RvBibleUtil::LoadViewOptions(View),
                                 c.popup, true);
        EXPECT_EQ(Text(doc).contains(QString::fromLatin1(c.text)), c.shown) << Dump(doc);
    }
}

TEST_F(PopupTest, PopupSettingsAreReadByTheCaller) {
    SetGeneral(RenderSettings::kPopupExtraBibles, QStringLiteral("rtl,fix"));
    Config::Write(Ini(), RenderSettings::kPopupExtraBiblesShift, true);
    SetGeneral(RenderSettings::kPopupMorph, QStringLiteral("1"));
    const RvBibleUtil::TPopupSettings popup = RvBibleUtil::ReadPopupSettings();
    // The list is handed on as written; repeats and the link's own Bible are dealt with when
    // rendering.
    EXPECT_EQ(popup.ExtraBibles, QStringLiteral("rtl,fix"));
    EXPECT_TRUE(popup.ExtraBiblesShift);
    EXPECT_EQ(popup.ShowStrongs, std::nullopt) << "absent: the view decides";
    EXPECT_EQ(popup.ShowMorph, std::optional<bool>(true));
}

TEST_F(PopupTest, HeadingTextCannotBreakTheDocument) {
    // A short title with RTF's own characters stays text.
    const TVolumePtr odd = OpenVolume(WriteBible(QStringLiteral("odd.nt"),
                                                 BibleText(NewTestamentLines, {}, "short.title=A}{\\b B\n")));
    // Checked before rendering, so that a failure further down points to the renderer and not to
    // the module file. Put into RTF unescaped, this title would close one group and open a bold
    // one.
    ASSERT_EQ(odd->ShortTitle(), QStringLiteral("A}{\\b B"));
    RvBibleUtil::RenderPopup(doc, odd, {John3v16Range}, {}, true, RvBibleUtil::LoadViewOptions(View), {},
                             false);
    EXPECT_TRUE(Text(doc).contains(QStringLiteral("(A}{\\b B)"))) << Dump(doc);
}

TEST_F(PopupTest, NoVolumeAddsNothing) {
    // A null volume is a permitted input: the colour returned is clNone, and the document gets not
    // even a heading.
    EXPECT_EQ(RvBibleUtil::RenderPopup(doc, nullptr, {John3v16Range}, {}, true,
                                       RvBibleUtil::LoadViewOptions(View), {}, true),
              clNone);
    EXPECT_TRUE(doc.IsEmpty());
}

} // namespace
