#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "editor/WritePlan.h"

namespace Kvelar {

class GameTree;

// The trader editor's rules, without widgets: the window's handlers read
// their controls, ask these, and show the answers.

// The sections of a trader file that the editor offers: names without
// "_buy" or "trader" (letter case matters); a file of a single section
// offers it whatever its name.
QStringList editableSections(const QStringList &sections);

// The price field as a save takes it: «нет» (the price left alone), or a
// whole number without a leading zero before further digits ("0" is a
// price, "05" is not) that the engine's unsigned 32-bit cost can hold
// ("1e3" and 4294967296 are not).
bool isValidPrice(const QString &price);

// The checked catalogue names that «Добавить» puts on sale, in order: those
// not on sale yet (exact comparison), each once.
QStringList newOffers(const QStringList &checkedNames, const QStringList &onSale);

// The defining file of each sale entry: the file of the last catalogue
// entry of that exact name, or empty when no catalogue entry bears it.
QStringList saleItemFiles(const QStringList &catalogueNames, const QStringList &catalogueFiles,
                          const QStringList &saleNames);

// Which rows of the active list a save writes, and which check marks it
// clears: in a bulk save (more than one entry checked in either list) every
// checked row, each unchecked; else the selected row, and the first checked
// row loses its mark.
struct SaveRows
{
    QList<int> write;
    QList<int> uncheck;
};
SaveRows saveRows(bool bulk, int selectedRow, const QList<int> &checkedRows);

// How «Удалить» takes the checked offers off sale: pass after pass down the
// list, each removing the checked entries it meets, while an entry that
// moves up into a freed place waits for the next pass; as many passes as the
// list had entries. `positions` are the places to remove, in order, each
// counted in the list as it is at that moment; `emptied` tells that a pass
// found the list empty (the button then goes grey).
struct Removal
{
    QList<int> positions;
    bool emptied = false;
};
Removal removalSteps(const QList<bool> &checked);

// What the item fields of the editor hold for a save.
struct ItemFields
{
    QString price;            // "нет": the item's price stays as it is
    QString slot;             // "нет": no slot is written
    bool quest = false;
    bool slotEdited = false;  // the user changed the slot field
    bool questEdited = false; // the user changed the quest box
    bool priceEdited = true;  // the user changed the price field
};

// Plans the fields the user changed where the game reads them from, each
// only where it differs from what the game uses now: `cost` (a typed price),
// then `slot` (where the game has one), then `quest_item` (where the game
// has one). A value the item's own section holds is written at the line
// the game reads (of its defining `file`); one the item's own DLTX override
// gives, into that override's line. An inherited value, from a parent or a
// parent's override, gets a line of the item's own: in its last DLTX
// override where it has one, else in its own section. So only that item
// changes, as the game reads it. An empty file (the item's definition is
// unknown) plans nothing. Throws EConvertError for a slot that is no
// integer.
WritePlan planItemFields(const GameTree &tree, const QString &file, const QString &item, const ItemFields &fields);

// The sections of a trade file that hold the trader's stock: those its
// [trader] `buy_supplies` names (any branch of the condition list) and the
// sections they inherit from; empty when it names none.
QStringList stockSections(const GameTree &trade);

// The sections the editor offers of a trade file whose sections are
// `sections` (file order): its stock sections where [trader] names them,
// else editableSections().
QStringList offerSections(const GameTree *trade, const QStringList &sections);

// Why offers may not be written into `section`: the trader reads it as
// price factors (buy_condition, sell_condition), or its stock sections are
// known and this is none of them. None when it may.
std::optional<QString> factorSectionRefusal(const GameTree &trade, const QString &section);

// Calls write(key, value) for each item key the fields change, in the
// order a save writes them (cost, slot, quest_item), each only where the
// user changed it and it differs from what the game reads. Throws
// EConvertError at a slot that is no integer, after the price.
void forChangedItemValues(const GameTree &tree, const QString &item, const ItemFields &fields,
                          const std::function<void(const QString &key, const QString &value)> &write);

} // namespace Kvelar
