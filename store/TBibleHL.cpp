/*
 * Stores formatted ranges of Bible verses in SQLite, with the Bible's name kept once in a master
 * table and referred to by its number. Reading and saving both begin by looking up that number; an
 * unknown Bible reads as having no ranges, and its master row is made when the first range is
 * saved. A verse is saved by replacing its whole set of rows in one transaction. Lists of recent
 * values live beside this in the config table, as comma texts under names that start with the
 * table name.
 */
#include "store/TBibleHL.h"

#include "foundation/system/DebugLog.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"

namespace {

// The master ids are assigned by SQLite from 1 up, which leaves 0 free to mean "no such Bible".
// The index on volumeid and vi matches the condition used to read and replace one verse. The view
// splits vi with the masks 0x7F000000, 0xFF0000 and 0xFF00, and its trigger packs the three
// numbers again with a low byte of 0.
constexpr std::string_view HighlightsCreateSql =
    "create table if not exists %s(id integer primary key AUTOINCREMENT, volumeid int, typ int, vi int, pos1 int, pos2 int,"
    " value text);"
    "create table if not exists %s_master(volumeid integer primary key AUTOINCREMENT, descr text);"
    "create index if not exists %s_volumeid_vi_idx on %s(volumeid,vi);"
    "CREATE VIEW IF NOT EXISTS %s_bcv as \r"
    "  select id,volumeid,typ,\r"
    "   (vi & 2130706432)>>24 bi, \r"
    "   (vi & 16711680)>>16 ci, \r"
    "   (vi & 65280)>>8 vi, \r"
    "   pos1,pos2,value from %s; \r"
    "CREATE TRIGGER IF NOT EXISTS %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(id,volumeid,typ,vi,pos1,pos2,value) values \r"
    "    (new.id,new.volumeid,new.typ,(new.bi<<24)+(new.ci<<16)+(new.vi<<8), \r"
    "    new.pos1,new.pos2,new.value); \r"
    "end; ";

} // namespace

TBibleHL::TBibleHL(const QString& path, TSharedConnection connection, const std::string& tableName,
                   bool ownsConnection, const QString& description)
    : TSQLTable(path, tableName) {
    Open(std::move(connection), ownsConnection, description);
}

void TBibleHL::CreateTable() {
    sqlite3* db = Connection();
    // Tables, view and config table appear together or, after a failure, not at all.
    TSqlTransaction transaction(db);
    sql_exec(db, WithTable(HighlightsCreateSql, "highlight"));
    CreateConfigTable(db);
    transaction.Commit();
}

int TBibleHL::LookupVolume(const QString& bibleName) {
    // The name is a file name and may hold any character: bound, never
    // written into the statement.
    TSqlStatement stmt = sql_prepare(Connection(), WithTable("select volumeid from %s_master where descr=?"));
    sql_bind_text(stmt.get(), 1, WideToUTF8(bibleName));
    return sql_step(stmt.get()) ? sql_column_int(stmt.get(), 0) : 0;
}

void TBibleHL::GetVerseMarks(const QString& bibleName, TBCV verse, TTagDataList& marks) {
    const int volumeId = LookupVolume(bibleName);
    // An unknown Bible is no error: the caller's list is left as it was.
    if (volumeId == 0)
        return;
    TSqlStatement stmt =
        sql_prepare(Connection(), WithTable("select pos1,pos2,typ,value from %s where volumeid=? and vi=?"));
    sql_bind_int(stmt.get(), 1, volumeId);
    sql_bind_int(stmt.get(), 2, int(verse));
    // The select order is pos1, pos2, typ, value, while a mark is constructed from the value, the
    // two positions and the kind.
    while (sql_step(stmt.get()))
        marks.emplace_back(sql_column_text(stmt.get(), 3), sql_column_int(stmt.get(), 0), sql_column_int(stmt.get(), 1),
                           uint8_t(sql_column_int(stmt.get(), 2)));
}

int TBibleHL::LoadMarkedVerses(const QString& bibleName, std::vector<bool>& markedVerses) {
    const int volumeId = LookupVolume(bibleName);
    if (volumeId == 0)
        return 0;
    TSqlStatement stmt = sql_prepare(Connection(), WithTable("select vi from %s where volumeid=?"));
    sql_bind_int(stmt.get(), 1, volumeId);
    int rows = 0;
    // Counts ranges, not verses: a verse with three ranges adds 3 and sets one bit.
    while (sql_step(stmt.get())) {
        ++rows;
        const int index = BCVToVerseIndex(TBCV(sql_column_int(stmt.get(), 0)));
        // Verse indexes start at 1, so bit 0 is not touched, and the vector needs BibleVerseCount
        // + 1 elements to cover the last verse.
        if (index >= 1 && size_t(index) < markedVerses.size())
            markedVerses[size_t(index)] = true;
    }
    return rows;
}

void TBibleHL::SaveVerseMarks(const QString& bibleName, TBCV verse, const TTagDataList& marks) {
    int volumeId = LookupVolume(bibleName);
    // Nothing stored and nothing to store: no master row is made for a Bible without formatting.
    if (volumeId == 0 && marks.empty())
        return;
    sqlite3* db = Connection();
    // Spans the delete and the inserts, so a failure between them does not lose the ranges stored
    // before.
    TSqlTransaction transaction(db);
    if (volumeId != 0) {
        // With an empty list this delete is the whole change; the master row stays.
        sql_exec_params(db, WithTable("delete from %s where volumeid=? and vi=?"), {volumeId, int(verse)});
    } else {
        sql_exec_params(db, WithTable("insert into %s_master(descr) values(?)"), {bibleName});
        // Has to be read before another insert on this connection changes the answer.
        volumeId = int(LastInsertId());
    }
    TSqlStatement stmt =
        sql_prepare(db, WithTable("insert into %s(volumeid,typ,vi,pos1,pos2,value) values(?,?,?,?,?,?)"));
    for (const TTagData& mark : marks) {
        // An empty value binds nothing; the reset leaves the previous
        // range's value NULL.
        sql_reset(stmt.get());
        sql_bind_int(stmt.get(), 1, volumeId);
        sql_bind_int(stmt.get(), 2, mark.Kind);
        sql_bind_int(stmt.get(), 3, int(verse));
        sql_bind_int(stmt.get(), 4, mark.StartPos);
        sql_bind_int(stmt.get(), 5, mark.EndPos);
        sql_bind_text(stmt.get(), 6, mark.Value);
        sql_step(stmt.get());
    }
    transaction.Commit();
}

// Adding "Blue" to the list "red,blue" gives "Blue,red": the older spelling goes and the new one
// takes the front.
void TBibleHL::AddToRecentList(const std::string& key, const std::string& value) {
    try {
        const std::string rowName = TableName() + "." + key;
        TTntStringList items;
        items.SetCommaText(UTF8ToWide(GetRecentList(key)));
        const QString wideValue = UTF8ToWide(value);
        // Runs backwards, so a deletion does not shift the items still to be compared.
        for (int i = items.Count() - 1; i >= 0; --i)
            if (items[i].compare(wideValue, Qt::CaseInsensitive) == 0)
                items.Delete(i);
        items.Insert(0, wideValue);
        sqlite3* db = Connection();
        TSqlTransaction transaction(db);
        // Delete and insert serve a first save and a later one alike; the transaction keeps the
        // old list if the insert fails.
        sql_exec_params(db, "delete from config where name=?", {rowName});
        sql_exec_params(db, "insert into config(name,value) values(?,?)", {rowName, items.CommaText()});
        transaction.Commit();
    } catch (const ESqlError&) {
        // A colour that is not remembered is no reason to stop formatting.
        DebugLogCaught(QStringLiteral("Recent list ") + UTF8ToWide(key) + QStringLiteral(" not saved"));
    }
}

// Answers the raw comma text, which AddToRecentList splits again; an empty string when the row is
// missing.
std::string TBibleHL::GetRecentList(const std::string& key) {
    TSqlStatement stmt = sql_prepare(Connection(), "select value from config where name=?");
    sql_bind_text(stmt.get(), 1, TableName() + "." + key);
    return sql_step(stmt.get()) ? sql_column_text(stmt.get(), 0) : std::string();
}

void TBibleHL::ClearRecentList(const std::string& key) {
    sql_exec_params(Connection(), "delete from config where name=?", {TableName() + "." + key});
}
