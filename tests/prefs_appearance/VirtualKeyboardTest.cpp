// The on-screen keyboard: its document from a Bible's letters, the font it
// takes, its height, and clicks on its links.

#include "prefs/appearance/VirtualKeyboard.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichView.h"
#include "prefs/appearance/uFrmVirtualKeyboard.h"
#include "store/TBibleModule.h"
#include "store/TBibleProperties.h"
#include "store/TVolume.h"
#include "tests/store/VolumeTestSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace VirtualKeyboard;

// One item as "text|style|para|tag", "^" before the text when it starts a
// paragraph.
std::vector<std::string> Items(const TRVDocument& doc) {
    // For example "^a|0|0|97" is the letter a at the start of a paragraph, in text style 0 and
    // paragraph style 0, with the tag 97, its character code.
    std::vector<std::string> items;
    for (int i = 0; i < doc.ItemCount(); ++i)
        items.push_back((doc.GetItem(i).Start != TRVItemStart::Continue ? "^" : "") +
                        doc.GetItemText(i).toStdString() + "|" + std::to_string(doc.GetItemStyle(i)) + "|" +
                        std::to_string(doc.GetItemPara(i)) + "|" + doc.GetItemTag(i));
    return items;
}

class KeyboardDocument : public ::testing::Test {
protected:
    void SetUp() override { SetupStyles(sheet); }
    TRVStyle sheet;
    // Refers to sheet, so it must be declared after it. SetupStyles fills the sheet before a test
    // builds the document.
    TRVDocument doc{sheet};
};

TEST_F(KeyboardDocument, StylesAreTheKeyboardsOwn) {
    ASSERT_EQ(sheet.TextStyleCount(), 4);
    ASSERT_EQ(sheet.ParaStyleCount(), 2);
    const TRVTextStyle& key = sheet.TextStyle(KeyStyle);
    EXPECT_EQ(key.FontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(key.Size(), 14);
    EXPECT_TRUE(key.Jump);
    EXPECT_EQ(key.HoverColor, 0x000080);
    EXPECT_EQ(key.HoverBackColor, 0x00FFFF);
    // Keys and footer links are jumps and react to clicks; the spaces between the keys are not.
    EXPECT_TRUE(sheet.TextStyle(FooterStyle).Jump);
    EXPECT_EQ(sheet.TextStyle(FooterStyle).Style, fsUnderline);
    EXPECT_FALSE(sheet.TextStyle(SpaceStyle).Jump);
    EXPECT_EQ(sheet.TextStyle(DiacriticStyle).Size(), 24);
    EXPECT_EQ(sheet.ParaStyle(RightPara).Alignment, TRVAlignment::Right);
    EXPECT_EQ(sheet.ParaStyle(LeftPara).Alignment, TRVAlignment::Left);
}

TEST_F(KeyboardDocument, LettersBecomeKeysOnLinesSplitByNul) {
    // "a", "β" on one line, a combining acute accent, then after NUL "ש" and
    // a letter beyond the Basic Multilingual Plane (U+1D400).
    QString letters = QStringLiteral("a\u03B2\u0301");
    // NUL is no key. It ends the line and shows up in the result as an empty item that starts the
    // next paragraph, with the tag 0.
    letters += QChar(0);
    // U+1D400 takes two UTF-16 units but must give one key, so the letters have to be read by code
    // point.
    letters += QStringLiteral("\u05E9") + QString::fromUcs4(U"\U0001D400", 1);
    BuildDocument(doc, letters, QStringLiteral("SBL Greek"));
    // A tag is the code point in decimal: U+03B2 gives 946 and U+1D400 gives 119808. Ordinary keys
    // are followed by a space item of their own; the combining accent U+0301 instead stands
    // between two spaces inside its item and has the diacritic style.
    EXPECT_EQ(Items(doc), (std::vector<std::string>{
                              "^a|0|0|97",
                              " |2|0|0",
                              "\xCE\xB2|0|0|946",
                              " |2|0|0",
                              " \xCC\x81 |3|0|769",
                              "^|0|0|0",
                              "\xD7\xA9|0|0|1513",
                              " |2|0|0",
                              "\xF0\x9D\x90\x80|0|0|119808",
                              " |2|0|0",
                              "^Backspace/Delete|1|1|-1",
                              "^Close|1|1|-2",
                          }));
    // The font passed in goes to the keys and the diacritics. The footer keeps Arial, so its two
    // links do not depend on the Bible's font.
    EXPECT_EQ(sheet.TextStyle(KeyStyle).FontName, QStringLiteral("SBL Greek"));
    EXPECT_EQ(sheet.TextStyle(DiacriticStyle).FontName, QStringLiteral("SBL Greek"));
    EXPECT_EQ(sheet.TextStyle(FooterStyle).FontName, QStringLiteral("Arial"));
}

TEST_F(KeyboardDocument, NoLettersLeavesTheTwoLinks) {
    BuildDocument(doc, QString(), QString());
    EXPECT_EQ(Items(doc), (std::vector<std::string>{"^Backspace/Delete|1|1|-1", "^Close|1|1|-2"}));
    // An empty font name leaves the font that SetupStyles chose.
    EXPECT_EQ(sheet.TextStyle(KeyStyle).FontName, QStringLiteral("Tahoma"));
}

TEST(VirtualKeyboardRules, TagsHeadingAndHeight) {
    EXPECT_EQ(TagCode("946"), 946);
    EXPECT_EQ(TagCode("119808"), 119808);
    EXPECT_EQ(TagCode("-2"), -2);
    EXPECT_EQ(TagCode("0"), 0);
    EXPECT_EQ(TagCode(""), 0);
    // The whole tag must be a number that fits an int. Trailing characters and too large values
    // give 0, the same as the tag of a space, and not a part of the number.
    EXPECT_EQ(TagCode("12x"), 0);
    EXPECT_EQ(TagCode("99999999999999"), 0);

    EXPECT_EQ(Heading(QStringLiteral("KJV")), QStringLiteral("Virtual keyboard (KJV)"));
    EXPECT_EQ(Heading(QString()), QStringLiteral("Virtual keyboard ()"));

    // The first two values and 10 more make the height: 200 + 20 + 10 = 230. From the top at 100
    // to the bottom at 1000 there is room for 900, so nothing is cut.
    EXPECT_EQ(WindowHeight(200, 20, 100, 1000), 230);
    // Kept above the work area's bottom, never below 10.
    EXPECT_EQ(WindowHeight(2000, 20, 100, 1000), 900);
    // The room is 1000 - 995 = 5, which is below the minimum, so the result is 10 even though it
    // passes the bottom.
    EXPECT_EQ(WindowHeight(2000, 20, 995, 1000), 10);
}

TEST(VirtualKeyboardWindow, ClicksReachTheHandler) {
    TfrmVirtualKeyboard keyboard;
    keyboard.resize(400, 100);
    QString letters = QStringLiteral("x\u0301");
    letters += QString::fromUcs4(U"\U0001D400", 1);
    keyboard.SetLetters(letters, QStringLiteral("Test"), QStringLiteral("DejaVu Sans"));
    keyboard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&keyboard));
    // Lays the document out, so that the items have the rectangles that the clicks below need.
    keyboard.View()->Format();
    EXPECT_EQ(keyboard.Heading()->text(), QStringLiteral("Virtual keyboard (Test)"));
    // The window must be higher than its document, as the heading takes room as well.
    EXPECT_GT(keyboard.height(), keyboard.View()->DocumentHeight());

    std::vector<int> codes;
    // Clicks the middle of an item with a real mouse event. Item rectangles are in document
    // coordinates and must be turned into those of the viewport. A failed assertion here leaves
    // just the lambda, not the test.
    const auto clickItem = [&keyboard](int itemNo) {
        TRichView& view = *keyboard.View();
        const std::optional<QRect> rect = view.GetItemRect(view.Document(), itemNo);
        ASSERT_TRUE(rect) << itemNo;
        const QPoint at = view.DocumentToClient(rect->center());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    };
    // Without a handler nothing is called.
    clickItem(0);
    keyboard.OnCharClick = [&codes](int code) { codes.push_back(code); };
    const TRVDocument& doc = keyboard.View()->Document();
    // The loop includes the two footer links and skips the spaces, which are no links.
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItemStyle(i) != SpaceStyle)
            clickItem(i);
    // The codes arrive in document order. The accent comes as 0x301 without the spaces around it,
    // U+1D400 comes as one code, and the footer links give -1 and -2.
    EXPECT_EQ(codes, (std::vector<int>{'x', 0x301, 0x1D400, -1, -2}));
    keyboard.close();
}

// Popped up near the bottom of the work area, the window ends there,
// however small that leaves it (never below 10 pixels).
TEST(VirtualKeyboardWindow, EndsAtTheWorkAreasBottom) {
    QWidget owner;
    owner.show();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QString letters;
    // A NUL after each letter puts every key on a line of its own, which makes the document much
    // taller than the rooms tested.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        letters += QChar(c) + QString(QChar(0));
    const struct {
        // The pixels from the top of the window to the bottom of the work area, and the height
        // expected for it. With 3 pixels of room the minimum of 10 wins.
        int room;
        int height;
    } cases[] = {{150, 150}, {40, 40}, {3, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        TfrmVirtualKeyboard keyboard;
        // QRect::bottom() is the last row inside the area, hence the + 1. With an area of rows 0
        // to 999 and a room of 150 the window starts at 850 and has rows 850 to 999.
        keyboard.PopupAt(&owner, work.left() + 10, work.bottom() + 1 - c.room, 300, 100);
        keyboard.SetLetters(letters, QStringLiteral("Test"), QStringLiteral("DejaVu Sans"));
        // Makes sure that the document alone would need more than the largest room, so the height
        // below is the result of the limit. The letters are set after the popup, so the limit must
        // hold then too.
        ASSERT_GT(keyboard.View()->DocumentHeight(), 300) << "a key a line";
        EXPECT_EQ(keyboard.height(), c.height);
        keyboard.hide();
    }
}

} // namespace

namespace {

// The keyboard of a Bible: its letters, short title and font, else the
// query box's font.
class KeyboardOfABible : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        // Makes Gentium the one known font, so the result does not depend on the fonts of the
        // machine.
        TBibleProperties::SetFontNamesProvider([] { return QStringList{QStringLiteral("Gentium")}; });
    }
    void TearDown() override {
        // The provider is set through a static function and would otherwise stay in place for
        // later tests.
        TBibleProperties::SetFontNamesProvider({});
        VolumeFixture::TearDown();
    }
    // Writes a New Testament whose first verse is "αβ", with the given properties added, and opens
    // it. The properties decide the title and the font.
    TVolumePtr Bible(const char* name, const std::string& properties) {
        return OpenVolume(WriteBible(QString::fromLatin1(name),
                                     BibleText(NewTestamentLines, {{1, "\xCE\xB1\xCE\xB2"}}, properties)));
    }
    // Reads the font from the style sheet of the view, where the keys take it from.
    QString KeyFont(const TfrmVirtualKeyboard& keyboard) {
        return keyboard.View()->Style().TextStyle(VirtualKeyboard::KeyStyle).FontName;
    }
};

TEST_F(KeyboardOfABible, TakesTheBiblesFontElseTheQueryFont) {
    TfrmVirtualKeyboard keyboard;
    keyboard.resize(300, 10);
    keyboard.SetVolume(Bible("g.nt", "short.title=GNT\nfont=Gentium\n"), QStringLiteral("Query Font"));
    EXPECT_EQ(keyboard.Heading()->text(), QStringLiteral("Virtual keyboard (GNT)"));
    // The Bible names a font that the provider knows, so it is preferred to the query box's font.
    EXPECT_EQ(KeyFont(keyboard), QStringLiteral("Gentium"));
    // The Bible's letters are keys ("v" and the digits of the other lines,
    // and the Greek of its first verse).
    const TRVDocument& doc = keyboard.View()->Document();
    QStringList keys;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItemStyle(i) == VirtualKeyboard::KeyStyle)
            keys << doc.GetItemText(i);
    EXPECT_TRUE(keys.contains(QStringLiteral("\u03B1")) && keys.contains(QStringLiteral("v")))
        << keys.join(u' ').toStdString();

    // The same keyboard now gets a Bible without a font, so the Gentium of the first one must be
    // replaced and must not stay.
    keyboard.SetVolume(Bible("p.nt", "short.title=Plain\n"), QStringLiteral("Query Font"));
    EXPECT_EQ(KeyFont(keyboard), QStringLiteral("Query Font"));
    // The fallback font reaches the diacritics as well as the keys, so both kinds of key change
    // together.
    EXPECT_EQ(keyboard.View()->Style().TextStyle(VirtualKeyboard::DiacriticStyle).FontName,
              QStringLiteral("Query Font"));
}

} // namespace
