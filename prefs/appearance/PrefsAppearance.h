#pragma once
// The program's IAppearance: the skins of the one it is given (the skin
// engine's), the Preferences dialog through the calls handed over, and the
// windows of this library: the About window, the notes import and the
// on-screen keyboard, each made on first use and kept.

#include "shell/api/ShellServices.h"

#include <QPointer>

class QDialog;
class TfrmMigrateV2Notes;
class TfrmSplash;
class TfrmVirtualKeyboard;

class TPrefsAppearance : public IAppearance {
public:
    explicit TPrefsAppearance(IAppearance& skins);
    ~TPrefsAppearance() override;

    QString SelectSkin(const QString& name, const QString& path) override;
    QStringList SkinNames() override;
    QString CurrentSkin() override;
    int LoadSkinFile(const QString& path) override;
    void ShowPreferences(QWidget* mainWindow, const std::shared_ptr<TVolume>& volume) override;
    bool ShowPreferencesPage(QWidget* mainWindow, const QString& page) override;

    void ShowAbout(QWidget* mainWindow) override;
    QList<TModule*> ImportNotes(QWidget* mainWindow) override;
    bool HasVirtualKeyboard() override { return true; }
    TPopupForm* VirtualKeyboard(const std::shared_ptr<TVolume>& volume, const QString& fontName, int width,
                                std::function<void(int code)> onKey) override;

    // The windows made so far (none before first use).
    TfrmSplash* About() const;
    TfrmMigrateV2Notes* NotesImport() const;
    TfrmVirtualKeyboard* Keyboard() const;
    // Runs a modal dialog (default: exec); tests answer without a loop.
    std::function<int(QDialog& dialog)> ExecDialog;

    // The Preferences dialog's two ways in, handed over by the program;
    // while unset, the skins' answers. Returns the previous ones.
    struct TPreferencesCalls {
        std::function<void(QWidget* mainWindow, const std::shared_ptr<TVolume>& volume)> Show;
        std::function<bool(QWidget* mainWindow, const QString& page)> ShowPage;
    };
    TPreferencesCalls SetPreferences(TPreferencesCalls calls);

private:
    IAppearance& FSkins;
    TPreferencesCalls FPreferences;
    QPointer<TfrmSplash> FAbout;
    QPointer<TfrmMigrateV2Notes> FImport;
    QPointer<TfrmVirtualKeyboard> FKeyboard;
};
