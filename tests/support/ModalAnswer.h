#pragma once
// The modal dialogs and message boxes a test's program opens, answered as a
// user would. A timer that runs in their loops hands the modal widget on top
// to the answer, and hands it again while it stays open (a file dialog that
// had not read its folder yet, a button that did not take), so a dialog that
// opens late, or after another box, is answered all the same. A widget still
// open after the bound, answered or not (a box nobody expected), fails the
// test and is closed: no test waits on a modal loop for ever. A progress
// dialog that nobody answered is the one exception: it stands for work that
// a slow or loaded machine takes longer to do, and closes itself when the
// work ends, so it is waited for (ctest's time-out bounds a work that never
// ends).

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

class TModalAnswer {
public:
    // How long a modal widget may stay open: seconds, whatever the load.
    static constexpr int BoundMs = 30000;
    // Given the modal widget on top; answers true when it took it (answered
    // it). It is called again while the widget stays open, so what it does
    // must bear repeating.
    using TAnswer = std::function<bool(QWidget&)>;

    // dialogs: how many widgets it takes, each until it is gone, before it
    // stops watching; 0: it watches while it lives (an answer of nullptr
    // then only bounds the modal loops). tickMs: how often it looks.
    explicit TModalAnswer(TAnswer answer, int dialogs = 1, int boundMs = BoundMs, int tickMs = 10)
        : FAnswer(std::move(answer)), FDialogs(dialogs), FBoundMs(boundMs) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FTimer.start(tickMs);
    }
    TModalAnswer(const TModalAnswer&) = delete;
    TModalAnswer& operator=(const TModalAnswer&) = delete;

    // An answer for the widgets of one class (the others are left alone).
    template <class TDialog, class F>
    static TAnswer Of(F answer) {
        return [answer](QWidget& widget) {
            auto* dialog = dynamic_cast<TDialog*>(&widget);
            if (dialog)
                answer(*dialog);
            return dialog != nullptr;
        };
    }

    // The widgets taken that are gone.
    int Taken() const { return FTaken; }
    bool Watching() const { return FTimer.isActive(); }
    void Stop() { FTimer.stop(); }

private:
    void Tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != FRaw || !FCurrent) {
            // Another widget on top (or none): the one taken is gone.
            if (FRaw && FTook && ++FTaken == FDialogs) {
                FTimer.stop();
                return;
            }
            FRaw = modal;
            FCurrent = modal;
            FTook = false;
            FFailed = false;
            FOpen.start();
        }
        if (!modal)
            return;
        if (FOpen.elapsed() >= FBoundMs && (FTook || !qobject_cast<QProgressDialog*>(modal))) {
            if (!FFailed)
                ADD_FAILURE() << "The modal " << modal->metaObject()->className() << " \""
                              << modal->windowTitle().toStdString() << "\" stayed open " << FBoundMs << " ms"
                              << (FTook ? " though it was answered" : ", not answered") << "; it is closed.";
            FFailed = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else if (!modal->close())
                modal->hide();
            return;
        }
        if (FAnswer && FAnswer(*modal))
            FTook = true;
    }

    TAnswer FAnswer;
    int FDialogs;
    int FBoundMs;
    QTimer FTimer;
    // The widget on top when the timer last ran, and since when.
    QWidget* FRaw = nullptr;
    QPointer<QWidget> FCurrent;
    QElapsedTimer FOpen;
    bool FTook = false;
    bool FFailed = false;
    int FTaken = 0;
};
