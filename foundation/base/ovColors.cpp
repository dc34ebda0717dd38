/*
 * Turns stored colours into plain ones, asking a replaceable resolver for the system colours.
 * ColorToRGB consults the current resolver on each call, while DefaultWindowColor keeps its first
 * answer, so a resolver has to be installed before that first call to affect it.
 */
#include "foundation/base/ovColors.h"

#include <utility>

namespace {

TColor ClassicSystemColor(int index) {
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case 13: // highlight
        return RGB(0, 120, 215);
    case 14: // highlight text
        return RGB(255, 255, 255);
    case 16: // button shadow
        return RGB(160, 160, 160);
    case 17: // grey text
        return RGB(109, 109, 109);
    case 18: // button text
        return RGB(0, 0, 0);
    case 20: // button highlight
        return RGB(255, 255, 255);
    case 24: // tooltip background
        return RGB(255, 255, 225);
    default:
        // An index not listed gets light grey rather than an error.
        return RGB(192, 192, 192);
    }
}

TSystemColorResolver& Resolver() {
    static TSystemColorResolver resolver = ClassicSystemColor;
    return resolver;
}

} // namespace

TSystemColorResolver SetSystemColorResolver(TSystemColorResolver resolver) {
    return std::exchange(Resolver(), resolver ? std::move(resolver) : TSystemColorResolver(ClassicSystemColor));
}

TColor ColorToRGB(TColor color) {
    // The high bit makes a system colour negative: clWindow, 0x80000005, passes index 5 to the
    // resolver. clNone and clDefault are positive and come back unchanged.
    if (color < 0)
        return Resolver()(color & 0xFF);
    return color;
}

TColor DefaultWindowColor() {
    static const TColor color = ColorToRGB(clWindow);
    return color;
}
