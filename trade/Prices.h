#pragma once

#include "core/Threads.h"
#include "trade/TradeModel.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <future>
#include <memory>
#include <vector>
#include <optional>

namespace Kvelar {

// What a trader pays and asks, as each engine computes it.

// The relations a price list shows: hostile, neutral, friendly.
inline constexpr std::array<int, 3> PriceRelations{-1000, 0, 1000};

// What a price depends on besides the item and its factors.
struct PriceTerms
{
    PriceRules rules = PriceRules::ShadowOfChernobyl;
    float condition = 1;     // of the item, 0…1
    float buyExponent = 0;   // Anomaly's per trader; 0 or less: 0.75
    float sellExponent = 0;
    float buyDiscount = 1;   // «Зов Припяти» and Anomaly: the script's discount
    float sellDiscount = 1;
    float buyConditionFactor = 0; // below it the trader buys nothing
};

// The factor an engine takes at a relation (−1000…1000, any value): from
// the enemy factor at −1000 to the friend factor at +1000.
float actionFactor(float friendFactor, float enemyFactor, int relation);
inline float actionFactor(const TradeFactor &factor, int relation)
{
    return actionFactor(factor.friendFactor, factor.enemyFactor, relation);
}

// The bare item's price (no addons, no ammo) for `cost` at `relation`;
// `buying`: what the trader pays, else what it asks.
quint32 enginePrice(quint32 cost, float friendFactor, float enemyFactor, int relation, bool buying, const PriceTerms &terms);
inline quint32 enginePrice(quint32 cost, const TradeFactor &factor, int relation, bool buying, const PriceTerms &terms)
{
    return enginePrice(cost, factor.friendFactor, factor.enemyFactor, relation, buying, terms);
}

// Which sections a price list takes: a given one, else the list's
// fallback branch.
struct PriceChoice
{
    std::optional<QString> buy, sell, supplies, discount;
    // The branch values of the number lists (buy_item_condition_factor,
    // buy_item_exponent, sell_item_exponent); none: their fallback.
    std::optional<QString> conditionFactor, buyExponent, sellExponent;
    float condition = 1;
    // Anomaly's economy setting ([econ_N] of plugins/difficulty.ltx), as
    // buy and sell multipliers of the discount; none: not applied.
    std::optional<std::pair<float, float>> economy;
};

struct PriceRow
{
    QString item;
    std::optional<quint32> cost;                   // none: no such item, or no cost
    std::optional<std::array<quint32, 3>> buy;     // at PriceRelations; none: not bought
    std::optional<std::array<quint32, 3>> sell;    // none: not sold
    QList<StockEntry> stock;
    PriceFactor buyFactor, sellFactor; // where the factors come from
};

struct PriceList
{
    QString buySection, sellSection;
    QString suppliesSection, discountSection; // empty: none
    PriceTerms terms;
    QList<PriceRow> rows; // every item with a line in the buy, sell or supplies section, in order of first appearance
};

PriceList priceList(const TradeModel &model, const PriceChoice &choice);

// What a trader does with one item: its row of `list` (the trader's price
// list), or, where the list names it nowhere, the item traded at the
// system tree's [trade] factors, as the engines trade it. None when the
// trader cannot trade it (no such item, no cost, a quest item).
std::optional<PriceRow> itemRow(const TradeModel &model, const PriceList &list, const QString &item);

// What a row's trader pays (`buying`) or asks at any relation (−1000…1000)
// under the list's terms; none where the row has no such figure.
std::optional<quint32> rowPriceAt(const PriceRow &row, const PriceTerms &terms, int relation, bool buying);

// Loads trade files as the game's scripts open them, each a tree of its own
// (by `rules`), on a few threads; an unreadable file gives a tree with ok()
// false.
std::vector<GameTree> loadTradeTrees(const QStringList &files, RulesChoice rules, QuotedValues quotes);
// The rules trade files are read by: the system tree's as read.
RulesChoice tradeRulesOf(const GameTree &system);

// Trade files read (loadTradeTrees) beside the system tree rooted at
// `root`, which is read by `rules`, from the moment this is made: by the
// rules the tree foretells (forced rules are theirs too; by the tree,
// DLTX where mod files stand beside the root). get() gives them once the
// tree is read, read again where it reads otherwise.
class TradeTreesBeside
{
public:
    TradeTreesBeside(const QString &root, RulesChoice rules, const QStringList &files, QuotedValues quotes);
    TradeTreesBeside(const TradeTreesBeside &) = delete; // its reading holds on to it
    TradeTreesBeside &operator=(const TradeTreesBeside &) = delete;
    std::vector<GameTree> get(const GameTree &system);

private:
    QStringList m_files;
    QuotedValues m_quotes;
    RulesChoice m_foreseen;
    std::future<std::vector<GameTree>> m_trees;
};

// One cache of the system tree's items for each of onWorkers' workers
// (core/Threads.h): each looks an item up once, and no two threads share a
// cache.
using WorkerItems = std::vector<std::shared_ptr<TradeItems>>;
WorkerItems workerItems(const GameTree &system);

// The price list of each trade tree at its fallback branches, on a few
// threads; each thread looks the system tree's items up once (in `items`,
// for callers that go on with the same items).
std::vector<PriceList> fallbackPriceLists(const std::vector<const GameTree *> &trades, const GameTree &system, int edition);
std::vector<PriceList> fallbackPriceLists(const std::vector<const GameTree *> &trades, const GameTree &system, int edition,
                                          const WorkerItems &items);

// A float as the shortest decimal that reads back as it ("0.3", not
// "0.30000001").
QString shortestText(float value);
// A row as the price list shows it: item, cost, buys at the three
// relations, sells at the three, stock ("15 x 0.5", a parent's section in
// brackets); "-" where there is no figure.
QStringList priceCells(const PriceRow &row, const QString &suppliesSection);
// The rows as CSV for a spreadsheet, cells split by `separator`: a header
// row, then one line a row; with a `trader`, no header and the trader as
// each line's first cell (for lists of several traders, under
// priceCsvHeader(separator, true)).
QString priceCsv(const QList<PriceRow> &rows, const QString &suppliesSection, QChar separator = u',',
                 const QString &trader = QString());
QString priceCsvHeader(QChar separator, bool withTrader);

// The economy levels of a configuration folder's plugins/difficulty.ltx
// (the N of each [econ_N]), and one level's buy and sell multipliers.
QList<int> economyLevels(const QString &configFolder, QuotedValues quotes);
std::optional<std::pair<float, float>> economyLevel(const QString &configFolder, int level, QuotedValues quotes);

} // namespace Kvelar
