#pragma once
// Splitting a command line into its tokens, as the launchers and the
// program's own "run a program" routine read them.
//
// Program arguments arrive as UTF-8. The tokenizer only looks at bytes 1..32
// and the double quote, none of which occurs inside a multi-byte UTF-8
// sequence, so characters outside ASCII pass through unchanged.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace CommandLine {

// Reads the token that starts at or after pos and returns the position after
// it. Characters 1..32 and pairs of double quotes before the token are
// skipped. A double quote opens a run that takes everything up to the next
// double quote (or the end); quotes are not part of the token. Outside such a
// run the token ends at the first character of code 32 or below.
size_t NextCommandLineToken(std::string_view commandLine, size_t pos, std::string& token);

// All tokens of a command line, up to the first empty one.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

} // namespace CommandLine
