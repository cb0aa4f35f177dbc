/*
 * Finds, reads and lists game files across two sources, the archives mounted for a game and the
 * loose files on disk. Lookups of a single file ask the mounted files first and fall back to the
 * disk, while a folder listing merges both. Paths for display and comparison are cleaned to
 * absolute ones and compared without regard to letter case.
 */
#include "core/GamePaths.h"

#include "core/VirtualFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace Kvelar {
namespace {

// The mounted files that answer for `path` and its spelling there.
std::shared_ptr<const VirtualFiles> virtualFile(const QString &path, QString *found)
{
    // Both steps must succeed: a mount that covers the path, then a file of that name in it. The
    // shared pointer keeps the mounted files alive while the caller uses them.
    QString relative;
    auto files = virtualFilesFor(path, &relative);
    if (!files)
        return nullptr;
    *found = files->findFile(relative);
    return found->isEmpty() ? nullptr : files;
}

} // namespace

// A mounted game answers first for the members it holds: the disk's loose
// files that win over them were registered when it was mounted (a member
// is found only where no loose file won), so the archives cost no lookups
// on disk.
QString resolveExistingPath(const QString &path)
{
    QString found;
    if (const auto files = virtualFile(path, &found))
        return nativeGamePath(files->root() + QLatin1Char('/') + found);
    const QString disk = resolveDiskPath(path);
    if (!disk.isEmpty() || path.isEmpty())
        return disk;
    QString relative;
    // Folders that exist only inside archives come last, since the lookup at the top finds files
    // alone.
    const auto files = virtualFilesFor(path, &relative);
    if (files && files->isFolder(relative))
        return nativeGamePath(files->root() + QLatin1Char('/') + relative);
    return {};
}

bool readRegularFile(const QString &path, QByteArray &bytes, QString *identity)
{
    QString found;
    if (const auto files = virtualFile(path, &found)) {
        // A mounted file that can't be read is a failure; the disk is not tried in its place.
        if (!files->read(found, bytes, nullptr))
            return false;
        // Folded to one letter case, so that different spellings of a path give the same identity.
        if (identity)
            *identity = QStringLiteral("archive:") + (files->root() + QLatin1Char('/') + found).toCaseFolded();
        return true;
    }
    return readDiskFile(path, bytes, identity);
}

bool gameFileExists(const QString &path)
{
    QString found;
    if (virtualFile(path, &found))
        return true;
    const QString disk = resolveDiskPath(path);
    // A folder of that name does not count.
    return !disk.isEmpty() && QFileInfo(disk).isFile();
}

// Here the disk's names go in first and win: with System.ltx on disk and system.ltx in an archive,
// only System.ltx is listed.
QStringList gameFilesIn(const QString &folder)
{
    QStringList names;
    const QString disk = resolveDiskPath(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!disk.isEmpty())
        names = QDir(disk).entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    QString relative;
    if (const auto files = virtualFilesFor(folder, &relative)) {
        QSet<QString> onDisk;
        for (const QString &name : std::as_const(names))
            onDisk.insert(name.toCaseFolded());
        for (const QString &name : files->filesIn(relative)) {
            if (!onDisk.contains(name.toCaseFolded()))
                names.append(name);
        }
    }
    // By the case-folded name, each folded once.
    std::vector<std::pair<QString, qsizetype>> keys;
    // Each folded name is paired with its place in the list, so the original spelling can be
    // fetched after sorting.
    keys.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(names[i].toCaseFolded(), i);
    // Stable, so names that differ only in letter case keep the order they were gathered in.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto &[key, at] : keys)
        sorted.append(names[at]);
    return sorted;
}

QString gameFileOrigin(const QString &path)
{
    QString found;
    const auto files = virtualFile(path, &found);
    return files ? files->origin(found) : QString();
}

// A path no mount answers for is returned as it is. An archived file is copied to the temporary
// folder, and an empty string means the copy could not be made.
QString viewableGamePath(const QString &path)
{
    QString found;
    const auto files = virtualFile(path, &found);
    if (!files)
        return path;
    QByteArray bytes;
    if (!files->read(found, bytes, nullptr))
        return {};
    // The origin becomes a folder name, so files of the same path from different origins don't
    // overwrite each other. Its colons are replaced, as Windows does not allow them in names.
    const QString copy = QDir::temp().filePath(QStringLiteral("kvelar-archives/") + QString(files->origin(found)).replace(QLatin1Char(':'), QLatin1Char('_'))
                                               + QLatin1Char('/') + found);
    // A copy from an earlier viewing was left read-only, and Windows won't delete such a file
    // until it is made writable.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
    QFile::remove(copy);
    QFile out(copy);
    if (!QDir().mkpath(QFileInfo(copy).path()) || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    out.close();
    // Read-only: a change made in the viewer would be lost with the copy.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return QDir::toNativeSeparators(copy);
}

QString withGameOrigin(const QString &shownPath, const QString &path)
{
    const QString origin = gameFileOrigin(path);
    return origin.isEmpty() ? shownPath : shownPath + QStringLiteral(" (") + origin + QLatin1Char(')');
}

QString gameFolderOf(const QString &gamePath)
{
    if (gamePath.trimmed().isEmpty())
        return {};
    const QString native = nativeGamePath(gamePath);
    // A folder that is not found still gives an absolute path, made from the name as typed.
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
    // The character after the root must be a separator, or /games/cop2/a.ltx would pass as inside
    // /games/cop. The folder itself is not inside itself.
    return path.size() > root.size() && path.startsWith(root, Qt::CaseInsensitive)
           && (root.endsWith(QLatin1Char('/')) || path[root.size()] == u'/');
}

QString shownGamePath(const QString &file, const QString &gameFolder)
{
    if (gameFolder.isEmpty() || !isInsideGameFolder(file, gameFolder))
        return QDir::toNativeSeparators(file);
    const QString root = cleanGamePath(gameFolder);
    // Cuts the root and the separator after it: for C:/Games/CoP, 12 characters long, the rest
    // starts at 13. A root that ends in a slash already includes the separator.
    return QDir::toNativeSeparators(cleanGamePath(file).mid(root.size() + (root.endsWith(QLatin1Char('/')) ? 0 : 1)));
}

} // namespace Kvelar
