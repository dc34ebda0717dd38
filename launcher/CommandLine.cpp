#include "launcher/CommandLine.h"

#include <spawn.h>
#include <sys/types.h>

extern char** environ;

namespace Launcher {

int32_t DecimalToInt(std::string_view text) {
    uint32_t sum = 0;
    uint32_t place = 1;
    for (size_t i = text.size(); i-- > 0;) {
        sum += (uint32_t(static_cast<unsigned char>(text[i])) - 48u) * place;
        place *= 10u;
    }
    return static_cast<int32_t>(sum);
}

size_t NextCommandLineToken(std::string_view commandLine, size_t pos, std::string& token) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(commandLine[i]); };
    const size_t end = commandLine.size();
    token.clear();
    while (pos < end) {
        if (at(pos) >= 1 && at(pos) <= 32)
            ++pos;
        else if (at(pos) == '"' && pos + 1 < end && at(pos + 1) == '"')
            pos += 2;
        else
            break;
    }
    while (pos < end) {
        if (at(pos) == '"') {
            const size_t close = commandLine.find('"', pos + 1);
            const size_t runEnd = close == std::string_view::npos ? end : close;
            token.append(commandLine.substr(pos + 1, runEnd - pos - 1));
            pos = close == std::string_view::npos ? end : close + 1;
        } else if (at(pos) <= 32) {
            break;
        } else {
            token += commandLine[pos++];
        }
    }
    return pos;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> tokens;
    std::string token;
    size_t pos = 0;
    for (;;) {
        pos = NextCommandLineToken(commandLine, pos, token);
        if (token.empty())
            return tokens;
        tokens.push_back(token);
    }
}

bool StartProgram(const std::vector<std::string>& args) {
    if (args.empty() || args.front().empty())
        return false;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv.front(), nullptr, nullptr, argv.data(), environ) == 0;
}

bool RunCommandLine(std::string_view commandLine) {
    return StartProgram(SplitCommandLine(commandLine));
}

} // namespace Launcher
