// The fonts a module carries, installed for the life of its object, and the
// config values that steer how its topics and topic list are shown.

#include "ModuleTestSupport.h"
#include "VolumeTestSupport.h"
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/system/FontRegistry.h"
#include "store/StoreSettings.h"
#include "store/TFileManager.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Records what is registered; every file gives a font.
class RecordingFontRegistrar : public IFontRegistrar {
public:
    // The id is the length of the list after the append, so the first font gets 1 and the second
    // 2. Clearing the list makes the ids start at 1 again. Only the file name is kept, which lets
    // tests compare without knowing the folder.
    int AddFont(const QString& path) override {
        added.append(QFileInfo(path).fileName());
        return int(added.size());
    }
    // Leaves the added list alone, so its size counts every registration made, including those
    // already released.
    void RemoveFont(int id) override { removed.push_back(id); }

    QStringList added;
    std::vector<int> removed;
};

// Gives each test a dictionary module whose extra tables and rows are written before it is opened,
// with font registration diverted to a recorder.
class ModuleDisplayTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
    }

    // The path is fixed, so a test that wants a second module must copy the file or remove it
    // first. The connection used for the extra SQL ends with this function, before a module opens
    // the file.
    QString NewModule(const std::string& extraSql = {}) {
        const QString path = Root(QStringLiteral("display.ovm"));
        TSqlConnection db = ModuleFormat::CreateModuleFile(
            TModuleKind::Dictionary, path,
            {QStringLiteral("Display"), QString(), QString(), QString(), "rtf"});
        if (!extraSql.empty())
            sql_exec(db.get(), extraSql);
        return path;
    }
    // The SQL has to be in the file before the module opens, because embedded fonts are looked for
    // in what the file holds.
    std::unique_ptr<TTestModule> Open(const std::string& extraSql = {}) {
        return TTestModule::Open(TModuleKind::Dictionary, NewModule(extraSql));
    }

    RecordingFontRegistrar fonts;
    // Declared after the recorder it points to, and therefore destroyed before it.
    TScopedHook<IFontRegistrar*> registrar{SetFontRegistrar, &fonts};
};

// A new module file has no such table. The closing semicolon lets tests append their inserts
// directly.
constexpr const char* FontsTable = "create table fonts(filename text, data blob);";

// ---- Embedded fonts --------------------------------------------------------------

TEST_F(ModuleDisplayTest, CarriedFontsLiveAsLongAsTheModule) {
    // Only the first name may be installed. The others each break a different rule: a step to the
    // parent folder, an absolute path, an extension that is no font's, and a double dot inside an
    // otherwise plain name.
    const std::string sql = std::string(FontsTable) +
                            "insert into fonts values('Ezra.ttf', 'font bytes'), ('../escape.ttf', 'x'), "
                            "('/tmp/abs.ttf', 'x'), ('run.sh', 'x'), ('a..ttf', 'x');";
    {
        // Lives in its own block so that the release of the font can be observed once the module
        // is destroyed.
        const auto module = Open(sql);
        EXPECT_EQ(module->EmbeddedFontFiles(), QStringList{QStringLiteral("Ezra.ttf")});
        EXPECT_EQ(fonts.added, QStringList{QStringLiteral("Ezra.ttf")});
        EXPECT_EQ(module->Config().Value("_cache.embedded.fonts"), "1");
        // The blob is written unchanged to the cache folder under the font's own name, and that
        // file is what gets registered.
        EXPECT_EQ(ReadFileBytes(GetCacheFolder() + QStringLiteral("Ezra.ttf")), "font bytes");
        // The hostile names wrote nothing, in the cache folder or beside it.
        EXPECT_FALSE(QFileInfo::exists(GetCacheFolder() + QStringLiteral("../escape.ttf")));
        EXPECT_FALSE(QFileInfo::exists(GetCacheFolder() + QStringLiteral("run.sh")));
        EXPECT_FALSE(QFileInfo::exists(GetCacheFolder() + QStringLiteral("a..ttf")));
        EXPECT_TRUE(fonts.removed.empty());
    }
    // 1 is the id the recorder handed out for the only font added.
    EXPECT_EQ(fonts.removed, std::vector<int>{1});
    // The file stays for the next start.
    EXPECT_TRUE(QFileInfo::exists(GetCacheFolder() + QStringLiteral("Ezra.ttf")));
}

// Two modules carrying a font of one file name share its registration: the
// font stays while either module holds it.
TEST_F(ModuleDisplayTest, ASharedFontGoesWithTheLastModuleHoldingIt) {
    const std::string sql = std::string(FontsTable) + "insert into fonts values('Ezra.ttf', 'font bytes');";
    auto first = TTestModule::Open(TModuleKind::Dictionary, NewModule(sql));
    const QString second = Root(QStringLiteral("second.ovm"));
    // The copy carries the same font under the same file name, while the module itself is a
    // different file.
    ASSERT_TRUE(QFile::copy(Root(QStringLiteral("display.ovm")), second));
    auto other = TTestModule::Open(TModuleKind::Dictionary, second);
    // The second module lists the font as its own although it caused no further registration, as
    // the next check shows.
    ASSERT_EQ(other->EmbeddedFontFiles(), QStringList{QStringLiteral("Ezra.ttf")});
    EXPECT_EQ(fonts.added, QStringList{QStringLiteral("Ezra.ttf")});
    // Two holders become one, so nothing may be released yet; resetting the other module drops the
    // last holder and releases id 1.
    first.reset();
    EXPECT_TRUE(fonts.removed.empty()) << "the other module still shows text in the font";
    other.reset();
    EXPECT_EQ(fonts.removed, std::vector<int>{1});
    // Registered again by the next module that carries it.
    auto again = TTestModule::Open(TModuleKind::Dictionary, second);
    ASSERT_EQ(again->EmbeddedFontFiles(), QStringList{QStringLiteral("Ezra.ttf")});
    // One registration served the first two modules together, the other is new. The file left in
    // the cache does not stand in for registering it.
    EXPECT_EQ(fonts.added.size(), 2);
}

TEST_F(ModuleDisplayTest, TheCachedAnswerDecidesWhetherFontsAreLookedFor) {
    // A stored answer wins over the table's presence: "0" with a filled table installs nothing,
    // and "1" without a table stays "1" but finds no font. Without an answer the table is looked
    // for and the result is remembered.
    const struct {
        const char* name;
        std::string sql;
        const char* cached; // the answer kept in the config list
        int installed;
    } cases[] = {
        {"no table, no answer", "", "0", 0},
        {"cached yes, no table", "insert into config values('_cache.embedded.fonts', '1');", "1", 0},
        {"cached no, a table",
         std::string(FontsTable) + "insert into fonts values('f.ttf', 'x');"
                                   "insert into config values('_cache.embedded.fonts', '0');",
         "0", 0},
        {"a table, no answer", std::string(FontsTable) + "insert into fonts values('f.ttf', 'x');", "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case builds its module at the same path. The previous module is already gone,
        // since it ended with the loop body.
        QFile::remove(Root(QStringLiteral("display.ovm")));
        // The recorder outlives the cases, so its list must be emptied for the count to be this
        // case's alone.
        fonts.added.clear();
        const auto module = Open(c.sql);
        EXPECT_EQ(module->Config().Value("_cache.embedded.fonts"), c.cached);
        EXPECT_EQ(fonts.added.size(), c.installed);
        // The answer is the module cache's, not the file's.
        EXPECT_EQ(
            Rows(module->Connection(), "select count(*) from config where name='_cache.embedded.fonts'"),
            std::vector<std::string>{c.sql.find("_cache") != std::string::npos ? "1" : "0"});
    }
}

// ---- Display settings ------------------------------------------------------------

TEST_F(ModuleDisplayTest, PreservedFontsAreNamesAsWritten) {
    const auto module = Open("insert into config values('preserve.fonts.list', 'Arial,Tahoma');");
    EXPECT_TRUE(module->IsFontPreserved(QStringLiteral("Arial")));
    // Names compare without regard to letter case, though the list returns them as written.
    EXPECT_TRUE(module->IsFontPreserved(QStringLiteral("tahoma")));
    EXPECT_FALSE(module->IsFontPreserved(QStringLiteral("Times")));
    QStringList list;
    EXPECT_TRUE(module->GetPreserveFontsList(list));
    EXPECT_EQ(list, (QStringList{QStringLiteral("Arial"), QStringLiteral("Tahoma")}));

    // The setter replaces the whole list: Arial is no longer preserved afterwards.
    ASSERT_TRUE(module->SetPreserveFontsList({QStringLiteral("Ezra SIL"), QStringLiteral("Gentium")}));
    EXPECT_EQ(module->Config().Value("preserve.fonts.list"), "Ezra SIL,Gentium");
    EXPECT_TRUE(module->IsFontPreserved(QStringLiteral("gentium")));
    EXPECT_FALSE(module->IsFontPreserved(QStringLiteral("Arial")));

    // A blank after the separator is part of the next name.
    const auto spaced = TTestModule::Open(TModuleKind::Dictionary, module->Path());
    // Commas and line ends both separate names, and a CR LF pair does not produce an empty name
    // between its two characters.
    ASSERT_TRUE(spaced->WriteConfigValue("preserve.fonts.list", "Arial, Tahoma\r\nCourier"));
    QStringList names;
    spaced->GetPreserveFontsList(names);
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Arial"), QStringLiteral(" Tahoma"), QStringLiteral("Courier")}));
    // The stored name is " Tahoma" with its leading blank, which does not equal "Tahoma".
    EXPECT_FALSE(spaced->IsFontPreserved(QStringLiteral("Tahoma")));
    EXPECT_TRUE(spaced->IsFontPreserved(QStringLiteral("courier")));

    // New files preserve fonts; the flag is read trimmed.
    EXPECT_TRUE(module->GetPreserveFonts());
    ASSERT_TRUE(module->WriteConfigValue("preserve.fonts", " 1 "));
    EXPECT_TRUE(module->GetPreserveFonts());
    ASSERT_TRUE(module->SetPreserveFonts(false));
    EXPECT_FALSE(module->GetPreserveFonts());
}

TEST_F(ModuleDisplayTest, FlagsOfTheTopicView) {
    const auto module = Open();
    sqlite3* db = module->Connection();
    // Reads the file's row directly, so a setter that changed only the module's memory would be
    // noticed. An absent row gives an empty list.
    const auto stored = [db](const char* name) {
        return Rows(db, std::string("select value from config where name='") + name + "'");
    };
    EXPECT_TRUE(module->GetImagesAllowAutoResize()); // no row
    // Only "0" switches resizing off; a missing row or unknown text such as "no" leaves it on.
    const std::pair<const char*, bool> resizing[] = {{"0", false}, {"1", true}, {"no", true}};
    for (const auto& [value, allowed] : resizing) {
        ASSERT_TRUE(module->WriteConfigValue("images.allow.autoresize", value));
        EXPECT_EQ(module->GetImagesAllowAutoResize(), allowed) << value;
    }
    ASSERT_TRUE(module->SetImagesAllowAutoResize(false));
    EXPECT_EQ(stored("images.allow.autoresize"), std::vector<std::string>{"0"});

    EXPECT_FALSE(module->IsRightToLeft());
    ASSERT_TRUE(module->SetRightToLeft(true));
    EXPECT_TRUE(module->IsRightToLeft());
    EXPECT_EQ(stored("r2l"), std::vector<std::string>{"1"});

    using P = TModule::TBookPopups;
    EXPECT_EQ(module->GetShowBookPopups(), P::ProgramSetting); // no row
    // Only "1" and "0" decide for the module. Anything else defers to the program's setting,
    // unlike the resizing flag, where unknown text counts as yes.
    const std::pair<const char*, P> popupCases[] = {
        {"1", P::Show}, {"0", P::Hide}, {"7", P::ProgramSetting}, {"yes", P::ProgramSetting}};
    for (const auto& [value, popups] : popupCases) {
        ASSERT_TRUE(module->WriteConfigValue("show.book.popups", value));
        EXPECT_EQ(module->GetShowBookPopups(), popups) << value;
    }
}

TEST_F(ModuleDisplayTest, TheTopicListFont) {
    const auto module = Open();
    sqlite3* db = module->Connection();
    ASSERT_TRUE(module->SetSubjectsFontSize(14));
    EXPECT_EQ(module->GetSubjectsFontSize(), 14);
    // Zero means no size of its own: the row is deleted instead of storing 0, and the getter
    // answers 0 for the missing row.
    ASSERT_TRUE(module->SetSubjectsFontSize(0));
    EXPECT_EQ(module->GetSubjectsFontSize(), 0);
    EXPECT_TRUE(Rows(db, "select * from config where name='subjects.font.size'").empty());

    const std::optional<QString> greek = QStringLiteral("Galatia SIL"), hebrew = QStringLiteral("Ezra SIL");
    // With no font set in the module the result is empty, even though both program fonts are
    // given.
    EXPECT_TRUE(module->ResolveSubjectsFont(greek, hebrew).isEmpty());
    ASSERT_TRUE(module->SetSubjectsFont(QStringLiteral("Gentium")));
    // An ordinary font name passes through; the program's fonts matter only for the placeholders.
    EXPECT_EQ(module->ResolveSubjectsFont(greek, hebrew), QStringLiteral("Gentium"));
    // A placeholder in any case names the program's font; without one set,
    // the placeholder stands.
    ASSERT_TRUE(module->SetSubjectsFont(QStringLiteral("[GREEK]")));
    EXPECT_EQ(module->ResolveSubjectsFont(std::nullopt, std::nullopt), QStringLiteral("[GREEK]"));
    EXPECT_EQ(module->ResolveSubjectsFont(greek, hebrew), QStringLiteral("Galatia SIL"));
    ASSERT_TRUE(module->SetSubjectsFont(QStringLiteral("[hebrew]")));
    EXPECT_EQ(module->ResolveSubjectsFont(greek, hebrew), QStringLiteral("Ezra SIL"));
    // As with size zero, an empty name removes the row.
    ASSERT_TRUE(module->SetSubjectsFont(QString()));
    EXPECT_TRUE(Rows(db, "select * from config where name='subjects.font'").empty());
    EXPECT_TRUE(module->GetSubjectsFont().isEmpty());
}

TEST_F(ModuleDisplayTest, ShowingHiddenTopicsLoadsTheListAgain) {
    // Topic 2 is flagged as hidden, so the first load shows one topic out of two.
    const auto module = Open("create table topics_flags(id integer, hidden integer);"
                             "insert into topics(id, subject, rel_order) values(1, 'a', 1), (2, 'b', 2);"
                             "insert into topics_flags values(2, 1);");
    module->LoadTopicList(0);
    EXPECT_EQ(module->Topics().Count(), 1);
    // The setter reloads the list itself: the count rises to 2 without another call to
    // LoadTopicList.
    ASSERT_TRUE(module->SetShowHiddenTopics(true));
    EXPECT_EQ(module->Topics().Count(), 2);
    EXPECT_EQ(Rows(module->Connection(), "select value from config where name='show.hidden.topics'"),
              std::vector<std::string>{"1"});
}

} // namespace
