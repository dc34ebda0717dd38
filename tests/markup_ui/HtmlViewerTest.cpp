/*
 * Feeds HTML, RTF and plain text to the viewer window through the same ShowText call and checks
 * the document that results. The fixture shows the window first, so that items have places on
 * screen and can be clicked. Clicks on links end in a replaced opener that records the address
 * instead of starting a browser. The last tests check where the controls of the bottom panel stand
 * after captions, texts or the window size change.
 */
#include "markup/ui/uHtmlViewer.h"

#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/text/TextUtils.h"
#include "foundation/ui/WebLinks.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichView.h"
#include "tests/richtext/DocDump.h"
#include "foundation/base/ScopedHook.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The document's text, paragraphs joined by "|".
QString Text(const TRVDocument& doc) {
    // A bar is put before each paragraph start except the first item's. Items within a paragraph
    // are joined directly, so "Plain ", "bold" and " text" read as one run. Items that are not
    // text add nothing, though one that starts a paragraph still brings its bar.
    QString text;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        if (i > 0 && doc.IsParaStart(i))
            text += u'|';
        if (doc.GetItem(i).IsText())
            text += doc.GetItemText(i);
    }
    return text;
}

class HtmlViewer : public ::testing::Test {
protected:
    void SetUp() override {
        viewer.resize(500, 400);
        viewer.show();
        QApplication::processEvents();
    }

    TRVDocument& Doc() { return viewer.reader->Document(); }

    // Clicks the first item whose text is the given one.
    void ClickOn(const QString& text) {
        // The item's rectangle is in document coordinates and has to be converted to the
        // viewport's before the click. A failed ASSERT or FAIL leaves this helper but not the
        // calling test, which goes on with its next step.
        TRVDocument& doc = Doc();
        for (int i = 0; i < doc.ItemCount(); ++i) {
            if (doc.GetItem(i).IsText() && doc.GetItemText(i).trimmed() == text) {
                const auto rect = viewer.reader->GetItemRect(doc, i);
                ASSERT_TRUE(rect) << qPrintable(text);
                QTest::mouseClick(viewer.reader->viewport(), Qt::LeftButton, {},
                                  viewer.reader->DocumentToClient(rect->center()));
                return;
            }
        }
        FAIL() << "no item " << qPrintable(text) << " in\n" << DumpPart(doc);
    }

    TfrmHtmlViewer viewer;
};

} // namespace

TEST_F(HtmlViewer, HtmlInAWindowsCodePageNamedByItsMetaTag) {
    const QString greek = QString::fromUtf8("Καλημέρα κόσμε");
    struct Case {
        const char* what;
        std::string meta;
        int codePage;
        QString expected;
    } cases[] = {
        {"charset win1253", R"(<META http-equiv="Content-Type" content="text/html; charset=win1253">)", 1253, greek},
        {"quoted", R"(<meta charset="WIN1253" />)", 1253, greek},
        {"UTF-8 without such a tag", "<meta charset=utf-8>", 0, greek},
        {"an unknown code page leaves the text", "<meta charset=win99999>", 0, greek},
    };
    for (const auto& c : cases) {
        // Code page 0 marks the rows whose body is written as UTF-8. The others hold the same
        // Greek words in single bytes, which are readable only if the viewer follows the meta tag.
        // With win99999 the bytes are UTF-8 and must come through unchanged.
        const std::string body = c.codePage ? GlobalUtils::WideToCodePage(greek, c.codePage) : WideToUTF8(greek);
        viewer.ShowText("<html><head>" + c.meta + "</head><body><p>" + body + "</p></body></html>");
        EXPECT_EQ(Text(Doc()), c.expected) << c.what << "\n" << DumpPart(Doc());
    }
}

TEST_F(HtmlViewer, RtfWithoutAHeaderIsTenPointArial) {
    viewer.ShowText("Plain \\b bold\\b0  text\\par second");
    TRVDocument& doc = Doc();
    EXPECT_EQ(Text(doc), QStringLiteral("Plain bold text|second")) << DumpPart(doc);
    const TRVStyle& sheet = std::as_const(viewer.reader->Style());
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const TRVTextStyle& style = sheet.TextStyle(doc.GetItemStyle(i));
        EXPECT_EQ(style.FontName, QStringLiteral("Arial")) << i;
        // Sizes are counted in half points, as in RTF's \fs, so 20 is ten points and the \fs30
        // further down is fifteen.
        EXPECT_EQ(style.SizeDouble, 20) << i;
        // The style must be bold exactly where the text is, so formatting that leaks past \b0
        // fails here too.
        EXPECT_EQ(bool(style.Style & fsBold), doc.GetItemText(i).contains(QLatin1String("bold"))) << i;
    }

    viewer.ShowText("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs30 Whole document}");
    EXPECT_EQ(Text(Doc()), QStringLiteral("Whole document"));
    EXPECT_EQ(std::as_const(viewer.reader->Style()).TextStyle(Doc().GetItemStyle(0)).SizeDouble, 30);
}

TEST_F(HtmlViewer, PlainTextIsOneParagraphWithSingleBlanks) {
    viewer.ShowText("First line\r\nsecond  line\r\n\r\nthird\nfourth   and \xC3\xA9nd");
    // Line ends, the empty line and runs of blanks each shrink to one blank. The dump has one
    // line, so the whole text is a single item.
    EXPECT_EQ(DumpPart(Doc()), "P p0 t0 'First line second line third fourth and \xC3\xA9nd'\n");
}

TEST_F(HtmlViewer, FillsAnotherViewWithoutClearingIt) {
    TRichView other;
    // Text put in beforehand shows that ShowText adds a paragraph to a view passed to it. The
    // viewer's own document stays empty.
    other.Document().AddNL(QStringLiteral("kept"), 0, 0);
    viewer.ShowText("added", &other);
    EXPECT_EQ(Text(other.Document()), QStringLiteral("kept|added"));
    EXPECT_TRUE(other.OnRVMouseUp()) << "its links open through the viewer's handler";
    EXPECT_EQ(Doc().ItemCount(), 0);
}

TEST_F(HtmlViewer, OnlyWebAddressesAreOpened) {
    std::vector<QString> opened;
    // The lambda takes the place of the real opener and reports success, so nothing is started
    // outside the test.
    const TScopedHook opener(GlobalUtils::SetUrlOpener, [&](const QUrl& url) {
        opened.push_back(url.toString());
        return true;
    });
    viewer.ShowText("<html><body>"
                    "<p><a href=\"file:///bin/sh\">local program</a></p>"
                    "<p><a href=\"https://example.org/a b\">web page</a></p>"
                    "<p><a href=\"mailto:someone@example.org\">mail</a></p>"
                    "<p><a href=\"ov://bible.kjv?id=1.1.1\">verse</a></p>"
                    "<p><a href=\"javascript:alert(1)\">script</a></p>"
                    "<p>www.example.org</p>"
                    "<p>ordinary</p>"
                    "</body></html>");
    // Seven clicks lead to three openings, recorded in the order of the clicks. The bare www text
    // is no link in the HTML, yet it opens with http put before it. The file, ov and javascript
    // links and the ordinary words must not reach the opener.
    for (const char* text : {"local program", "web page", "mail", "verse", "script", "www.example.org", "ordinary"})
        ClickOn(QString::fromUtf8(text));
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("https://example.org/a b"),
                                            QStringLiteral("mailto:someone@example.org"),
                                            QStringLiteral("http://www.example.org")}));
}

TEST_F(HtmlViewer, CtrlASelectsAll) {
    viewer.ShowText("Some words to select");
    // Keys go to the focus proxy, the widget that takes the keyboard for the reader. The
    // combination with Shift is tried first, while nothing is selected, since afterwards its
    // result could not be told from that of Ctrl+A.
    QTest::keyClick(viewer.reader->focusProxy(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(viewer.reader->SelectionExists());
    QTest::keyClick(viewer.reader->focusProxy(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(viewer.reader->GetSelText(), QStringLiteral("Some words to select"));
}

TEST_F(HtmlViewer, TheBottomPanelKeepsItsPlaces) {
    viewer.lblFilePath->setText(QStringLiteral("A much longer file path caption:"));
    // Called by hand, this stands in for a language change: the caption has grown and the values
    // beside it must move. If the label ends at 150, for example, all three have to start at 160.
    viewer.polTr->AfterTranslate(*viewer.polTr);
    const int right = viewer.lblFilePath->x() + viewer.lblFilePath->width();
    for (QWidget* value : {static_cast<QWidget*>(viewer.lblVer), static_cast<QWidget*>(viewer.lblID),
                           static_cast<QWidget*>(viewer.txtPath)})
        EXPECT_EQ(value->x(), right + 10) << qPrintable(value->objectName());
    viewer.resize(700, 400);
    QApplication::processEvents();
    // QRect::right() is the last pixel inside, x + width - 1, so 1 is added to get the edge from
    // which the gap is measured.
    EXPECT_EQ(viewer.cmdClose->geometry().right() + 1, viewer.pnlBottom->width() - 10);
    EXPECT_EQ(viewer.txtPath->geometry().right() + 1, viewer.cmdFileOpen->x() - 5);
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Information"));
    EXPECT_EQ(viewer.minimumSize(), QSize(300, 250));
}

TEST_F(HtmlViewer, TheVersionAndIdentifierSetLaterShowWhole) {
    viewer.resize(560, 420);
    viewer.show();
    QApplication::processEvents();
    viewer.lblVer->setText(QStringLiteral("2.14"));
    viewer.lblID->setText(QStringLiteral("kjv-with-apocrypha"));
    // The texts are set after the layout was made. A label narrower than its size hint would cut
    // off the longer identifier.
    for (QLabel* value : {viewer.lblVer, viewer.lblID})
        EXPECT_GE(value->width(), value->sizeHint().width()) << qPrintable(value->objectName());
}
