#pragma once

// Shared by the benchmark programs.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <limits>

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

// Reads every file once: the floor for any reading of them. Gives the time
// and, in `bytes`, what was read.
inline qint64 readAllOnce(const QStringList &files, qint64 *bytes)
{
    QElapsedTimer timer;
    timer.start();
    *bytes = 0;
    for (const QString &path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            *bytes += file.readAll().size();
    }
    return timer.nsecsElapsed();
}

// A job timed in a fresh process of this program, so that its peak memory
// is its own. The worker prints one line "TIME PEAK COUNT BASE" (ns, MB, a
// word, MB before the job), then the files the job read, one a line.
struct Figures
{
    qint64 time = 0, floor = 0, bytes = 0;
    double peak = 0, base = 0;
    QString count;
    qsizetype files = 0;
};

inline void printFigures(qint64 time, double peak, const QString &count, double base, const QStringList &files)
{
    QTextStream out(stdout);
    out << time << ' ' << peak << ' ' << QString(count).replace(u' ', QChar(0xA0)) << ' ' << base << '\n'; // a blank of the count kept
    for (const QString &path : files)
        out << path << '\n';
}

// Runs the worker with `arguments` and reads one plain read of its files,
// the best of `reads` warm runs, beside its figures.
inline Figures runWorker(const QStringList &arguments, int reads = 15)
{
    QProcess worker;
    worker.start(QCoreApplication::applicationFilePath(), arguments);
    worker.waitForFinished(-1);
    QStringList lines = QString::fromUtf8(worker.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList figures = lines.value(0).split(' ');
    if (!lines.isEmpty())
        lines.removeFirst();
    Figures f;
    f.time = figures.value(0).toLongLong();
    f.peak = figures.value(1).toDouble();
    f.count = figures.value(2).replace(QChar(0xA0), u' ');
    f.base = figures.value(3).toDouble();
    f.files = lines.size();
    f.floor = std::numeric_limits<qint64>::max();
    for (int i = 0; i < reads; ++i)
        f.floor = std::min(f.floor, readAllOnce(lines, &f.bytes));
    return f;
}
