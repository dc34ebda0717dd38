// A printer's PPD as a CUPS server hands it out: its trays are read without
// a crash, each with a number.

#include "FuzzSupport.h"

#include "prefs/print/PrinterTrays.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = QDir(Fuzz::TemporaryFolder()).filePath(QStringLiteral("input.ppd"));
    Fuzz::WriteFile(path, Fuzz::Bytes(data, size));
    for (const TPaperEntry& tray : PrinterTrays::FromPpd(path))
        FUZZ_CHECK(tray.Number > 0 && !tray.Choice.isEmpty());
    return 0;
}
