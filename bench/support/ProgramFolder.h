#pragma once
// A portable program folder in a temporary folder, with copies of files the
// build made into the program folder (the sample Bibles and modules; the
// benchmark's target defines ORVANTO_PROGRAM_FOLDER), and HOME and the XDG
// folders in the temporary folder too.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <initializer_list>

class TProgramFolder {
public:
    // The files by their paths in the program folder ("Modules/mhcc.ovm").
    explicit TProgramFolder(std::initializer_list<const char*> files) {
        const char* variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
        for (const char* variable : variables)
            setenv(variable, QFile::encodeName(FRoot.filePath(QString::fromLatin1(variable))).constData(), 1);
        setenv("XDG_RUNTIME_DIR", QFile::encodeName(FRoot.path()).constData(), 1);
        FReady = FRoot.isValid() && QDir().mkpath(Program(QString()));
        QFile compact(Program(QStringLiteral("compact")));
        FReady = FReady && compact.open(QIODevice::WriteOnly);
        const QString source = QStringLiteral(ORVANTO_PROGRAM_FOLDER "/");
        for (const char* name : files) {
            const QString target = Program(QLatin1String(name));
            FReady = FReady && QDir().mkpath(QFileInfo(target).path()) &&
                     QFile::copy(source + QLatin1String(name), target);
        }
    }

    bool Ready() const { return FReady; }
    QString Program(const QString& name) const { return FRoot.filePath(QStringLiteral("program/")) + name; }

private:
    QTemporaryDir FRoot;
    bool FReady = false;
};
