// HTML note bodies into RTF: text and link targets survive, the page
// wrapping and the "&pi" repair, one converter for many bodies.

#include "platform/richview/THtml2RtfConverter.h"

#include "foundation/text/MarkupEscapes.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"

#include <gtest/gtest.h>

namespace {

// The text of the RTF read back, items joined, and the tags of its links.
struct ReadBack {
    // Items are joined without separators, so paragraph breaks don't show here.
    QString text;
    std::vector<std::string> links;
};

// Loads the RTF into a fresh document. A failed load is reported with EXPECT, since a fatal ASSERT
// can't be used in a function that returns a value.
ReadBack Read(const std::string& rtf) {
    TRVStyle sheet;
    TRVDocument doc(sheet);
    EXPECT_TRUE(LoadRTF(doc, rtf));
    ReadBack back;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        back.text += doc.GetItemText(i);
        // A tag counts as a link only if the item's text style is a jump, so a tag on plain text
        // is left out.
        if (!doc.GetItemTag(i).empty() && sheet.TextStyle(doc.GetItemStyle(i)).Jump)
            back.links.push_back(doc.GetItemTag(i));
    }
    return back;
}

TEST(Html2RtfConverter, ALinkBecomesAHyperlinkFieldWithItsTarget) {
    THtml2RtfConverter converter;
    const std::string target = "ov://bible.*?id=43.3.16";
    const std::string rtf = converter.Convert("<p>Read <a href=\"" + target + "\">John 3:16</a> today</p>");
    // Searching backwards from position 0 can match only at the very start.
    ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(rtf.find("HYPERLINK \"" + target + "\""), std::string::npos) << rtf;
    const ReadBack back = Read(rtf);
    EXPECT_EQ(back.text, QStringLiteral("Read John 3:16 today"));
    EXPECT_EQ(back.links, std::vector<std::string>{target});
}

TEST(Html2RtfConverter, ABodyIsReadAsUtf8UnlessItsPageDeclaresItsCharset) {
    THtml2RtfConverter converter;
    // The bytes are UTF-8 for an accented e and a dash. "&pi" without its semicolon must stay as
    // written and not become the Greek letter.
    EXPECT_EQ(Read(converter.Convert("<b>caf\xC3\xA9</b> \xE2\x80\x94 &pi x")).text,
              QStringLiteral("caf\u00E9 \u2014 &pi x"));
    // The single byte E9 is an accented e in windows-1252 but incomplete as UTF-8, so the text
    // comes out right only if the declared charset is used.
    const std::string page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                             "charset=windows-1252\"></head><body>caf\xE9</body></html>";
    EXPECT_EQ(Read(converter.Convert(page)).text, QStringLiteral("caf\u00E9"));
}

TEST(Html2RtfConverter, EachBodyIsConvertedOnItsOwn) {
    THtml2RtfConverter converter;
    EXPECT_EQ(Read(converter.Convert("<p>first</p>")).text, QStringLiteral("first"));
    // An exact match shows that nothing of the first body is left in the converter.
    EXPECT_EQ(Read(converter.Convert("<p>second</p>")).text, QStringLiteral("second"));
}

} // namespace
