// `diff`: what a mod changes against its base, as the game reads both.
#include "cli/Commands.h"

#include "analysis/GameTree.h"
#include "analysis/ModAnalysis.h"
#include "core/Editions.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "diff/TreeDiff.h"
#include "gamefs/GameFileSystem.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace Kvelar::Cli {
namespace {

const char *const kUsage = "usage: kvelar-cli diff --base BASE --game DIR --edition soc|cs|cop [--trader FILE]... [--json]\n";

const char *const kHelp =
    "Compares the mod in DIR with its base BASE as the game reads both: every\n"
    "section of the system tree (and of each trade file named, at the same path\n"
    "in both) whose values the game ends with differ; DLTX overrides, deletions\n"
    "and list operations applied, a comment or spacing is no change. For each\n"
    "changed key its old and new value and the line that gives the new one.\n"
    "BASE and DIR are any game folders (unpacked, installed, Mod Organizer 2).\n"
    "  --json   {\"sections\": [{section, tree, change: added|removed|changed,\n"
    "           parents, old_parents, keys [{key, old, new, file, line, origin}]}]}\n"
    "Exit codes: 0 no difference, 1 differences (or a tree that cannot be read),\n"
    "2 bad arguments.\n";

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

} // namespace

int runDiff(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("diff", kUsage, kHelp);
    const QCommandLineOption baseOption(QStringLiteral("base"), QString(), QStringLiteral("BASE"));
    const QCommandLineOption trader(QStringLiteral("trader"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption json(QStringLiteral("json"), QString());
    if (const int code = line.parse(args, {baseOption, trader, json}, 0, out, err); code >= 0)
        return code;
    const QString base = line.parser.value(baseOption);
    if (base.isEmpty()) {
        err << kUsage;
        return 2;
    }
    if (const auto fs = mountGameFolder(base)) {
        for (const VirtualFileProblem &problem : fs->problems(false))
            err << "warning: " << (problem.origin.isEmpty() ? QString() : problem.origin + QStringLiteral(": ")) << problem.reason << '\n';
    }
    const QString game = gameFolderOf(line.game), baseFolder = gameFolderOf(base);
    const QString config = ModAnalysis::ConfigFolder(line.edition);
    // The trees compared: the system tree, then each trade file at the same
    // place in both folders.
    QList<std::pair<QString, QString>> roots{{nativeGamePath(baseFolder + config + Texts::SystemLtx), nativeGamePath(game + config + Texts::SystemLtx)}};
    const auto traders = line.traderFiles(line.parser.values(trader), err);
    if (!traders)
        return 2;
    for (const QString &file : *traders) {
        const QString relative = shownGamePath(file, game);
        roots.append({joinGamePath(baseFolder, relative), nativeGamePath(file)});
    }
    const QuotedValues quotes = quotedValuesOf(line.edition);
    QJsonArray sections;
    bool different = false;
    for (const auto &[baseRoot, modRoot] : roots) {
        const GameTree before = GameTree::load(baseRoot, RulesChoice::ByTree, quotes);
        const GameTree after = GameTree::load(modRoot, RulesChoice::ByTree, quotes);
        for (const GameTree *tree : {&before, &after}) {
            if (!tree->ok()) {
                err << Texts::FileOpenError() << QDir::toNativeSeparators(tree == &before ? baseRoot : modRoot) << '\n';
                return 1;
            }
        }
        const QString treeName = shownGamePath(modRoot, game);
        const QList<SectionChange> changes = diffTrees(before, after);
        different = different || !changes.isEmpty();
        for (const SectionChange &c : changes) {
            const char *kind = c.change == SectionChange::Added ? "added" : c.change == SectionChange::Removed ? "removed" : "changed";
            if (line.parser.isSet(json)) {
                QJsonArray keys;
                for (const KeyChange &k : c.keys) {
                    const QString origin = k.file.isEmpty() ? QString() : gameFileOrigin(k.file);
                    keys.append(QJsonObject{{"key", k.key}, {"old", orNull(k.old)}, {"new", orNull(k.now)},
                                            {"file", k.file.isEmpty() ? QJsonValue() : QJsonValue(shownGamePath(k.file, game))},
                                            {"line", k.file.isEmpty() ? QJsonValue() : QJsonValue(k.line)},
                                            {"origin", k.file.isEmpty() ? QJsonValue() : QJsonValue(origin.isEmpty() ? QStringLiteral("gamedata") : origin)}});
                }
                sections.append(QJsonObject{{"section", c.section}, {"tree", treeName}, {"change", kind},
                                            {"parents", QJsonArray::fromStringList(c.parents)},
                                            {"old_parents", QJsonArray::fromStringList(c.oldParents)}, {"keys", keys}});
                continue;
            }
            out << '[' << c.section << "] " << kind;
            if (roots.size() > 1)
                out << "    ; " << treeName;
            out << '\n';
            if (c.change == SectionChange::Changed && c.parentsChanged())
                out << "    parents: " << c.oldParents.join(QStringLiteral(", ")) << " -> " << c.parents.join(QStringLiteral(", ")) << '\n';
            if (c.change == SectionChange::Removed)
                continue;
            for (const KeyChange &k : c.keys) {
                if (!k.now) {
                    out << "    - " << k.key << " (was " << *k.old << ")\n";
                    continue;
                }
                out << "    " << (k.old ? "  " : "+ ") << k.key << " = " << *k.now;
                if (k.old)
                    out << "    (was " << *k.old << ')';
                out << "    ; " << withGameOrigin(shownGamePath(k.file, game), k.file) << ':' << k.line << '\n';
            }
        }
    }
    if (line.parser.isSet(json))
        out << QJsonDocument(QJsonObject{{"sections", sections}}).toJson(QJsonDocument::Indented);
    return different ? 1 : 0;
}

} // namespace Kvelar::Cli
