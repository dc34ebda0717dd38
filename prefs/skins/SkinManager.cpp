/*
 * Keeps a list of named factories and one built option table, the current skin's. SetSkin makes
 * the new table, swaps it in with its name and then emits Changed; Palette turns a few of the
 * table's entries into palette roles. Names are the keys, so AddSkin refuses duplicates.
 */
#include "prefs/skins/SkinManager.h"

#include "prefs/skins/Office2010BlueSkin.h"

TSkinManager::TSkinManager() : FOptions(std::make_unique<TSkinOptions>()) {
    AddSkin(DefaultSkin, [] { return std::make_unique<TSkinOptions>(); });
    AddSkin(TSpTBXOffice2010BlueSkin::Name, [] { return std::make_unique<TSpTBXOffice2010BlueSkin>(); });
}

TSkinManager::~TSkinManager() = default;

bool TSkinManager::AddSkin(const QString& name, TFactory factory) {
    if (name.isEmpty() || !factory || SkinNames().contains(name))
        return false;
    FSkins.push_back({name, std::move(factory)});
    return true;
}

QStringList TSkinManager::SkinNames() const {
    QStringList names;
    for (const TSkin& skin : FSkins)
        names << skin.Name;
    return names;
}

bool TSkinManager::SetSkin(const QString& name) {
    for (const TSkin& skin : FSkins) {
        if (skin.Name != name)
            continue;
        // Choosing the current skin again succeeds without a rebuild or a signal.
        if (name == FCurrent)
            return true;
        std::unique_ptr<TSkinOptions> options = skin.Factory();
        // A factory's table starts empty, and Build fills it through a virtual call before it
        // replaces the old one. The swap destroys the old table, so references taken from
        // CurrentOptions end here. Changed comes last so that listeners see the new name and
        // table.
        options->Build();
        FOptions = std::move(options);
        FCurrent = name;
        Q_EMIT Changed();
        return true;
    }
    return false;
}

int TSkinManager::LoadSkinFile(const QString&) {
    return -1;
}

QPalette TSkinManager::Palette(const QPalette& base) const {
    QPalette palette = base;
    using C = TSkinComponent;
    using S = TSkinState;
    // Only the active and inactive groups are set; disabled widgets keep the base palette's
    // colours.
    const auto set = [&palette](QPalette::ColorRole role, const QColor& color) {
        if (!color.isValid())
            return;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, color);
    };
    const TSkinOptions& table = *FOptions;
    set(QPalette::Window, table.Options(C::Dock).Body.Color1);
    set(QPalette::Button, table.Options(C::Button).Body.Color1);
    set(QPalette::Base, table.Options(C::Popup).Body.Color1);
    set(QPalette::AlternateBase, table.Options(C::Button).Body.Color2);
    set(QPalette::WindowText, table.Options(C::ToolbarItem).TextColor);
    set(QPalette::ButtonText, table.Options(C::ToolbarItem).TextColor);
    set(QPalette::Highlight, table.Options(C::ListItem, S::HotTrack).Body.Color2);
    set(QPalette::HighlightedText, table.Options(C::ToolbarItem).TextColor);
    set(QPalette::Mid, table.Options(C::Panel).Borders.Color1);
    set(QPalette::Midlight, table.Options(C::Separator).Body.Color1);
    set(QPalette::Dark, table.Options(C::Window).Borders.Color1);
    return palette;
}

TSkinManager& SkinManager() {
    static TSkinManager manager;
    return manager;
}
