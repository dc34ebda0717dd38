#pragma once
// The base of the borderless drop-down windows: the completion list of the
// verse-select edit and the add-verse pop-up. A pop-up is shown for an owner
// window and closes itself when that window moves, closes or hides, or when
// the application loses the activation. It hides one event later than it is
// told to: ClosePopup posts PopupHideEvent to the pop-up, so the handler
// that asked for the close (a mouse-up on a list row, a key) runs to its
// end with the pop-up and its controls still alive.
//
// The window is a frameless tool window with a one-pixel frame and a drop
// shadow (7 pixels, opacity 50 of 255) where the desktop can blend it. By default
// it never takes the activation nor the focus, so the owner window stays
// truly active and its edit keeps the keys; a pop-up that holds an edit of
// its own (the add-verse pop-up) is made with acceptsFocus and may close
// itself when it loses the activation (CloseOnDeactivate).

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QRect;
class TWindowShadow;

// Posted by ClosePopup; the hide runs when it arrives.
constexpr QEvent::Type PopupHideEvent = QEvent::Type(QEvent::User + 1160);

// The left edge that keeps a pop-up of the rectangle inside the work area
// (right edges exclusive, as left + width): a rectangle that straddles the
// work area's left edge and ends inside it starts at that edge; one that
// fits stays; otherwise it meets the work area's right edge when its left is
// at least as far from the work area's left as its right is from the work
// area's right, else the work area's left edge.
int PopupLeftInWorkArea(const QRect& rect, const QRect& workArea);
// The same in the work area of the screen nearest to the rectangle's
// top-left corner.
int PopupLeftInWorkArea(const QRect& rect);

class TPopupForm : public QWidget {
    Q_OBJECT
public:
    explicit TPopupForm(QWidget* parent = nullptr, bool acceptsFocus = false);
    ~TPopupForm() override;

    // Shows the pop-up at the screen rectangle for the owner window (the
    // window of the widget given). The left edge is kept in the work area,
    // the top never moves.
    void PopupAt(QWidget* ownerForm, int left, int top, int width, int height);
    // Asks for the hide; nothing when the pop-up is not shown.
    void ClosePopup();
    // A shown pop-up whose content grew or shrank.
    void SetPopupHeight(int newHeight);

    bool CloseOnDeactivate() const { return FCloseOnDeactivate; }
    void SetCloseOnDeactivate(bool on) { FCloseOnDeactivate = on; }
    // Above all windows that are not on top themselves; takes effect at
    // the next PopupAt.
    bool TopMost() const { return FTopMost; }
    void SetTopMost(bool on) { FTopMost = on; }
    QWidget* OwnerForm() const { return FOwnerForm; }
    // The shadow under the pop-up.
    TWindowShadow& Shadow() const { return *FShadow; }

    // Once per showing, after the pop-up has hidden.
    std::function<void(TPopupForm&)> OnClose;

protected:
    // Fires OnClose once per showing; descendants call it first.
    virtual void PopupClosed();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class THideEvent;
    void DoHide(int showing);
    void Unhook();
    // The window is this pop-up or one of its own (a pop-up of a control
    // in it): its activation is no deactivation of this one.
    bool IsOwnPopup(const QWidget* window) const;

    std::unique_ptr<TWindowShadow> FShadow;
    QPointer<QWidget> FOwnerForm;
    QPointer<QWidget> FSavedActiveControl;
    QMetaObject::Connection FAppStateHook;
    qreal FSavedOpacity = 1.0;
    // Counts the showings, so that a hide posted for an earlier showing
    // leaves a later one alone.
    int FShowing = 0;
    const bool FAcceptsFocus;
    bool FCloseReported = false;
    bool FCloseOnDeactivate = true;
    bool FTopMost = false;
};
