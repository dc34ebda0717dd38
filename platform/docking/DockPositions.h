#pragma once
// Where the dockable panels of a form stand, kept with its toolbars in an
// INI file under the names of the toolbar positions (ToolbarPositions.h):
// per panel "Visible", "DockedTo" (the name of its multi-dock, the last one
// while it floats), "DockRow" (0), "DockPos" (its place in the dock),
// "Floating", for a floating panel "FloatLeft", "FloatTop", "FloatWidth",
// "FloatHeight", and its docked sizes "DockedWidth" and "DockedHeight".
//
// A form's panels are those whose owner form it is; panels that belong to a
// view inside a panel are the view's. A form's toolbars are those of the form
// and of the QMainWindows inside it that no panel holds (the centre of the
// main window is one, with a toolbar area of its own).
//
// Reading: a panel with no value in the file stays as it stands, and so does
// any value that is missing, so a settings object that holds one panel's
// section moves only that panel. Panels named into one dock are placed in
// the order of their saved places; each panel's docking events fire once,
// and only when its dock or floating state changes.

#include <QString>

class QWidget;
class TTntCustomIniFile;

// The values of the panels alone, in the toolbar positions' modes.
void SaveDockablePanelPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode);
void LoadDockablePanelPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode);

// The toolbars (SaveToolbarPositions for the form and its inner main
// windows) and the panels together.
void SaveDockPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode = 0);
void LoadDockPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode = 0);
