#pragma once
// The maintenance actions of the module properties over all topics of one
// module: each topic is loaded into a work editor that is never shown,
// changed there and stored again, in one transaction per action. A topic
// that fails is skipped; a failure outside the topics rolls back.

#include <QString>
#include <functional>
#include <string>

class TModule;
class TRichViewEdit;

// The actions of the properties' list, in its order.
enum class TModuleAction {
    PrepareForDistribution,
    DetectVerseRefs,
    ConvertToRtf,
    DeleteUserFormatting,
    MakeUserFormattingPermanent,
    RebuildSubjectIndex,
};
inline constexpr int ModuleActionCount = 6;

namespace ModuleActions {

// The English texts of the list, in its order.
QString ActionText(TModuleAction action);
// The message key that refuses the action on the module when it is run;
// empty when it may run.
std::string RefusalKey(TModuleAction action, const TModule& module);
// The message key that refuses the action as soon as it is chosen (the
// subject index of a module that is no dictionary); empty when it may be.
std::string ChoiceRefusalKey(TModuleAction action, const TModule& module);

// How a run over the topics went.
struct TTopicRun {
    int Topics = 0; // the topics collected
    int Done = 0;   // stored again
    int Failed = 0; // skipped after an error
    bool Committed = false;
    // The user gave the run up (a Cancel while it waited for pictures): it
    // was rolled back.
    bool GivenUp = false;
    // The error that rolled the run back; empty when none.
    QString Error;
    // The error of the work after the commit (the module's content type,
    // compacting the file); empty when none.
    QString CompactError;
};

// Over one module and a work editor.
class TModuleActionRunner {
public:
    TModuleActionRunner(TModule& module, TRichViewEdit& work);

    // The topics with content, link records among them.
    std::vector<int> TopicsWithContent() const;
    std::vector<int> RvfTopics() const;

    // Every verse reference of each topic (not the link records) made a
    // link and the topic stored as "rvf"; existing links are left alone
    // unless overwrite. withVerseContext: a commentary's topic gives its
    // first verse's book and chapter as context. The module's content type
    // becomes "rvf". SkipExistingLinks is cleared in every case.
    TTopicRun DetectVerseRefs(bool overwrite, bool withVerseContext);
    // Each "rvf" topic (not the link records) stored as RTF; the module's
    // content type becomes "rtf". No such topic: nothing changes. A topic's
    // pictures from outside are waited for with the window answering (a
    // Cancel gives the run up); a topic whose RTF would not hold each of
    // its pictures (one RTF cannot carry: a GIF, BMP or ICO that cannot be
    // drawn) stays as it is, among the failed.
    TTopicRun ConvertToRtf();
    // With lowLevel, each "rvf" topic stored again as the editor writes it
    // (one transaction); then the search index dropped and the file
    // compacted.
    TTopicRun Prepare(bool lowLevel);
    // The developers' fixes: paragraphs at least 20 high with a space of 8
    // after them, every topic (not the link records) stored as "rvf" and
    // the content types reset, all in the run's transaction.
    TTopicRun CustomFixes();

    // Progress: the topic about to be done (1-based) and their number.
    std::function<void(int index, int count)> OnTopic;

private:
    // Loads the topic into the cleared editor and formats it.
    bool LoadIntoWork(int topicId);
    // Each topic through step in one transaction; beforeCommit runs in it
    // after the topics (its failure rolls the run back), finish after the
    // commit, followed by compacting the file.
    template <class TStep>
    TTopicRun RunOverTopics(const std::vector<int>& topics, bool skipLinkRecords, TStep step,
                            const std::function<void()>& beforeCommit, const std::function<void()>& finish);

    TModule& FModule;
    TRichViewEdit& FWork;
};

} // namespace ModuleActions
