#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace Kvelar {

// Game trees are written on Windows: names use backslashes and their letter
// case need not match the disk. These helpers give Linux the same lookups.

// The game's own path text as a native path: backslashes become '/'.
QString nativeGamePath(const QString &gamePath);

// Folder + "/" + name, the name's backslashes turned into '/'; plain joining,
// no "." or ".." handling, as the walk expects.
QString joinGamePath(const QString &folder, const QString &name);

// The path of an existing file or folder that `path` names on a
// case-insensitive file system: the exact spelling first, else per component
// the first entry of that folder that matches without regard to case.
// Trailing blanks and dots of the last component are ignored, as on Windows.
// Empty when nothing matches.
QString resolveExistingPath(const QString &path);

// The same, on disk only: a member of a mounted archive (core/VirtualFiles)
// is not found.
QString resolveDiskPath(const QString &path);

// Where a file that may not exist yet should be written: the existing file if
// there is one (any case), else its folder resolved and its name as given.
QString resolveWritablePath(const QString &path);

// The files directly in a folder (found without regard to letter case): on
// disk, then those of mounted archives that the disk does not hold, in the
// order of their lower-cased names. Names only.
QStringList gameFilesIn(const QString &folder);

// Where a file comes from when it is a member of a mounted archive that no
// loose file overrides ("db/configs.db"); empty for a file on disk or none.
QString gameFileOrigin(const QString &path);

// The entries of a folder on disk, as it lists them (no order): each name
// and whether it is a folder (a link followed). Fast: one listing, no look
// at each entry where the system tells its kind. Empty when it cannot be
// listed.
struct DiskEntry
{
    QString name;
    bool folder = false;
};
// `stamp`, when given, gets the folder's diskFileStamp(), looked at through
// the listing's own handle where the system allows.
QList<DiskEntry> listDiskFolder(const QString &folder, QString *stamp = nullptr);

// A text that changes when the file or folder at `path` changes (its size,
// its time of change); empty when there is nothing there. Cheap: one look
// at the disk, no time zone.
QString diskFileStamp(const QString &path);

// A path a text viewer can open for the file: the file itself, or for a
// member of a mounted archive a read-only copy of its bytes in the
// temporary folder (the archive is never written). Empty when it cannot be
// read.
QString viewableGamePath(const QString &path);

// A file as the modder reads it with its origin where that is an archive:
// "gamedata/configs/system.ltx (db/configs.db)"; else the path as given.
QString withGameOrigin(const QString &shownPath, const QString &path);

// A game folder as the settings name it, as one clean absolute path (its
// letter case as on disk where it exists): two spellings of one folder
// give the same text.
QString gameFolderOf(const QString &gamePath);

// Whether two paths name the same place, as Windows compares them: either
// separator, "." and "..", letter case ignored.
bool sameGamePath(const QString &a, const QString &b);

// Whether `file` lies inside `folder`, compared so.
bool isInsideGameFolder(const QString &file, const QString &folder);

// A file as the modder reads it: relative to the game folder where it lies
// inside it, else as given; native separators.
QString shownGamePath(const QString &file, const QString &gameFolder);

// True when `path` names an existing regular file (a folder is not a file).
bool gameFileExists(const QString &path);

// Reads a regular file whole, up to the size the file system reported when
// it was opened: a FIFO, a device or a folder is no file (it could block
// for good or never end), nor is a file that grows while it is read read
// past that size. False when the path is no regular file or cannot be opened.
// `identity`, when given, gets a text that is the same for every path that
// leads to this file (links, "..", letter case), to tell files apart cheaply.
// A member of a mounted archive is read as the game reads it.
bool readRegularFile(const QString &path, QByteArray &bytes, QString *identity = nullptr);
// The same, on disk only.
bool readDiskFile(const QString &path, QByteArray &bytes, QString *identity = nullptr);

// While one exists, the lookups above list each folder once and remember
// the listing, so that many wrongly cased names in a large folder cost one
// listing, not one each. A file created or renamed meanwhile may be missed
// until the next cache: keep one for a single analysis, no longer. One at a
// time, on the thread that uses the lookups.
class FolderListingCache
{
public:
    FolderListingCache();
    ~FolderListingCache();
    FolderListingCache(const FolderListingCache &) = delete;
    FolderListingCache &operator=(const FolderListingCache &) = delete;

    // The first entry (in name order) of `folder` that matches `name`
    // without regard to case; empty when none.
    QString match(const QString &folder, const QString &name);

private:
    QHash<QString, QHash<QString, QString>> m_folders; // folder -> folded name -> entry
    FolderListingCache *m_outer;
};

} // namespace Kvelar
