#pragma once
// The resident set of this process, read from /proc: what the memory benchmarks compare.

#include <QFile>
#include <QList>

#include <unistd.h>

// Kilobytes resident now; 0 where /proc cannot be read.
inline long ResidentKilobytes()
{
    QFile Status(QStringLiteral("/proc/self/statm"));
    if (!Status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> Fields = Status.readAll().split(' ');
    return Fields.size() > 1 ? Fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
