#pragma once

// Small file helpers shared by the tests.
#include "core/TextCodec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

inline QByteArray cp1251(const QString &text)
{
    return *Kvelar::encodeText(text, Kvelar::Encoding::Cp1251);
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a fixture file, making its folders.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

// Copies a folder's files below `to`, making its folders. The copies are
// writable, as a modder's own copy is, even where the source is read-only
// (Windows, unlike root on Linux, refuses to write a read-only file).
inline void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            qFatal("cannot copy fixture %s", qPrintable(source));
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    }
}

// Every file below the folders with its bytes: what a test compares before
// and after to see which files a write changed.
inline QMap<QString, QByteArray> filesBelow(const QStringList &roots)
{
    QMap<QString, QByteArray> files;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            files.insert(file, readBytes(file));
        }
    }
    return files;
}

// The files whose bytes differ between two such pictures, relative to `base`.
inline QStringList changedFiles(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after, const QString &base)
{
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed << QDir(base).relativeFilePath(it.key());
    }
    return changed;
}

