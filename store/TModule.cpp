/*
 * Keeps one open module: its settings from the config rows, its topics in a list that owns them,
 * and a tree of raw pointers laid over that list. The constructor settles the identity and the
 * flags; LoadTopicList then reads the topics, links children to parents and may gather the topics
 * into letter groups. The walking methods go through either the tree or the flat list, depending
 * on IsTopicTree. Content is not kept in memory: it is read from the database on request,
 * following link records from topic to topic where asked. Several questions can be answered before
 * the topics are loaded, by asking the tables; a database error there is logged and answered with
 * an empty value.
 */
#include "store/TModule.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/versification/BookNames.h"
#include "store/ModuleClock.h"
#include "store/StoreSettings.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

// The first two "%s" of the pattern replaced by the texts, left to right;
// what the texts bring in is not filled again in this pass.
std::string FillTwo(std::string_view pattern, std::string_view first, std::string_view second) {
    // Example: "a %s b %s" filled with "x %s" and "y" gives "a x %s b y". The "%s" that came in
    // with the first text waits for the next call, which is how LoadStoredTopics builds its query
    // in two passes.
    std::string out;
    const std::string_view texts[] = {first, second};
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (next < 2 && pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            out += texts[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Column 0 of the first row of a statement with one integer parameter.
std::optional<std::string> QueryTextById(sqlite3* db, std::string_view sql, int id) {
    TSqlStatement stmt = sql_prepare(db, sql);
    sql_bind_int(stmt.get(), 1, id);
    // No row is told apart from an empty text. StoredContentType needs the difference: it looks
    // into a commentary topic's data only when the row itself is not there.
    if (!sql_step(stmt.get()))
        return std::nullopt;
    return sql_column_text(stmt.get(), 0);
}

bool IsBookClassKind(TModuleKind kind) {
    return kind == TModuleKind::Book || kind == TModuleKind::Media || kind == TModuleKind::VirtualBook ||
           kind == TModuleKind::ReadingPlan;
}

QString IdText(int id) {
    return QString::number(id);
}

// A view into the array's own memory, good only while the array lives and is not changed.
std::string_view Bytes(const QByteArray& data) {
    return std::string_view(data.constData(), size_t(data.size()));
}

} // namespace

bool ModuleInArray(const TModule* module, const TModules& modules) {
    return std::find(modules.begin(), modules.end(), module) != modules.end();
}

// Every occurrence is left out and the order of the others is kept. The module itself is not
// deleted.
TModules RemoveModuleFromArray(const TModule* module, const TModules& modules) {
    TModules rest;
    rest.reserve(modules.size());
    for (TModule* m : modules)
        if (m != module)
            rest.push_back(m);
    return rest;
}

// ---- Construction --------------------------------------------------------------

TModule::TModule(TModuleKind kind, TSqlConnection connection, TModuleConfig config, const QString& path)
    : FKind(kind), FConnection(std::move(connection)), FPath(path), FConfig(std::move(config)),
      FRoot(0, "ROOT") {
    sqlite3* db = Connection();
    FId = FConfig.Text("id");
    // The id must be settled before the settings are read below, because they are stored under it.
    // Without a config row, "my.lyts.ovm" gives the id "my.lyts".
    if (FId.isEmpty())
        FId = ModuleIdFromFileName(path);
    // A commentary is bound to verses by its kind. Any other module needs both the flag and the
    // table, since the flag alone would leave nothing to look up.
    FVerseBound =
        kind == TModuleKind::Commentary || (FConfig.Flag("verse.sync") && sql_table_exists(db, "rel_refs"));
    FCompressed = FConfig.Flag("compressed");
    // Without a row of its own, the search data follows the setting for the content.
    FCompressedSearchData =
        FConfig.Has("compressed.search.data") ? FConfig.Flag("compressed.search.data") : FCompressed;
    FUserModule = FConfig.Flag("user");
    FAutoDetectVerseRefs = FConfig.Flag("auto.detect.vrefs");
    FCaseSensitiveWordIndex = FConfig.Flag("case.sensitive.word.index");
    FNoChapterFallback = FConfig.Flag("no.fallback.to.chapter.comments");
    FNoBookFallback = FConfig.Flag("no.fallback.to.book.comments");
    FDevotionForceSync = FConfig.Flag("devotion.force.sync");

    FTitle = FConfig.Text("title");
    if (FTitle.isEmpty()) {
        // The file name without its extensions, its first letter upper-cased.
        FTitle = QFileInfo(path).baseName();
        if (!FTitle.isEmpty())
            FTitle = FTitle.left(1).toUpper() + FTitle.mid(1);
    }
    FAbbreviation = FConfig.Text("abbrev");
    if (!FUserModule) {
        // The user's own title and abbreviation of a module that is not
        // theirs live in the settings.
        if (const QString title = Config::Read(StoreSettings::kModuleTitle.For(FId)); !title.isEmpty())
            FTitle = title;
        FAbbreviation = Config::Read(StoreSettings::kModuleAbbreviation.For(FId), FAbbreviation);
    }
    // The title is settled first, so a module without either has a caption
    // that begins with its name.
    if (FAbbreviation.isEmpty())
        FAbbreviation = FTitle;

    FLang = FConfig.Value("lang");
    FVersionMajor = FConfig.Integer("version.major", 0);
    FVersionMinor = FConfig.Integer("version.minor", 0);
    FSchemaVersion = FConfig.Integer("schema.version", 0);
    FContentType = FConfig.Value("content.type");
    if (FContentType.empty())
        FContentType = ModuleFormat::DefaultContentType;
    FDescription = FConfig.Text("description");
    FToc = FConfig.Value("toc");
    FShowHidden = FConfig.Flag("show.hidden.topics");
    // Both the table and the column are looked for, because the query that leaves out hidden
    // topics names them and could not be prepared without them.
    FCanHide = sql_table_exists(db, "topics_flags") && sql_column_exists(db, "topics_flags", "hidden");
    FHasDevotionTable = sql_table_exists(db, "devotion");
    // From here on the root has a child list, empty or not; loading, unloading and grouping use it
    // without a null check.
    FRoot.Children = std::make_unique<std::vector<TTopic*>>();
    LoadEmbeddedFonts();
}

TModule::~TModule() {
    // Done in the body because the members, the connection among them, are destroyed only after it
    // ends.
    CommitQuietly();
    UnloadEmbeddedFonts();
}

// For modules without config rows. The title and abbreviation that the constructor derived from
// the path are dropped.
void TModule::SetMemoryIdentity(const QString& id) {
    FId = id;
    FTitle.clear();
    FAbbreviation.clear();
}

void TModule::CommitQuietly() {
    if (!FConnection)
        return;
    try {
        // Sent without asking whether a transaction is open; SQLite answers with an error when
        // there is none, and that one answer is not logged.
        sql_exec(Connection(), "commit");
    } catch (const ESqlError& e) {
        // The usual case: nothing was left open.
        if (e.LibraryMessage().find("no transaction is active") == std::string::npos)
            DebugLogCaught(QStringLiteral("Closing module \"") + FTitle + u'"');
    }
}

QString TModule::ModuleIdFromFileName(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

bool TModule::IsMemoryModule() const {
    return FId.startsWith(QStringLiteral("_mem_obj_"), Qt::CaseInsensitive);
}

bool TModule::HasId() const {
    return !FConfig.Value("id").empty();
}

bool TModule::IsBookOrDictionary() const {
    return FKind == TModuleKind::Book || FKind == TModuleKind::Dictionary;
}

void TModule::ReopenDatabase() {
    // Opened into a local first: when sql_open raises, the module keeps the connection it had.
    TSqlConnection fresh = sql_open(FPath);
    FConnection = std::move(fresh);
}

TColor TModule::GetKindColor(TModuleKind kind) {
    switch (kind) {
    case TModuleKind::Book:
        return 0x008000;
    case TModuleKind::Dictionary:
        return 0x394882;
    case TModuleKind::Commentary:
        return 0xCE0000;
    case TModuleKind::Media:
        return 0x000080;
    case TModuleKind::ReadingPlan:
        return 0xD2176B;
    case TModuleKind::Any:
        return clWindowText;
    // Kinds without a case of their own, such as the virtual book, get 0.
    default:
        return 0;
    }
}

// With the abbreviation "GB" and the title "General Book" the caption is "GB - General Book". When
// both are the same it is shown once, and the description, passed through Ellipsize with 60,
// follows in brackets to tell the module apart.
QString TModule::BuildCaption(bool withAuthor) const {
    QString caption = FAbbreviation;
    if (FTitle != FAbbreviation)
        caption += u" - " + FTitle;
    if (withAuthor) {
        const QString author = GetAuthor();
        if (!author.isEmpty())
            caption += u" - " + author;
    }
    if (FAbbreviation == FTitle && !FDescription.isEmpty() && FDescription != FTitle)
        caption += u" (" + GlobalUtils::Ellipsize(FDescription, 60) + u')';
    return caption;
}

QString TModule::GetTooltipText() const {
    QString text;
    // Each line is closed with a carriage return; the last one is chopped off at the end.
    const auto line = [&](const char* label, const QString& value) {
        text += GetMessageText(label) + u": " + value + u'\r';
    };
    if (FAbbreviation != FTitle)
        line("rc_bookview_tip_abbrev", FAbbreviation);
    line("rc_bookview_tip_title", FTitle);
    const std::pair<const char*, QString> fields[] = {
        {"rc_bookview_tip_author", GetAuthor()},
        {"rc_bookview_tip_publishdate", GlobalUtils::CodePageToWide(FConfig.Value("publish.date"), CP_ACP)},
        {"rc_bookview_tip_categories", GetConfigText("categories")},
        {"rc_bookview_tip_keywords", GetConfigText("keywords")},
        {"rc_bookview_tip_path", FPath},
    };
    // The title line is always written, while these are left out when they have no value.
    for (const auto& [label, value] : fields)
        if (!value.isEmpty())
            line(label, value);
    if (!FDescription.isEmpty()) {
        const QString heading = u'\r' + GetMessageText("rc_bookview_tip_description") + u": \r";
        QString description = FDescription;
        // Line feeds go, so that carriage returns alone break the lines. Every further line of the
        // description is then set in by as many blanks as the heading has characters.
        description.remove(u'\n');
        description.replace(QChar(u'\r'), QString(QChar(u'\r')) + QString(heading.size(), u' '));
        text += heading + description + u'\r';
    }
    if (text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

std::string TModule::About() const {
    try {
        return ReadModuleAbout(Connection());
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("The About of \"") + FTitle + u'"');
        return {};
    }
}

bool TModule::WriteConfigValue(std::string_view name, std::string_view value) {
    sqlite3* db = Connection();
    try {
        // Deleting and inserting are one transaction, so a failed insert does not cost the module
        // its old value.
        TSqlTransaction transaction(db);
        // Every row the config would read under that name.
        sql_exec_params(db, "delete from config where name=? collate nocase", {name});
        TSqlStatement insert = sql_prepare(db, "insert into config(name,value) values(?,?)");
        sql_bind_text(insert.get(), 1, name);
        sql_bind_text_kept(insert.get(), 2, value);
        sql_step(insert.get());
        // The statement is released first, so that it is no longer open on the connection when the
        // commit runs.
        insert.reset();
        transaction.Commit();
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Config value \"") + UTF8ToWide(name) + u"\" of \"" + FTitle +
                       u"\" not written");
        return false;
    }
    // The copy in memory changes only after the file has, so both agree when writing fails. The
    // About text is left out of it, as About() reads it from the database.
    if (!SameTextAscii(name, ModuleFormat::AboutName))
        FConfig.Set(name, std::string(value));
    return true;
}

bool TModule::DeleteConfigValue(const std::string& name) {
    try {
        // One statement succeeds or fails as a whole, so no transaction is opened here. The name
        // is compared without regard to case, as in WriteConfigValue, and every row of that name
        // goes.
        sql_exec_params(Connection(), "delete from config where name=? collate nocase", {name});
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Config value \"") + UTF8ToWide(name) + u"\" of \"" + FTitle +
                       u"\" not deleted");
        return false;
    }
    FConfig.Remove(name);
    return true;
}

// ---- Loading topics ------------------------------------------------------------

void TModule::UnloadTopics() {
    DebugLog(QStringLiteral("Unload topics: [") + FTitle + QStringLiteral("] START "));
    // Clearing the list destroys the topics, so the root's raw pointers to them must be dropped
    // with it, before anything walks the tree.
    FTopics.Clear();
    FRoot.Children->clear();
    FLevel = FlatTopicLevel;
    FHasHierarchy = false;
    DebugLog(QStringLiteral("Unload topics: [") + FTitle + QStringLiteral("] DONE "));
}

void TModule::WarnInvalidTopicId(int id) {
    if (FInvalidIdWarned)
        return;
    // Set before the message is shown; a file with many such ids warns once for this module
    // object.
    FInvalidIdWarned = true;
    AppMessageBox(FormatMessage(GetMessageText("rc_bookview_warn_invalidid"), {FTitle, IdText(id)}) +
                      u"\r\n" + FPath,
                  MB_ICONWARNING);
}

void TModule::LoadTopicList(int groupingLevel) {
    // A level outside the known range counts as the flat list.
    const int level = groupingLevel >= FlatTopicLevel && groupingLevel <= TopicHierarchyLevel
                          ? groupingLevel
                          : FlatTopicLevel;
    UnloadTopics();
    try {
        // When reading fails part of the way, the topics added so far stay in the list and are
        // linked and shown like a full load.
        LoadStoredTopics();
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Loading the topics of \"") + FTitle + u'"');
        AppMessageBox(FormatMessage(GetMessageText("rc_bookview_loadtopics_err"), {FTitle}), MB_ICONERROR);
    }
    LinkChildTopics();
    // Groups would take the topics of a hierarchy from their parents.
    if (level >= 1 && level <= 3 && !FHasHierarchy)
        SetAlphaTreeLevel(level);
    // The book kinds count as a tree even when no topic has a parent. For the others
    // LoadStoredTopics has already set the level if the file holds a hierarchy, so the wanted
    // level applies only without one.
    if (IsBookClassKind(FKind))
        FLevel = TopicHierarchyLevel;
    else if (!FHasHierarchy)
        FLevel = level;
    try {
        // Runs after the topics are in place, and a failure is only logged: the module stays
        // usable without a fresh word index.
        if (IsStoredModule() && WordIndexOutdated())
            BuildWordIndex();
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Building the word index of \"") + FTitle + u'"');
    }
    // The verse links are looked up by book; without an index every look-up
    // reads the whole table.
    try {
        if (FVerseBound && FKind != TModuleKind::Commentary && !sql_table_exists(Connection(), "idx_rel_refs"))
            sql_exec(Connection(), "create index idx_rel_refs on rel_refs(fbi, fci, tci)");
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Indexing the verse links of \"") + FTitle + u'"');
    }
}

void TModule::LoadStoredTopics() {
    sqlite3* db = Connection();
    const bool hideTopics = FCanHide && !FShowHidden;
    // The left join keeps topics that have no flags row. Their "hidden" is null, and a null fails
    // the test "<>1", so it is asked for separately.
    std::string sql =
        hideTopics ? "select a.id, a.pid, a.rel_order, a.subject, a.content_type %s from topics a left "
                     "outer join topics_flags b on a.id = b.id %s where b.hidden is null or "
                     "b.hidden<>1 order by "
                   : "select a.id, a.pid, a.rel_order, a.subject, a.content_type %s from topics a %s "
                     "order by ";
    sql += "rel_order";
    const bool devotionColumns = FHasDevotionTable;
    const bool dynamicSubjects = HasDynamicDevotionSubjects();
    // Each pass fills the slot for the columns and the slot for the joins. With a devotion table
    // the first pass brings in texts that each hold a new "%s"; without one it puts "%s" back.
    // Either way the second pass finds two slots for the dynamic subject.
    sql = devotionColumns ? FillTwo(sql, " ,d.monthOfYear, d.dayOfMonth, d.morningOrEvening %s ",
                                    "left outer join devotion d on a.id = d.topic_id %s ")
                          : FillTwo(sql, "%s", "%s");
    sql = dynamicSubjects
              ? FillTwo(sql, " ,c.dev_dyna_subject ", "left outer join topics_flags c on a.id = c.id")
              : FillTwo(sql, "", "");
    // The topic's own columns are 0 to 4 and the devotion table adds 5 to 7, so the dynamic
    // subject stands at 8 with that table and at 5 without it. A column added to the query shifts
    // these numbers.
    const int dynamicColumn = devotionColumns ? 8 : 5;
    // Fetched once for the whole load, because the words are the same for each topic.
    const TDevotionWords words = devotionColumns ? DevotionWords() : TDevotionWords();

    TSqlStatement stmt = sql_prepare(db, sql);
    sqlite3_stmt* row = stmt.get();
    while (sql_step(row)) {
        auto topic = std::make_unique<TTopic>(sql_column_int(row, 0), sql_column_text(row, 3),
                                              sql_column_int(row, 1), sql_column_int(row, 2));
        topic->ContentType = sql_column_text(row, 4);
        const std::string dynamicSubject =
            dynamicSubjects ? sql_column_text(row, dynamicColumn) : std::string();
        topic->Devotion.MorningOrEvening = TDevotionTime::Either;
        if (devotionColumns) {
            TDevotionRec& devotion = topic->Devotion;
            // A null month reads as 0 and marks a devotion for the same day of every month;
            // GetDevotionDates spreads it over the year.
            devotion.Month = sql_column_int(row, 5);
            devotion.Day = sql_column_int(row, 6);
            devotion.MonthEmpty = devotion.Month == 0;
            // Null and 0 differ here: null is either half of the day, 0 is the evening. The null
            // test must therefore come before the number is read.
            if (!sql_column_is_null(row, 7))
                devotion.MorningOrEvening =
                    sql_column_int(row, 7) != 0 ? TDevotionTime::Morning : TDevotionTime::Evening;
            if (topic->HasDevotion())
                topic->Subject = DevotionCaption(*topic, dynamicSubject, words);
        }
        // Stored ids are 1 or more: 0 is the root, and negative ids are the
        // groups made in memory.
        if (topic->Id < 1) {
            WarnInvalidTopicId(topic->Id);
            continue;
        }
        // The pointer is taken before the list takes ownership, as the local is empty after the
        // move.
        TTopic* added = topic.get();
        FTopics.Add(std::move(topic));
        if (added->ParentId != 0) {
            // One topic with a parent makes the whole module a hierarchy. It is not attached here,
            // because its parent may come later in the order; LinkChildTopics does that once all
            // topics are known.
            FLevel = TopicHierarchyLevel;
            FHasHierarchy = true;
        } else {
            FRoot.Children->push_back(added);
        }
    }
}

void TModule::LinkChildTopics() {
    // Parent ids of a damaged file may form a ring; its topics join no child
    // list, so every walk through the tree ends.
    enum : uint8_t { Unvisited, OnPath, Done };
    std::unordered_map<TTopic*, uint8_t> state;
    std::unordered_set<const TTopic*> inRing;
    for (int i = 0; i < FTopics.Count(); ++i) {
        std::vector<TTopic*> path;
        TTopic* t = &FTopics.Items(i);
        // Climbs from parent to parent until it meets the top, an id that is not loaded, or a
        // topic seen before. Each topic is entered once over the whole loop, so long chains are
        // not climbed again and again.
        while (t && state[t] == Unvisited) {
            state[t] = OnPath;
            path.push_back(t);
            t = t->ParentId != 0 ? FTopics.Find(t->ParentId) : nullptr;
        }
        // Example: 7 has the parent 8, 8 has 9 and 9 has 8. From 7 the path is 7, 8, 9 and the
        // climb meets 8 again, so 8 and 9 form the ring. Topic 7 lies before it and still becomes
        // a child of 8.
        if (t && state[t] == OnPath)
            for (auto it = std::find(path.begin(), path.end(), t); it != path.end(); ++it)
                inRing.insert(*it);
        // Marked as done so that a later climb ending on one of these topics is not taken for a
        // ring.
        for (TTopic* p : path)
            state[p] = Done;
    }

    std::vector<TTopic*> parents;
    for (int i = 0; i < FTopics.Count(); ++i) {
        TTopic& topic = FTopics.Items(i);
        if (topic.ParentId == 0 || inRing.contains(&topic))
            continue;
        TTopic* parent = FTopics.Find(topic.ParentId);
        // A topic whose parent is not loaded, perhaps because it is hidden, joins no child list.
        // It stays in FTopics and can still be found by its id.
        if (!parent)
            continue;
        if (!parent->Children) {
            parent->Children = std::make_unique<std::vector<TTopic*>>();
            parents.push_back(parent);
        }
        parent->Children->push_back(&topic);
    }
    // Siblings with equal order numbers keep the order in which the list gave them.
    for (TTopic* parent : parents)
        std::stable_sort(parent->Children->begin(), parent->Children->end(),
                         [](const TTopic* a, const TTopic* b) { return a->Order < b->Order; });
}

int TModule::GetFirstTopicId() {
    if (!TopicsLoaded())
        LoadTopicList(FlatTopicLevel);
    // The load may have brought nothing, so the question is asked again; Items(0) needs at least
    // one topic.
    return TopicsLoaded() ? FTopics.Items(0).Id : 0;
}

// ---- Grouping ------------------------------------------------------------------

void TModule::SetAlphaTreeLevel(int level) {
    // The same level again is no work. The hierarchy level is not set here, as it comes from the
    // parent ids of the file.
    if (level == FLevel || level < FlatTopicLevel || level >= TopicHierarchyLevel)
        return;
    if (level != FlatTopicLevel && FHasHierarchy)
        return;
    FLevel = level;
    // The root's list may point to group topics, so it is emptied before RemoveGroupTopics
    // destroys them. Going back to the flat level leaves it empty, since the flat list is read
    // from FTopics.
    FRoot.Children->clear();
    RemoveGroupTopics();
    if (level != FlatTopicLevel)
        CreateAlphaTree2(level);
}

void TModule::RemoveGroupTopics() {
    // Backwards, because deleting an entry moves the ones behind it.
    for (int i = FTopics.Count() - 1; i >= 0; --i) {
        TTopic& topic = FTopics.Items(i);
        if (!topic.IsGroup || !topic.Children)
            continue;
        // The members were top-level topics before they were grouped.
        for (TTopic* member : *topic.Children)
            if (member->ParentId == topic.Id)
                member->ParentId = 0;
        FTopics.DeleteAt(i);
    }
}

void TModule::CreateAlphaTree2(int level) {
    DebugLog(QStringLiteral("TModule.CreateAlphaTree2"));
    // The keys sort as the program's locale-independent list does, without
    // regard to case; a group keeps the spelling of its first member.
    static const TTntStringListWin9x order;
    const auto less = [](const QString& a, const QString& b) { return order.CompareStrings(a, b) < 0; };
    std::map<QString, std::vector<TTopic*>, decltype(less)> groups(less);
    for (int i = 0; i < FTopics.Count(); ++i) {
        TTopic& topic = FTopics.Items(i);
        // Cut after the conversion from UTF-8, so that a letter of several bytes is not split. At
        // level 1 "Abel" and "aaron" fall into one group, and topics without a subject share the
        // group with the empty key.
        groups[UTF8ToWide(topic.Subject).left(level)].push_back(&topic);
    }
    int index = 0;
    for (auto& [key, members] : groups) {
        // Group ids run -1, -2, -3 in key order and so cannot meet a stored id, which is 1 or
        // more.
        auto group = std::make_unique<TTopic>(-1 - index, WideToUTF8(key), 0, index);
        group->IsGroup = true;
        for (TTopic* member : members)
            member->ParentId = group->Id;
        // The members are moved out of the map here, so the loop that gives them their parent id
        // has to come first.
        group->Children = std::make_unique<std::vector<TTopic*>>(std::move(members));
        FRoot.Children->push_back(group.get());
        // Groups join the list only after the loop over FTopics has ended, so no group is itself
        // sorted into a group. The root took its pointer one line earlier, while the local still
        // held the topic.
        FTopics.Add(std::move(group));
        ++index;
    }
}

// ---- Tree questions and walking -----------------------------------------------

int TModule::GetChildTopicCount(int id) const {
    // In a flat list every topic is on one level, so the id plays no part.
    if (!IsTopicTree())
        return FTopics.Count();
    if (id == 0)
        return FRoot.ChildCount();
    const TTopic* topic = FTopics.Find(id);
    return topic ? topic->ChildCount() : 0;
}

int TModule::GetChildTopicId(int parentId, int index) const {
    if (!IsTopicTree())
        return index >= 0 && index < FTopics.Count() ? FTopics.Items(index).Id : 0;
    // No loaded topic has the id 0, so 0 leads to the root by the same way as an unknown id.
    const TTopic* parent = FTopics.Find(parentId);
    if (!parent)
        parent = &FRoot;
    return index >= 0 && index < parent->ChildCount() ? (*parent->Children)[size_t(index)]->Id : 0;
}

bool TModule::HasChildTopics(int id) const {
    const TTopic* topic = FTopics.Find(id);
    return IsTopicTree() && topic && topic->ChildCount() > 0;
}

int TModule::GetParentTopicId(int id) const {
    const TTopic* topic = FTopics.Find(id);
    return topic ? topic->ParentId : 0;
}

bool TModule::IsGroupTopic(int id) const {
    const TTopic* topic = FTopics.Find(id);
    // An id that is not loaded counts as a group too, so false means that a real topic is there.
    return !topic || topic->IsGroup;
}

int TModule::GetNextTopicId(int id, bool descend) const {
    const TTopic* topic = FTopics.Find(id);
    if (!topic)
        return 0;
    // Commentaries go by list position even when their topics form a tree, and "descend" has no
    // effect on this path.
    if (FKind == TModuleKind::Commentary || !IsTopicTree()) {
        const int index = FTopics.IndexOf(topic);
        return index + 1 < FTopics.Count() ? FTopics.Items(index + 1).Id : 0;
    }
    return NextTreeTopic(topic, descend);
}

int TModule::GetPrevTopicId(int id, bool descend) const {
    const TTopic* topic = FTopics.Find(id);
    if (!topic)
        return 0;
    if (FKind == TModuleKind::Commentary || !IsTopicTree()) {
        const int index = FTopics.IndexOf(topic);
        return index > 0 ? FTopics.Items(index - 1).Id : 0;
    }
    return PrevTreeTopic(topic, descend);
}

// Reading order, shown on a tree where 1 has the children 2 and 3 and is followed by 4. With
// descend, 1 leads to 2; 3 has no next sibling, so the climb goes up to 1 and on to 4. Without
// descend, 1 leads straight to 4. Past the last topic the answer is 0.
int TModule::NextTreeTopic(const TTopic* topic, bool descend) const {
    if (descend && topic->ChildCount() > 0)
        return topic->Children->front()->Id;
    // Up through the parents until one has a next sibling. Each step goes to
    // the parent whose child list holds the topic, and those lists form no
    // ring, so the climb ends.
    for (;;) {
        if (topic->ParentId == 0) {
            // The top level is searched in the whole list, passing over topics that have a parent,
            // rather than in the root's child list.
            for (int i = FTopics.IndexOf(topic) + 1; i < FTopics.Count(); ++i)
                if (FTopics.Items(i).ParentId == 0)
                    return FTopics.Items(i).Id;
            return 0;
        }
        const TTopic* parent = FTopics.Find(topic->ParentId);
        if (!parent || !parent->Children)
            return 0;
        const std::vector<TTopic*>& siblings = *parent->Children;
        const auto it = std::find(siblings.begin(), siblings.end(), topic);
        // A topic of a parent ring names a parent that does not list it as a child; the walk ends
        // there.
        if (it == siblings.end())
            return 0;
        if (it + 1 != siblings.end())
            return (*(it + 1))->Id;
        topic = parent;
    }
}

int TModule::PrevTreeTopic(const TTopic* topic, bool descend) const {
    // The topic shown just before another is the last one in the subtree of the sibling before it,
    // so this goes to the last child until there is none.
    const auto deepestLast = [](const TTopic* t) {
        while (t->ChildCount() > 0)
            t = t->Children->back();
        return t->Id;
    };
    if (!descend)
        return deepestLast(topic);
    const TTopic* sibling = nullptr;
    if (topic->ParentId == 0) {
        for (int i = FTopics.IndexOf(topic) - 1; i >= 0 && !sibling; --i)
            if (FTopics.Items(i).ParentId == 0)
                sibling = &FTopics.Items(i);
        if (!sibling)
            return 0;
    } else {
        const TTopic* parent = FTopics.Find(topic->ParentId);
        if (!parent)
            return 0;
        if (parent->Children) {
            const std::vector<TTopic*>& siblings = *parent->Children;
            const auto it = std::find(siblings.begin(), siblings.end(), topic);
            if (it != siblings.end() && it != siblings.begin())
                sibling = *(it - 1);
        }
        // The first child comes right after its parent, so the parent is the answer. In a tree
        // where 1 has the children 2 and 3 and is followed by 4, going back from 2 gives 1, while
        // going back from 4 gives 3.
        if (!sibling)
            return parent->Id;
    }
    return deepestLast(sibling);
}

// ---- Subject search --------------------------------------------------------------

TNamedIds TModule::FindTopics(const QString& text) const {
    constexpr int MaxPrefixMatches = 201;
    constexpr int ListLimit = 200;
    // The text and each subject are folded in the same way, so the comparison sees both in one
    // form. The results carry the subject as it is stored.
    const QString folded = Foldings::FoldTextAndQuotes(text);
    TNamedIds found;
    TNamedIds inline_;
    int prefixCount = 0;
    // Stops once 201 subjects begin with the text, which bounds the work in a large dictionary.
    // Matches inside a subject are gathered on the way and do not count here.
    for (int i = 0; i < FTopics.Count() && prefixCount < MaxPrefixMatches; ++i) {
        const TTopic& topic = FTopics.Items(i);
        const QString subject = UTF8ToWide(topic.Subject);
        const QString foldedSubject = Foldings::FoldTextAndQuotes(subject);
        const qsizetype at = foldedSubject.indexOf(folded);
        if (at < 0)
            continue;
        if (at == 0) {
            found.push_back({subject, topic.Id});
            ++prefixCount;
        } else {
            inline_.push_back({subject, topic.Id});
        }
    }
    if (prefixCount < ListLimit && !inline_.empty()) {
        // An id of 0 marks a line that is no topic: this heading and the "..." at the end.
        found.push_back({GetMessageText("rc_bookview_inline_matches"), 0});
        int total = prefixCount;
        // The limit covers both kinds together. With 150 matches at the start and 100 inside, the
        // loop stops at a total of 202 after adding 52, and "..." follows. With 40 inside the
        // total is 190 and nothing is cut.
        for (size_t i = 0; i < inline_.size() && total < ListLimit + 2; ++i, ++total)
            found.push_back(inline_[i]);
        if (total > ListLimit)
            found.push_back({QStringLiteral("..."), 0});
    }
    return found;
}

// ---- Captions and existence ------------------------------------------------------

QString TModule::TranslateCaption(const QString& caption) {
    if (!caption.startsWith(QStringLiteral("rc_")))
        return caption;
    const QString message = GetMessageText(WideToUTF8(caption));
    // GetMessageText answers "..." for a key it does not know; the caption is then shown as it is
    // stored.
    return message == u"..." ? caption : message;
}

QString TModule::GetTopicCaption(int id) const {
    QString caption;
    // A loaded list is taken as complete: an id not in it gives an empty caption, and the file is
    // not asked.
    if (TopicsLoaded()) {
        const TTopic* topic = FTopics.Find(id);
        if (topic)
            caption = UTF8ToWide(topic->Subject);
    } else {
        try {
            if (FKind == TModuleKind::Commentary) {
                TSqlStatement stmt = sql_prepare(
                    Connection(), "select topic_id, bi, ci, fvi, tvi from bible_refs where topic_id=?");
                sql_bind_int(stmt.get(), 1, id);
                // Stands as the caption when the topic has no verse row.
                caption = QStringLiteral("- - -");
                if (sql_step(stmt.get())) {
                    const int book = sql_column_int(stmt.get(), 1);
                    const int chapter = sql_column_int(stmt.get(), 2);
                    const TBCVR range{MakeBCV(book, chapter, sql_column_int(stmt.get(), 3)),
                                      MakeBCV(book, chapter, sql_column_int(stmt.get(), 4))};
                    caption = GlobalUtils::BCVRToDisplayText(range, 3);
                }
            } else {
                caption =
                    UTF8ToWide(QueryTextById(Connection(), "select subject from topics where id = ?", id)
                                   .value_or(std::string()));
            }
        } catch (const Exception&) {
            DebugLogCaught(QStringLiteral("Caption of topic ") + IdText(id) + QStringLiteral(" of \"") +
                           FTitle + u'"');
        }
    }
    return TranslateCaption(caption);
}

bool TModule::TopicExists(int id) const {
    const std::string_view sql = FKind == TModuleKind::Commentary
                                     ? "select count(*) from bible_refs where topic_id=?"
                                     : "select count(*) from topics where id=?";
    try {
        // The count is compared as text; an error and a count of 0 both mean that the topic is not
        // there.
        return QueryTextById(Connection(), sql, id).value_or("0") != "0";
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Topic ") + IdText(id) + QStringLiteral(" of \"") + FTitle + u'"');
        return false;
    }
}

int TModule::GetContentRowCount() const {
    try {
        return sql_query_int(Connection(), "select count(topic_id) from content", 0);
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Content rows of \"") + FTitle + u'"');
        return 0;
    }
}

// ---- Content ---------------------------------------------------------------------

std::optional<QByteArray> TModule::ReadContentRow(int id) const {
    try {
        // The bytes as stored, unpacked only when compress() made them: a
        // large topic is not copied once more through decompress().
        const auto read = [this, id](const char* column, QByteArray& data) {
            TSqlStatement stmt =
                sql_prepare(Connection(), std::string("select ") + column + " from content where topic_id=?");
            sql_bind_int(stmt.get(), 1, id);
            if (!sql_step(stmt.get()))
                return false;
            data = sql_column_blob(stmt.get(), 0);
            return true;
        };
        // Read where it is stored, by its row: as a column's value it was
        // made whole by the library and copied, twice its size held. A
        // table without rowids (a file made elsewhere) is read as a column.
        std::optional<QByteArray> stored;
        try {
            TSqlStatement row = sql_prepare(Connection(), "select _rowid_ from content where topic_id=?");
            sql_bind_int(row.get(), 1, id);
            if (!sql_step(row.get()))
                return std::nullopt;
            stored = sql_read_blob(Connection(), "content", "data", sql_column_int64(row.get(), 0));
        } catch (const ESqlError&) {
        }
        QByteArray data;
        if (stored)
            data = std::move(*stored);
        else if (!read("data", data))
            return std::nullopt;
        // The bytes show whether they are packed. Only then is the row read once more, through the
        // SQL function decompress.
        if (sql_is_compressed(data) && !read("decompress(data)", data))
            return std::nullopt;
        return data;
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Content of topic ") + IdText(id) + QStringLiteral(" of \"") + FTitle +
                       u'"');
        return std::nullopt;
    }
}

std::optional<QByteArray> TModule::ReadTopicContent(int id, bool resolveLinks) const {
    // Links may point to each other. If 5 leads to 9 and 9 back to 5, the second arrival at 5 ends
    // the search with no content.
    std::unordered_set<int> visited;
    for (int current = id;;) {
        if (!visited.insert(current).second) {
            DebugLog(QStringLiteral("Link records of \"") + FTitle + QStringLiteral("\" loop at topic ") +
                     IdText(current));
            return std::nullopt;
        }
        std::optional<QByteArray> data = ReadContentRow(current);
        // Content that is no link record is the answer. A record that names no valid target is
        // given back as it is stored too, a few lines below.
        if (!data || !resolveLinks || !IsMetaText(Bytes(*data)))
            return data;
        const TMetaRec rec = ParseMetaRec(Bytes(*data));
        if (rec.Kind != TMetaKind::Link || !rec.ValidId)
            return data;
        current = rec.TargetId;
    }
}

std::string TModule::StoredContentType(int id, bool resolveLinks) const {
    // The loaded list answers first and spares a query. The type may be empty; GetTopicContentType
    // puts the module's own in its place.
    if (TopicsLoaded())
        if (const TTopic* topic = FTopics.Find(id))
            return topic->ContentType;
    try {
        if (FKind != TModuleKind::Commentary)
            return QueryTextById(Connection(), "select content_type from topics where id = ?", id)
                .value_or(std::string());
        // An empty type in an existing row is returned as it is; only when there is no row does
        // the search go on to the data.
        if (std::optional<std::string> type =
                QueryTextById(Connection(), "select content_type from bible_refs where topic_id = ?", id))
            return *type;
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Content type of topic ") + IdText(id) + QStringLiteral(" of \"") +
                       FTitle + u'"');
        return {};
    }
    // A commentary topic without its verse row shows its type by its data.
    const std::optional<QByteArray> data = ReadTopicContent(id, resolveLinks);
    return data ? ModuleFormat::DetectContentType(Bytes(*data)) : std::string();
}

std::string TModule::GetTopicContentType(int id, bool resolveLinks) const {
    std::unordered_set<int> visited;
    for (int current = id;;) {
        std::string type = StoredContentType(current, resolveLinks);
        if (type.empty())
            type = FContentType;
        if (!resolveLinks || type != "meta")
            return type;
        const TMetaRec rec = GetTopicMetaRec(current);
        if (rec.Kind != TMetaKind::Link || !rec.ValidId)
            return type;
        // Noted before the target is checked, so a link to itself is caught as well. A ring of
        // links is answered with "meta".
        visited.insert(current);
        if (visited.contains(rec.TargetId))
            return type;
        current = rec.TargetId;
    }
}

// Asks the file even when the topics are loaded, unlike StoredContentType. No row counts as no
// link.
bool TModule::IsStoredLinkTopic(int id) const {
    const std::string_view sql = FKind == TModuleKind::Commentary
                                     ? "select content_type from bible_refs where topic_id = ?"
                                     : "select content_type from topics where id = ?";
    try {
        return QueryTextById(Connection(), sql, id) == "meta";
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Stored type of topic ") + IdText(id) + QStringLiteral(" of \"") +
                       FTitle + u'"');
        return false;
    }
}

// Follows the chain to its end: if 5 links to 9 and 9 to 12, which holds content, 5 gives 12. A
// topic that is no link gives its own id.
int TModule::ResolveLinkTopic(int id) const {
    if (!IsMetaTopic(id))
        return id;
    std::unordered_set<int> visited{id};
    int current = id;
    for (;;) {
        const TMetaRec rec = GetTopicMetaRec(current);
        if (rec.Kind != TMetaKind::Link || !rec.ValidId)
            return current;
        // In a ring no topic holds the content, so the id asked for is given back unchanged.
        if (!visited.insert(rec.TargetId).second)
            return id;
        current = rec.TargetId;
    }
}

std::string TModule::GetTopicAnchor(int id) const {
    // The anchor of the first link counts; links behind it are not followed.
    return IsMetaTopic(id) ? GetTopicMetaRec(id).Anchor : std::string();
}

TMetaRec TModule::GetTopicMetaRec(int id) const {
    // Read without following links, since the link record itself is wanted here and not the
    // content it leads to.
    const std::optional<QByteArray> data = ReadTopicContent(id, false);
    if (!data || !IsMetaText(Bytes(*data)))
        return {};
    return ParseMetaRec(Bytes(*data));
}

bool TModule::TopicHasContent(int id) {
    TTopic* topic = FTopics.Find(id);
    if (!topic)
        return false;
    // In the cache 2 means not asked yet, 0 means content and 1 means none. The first question
    // settles it, so the content table is asked once for each topic.
    if (topic->HasContentCache == 2) {
        try {
            const std::optional<std::string> length = QueryTextById(
                Connection(), "select ifnull(length(data),0) from content where topic_id=?", id);
            // No row, a null and a length of 0 all count as no content. After an error the cache
            // stays at 2 and the next call tries again.
            topic->HasContentCache = length && *length != "0" ? 0 : 1;
        } catch (const ESqlError&) {
            DebugLogCaught(QStringLiteral("Content of topic ") + IdText(id) + QStringLiteral(" of \"") +
                           FTitle + u'"');
            return false;
        }
    }
    return topic->HasContentCache == 0;
}

// The size as stored, so packed content counts with its packed size.
int TModule::GetStoredDataSize(int id) const {
    try {
        TSqlStatement stmt = sql_prepare(Connection(), "select data from content where topic_id=?");
        sql_bind_int(stmt.get(), 1, id);
        return sql_step(stmt.get()) ? int(sql_column_blob(stmt.get(), 0).size()) : 0;
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Stored size of topic ") + IdText(id) + QStringLiteral(" of \"") +
                       FTitle + u'"');
        return 0;
    }
}

// ---- Devotions -------------------------------------------------------------------

bool TModule::HasDevotions() {
    // The same three values as in HasContentCache: 2 for not asked yet, 0 for yes, 1 for no. An
    // error is remembered as no, so the table is not asked again.
    if (FHasDevotions == 2) {
        bool has = false;
        try {
            has = FHasDevotionTable &&
                  sql_exec_params(Connection(), "select topic_id from devotion limit 1", {});
        } catch (const ESqlError&) {
            DebugLogCaught(QStringLiteral("Devotions of \"") + FTitle + u'"');
        }
        FHasDevotions = has ? 0 : 1;
    }
    return FHasDevotions == 0;
}

bool TModule::HasDynamicDevotionSubjects() {
    if (FHasDynamicSubjects == 2) {
        sqlite3* db = Connection();
        const bool has =
            sql_table_exists(db, "topics_flags") && sql_column_exists(db, "topics_flags", "dev_dyna_subject");
        FHasDynamicSubjects = has ? 0 : 1;
    }
    return FHasDynamicSubjects == 0;
}

TDateTime TModule::GetDevotionDate(const TTopic& topic) {
    if (!topic.HasDevotion())
        return 0;
    const TDevotionRec& devotion = topic.Devotion;
    // A month or day outside its range counts as 1, so a devotion without a month gets a date in
    // January.
    const int month = devotion.Month >= 1 && devotion.Month <= 12 ? devotion.Month : 1;
    const int day = devotion.Day >= 1 && devotion.Day <= 31 ? devotion.Day : 1;
    TDateTime date = 0;
    // A day the month does not have (30 February) is no date.
    if (!TryEncodeDate(2012, month, day, date))
        return 0;
    // A TDateTime counts days, so half a day more is noon. The morning thus sorts before the
    // evening of the same day, and a devotion for either half is placed at noon.
    return devotion.MorningOrEvening == TDevotionTime::Morning ? date : date + 0.5;
}

std::vector<TDateTime> TModule::GetDevotionDates() const {
    std::vector<TDateTime> dates;
    for (int i = 0; i < FTopics.Count(); ++i) {
        const TTopic& topic = FTopics.Items(i);
        if (!topic.HasDevotion())
            continue;
        // A devotion for every month gives one date in each month that has the day: day 31 gives
        // seven dates, day 30 gives eleven. No half day is added to these.
        if (topic.Devotion.MonthEmpty) {
            for (int month = 1; month <= 12; ++month) {
                TDateTime date = 0;
                if (TryEncodeDate(2012, month, topic.Devotion.Day, date))
                    dates.push_back(date);
            }
        } else if (const TDateTime date = GetDevotionDate(topic); date != 0) {
            dates.push_back(date);
        }
    }
    return dates;
}

TDevotionMatch TModule::FindDevotionTopicForDate(bool restrictToHalf, TDateTime date) {
    TDevotionMatch match;
    const QDate day = DateOf(date);
    if (!HasDevotions() || !day.isValid())
        return match;
    // The half of the day comes from the module clock, while the day comes from the date passed
    // in.
    const bool morning = TimeOf(ModuleClockNow()).hour() < 12;

    if (!TopicsLoaded()) {
        std::string sql =
            "select topic_id, morningOrEvening from devotion where (monthOfYear=? or monthOfYear is "
            "null) AND dayOfMonth=?";
        // A row without a half fits at any time. In the evening the condition is turned round, so
        // that rows marked 0 pass.
        if (restrictToHalf)
            sql += std::string(" AND (morningOrEvening is null OR ") + (morning ? "" : " NOT ") +
                   " morningOrEvening) ";
        sql += morning
                   ? " order by morningOrEvening desc, monthOfYear desc limit 1"
                   : " order by (case morningOrEvening when null then 100 when 0 then 99 else 101 end) asc, "
                     "monthOfYear desc limit 1";
        try {
            TSqlStatement stmt = sql_prepare(Connection(), sql);
            sql_bind_int(stmt.get(), 1, day.month());
            sql_bind_int(stmt.get(), 2, day.day());
            if (sql_step(stmt.get())) {
                match.Time = sql_column_is_null(stmt.get(), 1)    ? TDevotionTime::Either
                             : sql_column_int(stmt.get(), 1) != 0 ? TDevotionTime::Morning
                                                                  : TDevotionTime::Evening;
                match.TopicId = sql_column_int(stmt.get(), 0);
            }
        } catch (const ESqlError&) {
            DebugLogCaught(QStringLiteral("Devotion of \"") + FTitle + u'"');
        }
        return match;
    }

    const TDevotionTime now = morning ? TDevotionTime::Morning : TDevotionTime::Evening;
    for (int i = 0; i < FTopics.Count(); ++i) {
        const TTopic& topic = FTopics.Items(i);
        const TDevotionRec& devotion = topic.Devotion;
        if (devotion.Day != day.day() || (devotion.Month != day.month() && !devotion.MonthEmpty))
            continue;
        match.Time = devotion.MorningOrEvening;
        // Without the restriction a topic for the other half stands in until a fitting one is
        // found, which ends the loop; if none comes, the last one met stays.
        if (!restrictToHalf)
            match.TopicId = topic.Id;
        if (devotion.MorningOrEvening == TDevotionTime::Either || devotion.MorningOrEvening == now) {
            match.TopicId = topic.Id;
            break;
        }
    }
    return match;
}

// Example: day 5, month 3 in the morning gives "d MMM ampm"; day 12 without a month or a half
// gives "d" alone. A part is named only when the devotion has it.
std::string TModule::DefaultDevotionSubjectFormat(const TDevotionRec& devotion) {
    std::string format;
    const auto append = [&](const char* part) {
        if (!format.empty())
            format += ' ';
        format += part;
    };
    if (devotion.Day >= 1 && devotion.Day <= 31)
        append("d");
    if (devotion.Month >= 1 && devotion.Month <= 12)
        append("MMM");
    if (devotion.MorningOrEvening != TDevotionTime::Either)
        append("ampm");
    return format;
}

TModule::TDevotionWords TModule::DevotionWords() const {
    TDevotionWords words;
    words.Format = GetConfigText("devotion.subject.format");
    // The system's words for the two halves are found by formatting a time just after midnight and
    // one just after noon.
    words.Am = GlobalUtils::FormatTimePattern(QStringLiteral("tt"), EncodeTime(0, 0, 0, 1));
    words.Pm = GlobalUtils::FormatTimePattern(QStringLiteral("tt"), EncodeTime(12, 0, 0, 1));
    // These tests respect case, so the way the module's format writes the mark decides the case of
    // the words.
    if (words.Format.contains(QStringLiteral("AMPM"))) {
        words.Am = words.Am.toUpper();
        words.Pm = words.Pm.toUpper();
    }
    if (words.Format.contains(QStringLiteral("ampm"))) {
        words.Am = words.Am.toLower();
        words.Pm = words.Pm.toLower();
    }
    // The module's own words come last and replace the others, so they keep their spelling
    // whatever the case of the mark.
    if (const QString am = GetConfigText("devotion.time.am"); !am.isEmpty())
        words.Am = am;
    if (const QString pm = GetConfigText("devotion.time.pm"); !pm.isEmpty())
        words.Pm = pm;
    return words;
}

std::string TModule::DevotionCaption(const TTopic& topic, const std::string& dynamicSubject,
                                     const TDevotionWords& words) const {
    // Without a usable date there is nothing to format and the stored subject stays as it is.
    const TDateTime date = GetDevotionDate(topic);
    if (date == 0)
        return topic.Subject;
    QString pattern = UTF8ToWide(dynamicSubject);
    // The topic's own pattern comes first, then the module's format, then one built from the parts
    // this devotion has.
    if (pattern.isEmpty())
        pattern =
            !words.Format.isEmpty() ? words.Format : UTF8ToWide(DefaultDevotionSubjectFormat(topic.Devotion));
    QString caption = GlobalUtils::FormatDatePattern(pattern, date);
    // Done after the date is formatted, so the words for the halves are not themselves read as
    // date letters.
    caption.replace(QStringLiteral("ampm"),
                    topic.Devotion.MorningOrEvening == TDevotionTime::Morning ? words.Am : words.Pm,
                    Qt::CaseInsensitive);
    // The stored subject goes in last and as it is: a module's pattern is
    // never a format that could read more than that one text, and the
    // subject's own words are not taken for "ampm".
    if (words.Format.contains(QStringLiteral("%s")))
        caption = FormatMessage(caption, {UTF8ToWide(topic.Subject)});
    return WideToUTF8(caption);
}
