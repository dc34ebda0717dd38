#pragma once
// How a module tab of the book view shows its mark: a dot by the module's
// kind, a bold caption for an exact mark, a fading line in the kind's
// colour under the caption and, when the view asks for it, a soft coloured
// highlight behind the tab. Pictures and colours only (QtGui); the tab bar
// calls them while it paints.

#include "bookview/BookViewSettings.h"
#include "bookview/MarkModulesThread.h"
#include "foundation/base/ovColors.h"
#include "store/ModuleFormat.h"

#include <QImage>
#include <QRgb>

class QPainter;
class QRect;
class QSize;
class TTntCustomIniFile;

namespace BookTabPainting {

// The caption colour of a module tab at rest and of its underline: on a
// skin with light text a bright colour per kind, on one with dark text the
// module kind's own colour.
TColor KindColor(TModuleKind kind, bool darkText);

// The dot of a marked tab among the six dot pictures: 1 for a dictionary,
// 3 for a commentary, 5 for other kinds, one less for a fuzzy mark.
int DotIndex(TModuleKind kind, TMarkedStyle mark);
// The dot picture of the index (0..5; a fuzzy dot is a ring).
const QImage& DotPicture(int index);
// The tab pictures: 0 a module of the user's own, 1 a module with
// devotions; 8 x 16 pixels.
const QImage& TabPicture(int index);

// Each of the four 8-bit channels of a pixel becomes the average over the
// 2 x radius + 1 pixels around it, rows first, then columns, edge pixels
// repeated beyond the edges; as many passes as asked.
void BlurBitmap(QImage& image, int radius, int passes);

// The highlight's opacities (0..255) and colours (ARGB, alpha unused):
// "light" on skins with dark text, "dark" on skins with light text.
struct THighlightSettings {
    int AlphaNormal = BookViewSettings::kHighlightAlphaNormal.Default();
    int AlphaFuzzy = BookViewSettings::kHighlightAlphaFuzzy.Default();
    int32_t LightNormal = BookViewSettings::kHighlightLightNormal.Default(); // yellow
    int32_t LightFuzzy = BookViewSettings::kHighlightLightFuzzy.Default();
    int32_t DarkNormal = BookViewSettings::kHighlightDarkNormal.Default(); // black
    int32_t DarkFuzzy = BookViewSettings::kHighlightDarkFuzzy.Default();   // 0x1C3700
    // The "bkv.highlight.*" keys of [general].
    static THighlightSettings Read(TTntCustomIniFile& ini);
};

// The highlight of that size: the colour, opaque inside a soft edge (a
// white rectangle inset by one pixel on black, blurred with radius 2 in two
// passes, gives the alpha).
QImage HighlightPicture(const QSize& size, QRgb color);
// Blends the highlight over what the canvas shows in the rectangle.
void DrawHighlight(QPainter& painter, const QRect& rect, bool fuzzy, bool darkText,
                   const THighlightSettings& settings);

// The line under a marked caption, 3 pixels above the item's bottom, from
// 2 pixels inside its left to 2 inside its right edge, fading from the
// background at both ends to the kind colour in the middle; an item 31
// pixels wide or more gets a second line one pixel lower, 10 pixels inside
// each edge, in the kind colour blended 150 of 255 with the background. In
// a menu (captionWidth not negative) the lines start 25 pixels further
// right and end at 1.3 x the caption's width.
void DrawUnderline(QPainter& painter, const QRect& item, TColor kindColor, TColor background, int captionWidth = -1);

// weight of 255 parts a, the rest b, per channel, halves to the even
// neighbour.
TColor BlendColors(TColor a, TColor b, int weight);

} // namespace BookTabPainting
