/*
 * Reads and changes single string values in INI files, one for the user and one for the machine.
 * Each call works out the file's path again and loads the file afresh under one lock, so no
 * content is kept between calls. Reads fall back to the caller's default or to false when there is
 * no path; changes go through one helper that loads, alters and saves.
 */
#include "foundation/program/KeyStore.h"

#include "foundation/system/DebugLog.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/system/XdgFolders.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace {

const QLatin1String StoreName("Orvanto/registry.ini");

// Several threads may ask (the update check, the installer).
std::mutex StoreLock;

// The store's content; an unreadable store reads as empty.
std::unique_ptr<TTntMemIniFile> Load(const QString& fileName) {
    try {
        return std::make_unique<TTntMemIniFile>(fileName);
    } catch (const std::exception&) {
        DebugLogCaught(fileName + QStringLiteral(" not read"));
        return std::make_unique<TTntMemIniFile>(QString());
    }
}

// Runs the change on the loaded store and saves it; false for the machine's root, without a path,
// or when a step fails or throws.
template <typename Change>
bool ChangeUserStore(TRegistryRoot root, Change change) {
    if (root != TRegistryRoot::CurrentUser)
        return false;
    const QString fileName = KeyStore::FileName(root);
    if (fileName.isEmpty())
        return false;
    // Held from loading to saving, so that two threads' changes cannot overwrite each other.
    std::lock_guard guard(StoreLock);
    try {
        if (!QDir().mkpath(QFileInfo(fileName).path()))
            return false;
        // Not through Load: an unreadable store must throw here and give false, not pass for an
        // empty one.
        TTntMemIniFile store(fileName);
        change(store);
        store.UpdateFile();
        return true;
    } catch (const std::exception&) {
        DebugLogCaught(fileName + QStringLiteral(" not changed"));
        return false;
    }
}

} // namespace

namespace KeyStore {

QString FileName(TRegistryRoot root) {
    if (root == TRegistryRoot::CurrentUser) {
        const QString home = Xdg::ConfigHome();
        return home.isEmpty() ? QString() : home + StoreName;
    }
    const QStringList folders = Xdg::ConfigDirs();
    // The first folder holding the file wins outright; values from later folders are not merged
    // in.
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + StoreName))
            return folder + StoreName;
    return folders.isEmpty() ? QString() : folders.first() + StoreName;
}

QString ReadString(TRegistryRoot root, const QString& key, const QString& name, const QString& defaultValue) {
    const QString fileName = FileName(root);
    if (fileName.isEmpty())
        return defaultValue;
    std::lock_guard guard(StoreLock);
    return Load(fileName)->ReadString(key, name, defaultValue);
}

bool ValueExists(TRegistryRoot root, const QString& key, const QString& name) {
    const QString fileName = FileName(root);
    if (fileName.isEmpty())
        return false;
    std::lock_guard guard(StoreLock);
    return Load(fileName)->ValueExists(key, name);
}

bool WriteString(TRegistryRoot root, const QString& key, const QString& name, const QString& value) {
    return ChangeUserStore(root, [&](TTntMemIniFile& store) { store.WriteString(key, name, value); });
}

bool DeleteValue(TRegistryRoot root, const QString& key, const QString& name) {
    // True means the store was saved, not that the value had existed.
    return ChangeUserStore(root, [&](TTntMemIniFile& store) { store.DeleteKey(key, name); });
}

} // namespace KeyStore
