#pragma once
// The shared picture lists of the program's commands, as the data module
// holds them: the small 16 x 16 list (33 places: what the Bible view's
// navigation and its drop-down items show) and the lists of search and
// formatting commands, view kinds, panel borders, the dock places and the
// search box's mark. The pictures are drawn in code; a place nothing uses
// yet is a transparent picture. Made on first use, on the application's
// thread. (The language flags and the reading-plan pair are drawn below, in
// markup/document, where the renderers reach them.)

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

// The other lists of the data module.
enum class TImageList : int {
    imgList,              // 40 x 40: the dock places, by dock kind
    imgListPNG16X16,      // the small list above
    imgListPNGSearch,     // search commands
    imgListPNGFormatting, // formatting commands
    imgLstViewsIcons,     // 15 x 15: view kinds
    imgLstBorderIcons,    // 14 x 14: panel border buttons
    imgList10x10,         // the search box's mark
};

struct TImageListShape {
    const char* Name; // the data module's name of the list
    int Width;
    int Height;
    int Count;
};
TImageListShape ListShape(TImageList list);

// Places of the lists whose pictures are drawn.
enum TSearchImage : int { siSearchBible = 0, siSearchCopy = 4 };
enum TViewImage : int {
    viBibleView = 0,
    viBookView = 1,
    viBibleSearch = 2,
    viBookSearch = 3,
    viVerseList = 4
};
// imgList: the kinds of docks, in the order of the main window's docks.
enum TDockImage : int { diLeft = 0, diRight = 1, diTop = 2, diBottom = 3, diMiddle = 4 };

// The pictures of a list, Count of them at the list's size.
const QList<QImage>& Images(TImageList list);
// A place of a list as an icon, one icon object per place; an empty icon
// outside the list.
QIcon Icon(TImageList list, int index);

} // namespace SharedImages
