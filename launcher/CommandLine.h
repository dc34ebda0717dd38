#pragma once
// Command-line routines shared by the launcher programs `update` and
// `ovrestart`. Command lines are split by the foundation's tokenizer
// (foundation/cmdline/CommandLineTokens.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Launcher {

// Adds (code - 48) * 10^k for each character, k = 0 at the last one, in 32
// bits with wrap-around and without validation: "123" gives 123, and a
// non-digit contributes its code minus 48 at its place.
int32_t DecimalToInt(std::string_view text);

// Starts args[0] (searched on PATH when it holds no "/") with the arguments
// that follow, without a shell and without waiting; true when the program
// was started.
bool StartProgram(const std::vector<std::string>& args);

// Splits the command line into program and arguments and starts it as
// StartProgram does.
bool RunCommandLine(std::string_view commandLine);

} // namespace Launcher
