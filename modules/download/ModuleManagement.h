#pragma once
// Module management as the main window reaches it (IModuleManagement): the
// update check, the desktop file types with the hand-over of "-install",
// the install window (made on first use, kept for the run), the download
// window (made for each use), new user modules and the module properties.

#include "modules/download/AutoUpdate.h"
#include "modules/download/ovFileRegistration.h"
#include "shell/api/ShellServices.h"

#include <QPointer>

class TfrmInstallModules;
class TfrmNewModule;

class TModuleManagement final : public IModuleManagement {
public:
    explicit TModuleManagement(TUpdateCheckOptions options);
    ~TModuleManagement() override;

    TInstallHandOver HandOverInstallRequest(TInstanceServer& instance) override;
    void RemoveStalePortableRegistration() override;
    bool IsModuleFileTypeRegistered() override;
    void RegisterModuleFileTypes(const QString& programPath) override;
    void MarkRegistrationPortable() override;
    void UnregisterModuleFileTypes() override;

    void StartAutoUpdateCheck(QWidget* notify) override;
    void SignalUpdateCheckStop() override;
    void StartUpdateCheckNow(QWidget* notify) override;

    void InstallFile(const QString& path, QWidget* mainWindow) override;
    void ShowInstallModules(QWidget* mainWindow) override;
    // The download window over the official list and the user's
    // repositories; what arrives goes to the install window.
    void ShowDownloadWindow(QWidget* mainWindow, const QList<TInstalledTitle>& installed,
                            TDownloadStartView view) override;
    // "Create new module" (made on first use, kept for the run); on OK the
    // module made from it.
    std::unique_ptr<TModule> CreateUserModule(QWidget* mainWindow) override;
    void ShowModuleProperties(QWidget* mainWindow, TModule* module) override;
    // The official repository list's address when the settings name none.
    void SetOfficialListAddress(const QString& address) { FOfficialListAddress = address; }

    TUpdateCheck& UpdateCheck() { return FUpdateCheck; }
    TModuleFileRegistration& FileRegistration() { return FFileRegistration; }
    // The install window, made on first use.
    TfrmInstallModules& InstallWindow(QWidget* mainWindow);

private:
    TModuleFileRegistration FFileRegistration;
    TUpdateCheck FUpdateCheck;
    QPointer<TfrmInstallModules> FInstallWindow;
    QPointer<TfrmNewModule> FNewModule;
    QString FOfficialListAddress;
};
