/*
 * Shows a frameless window for an owner window and hides it in two steps. PopupAt hooks the
 * owner's events and the application state, then places and shows the window. ClosePopup only
 * posts an event with the number of the current showing; when it arrives, DoHide hides the window,
 * removes the hooks, gives the focus back and reports the close.
 */
#include "bibleview/TPopupForm.h"

#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/WindowShadow.h"

#include <QApplication>
#include <QPainter>
#include <QWindow>
#include <cstdlib>

namespace {

// The pop-up's shadow: its width in pixels and its opacity (of 255).
constexpr int PopupShadowSize = 7;
constexpr int PopupShadowOpacity = 50;

} // namespace

// The posted hide, stamped with the showing it was asked for, which DoHide compares with FShowing.
class TPopupForm::THideEvent : public QEvent {
public:
    explicit THideEvent(int showing) : QEvent(PopupHideEvent), Showing(showing) {}
    const int Showing;
};

// For a work area from 0 to 1000 and a width of 200: left -50 straddles the edge and becomes 0;
// left 900 ends at 1100, and as 900 >= 100 it becomes 800; left -300 ends at -100, and as 300 <
// 1100 it becomes 0.
int PopupLeftInWorkArea(const QRect& rect, const QRect& workArea) {
    const int width = rect.width();
    const int left = rect.x(), right = rect.x() + width;
    const int areaLeft = workArea.x(), areaRight = workArea.x() + workArea.width();
    int l = left;
    if (left < areaLeft && areaLeft < right && right < areaRight)
        l = areaLeft;
    if (l >= areaLeft && l + width <= areaRight)
        return l;
    return std::abs(left - areaLeft) >= std::abs(left + width - areaRight) ? areaRight - width : areaLeft;
}

int PopupLeftInWorkArea(const QRect& rect) {
    const QRect area = WorkAreaNearestTo(rect.topLeft());
    // Without a known work area the left edge stays as asked.
    return area.isEmpty() ? rect.x() : PopupLeftInWorkArea(rect, area);
}

TPopupForm::TPopupForm(QWidget* parent, bool acceptsFocus)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint |
                          (acceptsFocus ? Qt::WindowFlags() : Qt::WindowFlags(Qt::WindowDoesNotAcceptFocus))),
      FShadow(std::make_unique<TWindowShadow>(PopupShadowSize, PopupShadowOpacity)), FAcceptsFocus(acceptsFocus) {
    setObjectName(QStringLiteral("PopupForm"));
    setWindowTitle(QStringLiteral("PopupForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    // The client area lies inside the frame.
    setContentsMargins(1, 1, 1, 1);
}

TPopupForm::~TPopupForm() {
    Unhook();
}

void TPopupForm::PopupAt(QWidget* ownerForm, int left, int top, int width, int height) {
    // The hooks of the last showing go first, because Unhook finds the old owner through
    // FOwnerForm, which is overwritten next.
    Unhook();
    FOwnerForm = ownerForm ? ownerForm->window() : nullptr;
    FSavedActiveControl = FOwnerForm ? FOwnerForm->focusWidget() : nullptr;
    if (FOwnerForm)
        FOwnerForm->installEventFilter(this);
    FAppStateHook =
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                ClosePopup();
        });

    const int l = PopupLeftInWorkArea(QRect(left, top, width, height));
    // Changing a window flag hides a shown widget, so the flag is only changed while the pop-up is
    // hidden.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != FTopMost && !isVisible())
        setWindowFlag(Qt::WindowStaysOnTopHint, FTopMost);
    setGeometry(l, top, width, height);
    if (FOwnerForm && !parentWidget()) {
        // Kept above its owner by the window manager.
        winId();
        // The call of winId creates the native window; before that windowHandle may be null and
        // there would be nothing to attach to the owner.
        if (QWindow* own = windowHandle())
            own->setTransientParent(FOwnerForm->windowHandle());
    }
    show();
    raise();
    FShadow->ShowFor(this, geometry());
    FCloseReported = false;
    // If a hide was posted for showing 3 and the pop-up is shown again before it arrives, the
    // count is 4 and DoHide(3) does nothing.
    ++FShowing;
}

void TPopupForm::ClosePopup() {
    if (!isVisible())
        return;
    FSavedOpacity = windowOpacity();
    if (FSavedOpacity < 1.0)
        setWindowOpacity(1.0);
    QCoreApplication::postEvent(this, new THideEvent(FShowing));
}

void TPopupForm::SetPopupHeight(int newHeight) {
    resize(width(), newHeight);
    if (isVisible())
        FShadow->ShowFor(this, QRect(geometry().topLeft(), QSize(width(), newHeight)));
    update();
}

void TPopupForm::PopupClosed() {
    // Several closes can be asked for before the first hide arrives, and each reaches DoHide; only
    // the first one reports.
    if (FCloseReported)
        return;
    FCloseReported = true;
    if (OnClose)
        OnClose(*this);
}

void TPopupForm::DoHide(int showing) {
    // A hide asked for during an earlier showing leaves this one alone.
    if (showing != FShowing)
        return;
    setWindowOpacity(FSavedOpacity);
    // The owner's control gets the focus back only when the pop-up held it
    // or nobody does: a control the user has since clicked in keeps it.
    QWidget* focus = QApplication::focusWidget();
    const bool focusHere = focus && (focus == this || isAncestorOf(focus));
    // Focus and activation are read before hide, which can change both.
    const bool wasActive = isActiveWindow();
    hide();
    FShadow->hide();
    Unhook();
    if (FSavedActiveControl && (focusHere || !focus)) {
        if (wasActive && FOwnerForm)
            FOwnerForm->activateWindow();
        FSavedActiveControl->setFocus(Qt::OtherFocusReason);
    }
    // The report comes last, so that an OnClose that calls PopupAt again starts from a finished
    // close and its new hooks stay.
    PopupClosed();
}

bool TPopupForm::IsOwnPopup(const QWidget* window) const {
    // With no active window in this application the loop does not run and the answer is false, so
    // the pop-up closes.
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void TPopupForm::Unhook() {
    // FOwnerForm is null here when the owner has been destroyed. It is not cleared, because DoHide
    // still activates the owner after unhooking.
    if (FOwnerForm)
        FOwnerForm->removeEventFilter(this);
    if (FAppStateHook)
        disconnect(FAppStateHook);
    FAppStateHook = {};
}

bool TPopupForm::event(QEvent* event) {
    if (event->type() == PopupHideEvent) {
        DoHide(static_cast<THideEvent*>(event)->Showing);
        return true;
    }
    // Hidden by any road, the shadow goes with it.
    if (event->type() == QEvent::Hide)
        FShadow->hide();
    if (event->type() == QEvent::WindowActivate && !FAcceptsFocus && FOwnerForm) {
        // A platform that activates every window shown gives the activation
        // back at once: the owner stays the active window.
        FOwnerForm->activateWindow();
    } else if (event->type() == QEvent::WindowDeactivate && FCloseOnDeactivate &&
               !IsOwnPopup(QApplication::activeWindow())) {
        ClosePopup();
    }
    return QWidget::event(event);
}

bool TPopupForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FOwnerForm) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Close:
        case QEvent::Hide:
            ClosePopup();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPopupForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(ToQColor(clBtnShadow));
    // A one-pixel pen draws the right and bottom sides at x + width and y + height; one less keeps
    // them inside the widget, on the margin that the contents leave free.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
