/*
 * Exercises free functions that work on a rich-text document: finding the word under a place,
 * reading subjects from tags, cutting a document down to the items between two checkpoints,
 * walking items into table cells, unlinking and detecting right-to-left content. The fixture owns
 * a style sheet and a document built on it, and a derived fixture fills that document with six
 * items and three checkpoints. Tests add their items first and then call the function, so the item
 * and style numbers they expect follow from the order of the adding calls.
 */
#include "markup/document/ovRvDocFuncs.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <gtest/gtest.h>

namespace {

class DocFuncsTest : public ::testing::Test {
protected:
    DocFuncsTest() {
        // marked and raised each differ from style 0 in one property, so a result can be put down
        // to the highlight or to the raising alone.
        TRVTextStyle highlighted = sheet.TextStyle(0);
        highlighted.BackColor = 0x00FFFF;
        marked = sheet.AddTextStyle(highlighted);
        TRVTextStyle super = sheet.TextStyle(0);
        super.SubSuperScriptType = TRVSubSuperScriptType::Superscript;
        raised = sheet.AddTextStyle(super);
    }

    // Declared before doc: members are initialised in this order, and doc is built from the sheet.
    TRVStyle sheet;
    TRVDocument doc{sheet};
    int marked = 0, raised = 0;
};

// The word under a place, with a highlight ending inside it, a Strong's
// number raised after it, and a hyphen.
TEST_F(DocFuncsTest, WordAtAPlaceAcrossItems) {
    doc.AddNL(QStringLiteral("In the begin"), marked, 0); // item 0: "begin" highlighted
    doc.Add(QStringLiteral("ning God"), 0);                // item 1
    doc.Add(QStringLiteral("7225"), raised);               // item 2
    doc.Add(QStringLiteral(" well-known  words"), 0);      // item 3
    doc.AddNL(QStringLiteral("next line"), 0, -1);         // item 4, same paragraph
    // Item 3 ends in "words" without a blank, so if this line start did not break the word, the
    // place in item 4 would give "wordsnext".
    doc.SetItemStart(4, TRVItemStart::NewLine);

    struct Case {
        int item, offset;
        const char* word;
    };
    // {1, 3} falls into "ning": the word runs back over the item border into "begin", although the
    // two items have different styles. Counting characters from 1, the blanks inside item 3 are
    // numbers 12 and 13, so offset 13 meets no word.
    const Case cases[] = {
        {1, 3, "beginning"}, // the last letters of the word
        {0, 9, "beginning"}, // its first half
        {0, 1, "In"},
        {1, 7, "God"},       // the raised number after it is not part of it
        {2, 2, "7225"},      // nor the word before the number
        {3, 3, "well-known"},
        {3, 13, ""},         // between two blanks
        {4, 1, "next"},      // a new line does not join the line before
        {0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RvGetWordAtItem(doc, c.item, c.offset), QString::fromUtf8(c.word)) << c.item << ":" << c.offset;
}

TEST_F(DocFuncsTest, WordDelimiters) {
    EXPECT_TRUE(RvIsWordDelimiter(u' '));
    EXPECT_TRUE(RvIsWordDelimiter(u','));
    // The hyphen has to count as part of a word for "well-known" above to come back whole.
    EXPECT_FALSE(RvIsWordDelimiter(u'-'));
    EXPECT_FALSE(RvIsWordDelimiter(u'\u05D0'));
    EXPECT_FALSE(RvIsWordDelimiter(u'7'));
    EXPECT_FALSE(RvIsWordDelimiter(QChar(0x200B))) << "no fold: part of the word";
}

TEST(TagSubjects, BothReaders) {
    const std::string tag = "kind=note,subject=Creation,page=3";
    EXPECT_EQ(RvTagSubject(tag), QStringLiteral("Creation"));
    EXPECT_EQ(RvFindTagSubject(tag), QStringLiteral("Creation"));
    // Qt treats a null and an empty string as equal, so this asks for no subject text and does not
    // tell the two apart.
    EXPECT_EQ(RvTagSubject("kind=note"), QString());
    EXPECT_EQ(RvFindTagSubject("kind=note"), QString());
    // Tags are byte strings in UTF-8: C3 A9 is the one character U+00E9, so five bytes come out as
    // three characters.
    EXPECT_EQ(RvFindTagSubject("subject=\xC3\xA9t\xC3\xA9"), QStringLiteral(u"\u00E9t\u00E9"));
}

class CheckpointRangeTest : public DocFuncsTest {
protected:
    void SetUp() override {
        // cp0, cp1 and cp2 stand before items 0, 2 and 4, two items to a checkpoint. cp2 alone has
        // a tag, with the subject "last".
        for (int i = 0; i < 6; ++i) {
            if (i % 2 == 0)
                doc.AddNamedCheckpoint(QStringLiteral("cp%1").arg(i / 2), i == 4 ? "subject=last" : "");
            doc.AddNL(QStringLiteral("item %1").arg(i), 0, 0);
        }
    }
    QStringList Texts() const {
        QStringList texts;
        for (int i = 0; i < doc.ItemCount(); ++i)
            texts << doc.GetItemText(i);
        return texts;
    }
};

TEST_F(CheckpointRangeTest, RangeKept) {
    ASSERT_TRUE(RvKeepCheckpointRange(doc, QStringLiteral("cp1"), QStringLiteral("cp2")));
    // The end checkpoint is exclusive: item 4, where cp2 stands, goes together with item 5.
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("item 2"), QStringLiteral("item 3")}));
    ASSERT_NE(doc.GetCheckpoint(0), nullptr);
    EXPECT_EQ(doc.GetCheckpoint(0)->Name, QStringLiteral("cp1"));
}

TEST_F(CheckpointRangeTest, NextCheckpointOrTheEnd) {
    ASSERT_TRUE(RvKeepCheckpointRange(doc, QStringLiteral("cp0"), QStringLiteral("_NEXT_")));
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("item 0"), QStringLiteral("item 1")}));
    // The first call removed cp1 along with item 2, so nothing follows cp0 any more and the range
    // runs to the end of the two items left.
    ASSERT_TRUE(RvKeepCheckpointRange(doc, QStringLiteral("cp0"), QStringLiteral("_NEXT_")));
    EXPECT_EQ(doc.ItemCount(), 2) << "no next checkpoint: to the end";
}

TEST_F(CheckpointRangeTest, SubjectsAndMissingCheckpoints) {
    // The failing calls come first because a successful one cuts doc in place, and the last call
    // needs all six items.
    const QStringList all = Texts();
    EXPECT_FALSE(RvKeepCheckpointRange(doc, QStringLiteral("nothing"), QStringLiteral("_NEXT_")));
    EXPECT_FALSE(RvKeepCheckpointRange(doc, QStringLiteral("cp2"), QStringLiteral("cp0"))) << "end before start";
    EXPECT_EQ(Texts(), all) << "the document is left as it was";
    // No checkpoint is named "last"; it is the subject in cp2's tag, which serves as a second way
    // to name the start.
    ASSERT_TRUE(RvKeepCheckpointRange(doc, QStringLiteral("last"), QStringLiteral("_NEXT_")));
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("item 4"), QStringLiteral("item 5")}));
}

TEST_F(CheckpointRangeTest, DifferentPartsLeaveTheDocument) {
    auto table = std::make_unique<TRVTableItem>(1, 1, sheet);
    // The end checkpoint lives in the cell's own document and cp0 in doc, so no run of items in
    // one document joins them.
    table->Cells(0, 0)->Data().SetCheckpointInfo(0, QStringLiteral("incell"), {}, false);
    doc.AddItem({}, std::move(table));
    const int count = doc.ItemCount();
    EXPECT_FALSE(RvKeepCheckpointRange(doc, QStringLiteral("cp0"), QStringLiteral("incell")));
    EXPECT_EQ(doc.ItemCount(), count);
}

TEST_F(DocFuncsTest, WalkIntoCellsAndStop) {
    doc.AddNL(QStringLiteral("a"), 0, 0);
    auto table = std::make_unique<TRVTableItem>(1, 2, sheet);
    table->Cells(0, 0)->Data().SetItemText(0, QStringLiteral("b"));
    table->Cells(0, 1)->Data().SetItemText(0, QStringLiteral("c"));
    doc.AddItem({}, std::move(table));
    doc.AddNL(QStringLiteral("d"), 0, 0);
    QString seen;
    // 0 to -1 takes the whole document. The table is item 1, and its cells are walked at that
    // place, between "a" and "d".
    EXPECT_TRUE(RvForEachItem(doc, 0, -1, false, [&](TRVDocument& part, int i) {
        seen += part.GetItemText(i);
        return true;
    }));
    EXPECT_EQ(seen, QStringLiteral("abcd"));
    seen.clear();
    // A false from the callback inside the first cell ends the walk of the outer document as well:
    // neither "c" nor "d" is reached.
    EXPECT_FALSE(RvForEachItem(doc, 0, -1, false, [&](TRVDocument& part, int i) {
        seen += part.GetItemText(i);
        return part.GetItemText(i) != u"b";
    }));
    EXPECT_EQ(seen, QStringLiteral("ab"));
    // With the first item above the last the range is empty, so the callback, which would stop at
    // once, does not run and the answer is true.
    EXPECT_TRUE(RvForEachItem(doc, 2, 1, false, [](TRVDocument&, int) { return false; })) << "nothing walked";
}

TEST_F(DocFuncsTest, NoLinkItemsBecomePlain) {
    TRVTextStyle link = sheet.TextStyle(0);
    link.Jump = true;
    const int linkStyle = sheet.AddTextStyle(link);
    doc.AddNL(QStringLiteral("heading"), linkStyle, 0, "_NOLINK_|_IGNORE_");
    doc.Add(QStringLiteral("G1"), linkStyle, "ov://strong?t=G1");
    const int count = sheet.TextStyleCount();
    RvUnlinkNoLinkItems(doc);
    // The plain variant is added as a new last style, at index count. Clearing Jump in the shared
    // style would unlink item 1 too.
    ASSERT_EQ(sheet.TextStyleCount(), count + 1);
    EXPECT_EQ(doc.GetItemStyle(0), count);
    EXPECT_FALSE(sheet.TextStyle(count).Jump);
    EXPECT_EQ(doc.GetItemStyle(1), linkStyle) << "a true link of the same style stays a link";
}

TEST_F(DocFuncsTest, RightToLeftContent) {
    doc.AddNL(QStringLiteral("plain"), 0, 0);
    EXPECT_FALSE(RvHasRightToLeftContent(doc));
    doc.AddNL(QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD"), 0, 0);
    EXPECT_TRUE(RvHasRightToLeftContent(doc));
    // Cleared so that the Hebrew item cannot account for the next answer.
    doc.Clear();
    TRVParaStyle ltr = sheet.ParaStyle(0);
    ltr.BiDiMode = TRVBiDiMode::LeftToRight;
    doc.AddNL(QStringLiteral("plain"), 0, sheet.AddParaStyle(ltr));
    EXPECT_TRUE(RvHasRightToLeftContent(doc)) << "an explicit direction counts too";
}

} // namespace
