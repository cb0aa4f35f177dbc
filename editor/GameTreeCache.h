#pragma once

#include "analysis/GameTree.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Kvelar {

// The tree as the game loads it, for the editor: read at the first item
// shown after an analysis, read again when one of its files has changed
// since (a save, or an edit outside Kvelar) or a DLTX mod file has come
// beside its root, so that what the editor shows
// and where it writes is what the files hold now.
class GameTreeCache
{
public:
    // The tree of `rootFile`, its quoted values read as the edition reads
    // them; null when the root cannot be read.
    const GameTree *tree(const QString &rootFile, QuotedValues quotes = QuotedValues::SpanLines);
    void clear();

private:
    struct Stamp
    {
        QString path;
        qint64 size = -1;
        QDateTime modified;
    };
    bool stale() const;

    QString m_root;
    QStringList m_modFiles; // the root's DLTX mod files when it was read: one added is a change too
    QuotedValues m_quotes = QuotedValues::SpanLines;
    std::optional<GameTree> m_tree;
    std::vector<Stamp> m_stamps;
};

} // namespace Kvelar
