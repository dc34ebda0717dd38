/*
 * Installs the program-wide services on construction and supplies hooks that set and clear the
 * markup modules. The hooks hold a plain pointer to an object owned here, so this must outlive
 * their use.
 */
#include "shell/ProgramServices.h"

#include "foundation/ui/ApplicationFonts.h"
#include "markup/links/MarkupModules.h"
#include "markup/links/StoreMarkupModules.h"
#include "shell/BibleViewAdapter.h"
#include "shell/ModuleFileTypes.h"
#include "shell/ShellServices.h"

TProgramServices::TProgramServices()
    : FFileTypes(std::make_unique<TModuleFileTypes>()), FMarkupModules(std::make_unique<TStoreMarkupModules>()) {
    InstallApplicationFontRegistrar();
    SetModuleManagement(FFileTypes.get());
    RegisterBibleViewFactory();
}

// Clears the global pointer before the members, FFileTypes among them, are destroyed.
TProgramServices::~TProgramServices() { SetModuleManagement(nullptr); }

TProgramMainHooks TProgramServices::Hooks() {
    TProgramMainHooks hooks;
    hooks.CreateDataModules = [markup = FMarkupModules.get()] { SetMarkupModules(markup); };
    hooks.FreeDataModules = [] { SetMarkupModules(nullptr); };
    return hooks;
}
