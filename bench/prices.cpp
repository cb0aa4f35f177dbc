// Times the economy on a generated GAMMA-sized tree with its traders, each
// in a fresh process so that its peak memory is its own, against one plain
// read of the files it reads, and prints the figures: the price lists of
// every trader in one run (kvelar-cli prices --all), the mod check with
// every trade file, and a price set (kvelar-cli set).
//   bench-prices            generates the tree in a temporary folder
//   bench-prices GAME_DIR   a real tree of Anomaly's layout (gamedata/configs/misc/trade/trade_*.ltx)
//   bench-prices --generate DIR   only writes the generated tree
#include "bench/BenchCommon.h"
#include "core/Allocator.h"
#include "bench/GammaTree.h"
#include "analysis/GameTree.h"
#include "trade/Prices.h"
#include "check/ModCheck.h"
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <utility>

using namespace Kvelar;

namespace {

// 30 trade files as Anomaly writes them: a shared presets file, parents,
// condition lists, comments on most lines; 5 DLTX mod files each.
void tradeFiles(const QString &game)
{
    const QString trade = game + "/gamedata/configs/misc/trade/";
    QByteArray presets = "; \xEE\xE1\xF9\xE8\xE5 \xF1\xEF\xE8\xF1\xEA\xE8: presets\r\n";
    for (const char *kind : {"buy", "sell"}) {
        presets += QByteArray("[trade_generic_") + kind + "] ; generic: " + kind + "\r\n";
        for (int i = 0; i < 900; ++i)
            presets += "w_" + QByteArray::number(i % 320) + "_s" + QByteArray::number(i % 28) + "\t\t= "
                     + (qstrcmp(kind, "buy") == 0 ? "0.6, 0.2" : "1.3, 2.5") + "\t; \xF6\xE5\xED\xE0: line " + QByteArray::number(i) + "\r\n";
        presets += "\r\n";
    }
    writeFile(trade + "trade_presets.ltx", presets);
    // Anomaly's three economy settings, as its difficulty file has them.
    writeFile(game + "/gamedata/configs/plugins/difficulty.ltx",
              "[econ_1] ; tourist\r\nbuy = 1.25\r\nsell = 0.75\r\n[econ_2]\r\nbuy = 1\r\nsell = 1\r\n"
              "[econ_3] ; survivalist\r\nbuy = 0.75\r\nsell = 1.25\r\n");
    for (int t = 0; t < 30; ++t) {
        const QByteArray name = "trade_gen_" + QByteArray::number(t);
        QByteArray body = "#include \"trade_presets.ltx\" ; shared: lists\r\n\r\n[trader]\r\n"
                          "buy_condition = {+info_" + QByteArray::number(t) + " =has_money(5000)} buy_rich, buy\r\n"
                          "sell_condition = {+info_a} sell_rich, sell\r\n"
                          "buy_supplies = {+info_b} supplies_rich, supplies\r\n"
                          "discounts = {+info_c} discount_friend, discount\r\n"
                          "buy_item_condition_factor = 0.7\r\nbuy_item_exponent = 1.1\r\nsell_item_exponent = 0.8\r\n\r\n";
        for (const char *section : {"buy:trade_generic_buy", "buy_rich:trade_generic_buy", "sell:trade_generic_sell",
                                    "sell_rich:trade_generic_sell"}) {
            const QByteArray header(section);
            body += "[" + header.left(header.indexOf(':')) + "]" + header.mid(header.indexOf(':')) + " ; \xF0\xE0\xE7\xE4\xE5\xEB: x\r\n";
            // Factors as real lists have them (a trader pays a friend more and
            // asks a friend less), one line in a hundred the other way round.
            const bool selling = header.startsWith("sell");
            for (int i = 0; i < 300; ++i) {
                double friendly = selling ? 1.1 + (i % 5) / 10.0 : 0.6 + (i % 5) / 10.0;
                double hostile = selling ? 1.6 + (i % 10) / 10.0 : 0.2 + (i % 4) / 10.0;
                if (i % 100 == 7)
                    std::swap(friendly, hostile);
                body += "w_" + QByteArray::number((i * 7 + t) % 320) + "_s" + QByteArray::number((i + t) % 28) + " = "
                      + QByteArray::number(friendly) + ", " + QByteArray::number(hostile)
                      + " ; \xEA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9: " + QByteArray::number(i) + "\r\n";
            }
            body += "\r\n";
        }
        for (const char *section : {"supplies", "supplies_rich"}) {
            body += QByteArray("[") + section + "]\r\n";
            for (int i = 0; i < 400; ++i)
                body += "w_" + QByteArray::number((i * 3 + t) % 320) + "_s" + QByteArray::number((i * 5) % 28) + " = "
                      + QByteArray::number(1 + i % 4) + ", 0." + QByteArray::number(1 + i % 9) + " ; stock: " + QByteArray::number(i) + "\r\n";
        }
        body += "[discount]\r\nbuy = 0.9\r\nsell = 1.1\r\n[discount_friend]\r\nbuy = 1\r\nsell = 1\r\n";
        writeFile(trade + QString::fromLatin1(name) + ".ltx", body);
        for (int m = 0; m < 5; ++m) {
            QByteArray mod = "; mod file " + QByteArray::number(m) + "\r\n![sell]\r\n";
            for (int i = 0; i < 60; ++i)
                mod += "w_" + QByteArray::number((i * 11 + m) % 320) + "_s" + QByteArray::number(i % 28) + " = 1.1, 2 ; override: price\r\n";
            mod += "![supplies]\r\n!w_1_s1\r\n";
            writeFile(trade + "mod_" + QString::fromLatin1(name) + "_addon" + QString::number(m) + ".ltx", mod);
        }
    }
}

QStringList tradersOf(const QString &configs)
{
    QStringList traders;
    QDirIterator it(configs + "misc/trade", {"trade_*.ltx"}, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QLatin1String("trade_presets.ltx"))) // included by the others, no trader of its own
            traders.append(file);
    }
    traders.sort();
    return traders;
}

// The worker: one job a few times, then its best time, the peak memory of
// its first run, the memory before it, and the files the job reads.
int work(const QString &job, const QString &game)
{
    const QString configs = game + "/gamedata/configs/";
    const QStringList traders = tradersOf(configs);
    const double before = residentMegabytes();
    qint64 best = std::numeric_limits<qint64>::max();
    QString what;
    // The peak of the first run is the job's: later runs in the same
    // process add what the allocator's heaps of the threads keep of the
    // runs before (some 60 MB more for the check after five).
    double peak = 0;
    for (int round = 0; round < 5; ++round) {
        QString out, err;
        QTextStream o(&out), e(&err);
        QElapsedTimer timer;
        timer.start();
        if (job == QLatin1String("check")) {
            const CheckReport report = runModCheck({game, 2, traders, RulesChoice::ByTree, {}});
            what = QString::number(report.findings.size()) + " findings";
        } else if (job == QLatin1String("prices")) {
            // The system tree once and every trade tree beside it, as
            // kvelar-cli prices --all reads them; every trader's list.
            TradeTreesBeside pending(configs + "system.ltx", RulesChoice::ByTree, traders, QuotedValues::SpanLines);
            const GameTree system = GameTree::load(configs + "system.ltx");
            const std::vector<GameTree> trades = pending.get(system);
            std::vector<const GameTree *> trees;
            for (const GameTree &trade : trades)
                trees.push_back(&trade);
            qsizetype rows = 0;
            for (const PriceList &list : fallbackPriceLists(trees, system, 2))
                rows += list.rows.size();
            what = QString::number(rows) + " rows";
        } else if (job == QLatin1String("prices-text")) {
            Cli::run({"prices", "--game", game, "--edition", "cop", "--all"}, o, e);
            what = QString::number(out.count(u'\n')) + " lines";
        } else {
            Cli::run({"set", "--game", game, "--edition", "cop", "w_17_s3", "cost", QString::number(1000 + round)}, o, e);
            what = out.trimmed();
        }
        best = std::min(best, timer.nsecsElapsed());
        if (round == 0)
            peak = peakMegabytes();
    }
    // What the job reads: the system tree, and the trade trees where it prices.
    const GameTree system = GameTree::load(configs + "system.ltx");
    QStringList files = system.files();
    if (job != QLatin1String("set")) {
        for (const GameTree &trade : loadTradeTrees(traders, RulesChoice::Dltx, QuotedValues::SpanLines))
            files += trade.files();
    }
    files.removeDuplicates();
    printFigures(best, peak, what, before, files);
    return 0;
}

void report(QTextStream &out, const char *label, const Figures &f, double timeBound, double memoryBound)
{
    const double mb = f.bytes / 1048576.0;
    out << label << ": " << f.files << " files, " << QString::number(mb, 'f', 1) << " MB; " << f.count << "\n"
        << "  time        " << QString::number(f.time / 1e6, 'f', 1) << " ms\n"
        << "  read once   " << QString::number(f.floor / 1e6, 'f', 1) << " ms\n"
        << "  ratio       " << QString::number(double(f.time) / double(f.floor), 'f', 2)
        << (timeBound > 0 ? " (target: at most " + QString::number(timeBound, 'f', 2) + ")" : QString()) << "\n"
        << "  peak        " << QString::number(f.peak, 'f', 1) << " MB, of which the job "
        << QString::number(f.peak - f.base, 'f', 1) << " MB = " << QString::number((f.peak - f.base) / mb, 'f', 2)
        << " x the bytes read";
    if (memoryBound > 0)
        out << " (target: at most " << QString::number(memoryBound, 'f', 2) << ")";
    out << "; the rest is the program before it\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    Kvelar::tuneAllocatorForThreads(); // as the programs measured do
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("--work"))
        return work(app.arguments().value(2), app.arguments().value(3));
    if (app.arguments().value(1) == QLatin1String("--generate")) {
        gammaTree(app.arguments().value(2));
        tradeFiles(app.arguments().value(2));
        return 0;
    }
    QTextStream out(stdout);
    QTemporaryDir dir;
    QString game = app.arguments().value(1);
    if (game.isEmpty()) {
        game = dir.filePath("gamma");
        gammaTree(game);
        tradeFiles(game);
    }
    out << "the economy of " << tradersOf(game + "/gamedata/configs/").size() << " traders on " << game << "\n";
    report(out, "price lists of every trader in one run", runWorker({"--work", "prices", game}, 9), 3.0, 0);
    report(out, "the same as kvelar-cli prices --all prints them (text of every row)", runWorker({"--work", "prices-text", game}, 9), 0, 0);
    report(out, "mod check with every trade file", runWorker({"--work", "check", game}, 9), 3.0, 2.5);
    report(out, "a price set (set ... cost)", runWorker({"--work", "set", game}, 9), 2.0, 2.5);
    return 0;
}
