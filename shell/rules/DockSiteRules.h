#pragma once
// The main window's dock-site rules without widgets: where a floating view
// may drop into the centre, the size limits that keep room for the centre,
// which panels offer local minimize and maximize, the groups of the
// Window > Close submenu, and the cells and target areas of the "Dock to"
// submenu.
//
// Dock kinds are numbered as the "Dock to" submenu lists them: 0 left
// column, 1 right column, 2 top row, 3 bottom row, 4 middle area.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace DockRules {

// Pixels kept free for the central area by every size limit.
constexpr int CentreReserve = 80;

enum TDockKind { dkLeft = 0, dkRight = 1, dkTop = 2, dkBottom = 3, dkMiddle = 4, DockKindCount = 5 };

// A floating panel docks into the centre only while the pointer lies in the
// centre panel's rectangle less an eighth (rounded toward zero) of its
// width on the left and the right and of its height at the top and bottom.
QRect CentralDropArea(const QRect& centre);
bool CentralDropAccepted(const QRect& centre, const QPoint& pointer);

// The widest a panel in one column may be: the window's width less the other
// column and the reserve; the narrowest window: both columns and the reserve.
int ColumnMaxClientWidth(int windowWidth, int otherColumnWidth);
int MinWindowWidth(int leftWidth, int rightWidth);
// The same for the rows, with the top toolbar dock and the status bar.
int RowMaxClientHeight(int windowHeight, int otherRowHeight, int toolbarDockHeight, int statusBarHeight);
int MinWindowHeight(int topHeight, int bottomHeight, int toolbarDockHeight, int statusBarHeight);

// The local minimize and maximize buttons of a panel in a dock of the kind
// that holds panelCount panels (floating: neither).
struct TMinMaxButtons {
    bool Minimize = false;
    bool Maximize = false;
    bool operator==(const TMinMaxButtons&) const = default;
};
TMinMaxButtons MinMaxButtons(TDockKind dock, int panelCount, bool floating);

// Toolbars show images above captions (the main menu) or images only in a
// column; selective captions elsewhere and while floating.
enum class TToolbarDisplay { ImageAboveCaption, ImageOnly, SelectiveCaption };
TToolbarDisplay ToolbarDisplay(bool mainMenu, bool inColumn);

// --- Window > Close ---------------------------------------------------------------------------
// Groups in menu order: Bible, book, Bible search, book search views, then
// the Bible tree. Each view group ends with a separator, empty or not.
enum TCloseGroup { cgBible = 0, cgBook = 1, cgSearch = 2, cgBookSearch = 3, cgBibleTree = 4 };
struct TCloseEntry {
    bool Separator = false;
    TCloseGroup Group = cgBible;
    int Index = -1;        // in its group's list
    QString Caption;
    QString ShortcutText;  // shown after a tab
};
// captions[g] are the panel captions of group g (0..3); the tree is listed
// when visible.
QList<TCloseEntry> WindowCloseEntries(const QList<QStringList>& captions, bool treeVisible, const QString& treeCaption);
QString CloseShortcutText(TCloseGroup group);

// --- "Dock to" cells ----------------------------------------------------------------------------
// Offsets are pixels from the cell's top-left corner, ends exclusive.
struct TCellStrip {
    bool AlongY = true;     // the strip runs from top to bottom
    int AcrossFrom = 0;     // its extent across the run
    int AcrossTo = 0;
    int U = 0;              // where the running total starts
    int T = 0;              // where it ends
    int S = 0;              // where the first part starts
    int SingleFrom = 0;     // the one part of a single cell
    int SingleTo = 0;
};
const TCellStrip& CellStrip(TDockKind kind);
// The parts of a strip cut into n: each [first, second) along the run, and
// the offsets of the white lines between them.
struct TCellParts {
    QList<std::pair<int, int>> Parts;
    QList<int> Lines;
};
TCellParts CellParts(TDockKind kind, int n);
// The part k of n as a rectangle in the cell.
QRect CellPartRect(TDockKind kind, int n, int k);
// Halves round to the even neighbour.
int RoundHalfEven(double value);

// Where a panel inserted at the position of a dock goes, on screen. With
// panels: the first half (upper for the columns and the middle, left for
// the rows) of the panel at the position, the second half of the last one
// past the end. Without panels: a strip 100 pixels deep along the side of
// the centre (window width and centre rectangle in the same coordinates).
QRect PanelHalf(const QRect& panel, TDockKind kind, bool second);
QRect EmptyDockTarget(TDockKind kind, int windowWidth, const QRect& centre);
QRect TargetRect(TDockKind kind, const QList<QRect>& panels, int position, int windowWidth, const QRect& centre);

} // namespace DockRules
