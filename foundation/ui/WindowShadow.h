#pragma once
// The drop shadow of a borderless pop-up window: a window of its own, made
// of see-through pixels but for the soft band it paints along the pop-up's
// right and bottom edges, kept just below the pop-up. The desktop must be
// able to blend windows (a compositing window manager); where it cannot,
// no shadow is shown, as a shadow drawn without blending would be a solid
// block.

#include <QPointer>
#include <QWidget>

#include <functional>

// Whether the desktop blends windows now (on X11: a compositing manager
// holds its selection); false on other platforms.
bool DesktopBlendsWindows();

class TWindowShadow final : public QWidget {
public:
    // size: the width of the band in pixels; opacity: its darkest alpha
    // (of 255).
    TWindowShadow(int size, int opacity);

    // Shows the shadow of the screen rectangle for the window, below it
    // (nothing when the desktop cannot blend windows).
    void ShowFor(QWidget* window, const QRect& screenRect);
    // The screen rectangle the shadow falls from (null when hidden).
    QRect Source() const { return isVisible() ? FSource : QRect(); }
    int Size() const { return FSize; }
    int Opacity() const { return FOpacity; }

    // What DesktopBlendsWindows answers, unless replaced (tests, the
    // program on a desktop it knows better).
    static std::function<bool()> CanBlend;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const int FSize;
    const int FOpacity;
    QRect FSource;
};
