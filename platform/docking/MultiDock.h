#pragma once
// A multi-dock: a dock site that holds dockable panels in an order, one
// after the other on a splitter. The left, right and centre docks stack
// their panels from top to bottom, the top and bottom docks side by side.
//
// A side dock is as deep (wide for left and right, high for top and bottom)
// as the deepest docked size of its shown panels, limited by their maximum
// client sizes, and 0 when it shows none; the user changes that depth with
// the handle on its inner edge, and a panel docked into a dock that shows
// panels takes its depth. The centre dock takes the space its host
// gives it. Panels keep their docked sizes while they are elsewhere, so a
// panel that comes back takes its old size again.

#include <QList>
#include <QWidget>
#include <functional>

class QSplitter;
class TDockablePanel;
class TDockEdgeHandle;

enum class TDockPosition { dpLeft, dpRight, dpTop, dpBottom, dpClient };

class TMultiDock : public QWidget {
    Q_OBJECT
public:
    explicit TMultiDock(TDockPosition position, QWidget* parent = nullptr);
    ~TMultiDock() override;

    TDockPosition Position() const { return FPosition; }
    // Vertical for the left, right and centre docks.
    Qt::Orientation StackOrientation() const;

    // The docked panels in dock order, hidden ones included.
    int PanelCount() const;
    int VisiblePanelCount() const;
    TDockablePanel* Panel(int index) const;
    int IndexOf(const TDockablePanel* panel) const;
    QList<TDockablePanel*> Panels() const;

    // Docks the panel so that it stands at the index among the dock's other
    // panels (last for an index outside 0..their count); the panel's docking
    // events fire when it comes from elsewhere.
    void InsertPanel(TDockablePanel* panel, int index = -1);

    // While updates are locked, panels come and go without the dock laying
    // itself out or painting; the last EndUpdate does it once.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    // The depth of a side dock (its width or height without the edge
    // handle); 0 for the centre dock.
    int Extent() const { return FExtent; }
    // Gives every shown panel that docked depth, as a drag of the edge
    // handle does (limits and vetoes included); false when refused.
    bool SetExtent(int extent);

    // Whether the dock takes the panel dropped at the pointer (global): its
    // OnRequestDock when set, else yes.
    bool RequestDock(TDockablePanel& panel, const QPoint& pointer);
    // Where a dragged panel may be dropped, in global coordinates: the
    // dock's own rectangle, at least 24 pixels deep for a side dock.
    QRect DropArea() const;
    // The place among the other panels that a panel dropped at the pointer
    // (global) takes: before the first shown panel whose middle lies beyond
    // the pointer.
    int DropIndex(const QPoint& pointer, const TDockablePanel* dragged = nullptr) const;
    // The area a panel inserted at the index would take, in global
    // coordinates: the first half of the panel standing there, the second
    // half of the last panel for the end, a strip along the dock's side
    // (100 pixels deep) when it shows no panel.
    QRect DropTargetRect(int index, const TDockablePanel* dragged = nullptr) const;

    // Asked before a dragged panel is dropped here (also while it hovers):
    // the dock, the panel and the pointer in global coordinates.
    std::function<bool(TMultiDock& sender, TDockablePanel& panel, const QPoint& pointer)> OnRequestDock;
    // The dock's size changed.
    std::function<void(TMultiDock& sender)> OnResize;

    // Every multi-dock that exists, in the order they were made.
    static const QList<TMultiDock*>& AllDocks();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TDockablePanel;
    friend class TDockEdgeHandle;

    // What the panel calls when it comes, goes, shows, hides or changes its
    // docked sizes; no events fire here.
    void Attach(TDockablePanel* panel, int index);
    void PanelChanged();
    void Relayout();
    void ApplyStackSizes();
    int LimitedExtent() const;
    void SplitterMoved();
    bool ExtentAllowed(int extent);

    TDockPosition FPosition;
    QSplitter* FSplitter;
    TDockEdgeHandle* FEdge = nullptr;
    QList<int> FLastSizes;
    int FExtent = 0;
    int FUpdateCount = 0;
    bool FLayoutPending = false;
};
