/*
 * Finds the multi-dock for a dock kind, works out the screen area a panel would take there, and
 * builds the picture menu that docks a view panel with one click. Filling the submenu remembers
 * the panel it belongs to and makes one palette per kind; the palettes then call back to draw
 * their cells, to lay the guide over the hot cell's target, and to dock the remembered panel. Each
 * palette carries its dock kind in its tag, so filling has to come before drawing or clicking. The
 * view infos at the end are fetched from the main window by message.
 */
#include "shell/views/uDockInfoUtil.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/ui/FormUtils.h"
#include "platform/docking/MenuItems.h"
#include "platform/docking/MultiDock.h"
#include "shell/api/MainMessages.h"
#include "shell/rules/DockSiteRules.h"
#include "shell/views/DockSites.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uFrmDockGuide.h"

#include <QMainWindow>
#include <QMenu>
#include <QPainter>

using DockRules::TDockKind;

namespace {

// Indexed by dock kind in FillDockToMenu, so the order must stay that of kinds 0..4.
const char* const DockNameKeys[DockRules::DockKindCount] = {"rc_wctx_dock_left", "rc_wctx_dock_right",
                                                            "rc_wctx_dock_top", "rc_wctx_dock_bottom",
                                                            "rc_wctx_dock_middle"};
// The labels' glow (the palette's "sky blue", stored blue-green-red).
constexpr TColor LabelGlow = TColor(0xF0CAA6);
// A dock offers this many places at most before its end cell.
constexpr int MaxCellPanels = 99;

bool ValidKind(int kind) {
    return kind >= 0 && kind < DockRules::DockKindCount;
}

// Tests the object itself first, then each parent in turn, so the nearest enclosing panel wins;
// null in gives null out.
TTbxDockablePanelEx* PanelHolding(const QObject* object) {
    for (const QObject* o = object; o; o = o->parent())
        if (auto* panel = qobject_cast<TTbxDockablePanelEx*>(const_cast<QObject*>(o)))
            return panel;
    return nullptr;
}

} // namespace

// --- Docks ---------------------------------------------------------------------------------------

TMultiDock* TDockInfo::GetDock(int kind) const {
    // The null for an unknown kind is what PanelCount, GetTargetRect and DockCellClick test before
    // they go on, so it also guards their use of the kind.
    switch (kind) {
    case DockRules::dkLeft:
        return FDocks.mdckLeft;
    case DockRules::dkRight:
        return FDocks.mdckRight;
    case DockRules::dkTop:
        return FDocks.mdckTop;
    case DockRules::dkBottom:
        return FDocks.mdckBottom;
    case DockRules::dkMiddle:
        return FDocks.mdckMain;
    default:
        return nullptr;
    }
}

int TDockInfo::PanelCount(int kind) const {
    const TMultiDock* dock = GetDock(kind);
    return dock ? dock->PanelCount() : 0;
}

QRect TDockInfo::GetTargetRect(int kind, int position) const {
    TMultiDock* dock = GetDock(kind);
    if (!dock || !FDocks.pnlBibleMain)
        return {};
    QList<QRect> panels;
    for (TDockablePanel* panel : dock->Panels())
        panels << ScreenRectOf(panel);
    // Docked panels are measured by their real screen rectangles. An empty dock has none, so its
    // area is derived below from the centre panel and the window's width.
    if (!panels.isEmpty())
        return DockRules::TargetRect(TDockKind(kind), panels, position, 0, {});
    // An empty dock: in the window's client coordinates, then on screen.
    const QWidget* client = &FDocks.Window();
    const QRect centre(FDocks.pnlBibleMain->mapTo(client, QPoint(0, 0)), FDocks.pnlBibleMain->size());
    const QRect local = DockRules::EmptyDockTarget(TDockKind(kind), client->width(), centre);
    return local.translated(client->mapToGlobal(QPoint(0, 0)));
}

// --- The "Dock to" submenu ------------------------------------------------------------------------

void TCustomizeDockSystemMenu::FillDockToMenu(QMenu& dockToMenu, bool /*fromLink*/) {
    // Looks upward from the parent of the submenu's own action, then from the submenu itself. If
    // neither leads to a view panel, FPanel is null and a later click does nothing.
    FPanel = PanelHolding(dockToMenu.menuAction()->parent());
    if (!FPanel)
        FPanel = PanelHolding(&dockToMenu);
    // The list is a copy, so removing actions does not disturb the loop.
    for (QAction* action : dockToMenu.actions()) {
        dockToMenu.removeAction(action);
        // Only entries owned by the submenu are destroyed, and only once control is back in the
        // event loop, so an entry whose signal is still being handled outlives it.
        if (action->parent() == &dockToMenu)
            action->deleteLater();
    }
    const TDockInfo info(FDocks);
    for (int kind = 0; kind < DockRules::DockKindCount; ++kind) {
        auto* label = new TLabelItem(&dockToMenu);
        label->setObjectName(QStringLiteral("lblDockKind%1").arg(kind));
        label->SetCaption(GetMessageText(DockNameKeys[kind]));
        label->SetAlignment(Qt::AlignCenter);
        label->SetGlowColor(LabelGlow);
        dockToMenu.addAction(label);

        auto* palette = new TCellPalette(&dockToMenu);
        palette->setObjectName(QStringLiteral("palDockKind%1").arg(kind));
        palette->SetCellSize(QSize(40, 40));
        // One cell before each panel and one after the last: three docked panels give cells 0..3,
        // an empty dock gives cell 0 alone.
        palette->SetGrid(std::min(info.PanelCount(kind), MaxCellPanels) + 1, 1);
        palette->SetTag(kind);
        // The handlers capture this object, so it must outlive the submenu's palettes.
        palette->OnDrawCell = [this](TCellPalette& sender, QPainter& canvas, int index, bool hot, const QRect& rect) {
            DrawDockCell(sender, canvas, index, hot, rect);
        };
        palette->OnCellClick = [this](TCellPalette& sender, int index) { DockCellClick(sender, index); };
        dockToMenu.addAction(palette);
        if (kind < DockRules::DockKindCount - 1)
            dockToMenu.addSeparator();
    }
}

void TCustomizeDockSystemMenu::DrawDockCell(TCellPalette& palette, QPainter& canvas, int index, bool hot,
                                            const QRect& cellRect) {
    const int kind = int(palette.Tag());
    // The tag is a plain number; it is checked before it is cast to a dock kind and used to pick a
    // strip.
    if (!ValidKind(kind))
        return;
    const auto dockKind = TDockKind(kind);
    const int n = palette.CellCount();
    canvas.save();
    // From here on the coordinates are the cell's own, 0..39 both ways.
    canvas.translate(cellRect.topLeft());
    // The window in small: its frame, the centre, and the dock's strip.
    canvas.fillRect(QRect(0, 0, 40, 40), QColor(250, 250, 250));
    canvas.setPen(QColor(120, 120, 120));
    canvas.drawRect(QRect(1, 1, 37, 37));
    const DockRules::TCellStrip& strip = DockRules::CellStrip(dockKind);
    // A QRect made from two points includes both, while AcrossTo is exclusive, hence the - 1. The
    // range 2..37 is the inside of the frame, whose lines lie at 1 and 38.
    const QRect whole = strip.AlongY ? QRect(QPoint(strip.AcrossFrom, 2), QPoint(strip.AcrossTo - 1, 37))
                                     : QRect(QPoint(2, strip.AcrossFrom), QPoint(37, strip.AcrossTo - 1));
    canvas.fillRect(whole, QColor(176, 196, 222));
    const DockRules::TCellParts parts = DockRules::CellParts(dockKind, n);
    canvas.setPen(Qt::white);
    for (int line : parts.Lines) {
        if (strip.AlongY)
            canvas.drawLine(strip.AcrossFrom, line, strip.AcrossTo - 1, line);
        else
            canvas.drawLine(line, strip.AcrossFrom, line, strip.AcrossTo - 1);
    }
    const QRect part = DockRules::CellPartRect(dockKind, n, index);
    if (part.isValid()) {
        canvas.fillRect(part, Qt::yellow);
        canvas.setPen(Qt::blue);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height; shrinking it by one keeps it within the yellow part.
        canvas.drawRect(part.adjusted(0, 0, -1, -1));
    }
    if (hot) {
        canvas.setPen(QColor(0, 0, 128));
        canvas.drawRect(QRect(0, 0, 39, 39));
    }
    canvas.restore();
    // Painting the hot cell is also what moves the guide. A target that cannot be worked out is an
    // empty rectangle, for which ShowAt hides the guide.
    if (hot)
        TfrmDockGuide::Instance()->ShowAt(TDockInfo(FDocks).GetTargetRect(kind, index));
}

void TCustomizeDockSystemMenu::DockCellClick(TCellPalette& palette, int index) {
    TTbxDockablePanelEx* panel = FPanel;
    TMultiDock* dock = TDockInfo(FDocks).GetDock(int(palette.Tag()));
    if (!panel || !dock || index < 0)
        return;
    // The guide goes before the panel moves, since the area it marks is about to change.
    DockToMenuClosed();
    // The cell counts the panel itself when it stands in that dock; the
    // dock places it among the others.
    const QList<TDockablePanel*> docked = dock->Panels();
    // Counts the other panels before the chosen cell. With A, P, B docked and P being moved, cells
    // 1 and 2 both give 1, so P stays between A and B; cell 3 gives 2, the end.
    int among = 0;
    for (int i = 0; i < std::min(index, int(docked.size())); ++i)
        if (docked[i] != panel)
            ++among;
    // An always floating panel may dock nowhere, so that state has to end before DockTo.
    if (panel->AlwaysFloating())
        panel->SetAlwaysFloating(false);
    dock->BeginUpdate();
    // Both sizes are set because the same code serves docks of either direction.
    panel->SetDockedWidth(150);
    panel->SetDockedHeight(150);
    panel->DockTo(dock, among);
    dock->EndUpdate();
    panel->SetDockableTo(DockableToAll);
    // The item is null if none was registered for the panel or if it has since been destroyed.
    // Unchecking it keeps the menu in step with the panel, which may dock again.
    if (QAction* item = FFloatingItems.value(panel))
        item->setChecked(false);
}

void TCustomizeDockSystemMenu::DockToMenuClosed() {
    // Asks for an existing guide only, so closing the menu never creates one.
    if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
        guide->HideGuide();
}

void TCustomizeDockSystemMenu::RegisterPanel(QAction* alwaysFloatingItem, TTbxDockablePanelEx* panel) {
    // Registering a panel again replaces its earlier item.
    FFloatingItems.insert(panel, alwaysFloatingItem);
}

// --- View infos ------------------------------------------------------------------------------------

TViewInfos CollectViewInfos(int kind) {
    // The null pointer in the first call asks for the count alone; zero or a negative answer gives
    // an empty list.
    const intptr_t count = SendMainMessage(WM_OV_GETVIEWINFOS, kind, 0);
    TViewInfos infos;
    if (count <= 0)
        return infos;
    // The entries must exist before the second call, which hands over the address of this local
    // vector. The receiver has to fill it before returning and must not keep the address.
    infos.resize(size_t(count));
    SendMainMessage(WM_OV_GETVIEWINFOS, kind, reinterpret_cast<intptr_t>(&infos));
    return infos;
}

TViewInfos GetBibleViewInfos() {
    // This number goes straight into the message as the kind of view; it is not a dock kind.
    return CollectViewInfos(0);
}

TViewInfos GetEditableBookViewInfos() {
    return CollectViewInfos(2);
}
