#pragma once
// A text rule of a Bible: a regular expression and its replacement, read
// from the module's "tag.rule..." (tag rules, applied by the renderer) and
// "verse.rule..." (verse rules, applied to the verse text) properties.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IRegex;

struct TParseRule {
    std::string Name; // tag rules only
    std::string Pattern;
    std::string Replacement;
    uint8_t Compiled = 0; // the pattern has been tried
    std::string ToggleName;
    uint8_t OnSearch = 0; // applied also to the text searched
    std::shared_ptr<IRegex> Regex; // none until compiled, or when the pattern or its template failed
    bool DamageReported = false;   // a verse the rule could not be applied to is in the debug log
};

using TParseRules = std::vector<TParseRule>;
