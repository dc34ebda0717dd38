#pragma once
// The fixture of the toolbar themes' pixel tests: the system colours pinned
// to the classic desktop scheme (changeable per test), the desktop's state
// restored afterwards, and helpers to read images.

#include "prefs/skins/ToolbarTheme.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>
#include <map>

namespace ThemeTest {

constexpr TColor Face = RGB(212, 208, 200), Shadow = RGB(128, 128, 128), Highlight = RGB(10, 36, 106),
                 White = RGB(255, 255, 255), Black = RGB(0, 0, 0), Paper = RGB(1, 2, 3);

// An enabled, toolbar-styled item of a docked tool bar.
inline TThemeItemInfo ToolbarItem() {
    TThemeItemInfo item;
    item.ViewType = ViewKind::Toolbar;
    item.ItemOptions = ItemOptions::ToolbarStyle;
    return item;
}

class PinnedScheme : public ::testing::Test {
protected:
    void SetUp() override {
        Scheme() = {{2, RGB(10, 36, 106)},
                    {3, RGB(128, 128, 128)},
                    {4, RGB(212, 208, 200)},
                    {5, White},
                    {6, Black},
                    {7, Black},
                    {8, Black},
                    {9, White},
                    {13, Highlight},
                    {14, White},
                    {15, Face},
                    {16, Shadow},
                    {17, RGB(128, 128, 128)},
                    {18, Black},
                    {19, RGB(212, 208, 200)},
                    {20, White},
                    {21, RGB(64, 64, 64)},
                    {22, RGB(223, 223, 223)},
                    {27, RGB(166, 202, 240)},
                    {28, RGB(192, 192, 192)}};
        FPrevious = SetSystemColorResolver([](int index) {
            const auto it = Scheme().find(index);
            return it == Scheme().end() ? RGB(1, 1, 1) : it->second;
        });
        FSavedEnvironment = ThemeEnvironment();
    }
    void TearDown() override {
        ThemeEnvironment() = FSavedEnvironment;
        SetSystemColorResolver(FPrevious);
    }

    // The pinned colours by system colour index.
    static std::map<int, TColor>& Scheme() {
        static std::map<int, TColor> colors;
        return colors;
    }

    static QImage Image(int w, int h, TColor fill = Paper) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
        return image;
    }

    static TColor At(const QImage& image, int x, int y) {
        const QRgb p = image.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }

    // The box of the pixels that are not the fill colour (empty when none).
    static QRect Painted(const QImage& image, TColor fill = Paper) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (At(image, x, y) != fill)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    static int Count(const QImage& image, TColor color) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += At(image, x, y) == ColorToRGB(color);
        return n;
    }

    // Text without smoothing, so its pixels keep the text colour.
    static QFont SharpFont() {
        QFont font;
        font.setPixelSize(12);
        font.setStyleStrategy(QFont::NoAntialias);
        return font;
    }

private:
    TSystemColorResolver FPrevious;
    TThemeEnvironment FSavedEnvironment;
};

} // namespace ThemeTest
