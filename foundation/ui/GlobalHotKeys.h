#pragma once
// System-wide hot keys: Shift+Ctrl with a letter, working while another
// program has the focus. Behind a small interface: on X11 the keys are
// grabbed on the root window (also with Num Lock and Caps Lock held) and a
// native event filter calls the handler; elsewhere (Wayland, offscreen) no
// key registers, as when the desktop refuses one. Tests use the recording
// backend and fire keys themselves.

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

    // Called with the id of a hot key pressed.
    std::function<void(int id)> OnHotKey;
};

// The backend of the running platform: X11 grabs under xcb, else one that
// registers nothing.
std::unique_ptr<IGlobalHotKeys> MakeGlobalHotKeys();

// Keeps what is registered; Fire calls the handler as a pressed key would.
class TRecordingHotKeys : public IGlobalHotKeys {
public:
    bool Register(int id, int key) override;
    void Unregister(int id) override { Keys.erase(id); }
    bool Available() const override { return true; }
    // False (and no call) for an id that holds no key.
    bool Fire(int id) const;

    std::map<int, int> Keys;  // id -> key
    // Keys the desktop refuses (taken by another program).
    std::function<bool(int key)> Refuse;
};
