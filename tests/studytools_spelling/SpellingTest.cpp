/*
 * Tests the spelling checker against small Hunspell dictionaries that each test writes into a
 * temporary folder. The fixture owns that folder, a settings file inside it and a checker working
 * on both; a test writes its dictionaries and settings, loads either directly or through Start,
 * and then asks about words, languages, stored settings and files on disk. The last test uses an
 * installed dictionary instead. Hooks replace the library source, the clock and the status
 * receiver for one scope, and a guard does the same for the system's data folders, so the order of
 * declarations in a test matters.
 */
#include "bookview/BookViewSettings.h"
#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/uUtils.h"
#include "studytools/spelling/SpellingSettings.h"
#include "studytools/spelling/ovSpell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

using namespace SpellingSettings;

// The status texts the loader shows, in order ("<restore>" for the end).
class TStatusRecorder final : public Utils::IStatusTextReceiver {
public:
    void ShowStatusText(const QString& text) override { Texts << text; }
    void RestoreStatusText() override { Texts << QStringLiteral("<restore>"); }
    QStringList Texts;
};

// Dictionaries written by the tests: a folder per case, a settings file,
// and a checker over them with Hunspell as the library.
class SpellingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test writes its files under
        // an invalid folder path.
        ASSERT_TRUE(dir.isValid());
        checker.SetLibrary(HunspellLibrary());
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // base.aff and base.dic in the folder; the word list is stored in the
    // encoding's bytes as given.
    QString Dictionary(const QString& folder, const QString& base, const std::string& encoding,
                       const std::string& words, bool withAff = true) {
        // The folder may be nested ("share1/hunspell"): mkpath makes the missing parents too and
        // accepts a folder that is already there, so several dictionaries can share one.
        QDir().mkpath(Path(folder));
        const QString stem = QDir(Path(folder)).filePath(base);
        // Without its .aff the .dic is still written, which gives the tests a file that looks like
        // a dictionary by name only.
        if (withAff)
            WriteFileAtomically(stem + QStringLiteral(".aff"), "SET " + encoding + "\nTRY esianrtolcdugmphbyfvkw\n");
        // A .dic begins with its number of entries, taken here from the line ends: English() has
        // seven words, so its file starts with "7". The last word needs its newline too, or the
        // count is one short.
        int count = 0;
        for (char c : words)
            count += c == '\n';
        WriteFileAtomically(stem + QStringLiteral(".dic"), std::to_string(count) + "\n" + words);
        return stem + QStringLiteral(".dic");
    }
    QString English() { return Dictionary(QStringLiteral("en"), QStringLiteral("en_XX"), "UTF-8", "the\ncat\nsat\non\nmat\nwith\nhello\n"); }

    // The order of these three members matters: ini takes its path from dir, and checker takes the
    // address of ini. They are destroyed in reverse, so the folder is removed only after the
    // checker and the settings are gone.
    QTemporaryDir dir;
    TTntMemIniFileEx ini{dir.filePath(QStringLiteral("config.ini"))};
    TRVHunSpellEx checker{&ini};
};

TEST_F(SpellingTest, DictionaryNameRule) {
    Dictionary(QStringLiteral("Spelling/English (US)"), QStringLiteral("index"), "UTF-8", "a\n");
    Dictionary(QStringLiteral("Spelling/Deutsch"), QStringLiteral("Index"), "UTF-8", "a\n");
    Dictionary(QStringLiteral("Spelling"), QStringLiteral("de_DE"), "UTF-8", "a\n", false);
    Dictionary(QStringLiteral("Spelling"), QStringLiteral("en_GB"), "UTF-8", "a\n");
    Dictionary(QStringLiteral("Spelling"), QStringLiteral("fr"), "UTF-8", "a\n");
    // Only the .dic changes its name; fr.aff stays as it was, so the pair must still be recognised
    // when the extension is in capitals.
    QFile::rename(Path(QStringLiteral("Spelling/fr.dic")), Path(QStringLiteral("Spelling/fr.DIC")));
    const struct {
        const char* path;
        const char* base;
        const char* language;
    } cases[] = {
        {"Spelling/English (US)/index.dic", "index", "English (US)"}, // the folder names an "index" dictionary
        {"Spelling/Deutsch/Index.dic", "Index", "Index"},             // only "index" exactly
        {"Spelling/de_DE.dic", "de_DE", ""},                          // no .aff: not a dictionary
        {"Spelling/en_GB.dic", "en_GB", "en_GB"},
        {"Spelling/fr.DIC", "fr", "fr"},                              // the last four characters go
    };
    for (const auto& c : cases) {
        const TSpellDictionaryName name = SplitSpellDictionaryPath(Path(QString::fromUtf8(c.path)));
        EXPECT_EQ(name.BaseName, QString::fromUtf8(c.base)) << c.path;
        EXPECT_EQ(name.Language, QString::fromUtf8(c.language)) << c.path;
    }
    // Nothing is left once the four characters of the extension are removed: an empty name gives
    // an empty language.
    EXPECT_EQ(SplitSpellDictionaryPath(QStringLiteral(".dic")).Language, QString());
}

TEST_F(SpellingTest, LoadingListsEveryDictionaryAndLoadsTheEnabledOnes) {
    const QString english = English();
    const QString disabled = Dictionary(QStringLiteral("off"), QStringLiteral("xx_OFF"), "UTF-8", "zzz\n");
    const QString noAff = Dictionary(QStringLiteral("bare"), QStringLiteral("de_DE"), "UTF-8", "hallo\n", false);
    const QString custom = Dictionary(QStringLiteral("user"), QStringLiteral("mine"), "UTF-8", "own\n");
    const QString latin = Dictionary(QStringLiteral("lat"), QStringLiteral("fr_XX"), "ISO8859-1", "caf\xe9\n");
    // The list is joined by '|'. Its first path is in capitals, so it disables the dictionary only
    // if paths compare without case; the second names a file that does not exist and must do no
    // harm.
    Config::Write(ini, kDisabledDictionaries, disabled.toUpper() + u'|' + Path(u"gone.dic"_s));
    // The custom file is also among the files loaded below, and it has an .aff, so only its role
    // as the custom dictionary can keep it out of the languages.
    checker.SetCustomDictionaryFile(custom);
    TStatusRecorder status;
    // Declared after status, so the hook ends before the recorder it points to.
    const TScopedHook<Utils::IStatusTextReceiver*> receiver(Utils::SetStatusTextReceiver, &status);

    checker.LoadDictionaries({english, disabled, noAff, custom, latin});
    // Runs whatever is queued for this thread before the texts are compared. The known list is
    // still empty afterwards, so handling events alone does not write it; FlushPendingSettings
    // does.
    QCoreApplication::processEvents();

    EXPECT_EQ(checker.Languages(), (QStringList{u"en_XX"_s, u"fr_XX"_s}));
    EXPECT_EQ(checker.ItemCount(), 3) << "and the ignore rules last";
    // The numbering counts every file, the disabled one too.
    EXPECT_EQ(status.Texts, (QStringList{u"Loading spelling dictionary 1/5 for language \"en_XX\"..."_s,
                                         u"Loading spelling dictionary 5/5 for language \"fr_XX\"..."_s,
                                         u"<restore>"_s}));
    // Written on this (the GUI) thread only when handed over.
    EXPECT_EQ(Config::Read(ini, kKnownDictionaries), QString());
    checker.FlushPendingSettings();
    // The value is a flat list of pairs, file then language. The disabled dictionary is in it; the
    // one without an .aff and the custom one are not.
    EXPECT_EQ(Config::Read(ini, kKnownDictionaries),
              QStringList({english, u"en_XX"_s, disabled, u"xx_OFF"_s, latin, u"fr_XX"_s}).join(u'|'));
    EXPECT_FALSE(checker.CheckWord(u"zzz"_s)) << "listed, not loaded";
}

TEST_F(SpellingTest, WordsAreCheckedInTheDictionarysEncoding) {
    // The words are Latin-1 bytes, one per accented letter. A hex escape takes in every hex digit
    // that follows, so "\xef" may stand before "ve" only because 'v' is not one.
    const QString latin = Dictionary(QStringLiteral("lat"), QStringLiteral("fr_XX"), "ISO8859-1", "caf\xe9\nna\xefve\n");
    checker.LoadDictionaries({latin});
    EXPECT_TRUE(checker.CheckWord(u"café"_s));
    EXPECT_TRUE(checker.CheckWord(u"naïve"_s));
    EXPECT_FALSE(checker.CheckWord(u"cafe"_s));
    EXPECT_FALSE(checker.CheckWord(u"caféж"_s)) << "a letter the encoding lacks";
    EXPECT_TRUE(checker.Suggestions(u"cafe"_s).contains(u"café"_s));
    EXPECT_TRUE(checker.CheckWord(u"café"_s, u"FR_xx"_s)) << "the language compares without case";
    EXPECT_FALSE(checker.CheckWord(u"café"_s, u"en_XX"_s));
}

TEST_F(SpellingTest, IgnoreRulesCustomWordsAndIgnoreAll) {
    checker.LoadDictionaries({English()});
    checker.AddToCustom(u"Orvanto"_s);
    checker.IgnoreAll(u"wiht"_s);
    const struct {
        const char* word;
        bool upper, digits, correct;
    } cases[] = {
        {"hello", true, true, true},   {"helo", true, true, false},  {"x", false, false, true}, // too short to check
        {"NASA", true, true, true},    {"NASA", false, true, false}, {"abc1", true, true, true},
        {"abc1", true, false, false},  {"Привет", true, true, false}, // Cyrillic goes through the dictionaries
        {"ПРИВЕТ", true, true, true},  {"Orvanto", false, false, true}, {"orvanto", false, false, false},
        {"wiht", false, false, true},
    };
    // The settings change between checks and nothing is reloaded, so each check must go by the
    // values just written. The custom and ignored words run with both rules off, so neither rule
    // can be what accepts them; "orvanto" fails because a custom word matches only in its own
    // case.
    for (const auto& c : cases) {
        Config::Write(ini, BookViewSettings::kSpellIgnoreUppercase, c.upper);
        Config::Write(ini, BookViewSettings::kSpellIgnoreWordsWithNumbers, c.digits);
        EXPECT_EQ(checker.CheckWord(QString::fromUtf8(c.word)), c.correct) << c.word << c.upper << c.digits;
    }
    checker.ClearIgnoreAll();
    EXPECT_FALSE(checker.CheckWord(u"wiht"_s));
}

TEST_F(SpellingTest, CustomDictionaryFile) {
    const QString file = Path(u"customdct.txt"_s);
    // Read: UTF-16LE without a mark, CR LF lines.
    WriteFileAtomically(file, std::string("b\0e\0t\0a\0\r\0\n\0A\0l\0p\0h\0a\0", 22));
    // The 22 bytes are eleven UTF-16 units: "beta", CR, LF, "Alpha". The length is passed
    // explicitly because a plain literal would end at its first zero byte.
    checker.SetCustomDictionaryFile(file);
    EXPECT_EQ(checker.CustomWords(), (QStringList{u"Alpha"_s, u"beta"_s})) << "sorted with regard to case";
    checker.AddToCustom(u"Zeta"_s);
    checker.SetCustomDictionaryFile(Path(u"other.txt"_s)); // saves to the first file
    // Capitals sort before small letters, hence Alpha, Zeta, beta. Line ends stand between words
    // and not after the last: 5 + 2 + 4 + 2 + 4 = 17 units, 34 bytes.
    EXPECT_EQ(ReadFileBytes(file), std::string("A\0l\0p\0h\0a\0\r\0\n\0Z\0e\0t\0a\0\r\0\n\0b\0e\0t\0a\0", 34));
    EXPECT_TRUE(checker.CustomWords().isEmpty()) << "the new file does not exist";
    EXPECT_FALSE(QFileInfo::exists(Path(u"other.txt"_s)));

    // An odd length is never read, and never written over.
    const std::string odd("w\0o\0r\0d\0!", 9);
    WriteFileAtomically(file, odd);
    checker.AddToCustom(u"kept"_s);
    // Four whole units and one byte left over: the file is refused as a whole, so not even "word"
    // is taken from it.
    checker.SetCustomDictionaryFile(file);
    EXPECT_EQ(checker.CustomWords(), QStringList{u"kept"_s}) << "the words in memory stay";
    // Leaving a file normally saves the words in memory to it, as with the first file above.
    // "kept" is in memory here, yet the file that could not be read must keep its bytes.
    checker.SetCustomDictionaryFile(Path(u"third.txt"_s));
    EXPECT_EQ(ReadFileBytes(file), odd);
}

TEST_F(SpellingTest, EmptiedListDeletesTheFileButAnUnreadFileStays) {
    const QString file = Path(u"customdct.txt"_s);
    const std::string one("o\0n\0e\0", 6);
    WriteFileAtomically(file, one);
    Config::Write(ini, kCustomDictionaryPath, file);
    // Never read in this run (no library, or the loader had not finished).
    checker.SaveCustomDictionaryOnExit();
    EXPECT_EQ(ReadFileBytes(file), one);

    // A second checker on the same settings, which does read the file. SetLibrary is not called on
    // it: the custom words are read and saved without that.
    TRVHunSpellEx reader(&ini);
    reader.SetCustomDictionaryFile(file);
    // Fatal on purpose: unless the word was really read, the deletion below would prove nothing.
    ASSERT_EQ(reader.CustomWords(), QStringList{u"one"_s});
    reader.RemoveFromCustom(u"one"_s);
    reader.SaveCustomDictionaryOnExit();
    EXPECT_FALSE(QFileInfo::exists(file)) << "an empty list deletes the file";
}

TEST_F(SpellingTest, WithoutAUsableLibraryNothingStarts) {
    // An empty library takes the place of the real one while the test runs. Start then has nothing
    // to load, so loading counts as finished although spelling is unavailable.
    const TScopedHook<TSpellLibrarySource> library(SetSpellLibrarySource, [] { return TSpellLibrary{}; });
    const QString custom = Path(u"customdct.txt"_s);
    Config::Write(ini, kCustomDictionaryPath, custom);
    checker.Start();
    EXPECT_TRUE(checker.DictionariesLoaded());
    EXPECT_FALSE(checker.SpellingAvailable());
    // Start makes a missing custom file when there is a library, as the next test shows; without
    // one it leaves the disk alone.
    EXPECT_FALSE(QFileInfo::exists(custom));
    checker.WaitForDictionaries(); // returns at once
}

TEST_F(SpellingTest, WaitGivesAStuckLoaderFiveSeconds) {
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    const QString english = English();
    const TScopedHook<TSpellLibrarySource> library(SetSpellLibrarySource, [&] {
        TSpellLibrary stuck = HunspellLibrary();
        // The real opener is copied before Open is replaced. The new one holds that copy by value,
        // since the locals of this function are gone when it is called, while the lock and the
        // flag belong to the test and are held by reference.
        const TSpellDictionaryOpener open = stuck.Open;
        stuck.Path = u"stuck"_s;
        stuck.Open = [&, open](const QString& aff, const QString& dic) {
            std::unique_lock guard(lock);
            released.wait(guard, [&] { return release; });
            return open(aff, dic);
        };
        return stuck;
    });
    uint32_t now = 1000;
    // Each reading of the clock moves it on by 700 ms, so the five seconds pass in a few readings
    // and not in real time.
    const TScopedHook<TTickCountSource> clock(SetTickCountSource, [&] { return now += 700; });
    Config::Write(ini, kCustomDictionaryPath, Path(u"customdct.txt"_s));
    checker.SetDictionaryFileSource([english] { return QStringList{english}; });
    checker.Start();
    // The checks up to the release are EXPECT, not ASSERT: returning early would destroy the lock
    // and the condition while the loader still waits on them.
    EXPECT_FALSE(checker.DictionariesLoaded());
    const uint32_t before = now;
    checker.WaitForDictionaries();
    EXPECT_FALSE(checker.DictionariesLoaded());
    EXPECT_GE(now - before, 5000u);
    // Two steps of slack: one for the reading that starts the wait, one for overshooting the
    // limit. With one reading at the start and one a round, the wait ends at the ninth, 6300 ms,
    // below 6400.
    EXPECT_LT(now - before, 5000u + 2 * 700u) << "no longer than the limit";
    {
        // The flag is set under the lock the loader tests it with, so the loader either sees it or
        // is already waiting when the notification comes.
        std::lock_guard guard(lock);
        release = true;
    }
    released.notify_all();
    now += 1; // a fresh wait
    // One wait may not be enough: the made clock can use up the limit before the loader's thread
    // has really finished.
    while (!checker.DictionariesLoaded())
        checker.WaitForDictionaries();
    // Loading may have finished just after the loop's last wait gave up. This call follows the
    // finished load, and the known list is expected in the settings below without a call to
    // FlushPendingSettings.
    checker.WaitForDictionaries();
    EXPECT_TRUE(checker.SpellingAvailable());
    EXPECT_TRUE(checker.CheckWord(u"cat"_s));
    EXPECT_EQ(Config::Read(ini, kKnownDictionaries), english + u"|en_XX"_s);
    EXPECT_TRUE(QFileInfo::exists(Path(u"customdct.txt"_s))) << "made empty at the start";
}

TEST_F(SpellingTest, DisablingAndEnablingInThePreferences) {
    const QString english = English();
    const QString latin = Dictionary(QStringLiteral("lat"), QStringLiteral("fr_XX"), "ISO8859-1", "caf\xe9\n");
    checker.LoadDictionaries({english, latin});
    checker.FlushPendingSettings();
    Config::Write(ini, kDisabledDictionaries, latin);
    // No file list is passed: between the two calls only the disabled list changes, and it alone
    // must drop the dictionary and bring it back.
    checker.ApplyDictionarySettings();
    EXPECT_EQ(checker.Languages(), QStringList{u"en_XX"_s});
    EXPECT_FALSE(checker.CheckWord(u"café"_s));
    Config::Write(ini, kDisabledDictionaries, QString());
    checker.ApplyDictionarySettings();
    EXPECT_EQ(checker.Languages(), (QStringList{u"en_XX"_s, u"fr_XX"_s}));
    EXPECT_TRUE(checker.CheckWord(u"café"_s));
}

// The system's data folders are $XDG_DATA_DIRS while it lives.
class TDataDirs {
public:
    // The old value is read in the initialisers, before the body overwrites it. The folders keep
    // their order, which is the order they are searched in.
    explicit TDataDirs(const QStringList& folders)
        : FOld(qgetenv("XDG_DATA_DIRS")), FHad(qEnvironmentVariableIsSet("XDG_DATA_DIRS")) {
        qputenv("XDG_DATA_DIRS", QFile::encodeName(folders.join(u':')));
    }
    ~TDataDirs() {
        if (FHad)
            qputenv("XDG_DATA_DIRS", FOld);
        else
            qunsetenv("XDG_DATA_DIRS");
    }

private:
    QByteArray FOld;
    // Tells an unset variable from an empty one, for which FOld is empty alike; the destructor
    // must unset the first and put back the second.
    bool FHad;
};

// The system's Hunspell dictionaries (Debian's hunspell-en-us and its kin)
// count beside those of the module folders; a module folder's dictionary
// of the same language goes first and alone.
TEST_F(SpellingTest, SystemDictionariesCountBesideModuleFolders) {
    const QString moduleEnglish = English();
    const QString systemEnglish = Dictionary(u"share1/hunspell"_s, u"en_XX"_s, "UTF-8", "colour\n");
    const QString german = Dictionary(u"share1/hunspell"_s, u"de_XX"_s, "UTF-8", "katze\n");
    const QString french = Dictionary(u"share2/hunspell"_s, u"fr_XX"_s, "UTF-8", "chat\n");
    const QString noAff = Dictionary(u"share2/hunspell"_s, u"xx"_s, "UTF-8", "a\n", false);
    QDir().mkpath(Path(u"empty"_s));
    // One folder has no hunspell folder in it and one does not exist; neither may add a file or
    // end the search. The guard lives to the end of the test because LoadDictionaries below looks
    // the folders up again.
    const TDataDirs data({Path(u"share1"_s), Path(u"empty"_s), Path(u"gone"_s), Path(u"share2"_s)});

    // Files come folder by folder and by name within each, so de_XX precedes en_XX though it was
    // written later. The file without an .aff is still listed here; it drops out when the
    // dictionaries are loaded.
    EXPECT_EQ(SystemSpellDictionaryFiles(), (QStringList{german, systemEnglish, french, noAff}));
    // The module's en_XX removes the system's en_XX and goes first; the other languages keep their
    // order.
    EXPECT_EQ(SpellDictionaryFiles({moduleEnglish}, SystemSpellDictionaryFiles()),
              (QStringList{moduleEnglish, german, french, noAff}));
    EXPECT_EQ(SpellDictionaryFiles({}, SystemSpellDictionaryFiles()),
              (QStringList{german, systemEnglish, french, noAff}));

    // With no dictionary among the module folders, the system's make
    // spelling available and are listed for the Preferences.
    checker.LoadDictionaries();
    checker.FlushPendingSettings();
    checker.UpdateSpellingAvailable();
    EXPECT_EQ(checker.Languages(), (QStringList{u"de_XX"_s, u"en_XX"_s, u"fr_XX"_s}));
    EXPECT_TRUE(checker.SpellingAvailable());
    EXPECT_TRUE(checker.CheckWord(u"katze"_s));
    EXPECT_EQ(Config::Read(ini, kKnownDictionaries),
              QStringList({german, u"de_XX"_s, systemEnglish, u"en_XX"_s, french, u"fr_XX"_s}).join(u'|'));
}

// Debian's en_US, as the program finds it among its dictionaries.
TEST_F(SpellingTest, InstalledEnglishDictionary) {
    const QString installed = QStringLiteral("/usr/share/hunspell/en_US.dic");
    // The test needs this dictionary on the machine: it fails without it and is not skipped.
    ASSERT_TRUE(QFileInfo::exists(installed)) << "hunspell-en-us";
    Config::Write(ini, kCustomDictionaryPath, Path(u"customdct.txt"_s));
    // Limits the checker to this one file, so what else is installed cannot change the answers.
    checker.SetDictionaryFileSource([installed] { return QStringList{installed}; });
    checker.Start();
    while (!checker.DictionariesLoaded())
        checker.WaitForDictionaries();
    checker.WaitForDictionaries();
    EXPECT_TRUE(checker.SpellingAvailable());
    EXPECT_TRUE(checker.CheckWord(u"receive"_s));
    EXPECT_FALSE(checker.CheckWord(u"recieve"_s));
    EXPECT_TRUE(checker.Suggestions(u"recieve"_s).contains(u"receive"_s));
    EXPECT_TRUE(checker.CheckWord(u"receive"_s, u"en_US"_s));
    EXPECT_FALSE(checker.CheckWord(u"receive"_s, u"de_DE"_s)) << "no dictionary of that language";
}

} // namespace
