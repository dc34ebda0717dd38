/*
 * Starts the program in a prepared folder and checks which language it comes up with and what
 * follows from that: book names, patterns, font and verse span separator. Language files and
 * config.ini have to be written before Start(), which reads them; after it the tests look at the
 * global manager and tables. Later changes of language go through the same manager and must
 * refresh the names and patterns too.
 */
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/versification/BookNames.h"
#include "foundation/versification/ovConst.h"
#include "tests/support/ProgramFixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

class LanguageStartup : public ProgramFixture {
protected:
    void TearDown() override {
        ProgramFixture::TearDown();
        // One test sets an en dash through its config, so the separator is put back to the hyphen
        // for the tests that follow.
        SetVerseSpanSeparator(QStringLiteral("-"));
    }
};

TEST_F(LanguageStartup, WithoutLanguageFilesTheBuiltInEnglishIsWrittenToTheCacheFolder) {
    // Nothing was written beforehand, so there is no language file to find and the manager ends up
    // working from the cache folder.
    Start();
    const QString english = GetCacheFolder() + QStringLiteral("english.lng");
    ASSERT_TRUE(QFileInfo::exists(english));
    ASSERT_NE(GetPolyglotManager(), nullptr);
    EXPECT_EQ(GetPolyglotManager()->LangsDir(), GetCacheFolder());
    EXPECT_EQ(GetPolyglotManager()->CurrentLang(), QStringLiteral("english"));
    EXPECT_FALSE(GetPolyglotManager()->TranslateResourceStrings());
    EXPECT_EQ(Config::Read(ProgramSettings::kLanguage), QStringLiteral("english"));
    EXPECT_EQ(GetMessageText("rc_app_message_title"), QStringLiteral("Orvanto"));
    EXPECT_EQ(BookInfos(43).DefaultName, QStringLiteral("John"));
    // The names and patterns come from the built-in text as well: "Rev" is enough to find book 66.
    EXPECT_EQ(GlobalUtils::MatchBookName(u"Rev", BookPatterns(), 2), 66);
    EXPECT_TRUE(QFileInfo::exists(MakeCacheFileName(QStringLiteral("book.patterns"), QStringLiteral(".dat"))));
    EXPECT_EQ(DefaultFontName(), QString());

    // The next start finds the same file and leaves it as it is.
    const QDateTime written = QFileInfo(english).lastModified();
    // Comparing the file dates would show a rewrite even if the contents came out the same.
    Restart();
    EXPECT_EQ(QFileInfo(english).lastModified(), written);

    FinalizeGlobals();
    // The manager is gone after the shutdown, but the core polyglot can still be asked and has no
    // current language.
    EXPECT_EQ(GetPolyglotManager(), nullptr);
    EXPECT_EQ(GetCorePolyglot()->CurrentLang(), QString());
}

TEST_F(LanguageStartup, TheStoredLanguageWithItsFontNamesAndSeparator) {
    Write(Program(QStringLiteral("english.lng")), "[_main_]\nlangid=1033\n[Books]\nrc_bk_alias1_1='Genesis'\n");
    Write(Program(QStringLiteral("deutsch.lng")), "[_main_]\nname='Deutsch'\nfont=Gentium Plus\n"
                                                  "[Books]\nrc_bk_def_alias='3'\nrc_bk_alias3_1='1Mo'\n"
                                                  "[Search.Patterns]\n1.Mose|1\n");
    // The three bytes after "verse.span.separator=" are the en dash U+2013 in UTF-8, which the
    // check of VerseSpanSeparator() below expects as one character.
    Write(Program(QStringLiteral("config.ini")), "\xEF\xBB\xBF[general]\nlang=Deutsch\nvref.languages=current\n"
                                                 "verse.span.separator=\xE2\x80\x93\n");
    Write(Program(QStringLiteral("compact")), "");
    Start();
    EXPECT_EQ(GetPolyglotManager()->LangsDir(), Program());
    // The name has the capital of the config and of the file's header, though the file itself is
    // called deutsch.lng.
    EXPECT_EQ(GetPolyglotManager()->CurrentLang(), QStringLiteral("Deutsch"));
    EXPECT_EQ(DefaultFontName(), QStringLiteral("Gentium Plus"));
    EXPECT_EQ(BookInfos(1).DefaultName, QStringLiteral("1Mo"));
    EXPECT_EQ(GlobalUtils::MatchBookName(u"1Mo", BookPatterns(), 2), 1);
    EXPECT_EQ(VerseSpanSeparator(), QStringLiteral("\u2013"));
    // A change of language applies the other language's names.
    GetPolyglotManager()->SetCurrentLang(QStringLiteral("english"));
    // The English file sets no "rc_bk_def_alias", and the first alias is then the display name.
    EXPECT_EQ(BookInfos(1).DefaultName, QStringLiteral("Genesis"));
}

TEST_F(LanguageStartup, EveryChangeOfLanguageReadsThePatternLanguagesAgain) {
    Write(Program(QStringLiteral("english.lng")), "[_main_]\nlangid=1033\n[Books]\nrc_bk_alias1_1='Genesis'\n");
    Write(Program(QStringLiteral("deutsch.lng")), "[_main_]\nname='Deutsch'\n[Search.Patterns]\n1.Mose|1\n");
    Write(Program(QStringLiteral("config.ini")), "\xEF\xBB\xBF[general]\nlang=Deutsch\nvref.languages=current\n");
    Write(Program(QStringLiteral("compact")), "");
    Start();
    // This German file has no book names, so the match comes from the pattern "1.Mose|1": the dot
    // may be left out and the word cut short.
    EXPECT_EQ(GlobalUtils::MatchBookName(u"1Mo", BookPatterns(), 2), 1);
    const struct {
        const char* languages;
        // With "Deutsch" listed by name its pattern stays loaded under English. With "current" the
        // list follows the language, German drops out and "1Mo" finds nothing.
        int book; // of "1Mo" once English is the language
    } cases[] = {{"Deutsch", 1}, {"current", -1}};
    for (const auto& c : cases) {
        Config::Write(ProgramSettings::kVerseRefLanguages, QString::fromLatin1(c.languages));
        // The second round begins with English already current, so going to German first makes the
        // step to English a real change in both rounds.
        GetPolyglotManager()->SetCurrentLang(QStringLiteral("Deutsch"));
        GetPolyglotManager()->SetCurrentLang(QStringLiteral("english"));
        EXPECT_EQ(GlobalUtils::MatchBookName(u"1Mo", BookPatterns(), 2), c.book) << c.languages;
    }
}
