/*
 * Works out what traders pay and ask for their items and prints it as an aligned table, CSV or
 * JSON. runPrices checks the arguments, loads the system tree once beside one tree for each trade
 * file, then has workers turn each trade tree into a PriceList under one shared PriceChoice.
 * traderFiles, trees and lists run in parallel: index i means the same trader in each, and the
 * output code relies on it. The price output starts only after the trees have been checked and the
 * lists are complete, so an unreadable file leaves no partial table behind.
 */
#include "cli/Commands.h"
#include "analysis/StringTables.h"
#include "core/Language.h"

#include "analysis/GameTree.h"
#include "analysis/ModAnalysis.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "trade/Prices.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace Kvelar::Cli {
namespace {

const char *const kUsage =
    "usage: kvelar-cli prices --game DIR --edition soc|cs|cop (--trader FILE...|--all) [--rules vanilla|dltx]\n"
    "                         [--buy SECTION] [--sell SECTION] [--supplies SECTION] [--discount SECTION]\n"
    "                         [--economy N] [--condition C] [--json|--csv [--csv-separator C]]\n";

const char *const kHelp =
    "Prints what a trader pays and asks for each item, as the edition's engine\n"
    "computes it (Anomaly's for a DLTX tree), for the bare item (no addons, no\n"
    "ammo) at hostile (-1000), neutral (0) and friendly (+1000) relation, with\n"
    "its stock. Each list of [trader] is taken at its fallback branch (the last\n"
    "without a condition) unless an option names the section.\n"
    "  --trader FILE      a trade file (may be given more than once)\n"
    "  --all              every trade*.ltx file of the configuration folder that\n"
    "                     has a [trader] section; the system tree is read once\n"
    "  --rules R          vanilla or dltx; by default as the system tree asks\n"
    "  --buy, --sell, --supplies, --discount SECTION\n"
    "                     the section of buy_condition, sell_condition,\n"
    "                     buy_supplies, discounts to take\n"
    "  --economy N        multiply the discount by [econ_N] of\n"
    "                     plugins/difficulty.ltx (when the file names discounts)\n"
    "  --condition C      the item's condition, 0 to 1 (default 1)\n"
    "  --json             one JSON object: trader, rules, condition, sections,\n"
    "                     items [{item, cost, buy, sell, stock}]; for several\n"
    "                     traders {\"traders\": [one such object each]}\n"
    "  --csv              the table as CSV, with a header row; for several\n"
    "                     traders a first column \"trader\"\n"
    "  --csv-separator C  the CSV's cell separator (default ','; ';' for a\n"
    "                     spreadsheet set to Russian)\n"
    "\"buys\" is what the trader pays the player, \"sells\" what the player pays;\n"
    "\"-\" (null in JSON): the trader does not trade the item.\n"
    "Exit codes: 0, 2 bad arguments or a file that cannot be read.\n";

// A float as JSON: the shortest decimal that reads back as that float.
double shortest(float value)
{
    // The detour through text matters: 0.1f widened straight to double would be written as
    // 0.10000000149011612, while the text "0.1" read as a double is written as 0.1.
    return shortestText(value).toDouble();
}

// Whether a line of the bytes starts, after blanks, with "[trader]" in any
// letter case.
bool hasTraderHeader(QByteArrayView bytes)
{
    // Stays true over leading blanks and falls with the first other character, so "  [Trader]"
    // counts while "; [trader]" does not.
    bool lineStart = true;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c == '\n' || c == '\r') {
            lineStart = true;
        } else if (lineStart && c != ' ' && c != '\t') {
            // The slice is cut to what is left of the bytes, because sliced must not reach past
            // the end; a shorter slice simply compares unequal. Only 8 characters are compared, so
            // "[trader]:base" fits too.
            if (c == '[' && bytes.sliced(at, std::min<qsizetype>(8, bytes.size() - at)).compare("[trader]", Qt::CaseInsensitive) == 0)
                return true;
            lineStart = false;
        }
    }
    return false;
}

// Every trade file of a configuration folder: a trade*.ltx file (as every
// edition and Anomaly name them) that has a [trader] section, in path order.
QStringList tradeFilesOf(const QString &configFolder)
{
    QStringList files;
    // Name filters ignore letter case unless QDir::CaseSensitive is set, so Trade_A.LTX is found
    // as well.
    QDirIterator it(configFolder, {QStringLiteral("trade*.ltx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes;
        // A file that cannot be read is passed over without a message, unlike one named with
        // --trader, which ends the command.
        if (readRegularFile(path, bytes) && hasTraderHeader(bytes))
            files.append(path);
    }
    // The iterator promises no order; sorting keeps the traders in the same order from run to run.
    files.sort(Qt::CaseInsensitive);
    return files;
}

// Builds the JSON object of one trader. The names are asked for in one call for all rows, so
// displayNames[i] has to belong to list.rows[i].
QJsonObject listJson(const QString &traderFile, const GameTree &system, float condition, const PriceList &list, const StringTables &names)
{
    QJsonArray items;
    QStringList rowItems;
    for (const PriceRow &row : list.rows)
        rowItems.append(row.item);
    const QStringList displayNames = names.namesOf(system, rowItems);
    for (qsizetype i = 0; i < list.rows.size(); ++i) {
        const PriceRow &row = list.rows[i];
        // The three prices stand for hostile, neutral and friendly, in that order; a missing set
        // becomes null. The cast to qint64 keeps large values whole: 3000000000 fits a quint32 but
        // not an int.
        const auto prices = [](const std::optional<std::array<quint32, 3>> &p) {
            return p ? QJsonValue(QJsonArray{qint64((*p)[0]), qint64((*p)[1]), qint64((*p)[2])}) : QJsonValue();
        };
        QJsonArray stock;
        for (const StockEntry &entry : row.stock)
            stock.append(QJsonObject{{"section", entry.section}, {"count", entry.count},
                                     {"probability", shortest(entry.probability)}});
        items.append(QJsonObject{{"item", row.item},
                                 {"display_name", displayNames[i]},
                                 {"cost", row.cost ? QJsonValue(qint64(*row.cost)) : QJsonValue()},
                                 {"buy", prices(row.buy)},
                                 {"sell", prices(row.sell)},
                                 {"stock", stock}});
    }
    // Supplies and discount may have no section, and an empty name is then written as null; the
    // buy and sell sections are written as they stand.
    const auto sectionOrNull = [](const QString &s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); };
    return QJsonObject{
        {"trader", traderFile},
        {"rules", system.rules() == TreeRules::Dltx ? "dltx" : "vanilla"},
        {"condition", shortest(condition)},
        {"sections", QJsonObject{{"buy", list.buySection},
                                 {"sell", list.sellSection},
                                 {"supplies", sectionOrNull(list.suppliesSection)},
                                 {"discount", sectionOrNull(list.discountSection)}}},
        {"items", items},
    };
}

// Prints one trader as two heading lines and a table. The column names are the table's first row,
// so they are measured and aligned like the data.
void printText(QTextStream &out, const QString &traderFile, const GameTree &system, float condition, const PriceList &list)
{
    out << "trader " << traderFile << " (" << (system.rules() == TreeRules::Dltx ? "dltx" : "vanilla") << ")\n"
        << "buy: " << list.buySection << "   sell: " << list.sellSection
        << "   supplies: " << (list.suppliesSection.isEmpty() ? QStringLiteral("-") : list.suppliesSection)
        << "   discount: " << (list.discountSection.isEmpty() ? QStringLiteral("-") : list.discountSection)
        << "   condition: " << shortestText(condition) << '\n';
    QList<QStringList> table{{QStringLiteral("item"), QStringLiteral("cost"), QStringLiteral("buys:hostile"),
                              QStringLiteral("neutral"), QStringLiteral("friendly"), QStringLiteral("sells:hostile"),
                              QStringLiteral("neutral"), QStringLiteral("friendly"), QStringLiteral("stock")}};
    // priceCells has to give no more cells than the 9 headings, since widths below has one entry
    // for each heading and is indexed by cell.
    for (const PriceRow &row : list.rows)
        table.append(priceCells(row, list.suppliesSection));
    QList<qsizetype> widths(table.first().size(), 0);
    for (const QStringList &cellsOfRow : table) {
        // With the heading "cost" and a cell "12500" the column becomes 5 wide, and the heading is
        // printed with one blank before it.
        for (qsizetype i = 0; i < cellsOfRow.size(); ++i)
            widths[i] = std::max(widths[i], cellsOfRow[i].size());
    }
    for (const QStringList &cellsOfRow : table) {
        QString text = cellsOfRow[0].leftJustified(widths[0]);
        // The bound leaves out the last cell: stock is free text at the end of the line and needs
        // no padding, so a long entry does not widen the other rows.
        for (qsizetype i = 1; i + 1 < cellsOfRow.size(); ++i)
            text += QStringLiteral("  ") + cellsOfRow[i].rightJustified(widths[i]);
        text += QStringLiteral("  ") + cellsOfRow.last();
        // Trimming removes the blanks that an empty stock cell would leave at the end of the line.
        out << text.trimmed() << '\n';
    }
}

} // namespace

int runPrices(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("prices", kUsage, kHelp);
    // A value name makes an option that takes a value; without one it is a plain switch.
    const auto option = [](const char *name, const char *value = nullptr) {
        return value ? QCommandLineOption(QLatin1String(name), QString(), QLatin1String(value))
                     : QCommandLineOption(QLatin1String(name), QString());
    };
    const QCommandLineOption trader = option("trader", "FILE"), all = option("all"), rules = option("rules", "RULES"),
                             buy = option("buy", "SECTION"), sell = option("sell", "SECTION"),
                             supplies = option("supplies", "SECTION"), discount = option("discount", "SECTION"),
                             economy = option("economy", "N"), condition = option("condition", "C"),
                             json = option("json"), csv = option("csv"), separatorOption = option("csv-separator", "C");
    if (const int code = line.parse(args, {trader, all, rules, buy, sell, supplies, discount, economy, condition, json, csv,
                                           separatorOption},
                                    0, out, err);
        code >= 0)
        return code;
    const QCommandLineParser &parser = line.parser;
    const QString rulesName = parser.value(rules);
    // Both start as true so that an absent option passes the check below; toInt and toFloat set
    // them to false for text that is not a number.
    bool economyOk = true, conditionOk = true;
    const int economyLevelAsked = parser.isSet(economy) ? parser.value(economy).toInt(&economyOk) : 0;
    const float itemCondition = parser.isSet(condition) ? parser.value(condition).toFloat(&conditionOk) : 1.f;
    const QString separatorText = parser.isSet(separatorOption) ? parser.value(separatorOption) : QStringLiteral(",");
    // --trader and --all may be given together; only the lack of both is refused. A condition of
    // exactly 0 or 1 is accepted, the separator has to be a single character, and naming one
    // without --csv is an error even if it is the default.
    if ((!parser.isSet(trader) && !parser.isSet(all))
        || !(rulesName.isEmpty() || rulesName == QLatin1String("vanilla") || rulesName == QLatin1String("dltx"))
        || (parser.isSet(json) && parser.isSet(csv)) || !economyOk || !conditionOk || itemCondition < 0 || itemCondition > 1
        || separatorText.size() != 1 || (parser.isSet(separatorOption) && !parser.isSet(csv))) {
        err << kUsage;
        return 2;
    }
    const QChar separator = separatorText.front();
    // The check above lets only an empty name, "dltx" or "vanilla" through, so the last branch can
    // only mean vanilla.
    const RulesChoice rulesChoice = rulesName.isEmpty() ? RulesChoice::ByTree
                                  : rulesName == QLatin1String("dltx") ? RulesChoice::Dltx
                                                                      : RulesChoice::Vanilla;
    const QuotedValues quotes = quotedValuesOf(line.edition);
    const QString root = nativeGamePath(line.game + ModAnalysis::ConfigFolder(line.edition) + Texts::SystemLtx);
    // The trade files are known before the system tree is read: read beside
    // it. What is wrong with them is told after what is wrong with the tree.
    QString traderErrors;
    QTextStream traderErr(&traderErrors);
    const auto given = line.traderFiles(parser.values(trader), traderErr);
    traderErr.flush();
    QStringList traderFiles = given ? *given : QStringList();
    // Files named with --trader keep their place at the front, and those found by --all follow in
    // path order. The contains test keeps a file given both ways from being priced twice; it
    // compares the paths as exact text.
    if (given && parser.isSet(all)) {
        for (const QString &file : tradeFilesOf(QFileInfo(root).absolutePath())) {
            if (!traderFiles.contains(file))
                traderFiles.append(file);
        }
    }
    // Each trade file is its own tree, read by the system tree's rules.
    TradeTreesBeside pending(root, rulesChoice, traderFiles, quotes);
    const GameTree system = GameTree::load(root, rulesChoice, quotes);
    // With RulesChoice::ByTree the rules are known only from the finished system tree, which is
    // why get is handed it.
    const std::vector<GameTree> trees = pending.get(system);
    if (!system.ok()) {
        err << Texts::FileOpenError() << QDir::toNativeSeparators(root) << '\n';
        return 2;
    }
    if (!given) {
        err << traderErrors;
        return 2;
    }
    // The first trade file that cannot be read ends the whole command, even when others could be
    // priced.
    for (size_t i = 0; i < trees.size(); ++i) {
        if (!trees[i].ok()) {
            err << Texts::FileOpenError() << traderFiles[qsizetype(i)] << '\n';
            return 2;
        }
    }
    PriceChoice choice;
    choice.condition = itemCondition;
    // An option that was not given becomes nullopt, which leaves the section to the fallback
    // branch; one given with an empty value is still passed on as a name.
    const auto named = [&](const QCommandLineOption &o) {
        return parser.isSet(o) ? std::optional<QString>(parser.value(o)) : std::nullopt;
    };
    choice.buy = named(buy);
    choice.sell = named(sell);
    choice.supplies = named(supplies);
    choice.discount = named(discount);
    if (parser.isSet(economy)) {
        // difficulty.ltx is looked for from the folder of the system file and only when --economy
        // is given. A level without its section is an error, not a silent return to unscaled
        // prices.
        choice.economy = economyLevel(QFileInfo(root).absolutePath(), economyLevelAsked, quotes);
        if (!choice.economy) {
            err << "no [econ_" << economyLevelAsked << "] in plugins/difficulty.ltx\n";
            return 2;
        }
    }
    // The traders share what the system tree says of their items, one cache a worker.
    std::vector<PriceList> lists(trees.size());
    const WorkerItems items = workerItems(system);
    onWorkers(trees.size(), [&](size_t i, int worker) {
        // The cache is chosen by worker, not by trader, so two jobs running at once on different
        // workers do not touch the same one, and later traders on a worker reuse what it holds.
        lists[i] = priceList(TradeModel(trees[i], system, line.edition, items[size_t(worker)]), choice);
    });

    // No list at all counts as several too: when --all finds no trade file, JSON gives an empty
    // "traders" array and CSV only the header, and front() and first() are not called on empty
    // lists.
    const bool several = lists.size() != 1;
    if (parser.isSet(json)) {
        // What the game calls each item, in the language of --lang.
        const StringTables names = StringTables::load(system, line.edition, currentLanguage());
        if (!several) {
            out << QJsonDocument(listJson(traderFiles.first(), system, itemCondition, lists.front(), names)).toJson(QJsonDocument::Indented);
            return 0;
        }
        QJsonArray traders;
        for (size_t i = 0; i < lists.size(); ++i)
            traders.append(listJson(traderFiles[qsizetype(i)], system, itemCondition, lists[i], names));
        out << QJsonDocument(QJsonObject{{"traders", traders}}).toJson(QJsonDocument::Indented);
        return 0;
    }
    if (parser.isSet(csv)) {
        if (!several) {
            out << priceCsv(lists.front().rows, lists.front().suppliesSection, separator);
            return 0;
        }
        // The header is written once, ahead of the loop; each call below then gets its trade file
        // for the extra first column.
        out << priceCsvHeader(separator, true);
        for (size_t i = 0; i < lists.size(); ++i)
            out << priceCsv(lists[i].rows, lists[i].suppliesSection, separator, traderFiles[qsizetype(i)]);
        return 0;
    }
    for (size_t i = 0; i < lists.size(); ++i) {
        // The blank line goes between traders, not after the last.
        if (i > 0)
            out << '\n';
        printText(out, traderFiles[qsizetype(i)], system, itemCondition, lists[i]);
    }
    return 0;
}

} // namespace Kvelar::Cli
