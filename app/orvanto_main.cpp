// Entry of the main program: the foundation first (folders, settings,
// language, crash reporter), then the application object, the services of
// the neighbouring subsystems and the views' factories, then the start-up
// sequence of the shell.

#include "foundation/program/ovGlobals.h"
#include "platform/docking/PlatformChoice.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramServices.h"
#include "shell/api/ShellServices.h"

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
    const std::unique_ptr<TProgramGlobals> globals = TProgramGlobals::Start(argc, argv);
    if (!globals)
        return 1;
    PreferXcbPlatform(argc, argv);
    TOrvantoApplication app(argc, argv);
    TProgramServices services;
    TProgramMainHooks hooks = services.Hooks();
    int result = 0;
    try {
        result = ProgramMain(hooks);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    SetModuleManagement(nullptr);
    // The exit save and the rest of the shutdown, while the application
    // object can still show a message.
    globals->Finalize();
    return result;
}
