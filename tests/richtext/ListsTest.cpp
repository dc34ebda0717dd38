#include "DocDump.h"
#include "ListCases.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"

#include <gtest/gtest.h>

namespace {

std::string Lines(const QString& text) { return text.split(QStringLiteral("\r\n")).join(QLatin1Char('\n')).toStdString(); }

class Lists : public ::testing::Test {
protected:
    void SetUp() override {
        TRVRtfReader::SetDefaultFontSize(20);
        ListCases::AddListStyles(sheet);
    }
    void TearDown() override { TRVRtfReader::SetDefaultFontSize(24); }

    TRVStyle sheet;
};

// Each format keeps every paragraph's list kind, and with it the runs that
// the text shows numbered; nothing else of the styles changes.
TEST_F(Lists, EveryFormatKeepsTheKindsAndTheRuns) {
    for (const ListCases::Case& c : ListCases::Cases) {
        SCOPED_TRACE(c.name);
        TRVDocument doc(sheet);
        c.build(doc);
        doc.Normalize();
        EXPECT_EQ(Lines(SaveText(doc)), c.text);

        const std::string rvf = SaveRVF(doc);
        // Documents without lists are written as they always were.
        EXPECT_EQ(rvf.find(" list=") == std::string::npos, std::string(c.name) == "no lists") << rvf;
        TRVDocument fromRvf(sheet);
        QString error;
        ASSERT_TRUE(LoadRVF(fromRvf, rvf, &error)) << error.toStdString();
        EXPECT_EQ(DumpPart(fromRvf), DumpPart(doc));

        const std::string rtf = SaveRTF(doc);
        TRVDocument fromRtf(sheet);
        ASSERT_TRUE(LoadRTF(fromRtf, rtf)) << rtf;
        EXPECT_EQ(DumpPart(fromRtf), DumpPart(doc)) << rtf;
        EXPECT_EQ(sheet.ParaStyleCount(), ListCases::StyleCount) << rtf;
    }
}

// The text of a selection begins with the marker only when it begins where
// its paragraph does; a number counts from the start of its run even then.
TEST_F(Lists, ASelectionKeepsTheNumbersOfItsParagraphs) {
    TRVDocument doc(sheet);
    ListCases::Para(doc, "alpha", ListCases::Number);
    ListCases::Para(doc, "beta", ListCases::Number);
    ListCases::Para(doc, "gamma", ListCases::Number);
    EXPECT_EQ(Lines(SaveText(doc, 1, 1, 2, 3)), "2. beta\n3. ga");
    EXPECT_EQ(Lines(SaveText(doc, 0, 3, 1, 5)), "pha\n2. beta");
}

// The marker that another program wrote before a list paragraph (\pntext,
// \listtext) gives way to the list's own when the paragraph's list is
// known; it stays as text when it is not.
TEST_F(Lists, RtfListsOfOtherProgramsBecomeListParagraphs) {
    const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}";
    const std::string newFormTables =
        "{\\*\\listtable"
        "{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}}"
        "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}}\\listid100}"
        "{\\list\\listtemplateid2{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid200}}"
        "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid200\\listoverridecount0\\ls2}}\r\n";
    struct Case {
        const char* name;
        std::string body;
        const char* text;
    } cases[] = {
        {"old form, bullets",
         "{\\pntext\\f1\\'b7\\tab}\\pard{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720 one\\par"
         "{\\pntext\\f1\\'b7\\tab}two\\par\\pard after\\par",
         "\u2022 one\n\u2022 two\nafter"},
        {"old form, numbers",
         "{\\pntext 1.\\tab}\\pard{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1\\pndec{\\pntxta .}}one\\par"
         "{\\pntext 2.\\tab}two\\par",
         "1. one\n2. two"},
        {"old form, roman numbers from a start",
         "{\\pntext IV.\\tab}\\pard{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart4{\\pntxta .}}one\\par", "IV. one"},
        {"old form without a marker", "\\pard{\\*\\pn\\pnlvlcont}one\\par", "one"},
        {"a marker without a list stays",
         "{\\pntext (a)\\tab}\\pard x\\par", "(a)\tx"},
        {"new form",
         newFormTables
             + "{\\listtext\\'95\\tab}\\pard\\ls1\\ilvl0 bullet\\par"
               "{\\listtext 1.\\tab}\\pard\\ls2 number\\par"
               "{\\listtext a.\\tab}\\pard\\ls1\\ilvl1 second level\\par"
               "\\pard plain\\par",
         // The second level of the first list counts in letters.
         "\u2022 bullet\n1. number\na. second level\nplain"},
        {"new form, a list that is not in the tables",
         "{\\listtext *\\tab}\\pard\\ls9 x\\par", "*\tx"},
        {"a list in a table cell",
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}a\\cell"
         "\\pard\\intbl b\\cell\\row\\pard",
         "\u2022 a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRVStyle own;
        TRVDocument doc(own);
        LoadRTF(doc, head + c.body + "}");
        doc.Normalize();
        EXPECT_EQ(Lines(SaveText(doc)), c.text);
    }
}

// The number kinds, levels and start numbers go through the native format
// and RTF, and the text counts with them.
TEST_F(Lists, NumberKindsLevelsAndStartsGoThroughEveryFormat) {
    struct Case {
        TRVListKind kind;
        int level, start;
        const char* text;
    } cases[] = {
        {TRVListKind::Decimal, 0, 7, "7. x\n8. y"},
        {TRVListKind::LowerAlpha, 2, 1, "a. x\nb. y"},
        {TRVListKind::UpperAlpha, 0, 26, "Z. x\nAA. y"},
        {TRVListKind::LowerRoman, 8, 3, "iii. x\niv. y"},
        {TRVListKind::UpperRoman, 1, 1, "I. x\nII. y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TRVStyle own;
        TRVParaStyle style;
        style.ListKind = c.kind;
        style.ListLevel = c.level;
        style.ListStart = c.start;
        const int paraNo = own.AddParaStyle(style);
        TRVDocument doc(own);
        ListCases::Para(doc, "x", paraNo);
        ListCases::Para(doc, "y", paraNo);
        EXPECT_EQ(Lines(SaveText(doc)), c.text);
        TRVDocument fromRvf(own), fromRtf(own);
        QString error;
        ASSERT_TRUE(LoadRVF(fromRvf, SaveRVF(doc), &error)) << error.toStdString();
        ASSERT_TRUE(LoadRTF(fromRtf, SaveRTF(doc)));
        EXPECT_EQ(DumpPart(fromRvf), DumpPart(doc));
        EXPECT_EQ(DumpPart(fromRtf), DumpPart(doc)) << SaveRTF(doc);
        EXPECT_EQ(own.ParaStyleCount(), 2); // both read back as the style they were
    }
}

} // namespace
