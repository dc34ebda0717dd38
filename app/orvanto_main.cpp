// Entry of the main program: the foundation first (folders, settings,
// language, crash reporter), then the application object, the services of
// the neighbouring subsystems and the views' factories, then the start-up
// sequence of the shell. What the foundation's start tells the user before
// the program's windows exist reaches the screen through TEarlyStart.

#include "foundation/program/ovGlobals.h"
#include "program/EarlyStart.h"
#include "program/RunProgram.h"

#include <memory>

int main(int argc, char** argv) {
    TEarlyStart early(argc, argv);
    const std::unique_ptr<TProgramGlobals> globals = TProgramGlobals::Start(argc, argv);
    if (!globals)
        return early.StartFailed();
    return RunProgram(argc, argv, *globals);
}
