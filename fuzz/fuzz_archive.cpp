// Archives handed to the installer: whatever the bytes, listing and
// extracting every listed entry ends with a clear answer, and nothing is
// written outside the destination folder (a link inside it to a folder
// outside is there to be followed, and must not be); an entry stopped by
// the limits, or one that does not decrypt, leaves no file, and no entry
// reports a size past the bound.
// Input: one byte of modes (bit 0: keep the entries' folders; bits 1-2: the
// file's extension, ".zip", ".7z", ".tar.gz" or ".bin"), then the archive.

#include "FuzzSupport.h"

#include "modules/download/ovZipUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

QString Sandbox, Destination, Outside;

// Every file and link below the sandbox but outside the destination, with
// its size, in a fixed order.
QStringList OutsideDestination() {
    QStringList out;
    QDirIterator it(Sandbox, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = QDir(Sandbox).relativeFilePath(entry.filePath());
        if (!relative.startsWith(QLatin1String("out/")))
            out += relative + u'=' + QString::number(entry.isSymLink() ? -1 : entry.size());
    }
    out.sort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    Sandbox = Fuzz::TemporaryFolder() + QStringLiteral("/archive/");
    Destination = Sandbox + QStringLiteral("out/");
    Outside = Sandbox + QStringLiteral("outside/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 256 * 1024)
        return 0;
    const uint8_t modes = data[0];
    static const char* const extensions[] = {".zip", ".7z", ".tar.gz", ".bin"};
    QDir(Sandbox).removeRecursively();
    QDir().mkpath(Destination);
    QDir().mkpath(Outside);
    Fuzz::WriteFile(Outside + QStringLiteral("keep.ovm"), "keep");
    QFile::link(Outside, Destination + QStringLiteral("linked"));
    const QString archive = Sandbox + QStringLiteral("input") + QLatin1String(extensions[(modes >> 1) & 3]);
    Fuzz::WriteFile(archive, Fuzz::Bytes(data + 1, size - 1));
    const QStringList before = OutsideDestination();

    const TArchivePasswordCallback password = [](const QString&, QString& pw) {
        pw = QStringLiteral("pw");
        return ARCHIVE_S_OK;
    };
    // Small inputs may unpack to much: the limits keep an entry to a few
    // megabytes, and one stopped by them leaves no file.
    TArchiveLimits limits;
    limits.MaxSize = 4 * 1024 * 1024;
    limits.MaxRatio = 4;
    QStringList items;
    TArchiveFormat format = TArchiveFormat::None;
    try {
        format = ListArchiveItems(archive, items, password);
    } catch (const EArchiveError&) {
        // An outside program it needs is missing or did not answer.
        FUZZ_CHECK(items.isEmpty());
    }
    FUZZ_CHECK(IsArchiveFormatSet(format) || items.isEmpty());
    // The examination's road reads the file through the session's waits:
    // the same listing.
    try {
        TArchiveSession session;
        session.Waiting = [] { return true; };
        QStringList waited;
        const TArchiveFormat waitedFormat = ListArchiveItems(archive, waited, password, &session);
        FUZZ_CHECK(waitedFormat == format && waited == items && !session.Cancelled);
    } catch (const EArchiveError&) {
    }
    for (qsizetype i = 0; i < items.size() && i < 16; ++i) {
        const QString written = Destination + (modes & 1 ? items[i] : items[i].section(u'/', -1));
        const bool existed = QFileInfo(written).exists();
        try {
            const TExtractResult result =
                ExtractArchiveItem(archive, format, items[i], password, {}, modes & 1, Destination, limits);
            FUZZ_CHECK(result.Size <= limits.MaxSize);
            // Stopped by a limit, or not decrypted: nothing of the entry stays.
            FUZZ_CHECK((!result.OverLimit() && result.Status != TExtractStatus::WrongPassword) || existed ||
                       !QFileInfo(written).isFile());
            limits.Unpacked += result.Size;
        } catch (const EArchiveError&) {
        }
    }
    FUZZ_CHECK(OutsideDestination() == before);
    return 0;
}
