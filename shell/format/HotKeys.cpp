// The window's four system-wide hot keys: the language reload, pasting and
// parsing the clipboard's verses, and the Bibles' reload, each under its key
// setting of [general].

#include "shell/format/HotKeys.h"

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/ui/GlobalHotKeys.h"
#include "shell/ActionList.h"
#include "shell/ShellSettings.h"
#include "shell/api/ShellServices.h"

#include <QAction>
#include <QWidget>

using namespace ShellSettings;

namespace {

// The hot keys' key settings, by hot key.
const Config::TInt* const HotKeySettings[] = {
    nullptr, &kLangHotKey, &kClipPasteHotKey, &kClipParseHotKey, &kModuleReloadHotKey,
};

// The hot keys' names and what they do, for a desktop that lists them.
const char* const HotKeyNames[][2] = {
    {nullptr, nullptr},
    {"OV-Hotkey-ChangeLang", "Reload the language file"},
    {"OV-Hotkey-PasteFromCM", "Paste the verses of the clipboard"},
    {"OV-Hotkey-ParseClipboard", "Process the clipboard text now"},
    {"OV-Hotkey-ReloadBibleModule", "Reload the Bibles shown"},
};

} // namespace

THotKeys::THotKeys(TTntCustomIniFile& settings, TActionList& actions) : FSettings(settings), FActions(actions) {}

THotKeys::~THotKeys() = default;

// --- Hot keys ------------------------------------------------------------------------------------

void THotKeys::SetGlobalHotKeys(std::unique_ptr<IGlobalHotKeys> hotKeys) {
    UnregisterHotKeys();
    FHotKeys = std::move(hotKeys);
    if (FHotKeys)
        FHotKeys->OnHotKey = [this](int id) { WMHotKey(id); };
}

int THotKeys::HotKeyId(THotKey key) const {
    return FHotKeyIds[key];
}

namespace {

// Registers the key under its id unless it is held; the id stays 0 when the
// desktop refuses it.
void RegisterOne(IGlobalHotKeys* hotKeys, TTntCustomIniFile& settings, int ids[], THotKeys::THotKey key) {
    if (!hotKeys || ids[key] != 0)
        return;
    hotKeys->Describe(key, QString::fromLatin1(HotKeyNames[key][0]),
                      QString::fromLatin1(HotKeyNames[key][1]));
    if (hotKeys->Register(key, Config::Read(settings, *HotKeySettings[key])))
        ids[key] = key;
}

void UnregisterOne(IGlobalHotKeys* hotKeys, int ids[], THotKeys::THotKey key) {
    if (ids[key] == 0)
        return;
    if (hotKeys)
        hotKeys->Unregister(ids[key]);
    ids[key] = 0;
}

} // namespace

void THotKeys::RegisterPasteHotKey() {
    RegisterOne(FHotKeys.get(), FSettings, FHotKeyIds, hkPaste);
}

void THotKeys::UnregisterPasteHotKey() {
    UnregisterOne(FHotKeys.get(), FHotKeyIds, hkPaste);
}

void THotKeys::RegisterParseHotKey() {
    RegisterOne(FHotKeys.get(), FSettings, FHotKeyIds, hkParse);
    QAction* parse = FActions.Find("mnuParseClipboard");
    if (!parse)
        return;
    // The shown shortcut is fixed, whatever key the settings name; a key the
    // desktop does not give shows none.
    if (FHotKeyIds[hkParse] != 0) {
        parse->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_P));
        parse->setStatusTip(QString());
        parse->setToolTip(QString());
    } else {
        parse->setShortcut(QKeySequence());
        if (FHotKeys && !FHotKeys->Available()) {
            parse->setStatusTip(GetMessageText("rc_hotkeys_unavailable"));
            parse->setToolTip(GetMessageText("rc_hotkeys_unavailable"));
        }
    }
}

void THotKeys::UnregisterParseHotKey() {
    UnregisterOne(FHotKeys.get(), FHotKeyIds, hkParse);
    if (QAction* parse = FActions.Find("mnuParseClipboard"))
        parse->setShortcut(QKeySequence());
}

void THotKeys::RegisterHotKeys() {
    if (!FHotKeys)
        SetGlobalHotKeys(MakeGlobalHotKeys());
    RegisterOne(FHotKeys.get(), FSettings, FHotKeyIds, hkLanguage);
    if (Config::Read(FSettings, kClipHotKey))
        RegisterPasteHotKey();
    if (Config::Read(FSettings, kClipHotKeyParse))
        RegisterParseHotKey();
    else
        UnregisterParseHotKey();
    RegisterOne(FHotKeys.get(), FSettings, FHotKeyIds, hkReload);
}

void THotKeys::UnregisterHotKeys() {
    for (THotKey key : {hkLanguage, hkReload, hkPaste, hkParse})
        UnregisterOne(FHotKeys.get(), FHotKeyIds, key);
}

void THotKeys::WMHotKey(int id) {
    if (id == 0)
        return;
    if (id == FHotKeyIds[hkLanguage] && OnLanguageKey)
        OnLanguageKey();
    if (id == FHotKeyIds[hkPaste])
        StudyTools().PasteVersesFromClipboard();
    if (id == FHotKeyIds[hkParse])
        StudyTools().ParseClipboardNow();
    if (id == FHotKeyIds[hkReload] && OnReloadKey)
        OnReloadKey();
}
