// Game paths on Windows: the file system itself ignores letter case and the
// trailing blanks and dots of a name, so a path is used as written.
#include "core/GamePaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace Kvelar {

bool readDiskFile(const QString &path, QByteArray &bytes, QString *identity)
{
    // Judged before opening: a device or a pipe is no file to read whole.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.read(file.size());
    if (identity)
        *identity = QFileInfo(path).canonicalFilePath().toCaseFolded();
    return true;
}

QList<DiskEntry> listDiskFolder(const QString &folder, QString *stamp)
{
    QList<DiskEntry> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        entries.append(DiskEntry{it.fileName(), it.fileInfo().isDir()});
    }
    if (stamp)
        *stamp = diskFileStamp(folder);
    return entries;
}

QString diskFileStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return QString::number(info.isDir() ? -1 : info.size()) + QLatin1Char('@')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

QString nativeGamePath(const QString &gamePath)
{
    return QDir::toNativeSeparators(gamePath);
}

QString joinGamePath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('\\') + name;
}

QString resolveDiskPath(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

QString resolveWritablePath(const QString &path)
{
    // A file only an archive holds is written (copied out) at its own spelling.
    const QString existing = resolveExistingPath(path);
    return existing.isEmpty() ? path : existing;
}

// Nothing to remember: no lookup lists a folder.
FolderListingCache::FolderListingCache()
    : m_outer(nullptr)
{
}

FolderListingCache::~FolderListingCache() = default;

QString FolderListingCache::match(const QString &, const QString &)
{
    return {};
}

} // namespace Kvelar
