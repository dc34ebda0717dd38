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
        return MB_OK | MB_ICONWARNING;
    case TStartupProblem::BibleNotOpened:
    case TStartupProblem::NoValidBibles:
        break;
    }
    return MB_OK | MB_ICONERROR;
}

// Start-up services of a program without windows: progress goes to the
// terminal, problems and questions to the program's message boxes, no folder
// can be picked.
class ConsoleStartup final : public IStartupServices {
public:
    void AddProgress(int) override {}
    void SetStatusText(const QString& text) override { std::printf("%s\n", qPrintable(text)); }
    void ReportProblem(TStartupProblem problem, const QString& message) override {
        AppMessageBox(message, ProblemBoxFlags(problem));
    }
    bool AskForBibleFolder(const QString& question) override {
        return AppMessageBox(question, MB_YESNO | MB_ICONINFORMATION) == IDYES;
    }
    QString BrowseForFolder(const QString&) override { return {}; }
    // The volume manager says so itself (Terminated()).
    void TerminateApplication() override {}
};

void ShowBibles() {
    TVolumeManager& volumes = CreateVolumeManager();
    if (volumes.Count() == 0) {
        std::printf("No Bible was found. Bibles (.ont, .ot, .nt) are looked for in the program folder's "
                    "\"Bibles\" folder and in the user's data folder.\n");
        return;
    }
    std::printf("Bibles:\n");
    for (const TVolumePtr& volume : volumes.Volumes())
        std::printf("  %s\n", qPrintable(volume->ShortTitle()));
    if (const TVolumePtr volume = volumes.DefaultVolume()) {
        std::string text = volume->GetVerseText(GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 16));
        Filters::StripTagsInPlace(text);
        std::printf("\nJohn 3:16 (%s): %s\n", qPrintable(volume->ShortTitle()), text.c_str());
    }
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
        ShowBibles();
        std::printf("\nThe reading window is not built yet: this build reads Bibles, settings and language "
                    "files, but shows no window.\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    FreeVolumeManager();
    TFileManager::Finalize();
    // The exit save and the rest of the shutdown, while the application
    // object can still show a message.
    FinalizeGlobals();
    return result;
}
