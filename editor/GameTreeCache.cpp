/*
 * Keeps one parsed tree and hands it out again while the root, the quote rule, the mod file list
 * and each file's size and time stay the same. The pointer returned leads into the cache, so a
 * later tree() that reloads, or clear(), makes it invalid.
 */
#include "editor/GameTreeCache.h"

#include "analysis/TreeFiles.h"
#include "core/GamePaths.h"

#include <QFileInfo>
#include <QSet>

namespace Kvelar {

const GameTree *GameTreeCache::tree(const QString &rootFile, QuotedValues quotes)
{
    if (!m_tree || m_root != rootFile || m_quotes != quotes || stale()) {
        m_root = rootFile;
        m_quotes = quotes;
        m_tree = GameTree::load(rootFile, RulesChoice::ByTree, quotes);
        m_modFiles = modFilesOf(rootFile);
        m_stamps.clear();
        QSet<QString> seen;
        for (const QString &path : m_tree->files()) {
            if (seen.contains(path))
                continue;
            seen.insert(path);
            // As the file system names it: an include may spell it in
            // another letter case.
            const QString onDisk = resolveWritablePath(nativeGamePath(path));
            const QFileInfo info(onDisk);
            m_stamps.push_back({onDisk, info.size(), info.lastModified()});
        }
    }
    // A failed load is kept too: the answer stays null without another load until something
    // changes.
    return m_tree->ok() ? &*m_tree : nullptr;
}

void GameTreeCache::clear()
{
    m_tree.reset();
    m_stamps.clear();
}

bool GameTreeCache::stale() const
{
    if (modFilesOf(m_root) != m_modFiles)
        return true;
    for (const Stamp &stamp : m_stamps) {
        const QFileInfo info(stamp.path);
        // A deleted file has no valid modification time, so it differs from its stamp even if it
        // was empty.
        if (info.size() != stamp.size || info.lastModified() != stamp.modified)
            return true;
    }
    return false;
}

} // namespace Kvelar
