/*
 * Loads a Hunspell .aff/.dic pair and answers spelling and suggestion queries on Qt strings. A
 * word goes from UTF-16 to UTF-8 and, unless the dictionary itself is UTF-8, through iconv to the
 * encoding the dictionary names; suggestions take the way back. The opener returns null when a
 * file cannot be read or no converter exists. A replaceable source function decides which library
 * callers get.
 */
#include "studytools/spelling/SpellDictionary.h"

#include "foundation/program/LibraryPaths.h"

#include <QFile>
#include <hunspell/hunspell.hxx>
#include <iconv.h>
#include <mutex>
#include <string>
#include <utility>

namespace {

// The iconv name of a Hunspell "SET" encoding.
QByteArray IconvName(const std::string& encoding) {
    const QByteArray name = QByteArray::fromStdString(encoding).trimmed().toUpper();
    if (name == "MICROSOFT-CP1251")
        return "CP1251";
    // The prefix has 8 characters, so "ISO8859-15" leaves "15" and becomes "ISO-8859-15".
    if (name.startsWith("ISO8859-"))
        return "ISO-8859-" + name.mid(8);
    if (name == "TIS620-2533")
        return "TIS-620";
    // A dictionary that names no encoding is read as ISO-8859-1.
    return name.isEmpty() ? QByteArray("ISO-8859-1") : name;
}

// One conversion direction; iconv keeps state, so the caller holds the
// dictionary's lock.
class TIconv {
public:
    TIconv(const QByteArray& to, const QByteArray& from) : FHandle(iconv_open(to.constData(), from.constData())) {}
    ~TIconv() {
        if (Valid())
            iconv_close(FHandle);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool Valid() const { return FHandle != iconv_t(-1); }
    // False when a character has no place in the target encoding.
    bool Convert(const std::string& in, std::string& out) {
        // A call with null buffers puts the converter back in its initial state, so a word that
        // failed halfway cannot affect the next one.
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        // Four output bytes for each input byte plus 8 spare: a 5-byte word gets 28 bytes, and the
        // unused tail is cut off below.
        out.assign(in.size() * 4 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        if (iconv(FHandle, &src, &srcLeft, &dst, &dstLeft) == size_t(-1))
            return false;
        out.resize(out.size() - dstLeft);
        return true;
    }

private:
    iconv_t FHandle;
};

class THunspellDictionary final : public ISpellDictionary {
public:
    THunspellDictionary(const QString& affPath, const QString& dicPath)
        : FHunspell(QFile::encodeName(affPath).constData(), QFile::encodeName(dicPath).constData()) {
        const QByteArray name = IconvName(FHunspell.get_dict_encoding());
        FUtf8 = name == "UTF-8" || name == "UTF8";
        // Both converters exist or neither does: for a UTF-8 dictionary they stay null, and each
        // use tests FUtf8 first.
        if (!FUtf8) {
            FToDictionary = std::make_unique<TIconv>(name, "UTF-8");
            FFromDictionary = std::make_unique<TIconv>("UTF-8", name);
        }
    }
    bool Usable() const { return FUtf8 || (FToDictionary->Valid() && FFromDictionary->Valid()); }

    bool Spell(const QString& word) override {
        // Held for conversion and lookup together, as they share the converter's state and the
        // Hunspell object.
        std::lock_guard guard(FLock);
        std::string encoded;
        return ToDictionary(word, encoded) && FHunspell.spell(encoded);
    }

    QStringList Suggest(const QString& word) override {
        std::lock_guard guard(FLock);
        std::string encoded;
        QStringList result;
        if (!ToDictionary(word, encoded))
            return result;
        for (const std::string& suggestion : FHunspell.suggest(encoded)) {
            std::string utf8;
            // A suggestion that cannot be converted to UTF-8 is left out; the others are still
            // returned.
            if (FUtf8)
                result << QString::fromStdString(suggestion);
            else if (FFromDictionary->Convert(suggestion, utf8))
                result << QString::fromStdString(utf8);
        }
        return result;
    }

private:
    bool ToDictionary(const QString& word, std::string& encoded) {
        const std::string utf8 = word.toStdString();
        if (FUtf8) {
            encoded = utf8;
            return true;
        }
        return FToDictionary->Convert(utf8, encoded);
    }

    std::mutex FLock;
    Hunspell FHunspell;
    bool FUtf8 = true;
    std::unique_ptr<TIconv> FToDictionary;
    std::unique_ptr<TIconv> FFromDictionary;
};

// Hunspell reports files it cannot open on the console and goes on with an
// empty dictionary: the files are tried first.
bool Readable(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

TSpellLibrarySource& Source() {
    // Created empty on the first call; the reference lets SetSpellLibrarySource replace it in
    // place.
    static TSpellLibrarySource source;
    return source;
}

} // namespace

TSpellLibrary HunspellLibrary() {
    TSpellLibrary library;
    library.Path = GetHunspellDllPath();
    library.Open = [](const QString& affPath, const QString& dicPath) -> std::unique_ptr<ISpellDictionary> {
        if (!Readable(affPath) || !Readable(dicPath))
            return nullptr;
        auto dictionary = std::make_unique<THunspellDictionary>(affPath, dicPath);
        if (!dictionary->Usable())
            return nullptr;
        return dictionary;
    };
    return library;
}

TSpellLibrarySource SetSpellLibrarySource(TSpellLibrarySource source) {
    // The old source is handed back so that a caller can restore it later.
    return std::exchange(Source(), std::move(source));
}

TSpellLibrary CurrentSpellLibrary() {
    return Source() ? Source()() : HunspellLibrary();
}
