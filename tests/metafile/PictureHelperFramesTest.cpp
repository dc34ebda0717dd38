// The frames between the program and its picture helper: every kind of
// picture goes and comes back whole with its natural size, and a reply that
// lies about its size, format, bytes or natural size is not believed before
// anything is allocated.

#include "platform/metafile/PictureHelperFrames.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace Frames = PictureHelperFrames;
using Metafile::TRefusal;

namespace {

QByteArray ReplyBytes(const QImage& image, TRefusal refusal = TRefusal::None, bool retire = false,
                      QSize natural = QSize(), bool outOfMemory = false) {
    QByteArray bytes;
    Frames::TReply reply;
    reply.Image = image;
    reply.Refusal = refusal;
    reply.Retire = retire;
    reply.Natural = natural;
    reply.OutOfMemory = outOfMemory;
    EXPECT_TRUE(Frames::WriteReply(Frames::AppendTo(bytes), reply));
    return bytes;
}

// A request of the kind, at a size (empty: the natural size).
Frames::TRequest Asked(Frames::TKind kind, QSize size = QSize()) {
    Frames::TRequest request;
    request.Kind = kind;
    request.Size = size;
    return request;
}

Frames::TResult ReadReply(const QByteArray& bytes, const Frames::TRequest& request, Frames::TReply& reply) {
    qint64 at = 0;
    return Frames::ReadReply(Frames::ReadFrom(bytes, at), request, reply);
}

QImage Filled(QSize size, QImage::Format format) {
    QImage image(size, format);
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8)
        image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    image.fill(0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, format == QImage::Format_Mono || format == QImage::Format_Indexed8 ? (x + y) % 2
                                                                                                   : qRgba(x, y, 7, 200));
    return image;
}

template <typename T> QByteArray Patched(QByteArray bytes, int at, T value) {
    qToLittleEndian<T>(value, bytes.data() + at);
    return bytes;
}

} // namespace

TEST(PictureHelperFrames, PicturesAndRefusalsComeBackWhole) {
    const QImage indexed = Filled({5, 3}, QImage::Format_Indexed8);
    const QImage mono = Filled({9, 2}, QImage::Format_Mono);
    const struct {
        const char* Name;
        Frames::TKind Kind;
        QImage Image;
        TRefusal Refusal;
        bool Retire;
        QSize Natural;
        bool OutOfMemory;
    } cases[] = {
        {"a metafile's drawing", Frames::TKind::Metafile, Filled({7, 4}, QImage::Format_ARGB32_Premultiplied),
         TRefusal::None, false, {70, 40}, false},
        {"a raster picture of 3 bytes a pixel (lines padded)", Frames::TKind::Raster,
         Filled({5, 3}, QImage::Format_RGB888), TRefusal::None, false, {5, 3}, false},
        {"16 bits a channel", Frames::TKind::Raster, Filled({3, 3}, QImage::Format_RGBA64), TRefusal::None, false,
         {}, false},
        {"indexed, with its colours", Frames::TKind::Raster, indexed, TRefusal::None, false, {5, 3}, false},
        {"one bit a pixel", Frames::TKind::Raster, mono, TRefusal::None, false, {9, 2}, false},
        {"refused as too complex, the helper retiring", Frames::TKind::Metafile, QImage(), TRefusal::TooComplex,
         true, {}, false},
        {"refused for its memory, its natural size known", Frames::TKind::Raster, QImage(), TRefusal::TooComplex,
         true, {30000, 20000}, true},
        {"refused as damaged", Frames::TKind::Raster, QImage(), TRefusal::Damaged, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Frames::TReply reply;
        ASSERT_EQ(ReadReply(ReplyBytes(c.Image, c.Refusal, c.Retire, c.Natural, c.OutOfMemory), Asked(c.Kind), reply),
                  Frames::TResult::Read);
        EXPECT_EQ(reply.Image, c.Image);
        EXPECT_EQ(reply.Image.format(), c.Image.format());
        EXPECT_EQ(reply.Refusal, c.Refusal);
        EXPECT_EQ(reply.Retire, c.Retire);
        EXPECT_EQ(reply.Natural, c.Natural);
        EXPECT_EQ(reply.OutOfMemory, c.OutOfMemory);
    }

    // A request carries its size, part and format unchanged.
    Frames::TRequest request;
    request.Kind = Frames::TKind::Raster;
    request.Size = QSize(-3, 40);
    request.Part = QRect(-5, 7, 20000, 11);
    request.Format = "jpeg";
    request.Data = QByteArray("\0\1picture", 9);
    QByteArray bytes;
    ASSERT_TRUE(Frames::WriteRequest(Frames::AppendTo(bytes), request));
    qint64 at = 0;
    Frames::TRequest read;
    ASSERT_EQ(Frames::ReadRequest(Frames::ReadFrom(bytes, at), read), Frames::TResult::Read);
    EXPECT_EQ(read.Kind, request.Kind);
    EXPECT_EQ(read.Size, request.Size);
    EXPECT_EQ(read.Part, request.Part);
    EXPECT_EQ(read.Format, request.Format);
    EXPECT_EQ(read.Data, request.Data);
}

// A raster picture's own size alone goes as a request of its own, not as
// one at a pixel; it is only a raster picture's, at a pixel, and its mark
// is 0 or 1.
TEST(PictureHelperFrames, AnOwnSizeAloneRequestIsNotOneAtAPixel) {
    const auto written = [](Frames::TKind kind, QSize size, bool ownSizeAlone) {
        Frames::TRequest request;
        request.Kind = kind;
        request.Size = size;
        request.OwnSizeAlone = ownSizeAlone;
        request.Data = "picture";
        QByteArray bytes;
        return Frames::WriteRequest(Frames::AppendTo(bytes), request) ? bytes : QByteArray();
    };
    const auto read = [](const QByteArray& bytes, Frames::TRequest& request) {
        qint64 at = 0;
        return Frames::ReadRequest(Frames::ReadFrom(bytes, at), request);
    };
    const QByteArray own = written(Frames::TKind::Raster, {1, 1}, true);
    const QByteArray pixel = written(Frames::TKind::Raster, {1, 1}, false);
    ASSERT_FALSE(own.isEmpty());
    ASSERT_FALSE(pixel.isEmpty());
    EXPECT_NE(own, pixel);
    Frames::TRequest request;
    ASSERT_EQ(read(own, request), Frames::TResult::Read);
    EXPECT_TRUE(request.OwnSizeAlone);
    EXPECT_EQ(request.Size, QSize(1, 1));
    ASSERT_EQ(read(pixel, request), Frames::TResult::Read);
    EXPECT_FALSE(request.OwnSizeAlone);

    EXPECT_TRUE(written(Frames::TKind::Metafile, {1, 1}, true).isEmpty()) << "a metafile's";
    EXPECT_TRUE(written(Frames::TKind::Raster, {20, 10}, true).isEmpty()) << "at a size";
    EXPECT_TRUE(written(Frames::TKind::Raster, {}, true).isEmpty()) << "at its natural size";
    QByteArray marked = own;
    marked[56] = 2;
    EXPECT_EQ(read(marked, request), Frames::TResult::Malformed);
    QByteArray metafile = own;
    metafile[6] = char(Frames::TKind::Metafile);
    EXPECT_EQ(read(metafile, request), Frames::TResult::Malformed);
}

// Offsets of the reply's header: status 4, refusal 5, retire 6, out of
// memory 7, format 8, width 12, height 16, colours 20, bytes 24, natural
// width 32, height 36; 40 bytes in all.
TEST(PictureHelperFrames, AReplyThatLiesIsNotBelieved) {
    const QByteArray drawn = ReplyBytes(Filled({4, 4}, QImage::Format_ARGB32_Premultiplied));
    const QByteArray refused = ReplyBytes(QImage(), TRefusal::Damaged);
    const QByteArray rgb = ReplyBytes(Filled({2, 2}, QImage::Format_RGB32));
    // A raster picture of 4097 x 4096, as its natural size may be.
    QImage grey(4097, 4096, QImage::Format_Grayscale8);
    grey.fill(7);
    const QByteArray large = ReplyBytes(grey);
    const quint64 huge = quint64(1) << 40;
    const struct {
        const char* Name;
        QByteArray Bytes;
        Frames::TKind Kind;
        Frames::TResult Result;
        QSize Size = QSize(); // asked for
    } cases[] = {
        {"not a reply", Patched<quint32>(drawn, 0, 0x12345678), Frames::TKind::Metafile, Frames::TResult::Malformed},
        {"an unknown status", Patched<quint8>(drawn, 4, 2), Frames::TKind::Metafile, Frames::TResult::Malformed},
        {"a picture with a refusal", Patched<quint8>(drawn, 5, 2), Frames::TKind::Metafile,
         Frames::TResult::Malformed},
        {"a refusal without a reason", Patched<quint8>(refused, 5, 0), Frames::TKind::Raster,
         Frames::TResult::Malformed},
        {"a refusal the helper cannot give", Patched<quint8>(refused, 5, quint8(TRefusal::Pending)),
         Frames::TKind::Raster, Frames::TResult::Malformed},
        {"a refusal there is none of", Patched<quint8>(refused, 5, quint8(int(TRefusal::Pending) + 1)),
         Frames::TKind::Raster, Frames::TResult::Malformed},
        {"a refusal with a size", Patched<qint32>(refused, 12, 4), Frames::TKind::Raster, Frames::TResult::Malformed},
        {"a drawing wider than a metafile is drawn", Patched<qint32>(drawn, 12, Metafile::MaxSide + 1),
         Frames::TKind::Metafile, Frames::TResult::Malformed},
        {"a drawing of more pixels than a metafile is drawn",
         Patched<quint64>(Patched<qint32>(Patched<qint32>(drawn, 12, 4096), 16, 4097), 24, 4096ULL * 4097 * 4),
         Frames::TKind::Metafile, Frames::TResult::Malformed},
        {"a drawing in another format", rgb, Frames::TKind::Metafile, Frames::TResult::Malformed},
        {"a raster picture beyond its side",
         Patched<quint64>(Patched<qint32>(rgb, 12, Frames::MaxRasterSide + 1), 24, (Frames::MaxRasterSide + 1) * 8ULL),
         Frames::TKind::Raster, Frames::TResult::Malformed},
        {"a raster picture beyond its bytes",
         Patched<quint64>(Patched<qint32>(Patched<qint32>(rgb, 12, 16384), 16, 8193), 24, 16384ULL * 8193 * 4),
         Frames::TKind::Raster, Frames::TResult::Malformed},
        {"bytes that are not its size", Patched<quint64>(drawn, 24, 4 * 4 * 4 + 4), Frames::TKind::Metafile,
         Frames::TResult::Malformed},
        {"bytes beyond all bounds", Patched<quint64>(drawn, 24, huge), Frames::TKind::Metafile,
         Frames::TResult::Malformed},
        {"a negative width", Patched<qint32>(drawn, 12, -4), Frames::TKind::Metafile, Frames::TResult::Malformed},
        {"no format", Patched<quint32>(rgb, 8, 0), Frames::TKind::Raster, Frames::TResult::Malformed},
        {"a format Qt does not have", Patched<quint32>(rgb, 8, 999), Frames::TKind::Raster,
         Frames::TResult::Malformed},
        {"colours for a picture without", Patched<quint32>(rgb, 20, 1), Frames::TKind::Raster,
         Frames::TResult::Malformed},
        {"cut in its header", drawn.left(20), Frames::TKind::Metafile, Frames::TResult::Ended},
        {"cut in its pixels", drawn.left(drawn.size() - 1), Frames::TKind::Metafile, Frames::TResult::Ended},
        {"a raster picture larger than asked for", large, Frames::TKind::Raster, Frames::TResult::Malformed,
         QSize(400, 300)},
        {"a natural size of one side", Patched<qint32>(drawn, 32, 7), Frames::TKind::Metafile,
         Frames::TResult::Malformed},
        {"a negative natural size", Patched<qint32>(Patched<qint32>(refused, 32, -7), 36, -7),
         Frames::TKind::Raster, Frames::TResult::Malformed},
        {"a metafile's natural size beyond a drawing",
         Patched<qint32>(Patched<qint32>(drawn, 32, Metafile::MaxSide + 1), 36, 1), Frames::TKind::Metafile,
         Frames::TResult::Malformed},
        {"a raster picture's natural size beyond its side",
         Patched<qint32>(Patched<qint32>(refused, 32, Frames::MaxRasterSide + 1), 36, 1), Frames::TKind::Raster,
         Frames::TResult::Malformed},
        {"out of memory with a picture", Patched<quint8>(drawn, 7, 1), Frames::TKind::Metafile,
         Frames::TResult::Malformed},
        {"out of memory, but damaged", Patched<quint8>(refused, 7, 1), Frames::TKind::Raster,
         Frames::TResult::Malformed},
        {"out of memory neither yes nor no", Patched<quint8>(ReplyBytes(QImage(), TRefusal::TooComplex), 7, 2),
         Frames::TKind::Raster, Frames::TResult::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Frames::TReply reply;
        EXPECT_EQ(ReadReply(c.Bytes, Asked(c.Kind, c.Size), reply), c.Result);
        EXPECT_TRUE(reply.Image.isNull());
    }
    // Not asked at a size, the same raster picture is believed.
    Frames::TReply reply;
    EXPECT_EQ(ReadReply(large, Asked(Frames::TKind::Raster), reply), Frames::TResult::Read);
    EXPECT_EQ(reply.Image, grey);
}

TEST(PictureHelperFrames, ARequestBeyondItsBoundsIsNotRead) {
    Frames::TRequest request;
    request.Kind = Frames::TKind::Raster;
    request.Size = QSize(640, 480);
    request.Part = QRect(10, 10, 100, 100);
    request.Data = "picture";
    QByteArray bytes;
    ASSERT_TRUE(Frames::WriteRequest(Frames::AppendTo(bytes), request));
    // Offsets: version 4, kind 6, format length 7, size 8 and 12, part 16
    // to 28, data length 32, format 40.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"another version", Patched<quint16>(bytes, 4, 1)},
        {"a kind there is none of", Patched<quint8>(bytes, 6, 3)},
        {"a size beyond any picture's", Patched<qint32>(bytes, 8, Frames::MaxCoordinate + 1)},
        {"a clip beyond any picture's", Patched<qint32>(bytes, 28, -Frames::MaxCoordinate - 1)},
        {"more data than a raster picture may have", Patched<quint64>(bytes, 32, Frames::MaxRasterBytes + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        qint64 at = 0;
        Frames::TRequest read;
        EXPECT_EQ(Frames::ReadRequest(Frames::ReadFrom(c.Bytes, at), read), Frames::TResult::Malformed);
        EXPECT_TRUE(read.Data.isEmpty()) << "nothing allocated";
    }
}
