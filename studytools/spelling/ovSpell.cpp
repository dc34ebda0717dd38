/*
 * Checks words for the book views against loaded dictionaries, a custom word list, an ignore-all
 * list and the ignore rules. Start picks the library and the custom file, then runs
 * LoadDictionaries on a low-priority thread; EndLoading updates the availability flag and queues
 * the settings write and the restart of live spelling to the GUI thread. Items, word lists and the
 * pending settings values share FLock, which is not recursive: a method that takes it must not be
 * called while it is held. The free functions that act on the registered checker do nothing
 * without one.
 */
#include "studytools/spelling/ovSpell.h"

#include "bookview/BookViewSettings.h"
#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/XdgFolders.h"
#include "shell/api/MainMessages.h"
#include "store/TFileManager.h"
#include "studytools/spelling/SpellingSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace {

using namespace SpellingSettings;
const QString Separator = QStringLiteral("|");
constexpr uint32_t LoadWaitMs = 5000;

QString DefaultCustomFile() {
    return QDir(GetUserDataFolder()).filePath(QStringLiteral("customdct.txt"));
}

bool ContainsNoCase(const QStringList& list, const QString& value) {
    return list.contains(value, Qt::CaseInsensitive);
}

QStringList SplitList(const QString& text) {
    // Splitting an empty string would give one empty entry instead of none.
    return text.isEmpty() ? QStringList() : text.split(Separator);
}

TRVHunSpellEx*& Registered() {
    static TRVHunSpellEx* checker = nullptr;
    return checker;
}

} // namespace

// --- The name rule and the custom file ------------------------------------------------------------

TSpellDictionaryName SplitSpellDictionaryPath(const QString& dicPath) {
    TSpellDictionaryName name;
    if (dicPath.size() <= 4)
        return name;
    const QFileInfo info(dicPath);
    const QString fileName = info.fileName();
    if (fileName.size() < 4)
        return name;
    // "/d/en_US.dic" gives the base name "en_US", which stays set even when the .aff file is
    // missing; only the empty Language tells callers to skip the path.
    name.BaseName = fileName.left(fileName.size() - 4);
    if (!QFileInfo::exists(info.dir().filePath(name.BaseName + QStringLiteral(".aff"))))
        return name;
    // "/d/fr/index.dic" beside "index.aff" gets the language "fr"; the comparison regards case, so
    // "Index" would be its own language name.
    name.Language = name.BaseName == QLatin1String("index") ? info.dir().dirName() : name.BaseName;
    return name;
}

bool ParseCustomDictionary(const std::string& bytes, QStringList& words) {
    if (bytes.size() % 2 != 0)
        return false;
    QString text(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    // The low byte comes first: the bytes 41 04 give 0x0041 | 0x0400 = 0x0441. The uint8_t casts
    // keep a byte above 0x7F from being sign-extended over the other half.
    for (size_t i = 0; i < bytes.size() / 2; ++i)
        text[qsizetype(i)] = QChar(char16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
    QStringList read;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            read << word;
    }
    // Assigned only here, so a refused file leaves the caller's list as it was.
    words = read;
    return true;
}

std::string CustomDictionaryBytes(const QStringList& words) {
    const QString text = words.join(QStringLiteral("\r\n"));
    std::string bytes;
    bytes.reserve(size_t(text.size()) * 2);
    for (QChar c : text) {
        bytes.push_back(char(c.unicode() & 0xFF));
        bytes.push_back(char(c.unicode() >> 8));
    }
    return bytes;
}

bool ReadCustomDictionary(const QString& path, QStringList& words) {
    if (!QFileInfo::exists(path)) {
        words.clear();
        return true;
    }
    try {
        return ParseCustomDictionary(ReadFileBytes(path), words);
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Custom dictionary not read: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool WriteCustomDictionary(const QString& path, const QStringList& words) {
    if (words.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    try {
        WriteFileAtomically(path, CustomDictionaryBytes(words));
        return true;
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Custom dictionary not written: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// --- The dictionaries found --------------------------------------------------------------------------

QStringList SystemSpellDictionaryFiles() {
    QStringList files;
    for (const QString& data : Xdg::DataDirs()) {
        // The name is appended without a separator, so each data folder has to end with a slash.
        const QDir folder(data + QStringLiteral("hunspell"));
        for (const QString& name : folder.entryList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable,
                                                    QDir::Name | QDir::IgnoreCase))
            files << folder.filePath(name);
    }
    return files;
}

QStringList SpellDictionaryFiles(const QStringList& moduleFiles, const QStringList& systemFiles) {
    // Module files are all kept, even two of one language; the language test applies only to
    // system files. With "en_US" from a module, a system "en_US" is dropped and "de_DE" is added,
    // after which a later "de_DE" is dropped too.
    QStringList files = moduleFiles;
    QStringList languages;
    for (const QString& path : moduleFiles)
        languages << SplitSpellDictionaryPath(path).Language;
    for (const QString& path : systemFiles) {
        const QString language = SplitSpellDictionaryPath(path).Language;
        if (!language.isEmpty() && ContainsNoCase(languages, language))
            continue;
        files << path;
        languages << language;
    }
    return files;
}

// --- The checker ---------------------------------------------------------------------------------

TRVHunSpellEx::TRVHunSpellEx(TTntCustomIniFile* settings)
    : FSettings(settings), FGuiContext(std::make_unique<QObject>()) {
    FDicFiles = [] {
        QStringList files;
        TFileManager::GetFilesByExt(QStringLiteral(".dic"), files);
        return SpellDictionaryFiles(files, SystemSpellDictionaryFiles());
    };
}

TRVHunSpellEx::~TRVHunSpellEx() {
    // The loader looks at the flag before each file, so a dictionary being opened is still
    // finished. The thread uses this object's members and must have ended before they are
    // destroyed.
    FStopping = true;
    if (FThread)
        FThread->wait();
}

TTntCustomIniFile& TRVHunSpellEx::Settings() const {
    if (FSettings)
        return *FSettings;
    if (TTntCustomIniFile* ini = GetConfigIni())
        return *ini;
    throw Exception("No settings");
}

void TRVHunSpellEx::SetLibrary(TSpellLibrary library) {
    FLibrary = std::move(library);
}

void TRVHunSpellEx::UpdateSpellingAvailable() {
    std::lock_guard guard(FLock);
    const bool allActive = std::all_of(FItems.begin(), FItems.end(), [](const auto& item) { return item.Active(); });
    // Only the ignore rules would mark every word wrong: a dictionary is needed.
    const bool anyDictionary =
        std::any_of(FItems.begin(), FItems.end(), [](const auto& item) { return !item.IsCallback; });
    FAvailable = FActive && allActive && anyDictionary;
}

// CheckWord calls this through the rules item with FLock held, so it must not take the lock
// itself. The settings are read on each call, and a change counts from the next word on.
bool TRVHunSpellEx::SpellIgnoreRules(const QString& word) const {
    TTntCustomIniFile& ini = Settings();
    // "NATO" equals its upper-case form and passes, "Nato" does not; a word without letters, such
    // as "123", passes too.
    if (Config::Read(ini, BookViewSettings::kSpellIgnoreUppercase) && word == word.toUpper())
        return true;
    if (Config::Read(ini, BookViewSettings::kSpellIgnoreWordsWithNumbers))
        for (QChar c : word)
            if (c >= u'0' && c <= u'9')
                return true;
    return false;
}

void TRVHunSpellEx::Start() {
    if (FStarted)
        return;
    FStarted = true;
    FLibrary = CurrentSpellLibrary();
    if (FLibrary.Path.isEmpty() || !FLibrary.Open)
        return;
    QString custom = Config::Read(Settings(), kCustomDictionaryPath, DefaultCustomFile());
    if (!QFileInfo::exists(custom)) {
        QDir().mkpath(QFileInfo(custom).path());
        QFile file(custom);
        (void)file.open(QIODevice::WriteOnly); // a file that cannot be made is no reason to stop
    }
    {
        // The loader uses this path to skip the file among the dictionaries and to read the words,
        // so it is set before the thread starts.
        std::lock_guard guard(FLock);
        FCustomFile = custom;
    }
    FActive = true;
    // Cleared before the thread starts, or WaitForDictionaries could see the initial true and
    // return at once.
    FLoaded = false;
    // TLoadThread: the loaded flag comes back on every way out.
    FThread.reset(QThread::create([this] {
        try {
            LoadDictionaries();
        } catch (const std::exception& e) {
            DebugLog(QStringLiteral("Spelling dictionaries: ") + QString::fromUtf8(e.what()));
        }
        EndLoading();
    }));
    FThread->setObjectName(QStringLiteral("TLoadThread"));
    FThread->start(QThread::LowPriority);
}

void TRVHunSpellEx::EndLoading() {
    // Done before the call is queued, so the views find the final flag when they restart.
    UpdateSpellingAvailable();
    // The call runs in the thread where the constructor created this object, and Qt drops it if
    // the object is destroyed first.
    QObject* context = FGuiContext.get();
    QMetaObject::invokeMethod(
        context,
        [this] {
            FlushPendingSettings();
            // Every book view restarts live spelling.
            PostMainMessage(WM_OV_RESTARTLIVESPELLING);
        },
        Qt::QueuedConnection);
    // Set last, so whoever sees it true finds the loader's results and the availability flag in
    // place.
    FLoaded = true;
}

void TRVHunSpellEx::WaitForDictionaries() {
    const uint32_t start = GetTickCount();
    // FLoaded starts as true, so without a started load this returns at once. Each round handles
    // events for up to 50 ms and then sleeps 10 ms, which keeps an idle loop from spinning.
    while (!FLoaded && GetTickCount() - start < LoadWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!FLoaded)
            QThread::msleep(10);
    }
    // On a timeout the write is left to the call queued by EndLoading; when both come, the second
    // finds FPendingKeys cleared and does nothing.
    if (FLoaded)
        FlushPendingSettings();
}

bool TRVHunSpellEx::LoadItem(const QString& dicPath, const TSpellDictionaryName& name) {
    SetDictionaryFolder(QFileInfo(dicPath).path());
    const QString base = QDir(FDictionaryFolder).filePath(name.BaseName);
    // The files are opened without the lock, so words can be checked while a large dictionary
    // loads.
    std::unique_ptr<ISpellDictionary> dictionary =
        FLibrary.Open ? FLibrary.Open(base + QStringLiteral(".aff"), base + QStringLiteral(".dic")) : nullptr;
    if (!dictionary)
        return false; // dropped silently
    TSpellDictionaryItem item;
    item.Language = name.Language;
    item.DicPath = dicPath;
    item.Dictionary = std::move(dictionary);
    std::lock_guard guard(FLock);
    // Before the ignore-rules item, which stays last.
    auto at = std::find_if(FItems.begin(), FItems.end(), [](const auto& i) { return i.IsCallback; });
    FItems.insert(at, std::move(item));
    return true;
}

void TRVHunSpellEx::LoadDictionaries(const QStringList& dicPaths) {
    const QStringList files = dicPaths.isEmpty() && FDicFiles ? FDicFiles() : dicPaths;
    const QStringList disabled = SplitList(Config::Read(Settings(), kDisabledDictionaries));
    const QString custom = CustomDictionaryFile();
    QStringList known;
    struct TRestore {
        ~TRestore() { Utils::RestoreStatusText(); }
    } restore;
    const int count = int(files.size());
    for (int n = 0; n < count && !FStopping; ++n) {
        const QString& path = files[n];
        // The custom word list may itself end in .dic and must not be opened as a dictionary.
        if (path.compare(custom, Qt::CaseInsensitive) == 0)
            continue;
        const TSpellDictionaryName name = SplitSpellDictionaryPath(path);
        if (name.Language.isEmpty())
            continue;
        // Path and language go in as a pair, before the disabled test and the load, so the list
        // also holds dictionaries that are switched off or do not open. ApplyDictionarySettings
        // relies on the pairs.
        known << path << name.Language;
        if (ContainsNoCase(disabled, path))
            continue;
        Utils::ShowStatusText(FormatMessage(GetMessageText("rc_spell_loading"),
                                            {QString::number(n + 1), QString::number(count), name.Language}));
        LoadItem(path, name);
    }
    {
        std::lock_guard guard(FLock);
        if (std::none_of(FItems.begin(), FItems.end(), [](const auto& i) { return i.IsCallback; })) {
            TSpellDictionaryItem rules;
            rules.IsCallback = true;
            rules.Callback = [this](const QString& word) { return SpellIgnoreRules(word); };
            FItems.push_back(std::move(rules));
        }
        FPendingKeys = true;
        FPendingKnown = known.join(Separator);
        FPendingDisabled = disabled.join(Separator);
    }
    // Outside the block above, because ReadCustomWords takes FLock itself.
    ReadCustomWords();
    // SpellingAvailable does not change here; EndLoading sees to that, and a direct caller has to
    // call UpdateSpellingAvailable.
    FActive = true;
}

void TRVHunSpellEx::FlushPendingSettings() {
    QString known, disabled;
    {
        std::lock_guard guard(FLock);
        if (!FPendingKeys)
            return;
        FPendingKeys = false;
        known = FPendingKnown;
        disabled = FPendingDisabled;
    }
    TTntCustomIniFile& ini = Settings();
    Config::Write(ini, kKnownDictionaries, known);
    Config::Write(ini, kDisabledDictionaries, disabled);
}

void TRVHunSpellEx::ApplyDictionarySettings() {
    TTntCustomIniFile& ini = Settings();
    const QStringList known = SplitList(Config::Read(ini, kKnownDictionaries));
    const QStringList disabled = SplitList(Config::Read(ini, kDisabledDictionaries));
    for (const QString& path : disabled) {
        const QString language = SplitSpellDictionaryPath(path).Language;
        if (language.isEmpty())
            continue;
        std::lock_guard guard(FLock);
        // Only the first item of the language is removed, matched by name and not by path; the
        // loop below loads an enabled known dictionary of that language if none is left in the
        // list.
        auto found = std::find_if(FItems.begin(), FItems.end(), [&](const auto& item) {
            return !item.IsCallback && item.Language.compare(language, Qt::CaseInsensitive) == 0;
        });
        if (found != FItems.end())
            FItems.erase(found);
    }
    // The list is path, language, path, language: with 4 entries i takes 0 and 2, the paths. The
    // language is worked out again from the files.
    for (qsizetype i = 0; i < known.size(); i += 2) {
        const QString& path = known[i];
        if (ContainsNoCase(disabled, path))
            continue;
        const TSpellDictionaryName name = SplitSpellDictionaryPath(path);
        if (name.Language.isEmpty())
            continue;
        {
            std::lock_guard guard(FLock);
            if (std::any_of(FItems.begin(), FItems.end(), [&](const auto& item) {
                    return !item.IsCallback && item.Language.compare(name.Language, Qt::CaseInsensitive) == 0;
                }))
                continue;
        }
        LoadItem(path, name);
    }
    UpdateSpellingAvailable();
}

QString TRVHunSpellEx::CustomDictionaryFile() const {
    std::lock_guard guard(FLock);
    return FCustomFile;
}

void TRVHunSpellEx::SaveCustomWords() {
    QString file;
    QStringList words;
    {
        std::lock_guard guard(FLock);
        // An empty list deletes the file, so words that were neither read nor changed must not be
        // saved.
        if (!FCustomReadOrChanged || FCustomFile.isEmpty())
            return;
        file = FCustomFile;
        words = FCustomWords;
    }
    WriteCustomDictionary(file, words);
}

void TRVHunSpellEx::ReadCustomWords() {
    QStringList words;
    const QString file = CustomDictionaryFile();
    if (file.isEmpty() || !ReadCustomDictionary(file, words))
        return; // the words in memory stay, and this file is never written over
    // CheckWord and AddToCustom use binary searches and need this order.
    words.sort(Qt::CaseSensitive);
    std::lock_guard guard(FLock);
    FCustomWords = words;
    FCustomReadOrChanged = true;
}

void TRVHunSpellEx::SetCustomDictionaryFile(const QString& path) {
    // The old file has to be saved first, while FCustomFile still names it and the words are still
    // its own.
    SaveCustomWords();
    {
        std::lock_guard guard(FLock);
        FCustomFile = path;
        FCustomReadOrChanged = false;
    }
    ReadCustomWords();
}

void TRVHunSpellEx::SaveCustomDictionaryOnExit() {
    // The file is not read first: the words in memory become its whole content, if they may be
    // saved at all.
    const QString path = Config::Read(Settings(), kCustomDictionaryPath, DefaultCustomFile());
    {
        std::lock_guard guard(FLock);
        FCustomFile = path;
    }
    SaveCustomWords();
}

bool TRVHunSpellEx::CheckWord(const QString& word, const QString& language) const {
    if (word.size() < 2)
        return true;
    // Held through the whole check, so ApplyDictionarySettings cannot remove a dictionary in use.
    std::lock_guard guard(FLock);
    if (FIgnoreAll.contains(word) || std::binary_search(FCustomWords.begin(), FCustomWords.end(), word))
        return true;
    for (const TSpellDictionaryItem& item : FItems) {
        // The rules item comes last, so the settings are read only for a word that no dictionary
        // tried has accepted.
        if (item.IsCallback) {
            if (item.Callback && item.Callback(word))
                return true;
            continue;
        }
        if (!language.isEmpty() && item.Language.compare(language, Qt::CaseInsensitive) != 0)
            continue;
        if (item.Dictionary && item.Dictionary->Spell(word))
            return true;
    }
    return false;
}

QStringList TRVHunSpellEx::Suggestions(const QString& word, const QString& language) const {
    QStringList result;
    std::lock_guard guard(FLock);
    for (const TSpellDictionaryItem& item : FItems) {
        if (!item.Dictionary || (!language.isEmpty() && item.Language.compare(language, Qt::CaseInsensitive) != 0))
            continue;
        for (const QString& suggestion : item.Dictionary->Suggest(word))
            if (!result.contains(suggestion))
                result << suggestion;
    }
    return result;
}

void TRVHunSpellEx::IgnoreAll(const QString& word) {
    std::lock_guard guard(FLock);
    if (!FIgnoreAll.contains(word))
        FIgnoreAll << word;
}

void TRVHunSpellEx::ClearIgnoreAll() {
    std::lock_guard guard(FLock);
    FIgnoreAll.clear();
}

void TRVHunSpellEx::AddToCustom(const QString& word) {
    if (word.isEmpty())
        return;
    std::lock_guard guard(FLock);
    // Gives the place that keeps the list sorted: "Zoo" goes between "Apple" and "pear", as ASCII
    // capitals sort before small letters.
    const auto at = std::lower_bound(FCustomWords.begin(), FCustomWords.end(), word);
    if (at != FCustomWords.end() && *at == word)
        return;
    FCustomWords.insert(at, word);
    FCustomReadOrChanged = true;
}

void TRVHunSpellEx::RemoveFromCustom(const QString& word) {
    std::lock_guard guard(FLock);
    // Removing the last word leaves an empty list, and the next save then deletes the file.
    if (FCustomWords.removeAll(word) > 0)
        FCustomReadOrChanged = true;
}

QStringList TRVHunSpellEx::CustomWords() const {
    std::lock_guard guard(FLock);
    return FCustomWords;
}

QStringList TRVHunSpellEx::Languages() const {
    std::lock_guard guard(FLock);
    QStringList languages;
    for (const TSpellDictionaryItem& item : FItems)
        if (!item.IsCallback)
            languages << item.Language;
    return languages;
}

int TRVHunSpellEx::ItemCount() const {
    std::lock_guard guard(FLock);
    // Counts the rules item too: two dictionaries and the rules give 3.
    return int(FItems.size());
}

// --- The program's checker -------------------------------------------------------------------------

TRVHunSpellEx* SetSpellChecker(TRVHunSpellEx* checker) {
    // The pointer is not owned: the owner has to register null or another checker before it
    // destroys this one, or the functions below would use a dead object.
    return std::exchange(Registered(), checker);
}

TRVHunSpellEx* SpellChecker() {
    return Registered();
}

void StartSpellChecker() {
    if (TRVHunSpellEx* checker = SpellChecker())
        checker->Start();
}

void WaitForSpellDictionaries() {
    if (TRVHunSpellEx* checker = SpellChecker())
        checker->WaitForDictionaries();
}

void ApplySpellDictionarySettings() {
    if (TRVHunSpellEx* checker = SpellChecker())
        checker->ApplyDictionarySettings();
}

void SetCustomDictionaryFile(const QString& path) {
    if (TRVHunSpellEx* checker = SpellChecker())
        checker->SetCustomDictionaryFile(path);
}

void SaveCustomDictionaryOnExit() {
    if (TRVHunSpellEx* checker = SpellChecker())
        checker->SaveCustomDictionaryOnExit();
}
