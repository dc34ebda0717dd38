#include "store/V2NotesMigration.h"

#include "foundation/refs/VerseRefDetection.h"
#include "foundation/sql/ovSQLite3.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/versification/ovConst.h"
#include "markup/tags/Filters.h"
#include "store/V2Migration.h"

#include <QFileInfo>
#include <utility>
#include <cstdio>

namespace {

THtmlToRtfFactory& Factory() {
    static THtmlToRtfFactory factory;
    return factory;
}

constexpr std::string_view HtmlPageHead =
    "<html><head><meta HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=UTF-8\"></head><body>";
constexpr std::string_view HtmlPageTail = "</body></html>";
constexpr std::string_view BibleLinkPrefix = "ov://bible.*?id=";

std::string ReplaceAll(const std::string& text, const char* what, const char* with) {
    return QByteArray::fromStdString(text).replace(what, with).toStdString();
}

std::string Group(const IMatchPtr& match, int n) {
    return match->Groups()->Item(n)->Value();
}

std::string Link(const std::string& href, const std::string& text) {
    return "<a href=\"" + href + "\">" + text + "</a>";
}

int NumberOr0(const std::string& text) {
    bool ok = false;
    const int n = QByteArray::fromStdString(text).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// "#reference|", the old notes' mark of a reference.
const IRegexPtr& RefMark() {
    static const IRegexPtr pattern = RegexCreateWithOptions(R"(\#(.{4,50}\d+)\|)", RegexOptions::Ungreedy);
    return pattern;
}

bool HasRefMark(const std::string& text) {
    try {
        return RefMark()->IsMatch(text);
    } catch (const std::exception&) {
        return false;
    }
}

// Plain text as HTML text: its own "<", ">" and "&" stay characters.
std::string HtmlEscaped(const std::string& text) {
    return ReplaceAll(ReplaceAll(ReplaceAll(text, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

// "<a href=v:first[-last]>text</a>" as a link to the verses.
std::string ReplaceVerseLink(const IMatchPtr& match) {
    const TBCVR range = VerseIndexesToBCVR(NumberOr0(Group(match, 1)), NumberOr0(Group(match, 3)));
    return Link(std::string(BibleLinkPrefix) + BCVRToDottedStr(range), Group(match, 4));
}

// A link whose target reads as a reference goes to the reference's verses.
std::string ReplaceHref(const IMatchPtr& match) {
    std::string href = Group(match, 1);
    if (!(href.size() > 5 && href.starts_with("ov://"))) {
        int16_t first = 0;
        int16_t last = 0;
        if (Utils::RefTextToVerseIndexes(GlobalUtils::CodePageToWide(href, CP_ACP), first, last))
            href = std::string(BibleLinkPrefix) + BCVRToDottedStr(VerseIndexesToBCVR(first, last));
    }
    return Link(href, Group(match, 2));
}

// Whether the file of the old database exists; it is opened only then.
bool ChosenNotesDatabase(const QString& path, QString& file) {
    file = path.isEmpty() ? FindV2UserDatabase() : path;
    return QFileInfo(file).isFile();
}

// Verse notes and footnotes into content and bible_refs through a view
// whose trigger unpacks each note's verse.
// Answers the number of notes.
int MigrateVerseBoundNotes(IV2Database& db, sqlite3* dest, TV2NoteTextConverter& texts, const std::string& table,
                           const std::string& view, const std::string& trigger) {
    sql_exec(dest, "create view " + view + " as select topic_id, bi from bible_refs;");
    sql_exec(dest, "create trigger " + trigger + " instead of insert on " + view +
                       " begin insert into bible_refs(topic_id, bi, ci, fvi, tvi) values (new.topic_id, "
                       "(new.bi & 2130706432)>>24, (new.bi & 16711680)>>16, (new.bi & 65280)>>8, "
                       "(new.bi & 65280)>>8); end;");
    const int count = CopyV2Table(db, table, dest, "content", {"topic_id", "data"}, {"id", "text"}, {v2Copy, v2Callback},
                [&texts](const std::string& column, const std::string& text, const IV2Table& row) {
                    return texts.Convert(column, text, row);
                });
    CopyV2Table(db, table, dest, view, {"topic_id", "bi"}, {"id", "vindex"}, {v2Copy, v2VerseIndex});
    sql_exec(dest, "drop trigger " + trigger + ";");
    sql_exec(dest, "drop view " + view + ";");
    return count;
}

// The subject notes (all types) into tmp_sub_default, texts converted.
void CopySubjects(IV2Database& db, sqlite3* dest, TV2NoteTextConverter& texts) {
    sql_exec(dest, "create table tmp_sub_default(title text, comments text, type text, cid integer)");
    CopyV2Table(db, "sub_default", dest, "tmp_sub_default", {"title", "comments", "type", "cid"},
                {"title", "comments", "type", "cid"}, {v2Copy, v2Callback, v2Copy, v2Copy},
                [&texts](const std::string& column, const std::string& text, const IV2Table& row) {
                    return texts.Convert(column, text, row);
                });
}

// The frame of every notes migration: one converter for the run, the old
// database open while the steps run.
template <typename TSteps>
bool RunNotesMigration(const QString& path, int& count, TSteps steps) {
    count = 0;
    TV2NoteTextConverter texts;
    QString file;
    if (ChosenNotesDatabase(path, file)) {
        const std::unique_ptr<IV2Database> db = OpenV2Database(file);
        steps(*db, texts);
    }
    return !texts.Failed();
}

} // namespace

THtmlToRtfFactory SetHtmlToRtfFactory(THtmlToRtfFactory factory) {
    return std::exchange(Factory(), std::move(factory));
}

TV2NoteTextConverter::TV2NoteTextConverter() {
    if (Factory())
        FConverter = Factory()();
}

std::string TV2NoteTextConverter::Convert(const std::string&, const std::string& source, const IV2Table& row) {
    enum { plain = 1, html = 2 };
    int format = row.AsInteger("Format");
    std::string text = source;
    if (format == 0 || format == 3 || format == 4)
        format = Filters::ContainsHtmlTags(text) ? html : plain;
    // A plain note with a link in it becomes HTML, so that the link is
    // rewritten as a link rather than shown as markup: one with "<a"
    // written in it as it stands, one with a reference mark ("#ref|") with
    // its text kept as text.
    if (format == plain && QByteArray::fromStdString(text).toLower().contains("<a")) {
        text = ReplaceAll(text, "\r", "<br>");
        format = html;
    } else if (format == plain && HasRefMark(text)) {
        text = ReplaceAll(HtmlEscaped(text), "\r", "<br>");
        format = html;
    }
    text = GlobalUtils::CodePageToUTF8(RewriteV2Links(text), CP_ACP);
    if (format == plain) {
        text = ReplaceAll(GlobalUtils::EscapeRtf(text), "\r\n", "\\par ");
    } else if (format == html && !text.empty()) {
        text = std::string(HtmlPageHead) + text + std::string(HtmlPageTail);
        std::string rtf;
        try {
            if (FConverter)
                rtf = FConverter(text);
        } catch (const std::exception&) {
            rtf.clear();
        }
        // A note that gives no RTF is kept as HTML rather than lost.
        if (rtf.empty())
            FFailed = true;
        else
            text = std::move(rtf);
    }
    return GlobalUtils::WideToRtfText(UTF8ToWide(text));
}

std::string ChapterIndexToBookChapterText(const std::string&, const std::string& text, const IV2Table&) {
    bool ok = false;
    const int index = QByteArray::fromStdString(text).trimmed().toInt(&ok);
    if (!ok || index < 1 || index > BibleChapterCount)
        return {};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.2d,%.3d", GlobalUtils::BookOfChapterIndex(index),
                  GlobalUtils::ChapterNumberOfChapterIndex(index));
    return buffer;
}

std::string RewriteV2Links(const std::string& html) {
    // HTML's names in any case: "<A HREF=...>" is a link as well.
    constexpr uint16_t options = RegexOptions::Ungreedy | RegexOptions::Caseless;
    static const IRegexPtr verseLink = RegexCreateWithOptions(
        R"(<\s*a\s+href\s*=\s*\"?v\s*:\s*(\d+)(\s*-\s*(\d+))?\s*\"?\s*>(.*)<\s*/a\s*>)", options);
    static const IRegexPtr hashLink =
        RegexCreateWithOptions(R"(<\s*a\s+href\s*=\s*\"?\s*#\s*\"?\s*>(.*)<\s*/a\s*>)", options);
    static const IRegexPtr anyLink =
        RegexCreateWithOptions(R"(<\s*a\s+href\s*=\s*\"?\s*([^\"]*)\s*\"?\s*>(.*)<\s*/a\s*>)", options);
    std::string text = html;
    // A pass that fails leaves the text as the passes before made it.
    auto pass = [&text](auto&& replace) {
        try {
            text = replace(text);
        } catch (const std::exception&) {
        }
    };
    pass([](const std::string& t) { return verseLink->Replace(t, TRegexMatchEvaluator(ReplaceVerseLink)); });
    pass([](const std::string& t) { return RefMark()->Replace(t, std::string(R"(<a href="$1">$1</a>)")); });
    pass([](const std::string& t) { return hashLink->Replace(t, std::string(R"(<a href="$1">$1</a>)")); });
    pass([](const std::string& t) { return anyLink->Replace(t, TRegexMatchEvaluator(ReplaceHref)); });
    return text;
}

bool MigrateV2Footnotes(const QString& path, sqlite3* dest, int& count) {
    return RunNotesMigration(path, count, [&](IV2Database& db, TV2NoteTextConverter& texts) {
        count = MigrateVerseBoundNotes(db, dest, texts, "fn_default", "tmp_view", "tmp_trg");
    });
}

bool MigrateV2VerseNotes(const QString& path, sqlite3* dest, int& count, bool withBookAndChapterNotes) {
    return RunNotesMigration(path, count, [&](IV2Database& db, TV2NoteTextConverter& texts) {
        MigrateVerseBoundNotes(db, dest, texts, "sn_default", "tmp_snview", "tmp_sntrg");
        if (withBookAndChapterNotes) {
            CopySubjects(db, dest, texts);
            sql_exec(dest, "create table tmp_bici(bici, type, bi integer, ci integer, cid integer)");
            sql_exec(dest, "delete from tmp_sub_default where type not in ('B', 'C')");
            CopyV2Table(db, "sub_default", dest, "tmp_bici", {"bici", "type", "cid"}, {"title", "type", "cid"},
                        {v2Callback, v2Copy, v2Copy}, ChapterIndexToBookChapterText);
            sql_exec(dest, "update tmp_bici set bi=bici+0");
            sql_exec(dest, "update tmp_bici set ci=0+substr(bici, 4,3)");
            sql_exec(dest, "delete from tmp_bici where type<>'C'");
            // The book and chapter notes take ids above the verse notes' (from
            // 1 up when there are none).
            sql_exec(dest, "create table tmp_max as select ifnull(max(topic_id), 0) X from bible_refs;"
                           "update tmp_bici set cid=cid+(select X from tmp_max);"
                           "update tmp_sub_default set cid=cid+(select X from tmp_max);"
                           "insert into content(topic_id, data) select cid,comments from tmp_sub_default;"
                           "insert into bible_refs(topic_id,bi,ci,fvi,tvi) select cid,title+0,0,0,0 from "
                           "tmp_sub_default where type='B';"
                           "insert into bible_refs(topic_id,bi,ci,fvi,tvi) select cid,bi,ci,0,0 from tmp_bici;");
            sql_exec(dest, "drop table tmp_sub_default;drop table tmp_bici;drop table tmp_max;");
        }
        count = sql_query_int(dest, "select count(*) from bible_refs", 0);
    });
}

bool MigrateV2SubjectNotes(const QString& path, sqlite3* dest, int& count) {
    return RunNotesMigration(path, count, [&](IV2Database& db, TV2NoteTextConverter& texts) {
        CopySubjects(db, dest, texts);
        sql_exec(dest, "create table tmp_cat_default(pid integer, sid integer, title text, id integer)");
        CopyV2Table(db, "cat_default", dest, "tmp_cat_default", {"pid", "sid", "title", "id"},
                    {"pid", "sid", "title", "id"}, {v2Copy, v2Copy, v2Copy, v2Copy});
        // Category ids (and parents other than the top) above every subject id.
        sql_exec(dest, "create table tmp_max as select ifnull(max(cid), 0) X from tmp_sub_default;"
                       "update tmp_cat_default set id=id+(select X from tmp_max);"
                       "update tmp_cat_default set pid=pid+(select X from tmp_max) where pid<>0;");
        sql_exec(dest,
                 "create table tmp_topics(id integer, pid integer, subject text, rel_order integer primary key);\r\n"
                 // One topic per category, named after the subject it shows
                 // when that has a title of its own.
                 "insert into tmp_topics(id,pid,subject) select id,pid, "
                 "ifnull(nullif(a.title,b.title)||' ('||b.title||')',a.title) subject from tmp_cat_default a "
                 "left outer join tmp_sub_default b on a.sid=b.cid and b.type='G' order by 3;\r\n"
                 // The general subjects no category shows, at the top, after the categories.
                 "insert into tmp_topics(id,pid,subject) select cid,0,a.title from tmp_sub_default a where "
                 "a.cid not in (select distinct(sid) from tmp_cat_default) and a.type='G' order by 3;\r\n"
                 "insert into topics(id,pid,subject,rel_order) select id,pid,subject,rel_order from tmp_topics;\r\n"
                 "drop table tmp_topics;\r\n"
                 "insert into content(topic_id,data) select distinct(id),comments from tmp_sub_default a, "
                 "tmp_cat_default b where sid=cid;\r\n"
                 "delete from tmp_sub_default where cid in (select sid from tmp_cat_default);\r\n"
                 "insert into content(topic_id,data) select cid,comments from tmp_sub_default where type='G';");
        sql_exec(dest, "drop table tmp_sub_default;drop table tmp_max;drop table tmp_cat_default;");
        count = sql_query_int(dest, "select count(*) from topics", 0);
    });
}
