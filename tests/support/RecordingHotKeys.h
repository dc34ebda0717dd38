#pragma once
// The tests' system-wide hot keys: keeps what is registered; Fire calls the
// handler as a pressed key would.

#include "foundation/ui/GlobalHotKeys.h"

#include <functional>
#include <map>

class TRecordingHotKeys : public IGlobalHotKeys {
public:
    bool Register(int id, int key) override {
        if (id == 0 || (Refuse && Refuse(key)))
            return false;
        Keys[id] = key;
        return true;
    }
    void Unregister(int id) override { Keys.erase(id); }
    bool Available() const override { return true; }
    // False (and no call) for an id that holds no key.
    bool Fire(int id) const {
        if (Keys.find(id) == Keys.end())
            return false;
        if (OnHotKey)
            OnHotKey(id);
        return true;
    }

    std::map<int, int> Keys; // id -> key
    // Keys the desktop refuses (taken by another program).
    std::function<bool(int key)> Refuse;
};
