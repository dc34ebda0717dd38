/*
 * Forwards what the Preferences dialog asks for to the rest of the program and keeps no state but
 * FCalls. The Bibles, program paths, spelling, file types and crash reporter are reached through
 * global functions and services, looked up anew at each call. The main window's part goes through
 * the callbacks in FCalls, which may be set after construction.
 */
#include "prefs/preferences/PreferencesHost.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/program/ovGlobals.h"
#include "modules/download/ovFileRegistration.h"
#include "shell/api/ShellServices.h"
#include "store/TVolumeManager.h"

TPreferencesHost::TPreferencesHost(TMainWindowCalls calls) : FCalls(std::move(calls)) {}

TVolumeManager* TPreferencesHost::Volumes() {
    return VolumeManager();
}
QString TPreferencesHost::ProgramPath() {
    return RunningExecutable();
}
bool TPreferencesHost::InstalledCopy() {
    return IsInstalledCopy();
}
QString TPreferencesHost::UserDataFolder() {
    return GetUserDataFolder();
}

bool TPreferencesHost::SpellingAvailable() {
    return StudyTools().SpellingAvailable();
}
void TPreferencesHost::SetCustomDictionaryFile(const QString& path) {
    StudyTools().SetCustomDictionaryFile(path);
}
void TPreferencesHost::ApplySpellDictionarySettings() {
    StudyTools().ApplySpellDictionarySettings();
}

QStringList TPreferencesHost::ModuleExtensions() {
    return DefaultModuleExtensions();
}
QStringList TPreferencesHost::RegisteredModuleExtensions(const QString& programPath) {
    return TModuleFileRegistration().GetRegisteredModuleExtensions(programPath);
}
// An empty list ends here, before the registration is touched, so unticking everything removes no
// file type through this call.
void TPreferencesHost::RegisterModuleFileTypes(const QString& programPath, const QStringList& extensions) {
    // The user ticked them: they are taken over from another program too.
    if (!extensions.isEmpty())
        TModuleFileRegistration().RegisterModuleFileTypes(programPath, extensions, true);
}

void TPreferencesHost::SetCrashReporter(bool autoSend, const QString& mailFrom) {
    CrashReporter::SetAutoSend(autoSend);
    CrashReporter::SetMailFrom(mailFrom);
}

// Each callback is tested before use because calling an empty std::function throws
// std::bad_function_call. The dialog can therefore run before the main window's calls are set;
// such requests are simply dropped.
void TPreferencesHost::ApplyPreferences() {
    if (FCalls.ApplyPreferences)
        FCalls.ApplyPreferences();
}
// With no callback set the answer is false, the same as for a hidden tray icon.
bool TPreferencesHost::TrayIconActive() {
    return FCalls.TrayIconActive && FCalls.TrayIconActive();
}
void TPreferencesHost::RestoreApplication() {
    if (FCalls.RestoreApplication)
        FCalls.RestoreApplication();
}
void TPreferencesHost::SetTrayIconActive(bool active) {
    if (FCalls.SetTrayIconActive)
        FCalls.SetTrayIconActive(active);
}
void TPreferencesHost::SetVolumeShortTitle(const TVolumePtr& volume) {
    if (FCalls.SetVolumeShortTitle)
        FCalls.SetVolumeShortTitle(volume);
}
void TPreferencesHost::RedisplayVolume(const TVolumePtr& volume) {
    if (FCalls.RedisplayVolume)
        FCalls.RedisplayVolume(volume);
}
void TPreferencesHost::RefreshBibleViewVolumes() {
    if (FCalls.RefreshBibleViewVolumes)
        FCalls.RefreshBibleViewVolumes();
}
void TPreferencesHost::SetDefaultVolume(const TVolumePtr& volume) {
    if (FCalls.SetDefaultVolume)
        FCalls.SetDefaultVolume(volume);
}
