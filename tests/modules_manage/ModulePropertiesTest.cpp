// The module properties dialog over a user dictionary and a module the user
// did not make: what it shows, what OK writes, the user-flag reopen loop,
// compression and the web links.

#include "modules/manage/ModuleManageRules.h"
#include "modules/manage/uFrmModuleProperties.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/modules_manage/ModuleManageFixture.h"
#include "tests/support/DialogEnds.h"

#include <QBuffer>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Opens one module of each sort, the user's own and a foreign one, and a dialog that is never run
// modally: the tests set its fields and call its handlers directly. Web addresses land in a list
// instead of a browser.
class ModulePropertiesTest : public ModuleManageFixture {
protected:
    void SetUp() override {
        ModuleManageFixture::SetUp();
        // The two version dates lie on either side of the 1901 limit: "mine" falls back to today,
        // "theirs" shows its stored date.
        OpenModules(
            {{.Name = u"mine"_s, .Config = {{"user", "1"}, {"author", "Me"}, {"version.date", "1899-1-1"}}},
             {.Name = u"theirs"_s,
              .Config = {{"user", "0"}, {"lang", "eng"}, {"version.date", "2009-3-5"}}}});
        // The opener is shared by the whole program, so the one before is kept for TearDown to put
        // back.
        previousOpener = SetModuleWebLinks(u"https://service.example"_s, [this](const QString& address) {
            opened << address;
            return true;
        });
        window = std::make_unique<TfrmModuleProperties>(nullptr);
    }
    void TearDown() override {
        // The order matters: the window was given plain pointers to modules, so it goes before the
        // base class cleans up, and the opener, which captures this fixture, must be replaced
        // before the fixture is gone.
        window.reset();
        SetModuleWebLinks({}, previousOpener);
        ModuleManageFixture::TearDown();
    }
    // The result of the lookup is dereferenced unchecked, so the module must have been opened in
    // SetUp under this name.
    static TModule& Mine() { return *Module(u"mine"_s); }
    static TModule& Theirs() { return *Module(u"theirs"_s); }

    std::unique_ptr<TfrmModuleProperties> window;
    TModuleWebOpener previousOpener;
    QStringList opened;
};

TEST_F(ModulePropertiesTest, AUserModuleIsShownAndOKWritesItsFields) {
    window->LoadModule(&Mine());
    EXPECT_EQ(window->windowTitle(), u"[ Title of mine ]: module properties"_s);
    EXPECT_EQ(window->txtType->text(), u"Dictionary"_s);
    EXPECT_EQ(window->txtAuthor->text(), u"Me"_s);
    EXPECT_FALSE(window->txtAuthor->isReadOnly());
    EXPECT_TRUE(window->cmbLang->isEnabled());
    // The expected text comes from the same rule and the file's real size, so the test does not
    // depend on how large a new module is or on the machine's locale.
    EXPECT_EQ(window->txtSize->text(), ModuleManageRules::ByteSizeText(QFileInfo(Mine().Path()).size()));
    // A version date before 1901 shows today's date.
    EXPECT_EQ(window->dateVersion->date(), QDate::currentDate());

    // findText gives -1 for a missing entry, which would leave the box without a choice; the
    // assertion below stops the test there.
    window->cmbLang->setCurrentIndex(window->cmbLang->findText(u"eng - English"_s));
    ASSERT_GE(window->cmbLang->currentIndex(), 0);
    window->txtAuthor->setText(u"Someone else"_s);
    window->txtPublisher->setText(u"House"_s);
    window->edtVersionMajor->setValue(3);
    window->dateVersion->setDate(QDate(2009, 3, 5));
    window->txtAbbrev->setText(u"MINE"_s);
    window->cmdOKClick();
    EXPECT_EQ(window->result(), int(QDialog::Accepted));
    // The list shows "eng - English", but the module gets the code alone.
    EXPECT_EQ(Mine().GetConfigText("lang"), u"eng"_s);
    EXPECT_EQ(Mine().GetConfigText("author"), u"Someone else"_s);
    EXPECT_EQ(Mine().GetConfigText("publisher"), u"House"_s);
    EXPECT_EQ(Mine().GetConfigText("version.date"), u"2009-3-5"_s);
    EXPECT_EQ(Mine().VersionMajor(), 3);
    EXPECT_EQ(Mine().Abbreviation(), u"MINE"_s);

    // A language the table does not know is stored as typed.
    window->LoadModule(&Mine());
    window->cmbLang->setEditText(u"xyz - Mine"_s);
    window->cmdOKClick();
    EXPECT_EQ(Mine().GetConfigText("lang"), u"xyz - Mine"_s);
}

// OK stores the About the user changed with each picture in it whole, also
// one still on its way (the GUI thread, where OK is clicked, cannot wait
// for it: it is waited for with the window answering): a BMP as its own
// bytes, beside the PNG other readers take.
TEST_F(ModulePropertiesTest, OKStoresTheAboutWithItsPicturesWhole) {
    window->LoadModule(&Mine());
    // The 12 x 8 size comes back at the end, as \picw12\pich8 of the stored PNG.
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    TRVDocument& about = window->reader->Document();
    auto picture = std::make_unique<TRVPictureItem>();
    ASSERT_TRUE(picture->LoadFromData(bmp, u"bmp"_s));
    about.AddItem({}, std::move(picture));
    window->reader->Format();
    // The picture went straight into the document, past the editor, so the mark of a user's change
    // is set by hand.
    window->reader->SetModified(true);

    // Until the test ends this thread may not wait for a picture, as the GUI thread outside the
    // tests may not.
    const PictureHelper::TWithoutWaiting guiThread;
    window->cmdOKClick();
    TRVStyle sheet;
    // Reading the stored RTF into a second document shows what really reached the module, not what
    // the editor still holds.
    TRVDocument back(sheet);
    ASSERT_TRUE(LoadRTF(back, Mine().About()));
    const TRVPictureItem* stored = nullptr;
    for (int i = 0; i < back.ItemCount() && !stored; ++i)
        stored = dynamic_cast<const TRVPictureItem*>(&back.GetItem(i));
    ASSERT_NE(stored, nullptr) << Mine().About().substr(0, 500);
    EXPECT_EQ(stored->Format, u"bmp"_s);
    // Equal bytes, not just an equal image: the BMP was not decoded and encoded again on its way.
    EXPECT_TRUE(stored->Data == bmp);
    EXPECT_NE(Mine().About().find("\\pngblip\\picw12\\pich8"), std::string::npos) << "the PNG beside it";
}

// Moved and sized by the user, the window opens where it was left,
// whichever way it ended (only its close box kept the place).
TEST_F(ModulePropertiesTest, ItsPlaceAndSizeAreKeptWhicheverWayItEnds) {
    int moved = 0;
    for (const DialogEnds::TEnd& end : DialogEnds::All) {
        SCOPED_TRACE(end.Name);
        // Every way of ending gets its own rectangle, first 30,20 with 620 x 520, then 50,30 with
        // 640 x 530. A place left over from the round before therefore cannot pass for the one
        // just kept.
        const QRect left(30 + 20 * moved, 20 + 10 * moved, 620 + 20 * moved, 520 + 10 * moved);
        ++moved;
        window->LoadModule(&Mine());
        window->show();
        window->setGeometry(left);
        // As large as its controls let it be.
        const QRect placed = window->geometry();
        EXPECT_EQ(placed.topLeft(), left.topLeft());
        DialogEnds::End(*window, end.Way, window->cmdOK, window->cmdCancel);
        EXPECT_FALSE(window->isVisible());

        // The next run's window.
        TfrmModuleProperties again(nullptr);
        again.LoadModule(&Mine());
        again.show();
        EXPECT_EQ(again.geometry(), placed);
        again.reject();
    }
}

TEST_F(ModulePropertiesTest, AModuleTheUserDidNotMakeIsReadOnlyButItsAbbreviation) {
    window->LoadModule(&Theirs());
    for (QLineEdit* field : {window->txtTitle, window->txtAuthor, window->txtDescription, window->txtID})
        EXPECT_TRUE(field->isReadOnly()) << field->objectName().toStdString();
    EXPECT_FALSE(window->txtAbbrev->isReadOnly());
    EXPECT_FALSE(window->cmbLang->isEnabled());
    EXPECT_FALSE(window->dateVersion->isEnabled());
    // The window is never shown here, so isVisible would be false for any label. isVisibleTo asks
    // whether the label would appear along with its window.
    EXPECT_FALSE(window->lblCheckAuthor->isVisibleTo(window.get()));
    EXPECT_EQ(window->dateVersion->date(), QDate(2009, 3, 5));
    // Cancel writes nothing.
    window->txtAbbrev->setText(u"Changed"_s);
    window->reject();
    EXPECT_EQ(Theirs().Abbreviation(), u"theirs"_s);
}

TEST_F(ModulePropertiesTest, TheUserFlagSavesAndReopensTheDialog) {
    // Off: saved at once and shown again, without a question.
    int runs = 0;
    // ShowProperties works on this shared instance, not on the fixture's window, so the replaced
    // RunModal has to be set here.
    TfrmModuleProperties* shown = &TfrmModuleProperties::EnsureCreated(nullptr);
    EXPECT_EQ(TfrmModuleProperties::Instance(), shown);
    // Takes the place of the modal loop, which would block the test. The first run clicks the
    // flag, which closes the dialog and asks for a reopening; the second ends with Rejected and so
    // ends the loop, which makes two runs.
    shown->RunModal = [&runs](TfrmModuleProperties& window) {
        if (++runs == 1) {
            window.chkUser->click();
            return window.result();
        }
        return int(QDialog::Rejected);
    };
    asked->Texts.clear();
    TfrmModuleProperties::ShowProperties(nullptr, &Mine());
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(Mine().GetIsUserModule());
    EXPECT_EQ(asked->Texts,
              QStringList{u"The properties dialog will now close and re-open in order for changes to be "
                          u"applied before you continue."_s});
    // On: asked first; No leaves it off and the dialog open.
    runs = 0;
    asked->Texts.clear();
    // The flag is off after the first half, so this click tries to switch it on. The checks sit
    // inside the run because they are about the dialog while it is still open.
    shown->RunModal = [&runs](TfrmModuleProperties& window) {
        ++runs;
        window.chkUser->click();
        EXPECT_FALSE(window.chkUser->isChecked());
        EXPECT_FALSE(window.ReopenRequested());
        return int(QDialog::Rejected);
    };
    TfrmModuleProperties::ShowProperties(nullptr, &Mine());
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(asked->Texts.size(), 1);
    EXPECT_TRUE(
        asked->Texts[0].endsWith(u"Are you sure you want to enable now this option for this module?"_s));
    EXPECT_FALSE(Mine().GetIsUserModule());
    // The window was made without a parent, so nothing else here deletes it, and its RunModal
    // still refers to the local counter, which ends with this test.
    delete shown;
}

TEST_F(ModulePropertiesTest, CompressionChangesOnOK) {
    window->LoadModule(&Mine());
    // Compressing the search data can be chosen once the module itself is to be compressed, so the
    // boxes must be ticked in this order.
    EXPECT_FALSE(window->chkCompressSD->isEnabled());
    window->chkCompressed->setChecked(true);
    EXPECT_TRUE(window->chkCompressSD->isEnabled());
    window->chkCompressSD->setChecked(true);
    window->cmdOKClick();
    EXPECT_TRUE(Mine().IsCompressed());
    EXPECT_TRUE(Mine().IsSearchDataCompressed());
    EXPECT_TRUE(window->cmdOK->isEnabled());
}

TEST_F(ModulePropertiesTest, TheLinksCarryTheFieldsEncoded) {
    window->LoadModule(&Mine());
    // The fields are changed but not saved: the links follow what the dialog shows now, not what
    // the module holds.
    window->txtAuthor->setText(u"J. Smith & Co"_s);
    window->txtTitle->setText(u"My book"_s);
    window->txtID->setText(u"my id"_s);
    window->edtVersionMajor->setValue(2);
    window->edtVersionMinor->setValue(7);
    EXPECT_EQ(window->LinkAddress(window->lblCheckAuthor),
              u"https://service.example/app/checkattr?name=author&value=J.%20Smith%20%26%20Co"_s);
    EXPECT_EQ(
        window->LinkAddress(window->lblCheckForUpdate),
        u"https://service.example/app/updatemodules/index.php?single=1&id=my%20id&ver=2.7&title=My%20book"_s);
    EXPECT_EQ(window->lblCheckAuthor->toolTip(), window->LinkAddress(window->lblCheckAuthor));
    // The "#" carried by the signal is not what gets opened; the address is worked out from the
    // label that sent it.
    Q_EMIT window->lblReqID->linkActivated(u"#"_s);
    EXPECT_EQ(opened, QStringList{u"https://service.example/app/reqmodid"_s});
}

} // namespace
