#include "core/GamePaths.h"

#include <QDir>
#include <QFileInfo>


namespace Kvelar {

bool gameFileExists(const QString &path)
{
    const QString resolved = resolveExistingPath(path);
    return !resolved.isEmpty() && QFileInfo(resolved).isFile();
}

QString gameFolderOf(const QString &gamePath)
{
    if (gamePath.trimmed().isEmpty())
        return {};
    const QString native = nativeGamePath(gamePath);
    const QString existing = resolveExistingPath(native);
    return QDir::cleanPath(QFileInfo(existing.isEmpty() ? native : existing).absoluteFilePath());
}

namespace {

QString cleanGamePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

} // namespace

bool sameGamePath(const QString &a, const QString &b)
{
    return cleanGamePath(a).compare(cleanGamePath(b), Qt::CaseInsensitive) == 0;
}

bool isInsideGameFolder(const QString &file, const QString &folder)
{
    const QString root = cleanGamePath(folder), path = cleanGamePath(file);
    return path.size() > root.size() && path.startsWith(root, Qt::CaseInsensitive)
           && (root.endsWith(QLatin1Char('/')) || path[root.size()] == u'/');
}

QString shownGamePath(const QString &file, const QString &gameFolder)
{
    if (gameFolder.isEmpty() || !isInsideGameFolder(file, gameFolder))
        return QDir::toNativeSeparators(file);
    const QString root = cleanGamePath(gameFolder);
    return QDir::toNativeSeparators(cleanGamePath(file).mid(root.size() + (root.endsWith(QLatin1Char('/')) ? 0 : 1)));
}

} // namespace Kvelar
