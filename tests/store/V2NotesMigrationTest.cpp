// The previous version's notes taken over into note modules through the
// reader of its database (a fake here): note texts into RTF, old links into
// the current scheme, verses unpacked into bible_refs, book and chapter
// notes, subject notes in their category tree.

#include "store/V2NotesMigration.h"

#include "foundation/text/TextUtils.h"
#include "store/ModuleFormat.h"
#include "store/V2Migration.h"
#include "tests/store/V2FakeDatabase.h"
#include "tests/support/LanguageTestSupport.h"


namespace {

using Str = std::string;

// A converter that records the pages it is given and answers "{\rtf1 N}"
// for the n-th, or fails on pages holding "FAIL".
struct FakeConverter {
    // Pages in the order converted. The list's size after adding a page is the number in the
    // answer, so a test can tell from "{\rtf1 2}" which page a note became.
    std::vector<std::string> pages;
    THtmlToRtfFactory Factory() {
        // Two levels, as the hook wants a factory that makes converters. Both lambdas point at
        // this object, so the numbering runs on across converters and the object must outlive
        // them.
        return [this] {
            return [this](const std::string& page) -> std::string {
                // Tested before the page is recorded, so a failed page uses up no number and the
                // next good one continues the count.
                if (page.find("FAIL") != std::string::npos)
                    throw Exception("cannot convert");
                pages.push_back(page);
                return "{\\rtf1 " + std::to_string(pages.size()) + "}";
            };
        };
    }
};

class V2Notes : public V2DatabaseTest {
protected:
    // Creates an RTF module file in the test's folder and hands its open connection to the caller.
    TSqlConnection NewModule(TModuleKind kind, const char* name) {
        TNewModuleInfo info;
        info.Title = QStringLiteral("Notes");
        info.ContentType = "rtf";
        return ModuleFormat::CreateModuleFile(kind, PathOf(QString::fromLatin1(name)), info);
    }

    // The temporary tables, views and triggers a migration left behind.
    static std::vector<std::string> Leftovers(sqlite3* db) {
        return Rows(db, "select name from sqlite_master where name like 'tmp%'");
    }

    // Must stay above the hook below: the hook's initialiser calls Factory on it, and in reverse
    // order of destruction the hook goes first.
    FakeConverter converter;
    TScopedHook<THtmlToRtfFactory> installed{SetHtmlToRtfFactory, converter.Factory()};
};

// Format 1 is plain text: the line break becomes \par and the braces are escaped. The other note
// has format 0 and is taken as HTML because of its markup, so it goes through the converter.
// Indexes 23146 and 31102 are unpacked to 40 1:1 and 66 22:21.
TEST_F(V2Notes, FootnotesKeepTheirIdsAndAreBoundToTheirVerse) {
    old.Add("fn_default", {"id", "text", "vindex", "Format"},
            {{5, Str("Line one\r\nLine {two}"), 23146, 1}, {7, Str("<b>bold</b>"), 31102, 0}});
    const TSqlConnection db = NewModule(TModuleKind::Commentary, "Foot-notes.cmt.ovm");
    // Starts at -1 so that the checked number must have been written by the migration.
    int count = -1;
    EXPECT_TRUE(MigrateV2Footnotes(oldFile, db.get(), count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Rows(db.get(), "select topic_id, data from content order by topic_id"),
              (std::vector<std::string>{"5|Line one\\par Line \\{two\\}", "7|{\\rtf1 1}"}));
    EXPECT_EQ(Rows(db.get(), "select topic_id, bi, ci, fvi, tvi from bible_refs order by topic_id"),
              (std::vector<std::string>{"5|40|1|1|1", "7|66|22|21|21"}));
    EXPECT_TRUE(Leftovers(db.get()).empty());
}

// Book and chapter notes share the id space of the verse notes, so they move above the highest
// one: with verse note 3, cid 1 becomes 4 and cid 2 becomes 5. The subject note of type G is left
// out, hence a count of 3.
TEST_F(V2Notes, VerseNotesTakeTheBookAndChapterNotesAlong) {
    old.Add("sn_default", {"id", "text", "vindex", "Format"}, {{3, Str("verse"), 1, 1}});
    old.Add("sub_default", {"title", "comments", "type", "cid", "Format"},
            {{Str("66"), Str("on Revelation"), Str("B"), 1, 1},
             {Str("1189"), Str("on its last chapter"), Str("C"), 2, 1},
             {Str("Faith"), Str("a subject"), Str("G"), 4, 1}});
    const TSqlConnection db = NewModule(TModuleKind::Commentary, "Verse-notes.cmt.ovm");
    int count = -1;
    EXPECT_TRUE(MigrateV2VerseNotes(oldFile, db.get(), count, true));
    EXPECT_EQ(count, 3);
    // Zeros mark the wider scope: a book note has chapter and verses 0, a chapter note has verses
    // 0. Title "66" is a book number, while "1189" counts chapters through the whole Bible and
    // gives Revelation 22.
    EXPECT_EQ(Rows(db.get(), "select topic_id, bi, ci, fvi, tvi from bible_refs order by topic_id"),
              (std::vector<std::string>{"3|1|1|1|1", "4|66|0|0|0", "5|66|22|0|0"}));
    EXPECT_EQ(Rows(db.get(), "select topic_id, data from content order by topic_id"),
              (std::vector<std::string>{"3|verse", "4|on Revelation", "5|on its last chapter"}));
    EXPECT_TRUE(Leftovers(db.get()).empty());
}

TEST_F(V2Notes, BookAndChapterNotesWithoutVerseNotesKeepTheirIds) {
    // With no rows to judge by, Add would make the columns text, so their types are given here.
    old.Add("sn_default", {"id", "text", "vindex", "Format"}, {}, {TV2FieldType::Integer, TV2FieldType::Memo,
                                                                   TV2FieldType::Integer, TV2FieldType::Integer});
    old.Add("sub_default", {"title", "comments", "type", "cid", "Format"},
            {{Str("50"), Str("on Genesis 50"), Str("C"), 2, 1}});
    const TSqlConnection db = NewModule(TModuleKind::Commentary, "Verse-notes.cmt.ovm");
    int count = -1;
    EXPECT_TRUE(MigrateV2VerseNotes(oldFile, db.get(), count, true));
    EXPECT_EQ(count, 1);
    // No verse note means an offset of 0, so the chapter note keeps its cid 2. Chapter index 50 is
    // still Genesis, which has 50 chapters.
    EXPECT_EQ(Rows(db.get(), "select c.topic_id, bi, ci, data from bible_refs b join content c using (topic_id)"),
              std::vector<std::string>{"2|1|50|on Genesis 50"});
}

// Categories get ids above the highest cid, 3, so 1, 2 and 3 become 4, 5 and 6, and the parent of
// "Faith" moves from 1 to 4 with them. "Love", which no category shows, is kept as a top topic
// under its own id 2.
TEST_F(V2Notes, SubjectNotesBecomeTheCategoryTree) {
    old.Add("sub_default", {"title", "comments", "type", "cid", "Format"},
            {{Str("Faith"), Str("F"), Str("G"), 1, 1},
             {Str("Love"), Str("L"), Str("G"), 2, 1},
             {Str("66"), Str("book"), Str("B"), 3, 1}});
    // A subject that two categories show, and a category showing none.
    old.Add("cat_default", {"pid", "sid", "title", "id"},
            {{0, 0, Str("Virtues"), 1}, {1, 1, Str("Faith"), 2}, {0, 1, Str("Believing"), 3}});
    const TSqlConnection db = NewModule(TModuleKind::Book, "Subject-notes.gbk.ovm");
    int count = -1;
    EXPECT_TRUE(MigrateV2SubjectNotes(oldFile, db.get(), count));
    EXPECT_EQ(count, 4);
    // A category whose title differs from its subject's shows both, as in "Believing (Faith)";
    // with equal titles the name stands once.
    EXPECT_EQ(Rows(db.get(), "select id, pid, subject, rel_order from topics order by rel_order"),
              (std::vector<std::string>{"6|0|Believing (Faith)|1", "5|4|Faith|2", "4|0|Virtues|3", "2|0|Love|4"}));
    // The text of "Faith" is stored twice, under 5 and 6, once for each category that shows it.
    // "Virtues" shows no subject and has no content row, so four topics have three texts.
    EXPECT_EQ(Rows(db.get(), "select topic_id, data from content order by topic_id"),
              (std::vector<std::string>{"2|L", "5|F", "6|F"}));
    EXPECT_TRUE(Leftovers(db.get()).empty());
}

TEST_F(V2Notes, WithoutAnOldDatabaseEveryMigrationMigratesNothing) {
    const QString none = PathOf(QStringLiteral("none.edb"));
    const TSqlConnection notes = NewModule(TModuleKind::Commentary, "Foot-notes.cmt.ovm");
    const TSqlConnection book = NewModule(TModuleKind::Book, "Subject-notes.gbk.ovm");
    int count = -1;
    EXPECT_TRUE(MigrateV2Footnotes(none, notes.get(), count));
    EXPECT_EQ(count, 0);
    // Set back before the next call, or the 0 of the previous migration would satisfy the check.
    count = -1;
    EXPECT_TRUE(MigrateV2VerseNotes(none, notes.get(), count, true));
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_TRUE(MigrateV2SubjectNotes(none, book.get(), count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(old.opened.empty());
    EXPECT_TRUE(Rows(notes.get(), "select * from content").empty());
}

// A failed conversion makes the result false but loses nothing: the note is stored as the complete
// HTML page that was offered to the converter, and it counts. The run goes on to the second note,
// whose answer is numbered 1 because the failed page was not recorded.
TEST_F(V2Notes, AnHtmlNoteThatCannotBeConvertedIsKeptAsHtml) {
    old.Add("fn_default", {"id", "text", "vindex", "Format"},
            {{1, Str("<p>FAIL</p>"), 1, 2}, {2, Str("<p>fine</p>"), 2, 2}});
    const TSqlConnection db = NewModule(TModuleKind::Commentary, "Foot-notes.cmt.ovm");
    int count = -1;
    EXPECT_FALSE(MigrateV2Footnotes(oldFile, db.get(), count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Rows(db.get(), "select data from content order by topic_id"),
              (std::vector<std::string>{"<html><head><meta HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; "
                                        "charset=UTF-8\"></head><body><p>FAIL</p></body></html>",
                                        "{\\rtf1 1}"}));
}

// Unlike a note that cannot be converted, a field the table does not have is not survivable: the
// reader's exception reaches the caller, and no note is stored.
TEST_F(V2Notes, ANoteTableWithoutItsFormatFieldEndsTheRun) {
    old.Add("fn_default", {"id", "text", "vindex"}, {{1, Str("text"), 1}});
    const TSqlConnection db = NewModule(TModuleKind::Commentary, "Foot-notes.cmt.ovm");
    int count = 0;
    EXPECT_THROW(MigrateV2Footnotes(oldFile, db.get(), count), EV2DatabaseError);
    EXPECT_TRUE(Rows(db.get(), "select * from content").empty());
}

// Note texts by their format, with the converter's input where HTML went
// through it.
class V2NoteTexts : public V2Notes {
protected:
    // Runs one text through the converter with a one-row table behind it, because the format is
    // read from the row and not passed. The table is replaced at each call.
    std::string Convert(const std::string& text, int format) {
        old.Add("n", {"text", "Format"}, {{text, format}});
        // The database object is gone after this statement; the cursor stays usable because it
        // refers to the fake's table directly.
        const std::unique_ptr<IV2Table> row = OpenV2Database(oldFile)->OpenTable("n");
        converted = TV2NoteTextConverter().Convert("text", text, *row);
        return converted;
    }
    std::string converted;
};

TEST_F(V2NoteTexts, EachFormatBecomesRtfSafeText) {
    const int previous = SystemCodePage();
    SetSystemCodePage(1252);
    EXPECT_EQ(Convert("Line one\r\nLine {two}", 1), "Line one\\par Line \\{two\\}");
    EXPECT_EQ(Convert("caf\xE9 \\ x", 0), "caf\\u233? \\\\ x");
    EXPECT_EQ(Convert("<i>caf\xE9</i>", 3), "{\\rtf1 1}");
    EXPECT_EQ(converter.pages.back(), "<html><head><meta HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; "
                                      "charset=UTF-8\"></head><body><i>caf\xC3\xA9</i></body></html>");
    EXPECT_EQ(Convert("kept {as} it is", 9), "kept {as} it is");
    SetSystemCodePage(previous);
}

// Format 1 says plain, but the link makes the whole note HTML. Its line break must then become
// <br>, since a bare newline would not show as one.
TEST_F(V2NoteTexts, APlainNoteWithALinkIsTakenAsHtml) {
    EXPECT_EQ(Convert("See <a href=v:23146>this</a>\r\nand more", 1), "{\\rtf1 1}");
    EXPECT_NE(converter.pages.back().find("See <a href=\"ov://bible.*?id=40.1.1\">this</a><br>\nand more"),
              std::string::npos)
        << converter.pages.back();
}

// A reference mark in a plain note becomes a link, not markup shown as text;
// the note's own "<" and "&" stay text.
TEST_F(V2NoteTexts, APlainNoteWithAReferenceMarkIsTakenAsHtml) {
    EXPECT_EQ(Convert("See #John 3:16| & a<b\r\nnext", 1), "{\\rtf1 1}");
    EXPECT_NE(converter.pages.back().find("See <a href=\""), std::string::npos) << converter.pages.back();
    EXPECT_NE(converter.pages.back().find(">John 3:16</a> &amp; a&lt;b<br>\nnext"), std::string::npos)
        << converter.pages.back();
    // An upper-case tag counts as a link too. The answer is number 2, as this is the second page
    // the same converter was given.
    EXPECT_EQ(Convert("See <A HREF=v:23146>this</A>", 1), "{\\rtf1 2}");
    EXPECT_NE(converter.pages.back().find("See <a href=\"ov://bible.*?id=40.1.1\">this</a>"), std::string::npos)
        << converter.pages.back();
    // without a mark a plain note stays plain
    EXPECT_EQ(Convert("item #3 | x", 1), "item #3 | x");
}

TEST(V2ChapterTitles, AChapterIndexBecomesBookAndChapter) {
    const struct {
        const char* title;
        // Chapters are counted from Genesis 1, so 50 is Genesis 50 and 51, blanks around it
        // ignored, is Exodus 1. The last is 1189; 0, 1190 and text that is no number give an empty
        // string.
        const char* text;
    } cases[] = {{"1189", "66,022"}, {"50", "01,050"}, {" 51 ", "02,001"}, {"0", ""}, {"1190", ""}, {"x", ""}};
    FakeV2Database none;
    // Only there to supply a row for the callback's signature; it has no "title" column, so the
    // answer must come from the text passed in.
    none.Add("t", {"a"}, {{1}});
    const std::unique_ptr<IV2Table> row = OpenV2Database(QStringLiteral("x"))->OpenTable("t");
    for (const auto& c : cases)
        EXPECT_EQ(ChapterIndexToBookChapterText("title", c.title, *row), c.text) << c.title;
}

class V2Links : public EnglishBookNamesTest {};

// The verse comes from the address as a number or range, from the address as a written reference,
// from the link's text when the address is just "#", or from a #...| mark. Rewritten tags come out
// in lower case with quoted addresses, and links already in the new form or to a web site stay
// untouched. The case with two links checks that the first match does not swallow the second.
TEST_F(V2Links, OldLinkFormsBecomeBibleLinks) {
    const struct {
        const char* html;
        const char* rewritten;
    } cases[] = {
        {"<a href=\"v:23146\">Mt 1:1</a>", "<a href=\"ov://bible.*?id=40.1.1\">Mt 1:1</a>"},
        {"<A HREF = v:23146 - 23148 >Mt</A>", "<a href=\"ov://bible.*?id=40.1.1-40.1.3\">Mt</a>"},
        {"<A href=\"#\">Rom 8:28</a>", "<a href=\"ov://bible.*?id=45.8.28\">Rom 8:28</a>"},
        {"<A HREF=\"John 3:16\">here</A>", "<a href=\"ov://bible.*?id=43.3.16\">here</a>"},
        {"<a href = v:23146 - 23148 >Mt</a>", "<a href=\"ov://bible.*?id=40.1.1-40.1.3\">Mt</a>"},
        {"see #John 3:16| now", "see <a href=\"ov://bible.*?id=43.3.16\">John 3:16</a> now"},
        {"<a href=\"#\">Rom 8:28</a>", "<a href=\"ov://bible.*?id=45.8.28\">Rom 8:28</a>"},
        {"<a href=\"ov://bible.*?id=1.1.1\">Gen</a>", "<a href=\"ov://bible.*?id=1.1.1\">Gen</a>"},
        {"<a href=\"http://example.org/\">site</a>", "<a href=\"http://example.org/\">site</a>"},
        {"<a href=\"v:1\">a</a> and <a href=\"v:2\">b</a>",
         "<a href=\"ov://bible.*?id=1.1.1\">a</a> and <a href=\"ov://bible.*?id=1.1.2\">b</a>"},
        {"no links", "no links"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RewriteV2Links(c.html), c.rewritten) << c.html;
}

} // namespace
