/*
 * Runs `ini`, which reads or edits a single profile file through TIniFile without loading any game
 * tree. The arguments are first parsed only to catch a leading help option; after that they are
 * taken by place: command, file, then what the command needs. The command's name and its argument
 * count pick the branch together, and anything unmatched ends in the usage text with exit code 2.
 */
#include "cli/Commands.h"

#include "core/TIniFile.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace Kvelar::Cli {
namespace {

const char *const kUsage =
    "usage: kvelar-cli ini get FILE SECTION KEY [DEFAULT]\n"
    "       kvelar-cli ini set FILE SECTION KEY VALUE\n"
    "       kvelar-cli ini del FILE SECTION KEY\n"
    "       kvelar-cli ini keys FILE SECTION\n"
    "       kvelar-cli ini sections FILE\n";

const char *const kHelp =
    "Reads and writes a profile (.ltx/.ini) file exactly as Kvelar does.\n"
    "\n"
    "  get       print the key's value; without DEFAULT an absent key exits 1\n"
    "  set       write the value (only the bytes that must change, atomically)\n"
    "  del       remove the key's line\n"
    "  keys      list the section's key names, one a line\n"
    "  sections  list every section header, one a line\n"
    "\n"
    "Names compare without regard to letter case. Arguments and output are UTF-8.\n"
    "Exit codes: 0 success, 1 absent key or refused write (error on stderr),\n"
    "2 bad arguments.\n";

int usage(QTextStream &err)
{
    err << kUsage;
    return 2;
}

} // namespace

int runIni(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    parser.addOption(help);
    // Values may start with '-': only a leading --help is an option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // parse() skips the first entry as the program's name, so `ini` stands there; without it a
    // leading --help would be passed over.
    if (!parser.parse(QStringList{QStringLiteral("ini")} + args))
        return usage(err);
    if (parser.isSet(help)) {
        out << kUsage << '\n' << kHelp;
        return 0;
    }
    if (args.size() < 2)
        return usage(err);
    const QString command = args[0];
    // `ini get FILE S K` gives four arguments, so n is 2; a DEFAULT makes it 3.
    const qsizetype n = args.size() - 2; // arguments after FILE
    TIniFile ini(args[1]);
    try {
        if (command == QLatin1String("get") && (n == 2 || n == 3)) {
            // With no DEFAULT the fallback text is empty and could not be told from an empty
            // value, so absence is asked first; it exits 1 with nothing printed.
            if (n == 2 && !ini.ValueExists(args[2], args[3]))
                return 1;
            out << ini.ReadString(args[2], args[3], n == 3 ? args[4] : QString()) << '\n';
        } else if (command == QLatin1String("set") && n == 3) {
            ini.WriteString(args[2], args[3], args[4]);
        } else if (command == QLatin1String("del") && n == 2) {
            ini.DeleteKey(args[2], args[3]);
        } else if (command == QLatin1String("keys") && n == 1) {
            for (const QString &key : ini.ReadSection(args[2]))
                out << key << '\n';
        } else if (command == QLatin1String("sections") && n == 0) {
            for (const QString &section : ini.ReadSections())
                out << section << '\n';
        } else {
            return usage(err);
        }
    } catch (const EIniFileException &e) {
        err << e.message() << '\n';
        return 1;
    }
    return 0;
}

} // namespace Kvelar::Cli
