#pragma once
// The XDG base folders, read from the environment at every call (so tests
// can point them elsewhere), each with a trailing "/". A variable that is
// unset, empty or not an absolute path gives the XDG default
// under $HOME; empty when no home folder is known.

#include <QString>
#include <QStringList>

namespace Xdg {

QString ConfigHome(); // $XDG_CONFIG_HOME, ~/.config
QString DataHome();   // $XDG_DATA_HOME, ~/.local/share
QString StateHome();  // $XDG_STATE_HOME, ~/.local/state
// $XDG_CONFIG_DIRS (/etc/xdg) and $XDG_DATA_DIRS (/usr/local/share,
// /usr/share), in order of preference.
QStringList ConfigDirs();
QStringList DataDirs();

// An argument of a desktop entry's Exec key (a program's path): quoted, with
// the characters that are special inside quotes escaped by a backslash and
// "%" doubled, as the Desktop Entry rules ask for any argument with blanks
// or reserved characters.
QString QuotedExecArgument(const QString& argument);

} // namespace Xdg
