#pragma once
// The program's spell checker: the dictionaries found among the module
// folders (".dic" beside ".aff") and in the system's Hunspell folders, the
// user's custom word list and the ignore rules of the settings. One checker serves the whole run
// (SpellChecker()); a background thread loads its dictionaries after the main window has appeared, and the
// book views start live spelling when it is done.
//
// Threads: the loading thread alone fills the dictionary list while it runs
// (the list is guarded, so a check from another thread sees it whole); the
// two settings keys it produces are written on the GUI thread; the custom
// and ignore-all lists belong to the GUI thread (a check from another thread
// reads them under the same lock).

#include "studytools/spelling/SpellDictionary.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;
class QThread;
class TTntCustomIniFile;

// The dictionary name rule: for a ".dic" path longer than 4 characters the
// base name is the file name without its last 4 characters; with base name
// + ".aff" in the same folder the language name is the base name (the
// folder's name for a base name of exactly "index"). Without the ".aff" file
// the language name is empty: not a dictionary.
struct TSpellDictionaryName {
    QString BaseName;
    QString Language;
};
TSpellDictionaryName SplitSpellDictionaryPath(const QString& dicPath);

// The ".dic" files of the system's Hunspell folders, "hunspell" below each
// of $XDG_DATA_DIRS (/usr/share/hunspell on Debian), by name: dictionaries
// the program only reads.
QStringList SystemSpellDictionaryFiles();
// The ".dic" files the loader looks at by default: those among the module
// folders, then the system's, less a system dictionary whose language a
// dictionary before it already gives (a module folder's wins).
QStringList SpellDictionaryFiles(const QStringList& moduleFiles, const QStringList& systemFiles);

// The custom dictionary file: UTF-16 little-endian without a byte-order
// mark, one word per line, lines ended by CR LF. False (words untouched)
// when the file cannot be read or has an odd length; a missing file reads
// as no words.
bool ReadCustomDictionary(const QString& path, QStringList& words);
// Writes the words (an empty list deletes the file); false on failure.
bool WriteCustomDictionary(const QString& path, const QStringList& words);
// The file's bytes as words (trimmed, empty lines dropped); false for an odd
// length. And the bytes of a list.
bool ParseCustomDictionary(const std::string& bytes, QStringList& words);
std::string CustomDictionaryBytes(const QStringList& words);

// One entry of the checker's list: a dictionary under a language name, or a
// word test (the ignore rules), which is always active.
struct TSpellDictionaryItem {
    QString Language;
    QString DicPath;
    std::unique_ptr<ISpellDictionary> Dictionary;
    std::function<bool(const QString&)> Callback;
    bool IsCallback = false;
    bool Active() const { return IsCallback || Dictionary != nullptr; }
};

class TRVHunSpellEx {
public:
    // The settings object the rules and keys are read from and written to
    // (the program's, GetConfigIni(), when none is given).
    explicit TRVHunSpellEx(TTntCustomIniFile* settings = nullptr);
    ~TRVHunSpellEx();
    TRVHunSpellEx(const TRVHunSpellEx&) = delete;
    TRVHunSpellEx& operator=(const TRVHunSpellEx&) = delete;

    // --- What the program sets -----------------------------------------------------------------
    void SetLibrary(TSpellLibrary library);
    const TSpellLibrary& Library() const { return FLibrary; }
    // Only stored: the dictionaries loaded so far stay loaded when the
    // folder changes for the next one.
    void SetDictionaryFolder(const QString& folder) { FDictionaryFolder = folder; }
    QString DictionaryFolder() const { return FDictionaryFolder; }
    // The ".dic" files the loader looks at, in order (by default the file
    // manager's known files and the system's, SpellDictionaryFiles).
    void SetDictionaryFileSource(std::function<QStringList()> source) { FDicFiles = std::move(source); }

    // --- Flags (any thread) ----------------------------------------------------------------------
    bool DictionariesLoaded() const { return FLoaded.load(); }
    bool SpellingAvailable() const { return FAvailable.load(); }
    // Every item active and at least one dictionary among them.
    void UpdateSpellingAvailable();
    bool Active() const { return FActive.load(); }
    void SetActive(bool active) { FActive = active; }

    // --- The operations of the program -----------------------------------------------------------
    // With a usable library: the custom file from the settings (created
    // empty when missing), then the loading thread, at a priority below
    // normal. Without one nothing happens. Once.
    void Start();
    // Until the dictionaries are loaded or five seconds have passed,
    // processing the application's events in between.
    void WaitForDictionaries();
    // Fills the list from the ".dic" files (all the source knows when the
    // list is empty); what the loading thread runs. The two settings keys
    // are handed to the GUI thread (PendingSettingsFlush).
    void LoadDictionaries(const QStringList& dicPaths = {});
    // After the Preferences wrote "spell.dcts.disabled": disabled
    // dictionaries leave the list, enabled known ones are loaded again.
    void ApplyDictionarySettings();
    // Saves the words to the current file, takes the new file and reads it.
    void SetCustomDictionaryFile(const QString& path);
    QString CustomDictionaryFile() const;
    // At program end: the file of the settings, the words saved there.
    void SaveCustomDictionaryOnExit();
    // Writes the keys the loader produced, when it has produced them and
    // they were not written yet (GUI thread).
    void FlushPendingSettings();

    // --- Checking (the book views) ---------------------------------------------------------------
    // A word of fewer than 2 characters, in the ignore-all list or in the
    // custom list is correct; else when any item accepts it, in list order
    // (a language restricts the dictionaries to that language name; the
    // ignore rules always take part).
    bool CheckWord(const QString& word, const QString& language = {}) const;
    // The suggestions of every dictionary (of the language), without
    // repeats, in list order.
    QStringList Suggestions(const QString& word, const QString& language = {}) const;
    void IgnoreAll(const QString& word);
    void ClearIgnoreAll();
    void AddToCustom(const QString& word);
    void RemoveFromCustom(const QString& word);
    QStringList CustomWords() const;
    // The language names of the list's dictionaries, in order.
    QStringList Languages() const;
    int ItemCount() const;

    // The ignore rules as the settings say now.
    bool SpellIgnoreRules(const QString& word) const;

private:
    TTntCustomIniFile& Settings() const;
    // Adds a dictionary item; false when it did not open.
    bool LoadItem(const QString& dicPath, const TSpellDictionaryName& name);
    void SaveCustomWords();
    void ReadCustomWords();
    void EndLoading();

    TTntCustomIniFile* FSettings;
    TSpellLibrary FLibrary;
    QString FDictionaryFolder;
    std::function<QStringList()> FDicFiles;

    mutable std::mutex FLock; // the list, the custom and ignore-all words
    std::vector<TSpellDictionaryItem> FItems;
    QStringList FCustomWords; // sorted, with regard to case
    QStringList FIgnoreAll;
    QString FCustomFile;
    // The words may be saved: they were read from the file in this run, or
    // changed since; a file never read is never emptied.
    bool FCustomReadOrChanged = false;

    std::atomic<bool> FLoaded{true};
    std::atomic<bool> FAvailable{false};
    std::atomic<bool> FActive{false};
    std::atomic<bool> FStopping{false};
    bool FStarted = false;
    std::unique_ptr<QThread> FThread;
    std::unique_ptr<QObject> FGuiContext; // queued calls to the GUI thread

    // Produced by the loader, written on the GUI thread (under FLock).
    bool FPendingKeys = false;
    QString FPendingKnown;
    QString FPendingDisabled;
};

// The program's checker, registered by its owner (the study tools); none
// makes the calls below do nothing. Returns the previous one.
TRVHunSpellEx* SetSpellChecker(TRVHunSpellEx* checker);
TRVHunSpellEx* SpellChecker();

void StartSpellChecker();
void WaitForSpellDictionaries();
void ApplySpellDictionarySettings();
void SetCustomDictionaryFile(const QString& path);
void SaveCustomDictionaryOnExit();
