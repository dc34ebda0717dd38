// The import of version-2 personal data over a fake old database: what the
// dialog shows for a file's counts, the order of the steps with their
// messages, failing steps, and the clean-up of a note step that fails.

#include "prefs/appearance/V2NotesImport.h"
#include "prefs/appearance/uFrmMigrateV2Notes.h"
#include "shell/api/MainMessages.h"
#include "store/TModule.h"
#include "store/TVerseLists.h"
#include "tests/store/V2FakeDatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Str = std::string;
using namespace V2NotesImport;

// The run's services, recording in one list what happened in turn.
class NotesImport : public V2DatabaseTest {
protected:
    // Lays out an old database with empty tables and a host that records its calls. A test then
    // adds the rows it needs before it counts or runs.
    void SetUp() override {
        V2DatabaseTest::SetUp();
        // An old database holds every table; these are empty.
        old.Add("vl_default", {"title", "columns", "bibleorder", "vlid"}, {},
                {TV2FieldType::String, TV2FieldType::Integer, TV2FieldType::String, TV2FieldType::Integer});
        old.Add("vl_verses_default", {"vlid", "viFrom", "viTo", "vol"}, {},
                {TV2FieldType::Integer, TV2FieldType::Integer, TV2FieldType::Integer, TV2FieldType::Integer});
        old.Add("hl", {"volume_id"}, {}, {TV2FieldType::Integer});
        old.Add("fn_default", {"id", "text", "vindex", "Format"}, {},
                {TV2FieldType::Integer, TV2FieldType::Memo, TV2FieldType::Integer, TV2FieldType::Integer});
        old.Add("sn_default", {"id", "text", "vindex", "Format"}, {},
                {TV2FieldType::Integer, TV2FieldType::Memo, TV2FieldType::Integer, TV2FieldType::Integer});
        old.Add("sub_default", {"title", "comments", "type", "cid", "Format"}, {},
                {TV2FieldType::String, TV2FieldType::Memo, TV2FieldType::String, TV2FieldType::Integer,
                 TV2FieldType::Integer});
        old.Add("cat_default", {"pid", "sid", "title", "id"}, {},
                {TV2FieldType::Integer, TV2FieldType::Integer, TV2FieldType::String, TV2FieldType::Integer});
        // The new modules are written to this folder, and UserFiles lists it to show what a run
        // left behind.
        ASSERT_TRUE(QDir().mkpath(UserFolder()));
        // The three callbacks write to one list under different prefixes, so a test can check the
        // order between progress, messages and errors and not just their number.
        host.Progress = [this](const QString& text) { events.push_back("progress " + text.toStdString()); };
        host.SendToMainWindow = [this](int message) { events.push_back("send " + std::to_string(message)); };
        host.ShowError = [this](const QString& text) { events.push_back("error " + text.toStdString()); };
        // Looks at lists when it is called. Until a test makes that object the answer is null,
        // which makes the verse-list step fail; afterwards the same host gives a working
        // connection.
        host.VerseListsDatabase = [this]() -> sqlite3* { return lists ? lists->Connection() : nullptr; };
        host.HighlightsDatabase = []() -> sqlite3* { return nullptr; };
        host.UserDataFolder = UserFolder();
    }
    QString UserFolder() const { return PathOf(QStringLiteral("user")); }
    // Sorted by name, so the expected lists are alphabetical and do not follow the order in which
    // the modules were made.
    QStringList UserFiles() const { return QDir(UserFolder()).entryList(QDir::Files, QDir::Name); }
    // Gives the two subject tables one row each under the names SetUp used for empty ones. The
    // subject count becomes 1 while the other kinds stay at 0.
    void AddSubjects() {
        old.Add("sub_default", {"title", "comments", "type", "cid", "Format"},
                {{Str("Faith"), Str("by hearing"), Str("G"), 1, 1}});
        old.Add("cat_default", {"pid", "sid", "title", "id"}, {{0, 1, Str("Virtues"), 1}});
    }

    THost host;
    std::vector<std::string> events;
    std::unique_ptr<TVerseLists> lists;
    // One pattern for each kind, in the order of the kinds. The count replaces %d and the rest
    // stays as it is, so one subject reads "1 subjects".
    const std::array<QString, KindCount> patterns{
        QStringLiteral("%d lists"), QStringLiteral("%d marks"), QStringLiteral("%d footnotes"),
        QStringLiteral("%d verse notes"), QStringLiteral("%d subjects")};
};

TEST_F(NotesImport, AFileWithOnlySubjectNotes) {
    AddSubjects();
    // Takes the same path as the dialog: CountFile reads the numbers and MakeCountsView turns them
    // into texts and enabled states.
    const TCountsView view = MakeCountsView(CountFile(oldFile), patterns);
    for (int i = 0; i < KindCount; ++i)
        EXPECT_EQ(view.Kinds[size_t(i)].Enabled, i == SubjectNotes) << i;
    EXPECT_EQ(view.Kinds[SubjectNotes].CountText, QStringLiteral("1 subjects"));
    EXPECT_EQ(view.Kinds[Footnotes].CountText, QStringLiteral("0 footnotes"));
    // One kind with something in it is enough to allow the migration.
    EXPECT_TRUE(view.MigrateEnabled);

    // The empty braces set all entries to false; the loop then selects exactly the kinds the view
    // enabled.
    std::array<bool, KindCount> selected{};
    for (int i = 0; i < KindCount; ++i)
        selected[size_t(i)] = view.Kinds[size_t(i)].Enabled;
    const auto made = V2NotesImport::Run(oldFile, selected, host);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(QFileInfo(made[0]->Path()).fileName(), QStringLiteral("Subject-notes.gbk.ovm"));
    EXPECT_EQ(made[0]->GetModuleKind(), TModuleKind::Book);
    // Kinds that were not selected leave no event at all. The last entry is a progress call with
    // an empty text, which ends the run.
    EXPECT_EQ(events, (std::vector<std::string>{"progress Migrating subject notes...", "progress "}));
}

TEST_F(NotesImport, NoFileNoCounts) {
    // An empty path must be a normal case for CountFile: it gives a view with everything disabled
    // and raises nothing.
    const TCountsView view = MakeCountsView(CountFile(QString()), patterns);
    EXPECT_FALSE(view.MigrateEnabled);
    for (const TKindView& kind : view.Kinds)
        EXPECT_FALSE(kind.Enabled);
}

TEST_F(NotesImport, StepsRunInOrderAndAFailingStepLetsTheNextRun) {
    old.Add("vl_default", {"title", "columns", "bibleorder", "vlid"}, {{Str("Old list"), 1, Str("KJV"), 1}});
    old.Add("vl_verses_default", {"vlid", "viFrom", "viTo", "vol"}, {{1, 31102, 0, 0}});
    old.Add("fn_default", {"id", "text", "vindex", "Format"}, {{5, Str("a footnote"), 23146, 1}});
    old.Add("sn_default", {"id", "text", "vindex", "Format"}, {{3, Str("a verse note"), 1, 1}});
    AddSubjects();
    // No verse-lists file nor highlights file: both steps fail and report.
    const auto made = V2NotesImport::Run(oldFile, {true, true, true, true, true}, host);
    // Five steps announce themselves, two of them add an error, and the closing empty progress
    // makes eight.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0], "progress Migrating verse lists...");
    // rfind with position 0 can match only at the start, so this tests for a prefix. The reason
    // after the colon is left open, and the event is printed if the check fails.
    EXPECT_EQ(events[1].rfind("error Failed to migrate verse lists from version 2: ", 0), 0u) << events[1];
    EXPECT_EQ(events[2], "progress Migrating Bible highlighting...");
    EXPECT_EQ(events[3].rfind("error Failed to migrate Bible highlighting version 2: ", 0), 0u) << events[3];
    EXPECT_EQ(
        std::vector<std::string>(events.begin() + 4, events.end()),
        (std::vector<std::string>{"progress Migrating footnotes...", "progress Migrating verse notes...",
                                  "progress Migrating subject notes...", "progress "}));
    // Just the three note steps make modules; the two failed steps add no entry to the result.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(UserFiles(),
              (QStringList{QStringLiteral("Foot-notes.cmt.ovm"), QStringLiteral("Subject-notes.gbk.ovm"),
                           QStringLiteral("Verse-notes.cmt.ovm")}));
    // The result follows the order of the steps, so the footnotes come first whatever the file
    // names are.
    EXPECT_EQ(made[0]->Title(), QStringLiteral("My Foot-notes"));

    // Again: the next free names, with the verse lists merged into a file.
    lists = std::make_unique<TVerseLists>(PathOf(QStringLiteral("my.vsls.ovm")), nullptr, "verselists", true,
                                          QString());
    // Drops the first run's events, so that the list below describes the second run alone.
    events.clear();
    // Selects verse lists and verse notes. The first run's files are still in the folder, which is
    // what forces a new name for the verse notes.
    const auto again = V2NotesImport::Run(oldFile, {true, false, false, true, false}, host);
    // The refresh message comes after the verse-list step has announced itself and before the next
    // step starts. The first run, where that step failed, sent none.
    EXPECT_EQ(events, (std::vector<std::string>{"progress Migrating verse lists...",
                                                "send " + std::to_string(WM_OV_REFRESHVERSELISTS),
                                                "progress Migrating verse notes...", "progress "}));
    // Verse lists go into the existing verse-list file and yield no module, so two successful
    // steps return one entry.
    ASSERT_EQ(again.size(), 1u);
    // The number goes before the whole double extension: "Verse-notes.cmt.ovm" is taken, so the
    // next name is "Verse-notes(1).cmt.ovm".
    EXPECT_EQ(QFileInfo(again[0]->Path()).fileName(), QStringLiteral("Verse-notes(1).cmt.ovm"));
}

TEST_F(NotesImport, ANoteStepThatFailsLeavesNoModuleFile) {
    // The footnotes' table lacks its text: the conversion raises after the
    // module file was made. No notes at all: the file goes too.
    old.Add("fn_default", {"id", "vindex"}, {{5, 23146}});
    // Runs two note steps that end without a module for different reasons: the footnotes fail, and
    // the verse notes have an empty table.
    auto made = V2NotesImport::Run(oldFile, {false, false, true, true, false}, host);
    EXPECT_TRUE(made.empty());
    // The footnotes' progress and error, the verse notes' progress and the closing empty progress.
    // An empty table is not an error and reports none.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(
        events[1].rfind("error There were some errors during the conversion of your footnotes to the new "
                        "version. Please, report this error.\r",
                        0),
        0u)
        << events[1];
    EXPECT_EQ(events[2], "progress Migrating verse notes...");
    // An empty result alone would not show that the files are gone, so the folder is checked too;
    // any names left in it are printed.
    EXPECT_TRUE(UserFiles().isEmpty()) << UserFiles().join(u',').toStdString();
}

TEST_F(NotesImport, TheDialogShowsCountsAndHandsTheModulesOver) {
    AddSubjects();
    TfrmMigrateV2Notes dialog;
    dialog.Host = host;
    // Takes the place of the file chooser, so the click on the browse button returns the old
    // database at once.
    dialog.BrowseFile = [this] { return oldFile; };
    dialog.PrepareShow();
    // No file has been chosen yet, so neither the button nor the subject box may be usable.
    EXPECT_FALSE(dialog.MigrateButton()->isEnabled());
    EXPECT_FALSE(dialog.Check(SubjectNotes)->isEnabled());
    dialog.findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->click();
    EXPECT_EQ(dialog.SourceFile(), oldFile);
    for (int i = 0; i < KindCount; ++i) {
        // The three states go together: a kind with a count above zero is enabled, ticked and
        // bold, and the others are none of these.
        EXPECT_EQ(dialog.Check(i)->isEnabled(), i == SubjectNotes) << i;
        EXPECT_EQ(dialog.Check(i)->isChecked(), i == SubjectNotes) << i;
        EXPECT_EQ(dialog.Check(i)->font().bold(), i == SubjectNotes) << i;
    }
    // The dialog uses its own text for the count, not the patterns of this fixture.
    EXPECT_EQ(dialog.CountLabel(SubjectNotes)->text(),
              QStringLiteral("There are 1 notes on generic subject in the selected file"));
    // Fatal, because click() on a disabled button does nothing and the checks after it would fail
    // for a misleading reason.
    ASSERT_TRUE(dialog.MigrateButton()->isEnabled());
    dialog.MigrateButton()->click();
    // The dialog was never executed, so this result comes from the button's handler closing it as
    // accepted.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.CreatedModules.size(), 1u);
    // Unticked: nothing runs, the result is still OK.
    dialog.Check(SubjectNotes)->setChecked(false);
    // Removes what the first click left, so that an empty list and the events below can be laid to
    // the second click.
    dialog.CreatedModules.clear();
    events.clear();
    dialog.MigrateButton()->click();
    EXPECT_TRUE(dialog.CreatedModules.empty());
    // Even a run with nothing selected makes the closing progress call, and it is the only trace
    // of the run.
    EXPECT_EQ(events, std::vector<std::string>{"progress "});
}

} // namespace
