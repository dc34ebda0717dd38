/*
 * Checks how a language manager lists .lng files, switches between them and answers lookups from
 * the current one. The fixture fills a folder with two small language files and starts on english,
 * and its two handlers log the start and end of each translation run in a shared list. The tests
 * then change the language or the folder through the manager and compare the texts, the current
 * name and that log. The last two cover resource strings and a translator that renames a child
 * object of its owner.
 */
#include "tests/support/LanguageTestSupport.h"

#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/base/ovExceptions.h"

#include <QObject>
#include <gtest/gtest.h>
#include <vector>

class Polyglot : public LanguageFolderTest {
protected:
    void SetUp() override {
        LanguageFolderTest::SetUp();
        WriteFile(QStringLiteral("english.lng"), "[Messages]\nrc_x='English'\n"
                                                 "[ResourceStrings]\n65432_SCannotOpen='Cannot open it'\n");
        WriteFile(QStringLiteral("Deutsch.lng"), "[Messages]\nrc_x='Deutsch'\n");
        WriteFile(QStringLiteral("readme.txt"), "not a language\n");
        UseFolder(QStringLiteral("english"));
        // Attached after UseFolder, so nothing that selecting the first language triggers lands in
        // events.
        manager.BeforeAllTranslate = [this](TbsPolyglotManager&) { events.push_back("before"); };
        manager.AfterAllTranslate = [this](TbsPolyglotManager&) { events.push_back("after"); };
    }

    std::vector<std::string> events;
};

TEST_F(Polyglot, ListsTheLanguageFilesAndReadsTheCurrentOne) {
    // readme.txt is not counted, so the valid indexes are 0 and 1, and 2 is the first to throw.
    ASSERT_EQ(manager.GetLangCount(), 2);
    EXPECT_EQ(manager.GetLangName(0), QStringLiteral("Deutsch"));
    EXPECT_EQ(manager.GetLangName(1), QStringLiteral("english"));
    EXPECT_THROW(manager.GetLangName(2), ERangeError);
    EXPECT_EQ(manager.LangsDir(), dir.path() + u'/');
    EXPECT_EQ(manager.ReadString("Messages", "rc_x", "..."), "English");
    EXPECT_EQ(manager.ReadString("Messages", "rc_missing", "'dflt'"), "dflt"); // the default is decoded too
    EXPECT_EQ(manager.ReadSectionText("Nowhere", "none"), "none");
}

// The rows run in order on one manager, each starting from the language the row before left. Case
// counts when deciding whether anything changes: going from "deutsch" to "Deutsch" translates
// again, though both find the same file. CurrentLang returns the spelling asked for, not the
// listed one.
TEST_F(Polyglot, LanguageChangesAndWhatTheyTranslate) {
    const struct {
        const char* name;
        const char* current;
        const char* text;
        bool translated;
    } steps[] = {
        {"english", "english", "English", false}, // the same spelling: nothing happens
        {"deutsch", "deutsch", "Deutsch", true},  // another spelling of a listed name
        {"Deutsch", "Deutsch", "Deutsch", true},
        {"klingon", "Deutsch", "Deutsch", false}, // not listed
        {"", "", "...", true},                    // no language: defaults
    };
    for (const auto& step : steps) {
        events.clear();
        manager.SetCurrentLang(QString::fromLatin1(step.name));
        EXPECT_EQ(manager.CurrentLang(), QString::fromLatin1(step.current)) << step.name;
        EXPECT_EQ(manager.ReadString("Messages", "rc_x", "..."), step.text) << step.name;
        const std::vector<std::string> expected =
            step.translated ? std::vector<std::string>{"before", "after"} : std::vector<std::string>{};
        EXPECT_EQ(events, expected) << step.name;
    }
}

TEST_F(Polyglot, ChangingEventsMayCancel) {
    // Only the step from english to Deutsch is refused. A refused change keeps the old name and
    // starts no translation, so events stays empty.
    manager.CurrentLangChanging = [](TbsPolyglotManager&, const QString& from, const QString& to, bool& cancel) {
        cancel = from == QLatin1String("english") && to == QLatin1String("Deutsch");
    };
    manager.SetCurrentLang(QStringLiteral("Deutsch"));
    EXPECT_EQ(manager.CurrentLang(), QStringLiteral("english"));
    EXPECT_TRUE(events.empty());

    manager.LangsDirChanging = [](TbsPolyglotManager&, const QString&, const QString&, bool& cancel) { cancel = true; };
    manager.SetLangsDir(QStringLiteral("/nonexistent"));
    EXPECT_EQ(manager.LangsDir(), dir.path() + u'/');
    manager.LangsDirChanging = nullptr;
    manager.CurrentLangChanging = nullptr;
}

TEST_F(Polyglot, AnotherFolderKeepsTheLanguageWhenItHasItElseTakesTheFirst) {
    QTemporaryDir other;
    const auto write = [&](const char* name) {
        QFile file(other.path() + u'/' + QLatin1String(name));
        // A failed ASSERT here leaves only the lambda, and the test itself runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Messages]\nrc_x='other'\n");
    };
    // Written before afrikaans.lng, yet afrikaans is the fallback below: the first language goes
    // by name, not by creation.
    write("english.lng");
    write("afrikaans.lng");
    manager.SetLangsDir(other.path());
    EXPECT_EQ(manager.CurrentLang(), QStringLiteral("english"));
    // The name stays english but the text is now 'other', so the file is read again from the new
    // folder.
    EXPECT_EQ(manager.ReadString("Messages", "rc_x", "..."), "other");

    manager.SetLangsDir(dir.path());
    manager.SetCurrentLang(QStringLiteral("Deutsch"));
    manager.SetLangsDir(other.path());
    EXPECT_EQ(manager.CurrentLang(), QStringLiteral("afrikaans"));

    // A folder without language files: no language, every lookup its default.
    QTemporaryDir empty;
    manager.SetLangsDir(empty.path());
    EXPECT_EQ(manager.GetLangCount(), 0);
    EXPECT_EQ(manager.CurrentLang(), QString());
    EXPECT_EQ(GetMessageText("rc_x"), QStringLiteral("..."));
}

TEST_F(Polyglot, OnlyOneCore) {
    try {
        TbsCorePolyglot second;
        FAIL() << "a second core was made";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Core Multi Lang is single instance class. Please use GetCorePolyglot "
                                         "class function to obtain an instance.");
    }
}

// The entry 65432_SCannotOpen is found by its number alone, since the caller passes no name. 65433
// has no entry and yields the text passed in.
TEST_F(Polyglot, ResourceStringsComeFromTheLanguageFileOnlyWhileSwitchedOn) {
    manager.SetTranslateResourceStrings(true);
    EXPECT_EQ(GetCorePolyglot()->LoadResString(65432, "Cannot open"), "Cannot open it");
    EXPECT_EQ(GetCorePolyglot()->LoadResString(65433, "Other"), "Other");
    manager.SetTranslateResourceStrings(false);
    EXPECT_FALSE(manager.TranslateResourceStrings());
    EXPECT_EQ(GetCorePolyglot()->LoadResString(65432, "Cannot open"), "Cannot open");
}

TEST_F(Polyglot, TranslatorsTranslateTheirOwnerThroughTheirManagerAndLeaveItWhenFreed) {
    WriteFile(QStringLiteral("english.lng"), "[QObject]\nchild.objectName='renamed'\nnothing.here='x'\n");
    // The detour is needed because selecting english while it is current does nothing, and the
    // rewritten file would not be read.
    manager.SetCurrentLang(QStringLiteral("Deutsch"));
    manager.SetCurrentLang(QStringLiteral("english")); // reopened with the new content

    QObject form;
    // form owns both the child and the translator, so neither needs a delete at the end.
    auto* child = new QObject(&form);
    child->setObjectName(QStringLiteral("Child"));
    auto* translator = new TbsPolyglotTranslator(&form);
    std::vector<std::string> order;
    translator->BeforeTranslate = [&](TbsPolyglotTranslator&) { order.push_back("before"); };
    translator->AfterTranslate = [&](TbsPolyglotTranslator&) { order.push_back("after"); };

    translator->Translate(); // no manager yet: only the events
    EXPECT_EQ(child->objectName(), QStringLiteral("Child"));
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));

    translator->SetManager(&manager);
    // Setting the same manager twice registers the translator once.
    translator->SetManager(&manager);
    EXPECT_EQ(manager.TranslatorCount(), 1);
    translator->Translate();
    EXPECT_EQ(child->objectName(), QStringLiteral("renamed")); // names compare without regard to case

    // Deleting it early also takes it off form's list of children, so form does not delete it
    // again.
    delete translator;
    EXPECT_EQ(manager.TranslatorCount(), 0);
}
