/*
 * Answers the dialog's questions from public fields and turns its commands into short texts in one
 * list. A test sets the fields before the dialog asks, then compares the whole list, which checks
 * both which commands were given and their order.
 */
#pragma once
// The Preferences dialog's host as the tests see it: the volume manager of
// the fixture, a program path and folders of the test's choice, and every
// call made of the rest of the program recorded in order.

#include "prefs/preferences/PreferencesHost.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QStringList>

class FakePreferencesHost final : public IPreferencesHost {
public:
    TVolumeManager* Volumes() override { return VolumeManager(); }
    QString ProgramPath() override { return programPath; }
    bool InstalledCopy() override { return installed; }
    QString UserDataFolder() override { return userData; }
    bool SpellingAvailable() override { return spelling; }
    void SetCustomDictionaryFile(const QString& path) override { calls << QStringLiteral("custom ") + path; }
    void ApplySpellDictionarySettings() override { calls << QStringLiteral("dictionaries"); }
    QStringList ModuleExtensions() override {
        return {QStringLiteral("ovm"), QStringLiteral("ont"), QStringLiteral("nt")};
    }
    QStringList RegisteredModuleExtensions(const QString& path) override {
        // Any path but the configured one has nothing registered, so asking with the wrong path
        // shows up as unticked file types.
        return path == programPath ? registered : QStringList();
    }
    void RegisterModuleFileTypes(const QString& path, const QStringList& extensions) override {
        // Extensions are joined with commas, so two of them read "register <path> ont,nt".
        calls << QStringLiteral("register ") + path + u' ' + extensions.join(u',');
    }
    void SetCrashReporter(bool autoSend, const QString& mailFrom) override {
        // The flag is written as 1 or 0. With an empty address the text ends in a blank, "reporter
        // 0 ", and expectations must include it.
        calls << QStringLiteral("reporter %1 %2").arg(autoSend).arg(mailFrom);
    }
    void ApplyPreferences() override { calls << QStringLiteral("apply"); }
    bool TrayIconActive() override { return tray; }
    void RestoreApplication() override { calls << QStringLiteral("restore"); }
    void SetTrayIconActive(bool active) override {
        // The state changes as well, so a later TrayIconActive() agrees with the recorded call.
        tray = active;
        calls << QStringLiteral("tray %1").arg(active);
    }
    void SetVolumeShortTitle(const TVolumePtr& volume) override {
        calls << QStringLiteral("title ") + volume->Name();
    }
    void RedisplayVolume(const TVolumePtr& volume) override {
        calls << QStringLiteral("redisplay ") + volume->Name();
    }
    void RefreshBibleViewVolumes() override { calls << QStringLiteral("refresh"); }
    void SetDefaultVolume(const TVolumePtr& volume) override {
        calls << QStringLiteral("default ") + volume->Name();
    }

    QString programPath = QStringLiteral("/opt/Orvanto Bible/orvanto");
    // Ends in a slash because the default custom dictionary is expected at this folder plus
    // "customdct.txt".
    QString userData = QStringLiteral("/tmp/user-data/");
    bool installed = true;
    bool spelling = true;
    bool tray = false;
    QStringList registered;
    QStringList calls;
};
