/*
 * Finds a regular file through the shared path lookup; a folder does not count.
 */
#include "core/GamePaths.h"

#include <QFileInfo>

namespace Kvelar {

bool gameFileExists(const QString &path)
{
    const QString resolved = resolveExistingPath(path);
    return !resolved.isEmpty() && QFileInfo(resolved).isFile();
}

} // namespace Kvelar
