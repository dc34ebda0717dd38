#pragma once
// A window's skinned border: the desktop's decorations switched off
// (frameless) and the program's own title bar at the window's top, with the
// window's icon and caption and the minimise, maximise and close buttons.
// Dragging the bar moves the window and dragging the thin border around it
// resizes it, both through the window system (QWindow::startSystemMove and
// startSystemResize), or by the program where the window system cannot; a
// double click on the bar maximises or restores. Colours from the palette
// (the skin's).

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;
class QToolButton;

// The title bar ("spTB").
class TSkinnedTitleBar : public QWidget {
public:
    explicit TSkinnedTitleBar(QWidget& window);

    // Caption, icon and the maximise button's look from the window.
    void UpdateFromWindow();

    QLabel* lblIcon = nullptr;
    QLabel* lblCaption = nullptr;
    QToolButton* btnMinimize = nullptr;
    QToolButton* btnMaximize = nullptr;
    QToolButton* btnClose = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QWidget& FWindow;
    // A move the program makes itself (no move by the window system).
    bool FMoving = false;
    QPoint FPressGlobal;
    QPoint FWindowStart;
};

class TSkinnedBorder : public QObject {
public:
    // The border's width, in which dragging resizes the window.
    static constexpr int BorderWidth = 4;

    explicit TSkinnedBorder(QWidget& window);
    ~TSkinnedBorder() override;
    TSkinnedBorder(const TSkinnedBorder&) = delete;
    TSkinnedBorder& operator=(const TSkinnedBorder&) = delete;

    // Switches the skinned border on (frameless, the title bar) or off (the
    // desktop's decorations again); a shown window stays shown where it was.
    void SetOn(bool on);
    bool IsOn() const { return FTitleBar != nullptr; }
    // The title bar while the border is on.
    TSkinnedTitleBar* TitleBar() const { return FTitleBar; }

    // The edges of a window of that size on which a point lies (within the
    // border's width); none inside.
    static Qt::Edges EdgesAt(QSize window, QPoint point, int width = BorderWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceTitleBar();
    void RemoveTitleBar();
    void PaintBorder();

    QWidget& FWindow;
    TSkinnedTitleBar* FTitleBar = nullptr;
    // What the window had before the border came.
    QMargins FMargins;
    bool FMouseTracking = false;
    // The holder of the title bar above a main window's menu bar.
    QWidget* FMenuHolder = nullptr;
    QWidget* FMenuBar = nullptr;
    // A resize the program makes itself.
    Qt::Edges FResizing;
    QPoint FPressGlobal;
    QRect FStartGeometry;
};
