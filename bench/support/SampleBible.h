#pragma once
// The sample Bible that the build makes, for the benchmarks that read it
// (their target defines ORVANTO_SAMPLE_BIBLE), with the volume caches in a
// temporary folder of the run.

#include "foundation/program/ovGlobals.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

inline const QString& SampleBiblePath() {
    static const QString path = QStringLiteral(ORVANTO_SAMPLE_BIBLE);
    return path;
}

// The shared data folder follows $XDG_DATA_HOME, read when the cache folder
// is first asked for. False, with the benchmark skipped, when the caches
// cannot be private or there is no sample Bible.
inline bool SampleBibleReady(benchmark::State& state) {
    static const QTemporaryDir data;
    static const bool prepared = [] {
        setenv("XDG_DATA_HOME", QFile::encodeName(data.path()).constData(), 1);
        return QDir().mkpath(GetCacheFolder());
    }();
    if (!prepared || !GetCacheFolder().startsWith(data.path())) {
        state.SkipWithError("no private cache folder");
        return false;
    }
    if (!QFileInfo::exists(SampleBiblePath())) {
        state.SkipWithError("no sample Bible");
        return false;
    }
    return true;
}
