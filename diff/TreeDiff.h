#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Kvelar {

class GameTree;

// What a mod changes: two trees compared as the game reads them, section by
// section and key by key (DLTX overrides, deletions and list operations
// applied; comments and spacing are no change).

struct KeyChange
{
    QString key;
    std::optional<QString> old, now; // none: the key is not there
    QString file;                    // the line that gives the new value (the tree's path)
    int line = 0;
    QString from;                    // the section whose line gives it (a parent's: inherited)
    QString oldFrom;                 // the same in the base
};

struct SectionChange
{
    enum Change { Added, Removed, Changed };
    QString section;
    Change change = Changed;
    QStringList oldParents, parents;
    QList<KeyChange> keys; // in the order of the mod's keys, then the removed ones; an added section's own keys
    bool parentsChanged() const { return oldParents != parents; }
};

// Every section whose effective values differ, in the mod's load order,
// then the sections only the base has, in its order.
QList<SectionChange> diffTrees(const GameTree &base, const GameTree &mod);

// The DLTX mod file that, loaded over the base, gives the game the mod's
// values for these changes: `![s]` with the changed and added own keys and
// `!key` for removed ones (parents added and removed in its header), new
// sections whole with their parents, `!![s]` for removed ones; the first
// line marks it as the addon `addon`'s. What DLTX cannot say is added to
// `unsaid`, one line each.
QByteArray dltxFile(const QList<SectionChange> &changes, const QString &addon, QStringList *unsaid);

} // namespace Kvelar
