/*
 * Copies one HTML fragment and reads it back from the real clipboard as HTML and as text, while
 * recording how the clipboard monitor is suspended and resumed around the copy.
 */
#include "markup/ui/HtmlClipboard.h"

#include "foundation/base/ScopedHook.h"
#include "markup/tags/uUtils2.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HtmlClipboard, OneCopyPutsHtmlAndText) {
    std::vector<std::string> calls;
    // Declared after calls, the hooks are destroyed before the vector their lambdas write to.
    const TScopedHook<Utils2::TClipboardMonitorHooks> hooks(
        Utils2::SetClipboardMonitorHooks,
        {[&] { calls.push_back("suspend"); }, [&] { calls.push_back("resume"); }});
    // The last three bytes are one UTF-8 dash, U+2013 in the text below. In the plain text the
    // link keeps just its words and the br becomes a carriage return and line feed.
    const std::string fragment = "<a href=\"ov://bible/43.3.16\">Jn 3:16</a><br>Jn 3:17 \xE2\x80\x93";
    Utils2::CopyHtmlToClipboard(fragment, 0, true);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasHtml());
    EXPECT_EQ(data->data(QStringLiteral("text/html")).toStdString(), Utils2::HtmlClipboardDocument(fragment));
    EXPECT_EQ(data->text(), QStringLiteral(u"Jn 3:16\r\nJn 3:17 \u2013"));
    EXPECT_EQ(calls, (std::vector<std::string>{"suspend", "resume"}));

    calls.clear();
    Utils2::CopyHtmlToClipboard("plain", 0, false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("plain"));
    EXPECT_TRUE(calls.empty()) << "the monitor is told only when asked";
}

} // namespace
