// What every side table shares: names and descriptions, the row and
// read-only questions, and the connection shared by the sets of one file.

#include "store/TBXrefs.h"
#include "store/TLayouts.h"

#include "StoreTestSupport.h"

#include <QFile>

namespace {

struct DescriptionCase {
    const char* name;
    // Each entry is split at its first "|", so a value may contain that character but a name may
    // not.
    std::vector<std::string> configRows; // "name|value"
    QString expected;
};

// GoogleTest finds this by its name and prints the case name on failure instead of the struct's
// raw bytes.
void PrintTo(const DescriptionCase& c, std::ostream* os) {
    *os << c.name;
}

class Description : public StoreTest, public ::testing::WithParamInterface<DescriptionCase> {};

// A message key that resolves wins over stored text, stored text over the file name. The rows are
// written through one set, which is destroyed before a second one opens the file, so the
// description must come from the file.
TEST_P(Description, ResolvedFromMessageKeyThenStoredTextThenFileName) {
    const QString path = PathOf(QStringLiteral("My Sets.xrefs.ovm"));
    {
        TBXrefs created(path, nullptr, "xrefs", true, QString(), true);
        for (const std::string& row : GetParam().configRows)
            sql_exec_params(created.Connection(), "insert into config(name,value) values(?,?)",
                            {row.substr(0, row.find('|')), row.substr(row.find('|') + 1)});
    }
    TBXrefs set(path, ShareConnection(sql_open(path)), "xrefs", true, QString(), true);
    EXPECT_EQ(set.Description(), GetParam().expected);
    // The name joins the file name and the table name with a hyphen, which keeps several sets in
    // one file apart.
    EXPECT_EQ(set.Name(), QStringLiteral("My Sets.xrefs.ovm-xrefs"));
}

// The first two cases store both a text and a key, so they show which one wins. The last strips
// only ".ovm" from "My Sets.xrefs.ovm". Case names become part of the test names and so must be
// unique, without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    SideTables, Description,
    ::testing::Values(
        DescriptionCase{"MessageKey",
                        {"tables.xrefs.description|Stored", "tables.xrefs.description.localized|rc_xref_user_description"},
                        QStringLiteral("My cross-references")},
        DescriptionCase{"UnknownKeyFallsBackToStoredText",
                        {"tables.xrefs.description|Stored", "tables.xrefs.description.localized|rc_no_such_key"},
                        QStringLiteral("Stored")},
        DescriptionCase{"StoredText", {"tables.xrefs.description|Gespeichert \xC3\xBC"},
                        QString::fromUtf8("Gespeichert \xC3\xBC")},
        DescriptionCase{"FileNameWithoutLastExtension", {}, QStringLiteral("My Sets.xrefs")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, OpeningAgainWithADescriptionAddsARowAndKeepsOneTypeRow) {
    const QString path = PathOf(QStringLiteral("my.lyts.ovm"));
    TLayouts first(path, nullptr, "layouts", true, QStringLiteral("One"));
    TLayouts second(path, nullptr, "layouts", true, QStringLiteral("Two"));
    // Opening with a description adds a row even if one exists, but the type row is written once.
    // With two description rows present, the later one is the answer.
    EXPECT_EQ(Rows(second.Connection(), "select name, value from config"),
              (std::vector<std::string>{"tables.layouts.description|One", "type|13",
                                        "tables.layouts.description|Two"}));
    EXPECT_EQ(second.Description(), QStringLiteral("Two"));
}

TEST_F(StoreTest, SetDescriptionChangesOnlyAnExistingRow) {
    TLayouts described(PathOf(QStringLiteral("a.lyts.ovm")), nullptr, "layouts", true, QStringLiteral("Old"));
    described.SetDescription(QStringLiteral("New"));
    EXPECT_EQ(Rows(described.Connection(), "select value from config where name='tables.layouts.description'"),
              std::vector<std::string>{"New"});

    // Opened with an empty description, the set writes no description row, so SetDescription has
    // nothing to update. The new text then holds for this object but does not reach the file.
    TLayouts plain(PathOf(QStringLiteral("b.lyts.ovm")), nullptr, "layouts", true, QString());
    plain.SetDescription(QStringLiteral("New"));
    EXPECT_EQ(plain.Description(), QStringLiteral("New"));
    EXPECT_TRUE(Rows(plain.Connection(), "select value from config where name like 'tables.%'").empty());
}

TEST_F(StoreTest, HasRowsIsAskedOnceAndKept) {
    const QString path = PathOf(QStringLiteral("my.xrefs.ovm"));
    TBXrefs set(path, nullptr, "xrefs", true, QString(), true);
    EXPECT_FALSE(set.HasRows());
    set.AddXref(MakeBCV(1, 1, 1), MakeBCV(2, 1, 1));
    // The first call fixed the answer at false, and adding a row does not refresh it. A new set on
    // the same file has to be made to see the row.
    EXPECT_FALSE(set.HasRows());
    EXPECT_TRUE(TBXrefs(path, nullptr, "xrefs", true, QString(), true).HasRows());

    // A file without the table answers false rather than raising.
    const QString other = PathOf(QStringLiteral("other.db"));
    TSharedConnection db = ShareConnection(sql_open(other));
    // Only config exists here, so a query on layouts would fail in SQLite; HasRows must turn that
    // into false.
    sql_exec(db.get(), "CREATE TABLE config(name text, value text)");
    EXPECT_FALSE(TLayouts(other, db, "layouts", false, QString()).HasRows());
}

TEST_F(StoreTest, IsReadOnlyForMissingAndWriteProtectedFiles) {
    const QString path = PathOf(QStringLiteral("my.lyts.ovm"));
    TLayouts writable(path, nullptr, "layouts", true, QString());
    EXPECT_FALSE(writable.IsReadOnly());

    // The write permission goes after the first set has given its answer, so the old set still
    // says writable while a new one looks at the file again.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_FALSE(writable.IsReadOnly()) << "the answer is kept";
    EXPECT_TRUE(TLayouts(path, nullptr, "layouts", true, QString()).IsReadOnly());

    // The connection is to a memory database, so the set can exist without its file. The missing
    // file at the path decides the answer, not the connection.
    TSharedConnection memory = ShareConnection(sql_open(QStringLiteral(":memory:")));
    EXPECT_TRUE(TLayouts(PathOf(QStringLiteral("gone.lyts.ovm")), memory, "layouts", false, QString()).IsReadOnly());
}

TEST_F(StoreTest, SharedConnectionClosesWithItsLastOwningSet) {
    const QString path = PathOf(QStringLiteral("my.xrefs.ovm"));
    // These temporaries create the two tables and are destroyed at once, before the shared
    // connection is opened.
    TBXrefs(path, nullptr, "xrefs", true, QString(), true);
    TBXrefs(path, nullptr, "xrefs_1", true, QString(), true);

    TSharedConnection shared = ShareConnection(sql_open(path));
    // A weak pointer observes the connection without keeping it open; once the test drops its own
    // reference, only the two sets hold it.
    const std::weak_ptr<sqlite3> watch = shared;
    auto first = std::make_unique<TBXrefs>(path, shared, "xrefs", true, QString(), true);
    auto second = std::make_unique<TBXrefs>(path, shared, "xrefs_1", true, QString(), true);
    shared.reset();
    EXPECT_EQ(first->Connection(), second->Connection());

    // A reopened set holds a connection of its own; the others keep theirs.
    second->Reopen();
    EXPECT_NE(first->Connection(), second->Connection());
    // Reopening second gave up its share, but first still holds the old connection.
    EXPECT_FALSE(watch.expired());
    // Both sets now write to one file through separate connections, so neither may leave a
    // transaction open that would lock the other out.
    second->AddXref(MakeBCV(1, 1, 1), MakeBCV(1, 1, 2));
    first->AddXref(MakeBCV(1, 1, 1), MakeBCV(1, 1, 3));
    first.reset();
    EXPECT_TRUE(watch.expired());

    // A set that does not own its connection leaves it to the creator.
    TSharedConnection owner = ShareConnection(sql_open(path));
    std::make_unique<TBXrefs>(path, owner, "xrefs", false, QString(), false).reset();
    // The query works only if the connection outlived the set. The count is 1 because first wrote
    // to xrefs and second to xrefs_1; the fallback of -1 cannot be mistaken for a count.
    EXPECT_EQ(sql_query_int(owner.get(), "select count(*) from xrefs", -1), 1);
}

} // namespace
