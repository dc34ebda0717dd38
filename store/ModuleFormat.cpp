/*
 * Works on module files, which are SQLite databases: it creates them, reads their settings and
 * turns their topic content into documents or plain text. A new file gets its tables and config
 * rows in one transaction. The config is read into a list of name and value lines, while the About
 * text has its own reader and comparison. Topic content is classified by how it begins and loaded
 * according to its content type. The plain-text converter runs on the same loader, so both refuse
 * the same content.
 */
#include "store/ModuleFormat.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"
#include "store/ModuleClock.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

// ---- Kinds -------------------------------------------------------------------

std::optional<TModuleKind> ModuleKindOfFileType(int type) {
    // A number outside 1 to 5 gives no kind rather than an exception, since it may come from a
    // foreign file.
    switch (type) {
    case 1:
        return TModuleKind::Dictionary;
    case 2:
        return TModuleKind::Commentary;
    case 3:
        return TModuleKind::Book;
    case 4:
        return TModuleKind::Media;
    case 5:
        return TModuleKind::ReadingPlan;
    default:
        return std::nullopt;
    }
}

// The inverse of ModuleKindOfFileType; the two switches must change together, because this number
// is written as the "type" row of new files. A kind without a number throws, which
// CreateModuleFile relies on.
int FileTypeOfModuleKind(TModuleKind kind) {
    switch (kind) {
    case TModuleKind::Dictionary:
        return 1;
    case TModuleKind::Commentary:
        return 2;
    case TModuleKind::Book:
        return 3;
    case TModuleKind::Media:
        return 4;
    case TModuleKind::ReadingPlan:
        return 5;
    default:
        throw ERangeError();
    }
}

// ---- Config ------------------------------------------------------------------

bool TModuleConfig::Has(std::string_view name) const {
    return std::any_of(FLines.begin(), FLines.end(),
                       [&](const TLine& line) { return SameTextAscii(line.first, name); });
}

// A missing name and an empty value both give an empty string; a caller that must tell them apart
// asks Has.
std::string TModuleConfig::Value(std::string_view name) const {
    for (const TLine& line : FLines)
        if (SameTextAscii(line.first, name))
            return line.second;
    return {};
}

QString TModuleConfig::Text(std::string_view name) const {
    return UTF8ToWide(Value(name));
}

// Exactly "1" is true: "true", "yes" or a missing line all count as false.
bool TModuleConfig::Flag(std::string_view name) const {
    return Value(name) == "1";
}

int TModuleConfig::Integer(std::string_view name, int defaultValue) const {
    int value = 0;
    return TryStrToInt(Value(name), value) ? value : defaultValue;
}

// Changes the first line of the name, the one Value reads, and keeps its place and spelling. Later
// duplicates stay behind it unseen.
void TModuleConfig::Set(std::string_view name, std::string value) {
    for (TLine& line : FLines)
        if (SameTextAscii(line.first, name)) {
            line.second = std::move(value);
            return;
        }
    FLines.emplace_back(std::string(name), std::move(value));
}

// Removes all lines of the name, since a later duplicate left behind would become the value that
// Value returns.
void TModuleConfig::Remove(std::string_view name) {
    std::erase_if(FLines, [&](const TLine& line) { return SameTextAscii(line.first, name); });
}

// The result holds no About line, so Has("about") is false for a config just read; ReadModuleAbout
// fetches that text. The coalesce keeps rows whose name is NULL: NULL <> 'about' is not true in
// SQL, and the where clause would drop them.
TModuleConfig ReadModuleConfig(sqlite3* db) {
    std::vector<TModuleConfig::TLine> lines;
    // The library reads a value only when it is asked for: the About's is
    // never made.
    TSqlStatement stmt =
        sql_prepare(db, "select name, value from config where coalesce(name, '') <> 'about' collate nocase");
    while (sql_step(stmt.get()))
        lines.emplace_back(sql_column_text(stmt.get(), 0), sql_column_text(stmt.get(), 1));
    return TModuleConfig(std::move(lines));
}

namespace {

// The first of the About's rows, as every config row's first counts.
constexpr std::string_view FirstAboutRow =
    "from config where name = 'about' collate nocase order by rowid limit 1";

std::string Sql(std::string_view select, std::string_view rest) {
    return std::string(select) + ' ' + std::string(rest);
}

} // namespace

std::string ReadModuleAbout(sqlite3* db) {
    // Read where it is stored, into bytes of its size: a value made whole by
    // the library and then copied is held twice. A value that is no text
    // (NULL, a number) or a table without row ids is read as a column.
    std::optional<long long> row;
    // Asking for the rowid fails on a table made without row ids; row then stays unset and the
    // column query at the end answers.
    try {
        TSqlStatement stmt = sql_prepare(db, Sql("select rowid", FirstAboutRow));
        if (!sql_step(stmt.get()))
            return {};
        row = sql_column_int64(stmt.get(), 0);
    } catch (const ESqlError&) {
    }
    if (row)
        if (std::optional<std::string> about = sql_read_text(db, "config", "value", *row))
            return std::move(*about);
    // No order by rowid here, as this query must also work where that column does not exist.
    return sql_query_string(db, "select value from config where name = 'about' collate nocase limit 1",
                            std::string());
}

// SQLite does the comparison, so the stored text is not fetched into a string first. NULL equals
// the empty text on both sides, and a module without an About row matches only an empty one.
bool ModuleAboutIs(sqlite3* db, std::string_view about) {
    TSqlStatement stmt = sql_prepare(db, Sql("select coalesce(value, '') = coalesce(?, '')", FirstAboutRow));
    sql_bind_text_kept(stmt.get(), 1, about);
    return sql_step(stmt.get()) ? sql_column_bool(stmt.get(), 0) : about.empty();
}

namespace ModuleFormat {

// The result is put into an SQL statement where the value belongs. SQLite has no compress function
// of its own, so the connection must have one registered before the compressed form is used.
std::string_view StorageExpression(bool compressed) {
    return compressed ? "compress(?)" : "?";
}

// ---- New files ---------------------------------------------------------------

namespace {

void WriteSchemaAndConfig(sqlite3* db, TModuleKind kind, const TNewModuleInfo& info) {
    switch (kind) {
    case TModuleKind::Dictionary:
    case TModuleKind::Book:
    case TModuleKind::Media:
        sql_exec(db, CreateTopicsSql);
        sql_exec(db, CreateTopicsIndexSql);
        sql_exec(db, CreateContentSql);
        sql_exec(db, CreateConfigSql);
        break;
    case TModuleKind::Commentary:
        sql_exec(db, CreateBibleRefsSql);
        sql_exec(db, CreateBibleRefsIndexesSql);
        sql_exec(db, CreateContentSql);
        sql_exec(db, CreateConfigSql);
        break;
    case TModuleKind::ReadingPlan:
        // This script has to create the config table as well, because the inserts below write to
        // it for each kind.
        sql_exec(db, CreateReadingPlanSql);
        break;
    default:
        throw ERangeError();
    }

    constexpr std::string_view insert = "insert into config(name,value) values(?,?);";
    const bool plan = kind == TModuleKind::ReadingPlan;
    sql_exec_params(db, insert, {"title", info.Title});
    sql_exec_params(db, insert, {"description", info.Description});
    if (plan) {
        sql_exec_params(db, insert, {"abbrev", info.Abbreviation});
    } else {
        sql_exec_params(db, insert, {"about", info.About});
        // Without one the module's title stands in.
        if (!info.Abbreviation.isEmpty())
            sql_exec_params(db, insert, {"abbrev", info.Abbreviation});
    }
    sql_exec_params(db, insert, {"type", FileTypeOfModuleKind(kind)});
    sql_exec_params(db, insert, {"user", plan ? 0 : 1});
    sql_exec_params(db, insert, {"content.type", info.ContentType});
    sql_exec_params(db, insert, {"preserve.fonts", 1});
    sql_exec_params(db, insert, {"schema.version", 1});
    // The flag counts for dictionaries alone. The extra SQL runs after the dictionary's tables
    // exist.
    if (info.StrongNumbers && kind == TModuleKind::Dictionary) {
        sql_exec(db, AddStrongOrigWordSql);
        sql_exec_params(db, insert, {"strong", 1});
    }
    if (plan) {
        sql_exec_params(db, insert, {"id", GlobalUtils::NewGuidHex()});
        // The date comes from the replaceable module clock, so a test can fix it.
        const QString today = DateOf(ModuleClockNow()).toString(QStringLiteral("yyyy-MM-dd"));
        sql_exec_params(db, insert, {"create.date", today});
    }
}

} // namespace

TSqlConnection CreateModuleFile(TModuleKind kind, const QString& path, const TNewModuleInfo& info) {
    FileTypeOfModuleKind(kind); // a kind without a file fails before anything is made
    // Asked before sql_open, which may create the file; afterwards the cleanup could not tell a
    // new file from one that was already there.
    const bool existed = QFileInfo::exists(path);
    TSqlConnection db = sql_open(path);
    try {
        sql_exec(db.get(), "pragma synchronous=full;");
        TSqlTransaction transaction(db.get());
        WriteSchemaAndConfig(db.get(), kind, info);
        transaction.Commit();
    } catch (const Exception&) {
        // A file without its tables would only be found again as a module
        // of no kind: what this call made goes, what was there stays.
        db.reset();
        // Unwinding has already ended the transaction and the connection is closed, as Windows
        // does not delete a database file that is still open.
        if (!existed)
            QFile::remove(path);
        throw;
    }
    return db;
}

// ---- Link records ------------------------------------------------------------

bool IsMetaText(std::string_view data) {
    return StartsWith(data, MetaMarker);
}

// Reads name=value lines and ignores lines without an equals sign. For example, "type=link",
// "ID=12" and "id=7" on three lines give a link to topic 12.
TMetaRec ParseMetaRec(std::string_view text) {
    TMetaRec rec;
    bool haveType = false, haveId = false, haveAnchor = false;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos) {
            // Names compare without regard to case and the first line of
            // each name counts, as in any name=value list.
            const std::string_view name = line.substr(0, eq);
            const std::string_view value = line.substr(eq + 1);
            if (SameTextAscii(name, "type") && !haveType) {
                haveType = true;
                // Unlike the name, the value is compared with case: "Link" gives no link.
                rec.Kind = value == "link" ? TMetaKind::Link : TMetaKind::None;
            } else if (SameTextAscii(name, "id") && !haveId) {
                haveId = true;
                // The name is already marked as seen, so a bad first id is not replaced by a good
                // one further down.
                rec.ValidId = TryStrToInt(value, rec.TargetId);
                if (!rec.ValidId)
                    rec.TargetId = 0;
            } else if (SameTextAscii(name, "anchor") && !haveAnchor) {
                haveAnchor = true;
                rec.Anchor = std::string(value);
            }
        }
        if (end == text.size())
            break;
        // A CR LF pair is one line end, a lone CR or LF also is. Text that ends in a line end
        // gives one last empty line, which changes nothing.
        pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return rec;
}

// ---- Content types -----------------------------------------------------------

std::string DetectContentType(std::string_view data) {
    const size_t cr = data.find('\r');
    // A first line with three numbers, such as "-9 1 3", marks rvf. The test needs a CR to end
    // that line, so data without one is never taken for rvf.
    if (cr != std::string_view::npos) {
        static const IRegexPtr numbers = RegexCreate(R"(([0-9\-]+\s){2}[0-9\-])");
        if (numbers->IsMatch(std::string(data.substr(0, cr))))
            return "rvf";
    }
    const std::string_view firstLine = cr == std::string_view::npos ? data : data.substr(0, cr);
    if (StartsWith(firstLine, "{\\rtf"))
        return "rtf";
    if (StartsWith(firstLine, MetaMarker))
        return "meta";
    // An empty result means the type was not recognised.
    return {};
}

// The comparison is exact, so the type must be in lower case: "png" is a picture, "PNG" is not.
bool IsPictureContentType(std::string_view contentType) {
    static constexpr std::string_view pictures[] = {"bmp", "emf", "gif", "ico", "jpeg", "jpg", "png", "wmf"};
    return std::find(std::begin(pictures), std::end(pictures), contentType) != std::end(pictures);
}

TTopicDocumentResult LoadTopicDocument(TRVDocument& part, std::string_view data,
                                       std::string_view contentType) {
    const auto unreadable = [](const QString& why) {
        DebugLog(QStringLiteral("Topic content not readable: ") + why);
        return TTopicDocumentResult{TTopicDocumentStatus::Unreadable,
                                    GetMessageText("rc_bookview_content_unreadable")};
    };
    if (contentType == "rvf") {
        // Documents of the rich-text component this format's name comes
        // from begin the same way, but are no document of ours.
        if (!IsRVFData(data))
            return unreadable(QStringLiteral("a document of another program"));
        QString error;
        if (!LoadRVF(part, data, &error))
            return unreadable(error);
        return {TTopicDocumentStatus::Loaded, {}};
    }
    if (contentType == "rtf") {
        // Counted beforehand to tell partly read RTF from none: if the reader fails but items were
        // added, the document still counts as loaded. Empty data counts as loaded too.
        const int before = part.ItemCount();
        // Data with no RTF opening in its first 50 bytes is taken as a bare body and wrapped in a
        // header and a closing brace before it is read.
        const bool whole = data.substr(0, 50).find("{\\rtf") != std::string_view::npos
                               ? LoadRTF(part, data)
                               : LoadRTF(part, std::string(RtfBodyHeader) + std::string(data) + "}");
        // Damaged RTF still shows what could be read.
        if (!whole && part.ItemCount() == before && !data.empty())
            return unreadable(QStringLiteral("no RTF"));
        return {TTopicDocumentStatus::Loaded, {}};
    }
    // Other content types leave the part untouched and return the default result.
    return {};
}

} // namespace ModuleFormat

// ---- Plain text ------------------------------------------------------------------

TTopicTextConverter::TTopicTextConverter()
    : FStyle(std::make_unique<TRVStyle>()), FDocument(std::make_unique<TRVDocument>(*FStyle)) {}

// Defined here, where the style and document types are complete, as unique_ptr needs that to
// delete them.
TTopicTextConverter::~TTopicTextConverter() = default;

// True with an empty text means there is nothing to convert, as for a picture. The error is set
// only when the result is false.
bool TTopicTextConverter::Convert(std::string_view contentType, std::string_view data, QString& text,
                                  QString& error) {
    text.clear();
    const std::string_view type = contentType.empty() ? ModuleFormat::DefaultContentType : contentType;
    if (type != "rtf" && type != "rvf")
        return true;
    // The document is kept between calls, so the previous topic's content has to go first.
    FDocument->Clear();
    const ModuleFormat::TTopicDocumentResult result = ModuleFormat::LoadTopicDocument(*FDocument, data, type);
    if (result.Status == ModuleFormat::TTopicDocumentStatus::Unreadable) {
        error = result.Notice;
        return false;
    }
    if (!FDocument->IsEmpty())
        text = SaveText(*FDocument);
    return true;
}

// Unreadable content and a caught exception both give an empty string, and the notice is dropped.
// A caller that needs the reason uses TTopicTextConverter, which also spares building a style and
// document for each topic.
QString TopicContentToText(std::string_view contentType, std::string_view data) {
    TTopicTextConverter converter;
    QString text;
    QString error;
    try {
        if (converter.Convert(contentType, data, text, error))
            return text;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Plain text of a topic"));
    }
    return {};
}
