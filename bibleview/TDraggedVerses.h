#pragma once
// The drag object in which the Bible tree, the search results and the verse
// list hand verses to each other: per item an absolute verse index, a value
// of the source view's own (0 when it has none) and the volume the verse
// comes from. The drag owns it and frees it when the drag ends; a drop
// target accepts it when the data is a TDraggedVerses (FromMimeData). Each
// item shares the ownership of its volume, so a volume reloaded or dropped
// by the volume manager during the drag is still whole when the drop reads
// it.

#include "store/TVolumes.h"

#include <QMimeData>

#include <cstdint>
#include <vector>

struct TDraggedVerse {
    int32_t VerseIndex = 0;
    int32_t Value = 0;
    TVolumePtr Volume;
};

class TDraggedVerses : public QMimeData {
public:
    // The format the object announces, so that views can tell it apart.
    static const QString MimeType;

    TDraggedVerses();

    void Add(int32_t verseIndex, int32_t value, TVolumePtr volume);
    const std::vector<TDraggedVerse>& Items() const { return FItems; }

    // The verses of a drop from this program, or none.
    static const TDraggedVerses* FromMimeData(const QMimeData* data);

private:
    std::vector<TDraggedVerse> FItems;
};
