#pragma once
// The reading side of the previous major version's user database
// ("user.edb"): named tables of typed fields, walked record by record. Its
// file format belongs to a table library this program does not carry, and
// the program installs no reader: an existing file is reported as
// unreadable (OpenV2Database raises), and its data stays where it is. The
// migrations of the old user data read it only through this interface;
// tests install a fake reader to check them.
//
// Text fields hold 8-bit text in the system's ANSI code page.

#include "foundation/base/ovExceptions.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>

// The types a field of the old tables can have; only the integer and text
// kinds are ever migrated.
enum class TV2FieldType { SmallInt, Integer, Word, AutoInc, String, Memo, Other };

// A failure to read the old database (unreadable file, missing table or
// field).
class EV2DatabaseError : public Exception {
public:
    using Exception::Exception;
};

// One open table, positioned on a record until Eof.
class IV2Table {
public:
    virtual ~IV2Table() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual int RecordCount() const = 0;
    // The field's type, and its value on the current record; a field the
    // table does not have raises EV2DatabaseError.
    virtual TV2FieldType FieldType(const std::string& field) const = 0;
    virtual int AsInteger(const std::string& field) const = 0;
    virtual std::string AsString(const std::string& field) const = 0;
};

class IV2Database {
public:
    virtual ~IV2Database() = default;
    // Positioned on its first record; a table the database does not have
    // raises EV2DatabaseError.
    virtual std::unique_ptr<IV2Table> OpenTable(const std::string& name) = 0;
};

// Opens the database file at the path (which exists).
using TV2DatabaseOpener = std::function<std::unique_ptr<IV2Database>(const QString& path)>;

// Installs the reader (none: no reader) and returns the previous one.
TV2DatabaseOpener SetV2DatabaseOpener(TV2DatabaseOpener opener);
// The database at the path through the installed reader; raises
// EV2DatabaseError when no reader is installed or it cannot read the file.
std::unique_ptr<IV2Database> OpenV2Database(const QString& path);
