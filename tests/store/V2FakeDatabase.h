/*
 * Serves hand-filled tables to code that opens a version-2 database. Add stores a table; the
 * installed opener notes the path it is asked for and returns a reader that finds tables by name
 * and hands out cursors over their rows. Readers and cursors refer to the fake's own storage and
 * copy nothing, so the fake must outlive them, and a table must not be replaced or erased while a
 * cursor is open on it. The fixture adds the file on disk that the migrations look for.
 */
#pragma once
// A version-2 user database in memory, read through the reader interface
// the migrations use, and installed as the reader of every path for as
// long as it lives.

#include "foundation/base/ScopedHook.h"
#include "store/V2Database.h"
#include "tests/store/StoreTestSupport.h"

#include <QFile>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class FakeV2Database {
public:
    using Value = std::variant<int, std::string>;
    struct Column {
        std::string name;
        TV2FieldType type;
    };
    struct Table {
        std::vector<Column> columns;
        std::vector<std::vector<Value>> rows;
    };

    // Every column an integer or a text (by the first row's values, text
    // when there is none), or of the given types.
    void Add(const std::string& name, const std::vector<std::string>& columns,
             const std::vector<std::vector<Value>>& rows, std::vector<TV2FieldType> types = {}) {
        Table table;
        for (size_t i = 0; i < columns.size(); ++i) {
            // Given types win for the columns they cover; the rest are judged by row 0 alone,
            // which therefore needs a cell for those columns. A first row {5, "x"} gives Integer,
            // String.
            TV2FieldType type = TV2FieldType::String;
            if (i < types.size())
                type = types[i];
            else if (!rows.empty() && std::holds_alternative<int>(rows[0][i]))
                type = TV2FieldType::Integer;
            table.columns.push_back({columns[i], type});
        }
        table.rows = rows;
        // Replaces a table of the same name, so a test can call Add again with new rows.
        tables[name] = table;
    }

    std::map<std::string, Table> tables;
    std::vector<QString> opened; // the paths the reader was asked for

private:
    class Cursor : public IV2Table {
    public:
        explicit Cursor(const Table& table) : FTable(table) {}
        void First() override { FRow = 0; }
        void Next() override { ++FRow; }
        bool Eof() const override { return FRow >= FTable.rows.size(); }
        int RecordCount() const override { return int(FTable.rows.size()); }
        TV2FieldType FieldType(const std::string& field) const override { return FTable.columns[Index(field)].type; }
        int AsInteger(const std::string& field) const override {
            const Value& value = Current(field);
            // Text is parsed on demand: "12" reads as 12, while text without a leading number
            // makes std::stoi throw.
            return std::holds_alternative<int>(value) ? std::get<int>(value) : std::stoi(std::get<std::string>(value));
        }
        std::string AsString(const std::string& field) const override {
            const Value& value = Current(field);
            return std::holds_alternative<int>(value) ? std::to_string(std::get<int>(value))
                                                      : std::get<std::string>(value);
        }

    private:
        size_t Index(const std::string& field) const {
            for (size_t i = 0; i < FTable.columns.size(); ++i)
                if (FTable.columns[i].name == field)
                    return i;
            throw EV2DatabaseError("Field '" + field + "' not found");
        }
        const Value& Current(const std::string& field) const {
            // Checked before the row is indexed, since Next moves on without looking at the end.
            if (Eof())
                throw EV2DatabaseError("No current record");
            return FTable.rows[FRow][Index(field)];
        }
        const Table& FTable;
        size_t FRow = 0;
    };

    class Database : public IV2Database {
    public:
        explicit Database(const FakeV2Database& fake) : FFake(fake) {}
        std::unique_ptr<IV2Table> OpenTable(const std::string& name) override {
            const auto it = FFake.tables.find(name);
            if (it == FFake.tables.end())
                throw EV2DatabaseError("Table " + name + " does not exist");
            return std::make_unique<Cursor>(it->second);
        }

    private:
        const FakeV2Database& FFake;
    };

    // Declared last, so it is built after the containers its lambda uses and destroyed before
    // them. The lambda holds this, so the object must stay where it was built.
    TScopedHook<TV2DatabaseOpener> FInstalled{SetV2DatabaseOpener, [this](const QString& path) {
                                                  opened.push_back(path);
                                                  return std::unique_ptr<IV2Database>(
                                                      std::make_unique<Database>(*this));
                                              }};
};

// A test with an (empty) "user.edb" file in its folder, read through the
// fake.
class V2DatabaseTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The opener answers for whatever path it gets, so a real file is what tells this path
        // from a missing one.
        oldFile = PathOf(QStringLiteral("user.edb"));
        QFile file(oldFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString oldFile;
    FakeV2Database old;
};
