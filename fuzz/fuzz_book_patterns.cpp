// The cache file of book-name patterns: whatever it holds under a matching
// signature, loading it gives a usable pattern list (a damaged cache is
// rebuilt from the language files).

#include "FuzzSupport.h"

#include "foundation/lang/BookPatterns.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/TTntStringList.h"

#include <QFile>

namespace {

QString CachePath;
QByteArray Signature; // the last line of a cache the program wrote

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    CachePath = Fuzz::TemporaryFolder() + QStringLiteral("/fuzz.patterns.dat");
    Fuzz::UseEnglishBookNames(CachePath);
    QFile cache(CachePath);
    if (!cache.open(QIODevice::ReadOnly))
        std::abort();
    QByteArray written = cache.readAll();
    while (written.endsWith('\n') || written.endsWith('\r'))
        written.chop(1);
    Signature = written.mid(written.lastIndexOf('\n') + 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile cache(CachePath);
        if (!cache.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        cache.write(reinterpret_cast<const char*>(data), qint64(size));
        cache.write("\r\n" + Signature + "\r\n");
    }
    LoadBookPatterns("", CachePath);
    TBCVRs refs;
    std::vector<int> starts, ends;
    Utils::ParseVerseRefs(QStringLiteral("John 3:16; Gen 1:1"), refs, starts, ends);
    return 0;
}
