#pragma once
// The skin engine: the skins by name, the current one's option table, and a
// signal when it changes. "Default" has an empty table: the plain style
// paints everything. The program's own skins are listed from the start;
// skin files (".skn") are not read, so loading one always fails.

#include "prefs/skins/SkinOptions.h"

#include <QObject>
#include <QPalette>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TSkinManager : public QObject {
    Q_OBJECT
public:
    static inline const QString DefaultSkin = QStringLiteral("Default");
    using TFactory = std::function<std::unique_ptr<TSkinOptions>()>;

    // Lists "Default" and "Office 2010 Blue"; "Default" is current.
    TSkinManager();
    ~TSkinManager() override;

    // Adds a skin; false for an empty name, no factory or a name listed already.
    bool AddSkin(const QString& name, TFactory factory);
    QStringList SkinNames() const;
    QString CurrentSkin() const { return FCurrent; }
    // The current skin's table (empty for "Default").
    const TSkinOptions& CurrentOptions() const { return *FOptions; }
    // Makes a listed skin current (announced by Changed when it differs);
    // false for a name not listed, which changes nothing.
    bool SetSkin(const QString& name);
    // Skin files cannot be read: -1.
    int LoadSkinFile(const QString& path);

    // The palette of the current skin over a base palette: the entries the
    // table leaves unset keep the base's colours.
    QPalette Palette(const QPalette& base) const;

Q_SIGNALS:
    void Changed();

private:
    struct TSkin {
        QString Name;
        TFactory Factory;
    };
    std::vector<TSkin> FSkins;
    QString FCurrent = DefaultSkin;
    std::unique_ptr<TSkinOptions> FOptions;
};

// The program's skin engine (made on first use, on the GUI thread).
TSkinManager& SkinManager();
