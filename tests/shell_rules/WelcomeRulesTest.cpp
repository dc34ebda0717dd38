#include "shell/rules/WelcomeRules.h"

#include <gtest/gtest.h>

namespace {

TEST(WelcomeRules, TheScreenIsDueOnceOnAFirstStart) {
    const struct {
        bool table, firstOfVersion, firstRun, displayed, due;
    } cases[] = {
        {true, true, false, false, true},   // first start of the settings version
        {true, false, true, false, true},   // "first.run" set on a later start
        {true, true, true, true, false},    // already displayed: never again
        {false, true, true, false, false},  // no predefined layouts
        {true, false, false, false, false}, // an ordinary start
    };
    for (const auto& c : cases)
        EXPECT_EQ(Welcome::ScreenDue(c.table, c.firstOfVersion, c.firstRun, c.displayed), c.due)
            << c.table << c.firstOfVersion << c.firstRun << c.displayed;
}

TEST(WelcomeRules, DescriptionsTakeTheCaption) {
    const struct {
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {u"<b>The %s layout</b>", u"<b>The Basic layout</b>"},
        {u"100%% ready: %s", u"100% ready: Basic"},
        {u"no placeholder", u"no placeholder"},
        {u"width: 50% of %s", u"width: 50% of %s"}, // no pattern: as it is
        {u"%s and %s", u"%s and %s"},
        {u"ends in %", u"ends in %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Welcome::FormatDescription(QString::fromUtf16(c.text), QStringLiteral("Basic")),
                  QString::fromUtf16(c.shown));
}

} // namespace
