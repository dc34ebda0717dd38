#pragma once
// One cross-reference set: a table of (source verse, target range) pairs.
// A Bible's side index holds the cross-references written into its text
// ("RX" tags); the user keeps further sets in ".xrefs.ovm" files, the first
// set of a file in the table "xrefs", further ones in "xrefs_1", "xrefs_2",
// ... Each set is registered in its file's config table by a "table.xrefs"
// row.
//
// A pair is (vi1, vi2): vi1 the packed source verse, vi2 the packed first
// target verse whose span byte counts the further target verses.

#include "store/TSQLTable.h"

#include "foundation/versification/ovConst.h"

#include <string_view>

class IRegex;

class TBXrefs : public TSQLTable {
public:
    // Raises when the table name is not one this program gives a set (see
    // IsValidTableName): such a name comes from a file made elsewhere, and
    // would otherwise become part of every statement.
    TBXrefs(const QString& path, TSharedConnection connection, const std::string& tableName, bool ownsConnection,
            const QString& description, bool isUserSet);

    int GetFileType() const override { return SideTableFileType; }
    void CreateTable() override;

    // "xrefs", or "xrefs_" followed by decimal digits.
    static bool IsValidTableName(const std::string& name);
    // The sets a file registers ("table.xrefs" rows) whose tables exist, in
    // the order of the rows. Raises, refusing the file, when a row names a
    // table this program would not have made.
    static std::vector<std::string> RegisteredTables(sqlite3* db);

    // The user's own sets may be edited; a Bible's built-in set may not.
    bool IsUserSet() const { return FIsUserSet; }

    // Reading. Pairs come back as (vi1, vi2), ordered by source, then target;
    // with both directions also the pairs whose target lies in the range (a
    // pair matching both ways comes twice). A failing step is shown in a
    // message box; the pairs read so far are kept.
    TBCVRs GetXrefsInRange(const TBCVR& range, bool bothDirections);
    bool XrefExists(const TBCVR& pair);
    bool HasRegisteredTables();
    // The pair behind a link text "..._XREF_<vi1>:<vi2>..."; (0, 0) when the
    // text has none.
    static TBCVR ParseXrefLink(const QString& text);

    // Statistics over the sources (vi1).
    std::vector<int> GetBookCounts(); // 66 entries, book 1 first
    // The count of the offset-th chapter group (0-based, ascending) and its
    // number in chapter; 0 and chapter unchanged when there is none.
    int GetChapterCounts(int book, int offset, int& chapter);
    int CountChapters(int book);
    int GetVerseCounts(int book, int chapter, int offset, int& verse);
    int CountVerses(int book, int chapter);
    int GetMaxPerVerse();
    void GetTestamentCounts(int& oldTestament, int& newTestament);
    // Book, chapter and verse totals count distinct (book), (book, chapter)
    // and (book, chapter, verse) of the sources.
    void GetTotals(int& total, int& books, int& chapters, int& verses);

    // Stores the pairs of the verse's "RX" tags. Invalid tags are not stored;
    // the user is told once per verse, until choosing to ignore them for this
    // set.
    void IndexVerse(TBCV verse, std::string_view utf8Text);
    // Adds the pair unless it is stored already.
    void AddXref(TBCV source, TBCV target);
    // Deletions answer the number of pairs deleted.
    int DeleteFromVerse(TBCV source);
    int DeleteXref(const TBCVR& pair);
    int DeleteAll();
    int DeleteBook(TBCV bcv);
    int DeleteChapter(TBCV bcv);
    // Drops the table, its view and its config rows.
    void DropTable();
    // This set becomes the union of both sets, each pair once (row ids are
    // renumbered). Opens no transaction; the caller may.
    void MergeFromFile(const TBXrefs& source);

private:
    std::shared_ptr<IRegex> FTagPattern;
    // The insert of IndexVerse, prepared once for all the verses.
    TSqlStatement FInsert;

    bool FIsUserSet;
    bool FIgnoreInvalid = false;
};
