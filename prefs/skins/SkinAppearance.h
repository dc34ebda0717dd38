#pragma once
// The skins as the shell reaches them (the skin calls of IAppearance): the
// engine's list, and the current skin applied to the running program, its
// style over the plain one and the palette derived from its table.

#include "shell/api/ShellServices.h"

class TSkinManager;

class TSkinAppearance : public IAppearance {
public:
    explicit TSkinAppearance(TSkinManager& skins);

    // Selects a listed skin; an unknown name is looked for in the file
    // (which never loads) and otherwise keeps the current skin. Answers the
    // skin current afterwards.
    QString SelectSkin(const QString& name, const QString& path) override;
    QStringList SkinNames() override;
    QString CurrentSkin() override;
    int LoadSkinFile(const QString& path) override;

private:
    // The style (installed once) and the palette of the current skin.
    void Apply();

    TSkinManager& FSkins;
    bool FStyleInstalled = false;
};
