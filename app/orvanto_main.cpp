// Entry of the main program. The reading window arrives with the shell; until
// then the program sets up its foundation and tells what it can do.

#include "foundation/ovGlobals.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

namespace {

// Runs FinalizeGlobals however main is left.
struct FoundationShutdown {
    ~FoundationShutdown() { FinalizeGlobals(); }
};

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
    std::printf("The reading window is not built yet. This build has the foundation layer.\n");
    // The exit save and the rest of the shutdown, while the application
    // object can still show a message.
    FinalizeGlobals();
    return 0;
}
