#pragma once
// Command-line routines shared by the launcher programs `update` and
// `ovrestart`.
//
// Program arguments arrive as UTF-8. The tokenizer only looks at bytes 1..32
// and the double quote, none of which occurs inside a multi-byte UTF-8
// sequence, so characters outside ASCII pass through unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Launcher {

// Adds (code - 48) * 10^k for each character, k = 0 at the last one, in 32
// bits with wrap-around and without validation: "123" gives 123, and a
// non-digit contributes its code minus 48 at its place.
int32_t DecimalToInt(std::string_view text);

// Reads the token that starts at or after pos and returns the position after
// it. Characters 1..32 and pairs of double quotes before the token are
// skipped. A double quote opens a run that takes everything up to the next
// double quote (or the end); quotes are not part of the token. Outside such a
// run the token ends at the first character of code 32 or below.
size_t NextCommandLineToken(std::string_view commandLine, size_t pos, std::string& token);

// All tokens of a command line, up to the first empty one.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts args[0] (searched on PATH when it holds no "/") with the arguments
// that follow, without a shell and without waiting; true when the program
// was started.
bool StartProgram(const std::vector<std::string>& args);

// Splits the command line into program and arguments and starts it as
// StartProgram does.
bool RunCommandLine(std::string_view commandLine);

} // namespace Launcher
