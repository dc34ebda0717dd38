#pragma once
// The window's four system-wide hot keys: the language reload, pasting the
// clipboard's verses, parsing the clipboard, and the Bibles' reload. The
// keys come from the settings; the backend is the platform's unless one is
// set first. What the language and reload keys do is the window's.

#include <functional>
#include <memory>

class IGlobalHotKeys;
class TActionList;
class TTntCustomIniFile;

class THotKeys {
public:
    THotKeys(TTntCustomIniFile& settings, TActionList& actions);
    ~THotKeys();

    // The system-wide hot keys' backend; the platform's unless one was set
    // before RegisterHotKeys.
    void SetGlobalHotKeys(std::unique_ptr<IGlobalHotKeys> hotKeys);
    IGlobalHotKeys* GlobalHotKeys() const { return FHotKeys.get(); }
    // The ids of the four hot keys; HotKeyId answers 0 while one is not
    // registered.
    enum THotKey { hkLanguage = 1, hkPaste, hkParse, hkReload };
    int HotKeyId(THotKey key) const;
    void RegisterPasteHotKey();
    void UnregisterPasteHotKey();
    // mnuParseClipboard shows Ctrl+Shift+P while the key is registered.
    void RegisterParseHotKey();
    void UnregisterParseHotKey();
    // The window's construction registers the language and reload keys and
    // the clipboard keys as [clipview] asks; its end releases all four.
    void RegisterHotKeys();
    void UnregisterHotKeys();
    void WMHotKey(int id);
    // The language and the Bibles reloaded; each is called when set.
    std::function<void()> OnLanguageKey;
    std::function<void()> OnReloadKey;

private:
    TTntCustomIniFile& FSettings;
    TActionList& FActions;
    std::unique_ptr<IGlobalHotKeys> FHotKeys;
    int FHotKeyIds[5] = {0, 0, 0, 0, 0};
};
