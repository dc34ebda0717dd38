#pragma once
// How far a piece of work raises the process's resident memory at its
// highest, as Linux reports it (/proc/self/status): what malloc holds freed
// is given back to the system first, the high-water mark is reset to what is
// resident (/proc/self/clear_refs), and the mark after the work less what was
// resident before is the rise.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <malloc.h>

class TResidentRise {
public:
    // Made just before the work.
    TResidentRise() {
        malloc_trim(0);
        Before = Field("VmRSS:");
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        Reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    }
    // Bytes the resident memory rose by at its highest since; 0 where the
    // system does not let the mark be reset.
    qint64 Peak() const { return Reset ? std::max<qint64>(0, Field("VmHWM:") - Before) : 0; }

    // A "Vm...:" line of /proc/self/status in bytes; 0 when not there.
    static qint64 Field(const char* field) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong() *
                       1024;
        return 0;
    }

private:
    qint64 Before = 0;
    bool Reset = false;
};
