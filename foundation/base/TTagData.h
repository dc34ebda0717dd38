#pragma once
// One formatting range over the characters of one verse, from the user's
// highlighting to the renderer.

#include "foundation/base/TObject.h"

#include <cstdint>
#include <string>
#include <vector>

class TTagData : public TObject {
public:
    // The renderer's reading of Kind.
    enum : uint8_t { kindBorder = 1, kindBackground = 2, kindFontColor = 3, kindBold = 4, kindItalic = 5 };

    TTagData(std::string value, int32_t startPos, int32_t endPos, uint8_t kind)
        : Value(std::move(value)), Kind(kind), StartPos(startPos), EndPos(endPos) {}

    std::string Value; // a colour in HTML notation, or empty
    uint8_t Kind;
    int32_t StartPos;
    int32_t EndPos;
};

// The ranges of one verse, owned by the caller.
using TTagDataList = std::vector<TTagData>;
