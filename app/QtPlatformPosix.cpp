// The platform parts that differ on Linux and other POSIX desktops.
#include "app/QtPlatform.h"

#include <QProcess>
#include <QStandardPaths>

namespace Kvelar {

// The desktop's default application for the file; the path is one
// argument, never shell text.
bool QtPlatform::startViewer(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

QString QtPlatform::viewerName() const
{
    return QStringLiteral("xdg-open");
}

QString QtPlatform::userConfigDir() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

} // namespace Kvelar
