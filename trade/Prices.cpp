/*
 * Works out what a trader pays and asks. priceList settles the terms first, then gathers the buy,
 * sell and supply lines into one row per item, fills the sides no line gives from [trade], and
 * prices tradeable rows through enginePrice. itemRow and rowPriceAt price further items and
 * relations later, under the terms the list was made with. Around this stand the output as cells
 * and CSV, the loading of trade trees on threads, and the economy levels that can feed a
 * PriceChoice.
 */
#include "trade/Prices.h"

#include "analysis/TreeFiles.h"
#include "core/GamePaths.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace Kvelar {
namespace {

// The engines compute a price in single precision, each product and sum
// rounded to a float as it is made (the 32-bit builds set the FPU to 24-bit
// precision, the 64-bit builds use SSE floats), and floor the float itself.
// So 1000 × 0.65 is 1000 × 0.64999998 = 649.99998, which rounds to the
// float 650.0: the trader pays 650. Every operation below is one of floats;
// the build keeps them unfused (-ffp-contract=off).

float relationFactor(int relation)
{
    return std::clamp(float(relation + 1000) / 2000.f, 0.f, 1.f);
}

// The share of the cost that wear leaves. At condition 0.5 with the exponent 0.75 it is 0.55^0.75,
// about 0.64; at condition 0 the base is still 0.1, not 0.
float conditionWeight(const PriceTerms &terms, bool buying)
{
    if (terms.condition == 1.f) // 0.9 + 0.1 is 1 in floats, and 1 to any power is 1
        return 1.f;
    const float exponent = buying ? terms.buyExponent : terms.sellExponent;
    const float scaled = terms.condition * 0.9f;
    const float base = scaled + 0.1f;
    return std::pow(base, terms.rules == PriceRules::Anomaly && exponent > 0.f ? exponent : 0.75f);
}

quint32 floorPrice(float price)
{
    // Written as a negated test so that a NaN, which is not greater than 0, gives 0 too.
    if (!(price > 0.f))
        return 0;
    // Positive: truncation is the floor.
    return price >= 4294967295.f ? 4294967295u : quint32(price);
}

// [trade]'s factors as a price list's row keeps them.
PriceFactor defaultsFactor(const TradeModel &model, bool buying)
{
    const TradeFactor read = model.defaults(buying);
    PriceFactor factor;
    factor.friendFactor = read.friendFactor;
    factor.enemyFactor = read.enemyFactor;
    factor.tree = &model.system();
    // defaults() gives the file's name, while a row keeps an index into its own tree's files; a
    // name not among them gives −1.
    factor.file = int(model.system().files().indexOf(read.file));
    factor.line = read.line;
    return factor;
}

} // namespace

float actionFactor(float friendFactor, float enemyFactor, int relation)
{
    const float r = relationFactor(relation);
    const float f = friendFactor, e = enemyFactor;
    float action;
    // Both branches draw the same line, each from the smaller factor up, so the span is never
    // negative. Friend 0.2 and enemy 0.6 at relation 0 give 0.2 + 0.4 × 0.5 = 0.4; friend 1 and
    // enemy 0.4 at 500 give 0.4 + 0.6 × 0.75 = 0.85.
    if (f <= e) {
        // As the engine writes it: from the friend factor up.
        const float span = e - f;
        const float rest = 1.f - r;
        const float part = span * rest;
        action = f + part;
    } else {
        const float span = f - e;
        const float part = span * r;
        action = e + part;
    }
    return std::clamp(action, std::min(enemyFactor, friendFactor), std::max(enemyFactor, friendFactor));
}

quint32 enginePrice(quint32 cost, float friendFactor, float enemyFactor, int relation, bool buying, const PriceTerms &terms)
{
    const float action = actionFactor(friendFactor, enemyFactor, relation);
    // Has to come before the last clamp, which would raise the 0 to 1, as it does under «Зов
    // Припяти»'s rules.
    if (terms.rules == PriceRules::Anomaly && action == 0.f)
        return 0;
    const float weighted = float(cost) * conditionWeight(terms, buying);
    const float priced = weighted * action;
    // Floored here and again after the discount, and the order counts: cost 3 at factor 0.5 and
    // full condition is 1.5, floored to 1, and a discount of 2 makes it 2. One floor at the end
    // would give 3.
    const quint32 price = floorPrice(priced);
    if (terms.rules == PriceRules::ShadowOfChernobyl || terms.rules == PriceRules::ClearSky)
        return price;
    const float discount = buying ? terms.buyDiscount : terms.sellDiscount;
    const float discounted = float(price) * discount;
    return std::clamp<quint32>(floorPrice(discounted), 1, 1000000);
}

PriceList priceList(const TradeModel &model, const PriceChoice &choice)
{
    PriceList list;
    PriceTerms &terms = list.terms;
    terms.rules = model.rules();
    terms.condition = choice.condition;
    const bool later = terms.rules == PriceRules::CallOfPripyat || terms.rules == PriceRules::Anomaly;
    // A given section wins even when it is an empty string; only an unset optional falls back to
    // [trader]'s list.
    const auto section = [&](const std::optional<QString> &given, const char *key) {
        return given ? *given : model.list(key).fallbackSection();
    };
    list.buySection = section(choice.buy, "buy_condition");
    list.sellSection = section(choice.sell, "sell_condition");
    list.suppliesSection = section(choice.supplies, "buy_supplies");
    if (later) {
        const ConditionList discounts = model.list("discounts");
        list.discountSection = section(choice.discount, "discounts");
        const auto discount = [&](const char *key) {
            const EffectiveValue value = model.trade().value(list.discountSection, QLatin1String(key));
            return value.found ? leadingFloat(value.value) : 1.f;
        };
        if (!list.discountSection.isEmpty()) {
            terms.buyDiscount = discount("buy");
            terms.sellDiscount = discount("sell");
        }
        // Multiplies what the section gave, so it follows those reads: 0.8 with a multiplier of
        // 0.5 gives 0.4. Without a discounts key in [trader] the economy setting has no effect.
        if (terms.rules == PriceRules::Anomaly && discounts.found && choice.economy) {
            terms.buyDiscount = terms.buyDiscount * choice.economy->first;
            terms.sellDiscount = terms.sellDiscount * choice.economy->second;
        }
        // The scripts' default when [trader] names none.
        const ConditionList factor = model.list("buy_item_condition_factor");
        // 0.7 serves only when neither the choice nor [trader] names a value. A named value with
        // no leading number reads as 0, and then wear bars no purchase.
        terms.buyConditionFactor = choice.conditionFactor || factor.found
                                     ? leadingFloat(section(choice.conditionFactor, "buy_item_condition_factor"))
                                     : 0.7f;
    }
    if (terms.rules == PriceRules::Anomaly) {
        terms.buyExponent = leadingFloat(section(choice.buyExponent, "buy_item_exponent"));
        terms.sellExponent = leadingFloat(section(choice.sellExponent, "sell_item_exponent"));
    }

    // Rows by the item's name as the file spells it (views of the trade
    // tree's text, which outlives this list's making).
    QHash<QByteArrayView, qsizetype> rowOf;
    const PriceFactor buyDefaults = defaultsFactor(model, true), sellDefaults = defaultsFactor(model, false);
    // Gives the item's row, made at first sight, which is what puts the rows in order of first
    // appearance. The reference points into list.rows and holds only while that list does not
    // move.
    const auto row = [&](QByteArrayView item) -> PriceRow & {
        const auto it = rowOf.constFind(item);
        if (it != rowOf.constEnd())
            return list.rows[*it];
        rowOf.insert(item, list.rows.size());
        PriceRow &added = list.rows.emplace_back();
        added.item = QString::fromUtf8(item);
        return added; // its factors stay the defaults' until a line gives them
    };
    // The lines first: the rows are made once their number is known (a row
    // is large, and copied when the list grows).
    std::vector<std::pair<QByteArrayView, PriceFactor>> buys, sells;
    model.eachPriceFactor(list.buySection, [&](QByteArrayView item, const PriceFactor &f) { buys.emplace_back(item, f); });
    model.eachPriceFactor(list.sellSection, [&](QByteArrayView item, const PriceFactor &f) { sells.emplace_back(item, f); });
    std::vector<std::pair<QByteArrayView, StockEntry>> stock;
    if (!list.suppliesSection.isEmpty())
        model.eachSupply(list.suppliesSection, [&](QByteArrayView item, StockEntry &&e) { stock.emplace_back(item, std::move(e)); });
    // An upper bound, since an item named in all three sections still makes one row: 2 buys, 3
    // sells and 1 supply reserve 6. The rows added below therefore never move, and each index fits
    // into `given`, which is sized by the same capacity.
    list.rows.reserve(qsizetype(buys.size() + sells.size() + stock.size()));
    rowOf.reserve(list.rows.capacity());
    // Per row, which side a line gives (1: buy, 2: sell); the others take the defaults.
    std::vector<quint8> given(size_t(list.rows.capacity()), 0);
    for (const auto &[item, factor] : buys) {
        PriceRow &r = row(item);
        r.buyFactor = factor;
        given[size_t(&r - list.rows.data())] |= 1;
    }
    for (const auto &[item, factor] : sells) {
        PriceRow &r = row(item);
        r.sellFactor = factor;
        given[size_t(&r - list.rows.data())] |= 2;
    }
    // eachSupply leaves the entry's item unset, so the row's name goes in. Repeated supply lines
    // all stay, while a repeated buy or sell line replaces the earlier factor.
    for (auto &[item, entry] : stock) {
        PriceRow &r = row(item);
        entry.item = r.item;
        r.stock.append(std::move(entry));
    }
    // A line with an empty value has set its bit too, so it stays Disabled and no default replaces
    // it: an empty line means no trade, a missing one trade at [trade]'s factors. An item found
    // only in the sell section has 2 here and takes the buy default.
    for (qsizetype i = 0; i < list.rows.size(); ++i) {
        if (!(given[size_t(i)] & 1))
            list.rows[i].buyFactor = buyDefaults;
        if (!(given[size_t(i)] & 2))
            list.rows[i].sellFactor = sellDefaults;
    }

    for (PriceRow &r : list.rows) {
        const TradeItem &item = model.item(r.item);
        if (!item.block)
            continue;
        // Set before the tests below, so a quest item shows its cost though it gets no prices.
        // Only a missing cost ends the row; a cost of 0 is priced like any other.
        r.cost = item.cost;
        if (!r.cost || !item.tradeable)
            continue;
        const auto prices = [&](const PriceFactor &factor, bool buying) {
            std::array<quint32, 3> at{};
            for (size_t i = 0; i < PriceRelations.size(); ++i)
                at[i] = enginePrice(*r.cost, factor.friendFactor, factor.enemyFactor, PriceRelations[i], buying, terms);
            return at;
        };
        // Wear bars buying alone: at condition 0.5 against a factor of 0.7 the row gets sell
        // prices and no buy prices.
        if (r.buyFactor.kind != TradeFactor::Disabled && terms.condition >= terms.buyConditionFactor)
            r.buy = prices(r.buyFactor, true);
        if (r.sellFactor.kind != TradeFactor::Disabled)
            r.sell = prices(r.sellFactor, false);
    }
    return list;
}

std::optional<quint32> rowPriceAt(const PriceRow &row, const PriceTerms &terms, int relation, bool buying)
{
    // The stored prices tell whether this side trades at all, which covers disabled lines and worn
    // items. The cost is not enough, since an untradeable item keeps one.
    if (!row.cost || !(buying ? row.buy : row.sell))
        return std::nullopt;
    const PriceFactor &factor = buying ? row.buyFactor : row.sellFactor;
    return enginePrice(*row.cost, factor.friendFactor, factor.enemyFactor, relation, buying, terms);
}

QString shortestText(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, int(result.ptr - text));
}

QStringList priceCells(const PriceRow &row, const QString &suppliesSection)
{
    // Two cells here, three for each side and one for the stock make nine, in the order of
    // priceCsv's header, so the two change together.
    QStringList cells{row.item, row.cost ? QString::number(*row.cost) : QStringLiteral("-")};
    for (const auto &prices : {row.buy, row.sell}) {
        for (size_t i = 0; i < 3; ++i)
            cells.append(prices ? QString::number((*prices)[i]) : QStringLiteral("-"));
    }
    QStringList stock;
    for (const StockEntry &entry : row.stock) {
        QString part = QStringLiteral("%1 x %2").arg(entry.count).arg(shortestText(entry.probability));
        if (entry.section.compare(suppliesSection, Qt::CaseInsensitive) != 0)
            part += QStringLiteral(" [%1]").arg(entry.section);
        stock.append(part);
    }
    cells.append(stock.join(QStringLiteral("; ")));
    return cells;
}

QString priceCsv(const QList<PriceRow> &rows, const QString &suppliesSection, QChar separator, const QString &trader)
{
    const auto cell = [separator](const QString &text) {
        if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n'))
            return text;
        return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    };
    const QStringList header{QStringLiteral("item"), QStringLiteral("cost"), QStringLiteral("buys_hostile"),
                             QStringLiteral("buys_neutral"), QStringLiteral("buys_friendly"), QStringLiteral("sells_hostile"),
                             QStringLiteral("sells_neutral"), QStringLiteral("sells_friendly"), QStringLiteral("stock")};
    // Null and empty differ: a null trader gives the header and no trader column, an empty one no
    // header and an empty first cell on each line.
    const QString first = trader.isNull() ? QString() : cell(trader) + separator;
    QString csv = trader.isNull() ? header.join(separator) + u'\n' : QString();
    for (const PriceRow &row : rows) {
        QStringList cells = priceCells(row, suppliesSection);
        for (QString &text : cells) // a spreadsheet takes an empty cell for no figure
            text = text == QLatin1String("-") ? QString() : cell(text);
        csv += first + cells.join(separator) + u'\n';
    }
    return csv;
}

QString priceCsvHeader(QChar separator, bool withTrader)
{
    const QString header = priceCsv({}, QString(), separator);
    return withTrader ? QStringLiteral("trader") + separator + header : header;
}

std::optional<PriceRow> itemRow(const TradeModel &model, const PriceList &list, const QString &item)
{
    // A listed item is returned as it stands, even without prices. The [trade] factors below are
    // only for items that the list does not name.
    for (const PriceRow &row : list.rows) {
        if (row.item.compare(item, Qt::CaseInsensitive) == 0)
            return row;
    }
    const TradeItem &facts = model.item(item);
    if (!facts.block || !facts.cost || !facts.tradeable)
        return std::nullopt;
    PriceRow row;
    row.item = item;
    row.cost = facts.cost;
    std::array<quint32, 3> buy{}, sell{};
    row.buyFactor = defaultsFactor(model, true);
    row.sellFactor = defaultsFactor(model, false);
    for (size_t i = 0; i < PriceRelations.size(); ++i) {
        buy[i] = enginePrice(*facts.cost, row.buyFactor.friendFactor, row.buyFactor.enemyFactor, PriceRelations[i], true, list.terms);
        sell[i] = enginePrice(*facts.cost, row.sellFactor.friendFactor, row.sellFactor.enemyFactor, PriceRelations[i], false,
                              list.terms);
    }
    if (list.terms.condition >= list.terms.buyConditionFactor)
        row.buy = buy;
    row.sell = sell;
    return row;
}

std::vector<GameTree> loadTradeTrees(const QStringList &files, RulesChoice rules, QuotedValues quotes)
{
    std::vector<GameTree> trees(size_t(files.size()));
    // The vector has its full size before the workers start and each index fills its own slot, so
    // no lock is needed and the trees keep the files' order.
    onWorkers(trees.size(), [&](size_t i, int) { trees[i] = GameTree::load(files[qsizetype(i)], rules, quotes); });
    return trees;
}

RulesChoice tradeRulesOf(const GameTree &system)
{
    return system.rules() == TreeRules::Dltx ? RulesChoice::Dltx : RulesChoice::Vanilla;
}

namespace {

RulesChoice foreseenTradeRules(const QString &root, RulesChoice rules)
{
    if (rules != RulesChoice::ByTree)
        return rules;
    // A forecast made before the system tree is there to ask; a root that resolves to nothing
    // counts as Vanilla. Where the forecast fails, get() loads the files again.
    const QString resolved = resolveExistingPath(nativeGamePath(root));
    return !resolved.isEmpty() && !modFilesOf(resolved).isEmpty() ? RulesChoice::Dltx : RulesChoice::Vanilla;
}

} // namespace

// Members are initialised in the order the class declares them, so m_trees must stay last: its
// thread reads the other three through `this` at once. Last also means destroyed first, and there
// a future from std::async waits for its thread, so the thread never outlives the members it
// reads.
TradeTreesBeside::TradeTreesBeside(const QString &root, RulesChoice rules, const QStringList &files, QuotedValues quotes)
    : m_files(files)
    , m_quotes(quotes)
    , m_foreseen(foreseenTradeRules(root, rules))
    , m_trees(std::async(std::launch::async, [this] { return loadTradeTrees(m_files, m_foreseen, m_quotes); }))
{
}

std::vector<GameTree> TradeTreesBeside::get(const GameTree &system)
{
    // Waits for the reading to end and empties the future, so get() works only once per object.
    std::vector<GameTree> trees = m_trees.get();
    if (tradeRulesOf(system) != m_foreseen)
        trees = loadTradeTrees(m_files, tradeRulesOf(system), m_quotes);
    return trees;
}

WorkerItems workerItems(const GameTree &system)
{
    WorkerItems items;
    for (int i = 0; i < workerCount(); ++i)
        items.push_back(std::make_shared<TradeItems>(system));
    return items;
}

std::vector<PriceList> fallbackPriceLists(const std::vector<const GameTree *> &trades, const GameTree &system, int edition)
{
    return fallbackPriceLists(trades, system, edition, workerItems(system));
}

std::vector<PriceList> fallbackPriceLists(const std::vector<const GameTree *> &trades, const GameTree &system, int edition,
                                          const WorkerItems &items)
{
    std::vector<PriceList> lists(trades.size());
    onWorkers(trades.size(), [&](size_t i, int worker) {
        // The worker's number picks the cache, so `items` needs one for each worker. The empty
        // choice leaves every section to its fallback.
        lists[i] = priceList(TradeModel(*trades[i], system, edition, items[size_t(worker)]), {});
    });
    return lists;
}

namespace {

GameTree difficultyTree(const QString &configFolder, QuotedValues quotes)
{
    return GameTree::load(configFolder + QStringLiteral("/plugins/difficulty.ltx"), RulesChoice::ByTree, quotes);
}

} // namespace

QList<int> economyLevels(const QString &configFolder, QuotedValues quotes)
{
    QList<int> levels;
    const GameTree tree = difficultyTree(configFolder, quotes);
    for (const TreeBlock &block : tree.blocks()) {
        if (!tree.isDefinition(block) || !block.name.startsWith(QLatin1String("econ_")))
            continue;
        bool ok = false;
        // 5 is the length of "econ_": econ_2 gives 2, and a name whose rest is no whole number is
        // passed over. econ_2 and econ_02 give the same level, which is listed once.
        const int level = block.name.mid(5).toInt(&ok);
        if (ok && !levels.contains(level))
            levels.append(level);
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

std::optional<std::pair<float, float>> economyLevel(const QString &configFolder, int level, QuotedValues quotes)
{
    const GameTree tree = difficultyTree(configFolder, quotes);
    const QString section = QStringLiteral("econ_%1").arg(level);
    // No section means no such level, while a section that lacks a key is still a level, with 1
    // for that side.
    if (!tree.section(section))
        return std::nullopt;
    const auto factor = [&](const char *key) {
        const EffectiveValue value = tree.value(section, QLatin1String(key));
        return value.found ? leadingFloat(value.value) : 1.f;
    };
    return std::pair{factor("buy"), factor("sell")};
}

} // namespace Kvelar
