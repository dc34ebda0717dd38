/*
 * Serves the verses of one Bible text, together with the cross-references, headings and paragraph
 * marks gathered from it. A volume made from a listing stays closed until a call needs its text;
 * Open then does the work once, under a lock, and remembers a failure. Opening also provides the
 * side index, an SQLite file built from the verses whenever the line index was rebuilt.
 * GetVerseText is the main path: stored marks are looked up, the raw verse is read, rules are
 * applied, formatting is inserted and the result is turned into UTF-8. Marks and used letters have
 * locks of their own.
 */
#include "store/TVolume.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "markup/tags/Filters.h"
#include "markup/tags/HtmlFmt.h"
#include "store/BibleListing.h"
#include "store/StoreSettings.h"
#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"
#include "store/TBibleHL.h"
#include "store/TBibleModule.h"

#include <QFile>
#include <QFileInfo>

namespace {

// These two stand in the settings in place of a dictionary id: SetDictionary turns the first into
// the dictionary the text itself names and the second into an empty id.
const QLatin1String ModuleDefault("_module_default_");
const QLatin1String ViewDefault("_view_default_");

QString SettingsSection(const QString& name) {
    return QStringLiteral("bible:") + name;
}

void CheckVerseIndex(int verseIndex) {
    if (verseIndex < 1 || verseIndex > BibleVerseCount)
        throw ERangeError(QStringLiteral("Verse index %1 is outside the Bible").arg(verseIndex));
}

} // namespace

// Opens the text at once, so errors leave the constructor instead of being kept in FOpenError. No
// lock is taken, as no other thread can know the object yet.
TVolume::TVolume(std::unique_ptr<TBibleModule> module, const QStringList& settingsValues)
    : FModule(std::move(module)), FMarkedVerses(size_t(BibleVerseCount) + 1, false) {
    if (!FModule)
        throw EInvalidOperation("A volume needs a Bible text");
    FModule->OpenIndex();
    FName = QFileInfo(FModule->TextPath()).completeBaseName();
    FProperties.LoadProperties(FModule->GetTrailingProperties(), FModule->IsUtf8(), FName, settingsValues);
    FSideIndexPath = MakeCacheFileName(FModule->TextPath(), QStringLiteral(".idx3"));
    OpenLocked();
    FOpened.store(true, std::memory_order_release);
}

TVolume::TVolume(const QString& textPath, const TBibleListing& listing, const QStringList& settingsValues)
    : FModule(std::make_unique<TBibleModule>(textPath, false)), FMarkedVerses(size_t(BibleVerseCount) + 1, false) {
    FName = QFileInfo(textPath).completeBaseName();
    FProperties.LoadProperties(listing.Properties, listing.Utf8, FName, settingsValues);
    // A prepared copy of the side index is adopted when the volume opens:
    // listing a Bible touches no file of its own.
    FSideIndexPath = MakeCacheFileName(textPath, QStringLiteral(".idx3"));
}

TVolume::~TVolume() = default;

QStringList TVolume::SettingsValues(const QString& name) {
    QStringList values;
    if (TTntMemIniFileEx* ini = GetConfigIni()) {
        TTntStringList lines;
        ini->ReadSectionValues(SettingsSection(name), lines);
        for (int i = 0; i < lines.Count(); ++i)
            values.append(lines[i]);
    }
    return values;
}

// --- Opening ----------------------------------------------------------------

void TVolume::Open() const {
    // Pairs with the release store below: a thread that reads true here also sees the index and
    // tables written before it, and takes no lock.
    if (FOpened.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(FOpenLock);
    // Another thread may have finished opening while this one waited. The mutex already orders the
    // memory, so a relaxed load is enough.
    if (FOpened.load(std::memory_order_relaxed))
        return;
    if (FOpenError.isEmpty()) {
        try {
            OpenLocked();
            FOpened.store(true, std::memory_order_release);
            return;
        } catch (const std::exception& e) {
            FOpenError = FormatMessage(GetMessageText("rc_error_opening_bible_file"),
                                       {GetFileName(), QString::fromUtf8(e.what())});
            DebugLog(FOpenError);
        }
    }
    throw EVolumeOpenError(FOpenError);
}

bool TVolume::IsOpen() const {
    return FOpened.load(std::memory_order_acquire);
}

// Called with FOpenLock held, or from the constructor. A rebuilt line index leads to a new side
// index, otherwise an existing one is opened. When there is neither, the three tables stay null,
// which means the text has no such marks.
void TVolume::OpenLocked() const {
    GetCacheFileName(FModule->TextPath(), QStringLiteral(".idx3"));
    FModule->OpenIndex();
    if (FModule->IndexRebuilt()) {
        // Whatever was cached for the old text is stale.
        DeleteCacheFilesOf(FModule->TextPath(), FModule->IndexPath());
        BuildSideIndex();
        // The listing of the text as now indexed, for the next start.
        SaveBibleListing(FModule->TextPath(), {FModule->IsUtf8(), false, FModule->GetTrailingProperties()});
    } else if (QFileInfo::exists(FSideIndexPath))
        OpenSideIndex();
}

TBibleModule& TVolume::Module() const {
    Open();
    return *FModule;
}

// --- Side index -------------------------------------------------------------

void TVolume::MakeTables(const std::shared_ptr<sqlite3>& connection) const {
    // The tables use the volume's connection; the volume closes it.
    FXrefs = std::make_unique<TBXrefs>(FSideIndexPath, connection, "xrefs", false, FName, false);
    FHeadings = std::make_unique<TBHeadings>(FSideIndexPath, connection, "headings", false, FName);
    FParagraphs = std::make_unique<TBParas>(FSideIndexPath, connection, "paragraphs", false, FName);
}

// The tables go before the connection they share. With it closed the file can be deleted, also on
// Windows, which refuses to delete an open database.
void TVolume::DropSideIndex() const {
    FXrefs.reset();
    FHeadings.reset();
    FParagraphs.reset();
    FSideIndex.reset();
}

void TVolume::OpenSideIndex() const {
    try {
        // Held in a local until the three tables are found, so a file that fails the check is
        // closed on leaving the try, before BuildSideIndex deletes it. An error in that rebuild is
        // not caught here and reaches the caller.
        TSharedConnection connection = ShareConnection(sql_open(FSideIndexPath));
        for (const char* table : {"xrefs", "headings", "paragraphs"})
            if (!sql_table_exists(connection.get(), table))
                throw Exception(QStringLiteral("The side index lacks the table ") + QString::fromLatin1(table));
        FSideIndex = std::move(connection);
        MakeTables(FSideIndex);
    } catch (const std::exception& e) {
        // A damaged side index (a prepared copy from a package included) is
        // made again from the text.
        DebugLog(QStringLiteral("Side index of ") + FName + QStringLiteral(" rebuilt: ") + QString::fromUtf8(e.what()));
        DropSideIndex();
        BuildSideIndex();
    }
}

// Makes the side index from nothing, in one transaction, while the line index sits under another
// name. That file's presence is the sign that both are complete, so it comes back last and is
// deleted on failure.
void TVolume::BuildSideIndex() const {
    DropSideIndex();
    QFile::remove(FSideIndexPath);
    // Until the side index is whole the line index is set aside, so that a
    // run ending in the middle leaves nothing that looks current.
    const QString lineIndex = FModule->IndexPath();
    const QString setAside = lineIndex + QStringLiteral(".building");
    // QFile::rename does not overwrite, so a file left by a run cut short has to go first.
    QFile::remove(setAside);
    const bool lineIndexSetAside = QFile::rename(lineIndex, setAside);
    try {
        FSideIndex = ShareConnection(sql_open(FSideIndexPath));
        // A build cut short is thrown away whole (the line index is set
        // aside until it is done), so it need not wait for the disk.
        sql_exec(FSideIndex.get(), "pragma synchronous=off");
        sql_exec(FSideIndex.get(), "pragma journal_mode=memory");
        MakeTables(FSideIndex);
        FXrefs->CreateTable();
        FHeadings->CreateTable();
        FParagraphs->CreateTable();
        {
            TSqlTransaction transaction(FSideIndex.get());
            // The verses as GetVerseText gives them with every rule; taken
            // from each book in place when they are stored that way.
            const bool asStored = FModule->IsUtf8() && FProperties.VerseRules().empty();
            for (int book = 1; book <= BibleBookCount; ++book) {
                if (!HasVerse(FirstVerseOfBook(book)))
                    continue;
                const std::shared_ptr<const TBookBytes> bytes = FModule->LoadBook(book);
                // Declared outside the block that fills it, because text is a view into it while
                // the three tables read the verse.
                std::string processed;
                for (int v = bytes->FirstVerse(); v <= bytes->LastVerse(); ++v) {
                    std::string_view text = bytes->Verse(v);
                    if (!asStored && !text.empty()) {
                        processed = std::string(text);
                        // Rules come before the conversion, as in GetVerseText, since they work on
                        // the text in its own code page. The view is set last: either step
                        // replaces the string and would leave an earlier view dangling.
                        if (!FProperties.VerseRules().empty())
                            processed = FProperties.ApplyTextRules(std::move(processed), v, {}, rulesAll);
                        if (!FModule->IsUtf8())
                            processed = GlobalUtils::CodePageToUTF8(processed, FProperties.CodePage());
                        text = processed;
                    }
                    const TBCV bcv = VerseIndexToBCV(v);
                    FXrefs->IndexVerse(bcv, text);
                    FHeadings->IndexVerse(bcv, text);
                    FParagraphs->IndexVerse(bcv, text);
                }
            }
            transaction.Commit();
        }
        // A text without any of the three keeps no file. The next start then finds none and leaves
        // the tables null, without reading the verses again.
        if (!FXrefs->HasRows() && !FHeadings->HasRows() && !FParagraphs->HasRows()) {
            DropSideIndex();
            QFile::remove(FSideIndexPath);
        }
    } catch (...) {
        DropSideIndex();
        QFile::remove(FSideIndexPath);
        QFile::remove(FSideIndexPath + QStringLiteral("-journal"));
        // Without a line index the next start builds both again.
        QFile::remove(setAside);
        QFile::remove(lineIndex);
        throw;
    }
    if (lineIndexSetAside)
        QFile::rename(setAside, lineIndex);
}

TBXrefs* TVolume::GetXrefs() const {
    Open();
    return FXrefs.get();
}

TBHeadings* TVolume::GetHeadings() const {
    Open();
    return FHeadings.get();
}

TBParas* TVolume::GetParagraphs() const {
    Open();
    return FParagraphs.get();
}

// The pointer alone does not tell: the side index is kept as soon as one table has rows, so a text
// with headings only has an empty cross-reference table as well.
bool TVolume::HasXrefs() const {
    Open();
    return FXrefs && FXrefs->HasRows();
}

bool TVolume::HasHeadings() const {
    Open();
    return FHeadings && FHeadings->HasRows();
}

bool TVolume::HasParagraphs() const {
    Open();
    return FParagraphs && FParagraphs->HasRows();
}

TBCVRs TVolume::GetXrefsInRange(TBCV first, TBCV last) const {
    Open();
    if (!FXrefs)
        return {};
    return FXrefs->GetXrefsInRange({first, last}, true);
}

// --- Text -------------------------------------------------------------------

std::string TVolume::GetRawVerseText(int verseIndex) {
    Open();
    return FModule->GetVerse(verseIndex);
}

void TVolume::LoadMarksLocked(TBibleHL& highlights) {
    highlights.LoadMarkedVerses(FName, FMarkedVerses);
    FMarkedLoaded = true;
}

std::string TVolume::GetVerseText(int verseIndex, TBibleHL* highlights, const TBibleProperties::TRuleFilter& filter,
                                  const TTagDataList* formatItems, int ruleMode) {
    CheckVerseIndex(verseIndex);
    Open();
    TTagDataList formats;
    if (highlights) {
        std::lock_guard guard(FMarksLock);
        // The flags come from the first highlights object passed and are then kept, so a switch to
        // another one needs ResetMarkedVerses first.
        if (!FMarkedLoaded)
            LoadMarksLocked(*highlights);
        if (FMarkedVerses[size_t(verseIndex)])
            highlights->GetVerseMarks(FName, VerseIndexToBCV(verseIndex), formats);
    }

    std::string text;
    try {
        text = GetRawVerseText(verseIndex);
    } catch (const ERangeError&) {
        throw;
    } catch (const Exception& e) {
        throw Exception(FormatMessage(QStringLiteral("Error getting text from %s: %s\nvsindex:%d, vsize:%d"),
                                      {FName, e.Message(), QString::number(verseIndex),
                                       QString::number(FModule->VerseLength(verseIndex))}));
    }
    // An empty verse goes back as it is, even if marks are stored for it.
    if (text.empty())
        return text;
    if (ruleMode > rulesNone && !FProperties.VerseRules().empty())
        text = FProperties.ApplyTextRules(std::move(text), verseIndex, filter, ruleMode);
    if (formatItems) {
        std::string unused;
        for (const TTagData& item : *formatItems)
            HtmlFmt::AddRange({}, item.StartPos, unused, formats, item.Kind, item.Value, item.EndPos);
    }
    if (!formats.empty())
        text = InsertFormats(std::move(text), formats);
    // Conversion comes last because rules and format positions refer to bytes of the text's own
    // code page. Converted earlier, a letter such as é, one byte in Windows-1252 and two in UTF-8,
    // would shift each position after it by one.
    if (!FModule->IsUtf8())
        text = GlobalUtils::CodePageToUTF8(text, FProperties.CodePage());
    return text;
}

// JoinPairedTags leaves in tagStore what SplitPairedTags needs to put the tags back, so the two
// calls belong together and must get the same store.
std::string TVolume::InsertFormats(std::string text, TTagDataList& formats) const {
    std::vector<std::string> tagStore;
    Filters::JoinPairedTags(text, tagStore);
    // Positions in a UTF-8 text count UTF-16 units, in other texts bytes. ApplyVerseFormat makes
    // the same choice when it records a range; if the two differed, marks would land on the wrong
    // letters.
    if (FModule->IsUtf8()) {
        QString formatted;
        HtmlFmt::InsertTagsW(UTF8ToWide(text), formats, formatted);
        text = WideToUTF8(formatted);
    } else {
        std::string formatted;
        HtmlFmt::InsertTags(text, formats, formatted);
        text = std::move(formatted);
    }
    Filters::SplitPairedTags(text, tagStore);
    return text;
}

void TVolume::ApplyVerseFormat(TBibleHL& highlights, int verseIndex, uint8_t kind, const std::string& value,
                               int first, int last) {
    CheckVerseIndex(verseIndex);
    const TBCV bcv = VerseIndexToBCV(verseIndex);
    const std::string raw = GetRawVerseText(verseIndex);
    // Held from reading the marks to saving them, so that two changes made through this volume
    // cannot overwrite each other.
    std::lock_guard guard(FMarksLock);
    TTagDataList formats;
    highlights.GetVerseMarks(FName, bcv, formats);
    if (FModule->IsUtf8()) {
        QString unused;
        HtmlFmt::AddRangeW(UTF8ToWide(raw), first, unused, formats, kind, value, last);
    } else {
        std::string unused;
        HtmlFmt::AddRange(raw, first, unused, formats, kind, value, last);
    }
    highlights.SaveVerseMarks(FName, bcv, formats);
    // A merge that leaves no format clears the flag. FMarkedLoaded stays as it is, so if the flags
    // were never loaded, the first GetVerseText with highlights still loads them.
    FMarkedVerses[size_t(verseIndex)] = !formats.empty();
}

// Until a GetVerseText with highlights loads the flags again, IsVerseMarked answers false, except
// for verses marked through ApplyVerseFormat in the meantime.
void TVolume::ResetMarkedVerses() {
    std::lock_guard guard(FMarksLock);
    FMarkedVerses.assign(size_t(BibleVerseCount) + 1, false);
    FMarkedLoaded = false;
}

bool TVolume::IsVerseMarked(int verseIndex) const {
    std::lock_guard guard(FMarksLock);
    return verseIndex >= 1 && verseIndex <= BibleVerseCount && FMarkedVerses[size_t(verseIndex)];
}

std::string TVolume::GetAboutHtml() const {
    std::string about = FProperties.About();
    if (about.empty())
        return about;
    // Text containing "html" in lower case is taken for a whole page and goes back as stored,
    // neither converted nor wrapped. Other text is UTF-8 by the time it is wrapped, so the charset
    // named there is right. The wrapper is added only around text with tags; plain words go back
    // without it.
    const bool saysHtml = about.find("html") != std::string::npos;
    if (!FProperties.IsUtf8() && !saysHtml)
        about = GlobalUtils::CodePageToUTF8(about, FProperties.CodePage());
    if (!saysHtml && Filters::ContainsHtmlTags(about))
        about = "<html><head><meta HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=UTF-8\"></head><body>" +
                about + "</body></html>";
    return about;
}

bool TVolume::HasStrongTags() {
    return GetVerseText(GetFirstVerseIndex(), nullptr, {}, nullptr, rulesAll).find("_STRONG_") != std::string::npos;
}

bool TVolume::HasMorphTags() {
    return GetVerseText(GetFirstVerseIndex(), nullptr, {}, nullptr, rulesAll).find("_MORPH_") != std::string::npos;
}

// --- Range of the Bible -----------------------------------------------------

int TVolume::GetTestaments() const {
    return FModule->GetKind();
}

int TVolume::GetFirstVerseIndex() const {
    return FModule->FirstVerseIndex();
}

int TVolume::GetLastVerseIndex() const {
    return FModule->LastVerseIndex();
}

// Must not go through Open: BuildSideIndex calls it while the volume is still opening, and that
// would start the opening again from inside. ChooseVolumeForVerse relies on it too, to compare
// volumes without opening them.
bool TVolume::HasVerse(int verseIndex) const {
    return FModule->HasVerse(verseIndex);
}

bool TVolume::IsUtf8() const {
    return FProperties.IsUtf8();
}

const QString& TVolume::GetFileName() const {
    return FModule->TextPath();
}

QString TVolume::GetFontName() const {
    const QStringList& fonts = FProperties.Fonts();
    return fonts.isEmpty() ? QString() : fonts.first();
}

// --- Dictionaries -----------------------------------------------------------

void TVolume::SetDictionary(const Config::TStringPattern& setting, const QString& id, const QString& own,
                            bool strongs, bool saveAtOnce) {
    TTntMemIniFileEx* ini = GetConfigIni();
    // The settings get the id as given, markers included; only the properties get the resolved
    // one. With id "_module_default_" and own "X", the settings hold the marker and FProperties
    // gets "X".
    if (ini)
        Config::Write(*ini, setting.For(FName), id);
    QString effective = id == ModuleDefault ? own : id;
    if (effective == ViewDefault)
        effective.clear();
    if (strongs)
        FProperties.SetStrongsDictionary(effective);
    else
        FProperties.SetMorphDictionary(effective);
    if (ini && saveAtOnce)
        ini->UpdateFile();
}

void TVolume::SetStrongsDictionary(const QString& id, bool saveAtOnce) {
    SetDictionary(StoreSettings::kBibleStrongsDictionary, id, FProperties.ModuleStrongsDictionary(), true,
                  saveAtOnce);
}

void TVolume::SetMorphDictionary(const QString& id, bool saveAtOnce) {
    SetDictionary(StoreSettings::kBibleMorphDictionary, id, FProperties.ModuleMorphDictionary(), false,
                  saveAtOnce);
}

bool TVolume::IsDictionaryDefault(const Config::TStringPattern& setting, const QString& own) const {
    return !own.isEmpty() && Config::Read(setting.For(FName)) == ModuleDefault;
}

bool TVolume::IsStrongsDictionaryDefault() const {
    return IsDictionaryDefault(StoreSettings::kBibleStrongsDictionary, FProperties.ModuleStrongsDictionary());
}

bool TVolume::IsMorphDictionaryDefault() const {
    return IsDictionaryDefault(StoreSettings::kBibleMorphDictionary, FProperties.ModuleMorphDictionary());
}

// --- Letters ----------------------------------------------------------------

QString TVolume::GroupLetters(const QString& characters) {
    // Sorts the characters, each once, into groups separated by a NUL: small letters that folding
    // leaves alone, capitals whose folding starts with their small letter, other small letters,
    // other capitals, other letters, and last the rest. Where folding only lowers case, "bAa1"
    // gives "ba", NUL, "A", NUL, "1".
    QString rest;
    std::vector<bool> seen(65536, false);
    for (const QChar c : characters)
        if (!seen[c.unicode()]) {
            seen[c.unicode()] = true;
            rest += c;
        }
    auto take = [&rest](auto belongs) {
        QString group, left;
        for (const QChar c : rest)
            (belongs(c) ? group : left) += c;
        rest = left;
        return group;
    };
    auto folded = [](QChar c) { return Foldings::FoldTextAndQuotes(QStringView(&c, 1)); };
    QString result = take([&](QChar c) { return c.isLower() && folded(c) == QString(c); });
    // Added even when the first group is empty, so the first NUL always ends that group, and
    // result.back() below has a character to look at.
    result += QChar(u'\0');
    // Initialisers in braces run from left to right, and each take sees only what the earlier ones
    // left. The looser later tests need this: isUpper() alone would otherwise also take the
    // capitals meant for the first of these groups.
    const QString later[] = {
        take([&](QChar c) { return c.isUpper() && folded(c).startsWith(c.toLower()); }),
        take([](QChar c) { return c.isLower(); }),
        take([](QChar c) { return c.isUpper(); }),
        take([](QChar c) { return IsLetterOrCJK(c.unicode()); }),
    };
    for (const QString& group : later) {
        result += group;
        if (result.back() != QChar(u'\0'))
            result += QChar(u'\0');
    }
    return result + rest;
}

QString TVolume::ComputeUsedLetters() {
    QString characters;
    if (FModule->IsUtf8()) {
        std::vector<bool> used(65536, false);
        for (int v = GetFirstVerseIndex(); v <= GetLastVerseIndex(); ++v) {
            std::string text = GetVerseText(v, nullptr, {}, nullptr, rulesNone);
            Filters::StripTagsInPlace(text);
            for (const QChar c : UTF8ToWide(text))
                used[c.unicode()] = true;
        }
        // Starts at 1 because NUL is the separator in GroupLetters.
        for (int c = 1; c < 65536; ++c)
            if (used[size_t(c)])
                characters += QChar(char16_t(c));
    } else {
        bool used[256] = {};
        for (int v = GetFirstVerseIndex(); v <= GetLastVerseIndex(); ++v) {
            std::string text = GetRawVerseText(v);
            Filters::StripTagsInPlace(text);
            for (const char c : text)
                used[uint8_t(c)] = true;
        }
        std::string bytes;
        for (int b = 1; b < 256; ++b)
            if (used[b])
                bytes += char(b);
        characters = GlobalUtils::CodePageToWide(bytes, FProperties.CodePage());
    }
    return GroupLetters(characters);
}

QString TVolume::GetUsedLetters() {
    // The letters cache of a text changed since it was listed goes with the
    // open.
    Open();
    // Held through the whole computation, so a second caller waits for the result instead of
    // reading the whole text too.
    std::lock_guard guard(FLettersLock);
    // A computed result holds at least the NUL from GroupLetters, so empty means not yet known.
    if (!FUsedLetters.isEmpty())
        return FUsedLetters;
    const QString cache = MakeCacheFileName(FModule->TextPath(), QStringLiteral(".ltrs.bin"));
    if (QFileInfo::exists(cache)) {
        try {
            const std::string bytes = ReadFileBytes(cache);
            // Two bytes a character, low byte first: D0 05 is U+05D0. An odd byte at the end is
            // ignored.
            FUsedLetters.resize(qsizetype(bytes.size() / 2));
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                FUsedLetters[qsizetype(i / 2)] = QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
            return FUsedLetters;
        } catch (const Exception& e) {
            DebugLog(e.Message());
        }
    }
    FUsedLetters = ComputeUsedLetters();
    std::string bytes;
    bytes.reserve(size_t(FUsedLetters.size()) * 2);
    for (const QChar c : FUsedLetters) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    try {
        WriteFileAtomically(cache, bytes);
    } catch (const Exception& e) {
        // Computed again next time.
        DebugLog(e.Message());
    }
    return FUsedLetters;
}

// --- Choosing a volume ------------------------------------------------------

TVolumePtr TVolume::ChooseVolumeForVerse(const TVolumePtr& current, const TVolumePtr& defaultVolume,
                                         bool altOnly, TBCV bcv, Qt::KeyboardModifiers keys, bool reversed) {
    if (!current)
        return defaultVolume;
    const int verseIndex = BCVToVerseIndex(bcv);
    const bool keyDown = keys.testFlag(Qt::AltModifier) || (!altOnly && keys.testFlag(Qt::ControlModifier));
    auto holds = [verseIndex](const TVolumePtr& volume) { return volume && volume->HasVerse(verseIndex); };
    // The key and reversed cancel each other out. When just one is set the current volume is
    // preferred, otherwise the default; the other one wins only if it alone has the verse. With
    // both or neither having it, the preference stands.
    if (keyDown != reversed)
        return holds(defaultVolume) && !holds(current) ? defaultVolume : current;
    return holds(current) && !holds(defaultVolume) ? current : defaultVolume;
}

// --- Prepared index files ---------------------------------------------------

QString WritePreparedIndexFiles(const QString& biblePath, const QString& outputPath) {
    if (!QFileInfo(biblePath).isFile())
        throw EFOpenError(QStringLiteral("File does not exist: %1").arg(biblePath));
    // For "x.ont" the files are "x.ont.pre.idx" and, for the side index, "x.ont.pre.idx3"; a text
    // without a side index gets no second file.
    const QString output = outputPath.isEmpty() ? biblePath + QStringLiteral(".pre.idx") : outputPath;
    TVolume volume(std::make_unique<TBibleModule>(biblePath, true),
                   TVolume::SettingsValues(QFileInfo(biblePath).completeBaseName()));
    CopyFileIfNeeded(volume.Module().IndexPath(), output, true);
    // A side index of an earlier run must not pair with this line index.
    if (QFileInfo::exists(volume.SideIndexPath()))
        CopyFileIfNeeded(volume.SideIndexPath(), output + u'3', true);
    else
        QFile::remove(output + u'3');
    return output;
}
