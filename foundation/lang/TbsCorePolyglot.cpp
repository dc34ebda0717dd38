/*
 * Keeps the list of languages in one folder, the current language and its open file, and hands out
 * the texts as decoded literals, raw values, whole sections or values written into a component's
 * properties. The folder and language change under FLanguageLock; once a change of language has
 * released it, TranslateAllManagers tells the registered managers to translate again. To translate
 * a component, the keys of its section are walked through TPolyglotObject to a property, and the
 * value is converted to that property's kind. One instance exists at a time, created by
 * GetCorePolyglot on first use.
 */
#include "foundation/base/ovDateTime.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ini/TbsINIFile.h"
#include "foundation/lang/PolyglotProperties.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <algorithm>

namespace {

TbsCorePolyglot* Instance = nullptr;

constexpr QLatin1String LangExtension(".lng");

// The language names of the folder: the "*.lng" files without extension, in
// name order (the order the original file system listed them in).
QStringList ScanLanguages(const QString& folder) {
    QStringList names;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("*") + LangExtension}, QDir::Files, QDir::Unsorted))
        names.append(info.completeBaseName());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Names equal but for case are ordered by exact spelling, so the list, and with it the
        // match ListedLanguage finds first, does not depend on the directory order.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// "a.b.c" -> ("a", "b.c"); no dot: (all, "").
std::pair<QString, QString> SplitFirstSegment(const QString& path) {
    const qsizetype dot = path.indexOf(u'.');
    if (dot < 0)
        return {path, QString()};
    return {path.left(dot), path.mid(dot + 1)};
}

// True for "cmdOK.Hint", whose last five characters are ".Hint". A key of five characters or
// fewer, such as a bare "Hint", does not count.
bool IsHintKey(std::string_view key) {
    if (key.size() <= 5)
        return false;
    const std::string_view tail = key.substr(key.size() - 5);
    return QString::fromLatin1(tail.data(), qsizetype(tail.size())).compare(QLatin1String(".hint"), Qt::CaseInsensitive) == 0;
}

// Applies one key of the section to a property, by the property's kind.
class TKeyApplier {
public:
    TKeyApplier(const TbsINIFile& file, std::string_view section, std::string_view key)
        : FFile(file), FSection(section), FKey(key) {}

    // Properties win over components of the same name. For "cmdOK.Caption" on a form without a
    // property "cmdOK", the component is found and the walk goes on with "Caption". Once a
    // property is reached, SetPropertyFromKey follows properties only. Each call drops one
    // segment, so the recursion ends; a key that stops at a component sets nothing.
    void TranslateKey(TPolyglotObject& instance, const QString& path) const {
        const auto [first, rest] = SplitFirstSegment(path);
        if (first.isEmpty())
            return;
        const TPolyglotProperty property = instance.Property(first);
        if (property.Kind != TPolyglotPropertyKind::None) {
            SetPropertyFromKey(property, rest);
            return;
        }
        if (QObject* component = instance.Component(first))
            if (const auto target = PolyglotObjectOf(component))
                TranslateKey(*target, rest);
    }

private:
    std::string Raw() const { return FFile.ReadString(FSection, FKey, ""); }

    QString WrappedIfHint(const QString& text) const { return IsHintKey(FKey) ? WrapHint(text) : text; }

    void SetPropertyFromKey(const TPolyglotProperty& property, const QString& rest) const {
        switch (property.Kind) {
        case TPolyglotPropertyKind::None:
            return;
        case TPolyglotPropertyKind::Integer:
            property.Write(FFile.ReadInteger(FSection, FKey, 0));
            return;
        case TPolyglotPropertyKind::Enumeration:
            property.Write(QString::fromUtf8(Raw()));
            return;
        case TPolyglotPropertyKind::Float: {
            // Text that is no number still writes 0, as the conversion error ends here.
            double value = 0;
            try {
                value = StrToFloat(QString::fromUtf8(Raw()));
            } catch (const EConvertError&) {
            }
            property.Write(value);
            return;
        }
        case TPolyglotPropertyKind::String:
            property.Write(QByteArray::fromStdString(DecodeLiteral(Raw())));
            return;
        case TPolyglotPropertyKind::WideString:
            // The literal is decoded before the UTF-8 conversion, so a # code stands for one byte
            // of the text, not for a character.
            property.Write(WrappedIfHint(UTF8ToWide(DecodeLiteral(Raw()))));
            return;
        case TPolyglotPropertyKind::WideStrings: {
            // A delimited list, not a literal: 'First item','Second'.
            TTntStringList items;
            items.SetDelimiter(u',');
            items.SetQuoteChar(u'\'');
            items.SetDelimitedText(WrappedIfHint(UTF8ToWide(Raw())));
            QStringList list;
            for (int i = 0; i < items.Count(); ++i)
                list.append(items[i]);
            property.Write(list);
            return;
        }
        case TPolyglotPropertyKind::Collection: {
            // rest: "(n).Property.more"
            const auto [selector, itemPath] = SplitFirstSegment(rest);
            // For "(0).Text" the selector is "(0)" with brackets at 0 and 2, so mid(1, 1) yields
            // "0" and the walk goes on to the item's property Text. A missing bracket, a
            // non-number or an index outside 0 to Count() - 1 sets nothing.
            const qsizetype open = selector.indexOf(u'(');
            const qsizetype close = selector.indexOf(u')', open + 1);
            if (open < 0 || close < 0 || !property.Count || !property.Item)
                return;
            bool ok = false;
            const int index = selector.mid(open + 1, close - open - 1).toInt(&ok);
            if (!ok || index < 0 || index >= property.Count())
                return;
            if (const auto item = property.Item(index)) {
                const auto [name, more] = SplitFirstSegment(itemPath);
                SetPropertyFromKey(item->Property(name), more);
            }
            return;
        }
        case TPolyglotPropertyKind::Object: {
            if (!property.Object)
                return;
            if (const auto object = property.Object()) {
                const auto [name, more] = SplitFirstSegment(rest);
                if (!name.isEmpty())
                    SetPropertyFromKey(object->Property(name), more);
            }
            return;
        }
        }
    }

    const TbsINIFile& FFile;
    std::string_view FSection;
    std::string_view FKey;
};

// The class name without its namespaces: "ui::TMainForm" has "::" at 2 and gives "TMainForm".
QString ClassSectionName(const QObject* component) {
    QString name = QString::fromLatin1(component->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

} // namespace

// Reads a literal of quoted parts and # codes byte by byte: 'It''s'#10'new' gives It's, a line
// feed and new. Text before the first quoted part is copied as it stands, so an unquoted value
// survives. After a quoted part only another quote or a # code may follow; any other character
// there, even a space, makes the whole result empty, as does a quote that is never closed. A value
// shorter than two characters, the length of '', is empty too.
std::string DecodeLiteral(std::string_view value) {
    if (value.size() < 2)
        return {};
    std::string out;
    size_t i = 0;
    bool afterQuote = false;
    while (i < value.size()) {
        const char c = value[i];
        if (c == '\'') {
            ++i;
            for (;;) {
                if (i >= value.size())
                    return {}; // never closed
                if (value[i] == '\'') {
                    if (i + 1 < value.size() && value[i + 1] == '\'') {
                        out += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += value[i++];
            }
            afterQuote = true;
        } else if (c == '#') {
            ++i;
            int code = 0;
            bool digits = false;
            while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
                // Reduced at each digit, so a long number cannot overflow: #300 goes 3, 30, 300 %
                // 256 = 44. A # without digits yields byte 255.
                code = (code * 10 + (value[i++] - '0')) % 256;
                digits = true;
            }
            out += static_cast<char>(digits ? code : 255);
        } else if (afterQuote) {
            return {};
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

TbsCorePolyglot::TbsCorePolyglot() {
    // Thrown before Instance is touched, so a failed second construction leaves the existing core
    // in place.
    if (Instance)
        throw Exception("Core Multi Lang is single instance class. Please use GetCorePolyglot class function to "
                        "obtain an instance.");
    Instance = this;
    SetLangsDir(QDir::currentPath() + QStringLiteral("/Language/"));
    SetCurrentLang(QStringLiteral("English"));
}

TbsCorePolyglot::~TbsCorePolyglot() {
    if (Instance == this)
        Instance = nullptr;
}

QString TbsCorePolyglot::LangsDir() const {
    std::lock_guard lock(FLanguageLock);
    return FLangsDir;
}

// Keeps the current language if the new folder lists it, else takes the first listed one.
// SetCurrentLang is called after the lock is released, because it notifies the managers. An empty
// folder clears the list, the language and the file, and then no manager is told to translate.
void TbsCorePolyglot::SetLangsDir(const QString& folder) {
    QString remembered;
    {
        std::lock_guard lock(FLanguageLock);
        remembered = FCurrentLang;
        QString next = folder;
        // File names are appended directly to the folder, so it has to end in a slash.
        if (!next.isEmpty() && !next.endsWith(u'/'))
            next += u'/';
        const bool changed =
            next.isEmpty() ? !FLangsDir.isEmpty() : next.compare(FLangsDir, Qt::CaseInsensitive) != 0;
        if (!changed)
            return;
        FLangsDir = next;
        // Cleared so that SetCurrentLang(remembered) sees a change and opens the file of the new
        // folder, although the name is the same.
        FCurrentLang.clear();
        FFile.reset();
        FLanguages = FLangsDir.isEmpty() ? QStringList() : ScanLanguages(FLangsDir);
    }
    if (!SetCurrentLang(remembered)) {
        QString first;
        {
            std::lock_guard lock(FLanguageLock);
            if (FCurrentLang.isEmpty() && !FLanguages.isEmpty())
                first = FLanguages.first();
        }
        if (!first.isEmpty())
            SetCurrentLang(first);
    }
}

QString TbsCorePolyglot::CurrentLang() const {
    std::lock_guard lock(FLanguageLock);
    return FCurrentLang;
}

// The caller holds FLanguageLock, which has to be recursive since ListedLanguage takes it again.
// False, with nothing changed, means the name is already current or not listed; an empty name
// closes the file and leaves no language. The comparison is exact and the name is kept as given,
// so "english" after "English" counts as a change. The result is true even if the file cannot be
// opened.
bool TbsCorePolyglot::ChangeLanguageLocked(const QString& name) {
    if (name == FCurrentLang)
        return false;
    QString listed;
    if (!name.isEmpty()) {
        listed = ListedLanguage(name);
        if (listed.isEmpty())
            return false;
    }
    FCurrentLang = name;
    FFile.reset();
    // The file by its listed spelling: file names are case-sensitive here.
    if (!name.isEmpty()) {
        const QString fileName = FLangsDir + listed + LangExtension;
        if (QFileInfo::exists(fileName)) {
            try {
                FFile = std::make_unique<TbsINIFile>(fileName);
            } catch (const EFileError&) {
                // An unreadable file leaves the language without texts.
            }
        }
    }
    return true;
}

bool TbsCorePolyglot::SetCurrentLang(const QString& name) {
    bool changed = false;
    {
        std::lock_guard lock(FLanguageLock);
        changed = ChangeLanguageLocked(name);
    }
    // Done after the lock is released, so this call does not take the manager lock while holding
    // the language lock; managers that read texts take them the other way round.
    if (changed)
        TranslateAllManagers();
    return changed;
}

void TbsCorePolyglot::TranslateAllManagers() {
    std::lock_guard lock(FManagerLock);
    // A copy: a handler may create or free a manager.
    const std::vector<IPolyglotClient*> managers = FManagers;
    // A manager unregistered by an earlier handler is no longer in FManagers and is passed over
    // without using its pointer; one added during the round waits for the next. Handlers run under
    // FManagerLock, which must be recursive for them to register or unregister.
    for (IPolyglotClient* manager : managers)
        if (std::find(FManagers.begin(), FManagers.end(), manager) != FManagers.end())
            manager->TranslateAll();
}

int TbsCorePolyglot::LangCount() const {
    std::lock_guard lock(FLanguageLock);
    return int(FLanguages.size());
}

QString TbsCorePolyglot::LangName(int index) const {
    std::lock_guard lock(FLanguageLock);
    if (index < 0 || index >= FLanguages.size())
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FLanguages.at(index);
}

QStringList TbsCorePolyglot::Languages() const {
    std::lock_guard lock(FLanguageLock);
    return FLanguages;
}

QString TbsCorePolyglot::ListedLanguage(const QString& name) const {
    std::lock_guard lock(FLanguageLock);
    for (const QString& listed : FLanguages)
        if (listed.compare(name, Qt::CaseInsensitive) == 0)
            return listed;
    return {};
}

bool TbsCorePolyglot::HasLanguageFile() const {
    std::lock_guard lock(FLanguageLock);
    return FFile != nullptr;
}

std::string TbsCorePolyglot::ReadString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue) const {
    std::lock_guard lock(FLanguageLock);
    if (!FFile)
        return std::string(defaultValue);
    return DecodeLiteral(FFile->ReadString(section, key, defaultValue));
}

std::string TbsCorePolyglot::ReadRawString(std::string_view section, std::string_view key,
                                           std::string_view defaultValue) const {
    std::lock_guard lock(FLanguageLock);
    if (!FFile)
        return std::string(defaultValue);
    return FFile->ReadString(section, key, defaultValue);
}

std::string TbsCorePolyglot::ReadSectionText(std::string_view section, std::string_view defaultValue) const {
    std::lock_guard lock(FLanguageLock);
    if (!FFile)
        return std::string(defaultValue);
    // A section without text counts as a missing one and gives the default.
    std::string text = FFile->ReadSectionText(section);
    return text.empty() ? std::string(defaultValue) : text;
}

void TbsCorePolyglot::TranslateComponent(QObject* component) const {
    if (component)
        TranslateComponent(component, ClassSectionName(component).toStdString());
}

void TbsCorePolyglot::TranslateComponent(QObject* component, std::string_view sectionName) const {
    if (!component)
        return;
    // Held for the whole section, so another thread cannot change the language and free FFile
    // while its keys are applied.
    std::lock_guard lock(FLanguageLock);
    if (!FFile)
        return;
    const std::string section(sectionName);
    std::vector<std::string> keys;
    FFile->ReadSection(section, keys);
    const auto root = PolyglotObjectOf(component);
    for (const std::string& key : keys) {
        // Keys that name nothing or values that do not fit are skipped one
        // by one; the rest of the section still applies.
        try {
            TKeyApplier(*FFile, section, key).TranslateKey(*root, QString::fromUtf8(key));
        } catch (const std::exception&) {
            DebugLogCaught(QString::fromStdString(section) + u'.' + QString::fromUtf8(key) +
                           QStringLiteral(" not applied"));
        }
    }
}

bool TbsCorePolyglot::TranslateResourceStrings() const {
    std::lock_guard lock(FLanguageLock);
    return FTranslateResourceStrings;
}

void TbsCorePolyglot::SetTranslateResourceStrings(bool on) {
    std::lock_guard lock(FLanguageLock);
    FTranslateResourceStrings = on;
}

std::string TbsCorePolyglot::LoadResString(int id, std::string_view builtInText) const {
    std::lock_guard lock(FLanguageLock);
    if (!FTranslateResourceStrings || !FFile)
        return std::string(builtInText);
    std::vector<std::string> keys;
    FFile->ReadSection("ResourceStrings", keys);
    const QString wanted = QString::number(id);
    for (const std::string& key : keys) {
        const QString name = QString::fromUtf8(key);
        // The part of the key before the first "_" is the number: "1024_Open" matches id 1024. The
        // first such key wins.
        if (name.section(u'_', 0, 0).trimmed() == wanted)
            return DecodeLiteral(FFile->ReadString("ResourceStrings", key, ""));
    }
    return std::string(builtInText);
}

void TbsCorePolyglot::RegisterManager(IPolyglotClient* manager) {
    std::lock_guard lock(FManagerLock);
    // A manager is listed once however often it registers, so a round translates it once and a
    // single UnregisterManager call removes it.
    if (std::find(FManagers.begin(), FManagers.end(), manager) == FManagers.end())
        FManagers.push_back(manager);
}

void TbsCorePolyglot::UnregisterManager(IPolyglotClient* manager) {
    std::lock_guard lock(FManagerLock);
    FManagers.erase(std::remove(FManagers.begin(), FManagers.end(), manager), FManagers.end());
}

TbsCorePolyglot* GetCorePolyglot() {
    // Created on first use; at the end of the process the core goes and
    // GetCorePolyglot answers nullptr.
    static const std::unique_ptr<TbsCorePolyglot> core = std::make_unique<TbsCorePolyglot>();
    // Instance rather than core.get(): the destructor clears this plain pointer, which can still
    // be read when core itself is gone.
    return Instance;
}
