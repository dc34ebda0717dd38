/*
 * Saves and restores where a form's dockable panels stand, together with its toolbars. Saving
 * writes each panel's state under its object name. Loading works in two passes: it first reads a
 * plan for each panel that has saved values, then applies all plans while the docks are held in an
 * update. The order matters, because missing values default to the panel's current state, which
 * moving another panel could alter. The changing events fire before the first move and the changed
 * events after the docks have finished updating.
 */
#include "platform/docking/DockPositions.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/ToolbarPositions.h"
#include "platform/docking/DockForm_p.h"
#include "platform/docking/DockablePanel.h"
#include "platform/docking/DockingSettings.h"
#include "platform/docking/FloatingWindow.h"

#include <QMainWindow>
#include <algorithm>
#include <vector>

namespace {

using namespace UiSettings;
using namespace DockingSettings;

// A panel without an object name is left out because the name is its key in the INI file. A panel
// docked inside a view's own dock is left out too, while one with no current dock, such as a
// floating one, is kept.
QList<TDockablePanel*> PanelsOf(const QWidget* form) {
    QList<TDockablePanel*> panels;
    for (TDockablePanel* panel : TDockablePanel::AllPanels()) {
        if (panel->OwnerForm() != form || panel->objectName().isEmpty())
            continue;
        if (panel->CurrentDock() && !BelongsToForm(form, panel->CurrentDock()))
            continue;
        panels.append(panel);
    }
    return panels;
}

QList<TMultiDock*> DocksOf(const QWidget* form) {
    QList<TMultiDock*> docks;
    for (TMultiDock* dock : TMultiDock::AllDocks())
        if (BelongsToForm(form, dock))
            docks.append(dock);
    return docks;
}

// Ignores case and returns the first match. An empty name finds nothing; otherwise it would match
// a dock that has no object name.
TMultiDock* DockNamed(const QList<TMultiDock*>& docks, const QString& name) {
    if (name.isEmpty())
        return nullptr;
    for (TMultiDock* dock : docks)
        if (dock->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return dock;
    return nullptr;
}

// The form itself comes first when it is a main window, then the main windows inside it that no
// panel holds.
QList<QMainWindow*> MainWindowsOf(QWidget* form) {
    QList<QMainWindow*> windows;
    if (auto* window = qobject_cast<QMainWindow*>(form))
        windows.append(window);
    for (QMainWindow* inner : form->findChildren<QMainWindow*>())
        if (BelongsToForm(form, inner))
            windows.append(inner);
    return windows;
}

bool HasAnyValue(const TIniReadWriteData& data, const QString& name) {
    // A mode that keeps nothing reads every panel as saved (hidden), as the
    // text reads over such a mode always did.
    if (data.Mode != 0 && data.Mode != 1)
        return true;
    if (IniValueExists(data, name, kPositionDockedTo))
        return true;
    // The dock name is tested apart from these because it is text and the list holds only integer
    // values. One value found is enough for the panel to be loaded.
    for (const TPositionValue<int>* value : {&kPositionVisible, &kPositionDockPos, &kPositionFloating,
                                             &kPositionDockedWidth, &kPositionDockedHeight})
        if (IniValueExists(data, name, *value))
            return true;
    return false;
}

// What the reading decided for one panel.
struct TPanelPlan {
    // Not owned. The remaining fields hold the target state, already completed with the panel's
    // current values where the file had none.
    TDockablePanel* Panel = nullptr;
    bool Visible = true;
    bool Floating = false;
    TMultiDock* Dock = nullptr; // the dock it docks into, or the one it returns to from floating
    int Pos = 0;
    QRect FloatRect;
    int DockedWidth = 0;
    int DockedHeight = 0;
    // True when the panel changes its dock or starts or stops floating; it decides whether the
    // docking events fire.
    bool Changes = false;
};

} // namespace

// While a panel floats, its dock and place are those it would return to, so they survive a restart
// in the floating state.
void SaveDockablePanelPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode) {
    if (!form)
        return;
    const TIniReadWriteData data{&ini, prefix, mode};
    for (TDockablePanel* panel : PanelsOf(form)) {
        const QString name = panel->objectName();
        const bool floating = panel->Floating();
        TMultiDock* dock = floating ? panel->LastDock() : panel->CurrentDock();
        IniWriteInteger(data, name, kPositionVisible, panel->Shown() ? 1 : 0);
        IniWriteString(data, name, kPositionDockedTo, dock ? dock->objectName() : QString());
        IniWriteInteger(data, name, kPositionDockRow, 0);
        // A negative place is written as 0.
        IniWriteInteger(data, name, kPositionDockPos,
                        floating ? std::max(panel->LastDockPos(), 0) : std::max(panel->DockPos(), 0));
        IniWriteInteger(data, name, kPositionFloating, floating ? 1 : 0);
        // The floating rectangle is written only while the panel floats; for a docked panel this
        // call leaves those four values alone.
        if (floating) {
            const QRect rect = panel->FloatingRect();
            IniWriteInteger(data, name, kPositionFloatLeft, rect.left());
            IniWriteInteger(data, name, kPositionFloatTop, rect.top());
            IniWriteInteger(data, name, kPositionFloatWidth, rect.width());
            IniWriteInteger(data, name, kPositionFloatHeight, rect.height());
        }
        IniWriteInteger(data, name, kPositionDockedWidth, panel->DockedWidth());
        IniWriteInteger(data, name, kPositionDockedHeight, panel->DockedHeight());
    }
}

void LoadDockablePanelPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode) {
    if (!form)
        return;
    const TIniReadWriteData data{&ini, prefix, mode};
    const QList<TMultiDock*> docks = DocksOf(form);
    std::vector<TPanelPlan> plans;
    for (TDockablePanel* panel : PanelsOf(form)) {
        const QString name = panel->objectName();
        if (!HasAnyValue(data, name))
            continue;
        TPanelPlan plan;
        plan.Panel = panel;
        // The current dock, or the last one while floating. It serves as the default for a missing
        // name and as the fallback when the saved name matches no dock of this form.
        TMultiDock* home = panel->Floating() ? panel->LastDock() : panel->CurrentDock();
        plan.Visible = IniReadInteger(data, name, kPositionVisible, panel->Shown() ? 1 : 0) != 0;
        const QString dockName =
            IniReadString(data, name, kPositionDockedTo, home ? home->objectName() : QString());
        plan.Dock = DockNamed(docks, dockName);
        if (!plan.Dock)
            plan.Dock = home;
        plan.Pos = IniReadInteger(data, name, kPositionDockPos,
                                  panel->Floating() ? panel->LastDockPos() : panel->DockPos());
        plan.Floating = IniReadInteger(data, name, kPositionFloating, panel->Floating() ? 1 : 0) != 0;
        // A panel with nowhere to dock stays as it is.
        if (!plan.Floating && !plan.Dock)
            plan.Floating = panel->Floating();
        if (plan.Floating) {
            const QRect current = panel->FloatingRect();
            int width = IniReadInteger(data, name, kPositionFloatWidth, current.width());
            int height = IniReadInteger(data, name, kPositionFloatHeight, current.height());
            // If either side is zero or negative, both are replaced by the panel's preferred size
            // plus the window border on each side: a hint of 200 x 150 with a border of 4 would
            // give 208 x 158.
            if (width <= 0 || height <= 0) {
                const int b = TFloatingWindowParent::ResizeBorder;
                const QSize own = panel->sizeHint() + QSize(2 * b, 2 * b);
                width = own.width();
                height = own.height();
            }
            // The saved corner may lie on a screen that is no longer there, so the rectangle is
            // fitted to the present work areas.
            plan.FloatRect =
                FitSavedRectOntoScreens(IniReadInteger(data, name, kPositionFloatLeft, current.left()),
                                        IniReadInteger(data, name, kPositionFloatTop, current.top()), width,
                                        height, ScreenWorkAreas());
        }
        plan.DockedWidth = IniReadInteger(data, name, kPositionDockedWidth, panel->DockedWidth());
        plan.DockedHeight = IniReadInteger(data, name, kPositionDockedHeight, panel->DockedHeight());
        // Moving an already floating window, or changing places within the same dock, does not
        // count as a change and fires no event.
        plan.Changes = plan.Floating ? !panel->Floating() : panel->CurrentDock() != plan.Dock;
        plans.push_back(plan);
    }
    if (plans.empty())
        return;

    // Handlers run while all panels are still in their old places; a null dock tells them that the
    // panel is going to float.
    for (const TPanelPlan& plan : plans)
        if (plan.Changes && plan.Panel->OnDockChanging)
            plan.Panel->OnDockChanging(*plan.Panel, plan.Floating ? nullptr : plan.Dock);

    // Each BeginUpdate is paired with the EndUpdate below, so no early return may be added between
    // the two loops.
    for (TMultiDock* dock : docks)
        dock->BeginUpdate();
    for (const TPanelPlan& plan : plans) {
        plan.Panel->SetDockedWidth(plan.DockedWidth);
        plan.Panel->SetDockedHeight(plan.DockedHeight);
    }
    // Docked panels go into their docks in the order of their places, each
    // to its place among those already there.
    std::vector<const TPanelPlan*> docked;
    // These pointers refer into plans, which must not grow or be reordered from here on.
    for (const TPanelPlan& plan : plans)
        if (!plan.Floating)
            docked.push_back(&plan);
    // Stable, so panels with equal places keep the order in which PanelsOf listed them: places 2,
    // 0, 0 for A, B, C are handled as B, C, A.
    std::stable_sort(docked.begin(), docked.end(),
                     [](const TPanelPlan* a, const TPanelPlan* b) { return a->Pos < b->Pos; });
    for (const TPanelPlan* plan : docked)
        plan->Panel->PlaceDocked(plan->Dock, std::max(plan->Pos, 0));
    for (const TPanelPlan& plan : plans) {
        if (!plan.Floating)
            continue;
        if (plan.Panel->Floating())
            plan.Panel->SetFloatingRect(plan.FloatRect);
        else
            plan.Panel->PlaceFloating(plan.FloatRect);
        // Set after the panel has been placed, so that the saved dock and place are what it
        // returns to. Without any known dock its previous values stay.
        if (plan.Dock) {
            plan.Panel->FLastDock = plan.Dock;
            plan.Panel->FLastDockPos = plan.Pos;
        }
    }
    // Visibility comes after placement but still inside the update, so a panel is in its final
    // place when it is shown.
    for (const TPanelPlan& plan : plans)
        plan.Panel->setVisible(plan.Visible);
    for (TMultiDock* dock : docks)
        dock->EndUpdate();

    // Fired only after the docks have left the update, for the same panels that got the changing
    // event.
    for (const TPanelPlan& plan : plans)
        if (plan.Changes && plan.Panel->OnDockChanged)
            plan.Panel->OnDockChanged(*plan.Panel);
}

void SaveDockPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode) {
    if (!form)
        return;
    // One prefix and mode serve all the windows and the panels, so both parts go into the same INI
    // file in the same way.
    for (QMainWindow* window : MainWindowsOf(form))
        SaveToolbarPositions(window, ini, prefix, mode);
    SaveDockablePanelPositions(form, ini, prefix, mode);
}

// Toolbars are restored first, then the panels, in the same order as they are saved.
void LoadDockPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode) {
    if (!form)
        return;
    for (QMainWindow* window : MainWindowsOf(form))
        LoadToolbarPositions(window, ini, prefix, mode);
    LoadDockablePanelPositions(form, ini, prefix, mode);
}
