/*
 * Stacks dockable panels on a splitter and turns their docked sizes into the dock's own depth and
 * stacking lengths. Panel changes arrive at Relayout, which fixes a side dock's depth through
 * LimitedExtent and then hands the stacking lengths to the splitter in ApplyStackSizes. User drags
 * run the other way: the edge handle calls SetExtent and the splitter calls SplitterMoved, and
 * both ask the panels before writing new sizes into them. The panels therefore hold the lasting
 * sizes, while FExtent and FLastSizes record only the latest layout.
 */
#include "platform/docking/MultiDock.h"

#include "foundation/ui/FormUtils.h"
#include "platform/docking/DockablePanel.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyleOption>
#include <algorithm>
#include <climits>

namespace {

// Relayout adds this to the depth while panels are shown: an extent of 200 makes a left dock 205
// pixels wide.
constexpr int EdgeSize = 5;
// How deep a side dock's drop area is at least, so that an empty dock can
// be hit.
constexpr int MinDropDepth = 24;
// How deep the drop target of a dock without shown panels is drawn.
constexpr int EmptyTargetDepth = 100;
// The smallest depth SetExtent stores; a panel's maximum can still bring the laid-out depth below
// it.
constexpr int MinExtent = 20;

// A local static exists as soon as the first dock registers, whatever the order of static
// initialization. Callers get the live list, which changes as docks are built and destroyed.
QList<TMultiDock*>& DockList() {
    static QList<TMultiDock*> docks;
    return docks;
}

bool IsSideways(TDockPosition position) {
    return position == TDockPosition::dpLeft || position == TDockPosition::dpRight;
}

} // namespace

// The handle on a side dock's inner edge that changes the dock's depth.
class TDockEdgeHandle : public QWidget {
public:
    explicit TDockEdgeHandle(TMultiDock* dock) : QWidget(dock), FDock(dock) {
        if (IsSideways(dock->Position())) {
            setFixedWidth(EdgeSize);
            setCursor(Qt::SplitHCursor);
        } else {
            setFixedHeight(EdgeSize);
            setCursor(Qt::SplitVCursor);
        }
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // Each move is computed from the values at the press, so refused or clamped steps leave no
        // drift between pointer and edge.
        FPressing = true;
        FPressPos = event->globalPosition().toPoint();
        FPressExtent = FDock->Extent();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!FPressing)
            return;
        // Global coordinates are needed because the handle itself moves as the depth changes. The
        // signs make a pull away from the outer edge count as growth: in a right dock of extent
        // 200, a pointer 30 pixels left of the press gives delta.x() -30, change 30 and a request
        // for 230.
        const QPoint delta = event->globalPosition().toPoint() - FPressPos;
        int change = 0;
        switch (FDock->Position()) {
        case TDockPosition::dpLeft: change = delta.x(); break;
        case TDockPosition::dpRight: change = -delta.x(); break;
        case TDockPosition::dpTop: change = delta.y(); break;
        case TDockPosition::dpBottom: change = -delta.y(); break;
        case TDockPosition::dpClient: return;
        }
        FDock->SetExtent(FPressExtent + change);
    }

    void mouseReleaseEvent(QMouseEvent*) override { FPressing = false; }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        if (IsSideways(FDock->Position()))
            option.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorDockWidgetResizeHandle, &option, &painter, this);
    }

private:
    TMultiDock* FDock;
    bool FPressing = false;
    QPoint FPressPos;
    int FPressExtent = 0;
};

TMultiDock::TMultiDock(TDockPosition position, QWidget* parent) : QWidget(parent), FPosition(position) {
    FSplitter = new QSplitter(StackOrientation(), this);
    FSplitter->setChildrenCollapsible(false);
    // The direction puts the splitter, added first, on the outer side and the handle on the inner
    // one.
    QBoxLayout::Direction direction = QBoxLayout::TopToBottom;
    switch (position) {
    case TDockPosition::dpLeft: direction = QBoxLayout::LeftToRight; break;
    case TDockPosition::dpRight: direction = QBoxLayout::RightToLeft; break;
    case TDockPosition::dpTop:
    case TDockPosition::dpClient: direction = QBoxLayout::TopToBottom; break;
    case TDockPosition::dpBottom: direction = QBoxLayout::BottomToTop; break;
    }
    auto* layout = new QBoxLayout(direction, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FSplitter, 1);
    // FEdge stays null in the centre dock, so code that uses it must check the position first. A
    // side dock starts at depth 0, as Relayout leaves it while no panel is shown.
    if (position != TDockPosition::dpClient) {
        FEdge = new TDockEdgeHandle(this);
        layout->addWidget(FEdge);
        FEdge->hide();
        if (IsSideways(position))
            setFixedWidth(0);
        else
            setFixedHeight(0);
    }
    // The signal reports moves of a handle, not calls of setSizes, so SplitterMoved can put sizes
    // back without calling itself again.
    connect(FSplitter, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });
    DockList().append(this);
}

TMultiDock::~TMultiDock() {
    // Off the list first, so that nothing run from DockGone finds this dock in AllDocks. FSplitter
    // still exists here; QWidget's destructor deletes it later.
    DockList().removeOne(this);
    // The panels go with the splitter; they must not call back into a dock
    // that is half gone.
    for (TDockablePanel* panel : Panels())
        panel->DockGone();
}

Qt::Orientation TMultiDock::StackOrientation() const {
    return FPosition == TDockPosition::dpTop || FPosition == TDockPosition::dpBottom ? Qt::Horizontal
                                                                                     : Qt::Vertical;
}

int TMultiDock::PanelCount() const {
    return FSplitter->count();
}

int TMultiDock::VisiblePanelCount() const {
    int count = 0;
    for (int i = 0; i < FSplitter->count(); ++i)
        if (const TDockablePanel* panel = Panel(i); panel && panel->Shown())
            ++count;
    return count;
}

// Null for an index out of range and for a splitter child that is no TDockablePanel.
TDockablePanel* TMultiDock::Panel(int index) const {
    if (index < 0 || index >= FSplitter->count())
        return nullptr;
    return qobject_cast<TDockablePanel*>(FSplitter->widget(index));
}

int TMultiDock::IndexOf(const TDockablePanel* panel) const {
    return panel ? FSplitter->indexOf(const_cast<TDockablePanel*>(panel)) : -1;
}

// The list is a copy, so a loop over it does not depend on the splitter's order staying the same.
QList<TDockablePanel*> TMultiDock::Panels() const {
    QList<TDockablePanel*> panels;
    for (int i = 0; i < FSplitter->count(); ++i)
        if (TDockablePanel* panel = Panel(i))
            panels.append(panel);
    return panels;
}

void TMultiDock::InsertPanel(TDockablePanel* panel, int index) {
    if (panel)
        panel->DockTo(this, index);
}

// Calls nest: only the outermost pair switches painting off and on.
void TMultiDock::BeginUpdate() {
    if (FUpdateCount++ == 0)
        setUpdatesEnabled(false);
}

void TMultiDock::EndUpdate() {
    // A surplus call is ignored, so the count cannot go below 0.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0) {
        // The count must be 0 by now, or Relayout would only mark itself pending again. Painting
        // comes back afterwards, so the unfinished arrangement is not drawn.
        if (FLayoutPending)
            Relayout();
        setUpdatesEnabled(true);
    }
}

// Writes the depth into the shown panels, since Relayout derives FExtent from them. All are asked
// before the first is changed, so a refusal leaves every docked size as it was. True means
// accepted, not reached: a request for 300 in a left dock with a maximum client width of 250
// stores 300 but lays out 250.
bool TMultiDock::SetExtent(int extent) {
    if (FPosition == TDockPosition::dpClient || VisiblePanelCount() == 0)
        return false;
    extent = std::max(extent, MinExtent);
    if (!ExtentAllowed(extent))
        return false;
    for (TDockablePanel* panel : Panels()) {
        if (!panel->Shown())
            continue;
        if (IsSideways(FPosition))
            panel->FDockedWidth = extent;
        else
            panel->FDockedHeight = extent;
    }
    Relayout();
    return true;
}

// The shown panels share one depth, so a single fixed or refusing panel blocks the change for the
// whole dock.
bool TMultiDock::ExtentAllowed(int extent) {
    for (TDockablePanel* panel : Panels()) {
        if (!panel->Shown())
            continue;
        if (!panel->Resizable())
            return false;
        const QSize size = IsSideways(FPosition) ? QSize(extent, panel->height()) : QSize(panel->width(), extent);
        if (panel->OnDockedResizing && !panel->OnDockedResizing(*panel, size))
            return false;
    }
    return true;
}

bool TMultiDock::RequestDock(TDockablePanel& panel, const QPoint& pointer) {
    return !OnRequestDock || OnRequestDock(*this, panel, pointer);
}

// An empty side dock is 0 deep, so its area grows inwards from the outer edge. QRect's setLeft and
// setTop keep the opposite edge: a right dock at left 1000 with width 0 gets left 976, still ends
// at 999 and is 24 wide.
QRect TMultiDock::DropArea() const {
    QRect area = ScreenRectOf(this);
    switch (FPosition) {
    case TDockPosition::dpLeft:
        if (area.width() < MinDropDepth)
            area.setWidth(MinDropDepth);
        break;
    case TDockPosition::dpRight:
        if (area.width() < MinDropDepth)
            area.setLeft(area.left() + area.width() - MinDropDepth);
        break;
    case TDockPosition::dpTop:
        if (area.height() < MinDropDepth)
            area.setHeight(MinDropDepth);
        break;
    case TDockPosition::dpBottom:
        if (area.height() < MinDropDepth)
            area.setTop(area.top() + area.height() - MinDropDepth);
        break;
    case TDockPosition::dpClient:
        break;
    }
    return area;
}

// Hidden panels are not hit but still counted, because Attach reads the index as a place among all
// panels but the moved one. With A shown, B hidden and C shown, a pointer between the middles of A
// and C gives 2.
int TMultiDock::DropIndex(const QPoint& pointer, const TDockablePanel* dragged) const {
    const bool vertical = StackOrientation() == Qt::Vertical;
    int index = 0;
    for (const TDockablePanel* panel : Panels()) {
        if (panel == dragged)
            continue;
        if (panel->Shown()) {
            const QPoint middle = ScreenRectOf(panel).center();
            if ((vertical ? pointer.y() < middle.y() : pointer.x() < middle.x()))
                return index;
        }
        ++index;
    }
    return index;
}

QRect TMultiDock::DropTargetRect(int index, const TDockablePanel* dragged) const {
    const bool vertical = StackOrientation() == Qt::Vertical;
    // The shown panels among the others, with their places among them.
    QList<std::pair<int, const TDockablePanel*>> shown;
    int place = 0;
    for (const TDockablePanel* panel : Panels()) {
        if (panel == dragged)
            continue;
        if (panel->Shown())
            shown.append({place, panel});
        ++place;
    }
    // The strip grows inwards as in DropArea: a right dock at left 1000 with width 0 is marked
    // from 900 to 999.
    if (shown.isEmpty()) {
        QRect area = ScreenRectOf(this);
        switch (FPosition) {
        case TDockPosition::dpLeft: area.setWidth(std::max(area.width(), EmptyTargetDepth)); break;
        case TDockPosition::dpRight: area.setLeft(area.left() + area.width() - std::max(area.width(), EmptyTargetDepth)); break;
        case TDockPosition::dpTop: area.setHeight(std::max(area.height(), EmptyTargetDepth)); break;
        case TDockPosition::dpBottom: area.setTop(area.top() + area.height() - std::max(area.height(), EmptyTargetDepth)); break;
        case TDockPosition::dpClient: break;
        }
        return area;
    }
    // When the panel at the index is hidden, the next shown one is marked instead. In a column, a
    // panel from top 100 to bottom 299 is marked down to (100 + 299) / 2 = 199.
    for (const auto& [at, panel] : shown) {
        if (at < index)
            continue;
        QRect rect = ScreenRectOf(panel);
        if (vertical)
            rect.setBottom((rect.top() + rect.bottom()) / 2);
        else
            rect.setRight((rect.left() + rect.right()) / 2);
        return rect;
    }
    QRect rect = ScreenRectOf(shown.last().second);
    if (vertical)
        rect.setTop((rect.top() + rect.bottom()) / 2);
    else
        rect.setLeft((rect.left() + rect.right()) / 2);
    return rect;
}

const QList<TMultiDock*>& TMultiDock::AllDocks() {
    return DockList();
}

void TMultiDock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (OnResize)
        OnResize(*this);
}

// The panel itself is left out of the count, because insertWidget moves a widget the splitter
// already holds. With A, B and C docked, putting A at index 2 gives B, C, A, and index 3 is cut to
// 2. The sizes are not set here; that takes a Relayout.
void TMultiDock::Attach(TDockablePanel* panel, int index) {
    const int current = FSplitter->indexOf(panel);
    const int others = FSplitter->count() - (current >= 0 ? 1 : 0);
    if (index < 0 || index > others)
        index = others;
    FSplitter->insertWidget(index, panel);
    FSplitter->setCollapsible(FSplitter->indexOf(panel), false);
}

void TMultiDock::PanelChanged() {
    Relayout();
}

void TMultiDock::Relayout() {
    // Under an update lock FExtent and the widget's size stay as they were until the last
    // EndUpdate.
    if (FUpdateCount > 0) {
        FLayoutPending = true;
        return;
    }
    FLayoutPending = false;
    if (FPosition != TDockPosition::dpClient) {
        const bool any = VisiblePanelCount() > 0;
        FExtent = any ? LimitedExtent() : 0;
        const int depth = any ? FExtent + EdgeSize : 0;
        if (IsSideways(FPosition))
            setFixedWidth(depth);
        else
            setFixedHeight(depth);
        // One fixed panel hides the handle, matching ExtentAllowed, which would refuse every drag.
        bool resizable = any;
        for (const TDockablePanel* panel : Panels())
            if (panel->Shown() && !panel->Resizable())
                resizable = false;
        FEdge->setVisible(resizable);
    }
    ApplyStackSizes();
}

// The deepest docked size counts, then the tightest maximum cuts it: widths 180 and 240 with a
// maximum client width of 200 give 200. A caption adds to height limits only, so a maximum client
// height of 100 with a caption of 20 allows 120. A maximum of 0 or less sets no limit.
int TMultiDock::LimitedExtent() const {
    const bool sideways = IsSideways(FPosition);
    int extent = 0;
    int limit = INT_MAX;
    for (const TDockablePanel* panel : Panels()) {
        if (!panel->Shown())
            continue;
        const int caption = panel->CaptionBar()->isVisibleTo(panel) ? panel->CaptionBar()->sizeHint().height() : 0;
        int depth = sideways ? panel->DockedWidth() : panel->DockedHeight();
        // A top or bottom dock whose panels are all minimized shrinks to
        // their captions.
        if (!sideways && panel->LocallyMinimized())
            depth = caption;
        extent = std::max(extent, depth);
        const int maxClient = sideways ? panel->MaxClientWidth() : panel->MaxClientHeight();
        if (maxClient > 0)
            limit = std::min(limit, maxClient + (sideways ? 0 : caption));
    }
    return std::max(std::min(extent, limit), 1);
}

void TMultiDock::ApplyStackSizes() {
    const bool vertical = StackOrientation() == Qt::Vertical;
    QList<int> sizes;
    for (TDockablePanel* panel : Panels()) {
        const int caption = panel->CaptionBar()->isVisibleTo(panel) ? panel->CaptionBar()->sizeHint().height() : 0;
        // A minimized panel in a column is as high as its caption.
        if (vertical)
            panel->setMaximumHeight(panel->LocallyMinimized() ? std::max(caption, 1) : QWIDGETSIZE_MAX);
        // Hidden panels get an entry too, since setSizes matches sizes to widgets by position.
        if (!panel->Shown())
            sizes.append(0);
        else if (vertical && panel->LocallyMinimized())
            sizes.append(std::max(caption, 1));
        else
            sizes.append(std::max(vertical ? panel->DockedHeight() : panel->DockedWidth(), 1));
    }
    // The splitter scales these sizes to the room it has: leaving handles aside, 100 and 300 in a
    // length of 800 become 200 and 600. SplitterMoved must compare with the real sizes, so they
    // are read back.
    FSplitter->setSizes(sizes);
    FLastSizes = FSplitter->sizes();
}

void TMultiDock::SplitterMoved() {
    const QList<int> sizes = FSplitter->sizes();
    // With a different count the positions no longer match, so the new sizes only become the next
    // basis for comparison.
    if (sizes.size() != FLastSizes.size()) {
        FLastSizes = sizes;
        return;
    }
    const bool vertical = StackOrientation() == Qt::Vertical;
    for (int i = 0; i < sizes.size(); ++i) {
        TDockablePanel* panel = Panel(i);
        if (!panel || sizes[i] == FLastSizes[i] || !panel->Shown())
            continue;
        const QSize size = vertical ? QSize(panel->width(), sizes[i]) : QSize(sizes[i], panel->height());
        if (panel->OnDockedResizing && !panel->OnDockedResizing(*panel, size)) {
            // One veto undoes the whole move, also for panels that agreed. No docked size has been
            // written yet, so only the splitter needs restoring.
            FSplitter->setSizes(FLastSizes);
            return;
        }
    }
    // Every shown panel keeps its size as it is now, so that the dock's
    // proportions stay when it is laid out again.
    for (int i = 0; i < sizes.size(); ++i) {
        TDockablePanel* panel = Panel(i);
        // A minimized panel is only as long as its caption in a column; storing that would lose
        // the size it returns to.
        if (!panel || !panel->Shown() || panel->LocallyMinimized() || sizes[i] <= 0)
            continue;
        if (vertical)
            panel->FDockedHeight = sizes[i];
        else
            panel->FDockedWidth = sizes[i];
    }
    FLastSizes = sizes;
}
