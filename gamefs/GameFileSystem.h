#pragma once

#include "core/VirtualFiles.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace Kvelar {

class Archive;

// One line of `fsgame.ltx`: an alias and the folder it names.
struct FsGameLine
{
    QString alias;   // lower-cased
    QString folder;  // absolute, '/' separated, no trailing '/'
    bool recurse = false;
};

// The lines of `fsgame.ltx` as the engine reads them, each folder resolved
// through the aliases before it ($fs_root$ is `gameFolder`). Lines with
// fewer than three fields and `$build_copy$` are left out.
QList<FsGameLine> parseFsGame(const QByteArray &bytes, const QString &gameFolder);

// The game's files as its engine assembles them from `fsgame.ltx`: each
// line's folder scanned when the line is read (archives opened by their
// tables there), the last registration of a path winning. Loose files of
// the game folder answer from disk first (core/GamePaths); this answers for
// the archive members the disk does not hold.
class GameFileSystem : public VirtualFiles
{
public:
    struct Source
    {
        QString origin;    // "db/configs.db", "gamedata" for a folder of loose files
        bool archive = false;
        int files = 0;     // files it gives that win
        QString error;     // an archive that could not be opened
    };
    struct File
    {
        QString path;      // relative to the game folder, '/' separated, as spelled
        int source = -1;
        qint64 size = 0;
        int member = -1;   // in the source's archive; -1 for a loose file
    };

    // The installed game of `gameFolder`; null when it holds no `fsgame.ltx`.
    static std::shared_ptr<GameFileSystem> open(const QString &gameFolder);

    const QList<Source> &sources() const { return m_sources; }
    // Every winning file below `folder` ('/' separated, relative to the game
    // folder, any letter case), sorted by path.
    QList<File> filesBelow(const QString &folder) const;
    // Whether what was read still stands: fsgame.ltx, the archives and the
    // folders scanned unchanged.
    bool current() const;

    QString root() const override { return m_root; }
    QString findFile(const QString &relative) const override;
    bool isFolder(const QString &relative) const override;
    bool read(const QString &relative, QByteArray &bytes, QString *error) const override;
    QStringList filesIn(const QString &relative) const override;
    QString origin(const QString &relative) const override;
    QList<VirtualFileProblem> problems(bool decodeMembers) const override;

    ~GameFileSystem() override;

private:
    GameFileSystem() = default;
    void scan(const QString &folder, bool recurse);
    void registerArchive(const QString &path);
    void registerFile(const QString &path, int source, qint64 size, int member);
    QString relativeOf(const QString &absolute) const;
    const File *winner(const QString &relative) const;

    QString m_root;
    QList<Source> m_sources;
    std::vector<std::unique_ptr<Archive>> m_archives; // per source, null for folders
    QList<File> m_files;
    QHash<QString, int> m_byPath;                  // lower-cased path -> file
    QHash<QString, QStringList> m_folders;         // lower-cased folder -> names of archive members in it
    QList<std::pair<QString, QString>> m_stamps;   // path, size and time when read
};

// Reads the game of `gameFolder` as installed and lets every lookup of
// core/GamePaths see it; a folder without `fsgame.ltx` reads from disk as it
// is (nothing mounted). Read again only when what it read changed. The
// mounted file system, or null.
std::shared_ptr<const GameFileSystem> mountGameFolder(const QString &gameFolder);

// Reads the mounted game that holds `path` anew, at once: a loose file was
// written or removed there that may win over a member (a copy made, a copy
// undone). Nothing when no mounted game holds it.
void remountGameOf(const QString &path);

} // namespace Kvelar
