/*
 * Lets the user pick an old notes file, shows how much of each kind it holds and runs the ticked
 * import steps. PrepareShow or the browse button sets FSource, and ShowCounts turns that file's
 * counts into the state of boxes, labels and start button. RunMigration reads the boxes back,
 * passes them with FSource and Host to V2NotesImport::Run, keeps the resulting modules in
 * CreatedModules and closes the dialog. Host and BrowseFile are replaceable callbacks for
 * everything the run and the file choice need from outside. PrepareShow belongs before each
 * showing, as it resets the source and drops earlier modules.
 */
#include "prefs/appearance/uFrmMigrateV2Notes.h"

#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "shell/api/MainMessages.h"
#include "store/TBibleHL.h"
#include "store/TModule.h"
#include "store/TUserDataManager.h"
#include "store/TVerseLists.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Name builds the object names of the row's widgets: "VLs" gives chkVLs, lblVLs and lblVLsHelp.
struct TKindTexts {
    const char* Name; // VLs, BHLs, ...
    const char* Check;
    const char* Count;
    const char* Help;
};

// Indexed by TKind, as are FChecks, FCounts, FHelps and the selection given to Run, so the order
// must follow the enum.
const TKindTexts KindTexts[V2NotesImport::KindCount] = {
    {"VLs", "Verse lists", "There are %d verse lists in the selected file",
     "Your verse lists are added to your current verse lists."},
    {"BHLs", "Bible formatting", "There are %d instances of Bible formatting",
     "Highlighting and formatting of Bible text are added to your current Bible formatting."},
    {"FNs", "Footnotes", "There are footnotes for %d verses in the selected file",
     "Your footnotes become a new commentary module."},
    {"VNs", "Verse notes", "There are verse notes for %d verses in the selected file",
     "Your verse, chapter and book notes become a new commentary module."},
    {"SNs", "Subject notes", "There are %d notes on generic subject in the selected file",
     "Your notes on subjects become a new book module, their categories its topic tree."},
};

// Goes from the data manager to the first lists file to its connection and gives null as soon as
// one of them is absent. Host holds the function and not its result, so the connection is looked
// up anew at each call.
sqlite3* VerseListsDb() {
    TUserDataManager* data = UserDataManager();
    TVerseLists* lists = data && data->GetVerseListsCount() > 0 ? data->GetVerseLists(0) : nullptr;
    return lists ? lists->Connection() : nullptr;
}

// The same lookup for the first highlights file: a missing manager, no files or a null entry all
// give null.
sqlite3* HighlightsDb() {
    TUserDataManager* data = UserDataManager();
    TBibleHL* hls = data && data->GetHighlightsCount() > 0 ? data->GetHighlights(0) : nullptr;
    return hls ? hls->Connection() : nullptr;
}

} // namespace

TfrmMigrateV2Notes::TfrmMigrateV2Notes(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmMigrateV2Notes"));
    setWindowTitle(QStringLiteral("Import personal notes from previous versions"));
    resize(560, 460);

    auto* lblIntro = new QLabel(
        QStringLiteral(
            "This will import the personal notes, verse lists and Bible formatting that you made with "
            "version 2 of the program into this version."),
        this);
    lblIntro->setObjectName(QStringLiteral("lblIntro"));
    lblIntro->setWordWrap(true);
    auto* lblStep1 = new QLabel(QStringLiteral("1. Choose the file \"user.edb\" of version 2:"), this);
    lblStep1->setObjectName(QStringLiteral("lblStep1"));
    lblFilename = new QLabel(this);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    lblFilename->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    auto* lblStep2 = new QLabel(QStringLiteral("2. Choose what to import:"), this);
    lblStep2->setObjectName(QStringLiteral("lblStep2"));

    auto* grid = new QGridLayout;
    // Each kind takes two grid rows: kind 2 has its box and count in row 4 and its help in row 5,
    // under the count.
    for (int i = 0; i < V2NotesImport::KindCount; ++i) {
        const TKindTexts& texts = KindTexts[i];
        FChecks[size_t(i)] = new QCheckBox(QString::fromLatin1(texts.Check), this);
        FChecks[size_t(i)]->setObjectName(QStringLiteral("chk") + QLatin1String(texts.Name));
        FCounts[size_t(i)] = new QLabel(QString::fromLatin1(texts.Count), this);
        FCounts[size_t(i)]->setObjectName(QStringLiteral("lbl") + QLatin1String(texts.Name));
        FHelps[size_t(i)] = new QLabel(QString::fromLatin1(texts.Help), this);
        FHelps[size_t(i)]->setObjectName(QStringLiteral("lbl") + QLatin1String(texts.Name) +
                                         QStringLiteral("Help"));
        FHelps[size_t(i)]->setWordWrap(true);
        grid->addWidget(FChecks[size_t(i)], i * 2, 0);
        grid->addWidget(FCounts[size_t(i)], i * 2, 1);
        grid->addWidget(FHelps[size_t(i)], i * 2 + 1, 1);
    }
    grid->setColumnStretch(1, 1);

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    cmdMigrate = new QPushButton(QStringLiteral("Start migration..."), this);
    cmdMigrate->setObjectName(QStringLiteral("cmdMigrate"));
    cmdMigrate->setDefault(true);
    cmdMigrate->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblIntro);
    layout->addSpacing(6);
    layout->addWidget(lblStep1);
    auto* file = new QHBoxLayout;
    file->addWidget(lblFilename, 1);
    file->addWidget(cmdBrowse);
    layout->addLayout(file);
    layout->addSpacing(6);
    layout->addWidget(lblStep2);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(lblMsg);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdMigrate);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, &TfrmMigrateV2Notes::cmdBrowseClick);
    connect(cmdMigrate, &QPushButton::clicked, this, &TfrmMigrateV2Notes::cmdMigrateClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Translation has to come before the patterns are copied, and the copy before the first
    // ShowCounts, which overwrites the label texts. Otherwise a pattern would be untranslated or
    // already hold a number in place of its %d.
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    // The count patterns as translated.
    for (int i = 0; i < V2NotesImport::KindCount; ++i)
        FPatterns[size_t(i)] = FCounts[size_t(i)]->text();

    // The run keeps the event loop busy, so repaint draws the text at once; setText alone would
    // only schedule the drawing.
    Host.Progress = [this](const QString& text) {
        lblMsg->setText(text);
        lblMsg->repaint();
    };
    Host.SendToMainWindow = [](int message) { SendMainMessage(message); };
    Host.ShowError = [](const QString& text) { AppMessageBox(text, MB_OK); };
    Host.VerseListsDatabase = VerseListsDb;
    Host.HighlightsDatabase = HighlightsDb;
    Host.UserDataFolder = GetUserDataFolder();
    // An empty string means that no file was chosen, which cmdBrowseClick takes as no change.
    BrowseFile = [this] {
        QFileDialog dialog(this);
        dialog.setNameFilter(GetMessageText("rc_v2notes_browsefilter"));
        dialog.setDefaultSuffix(QStringLiteral("edb"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front()
                   : QString();
    };
}

TfrmMigrateV2Notes::~TfrmMigrateV2Notes() = default;

// Source and label are set or cleared together, so the label names the file that RunMigration will
// use. An empty source is counted too and comes out as 0 for each kind.
void TfrmMigrateV2Notes::PrepareShow() {
    const QString defaultFile = QDir(GetProgramFolder()).filePath(QStringLiteral("user.edb"));
    if (QFileInfo(defaultFile).isFile()) {
        FSource = defaultFile;
        lblFilename->setText(QDir::toNativeSeparators(defaultFile));
    } else {
        FSource.clear();
        lblFilename->clear();
    }
    ShowCounts(FSource);
    CreatedModules.clear();
}

void TfrmMigrateV2Notes::ShowCounts(const QString& fileName) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The counts go into the stored patterns and not into the labels' own texts, which hold the
    // numbers of the last file.
    const V2NotesImport::TCountsView view =
        V2NotesImport::MakeCountsView(V2NotesImport::CountFile(fileName), FPatterns);
    for (int i = 0; i < V2NotesImport::KindCount; ++i) {
        const V2NotesImport::TKindView& kind = view.Kinds[size_t(i)];
        QCheckBox* check = FChecks[size_t(i)];
        // The box follows the new counts alone: a tick the user removed comes back when this runs
        // again for a file that has such data.
        check->setChecked(kind.Enabled);
        check->setEnabled(kind.Enabled);
        QFont font = check->font();
        font.setBold(kind.Enabled);
        check->setFont(font);
        FCounts[size_t(i)]->setText(kind.CountText);
        FCounts[size_t(i)]->setEnabled(kind.Enabled);
        FHelps[size_t(i)]->setEnabled(kind.Enabled);
    }
    cmdMigrate->setEnabled(view.MigrateEnabled);
    QApplication::restoreOverrideCursor();
}

// A kind is run only when its box is both enabled and ticked. The modules are moved, so
// CreatedModules owns them from here on. If Run throws, neither the move nor accept happens and
// the dialog stays open.
void TfrmMigrateV2Notes::RunMigration() {
    std::array<bool, V2NotesImport::KindCount> selected{};
    for (int i = 0; i < V2NotesImport::KindCount; ++i)
        selected[size_t(i)] = FChecks[size_t(i)]->isEnabled() && FChecks[size_t(i)]->isChecked();
    std::vector<std::unique_ptr<TModule>> made = V2NotesImport::Run(FSource, selected, Host);
    for (auto& module : made)
        CreatedModules.push_back(std::move(module));
    accept();
}

// Cancelling, or a BrowseFile that is not set, leaves the source, the label and the counts as they
// were.
void TfrmMigrateV2Notes::cmdBrowseClick() {
    const QString file = BrowseFile ? BrowseFile() : QString();
    if (file.isEmpty())
        return;
    FSource = file;
    lblFilename->setText(QDir::toNativeSeparators(file));
    ShowCounts(file);
}

// The catch lets control reach the lines that restore the cursor and clear the progress text after
// a std::exception as well. After a normal run accept has already been called by then.
void TfrmMigrateV2Notes::cmdMigrateClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        RunMigration();
    } catch (const std::exception& e) {
        // The steps report their own errors; this one escaped them.
        Host.ShowError(QString::fromUtf8(e.what()));
    }
    QApplication::restoreOverrideCursor();
    lblMsg->clear();
}
