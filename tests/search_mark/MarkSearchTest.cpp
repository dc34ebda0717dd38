/*
 * Checks how marking search matches rewrites a rich text document: a hit becomes an item of its
 * own whose tag gets the mark word, and the text around it stays in items beside it. A test fills
 * a document bound to a style sheet, marks it, and compares a flat text form of the items, table
 * cells included, with the expected list. The text style decides how an item is searched: Unicode
 * items can be folded for case, accents and quotes, while 8-bit items are searched in a code page
 * and only lower-cased. Marking changes the document in place, so a second call works on the
 * pieces the first one left.
 */
#include "search/mark/ovMarkSearch.h"

#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

QString U16(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// The program's kind of delimiter string: blanks and punctuation, and
// characters far above the 8-bit range (arrows, mathematical signs), whose
// low bytes are those of letters ("a", "e", "g", "l", "s").
const QString Delimiters = U16(u" .,;:!?'\"()[]-\u2013\u2014\u2018\u2019\u201C\u201D\u2190\u2191\u2192\u2193"
                               u"\u2261\u2265\u2267\u226C\u2273");

// Each item of a part as "text" or "text{tag}", cells as "[...]".
std::vector<std::string> Items(const TRVDocument& part) {
    // Calls itself for the document in each table cell. The brackets go around each item and not
    // around the cell, so a cell cut into three pieces gives three bracketed strings, and a table
    // adds no string of its own.
    std::vector<std::string> out;
    for (int i = 0; i < part.ItemCount(); ++i) {
        if (const TRVTableItem* table = part.GetTable(i)) {
            table->ForEachCell([&](int, int, TRVTableCell& cell) {
                for (const std::string& item : Items(cell.Data()))
                    out.push_back("[" + item + "]");
            });
            continue;
        }
        // An item that is neither text nor table, such as a break, comes out as an empty string
        // and still holds its place in the expected lists.
        std::string item = WideToUTF8(part.GetItemText(i));
        if (!part.GetItemTag(i).empty())
            item += "{" + part.GetItemTag(i) + "}";
        out.push_back(item);
    }
    return out;
}

using Strings = std::vector<std::string>;

// The sheet must stay declared before the document: the document is constructed from it, and
// members are built in the order of declaration and destroyed in reverse.
struct Fixture {
    TRVStyle sheet;
    TRVDocument doc{sheet};
    int eightBit = -1; // a text style for 8-bit text in the system code page

    Fixture() {
        TRVTextStyle style;
        style.Unicode = false;
        eightBit = sheet.AddTextStyle(style);
    }
    // Adds a new style to the sheet at each call, so a test keeps the returned number.
    int Greek8Bit() {
        TRVTextStyle style;
        style.Unicode = false;
        style.Charset = 161; // code page 1253
        return sheet.AddTextStyle(style);
    }
    // Marks the whole document in place and returns the number of items marked, not the number of
    // items there are afterwards.
    int Mark(const QString& text, bool wholeWords, bool ignoreCase) {
        return MarkSearchMatches(text, wholeWords, ignoreCase, doc, Delimiters);
    }
};

// One item of text marked: the items it becomes.
struct TMarkCase {
    const char* name;
    std::u16string text;
    std::u16string word;
    bool wholeWords, ignoreCase;
    Strings items;
};

// Each case in an item of the text style (8-bit or not); the count returned
// is the number of marked items, and every piece keeps the style.
void CheckCases(const std::vector<TMarkCase>& cases, bool eightBit) {
    for (const auto& c : cases) {
        // A fresh document for each case, since marks and cuts from one search would stay in the
        // next.
        Fixture f;
        const int style = eightBit ? f.eightBit : 0;
        f.doc.AddNL(U16(c.text), style, 0);
        const int count = f.Mark(U16(c.word), c.wholeWords, c.ignoreCase);
        const Strings items = Items(f.doc);
        EXPECT_EQ(items, c.items) << c.name;
        // Looks for the mark word right after the opening brace, so it counts only items that had
        // no tag before. The cases add their text without a tag for that reason.
        EXPECT_EQ(count, std::count_if(items.begin(), items.end(),
                                       [](const std::string& s) { return s.find("{_MARKSEARCH_}") != s.npos; }))
            << c.name;
        for (int i = 0; i < f.doc.ItemCount(); ++i)
            EXPECT_EQ(f.doc.GetItemStyle(i), style) << c.name;
    }
}

TEST(MarkSearchMatches, CutsEveryOccurrenceIntoAnItemOfItsOwn) {
    // With whole words, "gloves love lovely" has the letters at 1, 7 and 12, and only the one at 7
    // has a blank on both sides. In "love's" the apostrophe is a delimiter, so that hit counts
    // too. The combining accent makes a hit of five characters for a query of four, so the length
    // of the cut must come from the item's text and not from the query.
    CheckCases({
        {"two occurrences and the text between", u"love one love", u"love", false, false,
         {"love{_MARKSEARCH_}", " one ", "love{_MARKSEARCH_}"}},
        {"text before and after", u"we love them", u"love", false, false, {"we ", "love{_MARKSEARCH_}", " them"}},
        {"the whole item is the hit", u"love", u"love", false, false, {"love{_MARKSEARCH_}"}},
        {"adjacent hits", u"lovelove", u"love", false, false, {"love{_MARKSEARCH_}", "love{_MARKSEARCH_}"}},
        {"hits of one character", u"aaa", u"a", false, false,
         {"a{_MARKSEARCH_}", "a{_MARKSEARCH_}", "a{_MARKSEARCH_}"}},
        {"case counts without ignoring it", u"Love love", u"love", false, false, {"Love ", "love{_MARKSEARCH_}"}},
        {"ignoring case", u"Love LOVE", u"love", false, true,
         {"Love{_MARKSEARCH_}", " ", "LOVE{_MARKSEARCH_}"}},
        {"whole words pass over longer words", u"gloves love lovely", u"love", true, false,
         {"gloves ", "love{_MARKSEARCH_}", " lovely"}},
        {"whole words at punctuation", u"(love), love's", u"love", true, false,
         {"(", "love{_MARKSEARCH_}", "), ", "love{_MARKSEARCH_}", "'s"}},
        {"a query without accents marks accented text", u"Élie et ÉLIE", u"Elie", false, true,
         {"Élie{_MARKSEARCH_}", " et ", "ÉLIE{_MARKSEARCH_}"}},
        {"a combining accent belongs to the hit", u"be\u0301ni benir", u"beni", true, true,
         {"be\u0301ni{_MARKSEARCH_}", " benir"}},
        {"accents count without folding", u"Élie Elie", u"Elie", false, false, {"Élie ", "Elie{_MARKSEARCH_}"}},
        {"curly quotes fold to the apostrophe", u"don\u2019t", u"don't", false, true, {"don\u2019t{_MARKSEARCH_}"}},
        {"no occurrence", u"faith", u"love", false, false, {"faith"}},
        {"an empty search text marks nothing", u"love", u"", false, false, {"love"}},
    }, false);
}

TEST(MarkSearchMatches, TagsGetTheMarkWordAppended) {
    Fixture f;
    // The text beside a hit keeps the tag of the item it was cut from; only the hit gets the mark
    // word, joined with "|" when there was a tag already.
    f.doc.AddNL(QStringLiteral("one love"), 0, 0, "link:1");
    f.doc.AddNL(QStringLiteral("love"), 0, 0);
    EXPECT_EQ(f.Mark(QStringLiteral("love"), false, false), 2);
    EXPECT_EQ(Items(f.doc), (Strings{"one {link:1}", "love{link:1|_MARKSEARCH_}", "love{_MARKSEARCH_}"}));
    // Marking again marks every hit again, as the items stand.
    EXPECT_EQ(f.Mark(QStringLiteral("love"), false, false), 2);
    // The hits now fill their items, so the second call cuts nothing and only lengthens the tags.
    EXPECT_EQ(Items(f.doc), (Strings{"one {link:1}", "love{link:1|_MARKSEARCH_|_MARKSEARCH_}",
                                     "love{_MARKSEARCH_|_MARKSEARCH_}"}));
}

TEST(MarkSearchMatches, PiecesStayOnTheLineOfTheItemTheyCameFrom) {
    Fixture f;
    f.doc.AddNamedCheckpoint(QStringLiteral("top"));
    f.doc.AddNL(QStringLiteral("a love b"), 0, 0);
    f.doc.AddNL(QStringLiteral("love c"), 0, 0);
    EXPECT_EQ(f.Mark(QStringLiteral("love"), false, false), 2);
    ASSERT_EQ(f.doc.ItemCount(), 5);
    // The first line gives three pieces and the second two. Only the first piece of a line may
    // start a paragraph, or the cut would break the line on screen.
    const TRVItemStart starts[] = {TRVItemStart::ParaStart, TRVItemStart::Continue, TRVItemStart::Continue,
                                   TRVItemStart::ParaStart, TRVItemStart::Continue};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f.doc.GetItemStart(i), starts[i]) << i;
        // The checkpoint stays with the first piece. Copied to the others, it would give one name
        // several places.
        EXPECT_EQ(f.doc.GetCheckpoint(i) != nullptr, i == 0) << i;
    }
}

TEST(MarkSearchMatches, GoesIntoTableCellsAndPassesOverOtherItems) {
    Fixture f;
    f.doc.AddNL(QStringLiteral("love before"), 0, 0);
    f.doc.AddBreak();
    auto table = std::make_unique<TRVTableItem>(2, 3, f.sheet);
    // A new cell already holds item 0, so its text can be set at once. Cell (0,1) is left as it is
    // and shows up as "[]".
    table->Cells(0, 0)->Data().SetItemText(0, QStringLiteral("love"));
    table->Cells(0, 2)->Data().SetItemText(0, QStringLiteral("no hit"));
    table->Cells(1, 1)->Data().SetItemText(0, QStringLiteral("love and love"));
    table->Cells(1, 2)->Data().SetItemText(0, QStringLiteral("glove"));
    // (1,0) goes into (0,0)'s span and is absent.
    ASSERT_TRUE(table->MergeCells(0, 0, 1, 2));
    ASSERT_EQ(table->Cells(1, 0), nullptr);
    // The document takes over the table here, so the local pointer is empty from now on.
    f.doc.AddItem(QString(), std::move(table));
    f.doc.AddNL(QStringLiteral("after love"), 0, 0);
    // One hit before the table, one in (0,0), two in (1,1) and one after it make 5. The word
    // "glove" is passed over because whole words are asked for.
    EXPECT_EQ(f.Mark(QStringLiteral("love"), true, true), 5);
    EXPECT_EQ(Items(f.doc), (Strings{"love{_MARKSEARCH_}", " before", "", "[love{_MARKSEARCH_}]", "[]", "[no hit]",
                                     "[love{_MARKSEARCH_}]", "[ and ]", "[love{_MARKSEARCH_}]", "[glove]", "after ",
                                     "love{_MARKSEARCH_}"}));
}

TEST(MarkSearchMatches, ATextAcrossTwoItemsIsNotFound) {
    Fixture f;
    f.doc.AddNL(QStringLiteral("lo"), 0, 0);
    // Add continues the line that AddNL began, so the two items read as "love", but each item is
    // searched by itself.
    f.doc.Add(QStringLiteral("ve"), 0);
    EXPECT_EQ(f.Mark(QStringLiteral("love"), false, false), 0);
    EXPECT_EQ(Items(f.doc), (Strings{"lo", "ve"}));
}

TEST(MarkSearchMatches, EightBitItemsAreSearchedInTheirCodePage) {
    CheckCases({
        {"lower-cased when ignoring case", u"Love one LOVE", u"love", false, true,
         {"Love{_MARKSEARCH_}", " one ", "LOVE{_MARKSEARCH_}"}},
        {"case counts otherwise", u"Love one love", u"love", false, false, {"Love one ", "love{_MARKSEARCH_}"}},
        {"only lower-casing: accents are not folded", u"Élie", u"Elie", false, true, {"Élie"}},
        {"the search text is folded, the item's text only lower-cased", u"élie", u"élie", false, true, {"élie"}},
        {"overlapping occurrences: the last wins", u"aaa", u"aa", false, false, {"a", "aa{_MARKSEARCH_}"}},
        {"whole words between delimiters", u"gloves, love (love) lovely", u"love", true, false,
         {"gloves, ", "love{_MARKSEARCH_}", " (", "love{_MARKSEARCH_}", ") lovely"}},
        {"delimiters far above the code page do not stand for letters", u"glove", u"love", true, false, {"glove"}},
        {"a word at both ends of the text", u"love", u"love", true, false, {"love{_MARKSEARCH_}"}},
        {"a search text the code page cannot hold", u"?????", u"\u03B1\u03B3\u03B1\u03C0\u03B7", false, false,
         {"?????"}},
    }, true);
}

TEST(MarkSearchMatches, EightBitItemsOfAnotherCodePage) {
    Fixture f;
    const int greek = f.Greek8Bit();
    // "ΑΓΑΠΗ, αγάπη and αγαπη" in code page 1253: upper case lowers, the
    // accent stays.
    f.doc.AddNL(U16(u"\u0391\u0393\u0391\u03A0\u0397, \u03B1\u03B3\u03AC\u03C0\u03B7 and \u03B1\u03B3\u03B1\u03C0\u03B7"),
                greek, 0);
    // The charset of the style has to choose the code page here. The middle word keeps its accent
    // and so differs from the query, which leaves two hits of three words.
    EXPECT_EQ(f.Mark(U16(u"\u03B1\u03B3\u03B1\u03C0\u03B7"), true, true), 2);
    EXPECT_EQ(Items(f.doc), (Strings{"ΑΓΑΠΗ{_MARKSEARCH_}", ", αγάπη and ", "αγαπη{_MARKSEARCH_}"}));
}

TEST(MarkSearchMatches, EightBitItemsWithCharactersOfSeveralBytes) {
    // With UTF-8 as the system code page a character may take several
    // bytes; hits are still cut at whole characters.
    const int saved = SystemCodePage();
    SetSystemCodePage(CP_UTF8);
    Fixture f;
    f.doc.AddNL(U16(u"\u00C9lie, \u00E9lie \u2192 LOVE love"), f.eightBit, 0);
    // The two calls build on each other: the first cuts out both forms of "love", the second then
    // cuts the piece left in front. "Élie, " has 6 characters but 7 bytes in UTF-8, so a byte
    // offset used as a character position would cut one too late.
    EXPECT_EQ(f.Mark(QStringLiteral("love"), true, true), 2);
    EXPECT_EQ(f.Mark(U16(u"\u00E9lie"), false, false), 1);
    // The checks above are EXPECT and not ASSERT, so this line is reached even when one fails and
    // later tests get their code page back.
    SetSystemCodePage(saved);
    EXPECT_EQ(Items(f.doc), (Strings{"Élie, ", "élie{_MARKSEARCH_}", " → ", "LOVE{_MARKSEARCH_}", " ",
                                     "love{_MARKSEARCH_}"}));
}

} // namespace
