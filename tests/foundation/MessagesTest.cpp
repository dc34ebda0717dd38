/*
 * Checks that message keys match in either letter case and that an unknown key gives "...".
 */
#include "foundation/ovMessages.h"

#include <gtest/gtest.h>

TEST(Messages, BuiltInEnglishTextsAndTheMissingKeyText) {
    EXPECT_EQ(GetMessageText("rc_app_message_title"), QStringLiteral("Orvanto"));
    EXPECT_EQ(GetMessageText("RC_APP_MESSAGE_TITLE"), QStringLiteral("Orvanto"));
    EXPECT_EQ(GetMessageText("rc_no_such_key"), QStringLiteral("..."));
}
