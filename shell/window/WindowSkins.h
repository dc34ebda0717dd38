#pragma once
// The View menu's "Skin" submenu with its preview: a skin rested on for a
// moment shows at once and is undone when the menu closes without a choice.

#include "shell/window/Skins.h"

#include <QObject>
#include <QStringList>

class QAction;
class TSkinnedBorder;
class QMenu;
class QTimer;
class QWidget;
class TTntCustomIniFile;

class TWindowSkins : public QObject {
    Q_OBJECT
public:
    TWindowSkins(QWidget& window, TTntCustomIniFile& settings);

    // Makes the menu ("cmdSkin", owned by the window) and the preview timer
    // ("tmrSkinPreview"); the menu's entries are made when it opens.
    QMenu* BuildMenu();
    // The menu (none until it is made).
    QMenu* Menu() const { return cmdSkin; }
    // The preview timer (tests drive it).
    QTimer* PreviewTimer() const { return FPreviewTimer; }

    void cmdSkinPopup();
    void cmdSkinClosePopup();
    void SelectSkin(QAction* entry);
    void ToggleSkinnedBorder();
    void PreviewSkinLater(QAction* entry);
    void PreviewSkin();
    // The skinned border, on exactly when it is offered ("skin.caption.enable"),
    // wanted ("skin.caption") and a skin other than "Default" is current: on
    // the main window and on the picture viewer.
    void UpdateBorder();
    TSkinnedBorder& Border() const { return *FBorder; }

private:
    QWidget& FWindow;
    TTntCustomIniFile& FSettings;
    QMenu* cmdSkin = nullptr;
    Skins::TSkinPreview FPreview;
    QTimer* FPreviewTimer = nullptr;
    TSkinnedBorder* FBorder; // owned by the window
    // Extra skin names and their files.
    QStringList FExtraSkinNames;
    QStringList FExtraSkinFiles;
};
