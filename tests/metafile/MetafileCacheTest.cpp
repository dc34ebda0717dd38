// The program's pictures as shown: drawings made once per bytes and size,
// refused ones remembered, the least recently used trimmed at the limit,
// one request for threads that ask for it at once; both kinds kept as
// asked, found without waiting, asked for and kept as they come.

#include "platform/metafile/MetafileCache.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "tests/support/MetafileBytes.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using Metafile::TDrawings;

namespace {

const QByteArray RedWmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF);   // 96 x 48, red
const QByteArray BlueWmf = MetafileBytes::Wmf(1440, 720, 1440, 0xFF0000);  // the same but one colour
const QByteArray GreenEmf = MetafileBytes::Emf(5292, 2646, 0x00FF00);      // 200 x 100
const QByteArray Damaged = MetafileBytes::Emf(5292, 2646, 0).left(100);   // an EMF cut short

// Each step asks the cache for a drawing; the table says whether it is
// drawn (a miss) or given again (a hit).
TEST(MetafileDrawings, DrawnOncePerBytesAndSize) {
    TDrawings drawings;
    const struct {
        const char* Name;
        QByteArray Bytes;
        QSize Size;
        bool Drawn;
        QColor Centre; // invalid: refused
    } steps[] = {
        {"first time", RedWmf, {}, true, Qt::red},
        {"the same again", RedWmf, {}, false, Qt::red},
        {"the natural size asked for by an empty size", RedWmf, QSize(0, 0), false, Qt::red},
        {"another size", RedWmf, {48, 24}, true, Qt::red},
        {"that size again", RedWmf, {48, 24}, false, Qt::red},
        {"one byte changed (the colour)", BlueWmf, {}, true, Qt::blue},
        {"the first bytes still held", RedWmf, {}, false, Qt::red},
        {"another kind", GreenEmf, {}, true, Qt::green},
        {"damaged", Damaged, {}, true, {}},
        {"damaged, not tried again", Damaged, {}, false, {}},
    };
    qint64 misses = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        Metafile::TRefusal why = Metafile::TRefusal::NoMetafile;
        const QImage image = drawings.Render(step.Bytes, step.Size, &why);
        misses += step.Drawn;
        EXPECT_EQ(drawings.Counts().Misses, misses);
        EXPECT_EQ(why, step.Centre.isValid() ? Metafile::TRefusal::None : Metafile::TRefusal::Damaged)
            << "the reason kept with the drawing";
        if (!step.Centre.isValid()) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        EXPECT_EQ(image, Metafile::Render(step.Bytes, step.Size)) << "what Render draws";
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), step.Centre);
    }
    EXPECT_EQ(drawings.Counts().Hits, qint64(std::size(steps)) - misses);

    // Bytes that are no metafile are refused without being held.
    const int entries = drawings.Counts().Entries;
    Metafile::TRefusal why = Metafile::TRefusal::None;
    EXPECT_TRUE(drawings.Render("not a picture", {}, &why).isNull());
    EXPECT_EQ(why, Metafile::TRefusal::NoMetafile);
    EXPECT_EQ(drawings.Counts().Entries, entries);
}

TEST(MetafileDrawings, TheLimitTrimsTheLeastRecentlyUsed) {
    // 96 x 48 and 200 x 100 pixels of 4 bytes: room for one WMF, the EMF
    // and a refused drawing, not for both WMFs beside the EMF.
    const qint64 wmf = 96 * 48 * 4 + TDrawings::EntryCost;
    const qint64 emf = 200 * 100 * 4 + TDrawings::EntryCost;
    TDrawings drawings(wmf + emf + TDrawings::EntryCost);
    drawings.Render(RedWmf);
    drawings.Render(BlueWmf);
    drawings.Render(Damaged);
    EXPECT_EQ(drawings.Counts().Entries, 3);
    EXPECT_EQ(drawings.Counts().Bytes, 2 * wmf + TDrawings::EntryCost);
    drawings.Render(RedWmf); // now the most recently used
    drawings.Render(GreenEmf);
    EXPECT_EQ(drawings.Counts().Entries, 3) << "the oldest, blue, went";
    EXPECT_LE(drawings.Counts().Bytes, drawings.Limit());
    const qint64 misses = drawings.Counts().Misses;
    for (const QByteArray& held : {RedWmf, GreenEmf, Damaged})
        drawings.Render(held);
    EXPECT_EQ(drawings.Counts().Misses, misses) << "red, green and the refused one held";
    drawings.Render(BlueWmf);
    EXPECT_EQ(drawings.Counts().Misses, misses + 1) << "blue drawn again";

    // A drawing larger than the limit is held while it is the newest.
    TDrawings small(1000);
    small.Render(GreenEmf);
    small.Render(GreenEmf);
    EXPECT_EQ(small.Counts().Misses, 1);
    EXPECT_EQ(small.Counts().Entries, 1);
    small.Render(RedWmf);
    EXPECT_EQ(small.Counts().Entries, 1);
}

TEST(MetafileDrawings, ThreadsAskingAtOnceShareOneDrawing) {
    TDrawings drawings;
    // A drawing that takes a while, so that the threads overlap.
    QByteArray records = MetafileBytes::EmfStart(0x00FF00);
    const QByteArray slow = MetafileBytes::EmfOf(records + MetafileBytes::EmfEllipses(2000), 5292, 2646);
    std::vector<QImage> images(8);
    const PictureHelper::TCounts before = PictureHelper::Counts();
    std::vector<std::thread> threads;
    for (QImage& image : images)
        threads.emplace_back([&drawings, &slow, &image] { image = drawings.Render(slow); });
    for (std::thread& thread : threads)
        thread.join();
    const PictureHelper::TCounts after = PictureHelper::Counts();
    EXPECT_EQ(after.Requests + after.DrawnHere - before.Requests - before.DrawnHere, 1) << "one request";
    EXPECT_FALSE(images.front().isNull());
    for (const QImage& image : images)
        EXPECT_EQ(image.cacheKey(), images.front().cacheKey()) << "the one drawing";
}

} // namespace

namespace {

QByteArray GreenPng(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs the events until the condition holds, for at most a minute.
bool Within(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

// Both kinds are kept as they were asked (bytes, kind, format, size): what
// is there comes at once, queued, never within the ask and without a
// request; what is not is asked, kept when it comes and found then; one
// asked at its own size is found at the size it came at.
TEST(MetafileDrawings, BothKindsKeptAsAsked) {
    using PictureHelper::TAsk;
    using PictureHelper::TPictureKind;
    const QByteArray png = GreenPng(QSize(12, 8));
    const auto ask = [](TPictureKind kind, const QByteArray& data, QSize size, const QByteArray& format = {}) {
        TAsk picture;
        picture.Kind = kind;
        picture.Data = data;
        picture.Size = size;
        picture.Format = format;
        return picture;
    };
    const struct {
        const char* Name;
        TAsk Ask;
        QSize Shown;
        QSize Natural;
    } cases[] = {
        {"a metafile at its own size", ask(TPictureKind::Metafile, RedWmf, {}), {96, 48}, {96, 48}},
        {"a metafile at a size", ask(TPictureKind::Metafile, RedWmf, {48, 24}), {48, 24}, {96, 48}},
        {"a raster picture at its own size", ask(TPictureKind::Raster, png, {}, "png"), {12, 8}, {12, 8}},
        {"a raster picture at a size", ask(TPictureKind::Raster, png, {24, 16}, "png"), {24, 16}, {12, 8}},
        // Its own answer (the reader named refuses them), not the PNG's.
        {"the same bytes named another format", ask(TPictureKind::Raster, png, {24, 16}, "bmp"), {0, 0}, {}},
    };
    TDrawings drawings;
    QObject receiver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(drawings.Find(c.Ask)) << "not asked yet";
        std::optional<PictureHelper::TAnswer> came;
        const auto record = [&came](const PictureHelper::TAnswer& answer) { came = answer; };
        PictureHelper::TTicket ticket = drawings.AskFor(c.Ask, &receiver, record);
        EXPECT_FALSE(came) << "never within the ask";
        ASSERT_TRUE(Within([&came] { return came.has_value(); }));
        EXPECT_EQ(came->Image.size(), c.Shown);
        EXPECT_EQ(came->Natural, c.Natural);
        const std::optional<PictureHelper::TAnswer> found = drawings.Find(c.Ask);
        ASSERT_TRUE(found) << "kept as it came";
        EXPECT_EQ(found->Image, came->Image);

        const qint64 requests = PictureHelper::Counts().Requests;
        came.reset();
        ticket = drawings.AskFor(c.Ask, &receiver, record);
        EXPECT_FALSE(came) << "queued even when it is there";
        ASSERT_TRUE(Within([&came] { return came.has_value(); }));
        EXPECT_EQ(came->Image, found->Image);
        EXPECT_EQ(PictureHelper::Counts().Requests, requests) << "no second request";
    }
    // Asked at its own size, found at the size it came at.
    TAsk sized = cases[0].Ask;
    sized.Size = QSize(96, 48);
    EXPECT_TRUE(drawings.Find(sized));
    // A refusal is kept with its reason; bytes that are no picture of the
    // kind are not kept.
    const TAsk damaged = ask(TPictureKind::Metafile, Damaged, {});
    EXPECT_EQ(drawings.Answer(damaged).Refusal, Metafile::TRefusal::Damaged);
    ASSERT_TRUE(drawings.Find(damaged));
    EXPECT_EQ(drawings.Find(damaged)->Refusal, Metafile::TRefusal::Damaged);
    const TAsk none = ask(TPictureKind::Metafile, "no picture", {});
    EXPECT_EQ(drawings.Answer(none).Refusal, Metafile::TRefusal::NoMetafile);
    EXPECT_FALSE(drawings.Find(none));
}
