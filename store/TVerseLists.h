#pragma once
// The user's verse lists: named, ordered collections of verses and verse
// ranges, each entry shown in one of the list's Bibles. One ".vsls.ovm" file
// holds any number of lists: a master row per list (table "<t>_master") and a
// row per entry (table <t>, "verselists").

#include "store/TSQLTable.h"

#include <cstdint>

// One entry of a list: packed first and last verse (last 0 for one verse)
// and the 0-based index of its Bible in the list's volume order.
struct TVLRec {
    int32_t fvi = 0;
    int32_t tvi = 0;
    int32_t vol = 0;
    bool operator==(const TVLRec&) const = default;
};
using TVLRecs = std::vector<TVLRec>;

class TVerseLists : public TSQLTable {
public:
    TVerseLists(const QString& path, TSharedConnection connection, const std::string& tableName, bool ownsConnection,
                const QString& description);

    int GetFileType() const override { return VerseListsFileType; }
    void CreateTable() override;

    // Appends every list's title with its id, in the order the file gives.
    void GetListTitles(TNamedIds& titles);
    // Raises "Could not locate vlid <n>" for a list the file does not have.
    // volOrder is the Bibles' names joined by "|".
    void LoadList(int vlid, int& columns, std::string& colWidths, QString& volOrder, TVLRecs& entries);
    // Stores the list under its id (-1: a new list, the next free id) and
    // answers the id. A failure is rolled back and raised: the list is then
    // not saved.
    int SaveList(int vlid, const QString& title, uint16_t columns, const std::string& colWidths,
                 const QString& volOrder, const TVLRecs& entries);
    void RenameList(int vlid, const QString& title);
    // Deletes the first list of that title; raises when there is none, and
    // when the deletion fails (rolled back).
    void DeleteList(const QString& title);
    // Deletes the list with that id and its entries; nothing when there is
    // none. A failure is rolled back and raised.
    void DeleteListById(int vlid);
};
