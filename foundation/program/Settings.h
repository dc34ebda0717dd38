#pragma once
// Settings declared once. Each setting the program keeps is a typed constant
// in its library's catalogue (a header named <Library>Settings.h) with its
// section, key and default:
//
//   inline const Config::TBool kSuppressSearchUnderline{
//       SettingsSections::General, "suppress.search.results.underline", false};
//
//   bool off = Config::Read(kSuppressSearchUnderline);
//   Config::Write(kSuppressSearchUnderline, true);
//
// Keys made from a name (per view, per module, per layout) are declared as a
// pattern with "%1" (and "%2") where the names go, in the section, the key or
// both; For() makes the setting for given names:
//
//   inline const Config::TStringPattern kViewFont{"view.%1", "font", QString()};
//   Config::Read(kViewFont.For(viewName));
//
// Reading and writing go to the program's settings object (without one,
// reads answer the default and writes are dropped), or to an ini object that
// is handed in. The texts stored are those of the ini object's own
// ReadBool/WriteBool, ReadInteger/WriteInteger, ReadString/WriteString and
// ReadFloat/WriteFloat, so a settings file reads back as before.
//
// Every declaration is listed in Config::Catalogue(); a test walks it for
// two declarations of one section and key and for empty keys.

#include <QLatin1StringView>
#include <QString>
#include <type_traits>
#include <vector>

class TTntCustomIniFile;

namespace Config {

enum class TKind { Bool, Integer, String, Float };

// A section or key as the catalogue spells it: a literal or a QString.
struct TName {
    TName(const char* text) : Text(QString::fromUtf8(text)) {}
    TName(QLatin1StringView text) : Text(text) {}
    TName(const QString& text) : Text(text) {}
    QString Text;
};

// One entry of the catalogue.
struct TDeclaration {
    QString Section;
    QString Key;
    TKind Kind;
    bool Pattern = false;
};

// Every setting and pattern declared in the libraries linked into this
// program, in the order of their declaration.
const std::vector<TDeclaration>& Catalogue();

template <typename T>
constexpr TKind KindOf() {
    if constexpr (std::is_same_v<T, bool>)
        return TKind::Bool;
    else if constexpr (std::is_same_v<T, int>)
        return TKind::Integer;
    else if constexpr (std::is_same_v<T, double>)
        return TKind::Float;
    else {
        static_assert(std::is_same_v<T, QString>, "a setting is a bool, an int, a double or a QString");
        return TKind::String;
    }
}

namespace detail {
void Declare(const QString& section, const QString& key, TKind kind, bool pattern);
// The text with "%1" replaced by the first name and "%2" by the second, in
// one pass.
QString Fill(const QString& text, const QString& first, const QString& second);
} // namespace detail

template <typename T>
class TPattern;

// A setting: section, key and default. Constructed from names, it is a
// declaration and enters the catalogue; a pattern's For() makes one that
// does not.
template <typename T>
class TSetting {
public:
    TSetting(TName section, TName key, std::type_identity_t<T> defaultValue)
        : FSection(std::move(section.Text)), FKey(std::move(key.Text)), FDefault(std::move(defaultValue)) {
        detail::Declare(FSection, FKey, KindOf<T>(), false);
    }

    const QString& Section() const { return FSection; }
    const QString& Key() const { return FKey; }
    const T& Default() const { return FDefault; }

private:
    friend class TPattern<T>;
    struct TMade {};
    TSetting(TMade, QString section, QString key, T defaultValue)
        : FSection(std::move(section)), FKey(std::move(key)), FDefault(std::move(defaultValue)) {}

    QString FSection;
    QString FKey;
    T FDefault;
};

// A setting whose section or key holds names: "%1", "%2".
template <typename T>
class TPattern {
public:
    TPattern(TName section, TName key, std::type_identity_t<T> defaultValue)
        : FSection(std::move(section.Text)), FKey(std::move(key.Text)), FDefault(std::move(defaultValue)) {
        detail::Declare(FSection, FKey, KindOf<T>(), true);
    }

    // The names replace the placeholders in one pass: a name holding "%2"
    // stays as it is.
    TSetting<T> For(const QString& name) const {
        return {typename TSetting<T>::TMade{}, Fill(FSection, name), Fill(FKey, name), FDefault};
    }
    TSetting<T> For(const QString& first, const QString& second) const {
        return {typename TSetting<T>::TMade{}, Fill(FSection, first, second), Fill(FKey, first, second), FDefault};
    }

    const QString& Section() const { return FSection; }
    const QString& Key() const { return FKey; }
    const T& Default() const { return FDefault; }

private:
    static QString Fill(const QString& text, const QString& name) { return detail::Fill(text, name, QString()); }
    static QString Fill(const QString& text, const QString& first, const QString& second) {
        return detail::Fill(text, first, second);
    }

    QString FSection;
    QString FKey;
    T FDefault;
};

using TBool = TSetting<bool>;
using TInt = TSetting<int>;
using TString = TSetting<QString>;
using TFloat = TSetting<double>;
using TBoolPattern = TPattern<bool>;
using TIntPattern = TPattern<int>;
using TStringPattern = TPattern<QString>;
using TFloatPattern = TPattern<double>;

// --- The program's settings object -------------------------------------------

bool Read(const TSetting<bool>& setting);
int Read(const TSetting<int>& setting);
QString Read(const TSetting<QString>& setting);
double Read(const TSetting<double>& setting);
// With a default of the caller's (one computed at run time).
bool Read(const TSetting<bool>& setting, bool defaultValue);
int Read(const TSetting<int>& setting, int defaultValue);
QString Read(const TSetting<QString>& setting, const QString& defaultValue);
double Read(const TSetting<double>& setting, double defaultValue);

void Write(const TSetting<bool>& setting, bool value);
void Write(const TSetting<int>& setting, int value);
void Write(const TSetting<QString>& setting, const QString& value);
void Write(const TSetting<double>& setting, double value);

template <typename T>
bool Exists(const TSetting<T>& setting);
template <typename T>
void Delete(const TSetting<T>& setting);

// --- An ini object handed in -------------------------------------------------

bool Read(TTntCustomIniFile& ini, const TSetting<bool>& setting);
int Read(TTntCustomIniFile& ini, const TSetting<int>& setting);
QString Read(TTntCustomIniFile& ini, const TSetting<QString>& setting);
double Read(TTntCustomIniFile& ini, const TSetting<double>& setting);
bool Read(TTntCustomIniFile& ini, const TSetting<bool>& setting, bool defaultValue);
int Read(TTntCustomIniFile& ini, const TSetting<int>& setting, int defaultValue);
QString Read(TTntCustomIniFile& ini, const TSetting<QString>& setting, const QString& defaultValue);
double Read(TTntCustomIniFile& ini, const TSetting<double>& setting, double defaultValue);

void Write(TTntCustomIniFile& ini, const TSetting<bool>& setting, bool value);
void Write(TTntCustomIniFile& ini, const TSetting<int>& setting, int value);
void Write(TTntCustomIniFile& ini, const TSetting<QString>& setting, const QString& value);
void Write(TTntCustomIniFile& ini, const TSetting<double>& setting, double value);

bool Exists(TTntCustomIniFile& ini, const QString& section, const QString& key);
void Delete(TTntCustomIniFile& ini, const QString& section, const QString& key);
template <typename T>
bool Exists(TTntCustomIniFile& ini, const TSetting<T>& setting) {
    return Exists(ini, setting.Section(), setting.Key());
}
template <typename T>
void Delete(TTntCustomIniFile& ini, const TSetting<T>& setting) {
    Delete(ini, setting.Section(), setting.Key());
}

namespace detail {
bool ExistsInProgram(const QString& section, const QString& key);
void DeleteInProgram(const QString& section, const QString& key);
} // namespace detail

template <typename T>
bool Exists(const TSetting<T>& setting) {
    return detail::ExistsInProgram(setting.Section(), setting.Key());
}
template <typename T>
void Delete(const TSetting<T>& setting) {
    detail::DeleteInProgram(setting.Section(), setting.Key());
}

} // namespace Config
