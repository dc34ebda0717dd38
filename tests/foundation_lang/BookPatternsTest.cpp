/*
 * Checks how book names and search patterns are taken from language files and how the loaded
 * patterns are kept in a cache file. The fixture writes three language files and makes English
 * current; a test then calls LoadBookPatterns or ApplyLanguageBookNames with the cache path and
 * looks at the result. What was loaded is seen in two ways: through the shared BookPatterns() and
 * BookInfos(), and as raw lines of the cache file. A load has to come before either is looked at.
 */
#include "tests/support/LanguageTestSupport.h"

#include "foundation/versification/BookNames.h"
#include "foundation/lang/BookPatterns.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

class BookPatternFiles : public LanguageFolderTest {
protected:
    void SetUp() override {
        LanguageFolderTest::SetUp();
        // The pattern lines cover one case each: a plain one, an indented one with a third field,
        // a comment, a number that is no number, a missing number, and a leading hyphen with book
        // 0. "Later|2" stands in the next section and must not be picked up.
        WriteFile(QStringLiteral("english.lng"), "\xEF\xBB\xBF# English\n[_main_]\nlangid=1033\n"
                                                 "[Books]\nrc_bk_def_alias='1'\nrc_bk_alias1_1='Genesis'\n"
                                                 "rc_bk_alias3_1='Gen'\n"
                                                 "[Search.Patterns]\n"
                                                 "Genesis|1\n"
                                                 "  Isaiah|23|1\n"
                                                 "  # a comment\n"
                                                 "Bad|x\n"
                                                 "Lonely\n"
                                                 "-As|0\n"
                                                 "[Later]\nLater|2\n");
        WriteFile(QStringLiteral("russian.lng"), "[Books]\nrc_bk_def_alias='3'\nrc_bk_alias1_1='Бытие'\n"
                                                 "rc_bk_alias3_1='Быт'\n"
                                                 "[Search.Patterns]\nБытие|1\n");
        // Has patterns but no book names, so "mose" in the list shows that German was loaded.
        WriteFile(QStringLiteral("german.lng"), "[Search.Patterns]\nMose|1\n");
        UseFolder(QStringLiteral("english"));
    }

    QString Cache() const { return Path(QStringLiteral("book.patterns.dat")); }

    // Gives each entry as text and book number, such as "genesis|1". The number sits in the object
    // attached to the entry, which must be a TBookNumber because the cast result is used directly.
    QStringList Patterns() const {
        QStringList lines;
        const TTntStringList& list = BookPatterns();
        for (int i = 0; i < list.Count(); ++i)
            lines.append(list[i] + u'|' + QString::number(dynamic_cast<const TBookNumber*>(list.Objects(i))->Book));
        return lines;
    }

    // Reads the file anew at each call, so it shows what was written to disk and not what is in
    // memory. The last line is the signature.
    QStringList CacheLines() const {
        TTntStringList lines;
        lines.LoadFromFile(Cache());
        QStringList out;
        for (int i = 0; i < lines.Count(); ++i)
            out.append(lines[i]);
        return out;
    }
};

TEST_F(BookPatternFiles, PatternsAreFoldedUnlessFlaggedAndBadLinesDropped) {
    LoadBookPatterns("", Cache());
    // The list is sorted without regard to case: by character codes "Isaiah" would come before
    // "genesis". The flag 1 in the third field keeps the capital of "Isaiah".
    EXPECT_EQ(Patterns(), (QStringList{u"-as|0"_qs, u"genesis|1"_qs, u"Isaiah|23"_qs}));
    // The shortest pattern is "-as", whose hyphen counts as a character.
    EXPECT_EQ(MinPatternLength(), 3);
}

TEST_F(BookPatternFiles, LanguageSetsByLanguageList) {
    const struct {
        const char* languageList;
        const char* signatureNames;
    } cases[] = {
        {"", "english"},
        {"current, Russian", "english russian"},
        {" * ", "english german russian"},
        {"klingon", "english"}, // nothing listed: English and the current language
    };
    for (const auto& c : cases) {
        LoadBookPatterns(c.languageList, Cache());
        const QStringList lines = CacheLines();
        ASSERT_FALSE(lines.isEmpty());
        QStringList names;
        // The first six characters are "VER.1|". Each piece after them is a name followed by a
        // file date, so "english1700000000000" is cut back to "english".
        for (const QString& piece : lines.last().mid(6).split(u'|', Qt::SkipEmptyParts))
            names.append(QString(piece).remove(QRegularExpression(QStringLiteral("-?\\d+$"))));
        EXPECT_EQ(names.join(u' '), QString::fromLatin1(c.signatureNames)) << c.languageList;
        EXPECT_TRUE(lines.last().startsWith(QLatin1String("VER.1|english")));
    }
    // Russian is added to English, while the German file in the same folder stays out because it
    // is not listed.
    LoadBookPatterns("current,russian", Cache());
    EXPECT_TRUE(Patterns().contains(u"бытие|1"_qs));
    EXPECT_FALSE(Patterns().contains(u"mose|1"_qs));
}

TEST_F(BookPatternFiles, TheCacheIsReadWhileTheFilesKeepTheirDatesAndRebuiltWhenOneChanges) {
    LoadBookPatterns("", Cache());
    QStringList lines = CacheLines();
    ASSERT_EQ(lines.size(), 4);
    // The cache puts the number first and keeps the order of the language file, unlike the sorted
    // list in memory.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{u"1|genesis"_qs, u"23|Isaiah"_qs, u"0|-as"_qs}));
    const QString signature = lines.last();
    // The date is the file's modification time in milliseconds, written straight after the name
    // and closed by a bar.
    EXPECT_EQ(signature, u"VER.1|english"_qs +
                             QString::number(QFileInfo(Path(u"english.lng"_qs)).lastModified().toMSecsSinceEpoch()) +
                             u'|');

    // A changed cache with the same signature is taken as it is.
    TTntStringList edited;
    // No language file contains "cached", so finding it after the load proves that the cache was
    // read.
    edited.Add(u"1|cached"_qs);
    edited.Add(signature);
    edited.SaveToFile(Cache());
    LoadBookPatterns("", Cache());
    EXPECT_EQ(Patterns(), QStringList{u"cached|1"_qs});

    // A newer language file makes a new signature: rebuilt and rewritten.
    Touch(QStringLiteral("english.lng"), 60);
    LoadBookPatterns("", Cache());
    EXPECT_EQ(Patterns(), (QStringList{u"-as|0"_qs, u"genesis|1"_qs, u"Isaiah|23"_qs}));
    lines = CacheLines();
    EXPECT_NE(lines.last(), signature);

    // A damaged cache is rebuilt too.
    WriteFile(QStringLiteral("book.patterns.dat"), "garbage");
    // The only line is also the last one, where the signature belongs, and it does not match.
    LoadBookPatterns("", Cache());
    EXPECT_EQ(Patterns().size(), 3);
}

TEST_F(BookPatternFiles, NamesAndDisplayFormFollowTheLanguage) {
    ApplyLanguageBookNames("", Cache());
    // In "rc_bk_alias1_1" the first number is the alias and the second the book. The English file
    // sets the default alias to 1, so the display name is "Genesis" and not "Gen".
    EXPECT_EQ(BookInfos(1).Names[1], QStringLiteral("Genesis"));
    EXPECT_EQ(BookInfos(1).DefaultName, QStringLiteral("Genesis"));
    EXPECT_EQ(BookInfos(2).Names[1], QString()); // missing keys give empty names

    // The delegate applies the new language's names before its forms are
    // translated; "rc_bk_def_alias" 3 shows the short names.
    {
        TLangChangingDelegate delegate(manager, [this] { ApplyLanguageBookNames("current", Cache()); });
        manager.SetCurrentLang(QStringLiteral("russian"));
        EXPECT_EQ(BookInfos(1).Names[1], QStringLiteral("Бытие"));
        EXPECT_EQ(BookInfos(1).DefaultName, QStringLiteral("Быт"));
        EXPECT_EQ(GlobalUtils::MatchBookName(u"Бытие", BookPatterns(), 2), 1);
    }
    // The end of the block destroyed the delegate, which took its callback out of the manager.
    EXPECT_FALSE(manager.BeforeAllTranslate);
    // With the callback gone, a change of language no longer applies the names. They are shared by
    // the whole process, so English is put back by hand.
    manager.SetCurrentLang(QStringLiteral("english"));
    ApplyLanguageBookNames("", Cache());
}
