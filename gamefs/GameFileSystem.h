#pragma once

#include "core/VirtualFiles.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Kvelar {

class Archive;
struct Mo2Layer;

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

// The game's files as its engine assembles them: the folders of
// `fsgame.ltx` scanned line by line (archives opened by their tables
// there), the last registration of a path winning. Over an installed game
// folder, or over a Mod Organizer 2 instance, whose layers (the game, the
// profile's mods from the lowest priority up, overwrite/) are first merged
// path by path, the highest layer giving each whole file. Only the
// configuration's files are kept.
class GameFileSystem : public VirtualFiles
{
public:
    struct Source
    {
        QString origin;    // "db/configs.db", "mods/X", "mods/X/db/mods/x.db", "overwrite", "gamedata"
        bool archive = false;
        int files = 0;     // files it gives that win
        QString error;     // an archive that could not be opened
        int layer = 0;     // the layer it lies in (0: the game folder)
    };
    struct File
    {
        QString path;      // relative to the root, '/' separated, as spelled
        int source = -1;
        qint64 size = 0;   // a member's; -1 for a loose file (its real file tells)
        int member = -1;   // in the source's archive; -1 for a loose file
        QString real;      // a loose file's real path
    };
    struct Layer
    {
        QString origin;    // "mods/X", "overwrite"; empty for the game folder
        QString folder;    // real
        QString mod;       // the mod's name in modlist.txt
    };

    // The installed game (`fsgame.ltx`) or the Mod Organizer 2 instance
    // (`ModOrganizer.ini`, the profile named or its selected one) of
    // `folder`; null when it is neither.
    static std::shared_ptr<GameFileSystem> open(const QString &folder, const QString &profile = {});

    bool isMo2() const { return m_mo2; }
    QString profile() const { return m_profile; }
    const QList<Layer> &layers() const { return m_layers; }
    const QList<Source> &sources() const { return m_sources; }
    // What could not be read: the instance's own error, missing mods.
    const QStringList &warnings() const { return m_warnings; }
    // Every winning file below `folder` ('/' separated, relative to the
    // root, any letter case), sorted by path.
    QList<File> filesBelow(const QString &folder) const;
    // The files that lost a path to the winner, the last to lose first.
    QList<File> losersOf(const QString &relative) const;
    // The origin of a source.
    QString originOf(const File &file) const { return m_sources.value(file.source).origin; }
    // The layer whose file (or archive) gives a path: 0 for the game folder
    // and for a path no layer gives.
    int layerOf(const QString &relative) const;
    int layerOf(const File &file) const { return m_sources.value(file.source).layer; }
    // Whether what was read still stands: the files and folders read unchanged.
    bool current() const;

    QString root() const override { return m_root; }
    QString findFile(const QString &relative) const override;
    bool isFolder(const QString &relative) const override;
    bool read(const QString &relative, QByteArray &bytes, QString *error) const override;
    QStringList filesIn(const QString &relative) const override;
    QString origin(const QString &relative) const override;
    QList<VirtualFileProblem> problems(bool decodeMembers) const override;
    QString writeFolder(const QString &addon) const override;

    ~GameFileSystem() override;

private:
    GameFileSystem() = default;
    struct Entry
    {
        QString name, real;
        int layer = 0;
        bool folder = false;
        qint64 size = 0;
        QList<int> hiddenLayers; // lower layers with a file of this name, highest first
        QStringList hiddenReal;
    };
    // The entries of a folder (relative to the root) across the layers,
    // the highest layer's file for each name.
    QList<Entry> merged(const QString &relative);
    // A layer's folder by its path relative to the layer, any letter case.
    QString layerFolder(int layer, const QString &relative, const QString &lowerRelative);
    // Notes the folder's archives and configuration files, in order.
    void scan(const QString &relative, bool recurse);
    // Opens the archives scan() noted and registers all it noted.
    void registerScanned();
    void registerArchive(const Entry &entry, const QString &relative, std::unique_ptr<Archive> archive, const QString &error);
    void registerFile(const File &file);
    const File *winner(const QString &relative) const;
    const File *virtualWinner(const QString &relative) const;
    int layerSource(int layer);

    QString m_root;
    bool m_mo2 = false;
    QString m_profile;
    QString m_overwrite;
    QList<Layer> m_layers;
    QStringList m_warnings;
    QList<Source> m_sources;
    QHash<int, int> m_layerSources;                 // layer -> its loose files' source
    std::vector<std::unique_ptr<Archive>> m_archives; // per source, null for folders
    QList<File> m_files;
    QHash<QString, int> m_byPath;                   // lower-cased path -> file
    QHash<int, QList<File>> m_losers;               // file -> the files it replaced
    QHash<QString, QStringList> m_folders;          // lower-cased folder -> names read through this
    std::vector<QHash<QString, QString>> m_listedIn; // per layer: lower-cased relative -> real folder ("" none)
    std::vector<QSet<QString>> m_wholeIn;            // per layer: lower-cased relatives listed whole, their folders in m_listedIn
    QList<std::pair<QString, QString>> m_stamps;    // path, size and time when read
    struct Scanned
    {
        Entry entry;
        QString path;
        bool archive = false;
    };
    std::vector<Scanned> m_scanned;                 // while opening
};

// Reads the game of `gameFolder` (installed, or a Mod Organizer 2 instance
// with `profile`, empty: its selected one) and lets every lookup of
// core/GamePaths see it; a folder that is neither reads from disk as it is
// (nothing mounted). Read again only when what it read changed. The
// mounted file system, or null.
std::shared_ptr<const GameFileSystem> mountGameFolder(const QString &gameFolder, const QString &profile = {});

// Reads the mounted game that holds `path` anew, at once: a file was
// written or removed there that may win over another (a copy made, a copy
// undone, a mod's file added). Nothing when no mounted game holds it.
void remountGameOf(const QString &path);

} // namespace Kvelar
