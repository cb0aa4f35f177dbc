// `files`: the game's configuration files as the game sees them, each with
// where it comes from (a loose file, an archive), and one file's bytes.
#include "cli/Commands.h"

#include "core/GamePaths.h"
#include "gamefs/GameFileSystem.h"

#include <QCommandLineParser>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

namespace Kvelar::Cli {
namespace {

// The second form is kept apart because --cat and PATTERN exclude each other; runFiles refuses a
// command line that has both.
const char *const kUsage = "usage: kvelar-cli files --game DIR [--profile NAME] [--json] [PATTERN]\n"
                           "       kvelar-cli files --game DIR [--profile NAME] --cat PATH\n";

const char *const kHelp =
    "Lists every file below gamedata/config(s)/ as the game sees it: an installed\n"
    "game (fsgame.ltx and its .db archives) with its loose files winning, or a\n"
    "folder of loose files, or a Mod Organizer 2 instance (DIR holding\n"
    "ModOrganizer.ini; --profile NAME, else its selected profile) with every mod\n"
    "of the profile in its place. One line a file, PATH<TAB>ORIGIN, sorted by\n"
    "path; ORIGIN is the archive (\"db/configs.db\"), the mod (\"mods/Weapon Pack\"),\n"
    "\"overwrite\", or \"gamedata\" for a loose file of the game.\n"
    "PATTERN, a glob, keeps the paths (or, without '/', the names) it fits.\n"
    "  --json      {\"files\": [{path, origin, size}], \"sources\": [{origin, kind, files}]}\n"
    "  --cat PATH  the bytes of the file PATH (a game path such as\n"
    "              gamedata/configs/system.ltx) as the game reads them\n"
    "Exit codes: 0, 1 no such file for --cat, 2 bad arguments.\n";

struct Listed
{
    QString path, origin;
    qint64 size = 0;
};

// The loose files of a folder without fsgame.ltx.
QList<Listed> looseFiles(const QString &game)
{
    QList<Listed> files;
    const QString data = resolveDiskPath(game + QStringLiteral("/gamedata"));
    // A folder whose gamedata does not resolve gives an empty list rather than an error, and the
    // command still ends with 0.
    if (data.isEmpty())
        return files;
    // Without QDir::Hidden the iterator would leave hidden files out.
    QDirIterator it(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The fixed prefix replaces the folder's spelling on disk: GameData/config/system.ltx is
        // still listed as gamedata/config/system.ltx, so the test below and the patterns can count
        // on it.
        const QString path = QStringLiteral("gamedata/") + QDir(data).relativeFilePath(it.filePath());
        // The prefix has no closing slash, so that it fits both config and configs.
        if (path.toLower().startsWith(QLatin1String("gamedata/config")))
            files.append({path, QStringLiteral("gamedata"), it.fileInfo().size()});
    }
    // QDirIterator promises no order, hence the sort; letter case is ignored, so a.ltx comes
    // before B.ltx.
    std::sort(files.begin(), files.end(), [](const Listed &a, const Listed &b) { return a.path.toLower() < b.path.toLower(); });
    return files;
}

} // namespace

int runFiles(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption gameOption(QStringLiteral("game"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QString());
    const QCommandLineOption catOption(QStringLiteral("cat"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption profileOption(QStringLiteral("profile"), QString(), QStringLiteral("NAME"));
    parser.addOptions({help, gameOption, jsonOption, catOption, profileOption});
    // parse takes the first entry for the program's name and skips it, so one is put in front of
    // args. Unlike process, it returns false on an error instead of ending the program.
    if (!parser.parse(QStringList{QStringLiteral("files")} + args)) {
        err << kUsage;
        return 2;
    }
    // Asked before the checks below, so that --help works without --game.
    if (parser.isSet(help)) {
        out << kUsage << '\n' << kHelp;
        return 0;
    }
    const QString game = gameFolderOf(parser.value(gameOption));
    const QStringList positional = parser.positionalArguments();
    if (game.isEmpty() || positional.size() > 1 || (parser.isSet(catOption) && !positional.isEmpty())) {
        err << kUsage;
        return 2;
    }
    mountWithWarnings(game, parser.value(profileOption), err);
    // A null fs is no error: the listing below then takes looseFiles instead.
    const auto fs = mountGameFolder(game, parser.value(profileOption)); // as just mounted

    if (parser.isSet(catOption)) {
        const QString path = joinGamePath(game, parser.value(catOption));
        QByteArray bytes;
        const QString resolved = resolveExistingPath(path);
        if (resolved.isEmpty() || !readRegularFile(resolved, bytes)) {
            err << "no such file: " << parser.value(catOption) << '\n';
            return 1;
        }
        // The bytes go past the text stream straight to its device, so text still buffered in out
        // has to be written first or it would land after them.
        out.flush();
        if (QIODevice *device = out.device())
            device->write(bytes);
        else
            out << QString::fromLatin1(bytes); // a test's string: byte for byte
        return 0;
    }

    QList<Listed> files;
    QJsonArray sources;
    if (fs) {
        for (const GameFileSystem::File &file : fs->filesBelow(QStringLiteral("gamedata"))) {
            // A negative size means that the entry carries none; it is then asked of the file on
            // disk, file.real.
            if (file.path.toLower().startsWith(QLatin1String("gamedata/config")))
                files.append({file.path, fs->sources()[file.source].origin, file.size >= 0 ? file.size : QFileInfo(file.real).size()});
        }
        // Sources are gathered before PATTERN is applied. In the fallback below, too, a loose
        // folder with 40 configuration files of which 2 fit lists 2 files while its source still
        // counts 40.
        for (const GameFileSystem::Source &source : fs->sources()) {
            QJsonObject s{{"origin", source.origin}, {"kind", source.archive ? "archive" : "folder"}, {"files", source.files}};
            if (!source.error.isEmpty())
                s.insert("error", source.error);
            sources.append(s);
        }
    } else {
        files = looseFiles(game);
        sources.append(QJsonObject{{"origin", "gamedata"}, {"kind", "folder"}, {"files", files.size()}});
    }
    if (!positional.isEmpty()) {
        const QString pattern = positional.first();
        const QRegularExpression glob(QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion).prepend(QLatin1Char('^')).append(QLatin1Char('$')),
                                      QRegularExpression::CaseInsensitiveOption);
        // The pattern system.ltx is held against the last part of gamedata/configs/system.ltx; a
        // pattern with a '/' has to fit the path from gamedata on.
        const bool byName = !pattern.contains(QLatin1Char('/'));
        files.removeIf([&](const Listed &f) { return !glob.match(byName ? f.path.section(QLatin1Char('/'), -1) : f.path).hasMatch(); });
    }

    if (parser.isSet(jsonOption)) {
        QJsonArray list;
        for (const Listed &f : std::as_const(files))
            list.append(QJsonObject{{"path", f.path}, {"origin", f.origin}, {"size", f.size}});
        out << QJsonDocument(QJsonObject{{"files", list}, {"sources", sources}}).toJson(QJsonDocument::Indented);
        return 0;
    }
    for (const Listed &f : std::as_const(files))
        out << f.path << '\t' << f.origin << '\n';
    return 0;
}

} // namespace Kvelar::Cli
