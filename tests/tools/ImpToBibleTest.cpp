// The sample-Bible tool's reader of the export: damaged exports end in the
// tool's own error, never in a library exception.

#include "ImpToBible.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ImpToVerseLines, DamagedExportsAreTheToolsClearError) {
    const struct {
        const char* name;
        std::string imp;
        const char* message;
    } cases[] = {
        {"last key without a line end", "$$$Genesis 1:1", "the export holds"},
        {"non-numeric verse", "$$$Gen 1:x\ntext\n", "not a verse key: $$$Gen 1:x"},
        {"non-numeric chapter", "$$$Gen x:1\ntext\n", "not a verse key: $$$Gen x:1"},
        {"number out of range", "$$$Gen 1:99999999999\n", "not a verse key"},
        {"negative verse", "$$$Gen 1:-1\n", "not a verse key"},
        {"not a key", "text\n", "expected an entry key"},
    };
    for (const auto& c : cases) {
        try {
            ImpToVerseLines(c.imp);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::out_of_range& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        } catch (const std::invalid_argument& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

} // namespace
