// What the outside programs that read archives print: 7-Zip's "-slt"
// listing, lsar's JSON listing and its JSON answer to a test. Any bytes read
// each way; every entry read has a name, a size that is not negative and,
// from lsar, an index; the cost stays linear in the input.
// Input: one byte of modes (bits 0-1: 7-Zip, lsar's listing, lsar's test),
// then the program's output.

#include "FuzzSupport.h"
#include "modules/download/ovSevenZip.h"
#include "modules/download/ovUnar.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1024 * 1024)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QList<ArchiveTool::TEntry> entries;
    switch (data[0] & 3) {
    case 0: {
        QString type;
        entries = SevenZip::ParseListing(text, &type);
        // An entry is at least its "Path = x" line.
        FUZZ_CHECK(entries.size() <= text.size() / 9 + 1);
        FUZZ_CHECK(!type.contains(u'\n'));
        break;
    }
    case 1: {
        int error = 0;
        entries = Unar::ParseListing(text, nullptr, &error);
        for (const ArchiveTool::TEntry& entry : entries)
            FUZZ_CHECK(entry.Index >= 0);
        break;
    }
    default: {
        const Unar::TCheck check = Unar::ParseTest(text);
        FUZZ_CHECK(check == Unar::TCheck::Ok || check == Unar::TCheck::WrongPassword ||
                   check == Unar::TCheck::Damaged);
        break;
    }
    }
    for (const ArchiveTool::TEntry& entry : entries) {
        FUZZ_CHECK(!entry.Path.isEmpty());
        FUZZ_CHECK(entry.Size >= 0 && (entry.Sized || entry.Size == 0));
        FUZZ_CHECK(entry.Nanoseconds >= 0 && entry.Nanoseconds < 1000000000);
    }
    return 0;
}
