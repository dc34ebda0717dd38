// The organiser with its new-set and files dialogs over the user's sets and
// a Bible's own set.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/ui/SystemColors.h"
#include "store/StoreSettings.h"
#include "store/TVolume.h"
#include "studytools/crossrefs/uFrmManageXrefsFiles.h"
#include "studytools/crossrefs/uFrmNewXRefSet.h"
#include "studytools/crossrefs/uFrmOrganizeXRefs.h"
#include "studytools/crossrefs/uFrmViewXRefs.h"
#include "tests/studytools_crossrefs/XrefFixture.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Holds the organiser and helpers that address its rows by their text, so that the tests do not
// depend on row numbers. The tests open the stores and make their sets before calling Prepare.
class XrefOrganize : public XrefFixture {
protected:
    // Compares the whole text with regard to case and returns the first match, or -1 when no row
    // has it.
    int RowOf(const QString& text) const {
        for (int row = 0; row < organizer.lstSets->count(); ++row)
            if (organizer.lstSets->item(row)->text() == text)
                return row;
        return -1;
    }
    // The assertion leaves this helper only. A missing row is recorded as a failure, but the
    // calling test goes on with the selection it had.
    void Select(const QString& text) {
        const int row = RowOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        organizer.lstSets->setCurrentRow(row);
    }
    // Gives one digit for each button in the order copy from, delete, rename, clear, explore. For
    // example, "01111" means that everything but copying is enabled.
    QString Buttons() const {
        QString states;
        for (const QPushButton* button : {organizer.cmdCopyFrom, organizer.cmdDelete, organizer.cmdRename,
                                          organizer.cmdClear, organizer.cmdExplore})
            states += button->isEnabled() ? u'1' : u'0';
        return states;
    }

    TfrmOrganizeXRefs organizer;
};

TEST_F(XrefOrganize, TheListAndItsButtonsByRow) {
    // Passing true also writes a Bible with cross-references of its own, which gives the list its
    // second section.
    OpenStores(true);
    MakeSet(QStringLiteral("Study"), User(QStringLiteral("study.xrefs.ovm")), {{V(43, 3, 16), V(45, 5, 8)}});
    MakeReadOnlySet(QStringLiteral("Locked"), {{V(43, 3, 16), V(45, 5, 8)}});
    organizer.Prepare();
    QStringList rows;
    for (int row = 0; row < organizer.lstSets->count(); ++row)
        rows << organizer.lstSets->item(row)->text();
    EXPECT_EQ(rows, (L("User sets", "Study", "Locked", "Bible modules sets", "N")));
    // The user header comes first with two sets below it at rows 1 and 2, which puts the Bible
    // header at row 3.
    EXPECT_EQ(organizer.UserHeaderRow(), 0);
    EXPECT_EQ(organizer.BibleHeaderRow(), 3);
    EXPECT_EQ(Buttons(), QStringLiteral("00000")) << "nothing selected";

    // A header is a row like the others but enables nothing. A read-only set and a Bible's set can
    // both be explored but not changed or copied into.
    const struct {
        const char* row;
        const char* buttons; // copy from, delete, rename, clear, explore
    } cases[] = {{"User sets", "00000"}, {"Study", "11111"}, {"Locked", "00001"}, {"N", "00001"}};
    for (const auto& c : cases) {
        Select(QString::fromUtf8(c.row));
        EXPECT_EQ(Buttons(), QString::fromLatin1(c.buttons)) << c.row;
    }
    // These three do not depend on the row, so they are enabled whatever was selected last.
    for (const QPushButton* button : {organizer.cmdNew, organizer.cmdManageFiles, organizer.cmdClose})
        EXPECT_TRUE(button->isEnabled());
}

// The headers are drawn in the highlight colour, unless a skin made it too
// pale for the window colour: then in the window's text colour.
TEST_F(XrefOrganize, HeadersStayReadableOnPaleHighlight) {
    OpenStores(true);
    organizer.Prepare();
    QPalette skin = organizer.lstSets->palette();
    // Highlight and window are both pale here and the window text is dark, so a header drawn in
    // the highlight colour would miss the required contrast.
    skin.setColor(QPalette::Highlight, QColor(255, 231, 118));
    skin.setColor(QPalette::Window, QColor(227, 239, 255));
    skin.setColor(QPalette::WindowText, QColor(21, 66, 139));
    organizer.lstSets->setPalette(skin);
    organizer.resize(500, 400);
    organizer.show();
    // The window has to be shown and laid out before its picture is taken.
    QApplication::processEvents();
    // The viewport is grabbed and not the whole list, because visualItemRect gives its rectangles
    // in viewport coordinates.
    const QImage list = organizer.lstSets->viewport()->grab().toImage();
    for (const int row : {organizer.UserHeaderRow(), organizer.BibleHeaderRow()}) {
        ASSERT_GE(row, 0);
        const QRect header = organizer.lstSets->visualItemRect(organizer.lstSets->item(row));
        // Smoothed glyph edges blend into the background, so the darkest pixel of the row is taken
        // as the colour of the text.
        QColor darkest = Qt::white;
        for (int y = header.top(); y <= header.bottom(); ++y)
            for (int x = header.left(); x <= header.right(); ++x)
                if (const QColor pixel = list.pixelColor(x, y); pixel.lightness() < darkest.lightness())
                    darkest = pixel;
        EXPECT_GE(ContrastRatio(darkest, skin.color(QPalette::Window)), 3.0)
            << organizer.lstSets->item(row)->text().toStdString() << " drawn in "
            << darkest.name().toStdString();
    }
}

TEST_F(XrefOrganize, TheOnlySetWithoutBibleSetsCannotCopy) {
    OpenStores(false);
    // With no user set in the store, preparing the organiser makes the default one, so there is a
    // row to select below.
    organizer.Prepare();
    EXPECT_EQ(Data().GetXrefsCount(), 1) << "the default set made on show";
    EXPECT_EQ(organizer.BibleHeaderRow(), -1);
    Select(QStringLiteral("My cross-references"));
    // Copying needs another set as its source. Here there is one user set and no Bible set, so
    // copying alone is disabled.
    EXPECT_EQ(Buttons(), QStringLiteral("01111"));
}

TEST_F(XrefOrganize, TheNewSetDialogProposesTheFirstFreeNumberAndPrefersAKnownFile) {
    OpenStores(true);
    Data().OpenDefaultXrefs();
    // The default set already has the plain name, and this one takes number 2 in the same file.
    // The next free name ends in 3, and the file is listed once.
    MakeSet(QStringLiteral("My cross-references 2"), User(QStringLiteral("my.xrefs.ovm")));
    TfrmNewXRefSet dialog;
    dialog.Prepare(UserDataManager());
    EXPECT_EQ(dialog.txtName->text(), QStringLiteral("My cross-references 3"));
    EXPECT_EQ(dialog.lstFiles->count(), 1) << "one file holds both sets";
    // The sources are the two user sets and the Bible's own set.
    EXPECT_EQ(dialog.lstSources->count(), 3);
    EXPECT_TRUE(dialog.OkEnabled());
    // When a cross-reference file is already known, the dialog starts with it as the target and
    // not with a new file.
    EXPECT_EQ(dialog.TargetFile(), User(QStringLiteral("my.xrefs.ovm")));

    // A copy needs its source; a blank name is not taken.
    dialog.optCopy->setChecked(true);
    EXPECT_FALSE(dialog.OkEnabled());
    dialog.lstSources->setCurrentRow(2);
    EXPECT_TRUE(dialog.OkEnabled());
    dialog.txtName->clear();
    EXPECT_FALSE(dialog.OkEnabled());
    dialog.txtName->setText(QStringLiteral("Copy"));

    // Browsing to a file already in use selects it as the existing file.
    chosenFile = User(QStringLiteral("my.xrefs.ovm"));
    // The new-file option is set first, so that its change back to the existing file can be seen
    // to come from Browse.
    dialog.optNewFile->setChecked(true);
    dialog.Browse();
    EXPECT_TRUE(dialog.optExistingFile->isChecked());
    EXPECT_EQ(dialog.TargetFile(), chosenFile);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_TRUE(fileRequests[0].Save);
    EXPECT_EQ(fileRequests[0].Folder, GetUserDataFolder());
    EXPECT_EQ(fileRequests[0].Filter, QStringLiteral("Cross-reference files (*.xrefs.ovm)"));
}

TEST_F(XrefOrganize, ANewSetCopiedFromABibleHoldsEachPairOnceAndCopyingAgainAddsNothing) {
    OpenStores(true);
    organizer.Prepare();
    const TVolumePtr bible = VolumeManager()->FindByName(QStringLiteral("n"));
    ASSERT_TRUE(bible && bible->HasXrefs());
    const QString newFile = Root(QStringLiteral("elsewhere/copy.xrefs.ovm"));
    QDir().mkpath(Root(QStringLiteral("elsewhere")));
    // The hook fills in the dialog and accepts it. The path must be in chosenFile before Browse is
    // called, since the fixture's file chooser returns that value.
    runDialog = [&](QDialog& shown) {
        auto& dialog = dynamic_cast<TfrmNewXRefSet&>(shown);
        dialog.txtName->setText(QStringLiteral("Copy"));
        chosenFile = newFile;
        dialog.optNewFile->setChecked(true);
        dialog.Browse();
        dialog.optCopy->setChecked(true);
        // Bible sets follow the user sets among the sources, so the last row is the set of the
        // Bible "n".
        dialog.lstSources->setCurrentRow(dialog.lstSources->count() - 1);
        EXPECT_TRUE(dialog.OkEnabled());
        return int(QDialog::Accepted);
    };
    organizer.NewSet();
    // A set's name is its file name, a hyphen and the table name, here "copy.xrefs.ovm" and
    // "xrefs".
    TBXrefs* made = Data().FindXrefs(QStringLiteral("copy.xrefs.ovm-xrefs"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Description(), QStringLiteral("Copy"));
    // Matthew 1:1 has one reference and Matthew 1:2 has two. The range Genesis 1:2-3 counts as one
    // pair, which makes three.
    EXPECT_EQ(Pairs(*made), 3);
    EXPECT_GE(RowOf(QStringLiteral("Copy")), 0);
    // A newly made set is also entered by name in the list of user sets that the views overlay.
    EXPECT_EQ(Config::Read(StoreSettings::kViewXrefsOverlayUserList.For(SettingsSections::General)),
              QStringLiteral("copy.xrefs.ovm-xrefs"));

    Select(QStringLiteral("Copy"));
    answer = IDYES;
    // Earlier messages are dropped, so the comparison below sees the copy question alone.
    boxes.clear();
    ASSERT_TRUE(organizer.CopyInto(QStringLiteral("N"), *bible->GetXrefs()));
    EXPECT_EQ(BoxTexts(), L("You are about to copy all cross-references from the set \"N\" into the set "
                            "\"Copy\"\r\nAre you sure you want to continue?"));
    // All three pairs were already in the set, so the second copy leaves the total as it was.
    EXPECT_EQ(Pairs(*made), 3);
    EXPECT_TRUE(organizer.Changed());
}

TEST_F(XrefOrganize, RenameTakesTheTextAsTypedButNoBlankName) {
    OpenStores(false);
    organizer.Prepare();
    Select(QStringLiteral("My cross-references"));
    // A name of nothing but spaces is refused, while spaces around a real name are kept both in
    // the store and in the row.
    EXPECT_FALSE(organizer.RenameSelected(QStringLiteral("   ")));
    ASSERT_TRUE(organizer.RenameSelected(QStringLiteral(" Mine ")));
    EXPECT_EQ(Data().GetXrefs(0)->Description(), QStringLiteral(" Mine "));
    EXPECT_EQ(organizer.lstSets->currentItem()->text(), QStringLiteral(" Mine "));
}

TEST_F(XrefOrganize, ClearingEmptiesTheSetAfterAsking) {
    OpenStores(false);
    TBXrefs* set = MakeSet(QStringLiteral("Study"), User(QStringLiteral("study.xrefs.ovm")),
                           {{V(43, 3, 16), V(45, 5, 8)}, {V(43, 3, 17), V(45, 5, 9)}});
    organizer.Prepare();
    Select(QStringLiteral("Study"));
    // A cancelled question must leave the pairs alone and must not mark the organiser as changed.
    answer = IDCANCEL;
    EXPECT_FALSE(organizer.ClearSelected());
    EXPECT_EQ(Pairs(*set), 2);
    EXPECT_FALSE(organizer.Changed());
    answer = IDOK;
    ASSERT_TRUE(organizer.ClearSelected());
    // The question was asked twice, once for each answer, so the last text is compared.
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("All cross-references of the set [Study] will be deleted.\r\n"
                                                "Are you sure you want to continue?"));
    EXPECT_EQ(Pairs(*set), 0);
    EXPECT_TRUE(organizer.Changed());
}

TEST_F(XrefOrganize, ASetThatCannotBeMadeIsReported) {
    OpenStores(false);
    organizer.Prepare();
    runDialog = [this](QDialog& shown) {
        auto& dialog = dynamic_cast<TfrmNewXRefSet&>(shown);
        // Unlike in the other tests, this folder is not created first, so no file can be made in
        // it.
        chosenFile = Root(QStringLiteral("missing/folder/new.xrefs.ovm"));
        dialog.optNewFile->setChecked(true);
        dialog.Browse();
        return int(QDialog::Accepted);
    };
    organizer.NewSet();
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("Failed to create new cross-references set"));
    // The default set is still the only one, and the failed set's name has not reached the views'
    // overlay list.
    EXPECT_EQ(Data().GetXrefsCount(), 1);
    EXPECT_TRUE(
        Config::Read(StoreSettings::kViewXrefsOverlayUserList.For(SettingsSections::General)).isEmpty());
}

TEST_F(XrefOrganize, DeletingTheLastSetAndClosingLeavesTheDefaultSet) {
    OpenStores(false);
    organizer.Prepare();
    Select(QStringLiteral("My cross-references"));
    answer = IDCANCEL;
    EXPECT_FALSE(organizer.DeleteSelected());
    EXPECT_EQ(Data().GetXrefsCount(), 1);
    answer = IDOK;
    ASSERT_TRUE(organizer.DeleteSelected());
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("Are you sure you want to delete the cross-references set "
                                                "[My cross-references]?"));
    // The store may be empty while the organiser is open. The default set comes back when it
    // closes.
    EXPECT_EQ(Data().GetXrefsCount(), 0);
    EXPECT_TRUE(organizer.Changed());
    // The function is virtual, so calling it through QDialog still runs the organiser's own
    // closing steps.
    static_cast<QDialog&>(organizer).done(QDialog::Accepted);
    ASSERT_EQ(Data().GetXrefsCount(), 1);
    EXPECT_EQ(Data().GetXrefs(0)->Description(), QStringLiteral("My cross-references"));
    // The returned set is a new, empty one that happens to have the same name as the deleted set.
    EXPECT_EQ(Pairs(*Data().GetXrefs(0)), 0);
}

TEST_F(XrefOrganize, ExploringABibleSetOpensAReadOnlyViewer) {
    OpenStores(true);
    organizer.Prepare();
    Select(QStringLiteral("N"));
    // Starts as false, so the test also fails if no viewer is ever run.
    bool readOnly = false;
    runDialog = [&](QDialog& shown) {
        readOnly = dynamic_cast<TfrmViewXRefs&>(shown).ReadOnly();
        return int(QDialog::Accepted);
    };
    organizer.ExploreSelected();
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_TRUE(readOnly);
}

TEST_F(XrefOrganize, ManagedFilesRefuseOtherFilesAndKeepTheUserFoldersOwn) {
    OpenStores(false);
    Data().OpenDefaultXrefs();
    TfrmManageXrefsFiles files;
    files.Prepare();
    ASSERT_EQ(files.lstFiles->count(), 1);

    // A verse-lists file is no cross-reference file.
    const QString lists = User(QStringLiteral("my.vsls.ovm"));
    // The file is known to exist, so the refusal is due to what it is and not to a missing path.
    ASSERT_TRUE(QFileInfo::exists(lists));
    EXPECT_FALSE(files.AddFile(lists));
    EXPECT_EQ(BoxTexts().back(), QDir::toNativeSeparators(lists) +
                                     QStringLiteral(" does not appear to be a valid cross-references file"));
    EXPECT_EQ(files.lstFiles->count(), 1);

    // The user folder's own file stays.
    files.lstFiles->setCurrentRow(0);
    EXPECT_FALSE(files.StopUsingSelected());
    EXPECT_TRUE(
        BoxTexts().back().startsWith(QStringLiteral("You cannot stop using a file that resides on your "
                                                    "default user directory (") +
                                     QDir::toNativeSeparators(GetUserDataFolder()) + u')'));
    EXPECT_EQ(Data().GetXrefsCount(), 1);

    // A file from elsewhere joins and leaves; the file itself stays.
    const QString outside = Root(QStringLiteral("elsewhere/study.xrefs.ovm"));
    // The folder must exist before the file can be made. The set on the next line is a temporary,
    // destroyed at the end of its statement, so it is gone before the dialog adds the file.
    QDir().mkpath(Root(QStringLiteral("elsewhere")));
    { TBXrefs(outside, nullptr, "xrefs", true, QStringLiteral("Study"), true); }
    chosenFile = outside;
    // Without an argument the path comes from the file chooser. The second call gets the same path
    // again and so meets a file already listed.
    ASSERT_TRUE(files.AddFile());
    EXPECT_EQ(files.lstFiles->count(), 2);
    EXPECT_EQ(Data().GetXrefsCount(), 2);
    EXPECT_FALSE(files.AddFile()) << "a listed file is ignored";
    // Row 0 is still the user folder's own file, and the added one follows it.
    files.lstFiles->setCurrentRow(1);
    answer = IDOK;
    ASSERT_TRUE(files.StopUsingSelected());
    EXPECT_EQ(files.lstFiles->count(), 1);
    EXPECT_EQ(Data().GetXrefsCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(outside));
}

} // namespace
