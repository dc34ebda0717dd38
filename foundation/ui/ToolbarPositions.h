#pragma once
// Where the toolbars of a window stand, kept in an INI file: for every
// toolbar of a QMainWindow its area, line and place in the line, whether it
// is shown, and whether it floats and where. Two ways to name the values:
//
//   mode 0: section <prefix><toolbar name>, key <value name>
//   mode 1: section <prefix>,               key <toolbar name>.<value name>
//
// The main window uses "tlbx." in mode 0, the print preview "print." in
// mode 0, a book view its own section in mode 1. The value names are
// "Visible", "DockedTo" (Top, Bottom, Left, Right), "DockRow", "DockPos",
// "Floating", and for a floating toolbar "FloatLeft", "FloatTop",
// "FloatWidth", "FloatHeight".

#include "foundation/ui/UiSettings.h"

#include <QString>

class QWidget;
class TTntCustomIniFile;

// The record behind the four read and write callbacks.
struct TIniReadWriteData {
    TTntCustomIniFile* Ini = nullptr;
    QString Prefix;
    int Mode = 0; // 0: a section per toolbar; 1: one section for all
};

// The callbacks, over the values of foundation/ui/UiSettings.h (which other
// dockable windows' savers share). Any other mode reads 0 or the empty text,
// finds nothing and writes nothing.
using UiSettings::TPositionValue;
int IniReadInteger(const TIniReadWriteData& data, const QString& toolbar, const TPositionValue<int>& value,
                   int defaultValue);
QString IniReadString(const TIniReadWriteData& data, const QString& toolbar,
                      const TPositionValue<QString>& value, const QString& defaultValue);
void IniWriteInteger(const TIniReadWriteData& data, const QString& toolbar, const TPositionValue<int>& value,
                     int number);
void IniWriteString(const TIniReadWriteData& data, const QString& toolbar,
                    const TPositionValue<QString>& value, const QString& text);
bool IniValueExists(const TIniReadWriteData& data, const QString& toolbar, const TPositionValue<int>& value);
bool IniValueExists(const TIniReadWriteData& data, const QString& toolbar,
                    const TPositionValue<QString>& value);

// Writes the state of every toolbar of the main window (the window itself
// or a view's inner QMainWindow); toolbars are named by objectName.
void SaveToolbarPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode);
// Reads it back; a value that is missing keeps the toolbar as it stands. A
// floating toolbar is placed onto the screens' work areas
// (FitSavedRectOntoScreens), at its own size when the saved one is not
// positive.
void LoadToolbarPositions(QWidget* form, TTntCustomIniFile& ini, const QString& prefix, int mode);

// Whether a toolbar or panel may dock into the dock (a widget of a window or
// view): only within the view it belongs to; a floating one only into the
// view of its main window.
bool DockAcceptsWindow(QWidget* window, QWidget* dock);
