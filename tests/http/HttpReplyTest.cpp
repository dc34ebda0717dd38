// What a transfer reads of an address and of reply headers.

#include "platform/http/HttpReply.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The scheme is matched without regard to case, while the host keeps its spelling. The object is
// empty when the address has no path.
TEST(SplitURL, SchemesPortsAndObjectPaths) {
    struct Case {
        const char* url;
        bool known, secure;
        const char* host;
        // A missing port gives the scheme's default, 443 or 80. An empty one gives 0, as does
        // 99999, which exceeds 65535. Reading stops at the first character that is no digit, so
        // 12ab gives 12.
        int port;
        const char* object;
    } cases[] = {
        {"https://example.org/a/b?x=1", true, true, "example.org", 443, "/a/b?x=1"},
        {"http://example.org:8080/get.php?id=5", true, false, "example.org", 8080, "/get.php?id=5"},
        {"http://example.org/", true, false, "example.org", 80, "/"},
        {"HTTP://Example.org", true, false, "Example.org", 80, ""},
        {"http://example.org:/x", true, false, "example.org", 0, "/x"},
        {"http://example.org:12ab/x", true, false, "example.org", 12, "/x"},
        {"http://example.org:99999/x", true, false, "example.org", 0, "/x"},
        {"http://[::1]:81/x", true, false, "[::1]", 81, "/x"},
        {"ftp://example.org/x", false, false, "ftp", 0, "//example.org/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const TSplitURL split = SplitURL(c.url);
        EXPECT_EQ(split.Known, c.known);
        EXPECT_EQ(split.Secure, c.secure);
        EXPECT_EQ(split.Host, c.host);
        EXPECT_EQ(split.Port, c.port);
        EXPECT_EQ(split.Object, c.object);
    }
}

// Port 0 is dropped like a default port, an empty object becomes a slash, and an unknown scheme
// gives an empty address.
TEST(SplitURL, JoinsBackWithoutDefaultPorts) {
    EXPECT_EQ(JoinURL(SplitURL("https://h:443/x")), "https://h/x");
    EXPECT_EQ(JoinURL(SplitURL("http://h:8080")), "http://h:8080/");
    EXPECT_EQ(JoinURL(SplitURL("http://h:/x")), "http://h/x");
    EXPECT_EQ(JoinURL(SplitURL("file:///etc/passwd")), "");
}

// The parameter name must be in lower case, so FILENAME gives no name.
TEST(ContentDisposition, ServedNamesAreMadeSafe) {
    struct Case {
        const char* value;
        QString name;
    } cases[] = {
        {R"(attachment; filename="a b.zip")", u"a b.zip"_s},
        {R"(attachment; filename="a b.zip";)", u"a b.zip"_s},
        {"attachment; filename=  plain.ovm;", u"plain.ovm"_s},
        {"attachment; filename=a:b?.zip", u"a_b_.zip"_s},
        {"attachment; filename=../../etc/x", u".._.._etc_x"_s},
        {"attachment; filename=..", QString()},
        {"attachment; filename=\"\"", QString()},
        {"attachment; FILENAME=x.zip", QString()},
        {"inline", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // QString compares null and empty as equal, so either one passes where no name is
        // expected.
        EXPECT_EQ(ContentDispositionFileName(c.value), c.name);
    }
}

// A new status line discards what was read before, so the redirect's length 12 and file name are
// gone.
TEST(ReplyHeaders, OnlyTheLastResponseCounts) {
    THttpReplyHeaders headers;
    for (const char* line : {"HTTP/1.1 302 Found\r\n", "Content-Length: 12\r\n", "Content-Disposition: attachment; filename=a\r\n",
                             "\r\n", "HTTP/1.0 200 OK\r\n", "content-length:  34 \r\n", "\r\n"})
        headers.AddLine(line);
    EXPECT_EQ(headers.Status(), 200);
    EXPECT_EQ(headers.ContentLength(), 34);
    EXPECT_EQ(headers.ContentDisposition(), "");
}

TEST(ReplyHeaders, LengthThatIsNoNumber) {
    for (const char* value : {"Content-Length: abc", "Content-Length: -1", "Content-Length: 12x", "Content-Length:"}) {
        SCOPED_TRACE(value);
        THttpReplyHeaders headers;
        headers.AddLine("HTTP/1.0 200 OK");
        headers.AddLine(value);
        // The header counts as present although its value is unusable, so callers can tell a bad
        // length from a missing one.
        EXPECT_TRUE(headers.HasContentLength());
        EXPECT_FALSE(headers.ContentLength());
    }
}

} // namespace
