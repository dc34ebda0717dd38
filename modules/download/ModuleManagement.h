#pragma once
// Module management as the main window reaches it (IModuleManagement): the
// update check, the desktop file types with the hand-over of "-install",
// the install window (made on first use, kept for the run) and the
// download window (made for each use).

#include "modules/download/AutoUpdate.h"
#include "modules/download/ovFileRegistration.h"
#include "shell/api/ShellServices.h"

#include <QPointer>

class TfrmInstallModules;

class TModuleManagement final : public IModuleManagement {
public:
    explicit TModuleManagement(TUpdateCheckOptions options);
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
    void ShowInstallModules(QWidget* mainWindow) override;
    // The download window over the official list and the user's
    // repositories; what arrives goes to the install window.
    void ShowDownloadWindow(QWidget* mainWindow, const QList<TInstalledTitle>& installed,
                            TDownloadStartView view) override;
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
    QString FOfficialListAddress;
};
