#pragma once
// The section headings of a Bible text, kept outside its verse lines: per
// verse, the heading's title, level and byte position in the verse. A
// Bible's own headings come from its "TS" ... "Ts" tags while its side index
// is built; ".hdgs.ovm" files of the user are only read. The table is always
// "headings".
//
// The headings of the chapter asked for last are kept in memory, so a
// chapter costs one query. Writes happen only while an index is built, reads
// only afterwards; the cache is therefore never invalidated.

#include "store/TSQLTable.h"

#include "foundation/versification/ovConst.h"

#include <string_view>

class IRegex;

struct THeadingRec {
    QString Content;
    TBCV Vi = 0;
    int Pos = 0;
    int Level = 0;
};

class TBHeadings : public TSQLTable {
public:
    TBHeadings(const QString& path, TSharedConnection connection, const std::string& tableName, bool ownsConnection,
               const QString& description);

    int GetFileType() const override { return SideTableFileType; }
    void CreateTable() override;

    // Stores the headings of the verse. A heading's position is its 1-based
    // byte offset counted as if the earlier heading tags of the verse (with
    // their titles) were absent.
    void IndexVerse(TBCV verse, std::string_view utf8Text);
    // The number of headings of the verse; the n-th (from 1) of them in
    // content, pos and level, content left empty when there is none.
    int GetVerseHeading(TBCV verse, int n, QString& content, int& pos, int& level);

private:
    std::vector<THeadingRec> FCache; // the headings of FCachedRef's chapter
    TBCV FCachedRef = 0;
    bool FCacheFilled = false;
    std::shared_ptr<IRegex> FTagPattern;
    // The insert of IndexVerse, prepared once for all the verses.
    TSqlStatement FInsert;
};
