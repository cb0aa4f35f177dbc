#include "cli/Commands.h"

#include "analysis/GameTree.h"
#include "analysis/ModAnalysis.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "trade/Prices.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>


namespace Kvelar::Cli {
namespace {

const char *const kUsage =
    "usage: kvelar-cli prices --game DIR --edition soc|cs|cop --trader FILE [--rules vanilla|dltx]\n"
    "                         [--buy SECTION] [--sell SECTION] [--supplies SECTION] [--discount SECTION]\n"
    "                         [--economy N] [--condition C] [--json|--csv]\n";

const char *const kHelp =
    "Prints what a trader pays and asks for each item, as the edition's engine\n"
    "computes it (Anomaly's for a DLTX tree), for the bare item (no addons, no\n"
    "ammo) at hostile (-1000), neutral (0) and friendly (+1000) relation, with\n"
    "its stock. Each list of [trader] is taken at its fallback branch (the last\n"
    "without a condition) unless an option names the section.\n"
    "  --trader FILE      the trade file\n"
    "  --rules R          vanilla or dltx; by default as the system tree asks\n"
    "  --buy, --sell, --supplies, --discount SECTION\n"
    "                     the section of buy_condition, sell_condition,\n"
    "                     buy_supplies, discounts to take\n"
    "  --economy N        multiply the discount by [econ_N] of\n"
    "                     plugins/difficulty.ltx (when the file names discounts)\n"
    "  --condition C      the item's condition, 0 to 1 (default 1)\n"
    "  --json             one JSON object: trader, rules, condition, sections,\n"
    "                     items [{item, cost, buy, sell, stock}]\n"
    "  --csv              the table as CSV, with a header row\n"
    "\"buys\" is what the trader pays the player, \"sells\" what the player pays;\n"
    "\"-\" (null in JSON): the trader does not trade the item.\n"
    "Exit codes: 0, 2 bad arguments or a file that cannot be read.\n";

// A float as JSON: the shortest decimal that reads back as that float.
double shortest(float value)
{
    return shortestText(value).toDouble();
}

} // namespace

int runPrices(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("prices", kUsage, kHelp);
    const auto option = [](const char *name, const char *value = nullptr) {
        return value ? QCommandLineOption(QLatin1String(name), QString(), QLatin1String(value))
                     : QCommandLineOption(QLatin1String(name), QString());
    };
    const QCommandLineOption trader = option("trader", "FILE"), rules = option("rules", "RULES"),
                             buy = option("buy", "SECTION"), sell = option("sell", "SECTION"),
                             supplies = option("supplies", "SECTION"), discount = option("discount", "SECTION"),
                             economy = option("economy", "N"), condition = option("condition", "C"),
                             json = option("json"), csv = option("csv");
    if (const int code = line.parse(args, {trader, rules, buy, sell, supplies, discount, economy, condition, json, csv},
                                    0, out, err);
        code >= 0)
        return code;
    const QCommandLineParser &parser = line.parser;
    const QString rulesName = parser.value(rules);
    bool economyOk = true, conditionOk = true;
    const int economyLevelAsked = parser.isSet(economy) ? parser.value(economy).toInt(&economyOk) : 0;
    const float itemCondition = parser.isSet(condition) ? parser.value(condition).toFloat(&conditionOk) : 1.f;
    if (!parser.isSet(trader) || !(rulesName.isEmpty() || rulesName == QLatin1String("vanilla") || rulesName == QLatin1String("dltx"))
        || (parser.isSet(json) && parser.isSet(csv)) || !economyOk || !conditionOk || itemCondition < 0 || itemCondition > 1) {
        err << kUsage;
        return 2;
    }
    const RulesChoice rulesChoice = rulesName.isEmpty() ? RulesChoice::ByTree
                                  : rulesName == QLatin1String("dltx") ? RulesChoice::Dltx
                                                                      : RulesChoice::Vanilla;
    const QuotedValues quotes = quotedValuesOf(line.edition);
    const QString root = nativeGamePath(line.game + ModAnalysis::ConfigFolder(line.edition) + Texts::SystemLtx);
    const GameTree system = GameTree::load(root, rulesChoice, quotes);
    if (!system.ok()) {
        err << Texts::FileOpenError() << QDir::toNativeSeparators(root) << '\n';
        return 2;
    }
    // A trade file is its own tree, read by the system tree's rules.
    const auto traders = line.traderFiles({parser.value(trader)}, err);
    if (!traders)
        return 2;
    const QString traderFile = traders->first();
    const GameTree tradeTree = GameTree::load(nativeGamePath(traderFile),
                                              system.rules() == TreeRules::Dltx ? RulesChoice::Dltx : RulesChoice::Vanilla,
                                              quotes);
    if (!tradeTree.ok()) {
        err << Texts::FileOpenError() << traderFile << '\n';
        return 2;
    }
    const TradeModel model(tradeTree, system, line.edition);
    PriceChoice choice;
    choice.condition = itemCondition;
    const auto given = [&](const QCommandLineOption &o) {
        return parser.isSet(o) ? std::optional<QString>(parser.value(o)) : std::nullopt;
    };
    choice.buy = given(buy);
    choice.sell = given(sell);
    choice.supplies = given(supplies);
    choice.discount = given(discount);
    if (parser.isSet(economy)) {
        choice.economy = economyLevel(QFileInfo(root).absolutePath(), economyLevelAsked, quotes);
        if (!choice.economy) {
            err << "no [econ_" << economyLevelAsked << "] in plugins/difficulty.ltx\n";
            return 2;
        }
    }
    const PriceList list = priceList(model, choice);

    if (parser.isSet(json)) {
        QJsonArray items;
        for (const PriceRow &row : list.rows) {
            const auto prices = [](const std::optional<std::array<quint32, 3>> &p) {
                return p ? QJsonValue(QJsonArray{qint64((*p)[0]), qint64((*p)[1]), qint64((*p)[2])}) : QJsonValue();
            };
            QJsonArray stock;
            for (const StockEntry &entry : row.stock)
                stock.append(QJsonObject{{"section", entry.section}, {"count", entry.count},
                                         {"probability", shortest(entry.probability)}});
            items.append(QJsonObject{{"item", row.item},
                                     {"cost", row.cost ? QJsonValue(qint64(*row.cost)) : QJsonValue()},
                                     {"buy", prices(row.buy)},
                                     {"sell", prices(row.sell)},
                                     {"stock", stock}});
        }
        const auto sectionOrNull = [](const QString &s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); };
        const QJsonObject object{
            {"trader", traderFile},
            {"rules", system.rules() == TreeRules::Dltx ? "dltx" : "vanilla"},
            {"condition", shortest(itemCondition)},
            {"sections", QJsonObject{{"buy", list.buySection},
                                     {"sell", list.sellSection},
                                     {"supplies", sectionOrNull(list.suppliesSection)},
                                     {"discount", sectionOrNull(list.discountSection)}}},
            {"items", items},
        };
        out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        return 0;
    }
    if (parser.isSet(csv)) {
        out << priceCsv(list.rows, list.suppliesSection);
        return 0;
    }
    out << "trader " << traderFile << " (" << (system.rules() == TreeRules::Dltx ? "dltx" : "vanilla") << ")\n"
        << "buy: " << list.buySection << "   sell: " << list.sellSection
        << "   supplies: " << (list.suppliesSection.isEmpty() ? QStringLiteral("-") : list.suppliesSection)
        << "   discount: " << (list.discountSection.isEmpty() ? QStringLiteral("-") : list.discountSection)
        << "   condition: " << shortestText(itemCondition) << '\n';
    QList<QStringList> table{{QStringLiteral("item"), QStringLiteral("cost"), QStringLiteral("buys:hostile"),
                              QStringLiteral("neutral"), QStringLiteral("friendly"), QStringLiteral("sells:hostile"),
                              QStringLiteral("neutral"), QStringLiteral("friendly"), QStringLiteral("stock")}};
    for (const PriceRow &row : list.rows)
        table.append(priceCells(row, list.suppliesSection));
    QList<qsizetype> widths(table.first().size(), 0);
    for (const QStringList &cellsOfRow : table) {
        for (qsizetype i = 0; i < cellsOfRow.size(); ++i)
            widths[i] = std::max(widths[i], cellsOfRow[i].size());
    }
    for (const QStringList &cellsOfRow : table) {
        QString text = cellsOfRow[0].leftJustified(widths[0]);
        for (qsizetype i = 1; i + 1 < cellsOfRow.size(); ++i)
            text += QStringLiteral("  ") + cellsOfRow[i].rightJustified(widths[i]);
        text += QStringLiteral("  ") + cellsOfRow.last();
        out << text.trimmed() << '\n';
    }
    return 0;
}

} // namespace Kvelar::Cli
