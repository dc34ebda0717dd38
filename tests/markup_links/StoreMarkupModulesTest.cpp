/*
 * Checks the store-backed link look-ups in two states: without managers they give null or empty
 * lists, and with real module files a commentary topic is found by its verse range.
 */
#include "markup/links/StoreMarkupModules.h"

#include "store/TCommentary.h"
#include "store/TModuleManager.h"
#include "store/TUserDataManager.h"
#include "tests/markup_links/MarkupTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Before the managers exist (and after they are gone) the links find
// nothing, as with no interface installed.
TEST(StoreMarkupModules, WithoutManagersNothingIsFound) {
    // Asserted first because the expectations below describe the state in which neither manager
    // exists.
    ASSERT_EQ(ModuleManager(), nullptr);
    ASSERT_EQ(UserDataManager(), nullptr);
    TStoreMarkupModules modules;
    EXPECT_EQ(modules.FindModule(QStringLiteral("x"), TModuleKind::Any), nullptr);
    EXPECT_EQ(modules.DefaultStrongDictionary(QString()), nullptr);
    EXPECT_EQ(modules.DefaultMorphDictionary(QString()), nullptr);
    EXPECT_TRUE(modules.VerseSyncModules().empty());
    EXPECT_TRUE(modules.ModulesByIdList(QStringLiteral("a,b"), TModuleKind::Any).empty());
    EXPECT_EQ(modules.FindUserXrefs(QStringLiteral("xrefs")), nullptr);
    EXPECT_EQ(modules.FindUserHeadings(QStringLiteral("h")), nullptr);
    EXPECT_EQ(modules.FindUserParagraphs(QStringLiteral("p")), nullptr);
}

TEST(StoreMarkupModules, CommentaryTopicsByTheirRange) {
    // Declared before the modules so that it is destroyed after them: their database files are
    // closed before the folder is removed.
    QTemporaryDir folder;
    auto commentary =
        MakeModuleObject<TCommentary>(TModuleKind::Commentary, folder.filePath(QStringLiteral("c.cmt.ovm")));
    const TBCVR john316{MakeBCV(43, 3, 16), 0};
    const int topic = commentary->AddTopicForRange(john316);
    // Zero is also the not-found answer, so with a zero topic the match below would prove nothing.
    ASSERT_GT(topic, 0);
    TStoreMarkupModules modules;
    EXPECT_EQ(modules.CommentaryTopicByRange(*commentary, john316), topic);
    EXPECT_EQ(modules.CommentaryTopicByRange(*commentary, TBCVR{MakeBCV(43, 3, 17), 0}), 0);
    auto dictionary = MakeModuleObject<TDictionary>(TModuleKind::Dictionary, folder.filePath(QStringLiteral("d.ovm")));
    // A module of another kind is answered with 0, not with an error, even for a range the
    // commentary knows.
    EXPECT_EQ(modules.CommentaryTopicByRange(*dictionary, john316), 0);
}

} // namespace
