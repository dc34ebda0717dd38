#pragma once
// Colours in their stored integer encoding: 0x00BBGGRR for a plain colour,
// the high bit set for a system colour (its index in the low byte), and the
// two special values clNone and clDefault. They become QColor only when
// drawn; until then settings, modules and tags keep them as integers.

#include <cstdint>
#include <functional>

using TColor = int32_t;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clSystemColor = TColor(0xFF000000u);

// System colours by index (the low byte of a system colour value).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr TColor clWindow = TColor(0x80000000u | COLOR_WINDOW);
constexpr TColor clWindowText = TColor(0x80000000u | COLOR_WINDOWTEXT);
constexpr TColor clBtnFace = TColor(0x80000000u | COLOR_BTNFACE);
constexpr TColor clBtnShadow = TColor(0x80000000u | COLOR_BTNSHADOW);
constexpr TColor clBtnHighlight = TColor(0x80000000u | COLOR_BTNHIGHLIGHT);

constexpr uint8_t GetRValue(TColor c) { return uint8_t(c & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t((c >> 16) & 0xFF); }
constexpr TColor RGB(int r, int g, int b) {
    return TColor(uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16));
}

// The plain colour of a system colour index. The default answers the
// classic desktop colours; the widget layer installs one that reads the
// application's palette. Returns the previous resolver.
using TSystemColorResolver = std::function<TColor(int index)>;
TSystemColorResolver SetSystemColorResolver(TSystemColorResolver resolver);

// A system colour resolved to its plain colour; other values unchanged.
TColor ColorToRGB(TColor color);

// The system window colour, read once on first use; the views' default
// background colour.
TColor DefaultWindowColor();
