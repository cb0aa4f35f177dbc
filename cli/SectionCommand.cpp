/*
 * Resolves one section of a game's configuration tree and prints it with the source of each value.
 * The command line gives the game folder and edition, from which the path of system.ltx is joined
 * and the whole tree loaded; section, parents and effective keys are then all asked of that one
 * tree. Values carry a file index, turned into a path only when printed. Results go to out and
 * failures to err, so the output can be piped.
 */
#include "cli/Commands.h"

#include "analysis/GameTree.h"
#include "analysis/ModAnalysis.h"
#include "core/Editions.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"

#include <QCommandLineParser>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace Kvelar::Cli {
namespace {

const char *const kUsage = "usage: kvelar-cli section --game DIR --edition soc|cs|cop [--json] NAME\n";

const char *const kHelp =
    "Prints a section as the game sees it once the edition's configuration tree\n"
    "is loaded as its engine loads it: its own keys, its DLTX overrides and\n"
    "what it inherits from its parents, each key with the section and the\n"
    "file:line its value comes from.\n"
    "  --json   one JSON object: section, file, line, parents, rules\n"
    "           (\"vanilla\" or \"dltx\"), keys [{key, value, file, line, from}]\n"
    "Exit codes: 0, 1 the section does not exist, 2 bad arguments or no\n"
    "system.ltx.\n";

} // namespace

static QString rulesName(TreeRules rules)
{
    return rules == TreeRules::Dltx ? QStringLiteral("dltx") : QStringLiteral("vanilla");
}

// The steps go from cheap to costly: arguments, tree, section, then its effective keys. An
// unreadable tree ends with 2 and an unknown section with 1, both before anything reaches out.
int runSection(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("section", kUsage, kHelp);
    const QCommandLineOption jsonOption(QStringLiteral("json"), QString());
    // A code of zero or more means the parse has settled the run and is the exit code; a negative
    // one means go on.
    if (const int code = line.parse(args, {jsonOption}, 1, out, err); code >= 0)
        return code;
    const QCommandLineParser &parser = line.parser;
    const QString game = line.game;
    const int edition = line.edition;
    const QString name = parser.positionalArguments().first();
    // The edition's folder brings its own separators at both ends, so the three parts are joined
    // as they stand and made native afterwards.
    const QString root = nativeGamePath(game + ModAnalysis::ConfigFolder(edition) + Texts::SystemLtx);
    const GameTree tree = GameTree::load(root, RulesChoice::ByTree, quotedValuesOf(edition));
    if (!tree.ok()) {
        err << Texts::FileOpenError() << QDir::toNativeSeparators(root) << '\n';
        return 2;
    }
    const TreeBlock *section = tree.section(name);
    if (!section) {
        err << "no section [" << name << "] in this tree\n";
        return 1;
    }
    const QList<EffectiveKey> keys = tree.effectiveKeys(name);
    // A negative index means no file is known and gives an empty string, here and in the two
    // helpers below.
    const auto fileOf = [&](int file) { return file < 0 ? QString() : QDir::toNativeSeparators(tree.files().value(file)); };
    // A file as the text names it: where it comes from beside it (an archive, a mod).
    const auto shownFile = [&](int file) { return file < 0 ? QString() : withGameOrigin(fileOf(file), tree.files().value(file)); };
    // Where a file comes from: its archive, or "gamedata" for a loose file.
    const auto originOf = [&](int file) {
        const QString origin = file < 0 ? QString() : gameFileOrigin(tree.files().value(file));
        return file < 0 ? QString() : origin.isEmpty() ? QStringLiteral("gamedata") : origin;
    };
    // JSON keeps path and origin in separate fields, while the text form puts the origin in
    // brackets after the path.
    if (parser.isSet(jsonOption)) {
        QJsonArray list;
        for (const EffectiveKey &key : keys)
            list.append(QJsonObject{{"key", key.key}, {"value", key.value.value}, {"file", fileOf(key.value.file)},
                                    {"origin", originOf(key.value.file)}, {"line", key.value.line}, {"from", key.value.from}});
        const QJsonObject json{
            {"section", section->name},
            {"file", fileOf(section->file)},
            {"origin", originOf(section->file)},
            {"line", section->line},
            {"parents", QJsonArray::fromStringList(tree.parentsOf(name))},
            {"rules", rulesName(tree.rules())},
            {"keys", list},
        };
        out << QJsonDocument(json).toJson(QJsonDocument::Indented);
        return 0;
    }
    // The text form looks like an LTX header, with the source after a semicolon:
    // [name]:parent1,parent2    ; file:line (dltx). Without parents the colon is left out too.
    out << '[' << section->name << ']';
    const QStringList parents = tree.parentsOf(name);
    if (!parents.isEmpty())
        out << ':' << parents.join(QLatin1Char(','));
    out << "    ; " << shownFile(section->file) << ':' << section->line << " (" << rulesName(tree.rules()) << ")\n";
    for (const EffectiveKey &key : keys) {
        out << key.key << " = " << key.value.value << "    ; from [" << key.value.from << "] "
            << shownFile(key.value.file) << ':' << key.value.line << '\n';
    }
    return 0;
}

} // namespace Kvelar::Cli
