/*
 * Holds one hover pop-up for all callers, made by the registered maker on first request and kept
 * until forgotten.
 */
#include "bibleview/BibleViewShell.h"

namespace {

struct THoverPopupRegistry {
    std::function<IHoverPopup*()> Maker;
    IHoverPopup* Popup = nullptr;
    // Guards against a maker that asks for the pop-up while making it.
    bool Making = false;
};

THoverPopupRegistry& Registry() {
    static THoverPopupRegistry registry;
    return registry;
}

} // namespace

void RegisterHoverPopup(std::function<IHoverPopup*()> maker) { Registry().Maker = std::move(maker); }

IHoverPopup* SharedHoverPopup() {
    THoverPopupRegistry& r = Registry();
    if (!r.Popup && r.Maker && !r.Making) {
        r.Making = true;
        try {
            r.Popup = r.Maker();
        } catch (...) {
            // Left set, the flag would make each later request return null instead of trying the
            // maker again.
            r.Making = false;
            throw;
        }
        r.Making = false;
    }
    return r.Popup;
}

IHoverPopup* ExistingHoverPopup() { return Registry().Popup; }

void ForgetHoverPopup(IHoverPopup* popup) {
    // Only clears the pointer, deleting nothing; the next SharedHoverPopup call then makes a new
    // one.
    if (Registry().Popup == popup)
        Registry().Popup = nullptr;
}
