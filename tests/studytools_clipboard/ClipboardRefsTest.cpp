// The clipboard monitor's rules without widgets: references found in copied
// text, the text made ready, the repeat suppression and the window's
// arithmetic.

#include "studytools/clipboard/ClipboardRefs.h"

#include "foundation/versification/ovConst.h"
#include "tests/support/LanguageTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace cr = ClipboardRefs;

namespace {

class ClipboardRefsTest : public EnglishBookNamesTest {};

// "text=display [first-last ...]" of every entry, joined by " | ".
std::string Summary(const TClipRefs& refs) {
    std::string out;
    for (const TClipRef& ref : refs) {
        if (!out.empty())
            out += " | ";
        out += ref.Text.toStdString() + "=" + cr::EntryDisplayText(ref).toStdString();
        for (const TClipRange& range : ref.Ranges)
            out += " " + std::to_string(range.FirstIndex) + "-" + std::to_string(range.LastIndex);
    }
    return out;
}

TEST_F(ClipboardRefsTest, ReferencesOfCopiedText) {
    const struct {
        const char* text;
        const char* found;
    } cases[] = {
        // "1" ends a run that names no book: it is read again with "John 4:8".
        {"Read John 3:16 and 1 John 4:8.",
         "John 3:16=John 3:16 26137-26137 | 1 John 4:8=1 John 4:8 30612-30612"},
        // The numeral swallowed by the first run (read there as a chapter)
        // comes back for the second.
        {"John 3:16; 2 John 1:3", "John 3:16; 2=John 3:16; 2:1-25 26137-26137 26097-26121 | "
                                  "2 John 1:3=2 John 1:3 30649-30649"},
        // A whole chapter is its verses; a verse beyond the chapter its last.
        {"see Jude 3, Ps 117", "Jude 3=Jude 1:3 30676-30676 | Ps 117=Psalms 117:1-2 15869-15870"},
        {"Gen 1:1-3; 2:4 and Rom 8:28-99", "Gen 1:1-3; 2:4=Genesis 1:1-3; 2:4 1-3 35-35 | "
                                           "Rom 8:28-99=Romans 8:28-39 28145-28156"},
        {"II Sam 3:1", "II Sam 3:1=2 Samuel 3:1 8083-8083"},
        // A range into the next chapter names it.
        {"John 3:16-4:3", "John 3:16-4:3=John 3:16-4:3 26137-26160"},
        {"no reference, only 3 apples 4:5", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Summary(cr::FindClipboardRefs(QString::fromUtf8(c.text))), c.found) << c.text;
}

TEST_F(ClipboardRefsTest, ManyNumbersThatNameNoBookBeforeAReference) {
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += u"page "_s + QString::number(i % 97 + 1) + u", "_s;
    text += u"see 1 John 4:8 and 7 more"_s;
    EXPECT_EQ(Summary(cr::FindClipboardRefs(text)), "1 John 4:8=1 John 4:8 30612-30612");
}

// A long list of references (here a whole Psalm 12 800 times, 100K
// characters) stops at the verses the window shows: the last reference
// keeps the verses up to there, and the search says that it cut.
TEST_F(ClipboardRefsTest, TheSearchStopsAtTheVersesShown) {
    QString psalms;
    for (int i = 0; i < 12800; ++i)
        psalms += u"Ps 119; "_s;
    QString verses;
    for (int i = 0; i < 150; ++i)
        verses += u"Jn 3:16, "_s;
    const struct {
        QString text;
        size_t entries;
        int verses;
        bool cut;
    } cases[] = {
        {psalms, 6, cr::MaxShownVerses, true},
        {verses, size_t(cr::MaxShownRefs), cr::MaxShownRefs, true},
        {u"Ps 119; Ps 119"_s, 2, 352, false},
    };
    for (const auto& c : cases) {
        bool cut = false;
        const TClipRefs refs = cr::FindClipboardRefs(c.text, &cut);
        int count = 0;
        for (const TClipRef& ref : refs)
            for (const TClipRange& range : ref.Ranges)
                count += range.LastIndex - range.FirstIndex + 1;
        EXPECT_EQ(refs.size(), c.entries) << c.text.left(20).toStdString();
        EXPECT_EQ(count, c.verses) << c.text.left(20).toStdString();
        EXPECT_EQ(cut, c.cut) << c.text.left(20).toStdString();
    }
    // The sixth Psalm 119 keeps verses 1 to 120 (5 x 176 before it).
    const TClipRefs refs = cr::FindClipboardRefs(psalms);
    ASSERT_EQ(refs.size(), 6u);
    EXPECT_EQ(cr::EntryDisplayText(refs.back()), u"Psalms 119:1-120"_s);
}

TEST_F(ClipboardRefsTest, VerseListItemsPackTheCountAbove16Bits) {
    const TClipRefs refs = cr::FindClipboardRefs(u"John 3:16-18; 4:1"_s);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(cr::EntryDisplayText(refs[0]), u"John 3:16-18; 4:1"_s);
    EXPECT_EQ(cr::VerseListItems(refs[0]), (std::vector<uint32_t>{26137u | (2u << 16), 26158u}));
}

TEST(ClipboardText, TrimmedCutAndJoined) {
    const struct {
        QString raw;
        int maxSize;
        QString text;
        bool truncated;
    } cases[] = {
        {u"\t  John 3:16\r\n"_s, 100, u"John 3:16"_s, false},
        {u"a\r\nb\nc"_s, 100, u"a b\nc"_s, false},
        {QString(150000, u'x'), 100, QString(102400, u'x'), true},
        {QString(1024, u'y') + u"John 3:16"_s, 1, QString(1024, u'y'), true},
        {u"   "_s, 100, QString(), false},
    };
    for (const auto& c : cases) {
        const cr::TClipboardText text = cr::PrepareClipboardText(c.raw, c.maxSize);
        EXPECT_EQ(text.Text, c.text) << c.raw.left(20).toStdString();
        EXPECT_EQ(text.Truncated, c.truncated) << c.raw.left(20).toStdString();
    }
}

TEST(ClipboardText, ASecondNoticeWithin150msIsDropped) {
    cr::TRepeatFilter filter;
    filter.Reset(1000);
    EXPECT_TRUE(filter.Accept(u"John 3:16"_s, 1010));
    EXPECT_FALSE(filter.Accept(u"John 3:16"_s, 1100));
    EXPECT_TRUE(filter.Accept(u"John 3:16"_s, 1300)); // 200 ms after the last notice
    EXPECT_TRUE(filter.Accept(u"Rom 8:28"_s, 1310));  // another text
    EXPECT_TRUE(filter.Accept(u"Rom 8:28"_s, 5));     // the clock ran over
}

TEST(ClipboardViewerRules, PlacementModes) {
    const QRect work(0, 0, 1280, 870);
    const QSize size(370, 300);
    const struct {
        int mode;
        QPoint pointer, current, expected;
    } cases[] = {
        {0, {500, 500}, {10, 10}, {910, 570}},
        {1, {500, 500}, {10, 10}, {0, 570}},
        {2, {500, 500}, {10, 10}, {910, 0}},
        {3, {500, 500}, {10, 10}, {0, 0}},
        {4, {500, 400}, {10, 10}, {500, 405}},
        {4, {1270, 860}, {10, 10}, {910, 570}}, // near the corner: its corner on the work area's
        {5, {500, 500}, {100, 200}, {100, 200}},
        {5, {500, 500}, {1200, 800}, {910, 570}},
        {6, {500, 500}, {1200, 800}, {1200, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cr::PlaceViewer(c.mode, work, size, c.pointer, c.current), c.expected) << c.mode;
    // A work area that does not start at 0 (a second monitor, a top panel).
    EXPECT_EQ(cr::PlaceViewer(0, QRect(1280, 30, 1920, 1050), size, {}, {}), QPoint(2830, 780));
    // Kept inside the left and top edges too: the pointer over a top panel,
    // a place left on a screen on the left that is gone, a window larger
    // than the work area.
    const QRect panel(0, 30, 1280, 840);
    EXPECT_EQ(cr::PlaceViewer(4, panel, size, {500, 10}, {}), QPoint(500, 30));
    EXPECT_EQ(cr::PlaceViewer(5, panel, size, {}, {-1600, 200}), QPoint(0, 200));
    EXPECT_EQ(cr::PlaceViewer(4, panel, QSize(1400, 900), {500, 400}, {}), QPoint(0, 30));
}

TEST(ClipboardViewerRules, AutoCloseAndPointer) {
    EXPECT_EQ(cr::AutoCloseSeconds(true, 5, true), -5);
    EXPECT_EQ(cr::AutoCloseSeconds(true, 5, false), 5);
    EXPECT_EQ(cr::AutoCloseSeconds(false, 5, true), 0);

    const QRect window(100, 100, 370, 300);
    const QPoint shown(200, 200);
    EXPECT_FALSE(cr::PointerLeft({215, 185}, shown, window)); // 15 pixels away
    EXPECT_FALSE(cr::PointerLeft({300, 300}, shown, window)); // over the window
    EXPECT_FALSE(cr::PointerLeft({475, 300}, shown, window)); // within 10 pixels of it
    EXPECT_TRUE(cr::PointerLeft({481, 300}, shown, window));
    EXPECT_TRUE(cr::PointerLeft({200, 60}, shown, window));
}

TEST(ClipboardViewerRules, ZoomStopsAt8And1000) {
    int ppi = 0;
    for (int i = 0; i < 100; ++i)
        ppi = cr::ZoomOutPpi(ppi);
    EXPECT_EQ(ppi, 8);
    for (int i = 0; i < 300; ++i)
        ppi = cr::ZoomInPpi(ppi);
    EXPECT_EQ(ppi, 1000);
    EXPECT_EQ(cr::ZoomInPpi(0), 100);
}

TEST(ClipboardViewerRules, HoverColourOfDarkAndLightBackgrounds) {
    EXPECT_EQ(cr::HoverColor(0xFFFFFF, false), 0xC3C3C3u);
    EXPECT_EQ(cr::HoverColor(0x102030, true), 0x4C5C6Cu);
    EXPECT_EQ(cr::HoverColor(0x20F0FF, true), 0x5CFFFFu);  // kept within 255
    EXPECT_EQ(cr::HoverColor(0x2080FF, false), 0x0044C3u); // and above 0
}

} // namespace
