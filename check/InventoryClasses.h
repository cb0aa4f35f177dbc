#pragma once

#include "analysis/GameTree.h"

#include <QString>

namespace Kvelar {

// Whether an object of this class (a section's `class` value as the game
// stores it) is an inventory item, whose creation reads its `cost` and stops
// the game without one. Mounted guns, vehicles, creatures, physics objects
// never read a price. Per engine: the first game's, the later games', and
// the DLTX engine's (by the tree's rules).
bool readsCost(const QString &classId, int edition, TreeRules rules);

} // namespace Kvelar
