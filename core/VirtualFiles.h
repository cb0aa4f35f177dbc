#pragma once

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>

#include <memory>

namespace Kvelar {

// Files that the game reads but that are no file on disk (members of its
// archives), seen at the native paths they would have if unpacked below the
// game folder. The lookups of core/GamePaths ask these first: a member is
// only found where no loose file won over it when the game was mounted, as
// the game's own file system has it. Set up by gamefs/; everything else
// just reads paths.
struct VirtualFileProblem
{
    QString origin; // the archive ("db/configs.db")
    QString file;   // the member's game path, empty for the whole archive
    QString reason;
    bool error = true; // false: the game reads it anyway (a crc that does not match)
};

class VirtualFiles
{
public:
    virtual ~VirtualFiles() = default;

    // The folder below which the files lie (a clean absolute native path).
    virtual QString root() const = 0;
    // The path of a file below root() as the files spell it, compared
    // without letter case; empty when there is none. `relative` uses '/'.
    virtual QString findFile(const QString &relative) const = 0;
    // Whether `relative` is a folder that holds files (any letter case).
    virtual bool isFolder(const QString &relative) const = 0;
    // A file's bytes as the game reads them; false when it cannot be read
    // (the reason in `error`). Safe to call from several threads at once.
    virtual bool read(const QString &relative, QByteArray &bytes, QString *error) const = 0;
    // The names of the files directly in a folder (`relative`, '' for the
    // root), as the files spell them.
    virtual QStringList filesIn(const QString &relative) const = 0;
    // Where a file comes from, as the modder names it ("db/configs.db").
    virtual QString origin(const QString &relative) const = 0;
    // The archives that could not be opened; with `decodeMembers`, also
    // every configuration member that does not unpack or whose crc differs.
    virtual QList<VirtualFileProblem> problems(bool decodeMembers) const = 0;
    // The real folder, mirroring root(), into which a change of a file below
    // root() is written: root() itself for an installed game; for a Mod
    // Organizer 2 instance the mod named `addon` where the profile lists it,
    // else overwrite/.
    virtual QString writeFolder(const QString &addon) const = 0;
};

// Makes `files` answer for paths below its root, replacing what answered
// for that root before; null removes it. Thread-safe.
void mountVirtualFiles(const QString &root, std::shared_ptr<const VirtualFiles> files);

// What answers for `path` (an absolute native path), and the path relative
// to its root; null when no mount holds that path.
std::shared_ptr<const VirtualFiles> virtualFilesFor(const QString &path, QString *relative);

} // namespace Kvelar
