#include "foundation/ui/SystemColors.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct TPaletteRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The palette role that stands for each Windows system colour index.
bool RoleOf(int index, TPaletteRole& out) {
    constexpr auto A = QPalette::Active;
    constexpr auto I = QPalette::Inactive;
    constexpr auto D = QPalette::Disabled;
    switch (index) {
    case 0: out = {A, QPalette::Button}; return true;           // scroll bar
    case 1: out = {A, QPalette::Dark}; return true;             // desktop
    case 2: out = {A, QPalette::Highlight}; return true;        // active caption
    case 3: out = {I, QPalette::Mid}; return true;              // inactive caption
    case 4: out = {A, QPalette::Window}; return true;           // menu
    case 5: out = {A, QPalette::Base}; return true;             // window
    case 6: out = {A, QPalette::Shadow}; return true;           // window frame
    case 7: out = {A, QPalette::WindowText}; return true;       // menu text
    case 8: out = {A, QPalette::Text}; return true;             // window text
    case 9: out = {A, QPalette::HighlightedText}; return true;  // caption text
    case 10: out = {A, QPalette::Button}; return true;          // active border
    case 11: out = {I, QPalette::Button}; return true;          // inactive border
    case 12: out = {A, QPalette::Mid}; return true;             // application workspace
    case 13: out = {A, QPalette::Highlight}; return true;
    case 14: out = {A, QPalette::HighlightedText}; return true;
    case 15: out = {A, QPalette::Button}; return true;          // button face
    case 16: out = {A, QPalette::Dark}; return true;            // button shadow
    case 17: out = {D, QPalette::Text}; return true;            // grey text
    case 18: out = {A, QPalette::ButtonText}; return true;
    case 19: out = {I, QPalette::WindowText}; return true;      // inactive caption text
    case 20: out = {A, QPalette::Light}; return true;           // button highlight
    case 21: out = {A, QPalette::Shadow}; return true;          // 3-D dark shadow
    case 22: out = {A, QPalette::Midlight}; return true;        // 3-D light
    case 23: out = {A, QPalette::ToolTipText}; return true;
    case 24: out = {A, QPalette::ToolTipBase}; return true;
    case 26: out = {A, QPalette::Link}; return true;            // hot-tracked item
    case 27: out = {A, QPalette::Highlight}; return true;       // gradient of the active caption
    case 28: out = {I, QPalette::Mid}; return true;             // gradient of the inactive caption
    case 29: out = {A, QPalette::Highlight}; return true;       // menu highlight
    case 30: out = {A, QPalette::Window}; return true;          // menu bar
    default: return false;
    }
}

} // namespace

bool PaletteSystemColor(int index, TColor& color) {
    TPaletteRole r;
    if (!RoleOf(index, r))
        return false;
    color = FromQColor(QApplication::palette().color(r.group, r.role));
    return true;
}

void InstallPaletteColorResolver() {
    // The previous resolver answers the indexes without a palette role; the
    // new one is installed in its place, so the capture holds the old one.
    auto previous = std::make_shared<TSystemColorResolver>();
    *previous = SetSystemColorResolver([previous](int index) {
        TColor color;
        if (PaletteSystemColor(index, color))
            return color;
        return *previous ? (*previous)(index) : RGB(192, 192, 192);
    });
}

QColor ToQColor(TColor color) {
    if (color == clNone || color == clDefault)
        return {};
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
    return color.isValid() ? RGB(color.red(), color.green(), color.blue()) : clNone;
}

namespace {

double RelativeLuminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextColor(const QColor& wanted, const QColor& background, const QColor& fallback) {
    constexpr double readable = 3.0;
    return ContrastRatio(wanted, background) >= readable ? wanted : fallback;
}
