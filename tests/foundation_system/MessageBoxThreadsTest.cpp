#include "foundation/system/MessageBoxService.h"
#include "foundation/base/ScopedHook.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// A recording handler, installed for the test.
class BoxesFromOtherThreads : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            ++shown;
            shownOn = QThread::currentThread();
            if (request.text == QLatin1String("throw"))
                throw std::runtime_error("no screen");
            return IDRETRY;
        });
    }
    void TearDown() override { SetMessageBoxHandler(previous); }

    // Asks on a worker thread while this thread runs its event loop.
    int AskFromWorker(const QString& text) {
        std::atomic<bool> done = false;
        int answer = 0;
        std::thread worker([&] {
            try {
                answer = ShowMessageBox(text, MB_RETRYCANCEL);
            } catch (const std::runtime_error&) {
                answer = -1;
            }
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
        return answer;
    }

    TMessageBoxHandler previous;
    std::atomic<int> shown = 0;
    std::atomic<QThread*> shownOn = nullptr;
};

TEST_F(BoxesFromOtherThreads, AreShownOnTheApplicationsThread) {
    EXPECT_EQ(AskFromWorker(QStringLiteral("Try again?")), IDRETRY);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownOn, QCoreApplication::instance()->thread());
    // What the handler throws reaches the thread that asked.
    EXPECT_EQ(AskFromWorker(QStringLiteral("throw")), -1);
}

// The application's thread waits for the worker: the box is withdrawn and
// answered with its default button rather than waited for for ever.
TEST_F(BoxesFromOtherThreads, AreAnsweredByDefaultWhenTheApplicationsThreadIsBlocked) {
    const TScopedHook shortWait(SetMessageBoxHandOffWait, std::chrono::milliseconds(50));
    int answer = 0;
    std::thread worker([&] { answer = ShowMessageBox(QStringLiteral("Try again?"), MB_RETRYCANCEL | MB_DEFBUTTON2); });
    worker.join();
    EXPECT_EQ(answer, IDCANCEL);
    QCoreApplication::processEvents(); // the withdrawn box is not shown late
    EXPECT_EQ(shown, 0);
}

} // namespace

namespace {

// The start tells things before the program can show a box: those that
// only tell wait for the handler, in their order; questions are answered
// at once and not asked again.
TEST(KeptBoxes, WhatTheStartToldWaitsForTheHandlerQuestionsDoNot) {
    const TScopedHook<TMessageBoxHandler> none(SetMessageBoxHandler, nullptr);
    KeepMessageBoxes();
    ShowMessageBox(QStringLiteral("Running in debug mode."));
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Go on?"), MB_YESNO | MB_DEFBUTTON2), IDNO);
    TMessageBoxRequest critical;
    critical.text = QStringLiteral("The language file is corrupted");
    critical.caption = QStringLiteral("Critical Error");
    critical.flags = MB_ICONERROR;
    ShowMessageBox(critical);

    std::vector<TMessageBoxRequest> shown;
    SetMessageBoxHandler([&](const TMessageBoxRequest& request) {
        shown.push_back(request);
        return IDOK;
    });
    ShowKeptMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Running in debug mode."));
    EXPECT_EQ(shown[1].caption, QStringLiteral("Critical Error"));
    EXPECT_EQ(shown[1].flags, MB_ICONERROR);
    // Shown once; from now on a box goes straight to the handler.
    ShowKeptMessageBoxes();
    ShowMessageBox(QStringLiteral("Later"));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, QStringLiteral("Later"));
}

// Kept boxes that find no handler were on stderr already: dropped.
TEST(KeptBoxes, WithoutAHandlerTheyAreDropped) {
    const TScopedHook<TMessageBoxHandler> none(SetMessageBoxHandler, nullptr);
    KeepMessageBoxes();
    ShowMessageBox(QStringLiteral("Told on stderr"));
    ShowKeptMessageBoxes();
    std::vector<QString> shown;
    SetMessageBoxHandler([&](const TMessageBoxRequest& request) {
        shown.push_back(request.text);
        return IDOK;
    });
    ShowKeptMessageBoxes();
    EXPECT_TRUE(shown.empty());
}

} // namespace
