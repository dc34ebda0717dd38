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

const char* const SampleFiles[] = {"Bibles/kjv.ont", "Bibles/web.ont", "Modules/strongsgreek.ovm",
                                   "Modules/strongshebrew.ovm", "Modules/mhcc.ovm", "Modules/nave.ovm"};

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
        {"strongsgreek", TModuleKind::Dictionary, true, "StrGreek - Strong's Greek Dictionary"},
        {"strongshebrew", TModuleKind::Dictionary, true, "StrHebrew - Strong's Hebrew Dictionary"},
        {"mhcc", TModuleKind::Commentary, false, "MHCC - Matthew Henry's Concise Commentary"},
        {"nave", TModuleKind::Dictionary, false, "Nave - Nave's Topical Bible"},
    };
    EXPECT_EQ(manager.GetCount(), 4);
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
    TModule* chosen = manager.GetDefaultStrongDictionary(QString());
    ASSERT_NE(chosen, nullptr);
    EXPECT_NE(dynamic_cast<TStrongDictionary*>(chosen), nullptr);

    const struct {
        const char* id;
        const char* key;
        const char* word;
    } strongs[] = {
        {"strongsgreek", "G26", "ἀγάπη"},
        {"strongshebrew", "H430", "אלהים"},
    };
    for (const auto& s : strongs) {
        auto* dictionary =
            dynamic_cast<TStrongDictionary*>(manager.FindModule(QLatin1String(s.id), TModuleKind::Any, false));
        ASSERT_NE(dictionary, nullptr) << s.id;
        bool partial = false;
        const int id = dictionary->SearchWordIndex(QLatin1String(s.key), partial);
        ASSERT_NE(id, 0) << s.key;
        EXPECT_EQ(dictionary->GetTopicCaption(id), QLatin1String(s.key));
        EXPECT_EQ(dictionary->LookupOriginalWord(QLatin1String(s.key)), QString::fromUtf8(s.word));
        // The probe's keys are there too.
        EXPECT_NE(dictionary->SearchWordIndex(QLatin1String(s.key).left(1) + u'1', partial), 0) << s.id;
    }

    auto* commentary = dynamic_cast<TCommentary*>(manager.FindModule(QStringLiteral("mhcc"), TModuleKind::Any, false));
    ASSERT_NE(commentary, nullptr);
    TBCVR found;
    const TBCV john316 = MakeBCV(43, 3, 16);
    const int comment = commentary->CommentExists({john316, 0}, found);
    EXPECT_NE(comment, 0);
    EXPECT_EQ(BCVBook(found.First), 43);
    EXPECT_EQ(BCVChapter(found.First), 3);

    TModule* nave = manager.FindModule(QStringLiteral("nave"), TModuleKind::Any, false);
    ASSERT_NE(nave, nullptr);
    bool partial = false;
    const int faith = nave->SearchWordIndex(QStringLiteral("Faith"), partial);
    ASSERT_NE(faith, 0);
    EXPECT_EQ(nave->GetTopicCaption(faith), QStringLiteral("FAITH"));
    const std::optional<QByteArray> content = nave->ReadTopicContent(faith, true);
    ASSERT_TRUE(content.has_value());
    // The RTF writer keeps a link's tag percent-encoded in its field.
    EXPECT_TRUE(content->contains("HYPERLINK \"ov%3A%2F%2Fbible%3F10.22.31\"")) << "2 Samuel 22:31 is linked";
}

} // namespace
