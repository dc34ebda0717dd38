/*
 * Cuts a command line into tokens at blanks and control characters, with double quotes protecting
 * those inside. NextCommandLineToken returns where it stopped, and SplitCommandLine passes that
 * position back in until a token comes out empty.
 */
#include "foundation/cmdline/CommandLineTokens.h"

namespace CommandLine {

size_t NextCommandLineToken(std::string_view commandLine, size_t pos, std::string& token) {
    // Unsigned, so bytes from 128 up, as in UTF-8 text, do not compare as below 32.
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
            // An unclosed quote runs to the end. Quoted runs join their neighbours: a"b c"d gives
            // ab cd.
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

} // namespace CommandLine
