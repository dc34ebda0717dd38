// The user-data manager: the files and flags of a first start, the old
// version's data taken over once, damaged files, and the user's
// cross-reference sets.

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/sql/SqlRepair.h"
#include "foundation/text/TTntStringList.h"
#include "store/ModuleFormat.h"
#include "store/StoreSettings.h"
#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"
#include "store/TBibleHL.h"
#include "store/TDictionary.h"
#include "store/TLayouts.h"
#include "store/TModuleManager.h"
#include "store/TUserDataManager.h"
#include "store/TVerseLists.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/store/V2FakeDatabase.h"
#include "tests/store/VolumeTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

using Str = std::string;

// Each flag records that one kind of old data has been dealt with. They are set after a failed
// import as well as after a successful one, so a set flag does not prove that data was taken over.
const std::vector<const Config::TBool*> MigrationFlags = {
    &StoreSettings::kMigratedV2VerseLists,   &StoreSettings::kMigratedV2Highlights,
    &StoreSettings::kMigratedV2Footnotes,    &StoreSettings::kMigratedV2VerseNotes,
    &StoreSettings::kMigratedV2SubjectNotes,
};

// Runs the manager on a portable copy, where the user's folder is the program folder. To play a
// restart, a test resets the manager, finalizes the file manager and calls Load again.
class UserData : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
    }
    // The manager holds open database files in the test's folder, so it has to go before the base
    // fixture tears down.
    void TearDown() override {
        manager.reset();
        VolumeFixture::TearDown();
    }

    // The user's folder (the program folder of a portable copy).
    QString User(const QString& name = QString()) const { return GetUserDataFolder() + name; }

    // The file manager is initialized first, so files a test wrote beforehand are there to be
    // found. The new manager is constructed before the assignment destroys the old one; reset it
    // first when both would open the same files.
    TUserDataManager& Load() {
        TFileManager::Initialize();
        manager = std::make_unique<TUserDataManager>();
        return *manager;
    }

    // Looks only at the top folder, not into subfolders. The sort is case-sensitive, so
    // Foot-notes.cmt.ovm comes before my.bhls.ovm in the expected lists.
    QStringList UserFiles() const {
        return QDir(User()).entryList({QStringLiteral("*.ovm")}, QDir::Files, QDir::Name);
    }
    static bool Flag(const Config::TBool& setting) { return Config::Read(setting); }

    // Load returns a reference to this object, so that reference and the pointers obtained through
    // it end with reset().
    std::unique_ptr<TUserDataManager> manager;
};

TEST_F(UserData, AFirstStartMakesTheUsersFilesAndSetsEveryMigrationFlag) {
    TUserDataManager& data = Load();
    EXPECT_EQ(UserFiles(), (QStringList{QStringLiteral("my.bhls.ovm"), QStringLiteral("my.lyts.ovm"),
                                        QStringLiteral("my.vsls.ovm")}));
    // The flags are set although there was no old database to import from.
    for (const Config::TBool* flag : MigrationFlags)
        EXPECT_TRUE(Flag(*flag)) << flag->Key().toStdString();
    EXPECT_TRUE(services.reports.empty());
    ASSERT_TRUE(data.GetLayouts());
    EXPECT_EQ(data.GetLayouts()->Description(), QStringLiteral("Default user layouts"));
    EXPECT_EQ(data.GetVerseListsCount(), 1);
    EXPECT_EQ(data.GetVerseLists(0)->Description(), QStringLiteral("Verse lists"));
    EXPECT_EQ(data.GetHighlightsCount(), 1);
    EXPECT_EQ(data.GetHighlights(0)->Description(), QStringLiteral("Bible formatting"));
    EXPECT_EQ(data.GetXrefsCount(), 0);
    // The shipped layouts are not made when they are missing, unlike the user's own layouts.
    EXPECT_FALSE(data.DefaultLayouts());

    // The next start finds the files and makes none.
    manager.reset();
    TFileManager::Finalize();
    Load();
    EXPECT_EQ(UserFiles().size(), 3);
    EXPECT_EQ(manager->GetVerseListsCount(), 1);
    EXPECT_EQ(manager->GetHighlightsCount(), 1);
}

TEST_F(UserData, TheOldVersionsDataIsTakenOverOnce) {
    // Supplies the old tables from memory; the user.edb written next is just an empty file at the
    // place of the old database.
    FakeV2Database old;
    Write(Program(QStringLiteral("user.edb")), "");
    old.Add("vl_default", {"title", "columns", "bibleorder", "vlid"}, {{Str("Old"), 1, Str("KJV,ASV"), 1}});
    old.Add("vl_verses_default", {"vlid", "viFrom", "viTo", "vol"}, {{1, 31102, 0, 0}});
    old.Add("hl", {"volume_id", "typ", "verse_idx", "pos1", "pos2", "value"}, {{1, 2, 1, 0, 3, Str("#FF0000")}});
    old.Add("hl_volumes", {"volume_id", "descr"}, {{1, Str("KJV")}});
    old.Add("config", {"name", "value"}, {{Str("fmt.backclr"), Str("#FF0000")}});
    old.Add("fn_default", {"id", "text", "vindex", "Format"}, {{1, Str("a footnote"), 1, 1}});
    old.Add("sn_default", {"id", "text", "vindex", "Format"}, {{1, Str("a verse note"), 2, 1}});
    old.Add("sub_default", {"title", "comments", "type", "cid", "Format"}, {{Str("1"), Str("on Genesis"), Str("B"), 1, 1}});
    // The table has no rows, so its field types are passed explicitly. With no categories, no
    // Subject-notes file is expected below.
    old.Add("cat_default", {"pid", "sid", "title", "id"}, {}, {TV2FieldType::Integer, TV2FieldType::Integer,
                                                               TV2FieldType::String, TV2FieldType::Integer});

    TUserDataManager& data = Load();
    EXPECT_TRUE(services.reports.empty());
    TNamedIds titles;
    data.GetVerseLists(0)->GetListTitles(titles);
    EXPECT_EQ(titles, (TNamedIds{{QStringLiteral("Old"), 1}}));
    std::vector<bool> marked(BibleVerseCount + 1);
    EXPECT_EQ(data.GetHighlights(0)->LoadMarkedVerses(QStringLiteral("KJV"), marked), 1);
    EXPECT_EQ(data.GetHighlights(0)->GetRecentList("fmt.backclr"), "#FF0000");
    // Notes modules only where there were notes of the kind.
    EXPECT_EQ(UserFiles(), (QStringList{QStringLiteral("Foot-notes.cmt.ovm"), QStringLiteral("Verse-notes.cmt.ovm"),
                                        QStringLiteral("my.bhls.ovm"), QStringLiteral("my.lyts.ovm"),
                                        QStringLiteral("my.vsls.ovm")}));
    QStringList known;
    TFileManager::GetFilesByExt(QStringLiteral(".cmt.ovm"), known);
    EXPECT_EQ(known, (QStringList{User(QStringLiteral("Foot-notes.cmt.ovm")), User(QStringLiteral("Verse-notes.cmt.ovm"))}));
    {
        const TSqlConnection notes = sql_open(User(QStringLiteral("Verse-notes.cmt.ovm")));
        // The verse note with vindex 2 becomes book 1, chapter 1, verse 2. The note on Genesis as
        // a whole was a subject note of type B with cid 1; it joins the same file with book 1 and
        // zeros for chapter and verse.
        EXPECT_EQ(Rows(notes.get(), "select topic_id, bi, ci, fvi from bible_refs order by topic_id"),
                  (std::vector<std::string>{"1|1|1|2", "2|1|0|0"}));
        EXPECT_EQ(Rows(notes.get(), "select value from config where name='content.type'"),
                  std::vector<std::string>{"rtf"});
    }

    // Taken over once: the next start leaves the files as they are.
    manager.reset();
    TFileManager::Finalize();
    // Deleting an imported file makes a second import visible: if the flag were ignored, the file
    // would come back.
    QFile::remove(User(QStringLiteral("Foot-notes.cmt.ovm")));
    Load();
    EXPECT_FALSE(QFileInfo::exists(User(QStringLiteral("Foot-notes.cmt.ovm"))));
    // The count runs over both starts, so opening the old database again in the second one would
    // push it above five.
    EXPECT_EQ(old.opened.size(), 5u);
}

TEST_F(UserData, AFailedMigrationIsReportedWithTheGuideAndNotRepeated) {
    FakeV2Database old;
    Write(Program(QStringLiteral("user.edb")), "");
    // An old database without any of the tables.
    Load();
    // Each failed import gives a pair of reports, the failure and then the guide on how to try
    // again. Highlights have no pair here: their tables are missing too, but no report is expected
    // for that.
    const std::vector<TStartupProblem> expected = {
        TStartupProblem::MigrationFailed, TStartupProblem::MigrationGuide, // verse lists
        TStartupProblem::MigrationFailed, TStartupProblem::MigrationGuide, // footnotes
        TStartupProblem::MigrationFailed, TStartupProblem::MigrationGuide, // verse notes
        TStartupProblem::MigrationFailed, TStartupProblem::MigrationGuide, // subject notes
    };
    // The loop and the checks below index into the reports, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(services.reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(services.reports[i].problem, expected[i]) << i;
    EXPECT_TRUE(services.reports[0].message.startsWith(
        QStringLiteral("Failed to migrate verse lists from version 2: ")));
    EXPECT_TRUE(services.reports[0].message.contains(QStringLiteral("vl_default")));
    EXPECT_TRUE(services.reports[1].message.startsWith(QStringLiteral("You can re-try to import")));
    EXPECT_TRUE(services.reports[2].message.startsWith(
        QStringLiteral("There were some errors during the conversion of your footnotes to the new version. "
                       "Please, report this error.\r")));
    for (const Config::TBool* flag : MigrationFlags)
        EXPECT_TRUE(Flag(*flag)) << flag->Key().toStdString();
    EXPECT_EQ(UserFiles(), (QStringList{QStringLiteral("my.bhls.ovm"), QStringLiteral("my.lyts.ovm"),
                                        QStringLiteral("my.vsls.ovm")}));

    services.reports.clear();
    manager.reset();
    TFileManager::Finalize();
    // With the migration flag already set, a removed verse-list file is not replaced at the next
    // start, and its absence is not reported. Hence the count of 0 below.
    QFile::remove(User(QStringLiteral("my.vsls.ovm")));
    Load();
    EXPECT_TRUE(services.reports.empty());
    EXPECT_EQ(manager->GetVerseListsCount(), 0);
}

TEST_F(UserData, OldFootnotesAreNotTakenOverBesideTheUsersOwn) {
    TNewModuleInfo info;
    // The user already has a footnotes commentary of their own before the first start.
    ModuleFormat::CreateModuleFile(TModuleKind::Commentary, User(QStringLiteral("My Footnotes.cmt.ovm")), info);
    Load();
    // The skipped import leaves its flag unset, while the flag for verse notes is set in the same
    // start.
    EXPECT_FALSE(Flag(StoreSettings::kMigratedV2Footnotes));
    EXPECT_TRUE(Flag(StoreSettings::kMigratedV2VerseNotes));
    EXPECT_FALSE(QFileInfo::exists(User(QStringLiteral("Foot-notes.cmt.ovm"))));
}

TEST_F(UserData, AnUnreadableHighlightsFileIsReportedAndANewOneMade) {
    // 4096 bytes of x carry no SQLite header, so the file cannot be opened as a database at all.
    // This takes another path than a damaged page: the file stays where it is, without a
    // ".damaged" copy.
    Write(User(QStringLiteral("my.bhls.ovm")), std::string(4096, 'x'));
    TUserDataManager& data = Load();
    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_EQ(services.reports[0].problem, TStartupProblem::UserFileNotOpened);
    EXPECT_TRUE(services.reports[0].message.startsWith(QStringLiteral("Failed to open bible highlight file \"") +
                                                       User(QStringLiteral("my.bhls.ovm")) + QStringLiteral("\": ")))
        << services.reports[0].message.toStdString();
    ASSERT_EQ(data.GetHighlightsCount(), 1);
    // The old name is still taken by the unreadable file, so the replacement gets the next free
    // one, my1.bhls.ovm.
    EXPECT_EQ(data.GetHighlights(0)->Path(), User(QStringLiteral("my1.bhls.ovm")));
    EXPECT_EQ(Read(User(QStringLiteral("my.bhls.ovm"))), std::string(4096, 'x'));
}

// A damaged page of the user's files is found before anything is written
// over it: each file is kept as it was beside itself, what can be read of it
// takes its place, and the user is told which file and where its copy lies.
// The second page of either file holds its first table: the verse-list
// entries, the highlighted ranges.
TEST_F(UserData, DamagedFilesAreKeptAsTheyWereAndWhatCanBeReadIsUsed) {
    const QString lists = User(QStringLiteral("my.vsls.ovm"));
    const QString highlights = User(QStringLiteral("my.bhls.ovm"));
    {
        TUserDataManager& data = Load();
        // The id -1 asks for a new list, which gets the id 1; the later SaveList and LoadList
        // calls use that id.
        data.GetVerseLists(0)->SaveList(-1, QStringLiteral("Psalms"), 1, "", QStringLiteral("KJV"),
                                        {{int(MakeBCV(19, 23, 1)), 0, 0}, {int(MakeBCV(19, 91, 1)), 0, 0}});
        data.GetHighlights(0)->SaveVerseMarks(QStringLiteral("KJV"), MakeBCV(1, 1, 1),
                                              {TTagData("#FF0000", 0, 3, TTagData::kindBackground)});
        data.GetHighlights(0)->AddToRecentList("fmt.backclr", "255");
        // The databases must be closed before their bytes are changed on disk. From here on the
        // reference data is invalid, and the block keeps it from being used further down.
        manager.reset();
        TFileManager::Finalize();
    }
    DamagePage(lists, 2);
    DamagePage(highlights, 2);
    // Taken after the damage and before the next start, because the copies must equal the damaged
    // files, not the sound ones.
    const std::string damagedLists = Read(lists), damagedHighlights = Read(highlights);

    TUserDataManager& data = Load();
    ASSERT_EQ(services.reports.size(), 2u);
    const QString told =
        QStringLiteral("The file \"%1\" is damaged. It is kept as it was in \"%1.damaged\", and the "
                       "program goes on with what could be read from it.");
    EXPECT_EQ(services.reports[0].problem, TStartupProblem::UserFileDamaged);
    EXPECT_EQ(services.reports[0].message, told.arg(lists));
    EXPECT_EQ(services.reports[1].problem, TStartupProblem::UserFileDamaged);
    EXPECT_EQ(services.reports[1].message, told.arg(highlights));
    EXPECT_EQ(Read(lists + QStringLiteral(".damaged")), damagedLists);
    EXPECT_EQ(Read(highlights + QStringLiteral(".damaged")), damagedHighlights);

    // The files in use are sound, at their places, and hold what lay
    // outside the damaged page.
    ASSERT_EQ(data.GetVerseListsCount(), 1);
    ASSERT_EQ(data.GetHighlightsCount(), 1);
    TVerseLists& verseLists = *data.GetVerseLists(0);
    TBibleHL& formatting = *data.GetHighlights(0);
    EXPECT_EQ(verseLists.Path(), lists);
    EXPECT_EQ(formatting.Path(), highlights);
    for (sqlite3* db : {verseLists.Connection(), formatting.Connection()})
        EXPECT_TRUE(sql_integrity_problems(db).empty());
    TNamedIds titles;
    verseLists.GetListTitles(titles);
    // The title of the list lies outside the damaged page and survives, even though the page held
    // the list's entries. In the other file the recent colours survive in the same way, while the
    // highlight itself is lost.
    EXPECT_EQ(titles, (TNamedIds{{QStringLiteral("Psalms"), 1}}));
    EXPECT_EQ(formatting.GetRecentList("fmt.backclr"), "255");
    TTagDataList marks;
    formatting.GetVerseMarks(QStringLiteral("KJV"), MakeBCV(1, 1, 1), marks);
    EXPECT_TRUE(marks.empty());

    // The program goes on: what the user saves now is kept, and the next
    // start finds nothing wrong.
    const TVLRecs entries = {{int(MakeBCV(19, 23, 1)), 0, 0}};
    // Saving under the existing id 1 writes entries into the table whose page was damaged, so this
    // also shows that the rebuilt table accepts data.
    verseLists.SaveList(1, QStringLiteral("Psalms"), 1, "", QStringLiteral("KJV"), entries);
    manager.reset();
    TFileManager::Finalize();
    // The two damage reports of the previous start must be cleared, or the check for an empty list
    // after the next start would fail.
    services.reports.clear();
    TUserDataManager& again = Load();
    EXPECT_TRUE(services.reports.empty());
    int columns = 0;
    std::string widths;
    QString order;
    TVLRecs read;
    again.GetVerseLists(0)->LoadList(1, columns, widths, order, read);
    EXPECT_EQ(read, entries);
}

// When not even the file's schema can be read, the file is set aside
// whole and the program makes a new one, as for a file that is missing.
TEST_F(UserData, DamagedFileWithNothingReadableIsSetAside) {
    const QString highlights = User(QStringLiteral("my.bhls.ovm"));
    Load();
    manager.reset();
    // Closes the sound file made by the first start, so that the damage is done to a file no one
    // has open.
    TFileManager::Finalize();
    // The first page past the file's header holds the schema.
    DamagePage(highlights, 1, 100);
    const std::string damaged = Read(highlights);

    TUserDataManager& data = Load();
    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_EQ(services.reports[0].problem, TStartupProblem::UserFileDamaged);
    EXPECT_EQ(services.reports[0].message,
              QStringLiteral(
                  "The file \"%1\" is damaged, and nothing could be read from it. It is kept as it was in "
                  "\"%1.damaged\".")
                  .arg(highlights));
    EXPECT_EQ(Read(highlights + QStringLiteral(".damaged")), damaged);
    ASSERT_EQ(data.GetHighlightsCount(), 1);
    // The damaged file was moved out of the way, so the new one can take the original name. In the
    // test with the unreadable file that name stays occupied, and the new file becomes
    // my1.bhls.ovm.
    EXPECT_EQ(data.GetHighlights(0)->Path(), highlights);
    EXPECT_TRUE(sql_integrity_problems(data.GetHighlights(0)->Connection()).empty());
}

// The shipped layouts are optional: damaged, they are reported and the
// user's data is loaded all the same.
TEST_F(UserData, UnreadableDefaultLayoutsAreReportedAndLeftOut) {
    Write(User(QStringLiteral("default.layouts.ovm")), std::string(4096, 'x'));
    TUserDataManager& data = Load();
    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_EQ(services.reports[0].problem, TStartupProblem::UserFileNotOpened);
    EXPECT_TRUE(services.reports[0].message.startsWith(QStringLiteral("Failed to open layouts' file \"") +
                                                       User(QStringLiteral("default.layouts.ovm")) +
                                                       QStringLiteral("\": ")))
        << services.reports[0].message.toStdString();
    // No replacement is made for the shipped layouts: the pointer stays null, the file keeps its
    // bytes, and the user's own layouts are loaded beside it.
    EXPECT_FALSE(data.DefaultLayouts());
    EXPECT_TRUE(data.GetLayouts());
    EXPECT_EQ(data.GetHighlightsCount(), 1);
    EXPECT_EQ(Read(User(QStringLiteral("default.layouts.ovm"))), std::string(4096, 'x'));
}

TEST_F(UserData, TheDefaultSetIsMadeOnRequestAndFurtherSetsTakeTheNextFreeName) {
    TUserDataManager& data = Load();
    // Unlike the other user files, the cross-reference file is not made at start but by the first
    // call of OpenDefaultXrefs.
    EXPECT_FALSE(QFileInfo::exists(User(QStringLiteral("my.xrefs.ovm"))));
    TBXrefs* first = data.OpenDefaultXrefs();
    EXPECT_EQ(first->Name(), QStringLiteral("my.xrefs.ovm-xrefs"));
    EXPECT_EQ(first->Description(), QStringLiteral("My cross-references"));
    first->AddXref(MakeBCV(43, 3, 16), MakeBCV(1, 1, 1));

    const QString path = User(QStringLiteral("my.xrefs.ovm"));
    TBXrefs* second = data.AddXrefsTable(QStringLiteral("Second"), path);
    // A set's name is the file name, a hyphen and the table name. The table xrefs is taken in this
    // file, so the second set gets xrefs_1; once that set is deleted, the same name is given out
    // again.
    EXPECT_EQ(second->Name(), QStringLiteral("my.xrefs.ovm-xrefs_1"));
    EXPECT_EQ(data.FindXrefs(QStringLiteral("my.xrefs.ovm-xrefs_1")), second);
    // A set added while the program runs gets a connection of its own. Only the next start, which
    // opens the file as a whole, puts both sets on one connection.
    EXPECT_NE(first->Connection(), second->Connection());
    data.DeleteXrefsTable(second);
    EXPECT_EQ(data.GetXrefsCount(), 1);
    EXPECT_FALSE(data.FindXrefs(QStringLiteral("my.xrefs.ovm-xrefs_1")));
    EXPECT_EQ(data.AddXrefsTable(QStringLiteral("Again"), path)->Name(), QStringLiteral("my.xrefs.ovm-xrefs_1"));
    EXPECT_TRUE(TUserDataManager::IsXrefsFile(path));

    // The next start opens both sets of the file over one connection.
    manager.reset();
    TFileManager::Finalize();
    TUserDataManager& again = Load();
    ASSERT_EQ(again.GetXrefsCount(), 2);
    EXPECT_EQ(again.GetXrefs(0)->Name(), QStringLiteral("my.xrefs.ovm-xrefs"));
    EXPECT_EQ(again.GetXrefs(1)->Name(), QStringLiteral("my.xrefs.ovm-xrefs_1"));
    EXPECT_EQ(again.GetXrefs(0)->Connection(), again.GetXrefs(1)->Connection());
    // The reference added to the first set was stored in the file and was not touched by adding
    // and deleting the second set.
    EXPECT_EQ(again.GetXrefs(0)->GetXrefsInRange({MakeBCV(43, 3, 16), MakeBCV(43, 3, 16)}, false).size(), 1u);

    // The file goes with its last set.
    again.DeleteXrefsTable(again.GetXrefs(1));
    EXPECT_TRUE(QFileInfo::exists(path));
    again.DeleteXrefsTable(again.GetXrefs(0));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(again.GetXrefsCount(), 0);
}

TEST_F(UserData, CrossReferenceFilesFromOutsideAreRememberedAndForgotten) {
    const QString outside = Root(QStringLiteral("elsewhere/study.xrefs.ovm"));
    // SQLite does not create folders, so the folder has to exist before the next line makes the
    // file in it.
    QDir().mkpath(Root(QStringLiteral("elsewhere")));
    // A temporary object: it creates the file with its table and closes it again at the end of the
    // statement, before the manager opens it.
    TBXrefs(outside, nullptr, "xrefs", true, QStringLiteral("Study"), true);
    const QString known = User(QStringLiteral("known.xrefs.ovm"));
    TBXrefs(known, nullptr, "xrefs", true, QString(), true);
    const QString missing = Root(QStringLiteral("gone.xrefs.ovm"));
    // The setting is a list of paths separated by "|". One lies outside the user's folder, one
    // would be found there anyway, and one does not exist.
    Config::Write(StoreSettings::kXrefsFilePaths, outside + u'|' + known + u'|' + missing);

    TUserDataManager& data = Load();
    EXPECT_TRUE(services.reports.empty());
    // The known file is opened once although it is both in the folder and on the list, and the
    // missing one is passed over without a report. Files of the user's folder come first.
    ASSERT_EQ(data.GetXrefsCount(), 2);
    EXPECT_EQ(data.GetXrefs(0)->Path(), known);
    EXPECT_EQ(data.GetXrefs(1)->Path(), outside);

    data.RemoveXrefsFile(outside);
    EXPECT_EQ(data.GetXrefsCount(), 1);
    // Removing a file takes its path off the list but leaves the file itself on disk. The path of
    // the missing file stays remembered.
    EXPECT_EQ(Config::Read(StoreSettings::kXrefsFilePaths), known + u'|' + missing);
    EXPECT_TRUE(QFileInfo::exists(outside));
    data.AddXrefsFile(outside, true);
    // The second call must not list the path twice.
    data.AddXrefsFile(outside, true);
    EXPECT_EQ(Config::Read(StoreSettings::kXrefsFilePaths), known + u'|' + missing + u'|' + outside);
    // With false as the second argument a missing file is an error and must not be created on the
    // way.
    EXPECT_THROW(data.AddXrefsFile(missing, false), EFileError);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(UserData, ASetNameTheProgramWouldNotGiveRefusesTheFile) {
    const QString path = User(QStringLiteral("odd.xrefs.ovm"));
    TBXrefs(path, nullptr, "xrefs", true, QString(), true);
    {
        const TSqlConnection db = sql_open(path);
        // The quotes make a real table of that odd name, so the refusal cannot come from the table
        // being absent. The config row then lists it as a set of this file.
        sql_exec(db.get(), "create table \"x; drop table xrefs\"(a); "
                           "insert into config(name, value) values('table.xrefs', 'x; drop table xrefs')");
    }
    TUserDataManager& data = Load();
    // One name of the wrong form rules out the whole file, so its ordinary set xrefs is not opened
    // either.
    EXPECT_EQ(data.GetXrefsCount(), 0);
    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_TRUE(services.reports[0].message.startsWith(QStringLiteral("Failed to open cross references file \"") +
                                                       path + QStringLiteral("\": ")));
    EXPECT_FALSE(TUserDataManager::IsXrefsFile(path));
    const TSqlConnection db = sql_open(path);
    EXPECT_THROW(TUserDataManager::ListXrefsTables(db.get()), Exception);
    // Neither the start nor the listing may have run any part of the name as SQL: the table xrefs
    // is still there.
    EXPECT_TRUE(sql_table_exists(db.get(), "xrefs"));
}

TEST_F(UserData, OtherFilesAreNoCrossReferenceFiles) {
    TUserDataManager& data = Load();
    EXPECT_FALSE(TUserDataManager::IsXrefsFile(User(QStringLiteral("none.xrefs.ovm"))));
    // Opening a missing path with SQLite can create the file, so the question alone must leave
    // nothing behind.
    EXPECT_FALSE(QFileInfo::exists(User(QStringLiteral("none.xrefs.ovm"))));
    // The layouts file is a sound database of another kind; the junk file below is no database at
    // all. Both must give false rather than an exception.
    EXPECT_FALSE(TUserDataManager::IsXrefsFile(data.GetLayouts()->Path()));
    Write(User(QStringLiteral("junk.xrefs.ovm")), "junk");
    EXPECT_FALSE(TUserDataManager::IsXrefsFile(User(QStringLiteral("junk.xrefs.ovm"))));
}

TEST_F(UserData, ASetJoinsAViewsOverlayListOnce) {
    TUserDataManager& data = Load();
    TBXrefs* set = data.OpenDefaultXrefs();
    const QString section = QStringLiteral("bibleview 1");
    TUserDataManager::AddToOverlayList(*set, section);
    // The setting is kept per view section, so each view has its own overlay list.
    const Config::TString overlays = StoreSettings::kViewXrefsOverlayUserList.For(section);
    EXPECT_EQ(Config::Read(overlays), set->Name());
    // Starting from a foreign entry shows that the set is appended after "|" instead of replacing
    // the list, and that the second call adds nothing.
    Config::Write(overlays, QStringLiteral("other"));
    TUserDataManager::AddToOverlayList(*set, section);
    TUserDataManager::AddToOverlayList(*set, section);
    EXPECT_EQ(Config::Read(overlays), QStringLiteral("other|") + set->Name());
}

TEST_F(UserData, FindersAndFilesOfTheOtherKinds) {
    TBHeadings* headings = nullptr;
    // SQLite accepts an empty file as an empty database, so this is enough for a headings file. It
    // also shows that subfolders of the user's folder are searched.
    Write(User(QStringLiteral("Extra/bible.hdgs.ovm")), "");
    TLayouts(User(QStringLiteral("default.layouts.ovm")), nullptr, "layouts", true, QString());
    TUserDataManager& data = Load();
    ASSERT_EQ(data.GetHeadingsCount(), 1);
    headings = data.FindHeadings(QStringLiteral("bible.hdgs.ovm-headings"));
    EXPECT_EQ(headings, data.GetHeadings(0));
    // The lookup needs the full set name with its "-headings" ending; the bare file name finds
    // nothing.
    EXPECT_FALSE(data.FindHeadings(QStringLiteral("bible.hdgs.ovm")));
    EXPECT_EQ(data.GetParagraphsCount(), 0);
    EXPECT_THROW(data.GetParagraphs(0), ERangeError);
    ASSERT_TRUE(data.DefaultLayouts());
    EXPECT_EQ(data.DefaultLayouts()->Path(), User(QStringLiteral("default.layouts.ovm")));
    // The first start has already made my.vsls.ovm and my.bhls.ovm, so both new files get the
    // number 1. They join the loaded ones at once, hence the count of 2 below.
    EXPECT_EQ(data.CreateVerseListsFile()->Path(), User(QStringLiteral("my1.vsls.ovm")));
    EXPECT_EQ(data.CreateHighlightsFile()->Path(), User(QStringLiteral("my1.bhls.ovm")));
    EXPECT_EQ(data.GetVerseListsCount(), 2);
}

TEST_F(UserData, ThePersonalModulesAreMadeOnceInTheUsersFolders) {
    TUserDataManager& data = Load();
    // When a Books folder exists, the new modules go into it; without one they go straight into
    // the user's folder, as the next tests show.
    QDir().mkpath(User(QStringLiteral("Books")));
    QStringList added;
    data.CreateDefaultPersonalModules({}, [&added](const QString& path) { added.append(path); });
    EXPECT_EQ(added, (QStringList{User(QStringLiteral("Books/Verse-notes.cmt.ovm")),
                                  User(QStringLiteral("Books/Subject-notes.gbk.ovm"))}));
    EXPECT_TRUE(Flag(StoreSettings::kCheckedDefaultPersonalModules));
    {
        const TSqlConnection db = sql_open(added[0]);
        // Rows come in the order of the config names: content.type, title, type. So "rvf" is the
        // content type and "2" the module type.
        EXPECT_EQ(Rows(db.get(), "select value from config where name in ('title', 'type', 'content.type') "
                                 "order by name"),
                  (std::vector<std::string>{"rvf", "My verse notes", "2"}));
    }
    // The new file is known to the file manager at once, without another search of the folders.
    QStringList known;
    TFileManager::GetFilesByExt(QStringLiteral(".gbk.ovm"), known);
    EXPECT_EQ(known, QStringList{added[1]});
    added.clear();
    // A repeated call with the same empty module list must neither make files nor call back.
    data.CreateDefaultPersonalModules({}, [&added](const QString& path) { added.append(path); });
    EXPECT_TRUE(added.empty());
}

// Over the module manager the new files join its modules, and a restart
// finds the user's own modules and makes nothing more.
TEST_F(UserData, ThePersonalModulesJoinTheModuleManager) {
    TUserDataManager& data = Load();
    TModuleManager& modules = CreateModuleManager();
    // This overload takes the module manager itself, looks at its modules and adds the new ones to
    // it, so no callback is needed.
    data.CreateDefaultPersonalModules(modules);
    TModule* notes = modules.FindModule(QStringLiteral("Verse-notes"), TModuleKind::Commentary, false);
    TModule* book = modules.FindModule(QStringLiteral("Subject-notes"), TModuleKind::Book, false);
    ASSERT_TRUE(notes && book);
    EXPECT_TRUE(notes->GetIsUserModule());
    EXPECT_EQ(book->Path(), User(QStringLiteral("Subject-notes.gbk.ovm")));
    FreeModuleManager();

    // Without the flag of the first run, the second call has to recognize the user's modules among
    // those loaded. Were the flag left in place, the test could pass without that check.
    GetConfigIni()->DeleteKey(QStringLiteral("general"), QStringLiteral("checked.default.personal.modules"));
    TFileManager::Finalize();
    Load();
    TModuleManager& again = CreateModuleManager();
    // Both files are found as modules by the restart itself, before the second call; the same
    // count after it shows that nothing was added.
    EXPECT_EQ(again.GetCount(), 2);
    manager->CreateDefaultPersonalModules(again);
    EXPECT_EQ(again.GetCount(), 2);
    FreeModuleManager();
}

TEST_F(UserData, AUsersOwnMediaCollectionCountsAsTheirBook) {
    TUserDataManager& data = Load();
    const std::unique_ptr<TMedia> media = TMedia::CreateNew(User(QStringLiteral("pictures.gbk.ovm")), {});
    // Only a module that counts as the user's own can stand in for the book, so the test stops
    // here if the new collection does not.
    ASSERT_TRUE(media->GetIsUserModule());
    QStringList added;
    data.CreateDefaultPersonalModules({media.get()}, [&added](const QString& path) { added.append(path); });
    // The collection takes the place of the subject-notes book, so only the verse notes are still
    // made.
    EXPECT_EQ(added, QStringList{User(QStringLiteral("Verse-notes.cmt.ovm"))});
}

} // namespace
