/*
 * Keeps one process-wide table from mounted root folders to the objects that answer for paths
 * below them. Roots and looked-up paths get the same cleaning and case folding, so they compare as
 * plain strings. Mounting takes the lock exclusively, while lookups share it.
 */
#include "core/VirtualFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace Kvelar {
namespace {

struct Mounts
{
    std::shared_mutex mutex;
    QHash<QString, std::shared_ptr<const VirtualFiles>> byRoot; // folded root -> files
    std::atomic<int> count{0};
};

Mounts &mounts()
{
    static Mounts instance;
    return instance;
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

} // namespace

void mountVirtualFiles(const QString &root, std::shared_ptr<const VirtualFiles> files)
{
    Mounts &m = mounts();
    std::unique_lock lock(m.mutex);
    const QString key = cleanAbsolute(root).toCaseFolded();
    if (files)
        m.byRoot.insert(key, std::move(files));
    else
        m.byRoot.remove(key);
    // Mirrors the map's size, so that a lookup can leave without the lock while nothing is
    // mounted.
    m.count = int(m.byRoot.size());
}

std::shared_ptr<const VirtualFiles> virtualFilesFor(const QString &path, QString *relative)
{
    Mounts &m = mounts();
    if (m.count.load() == 0 || path.isEmpty())
        return nullptr;
    const QString clean = cleanAbsolute(path);
    const QString folded = clean.toCaseFolded();
    std::shared_lock lock(m.mutex);
    // The deepest mounted root that holds the path.
    qsizetype slash = folded.size();
    // Cuts whole folders only, so c:/game never answers for c:/game2; C:/Game/A/b.ltx is tried in
    // full, then as c:/game/a, then c:/game, giving A/b.ltx.
    while (slash > 0) {
        const auto found = m.byRoot.constFind(folded.left(slash));
        if (found != m.byRoot.cend()) {
            if (relative)
                *relative = clean.mid(slash + 1);
            return *found;
        }
        slash = folded.lastIndexOf(QLatin1Char('/'), slash - 1);
    }
    return nullptr;
}

} // namespace Kvelar
