// The repository list and the catalogue as the web service sends them: any
// bytes read both ways; a refused body gives nothing, and every package read
// has members.

#include "FuzzSupport.h"
#include "modules/download/ovDownloadModules.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const TDLRepository& repository : DownloadModules::ParseRepositories(body))
        FUZZ_CHECK(!repository.URL.isEmpty() && !repository.Description.isEmpty() && repository.Official);
    const TDLCatalogue catalogue = DownloadModules::ParseCatalogue(body);
    if (!catalogue.Valid)
        FUZZ_CHECK(catalogue.Modules.isEmpty() && catalogue.Packages.isEmpty());
    for (const TDLPackage& package : catalogue.Packages)
        FUZZ_CHECK(!package.Members.isEmpty());
    for (const TDLModuleInfo& module : catalogue.Modules)
        FUZZ_CHECK(!module.Author.isEmpty() && (module.Sha256.isEmpty() || module.Sha256.size() == 64));
    return 0;
}
