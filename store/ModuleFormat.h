#pragma once
// The ".ovm" module file. Every module that is not a Bible text (dictionary,
// commentary, book, media collection, reading plan) is one SQLite database
// whose config table names its kind. This unit holds what the file itself
// fixes: the kinds and their "type" codes, the config rows as read, the
// statements that make a new file of each kind, the link record of "meta"
// topics, the content types and how a topic's data is recognised, and the
// reading of rich-text content into a document.
//
// Config values are text. A flag is on only for the value "1". Texts marked
// UTF-8 are decoded by the readers; "about" and "toc" stay the bytes they
// were. Topic data is always read through decompress(), so compressed and
// plain rows may stand side by side.

#include "foundation/sql/ovSQLite3.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TRVDocument;
class TRVStyle;

// The kind of a module object. The numbers are those the program uses in
// memory and in lookups; Any stands for every kind in a lookup.
enum class TModuleKind {
    Book = 0,
    Dictionary = 1,
    Commentary = 2,
    Media = 3,
    ReadingPlan = 4,
    VirtualBook = 5,
    Any = 6
};

// The value of the config row "type": 1 dictionary, 2 commentary, 3 book,
// 4 media, 5 reading plan. Side-table files use 10..13; other values are no
// module.
std::optional<TModuleKind> ModuleKindOfFileType(int type);
// ERangeError for the kinds that have no file of their own (VirtualBook, Any).
int FileTypeOfModuleKind(TModuleKind kind);

// The config table of a module as read: one (name, value) pair per row, in
// row order, values as their stored bytes. Lookups compare names without
// regard to ASCII letter case, and the first of two rows with the same name
// wins.
class TModuleConfig {
public:
    using TLine = std::pair<std::string, std::string>;

    TModuleConfig() = default;
    explicit TModuleConfig(std::vector<TLine> lines) : FLines(std::move(lines)) {}

    const std::vector<TLine>& Lines() const { return FLines; }
    bool Has(std::string_view name) const;
    // The stored bytes; empty when there is no such row.
    std::string Value(std::string_view name) const;
    // The value decoded from UTF-8.
    QString Text(std::string_view name) const;
    // The value "1".
    bool Flag(std::string_view name) const;
    // The value as a decimal integer; the default when missing or no integer.
    int Integer(std::string_view name, int defaultValue) const;

    // Replaces the first row of that name, or appends one.
    void Set(std::string_view name, std::string value);
    // Removes every row of that name.
    void Remove(std::string_view name);

private:
    std::vector<TLine> FLines;
};

// Reads "select name, value from config" (NULL reads as empty), but for the
// About: its rows are read where it is shown (ReadModuleAbout), for it may
// hold pictures of any size (the RTF hex of a 125 MB picture is 250 MB),
// which a module's start never shows.
TModuleConfig ReadModuleConfig(sqlite3* db);

namespace ModuleFormat {

// The config row of a module's About: UTF-8 HTML, RTF or plain text, as
// the stored bytes.
inline constexpr std::string_view AboutName = "about";

} // namespace ModuleFormat

// The About, as stored; empty when the file has none. Raises ESqlError when
// the config cannot be read.
std::string ReadModuleAbout(sqlite3* db);
// Whether the About stored is that text (an empty one: none or empty),
// compared where it is stored.
bool ModuleAboutIs(sqlite3* db, std::string_view about);

// The parsed link record of a "meta" topic.
enum class TMetaKind { None = 0, Link = 1 };
struct TMetaRec {
    TMetaKind Kind = TMetaKind::None;
    int TargetId = 0;
    bool ValidId = false; // the "id" line held an integer
    std::string Anchor;   // 8-bit, as stored
};

// What a new module file holds besides its kind. Given texts are stored as
// UTF-8; About is written by every kind but the reading plan, Abbreviation
// only by the reading plan.
struct TNewModuleInfo {
    QString Title;
    QString Description;
    QString About;
    QString Abbreviation;
    std::string ContentType;
    // A dictionary of Strong's numbers: the topics get the column
    // "strong_orig_word" and the config the row "strong" = "1".
    bool StrongNumbers = false;
};

namespace ModuleFormat {

// The content type of topics that name none, and of modules without
// "content.type".
inline constexpr std::string_view DefaultContentType = "rtf";
// The first line of a link record.
inline constexpr std::string_view MetaMarker = "meta=_ovmgc_";

// The statements that make the tables of a new file.
inline constexpr std::string_view CreateConfigSql = "CREATE TABLE config(name text, value text);";
inline constexpr std::string_view CreateTopicsSql =
    "create table topics(id integer primary key, pid integer default 0, subject text, rel_order, "
    "content_type string);";
inline constexpr std::string_view CreateTopicsIndexSql =
    "CREATE INDEX idx_topics_rel_order on topics(rel_order)";
inline constexpr std::string_view AddStrongOrigWordSql = "alter table topics add column strong_orig_word text;";
inline constexpr std::string_view CreateContentSql =
    "CREATE TABLE content(topic_id integer primary key, data BLOB, data2 blob);";
inline constexpr std::string_view CreateBibleRefsSql = "CREATE TABLE bible_refs(topic_id integer primary key "
                                                       "AUTOINCREMENT, bi integer, ci integer, fvi integer, "
                                                       "tvi integer, content_type text);";
inline constexpr std::string_view CreateBibleRefsIndexesSql =
    "CREATE INDEX idx_bible_refs on bible_refs(bi, ci, fvi, tvi);"
    "CREATE INDEX idx_bible_refs_bi_ci on bible_refs(bi, ci);";
inline constexpr std::string_view CreateReadingPlanSql =
    "create table sessions(id integer primary key, sid integer, itemorder integer, URL text);"
    "create table instance(id integer primary key, sid integer, status text);"
    "create table calendar(id integer primary key, sid integer, wDate text);"
    "create index idx_calendar_sid on calendar(sid);"
    "CREATE TABLE config(name text, value text);";

// The value expression through which content (or search data) is written:
// "compress(?)" when the module stores it compressed, else "?".
std::string_view StorageExpression(bool compressed);

// Creates the module file of the kind at path and returns its connection:
// the kind's tables and its config rows (title, description, about or
// abbreviation, type, user, content.type, preserve.fonts, schema.version,
// and for a reading plan a new id and today's create.date), all in one
// transaction. A failure rolls back, removes the file when this call
// created it, and raises (ESqlError, or ERangeError for a kind without a
// file). A path that names an existing module fails: its tables exist.
TSqlConnection CreateModuleFile(TModuleKind kind, const QString& path, const TNewModuleInfo& info);

// Data beginning with the link record's first line.
bool IsMetaText(std::string_view data);
// The link record's lines "type", "id" and "anchor", separated by CR, LF or
// CR LF; a kind other than link when "type" is not "link".
TMetaRec ParseMetaRec(std::string_view text);

// The content type that a topic's data shows by its first line: "rvf" when
// the text before the first CR holds three blank-separated numbers (a
// rich-text document of the platform, ours or another program's), else
// "rtf" for a first line beginning "{\rtf", "meta" for one beginning
// "meta=_ovmgc_"; empty when the data shows none.
std::string DetectContentType(std::string_view data);

// Picture content ("bmp", "emf", "gif", "ico", "jpeg", "jpg", "png", "wmf").
bool IsPictureContentType(std::string_view contentType);

// Reading a topic's rich-text content into a document part.
enum class TTopicDocumentStatus {
    Loaded,     // the content was read into the part
    Unreadable, // rich text that cannot be read: a foreign "rvf" document or damaged data
    NoDocument, // the content type is no rich text (a picture, a link record, ...)
};
struct TTopicDocumentResult {
    TTopicDocumentStatus Status = TTopicDocumentStatus::NoDocument;
    // For Unreadable: the notice to show in place of the content.
    QString Notice;
};
// "rtf" data (an RTF body without "{\rtf" in its first 50 bytes is read as
// the body of a document) and "rvf" data of this program's own format are
// appended to the part. An "rvf" document of another program, or data that
// does not read, leaves the part as it was and gives the notice
// rc_bookview_content_unreadable.
TTopicDocumentResult LoadTopicDocument(TRVDocument& part, std::string_view data,
                                       std::string_view contentType);

// What an RTF body without "{\rtf" in its first 50 bytes is read after: the
// document start with the font table (Tahoma in the Western, Greek, Hebrew
// and Western character sets) that topic bodies stored so refer to.
inline constexpr std::string_view RtfBodyHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 "
    "Tahoma;}{\\f1\\fnil\\fprq2\\fcharset161 "
    "Tahoma;}{\\f2\\fnil\\fprq2\\fcharset177 Tahoma;}{\\f3\\fnil\\fprq2\\fcharset0 Tahoma;}}{\\colortbl ;}";

} // namespace ModuleFormat

// Turns topic content into plain text; one converter serves any number of
// topics (an index build), reusing its document.
class TTopicTextConverter {
public:
    TTopicTextConverter();
    ~TTopicTextConverter();
    TTopicTextConverter(const TTopicTextConverter&) = delete;
    TTopicTextConverter& operator=(const TTopicTextConverter&) = delete;

    // The plain text of "rtf" (or untyped) and "rvf" content, paragraphs
    // ending in CR LF; other types give none. False, with the reason, when
    // rich text cannot be read; a document without items gives empty text.
    bool Convert(std::string_view contentType, std::string_view data, QString& text, QString& error);

private:
    std::unique_ptr<TRVStyle> FStyle;
    std::unique_ptr<TRVDocument> FDocument;
};

// The plain text of one topic's content; empty when it has none or cannot be
// read.
QString TopicContentToText(std::string_view contentType, std::string_view data);

namespace ModuleFormat {} // namespace ModuleFormat
