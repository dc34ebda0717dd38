/*
 * Paints a two-colour gradient with plain solid shapes. FillGradientRect resolves both colours to
 * channels once, then Blend works out each shape's colour from its position, and the style decides
 * the shape: side-by-side bands, nested figures or pie slices. The painter's state is saved before
 * and restored after, so the caller's pen, brush and hints survive.
 */
#include "foundation/ui/GradientFill.h"

#include "foundation/text/VersionsDates.h"
#include "foundation/ui/SystemColors.h"

#include <QPainter>
#include <QRect>

namespace {

constexpr int Steps = 255;

struct TChannels {
    int r, g, b;
};

TChannels Channels(TColor color) {
    // No colour fills white, and the default colour black (what their bits
    // read as colour values give).
    if (color == clNone)
        return {255, 255, 255};
    if (color == clDefault)
        return {0, 0, 0};
    const QColor c = ToQColor(color);
    return {c.red(), c.green(), c.blue()};
}

// The colour at position i of n between the two, both ends exact.
QColor Blend(const TChannels& from, const TChannels& to, int i, int n) {
    return QColor(from.r + MulDiv(i, to.r - from.r, n), from.g + MulDiv(i, to.g - from.g, n),
                  from.b + MulDiv(i, to.b - from.b, n));
}

} // namespace

void FillGradientRect(QPainter& canvas, TColor fromColor, TColor toColor, const QRect& rect, int style) {
    const TChannels from = Channels(fromColor);
    const TChannels to = Channels(toColor);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(Qt::NoPen);
    switch (style) {
    case 0:
    case 5: {
        // A narrow rectangle has fewer pixels than steps, so steps whose end does not pass start
        // draw nothing. An extent of 510 gives bands of 2 pixels; the last end is always the
        // extent, leaving no gap.
        const bool across = style == 0;
        const int extent = across ? rect.width() : rect.height();
        int start = 0;
        for (int i = 0; i < Steps; ++i) {
            const int end = MulDiv(i + 1, extent, Steps);
            if (end > start) {
                const QColor color = Blend(from, to, i, Steps - 1);
                if (across)
                    canvas.fillRect(rect.x() + start, rect.y(), end - start, rect.height(), color);
                else
                    canvas.fillRect(rect.x(), rect.y() + start, rect.width(), end - start, color);
            }
            start = std::max(start, end);
        }
        break;
    }
    case 1:
    case 2:
    case 3:
        // Each figure paints over the middle of the one before. A rectangle 40 high is used up at
        // i = 20, so its innermost colour is step 19 of 254, short of the second colour.
        for (int i = 0; i < Steps; ++i) {
            const QRect r = rect.adjusted(i, i, -i, -i);
            if (r.width() <= 0 || r.height() <= 0)
                break;
            canvas.setBrush(Blend(from, to, i, Steps - 1));
            if (style == 1)
                canvas.drawRect(r);
            else if (style == 2)
                canvas.drawRoundedRect(r, 8, 8);
            else
                canvas.drawEllipse(r);
        }
        break;
    case 4:
        for (int degree = 0; degree < 360; ++degree) {
            // Degree 180 gets the second colour in full; 359 falls back to 1/180 of the way. Qt
            // counts pie angles in sixteenths of a degree.
            canvas.setBrush(Blend(from, to, degree < 180 ? degree : 360 - degree, 180));
            canvas.drawPie(rect, degree * 16, 16);
        }
        break;
    default:
        break;
    }
    canvas.restore();
}
