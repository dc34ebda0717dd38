// The frames between the program and its picture helper: every kind of
// picture goes and comes back whole, and a reply that lies about its size,
// format or bytes is not believed before anything is allocated.

#include "platform/metafile/PictureHelperFrames.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace Frames = PictureHelperFrames;
using Metafile::TRefusal;

namespace {

QByteArray ReplyBytes(const QImage& image, TRefusal refusal = TRefusal::None, bool retire = false) {
    QByteArray bytes;
    Frames::TReply reply;
    reply.Image = image;
    reply.Refusal = refusal;
    reply.Retire = retire;
    EXPECT_TRUE(Frames::WriteReply(Frames::AppendTo(bytes), reply));
    return bytes;
}

Frames::TResult ReadReply(const QByteArray& bytes, Frames::TKind kind, Frames::TReply& reply) {
    qint64 at = 0;
    return Frames::ReadReply(Frames::ReadFrom(bytes, at), kind, reply);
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
    } cases[] = {
        {"a metafile's drawing", Frames::TKind::Metafile, Filled({7, 4}, QImage::Format_ARGB32_Premultiplied),
         TRefusal::None, false},
        {"a raster picture of 3 bytes a pixel (lines padded)", Frames::TKind::Raster,
         Filled({5, 3}, QImage::Format_RGB888), TRefusal::None, false},
        {"16 bits a channel", Frames::TKind::Raster, Filled({3, 3}, QImage::Format_RGBA64), TRefusal::None, false},
        {"indexed, with its colours", Frames::TKind::Raster, indexed, TRefusal::None, false},
        {"one bit a pixel", Frames::TKind::Raster, mono, TRefusal::None, false},
        {"refused as too complex, the helper retiring", Frames::TKind::Metafile, QImage(), TRefusal::TooComplex,
         true},
        {"refused as damaged", Frames::TKind::Raster, QImage(), TRefusal::Damaged, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Frames::TReply reply;
        ASSERT_EQ(ReadReply(ReplyBytes(c.Image, c.Refusal, c.Retire), c.Kind, reply), Frames::TResult::Read);
        EXPECT_EQ(reply.Image, c.Image);
        EXPECT_EQ(reply.Image.format(), c.Image.format());
        EXPECT_EQ(reply.Refusal, c.Refusal);
        EXPECT_EQ(reply.Retire, c.Retire);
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

// Offsets of the reply's header: status 4, refusal 5, retire 6, format 8,
// width 12, height 16, colours 20, bytes 24; 32 bytes in all.
TEST(PictureHelperFrames, AReplyThatLiesIsNotBelieved) {
    const QByteArray drawn = ReplyBytes(Filled({4, 4}, QImage::Format_ARGB32_Premultiplied));
    const QByteArray refused = ReplyBytes(QImage(), TRefusal::Damaged);
    const QByteArray rgb = ReplyBytes(Filled({2, 2}, QImage::Format_RGB32));
    const quint64 huge = quint64(1) << 40;
    const struct {
        const char* Name;
        QByteArray Bytes;
        Frames::TKind Kind;
        Frames::TResult Result;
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Frames::TReply reply;
        EXPECT_EQ(ReadReply(c.Bytes, c.Kind, reply), c.Result);
        EXPECT_TRUE(reply.Image.isNull());
    }
}
