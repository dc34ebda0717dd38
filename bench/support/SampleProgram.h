#pragma once
// A portable program folder with copies of the sample Bible (their target
// defines ORVANTO_SAMPLE_BIBLE), HOME and the XDG folders in the temporary
// folder too, and the volume manager over it: for the benchmarks of views.
// Given a folder of modules, copies of its modules too, with the module
// manager over them.

#include "foundation/program/ovGlobals.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TVolumeManager.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>

class TSampleProgram {
public:
    // One copy of the sample Bible under each name.
    explicit TSampleProgram(const QStringList& names, const QString& modulesFolder = {}) {
        const char* variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
        for (const char* variable : variables)
            setenv(variable, QFile::encodeName(FRoot.filePath(QString::fromLatin1(variable))).constData(), 1);
        bool ready = FRoot.isValid() && QDir().mkpath(Program(QStringLiteral("Bibles")));
        QFile compact(Program(QStringLiteral("compact")));
        ready = ready && compact.open(QIODevice::WriteOnly);
        for (const QString& name : names)
            ready = ready
                    && QFile::copy(QStringLiteral(ORVANTO_SAMPLE_BIBLE),
                                   Program(QStringLiteral("Bibles/%1.ont").arg(name)));
        if (!modulesFolder.isEmpty()) {
            ready = ready && QDir().mkpath(Program(QStringLiteral("Modules")));
            for (const QString& file : QDir(modulesFolder).entryList({QStringLiteral("*.ovm")}, QDir::Files))
                ready = ready && QFile::copy(modulesFolder + u'/' + file, Program(QStringLiteral("Modules/") + file));
        }
        if (!ready)
            return;
        InitGlobals(Program(QStringLiteral("orvanto")), {Program(QStringLiteral("orvanto"))});
        TFileManager::Initialize();
        TVolumeManager& manager = CreateVolumeManager();
        for (const QString& name : names)
            if (TVolumePtr volume = manager.FindByName(name))
                FVolumes.push_back(volume);
        FReady = FVolumes.size() == size_t(names.size());
        if (!modulesFolder.isEmpty())
            FModules = &CreateModuleManager();
    }
    ~TSampleProgram() {
        FVolumes.clear();
        if (FModules)
            FreeModuleManager();
        FreeVolumeManager();
        TFileManager::Finalize();
        ResetGlobals();
    }
    TSampleProgram(const TSampleProgram&) = delete;
    TSampleProgram& operator=(const TSampleProgram&) = delete;

    // Every copy was made and opened.
    bool Ready() const { return FReady; }
    // The first count copies, in the order named.
    TVolumes Volumes(int count) const { return TVolumes(FVolumes.begin(), FVolumes.begin() + count); }

private:
    QString Program(const QString& name) const { return FRoot.filePath(QStringLiteral("program/")) + name; }
    QTemporaryDir FRoot;
    TVolumes FVolumes;
    TModuleManager* FModules = nullptr;
    bool FReady = false;
};
