/*
 * Runs PreferXcbPlatform on combinations of environment variables and arguments, checking its
 * answer and the QT_QPA_PLATFORM value it leaves behind. The scopes prepare both variables before
 * the call and put them back after each case.
 */
#include "platform/docking/PlatformChoice.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

// Sets or clears an environment variable while it lives.
class EnvScope {
public:
    // The members are filled before the body runs, so FOld holds the value from before the change.
    EnvScope(const char* name, const char* value) : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // FHad separates a variable that was set but empty from one that was not set, because FOld is
    // empty in both cases.
    ~EnvScope() {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

struct ChoiceCase {
    const char* Name;
    const char* Platform; // QT_QPA_PLATFORM, or nullptr
    const char* Display;  // DISPLAY, or nullptr
    const char* Argument; // an extra argument, or nullptr
    bool ChoosesXcb;
    // An empty text also stands for "not set", since qgetenv then returns an empty array, which
    // compares equal.
    const char* PlatformAfter;
};

// Google Test finds this by argument lookup and prints the case name in failures.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.Name;
}

class PlatformChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(PlatformChoice, PrefersXcbOnlyWhenNothingWasChosen) {
    const ChoiceCase& c = GetParam();
    EnvScope platform("QT_QPA_PLATFORM", c.Platform);
    EnvScope display("DISPLAY", c.Display);
    std::vector<char*> argv{const_cast<char*>("orvanto")};
    if (c.Argument) {
        argv.push_back(const_cast<char*>(c.Argument));
        argv.push_back(const_cast<char*>("wayland"));
    }
    EXPECT_EQ(PreferXcbPlatform(int(argv.size()), argv.data()), c.ChoosesXcb);
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.PlatformAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Docking, PlatformChoice,
    testing::Values(ChoiceCase{"NothingChosenWithADisplay", nullptr, ":0", nullptr, true, "xcb"},
                    ChoiceCase{"NoDisplay", nullptr, nullptr, nullptr, false, ""},
                    ChoiceCase{"TheUsersPlatform", "wayland", ":0", nullptr, false, "wayland"},
                    ChoiceCase{"APlatformArgument", nullptr, ":0", "-platform", false, ""}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.Name; });

} // namespace
