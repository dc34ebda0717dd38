#include "shell/api/ShellViews.h"

#include <utility>

namespace {

TViewFactories& FactoryRegistry() {
    static TViewFactories factories;
    return factories;
}

} // namespace

TViewFactories RegisterViewFactories(TViewFactories factories) {
    std::swap(FactoryRegistry(), factories);
    return factories;
}

const TViewFactories& ViewFactories() {
    return FactoryRegistry();
}
