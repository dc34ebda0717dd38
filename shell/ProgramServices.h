#pragma once
// What the program sets up around the start-up sequence, after the
// application object exists: the font registrar, the desktop file types,
// the Bible-view factory, the markup layer's view of the stores and the
// program's skins. The main program and the start-up timer run the same
// set, so a timed start is the real one.

#include "shell/ProgramMain.h"

#include <memory>

class TBuiltInSkins;
class TModuleFileTypes;
class TStoreMarkupModules;

class TProgramServices {
public:
    TProgramServices();
    ~TProgramServices();
    TProgramServices(const TProgramServices&) = delete;
    TProgramServices& operator=(const TProgramServices&) = delete;

    // The hooks ProgramMain runs with: the data modules made after the
    // stores and taken back before they go. Callers may add their own.
    TProgramMainHooks Hooks();

private:
    std::unique_ptr<TModuleFileTypes> FFileTypes;
    std::unique_ptr<TStoreMarkupModules> FMarkupModules;
    std::unique_ptr<TBuiltInSkins> FSkins;
};
