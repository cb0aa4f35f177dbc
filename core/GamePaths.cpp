#include "core/GamePaths.h"

#include <QFile>
#include <QFileInfo>

namespace Kvelar {

// The system's own name for an open file (GamePathsPosix/Windows.cpp).
QString openFileIdentity(const QFile &file);

bool gameFileExists(const QString &path)
{
    const QString resolved = resolveExistingPath(path);
    return !resolved.isEmpty() && QFileInfo(resolved).isFile();
}

bool readRegularFile(const QString &path, QByteArray &bytes, QString *identity)
{
    // Judged before opening: opening a FIFO for reading blocks until a
    // writer comes.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    bytes = file.read(size);
    if (identity)
        *identity = openFileIdentity(file);
    return true;
}

} // namespace Kvelar
