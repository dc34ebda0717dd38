// Picture data pasted from the clipboard: the bytes under each picture type
// a paste takes give a picture or none, never a crash; a picture given is
// those bytes, kept as they are, of a kind a topic keeps by their header
// (nothing is decoded on the way in).

#include "FuzzSupport.h"

#include "platform/richview/TRichViewEdit.h"

#include <QMimeData>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* type : {"image/png", "image/jpeg", "image/gif", "image/bmp"}) {
        QMimeData mime;
        mime.setData(QLatin1String(type), bytes);
        if (const std::optional<TRVPictureItem> picture = TRichViewEdit::PastedPicture(mime)) {
            FUZZ_CHECK(picture->Data == bytes);
            FUZZ_CHECK(TRVPictureItem::IsKnownFormat(picture->Format));
            FUZZ_CHECK(!TRVPictureItem::FormatOf(picture->Data).isEmpty());
        }
    }
    return 0;
}
