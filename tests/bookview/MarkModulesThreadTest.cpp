/*
 * Checks how modules are marked for a searched word or a verse, first by calling MarkModule
 * directly, then through TMarkModulesThread, which works through a list of modules on a thread of
 * its own. A request passes the modules, a word, a verse and a completion. The completion runs on
 * the test's thread while WaitFor waits, and it adds the modules and marks to calls. Several tests
 * hand the thread their own marking function to slow a pass down or watch it, and whatever that
 * function shares with the test needs a lock or an atomic.
 */
#include "bookview/MarkModulesThread.h"

#include "store/TModuleManager.h"
#include "tests/bookview/BookViewFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// John 3:16.

// A dictionary, two commentaries (one on exactly the verse, one on the
// whole passage and the next chapter as a whole) and a reading plan.
class MarkModulesTest : public BookViewFixture {
protected:
    // The order of modules is fixed here: words, exact, wide, plan. Expected marks are listed in
    // the same order. In a comment's four numbers, verses 0 to 0 mean the chapter as a whole.
    void SetUp() override {
        BookViewFixture::SetUp();
        OpenModules({
            {.Name = u"words"_qs, .Subjects = {"Lebanon", "Jerusalem"}},
            {.Name = u"exact"_qs, .Kind = TModuleKind::Commentary, .Comments = {{43, 3, 16, 16}, {43, 4, 0, 0}}},
            {.Name = u"wide"_qs, .Kind = TModuleKind::Commentary, .Comments = {{43, 3, 1, 21}}},
            {.Name = u"plan"_qs, .Kind = TModuleKind::ReadingPlan, .Config = {{"id", "plan"}}},
        });
        for (const char* id : {"words", "exact", "wide", "plan"})
            modules.push_back(Module(QLatin1String(id)));
        // A name that was not found would have put a null in the list. This stops the test before
        // a marking function dereferences it.
        ASSERT_FALSE(ModuleInArray(nullptr, modules));
    }

    // The completion's calls, in order.
    struct TCall {
        TModules Modules;
        TMarkedStyles Marks;
    };
    // Copies both lists, because they are passed by reference and are looked at only after the
    // completion has returned. It captures this, so it must not run after the fixture is gone.
    TMarkModulesThread::TCompletion Record() {
        return [this](const TModules& marked, const TMarkedStyles& marks) { calls.push_back({marked, marks}); };
    }

    TModules modules;
    std::vector<TCall> calls;
};

TEST_F(MarkModulesTest, EachModuleIsMarkedByWhatItHas) {
    // An empty want means that the request says nothing about this kind of module and its old mark
    // stays, unlike msNone, which clears the mark. A request holds the word, the verse and whether
    // word forms count. "lebanon" finds the topic "Lebanon" exactly despite its case, while
    // "Lebanons" finds it only through word forms.
    struct Case {
        const char* name;
        const char* module;
        TMarkRequest request;
        std::optional<TMarkedStyle> want;
    } const cases[] = {
        {"a word found as it is", "words", {u"lebanon"_qs, {}, false}, TMarkedStyle::msExact},
        {"a word found by its forms only", "words", {u"Lebanons"_qs, {}, true}, TMarkedStyle::msFuzzy},
        {"word forms not asked for", "words", {u"Lebanons"_qs, {}, false}, TMarkedStyle::msNone},
        {"a verse leaves a dictionary as it was", "words", {{}, John316, true}, std::nullopt},
        {"a comment on exactly the verse", "exact", {{}, John316, false}, TMarkedStyle::msExact},
        {"a comment on a passage around it", "wide", {{}, John316, false}, TMarkedStyle::msFuzzy},
        {"a comment on the whole chapter", "exact", {{}, {MakeBCV(43, 4, 2), 0}, false}, TMarkedStyle::msFuzzy},
        {"no comment", "wide", {{}, {MakeBCV(1, 1, 1), 0}, false}, TMarkedStyle::msNone},
        {"a word leaves a commentary as it was", "exact", {u"Lebanon"_qs, {}, true}, std::nullopt},
        {"a plan is never marked", "plan", {u"Lebanon"_qs, John316, true}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkModule(*Module(QLatin1String(c.module)), c.request), c.want) << c.name;
}

TEST_F(MarkModulesTest, APassReportsOneMarkPerModule) {
    TMarkModulesThread thread;
    thread.Request(modules, QString(), Record(), false, John316);
    ASSERT_TRUE(WaitFor([&] { return !calls.empty(); }));
    // One mark for each module, in the order of the request. The dictionary has nothing to say
    // about a verse and had no earlier mark, so it comes back as msNone.
    EXPECT_EQ(calls[0].Modules, modules);
    EXPECT_EQ(calls[0].Marks, (TMarkedStyles{TMarkedStyle::msNone, TMarkedStyle::msExact, TMarkedStyle::msFuzzy,
                                             TMarkedStyle::msNone}));

    // A word then: the commentaries keep their marks of the verse.
    thread.Request(modules, u"Jerusalem"_qs, Record(), false, TBCVR());
    ASSERT_TRUE(WaitFor([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls[1].Marks, (TMarkedStyles{TMarkedStyle::msExact, TMarkedStyle::msExact, TMarkedStyle::msFuzzy,
                                             TMarkedStyle::msNone}));

    // Marks go with their modules, not with their places in the request.
    const TModules reordered{modules[2], modules[0]};
    thread.Request(reordered, QString(), Record(), false, TBCVR{MakeBCV(1, 1, 1), 0});
    ASSERT_TRUE(WaitFor([&] { return calls.size() == 3; }));
    EXPECT_EQ(calls[2].Modules, reordered);
    EXPECT_EQ(calls[2].Marks, (TMarkedStyles{TMarkedStyle::msNone, TMarkedStyle::msExact}));
}

TEST_F(MarkModulesTest, ARequestWithoutWordOrVerseIsIgnored) {
    TMarkModulesThread thread;
    thread.Request(modules, QString(), Record(), false, TBCVR());
    // That nothing comes can only be shown by waiting a while, so here a WaitFor that runs out is
    // the good outcome.
    EXPECT_FALSE(WaitFor([&] { return !calls.empty(); }, 200ms));
}

TEST_F(MarkModulesTest, AQuickSecondRequestGetsTheOnlyCompletion) {
    // Guards seen, which the marking thread fills while this thread goes on to read it.
    std::mutex seenLock;
    std::vector<QString> seen;
    // Slow enough that the second request comes while the first pass runs.
    TMarkModulesThread thread([&](const TModule& module, const TMarkRequest& request) {
        {
            std::lock_guard guard(seenLock);
            seen.push_back(request.Word);
        }
        // Four modules at 40 ms take about 160 ms, far longer than the gap between the two
        // requests.
        std::this_thread::sleep_for(40ms);
        return MarkModule(module, request);
    });
    thread.Request(modules, u"Lebanon"_qs, Record(), false, TBCVR());
    thread.Request(modules, u"Jerusalem"_qs, Record(), false, TBCVR());
    ASSERT_TRUE(WaitFor([&] { return !calls.empty(); }));
    // Waits on for a second completion, which must not come: the first request's completion is
    // dropped with its pass.
    EXPECT_FALSE(WaitFor([&] { return calls.size() > 1; }, 300ms));
    EXPECT_EQ(calls[0].Marks[0], TMarkedStyle::msExact);
    std::lock_guard guard(seenLock);
    // The first word may have reached some modules, or none, but not all four. The second word
    // must have reached each of them exactly once.
    const auto first = std::count(seen.begin(), seen.end(), u"Lebanon"_qs);
    EXPECT_LT(first, qsizetype(modules.size())) << "the first pass was not abandoned";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), u"Jerusalem"_qs), qsizetype(modules.size()));
}

TEST_F(MarkModulesTest, AModuleTakenOutMidPassIsNeverReadAgain) {
    std::mutex lock;
    std::condition_variable started;
    bool inFirst = false;
    TMarkModulesThread thread([&](const TModule& module, const TMarkRequest& request) {
        // Stops the pass inside the first module: it tells the test so, then lingers for 60 ms, so
        // that the next module is taken out before its turn.
        if (&module == modules[0]) {
            {
                std::lock_guard guard(lock);
                inFirst = true;
            }
            started.notify_all();
            // The GUI thread forgets the next module meanwhile.
            std::this_thread::sleep_for(60ms);
        }
        return MarkModule(module, request);
    });
    thread.Request(modules, u"Lebanon"_qs, Record(), true, John316);
    {
        std::unique_lock guard(lock);
        // Checking the flag inside the wait covers a notification sent before the wait began. The
        // limit of five seconds turns a stuck thread into a failure instead of a hang.
        ASSERT_TRUE(started.wait_for(guard, 5s, [&] { return inFirst; }));
    }
    TModule* gone = modules[1];
    // The thread has to be told before the module is freed. After the removal modules[1] dangles,
    // so the expected lists name only places 0, 2 and 3.
    thread.ForgetModule(gone);
    // Freed at once: the sanitizer tells when the thread reads it after.
    ModuleManager()->RemoveModule(gone).reset();
    ASSERT_TRUE(WaitFor([&] { return !calls.empty(); }));
    EXPECT_EQ(calls[0].Modules, (TModules{modules[0], modules[2], modules[3]}));
    EXPECT_EQ(calls[0].Marks, (TMarkedStyles{TMarkedStyle::msExact, TMarkedStyle::msFuzzy, TMarkedStyle::msNone}));
}

TEST_F(MarkModulesTest, AThreadGoingAwayDropsItsCompletion) {
    // Counted on the marking thread and read here. Declared outside the block so that it outlives
    // the thread that uses it.
    std::atomic<int> marked = 0;
    {
        TMarkModulesThread thread([&](const TModule& module, const TMarkRequest& request) {
            ++marked;
            return MarkModule(module, request);
        });
        thread.Request(modules, u"Lebanon"_qs, Record(), false, TBCVR());
        // The pass ends and waits for this thread, which never looks.
        const auto until = std::chrono::steady_clock::now() + 5s;
        // Sleeps instead of using WaitFor, so that no completion is delivered while the thread
        // object still exists.
        while (marked < int(modules.size()) - 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
    }
    // Gives anything still queued its chance to run now that the thread is gone. Nothing may reach
    // calls.
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty());
}

} // namespace
