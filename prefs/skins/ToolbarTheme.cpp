#include "prefs/skins/ToolbarTheme.h"

#include "prefs/skins/MirandaOVTheme.h"

#include <stdexcept>

TThemeEnvironment& ThemeEnvironment() {
    static TThemeEnvironment environment;
    return environment;
}

TThemeRegistry::TThemeRegistry() {
    RegisterTheme(QStringLiteral("Default"),
                  [](const QString& name) { return std::make_unique<TTBXTheme>(name); });
    SetCurrentTheme(QStringLiteral("Default"));
}

void TThemeRegistry::RegisterTheme(const QString& name, TFactory factory) {
    if (name.isEmpty())
        throw std::invalid_argument("Cannot register a theme without a name");
    if (!factory)
        throw std::invalid_argument("Cannot register a theme without a class");
    if (IsRegistered(name))
        throw std::invalid_argument("Theme \"" + name.toStdString() + "\" is already registered");
    FFactories.emplace(name, std::move(factory));
    FOrder << name;
}

QStringList TThemeRegistry::Names() const {
    return FOrder;
}

bool TThemeRegistry::IsRegistered(const QString& name) const {
    return FFactories.count(name) > 0;
}

TTBXTheme* TThemeRegistry::GetTheme(const QString& name) {
    const auto factory = FFactories.find(name);
    if (factory == FFactories.end())
        return nullptr;
    TLive& live = FLive[name];
    if (!live.Theme)
        live.Theme = factory->second(name);
    ++live.Users;
    return live.Theme.get();
}

void TThemeRegistry::ReleaseTheme(TTBXTheme* theme) {
    if (!theme)
        return;
    const auto live = FLive.find(theme->Name());
    if (live == FLive.end() || live->second.Theme.get() != theme)
        return;
    if (--live->second.Users <= 0)
        FLive.erase(live);
}

int TThemeRegistry::UseCount(const QString& name) const {
    const auto live = FLive.find(name);
    return live == FLive.end() ? 0 : live->second.Users;
}

TTBXTheme& TThemeRegistry::CurrentTheme() {
    return *FCurrent;
}

bool TThemeRegistry::SetCurrentTheme(const QString& name) {
    TTBXTheme* theme = GetTheme(name);
    if (!theme)
        return false;
    TTBXTheme* previous = FCurrent;
    FCurrent = theme;
    ReleaseTheme(previous);
    return true;
}

TThemeRegistry& ThemeRegistry() {
    static TThemeRegistry registry;
    static const bool registered = [] {
        registry.RegisterTheme(TTBXMirandaOVTheme::RegisteredName, [](const QString& name) {
            return std::make_unique<TTBXMirandaOVTheme>(name);
        });
        return true;
    }();
    (void)registered;
    return registry;
}
