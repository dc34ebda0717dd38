#pragma once
// The user's formatting of Bible text (underline, background and text
// colour, bold, italic), kept per Bible and per verse outside the Bible text:
// a master row per Bible (table "<t>_master", the Bible's name in descr) and
// a row per formatted range (table <t>, "highlight"). The same file keeps
// short lists of recently used colours in config rows "<t>.<key>".

#include "store/TSQLTable.h"

#include "foundation/base/TTagData.h"
#include "foundation/versification/ovConst.h"

class TBibleHL : public TSQLTable {
public:
    TBibleHL(const QString& path, TSharedConnection connection, const std::string& tableName, bool ownsConnection,
             const QString& description);

    int GetFileType() const override { return HighlightsFileType; }
    void CreateTable() override;

    // Appends the verse's stored ranges (Value, Kind = typ, StartPos = pos1,
    // EndPos = pos2) in stored order. Bible names compare case-sensitively.
    void GetVerseMarks(const QString& bibleName, TBCV verse, TTagDataList& marks);
    // Sets the bit (absolute verse index) of every verse with a stored range
    // and answers the number of rows read; other bits stay. Rows naming no
    // verse of the versification, or beyond the set, set nothing.
    int LoadMarkedVerses(const QString& bibleName, std::vector<bool>& markedVerses);
    // Replaces the verse's stored ranges by the list. A failure is rolled
    // back and raised: the formatting is then not saved.
    void SaveVerseMarks(const QString& bibleName, TBCV verse, const TTagDataList& marks);

    // Recent values (newest first, no duplicates in any letter case) of the
    // config row "<t>.<key>", a comma list. Adding swallows failures.
    void AddToRecentList(const std::string& key, const std::string& value);
    std::string GetRecentList(const std::string& key);
    void ClearRecentList(const std::string& key);

private:
    // The Bible's master row, 0 when it has none.
    int LookupVolume(const QString& bibleName);
};
