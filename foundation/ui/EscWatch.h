#pragma once
// A watch over Esc for a long job on the GUI thread (the book search, the
// topic export): while it lives, an application event filter records each
// press of Esc in the job's window and holds the other input to that window
// (keys, mouse buttons and wheel), so that a click or a key pressed during
// the job does not act in the middle of it; the boxes the job asks in are
// windows of their own and take input as usual. The job lets events run at the points it
// chooses (ProcessEvents) and asks whether Esc came since it last looked.
// When the watch ends, the held input is handed on in its order, the keys
// left out when the job dropped them (a cancelled job). GUI thread only.

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;
class QWidget;

class TEscWatch final : public QObject {
public:
    // Watches the window of the widget.
    explicit TEscWatch(QWidget* widget);
    ~TEscWatch() override;
    TEscWatch(const TEscWatch&) = delete;
    TEscWatch& operator=(const TEscWatch&) = delete;

    // Whether Esc was pressed since the last call (or since the watch began);
    // the press counts once.
    bool EscPressed();
    // Runs the pending events, the input among them held or recorded.
    void ProcessEvents();
    // The keys held so far are dropped, and so are those that come later.
    void DropHeldKeys();
    // Input events held so far.
    int HeldCount() const { return int(FHeld.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FWindow;
    bool FEsc = false;
    bool FDropKeys = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> FHeld;
};
