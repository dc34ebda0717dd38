/*
 * Keeps verse lists in two tables of an SQLite file: a header row with title and layout, and one
 * row per entry, tied to it by vlid. No foreign key joins the two, so the methods that write both
 * do so inside one transaction, and a failure leaves no half behind. Callers get ids from
 * GetListTitles or SaveList and pass them back to load, rename or delete a list.
 */
#include "store/TVerseLists.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/text/TextUtils.h"

namespace {

// A packed verse holds the book in bits 24 to 30, the chapter in 16 to 23 and the verse in 8 to
// 15: book 1, chapter 1, verse 2 is 16777216 + 65536 + 512 = 16843264. The view takes the numbers
// apart and its trigger packs them again, since SQLite cannot insert into a view by itself. The
// low byte does not show in the view and is 0 in rows inserted through it.
constexpr std::string_view VerseListsCreateSql =
    "create table if not exists %s(id integer primary key AUTOINCREMENT, vlid int, fvi int, tvi int, vol int);"
    "create table if not exists %s_master(vlid integer primary key AUTOINCREMENT, title text, columns int, colwidths text,"
    " volorder text);"
    "create index if not exists %s_vlid_idx on %s(vlid);"
    "CREATE VIEW IF NOT EXISTS %s_bcv as \r"
    "  select id,vlid,\r"
    "   (fvi & 2130706432)>>24 fbi, \r"
    "   (fvi & 16711680)>>16 fci, \r"
    "   (fvi & 65280)>>8 fvi, \r"
    "   (tvi & 2130706432)>>24 tbi, \r"
    "   (tvi & 16711680)>>16 tci, \r"
    "   (tvi & 65280)>>8 tvi, \r"
    "   vol from %s; \r"
    "CREATE TRIGGER IF NOT EXISTS %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(id,vlid,fvi,tvi,vol) values \r"
    "    (new.id,new.vlid,(new.fbi<<24)+(new.fci<<16)+(new.fvi<<8), \r"
    "    (new.tbi<<24)+(new.tci<<16)+(new.tvi<<8), \r"
    "    new.vol); \r"
    "end; ";

} // namespace

TVerseLists::TVerseLists(const QString& path, TSharedConnection connection, const std::string& tableName,
                         bool ownsConnection, const QString& description)
    : TSQLTable(path, tableName) {
    Open(std::move(connection), ownsConnection, description);
}

void TVerseLists::CreateTable() {
    sqlite3* db = Connection();
    TSqlTransaction transaction(db);
    sql_exec(db, WithTable(VerseListsCreateSql, "verselists"));
    CreateConfigTable(db);
    transaction.Commit();
}

void TVerseLists::GetListTitles(TNamedIds& titles) {
    TSqlStatement stmt = sql_prepare(Connection(), WithTable("select title, vlid from %s_master"));
    while (sql_step(stmt.get()))
        titles.push_back({UTF8ToWide(sql_column_text(stmt.get(), 0)), sql_column_int(stmt.get(), 1)});
}

void TVerseLists::LoadList(int vlid, int& columns, std::string& colWidths, QString& volOrder, TVLRecs& entries) {
    sqlite3* db = Connection();
    TSqlStatement master = sql_prepare(db, WithTable("select columns,colwidths,volorder from %s_master where vlid=?"));
    sql_bind_int(master.get(), 1, vlid);
    if (!sql_step(master.get()))
        throw Exception("Could not locate vlid " + std::to_string(vlid));
    columns = sql_column_int(master.get(), 0);
    colWidths = sql_column_text(master.get(), 1);
    volOrder = UTF8ToWide(sql_column_text(master.get(), 2));

    // Cleared only after the header was found, so a missing list raises with the caller's entries
    // untouched.
    entries.clear();
    TSqlStatement stmt = sql_prepare(db, WithTable("select fvi,tvi,vol from %s where vlid=?"));
    sql_bind_int(stmt.get(), 1, vlid);
    while (sql_step(stmt.get()))
        entries.push_back({sql_column_int(stmt.get(), 0), sql_column_int(stmt.get(), 1), sql_column_int(stmt.get(), 2)});
}

int TVerseLists::SaveList(int vlid, const QString& title, uint16_t columns, const std::string& colWidths,
                          const QString& volOrder, const TVLRecs& entries) {
    sqlite3* db = Connection();
    TSqlTransaction transaction(db);
    if (vlid == -1) {
        // New ids are one above the highest in use, not taken from AUTOINCREMENT: lists 1, 2 and 5
        // give 6, and once 5 is deleted the next is 3.
        vlid = sql_query_int(db, WithTable("select max(vlid) from %s_master"), 0) + 1;
    } else {
        // Replacing is deleting and inserting again, so an id the file does not have is simply
        // added.
        sql_exec_params(db, WithTable("delete from %s_master where vlid=?"), {vlid});
        sql_exec_params(db, WithTable("delete from %s where vlid=?"), {vlid});
    }
    sql_exec_params(db, WithTable("insert into %s_master(vlid,title,columns,colwidths,volorder) values(?,?,?,?,?)"),
                    {vlid, title, int(columns), colWidths, volOrder});
    TSqlStatement stmt = sql_prepare(db, WithTable("insert into %s(vlid,fvi,tvi,vol) values(?,?,?,?)"));
    for (const TVLRec& entry : entries) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sql_reset(stmt.get());
        sql_bind_int(stmt.get(), 1, vlid);
        sql_bind_int(stmt.get(), 2, entry.fvi);
        sql_bind_int(stmt.get(), 3, entry.tvi);
        sql_bind_int(stmt.get(), 4, entry.vol);
        sql_step(stmt.get());
    }
    transaction.Commit();
    return vlid;
}

void TVerseLists::RenameList(int vlid, const QString& title) {
    sql_exec_params(Connection(), WithTable("update %s_master set title=? where vlid=?"), {title, vlid});
}

void TVerseLists::DeleteList(const QString& title) {
    TSqlStatement stmt = sql_prepare(Connection(), WithTable("select vlid from %s_master where title=?"));
    sql_bind_text(stmt.get(), 1, WideToUTF8(title));
    const int vlid = sql_step(stmt.get()) ? sql_column_int(stmt.get(), 0) : -1;
    // The select may have stopped at its first row and would still be reading the master table
    // while DeleteListById changes it, so it is let go first.
    stmt.reset();
    if (vlid == -1)
        throw Exception("Assertion failed: no verse list titled \"" + WideToUTF8(title) + "\"");
    DeleteListById(vlid);
}

void TVerseLists::DeleteListById(int vlid) {
    sqlite3* db = Connection();
    TSqlTransaction transaction(db);
    sql_exec_params(db, WithTable("delete from %s_master where vlid=?"), {vlid});
    sql_exec_params(db, WithTable("delete from %s where vlid=?"), {vlid});
    transaction.Commit();
}
