// The frames between the program and its picture helper, as each side reads
// them. The first byte chooses: a reply (as the program reads them: a
// helper made to misbehave may answer anything) to a metafile's request at
// its natural size (0) or at a size (1), to a raster picture's at its
// natural size (2) or at a size with a clip (3); or a request (4, as the
// helper reads it). Any bytes: a frame read whole keeps the bounds of its
// request, and written again it reads back the same.

#include "FuzzSupport.h"

#include "platform/metafile/PictureHelperFrames.h"

namespace Frames = PictureHelperFrames;

namespace {

bool WithinDrawing(QSize size) {
    return size.width() <= Metafile::MaxSide && size.height() <= Metafile::MaxSide &&
           qint64(size.width()) * size.height() <= Metafile::MaxPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    qint64 at = 0;
    const int choice = data[0] % 5;
    if (choice == 4) {
        Frames::TRequest request;
        if (Frames::ReadRequest(Frames::ReadFrom(bytes, at), request) != Frames::TResult::Read)
            return 0;
        FUZZ_CHECK(request.Data.size() <= Frames::MaxData(request.Kind) && Frames::ValidRequest(request));
        QByteArray again;
        FUZZ_CHECK(Frames::WriteRequest(Frames::AppendTo(again), request));
        qint64 from = 0;
        Frames::TRequest back;
        FUZZ_CHECK(Frames::ReadRequest(Frames::ReadFrom(again, from), back) == Frames::TResult::Read);
        FUZZ_CHECK(back.Kind == request.Kind && back.Size == request.Size && back.Part == request.Part &&
                   back.Format == request.Format && back.Data == request.Data &&
                   back.OwnSizeAlone == request.OwnSizeAlone);
        return 0;
    }
    Frames::TRequest request;
    request.Kind = choice < 2 ? Frames::TKind::Metafile : Frames::TKind::Raster;
    if (choice % 2 == 1)
        request.Size = QSize(400, 300);
    if (choice == 3)
        request.Part = QRect(0, 0, 200, 100);
    Frames::TReply reply;
    if (Frames::ReadReply(Frames::ReadFrom(bytes, at), request, reply) != Frames::TResult::Read)
        return 0;
    const QImage& image = reply.Image;
    FUZZ_CHECK(image.isNull() == (reply.Refusal != Metafile::TRefusal::None));
    FUZZ_CHECK(!reply.OutOfMemory || reply.Refusal == Metafile::TRefusal::TooComplex);
    if (request.Kind == Frames::TKind::Metafile)
        FUZZ_CHECK(!reply.Natural.isValid() || WithinDrawing(reply.Natural));
    else
        FUZZ_CHECK(!reply.Natural.isValid() ||
                   (reply.Natural.width() <= Frames::MaxRasterSide && reply.Natural.height() <= Frames::MaxRasterSide));
    if (!image.isNull()) {
        if (request.Kind == Frames::TKind::Metafile)
            FUZZ_CHECK(image.format() == QImage::Format_ARGB32_Premultiplied);
        if (request.Kind == Frames::TKind::Metafile || Frames::SizedRequest(request))
            FUZZ_CHECK(WithinDrawing(image.size()));
        FUZZ_CHECK(image.width() <= Frames::MaxRasterSide && image.height() <= Frames::MaxRasterSide &&
                   image.sizeInBytes() <= Frames::MaxRasterBytes);
    }
    QByteArray again;
    FUZZ_CHECK(Frames::WriteReply(Frames::AppendTo(again), reply));
    qint64 from = 0;
    Frames::TReply back;
    FUZZ_CHECK(Frames::ReadReply(Frames::ReadFrom(again, from), request, back) == Frames::TResult::Read);
    FUZZ_CHECK(back.Image == image && back.Refusal == reply.Refusal && back.Retire == reply.Retire &&
               back.Natural == reply.Natural && back.OutOfMemory == reply.OutOfMemory);
    return 0;
}
