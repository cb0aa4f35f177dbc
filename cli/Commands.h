#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

class QTextStream;

namespace Kvelar::Cli {

// The whole command line: `arguments` without the program's name; what it
// prints goes to `out` and `err`. Returns the process exit code.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

// The options of the commands on a game's tree (--help, --game DIR,
// --edition soc|cs|cop, --profile NAME) with a command's own. `parse` gives the exit code
// to end with at once (help printed: 0; bad arguments, usage printed: 2),
// or -1 to go on with `game`, `edition` and the parser's other values.
struct TreeCommandLine
{
    TreeCommandLine(const char *command, const char *usage, const char *help);
    int parse(const QStringList &args, const QList<QCommandLineOption> &more, qsizetype positionals, QTextStream &out,
              QTextStream &err);

    // The trade files given as `--trader FILE`: a relative path names a file
    // of the game folder where it has one, else of the current folder, for
    // every verb alike. None, with each missing path on `err`, when a file
    // does not exist (the command ends with 2).
    std::optional<QStringList> traderFiles(const QStringList &written, QTextStream &err) const;

    QCommandLineParser parser;
    QString game;
    QString profile; // --profile NAME of a Mod Organizer 2 instance
    int edition = -1;

private:
    const char *m_command;
    const char *m_usage;
    const char *m_help;
};

// Opens the game of `folder` as installed or as a Mod Organizer 2 instance
// (see gamefs/GameFileSystem.h) and warns on `err` of what it could not
// read; the tree is then read from the rest.
void mountWithWarnings(const QString &folder, const QString &profile, QTextStream &err);

// Each command takes its own arguments (after its name).
int runIni(const QStringList &args, QTextStream &out, QTextStream &err);
int runAnalyze(const QStringList &args, QTextStream &out, QTextStream &err);
int runSection(const QStringList &args, QTextStream &out, QTextStream &err);
int runCheck(const QStringList &args, QTextStream &out, QTextStream &err);
int runSet(const QStringList &args, QTextStream &out, QTextStream &err);
int runPrices(const QStringList &args, QTextStream &out, QTextStream &err);
int runFiles(const QStringList &args, QTextStream &out, QTextStream &err);
int runConflicts(const QStringList &args, QTextStream &out, QTextStream &err);
int runNames(const QStringList &args, QTextStream &out, QTextStream &err);
int runDiff(const QStringList &args, QTextStream &out, QTextStream &err);
int runDltxify(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace Kvelar::Cli
