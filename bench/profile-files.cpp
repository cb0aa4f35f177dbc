// Times profile-file calls on files as large and odd as a mod can hold, each
// in a fresh process so that its peak memory is its own.
//   bench-profile-files        generated files: 200 MB, 20 000 keys, a 50 MB line,
//                              and wrongly cased includes in a folder of 20 000 files
#include "analysis/AnalysisReport.h"
#include "bench/BenchCommon.h"
#include "core/Allocator.h"
#include "analysis/ModAnalysis.h"
#include "core/TIniFile.h"
#include "core/WorkingState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Kvelar;

namespace {

// A trade-like file of about `megabytes` MB: CP1251, CRLF, a comment on most
// lines, some with colons and '=' inside; the section asked for comes last.
QByteArray bigProfile(int megabytes)
{
    QByteArray bytes;
    // The cast comes before the multiplication because 2048 MB would already overflow an int.
    // Reserving keeps the buffer from being copied again and again as it grows.
    bytes.reserve(qsizetype(megabytes) * 1024 * 1024 + 4096);
    // The '=' and the bracketed name sit inside the comment on purpose: a reader that does not
    // stop at the semicolon could take them for a key or a header.
    const QByteArray comment = " ; \xF6\xE5\xED\xE0: note = old, see [trader]\r\n";
    int section = 0;
    // The size is tested only between sections, so the last one is complete and the file ends a
    // little above the size asked for.
    while (bytes.size() < qsizetype(megabytes) * 1024 * 1024) {
        bytes += "[supplies_" + QByteArray::number(section++) + "]:generic ; \xF2\xEE\xF0\xE3\xEE\xE2\xE5\xF6\r\n";
        for (int k = 0; k < 200; ++k) {
            // For k = 10 this gives "wpn_item_10    = 4, 0.2", followed by the comment.
            bytes += "wpn_item_" + QByteArray::number(k) + "    = " + QByteArray::number(k % 7 + 1) + ", 0."
                     + QByteArray::number(k % 9 + 1) + comment;
            if (k % 50 == 0)
                bytes += ";" + QByteArray(120, '-') + "\r\n\r\n";
        }
    }
    // Being last, this section makes a search from the top pass over all the generated ones first.
    bytes += "[last]\r\nwpn_pm = 1, 0.5 ; rare\r\n";
    return bytes;
}

// Runs one call in this process: the worker side of the benchmark.
int work(const QStringList &args)
{
    const QString op = args.value(0);
    // Constructed before the timer starts, so the figure covers the call alone.
    TIniFile ini(args.value(1));
    QElapsedTimer timer;
    timer.start();
    // The length of the value for get, the number of keys for keys; set leaves it at 0.
    qsizetype result = 0;
    if (op == QLatin1String("get"))
        result = ini.ReadString(args.value(2), args.value(3), QString()).size();
    else if (op == QLatin1String("set"))
        ini.WriteString(args.value(2), args.value(3), args.value(4));
    else if (op == QLatin1String("keys"))
        result = ini.ReadSection(args.value(2)).size();
    const double ms = timer.nsecsElapsed() / 1e6;
    // Three figures parted by single spaces, in the order in which run() picks them out. The
    // temporary stream flushes at the end of the statement.
    QTextStream(stdout) << ms << ' ' << peakMegabytes() << ' ' << result << '\n';
    return 0;
}

void run(QTextStream &out, const QString &label, const QStringList &args, double fileMb, double targetSeconds)
{
    QProcess worker;
    worker.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--work")} + args);
    // -1 waits without limit; the default of 30 seconds could cut off a slow call.
    worker.waitForFinished(-1);
    // Trimmed first, so the newline does not stick to the last figure. If the worker printed
    // nothing, value() yields empty texts and the numbers become 0.
    const QList<QByteArray> figures = worker.readAllStandardOutput().trimmed().split(' ');
    const double ms = figures.value(0).toDouble(), peak = figures.value(1).toDouble();
    out << "  " << label.leftJustified(34) << QString::number(ms, 'f', 0).rightJustified(7) << " ms (target "
        << targetSeconds * 1000 << "), peak " << QString::number(peak, 'f', 0) << " MB";
    // A size of 0 means that no ratio is wanted, and also keeps the division from being by zero.
    if (fileMb > 0)
        out << " = " << QString::number(peak / fileMb, 'f', 2) << " x the file (target at most 3)";
    out << ", result " << figures.value(2) << '\n';
    out.flush();
}

// 500 includes whose letter case differs from the disk, in a folder of
// 20 000 files: each lookup must not list the folder again.
void wrongCaseFolder(QTextStream &out, const QString &root)
{
    const QString config = root + "/game/gamedata/config/";
    QDir().mkpath(config + "many");
    for (int i = 0; i < 20000; ++i)
        writeFile(config + QStringLiteral("many/file_%1.ltx").arg(i, 5, 10, QLatin1Char('0')), "[x]:af_base\r\n");
    QByteArray system;
    // Every 40th file is asked for in capitals: i = 1 gives MANY\FILE_00040.LTX for
    // many/file_00040.ltx. The last is 19960, so each include has a file on disk.
    for (int i = 0; i < 500; ++i)
        system += "#include \"MANY\\FILE_" + QString::number(i * 40).rightJustified(5, '0').toLatin1() + ".LTX\"\r\n";
    writeFile(config + "system.ltx", system);

    AnalysisReport view;
    QElapsedTimer timer;
    // Started after the 20 000 files are written, so that only the analysis is timed.
    timer.start();
    WorkingState state;
    state.GamePath = root + "/game";
    ModAnalysis(state, view).run(0);
    out << "wrong-case includes: 500 in a folder of 20 000 files\n"
        << "  analysis " << QString::number(timer.nsecsElapsed() / 1e6, 'f', 0)
        << " ms (target: well under 1000), " << view.items.size() << " items, " << view.missing.size() << " missing\n";
}

} // namespace

int main(int argc, char *argv[])
{
    Kvelar::tuneAllocatorForThreads(); // as the programs measured do
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--work"))
        return work(args.mid(1));

    QTextStream out(stdout);
    QTemporaryDir dir;

    const QString big = dir.filePath("big.ltx");
    writeFile(big, bigProfile(200));
    const double bigMb = QFileInfo(big).size() / (1024.0 * 1024.0);
    out << "profile file of " << QString::number(bigMb, 'f', 0) << " MB (CP1251, CRLF, comments)\n";
    run(out, "get (section at the end)", {"get", big, "last", "wpn_pm"}, bigMb, 5);
    run(out, "set (section at the end)", {"set", big, "last", "wpn_pm", "2, 0.3"}, bigMb, 5);
    run(out, "set (new section)", {"set", big, "new", "k", "v"}, bigMb, 5);

    QByteArray many = "[many]\r\n";
    for (int i = 0; i < 20000; ++i)
        many += "item_" + QByteArray::number(i) + " = 1, 0.5 ; note\r\n";
    const QString manyKeys = dir.filePath("keys.ltx");
    writeFile(manyKeys, many);
    out << "section of 20 000 keys\n";
    run(out, "keys", {"keys", manyKeys, "many"}, 0, 1);

    const QString longLine = dir.filePath("line.ltx");
    writeFile(longLine, "[s]\r\nk = " + QByteArray(50 * 1024 * 1024, 'x') + " ; end\r\nz = 1\r\n");
    const double lineMb = QFileInfo(longLine).size() / (1024.0 * 1024.0);
    out << "a 50 MB line\n";
    run(out, "get (the long value)", {"get", longLine, "s", "k"}, lineMb, 5);
    run(out, "set (the key after it)", {"set", longLine, "s", "z", "2"}, lineMb, 5);
    QFile::remove(big);

    wrongCaseFolder(out, dir.path());
    return 0;
}
