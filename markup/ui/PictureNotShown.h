#pragma once
// What the program says of a picture it cannot show: the picture viewer,
// a view's background picture and the topic editor's picture command use the
// same words.

#include "platform/metafile/Metafile.h"

#include <QString>

// What names the picture (its file or source) and why it is not shown: too
// complex to draw, still being drawn (the GUI thread did not wait for it),
// else damaged.
QString PictureNotShownText(const QString& what, Metafile::TRefusal refusal);
