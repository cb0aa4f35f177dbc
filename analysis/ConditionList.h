#pragma once

#include <QList>
#include <QString>

namespace Kvelar {

// A condition list of a trade file's [trader] (`buy_supplies`,
// `sell_condition`, ...), as the trade scripts read it: the editor finds
// the stock sections by it, the price list the factor sections.

// "{+info -other} section %=effect%": the condition as written (empty for
// none) and the section (for the number lists, a number) it gives.
struct ConditionBranch
{
    QString condition;
    QString section;
};

struct ConditionList
{
    QString key;
    bool found = false; // [trader] has the key
    QString value;
    QString file;
    int line = 0;
    QList<ConditionBranch> branches;
    // The branch taken when no condition holds: the last one without a
    // condition; when every branch has one, the last. -1 when empty.
    int fallback = -1;
    QString fallbackSection() const { return fallback < 0 ? QString() : branches[fallback].section; }
};

// The branches of a condition list's value, as the trade scripts split it.
ConditionList parseConditionList(const QString &value);

} // namespace Kvelar
