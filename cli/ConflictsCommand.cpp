// `conflicts`: which mod wins, file by file and key by key.
#include "cli/Commands.h"

#include "analysis/GameTree.h"
#include "analysis/ModAnalysis.h"
#include "analysis/ModConflicts.h"
#include "core/Editions.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "gamefs/GameFileSystem.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace Kvelar::Cli {
namespace {

const char *const kUsage = "usage: kvelar-cli conflicts --game DIR --edition soc|cs|cop [--profile NAME] [--json]\n";

const char *const kHelp =
    "Lists what more than one source gives in a Mod Organizer 2 instance (or an\n"
    "installed game): every configuration file that several mods or archives\n"
    "provide, the one the game reads first, and every section key that more than\n"
    "one mod sets (DLTX overrides and deletions included), which MO2 does not\n"
    "see, with the line the game ends with and the lines it wins over.\n"
    "  --json   {\"files\": [{path, sources}], \"keys\": [{section, key,\n"
    "           winner {origin, file, line, value}, losers [...]}], \"mods\": [...]}\n"
    "Exit codes: 0, 1 the tree cannot be read, 2 bad arguments.\n";

// One setting as JSON, used for winners and losers alike; the path is shown relative to the game
// folder given.
QJsonObject settingJson(const KeySetting &s, const QString &game)
{
    return QJsonObject{{"origin", s.origin}, {"mod", s.mod}, {"file", shownGamePath(s.file, game)}, {"line", s.line}, {"value", s.value}};
}

} // namespace

// Loads the system tree, sets it against the mounted file system to find what several sources
// give, and prints the report in the form asked for. The exit code does not depend on whether
// there are conflicts.
int runConflicts(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("conflicts", kUsage, kHelp);
    const QCommandLineOption json(QStringLiteral("json"), QString());
    if (const int code = line.parse(args, {json}, 0, out, err); code >= 0)
        return code;
    // The parse above has already mounted the folder and told its warnings; this call is for the
    // file system itself, which findConflicts needs.
    const auto fs = mountGameFolder(line.game, line.profile);
    const QString root = nativeGamePath(line.game + ModAnalysis::ConfigFolder(line.edition) + Texts::SystemLtx);
    const GameTree system = GameTree::load(root, RulesChoice::ByTree, quotedValuesOf(line.edition));
    // Tested before the file system, so an unreadable tree ends with 1 for an unpacked folder too.
    if (!system.ok()) {
        err << Texts::FileOpenError() << QDir::toNativeSeparators(root) << '\n';
        return 1;
    }
    // A plain unpacked folder has a single source, so nothing can conflict: the note goes to the
    // error stream and the result is 0.
    if (!fs) {
        err << "not an installed game or a Mod Organizer 2 instance: every file comes from gamedata\n";
        return 0;
    }
    const ConflictReport report = findConflicts(*fs, system);
    // The mounted root, not the --game argument, is the base for the paths shown.
    const QString game = fs->root();
    if (line.parser.isSet(json)) {
        QJsonArray files, keys, mods;
        for (const FileConflict &f : report.files)
            files.append(QJsonObject{{"path", f.path}, {"sources", QJsonArray::fromStringList(f.origins)}});
        for (const KeyConflict &k : report.keys) {
            QJsonArray losers;
            for (const KeySetting &s : k.losers)
                losers.append(settingJson(s, game));
            keys.append(QJsonObject{{"section", k.section}, {"key", k.key}, {"winner", settingJson(k.winner, game)}, {"losers", losers}});
        }
        for (const ModSummary &m : report.mods)
            mods.append(QJsonObject{{"mod", m.mod}, {"name", m.name}, {"files", m.files}, {"keys", m.keys},
                                    {"overridden", m.overridden}, {"overrides", m.overrides}});
        out << QJsonDocument(QJsonObject{{"files", files}, {"keys", keys}, {"mods", mods}}).toJson(QJsonDocument::Indented);
        return 0;
    }
    // Sources are joined in the report's order: two of them print as path: A > B.
    for (const FileConflict &f : report.files)
        out << f.path << ": " << f.origins.join(QStringLiteral(" > ")) << '\n';
    for (const KeyConflict &k : report.keys) {
        // The winner's source stands after the semicolon, as in [wpn] cost = 150 ; ModB
        // file.ltx:12, and each beaten line follows, indented, as over 100 with its own source.
        out << '[' << k.section << "] " << k.key << " = " << k.winner.value << "    ; " << k.winner.origin << ' '
            << shownGamePath(k.winner.file, game) << ':' << k.winner.line << '\n';
        for (const KeySetting &s : k.losers)
            out << "    over " << s.value << "    ; " << s.origin << ' ' << shownGamePath(s.file, game) << ':' << s.line << '\n';
    }
    return 0;
}

} // namespace Kvelar::Cli
