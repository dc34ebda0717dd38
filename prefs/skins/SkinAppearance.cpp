/*
 * Passes skin calls on to the engine and puts the skin it holds on the running program. A name the
 * engine accepts, even the current one, leads to Apply, which installs the style once, then sets
 * the palette and repaints visible windows.
 */
#include "prefs/skins/SkinAppearance.h"

#include "prefs/skins/SkinManager.h"
#include "prefs/skins/SkinStyle.h"
#include "prefs/skins/ThemeStyle.h"
#include "prefs/skins/ToolbarTheme.h"

#include <QApplication>
#include <QWidget>

TSkinAppearance::TSkinAppearance(TSkinManager& skins) : FSkins(skins) {}

QString TSkinAppearance::SelectSkin(const QString& name, const QString& path) {
    if (!FSkins.SkinNames().contains(name) && !path.isEmpty())
        LoadSkinFile(path);
    if (FSkins.SetSkin(name))
        Apply();
    return FSkins.CurrentSkin();
}

QStringList TSkinAppearance::SkinNames() {
    return FSkins.SkinNames();
}

QString TSkinAppearance::CurrentSkin() {
    return FSkins.CurrentSkin();
}

int TSkinAppearance::LoadSkinFile(const QString& path) {
    return FSkins.LoadSkinFile(path);
}

void TSkinAppearance::Apply() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!FStyleInstalled) {
        // The toolbar theme's style over the skin's: "Default" current, the
        // skin paints.
        QApplication::setStyle(new TThemeStyle(new TSkinStyle(FSkins), ThemeRegistry()));
        // One installation is enough: the skin style asks the engine for its table at each paint.
        FStyleInstalled = true;
    }
    // Starting from the style's standard palette keeps the previous skin's colours from lingering
    // in roles the new table leaves unset.
    QApplication::setPalette(FSkins.Palette(QApplication::style()->standardPalette()));
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->update();
}
