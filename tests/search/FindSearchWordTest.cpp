/*
 * Pins down how FindSearchWord decides that a word occurs in a text, first by calling it directly
 * and then through the SQL function Locate, which takes its matcher from a hook. The direct tests
 * cover folding, word bounds, reported positions and the expression of wildcard words. The fixture
 * builds a small database for each test, registers the matcher in SetUp and takes the hook away in
 * TearDown. The last test puts the same word and text through both routes and requires equal
 * answers.
 */
#include "search/SearchBnfParser.h"

#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "foundation/sql/ovSQLite3.h"
#include "foundation/sql/ovSQLite3F.h"
#include "tests/support/TestStrings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Two rules show in the rows. An occurrence that fails the whole-word check does not end the
// search: in "and an" the first "an" runs on into "d", the second stands alone. Folding applies to
// the text only, so with fold on the caller must pass a word already folded: "don't" finds
// “Don’t”, while "Don't" does not even find itself.
TEST(FindSearchWord, SubstringAndWholeWordMatching) {
    const struct {
        const char* name;
        std::u16string word, text;
        // Here fold comes before wholeWord, as in the call; the table in AgreesWithFindSearchWord
        // has the two the other way round.
        bool fold, wholeWord, found;
    } cases[] = {
        {"substring", u"beg", u"In the beginning", false, false, true},
        {"case-sensitive", u"in", u"IN THE", false, false, false},
        {"whole word inside a longer word", u"beg", u"In the beginning", false, true, false},
        {"whole word between blanks", u"the", u"In the beginning", false, true, true},
        {"at the start and the end", u"word", u"word", false, true, true},
        {"punctuation bounds a word", u"God", u"(God), said", false, true, true},
        {"line ends bound a word", u"God", u"\r\nGod\n", false, true, true},
        {"digits join a word", u"v", u"v1 and 2v", false, true, false},
        {"a later occurrence may stand alone", u"an", u"and an", false, true, true},
        {"a combining mark is passed over", u"cafe", u"cafe\u0301 noir", false, true, true},
        {"CJK joins a word", u"\u4E2D", u"\u4E2D\u6587", false, true, false},
        {"folding finds accented capitals", u"ιησους", u"ὁ Ἰησοῦς λέγει", true, true, true},
        {"without folding it does not", u"ιησους", u"ὁ Ἰησοῦς λέγει", false, false, false},
        {"folding joins curly quotes to the apostrophe", u"don't", u"“Don’t”", true, true, true},
        {"the word itself is not folded", u"Don't", u"Don't", true, false, false},
        {"empty word", u"", u"text", false, false, false},
        {"empty text", u"a", u"", false, false, false},
    };
    for (const auto& c : cases) {
        std::vector<int> positions;
        EXPECT_EQ(FindSearchWord(U16(c.word), U16(c.text), c.fold, c.wholeWord, positions, false), c.found) << c.name;
    }
}

TEST(FindSearchWord, CollectsPositionsOfEveryAcceptedOccurrence) {
    // The 99 is a leftover that must be gone after the call: results replace the list's content,
    // they are not appended.
    std::vector<int> positions{99};
    EXPECT_TRUE(FindSearchWord(QStringLiteral("a"), QStringLiteral("aa a"), false, false, positions, true));
    // Positions count from 1: the letters at indexes 0, 1 and 3 give 1, 2 and 4.
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(FindSearchWord(QStringLiteral("a"), QStringLiteral("aa a"), false, true, positions, true));
    EXPECT_EQ(positions, (std::vector<int>{4}));
    // Positions count in the folded text, which has dropped the accent.
    EXPECT_TRUE(FindSearchWord(QStringLiteral("b"), U16(u"ae\u0301b b"), true, false, positions, true));
    // The folded text is "aeb b", with b at indexes 2 and 4.
    EXPECT_EQ(positions, (std::vector<int>{3, 5}));
    // Mapping back counts the accent again: folded position 3 is the fourth code unit of the text,
    // after a, e and the mark.
    EXPECT_EQ(Foldings::FoldedPosToTextPos(positions[0], U16(u"ae\u0301b b")), 4);
    EXPECT_FALSE(FindSearchWord(QStringLiteral("x"), QStringLiteral("abc"), false, false, positions, true));
    // A miss empties the list, so the hits of the call before cannot pass for this one's.
    EXPECT_TRUE(positions.empty());
}

TEST(FindSearchWord, WildcardWordsMatchWholeWordsThroughTheirExpression) {
    for (const bool wholeWord : {false, true}) {
        TaaSearchParser parser(QStringLiteral("lov*"), nullptr, nullptr, TaaSearchOptions());
        // The cast holds because the query is a single word, which makes the root a word node.
        const auto* word = static_cast<const TaaRPNWord*>(parser.Root());
        std::vector<int> positions;
        EXPECT_TRUE(FindSearchWord(word->Word(), U16(u"love, loved, glove; LOVE"), false, wholeWord, positions, true,
                                   word->MatchPattern(), word->Regex()));
        // "love" starts at 1 and "loved" at 7. "glove" is refused although wholeWord may be false,
        // and "LOVE" because nothing is folded.
        EXPECT_EQ(positions, (std::vector<int>{1, 7}));
        EXPECT_TRUE(FindSearchWord(word->Word(), U16(u"ἀγάπη loves"), false, wholeWord, positions, true,
                                   word->MatchPattern(), word->Regex()));
        EXPECT_EQ(positions, (std::vector<int>{7}));
        // "glove" does contain "lov", so here the expression has to refuse it.
        EXPECT_FALSE(FindSearchWord(word->Word(), U16(u"glove"), false, wholeWord, positions, true,
                                    word->MatchPattern(), word->Regex()));
        // The quick pattern test fails first: no "lov" in the text.
        EXPECT_FALSE(FindSearchWord(word->Word(), U16(u"LOVE"), false, wholeWord, positions, false,
                                    word->MatchPattern(), word->Regex()));
        EXPECT_TRUE(FindSearchWord(word->Word(), U16(u"LOVE"), true, wholeWord, positions, false,
                                   word->MatchPattern(), word->Regex()));
    }
}

// Locate with the search library's matcher, over verses stored the way
// module files store them.
class LocateSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFindSearchWord();
        ASSERT_TRUE(dir.isValid());
        db = sql_open(dir.filePath(QStringLiteral("verses.db")));
        sql_exec(db.get(), "create table verses(id integer primary key, utf16 blob, utf8 text)");
        // The ids follow the order of insertion, 1 to 4, and the expected results name them: add
        // new verses at the end.
        const QString verses[] = {
            QStringLiteral("Ἐν ἀρχῇ ἦν ὁ λόγος"),
            QStringLiteral("ΚΑΙ Ο ΛΟΓΟΣ ΗΝ ΠΡΟΣ ΤΟΝ ΘΕΟΝ"),
            QStringLiteral("In the beginning was the Word"),
            U16(u"בְּרֵאשִׁית בָּרָא אֱלֹהִים"),
        };
        for (const QString& v : verses) {
            // The size is in bytes, two for each UTF-16 code unit.
            const QByteArray utf16(reinterpret_cast<const char*>(v.utf16()), v.size() * 2);
            // The blob takes two entries of the list, its pointer and its byte count, so the verse
            // is the third and the SQL skips ?2.
            sql_exec_params(db.get(), "insert into verses(utf16, utf8) values(?1, ?3)",
                            {static_cast<const void*>(utf16.constData()), int(utf16.size()), v});
        }
    }

    // The hook is not part of the fixture and would otherwise stay set for the tests that run
    // afterwards.
    void TearDown() override { SetFindSearchWordHook(nullptr); }

    // Ids of the verses that Locate finds, as "1,3".
    std::string Found(const char* column, const QString& query) {
        // An aggregate without GROUP BY returns one row even when no verse matches, so the step
        // succeeds and "nothing found" reads as an empty string. A column name cannot be bound,
        // hence the concatenation.
        TSqlStatement stmt = sql_prepare(
            db.get(), std::string("select group_concat(id) from verses where Locate(") + column + ", ?)");
        sql_bind_text(stmt.get(), 1, WideToUTF8(query));
        EXPECT_TRUE(sql_step(stmt.get()));
        return sql_column_text(stmt.get(), 0);
    }

    // Declared before the connection so that it is destroyed after it: the database is closed
    // before its directory is removed.
    QTemporaryDir dir;
    TSqlConnection db;
};

TEST_F(LocateSearchTest, FindsWordsWithAndWithoutFolding) {
    // Three digits lead each query: whole word, fold, and whether the column holds UTF-8. So
    // "010λογ" folds and accepts parts of words, finding verses 1 and 2, while "110λογ" wants the
    // whole word and finds none.
    const struct {
        const char* column;
        std::u16string query;
        const char* found;
    } cases[] = {
        {"utf16", u"000λόγος", "1"},
        {"utf16", u"010λογος", "1"},
        {"utf16", u"010θεον", "2"},
        {"utf16", u"000λογος", ""},
        {"utf16", u"110λογ", ""},
        {"utf16", u"010λογ", "1,2"},
        {"utf16", u"100Word", "3"},
        {"utf16", u"010word", "3"},
        {"utf16", u"010בראשית", "4"},
        {"utf16", u"000בראשית", ""},
        {"utf8", u"011λογ", "1,2"},
        {"utf8", u"010λογος", ""}, // UTF-8 bytes read as UTF-16 code units
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.column, U16(c.query)), c.found) << c.column << " " << WideToUTF8(U16(c.query));
}

// Locate and the matcher it calls answer alike: what the book search finds
// through SQL is what the hit marking then marks.
TEST_F(LocateSearchTest, AgreesWithFindSearchWord) {
    const struct {
        std::u16string word, text;
        bool wholeWord, fold, found;
    } cases[] = {
        {u"love", u"He loved his gloves", false, false, true},
        {u"love", u"He loved his gloves", true, false, false},
        {u"love", u"gloves, (love).", true, false, true},
        {u"love", u"love\u0301s", true, false, false},
        {u"love", u"LOVE", false, false, false},
        {u"love", u"LOVE", false, true, true},
        {u"elie", u"Élie", true, true, true},
        {u"don't", u"“Don’t”", true, true, true},
        {u"lov*", u"loved", false, false, false}, // no wildcards in Locate
        {u"lov*", u"lov* and", true, false, true},
        {u"λογος", u"ὁ λόγος", true, true, true},
        {u"中", u"中文", true, false, false},
        {u"it's", u"it's", false, false, true},
    };
    sql_exec(db.get(), "create table t(id integer primary key, data blob)");
    for (const auto& c : cases) {
        const QString text = U16(c.text);
        // Leaves just the current text in the table, so the count below is 0 or 1.
        sql_exec(db.get(), "delete from t");
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        sql_exec_params(db.get(), "insert into t(data) values(?)",
                        {static_cast<const void*>(utf16.constData()), int(utf16.size())});
        TSqlStatement stmt = sql_prepare(db.get(), "select count(*) from t where Locate(data, ?)");
        // The third digit stays 0 because the blob is UTF-16. For "don't" with both settings on,
        // the query is "110don't".
        const QString query = QString(c.wholeWord ? u'1' : u'0') + QString(c.fold ? u'1' : u'0') + u'0' + U16(c.word);
        sql_bind_text(stmt.get(), 1, WideToUTF8(query));
        ASSERT_TRUE(sql_step(stmt.get()));
        std::vector<int> positions;
        // Called without a pattern or expression, so the star of "lov*" is an ordinary character
        // here, as it is in Locate.
        const bool direct = FindSearchWord(U16(c.word), text, c.fold, c.wholeWord, positions, false);
        EXPECT_EQ(sql_column_int(stmt.get(), 0) == 1, direct) << WideToUTF8(query);
        EXPECT_EQ(direct, c.found) << WideToUTF8(query);
    }
}

} // namespace
