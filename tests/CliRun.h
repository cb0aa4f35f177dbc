#pragma once

// Runs the command line in-process, as the tests of its commands need.
#include "cli/Commands.h"

#include <QTextStream>

struct CliResult
{
    int code = -1;
    QString out, err;
};

inline CliResult cli(const QStringList &args)
{
    CliResult r;
    QTextStream out(&r.out), err(&r.err);
    r.code = Kvelar::Cli::run(args, out, err);
    out.flush();
    err.flush();
    return r;
}
