// kvelar-cli: the command-line companion, on the same code as the window.
#include "cli/Commands.h"
#include "cli/Console.h"
#include "core/Allocator.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    Kvelar::tuneAllocatorForThreads();
    QCoreApplication app(argc, argv);
    // A console of Windows is written as Unicode, anything else as UTF-8.
    const std::unique_ptr<QIODevice> outConsole = Kvelar::Cli::consoleDevice(1);
    const std::unique_ptr<QIODevice> errConsole = Kvelar::Cli::consoleDevice(2);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (outConsole)
        out.setDevice(outConsole.get());
    if (errConsole)
        err.setDevice(errConsole.get());
    return Kvelar::Cli::run(app.arguments().mid(1), out, err);
}
