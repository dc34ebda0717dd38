// The write side of TModule: transactions, config setters, compression,
// topic deletion and content storage, id lists, and the safety copies of
// topics changed in a module the user did not make.

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/TextUtils.h"
#include "store/StoreSettings.h"
#include "store/TModule.h"

namespace {

// SetModuleId moves the ini section of this name along when the id changes.
QString ModuleSection(const QString& id) {
    return QStringLiteral("module:") + id;
}

std::string FlagText(bool flag) {
    return flag ? "1" : "0";
}

} // namespace

// ---- Transactions ----------------------------------------------------------------

void TModule::BeginTransaction() {
    sql_begin_transaction(Connection());
}

void TModule::CommitTransaction() {
    sql_commit_transaction(Connection());
}

void TModule::RollbackTransaction() {
    sql_rollback_transaction(Connection());
}

// For cleaning up when it is not known whether a transaction is open: the bare statement fails
// with ESqlError if there is none, and that error is swallowed. Other exceptions still reach the
// caller.
void TModule::RollbackQuietly() {
    try {
        sql_exec(Connection(), "rollback");
    } catch (const ESqlError&) {
        // Nothing was open.
    }
}

// ---- Config values ---------------------------------------------------------------

bool TModule::SetConfigText(const std::string& name, const QString& value) {
    // An unchanged value counts as success without touching the file.
    if (FConfig.Text(name) == value)
        return true;
    return WriteConfigValue(name, WideToUTF8(value));
}

bool TModule::SetTitle(const QString& title) {
    if (title == FTitle)
        return true;
    // A user module carries its title in its own file. For other modules the new title goes into
    // the program's ini under the module's id, and the module file stays as it is. Without an ini
    // only FTitle changes.
    if (FUserModule) {
        if (!WriteConfigValue("title", WideToUTF8(title)))
            return false;
    } else if (TTntMemIniFileEx* ini = GetConfigIni()) {
        Config::Write(*ini, StoreSettings::kModuleTitle.For(FId), title);
    }
    FTitle = title;
    return true;
}

// Stored like the title: in the file for a user module, in the ini for others. An empty
// abbreviation is stored as empty, while FAbbreviation then shows the title; FAbbreviation can
// therefore hold a text that was not stored as an abbreviation.
bool TModule::SetAbbreviation(const QString& abbreviation) {
    if (FUserModule) {
        if (!WriteConfigValue("abbrev", WideToUTF8(abbreviation)))
            return false;
    } else if (TTntMemIniFileEx* ini = GetConfigIni()) {
        Config::Write(*ini, StoreSettings::kModuleAbbreviation.For(FId), abbreviation);
    }
    FAbbreviation = abbreviation.isEmpty() ? FTitle : abbreviation;
    return true;
}

bool TModule::SetDescription(const QString& description) {
    if (description == FDescription)
        return true;
    if (!WriteConfigValue("description", WideToUTF8(description)))
        return false;
    FDescription = description;
    return true;
}

bool TModule::SetAbout(std::string_view about) {
    try {
        // Compared with what the file holds, since no member keeps the about text here.
        if (ModuleAboutIs(Connection(), about))
            return true;
    } catch (const ESqlError&) {
        // Written as any changed value is: the write says what fails.
    }
    return WriteConfigValue(ModuleFormat::AboutName, about);
}

bool TModule::SetContentType(const std::string& contentType) {
    if (!WriteConfigValue("content.type", contentType))
        return false;
    // An empty type is written as empty, but the member takes the default, so code that reads
    // FContentType does not have to handle an empty one.
    FContentType = contentType.empty() ? std::string(ModuleFormat::DefaultContentType) : contentType;
    return true;
}

bool TModule::SetVersionMajor(int version) {
    if (version == FVersionMajor)
        return true;
    if (!WriteConfigValue("version.major", std::to_string(version)))
        return false;
    // The member follows the file: after a failed write it still holds the old number, and a
    // second call with the same version tries again.
    FVersionMajor = version;
    return true;
}

bool TModule::SetVersionMinor(int version) {
    if (version == FVersionMinor)
        return true;
    if (!WriteConfigValue("version.minor", std::to_string(version)))
        return false;
    FVersionMinor = version;
    return true;
}

bool TModule::SetIsUserModule(bool userModule) {
    if (userModule == FUserModule)
        return true;
    // Safety copies serve modules the user did not make. Turning one into a user module drops
    // them, and the original texts cannot be restored afterwards.
    if (userModule)
        DeleteAllOriginalContent();
    if (!WriteConfigValue("user", FlagText(userModule)))
        return false;
    FUserModule = userModule;
    return true;
}

bool TModule::SetTitleEnglish(const QString& title) {
    return WriteConfigValue("title.english", WideToUTF8(title));
}

bool TModule::SetModuleId(const QString& id) {
    if (id == FId)
        return true;
    // The file first: settings moved to an id the file does not carry would
    // be lost at the next start.
    if (!SetConfigText("id", id))
        return false;
    // The ini section is named after the id, so it has to move with it; otherwise title and
    // abbreviation set by the user would stay under the old name. The copy comes before the erase,
    // and FId changes last because both steps still need the old name.
    if (TTntMemIniFileEx* ini = GetConfigIni(); ini && ini->SectionExists(ModuleSection(FId))) {
        GlobalUtils::CopyIniSection(*ini, ModuleSection(FId), nullptr, ModuleSection(id));
        ini->EraseSection(ModuleSection(FId));
    }
    FId = id;
    return true;
}

// Rewrites the stored data into the other form and then records that form in the config. The SQL
// functions compress, decompress and compressed are not part of SQLite itself, so the connection
// must have them registered.
bool TModule::SetCompressed(bool compressed) {
    if (compressed == FCompressed)
        return true;
    sqlite3* db = Connection();
    // The condition tests each row, so rows already in the wanted form are left alone. A repeated
    // run therefore does not compress anything twice.
    const char* change = compressed ? "set data=compress(data) where not compressed(data);"
                                    : "set data=decompress(data) where compressed(data);";
    {
        TSqlTransaction transaction(db);
        // The safety copies change form together with the content, because restoring copies their
        // bytes back into content as they are. One transaction covers both tables.
        for (const char* table : {"content", "content_orig"})
            if (sql_table_exists(db, table))
                sql_exec(db, std::string("update ") + table + " " + change);
        transaction.Commit();
    }
    // SQLite refuses to vacuum inside a transaction, so this stands after the block that holds
    // one. For the same reason the caller must not have called BeginTransaction before.
    sql_exec(db, "vacuum;");
    if (!WriteConfigValue("compressed", FlagText(compressed)))
        return false;
    FCompressed = compressed;
    return true;
}

bool TModule::SetCompressedSearchData(bool compressed) {
    sqlite3* db = Connection();
    if (compressed != FCompressedSearchData) {
        // A single update statement is atomic by itself, so no transaction is opened here. The
        // vacuum below again requires that none is open.
        if (sql_table_exists(db, "content_search"))
            sql_exec(db, compressed
                             ? "update content_search set data=compress(data) where not compressed(data);"
                             : "update content_search set data=decompress(data) where compressed(data);");
        sql_exec(db, "vacuum;");
    }
    // Written even when the flag is unchanged, unlike in SetCompressed, so the config states the
    // form explicitly after each successful call.
    if (!WriteConfigValue("compressed.search.data", FlagText(compressed)))
        return false;
    FCompressedSearchData = compressed;
    return true;
}

// ---- Topics and content ----------------------------------------------------------

bool TModule::DeleteTopic(int id) {
    sqlite3* db = Connection();
    try {
        sql_exec_params(db, "delete from content where topic_id=?", {id});
        // Which of these tables exist differs from file to file, so each is looked up first. The
        // topic's number is called topic_id in two of them and id in the other two.
        const std::pair<const char*, const char*> tables[] = {
            {"bible_refs", "delete from bible_refs where topic_id=?"},
            {"content_search", "delete from content_search where topic_id=?"},
            {"topics", "delete from topics where id=?"},
            {"topics_wordindex", "delete from topics_wordindex where id=?"},
        };
        for (const auto& [table, sql] : tables)
            if (sql_table_exists(db, table))
                sql_exec_params(db, sql, {id});
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Deleting topic %1 of \"%2\"").arg(id).arg(FTitle));
        return false;
    }
    return true;
}

void TModule::SetTopicContentType(int id, const std::string& contentType) {
    // A commentary keeps the content type in bible_refs, the other kinds keep it in topics. The
    // same choice returns in the safety copies below.
    const std::string sql = FKind == TModuleKind::Commentary
                                ? "update bible_refs set content_type=? where topic_id=?"
                                : "update topics set content_type=? where id=?";
    sql_exec_params(Connection(), sql, {contentType, id});
    // The loaded topic, if there is one, is brought in line so that it does not show the old type
    // until the next load.
    if (TTopic* topic = FindTopic(id))
        topic->ContentType = contentType;
}

void TModule::StoreTopicData(int id, std::string_view data) {
    // "replace" drops a row that conflicts with the new one and inserts afresh. The storage
    // expression follows FCompressed, which is why SetCompressed must convert old rows before it
    // changes that flag. The expression has to contain the one parameter that is bound as number
    // 2.
    TSqlStatement stmt =
        sql_prepare(Connection(), std::string("replace into content(topic_id, data) values(?,") +
                                      std::string(ModuleFormat::StorageExpression(FCompressed)) + ")");
    sql_bind_int(stmt.get(), 1, id);
    sql_bind_blob_kept(stmt.get(), 2, data);
    sql_step(stmt.get());
}

// Gives an empty result while no topics are loaded, which a caller cannot tell from a module
// without topics. A flat list comes back in its loaded order, a tree with each parent ahead of its
// children.
std::vector<int> TModule::GetTopicIdsInTreeOrder() const {
    std::vector<int> ids;
    if (!TopicsLoaded())
        return ids;
    if (!IsTopicTree()) {
        ids.reserve(size_t(FTopics.Count()));
        for (int i = 0; i < FTopics.Count(); ++i)
            ids.push_back(FTopics.Items(i).Id);
        return ids;
    }
    // Depth first without recursion: a stack of (parent, next child index).
    std::vector<std::pair<int, int>> stack{{0, 0}};
    while (!stack.empty()) {
        auto& [parent, next] = stack.back();
        if (next >= GetChildTopicCount(parent)) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before anything is pushed. emplace_back may move the stack's
        // elements, after which the references parent and next must not be used; the loop takes
        // them anew.
        const int child = GetChildTopicId(parent, next++);
        ids.push_back(child);
        if (HasChildTopics(child))
            stack.emplace_back(child, 0);
    }
    return ids;
}

std::vector<int> TModule::GetTopicIdsWithContent(std::string_view contentType) const {
    if (FKind != TModuleKind::Commentary && FKind != TModuleKind::Dictionary && FKind != TModuleKind::Book &&
        FKind != TModuleKind::Media)
        throw ERangeError();
    sqlite3* db = Connection();
    TSqlStatement stmt;
    // An empty type asks for every topic that has data, so the tables that hold the types need not
    // be joined.
    if (contentType.empty()) {
        stmt = sql_prepare(db, "select topic_id from content where data is not null");
    } else {
        // A topic whose own type is null or empty counts as having the module's type. If
        // FContentType is "rtf", a topic with type '' is found when "rtf" is asked for and not
        // when "html" is.
        const std::string sql =
            FKind == TModuleKind::Commentary
                ? "select c.topic_id from content c join bible_refs t on t.topic_id = c.topic_id where "
                  "c.data is not null and ifnull(nullif(t.content_type, ''), ?) = ?"
                : "select c.topic_id from content c join topics t on t.id = c.topic_id where "
                  "c.data is not null and ifnull(nullif(t.content_type, ''), ?) = ?";
        stmt = sql_prepare(db, sql);
        sql_bind_text(stmt.get(), 1, FContentType);
        sql_bind_text(stmt.get(), 2, contentType);
    }
    std::vector<int> ids;
    while (sql_step(stmt.get())) {
        // Room grows by at least 500 numbers at a time instead of being doubled, and what is left
        // over is given back at the end.
        if (ids.size() == ids.capacity())
            ids.reserve(ids.size() + 500);
        ids.push_back(sql_column_int(stmt.get(), 0));
    }
    ids.shrink_to_fit();
    return ids;
}

// ---- Safety copies ---------------------------------------------------------------

bool TModule::ContentOrigExists() {
    // FContentOrigState has three values: 2 means not looked up yet, 0 means the table exists, 1
    // means it does not. The file is asked once, so code that creates the table must set the state
    // itself.
    if (FContentOrigState == 2)
        FContentOrigState = sql_table_exists(Connection(), "content_orig") ? 0 : 1;
    return FContentOrigState == 0;
}

// Must run before the topic is changed, as it copies whatever content holds at that moment. A
// false result means that no copy could be made.
bool TModule::BackupOriginalContent(int id) {
    sqlite3* db = Connection();
    try {
        if (!ContentOrigExists()) {
            sql_exec(db,
                     "create table content_orig(topic_id integer primary key, data blob, content_type text)");
            // The remembered state would otherwise still say that the table is missing, and the
            // next call would try to create it again.
            FContentOrigState = 0;
        }
        // A link topic shows the content of another topic, so the copy is made and looked up under
        // that topic's number.
        const int target = ResolveLinkTopic(id);
        // Only the first copy counts. After a second edit the row is already there, so the
        // original is not overwritten with the text of the first edit.
        if (sql_query_int(db,
                          "select count(topic_id) from content_orig where topic_id=" + std::to_string(target),
                          0) == 0) {
            const std::string sql = FKind == TModuleKind::Commentary
                                        ? "insert into content_orig(topic_id, data, content_type) select "
                                          "topic_id, data, (select content_type from bible_refs where "
                                          "topic_id=?) from content where topic_id=?"
                                        : "insert into content_orig(topic_id, data, content_type) select "
                                          "topic_id, data, (select content_type from topics where id=?) from "
                                          "content where topic_id=?";
            sql_exec_params(db, sql, {target, target});
        }
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Safety copy of topic %1 of \"%2\"").arg(id).arg(FTitle));
        return false;
    }
    return true;
}

bool TModule::HasOriginalContent(int id) {
    // No topic has the number 0, which GetTopicIdsInTreeOrder uses for the top level.
    if (id == 0)
        return false;
    try {
        const int target = ResolveLinkTopic(id);
        return ContentOrigExists() &&
               sql_query_int(Connection(),
                             "select count(topic_id) from content_orig where topic_id=" +
                                 std::to_string(target),
                             0) > 0;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Safety copy of topic %1 of \"%2\"").arg(id).arg(FTitle));
        return false;
    }
}

// Sets the type of the loaded topic from the file, with the same choice of table as
// SetTopicContentType. Does nothing when the topic is not loaded.
void TModule::ReadTopicTypeFromFile(int id) {
    TTopic* topic = FindTopic(id);
    if (!topic)
        return;
    const std::string sql = FKind == TModuleKind::Commentary
                                ? "select content_type from bible_refs where topic_id=" + std::to_string(id)
                                : "select content_type from topics where id=" + std::to_string(id);
    topic->ContentType = sql_query_string(Connection(), sql, {});
}

void TModule::RestoreOriginalContent(int id) {
    const int target = ResolveLinkTopic(id);
    if (!HasOriginalContent(target))
        return;
    sqlite3* db = Connection();
    try {
        TSqlTransaction transaction(db);
        sql_exec_params(db,
                        "update content set data=(select data from content_orig where topic_id=? limit 1) "
                        "where topic_id=?",
                        {target, target});
        sql_exec_params(db,
                        FKind == TModuleKind::Commentary
                            ? "update bible_refs set content_type=(select content_type from content_orig "
                              "where topic_id=? limit 1) where topic_id=?"
                            : "update topics set content_type=(select content_type from content_orig where "
                              "topic_id=? limit 1) where id=?",
                        {target, target});
        // The copy goes in the same transaction that brings the text back, so it is not lost while
        // the change is still in place. The next edit can then make a new copy.
        sql_exec_params(db, "delete from content_orig where topic_id=?", {target});
        // Read on the same connection, so it already sees the type restored above although nothing
        // is committed yet.
        ReadTopicTypeFromFile(target);
        transaction.Commit();
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Restoring topic %1 of \"%2\"").arg(id).arg(FTitle));
        // The loaded topic follows the file again.
        try {
            ReadTopicTypeFromFile(target);
        } catch (const Exception&) {
        }
    }
}

bool TModule::RestoreAllOriginalContent() {
    if (!ContentOrigExists())
        return true;
    sqlite3* db = Connection();
    try {
        // Numbers and types are collected first, because content_orig is empty by the time the
        // loaded topics are updated.
        std::vector<std::pair<int, std::string>> restored;
        {
            TSqlStatement stmt = sql_prepare(db, "select topic_id, content_type from content_orig");
            while (sql_step(stmt.get()))
                restored.emplace_back(sql_column_int(stmt.get(), 0), sql_column_text(stmt.get(), 1));
        }
        TSqlTransaction transaction(db);
        // The "where" keeps topics without a copy out of it; without it their data would be set to
        // null by the empty subquery.
        sql_exec(db,
                 "update content set data=(select data from content_orig where topic_id=content.topic_id) "
                 "where topic_id in (select topic_id from content_orig)");
        sql_exec(db,
                 FKind == TModuleKind::Commentary
                     ? "update bible_refs set content_type=(select content_type from content_orig where "
                       "topic_id=bible_refs.topic_id) where topic_id in (select topic_id from content_orig)"
                     : "update topics set content_type=(select content_type from content_orig where "
                       "topic_id=topics.id) where id in (select topic_id from content_orig)");
        sql_exec(db, "delete from content_orig");
        transaction.Commit();
        // Done after the commit, so the loaded topics change only when the file has.
        for (const auto& [id, contentType] : restored)
            if (TTopic* topic = FindTopic(id))
                topic->ContentType = contentType;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Restoring the topics of \"") + FTitle + u'"');
    }
    return true;
}

// Empties the table but keeps it, so FContentOrigState stays right.
void TModule::DeleteAllOriginalContent() {
    if (ContentOrigExists())
        sql_exec(Connection(), "delete from content_orig");
}
