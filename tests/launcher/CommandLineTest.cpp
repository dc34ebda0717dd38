/*
 * Checks DecimalToInt against a table: each character adds its code minus 48 to ten times the
 * value so far, so 1a gives 10 + 49 = 59.
 */
#include "launcher/CommandLine.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Launcher;

TEST(DecimalToInt, DigitByDigitWithoutValidationAndWrappingIn32Bits) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"123", 123},
        {"", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"1a", 1 * 10 + ('a' - 48)},
        {"-1", ('-' - 48) * 10 + 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalToInt(c.text), c.value) << c.text;
}
