// Entry of the main program. The reading window arrives with the shell; until
// then the program starts its foundation and stores the way the shell will,
// lists the Bibles it found and shows one verse of the default Bible.

#include "foundation/base/ScopedHook.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/PendingInstalls.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/ApplicationFonts.h"
#include "foundation/versification/ovConst.h"
#include "markup/tags/Filters.h"
#include "search/SearchBnfParser.h"
#include "store/StartupServices.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "store/TFileManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <exception>

namespace {

// Runs FinalizeGlobals however main is left.
struct FoundationShutdown {
    ~FoundationShutdown() { FinalizeGlobals(); }
};

// The program's message box for each problem the stores report at start-up.
int ProblemBoxFlags(TStartupProblem problem) {
    switch (problem) {
    case TStartupProblem::ModulesDisabled:
    case TStartupProblem::BibleRequiresNewer:
    case TStartupProblem::ModuleRequiresNewer:
    case TStartupProblem::CacheNotWritable:
        return MB_OK | MB_ICONWARNING;
    case TStartupProblem::MigrationGuide:
        return MB_OK | MB_ICONINFORMATION;
    case TStartupProblem::BibleNotOpened:
    case TStartupProblem::NoValidBibles:
    case TStartupProblem::UserFileNotOpened:
    case TStartupProblem::MigrationFailed:
        break;
    }
    return MB_OK | MB_ICONERROR;
}

// Writes the text and a line end to the terminal, without the control
// characters a file's bytes may have brought into it.
void PrintLine(std::FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", TerminalText(text).toLocal8Bit().constData());
}

// Start-up services of a program without windows: progress goes to the
// terminal, problems to the program's message boxes. No folder can be
// picked, so the question for one is not asked: the program says where it
// looked for Bibles and ends.
class ConsoleStartup final : public IStartupServices {
public:
    void AddProgress(int) override {}
    void SetStatusText(const QString& text) override { PrintLine(stdout, text); }
    void ReportProblem(TStartupProblem problem, const QString& message) override {
        AppMessageBox(message, ProblemBoxFlags(problem));
    }
    bool AskForBibleFolder(const QString&) override { return false; }
    QString BrowseForFolder(const QString&) override { return {}; }
    // The volume manager says so itself (Terminated()).
    void TerminateApplication() override {}
};

// Lists the Bibles and shows one verse of the default one; false when no
// Bible can be used (the reason has been told).
bool ShowBibles() {
    TVolumeManager& volumes = CreateVolumeManager();
    if (volumes.Terminated()) {
        // The program folder is searched too, though only a portable copy
        // counts it among its roots.
        QStringList folders{GetProgramFolder()};
        const TTntStringList& roots = TFileManager::GetSearchRoots();
        for (int i = 0; i < roots.Count(); ++i)
            if (!folders.contains(roots[i]))
                folders.append(roots[i]);
        PrintLine(stderr, FormatMessage(GetMessageText("rc_msg_no_bible_in_folders"),
                                        {QStringLiteral("  ") + folders.join(QStringLiteral("\n  "))}));
        return false;
    }
    // None usable: the volume manager has said so.
    if (volumes.Count() == 0)
        return false;
    PrintLine(stdout, QStringLiteral("Bibles:"));
    for (const TVolumePtr& volume : volumes.Volumes())
        PrintLine(stdout, QStringLiteral("  ") + volume->ShortTitle());
    // Bibles are opened when first used: one damaged past its line count is
    // found here and told as the start-up tells of the others, and the next
    // Bible is shown instead.
    TVolumes candidates = TVolumeManager::MakeVolumes(volumes.DefaultVolume());
    candidates.insert(candidates.end(), volumes.Volumes().begin(), volumes.Volumes().end());
    IStartupServices* services = GetStartupServices();
    for (const TVolumePtr& volume : TVolumeManager::RemoveDuplicates(candidates)) {
        std::string text;
        try {
            text = volume->GetVerseText(GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 16));
        } catch (const EVolumeOpenError& e) {
            if (services)
                services->ReportProblem(TStartupProblem::BibleNotOpened, e.Message());
            continue;
        }
        Filters::StripTagsInPlace(text);
        const QString verse = volume->IsUtf8() ? QString::fromUtf8(text)
                                               : GlobalUtils::CodePageToWide(text, volume->Properties().CodePage());
        PrintLine(stdout, QStringLiteral("\nJohn 3:16 (%1): %2").arg(volume->ShortTitle(), verse));
        return true;
    }
    if (services)
        services->ReportProblem(TStartupProblem::NoValidBibles, GetMessageText("rc_msg_no_valid_bibles"));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    FoundationShutdown shutdown;
    // Before anything else: folders, settings, crash reporter, libraries.
    try {
        InitGlobals(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QCoreApplication app(argc, argv);
    // Fonts become the program's own only where a GUI application can use them.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        InstallApplicationFontRegistrar();
    std::printf("Orvanto %s\n", ORVANTO_VERSION);
    int result = 0;
    try {
        RegisterFindSearchWord();
        ProcessPendingModuleInstalls();
        ConsoleStartup startup;
        const TScopedHook<IStartupServices*> registered(SetStartupServices, &startup);
        TFileManager::Initialize();
        if (ShowBibles())
            std::printf("\nThe reading window is not built yet: this build reads Bibles, settings and language "
                        "files, but shows no window.\n");
        else
            result = 1;
    } catch (const std::exception& e) {
        PrintLine(stderr, QString::fromUtf8(e.what()));
        result = 1;
    }
    FreeVolumeManager();
    TFileManager::Finalize();
    // The exit save and the rest of the shutdown, while the application
    // object can still show a message.
    FinalizeGlobals();
    return result;
}
