/*
 * Carries out the maintenance actions on the topics of one module, and holds the rules on which
 * module may have which action. A run collects topic ids, then takes each one through the work
 * editor: loaded, changed there, written back with its content type. RunOverTopics gives these
 * runs their common frame of one transaction, a count of what was done and failed, and a last
 * stage after the commit. The work editor is shared by all topics of a run, so LoadIntoWork has to
 * succeed before a step may store what the editor holds. Errors within a run come back in
 * TTopicRun rather than as exceptions.
 */
#include "modules/manage/ModuleActions.h"

#include "foundation/sql/ovSQLite3.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/TopicRenderer.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVWaitingWork.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "studytools/clipboard/ovDetectVerseRefs.h"

#include <QCoreApplication>

namespace ModuleActions {

namespace {

// Goes by the C++ class of the module, not by its stored kind.
bool IsDictionary(const TModule& module) {
    return dynamic_cast<const TDictionary*>(&module) != nullptr;
}

QString ErrorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// Clears the detection's switch whatever way the run ends.
struct TSkipLinksScope {
    // The switch is global to the detection code, so it stays set for whatever detects references
    // while this object lives.
    explicit TSkipLinksScope(bool skip) { ovDetectVerseRefs::SkipExistingLinks = skip; }
    // Sets the switch to false rather than to its former value, so these scopes must not be
    // nested.
    ~TSkipLinksScope() { ovDetectVerseRefs::SkipExistingLinks = false; }
    // A copy would clear the switch when it is destroyed, while the first object still needs it.
    TSkipLinksScope(const TSkipLinksScope&) = delete;
    TSkipLinksScope& operator=(const TSkipLinksScope&) = delete;
};

} // namespace

// The settings tab fills its action box by casting 0 to ModuleActionCount - 1 to the enum and
// asking here for each text, so a new action needs a case here and a higher count.
QString ActionText(TModuleAction action) {
    switch (action) {
    case TModuleAction::PrepareForDistribution:
        return QStringLiteral("Prepare module for distribution...");
    case TModuleAction::DetectVerseRefs:
        return QStringLiteral("Detect all verse references...");
    case TModuleAction::ConvertToRtf:
        return QStringLiteral("Convert module content to rtf...");
    case TModuleAction::DeleteUserFormatting:
        return QStringLiteral("Delete all user formatting from non-user module...");
    case TModuleAction::MakeUserFormattingPermanent:
        return QStringLiteral("Make permanent all user formatting from non-user module...");
    case TModuleAction::RebuildSubjectIndex:
        return QStringLiteral("Recreate the search index for subjects...");
    }
    // Reached only by a value outside the enum, which gets an empty text.
    return {};
}

// Detection and RTF conversion rewrite the topics themselves and therefore want a user module. The
// two actions on user formatting want the opposite, a non-user module, and the subject index
// depends on what the module says it can build. The result is a message key, not a text, and the
// caller looks it up.
std::string RefusalKey(TModuleAction action, const TModule& module) {
    switch (action) {
    case TModuleAction::PrepareForDistribution:
        return {};
    case TModuleAction::DetectVerseRefs:
    case TModuleAction::ConvertToRtf:
        return module.GetIsUserModule() ? std::string() : "rc_mp_useronly";
    case TModuleAction::DeleteUserFormatting:
        return module.GetIsUserModule() ? "rc_mp_nonuseronly" : std::string();
    case TModuleAction::MakeUserFormattingPermanent:
        return module.GetIsUserModule() ? "rc_mp_nonuseronly" : std::string();
    case TModuleAction::RebuildSubjectIndex:
        return module.CanAutoBuildWordIndex() ? std::string() : "rc_mp_notallowed";
    }
    return {};
}

// Asked when the action is picked from the list, before RefusalKey is asked at the run. Only the
// subject index can be refused this early.
std::string ChoiceRefusalKey(TModuleAction action, const TModule& module) {
    return action == TModuleAction::RebuildSubjectIndex && !IsDictionary(module) ? "rc_mp_cmtsonly"
                                                                                 : std::string();
}

// Both arguments are kept as references, so the module and the editor must outlive the runner.
TModuleActionRunner::TModuleActionRunner(TModule& module, TRichViewEdit& work)
    : FModule(module), FWork(work) {}

// The empty filter takes topics of every content type, where RvfTopics asks for one.
std::vector<int> TModuleActionRunner::TopicsWithContent() const {
    return FModule.GetTopicIdsWithContent({});
}

std::vector<int> TModuleActionRunner::RvfTopics() const {
    return FModule.GetTopicIdsWithContent("rvf");
}

// Clears the editor first, so that nothing of the topic before can be stored under this id.
// Formatting is done even when the load fails. On false the editor does not hold the topic, and
// the steps throw instead of storing it.
bool TModuleActionRunner::LoadIntoWork(int topicId) {
    FWork.Clear();
    RvBookUtil::TTopicLoad load;
    load.Fonts = RvBibleUtil::ReadTopicFonts();
    load.Module = &FModule;
    load.TopicId = topicId;
    load.View = &FWork;
    const bool loaded = RvBookUtil::LoadTopic(FWork.Document(), load);
    FWork.Format();
    return loaded;
}

// Runs step over the topics and counts the outcome. A skipped link record counts neither as done
// nor as failed, while a step that returns early counts as done. With 10 topics, 2 of them link
// records and 1 that throws, the result is Topics 10, Done 7, Failed 1.
template <class TStep>
TTopicRun TModuleActionRunner::RunOverTopics(const std::vector<int>& topics, bool skipLinkRecords, TStep step,
                                             const std::function<void()>& beforeCommit,
                                             const std::function<void()>& finish) {
    TTopicRun run;
    run.Topics = int(topics.size());
    try {
        // Declared inside the try block, so a transaction that was not committed is already gone
        // when a handler below fills in the result.
        TSqlTransaction transaction(FModule.Connection());
        for (int i = 0; i < run.Topics; ++i) {
            const int id = topics[size_t(i)];
            if (OnTopic)
                OnTopic(i + 1, run.Topics);
            // Lets the progress text repaint. Keys and clicks stay queued, so the user cannot
            // start something else on the module in the middle of the transaction.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            try {
                if (skipLinkRecords && FModule.IsMetaTopic(id))
                    continue;
                step(id);
                ++run.Done;
            } catch (const EWritingGivenUp&) {
                // Handlers are tried in order, so this one stands before the general one. Counted
                // there as a failed topic, a Cancel would not end the run.
                throw;
            } catch (const std::exception&) {
                // One bad topic does not end the run. The loop goes on and the other topics are
                // still committed.
                ++run.Failed;
            }
        }
        if (beforeCommit)
            beforeCommit();
        // Reads the topic list again at the level it already has, before the commit, so a failure
        // here also rolls the run back.
        FModule.LoadTopicList(FModule.AlphaTreeLevel());
        // Committed is set after this call returns, so it stays false when the commit itself
        // throws.
        transaction.Commit();
        run.Committed = true;
    } catch (const EWritingGivenUp&) {
        // Error stays empty here, so a caller that tests only Error would take a given-up run for
        // a good one.
        run.GivenUp = true;
        return run;
    } catch (const std::exception& error) {
        run.Error = ErrorText(error);
        return run;
    }
    // SQLite refuses to vacuum inside a transaction, so this stage has to follow the commit. An
    // error here leaves the topics stored and goes to CompactError. Without a finish function the
    // vacuum is left out too.
    if (finish) {
        try {
            finish();
            sql_exec(FModule.Connection(), "vacuum;");
        } catch (const std::exception& error) {
            run.CompactError = ErrorText(error);
        }
    }
    return run;
}

TTopicRun TModuleActionRunner::DetectVerseRefs(bool overwrite, bool withVerseContext) {
    // Skipping existing links is the reverse of overwriting them. The object lives until the run
    // has returned.
    TSkipLinksScope skip(!overwrite);
    // Null for a module that is no commentary. Its topics then get no verse context, whatever the
    // caller asked for.
    auto* commentary = dynamic_cast<TCommentary*>(&FModule);
    return RunOverTopics(
        TopicsWithContent(), true,
        [&](int id) {
            if (!LoadIntoWork(id))
                throw std::runtime_error("topic not read");
            // Zero for both means that no context is given. For a commentary topic that starts at
            // chapter 3 of a book, that book and 3 are passed on.
            int book = 0, chapter = 0;
            if (withVerseContext && commentary) {
                const TBCVR range = commentary->GetTopicVerseRange(id);
                book = BCVBook(range.First);
                chapter = BCVChapter(range.First);
            }
            ovDetectVerseRefs::DetectVerseRefsInEditor(FWork, true, book, chapter);
            // The stored data and the topic's content type have to change together, or the topic
            // would later be read in the wrong format.
            FModule.StoreTopicData(id, SaveRVF(FWork.Document()));
            FModule.SetTopicContentType(id, "rvf");
        },
        {}, [this] { FModule.SetContentType("rvf"); });
}

TTopicRun TModuleActionRunner::ConvertToRtf() {
    const std::vector<int> topics = RvfTopics();
    // Returns before any transaction is opened. Topics is 0 and Committed false, with no error.
    if (topics.empty())
        return {};
    // One wait for the whole run: its dialog, once shown, stays, and a
    // Cancel gives up the run.
    TWaitingWork waiting(FWork.window());
    return RunOverTopics(
        topics, true,
        [&](int id) {
            // The type is asked again for the single topic. One that is not "rvf" is left alone
            // but still counted in Done.
            if (FModule.GetTopicContentType(id, false) != "rvf")
                return;
            if (!LoadIntoWork(id))
                throw std::runtime_error("topic not read");
            const TRVDocument& document = FWork.Document();
            std::string rtf;
            // False means that the user cancelled the wait. The exception passes the per-topic
            // handler and ends the whole run.
            if (!SaveRTFWaiting(waiting, document, rtf, RVPictureOut::TPurpose::Stored))
                throw EWritingGivenUp();
            // The style sheet is declared before the document that uses it, so it is destroyed
            // after it.
            TRVStyle backSheet;
            TRVDocument back(backSheet);
            // The RTF is read back and its pictures are counted before the original is replaced. A
            // topic with 3 pictures whose RTF gives back only 2 throws here, keeps its "rvf" data
            // and counts as failed.
            if (!LoadRTF(back, rtf) || RVPictureOut::PictureCount(back) != RVPictureOut::PictureCount(document))
                throw std::runtime_error("a picture RTF cannot carry");
            FModule.StoreTopicData(id, rtf);
            FModule.SetTopicContentType(id, "rtf");
        },
        {}, [this] { FModule.SetContentType("rtf"); });
}

// Link records are not filtered out by the run here. The type test in the step passes over
// whatever is not "rvf".
TTopicRun TModuleActionRunner::Prepare(bool lowLevel) {
    TTopicRun run;
    if (lowLevel) {
        run = RunOverTopics(TopicsWithContent(), false,
                            [&](int id) {
                                if (FModule.GetTopicContentType(id, false) != "rvf")
                                    return;
                                if (!LoadIntoWork(id))
                                    throw std::runtime_error("topic not read");
                                FModule.StoreTopicData(id, SaveRVF(FWork.Document()));
                            },
                            {}, {});
    }
    // Done with or without the low-level pass, and also after a pass that failed. It stands
    // outside the run's error handling, so an exception from it reaches the caller.
    FModule.DropSearchIndex();
    return run;
}

TTopicRun TModuleActionRunner::CustomFixes() {
    // Decides below which table holds the topics: "topics" for a dictionary, "bible_refs" for
    // other modules.
    const bool dictionary = IsDictionary(FModule);
    // Link records are left alone: loaded, a record is its target's text,
    // and stored again it would be a copy of that in place of the link.
    return RunOverTopics(
        TopicsWithContent(), true,
        [&](int id) {
            // A topic that is not read is left as it is, never stored empty.
            if (!LoadIntoWork(id))
                throw std::runtime_error("topic not read");
            // The changes from here on are made to the loaded document and its style sheet in the
            // editor. They reach the module only through the store at the end of the step.
            SetNoteNumbering(FWork.Document(), TRVNoteKind::Endnote, TRVSeqType::Decimal);
            for (TRVParaStyle& style : FWork.Style().ParaStyles()) {
                style.LineSpacingType = TRVLineSpacingType::AtLeast;
                style.LineSpacing = 20;
                style.SpaceAfter = 8;
            }
            FWork.Format();
            FModule.StoreTopicData(id, SaveRVF(FWork.Document()));
        },
        // In the run's transaction: a statement that fails takes the topics
        // back with it.
        [this, dictionary] {
            sqlite3* db = FModule.Connection();
            // In SQLite "is not" also matches rows whose type is null, which "<>" would pass over.
            // Rows marked 'meta' keep their mark.
            sql_exec(db, dictionary
                             ? "update topics set content_type = null where content_type is not 'meta'"
                             : "update bible_refs set content_type = null where content_type is not 'meta'");
            // Deleting before inserting leaves one "content.type" row, whether or not there was
            // one before.
            sql_exec(db, "delete from config where name = 'content.type'");
            sql_exec(db, "insert into config(name, value) values('content.type', 'rvf')");
        },
        [this] { FModule.SetContentType("rvf"); });
}

} // namespace ModuleActions
