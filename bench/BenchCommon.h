#pragma once

// Shared by the benchmark programs.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// A memory figure of /proc/self/status ("VmHWM:", "VmRSS:"), in MB; -1
// where the system does not say.
inline double statusMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Peak resident memory of this process.
inline double peakMegabytes()
{
    return statusMegabytes("VmHWM:");
}

// Resident memory of this process now.
inline double residentMegabytes()
{
    return statusMegabytes("VmRSS:");
}

// Writes a generated file, making its folders.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
