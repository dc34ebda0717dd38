// Work that waits for pictures, run with the window answering: its thread
// waits while this one serves events; after about half a second a progress
// dialog with Cancel shows; Cancel, the window's close and the end of the
// event loops (the program's end) give the work up, its wait for a picture
// ending at once. Pictures that hang come from the tests' helper beside
// this program; every wait is for the dialog or the work's own signal.

#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richview/RVWaitingWork.h"
#include "tests/support/CloseBox.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/SlowPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

using namespace SlowPictures;

const QByteArray Hanging = Marked(MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF), "hang");

// The end of every event loop running, as the program's SIGTERM makes it;
// then the loops are let run again (QCoreApplication::exec clears the end).
void EndTheLoops() {
    QCoreApplication::exit(0);
}
void LetLoopsRunAgain() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST(WaitingWork, WorkThatEndsIsDoneAndItsErrorsComeBack) {
    QWidget window;
    TWaitingWork waiting(&window);
    int runs = 0;
    EXPECT_TRUE(waiting.Run([&](TWaitingWork::TProgress&) { ++runs; }));
    EXPECT_THROW(waiting.Run([](TWaitingWork::TProgress&) { throw std::runtime_error("broken"); }),
                 std::runtime_error);
    EXPECT_TRUE(waiting.Run([&](TWaitingWork::TProgress&) { ++runs; }));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(waiting.GivenUp());
}

// The window answers before the dialog shows: a call queued to this thread
// runs while the work waits for it.
TEST(WaitingWork, EventsAreServedWhileTheWorkWaits) {
    QWidget window;
    std::atomic<bool> served = false;
    QTimer::singleShot(0, &window, [&served] { served = true; });
    TWaitingWork waiting(&window);
    EXPECT_TRUE(waiting.Run([&served](TWaitingWork::TProgress&) {
        while (!served)
            QThread::msleep(5);
    }));
}

// Each way of giving up ends the work's wait for a picture that hangs: the
// dialog's Cancel, the window closed while the dialog shows or before it
// shows (by a call the work queues once it waits), the program's end.
TEST(WaitingWork, CancelTheWindowsCloseAndTheEndGiveTheWorkUp) {
    enum class THow { Cancel, CloseWithDialog, CloseBeforeDialog, End };
    const struct {
        const char* Name;
        THow How;
    } cases[] = {
        {"Cancel", THow::Cancel},
        {"the window closed over the dialog", THow::CloseWithDialog},
        {"the window closed before the dialog", THow::CloseBeforeDialog},
        {"the event loops ended", THow::End},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget window;
        window.show();
        TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& dialog) {
            EXPECT_EQ(dialog.parentWidget(), &window);
            switch (c.How) {
            case THow::Cancel:
                if (auto* button = dialog.findChild<QPushButton*>())
                    button->click();
                break;
            case THow::CloseWithDialog:
                window.close();
                break;
            case THow::End:
                EndTheLoops();
                break;
            case THow::CloseBeforeDialog:
                break;
            }
        }));
        TWaitingWork waiting(&window);
        Metafile::TRefusal why = Metafile::TRefusal::None;
        const bool done = waiting.Run([&](TWaitingWork::TProgress&) {
            if (c.How == THow::CloseBeforeDialog)
                QMetaObject::invokeMethod(&window, [&window] { window.close(); }, Qt::QueuedConnection);
            PictureHelper::Render(Hanging, QSize(), QRect(), &why);
        });
        if (c.How == THow::End)
            LetLoopsRunAgain();
        EXPECT_FALSE(done);
        EXPECT_TRUE(waiting.GivenUp());
        EXPECT_EQ(why, Metafile::TRefusal::Pending) << "the wait was given up";
        int later = 0;
        EXPECT_FALSE(waiting.Run([&later](TWaitingWork::TProgress&) { ++later; })) << "a run after is given up";
        EXPECT_EQ(later, 0);
    }
}

// Work that stores what the user made lets a close of its window wait: the
// work finishes and the window closes after it; Cancel gives the close up
// with the work, and the window stays.
TEST(WaitingWork, WorkThatFinishesFirstHoldsTheWindowsCloseUntilItIsDone) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "the window closed, then Cancel" : "the window closed, the work done");
        QWidget window;
        window.show();
        std::atomic<bool> closed = false;
        TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& dialog) {
            if (!closed) {
                window.close();
                EXPECT_TRUE(window.isVisible()) << "closed while the work ran";
                closed = true;
            }
            if (cancel)
                if (auto* button = dialog.findChild<QPushButton*>())
                    button->click();
        }));
        TWaitingWork waiting(&window, QString(), TWaitingWork::TOnClose::FinishFirst);
        Metafile::TRefusal why = Metafile::TRefusal::None;
        const bool done = waiting.Run([&](TWaitingWork::TProgress&) {
            if (cancel) {
                PictureHelper::Render(Hanging, QSize(), QRect(), &why);
                return;
            }
            while (!closed)
                QThread::msleep(5);
        });
        EXPECT_EQ(done, !cancel);
        EXPECT_TRUE(window.isVisible());
        QElapsedTimer bound;
        bound.start();
        while (window.isVisible() && !cancel && bound.elapsed() < TModalAnswer::BoundMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.isVisible(), cancel);
    }
}

class TClosedWindow : public QMainWindow {
public:
    int Closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++Closes;
        QMainWindow::closeEvent(event);
    }
};

// While the dialog shows, the close box of the window it waits over, or of
// a main window, gives the work up, and the window closes once the dialog
// is gone (Qt drops a close of a window the dialog blocks: the close box did
// nothing, and the work waited on). Runs on X11 (xvfb-run: the test of the
// same name with "OnX11"); skipped on the offscreen platform.
TEST(WaitingWorkOnX11, TheCloseBoxOfABlockedWindowGivesTheWorkUpAndClosesIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the close box is the X11 window manager's";
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "the window waited over" : "another main window");
        TClosedWindow main;
        main.show();
        QWidget other;
        other.show();
        QWidget& over = watched ? static_cast<QWidget&>(main) : other;
        bool clicked = false;
        TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog&) {
            if (!clicked)
                clicked = CloseBox::Click(main);
        }));
        TWaitingWork waiting(&over);
        Metafile::TRefusal why = Metafile::TRefusal::None;
        EXPECT_FALSE(waiting.Run([&](TWaitingWork::TProgress&) { PictureHelper::Render(Hanging, QSize(), QRect(), &why); }));
        EXPECT_TRUE(clicked);
        EXPECT_EQ(why, Metafile::TRefusal::Pending) << "the wait was given up";
        EXPECT_EQ(main.Closes, 0) << "closed while the work ran";
        QElapsedTimer bound;
        bound.start();
        while (main.Closes == 0 && bound.elapsed() < TModalAnswer::BoundMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(main.Closes, 1);
        EXPECT_FALSE(main.isVisible());
    }
}

// Work that finishes first: the close box of a main window it blocks gives
// nothing up; the window closes once the work is done.
TEST(WaitingWorkOnX11, TheCloseBoxWaitsForWorkThatFinishesFirst) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the close box is the X11 window manager's";
    TClosedWindow main;
    main.show();
    QWidget dialog;
    dialog.show();
    std::atomic<bool> clicked = false;
    TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog&) {
        if (!clicked)
            clicked = CloseBox::Click(main);
    }));
    TWaitingWork waiting(&dialog, QString(), TWaitingWork::TOnClose::FinishFirst);
    EXPECT_TRUE(waiting.Run([&](TWaitingWork::TProgress&) {
        while (!clicked)
            QThread::msleep(5);
    }));
    EXPECT_EQ(main.Closes, 0) << "closed while the work ran";
    QElapsedTimer bound;
    bound.start();
    while (main.Closes == 0 && bound.elapsed() < TModalAnswer::BoundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(main.Closes, 1);
}

} // namespace
