// The repository list and the catalogue as the web service sends them: any
// bytes read both ways; a refused body gives nothing, and every package read
// has members. What reads goes into the download window's grid model, as
// installed in every module's version: each row's state, texts and groups
// (packages may name any module, themselves among them).

#include "FuzzSupport.h"
#include "modules/download/DownloadGrid.h"
#include "modules/download/ovDownloadModules.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // The bound keeps a run short; the window's is far higher.
    constexpr int MaxEntries = 2000;
    const TDLRepositories repositories = DownloadModules::ParseRepositories(body, MaxEntries);
    FUZZ_CHECK(repositories.size() <= MaxEntries);
    for (const TDLRepository& repository : repositories)
        FUZZ_CHECK(!repository.URL.isEmpty() && !repository.Description.isEmpty() && repository.Official);
    const TDLCatalogue catalogue = DownloadModules::ParseCatalogue(body, MaxEntries);
    if (!catalogue.Valid)
        FUZZ_CHECK(catalogue.Modules.isEmpty() && catalogue.Packages.isEmpty() && !catalogue.Error.isEmpty());
    int entries = int(catalogue.Modules.size() + catalogue.Packages.size());
    for (const TDLPackage& package : catalogue.Packages) {
        FUZZ_CHECK(!package.Members.isEmpty());
        entries += int(package.Members.size());
    }
    FUZZ_CHECK(entries <= MaxEntries);
    for (const TDLModuleInfo& module : catalogue.Modules)
        FUZZ_CHECK(!module.Author.isEmpty() && (module.Sha256.isEmpty() || module.Sha256.size() == 64));

    static TGridModel* grid = new TGridModel;
    QList<TInstalledTitle> installed;
    for (const TDLModuleInfo& module : catalogue.Modules)
        installed.append({module.Identifier, module.VersionWord});
    grid->SetCatalogue(catalogue.Modules, catalogue.Packages, installed);
    for (int row = 0; row < int(catalogue.Modules.size()); ++row) {
        (void)grid->State(row);
        (void)grid->IsNew(row);
        for (int column = 0; column < TGridModel::ColumnCount - 1; ++column)
            (void)grid->CellText(row, column);
    }
    for (int column : {0, 1, 5}) {
        grid->SetGroupColumn(column);
        FUZZ_CHECK(grid->rowCount() <= int(catalogue.Modules.size()));
    }
    return 0;
}
