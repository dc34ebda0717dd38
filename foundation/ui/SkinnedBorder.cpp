/*
 * Replaces a window's system frame by one that the program draws and handles itself.
 * TSkinnedBorder watches the window through an event filter: it paints the frame, turns presses
 * near the edges into resizing and tells the title bar of changes, while TSkinnedTitleBar moves,
 * minimizes, maximizes and closes the window. For moving and resizing, the window system is asked
 * first, and the mouse is followed here only if it declines. SetOn saves margins and mouse
 * tracking when switching on and restores them when switching off, so its two branches have to
 * stay in step.
 */
#include "foundation/ui/SkinnedBorder.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace {

QToolButton* CaptionButton(QWidget* bar, const char* name, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    // A click on a caption button must not take the keyboard focus from the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(bar->style()->standardIcon(icon, nullptr, bar));
    button->setIconSize(QSize(12, 12));
    return button;
}

void ToggleMaximized(QWidget& window) {
    if (window.isMaximized())
        window.showNormal();
    else
        window.showMaximized();
}

// Corners are tested before single edges, because a corner also contains a left or right edge and
// would get the horizontal cursor. Expects at least one edge; no edge at all would give the
// vertical cursor.
Qt::CursorShape ResizeCursor(Qt::Edges edges) {
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

// --- The title bar -------------------------------------------------------------------------------

TSkinnedTitleBar::TSkinnedTitleBar(QWidget& window) : QWidget(&window), FWindow(window) {
    setObjectName(QStringLiteral("spTB"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 2, 1);
    layout->setSpacing(4);
    lblIcon = new QLabel(this);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont font = lblCaption->font();
    font.setPointSizeF(font.pointSizeF() * 1.1);
    lblCaption->setFont(font);
    QPalette palette = lblCaption->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    lblCaption->setPalette(palette);
    // Presses on the labels are the bar's (move, double click).
    lblIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    btnMinimize = CaptionButton(this, "btnMinimize", QStyle::SP_TitleBarMinButton);
    btnMaximize = CaptionButton(this, "btnMaximize", QStyle::SP_TitleBarMaxButton);
    btnClose = CaptionButton(this, "btnClose", QStyle::SP_TitleBarCloseButton);
    layout->addWidget(lblIcon);
    // The caption takes the spare width, which keeps the buttons at the right end.
    layout->addWidget(lblCaption, 1);
    layout->addWidget(btnMinimize);
    layout->addWidget(btnMaximize);
    layout->addWidget(btnClose);
    connect(btnMinimize, &QToolButton::clicked, this, [this] { FWindow.showMinimized(); });
    connect(btnMaximize, &QToolButton::clicked, this, [this] { ToggleMaximized(FWindow); });
    connect(btnClose, &QToolButton::clicked, this, [this] { FWindow.close(); });
    // Comes last, as it needs the labels and buttons. It reads the present title, icon and state,
    // since the border reports only later changes.
    UpdateFromWindow();
}

void TSkinnedTitleBar::UpdateFromWindow() {
    QString caption = FWindow.windowTitle();
    // "[*]" is Qt's placeholder for the modified mark in a window title, and would otherwise show
    // as typed.
    caption.remove(QStringLiteral("[*]"));
    lblCaption->setText(caption);
    const QIcon icon = FWindow.windowIcon();
    lblIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    // A hidden label gives up its room in the layout, so the caption moves to the left when there
    // is no icon.
    lblIcon->setVisible(!icon.isNull());
    // The button shows what a click will do, so a maximized window gets the restore picture.
    btnMaximize->setIcon(style()->standardIcon(
        FWindow.isMaximized() ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton, nullptr, this));
    btnMaximize->setToolTip(FWindow.isMaximized() ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
    btnMinimize->setToolTip(QStringLiteral("Minimize"));
    btnClose->setToolTip(QStringLiteral("Close"));
}

void TSkinnedTitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor base = palette().color(QPalette::Window);
    QLinearGradient fill(rect().topLeft(), rect().bottomLeft());
    // The bar runs from slightly lighter than the window colour at the top to slightly darker at
    // the bottom, so it follows the palette.
    fill.setColorAt(0, base.lighter(112));
    fill.setColorAt(1, base.darker(104));
    painter.fillRect(rect(), fill);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

void TSkinnedTitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Accepted so that the press does not travel on to the window, where the border's filter would
    // see it as well.
    event->accept();
    QWindow* handle = FWindow.windowHandle();
    // Once the window system has taken over the drag, FMoving stays false and mouseMoveEvent
    // leaves the window alone.
    if (handle && !FWindow.isMaximized() && handle->startSystemMove())
        return;
    if (FWindow.isMaximized())
        return;
    // The window system cannot move it: the program does, as the mouse goes.
    FMoving = true;
    // Start points in screen coordinates, as positions within the bar shift while the window
    // moves. Each move is reckoned from them, so errors do not add up: pressed at (100, 50) with
    // the window at (20, 10), a pointer at (130, 60) puts it at (50, 20).
    FPressGlobal = event->globalPosition().toPoint();
    FWindowStart = FWindow.pos();
}

void TSkinnedTitleBar::mouseMoveEvent(QMouseEvent* event) {
    // The button is tested too, so a release that never arrived does not leave the window stuck to
    // the pointer.
    if (FMoving && (event->buttons() & Qt::LeftButton))
        FWindow.move(FWindowStart + event->globalPosition().toPoint() - FPressGlobal);
    else
        QWidget::mouseMoveEvent(event);
}

void TSkinnedTitleBar::mouseReleaseEvent(QMouseEvent* event) {
    FMoving = false;
    QWidget::mouseReleaseEvent(event);
}

void TSkinnedTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The first press of the double click may have begun a move, which must not drag the window
    // after its state changes.
    FMoving = false;
    ToggleMaximized(FWindow);
}

// --- The border ----------------------------------------------------------------------------------

TSkinnedBorder::TSkinnedBorder(QWidget& window) : QObject(&window), FWindow(window) {}

TSkinnedBorder::~TSkinnedBorder() {
    // Takes out the filter and nothing else: the title bar, margins and frameless flag stay unless
    // SetOn(false) was called before.
    FWindow.removeEventFilter(this);
}

// Gives the edges within width pixels of the point, two of them at a corner. In a 200 by 100
// window with width 4, the point (2, 98) is left, as 2 < 4, and bottom, as 98 >= 96. A point
// further in gives no edge.
Qt::Edges TSkinnedBorder::EdgesAt(QSize window, QPoint point, int width) {
    Qt::Edges edges;
    if (point.x() < width)
        edges |= Qt::LeftEdge;
    if (point.x() >= window.width() - width)
        edges |= Qt::RightEdge;
    if (point.y() < width)
        edges |= Qt::TopEdge;
    if (point.y() >= window.height() - width)
        edges |= Qt::BottomEdge;
    return edges;
}

void TSkinnedBorder::SetOn(bool on) {
    // Switching on twice would save the border's own margins as the ones to restore, and make a
    // second title bar.
    if (on == IsOn())
        return;
    // Read before anything changes, because the new window flag below hides the window and can
    // disturb its place and state.
    const bool shown = FWindow.isVisible();
    const QRect geometry = FWindow.geometry();
    const Qt::WindowStates states = FWindow.windowState();
    if (on) {
        FMargins = FWindow.contentsMargins();
        FMouseTracking = FWindow.hasMouseTracking();
        FTitleBar = new TSkinnedTitleBar(FWindow);
        PlaceTitleBar();
        FWindow.setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
        // Without tracking, moves arrive only while a button is held, and the resize cursor would
        // not appear on hovering.
        FWindow.setMouseTracking(true);
        FWindow.installEventFilter(this);
    } else {
        // The filter goes first, so the changes below are no longer handled as those of a skinned
        // window.
        FWindow.removeEventFilter(this);
        RemoveTitleBar();
        FWindow.setContentsMargins(FMargins);
        FWindow.setMouseTracking(FMouseTracking);
        // The pointer may have been over an edge, which would leave a resize cursor behind.
        FWindow.unsetCursor();
    }
    // A change of the window's flags hides it.
    FWindow.setWindowFlag(Qt::FramelessWindowHint, on);
    // A window that was hidden stays hidden; only one that was on screen is put back and shown
    // again.
    if (shown) {
        FWindow.setGeometry(geometry);
        FWindow.setWindowState(states);
        FWindow.show();
    }
}

// The bar goes into a main window's menu place, at the head of a box layout, or loose over the
// top. FMenuHolder is set only in the first case, and RemoveTitleBar tells the cases apart by it.
void TSkinnedBorder::PlaceTitleBar() {
    if (auto* main = qobject_cast<QMainWindow*>(&FWindow)) {
        // Above the menu bar: both in one holder in the menu bar's place.
        FMenuBar = main->menuWidget();
        FMenuHolder = new QWidget(main);
        FMenuHolder->setObjectName(QStringLiteral("spTBHolder"));
        auto* column = new QVBoxLayout(FMenuHolder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(FTitleBar);
        // setMenuWidget deletes the widget it replaces, so the menu bar has to leave the layout
        // before the holder takes its place. Adding it to the column makes the holder its parent.
        if (FMenuBar) {
            main->layout()->setMenuBar(nullptr); // taken out, not deleted
            column->addWidget(FMenuBar);
            FMenuBar->show();
        }
        main->setMenuWidget(FMenuHolder);
        return;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(FWindow.layout())) {
        box->insertWidget(0, FTitleBar);
        return;
    }
    // No layout to join: the bar lies over the window's top.
    FTitleBar->setGeometry(0, 0, FWindow.width(), FTitleBar->sizeHint().height());
    FTitleBar->show();
}

void TSkinnedBorder::RemoveTitleBar() {
    if (auto* main = qobject_cast<QMainWindow*>(&FWindow); main && FMenuHolder) {
        main->layout()->setMenuBar(nullptr); // the holder goes below, not later
        // The menu bar is a child of the holder by now and would be deleted with it, so it goes
        // back to the main window first.
        if (FMenuBar) {
            FMenuBar->setParent(main);
            main->setMenuWidget(FMenuBar);
            FMenuBar->show();
        }
        delete FMenuHolder; // and the title bar in it
        FMenuHolder = nullptr;
        FMenuBar = nullptr;
        FTitleBar = nullptr;
        return;
    }
    // Deleting a widget also takes it out of its layout, so this serves both the box layout and
    // the loose bar.
    delete FTitleBar;
    FTitleBar = nullptr;
}

// Called from the filter during the window's Paint event, when painting on the widget is allowed.
// The window's own paintEvent runs afterwards and can draw over the strips; the margins set by
// SetOn keep layouts off them.
void TSkinnedBorder::PaintBorder() {
    QPainter painter(&FWindow);
    const QColor frame = FWindow.palette().color(QPalette::Window).darker(135);
    const QRect all = FWindow.rect();
    for (const QRect& side : {QRect(0, 0, all.width(), BorderWidth),
                              QRect(0, all.height() - BorderWidth, all.width(), BorderWidth),
                              QRect(0, 0, BorderWidth, all.height()),
                              QRect(all.width() - BorderWidth, 0, BorderWidth, all.height())})
        painter.fillRect(side, frame);
}

bool TSkinnedBorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &FWindow)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::WindowStateChange:
        if (FTitleBar)
            FTitleBar->UpdateFromWindow();
        break;
    case QEvent::Paint:
        PaintBorder();
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is relative to the window, as is the size it is compared with.
        const Qt::Edges edges = EdgesAt(FWindow.size(), mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || !edges || FWindow.isMaximized())
            break;
        QWindow* handle = FWindow.windowHandle();
        // Returning true keeps the press from the window. FResizing stays empty here, so the moves
        // that follow are not handled as a resize by the program.
        if (handle && handle->startSystemResize(edges))
            return true;
        // The start values stay fixed during the drag, and each move works out the whole geometry
        // from them.
        FResizing = edges;
        FPressGlobal = mouse->globalPosition().toPoint();
        FStartGeometry = FWindow.geometry();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (FResizing && (mouse->buttons() & Qt::LeftButton)) {
            const QPoint shift = mouse->globalPosition().toPoint() - FPressGlobal;
            QRect geometry = FStartGeometry;
            // The largest of the three in each direction. A window without a size hint reports -1
            // by -1, so at least 80 by 40 remains.
            const QSize least = FWindow.minimumSizeHint().expandedTo(FWindow.minimumSize()).expandedTo(QSize(80, 40));
            // Only the dragged edge moves, and it stops at the least size instead of pushing the
            // opposite one. With left 100, right 399 and a least width of 120, a shift of 250
            // gives min(350, 279) = 279, and the right edge stays at 399.
            if (FResizing & Qt::LeftEdge)
                geometry.setLeft(std::min(geometry.left() + shift.x(), geometry.right() - least.width()));
            if (FResizing & Qt::RightEdge)
                geometry.setRight(std::max(geometry.right() + shift.x(), geometry.left() + least.width()));
            if (FResizing & Qt::TopEdge)
                geometry.setTop(std::min(geometry.top() + shift.y(), geometry.bottom() - least.height()));
            if (FResizing & Qt::BottomEdge)
                geometry.setBottom(std::max(geometry.bottom() + shift.y(), geometry.top() + least.height()));
            FWindow.setGeometry(geometry);
            return true;
        }
        // No drag is running, so only the cursor is chosen. A maximized window cannot be resized
        // and shows no resize cursor.
        const Qt::Edges edges = FWindow.isMaximized() ? Qt::Edges() : EdgesAt(FWindow.size(), mouse->position().toPoint());
        if (edges)
            FWindow.setCursor(ResizeCursor(edges));
        else
            FWindow.unsetCursor();
        // The move goes on to the window, whose own hover handling still works.
        break;
    }
    case QEvent::MouseButtonRelease:
        // The release that ends a resize is kept from the window, as its press was. Other releases
        // pass through.
        if (FResizing) {
            FResizing = {};
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
