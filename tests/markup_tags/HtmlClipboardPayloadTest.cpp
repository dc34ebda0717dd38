/*
 * Checks the byte string built for putting an HTML fragment on the clipboard, and the plain text
 * made from the same fragment. The payload is a text header with byte offsets, an HTML document
 * around the fragment and a terminating zero. One test pins every byte, and another reads the
 * offsets back and cuts the payload at them. The rest cover the size limit and the plain text
 * rules.
 */
#include "markup/tags/uUtils2.h"

#include "foundation/base/ovExceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The header number after the key.
long Number(const std::string& payload, const std::string& key) {
    // The numbers are padded with zeros to eight digits, and stol reads them as decimal in spite
    // of the leading zeros.
    const size_t at = payload.find(key + ":");
    EXPECT_NE(at, std::string::npos) << key;
    return std::stol(payload.substr(at + key.size() + 1, 8));
}

TEST(HtmlClipboardPayload, ExactBytesOfAFragment) {
    const std::string fragment = "<b>ab</b>c";
    ASSERT_EQ(fragment.size(), 10u);
    // The five header lines take 13 + 20 + 18 + 24 + 22 = 97 bytes, where the document starts. Its
    // opening part takes 172, so the fragment starts at 269 and its 10 bytes end at 279. The
    // closing 32 bytes lead to 311, and the final zero lies outside that range.
    const std::string expected = std::string("Version:1.0\r\n"
                                             "StartHTML:00000097\r\n"
                                             "EndHTML:00000311\r\n"
                                             "StartFragment:00000269\r\n"
                                             "EndFragment:00000279\r\n"
                                             "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"
                                             "<html><head><META http-equiv=Content-Type content=\"text/html; "
                                             "charset=utf-8\"></head><body><!--StartFragment-->"
                                             "<b>ab</b>c"
                                             "<!--EndFragment--></body></html>")
                               + '\0';
    EXPECT_EQ(Utils2::BuildHtmlClipboardPayload(fragment), expected);
}

// Whatever the fragment, the numbers point where they say.
TEST(HtmlClipboardPayload, OffsetsPointAtTheirParts) {
    // The last fragment has 11 characters in 15 bytes, so an offset counted in characters would
    // end the fragment at 280 instead of 284.
    for (const std::string& fragment : {std::string(), std::string("x"), std::string("\xC3\xA9\xE2\x82\xAC <i>\xCE\xB1</i>")}) {
        const std::string payload = Utils2::BuildHtmlClipboardPayload(fragment);
        const long startHtml = Number(payload, "StartHTML"), endHtml = Number(payload, "EndHTML");
        const long startFragment = Number(payload, "StartFragment"), endFragment = Number(payload, "EndFragment");
        EXPECT_EQ(startHtml, 97);
        EXPECT_EQ(startFragment, 269);
        EXPECT_EQ(endFragment, 269 + long(fragment.size())) << "bytes, not characters";
        EXPECT_EQ(endHtml, 301 + long(fragment.size()));
        EXPECT_EQ(payload.size(), size_t(endHtml) + 1) << "only the terminating zero follows";
        EXPECT_EQ(payload.back(), '\0');
        EXPECT_EQ(payload.compare(size_t(startHtml), 9, "<!DOCTYPE"), 0);
        EXPECT_EQ(payload.substr(size_t(startFragment), fragment.size()), fragment);
        EXPECT_EQ(payload.substr(size_t(endHtml) - 7, 7), "</html>");
        EXPECT_EQ(payload.substr(size_t(startHtml), size_t(endHtml - startHtml)),
                  Utils2::HtmlClipboardDocument(fragment));
    }
}

TEST(HtmlClipboardPayload, FragmentBeyondTheHeaderDigitsRefused) {
    // The end offsets would need nine digits, one more than the header fields hold.
    const std::string huge(100'000'000, 'a');
    EXPECT_THROW(Utils2::BuildHtmlClipboardPayload(huge), ERangeError);
}

TEST(HtmlClipboardPayload, PlainText) {
    // Only the lower-case <br> becomes a line break, and a space right after it is dropped. Notes
    // are hidden with their text, other tags lose just their brackets and names, and entities such
    // as &amp; are passed on undecoded.
    struct Case {
        const char* fragment;
        const char16_t* text;
    } const cases[] = {
        {"Gen 1:1<br>Gen 1:2", u"Gen 1:1\r\nGen 1:2"},
        {"Gen 1:1<BR>Gen 1:2", u"Gen 1:1Gen 1:2"}, // removed as a tag, no line break
        {"a<br> b", u"a\r\nb"},
        {"<a href=\"ov://bible/43.3.16\">John 3:16</a>", u"John 3:16"},
        {"word<RF>a note<Rf> end", u"word end"},
        {"&amp; \xCE\xB1", u"&amp; \u03B1"},
        {"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils2::HtmlFragmentToText(c.fragment), QString::fromUtf16(c.text)) << c.fragment;
}

} // namespace
