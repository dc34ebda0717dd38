// Verse lists: saving, reloading, renaming and deleting, and saves that fail.

#include "store/TVerseLists.h"

#include "foundation/versification/ovConst.h"

#include "StoreTestSupport.h"

#include <memory>

namespace {

class VerseLists : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        lists = std::make_unique<TVerseLists>(PathOf(QStringLiteral("my.vsls.ovm")), nullptr, "verselists", true,
                                              QStringLiteral("Verse lists"));
    }

    // Gathers the out parameters of LoadList, so that a test can check one load as a single value.
    struct Loaded {
        int columns = 0;
        std::string colWidths;
        QString volOrder;
        TVLRecs entries;
    };
    Loaded Load(int vlid) {
        Loaded list;
        lists->LoadList(vlid, list.columns, list.colWidths, list.volOrder, list.entries);
        return list;
    }

    TNamedIds Titles() {
        TNamedIds titles;
        lists->GetListTitles(titles);
        return titles;
    }

    std::unique_ptr<TVerseLists> lists;
};

// The entries run through books 43, 1 and 19, so a reload equal to this list has kept the saved
// order and not sorted by verse. The second is a range, Genesis 1:1 to 1:5; the others have no end
// verse.
const TVLRecs Entries{{int(MakeBCV(43, 3, 16)), 0, 0},
                      {int(MakeBCV(1, 1, 1)), int(MakeBCV(1, 1, 5)), 1},
                      {int(MakeBCV(19, 23, 1)), 0, 1}};

TEST_F(VerseLists, SavedListReloadsAsSavedAndIsReplacedUnderItsId) {
    const QString volOrder = QString::fromUtf8("KJV|Luther \xC3\xBC");
    // An id of -1 asks for a new list. Ids count up from 1, so the next such save gives 2.
    const int vlid = lists->SaveList(-1, QStringLiteral("Grace"), 2, "120,240", volOrder, Entries);
    EXPECT_EQ(vlid, 1);
    const Loaded saved = Load(vlid);
    EXPECT_EQ(saved.columns, 2);
    EXPECT_EQ(saved.colWidths, "120,240");
    EXPECT_EQ(saved.volOrder, volOrder);
    EXPECT_EQ(saved.entries, Entries);

    EXPECT_EQ(lists->SaveList(-1, QStringLiteral("Empty"), 1, "", QStringLiteral("KJV"), {}), 2);
    EXPECT_TRUE(Load(2).entries.empty());

    EXPECT_EQ(lists->SaveList(1, QStringLiteral("Grace again"), 1, "", QStringLiteral("KJV"), {Entries[0]}), 1);
    EXPECT_EQ(Load(1).entries, TVLRecs{Entries[0]});
    EXPECT_EQ(Titles(), (TNamedIds{{QStringLiteral("Grace again"), 1}, {QStringLiteral("Empty"), 2}}));
    // Only the one entry of list 1 is left, as the empty list 2 has no rows here. Had the three
    // rows of the first save stayed, the count would be four.
    EXPECT_EQ(sql_query_int(lists->Connection(), "select count(*) from verselists", -1), 1);
}

TEST_F(VerseLists, MissingListCannotBeLoaded) {
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the text and throws again, because EXPECT_THROW by itself
                // looks only at the type.
                Load(7);
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Could not locate vlid 7");
                throw;
            }
        },
        Exception);
}

TEST_F(VerseLists, RenameAndDeleteByTitle) {
    lists->SaveList(-1, QStringLiteral("Twice"), 1, "", QStringLiteral("KJV"), Entries);
    lists->SaveList(-1, QStringLiteral("Twice"), 1, "", QStringLiteral("KJV"), {Entries[1]});
    lists->SaveList(-1, QStringLiteral("Other"), 1, "", QStringLiteral("KJV"), {Entries[2]});
    // The literal is split after \x9C because the b that follows is a hex digit and would be read
    // as part of the escape.
    lists->RenameList(3, QString::fromUtf8("\xC3\x9C" "brige"));

    // Two lists share this title; only the first saved, id 1, goes, and its entries go with it.
    lists->DeleteList(QStringLiteral("Twice"));
    EXPECT_EQ(Titles(), (TNamedIds{{QStringLiteral("Twice"), 2}, {QString::fromUtf8("\xC3\x9C" "brige"), 3}}));
    EXPECT_EQ(Rows(lists->Connection(), "select distinct vlid from verselists order by vlid"),
              (std::vector<std::string>{"2", "3"}));

    EXPECT_THROW(lists->DeleteList(QStringLiteral("Nothing")), Exception);
    EXPECT_EQ(Titles().size(), 2u);
}

TEST_F(VerseLists, DeleteByIdLeavesListsOfTheSameTitle) {
    lists->SaveList(-1, QStringLiteral("Twice"), 1, "", QStringLiteral("KJV"), Entries);
    lists->SaveList(-1, QStringLiteral("Twice"), 1, "", QStringLiteral("KJV"), {Entries[1]});

    lists->DeleteListById(2);
    EXPECT_EQ(Titles(), (TNamedIds{{QStringLiteral("Twice"), 1}}));
    EXPECT_EQ(Load(1).entries, Entries);
    // Unlike DeleteList with an unknown title, an id that matches nothing is no error.
    lists->DeleteListById(7);
    EXPECT_EQ(Titles().size(), 1u);
}

TEST_F(VerseLists, FailedSaveIsReportedAndLeavesTheStoredListWhole) {
    lists->SaveList(-1, QStringLiteral("Kept"), 1, "", QStringLiteral("KJV"), Entries);
    // Another program broke the file: the entries cannot be written.
    TSqlConnection other = sql_open(lists->Path());
    // The table of titles stays writable, so a save that stored its title before failing on the
    // entries would show in Titles() unless it was undone.
    sql_exec(other.get(), "alter table verselists rename to broken");

    EXPECT_THROW(lists->SaveList(1, QStringLiteral("Changed"), 1, "", QStringLiteral("KJV"), Entries), Exception);
    EXPECT_THROW(lists->SaveList(-1, QStringLiteral("New"), 1, "", QStringLiteral("KJV"), Entries), Exception);
    EXPECT_EQ(Titles(), (TNamedIds{{QStringLiteral("Kept"), 1}}));
    // The connection is usable afterwards: no transaction was left open.
    lists->RenameList(1, QStringLiteral("Renamed"));
    // Read through the second connection, the new title is seen only once it is committed.
    EXPECT_EQ(Rows(other.get(), "select title from verselists_master"), std::vector<std::string>{"Renamed"});
}

} // namespace
