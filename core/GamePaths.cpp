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

bool sameGamePath(const QString &a, const QString &b)
{
    const auto clean = [](const QString &path) {
        return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    };
    return clean(a).compare(clean(b), Qt::CaseInsensitive) == 0;
}

} // namespace Kvelar
