// Times the analysis, and loading the game-tree model, against merely
// reading the same files once, and measures their peak memory (each runs in
// a fresh process).
//   bench-analysis                       three generated trees: plain and commented
//                                        (512 files, ~50 MB each), GAMMA-sized
//   bench-analysis GAME_DIR [soc|cs|cop] a real tree as well
//   bench-analysis --generate DIR        only writes the trees (DIR/plain, DIR/commented, DIR/gamma)
#include "analysis/AnalysisReport.h"
#include "bench/BenchCommon.h"
#include "core/Allocator.h"
#include "bench/GammaTree.h"
#include "analysis/GameTree.h"
#include "check/ModCheck.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Editions.h"
#include "analysis/ModAnalysis.h"
#include "core/TextCodec.h"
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

// 512 included files of ~100 KB; 2000 item headers in the first 500, the
// rest filler lines as the games write them (CP1251 comments, aligned keys).
void plainTree(const QString &game)
{
    const QString config = game + "/gamedata/config/";
    QByteArray system = "; generated\r\n";
    const QByteArray filler = "inv_weight          = 3.2     ; \xC2\xE5\xF1 \xEF\xF0\xE5\xE4\xEC\xE5\xF2\xE0\r\n"
                              "description         = enc_weapons1_wpn-ak74\r\n"
                              "hit_power           = 0.47, 0.47, 0.47, 0.47\r\n";
    int item = 0;
    for (int f = 1; f <= 512; ++f) {
        system += "#include \"gen\\file_" + QByteArray::number(f) + ".ltx\"\r\n";
        QByteArray body;
        body.reserve(100000);
        while (body.size() < 97000) {
            if (f <= 500 && item < 2000 && body.size() % 24000 < 200)
                body += "[wpn_gen_" + QByteArray::number(item++) + "]:wpn_base\r\ncost = 100\r\n";
            body += filler;
        }
        writeFile(config + "gen/file_" + QByteArray::number(f) + ".ltx", body);
    }
    writeFile(config + "system.ltx", system);
}

// The hard shape of many real mods: a short comment with a colon on most
// lines, some lines with several colons, headers with long parent lists,
// CP1251 text, nested includes, a mod_ver section in a comment-heavy file,
// and some files saved as UTF-8 with a byte order mark (which the vanilla
// rules of this tree read as part of the first line), one of them with a
// header on that line.
void commentedTree(const QString &game)
{
    const QString config = game + "/gamedata/configs/";
    QByteArray system = "; generated: the hard shape\r\n#include \"misc\\mod_version.ltx\" ; version: 1\r\n";
    int item = 0;
    for (int f = 1; f <= 510; ++f) {
        const QByteArray name = "gen\\part_" + QByteArray::number(f % 8) + "\\file_" + QByteArray::number(f) + ".ltx";
        system += "#include \"" + name + "\" ; \xF4\xE0\xE9\xEB: " + QByteArray::number(f) + "\r\n";
        QByteArray body = "; \xEF\xF0\xE5\xE4\xEC\xE5\xF2\xFB: file " + QByteArray::number(f) + "\r\n";
        body.reserve(104000);
        int line = 0;
        while (body.size() < 101000) {
            if (item < 1533 && line % 33 == 0) {
                ++item;
                body += "[wpn_gen_" + QByteArray::number(item)
                        + (item % 5 == 0 ? "]:wpn_ak74,wpn_base,inventory_item,hud_base,identity_immunities ; parents: many\r\n"
                                         : "]:wpn_base ; \xEE\xF0\xF3\xE6\xE8\xE5: base\r\n");
            } else if (line % 17 == 0) {
                body += "[section_" + QByteArray::number(f) + "_" + QByteArray::number(line) + "]:some_base ; not: an item\r\n";
            } else if (line % 11 == 0) {
                body += "time_" + QByteArray::number(line) + " = 12:30:45 ; at: 12:30, then: 13:00\r\n";
            } else {
                body += "key_" + QByteArray::number(line) + " = " + QByteArray::number(line * 37 % 9973)
                        + ", 0.07 ; note: " + QByteArray::number(line % 100) + "\r\n";
            }
            ++line;
        }
        if (f % 64 == 0) {
            if (f % 256 == 0)
                body.prepend("[marked_" + QByteArray::number(f) + "]\r\n");
            body = "\xEF\xBB\xBF" + decodeText(body, Encoding::Cp1251).toUtf8();
        }
        writeFile(config + QString::fromLatin1(name).replace('\\', '/'), body);
    }
    writeFile(config + "misc/mod_version.ltx",
              "; the mod's version: see below\r\n[mod_ver] ; mod_ver: title, build\r\ntitle = Hard \r\nbuild = 1\r\n"
              "; the parents, so that the game loads the tree\r\n[some_base]\r\n[identity_immunities]\r\n[inventory_item]\r\n"
              "[hud_base]\r\n[wpn_base]\r\ncost = 100\r\n[wpn_ak74]:wpn_base\r\n");
    writeFile(config + "system.ltx", system);
}

qint64 analyseOnce(const QString &game, int edition, AnalysisReport &report)
{
    QElapsedTimer timer;
    timer.start();
    WorkingState state;
    state.GamePath = game;
    ModAnalysis(state, report).run(edition);
    return timer.nsecsElapsed();
}

// The workers: analyse (or load the model) a few times, print the best
// time, the files read, the items (or sections) and the peak memory.
enum class Work { Analysis, Model, Check };

int work(const QString &game, int edition, Work what)
{
    const bool model = what != Work::Analysis;
    qint64 best = std::numeric_limits<qint64>::max();
    QStringList files;
    qsizetype count = 0;
    const double before = residentMegabytes();
    // Best of many: the figures are of a warm file cache on a quiet machine.
    for (int i = 0; i < (model ? 7 : 15); ++i) {
        QElapsedTimer timer;
        timer.start();
        if (what == Work::Check) {
            const CheckReport report = runModCheck({game, edition, {}, RulesChoice::ByTree, {}});
            best = std::min(best, timer.nsecsElapsed());
            const GameTree tree = GameTree::load(nativeGamePath(game + ModAnalysis::ConfigFolder(edition) + Texts::SystemLtx), RulesChoice::ByTree,
                                                 quotedValuesOf(edition));
            files = tree.files();
            files.removeFirst();
            count = report.findings.size();
        } else if (model) {
            const GameTree tree = GameTree::load(nativeGamePath(game + ModAnalysis::ConfigFolder(edition) + Texts::SystemLtx), RulesChoice::ByTree,
                                                 quotedValuesOf(edition));
            best = std::min(best, timer.nsecsElapsed());
            files = tree.files();
            files.removeFirst(); // the start file, as the analysis lists it nowhere
            count = tree.sectionCount();
        } else {
            AnalysisReport report;
            best = std::min(best, analyseOnce(game, edition, report));
            files = report.processed;
            count = report.items.size();
        }
    }
    printFigures(best, peakMegabytes(), QString::number(count), before, files);
    return 0;
}

// The model's and the check's bounds are set for trees of many files of
// GAMMA's size; Unbounded prints their figures without them.
enum class Model { No, Bounded, Unbounded };

void measure(QTextStream &out, const QString &label, const QString &game, int edition, Model model = Model::No)
{
    const Figures a = runWorker({QStringLiteral("--work"), game, QString::number(edition)});
    const double mb = a.bytes / (1024.0 * 1024.0);
    out << label << ": " << a.files << " files, " << QString::number(mb, 'f', 1) << " MB, " << a.count << " items\n"
        << "  analysis   " << QString::number(a.time / 1e6, 'f', 1) << " ms\n"
        << "  read once  " << QString::number(a.floor / 1e6, 'f', 1) << " ms\n"
        << "  ratio      " << QString::number(double(a.time) / double(a.floor), 'f', 2) << " (target: at most 1.50)\n"
        << "  peak       " << QString::number(a.peak, 'f', 1) << " MB\n";
    if (model != Model::No) {
        const auto bound = [&](const char *text) { return model == Model::Bounded ? QString::fromLatin1(text) : QString(); };
        const Figures m = runWorker({QStringLiteral("--work-model"), game, QString::number(edition)});
        const double treeMb = m.bytes / (1024.0 * 1024.0);
        out << "  game-tree model: " << m.files + 1 << " files, " << QString::number(treeMb, 'f', 1) << " MB, "
            << m.count << " sections\n"
            << "    load       " << QString::number(m.time / 1e6, 'f', 1) << " ms\n"
            << "    read once  " << QString::number(m.floor / 1e6, 'f', 1) << " ms\n"
            << "    ratio      " << QString::number(double(m.time) / double(m.floor), 'f', 2) << bound(" (target: at most 3.00)") << "\n"
            << "    peak       " << QString::number(m.peak, 'f', 1) << " MB, of which the model "
            << QString::number(m.peak - m.base, 'f', 1) << " MB = " << QString::number((m.peak - m.base) / treeMb, 'f', 2)
            << " x the tree" << bound(" (target: at most 2.00)") << "; the rest is the program before loading\n";
        const Figures c = runWorker({QStringLiteral("--work-check"), game, QString::number(edition)});
        out << "  mod check: " << c.count << " findings\n"
            << "    check      " << QString::number(c.time / 1e6, 'f', 1) << " ms\n"
            << "    ratio      " << QString::number(double(c.time) / double(m.floor), 'f', 2) << bound(" (target: at most 3.00)") << "\n"
            << "    peak       " << QString::number(c.peak, 'f', 1) << " MB, of which the check "
            << QString::number(c.peak - c.base, 'f', 1) << " MB = " << QString::number((c.peak - c.base) / treeMb, 'f', 2)
            << " x the tree" << bound(" (target: at most 2.00)") << "\n";
    }
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    Kvelar::tuneAllocatorForThreads(); // as the programs measured do
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--work"))
        return work(args.value(2), args.value(3).toInt(), Work::Analysis);
    if (args.value(1) == QLatin1String("--work-model"))
        return work(args.value(2), args.value(3).toInt(), Work::Model);
    if (args.value(1) == QLatin1String("--work-check"))
        return work(args.value(2), args.value(3).toInt(), Work::Check);

    if (args.value(1) == QLatin1String("--generate")) {
        plainTree(args.value(2) + "/plain");
        commentedTree(args.value(2) + "/commented");
        gammaTree(args.value(2) + "/gamma");
        return 0;
    }
    QTextStream out(stdout);
    QTemporaryDir dir;
    plainTree(dir.filePath("plain"));
    measure(out, "generated tree", dir.filePath("plain"), 0);
    commentedTree(dir.filePath("commented"));
    // Its files are large: one read of them is little more than a copy in
    // memory, which reading every line for the model cannot come near.
    measure(out, "generated tree, comments with colons, marked UTF-8 files", dir.filePath("commented"), 2, Model::Unbounded);
    gammaTree(dir.filePath("gamma"));
    measure(out, "generated GAMMA-sized tree (wildcards, 550 DLTX mod files)", dir.filePath("gamma"), 2, Model::Bounded);
    if (args.size() >= 2) {
        const int edition = args.size() >= 3 ? editionIndex(args[2]) : 0;
        measure(out, "real tree " + args[1], args[1], qMax(0, edition), Model::Bounded);
    }
    return 0;
}
