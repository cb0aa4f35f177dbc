#pragma once

#include "editor/WritePlan.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace Kvelar {

class GameTree;

// A trade section's offers as the game stocks them, and where each change
// must be written so that the game reads it: the trade file is loaded as a
// tree of its own (includes, parents, DLTX mod files), and every write goes
// to the exact line the game reads, never to one it overrides.

struct TradeOffer
{
    enum Origin { Own, Inherited, ModFile };
    QString item;  // the key as written
    QString value; // as the game stores it (blanks outside quotes removed)
    Origin origin = Own;
    QString from;  // the section whose line gives it: a parent when inherited
    QString file;  // the file of that line
    int line = 0;
};

// Every offer of `section`: its own lines first (a key written twice once,
// at the later line, which the game reads), then what DLTX overrides add,
// then what it inherits, each in file order. Keys a `!item` takes off, and
// lines with no value (how a trader is kept from an item), are not offers.
QList<TradeOffer> tradeOffers(const GameTree &tradeTree, const QString &section);

// The offer of one item, as tradeOffers() lists it; none when the game
// stocks no such item from that section.
std::optional<TradeOffer> tradeOffer(const GameTree &tradeTree, const QString &section, const QString &item);

// Plans `value` as the offer of `item` where the game reads it: the last
// DLTX override line that sets or takes off the key (a `!item` becomes
// `item = value`), else the section's own line (the later of two), else a
// new line in the section's own block. Throws EIniFileException when the
// section is not in the tree.
WritePlan planOfferWrite(const GameTree &tradeTree, const QString &section, const QString &item, const QString &value);

// Why `item` cannot be taken off `section`, as a Russian message naming the
// parent that gives it (the game lets a parent's value through both a
// deleted line and a DLTX `!item`); none when it can.
std::optional<QString> offerRemovalRefused(const GameTree &tradeTree, const QString &section, const QString &item);

// Plans taking `item` off `section`, unless offerRemovalRefused() says why
// not (then nothing is planned): its own lines are deleted; where a DLTX
// override gives it, that override's last line becomes `!item`.
WritePlan planOfferRemoval(const GameTree &tradeTree, const QString &section, const QString &item);

// The value a save writes for an offer whose value is `current` (as
// written): `count`, then the probability the user set (`percent`, when
// given), else the offer's own probability as it stands where the editor
// and the game read it alike ("0.88" stays "0.88"), else as the editor
// reads it ("0,5" becomes "0.5", none becomes what the engine reads for
// none: `missingPercent`). None when the user set
// no probability and the editor cannot read the current one.
std::optional<QString> offerValue(const QString &current, const QString &count,
                                  const std::optional<QString> &percent,
                                  const QString &missingPercent = QStringLiteral("100"));

// Whether two supply values are the same to the game: equal once blanks
// are taken out.
bool sameSupplyValue(const QString &a, const QString &b);

} // namespace Kvelar
