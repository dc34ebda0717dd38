/*
 * Opens the module windows and forwards file type registration and update checks to two member
 * objects. One install window serves InstallFile, ShowInstallModules and the download window,
 * which reaches it through a callback. These windows run with exec, which spins its own event
 * loop, so a request can arrive while the install window is already open; both install methods
 * test for that. The windows kept between uses sit in QPointers, which read null once the window
 * is destroyed.
 */
#include "modules/download/ModuleManagement.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "modules/download/uFrmDownloadModules.h"
#include "modules/download/uFrmInstallModules.h"
#include "modules/manage/uFrmModuleProperties.h"
#include "modules/manage/uFrmNewModule.h"
#include "store/TModule.h"

#include <QFileInfo>
#include <QLineEdit>

TModuleManagement::TModuleManagement(TUpdateCheckOptions options) : FUpdateCheck(std::move(options)) {}

TModuleManagement::~TModuleManagement() {
    // The QPointer is null when no install window was made or it was already destroyed; deleting
    // null does nothing.
    delete FInstallWindow.data();
    // The file types' tools are the program's to the end.
    EndDesktopTools(10000);
}

TInstallHandOver TModuleManagement::HandOverInstallRequest(TInstanceServer& instance) {
    // The leading :: selects the free function; without it this method would call itself without
    // end.
    return ::HandOverInstallRequest(instance);
}
void TModuleManagement::RemoveStalePortableRegistration() { FFileRegistration.RemoveStalePortableRegistration(); }
bool TModuleManagement::IsModuleFileTypeRegistered() { return FFileRegistration.IsModuleFileTypeRegistered(); }
void TModuleManagement::RegisterModuleFileTypes(const QString& programPath) {
    FFileRegistration.RegisterModuleFileTypes(programPath, {}, false);
}
void TModuleManagement::MarkRegistrationPortable() { FFileRegistration.MarkRegistrationPortable(); }
void TModuleManagement::UnregisterModuleFileTypes() { FFileRegistration.UnregisterModuleFileTypes(); }

void TModuleManagement::StartAutoUpdateCheck(QWidget*) { FUpdateCheck.StartAutoUpdateCheck(); }
void TModuleManagement::SignalUpdateCheckStop() { FUpdateCheck.SignalUpdateCheckStop(); }
void TModuleManagement::StartUpdateCheckNow(QWidget*) { FUpdateCheck.StartUpdateCheckNow(); }

// mainWindow counts only on a call that makes the window; otherwise the existing one is returned
// whatever is passed. Should it have been destroyed meanwhile, the next call makes a new one.
TfrmInstallModules& TModuleManagement::InstallWindow(QWidget* mainWindow) {
    if (!FInstallWindow)
        FInstallWindow = new TfrmInstallModules(mainWindow);
    return *FInstallWindow;
}

void TModuleManagement::InstallFile(const QString& path, QWidget* mainWindow) {
    // A path named on the command line ("-install", here or in a start that
    // handed it over) that names no file: said in this window, for what it
    // is. A folder is no missing file; a pipe or a device is never read.
    const QFileInfo named(path);
    if (!named.exists()) {
        AppMessageBox(QStringLiteral("File does not exist: ") + path, MB_OK | MB_ICONERROR, mainWindow);
        return;
    }
    if (named.isDir() || !named.isFile()) {
        AppMessageBox(FormatMessage(GetMessageText(named.isDir() ? "rc_instmod_folder" : "rc_instmod_unknowntype"),
                                    {path}),
                      MB_OK | MB_ICONERROR, mainWindow);
        return;
    }
    TfrmInstallModules& window = InstallWindow(mainWindow);
    // The file is added before the visibility test: a window already open just receives it,
    // without a second exec, while a hidden one is shown now and blocks here until it is closed.
    window.AddFile(path);
    if (!window.isVisible())
        window.exec();
}

std::unique_ptr<TModule> TModuleManagement::CreateUserModule(QWidget* mainWindow) {
    if (!FNewModule)
        FNewModule = new TfrmNewModule(mainWindow);
    if (FNewModule->exec() != QDialog::Accepted)
        return nullptr;
    const std::optional<TNewModuleKind> kind = FNewModule->Kind();
    // OK without a kind ends like a cancel: the result is null and no file is made.
    if (!kind)
        return nullptr;
    return CreateUserModuleFile(*kind, FNewModule->Path(), FNewModule->txtTitle->text(),
                                FNewModule->txtDescr->text(), FNewModule->txtAbbrev->text());
}

void TModuleManagement::ShowModuleProperties(QWidget* mainWindow, TModule* module) {
    TfrmModuleProperties::ShowProperties(mainWindow, module);
}

void TModuleManagement::ShowInstallModules(QWidget* mainWindow) {
    TfrmInstallModules& window = InstallWindow(mainWindow);
    if (!window.isVisible())
        window.exec();
}

void TModuleManagement::ShowDownloadWindow(QWidget* mainWindow, const QList<TInstalledTitle>& installed,
                                           TDownloadStartView view) {
    TFrmDownloadModules window(mainWindow);
    window.SetDefaultOfficialListAddress(FOfficialListAddress);
    // InstallWindow runs when the callback is called, not here, so setting it makes no install
    // window yet.
    window.SetInstallWindow([this, mainWindow] { return &InstallWindow(mainWindow); });
    window.SetInstalledModules(installed);
    window.LoadRepositories();
    // Any other view value makes no request.
    if (view == TDownloadStartView::NeedUpdate)
        window.RequestNeedUpdateView();
    else if (view == TDownloadStartView::NewTitles)
        window.RequestNewTitlesView();
    window.exec();
}
