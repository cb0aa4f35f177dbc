// kvelar-cli: the command-line companion, on the same code as the window.
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return Kvelar::Cli::run(app.arguments().mid(1), out, err);
}
