#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Kvelar {

class GameTree;

// A quest_item value as the game reads it: true for on, yes, true and 1 in
// any letter case, false for anything else.
bool questFlag(const QString &gameValue);

// What the editor shows of an item: the price, slot and quest flag the game
// uses for it, its own or, where it has none, its DLTX overrides' or its
// parents'.
struct ItemProperties
{
    std::optional<QString> price; // leading digits of `cost`; none when the game has none
    std::optional<int> slot;      // none when the game has no `slot`; 0 when it is no integer
    bool quest = false;
    // Where the values the item does not hold itself come from:
    // "[parent] file", each once.
    QStringList sources;
};

// Reads the item's properties from the tree as the game loads it; an item
// the tree lacks has none of them. A value counts as the item's own when it
// stands in its section of `definingFile` (the tree's own definition when
// empty).
ItemProperties readItemProperties(const GameTree &tree, const QString &item, const QString &definingFile = QString());

} // namespace Kvelar
