#include "markup/ui/PictureNotShown.h"

#include "foundation/lang/ovMessages.h"

QString PictureNotShownText(const QString& what, Metafile::TRefusal refusal) {
    return FormatMessage(GetMessageText(refusal == Metafile::TRefusal::TooComplex ? "rc_picture_too_complex"
                                        : refusal == Metafile::TRefusal::NoHelper ? "rc_picture_no_helper"
                                                                                  : "rc_picture_damaged"),
                         {what});
}
