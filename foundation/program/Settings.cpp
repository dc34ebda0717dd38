/*
 * Moves typed settings in and out of ini objects and collects the declarations that describe them.
 * The public constructors of TSetting and TPattern enter themselves in one catalogue through
 * detail::Declare, while a pattern's For() puts names into section and key with detail::Fill. Read
 * and Write come in two layers: the overloads that take an ini object pick its method by the
 * setting's type, and those without one fetch the program's object from GetConfigIni and pass on
 * to the first.
 */
#include "Settings.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "ovGlobals.h"

#include <mutex>

namespace Config {

namespace {

struct TCatalogue {
    std::mutex Lock;
    std::vector<TDeclaration> Entries;
};

// A function-local static, because the declarations are constants initialised before main in
// several source files, in no order one can rely on. Whichever declares first builds the
// catalogue.
TCatalogue& TheCatalogue() {
    static TCatalogue catalogue;
    return catalogue;
}

} // namespace

// The reference is handed out without the lock, so it is for walking once the declarations have
// run: a later push_back may move the entries under the reader.
const std::vector<TDeclaration>& Catalogue() {
    return TheCatalogue().Entries;
}

void detail::Declare(const QString& section, const QString& key, TKind kind, bool pattern) {
    TCatalogue& catalogue = TheCatalogue();
    std::lock_guard guard(catalogue.Lock);
    catalogue.Entries.push_back({section, key, kind, pattern});
}

// "BTL.%1.deleted" filled with "rc_Books" gives "BTL.rc_Books.deleted". Only the pattern is
// scanned, not the names put in. A "%" at the end or before anything but 1 or 2 is copied as it
// stands, and a "%2" in a pattern filled from a single name becomes empty.
QString detail::Fill(const QString& text, const QString& first, const QString& second) {
    QString result;
    result.reserve(text.size() + first.size() + second.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u'1' || text[i + 1] == u'2')) {
            result += text[i + 1] == u'1' ? first : second;
            // Steps over the digit too; otherwise it would be copied after the name.
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// --- An ini object handed in -------------------------------------------------

bool Read(TTntCustomIniFile& ini, const TSetting<bool>& setting, bool defaultValue) {
    return ini.ReadBool(setting.Section(), setting.Key(), defaultValue);
}
int Read(TTntCustomIniFile& ini, const TSetting<int>& setting, int defaultValue) {
    return ini.ReadInteger(setting.Section(), setting.Key(), defaultValue);
}
QString Read(TTntCustomIniFile& ini, const TSetting<QString>& setting, const QString& defaultValue) {
    return ini.ReadString(setting.Section(), setting.Key(), defaultValue);
}
double Read(TTntCustomIniFile& ini, const TSetting<double>& setting, double defaultValue) {
    return ini.ReadFloat(setting.Section(), setting.Key(), defaultValue);
}

bool Read(TTntCustomIniFile& ini, const TSetting<bool>& setting) {
    return Read(ini, setting, setting.Default());
}
int Read(TTntCustomIniFile& ini, const TSetting<int>& setting) {
    return Read(ini, setting, setting.Default());
}
QString Read(TTntCustomIniFile& ini, const TSetting<QString>& setting) {
    return Read(ini, setting, setting.Default());
}
double Read(TTntCustomIniFile& ini, const TSetting<double>& setting) {
    return Read(ini, setting, setting.Default());
}

void Write(TTntCustomIniFile& ini, const TSetting<bool>& setting, bool value) {
    ini.WriteBool(setting.Section(), setting.Key(), value);
}
void Write(TTntCustomIniFile& ini, const TSetting<int>& setting, int value) {
    ini.WriteInteger(setting.Section(), setting.Key(), value);
}
void Write(TTntCustomIniFile& ini, const TSetting<QString>& setting, const QString& value) {
    ini.WriteString(setting.Section(), setting.Key(), value);
}
void Write(TTntCustomIniFile& ini, const TSetting<double>& setting, double value) {
    ini.WriteFloat(setting.Section(), setting.Key(), value);
}

bool Exists(TTntCustomIniFile& ini, const QString& section, const QString& key) {
    return ini.ValueExists(section, key);
}
void Delete(TTntCustomIniFile& ini, const QString& section, const QString& key) {
    ini.DeleteKey(section, key);
}

// --- The program's settings object -------------------------------------------

namespace {

// The object is asked for at each call and not kept, so a read before the settings are opened or
// after they are freed answers the default. The inner Read resolves to the overload for T that
// takes an ini object, which is why those stand above.
template <typename T>
T ReadProgram(const TSetting<T>& setting, const T& defaultValue) {
    TTntMemIniFileEx* ini = GetConfigIni();
    return ini ? Read(*ini, setting, defaultValue) : defaultValue;
}

// Changes the object only; nothing here writes the settings file, which waits for an UpdateFile.
template <typename T>
void WriteProgram(const TSetting<T>& setting, const T& value) {
    if (TTntMemIniFileEx* ini = GetConfigIni())
        Write(*ini, setting, value);
}

} // namespace

bool Read(const TSetting<bool>& setting) {
    return ReadProgram(setting, setting.Default());
}
int Read(const TSetting<int>& setting) {
    return ReadProgram(setting, setting.Default());
}
QString Read(const TSetting<QString>& setting) {
    return ReadProgram(setting, setting.Default());
}
double Read(const TSetting<double>& setting) {
    return ReadProgram(setting, setting.Default());
}
bool Read(const TSetting<bool>& setting, bool defaultValue) {
    return ReadProgram(setting, defaultValue);
}
int Read(const TSetting<int>& setting, int defaultValue) {
    return ReadProgram(setting, defaultValue);
}
QString Read(const TSetting<QString>& setting, const QString& defaultValue) {
    return ReadProgram(setting, defaultValue);
}
double Read(const TSetting<double>& setting, double defaultValue) {
    return ReadProgram(setting, defaultValue);
}

void Write(const TSetting<bool>& setting, bool value) {
    WriteProgram(setting, value);
}
void Write(const TSetting<int>& setting, int value) {
    WriteProgram(setting, value);
}
void Write(const TSetting<QString>& setting, const QString& value) {
    WriteProgram(setting, value);
}
void Write(const TSetting<double>& setting, double value) {
    WriteProgram(setting, value);
}

bool detail::ExistsInProgram(const QString& section, const QString& key) {
    TTntMemIniFileEx* ini = GetConfigIni();
    return ini && ini->ValueExists(section, key);
}
void detail::DeleteInProgram(const QString& section, const QString& key) {
    if (TTntMemIniFileEx* ini = GetConfigIni())
        ini->DeleteKey(section, key);
}

} // namespace Config
