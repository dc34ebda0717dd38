/*
 * Moves panels between docks and floating windows, by program calls or by dragging the caption.
 * Every change of place here ends in one of two silent steps, PlaceDocked or PlaceFloating;
 * DockTo, SetFloating and BeginDrag wrap these in the docking events. Mouse input on the caption
 * arrives through an event filter, which arms a press, turns enough movement into a drag and then
 * feeds that drag until release or Escape. A panel is held by a dock or by a floating window, and
 * a drag keeps its state apart from both, so it can put the panel back. While a placement runs,
 * FPlacing keeps the shows and hides it causes from being taken as the program's wish.
 */
#include "platform/docking/DockablePanel.h"

#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "platform/docking/DockForm_p.h"
#include "platform/docking/FloatingWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The list is built on first use, so a panel made during static initialisation still finds it. The
// constructor appends and the destructor removes, which keeps the list in creation order.
QList<TDockablePanel*>& PanelList() {
    static QList<TDockablePanel*> panels;
    return panels;
}

// The caption, cut with an ellipsis when the bar is too short for it.
class TCaptionLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The full text would otherwise set the minimum width, and a long caption would keep the panel
    // from getting narrow. The height stays that of the text.
    QSize minimumSizeHint() const override { return {10, QLabel::minimumSizeHint().height()}; }

protected:
    // The text is shortened while painting, so text() keeps the whole caption and a wider bar
    // shows more of it at the next paint.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

// The caption bar's toolbar paints no background of its own: the bar under
// it does.
class TCaptionToolbar : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    void paintEvent(QPaintEvent*) override {}
};

// Adds the horizontal and vertical distances: (0, 0) to (3, 4) gives 7, not 5.
int Distance(const QPoint& a, const QPoint& b) {
    return (a - b).manhattanLength();
}

} // namespace

// The bar that holds the caption toolbar and paints the caption's
// background through its panel.
class TCaptionBar : public QWidget {
public:
    explicit TCaptionBar(TDockablePanel* panel) : QWidget(panel), FPanel(panel) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The call is virtual, so a panel subclass can repaint its caption without a bar class of
        // its own.
        FPanel->DrawCaptionBackground(painter, rect());
    }

private:
    TDockablePanel* FPanel;
};

TDockableToFlag DockableToFlag(TDockPosition position) {
    switch (position) {
    case TDockPosition::dpLeft: return TDockableToFlag::dtLeft;
    case TDockPosition::dpRight: return TDockableToFlag::dtRight;
    case TDockPosition::dpTop: return TDockableToFlag::dtTop;
    case TDockPosition::dpBottom: return TDockableToFlag::dtBottom;
    case TDockPosition::dpClient: break;
    }
    return TDockableToFlag::dtClient;
}

// The form test comes before the panel test, so a form that is itself a panel still counts as the
// owner of docks inside it. Any other panel met on the way up ends the search: the dock then
// belongs to the view in that panel. The widget itself is not compared, so a form does not belong
// to itself.
bool BelongsToForm(const QWidget* form, const QWidget* widget) {
    if (!form || !widget)
        return false;
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w == form)
            return true;
        if (qobject_cast<const TDockablePanel*>(w))
            return false;
    }
    return false;
}

bool DockAcceptsPanel(const TDockablePanel* panel, const TMultiDock* dock) {
    return panel && BelongsToForm(panel->OwnerForm(), dock);
}

// The search starts at the parent, so for a panel it gives the panel around it, never the panel
// itself.
TDockablePanel* DockablePanelOf(QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* panel = qobject_cast<TDockablePanel*>(w))
            return panel;
    return nullptr;
}

TDockablePanel::TDockablePanel(QWidget* parent)
    : QFrame(parent), FOwnerForm(parent ? parent->window() : nullptr) {
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);

    FCaptionBar = new TCaptionBar(this);
    auto* barLayout = new QHBoxLayout(FCaptionBar);
    barLayout->setContentsMargins(2, 0, 0, 0);
    barLayout->setSpacing(0);
    FCaptionToolbar = new TCaptionToolbar(FCaptionBar);
    FCaptionToolbar->setMovable(false);
    FCaptionToolbar->setFloatable(false);
    FCaptionToolbar->setIconSize(QSize(12, 12));
    FCaptionToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FCaptionToolbar->setContentsMargins(0, 0, 0, 0);
    InstallToolbarChevron(FCaptionToolbar);
    barLayout->addWidget(FCaptionToolbar);
    FLayout->addWidget(FCaptionBar);

    FCaptionLabel = new TCaptionLabel(FCaptionToolbar);
    FCaptionLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FCaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* labelItem = new QWidgetAction(this);
    // The action takes ownership of the label.
    labelItem->setDefaultWidget(FCaptionLabel);
    FLabelItem = labelItem;
    FCaptionToolbar->addAction(FLabelItem);

    QStyle* s = style();
    FMinimizeButton = new QAction(s->standardIcon(QStyle::SP_TitleBarMinButton), QString(), this);
    FMaximizeButton = new QAction(s->standardIcon(QStyle::SP_TitleBarMaxButton), QString(), this);
    FCloseButton = new QAction(s->standardIcon(QStyle::SP_TitleBarCloseButton), QString(), this);
    FMinimizeButton->setVisible(false);
    FMaximizeButton->setVisible(false);
    FCaptionToolbar->addAction(FMinimizeButton);
    FCaptionToolbar->addAction(FMaximizeButton);
    FCaptionToolbar->addAction(FCloseButton);
    connect(FMinimizeButton, &QAction::triggered, this, [this] {
        if (FLocallyMinimized)
            LocalRestore();
        else
            LocalMinimize();
    });
    connect(FMaximizeButton, &QAction::triggered, this, [this] {
        if (FLocallyMaximized)
            LocalRestore();
        else
            LocalMaximize();
    });
    // The button goes through close(), and so through closeEvent, where OnCloseQuery can refuse.
    connect(FCloseButton, &QAction::triggered, this, [this] { close(); });

    // A press may land on the label, on the free part of the toolbar or on the bar's margin, so
    // all three are watched.
    for (QObject* watched : {static_cast<QObject*>(FCaptionBar), static_cast<QObject*>(FCaptionToolbar),
                             static_cast<QObject*>(FCaptionLabel)})
        watched->installEventFilter(this);
    PanelList().append(this);
}

// Ends the mouse drag first, since it leaves a filter on the application and maybe a mouse grab.
// The links between panel and holder are then cut before the panel leaves its parent, so neither
// side reaches the other half destroyed. The dock lays itself out last, when the panel is no
// longer its child.
TDockablePanel::~TDockablePanel() {
    EndMouseDrag();
    PanelList().removeOne(this);
    if (TFloatingWindowParent* window = FFloatingWindow) {
        FFloatingWindow = nullptr;
        window->FPanel = nullptr;
        window->hide();
        setParent(nullptr);
        window->deleteLater();
    } else if (TMultiDock* dock = FCurrentDock) {
        FCurrentDock = nullptr;
        setParent(nullptr);
        dock->PanelChanged();
    }
}

QString TDockablePanel::Caption() const {
    return windowTitle();
}

void TDockablePanel::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TDockablePanel::SetClient(QWidget* client) {
    if (client == FClient)
        return;
    // Holds the old client until the function returns, so it is freed after the new one is in the
    // layout. Passing null just empties the panel.
    std::unique_ptr<QWidget> old(FClient);
    FClient = client;
    if (client) {
        FLayout->addWidget(client, 1);
        // A client set while the panel is minimized stays hidden until the panel is restored.
        client->setVisible(!FLocallyMinimized);
    }
}

void TDockablePanel::SetOwnerForm(QWidget* form) {
    FOwnerForm = form;
}

void TDockablePanel::SetShowCaptionWhenDocked(bool show) {
    FShowCaptionWhenDocked = show;
    UpdateCaptionVisible();
}

// The dock's position becomes one bit that FDockableTo must contain: a top dock gives dtTop, which
// is 4, and DockableToAll (31) contains it. In the strictest mode the current dock still passes,
// provided its kind is allowed.
bool TDockablePanel::MayDockInto(const TMultiDock* dock) const {
    if (!dock)
        return false;
    if (FDockMode == TDockMode::dmCannotFloatOrChangeDocks && dock != FCurrentDock)
        return false;
    return FDockableTo.testFlag(DockableToFlag(dock->Position()));
}

void TDockablePanel::SetResizable(bool value) {
    FResizable = value;
    if (FCurrentDock)
        FCurrentDock->PanelChanged();
}

int TDockablePanel::DockPos() const {
    return FCurrentDock ? FCurrentDock->IndexOf(this) : -1;
}

// Does not consult the dock mode or the allowed kinds; FindDropTarget and ToggleDocking ask
// MayDockInto beforehand.
void TDockablePanel::DockTo(TMultiDock* dock, int index) {
    if (!dock)
        return;
    if (dock == FCurrentDock) {
        dock->Attach(this, index);
        // Read back from the dock, because the index passed in may be -1.
        FLastDockPos = DockPos();
        dock->PanelChanged();
        return;
    }
    if (OnDockChanging)
        OnDockChanging(*this, dock);
    // A side dock that shows panels keeps its depth: the newcomer takes it.
    if (dock->Position() != TDockPosition::dpClient && dock->VisiblePanelCount() > 0) {
        // Panels stacked vertically share the dock's width, so its extent is a width: an extent of
        // 220 sets FDockedWidth to 220. The fields are set directly because the setters would lay
        // out FCurrentDock, which is still the old dock.
        if (dock->StackOrientation() == Qt::Vertical)
            FDockedWidth = dock->Extent();
        else
            FDockedHeight = dock->Extent();
    }
    PlaceDocked(dock, index);
    if (OnDockChanged)
        OnDockChanged(*this);
}

void TDockablePanel::SetFloating(bool floating) {
    if (floating == Floating())
        return;
    if (!floating) {
        // A panel that was never docked, or whose last dock is gone, stays floating.
        if (FLastDock)
            DockTo(FLastDock, FLastDockPos);
        return;
    }
    if (FDockMode != TDockMode::dmCanFloat)
        return;
    QRect rect = FFloatingRect;
    if (!rect.isValid()) {
        // The window is larger than the panel by its border on each side, so the panel keeps its
        // place on screen. With a border of 4, say, a 200 x 100 panel at (50, 50) gets a 208 x 108
        // window at (46, 46).
        const int b = TFloatingWindowParent::ResizeBorder;
        rect = QRect(mapToGlobal(QPoint(0, 0)), size().expandedTo(minimumSizeHint())).adjusted(-b, -b, b, b);
    }
    if (OnDockChanging)
        OnDockChanging(*this, nullptr);
    PlaceFloating(rect);
    if (OnDockChanged)
        OnDockChanged(*this);
}

QRect TDockablePanel::FloatingRect() const {
    return FFloatingWindow ? FFloatingWindow->geometry() : FFloatingRect;
}

void TDockablePanel::SetFloatingRect(const QRect& rect) {
    FFloatingRect = rect;
    if (FFloatingWindow) {
        FFloatingWindow->SetGeometryConstrained(rect);
        // The window may have adjusted the rectangle to its limits, so what it really took is
        // stored.
        FFloatingRect = FFloatingWindow->geometry();
    }
}

void TDockablePanel::SetDockedWidth(int width) {
    // A depth of at least 1 is kept, so 0 or a negative width becomes 1.
    FDockedWidth = std::max(width, 1);
    if (FCurrentDock)
        FCurrentDock->PanelChanged();
}

void TDockablePanel::SetDockedHeight(int height) {
    FDockedHeight = std::max(height, 1);
    if (FCurrentDock)
        FCurrentDock->PanelChanged();
}

void TDockablePanel::SetMaxClientWidth(int width) {
    // The main window sets the limits from its docks' resize events: only a
    // change may lay the dock out again.
    if (FMaxClientWidth == std::max(width, 0))
        return;
    FMaxClientWidth = std::max(width, 0);
    if (FCurrentDock)
        FCurrentDock->PanelChanged();
}

// Compares the clamped value, as for the width: -5 while there is no limit counts as no change.
void TDockablePanel::SetMaxClientHeight(int height) {
    if (FMaxClientHeight == std::max(height, 0))
        return;
    FMaxClientHeight = std::max(height, 0);
    if (FCurrentDock)
        FCurrentDock->PanelChanged();
}

void TDockablePanel::LocalMinimize() {
    if (!FCurrentDock || FLocallyMinimized)
        return;
    // Restoring first brings back the other panels that the maximizing had minimized; otherwise
    // the whole dock would be left minimized.
    if (FLocallyMaximized)
        LocalRestore();
    FLocallyMinimized = true;
    SetClientShown(false);
    UpdateMinMaxIcons();
    FCurrentDock->PanelChanged();
}

// Leaves one maximized panel in the dock. With A, B and C docked and B maximized, maximizing A
// clears B's maximized flag, minimizes B and C and shows A's client.
void TDockablePanel::LocalMaximize() {
    if (!FCurrentDock || FLocallyMaximized)
        return;
    for (TDockablePanel* panel : FCurrentDock->Panels()) {
        if (panel == this) {
            panel->FLocallyMinimized = false;
            panel->SetClientShown(true);
        } else {
            panel->FLocallyMaximized = false;
            panel->FLocallyMinimized = true;
            panel->SetClientShown(false);
        }
        panel->UpdateMinMaxIcons();
    }
    FLocallyMaximized = true;
    // The loop refreshed this panel's icons before its flag was set, so they are refreshed again.
    UpdateMinMaxIcons();
    FCurrentDock->PanelChanged();
}

void TDockablePanel::LocalRestore() {
    if (!FLocallyMaximized && !FLocallyMinimized)
        return;
    EndLocalStates();
    if (FCurrentDock)
        FCurrentDock->PanelChanged();
}

// Must run while FCurrentDock is still the dock being left, since the neighbours are found through
// it. Ending a maximized state restores every minimized neighbour, also one that was minimized
// before, as earlier states are not recorded. Ending a minimized state touches this panel alone.
// The layout is left to the caller.
void TDockablePanel::EndLocalStates() {
    if (FLocallyMaximized && FCurrentDock) {
        for (TDockablePanel* panel : FCurrentDock->Panels()) {
            if (panel != this && panel->FLocallyMinimized) {
                panel->FLocallyMinimized = false;
                panel->SetClientShown(true);
                panel->UpdateMinMaxIcons();
            }
        }
    }
    FLocallyMaximized = false;
    FLocallyMinimized = false;
    SetClientShown(true);
    setMaximumHeight(QWIDGETSIZE_MAX);
    UpdateMinMaxIcons();
}

void TDockablePanel::UpdateMinMaxIcons() {
    QStyle* s = style();
    FMinimizeButton->setIcon(
        s->standardIcon(FLocallyMinimized ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMinButton));
    FMaximizeButton->setIcon(
        s->standardIcon(FLocallyMaximized ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
}

void TDockablePanel::SetClientShown(bool shown) {
    if (FClient)
        FClient->setVisible(shown);
}

// Returns false when a drag is already running or the panel may not change docks. A panel in
// dmCannotFloat mode is dragged without leaving its dock: just the drop indicator moves until the
// release.
bool TDockablePanel::BeginDrag(const QPoint& pointer) {
    if (FDrag.Active || FDockMode == TDockMode::dmCannotFloatOrChangeDocks)
        return false;
    FDrag = TDragState();
    FDrag.Active = true;
    // Taken before PlaceFloating clears the current dock; CancelDrag needs both to put the panel
    // back.
    FDrag.StartDock = FCurrentDock;
    FDrag.StartIndex = DockPos();
    if (!Floating() && FDockMode == TDockMode::dmCanFloat) {
        // The panel floats where it stands, under the pointer.
        const int b = TFloatingWindowParent::ResizeBorder;
        const QRect rect = QRect(mapToGlobal(QPoint(0, 0)), size()).adjusted(-b, -b, b, b);
        FDrag.FloatedByDrag = true;
        if (OnDockChanging)
            OnDockChanging(*this, nullptr);
        PlaceFloating(rect);
        if (OnDockChanged)
            OnDockChanged(*this);
    }
    // Measured after the window has its final position. With the pointer at (500, 300) and the
    // window at (460, 290) the offset is (40, 10), so a move to (520, 310) puts the window at
    // (480, 300).
    if (FFloatingWindow)
        FDrag.Offset = pointer - FFloatingWindow->pos();
    return true;
}

void TDockablePanel::DragMove(const QPoint& pointer) {
    if (!FDrag.Active)
        return;
    if (FFloatingWindow)
        FFloatingWindow->MoveTo(pointer - FDrag.Offset);
    FindDropTarget(pointer);
    ShowDropIndicator();
}

void TDockablePanel::EndDrag(const QPoint& pointer) {
    if (!FDrag.Active)
        return;
    // A last move asks the dock under the release point again, so the drop does not rest on an
    // older position.
    DragMove(pointer);
    TMultiDock* target = FDrag.Target;
    const int index = FDrag.TargetIndex;
    // With the drag inactive, ShowDropIndicator hides the band instead of placing it. Without a
    // target the panel stays where the drag left it.
    FDrag.Active = false;
    ShowDropIndicator();
    if (target)
        DockTo(target, index);
}

void TDockablePanel::CancelDrag() {
    if (!FDrag.Active)
        return;
    FDrag.Active = false;
    ShowDropIndicator();
    // A panel that was floating before the drag stays where it was dragged to. StartDock is null
    // if that dock has been destroyed meanwhile.
    if (FDrag.FloatedByDrag && FDrag.StartDock)
        DockTo(FDrag.StartDock, FDrag.StartIndex);
}

void TDockablePanel::FindDropTarget(const QPoint& pointer) {
    FDrag.Target = nullptr;
    FDrag.TargetIndex = -1;
    TMultiDock* best = nullptr;
    qint64 bestArea = 0;
    for (TMultiDock* dock : TMultiDock::AllDocks()) {
        // Docks inside this panel's own view are skipped, as docking there would put the panel
        // inside itself.
        if (!dock->isVisible() || isAncestorOf(dock) || !MayDockInto(dock))
            continue;
        const QRect area = dock->DropArea();
        if (!area.contains(pointer))
            continue;
        // The most particular place wins: the strip of an empty side dock
        // over the centre beside it, a view's own dock over the dock that
        // holds the view.
        const qint64 size = qint64(area.width()) * area.height();
        // A 10 x 600 strip (6000) beats an 800 x 600 centre (480000). On equal areas the earlier
        // dock in the list stays.
        if (!best || size < bestArea) {
            best = dock;
            bestArea = size;
        }
    }
    // Just the best dock is asked. If it refuses there is no target, even when a larger dock under
    // the pointer would accept.
    if (best && best->RequestDock(*this, pointer)) {
        FDrag.Target = best;
        FDrag.TargetIndex = best->DropIndex(pointer, this);
    }
}

void TDockablePanel::ShowDropIndicator() {
    if (!FDrag.Active || !FDrag.Target) {
        if (FIndicator)
            FIndicator->hide();
        return;
    }
    // Made without a parent, the band is a window of its own, so its geometry is in screen
    // coordinates and it can lie over any dock.
    if (!FIndicator)
        FIndicator = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
    FIndicator->setGeometry(FDrag.Target->DropTargetRect(FDrag.TargetIndex, this));
    FIndicator->show();
}

// Undoes the application filter and the grab of a mouse drag, and does nothing for a drag that a
// caller drives. FDrag.Active stays set, so EndDrag or CancelDrag has to follow.
void TDockablePanel::EndMouseDrag() {
    if (!FDrag.ByMouse)
        return;
    FDrag.ByMouse = false;
    qApp->removeEventFilter(this);
    if (FGrabber)
        FGrabber->releaseMouse();
    FGrabber = nullptr;
}

void TDockablePanel::ToggleDocking() {
    if (Floating()) {
        // The dock's kind may have been disallowed since the panel left it, so it is checked again
        // before the return.
        if (FLastDock && MayDockInto(FLastDock))
            DockTo(FLastDock, FLastDockPos);
    } else {
        SetFloating(true);
    }
}

// Returns true when the event is used up. The cast holds because eventFilter passes in nothing but
// the four mouse button and move types.
bool TDockablePanel::HandleCaptionMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pointer = mouse->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        FPressPos = pointer;
        FPressArmed = true;
        return true;
    case QEvent::MouseMove:
        if (!FPressArmed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // Small movements are swallowed but keep the press armed. With a drag distance of 10,
        // moving from (100, 100) to (104, 103) is 7 and waits; (106, 105) is 11 and starts the
        // drag.
        if (Distance(pointer, FPressPos) < QApplication::startDragDistance())
            return true;
        // Disarmed before the attempt, so a refused drag is not tried again until the next press.
        FPressArmed = false;
        // The drag starts from the press position, so the point that was grabbed stays under the
        // pointer; the DragMove below then catches up with the movement made so far.
        if (BeginDrag(FPressPos)) {
            // The pressed widget may have moved to another window: the
            // drag follows the mouse wherever Qt delivers it.
            FDrag.ByMouse = true;
            qApp->installEventFilter(this);
            if (FFloatingWindow) {
                FGrabber = FFloatingWindow;
                FFloatingWindow->grabMouse();
            }
            DragMove(pointer);
        }
        return true;
    case QEvent::MouseButtonRelease:
        FPressArmed = false;
        return mouse->button() == Qt::LeftButton;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() != Qt::LeftButton || !FDblClickUndock)
            return false;
        // Movement after the double click, with the button still down, must not start a drag.
        FPressArmed = false;
        ToggleDocking();
        return true;
    default:
        return false;
    }
}

bool TDockablePanel::eventFilter(QObject* watched, QEvent* event) {
    // During a mouse drag the filter sits on the application and sees the events of all its
    // objects, so this comes before the test of the watched widgets. Events other than mouse and
    // Escape pass on, which keeps painting and timers working.
    if (FDrag.Active && FDrag.ByMouse) {
        switch (event->type()) {
        case QEvent::MouseMove:
            DragMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease: {
            const QPoint pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // The grab and the filter go first, since the drop may release the floating window and
            // run the docking handlers.
            EndMouseDrag();
            EndDrag(pointer);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                EndMouseDrag();
                CancelDrag();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
    if (watched == FCaptionBar || watched == FCaptionToolbar || watched == FCaptionLabel) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return HandleCaptionMouse(event);
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// SetCaption sets nothing but the window title; the label and the floating window's title follow
// from here, also when the title is set directly.
void TDockablePanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange) {
        FCaptionLabel->setText(windowTitle());
        if (FFloatingWindow)
            FFloatingWindow->setWindowTitle(windowTitle());
    }
    QFrame::changeEvent(event);
}

void TDockablePanel::closeEvent(QCloseEvent* event) {
    // The panel hides itself here, so that OnClose hears of it afterwards.
    event->ignore();
    // Closing a panel that is already hidden asks nothing and does not call OnClose again.
    if (!FShown)
        return;
    if (OnCloseQuery && !OnCloseQuery(*this))
        return;
    // A drag is cancelled before hiding, so a panel that it floated is hidden in its starting dock
    // and not in a passing window.
    if (FDrag.Active) {
        EndMouseDrag();
        CancelDrag();
    }
    hide();
    if (OnClose)
        OnClose(*this);
}

// Outside a placement this records the wish to show or hide in FShown and passes it on to the
// floating window or the dock. During a placement the panel changes parents, and the hiding that
// comes with it must not overwrite FShown.
void TDockablePanel::setVisible(bool visible) {
    if (FPlacing) {
        QFrame::setVisible(visible);
        return;
    }
    FShown = visible;
    QFrame::setVisible(visible);
    if (FFloatingWindow)
        FFloatingWindow->setVisible(visible);
    if (FCurrentDock)
        FCurrentDock->PanelChanged();
}

TFloatingWindowParent* TDockablePanel::CreateFloatingWindow() {
    return new TFloatingWindowParent(FOwnerForm ? FOwnerForm->window() : nullptr);
}

QColor TDockablePanel::OwnColor() const {
    return {};
}

void TDockablePanel::DrawCaptionBackground(QPainter& painter, const QRect& rect) {
    if (style()->styleHint(SH_PaintsDockPanels, nullptr, this)) {
        QStyleOptionDockWidget option;
        option.initFrom(this);
        // initFrom filled in the whole panel's rectangle; the title must cover just the bar.
        option.rect = rect;
        option.closable = CloseButton() && CloseButton()->isVisible();
        style()->drawControl(QStyle::CE_DockWidgetTitle, &option, &painter, this);
        return;
    }
    const QPalette& colors = palette();
    // A factor of 112 divides the brightness by 1.12, so a value of 224 becomes about 200.
    painter.fillRect(rect, colors.color(QPalette::Window).darker(112));
    painter.setPen(colors.color(QPalette::Mid));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

// Handles both a change of dock and the return from floating. The local states end first, while
// FCurrentDock still leads to the old neighbours. The window's geometry is saved before it lets go
// of the panel, as that is where the panel floats next.
void TDockablePanel::PlaceDocked(TMultiDock* dock, int index) {
    TMultiDock* old = FCurrentDock;
    TFloatingWindowParent* window = FFloatingWindow;
    if (old != dock)
        EndLocalStates();
    FPlacing = true;
    if (window) {
        FFloatingRect = window->geometry();
        FFloatingWindow = nullptr;
        window->ReleasePanel();
    }
    dock->Attach(this, index);
    FCurrentDock = dock;
    FLastDock = dock;
    // A panel made without a parent gets its owner form from the first dock it enters.
    if (!FOwnerForm)
        FOwnerForm = dock->window();
    // Qt hides a widget when it changes parents, so it is shown again as FShown says. Calling the
    // base class leaves FShown and the layouts alone.
    QFrame::setVisible(FShown);
    FPlacing = false;
    // The place is known once the dock has attached the panel; index may have been -1.
    FLastDockPos = DockPos();
    UpdateCaptionVisible();
    if (old && old != dock)
        old->PanelChanged();
    dock->PanelChanged();
    // Freed later, because this call may come from within an event delivered to that very window,
    // such as the release that ends a drag.
    if (window)
        window->deleteLater();
}

// For a docked panel the dock and place are remembered before FCurrentDock is cleared, since
// DockPos reads them from it. A panel that already floats keeps its window and just gets the new
// rectangle.
void TDockablePanel::PlaceFloating(const QRect& rect) {
    TMultiDock* old = FCurrentDock;
    if (old) {
        FLastDock = old;
        FLastDockPos = DockPos();
        EndLocalStates();
    }
    FPlacing = true;
    if (!FFloatingWindow) {
        FFloatingWindow = CreateFloatingWindow();
        FFloatingWindow->TakePanel(this);
    }
    FCurrentDock = nullptr;
    FFloatingWindow->SetGeometryConstrained(rect);
    QFrame::setVisible(FShown);
    FFloatingWindow->setVisible(FShown);
    FPlacing = false;
    // Stores the geometry after the window's own limits were applied, which may differ from rect.
    FFloatingRect = FFloatingWindow->geometry();
    UpdateCaptionVisible();
    if (old)
        old->PanelChanged();
}

void TDockablePanel::FloatingWindowGone() {
    FFloatingWindow = nullptr;
}

// The pointer is a raw one and would dangle after the dock is destroyed. FLastDock needs no such
// call, as a QPointer clears itself.
void TDockablePanel::DockGone() {
    FCurrentDock = nullptr;
}

void TDockablePanel::UpdateCaptionVisible() {
    FCaptionBar->setVisible(Floating() || FShowCaptionWhenDocked);
}

// This is the live list, so making or deleting a panel while iterating over it changes it
// underneath; a loop that does so needs a copy.
const QList<TDockablePanel*>& TDockablePanel::AllPanels() {
    return PanelList();
}
