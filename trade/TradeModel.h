#pragma once

#include "analysis/ConditionList.h"
#include "analysis/GameTree.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Kvelar {

// A trade file as the game's trade scripts and engine read it: the
// condition lists of [trader], the price factors of each item in a
// condition section, the defaults of the system tree's [trade], and the
// supply lines. A view over two loaded trees (the trade file's own and the
// system tree its item names refer to); no widget, no file written.

// Which engine computes the prices: the released games, or Anomaly's
// (every DLTX tree is priced as Anomaly prices it).
enum class PriceRules { ShadowOfChernobyl, ClearSky, CallOfPripyat, Anomaly };
PriceRules priceRulesOf(int edition, TreeRules rules);

// The keys of [trader] that are condition lists.
inline constexpr const char *TradeListKeys[] = {"buy_condition", "sell_condition", "buy_supplies", "discounts",
                                               "buy_item_condition_factor", "buy_item_exponent",
                                               "sell_item_exponent"};

// What one item costs in a condition section: a line (own or inherited)
// with its two factors, a line with no value (the trader does not trade
// it), or no line (the defaults of [trade]).
struct TradeFactor
{
    enum Kind { Line, Disabled, Defaults };
    QString item;
    Kind kind = Defaults;
    float friendFactor = 1;
    float enemyFactor = 1;
    QString value;   // as the game stores it
    QString section; // the section whose line gives it: a parent when inherited
    QString file;
    int line = 0;
};

// A price list's factor, kept small (a list has a row per item): its kind
// and factors, and where its line stands.
struct PriceFactor
{
    TradeFactor::Kind kind = TradeFactor::Defaults;
    float friendFactor = 1;
    float enemyFactor = 1;
    const GameTree *tree = nullptr; // of the line: the trade tree, or the system tree ([trade])
    int file = -1;                  // in tree->files()
    int line = 0;
    QString filePath() const { return tree ? tree->files().value(file) : QString(); }
};

// One supply line as the game reads it: `count` tries, each with
// `probability`.
struct StockEntry
{
    QString item;
    QString section; // the section that holds the line: a parent when inherited
    int count = 0;
    float probability = 0;
    QString value;
    QString file;
    int line = 0;
};

// The number at the start of a text, as C's atof reads it ("0.7.2" is 0.7,
// "=1" is 0), stored as the engine stores it: in a float.
float leadingFloat(QStringView text);
// The integer at the start of a text, as C's atoi reads it.
int leadingInt(QStringView text);
// Whether a text is a plain decimal number ("1", "0.75", ".5", "-1").
bool isPlainNumber(QStringView text);

// What the engine reads of an item of the system tree when it trades it,
// looked up once per name: price lists of many traders share the items.
struct TradeItem
{
    const TreeBlock *block = nullptr; // none: no such section
    std::optional<quint32> cost;      // as the engine reads it; none: no cost
    bool tradeable = true;            // neither a quest item nor can_trade false
};

class TradeItems
{
public:
    explicit TradeItems(const GameTree &system)
        : m_system(system)
    {
    }
    const TradeItem &of(const QString &name);

private:
    const GameTree &m_system;
    QHash<QString, TradeItem> m_items;
};

class TradeModel
{
public:
    // `items`: a cache of the same system tree's items to share with other
    // traders' models; none: one of its own.
    TradeModel(const GameTree &trade, const GameTree &system, int edition,
               std::shared_ptr<TradeItems> items = {});

    const GameTree &trade() const { return m_trade; }
    const GameTree &system() const { return m_system; }
    int edition() const { return m_edition; }
    PriceRules rules() const { return m_rules; }

    // A condition list of [trader] (one of TradeListKeys).
    ConditionList list(const char *key) const;

    // Every item a condition section lists, own or inherited, in the order
    // of first appearance (inherited lines first), with its factors. (The
    // engine skips the names that are no section of the system tree.)
    // `take`, when given, is asked for each line where it stands (its file
    // in trade().files(), its line) before anything is made of it: false
    // leaves the line out (a line a DLTX list operation makes is always in).
    QList<TradeFactor> sectionFactors(const QString &section, const std::function<bool(int file, int line)> &take = {}) const;
    // The same as a price list needs them, each line's item as a view of
    // the file's text.
    void eachPriceFactor(const QString &section,
                         const std::function<void(QByteArrayView item, const PriceFactor &)> &fn) const;
    // The supply lines of a section so, each item a view of the file's text
    // (the entry's own `item` left empty).
    void eachSupply(const QString &section, const std::function<void(QByteArrayView item, StockEntry &&)> &fn) const;
    // The factors of lines the section does not have: [trade]'s, which the
    // engines read crosswise (the hostile value is the friend factor).
    TradeFactor defaults(bool buying) const;

    // Every supply line of a section, own or inherited, in the order of
    // first appearance.
    QList<StockEntry> supplies(const QString &section) const;

    // The factors of one value ("1.5, 3") as the engine reads them.
    TradeFactor factorsOf(const QString &value) const;

    // What the system tree says of an item, from the items' cache.
    const TradeItem &item(const QString &name) const { return m_items->of(name); }

private:
    // Reads a stored value's two factors (a line with none: Disabled).
    template<typename Factor>
    void readFactors(const char *begin, const char *end, Factor &factor) const;
    // Calls fn(item, value, section, file, line) for each effective line of a section.
    template<typename Fn>
    void forLines(const QString &section, Fn &&fn, const std::function<bool(int, int)> &take = {}) const;

    const GameTree &m_trade;
    const GameTree &m_system;
    int m_edition;
    PriceRules m_rules;
    std::shared_ptr<TradeItems> m_items;
};

} // namespace Kvelar
