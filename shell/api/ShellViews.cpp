/*
 * Keeps the process-wide view factories, panel maker and window shade, each in a function-local
 * static built on first use, so a registration works even during another file's static
 * initialisation.
 */
#include "shell/api/ShellViews.h"

#include "platform/docking/DockablePanel.h"

#include <utility>

namespace {

TViewFactories& FactoryRegistry() {
    static TViewFactories factories;
    return factories;
}

TViewPanelFactory& PanelFactory() {
    static TViewPanelFactory factory;
    return factory;
}

TWindowShade& Shade() {
    static TWindowShade shade;
    return shade;
}

} // namespace

TViewFactories RegisterViewFactories(TViewFactories factories) {
    // After the swap the parameter holds the previous set, which the caller can register again
    // later.
    std::swap(FactoryRegistry(), factories);
    return factories;
}

const TViewFactories& ViewFactories() {
    return FactoryRegistry();
}

TViewPanelFactory RegisterViewPanelFactory(TViewPanelFactory factory) {
    std::swap(PanelFactory(), factory);
    return factory;
}

TDockablePanel* MakeViewPanel(QWidget* owner) {
    if (const TViewPanelFactory& factory = PanelFactory())
        return factory(owner);
    return new TDockablePanel(owner);
}

TWindowShade RegisterWindowShade(TWindowShade shade) {
    std::swap(Shade(), shade);
    return shade;
}

void ShadeWindow(QWidget* window) {
    // Show and Hide are tested separately, because calling an empty std::function throws.
    if (Shade().Show && window)
        Shade().Show(window);
}

void UnshadeWindow() {
    if (Shade().Hide)
        Shade().Hide();
}
