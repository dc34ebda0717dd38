#pragma once
// The paragraph marks of a Bible text: the kind of break that ends a verse.
// A Bible's own marks come from the break tag at the end of each verse while
// its side index is built; ".prgs.ovm" files of the user are only read.
//
// Stored kinds: 1 paragraph end, 2 line break, 3 the "CI" break. The marks
// of the chapter asked for last are kept in memory (one entry per verse).

#include "store/TSQLTable.h"

#include "foundation/versification/ovConst.h"

#include <string_view>

class IRegex;

class TBParas : public TSQLTable {
public:
    // The renderer's reading of a mark.
    enum : int { markNone = 0, markLineBreak = 1, markParagraph = 2, markCI = 3 };

    TBParas(const QString& path, TSharedConnection connection, const std::string& tableName, bool ownsConnection,
            const QString& description);

    int GetFileType() const override { return SideTableFileType; }
    void CreateTable() override;

    // Stores the kind of the break tag that ends the verse (only further
    // tags may follow it).
    void IndexVerse(TBCV verse, std::string_view utf8Text);
    // The break after the verse as the renderer uses it: markNone,
    // markLineBreak (stored 2), markParagraph (stored 1) or markCI.
    int GetParagraphMark(TBCV verse);

private:
    std::shared_ptr<IRegex> FTagPattern;
    // The insert of IndexVerse, prepared once for all the verses.
    TSqlStatement FInsert;

    std::vector<int> FCache; // stored kind per verse of the cached chapter
    TBCV FCachedRef = 0;
};
