#pragma once
// The few values the program keeps outside its settings file, under keys
// such as "Software\Orvanto", in place of a registry: an INI file
// "registry.ini" whose sections are the keys and whose names are the value
// names. The user's store lies in $XDG_CONFIG_HOME/Orvanto/; the machine's
// is the first "Orvanto/registry.ini" under $XDG_CONFIG_DIRS (default
// /etc/xdg), where a package may record its installation, and is only read.

#include <QString>

enum class TRegistryRoot { LocalMachine, CurrentUser };

namespace KeyStore {

// The store's file (for the machine, the one that would be read).
QString FileName(TRegistryRoot root);

QString ReadString(TRegistryRoot root, const QString& key, const QString& name,
                   const QString& defaultValue = QString());
bool ValueExists(TRegistryRoot root, const QString& key, const QString& name);
// Only the user's store is written; false when the value could not be
// stored (and always for the machine's store).
bool WriteString(TRegistryRoot root, const QString& key, const QString& name, const QString& value);
bool DeleteValue(TRegistryRoot root, const QString& key, const QString& name);

} // namespace KeyStore
