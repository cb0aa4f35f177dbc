#pragma once

#include <QStringList>

namespace Kvelar::Cli {

// Each command takes its own arguments (after its name) and returns the
// process exit code.
int runIni(const QStringList &args);
int runAnalyze(const QStringList &args);

} // namespace Kvelar::Cli
