#pragma once

#include "check/ModCheck.h"

#include <QList>
#include <QString>

namespace Kvelar {

// The mod check's economy rules: what traders pay and ask, as the engine
// computes it, looked at for the faults a player finds first (an endless
// money loop, a free item, a factor the game reads otherwise than written).
// All are warnings, each at the line that shows it.

struct TraderTree
{
    QString file; // as loaded
    const GameTree *tree = nullptr;
};

struct EconomyFinding
{
    Finding finding;
    QString item; // the item concerned; empty for a trader's own key
};

QList<EconomyFinding> economyFindings(const GameTree &system, const QList<TraderTree> &traders, int edition);

} // namespace Kvelar
