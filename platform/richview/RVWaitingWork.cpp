#include "platform/richview/RVWaitingWork.h"

#include "foundation/lang/ovMessages.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <thread>

// Watches the window for its close (and its end) while a run waits.
class TWaitingWork::TWatch : public QObject {
public:
    std::function<void()> OnClose;

    void Watch(QWidget* window) {
        if (FWindow == window)
            return;
        if (FWindow)
            FWindow->removeEventFilter(this);
        FWindow = window;
        if (!window)
            return;
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this] {
            if (OnClose)
                OnClose();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWindow && event->type() == QEvent::Close && OnClose)
            OnClose();
        return false;
    }

private:
    QPointer<QWidget> FWindow;
};

TWaitingWork::TWaitingWork(QWidget* window, const QString& label)
    : FWindow(window ? window->window() : QApplication::activeWindow()),
      FLabel(label.isEmpty() ? GetMessageText("rc_pictures_waiting") : label), FWatch(std::make_unique<TWatch>()) {}

TWaitingWork::~TWaitingWork() {
    if (FArrowCursor)
        QApplication::restoreOverrideCursor();
}

void TWaitingWork::ShowDialog() {
    FDialog = std::make_unique<QProgressDialog>(FLabel, GetMessageText("rc_SMsgDlgCancel"), 0, 0, FWindow.data());
    FDialog->setObjectName(QStringLiteral("dlgWaitingWork"));
    if (FWindow)
        FDialog->setWindowTitle(FWindow->windowTitle());
    FDialog->setWindowModality(Qt::ApplicationModal);
    FDialog->setAutoReset(false);
    FDialog->setAutoClose(false);
    FDialog->setMinimumDuration(0);
    FDialog->show();
    // A busy cursor set by the caller would stand over the Cancel button.
    if (QApplication::overrideCursor() && !FArrowCursor) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        FArrowCursor = true;
    }
}

bool TWaitingWork::Run(const TWork& work) {
    if (FGivenUp)
        return false;
    if (!FClock.isValid())
        FClock.start();
    struct TShared {
        std::atomic<bool> GiveUp = false;
        std::exception_ptr Error;
        TProgress Progress;
    } shared;

    enum class TWake { None, Finished, ShowDialog, GiveUp };
    TWake wake = TWake::None;
    QEventLoop loop;
    QObject context; // the worker's end is queued to it
    const auto wakeUp = [&wake, &loop](TWake why) {
        wake = why;
        loop.quit();
    };
    const auto giveUp = [&] {
        shared.GiveUp = true;
        FGivenUp = true;
    };
    bool done = false;
    std::thread thread([&shared, &work, &context, &done, &wakeUp] {
        {
            const PictureHelper::TGivingUp giving(shared.GiveUp);
            try {
                work(shared.Progress);
            } catch (const EWritingGivenUp&) {
                // given up: nothing to tell
            } catch (...) {
                shared.Error = std::current_exception();
            }
        }
        // Run joins the thread before the context goes, and the call dies
        // with the context when the loop is not served again.
        QMetaObject::invokeMethod(
            &context,
            [&done, &wakeUp] {
                done = true;
                wakeUp(TWake::Finished);
            },
            Qt::QueuedConnection);
    });

    // Set once the thread runs (its start may throw), cleared before Run
    // returns.
    FWatch->OnClose = [&] {
        giveUp();
        wakeUp(TWake::GiveUp);
    };
    FWatch->Watch(FWindow.data());
    QMetaObject::Connection canceled;
    const auto watchDialog = [&] {
        if (FDialog)
            canceled = QObject::connect(FDialog.get(), &QProgressDialog::canceled, &context, [&] {
                giveUp();
                wakeUp(TWake::GiveUp);
            });
    };
    watchDialog();

    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &context, [&] {
        if (!FDialog)
            return;
        const int total = shared.Progress.Total;
        FDialog->setMaximum(std::max(total, 0));
        if (total > 0)
            FDialog->setValue(std::min<int>(shared.Progress.Done, total));
    });
    progress.start(100);

    while (!done) {
        wake = TWake::None;
        QTimer show;
        show.setSingleShot(true);
        if (!FDialog && !FGivenUp) {
            QObject::connect(&show, &QTimer::timeout, &context, [&] { wakeUp(TWake::ShowDialog); });
            show.start(std::max<qint64>(0, ShowAfterMs - FClock.elapsed()));
        }
        // Input only while the dialog shows and the work is wanted.
        loop.exec(FDialog && !FGivenUp ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (wake == TWake::ShowDialog) {
            ShowDialog();
            watchDialog();
            continue;
        }
        if (wake != TWake::None)
            continue; // finished, or given up: served until the work ends
        // The loop ended from outside: the program ends. Its loops are not
        // served again; the work, given up, ends at once.
        giveUp();
        break;
    }
    thread.join();
    FWatch->OnClose = nullptr;
    QObject::disconnect(canceled);
    if (FGivenUp && FDialog)
        FDialog->hide();
    if (shared.Error && !FGivenUp)
        std::rethrow_exception(shared.Error);
    return !FGivenUp;
}

bool SaveRTFWaiting(TWaitingWork& waiting, const TRVDocument& document, std::string& rtf) {
    if (!RVPictureOut::HasPicturesFromOutside(document)) {
        rtf = SaveRTF(document);
        return true;
    }
    // The copy is the work's alone: the GUI thread may change the
    // document (a view reads its text back) while the work runs.
    TRVStyle sheet = document.Style();
    TRVDocument copy(sheet);
    LoadRVF(copy, SaveRVF(document));
    std::string made;
    if (!waiting.Run([&](TWaitingWork::TProgress&) {
            const RVPictureOut::TWritingPictures pictures(copy, {RVPictureOut::TTarget::Rtf});
            made = SaveRTF(copy);
        }))
        return false;
    rtf = std::move(made);
    return true;
}
