#include "platform/richview/RVWaitingWork.h"

#include "foundation/lang/ovMessages.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

// Watches the window for its close (and its end) while a run waits.
class TWaitingWork::TWatch : public QObject {
public:
    // The window's close: true holds it (the close is ignored).
    std::function<bool()> OnClose;
    std::function<void()> OnGone;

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
            if (OnGone)
                OnGone();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWindow && event->type() == QEvent::Close && OnClose && OnClose()) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> FWindow;
};

// The close box of a window a modal dialog blocks while the work runs:
// the work's own dialog, or the one the work was started from (OK of a
// modal dialog over the main window). Qt drops a window system's request
// to close a window that a modal dialog blocks, so the main window's close
// box did nothing while the dialog showed (the work ran to its end), and
// one clicked before it showed was dropped when the input held until then
// was let through (the program stayed open after the work). On X11 (where
// the program runs, through XWayland on a Wayland desktop) the window
// manager asks by a client message (WM_PROTOCOLS, WM_DELETE_WINDOW), seen
// here before Qt drops it, from the run's start: for the watched window or
// a main window, the work is given up and the window closed once the
// dialog is gone.
class TCloseBoxes final : public QAbstractNativeEventFilter {
public:
    std::function<void(QWidget& window)> OnCloseBox;

    explicit TCloseBoxes(QWidget* watched) : FWatched(watched) {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return;
        FProtocols = Atom(connection, "WM_PROTOCOLS");
        FDelete = Atom(connection, "WM_DELETE_WINDOW");
        if (FProtocols != XCB_ATOM_NONE && FDelete != XCB_ATOM_NONE)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TCloseBoxes() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    TCloseBoxes(const TCloseBoxes&) = delete;
    TCloseBoxes& operator=(const TCloseBoxes&) = delete;

    // The work's dialog, once it shows: its own close box is its Cancel.
    void SetDialog(QWidget* dialog) { FDialog = dialog; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !OnCloseBox)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->type != FProtocols || client->data.data32[0] != FDelete)
            return false;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->internalWinId() == WId(client->window) && window != FDialog &&
                (window == FWatched || qobject_cast<QMainWindow*>(window)) &&
                QApplication::activeModalWidget() && QApplication::activeModalWidget() != window) {
                OnCloseBox(*window);
                break;
            }
        return false; // Qt drops it (the window is blocked)
    }

private:
    static xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    QPointer<QWidget> FWatched, FDialog;
    xcb_atom_t FProtocols = XCB_ATOM_NONE, FDelete = XCB_ATOM_NONE;
};

// The keys pressed while the dialog is coming. Until it shows, the run's
// loop takes no user input: it waits in the window system's queue, and
// once the modal dialog shows, Qt drops what was meant for the windows it
// blocks, so an Esc pressed then was lost and the work went on (an export
// 0.15 s after its Save wrote its file). While it lives, an Esc pressed
// (or posted) to any window counts as Cancel; before the dialog shows, the
// input waiting is let through it once (Flush): an Esc among it cancels,
// and the rest is dropped here as the dialog would have dropped it.
class TKeysBeforeDialog final : public QObject {
public:
    std::function<void()> OnEscape;

    TKeysBeforeDialog() { qApp->installEventFilter(this); }
    ~TKeysBeforeDialog() override { qApp->removeEventFilter(this); }
    TKeysBeforeDialog(const TKeysBeforeDialog&) = delete;
    TKeysBeforeDialog& operator=(const TKeysBeforeDialog&) = delete;

    // Until no more events come (the window system's input is read from
    // its connection first and told to the windows after), at most a
    // tenth of a second.
    void Flush() {
        FFlushing = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        FFlushing = false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool key = type == QEvent::KeyPress || type == QEvent::ShortcutOverride || type == QEvent::KeyRelease;
        if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            // Taken here: no shortcut of the window, no widget acts on it.
            event->accept();
            if (type == QEvent::KeyPress && OnEscape)
                OnEscape();
            return true;
        }
        if (FFlushing && (key || event->isInputEvent() || type == QEvent::ContextMenu)) {
            event->accept();
            return true;
        }
        return false;
    }

private:
    bool FFlushing = false;
};

TWaitingWork::TWaitingWork(QWidget* window, const QString& label, TOnClose onClose)
    : FWindow(window ? window->window() : QApplication::activeWindow()),
      FLabel(label.isEmpty() ? GetMessageText("rc_pictures_waiting") : label), FOnClose(onClose),
      FWatch(std::make_unique<TWatch>()) {}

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

    QPointer<QWidget> closeAfter; // its close box was clicked while the dialog blocked it
    const bool finishFirst = FOnClose == TOnClose::FinishFirst;
    // Set once the thread runs (its start may throw), cleared before Run
    // returns.
    FWatch->OnClose = [&] {
        if (finishFirst) {
            closeAfter = FWindow.data();
            return true;
        }
        giveUp();
        wakeUp(TWake::GiveUp);
        return false;
    };
    FWatch->OnGone = [&] {
        giveUp();
        wakeUp(TWake::GiveUp);
    };
    FWatch->Watch(FWindow.data());
    // From the start: a close box clicked before the dialog shows waits in
    // the queue with the other input, and is seen when that is let through.
    auto closeBoxes = std::make_unique<TCloseBoxes>(FWindow.data());
    closeBoxes->OnCloseBox = [&](QWidget& window) {
        closeAfter = &window;
        if (finishFirst)
            return; // carried out once the work is done
        giveUp();
        wakeUp(TWake::GiveUp);
    };
    QMetaObject::Connection canceled;
    const auto watchDialog = [&] {
        if (!FDialog)
            return;
        canceled = QObject::connect(FDialog.get(), &QProgressDialog::canceled, &context, [&] {
            giveUp();
            wakeUp(TWake::GiveUp);
        });
        closeBoxes->SetDialog(FDialog.get());
    };
    watchDialog();
    std::unique_ptr<TKeysBeforeDialog> keys;
    if (!FDialog) {
        keys = std::make_unique<TKeysBeforeDialog>();
        keys->OnEscape = [&] {
            giveUp();
            wakeUp(TWake::GiveUp);
        };
    }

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
            // What was pressed while it was coming is seen first: an Esc
            // is the dialog's Cancel, and the work may end meanwhile.
            if (keys)
                keys->Flush();
            keys.reset();
            if (!FGivenUp && !done) {
                ShowDialog();
                watchDialog();
            }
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
    keys.reset();
    FWatch->OnClose = nullptr;
    FWatch->OnGone = nullptr;
    closeBoxes.reset();
    QObject::disconnect(canceled);
    if (FGivenUp && FDialog)
        FDialog->hide();
    // The close the dialog held, carried out once the caller is back in
    // its loop; after work that was to finish first, only when it did
    // (Cancel gives the close up with it: the user stays with what they
    // made).
    if (finishFirst && FGivenUp)
        closeAfter = nullptr;
    if (closeAfter)
        QMetaObject::invokeMethod(closeAfter.data(), &QWidget::close, Qt::QueuedConnection);
    if (shared.Error && !FGivenUp)
        std::rethrow_exception(shared.Error);
    return !FGivenUp;
}

bool SaveRTFWaiting(TWaitingWork& waiting, const TRVDocument& document, std::string& rtf,
                    RVPictureOut::TPurpose purpose) {
    if (!RVPictureOut::HasPicturesFromOutside(document)) {
        rtf = SaveRTF(document);
        return true;
    }
    // The copy is the work's alone: the GUI thread may change the
    // document (a view reads its text back) while the work runs. Its
    // pictures share their bytes with the document's (implicitly shared,
    // which holds across threads).
    TRVStyle sheet = document.Style();
    TRVDocument copy(sheet);
    copy.AppendCopy(document, TRVItemRange::Whole(document));
    std::string made;
    if (!waiting.Run([&](TWaitingWork::TProgress&) {
            const RVPictureOut::TWritingPictures pictures(copy, {RVPictureOut::TTarget::Rtf}, purpose);
            made = SaveRTF(copy);
        }))
        return false;
    rtf = std::move(made);
    return true;
}
