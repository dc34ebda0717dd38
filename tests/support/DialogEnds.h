#pragma once
// The ways a user ends a dialog that shows: its OK (or the button that
// ends it doing its work), its Cancel (or Close), Esc pressed where the
// focus is, and its close box (the close Qt makes of the window system's
// request). Qt sends a close event for the last alone.

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ui/UiSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QRect>

namespace DialogEnds {

enum class TWay { OK, Cancel, Esc, CloseBox };

struct TEnd {
    const char* Name;
    TWay Way;
};

inline constexpr TEnd All[] = {
    {"OK", TWay::OK}, {"Cancel", TWay::Cancel}, {"Esc", TWay::Esc}, {"close box", TWay::CloseBox}};
// Without an OK: a window closed by its Close button, Esc or close box.
inline constexpr TEnd Closing[] = {{"Close", TWay::Cancel}, {"Esc", TWay::Esc}, {"close box", TWay::CloseBox}};

inline void End(QDialog& dialog, TWay way, QAbstractButton* ok, QAbstractButton* cancel) {
    switch (way) {
    case TWay::OK:
        ok->click();
        break;
    case TWay::Cancel:
        cancel->click();
        break;
    case TWay::Esc: {
        // Sent where a key goes: the focus, from which Qt hands a key it
        // leaves up to its parents.
        QWidget* focus = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus, &release);
        break;
    }
    case TWay::CloseBox:
        dialog.close();
        break;
    }
}

// The place and size a dialog kept in the section (FormUtils' keys: its
// pos(), frame included, and size()); an empty rectangle where none was
// written.
inline QRect SavedPlacement(TTntCustomIniFile& ini, const QString& section) {
    using namespace UiSettings;
    if (Config::Read(ini, kFormWindowState.For(section)) < 0)
        return {};
    return {Config::Read(ini, kFormLeft.For(section)), Config::Read(ini, kFormTop.For(section)),
            Config::Read(ini, kFormWidth.For(section)), Config::Read(ini, kFormHeight.For(section))};
}

} // namespace DialogEnds
