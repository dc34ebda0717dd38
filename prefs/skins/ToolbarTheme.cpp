/*
 * Hands out toolbar themes by name and supplies the plain painting that themes inherit. A request
 * builds the theme through its registered factory, or shares the live one, and counts a user;
 * releasing the last user destroys it. The current theme is itself one counted user, so switching
 * themes runs through the same counting. Palette changes reach the live themes through an event
 * filter that is attached once an application object exists.
 */
#include "prefs/skins/ToolbarTheme.h"

#include "prefs/skins/MirandaOVTheme.h"
#include "prefs/skins/NewOfficeXPOVTheme.h"
#include "prefs/skins/OfficeXPOVTheme.h"
#include "prefs/skins/StripesOVTheme.h"
#include "prefs/skins/ThemeDraw.h"
#include "prefs/skins/ThemeInfo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <stdexcept>

namespace {

// Sends the application's palette changes to the registry's themes.
class TPaletteWatch : public QObject {
public:
    // The application becomes the parent, so it deletes the watch with itself, and eventFilter
    // recognises it through parent().
    TPaletteWatch(TThemeRegistry& registry, QObject* application)
        : QObject(application), FRegistry(registry) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the application sees every object's events: only the
        // application's own notice counts.
        if (watched == parent() && event->type() == QEvent::ApplicationPaletteChange)
            FRegistry.SystemChanged();
        // False lets the event travel on to its receiver.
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

QPoint TTBXTheme::GetImageOffset(const TThemeItemInfo& item, bool) const {
    return (item.Pushed || item.Selected) ? QPoint(1, 1) : QPoint(0, 0);
}

void TTBXTheme::PaintCheckMark(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) {
    // For a square from 0 to 16, x is 6 and y is 9: the line runs (4,7), (6,9), (10,5) and returns
    // one pixel lower, closing the tick.
    const int x = (r.Left + r.Right) / 2 - 2, y = (r.Top + r.Bottom) / 2 + 1;
    canvas.Polyline(
        {{x - 2, y - 2}, {x, y}, {x + 4, y - 4}, {x + 4, y - 3}, {x, y + 1}, {x - 2, y - 1}, {x - 2, y - 2}},
        GetItemTextColor(item));
}

void TTBXTheme::PaintChevron(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) {
    PaintButton(canvas, r, item);
    const TColor color = GetItemTextColor(item);
    if (item.IsVertical)
        ThemeDraw::CentredPattern(canvas, r, 5, 8, {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20}, color);
    else
        ThemeDraw::CentredPattern(canvas, r, 8, 5, {0xCC, 0x66, 0x33, 0x66, 0xCC}, color);
}

TThemeRegistry::TThemeRegistry() {
    RegisterTheme(QStringLiteral("Default"),
                  [](const QString& name) { return std::make_unique<TTBXTheme>(name); });
    // Needs the registration above: an unknown name would leave FCurrent null, and CurrentTheme
    // dereferences it unchecked.
    SetCurrentTheme(QStringLiteral("Default"));
}

TThemeRegistry::~TThemeRegistry() {
    // The watch refers to this registry, so it must not outlive it. If the application has already
    // deleted it, the QPointer is null and nothing happens.
    delete FPaletteWatch.data();
}

void TThemeRegistry::SystemChanged() {
    // The loop walks FLive itself, so a theme's SystemChanged must not release the last use of a
    // theme.
    for (auto& [name, live] : FLive)
        if (live.Theme)
            live.Theme->SystemChanged();
}

void TThemeRegistry::WatchPalette() {
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application nothing is recorded, so a later call tries again.
    if (FPaletteWatch || !application)
        return;
    FPaletteWatch = new TPaletteWatch(*this, application);
    application->installEventFilter(FPaletteWatch);
}

void TTBXTheme::PaintCaption(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                             const QString& text, int format, bool rotated, TColor fontColor,
                             const QFont& font) {
    ThemeDraw::Text(canvas, r, text, fontColor != clNone ? fontColor : GetItemTextColor(item), format, font,
                    rotated);
}

void TTBXTheme::PaintImage(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                           const TThemeImageList& images, int index) {
    // A list that draws states gets the index unchecked; for plain images an index out of range
    // draws nothing.
    if (images.DrawsStates()) {
        images.DrawState(canvas, {r.Left, r.Top}, index, item.Enabled, item.HoverKind != hkNone,
                         item.Selected);
        return;
    }
    if (index >= 0 && size_t(index) < images.Images.size())
        ThemeDraw::Icon(canvas, {r.Left, r.Top}, images.Images[size_t(index)]);
}

void TThemeRegistry::RegisterTheme(const QString& name, TFactory factory) {
    if (name.isEmpty())
        throw std::invalid_argument("Cannot register a theme without a name");
    if (!factory)
        throw std::invalid_argument("Cannot register a theme without a class");
    // Checked before storing: emplace would silently keep the old factory while FOrder listed the
    // name twice.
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
    // Counted on each request, so each successful GetTheme needs its own ReleaseTheme.
    ++live.Users;
    return live.Theme.get();
}

void TThemeRegistry::ReleaseTheme(TTBXTheme* theme) {
    if (!theme)
        return;
    // The name is read from the theme, so the pointer must still be alive, and the theme must
    // report the name it was requested by.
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
    // Released only after the new theme is taken: choosing the current theme again goes from 1
    // user to 2 and back to 1, instead of destroying and rebuilding it.
    ReleaseTheme(previous);
    return true;
}

namespace {

template <class T>
std::unique_ptr<TTBXTheme> MakeTheme(const QString& name) {
    return std::make_unique<T>(name);
}

} // namespace

TThemeRegistry& ThemeRegistry() {
    static TThemeRegistry registry;
    // Repeated on each call, because the first may come before the application exists.
    registry.WatchPalette();
    // A static initialiser runs once; a second run would throw on the names already registered.
    static const bool registered = [] {
        registry.RegisterTheme(TTBXMirandaOVTheme::RegisteredName, &MakeTheme<TTBXMirandaOVTheme>);
        registry.RegisterTheme(TTBXNewOfficeXPOVTheme::RegisteredName, &MakeTheme<TTBXNewOfficeXPOVTheme>);
        registry.RegisterTheme(TTBXStripesOVTheme::RegisteredName, &MakeTheme<TTBXStripesOVTheme>);
        registry.RegisterTheme(TTBXOfficeXPOVTheme::RegisteredName, &MakeTheme<TTBXOfficeXPOVTheme>);
        return true;
    }();
    (void)registered;
    return registry;
}
