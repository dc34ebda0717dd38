#include "prefs/skins/ToolbarTheme.h"

#include "prefs/skins/MirandaOVTheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <stdexcept>

namespace {

// Sends the application's palette changes to the registry's themes.
class TPaletteWatch : public QObject {
public:
    TPaletteWatch(TThemeRegistry& registry, QObject* application)
        : QObject(application), FRegistry(registry) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the application sees every object's events: only the
        // application's own notice counts.
        if (watched == parent() && event->type() == QEvent::ApplicationPaletteChange)
            FRegistry.SystemChanged();
        return false;
    }

private:
    TThemeRegistry& FRegistry;
};

} // namespace

TThemeEnvironment& ThemeEnvironment() {
    static TThemeEnvironment environment;
    return environment;
}

TThemeRegistry::TThemeRegistry() {
    RegisterTheme(QStringLiteral("Default"),
                  [](const QString& name) { return std::make_unique<TTBXTheme>(name); });
    SetCurrentTheme(QStringLiteral("Default"));
}

TThemeRegistry::~TThemeRegistry() {
    delete FPaletteWatch.data();
}

void TThemeRegistry::SystemChanged() {
    for (auto& [name, live] : FLive)
        if (live.Theme)
            live.Theme->SystemChanged();
}

void TThemeRegistry::WatchPalette() {
    QCoreApplication* application = QCoreApplication::instance();
    if (FPaletteWatch || !application)
        return;
    FPaletteWatch = new TPaletteWatch(*this, application);
    application->installEventFilter(FPaletteWatch);
}

void TTBXTheme::PaintCaption(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                             const QString& text, int format, bool rotated) {
    const TColor color = canvas.FontColor != clNone ? canvas.FontColor : GetItemTextColor(item);
    canvas.Text(r, text, format, color, rotated);
}

void TTBXTheme::PaintImage(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                           const TThemeImageList& list, int index) {
    if (list.DrawsStates) {
        list.DrawsStates(canvas, {r.Left, r.Top}, index, item.Enabled, item.HoverKind != hkNone,
                         item.Selected);
        return;
    }
    canvas.Icon({r.Left, r.Top}, list.Image(index));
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

namespace {

template <class Theme>
std::unique_ptr<TTBXTheme> MakeTheme(const QString& name) {
    return std::make_unique<Theme>(name);
}

} // namespace

TThemeRegistry& ThemeRegistry() {
    static TThemeRegistry registry;
    registry.WatchPalette();
    static const bool registered = [] {
        registry.RegisterTheme(TTBXMirandaOVTheme::RegisteredName, MakeTheme<TTBXMirandaOVTheme>);
        return true;
    }();
    (void)registered;
    return registry;
}
