#pragma once
// Pictures from outside (module content, files) drawn away from the
// program's own code: the program's drawings go through here.

#include "platform/metafile/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

namespace PictureHelper {

// Metafile::RenderPart's drawing, made for the program.
QImage Render(const QByteArray& data, QSize size, QRect part = QRect(), Metafile::TRefusal* refusal = nullptr);

} // namespace PictureHelper
