// Game paths on a file system whose names are case-sensitive.
#include "core/GamePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kvelar {
namespace {

// Drops what Windows ignores at the end of a name: "a.ltx. " becomes "a.ltx". A name made only of
// blanks and dots, such as "...", comes back empty, which resolveDiskPath treats as no match; "."
// and ".." keep their meaning as folders.
QString stripTrailingBlanksAndDots(QString name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    while (!name.isEmpty() && (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.'))))
        name.chop(1);
    return name;
}

// The innermost cache living on this thread; while it is null, findInFolder lists the folder anew
// for every name that misses.
thread_local FolderListingCache *activeCache = nullptr;

// Sorted by name, so that of several entries differing only in case the same one comes first each
// time. An empty folder stands for the root, because callers build paths as folder + "/" + name.
QStringList listFolder(const QString &folder)
{
    return QDir(folder.isEmpty() ? QStringLiteral("/") : folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString findInFolder(const QString &folder, const QString &name)
{
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return exact;
    // The listing leaves these two out, so searching it could not find them.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    if (activeCache) {
        const QString entry = activeCache->match(folder, name);
        return entry.isEmpty() ? QString() : folder + QLatin1Char('/') + entry;
    }
    for (const QString &entry : listFolder(folder)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + entry;
    }
    return {};
}

} // namespace

// Caches nest: the one active before is remembered here and put back by the destructor, so they
// must be destroyed in the reverse order of their creation.
FolderListingCache::FolderListingCache()
    : m_outer(activeCache)
{
    activeCache = this;
}

FolderListingCache::~FolderListingCache()
{
    activeCache = m_outer;
}

// The first question about a folder lists it and keys its entries by case-folded name; later ones
// are hash look-ups. A folder without entries is remembered too, so it is not listed again.
QString FolderListingCache::match(const QString &folder, const QString &name)
{
    auto listing = m_folders.find(folder);
    if (listing == m_folders.end()) {
        QHash<QString, QString> byName;
        for (const QString &entry : listFolder(folder)) {
            const QString folded = entry.toCaseFolded();
            if (!byName.contains(folded)) // the first in name order wins
                byName.insert(folded, entry);
        }
        listing = m_folders.insert(folder, byName);
    }
    return listing->value(name.toCaseFolded());
}

bool readDiskFile(const QString &path, QByteArray &bytes, QString *identity)
{
    // Not blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // The check looks at the open descriptor, not the path, so it judges the very file that is
    // read below. `bytes` is still untouched when it fails.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    bytes.resize(qsizetype(info.st_size));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        // A signal interrupted the read before any data came; try again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // shorter than it was: what is there
        got += n;
    }
    ::close(fd);
    bytes.resize(got);
    // Device and inode together name one file, whatever path or hard link led to it.
    if (identity)
        *identity = QString::number(quint64(info.st_dev)) + QLatin1Char(':') + QString::number(quint64(info.st_ino));
    return true;
}

namespace {

// One entry of a listing of the folder open as `fd`: its kind as the
// listing tells it, else as the entry (a link followed) is.
void addEntry(QList<DiskEntry> &entries, int fd, const char *name, unsigned char type)
{
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
        return;
    bool isFolder = type == DT_DIR;
    // Some file systems do not report a kind, and a link's own kind says nothing of its target.
    // Flags of 0 make fstatat follow the link; a dangling one fails and counts as no folder.
    if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat info;
        isFolder = ::fstatat(fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    }
    entries.append(DiskEntry{QFile::decodeName(name), isFolder});
}

QString stampOfInfo(const struct stat &info)
{
    return QString::number(qint64(S_ISDIR(info.st_mode) ? -1 : info.st_size)) + QLatin1Char('@') + QString::number(qint64(info.st_mtim.tv_sec))
           + QLatin1Char('.') + QString::number(qint64(info.st_mtim.tv_nsec));
}

} // namespace

QList<DiskEntry> listDiskFolder(const QString &folder, QString *stamp)
{
    QList<DiskEntry> entries;
    if (stamp)
        stamp->clear();
    const QByteArray encoded = QFile::encodeName(folder);
    // The folder opened once: its stamp from the handle, its entries read
    // in large blocks (an instance's thousands of folders are each a few
    // calls to the system).
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return entries;
    // Taken before the entries are read: an entry added during the listing then changes the
    // folder's time past this stamp, and a later comparison notices.
    if (stamp) {
        struct stat info;
        if (::fstat(fd, &info) == 0)
            *stamp = stampOfInfo(info);
    }
#if defined(__linux__)
    // Aligned because the records in it are read in place as dirent64; they vary in length, so
    // d_reclen leads to the next.
    alignas(8) char block[32768];
    for (;;) {
        const ssize_t got = ::getdents64(fd, block, sizeof block);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(block + at);
            at += entry->d_reclen;
            addEntry(entries, fd, entry->d_name, entry->d_type);
        }
    }
    ::close(fd);
#else
    // From here the stream owns fd and closedir() closes it; only a failed fdopendir leaves that
    // to us.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return entries;
    }
    while (const dirent *entry = ::readdir(dir))
        addEntry(entries, fd, entry->d_name, entry->d_type);
    ::closedir(dir);
#endif
    return entries;
}

QString diskFileStamp(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return stampOfInfo(info);
}

QString nativeGamePath(const QString &gamePath)
{
    QString path = gamePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString joinGamePath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + nativeGamePath(name);
}

// With "Data/configs/a.ltx" on disk, "Data/Configs/A.LTX" starts at "./Data", the deepest folder
// spelled right, then finds "configs" and "a.ltx" in turn. Each level keeps its first match and
// never goes back to try another.
QString resolveDiskPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path))
        return path;

    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    parts.last() = stripTrailingBlanksAndDots(parts.last());
    if (parts.last().isEmpty())
        return {};

    // Most misspelled paths differ near their end: start from the deepest
    // folder that exists as written, one look-up instead of one a level.
    const QString start = absolute ? QString() : QStringLiteral(".");
    QString current = start;
    qsizetype known = 0;
    for (qsizetype k = parts.size() - 1; k > 0; --k) {
        const QString folder = start + QLatin1Char('/') + parts.first(k).join(QLatin1Char('/'));
        if (QFileInfo(folder).isDir()) {
            current = folder;
            known = k;
            break;
        }
    }
    for (qsizetype i = known; i < parts.size(); ++i) {
        current = findInFolder(current, parts[i]);
        if (current.isEmpty())
            return {};
    }
    if (!absolute)
        current = current.mid(2); // drop the "./" we started from
    return current;
}

QString resolveWritablePath(const QString &path)
{
    const QString existing = resolveExistingPath(path);
    if (!existing.isEmpty())
        return existing;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return path;
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QString resolvedFolder = resolveExistingPath(folder);
    if (resolvedFolder.isEmpty())
        return path;
    // The rest still begins with its slash, so a root folder must become empty: "/new.ltx" would
    // otherwise turn into "//new.ltx".
    return (resolvedFolder == QLatin1String("/") ? QString() : resolvedFolder) + path.mid(slash);
}

} // namespace Kvelar
