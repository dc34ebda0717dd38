// The queue of module installs left for the next start: whatever its lines
// say, only plain files in the installer's own extraction folders move, and
// only into the module folders; nothing outside them is written, moved or
// deleted, and no link (the extraction folder holds one to a file outside
// and one to a folder outside) ends up among the modules.
// Input: the queue's lines ("target=source"), in which "$U", "$C", "$T" and
// "$O" stand for the user's module folder, the shared module folder, an
// extraction folder of the installer and a folder outside all of them.

#include "FuzzSupport.h"
#include "foundation/program/PendingInstalls.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/FileUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

QString Outside, Extraction;

void Write(const QString& path, std::string_view bytes) {
    QDir().mkpath(QFileInfo(path).path());
    Fuzz::WriteFile(path, bytes);
}

// The files under the folder with their contents, in a fixed order.
QStringList Contents(const QString& folder) {
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                    QDir::Name)) {
        if (entry.isDir() && !entry.isSymLink()) {
            out += entry.fileName() + u'/';
            out += Contents(entry.filePath());
        } else {
            QFile file(entry.filePath());
            out += entry.fileName() + u'=' +
                   QString::fromLatin1(file.open(QIODevice::ReadOnly) ? file.readAll().toHex() : "?");
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    Fuzz::StartProgram();
    Outside = Fuzz::TemporaryFolder() + QStringLiteral("/outside/");
    Extraction = InstallStagingFolder() + QStringLiteral("ovinstmod_fuzz/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4000)
        return 0;
    QDir(Outside).removeRecursively();
    QDir(Extraction).removeRecursively();
    for (const QString& folder : {GetUserDataFolder(), GetCommonDataFolder()})
        QDir(folder).removeRecursively();
    Write(Outside + QStringLiteral("keep.ovm"), "keep");
    Write(Outside + QStringLiteral("Books/deep.ovm"), "deep");
    Write(Extraction + QStringLiteral("Books/new.ovm"), "new");
    Write(Extraction + QStringLiteral("other.ovm"), "other");
    Write(GetCommonDataFolder() + QStringLiteral("Books/old.ovm"), "old");
    QFile::link(Outside + QStringLiteral("keep.ovm"), Extraction + QStringLiteral("link.ovm"));
    QFile::link(Outside, Extraction + QStringLiteral("linked"));
    const QStringList before = Contents(Outside);

    QByteArray queue(reinterpret_cast<const char*>(data), qsizetype(size));
    queue.replace("$U", QFile::encodeName(GetUserDataFolder()));
    queue.replace("$C", QFile::encodeName(GetCommonDataFolder()));
    queue.replace("$T", QFile::encodeName(Extraction));
    queue.replace("$O", QFile::encodeName(Outside));
    Write(PendingInstallsFileName(), queue.toStdString());
    ProcessPendingModuleInstalls();

    FUZZ_CHECK(Contents(Outside) == before);
    for (const QString& folder : {GetUserDataFolder(), GetCommonDataFolder()}) {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            FUZZ_CHECK(path.startsWith(InstallStagingFolder()) || !QFileInfo(path).isSymLink());
        }
    }
    return 0;
}
