/*
 * Answers appearance calls by passing those for skins on to FSkins and by opening three windows of
 * its own. The windows are held in QPointers, which turn null when a window is destroyed
 * elsewhere, for instance with its parent; the next call then makes a new one. ShowAbout and
 * ImportNotes run their windows through ExecDialog, while VirtualKeyboard only sets its window up
 * and returns it. FSkins is a reference, so the object behind it must outlive this one.
 */
#include "prefs/appearance/PrefsAppearance.h"

#include "prefs/appearance/uFrmMigrateV2Notes.h"
#include "prefs/appearance/uFrmVirtualKeyboard.h"
#include "prefs/appearance/uSplashScreen.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"

#include <QApplication>
#include <QGuiApplication>

TPrefsAppearance::TPrefsAppearance(IAppearance& skins)
    : ExecDialog([](QDialog& dialog) { return dialog.exec(); }), FSkins(skins) {}

TPrefsAppearance::~TPrefsAppearance() {
    // The keyboard is created without a parent, so no parent frees it. For a window already
    // destroyed the pointer is null, and deleting null does nothing.
    delete FKeyboard.data();
    delete FImport.data();
    delete FAbout.data();
}

TfrmSplash* TPrefsAppearance::About() const {
    return FAbout;
}
TfrmMigrateV2Notes* TPrefsAppearance::NotesImport() const {
    return FImport;
}
TfrmVirtualKeyboard* TPrefsAppearance::Keyboard() const {
    return FKeyboard;
}

QString TPrefsAppearance::SelectSkin(const QString& name, const QString& path) {
    return FSkins.SelectSkin(name, path);
}
QStringList TPrefsAppearance::SkinNames() {
    return FSkins.SkinNames();
}
QString TPrefsAppearance::CurrentSkin() {
    return FSkins.CurrentSkin();
}
int TPrefsAppearance::LoadSkinFile(const QString& path) {
    return FSkins.LoadSkinFile(path);
}
TPrefsAppearance::TPreferencesCalls TPrefsAppearance::SetPreferences(TPreferencesCalls calls) {
    // After the swap, calls holds the previous pair, so passing the result back in restores it.
    std::swap(FPreferences, calls);
    return calls;
}
void TPrefsAppearance::ShowPreferences(QWidget* mainWindow, const std::shared_ptr<TVolume>& volume) {
    if (FPreferences.Show)
        FPreferences.Show(mainWindow, volume);
    else
        FSkins.ShowPreferences(mainWindow, volume);
}
bool TPrefsAppearance::ShowPreferencesPage(QWidget* mainWindow, const QString& page) {
    return FPreferences.ShowPage ? FPreferences.ShowPage(mainWindow, page)
                                 : FSkins.ShowPreferencesPage(mainWindow, page);
}

void TPrefsAppearance::ShowAbout(QWidget* mainWindow) {
    if (!FAbout)
        FAbout = new TfrmSplash(mainWindow);
    // Ctrl and Shift held while it opens show the disabled modules' page.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    FAbout->PrepareShow((keys & Qt::ControlModifier) && (keys & Qt::ShiftModifier));
    if (mainWindow) {
        const QRect owner = mainWindow->window()->frameGeometry();
        // With the owner's centre at (800, 500), a 400 by 300 window has its own centre at (199,
        // 149) and moves to (601, 351).
        FAbout->move(owner.center() - FAbout->rect().center());
    }
    ExecDialog(*FAbout);
}

QList<TModule*> TPrefsAppearance::ImportNotes(QWidget* mainWindow) {
    if (!FImport) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FImport = new TfrmMigrateV2Notes(mainWindow);
        QApplication::restoreOverrideCursor();
    }
    FImport->PrepareShow();
    QList<TModule*> modules;
    if (ExecDialog(*FImport) != QDialog::Accepted)
        return modules;
    TModuleManager* manager = ModuleManager();
    for (auto& made : FImport->CreatedModules) {
        // The module is moved into the manager, and the list gets what AddModule returns. Without
        // a manager the list stays empty and the clear below drops the new modules.
        if (manager)
            modules << manager->AddModule(std::move(made));
    }
    FImport->CreatedModules.clear();
    return modules;
}

TPopupForm* TPrefsAppearance::VirtualKeyboard(const std::shared_ptr<TVolume>& volume, const QString& fontName,
                                              int width, std::function<void(int code)> onKey) {
    if (!FKeyboard)
        FKeyboard = new TfrmVirtualKeyboard;
    // One keyboard serves all callers: width, volume, font and key handler are replaced on each
    // call, so an earlier caller's onKey is no longer the one set.
    FKeyboard->resize(width, FKeyboard->height());
    FKeyboard->SetVolume(volume, fontName);
    FKeyboard->OnCharClick = std::move(onKey);
    return FKeyboard;
}
