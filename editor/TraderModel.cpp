#include "editor/TraderModel.h"

#include "core/FixedTexts.h"
#include "editor/ItemValues.h"
#include "core/Numbers.h"
#include "core/TIniFile.h"

#include <QHash>
#include <QSet>

namespace Kvelar {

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
        for (qsizetype pos = 0; pos < list.size(); ++pos) {
            if (!list[pos])
                continue;
            removal.positions.append(int(pos));
            list.removeAt(pos);
        }
    }
    return removal;
}

void saveItemFields(const QString &file, const QString &item, const ItemFields &fields)
{
    if (file.isEmpty())
        return;
    TIniFile ini(file);
    if (fields.price != Texts::NoValue)
        ini.WriteString(item, Texts::Cost, fields.price);
    if (ini.ValueExists(item, Texts::Slot) && fields.slotEdited && fields.slot != Texts::NoValue)
        ini.WriteInteger(item, Texts::Slot, strToInt(fields.slot));
    if (fields.questEdited && ini.ValueExists(item, Texts::QuestItem)
        && questFlag(ini.ReadString(item, Texts::QuestItem, QString())) != fields.quest)
        ini.WriteString(item, Texts::QuestItem, fields.quest ? Texts::True : Texts::False);
}

} // namespace Kvelar
