#pragma once
// The picture viewer's arithmetic, without widgets: zoom steps and fits, the
// zoom box's text, the thumbnail's size and marker, and the resamplers.
// rnd() is rounding to the nearest integer, halves to the even neighbour.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

namespace MapViewRules {

enum class TZoomMode : std::uint8_t { Fixed = 0, FitWidth = 1, FitHeight = 2, FitPage = 3 };
enum class TResampleQuality : std::uint8_t { Low = 0, Good = 1, Excellent = 2 };

int Rnd(double value);

// The zoom box's text as a percentage: the text without one trailing "%",
// when it is an integer.
std::optional<int> ParseZoomText(const QString& text);
QString PercentText(int percent);
// "Zoom in" / "Zoom out" from the scale: the text put into the box, or
// nothing at the limit (9 and more; 0.05 and less).
std::optional<QString> ZoomInText(double scale);
std::optional<QString> ZoomOutText(double scale);
// Ctrl with the wheel: rnd(scale x 100) + 20 x sign(delta), kept in 10..900.
int WheelZoomPercent(double scale, int delta);
// The wheel's scroll distance: rnd(-20 x sign(delta) x scale) pixels.
int WheelScrollPixels(double scale, int delta);
// The scale of a fit mode for a viewport and a picture (unchanged for the
// fixed mode): widths and heights fit with a 20-pixel margin to hundredths,
// the page the smaller of the two, never below 0.02.
double FitScale(TZoomMode mode, double current, QSize viewport, QSize picture);

// The thumbnail frame's size for the longer side S.
QSize ThumbnailSize(int longerSide, QSize picture);
// The marker's half-size in picture pixels for the frame's current size.
QSize MarkerHalfSize(QSize picture, QSize frame);
// The marker in picture coordinates: its size fixed, its place the scroll
// position of the displayed picture B (control coordinates) in a viewport.
QRect MarkerRect(QSize picture, QSize half, double scale, const QRect& displayed, const QRect& viewport);
// The overlay miniature shows only when asked and when the displayed
// picture is wider or taller than the viewport.
bool OverlayVisible(bool thumbTicked, QSize displayed, QSize viewport);

// The pattern background's squares: the lighter grey where the square's
// column and row parities are equal.
QRgb PatternColor(int x, int y);

// What the viewer asks of a picture to show it: the size of the whole
// picture in the pixels asked (device pixels), and the piece of it; an
// empty piece is the whole.
struct TDetail {
    QSize Size;
    QRect Part;
    bool operator==(const TDetail&) const = default;
};

// The size a picture of its own size (natural) shows at, in device pixels:
// natural x scale x the device pixel ratio, at least a pixel a side. A
// raster picture's is at most its own (its pixels hold no more; what is
// larger is resampled here), a metafile's within the paper's bounds
// (Metafile::BoundedPaperSize, up to which a part of it is drawn).
QSize ShownSize(QSize natural, bool raster, double scale, double ratio);
// The piece shown (visible, in the picture's own coordinates) in the
// pixels of the picture at size, rounded outwards, within the picture.
QRect VisibleIn(QSize size, QSize natural, const QRectF& visible);
// What is asked to show the picture: the whole at the size shown while it
// is within a drawing's bounds (PictureHelper::BoundedSize); beyond them
// the piece shown with a margin of a quarter of its size on each side
// (less where the piece would pass MaxSide or MaxPixels), its edges on a
// grid of 64 pixels, at the size shown; the whole within the bounds when
// even the piece shown is larger than a part may be.
TDetail DetailFor(QSize natural, bool raster, double scale, double ratio, const QRectF& visible);
// Whether what is held (or on its way) shows what is wanted: the same size,
// and the whole or a piece that holds the piece shown.
bool Covers(const TDetail& held, const TDetail& wanted, QSize natural, const QRectF& visible);

// Resampling of the source rectangle (in picture pixels, fractional) into
// an image of the target size: Low takes the nearest pixel, Good weighs
// the four neighbours (bilinear), Excellent sixteen with a cubic kernel
// (a = -0.5). Premultiplied ARGB out; in, any form, read as it is when
// ReadAsItIs (premultiplied ARGB, RGB32, ARGB32), else converted first.
bool ReadAsItIs(QImage::Format format);
QImage Resample(const QImage& source, const QRectF& from, QSize to, TResampleQuality quality);

} // namespace MapViewRules
