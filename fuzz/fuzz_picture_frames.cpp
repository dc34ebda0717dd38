// The frames between the program and its picture helper, as each side reads
// them. The first byte chooses: 0 a reply to a metafile's request and 1 to
// a raster picture's (as the program reads them: a helper made to
// misbehave may answer anything), 2 a request (as the helper reads it).
// Any bytes: a frame read whole keeps the bounds of its kind, and written
// again it reads back the same.

#include "FuzzSupport.h"

#include "platform/metafile/PictureHelperFrames.h"

namespace Frames = PictureHelperFrames;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    qint64 at = 0;
    if (data[0] % 3 == 2) {
        Frames::TRequest request;
        if (Frames::ReadRequest(Frames::ReadFrom(bytes, at), request) != Frames::TResult::Read)
            return 0;
        FUZZ_CHECK(request.Data.size() <= Frames::MaxData(request.Kind));
        QByteArray again;
        FUZZ_CHECK(Frames::WriteRequest(Frames::AppendTo(again), request));
        qint64 from = 0;
        Frames::TRequest back;
        FUZZ_CHECK(Frames::ReadRequest(Frames::ReadFrom(again, from), back) == Frames::TResult::Read);
        FUZZ_CHECK(back.Kind == request.Kind && back.Size == request.Size && back.Part == request.Part &&
                   back.Format == request.Format && back.Data == request.Data);
        return 0;
    }
    const Frames::TKind kind = data[0] % 3 == 0 ? Frames::TKind::Metafile : Frames::TKind::Raster;
    Frames::TReply reply;
    if (Frames::ReadReply(Frames::ReadFrom(bytes, at), kind, reply) != Frames::TResult::Read)
        return 0;
    const QImage& image = reply.Image;
    FUZZ_CHECK(image.isNull() == (reply.Refusal != Metafile::TRefusal::None));
    if (!image.isNull()) {
        if (kind == Frames::TKind::Metafile)
            FUZZ_CHECK(image.format() == QImage::Format_ARGB32_Premultiplied && image.width() <= Metafile::MaxSide &&
                       image.height() <= Metafile::MaxSide &&
                       qint64(image.width()) * image.height() <= Metafile::MaxPixels);
        FUZZ_CHECK(image.width() <= Frames::MaxRasterSide && image.height() <= Frames::MaxRasterSide &&
                   image.sizeInBytes() <= Frames::MaxRasterBytes);
    }
    QByteArray again;
    FUZZ_CHECK(Frames::WriteReply(Frames::AppendTo(again), reply));
    qint64 from = 0;
    Frames::TReply back;
    FUZZ_CHECK(Frames::ReadReply(Frames::ReadFrom(again, from), kind, back) == Frames::TResult::Read);
    FUZZ_CHECK(back.Image == image && back.Refusal == reply.Refusal && back.Retire == reply.Retire);
    return 0;
}
