#include "platform/metafile/PictureHelper.h"

namespace PictureHelper {

QImage Render(const QByteArray& data, QSize size, QRect part, Metafile::TRefusal* refusal) {
    return Metafile::RenderPart(data, size, part, refusal);
}

} // namespace PictureHelper
