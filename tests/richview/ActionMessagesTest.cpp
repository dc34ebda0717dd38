/*
 * Checks how a language name is matched to the action texts' languages and how a language file's
 * keys replace single texts. The fixture writes .lng files into a temporary folder and points a
 * TbsPolyglotManager at it; a test then chooses a file by its base name, loads the messages and
 * reads them with RVAMsg. The loading functions take no manager, so the choice and the message
 * table are shared state that outlasts a test and has to be put back.
 */
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/ovMessages.h"
#include "platform/richview/ovRVALocalize2.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A name without a counterpart, the empty one included, gives an empty string.
TEST(ActionMessages, LanguageFileNamesMapToTheActionTextsLanguages) {
    struct Case {
        const char* file;
        const char* library;
    } const cases[] = {
        {"English", "English (US)"}, {"english", "English (US)"},   {"Norsk", "Norwegian"},
        {"Chinese Traditional", "Chinese (Big5)"}, {"Francais", "French"}, {"Klingon", ""}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapLanguageName(QString::fromLatin1(c.file)), QString::fromLatin1(c.library)) << c.file;
}

TEST(ActionMessages, NamesAndIdentifiersCorrespond) {
    EXPECT_EQ(RVAMessageName(rvam_act_Cut), "rvam_act_Cut");
    // The lookup by name ignores case, unlike the key prefix in a language file.
    EXPECT_EQ(FindRVAMessageID("RVAM_ACT_CUT"), rvam_act_Cut);
    EXPECT_EQ(FindRVAMessageID("rvam_no_such"), -1);
    EXPECT_EQ(RVAMsg(TRVAMessageID(rvam_MessageCount)), QString());
}

class ActionMessagesFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Write("english.lng", "[Messages]\nrc_rva_use_language='English'\n");
        savedDir = manager.LangsDir();
        savedLang = manager.CurrentLang();
        manager.SetLangsDir(dir.path());
    }
    void TearDown() override {
        // The folder and language are restored before the messages are loaded again; otherwise
        // InitRVALocalize would leave this test's texts, such as "Schneiden", to the tests that
        // follow.
        manager.SetLangsDir(savedDir);
        manager.SetCurrentLang(savedLang);
        FreeEnglishMessages();
        InitRVALocalize();
    }
    void Write(const char* name, const std::string& bytes) {
        QFile file(dir.path() + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    QTemporaryDir dir;
    TbsPolyglotManager manager;
    QString savedDir;
    QString savedLang;
};

TEST_F(ActionMessagesFile, AnUnknownBaseLanguageKeepsTheTableAndTakesTheKeysGiven) {
    Write("other.lng", "[Messages]\n"
                       "rc_rva_use_language=''\n"
                       "rc_rva_charset='204'\n"
                       "rc_rvam_act_Cut='Schneiden'\n"
                       "rc_rvam_act_Copy='Kopieren'\n"
                       "rc_rvam_no_such_message='x'\n"
                       "RC_RVAM_act_Paste='not ours: the prefix is case-sensitive'\n");
    // The file was written after SetUp had set the folder, so the folder is set to nothing and
    // back to have the manager take in the new file.
    manager.SetLangsDir(QString());
    manager.SetLangsDir(dir.path());
    manager.SetCurrentLang(QStringLiteral("other"));
    InitRVALocalize();
    EXPECT_EQ(RVAMsg(rvam_act_Cut), QStringLiteral("Schneiden"));
    EXPECT_EQ(RVAMsg(rvam_act_Copy), QStringLiteral("Kopieren"));
    EXPECT_EQ(RVAMsg(rvam_act_Paste), QStringLiteral("&Paste"));
    EXPECT_EQ(RVAMsg(rvam_act_Undo), QStringLiteral("&Undo"));
    EXPECT_EQ(RVACharset(), 204);

    // English as the base language brings the English texts back.
    Write("back.lng", "[Messages]\nrc_rva_use_language='english'\n");
    manager.SetLangsDir(QString());
    manager.SetLangsDir(dir.path());
    manager.SetCurrentLang(QStringLiteral("back"));
    LoadRVActionMessages();
    // The file has no key for Cut, so "Schneiden" can only have been replaced by the base
    // language's own text.
    EXPECT_EQ(RVAMsg(rvam_act_Cut), QStringLiteral("Cu&t"));
}

TEST(ActionMessages, TheBuiltInEnglishFileChoosesEnglish) {
    FreeEnglishMessages();
    EXPECT_EQ(GetMessageText("rc_rva_use_language"), QStringLiteral("English"));
}

} // namespace
