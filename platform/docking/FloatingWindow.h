#pragma once
// The window that holds a floating panel: a frameless tool window in front
// of the panel's form, moved by the panel's caption with the program's own
// move (not the window system's, which asks nobody) and resized from its
// edges. Every position and size the program gives it passes through
// ConstrainGeometry, which subclasses use to keep it on screen.
//
// Closing the window (the window system's close) closes the panel.

#include <QWidget>

class TDockablePanel;

class TFloatingWindowParent : public QWidget {
    Q_OBJECT
public:
    // The width of the resizing edge around the panel.
    static constexpr int ResizeBorder = 4;

    explicit TFloatingWindowParent(QWidget* ownerForm);
    ~TFloatingWindowParent() override;

    TDockablePanel* Panel() const { return FPanel; }

    // Moves or places the window through ConstrainGeometry.
    void MoveTo(const QPoint& topLeft);
    void SetGeometryConstrained(const QRect& rect);

    // Where the window may stand when the program would give it the
    // rectangle (global coordinates, frame included); unchanged here.
    virtual QRect ConstrainGeometry(const QRect& proposed) const;

    // The edges that a press at the point (window coordinates) resizes.
    Qt::Edges EdgesAt(const QPoint& pos) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TDockablePanel;
    void TakePanel(TDockablePanel* panel);
    void ReleasePanel();
    void UpdateCursor(const QPoint& pos);

    TDockablePanel* FPanel = nullptr; // told when the panel goes
    Qt::Edges FResizeEdges;
    QPoint FPressPos;
    QRect FPressGeometry;
};
