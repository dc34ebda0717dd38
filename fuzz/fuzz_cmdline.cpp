// Command lines (the program's, the launchers', those sent by another
// instance): every token is read, the reader always moves on.

#include "FuzzSupport.h"

#include "foundation/cmdline/CommandLineTokens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line = Fuzz::Bytes(data, size);
    CommandLine::SplitCommandLine(line);
    std::string token;
    size_t pos = 0;
    for (int steps = 0; pos < line.size(); ++steps) {
        const size_t next = CommandLine::NextCommandLineToken(line, pos, token);
        FUZZ_CHECK(next > pos || token.empty());
        FUZZ_CHECK(next <= line.size() && steps <= int(line.size()));
        if (next <= pos)
            break;
        pos = next;
    }
    return 0;
}
