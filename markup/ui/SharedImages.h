#pragma once
// The shared 16 x 16 pictures of the program's commands (the data module's
// small list, 33 places): what the Bible view's navigation and its drop-down
// items show. The pictures are drawn in code; a place nothing uses yet is a
// transparent picture. Made on first use, on the application's thread.

#include <QIcon>
#include <QImage>
#include <QList>

namespace SharedImages {

// Places of the small list that commands use.
enum TSmallImage : int {
    siHistoryBack = 0,
    siHistoryNext = 1,
    siZoomIn = 2,
    siZoomOut = 3,
    siPrevBook = 4,
    siPrevChapter = 5,
    siNextChapter = 6,
    siNextBook = 7,
    siEditFootnotes = 8,
    siNextVerse = 14,
    siPrevVerse = 15,
    siOldTestamentBook = 16,
    siNewTestamentBook = 17,
};
inline constexpr int SmallImageCount = 33;

// imgListPNG16X16: SmallImageCount pictures of 16 x 16.
const QList<QImage>& SmallImages();
// The picture of a place as an icon, one icon object per place (so equal
// places give equal cache keys); an empty icon outside the list.
QIcon SmallIcon(int index);

} // namespace SharedImages
