#pragma once
// The main program once main() has started the foundation: orvanto runs it,
// and so do the tools that time or picture the real start-up.

#include <functional>

class TProgramGlobals;
struct TProgramMainHooks;

// The platform choice and the application object (unless the start made
// one), every factory and service (TProgramServices), the start-up sequence
// with the caller's additions to its hooks (a tool's own event loop), then
// the exit save while the application object still lives. Answers the exit code: ProgramMain's, or 1
// after the message on stderr when an error leaves it. A background picture
// still being drawn half a second after the save ends the process there,
// with that code (see RvEndBackgroundDrawings).
int RunProgram(int& argc, char** argv, TProgramGlobals& globals,
               const std::function<void(TProgramMainHooks& hooks)>& addHooks = {});
