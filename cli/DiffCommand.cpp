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
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTextStream>

#include <algorithm>
#include <future>
#include <utility>

namespace Kvelar::Cli {
namespace {

// Two trees read side by side: neither waits for the other.
std::pair<GameTree, GameTree> loadBoth(const QString &first, RulesChoice firstRules, const QString &second, RulesChoice secondRules,
                                       QuotedValues quotes)
{
    // The lambda holds references to the parameters; that works because the result is fetched
    // before the function returns, and a future from std::async waits in its destructor if the
    // other load throws. The pair keeps the order of the arguments, whichever load ends first.
    auto other = std::async(std::launch::async, [&] { return GameTree::load(first, firstRules, quotes); });
    GameTree tree = GameTree::load(second, secondRules, quotes);
    return {other.get(), std::move(tree)};
}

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

// A key that is absent becomes JSON null, which keeps it apart from a key with an empty value.
QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

} // namespace

// Compares pairs of trees root by root. Each pair is loaded at the same time, checked, turned into
// section changes by diffTrees, and either collected for JSON or printed at once as text. The JSON
// is printed after the last pair, so a tree that fails to load ends the command without it.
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
    // The parse has mounted --game with its profile; the base is mounted here with an empty
    // profile name, since --profile belongs to the mod.
    mountWithWarnings(base, QString(), err);
    const QString game = gameFolderOf(line.game), baseFolder = gameFolderOf(base);
    const QString config = ModAnalysis::ConfigFolder(line.edition);
    // The trees compared: the system tree, then each trade file at the same
    // place in both folders.
    QList<std::pair<QString, QString>> roots{{nativeGamePath(baseFolder + config + Texts::SystemLtx), nativeGamePath(game + config + Texts::SystemLtx)}};
    const auto traders = line.traderFiles(line.parser.values(trader), err);
    if (!traders)
        return 2;
    for (const QString &file : *traders) {
        // The path below the mod's folder is carried over to the base:
        // DIR/gamedata/configs/misc/t.ltx is compared with BASE/gamedata/configs/misc/t.ltx.
        const QString relative = shownGamePath(file, game);
        roots.append({joinGamePath(baseFolder, relative), nativeGamePath(file)});
    }
    const QuotedValues quotes = quotedValuesOf(line.edition);
    QJsonArray sections;
    bool different = false;
    for (const auto &[baseRoot, modRoot] : roots) {
        const auto [before, after] = loadBoth(baseRoot, RulesChoice::ByTree, modRoot, RulesChoice::ByTree, quotes);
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
                    // A change with no file has nowhere to point, so file, line and origin are
                    // null together; with a file but no archive, the origin reads gamedata.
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
                // A key without a new value is gone. Its old value is read without a test, so a
                // change must have at least one of the two.
                if (!k.now) {
                    out << "    - " << k.key << " (was " << *k.old << ")\n";
                    continue;
                }
                // A plus marks a new key and blanks a changed one: cost going from 100 to 150
                // prints cost = 150 (was 100), while a key the base lacks prints + cost = 150.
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

namespace {

const char *const kDltxUsage = "usage: kvelar-cli dltxify --base BASE --game DIR --edition cop --addon NAME --out OUTDIR [--trader FILE]...\n";

const char *const kDltxHelp =
    "Writes the DLTX addon that, installed over BASE, gives the game the values of\n"
    "the mod in DIR: OUTDIR/gamedata/configs/mod_system_NAME.ltx with the changed\n"
    "sections as overrides, and mod_trade_<trader>_NAME.ltx beside each trade file\n"
    "named that differs. What DLTX cannot say is listed on stderr; a section it\n"
    "cannot bring to the mod's values is written as an overwrite of the files\n"
    "that hold it (the mod's own). Then it loads\n"
    "BASE with the addon as the game would and says \"same\", or lists what still\n"
    "differs. Nothing outside OUTDIR is written.\n"
    "Exit codes: 0 same, 1 differs or a tree cannot be read, 2 bad arguments.\n";

// Copies the configuration of `game` (through its archives or mods where
// it has them) below `to`.
bool copyConfiguration(const QString &game, const QString &config, const QString &to, QTextStream &err)
{
    QStringList files;
    // Null for a plain folder, which is then walked on disk instead. Either way the list holds
    // paths relative to the game folder.
    const auto fs = mountGameFolder(game);
    const QString root = gameFolderOf(game);
    // Backslashes become slashes, cleanPath drops the trailing one, and remove takes off the
    // leading one. QString(config) makes a copy, as replace changes the string it is called on.
    const QString configFolder = QDir::cleanPath(QString(config).replace(QLatin1Char('\\'), QLatin1Char('/'))).remove(0, 1); // "gamedata/configs"
    if (fs) {
        for (const GameFileSystem::File &f : fs->filesBelow(configFolder))
            files << f.path;
    } else {
        QDirIterator it(resolveDiskPath(root + QLatin1Char('/') + configFolder), QDir::Files, QDirIterator::Subdirectories);
        const QString base = resolveDiskPath(root);
        while (it.hasNext())
            files << QDir(base).relativeFilePath(it.next());
    }
    for (const QString &file : std::as_const(files)) {
        QByteArray bytes;
        if (!readRegularFile(resolveExistingPath(root + QLatin1Char('/') + file), bytes))
            continue;
        const QString target = to + QLatin1Char('/') + file;
        QDir().mkpath(QFileInfo(target).path());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            err << "cannot write " << QDir::toNativeSeparators(target) << '\n';
            return false;
        }
    }
    return true;
}

// The addon's file beside a root: mod_<root>_<addon>.ltx.
QString addonFileBeside(const QString &relativeRoot, const QString &addon)
{
    // For gamedata/configs/system.ltx and the addon MyMod this gives
    // gamedata/configs/mod_system_mymod.ltx. A bare file name has the path ".", which is dropped.
    const QFileInfo info(relativeRoot);
    return (info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/')) + QStringLiteral("mod_") + info.completeBaseName().toLower()
           + QLatin1Char('_') + addon.toLower() + QStringLiteral(".ltx");
}

} // namespace

// Builds the addon by trial. A temporary copy of the base's configuration is compared with the
// mod, the changes are written there as DLTX, and the result is loaded and compared again.
// Sections that still differ cause whole files to be overwritten in the copy, and another round
// starts. OUTDIR is written only once the rounds have ended.
int runDltxify(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("dltxify", kDltxUsage, kDltxHelp);
    const QCommandLineOption baseOption(QStringLiteral("base"), QString(), QStringLiteral("BASE"));
    const QCommandLineOption addonOption(QStringLiteral("addon"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption outOption(QStringLiteral("out"), QString(), QStringLiteral("OUTDIR"));
    const QCommandLineOption trader(QStringLiteral("trader"), QString(), QStringLiteral("FILE"));
    if (const int code = line.parse(args, {baseOption, addonOption, outOption, trader}, 0, out, err); code >= 0)
        return code;
    const QString base = line.parser.value(baseOption), addon = line.parser.value(addonOption), outDir = line.parser.value(outOption);
    // The name becomes part of file names and so is held to letters, digits and underscores; the
    // plus also refuses an empty one.
    static const QRegularExpression addonName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (base.isEmpty() || outDir.isEmpty() || !addonName.match(addon).hasMatch()) {
        err << kDltxUsage;
        return 2;
    }
    mountGameFolder(base);
    const QString game = gameFolderOf(line.game), baseFolder = gameFolderOf(base);
    const QString config = ModAnalysis::ConfigFolder(line.edition);
    const QString configRelative = QDir::cleanPath(QString(config).replace(QLatin1Char('\\'), QLatin1Char('/'))).remove(0, 1);
    QList<std::pair<QString, QString>> roots{{configRelative + QLatin1Char('/') + Texts::SystemLtx, {}}};
    const auto traders = line.traderFiles(line.parser.values(trader), err);
    if (!traders)
        return 2;
    for (const QString &file : *traders)
        roots.append({QDir::fromNativeSeparators(shownGamePath(file, game)), {}});
    const QuotedValues quotes = quotedValuesOf(line.edition);

    // The base as the addon will find it: its configuration, with the files
    // the addon must overwrite (none at first). Each round writes the addon
    // against it and proves it; a section DLTX cannot bring to the mod's
    // values is taken whole: the mod's files that hold it overwrite the
    // base's, and the next round says the rest in DLTX.
    QTemporaryDir stage;
    if (!stage.isValid() || !copyConfiguration(baseFolder, config, stage.path(), err))
        return 1;
    QMap<QString, QByteArray> overwrites; // game-relative file: its bytes
    QMap<QString, QStringList> overwriteFor; // the sections that took it
    QList<std::pair<QString, QByteArray>> written;
    QStringList unsaid, differing;
    // Makes the folders on the way and returns false on a short write as well as on a failed open.
    // It prints nothing itself.
    const auto put = [&](const QString &folder, const QString &file, const QByteArray &bytes) {
        const QString target = QDir(folder).filePath(file);
        QDir().mkpath(QFileInfo(target).path());
        QFile f(target);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Each round sees the overwrites of those before it. If round 0 cannot bring [a] to the mod's
    // values, its files are replaced in the copy, and round 1 compares and writes the addon anew.
    // The count caps this at four rounds.
    for (int round = 0; round < 4; ++round) {
        // The lists describe one round only; what an earlier round could not say may be settled by
        // an overwrite since.
        written.clear();
        unsaid.clear();
        differing.clear();
        for (const auto &[relative, unused] : roots) {
            Q_UNUSED(unused);
            // before is the copy without the addon, after the mod, so the changes lead from base
            // to mod.
            const auto [before, after] =
                loadBoth(joinGamePath(stage.path(), relative), RulesChoice::ByTree, joinGamePath(game, relative), RulesChoice::ByTree, quotes);
            if (!before.ok() || !after.ok()) {
                err << Texts::FileOpenError() << QDir::toNativeSeparators(relative) << '\n';
                return 1;
            }
            const QList<SectionChange> changes = diffTrees(before, after);
            if (!changes.isEmpty())
                written.append({addonFileBeside(relative, addon), dltxFile(changes, addon, &unsaid)});
        }
        // The proof: the staged base with the addon, as the game loads it, against the mod.
        for (const auto &[file, bytes] : std::as_const(written)) {
            // The addon files are all in place before the first root is proved, so each proof sees
            // the whole addon.
            if (!put(stage.path(), file, bytes))
                return 1;
        }
        QMap<QString, QByteArray> more;
        for (const auto &[relative, unused] : roots) {
            Q_UNUSED(unused);
            // Here the mod comes first, so in the changes below old is the mod's value and now the
            // addon's. The copy is loaded with DLTX rules by name, not by what the tree looks
            // like.
            const auto [after, proven] = loadBoth(joinGamePath(game, relative), RulesChoice::ByTree, joinGamePath(stage.path(), relative),
                                                  RulesChoice::Dltx, quotes);
            for (const SectionChange &c : diffTrees(after, proven)) {
                QString line = QStringLiteral("differs: [") + c.section + QLatin1Char(']');
                // A missing value prints as a dash: cost (mod 100, addon -). The three-argument
                // form of arg fills all places at once, so a %1 within a value stays as it is.
                for (const KeyChange &k : c.keys)
                    line += QStringLiteral(" %1 (mod %2, addon %3)").arg(k.key, k.old.value_or(QStringLiteral("-")), k.now.value_or(QStringLiteral("-")));
                differing << line;
                // Every file of either tree that holds a block of it: the
                // mod's bytes, or nothing where the mod has no such file.
                const auto take = [&](const GameTree &tree, const QString &folder) {
                    // The section's definition and its overrides may sit in different files, and
                    // each of those files counts. A tree may lack the definition, hence the test.
                    std::vector<const TreeBlock *> blocks;
                    if (const TreeBlock *defined = tree.section(c.section))
                        blocks.push_back(defined);
                    for (const TreeBlock *o : tree.overridesOf(c.section))
                        blocks.push_back(o);
                    for (const TreeBlock *b : blocks) {
                        const QString file = QDir::fromNativeSeparators(shownGamePath(tree.files().value(b->file), folder));
                        // Passed over: a file already overwritten or queued, which has nothing
                        // more to give, and a file outside the configuration folder, which was
                        // never copied.
                        if (overwrites.contains(file) || more.contains(file) || !file.startsWith(configRelative + QLatin1Char('/')))
                            continue;
                        // The addon's files are in the copy at this point and may hold overrides
                        // of the section, so they would be found here too.
                        if (written.end() != std::find_if(written.begin(), written.end(), [&](const auto &w) { return w.first == file; }))
                            continue; // the addon's own
                        QByteArray bytes, staged;
                        // An overwrite can replace a file of the base but not delete it, so a file
                        // the mod lacks is replaced by one that holds only a comment.
                        if (!readRegularFile(resolveExistingPath(joinGamePath(game, file)), bytes))
                            bytes = QStringLiteral("; emptied by the addon %1: the mod has no such file\r\n").arg(addon).toUtf8();
                        // Without this test the file would be queued and listed as an overwrite
                        // though it changes nothing.
                        if (readRegularFile(QDir(stage.path()).filePath(file), staged) && staged == bytes)
                            continue; // as the mod has it already
                        more.insert(file, bytes);
                        overwriteFor[file].append(c.section);
                    }
                };
                // The mod's tree names the files that hold the section there, the proven tree
                // those that hold it in the copy; either side may need replacing.
                take(after, game);
                take(proven, stage.path());
            }
        }
        // The addon leaves the copy again, or the next round would compare the mod with a base
        // already patched.
        for (const auto &[file, bytes] : std::as_const(written))
            QFile::remove(QDir(stage.path()).filePath(file));
        // Ends when the mod's values are reached, or when no file is left to take and another
        // round would change nothing.
        if (differing.isEmpty() || more.isEmpty())
            break;
        for (auto it = more.cbegin(); it != more.cend(); ++it) {
            if (!put(stage.path(), it.key(), it.value()))
                return 1;
            overwrites.insert(it.key(), it.value());
        }
    }

    for (const QString &u : std::as_const(unsaid))
        err << "cannot be said in DLTX: " << u << '\n';
    for (auto it = overwriteFor.cbegin(); it != overwriteFor.cend(); ++it)
        err << "cannot be said in DLTX: [" << it.value().join(QStringLiteral("], [")) << "]; written as an overwrite of "
            << QDir::toNativeSeparators(it.key()) << '\n';
    // Added only now: inside the rounds written holds the addon's own files, which the test in
    // take and the removal from the copy rely on.
    for (auto it = overwrites.cbegin(); it != overwrites.cend(); ++it)
        written.append({it.key(), it.value()});
    for (const auto &[file, bytes] : std::as_const(written)) {
        if (!put(outDir, file, bytes)) {
            err << "cannot write " << QDir::toNativeSeparators(QDir(outDir).filePath(file)) << '\n';
            return 1;
        }
        out << "wrote " << QDir::toNativeSeparators(QDir(outDir).filePath(file)) << '\n';
    }
    for (const QString &line : std::as_const(differing))
        out << line << '\n';
    if (differing.isEmpty())
        out << "same\n";
    // The files are written in either case; 1 tells that the addon falls short of the mod's
    // values.
    return differing.isEmpty() ? 0 : 1;
}

} // namespace Kvelar::Cli
