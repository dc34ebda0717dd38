#include "modules/download/ModuleManagement.h"

#include "store/TModule.h"

TModuleManagement::TModuleManagement(IModuleManagement& fileTypes, TUpdateCheckOptions options)
    : FFileTypes(fileTypes), FUpdateCheck(std::move(options)) {}

TModuleManagement::~TModuleManagement() = default;

bool TModuleManagement::HandOverInstallRequest() { return FFileTypes.HandOverInstallRequest(); }
void TModuleManagement::RemoveStalePortableRegistration() { FFileTypes.RemoveStalePortableRegistration(); }
bool TModuleManagement::IsModuleFileTypeRegistered() { return FFileTypes.IsModuleFileTypeRegistered(); }
void TModuleManagement::RegisterModuleFileTypes(const QString& programPath) {
    FFileTypes.RegisterModuleFileTypes(programPath);
}
void TModuleManagement::MarkRegistrationPortable() { FFileTypes.MarkRegistrationPortable(); }
void TModuleManagement::UnregisterModuleFileTypes() { FFileTypes.UnregisterModuleFileTypes(); }

void TModuleManagement::StartAutoUpdateCheck(QWidget*) { FUpdateCheck.StartAutoUpdateCheck(); }
void TModuleManagement::SignalUpdateCheckStop() { FUpdateCheck.SignalUpdateCheckStop(); }
void TModuleManagement::StartUpdateCheckNow(QWidget*) { FUpdateCheck.StartUpdateCheckNow(); }

void TModuleManagement::InstallFile(const QString& path, QWidget* mainWindow) {
    FFileTypes.InstallFile(path, mainWindow);
}
void TModuleManagement::ShowDownloadWindow(QWidget* mainWindow, const QList<TInstalledTitle>& installed,
                                           TDownloadStartView view) {
    FFileTypes.ShowDownloadWindow(mainWindow, installed, view);
}
std::unique_ptr<TModule> TModuleManagement::CreateUserModule(QWidget* mainWindow) {
    return FFileTypes.CreateUserModule(mainWindow);
}
void TModuleManagement::ShowInstallModules(QWidget* mainWindow) { FFileTypes.ShowInstallModules(mainWindow); }
void TModuleManagement::ShowModuleProperties(QWidget* mainWindow, TModule* module) {
    FFileTypes.ShowModuleProperties(mainWindow, module);
}
