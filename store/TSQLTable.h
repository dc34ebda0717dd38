#pragma once
// Common base of the tables that keep the user's own data (cross-reference
// sets, headings, paragraph marks, verse lists, highlighting, layouts) and a
// Bible's side index in small SQLite files. Each file holds tables of one
// kind plus a config table of name/value rows; the base opens (or is handed)
// the connection, creates the table when it opens the file itself, stamps the
// file with its kind and resolves the table's display description.
//
// Several tables of one file may share a connection: the handle is counted
// (TSharedConnection), so it closes once, when the last table that owns a
// share of it is freed. A table created without ownership uses the handle
// without keeping it alive; its creator closes it. GUI thread only.

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/TObject.h"
#include "foundation/sql/ovSQLite3.h"

using TSharedConnection = std::shared_ptr<sqlite3>;

// The connection becomes a counted handle, closed with the last share.
TSharedConnection ShareConnection(TSqlConnection connection);

// A title with the id of its row, as the list operations of the verse lists
// and the layouts hand them out.
struct TNamedId {
    QString Name;
    int Id = 0;
    bool operator==(const TNamedId&) const = default;
};
using TNamedIds = std::vector<TNamedId>;

// The type codes written to the config row "type" of the side-table files.
constexpr int SideTableFileType = 10; // cross-references, headings, paragraph marks
constexpr int VerseListsFileType = 11;
constexpr int HighlightsFileType = 12;
constexpr int LayoutsFileType = 13;

class TSQLTable : public TObject {
public:
    ~TSQLTable() override;
    TSQLTable(const TSQLTable&) = delete;
    TSQLTable& operator=(const TSQLTable&) = delete;

    // The file name without folder, "-" and the table name.
    const QString& Name() const { return FName; }
    const QString& Path() const { return FPath; }
    const std::string& TableName() const { return FTableName; }
    const QString& Description() const { return FDescription; }
    sqlite3* Connection() const { return FConnection.get(); }
    bool OwnsConnection() const { return FOwnsConnection; }

    // Asked once and kept: a file that is missing or not writable is
    // read-only.
    bool IsReadOnly();
    // Asked once and kept (later inserts do not change it); never raises.
    bool HasRows();
    // Gives up this table's use of its connection and holds a new one of its
    // own to the same file. When the file cannot be opened, the old
    // connection stays and the error propagates.
    void Reopen();
    // Stored only where the file has a description row for this table.
    void SetDescription(const QString& text);

    virtual int GetFileType() const = 0;
    // Creates what the class's table(s) lack in the open connection, in one
    // transaction; tables that exist already leave the file unchanged.
    // Raises (ESqlError) when they cannot be created, as on a full disk or
    // in a file that may only be read.
    virtual void CreateTable() = 0;

protected:
    TSQLTable(const QString& path, const std::string& tableName);

    // The construction proper, run by each class at the end of its
    // constructor (the base cannot call the class's virtual operations from
    // its own). Without a connection the file is opened (created when
    // missing) and owned, its table created and its config rows written.
    void Open(TSharedConnection connection, bool ownsConnection, const QString& description);

    // The statement text with every "%s" replaced by the name.
    static std::string WithTable(std::string_view pattern, const std::string& tableName);
    std::string WithTable(std::string_view pattern) const { return WithTable(pattern, FTableName); }

    // Creates the config table when the database has none.
    static void CreateConfigTable(sqlite3* db);

    // The packed references (book, chapter, 1) and (book, chapter + 1, 1)
    // that bound the verses of the reference's chapter, as bound to SQL.
    static void ChapterBounds(uint32_t bcv, int& from, int& to);

    // Whether the two bytes occur together in the verse text: the cheap
    // check before a tag pattern is run. Searched by the second, a tag's
    // capital letter, rare in verse text, so it costs about one memchr pass.
    static bool ContainsPair(std::string_view text, char first, char second);

    // Rows changed by the last statement, and the id of the last inserted row.
    int ChangedRows() const;
    long long LastInsertId() const;

private:
    TSharedConnection FConnection;
    QString FName;
    QString FPath;
    std::string FTableName;
    QString FDescription;
    bool FOwnsConnection = false;
    int FReadOnly = -1; // -1 not yet known, 0 writable, 1 read-only
    int FHasRows = -1;  // -1 not yet known, 0 no rows, 1 has rows
};
