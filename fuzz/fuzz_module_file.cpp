// A module file (.ovm) opened from fuzzed contents: the file is made with
// the program's own schema for the kind, then changed by the input's SQL
// statements (config rows, topics, their tree and content, a commentary's
// "bible_refs", a reading plan's sessions), then opened as the module
// manager opens it and read through the module: the topic list flat,
// grouped and as a tree, every topic's caption, content (through the SQL
// decompress()), type, link record and rich-text document, the verse
// lookups, the sessions. A damaged file gives the store's clear error,
// never a crash.
// Input: one byte of modes (kind, compression, Strong's numbers), then SQL
// statements (see FuzzSql.h for what they may do).

#include "FuzzSupport.h"

#include "FuzzSql.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/sql/ovSQLite3.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "store/ModuleFormat.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"

#include <sqlite3.h>


#include <map>
#include <memory>

namespace {

constexpr TModuleKind Kinds[] = {TModuleKind::Book, TModuleKind::Dictionary, TModuleKind::Commentary,
                                 TModuleKind::Media, TModuleKind::ReadingPlan};

// Everything a reader of the module asks of one topic.
void ReadTopic(TModule& module, int id) {
    module.GetTopicCaption(id);
    module.TopicExists(id);
    module.GetTopicAnchor(id);
    module.GetTopicMetaRec(id);
    module.ResolveLinkTopic(id);
    module.GetStoredDataSize(id);
    module.GetTopicVerseRange(id);
    for (const bool resolve : {false, true}) {
        const std::string type = module.GetTopicContentType(id, resolve);
        const std::optional<QByteArray> content = module.ReadTopicContent(id, resolve);
        if (!content)
            continue;
        const std::string_view bytes(content->constData(), size_t(content->size()));
        ModuleFormat::DetectContentType(bytes);
        if (ModuleFormat::IsMetaText(bytes))
            ModuleFormat::ParseMetaRec(bytes);
        TRVStyle sheet;
        TRVDocument part(sheet);
        ModuleFormat::LoadTopicDocument(part, bytes, type);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    Fuzz::StartProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 12000)
        return 0;
    const uint8_t modes = data[0];
    const TModuleKind kind = Kinds[(modes & 7) % 5];
    // The module's path names a file, as the manager's modules do; its
    // rows live in memory, made afresh for each input.
    static const QString path = Fuzz::EmptyFile(QStringLiteral("fuzz.ovm"));
    // The new file of each kind, with and without Strong's numbers, made once.
    static std::map<int, Fuzz::TDatabaseTemplate> made;
    const int key = int(kind) * 2 + (modes & 0x10 ? 1 : 0);
    if (!made.contains(key))
        made.emplace(key, Fuzz::TDatabaseTemplate([&](sqlite3* db) {
                         TNewModuleInfo info;
                         info.Title = QStringLiteral("Fuzz");
                         info.Abbreviation = QStringLiteral("FZ");
                         info.StrongNumbers = modes & 0x10;
                         const TSqlConnection file = ModuleFormat::CreateModuleFile(kind, QStringLiteral(":memory:"), info);
                         sqlite3_backup* copy = sqlite3_backup_init(db, "main", file.get(), "main");
                         if (!copy || sqlite3_backup_step(copy, -1) != SQLITE_DONE)
                             std::abort();
                         sqlite3_backup_finish(copy);
                     }));
    try {
        TSqlConnection db = made.at(key).Copy();
        if (modes & 0x08)
            sql_exec(db.get(), "insert into config(name, value) values('compressed', '1')");
        if (!Fuzz::ApplyStatements(db.get(), std::string(Fuzz::Bytes(data + 1, size - 1))))
            return 0;

        TModuleConfig config = ReadModuleConfig(db.get());
        int type = 0;
        if (!TryStrToInt(config.Value("type"), type) || !ModuleKindOfFileType(type))
            return 0;
        std::unique_ptr<TModule> module = CreateModuleObject(type, std::move(db), std::move(config), path);
        module->GetTooltipText();
        module->GetCaptionWithAuthor();
        module->GetContentRowCount();
        for (const int level : {FlatTopicLevel, 2, TopicHierarchyLevel}) {
            module->LoadTopicList(level);
            module->GetChildTopicCount(0);
        }
        int visited = 0;
        for (int id : module->GetTopicIdsInTreeOrder()) {
            if (++visited > 50)
                break;
            ReadTopic(*module, id);
            module->GetNextTopicId(id, true);
            module->GetPrevTopicId(id, true);
            module->GetParentTopicId(id);
        }
        module->FindTopics(QStringLiteral("a"));

        TBCVR found;
        module->CommentExists({MakeBCV(43, 3, 16), 0}, found);
        std::vector<std::string> positions;
        std::vector<int> topics;
        module->CommentsExist({MakeBCV(43, 3, 1), MakeBCV(43, 3, 36)}, positions, topics);
        if (auto* plan = dynamic_cast<TReadingPlan*>(module.get())) {
            const TReadingPlanSessions sessions = plan->LoadSessions(true);
            for (const TReadingPlanSession& session : sessions)
                plan->GetSession(session.Sid);
            plan->GetTodaySessions();
            plan->GetPendingSessions();
            plan->IsBehindSchedule();
            plan->GetCreateDate();
            plan->GetDaysOfWeek();
        }
        bool partial = true;
        module->SearchWordIndex(QStringLiteral("love"), partial);
    } catch (const Exception&) {
        // A damaged file: the store's clear error.
    }
    return 0;
}
