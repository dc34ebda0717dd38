/*
 * Catches Shift+Ctrl+key combinations by grabbing them on the X11 root window, and chooses at run
 * time between that, the portal implementation and an object that refuses every key. Register
 * turns a key into a key code, grabs it once per lock-key state and records it in FGrabs; Qt then
 * passes X events through nativeEventFilter, which looks the code up there and calls OnHotKey with
 * the id. Register and Ungrab share ExtraMasks, so the variants released are those that were
 * grabbed.
 */
#include "foundation/ui/GlobalHotKeys.h"

#include "foundation/system/DebugLog.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <vector>
#include <xcb/xcb.h>

namespace {

// No global keys on this desktop.
class TNoHotKeys final : public IGlobalHotKeys {
public:
    bool Register(int, int) override { return false; }
    void Unregister(int) override {}
    bool Available() const override { return false; }
};

constexpr uint32_t NumLockKeysym = 0xff7f;
constexpr uint16_t ShiftCtrl = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL;

// Owns an xcb reply, which the library allocates with malloc and leaves to the caller to free.
// Copying is barred because two owners would free it twice; a null reply is allowed, as free
// ignores it.
template <class T>
struct TReply {
    T* Data;
    explicit TReply(T* data) : Data(data) {}
    ~TReply() { free(Data); }
    TReply(const TReply&) = delete;
    TReply& operator=(const TReply&) = delete;
};

class TXcbHotKeys final : public IGlobalHotKeys, public QAbstractNativeEventFilter {
public:
    TXcbHotKeys(xcb_connection_t* connection) : FConnection(connection) {
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Needs FConnection and must come before the first grab, since ExtraMasks builds on it; 0
        // means that no modifier carries Num Lock.
        FNumLock = ModifierOfKeysym(NumLockKeysym);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TXcbHotKeys() override {
        // The connection is the application's: it is gone with the application.
        if (!QCoreApplication::instance())
            return;
        for (const auto& [id, grab] : FGrabs)
            Ungrab(grab.KeyCode);
        xcb_flush(FConnection);
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool Available() const override { return true; }

    bool Register(int id, int key) override {
        if (id == 0)
            return false;
        // The id's former grab goes first, so a registration that fails after this leaves the id
        // without a key.
        Unregister(id);
        const xcb_keycode_t code = KeyCodeOf(key);
        if (code == 0)
            return false;
        std::vector<xcb_void_cookie_t> cookies;
        for (uint16_t extra : ExtraMasks())
            cookies.push_back(xcb_grab_key_checked(FConnection, 1, FRoot, ShiftCtrl | extra, code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        bool refused = false;
        for (xcb_void_cookie_t cookie : cookies)
            if (xcb_generic_error_t* error = xcb_request_check(FConnection, cookie)) {
                refused = true;
                free(error);
            }
        if (refused) {
            // Another program holds the combination: none of the variants stays.
            Ungrab(code);
            xcb_flush(FConnection);
            DebugLog(QStringLiteral("Hot key Shift+Ctrl+%1 is taken").arg(QChar(key)));
            return false;
        }
        FGrabs[id] = {code};
        return true;
    }

    void Unregister(int id) override {
        const auto found = FGrabs.find(id);
        if (found == FGrabs.end())
            return;
        const xcb_keycode_t code = found->second.KeyCode;
        FGrabs.erase(found);
        Ungrab(code);
        xcb_flush(FConnection);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by a client through SendEvent, so it is masked off
        // before the type is compared.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (press->event != FRoot)
            return false;
        // Takes out the lock keys; the low byte then keeps the modifiers without the mouse button
        // bits above them. With Num Lock on Mod2 (16), Shift+Ctrl arrives as 1 + 4 + 16 = 21 and 5
        // remains, which is ShiftCtrl. A further modifier held down makes the comparison fail.
        const uint16_t held = press->state & ~(FNumLock | XCB_MOD_MASK_LOCK);
        if ((held & 0xff) != ShiftCtrl)
            return false;
        for (const auto& [id, grab] : FGrabs)
            if (grab.KeyCode == press->detail) {
                if (OnHotKey)
                    OnHotKey(id);
                return true;
            }
        return false;
    }

private:
    struct TGrab {
        xcb_keycode_t KeyCode;
    };

    // X matches a grab against the exact modifier state, so Caps Lock or Num Lock would defeat a
    // single grab. Two masks come back without a Num Lock modifier, four with one.
    std::vector<uint16_t> ExtraMasks() const {
        std::vector<uint16_t> masks{0, XCB_MOD_MASK_LOCK};
        if (FNumLock) {
            masks.push_back(FNumLock);
            masks.push_back(FNumLock | XCB_MOD_MASK_LOCK);
        }
        return masks;
    }

    // Only queues the requests; the callers flush the connection afterwards.
    void Ungrab(xcb_keycode_t code) {
        for (uint16_t extra : ExtraMasks())
            xcb_ungrab_key(FConnection, code, FRoot, ShiftCtrl | extra);
    }

    // The key codes that carry the keysym in any column (a letter also as
    // its lower-case keysym, which is how keyboard maps list letters first).
    std::vector<xcb_keycode_t> KeyCodesOf(uint32_t keysym) const {
        std::vector<xcb_keycode_t> codes;
        const xcb_setup_t* setup = xcb_get_setup(FConnection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        TReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
            FConnection, xcb_get_keyboard_mapping(FConnection, xcb_keycode_t(first), uint8_t(count)), nullptr));
        if (!mapping.Data)
            return codes;
        const int perCode = mapping.Data->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.Data);
        // For 'Q' (81) the table is searched for 81 and for 113, 'q'. Each key has perCode entries
        // in a row, so with 7 per key and a first code of 8, key code 24 is read from entries 112
        // to 118.
        const uint32_t lower = keysym >= 'A' && keysym <= 'Z' ? keysym + ('a' - 'A') : keysym;
        for (int code = 0; code < count; ++code)
            for (int column = 0; column < perCode; ++column) {
                const xcb_keysym_t sym = syms[code * perCode + column];
                if (sym == keysym || sym == lower) {
                    codes.push_back(xcb_keycode_t(first + code));
                    break;
                }
            }
        return codes;
    }

    xcb_keycode_t KeyCodeOf(int key) const {
        // X key codes start at 8, so 0 is free to mean that no key carries the keysym.
        const std::vector<xcb_keycode_t> codes = KeyCodesOf(uint32_t(key));
        return codes.empty() ? 0 : codes.front();
    }

    // The modifier mask (Mod1..Mod5) whose keys include the keysym's key.
    uint16_t ModifierOfKeysym(uint32_t keysym) const {
        const std::vector<xcb_keycode_t> codes = KeyCodesOf(keysym);
        if (codes.empty())
            return 0;
        TReply<xcb_get_modifier_mapping_reply_t> mapping(
            xcb_get_modifier_mapping_reply(FConnection, xcb_get_modifier_mapping(FConnection), nullptr));
        if (!mapping.Data)
            return 0;
        const int perModifier = mapping.Data->keycodes_per_modifier;
        const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping.Data);
        // The rows are Shift, Lock, Control and Mod1 to Mod5, in the order of the mask bits: a key
        // found in row 4 gives 1 << 4 = 16, the mask of Mod2.
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                for (xcb_keycode_t code : codes)
                    if (keys[modifier * perModifier + i] == code)
                        return uint16_t(1u << modifier);
        return 0;
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot = 0;
    uint16_t FNumLock = 0;
    std::map<int, TGrab> FGrabs;
};

} // namespace

std::unique_ptr<IGlobalHotKeys> MakeGlobalHotKeys() {
    std::unique_ptr<IGlobalHotKeys> keys;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            if (xcb_connection_t* connection = x11->connection())
                keys = std::make_unique<TXcbHotKeys>(connection);
    // The X11 object, or null, moves into the portal maker, also when WAYLAND_DISPLAY is set
    // beside a working X connection. A null result ends in TNoHotKeys, so the caller gets an
    // object in either case.
    if (!keys || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        keys = MakePortalHotKeys(std::move(keys));
    if (!keys)
        keys = std::make_unique<TNoHotKeys>();
    return keys;
}
