#pragma once
// A dockable panel: a caption bar over one client widget (the view it
// hosts), docked in a multi-dock or floating in a window of its own.
//
// The caption bar is a toolbar: the caption as a label that cuts long texts
// with an ellipsis, then the local minimize and maximize buttons (hidden
// until a caller shows them) and the close button; callers insert their own
// items. Dragging the caption moves the panel: a docked panel floats at
// once and follows the pointer, every dock under the pointer is asked
// whether it takes the panel (while hovering and again on release), and a
// release over a dock that takes it docks it there. Double-clicking the
// caption floats a docked panel and docks a floating one back where it was.
//
// A docked panel shows its caption as ShowCaptionWhenDocked says; a
// floating one always shows it, since the caption is what moves it.
//
// Closing (close(), the close button) asks OnCloseQuery, hides the panel and
// calls OnClose; the panel is not freed (a handler that frees it uses
// deleteLater). A panel belongs to the form it was made on (OwnerForm): its
// floating window stays in front of that form, and the form's saved
// positions hold it.

#include "platform/docking/MultiDock.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QStyle>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPainter;
class QRubberBand;
class QToolBar;
class QVBoxLayout;
class TDockablePanel;
class TFloatingWindowParent;
class TTntCustomIniFile;

// How far a panel may move.
enum class TDockMode { dmCanFloat, dmCannotFloat, dmCannotFloatOrChangeDocks };

// The kinds of multi-dock a panel may dock into; none at all means it may
// dock nowhere (always floating).
enum class TDockableToFlag {
    dtLeft = 1 << 0,
    dtRight = 1 << 1,
    dtTop = 1 << 2,
    dtBottom = 1 << 3,
    dtClient = 1 << 4,
};
Q_DECLARE_FLAGS(TDockableTo, TDockableToFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDockableTo)
constexpr TDockableTo DockableToAll = TDockableTo(0x1F);
TDockableToFlag DockableToFlag(TDockPosition position);

// The panels' form of DockAcceptsWindow (ToolbarPositions.h): whether the
// dock is part of the panel's owner form itself (not of a view inside
// another panel), so that a panel docks only within the form or view it
// belongs to, floating or not.
bool DockAcceptsPanel(const TDockablePanel* panel, const TMultiDock* dock);

// A style that paints dock panels itself answers this hint with 1: a
// panel's caption bar is then its CE_DockWidgetTitle (no title text: the
// caption toolbar shows it), a floating window's border its
// PE_FrameDockWidget (the border's width in the option's line width).
constexpr QStyle::StyleHint SH_PaintsDockPanels = QStyle::StyleHint(QStyle::SH_CustomBase + 0x0D0C);

// The panel that holds the widget (its nearest ancestor panel), or none.
TDockablePanel* DockablePanelOf(QWidget* widget);

class TDockablePanel : public QFrame {
    Q_OBJECT
public:
    // The owner form is the parent's window (none without a parent).
    explicit TDockablePanel(QWidget* parent = nullptr);
    ~TDockablePanel() override;

    QString Caption() const;
    // The panel's own colour, invalid when it has none; a style that paints
    // dock panels may paint the caption in it.
    virtual QColor OwnColor() const;
    void SetCaption(const QString& caption);

    // The hosted widget, owned by the panel; setting another frees the old.
    QWidget* Client() const { return FClient; }
    void SetClient(QWidget* client);

    // Whether the panel is meant to be shown (not closed or hidden by the
    // program), whether or not its dock or window is on screen now.
    bool Shown() const { return FShown; }

    QWidget* OwnerForm() const { return FOwnerForm; }
    void SetOwnerForm(QWidget* form);

    // --- Caption bar ---------------------------------------------------------
    QWidget* CaptionBar() const { return FCaptionBar; }
    QToolBar* CaptionToolbar() const { return FCaptionToolbar; }
    QAction* CaptionLabelItem() const { return FLabelItem; }
    QAction* MinimizeButton() const { return FMinimizeButton; }
    QAction* MaximizeButton() const { return FMaximizeButton; }
    QAction* CloseButton() const { return FCloseButton; }
    bool ShowCaptionWhenDocked() const { return FShowCaptionWhenDocked; }
    void SetShowCaptionWhenDocked(bool show);
    bool DblClickUndock() const { return FDblClickUndock; }
    void SetDblClickUndock(bool value) { FDblClickUndock = value; }

    // --- Docking ---------------------------------------------------------------
    TDockMode DockMode() const { return FDockMode; }
    void SetDockMode(TDockMode mode) { FDockMode = mode; }
    TDockableTo DockableTo() const { return FDockableTo; }
    void SetDockableTo(TDockableTo docks) { FDockableTo = docks; }
    // Whether the panel may dock into that dock by its mode and kinds (the
    // dock's own veto aside).
    bool MayDockInto(const TMultiDock* dock) const;
    // The user may change its docked depth and resize it while floating.
    bool Resizable() const { return FResizable; }
    void SetResizable(bool value);

    TMultiDock* CurrentDock() const { return FCurrentDock; }
    // The place in the current dock; -1 while floating.
    int DockPos() const;
    // The dock and place it had before it floated (or its current ones).
    TMultiDock* LastDock() const { return FLastDock; }
    int LastDockPos() const { return FLastDockPos; }
    // Docks the panel at the place (see TMultiDock::InsertPanel). A move
    // within the same dock fires no docking events. In a side dock that
    // shows panels the panel takes the dock's depth as its docked depth.
    void DockTo(TMultiDock* dock, int index = -1);

    bool Floating() const { return FFloatingWindow != nullptr; }
    // Floats the panel at its floating rectangle (at its place on screen
    // when it has none yet), or docks it back into its last dock.
    void SetFloating(bool floating);
    // The floating window's rectangle on screen, also while docked (where
    // it floats next).
    QRect FloatingRect() const;
    void SetFloatingRect(const QRect& rect);
    TFloatingWindowParent* FloatingWindow() const { return FFloatingWindow; }

    // Its depth and length when docked; only what a dock gives the panel
    // itself is kept (both in side docks, the height in the centre dock).
    int DockedWidth() const { return FDockedWidth; }
    void SetDockedWidth(int width);
    int DockedHeight() const { return FDockedHeight; }
    void SetDockedHeight(int height);
    // Limits of the docked client size; 0 is no limit.
    int MaxClientWidth() const { return FMaxClientWidth; }
    void SetMaxClientWidth(int width);
    int MaxClientHeight() const { return FMaxClientHeight; }
    void SetMaxClientHeight(int height);

    // --- Local minimize and maximize (within the dock) ---------------------------
    // Minimized shows only the caption; maximized minimizes the dock's other
    // panels. Both end when the panel leaves the dock.
    bool LocallyMinimized() const { return FLocallyMinimized; }
    bool LocallyMaximized() const { return FLocallyMaximized; }
    void LocalMinimize();
    void LocalMaximize();
    void LocalRestore();

    // --- Dragging -------------------------------------------------------------------
    // What a caption drag does, for callers that move the panel themselves:
    // start at a pointer (global), move, then drop or cancel (which puts a
    // panel that the drag floated back where it was).
    bool BeginDrag(const QPoint& pointer);
    void DragMove(const QPoint& pointer);
    void EndDrag(const QPoint& pointer);
    void CancelDrag();
    bool Dragging() const { return FDrag.Active; }
    // The dock a drop at the last drag position would go to, or none.
    TMultiDock* DragTarget() const { return FDrag.Target; }

    // --- Events ---------------------------------------------------------------------
    // Before it moves to another dock or floats (none: it floats).
    std::function<void(TDockablePanel& sender, TMultiDock* newDock)> OnDockChanging;
    // After it moved to another dock, floated or docked.
    std::function<void(TDockablePanel& sender)> OnDockChanged;
    // The user is about to change its docked size to the new one; false
    // keeps the old size.
    std::function<bool(TDockablePanel& sender, const QSize& newSize)> OnDockedResizing;
    std::function<bool(TDockablePanel& sender)> OnCloseQuery;
    std::function<void(TDockablePanel& sender)> OnClose;

    // Every panel that exists, in the order they were made.
    static const QList<TDockablePanel*>& AllPanels();

    void setVisible(bool visible) override;

protected:
    // The window that holds the panel while it floats; subclasses give
    // their own class.
    virtual TFloatingWindowParent* CreateFloatingWindow();
    // Paints the caption bar's background (the caption toolbar paints
    // none); the style's caption when it paints them (SH_PaintsDockPanels),
    // a plain shaded bar otherwise.
    virtual void DrawCaptionBackground(QPainter& painter, const QRect& rect);
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TMultiDock;
    friend class TFloatingWindowParent;
    friend class TCaptionBar;
    friend void LoadDockablePanelPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode);

    struct TDragState {
        bool Active = false;
        bool ByMouse = false;
        bool FloatedByDrag = false;
        QPoint Offset;            // pointer - floating window's top-left
        QPointer<TMultiDock> Target;
        int TargetIndex = -1;
        QPointer<TMultiDock> StartDock;
        int StartIndex = -1;
    };

    // Placement without events.
    void PlaceDocked(TMultiDock* dock, int index);
    void PlaceFloating(const QRect& rect);
    void FloatingWindowGone();
    void DockGone();
    void UpdateCaptionVisible();
    void SetClientShown(bool shown);
    void FindDropTarget(const QPoint& pointer);
    void ShowDropIndicator();
    void EndMouseDrag();
    bool HandleCaptionMouse(QEvent* event);
    void EndLocalStates();
    void UpdateMinMaxIcons();
    void ToggleDocking();

    QVBoxLayout* FLayout;
    QWidget* FCaptionBar;
    QToolBar* FCaptionToolbar;
    QLabel* FCaptionLabel;
    QAction* FLabelItem;
    QAction* FMinimizeButton;
    QAction* FMaximizeButton;
    QAction* FCloseButton;
    QWidget* FClient = nullptr;
    QPointer<QWidget> FOwnerForm;

    TMultiDock* FCurrentDock = nullptr; // told by the dock when it goes
    QPointer<TMultiDock> FLastDock;
    int FLastDockPos = -1;
    TFloatingWindowParent* FFloatingWindow = nullptr; // told by the window when it goes
    QRect FFloatingRect;

    TDockMode FDockMode = TDockMode::dmCanFloat;
    TDockableTo FDockableTo = DockableToAll;
    bool FResizable = true;
    bool FShowCaptionWhenDocked = true;
    bool FDblClickUndock = true;
    bool FLocallyMinimized = false;
    bool FLocallyMaximized = false;
    bool FPlacing = false;
    bool FShown = true;
    int FDockedWidth = 150;
    int FDockedHeight = 150;
    int FMaxClientWidth = 0;
    int FMaxClientHeight = 0;

    TDragState FDrag;
    QPoint FPressPos;
    bool FPressArmed = false;
    QPointer<QWidget> FGrabber;
    std::unique_ptr<QRubberBand> FIndicator;
};
