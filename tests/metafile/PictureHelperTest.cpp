// Pictures drawn and decoded by the program's picture helper (app/ovpicture,
// found and started as the program finds and starts it): the same images
// this process makes, the same refusals, one helper kept for the pictures
// that follow, no more helpers than the limit however many threads ask,
// and each helper under its limits.

#include "platform/metafile/PictureHelper.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelperServe.h"
#include "tests/support/MetafileBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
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

// The helper processes of this one, by the name of their program: their
// limits as the kernel holds them ("Max cpu time" ...).
std::vector<QByteArray> HelperLimits() {
    std::vector<QByteArray> limits;
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ..."
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QByteArray name = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        if (close < 0 || name != PictureHelper::HelperName || line.mid(close + 2).split(' ').value(1) != parent)
            continue;
        QFile file(QStringLiteral("/proc/%1/limits").arg(pid));
        if (file.open(QIODevice::ReadOnly))
            limits.push_back(file.readAll());
    }
    return limits;
}

QByteArray LimitLine(const QByteArray& limits, const char* name) {
    for (const QByteArray& line : limits.split('\n'))
        if (line.startsWith(name))
            return line.simplified();
    return {};
}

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
    const std::vector<QByteArray> helpers = HelperLimits();
    ASSERT_FALSE(helpers.empty());
    for (const QByteArray& limits : helpers) {
        SCOPED_TRACE(limits.constData());
        EXPECT_EQ(LimitLine(limits, "Max file size"), "Max file size 0 0 bytes");
        EXPECT_EQ(LimitLine(limits, "Max core file size"), "Max core file size 0 0 bytes");
        EXPECT_EQ(LimitLine(limits, "Max cpu time").split(' ').value(4), "600") << "the hard limit";
        EXPECT_NE(LimitLine(limits, "Max cpu time").split(' ').value(3), "unlimited") << "the picture's own";
        const int descriptors = LimitLine(limits, "Max open files").split(' ').value(3).toInt();
        EXPECT_GT(descriptors, 3);
        EXPECT_LE(descriptors, 64);
#if !defined(ORVANTO_ADDRESS_SANITIZER)
        EXPECT_NE(LimitLine(limits, "Max address space").split(' ').value(3), "unlimited");
#endif
    }
}
