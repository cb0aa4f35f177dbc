// kvelar-cli: the command-line companion, on the same code as the window.
#include "Commands.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

const char *const kUsage =
    "usage: kvelar-cli ini ...       read and write profile files (kvelar-cli ini --help)\n"
    "       kvelar-cli analyze ...   analyse a mod's configuration tree (kvelar-cli analyze --help)\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("ini"))
        return Kvelar::Cli::runIni(args);
    if (command == QLatin1String("analyze"))
        return Kvelar::Cli::runAnalyze(args);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    QTextStream(stderr) << kUsage;
    return 2;
}
