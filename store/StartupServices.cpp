/*
 * Holds the registered start-up services in one atomic pointer; replacing them deletes nothing.
 */
#include "store/StartupServices.h"

#include <atomic>

namespace {

std::atomic<IStartupServices*> Services{nullptr};

} // namespace

IStartupServices* GetStartupServices() {
    return Services.load();
}

IStartupServices* SetStartupServices(IStartupServices* services) {
    return Services.exchange(services);
}
