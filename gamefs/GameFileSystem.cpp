/*
 * Builds one view of a game's configuration out of loose files, archives and the layers of a Mod
 * Organizer instance, and answers look-ups in it. GameFileSystem::open sets up the layers, reads
 * fsgame.ltx, lets scan() collect files and archives line by line through merged(), and has
 * registerScanned() enter them in that order, where a later file takes the path from an earlier
 * one. Stamps gathered on the way let current() tell whether the disk has changed since. At the
 * end mountGameFolder() keeps one such view for each game root under a mutex and reuses it while
 * it is current.
 */
#include "gamefs/GameFileSystem.h"

#include "core/GamePaths.h"
#include "core/Threads.h"
#include "gamefs/Archive.h"
#include "gamefs/Mo2Instance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <vector>

namespace Kvelar {
namespace {

QString stampOf(const QString &path)
{
    return diskFileStamp(path);
}

bool isTrue(const QString &field)
{
    // The comparison is case-sensitive, and any other word counts as false.
    return field == QLatin1String("on") || field == QLatin1String("yes") || field == QLatin1String("true")
           || field == QLatin1String("1");
}

QString withoutTrailingSlash(QString path)
{
    // A lone "/" is kept, since chopping it would turn the disk's root into an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The configuration folders: the only loose files kept in the listing.
bool isConfigPath(const QString &folded)
{
    // Takes a path already in lower case, relative to the game folder. It is a bare prefix, so
    // "gamedata/config" and "gamedata/configs/system.ltx" both match.
    return folded.startsWith(QLatin1String("gamedata/config"));
}

} // namespace

// A line reads alias = recurse| flag| root| subfolder, the second field being unused here. With
// the game in /g, "$game_data$ = true| true| $fs_root$| gamedata\" takes /g from the alias,
// appends the subfolder, and cleaning gives /g/gamedata with recurse true. Lines come back in the
// file's order, which later decides who wins a path.
QList<FsGameLine> parseFsGame(const QByteArray &bytes, const QString &gameFolder)
{
    QHash<QString, QString> aliases{{QStringLiteral("$fs_root$"), withoutTrailingSlash(gameFolder)}};
    QList<FsGameLine> lines;
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.startsWith(';'))
            continue;
        const QString text = QString::fromLatin1(raw);
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString alias = text.left(eq).trimmed().toLower();
        if (alias == QLatin1String("$build_copy$"))
            continue;
        QStringList fields = text.mid(eq + 1).split(QLatin1Char('|'));
        for (QString &field : fields)
            field = field.trimmed();
        // The root is the third field; without it the line names no folder.
        if (fields.size() < 3)
            continue;
        const QString rootField = fields[2];
        // Only aliases of earlier lines are known here. Anything else is taken as a path, and a
        // relative one is put under the game folder.
        QString folder = aliases.contains(rootField.toLower()) ? aliases.value(rootField.toLower())
                                                                : nativeGamePath(rootField).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (QDir::isRelativePath(folder))
            folder = withoutTrailingSlash(gameFolder) + QLatin1Char('/') + folder;
        if (fields.size() >= 4 && !fields[3].isEmpty())
            folder += QLatin1Char('/') + QString(fields[3]).replace(QLatin1Char('\\'), QLatin1Char('/'));
        folder = withoutTrailingSlash(QDir::cleanPath(folder));
        // The first line of an alias fixes what later lines mean by it, but a repeated alias still
        // adds its own folder to the result.
        if (!aliases.contains(alias))
            aliases.insert(alias, folder);
        lines.append(FsGameLine{alias, folder, isTrue(fields[0])});
    }
    return lines;
}

GameFileSystem::~GameFileSystem() = default;

// Gives null only for a plain folder without fsgame.ltx. An instance that cannot be read still
// gives an object, empty but for its warnings. The order of steps matters: layers, fsgame.ltx, all
// scans, registration, and last the folder index made from the winners.
std::shared_ptr<GameFileSystem> GameFileSystem::open(const QString &folder, const QString &profile)
{
    const QString root = gameFolderOf(folder);
    std::shared_ptr<GameFileSystem> fs(new GameFileSystem);
    fs->m_root = root;
    if (isMo2Instance(root)) {
        const Mo2Instance instance = readMo2Instance(root, profile);
        fs->m_mo2 = true;
        fs->m_profile = instance.profile;
        fs->m_warnings = instance.warnings;
        fs->m_overwrite = instance.overwrite;
        // Stamped before the error is looked at, so that mending the ini makes even a failed
        // instance count as out of date.
        for (const QString &file : {QStringLiteral("/ModOrganizer.ini")})
            fs->m_stamps.append({root + file, stampOf(root + file)});
        if (!instance.error.isEmpty()) {
            fs->m_warnings.prepend(instance.error);
            return fs; // nothing to read: the analysis names what is missing
        }
        const QString modlist = resolveDiskPath(instance.folder + QStringLiteral("/profiles/") + instance.profile + QStringLiteral("/modlist.txt"));
        // The mod list settles the layers, so a change to it must make the view out of date as
        // well.
        if (!modlist.isEmpty())
            fs->m_stamps.append({modlist, stampOf(modlist)});
        for (const Mo2Layer &layer : instance.layers)
            fs->m_layers.append(Layer{layer.origin, layer.folder, layer.mod});
    } else {
        fs->m_layers.append(Layer{QString(), root, QString()});
    }

    // The caches are indexed by layer, so they are sized once the layers are final and before
    // merged() first uses them.
    fs->m_listedIn.resize(size_t(fs->m_layers.size()));
    fs->m_wholeIn.resize(size_t(fs->m_layers.size()));

    // fsgame.ltx as the merged view has it: the highest layer's.
    QByteArray bytes;
    bool found = false;
    for (const Entry &entry : fs->merged(QString())) {
        // merged() gives the highest layer's file under this name. If it cannot be read, the
        // search goes on and the file counts as not found.
        if (!entry.folder && entry.name.compare(QLatin1String("fsgame.ltx"), Qt::CaseInsensitive) == 0 && readDiskFile(entry.real, bytes)) {
            found = true;
            fs->m_stamps.append({entry.real, stampOf(entry.real)});
            break;
        }
    }
    if (!found) {
        if (!fs->m_mo2)
            return nullptr; // a plain folder: read from disk as it is
        // An instance over an unpacked game: its gamedata/ as the engine's
        // last line would read it.
        bytes = "$game_data$ = true| true| $fs_root$| gamedata\\\r\n";
    }
    for (const FsGameLine &line : parseFsGame(bytes, root)) {
        // For a root of /g the folder /g/gamedata becomes "gamedata". An empty result stands both
        // for the root itself and for a folder outside it, which the next test tells apart.
        const QString relative = line.folder == root ? QString() : isInsideGameFolder(line.folder, root) ? line.folder.mid(root.size() + 1) : QString();
        if (relative.isEmpty() && line.folder != root)
            continue; // outside the game: nothing of the configuration there
        fs->scan(relative, line.recurse);
    }
    // Waits for every line's scan, so that all archives can be opened in one go.
    fs->registerScanned();

    // The folders that hold what the disk does not answer at its own path.
    for (const File &file : std::as_const(fs->m_files)) {
        // A loose file lying at its own path in the game folder is found on the disk anyway, so it
        // is left out of the index.
        if (file.member < 0 && sameGamePath(file.real, root + QLatin1Char('/') + file.path))
            continue;
        // Its folder holds its name; each folder above it, up to one known.
        const qsizetype last = file.path.lastIndexOf(QLatin1Char('/'));
        QString folderPath = last < 0 ? QString() : file.path.left(last);
        // For gamedata/configs/ui/a.ltx the folder gamedata/configs/ui gets the name a.ltx, while
        // gamedata/configs and gamedata are entered with empty lists, so that isFolder() knows
        // them.
        fs->m_folders[folderPath.toLower()].append(file.path.mid(last + 1));
        for (qsizetype cut; (cut = folderPath.lastIndexOf(QLatin1Char('/'))) >= 0;) {
            folderPath.truncate(cut);
            const QString key = folderPath.toLower();
            // A known folder was entered together with all those above it, so the climb can stop
            // here.
            if (fs->m_folders.contains(key))
                break;
            fs->m_folders.insert(key, {});
        }
        if (!fs->m_folders.contains(folderPath.toLower()))
            fs->m_folders.insert(folderPath.toLower(), {});
    }
    return fs;
}

// Finds a layer's real folder for a relative path in any letter case by resolving the parent
// first, down to the layer's own folder. An empty result means the layer has no such folder. It
// fills caches without a lock, so it must not be called from the listing threads.
QString GameFileSystem::layerFolder(int layer, const QString &relative, const QString &lowerRelative)
{
    QHash<QString, QString> &listed = m_listedIn[size_t(layer)];
    const auto known = listed.constFind(lowerRelative);
    if (known != listed.cend())
        return *known;
    QString real;
    if (relative.isEmpty()) {
        real = m_layers[layer].folder;
    } else {
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        const QString parentRelative = slash < 0 ? QString() : relative.left(slash);
        const QString lowerParent = slash < 0 ? QString() : lowerRelative.left(slash);
        const QString parent = layerFolder(layer, parentRelative, lowerParent);
        // A parent listed already names every folder it holds: 600 mods
        // cost one listing each, not one look-up per folder and mod.
        if (!parent.isEmpty() && !m_wholeIn[size_t(layer)].contains(lowerParent)) {
            const QString name = relative.mid(slash + 1);
            const QString exact = parent + QLatin1Char('/') + name;
            // The exact spelling is tried first, and the parent is listed only when that fails.
            // Listing by name makes the choice steady when two folders differ only in case.
            if (QFileInfo(exact).isDir()) {
                real = exact;
            } else {
                for (const QString &entry : QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
                    if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                        real = parent + QLatin1Char('/') + entry;
                        break;
                    }
                }
            }
        }
    }
    // A missing folder is remembered too, as an empty path, so it is not searched for again.
    listed.insert(lowerRelative, real);
    return real;
}

// Works in three steps: the layers' real folders are resolved on this thread, listed side by side,
// then merged here from the highest layer down. The first to give a name wins it, and the result
// holds one entry for each name regardless of case.
QList<GameFileSystem::Entry> GameFileSystem::merged(const QString &relative)
{
    QList<Entry> entries;
    QHash<QString, int> byName; // lower-cased name -> entry
    const QString lowerRelative = relative.toLower();
    // Each layer's folder, then their listings and stamps: an instance's
    // hundreds of mods are listed on a few threads side by side.
    struct Listing
    {
        QString real;
        QString stamp;
        // Names and kinds as the folder lists them, each entry made whole
        // (its real path, its name in lower case) on the listing's thread:
        // no file is looked at one by one (a mod's textures cost nothing).
        QList<Entry> own;
        QStringList lower;
        bool ignored = false;
    };
    std::vector<Listing> listings(m_layers.size());
    std::vector<int> present;
    // A higher index is a higher priority, so `present` runs from the strongest layer to the
    // weakest, and the merge below depends on that order.
    for (int layer = int(m_layers.size()) - 1; layer >= 0; --layer) {
        listings[size_t(layer)].real = layerFolder(layer, relative, lowerRelative);
        if (!listings[size_t(layer)].real.isEmpty())
            present.push_back(layer);
    }
    {
        std::atomic<size_t> next{0};
        const auto list = [&] {
            // Each thread takes the next index, so no two write to the same Listing and no lock is
            // needed.
            for (size_t i; (i = next++) < present.size();) {
                const int layer = present[i];
                Listing &l = listings[size_t(layer)];
                for (const DiskEntry &listed : listDiskFolder(l.real, &l.stamp)) {
                    if (listed.name == QLatin1String(".xrignore")) {
                        // This marker drops the whole folder of this layer, including the entries
                        // gathered before it was met.
                        l.ignored = true;
                        break;
                    }
                    if (listed.name.startsWith(QLatin1Char('.')))
                        continue; // the engine's listing leaves hidden names out
                    l.own.append(Entry{listed.name, l.real + QLatin1Char('/') + listed.name, layer, listed.folder, 0, {}, {}});
                    l.lower.append(listed.name.toLower());
                }
            }
        };
        runOnSystemHelpers(qsizetype(present.size()), 32, list);
    }
    for (const int layer : present) {
        Listing &l = listings[size_t(layer)];
        // Marked as listed even when ignored. Folders below it are then taken as absent by
        // layerFolder() instead of being looked up on the disk.
        m_wholeIn[size_t(layer)].insert(lowerRelative);
        QHash<QString, QString> &listed = m_listedIn[size_t(layer)];
        if (l.ignored)
            continue;
        m_stamps.append({l.real, l.stamp});
        for (qsizetype i = 0; i < l.own.size(); ++i) {
            Entry &entry = l.own[i];
            const QString &lower = l.lower[i];
            // Recorded before the name check, so folders hidden by a higher layer are kept too.
            // When three mods have a gamedata folder, one entry results, but all three real paths
            // are known when gamedata itself is merged.
            if (entry.folder)
                listed.insert(relative.isEmpty() ? lower : lowerRelative + QLatin1Char('/') + lower, entry.real);
            if (const auto higher = byName.constFind(lower); higher != byName.cend()) {
                // A higher layer gives it: MO2 hides this one.
                if (!entry.folder && !entries[*higher].folder) {
                    // Only a file hidden by a file counts. The weaker ones are added from the
                    // highest layer down, in both lists at the same index.
                    entries[*higher].hiddenLayers.append(layer);
                    entries[*higher].hiddenReal.append(entry.real);
                }
                continue;
            }
            byName.insert(lower, int(entries.size()));
            entries.append(std::move(entry));
        }
    }
    // The engine's order: byte order of the names, letter case counting.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return entries;
}

// Collects only; nothing is registered yet. Files of the folder itself are taken even when
// `recurse` is false, which only stops the descent.
void GameFileSystem::scan(const QString &relative, bool recurse)
{
    for (const Entry &entry : merged(relative)) {
        if (entry.name == QLatin1String("Thumbs.db") || entry.name == QLatin1String(".svn"))
            continue;
        const QString path = relative.isEmpty() ? entry.name : relative + QLatin1Char('/') + entry.name;
        if (entry.folder) {
            // Only the configuration is read: textures and sounds are not walked.
            const QString lower = path.toLower();
            // Goes down when the path is inside the configuration or on the way to it: "gamedata"
            // begins "gamedata/config" and is entered, "gamedata/textures" matches neither way and
            // is not.
            if (recurse && (isConfigPath(lower) || QLatin1String("gamedata/config").startsWith(lower)))
                scan(path, true);
            continue;
        }
        // The part after the last dot decides, by its beginning: "resources.db0" gives "db0" and
        // is an archive. Archives are taken from any scanned folder, other files only from the
        // configuration.
        const QString extension = entry.name.contains(QLatin1Char('.')) ? entry.name.section(QLatin1Char('.'), -1).toLower() : QString();
        const bool archive = extension.startsWith(QLatin1String("db")) || extension.startsWith(QLatin1String("xdb"));
        if (archive || isConfigPath(path.toLower()))
            m_scanned.push_back(Scanned{entry, path, archive});
    }
}

// Opening runs in parallel but registering does not, because the order of registration decides
// which file wins.
void GameFileSystem::registerScanned()
{
    // The archives' tables are read and unpacked side by side, each from
    // a file of its own; what they and the loose files give is then
    // registered in the engine's order.
    std::vector<size_t> archives;
    for (size_t i = 0; i < m_scanned.size(); ++i)
        if (m_scanned[i].archive)
            archives.push_back(i);
    struct Opened
    {
        std::unique_ptr<Archive> archive;
        QString error, stamp;
    };
    std::vector<Opened> opened(archives.size());
    onWorkers(archives.size(), [&](size_t i, int) {
        const QString &real = m_scanned[archives[i]].entry.real;
        // The stamp is taken before the archive is read. A change during the reading then leaves
        // an old stamp behind, and current() notices it.
        opened[i].stamp = stampOf(real);
        opened[i].archive = Archive::open(real, &opened[i].error, Archive::Keep::Configuration);
    });
    size_t nextArchive = 0;
    for (const Scanned &scanned : m_scanned) {
        const Entry &entry = scanned.entry;
        if (scanned.archive) {
            // `opened` was filled in the order of `m_scanned`, so a running counter finds each
            // archive's result.
            Opened &o = opened[nextArchive++];
            m_stamps.append({entry.real, o.stamp});
            registerArchive(entry, scanned.path, std::move(o.archive), o.error);
            continue;
        }
        // A loose file's size is looked at when asked (-1 here): an
        // instance's thousands of files are not looked at one by one.
        registerFile(File{scanned.path, layerSource(entry.layer), -1, -1, entry.real});
        // registerFile has just entered the path, so the look-up finds its index. The files hidden
        // by layers follow any earlier winner, which registerFile puts in front.
        QList<File> &losers = m_losers[m_byPath.value(scanned.path.toLower())];
        for (int i = 0; i < int(entry.hiddenLayers.size()); ++i)
            losers.append(File{scanned.path, layerSource(entry.hiddenLayers[i]), -1, -1, entry.hiddenReal[i]});
    }
    m_scanned.clear();
    m_scanned.shrink_to_fit();
}

// Gives the source that a layer's loose files share, made at the first of them. A null archive is
// added beside it because `m_sources` and `m_archives` must keep the same indexes.
int GameFileSystem::layerSource(int layer)
{
    const auto known = m_layerSources.constFind(layer);
    if (known != m_layerSources.cend())
        return *known;
    const QString origin = m_layers[layer].origin.isEmpty() ? QStringLiteral("gamedata") : m_layers[layer].origin;
    m_sources.append(Source{origin, false, 0, {}, layer});
    m_archives.emplace_back();
    m_layerSources.insert(layer, int(m_sources.size()) - 1);
    return int(m_sources.size()) - 1;
}

// The source is added even when the archive failed or is not loaded automatically; it then has no
// files, but problems() can name it and its error.
void GameFileSystem::registerArchive(const Entry &entry, const QString &relative, std::unique_ptr<Archive> archive, const QString &error)
{
    const int source = int(m_sources.size());
    const QString layerOrigin = m_layers[entry.layer].origin;
    Source s{layerOrigin.isEmpty() ? relative : layerOrigin + QLatin1Char('/') + relative, true, 0, {}, entry.layer};
    if (!archive)
        s.error = error;
    m_sources.append(s);
    m_archives.push_back(std::move(archive));
    const Archive *a = m_archives.back().get();
    if (!a || !a->autoLoad())
        return;
    // The folder members are relative to: the game's gamedata, or the
    // folder after the alias the header names, from the game folder.
    QString prefix = QStringLiteral("gamedata/");
    const QString entryPoint = a->entryPoint();
    if (entryPoint.startsWith(QLatin1Char('$'))) {
        // The alias itself is not looked up; only what follows the first backslash counts.
        // `$fs_root$\gamedata` gives "gamedata/", and an alias alone gives an empty prefix, so the
        // names are then relative to the game folder. An entry point without a leading '$' leaves
        // "gamedata/" in place.
        const qsizetype slash = entryPoint.indexOf(QLatin1Char('\\'));
        prefix = slash < 0 ? QString() : entryPoint.mid(slash + 1).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
    }
    // Only the configuration is ever read: the textures' and sounds' tens of
    // thousands of names are passed over.
    const QList<Archive::Member> &members = a->members();
    for (int i = 0; i < int(members.size()); ++i) {
        const QString &name = members[i].name;
        const bool odd = name.contains(QLatin1String(".."));
        // A cheap test before any path is cleaned. Twenty characters are enough, as
        // "gamedata/config" has fifteen. Names with ".." skip it, since only cleaning shows where
        // they lead.
        if (!odd && (prefix == QLatin1String("gamedata/") ? !name.startsWith(QLatin1String("config"), Qt::CaseInsensitive)
                                                           : !isConfigPath((prefix + name.left(20)).toLower())))
            continue;
        const QString game = QDir::cleanPath(prefix + name);
        // Cleaning turns gamedata/textures/../configs/a.ltx into gamedata/configs/a.ltx, which
        // stays, and gamedata/../../a.ltx into ../a.ltx, which would leave the game folder and is
        // dropped.
        if (game.startsWith(QLatin1String("../")) || game == QLatin1String("..") || QDir::isAbsolutePath(game)
            || !isConfigPath(game.toLower()))
            continue;
        // `i` is the place in the archive's own member list, which read() uses again, so that list
        // must not change afterwards.
        registerFile(File{game, source, members[i].size, i, {}});
    }
}

// The last file registered for a path wins. It takes over the earlier one's place in `m_files`, so
// indexes held by `m_byPath` and `m_losers` stay valid, and the displaced file goes to the front
// of the losers.
void GameFileSystem::registerFile(const File &file)
{
    const QString key = file.path.toLower();
    const auto found = m_byPath.constFind(key);
    if (found != m_byPath.cend()) {
        File &previous = m_files[*found];
        // `previous` refers into `m_files`, so the old source's count and the loser's copy must be
        // dealt with before it is overwritten. A source's count covers winning files only.
        --m_sources[previous.source].files;
        m_losers[*found].prepend(previous);
        previous = file;
    } else {
        m_byPath.insert(key, int(m_files.size()));
        m_files.append(file);
    }
    ++m_sources[file.source].files;
}

const GameFileSystem::File *GameFileSystem::winner(const QString &relative) const
{
    // The path is cleaned and lowered to match the keys made in registerFile. The pointer leads
    // into `m_files`, which must not grow while it is held.
    const auto found = m_byPath.constFind(QDir::cleanPath(QDir::fromNativeSeparators(relative)).toLower());
    return found == m_byPath.cend() ? nullptr : &m_files[*found];
}

// The winner where the disk does not answer at its own path: a member, or
// a loose file of another layer.
const GameFileSystem::File *GameFileSystem::virtualWinner(const QString &relative) const
{
    const File *file = winner(relative);
    if (!file)
        return nullptr;
    // A loose file of a plain game is left to the disk. In an instance every winner is answered
    // here, even one from the lowest layer.
    if (file->member < 0 && m_sources[file->source].layer == 0 && !m_mo2)
        return nullptr;
    return file;
}

QList<GameFileSystem::File> GameFileSystem::filesBelow(const QString &folder) const
{
    // The slash keeps "gamedata/config" from taking in "gamedata/configs/a.ltx". An empty folder
    // gives an empty prefix, which matches every file.
    const QString prefix = folder.isEmpty() ? QString() : withoutTrailingSlash(folder).toLower() + QLatin1Char('/');
    QList<File> below;
    for (const File &file : m_files) {
        if (file.path.toLower().startsWith(prefix))
            below.append(file);
    }
    std::sort(below.begin(), below.end(), [](const File &a, const File &b) { return a.path.toLower() < b.path.toLower(); });
    return below;
}

int GameFileSystem::layerOf(const QString &relative) const
{
    // An unknown path also gives 0, the same as a file of the lowest layer.
    const File *file = winner(relative);
    return file ? m_sources[file->source].layer : 0;
}

QList<GameFileSystem::File> GameFileSystem::losersOf(const QString &relative) const
{
    const auto found = m_byPath.constFind(QDir::cleanPath(QDir::fromNativeSeparators(relative)).toLower());
    // The list starts with the file displaced last.
    return found == m_byPath.cend() ? QList<File>() : m_losers.value(*found);
}

bool GameFileSystem::current() const
{
    // Compares stamps and reads nothing again, stopping at the first difference. Without any
    // stamps the answer is true.
    return std::all_of(m_stamps.cbegin(), m_stamps.cend(), [](const auto &stamp) { return stampOf(stamp.first) == stamp.second; });
}

QString GameFileSystem::findFile(const QString &relative) const
{
    const File *file = virtualWinner(relative);
    // Gives the path in the winner's spelling, or an empty string when this view does not answer
    // for it.
    return file ? file->path : QString();
}

bool GameFileSystem::isFolder(const QString &relative) const
{
    // Knows only the folders indexed in open(), so false does not mean that the disk has no such
    // folder.
    return m_folders.contains(withoutTrailingSlash(QDir::cleanPath(QDir::fromNativeSeparators(relative))).toLower());
}

bool GameFileSystem::read(const QString &relative, QByteArray &bytes, QString *error) const
{
    const File *file = virtualWinner(relative);
    // False without touching `error` means the path is not answered here, unlike a failed
    // unpacking, which leaves its reason.
    if (!file)
        return false;
    if (file->member < 0)
        return readDiskFile(file->real, bytes);
    // Only registerArchive gives a member number, and only for an archive that opened, so the
    // pointer is not null.
    const Archive *archive = m_archives[size_t(file->source)].get();
    return archive->read(archive->members()[file->member], bytes, error);
}

QStringList GameFileSystem::filesIn(const QString &relative) const
{
    // Lists only the names that the disk does not give at their own path; they have to be joined
    // with the disk's listing for the full content.
    return m_folders.value(withoutTrailingSlash(QDir::cleanPath(QDir::fromNativeSeparators(relative))).toLower());
}

QString GameFileSystem::origin(const QString &relative) const
{
    const File *file = winner(relative);
    return file ? m_sources[file->source].origin : QString();
}

QString GameFileSystem::writeFolder(const QString &addon) const
{
    if (!m_mo2)
        return m_root;
    // An addon that names no mod, like an empty one, falls back to the overwrite folder.
    if (!addon.isEmpty()) {
        for (const Layer &layer : m_layers) {
            if (!layer.mod.isEmpty() && layer.mod.compare(addon, Qt::CaseInsensitive) == 0)
                return layer.folder;
        }
    }
    return m_overwrite;
}

// With `decodeMembers` each configuration member of the loaded archives is read and unpacked,
// which takes far longer than listing the stored errors. The last field is true for what cannot be
// read and false for warnings and crc mismatches, where the bytes are still delivered.
QList<VirtualFileProblem> GameFileSystem::problems(bool decodeMembers) const
{
    QList<VirtualFileProblem> found;
    for (const QString &warning : m_warnings)
        found.append({m_mo2 ? QStringLiteral("ModOrganizer.ini") : QString(), {}, warning, false});
    for (int s = 0; s < int(m_sources.size()); ++s) {
        const Source &source = m_sources[s];
        if (!source.error.isEmpty())
            found.append({source.origin, {}, source.error, true});
        const Archive *archive = m_archives[size_t(s)].get();
        if (!decodeMembers || !archive || !archive->autoLoad())
            continue;
        for (const Archive::Member &member : archive->members()) {
            // Names may be relative to gamedata or already begin with it, depending on the
            // archive's entry point, so both forms are tried.
            if (!isConfigPath(QStringLiteral("gamedata/") + member.name.toLower()) && !isConfigPath(member.name.toLower()))
                continue;
            QByteArray bytes;
            QString error;
            bool crcMatches = true;
            if (!archive->read(member, bytes, &error, &crcMatches))
                found.append({source.origin, member.name, error, true});
            else if (!crcMatches)
                found.append({source.origin, member.name,
                              QCoreApplication::translate("Archive", "контрольная сумма файла «%1» не совпадает с таблицей архива").arg(member.name),
                              false});
        }
    }
    return found;
}

namespace {

// Guards `mountedGames`, and is not recursive: a function that holds it must not call
// mountGameFolder().
QMutex mountMutex;
QHash<QString, std::shared_ptr<GameFileSystem>> mountedGames; // folded root -> what is mounted

} // namespace

namespace {

// Opens the game afresh even if its stamps still match, keeping the profile it was mounted with.
void remount(const QString &root)
{
    QString profile;
    {
        QMutexLocker lock(&mountMutex);
        if (const auto known = mountedGames.value(root.toCaseFolded()))
            profile = known->profile();
        // Without an entry mountGameFolder() has nothing to reuse. The lock ends with this block
        // because that call takes the same mutex and would otherwise wait for ever.
        mountedGames.remove(root.toCaseFolded());
    }
    mountGameFolder(root, profile);
}

} // namespace

void remountGameOf(const QString &path)
{
    QString relative;
    // A path inside a mounted game needs only that game's view rebuilt.
    if (const auto files = virtualFilesFor(path, &relative)) {
        remount(files->root());
        return;
    }
    // A mod folder outside the instance: every mounted instance again.
    QStringList roots;
    {
        // The roots are copied out first, since remount() takes this lock itself and changes the
        // table being walked.
        QMutexLocker lock(&mountMutex);
        for (const auto &fs : std::as_const(mountedGames))
            if (fs->isMo2())
                roots << fs->root();
    }
    for (const QString &root : roots)
        remount(root);
}

// The lock is held through the opening as well, so two callers asking for the same game do not
// both build it: the second waits and gets the first one's view.
std::shared_ptr<const GameFileSystem> mountGameFolder(const QString &gameFolder, const QString &profile)
{
    QMutex &mutex = mountMutex;
    auto &mounted = mountedGames;
    const QString root = gameFolderOf(gameFolder);
    if (root.isEmpty())
        return nullptr;
    QMutexLocker lock(&mutex);
    const QString key = root.toCaseFolded();
    const auto known = mounted.constFind(key);
    // An empty profile accepts whichever is mounted; a named one must match it, or the game is
    // opened again with that profile.
    if (known != mounted.cend() && (*known)->current()
        && (profile.isEmpty() || (*known)->profile().compare(profile, Qt::CaseInsensitive) == 0)) {
        mountVirtualFiles(root, *known); // as it was, should it have been taken off
        return *known;
    }
    std::shared_ptr<GameFileSystem> fs = GameFileSystem::open(root, profile);
    // A replaced view lives on for as long as a caller holds its shared pointer. A null one, from
    // a plain folder without fsgame.ltx, removes the entry and is passed on and returned as null.
    if (fs)
        mounted.insert(key, fs);
    else
        mounted.remove(key);
    mountVirtualFiles(root, fs);
    return fs;
}

} // namespace Kvelar
