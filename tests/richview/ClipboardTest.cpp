#include "platform/metafile/MetafileCache.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richview/RVClipboard.h"
#include "platform/richview/TRichView.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/SlowPictures.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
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

// Dashed and dotted underlines (a reader's marks in a Bible view) keep their
// style and colour in the copy's HTML, as in its RTF.
TEST(Clipboard, HtmlOfACopyKeepsDashedAndDottedUnderlines) {
    TRVStyle sheet;
    TRVDocument doc(sheet);
    ASSERT_TRUE(LoadRTF(doc, "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                             "{\\uldash\\ulc1 dashed}{\\uld\\cf2 dotted}{\\ul\\ulc2 solid} plain}"));
    RVClipboard::PutOnClipboard(RVClipboard::MakeDocumentMimeData(SaveRVF(doc)));
    const QString html = QApplication::clipboard()->mimeData()->html();
    struct Case {
        const char* words;
        const char* style;
    };
    const Case cases[] = {
        {"dashed", "text-decoration: underline; text-decoration-color:#ff0000; text-decoration-style:dashed;"},
        {"dotted", "text-decoration: underline; text-decoration-color:#0000ff; text-decoration-style:dotted;"},
        {"solid", "text-decoration: underline; text-decoration-color:#0000ff;"},
    };
    for (const Case& c : cases) {
        const QRegularExpression span(QStringLiteral("<span style=\"([^\"]*)\">%1</span>").arg(QLatin1String(c.words)));
        const QRegularExpressionMatch m = span.match(html);
        ASSERT_TRUE(m.hasMatch()) << c.words << "\n" << html.toStdString();
        EXPECT_TRUE(m.captured(1).contains(QLatin1String(c.style))) << m.captured(1).toStdString();
    }
    EXPECT_FALSE(html.contains(u"rgba(")) << "no colour left coded";
}

// A copy of a document whose picture is still being drawn (the view left
// it on its way) waits for it with the window answering and holds it whole:
// RTF as the PNG of a BMP's pixels, HTML with it inside the page. A copy
// whose picture does not come is given up by its Cancel: the clipboard
// keeps what it had.
TEST(Clipboard, ACopyHoldsAPictureStillBeingDrawnAndItsCancelKeepsTheClipboard) {
    const SlowPictures::TStillBeingDrawn onTheirWay;
    const struct {
        const char* Mark;
        bool Cancel;
    } cases[] = {{"slow 300", false}, {"hang", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mark);
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        TRVStyle style;
        TRichView view;
        view.SetStyle(&style);
        view.Document().AddNL(QStringLiteral("Before"), 0, 0);
        auto picture = std::make_unique<TRVPictureItem>();
        const QByteArray bytes = SlowPictures::Marked(SlowPictures::Raster(12, 8, Qt::green, "BMP"), c.Mark);
        // The slow one left on its way by the view; the one that hangs kept
        // as bytes alone (no view's wait left hanging on it).
        if (c.Cancel) {
            picture->Data = bytes;
            picture->Format = QStringLiteral("bmp");
        } else {
            picture->LoadFromData(bytes, QStringLiteral("bmp"));
        }
        picture->Start = TRVItemStart::Continue;
        view.Document().AddItem({}, std::move(picture));
        view.Format();
        view.show();
        view.SelectAll();
        TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& dialog) {
            if (auto* button = dialog.findChild<QPushButton*>(); button && c.Cancel)
                button->click();
        }));
        EXPECT_EQ(view.CopyDef(), !c.Cancel);
        const QMimeData* held = QApplication::clipboard()->mimeData();
        ASSERT_TRUE(held);
        if (c.Cancel) {
            EXPECT_EQ(held->text(), QStringLiteral("kept"));
            continue;
        }
        const QString rtf = QString::fromUtf8(held->data(QLatin1String(RVClipboard::MimeRtf)));
        EXPECT_TRUE(rtf.contains(QStringLiteral("\\pngblip\\picw12\\pich8"))) << rtf.toStdString();
        static const QRegularExpression data(QStringLiteral("src=\"data:image/png;base64,([^\"]+)\""));
        const QRegularExpressionMatch m = data.match(held->html());
        ASSERT_TRUE(m.hasMatch()) << held->html().toStdString();
        const QImage image = QImage::fromData(QByteArray::fromBase64(m.captured(1).toLatin1()), "PNG");
        EXPECT_EQ(image.size(), QSize(12, 8));
        EXPECT_EQ(image.pixelColor(6, 4), QColor(Qt::green));
    }
}

// A copy of pictures never shown (BMPs, which RTF and HTML both carry as
// PNG of their pixels at the size they take): the pictures are asked
// together of several helpers, each its own size alone (a pixel) and then
// its drawing, once for both formats.
TEST(Clipboard, ACopysPicturesAreDrawnOnceForAllItsFormatsSeveralAtOnce) {
    constexpr int Pictures = 3;
    TRVStyle style;
    TRichView view;
    view.SetStyle(&style);
    view.Document().AddNL(QStringLiteral("Before"), 0, 0);
    for (int i = 0; i < Pictures; ++i) {
        auto picture = std::make_unique<TRVPictureItem>();
        // Bytes of its own before the mark, so that each is a picture of its own.
        picture->Data = SlowPictures::Marked(SlowPictures::Raster(12, 8, Qt::green, "BMP") + QByteArray::number(i),
                                             "slow 400");
        picture->Format = QStringLiteral("bmp");
        picture->Start = TRVItemStart::Continue;
        view.Document().AddItem({}, std::move(picture));
    }
    view.Format();
    view.SelectAll();
    Metafile::Drawings().Clear();
    PictureHelper::EndIdleHelpers(); // the helpers started now are the copy's
    const PictureHelper::TCounts before = PictureHelper::Counts();
    TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([](QProgressDialog&) {}));
    ASSERT_TRUE(view.CopyDef());
    const PictureHelper::TCounts after = PictureHelper::Counts();
    EXPECT_EQ(after.Requests + after.DrawnHere - before.Requests - before.DrawnHere, 2 * Pictures)
        << "each its own size alone, then drawn once for RTF and HTML";
    EXPECT_GE(after.Started - before.Started, 2) << "drawn together by several helpers";
    const QMimeData* held = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(held);
    EXPECT_EQ(QString::fromUtf8(held->data(QLatin1String(RVClipboard::MimeRtf))).count(QStringLiteral("\\pngblip")),
              Pictures);
    EXPECT_EQ(held->html().count(QStringLiteral("data:image/png;base64,")), Pictures);
}

// A copy of pictures pasted back from each of its formats alone (the
// native format, RTF) brings each picture back whole: its bytes as they
// were, its set size, a PNG at a size not its own and a metafile at its
// own alike.
TEST(Clipboard, PicturesPastedBackFromEachFormatKeepTheirBytesAndSetSize) {
    const QByteArray png = SlowPictures::Raster(12, 8, Qt::green, "PNG");
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
    TRVStyle style;
    TRichView view;
    view.SetStyle(&style);
    view.Document().AddNL(QStringLiteral("Before"), 0, 0);
    const auto add = [&](const QByteArray& bytes, const char* format, QSize set) {
        auto picture = std::make_unique<TRVPictureItem>();
        ASSERT_TRUE(picture->LoadFromData(bytes, QString::fromLatin1(format)));
        picture->Width = set.width();
        picture->Height = set.height();
        picture->Start = TRVItemStart::Continue;
        view.Document().AddItem({}, std::move(picture));
    };
    add(png, "png", {30, 20});
    add(wmf, "wmf", {0, 0});
    view.Format();
    view.show();
    view.SelectAll();
    ASSERT_TRUE(view.CopyDef());
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    // Taken before the clipboard is set anew (which ends the copy).
    std::vector<std::pair<const char*, QByteArray>> formats;
    for (const char* format : {RVClipboard::MimeRvf, RVClipboard::MimeRtf})
        formats.emplace_back(format, copied->data(QLatin1String(format)));
    for (const auto& [formatName, bytes] : formats) {
        const char* format = formatName;
        SCOPED_TRACE(format);
        auto* only = new QMimeData;
        only->setData(QLatin1String(format), bytes);
        TRVStyle editorStyle;
        TRichViewEdit editor;
        editor.SetStyle(&editorStyle);
        editor.Format();
        editor.show();
        editor.setFocus();
        QApplication::clipboard()->setMimeData(only);
        editor.Paste();
        std::vector<const TRVPictureItem*> pictures;
        const TRVDocument& pasted = editor.Document();
        for (int i = 0; i < pasted.ItemCount(); ++i)
            if (const auto* picture = dynamic_cast<const TRVPictureItem*>(&pasted.GetItem(i)))
                pictures.push_back(picture);
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_EQ(pictures[0]->Data, png);
        EXPECT_EQ(QSize(pictures[0]->Width, pictures[0]->Height), QSize(30, 20));
        EXPECT_EQ(pictures[1]->Data, wmf);
        // RTF gives a metafile's size always: its own.
        const QSize metafile(pictures[1]->Width, pictures[1]->Height);
        EXPECT_TRUE(metafile == QSize(0, 0) || metafile == QSize(96, 48)) << metafile.width() << "x" << metafile.height();
    }
}

// A copy's HTML holds each of its pictures inside the page, in its place
// and whole (the base64 written into the HTML as it is made, after text
// beyond ASCII too), its native format is the text copied, and its plain
// text is the document's.
TEST(Clipboard, ACopysHtmlHoldsEachPictureWholeInItsPlace) {
    const QByteArray pictures[] = {SlowPictures::Raster(12, 8, Qt::green, "PNG"),
                                   SlowPictures::Raster(5, 7, Qt::blue, "JPEG")};
    TRVStyle style;
    TRVDocument doc(style);
    doc.AddNL(QStringLiteral("\u1F10\u03BD \U0001F54A"), 0, 0);
    for (const QByteArray& bytes : pictures) {
        auto picture = std::make_unique<TRVPictureItem>();
        ASSERT_TRUE(picture->LoadFromData(bytes, TRVPictureItem::FormatOf(bytes)));
        picture->Start = TRVItemStart::Continue;
        doc.AddItem({}, std::move(picture));
        doc.Add(QStringLiteral(" \u00E0 "), 0);
    }
    const std::string rvf = SaveRVF(doc);
    const std::unique_ptr<QMimeData> copy(RVClipboard::MakeCopyMimeData(rvf, nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->data(QLatin1String(RVClipboard::MimeRvf)).toStdString(), rvf);
    const QString html = QString::fromUtf8(copy->data(QLatin1String(RVClipboard::MimeHtml)));
    EXPECT_FALSE(html.contains(QStringLiteral("ovpicture:"))) << "no mark left";
    static const QRegularExpression img(QStringLiteral(R"re(<img src="data:image/(\w+);base64,([^"]*)")re"));
    std::vector<QByteArray> found;
    for (auto it = img.globalMatch(html); it.hasNext();)
        found.push_back(QByteArray::fromBase64(it.next().captured(2).toLatin1()));
    EXPECT_EQ(found, (std::vector<QByteArray>{pictures[0], pictures[1]})) << html.toStdString();
    const qsizetype text = html.indexOf(QStringLiteral("\u1F10\u03BD \U0001F54A"));
    const qsizetype first = html.indexOf(QStringLiteral("<img"));
    EXPECT_TRUE(text >= 0 && text < first);
    EXPECT_EQ(html.count(QStringLiteral(" \u00E0 ")), 2);
    EXPECT_TRUE(copy->text().startsWith(QStringLiteral("\u1F10\u03BD \U0001F54A"))) << copy->text().toStdString();
    EXPECT_EQ(copy->text().count(u'\u00E0'), 2);
}

} // namespace
