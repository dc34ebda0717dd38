/*
 * Supplies the colours and small pictures that show a module's kind and mark on its tab, and
 * paints the highlight and the underline. Dots and tab pictures are drawn once, on first use, and
 * then handed out by reference; DotIndex and DotPicture must agree on the order of the six dots. A
 * highlight is made anew for each call: DrawHighlight picks colour and opacity, HighlightPicture
 * turns a blurred mask into alpha, and the result is blended onto the canvas.
 */
#include "bookview/BookTabPainting.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ui/AlphaFill.h"
#include "foundation/ui/DrawnPicture.h"
#include "foundation/ui/SystemColors.h"
#include "store/TModule.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <array>
#include <cmath>
#include <vector>

namespace BookTabPainting {

namespace {

// The stored colour of an ARGB value (its alpha dropped).
QRgb ArgbColor(int32_t argb) {
    // A value with its top bit set is negative here, and the masks remove the sign bits the shifts
    // bring in. For example 0x1C3700 gives red 28, green 55, blue 0.
    return qRgb((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// One pass of the box blur along a line of count pixels, step apart.
void BlurLine(QRgb* first, int count, int step, int radius, std::vector<QRgb>& line) {
    // The line is copied first because the results overwrite the pixels in place, while the sums
    // still need the old values.
    line.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        line[size_t(i)] = first[i * step];
    const auto at = [&](int i) { return line[size_t(std::clamp(i, 0, count - 1))]; };
    const int span = 2 * radius + 1;
    // Running sums of alpha, red, green and blue over the window, so each pixel costs one removal
    // and one addition whatever the radius. With radius 1 the values 0, 0, 255 become 0, 85, 170,
    // the last pixel counting its repeated edge. The divisions round down.
    int sums[4] = {0, 0, 0, 0};
    const auto add = [&sums](QRgb c, int sign) {
        sums[0] += sign * qAlpha(c);
        sums[1] += sign * qRed(c);
        sums[2] += sign * qGreen(c);
        sums[3] += sign * qBlue(c);
    };
    for (int i = -radius; i <= radius; ++i)
        add(at(i), 1);
    for (int i = 0; i < count; ++i) {
        first[i * step] = qRgba(sums[1] / span, sums[2] / span, sums[3] / span, sums[0] / span);
        add(at(i - radius), -1);
        add(at(i + radius + 1), 1);
    }
}

QImage Dot(TColor color, bool ring) {
    return DrawnPicture::Image(QSize(7, 7), [color, ring](QPainter& p) {
        const QColor c = ToQColor(color);
        if (ring) {
            p.setPen(QPen(c, 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(1, 1, 5, 5));
        } else {
            // With a pen one pixel wide, the outline of this ellipse reaches exactly to the edges
            // of the 7 x 7 picture.
            p.setPen(QPen(c.darker(130), 1));
            p.setBrush(c);
            p.drawEllipse(QRectF(0.5, 0.5, 6, 6));
        }
    });
}

} // namespace

TColor KindColor(TModuleKind kind, bool darkText) {
    if (darkText)
        return TModule::GetKindColor(kind);
    switch (kind) {
    case TModuleKind::Book:
        return RGB(53, 230, 68);
    case TModuleKind::Dictionary:
        return RGB(247, 170, 170);
    case TModuleKind::Commentary:
        return RGB(98, 204, 255);
    default:
        return RGB(255, 198, 255);
    }
}

int DotIndex(TModuleKind kind, TMarkedStyle mark) {
    // The exact dots take the odd indexes and the fuzzy ones the even index below, the layout
    // DotPicture builds: a fuzzy commentary gives 2, which is colour 2 / 2 = 1 drawn as a ring.
    const int exact = kind == TModuleKind::Dictionary ? 1 : kind == TModuleKind::Commentary ? 3 : 5;
    return mark == TMarkedStyle::msFuzzy ? exact - 1 : exact;
}

const QImage& DotPicture(int index) {
    // Built on the first call, so the kind colours are those of that moment; a later change of
    // them would not reach the dots.
    static const std::array<QImage, 6> dots = [] {
        const TColor colors[] = {TModule::GetKindColor(TModuleKind::Dictionary),
                                 TModule::GetKindColor(TModuleKind::Commentary),
                                 TModule::GetKindColor(TModuleKind::Book)};
        std::array<QImage, 6> made;
        for (int i = 0; i < 6; ++i)
            made[size_t(i)] = Dot(colors[i / 2], i % 2 == 0);
        return made;
    }();
    return dots[size_t(std::clamp(index, 0, 5))];
}

const QImage& TabPicture(int index) {
    static const std::array<QImage, 2> pictures = {
        // A pen: the module is the user's own.
        DrawnPicture::Image(QSize(8, 16),
                            [](QPainter& p) {
                                p.setPen(QPen(QColor(90, 90, 90), 1));
                                p.setBrush(QColor(240, 200, 80));
                                p.drawPolygon(QPolygonF({{5.5, 2.5}, {7.5, 4.5}, {2.5, 12.5}, {0.5, 13.5}, {0.5, 10.5}}));
                            }),
        // A leaf of a calendar: the module has readings for the days.
        DrawnPicture::Image(QSize(8, 16),
                            [](QPainter& p) {
                                p.setPen(QPen(QColor(90, 90, 90), 1));
                                p.setBrush(Qt::white);
                                p.drawRect(QRectF(0.5, 4.5, 7, 8));
                                p.fillRect(QRectF(1, 5, 6, 2.5), QColor(200, 40, 40));
                            }),
    };
    return pictures[size_t(std::clamp(index, 0, 1))];
}

void BlurBitmap(QImage& image, int radius, int passes) {
    if (radius < 1 || image.isNull())
        return;
    // The passes read each pixel as one QRgb, so the format is fixed first. This must come before
    // bits() is taken, since a conversion may replace the pixel data.
    image.convertTo(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    // The row length in pixels, not bytes; it is also the step from a pixel to the one below it.
    const int stride = int(image.bytesPerLine() / sizeof(QRgb));
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    std::vector<QRgb> line;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y)
            BlurLine(bits + y * stride, width, 1, radius, line);
        for (int x = 0; x < width; ++x)
            BlurLine(bits + x, height, stride, radius, line);
    }
}

THighlightSettings THighlightSettings::Read(TTntCustomIniFile& ini) {
    namespace K = BookViewSettings;
    THighlightSettings s;
    s.AlphaNormal = Config::Read(ini, K::kHighlightAlphaNormal);
    s.AlphaFuzzy = Config::Read(ini, K::kHighlightAlphaFuzzy);
    s.LightNormal = Config::Read(ini, K::kHighlightLightNormal);
    s.LightFuzzy = Config::Read(ini, K::kHighlightLightFuzzy);
    s.DarkNormal = Config::Read(ini, K::kHighlightDarkNormal);
    s.DarkFuzzy = Config::Read(ini, K::kHighlightDarkFuzzy);
    return s;
}

QImage HighlightPicture(const QSize& size, QRgb color) {
    QImage mask(size, QImage::Format_ARGB32);
    mask.fill(Qt::black);
    {
        // The block ends the painter before the blur gets at the mask's pixels.
        QPainter painter(&mask);
        painter.fillRect(QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1), Qt::white);
    }
    // Two passes of radius 2 reach 4 pixels, so in a large enough picture the alpha is full from
    // the sixth pixel inside each edge.
    BlurBitmap(mask, 2, 2);
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* p = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // The mask is grey throughout, so qGray returns its value unchanged, and that becomes the
        // alpha.
        for (int x = 0; x < size.width(); ++x)
            p[x] = qRgba(qRed(color), qGreen(color), qBlue(color), qGray(m[x]));
    }
    return picture;
}

void DrawHighlight(QPainter& painter, const QRect& rect, bool fuzzy, bool darkText,
                   const THighlightSettings& settings) {
    // An empty size would give a null image, on which no painter can begin.
    if (rect.isEmpty())
        return;
    const int32_t argb = darkText ? (fuzzy ? settings.LightFuzzy : settings.LightNormal)
                                  : (fuzzy ? settings.DarkFuzzy : settings.DarkNormal);
    // Settings beyond the range are clamped before scaling: 255 becomes the full weight 256, while
    // 128 stays 128.
    const int alpha = std::clamp(fuzzy ? settings.AlphaFuzzy : settings.AlphaNormal, 0, 255);
    // The opacity of 0..255 as the weight of 0..256 the blend takes.
    AlphaBlendPicture(painter, rect, HighlightPicture(rect.size(), ArgbColor(argb)), alpha * 256 / 255);
}

TColor BlendColors(TColor a, TColor b, int weight) {
    a = ColorToRGB(a);
    b = ColorToRGB(b);
    // With weight 150, the channels 200 and 100 give (30000 + 10500) / 255 = 158.8, so 159.
    const auto mix = [weight](int x, int y) {
        return int(std::nearbyint((weight * x + (255 - weight) * y) / 255.0));
    };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void DrawUnderline(QPainter& painter, const QRect& item, TColor kindColor, TColor background, int captionWidth) {
    const QColor kind = ToQColor(kindColor);
    const QColor back = ToQColor(background);
    // Covers left up to but not including right. A range turned empty or reversed by the insets
    // draws nothing.
    const auto line = [&](int left, int right, int y, const QColor& middle) {
        if (right <= left)
            return;
        QLinearGradient fade(left, y, right, y);
        fade.setColorAt(0, back);
        fade.setColorAt(0.5, middle);
        fade.setColorAt(1, back);
        painter.fillRect(QRect(left, y, right - left, 1), fade);
    };
    // QRect's bottom and right are the last pixels inside. An item at left 0, 100 wide, has right
    // 99, so its line covers 2 to 96 and the second one 10 to 88.
    const int y = item.bottom() - 3;
    int left = item.left() + 2;
    int right = item.right() - 2;
    // A caption 40 wide in an item at left 0 gives a line from 27 to 27 + 52 = 79.
    if (captionWidth >= 0) {
        left += 25;
        right = left + int(std::nearbyint(1.3 * captionWidth));
    }
    line(left, right, y, kind);
    // The width tested is the item's even in a menu, so a short caption can pass it with no room
    // for the second line; with width 10 that would run from 35 to 32 and is skipped.
    if (item.width() >= 31)
        line(left + 8, right - 8, y + 1, ToQColor(BlendColors(kindColor, background, 150)));
}

} // namespace BookTabPainting
