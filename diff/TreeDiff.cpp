#include "diff/TreeDiff.h"

#include "analysis/GameTree.h"
#include "core/TextCodec.h"
#include "core/Threads.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

namespace Kvelar {
namespace {

// The game's own code page; a character it cannot hold stays as UTF-8.
QByteArray encodeAddon(const QString &text)
{
    const auto bytes = encodeText(text, Encoding::Cp1251);
    return bytes ? *bytes : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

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

namespace {

// Whether a section reads as in the base: written as there, its parents
// too. Most of a mod's tree is, and is passed over without working out a
// value. `untouched` remembers the sections judged.
bool asInBase(const GameTree &base, const GameTree &mod, const QString &name, int depth, QHash<QString, bool> &untouched)
{
    if (const auto known = untouched.constFind(name); known != untouched.cend())
        return *known;
    bool same = depth < 64 && mod.sameOwnLines(name, base);
    untouched.insert(name, false); // a parent cycle is no proof
    if (same) {
        const QStringList parents = mod.parentsOf(name);
        same = parents == base.parentsOf(name);
        for (qsizetype i = 0; same && i < parents.size(); ++i)
            same = asInBase(base, mod, parents[i], depth + 1, untouched);
    }
    untouched.insert(name, same);
    return same;
}

// What changed in a section of the mod; none where it reads as in the base.
std::optional<SectionChange> changeOf(const GameTree &base, const GameTree &mod, const QString &name, QHash<QString, bool> &untouched)
{
    if (asInBase(base, mod, name, 0, untouched))
        return std::nullopt;
    SectionChange change{name, SectionChange::Changed, {}, mod.parentsOf(name), {}};
    if (!base.section(name)) {
        change.change = SectionChange::Added;
        // Its own keys: the parents give the rest.
        for (const EffectiveKey &k : mod.effectiveKeys(name))
            if (k.value.from == name)
                change.keys.append({k.key, std::nullopt, k.value.value, mod.files().value(k.value.file), k.value.line, k.value.from, {}});
        return change;
    }
    change.oldParents = base.parentsOf(name);
    // Compared as bytes first: only a key that differs is made text.
    const std::vector<EffectiveLine> nowLines = mod.effectiveLines(name);
    const std::vector<EffectiveLine> beforeLines = base.effectiveLines(name);
    bool same = !change.parentsChanged() && nowLines.size() == beforeLines.size();
    if (same) {
        QByteArray a, b;
        for (size_t i = 0; i < nowLines.size() && same; ++i) {
            const EffectiveLine &x = nowLines[i], &y = beforeLines[i];
            if (x.name != y.name || x.spot.computed || y.spot.computed) {
                same = false;
                break;
            }
            a.resize(x.spot.raw.size());
            b.resize(y.spot.raw.size());
            a.resize(storeText(x.spot.raw, a.data()));
            b.resize(storeText(y.spot.raw, b.data()));
            same = a == b;
        }
    }
    if (same)
        return std::nullopt;
    QHash<QString, QString> before, beforeFrom;
    QStringList beforeOrder;
    for (const EffectiveKey &k : base.effectiveKeys(name)) {
        if (!before.contains(k.key))
            beforeOrder.append(k.key);
        before.insert(k.key, k.value.value);
        beforeFrom.insert(k.key, k.value.from);
    }
    QSet<QString> seen;
    for (const EffectiveKey &k : mod.effectiveKeys(name)) {
        seen.insert(k.key);
        const auto old = before.constFind(k.key);
        if (old != before.cend() && *old == k.value.value)
            continue;
        change.keys.append({k.key, old == before.cend() ? std::nullopt : std::optional<QString>(*old), k.value.value,
                            mod.files().value(k.value.file), k.value.line, k.value.from, beforeFrom.value(k.key)});
    }
    for (const QString &key : std::as_const(beforeOrder)) {
        if (!seen.contains(key))
            change.keys.append({key, before.value(key), std::nullopt, {}, 0, {}, beforeFrom.value(key)});
    }
    if (change.keys.isEmpty() && !change.parentsChanged())
        return std::nullopt;
    return change;
}

} // namespace

QList<SectionChange> diffTrees(const GameTree &base, const GameTree &mod)
{
    const QStringList modSections = sectionsOf(mod);
    // In slices on a few threads, each worker remembering what it judged;
    // the changes in the mod's order.
    constexpr qsizetype Slice = 1024;
    std::vector<QList<SectionChange>> found(size_t((modSections.size() + Slice - 1) / Slice));
    std::vector<QHash<QString, bool>> untouched(static_cast<size_t>(workerCount()));
    onWorkers(found.size(), [&](size_t slice, int worker) {
        const qsizetype from = qsizetype(slice) * Slice, to = std::min(modSections.size(), from + Slice);
        for (qsizetype i = from; i < to; ++i) {
            if (std::optional<SectionChange> change = changeOf(base, mod, modSections[i], untouched[size_t(worker)]))
                found[slice].append(std::move(*change));
        }
    });
    QList<SectionChange> changes;
    for (QList<SectionChange> &part : found)
        changes.append(std::move(part));
    const QSet<QString> inMod(modSections.cbegin(), modSections.cend());
    for (const QString &name : sectionsOf(base)) {
        if (inMod.contains(name))
            continue;
        SectionChange change{name, SectionChange::Removed, base.parentsOf(name), {}, {}};
        for (const EffectiveKey &k : base.effectiveKeys(name))
            change.keys.append({k.key, k.value.value, std::nullopt, {}, 0, {}, k.value.from});
        changes.append(change);
    }
    return changes;
}

QByteArray dltxFile(const QList<SectionChange> &changes, const QString &addon, QStringList *unsaid)
{
    QString text = QStringLiteral("; Kvelar addon: %1\r\n; what the mod changes, as DLTX overrides of its base\r\n").arg(addon);
    const auto line = [&](const QString &s) { text += s + QStringLiteral("\r\n"); };
    const auto unsayable = [&](const QString &key) {
        return key.startsWith(QLatin1Char('!')) || key.startsWith(QLatin1Char('<')) || key.startsWith(QLatin1Char('>'));
    };
    for (const SectionChange &c : changes) {
        text += QStringLiteral("\r\n");
        if (c.change == SectionChange::Removed) {
            line(QStringLiteral("!![%1]").arg(c.section));
            continue;
        }
        if (c.change == SectionChange::Added) {
            line(QStringLiteral("[%1]").arg(c.section) + (c.parents.isEmpty() ? QString() : QLatin1Char(':') + c.parents.join(QLatin1Char(','))));
            for (const KeyChange &k : c.keys) {
                if (unsayable(k.key) && unsaid)
                    unsaid->append(QStringLiteral("[%1] %2: a key whose name DLTX reads as an operation").arg(c.section, k.key));
                line(k.key + QStringLiteral(" = ") + k.now.value_or(QString()));
            }
            continue;
        }
        QStringList header;
        if (c.parentsChanged()) {
            for (const QString &p : c.oldParents)
                if (!c.parents.contains(p))
                    header << QLatin1Char('!') + p;
            // The new parents appended last, in their order: a parent kept
            // that must come after a new one is taken off and added again.
            bool reorder = false;
            for (const QString &p : c.parents) {
                if (!c.oldParents.contains(p))
                    reorder = true;
                else if (reorder)
                    header << QLatin1Char('!') + p;
            }
            reorder = false;
            for (const QString &p : c.parents) {
                if (!c.oldParents.contains(p))
                    reorder = true;
                if (reorder)
                    header << p;
            }
        }
        // An override with nothing to say (its changes all come from a
        // parent, which says them) is left out.
        const qsizetype headerAt = text.size();
        line(QStringLiteral("![%1]").arg(c.section) + (header.isEmpty() ? QString() : QLatin1Char(':') + header.join(QLatin1Char(','))));
        const qsizetype bodyAt = text.size();
        for (const KeyChange &k : c.keys) {
            if (unsayable(k.key) && unsaid)
                unsaid->append(QStringLiteral("[%1] %2: a key whose name DLTX reads as an operation").arg(c.section, k.key));
            if (!k.now) {
                if (k.oldFrom != c.section) {
                    if (c.parentsChanged())
                        continue; // it went with the parent
                    if (unsaid)
                        unsaid->append(QStringLiteral("[%1] %2: a key a parent still gives cannot be taken away").arg(c.section, k.key));
                }
                line(QLatin1Char('!') + k.key);
                continue;
            }
            if (k.from != c.section) {
                // Inherited now: the base's own line goes and the parent's
                // value shows through; a parent's change speaks for itself.
                if (k.oldFrom == c.section)
                    line(QLatin1Char('!') + k.key);
                continue;
            }
            line(k.key + QStringLiteral(" = ") + *k.now);
        }
        if (text.size() == bodyAt && header.isEmpty())
            text.truncate(headerAt - 2); // and the blank line before it
    }
    return encodeAddon(text);
}

} // namespace Kvelar
