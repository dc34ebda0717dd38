/*
 * Drives the reading plan wizard through its real widgets and checks which page it stands on, what
 * it enables or hides, and which message boxes it raises. The fixture prepares the files and
 * managers, resets the wizard to 1 January 2024 and shows it; the tests then set widgets, call
 * GoNext, GoPrevious or CreatePlan and look at the outcome. Message boxes collect in one list,
 * boxes, whose order and length the tests compare, so an extra or a missing box makes them fail.
 * The last test needs no wizard and checks the placing of pop-ups with plain numbers.
 */
#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/sql/ovSQLite3.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"
#include "studytools/readingplans/ReadingPlansSettings.h"
#include "studytools/readingplans/uFrmMultiPassages.h"
#include "studytools/readingplans/uFrmNewReadingPlan.h"
#include "studytools/readingplans/uFrmRPPreview.h"
#include "tests/store/VolumeTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {

// The wizard on the offscreen platform over a portable program folder with
// a Bible of the New Testament and no modules; message boxes are recorded.
class NewReadingPlanWizardTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        // The Bible is written before the file manager starts, so that the wizard finds it for its
        // list of Bibles.
        WriteBible(u"n.nt"_qs, BibleText(NewTestamentLines));
        TFileManager::Initialize();
        CreateVolumeManager();
        wizard = std::make_unique<TfrmNewReadingPlan>();
        wizard->ResetForShow(EncodeDate(2024, 1, 1));
        wizard->show();
    }
    void TearDown() override {
        // The wizard goes first, while the managers it works with still exist.
        wizard.reset();
        FreeModuleManager();
        VolumeFixture::TearDown();
    }

    QStringList Messages() const {
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes)
            texts << box.text;
        return texts;
    }

    // Setting the index in code doesn't raise activated, which Qt keeps for choices made by the
    // user, so the signal is sent by hand.
    void ChoosePassages(int index) {
        wizard->cmbPassages->setCurrentIndex(index);
        Q_EMIT wizard->cmbPassages->activated(index);
    }

    std::unique_ptr<TfrmNewReadingPlan> wizard;
};

TEST_F(NewReadingPlanWizardTest, PagesAndMessagesInTheirOrder) {
    TfrmNewReadingPlan& w = *wizard;
    using P = TfrmNewReadingPlan;
    // Without plans the custom choice is taken.
    EXPECT_EQ(w.CurrentPage(), P::pgChoice);
    EXPECT_FALSE(w.rbPredefined->isEnabled());
    EXPECT_TRUE(w.rbCustom->isChecked());
    EXPECT_TRUE(w.cmdNext->isEnabled());
    EXPECT_FALSE(w.cmdPrevious->isEnabled());

    w.GoNext();
    ASSERT_EQ(w.CurrentPage(), P::pgPassages);
    EXPECT_EQ(w.txtPassages->toPlainText(), u"Gen-Rev"_qs);
    EXPECT_TRUE(w.cmdNext->isEnabled());

    ChoosePassages(w.cmbPassages->count() - 1); // Custom
    EXPECT_TRUE(w.txtPassages->toPlainText().isEmpty());
    EXPECT_FALSE(w.cmdNext->isEnabled());

    w.txtPassages->setPlainText(u"Gen 1; xq 1-2"_qs);
    EXPECT_FALSE(w.cmdNext->isEnabled());
    EXPECT_FALSE(w.txtPassages->styleSheet().isEmpty()); // red

    // The Bible chosen holds the New Testament alone.
    w.txtPassages->setPlainText(u"Gen 1; John 1"_qs);
    ASSERT_EQ(w.cmbBibles->count(), 1);
    // Genesis lies outside the only Bible, so GoNext stays on the page and raises the second box
    // of the list checked below. With no Bible chosen this check falls away.
    w.rbUseBible->setChecked(true);
    EXPECT_TRUE(w.cmbBibles->isEnabled());
    w.GoNext();
    EXPECT_EQ(w.CurrentPage(), P::pgPassages);
    w.rbNoBible->setChecked(true);

    QStringList lines;
    // Twenty-one lines are too many to be read side by side, so the wizard ticks the box that
    // takes each line as a session. With the tick removed GoNext refuses, which gives the third
    // box.
    for (int chapter = 1; chapter <= 21; ++chapter)
        lines << u"Gen %1"_qs.arg(chapter);
    w.txtPassages->setPlainText(lines.join(u'\n'));
    EXPECT_TRUE(w.chkActualSessions->isChecked());
    EXPECT_TRUE(w.txtPassages->styleSheet().isEmpty());
    w.chkActualSessions->setChecked(false);
    w.GoNext();
    EXPECT_EQ(w.CurrentPage(), P::pgPassages);

    // A ready choice replaces the 21 lines, so the way to the schedule is open again.
    ChoosePassages(9); // Gospel & Acts
    w.GoNext();
    ASSERT_EQ(w.CurrentPage(), P::pgSchedule);
    EXPECT_TRUE(w.cmdNext->isEnabled());
    EXPECT_TRUE(w.lblQuickInfo->text().startsWith(u"Sessions: "_qs));

    w.rbFinishOn->click();
    // setDate alone doesn't count as finished editing, so the signal follows by hand. The date
    // lies before the start of 1 January 2024; the wizard raises the fourth box and puts the
    // finish a year after the start.
    w.dtFinish->setDate(QDate(2023, 12, 31));
    Q_EMIT w.dtFinish->editingFinished();
    EXPECT_EQ(w.dtFinish->date(), QDate(2025, 1, 1));

    // Unchecking the last checked day checks Sunday again.
    for (int day = 1; day < 7; ++day)
        w.lstDays->item(day)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(w.rbChooseDays->isChecked());
    // Sunday is item 0 and by now the only day left. A plan needs at least one reading day, so the
    // tick comes back and Next stays usable.
    w.lstDays->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(w.lstDays->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(w.cmdNext->isEnabled());
    // Monday to Friday join Sunday, which still leaves Saturday out. Only the seventh tick moves
    // the choice to every day.
    for (int day = 1; day < 6; ++day)
        w.lstDays->item(day)->setCheckState(Qt::Checked);
    EXPECT_TRUE(w.rbChooseDays->isChecked());
    w.lstDays->item(6)->setCheckState(Qt::Checked);
    EXPECT_TRUE(w.rbEveryDay->isChecked());

    w.GoNext();
    ASSERT_EQ(w.CurrentPage(), P::pgNames);
    // The last page shows Create in the place of Next. Such checks work because SetUp has shown
    // the wizard: a widget in a hidden window never counts as visible.
    EXPECT_FALSE(w.cmdNext->isVisible());
    EXPECT_TRUE(w.cmdCreate->isVisible());
    EXPECT_EQ(w.txtAbbrev->text(), u"MyPlan"_qs);
    EXPECT_EQ(w.txtTitle->text(), u"Bible Reading Plan - Gospel & Acts"_qs);
    EXPECT_TRUE(w.txtPath->text().endsWith(u"/Bible Reading Plan - Gospel & Acts.rdp.ovm"_qs));

    // The fields are emptied one after the other, and each CreatePlan stops at the first one
    // missing with a box of its own.
    w.txtAbbrev->clear();
    w.CreatePlan();
    w.txtAbbrev->setText(u"GA"_qs);
    w.txtTitle->clear();
    // The path follows the title until the user picks one: no title, no path. The new title below
    // brings it back, without the colon that a file name can't hold.
    EXPECT_TRUE(w.txtPath->text().isEmpty());
    w.CreatePlan();
    w.txtTitle->setText(u"Gospels: the year"_qs);
    const QString path = w.txtPath->text();
    EXPECT_TRUE(path.endsWith(u"/Gospels the year.rdp.ovm"_qs));
    w.txtPath->clear();
    w.CreatePlan();
    EXPECT_EQ(Messages(), (QStringList{
                              GetMessageText("rc_rdp_enterpassages"),
                              GetMessageText("rc_rdp_nopassages"),
                              GetMessageText("rc_rdp_toomanypassages"),
                              GetMessageText("rc_rdp_invaliddate"),
                              GetMessageText("rc_rdp_noabbrev"),
                              GetMessageText("rc_rdp_notitle"),
                              GetMessageText("rc_rdp_nopath"),
                          }));
    EXPECT_FALSE(QFileInfo::exists(path));

    // Going back forgets the default title, not one the user typed.
    w.GoPrevious();
    EXPECT_EQ(w.txtTitle->text(), u"Gospels: the year"_qs);
    w.GoNext();
    w.cmdPathLabel->click(); // the automatic path again
    EXPECT_EQ(w.txtPath->text(), path);
    w.CreatePlan();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo::exists(path));
    // Still the seven boxes from before, so creating the plan raised none.
    EXPECT_EQ(boxes.size(), 7u);
}

// Chosen from the open list, "Custom" asks once the list has closed (a
// style may close it only after a flash), and typing goes to the passages.
TEST_F(NewReadingPlanWizardTest, CustomAsksForPassagesOnceChoicesAreClosed) {
    TfrmNewReadingPlan& w = *wizard;
    // The focus widget is the one in the active window, so without this line the focus checks
    // below would have nothing to find.
    QApplication::setActiveWindow(&w);
    w.GoNext();
    ASSERT_EQ(w.CurrentPage(), TfrmNewReadingPlan::pgPassages);
    std::vector<bool> listOpenAtBox;
    // This handler takes the place of the recording one to note, at the moment of each box,
    // whether the list is open. It also fills boxes, which Messages reads.
    const TScopedHook<TMessageBoxHandler> recorder{
        SetMessageBoxHandler, [&](const TMessageBoxRequest& request) {
            listOpenAtBox.push_back(w.cmbPassages->view()->isVisible());
            boxes.push_back(request);
            return IDOK;
        }};
    w.cmbPassages->setFocus();
    w.cmbPassages->showPopup();
    ASSERT_TRUE(w.cmbPassages->view()->isVisible());
    ChoosePassages(w.cmbPassages->count() - 1);
    // Pending events run while the list is still open; a box raised merely by a delayed call would
    // show up here.
    QApplication::processEvents();
    EXPECT_TRUE(boxes.empty()) << "not over the open list";
    w.cmbPassages->hidePopup();
    // A style may take its time to close the list, so the wait lets events run for up to two
    // seconds and ends as soon as the box arrives.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !boxes.empty(); }, 2000));
    EXPECT_EQ(Messages(), QStringList{GetMessageText("rc_rdp_enterpassages")});
    EXPECT_EQ(listOpenAtBox, std::vector<bool>{false});
    EXPECT_EQ(QApplication::focusWidget(), w.txtPassages);
    // The keys go to whatever has the focus, not straight to the passages, so the text proves
    // where typing lands.
    QTest::keyClicks(QApplication::focusWidget(), u"Gen 1-3"_qs);
    EXPECT_EQ(w.txtPassages->toPlainText(), u"Gen 1-3"_qs);
}

TEST_F(NewReadingPlanWizardTest, PathChosenInTheDialog) {
    TfrmNewReadingPlan& w = *wizard;
    const QString user = GetUserDataFolder();
    const QString taken = user + u"taken.ovm"_qs;
    Write(taken, "x");
    // The first three answers are refused and the dialog is asked again each time: a file that
    // exists, a folder elsewhere, and one that begins with the user's folder but leaves it through
    // "..". The fourth is accepted.
    QStringList answers{taken, Root(u"elsewhere/plan.ovm"_qs), user + u"../sibling/plan.ovm"_qs,
                        user + u"Mine.ovm"_qs};
    QStringList folders;
    // Stands in for the file dialog and notes the folder it is opened with. The empty answer keeps
    // a fifth call from taking out of an empty list.
    w.ChooseFile = [&](QWidget*, const QString& folder, const QString&) {
        folders << folder;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    w.ChoosePath();
    ASSERT_EQ(boxes.size(), 3u);
    // Only taken.ovm exists, not taken.rdp.ovm, so the name is looked up as chosen, before the
    // plan extension goes in.
    EXPECT_EQ(boxes[0].text, GetMessageText("rc_newmod_fileexists"));
    for (const TMessageBoxRequest& box : {boxes[1], boxes[2]}) {
        EXPECT_TRUE(box.text.startsWith(u"You cannot save your new module in that folder."_qs));
        EXPECT_TRUE(box.text.contains(u"  - "_qs + user + u"\r"_qs));
    }
    ASSERT_EQ(folders.size(), 4);
    EXPECT_EQ(folders[3], user);
    EXPECT_EQ(w.txtPath->text(), user + u"Mine.rdp.ovm"_qs);
    EXPECT_EQ(Config::Read(ReadingPlansSettings::kNewModuleFolder), user);
    // A title change no longer moves a path the user chose.
    w.txtTitle->setText(u"Other"_qs);
    EXPECT_EQ(w.txtPath->text(), user + u"Mine.rdp.ovm"_qs);
}

TEST_F(NewReadingPlanWizardTest, PopUpsOfTheSchedule) {
    TfrmNewReadingPlan& w = *wizard;
    w.GoNext();
    ChoosePassages(w.cmbPassages->count() - 1);
    // Choosing Custom has raised its box. It is dropped here so that the last line can ask for no
    // box at all from the pop-ups.
    boxes.clear();
    w.txtPassages->setPlainText(u"Gen\nExo 1-20"_qs);
    w.rbReadEach->setChecked(true);
    w.GoNext();
    ASSERT_EQ(w.CurrentPage(), TfrmNewReadingPlan::pgSchedule);
    // One amount can't serve two lines, so the single field gives way to the label for several
    // passages.
    EXPECT_FALSE(w.spnAmount->isVisible());
    EXPECT_TRUE(w.lblMultiPassages->isVisible());
    // Two lines without amounts: the per-passage pop-up opens.
    TfrmMultiPassages* multi = w.MultiPassagesPopup();
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->Rows().size(), 2u);
    EXPECT_EQ(multi->Rows()[1].Label->text(), u"Ex 1-20:"_qs);
    multi->Rows()[0].Amount->setValue(5);
    multi->Rows()[1].Amount->setValue(5);
    multi->close();
    // The pop-up is gone only after pending events have run; until then the wizard's pointer could
    // still be set.
    QApplication::processEvents();
    EXPECT_EQ(w.MultiPassagesPopup(), nullptr);
    // The amounts typed reach the builder once the pop-up closes, and Cycle, the last flag, is on
    // for both lines although the test never set it. Genesis, 50 chapters at 5 a day, gives the 10
    // sessions.
    EXPECT_EQ(w.Builder().PerPassage, (TPassageReadParams{{5, false, true}, {5, false, true}}));
    EXPECT_TRUE(w.lblQuickInfo->text().startsWith(u"Sessions: 10\n"_qs));

    w.ShowPreview(w.lblPreviewSchedule);
    TfrmRPPreview* preview = w.PreviewPopup();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->lvPreview->topLevelItemCount(), 10);
    EXPECT_EQ(preview->lvPreview->headerItem()->text(0), u"Date"_qs);
    // Column 0 is the date, so column 2 is the second line. Exodus 1-20 is finished after four
    // sessions, and the fifth, row 4, begins again with chapters 1-5.
    EXPECT_EQ(preview->lvPreview->topLevelItem(4)->text(2), u"Ex 1-5"_qs);
    preview->close();
    QApplication::processEvents();
    EXPECT_EQ(w.PreviewPopup(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(NewReadingPlanWizardTest, PredefinedPlanCopiedAndHeldByTheModuleManager) {
    using P = TfrmNewReadingPlan;
    // A template and an earlier plan of the user's.
    const QString templatePath = Program(u"Modules/template.rdp.ovm"_qs);
    QDir().mkpath(Program(u"Modules"_qs));
    {
        auto plan = TReadingPlan::CreateNew(templatePath, u"T"_qs, u"Psalms in a week"_qs, u"Seven days"_qs, "rvf");
        plan->SetAbout("<p>Read slowly.</p>");
        plan->BuildSchedule({{{MakeBCV(19, 1, 0), MakeBCV(19, 20, 0)}}, {{MakeBCV(19, 21, 0), MakeBCV(19, 40, 0)}}},
                            {});
        // CreateNew makes an ordinary plan; this entry in its config marks it as a template. The
        // block then closes the plan before the managers look at the file.
        sql_exec(plan->Connection(), "insert into config(name, value) values('template', '1')");
    }
    TReadingPlan::CreateNew(Program(u"Modules/mine.rdp.ovm"_qs), u"M"_qs, u"Mine"_qs, {}, "rvf")
        ->BuildSchedule({{{MakeBCV(43, 1, 0), 0}}}, {});
    // The file manager started in SetUp, before these modules were written, so it is restarted to
    // find them. The module manager comes after it, and then the wizard is reset to list the
    // plans.
    TFileManager::Finalize();
    TFileManager::Initialize();
    TModuleManager& modules = CreateModuleManager();
    ASSERT_EQ(modules.Templates().size(), 1u);

    TfrmNewReadingPlan& w = *wizard;
    w.ResetForShow(EncodeDate(2024, 1, 1));
    // The choice of the earlier showing stays.
    EXPECT_TRUE(w.rbPredefined->isEnabled());
    EXPECT_TRUE(w.rbCustom->isChecked());
    w.rbPredefined->setChecked(true);
    EXPECT_EQ(w.lstPlans->count(), 1); // templates only
    EXPECT_TRUE(w.lstPlans->item(0)->font().bold());
    // Templates are shown in bold and the user's own plans in italics; the latter appear only with
    // this box unticked.
    w.chkTemplatesOnly->setChecked(false);
    ASSERT_EQ(w.lstPlans->count(), 2);
    EXPECT_TRUE(w.lstPlans->item(1)->font().italic());
    w.chkTemplatesOnly->setChecked(true);

    w.GoNext();
    ASSERT_EQ(w.CurrentPage(), P::pgPredefined);
    EXPECT_FALSE(w.cmdNext->isEnabled());
    w.lstPlans->setCurrentRow(0);
    EXPECT_TRUE(w.cmdNext->isEnabled());
    w.GoNext();
    ASSERT_EQ(w.CurrentPage(), P::pgSchedule);
    EXPECT_TRUE(w.rbReadEach->isChecked());
    // The template already says what each session reads, so the amounts are hidden and the plan is
    // read session by session.
    EXPECT_FALSE(w.grpHowMuch->isVisible());
    w.chkNoCalendar->setChecked(true);
    EXPECT_FALSE(w.dtStart->isEnabled());
    w.GoNext();
    ASSERT_EQ(w.CurrentPage(), P::pgNames);
    EXPECT_EQ(w.txtTitle->text(), u"Psalms in a week"_qs);
    EXPECT_EQ(w.txtDescription->text(), u"Seven days"_qs);
    w.CreatePlan();
    ASSERT_EQ(w.result(), QDialog::Accepted);
    // The module manager holds the new plan, so the test keeps a plain pointer and doesn't delete
    // it.
    auto* plan = dynamic_cast<TReadingPlan*>(w.CreatedPlan());
    ASSERT_NE(plan, nullptr);
    EXPECT_TRUE(modules.ContainsModule(plan));
    EXPECT_EQ(plan->Path(), GetUserDataFolder() + u"Psalms in a week.rdp.ovm"_qs); // no "Reading Plans" folder
    // The template mark isn't copied, or the user's plan would turn up among the templates.
    EXPECT_FALSE(plan->IsTemplate());
    EXPECT_FALSE(plan->HasCalendar());
    EXPECT_EQ(plan->About(), "<p>Read slowly.</p>");
    ASSERT_EQ(plan->LoadSessions(true).size(), 2u);
    EXPECT_EQ(plan->LoadSessions(false)[1].Urls, QStringList{u"19.21.0-19.40.0"_qs});
    EXPECT_TRUE(boxes.empty());
}

TEST(ReadingPlanPopups, StayInsideTheWorkArea) {
    const QRect area(0, 0, 1000, 800);
    // A pop-up opens 2 below its anchor. One 300 wide at x 900 would pass the right edge, so it
    // moves to 698 and ends at 998, 2 inside. One 200 high at y 700 would end below 800, so it
    // moves up to 585 and ends at 785.
    EXPECT_EQ(PopupPosition({100, 100}, {300, 200}, area), QPoint(100, 102));
    EXPECT_EQ(PopupPosition({900, 100}, {300, 200}, area), QPoint(698, 102));
    EXPECT_EQ(PopupPosition({100, 700}, {300, 200}, area), QPoint(100, 585));
}

} // namespace
