#pragma once
// What the Bible view asks of the main window: the shared hover pop-up and
// the news that a reading of a plan was done. The shell implements both;
// until it does, the view works without them (no pop-up, no news).

#include <QPoint>

class QWidget;
class TRichView;
class TfmBibleView;
struct TReadingPlanSession;

// The hover pop-up window all views share.
class IHoverPopup {
public:
    virtual ~IHoverPopup() = default;
    virtual bool PopupVisible() const = 0;
    // Hides it after delay milliseconds (0: at once) and forgets its content.
    virtual void HidePopup(int delay) = 0;
    // Makes it an active window the user works in.
    virtual void ActivatePopup() = 0;
    // Its top-left corner on the screen.
    virtual QPoint PopupTopLeft() const = 0;
    // Content may be shown now (not while the user works in it).
    virtual bool CanShow() const { return true; }
    // The reader to fill with new content (kind 0: Bible text, 1: book
    // text), emptied; none when the pop-up shows no documents.
    virtual TRichView* PrepareContent(int kind) {
        (void)kind;
        return nullptr;
    }
    // Shows the filled content near the mouse pointer for the control.
    virtual void PopupAtCursor(QWidget* control) { (void)control; }
};

class IBibleViewShell {
public:
    virtual ~IBibleViewShell() = default;
    // The view's reading was marked done: the shell records the day and
    // hands the session to the other views. Called before the view lets the
    // session go.
    virtual void ReadingDone(const TReadingPlanSession& session, TfmBibleView* view) = 0;
};
