/*
 * Runs the module manager on real module files in the program's Modules folder. A test writes its
 * files with MakeModule, has them scanned with Start or Restart, and then asks the manager for
 * modules, lists and hints, or reads back the cache and list files it wrote. Files have to exist
 * before the start to be met by the scan; later ones go in through AddModule or AddModuleFile.
 * What the store reports or shows is collected in services and boxes, which the tests compare as
 * well.
 */
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/sql/SqlRepair.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "store/ModuleFormat.h"
#include "store/StoreSettings.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {

using TConfigRows = std::vector<std::pair<std::string, std::string>>;

class ModuleManagerTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
    }
    // The manager goes before the base fixture takes down what it stands on. Some tests have freed
    // it already, so freeing must also work when there is none.
    void TearDown() override {
        FreeModuleManager();
        VolumeFixture::TearDown();
    }

    QString ModulePath(const QString& name) const { return Program(QStringLiteral("Modules/") + name); }

    // A module file made as the program makes one, with the config rows
    // replaced or added and the statements run on it.
    QString MakeModule(const QString& name, TModuleKind kind, const TConfigRows& config,
                       const std::string& extraSql = {}) {
        const QString path = ModulePath(name);
        // A name may hold a subfolder, as "more/nave.ovm" does, and SQLite creates a missing file
        // but not a missing folder.
        QDir().mkpath(QFileInfo(path).path());
        TNewModuleInfo info;
        // Title and abbreviation come from the file name, extension included, so modules differ in
        // both unless a test sets the rows itself.
        info.Title = QStringLiteral("Title of ") + name;
        info.Abbreviation = name;
        info.ContentType = "rtf";
        TSqlConnection db = ModuleFormat::CreateModuleFile(kind, path, info);
        SetConfig(db.get(), config);
        if (!extraSql.empty())
            sql_exec(db.get(), extraSql);
        return path;
    }

    // The old row is deleted first because the first row of a name wins: a row merely added would
    // stay hidden behind the one the creator wrote. A replaced row moves to the end of the table.
    static void SetConfig(sqlite3* db, const TConfigRows& config) {
        for (const auto& [name, value] : config) {
            sql_exec_params(db, "delete from config where name=?", {name});
            sql_exec_params(db, "insert into config(name, value) values(?,?)", {name, value});
        }
    }

    // A Strong's dictionary of that id and abbreviation whose topics are
    // the subjects.
    QString MakeStrongs(const QString& name, const std::vector<std::string>& subjects) {
        // The creator's topics table lacks this column, so it is added before the topics are
        // inserted. The subjects go into the statement as they are and must hold no quote.
        std::string sql = "alter table topics add column strong_orig_word text;";
        int id = 1;
        for (const std::string& subject : subjects) {
            sql += "insert into topics(id, subject, rel_order, strong_orig_word) values(" + std::to_string(id) +
                   ", '" + subject + "', " + std::to_string(id) + ", 'word');";
            ++id;
        }
        // No id row is given, so the module takes its id from the file name: "S1.ovm" answers to
        // S1.
        return MakeModule(name + QStringLiteral(".ovm"), TModuleKind::Dictionary,
                          {{"strong", "1"}, {"abbrev", name.toStdString()}}, sql);
    }

    // The file manager has to be running before the module manager is created.
    TModuleManager& Start() {
        TFileManager::Initialize();
        return CreateModuleManager();
    }
    // Takes both managers down in the reverse order of Start. References and module pointers from
    // the earlier start are dead after this call.
    TModuleManager& Restart() {
        FreeModuleManager();
        TFileManager::Finalize();
        return Start();
    }

    // A null entry becomes "-", so it shows up as a difference in the comparison and does not
    // crash the test.
    static QStringList Ids(const TModules& modules) {
        QStringList ids;
        for (const TModule* module : modules)
            ids.append(module ? module->Id() : QStringLiteral("-"));
        return ids;
    }
    static QStringList Abbreviations(const TModuleManager& manager) {
        QStringList abbreviations;
        for (int i = 0; i < manager.GetCount(); ++i)
            abbreviations.append(manager.GetModule(i)->Abbreviation());
        return abbreviations;
    }

    // The lines of a file the manager wrote, after checking its encoding.
    static QStringList LinesOf(const QString& path) {
        const std::string bytes = Read(path);
        // FF FE is the byte order mark of UTF-16LE. The line end is given with its length of 4,
        // because the zero bytes would otherwise end the string after the first character.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << path.toStdString();
        EXPECT_NE(bytes.find(std::string("\r\0\n\0", 4)), std::string::npos);
        TTntStringList lines;
        lines.LoadFromFile(path);
        QStringList result;
        for (int i = 0; i < lines.Count(); ++i)
            result.append(lines[i]);
        return result;
    }

    // Writes the same encoding that LinesOf checks for, so that a changed list or cache reaches
    // the manager in the form of its own files.
    static void WriteLines(const QString& path, const QStringList& lines) {
        TTntStringList list;
        for (const QString& line : lines)
            list.Add(line);
        list.SaveToFile(path, TTntTextEncoding::Utf16LE);
    }
};

// One folder with a file of each sort the scan meets.
TEST_F(ModuleManagerTest, ScanTakesEachFileByItsKind) {
    // The two ids differ only in case, and the file that is loaded first has the abbreviation that
    // sorts last. Load order and list order can thus be told apart below.
    const QString dictA = MakeModule(QStringLiteral("dict_a.ovm"), TModuleKind::Dictionary,
                                     {{"id", "dict"}, {"abbrev", "Zeta"}});
    const QString dictB = MakeModule(QStringLiteral("dict_b.ovm"), TModuleKind::Dictionary,
                                     {{"id", "DICT"}, {"abbrev", "alpha"}});
    MakeModule(QStringLiteral("comm.ovm"), TModuleKind::Commentary, {{"id", "comm"}, {"abbrev", "Comm"}});
    const QString plan = MakeModule(QStringLiteral("plan.ovm"), TModuleKind::ReadingPlan,
                                    {{"id", "Reading plan"}, {"abbrev", "Plan"}});
    const QString templ = MakeModule(QStringLiteral("template.ovm"), TModuleKind::ReadingPlan,
                                     {{"id", "tmpl"}, {"template", "1"}});
    // Asks for a program version above the running one. Such a file is neither loaded nor counted
    // as failed; it is reported to the start-up.
    const QString newer = MakeModule(QStringLiteral("newer.ovm"), TModuleKind::Dictionary, {{"requires", "4.0"}});
    {
        // A cross-reference set: a side table, not a module.
        TSqlConnection db = sql_open(ModulePath(QStringLiteral("my.xrefs.ovm")));
        sql_exec(db.get(), "create table config(name text, value text); insert into config values('type', '10');");
    }
    const QString broken = ModulePath(QStringLiteral("broken.ovm"));
    // A full page of text without SQLite's header, which SQLite refuses as "not a database" when
    // it is read.
    Write(broken, std::string(4096, 'x'));
    // Linux file names may hold the separator of the failure setting.
    const QString noConfig = ModulePath(QStringLiteral("no|config.ovm"));
    {
        TSqlConnection db = sql_open(noConfig);
        sql_exec(db.get(), "create table topics(id integer)");
    }

    TModuleManager& manager = Start();
    // The modules are listed by abbreviation without regard to case; compared by bytes, "Comm"
    // would come before "alpha".
    EXPECT_EQ(Abbreviations(manager), Texts({"alpha", "Comm", "Plan", "Zeta"}));
    // The first of two modules of one id is the one loaded first.
    EXPECT_EQ(manager.FindModule(QStringLiteral("Dict"), TModuleKind::Dictionary, false)->Path(), dictA);
    EXPECT_EQ(manager.FindModuleByFileName(dictB)->Id(), QStringLiteral("DICT"));
    // Paths are compared exactly, unlike ids, as two Linux files may differ only in case.
    EXPECT_EQ(manager.FindModuleByFileName(dictB.toUpper()), nullptr);
    EXPECT_EQ(manager.FindModule(QStringLiteral("Reading plan"), TModuleKind::Any, false)->GetModuleKind(),
              TModuleKind::ReadingPlan);
    EXPECT_TRUE(dynamic_cast<TReadingPlan*>(manager.FindModuleByFileName(plan)));
    EXPECT_TRUE(dynamic_cast<TDictionary*>(manager.FindModuleByFileName(dictA)));
    // The Strong's class is chosen by the row strong=1, which this dictionary does not have.
    EXPECT_FALSE(dynamic_cast<TStrongDictionary*>(manager.FindModuleByFileName(dictA)));

    // The template stays apart.
    ASSERT_EQ(manager.Templates().size(), 1u);
    EXPECT_EQ(manager.Templates().front()->Path(), templ);
    EXPECT_EQ(manager.FindModule(QStringLiteral("tmpl"), TModuleKind::Any, false), nullptr);

    // Failures by path and error, in the order met.
    ASSERT_EQ(manager.FailedModules().size(), 2u);
    EXPECT_EQ(manager.FailedModules()[0].Path, broken);
    EXPECT_TRUE(manager.FailedModules()[0].Error.contains(QStringLiteral("not a database")))
        << manager.FailedModules()[0].Error.toStdString();
    EXPECT_EQ(manager.FailedModules()[1].Path, noConfig);
    EXPECT_TRUE(manager.FailedModules()[1].Error.contains(QStringLiteral("no such table: config")))
        << manager.FailedModules()[1].Error.toStdString();
    EXPECT_EQ(manager.FailedModulePathsText(), broken + u'|' + noConfig);

    // Reported to the start-up, never shown by the store; the side table
    // and the broken files say nothing.
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_EQ(services.reports[0].problem, TStartupProblem::ModuleRequiresNewer);
    EXPECT_EQ(services.reports[0].message,
              FormatMessage(GetMessageText("rc_bookview_requiresnewer"), {newer}));

    // The word index of each new dictionary was built, once.
    EXPECT_EQ(services.progress, (std::vector<int>{2, 2}));
    // The indexes are built in load order, dict_a before dict_b, so Zeta comes before alpha here
    // although the list has them the other way round.
    EXPECT_EQ(services.statusTexts, (std::vector<QString>{QStringLiteral("Building the word index of Zeta..."),
                                                          QStringLiteral("Building the word index of alpha...")}));
    services.progress.clear();
    // The indexes are kept, so a second start has nothing to build. The recorded progress is
    // cleared first to count that start alone.
    Restart();
    EXPECT_TRUE(services.progress.empty());
}

// The ids are chosen to collide: some carry an extension, and "dup" is the exact id of a book as
// well as the stem of a dictionary's id. The exact id wins even though a dictionary is asked for.
TEST_F(ModuleManagerTest, LookupsFollowTheKindRules) {
    MakeModule(QStringLiteral("kjv.ovm"), TModuleKind::Commentary, {{"id", "kjv"}});
    MakeModule(QStringLiteral("nave.ovm"), TModuleKind::Dictionary, {{"id", "nave.dct"}});
    MakeModule(QStringLiteral("mhc.ovm"), TModuleKind::Commentary, {{"id", "mhc.cmt"}});
    MakeModule(QStringLiteral("dup.ovm"), TModuleKind::Dictionary, {{"id", "dup.x"}});
    MakeModule(QStringLiteral("dup2.ovm"), TModuleKind::Book, {{"id", "dup"}, {"abbrev", "Dup Book"}});
    // A book takes part in verse synchronisation through its verse.sync row; it is given the
    // rel_refs table to go with it.
    MakeModule(QStringLiteral("sync.ovm"), TModuleKind::Book, {{"id", "verse sync"}, {"verse.sync", "1"}},
               "create table rel_refs(id integer, topic_id integer, topic_pos text, fbi integer, fci integer, "
               "fvi integer, tci integer, tvi integer)");
    TModuleManager& manager = Start();

    struct Case {
        const char* id;
        TModuleKind kind;
        const char* found; // the id of the module found, or "" for none
    };
    const Case cases[] = {
        {"KJV", TModuleKind::Dictionary, "kjv"},       // an exact id, whatever its kind
        {"nave", TModuleKind::Dictionary, "nave.dct"}, // the id without its extension
        {"nave", TModuleKind::Any, "nave.dct"},
        {"mhc", TModuleKind::Dictionary, ""}, // ... only of the kind asked for
        {"mhc", TModuleKind::Commentary, "mhc.cmt"},
        {"dup", TModuleKind::Dictionary, "dup"}, // the exact id first
        {"nothing", TModuleKind::Any, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TModule* module = manager.FindModule(QString::fromLatin1(c.id), c.kind, false);
        // A null QString equals an empty one, so the "" in the table stands for no module found.
        EXPECT_EQ(module ? module->Id() : QString(), QString::fromLatin1(c.found));
    }

    // An empty list of ids means every module of the kind, here both commentaries.
    EXPECT_EQ(Ids(manager.GetModulesByIdList(QString(), TModuleKind::Commentary, u',')),
              Texts({"kjv", "mhc.cmt"}));
    // The result follows the order of the list, and unknown ids are dropped without leaving a
    // null. Quotes, double or single, are taken off each entry, and 'nave' still finds "nave.dct"
    // by its stem.
    EXPECT_EQ(Ids(manager.GetModulesByIdList(QStringLiteral("\"verse sync\",kjv,nothing"), TModuleKind::Any, u',')),
              Texts({"verse sync", "kjv"}));
    EXPECT_EQ(Ids(manager.GetModulesByIdList(QStringLiteral("\"dup\"|'nave'|none"), TModuleKind::Any, u'|')),
              Texts({"dup", "nave.dct"}));
    // The commentaries are included without a verse.sync row, the book because it has one. The
    // dictionaries and the book "dup" stay out.
    EXPECT_EQ(Ids(manager.GetVerseSyncModules()), Texts({"kjv", "mhc.cmt", "verse sync"}));
    EXPECT_EQ(ModuleKindName(TModuleKind::ReadingPlan), QStringLiteral("Reading Plan"));
    EXPECT_EQ(ModuleKindName(TModuleKind::Any), QStringLiteral("Unknown"));
}

TEST_F(ModuleManagerTest, AddRemoveAndDelete) {
    const QString first = MakeModule(QStringLiteral("a.ovm"), TModuleKind::Commentary, {{"id", "twin"}, {"abbrev", "Comm"}});
    const QString second =
        MakeModule(QStringLiteral("b.ovm"), TModuleKind::Dictionary, {{"id", "TWIN"}, {"abbrev", "Dict"}});
    TModuleManager& manager = Start();
    // A free abbreviation comes back unchanged, a taken one gets the first free number. The
    // comparison is exact, so "comm" is free beside "Comm".
    EXPECT_EQ(manager.MakeUniqueAbbreviation(QStringLiteral("Comm")), QStringLiteral("Comm 1"));
    EXPECT_EQ(manager.MakeUniqueAbbreviation(QStringLiteral("comm")), QStringLiteral("comm"));

    const QString third = MakeModule(QStringLiteral("c.ovm"), TModuleKind::Book, {{"abbrev", "Comm 1"}});
    TSqlConnection db = sql_open(third);
    // The config is read in a statement of its own, because the connection is moved away in the
    // next one and the order in which arguments are evaluated is not fixed.
    TModuleConfig config = ReadModuleConfig(db.get());
    // The manager takes over the module and returns a plain pointer to it. Type 3 makes it a book,
    // and it is sorted in between the two that are there.
    TModule* added = manager.AddModule(CreateModuleObject(3, std::move(db), std::move(config), third));
    EXPECT_EQ(Abbreviations(manager), Texts({"Comm", "Comm 1", "Dict"}));
    EXPECT_EQ(manager.FindModule(QStringLiteral("c"), TModuleKind::Book, false), added);
    // "Comm 1" has been taken by the module just added, so the count goes on to 2.
    EXPECT_EQ(manager.MakeUniqueAbbreviation(QStringLiteral("Comm")), QStringLiteral("Comm 2"));

    // The twin loaded later answers for the id once the first is gone.
    TModule* firstModule = manager.FindModule(QStringLiteral("twin"), TModuleKind::Any, false);
    ASSERT_EQ(firstModule->Path(), first);
    // Ownership passes to the caller, which keeps the pointer valid for the checks below. Removing
    // the same module a second time gives null.
    std::unique_ptr<TModule> removed = manager.RemoveModule(firstModule);
    ASSERT_EQ(removed.get(), firstModule);
    EXPECT_FALSE(manager.ContainsModule(firstModule));
    EXPECT_EQ(manager.RemoveModule(firstModule), nullptr);
    EXPECT_EQ(manager.FindModule(QStringLiteral("twin"), TModuleKind::Any, false)->Path(), second);

    // Into the trash, which the test's home has.
    EXPECT_TRUE(TModuleManager::DeleteModuleFile(std::move(removed)));
    EXPECT_FALSE(QFileInfo::exists(first));
    // A file that is gone already cannot be moved: false, and the module is
    // freed all the same.
    std::unique_ptr<TModule> book = manager.RemoveModule(added);
    QFile::remove(third);
    EXPECT_FALSE(TModuleManager::DeleteModuleFile(std::move(book)));
    EXPECT_EQ(manager.GetCount(), 1);
}

// Modules of one caption (a module installed again under another file) are
// told apart by their files: by the file's name, or by the whole path where
// a namesake's file has that name too or the whole path is asked for. A
// caption no other module has stays as it is.
TEST_F(ModuleManagerTest, ModulesOfOneCaptionAreToldApartByTheirFiles) {
    // Captions count as the same without regard to case: the copy differs from the other two only
    // in the capitals of its abbreviation and title.
    const TConfigRows nave = {{"abbrev", "Nave"}, {"title", "Nave's Topical Bible"}};
    const QString first = MakeModule(QStringLiteral("nave.ovm"), TModuleKind::Dictionary, nave);
    const QString copy = MakeModule(QStringLiteral("nave-copy.ovm"), TModuleKind::Dictionary,
                                    {{"abbrev", "NAVE"}, {"title", "Nave's topical Bible"}});
    const QString elsewhere = MakeModule(QStringLiteral("more/nave.ovm"), TModuleKind::Dictionary, nave);
    const QString other = MakeModule(QStringLiteral("other.ovm"), TModuleKind::Dictionary, {});
    TModuleManager& manager = Start();
    ASSERT_EQ(manager.GetCount(), 4);
    // The lambda below dereferences what the lookup returns, so each path has to be found first.
    for (const QString& path : {first, copy, elsewhere, other})
        ASSERT_TRUE(manager.FindModuleByFileName(path)) << path.toStdString();
    const auto module = [&](const QString& path) -> const TModule& { return *manager.FindModuleByFileName(path); };
    const QString caption = QStringLiteral("Nave - Nave's Topical Bible");
    ASSERT_EQ(module(first).GetCaption(), caption);

    // The copy is the only namesake called "nave-copy.ovm", so its file name is enough. The other
    // two are both "nave.ovm" and need the whole path even when it is not asked for. The module
    // with a caption of its own gets no hint either way.
    const struct {
        QString Path;
        bool WholePath;
        QString Hint;
    } cases[] = {
        {copy, false, QStringLiteral("nave-copy.ovm")},
        {copy, true, copy},
        {first, false, first},
        {elsewhere, false, elsewhere},
        {other, false, QString()},
        {other, true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString() + (c.WholePath ? " whole" : ""));
        const TModule& m = module(c.Path);
        EXPECT_EQ(manager.NamesakeHint(m, c.WholePath), c.Hint);
        EXPECT_EQ(manager.DistinctCaption(m, QStringLiteral("Shown"), c.WholePath),
                  c.Hint.isEmpty() ? QStringLiteral("Shown") : QStringLiteral("Shown (") + c.Hint + u')');
    }
    EXPECT_EQ(DistinctModuleCaption(module(copy), caption), caption + QStringLiteral(" (nave-copy.ovm)"));

    // Once the twin of the same file name is gone, the file's name will do.
    std::unique_ptr<TModule> removed = manager.RemoveModule(manager.FindModuleByFileName(elsewhere));
    ASSERT_TRUE(removed);
    // The copy still shares the caption, so a hint is needed, but no namesake is called "nave.ovm"
    // any more.
    EXPECT_EQ(manager.NamesakeHint(module(first)), QStringLiteral("nave.ovm"));
    // The removed module belongs to the test and outlives the manager, so its caption can still be
    // asked for.
    FreeModuleManager();
    EXPECT_EQ(DistinctModuleCaption(*removed, caption), caption) << "no manager, nothing to tell apart";
}

TEST_F(ModuleManagerTest, AFileMadeWhileRunningJoinsTheModules) {
    TModuleManager& manager = Start();
    const QString path = MakeModule(QStringLiteral("later.ovm"), TModuleKind::Dictionary, {{"abbrev", "Later"}});
    TModule* added = manager.AddModuleFile(path);
    ASSERT_TRUE(added);
    EXPECT_EQ(manager.FindModule(QStringLiteral("later"), TModuleKind::Dictionary, false), added);
    // A side table shares the extension but is no module.
    const QString table = MakeModule(QStringLiteral("table.ovm"), TModuleKind::Dictionary, {{"type", "10"}});
    EXPECT_THROW(manager.AddModuleFile(table), EFileError);
    // The folder does not exist, so SQLite cannot create an empty database in place of the file
    // either.
    EXPECT_THROW(manager.AddModuleFile(ModulePath(QStringLiteral("missing/none.ovm"))), Exception);
    EXPECT_EQ(manager.GetCount(), 1);
}

TEST_F(ModuleManagerTest, InMemoryDictionariesListThemselves) {
    MakeModule(QStringLiteral("book.ovm"), TModuleKind::Book, {{"id", "book"}});
    MakeModule(QStringLiteral("media.ovm"), TModuleKind::Media, {{"id", "media"}});
    TModuleManager& manager = Start();
    EXPECT_TRUE(dynamic_cast<TBook*>(manager.FindModule(QStringLiteral("book"), TModuleKind::Book, false)));
    EXPECT_TRUE(dynamic_cast<TMedia*>(manager.FindModule(QStringLiteral("media"), TModuleKind::Media, false)));
    {
        // The dictionary enters itself in the running manager when it is constructed and leaves
        // when it is destroyed, so the inner block decides how long it is listed.
        TMemDictionary memory;
        ASSERT_EQ(manager.MemoryModules(), TModules{&memory});
        const QString id = memory.Id().toUpper();
        EXPECT_EQ(manager.FindModule(id, TModuleKind::Dictionary, true), &memory);
        // The kind is binding for memory modules even when the id is exact, unlike the lookup of
        // "KJV" among the files. With false as the last argument they are not searched at all.
        EXPECT_EQ(manager.FindModule(id, TModuleKind::Commentary, true), nullptr);
        EXPECT_EQ(manager.FindModule(id, TModuleKind::Any, false), nullptr);
    }
    EXPECT_TRUE(manager.MemoryModules().empty());
}

TEST_F(ModuleManagerTest, NewModulesAndTemplatesSinceTheLastRun) {
    MakeModule(QStringLiteral("old.ovm"), TModuleKind::Dictionary, {{"id", "old"}});
    MakeModule(QStringLiteral("oldplan.ovm"), TModuleKind::ReadingPlan, {{"id", "oldplan"}, {"template", "1"}});
    TModuleManager& first = Start();
    // A first start has no list: nothing is new.
    EXPECT_TRUE(first.GetNewModules().empty());
    EXPECT_TRUE(first.GetNewTemplates().empty());
    first.SaveModuleList();
    // Modules and templates share one list, one id to a line, which is why both are needed to work
    // out what is new.
    EXPECT_EQ(LinesOf(TModuleManager::ModuleListFileName()), Texts({"old", "oldplan"}));

    MakeModule(QStringLiteral("new.ovm"), TModuleKind::Commentary, {{"id", "New"}});
    MakeModule(QStringLiteral("newplan.ovm"), TModuleKind::ReadingPlan, {{"id", "newplan"}, {"template", "1"}});
    TModuleManager& second = Restart();
    EXPECT_EQ(Ids(second.GetNewModules()), Texts({"New"}));
    EXPECT_EQ(Ids(second.GetNewTemplates()), Texts({"newplan"}));
    // Ids in the list compare without regard to case.
    WriteLines(TModuleManager::ModuleListFileName(), Texts({"OLD", "new", "NEWPLAN"}));
    EXPECT_TRUE(second.GetNewModules().empty());
    EXPECT_EQ(Ids(second.GetNewTemplates()), Texts({"oldplan"}));
}

// A list that cannot be written (a full disk) keeps the old one and is
// reported with its path and the reason; a list found empty or cut short
// names nothing, so no installed module is taken for new.
TEST_F(ModuleManagerTest, ModuleListIsWrittenWholeAndTrustedOnlyWhole) {
    MakeModule(QStringLiteral("old.ovm"), TModuleKind::Dictionary, {{"id", "old"}});
    Start().SaveModuleList();
    const QString list = TModuleManager::ModuleListFileName();
    const std::string before = Read(list);
    MakeModule(QStringLiteral("notes.ovm"), TModuleKind::Commentary, {{"id", "notes"}});
    TModuleManager& manager = Restart();
    {
        // Lets a file grow to 8 bytes only, so the write fails with EFBIG partway, much as on a
        // full disk. The limit ends with the block, before the test writes files of its own.
        const FileSizeLimit full(8);
        manager.SaveModuleList();
    }
    EXPECT_EQ(Read(list), before);
    // The pattern would also match a half-written file left beside the list under a longer name.
    EXPECT_EQ(QDir(QFileInfo(list).path()).entryList({QStringLiteral("module.list*")}, QDir::Files),
              QStringList{QStringLiteral("module.list")});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(list)) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << boxes[0].text.toStdString();
    // The old list is still in force, so the module added since then is still found to be new.
    EXPECT_EQ(Ids(manager.GetNewModules()), Texts({"notes"}));

    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"cut in its last line", before.substr(0, before.size() - 4)},
        {"a NUL in it", std::string("\xFF\xFEo\0l\0\0\0d\0\r\0\n\0", 14)},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        Write(list, d.bytes);
        // Taken as it stands, an empty list would make both installed modules new.
        EXPECT_TRUE(manager.GetNewModules().empty());
    }
}

// The user's own notes are checked before anything is written to them: a
// damaged one is kept as it was beside itself and what can be read of it
// is loaded. A module someone else made is read as it is. The second page
// of a commentary holds its verse links; the note itself lies further on.
TEST_F(ModuleManagerTest, DamagedNotesOfTheUserAreKeptAsTheyWereAndLoaded) {
    // The same note goes into both files, so the user row alone decides which of them is checked
    // and repaired.
    const std::string note = "insert into content(topic_id, data) values(1, 'my note');";
    const QString mine = MakeModule(QStringLiteral("notes.cmt.ovm"), TModuleKind::Commentary,
                                    {{"id", "notes"}, {"user", "1"}}, note);
    const QString theirs = MakeModule(QStringLiteral("theirs.cmt.ovm"), TModuleKind::Commentary,
                                      {{"id", "theirs"}, {"user", "0"}}, note);
    DamagePage(mine, 2);
    DamagePage(theirs, 2);
    // Taken after the damage and before the start: the copy beside the user's file must equal
    // these bytes, and the other file must still hold them.
    const std::string damagedMine = Read(mine), damagedTheirs = Read(theirs);

    TModuleManager& manager = Start();
    // A single report, so the damaged module of someone else is passed over in silence.
    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_EQ(services.reports[0].problem, TStartupProblem::UserFileDamaged);
    EXPECT_EQ(
        services.reports[0].message,
        QStringLiteral("The file \"%1\" is damaged. It is kept as it was in \"%1.damaged\", and the program "
                       "goes on with what could be read from it.")
            .arg(mine));
    EXPECT_EQ(Read(mine + QStringLiteral(".damaged")), damagedMine);
    const TModule* notes = manager.FindModuleByFileName(mine);
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->GetIsUserModule());
    // The module is open on a sound database again, and the note, stored outside the damaged page,
    // has come through.
    EXPECT_TRUE(sql_integrity_problems(notes->Connection()).empty());
    EXPECT_EQ(Rows(notes->Connection(), "select data from content"), std::vector<std::string>{"my note"});

    EXPECT_EQ(Read(theirs), damagedTheirs);
    EXPECT_FALSE(QFileInfo::exists(theirs + QStringLiteral(".damaged")));
}

// Goes through four states of the cache: none, one just written, one edited by hand beside a
// changed module file, and one that cannot be read.
TEST_F(ModuleManagerTest, CacheIsWrittenReusedAndDroppedForAChangedFile) {
    const QString kept = MakeModule(QStringLiteral("kept.ovm"), TModuleKind::Commentary, {{"id", "kept"}});
    const QString changed = MakeModule(QStringLiteral("changed.ovm"), TModuleKind::Commentary, {{"id", "changed"}});
    // Neither the template nor the broken file may get a section in the cache.
    MakeModule(QStringLiteral("template.ovm"), TModuleKind::ReadingPlan, {{"template", "1"}});
    Write(ModulePath(QStringLiteral("broken.ovm")), std::string(2048, 'x'));
    const QString cacheFile = TModuleManager::CacheFileName();
    EXPECT_FALSE(QFileInfo::exists(cacheFile));

    Start();
    FreeModuleManager();
    // Only the modules, each with its file's time and size and what the
    // module derived from the file (whether it carries fonts).
    const QStringList written = LinesOf(cacheFile);
    // Builds the section expected for a file from its present time and size, so it has to be
    // called after the last change to that file.
    const auto section = [](const QString& path, const QStringList& values) {
        return QStringList{u'[' + path + u']',
                           QStringLiteral("_cache.file.age=%1").arg(GetFileDosDateTime(path, true)),
                           QStringLiteral("_cache.file.size=%1").arg(QFileInfo(path).size())} +
               values;
    };
    const QStringList noFonts = Texts({"_cache.embedded.fonts=0"});
    EXPECT_EQ(written, section(changed, noFonts) + section(kept, noFonts));

    // Derived values ride along while the file is unchanged; lines that are
    // no derived values are not taken.
    QStringList edited = written;
    // The header, the time and the size take three lines, so header index + 3 is the place right
    // after the size. It is worked out anew for each call, as every insertion moves the lines
    // behind it.
    const auto afterSize = [&](const QString& path) { return edited.indexOf(u'[' + path + u']') + 3; };
    edited.insert(afterSize(kept), QStringLiteral("_cache.marker=kept"));
    // Goes in above the marker just inserted. It imitates a cached config row: if it were taken,
    // the commentary would seem to be of type 7.
    edited.insert(afterSize(kept), QStringLiteral("type=7"));
    edited.insert(afterSize(changed), QStringLiteral("_cache.marker=changed"));
    WriteLines(cacheFile, edited);
    {
        TSqlConnection db = sql_open(changed);
        // The blob adds some 20000 bytes, so the size changes even if the file time, which counts
        // in steps of two seconds, stays the same.
        sql_exec(db.get(), "update config set value='Changed title' where name='title';"
                           "create table padding(data blob); insert into padding values(zeroblob(20000));");
    }

    TModuleManager& manager = Restart();
    const TModule* keptModule = manager.FindModuleByFileName(kept);
    ASSERT_TRUE(keptModule);
    const std::vector<TModuleConfig::TLine>& lines = keptModule->Config().Lines();
    ASSERT_GE(lines.size(), 4u);
    // The cached lines come before the rows read from the file. The marker follows the size
    // directly, which shows that "type=7" was left out.
    EXPECT_EQ(lines[0].first, "_cache.file.age");
    EXPECT_EQ(lines[1].first, "_cache.file.size");
    EXPECT_EQ(lines[2], (TModuleConfig::TLine{"_cache.marker", "kept"}));
    EXPECT_EQ(lines[3], (TModuleConfig::TLine{"_cache.embedded.fonts", "0"}));
    EXPECT_TRUE(dynamic_cast<const TCommentary*>(keptModule));
    const TModule* changedModule = manager.FindModuleByFileName(changed);
    // Time and size no longer match, so all cached values of this file are dropped and its title
    // is read from the file itself.
    EXPECT_FALSE(changedModule->Config().Has("_cache.marker"));
    EXPECT_EQ(changedModule->Title(), QStringLiteral("Changed title"));
    FreeModuleManager();
    // The unknown marker is written back for the unchanged file and is gone for the changed one,
    // whose section holds the new time and size.
    EXPECT_EQ(LinesOf(cacheFile),
              section(changed, noFonts) + section(kept, Texts({"_cache.marker=kept", "_cache.embedded.fonts=0"})));

    // A damaged cache costs only the cached values.
    Write(cacheFile, std::string("\xFF\xFE\x00\xD8garbage", 11));
    EXPECT_EQ(Restart().GetCount(), 2);
    FreeModuleManager();
    // The marker existed only in the cache and is lost with it; the fonts value is worked out
    // again from the files.
    EXPECT_EQ(LinesOf(cacheFile), section(changed, noFonts) + section(kept, noFonts));
}

TEST_F(ModuleManagerTest, DefaultStrongsDictionaryIsProbed) {
    // S1 comes first but has no topic G1. S2 has both G1 and H1 and is the one chosen.
    MakeStrongs(QStringLiteral("S1"), {"G2", "H1"});
    MakeStrongs(QStringLiteral("S2"), {"G1", "H1"});
    MakeModule(QStringLiteral("morph.ovm"), TModuleKind::Dictionary, {{"id", "rmac"}, {"morph", "1"}});
    TModuleManager& manager = Start();
    TTntMemIniFileEx& ini = *GetConfigIni();
    const Config::TStringPattern& strongs = StoreSettings::kViewStrongsDictionary;
    const QString general = QStringLiteral("general");

    TModule* found = manager.GetDefaultStrongDictionary(QString());
    ASSERT_TRUE(found);
    EXPECT_TRUE(dynamic_cast<TStrongDictionary*>(found));
    EXPECT_EQ(found->Id(), QStringLiteral("S2"));
    // The dictionary found is saved in the general section, which also stands in for the empty
    // section name.
    EXPECT_EQ(Config::Read(ini, strongs.For(general), QString()), QStringLiteral("S2"));
    // The setting is asked first, in the section given.
    Config::Write(ini, strongs.For(QStringLiteral("bible:x")), QStringLiteral("s1"));
    EXPECT_EQ(manager.GetDefaultStrongDictionary(QStringLiteral("bible:x"))->Id(), QStringLiteral("S1"));

    EXPECT_EQ(manager.GetDefaultMorphDictionary(QString())->Id(), QStringLiteral("rmac"));
    // The morphology setting also wins over the search, even when it names a dictionary without
    // the morph row.
    Config::Write(ini, StoreSettings::kViewMorphDictionary.For(general), QStringLiteral("S1"));
    EXPECT_EQ(manager.GetDefaultMorphDictionary(QString())->Id(), QStringLiteral("S1"));
}

// One dictionary has only G1 and the other only H1, so neither passes the probe and the first one
// serves as a fallback.
TEST_F(ModuleManagerTest, WithoutAFullStrongsDictionaryTheFirstIsTaken) {
    MakeStrongs(QStringLiteral("S1"), {"G1"});
    MakeStrongs(QStringLiteral("S2"), {"H1"});
    TModuleManager& manager = Start();
    EXPECT_EQ(manager.GetDefaultStrongDictionary(QString())->Id(), QStringLiteral("S1"));
    // The fallback is not saved as the setting, so a fuller dictionary installed later can still
    // be found.
    EXPECT_EQ(Config::Read(StoreSettings::kViewStrongsDictionary.For(QStringLiteral("general")), QString()),
              QString());
    EXPECT_EQ(manager.GetDefaultMorphDictionary(QString()), nullptr);
}

TEST_F(ModuleManagerTest, KnownModulesListWhenAsked) {
    MakeModule(QStringLiteral("a.ovm"), TModuleKind::Dictionary,
               {{"id", "a"}, {"abbrev", "A"}, {"title", "The \"A\" book"}, {"author", "Someone"}, {"r2l", "1"}});
    Start();
    EXPECT_FALSE(QFileInfo::exists(TModuleManager::KnownModulesFileName()));
    // The setting takes effect at the next start, hence the restart before the file is read.
    Config::Write(StoreSettings::kKnownModulesList, true);
    Restart();
    const QStringList lines = LinesOf(TModuleManager::KnownModulesFileName());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("abbrev,title,path,id,user,vermajor,verminor,compressed,contenttype,descr,r2l,author"));
    // The title holds quotes, so it is quoted as a whole and its own quotes are doubled. The Y for
    // user and the rtf come from the creator's rows, missing version numbers show as 0, and the
    // missing description leaves an empty field.
    EXPECT_EQ(lines[1], QStringLiteral("A,\"The \"\"A\"\" book\",") + ModulePath(QStringLiteral("a.ovm")) +
                            QStringLiteral(",a,Y,0,0,N,rtf,,Y,Someone"));
}

} // namespace
