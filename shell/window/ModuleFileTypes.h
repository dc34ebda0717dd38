#pragma once
// The least the program needs of module management while that subsystem is
// not there: the hand-over of "-install" to the running instance over the
// instance channel, and the module file types for the desktop: a desktop
// entry ("applications/orvanto-modules.desktop") and a shared-mime-info
// package ("mime/packages/orvanto-modules.xml") in the user's data folder.
// A portable copy marks its entry ("X-Orvanto-Portable=true") so that the
// instance that made it, or the next first instance, removes it again.

#include "shell/api/ShellServices.h"
#include "shell/rules/InstanceRequests.h"

class TModuleFileTypes : public IModuleManagement {
public:
    // dataFolder: where "applications/" and "mime/" lie; empty: the user's
    // data folder ($XDG_DATA_HOME, else ~/.local/share).
    explicit TModuleFileTypes(QString dataFolder = QString());

    bool HandOverInstallRequest() override;
    void RemoveStalePortableRegistration() override;
    bool IsModuleFileTypeRegistered() override;
    void RegisterModuleFileTypes(const QString& programPath) override;
    void MarkRegistrationPortable() override;
    void UnregisterModuleFileTypes() override;
    void StartAutoUpdateCheck(QWidget*) override {}
    void SignalUpdateCheckStop() override {}

    QString DesktopFile() const;
    QString MimePackage() const;

private:
    void RefreshDesktopDatabases() const;
    QString FDataFolder;
};
