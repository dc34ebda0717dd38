#pragma once
// System-wide hot keys: Shift+Ctrl with a letter, working while another
// program has the focus. Behind a small interface: on X11 the keys are
// grabbed on the root window (also with Num Lock and Caps Lock held) and a
// native event filter calls the handler; elsewhere (Wayland) they are bound
// through the desktop portal's GlobalShortcuts interface on the session bus,
// where the desktop has it (the user may change or refuse them there);
// without either no key registers, as when the desktop refuses one. Tests
// use a recording backend of their own and fire keys themselves.

#include <QString>
#include <functional>
#include <map>
#include <memory>

class IGlobalHotKeys {
public:
    virtual ~IGlobalHotKeys() = default;
    // Registers Shift+Ctrl+key under the id (not 0); key is a letter's
    // keysym, the upper-case letter's code ('L' = 76). False when the
    // combination is taken or hot keys are unavailable here; the id is then
    // not registered.
    virtual bool Register(int id, int key) = 0;
    // Releases the id's key; nothing when it holds none.
    virtual void Unregister(int id) = 0;
    // Whether this desktop lets the program register hot keys at all.
    virtual bool Available() const = 0;

    // What the id's key does, for a desktop that lists the program's keys
    // to the user: a name that stays the same from run to run, and a text.
    // Given before Register; without one the id's number names the key.
    void Describe(int id, const QString& name, const QString& text) { FDescriptions[id] = {name, text}; }

    // Called with the id of a hot key pressed.
    std::function<void(int id)> OnHotKey;

protected:
    struct TDescription {
        QString Name, Text;
    };
    std::map<int, TDescription> FDescriptions;
};

// The backend of the running platform: the desktop portal's global
// shortcuts where X11 cannot grab keys (no xcb platform) or hears only the
// keys pressed in X11 windows (a Wayland desktop, through XWayland), when
// the session bus has a portal; else X11 grabs under xcb (also when the
// portal turns out to lack the shortcuts); else one that registers nothing.
std::unique_ptr<IGlobalHotKeys> MakeGlobalHotKeys();

// The desktop portal's global shortcuts on the session bus, handing over to
// the fallback (which may be none) once the portal answers that it lacks
// the GlobalShortcuts interface; the fallback itself when the bus has no
// portal (running or to be started). The keys are bound a moment after
// Register (the desktop may ask the user first); Register refuses a key
// the portal cannot name (not a letter or a digit).
std::unique_ptr<IGlobalHotKeys> MakePortalHotKeys(std::unique_ptr<IGlobalHotKeys> fallback);
// The portal's name of Shift+Ctrl+key ("CTRL+SHIFT+L"); empty for a key
// that is not a letter or a digit.
QString PortalTrigger(int key);
