// Pictures drawn and decoded by the program's picture helper (app/ovpicture,
// found and started as the program finds and starts it): the same images
// this process makes, the same refusals, one helper kept for the pictures
// that follow, no more helpers than the limit however many threads ask,
// and each helper under its limits.

#include "platform/metafile/PictureHelper.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelperServe.h"
#include "tests/support/EmfBytes.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/PictureHelperProcesses.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Metafile::TRefusal;

namespace {

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage Gradient(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 12, y * 25, 90, 128 + x * 6));
    return image;
}

// A GIF of 2 x 1 pixels (Qt reads GIF but does not write it).
const QByteArray TinyGif = QByteArray::fromHex("47494638396102000100800000ff0000ffffff2c00000000020001000002024c01003b");

} // namespace

TEST(PictureHelper, DrawsTheMetafilesOfThisProcess) {
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);
    const struct {
        const char* Name;
        QByteArray Bytes;
        QSize Size;
        QRect Part;
        TRefusal Refusal;
    } cases[] = {
        {"one record of each kind, text among them", MetafileBytes::WmfOneOfEach(), {}, {}, TRefusal::None},
        {"an EMF at a size asked for", MetafileBytes::Emf(5292, 2646, 0x00FF00), {50, 30}, {}, TRefusal::None},
        {"a part of a WMF", wmf, {96, 48}, {10, 5, 30, 20}, TRefusal::None},
        {"a part reaching beyond the picture", wmf, {96, 48}, {80, 40, 30, 20}, TRefusal::None},
        {"beyond the budget", MetafileBytes::WmfBeyondTheBudget(), {}, {}, TRefusal::TooComplex},
        {"damaged", MetafileBytes::Emf(5292, 2646, 0).left(100), {}, {}, TRefusal::Damaged},
    };
    const PictureHelper::TCounts before = PictureHelper::Counts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRefusal here = TRefusal::NoMetafile, there = TRefusal::NoMetafile;
        const QImage drawn = PictureHelper::Render(c.Bytes, c.Size, c.Part, &there);
        EXPECT_EQ(drawn, Metafile::RenderPart(c.Bytes, c.Size, c.Part, &here));
        EXPECT_EQ(there, here);
        EXPECT_EQ(there, c.Refusal);
    }
    const PictureHelper::TCounts after = PictureHelper::Counts();
    EXPECT_EQ(after.Requests - before.Requests, qint64(std::size(cases)));
    EXPECT_LE(after.Started - before.Started, 1) << "one helper serves the pictures one after another";
    EXPECT_EQ(after.Ended, before.Ended);

    // Bytes that are no metafile are refused without a helper.
    TRefusal why = TRefusal::None;
    EXPECT_TRUE(PictureHelper::Render("no picture", {}, {}, &why).isNull());
    EXPECT_EQ(why, TRefusal::NoMetafile);
    EXPECT_EQ(PictureHelper::Counts().Requests, after.Requests);
}

TEST(PictureHelper, DecodesRasterPicturesAsQtDoes) {
    const QImage gradient = Gradient({20, 10});
    const QImage palette = gradient.convertToFormat(QImage::Format_Indexed8);
    const struct {
        const char* Name;
        QByteArray Bytes;
        QByteArray Format;
    } cases[] = {
        {"PNG", Encoded(gradient, "PNG"), "png"},
        {"PNG told by its bytes", Encoded(gradient, "PNG"), ""},
        {"PNG of a palette", Encoded(palette, "PNG"), "png"},
        {"JPEG", Encoded(gradient, "JPEG"), "jpeg"},
        {"BMP", Encoded(gradient, "BMP"), "bmp"},
        {"ICO", Encoded(gradient, "ICO"), "ico"},
        {"GIF", TinyGif, "gif"},
        {"a PNG named JPEG (not read, as Qt does not)", Encoded(gradient, "PNG"), "jpeg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRefusal why = TRefusal::NoMetafile;
        const QImage decoded = PictureHelper::Decode(c.Bytes, c.Format, &why);
        const QImage here = QImage::fromData(c.Bytes, c.Format.isEmpty() ? nullptr : c.Format.constData());
        EXPECT_EQ(decoded, here);
        EXPECT_EQ(decoded.format(), here.format());
        EXPECT_EQ(why, here.isNull() ? TRefusal::Damaged : TRefusal::None);
    }

    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } refused[] = {
        {"no picture", "hello", TRefusal::Damaged},
        {"nothing", {}, TRefusal::Damaged},
        {"a PNG cut short", Encoded(gradient, "PNG").left(60), TRefusal::Damaged},
        {"a PNG wider than a raster picture may be", Encoded(QImage(PictureHelper::MaxRasterSide + 1, 1,
                                                                     QImage::Format_Mono), "PNG"),
         TRefusal::TooComplex},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        TRefusal why = TRefusal::None;
        EXPECT_TRUE(PictureHelper::Decode(c.Bytes, {}, &why).isNull());
        EXPECT_EQ(why, c.Refusal);
    }
}

// A picture asked at a size comes at that size, with its natural size: a
// raster picture decoded there (its clip cut from it; PNG and BMP by the
// helper's own readers, alike Qt's smooth scaling within a few levels), a
// metafile drawn there; a whole picture asked beyond a drawing's bounds made
// smaller keeping its proportions, a raster picture's clip cut at the size
// asked; a refused metafile with its header's size.
TEST(PictureHelper, AnswersAtTheSizeAskedWithTheNaturalSize) {
    const QImage gradient = Gradient({40, 20});
    const QByteArray png = Encoded(gradient, "PNG"), jpeg = Encoded(gradient, "JPEG"),
                     bmp = Encoded(gradient, "BMP");
    // As Qt's reader decodes it at that size (a baseline JPEG at a fraction
    // of its blocks).
    const auto readAt = [](const QByteArray& bytes, QSize size, QRect clip = QRect()) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        reader.setScaledSize(size);
        reader.setScaledClipRect(clip);
        return reader.read();
    };
    // Decoded whole, then smoothly scaled.
    const auto scaled = [](const QByteArray& bytes, QSize size) {
        const QImage image = QImage::fromData(bytes);
        return image
            .convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // A WMF without the placeable header: its window's size, else what its
    // records draw.
    const QByteArray framed = MetafileBytes::Wmf(200, 100, 96, 0x00FF00).mid(22);
    QByteArray body = MetafileBytes::WmfStart(1, 1, 0x0000FF).mid(20); // the brush alone
    MetafileBytes::WmfRecord(body, 0x041B, {150, 300, 10, 20});
    const QByteArray unframed = MetafileBytes::WmfOf(body, 1, 1, 96, 1).mid(22);
    const QByteArray emf = MetafileBytes::Emf(5292, 2646, 0x00FF00);
    using PictureHelper::TPictureKind;
    const struct {
        const char* Name;
        TPictureKind Kind;
        QByteArray Bytes;
        QSize Size;
        QRect Part;
        QImage Expected;
        QSize Natural;
        int Levels = 0; // how far a channel may be from the expected
    } cases[] = {
        {"a PNG made smaller", TPictureKind::Raster, png, {20, 10}, {}, scaled(png, {20, 10}), {40, 20}, 2},
        {"a PNG made larger", TPictureKind::Raster, png, {80, 30}, {}, scaled(png, {80, 30}), {40, 20}, 2},
        {"a PNG clipped", TPictureKind::Raster, png, {20, 10}, {5, 2, 10, 5}, scaled(png, {20, 10}).copy(5, 2, 10, 5),
         {40, 20}, 2},
        {"a JPEG decoded at the size", TPictureKind::Raster, jpeg, {20, 10}, {}, readAt(jpeg, {20, 10}), {40, 20}},
        {"a PNG asked larger than a drawing", TPictureKind::Raster, png, {8192, 1024}, {}, scaled(png, {4096, 512}),
         {40, 20}, 2},
        {"a piece of a JPEG larger than a drawing", TPictureKind::Raster, jpeg, {5000, 2500}, {4000, 1000, 300, 200},
         readAt(jpeg, {5000, 2500}, {4000, 1000, 300, 200}), {40, 20}},
        {"a piece of a PNG larger than a drawing", TPictureKind::Raster, png, {5000, 2500}, {4000, 1000, 300, 200},
         scaled(png, {5000, 2500}).copy(4000, 1000, 300, 200), {40, 20}, 3},
        {"a BMP made smaller", TPictureKind::Raster, bmp, {20, 10}, {}, scaled(bmp, {20, 10}), {40, 20}, 2},
        {"a BMP clipped", TPictureKind::Raster, bmp, {20, 10}, {5, 2, 10, 5}, scaled(bmp, {20, 10}).copy(5, 2, 10, 5),
         {40, 20}, 2},
        {"a BMP at its own size, clipped", TPictureKind::Raster, bmp, {}, {30, 15, 20, 10},
         QImage::fromData(bmp).copy(30, 15, 20, 10), {40, 20}},
        {"an EMF at a size", TPictureKind::Metafile, emf, {50, 30}, {}, Metafile::Render(emf, {50, 30}), {200, 100}},
        {"a WMF's window", TPictureKind::Metafile, framed, {50, 30}, {}, Metafile::Render(framed, {50, 30}),
         {200, 100}},
        {"what a WMF draws", TPictureKind::Metafile, unframed, {50, 30}, {}, Metafile::Render(unframed, {50, 30}),
         Metafile::Render(unframed).size()},
        {"a damaged EMF", TPictureKind::Metafile, emf.left(100), {50, 30}, {}, QImage(), {200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PictureHelper::TAsk ask;
        ask.Kind = c.Kind;
        ask.Data = c.Bytes;
        ask.Size = c.Size;
        ask.Part = c.Part;
        const PictureHelper::TAnswer answer = PictureHelper::Answer(ask);
        if (c.Levels == 0) {
            EXPECT_EQ(answer.Image, c.Expected);
        } else {
            ASSERT_EQ(answer.Image.size(), c.Expected.size());
            EXPECT_EQ(answer.Image.format(), c.Expected.format());
            int most = 0;
            for (int y = 0; y < c.Expected.height(); ++y)
                for (int x = 0; x < c.Expected.width(); ++x) {
                    const QRgb p = answer.Image.pixel(x, y), q = c.Expected.pixel(x, y);
                    most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                     std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
                }
            EXPECT_LE(most, c.Levels);
        }
        EXPECT_EQ(answer.Refusal, c.Expected.isNull() ? TRefusal::Damaged : TRefusal::None);
        EXPECT_EQ(answer.Natural, c.Natural);
    }
}

// Honest large pictures fit the helpers' shares of memory: an 8000 x 8000
// PNG with transparency at the size shown (its reader decodes it a line at
// a time) and at its own size (244 MB of pixels, as an export asks) in one
// share; a BMP whose bytes and pixels together are more than a share is
// asked again of a helper with two, and decoded.
TEST(PictureHelper, LargePicturesFitTheirShares) {
    QImage large(8000, 8000, QImage::Format_ARGB32);
    large.fill(QColor(200, 20, 90, 128));
    const QByteArray png = Encoded(large, "PNG");
    large = QImage();
    PictureHelper::TAsk ask;
    ask.Kind = PictureHelper::TPictureKind::Raster;
    ask.Data = png;
    for (const QSize size : {QSize(1000, 1000), QSize()}) {
        SCOPED_TRACE(size.isEmpty() ? "its own size" : "the size shown");
        PictureHelper::EndIdleHelpers();
        const qint64 started = PictureHelper::Counts().Started;
        ask.Size = size;
        const PictureHelper::TAnswer answer = PictureHelper::Answer(ask);
        EXPECT_EQ(answer.Refusal, TRefusal::None);
        EXPECT_EQ(answer.Image.size(), size.isEmpty() ? QSize(8000, 8000) : size);
        const QColor middle = answer.Image.pixelColor(answer.Image.width() / 2, answer.Image.height() / 2);
        EXPECT_EQ(middle.alpha(), 128);
        EXPECT_NEAR(middle.red(), 200, 2);
        EXPECT_EQ(answer.Natural, QSize(8000, 8000));
        EXPECT_EQ(PictureHelper::Counts().Started, started + 1) << "in one share, not asked again";
    }

    // Shares of 96 MiB: 48 MB of bytes and 64 MB of pixels need two.
    PictureHelper::TLimits limits = PictureHelper::Limits();
    const PictureHelper::TLimits before = PictureHelper::SetLimits([limits]() mutable {
        limits.MemoryTotalMb = 384;
        return limits;
    }());
    QImage picture(4000, 4000, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 240));
    ask.Data = Encoded(picture, "BMP");
    ask.Size = QSize();
    PictureHelper::EndIdleHelpers();
    const qint64 started = PictureHelper::Counts().Started;
    const PictureHelper::TAnswer answer = PictureHelper::Answer(ask);
    EXPECT_EQ(answer.Refusal, TRefusal::None);
    EXPECT_EQ(answer.Image, picture);
    EXPECT_EQ(PictureHelper::Counts().Started, started + 2) << "asked again of a helper with two shares";
    PictureHelper::SetLimits(before);
}

// A clip region of many rectangles: Qt's clip of a region keeps a span for
// each of its rectangles in every row it covers, 576 MB for 12,000 of them
// over 3,000 rows, which no share holds. Such a picture is drawn by the
// helper at every size (as this process draws it), never refused as damaged
// for a helper that ended.
TEST(PictureHelper, ClipsOfManyRectanglesAreDrawnWithinTheShares) {
    using namespace EmfBytes;
    // An ellipse (or a rectangle) over the picture through a grid of
    // rectangles, columns by rows, each 2 units wide and 1 high.
    const auto gridClip = [](int width, int height, int columns, int rows,
                             quint32 shape = Ellipse) -> QByteArray {
        QByteArray rects;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const int left = column * width / columns, top = row * height / rows;
                rects += Values({left, top, left + 2, top + 1});
            }
        const QByteArray region =
            Values({32, 1, columns * rows, columns * rows * 16, 0, 0, width, height}) + rects;
        return Picture(Record(ExtSelectClipRgn, Values({region.size(), 5}) + region) + Brush(2, 0, 0x3080E0) +
                           Select(2) + Record(shape, {3, 2, width - 3, height - 2}),
                       width, height);
    };
    const QByteArray twelveThousand = gridClip(400, 300, 80, 150),
                     tenThousand = gridClip(3840, 3840, 100, 100),
                     filled = gridClip(400, 300, 80, 150, Rectangle);
    const struct {
        const char* Name;
        const QByteArray& Bytes;
        QSize Size;
    } cases[] = {
        {"12,000 rectangles at 100 %", twelveThousand, {400, 300}},
        {"at 600 %", twelveThousand, {2400, 1800}},
        {"at 1000 %", twelveThousand, {4000, 3000}},
        {"10,000 over 3840 x 3840 at its own size", tenThousand, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRefusal there = TRefusal::NoMetafile, here = TRefusal::NoMetafile;
        const QImage drawn = PictureHelper::Render(c.Bytes, c.Size, {}, &there);
        EXPECT_EQ(there, TRefusal::None);
        EXPECT_EQ(drawn, Metafile::RenderPart(c.Bytes, c.Size, {}, &here));
        EXPECT_EQ(here, TRefusal::None);
    }
    // Filled whole at 1000 %, the region handed to Qt otherwise, the
    // picture has the pixels of a part of a few rows, through which Qt is
    // handed the region.
    const QImage whole = Metafile::RenderPart(filled, {4000, 3000}, {});
    const QRect rows(0, 1475, 4000, 40);
    EXPECT_EQ(whole.copy(rows), Metafile::RenderPart(filled, {4000, 3000}, rows));
}

TEST(PictureHelper, ManyThreadsShareTheHelpersUpToTheLimit) {
    const QByteArray png = Encoded(Gradient({16, 16}), "PNG");
    const QImage icon = QImage::fromData(png, "PNG");
    const QByteArray emf = MetafileBytes::Emf(2646, 2646, 0xFF0000);
    const QImage drawn = Metafile::Render(emf);
    std::atomic<int> wrong{0};
    std::atomic<int> mostRunning{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                const bool raster = (t + i) % 2 == 0;
                if (raster ? PictureHelper::Decode(png, "png") != icon : PictureHelper::Render(emf, {}) != drawn)
                    ++wrong;
                const int running = PictureHelper::Counts().Running;
                for (int most = mostRunning; running > most && !mostRunning.compare_exchange_weak(most, running);) {
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(mostRunning, PictureHelper::Limits().MaxHelpers);
    EXPECT_GE(PictureHelper::Counts().Running, 1) << "the helpers live on for the next pictures";
}

TEST(PictureHelper, HelpersRunUnderTheirLimits) {
    // The program's own helper, from the build, for a program of the build.
    EXPECT_TRUE(PictureHelper::HelperPath().endsWith(QStringLiteral("/app/ovpicture"))) << qPrintable(
        PictureHelper::HelperPath());
    ASSERT_FALSE(PictureHelper::Decode(Encoded(Gradient({4, 4}), "PNG")).isNull());
    const std::vector<TPictureHelperProcess> helpers = PictureHelperProcesses();
    ASSERT_FALSE(helpers.empty());
    const PictureHelper::TLimits limits = PictureHelper::Limits();
    const qint64 share = limits.MemoryTotalMb * 1024 * 1024 / limits.MaxHelpers;
    for (const TPictureHelperProcess& helper : helpers) {
        SCOPED_TRACE(ProcFile(helper.Pid, "limits").constData());
        EXPECT_EQ(ProcLine(helper.Pid, "limits", "Max file size"), "Max file size 0 0 bytes");
        EXPECT_EQ(ProcLine(helper.Pid, "limits", "Max core file size"), "Max core file size 0 0 bytes");
        const QList<QByteArray> cpu = ProcLine(helper.Pid, "limits", "Max cpu time").split(' ');
        EXPECT_EQ(cpu.value(4), "600") << "the hard limit";
        EXPECT_NE(cpu.value(3), "unlimited") << "the picture's own";
        const int descriptors = ProcLine(helper.Pid, "limits", "Max open files").split(' ').value(3).toInt();
        EXPECT_GT(descriptors, 3);
        EXPECT_LE(descriptors, 64);
        // Its share of the helpers' memory beyond the address space of its
        // start (less, when threads it started with have ended since).
        const qint64 space = ProcLine(helper.Pid, "limits", "Max address space").split(' ').value(3).toLongLong();
        const qint64 mapped = ProcLine(helper.Pid, "status", "VmSize:").split(' ').value(1).toLongLong() * 1024;
        EXPECT_GE(space - mapped, 0);
        EXPECT_LE(space - mapped, share + 256LL * 1024 * 1024);
        EXPECT_EQ(ProcFile(helper.Pid, "oom_score_adj").trimmed(), QByteArray::number(PictureHelper::OomScoreAdj))
            << "the system's memory killer takes a helper first";
    }
}
