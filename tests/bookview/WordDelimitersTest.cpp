// The book view's reader takes its words by the program's word delimiters.

#include "bookview/uFmBookView.h"
#include "foundation/text/ovDelimitersConst.h"
#include "markup/document/ovRvDocFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "tests/bookview/BookViewFixture.h"

#include <gtest/gtest.h>

namespace {

class ReaderWordsTest : public BookViewFixture {};

TEST_F(ReaderWordsTest, ApostropheAndHyphenEndAWord) {
    OpenModules({});
    TFmBookView view;
    EXPECT_EQ(view.WordDelimiters(), GetWordDelimiters());
    TRVDocument& doc = view.reader->Document();
    doc.Clear();
    doc.AddNL(QStringLiteral("don't stop well-known \u00B5m"), 0, 0);
    const struct {
        int Offset;
        const char* Word;
    } cases[] = {{2, "don"}, {5, "t"}, {9, "stop"}, {13, "well"}, {20, "known"}, {23, "\u00B5m"}};
    for (const auto& c : cases)
        EXPECT_EQ(RvGetWordAtItem(doc, 0, c.Offset, view.WordDelimiters()), QString::fromUtf8(c.Word))
            << c.Offset;
    // The default rule keeps a hyphenated word whole.
    EXPECT_EQ(RvGetWordAtItem(doc, 0, 13), QStringLiteral("well-known"));
}

} // namespace
