// "Create new module": the proposed path, the kind switch, the browse loop
// with its refusals, OK over an existing file, and the module made from the
// dialog's values read back.

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/ui/PathLabel.h"
#include "modules/manage/uFrmNewModule.h"
#include "store/TFileManager.h"
#include "studytools/readingplans/ReadingPlansSettings.h"
#include "tests/modules_manage/ModuleManageFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class NewModuleTest : public ModuleManageFixture {
protected:
    void SetUp() override {
        ModuleManageFixture::SetUp();
        OpenModules({});
        user = UserFolder();
        QDir().mkpath(user + u"Books"_s);
        dialog = std::make_unique<TfrmNewModule>(nullptr);
        dialog->SearchRoots = [this] { return QStringList{user}; };
        dialog->AskFile = [this](const QString& folder, const QString& fileName) {
            asks.push_back({folder, fileName});
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
    void TearDown() override {
        dialog.reset();
        ModuleManageFixture::TearDown();
    }
    void Fill(const QString& title, const QString& abbreviation) {
        dialog->txtTitle->setText(title);
        dialog->txtAbbrev->setText(abbreviation);
    }

    QString user;
    std::unique_ptr<TfrmNewModule> dialog;
    std::vector<std::pair<QString, QString>> asks;
    QStringList answers;
};

TEST_F(NewModuleTest, TheProposedPathFollowsTitleAndKind) {
    EXPECT_TRUE(dialog->optCmt->isChecked());
    EXPECT_FALSE(dialog->cmdOK->isEnabled());
    Fill(u"   "_s, u"X"_s);
    EXPECT_EQ(dialog->Path(), u"..."_s);
    EXPECT_FALSE(dialog->cmdOK->isEnabled());
    // No "Commentaries" folder: a commentary goes to "Books".
    Fill(u"My: notes"_s, u"MN"_s);
    EXPECT_EQ(dialog->Path(), user + u"Books/My notes.cmt.ovm"_s);
    EXPECT_TRUE(dialog->cmdOK->isEnabled());
    dialog->optDct->click();
    EXPECT_EQ(dialog->Path(), user + u"Books/My notes.dct.ovm"_s);
    // With the folder, a commentary's title change proposes it there.
    QDir().mkpath(user + u"Commentaries"_s);
    dialog->optCmt->click();
    dialog->txtTitle->setText(u"Mine"_s);
    EXPECT_EQ(dialog->Path(), user + u"Commentaries/Mine.cmt.ovm"_s);
    // A new showing starts empty and keeps the kind.
    dialog->Prepare();
    EXPECT_EQ(dialog->txtTitle->text(), QString());
    EXPECT_EQ(dialog->Path(), u"..."_s);
    EXPECT_TRUE(dialog->optCmt->isChecked());
}

// A long path keeps one line of the dialog: its middle gives way, the
// folder's start and the file name stay, and the dialog keeps its size.
TEST_F(NewModuleTest, LongPathStaysOnOneLine) {
    dialog->show();
    QApplication::processEvents();
    const QSize before = dialog->size();
    const QString title = QString(u"A long title of my own notes "_s).repeated(4).trimmed();
    Fill(title, u"N"_s);
    QApplication::processEvents();
    EXPECT_EQ(dialog->Path(), user + u"Books/"_s + title + u".cmt.ovm"_s);
    const TPathLabel& label = *dialog->lblPathShow;
    const QString shown = label.ShownText();
    EXPECT_TRUE(shown.startsWith(user.left(4))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u".cmt.ovm"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    EXPECT_LT(label.height(), 2 * label.fontMetrics().height());
    EXPECT_EQ(dialog->size(), before);
}

TEST_F(NewModuleTest, BrowsingRefusesFilesOutsideTheScannedFoldersAndExistingOnes) {
    dialog->SetKind(TNewModuleKind::Book);
    Fill(u"Title"_s, u"T"_s);
    // A sibling folder whose name begins like the scanned one's is outside it.
    QString sibling = user;
    sibling.chop(1);
    sibling += u" Books/Notes.ovm"_s;
    const QString existing = user + u"Books/taken.ovm"_s;
    Write(existing, "x");
    answers = {sibling, existing, user + u"Books/Notes.ovm"_s};
    dialog->cmdBrowseClick();
    ASSERT_EQ(asks.size(), 3u);
    EXPECT_EQ(asks[0].first, user);
    // After the refusal the dialog reopens in the user folder with the name.
    EXPECT_EQ(asks[1].first, user);
    EXPECT_EQ(asks[1].second, user + u"Notes.ovm"_s);
    ASSERT_EQ(asked->Texts.size(), 2);
    EXPECT_TRUE(asked->Texts[0].startsWith(u"You cannot save your new module in that folder."_s));
    EXPECT_TRUE(asked->Texts[0].contains(u"  - "_s + user)) << asked->Texts[0].toStdString();
    EXPECT_EQ(asked->Texts[1], u"File already exists! Please, choose another filename."_s);
    EXPECT_EQ(dialog->Path(), user + u"Books/Notes.gbk.ovm"_s);
    EXPECT_TRUE(dialog->CustomPath());
    EXPECT_TRUE(dialog->lblPathTip->isEnabled());
    EXPECT_EQ(Config::Read(ReadingPlansSettings::kNewModuleFolder), user + u"Books/"_s);
    // A chosen file stays while the title changes, until "Path:" is clicked.
    dialog->txtTitle->setText(u"Other"_s);
    EXPECT_EQ(dialog->Path(), user + u"Books/Notes.gbk.ovm"_s);
    dialog->lblPathClick();
    EXPECT_EQ(dialog->Path(), user + u"Books/Other.gbk.ovm"_s);
    EXPECT_FALSE(dialog->lblPathTip->isEnabled());
    // The next browse starts in the folder chosen last.
    asks.clear();
    dialog->cmdBrowseClick();
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(QDir::cleanPath(asks[0].first), user + u"Books"_s);
}

TEST_F(NewModuleTest, OKRefusesAnExistingFile) {
    Fill(u"Taken"_s, u"T"_s);
    Write(dialog->Path(), "x");
    dialog->cmdOKClick();
    EXPECT_EQ(asked->Texts, QStringList{u"File already exists! Please, choose another filename."_s});
    EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
    dialog->txtTitle->setText(u"Free"_s);
    dialog->cmdOKClick();
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
}

TEST_F(NewModuleTest, TheCreatedModuleIsTheUsersOwn) {
    const QString path = user + u"Books/My notes.cmt.ovm"_s;
    std::unique_ptr<TModule> made =
        CreateUserModuleFile(TNewModuleKind::Commentary, path, u"My notes"_s, u"Notes on John"_s, u"MN"_s);
    ASSERT_TRUE(made);
    EXPECT_TRUE(dynamic_cast<TCommentary*>(made.get()));
    EXPECT_TRUE(TFileManager::GetKnownFiles().IndexOf(path) >= 0);
    made.reset();
    FreeModuleManager();
    TFileManager::Initialize();
    TModuleManager& modules = CreateModuleManager();
    TModule* module = modules.FindModule(u"My notes.cmt"_s, TModuleKind::Any, false);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->GetModuleKind(), TModuleKind::Commentary);
    EXPECT_EQ(module->Title(), u"My notes"_s);
    EXPECT_EQ(module->Abbreviation(), u"MN"_s);
    EXPECT_EQ(module->Description(), u"Notes on John"_s);
    EXPECT_TRUE(module->GetIsUserModule());
    EXPECT_EQ(module->ContentType(), "rvf");
    // Each kind makes its own class.
    const QString dictionary = user + u"Books/words.dct.ovm"_s;
    made = CreateUserModuleFile(TNewModuleKind::Media, dictionary, u"Words"_s, {}, u"W"_s);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetModuleKind(), TModuleKind::Media);
    // An existing file is not made over.
    EXPECT_ANY_THROW(CreateUserModuleFile(TNewModuleKind::Book, dictionary, u"Again"_s, {}, u"A"_s));
}

} // namespace
