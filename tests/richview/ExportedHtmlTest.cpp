// The HTML writer's page read as a page: Qt's HTML reader keeps blanks and
// line breaks as a browser does, by the page's markup and style.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVHtmlWriter.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Blanks and line ends inside a paragraph: a browser shows two blanks as
// one and a line end as a blank unless the page says otherwise.
TEST(ExportedHtml, BlanksAndLineEndsInsideAParagraphStay) {
    const QChar lineBreak(QChar::LineSeparator); // a <br> as Qt reads it
    const struct {
        const char* Name;
        QString Text;
        QString Read;
        bool NoWrap = false;
    } cases[] = {
        {"blanks in a row", QStringLiteral("two  blanks,   three"), QStringLiteral("two  blanks,   three")},
        {"blanks at the start and the end", QStringLiteral("  indented "), QStringLiteral("  indented ")},
        {"blanks where the paragraph does not wrap", QStringLiteral("a  b"), QStringLiteral("a  b"), true},
        {"LF", QStringLiteral("one\ntwo"), QStringLiteral("one") + lineBreak + QStringLiteral("two")},
        {"CR LF", QStringLiteral("one\r\ntwo"), QStringLiteral("one") + lineBreak + QStringLiteral("two")},
        {"CR", QStringLiteral("one\rtwo"), QStringLiteral("one") + lineBreak + QStringLiteral("two")},
        {"a line separator", QStringLiteral("one\u2028two"), QStringLiteral("one") + lineBreak + QStringLiteral("two")},
        {"markup characters", QStringLiteral("a < b & \"c\""), QStringLiteral("a < b & \"c\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVStyle sheet;
        TRVParaStyle noWrap;
        noWrap.Options = rvpaoNoWrap;
        const int para = c.NoWrap ? sheet.AddParaStyle(noWrap) : 0;
        TRVDocument doc(sheet);
        doc.AddNL(c.Text, 0, para);
        doc.AddNL(QStringLiteral("next"), 0, 0);
        QTextDocument page;
        page.setHtml(QString::fromStdString(SaveHTML(doc, QString())));
        EXPECT_EQ(page.begin().text(), c.Read);
        // Qt's reader adds the line end after the page's last paragraph to
        // it; a browser shows none of it.
        EXPECT_EQ(page.begin().next().text().trimmed(), QStringLiteral("next"));
    }
}

} // namespace
