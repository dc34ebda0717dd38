#pragma once
// What the Preferences dialog asks of the rest of the program, in one
// interface: the Bibles, the main window (apply, the tray, the Bible views),
// spelling, the module file types and the crash reporter. The program's
// host (TPreferencesHost) goes over the shell's services, the volume
// manager, the file-type registration and the crash reporter, with the main
// window's calls handed in by program/; tests use a fake.

#include "modules/bibles/BibleTextsCommit.h"

#include <QString>
#include <QStringList>
#include <functional>

class TVolumeManager;

class IPreferencesHost : public IBibleTextsTarget {
public:
    // The Bibles (none: the dialog shows none).
    virtual TVolumeManager* Volumes() = 0;
    // The running program's file, and whether it is an installed copy (the
    // file types' page shows only then).
    virtual QString ProgramPath() = 0;
    virtual bool InstalledCopy() = 0;
    virtual QString UserDataFolder() = 0;

    // Spelling: whether a checker with a dictionary runs; the custom word
    // list's file changes (before the key is written); the dictionaries'
    // switches were written.
    virtual bool SpellingAvailable() = 0;
    virtual void SetCustomDictionaryFile(const QString& path) = 0;
    virtual void ApplySpellDictionarySettings() = 0;

    // The module file types: the program's own extensions in their order,
    // those registered to the program, and registering the given ones.
    virtual QStringList ModuleExtensions() = 0;
    virtual QStringList RegisteredModuleExtensions(const QString& programPath) = 0;
    virtual void RegisterModuleFileTypes(const QString& programPath, const QStringList& extensions) = 0;

    // The crash reporter's own settings.
    virtual void SetCrashReporter(bool autoSend, const QString& mailFrom) = 0;

    // The main window: what the new preferences change, and the tray icon
    // (whether it shows; the window restored from the tray; shown or hidden).
    virtual void ApplyPreferences() = 0;
    virtual bool TrayIconActive() = 0;
    virtual void RestoreApplication() = 0;
    virtual void SetTrayIconActive(bool active) = 0;
};

// The main window's side of the program's host, filled by program/ (each
// call does nothing while unset).
struct TMainWindowCalls {
    std::function<void()> ApplyPreferences;
    std::function<bool()> TrayIconActive;
    std::function<void()> RestoreApplication;
    std::function<void(bool active)> SetTrayIconActive;
    std::function<void(const TVolumePtr& volume)> SetVolumeShortTitle;
    std::function<void(const TVolumePtr& volume)> RedisplayVolume;
    std::function<void()> RefreshBibleViewVolumes;
    std::function<void(const TVolumePtr& volume)> SetDefaultVolume;
};

class TPreferencesHost final : public IPreferencesHost {
public:
    explicit TPreferencesHost(TMainWindowCalls calls = {});
    void SetMainWindowCalls(TMainWindowCalls calls) { FCalls = std::move(calls); }

    TVolumeManager* Volumes() override;
    QString ProgramPath() override;
    bool InstalledCopy() override;
    QString UserDataFolder() override;
    bool SpellingAvailable() override;
    void SetCustomDictionaryFile(const QString& path) override;
    void ApplySpellDictionarySettings() override;
    QStringList ModuleExtensions() override;
    QStringList RegisteredModuleExtensions(const QString& programPath) override;
    void RegisterModuleFileTypes(const QString& programPath, const QStringList& extensions) override;
    void SetCrashReporter(bool autoSend, const QString& mailFrom) override;
    void ApplyPreferences() override;
    bool TrayIconActive() override;
    void RestoreApplication() override;
    void SetTrayIconActive(bool active) override;
    void SetVolumeShortTitle(const TVolumePtr& volume) override;
    void RedisplayVolume(const TVolumePtr& volume) override;
    void RefreshBibleViewVolumes() override;
    void SetDefaultVolume(const TVolumePtr& volume) override;

private:
    TMainWindowCalls FCalls;
};
