#include "program/RunProgram.h"

#include "foundation/program/ovGlobals.h"
#include "platform/docking/PlatformChoice.h"
#include "program/ProgramServices.h"
#include "shell/window/ProgramMain.h"

#include <cstdio>
#include <exception>
#include <memory>

int RunProgram(int& argc, char** argv, TProgramGlobals& globals,
               const std::function<void(TProgramMainHooks& hooks)>& addHooks) {
    // The start may have made the application object already (TEarlyStart).
    std::unique_ptr<TOrvantoApplication> app;
    if (!QCoreApplication::instance()) {
        PreferXcbPlatform(argc, argv);
        app = std::make_unique<TOrvantoApplication>(argc, argv);
    }
    int result = 0;
    {
        TProgramServices services;
        TProgramMainHooks hooks = services.Hooks();
        if (addHooks)
            addHooks(hooks);
        try {
            result = ProgramMain(hooks);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            result = 1;
        }
    }
    // The exit save and the rest of the shutdown, while the application
    // object can still show a message.
    globals.Finalize();
    return result;
}
