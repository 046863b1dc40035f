#pragma once

// What the process holds, for the benchmarks that weigh memory: the heap in use, a line of
// /proc/self/status, and the kernel's high-water mark of resident memory set back to the present.

#include <malloc.h>

#include <QByteArray>
#include <QFile>

namespace qv::bench {

inline qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// A size of /proc/self/status, its field named with the colon ("VmRSS:", "VmHWM:"), in bytes; 0 when it
// cannot be read.
inline qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Free heap pages handed back, then the high-water mark set to the resident size; false when it
// cannot be.
inline bool resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // 5 resets the peak to the current resident size.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace qv::bench
