/*
 * Compares what the layers of a mounted game give, first by file and then by key, and closes with
 * one summary per mod. The file pass asks the file system alone. The key pass groups the tree's
 * key lines from layers above 0 by section and key, then asks the tree which line the game ends
 * with. Both passes count by layer number, with 0 standing for the game itself, and the summaries
 * read those counts, so they are built last.
 */
#include "analysis/ModConflicts.h"

#include "analysis/GameTree.h"
#include "core/GamePaths.h"
#include "gamefs/GameFileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace Kvelar {
namespace {

QString settingValue(const TreeKeyLine &line)
{
    if (line.op == TreeKeyLine::Remove)
        return QCoreApplication::translate("ModConflicts", "(удалено)");
    return line.value;
}

} // namespace

ConflictReport findConflicts(const GameFileSystem &fs, const GameTree &system)
{
    ConflictReport report;
    const QString root = fs.root();
    const QList<GameFileSystem::Layer> &layers = fs.layers();

    // Files: every path more than one source gives.
    QHash<int, int> filesOfLayer;
    for (const GameFileSystem::File &file : fs.filesBelow(QStringLiteral("gamedata"))) {
        // Winner and losers both count, so a mod's total includes files that another layer hides.
        ++filesOfLayer[fs.layerOf(file)];
        const QList<GameFileSystem::File> losers = fs.losersOf(file.path);
        if (losers.isEmpty())
            continue;
        FileConflict conflict{file.path, {fs.originOf(file)}};
        for (const GameFileSystem::File &loser : losers) {
            conflict.origins.append(fs.originOf(loser));
            ++filesOfLayer[fs.layerOf(loser)];
        }
        report.files.append(conflict);
    }

    // Keys: each file's layer and origin found once.
    struct FileInfo
    {
        int layer = 0;
        QString origin;
    };
    // Runs parallel to system.files(), so a block's file number indexes it directly.
    std::vector<FileInfo> files(size_t(system.files().size()));
    for (int i = 0; i < int(system.files().size()); ++i) {
        QString relative = QDir::fromNativeSeparators(system.files()[i]);
        if (isInsideGameFolder(relative, root))
            relative = shownGamePath(relative, root).replace(QLatin1Char('\\'), QLatin1Char('/'));
        files[size_t(i)].layer = fs.layerOf(relative);
        const QString origin = fs.origin(relative);
        files[size_t(i)].origin = origin.isEmpty() ? QStringLiteral("gamedata") : origin;
    }
    QHash<int, int> keysOfLayer;
    struct Setting
    {
        KeySetting setting;
        int layer;
    };
    QHash<QString, QList<Setting>> byKey; // "section\nkey", mods' lines only
    QHash<QString, std::pair<QString, QString>> names;
    for (const TreeBlock &block : system.blocks()) {
        // A negative file number would index outside `files`.
        if (block.kind == TreeBlock::Delete || block.file < 0)
            continue;
        const FileInfo &info = files[size_t(block.file)];
        if (info.layer == 0)
            continue;
        for (const TreeKeyLine &line : system.keysOf(block)) {
            ++keysOfLayer[info.layer];
            // The key is lower-cased so that "Cost" in one mod and "cost" in another meet in one
            // entry; `names` keeps the spelling seen last for display.
            const QString key = block.name + QLatin1Char('\n') + line.name.toLower();
            byKey[key].append({KeySetting{info.origin, layers.value(info.layer).origin, system.files()[block.file], line.line, settingValue(line)},
                               info.layer});
            names.insert(key, {block.name, line.name});
        }
    }
    QHash<int, int> overridden, overrides;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        QSet<int> mods;
        for (const Setting &s : *it)
            mods.insert(s.layer);
        // Layers are counted, not lines: one mod setting a key three times is no conflict.
        if (mods.size() < 2)
            continue;
        const auto &[section, key] = names.value(it.key());
        const EffectiveValue now = system.value(section, key);
        KeyConflict conflict{section, key, {}, {}};
        int winnerLayer = 0;
        bool winnerFound = false;
        for (const Setting &s : *it) {
            // File and line together identify the winning line; once one has matched, every other
            // line goes to the losers.
            if (!winnerFound && now.found && sameGamePath(s.setting.file, system.files().value(now.file)) && s.setting.line == now.line) {
                conflict.winner = s.setting;
                winnerLayer = s.layer;
                winnerFound = true;
            } else {
                conflict.losers.append(s.setting);
            }
        }
        if (!winnerFound) {
            // The game's value comes from the game's own line or a parent.
            const FileInfo info = now.file >= 0 ? files[size_t(now.file)] : FileInfo{};
            conflict.winner = KeySetting{info.origin, layers.value(info.layer).origin, system.files().value(now.file), now.line,
                                         now.found ? now.value : QCoreApplication::translate("ModConflicts", "(удалено)")};
            winnerLayer = info.layer;
        }
        // Each beaten layer counts once per key, and the winner scores once however many it beats:
        // if layers 1, 2 and 3 set a key and 3 wins, overridden rises by one for 1 and 2,
        // overrides by one for 3.
        QSet<int> beaten;
        for (const Setting &s : *it) {
            if (s.layer != winnerLayer && !beaten.contains(s.layer)) {
                beaten.insert(s.layer);
                ++overridden[s.layer];
            }
        }
        if (winnerLayer != 0 && !beaten.isEmpty())
            ++overrides[winnerLayer];
        report.keys.append(conflict);
    }
    // Hash order is arbitrary; sorting gives the report a steady order.
    std::sort(report.keys.begin(), report.keys.end(), [](const KeyConflict &a, const KeyConflict &b) {
        return a.section != b.section ? a.section < b.section : a.key.toLower() < b.key.toLower();
    });
    // Stops above layer 0, and lists mods without conflicts too.
    for (int layer = int(layers.size()) - 1; layer > 0; --layer) {
        ModSummary summary{layers[layer].origin, layers[layer].mod.isEmpty() ? layers[layer].origin : layers[layer].mod,
                           filesOfLayer.value(layer), keysOfLayer.value(layer), overridden.value(layer), overrides.value(layer)};
        report.mods.append(summary);
    }
    return report;
}

} // namespace Kvelar
