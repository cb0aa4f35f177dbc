#include "gamefs/GameFileSystem.h"

#include "core/GamePaths.h"
#include "gamefs/Archive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <algorithm>

namespace Kvelar {
namespace {

QString stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return QString::number(info.isDir() ? -1 : info.size()) + QLatin1Char('@')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

bool isTrue(const QString &field)
{
    return field == QLatin1String("on") || field == QLatin1String("yes") || field == QLatin1String("true")
           || field == QLatin1String("1");
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The configuration folders: the only loose files kept in the listing.
bool isConfigPath(const QString &folded)
{
    return folded.startsWith(QLatin1String("gamedata/config"));
}

} // namespace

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
        if (fields.size() < 3)
            continue;
        const QString rootField = fields[2];
        QString folder = aliases.contains(rootField.toLower()) ? aliases.value(rootField.toLower())
                                                                : nativeGamePath(rootField).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (QDir::isRelativePath(folder))
            folder = withoutTrailingSlash(gameFolder) + QLatin1Char('/') + folder;
        if (fields.size() >= 4 && !fields[3].isEmpty())
            folder += QLatin1Char('/') + QString(fields[3]).replace(QLatin1Char('\\'), QLatin1Char('/'));
        folder = withoutTrailingSlash(QDir::cleanPath(folder));
        if (!aliases.contains(alias))
            aliases.insert(alias, folder);
        lines.append(FsGameLine{alias, folder, isTrue(fields[0])});
    }
    return lines;
}

GameFileSystem::~GameFileSystem() = default;

std::shared_ptr<GameFileSystem> GameFileSystem::open(const QString &gameFolder)
{
    const QString root = gameFolderOf(gameFolder);
    const QString fsgame = resolveDiskPath(root + QStringLiteral("/fsgame.ltx"));
    QByteArray bytes;
    if (fsgame.isEmpty() || !readDiskFile(fsgame, bytes))
        return nullptr;
    std::shared_ptr<GameFileSystem> fs(new GameFileSystem);
    fs->m_root = root;
    fs->m_stamps.append({fsgame, stampOf(fsgame)});
    fs->m_sources.append(Source{QStringLiteral("gamedata"), false, 0, {}});
    fs->m_archives.emplace_back();
    for (const FsGameLine &line : parseFsGame(bytes, root))
        fs->scan(line.folder, line.recurse);

    for (const File &file : std::as_const(fs->m_files)) {
        if (file.member < 0)
            continue;
        QString folder = file.path.section(QLatin1Char('/'), 0, -2);
        fs->m_folders[folder.toLower()].append(file.path.section(QLatin1Char('/'), -1));
        for (; !folder.isEmpty(); folder = folder.section(QLatin1Char('/'), 0, -2)) {
            const QString key = folder.toLower();
            if (!fs->m_folders.contains(key))
                fs->m_folders.insert(key, {});
            if (!folder.contains(QLatin1Char('/')))
                break;
        }
    }
    return fs;
}

void GameFileSystem::scan(const QString &folder, bool recurse)
{
    const QString path = resolveDiskPath(folder);
    if (path.isEmpty() || !QFileInfo(path).isDir() || QFileInfo::exists(path + QStringLiteral("/.xrignore")))
        return;
    // A file added below changes its folder's time: the listing is read again.
    m_stamps.append({path, stampOf(path)});
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
    QList<QFileInfo> sorted(entries.begin(), entries.end());
    // The engine's order: byte order of the names, letter case counting.
    std::sort(sorted.begin(), sorted.end(), [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo &entry : std::as_const(sorted)) {
        const QString name = entry.fileName();
        if (name == QLatin1String("Thumbs.db") || name == QLatin1String(".svn"))
            continue;
        if (entry.isDir()) {
            if (recurse)
                scan(entry.filePath(), true);
            continue;
        }
        if (!entry.isFile())
            continue;
        const QString extension = name.contains(QLatin1Char('.')) ? name.section(QLatin1Char('.'), -1).toLower() : QString();
        if (extension.startsWith(QLatin1String("db")) || extension.startsWith(QLatin1String("xdb"))) {
            registerArchive(entry.filePath());
            continue;
        }
        const QString relative = relativeOf(entry.filePath());
        if (!relative.isEmpty() && isConfigPath(relative.toLower()))
            registerFile(relative, 0, entry.size(), -1);
    }
}

void GameFileSystem::registerArchive(const QString &path)
{
    const int source = int(m_sources.size());
    Source s{relativeOf(path), true, 0, {}};
    if (s.origin.isEmpty())
        s.origin = QDir::toNativeSeparators(path);
    m_stamps.append({path, stampOf(path)});
    QString error;
    std::unique_ptr<Archive> archive = Archive::open(path, &error);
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
    const QString entry = a->entryPoint();
    if (entry.startsWith(QLatin1Char('$'))) {
        const qsizetype slash = entry.indexOf(QLatin1Char('\\'));
        prefix = slash < 0 ? QString() : entry.mid(slash + 1).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
    }
    // Only the configuration is ever read: the textures' and sounds' tens of
    // thousands of names are passed over.
    const QList<Archive::Member> &members = a->members();
    for (int i = 0; i < int(members.size()); ++i) {
        const QString &name = members[i].name;
        const bool odd = name.contains(QLatin1String(".."));
        if (!odd && (prefix == QLatin1String("gamedata/") ? !name.startsWith(QLatin1String("config"), Qt::CaseInsensitive)
                                                           : !isConfigPath((prefix + name.left(20)).toLower())))
            continue;
        const QString game = QDir::cleanPath(prefix + name);
        if (game.startsWith(QLatin1String("../")) || game == QLatin1String("..") || QDir::isAbsolutePath(game)
            || !isConfigPath(game.toLower()))
            continue;
        registerFile(game, source, members[i].size, i);
    }
}

void GameFileSystem::registerFile(const QString &path, int source, qint64 size, int member)
{
    const QString key = path.toLower();
    const auto found = m_byPath.constFind(key);
    if (found != m_byPath.cend()) {
        File &previous = m_files[*found];
        --m_sources[previous.source].files;
        previous = File{path, source, size, member};
    } else {
        m_byPath.insert(key, int(m_files.size()));
        m_files.append(File{path, source, size, member});
    }
    ++m_sources[source].files;
}

QString GameFileSystem::relativeOf(const QString &absolute) const
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(absolute).absoluteFilePath()));
    if (!isInsideGameFolder(clean, m_root))
        return {};
    return clean.mid(m_root.size() + (m_root.endsWith(QLatin1Char('/')) ? 0 : 1));
}

const GameFileSystem::File *GameFileSystem::winner(const QString &relative) const
{
    const auto found = m_byPath.constFind(QDir::cleanPath(QDir::fromNativeSeparators(relative)).toLower());
    return found == m_byPath.cend() ? nullptr : &m_files[*found];
}

QList<GameFileSystem::File> GameFileSystem::filesBelow(const QString &folder) const
{
    const QString prefix = folder.isEmpty() ? QString() : withoutTrailingSlash(folder).toLower() + QLatin1Char('/');
    QList<File> below;
    for (const File &file : m_files) {
        if (file.path.toLower().startsWith(prefix))
            below.append(file);
    }
    std::sort(below.begin(), below.end(), [](const File &a, const File &b) { return a.path.toLower() < b.path.toLower(); });
    return below;
}

bool GameFileSystem::current() const
{
    return std::all_of(m_stamps.cbegin(), m_stamps.cend(), [](const auto &stamp) { return stampOf(stamp.first) == stamp.second; });
}

QString GameFileSystem::findFile(const QString &relative) const
{
    const File *file = winner(relative);
    return file && file->member >= 0 ? file->path : QString();
}

bool GameFileSystem::isFolder(const QString &relative) const
{
    return m_folders.contains(withoutTrailingSlash(QDir::cleanPath(QDir::fromNativeSeparators(relative))).toLower());
}

bool GameFileSystem::read(const QString &relative, QByteArray &bytes, QString *error) const
{
    const File *file = winner(relative);
    if (!file || file->member < 0)
        return false;
    const Archive *archive = m_archives[size_t(file->source)].get();
    return archive->read(archive->members()[file->member], bytes, error);
}

QStringList GameFileSystem::filesIn(const QString &relative) const
{
    return m_folders.value(withoutTrailingSlash(QDir::cleanPath(QDir::fromNativeSeparators(relative))).toLower());
}

QString GameFileSystem::origin(const QString &relative) const
{
    const File *file = winner(relative);
    return file ? m_sources[file->source].origin : QString();
}

QList<VirtualFileProblem> GameFileSystem::problems(bool decodeMembers) const
{
    QList<VirtualFileProblem> found;
    for (int s = 0; s < int(m_sources.size()); ++s) {
        const Source &source = m_sources[s];
        if (!source.error.isEmpty())
            found.append({source.origin, {}, source.error, true});
        const Archive *archive = m_archives[size_t(s)].get();
        if (!decodeMembers || !archive || !archive->autoLoad())
            continue;
        for (const Archive::Member &member : archive->members()) {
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

QMutex mountMutex;
QHash<QString, std::shared_ptr<GameFileSystem>> mountedGames; // folded root -> what is mounted

} // namespace

void remountGameOf(const QString &path)
{
    QString relative;
    const auto files = virtualFilesFor(path, &relative);
    if (!files)
        return;
    const QString root = files->root();
    {
        QMutexLocker lock(&mountMutex);
        mountedGames.remove(root.toCaseFolded());
    }
    mountGameFolder(root);
}

std::shared_ptr<const GameFileSystem> mountGameFolder(const QString &gameFolder)
{
    QMutex &mutex = mountMutex;
    auto &mounted = mountedGames;
    const QString root = gameFolderOf(gameFolder);
    if (root.isEmpty())
        return nullptr;
    QMutexLocker lock(&mutex);
    const QString key = root.toCaseFolded();
    const auto known = mounted.constFind(key);
    if (known != mounted.cend() && (*known)->current())
        return *known;
    std::shared_ptr<GameFileSystem> fs = GameFileSystem::open(root);
    if (fs)
        mounted.insert(key, fs);
    else
        mounted.remove(key);
    mountVirtualFiles(root, fs);
    return fs;
}

} // namespace Kvelar
