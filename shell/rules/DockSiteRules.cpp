/*
 * Computes from plain numbers and rectangles where panels may dock, how large they may grow and
 * what the docking and closing menus list. The functions keep no state between calls; the one
 * static object is a constant table. The menu cells are worked out from CellStrip through
 * CellParts, which rounds with RoundHalfEven, to CellPartRect. The on-screen targets start at
 * TargetRect, which goes to PanelHalf when the dock has panels and to EmptyDockTarget when it has
 * none.
 */
#include "shell/rules/DockSiteRules.h"

#include <cmath>

namespace DockRules {

QRect CentralDropArea(const QRect& centre) {
    const int dx = centre.width() / 8, dy = centre.height() / 8;
    return centre.adjusted(dx, dy, -dx, -dy);
}

bool CentralDropAccepted(const QRect& centre, const QPoint& pointer) {
    return CentralDropArea(centre).contains(pointer);
}

// The counterpart of MinWindowWidth: columns of 200 and 150 need a window of 430, and there the
// left one may be at most 430 - 150 - 80 = 200.
int ColumnMaxClientWidth(int windowWidth, int otherColumnWidth) {
    return windowWidth - otherColumnWidth - CentreReserve;
}

int MinWindowWidth(int leftWidth, int rightWidth) {
    return leftWidth + rightWidth + CentreReserve;
}

int RowMaxClientHeight(int windowHeight, int otherRowHeight, int toolbarDockHeight, int statusBarHeight) {
    return windowHeight - otherRowHeight - toolbarDockHeight - statusBarHeight - CentreReserve;
}

int MinWindowHeight(int topHeight, int bottomHeight, int toolbarDockHeight, int statusBarHeight) {
    return topHeight + bottomHeight + CentreReserve + toolbarDockHeight + statusBarHeight;
}

TMinMaxButtons MinMaxButtons(TDockKind dock, int panelCount, bool floating) {
    if (floating)
        return {};
    // A row offers minimize to a lone panel only and never maximize; columns and the middle offer
    // both from two panels up.
    if (dock == dkTop || dock == dkBottom)
        return {panelCount == 1, false};
    const bool several = panelCount > 1;
    return {several, several};
}

TToolbarDisplay ToolbarDisplay(bool mainMenu, bool inColumn) {
    if (!inColumn)
        return TToolbarDisplay::SelectiveCaption;
    return mainMenu ? TToolbarDisplay::ImageAboveCaption : TToolbarDisplay::ImageOnly;
}

QString CloseShortcutText(TCloseGroup group) {
    switch (group) {
    case cgBible:
        return QStringLiteral("Shift+Ctrl+F11");
    case cgBook:
        return QStringLiteral("Shift+Ctrl+F12");
    case cgSearch:
        return QStringLiteral("Shift+Ctrl+F10");
    case cgBookSearch:
        return QStringLiteral("Shift+Ctrl+F9");
    case cgBibleTree:
        break;
    }
    return {};
}

QList<TCloseEntry> WindowCloseEntries(const QList<QStringList>& captions, bool treeVisible,
                                      const QString& treeCaption) {
    QList<TCloseEntry> entries;
    for (int g = cgBible; g <= cgBookSearch; ++g) {
        const auto group = TCloseGroup(g);
        // A captions list shorter than four counts as having empty groups, whose separators still
        // follow: one group of two captions without the tree gives six entries.
        const QStringList& list = g < captions.size() ? captions[g] : QStringList();
        for (int i = 0; i < list.size(); ++i)
            entries.append({false, group, i, list[i], CloseShortcutText(group)});
        entries.append({true, group, -1, {}, {}});
    }
    if (treeVisible)
        entries.append({false, cgBibleTree, 0, treeCaption, {}});
    return entries;
}

const TCellStrip& CellStrip(TDockKind kind) {
    static const TCellStrip strips[DockKindCount] = {
        {true, 3, 16, 0, 36, 2, 2, 38},   // left column
        {true, 25, 39, 0, 36, 2, 2, 38},  // right column
        {false, 2, 15, 0, 36, 2, 2, 38},  // top row
        {false, 25, 37, 0, 36, 2, 2, 38}, // bottom row
        {true, 8, 32, 7, 30, 8, 7, 30},   // middle area
    };
    // A kind outside 0..4 gets the middle area's strip instead of reading outside the table.
    return strips[kind >= 0 && kind < DockKindCount ? kind : dkMiddle];
}

int RoundHalfEven(double value) {
    const double down = std::floor(value);
    const double rest = value - down;
    if (rest > 0.5)
        return int(down) + 1;
    if (rest < 0.5)
        return int(down);
    return int(down) % 2 == 0 ? int(down) : int(down) + 1;
}

TCellParts CellParts(TDockKind kind, int n) {
    const TCellStrip& strip = CellStrip(kind);
    TCellParts parts;
    // Zero or a negative n gives one part too, so CellPartRect still has a rectangle for k = 0.
    if (n <= 1) {
        parts.Parts.append({strip.SingleFrom, strip.SingleTo});
        return parts;
    }
    int u = strip.U;
    for (int k = 0; k < n; ++k) {
        const int from = k == 0 ? strip.S : u + 2;
        // Each part takes its share of what is left, so rounding errors do not add up and the last
        // step, dividing by 1, lands u on T. The middle strip (7 to 30) cut in two adds 12 (11.5
        // rounded), then 11: parts [8, 20) and [21, 31), with the line on pixel 20, which u + 2
        // skips.
        u += RoundHalfEven(double(strip.T - u) / double(n - k));
        parts.Parts.append({from, u + 1});
        if (k < n - 1)
            parts.Lines.append(u + 1);
    }
    return parts;
}

QRect CellPartRect(TDockKind kind, int n, int k) {
    const TCellStrip& strip = CellStrip(kind);
    const TCellParts parts = CellParts(kind, n);
    if (k < 0 || k >= parts.Parts.size())
        return {};
    const auto [from, to] = parts.Parts[k];
    // This QRect constructor counts the bottom-right corner as inside, hence the 1 taken off the
    // exclusive ends.
    if (strip.AlongY)
        return QRect(QPoint(strip.AcrossFrom, from), QPoint(strip.AcrossTo - 1, to - 1));
    return QRect(QPoint(from, strip.AcrossFrom), QPoint(to - 1, strip.AcrossTo - 1));
}

namespace {

// A rectangle from its edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

QRect PanelHalf(const QRect& panel, TDockKind kind, bool second) {
    const int left = panel.left(), top = panel.top();
    // QRect::right() is left + width - 1, so the exclusive edges are computed from the size.
    const int right = left + panel.width(), bottom = top + panel.height();
    if (kind == dkTop || kind == dkBottom) {
        // From left 0, a width of 101 splits at 50: the first half gets 50 pixels, the second 51,
        // with no gap.
        const int middle = (left + right) / 2;
        return second ? Edges(middle, top, right, bottom) : Edges(left, top, middle, bottom);
    }
    const int middle = (top + bottom) / 2;
    return second ? Edges(left, middle, right, bottom) : Edges(left, top, right, middle);
}

QRect EmptyDockTarget(TDockKind kind, int windowWidth, const QRect& centre) {
    const int top = centre.top(), bottom = centre.top() + centre.height();
    switch (kind) {
    case dkLeft:
        return Edges(0, top, 100, bottom);
    case dkRight:
        return Edges(windowWidth - 100, top, windowWidth, bottom);
    case dkTop:
        return Edges(0, top, windowWidth, top + 100);
    case dkBottom:
        return Edges(0, bottom - 100, windowWidth, bottom);
    default:
        return centre;
    }
}

QRect TargetRect(TDockKind kind, const QList<QRect>& panels, int position, int windowWidth, const QRect& centre) {
    if (panels.isEmpty())
        return EmptyDockTarget(kind, windowWidth, centre);
    // A negative position is treated like one past the end.
    if (position >= 0 && position < panels.size())
        return PanelHalf(panels[position], kind, false);
    return PanelHalf(panels.last(), kind, true);
}

} // namespace DockRules
