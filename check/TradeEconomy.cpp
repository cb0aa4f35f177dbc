#include "check/TradeEconomy.h"

#include "trade/Prices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <array>
#include <future>
#include <memory>
#include <optional>

namespace Kvelar {
namespace {

// i runs as in PriceRelations and the buy and sell price arrays: 0 enemy, 1 neutral, 2 friend. It
// must stay below 3.
QString relationName(size_t i)
{
    static const QString names[3] = {QCoreApplication::translate("TradeEconomy", "враг"), QCoreApplication::translate("TradeEconomy", "нейтрал"), QCoreApplication::translate("TradeEconomy", "друг")};
    return names[i];
}

// One trader, its model and its price list at the fallback branches.
struct Trader
{
    QString file;
    std::optional<TradeModel> model; // made by the worker that takes the trader, on its cache of items
    PriceList prices;
    // The factor lines of each section its buy and sell lists name, read
    // once for every rule that walks them.
    QList<QPair<QString, QList<TradeFactor>>> factorSections;
    const QList<TradeFactor> &factorsOf(const QString &section) const
    {
        static const QList<TradeFactor> none;
        for (const auto &[name, factors] : factorSections) {
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                return factors;
        }
        return none;
    }
};

struct Context
{
    const GameTree &system;
    int edition;
    // The caller's list, held by reference, so it must outlive the Context. Findings stand in the
    // order the rules make them, not sorted by file or line.
    QList<EconomyFinding> &out;
    QSet<QString> reported; // code, file, line: one finding a line and rule

    // The item is not part of the key: two items faulted by one rule at the same line give one
    // finding, the first. Different codes at one line are both kept.
    void add(const char *code, const QString &item, const QString &file, int line, const QString &message)
    {
        const QString key = QLatin1String(code) + u'\n' + file + u'\n' + QString::number(line);
        if (reported.contains(key))
            return;
        reported.insert(key);
        out.append({{Severity::Warning, QLatin1String(code), file, line, message}, item});
    }
};

// The sections the branches of a list name that the trade file has, each once.
QStringList branchSections(const TradeModel &model, const char *key)
{
    QStringList sections;
    for (const ConditionBranch &branch : model.list(key).branches) {
        // A branch may name something the trade file has no section for; it is left out here, so
        // callers can look up each result without testing it. Names differing only in case count
        // as one section.
        if (model.trade().section(branch.section) && !sections.contains(branch.section, Qt::CaseInsensitive))
            sections.append(branch.section);
    }
    return sections;
}

void factorLines(Context &c, const Trader &t)
{
    const TradeModel &m = *t.model;
    const bool dltx = m.rules() == PriceRules::Anomaly;
    const QStringList buying = branchSections(m, "buy_condition");
    const QStringList selling = branchSections(m, "sell_condition");
    for (const QString &section : buying + selling) {
        const bool buys = buying.contains(section, Qt::CaseInsensitive);
        const bool sells = selling.contains(section, Qt::CaseInsensitive);
        for (const TradeFactor &f : t.factorsOf(section)) {
            if (f.kind != TradeFactor::Line)
                continue;
            const QStringList fields = f.value.split(u',');
            bool plain = true;
            for (qsizetype i = 0; i < std::min<qsizetype>(fields.size(), 2); ++i) {
                if (isPlainNumber(fields[i]))
                    continue;
                plain = false;
                c.add("trade-factor-malformed", f.item, f.file, f.line,
                      QCoreApplication::translate("TradeEconomy", "Множитель цены «%1» у «%2» — не число: игра прочтёт %3.")
                          .arg(fields[i], f.item, QString::number(leadingFloat(fields[i]))));
            }
            if (fields.size() == 1)
                c.add("trade-factor-count", f.item, f.file, f.line,
                      dltx ? QCoreApplication::translate("TradeEconomy", "У «%1» один множитель цены вместо двух (для друга и для врага): "
                                            "игра возьмёт его для обоих.")
                                 .arg(f.item)
                           : QCoreApplication::translate("TradeEconomy", "У «%1» один множитель цены вместо двух (для друга и для врага): "
                                            "игра прочтёт множитель для врага как 0.")
                                 .arg(f.item));
            else if (fields.size() > 2)
                c.add("trade-factor-count", f.item, f.file, f.line,
                      QCoreApplication::translate("TradeEconomy", "У «%1» %2 множителя цены вместо двух: игра прочтёт только первые два.")
                          .arg(f.item)
                          .arg(fields.size()));
            if (!plain || fields.size() != 2)
                continue;
            // For the player a friend's price should be no worse than an enemy's.
            if (buys && f.friendFactor < f.enemyFactor)
                c.add("trade-relation-inverted", f.item, f.file, f.line,
                      QCoreApplication::translate("TradeEconomy", "Торговец платит за «%1» другу меньше, чем врагу (%2 против %3): "
                                     "первый множитель — для друга, второй — для врага.")
                          .arg(f.item, fields[0], fields[1]));
            if (sells && f.friendFactor > f.enemyFactor)
                c.add("trade-relation-inverted", f.item, f.file, f.line,
                      QCoreApplication::translate("TradeEconomy", "Торговец продаёт «%1» другу дороже, чем врагу (%2 против %3): "
                                     "первый множитель — для друга, второй — для врага.")
                          .arg(f.item, fields[0], fields[1]));
        }
    }
}

void duplicateKeys(Context &c, const Trader &t)
{
    const GameTree &tree = t.model->trade();
    QStringList sections;
    for (const char *key : {"buy_condition", "sell_condition", "buy_supplies"})
        sections += branchSections(*t.model, key);
    QSet<const TreeBlock *> seen;
    for (const QString &section : std::as_const(sections)) {
        QList<const TreeBlock *> blocks{tree.section(section)};
        blocks += tree.overridesOf(section);
        for (const TreeBlock *block : std::as_const(blocks)) {
            if (!block || seen.contains(block))
                continue;
            seen.insert(block);
            QHash<QString, int> first;
            for (const TreeKeyLine &line : tree.keysOf(*block)) {
                if (line.op != TreeKeyLine::Set)
                    continue;
                const auto it = first.constFind(line.name);
                if (it == first.constEnd()) {
                    first.insert(line.name, line.line);
                    continue;
                }
                c.add("trade-duplicate-key", line.name, tree.files().value(block->file), line.line,
                      QCoreApplication::translate("TradeEconomy", "«%1» уже есть в секции [%2] (строка %3): игра прочтёт только эту, последнюю строку.")
                          .arg(line.name, block->name)
                          .arg(*it));
            }
        }
    }
}

void untradeable(Context &c, const Trader &t)
{
    const TradeModel &m = *t.model;
    const auto judge = [&](const QString &item, const QString &file, int line) {
        const TradeItem facts = m.item(item);
        if (!facts.block || facts.tradeable)
            return;
        c.add("trade-untradeable-item", item, file, line,
              QCoreApplication::translate("TradeEconomy", "«%1» — квестовый предмет или предмет с can_trade = false: игра им не торгует, "
                             "эта строка ничего не даст (строка без значения его исключает).")
                  .arg(item));
    };
    for (const QString &section : branchSections(m, "buy_supplies")) {
        for (const StockEntry &entry : m.supplies(section))
            judge(entry.item, entry.file, entry.line);
    }
    for (const QString &section : branchSections(m, "buy_condition") + branchSections(m, "sell_condition")) {
        for (const TradeFactor &f : t.factorsOf(section)) {
            if (f.kind == TradeFactor::Line)
                judge(f.item, f.file, f.line);
        }
    }
}

void conditionFactor(Context &c, const Trader &t)
{
    if (t.model->rules() != PriceRules::CallOfPripyat && t.model->rules() != PriceRules::Anomaly)
        return;
    const ConditionList list = t.model->list("buy_item_condition_factor");
    for (const ConditionBranch &branch : list.branches) {
        if (!isPlainNumber(branch.section))
            c.add("trade-condition-factor", QString(), list.file, list.line,
                  QCoreApplication::translate("TradeEconomy", "buy_item_condition_factor «%1» — не число.").arg(branch.section));
        else if (leadingFloat(branch.section) > 1.f)
            c.add("trade-condition-factor", QString(), list.file, list.line,
                  QCoreApplication::translate("TradeEconomy", "buy_item_condition_factor %1 больше 1: торговец не купит ни одного предмета "
                                 "(состояние предмета не бывает выше 1).")
                      .arg(branch.section));
    }
}

void defaultsSwapped(Context &c, const TradeModel &m)
{
    // Buying and selling defaults are separate pairs of keys, so each can give its own finding.
    for (const bool buying : {true, false}) {
        const TradeFactor f = m.defaults(buying);
        // Equal factors read the same either way round, and without a file there is no line to
        // show. Otherwise friendFactor holds what the _hostile key says: with _hostile 0.5 and
        // _friendly 0.9, a friend gets 0.5 and an enemy 0.9.
        if (f.friendFactor == f.enemyFactor || f.file.isEmpty())
            continue;
        const QString prefix = buying ? QStringLiteral("buy_price_factor") : QStringLiteral("sell_price_factor");
        c.add("trade-defaults-swapped", QString(), f.file, f.line,
              QCoreApplication::translate("TradeEconomy", "В [trade] %1_hostile (%2) и %1_friendly (%3) различаются: движки читают их накрест, "
                             "%2 станет множителем для друга, %3 — для врага.")
                  .arg(prefix, QString::number(f.friendFactor), QString::number(f.enemyFactor)));
    }
}

// An entry counts only if it can arrive: a count of 5 with probability 0 brings nothing. arbitrage
// also passes this function as a predicate to the standard algorithms.
bool stocked(const StockEntry &entry)
{
    return entry.count > 0 && entry.probability > 0;
}

void pricesOfTrader(Context &c, const Trader &t)
{
    const PriceList &list = t.prices;
    for (const PriceRow &row : list.rows) {
        // Stocked, but not for sale.
        if (row.sellFactor.kind == TradeFactor::Disabled) {
            for (const StockEntry &entry : row.stock) {
                if (stocked(entry))
                    c.add("supply-never-sold", row.item, entry.file, entry.line,
                          QCoreApplication::translate("TradeEconomy", "Торговец завозит «%1», но не продаёт его: в [%2] у него строка без значения.")
                              .arg(row.item, list.sellSection));
            }
        }
        // Both prices must exist to be compared, and an item that costs nothing gives no profit to
        // look for.
        if (!row.buy || !row.sell || !row.cost || *row.cost == 0)
            continue;
        // Stops at the first relation that shows the loop. Buying at 50, 60, 70 and selling at
        // 100, 65, 60 passes for enemy and neutral, then is reported for friend, 70 against 60.
        for (size_t i = 0; i < PriceRelations.size(); ++i) {
            // A sell price of 0 is trade-free-item's.
            if ((*row.buy)[i] <= (*row.sell)[i] || (*row.sell)[i] == 0)
                continue;
            // Points at the buying line if the item has one of its own, otherwise at wherever the
            // selling factor comes from.
            const PriceFactor &at = row.buyFactor.kind == TradeFactor::Line ? row.buyFactor : row.sellFactor;
            c.add("trade-buyback", row.item, at.filePath(), at.line,
                  QCoreApplication::translate("TradeEconomy", "Торговец платит за «%1» больше, чем просит: покупает за %2, продаёт за %3 (%4) — "
                                 "бесконечный заработок.")
                      .arg(row.item)
                      .arg((*row.buy)[i])
                      .arg((*row.sell)[i])
                      .arg(relationName(i)));
            break;
        }
    }
}

void freeItems(Context &c, const Trader &t)
{
    // Each branch's sell lines at the trader's terms (a branch changes the
    // section, not the discounts or exponents), without a whole price list.
    const TradeModel &m = *t.model;
    for (const QString &section : branchSections(m, "sell_condition")) {
        m.eachPriceFactor(section, [&](QByteArrayView name, const PriceFactor &factor) {
            if (factor.kind != TradeFactor::Line)
                return;
            const QString item = QString::fromUtf8(name);
            const TradeItem &facts = m.item(item);
            if (!facts.block || !facts.cost || !facts.tradeable || *facts.cost == 0)
                return;
            for (size_t i = 0; i < PriceRelations.size(); ++i) {
                if (enginePrice(*facts.cost, factor.friendFactor, factor.enemyFactor, PriceRelations[i], false, t.prices.terms) != 0)
                    continue;
                c.add("trade-free-item", item, factor.filePath(), factor.line,
                      QCoreApplication::translate("TradeEconomy", "«%1» достаётся даром: торговец продаёт его за 0 (%2), хотя цена предмета %3.")
                          .arg(item, relationName(i))
                          .arg(*facts.cost));
                break;
            }
        });
    }
}

// An item's name as its traders are matched: in lower case. Names are
// written so as a rule, and are then taken as they are, without a copy.
QString foldedItem(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return name.toLower();
    }
    return name;
}

// What the arbitrage rule finds: an item and where its finding stands.
struct ArbitrageFound
{
    QString item, file, message;
    int line = 0;
};

// One trader stocks and sells cheaper, at friendly relation, than another
// pays. Reads only the traders' files and price lists, and `defaults`
// ([trade]'s buying factors, the same for every trader); in the sellers'
// order.
QList<ArbitrageFound> arbitrage(const std::vector<Trader> &traders, const TradeFactor &defaults, const WorkerItems &caches)
{
    if (traders.size() < 2)
        return {};
    struct Bid
    {
        quint32 price = 0;
        const Trader *trader = nullptr;
    };
    // Per item: what each trader that lists it pays a friend, and who lists
    // it (a disabled line too: only a line with no value keeps a trader from
    // an item; the others pay [trade]'s factors).
    struct ItemBids
    {
        QList<Bid> listed;
        std::vector<bool> listedBy;
    };
    QHash<QString, ItemBids> items;
    items.reserve(qsizetype(traders.front().prices.rows.size()) * 2);
    for (size_t i = 0; i < traders.size(); ++i) {
        const Trader &t = traders[i];
        for (const PriceRow &row : t.prices.rows) {
            ItemBids &bids = items[foldedItem(row.item)];
            if (bids.listedBy.empty())
                bids.listedBy.resize(traders.size());
            bids.listedBy[i] = true;
            if (row.buy)
                bids.listed.append({(*row.buy)[2], &t});
        }
    }
    // Each seller's rows on a few threads, each worker with its own cache of
    // items (the lists', which know them by now) and of what the
    // others pay at [trade]'s factors (the same for any seller: it is the
    // item's); the findings taken in the sellers' order.
    std::vector<QList<ArbitrageFound>> found(traders.size());
    std::vector<QHash<QString, QList<Bid>>> byDefaults(caches.size());
    onWorkers(traders.size(), [&](size_t s, int worker) {
        const Trader &seller = traders[s];
        for (const PriceRow &row : seller.prices.rows) {
            if (!row.sell || !std::any_of(row.stock.cbegin(), row.stock.cend(), stocked))
                continue;
            const quint32 asked = (*row.sell)[2];
            Bid best;
            const QString folded = foldedItem(row.item);
            const ItemBids &bids = *items.constFind(folded); // every row's item is there
            const auto consider = [&](const Bid &bid) {
                if (bid.trader->file != seller.file && bid.price > asked && bid.price > best.price)
                    best = bid;
            };
            for (const Bid &bid : bids.listed)
                consider(bid);
            if (const TradeItem &facts = caches[size_t(worker)]->of(row.item); facts.cost && facts.tradeable) {
                auto made = byDefaults[size_t(worker)].constFind(folded);
                if (made == byDefaults[size_t(worker)].cend()) {
                    QList<Bid> bidsAtDefaults;
                    for (size_t i = 0; i < traders.size(); ++i) {
                        if (!bids.listedBy[i])
                            bidsAtDefaults.append({enginePrice(*facts.cost, defaults, 1000, true, traders[i].prices.terms), &traders[i]});
                    }
                    // Dearest first, the traders' order kept among equals.
                    std::stable_sort(bidsAtDefaults.begin(), bidsAtDefaults.end(), [](const Bid &x, const Bid &y) { return x.price > y.price; });
                    made = byDefaults[size_t(worker)].insert(folded, bidsAtDefaults);
                }
                // The dearest of another trader is the only one that can win.
                for (const Bid &bid : *made) {
                    if (bid.trader->file == seller.file)
                        continue;
                    consider(bid);
                    break;
                }
            }
            if (!best.trader)
                continue;
            const StockEntry &entry = *std::find_if(row.stock.cbegin(), row.stock.cend(), stocked);
            found[s].append({row.item, entry.file,
                             QCoreApplication::translate("TradeEconomy", "«%1» продаётся здесь другу за %2, а торговец из %3 платит за него другу %4 — "
                                            "бесконечный заработок.")
                                 .arg(row.item)
                                 .arg(asked)
                                 .arg(QFileInfo(best.trader->file).fileName())
                                 .arg(best.price),
                             entry.line});
        }
    });
    QList<ArbitrageFound> all;
    for (QList<ArbitrageFound> &seller : found)
        all.append(std::move(seller));
    return all;
}

} // namespace

namespace {

// A set of nonzero keys, open addressed: a GAMMA tree's economy asks it
// about some hundred thousand factor lines.
class FlatKeySet
{
public:
    // True where the key was not in yet.
    bool insert(quint64 key)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        for (size_t at = spread(key) & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            if (m_slots[at] == key)
                return false;
            if (m_slots[at] == 0) {
                m_slots[at] = key;
                ++m_count;
                return true;
            }
        }
    }

private:
    static size_t spread(quint64 key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 20); }
    void grow()
    {
        std::vector<quint64> old = std::move(m_slots);
        m_slots.assign(std::max<size_t>(4096, old.size() * 2), 0);
        m_count = 0;
        for (const quint64 key : old) {
            if (key)
                insert(key);
        }
    }
    std::vector<quint64> m_slots;
    size_t m_count = 0;
};

} // namespace

QList<EconomyFinding> economyFindings(const GameTree &system, const QList<TraderTree> &traders, int edition)
{
    QList<EconomyFinding> out;
    Context c{system, edition, out, {}};
    QList<TraderTree> valid;
    std::vector<const GameTree *> trees;
    for (const TraderTree &t : traders) {
        if (t.tree && t.tree->section(QStringLiteral("trader"))) {
            valid.append(t);
            trees.push_back(t.tree);
        }
    }
    if (valid.isEmpty())
        return out;
    // One cache of the system tree's items a worker, for the lists and then
    // arbitrage; the lists made while this thread walks the factor lines.
    const WorkerItems caches = workerItems(system);
    const WorkerItems walkItems = workerItems(system); // the walks' and then the trader rules'
    auto pendingLists = std::async(std::launch::async, [&] { return fallbackPriceLists(trees, system, edition, caches); });
    std::vector<Trader> models;
    models.reserve(trees.size());
    for (qsizetype i = 0; i < valid.size(); ++i)
        models.push_back({valid[i].file, std::nullopt, {}, {}});
    // Each trader's rules on a few threads, each into findings of its own,
    // merged in the traders' order.
    std::vector<QList<EconomyFinding>> found(models.size());
    // The factor lines each trader's line rules walk, in the traders' order,
    // each line once for each part it plays (buying, selling): the presets
    // file every trader includes is walked for the first, its findings
    // being the same for all.
    {
        // Each factor line's place: its file among all traders' files, its
        // line, the parts it plays; a key of these is never 0.
        QHash<QString, quint32> fileIds;
        std::vector<std::vector<quint32>> idsOf(models.size());
        for (size_t i = 0; i < models.size(); ++i) {
            for (const QString &file : trees[i]->files()) {
                auto id = fileIds.constFind(file);
                if (id == fileIds.constEnd())
                    id = fileIds.insert(file, quint32(fileIds.size()));
                idsOf[i].push_back(*id);
            }
        }
        // Each trader's sections (each once) and the places of their lines,
        // on a few threads.
        struct Walk
        {
            QString section;
            std::vector<quint64> keys; // of the lines read as written, in order
            std::vector<bool> take;
        };
        std::vector<std::vector<Walk>> walks(models.size());
        onWorkers(models.size(), [&](size_t i, int worker) {
            const TradeModel model(*trees[i], system, edition, walkItems[size_t(worker)]);
            const QStringList buying = branchSections(model, "buy_condition");
            const QStringList selling = branchSections(model, "sell_condition");
            for (const QString &section : buying + selling) {
                if (std::any_of(walks[i].cbegin(), walks[i].cend(),
                                [&](const Walk &w) { return w.section.compare(section, Qt::CaseInsensitive) == 0; }))
                    continue;
                const quint64 part = (buying.contains(section, Qt::CaseInsensitive) ? 1 : 0)
                                   | (selling.contains(section, Qt::CaseInsensitive) ? 2 : 0);
                Walk &walk = walks[i].emplace_back(Walk{section, {}, {}});
                for (const EffectiveLine &line : trees[i]->effectiveLines(section)) {
                    if (!line.spot.computed)
                        walk.keys.push_back((quint64(idsOf[i][size_t(line.spot.block->file)]) << 34) | (quint64(line.spot.line) << 2) | part);
                }
            }
        });
        // In the traders' order, each place walked once: the presets file
        // every trader includes is walked for the first, its findings being
        // the same for all.
        FlatKeySet walked;
        for (std::vector<Walk> &trader : walks) {
            for (Walk &walk : trader) {
                walk.take.resize(walk.keys.size());
                for (size_t k = 0; k < walk.keys.size(); ++k)
                    walk.take[k] = walked.insert(walk.keys[k]);
            }
        }
        // The lines taken made factors, on a few threads.
        onWorkers(models.size(), [&](size_t i, int worker) {
            const TradeModel model(*trees[i], system, edition, walkItems[size_t(worker)]);
            for (const Walk &walk : walks[i]) {
                size_t k = 0;
                models[i].factorSections.append({walk.section, model.sectionFactors(walk.section, [&](int file, int line) {
                                                     // Asked in the order the places were found.
                                                     const quint64 place = (quint64(idsOf[i][size_t(file)]) << 34) | (quint64(line) << 2);
                                                     const bool known = k < walk.keys.size() && (walk.keys[k] & ~quint64(3)) == place;
                                                     return known ? bool(walk.take[k++]) : true;
                                                 })});
            }
        });
    }
    std::vector<PriceList> lists = pendingLists.get();
    for (size_t i = 0; i < models.size(); ++i)
        models[i].prices = std::move(lists[i]);
    // Arbitrage beside the trader rules: it reads the lists only, on the
    // lists' caches of items (free from here); the rules take the walks'.
    const TradeFactor defaults = TradeModel(*trees.front(), system, edition, caches.front()).defaults(true);
    auto pendingArbitrage = std::async(std::launch::async, [&] { return arbitrage(models, defaults, caches); });
    onWorkers(models.size(), [&](size_t i, int worker) {
        Trader &t = models[i];
        t.model.emplace(*trees[i], system, edition, walkItems[size_t(worker)]);
        Context own{system, edition, found[i], {}};
        factorLines(own, t);
        duplicateKeys(own, t);
        untradeable(own, t);
        conditionFactor(own, t);
        pricesOfTrader(own, t);
        freeItems(own, t);
    });
    defaultsSwapped(c, *models.front().model);
    for (const QList<EconomyFinding> &list : found) {
        for (const EconomyFinding &f : list)
            c.add(f.finding.code.toLatin1().constData(), f.item, f.finding.file, f.finding.line, f.finding.message);
    }
    for (const ArbitrageFound &f : pendingArbitrage.get())
        c.add("trade-arbitrage", f.item, f.file, f.line, f.message);
    // Let go of on a few threads: thirty traders' lists and lines are some
    // hundred thousand strings.
    onWorkers(models.size(), [&](size_t i, int) {
        models[i].prices = {};
        models[i].factorSections = {};
    });
    return out;
}

} // namespace Kvelar
