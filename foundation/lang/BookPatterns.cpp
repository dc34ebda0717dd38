/*
 * Builds the list of text patterns that stand for Bible books and fills in the book names of the
 * current language. ApplyLanguageBookNames drives it: aliases first, then the patterns, then each
 * book's default name. LoadBookPatterns works out the set of languages and a signature of their
 * files, takes the patterns from a cache whose signature matches, and otherwise reads the language
 * files and writes the cache anew. The finished list and its shortest pattern length sit in one
 * shared state, which BookPatterns and MinPatternLength read.
 */
#include "foundation/lang/BookPatterns.h"

#include "foundation/base/FileIO.h"
#include "foundation/system/DebugLog.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/BookNames.h"
#include "foundation/versification/ovConst.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <climits>
#include <memory>

namespace {

// The list is null until it is loaded or first asked for. INT_MAX as the shortest length stands
// for "no patterns".
struct TPatternState {
    std::unique_ptr<TTntStringListWin9x> patterns;
    int minLength = INT_MAX;
};

TPatternState& State() {
    static TPatternState state;
    return state;
}

// The list owns the TBookNumber attached to each pattern. Duplicates are accepted because one
// pattern may stand for several books or come from several languages. It starts unsorted, and the
// callers sort it.
std::unique_ptr<TTntStringListWin9x> NewPatternList() {
    auto list = std::make_unique<TTntStringListWin9x>();
    list->SetOwnsObjects(true);
    list->SetCaseSensitive(false);
    list->SetDuplicates(TDuplicates::dupAccept);
    return list;
}

// The languages a language list names, sorted without duplicates (without
// regard to case), each in the spelling of the language folder's list.
TTntStringListWin9x LanguageSet(const std::string& languageList, const TbsCorePolyglot& core) {
    // Sorting makes the result independent of the order asked for: "german,english" and
    // "english,german" give the same signature and so share a cache.
    TTntStringListWin9x set;
    set.SetCaseSensitive(false);
    set.SetSorted(true);
    set.SetDuplicates(TDuplicates::dupIgnore);
    const auto add = [&](const QString& name) {
        const QString listed = core.ListedLanguage(name);
        if (!name.isEmpty())
            set.Add(listed.isEmpty() ? name : listed);
    };
    const QString list = UTF8ToWide(languageList).trimmed();
    // The star has this meaning when it is the whole list; in "*,german" it is looked up as a
    // language name like any other item.
    if (list == QLatin1String("*")) {
        for (const QString& name : core.Languages())
            add(name);
        return set;
    }
    if (!list.isEmpty()) {
        for (const QString& piece : list.split(u',')) {
            const QString item = piece.trimmed();
            // The current language is added even if the folder's list lacks it, whereas other
            // unlisted names are dropped.
            if (item.compare(QLatin1String("current"), Qt::CaseInsensitive) == 0)
                add(core.CurrentLang());
            else if (const QString listed = core.ListedLanguage(item); !listed.isEmpty())
                add(listed);
        }
    }
    // Reached for an empty list and for one that named no known language, such as a lone misspelt
    // name.
    if (set.IsEmpty()) {
        add(QStringLiteral("english"));
        add(core.CurrentLang());
    }
    return set;
}

// "VER.1|" and, per language, its name, the date of its file (milliseconds
// since 1970, -1 when missing) and "|".
QString Signature(const TTntStringList& languages, const QString& folder) {
    // With english dated 1000 and german missing this gives "VER.1|english1000|german-1|". A file
    // that is changed, added or removed, or another set of languages, yields a different text and
    // so makes the cache stale.
    QString signature = QStringLiteral("VER.1|");
    for (int i = 0; i < languages.Count(); ++i) {
        const QFileInfo file(folder + languages[i] + QStringLiteral(".lng"));
        const qint64 age = file.exists() ? file.lastModified().toMSecsSinceEpoch() : -1;
        signature += languages[i] + QString::number(age) + u'|';
    }
    return signature;
}

// The cached list when the cache's last line is the signature.
bool LoadFromCache(const QString& cacheFileName, const QString& signature, TTntStringListWin9x& patterns) {
    if (cacheFileName.isEmpty() || !QFileInfo::exists(cacheFileName))
        return false;
    TTntStringList lines;
    try {
        lines.LoadFromFile(cacheFileName);
    } catch (const std::exception&) {
        // The language files are read instead.
        DebugLogCaught(cacheFileName + QStringLiteral(" not read"));
        return false;
    }
    // The signature is written last, so a cache cut short fails this test as well as an outdated
    // one.
    if (lines.IsEmpty() || lines[lines.Count() - 1] != signature)
        return false;
    for (int i = 0; i < lines.Count() - 1; ++i) {
        const QString& line = lines[i];
        const qsizetype bar = line.indexOf(u'|');
        bool ok = false;
        // "12|gen" is the pattern "gen" for book 12. Without a bar ok stays false, and the line
        // counts as damage. Book 0 is accepted, as in the language files.
        const int book = bar < 0 ? 0 : line.left(bar).toInt(&ok);
        if (!ok || book < 0 || book > BibleBookCount) {
            patterns.Clear(); // a damaged cache is rebuilt
            return false;
        }
        // Stored as it stands: the patterns were folded before they went into the cache.
        patterns.AddObject(line.mid(bar + 1), new TBookNumber(book));
    }
    return true;
}

// The trimmed lines of the file's [Search.Patterns] section; false when the
// file cannot be read.
bool ReadPatternLines(const QString& fileName, std::vector<std::string>& lines) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read whole and cut into lines here: a read per line costs a buffer of
    // its own for each of the file's thousands of lines.
    const QByteArray data = file.readAll();
    bool inSection = false;
    for (qsizetype start = 0; start < data.size();) {
        qsizetype end = data.indexOf('\n', start);
        // The last line may lack its line feed; start then passes the end of the data and the loop
        // stops.
        if (end < 0)
            end = data.size();
        QByteArray line = data.mid(start, end - start);
        start = end + 1;
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Trimmed before the tests below, so that a "#" or "[" after leading spaces is still
        // recognised.
        if (line.startsWith(' '))
            line = line.trimmed();
        if (line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // The next header ends the section, and the rest of the file is not scanned.
            if (inSection)
                break;
            // An exact comparison: unlike the names in the INI classes, this one must match in
            // case.
            inSection = line.trimmed() == "[Search.Patterns]";
            continue;
        }
        if (inSection) {
            line = line.trimmed();
            if (!line.isEmpty())
                lines.push_back(line.toStdString());
        }
    }
    return true;
}

void RebuildFromLanguageFiles(const TTntStringList& languages, const QString& folder, TTntStringListWin9x& patterns) {
    TTntStringList pieces;
    for (int i = 0; i < languages.Count(); ++i) {
        std::vector<std::string> lines;
        // An unreadable file ends the rebuild here; what was read stays.
        if (!ReadPatternLines(folder + languages[i] + QStringLiteral(".lng"), lines))
            break;
        for (const std::string& line : lines) {
            // A line is pattern, book number and an optional flag, divided by bars. Lines with
            // fewer than two pieces, or with a book outside 0 to BibleBookCount, are skipped
            // without ending the rebuild.
            GlobalUtils::SplitStringW(UTF8ToWide(line), u'|', pieces);
            if (pieces.Count() < 2)
                continue;
            bool ok = false;
            const int book = pieces[1].toInt(&ok);
            if (!ok || book < 0 || book > BibleBookCount)
                continue;
            // "Gen|1" is folded before it is stored, while "Gen|1|1" keeps its pattern exactly as
            // written.
            const bool keepAsWritten = pieces.Count() > 2 && pieces[2] == QLatin1String("1");
            const QString pattern = keepAsWritten ? pieces[0] : Foldings::FoldTextAndQuotes(pieces[0]);
            patterns.AddObject(pattern, new TBookNumber(book));
        }
    }
}

void WriteCache(const QString& cacheFileName, const TTntStringListWin9x& patterns, const QString& signature) {
    if (cacheFileName.isEmpty())
        return;
    TTntStringList lines;
    // Runs before the list is sorted, so the cache keeps the reading order; LoadBookPatterns sorts
    // after either source.
    for (int i = 0; i < patterns.Count(); ++i) {
        const auto* number = dynamic_cast<const TBookNumber*>(patterns.Objects(i));
        lines.Add(QString::number(number ? number->Book : 0) + u'|' + patterns[i]);
    }
    lines.Add(signature);
    try {
        // Read back only with its signature, the last line: a cache file.
        WriteCacheFileAtomically(cacheFileName, lines.SaveToBytes());
    } catch (const std::exception&) {
        // Without a cache the next start reads the language files again.
        DebugLogCaught(cacheFileName + QStringLiteral(" not written"));
    }
}

QString NameOfBook(int book, const char* prefix) {
    const TbsCorePolyglot* core = GetCorePolyglot();
    if (!core)
        return {};
    return UTF8ToWide(core->ReadString("Books", prefix + std::to_string(book), ""));
}

// Counts the successful runs of ApplyLanguageBookNames. A caller can keep the number and compare
// it later to learn that the names were applied again; being atomic, it can be read from any
// thread.
std::atomic<int> AppliedBookNames{0};

} // namespace

// Before the first load this gives an empty sorted list, never null. The reference holds until
// LoadBookPatterns or FreeBookPatterns replaces or frees the list.
const TTntStringListWin9x& BookPatterns() {
    TPatternState& state = State();
    if (!state.patterns) {
        state.patterns = NewPatternList();
        state.patterns->SetSorted(true);
    }
    return *state.patterns;
}

int MinPatternLength() {
    return State().minLength;
}

void FreeBookPatterns() {
    State().patterns.reset();
    State().minLength = INT_MAX;
}

// Slots 2 and 3 both get the third alias, and slot 0 is left alone. A missing entry, or no
// language core at all, gives an empty name.
void LoadBookAliases() {
    for (int book = 1; book <= BibleBookCount; ++book) {
        TBookInfo& info = BookInfos(book);
        info.Names[1] = NameOfBook(book, "rc_bk_alias1_");
        info.Names[3] = NameOfBook(book, "rc_bk_alias3_");
        info.Names[2] = info.Names[3];
    }
}

void LoadBookPatterns(const std::string& languageList, const QString& cacheFileName) {
    const TbsCorePolyglot* core = GetCorePolyglot();
    // Filled apart from the shared state and moved in at the end, so an exception on the way
    // leaves the previous patterns in use. Without a language core an empty list is installed.
    auto patterns = NewPatternList();
    if (core) {
        const TTntStringListWin9x languages = LanguageSet(languageList, *core);
        const QString folder = core->LangsDir();
        const QString signature = Signature(languages, folder);
        if (!LoadFromCache(cacheFileName, signature, *patterns)) {
            RebuildFromLanguageFiles(languages, folder, *patterns);
            WriteCache(cacheFileName, *patterns, signature);
        }
    }
    // Sorted once after filling, which spares a sorted insertion per pattern.
    patterns->SetSorted(true);
    int shortest = INT_MAX;
    // Lengths are in UTF-16 code units; with no patterns the result stays INT_MAX.
    for (int i = 0; i < patterns->Count(); ++i)
        shortest = std::min(shortest, int((*patterns)[i].size()));
    State().patterns = std::move(patterns);
    State().minLength = shortest;
}

int BookNamesGeneration() {
    return AppliedBookNames.load();
}

void ApplyLanguageBookNames(const std::string& languageList, const QString& cacheFileName) {
    try {
        // The aliases have to be loaded first, since DefaultName below is copied from them.
        LoadBookAliases();
        LoadBookPatterns(languageList, cacheFileName);
        const TbsCorePolyglot* core = GetCorePolyglot();
        bool ok = false;
        int form = core ? QString::fromStdString(core->ReadString("Books", "rc_bk_def_alias", "1")).toInt(&ok) : 1;
        // "2" selects Names[2]; "4", "abc" or a missing core all fall back to form 1, which keeps
        // the index within the slots that LoadBookAliases fills.
        if (!ok || form < 1 || form > 3)
            form = 1;
        for (int book = 1; book <= BibleBookCount; ++book) {
            TBookInfo& info = BookInfos(book);
            info.DefaultName = info.Names[size_t(form)];
        }
        // Reached when all steps above have succeeded, so a failed run does not announce new
        // names.
        ++AppliedBookNames;
    } catch (const std::exception&) {
        TMessageBoxRequest request;
        request.text = QStringLiteral("The language file is corrupted (book names are missing). Please, reinstall the "
                                      "application.\rProgram behaviour may be unexpected");
        request.caption = QStringLiteral("Critical Error");
        request.flags = MB_ICONERROR;
        ShowMessageBox(request);
    }
}

// The hook owns the apply function and does not refer to this delegate. It replaces whatever the
// manager had in BeforeAllTranslate, and an empty function is allowed.
TLangChangingDelegate::TLangChangingDelegate(TbsPolyglotManager& manager, TApply apply) : FManager(manager) {
    FManager.BeforeAllTranslate = [apply = std::move(apply)](TbsPolyglotManager&) {
        if (apply)
            apply();
    };
}

TLangChangingDelegate::~TLangChangingDelegate() {
    // Uses the manager by reference, so the manager must outlive the delegate.
    FManager.BeforeAllTranslate = nullptr;
}
