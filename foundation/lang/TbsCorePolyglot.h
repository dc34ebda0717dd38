#pragma once
// The one translation core of the process: the language folder, the list of
// languages found there (the ".lng" files), the current language with its
// open file, and the managers whose forms are re-translated when the language
// changes. Forms reach it through a TbsPolyglotManager, which sits above the
// core: the core knows a manager only as an IPolyglotClient.
//
// Two locks: the language lock guards folder, list, current language and
// file (every lookup and translation holds it); the manager lock guards the
// managers and their translators. Where both are held the manager lock is
// taken first. Both are recursive: a property set during translation may run
// code that looks up a message.

#include "foundation/base/TObject.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class TbsINIFile;

// What the core needs of a manager (TbsPolyglotManager): its forms
// translated again after the language changed.
class IPolyglotClient {
public:
    virtual void TranslateAll() = 0;

protected:
    ~IPolyglotClient() = default;
};

class TbsCorePolyglot : public TObject {
public:
    // Starts with the folder "Language/" of the current folder and the
    // language "English". Throws Exception when a core exists already.
    TbsCorePolyglot();
    ~TbsCorePolyglot() override;
    TbsCorePolyglot(const TbsCorePolyglot&) = delete;
    TbsCorePolyglot& operator=(const TbsCorePolyglot&) = delete;

    // Folder with a trailing "/", or empty.
    QString LangsDir() const;
    // An empty folder empties the list; another folder (compared without
    // regard to case) is scanned for "*.lng" files, and the language that
    // was current is chosen again, else the first listed one.
    void SetLangsDir(const QString& folder);

    QString CurrentLang() const;
    // Takes a name that differs from the current one (compared exactly) and
    // is empty or listed (without regard to case); opens its file and then
    // re-translates the forms of every manager. False when nothing changed.
    bool SetCurrentLang(const QString& name);

    int LangCount() const;
    QString LangName(int index) const; // ERangeError outside the list
    QStringList Languages() const;
    // The listed spelling of a language name (without regard to case), or
    // empty when it is not listed.
    QString ListedLanguage(const QString& name) const;

    // True while a language file is open.
    bool HasLanguageFile() const;
    // The value decoded as a literal; the default, undecoded, when no file
    // is open.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // The value as it stands in the file (no literal decoding).
    std::string ReadRawString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // The section's lines each followed by CR LF; the default when that is
    // empty or no file is open.
    std::string ReadSectionText(std::string_view section, std::string_view defaultValue) const;

    // Applies the section named after the object's class (its meta-object
    // class name without namespace) to the object, key by key.
    void TranslateComponent(QObject* component) const;
    // The same from a section of another name (for an object that stands
    // apart from the form the section is named after, such as a menu
    // without a parent).
    void TranslateComponent(QObject* component, std::string_view section) const;

    // Resource strings: the built-in texts of the run time replaced by
    // [ResourceStrings] of the language file while the switch is on.
    bool TranslateResourceStrings() const;
    void SetTranslateResourceStrings(bool on);
    // The text of resource string id: the first key of [ResourceStrings]
    // whose text before its first "_", trimmed, is the id in decimal, decoded
    // as a literal; the built-in text when the switch is off or none is there.
    std::string LoadResString(int id, std::string_view builtInText) const;

    void RegisterManager(IPolyglotClient* manager);
    void UnregisterManager(IPolyglotClient* manager);
    std::recursive_mutex& ManagerLock() const { return FManagerLock; }

private:
    // Under the language lock: the current language changes when allowed.
    bool ChangeLanguageLocked(const QString& name);
    void TranslateAllManagers();

    mutable std::recursive_mutex FLanguageLock;
    mutable std::recursive_mutex FManagerLock;
    QString FLangsDir;
    QString FCurrentLang;
    QStringList FLanguages;
    std::unique_ptr<TbsINIFile> FFile;
    std::vector<IPolyglotClient*> FManagers;
    bool FTranslateResourceStrings = false;
};

// A value in the literal syntax of language files decoded to its bytes:
// outside quotes characters stand for themselves and "#" with decimal digits
// for that byte (modulo 256; "#" alone is 255); inside quotes '' stands for
// one quote. After a closing quote only a "#" code, another quoted part or
// the end may follow; anything else, an unclosed quote, or a value shorter
// than two characters gives the empty text.
std::string DecodeLiteral(std::string_view value);

// The core; created on first use and freed at the end of the process (then
// nullptr).
TbsCorePolyglot* GetCorePolyglot();
