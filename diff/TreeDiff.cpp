#include "diff/TreeDiff.h"

#include "analysis/GameTree.h"

#include <QHash>
#include <QSet>

namespace Kvelar {
namespace {

// The sections a tree ends with, in load order, each once.
QStringList sectionsOf(const GameTree &tree)
{
    QStringList names;
    QSet<QString> seen;
    for (const TreeBlock &block : tree.blocks()) {
        if (block.kind == TreeBlock::Delete || seen.contains(block.name))
            continue;
        if (!tree.section(block.name))
            continue; // deleted, or an override of nothing
        seen.insert(block.name);
        names.append(block.name);
    }
    return names;
}

} // namespace

QList<SectionChange> diffTrees(const GameTree &base, const GameTree &mod)
{
    QList<SectionChange> changes;
    const QStringList modSections = sectionsOf(mod);
    const QSet<QString> inMod(modSections.cbegin(), modSections.cend());
    for (const QString &name : modSections) {
        SectionChange change{name, SectionChange::Changed, {}, mod.parentsOf(name), {}};
        const QList<EffectiveKey> now = mod.effectiveKeys(name);
        if (!base.section(name)) {
            change.change = SectionChange::Added;
            // Its own keys: the parents give the rest.
            for (const EffectiveKey &k : now)
                if (k.value.from == name)
                    change.keys.append({k.key, std::nullopt, k.value.value, mod.files().value(k.value.file), k.value.line});
            changes.append(change);
            continue;
        }
        change.oldParents = base.parentsOf(name);
        QHash<QString, QString> before;
        QStringList beforeOrder;
        for (const EffectiveKey &k : base.effectiveKeys(name)) {
            if (!before.contains(k.key))
                beforeOrder.append(k.key);
            before.insert(k.key, k.value.value);
        }
        QSet<QString> seen;
        for (const EffectiveKey &k : now) {
            seen.insert(k.key);
            const auto old = before.constFind(k.key);
            if (old != before.cend() && *old == k.value.value)
                continue;
            change.keys.append({k.key, old == before.cend() ? std::nullopt : std::optional<QString>(*old), k.value.value,
                                mod.files().value(k.value.file), k.value.line});
        }
        for (const QString &key : std::as_const(beforeOrder)) {
            if (!seen.contains(key))
                change.keys.append({key, before.value(key), std::nullopt, {}, 0});
        }
        if (!change.keys.isEmpty() || change.parentsChanged())
            changes.append(change);
    }
    for (const QString &name : sectionsOf(base)) {
        if (inMod.contains(name))
            continue;
        SectionChange change{name, SectionChange::Removed, base.parentsOf(name), {}, {}};
        for (const EffectiveKey &k : base.effectiveKeys(name))
            change.keys.append({k.key, k.value.value, std::nullopt, {}, 0});
        changes.append(change);
    }
    return changes;
}

} // namespace Kvelar
