#pragma once
#include <QFile>

// A memory figure of the process in KiB, read from /proc ("VmRSS:" now, "VmHWM:" at its peak); -1 where
// that is not available.
inline long statusKiB(const char *line)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(line))
            return l.mid(int(qstrlen(line))).trimmed().split(' ').first().toLong();
    return -1;
}

// The process's resident memory in KiB.
inline long residentKiB() { return statusKiB("VmRSS:"); }
// The most the process has held resident so far, in KiB.
inline long peakKiB() { return statusKiB("VmHWM:"); }
