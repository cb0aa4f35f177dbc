/*
 * Takes the whole command line, settles the language, and hands the remaining arguments to the
 * command named first. Commands that work on a game's tree parse their options through one shared
 * class, which also mounts the game folder, so the mounting is done by the time parsing returns.
 * Arguments that cannot be parsed end with 2 and the usage on the error stream; help goes to the
 * output with 0. The language is shared state: it is set around the command and put back
 * afterwards.
 */
#include "cli/Commands.h"
#include "gamefs/GameFileSystem.h"

#include "core/Editions.h"
#include "core/GamePaths.h"
#include "core/Language.h"

#include <QDir>
#include <QTextStream>

namespace Kvelar::Cli {
namespace {

const char *const kUsage =
    "usage: kvelar-cli ini ...       read and write profile files (kvelar-cli ini --help)\n"
    "       kvelar-cli analyze ...   analyse a mod's configuration tree (kvelar-cli analyze --help)\n"
    "       kvelar-cli section ...   a section as the game sees it (kvelar-cli section --help)\n"
    "       kvelar-cli check ...     what the game would stop on (kvelar-cli check --help)\n"
    "       kvelar-cli set ...       change a price, slot, quest flag or offer (kvelar-cli set --help)\n"
    "       kvelar-cli prices ...    what a trader pays and asks (kvelar-cli prices --help)\n"
    "       kvelar-cli files ...     the game's files and where each comes from (kvelar-cli files --help)\n"
    "       kvelar-cli conflicts ... which mod wins each file and key (kvelar-cli conflicts --help)\n"
    "       kvelar-cli names ...     items by the names players know (kvelar-cli names --help)\n"
    "       kvelar-cli diff ...      what a mod changes against its base (kvelar-cli diff --help)\n"
    "       kvelar-cli dltxify ...   the DLTX addon that makes the base read as the mod (kvelar-cli dltxify --help)\n"
    "       kvelar-cli --version\n"
    "Before the command, --lang ru|en chooses the language of the messages\n"
    "(default: KVELAR_LANG, else Russian); keys and codes stay the same.\n"
    "--game DIR takes an unpacked game, an installed one (fsgame.ltx and its .db\n"
    "archives) or a Mod Organizer 2 instance (ModOrganizer.ini); --profile NAME\n"
    "picks the instance's profile (default: its selected one).\n";

} // namespace

// The three strings are kept as pointers, not copied, so they must outlive the object; literals
// and namespace constants do.
TreeCommandLine::TreeCommandLine(const char *command, const char *usage, const char *help)
    : m_command(command)
    , m_usage(usage)
    , m_help(help)
{
}

int TreeCommandLine::parse(const QStringList &args, const QList<QCommandLineOption> &more, qsizetype positionals,
                           QTextStream &out, QTextStream &err)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption gameOption(QStringLiteral("game"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption editionOption(QStringLiteral("edition"), QString(), QStringLiteral("EDITION"));
    const QCommandLineOption profileOption(QStringLiteral("profile"), QString(), QStringLiteral("NAME"));
    parser.addOptions({help, gameOption, editionOption, profileOption});
    parser.addOptions(more);
    // QCommandLineParser skips the first entry as the program's name, so the command's name is put
    // there; without it the first real argument would be lost.
    if (!parser.parse(QStringList{QLatin1String(m_command)} + args)) {
        err << m_usage;
        return 2;
    }
    // Tested before the required options, so --help works without --game and --edition.
    if (parser.isSet(help)) {
        out << m_usage << '\n' << m_help;
        return 0;
    }
    game = parser.value(gameOption);
    edition = editionIndex(parser.value(editionOption));
    // An edition the lookup does not know comes back negative. The number of positional arguments
    // must match exactly, so a stray word is refused too.
    if (game.isEmpty() || edition < 0 || parser.positionalArguments().size() != positionals) {
        err << m_usage;
        return 2;
    }
    // An installed game reads through its archives; one that cannot be read
    // is told, and the tree is read from the others.
    profile = parser.value(profileOption);
    mountWithWarnings(game, profile, err);
    return -1;
}

void mountWithWarnings(const QString &folder, const QString &profile, QTextStream &err)
{
    // Without a mounted file system there is nothing to warn about, and the call ends quietly.
    if (const auto fs = mountGameFolder(folder, profile)) {
        for (const VirtualFileProblem &problem : fs->problems(false))
            err << "warning: " << (problem.origin.isEmpty() ? QString() : problem.origin + QStringLiteral(": ")) << problem.reason << '\n';
    }
}

std::optional<QStringList> TreeCommandLine::traderFiles(const QStringList &written, QTextStream &err) const
{
    QStringList files;
    bool missing = false;
    for (const QString &file : written) {
        // As written, unless the game folder holds it.
        QString path = file;
        // The game folder wins over the current one: with --game G, misc/t.ltx becomes
        // G/misc/t.ltx if that file exists, and otherwise stays misc/t.ltx. An absolute path is
        // left alone.
        if (QDir::isRelativePath(nativeGamePath(file))) {
            const QString inGame = joinGamePath(nativeGamePath(game), file);
            if (gameFileExists(resolveExistingPath(inGame)))
                path = inGame;
        }
        if (!gameFileExists(resolveExistingPath(nativeGamePath(path)))) {
            err << "no such trade file: " << QDir::toNativeSeparators(path) << '\n';
            // The loop goes on after a missing file so that one run names them all.
            missing = true;
        }
        files.append(path);
    }
    if (missing)
        return std::nullopt;
    return files;
}

namespace {

int runCommand(QStringList args, QTextStream &out, QTextStream &err);

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    std::optional<Language> language = languageFromEnvironment();
    if (!args.isEmpty() && (args.first() == QLatin1String("--lang") || args.first().startsWith(QLatin1String("--lang=")))) {
        // Both spellings are taken: --lang en and --lang=en, where 7 is the length of --lang=. A
        // bare --lang gives an empty code, since value(1) past the end returns an empty string.
        const QString code = args.first() == QLatin1String("--lang") ? args.value(1) : args.first().mid(7);
        args.remove(0, args.first() == QLatin1String("--lang") ? qMin<qsizetype>(2, args.size()) : 1);
        language = languageOf(code);
        if (!language) {
            err << kUsage;
            return 2;
        }
    }
    // The messages of this run in the language asked for.
    const Language before = currentLanguage();
    // An explicit option has replaced the environment's language by now; Russian is the fallback
    // when neither gives one.
    useLanguage(language.value_or(Language::Russian));
    const int code = runCommand(args, out, err);
    // Put back so that a caller within the same process keeps its own language.
    useLanguage(before);
    return code;
}

namespace {

int runCommand(QStringList args, QTextStream &out, QTextStream &err)
{
    // args is this function's own copy, so taking the name off leaves the caller's list whole. An
    // empty list gives an empty command, which matches nothing and ends in the usage below.
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("ini"))
        return runIni(args, out, err);
    if (command == QLatin1String("analyze"))
        return runAnalyze(args, out, err);
    if (command == QLatin1String("section"))
        return runSection(args, out, err);
    if (command == QLatin1String("check"))
        return runCheck(args, out, err);
    if (command == QLatin1String("set"))
        return runSet(args, out, err);
    if (command == QLatin1String("prices"))
        return runPrices(args, out, err);
    if (command == QLatin1String("files"))
        return runFiles(args, out, err);
    if (command == QLatin1String("conflicts"))
        return runConflicts(args, out, err);
    if (command == QLatin1String("names"))
        return runNames(args, out, err);
    if (command == QLatin1String("diff"))
        return runDiff(args, out, err);
    if (command == QLatin1String("dltxify"))
        return runDltxify(args, out, err);
    if (command == QLatin1String("--version")) {
        out << "kvelar-cli " KVELAR_VERSION "\n";
        return 0;
    }
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        out << kUsage;
        return 0;
    }
    err << kUsage;
    return 2;
}

} // namespace

} // namespace Kvelar::Cli
