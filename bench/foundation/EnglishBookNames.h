#pragma once
// The English book names, patterns and reference words of the built-in
// language file, applied once for the benchmarks that read references.

#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/TbsPolyglotManager.h"

#include <QFile>
#include <QTemporaryDir>

inline void LoadEnglishBookNames() {
    static QTemporaryDir dir;
    static TbsPolyglotManager manager;
    static const bool loaded = [] {
        QFile resource(QStringLiteral(":/default_lng"));
        QFile english(dir.filePath(QStringLiteral("english.lng")));
        if (!resource.open(QIODevice::ReadOnly) || !english.open(QIODevice::WriteOnly))
            return false;
        english.write(resource.readAll());
        english.close();
        manager.SetLangsDir(dir.path());
        manager.SetCurrentLang(QStringLiteral("english"));
        ApplyLanguageBookNames("", dir.filePath(QStringLiteral("book.patterns.dat")));
        return true;
    }();
    (void)loaded;
}
