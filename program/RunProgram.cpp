#include "program/RunProgram.h"

#include "foundation/program/ovGlobals.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/docking/PlatformChoice.h"
#include "program/ProgramServices.h"
#include "shell/window/ProgramMain.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

// How long the end waits for a background picture still being drawn (a
// stopped drawing ends at its next step; a file still being read may not).
constexpr int DrawingsEndWait = 500; // ms

} // namespace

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
    // A background picture still being drawn does not hold the end: its
    // drawing is stopped at its next step, and the application it draws
    // with must not go under it. Once the settings are saved it has a moment
    // to end; if it has not (a file that does not answer), the process ends
    // here.
    if (!RvEndBackgroundDrawings(DrawingsEndWait)) {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
