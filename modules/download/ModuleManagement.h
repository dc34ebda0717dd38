#pragma once
// Module management as the main window reaches it (IModuleManagement): the
// update check is this library's; the hand-over of "-install" and the
// desktop file types go to the implementation it is given (the shell's,
// which program/ hands in), and so do the commands whose windows are not
// built yet.

#include "modules/download/AutoUpdate.h"
#include "shell/api/ShellServices.h"

class TModuleManagement final : public IModuleManagement {
public:
    // fileTypes: kept by the caller, outliving this object.
    TModuleManagement(IModuleManagement& fileTypes, TUpdateCheckOptions options);
    ~TModuleManagement() override;

    bool HandOverInstallRequest() override;
    void RemoveStalePortableRegistration() override;
    bool IsModuleFileTypeRegistered() override;
    void RegisterModuleFileTypes(const QString& programPath) override;
    void MarkRegistrationPortable() override;
    void UnregisterModuleFileTypes() override;

    void StartAutoUpdateCheck(QWidget* notify) override;
    void SignalUpdateCheckStop() override;
    void StartUpdateCheckNow(QWidget* notify) override;

    void InstallFile(const QString& path, QWidget* mainWindow) override;
    void ShowDownloadWindow(QWidget* mainWindow, const QList<TInstalledTitle>& installed,
                            TDownloadStartView view) override;
    std::unique_ptr<TModule> CreateUserModule(QWidget* mainWindow) override;
    void ShowInstallModules(QWidget* mainWindow) override;
    void ShowModuleProperties(QWidget* mainWindow, TModule* module) override;

    TUpdateCheck& UpdateCheck() { return FUpdateCheck; }

private:
    IModuleManagement& FFileTypes;
    TUpdateCheck FUpdateCheck;
};
