/*
 * Holds one process-wide registrar pointer, read and swapped atomically; nothing here deletes a
 * registrar.
 */
#include "foundation/system/FontRegistry.h"

#include <atomic>

namespace {

std::atomic<IFontRegistrar*> Registrar{nullptr};

} // namespace

IFontRegistrar* GetFontRegistrar() {
    return Registrar.load();
}

IFontRegistrar* SetFontRegistrar(IFontRegistrar* registrar) {
    return Registrar.exchange(registrar);
}
