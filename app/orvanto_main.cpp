// Entry of the main program. The reading window arrives with the shell; until
// then the program starts its foundation and stores the way the shell will,
// lists the Bibles it found and shows one verse of the default Bible.

#include "foundation/program/PendingInstalls.h"
#include "foundation/versification/ovConst.h"
#include "foundation/program/ovGlobals.h"
#include "markup/tags/Filters.h"
#include "search/SearchBnfParser.h"
#include "store/StartupServices.h"
#include "store/TFileManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

namespace {

// Runs FinalizeGlobals however main is left.
struct FoundationShutdown {
    ~FoundationShutdown() { FinalizeGlobals(); }
};

// Start-up services of a program without windows: progress goes to the
// terminal, no folder can be picked.
class ConsoleStartup final : public IStartupServices {
public:
    void AddProgress(int) override {}
    void SetStatusText(const QString& text) override { std::printf("%s\n", qPrintable(text)); }
    QString BrowseForFolder(const QString&) override { return {}; }
    // The volume manager says so itself (Terminated()).
    void TerminateApplication() override {}
};

// Registers the services while it lives, however the scope is left.
class StartupServicesScope {
public:
    explicit StartupServicesScope(IStartupServices& services) : FPrevious(SetStartupServices(&services)) {}
    ~StartupServicesScope() { SetStartupServices(FPrevious); }
    StartupServicesScope(const StartupServicesScope&) = delete;
    StartupServicesScope& operator=(const StartupServicesScope&) = delete;

private:
    IStartupServices* FPrevious;
};

TVolumeManager& CreateVolumes() {
    ConsoleStartup startup;
    StartupServicesScope registered(startup);
    return CreateVolumeManager();
}

void ShowBibles() {
    TVolumeManager& volumes = CreateVolumes();
    if (volumes.Count() == 0) {
        std::printf("No Bible was found. Bibles (.ont, .ot, .nt) are looked for in the program folder's "
                    "\"Bibles\" folder and in the user's data folder.\n");
        return;
    }
    std::printf("Bibles:\n");
    for (TVolume* volume : volumes.Volumes())
        std::printf("  %s\n", qPrintable(volume->ShortTitle()));
    if (TVolume* volume = volumes.DefaultVolume()) {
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
    std::printf("Orvanto %s\n", ORVANTO_VERSION);
    int result = 0;
    try {
        RegisterFindSearchWord();
        ProcessPendingModuleInstalls();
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
