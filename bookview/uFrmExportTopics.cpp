/*
 * Drives the dialog that writes topics of one or several modules into a single file. Prepare
 * stores the modules with one list of topic ids for each; a click on the export button then asks
 * for a file name, checks its format, confirms overwriting and hands over to ExportTo. There the
 * topics are converted into an in-memory document, hyperlinks are removed if wanted, and the
 * finished bytes are written in one step. The dialog must be prepared before it is shown, and it
 * stays open after an export, so the stored ids are not changed by one.
 */
#include "bookview/uFrmExportTopics.h"

#include "bookview/BookViewSettings.h"
#include "bookview/TopicExport.h"
#include "foundation/base/FileIO.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/EscWatch.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/ui/uWait.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/RenderSettings.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVWaitingWork.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <numeric>

namespace {

int Ask(QWidget* owner, const QString& text, int flags) {
    return AppMessageBox(text, flags, owner);
}

} // namespace

// The captions are set in English first and translated by the last statement, so a new widget has
// to be created before that call. Prepare extends an already translated caption and therefore has
// to run after the constructor.
TFrmExportTopics::TFrmExportTopics(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("FrmExportTopics"));
    setWindowTitle(QStringLiteral("Export Topics"));
    lblWhich = Named(new QLabel(QStringLiteral("Which topics do you want to export?"), this), "lblWhich");
    QFont bold = lblWhich->font();
    bold.setBold(true);
    lblWhich->setFont(bold);
    optSelected = Named(new QRadioButton(QStringLiteral("Export selected topics"), this), "optSelected");
    optAll = Named(new QRadioButton(QStringLiteral("Export all topics"), this), "optAll");
    optAll->setChecked(true);
    lblOptions = Named(new QLabel(QStringLiteral("Export Options"), this), "lblOptions");
    lblOptions->setFont(bold);
    chkHeadings =
        Named(new QCheckBox(QStringLiteral("Include topic subject as heading"), this), "chkHeadings");
    chkHeadings->setChecked(true);
    chkRemoveHyperlinks =
        Named(new QCheckBox(QStringLiteral("Remove hyperlinks"), this), "chkRemoveHyperlinks");
    chkRemoveHyperlinks->setChecked(true);
    chkResetHyperlinkStyle =
        Named(new QCheckBox(QStringLiteral("Reset hyperlinked text to default format"), this),
              "chkResetHyperlinkStyle");
    chkResetHyperlinkStyle->setChecked(true);
    cmdExport = Named(new QPushButton(QStringLiteral("Export..."), this), "cmdExport");
    cmdExport->setDefault(true);
    cmdClose = Named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");
    // Without this, Close would become the default button when it gets the focus, and Enter would
    // close the dialog instead of exporting.
    cmdClose->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblWhich);
    for (QWidget* w : std::initializer_list<QWidget*>{optSelected, optAll}) {
        auto* row = new QHBoxLayout;
        row->addSpacing(GlobalUtils::ScaleFrom96DPI(16));
        row->addWidget(w);
        layout->addLayout(row);
    }
    layout->addSpacing(GlobalUtils::ScaleFrom96DPI(8));
    layout->addWidget(lblOptions);
    for (QWidget* w :
         std::initializer_list<QWidget*>{chkHeadings, chkRemoveHyperlinks, chkResetHyperlinkStyle}) {
        auto* row = new QHBoxLayout;
        // The reset option is indented twice as far because it depends on the check box above it:
        // 32 units against 16, scaled to the screen.
        row->addSpacing(GlobalUtils::ScaleFrom96DPI(w == chkResetHyperlinkStyle ? 32 : 16));
        row->addWidget(w);
        layout->addLayout(row);
    }
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    resize(GlobalUtils::ScaleFrom96DPI(380), sizeHint().height());

    // Both boxes start checked and enabled, so following the toggled signal is enough to keep them
    // in step; no first synchronisation is needed.
    connect(chkRemoveHyperlinks, &QCheckBox::toggled, chkResetHyperlinkStyle, &QWidget::setEnabled);
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExportClick(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TFrmExportTopics::~TFrmExportTopics() = default;

void TFrmExportTopics::Execute(QWidget* owner, const TModules& modules,
                               const std::vector<std::vector<int>>& topicIds, bool allowAll) {
    TFrmExportTopics dialog(owner);
    dialog.Prepare(modules, topicIds, allowAll);
    dialog.exec();
}

void TFrmExportTopics::Prepare(const TModules& modules, const std::vector<std::vector<int>>& topicIds,
                               bool allowAll) {
    FModules = modules;
    FTopicIds = topicIds;
    // ExportTo reads the ids by module index, so there must be exactly one list per module.
    // Missing lists are added empty and surplus ones are dropped.
    FTopicIds.resize(FModules.size());
    optAll->setEnabled(allowAll);
    // Disabling "all topics" does not uncheck it, and ExportTo looks at the check mark alone.
    // Checking the other button moves the mark, as the two exclude each other.
    if (!allowAll)
        optSelected->setChecked(true);
    // Sums the ids over the modules: lists of 3, 0 and 2 ids give a caption ending in "(5)". The
    // count is added to the caption as it stands, so Prepare belongs to a fresh dialog, as Execute
    // makes it.
    const int count = std::accumulate(FTopicIds.begin(), FTopicIds.end(), 0,
                                      [](int n, const std::vector<int>& ids) { return n + int(ids.size()); });
    optSelected->setText(
        FormatMessage(QStringLiteral("%s (%d)"), {optSelected->text(), QString::number(count)}));
}

QString TFrmExportTopics::AskFileName() {
    if (PickFileName)
        return PickFileName();
    QFileDialog dialog(this, windowTitle(), StartFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(TopicExport::FileTypeFilters());
    // The chosen file type gives the extension of a name typed without
    // one (a fixed default suffix would be Word's whatever the type).
    // The overwrite question is the dialog's own, after the format check.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString fileName =
        TopicExport::WithTypeExtension(dialog.selectedFiles().front(), dialog.selectedNameFilter());
    // The folder is remembered as soon as a name is chosen, before the format and overwrite
    // checks, so the next dialog starts there even if this export is then declined.
    Config::Write(BookViewSettings::kExportTopicsFolder, QFileInfo(fileName).absolutePath());
    return fileName;
}

QString TFrmExportTopics::StartFolder() {
    // The remembered folder may have been deleted or be on a drive that is gone, so it is used
    // only while it still is a directory.
    const QString last = Config::Read(BookViewSettings::kExportTopicsFolder);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void TFrmExportTopics::cmdExportClick() {
    const QString fileName = AskFileName();
    if (fileName.isEmpty())
        return;
    // The format first: a name the export cannot write leaves an existing
    // file as it is, without asking to overwrite it.
    if (TopicExport::FormatOf(fileName) == TopicExport::TFormat::Unsupported) {
        Ask(this, FormatMessage(GetMessageText("rc_msg_exporttopics_format_err"), {fileName}),
            MB_ICONWARNING);
        return;
    }
    // Any answer other than Yes returns to the open dialog with the existing file untouched.
    if (QFileInfo::exists(fileName) &&
        Ask(this, FormatMessage(GetMessageText("rc_msg_exporttopics_fileexists"), {fileName}),
            MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    ExportTo(fileName);
}

void TFrmExportTopics::ExportTo(const QString& fileName) {
    const Utils::TWaitCursor cursor;
    TfrmWait* wait = SharedWaitForm();
    wait->SetMessage(GetMessageText("rc_msg_exporttopics_exporting"));
    wait->show();
    TEscWatch watch(this);
    // Declared outside the try block so that its destructor hides the wait window and restores the
    // status text on each way out, including the early return when waiting is given up.
    struct TRestore {
        TfrmWait* Wait;
        ~TRestore() {
            Wait->hide();
            Utils::RestoreStatusText();
        }
    } restore{wait};

    try {
        // The sheet is declared before the document built on it and is thus destroyed after it.
        TRVStyle sheet;
        TopicExport::PrepareStyle(sheet);
        RvApplyTextEngine(&sheet);
        TRVDocument document(sheet);

        // Works on a copy: "all topics" replaces the lists here, while the chosen ids must survive
        // for a later export from the same dialog.
        std::vector<std::vector<int>> ids = FTopicIds;
        if (optAll->isChecked())
            for (size_t m = 0; m < FModules.size(); ++m) {
                if (!FModules[m]->TopicsLoaded())
                    FModules[m]->LoadTopicList(FlatTopicLevel);
                ids[m] = FModules[m]->GetTopicIdsInTreeOrder();
            }
        TopicExport::TOptions options;
        options.Headings = chkHeadings->isChecked();
        options.RemoveHyperlinks = chkRemoveHyperlinks->isChecked();
        options.ResetHyperlinkStyle = chkResetHyperlinkStyle->isChecked();
        // The headings' font has its own default: the platform's face.
        options.HeadingFont = Config::Read(RenderSettings::kFontStudyName, QString());
        if (options.HeadingFont.isEmpty())
            options.HeadingFont = PlatformDefaultFontName();
        TopicExport::TProgress progress;
        progress.LoadTopic = LoadTopic;
        progress.OnTopic = [](int position, int count) {
            Utils::ShowStatusText(FormatMessage(GetMessageText("rc_msg_exporttopics_converting"),
                                                {QString::number(position), QString::number(count)}));
        };
        // Returning true asks the conversion to stop. Events are processed first so that a waiting
        // key press reaches the watch; Esc alone is not enough, the user must also confirm with
        // Yes.
        progress.Abort = [&] {
            watch.ProcessEvents();
            if (!(EscPressed ? EscPressed() : watch.EscPressed()))
                return false;
            if (Ask(this, GetMessageText("rc_msg_exporttopics_abort"), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
            watch.DropHeldKeys();
            return true;
        };
        TopicExport::Convert(document, FModules, ids, options, progress);
        if (options.RemoveHyperlinks)
            TopicExport::RemoveHyperlinks(document, options.ResetHyperlinkStyle);

        const QString writing = FormatMessage(GetMessageText("rc_msg_exporttopics_writing_file"), {fileName});
        Utils::ShowStatusText(writing);
        std::string bytes;
        // Failures while saving or writing are caught here and reported with their own message;
        // those of the conversion before it reach the outer handler and its general text.
        try {
            // The pictures are waited for with the window answering; given
            // up, nothing is written and nothing more is said.
            wait->hide();
            TWaitingWork waiting(this, writing);
            if (!waiting.Run([&](TWaitingWork::TProgress&) {
                    bytes = TopicExport::Save(document, TopicExport::FormatOf(fileName));
                }))
                return;
            // Whole or not at all: an existing file survives a failure.
            WriteFileAtomically(fileName, bytes);
        } catch (const std::exception& e) {
            // The program's own exceptions carry their text as a QString; for others what() is
            // read as UTF-8.
            const QString message = dynamic_cast<const Exception*>(&e)
                                        ? static_cast<const Exception&>(e).Message()
                                        : QString::fromUtf8(e.what());
            Ask(this, GetMessageText("rc_msg_exporttopics_conversion_failed") + u'\n' + message,
                MB_ICONERROR);
        }
    } catch (const std::exception&) {
        Ask(this, GetMessageText("rc_mp_rtf_err"), MB_ICONERROR);
    }
}
