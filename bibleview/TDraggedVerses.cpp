/*
 * Carries verses through a drag as a live object, so that a drop reads the list itself and the
 * announced format holds no bytes.
 */
#include "bibleview/TDraggedVerses.h"

const QString TDraggedVerses::MimeType = QStringLiteral("application/x-orvanto-verses");

TDraggedVerses::TDraggedVerses() {
    setData(MimeType, QByteArray());
}

void TDraggedVerses::Add(int32_t verseIndex, int32_t value, TVolumePtr volume) {
    FItems.push_back({verseIndex, value, std::move(volume)});
}

const TDraggedVerses* TDraggedVerses::FromMimeData(const QMimeData* data) {
    return data && data->hasFormat(MimeType) ? dynamic_cast<const TDraggedVerses*>(data) : nullptr;
}
