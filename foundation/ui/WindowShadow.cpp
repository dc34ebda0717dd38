/*
 * Places a see-through window behind a pop-up and paints the part that sticks out as a soft
 * shadow. ShowFor first asks CanBlend, by default DesktopBlendsWindows, which looks on the X
 * server for a compositing manager. It then sets the geometry, ties the shadow to the pop-up and
 * raises the pop-up above it; paintEvent draws the bands.
 */
#include "foundation/ui/WindowShadow.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QWindow>

#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

bool DesktopBlendsWindows() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const std::string name = "_NET_WM_CM_S0";
    // The 1 asks only for an existing atom, so none is created; XCB_ATOM_NONE then means the name
    // is unknown to the server. The caller frees xcb replies.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
}

std::function<bool()> TWindowShadow::CanBlend = DesktopBlendsWindows;

TWindowShadow::TWindowShadow(int size, int opacity)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      FSize(size), FOpacity(opacity) {
    setObjectName(QStringLiteral("WindowShadow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TWindowShadow::ShowFor(QWidget* window, const QRect& screenRect) {
    // Asked at each call, so a compositing manager that starts or stops counts from the next
    // ShowFor on.
    if (!CanBlend || !CanBlend() || screenRect.isEmpty()) {
        hide();
        return;
    }
    FSource = screenRect;
    // The band lies right of and below the rectangle, moved in by its size
    // from the rectangle's other corners.
    setGeometry(screenRect.x() + FSize, screenRect.y() + FSize, screenRect.width(), screenRect.height());
    if (window) {
        // Creates the native window; before that windowHandle() would be null.
        winId();
        if (QWindow* own = windowHandle(); own && window->window()->windowHandle())
            own->setTransientParent(window->window()->windowHandle());
    }
    show();
    update();
    if (window)
        window->window()->raise();
}

void TWindowShadow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode replaces pixels with their alpha instead of blending, so the transparent fill
    // really clears.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    // For a pop-up at x 100, 200 wide, and size 8, the shadow starts at 108; its band from column
    // 192 begins at 300, just past the pop-up.
    const int w = width(), h = height(), s = FSize;
    const QColor dark(0, 0, 0, FOpacity), clear(0, 0, 0, 0);
    // The right band, fading outwards; the bottom band likewise; the
    // corner between them fades from its inner corner.
    QLinearGradient right(w - s, 0, w, 0);
    right.setColorAt(0, dark);
    right.setColorAt(1, clear);
    painter.fillRect(QRect(w - s, 0, s, h - s), right);
    QLinearGradient bottom(0, h - s, 0, h);
    bottom.setColorAt(0, dark);
    bottom.setColorAt(1, clear);
    painter.fillRect(QRect(0, h - s, w - s, s), bottom);
    QRadialGradient corner(QPointF(w - s, h - s), s);
    corner.setColorAt(0, dark);
    corner.setColorAt(1, clear);
    painter.fillRect(QRect(w - s, h - s, s, s), corner);
}
