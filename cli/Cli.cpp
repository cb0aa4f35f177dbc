#include "cli/Commands.h"

#include <QTextStream>

namespace Kvelar::Cli {
namespace {

const char *const kUsage =
    "usage: kvelar-cli ini ...       read and write profile files (kvelar-cli ini --help)\n"
    "       kvelar-cli analyze ...   analyse a mod's configuration tree (kvelar-cli analyze --help)\n"
    "       kvelar-cli section ...   a section as the game sees it (kvelar-cli section --help)\n"
    "       kvelar-cli check ...     what the game would stop on (kvelar-cli check --help)\n"
    "       kvelar-cli --version\n";

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("ini"))
        return runIni(args, out, err);
    if (command == QLatin1String("analyze"))
        return runAnalyze(args, out, err);
    if (command == QLatin1String("section"))
        return runSection(args, out, err);
    if (command == QLatin1String("check"))
        return runCheck(args, out, err);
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

} // namespace Kvelar::Cli
