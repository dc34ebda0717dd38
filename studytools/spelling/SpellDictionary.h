#pragma once
// One spelling dictionary as the checker uses it, and the library that opens
// dictionaries. The program links Debian's Hunspell; the library is a hook
// so that a run (or a test) without a usable library keeps spelling off.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A loaded ".aff"/".dic" pair. Words arrive as UTF-16 and are converted to
// the dictionary's own encoding; a word that encoding cannot hold is not in
// the dictionary. Safe to call from several threads.
class ISpellDictionary {
public:
    virtual ~ISpellDictionary() = default;
    virtual bool Spell(const QString& word) = 0;
    virtual QStringList Suggest(const QString& word) = 0;
};

// Opens the dictionary of the two files; none when it cannot be opened.
using TSpellDictionaryOpener =
    std::function<std::unique_ptr<ISpellDictionary>(const QString& affPath, const QString& dicPath)>;

// The spelling library: the file it was loaded from (empty: no usable
// library) and how it opens dictionaries.
struct TSpellLibrary {
    QString Path;
    TSpellDictionaryOpener Open;
};

// Hunspell as linked into the program.
TSpellLibrary HunspellLibrary();
// The library StartSpellChecker uses: Hunspell unless another was set.
// Returns the previous one (an empty one restores Hunspell).
using TSpellLibrarySource = std::function<TSpellLibrary()>;
TSpellLibrarySource SetSpellLibrarySource(TSpellLibrarySource source);
TSpellLibrary CurrentSpellLibrary();
