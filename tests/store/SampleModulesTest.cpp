// The sample modules the build makes in the program folder, as the program
// finds them at start-up: copied into a test's program folder (the scan may
// write to them), then scanned by the file registry, the volume manager and
// the module manager.

#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TModuleManager.h"
#include "tests/store/VolumeTestSupport.h"

#include <QFile>

namespace {

const char* const SampleFiles[] = {"Bibles/kjv.ont", "Bibles/web.ont", "Modules/strongs.ovm", "Modules/mhcc.ovm",
                                   "Modules/nave.ovm"};

class SampleModulesTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        const QString source = QStringLiteral(ORVANTO_PROGRAM_FOLDER "/");
        for (const char* name : SampleFiles) {
            if (!QFileInfo::exists(source + QLatin1String(name)))
                GTEST_SKIP() << "no sample module " << name;
            const QString target = Program(QLatin1String(name));
            QDir().mkpath(QFileInfo(target).path());
            ASSERT_TRUE(QFile::copy(source + QLatin1String(name), target)) << name;
        }
        StartPortable();
        TFileManager::Initialize();
    }
    void TearDown() override {
        FreeModuleManager();
        VolumeFixture::TearDown();
    }
};

TEST_F(SampleModulesTest, TheStartUpScanFindsEveryKindWithItsCaption) {
    TVolumeManager& volumes = CreateVolumeManager();
    QStringList bibles;
    for (const TVolumePtr& volume : volumes.Volumes())
        bibles << volume->ShortTitle();
    bibles.sort();
    EXPECT_EQ(bibles, QStringList({QStringLiteral("KJV"), QStringLiteral("WEB")}));

    TModuleManager& manager = CreateModuleManager();
    EXPECT_TRUE(manager.FailedModules().empty());
    const struct {
        const char* id;
        TModuleKind kind;
        bool strong;
        const char* caption;
    } expected[] = {
        {"strongs", TModuleKind::Dictionary, true, "Strong - Strong's Greek and Hebrew Dictionary"},
        {"mhcc", TModuleKind::Commentary, false, "MHCC - Matthew Henry's Concise Commentary"},
        {"nave", TModuleKind::Dictionary, false, "Nave - Nave's Topical Bible"},
    };
    EXPECT_EQ(manager.GetCount(), 3);
    for (const auto& e : expected) {
        TModule* module = manager.FindModule(QLatin1String(e.id), TModuleKind::Any, false);
        ASSERT_NE(module, nullptr) << e.id;
        EXPECT_EQ(module->GetModuleKind(), e.kind) << e.id;
        EXPECT_EQ(dynamic_cast<TStrongDictionary*>(module) != nullptr, e.strong) << e.id;
        EXPECT_EQ(module->GetCaption(), QString::fromUtf8(e.caption));
        EXPECT_FALSE(module->GetIsUserModule()) << e.id;
        EXPECT_NE(module->About().find("Public domain"), std::string::npos) << e.id;
    }
}

TEST_F(SampleModulesTest, StrongsNumbersCommentsAndTopicsAreFound) {
    TModuleManager& manager = CreateModuleManager();
    // The probe for the default Strong's dictionary takes the one holding
    // both languages, so every number resolves through it.
    auto* strongs = dynamic_cast<TStrongDictionary*>(manager.GetDefaultStrongDictionary(QString()));
    ASSERT_NE(strongs, nullptr);
    EXPECT_EQ(strongs->Id(), QStringLiteral("strongs"));
    const struct {
        const char* key;
        const char* word;
    } numbers[] = {
        {"G26", "ἀγάπη"},
        {"H430", "אלהים"},
    };
    for (const auto& n : numbers) {
        bool partial = false;
        const int id = strongs->SearchWordIndex(QLatin1String(n.key), partial);
        ASSERT_NE(id, 0) << n.key;
        EXPECT_EQ(strongs->GetTopicCaption(id), QLatin1String(n.key));
        EXPECT_EQ(strongs->LookupOriginalWord(QLatin1String(n.key)), QString::fromUtf8(n.word));
    }

    auto* commentary = dynamic_cast<TCommentary*>(manager.FindModule(QStringLiteral("mhcc"), TModuleKind::Any, false));
    ASSERT_NE(commentary, nullptr);
    // Each verse finds the comment the commentary files it under: the one
    // on its section, which reaches over verses its heading leaves out (John
    // 3:1-8 comments on 1-21), or the chapter's when the chapter is
    // commented on as a whole; the short books are there.
    const struct {
        TBCV verse;
        const char* comment;
    } comments[] = {
        {MakeBCV(43, 3, 16), "43.3.1-43.3.21"}, {MakeBCV(43, 3, 22), "43.3.22-43.3.36"},
        {MakeBCV(1, 1, 1), "1.1.1-1.1.2"},      {MakeBCV(1, 36, 5), "1.36.0"},
        {MakeBCV(31, 1, 5), "31.1.1-31.1.16"},  {MakeBCV(57, 1, 10), "57.1.8-57.1.14"},
        {MakeBCV(63, 1, 5), "63.1.4-63.1.6"},   {MakeBCV(65, 1, 3), "65.1.1-65.1.4"},
    };
    for (const auto& c : comments) {
        TBCVR found;
        EXPECT_NE(commentary->CommentExists({c.verse, 0}, found), 0) << BCVToDottedStr(c.verse);
        EXPECT_EQ(BCVRToDottedStr(found), c.comment) << BCVToDottedStr(c.verse);
    }
    // The book's introduction is a row of its own.
    const int genesis = commentary->FindTopicByRange({MakeBCV(1, 0, 0), 0});
    ASSERT_NE(genesis, 0);
    const std::optional<QByteArray> introduction = commentary->ReadTopicContent(genesis, true);
    ASSERT_TRUE(introduction.has_value());
    EXPECT_TRUE(introduction->contains("the book of generation or production"));

    TModule* nave = manager.FindModule(QStringLiteral("nave"), TModuleKind::Any, false);
    ASSERT_NE(nave, nullptr);
    bool partial = false;
    const int faith = nave->SearchWordIndex(QStringLiteral("Faith"), partial);
    ASSERT_NE(faith, 0);
    EXPECT_EQ(nave->GetTopicCaption(faith), QStringLiteral("FAITH"));
    const std::optional<QByteArray> content = nave->ReadTopicContent(faith, true);
    ASSERT_TRUE(content.has_value());
    EXPECT_TRUE(content->contains("HYPERLINK \"ov://bible?10.22.31\"")) << "2 Samuel 22:31 is linked";
}

} // namespace
