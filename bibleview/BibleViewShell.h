#pragma once
// What the Bible view asks of the main window: the shared hover pop-up and
// the news that a reading of a plan was done. The shell implements both;
// without them the view works on (no pop-up, no news).

#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QPoint>
#include <QString>

#include <functional>

class QWidget;
class TModule;
class TRichView;
class TRichViewEdit;
class TfmBibleView;
struct TReadingPlanSession;

// What the shared hover pop-up shows, as its callers identify it: they
// compare a new item with it and leave the pop-up alone when it is the same.
struct THoverPopupContent {
    // The caller's key of the item (a topic id, a hash), 0 for none.
    int Key = 0;
    TModule* Module = nullptr;
    TVolumePtr Volume;
    TBCVR Range;
    // The checkpoint the visible reader scrolls to when shown; emptied then.
    QString CenterTarget;
};

// The hover pop-up window all views share. A caller that previews an item:
// returns unless CanShow; compares the item with Content(); clears
// ContentReader() and records the new identity (SetContentKey and the
// fields of Content()); PrepareContent(0 Bible text, 1 module text);
// renders into ContentReader(); optionally points SetJumpHandler at its own
// link handler; and calls PopupAtCursor with the control under the mouse.
// The pop-up decides when and where it is shown and when it goes.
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

    // The defaults below are those of a pop-up that shows nothing.
    virtual bool CanShow() const { return false; }
    virtual void PrepareContent(int /*kind*/) {}
    // The hidden reader callers render into.
    virtual TRichViewEdit* ContentReader() { return nullptr; }
    virtual THoverPopupContent& Content() { return FNoContent; }
    // Sets the key; the whole identity is forgotten 500 ms later unless the
    // pop-up is scheduled first.
    virtual void SetContentKey(int key) { FNoContent.Key = key; }
    virtual void SetJumpHandler(std::function<void(TRichView* sender, int jumpId)> /*handler*/) {}
    // Measures and places the pop-up for the control under the mouse and
    // starts its show timer.
    virtual void PopupAtCursor(QWidget* /*control*/) {}
    // A Shift key or the context mouse button is down.
    virtual bool IsHeld() const { return false; }
    // The pop-up is the active window.
    virtual bool PopupActive() const { return false; }

private:
    THoverPopupContent FNoContent;
};

// The shared pop-up is made by the maker registered at start-up, when it is
// first needed. The maker hands back a pop-up that lives until it calls
// ForgetHoverPopup (its owner frees it).
void RegisterHoverPopup(std::function<IHoverPopup*()> maker);
// The pop-up, made now when needed; none without a maker.
IHoverPopup* SharedHoverPopup();
// The pop-up when it was made; never makes one.
IHoverPopup* ExistingHoverPopup();
// The pop-up goes: it is no longer handed out (made again on the next use
// while the maker stays).
void ForgetHoverPopup(IHoverPopup* popup);

class IBibleViewShell {
public:
    virtual ~IBibleViewShell() = default;
    // The view's reading was marked done: the shell records the day and
    // hands the session to the other views. Called before the view lets the
    // session go.
    virtual void ReadingDone(const TReadingPlanSession& session, TfmBibleView* view) = 0;
};
