// The texts and routes behind the main window's verse navigation.

#include "shell/rules/ReaderNavRules.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// --- The rules behind the texts -------------------------------------------------------------------

TEST(ReaderNavRules, ACopyUnderAVersionedFileNameAddsItsNameToTheCaption) {
    // The name is judged with ".exe" added if it lacks it, and more than three dots make it a
    // versioned one. So "orvanto.1.2.3" counts as four dots and is shown, while "orvanto.1.2"
    // stops at three. The suffix shows the name as it was passed, without the added ending.
    struct Case {
        const char* file;
        const char* suffix;
    };
    const Case cases[] = {
        {"orvanto.exe", ""},
        {"orvanto", ""}, // judged as "orvanto.exe"
        {"ORVANTO.EXE", ""},
        {"orvanto2.exe", ""},
        {"orvanto.1.2.exe", ""},        // three dots
        {"orvanto.1.2", ""},            // three dots once ".exe" is added
        {"orvanto.1.2.3.exe", " (orvanto.1.2.3.exe)"},
        {"orvanto.1.2.3", " (orvanto.1.2.3)"},
        {"orvanto.1.2.3.4", " (orvanto.1.2.3.4)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReaderNav::CaptionSuffix(QString::fromUtf8(c.file), QString()), QString::fromUtf8(c.suffix))
            << c.file;
    EXPECT_EQ(ReaderNav::CaptionSuffix(u"orvanto"_s, u" [home]"_s), u" [home]"_s);
    // The second argument follows the file name, and it is kept even when the name adds nothing.
    EXPECT_EQ(ReaderNav::CaptionSuffix(u"orvanto.1.2.3"_s, u" [home]"_s), u" (orvanto.1.2.3) [home]"_s);
}

TEST(ReaderNavRules, WordStatusIsCutAtFirstLineAndAfterThirtyCharacters) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // The fourth text has exactly 30 characters and stays whole; the fifth has 31 and loses its
    // last. Where both cuts apply, "..." is added only once. A line break written as \r\n leaves
    // no stray \r behind.
    const Case cases[] = {
        {"grace", "grace"},
        {"grace\r\nand peace", "grace..."},
        {"grace\nand peace", "grace..."},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz0123"},
        {"abcdefghijklmnopqrstuvwxyz01234", "abcdefghijklmnopqrstuvwxyz0123..."},
        {"abcdefghijklmnopqrstuvwxyz01234\nmore", "abcdefghijklmnopqrstuvwxyz0123..."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReaderNav::WordStatusText(QString::fromUtf8(c.text)), u"Dct: "_s + QString::fromUtf8(c.shown))
            << c.text;
}

TEST(ReaderNavRules, BookViewCaptionsNameTheTopicModuleAndLayout) {
    struct Case {
        const char* layout;
        bool module;
        const char* abbreviation;
        const char* topic;
        const char* caption;
    };
    // A topic comes first with the abbreviation in brackets; without a topic the abbreviation
    // stands alone. The layout name goes last. The & of the abbreviation is doubled because Qt
    // reads a single one in such captions as a shortcut mark.
    const Case cases[] = {
        {"", false, "", "", "Book view [2]"},
        {"Study", false, "", "", "Book view [2]: Study"},
        {"", true, "Easton", "", "Easton - Book view [2]"},
        {"", true, "A&B", "Aaron", "Aaron (A&&B) - Book view [2]"},
        {"Study", true, "Easton", "Aaron", "Aaron (Easton) - Book view [2]: Study"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReaderNav::BookViewCaption(2, QString::fromUtf8(c.layout), c.module,
                                             QString::fromUtf8(c.abbreviation), QString::fromUtf8(c.topic)),
                  QString::fromUtf8(c.caption))
            << c.caption;
}

} // namespace
