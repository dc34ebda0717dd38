/*
 * Imports HTML into a document and checks the resulting items, tags, styles and pictures. Each
 * test works in a temporary folder, with one picture inside the base folder and one beside it, to
 * show which files an import may read. Links pass through an optional handler that can rewrite
 * their tags, and pictures come from the base folder or from the page's own data addresses. The
 * last test sends extreme HTML and RTF through saving and loading in the native format.
 */
#include "tests/richtext/DocDump.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVHtmlImport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class HtmlImport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("base")));
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(Base() + QStringLiteral("/pic.png")));
        ASSERT_TRUE(image.save(dir.path() + QStringLiteral("/outside.png")));
    }
    QString Base() const { return dir.path() + QStringLiteral("/base"); }

    QTemporaryDir dir;
    // The document is built on the sheet, so the sheet must be declared first; it is then also
    // destroyed last.
    TRVStyle sheet;
    TRVDocument doc{sheet};
};

TEST_F(HtmlImport, ALinkAndAPictureBecomeItems) {
    std::vector<QString> targets;
    const TRVReadHyperlinkEvent hook = [&](const QString& target, const QString&, TRVLinkFormat format, int&,
                                           std::string& tag, QString&) {
        EXPECT_EQ(format, TRVLinkFormat::HTML);
        targets.push_back(target);
        tag = "link:" + tag;
    };
    ASSERT_TRUE(ImportHtml(doc,
                           QStringLiteral("<p>See <a href=\"ov://bible/1.1.1\">Genesis</a> here "
                                          "<img src=\"pic.png\" width=\"16\"></p>"
                                          "<table><tr><td>a</td><td><b>b</b></td></tr></table>"),
                           Base(), hook));
    EXPECT_EQ(targets, std::vector<QString>{QStringLiteral("ov://bible/1.1.1")});
    // Expected order: 0 "See ", 1 the link, 2 " here ", 3 the picture, 4 the table. The indexes
    // below rely on it.
    ASSERT_GE(doc.ItemCount(), 5);
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral("Genesis"));
    EXPECT_EQ(doc.GetItemTag(1), "link:ov://bible/1.1.1");
    EXPECT_TRUE(sheet.TextStyle(doc.GetItemStyle(1)).Jump);
    EXPECT_FALSE(sheet.TextStyle(doc.GetItemStyle(0)).Jump);
    const auto& picture = dynamic_cast<const TRVPictureItem&>(doc.GetItem(3));
    EXPECT_EQ(picture.Format, QStringLiteral("png")) << "its bytes, decoded by nothing";
    EXPECT_EQ(QImage::fromData(picture.Data).size(), QSize(8, 6));
    // The width attribute sets only the shown width; the stored bytes still decode to 8 by 6.
    EXPECT_EQ(picture.Width, 16);
    const TRVTableItem* table = doc.GetTable(4);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->ColCount(), 2);
    EXPECT_EQ(table->Cells(0, 1)->Data().GetItemText(0), QStringLiteral("b"));
    EXPECT_TRUE(sheet.TextStyle(table->Cells(0, 1)->Data().GetItemStyle(0)).Style & fsBold);
}

TEST_F(HtmlImport, WithoutAHandlerALinksTagIsItsTargetAsWritten) {
    ASSERT_TRUE(ImportHtml(doc, QStringLiteral("<a href=\"ov://x/a%20b\">x</a>"), Base()));
    // The "%20" must stay encoded: the tag is the address as written, not a decoded form of it.
    EXPECT_EQ(doc.GetItemTag(0), "ov://x/a%20b");
}

TEST_F(HtmlImport, PicturesComeOnlyFromFilesInsideTheBaseFolder) {
    const QString outside = dir.path() + QStringLiteral("/outside.png");
    // The link's own path is inside the base folder and only its target is outside, so comparing
    // paths without resolving links would let it through.
    ASSERT_TRUE(QFile::link(outside, Base() + QStringLiteral("/link.png")));
    struct Case {
        const char* what;
        QString src;
        bool loaded;
    } const cases[] = {
        {"relative inside", QStringLiteral("pic.png"), true},
        {"file URL inside", QUrl::fromLocalFile(Base() + QStringLiteral("/pic.png")).toString(), true},
        {"climbing out", QStringLiteral("../outside.png"), false},
        {"absolute outside", outside, false},
        {"a link pointing out", QStringLiteral("link.png"), false},
        {"remote", QStringLiteral("http://127.0.0.1:9/pic.png"), false},
        {"missing", QStringLiteral("none.png"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.Clear();
        // The result is not checked, because refusing a picture need not fail the import; the
        // items below decide the case.
        ImportHtml(doc, QStringLiteral("<p>x<img src=\"%1\"></p>").arg(c.src), Base());
        bool picture = false;
        for (int i = 0; i < doc.ItemCount(); ++i)
            picture = picture || doc.GetItemStyle(i) == rvsPicture;
        EXPECT_EQ(picture, c.loaded);
    }
    EXPECT_TRUE(LocalResourcePath(QString(), QUrl(QStringLiteral("pic.png"))).isEmpty()); // no base: nothing
}

// A picture given in the page itself (a "data:" address) is its bytes,
// with or without a lookup, which is not asked for it; what is no picture,
// malformed or larger than a pasted picture may be gives none, and the text
// around it comes all the same.
TEST_F(HtmlImport, APictureInThePageIsItsBytes) {
    QFile file(Base() + QStringLiteral("/pic.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    QByteArray wrapped = png.toBase64();
    // Breaks the base64 every 20 characters, working from the end so that earlier positions don't
    // shift. With 50 characters the breaks go in at 40, then 20.
    for (qsizetype at = wrapped.size() - wrapped.size() % 20; at > 0; at -= 20)
        wrapped.insert(at, "\r\n");
    QByteArray huge = png;
    // Pads the file to exactly one byte over the limit. It still starts as a valid PNG, so its
    // size is what rules it out.
    huge.append(MaxPagePictureBytes + 1 - png.size(), '\0');
    const struct {
        const char* What;
        QByteArray Address;
        bool Picture;
    } cases[] = {
        {"base64", "data:image/png;base64," + png.toBase64(), true},
        {"base64 across lines", "DATA:image/png;BASE64," + wrapped, true},
        {"percent-encoded", "data:image/png," + png.toPercentEncoding(), true},
        {"its type not believed", "data:image/gif;base64," + png.toBase64(), true},
        {"not a picture", "data:text/plain;base64," + QByteArray("plain words").toBase64(), false},
        {"broken base64", "data:image/png;base64,iVBOR*w0KGgo", false},
        {"no comma", "data:image/png;base64", false},
        {"empty", "data:image/png;base64,", false},
        {"larger than a pasted picture", "data:image/png;base64," + huge.toBase64(), false},
    };
    int asked = 0;
    // Counts its calls and returns an empty picture, so a picture found in the document can't have
    // come from here.
    const TRVImportPictureEvent lookup = [&asked](const QUrl&) {
        ++asked;
        return TRVImportedPicture();
    };
    for (const auto& c : cases) {
        for (const bool withLookup : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (withLookup ? " with a lookup" : ""));
            doc.Clear();
            // Each address is imported twice: with the base folder and no lookup, then with the
            // lookup and no base folder. The outcome must be the same.
            ASSERT_TRUE(ImportHtml(doc,
                                   QStringLiteral("<p>before <img src=\"%1\"> after</p>")
                                       .arg(QString::fromLatin1(c.Address)),
                                   withLookup ? QString() : Base(), {}, withLookup ? lookup : TRVImportPictureEvent()));
            const TRVPictureItem* picture = nullptr;
            QString text;
            for (int i = 0; i < doc.ItemCount(); ++i) {
                if (const auto* found = dynamic_cast<const TRVPictureItem*>(&doc.GetItem(i)))
                    picture = found;
                else if (doc.GetItem(i).IsText())
                    text += doc.GetItemText(i);
            }
            EXPECT_EQ(picture != nullptr, c.Picture);
            if (picture) {
                // The bytes must match the file exactly, so a picture that was decoded and encoded
                // again could fail here.
                EXPECT_EQ(picture->Data, png);
                EXPECT_EQ(picture->Format, QStringLiteral("png"));
            }
            EXPECT_TRUE(text.contains(QStringLiteral("before")) && text.contains(QStringLiteral("after")))
                << text.toStdString();
        }
    }
    EXPECT_EQ(asked, 0) << "the lookup is not asked for the page's own pictures";
}

// Whatever an import gives, the native format saves and loads back: values
// beyond what a document may hold are clamped on the way in.
TEST_F(HtmlImport, ExtremeValuesAreClampedSoTheDocumentSavesAndLoadsBack) {
    // Each pass wraps the previous result in one more table, giving 80 levels around an empty
    // cell.
    std::string nested;
    for (int i = 0; i < 80; ++i)
        nested = "<table><tr><td>" + nested + "</td></tr></table>";
    const struct Case {
        const char* what;
        bool rtf;
        std::string data;
    } cases[] = {
        {"a font below a quarter point", false, "<p><span style=\"font-size:0.1pt\">tiny</span></p>"},
        {"huge margins and line height", false,
         "<p style=\"margin-left:100000000px; margin-top:1e15px; line-height:100000000%\">far</p>"},
        {"a huge block indent", false, "<p style=\"-qt-block-indent:100000000\">deep</p>"},
        {"a table with wide borders, spacing and widths", false,
         "<table border=\"1500\" cellspacing=\"5000\" cellpadding=\"5000\" width=\"100000000\">"
         "<tr><td width=\"100000000\">c</td></tr></table>"},
        {"a picture of absurd size", false, "<p><img src=\"pic.png\" width=\"100000000000\" height=\"1e20\"></p>"},
        {"a cell spanning a huge grid", false,
         "<table><tr><td colspan=\"100000\" rowspan=\"300\">wide</td></tr><tr><td>x</td></tr></table>"},
        {"tables nested deeper than any reader keeps", false, nested},
        {"RTF borders and padding", true,
         "{\\rtf1\\pard\\brdrt\\brdrs\\brdrw20000 a\\par"
         "\\trowd\\trpaddl20000\\trbrdrt\\brdrs\\brdrw20000\\clbrdrt\\brdrs\\brdrw20000\\cellx1000"
         "\\intbl b\\cell\\row}"},
    };
    // Every case gets its own sheet and document, so styles added by one extreme input can't
    // affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRVStyle own;
        TRVDocument imported(own);
        if (c.rtf)
            LoadRTF(imported, c.data);
        else
            ImportHtml(imported, QString::fromStdString(c.data), Base());
        // An empty document would save and load without proving anything, so the import must have
        // produced something first.
        ASSERT_FALSE(imported.IsEmpty());
        // Loading into a fresh sheet means the styles have to come from the saved data and not
        // from the importing document.
        TRVStyle other;
        TRVDocument loaded(other);
        QString error;
        EXPECT_TRUE(LoadRVF(loaded, SaveRVF(imported), &error)) << error.toStdString();
        // Compares the number of top-level items; what is inside table cells is not counted.
        EXPECT_EQ(loaded.ItemCount(), imported.ItemCount());
    }
}

} // namespace
