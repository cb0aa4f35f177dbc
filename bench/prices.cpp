// Times the price list of every trader of a generated GAMMA-sized tree
// against one plain read of the files it involves (the system tree and the
// trade trees), and prints the figures.
//   bench-prices            generates the tree in a temporary folder
//   bench-prices GAME_DIR   a real tree of Anomaly's layout (gamedata/configs/misc/trade/trade_*.ltx)
#include "bench/BenchCommon.h"
#include "bench/GammaTree.h"
#include "analysis/GameTree.h"
#include "trade/Prices.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Kvelar;

namespace {

// 30 trade files as Anomaly writes them: a shared presets file, parents,
// condition lists, comments on most lines; 5 DLTX mod files each.
void tradeFiles(const QString &game)
{
    // The item names below are built as w_N_sM with N under 320 and M under 28, the very sections
    // that gammaTree writes under items/weapons/. Change the two ranges together with that
    // generator, or the lists name items the system tree does not have.
    const QString trade = game + "/gamedata/configs/misc/trade/";
    QByteArray presets = "; \xEE\xE1\xF9\xE8\xE5 \xF1\xEF\xE8\xF1\xEA\xE8: presets\r\n";
    for (const char *kind : {"buy", "sell"}) {
        presets += QByteArray("[trade_generic_") + kind + "] ; generic: " + kind + "\r\n";
        // 900 lines without a repeated name, since the pair (i % 320, i % 28) recurs only after
        // 2240 steps. For i = 330 the line is for w_10_s22.
        for (int i = 0; i < 900; ++i)
            presets += "w_" + QByteArray::number(i % 320) + "_s" + QByteArray::number(i % 28) + "\t\t= "
                     + (qstrcmp(kind, "buy") == 0 ? "0.6, 0.2" : "1.3, 2.5") + "\t; \xF6\xE5\xED\xE0: line " + QByteArray::number(i) + "\r\n";
        presets += "\r\n";
    }
    writeFile(trade + "trade_presets.ltx", presets);
    for (int t = 0; t < 30; ++t) {
        const QByteArray name = "trade_gen_" + QByteArray::number(t);
        // The include stands first, so that the trade_generic sections are already defined when
        // the sections below name them as parents.
        QByteArray body = "#include \"trade_presets.ltx\" ; shared: lists\r\n\r\n[trader]\r\n"
                          "buy_condition = {+info_" + QByteArray::number(t) + " =has_money(5000)} buy_rich, buy\r\n"
                          "sell_condition = {+info_a} sell_rich, sell\r\n"
                          "buy_supplies = {+info_b} supplies_rich, supplies\r\n"
                          "discounts = {+info_c} discount_friend, discount\r\n"
                          "buy_item_condition_factor = 0.7\r\nbuy_item_exponent = 1.1\r\nsell_item_exponent = 0.8\r\n\r\n";
        for (const char *section : {"buy:trade_generic_buy", "buy_rich:trade_generic_buy", "sell:trade_generic_sell",
                                    "sell_rich:trade_generic_sell"}) {
            // Splits at the colon to put the bracket in the right place: "buy:trade_generic_buy"
            // becomes "[buy]:trade_generic_buy".
            const QByteArray header(section);
            body += "[" + header.left(header.indexOf(':')) + "]" + header.mid(header.indexOf(':')) + " ; \xF0\xE0\xE7\xE4\xE5\xEB: x\r\n";
            // 7 and 320 share no factor, so 300 steps give 300 different items, and t shifts the
            // choice from trader to trader. With t = 2 and i = 50 the line reads w_32_s24 = 0.5,
            // 0.2.
            for (int i = 0; i < 300; ++i)
                body += "w_" + QByteArray::number((i * 7 + t) % 320) + "_s" + QByteArray::number((i + t) % 28) + " = "
                      + QByteArray::number(0.5 + (i % 10) / 10.0) + ", " + QByteArray::number(0.2 + (i % 5) / 10.0)
                      + " ; \xEA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9: " + QByteArray::number(i) + "\r\n";
            body += "\r\n";
        }
        for (const char *section : {"supplies", "supplies_rich"}) {
            body += QByteArray("[") + section + "]\r\n";
            // Here the step i * 3 passes 320 and comes round again, but the second number has then
            // moved on by 4, so the 400 names still differ. The values run from 1 to 4 and from
            // 0.1 to 0.9.
            for (int i = 0; i < 400; ++i)
                body += "w_" + QByteArray::number((i * 3 + t) % 320) + "_s" + QByteArray::number((i * 5) % 28) + " = "
                      + QByteArray::number(1 + i % 4) + ", 0." + QByteArray::number(1 + i % 9) + " ; stock: " + QByteArray::number(i) + "\r\n";
        }
        body += "[discount]\r\nbuy = 0.9\r\nsell = 1.1\r\n[discount_friend]\r\nbuy = 1\r\nsell = 1\r\n";
        writeFile(trade + QString::fromLatin1(name) + ".ltx", body);
        // The names begin with mod_ (mod_trade_gen_3_addon0.ltx), so the trade_*.ltx pattern in
        // main does not take these 150 files for traders.
        for (int m = 0; m < 5; ++m) {
            QByteArray mod = "; mod file " + QByteArray::number(m) + "\r\n![sell]\r\n";
            for (int i = 0; i < 60; ++i)
                mod += "w_" + QByteArray::number((i * 11 + m) % 320) + "_s" + QByteArray::number(i % 28) + " = 1.1, 2 ; override: price\r\n";
            // Deletes one key from the supplies. Only trade_gen_2 and trade_gen_18 list w_1_s1
            // there, so the deletion is tried both on a key that exists and on one that does not.
            mod += "![supplies]\r\n!w_1_s1\r\n";
            writeFile(trade + "mod_" + QString::fromLatin1(name) + "_addon" + QString::number(m) + ".ltx", mod);
        }
    }
}

// Reads every file once: what no price list can beat.
qint64 plainRead(const QStringList &files, qint64 &bytes)
{
    QElapsedTimer timer;
    timer.start();
    // Reset on entry, so that repeated rounds leave the size of one reading and not a sum. A file
    // that does not open adds nothing.
    bytes = 0;
    for (const QString &path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Deletes its folder when main returns, so the generated tree lasts through both the timed
    // rounds and the plain reads.
    QTemporaryDir dir;
    // value() gives an empty string when there is no argument, which selects the generated tree.
    QString game = app.arguments().value(1);
    if (game.isEmpty()) {
        game = dir.filePath("gamma");
        gammaTree(game);
        tradeFiles(game);
    }
    const QString configs = game + "/gamedata/configs/";
    QStringList traders;
    QDirIterator it(configs + "misc/trade", {"trade_*.ltx"}, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QLatin1String("trade_presets.ltx"))) // included by the others, no trader of its own
            traders.append(file);
    }
    // A directory iterator promises no order; sorting gives each run the same sequence of traders.
    traders.sort();

    // The price lists: the system tree, then each trade tree and its list.
    qint64 best = std::numeric_limits<qint64>::max(), rows = 0, systemTime = 0, loads = 0, bestLoads = 0, lists = 0, bestLists = 0;
    QStringList involved;
    // The round with the shortest total wins, and bestLoads and bestLists are copied from that
    // same round, so they belong to the total printed.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const GameTree system = GameTree::load(configs + "system.ltx");
        systemTime = timer.nsecsElapsed();
        // Assigned, not appended, so each round starts the list afresh before the trade files are
        // added.
        involved = system.files();
        rows = 0;
        loads = 0;
        // The traders' lists share what the system tree says of their items.
        const std::vector<GameTree> trades = loadTradeTrees(traders, RulesChoice::Dltx, QuotedValues::SpanLines);
        // The timer runs on from the start of the round, so the time up to the end of the system
        // load is taken off.
        loads = timer.nsecsElapsed() - systemTime;
        std::vector<const GameTree *> trees;
        for (const GameTree &trade : trades) {
            involved += trade.files();
            // Pointers into trades: they stay valid because the vector is const and outlives the
            // lists made from them in this round.
            trees.push_back(&trade);
        }
        const qint64 beforeLists = timer.nsecsElapsed();
        for (const PriceList &list : fallbackPriceLists(trees, system, 2))
            rows += list.rows.size();
        lists = timer.nsecsElapsed() - beforeLists;
        if (timer.nsecsElapsed() < best) {
            best = timer.nsecsElapsed();
            bestLoads = loads;
            bestLists = lists;
        }
    }
    // The presets file is included by each generated trader and so appears many times; the plain
    // read must count it once, or the floor would be too high and the ratio too kind.
    involved.removeDuplicates();
    qint64 floor = std::numeric_limits<qint64>::max(), bytes = 0;
    // Runs after the price lists, when the files have been read already, so the floor is normally
    // that of a warm file cache.
    for (int round = 0; round < 5; ++round)
        floor = std::min(floor, plainRead(involved, bytes));

    // Times are kept in nanoseconds and divided by 1e6 for milliseconds: a best of 90,000,000 over
    // a floor of 45,000,000 prints as 90.0 ms, 45.0 ms and a ratio of 2.00.
    out << "price lists of " << traders.size() << " traders (" << rows << " rows), " << involved.size() << " files, "
        << QString::number(bytes / 1048576.0, 'f', 1) << " MB\n"
        << "  one plain read  " << QString::number(floor / 1e6, 'f', 1) << " ms\n"
        << "  of which system " << QString::number(systemTime / 1e6, 'f', 1) << " ms\n"
        << "  of which trades " << QString::number(bestLoads / 1e6, 'f', 1) << " ms (reading the trade trees)\n"
        << "  of which lists  " << QString::number(bestLists / 1e6, 'f', 1) << " ms (the lists, on two threads)\n"
        << "  price lists     " << QString::number(best / 1e6, 'f', 1) << " ms\n"
        << "  ratio           " << QString::number(double(best) / double(floor), 'f', 2) << " (target: at most 3.00)\n"
        << "  peak memory     " << QString::number(peakMegabytes(), 'f', 0) << " MB\n";
    return 0;
}
