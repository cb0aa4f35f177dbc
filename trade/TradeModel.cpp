/*
 * Reads trade sections and item facts into the factors, stock entries and condition lists that
 * prices are made from. The constructor settles the rules once, and they decide how a value with
 * its second half missing is read. Section lines take one of two ways: a computed one is evaluated
 * by name through the tree, another is read straight from its raw text. Item facts come from the
 * system tree through a cache that several models can share.
 */
#include "trade/TradeModel.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>

namespace Kvelar {

PriceRules priceRulesOf(int edition, TreeRules rules)
{
    // DLTX decides before the edition does, so edition 0 under DLTX is Anomaly. Any edition other
    // than 0 and 1 counts as «Зов Припяти».
    if (rules == TreeRules::Dltx)
        return PriceRules::Anomaly;
    return edition == 0 ? PriceRules::ShadowOfChernobyl
         : edition == 1 ? PriceRules::ClearSky
                        : PriceRules::CallOfPripyat;
}

namespace {

// The start of a text as ASCII, for the C library's number readers: a
// number is never longer.
struct Ascii
{
    // Keeps at most 128 characters and adds no terminator, so a reader must stop at cend(). A
    // character outside ASCII becomes '?', which ends a number.
    explicit Ascii(QStringView text)
    {
        for (const QChar c : text.left(sizeof bytes))
            bytes[size++] = c.unicode() < 0x80 ? char(c.unicode()) : '?';
    }
    const char *cbegin() const { return bytes; }
    const char *cend() const { return bytes + size; }
    char bytes[128];
    qsizetype size = 0;
};

// Where a number begins as the C library reads it: after blanks and a '+'.
const char *numberStart(const char *at, const char *end, bool &negative)
{
    while (at < end && (*at == ' ' || (*at >= '\t' && *at <= '\r')))
        ++at;
    // Takes one sign at most: in "--5" the second minus is left standing, and the readers, finding
    // no digit there, give 0. The plus is passed here because from_chars would refuse it.
    negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    return at;
}

// `cost` as the engine reads it: an unsigned number from the value's start.
std::optional<quint32> costOf(const GameTree &system, const TreeBlock &item, const KeySpot &cost)
{
    if (!cost.found)
        return std::nullopt;
    if (cost.computed)
        return quint32(leadingInt(system.valueOf(item, "cost").value));
    // The stored value has no blanks: digits across them count.
    qint64 value = 0;
    bool started = false, negative = false;
    // "1 200" is 1200 and "12a" is 12. A value with no digit is 0, which is still a cost, unlike a
    // missing key. The limit is tested before each digit is added, so the 64-bit value cannot
    // overflow.
    for (const char c : cost.raw) {
        if (c == ' ' || c == '\t')
            continue;
        if (!started && (c == '-' || c == '+')) {
            negative = c == '-';
            started = true;
        } else if (c >= '0' && c <= '9' && value < (qint64(1) << 32)) {
            value = value * 10 + (c - '0');
            started = true;
        } else {
            break;
        }
    }
    // The conversion keeps the low 32 bits: −5 becomes 4294967291.
    return quint32(negative ? -value : value);
}


bool tradeableOf(const GameTree &system, const TreeBlock &item, const KeySpot &quest)
{
    // A true quest_item settles the matter and can_trade is not read; without can_trade the item
    // is tradeable.
    if (quest.found && readsTrue(quest.computed ? system.valueOf(item, "quest_item").value : storedText(quest.raw)))
        return false;
    const EffectiveValue canTrade = system.valueOf(item, "can_trade");
    return !canTrade.found || readsTrue(canTrade.value);
}

} // namespace

namespace {

float leadingFloat(const char *begin, const char *end)
{
    bool negative = false;
    const char *at = numberStart(begin, end, negative);
    double value = 0;
    // from_chars also takes "inf", "nan" and a minus of its own, so only a digit or a point may
    // start the number. What it cannot read, or cannot fit into a double, gives 0.
    if (at < end && (*at == '.' || (*at >= '0' && *at <= '9'))) {
        if (std::from_chars(at, end, value, std::chars_format::general).ec != std::errc())
            value = 0;
    }
    return float(negative ? -value : value);
}

} // namespace

float leadingFloat(QStringView text)
{
    const Ascii bytes(text);
    return leadingFloat(bytes.cbegin(), bytes.cend());
}

int leadingInt(QStringView text)
{
    const Ascii bytes(text);
    bool negative = false;
    const char *at = numberStart(bytes.cbegin(), bytes.cend(), negative);
    long long value = 0;
    // Ends at the first character that is no digit, so eachSupply can pass the whole of "15, 0.5"
    // and get 15.
    for (; at < bytes.cend() && *at >= '0' && *at <= '9' && value < (1LL << 32); ++at)
        value = value * 10 + (*at - '0');
    return int(negative ? -value : value);
}

bool isPlainNumber(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    int digits = 0, points = 0;
    for (; i < text.size(); ++i) {
        // isDigit also holds for the digits of other scripts, hence the second test.
        if (text[i].isDigit() && text[i].unicode() < 0x80)
            ++digits;
        else if (text[i] == u'.' && points == 0)
            ++points;
        else
            return false;
    }
    // "5." and ".5" pass; an empty text, "-" and "." do not.
    return digits > 0;
}

// Models given the same `items` share what was looked up, so that cache must be made for the same
// system tree. Without one the model makes its own.
TradeModel::TradeModel(const GameTree &trade, const GameTree &system, int edition, std::shared_ptr<TradeItems> items)
    : m_trade(trade)
    , m_system(system)
    , m_edition(edition)
    , m_rules(priceRulesOf(edition, system.rules()))
    , m_items(items ? std::move(items) : std::make_shared<TradeItems>(system))
{
}

// An unknown name is cached too, with a null block, so it is searched for once. The reference
// points into the hash and a later insertion can move it; copy what has to last.
const TradeItem &TradeItems::of(const QString &name)
{
    const auto it = m_items.constFind(name);
    if (it != m_items.constEnd())
        return *it;
    TradeItem item;
    item.block = m_system.section(name);
    if (item.block) {
        // Both keys in one walk up the parents.
        const GameTree::ItemSpots spots = m_system.locateItemKeys(*item.block);
        item.cost = costOf(m_system, *item.block, spots[TreeBlock::Cost]);
        item.tradeable = tradeableOf(m_system, *item.block, spots[TreeBlock::QuestItem]);
    }
    if (m_items.size() == m_items.capacity())
        m_items.reserve(m_items.size() * 2 + 1024);
    return *m_items.insert(name, item);
}

ConditionList TradeModel::list(const char *key) const
{
    const EffectiveValue value = m_trade.value(QStringLiteral("trader"), QLatin1String(key));
    ConditionList list = value.found ? parseConditionList(value.value) : ConditionList();
    // Set after the parse, which replaces the whole object. `found` tells a missing key from an
    // empty value.
    list.key = QLatin1String(key);
    list.found = value.found;
    list.file = m_trade.files().value(value.file);
    list.line = value.line;
    return list;
}

template<typename Factor>
void TradeModel::readFactors(const char *begin, const char *end, Factor &factor) const
{
    if (begin == end) {
        factor.kind = TradeFactor::Disabled;
        return;
    }
    factor.kind = TradeFactor::Line;
    const char *comma = std::find(begin, end, ',');
    // "0.4, 0.8" gives friend 0.4 and enemy 0.8. "0.4" gives enemy 0, or 0.4 under Anomaly's
    // rules, while "0.4," has its comma and gives enemy 0 under all of them.
    factor.friendFactor = leadingFloat(begin, end); // the number ends at the comma
    // One value: the released engines read the other as 0, Anomaly's copies it.
    factor.enemyFactor = comma != end ? leadingFloat(comma + 1, end)
                       : m_rules == PriceRules::Anomaly ? factor.friendFactor
                                                        : 0.f;
}

TradeFactor TradeModel::factorsOf(const QString &value) const
{
    TradeFactor factor;
    factor.value = value;
    const QByteArray bytes = value.toUtf8();
    readFactors(bytes.cbegin(), bytes.cend(), factor);
    return factor;
}

template<typename Fn>
void TradeModel::forLines(const QString &section, Fn &&fn, const std::function<bool(int, int)> &take) const
{
    for (const EffectiveLine &line : m_trade.effectiveLines(section)) {
        const KeySpot &spot = line.spot;
        // Asked first, before any text is made of the line.
        if (take && !spot.computed && !take(spot.block->file, spot.line))
            continue;
        // A computed line is passed on without asking `take`, as its file and line come from the
        // evaluated value. One that evaluates to nothing is dropped.
        if (spot.computed) {
            const EffectiveValue value = m_trade.value(section, QString::fromUtf8(line.name));
            if (value.found)
                fn(line.name, value.value, value.from, m_trade.files().value(value.file), value.line);
        } else {
            fn(line.name, storedText(spot.raw), spot.block->name, m_trade.files().value(spot.block->file), spot.line);
        }
    }
}



void TradeModel::eachPriceFactor(const QString &section,
                                 const std::function<void(QByteArrayView, const PriceFactor &)> &fn) const
{
    for (const EffectiveLine &line : m_trade.effectiveLines(section)) {
        PriceFactor factor;
        factor.tree = &m_trade;
        if (line.spot.computed) {
            const EffectiveValue value = m_trade.value(section, QString::fromUtf8(line.name));
            if (!value.found)
                continue;
            const QByteArray bytes = value.value.toUtf8();
            readFactors(bytes.cbegin(), bytes.cend(), factor);
            factor.file = value.file;
            factor.line = value.line;
        } else {
            // The value as the game stores it, without building its text.
            QVarLengthArray<char, 256> text(line.spot.raw.size());
            // storeText fills the buffer before readFactors runs and returns the length used,
            // which must not exceed the raw text's. Up to 256 bytes need no heap.
            readFactors(text.cbegin(), text.cbegin() + storeText(line.spot.raw, text.data()), factor);
            factor.file = line.spot.block->file;
            factor.line = line.spot.line;
        }
        fn(line.name, factor);
    }
}

QList<TradeFactor> TradeModel::sectionFactors(const QString &section, const std::function<bool(int, int)> &take) const
{
    QList<TradeFactor> factors;
    forLines(
        section,
        [&](QByteArrayView item, const QString &value, const QString &from, const QString &file, int line) {
            TradeFactor &factor = factors.emplace_back(factorsOf(value));
            factor.item = QString::fromUtf8(item);
            factor.section = from;
            factor.file = file;
            factor.line = line;
        },
        take);
    return factors;
}

TradeFactor TradeModel::defaults(bool buying) const
{
    const QString trade = QStringLiteral("trade");
    const EffectiveValue hostile = m_system.value(trade, buying ? QStringLiteral("buy_price_factor_hostile")
                                                                : QStringLiteral("sell_price_factor_hostile"));
    const EffectiveValue friendly = m_system.value(trade, buying ? QStringLiteral("buy_price_factor_friendly")
                                                                  : QStringLiteral("sell_price_factor_friendly"));
    TradeFactor factor;
    factor.kind = TradeFactor::Defaults;
    // Crosswise, as the engines construct them.
    factor.friendFactor = hostile.found ? leadingFloat(hostile.value) : 1.f;
    factor.enemyFactor = friendly.found ? leadingFloat(friendly.value) : 1.f;
    factor.value = hostile.value + u',' + friendly.value;
    factor.section = trade;
    // Only the hostile key's place is kept, though the value holds both.
    factor.file = m_system.files().value(hostile.file);
    factor.line = hostile.line;
    return factor;
}

QList<StockEntry> TradeModel::supplies(const QString &section) const
{
    QList<StockEntry> entries;
    eachSupply(section, [&](QByteArrayView item, StockEntry &&entry) {
        // eachSupply hands over the name apart from the entry, so each caller sets the item
        // itself.
        entry.item = QString::fromUtf8(item);
        entries.append(std::move(entry));
    });
    return entries;
}

void TradeModel::eachSupply(const QString &section, const std::function<void(QByteArrayView, StockEntry &&)> &fn) const
{
    forLines(section, [&](QByteArrayView item, const QString &value, const QString &from, const QString &file, int line) {
        StockEntry entry;
        entry.section = from;
        entry.value = value;
        entry.file = file;
        entry.line = line;
        const qsizetype comma = value.indexOf(u',');
        // "15, 0.5" gives 15 and 0.5. "15," has a comma with nothing after it, so its probability
        // is 0 under all rules.
        entry.count = leadingInt(value);
        // A missing probability: the released «Зов Припяти» reads 0, the
        // other engines 1.
        entry.probability = comma >= 0 ? leadingFloat(QStringView(value).sliced(comma + 1))
                          : m_rules == PriceRules::CallOfPripyat ? 0.f
                                                                 : 1.f;
        fn(item, std::move(entry));
    });
}

} // namespace Kvelar
