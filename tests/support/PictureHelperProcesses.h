#pragma once
// The picture helpers this process started, as /proc shows them: their
// state, resident memory, limits and the system's memory killer's score.

#include "platform/metafile/PictureHelper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

struct TPictureHelperProcess {
    pid_t Pid = -1;
    char State = 0;   // R, S, D, T, ...
    qint64 Rss = 0;   // resident bytes (VmRSS)
};

// A file of /proc/<pid>; empty when it cannot be read (the process ended).
inline QByteArray ProcFile(pid_t pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The line of /proc/<pid>/status or /limits that starts with the name,
// its spaces made single; empty when not there.
inline QByteArray ProcLine(pid_t pid, const char* file, const char* name) {
    for (const QByteArray& line : ProcFile(pid, file).split('\n'))
        if (line.startsWith(name))
            return line.simplified();
    return {};
}

// The helpers alive now whose parent is this process.
inline std::vector<TPictureHelperProcess> PictureHelperProcesses() {
    std::vector<TPictureHelperProcess> helpers;
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        // "pid (name) state ppid ...": the name ends at the last ')'.
        const QByteArray stat = ProcFile(pid, "stat");
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < open || stat.mid(open + 1, close - open - 1) != PictureHelper::HelperName)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.value(1) != parent)
            continue;
        TPictureHelperProcess helper;
        helper.Pid = pid;
        helper.State = fields.value(0).isEmpty() ? char(0) : fields.value(0).at(0);
        helper.Rss = ProcLine(pid, "status", "VmRSS:").split(' ').value(1).toLongLong() * 1024;
        helpers.push_back(helper);
    }
    return helpers;
}
