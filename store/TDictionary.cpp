/*
 * Creates topic modules as SQLite files and edits them: topics are added, ordered, rewritten,
 * re-parented and deleted, and one dictionary type lives in memory. A topic's place is its pid (0
 * at the top level) and its rel_order; its text is in content, its plain text in content_search
 * and its subject words in topics_wordindex. AddTopic writes the row and leaves the placing to
 * MoveTopic, which repeats the same shift on the loaded topics through MoveLoadedTopic. Where
 * loaded topics are changed here, the file is written first. The adding, moving and updating
 * methods log a caught error and report it as 0 or false.
 */
#include "store/TDictionary.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/TextUtils.h"
#include "store/TModuleManager.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Column 0 of the first row as an integer; 0 when there is none (or NULL).
int QueryIntById(sqlite3* db, std::string_view sql, int id) {
    TSqlStatement stmt = sql_prepare(db, sql);
    sql_bind_int(stmt.get(), 1, id);
    return sql_step(stmt.get()) ? sql_column_int(stmt.get(), 0) : 0;
}

// A missing row gives 0 just like a top-level topic, so a sibling added beside an unknown id, or
// beside id 0, lands on the top level.
int ParentInFile(sqlite3* db, int id) {
    return QueryIntById(db, "select pid from topics where id=?", id);
}

// The child of the parent with the highest order, leaving one topic out; 0
// when there is none.
int LastOtherChild(sqlite3* db, int parent, int leftOut) {
    // The highest rel_order marks the last sibling. AddTopic leaves out the row it has just
    // inserted, since that row already carries the new parent and could be found as its own
    // predecessor.
    TSqlStatement stmt =
        sql_prepare(db, "select id from topics where pid=? and id<>? order by rel_order desc limit 1");
    sql_bind_int(stmt.get(), 1, parent);
    sql_bind_int(stmt.get(), 2, leftOut);
    return sql_step(stmt.get()) ? sql_column_int(stmt.get(), 0) : 0;
}

// Binds the id and the bytes, and steps.
void InsertData(sqlite3* db, const std::string& sql, int id, std::string_view data) {
    TSqlStatement stmt = sql_prepare(db, sql);
    sql_bind_int(stmt.get(), 1, id);
    sql_bind_blob_kept(stmt.get(), 2, data);
    sql_step(stmt.get());
}

// The statement is passed cut off inside its value list, as in "values (?,"; the storage
// expression for the second value and the closing parenthesis are added here. InsertData binds the
// id as parameter 1 and the bytes as parameter 2, so the expression has to take parameter 2.
std::string WithStorage(std::string_view statement, bool compressed) {
    return std::string(statement) + std::string(ModuleFormat::StorageExpression(compressed)) + ")";
}

// A new module file of the kind, with its word index and content search
// index built.
template <class T>
std::unique_ptr<T> CreateModule(TModuleKind kind, const QString& path, const TNewModuleInfo& info) {
    TSqlConnection db = ModuleFormat::CreateModuleFile(kind, path, info);
    // The configuration is read while db still owns the connection; the next statement moves it
    // into the module.
    TModuleConfig config = ReadModuleConfig(db.get());
    auto module = std::make_unique<T>(std::move(db), std::move(config), path);
    // The empty indexes in one transaction: each statement on its own would
    // wait for the disk.
    TSqlTransaction transaction(module->Connection());
    module->BuildWordIndex();
    module->BuildContentSearchIndex(true, false);
    transaction.Commit();
    return module;
}

// The word index table is made by hand because AddSubjectToWordIndex passes over a module without
// one, and TMemDictionary::Clear deletes from it without checking that it exists.
TSqlConnection OpenMemoryDictionary() {
    TSqlConnection db = sql_open(QStringLiteral(":memory:"));
    sql_exec(db.get(), ModuleFormat::CreateTopicsSql);
    sql_exec(db.get(), ModuleFormat::CreateTopicsIndexSql);
    sql_exec(db.get(), ModuleFormat::CreateContentSql);
    sql_exec(db.get(), "create table topics_wordindex(id integer, word text, priority integer)");
    return db;
}

} // namespace

// ---- TDictionary -----------------------------------------------------------------

TDictionary::TDictionary(TSqlConnection connection, TModuleConfig config, const QString& path)
    : TDictionary(TModuleKind::Dictionary, std::move(connection), std::move(config), path) {}

// Lets derived classes hand their own kind down to TModule; the constructor without a kind fixes
// it to Dictionary.
TDictionary::TDictionary(TModuleKind kind, TSqlConnection connection, TModuleConfig config,
                         const QString& path)
    : TModule(kind, std::move(connection), std::move(config), path) {}

std::unique_ptr<TDictionary> TDictionary::CreateNew(const QString& path, const TNewModuleInfo& info) {
    return CreateModule<TDictionary>(TModuleKind::Dictionary, path, info);
}

void TDictionary::AddSubjectToWordIndex(int id, const QString& subject) {
    // A module without the index builds it whole when it is next loaded.
    if (sql_table_exists(Connection(), "topics_wordindex"))
        AddWordIndexEntries(id, WideToUTF8(subject), 0);
}

// Inserts the topic as a child of refId or as its sibling, then stores either a link record
// (anchor given) or the content and search text, and last moves it into place. One transaction
// spans all of it, so an exception on the way leaves no half-made topic, and the result is then 0.
// The new topic gets no entry in the loaded list here.
int TDictionary::AddTopic(const QString& subject, std::string_view content, const QString& searchText,
                          int refId, bool before, bool asChild, std::string_view anchor) {
    sqlite3* db = Connection();
    try {
        BuildContentSearchIndex(true, false);
        TSqlTransaction transaction(db);
        const int parent = asChild ? refId : ParentInFile(db, refId);
        sql_exec_params(db, "insert into topics(subject, pid) values(?,?)", {WideToUTF8(subject), parent});
        const int id = int(sql_last_insert_rowid(db));
        // The id serves as a first order value, since the row needs one even when no move follows.
        sql_exec_params(db, "update topics set rel_order=id where id=?", {id});
        // A child goes behind the last of its siblings; the first child of
        // a topic keeps the order it was given.
        const int reference = asChild ? LastOtherChild(db, refId, id) : refId;
        AddSubjectToWordIndex(id, subject);
        // With an anchor the topic becomes a link to refId: content and searchText are ignored,
        // and the record is bound as it is, without the storage expression used for ordinary
        // content.
        if (!anchor.empty()) {
            sql_exec_params(db, "update topics set content_type=? where id=?", {"meta", id});
            const std::string record = "meta=_ovmgc_\r\ntype=link\r\nid=" + std::to_string(refId) +
                                       "\r\nanchor=" + std::string(anchor);
            InsertData(db, "insert into content(topic_id, data) values(?, ?)", id, record);
        } else {
            // Empty content or search text makes no row at all, rather than an empty one.
            if (!content.empty())
                InsertData(db, WithStorage("insert into content(topic_id, data) values (?,", IsCompressed()),
                           id, content);
            if (!searchText.isEmpty()) {
                InsertData(db,
                           WithStorage("insert into content_search(topic_id, data) values (?,",
                                       IsSearchDataCompressed()),
                           id, GlobalUtils::WideToRawBytes(searchText));
            }
        }
        // A sibling is moved even when refId is 0, which MoveTopic takes as the start or end of
        // the whole order. Only a first child skips the move, having no sibling to stand next to.
        if (!asChild || reference != 0)
            MoveTopic(id, reference, before);
        transaction.Commit();
        return id;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Adding a topic to \"") + Title() + u'"');
        return 0;
    }
}

// Makes a gap in rel_order next to the target and puts the topic there. With A, B, C at 1, 2, 3,
// moving C before A shifts them to 2, 3, 4 and sets C to 1; moving A after B shifts only C, to 4,
// and sets A to 3. Gaps left behind do no harm, as only the sequence of the values counts. The
// parent is not changed.
bool TDictionary::MoveTopic(int id, int targetId, bool before) {
    sqlite3* db = Connection();
    try {
        // Target 0 means the whole order. Before it, the reference is 1, so rows from 1 upward
        // shift and the topic takes 1. After it, with a highest order of 7, the reference is 8, no
        // row is shifted and the topic takes 9.
        const int reference =
            targetId != 0 ? QueryIntById(db, "select rel_order from topics where id=?", targetId)
            : before      ? 1
                          : sql_query_int(db, "select ifnull(max(rel_order), 0) from topics", 0) + 1;
        // A target that is missing, or has no order of its own, ends the move before anything is
        // written.
        if (reference == 0)
            return false;
        const int order = before ? reference : reference + 1;
        TSqlTransaction transaction(db);
        // The shift has to come before the topic gets its own order, or the topic would be shifted
        // along with the others.
        sql_exec_params(db,
                        before ? "update topics set rel_order=rel_order+1 where rel_order>=?"
                               : "update topics set rel_order=rel_order+1 where rel_order>?",
                        {reference});
        sql_exec_params(db, "update topics set rel_order=? where id=?", {order, id});
        transaction.Commit();
        // Reached only when the statements above have succeeded, so a failed write leaves the
        // loaded topics as they were.
        MoveLoadedTopic(id, targetId, before, reference, before, order);
        return true;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Moving topic %1 of \"%2\"").arg(id).arg(Title()));
        return false;
    }
}

// Repeats on the loaded topics what MoveTopic did in the file. The orders are shifted first, with
// inclusive choosing between the >= and > of the SQL; then the topic is repositioned in its
// parent's child list and in the flat list, but only if it and the target are loaded and share a
// parent. Groups keep their Order.
void TDictionary::MoveLoadedTopic(int id, int targetId, bool before, int fromOrder, bool inclusive,
                                  int newOrder) {
    TObjectListHashed& topics = TopicList();
    for (int i = 0; i < topics.Count(); ++i) {
        TTopic& topic = topics.Items(i);
        if (!topic.IsGroup && (inclusive ? topic.Order >= fromOrder : topic.Order > fromOrder))
            ++topic.Order;
    }
    TTopic* topic = FindTopic(id);
    if (!topic)
        return;
    // Overwrites whatever the loop above did to this topic, as the second update in the file does.
    topic->Order = newOrder;
    const TTopic* target = FindTopic(targetId);
    if (!target || target == topic || target->ParentId != topic->ParentId)
        return;

    // Top-level topics have ParentId 0 and hang under RootTopic, which is reached directly and not
    // by id.
    TTopic* parent = topic->ParentId == 0 ? &RootTopic() : FindTopic(topic->ParentId);
    if (parent && parent->Children) {
        std::vector<TTopic*>& children = *parent->Children;
        const auto self = std::find(children.begin(), children.end(), topic);
        if (self != children.end() && std::find(children.begin(), children.end(), target) != children.end()) {
            children.erase(self);
            // The target is looked up again because the erase has invalidated iterators and may
            // have moved the target one place forward.
            const auto at = std::find(children.begin(), children.end(), target);
            children.insert(before ? at : at + 1, topic);
        }
    }
    // The topic is taken out before the target's index is read, since the removal can shift that
    // index. Moving A after C in A, B, C leaves B, C with C at 1, so A goes in at 2.
    std::unique_ptr<TTopic> moved = topics.ExtractTopic(id);
    const int at = topics.IndexOf(target);
    topics.InsertAt(before ? at : at + 1, std::move(moved));
}

// Saves subject and content as two separate steps, each with its own transaction: a failed subject
// does not stop the content from being saved, and the result is false if either one failed.
bool TDictionary::UpdateTopic(int id, const QString& subject, std::string_view content,
                              const QString& searchText, bool saveSubject, bool saveContent) {
    sqlite3* db = Connection();
    bool saved = true;
    if (saveSubject) {
        try {
            TSqlTransaction transaction(db);
            sql_exec_params(db, "update topics set subject=? where id=?", {WideToUTF8(subject), id});
            if (sql_table_exists(db, "topics_wordindex")) {
                // The old word rows go first, so that words no longer in the subject stop finding
                // the topic.
                sql_exec_params(db, "delete from topics_wordindex where id=?", {id});
                AddSubjectToWordIndex(id, subject);
            }
            transaction.Commit();
            if (TTopic* topic = FindTopic(id))
                topic->Subject = WideToUTF8(subject);
        } catch (const Exception&) {
            DebugLogCaught(QStringLiteral("Subject of topic %1 of \"%2\"").arg(id).arg(Title()));
            saved = false;
        }
    }
    if (!saveContent)
        return saved;

    try {
        if (GetIsUserModule())
            BuildContentSearchIndex(true, false);
        // A link topic's content is its target's.
        const int target = ResolveLinkTopic(id);
        TTopic* loaded = FindTopic(target);
        // The content type is only switched to "rvf" for a loaded target; for one that is not
        // loaded the type in the file stays as it is.
        const bool toRichText = loaded && loaded->ContentType != "rvf";
        TSqlTransaction transaction(db);
        // Empty content removes the row instead of storing an empty one.
        if (!content.empty())
            InsertData(db, WithStorage("replace into content(topic_id, data) values(?,", IsCompressed()),
                       target, content);
        else
            sql_exec_params(db, "delete from content where topic_id=?", {target});
        if (IsSearchIndexChecked()) {
            if (!searchText.isEmpty()) {
                InsertData(db,
                           WithStorage("replace into content_search(topic_id, data) values (?,",
                                       IsSearchDataCompressed()),
                           target, GlobalUtils::WideToRawBytes(searchText));
            } else {
                // Without this, a search would still find the topic by its former text.
                sql_exec_params(db, "delete from content_search where topic_id=?", {target});
            }
        }
        if (toRichText)
            sql_exec_params(db, "update topics set content_type=? where id=?", {"rvf", target});
        transaction.Commit();
        if (loaded) {
            // The value is 0 only when there is content and the search text holds more than
            // blanks; content with a search text of spaces alone gives 1.
            loaded->HasContentCache = !content.empty() && !TrimBlanksW(searchText).isEmpty() ? 0 : 1;
            if (toRichText)
                loaded->ContentType = "rvf";
        }
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Content of topic %1 of \"%2\"").arg(id).arg(Title()));
        saved = false;
    }
    return saved;
}

// ---- TBook and TMedia ------------------------------------------------------------

TBook::TBook(TSqlConnection connection, TModuleConfig config, const QString& path)
    : TBook(TModuleKind::Book, std::move(connection), std::move(config), path) {}

TBook::TBook(TModuleKind kind, TSqlConnection connection, TModuleConfig config, const QString& path)
    : TDictionary(kind, std::move(connection), std::move(config), path) {}

std::unique_ptr<TBook> TBook::CreateNew(const QString& path, const TNewModuleInfo& info) {
    return CreateModule<TBook>(TModuleKind::Book, path, info);
}

// Deletes the topic with all its descendants or, without withChildren, first hands its children to
// its own parent: in a chain 1, 2, 3, deleting 2 leaves 3 under 1. The transaction covers the
// re-parenting and every deletion.
bool TBook::DeleteTopicBranch(int id, bool withChildren) {
    // Stored ids are 1 or more; 0 would name the whole top level.
    if (id < 1)
        return false;
    sqlite3* db = Connection();
    try {
        TSqlTransaction transaction(db);
        std::vector<int> doomed{id};
        if (withChildren) {
            // Breadth first; a ring of parents in a damaged file is walked
            // once.
            std::unordered_set<int> seen{id};
            TSqlStatement children = sql_prepare(db, "select id from topics where pid=?");
            // The list is both the queue and the result. It grows while it is walked, so it is
            // read by index; iterators would not survive the push_back.
            for (size_t i = 0; i < doomed.size(); ++i) {
                sql_bind_int(children.get(), 1, doomed[i]);
                while (sql_step(children.get()))
                    if (const int child = sql_column_int(children.get(), 0); seen.insert(child).second)
                        doomed.push_back(child);
                // The statement is used again for the next parent, and SQLite refuses a new
                // binding until it is reset.
                sql_reset(children.get());
            }
        } else {
            sql_exec_params(db, "update topics set pid=? where pid=?", {ParentInFile(db, id), id});
        }
        for (const int topic : doomed)
            if (!DeleteTopic(topic))
                return false; // the guard rolls every deletion back
        transaction.Commit();
        return true;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Deleting the branch of topic %1 of \"%2\"").arg(id).arg(Title()));
        return false;
    }
}

// Works only on a loaded topic, because the check for rings follows the loaded ParentId values.
// The file is updated before the child lists, so an SQL error leaves the tree in memory unchanged.
bool TBook::SetTopicParent(int id, int parentId) {
    TTopic* topic = FindTopic(id);
    if (!topic)
        return false;
    if (topic->ParentId == parentId)
        return true;
    // A topic under itself or under one of its descendants would leave the
    // tree in a ring that no walk ends.
    std::unordered_set<const TTopic*> seen;
    // Climbs from the new parent towards the root and refuses the move if it meets the topic
    // itself. The seen set ends the climb if the loaded parents already form a ring.
    for (const TTopic* p = FindTopic(parentId); p && seen.insert(p).second; p = FindTopic(p->ParentId))
        if (p == topic)
            return false;
    try {
        sql_exec_params(Connection(), "update topics set pid=? where id=?", {parentId, id});
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Parent of topic %1 of \"%2\"").arg(id).arg(Title()));
        return false;
    }
    TTopic* oldParent = topic->ParentId == 0 ? &RootTopic() : FindTopic(topic->ParentId);
    if (oldParent && oldParent->Children)
        std::erase(*oldParent->Children, topic);
    topic->ParentId = parentId;
    // A parent that is not loaded takes the topic into no child list, as a
    // load would.
    if (TTopic* newParent = parentId == 0 ? &RootTopic() : FindTopic(parentId)) {
        // A topic without children may have no list yet. The moved topic goes to the end of the
        // list whatever its Order is, and rel_order is not touched.
        if (!newParent->Children)
            newParent->Children = std::make_unique<std::vector<TTopic*>>();
        newParent->Children->push_back(topic);
    }
    return true;
}

TMedia::TMedia(TSqlConnection connection, TModuleConfig config, const QString& path)
    : TBook(TModuleKind::Media, std::move(connection), std::move(config), path) {}

std::unique_ptr<TMedia> TMedia::CreateNew(const QString& path, const TNewModuleInfo& info) {
    return CreateModule<TMedia>(TModuleKind::Media, path, info);
}

// ---- TStrongDictionary -----------------------------------------------------------

TStrongDictionary::TStrongDictionary(TSqlConnection connection, TModuleConfig config, const QString& path)
    : TDictionary(std::move(connection), std::move(config), path) {}

std::unique_ptr<TStrongDictionary> TStrongDictionary::CreateNew(const QString& path, const TNewModuleInfo& info) {
    TNewModuleInfo strong = info;
    // The file is of kind Dictionary like any other; this flag in the copied info is what sets it
    // apart.
    strong.StrongNumbers = true;
    return CreateModule<TStrongDictionary>(TModuleKind::Dictionary, path, strong);
}

// Writes the word to the topic row and to the word index in one transaction, so neither is stored
// without the other. Its index entries are added with 2 where subjects use 0.
bool TStrongDictionary::SetOriginalWord(int id, const QString& word) {
    sqlite3* db = Connection();
    try {
        TSqlTransaction transaction(db);
        const std::string utf8 = WideToUTF8(word);
        sql_exec_params(db, "update topics set strong_orig_word=? where id=?", {utf8, id});
        if (sql_table_exists(db, "topics_wordindex"))
            AddWordIndexEntries(id, utf8, 2);
        transaction.Commit();
        return true;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Original word of topic %1 of \"%2\"").arg(id).arg(Title()));
        return false;
    }
}

// Tries the row with exactly this subject, then falls back to a row whose subject is not less than
// the key, and finally returns the key itself. An exact row whose word is empty or NULL also leads
// to the fallback.
QString TStrongDictionary::LookupOriginalWord(const QString& key) const {
    sqlite3* db = Connection();
    const std::string subject = WideToUTF8(key);
    std::string word;
    {
        TSqlStatement exact = sql_prepare(db, "select strong_orig_word from topics where subject=?");
        sql_bind_text(exact.get(), 1, subject);
        if (sql_step(exact.get()))
            word = sql_column_text(exact.get(), 0);
    }
    if (word.empty()) {
        // An SQL error here is only logged and the key is returned, whereas one in the exact
        // lookup above reaches the caller.
        try {
            TSqlStatement next =
                sql_prepare(db, "select strong_orig_word from topics where subject >= ? limit 1");
            sql_bind_text(next.get(), 1, subject);
            if (sql_step(next.get()))
                word = sql_column_text(next.get(), 0);
        } catch (const ESqlError&) {
            DebugLogCaught(QStringLiteral("Original word of \"") + key + u'"');
        }
    }
    return word.empty() ? key : UTF8ToWide(word);
}

// ---- TMemDictionary --------------------------------------------------------------

TMemDictionary::TMemDictionary()
    : TDictionary(OpenMemoryDictionary(), TModuleConfig(), QStringLiteral(":memory:")) {
    SetMemoryIdentity(QStringLiteral("_mem_obj_") + QString::number(GetTickCount()));
    // There may be no manager, and the dictionary then works unregistered. The destructor undoes
    // the registration, so the manager is not left with a destroyed object.
    if (TModuleManager* manager = ModuleManager())
        manager->AddMemoryModule(this);
}

TMemDictionary::~TMemDictionary() {
    if (TModuleManager* manager = ModuleManager())
        manager->RemoveMemoryModule(this);
}

// Empties the tables but keeps them and the connection, so AddEntry can be used again straight
// away.
void TMemDictionary::Clear() {
    // The word rows go too: the ids of new entries start again at 1, and an
    // old word must not find an unrelated new topic.
    sql_exec(Connection(), "delete from content; delete from topics; delete from topics_wordindex;");
}

// Stores a topic and its data together and returns the new id, or 0 on an error. The data is bound
// without a storage expression, and neither parent, order nor word index rows are written.
int TMemDictionary::AddEntry(const QString& subject, std::string_view data, const std::string& contentType) {
    sqlite3* db = Connection();
    try {
        TSqlTransaction transaction(db);
        // Without a type the column is left out of the insert, so it takes the table's default and
        // not an empty string.
        if (contentType.empty())
            sql_exec_params(db, "insert into topics(subject) values(?)", {WideToUTF8(subject)});
        else
            sql_exec_params(db, "insert into topics(subject, content_type) values(?,?)",
                            {WideToUTF8(subject), contentType});
        const int id = int(sql_last_insert_rowid(db));
        InsertData(db, "insert into content(topic_id, data) values (?,?)", id, data);
        transaction.Commit();
        return id;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Adding an entry to an in-memory dictionary"));
        return 0;
    }
}
