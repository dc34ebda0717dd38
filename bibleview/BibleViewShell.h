#pragma once
// What the Bible view asks of the main window besides its events: the shared
// hover pop-up and the open views the verse menus act on. The shell
// implements them; until it does, the view works without them (no pop-up, no
// other views).

#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class IBibleView;
class TModule;
class TRichView;

// What the shared pop-up shows now, so that a view does not fill it again
// with the same content.
struct THoverContent {
    // Identifies topic or look-up content; negative: none.
    qint64 Key = -1;
    // The module of topic content.
    const TModule* Module = nullptr;
    // The volume and range of verse content.
    TVolumePtr Volume;
    TBCVR Range;
    // The checkpoint the pop-up scrolls to once shown; empty for none.
    QString Anchor;
};

// What a view fills the pop-up with: Bible text (with a copy of the Bible
// styles) or book text.
enum class THoverContentKind { Bible = 0, Book = 1 };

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

    // Filling it. A pop-up that answers no content cannot be filled, and
    // the views show nothing in it.
    // Whether new content may be shown now (not while the user works in it
    // or holds Shift or the primary button over it).
    virtual bool CanShow() const { return false; }
    virtual THoverContent* Content() { return nullptr; }
    // Clears the work reader for new content of the kind and answers it.
    virtual TRichView* PrepareContent(THoverContentKind kind) {
        (void)kind;
        return nullptr;
    }
    // Where a click on a link of the pop-up goes.
    virtual void SetLinkHandler(std::function<void(TRichView* sender, int id)> handler) { (void)handler; }
    // Shows the filled content near the mouse pointer, for the control.
    virtual void PopupAtCursor(QWidget* control) { (void)control; }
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

// An open view a verse menu may act on: its window (gone when the view
// closes) and the caption of its panel.
struct TViewInfo {
    QPointer<QWidget> View;
    QString Caption;
};
using TViewInfos = std::vector<TViewInfo>;

// What the verse menus ask of the main window.
class IVerseMenuHost {
public:
    virtual ~IVerseMenuHost() = default;
    // The open Bible views, and the book views that show a topic of a module
    // the user may edit.
    virtual TViewInfos BibleViewInfos() = 0;
    virtual TViewInfos EditableBookViewInfos() = 0;
    // The active Bible view; a first one is made when none is open.
    virtual IBibleView* GetOrCreateActiveBibleView() = 0;
    // The volume a single-Bible view showed last.
    virtual TVolumePtr CurrentBibleVolume() = 0;
    // Frames a rectangle of the screen (the view an item acts on), and hides
    // the frame again.
    virtual void ShowDockGuide(const QRect& screenRect) = 0;
    virtual void HideDockGuide() = 0;
};
