#pragma once

#include "editor/WritePlan.h"

#include <QString>
#include <QList>
#include <optional>
#include <utility>

namespace Kvelar {

class GameTree;

// Saving into the modder's own DLTX addon, as the modders of Anomaly and
// GAMMA ship their changes: `mod_system_<addon>.ltx` beside system.ltx and
// `mod_trade_<trader>_<addon>.ltx` beside a trade file, each holding
// override blocks (`![section]`) with only the keys the modder changed.
// Base files and other addons are never written.

// A name of Latin letters, digits and '_'.
bool isAddonName(const QString &name);
// What the refusal of another name says.
QString addonNameRule();

// The addon's file beside `rootFile` (system.ltx or a trade file): the
// folder of the root, `mod_<root>_<addon>.ltx`.
QString addonFileOf(const QString &rootFile, const QString &addon);

// Why the game would not read that file for this root, as a Russian
// message: the sibling rule gives `mod_<root>_<x>_*.ltx` to a root
// `<root>_<x>.ltx` beside it. None when the game reads it for this root.
std::optional<QString> addonFileRefused(const QString &rootFile, const QString &addon);

// Plans `keys` (each a value, or none: `!key`, the key taken off) into the
// addon file's override of `section`: each key's line (set or taken off)
// where the block has one, else a new line at the end of the block, else a
// new block at the end of the file; the file created on first use, in the
// encoding and line ends of `likeFile`, starting with the addon's marker.
WritePlan planAddonKeys(const QString &addonFile, const QString &likeFile, const QString &section,
                        const QList<std::pair<QString, std::optional<QString>>> &keys, const QString &addon);

// The item fields a save writes (as planItemFields judges them: each only
// where the user changed it and it differs from what the game reads), into
// the addon file's override of the item.
struct ItemFields;
WritePlan planItemFieldsToAddon(const GameTree &tree, const QString &addonFile, const QString &likeFile, const QString &item,
                                const ItemFields &fields, const QString &addon);

} // namespace Kvelar
