#include "platform/richview/RVClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

TEST(Clipboard, DelayedContentIsMadeOnceWhenAskedFor) {
    int rtf = 0, text = 0;
    auto* data = new RVClipboard::TDelayedMimeData;
    data->AddFormat(QLatin1String(RVClipboard::MimeRtf), [&] {
        ++rtf;
        return QByteArray("{\\rtf1 x}");
    });
    data->AddFormat(QLatin1String(RVClipboard::MimeText), [&] {
        ++text;
        return QStringLiteral("\u00e9t\u00e9").toUtf8();
    });
    RVClipboard::PutOnClipboard(data);
    const QMimeData* held = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->hasFormat(QLatin1String(RVClipboard::MimeRtf)));
    EXPECT_FALSE(held->hasFormat(QLatin1String(RVClipboard::MimeHtml)));
    EXPECT_EQ(rtf + text, 0);
    EXPECT_EQ(held->data(QLatin1String(RVClipboard::MimeRtf)), QByteArray("{\\rtf1 x}"));
    EXPECT_EQ(held->data(QLatin1String(RVClipboard::MimeRtf)), QByteArray("{\\rtf1 x}"));
    EXPECT_EQ(held->text(), QStringLiteral("\u00e9t\u00e9"));
    EXPECT_EQ(rtf, 1);
    EXPECT_EQ(text, 1);
}

TEST(Clipboard, RichTextHtmlAndTextGoOnTogetherAndChangesAreNoticed) {
    QObject context;
    int changes = 0;
    RVClipboard::WatchClipboard(&context, [&] { ++changes; });
    RVClipboard::PutOnClipboard(RVClipboard::MakeMimeData("{\\rtf1 a}", QStringLiteral("<b>a</b>"), QStringLiteral("a")));
    EXPECT_EQ(changes, 1);
    const QMimeData* held = QApplication::clipboard()->mimeData();
    EXPECT_EQ(held->data(QLatin1String(RVClipboard::MimeRtf)), QByteArray("{\\rtf1 a}"));
    EXPECT_EQ(held->html(), QStringLiteral("<b>a</b>"));
    EXPECT_EQ(held->text(), QStringLiteral("a"));
}

} // namespace
