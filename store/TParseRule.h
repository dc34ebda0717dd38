#pragma once
// A text rule of a Bible: a regular expression and its replacement, read
// from the module's "tag.rule..." (tag rules, applied by the renderer) and
// "verse.rule..." (verse rules, applied to the verse text) properties.

#include <atomic>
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
    std::shared_ptr<IRegex> Regex; // none until compiled, or when the pattern failed
    // What verse reads learnt of the rule, shared by its copies and safe from
    // any thread: DamageReported, a verse the rule could not be applied to is
    // in the debug log; TemplateBroken, its template names a group the
    // pattern lacks, so it is skipped.
    enum : uint8_t { DamageReported = 1, TemplateBroken = 2 };
    std::shared_ptr<std::atomic<uint8_t>> Damage = std::make_shared<std::atomic<uint8_t>>(0);
};

using TParseRules = std::vector<TParseRule>;
