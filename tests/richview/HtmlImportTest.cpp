#include "tests/richtext/DocDump.h"

#include "platform/richtext/RVDocument.h"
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
    ASSERT_GE(doc.ItemCount(), 5);
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral("Genesis"));
    EXPECT_EQ(doc.GetItemTag(1), "link:ov://bible/1.1.1");
    EXPECT_TRUE(sheet.TextStyle(doc.GetItemStyle(1)).Jump);
    EXPECT_FALSE(sheet.TextStyle(doc.GetItemStyle(0)).Jump);
    const auto& picture = dynamic_cast<const TRVPictureItem&>(doc.GetItem(3));
    EXPECT_EQ(picture.Image.size(), QSize(8, 6));
    EXPECT_EQ(picture.Width, 16);
    const TRVTableItem* table = doc.GetTable(4);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->ColCount(), 2);
    EXPECT_EQ(table->Cells(0, 1)->Data().GetItemText(0), QStringLiteral("b"));
    EXPECT_TRUE(sheet.TextStyle(table->Cells(0, 1)->Data().GetItemStyle(0)).Style & fsBold);
}

TEST_F(HtmlImport, WithoutAHandlerALinksTagIsItsTargetAsWritten) {
    ASSERT_TRUE(ImportHtml(doc, QStringLiteral("<a href=\"ov://x/a%20b\">x</a>"), Base()));
    EXPECT_EQ(doc.GetItemTag(0), "ov://x/a%20b");
}

TEST_F(HtmlImport, PicturesComeOnlyFromFilesInsideTheBaseFolder) {
    const QString outside = dir.path() + QStringLiteral("/outside.png");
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
        ImportHtml(doc, QStringLiteral("<p>x<img src=\"%1\"></p>").arg(c.src), Base());
        bool picture = false;
        for (int i = 0; i < doc.ItemCount(); ++i)
            picture = picture || doc.GetItemStyle(i) == rvsPicture;
        EXPECT_EQ(picture, c.loaded);
    }
    EXPECT_TRUE(LocalResourcePath(QString(), QUrl(QStringLiteral("pic.png"))).isEmpty()); // no base: nothing
}

} // namespace
