/*
 * Picks the message for a refusal and puts the picture's name into it; a refusal other than the
 * three tested gets the damaged text.
 */
#include "markup/ui/PictureNotShown.h"

#include "foundation/lang/ovMessages.h"

QString PictureNotShownText(const QString& what, Metafile::TRefusal refusal) {
    return FormatMessage(GetMessageText(refusal == Metafile::TRefusal::TooComplex ? "rc_picture_too_complex"
                                        : refusal == Metafile::TRefusal::Pending  ? "rc_picture_pending"
                                        : refusal == Metafile::TRefusal::Failed   ? "rc_picture_failed"
                                                                                  : "rc_picture_damaged"),
                         {what});
}
