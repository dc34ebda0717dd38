// Real-world metafiles drawn as the picture viewer draws them (Metafile::Render
// at the natural size): every WMF and EMF of a folder, one benchmark each
// ("SharedFile/NAME"). The folder is the one ORVANTO_METAFILES names, else
// ../shared/metafiles/files beside the source tree; the files are not part of
// the project, and without the folder nothing is registered and a line says
// so. Counters: the file's bytes, drawn (1 or 0), image (the bytes of the
// image drawn) and peak (how far the resident memory rose at its highest
// during one drawing, made after a first one has loaded the fonts).

#include "bench/metafile/SharedFilesBench.h"

#include "bench/metafile/DrawBench.h"
#include "bench/support/ResidentMemory.h"
#include "platform/metafile/Metafile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

void DrawFile(benchmark::State& state, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the file cannot be read");
        return;
    }
    const QByteArray bytes = file.readAll();
    const qint64 image = Metafile::Render(bytes).sizeInBytes();
    qint64 peak = 0;
    {
        const TResidentRise rise;
        benchmark::DoNotOptimize(Metafile::Render(bytes));
        peak = rise.Peak();
    }
    DrawBench::Draw(state, bytes);
    state.counters["image"] = double(image);
    state.counters["peak"] = double(peak);
}

} // namespace

namespace SharedFilesBench {

QString Folder() {
    const QByteArray named = qgetenv("ORVANTO_METAFILES");
    return named.isEmpty() ? QStringLiteral(ORVANTO_SOURCE_DIR "/../shared/metafiles/files")
                           : QString::fromLocal8Bit(named);
}

QFileInfoList Files() {
    return QDir(Folder()).entryInfoList({QStringLiteral("*.wmf"), QStringLiteral("*.emf")},
                                        QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
}

void Register() {
    const QFileInfoList files = Files();
    if (files.isEmpty()) {
        std::fprintf(
            stderr,
            "SharedFile: no WMF or EMF files in %s (ORVANTO_METAFILES names another folder); skipped\n",
            qPrintable(QDir::cleanPath(QDir(Folder()).absolutePath())));
        return;
    }
    for (const QFileInfo& info : files) {
        const QString path = info.absoluteFilePath();
        const std::string name = "SharedFile/" + info.fileName().toStdString();
        benchmark::RegisterBenchmark(name.c_str(), [path](benchmark::State& state) {
            DrawFile(state, path);
        })->Unit(benchmark::kMillisecond);
    }
}

} // namespace SharedFilesBench
