// Entry of the main program: the foundation first (folders, settings,
// language, crash reporter), then the application object, the services of
// the neighbouring subsystems and the views' factories, then the start-up
// sequence of the shell.

#include "foundation/program/ovGlobals.h"
#include "program/RunProgram.h"

#include <memory>

int main(int argc, char** argv) {
    const std::unique_ptr<TProgramGlobals> globals = TProgramGlobals::Start(argc, argv);
    if (!globals)
        return 1;
    return RunProgram(argc, argv, *globals);
}
