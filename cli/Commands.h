#pragma once

#include <QStringList>

class QTextStream;

namespace Kvelar::Cli {

// The whole command line: `arguments` without the program's name; what it
// prints goes to `out` and `err`. Returns the process exit code.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

// Each command takes its own arguments (after its name).
int runIni(const QStringList &args, QTextStream &out, QTextStream &err);
int runAnalyze(const QStringList &args, QTextStream &out, QTextStream &err);
int runSection(const QStringList &args, QTextStream &out, QTextStream &err);
int runCheck(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace Kvelar::Cli
