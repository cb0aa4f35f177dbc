/*
 * Works out what the trader editor may offer, accept and save, and hands the answers back as plain
 * data, plans or refusal messages; it writes no file itself. The stock rules share one path: a
 * condition list under [trader] is split into lower-case section names, then widened by their
 * ancestors. The item fields take two steps: one function finds the changed values and calls back
 * into the planner, which picks the file and line for each.
 */
#include "editor/TraderModel.h"

#include "analysis/ConditionList.h"
#include "analysis/GameTree.h"

#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "editor/ItemValues.h"
#include "core/Numbers.h"
#include "core/TIniFile.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace Kvelar {
namespace {

// The trade file's [trader] list `key`, split into its sections.
QStringList listedSections(const GameTree &trade, const char *key)
{
    const EffectiveValue value = trade.value(QStringLiteral("trader"), QString::fromLatin1(key));
    QStringList sections;
    if (!value.found)
        return sections;
    // Conditions are not evaluated: each branch that names a section contributes it, in lower case
    // because the callers compare lower-case names.
    for (const ConditionBranch &branch : parseConditionList(value.value).branches) {
        if (!branch.section.isEmpty())
            sections.append(branch.section.toLower());
    }
    return sections;
}

// The sections named and every section they inherit from.
QStringList withAncestors(const GameTree &trade, const QStringList &named)
{
    QStringList all;
    QStringList todo = named;
    while (!todo.isEmpty()) {
        const QString name = todo.takeFirst();
        // Skipping names already taken ends the walk on shared or circular parents. A name the
        // tree lacks is dropped, so a list of only such names comes back empty.
        if (all.contains(name) || !trade.section(name))
            continue;
        all.append(name);
        todo += trade.parentsOf(name);
    }
    return all;
}

} // namespace

QStringList stockSections(const GameTree &trade)
{
    return withAncestors(trade, listedSections(trade, "buy_supplies"));
}

QStringList offerSections(const GameTree *trade, const QStringList &sections)
{
    const QStringList stock = trade ? stockSections(*trade) : QStringList();
    // No tree, no list, or a list naming only unknown sections all lead to the choice by name.
    if (stock.isEmpty())
        return editableSections(sections);
    // In file order, as the file names them.
    QStringList offered;
    for (const QString &name : sections) {
        if (stock.contains(name.toLower()))
            offered.append(name);
    }
    return offered;
}

std::optional<QString> factorSectionRefusal(const GameTree &trade, const QString &section)
{
    const QString name = section.toLower();
    const QStringList stock = stockSections(trade);
    if (stock.contains(name))
        return std::nullopt;
    const QStringList factors =
        withAncestors(trade, listedSections(trade, "buy_condition") + listedSections(trade, "sell_condition"));
    // With known stock, a section outside it is refused even if no list mentions it. Without known
    // stock, only the price factor sections and their ancestors are refused.
    if (!stock.isEmpty() || factors.contains(name))
        return QCoreApplication::translate("Editor", "Секция [%1] не запас торговца: её строки игра читает как "
                                                     "множители цен, а не как количество и вероятность. Ничего не записано.")
            .arg(section);
    return std::nullopt;
}

QStringList editableSections(const QStringList &sections)
{
    if (sections.size() < 2)
        return sections;
    QStringList editable;
    for (const QString &name : sections) {
        if (!name.contains(QLatin1String("_buy")) && !name.contains(QLatin1String("trader")))
            editable.append(name);
    }
    return editable;
}

bool isValidPrice(const QString &price)
{
    if (price == Texts::NoValue())
        return true; // the item's price stays as it is
    if (price.isEmpty() || (price.startsWith(QLatin1Char('0')) && price.size() >= 2))
        return false;
    // A whole number the engine's unsigned 32-bit cost can hold.
    if (price.size() > 10 || !std::all_of(price.cbegin(), price.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    // At most ten digits get here, so the 64-bit conversion cannot overflow: 4294967295 passes,
    // 4294967296 does not.
    return price.toULongLong() <= 4294967295ULL;
}

QStringList newOffers(const QStringList &checkedNames, const QStringList &onSale)
{
    QSet<QString> taken(onSale.cbegin(), onSale.cend());
    QStringList offers;
    for (const QString &name : checkedNames) {
        if (!taken.contains(name)) {
            taken.insert(name);
            offers.append(name);
        }
    }
    return offers;
}

QStringList saleItemFiles(const QStringList &catalogueNames, const QStringList &catalogueFiles,
                          const QStringList &saleNames)
{
    // A repeated name overwrites its earlier entry, so the last file wins; a name beyond the end
    // of the file list gets an empty one.
    QHash<QString, QString> lastFile;
    for (qsizetype i = 0; i < catalogueNames.size(); ++i)
        lastFile.insert(catalogueNames[i], catalogueFiles.value(i));
    QStringList files;
    files.reserve(saleNames.size());
    for (const QString &name : saleNames)
        files.append(lastFile.value(name));
    return files;
}

SaveRows saveRows(bool bulk, int selectedRow, const QList<int> &checkedRows)
{
    if (bulk)
        return {checkedRows, checkedRows};
    return {{selectedRow}, checkedRows.isEmpty() ? QList<int>() : QList<int>{checkedRows.first()}};
}

Removal removalSteps(const QList<bool> &checked)
{
    Removal removal;
    // With three checked rows, the first pass removes positions 0 and 1, as the middle row slips
    // back to 0 behind the cursor; the second removes 0 and the third finds the list empty. Two
    // checked rows give 0 and 0 and leave `emptied` false, because no pass is left to look.
    QList<bool> list = checked;
    for (qsizetype pass = 0; pass < checked.size(); ++pass) {
        if (list.isEmpty()) {
            removal.emptied = true;
            break;
        }
        for (qsizetype pos = 0; pos < list.size(); ++pos) {
            if (!list[pos])
                continue;
            removal.positions.append(int(pos));
            list.removeAt(pos);
        }
    }
    return removal;
}

WritePlan planItemFields(const GameTree &tree, const QString &file, const QString &item, const ItemFields &fields)
{
    WritePlan plan;
    if (file.isEmpty())
        return plan;
    const QString itemName = item.toLower();
    const auto write = [&](const QString &key, const QString &value) {
        PlannedWrite w;
        w.section = item;
        w.key = key;
        w.text = value;
        w.value = value;
        const EffectiveValue where = tree.value(item, key);
        const bool ownValue = where.found && where.from == itemName;
        if (ownValue && (where.fromOverride || sameGamePath(tree.files().value(where.file), file))) {
            // The line the game reads: the item's own override's, or the
            // later of two of its own section.
            w.op = PlannedWrite::SetValue;
            w.file = tree.files().value(where.file);
            w.line = where.line;
            plan.writes.append(w);
            return;
        }
        if (!ownValue) {
            // Inherited, from a parent or a parent's override: those lines
            // give it to the siblings too, so the item gets a line of its
            // own, in its last override where it has one.
            QList<const TreeBlock *> overrides = tree.overridesOf(item);
            // Delete blocks are dropped before the last override is picked, so the new key cannot
            // land in one.
            overrides.removeIf([](const TreeBlock *b) { return b->kind == TreeBlock::Delete; });
            if (!overrides.isEmpty()) {
                const TreeBlock &last = *overrides.last();
                // Starting from the header lets an override without keys take the new line right
                // below it.
                int after = last.line;
                for (const TreeKeyLine &line : tree.keysOf(last))
                    after = qMax(after, line.line);
                w.op = PlannedWrite::InsertKeyAfter;
                w.file = tree.files().value(last.file);
                w.line = after;
                plan.writes.append(w);
                return;
            }
        }
        // Reached when the item has no override to extend, or when its own value stands in a file
        // other than `file`.
        w.op = PlannedWrite::NewKey;
        w.file = file;
        plan.writes.append(w);
    };
    // The lambda runs during this call, so the plan keeps the field order. A slot that is no
    // integer throws out of here, and a price already planned is lost with the plan.
    forChangedItemValues(tree, item, fields, write);
    return plan;
}

void forChangedItemValues(const GameTree &tree, const QString &item, const ItemFields &fields,
                          const std::function<void(const QString &, const QString &)> &write)
{
    const ItemProperties now = readItemProperties(tree, item);
    // An absent cost differs from any typed price, so the price is written. Only leading digits
    // are compared: over a cost of 12.5, typing 12 writes nothing.
    if (fields.priceEdited && fields.price != Texts::NoValue() && now.price != fields.price)
        write(Texts::Cost, fields.price);
    // An existing slot that is no integer reads as 0, so typing 0 over it writes nothing.
    if (fields.slotEdited && fields.slot != Texts::NoValue() && now.slot) {
        const int slot = strToInt(fields.slot);
        if (slot != *now.slot)
            write(Texts::Slot, QString::number(slot));
    }
    // An absent quest flag and a false one both read as false, so presence needs its own lookup.
    if (fields.questEdited && tree.value(item, Texts::QuestItem).found && now.quest != fields.quest)
        write(Texts::QuestItem, fields.quest ? Texts::True : Texts::False);
}

} // namespace Kvelar
