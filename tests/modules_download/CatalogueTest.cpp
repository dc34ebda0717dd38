// The catalogue reader and the grid's model and filter.

#include "foundation/lang/ovMessages.h"
#include "modules/download/DownloadGrid.h"
#include "modules/download/ovDownloadModules.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace DownloadModules;

namespace {

// Checks how repository lists and module catalogues are read, then the download grid that shows
// them. The reader tests hand literal bodies to ParseRepositories and ParseCatalogue and pin what
// is read, skipped or refused. The grid tests share the GridModel fixture: its SetUp fixes the
// clock, fills the model with five modules and one package and puts the filter over it, and
// Visible() lists what the filter lets through. Row numbers given to State, IsNew, SetTicked and
// IndexOfRow are positions in the catalogue, whatever the grouping.
TEST(RepositoryList, ReadsEachElementOnItsOwn) {
    // Seven elements go in and two come out. Those between lack a descr, have the element or
    // attribute names in upper case, close with a separate tag, or use single quotes; the last one
    // shows that a line break after the name and a blank before "/>" do no harm.
    const TDLRepositories list = ParseRepositories(
        "<?xml version=\"1.0\"?>\r\n"
        "<repository url=\"http://a/cat?x=1&y=2\" descr=\"Main &amp; Co\r\nCaf\xC3\xA9\" main=\"true\" "
        "version=\"7x\"/>\n"
        "<repository url=\"http://b/cat\"/>\n"
        "<REPOSITORY url=\"http://c/\" descr=\"upper element\"/>\n"
        "<repository url=\"http://e/\" descr=\"not self-closing\"></repository>\n"
        "<repository URL=\"http://d/cat\" Descr=\"upper attributes\"/>\n"
        "<repository url='http://f/' descr='single quotes'/>\n"
        "<repository\r\n url=\"http://g/cat\" descr=\"Third\" main=\"yes\" />");
    ASSERT_EQ(list.size(), 2);
    // Values as they are: no entity is replaced.
    EXPECT_EQ(list[0].URL, u"http://a/cat?x=1&y=2"_s);
    // The line break inside the value becomes two blanks, one for the CR and one for the LF, and
    // the bytes C3 A9 are read as UTF-8.
    EXPECT_EQ(list[0].Description, u"Main &amp; Co  Caf\u00e9"_s);
    EXPECT_TRUE(list[0].Main);
    // The leading digits count, so "7x" gives 7; a missing version gives 0, as the second entry
    // shows.
    EXPECT_EQ(list[0].Version, 7);
    EXPECT_TRUE(list[0].Official);
    EXPECT_EQ(list[1].URL, u"http://g/cat"_s);
    EXPECT_EQ(list[1].Description, u"Third"_s);
    // "yes" does not count as true, though the attribute is there.
    EXPECT_FALSE(list[1].Main);
    EXPECT_EQ(list[1].Version, 0);
}

TEST(RepositoryList, WhatDoesNotMatchGivesNothing) {
    // The third body ends before its tag is closed, the fourth has its values in single quotes,
    // and the fifth has neither url nor descr. The result is an empty list, not an entry with
    // blank fields.
    for (const char* body : {"", "   ", "<repository url=\"http://a\" descr=\"x\"",
                             "<repository url='http://a' descr='x'/><", "<repository/>"})
        EXPECT_TRUE(ParseRepositories(body).isEmpty()) << body;
    // Nothing is expanded: an entity stays as it is written.
    const TDLRepositories list =
        ParseRepositories("<!DOCTYPE r [<!ENTITY e \"x\">]><repository url=\"http://a\" descr=\"&e;\"/>");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Description, u"&e;"_s);
}

// A body with one trap per field: a byte order mark, a title escaped twice, a version with a
// letter after it, addresses with and without a leading slash, a month 13, an element name in
// upper case (skipped) and attribute names in upper case (accepted). Package p2 has no members and
// is dropped, so the counts expected by ModulesAndPackages depend on this text.
const char* const Catalogue =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<modules version=\"1\" baseurl=\"http://host/files\">\n"
    "<module identifier=\"b1\" type=\"Bibles\" abbr=\"KJV\" title=\"King &amp;amp; James\" lang=\"en\"\n"
    "  url=\"/kjv.zip\" descrurl=\"d/kjv.html\" vermajor=\"3a\" verminor=\"12\" verdate=\"2024-02-29\"\n"
    "  dlsizekb=\"1536\" size=\"1572864\" SHA256=\""
    "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF"
    "\"/>\n"
    "<MODULE identifier=\"x\"/>\n"
    "<module IDENTIFIER=\"c1\" Author=\"\" URL=\"https://other/c1.zip\" verdate=\"2024-13-01\" "
    "title=\"Caf\xC3\xA9\"/>\n"
    "<packages>\n"
    " <package identifier=\"p1\" title=\"Pack\"><pmodule identifier=\"b1\" vermajor=\"3\"/>"
    "<pmodule identifier=\"c1\" url=\"/c1.zip\"/></package>\n"
    " <package identifier=\"p2\"></package>\n"
    "</packages>\n"
    "</modules>\n";

TEST(RepositoryList, RefusesMoreThanItsBound) {
    const std::string body =
        "<repository url=\"http://a\" descr=\"A\"/><repository url=\"http://b\" descr=\"B\"/>";
    EXPECT_EQ(ParseRepositories(body, 2).size(), 2);
    // Two entries against a bound of one give an empty list, not the first entry alone: going over
    // the bound refuses the whole body.
    EXPECT_TRUE(ParseRepositories(body, 1).isEmpty());
}

TEST(CatalogueReader, ModulesAndPackages) {
    const TDLCatalogue catalogue = ParseCatalogue(Catalogue);
    ASSERT_TRUE(catalogue.Valid);
    // The base address in the body has no slash at its end; the reader adds one, so that relative
    // names can be joined to it directly.
    EXPECT_EQ(catalogue.BaseURL, u"http://host/files/"_s);
    ASSERT_EQ(catalogue.Modules.size(), 2);
    const TDLModuleInfo& kjv = catalogue.Modules[0];
    EXPECT_EQ(kjv.Identifier, u"b1"_s);
    EXPECT_EQ(kjv.Title, u"King &amp; James"_s); // decoded once
    // "[n/a]" stands for an author that is missing, as here, and also for one present but empty,
    // as in c1.
    EXPECT_EQ(kjv.Author, u"[n/a]"_s);
    // The leading slash of "/kjv.zip" is dropped before joining: the file lands below the base's
    // "files" folder, not at the root of the host.
    EXPECT_EQ(kjv.URL, u"http://host/files/kjv.zip"_s);
    EXPECT_EQ(kjv.DescriptionURL, u"http://host/files/d/kjv.html"_s);
    EXPECT_EQ(kjv.MajorVersion, 3);
    // The major version fills the upper 16 bits and the minor the lower 16, so 3.12 is 3 * 65536 +
    // 12 = 196620 and versions compare as plain numbers.
    EXPECT_EQ(kjv.VersionWord, (3u << 16) | 12u);
    EXPECT_EQ(kjv.VersionDate, EncodeDate(2024, 2, 29));
    EXPECT_EQ(kjv.DownloadSizeKB, 1536);
    EXPECT_EQ(kjv.Size, 1572864);
    EXPECT_EQ(kjv.Sha256.size(), 64);
    EXPECT_EQ(kjv.BaseURL, u"http://host/files/"_s);
    const TDLModuleInfo& c1 = catalogue.Modules[1];
    EXPECT_EQ(c1.Identifier, u"c1"_s);
    EXPECT_EQ(c1.Author, u"[n/a]"_s);
    EXPECT_EQ(c1.URL, u"https://other/c1.zip"_s);
    // Month 13 is no date, and the module is kept with date 0 instead of being dropped.
    EXPECT_EQ(c1.VersionDate, 0);
    EXPECT_EQ(c1.Title, u"Caf\u00e9"_s);
    ASSERT_EQ(catalogue.Packages.size(), 1);
    EXPECT_EQ(catalogue.Packages[0].Identifier, u"p1"_s);
    ASSERT_EQ(catalogue.Packages[0].Members.size(), 2);
    // A member's address loses its leading slash but is not joined to the base, unlike a module's
    // own address.
    EXPECT_EQ(catalogue.Packages[0].Members[1].URL, u"c1.zip"_s);
    EXPECT_TRUE(catalogue.Packages[0].BaseURL.isEmpty());
}

TEST(CatalogueReader, OnlyAnEmptyBodyIsRefused) {
    for (const char* body : {"", "\xEF\xBB\xBF", " \r\n"})
        EXPECT_FALSE(ParseCatalogue(body).Valid) << body;
    // Valid says that there was something to read, not that it was a catalogue: an HTML error page
    // passes with no modules, so a caller has to look at Modules as well.
    for (const char* body : {"<modules/>", "<html><body>Not found</body></html>", "<modules><module identifier=\"x\""}) {
        const TDLCatalogue catalogue = ParseCatalogue(body);
        EXPECT_TRUE(catalogue.Valid) << body;
        EXPECT_TRUE(catalogue.Modules.isEmpty()) << body;
    }
}

// One bad record spoils only itself: a bare "&", an HTML entity, a tag left
// open, a DOCTYPE with an entity of its own; every good module is read.
TEST(CatalogueReader, MalformedRecordsAreSkippedAndTheRestRead) {
    const TDLCatalogue catalogue = ParseCatalogue(
        "<!DOCTYPE modules [<!ENTITY big \"xxxxxxxx\">]>\n"
        "<modules baseurl=\"http://host/m\">\n"
        "<module identifier=\"amp\" title=\"Tom & Jerry\" url=\"get.php?id=1&lang=en\"/>\n"
        "<module identifier=\"entity\" title=\"Biblia &eacute;tude &big;\" url=\"e.zip\"/>\n"
        "<module identifier=\"open\" title=\"Left open\" url=\"o.zip\">\n"
        "<module identifier=\"quotes\" title='single' url=\"q.zip\"/>\n"
        "<module identifier=\"last\" title=\"Last\" url=\"l.zip\"/>\n"
        "<packages><package identifier=\"p\"><pmodule identifier=\"amp\" url=\"a&b.zip\">"
        "</package></packages>\n"
        "</modules>\n");
    ASSERT_TRUE(catalogue.Valid);
    QStringList ids, titles, urls;
    for (const TDLModuleInfo& module : catalogue.Modules) {
        ids.append(module.Identifier);
        titles.append(module.Title);
        urls.append(module.URL);
    }
    EXPECT_EQ(ids, (QStringList{u"amp"_s, u"entity"_s, u"open"_s, u"quotes"_s, u"last"_s}));
    // The fourth title is empty because its value is in single quotes; the record itself survives,
    // since its identifier and url are in double quotes. The unknown entities stay in the text as
    // written.
    EXPECT_EQ(titles, (QStringList{u"Tom & Jerry"_s, u"Biblia &eacute;tude &big;"_s, u"Left open"_s, QString(),
                                   u"Last"_s}));
    EXPECT_EQ(urls, (QStringList{u"http://host/m/get.php?id=1&lang=en"_s, u"http://host/m/e.zip"_s,
                                 u"http://host/m/o.zip"_s, u"http://host/m/q.zip"_s, u"http://host/m/l.zip"_s}));
    ASSERT_EQ(catalogue.Packages.size(), 1);
    // The pmodule tag is closed by a plain ">" and has no end tag, yet it is read as a member.
    // value(0) gives a default entry if the list is empty, so a failure here is reported without
    // an access out of range.
    EXPECT_EQ(catalogue.Packages[0].Members.value(0).URL, u"a&b.zip"_s);
}

// A tag never closed costs its own stretch of text, not the rest of the body
// again for every later "<": within the bound on a tag it is read (one tag up
// to the first ">", its last identifier counts), past it passed over; the
// records after it are read either way.
TEST(CatalogueReader, OpenTagsDoNotMakeTheReadingSlow) {
    // One size lies below the bound on a tag and one above it; the same text is then read in one
    // case and passed over in the other.
    for (const size_t open : {size_t(48 * 1024), size_t(512 * 1024)}) {
        SCOPED_TRACE(open);
        std::string body = "<modules baseurl=\"http://h/\">";
        // None of the repeated pieces holds a ">", so the whole run is a single open tag that ends
        // at the "/>" of the "end" module.
        while (body.size() < open)
            body += "<module identifier=\"x\" <repository url=\"a\" descr=\"b\" <package a=\"1\" ";
        body += "<module identifier=\"end\"/><module identifier=\"next\"/>"
                "<repository url=\"n\" descr=\"next\"/></modules>";
        const TDLCatalogue catalogue = ParseCatalogue(body);
        QStringList ids;
        for (const TDLModuleInfo& module : catalogue.Modules)
            ids.append(module.Identifier);
        const bool read = open < 64 * 1024;
        // Below the bound the run is one module tag whose last identifier is "end". Above it that
        // tag is lost together with "end", and "next" is the first record read.
        EXPECT_EQ(ids, read ? QStringList({u"end"_s, u"next"_s}) : QStringList({u"next"_s}));
        // The same holds for the repository reader: the run counts as one entry with url "a" and
        // descr "b" when it is short enough, and the closing "next" entry is found in both cases.
        EXPECT_EQ(ParseRepositories(body).size(), read ? 2 : 1);
    }
}

// A tag of megabytes (no ">" in it) is passed over with its record, never
// ending the read with an error (blanks made the repository pattern give up
// as too complex); the records beside it are read.
TEST(CatalogueReader, HugeTagsSkipTheirRecord) {
    for (const char filler : {' ', 'a'}) {
        // Traced as a number, 32 or 97, because a blank would not show in the failure message.
        SCOPED_TRACE(int(filler));
        const std::string huge(3000000, filler);
        const TDLRepositories repositories =
            ParseRepositories("<repository url=\"http://a/\" descr=\"A\"/><repository " + huge +
                              "/ ><repository url=\"http://b/\" descr=\"B\"/>");
        ASSERT_EQ(repositories.size(), 2);
        EXPECT_EQ(repositories[1].Description, u"B"_s);
        // The three forms put the filler among a module's attributes, inside a quoted title, and
        // in a package tag. In the first two the closing "</packages>" has no opening tag, which
        // must not disturb the reading either.
        for (const std::string& tag :
             {"<module " + huge + "/ >", "<module title=\"" + huge + "\"/>",
              "<packages><package " + huge + "><pmodule identifier=\"m\"/></package>"}) {
            const TDLCatalogue catalogue =
                ParseCatalogue("<modules baseurl=\"http://h/\"><module identifier=\"a\"/>" + tag +
                               "<module identifier=\"b\"/></packages></modules>");
            ASSERT_TRUE(catalogue.Valid);
            // The message shows the first 20 characters of the tag, since the whole of it is three
            // million.
            ASSERT_EQ(catalogue.Modules.size(), 2) << tag.substr(0, 20);
            EXPECT_EQ(catalogue.Modules[1].Identifier, u"b"_s);
            // The member inside the oversized package tag goes with it: no package is made from
            // what is left.
            EXPECT_TRUE(catalogue.Packages.isEmpty());
        }
    }
    // Within the bound, runs of thousands of blanks read at once.
    const std::string blanks(20000, ' ');
    // The middle tag is about 60,000 characters long and is read. The first has no url or descr,
    // and the third ends in ">" without the slash, so both give nothing.
    const TDLRepositories repositories = ParseRepositories(
        "<repository " + blanks + "/ ><repository " + blanks + "url=\"http://b/\"" + blanks + "descr=\"B\"" +
        blanks + "/><repository " + blanks + "url=\"http://c/\" descr=\"C\"" + blanks + ">");
    ASSERT_EQ(repositories.size(), 1);
    EXPECT_EQ(repositories[0].URL, u"http://b/"_s);
}

TEST(CatalogueReader, RefusesMoreEntriesThanItsBound) {
    // Modules, packages and their members count alike.
    const std::string body =
        "<modules><module identifier=\"a\"/><module identifier=\"b\"/><packages>"
        "<package identifier=\"p\"><pmodule identifier=\"a\"/></package></packages></modules>";
    EXPECT_TRUE(ParseCatalogue(body).Valid);
    // The body holds two modules, one package and one member, which makes 4: a bound of 4 still
    // passes and 3 refuses.
    EXPECT_TRUE(ParseCatalogue(body, 4).Valid);
    const TDLCatalogue refused = ParseCatalogue(body, 3);
    EXPECT_FALSE(refused.Valid);
    // A refused catalogue carries no partial list, so the modules read before the bound was hit
    // cannot be taken for the whole.
    EXPECT_TRUE(refused.Modules.isEmpty());
    EXPECT_FALSE(refused.Error.isEmpty());
}

TEST(CatalogueReader, Addresses) {
    EXPECT_EQ(ResolveCatalogueURL(u" a.zip "_s, u"http://b/"_s), u"http://b/a.zip"_s);
    // The scheme is recognised in upper case too, and a full address is returned as written,
    // without the base.
    EXPECT_EQ(ResolveCatalogueURL(u"HTTPS://x/a.zip"_s, u"http://b/"_s), u"HTTPS://x/a.zip"_s);
    EXPECT_EQ(RepositoryListAddress(u"http://s/list"_s), u"http://s/list?supportssl=1"_s);
    EXPECT_EQ(RepositoryListAddress(u"http://s/list?a=1"_s), u"http://s/list?a=1&supportssl=1"_s);
    // The address has a query already, so the parameters are joined with "&". The "&" inside the
    // language name must become %26, or it would start a parameter of its own.
    EXPECT_EQ(
        CatalogueAddress(u"http://s/cat?x=1"_s, 1033, u"en"_s, u"english & more"_s, u"3.0.0.1"_s),
        u"http://s/cat?x=1&lcid=1033&lngiso639=en&langname=english%20%26%20more&ver=3.0.0.1&supportssl=1"_s);
    EXPECT_TRUE(CatalogueAddress({}, 1, {}, {}, {}).isEmpty());
    // The language file's "langid" when it is a whole number, else the desktop's.
    const struct {
        const char* langId;
        int lcid;
    } ids[] = {{"1049", 1049}, {" 1031 ", 1031}, {"", GetUserDefaultLangID()}, {"ru", GetUserDefaultLangID()},
               {"1049x", GetUserDefaultLangID()}};
    // Blanks around the number are accepted, but "1049x" falls back to the desktop's language,
    // unlike the catalogue's version fields, where leading digits are enough.
    for (const auto& id : ids)
        EXPECT_EQ(CatalogueLanguageId(id.langId), id.lcid) << id.langId;
}

// --- The grid's model ----------------------------------------------------------

TDLModuleInfo Module(const char* id, const char* type, const char* lang, const char* title, int major,
                     int minor, TDateTime date, int kb = 100) {
    TDLModuleInfo info;
    info.Identifier = QString::fromLatin1(id);
    info.Type = QString::fromLatin1(type);
    info.Language = QString::fromLatin1(lang);
    info.Title = QString::fromLatin1(title);
    // For "com1" this gives "COM1AB", a text found in no other field set here, so a search for it
    // can match by the abbreviation alone.
    info.Abbreviation = info.Identifier.toUpper() + u"AB"_s;
    info.MajorVersion = major;
    info.MinorVersion = minor;
    // The same packing as the reader's: 2.1 is 2 * 65536 + 1 = 131073. The state tests compare
    // this word with the installed list, so it must agree with major and minor.
    info.VersionWord = uint32_t(major) << 16 | uint32_t(minor);
    info.VersionDate = date;
    info.DownloadSizeKB = kb;
    info.BaseURL = u"http://h/"_s;
    // An address longer than the base means that the module has a file to download; the ticking
    // test sets it back to the base to take the file away.
    info.URL = info.BaseURL + info.Identifier + u".zip"_s;
    return info;
}

class GridModel : public ::testing::Test {
protected:
    void SetUp() override {
        const TDateTime now = EncodeDate(2025, 6, 30);
        // A fixed clock keeps the ages of 30 and 31 days the same on whatever day the tests run.
        model.SetNow([now] { return now; });
        TDLModuleInfos modules{
            Module("bib1", "Bibles", "en", "Alpha", 2, 1, now - 31),       // 0: newer available, old
            Module("BIB2", "Bibles", "de", "Beta", 2, 1, now),             // 1: installed 2.1 -> latest
            Module("com1", "Commentaries", "en", "Gamma", 1, 0, now - 30), // 2: not installed, new
            Module("pack", "Bibles", "fr", "Delta", 1, 0, now, 2048),      // 3: a package
            Module("dic1", "Dictionaries", "fr", "Epsilon", 1, 0, 0, 512), // 4: not installed, no date
        };
        // The package shares its identifier with row 3, which is what ties the two together. Of
        // its members bib2 is installed in the version asked for and com1 is not.
        TDLPackage package;
        package.Identifier = u"pack"_s;
        package.Members = {Module("bib2", "", "", "", 2, 1, 0), Module("com1", "", "", "", 1, 0, 0)};
        // The installed names differ in case from the catalogue's ("Bib1" and "bib1", "bib2" and
        // "BIB2") and must still match. "dic9" is installed but not in the catalogue, and adds no
        // row.
        model.SetCatalogue(modules, {package},
                           {{u"Bib1"_s, 2u << 16}, {u"bib2"_s, 2u << 16 | 1}, {u"dic9"_s, 1u << 16}});
        filter.setSourceModel(&model);
    }
    // Lists what the filter shows from top to bottom, group captions in brackets and the rows
    // below them by title (column 4).
    QStringList Visible() {
        QStringList titles;
        for (int g = 0; g < filter.rowCount(); ++g) {
            const QModelIndex group = filter.index(g, 0);
            // Without grouping the modules themselves are top-level rows and carry a row number of
            // 0 or more here; a group row does not, so it falls through to be listed with its
            // children.
            if (group.data(TGridModel::ModuleRowRole).toInt() >= 0) {
                titles.append(filter.index(g, 4).data().toString());
                continue;
            }
            titles.append(u"["_s + group.data().toString() + u"]"_s);
            for (int r = 0; r < filter.rowCount(group); ++r)
                titles.append(filter.index(r, 4, group).data().toString());
        }
        return titles;
    }
    // The model is declared before the filter so that it is destroyed after it: the filter refers
    // to the model as its source.
    TGridModel model;
    TDownloadFilter filter;
};

TEST_F(GridModel, StatesNewAndPackages) {
    const TModuleState expected[] = {TModuleState::NewerAvailable, TModuleState::LatestInstalled,
                                     TModuleState::NotInstalled, TModuleState::NotInstalled,
                                     TModuleState::NotInstalled};
    // Rows 2 and 3 are new: not installed and at most 30 days old. Row 1 is dated today but
    // installed, and row 4 is not installed but has no date, so neither counts.
    const bool fresh[] = {false, false, true, true, false};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(model.State(row), expected[row]) << row;
        EXPECT_EQ(model.IsNew(row), fresh[row]) << row;
    }
    // The package's second member is missing; once it is there the package counts.
    model.SetCatalogue(model.Modules(), {}, {});
    TDLPackage package;
    package.Identifier = u"pack"_s;
    package.Members = {Module("bib2", "", "", "", 2, 1, 0)};
    // Installed 3.0 is above the 2.1 that the member asks for, and that is enough. The package's
    // own identifier is not in the installed list; its state comes from its member.
    model.SetCatalogue(model.Modules(), {package}, {{u"BIB2"_s, 3u << 16}});
    EXPECT_EQ(model.State(3), TModuleState::LatestInstalled);
}

// A package that lists itself among its members is judged by the installed
// list, not by itself again without end.
TEST_F(GridModel, PackageListingItself) {
    TDLPackage package;
    package.Identifier = u"pack"_s;
    package.Members = {Module("pack", "", "", "", 1, 0, 0), Module("bib1", "", "", "", 2, 0, 0)};
    model.SetCatalogue(model.Modules(), {package}, {{u"pack"_s, 1u << 16}, {u"bib1"_s, 2u << 16}});
    EXPECT_EQ(model.State(3), TModuleState::LatestInstalled);
    model.SetCatalogue(model.Modules(), {package}, {{u"bib1"_s, 2u << 16}});
    // The entry for itself is not skipped: bib1 is there, but "pack" is missing from the installed
    // list, so the package as a whole is not installed.
    EXPECT_EQ(model.State(3), TModuleState::NotInstalled);
}

TEST_F(GridModel, GroupsModesAndSearch) {
    // SetUp chooses no grouping, so this also pins the default, which is by type.
    EXPECT_EQ(Visible(), (QStringList{u"[Bibles]"_s, u"Alpha"_s, u"Beta"_s, u"Delta"_s, u"[Commentaries]"_s,
                                      u"Gamma"_s, u"[Dictionaries]"_s, u"Epsilon"_s}));
    filter.SetFilter({}, TVisibilityMode::NotInstalled);
    EXPECT_EQ(Visible(), (QStringList{u"[Bibles]"_s, u"Delta"_s, u"[Commentaries]"_s, u"Gamma"_s,
                                      u"[Dictionaries]"_s, u"Epsilon"_s}));
    filter.SetFilter({}, TVisibilityMode::NeedUpdate);
    // Groups left without a visible row disappear with their captions.
    EXPECT_EQ(Visible(), (QStringList{u"[Bibles]"_s, u"Alpha"_s}));
    filter.SetFilter({}, TVisibilityMode::New);
    EXPECT_EQ(Visible(), (QStringList{u"[Bibles]"_s, u"Delta"_s, u"[Commentaries]"_s, u"Gamma"_s}));
    // The abbreviation and the hidden language column take part in the search.
    filter.SetFilter(u"com1ab"_s, TVisibilityMode::All);
    EXPECT_EQ(Visible(), (QStringList{u"[Commentaries]"_s, u"Gamma"_s}));
    model.SetGroupColumn(-1);
    // The search text is taken from the model, so the test does not depend on how the language
    // "de" is spelled out in the cell.
    filter.SetFilter(model.CellText(1, 0), TVisibilityMode::All);
    EXPECT_EQ(Visible(), (QStringList{u"Beta"_s}));
    // A group whose caption matches shows, with only its matching rows.
    model.SetGroupColumn(1);
    filter.SetFilter(u"Dictionaries"_s, TVisibilityMode::All);
    EXPECT_EQ(Visible(), (QStringList{u"[Dictionaries]"_s, u"Epsilon"_s}));
}

TEST_F(GridModel, UserLanguageGroupFirst) {
    model.SetUserLanguage(model.CellText(3, 0));
    model.SetGroupColumn(0);
    const QStringList groups = model.GroupCaptions();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0], model.CellText(3, 0));
    // By first appearance the languages are en, de, fr. Swapping fr with en gives fr, de, en;
    // moving fr to the front would leave de last.
    EXPECT_EQ(groups[2], model.CellText(0, 0)); // swapped with the first
}

// The most opaque pixel of a decoration (0 when there is none).
int Opacity(const QVariant& decoration) {
    const QImage image = decoration.value<QIcon>().pixmap(QSize(16, 11)).toImage();
    int most = 0;
    // An invalid decoration gives a null icon and an image of height 0, so the loop does not run
    // and the result is 0.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, qAlpha(image.pixel(x, y)));
    return most;
}

TEST_F(GridModel, FlagsWholeOnLanguageGroupsGhostedBesideTitles) {
    TDLModuleInfos modules{Module("a", "Bibles", "en", "A", 1, 0, 0),
                           Module("b", "Bibles", "xx", "B", 1, 0, 0)};
    model.SetCatalogue(modules, {}, {});
    model.SetGroupColumn(0);
    // A language code without a known name is shown as it is. The order is asserted first because
    // the indexes below rely on it.
    ASSERT_EQ(model.GroupCaptions(), (QStringList{model.CellText(0, 0), u"xx"_s}));
    const QModelIndex english = model.index(0, 0), unknown = model.index(1, 0);
    EXPECT_EQ(Opacity(english.data(Qt::DecorationRole)), 255);
    // The flag beside a title is drawn at about half opacity, 128 of 255; the margin of 2 leaves
    // room for rounding.
    EXPECT_NEAR(Opacity(model.index(0, 4, english).data(Qt::DecorationRole)), 128, 2);
    // No flag means no decoration at all, not an empty icon.
    EXPECT_FALSE(unknown.data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.index(0, 4, unknown).data(Qt::DecorationRole).isValid());
    // Grouped otherwise, a group shows no flag.
    model.SetGroupColumn(1);
    EXPECT_FALSE(model.index(0, 0).data(Qt::DecorationRole).isValid());
}

TEST_F(GridModel, Sorting) {
    model.SetGroupColumn(-1);
    auto titles = [&] {
        QStringList result;
        for (int r = 0; r < filter.rowCount(); ++r)
            result.append(filter.index(r, 4).data().toString());
        return result;
    };
    filter.sort(3, Qt::DescendingOrder);
    // The order follows the states: not installed and new (Gamma, Delta), not installed (Epsilon),
    // then the installed ones, with the up-to-date Beta last. Alpha, which has a newer version, is
    // left for fourth place.
    EXPECT_EQ(titles().mid(0, 3), (QStringList{u"Gamma"_s, u"Delta"_s, u"Epsilon"_s}));
    EXPECT_EQ(titles().last(), u"Beta"_s);
    filter.sort(5, Qt::DescendingOrder);
    EXPECT_EQ(titles().first(), u"Delta"_s);
    filter.sort(4, Qt::AscendingOrder);
    EXPECT_EQ(titles(), (QStringList{u"Alpha"_s, u"Beta"_s, u"Delta"_s, u"Epsilon"_s, u"Gamma"_s}));
}

TEST_F(GridModel, TickingKeyedByModule) {
    int asked = 0;
    bool answer = false;
    // The comma operator counts the question and then returns the answer. Both variables are
    // captured by reference, so changing answer later changes the reply without setting the
    // callback again.
    model.SetConfirmReinstall([&](const TDLModuleInfo&) { return ++asked, answer; });
    EXPECT_TRUE(model.SetTicked(4, true));
    EXPECT_TRUE(model.SetTicked(3, true));
    EXPECT_FALSE(model.SetTicked(1, true)); // up to date, answered No
    // Three ticks led to one question: rows 4 and 3 are not installed and are ticked without
    // asking.
    EXPECT_EQ(asked, 1);
    answer = true;
    // This time the tick comes through setData, the way a view sets it, and with the answer Yes it
    // is accepted.
    EXPECT_TRUE(model.setData(model.IndexOfRow(1), Qt::Checked, Qt::CheckStateRole));
    // The selection keeps the order of ticking, not that of the rows, and the refused first try at
    // row 1 left nothing behind.
    EXPECT_EQ(model.Selection(), (QList<int>{4, 3, 1}));
    EXPECT_EQ(model.SelectedSizeKB(), 512 + 2048 + 100);
    // Regrouping keeps the ticks; a new catalogue clears them.
    model.SetGroupColumn(5);
    EXPECT_EQ(model.IndexOfRow(3).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The modules are the same as before, yet the ticks go: it is the call that clears them, not a
    // change in the list.
    model.SetCatalogue(model.Modules(), {}, {});
    EXPECT_TRUE(model.Selection().isEmpty());
    // A module without a file of its own has no tick box.
    TDLModuleInfo bare = Module("bare", "Bibles", "en", "Bare", 1, 0, 0);
    // An address equal to the base names no file.
    bare.URL = bare.BaseURL;
    model.SetCatalogue({bare}, {}, {});
    EXPECT_FALSE(model.SetTicked(0, true));
    EXPECT_FALSE(model.IndexOfRow(0).data(Qt::CheckStateRole).isValid());
}

} // namespace
