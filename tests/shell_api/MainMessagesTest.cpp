// The main window's message table.

#include "shell/api/MainMessages.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// --- Message table --------------------------------------------------------------------------------

TEST(MainMessages, PostedMessagesArriveInOrderAndSentOnesAnswer) {
    TMainMessageTable table;
    // The table is installed for the whole program, so the one before is kept and put back at the
    // end.
    TMainMessageTable* previous = SetMainMessageTable(&table);
    QList<intptr_t> seen;
    table.SetHandler(WM_OV_POSTSTARTUP, [&](const TMainMessageEvent& m) -> intptr_t {
        seen << m.WParam();
        return 0;
    });
    table.SetHandler(WM_OV_GETVIEWINFOS, [](const TMainMessageEvent& m) -> intptr_t { return m.WParam() + m.LParam(); });
    PostMainMessage(WM_OV_POSTSTARTUP, 1);
    PostMainMessage(WM_OV_POSTSTARTUP, 2);
    EXPECT_TRUE(seen.isEmpty()) << "a posted message waits for the event loop";
    // Delivers what was posted to this table without running a full event loop.
    QCoreApplication::sendPostedEvents(&table);
    EXPECT_EQ(seen, (QList<intptr_t>{1, 2}));
    // A send returns the handler's own result, here 2 + 40.
    EXPECT_EQ(SendMainMessage(WM_OV_GETVIEWINFOS, 2, 40), 42);
    EXPECT_EQ(SendMainMessage(WM_OV_FIRSTRUN), 0) << "no handler: ignored";

    // A worker thread's send waits for the GUI thread's handler.
    intptr_t fromThread = -1;
    QThread* worker = QThread::create([&] { fromThread = SendMainMessage(WM_OV_GETVIEWINFOS, 5, 5); });
    worker->start();
    // Events must keep running while the worker is busy. Its send is answered on this thread, so a
    // plain wait() here would leave both threads waiting for each other.
    while (!worker->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker->wait();
    delete worker;
    EXPECT_EQ(fromThread, 10);
    SetMainMessageTable(previous);
}

// Compares every pair from the two lists, so a number added to either one is checked without
// changing this test.
TEST(MainMessages, NoMainWindowNumberIsTakenByAnotherWindow) {
    for (const int number : MainWindowMessages())
        for (const int other : OtherWindowsMessages())
            EXPECT_NE(number, other);
}

} // namespace
