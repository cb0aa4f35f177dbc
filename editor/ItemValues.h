#pragma once

#include <QString>
#include <optional>

namespace Kvelar {

// A value as the game's own reader takes it: the text before the first ';',
// trimmed of blanks and tabs. "2 ; // secondary" is "2".
QString gameValue(const QString &profileValue);

// What the editor shows of an item: its price, slot and quest flag, read
// from the item's own section of its defining file (parents not followed).
struct ItemProperties
{
    std::optional<QString> price; // leading digits of `cost`; none when absent
    std::optional<int> slot;      // none when the section has no `slot`; 0 when it is no integer
    bool quest = false;           // `quest_item` is "true", in any letter case
};

// A quest_item value as the editor shows it: "true" in any letter case.
bool questFlag(const QString &profileValue);

// Reads the item's properties; a missing file, an empty path or a missing
// section read as an item without any of the keys.
ItemProperties readItemProperties(const QString &file, const QString &item);

} // namespace Kvelar
