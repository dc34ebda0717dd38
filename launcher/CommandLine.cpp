/*
 * Converts decimal text to a 32-bit number and starts programs through posix_spawnp, with command
 * lines split into words first.
 */
#include "launcher/CommandLine.h"

#include "foundation/cmdline/CommandLineTokens.h"

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

namespace Launcher {

// A sign is not understood: "-5" gives 5 + (45 - 48) * 10 = -25.
int32_t DecimalToInt(std::string_view text) {
    uint32_t sum = 0;
    uint32_t place = 1;
    for (size_t i = text.size(); i-- > 0;) {
        sum += (uint32_t(static_cast<unsigned char>(text[i])) - 48u) * place;
        place *= 10u;
    }
    return static_cast<int32_t>(sum);
}

bool StartProgram(const std::vector<std::string>& args) {
    if (args.empty() || args.front().empty())
        return false;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv.front(), nullptr, nullptr, argv.data(), environ) == 0;
}

bool RunCommandLine(std::string_view commandLine) {
    return StartProgram(CommandLine::SplitCommandLine(commandLine));
}

} // namespace Launcher
