// The platform parts that differ on Windows.
#include "app/QtPlatform.h"

#include <QProcess>
#include <QStandardPaths>

#include <windows.h>

namespace Kvelar {
namespace {

QString windowsDir()
{
    wchar_t buffer[255];
    const UINT size = GetWindowsDirectoryW(buffer, 255);
    return size > 0 && size < 255 ? QString::fromWCharArray(buffer, int(size)) : QString();
}

} // namespace

// Notepad from the Windows directory, with the path as its one argument.
bool QtPlatform::startViewer(const QString &path)
{
    const QString notepad = windowsDir() + QStringLiteral("\\System32\\notepad.exe");
    return QProcess::startDetached(notepad, path.isEmpty() ? QStringList() : QStringList{path});
}

QString QtPlatform::viewerName() const
{
    return QStringLiteral("notepad.exe");
}

// The user's roaming settings folder.
QString QtPlatform::userConfigDir() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace Kvelar
