/*
 * Makes the trader editor's decisions in functions that keep no state between calls. The list
 * functions take names, rows or marks and return a plan, which the window carries out.
 * saveItemFields() is the one that writes files: it hands a write step to forChangedItemValues(),
 * which calls it for each key that differs from what the game reads, and that step picks the line
 * from the game tree.
 */
#include "editor/TraderModel.h"

#include "analysis/GameTree.h"

#include "core/FixedTexts.h"
#include "editor/ItemValues.h"
#include "core/Numbers.h"
#include "core/TIniFile.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace Kvelar {
namespace {

// Compares the paths as text, without looking at the disk: "C:/game/x/../a.ltx" and
// "c:/game/a.ltx" are the same place.
bool samePlace(const QString &a, const QString &b)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(a)).compare(QDir::cleanPath(QDir::fromNativeSeparators(b)),
                                                                  Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList editableSections(const QStringList &sections)
{
    if (sections.size() < 2)
        return sections;
    QStringList editable;
    for (const QString &name : sections) {
        // From "trader", "trader_start_buy" and "supplies_1" only the last is left. When every
        // name is filtered out the result is empty.
        if (!name.contains(QLatin1String("_buy")) && !name.contains(QLatin1String("trader")))
            editable.append(name);
    }
    return editable;
}

bool isValidPrice(const QString &price)
{
    // Judges the form only, so the text that stands for a missing price passes, as it must for
    // items without one. "0.5" is refused, since it starts with 0 and is longer than one
    // character.
    return !price.isEmpty() && !(price.startsWith(QLatin1Char('0')) && price.size() >= 2);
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
    QHash<QString, QString> lastFile;
    // insert() replaces an earlier entry of the same name, which is what makes the last one win.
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
    QList<bool> list = checked;
    for (qsizetype pass = 0; pass < checked.size(); ++pass) {
        if (list.isEmpty()) {
            removal.emptied = true;
            break;
        }
        // Removing at `pos` pulls the next entry into that place and the loop then steps past it,
        // so neighbours need another pass. Marks yes, yes, no, yes give 0, 2 in the first pass and
        // 0 in the second, leaving the unchecked entry.
        for (qsizetype pos = 0; pos < list.size(); ++pos) {
            if (!list[pos])
                continue;
            removal.positions.append(int(pos));
            list.removeAt(pos);
        }
    }
    return removal;
}

void saveItemFields(const GameTree &tree, const QString &file, const QString &item, const ItemFields &fields,
                    const std::function<void(const QString &)> &beforeWrite)
{
    if (file.isEmpty())
        return;
    const QString itemName = item.toLower();
    const auto announce = [&](const QString &path) {
        if (beforeWrite)
            beforeWrite(path);
    };
    const auto write = [&](const QString &key, const QString &value) {
        const EffectiveValue where = tree.value(item, key);
        // A value counts as the item's own only when the section giving it bears the item's name,
        // compared in lower case.
        const bool ownValue = where.found && where.from == itemName;
        if (ownValue && where.fromOverride) {
            // The item's own override gives it: that line.
            const QString overrideFile = tree.files().value(where.file);
            announce(overrideFile);
            if (TIniFile(overrideFile).WriteStringAtLine(where.line, key, value))
                return;
        }
        if (ownValue && !where.fromOverride && samePlace(tree.files().value(where.file), file)) {
            // The line the game reads, the later of two of one key.
            announce(file);
            if (TIniFile(file).WriteStringAtLine(where.line, key, value))
                return;
        }
        if (!ownValue) {
            // Inherited, from a parent or a parent's override: those lines
            // give it to the siblings too, so the item gets a line of its
            // own, in its last override where it has one.
            QList<const TreeBlock *> overrides = tree.overridesOf(item);
            overrides.removeIf([](const TreeBlock *b) { return b->kind == TreeBlock::Delete; });
            if (!overrides.isEmpty()) {
                const TreeBlock &last = *overrides.last();
                int after = last.line;
                for (const TreeKeyLine &line : tree.keysOf(last))
                    after = qMax(after, line.line);
                const QString overrideFile = tree.files().value(last.file);
                announce(overrideFile);
                if (TIniFile(overrideFile).InsertKeyAfterLine(after, key, value))
                    return;
            }
        }
        // Reached when no branch above has written the value, such as an inherited one for an item
        // without an override block.
        announce(file);
        TIniFile(file).WriteString(item, key, value);
    };
    forChangedItemValues(tree, item, fields, write);
}

void forChangedItemValues(const GameTree &tree, const QString &item, const ItemFields &fields,
                          const std::function<void(const QString &, const QString &)> &write)
{
    const ItemProperties now = readItemProperties(tree, item);
    // Compared as text. An item without a price differs from whatever was typed, so the price is
    // then added.
    if (fields.priceEdited && fields.price != Texts::NoValue() && now.price != fields.price)
        write(Texts::Cost, fields.price);
    if (fields.slotEdited && fields.slot != Texts::NoValue() && now.slot) {
        const int slot = strToInt(fields.slot);
        if (slot != *now.slot)
            write(Texts::Slot, QString::number(slot));
    }
    // A missing key and a false one both read as no quest item, so the key itself is looked up;
    // without that, ticking the box would add a key the item never had.
    if (fields.questEdited && tree.value(item, Texts::QuestItem).found && now.quest != fields.quest)
        write(Texts::QuestItem, fields.quest ? Texts::True : Texts::False);
}

} // namespace Kvelar
