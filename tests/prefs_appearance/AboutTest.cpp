// The About window: its lists from language files and known files, their
// sorting, the links its viewer opens, and the pages it shows.

#include "foundation/base/ScopedHook.h"
#include "foundation/ui/WebLinks.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichView.h"
#include "prefs/appearance/AboutRules.h"
#include "prefs/appearance/uSplashScreen.h"

#include <QFile>
#include <QHeaderView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace AboutRules;

// Three language files in a temporary folder, written in different forms, for the tests of rows,
// sorting and the window. A test takes the folder from dir and the names from languages.
class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp keeps the test body from running, so no test works on paths
        // in a folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        // A plain value, the literal form with a UTF-8 name, and no version.
        Write("german", "[_main_]\nname=Deutsch\nversion=3.1\ncredits=Hans M\xC3\xBCller\n");
        // The quoted form is made of pieces: 'Team ', then #39, the character with code 39 (an
        // apostrophe), then 's work'. Joined they read "Team 's work", with the blank before the
        // apostrophe kept.
        Write("greek", "[_main_]\nname='\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC'\n"
                       "version='2.0'\ncredits='Team '#39's work'\n");
        Write("Zulu", "[_main_]\nname=isiZulu\n");
    }
    // Writes the bytes as they are, with no text mode, so that the UTF-8 names reach the reader
    // unchanged. The file is closed when the QFile goes out of scope. A failed open ends this
    // helper but not its caller.
    void Write(const char* language, const std::string& text) {
        QFile file(dir.filePath(QString::fromLatin1(language) + QStringLiteral(".lng")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
    }
    // Leaves out each row's Index, so that comparisons made with it concern the cell texts alone.
    static std::vector<QStringList> Cells(const std::vector<TRow>& rows) {
        std::vector<QStringList> cells;
        for (const TRow& row : rows)
            cells.push_back(row.Cells);
        return cells;
    }
    // Rows are expected in this order until something sorts them. "Zulu" stands last here but
    // sorts first by file name, which lets the sorting test tell the two orders apart.
    QStringList languages{QStringLiteral("german"), QStringLiteral("greek"), QStringLiteral("Zulu")};
    QTemporaryDir dir;
};

TEST_F(LanguageFiles, CreditRowsReadTheMainSection) {
    // The cells are the language's own name, its file and its credits. The version joins the file
    // cell in brackets where there is one: german.lng becomes "german.lng (ver. 3.1)", while
    // Zulu.lng stays bare and its missing credits give an empty cell.
    EXPECT_EQ(Cells(CreditRows(dir.path(), languages)),
              (std::vector<QStringList>{
                  {QStringLiteral("Deutsch"), QStringLiteral("german.lng (ver. 3.1)"),
                   QStringLiteral("Hans Müller")},
                  {QStringLiteral("Ελληνικά"), QStringLiteral("greek.lng (ver. 2.0)"),
                   QStringLiteral("Team 's work")},
                  {QStringLiteral("isiZulu"), QStringLiteral("Zulu.lng"), QString()},
              }));
    // A language without a file lists its file name and nothing else.
    EXPECT_EQ(Cells(CreditRows(dir.path(), {QStringLiteral("missing")})),
              (std::vector<QStringList>{{QString(), QStringLiteral("missing.lng"), QString()}}));
}

TEST_F(LanguageFiles, FileRowsListKnownFilesThenLanguages) {
    const std::vector<TRow> rows = FileRows(
        {QStringLiteral("/data/Bibles/kjv.ont"), QStringLiteral("/data/README")}, dir.path(), languages);
    // Two known files and three languages make five rows; the assertion is fatal because the lines
    // below index up to rows[4].
    ASSERT_EQ(rows.size(), 5u);
    // A known file gives its name, its extension with the dot, and its folder.
    EXPECT_EQ(rows[0].Cells, (QStringList{QStringLiteral("kjv.ont"), QStringLiteral(".ont"),
                                          QStringLiteral("/data/Bibles")}));
    // With no dot in the name the extension cell is empty, but it is still there, so the folder
    // stays in the third cell.
    EXPECT_EQ(rows[1].Cells, (QStringList{QStringLiteral("README"), QString(), QStringLiteral("/data")}));
    // A language row differs from a known file's: the version follows the name, and the third cell
    // holds the full path of the file, not its folder.
    EXPECT_EQ(rows[2].Cells, (QStringList{QStringLiteral("german (ver. 3.1)"), QStringLiteral(".lng"),
                                          dir.filePath(QStringLiteral("german.lng"))}));
    EXPECT_EQ(rows[4].Cells.value(0), QStringLiteral("Zulu"));
    // Index runs through both groups without a restart: known files take 0 and 1, languages 2 to
    // 4.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Index, int(i));
}

// TSortState decides the column and direction from the clicks, and SortRows then reorders the rows
// in place. A click alone moves nothing, so each Click is followed by a sort.
TEST_F(LanguageFiles, SortingGoesByCodeUnitsAndReversesOnTheSameColumn) {
    std::vector<TRow> rows = CreditRows(dir.path(), languages);
    TSortState state;
    // Reads cell 1, the file, from the rows as they stand when it is called. The capture is by
    // reference, so one lambda serves after each sort.
    const auto column0 = [&rows] {
        QStringList names;
        for (const TRow& row : rows)
            names << row.Cells.value(1);
        return names;
    };
    // By file: upper case before lower case.
    state.Click(1);
    EXPECT_TRUE(state.Ascending);
    SortRows(rows, state.Column, state.Ascending);
    // "Z" is U+005A and "g" is U+0067, so Zulu comes first. Between german and greek the second
    // letters differ later, at the third place: "r" against "e" puts...
    EXPECT_EQ(column0(), (QStringList{QStringLiteral("Zulu.lng"), QStringLiteral("german.lng (ver. 3.1)"),
                                      QStringLiteral("greek.lng (ver. 2.0)")}));
    state.Click(1);
    // The second click on column 1 keeps the column and turns the direction, so the same three
    // rows come out in exactly the opposite order.
    EXPECT_FALSE(state.Ascending);
    SortRows(rows, state.Column, state.Ascending);
    EXPECT_EQ(column0(), (QStringList{QStringLiteral("greek.lng (ver. 2.0)"),
                                      QStringLiteral("german.lng (ver. 3.1)"), QStringLiteral("Zulu.lng")}));
    // Another column sorts ascending again; "Ε" (U+0395) after Latin.
    state.Click(0);
    // The direction was descending before this click, so it must be reset by the change of column
    // and not carried over.
    EXPECT_TRUE(state.Ascending);
    SortRows(rows, state.Column, state.Ascending);
    EXPECT_EQ(rows.front().Cells.value(0), QStringLiteral("Deutsch"));
    EXPECT_EQ(rows.back().Cells.value(0), QStringLiteral("Ελληνικά"));
}

TEST(AboutLinks, OnlyWebAndMailLinksOpen) {
    struct Case {
        const char* text;
        const char* found;  // LinkInText
        const char* opened; // what reaches the desktop; "" for nothing
    } const cases[] = {
        {"mailto:someone@example.org", "mailto:someone@example.org", "mailto:someone@example.org"},
        {"Visit our site at www.example.org", "www.example.org", "http://www.example.org"},
        {"https://example.org/page ", "https://example.org/page", "https://example.org/page"},
        {"file:///etc/passwd", "file:///etc/passwd", ""},
        {"/usr/share/orvanto/about.rtf", "", ""},
        {"C:\\Program Files\\x.exe", "C:\\Program Files\\x.exe", ""},
        {"plain words", "", ""},
    };
    for (const Case& c : cases) {
        // Declared before the hook object, whose lambda refers to it, so it is destroyed after
        // that object.
        std::vector<QUrl> opened;
        // Stands in for the desktop: it notes the address and reports success, so a refusal can
        // come only from OpenLinkInText itself.
        const TScopedHook opener(GlobalUtils::SetUrlOpener, [&opened](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(LinkInText(text), QString::fromUtf8(c.found)) << c.text;
        // The expected answer is true when the opened text has a first character, so an empty
        // string stands for false. The checks below hold this answer against what the opener
        // really received.
        EXPECT_EQ(OpenLinkInText(text), *c.opened != 0) << c.text;
        if (*c.opened) {
            ASSERT_EQ(opened.size(), 1u) << c.text;
            EXPECT_EQ(opened[0].toString(), QString::fromUtf8(c.opened)) << c.text;
        } else
            EXPECT_TRUE(opened.empty()) << c.text;
    }
}

// The window takes its contents through the callbacks in Sources, so a test sets about and
// disabled first and then calls PrepareShow.
class AboutWindow : public LanguageFiles {
protected:
    void SetUp() override {
        // The base writes the language files that the LanguageFolder and Languages callbacks below
        // point to.
        LanguageFiles::SetUp();
        // The callback reads the member at the time of the call, so a test can still change the
        // text after SetUp.
        splash.Sources.AboutDocument = [this] { return about; };
        splash.Sources.License = [] { return std::string("{\\rtf1 The licence text.}"); };
        splash.Sources.DisabledFiles = [this] { return disabled; };
        // The names are out of alphabetical order on purpose of the check below: b.ont must stay
        // first in a list that has not been sorted.
        splash.Sources.KnownFiles = [] {
            return QStringList{QStringLiteral("/m/b.ont"), QStringLiteral("/m/a.cmt.ovm")};
        };
        splash.Sources.LanguageFolder = [this] { return dir.path(); };
        splash.Sources.Languages = [this] { return languages; };
    }
    // Joins the items' texts with nothing between them, so a text split by a link reads as one:
    // "About " and "us" give "About us".
    QString ReaderText() {
        QString text;
        const TRVDocument& doc = splash.Reader()->Document();
        for (int i = 0; i < doc.ItemCount(); ++i)
            text += doc.GetItemText(i);
        return text;
    }
    // Asks about the tab, not the widget: a page that is merely not the current one still counts
    // as visible here.
    bool Visible(QWidget* page) { return splash.Tabs()->isTabVisible(splash.Tabs()->indexOf(page)); }

    std::string about;
    QStringList disabled;
    // Declared last and so destroyed first, while the strings, lists and folder its callbacks read
    // still exist.
    TfrmSplash splash;
};

TEST_F(AboutWindow, WithoutAboutDocumentOrDisabledModules) {
    splash.PrepareShow(false);
    EXPECT_FALSE(Visible(splash.AboutPage()));
    EXPECT_FALSE(Visible(splash.DisabledPage()));
    // With the About page hidden, the licence is the page the window opens on, and its text is
    // already in the reader.
    EXPECT_EQ(splash.Tabs()->currentWidget(), splash.LicensePage());
    EXPECT_EQ(ReaderText(), QStringLiteral("The licence text."));
    // Ctrl and Shift held show the empty page anyway.
    splash.PrepareShow(true);
    EXPECT_TRUE(Visible(splash.DisabledPage()));
}

TEST_F(AboutWindow, AboutDocumentInHtmlAndListsFilledOnce) {
    about = "<html><body><p>About <a href=\"https://example.org\">us</a></p></body></html>";
    disabled = {QStringLiteral("/mods/bad.ont")};
    splash.PrepareShow(false);
    EXPECT_TRUE(Visible(splash.AboutPage()));
    EXPECT_TRUE(Visible(splash.DisabledPage()));
    // An About document makes its page visible but does not make it current; the window still
    // opens on the licence.
    EXPECT_EQ(splash.Tabs()->currentWidget(), splash.LicensePage());
    EXPECT_EQ(ReaderText(), QStringLiteral("The licence text."));
    splash.Tabs()->setCurrentWidget(splash.AboutPage());
    // Both pages use one reader, which moves to the page being shown. It sits in a container
    // inside the page, hence the two steps up to reach the page.
    EXPECT_EQ(splash.Reader()->parentWidget()->parentWidget(), splash.AboutPage());
    EXPECT_EQ(ReaderText(), QStringLiteral("About us"));

    // A click on the link opens its target, one on plain text its text when
    // that reads as an address (here it does not).
    std::vector<QUrl> opened;
    const TScopedHook opener(GlobalUtils::SetUrlOpener, [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const TRVDocument& doc = splash.Reader()->Document();
    // Clicks all items in turn, the plain text as well as the link, so the single address expected
    // below also shows that the plain text opened nothing.
    for (int i = 0; i < doc.ItemCount(); ++i)
        splash.ReaderItemClicked(i);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://example.org"));

    splash.Tabs()->setCurrentWidget(splash.DisabledPage());
    ASSERT_EQ(splash.DisabledList()->topLevelItemCount(), 1);
    EXPECT_EQ(splash.DisabledList()->topLevelItem(0)->text(0), QStringLiteral("/mods/bad.ont"));

    splash.Tabs()->setCurrentWidget(splash.CreditsPage());
    ASSERT_EQ(splash.CreditsList()->topLevelItemCount(), 3);
    // Before any header click the rows keep the order of languages, where Zulu is third.
    EXPECT_EQ(splash.CreditsList()->topLevelItem(2)->text(1), QStringLiteral("Zulu.lng"));
    // A header click sorts; the same column again reverses.
    splash.CreditsList()->header()->sectionClicked(0);
    // Remembers whatever the first sort put on top. After the second click it must be the last of
    // the three rows, so the check needs no knowledge of the sort order.
    const QString first = splash.CreditsList()->topLevelItem(0)->text(0);
    splash.CreditsList()->header()->sectionClicked(0);
    EXPECT_EQ(splash.CreditsList()->topLevelItem(2)->text(0), first);

    splash.Tabs()->setCurrentWidget(splash.FilesPage());
    // The two files from KnownFiles come first, followed by the three languages.
    ASSERT_EQ(splash.FilesList()->topLevelItemCount(), 5);
    EXPECT_EQ(splash.FilesList()->topLevelItem(0)->text(0), QStringLiteral("b.ont"));
}

} // namespace
