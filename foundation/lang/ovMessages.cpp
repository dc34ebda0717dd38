/*
 * Looks up message texts in the current language file through the core and falls back to an
 * English file. That file is parsed on first need into a cache shared by all threads under its own
 * lock; FreeEnglishMessages empties it, and the next fallback builds it again. Around this sit
 * helpers that fill message patterns, show message boxes, read the head of language files, choose
 * the starting language, write the built-in English file to disk and map the system locale to
 * Windows language identifiers.
 */
#include "foundation/lang/ovMessages.h"

#include "foundation/base/FileIO.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TextUtils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Handed to the core as the default, so getting it back means the key was not found. A translation
// that really reads "..." is therefore treated as missing too.
constexpr std::string_view MissingText = "...";

// The lines of a text, split at CR LF, LF or CR.
std::vector<std::string> SplitLines(const QByteArray& bytes) {
    // Empty lines are kept, because EnglishBlock ends a section at one: "a\r\n\nb" gives "a", ""
    // and "b".
    std::vector<std::string> lines;
    std::string line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no line break; a text that ends in a break gets no extra empty
    // line.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// "[name]" with one or more characters other than "]" inside.
bool IsSectionHeader(std::string_view line) {
    line = TrimBlanks(line);
    // Three characters are the least that leave a name inside, so "[]" is no header. The size test
    // also has to come before front() and back(), which must not be called on an empty view.
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return false;
    return line.substr(1, line.size() - 2).find(']') == std::string_view::npos;
}

// Looser than the header test in EnglishBlock: blanks just inside the brackets are trimmed, so "[
// messages ]" counts as well.
bool IsMessagesHeader(std::string_view line) {
    line = TrimBlanks(line);
    return line.size() >= 2 && line.front() == '[' && line.back() == ']' &&
           SameTextAscii(TrimBlanks(line.substr(1, line.size() - 2)), "messages");
}

// The English file's lines and its [Messages] entries, built on the first
// lookup that needs them; any thread may look up.
struct TEnglishTexts {
    // Guards the other fields and is held while the file is read, so a second thread waits for the
    // finished texts instead of reading the file again.
    std::mutex lock;
    bool built = false;
    std::vector<std::string> lines;
    QHash<QByteArray, std::string> messages; // lower-case key -> raw value
};

TEnglishTexts& English() {
    static TEnglishTexts texts;
    return texts;
}

// The candidates are tried in order: the core's language folder, the current folder, then the copy
// built into the program. The first that opens is taken whatever it contains; no file at all gives
// empty bytes.
QByteArray EnglishFileBytes() {
    QStringList candidates;
    if (const TbsCorePolyglot* core = GetCorePolyglot(); core && !core->LangsDir().isEmpty())
        candidates.append(core->LangsDir() + QStringLiteral("english.lng"));
    candidates.append(QDir::currentPath() + QStringLiteral("/english.lng"));
    candidates.append(QStringLiteral(":/default_lng"));
    for (const QString& name : candidates) {
        QFile file(name);
        if (file.exists() && file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}

// Under English().lock.
void BuildEnglishLocked(TEnglishTexts& english) {
    if (english.built)
        return;
    // Set before the file is read, so a missing or empty file also counts as built and is not
    // searched for again at every lookup.
    english.built = true;
    english.lines = SplitLines(EnglishFileBytes());
    size_t i = 0;
    // Without a messages header i stops at the number of lines; the ++i that opens the next loop
    // then steps past the end and that loop does not run.
    while (i < english.lines.size() && !IsMessagesHeader(english.lines[i]))
        ++i;
    for (++i; i < english.lines.size() && !IsSectionHeader(english.lines[i]); ++i) {
        const std::string& line = english.lines[i];
        // The first "=" separates, so a value may contain further ones.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string_view name = TrimBlanks(std::string_view(line).substr(0, eq));
        const QByteArray key = QByteArray(name.data(), qsizetype(name.size())).toLower();
        // The first of several equal keys wins: after "Abc=1" a later "ABC=2" is ignored, as both
        // become "abc". The value stays undecoded until EnglishMessage returns it.
        if (!english.messages.contains(key))
            english.messages.insert(key, std::string(TrimBlanks(std::string_view(line).substr(eq + 1))));
    }
}

std::optional<std::string> EnglishMessage(const std::string& key) {
    TEnglishTexts& english = English();
    std::lock_guard lock(english.lock);
    BuildEnglishLocked(english);
    // The key must be lowered exactly as BuildEnglishLocked lowers it, or entries are not found.
    const auto it = english.messages.constFind(QByteArray::fromStdString(key).toLower());
    if (it == english.messages.constEnd())
        return std::nullopt;
    // An entry that is present but malformed decodes to the empty text. That still counts as
    // found, so the caller shows nothing rather than "...".
    return DecodeLiteral(*it);
}

std::string EnglishBlock(const std::string& section) {
    TEnglishTexts& english = English();
    std::lock_guard lock(english.lock);
    BuildEnglishLocked(english);
    // The name has to stand directly between the brackets: for section "x" the line "[x]" matches,
    // "[ x ]" does not.
    const std::string header = '[' + section + ']';
    std::string block;
    for (size_t i = 0; i < english.lines.size(); ++i) {
        if (!SameTextAscii(TrimBlanks(std::string_view(english.lines[i])), header))
            continue;
        for (size_t j = i + 1; j < english.lines.size(); ++j) {
            const std::string_view trimmed = TrimBlanks(std::string_view(english.lines[j]));
            // A block ends at its first blank line or at a line that starts with "[", so a blank
            // line cannot be part of the text.
            if (trimmed.empty() || trimmed.front() == '[')
                break;
            // The line goes in untrimmed and is closed with CR LF, the form in which the core's
            // ReadSectionText delivers a section.
            block += english.lines[j];
            block += "\r\n";
        }
        // Only the first section of that name is used; a later one with the same header is
        // ignored.
        break;
    }
    return block;
}

// The first lines of a file; false when it cannot be read.
bool ReadFirstLines(const QString& fileName, int maxLines, std::vector<std::string>& lines) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    lines.clear();
    // Stops at the limit, so only the head of a large language file is read.
    while (int(lines.size()) < maxLines && !file.atEnd()) {
        QByteArray line = file.readLine();
        // Takes off LF and CR LF alike. A lone CR does not separate lines here, unlike in
        // SplitLines, because readLine splits at LF.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines.push_back(line.toStdString());
    }
    return true;
}

// Windows language identifiers by language and territory (the first entry
// of a language is its default), with the ISO 639 names.
struct TLangIdEntry {
    int lcid;
    const char* iso;
    QLocale::Language language;
    QLocale::Territory territory;
};

constexpr QLocale::Territory AnyTerritory = QLocale::AnyTerritory;

// The order of entries matters. GetLocaleIsoLanguageName takes the first entry with equal low ten
// bits when an identifier is not listed: 0x041A, 0x0C1A and 0x141A all have 0x01A there, so "hr"
// answers for the unlisted rest of that group. The first AnyTerritory entry of a language is the
// fallback in GetUserDefaultLangID.
const TLangIdEntry LangIds[] = {
    {0x0401, "ar", QLocale::Arabic, AnyTerritory},
    {0x0402, "bg", QLocale::Bulgarian, AnyTerritory},
    {0x0403, "ca", QLocale::Catalan, AnyTerritory},
    {0x0804, "zh", QLocale::Chinese, AnyTerritory},
    {0x0404, "zh", QLocale::Chinese, QLocale::Taiwan},
    {0x0C04, "zh", QLocale::Chinese, QLocale::HongKong},
    {0x1004, "zh", QLocale::Chinese, QLocale::Singapore},
    {0x0405, "cs", QLocale::Czech, AnyTerritory},
    {0x0406, "da", QLocale::Danish, AnyTerritory},
    {0x0407, "de", QLocale::German, AnyTerritory},
    {0x0807, "de", QLocale::German, QLocale::Switzerland},
    {0x0C07, "de", QLocale::German, QLocale::Austria},
    {0x0408, "el", QLocale::Greek, AnyTerritory},
    {0x0409, "en", QLocale::English, AnyTerritory},
    {0x0809, "en", QLocale::English, QLocale::UnitedKingdom},
    {0x0C09, "en", QLocale::English, QLocale::Australia},
    {0x1009, "en", QLocale::English, QLocale::Canada},
    {0x1409, "en", QLocale::English, QLocale::NewZealand},
    {0x1809, "en", QLocale::English, QLocale::Ireland},
    {0x1C09, "en", QLocale::English, QLocale::SouthAfrica},
    {0x0C0A, "es", QLocale::Spanish, AnyTerritory},
    {0x080A, "es", QLocale::Spanish, QLocale::Mexico},
    {0x040B, "fi", QLocale::Finnish, AnyTerritory},
    {0x040C, "fr", QLocale::French, AnyTerritory},
    {0x080C, "fr", QLocale::French, QLocale::Belgium},
    {0x0C0C, "fr", QLocale::French, QLocale::Canada},
    {0x100C, "fr", QLocale::French, QLocale::Switzerland},
    {0x040D, "he", QLocale::Hebrew, AnyTerritory},
    {0x040E, "hu", QLocale::Hungarian, AnyTerritory},
    {0x040F, "is", QLocale::Icelandic, AnyTerritory},
    {0x0410, "it", QLocale::Italian, AnyTerritory},
    {0x0810, "it", QLocale::Italian, QLocale::Switzerland},
    {0x0411, "ja", QLocale::Japanese, AnyTerritory},
    {0x0412, "ko", QLocale::Korean, AnyTerritory},
    {0x0413, "nl", QLocale::Dutch, AnyTerritory},
    {0x0813, "nl", QLocale::Dutch, QLocale::Belgium},
    {0x0414, "nb", QLocale::NorwegianBokmal, AnyTerritory},
    {0x0814, "nn", QLocale::NorwegianNynorsk, AnyTerritory},
    {0x0415, "pl", QLocale::Polish, AnyTerritory},
    {0x0416, "pt", QLocale::Portuguese, AnyTerritory},
    {0x0816, "pt", QLocale::Portuguese, QLocale::Portugal},
    {0x0418, "ro", QLocale::Romanian, AnyTerritory},
    {0x0419, "ru", QLocale::Russian, AnyTerritory},
    {0x041A, "hr", QLocale::Croatian, AnyTerritory},
    {0x0C1A, "sr", QLocale::Serbian, AnyTerritory},
    {0x141A, "bs", QLocale::Bosnian, AnyTerritory},
    {0x041B, "sk", QLocale::Slovak, AnyTerritory},
    {0x041C, "sq", QLocale::Albanian, AnyTerritory},
    {0x041D, "sv", QLocale::Swedish, AnyTerritory},
    {0x081D, "sv", QLocale::Swedish, QLocale::Finland},
    {0x041E, "th", QLocale::Thai, AnyTerritory},
    {0x041F, "tr", QLocale::Turkish, AnyTerritory},
    {0x0420, "ur", QLocale::Urdu, AnyTerritory},
    {0x0421, "id", QLocale::Indonesian, AnyTerritory},
    {0x0422, "uk", QLocale::Ukrainian, AnyTerritory},
    {0x0423, "be", QLocale::Belarusian, AnyTerritory},
    {0x0424, "sl", QLocale::Slovenian, AnyTerritory},
    {0x0425, "et", QLocale::Estonian, AnyTerritory},
    {0x0426, "lv", QLocale::Latvian, AnyTerritory},
    {0x0427, "lt", QLocale::Lithuanian, AnyTerritory},
    {0x0429, "fa", QLocale::Persian, AnyTerritory},
    {0x042A, "vi", QLocale::Vietnamese, AnyTerritory},
    {0x042B, "hy", QLocale::Armenian, AnyTerritory},
    {0x042C, "az", QLocale::Azerbaijani, AnyTerritory},
    {0x042D, "eu", QLocale::Basque, AnyTerritory},
    {0x042F, "mk", QLocale::Macedonian, AnyTerritory},
    {0x0436, "af", QLocale::Afrikaans, AnyTerritory},
    {0x0437, "ka", QLocale::Georgian, AnyTerritory},
    {0x0439, "hi", QLocale::Hindi, AnyTerritory},
    {0x043E, "ms", QLocale::Malay, AnyTerritory},
    {0x043F, "kk", QLocale::Kazakh, AnyTerritory},
    {0x0441, "sw", QLocale::Swahili, AnyTerritory},
    {0x0443, "uz", QLocale::Uzbek, AnyTerritory},
    {0x0445, "bn", QLocale::Bengali, AnyTerritory},
    {0x0449, "ta", QLocale::Tamil, AnyTerritory},
    {0x044A, "te", QLocale::Telugu, AnyTerritory},
    {0x044C, "ml", QLocale::Malayalam, AnyTerritory},
    {0x044E, "mr", QLocale::Marathi, AnyTerritory},
    {0x0456, "gl", QLocale::Galician, AnyTerritory},
    {0x045E, "am", QLocale::Amharic, AnyTerritory},
    {0x0461, "ne", QLocale::Nepali, AnyTerritory},
    {0x0464, "fil", QLocale::Filipino, AnyTerritory},
};

} // namespace

// The current language comes first, the English file second, and "..." is left when neither has
// the key. An empty translation counts as found and is returned as it is.
std::string GetMessageTextUtf8(const std::string& key) {
    const TbsCorePolyglot* core = GetCorePolyglot();
    std::string result = core ? core->ReadString("Messages", key, MissingText) : std::string(MissingText);
    if (result == MissingText) {
        // A lookup may happen while an error is being shown, so a failure in the English texts is
        // logged and the marker stays as the answer.
        try {
            if (auto english = EnglishMessage(key))
                result = std::move(*english);
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("English text of ") + QString::fromStdString(key) +
                           QStringLiteral(" not read"));
        }
    }
    return result;
}

QString GetMessageText(const std::string& key) {
    return UTF8ToWide(GetMessageTextUtf8(key));
}

std::string GetMessageBlock(const std::string& section) {
    const TbsCorePolyglot* core = GetCorePolyglot();
    std::string block = core ? core->ReadSectionText(section, "") : std::string();
    // An empty block stands for a missing one here, so a section that exists but has no lines in
    // the current language also falls back to English. The result is empty when English has none
    // either.
    if (block.empty()) {
        try {
            block = EnglishBlock(section);
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("English block ") + QString::fromStdString(section) +
                           QStringLiteral(" not read"));
        }
    }
    return block;
}

void FreeEnglishMessages() {
    TEnglishTexts& english = English();
    std::lock_guard lock(english.lock);
    // Has to be reset together with the texts; otherwise later lookups would take the emptied
    // cache for a built one. Texts already handed out are copies and stay valid.
    english.built = false;
    english.lines.clear();
    english.messages.clear();
}

int AppMessageBox(const QString& text, int flags, QObject* owner, int timeoutMs) {
    // No wrapping of long texts: every message box here wraps its own text.
    TMessageBoxRequest request;
    request.text = text;
    request.caption = GetMessageText("rc_app_message_title");
    request.flags = flags;
    request.owner = owner;
    // Negative times are passed on as 0.
    request.timeoutMs = timeoutMs > 0 ? timeoutMs : 0;
    return ShowMessageBox(request);
}

// Both "%s" and "%d" insert the next argument as it stands, and "%%" gives one percent sign: "%s:
// %d%%" with "A" and "5" becomes "A: 5%". Inserted text is not scanned again, so an argument may
// itself contain "%s".
QString FormatMessage(const QString& pattern, const QStringList& arguments) {
    QString out;
    out.reserve(pattern.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar kind = pattern[i + 1];
            if (kind == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            // With no argument left, the placeholder falls through and stays in the text as
            // written; surplus arguments are ignored.
            if ((kind == u's' || kind == u'd') && next < arguments.size()) {
                out += arguments[next++];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The key must match exactly, case included. The value comes back neither trimmed nor decoded:
// "langid = 1033" gives " 1033". An empty result can mean an unreadable file, a missing key or an
// empty value.
std::string ReadLangFileHeaderValue(const QString& fileName, std::string_view key, int maxLines) {
    std::vector<std::string> lines;
    if (!QFileInfo::exists(fileName) || !ReadFirstLines(fileName, maxLines, lines))
        return {};
    for (const std::string& line : lines) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && TrimBlanks(std::string_view(line).substr(0, eq)) == key)
            return line.substr(eq + 1);
    }
    return {};
}

QString ChooseInitialLanguage(const TbsPolyglotManager& manager, const QString& storedLanguage,
                              const QString& programFolder) {
    // A stored choice wins without a check that such a language is listed.
    if (!storedLanguage.isEmpty())
        return storedLanguage;
    const int userLangId = GetUserDefaultLangID();
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    // The names come from the core's list while the files are opened in programFolder, so a match
    // needs the language files to be there.
    const int count = manager.GetLangCount();
    for (int i = 0; i < count; ++i) {
        const QString language = manager.GetLangName(i);
        std::vector<std::string> lines;
        // The first ten lines have to hold the langid. A file that cannot be read ends the search,
        // and the answer is then "english".
        if (!ReadFirstLines(folder + language + QStringLiteral(".lng"), 10, lines))
            break;
        for (const std::string& line : lines) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos || TrimBlanks(std::string_view(line).substr(0, eq)) != "langid")
                continue;
            bool ok = false;
            // The number is read as decimal: "1033" matches 0x0409, while a value written as
            // "0x0409" fails to convert and is passed over.
            const int id = QByteArray::fromStdString(std::string(TrimBlanks(std::string_view(line).substr(eq + 1)))).toInt(&ok);
            if (ok && id == userLangId)
                return language;
        }
    }
    return QStringLiteral("english");
}

// The file name is appended directly, so folder must end with a "/". The folder is returned when
// english.lng exists there at the end, an empty string otherwise.
QString GetDefaultLangDir(const QString& folder) {
    const QString target = folder + QStringLiteral("english.lng");
    try {
        QFile resource(QStringLiteral(":/default_lng"));
        if (resource.open(QIODevice::ReadOnly)) {
            const std::string bytes = resource.readAll().toStdString();
            // Rewritten only when it differs, so the file keeps its date and
            // the book-pattern cache stays valid. A copy of the built-in
            // file, compared with it at every start: a cache file.
            if (!QFileInfo::exists(target) || ReadFileBytes(target) != bytes)
                WriteCacheFileAtomically(target, bytes);
        }
    } catch (const std::exception&) {
        // A failed write is only logged; an older english.lng in the folder still makes the folder
        // usable below.
        DebugLogCaught(target + QStringLiteral(" not written"));
    }
    return QFileInfo::exists(target) ? folder : QString();
}

namespace {
// Held in a function's static so that it is built on first use, whatever the order in which other
// statics start. Empty until SetDefaultFontName is called.
QString& DefaultFontFace() {
    static QString face;
    return face;
}
} // namespace

QString DefaultFontName() {
    return DefaultFontFace();
}

void SetDefaultFontName(const QString& face) {
    DefaultFontFace() = face;
}

// An entry with the exact territory wins, then the language's AnyTerritory entry, then 0x0409 for
// a language not in the table. German in Austria gives 0x0C07; German in a territory without an
// entry gives 0x0407.
int GetUserDefaultLangID() {
    const QLocale locale;
    int fallback = 0x0409;
    bool languageSeen = false;
    for (const TLangIdEntry& entry : LangIds) {
        if (entry.language != locale.language())
            continue;
        if (entry.territory == locale.territory())
            return entry.lcid;
        // Only remembered, not returned, because an entry for the exact territory may still follow
        // further down the table.
        if (!languageSeen && entry.territory == AnyTerritory) {
            fallback = entry.lcid;
            languageSeen = true;
        }
    }
    return fallback;
}

// A listed identifier answers directly; otherwise the low ten bits, which hold the language
// without its territory, decide. 0x1407 is not listed, but 0x1407 & 0x3FF is 0x007, the same as
// for 0x0407, so the result is "de". An unknown language gives an empty string.
QString GetLocaleIsoLanguageName(int lcid) {
    for (const TLangIdEntry& entry : LangIds)
        if (entry.lcid == lcid)
            return QString::fromLatin1(entry.iso);
    // Another territory of a known language: the language's name.
    for (const TLangIdEntry& entry : LangIds)
        if ((entry.lcid & 0x3FF) == (lcid & 0x3FF))
            return QString::fromLatin1(entry.iso);
    return {};
}

namespace {
// Atomic, so that it can be set and read from different threads without a lock.
std::atomic<bool> ComplexScriptSettled{false};
} // namespace

// Neither argument affects the result: the first call turns ComplexScriptWarningDone to true, and
// nothing here sets it back.
void CheckComplexScriptSupport(const QString& /*text*/, std::string_view /*utf8Text*/) {
    // The warning was for systems that lacked the fonts and shaping of
    // Hebrew, Arabic and East Asian scripts; the desktops this program runs
    // on have them, so the question is settled without asking.
    ComplexScriptSettled = true;
}

bool ComplexScriptWarningDone() {
    return ComplexScriptSettled;
}
