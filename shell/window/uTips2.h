#pragma once
// The one hover pop-up of the program. Callers render into its hidden
// reader and ask it to pop up at the cursor (the protocol of IHoverPopup);
// the pop-up measures the content there, places itself (Tips2Rules::Place),
// shows after a short wait and goes when the cursor leaves the item. Holding
// Shift or the context mouse button while moving onto it activates it: it
// stays open and can be scrolled, selected, copied, zoomed, moved and
// resized.
//
// A top-level, frameless tool window that stays on top, is shown without
// activation and takes activation only when the user activates it. The
// timing rules live in Tips2Rules::TTiming; the desktop (cursor, keys,
// buttons, tick count, work areas) is reached through TDesktop, so tests can
// stand in for it.

#include "bibleview/BibleViewShell.h"
#include "foundation/base/ovColors.h"
#include "shell/rules/Tips2Rules.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TRVDocument;
class TTips2Reader;
class TRVStyle;
class TRichViewEdit;
class IBibleView;
namespace Utils2 {
class TClipboardMonitorBracket;
}

// Posted by the pop-up to itself after a copy in its reader: the clipboard
// monitor may listen again.
constexpr int WM_OV_CLIPBOARDCOPIED = 1270;

class Ttips2 final : public QWidget, public IHoverPopup {
    Q_OBJECT
public:
    // The desktop as the pop-up sees it; each empty member takes the real one.
    struct TDesktop {
        std::function<QPoint()> Cursor;
        // A Shift key or the context mouse button is down.
        std::function<bool()> Held;
        std::function<bool()> LeftButtonDown;
        Tips2Rules::TTickSource Ticks;
        // The work area of the monitor nearest the point.
        std::function<QRect(const QPoint&)> WorkArea;
    };
    // What the pop-up asks of the main window.
    struct THost {
        // The main window's frame (for "restrict.popup.inapp"); none: the
        // screen's work area.
        std::function<QRect()> Bounds;
        // The active Bible view, for the reader colour and the links of
        // content whose caller set no link handler.
        std::function<IBibleView*()> ActiveBibleView;
    };

    explicit Ttips2(QWidget* parent = nullptr);
    ~Ttips2() override;

    void SetDesktop(TDesktop desktop);
    void SetHost(THost host) { FHost = std::move(host); }

    // ---- IHoverPopup ----------------------------------------------------
    bool PopupVisible() const override { return isVisible(); }
    void HidePopup(int delay) override;
    void ActivatePopup() override;
    QPoint PopupTopLeft() const override { return frameGeometry().topLeft(); }
    bool CanShow() const override;
    // The hidden reader emptied and styled for the kind; none while the user
    // holds the shown pop-up. The identity the caller records in Content()
    // is forgotten 500 ms later unless the pop-up is scheduled first.
    TRichView* PrepareContent(THoverContentKind kind) override;
    THoverContent* Content() override { return &FContent; }
    void SetLinkHandler(std::function<void(TRichView* sender, int jumpId)> handler) override;
    void PopupAtCursor(QWidget* control) override;

    // The hidden reader callers render into.
    TRichViewEdit* ContentReader();
    // Sets the key and starts the time after which the identity is forgotten.
    void SetContentKey(qint64 key);
    // A Shift key or the context mouse button is down.
    bool IsHeld() const;
    bool PopupActive() const { return isActiveWindow(); }
    // Forgets the content's identity.
    void ResetContentKey();

    // ---- Parts ----------------------------------------------------------
    TRichViewEdit& Reader() const;
    TRichViewEdit& VisibleReader() const;
    QLabel& BottomLabel() const { return *lblBottom; }
    QLabel& DragLabel() const { return *lblBottomDrag; }
    QMenu& Menu() const { return *popup; }
    const Tips2Rules::TTiming& Timing() const { return FTiming; }
    bool Activated() const { return FTiming.Activated(); }
    // Where the next show puts the window.
    const Tips2Rules::TEdges& PopupBounds() const { return FBounds; }
    // The show timer is running.
    bool ShowPending() const;

    // The show timer's work, the hide check's tick and one zoom step
    // (+1 in, -1 out), as the timers and the wheel run them.
    void ShowTimerFired();
    void HideCheckTick();
    void Zoom(int direction);
    // The copy actions.
    void CopySelection();
    void CopyAllContent();
    void SelectAll();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FormActivate();
    // Hands the activation back to the window the pop-up was shown for.
    void GiveActivationBack();
    bool CursorStillOnControl() const;
    Tips2Rules::TEdges WindowEdges() const;
    Tips2Rules::TEdges WorkAreaAt(const QPoint& p) const;
    void CopyContent();
    void PictureSized();
    // Both readers emptied and styled for the kind (0 Bible text, 1 book text).
    void PrepareReaders(int kind);
    void UpdateBottomLabels();
    // The height of the hint line, wrapped to a pop-up of that width.
    int HintHeight(int popupWidth) const;
    void UpdateWheelStep();
    void RenewBackground();
    QImage Background(int width, int height, TColor color);
    void ClearBackgrounds();
    void DrawParaBack(QPainter& painter, const TRVDocument& part, int itemNo, const QRect& rect, bool& doDefault);
    void ShowMenuAt(const QPoint& global);
    // Moving and resizing by the user: the desktop's own when it can,
    // else followed here.
    bool BeginUserSizing(unsigned edges, const QPoint& global);
    bool FollowUserSizing(const QPoint& global);
    void EndUserSizing();
    void UserSizingEnded();
    TColor ActiveCaptionColor() const;
    TColor ToolbarColor() const;

    // Parts.
    TTips2Reader* reader = nullptr;
    TTips2Reader* reader2 = nullptr;
    QLabel* lblBottom = nullptr;
    QLabel* lblBottomDrag = nullptr;
    QTimer* timer = nullptr;
    QTimer* FShowTimer = nullptr;
    QTimer* FKeyTimer = nullptr;
    QMenu* popup = nullptr;
    QAction* actSelectAll = nullptr;
    QAction* actCopySelection = nullptr;
    QAction* actCopyContent = nullptr;
    QAction* actZoomin = nullptr;
    QAction* actZoomout = nullptr;

    TDesktop FDesktop;
    THost FHost;
    Tips2Rules::TTiming FTiming;
    THoverContent FContent;
    Tips2Rules::TEdges FBounds;
    // What the pop-up was placed for (its content measured then).
    Tips2Rules::TPlaceInput FPlaced;
    QPointer<QWidget> FLastControl;
    std::function<void(TRichView*, int)> FJump;
    std::unique_ptr<TRVStyle> FBibleStyle, FBookStyle;
    int FKind = -1;
    TColor FContentColor = clNone;
    QHash<QString, QImage> FBackgrounds;
    std::unique_ptr<Utils2::TClipboardMonitorBracket> FCopyBracket;
    // The resize handler runs only while the pop-up is shown.
    bool FResizeHandler = false;
    struct TSizing {
        bool Active = false;
        bool OwnDrag = false;
        unsigned Edges = 0; // 0: a move
        QPoint StartGlobal;
        QRect StartGeometry;
    } FSizing;
};

// Registers the pop-up as the program's shared one, made as a window of the
// main window when first needed.
void RegisterTips2(QWidget& mainWindow, Ttips2::THost host);

class TMainReaderForm;
// What the pop-up asks of the main window: its frame and active Bible view.
Ttips2::THost MainWindowPopupHost(TMainReaderForm& form);
