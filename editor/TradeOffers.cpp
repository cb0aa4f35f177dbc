#include "editor/TradeOffers.h"

#include "analysis/GameTree.h"
#include "core/TIniFile.h"
#include "editor/SupplyValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace Kvelar {
namespace {

// A key line of a section's own block or of one of its overrides.
struct OfferLine
{
    const TreeBlock *block = nullptr;
    TreeKeyLine key;
};

// The lines of `item` (its exact name: the game's keys are case-sensitive)
// in the section's own block and, after them, in its overrides, in load
// order.
QList<OfferLine> linesOf(const GameTree &tree, const TreeBlock &own, const QString &item)
{
    QList<OfferLine> lines;
    QList<const TreeBlock *> blocks{&own};
    blocks += tree.overridesOf(own.name);
    const QByteArray name = item.toUtf8();
    for (const TreeBlock *block : blocks) {
        for (const TreeKeyLine &line : tree.keysNamed(*block, name)) {
            if (line.name == item && (line.op == TreeKeyLine::Set || line.op == TreeKeyLine::Remove))
                lines.append({block, line});
        }
    }
    return lines;
}

const TreeBlock &ownBlock(const GameTree &tree, const QString &section)
{
    const TreeBlock *own = tree.section(section);
    if (!own)
        throw EIniFileException(QCoreApplication::translate("Editor", "Секция [%1] не найдена в файле торговца.").arg(section));
    return *own;
}

// The last key line of a block, else its header: where a new key goes.
int lastLineOf(const GameTree &tree, const TreeBlock &block)
{
    const QList<TreeKeyLine> keys = tree.keysOf(block);
    int last = block.line;
    for (const TreeKeyLine &key : keys)
        last = qMax(last, key.line);
    return last;
}

// A probability as the game and the editor read it alike: digits with at
// most one '.', at most 1.
bool isPlainProbability(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return plain.match(text).hasMatch() && text.toDouble() <= 1.0;
}

} // namespace

namespace {

TradeOffer offerOf(const GameTree &tree, const TreeBlock &section, const QString &item, const EffectiveValue &value)
{
    TradeOffer offer{item, value.value, TradeOffer::Own, value.from, tree.files().value(value.file), value.line};
    if (value.from != section.name)
        offer.origin = TradeOffer::Inherited; // whatever gives it to the parent
    else if (value.fromOverride)
        offer.origin = TradeOffer::ModFile;
    return offer;
}

} // namespace

std::optional<TradeOffer> tradeOffer(const GameTree &tree, const QString &section, const QString &item)
{
    const TreeBlock *block = tree.section(section);
    const EffectiveValue value = block ? tree.valueOf(*block, item.toUtf8()) : EffectiveValue();
    if (!value.found)
        return std::nullopt;
    return offerOf(tree, *block, item, value);
}

QList<TradeOffer> tradeOffers(const GameTree &tree, const QString &section)
{
    QList<TradeOffer> own, added, inherited;
    const TreeBlock *block = tree.section(section);
    if (!block)
        return {};
    const QList<EffectiveKey> keys = tree.effectiveKeys(section);
    QHash<QString, TradeOffer> byName;
    // A line with no value offers nothing (it keeps a trader from an item).
    for (const EffectiveKey &key : keys) {
        if (!key.value.value.isEmpty())
            byName.insert(key.key, offerOf(tree, *block, key.key, key.value));
    }
    // Own keys in file order, then the keys overrides bring, then the
    // inherited ones, each once.
    QSet<QString> listed;
    const auto take = [&](const QString &name, QList<TradeOffer> &into) {
        if (listed.contains(name) || !byName.contains(name))
            return;
        listed.insert(name);
        into.append(byName.value(name));
    };
    for (const TreeKeyLine &line : tree.keysOf(*block))
        take(line.name, own);
    for (const TreeBlock *over : tree.overridesOf(section)) {
        for (const TreeKeyLine &line : tree.keysOf(*over))
            take(line.name, added);
    }
    for (const EffectiveKey &key : keys)
        take(key.key, inherited);
    return own + added + inherited;
}

WritePlan planOfferWrite(const GameTree &tree, const QString &section, const QString &item, const QString &value)
{
    const TreeBlock &own = ownBlock(tree, section);
    const QList<OfferLine> lines = linesOf(tree, own, item);
    PlannedWrite w;
    w.section = section;
    w.key = item;
    w.text = value;
    w.value = value;
    if (!lines.isEmpty()) {
        // The line the game reads last: an override's (set or taken off),
        // else the later of the section's own.
        const OfferLine &last = lines.last();
        w.file = tree.files().value(last.block->file);
        w.line = last.key.line;
        if (last.key.op == TreeKeyLine::Remove) {
            w.op = PlannedWrite::ReplaceLine;
            w.match = QLatin1Char('!') + item;
            w.text = item + QStringLiteral(" = ") + value;
        }
    } else {
        w.op = PlannedWrite::InsertKeyAfter;
        w.file = tree.files().value(own.file);
        w.line = lastLineOf(tree, own);
    }
    WritePlan plan;
    plan.writes.append(w);
    return plan;
}

std::optional<QString> offerRemovalRefused(const GameTree &tree, const QString &section, const QString &item)
{
    const TreeBlock &own = ownBlock(tree, section);
    // A parent's value shows through whatever the section does with its own.
    const QStringList parents = tree.parentsOf(section);
    for (auto parent = parents.crbegin(); parent != parents.crend(); ++parent) {
        const EffectiveValue given = tree.value(*parent, item);
        if (given.found) {
            return QCoreApplication::translate("Editor", "«%1» приходит в секцию [%2] от секции [%3] (%4): его можно снять с продажи "
                                  "только там.")
                .arg(item, own.name, given.from, QDir::toNativeSeparators(tree.files().value(given.file)));
        }
    }
    return std::nullopt;
}

WritePlan planOfferRemoval(const GameTree &tree, const QString &section, const QString &item)
{
    WritePlan plan;
    if (offerRemovalRefused(tree, section, item))
        return plan;
    const TreeBlock &own = ownBlock(tree, section);
    const QList<OfferLine> lines = linesOf(tree, own, item);
    if (lines.isEmpty())
        return plan;
    const OfferLine &last = lines.last();
    PlannedWrite w;
    w.section = section;
    w.key = item;
    w.match = item;
    if (last.block != &own) {
        // An override gives it: its last line takes it off, whatever stands before.
        if (last.key.op == TreeKeyLine::Remove)
            return plan;
        w.op = PlannedWrite::ReplaceLine;
        w.file = tree.files().value(last.block->file);
        w.line = last.key.line;
        w.text = QLatin1Char('!') + item;
        plan.writes.append(w);
        return plan;
    }
    // Only the section's own lines: every one goes.
    w.op = PlannedWrite::DeleteLine;
    w.file = tree.files().value(own.file);
    for (const OfferLine &line : lines) {
        w.line = line.key.line;
        plan.writes.append(w);
    }
    return plan;
}

std::optional<QString> offerValue(const QString &current, const QString &count, const std::optional<QString> &percent,
                                  const QString &missingPercent)
{
    if (percent)
        return count + QStringLiteral(", ") + ProbabilityText(*percent);
    const ParsedSupplyValue parsed = ParseSupplyValue(current, missingPercent);
    if (!parsed.conversionError.isEmpty() || !parsed.percentTooLarge.isEmpty() || !parsed.percent)
        return std::nullopt;
    // The probability as written, where the game reads what the editor shows.
    const QString compact = QString(current).remove(QRegularExpression(QStringLiteral("\\s")));
    const QString second = compact.section(QLatin1Char(','), 1, 1);
    if (compact.count(QLatin1Char(',')) == 1 && isPlainProbability(second)) {
        const qsizetype comma = current.indexOf(QLatin1Char(','));
        return count + current.mid(comma);
    }
    return count + QStringLiteral(", ") + ProbabilityText(*parsed.percent);
}

bool sameSupplyValue(const QString &a, const QString &b)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return QString(a).remove(blanks) == QString(b).remove(blanks);
}

} // namespace Kvelar
