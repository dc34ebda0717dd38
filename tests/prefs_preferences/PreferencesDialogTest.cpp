/*
 * Drives the real Preferences dialog over a fake host and the fixture's Bibles and ini file. SetUp
 * loads the dialog with PrepareShow; a test then works its controls, ends it with OkClick or
 * CancelClick where needed, and looks at the message boxes shown, the host's call list and the
 * stored keys. Tests that change stored values behind the controls call PrepareShow again to have
 * them loaded.
 */
#include "foundation/lang/ovMessages.h"
#include "foundation/ui/FormUtils.h"
#include "modules/bibles/uFmBibleTexts.h"
#include "modules/bibles/uFrmSelectBibles.h"
#include "prefs/preferences/Preferences.h"
#include "prefs/preferences/PreferencesSettings.h"
#include "prefs/preferences/uFrmClipViewOptions.h"
#include "tests/modules_bibles/BiblesFixture.h"
#include "tests/prefs_preferences/FakePreferencesHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

class PreferencesDialogTest : public BiblesFixture {
protected:
    void SetUp() override {
        BiblesFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before a dialog is built on a half-made fixture.
        if (HasFatalFailure())
            return;
        dialog = std::make_unique<TfrmClipViewOptions>(host);
        dialog->PrepareShow();
        // Messages from loading are dropped, so that a test counts only those it causes itself.
        boxes.clear();
    }
    void TearDown() override {
        // The dialog shows the fixture's volumes and so has to go before they are torn down.
        dialog.reset();
        BiblesFixture::TearDown();
    }
    // Comparing the result with a list of one text also proves that no second box came up.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes)
            texts << box.text;
        return texts;
    }
    QString Stored(const QString& section, const QString& key) {
        // The fallback "none" tells a key that was never written from one stored as empty or 0.
        return Ini().ReadString(section, key, u"none"_s);
    }
    TBibleTextsModel& Rows() { return dialog->BibleTexts().Model(); }

    // Declared before the dialog, which is built on it: members are destroyed in reverse order, so
    // the host outlives the dialog.
    FakePreferencesHost host;
    std::unique_ptr<TfrmClipViewOptions> dialog;
};

TEST_F(PreferencesDialogTest, OkWithNoBibleTickedStaysOpen) {
    // A grid without a default Bible lets every box be cleared.
    dialog->BibleTexts().SetVolumes(VolumeManager()->Volumes(), nullptr);
    for (int row = 0; row < Rows().rowCount(); ++row)
        Rows().SetChecked(row, false, true);
    // A successful save would store this tick, so the missing key at the end shows that OK stopped
    // before writing.
    dialog->TrayIconBox().setChecked(true);
    EXPECT_FALSE(dialog->OkClick());
    EXPECT_EQ(BoxTexts(), QStringList{GetMessageText("rc_sel_one_text")});
    // Neither Accepted nor Rejected, so the dialog has not been closed.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(Stored(u"clipview"_s, u"trayicon"_s), u"none"_s);
}

TEST_F(PreferencesDialogTest, AnAddressWithACommaKeepsTheDialogOpen) {
    dialog->AutoSendBox().setChecked(true);
    dialog->EmailBox().setText(u"  a@b.c,d "_s);
    EXPECT_FALSE(dialog->OkClick());
    // The blanks around the address are trimmed even though the address is then refused.
    EXPECT_EQ(dialog->EmailBox().text(), u"a@b.c,d"_s);
    EXPECT_EQ(BoxTexts(), QStringList{GetMessageText("rc_invalid_email")});
    EXPECT_TRUE(host.calls.isEmpty());

    boxes.clear();
    // Blanks alone are trimmed to an empty address, which is accepted even while reports are sent
    // automatically.
    dialog->EmailBox().setText(u"   "_s);
    EXPECT_TRUE(dialog->OkClick());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog->EmailBox().text(), QString());
}

TEST_F(PreferencesDialogTest, LeavingTheAddressBoxChecksItOnce) {
    dialog->show();
    dialog->activateWindow();
    // Focus is only given to widgets of the active window; without it the checks on leaving the
    // box would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->AutoSendBox().setChecked(true);
    dialog->EmailBox().setFocus();
    dialog->EmailBox().setText(u"a@localhost"_s);
    // Enter: the check is OK's alone.
    QTest::keyClick(&dialog->EmailBox(), Qt::Key_Return);
    EXPECT_EQ(BoxTexts(), QStringList{GetMessageText("rc_invalid_email")});
    EXPECT_TRUE(dialog->isVisible());
    // Leaving for another box: told, and back in the box.
    boxes.clear();
    dialog->ErrorInfoBox().setFocus();
    EXPECT_EQ(BoxTexts(), QStringList{GetMessageText("rc_invalid_email")});
    EXPECT_TRUE(dialog->EmailBox().hasFocus());
}

TEST_F(PreferencesDialogTest, OkRunsItsStepsInOrder) {
    // With the icon active, switching it off must bring the application back first; "restore"
    // comes before "tray 0" below.
    host.tray = true;
    // A file type ticked, a Bible hidden, another made the default, the tray
    // icon off.
    dialog->FileTypeList().item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog->FileTypesChanged());
    // The grid has its own row order, so rows are looked up by volume and not assumed.
    const int extraRow = Rows().RowOf(extra);
    Rows().SetChecked(extraRow, false);
    Rows().SetDefaultRow(Rows().RowOf(whole));
    dialog->TrayIconBox().setChecked(false);

    EXPECT_TRUE(dialog->OkClick());
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // Item 1 of the file types is "ont", the only one registered. "refresh" comes from hiding a
    // Bible, and the new default Bible is told last, after everything else has been applied.
    EXPECT_EQ(host.calls,
              (QStringList{u"register /opt/Orvanto Bible/orvanto ont"_s, u"reporter 0 "_s, u"dictionaries"_s,
                           u"apply"_s, u"refresh"_s, u"restore"_s, u"tray 0"_s, u"default whole"_s}));
    EXPECT_EQ(Stored(u"bible:extra"_s, u"visible"_s), u"0"_s);
    EXPECT_FALSE(extra->Visible());
}

TEST_F(PreferencesDialogTest, OkWithoutChangesRegistersNoFileTypesAndRefreshesNoViews) {
    // The icon is switched on here, so "tray 1" appears without a "restore". The three calls
    // before it come even when nothing else was changed.
    dialog->TrayIconBox().setChecked(true);
    EXPECT_TRUE(dialog->OkClick());
    EXPECT_EQ(host.calls, (QStringList{u"reporter 0 "_s, u"dictionaries"_s, u"apply"_s, u"tray 1"_s}));
    EXPECT_EQ(Stored(u"clipview"_s, u"TrayIcon"_s), u"1"_s);
}

TEST_F(PreferencesDialogTest, ANewFontIsStoredAndShownAtOnce) {
    const int row = Rows().RowOf(whole);
    // Goes through the model's edit path, as an editor in the grid would; false would mean that
    // the cell refused the value.
    ASSERT_TRUE(Rows().setData(Rows().index(row, TBibleTextsModel::colFont), u"DejaVu Serif"_s));
    EXPECT_TRUE(dialog->OkClick());
    EXPECT_TRUE(host.calls.contains(u"redisplay whole"_s));
    // A font concerns one Bible's text, so that Bible is redisplayed, while the views' list of
    // volumes has not changed.
    EXPECT_FALSE(host.calls.contains(u"refresh"_s));
    EXPECT_EQ(Stored(u"bible:whole"_s, u"font"_s), u"DejaVu Serif"_s);
    EXPECT_EQ(whole->GetFontName(), u"DejaVu Serif"_s);
}

TEST_F(PreferencesDialogTest, EnterAndEscapeInAGridEditorStayWithTheEditor) {
    dialog->SetActivePageName(u"tabTexts"_s);
    dialog->show();
    QTreeView& grid = dialog->BibleTexts().Grid();
    const int row = Rows().RowOf(law);
    // In a QDialog, Enter presses the default button and Escape rejects. The dialog staying
    // visible with result 0 shows that the editor kept the key for itself.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        grid.setCurrentIndex(Rows().index(row, TBibleTextsModel::colTitle));
        dialog->BibleTexts().EditRow(row);
        auto* edit = grid.findChild<QLineEdit*>(u"edtTitle"_s);
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->setText(u"Torah"_s);
        QTest::keyClick(edit, key);
        // The editor commits or cancels by a queued call.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible()) << int(key);
        EXPECT_EQ(dialog->result(), 0) << int(key);
        // Editors are freed by deferred deletion, which processEvents() does not carry out here.
        // Without this the second round could find the first round's editor by its name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Enter kept the text; Escape dropped the second edit.
    EXPECT_EQ(Rows().Rows()[row].Title, u"Torah"_s);
}

// While "Save order of texts" is ticked, arrows beside the list move the
// selected Bible.
TEST_F(PreferencesDialogTest, OrderArrowsBesideListWhileOrderIsSaved) {
    dialog->show();
    QWidget& arrows = dialog->OrderArrows();
    // isHidden() looks at the widget's own flag. isVisible() would also be false merely because
    // the arrows' page is not the current one.
    EXPECT_TRUE(arrows.isHidden());
    dialog->SaveOrderBox().setChecked(true);
    EXPECT_FALSE(arrows.isHidden());
    auto* down = arrows.findChild<QToolButton*>(u"cmdOrderDown"_s);
    auto* up = arrows.findChild<QToolButton*>(u"cmdOrderUp"_s);
    ASSERT_TRUE(down && up);
    EXPECT_FALSE(down->icon().isNull());
    EXPECT_TRUE(down->isEnabled());

    const int from = Rows().RowOf(law);
    // The Bible needs a row below it, or moving down could not change its place.
    ASSERT_LT(from + 1, Rows().rowCount());
    dialog->BibleTexts().SelectVolume(law);
    down->click();
    EXPECT_EQ(Rows().RowOf(law), from + 1);
    up->click();
    EXPECT_EQ(Rows().RowOf(law), from);

    dialog->SaveOrderBox().setChecked(false);
    EXPECT_TRUE(arrows.isHidden());
    EXPECT_FALSE(down->isEnabled());
}

TEST_F(PreferencesDialogTest, CancelAfterEditsWritesNothingAndTheNextShowingReloads) {
    dialog->TrayIconBox().setChecked(true);
    dialog->PlacementBox().setCurrentIndex(1);
    dialog->FileTypeList().item(0)->setCheckState(Qt::Checked);
    Rows().SetChecked(Rows().RowOf(extra), false);
    dialog->CancelClick();
    EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_FALSE(dialog->TrayIconBox().isChecked());
    // Cancel puts the controls back at once, before any new PrepareShow. 4 is the placement loaded
    // when none is stored.
    EXPECT_EQ(dialog->PlacementBox().currentIndex(), 4);
    EXPECT_EQ(Stored(u"clipview"_s, u"trayicon"_s), u"none"_s);
    EXPECT_EQ(Stored(u"bible:extra"_s, u"visible"_s), u"none"_s);
    // The untick lived only in the grid's row; the volume itself is changed by OK.
    EXPECT_TRUE(extra->Visible());

    // Changed elsewhere meanwhile.
    Ini().WriteInteger(u"clipview"_s, u"placement"_s, 2);
    // The stored name is matched without regard to letter case, so "LAW" still selects the Bible
    // law.
    Ini().WriteString(u"clipview"_s, u"text"_s, u"b:LAW"_s);
    dialog->PrepareShow();
    // Loading sets the ticks itself, and this must not count as a change, or the next OK would
    // register file types nobody touched.
    EXPECT_FALSE(dialog->FileTypesChanged());
    EXPECT_EQ(dialog->PlacementBox().currentIndex(), 2);
    EXPECT_EQ(dialog->ClipboardBibleBox().currentText(), law->ShortTitle());
    EXPECT_EQ(dialog->FileTypeList().item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(Rows().Rows()[Rows().RowOf(extra)].Visible);
}

TEST_F(PreferencesDialogTest, DisablingTheMonitorAsksFirst) {
    answer = IDNO;
    // click() acts as the user does and brings the question, and the answer No takes the tick
    // back. Loading changes the box without asking.
    dialog->DisableBox().click();
    EXPECT_FALSE(dialog->DisableBox().isChecked());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetMessageText("rc_confirm_disable_clip"));
    answer = IDYES;
    dialog->DisableBox().click();
    EXPECT_TRUE(dialog->DisableBox().isChecked());

    // A stored switch is loaded without a question.
    boxes.clear();
    dialog->DisableBox().setChecked(false);
    Ini().WriteBool(u"clipview"_s, u"disable"_s, true);
    dialog->PrepareShow();
    EXPECT_TRUE(dialog->DisableBox().isChecked());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PreferencesDialogTest, TheErrorReportNoticeComesOnlyFromTheUser) {
    Ini().WriteBool(u"general"_s, u"auto.send.bug.report"_s, true);
    dialog->PrepareShow();
    EXPECT_TRUE(dialog->AutoSendBox().isChecked());
    EXPECT_TRUE(boxes.empty());
    // The box was loaded ticked, so the first click clears it and says nothing; the second ticks
    // it again and brings the notice.
    dialog->AutoSendBox().click();
    EXPECT_TRUE(boxes.empty());
    dialog->AutoSendBox().click();
    EXPECT_EQ(BoxTexts(), QStringList{GetMessageText("rc_senderrors_info")});
}

TEST_F(PreferencesDialogTest, BoxesAreEnabledByTheBoxesTheyDependOn) {
    const struct {
        QCheckBox* master;
        std::vector<QWidget*> dependants;
    } cases[] = {
        {&dialog->AutoCloseBox(), {&dialog->SecondsBox(), &dialog->CancelOnMouseBox()}},
        {&dialog->AutoStartBox(), {&dialog->AutoStartMinimizedBox()}},
        {&dialog->AutoSendBox(), {&dialog->EmailBox(), &dialog->EmailLabel(), &dialog->ErrorInfoBox()}},
    };
    for (const auto& c : cases) {
        // Ticked first and then cleared, so both changes are seen whatever state loading left
        // behind.
        for (bool on : {true, false}) {
            c.master->setChecked(on);
            for (QWidget* widget : c.dependants)
                EXPECT_EQ(widget->isEnabled(), on) << widget->objectName().toStdString();
        }
    }
}

TEST_F(PreferencesDialogTest, TheAutostartEntryIsWrittenOnOk) {
    dialog->AutoStartBox().setChecked(true);
    dialog->AutoStartMinimizedBox().setChecked(true);
    ASSERT_TRUE(dialog->OkClick());
    // Built without a folder, so it reads the place the dialog itself writes to.
    const TAutostartEntry entry;
    EXPECT_EQ(entry.Read(), u"\"/opt/Orvanto Bible/orvanto\" -minimized"_s);
    dialog->AutoStartBox().setChecked(false);
    // The cleared box was never saved, so loading takes both ticks from the entry again. That
    // works only because the path in the entry is the host's program path.
    dialog->PrepareShow();
    EXPECT_TRUE(dialog->AutoStartBox().isChecked());
    EXPECT_TRUE(dialog->AutoStartMinimizedBox().isChecked());
}

TEST_F(PreferencesDialogTest, TheSpellingAndFileTypePagesFollowTheHost) {
    EXPECT_TRUE(dialog->SpellDisabledLabel().isHidden());
    // indexOf() gives -1 for a widget that is not a page, so 0 or more means that the page is
    // there.
    EXPECT_GE(dialog->Pages().indexOf(dialog->Pages().findChild<QWidget*>(u"tabAssociations"_s)), 0);
    host.spelling = false;
    host.installed = false;
    // The first dialog was loaded under the old answers and keeps its file type page, which the
    // last part still uses. The changed answers need a dialog of their own.
    TfrmClipViewOptions portable(host);
    portable.PrepareShow();
    EXPECT_FALSE(portable.SpellDisabledLabel().isHidden());
    // A page that was left out can't be activated: the call returns false and the first page stays
    // current.
    EXPECT_FALSE(portable.SetActivePageName(u"tabAssociations"_s));
    EXPECT_EQ(portable.ActivePageName(), u"tabGeneral"_s);
    // "Select all" ticks every type and counts as a change.
    dialog->SelectAllButton().click();
    EXPECT_TRUE(dialog->FileTypesChanged());
    for (int i = 0; i < dialog->FileTypeList().count(); ++i)
        EXPECT_EQ(dialog->FileTypeList().item(i)->checkState(), Qt::Checked);
}

TEST_F(PreferencesDialogTest, TheBiblesPopupOpensInsideTheWorkAreaAndKeepsItsChoice) {
    // Stored after the dialog was loaded, so ChooseBibles has to read the list when the pop-up
    // opens.
    Ini().WriteString(u"general"_s, u"popup.extra.bibles"_s, Text({law}));
    dialog->SetActivePageName(u"tabAdvanced"_s);
    dialog->show();
    const QRect work = dialog->screen()->availableGeometry();
    // The dialog in the lower right corner: its label near both edges.
    dialog->move(work.right() - dialog->width() + 40, work.bottom() - dialog->height() + 60);
    QCoreApplication::processEvents();
    dialog->ChooseBibles();
    TFormPopup* popup = dialog->BiblesPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    const QRect placed = popup->frameGeometry();
    EXPECT_LE(placed.right(), work.right());
    // The pop-up keeps at least 15 pixels above the lower edge of the work area.
    EXPECT_LE(placed.bottom(), work.bottom() - 15);
    ASSERT_TRUE(dialog->SelectBibles());
    EXPECT_EQ(dialog->SelectBibles()->GetCheckedVolumes(), (TVolumes{law}));
    // Closing the pop-up stores its size at once, under the list's own key with ".popup.width" and
    // ".popup.height" added, without waiting for OK.
    popup->resize(300, 200);
    popup->ClosePopup();
    EXPECT_EQ(Ini().ReadInteger(u"general"_s, u"popup.extra.bibles.popup.width"_s, 0), 300);
    EXPECT_EQ(Ini().ReadInteger(u"general"_s, u"popup.extra.bibles.popup.height"_s, 0), 200);

    // The list of Bibles outlives the closing of its pop-up, so ticks changed afterwards are still
    // written by OK.
    dialog->SelectBibles()->CheckAll(true);
    ASSERT_TRUE(dialog->OkClick());
    TVolumes ticked;
    VolumeManager()->ParseVolumeList(Ini().ReadString(u"general"_s, u"popup.extra.bibles"_s, {}), u',',
                                     ticked);
    EXPECT_EQ(ticked.size(), VolumeManager()->VisibleVolumes().size());
    // Closing the dialog frees the pop-up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Must be null once the deferred deletion has run, and not a pointer to the freed pop-up.
    EXPECT_FALSE(dialog->BiblesPopup());
}

TEST_F(PreferencesDialogTest, TheServiceShowsThePageAskedFor) {
    TPreferencesService service(host);
    QStringList pages;
    // Takes the place of the modal exec(), which would block the test. The cast relies on the
    // service passing its own Preferences dialog.
    service.ExecDialog = [&](QDialog& shown) {
        auto& options = static_cast<TfrmClipViewOptions&>(shown);
        pages << options.ActivePageName();
        return options.OkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    EXPECT_TRUE(service.ShowPage(nullptr, u"tabClip"_s));
    // Show opens the page of Bible texts with a volume and without one; only ShowPage takes a page
    // name.
    service.Show(nullptr, whole);
    service.Show(nullptr, nullptr);
    EXPECT_EQ(pages, (QStringList{u"tabClip"_s, u"tabTexts"_s, u"tabTexts"_s}));
}

} // namespace
