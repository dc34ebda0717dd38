#pragma once
// The in-memory face of one module file: it owns the open connection and
// the config rows, carries the identity and display fields read from them,
// loads the topics into an id-hashed list and a tree (flat, grouped by the
// first letters of the subjects, or parent/child), reads topic content
// through compression and link records, and answers the devotional
// questions of devotional books. Every module kind derives from it; the
// kinds pass their kind to the constructor, which reads everything the
// object needs, so a module is usable once it is made.
//
// Read paths answer "no data" or a default when the file cannot answer;
// what they swallow goes to the debug log. GUI thread only, but for the
// word-index search and the verse lookups, which say so.

#include "foundation/base/ovColors.h"
#include "foundation/base/ovDateTime.h"
#include "foundation/sql/ovSQLite3.h"
#include "store/ModuleFormat.h"
#include "store/TObjectListHashed.h"
#include "store/TSQLTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TModule;
using TModules = std::vector<TModule*>;

bool ModuleInArray(const TModule* module, const TModules& modules);
// The modules without that one, in their order.
TModules RemoveModuleFromArray(const TModule* module, const TModules& modules);

// The reading found for a date: the topic (0 when none) and which reading
// of the day it is, when the search got as far as a matching row.
struct TDevotionMatch {
    int TopicId = 0;
    std::optional<TDevotionTime> Time;
};

// A link of a topic (or of a bookmark in it) to Bible verses: a row of
// "rel_refs". The range lies in one book.
struct TRelRefRec {
    int32_t Id = 0;
    int32_t TopicId = 0;
    // Decoded from UTF-8, without the prefix it was asked for.
    QString Position;
    TBCVR Range;
};
using TRelRefRecs = std::vector<TRelRefRec>;

// An SQL text with its integer parameters, bound in order.
struct TSqlQuery {
    std::string Sql;
    std::vector<int> Params;
};

// Grouping levels of the topic list: flat, groups by the first 1 to 3
// characters of the subjects, and the parent/child hierarchy.
constexpr int FlatTopicLevel = 0;
constexpr int TopicHierarchyLevel = 4;

class TModule : public TObject {
public:
    ~TModule() override;
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    // ---- Identity --------------------------------------------------------

    TModuleKind GetModuleKind() const { return FKind; }
    sqlite3* Connection() const { return FConnection.get(); }
    const QString& Path() const { return FPath; }
    const TModuleConfig& Config() const { return FConfig; }

    // Config "id", else the file name without its last extension.
    const QString& Id() const { return FId; }
    const QString& Title() const { return FTitle; }
    // Config "abbrev" (for a module that is not the user's own, the
    // settings' [module:<id>] "abbrev" first); the title when empty.
    const QString& Abbreviation() const { return FAbbreviation; }
    const QString& Description() const { return FDescription; }
    // Read from the file each time it is asked for (empty when it cannot
    // be read): it may hold pictures of any size, which nothing but the
    // module's properties and a plan's information show.
    std::string About() const;
    const std::string& Toc() const { return FToc; }
    const std::string& Lang() const { return FLang; }
    // Of topics that name none; "rtf" when the module names none.
    const std::string& ContentType() const { return FContentType; }
    int VersionMajor() const { return FVersionMajor; }
    int VersionMinor() const { return FVersionMinor; }
    int SchemaVersion() const { return FSchemaVersion; }
    bool IsCompressed() const { return FCompressed; }
    bool IsSearchDataCompressed() const { return FCompressedSearchData; }
    // A commentary, or a module that follows the Bible verse through its
    // "rel_refs" table.
    bool IsVerseBound() const { return FVerseBound; }
    bool AutoDetectVerseRefs() const { return FAutoDetectVerseRefs; }
    bool CaseSensitiveWordIndex() const { return FCaseSensitiveWordIndex; }
    bool NoChapterFallback() const { return FNoChapterFallback; }
    bool NoBookFallback() const { return FNoBookFallback; }
    bool DevotionForceSync() const { return FDevotionForceSync; }
    bool ShowHiddenTopics() const { return FShowHidden; }
    // The file marks topics hidden ("topics_flags" with "hidden").
    bool CanHideTopics() const { return FCanHide; }
    bool HasDevotionTable() const { return FHasDevotionTable; }
    // A loaded topic has a parent.
    bool HasHierarchy() const { return FHasHierarchy; }

    virtual bool IsStoredModule() const { return true; }
    virtual bool GetIsUserModule() const { return FUserModule; }
    // An in-memory dictionary: the id begins "_mem_obj_" (any case).
    bool IsMemoryModule() const;
    // The file has an "id" row.
    bool HasId() const;
    bool IsBookOrDictionary() const;
    // Closes the connection and opens the file again; when it cannot be
    // opened, the old connection stays and the error is raised.
    void ReopenDatabase();

    // 0x00BBGGRR per kind; the window-text colour for Any.
    TColor GetKindColor() const { return GetKindColor(FKind); }
    static TColor GetKindColor(TModuleKind kind);

    // "abbreviation - title - author (description...)", each part only when
    // it adds something.
    QString BuildCaption(bool withAuthor) const;
    QString GetCaption() const { return BuildCaption(false); }
    QString GetCaptionWithAuthor() const { return BuildCaption(true); }
    // Labelled lines separated by CR, then the description as a block.
    QString GetTooltipText() const;
    QString GetAuthor() const { return GetConfigText("author"); }
    // A config value decoded from UTF-8.
    QString GetConfigText(std::string_view name) const { return FConfig.Text(name); }

    // Replaces the config rows of that name, in any ASCII letter case (within
    // a nested transaction), with one, its value bound where it is, and then
    // the in-memory copy (the About has none). False, with both unchanged,
    // when the file cannot be written.
    bool WriteConfigValue(std::string_view name, std::string_view value);
    // Deletes the config rows of that name, in any ASCII letter case, then
    // the in-memory copy; false, with both unchanged, when the file cannot be
    // written.
    bool DeleteConfigValue(const std::string& name);

    // ---- Topic list ------------------------------------------------------

    // Loads the topics: flat, grouped by the first 1..3 characters of the
    // subjects, or as a hierarchy when any topic has a parent (books always
    // walk as a tree). A failure shows rc_bookview_loadtopics_err; what was
    // loaded stays.
    virtual void LoadTopicList(int groupingLevel);
    void UnloadTopics();
    bool TopicsLoaded() const { return FTopics.Count() > 0; }
    // Loads flat when nothing is loaded; 0 when there is no topic.
    int GetFirstTopicId();
    int AlphaTreeLevel() const { return FLevel; }
    // Regroups the loaded topics. Does nothing for the level in force, for
    // the hierarchy level, and for groups of a module whose topics have
    // parents of their own.
    virtual void SetAlphaTreeLevel(int level);

    const TObjectListHashed& Topics() const { return FTopics; }
    const TTopic& Root() const { return FRoot; }
    // The loaded topic of the id, or nullptr.
    TTopic* FindTopic(int id) const { return FTopics.Find(id); }

    bool IsTopicTree() const { return FLevel != FlatTopicLevel; }
    // In a tree the children of the topic (of the root for 0; 0 for an id
    // not loaded), else the number of loaded topics.
    int GetChildTopicCount(int id) const;
    // Flat: the index-th loaded topic; tree: the index-th child of the
    // parent, or of the root for an id not loaded. 0 for an index beyond.
    int GetChildTopicId(int parentId, int index) const;
    bool HasChildTopics(int id) const;
    // 0 for an id not loaded.
    int GetParentTopicId(int id) const;
    // True for an id not loaded.
    bool IsGroupTopic(int id) const;
    // The next and previous topic in list order (flat, commentaries) or tree
    // order; 0 when there is none.
    virtual int GetNextTopicId(int id, bool descend) const;
    virtual int GetPrevTopicId(int id, bool descend) const;
    // Subjects holding the text (quotes folded, accents and case ignored):
    // those that begin with it first, then "- inline matches -" and the
    // others. Lines that are no topic have the id 0.
    virtual TNamedIds FindTopics(const QString& text) const;

    // The subject of the topic (a commentary without loaded topics: its
    // verse range), a message key "rc_..." shown as its message.
    virtual QString GetTopicCaption(int id) const;
    virtual bool TopicExists(int id) const;
    // "select count(topic_id) from content"; 0 when it cannot be read.
    int GetContentRowCount() const;

    // ---- Content ---------------------------------------------------------

    // The topic's data, passed through decompress; none when the topic has
    // no content row or it cannot be read. With resolveLinks a link record
    // is followed to its target's data; a chain that comes back to a topic
    // already visited has none.
    virtual std::optional<QByteArray> ReadTopicContent(int id, bool resolveLinks) const;
    // The topic's content type (the module's when it names none). With
    // resolveLinks a "meta" topic answers its target's type; a chain that
    // comes back on itself answers "meta".
    virtual std::string GetTopicContentType(int id, bool resolveLinks) const;
    bool IsMetaTopic(int id) const { return GetTopicContentType(id, false) == "meta"; }
    // The stored type, read from the file whether or not topics are loaded,
    // is "meta"; false on any error.
    bool IsStoredLinkTopic(int id) const;
    // The last topic of the chain of link records that begins at the topic;
    // the topic itself when it is no link or the chain comes back on itself.
    int ResolveLinkTopic(int id) const;
    // The anchor of a "meta" topic's link record, else empty.
    virtual std::string GetTopicAnchor(int id) const;
    // The link record in the topic's data (none when it holds no record).
    TMetaRec GetTopicMetaRec(int id) const;
    static bool IsMetaText(std::string_view data) { return ModuleFormat::IsMetaText(data); }
    static TMetaRec ParseMetaRec(std::string_view text) { return ModuleFormat::ParseMetaRec(text); }
    // A loaded topic whose content row holds data; asked once per topic.
    bool TopicHasContent(int id);
    // The byte count of the stored data, compressed or not.
    int GetStoredDataSize(int id) const;

    // ---- Devotions -------------------------------------------------------

    // The "devotion" table has a row; asked once.
    bool HasDevotions();
    // "topics_flags" has the column "dev_dyna_subject"; asked once.
    bool HasDynamicDevotionSubjects();
    // The topic's day in 2012 (a leap year), at noon for an evening reading
    // or one of either half; 0 when it has no devotion or no such day.
    static TDateTime GetDevotionDate(const TTopic& topic);
    // The days of the loaded devotional topics; a reading of every month
    // gives its day in each month that has it.
    std::vector<TDateTime> GetDevotionDates() const;
    // The reading for the date's day and the present half of the day; with
    // restrictToHalf, a reading of the other half is no answer.
    TDevotionMatch FindDevotionTopicForDate(bool restrictToHalf, TDateTime date);
    // "d", "MMM" and "ampm", those the record has, joined by blanks.
    static std::string DefaultDevotionSubjectFormat(const TDevotionRec& devotion);

    // The file name without its last extension.
    static QString ModuleIdFromFileName(const QString& path);

    // ---- Editing ---------------------------------------------------------

    // The module's transactions are the connection's nested transactions:
    // only the outermost begin and commit reach the file, and a rollback at
    // any level makes the outermost commit roll back and raise
    // "Intermediate rolllback: transaction aborted". Each begin is closed by
    // exactly one commit or rollback. Code of the module itself uses the
    // TSqlTransaction guard, which follows the same rules.
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    // "commit" or "rollback" straight on the connection, errors discarded;
    // for the end of work done outside any nested transaction.
    void CommitQuietly();
    void RollbackQuietly();

    // The setters write the config row first and change the field only when
    // the write succeeded; false tells the caller that nothing changed.
    // Writes only when the value differs from the cached one.
    bool SetConfigText(const std::string& name, const QString& value);
    // A module that is not the user's own keeps the user's title and
    // abbreviation in the settings ([module:<id>]), its config rows stay.
    bool SetTitle(const QString& title);
    // An empty abbreviation shows the title.
    bool SetAbbreviation(const QString& abbreviation);
    bool SetDescription(const QString& description);
    // Writes nothing when the About stored is that text.
    bool SetAbout(std::string_view about);
    bool SetContentType(const std::string& contentType);
    bool SetVersionMajor(int version);
    bool SetVersionMinor(int version);
    // Switching on drops the safety copies: the user's own module needs none.
    virtual bool SetIsUserModule(bool userModule);
    bool SetTitleEnglish(const QString& title);
    // Moves the settings section [module:<old id>] to the new id.
    bool SetModuleId(const QString& id);
    // Compress or decompress the stored rows that are not yet so, then
    // vacuum; repeating a switch changes nothing. ESqlError when the rows
    // cannot be changed (then nothing changed).
    bool SetCompressed(bool compressed);
    bool SetCompressedSearchData(bool compressed);

    // Deletes the topic's rows from every table that has them; false when a
    // statement failed (the deletions before it stay). Neither the topic's
    // children nor the loaded list are touched.
    virtual bool DeleteTopic(int id);
    // The stored type and the loaded topic's.
    void SetTopicContentType(int id, const std::string& contentType);
    // Replaces the topic's content row, compressed when the module is.
    void StoreTopicData(int id, std::string_view data);
    // The loaded topics in display order (each topic before its descendants
    // in a tree); empty when none is loaded.
    std::vector<int> GetTopicIdsInTreeOrder() const;
    // The topics whose content row holds data; with a content type only
    // those of that type (their own, else the module's). ERangeError for the
    // kinds without stored topics.
    std::vector<int> GetTopicIdsWithContent(std::string_view contentType) const;

    // The safety copy ("content_orig") of a topic of a module the user did
    // not make, taken before his first change; a link topic's copy is its
    // target's. An existing copy is kept. False on any error.
    bool BackupOriginalContent(int id);
    bool HasOriginalContent(int id);
    // Puts data and content type back and drops the copy, in one
    // transaction; an error rolls back and is written to the debug log.
    void RestoreOriginalContent(int id);
    bool RestoreAllOriginalContent();
    void DeleteAllOriginalContent();

    // ---- Word index and content search index ----------------------------

    // "topics_wordindex" must be (re)built.
    virtual bool WordIndexOutdated() const;
    bool CanAutoBuildWordIndex() const;
    // Drops and rebuilds "topics_wordindex" from the subjects (and the
    // original words of a Strong's dictionary). An error rolls the rows back
    // and keeps the old version row, so the next load tries again.
    virtual void BuildWordIndex();
    // The rows of one UTF-8 text of the topic: the whole text, its words and
    // the dot-separated parts of words, each with a folded twin.
    void AddWordIndexEntries(int id, std::string_view text, int basePriority);
    // The topic of the word, 0 when none: exact, then folded, then (when
    // partial is set on entry) by shortened stems of its words. On return
    // partial is false after an exact or folded row, true after the stem
    // stage. Errors are raised with the module's title. Called from other
    // threads too: reads only the connection, the title and the case flag.
    virtual int SearchWordIndex(const QString& word, bool& partial) const;
    // The folded words of two or more letters, digits or "-", at most limit.
    static QStringList SplitSearchWords(const QString& text, int limit);
    // True when a valid "content_search" is in place without building; when
    // allowed, builds it otherwise (asking whether to go on when a topic
    // cannot be converted). force drops the one there first.
    virtual bool BuildContentSearchIndex(bool allowBuilding, bool force);
    bool IsSearchIndexChecked() const;
    void DropSearchIndex();

    // ---- Kinds of dictionary ----------------------------------------------

    // Config "morph" / "strong" is "1".
    bool IsMorphDictionary() const { return FConfig.Flag("morph"); }
    bool IsStrongDictionary() const { return FConfig.Flag("strong"); }

    // ---- Embedded fonts and display settings ----------------------------

    // Installs the font files the module carries (table "fonts") for the
    // life of the object: each is written to the cache folder unless a file
    // of that name is there, and registered. Names that are no bare font
    // file name are refused. Whether the module has fonts is kept in the
    // config list ("_cache.embedded.fonts"), so the module cache can answer
    // the next time without the table. Once per object; run by the
    // constructor. Errors are written to the debug log.
    void LoadEmbeddedFonts();
    // Unregisters the installed fonts (the files stay); run by the
    // destructor.
    void UnloadEmbeddedFonts();
    // The font files installed, by name.
    const QStringList& EmbeddedFontFiles() const { return FEmbeddedFonts; }

    // Config "preserve.fonts" (trimmed) is "1": the font names of the
    // topics' text are kept.
    bool GetPreserveFonts() const;
    bool SetPreserveFonts(bool preserve);
    // Appends the names of "preserve.fonts.list" (separated by "," or line
    // breaks, each as it stands); true when the list is not empty then.
    bool GetPreserveFontsList(QStringList& fonts) const;
    // Writes the names joined by ",".
    bool SetPreserveFontsList(const QStringList& fonts);
    // The name is in the preserved list, in any letter case.
    bool IsFontPreserved(const QString& fontName) const;
    bool IsRightToLeft() const { return FConfig.Value("r2l") == "1"; }
    // Writes only when the flag differs.
    bool SetRightToLeft(bool rightToLeft);
    bool GetNoGreekHebrewColor() const { return FConfig.Flag("no.greek.hebrew.color"); }
    QString GetTitleEnglish() const { return GetConfigText("title.english"); }
    // Only "0" forbids resizing the pictures of the topics.
    bool GetImagesAllowAutoResize() const { return FConfig.Value("images.allow.autoresize") != "0"; }
    bool SetImagesAllowAutoResize(bool allow);
    // The font of the topic list: a name, "[hebrew]" or "[greek]".
    QString GetSubjectsFont() const { return GetConfigText("subjects.font"); }
    // An empty name removes the row.
    bool SetSubjectsFont(const QString& fontName);
    // 0 when not set.
    int GetSubjectsFontSize() const { return FConfig.Integer("subjects.font.size", 0); }
    // 0 removes the row.
    bool SetSubjectsFontSize(int size);
    // The font of the topic list with "[hebrew]" and "[greek]" (any case)
    // replaced by the program's Hebrew and Greek fonts as the caller read
    // them (none: the placeholder stands); empty when none.
    QString ResolveSubjectsFont(const std::optional<QString>& greekFont,
                                const std::optional<QString>& hebrewFont) const;
    // Writes the flag and loads the topic list again, flat.
    bool SetShowHiddenTopics(bool show);
    // Whether the topic view shows pop-ups on links.
    enum class TBookPopups { Show = 0, Hide = 1, ProgramSetting = 2 };
    TBookPopups GetShowBookPopups() const;

    // ---- Export ----------------------------------------------------------

    // Writes the content of every loaded topic (link topics and topics
    // without data left out) into a file of its own in the folder: flat,
    // the topic's order, id, parent and subject in the file name, or nested,
    // in a folder tree that follows the topics' hierarchy. Names are made
    // safe for the file system, so no file lands outside the folder. A file
    // that cannot be written is reported and the export goes on. False when
    // the folder does not exist.
    virtual bool ExportTopicsToFolder(const QString& folder, bool nested);

    // ---- Verse lookups -----------------------------------------------------
    //
    // Which topic belongs to a Bible passage. A commentary answers from its
    // verse rows; a module that follows the Bible verse answers from its
    // "rel_refs" links; any other module answers "nothing" and reads no
    // table. The lookups may run on other threads beside the GUI thread:
    // they read only the connection, the title and the fallback flags and
    // keep their statements to the call. Their errors are raised again
    // naming the operation and the module.

    // The topic linked to the range, 0 when none; found is the linked range.
    // A range whose Last is 0 counts as the verse of First. Without a link at
    // the verse level the chapter's, then the book's links are asked unless
    // the config turns those fallbacks off.
    virtual int CommentExists(const TBCVR& range, TBCVR& found) const;
    // The same restricted to one topic (0: any), also giving the row's id.
    int CommentExists(const TBCVR& range, TBCVR& found, int topicId, int& rowId) const;
    int FindTopicForVerseRef(const TBCVR& range) const;
    // One entry per verse of the range (one when its Last verse is 0): the
    // topic and bookmark of the narrowest link that lies wholly inside the
    // range and covers the verse; 0 and empty where none does.
    virtual void CommentsExist(const TBCVR& range, std::vector<std::string>& positions,
                               std::vector<int>& topicIds) const;
    // The range of the topic's first link; cleared when it has none.
    virtual TBCVR GetTopicVerseRange(int topicId) const;
    // The stored position ("bkm:<name>" for a bookmark) of the link found for
    // the range; empty when none.
    virtual std::string GetRelRefPosition(int topicId, const TBCVR& range) const;
    // The links of the topic whose position begins with the prefix (any with
    // an empty prefix). Kept for the next call with the same topic and
    // prefix. A module that does not follow the verse leaves recs as it was.
    // ERangeError for a stored number above 255.
    virtual void GetTopicRelRefs(int topicId, const std::string& prefix, TRelRefRecs& recs);
    // The "rel_refs" query of the links overlapping the range (of one topic
    // when topicId is not 0), nearest first.
    static TSqlQuery BuildRelRefQuery(const TBCVR& range, int topicId);

protected:
    // Takes the connection and the config rows of the file at path and reads
    // the fields from them.
    TModule(TModuleKind kind, TSqlConnection connection, TModuleConfig config, const QString& path);

    // For the kinds' own topic loaders.
    TObjectListHashed& TopicList() { return FTopics; }
    TTopic& RootTopic() { return FRoot; }
    void SetGroupingLevel(int level) { FLevel = level; }

    // A caption that is a message key becomes the message (when the
    // language has it).
    static QString TranslateCaption(const QString& caption);
    // Warns once per module about a stored id that no topic may have.
    void WarnInvalidTopicId(int id);
    // An in-memory module: its id, and no title of its own.
    void SetMemoryIdentity(const QString& id);
    // The UTF-16 code units of the text, low byte first, as "content_search"
    // stores it (and the dictionary's editing writes it).
    static QByteArray SearchDataBytes(const QString& text);
    // Raises Exception "\"<operation>\" method for module \"<title>\" raised
    // exception: <class>: <message>" for an error caught by a verse lookup.
    [[noreturn]] void RaiseLookupError(const char* operation, const std::exception& error) const;

private:
    struct TDevotionWords {
        QString Format; // config "devotion.subject.format"
        QString Am;
        QString Pm;
    };

    void LoadStoredTopics();
    void LinkChildTopics();
    void CreateAlphaTree2(int level);
    void RemoveGroupTopics();
    TDevotionWords DevotionWords() const;
    std::string DevotionCaption(const TTopic& topic, const std::string& dynamicSubject,
                                const TDevotionWords& words) const;
    std::optional<QByteArray> ReadContentRow(int id) const;
    std::string StoredContentType(int id, bool resolveLinks) const;
    int NextTreeTopic(const TTopic* topic, bool descend) const;
    int PrevTreeTopic(const TTopic* topic, bool descend) const;
    // content_orig: 2 not yet asked, 0 there, 1 missing.
    bool ContentOrigExists();
    void ReadTopicTypeFromFile(int id);
    void InsertWordIndexRows(sqlite3_stmt* insert, int id, std::string_view text, int basePriority) const;
    void BuildContentRows(bool& aborted, int& errors);

    TModuleKind FKind;
    TSqlConnection FConnection;
    QString FPath;
    TModuleConfig FConfig;
    QString FId;
    QString FTitle;
    QString FAbbreviation;
    QString FDescription;
    std::string FToc;
    std::string FLang;
    std::string FContentType;
    int FVersionMajor = 0;
    int FVersionMinor = 0;
    int FSchemaVersion = 0;
    bool FUserModule = false;
    bool FCompressed = false;
    bool FCompressedSearchData = false;
    bool FVerseBound = false;
    bool FAutoDetectVerseRefs = false;
    bool FCaseSensitiveWordIndex = false;
    bool FNoChapterFallback = false;
    bool FNoBookFallback = false;
    bool FDevotionForceSync = false;
    bool FShowHidden = false;
    bool FCanHide = false;
    bool FHasDevotionTable = false;
    bool FHasHierarchy = false;
    bool FInvalidIdWarned = false;
    // 2 not yet asked, 0 yes, 1 no.
    uint8_t FHasDevotions = 2;
    uint8_t FHasDynamicSubjects = 2;
    uint8_t FContentOrigState = 2;

    // The last answer of GetTopicRelRefs and what it was asked for.
    struct TRelRefCache {
        bool Valid = false;
        int TopicId = 0;
        std::string Prefix;
        TRelRefRecs Recs;
    };
    TRelRefCache FRelRefCache;

    TObjectListHashed FTopics;
    TTopic FRoot;
    int FLevel = FlatTopicLevel;

    QStringList FEmbeddedFonts;
    bool FEmbeddedFontsDone = false;
    // "preserve.fonts.list", read on first use.
    mutable std::optional<QStringList> FPreservedFonts;
};
