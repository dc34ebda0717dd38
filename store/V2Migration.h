#pragma once
// The one-time migration of the previous major version's verse lists and
// Bible highlighting ("user.edb", read through store/V2Database.h) into the
// current files, the table copier every migration of the old data uses,
// and the counts the migration dialog shows. An empty path means the
// database FindV2UserDatabase finds; a path naming no file migrates nothing.
// GUI thread only.

#include "store/V2Database.h"

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

// What the copier does with a field on its way (one code per column pair).
enum TV2Conversion : int {
    v2Copy = 0,        // as it is
    v2VerseIndex = 1,  // an integer from 1 up is an absolute verse index: stored packed (TBCV)
    v2CommaToBar = 2,  // text: every "," becomes "|"
    v2Callback = 3,    // text: replaced by what the copy's callback returns
    v2AddOffset = 4,   // integer: the copy's offset added
};

// A field's new text from the source column's name, its text and the
// source table positioned on the row.
using TV2ConvertCallback =
    std::function<std::string(const std::string& column, const std::string& text, const IV2Table& row)>;

// The old database: the first existing file named in [general]
// "user.file.paths" (";"-separated, quotes removed), else "user.edb" in the
// program folder.
QString FindV2UserDatabase();

// Copies every record of the source table into the destination table, the
// column pairs converted by their codes, within one nested transaction of
// the destination (rolled back when the copy fails part-way). Text is
// converted from the ANSI code page to UTF-8; an empty text is stored as
// NULL. Answers the number of records copied. Unequal lists, or a field of
// a type other than integer or text, raise EAssertionFailed.
int CopyV2Table(IV2Database& db, const std::string& sourceTable, sqlite3* dest, const std::string& destTable,
                const std::vector<std::string>& destColumns, const std::vector<std::string>& sourceColumns,
                const std::vector<int>& codes, const TV2ConvertCallback& callback = {}, int offset = 0);

// The old lists into the master and entry tables of a verse-lists file,
// their ids moved above the file's own. Errors propagate.
void MigrateV2VerseLists(const QString& path, sqlite3* dest, const std::string& masterTable,
                         const std::string& entryTable);

// The old highlighting, its Bibles and its recent-colour lists into a
// highlighting file. With merge the old rows are staged first and then
// joined to what the file holds: ranges of a Bible the file knows go under
// its master row. Any error rolls everything back and is not raised.
void MigrateV2Highlights(const QString& path, sqlite3* dest, bool merge, const std::string& masterTable,
                         const std::string& rangeTable);

int CountV2Rows(IV2Database& db, const std::string& table);

// How much the old database holds of each kind.
struct TV2Counts {
    int VerseLists = 0;
    int Highlights = 0;
    int Footnotes = 0;
    int VerseNotes = 0;   // verse notes with the book and chapter notes
    int SubjectNotes = 0; // the general subjects
};
// False with every count 0 when the file does not exist or cannot be read.
bool CountV2UserData(const QString& path, TV2Counts& counts);

// Raised by the copier for a call it cannot serve.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};
