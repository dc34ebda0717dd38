#include "foundation/cmdline/CommandLineTokens.h"

#include <gtest/gtest.h>

using namespace CommandLine;

TEST(NextCommandLineToken, SplitsLikeTheSystemCommandLine) {
    const struct {
        const char* commandLine;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", {}},
        {" \t\r\n ", {}},
        {"a b", {"a", "b"}},
        {"a\tb\nc\x01" "d", {"a", "b", "c", "d"}},
        {"\"/opt/my programs/x\" arg", {"/opt/my programs/x", "arg"}},
        // Quoted and unquoted runs written together make one token.
        {"\"/opt/my programs/x\"\" arg\"", {"/opt/my programs/x arg"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        // Pairs of quotes in front of a token are skipped.
        {"\"\"\"\"x.exe", {"x.exe"}},
        {"\"\" \"\" x.exe y", {"x.exe", "y"}},
        {"a\"\"b", {"ab"}},
        // A quoted run without its closing quote runs to the end.
        {"x \"a b", {"x", "a b"}},
        // Reading stops at the first empty token.
        {"x \"\"\"", {"x"}},
        {"\"Ἐν ἀρχῇ\" ἦν ὁ", {"Ἐν ἀρχῇ", "ἦν", "ὁ"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.commandLine), c.tokens) << c.commandLine;
}

TEST(NextCommandLineToken, ReturnsThePositionAfterTheToken) {
    std::string token;
    EXPECT_EQ(NextCommandLineToken("  ab cd", 0, token), 4u);
    EXPECT_EQ(token, "ab");
    EXPECT_EQ(NextCommandLineToken("  ab cd", 4, token), 7u);
    EXPECT_EQ(token, "cd");
    EXPECT_EQ(NextCommandLineToken("\"a b\"c d", 0, token), 6u);
    EXPECT_EQ(token, "a bc");
}
