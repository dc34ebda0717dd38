/*
 * Checks the text that RvBibleUtil::VerseLabel gives a verse, seen from the chapter being shown.
 * Verses and chapters are passed as running indexes that count from 1 through the whole Bible. The
 * label also depends on shared state: the book names, the local digits and a remembered setting
 * that hides the numbers. The fixture sets this state before a test and puts it back afterwards.
 */
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/BookNames.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/ChapterRenderer.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TestVerses.h"

#include <gtest/gtest.h>

namespace {

// Both are computed during static initialisation, before a fixture exists, so the conversions may
// rely on nothing that SetUp prepares.
const int John3 = GlobalUtils::BookChapterToChapterIndex(43, 3);
const int John4v2 = GlobalUtils::BookChapterVerseToVerseIndex(43, 4, 2);

class VerseLabelTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Start();
        // The setting is remembered once read, so a value from an earlier test has to be dropped
        // first.
        RvBibleUtil::ResetVerseLabelSettings();
        // TearDown relies on this order: saved[0] is the name of book 1 and saved[1] that of book
        // 43.
        for (int book : {1, 43})
            saved.push_back(BookInfos(book).Names[3]);
        BookInfos(1).Names[3] = QStringLiteral("Gen");
        BookInfos(43).Names[3] = QStringLiteral("Jn");
    }
    void TearDown() override {
        BookInfos(1).Names[3] = saved[0];
        BookInfos(43).Names[3] = saved[1];
        SetLocalDigits(QStringLiteral("0123456789"));
        RvBibleUtil::ResetVerseLabelSettings();
        ProgramFixture::TearDown();
    }
    std::vector<QString> saved;
};

TEST_F(VerseLabelTest, NumberInItsChapterOrChapterAndVerse) {
    // Genesis 1 has 31 verses, so index 32 is Genesis 2:1. Inside its chapter a verse shows its
    // number alone; outside it shows chapter and verse. The book name needs withBook as well as
    // the first verse of a book seen from another chapter.
    const int genesis2 = 2, genesis1v1 = 1, genesis1v31 = 31, genesis2v1 = 32, revelation22 = 1189;
    struct Case {
        int verse, chapter;
        bool withBook;
        const char* label;
    } cases[] = {
        {John3v16, John3, false, "16"},
        {John3v16, John3, true, "16"},
        {John4v2, John3, false, "4:2"},       // a range that runs into the next chapter
        {John3v16, John3 + 1, false, "3:16"}, // before the chapter: never a number below 1
        {genesis1v31, 1, false, "31"},
        {genesis2v1, 1, false, "2:1"},
        {genesis2v1, 1, true, "2:1"}, // only the book's first verse takes the name
        {genesis1v1, genesis2, true, "Gen 1:1"},
        {genesis1v1, genesis2, false, "1:1"},
        {FirstVerseOfChapter(John3 - 2), John3 - 4, true, "Jn 1:1"}, // John 1:1 in Luke 23,
        {BibleVerseCount, revelation22, false, "21"},
        {BibleVerseCount, revelation22 - 1, false, "22:21"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RvBibleUtil::VerseLabel(c.verse, c.chapter, c.withBook).toStdString(), c.label)
            << c.verse << " in chapter " << c.chapter;
}

TEST_F(VerseLabelTest, LanguageDigits) {
    // The string lists the digits from zero to nine; the colon between chapter and verse is not
    // translated.
    ASSERT_TRUE(SetLocalDigits(QStringLiteral("٠١٢٣٤٥٦٧٨٩")));
    EXPECT_EQ(RvBibleUtil::VerseLabel(John3v16, John3, false), QStringLiteral("١٦"));
    EXPECT_EQ(RvBibleUtil::VerseLabel(John4v2, John3, false), QStringLiteral("٤:٢"));
}

TEST_F(VerseLabelTest, HiddenNumbersAreReadOncePerRun) {
    // The display options carry the setting to the labels.
    const auto label = [](int verse, bool withBook) {
        // Fresh options are loaded for each label, so an outdated answer can come only from the
        // remembered setting.
        TBibleFormatOptions options;
        TParsingHelperFields fields;
        RvBibleUtil::LoadDisplayOptions(options, fields, nullptr, QStringLiteral("bibleview"),
                                        GetConfigIni());
        return RvBibleUtil::VerseLabel(verse, John3, withBook, options.HideVerseNumbers);
    };
    Config::Write(*GetConfigIni(), LinksSettings::kHideVerseNumbers, 1);
    EXPECT_EQ(label(John3v16, false), QString());
    EXPECT_EQ(label(John4v2, true), QString());
    Config::Write(*GetConfigIni(), LinksSettings::kHideVerseNumbers, 0);
    EXPECT_EQ(label(John3v16, false), QString());
    RvBibleUtil::ResetVerseLabelSettings();
    EXPECT_EQ(label(John3v16, false), QStringLiteral("16"));
    // Only 1 hides them.
    Config::Write(*GetConfigIni(), LinksSettings::kHideVerseNumbers, 2);
    // Without this reset the 0 remembered above would still apply, and the check would pass
    // without the 2 being read.
    RvBibleUtil::ResetVerseLabelSettings();
    EXPECT_EQ(label(John3v16, false), QStringLiteral("16"));
}

TEST_F(VerseLabelTest, IndexesOutsideTheVersificationRaise) {
    for (auto [verse, chapter] :
         {std::pair{0, 1}, {BibleVerseCount + 1, 1}, {1, 0}, {1, BibleChapterCount + 1}})
        EXPECT_THROW(RvBibleUtil::VerseLabel(verse, chapter, false), ERangeError) << verse << " " << chapter;
}

} // namespace
