#pragma once
// Constant data of the search folding: the code pages with fold tables of
// their own and where those tables depart from the general rule.

#include <cstdint>

namespace FoldingsConst {

// Code pages with their own letter classes and fold table; any other code
// page is looked at as 1252 for letters and gets a fold table by the rule.
inline constexpr int BuiltInCodePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Bytes first..last of a code page fold to value (-1: to themselves) instead
// of what the rule gives. Letters without a decomposition fold to the Latin
// letter they look like; marks that a byte table cannot drop become "g".
struct TFoldDeviation {
    int codePage;
    uint8_t first;
    uint8_t last;
    int value;
};

inline constexpr TFoldDeviation Deviations[] = {
    {1250, 0xA3, 0xA3, 0x6C}, {1250, 0xB3, 0xB3, 0x6C}, // Ł ł
    {1250, 0xD0, 0xD0, 0x64}, {1250, 0xF0, 0xF0, 0x64}, // Đ đ
    {1252, 0xD8, 0xD8, 0x6F}, {1252, 0xF8, 0xF8, 0x6F}, // Ø ø
    {1254, 0xD8, 0xD8, 0x6F}, {1254, 0xF8, 0xF8, 0x6F}, // Ø ø
    {1253, 0xA1, 0xA1, -1},                             // dialytika with tonos
    {1253, 0xF2, 0xF2, 0xF3},                           // final sigma to sigma
    {1256, 0xC2, 0xC6, -1},                             // alef with madda or hamza, waw and yeh with hamza
    {1256, 0xF0, 0xF3, 0x67}, {1256, 0xF5, 0xF6, 0x67}, // harakat
    {1256, 0xF8, 0xF8, 0x67}, {1256, 0xFA, 0xFA, 0x67},
    {1257, 0xA8, 0xA8, 0x6F}, {1257, 0xB8, 0xB8, 0x6F}, // Ø ø
    {1257, 0xD9, 0xD9, 0x6C}, {1257, 0xF9, 0xF9, 0x6C}, // Ł ł
    {1258, 0xD0, 0xD0, 0x64}, {1258, 0xF0, 0xF0, 0x64}, // Đ đ
    {1258, 0xD8, 0xD8, 0x6F}, {1258, 0xF8, 0xF8, 0x6F}, // Ø ø
    {1258, 0xCC, 0xCC, 0x67}, {1258, 0xD2, 0xD2, 0x67}, // combining tone marks
    {1258, 0xDE, 0xDE, 0x67}, {1258, 0xEC, 0xEC, 0x67},
    {1258, 0xF2, 0xF2, 0x67},
    {874, 0xD1, 0xD1, 0x67}, {874, 0xD4, 0xDA, 0x67},   // Thai vowel and tone marks
    {874, 0xE7, 0xEE, 0x67},
    {1255, 0xC0, 0xC9, 0x67}, {1255, 0xCB, 0xCD, 0x67}, // Hebrew points
    {1255, 0xCF, 0xCF, 0x67}, {1255, 0xD1, 0xD2, 0x67},
};

} // namespace FoldingsConst
