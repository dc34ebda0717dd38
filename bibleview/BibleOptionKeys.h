#pragma once
// The keys of a Bible view's display settings as one table: for each key
// its declaration in a catalogue (the constant, whose default is what the
// renderers and the view read without the key), its type, the options
// dialog's page and control, and the default the dialog shows. The options
// dialog (prefs/options) reads and writes its pages through it; the view's
// option actions (BibleViewOptions) take their keys from it; the renderer's
// loader (markup/links) reads the same constants, so a key has one name and
// one renderer default.
//
// Encodings (the codecs below): Boolean "1"/"0", read true for any integer
// but 0; integers decimal, read also as "0x" hexadecimal; colours
// 0x00BBGGRR, a high byte 0xFF naming a system colour by its low byte (the
// window-text colour 0xFF000008 is stored as -16777208); text as stored;
// bar lists "a|b" (surrounding quotes removed when read); comma lists as
// the comma text of a string list.

#include "foundation/base/ovColors.h"
#include "foundation/program/Settings.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <variant>
#include <vector>

class TTntCustomIniFile;

namespace BibleOptionKeys {

enum class TKeyType {
    Bool,
    Integer,
    Color,
    Text,
    Digits,    // text of digits, read and written as the edit shows it
    BarList,   // QStringList
    CommaList, // QStringList
};

// The options dialog's pages, in the order of its category tree.
enum TOptionPage : int {
    pgBible = 0,
    pgBibleParallel = 1,
    pgBibleHeadings = 2,
    pgBibleStrongMorph = 3,
    pgBibleMorph = 4,
    pgBibleXRefsFootnotes = 5,
    pgCmtLinks = 6,
    pgBibleCmts = 7,
    pgBibleDcts = 8,
    pgLookupOptions = 9,
    pgGeneral = 10,
};
constexpr int PageCount = 11;

using TSettingRef =
    std::variant<const Config::TBoolPattern*, const Config::TIntPattern*, const Config::TStringPattern*>;

struct TOptionKey {
    TSettingRef Setting;
    TKeyType Type;
    int Page;
    // The dialog's control; for a Boolean shown as two options, the option
    // that stands for false is ControlFalse.
    const char* Control;
    // What the dialog shows without the key; an invalid value: what the
    // view reads without it (RendererDefault), computed at run time for
    // some keys. Only the dictionaries' differ: "/=/" matches no module, so
    // the dialog offers the default dictionary, which the view uses.
    QVariant Default;
    const char* ControlFalse = nullptr;
    // Written to [general] as well.
    bool AlsoGeneral = false;
};

// Every key of the options dialog's pages, page by page in the order of
// the dialog's tables. The numbered keys ("dbv.lookup.mods.N",
// "dbv.lookupoptions.checked.N") appear once, with "%2" in the key.
const std::vector<TOptionKey>& Keys();
// The row of that key text ("dbv.woj") or control ("chkBWOJ"); null when
// none.
const TOptionKey* FindKey(const QString& key);
const TOptionKey* FindControl(const QString& control);
// The row of a catalogue constant; null when the table has none.
const TOptionKey* FindSetting(const Config::TBoolPattern& setting);
const TOptionKey* FindSetting(const Config::TIntPattern& setting);
const TOptionKey* FindSetting(const Config::TStringPattern& setting);

QString KeyOf(const TOptionKey& key);
// The default of the catalogue's declaration: what the renderers and the
// view read without the key (the back colour and the fonts: their run-time
// value).
QVariant RendererDefault(const TOptionKey& key);
// The default the dialog shows.
QVariant DialogDefault(const TOptionKey& key);

// The key's value in the section ("general" when empty), with the
// dialog's default; Bool -> bool, Integer and Color -> int, Text and Digits
// -> QString, the lists -> QStringList. For a numbered key, name is the
// number.
QVariant Read(TTntCustomIniFile& ini, const QString& section, const TOptionKey& key,
              const QString& name = {});
void Write(TTntCustomIniFile& ini, const QString& section, const TOptionKey& key, const QVariant& value,
           const QString& name = {});
// The section the dialog reads and writes: "general" for none.
QString SectionOrGeneral(const QString& section);

// ---- Codecs ----
QStringList SplitBarList(const QString& text);
QString JoinBarList(const QStringList& items);
QStringList SplitCommaList(const QString& text);
QString JoinCommaList(const QStringList& items);
// A stored colour that names a system colour (high byte 0xFF), and its
// index.
constexpr bool IsSystemColor(TColor color) {
    return (uint32_t(color) & 0xFF000000u) == 0xFF000000u;
}
constexpr int SystemColorIndex(TColor color) {
    return int(uint32_t(color) & 0xFFu);
}

} // namespace BibleOptionKeys
